#pragma once

#include "kernel/StateNode.h"
#include "platform/Object.h"

#include <array>
#include <vector>

class CArchive;
class CAccelMotion;

// Moves a value toward a target at a rate within a time budget (seconds). Each answers 1 when
// the goal was reached (the budget keeps the time not needed) and 0 when the budget ran out
// (the budget is then 0).
int MoveToward(float* pBudget, double dRate, double dTarget, double* pValue);
int MoveTowardWithTime(float* pBudget, double dRate, double dTarget, float* pValue);
int AccelerateToward(float* pBudget, double dAccel, double dTargetSpeed, double dTargetPos,
                     double* pSpeed, double* pPosition);
double GetSpeedChangeDistance(double dSpeedA, double dSpeedB, double dAccel);
int GetPeakSpeed(double dStartSpeed, double dEndSpeed, double dAccel, double dDecel,
                 double dDistance, double* pPeakSpeed, double* pAccelDistance);

// A table of motion profiles: one entry per profile in each column.
class CAccelMotionValues : public CObject
{
    DECLARE_SERIAL(CAccelMotionValues)
public:
    CAccelMotionValues() = default;
    void Serialize(CArchive& ar) override;

    void SetProfileCount(int nCount); // every value of every profile becomes 1.0
    int GetProfileCount() const { return static_cast<int>(m_MaxSpeed.size()); }
    int SetProfileAt(double dMaxSpeed, double dAccel, double dSlowStartDistance,
                     double dSlowStartTime, double dDecel, double dSlowEndDistance,
                     double dSlowEndTime, int nIndex);
    double GetSlowSpeed(int nWhich, int nIndex) const; // 0 slow start, other slow end
    double GetSlowDistance(int nIndex) const;

    // Values of a profile; 0.0 for an index outside the table.
    double GetMaxSpeed(int i) const { return At(m_MaxSpeed, i); }
    double GetDeceleration(int i) const { return At(m_Deceleration, i); }
    double GetSlowEndDistance(int i) const { return At(m_SlowEndDistance, i); }
    double GetSlowEndTime(int i) const { return At(m_SlowEndTime, i); }
    double GetAcceleration(int i) const { return At(m_Acceleration, i); }
    double GetSlowStartDistance(int i) const { return At(m_SlowStartDistance, i); }
    double GetSlowStartTime(int i) const { return At(m_SlowStartTime, i); }

private:
    friend class CAccelMotion; // old motion records interleave the columns with its fields
    static double At(const std::vector<double>& a, int i)
    {
        return (i >= 0 && static_cast<std::size_t>(i) < a.size()) ? a[static_cast<std::size_t>(i)]
                                                                  : 0.0;
    }
    static void SerializeColumn(CArchive& ar, std::vector<double>& a);

    std::vector<double> m_MaxSpeed;
    std::vector<double> m_Deceleration;
    std::vector<double> m_SlowEndDistance;
    std::vector<double> m_SlowEndTime;
    std::vector<double> m_Acceleration;
    std::vector<double> m_SlowStartDistance;
    std::vector<double> m_SlowStartTime;
    int m_nVersion = 1;
};

// One phase of the phase-driven motion; Execute runs the owner's phase operation.
class CAccelMotionPhase : public CStateNode
{
public:
    enum : int
    {
        IDLE = 0,
        SLOW_START = 1,
        ACCELERATE = 2,
        CRUISE = 3,
        DECELERATE = 4,
        SLOW_END = 5,
    };
    double Execute(void* pOwner, double* pBudget, double dToGo) override;
    int m_nPhase = IDLE;
};

// Acceleration-limited motion of one coordinate, with optional slow zones at both ends.
// Planned (StartMove, then Advance each sub-step) or phase-driven (RunPhases).
class CAccelMotion : public CObject
{
    DECLARE_SERIAL(CAccelMotion)
public:
    static constexpr int DEFAULT_PROFILES = 128;

    CAccelMotion();
    CAccelMotion(const CAccelMotion&) = delete;
    CAccelMotion& operator=(const CAccelMotion&) = delete;

    void Serialize(CArchive& ar) override;

    // Planned motion
    int SetProfile(double dMaxSpeed, double dAccel, double dSlowStartDistance,
                   double dSlowStartTime, double dDecel, double dSlowEndDistance,
                   double dSlowEndTime, int nIndex);
    int SetSimpleProfile(double dSpeed, double dAccel, double dSlowEndDistance,
                         double dSlowEndTime);
    void StartMove(double dTarget);
    int Advance(float* pBudget);
    int IsAtPosition(double dPosition) const;

    // Phase-driven motion
    void InitPhaseStates();
    void Reset();
    double RunPhases(double dTime, double dToGo, int nUnused = 0);
    double GetStopDistance() const;
    int IsAboveMaxSpeed() const;
    int IsAboveSlowEndSpeed() const;
    virtual double PhaseIdle(double& dBudget, double dToGo);
    virtual double PhaseSlowStart(double& dBudget, double dToGo);
    virtual double PhaseAccelerate(double& dBudget, double dToGo);
    virtual double PhaseCruise(double& dBudget, double dToGo);
    virtual double PhaseDecelerate(double& dBudget, double dToGo);
    virtual double PhaseSlowEnd(double& dBudget, double dToGo);
    int GetCurrentPhase() const { return m_pPhase ? m_pPhase->m_nPhase : -1; }

    CAccelMotionValues m_Profiles;
    int m_nProfile = 0;
    double m_dPosition = 0.0;
    double m_dSpeed = 0.0; // magnitude, never negative
    double m_dStart = 0.0;
    double m_dTarget = 0.0;
    double m_dTopSpeed = 0.0;
    double m_dSlowStartEnd = 0.0; // switch point 1
    double m_dAccelEnd = 0.0;     // switch point 2
    double m_dDecelStart = 0.0;   // switch point 3
    double m_dSlowEndStart = 0.0; // switch point 4

private:
    void SwitchPhase(int nInput);
    void ReadOldForm(CArchive& ar, int nVer, double* const (&apNine)[9]);

    std::array<CAccelMotionPhase, 6> m_Phases;
    CAccelMotionPhase* m_pPhase = nullptr;
    double m_dSlowLeft = 0.0;
};
