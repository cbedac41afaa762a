#include "geometry/ObstacleRect.h"

#include <gtest/gtest.h>

namespace
{
CObstacleRect* UnitSquare()
{
    return new CObstacleRect(CPoint2D{0, 0}, CPoint2D{1, 0}, CPoint2D{1, 1}, CPoint2D{0, 1});
}
} // namespace

TEST(CObstacleRect, ContainsOnlyPointsStrictlyInsideTheGrownQuad)
{
    std::unique_ptr<CObstacleRect> pSquare(UnitSquare());
    pSquare->SetClearance(0.5, false);
    struct
    {
        CPoint2D pt;
        bool bInside;
    } const aCases[] = {
        {{1.2, 0.5}, true},
        {{1.4995, 0.5}, false}, // inside the 0.001 margin of the bounds
        {{-0.4, -0.4}, true},
        {{2.0, 0.5}, false},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(pSquare->ContainsPoint(c.pt), c.bInside) << c.pt.x << "," << c.pt.y;

    // A diamond: the bounds hold the point but an edge does not.
    CObstacleRect diamond(CPoint2D{1, 0}, CPoint2D{2, 1}, CPoint2D{1, 2}, CPoint2D{0, 1});
    EXPECT_TRUE(diamond.ContainsPoint(CPoint2D{1, 1}));
    EXPECT_FALSE(diamond.ContainsPoint(CPoint2D{0.2, 0.2}));
}

TEST(CObstacleRect, ClearanceIsAbsoluteAndRecomputedOnlyWhenItChangesOrIsForced)
{
    std::unique_ptr<CObstacleRect> pSquare(UnitSquare());
    pSquare->SetClearance(-0.5, false);
    EXPECT_NEAR(pSquare->GetGrownPoint(0).x, -0.5, 1e-12);
    EXPECT_NEAR(pSquare->GetGrownPoint(2).y, 1.5, 1e-12);

    pSquare->ExcludePoint(CPoint2D{1.3, 0.5});
    EXPECT_NEAR(pSquare->GetGrownPoint(1).x, 1.28, 1e-12); // edge through the point, 1 % in
    EXPECT_NEAR(pSquare->GetGrownPoint(2).x, 1.28, 1e-12);
    EXPECT_NEAR(pSquare->GetGrownPoint(1).y, -0.5, 1e-12);
    EXPECT_NEAR(pSquare->GetGrownBounds().dMaxX, 1.28, 1e-12);
    EXPECT_FALSE(pSquare->ContainsPoint(CPoint2D{1.3, 0.5}));

    pSquare->SetClearance(0.5, false); // unchanged clearance: the moved edge stays
    EXPECT_NEAR(pSquare->GetGrownPoint(1).x, 1.28, 1e-12);
    pSquare->SetClearance(0.5, true);
    EXPECT_NEAR(pSquare->GetGrownPoint(1).x, 1.5, 1e-12);
}

TEST(CObstacleRect, CrossesSegmentAnswersBeyondTouchingAndCrossing)
{
    std::unique_ptr<CObstacleRect> pSquare(UnitSquare());
    pSquare->SetClearance(0.5, false);
    struct
    {
        const char* pszName;
        CPoint2D p, q;
        int nAnswer;
    } const aCases[] = {
        {"wholly left of it", {-5, 0}, {-1, 0}, -1},
        {"above it", {-1, 3}, {3, 3}, 0},
        {"through it", {-2, 0.5}, {3, 0.5}, 1},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(pSquare->CrossesSegment(CSegment2D(c.p, c.q)), c.nAnswer);
    }
    // A segment within the bounds that ends exactly on a corner does not cross; one that
    // crosses the edge there does.
    CObstacleRect diamond(CPoint2D{1, 0}, CPoint2D{2, 1}, CPoint2D{1, 2}, CPoint2D{0, 1});
    EXPECT_EQ(diamond.CrossesSegment(CSegment2D(CPoint2D{0.2, 0.2}, CPoint2D{1, 0})), 0);
    EXPECT_EQ(diamond.CrossesSegment(CSegment2D(CPoint2D{0.2, 0.2}, CPoint2D{1, 1})), 1);
}

TEST(CObstacleRect, MarkOverlapMasksCornersInsideTheOther)
{
    std::unique_ptr<CObstacleRect> pA(UnitSquare());
    CObstacleRect b(CPoint2D{0.5, 0.5}, CPoint2D{2, 0.5}, CPoint2D{2, 2}, CPoint2D{0.5, 2});
    EXPECT_EQ(pA->MarkOverlap(b), 1);
    EXPECT_TRUE(pA->IsPointMasked(2)); // (1, 1) lies inside b
    EXPECT_FALSE(pA->IsPointMasked(0));
    EXPECT_TRUE(b.IsPointMasked(0)); // (0.5, 0.5) lies inside a
    CObstacleRect far(CPoint2D{5, 0}, CPoint2D{6, 0}, CPoint2D{6, 1}, CPoint2D{5, 1});
    EXPECT_EQ(pA->MarkOverlap(far), -1);
}

TEST(CObstacleRect, PassageAllowsOnlyWalksAwayFromItsEntrySide)
{
    std::unique_ptr<CObstacleRect> pPassage(UnitSquare());
    pPassage->SetPassage(true);
    pPassage->ComputePassageEnds(); // entry side x = 0, exit side x = 1
    pPassage->SetClearance(0.5, true);
    EXPECT_NEAR(pPassage->GetPassageEntry().x, -0.5, 1e-12);
    EXPECT_NEAR(pPassage->GetPassageExit().x, 1.5, 1e-12);
    EXPECT_TRUE(pPassage->AllowsDirectPassage(CPoint2D{0.2, 0.5}, CPoint2D{0.8, 0.5}));
    EXPECT_FALSE(pPassage->AllowsDirectPassage(CPoint2D{0.8, 0.5}, CPoint2D{0.2, 0.5}));
}

TEST(CObstacleRect, IsClosedByCloseOrByConditionalCloseWithTheFlag)
{
    std::unique_ptr<CObstacleRect> pMember(UnitSquare());
    pMember->m_nConditionalClose = 1;
    EXPECT_EQ(pMember->IsClosed(true), 1);
    EXPECT_EQ(pMember->IsClosed(false), 0);
    pMember->m_nClose = 2;
    EXPECT_EQ(pMember->IsClosed(false), 2);
}
