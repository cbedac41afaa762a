#include "elements/GLElement.h"
#include "kernel/PathFinder.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
// A plain conveyor's route operations: one standing node in the middle, and start or goal
// nodes at the asked distance from its start.
class CRouteConveyor : public CGLElement
{
public:
    explicit CRouteConveyor(float fLength) { m_fLength = fLength; }

    bool FindRouteStep(int nKind, CPathFinder& finder, CRouteNodeOwner* pElement, double dDistance,
                       int, CPathFinderNode*& pNode) override
    {
        return CPathFinder::MakeElementNode(finder, pElement, dDistance, GetLength() - dDistance,
                                            nKind, pNode);
    }
    bool CanRouteThrough(CPathFinderNodeList& list) override
    {
        AddDeviceNode(this, list, 3, GetLength() / 2, GetLength() / 2);
        return true;
    }
};

// A diverter: its standing node leads to the next and to the branch next device.
class CRouteDiverter : public CRouteConveyor
{
public:
    using CRouteConveyor::CRouteConveyor;
    bool CanRouteThrough(CPathFinderNodeList& list) override
    {
        const double dHalf = GetLength() / 2;
        CPathFinder::AddNodeA(this, list, 3, dHalf, dHalf, dHalf);
        return true;
    }
};

// A point that reported routes leave out.
class CRoutePoint : public CRouteConveyor
{
public:
    using CRouteConveyor::CRouteConveyor;
    bool IsLeftOutOfRoutes() override { return true; }
};

void Chain(CGLElement& a, CGLElement& b)
{
    a.m_pNextDevice = &b;
    b.m_pPreviousDevice = &a;
}

CRouteList Route(std::initializer_list<CGLElement*> elements)
{
    CRouteList route;
    for (CGLElement* p : elements)
        route.push_back(p);
    return route;
}
} // namespace

TEST(CPathFinder, ConveyorsOfFourAndSixAreFiveApartBothWays)
{
    CRouteConveyor a(4), b(6);
    Chain(a, b);
    struct
    {
        CGLElement *pFrom, *pTo;
        bool bBackward;
        CRouteList route;
    } const aCases[] = {
        {&a, &b, false, Route({&a, &b})},
        {&b, &a, true, Route({&b, &a})},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.bBackward);
        CPathFinder finder;
        double dDistance = -1;
        CRouteList route;
        ASSERT_TRUE(finder.FindRoute(c.pFrom, c.pTo, c.bBackward, dDistance, route));
        EXPECT_DOUBLE_EQ(dDistance, 5.0);
        EXPECT_EQ(route, c.route);
    }
    // Against the flow there is no way.
    CPathFinder finder;
    double dDistance = -1;
    CRouteList route;
    EXPECT_FALSE(finder.FindRoute(&b, &a, false, dDistance, route));
}

TEST(CPathFinder, SameElementIsDistanceZeroAndNullIsNoRoute)
{
    CRouteConveyor a(4);
    CPathFinder finder;
    double dDistance = -1;
    CRouteList route = Route({nullptr, nullptr});
    ASSERT_TRUE(finder.FindRoute(&a, &a, false, dDistance, route));
    EXPECT_EQ(dDistance, 0.0);
    EXPECT_EQ(route, Route({&a}));
    EXPECT_FALSE(finder.FindRoute(&a, nullptr, false, dDistance, route));
}

TEST(CPathFinder, DeadEndOnTheOnlyWayLeavesRouteAndDistanceAlone)
{
    CRouteConveyor a(4), b(6);
    CGLElement deadEnd; // the base answers no route nodes
    Chain(a, deadEnd);
    Chain(deadEnd, b);
    CPathFinder finder;
    double dDistance = 123;
    CRouteList route;
    EXPECT_FALSE(finder.FindRoute(&a, &b, false, dDistance, route));
    EXPECT_EQ(dDistance, 123);
    EXPECT_TRUE(route.empty());
    // The base element takes no part as start or goal either.
    EXPECT_FALSE(finder.FindRoute(&deadEnd, &b, false, dDistance, route));
}

TEST(CPathFinder, PointsLeftOutOfRoutesShowOnlyAsTheStart)
{
    CRouteConveyor a(4), b(6);
    CRoutePoint point(1);
    Chain(a, point);
    Chain(point, b);
    CPathFinder finder;
    double dDistance = 0;
    CRouteList route;
    ASSERT_TRUE(finder.FindRoute(&a, &b, false, dDistance, route));
    EXPECT_DOUBLE_EQ(dDistance, 2 + 1 + 3);
    EXPECT_EQ(route, Route({&a, &b}));

    finder.Reset();
    route.clear();
    ASSERT_TRUE(finder.FindRoute(&point, &b, false, dDistance, route));
    EXPECT_DOUBLE_EQ(dDistance, 0.5 + 3);
    EXPECT_EQ(route, Route({&point, &b}));
}

