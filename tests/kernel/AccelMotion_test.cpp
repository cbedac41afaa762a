#include "kernel/AccelMotion.h"
#include "platform/Archive.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace
{
struct Points
{
    double p1, p2, p3, p4, top;
};

void ExpectPoints(const CAccelMotion& m, const Points& e)
{
    EXPECT_NEAR(m.m_dSlowStartEnd, e.p1, 1e-12);
    EXPECT_NEAR(m.m_dAccelEnd, e.p2, 1e-12);
    EXPECT_NEAR(m.m_dDecelStart, e.p3, 1e-12);
    EXPECT_NEAR(m.m_dSlowEndStart, e.p4, 1e-12);
    EXPECT_NEAR(m.m_dTopSpeed, e.top, 1e-12);
}
} // namespace

TEST(CAccelMotion, PlansTrapezoidTriangleAndSlowOnlyMoves)
{
    {
        SCOPED_TRACE("new motion, trapezoid");
        CAccelMotion m;
        m.StartMove(10.0);
        ExpectPoints(m, {1.0, 1.0, 9.0, 9.0, 1.0});
    }
    {
        SCOPED_TRACE("slow zones only");
        CAccelMotion m;
        m.SetProfile(2.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0);
        m.StartMove(1.0);
        ExpectPoints(m, {0.5, 0.5, 0.5, 0.5, 1.0});
    }
    {
        SCOPED_TRACE("triangle");
        CAccelMotion m;
        m.SetProfile(2.0, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0);
        m.StartMove(2.0);
        ExpectPoints(m, {0.0, 1.0, 1.0, 2.0, std::sqrt(2.0)});
    }
    {
        SCOPED_TRACE("backward trapezoid");
        CAccelMotion m;
        m.m_dPosition = 10.0;
        m.StartMove(4.0);
        ExpectPoints(m, {9.0, 9.0, 5.0, 5.0, 1.0});
    }
}

TEST(CAccelMotion, AdvanceReachesTheTargetAndLeavesTheRest)
{
    CAccelMotion m;
    m.SetProfile(2.0, 1.0, 0.5, 1.0, 1.0, 0.5, 1.0, 0);
    m.StartMove(10.0);
    float fBudget = 100.0f;
    EXPECT_EQ(m.Advance(&fBudget), 1);
    EXPECT_DOUBLE_EQ(m.m_dPosition, 10.0);
    // Slow start 0.5 / 0.5 = 1 s, 0.5 to 2 at 1 in 1.5 s over 1.875, cruise over 10 - 1 - 2 x
    // 1.875 = 5.25 at 2 in 2.625 s, braking 1.5 s, slow end 1 s: 7.625 s of the 100 are used.
    EXPECT_NEAR(fBudget, 100.0f - 7.625f, 1e-4);

    // In sub-steps the position only grows and the budget runs out in every step but the last.
    CAccelMotion s;
    s.SetProfile(2.0, 1.0, 0.5, 1.0, 1.0, 0.5, 1.0, 0);
    s.StartMove(10.0);
    double dLast = 0.0;
    int nSteps = 0;
    for (;; ++nSteps)
    {
        ASSERT_LT(nSteps, 1000);
        float f = 0.1f;
        const int nDone = s.Advance(&f);
        EXPECT_GE(s.m_dPosition, dLast);
        dLast = s.m_dPosition;
        if (nDone)
            break;
        EXPECT_EQ(f, 0.0f);
    }
    EXPECT_DOUBLE_EQ(s.m_dPosition, 10.0);
    EXPECT_EQ(s.IsAtPosition(10.0005), 1);
    EXPECT_EQ(s.IsAtPosition(10.002), 0);
}

// Slow zones of 1.0 each (slow start at 0.5 per second, slow end at 2.0) and a move of 1.0: each
// zone takes half the move, crossed at its slow speed only.
TEST(CAccelMotion, AMoveWithinTheSlowZonesRunsAtTheSlowSpeedsOnly)
{
    CAccelMotion m;
    m.SetProfile(2.0, 1.0, 1.0, 2.0, 1.0, 1.0, 0.5, 0);
    m.StartMove(1.0);
    double dTime = 0.0;
    for (int nStep = 0;; ++nStep)
    {
        ASSERT_LT(nStep, 100);
        float fBudget = 0.05f;
        const int nDone = m.Advance(&fBudget);
        dTime += 0.05 - fBudget;
        EXPECT_TRUE((m.m_dSpeed == 0.5 && m.m_dPosition <= 0.5) ||
                    (m.m_dSpeed == 2.0 && m.m_dPosition >= 0.5))
            << m.m_dSpeed << " at " << m.m_dPosition;
        if (nDone)
            break;
    }
    EXPECT_DOUBLE_EQ(m.m_dPosition, 1.0);
    EXPECT_NEAR(dTime, 0.5 / 0.5 + 0.5 / 2.0, 1e-6);
}

