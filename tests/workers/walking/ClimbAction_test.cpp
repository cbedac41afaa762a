#include "elements/GLElement.h"
#include "platform/Archive.h"
#include "workers/GLInstructionListMan.h"
#include "workers/walking/ClimbAction.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// A stairway that lets climbers in only when open and counts those who left.
class CGate : public CGLElement
{
public:
    int RequestAccess(CGLElement*, const std::string&, int*, int*, int) override
    {
        ++m_nRequests;
        return m_bOpen ? 1 : 0;
    }
    void ReleaseAccess(CGLElement*, const std::string&, int*, int*) override { ++m_nLeft; }
    bool m_bOpen = false;
    int m_nRequests = 0, m_nLeft = 0;
};

std::vector<int> g_events;
void Record(CGLElement*, int nEvent, double)
{
    g_events.push_back(nEvent);
}

struct SClimb
{
    SClimb()
    {
        g_events.clear();
        CPointListClimbAction::SetEventReceiver(&Record);
    }
    ~SClimb() { CPointListClimbAction::SetEventReceiver(nullptr); }
    CGLInstructionListMan mover; // the events go to a climbing worker only
    CPointListClimbAction climb;
};
} // namespace

TEST(ClimbAction, AnEmptyListCompletesAtOnceWithoutAskingTheStairway)
{
    SClimb c;
    CGate gate;
    c.climb.SetStairway(&gate);
    float t = 0.5f;
    EXPECT_EQ(c.climb.Step(&c.mover, t), 1);
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_EQ(gate.m_nRequests, 0);
    EXPECT_TRUE(g_events.empty());
}