TEST(CPathFinder, ShorterOfTwoBranchesWins)
{
    CRouteConveyor start(4), longWay(20), shortWay(2), goal(6);
    CRouteDiverter diverter(2);
    Chain(start, diverter);
    diverter.m_pNextDevice = &longWay;
    diverter.m_pBranchNextDevice = &shortWay;
    longWay.m_pPreviousDevice = &diverter;
    shortWay.m_pPreviousDevice = &diverter;
    longWay.m_pNextDevice = &goal;
    shortWay.m_pNextDevice = &goal;
    goal.m_pPreviousDevice = &longWay;
    goal.m_pPreviousDevice2 = &shortWay;

    CPathFinder finder;
    double dDistance = 0;
    CRouteList route;
    ASSERT_TRUE(finder.FindRoute(&start, &goal, false, dDistance, route));
    EXPECT_DOUBLE_EQ(dDistance, 2 + 2 + 2 + 3);
    EXPECT_EQ(route, Route({&start, &diverter, &shortWay, &goal}));
}

TEST(CPathFinderNode, InsertedNodesSplitTheWays)
{
    CRouteConveyor element(5);
    CPathFinderNode node, inserted;
    node.AddNextLink(&element, 5);
    EXPECT_TRUE(node.InsertOnNextLink(&element, &inserted, 7));
    double d = -1;
    ASSERT_TRUE(inserted.FindNextLink(&element, d));
    EXPECT_EQ(d, 0.0); // not -2
    ASSERT_TRUE(node.FindNextLink(&inserted, d));
    EXPECT_EQ(d, 7.0);
    EXPECT_FALSE(node.FindNextLink(&element, d));
    ASSERT_TRUE(inserted.FindPreviousLink(&node, d));
    EXPECT_EQ(d, 7.0);

    // A node placed in front takes over the ways in; a longer share than a way leaves it below
    // zero, so the two legs still add up to the way it replaced.
    CPathFinderNode target, before, upstream;
    target.AddPreviousLink(&upstream, 2);
    target.AddPreviousLink(&element, 9);
    EXPECT_FALSE(target.InsertPreviousNode(&element, 5)); // only a node can be placed
    ASSERT_TRUE(target.InsertPreviousNode(&before, 5));
    ASSERT_EQ(before.GetPreviousLinks().size(), 2u);
    EXPECT_EQ(before.GetPreviousLinks()[0].m_dDistance, -3.0);
    EXPECT_EQ(before.GetPreviousLinks()[1].m_dDistance, 4.0);
    ASSERT_EQ(target.GetPreviousLinks().size(), 1u);
    EXPECT_TRUE(target.FindPreviousLink(&before, d));
    EXPECT_EQ(d, 5.0);
    EXPECT_TRUE(before.FindNextLink(&target, d));
    EXPECT_TRUE(before.IsNextNeighbour(&target));
}

TEST(CPathFinder, ANodePlacedBeyondAWaysEndKeepsTheRouteLength)
{
    // The goal sits 1 into the second conveyor; a node placed 3 in front of it lies on the first
    // conveyor, so its share of the way back there is -2 and the route is still 2 + 1 long.
    CRouteConveyor a(4), b(6);
    Chain(a, b);
    CPathFinder finder;
    CPathFinderNode *pStart = nullptr, *pGoal = nullptr;
    ASSERT_TRUE(a.FindRouteStep(1, finder, &a, 2, 0, pStart));
    ASSERT_TRUE(b.FindRouteStep(2, finder, &b, 1, 0, pGoal));
    auto* pBefore = new CPathFinderNode;
    pBefore->m_pElement = &b;
    finder.GetNodeList(&b).push_back(pBefore); // the finder owns it from here
    ASSERT_TRUE(pGoal->InsertPreviousNode(pBefore, 3));

    double dDistance = 0;
    CRouteList route;
    ASSERT_TRUE(finder.Search(pStart, pGoal, route, dDistance, false));
    EXPECT_DOUBLE_EQ(dDistance, 3.0);
    EXPECT_EQ(route, Route({&a, &b}));
}
