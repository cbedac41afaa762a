#pragma once

#include "devices/vehicles/GLRobotMeshes.h"
#include "devices/vehicles/GLRobotPose.h"
#include "devices/vehicles/HandRobot.h"

#include <string>

// A turning robot arm with a pick queue: the room questions of the element feeding it are its
// sensor; it queues each load it sees coming, turns to the pick point before the load arrives,
// takes it, turns to the destination the load's data names and sets it down there. It stays
// where it set the load down and turns from there to the next pick. Drawn with boxes, or with
// six meshes while the base Form is 1.
class CGLRobot2 : public CHandRobot
{
    DECLARE_SERIAL(CGLRobot2)
public:
    CGLRobot2();

    // Simulation: no GL, no Qt
    float GetFreeRoomThrough(CGLElement* pFrom, CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    int AddBox(CGLElement* pLoad) override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void ReceiveTransportInstruction(CMessage* pMessage) override;
    int ResetForRun() override;

    // Drawing: reads state only
    void Draw(CQoremuView* pView) override;
    virtual void DrawBoxForm(CQoremuView* pView, int bBody, int bLoad);

    // Archive, properties and type defaults
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ShowContextMenu() override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    int GetFormWord() { return m_nFormWord; }
    void SetFormWord(int nValue) { m_nFormWord = nValue; }
    float GetSensorPosition() { return m_fSensorPosition; }
    void SetSensorPosition(float fValue) { m_fSensorPosition = fValue; }
    float GetHomeRotation() { return m_fHomeRotation; }
    void SetHomeRotation(float fValue) { m_fHomeRotation = fValue; }
    int GetDestinationMode() const { return m_nDestinationMode; }
    void SetDestinationMode(int nMode) { m_nDestinationMode = nMode; }

    float GetCurrentTurn() const { return m_fCurrentTurn; }
    float GetMovement() const { return m_fMovement; }
    const std::string& GetTargetName() const { return m_strTargetName; }
    const CPickQueue& GetPickQueue() const { return m_Queue; }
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

    std::string m_strTargetName;
    float m_fHomeRotation = 0.0f;    // degrees
    float m_fSensorPosition = -1.0f; // m before the feeder's end; negative: at once
    float m_fCurrentTurn = 0.0f;     // degrees, at the start of the current move
    float m_fMovement = -180.0f;     // degrees still to turn in the current move
    int m_nClassVersion = 2;
    int m_nFormWord = 0;
    int m_nDestinationMode = 0; // 1 Destination, 2 BarCode, 3 ShiwakeCode, else the next element
    CPickQueue m_Queue{false};
    CRobotMeshes m_Meshes;
    // The held load is m_pHeldObject1, the time into the current move m_fSavedFloat (s).
};
