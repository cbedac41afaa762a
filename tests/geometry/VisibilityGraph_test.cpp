/*
 * Checks a graph of points joined by weighted edges that finds the shortest way between two of its
 * nodes. Points become nodes through GetOrAddNode or ConnectPoints, and nearby points share one
 * node. SetStart and SetGoal pick nodes that already exist, and FindPath then leaves distances and
 * predecessors in the nodes and puts the route at the head of the caller's list, without the start
 * point.
 */
#include "geometry/VisibilityGraph.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// Turns the list into pairs, whose == compares coordinates exactly and in order, so a whole route
// is checked at once.
std::vector<std::pair<double, double>> Points(const CPoint2DList& list)
{
    std::vector<std::pair<double, double>> a;
    for (const CPoint2D& p : list)
        a.emplace_back(p.x, p.y);
    return a;
}
} // namespace

TEST(CVisibilityGraph, NodesWithinTheToleranceMerge)
{
    CVisibilityGraph graph;
    CVisibilityNode* pNode = graph.GetOrAddNode(CPoint2D{1, 1});
    EXPECT_EQ(graph.GetOrAddNode(CPoint2D{1.0005, 0.9995}), pNode);
    // About 0.0014 away in a straight line but 0.001 on each axis, and still merged: the tolerance
    // fits a limit per axis, not a radius of 0.001.
    EXPECT_EQ(graph.GetOrAddNode(CPoint2D{1.001, 1.001}), pNode);
    EXPECT_NE(graph.GetOrAddNode(CPoint2D{1.002, 1.002}), pNode);
    EXPECT_EQ(graph.GetNodeCount(), 2);
    // Near a cell boundary of the index, and at negative coordinates: still the first node.
    CVisibilityNode* pNegative = graph.GetOrAddNode(CPoint2D{-0.0039, -0.0001});
    EXPECT_EQ(graph.FindNode(CPoint2D{-0.0041, 0.0004}), pNegative);
    EXPECT_EQ(graph.FindNode(CPoint2D{5, 5}), nullptr);
}

TEST(CVisibilityGraph, FindNodeAnswersTheFirstNodeInListOrder)
{
    CVisibilityGraph graph;
    CVisibilityNode* pFirst = graph.GetOrAddNode(CPoint2D{0, 0});
    graph.GetOrAddNode(CPoint2D{0.0015, 0}); // 0.0015 from the first: a node of its own
    EXPECT_EQ(graph.GetNodeCount(), 2);
    // 0.0008 from the first and 0.0007 from the second: list order decides, not nearness.
    EXPECT_EQ(graph.FindNode(CPoint2D{0.0008, 0}), pFirst); // within reach of both
}

TEST(CVisibilityNode, ConnectKeepsDuplicatesAndSkipsItself)
{
    CVisibilityNode a(CPoint2D{0, 0}), b(CPoint2D{3, 4});
    a.Connect(&a);
    EXPECT_TRUE(a.GetEdges().empty());
    a.Connect(&b);
    a.Connect(&b);
    ASSERT_EQ(a.GetEdges().size(), 2u);
    EXPECT_EQ(b.GetEdges().size(), 2u);
    // Connect measures the edge itself: 3 and 4 give 5. It adds an edge at both ends, so two calls
    // leave two on b as well.
    EXPECT_EQ(a.GetEdges()[0].dLength, 5.0);
}

TEST(CVisibilityGraph, FindPathListsTheTurningPointsThenTheGoal)
{
    CVisibilityGraph graph;
    graph.ConnectPoints(CPoint2D{0, 0}, CPoint2D{5, 3});
    graph.ConnectPoints(CPoint2D{5, 3}, CPoint2D{10, 0});
    // A longer way round must lose.
    graph.ConnectPoints(CPoint2D{0, 0}, CPoint2D{5, -8});
    // About 18.9 in length against 11.7 through (5, 3).
    graph.ConnectPoints(CPoint2D{5, -8}, CPoint2D{10, 0});
    ASSERT_TRUE(graph.SetStart(CPoint2D{0, 0}));
    ASSERT_TRUE(graph.SetGoal(CPoint2D{10, 0}));
    CPoint2DList path;
    EXPECT_TRUE(graph.FindPath(path));
    EXPECT_EQ(Points(path), (std::vector<std::pair<double, double>>{{5, 3}, {10, 0}}));

    // Asked again, the marks are reset and the answer is the same.
    CPoint2DList again;
    EXPECT_TRUE(graph.FindPath(again));
    EXPECT_EQ(Points(again), Points(path));
}

