// Phase-driven motion: the device gives the distance still to go and the time of the
// sub-step; the current phase decides from the speed and the stop distance whether to
// accelerate, cruise or brake, and answers the distance covered.
#include "kernel/AccelMotion.h"

#include <cmath>

#include "platform/Safeguards.h"

namespace
{
// A run of phase switches that use neither time nor distance is at most a few steps long;
// more than this means the phases hand over to each other for ever.
constexpr int MAX_IDLE_SWITCHES = 16;
} // namespace

double CAccelMotionPhase::Execute(void* pOwner, double* pBudget, double dToGo)
{
    auto* pMotion = static_cast<CAccelMotion*>(pOwner);
    switch (m_nPhase)
    {
    case IDLE:
        return pMotion->PhaseIdle(*pBudget, dToGo);
    case SLOW_START:
        return pMotion->PhaseSlowStart(*pBudget, dToGo);
    case ACCELERATE:
        return pMotion->PhaseAccelerate(*pBudget, dToGo);
    case CRUISE:
        return pMotion->PhaseCruise(*pBudget, dToGo);
    case DECELERATE:
        return pMotion->PhaseDecelerate(*pBudget, dToGo);
    case SLOW_END:
        return pMotion->PhaseSlowEnd(*pBudget, dToGo);
    default:
        *pBudget = 0.0;
        return 0.0;
    }
}

void CAccelMotion::InitPhaseStates()
{
    for (int i = 0; i < 6; ++i)
        m_Phases[static_cast<std::size_t>(i)].m_nPhase = i;
    auto& idle = m_Phases[CAccelMotionPhase::IDLE];
    auto& slowStart = m_Phases[CAccelMotionPhase::SLOW_START];
    auto& accel = m_Phases[CAccelMotionPhase::ACCELERATE];
    auto& cruise = m_Phases[CAccelMotionPhase::CRUISE];
    auto& decel = m_Phases[CAccelMotionPhase::DECELERATE];
    auto& slowEnd = m_Phases[CAccelMotionPhase::SLOW_END];
    idle.SetTransition(0, &slowStart);
    slowStart.SetTransition(0, &accel);
    slowStart.SetTransition(1, &idle);
    accel.SetTransition(0, &cruise);
    accel.SetTransition(1, &decel);
    cruise.SetTransition(1, &decel);
    decel.SetTransition(0, &accel);
    decel.SetTransition(1, &slowEnd);
    slowEnd.SetTransition(0, &accel);
    slowEnd.SetTransition(1, &idle);
    m_pPhase = &idle;
}

void CAccelMotion::Reset()
{
    m_pPhase = &m_Phases[CAccelMotionPhase::IDLE];
    m_dSpeed = 0.0;
    m_dSlowLeft = 0.0;
}

void CAccelMotion::SwitchPhase(int nInput)
{
    m_pPhase = static_cast<CAccelMotionPhase*>(m_pPhase->Fire(nInput, nullptr));
}

double CAccelMotion::GetStopDistance() const
{
    const double s1 = m_Profiles.GetSlowSpeed(1, m_nProfile);
    const double dSlowEnd = m_Profiles.GetSlowEndDistance(m_nProfile);
    if (s1 >= m_dSpeed)
        return dSlowEnd;
    double d = m_Profiles.GetDeceleration(m_nProfile);
    if (d <= 0.0)
        d = 0.002;
    return (m_dSpeed * m_dSpeed - s1 * s1) / (2.0 * d) + dSlowEnd;
}

int CAccelMotion::IsAboveMaxSpeed() const
{
    return m_dSpeed > m_Profiles.GetMaxSpeed(m_nProfile) ? 1 : 0;
}

int CAccelMotion::IsAboveSlowEndSpeed() const
{
    return m_dSpeed > m_Profiles.GetSlowSpeed(1, m_nProfile) ? 1 : 0;
}

double CAccelMotion::RunPhases(double dTime, double dToGo, int /*nUnused*/)
{
    double R = dToGo < 0.0 ? 0.0 : dToGo;
    double dCovered = 0.0;
    int nIdleSwitches = 0;
    do
    {
        const double dBefore = dTime;
        const double x = m_pPhase->Execute(this, &dTime, R);
        dCovered += x;
        R -= x;
        // Phases that only hand over to each other must not keep the step from ending.
        if (x == 0.0 && dTime == dBefore)
        {
            if (++nIdleSwitches > MAX_IDLE_SWITCHES)
                dTime = 0.0;
        }
        else
            nIdleSwitches = 0;
    } while (dTime > 0.0);
    return dCovered;
}

double CAccelMotion::PhaseIdle(double& t, double R)
{
    m_dSpeed = 0.0;
    if (R > 0.0)
    {
        m_dSlowLeft = m_Profiles.GetSlowStartDistance(m_nProfile);
        SwitchPhase(0);
        return 0.0; // the budget is untouched: the slow start goes on in this run
    }
    t = 0.0;
    return 0.0;
}

