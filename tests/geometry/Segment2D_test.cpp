#include "geometry/Segment2D.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
CSegment2D Seg(double x1, double y1, double x2, double y2)
{
    return CSegment2D(CPoint2D{x1, y1}, CPoint2D{x2, y2});
}
} // namespace

TEST(CSegment2D, IntersectionTestsTellTouchingFromCrossing)
{
    struct
    {
        const char* pszName;
        CSegment2D s, e;
        bool bTouchOrCross, bCross;
    } const aCases[] = {
        {"proper crossing", Seg(0, 0, 2, 2), Seg(0, 2, 2, 0), true, true},
        {"shared end point", Seg(0, 0, 1, 1), Seg(1, 1, 2, 0), false, false},
        {"T junction", Seg(0, 0, 2, 0), Seg(1, 0, 1, 1), true, false},
        {"end within tolerance", Seg(0, 0, 2, 0), Seg(1, 0.0005, 1, 1), true, false},
        {"apart", Seg(0, 0, 1, 0), Seg(0, 1, 1, 1), false, false},
        {"beyond the end", Seg(0, 0, 1, 0), Seg(2, -1, 2, 1), false, false},
        {"on one line, apart", Seg(0, 0, 1, 0), Seg(2, 0, 3, 0), false, false},
        {"on one line, overlapping", Seg(0, 0, 2, 0), Seg(1, 0, 3, 0), true, false},
        {"on one sloped line, apart", Seg(0, 0, 1, 1), Seg(2, 2, 3, 3), false, false},
        {"no length, on the line beyond the segment", Seg(0, 0, 1, 0), Seg(5, 0, 5, 0), false,
         false},
        {"no length, on the segment", Seg(0, 0, 2, 0), Seg(1, 0, 1, 0), true, false},
        {"no length, beside the segment", Seg(0, 0, 2, 0), Seg(1, 1, 1, 1), false, false},
        {"two points apart", Seg(0, 0, 0, 0), Seg(5, 5, 5, 5), false, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(SegmentsTouchOrCross(c.s, c.e), c.bTouchOrCross);
        EXPECT_EQ(SegmentsCross(c.s, c.e), c.bCross);
    }
}

TEST(CSegment2D, NearlyVerticalAndNearlyHorizontalLinesSnap)
{
    const CSegment2D vertical = Seg(1, 0, 1.0009, 5);
    EXPECT_TRUE(vertical.IsVertical());
    EXPECT_EQ(vertical.GetSlope(), 0.0);

    const CSegment2D flat = Seg(0, 2, 10, 2.009); // slope 0.0009
    EXPECT_FALSE(flat.IsVertical());
    EXPECT_EQ(flat.GetSlope(), 0.0);
    EXPECT_EQ(flat.GetIntercept(), 2.009); // through the second point
}

TEST(CSegment2D, PointOperationsAlongLines)
{
    const CPoint2D a{0, 0}, b{3, 4};
    const CPoint2D foot = ProjectPointOnLine(CPoint2D{3, 1}, CPoint2D{0, 0}, CPoint2D{2, 2});
    EXPECT_NEAR(foot.x, 2.0, 1e-12);
    EXPECT_NEAR(foot.y, 2.0, 1e-12);
    const CPoint2D footV = ProjectPointOnLine(CPoint2D{5, 7}, CPoint2D{1, 0}, CPoint2D{1, 3});
    EXPECT_EQ(footV.x, 1.0);
    EXPECT_EQ(footV.y, 7.0);

    const CPoint2D p = PointAtDistance(a, b, 2.5f);
    EXPECT_NEAR(p.x, 1.5, 1e-6);
    EXPECT_NEAR(p.y, 2.0, 1e-6);
    for (const float d : {0.0f, -1.0f})
    {
        const CPoint2D q = PointAtDistance(CPoint2D{1, 2}, b, d);
        EXPECT_EQ(q.x, 1.0);
        EXPECT_EQ(q.y, 2.0);
    }
    const CPoint2D down = PointAtDistance(CPoint2D{1, 5}, CPoint2D{1, 0}, 2.0f);
    EXPECT_EQ(down.x, 1.0);
    EXPECT_EQ(down.y, 3.0);

    float x = 0, y = 0;
    OffsetPointAlongLine(5.0, 0, 0, 3, 4, x, y);
    EXPECT_FLOAT_EQ(x, 6.0f);
    EXPECT_FLOAT_EQ(y, 8.0f);
    OffsetPointAlongLine(-2.5, 0, 0, 3, 4, x, y); // before the second point
    EXPECT_FLOAT_EQ(x, 1.5f);
    EXPECT_FLOAT_EQ(y, 2.0f);
    OffsetPointAlongLine(7.0, 2, 3, 2, 3, x, y); // coinciding points: the first point
    EXPECT_FLOAT_EQ(x, 2.0f);
    EXPECT_FLOAT_EQ(y, 3.0f);
}

TEST(CSegment2D, SidewaysOffsetUsesTheSwappedDirection)
{
    struct
    {
        double x2, y2;
        float fX, fY;
    } const aCases[] = {
        {0, 10, 1, 10}, // towards +y: +1 in x
        {10, 0, 10, 1}, // towards +x: +1 in y
    };
    for (const auto& c : aCases)
    {
        float x = 0, y = 0;
        double dSideX = 0, dSideY = 0;
        OffsetPointAlongLineWithSide(0.0, 1.0, 0, 0, c.x2, c.y2, x, y, dSideX, dSideY);
        EXPECT_FLOAT_EQ(x, c.fX);
        EXPECT_FLOAT_EQ(y, c.fY);
    }
}

TEST(CSegment2D, GrowQuadEnlargesARectangleOnAllSides)
{
    const CPoint2D aSquare[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    CPoint2D aGrown[4];
    GrowQuad(aSquare, aGrown, 0.5);
    const CPoint2D aExpected[4] = {{-0.5, -0.5}, {1.5, -0.5}, {1.5, 1.5}, {-0.5, 1.5}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(aGrown[i].x, aExpected[i].x, 1e-12) << i;
        EXPECT_NEAR(aGrown[i].y, aExpected[i].y, 1e-12) << i;
    }
}

TEST(CSegment2D, SameSideCountsPointsOnSlopedLinesAsInside)
{
    const CSegment2D sloped = Seg(0, 0, 2, 2);
    EXPECT_TRUE(IsOnSameSide(CPoint2D{1, 1}, sloped, CPoint2D{2, 0})); // on the line
    EXPECT_TRUE(IsOnSameSide(CPoint2D{3, 0}, sloped, CPoint2D{2, 0}));
    EXPECT_FALSE(IsOnSameSide(CPoint2D{0, 3}, sloped, CPoint2D{2, 0}));

    const CSegment2D vertical = Seg(1, 0, 1, 2);
    EXPECT_FALSE(IsOnSameSide(CPoint2D{1, 1}, vertical, CPoint2D{2, 0})); // on the line
    EXPECT_TRUE(IsOnSameSide(CPoint2D{1.5, 1}, vertical, CPoint2D{2, 0}));
    EXPECT_FALSE(IsOnSameSide(CPoint2D{1.5, 1}, vertical, CPoint2D{1, 5})); // r on the line
}

TEST(CSegment2D, PointOperationsOnTwoEqualPointsTakeTheirVerticalLine)
{
    // Two equal points differ by less than the tolerance in x: their line is the vertical one
    // through them, and a distance along it goes down from the first point.
    const CPoint2D a{2, 3};
    const CPoint2D foot = ProjectPointOnLine(CPoint2D{5, 7}, a, a);
    EXPECT_EQ(foot.x, 2.0);
    EXPECT_EQ(foot.y, 7.0);
    const CPoint2D p = PointAtDistance(a, a, 1.5f);
    EXPECT_EQ(p.x, 2.0);
    EXPECT_EQ(p.y, 1.5);
}

// A turned rectangle (an obstacle of a turned device) grows as the same rectangle enlarged by a
// on every side, whichever way round its corners are walked.
TEST(CSegment2D, GrowQuadEnlargesATurnedRectangleOnAllSides)
{
    const double dTurn = 30.0 * 3.141592653589793 / 180.0, a = 0.5;
    const CPoint2D centre{4.0, -1.0};
    // The corner of the rectangle 2 x 1 (half sizes hx, hy) at signs (sx, sy), turned.
    auto Corner = [&](double hx, double hy, int sx, int sy)
    {
        const double x = sx * hx, y = sy * hy;
        return CPoint2D{centre.x + x * std::cos(dTurn) - y * std::sin(dTurn),
                        centre.y + x * std::sin(dTurn) + y * std::cos(dTurn)};
    };
    const int aAnticlockwise[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const int aClockwise[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const auto* pSigns : {aAnticlockwise, aClockwise})
    {
        CPoint2D aCorners[4], aExpected[4], aGrown[4];
        for (int i = 0; i < 4; ++i)
        {
            aCorners[i] = Corner(1.0, 0.5, pSigns[i][0], pSigns[i][1]);
            aExpected[i] = Corner(1.0 + a, 0.5 + a, pSigns[i][0], pSigns[i][1]);
        }
        GrowQuad(aCorners, aGrown, a);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(aGrown[i].x, aExpected[i].x, 1e-12) << i;
            EXPECT_NEAR(aGrown[i].y, aExpected[i].y, 1e-12) << i;
        }
    }
}

// A point counts as on the reference point's side of a sloped or level line while its side value
// is within 0.001 of the line, even a little across it (for the segment (0,0)-(2,0) the value is
// twice the point's distance).
TEST(CSegment2D, SameSideTakesPointsWithinTheToleranceAcrossTheLineAsInside)
{
    const CSegment2D level = Seg(0, 0, 2, 0);
    const CPoint2D r{1, 1};
    struct
    {
        double y;
        bool bSameSide;
    } const aCases[] = {{0.3, true}, {-0.0004, true}, {-0.0006, false}, {-0.3, false}};
    for (const auto& c : aCases)
        EXPECT_EQ(IsOnSameSide(CPoint2D{5, c.y}, level, r), c.bSameSide) << c.y;
}

// The sideways move is stored in the side outputs when there is one: (dy, dx)·b / L.
TEST(CSegment2D, SidewaysOffsetStoresItsMoveOnlyWhenItMakesOne)
{
    struct
    {
        const char* pszName;
        double b, x2, y2;
        float fX, fY;
        double dSideX, dSideY; // what the side outputs hold afterwards (set to 9 before)
    } const aCases[] = {
        {"along 3-4-5, 2 beyond, 1 aside", 1.0, 3, 4, 5.0f, 6.2f, 0.8, 0.6},
        {"no side move", 0.0, 3, 4, 4.2f, 5.6f, 9.0, 9.0},
        {"coinciding points", 1.0, 0, 0, 0.0f, 0.0f, 9.0, 9.0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        float x = -1, y = -1;
        double dSideX = 9.0, dSideY = 9.0;
        OffsetPointAlongLineWithSide(2.0, c.b, 0, 0, c.x2, c.y2, x, y, dSideX, dSideY);
        EXPECT_FLOAT_EQ(x, c.fX);
        EXPECT_FLOAT_EQ(y, c.fY);
        EXPECT_NEAR(dSideX, c.dSideX, 1e-12);
        EXPECT_NEAR(dSideY, c.dSideY, 1e-12);
    }
}
