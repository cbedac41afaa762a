/*
 * Plans the move of one coordinate as slow start, acceleration, cruise, braking and slow end, then
 * steps along it by time. StartMove turns the selected profile into four switch points and a top
 * speed. Advance walks through the stages in that order, and each stage takes its time from one
 * shared budget and leaves the rest to the next. Profiles must be set before StartMove, because
 * the switch points are computed only there. Serialize carries the motion state, the plan and the
 * profile table, and converts older records while reading.
 */
#include "kernel/AccelMotion.h"

#include "platform/Archive.h"

#include <cmath>
#include <cstdint>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CAccelMotionValues, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CAccelMotion, CObject, VERSIONABLE_SCHEMA | 1)

namespace
{
// Kinematic values that must be positive fall back to this.
constexpr double MIN_KINEMATIC = 0.002;

// NaN fails the comparison too, so it also becomes the minimum. The result can be used as a
// divisor.
double Positive(double d)
{
    return d > 0.0 ? d : MIN_KINEMATIC;
}

// Unlike Positive, this lets 0 through, and NaN as well.
double NotNegative(double d)
{
    return d < 0.0 ? 0.0 : d;
}

enum : int
{
    MOTION_V1_FLOATS = 1,  // profile 0's four values and the nine motion values as floats
    MOTION_V2 = 2,         // profile 0's four values and the nine values as doubles
    MOTION_V3_COLUMNS = 3, // profile columns, interleaved with the nine values
    MOTION_V4 = 4,         // nine values, profile number, the profile table record
    MOTION_VERSION = MOTION_V4,
};
} // namespace

// ---------------------------------------------------------------------------------------------
// Free functions

int MoveToward(float* pBudget, double dRate, double dTarget, double* pValue)
{
    // A negative budget counts as no time, so a value already on its target still counts as
    // reached.
    const double dBudget = NotNegative(*pBudget);
    const double dRateAbs = std::fabs(dRate);
    const double dDistance = std::fabs(dTarget - *pValue);
    if (dDistance <= dRateAbs * dBudget)
    {
        *pValue = dTarget;
        // The division is reached only with a distance above 0 that fits in rate times budget, so
        // the rate cannot be 0 here. From 2 to 5 at rate 6 with budget 1, the distance 3 uses 0.5
        // and leaves 0.5.
        const double dUsed = dDistance > 0.0 ? dDistance / dRateAbs : 0.0;
        *pBudget = static_cast<float>(NotNegative(dBudget - dUsed));
        return 1;
    }
    // A rate of 0 also ends here when there is distance left: the value stays and the whole budget
    // is spent.
    const double dStep = dRateAbs * dBudget;
    *pValue += dTarget > *pValue ? dStep : -dStep;
    *pBudget = 0.0f;
    return 0;
}

int MoveTowardWithTime(float* pBudget, double dRate, double dTarget, float* pValue)
{
    // MoveToward works on a double copy; the result is rounded to float on every call, so very
    // small steps on a large value can be lost.
    double dValue = *pValue;
    const int nReached = MoveToward(pBudget, dRate, dTarget, &dValue);
    *pValue = static_cast<float>(dValue);
    return nReached;
}

// The speed alone decides when the phase is over; dTargetPos gives the direction and the final
// position. Speeds are magnitudes and carry no sign. From speed 2 toward 6 at 4 with budget 0.5,
// the speed becomes 4 and the position moves 1.5.
int AccelerateToward(float* pBudget, double dAccel, double dTargetSpeed, double dTargetPos,
                     double* pSpeed, double* pPosition)
{
    // A target speed of 0 becomes the small minimum, so a caller that wants an exact 0 must set it
    // afterwards, as Advance does after braking.
    dTargetSpeed = Positive(dTargetSpeed);
    *pSpeed = Positive(*pSpeed);
    dAccel = Positive(dAccel);
    const double t = NotNegative(*pBudget);
    const double dv = t * dAccel;
    const double dGap = std::fabs(dTargetSpeed - *pSpeed);
    if (dGap <= dv)
    {
        *pBudget = static_cast<float>(NotNegative(t - dGap / dAccel));
        *pSpeed = dTargetSpeed;
        *pPosition = dTargetPos; // the phase ends exactly at its planned switch point
        return 1;
    }
    // The old speed is kept because the distance is the start speed times the time, plus or minus
    // half the speed change times the time.
    const double v = *pSpeed;
    double dDistance;
    if (dTargetSpeed > v)
    {
        *pSpeed = v + dv;
        dDistance = v * t + dv * t / 2.0;
    }
    else
    {
        *pSpeed = v - dv;
        dDistance = v * t - dv * t / 2.0;
    }
    *pPosition += dTargetPos >= *pPosition ? dDistance : -dDistance;
    *pBudget = 0.0f;
    return 0;
}

