#pragma once

#include "devices/vehicles/GLRobotMeshes.h"
#include "devices/vehicles/PickQueueRobot.h"

#include <string>

// A turning robot arm with a pick queue: the room questions of the element feeding it are its
// sensor; it queues each load it sees coming, turns to the pick point before the load arrives,
// takes it, turns to the destination the load's data names and sets it down there. It stays
// where it set the load down and turns from there to the next pick. Drawn with boxes, or with
// six meshes while the base Form is 1.
class CGLRobot2 : public CPickQueueRobot
{
    DECLARE_SERIAL(CGLRobot2)
public:
    CGLRobot2();

    // Simulation: no GL, no Qt
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement*) const override { return 0.0f; } // picks by the load
    int AddBox(CGLElement* pLoad) override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;

    // Drawing: reads state only
    void Draw(CQoremuView* pView) const override;
    virtual void DrawBoxForm(CQoremuView* pView, int bBody, int bLoad) const;

    // Archive, properties and type defaults
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    const CRobotMeshes& GetMeshes() const { return m_Meshes; }

    // States of the pick-and-place cycle.
    enum : int
    {
        STATE_IDLE = 0,
        STATE_GOING_HOME = 1,
        STATE_CARRYING = 2,
        STATE_AT_PLACE = 3,
        STATE_TURNING_TO_PICK = 4,
        STATE_AT_PICK = 5,
    };

protected:
    int GetCarryingState() const override { return STATE_CARRYING; }
    // The turn about the vertical of the box form's pose table at p.
    float PoseTurn(const SArmPose& pose, float p) const;
    void UpdateMeshes();
    void WriteProfile(const std::string& strSection, const std::string& strFile);
    void ReadProfile(const std::string& strSection, const std::string& strFile);
    // Whether the robot may start the turn to the oldest queued pick.
    virtual bool IsPickReady() const { return !m_Queue.Empty(); }
    // Whether the robot, having just set a load down, turns straight to the next pick.
    virtual bool IsNextPickReady() const { return IsPickReady(); }
    // Starts the turn to the oldest queued pick.
    virtual void TakeNextRequest();
    // Offers the held load to the next element, which has room for it; once it is taken, turns
    // to the next pick, home or stays.
    void PlaceHeldLoad(CGLElement* pLoad, float fDt);
    // Before the held load is offered / after the next element took it: nothing to do for a robot
    // that places where its next element takes; the robot on a serial link places by its
    // controller's frame and overrides both.
    virtual void PrepareToPlace(CGLElement* /*pLoad*/) {}
    virtual void OnPlaced(CGLElement* /*pLoad*/) {}

    int m_nClassVersion = 2;
    CRobotMeshes m_Meshes;
};
