/*
 * Checks route planning around rectangular obstacles, the choice of which obstacles count, and the
 * cutting of route corners. A typical test adds obstacles, sets the clearance by which their
 * outlines grow, and plans from one point to another; where members are selected by name, that
 * selection comes before planning. A route lists the points to walk to, without the start and with
 * the goal last. The helpers round it, so whole routes can be compared with ==.
 */
#include "geometry/ObstacleMap.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using Route = std::vector<std::pair<double, double>>;

Route RoundedPoints(const CPoint2DList& list)
{
    Route a;
    // Rounding to nine decimals removes the small errors of growing and intersecting outlines,
    // which would otherwise defeat the exact comparison of pairs.
    for (const CPoint2D& p : list)
        a.emplace_back(std::round(p.x * 1e9) / 1e9, std::round(p.y * 1e9) / 1e9);
    return a;
}

// An axis-aligned rectangle from its min and max corners, corners in order.
CObstacleRect* AddBox(CObstacleMap& map, double x0, double y0, double x1, double y1)
{
    // The corner order matters for passages: the side between the fourth and first corners (x0) is
    // the entry, the one between the second and third (x1) the exit.
    return map.AddObstacle("box", CPoint2D{x0, y0}, CPoint2D{x1, y0}, CPoint2D{x1, y1},
                           CPoint2D{x0, y1});
}

Route Plan(CObstacleMap& map, CPoint2D from, CPoint2D to)
{
    CPoint2DList route;
    map.PlanRoute(from, to, route);
    return RoundedPoints(route);
}

bool AnyPointBeyond(const Route& route, double dAbsY)
{
    for (const auto& p : route)
        if (std::fabs(p.second) > dAbsY)
            return true;
    return false;
}
} // namespace

TEST(CObstacleMap, FreeWaysGoStraightToTheGoal)
{
    CObstacleMap map;
    EXPECT_EQ(Plan(map, {0, 0}, {10, 5}), (Route{{10, 5}}));
    AddBox(map, 20, 20, 21, 21);
    map.SetClearance(0.5);
    EXPECT_EQ(Plan(map, {0, 0}, {10, 5}), (Route{{10, 5}}));
}

TEST(CObstacleMap, RouteRunsOverTwoGrownCornersOfOneSide)
{
    CObstacleMap map;
    AddBox(map, 0, 0, 1, 1);
    map.SetClearance(0.5);
    // Start and goal lie at half the height of the box, so the ways below and above it are equally
    // long and either may be returned. The box grows from 0..1 to -0.5..1.5, which gives the
    // corner coordinates.
    const Route route = Plan(map, {-2, 0.5}, {3, 0.5});
    const Route below{{-0.5, -0.5}, {1.5, -0.5}, {3, 0.5}};
    const Route above{{-0.5, 1.5}, {1.5, 1.5}, {3, 0.5}};
    EXPECT_TRUE(route == below || route == above) << ::testing::PrintToString(route);
    // The same question again gives the same answer: planning leaves no state behind.
    EXPECT_EQ(Plan(map, {-2, 0.5}, {3, 0.5}), route);
}

TEST(CObstacleMap, ObstacleGivesWayToAStartInsideIt)
{
    CObstacleMap map;
    CObstacleRect* pBox = AddBox(map, 0, 0, 1, 1);
    map.SetClearance(0.5);
    // The start is outside the box itself, which ends at x = 1, but inside its grown outline,
    // which would end at 1.5.
    EXPECT_EQ(Plan(map, {1.3, 0.5}, {3, 0.5}), (Route{{3, 0.5}}));
    // The grown side has drawn back from 1.5 to 1.28, just 0.02 short of the start at 1.3, and
    // still stands there after planning.
    EXPECT_NEAR(pBox->GetGrownPoint(1).x, 1.28, 1e-12);
}

TEST(CObstacleMap, PassageIsCrossedOnlyAwayFromItsEntry)
{
    CObstacleMap map;
    CObstacleRect* pPassage = AddBox(map, 0, 0, 4, 1);
    pPassage->SetPassage(true);
    pPassage->ComputePassageEnds();
    map.SetClearance(0.5);

    EXPECT_EQ(Plan(map, {1, 0.5}, {3, 0.5}), (Route{{3, 0.5}}));

    // Towards the entry: out at the exit, round the outside and in again through the entry.
    const Route back = Plan(map, {3, 0.5}, {1, 0.5});
    // At least three points are needed for the exit, the entry and the goal to be separate
    // entries. The points between exit and entry are left open, since going round below or above
    // is equally long.
    ASSERT_GE(back.size(), 3u) << ::testing::PrintToString(back);
    EXPECT_EQ(back.front(), (std::pair<double, double>{4.5, 0.5}));
    EXPECT_EQ(back[back.size() - 2], (std::pair<double, double>{-0.5, 0.5}));
    EXPECT_EQ(back.back(), (std::pair<double, double>{1, 0.5}));
}