// A move saved in the middle, in each of its phases, goes on in the copy read back exactly as in
// the motion that was not saved.
TEST(CAccelMotion, AMoveSavedMidwayGoesOnAsTheUnsavedOne)
{
    for (const int nStepsBefore : {3, 12, 40, 75, 95})
    {
        SCOPED_TRACE(nStepsBefore);
        CAccelMotion m;
        m.SetProfile(2.0, 1.0, 0.5, 1.0, 0.8, 0.5, 1.0, 3);
        m.m_nProfile = 3;
        m.m_dPosition = 12.0;
        m.StartMove(2.0);
        for (int i = 0; i < nStepsBefore; ++i)
        {
            float f = 0.1f;
            m.Advance(&f);
        }
        CArchive out;
        m.Serialize(out);
        CArchive in(out.GetBuffer());
        CAccelMotion copy;
        copy.Serialize(in);
        for (int nStep = 0;; ++nStep)
        {
            ASSERT_LT(nStep, 1000);
            float f1 = 0.1f, f2 = 0.1f;
            const int n1 = m.Advance(&f1);
            const int n2 = copy.Advance(&f2);
            ASSERT_EQ(n1, n2);
            ASSERT_EQ(copy.m_dPosition, m.m_dPosition) << nStep;
            ASSERT_EQ(copy.m_dSpeed, m.m_dSpeed) << nStep;
            ASSERT_EQ(f2, f1);
            if (n1)
                break;
        }
        EXPECT_DOUBLE_EQ(copy.m_dPosition, 2.0);
    }
}