TEST(CVisibilityGraph, UnreachableOrMissingEndsAnswerFalse)
{
    CVisibilityGraph graph;
    graph.ConnectPoints(CPoint2D{0, 0}, CPoint2D{1, 0});
    graph.GetOrAddNode(CPoint2D{9, 9});
    CPoint2DList path;
    EXPECT_FALSE(graph.FindPath(path)); // no start and goal yet
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(graph.SetStart(CPoint2D{4, 4}));

    ASSERT_TRUE(graph.SetStart(CPoint2D{0, 0}));
    ASSERT_TRUE(graph.SetGoal(CPoint2D{9, 9}));
    EXPECT_FALSE(graph.FindPath(path));
    // A failed search still leaves the goal in the list, so the return value, not an empty list,
    // tells whether there is a route.
    EXPECT_EQ(Points(path), (std::vector<std::pair<double, double>>{{9, 9}}));

    CPoint2DList same;
    ASSERT_TRUE(graph.SetGoal(CPoint2D{0, 0}));
    // Start and goal on one node is a success with nothing to walk, so the list stays empty.
    EXPECT_TRUE(graph.FindPath(same));
    EXPECT_TRUE(same.empty());
}

TEST(CVisibilityGraph, OneWayEdgesAreFollowedOnlyForwards)
{
    CVisibilityGraph graph;
    CVisibilityNode* pA = graph.GetOrAddNode(CPoint2D{0, 0});
    CVisibilityNode* pB = graph.GetOrAddNode(CPoint2D{1, 0});
    // AddEdge, unlike Connect, stores the edge at this node alone, so A has no way to B.
    pB->AddEdge(pA, 1.0);
    graph.SetStart(CPoint2D{0, 0});
    graph.SetGoal(CPoint2D{1, 0});
    CPoint2DList path;
    EXPECT_FALSE(graph.FindPath(path));
    graph.SetStart(CPoint2D{1, 0});
    graph.SetGoal(CPoint2D{0, 0});
    CPoint2DList back;
    EXPECT_TRUE(graph.FindPath(back));
    EXPECT_EQ(Points(back), (std::vector<std::pair<double, double>>{{0, 0}}));
}

TEST(CVisibilityGraph, FindPathGivesEveryTurningPointInTravelOrderAtTheHead)
{
    // Round a block: two turning points, in the order walked, then the goal; what the list held
    // before stays behind them.
    CVisibilityGraph graph;
    graph.ConnectPoints(CPoint2D{0, 0}, CPoint2D{2, 2});
    graph.ConnectPoints(CPoint2D{2, 2}, CPoint2D{6, 2});
    graph.ConnectPoints(CPoint2D{6, 2}, CPoint2D{8, 0});
    ASSERT_TRUE(graph.SetStart(CPoint2D{0, 0}));
    ASSERT_TRUE(graph.SetGoal(CPoint2D{8, 0}));
    CPoint2DList path{CPoint2D{99, 99}};
    EXPECT_TRUE(graph.FindPath(path));
    EXPECT_EQ(Points(path),
              (std::vector<std::pair<double, double>>{{2, 2}, {6, 2}, {8, 0}, {99, 99}}));

    // A node first reached by a long edge takes the shorter way found later: the edge lengths
    // given count, not the straight distances.
    CVisibilityGraph weighted;
    CVisibilityNode* pS = weighted.GetOrAddNode(CPoint2D{0, 0});
    CVisibilityNode* pB = weighted.GetOrAddNode(CPoint2D{1, 1});
    CVisibilityNode* pC = weighted.GetOrAddNode(CPoint2D{2, 0});
    CVisibilityNode* pG = weighted.GetOrAddNode(CPoint2D{3, 0});
    // C is first reached at 10, then at 1 + 1 = 2 through B, and G at 3. By straight distances S
    // to C directly would win, 2 against about 2.83.
    pS->AddEdge(pC, 10.0);
    pS->AddEdge(pB, 1.0);
    pB->AddEdge(pC, 1.0);
    pC->AddEdge(pG, 1.0);
    ASSERT_TRUE(weighted.SetStart(CPoint2D{0, 0}));
    ASSERT_TRUE(weighted.SetGoal(CPoint2D{3, 0}));
    CPoint2DList route;
    EXPECT_TRUE(weighted.FindPath(route));
    EXPECT_EQ(Points(route), (std::vector<std::pair<double, double>>{{1, 1}, {2, 0}, {3, 0}}));
    EXPECT_EQ(pC->GetPredecessor(), pB);
    EXPECT_DOUBLE_EQ(pG->GetDistance(), 3.0);
}