TEST(CObstacleMap, GroupsAreReplacedByTheirMembersByMode)
{
    struct
    {
        int nMode;
        CPoint2D from;
        CPoint2D to;
        bool bAroundWholeGroup;
    } const aCases[] = {
        {0, {-2, 0.5}, {4, 0.5}, false},  // always replaced
        {1, {-2, 0.5}, {4, 0.5}, false},  // the way crosses it
        {2, {-2, 0.5}, {4, 0.5}, true},   // the way neither starts nor ends inside it
        {2, {0.2, 0.5}, {4, 0.5}, false}, // starts inside it
        {2, {4, 0.5}, {0.2, 0.5}, false}, // ends inside it
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nMode);
        CObstacleMap map;
        CObstacleRect* pGroup = map.AddGroup(c.nMode, "group", CPoint2D{0, -5}, CPoint2D{2, -5},
                                             CPoint2D{2, 5}, CPoint2D{0, 5});
        // The member lies across the line y = 0.5 in every case, so replacing the group never
        // frees the straight way.
        AddGroupMember(pGroup, "member", CPoint2D{0.5, 0}, CPoint2D{1.5, 0}, CPoint2D{1.5, 1},
                       CPoint2D{0.5, 1});
        map.SetClearance(0.1);
        const Route route = Plan(map, c.from, c.to);
        EXPECT_GE(route.size(), 2u) << ::testing::PrintToString(route);
        // The limit of 5 tells the two outlines apart: the grown group reaches y = -5.1 and 5.1,
        // the grown member only -0.1 and 1.1.
        EXPECT_EQ(AnyPointBeyond(route, 5.0), c.bAroundWholeGroup)
            << ::testing::PrintToString(route);
    }
}

