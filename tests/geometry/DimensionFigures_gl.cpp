#include "geometry/DimensionFigures.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace
{
// The stations of an arc band: distinct corners on its outer top edge (radius R + t/2, y = t).
int CountStations(const std::vector<SFeedbackPrim>& prims, double R, double t)
{
    std::set<std::pair<long, long>> corners;
    for (const SFeedbackPrim& prim : prims)
        for (const SFeedbackVertex& v : prim.m_aVertices)
            if (std::abs(v.p[1] - t) < 1e-4 &&
                std::abs(std::hypot(v.p[0], v.p[2]) - (R + t / 2)) < 1e-4)
                corners.insert({std::lround(v.p[0] * 1e4), std::lround(v.p[2] * 1e4)});
    return static_cast<int>(corners.size());
}

double Area(const SFeedbackPrim& prim)
{
    double n[3] = {0, 0, 0};
    const auto& v = prim.m_aVertices;
    for (std::size_t i = 0; i < v.size(); ++i)
    {
        const auto& a = v[i].p;
        const auto& b = v[(i + 1) % v.size()].p;
        n[0] += a[1] * b[2] - a[2] * b[1];
        n[1] += a[2] * b[0] - a[0] * b[2];
        n[2] += a[0] * b[1] - a[1] * b[0];
    }
    return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2;
}
} // namespace

TEST(DimensionFigures, ArcsHaveOneSegmentPerFiveDegreesPlusOne)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    const double R = 2.0, t = 0.05;
    struct SCase
    {
        const char* pszName;
        std::function<void()> draw;
        int nSegments;
    };
    for (const SCase& c :
         {
             SCase{"45", [&] { DrawDimensionArc(R, 45.0, 0.0, t, 1); }, 10},
             SCase{"4", [&] { DrawDimensionArc(R, 4.0, 0.0, t, 1); }, 1},
             SCase{"30-60", [&] { DrawDimensionArcEnd(R, 30.0, 60.0, 0.0, t, 1); }, 13},
             SCase{"start 45", [&] { DrawDimensionArcStart(R, 45.0, 0.0, t, 1); }, 10},
         })
        EXPECT_EQ(CountStations(CGlFeedback::Capture(c.draw), R, t), c.nSegments + 1) << c.pszName;
}

TEST(DimensionFigures, AZeroLengthArrowheadShowsOnlyItsBase)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    const double t = 0.05;
    int nFaces = 0;
    for (const SFeedbackPrim& prim : CGlFeedback::Capture([&] { DrawArrowHead(0.0, t, 4 * t, 1); }))
    {
        if (Area(prim) < 1e-9)
            continue;
        ++nFaces;
        for (const SFeedbackVertex& v : prim.m_aVertices)
        {
            EXPECT_NEAR(v.p[0], 0.0, 1e-4);
            EXPECT_LE(std::abs(v.p[2]), 2 * t + 1e-4);
            EXPECT_LE(v.p[1], t + 1e-4);
        }
    }
    EXPECT_GT(nFaces, 0);
}

TEST(DimensionFigures, ArrowheadTipAndBase)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    const auto faces = GroupFaces(CGlFeedback::Capture([] { DrawArrowHead(0.4, 0.1, 0.2, 1); }));
    ASSERT_EQ(faces.size(), 5u);
    double dMaxX = 0.0, dMaxZ = 0.0;
    for (const SFace& f : faces)
        for (const auto& p : f.aCorners)
            dMaxX = std::max(dMaxX, p[0]), dMaxZ = std::max(dMaxZ, std::abs(p[2]));
    EXPECT_NEAR(dMaxX, 0.4, 1e-6);
    EXPECT_NEAR(dMaxZ, 0.1, 1e-6);
    EXPECT_NEAR(faces[0].n[2], -1.0, 1e-3) << "the base faces back";
}

TEST(DimensionFigures, AnArcOfAbsurdAngleHasTheSegmentsOfAHundredTurnsAtMost)
{
    // A damaged record can give any angle: the band is drawn with bounded work.
    ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    const double R = 2.0, t = 0.05;
    const int nMaxStations = static_cast<int>(100 * 360 * 0.2 + 1) + 1;
    const double dNaN = std::numeric_limits<double>::quiet_NaN();
    const double dInf = std::numeric_limits<double>::infinity();
    struct SCase
    {
        const char* pszName;
        std::function<void()> draw;
        bool bFinite;
    };
    for (const SCase& c :
         {
             SCase{"arc 1e9", [&] { DrawDimensionArc(R, 1e9, 0.1, t, 1); }, true},
             SCase{"start 1e9", [&] { DrawDimensionArcStart(R, 1e9, 0.1, t, 1); }, true},
             SCase{"end 1e9", [&] { DrawDimensionArcEnd(R, 30.0, 1e9, 0.1, t, 1); }, true},
             SCase{"arc inf", [&] { DrawDimensionArc(R, dInf, 0.1, t, 1); }, false},
             SCase{"arc NaN", [&] { DrawDimensionArc(R, dNaN, 0.1, t, 1); }, false},
             SCase{"end NaN", [&] { DrawDimensionArcEnd(R, 0.0, dNaN, 0.1, t, 1); }, false},
         })
    {
        const auto prims = CGlFeedback::Capture(c.draw);
        EXPECT_LE(CountStations(prims, R, t), nMaxStations) << c.pszName;
        if (c.bFinite)
        {
            EXPECT_FALSE(prims.empty()) << c.pszName;
        }
    }
}

