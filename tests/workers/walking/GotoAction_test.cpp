#include "devices/conveyors/GLRectifyDevice.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "geometry/ObstacleMap.h"
#include "geometry/Vect3f.h"
#include "platform/Archive.h"
#include "workers/GLInstructionListMan.h"
#include "workers/walking/GotoAction.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
// A carrier that answers whether the given element drives it.
class CCarrier : public CGLElement
{
public:
    bool IsDrivenBy(CGLElement* pDriver) override { return pDriver == m_pDriver; }
    CGLElement* m_pDriver = nullptr;
};

struct SWalk
{
    explicit SWalk(float x0 = 0.0f, float y0 = 0.0f, float h0 = 0.0f) : x(x0), y(y0), h(h0)
    {
        walk.SetMover(&mover);
    }
    bool Step(float& t) { return walk.Step(t, x, y, h, "JM"); }
    CGLElement mover;
    CGotoAction walk;
    float x, y, h;
};

std::vector<std::uint8_t> Store(CGotoAction& a)
{
    CArchive out;
    a.Serialize(out);
    return out.GetBuffer();
}
} // namespace

TEST(GotoAction, ATargetAtThePositionCostsNoTime)
{
    SWalk w(2.0f, 3.0f, 45.0f);
    ASSERT_TRUE(w.walk.GotoDirect(w.h, w.x, w.y, 2.0f, 3.0f));
    float t = 0.25f;
    EXPECT_TRUE(w.Step(t));
    EXPECT_FLOAT_EQ(t, 0.25f);
    EXPECT_FLOAT_EQ(w.h, 45.0f); // coinciding points keep the heading
    EXPECT_EQ(w.walk.GetDistanceCount(), 0);
}

TEST(GotoAction, OneLongSubStepWalksEveryShortLegEachAfterItsTurn)
{
    // Facing +X: leg 1 needs no turn, legs 2 and 3 a quarter turn each (1 s at speed 1, half of
    // it charged to the walk): 1 + 0.5 + 1 + 0.5 + 1 = 4 s of the 5 s given.
    SWalk w(0.0f, 0.0f, 90.0f);
    CPathPointList legs;
    legs.m_Points = {{1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}};
    ASSERT_TRUE(w.walk.SetPathFromNodes(w.h, w.x, w.y, legs));
    float t = 5.0f;
    EXPECT_TRUE(w.Step(t));
    EXPECT_NEAR(t, 1.0f, 1e-5);
    EXPECT_FLOAT_EQ(w.x, 0.0f);
    EXPECT_FLOAT_EQ(w.y, 1.0f);
    EXPECT_FLOAT_EQ(w.h, -90.0f);
    EXPECT_NEAR(w.walk.GetMaxDistance(), 3.0, 1e-9);
}

TEST(GotoAction, TurningChargesTheWalkByTheTurnWhileWalkingFlagAndSpeedZeroOnlyTurns)
{
    struct SCase
    {
        int bTurnWhileWalking;
        float fSpeed;
        int bBackwards;
        float fWalked, fHeading;
    };
    // A quarter turn to face +X, then walking for the rest of 1.5 s.
    for (const SCase& c : {SCase{1, 1.0f, 0, 1.0f, 90.0f}, SCase{0, 1.0f, 0, 0.5f, 90.0f},
                           SCase{1, 0.0f, 0, 0.0f, 90.0f}, SCase{1, 1.0f, 1, 1.0f, -90.0f}})
    {
        SWalk w;
        w.walk.SetTurnWhileWalking(c.bTurnWhileWalking);
        w.walk.SetSpeed(c.fSpeed);
        w.walk.SetWalkBackwards(c.bBackwards);
        ASSERT_TRUE(w.walk.GotoDirect(w.h, w.x, w.y, 10.0f, 0.0f));
        float t = 1.5f;
        EXPECT_FALSE(w.Step(t));
        EXPECT_NEAR(w.x, c.fWalked, 1e-5) << c.bTurnWhileWalking << " " << c.fSpeed;
        EXPECT_FLOAT_EQ(w.y, 0.0f);
        EXPECT_FLOAT_EQ(w.h, c.fHeading);
        EXPECT_FLOAT_EQ(t, 0.0f);
    }
}

