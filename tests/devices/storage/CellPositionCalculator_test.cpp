/*
 * Checks the rack geometry that CCellPositionCalculator derives from a layout: cell and aisle
 * centres, row ends, walking routes and load turning. Each test builds its own calculator and
 * compares its answers with literal distances. Layout, frame and load rotation carry over between
 * the steps of a test, so their order matters.
 */
#include "devices/storage/CellPositionCalculator.h"
#include "geometry/LocalMatrixCalculator.h"
#include "tests/devices/storage/RackTestKit.h"

#include <iterator>
#include <vector>

namespace
{
CCellPositionCalculator* Fixed(CCellPositionCalculator& c, int nRacks)
{
    c.SetLayout(nRacks, 12, 3, 1.1f, 1.1f, 1.1f, 2.2f, 0.0f, 0.275f);
    return &c;
}

std::vector<std::pair<float, float>> Points(const CPoint2DList& list)
{
    std::vector<std::pair<float, float>> v;
    for (const CPoint2D& p : list)
        v.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
    return v;
}
} // namespace

TEST(CCellPositionCalculator, FixedLayoutPlacesRacksInPairsAroundTheirAisles)
{
    CCellPositionCalculator c;
    float x = 0, h = 0, z = 0;
    c.GetCellPosition(1, 1, 1, &x, &h, &z);
    EXPECT_NEAR(x, 0.55f, 1e-6);
    EXPECT_NEAR(h, 0.275f, 1e-6);
    EXPECT_NEAR(z, 0.55f, 1e-6);
    Fixed(c, 4);
    // Rack 2 lies across the aisle at 1.1 + 2.2 + 0.55 = 3.85, rack 3 directly behind it at 4.4 +
    // 0.55 = 4.95. Level 3 is at 0.275 + 2 * 1.1 = 2.475.
    for (auto [r, fAcross] : std::vector<std::pair<int, float>>{{2, 3.85f}, {3, 4.95f}, {4, 8.25f}})
    {
        c.GetCellPosition(r, 2, 3, &x, &h, &z);
        EXPECT_NEAR(x, fAcross, 1e-5) << r;
        EXPECT_NEAR(h, 2.475f, 1e-5);
        EXPECT_NEAR(z, 1.65f, 1e-5);
    }
    EXPECT_NEAR(c.GetTotalWidth(), 8.8f, 1e-5);
    EXPECT_NEAR(Fixed(c, 1)->GetTotalWidth(), 1.1f, 1e-6);
    Fixed(c, 4);
    EXPECT_NEAR(c.GetSpaceCentre(1, 0), 2.2f, 1e-6);
    EXPECT_NEAR(c.GetSpaceCentre(2, 0), 2.2f, 1e-6);
    EXPECT_NEAR(c.GetSpaceCentre(3, 0), 6.6f, 1e-5);
    // Without a back gap, the space behind rack 2 shrinks to the face it shares with rack 3.
    EXPECT_NEAR(c.GetSpaceCentre(2, 1), 4.4f, 1e-5);
}

TEST(CCellPositionCalculator, RowEndsFollowTheClosedEnds)
{
    CCellPositionCalculator c;
    struct SCase
    {
        int bFront, bBack;
        float z, fEnd;
    };
    for (const SCase& k : std::vector<SCase>{{0, 0, 3.0f, -1.1f},
                                             {0, 0, -1.0f, 14.3f}, // the middle
                                             {0, 0, 10.0f, 14.3f},
                                             {1, 0, 3.0f, 14.3f},
                                             {1, 1, 3.0f, 14.3f},
                                             {0, 1, 10.0f, -1.1f}})
    {
        c.SetEndsClosed(k.bFront, k.bBack);
        // A negative z marks the halfway case, which counts towards the far end: 13.2 + 1.1 =
        // 14.3.
        const float z = k.z < 0.0f ? c.GetRowLength() / 2.0f : k.z;
        EXPECT_NEAR(c.GetRowEndPosition(z), k.fEnd, 1e-5) << k.bFront << k.bBack << k.z;
    }
}