// The band ends half an arrowhead's length short of the arm where an arrowhead stands (the
// arrowhead covers the rest), and reaches the arm where none stands.
TEST(DimensionFigures, TheBandEndsHalfAnArrowheadShortOfEachArrowheadsTip)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    const double R = 2.0, t = 0.05, a = 0.2;
    const double o = (a / 2) / R * 180.0 / 3.141592653589793; // in degrees
    struct SCase
    {
        const char* pszName;
        std::function<void()> draw;
        double dFrom, dTo; // degrees
    };
    for (const SCase& c :
         {
             SCase{"arc", [&] { DrawDimensionArc(R, 45.0, a, t, 1); }, o, 45.0 - o},
             SCase{"start", [&] { DrawDimensionArcStart(R, 45.0, a, t, 1); }, o, 45.0},
             SCase{"end", [&] { DrawDimensionArcEnd(R, 30.0, 60.0, a, t, 1); }, 30.0, 60.0 - o},
         })
    {
        double dLow = 1e9, dHigh = -1e9;
        for (const SFeedbackPrim& prim : CGlFeedback::Capture(c.draw))
            for (const SFeedbackVertex& v : prim.m_aVertices)
                if (std::abs(v.p[1] - t) < 1e-4 &&
                    std::abs(std::hypot(v.p[0], v.p[2]) - (R + t / 2)) < 1e-4)
                {
                    const double d = std::atan2(-v.p[2], v.p[0]) * 180.0 / 3.141592653589793;
                    dLow = std::min(dLow, d), dHigh = std::max(dHigh, d);
                }
        EXPECT_NEAR(dLow, c.dFrom, 1e-3) << c.pszName;
        EXPECT_NEAR(dHigh, c.dTo, 1e-3) << c.pszName;
    }
}

// A mesh drawn before leaves its interleaved arrays (texture coordinates, normals, positions)
// enabled. When its vertices end where their memory ends, an arc band drawn next must read none
// of them: reading on would run into the page behind.
TEST(DimensionFigures, AnArcDrawnAfterAMeshReadsNoneOfTheMeshsArrays)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    const std::size_t nPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* pMap =
        mmap(nullptr, 2 * nPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pMap, MAP_FAILED);
    char* pBytes = static_cast<char*>(pMap);
    ASSERT_EQ(mprotect(pBytes + nPage, nPage, PROT_NONE), 0);
    // One vertex, the last bytes before the page that may not be read.
    float* pVertex = reinterpret_cast<float*>(pBytes + nPage - 8 * sizeof(float));
    std::fill(pVertex, pVertex + 8, 0.5f);
    glInterleavedArrays(GL_T2F_N3F_V3F, 0, pVertex);

    const double R = 2.0, t = 0.05;
    const auto prims = CGlFeedback::Capture([&] { DrawDimensionArc(R, 90.0, 0.1, t, 1); });
    EXPECT_EQ(CountStations(prims, R, t), 20); // int(90 x 0.2 + 1) = 19 segments
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    munmap(pMap, 2 * nPage);
}