TEST(ClimbAction, ARefusingStairwayKeepsTheClimberWaitingThenLetsItStartInThatSubStep)
{
    SClimb c;
    CGate gate;
    c.climb.SetStairway(&gate);
    c.climb.AddPoint(new CXYZPointForClimb(1.0, 0.0, 0.0, 1.0, 0.0));
    c.mover.SetRotationZ(90.0f); // already facing the point
    for (int i = 0; i < 3; ++i)
    {
        float t = 0.25f;
        EXPECT_EQ(c.climb.Step(&c.mover, t), 0);
        EXPECT_FLOAT_EQ(t, 0.0f);
        EXPECT_FLOAT_EQ(c.mover.GetPositionX(), 0.0f);
    }
    EXPECT_EQ(g_events, std::vector<int>{1}); // once per wait
    gate.m_bOpen = true;
    float t = 0.5f;
    EXPECT_EQ(c.climb.Step(&c.mover, t), 0);
    EXPECT_FLOAT_EQ(c.mover.GetPositionX(), 0.5f);
    EXPECT_EQ(g_events, (std::vector<int>{1, 2}));
    t = 1.0f;
    EXPECT_EQ(c.climb.Step(&c.mover, t), 1);
    EXPECT_NEAR(t, 0.5f, 1e-6); // the rest is left for the worker's next line
    EXPECT_EQ(g_events, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(gate.m_nLeft, 1);

    // Another mover climbs without events.
    CGLElement cart;
    CPointListClimbAction climb;
    climb.SetStairway(&gate);
    climb.AddPoint(new CXYZPointForClimb(1.0, 0.0, 0.0, 1.0, 0.0));
    g_events.clear();
    t = 2.0f;
    EXPECT_EQ(climb.Step(&cart, t), 1);
    EXPECT_TRUE(g_events.empty());
}

TEST(ClimbAction, TurnsCostHalfTheirTimeAndAPointStraightAboveKeepsXAndY)
{
    SClimb c;
    // Facing +Y, the first point lies along +X: a quarter turn of 1 s costs 0.5 s of the climb.
    c.climb.AddPoint(new CXYZPointForClimb(2.0, 0.0, 0.0, 1.0, 0.0));
    float t = 1.0f;
    EXPECT_EQ(c.climb.Step(&c.mover, t), 0);
    EXPECT_FLOAT_EQ(c.mover.GetRotationZ(), 90.0f);
    EXPECT_NEAR(c.mover.GetPositionX(), 0.5f, 1e-6);
    // Then straight up by 3 m at 0.5 m/s: 6 s, X and Y exactly at the point.
    c.climb.AddPoint(new CXYZPointForClimb(2.0, 3.0, 0.0, 0.0, 0.5));
    t = 1.5f; // the rest of the flat leg
    EXPECT_EQ(c.climb.Step(&c.mover, t), 0);
    t = 5.999f;
    EXPECT_EQ(c.climb.Step(&c.mover, t), 0);
    t = 0.01f;
    EXPECT_EQ(c.climb.Step(&c.mover, t), 1);
    EXPECT_NEAR(t, 0.009f, 1e-4);
    EXPECT_FLOAT_EQ(c.mover.GetPositionZ(), 3.0f);
    EXPECT_FLOAT_EQ(c.mover.GetPositionX(), 2.0f);
    EXPECT_FLOAT_EQ(c.mover.GetPositionY(), 0.0f);
    // Climbing backwards faces away from each point.
    SClimb r;
    r.climb.SetReverse(1);
    r.climb.AddPoint(new CXYZPointForClimb(0.0, 0.0, 5.0, 1.0, 0.0));
    t = 3.0f;
    r.climb.Step(&r.mover, t);
    EXPECT_FLOAT_EQ(r.mover.GetRotationZ(), 180.0f);
}

// Points reached within one sub-step are passed in their order, each on its own speeds: 1 m
// along at 1 m/s, 2 m straight up at 1 m/s, 2 m along at 2 m/s take 4 of the 5 s given.
TEST(ClimbAction, SeveralPointsInOneSubStepArePassedInOrderAndLeaveTheRest)
{
    SClimb c;
    CGate gate;
    gate.m_bOpen = true;
    c.climb.SetStairway(&gate);
    c.climb.AddPoint(new CXYZPointForClimb(1.0, 0.0, 0.0, 1.0, 0.0));
    c.climb.AddPoint(new CXYZPointForClimb(1.0, 2.0, 0.0, 0.0, 1.0));
    c.climb.AddPoint(new CXYZPointForClimb(3.0, 2.0, 0.0, 2.0, 0.0));
    c.mover.SetRotationZ(90.0f); // facing +X: no turn on the way
    float t = 5.0f;
    EXPECT_EQ(c.climb.Step(&c.mover, t), 1);
    EXPECT_NEAR(t, 1.0f, 1e-5);
    EXPECT_FLOAT_EQ(c.mover.GetPositionX(), 3.0f);
    EXPECT_FLOAT_EQ(c.mover.GetPositionZ(), 2.0f);
    EXPECT_FLOAT_EQ(c.mover.GetPositionY(), 0.0f);
    EXPECT_FLOAT_EQ(c.mover.GetRotationZ(), 90.0f);
    EXPECT_EQ(g_events, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(gate.m_nRequests, 1);
    EXPECT_EQ(gate.m_nLeft, 1);
}

TEST(ClimbAction, RecordKeepsAClimbInProgress)
{
    CPointListClimbAction a;
    a.AddPoint(new CXYZPointForClimb(1, 2, 3, 0.6, 0.0));
    a.AddPoint(new CXYZPointForClimb(4, 5, 6, 0.0, 0.5));
    a.SetReverse(1);
    a.SetStarted(1);
    a.NextPoint(0.0f, 0.0f, 0.0f);
    CArchive out;
    a.Serialize(out);
    CPointListClimbAction b;
    CArchive in(out.GetBuffer());
    b.Serialize(in);
    ASSERT_NE(b.GetCurrentPoint(), nullptr);
    EXPECT_DOUBLE_EQ(b.GetCurrentPoint()->m_h, 2.0);
    EXPECT_EQ(b.GetPointCount(), 1u);
    EXPECT_EQ(b.IsStarted(), 1);
    CArchive again;
    b.Serialize(again);
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
    std::vector<std::uint8_t> newer = out.GetBuffer();
    newer[0] = 5;
    CPointListClimbAction c;
    CArchive inNewer(newer);
    EXPECT_THROW(c.Serialize(inNewer), CArchiveException);

    // A point's version word is skipped: any version reads its five values.
    CXYZPointForClimb point(1.5, 2.5, 3.5, 0.6, 0.4);
    CArchive pointOut;
    point.Serialize(pointOut);
    std::vector<std::uint8_t> pointBytes = pointOut.GetBuffer();
    pointBytes[0] = 7;
    CXYZPointForClimb read;
    CArchive pointIn(pointBytes);
    read.Serialize(pointIn);
    EXPECT_EQ(pointIn.GetBytesLeft(), 0u);
    EXPECT_DOUBLE_EQ(read.m_y, 3.5);
    EXPECT_DOUBLE_EQ(read.m_dVerticalSpeed, 0.4);
}

// A record of the first versions holds only the current point before the turn and the points:
// the reverse flag, the stairway and the started flag are read from versions 2, 3 and 4 on.
TEST(ClimbAction, OlderRecordsReadOnlyTheFieldsOfTheirVersion)
{
    for (const std::int32_t nVersion : {1, 2, 3})
    {
        SCOPED_TRACE(nVersion);
        CXYZPointForClimb current(1.0, 2.0, 3.0, 0.5, 0.25);
        CArchive out;
        out << nVersion;
        out.WriteObject(&current);
        if (nVersion > 1)
            out << std::int32_t{1}; // reverse
        if (nVersion > 2)
            out.WriteObject(nullptr);            // no stairway
        out << std::int32_t{2} << 45.0f << 1.0f; // the turn
        CXYZPointForClimb next(4.0, 5.0, 6.0, 1.0, 0.0);
        out.WriteObjectList(std::vector<CXYZPointForClimb*>{&next});
        CPointListClimbAction a;
        a.SetStarted(1);
        CArchive in(out.GetBuffer());
        a.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        ASSERT_NE(a.GetCurrentPoint(), nullptr);
        EXPECT_DOUBLE_EQ(a.GetCurrentPoint()->m_dVerticalSpeed, 0.25);
        EXPECT_EQ(a.IsStarted(), 0);
        EXPECT_EQ(a.GetPointCount(), 1u);
        // Walking backwards only when the record says so.
        a.NextPoint(0.0f, 4.0f, 0.0f); // the next point lies straight ahead (+Y)
        EXPECT_FLOAT_EQ(a.GetTurn().GetTargetHeading(), nVersion > 1 ? 180.0f : 0.0f);
    }
}

// A stairway deleted mid-climb is forgotten; a climber deleted mid-climb leaves the stairway.
TEST(ClimbAction, ARemovedStairwayIsForgottenAndARemovedClimberLeavesIt)
{
    SClimb c;
    CGate gate;
    gate.m_bOpen = true;
    c.climb.SetStairway(&gate);
    c.climb.AddPoint(new CXYZPointForClimb(5.0, 0.0, 0.0, 1.0, 0.0));
    float t = 0.5f;
    ASSERT_EQ(c.climb.Step(&c.mover, t), 0);
    c.climb.OnElementRemoved(&c.mover);
    EXPECT_EQ(gate.m_nLeft, 1);
    c.climb.OnElementRemoved(&gate);
    t = 10.0f;
    EXPECT_EQ(c.climb.Step(&c.mover, t), 1);
    EXPECT_EQ(gate.m_nLeft, 1); // nothing more told to the stairway that is gone
}

// A climber that drives its carrier takes the carrier up with it: the carrier's place and
// heading are read and written, the climber's own stay.
TEST(ClimbAction, ADrivenCarrierClimbsInsteadOfItsDriver)
{
    class CDrivenCart : public CGLElement
    {
    public:
        bool IsDrivenBy(CGLElement* pDriver) override { return pDriver == m_pDriver; }
        CGLElement* m_pDriver = nullptr;
    };
    CDrivenCart cart; // goes after the climber, which tells it it is gone
    SClimb c;
    cart.m_pDriver = &c.mover;
    cart.SetPositionX(1.0f);
    c.mover.SetAttached(1);
    c.mover.SetAttachedTo(&cart);
    c.climb.AddPoint(new CXYZPointForClimb(1.0, 2.0, 4.0, 2.0, 1.0)); // straight ahead, 4 m
    float t = 1.0f;
    EXPECT_EQ(c.climb.Step(&c.mover, t), 0);
    EXPECT_FLOAT_EQ(cart.GetPositionY(), 2.0f);
    EXPECT_FLOAT_EQ(cart.GetPositionZ(), 1.0f);
    t = 1.0f;
    EXPECT_EQ(c.climb.Step(&c.mover, t), 1);
    EXPECT_FLOAT_EQ(cart.GetPositionY(), 4.0f);
    EXPECT_FLOAT_EQ(cart.GetPositionZ(), 2.0f); // the flat axis decides, the height is set
    EXPECT_FLOAT_EQ(cart.GetRotationZ(), 0.0f);
    EXPECT_FLOAT_EQ(c.mover.GetPositionY(), 0.0f);
    EXPECT_FLOAT_EQ(c.mover.GetPositionZ(), 0.0f);
}