TEST(CObstacleMap, SelectionDecidesWhichNamedMembersStandInTheWay)
{
    enum Way
    {
        straight,
        around,  // round the member's outside
        through, // through the member as a passage, entry to exit
    };
    struct
    {
        const char* pszName;
        int nType;
        int nSelection;
        Way way;
        // The defaults describe an open member named A and B; rows state more only where closing
        // or other names matter.
        int nClose = 0;
        int nConditionalClose = 0;
        bool bCloseFlag = false;
        const char* pszFirst = "A";
        const char* pszSecond = "B";
    } const aCases[] = {
        {"default, solid member", 0, 0, around},
        {"default, ignored member", 3, 0, straight},
        {"default, passage member", 1, 0, through},
        {"passages by pair A B, ignored member left out", 3, 3, straight},
        {"passages by pair A B, passage member", 1, 3, through},
        {"passages by pair C D, passage member left out", 1, 2, straight},
        {"by pair A B closes even a passage", 1, 4, around},
        {"by pair C D does not match: default", 3, 1, straight},
        {"two pairs, the first matches", 3, 5, around},
        {"two pairs, the second matches", 3, 5, around, 0, 0, false, "C", "D"},
        {"passages by pair C D, matching passage member", 1, 6, through, 0, 0, false, "C", "D"},
        {"passages by pair C D, other names left out", 1, 6, straight},
        {"default, another type keeps its flag and stands in the way", 4, 0, around},
        {"default, a closed passage member stands in the way", 1, 0, around, 1},
        {"default, closed on condition when the walker closes", 1, 0, around, 0, 1, true},
        {"default, closed on condition only when the walker closes", 1, 0, through, 0, 1, false},
        {"passages by pair A B pass even a closed member", 1, 3, through, 1, 1, true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CObstacleMap map;
        // This group contains both start and goal and has mode 0, so it is always replaced and the
        // door alone decides the route.
        CObstacleRect* pGroup = map.AddGroup(0, "group", CPoint2D{-10, -10}, CPoint2D{10, -10},
                                             CPoint2D{10, 10}, CPoint2D{-10, 10});
        // Entry side x = 0, exit side x = 1.
        AddNamedMember(pGroup, "door", c.pszFirst, c.pszSecond, c.nType, c.nClose,
                       c.nConditionalClose, CPoint2D{0, -2}, CPoint2D{1, -2}, CPoint2D{1, 2},
                       CPoint2D{0, 2});
        map.SetClearance(0.1);
        // The selection must be made before planning, which then uses its result. The names A, B
        // and C, D are the two pairs that a selection may compare with the member's own names.
        map.SelectObstacles({-3, 0}, {3, 0}, c.nSelection, "A", "B", "C", "D", c.bCloseFlag);
        const Route route = Plan(map, {-3, 0}, {3, 0});
        switch (c.way)
        {
        case straight:
            EXPECT_EQ(route, (Route{{3, 0}}));
            break;
        case around:
            // The door spans y from -2 to 2 and grows by 0.1, so a way round it turns at 2.1 or
            // -2.1.
            EXPECT_TRUE(AnyPointBeyond(route, 2.0)) << ::testing::PrintToString(route);
            EXPECT_EQ(route.back(), (std::pair<double, double>{3, 0}));
            break;
        case through:
            // The middles of the grown entry and exit sides: x = 0 - 0.1 and x = 1 + 0.1.
            EXPECT_EQ(route, (Route{{-0.1, 0}, {1.1, 0}, {3, 0}}));
            break;
        }
    }
}

TEST(CObstacleMap, EnclosedStartGetsTheGoalAlone)
{
    // Four walls round the start: no corner can be seen from it, so it has no node in the
    // graph. The walker still gets the goal, as when no chain of corners reaches it.
    CObstacleMap map;
    // The walls overlap at their ends, so the ring has no gap: this one and the left one share the
    // square from -2 to -1.5 in both directions.
    AddBox(map, -2, -2, 2, -1.5);
    AddBox(map, -2, 1.5, 2, 2);
    AddBox(map, -2, -2, -1.5, 2);
    AddBox(map, 1.5, -2, 2, 2);
    EXPECT_EQ(Plan(map, {0, 0}, {5, 0}), (Route{{5, 0}}));
    // The reverse way has its goal enclosed instead of its start, and the result is again the goal
    // alone.
    EXPECT_EQ(Plan(map, {5, 0}, {0, 0}), (Route{{0, 0}}));
}

TEST(CObstacleMap, ChamferPathCutsCorners)
{
    struct
    {
        const char* pszName;
        Route in;
        float d;
        Route out;
    } const aCases[] = {
        {"one corner", {{0, 0}, {10, 0}, {10, 10}}, 1.0f, {{0, 0}, {9, 0}, {10, 1}, {10, 10}}},
        {"corner shorter than d", {{0, 0}, {10, 0}, {10, 10}}, 20.0f, {{0, 0}, {10, 10}}},
        {"two points", {{0, 0}, {10, 0}}, 1.0f, {{0, 0}, {10, 0}}},
        {"d of 0 keeps the corner twice",
         {{0, 0}, {10, 0}, {10, 10}},
         0.0f,
         {{0, 0}, {10, 0}, {10, 0}, {10, 10}}},
        {"two corners",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
         1.0f,
         {{0, 0}, {9, 0}, {10, 1}, {10, 9}, {9, 10}, {0, 10}}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CPoint2DList list;
        for (const auto& p : c.in)
            list.push_back(CPoint2D{p.first, p.second});
        CObstacleMap map;
        // Works on the list in place and needs no obstacles. Each inner corner gives way to two
        // points at distance d along its legs: with d = 1, (10, 0) becomes (9, 0) and (10, 1).
        // With d = 20, longer than both legs of 10, the corner disappears. The end points stay.
        map.ChamferPath(list, c.d);
        EXPECT_EQ(RoundedPoints(list), c.out);
    }
}

// A walker without clearance walks a passage's own outline: a way back towards the entry leaves
// at the middle of the exit side and comes in again at the middle of the entry side, not by a
// point the passage never had.
TEST(CObstacleMap, WithoutClearanceAPassageIsLeftAndEnteredAtItsOwnEnds)
{
    CObstacleMap map;
    // Placed away from the origin, so that a stray point near (0, 0) cannot be mistaken for part
    // of the outline.
    CObstacleRect* pPassage = AddBox(map, 10, 10, 14, 11);
    pPassage->SetPassage(true);
    pPassage->ComputePassageEnds();
    map.SetClearance(0.0);

    const Route back = Plan(map, {13, 10.5}, {11, 10.5});
    ASSERT_GE(back.size(), 3u) << ::testing::PrintToString(back);
    EXPECT_EQ(back.front(), (std::pair<double, double>{14, 10.5}));
    EXPECT_EQ(back[back.size() - 2], (std::pair<double, double>{10, 10.5}));
    EXPECT_EQ(back.back(), (std::pair<double, double>{11, 10.5}));
    // With no growth every outline point has x and y of at least 10, so no point of the route may
    // have both below 9.5.
    for (const auto& p : back)
        EXPECT_FALSE(p.first < 9.5 && p.second < 9.5) << ::testing::PrintToString(back);
}
