#pragma once

#include "devices/vehicles/HandRobot.h"

// A jointed arm on an octagonal pedestal: takes one load from the element in front of it, swings
// it through a set angle onto its next element and swings back, all in one cycle time. The arm
// pose is read from the swing cycle's pose table by the elapsed fraction of the cycle.
class CGLRobot : public CHandRobot
{
    DECLARE_SERIAL(CGLRobot)
public:
    CGLRobot();

    // Simulation: no GL, no Qt
    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;

    // Drawing: reads state only
    void Draw(CQoremuView* pView) const override;

    // Archive and properties
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void ShowContextMenu() override;
    void Copy(CGLElement* pTarget) override;
    int GetFormWord() { return m_nFormWord; }
    void SetFormWord(int nValue) { m_nFormWord = nValue; }
    float GetMovementRotation() { return m_fMovementRotation; }
    void SetMovementRotation(float fValue) { m_fMovementRotation = fValue; }

    // States of the swing cycle.
    enum : int
    {
        STATE_READY = 0,
        STATE_RETURNING = 1,
        STATE_CARRYING = 2,
        STATE_AT_PLACE = 3,
    };

private:
    int GetCarryingState() const override { return STATE_CARRYING; }
    float m_fMovementRotation = -180.0f; // degrees from the pick to the place pose
    int m_nFormWord = 0;
    int m_nClassVersion = 2;
    // The held load is m_pHeldObject1, the time into the cycle m_fSavedFloat (s).
};

// The arm of the turning robots in box form: pedestal, turret, arm segments and hand, with the
// held load in the hand. fTurn turns everything above the pedestal about the vertical after
// fBodyTurn; fAxisShift moves the turn axis along X.
void DrawRobotArm(const CGLElement* pRobot, CQoremuView* pView, float fBodyTurn, float fAxisShift,
                  float fTurn, float fShoulder, float fElbow, int bBody, int bLoad);

// Sets the colour for the lit and the unlit path, then lets the element's selection and highlight
// state override it.
void SetPartColour(const CGLElement* pElement, float r, float g, float b);
