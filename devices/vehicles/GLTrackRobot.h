#pragma once

#include "devices/vehicles/GLRobotMeshes.h"
#include "devices/vehicles/HandRobot.h"
#include "elements/CountInput.h"

#include <string>

// A two-joint arm on a carriage that runs along the model's Y axis. Asked for room by the element
// in front of it, it travels to that element's end, lowers its arm, takes the load, lifts it,
// travels to its destination's start, lowers it there and hands it over, then lifts its empty arm
// and waits where it is. Travel and the joints move at set speeds.
class CGLTrackRobot : public CHandRobot, public CCountInput
{
    DECLARE_SERIAL(CGLTrackRobot)
public:
    CGLTrackRobot();

    // Simulation: no GL, no Qt
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    int AddBox(CGLElement* pLoad) override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    // A timer counter linked to the robot hands in its count; the robot only keeps it.
    void SetCountInput(int nValue) override { m_nCounterValue = nValue; }
    int GetCounterValue() const { return m_nCounterValue; }

    // Drawing: reads state only
    void Draw(CQoremuView* pView) const override;

    // Archive, properties and type defaults
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ShowContextMenu() override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    float GetBoxX() { return m_afBox[0]; }
    void SetBoxX(float f) { m_afBox[0] = f; }
    float GetBoxY() { return m_afBox[1]; }
    void SetBoxY(float f) { m_afBox[1] = f; }
    float GetBoxZ() { return m_afBox[2]; }
    void SetBoxZ(float f) { m_afBox[2] = f; }
    float GetArmSpeed() { return m_fArmSpeed; }
    void SetArmSpeed(float f) { m_fArmSpeed = f; }
    void SetDestinationMode(int nMode) { m_nDestinationMode = nMode; }

    const CRobotMeshes& GetMeshes() const { return m_Meshes; }
    float GetElbow() const { return m_fElbow; }
    float GetShoulder() const { return m_fShoulder; }
    float GetTravelVelocityY() const { return m_afTravelVelocity[1]; }

    enum : int
    {
        STATE_IDLE = 0,
        STATE_TRAVEL_TO_PICK = 1,
        STATE_WAITING_FOR_LOAD = 2,
        STATE_LOWERING_TO_PICK = 3,
        STATE_LIFTING_LOAD = 4,
        STATE_TRAVEL_TO_PLACE = 6,
        STATE_HOLDING = 7,
        STATE_OFFERING = 10,
        STATE_LOWERING_TO_PLACE = 11,
        STATE_LIFTING_EMPTY = 12,
    };

private:
    int GetCarryingState() const override { return STATE_HOLDING; }
    void WriteProfile(const std::string& strSection, const std::string& strFile);
    void ReadProfile(const std::string& strSection, const std::string& strFile);
    void StartTravel(float x, float y);
    // The travel read from the record goes on toward the point it was going to.
    void ResumeTravel(float x, float y);
    bool Travel(float fDt); // true at the end of the travel
    // The held load's destination by the destination mode, made the next element; the
    // destination flag says whether there is one.
    void LinkDestination(CGLElement* pLoad);
    void StartArmMove(float fElbow, float fShoulder);
    bool MoveArm(float fDt); // true at the end of the arm move
    float GetTravelSpeed() { return m_fSpeed; }
    void SetTravelSpeed(float f) { m_fSpeed = f; }

    int m_nClassVersion = 4;
    float m_fElbow = 50.0f, m_fShoulder = 10.0f;       // degrees
    float m_fElbowRate = 0.0f, m_fShoulderRate = 0.0f; // degrees per second
    float m_fElbowTarget = 50.0f, m_fShoulderTarget = 10.0f;
    float m_fArmSpeed = 10.0f;                // degrees per second
    float m_afTravelTarget[2] = {0.0f, 0.0f}; // X, Y (m)
    // Read in the middle of a travel: its target, which the record does not hold, is taken from
    // the next element at the next step, or, on the way to the pick point, from the next asker.
    bool m_bTravelTargetPending = false;
    // Read from a record older than the motion fields, the travel has no velocity either: it
    // starts again once its target is known.
    bool m_bTravelRestart = false;
    float m_afTravelVelocity[2] = {0.0f, 0.0f}; // X, Y (m/s); only Y moves the robot
    float m_afBox[3] = {0.0f, -0.05f, 0.0f};    // held load's offset from the hand (m)
    int m_nDestinationMode = 0;
    int m_bDestinationFound = 0;
    // Read from a record older than the destination flag with a load in the hand: the
    // destination is looked for again once the load is at home.
    bool m_bDestinationUnknown = false;
    int m_nCounterValue = 0; // handed in by a timer counter; stored only
    float m_fReserved = 0.0f;
    CRobotMeshes m_Meshes;
    // The held load is m_pHeldObject1; the travel speed is the base Speed (m/s).
};