// A worker whose turn time is 0 turns at the largest speed: at once, but not without time.
TEST(GotoAction, AnInstantTurnWaitsForTimeWhenALegEndsExactlyAsTheSubStepDoes)
{
    SWalk w(0.0f, 0.0f, 90.0f); // facing +X
    w.walk.GetTurn().SetSpeed(std::numeric_limits<float>::max());
    CPathPointList legs;
    legs.m_Points = {{1.0, 0.0}, {1.0, 1.0}};
    ASSERT_TRUE(w.walk.SetPathFromNodes(w.h, w.x, w.y, legs));
    float t = 1.0f; // exactly the first leg at 1 m/s
    EXPECT_FALSE(w.Step(t));
    EXPECT_FLOAT_EQ(w.x, 1.0f);
    EXPECT_FLOAT_EQ(w.y, 0.0f);
    EXPECT_FLOAT_EQ(w.h, 90.0f) << "no time was left for the turn";
    t = 0.25f;
    EXPECT_FALSE(w.Step(t));
    EXPECT_FLOAT_EQ(w.h, 0.0f);
    EXPECT_FLOAT_EQ(w.y, 0.25f); // the instant turn cost nothing
}

TEST(GotoAction, HeadingsAndTurns)
{
    struct SCase
    {
        int bBackwards;
        float h, x, y, tx, ty, fExpected;
    };
    for (const SCase& c :
         {SCase{0, 10.0f, 0, 0, 0, 1, 0.0f}, SCase{0, 10.0f, 0, 0, 1, 0, 90.0f},
          SCase{0, 10.0f, 0, 0, 0, -1, 180.0f}, SCase{0, 10.0f, 0, 0, -1, 0, -90.0f},
          SCase{0, 10.0f, 0, 0, 1, 1, 45.0f}, SCase{1, 10.0f, 0, 0, 1, 0, -90.0f},
          // closer than 0.001: the heading stays, even walking backwards
          SCase{1, 370.0f, 0, 0, 0.0005f, 0.0005f, 10.0f}})
        EXPECT_NEAR(CYRotateAction::HeadingToward(0.0f, c.bBackwards, c.h, c.x, c.y, c.tx, c.ty),
                    c.fExpected, 1e-4)
            << c.tx << "," << c.ty << " backwards " << c.bBackwards;

    // -180 and 180 are the same heading: the turn takes no time.
    CYRotateAction turn;
    turn.SetTargetHeading(180.0f);
    float t = 0.3f, h = -180.0f;
    EXPECT_TRUE(turn.Step(t, h, 0));
    EXPECT_FLOAT_EQ(t, 0.3f);
    EXPECT_FLOAT_EQ(h, 180.0f);
    // A non-positive turning speed means 1.0; a quarter turn then takes one second.
    turn.SetSpeed(0.0f);
    turn.SetTargetHeading(90.0f);
    h = 0.0f;
    t = 0.5f;
    EXPECT_FALSE(turn.Step(t, h, 0));
    EXPECT_FLOAT_EQ(h, 45.0f);
    // A quarter turn toward the side of a heading, and the side it was turned to.
    SWalk w;
    w.walk.GetTurn().SetTargetToward(0, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f); // faces 0
    w.walk.GetTurn().QuarterTurn(30.0);
    EXPECT_FLOAT_EQ(w.walk.GetTurn().GetTargetHeading(), 90.0f);
    EXPECT_EQ(w.walk.SidewaysSide(), 0);
    w.walk.GetTurn().SetTargetToward(0, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    w.walk.GetTurn().QuarterTurn(-30.0);
    EXPECT_EQ(w.walk.SidewaysSide(), 1);
}

TEST(GotoAction, DrivingTakesTheCarriersPlaceAndMovesTheCarrier)
{
    CCarrier cart; // goes after the mover, which tells it it is gone
    SWalk w(0.5f, 0.5f);
    cart.SetPositionX(4.0f);
    cart.SetPositionY(2.0f);
    cart.m_pDriver = &w.mover;
    w.mover.SetAttached(1);
    w.mover.SetAttachedTo(&cart);

    w.walk.SetTargetX(100.0f);
    w.walk.SetTargetZ(200.0f);
    EXPECT_FLOAT_EQ(w.walk.GetTargetX(), 4.0f);
    EXPECT_FLOAT_EQ(w.walk.GetTargetY(), 2.0f);

    // The walk starts from the cart and moves it; the mover's own values stay.
    cart.SetRotationZ(90.0f);
    ASSERT_TRUE(w.walk.GotoDirect(0.0f, 0.5f, 0.5f, 6.0f, 2.0f));
    float t = 1.0f;
    EXPECT_FALSE(w.Step(t));
    EXPECT_FLOAT_EQ(cart.GetPositionX(), 5.0f);
    EXPECT_FLOAT_EQ(cart.GetPositionY(), 2.0f);
    EXPECT_FLOAT_EQ(w.x, 0.5f);
    EXPECT_FLOAT_EQ(w.y, 0.5f);
}

// Riding along: the mover's place is in the carrier's frame, goals are in the world's. The walk
// converts its goal into the carrier's frame in its next step and ends there.
TEST(GotoAction, RidingAlongWalksToAWorldGoalInTheCarriersFrame)
{
    CCarrier cart; // not driven by the mover
    cart.SetPositionX(10.0f);
    cart.SetPositionY(4.0f);
    SWalk w(1.0f, 0.0f, 90.0f); // 1 m along the cart from its origin
    w.mover.SetAttached(1);
    w.mover.SetAttachedTo(&cart);

    w.walk.SetTargetX(2.0f); // the other coordinate taken as 0
    EXPECT_FLOAT_EQ(w.walk.GetTargetX(), 12.0f);
    EXPECT_TRUE(w.walk.IsFrameChangePending());

    ASSERT_TRUE(w.walk.GotoDirect(w.h, w.x, w.y, 13.0f, 4.0f));
    EXPECT_TRUE(w.walk.IsFrameChangePending());
    EXPECT_FLOAT_EQ(w.walk.GetTargetX(), 13.0f); // in world coordinates until the next step
    float t = 5.0f;
    EXPECT_TRUE(w.Step(t));
    EXPECT_FALSE(w.walk.IsFrameChangePending());
    EXPECT_FLOAT_EQ(w.x, 3.0f);
    EXPECT_FLOAT_EQ(w.y, 0.0f);
    EXPECT_FLOAT_EQ(w.h, 90.0f);
    EXPECT_NEAR(t, 3.0f, 1e-5);
    EXPECT_FLOAT_EQ(cart.GetPositionX(), 10.0f); // the cart stays where it is
}

TEST(GotoAction, PlannedRoutesGoAroundTheObstaclesOfTheFloor)
{
    CObstacleMap map;
    map.AddObstacle("wall", {2.0, -1.0}, {3.0, -1.0}, {3.0, 1.0}, {2.0, 1.0});
    SWalk w;
    ASSERT_TRUE(w.walk.GotoPlanned(&map, w.h, w.x, w.y, 5.0f, 0.0f, 0.2f, 0));
    EXPECT_GE(w.walk.GetPath().size(), 1u); // corners, then the goal
    double gx = 0, gy = 0;
    w.walk.GetFinalTarget(gx, gy);
    EXPECT_DOUBLE_EQ(gx, 5.0);
    EXPECT_DOUBLE_EQ(gy, 0.0);
    // Nothing of the route passes through the wall: every point stays outside it.
    const double dLength = w.walk.RemainingPathLength(w.walk.GetTargetX(), w.walk.GetTargetY()) +
                           Distance2D(0, 0, w.walk.GetTargetX(), w.walk.GetTargetY());
    EXPECT_GT(dLength, 5.5);
    int nSteps = 0;
    float t = 0.0f;
    bool bDone = false;
    while (!bDone && nSteps++ < 1000)
    {
        t = 0.05f;
        bDone = w.Step(t);
        EXPECT_FALSE(w.x > 1.99f && w.x < 3.01f && std::fabs(w.y) < 1.0f) << w.x << "," << w.y;
    }
    EXPECT_TRUE(bDone);
    EXPECT_FLOAT_EQ(w.x, 5.0f);
    EXPECT_FLOAT_EQ(w.y, 0.0f);
    // A free line is the goal alone.
    w.walk.PlanPath(&map, 0, 0.0f, 3.0f, 5.0f, 3.0f, 0.2f, 0);
    ASSERT_EQ(w.walk.GetPath().size(), 1u);
    EXPECT_DOUBLE_EQ(w.walk.GetPath().front().x, 5.0);
}

TEST(GotoAction, TheRectifyCheckRunsOnlyWhenAStepFallsShortOfItsTarget)
{
    // A guide line from (1, 1) to (1, -1), crossed by walks along the X axis.
    struct SCase
    {
        float fTargetX;
        bool bGuided;
    };
    for (const SCase& c : {SCase{3.0f, true}, SCase{1.05f, false}})
    {
        CQoremuDoc doc;
        auto* pGuide = new CGLRectifyDevice;
        pGuide->SetPosition(1.0f, 0.0f, 1.0f);
        pGuide->m_fRotationZ = 90.0f;
        doc.AddElement(pGuide, true);
        SWalk w(0.5f, 0.0f, 90.0f);
        w.mover.m_pDocument = &doc;
        ASSERT_TRUE(w.walk.GotoDirect(w.h, w.x, w.y, c.fTargetX, 0.0f));
        float t = 1.0f;
        w.Step(t);
        EXPECT_EQ(IsConnectedAs(&w.mover, pGuide, "RECTIFY"), c.bGuided) << c.fTargetX;
        if (c.bGuided)
        {
            EXPECT_FLOAT_EQ(w.h, 180.0f); // along the guide
            EXPECT_NEAR(w.y, -1.0f, 1e-5);
        }
        else
            EXPECT_FLOAT_EQ(w.x, 1.05f);
        w.mover.m_pDocument = nullptr;
        doc.CloseDocument();
    }
}

// A walker whose way another worker blocks stays where it is and spends the sub-step waiting,
// whether or not its target lay within the sub-step's reach.
TEST(GotoAction, ABlockedStepLeavesTheWalkerInPlaceAndSpendsTheSubStep)
{
    for (const float fTime : {10.0f, 4.0f}) // past the target, or up to 1.0 short of it
    {
        SCOPED_TRACE(fTime);
        CQoremuDoc doc;
        auto* pWalker = new CGLInstructionListMan(5.0f, 0.0f, 0.0f, "WALKER", 0, &doc);
        pWalker->SetDisplayFlags(1); // detects the others
        doc.AddNewElement(pWalker);
        auto* pNear = new CGLInstructionListMan(0.0f, 0.0f, 0.0f, "NEAR", 0, &doc);
        pNear->SetDisplayFlags(1);
        doc.AddNewElement(pNear);
        CGotoAction& walk = pWalker->GetGotoAction();
        walk.SetSpeed(1.0f);
        walk.SetCollisionCheck(1);
        float x = 5.0f, y = 0.0f, h = -90.0f; // facing the target: no turn
        ASSERT_TRUE(walk.GotoDirect(h, x, y, 0.5f, 0.0f));
        float t = fTime;
        EXPECT_FALSE(walk.Step(t, x, y, h, "JM"));
        EXPECT_FLOAT_EQ(x, 5.0f);
        EXPECT_FLOAT_EQ(y, 0.0f);
        EXPECT_FLOAT_EQ(t, 0.0f);
        EXPECT_EQ(walk.GetDistanceCount(), 0);
        doc.CloseDocument();
    }
}

TEST(GotoAction, CornersAreCutFromTheCurrentPosition)
{
    SWalk w;
    ASSERT_TRUE(w.walk.GotoDirect(w.h, w.x, w.y, 2.0f, 0.0f));
    w.walk.AddPathPoint(2.0, 2.0);
    ASSERT_TRUE(w.walk.PlanPathFromCurrent(nullptr, w.h, w.x, w.y, 0.5f));
    // The corner (2, 0) became (1.5, 0) and (2, 0.5).
    EXPECT_FLOAT_EQ(w.walk.GetTargetX(), 1.5f);
    ASSERT_EQ(w.walk.GetPath().size(), 2u);
    EXPECT_DOUBLE_EQ(w.walk.GetPath().front().y, 0.5);
    w.walk.SetEnabled(0);
    EXPECT_FALSE(w.walk.PlanPathFromCurrent(nullptr, w.h, w.x, w.y, 0.5f));
}

TEST(GotoAction, DistancesPerKeyKeepTheTablesOrder)
{
    CGotoAction a;
    a.AddDistance("", 5.0);
    for (const char* psz : {"JM_B", "JM_A", "JM_B", "Z", "JM_A"})
        a.AddDistance(psz, 1.5);
    EXPECT_EQ(a.GetDistanceCount(), 3);
    EXPECT_DOUBLE_EQ(a.GetMaxDistance(), 3.0);
    CMessageTable<double> expected;
    for (const char* psz : {"JM_B", "JM_A", "Z"})
        expected.Insert(psz, 0.0);
    std::vector<std::string> got, want;
    for (const auto& e : a.GetDistances())
        got.push_back(e.strName);
    for (const auto& e : expected)
        want.push_back(e.strName);
    EXPECT_EQ(got, want);
    a.ClearDistances();
    EXPECT_DOUBLE_EQ(a.GetMaxDistance(), 0.0);
}

TEST(GotoAction, RecordRoundTripsAndOldOrNewerVersions)
{
    CGotoAction a;
    a.SetSpeed(1.25f);
    a.SetWalkBackwards(1);
    a.SetTurnWhileWalking(0);
    a.SetCollisionCheck(1);
    a.SetPlanningMode(4);
    a.SetPlanningName(1, "gate");
    a.AddDistance("JM", 7.5);
    a.GetTurn().SetSpeed(2.0f);
    a.GetTurn().SetTargetToward(0, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f); // faces 45
    a.AddPathPoint(1.0, 2.0);
    a.AddPathPoint(3.0, 4.0);
    a.CopyPathForDrawing();
    const std::vector<std::uint8_t> bytes = Store(a);
    EXPECT_EQ(bytes[0], 7);

    CGotoAction b;
    CArchive in(bytes);
    b.Serialize(in);
    EXPECT_EQ(Store(b), bytes);
    EXPECT_FLOAT_EQ(b.GetSpeed(), 1.25f);
    EXPECT_EQ(b.GetPlanningName(1), "gate");
    EXPECT_EQ(b.GetDrawingPath().size(), 2u);
    EXPECT_DOUBLE_EQ(b.GetMaxDistance(), 7.5);
    EXPECT_FLOAT_EQ(b.GetTurn().GetSpeed(), 2.0f);

    // Turned a quarter to stand sideways, the action is saved as version 8 with the heading the
    // turn started from, so that the side of the turn reads back.
    for (const double dSide : {30.0, -30.0})
    {
        SCOPED_TRACE(dSide);
        a.GetTurn().SetTargetToward(0, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
        a.GetTurn().QuarterTurn(45.0 + dSide);
        const std::vector<std::uint8_t> turned = Store(a);
        EXPECT_EQ(turned[0], 8);
        CGotoAction t;
        CArchive inTurned(turned);
        t.Serialize(inTurned);
        EXPECT_EQ(inTurned.GetBytesLeft(), 0u);
        EXPECT_EQ(t.SidewaysSide(), a.SidewaysSide());
        EXPECT_EQ(t.SidewaysSide(), dSide > 0.0 ? 0 : 1);
        EXPECT_FLOAT_EQ(t.GetTurn().GetTargetHeading(), dSide > 0.0 ? 135.0f : -45.0f);
        EXPECT_EQ(Store(t), turned);
    }

    // Version 1: target, speed, backwards flag, then the turn and the remaining path.
    CArchive v1;
    v1 << std::int32_t{1} << 1.0f << 2.0f << 0.5f << std::int32_t{1};
    v1 << std::int32_t{2} << 45.0f << 1.0f;
    v1.WriteCount(1);
    v1 << 7.0 << 8.0;
    CGotoAction c;
    c.SetTurnWhileWalking(1);
    CArchive in1(v1.GetBuffer());
    c.Serialize(in1);
    EXPECT_FLOAT_EQ(c.GetTargetY(), 2.0f);
    EXPECT_FLOAT_EQ(c.GetSpeed(), 0.5f);
    EXPECT_EQ(c.GetWalkBackwards(), 1);
    EXPECT_FLOAT_EQ(c.GetTurn().GetTargetHeading(), 45.0f);
    ASSERT_EQ(c.GetPath().size(), 1u);
    EXPECT_DOUBLE_EQ(c.GetPath().front().y, 8.0);
    EXPECT_EQ(c.GetTurnWhileWalking(), 1);
    EXPECT_EQ(c.GetCollisionCheck(), 0);

    // The turning action's version word is not looked at: any version reads its two fields.
    for (const std::int32_t nTurnVersion : {0, 2, 9})
    {
        CArchive turn;
        turn << nTurnVersion << -30.0f << 3.0f;
        CYRotateAction r;
        CArchive inTurn(turn.GetBuffer());
        r.Serialize(inTurn);
        EXPECT_FLOAT_EQ(r.GetTargetHeading(), -30.0f) << nTurnVersion;
        EXPECT_FLOAT_EQ(r.GetSpeed(), 3.0f) << nTurnVersion;
    }

    // A newer record, a damaged count and a path point that is not a number are refused.
    std::vector<std::vector<std::uint8_t>> bad;
    std::vector<std::uint8_t> newer = bytes;
    newer[0] = 9;
    bad.push_back(newer);
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 9);
    bad.push_back(cut);
    CArchive nan;
    nan << std::int32_t{1} << 1.0f << 2.0f << 0.5f << std::int32_t{0} << std::int32_t{2} << 0.0f
        << 1.0f;
    nan.WriteCount(1);
    nan << std::nan("") << 0.0;
    bad.push_back(nan.GetBuffer());
    for (const auto& b2 : bad)
    {
        CGotoAction d;
        CArchive inBad(b2);
        EXPECT_THROW(d.Serialize(inBad), CArchiveException);
    }
}

// Routes planned one after another are chained: the second plan adds its legs behind the first,
// and the walk goes through them all to the last goal.
TEST(GotoAction, RoutesPlannedViaAPointAreWalkedOneAfterTheOther)
{
    SWalk w(0.0f, 0.0f, 90.0f); // facing +X
    w.walk.PlanPath(nullptr, 0, w.x, w.y, 2.0f, 0.0f, 0.2f, 0);
    w.walk.PlanPathVia(nullptr, 0, 2.0f, 0.0f, 2.0f, 3.0f, 0.2f, 0);
    ASSERT_EQ(w.walk.GetPath().size(), 2u);
    double gx = 0.0, gy = 0.0;
    w.walk.GetFinalTarget(gx, gy);
    EXPECT_DOUBLE_EQ(gy, 3.0);
    EXPECT_DOUBLE_EQ(w.walk.RemainingPathLength(w.x, w.y), 5.0);
    ASSERT_TRUE(w.walk.StartNextLeg(w.h, w.x, w.y));
    EXPECT_DOUBLE_EQ(w.walk.RemainingPathLength(2.0f, 0.0f), 3.0); // the target is not counted
    // 2 m, a quarter turn (half of its second charged), 3 m: 5.5 s of the 6 s.
    float t = 6.0f;
    EXPECT_TRUE(w.Step(t));
    EXPECT_NEAR(t, 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(w.x, 2.0f);
    EXPECT_FLOAT_EQ(w.y, 3.0f);
    EXPECT_FLOAT_EQ(w.h, 0.0f);
    EXPECT_NEAR(w.walk.GetMaxDistance(), 5.0, 1e-9);
    // With the path used up the final target is the point walked to.
    w.walk.GetFinalTarget(gx, gy);
    EXPECT_DOUBLE_EQ(gx, 2.0);
    EXPECT_DOUBLE_EQ(gy, 3.0);
    EXPECT_DOUBLE_EQ(w.walk.RemainingPathLength(w.x, w.y), 0.0);
}

// A worker working sideways turns toward a point as seen from its work offset, then a quarter
// turn to the side of its heading; the side reads back from the two headings.
TEST(GotoAction, SidewaysTurnsFromTheWorkOffset)
{
    SWalk w(0.0f, 0.0f, 0.0f);
    // From (0, 0) + (2, 0) the point (2, 5) lies straight ahead (+Y): heading 0, not 21.8.
    w.walk.TurnTowardOffset(w.h, w.x, w.y, 2.0f, 0.0f, 2.0f, 5.0f);
    EXPECT_FLOAT_EQ(w.walk.GetTurn().GetTargetHeading(), 0.0f);
    w.walk.GetTurn().QuarterTurn(170.0); // the heading's side: +90, not normalised
    EXPECT_FLOAT_EQ(w.walk.GetTurn().GetTargetHeading(), 90.0f);
    EXPECT_EQ(w.walk.SidewaysSide(), 0);
    float t = 2.0f;
    EXPECT_TRUE(w.walk.StepTurn(t, w.h));
    EXPECT_FLOAT_EQ(w.h, 90.0f);
    EXPECT_NEAR(t, 1.0f, 1e-6);
    // A target heading of 170 turned by +90 is 260, not normalised to -100.
    w.walk.GetTurn().SetTargetHeading(170.0f);
    w.walk.GetTurn().SetLastHeading(170.0f);
    w.walk.GetTurn().QuarterTurn(-170.0);
    EXPECT_FLOAT_EQ(w.walk.GetTurn().GetTargetHeading(), 260.0f);
    // Turned by exactly 45 from the last heading: neither side.
    w.walk.GetTurn().SetLastHeading(215.0f);
    EXPECT_EQ(w.walk.SidewaysSide(), 2);
    // Walking backwards the turn faces away from the point.
    w.walk.SetWalkBackwards(1);
    w.walk.TurnTowardOffset(0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 2.0f, 5.0f);
    EXPECT_FLOAT_EQ(w.walk.GetTurn().GetTargetHeading(), 180.0f);
}

// Riding along a turned carrier, the work offset is a world offset: the point straight ahead of
// the offset point in the world is straight ahead in the carrier's frame too (turned round with
// the carrier).
TEST(GotoAction, RidingAlongTheOffsetOfASidewaysTurnIsTakenInTheWorld)
{
    CCarrier cart; // not driven by the mover
    cart.SetPositionX(10.0f);
    cart.SetPositionY(4.0f);
    cart.SetRotationZ(180.0f);
    SWalk w(1.0f, 0.0f, 0.0f);
    w.mover.SetAttached(1);
    w.mover.SetAttachedTo(&cart);
    float wx = w.x, wy = w.y;
    {
        CVect3f v(wx, 0.0, wy);
        cart.LocalToWorld(v);
        wx = static_cast<float>(v.x);
        wy = static_cast<float>(v.z);
    }
    ASSERT_NE(wx, w.x); // the carrier's frame is not the world's
    w.walk.TurnTowardOffset(w.h, w.x, w.y, 2.0f, 0.0f, wx + 2.0f, wy + 5.0f);
    EXPECT_NEAR(std::fabs(w.walk.GetTurn().GetTargetHeading()), 180.0f, 1e-3);
    // A plain turn converts the point it faces into the carrier's frame as well.
    w.walk.TurnToward(w.h, w.x, w.y, wx, wy + 5.0f);
    EXPECT_NEAR(std::fabs(w.walk.GetTurn().GetTargetHeading()), 180.0f, 1e-3);
}