TEST(CCellPositionCalculator, SideAislePointsStopAtTheSpaceCentreOrTheReach)
{
    CCellPositionCalculator c;
    Fixed(c, 2);
    float x = 0, z = 0;
    // The front face is at 1.1, so a reach of 0.5 gives 1.6; the reach of 5.0 below is cut off at
    // the aisle centre, 2.2.
    c.GetSideAislePoint(1, 1, &x, &z, 0.5f, 0);
    EXPECT_NEAR(x, 1.6f, 1e-6);
    EXPECT_NEAR(z, 0.55f, 1e-6);
    c.GetSideAislePoint(2, 1, &x, &z, 5.0f, 0);
    EXPECT_NEAR(x, 2.2f, 1e-6);
    // Rack 1's back is an outer side: with no back gap it counts one rack depth wide.
    c.GetSideAislePoint(1, 1, &x, &z, 5.0f, 1);
    EXPECT_NEAR(x, -0.55f, 1e-6);
}

TEST(CCellPositionCalculator, RouteGoesToTheRowEndThenTheAisleThenTheCell)
{
    CCellPositionCalculator c;
    CLocalMatrixCalculator frame; // before any capture every conversion gives the origin
    Fixed(c, 2);
    CPoint2DList route;
    c.AddCellRoutePoint(6.0f, 5.0f, 1, 1, route, 0.5f, 0);
    // The walker's 5.0 is nearer the front end than the middle, 6.6, so the route rounds the row
    // at -1.1.
    const std::vector<std::pair<float, float>> want{{6.0f, -1.1f}, {2.2f, -1.1f}, {1.6f, 0.55f}};
    const auto got = Points(route);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
    {
        EXPECT_NEAR(got[i].first, want[i].first, 1e-5) << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-5) << i;
    }
    // A single rack's front is outer: the walker counts as beyond it.
    Fixed(c, 1);
    route.clear();
    c.AddCellRoutePoint(6.0f, 5.0f, 1, 1, route, 0.5f, 0);
    EXPECT_EQ(route.size(), 1u);
    // Through a moved frame the points come out in the world.
    const double adRef[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Elements 12 to 14 hold the translation, here 10 and 20, so the local 0.55, 0.55 becomes
    // 10.55, 20.55.
    const double adLocal[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 20, 1};
    frame.CaptureMatrices(adRef, adLocal);
    c.SetFrame(nullptr, &frame);
    float X = 0, H = 0, Y = 0;
    c.GetCellWorldPosition(1, 1, 1, &X, &H, &Y);
    EXPECT_NEAR(X, 10.55f, 1e-5);
    EXPECT_NEAR(Y, 20.55f, 1e-5);
    float oX = 0, oY = 0;
    // A new layout keeps the frame: world 16, 25 is local 6, 5, and the aisle point 2.2, -1.1
    // returns as 12.2, 18.9.
    Fixed(c, 2)->GetAislePoint(16.0f, 25.0f, 1, 1, &oX, &oY, 0);
    EXPECT_NEAR(oX, 12.2f, 1e-5);
    EXPECT_NEAR(oY, 18.9f, 1e-5);
}

TEST(CCellPositionCalculator, LoadsTurnForTheSideTheyAreTakenFrom)
{
    CQoremuDoc doc;
    CCellPositionCalculator c;
    Fixed(c, 2);
    CGLElement load;
    load.SetLocation(2, 1, 1);
    load.SetRotationZ(90.0f);
    // Each call starts from the rotation the one before left: 90 becomes -90, stays there at the
    // back, and returns to 90 with the crane.
    c.TurnLoadForFront(nullptr, &load, 0); // even bank: turned
    EXPECT_NEAR(load.GetRotationZ(), -90.0f, 1e-4);
    c.TurnLoadForBack(nullptr, &load, 0); // even bank: not turned at the back
    EXPECT_NEAR(load.GetRotationZ(), -90.0f, 1e-4);
    CGLElement crane;
    crane.SetLocalPosition(0.1f, 0.0f, 3.0f);
    c.TurnLoadForFront(&crane, &load, 0); // the crane stands on the low side of rack 2's cell
    EXPECT_NEAR(load.GetRotationZ(), 90.0f, 1e-4);
}
