#pragma once

#include "devices/vehicles/PickQueueRobot.h"

#include <string>

// A pick-and-place robot with a turning column that lifts in two telescopic stages and a
// horizontal arm that reaches out in three, with a fork at its end. It sees, queues, picks and
// places like the robot with a pick queue, but turns, lifts and reaches, working out for each pick
// and place how far to reach and how high to lift.
class CGLRobot3 : public CPickQueueRobot
{
    DECLARE_SERIAL(CGLRobot3)
public:
    CGLRobot3();

    // Simulation: no GL, no Qt
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement*) const override { return 0.0f; } // picks by the load
    int AddBox(CGLElement* pLoad) override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;

    // Drawing: reads state only
    void Draw(CQoremuView* pView) const override;

    // Archive, properties and type defaults
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }

    // The pose at the current point of the cycle: turn (degrees), lift and reach (m).
    struct SPose
    {
        float m_fTurn, m_fLift, m_fReach;
    };
    SPose GetPose() const;
    // The column's two lift stages and the arm's three reach stages of a lift and a reach.
    static void SplitLift(float fLift, float* pLower, float* pUpper);
    static void SplitReach(float fReach, float* pStage1, float* pStage2, float* pStage3);
    // The reach and lift to a point seen from the robot, held within the arm's range.
    void ReachAndLiftTo(float x, float z, float y, float* pReach, float* pLift) const;

    float GetTargetReach() const { return m_fTargetReach; }
    float GetTargetLift() const { return m_fTargetLift; }

    // States of the pick-and-place cycle.
    enum : int
    {
        STATE_IDLE = 0,
        STATE_GOING_HOME = 1,
        STATE_TURNING_TO_PLACE = 2,
        STATE_AT_PLACE = 3,
        STATE_REACHING_TO_PLACE = 4,
        STATE_REACHING_BACK_EMPTY = 5,
        STATE_TURNING_TO_PICK = 6,
        STATE_REACHING_TO_PICK = 7,
        STATE_REACHING_BACK_LOADED = 8,
        STATE_AT_PICK = 9,
    };

private:
    int GetCarryingState() const override { return STATE_REACHING_BACK_LOADED; }
    void WriteProfile(const std::string& strSection, const std::string& strFile);
    void ReadProfile(const std::string& strSection, const std::string& strFile);
    // Starts the turn to the oldest queued pick.
    void TakeNextRequest();
    // The clock of one phase: runs while not past fEnd; true once it has reached fEnd.
    bool Advance(float fDt, float fEnd);

    float m_fCurrentReach = 0.0f;    // m
    float m_fCurrentLift = 0.0f;     // m
    float m_fDestinationTurn = 0.0f; // degrees
    float m_fReachChange = 0.0f;     // m
    float m_fLiftChange = 0.0f;      // m
    float m_fTargetReach = 0.0f;     // m
    float m_fTargetLift = 0.0f;      // m
    float m_fHeldReach = 0.0f;       // m
    float m_fHeldLift = 0.0f;        // m
    int m_nClassVersion = 3;
    float m_fWaitingTime = 0.0f; // s in state 9 while further requests wait
};