// The straight figures, read back from what GL drew: where each arrowhead's tip and base lie on
// the line (the tip is the corner of its bottom triangle on the line's axis), and the distinct
// ends of the shafts (corners on the top at z = +-t/2: a shaft centred across the line).
TEST(DimensionFigures, StraightFiguresPutTheirArrowTipsAndShaftsWhereTheLineEnds)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    const double a = 0.1, t = 0.025;
    using Arrow = std::pair<double, double>; // tip x, base x
    struct SCase
    {
        const char* pszName;
        std::function<void()> draw;
        std::vector<Arrow> arrows; // by tip
        std::vector<double> shaftEnds;
    };
    for (const SCase& c :
         {
             SCase{"line",
                   [&] { DrawDimensionLine(1.0, a, t, 1); },
                   {{0.0, 0.1}, {1.0, 0.9}},
                   {0.1, 0.9}},
             SCase{"split",
                   [&] { DrawSplitDimensionLine(1.0, 0.19, a, t, 1); },
                   {{0.0, 0.1}, {1.0, 0.9}},
                   {0.1, 0.19, 0.81, 0.9}},
             SCase{"outside",
                   [&] { DrawOutsideArrows(1.0, 0.5, a, t, 1); },
                   {{0.0, -0.1}, {1.0, 1.1}},
                   {-0.5, -0.1, 1.1, 1.5}},
             SCase{"leader", [&] { DrawLeaderArrow(0.5, a, t, 1); }, {{0.0, 0.1}}, {0.1, 0.5}},
         })
    {
        SCOPED_TRACE(c.pszName);
        const auto prims = CGlFeedback::Capture(c.draw);
        std::vector<Arrow> arrows;
        for (const SFace& f : GroupFaces(prims))
        {
            if (f.aCorners.size() != 3 || f.n[1] > -0.9)
                continue; // not the bottom of an arrowhead
            double dTip = 1e9, dBase = 1e9;
            for (const auto& p : f.aCorners)
                (std::abs(p[2]) < 1e-4 ? dTip : dBase) = p[0];
            arrows.push_back({dTip, dBase});
        }
        std::sort(arrows.begin(), arrows.end());
        ASSERT_EQ(arrows.size(), c.arrows.size());
        for (std::size_t i = 0; i < arrows.size(); ++i)
        {
            EXPECT_NEAR(arrows[i].first, c.arrows[i].first, 1e-4) << "tip " << i;
            EXPECT_NEAR(arrows[i].second, c.arrows[i].second, 1e-4) << "base " << i;
        }
        std::vector<double> ends;
        for (const SFeedbackPrim& prim : prims)
            for (const SFeedbackVertex& v : prim.m_aVertices)
                if (std::abs(v.p[1] - t) < 1e-5 && std::abs(std::abs(v.p[2]) - t / 2) < 1e-5 &&
                    std::none_of(ends.begin(), ends.end(),
                                 [&](double x) { return std::abs(x - v.p[0]) < 1e-4; }))
                    ends.push_back(v.p[0]);
        std::sort(ends.begin(), ends.end());
        ASSERT_EQ(ends.size(), c.shaftEnds.size());
        for (std::size_t i = 0; i < ends.size(); ++i)
            EXPECT_NEAR(ends[i], c.shaftEnds[i], 1e-4) << "shaft end " << i;
    }
}

// The arc's arrowheads stand on its arms and point out of the arc: the tip on the arm at radius
// R, the base's middle one arrow length back along the tangent, inside the arc.
TEST(DimensionFigures, ArcArrowheadsPointFromInsideTheArcOntoItsArms)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    const double R = 2.0, t = 0.05, a = 0.2;
    const double kDeg = 180.0 / 3.141592653589793;
    const double dBack = std::atan(a / R) * kDeg; // the base's angle from the tip's
    using Arrow = std::pair<double, double>;      // tip angle, base angle (degrees)
    struct SCase
    {
        const char* pszName;
        std::function<void()> draw;
        std::vector<Arrow> arrows; // by tip angle
    };
    for (const SCase& c :
         {
             SCase{"arc",
                   [&] { DrawDimensionArc(R, 45.0, a, t, 1); },
                   {{0.0, dBack}, {45.0, 45.0 - dBack}}},
             SCase{"start", [&] { DrawDimensionArcStart(R, 45.0, a, t, 1); }, {{0.0, dBack}}},
             SCase{"end",
                   [&] { DrawDimensionArcEnd(R, 30.0, 60.0, a, t, 1); },
                   {{60.0, 60.0 - dBack}}},
         })
    {
        SCOPED_TRACE(c.pszName);
        std::vector<Arrow> arrows;
        for (const SFace& f : GroupFaces(CGlFeedback::Capture(c.draw)))
        {
            if (f.aCorners.size() != 3 || f.n[1] > -0.9)
                continue; // not the bottom of an arrowhead
            // The tip is the corner the other two lie equally far from.
            for (std::size_t i = 0; i < 3; ++i)
            {
                const auto& p = f.aCorners[i];
                const auto& b1 = f.aCorners[(i + 1) % 3];
                const auto& b2 = f.aCorners[(i + 2) % 3];
                const double d1 = std::hypot(b1[0] - p[0], b1[2] - p[2]);
                const double d2 = std::hypot(b2[0] - p[0], b2[2] - p[2]);
                if (std::abs(d1 - d2) > 1e-5)
                    continue;
                EXPECT_NEAR(std::hypot(p[0], p[2]), R, 1e-4) << "the tip on the arc";
                const double bx = (b1[0] + b2[0]) / 2, bz = (b1[2] + b2[2]) / 2;
                arrows.push_back({std::atan2(-p[2], p[0]) * kDeg, std::atan2(-bz, bx) * kDeg});
            }
        }
        std::sort(arrows.begin(), arrows.end());
        ASSERT_EQ(arrows.size(), c.arrows.size());
        for (std::size_t i = 0; i < arrows.size(); ++i)
        {
            EXPECT_NEAR(arrows[i].first, c.arrows[i].first, 1e-3) << "tip " << i;
            EXPECT_NEAR(arrows[i].second, c.arrows[i].second, 1e-3) << "base " << i;
        }
    }
}