double CAccelMotion::PhaseSlowStart(double& t, double R)
{
    if (m_Profiles.GetSlowStartTime(m_nProfile) <= 0.0)
    {
        m_dSpeed = 0.0;
        SwitchPhase(0);
        return 0.0;
    }
    const double s0 = m_Profiles.GetSlowSpeed(0, m_nProfile);
    m_dSpeed = s0;
    const double dStep = s0 * t;
    if (R > dStep)
    {
        if (m_dSlowLeft - dStep > 0.0)
        {
            m_dSlowLeft -= dStep;
            t = 0.0;
            return dStep;
        }
        t -= s0 > 0.0 ? m_dSlowLeft / s0 : 0.0;
        SwitchPhase(0);
        return m_dSlowLeft;
    }
    // The goal lies inside the slow start.
    SwitchPhase(1);
    m_dSpeed = 0.0;
    t = 0.0;
    return R;
}

double CAccelMotion::PhaseAccelerate(double& t, double R)
{
    const double vm = m_Profiles.GetMaxSpeed(m_nProfile);
    const double a = m_Profiles.GetAcceleration(m_nProfile);
    if (m_dSpeed > vm || 1.1 * GetStopDistance() >= R)
    {
        SwitchPhase(1);
        return 0.0;
    }
    const double v = m_dSpeed;
    const double dv = a * t;
    if (vm - v > dv)
    {
        const double vNew = v + dv;
        const double dDistance = (v + vNew) / 2.0 * t;
        m_dSpeed = vNew;
        t = 0.0;
        return dDistance;
    }
    const double dTime = (vm - v > 0.0 && a > 0.0) ? (vm - v) / a : 0.0;
    t -= dTime;
    m_dSpeed = vm;
    SwitchPhase(0);
    return (v + vm) / 2.0 * dTime;
}

double CAccelMotion::PhaseCruise(double& t, double R)
{
    const double vm = m_Profiles.GetMaxSpeed(m_nProfile);
    const double S = GetStopDistance();
    if (m_dSpeed > vm || R < S) // no factor here
    {
        SwitchPhase(1);
        return 0.0;
    }
    m_dSpeed = vm;
    const double dStep = vm * t;
    if (R - dStep > S)
    {
        t = 0.0;
        return dStep;
    }
    t -= vm > 0.0 ? (R - S) / vm : t;
    SwitchPhase(1);
    return R - S;
}

double CAccelMotion::PhaseDecelerate(double& t, double R)
{
    const double vm = m_Profiles.GetMaxSpeed(m_nProfile);
    const double d = m_Profiles.GetDeceleration(m_nProfile);
    const double s1 = m_Profiles.GetSlowSpeed(1, m_nProfile);
    const double v = m_dSpeed;
    if (1.1 * GetStopDistance() < R)
    {
        // Faster than the profile allows (its profile was changed during a move): brake
        // toward the max speed, using time, before accelerating again. Handing straight back
        // to the accelerate phase would bounce between the two without time passing.
        if (v > vm && d > 0.0)
        {
            const double dv = d * t;
            if (v - vm > dv)
            {
                const double vNew = v - dv;
                const double dDistance = (v + vNew) / 2.0 * t;
                m_dSpeed = vNew;
                t = 0.0;
                return dDistance;
            }
            const double dTime = (v - vm) / d;
            t -= dTime;
            m_dSpeed = vm;
            SwitchPhase(0);
            return (v + vm) / 2.0 * dTime;
        }
        SwitchPhase(0);
        return 0.0;
    }
    if (v > s1)
    {
        const double dv = d * t;
        if (v - s1 > dv)
        {
            const double vNew = v - dv;
            const double dDistance = (v + vNew) / 2.0 * t;
            m_dSpeed = vNew;
            t = 0.0;
            return dDistance;
        }
        // Braking ends in this step; the rest of the budget is dropped.
        const double dTime = d > 0.0 ? (v - s1) / d : 0.0;
        m_dSpeed = s1;
        t = 0.0;
        SwitchPhase(1);
        m_dSlowLeft = m_Profiles.GetSlowEndDistance(m_nProfile);
        return (v + s1) / 2.0 * dTime;
    }
    m_dSpeed = s1;
    SwitchPhase(1);
    m_dSlowLeft = m_Profiles.GetSlowEndDistance(m_nProfile);
    return 0.0;
}

double CAccelMotion::PhaseSlowEnd(double& t, double R)
{
    if (1.1 * GetStopDistance() < R)
    {
        SwitchPhase(0);
        return 0.0;
    }
    const double s1 = m_Profiles.GetSlowSpeed(1, m_nProfile);
    if (s1 <= 0.0 && m_Profiles.GetSlowEndDistance(m_nProfile) > 0.0)
    {
        // A slow-end zone without a slow-end speed (its time is 0) is no zone to creep
        // through: the rest of the way is covered at once, as the planned motion does.
        // Creeping at speed 0 would never reach the goal and the device would stall.
        SwitchPhase(1);
        m_dSpeed = 0.0;
        return R;
    }
    m_dSpeed = s1;
    const double dStep = s1 * t;
    if (R > dStep)
    {
        if (m_dSlowLeft - dStep > 0.0)
        {
            m_dSlowLeft -= dStep;
            t = 0.0;
            return dStep;
        }
        t = 0.0;
        SwitchPhase(1);
        return m_dSlowLeft;
    }
    SwitchPhase(1);
    m_dSpeed = 0.0;
    t = 0.0;
    return R;
}