TEST(AccelMotionFunctions, MoveTowardAndAccelerateToward)
{
    float t = 1.0f;
    double v = 0.0;
    EXPECT_EQ(MoveToward(&t, 0.0, 5.0, &v), 0); // rate 0: budget gone, no move
    EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(v, 0.0);

    t = 2.0f;
    v = 10.0;
    EXPECT_EQ(MoveToward(&t, -2.0, 7.0, &v), 1); // the magnitude of the rate
    EXPECT_EQ(v, 7.0);
    EXPECT_FLOAT_EQ(t, 0.5f);

    t = 1.0f;
    double dSpeed = 0.0, dPos = 0.0;
    EXPECT_EQ(AccelerateToward(&t, 1.0, 2.0, 5.0, &dSpeed, &dPos), 0);
    EXPECT_NEAR(dSpeed, 1.002, 1e-12); // a speed of 0 counts as 0.002
    EXPECT_NEAR(dPos, 0.502, 1e-12);
    t = 2.0f;
    EXPECT_EQ(AccelerateToward(&t, 1.0, 2.0, 5.0, &dSpeed, &dPos), 1);
    EXPECT_EQ(dPos, 5.0); // ends at its switch point
    EXPECT_NEAR(t, 2.0 - 0.998, 1e-6);

    EXPECT_DOUBLE_EQ(GetSpeedChangeDistance(3.0, 1.0, 2.0), 2.0);
    double vp = 0, dA = 0;
    GetPeakSpeed(0.0, 0.0, 1.0, 1.0, 2.0, &vp, &dA);
    EXPECT_DOUBLE_EQ(vp, std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(dA, 1.0);
}

TEST(CAccelMotionValues, ProfileTable)
{
    CAccelMotion m;
    EXPECT_EQ(m.SetProfile(3.0, -1.0, -2.0, 0.5, 0.0, 1.0, 2.0, 200), 0);
    EXPECT_EQ(m.SetProfile(3.0, -1.0, -2.0, 0.5, 0.0, 1.0, 2.0, 5), 1);
    EXPECT_DOUBLE_EQ(m.m_Profiles.GetAcceleration(5), 0.002);
    EXPECT_DOUBLE_EQ(m.m_Profiles.GetDeceleration(5), 0.002);
    EXPECT_DOUBLE_EQ(m.m_Profiles.GetSlowStartDistance(5), 0.0);
    EXPECT_DOUBLE_EQ(m.m_Profiles.GetSlowSpeed(1, 5), 0.5);
    EXPECT_DOUBLE_EQ(m.m_Profiles.GetSlowSpeed(0, 5), 0.0);
    m.SetProfile(3.0, 0.5, 0.25, 0.5, 0.75, 2.0, 4.0, 1);
    m.m_Profiles.SetProfileCount(3); // every value, the ones set before too, becomes 1.0
    EXPECT_EQ(m.m_Profiles.GetProfileCount(), 3);
    const CAccelMotionValues& v = m.m_Profiles;
    for (double d :
         {v.GetMaxSpeed(1), v.GetAcceleration(1), v.GetSlowStartDistance(1), v.GetSlowStartTime(1),
          v.GetDeceleration(1), v.GetSlowEndDistance(1), v.GetSlowEndTime(1)})
        EXPECT_DOUBLE_EQ(d, 1.0);
    EXPECT_DOUBLE_EQ(m.m_Profiles.GetMaxSpeed(2), 1.0);
    EXPECT_DOUBLE_EQ(m.m_Profiles.GetMaxSpeed(5), 0.0); // outside the table
}

TEST(CAccelMotion, ArchiveCurrentAndOldVersions)
{
    CAccelMotion m;
    m.SetProfile(2.0, 0.5, 0.1, 0.2, 0.7, 0.3, 0.4, 1);
    m.m_nProfile = 1;
    m.m_dPosition = 1.0;
    m.StartMove(8.0);
    CArchive out;
    m.Serialize(out);
    CArchive in(out.GetBuffer());
    CAccelMotion r;
    r.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(r.m_nProfile, 1);
    EXPECT_DOUBLE_EQ(r.m_dDecelStart, m.m_dDecelStart);
    EXPECT_DOUBLE_EQ(r.m_Profiles.GetSlowEndTime(1), 0.4);
    EXPECT_EQ(r.m_Profiles.GetProfileCount(), 128);

    // Version 2: profile 0's four values, its acceleration taken from the deceleration.
    CArchive v2;
    v2 << std::int32_t(2) << 3.0 << 0.25 << 0.5 << 1.0;
    for (int i = 0; i < 9; ++i)
        v2 << double(i);
    CArchive in2(v2.GetBuffer());
    CAccelMotion r2;
    r2.Serialize(in2);
    EXPECT_DOUBLE_EQ(r2.m_Profiles.GetMaxSpeed(0), 3.0);
    EXPECT_DOUBLE_EQ(r2.m_Profiles.GetAcceleration(0), 0.25);
    EXPECT_DOUBLE_EQ(r2.m_Profiles.GetSlowStartTime(0), 0.0);
    EXPECT_DOUBLE_EQ(r2.m_dSlowEndStart, 8.0);

    // Version 3: the first four columns, the nine values, the other three columns, the profile.
    CArchive v3;
    v3 << std::int32_t(3);
    for (double d : {3.0, 0.25, 0.5, 1.0}) // max speed, deceleration, slow-end distance, time
        v3 << std::uint16_t(2) << 9.0 << d;
    for (int i = 0; i < 9; ++i)
        v3 << double(i);
    for (double d : {0.125, 0.2, 0.4}) // acceleration, slow-start distance, time
        v3 << std::uint16_t(2) << 9.0 << d;
    v3 << std::int32_t(1);
    CArchive in3(v3.GetBuffer());
    CAccelMotion r3;
    r3.Serialize(in3);
    EXPECT_EQ(in3.GetBytesLeft(), 0u);
    EXPECT_EQ(r3.m_nProfile, 1);
    EXPECT_EQ(r3.m_Profiles.GetProfileCount(), 2);
    EXPECT_DOUBLE_EQ(r3.m_Profiles.GetMaxSpeed(1), 3.0);
    EXPECT_DOUBLE_EQ(r3.m_Profiles.GetDeceleration(1), 0.25);
    EXPECT_DOUBLE_EQ(r3.m_Profiles.GetSlowEndTime(1), 1.0);
    EXPECT_DOUBLE_EQ(r3.m_Profiles.GetAcceleration(1), 0.125);
    EXPECT_DOUBLE_EQ(r3.m_Profiles.GetSlowStartTime(1), 0.4);
    EXPECT_DOUBLE_EQ(r3.m_dPosition, 0.0);
    EXPECT_DOUBLE_EQ(r3.m_dSlowEndStart, 8.0);

    // Version 1: thirteen floats.
    CArchive v1;
    v1 << std::int32_t(1);
    for (int i = 0; i < 13; ++i)
        v1 << float(i + 1);
    CArchive in1(v1.GetBuffer());
    CAccelMotion r1;
    r1.Serialize(in1);
    EXPECT_DOUBLE_EQ(r1.m_Profiles.GetSlowEndTime(0), 4.0);
    EXPECT_DOUBLE_EQ(r1.m_dPosition, 5.0);
    EXPECT_DOUBLE_EQ(r1.m_dSlowEndStart, 13.0);
    EXPECT_DOUBLE_EQ(r1.m_Profiles.GetAcceleration(0), 1.0); // kept
    EXPECT_EQ(in1.GetBytesLeft(), 0u);

    // The profile table inside a current record reads whatever its version word is.
    CArchive v4;
    v4 << std::int32_t(4);
    for (int i = 0; i < 9; ++i)
        v4 << double(i);
    v4 << std::int32_t(0) << std::int32_t(9); // profile 0, table version word 9
    for (int c = 0; c < 7; ++c)
        v4 << std::uint16_t(1) << double(c + 1);
    CArchive in4(v4.GetBuffer());
    CAccelMotion r4;
    r4.Serialize(in4);
    EXPECT_EQ(in4.GetBytesLeft(), 0u);
    EXPECT_EQ(r4.m_Profiles.GetProfileCount(), 1);
    EXPECT_DOUBLE_EQ(r4.m_Profiles.GetMaxSpeed(0), 1.0);
    EXPECT_DOUBLE_EQ(r4.m_Profiles.GetDeceleration(0), 2.0);
    EXPECT_DOUBLE_EQ(r4.m_Profiles.GetAcceleration(0), 5.0);
    EXPECT_DOUBLE_EQ(r4.m_Profiles.GetSlowStartTime(0), 7.0);
    EXPECT_DOUBLE_EQ(r4.m_dSlowEndStart, 8.0);

    CArchive v5;
    v5 << std::int32_t(5);
    CArchive in5(v5.GetBuffer());
    CAccelMotion r5;
    EXPECT_THROW(r5.Serialize(in5), CArchiveException);
}

TEST(CAccelMotion, PhasesFromRest)
{
    {
        SCOPED_TRACE("idle with nothing to go");
        CAccelMotion m;
        EXPECT_EQ(m.RunPhases(0.5, 0.0), 0.0);
        EXPECT_EQ(m.GetCurrentPhase(), CAccelMotionPhase::IDLE);
    }
    {
        SCOPED_TRACE("first accelerate step");
        CAccelMotion m;
        m.SetProfile(1.0, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0);
        EXPECT_DOUBLE_EQ(m.RunPhases(0.5, 10.0), 0.125);
        EXPECT_DOUBLE_EQ(m.m_dSpeed, 0.5);
        EXPECT_EQ(m.GetCurrentPhase(), CAccelMotionPhase::ACCELERATE);
    }
    {
        SCOPED_TRACE("a cruising motion reset starts again from rest");
        CAccelMotion m;
        m.SetProfile(1.0, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0);
        m.RunPhases(1.0, 10.0);
        ASSERT_EQ(m.GetCurrentPhase(), CAccelMotionPhase::CRUISE);
        m.Reset();
        EXPECT_EQ(m.GetCurrentPhase(), CAccelMotionPhase::IDLE);
        EXPECT_EQ(m.m_dSpeed, 0.0);
        // Cruising on would cover 0.5 in this half second.
        EXPECT_DOUBLE_EQ(m.RunPhases(0.5, 10.0), 0.125);
        EXPECT_DOUBLE_EQ(m.m_dSpeed, 0.5);
    }
}

// Each run of a motion driven by phases, call after call: the distance it covers, the phase it
// leaves the motion in and the speed it leaves.
TEST(CAccelMotion, PhasesCallByCall)
{
    using P = CAccelMotionPhase;
    struct Call
    {
        double t, dToGo, dCovered;
        int nPhase;
        double dSpeed;
    };
    struct
    {
        const char* pszName;
        double vm, a, ssd, sst, d, sed, set;
        std::vector<Call> calls;
    } const aScenarios[] = {
        {"braking that reaches the slow-end speed early drops the rest of the time",
         1.0,
         1.0,
         0.0,
         0.0,
         1.0,
         0.0,
         0.0,
         {{1.0, 10.0, 0.5, P::CRUISE, 1.0},
          {1.5, 0.5, 0.5, P::SLOW_END, 0.0}, // the slow end starts with the next call
          {0.5, 0.0, 0.0, P::IDLE, 0.0}}},
        {"accelerating brakes once 1.1 times the stop distance reaches the goal",
         1.0,
         1.0,
         0.0,
         0.0,
         1.0,
         0.0,
         0.0,
         {{0.5, 10.0, 0.125, P::ACCELERATE, 0.5}, {0.5, 0.13, 0.125, P::SLOW_END, 0.0}}},
        {"cruising brakes at the stop distance itself, then accelerates again when far",
         1.0,
         1.0,
         0.0,
         0.0,
         1.0,
         0.0,
         0.0,
         {{1.0, 10.0, 0.5, P::CRUISE, 1.0},
          {0.25, 0.52, 0.02 + 1.77 / 2 * 0.23, P::DECELERATE, 0.77},
          {0.25, 1.0, 1.77 / 2 * 0.23 + 0.02, P::CRUISE, 1.0}}},
        {"a goal inside the slow start is reached at the slow-start speed",
         1.0,
         1.0,
         1.0,
         2.0,
         1.0,
         0.0,
         0.0,
         {{1.0, 0.25, 0.25, P::IDLE, 0.0}}},
        {"the slow start ends at its distance and the rest of the time accelerates",
         1.0,
         1.0,
         0.25,
         0.5,
         1.0,
         0.0,
         0.0,
         {{1.0, 10.0, 0.25 + 0.375, P::CRUISE, 1.0}}},
        {"the slow end creeps at its speed and goes idle when its distance is used up",
         1.0,
         1.0,
         0.0,
         0.0,
         1.0,
         0.5,
         1.0,
         {{1.0, 10.0, 0.5, P::CRUISE, 1.0},
          {2.0, 0.875, 0.375, P::SLOW_END, 0.5},
          {0.5, 0.5, 0.25, P::SLOW_END, 0.5},
          {0.5, 0.3, 0.25, P::IDLE, 0.5},
          // from rest within the slow-end zone: straight through to the slow end
          {0.5, 0.05, 0.05, P::IDLE, 0.0}}},
    };
    for (const auto& s : aScenarios)
    {
        SCOPED_TRACE(s.pszName);
        CAccelMotion m;
        m.SetProfile(s.vm, s.a, s.ssd, s.sst, s.d, s.sed, s.set, 0);
        int nCall = 0;
        for (const Call& c : s.calls)
        {
            SCOPED_TRACE(++nCall);
            EXPECT_NEAR(m.RunPhases(c.t, c.dToGo), c.dCovered, 1e-12);
            EXPECT_EQ(m.GetCurrentPhase(), c.nPhase);
            EXPECT_NEAR(m.m_dSpeed, c.dSpeed, 1e-12);
        }
    }
}

TEST(CAccelMotion, PhasesReachTheGoal)
{
    struct
    {
        const char* pszName;
        double vm, a, ssd, sst, d, sed, set;
    } const aProfiles[] = {
        {"no slow zones", 1.0, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0},
        {"both slow zones", 2.0, 1.0, 0.5, 1.0, 1.0, 0.5, 1.0},
        {"slow end without time", 2.0, 1.0, 0.0, 0.0, 1.0, 0.5, 0.0},
    };
    for (const auto& p : aProfiles)
    {
        SCOPED_TRACE(p.pszName);
        CAccelMotion m;
        m.SetProfile(p.vm, p.a, p.ssd, p.sst, p.d, p.sed, p.set, 0);
        double dToGo = 10.0;
        int nSteps = 0;
        while (dToGo > 1e-9 && nSteps < 5000)
        {
            dToGo -= m.RunPhases(0.05, dToGo);
            ++nSteps;
        }
        EXPECT_LT(nSteps, 5000);
        EXPECT_NEAR(dToGo, 0.0, 1e-9);
        EXPECT_LE(m.m_dSpeed, p.vm + 1e-12);
    }
}

TEST(CAccelMotion, RunPhasesAlwaysEnds)
{
    // Faster than the profile allows, far from the goal: the motion brakes toward the
    // profile's max speed using the time instead of switching phases for ever.
    CAccelMotion m;
    m.SetProfile(1.0, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0);
    m.RunPhases(0.5, 100.0); // now accelerating
    m.m_dSpeed = 5.0;        // the profile was changed during the move
    const double dCovered = m.RunPhases(0.5, 100.0);
    EXPECT_GT(dCovered, 0.0);
    EXPECT_LT(m.m_dSpeed, 5.0);
    for (int i = 0; i < 20; ++i)
        m.RunPhases(0.5, 100.0);
    EXPECT_LE(m.m_dSpeed, 1.0);

    // A damaged profile of zeros still ends every run.
    CAccelMotion z;
    z.m_Profiles.SetProfileCount(0);
    z.m_Profiles.SetProfileCount(1);
    z.m_Profiles.SetProfileAt(0, 0, 0, 0, 0, 0, 0, 0);
    for (int i = 0; i < 3; ++i)
        z.RunPhases(0.1, 5.0);
    SUCCEED();
}