// Follows from v squared = u squared + 2as and is the same for speeding up and braking: 2 to 6 at
// rate 4 takes 32 / 8 = 4.
double GetSpeedChangeDistance(double dSpeedA, double dSpeedB, double dAccel)
{
    return std::fabs(dSpeedB * dSpeedB - dSpeedA * dSpeedA) / (2.0 * Positive(dAccel));
}

// Solves for the peak at which the acceleration and braking distances add up to dDistance. With
// both end speeds 0, both rates 2 and distance 8, the square is 16 / 1, the peak 4 and the
// acceleration distance 16 / 4 = 4.
int GetPeakSpeed(double dStartSpeed, double dEndSpeed, double dAccel, double dDecel,
                 double dDistance, double* pPeakSpeed, double* pAccelDistance)
{
    const double a = Positive(dAccel);
    const double d = Positive(dDecel);
    const double dSquare =
        (dStartSpeed * dStartSpeed / a + dEndSpeed * dEndSpeed / d + 2.0 * dDistance) /
        (1.0 / a + 1.0 / d);
    const double vp = std::sqrt(NotNegative(dSquare));
    *pPeakSpeed = vp;
    *pAccelDistance = (vp * vp - dStartSpeed * dStartSpeed) / (2.0 * a);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// CAccelMotionValues

void CAccelMotionValues::SetProfileCount(int nCount)
{
    // A count of 0 or less empties the table. Existing profiles are not kept when the count
    // changes.
    const std::size_t n = nCount > 0 ? static_cast<std::size_t>(nCount) : 0;
    for (std::vector<double>* pColumn :
         {&m_MaxSpeed, &m_Deceleration, &m_SlowEndDistance, &m_SlowEndTime, &m_Acceleration,
          &m_SlowStartDistance, &m_SlowStartTime})
        pColumn->assign(n, 1.0);
}

// Stores the values as given, without limits; those are applied by the setters of CAccelMotion.
// The index range comes from the max speed column, so this never adds a profile.
int CAccelMotionValues::SetProfileAt(double dMaxSpeed, double dAccel, double dSlowStartDistance,
                                     double dSlowStartTime, double dDecel, double dSlowEndDistance,
                                     double dSlowEndTime, int nIndex)
{
    if (nIndex < 0 || nIndex >= GetProfileCount())
        return 0;
    // Columns read from an old record may be shorter than the first one.
    auto set = [nIndex](std::vector<double>& a, double d)
    {
        // Padding with 1.0 matches the default that SetProfileCount gives.
        if (static_cast<std::size_t>(nIndex) >= a.size())
            a.resize(static_cast<std::size_t>(nIndex) + 1, 1.0);
        a[static_cast<std::size_t>(nIndex)] = d;
    };
    set(m_MaxSpeed, dMaxSpeed);
    set(m_Acceleration, dAccel);
    set(m_SlowStartDistance, dSlowStartDistance);
    set(m_SlowStartTime, dSlowStartTime);
    set(m_Deceleration, dDecel);
    set(m_SlowEndDistance, dSlowEndDistance);
    set(m_SlowEndTime, dSlowEndTime);
    return 1;
}

double CAccelMotionValues::GetSlowSpeed(int nWhich, int nIndex) const
{
    const double dDistance =
        nWhich == 0 ? GetSlowStartDistance(nIndex) : GetSlowEndDistance(nIndex);
    const double dTime = nWhich == 0 ? GetSlowStartTime(nIndex) : GetSlowEndTime(nIndex);
    // A zone without a time has speed 0, which Advance takes as no slow travel. Distance 3 in time
    // 2 gives 1.5.
    return dTime > 0.0 ? dDistance / dTime : 0.0;
}

double CAccelMotionValues::GetSlowDistance(int nIndex) const
{
    return GetSlowStartDistance(nIndex) + GetSlowEndDistance(nIndex);
}

void CAccelMotionValues::SerializeColumn(CArchive& ar, std::vector<double>& a)
{
    if (ar.IsStoring())
    {
        ar.WriteCount(static_cast<std::uint32_t>(a.size()));
        for (double d : a)
            ar << d;
        return;
    }
    // The count comes from the archive, so it is checked before memory is allocated by it.
    const std::uint32_t n = ar.ReadCount();
    ar.CheckCount(n, sizeof(double));
    a.assign(n, 0.0);
    for (double& d : a)
        ar >> d;
}

void CAccelMotionValues::Serialize(CArchive& ar)
{
    // The table has one layout whatever its version word says: the word is not looked at.
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CAccelMotionValues");
    // This order is the record layout and must not change. ReadOldForm reads the same order for
    // version 3, with the nine motion values between the fourth and fifth columns.
    for (std::vector<double>* pColumn :
         {&m_MaxSpeed, &m_Deceleration, &m_SlowEndDistance, &m_SlowEndTime, &m_Acceleration,
          &m_SlowStartDistance, &m_SlowStartTime})
        SerializeColumn(ar, *pColumn);
}

// ---------------------------------------------------------------------------------------------
// CAccelMotion: planned motion

CAccelMotion::CAccelMotion()
{
    m_Profiles.SetProfileCount(DEFAULT_PROFILES);
    InitPhaseStates();
}

// The floors keep the rates usable as divisors in StartMove and the slow distances from reversing
// a switch point. Answers 0 and changes nothing if the index is outside the table.
int CAccelMotion::SetProfile(double dMaxSpeed, double dAccel, double dSlowStartDistance,
                             double dSlowStartTime, double dDecel, double dSlowEndDistance,
                             double dSlowEndTime, int nIndex)
{
    return m_Profiles.SetProfileAt(Positive(dMaxSpeed), Positive(dAccel),
                                   NotNegative(dSlowStartDistance), NotNegative(dSlowStartTime),
                                   Positive(dDecel), NotNegative(dSlowEndDistance),
                                   NotNegative(dSlowEndTime), nIndex);
}

// Writes profile 0 whichever profile is selected, with one rate for both speeding up and braking
// and no slow start.
int CAccelMotion::SetSimpleProfile(double dSpeed, double dAccel, double dSlowEndDistance,
                                   double dSlowEndTime)
{
    // The speed gets the same floor as the rates: a plan with a top speed of 0 would cruise for
    // ever, and a negative one would cruise and brake at different speeds.
    return m_Profiles.SetProfileAt(Positive(dSpeed), Positive(dAccel), 0.0, 0.0, Positive(dAccel),
                                   NotNegative(dSlowEndDistance), NotNegative(dSlowEndTime), 0);
}

// Only plans: the position stays until Advance is called. Between here and the end of the move the
// profile should stay the same, since Advance reads rates and slow speeds anew but keeps these
// switch points and this top speed.
void CAccelMotion::StartMove(double dTarget)
{
    const int p = m_nProfile;
    m_dStart = m_dPosition;
    m_dTarget = dTarget;
    m_dSpeed = 0.0;
    // A target equal to the position gives -1, which does no harm because the length is then 0.
    const double dir = dTarget > m_dPosition ? 1.0 : -1.0;
    const double L = std::fabs(dTarget - m_dStart);

    const double s0 = m_Profiles.GetSlowSpeed(0, p);
    const double s1 = m_Profiles.GetSlowSpeed(1, p);
    const double dSlowStart = m_Profiles.GetSlowStartDistance(p);
    const double dSlowEnd = m_Profiles.GetSlowEndDistance(p);
    const double vm = m_Profiles.GetMaxSpeed(p);
    const double a = m_Profiles.GetAcceleration(p);
    const double d = m_Profiles.GetDeceleration(p);
    const double D = m_Profiles.GetSlowDistance(p);
    // Distances needed to get from the slow-start speed to the maximum and from there down to the
    // slow-end speed. They decide below whether the maximum can be reached.
    const double dA = GetSpeedChangeDistance(s0, vm, a);
    const double dD = GetSpeedChangeDistance(s1, vm, d);

    if (D >= L)
    {
        // Slow zones only: they share the move in proportion to their lengths.
        m_dTopSpeed = s1;
        // With slow zones of 3 and 9 and a move of 6, the change comes after 6 * 3 / 12 = 1.5. All
        // four points coincide, so no stretch is left for cruising or braking. The test on D
        // covers a move of length 0 without slow zones.
        const double dAt = D > 0.0 ? m_dStart + dir * (L * dSlowStart / D) : m_dStart;
        m_dSlowStartEnd = m_dAccelEnd = m_dDecelStart = m_dSlowEndStart = dAt;
    }
    else if (D + dA + dD > L)
    {
        // Triangle: the top speed is never reached.
        double vp = 0.0, dAccelDistance = 0.0;
        // Only the part outside the slow zones is available for the peak. With no slow zones,
        // maximum 4 and rates 2, each ramp needs 4, so a move of 6 peaks at about 3.46 and turns
        // to braking at 3.
        GetPeakSpeed(s0, s1, a, d, L - D, &vp, &dAccelDistance);
        m_dTopSpeed = vp;
        m_dSlowStartEnd = m_dStart + dir * dSlowStart;
        m_dAccelEnd = m_dDecelStart = m_dStart + dir * (dSlowStart + dAccelDistance);
        m_dSlowEndStart = dTarget - dir * dSlowEnd;
    }
    else
    {
        // Trapezoid: with the same profile and a move from 0 to 10, acceleration ends at 4 and
        // braking starts at 6.
        m_dTopSpeed = vm;
        m_dSlowStartEnd = m_dStart + dir * dSlowStart;
        m_dAccelEnd = m_dStart + dir * (dSlowStart + dA);
        m_dDecelStart = dTarget - dir * (dD + dSlowEnd);
        m_dSlowEndStart = dTarget - dir * dSlowEnd;
    }
}

// Each stage that ends within the budget falls through to the next, so one call can cross several
// switch points. Answers 1 on arrival; further calls then answer 1 again and leave the position
// alone.
int CAccelMotion::Advance(float* pBudget)
{
    const int p = m_nProfile;
    const double lo = std::fmin(m_dStart, m_dTarget);
    const double hi = std::fmax(m_dStart, m_dTarget);
    // Keeps the position between start and target, since the stage tests below measure only
    // distance from the start and would misread a point behind it.
    m_dPosition = std::fmin(std::fmax(m_dPosition, lo), hi);

    const double s0 = m_Profiles.GetSlowSpeed(0, p);
    const double s1 = m_Profiles.GetSlowSpeed(1, p);
    auto notPassed = [this](double dPoint)
    { return std::fabs(m_dPosition - m_dStart) < std::fabs(dPoint - m_dStart); };

    if (s0 > 0.0 && notPassed(m_dSlowStartEnd))
    {
        m_dSpeed = s0;
        if (!MoveToward(pBudget, s0, m_dSlowStartEnd, &m_dPosition))
            return 0;
    }
    // Without a slow start the speed begins at the 0 set by StartMove, which AccelerateToward
    // raises to its minimum. Between calls m_dSpeed carries the progress of the ramp.
    if (notPassed(m_dAccelEnd))
    {
        if (!AccelerateToward(pBudget, m_Profiles.GetAcceleration(p), m_dTopSpeed, m_dAccelEnd,
                              &m_dSpeed, &m_dPosition))
            return 0;
    }
    if (notPassed(m_dDecelStart))
    {
        m_dSpeed = m_dTopSpeed;
        if (!MoveToward(pBudget, m_dTopSpeed, m_dDecelStart, &m_dPosition))
            return 0;
    }
    if (notPassed(m_dSlowEndStart))
    {
        if (!AccelerateToward(pBudget, m_Profiles.GetDeceleration(p), s1, m_dSlowEndStart,
                              &m_dSpeed, &m_dPosition))
            return 0;
    }
    // Replaces the raised minimum that braking leaves when the slow-end speed is 0. This speed
    // also remains after arrival, until the next StartMove.
    m_dSpeed = s1;
    if (s1 > 0.0)
        return MoveToward(pBudget, s1, m_dTarget, &m_dPosition);
    // At speed 0 the rest could never be covered, so the position goes straight to the target and
    // uses no budget.
    m_dPosition = m_dTarget;
    return 1;
}

// The tolerance is needed because positions are sums of rounded steps; a difference of exactly
// 0.001 no longer counts.
int CAccelMotion::IsAtPosition(double dPosition) const
{
    return std::fabs(m_dPosition - dPosition) < 0.001 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Archive

void CAccelMotion::Serialize(CArchive& ar)
{
    // The order of this list is the order in the record, shared by all versions, so it must stay
    // as it is.
    double* const apNine[] = {&m_dPosition, &m_dSpeed,      &m_dStart,
                              &m_dTarget,   &m_dTopSpeed,   &m_dSlowStartEnd,
                              &m_dAccelEnd, &m_dDecelStart, &m_dSlowEndStart};
    // A word above 4 is refused: each older word moved fields, so a newer layout is unknown.
    const int nVer = ar.SerializeVersion(MOTION_VERSION, "CAccelMotion");
    if (nVer < MOTION_V4)
    {
        ReadOldForm(ar, nVer, apNine);
        return;
    }
    for (double* pd : apNine)
        ar.Field(*pd);
    ar.Field(m_nProfile);
    m_Profiles.Serialize(ar);
}

// Read only: records before version 4 keep the profile values in other places and forms; they
// are written back in the current form.
void CAccelMotion::ReadOldForm(CArchive& ar, int nVer, double* const (&apNine)[9])
{
    CAccelMotionValues& v = m_Profiles;
    if (nVer == MOTION_V3_COLUMNS)
    {
        // Each column brings its own length, so they may differ afterwards; At answers 0.0 for the
        // entries a short column lacks.
        CAccelMotionValues::SerializeColumn(ar, v.m_MaxSpeed);
        CAccelMotionValues::SerializeColumn(ar, v.m_Deceleration);
        CAccelMotionValues::SerializeColumn(ar, v.m_SlowEndDistance);
        CAccelMotionValues::SerializeColumn(ar, v.m_SlowEndTime);
        for (double* pd : apNine)
            ar >> *pd;
        CAccelMotionValues::SerializeColumn(ar, v.m_Acceleration);
        CAccelMotionValues::SerializeColumn(ar, v.m_SlowStartDistance);
        CAccelMotionValues::SerializeColumn(ar, v.m_SlowStartTime);
        ar.Field(m_nProfile);
    }
    else if (nVer == MOTION_V2)
    {
        double dMax = 0, dDecel = 0, dSlowEndDistance = 0, dSlowEndTime = 0;
        ar >> dMax >> dDecel >> dSlowEndDistance >> dSlowEndTime;
        // This form has no acceleration, so the deceleration serves for both, and the slow start
        // is switched off. The selected profile number is left as it was.
        v.SetProfileAt(dMax, dDecel, 0.0, 0.0, dDecel, dSlowEndDistance, dSlowEndTime, 0);
        for (double* pd : apNine)
            ar >> *pd;
    }
    else
    {
        // Four profile values come first, then the nine motion values, so af[4] is the position
        // and af[12] the last switch point.
        float af[13] = {};
        for (float& f : af)
            ar >> f;
        // The acceleration and slow-start values and the profile number keep what they were.
        v.SetProfileAt(af[0], v.GetAcceleration(0), v.GetSlowStartDistance(0),
                       v.GetSlowStartTime(0), af[1], af[2], af[3], 0);
        for (int i = 0; i < 9; ++i)
            *apNine[i] = af[4 + i];
    }
}
