#include "geometry/ConveyorLists.h"
#include "geometry/Dib.h"
#include "geometry/LoadModels.h"
#include "geometry/TexturedSolids.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"
#include "tests/support/PngWriter.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace
{
class DrawingModels : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(CTestGlContext::MakeCurrent()); }
};
} // namespace

TEST_F(DrawingModels, LooseGoodsStackOfThirtySevenIsALayerTwoRowsAndTwoCartons)
{
    const auto aBoxes = GroupBoxes(
        GroupFaces(CGlFeedback::Capture([] { DrawLooseGoodsStack(1.0, 1.0, 1.0, 37, 1); })));
    ASSERT_EQ(aBoxes.size(), 3u);
    // one full layer: whole pallet, 0.1 high from 0.08
    EXPECT_NEAR(aBoxes[0].lo[1], 0.08, 1e-4);
    EXPECT_NEAR(aBoxes[0].hi[1] - aBoxes[0].lo[1], 0.1, 1e-4);
    EXPECT_NEAR(aBoxes[0].hi[2] - aBoxes[0].lo[2], 1.0, 1e-4);
    // two full rows on the -z side, one layer up
    EXPECT_NEAR(aBoxes[1].lo[1], 0.18, 1e-4);
    EXPECT_NEAR(aBoxes[1].hi[2] - aBoxes[1].lo[2], 0.4, 1e-4);
    EXPECT_NEAR(aBoxes[1].lo[2], -0.5, 1e-4);
    // two cartons of the next row, from the -x side
    EXPECT_NEAR(aBoxes[2].hi[0] - aBoxes[2].lo[0], 0.4, 1e-4);
    EXPECT_NEAR(aBoxes[2].lo[0], -0.5, 1e-4);
    EXPECT_NEAR(aBoxes[2].lo[2], -0.1, 1e-4);
    EXPECT_NEAR(aBoxes[2].hi[2], 0.1, 1e-4);

    const auto a250 =
        GroupFaces(CGlFeedback::Capture([] { DrawLooseGoodsStack(1.0, 1.0, 1.0, 250, 1); }));
    const auto a300 =
        GroupFaces(CGlFeedback::Capture([] { DrawLooseGoodsStack(1.0, 1.0, 1.0, 300, 1); }));
    ASSERT_EQ(a250.size(), 6u);
    ASSERT_EQ(a300.size(), a250.size());
    for (size_t f = 0; f < a250.size(); ++f)
        for (size_t k = 0; k < a250[f].aCorners.size(); ++k)
            for (int j = 0; j < 3; ++j)
                EXPECT_DOUBLE_EQ(a300[f].aCorners[k][j], a250[f].aCorners[k][j]);
    EXPECT_TRUE(CGlFeedback::Capture([] { DrawLooseGoodsStack(1.0, 1.0, 1.0, 0, 1); }).empty());
}

TEST_F(DrawingModels, LatticeContainerWallsPostsAndRails)
{
    EXPECT_EQ(GroupFaces(CGlFeedback::Capture([] { DrawLatticeContainer(1, 1, 1, 1, 1); })).size(),
              (12u + 16u) * 6u);
    EXPECT_EQ(GroupFaces(CGlFeedback::Capture([] { DrawLatticeContainer(1, 1, 1, 0, 1); })).size(),
              (18u + 24u) * 6u);
}

TEST_F(DrawingModels, OpenCrateLeavesTheMatrixMoved)
{
    double m[16];
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    DrawOpenCrate(1.2, 0.8, 0.6, 1);
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glPopMatrix();
    EXPECT_NEAR(m[12], -0.6, 1e-6);
    EXPECT_NEAR(m[13], 0.3, 1e-6);
    EXPECT_NEAR(m[14], 0.0, 1e-6);
}

TEST_F(DrawingModels, SackAndCageDraw)
{
    const auto aSack = GroupFaces(CGlFeedback::Capture([] { DrawSackShape(1.0, 0.3, 0.5, 1); }));
    EXPECT_EQ(aSack.size(), 6u + 16u + 2u);
    const auto aOutline = CGlFeedback::Capture([] { DrawSackShape(1.0, 0.3, 0.5, 0); });
    EXPECT_EQ(aOutline.size(), 6u * 4u + 4u * 5u); // six rings, four lengthwise strips
    EXPECT_EQ(GroupFaces(CGlFeedback::Capture([] { DrawMeshCage(1, 1, 1, 1); })).size(),
              (4u + 2u + 2u * 13u) * 6u);
}

TEST_F(DrawingModels, MeshCageDrawsPostsAndSlatsBeforeTheTopRails)
{
    // Depth, height and width 1: posts 1.01 high, slats 1.01 - 1/7, top rails 1.08 long.
    const auto aBoxes =
        GroupBoxes(GroupFaces(CGlFeedback::Capture([] { DrawMeshCage(1, 1, 1, 1); })));
    ASSERT_EQ(aBoxes.size(), 4u + 2u + 2u * 13u);
    auto Height = [&](size_t i) { return aBoxes[i].hi[1] - aBoxes[i].lo[1]; };
    auto Length = [&](size_t i) { return aBoxes[i].hi[0] - aBoxes[i].lo[0]; };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(Height(i), 1.01, 1e-4) << "post " << i;
    for (size_t i = 4; i < 10; ++i)
    {
        EXPECT_NEAR(Height(i), 1.01 - 1.0 / 7.0, 1e-4) << "slat " << i;
        EXPECT_NEAR(aBoxes[i].lo[2], 0.0, 1e-4) << "slat " << i << " in the wall z = 0";
    }
    for (size_t i = 10; i < 12; ++i)
        EXPECT_NEAR(Length(i), 1.08, 1e-4) << "top rail " << i;
    for (size_t i = 12; i < 19; ++i)
        EXPECT_NEAR(aBoxes[i].lo[1], (i - 12) / 7.0, 1e-4) << "rail " << i;
    for (size_t i = 19; i < 32; ++i)
        EXPECT_NEAR(aBoxes[i].lo[2], 1.0, 1e-4) << "wall z = depth, box " << i;
}

TEST_F(DrawingModels, CurveListsCompileOnceAndReplayOnLaterDraws)
{
    CurveConveyorDrawParams p;
    p.length = static_cast<float>(M_PI / 2.0);
    p.height = 0.7f;
    p.width = 0.5f;
    p.angle = 90.0f;
    p.climb = 0.0f;
    p.arrow = 1;
    p.legs = 1;
    const GLuint nBase = glGenLists(3);
    BuildCurveConveyorLists(nBase, p, 2, 0, 1);
    for (GLuint i = 0; i < 3; ++i)
        EXPECT_TRUE(glIsList(nBase + i));
    const auto aFirst = CGlFeedback::Capture([&] { glCallList(nBase); });
    p.width = 0.1f; // changing the record afterwards changes nothing until a rebuild
    const auto aLater = CGlFeedback::Capture([&] { glCallList(nBase); });
    ASSERT_EQ(aFirst.size(), aLater.size());
    double dMaxR = 0, dMinR = 1e9, dMinY = 1e9, dMaxY = -1e9;
    for (const auto& prim : aFirst)
        for (const auto& v : prim.m_aVertices)
        {
            if (prim.m_kind != SFeedbackPrim::polygon)
                continue;
            const double r = std::hypot(v.p[0], v.p[2]);
            dMaxR = std::max(dMaxR, r), dMinR = std::min(dMinR, r);
            dMinY = std::min(dMinY, v.p[1]), dMaxY = std::max(dMaxY, v.p[1]);
        }
    EXPECT_NEAR(dMaxR, 1.0, 1e-4);
    EXPECT_NEAR(dMinR, 0.5, 1e-4);
    EXPECT_LT(dMaxY - dMinY, 0.1 * 0.7) << "flat belt without climb";
    glDeleteLists(nBase, 3);
}

// The belt's arrow stands over the middle of the belt at the inlet (x = -(R - W/2) on the left
// hand, its mirror image on the right), points 0.3 along the travel (-z) just above the belt
// and rises with the climb, level on a flat curve.
TEST_F(DrawingModels, CurveArrowStandsOverTheBeltAtTheInletAndRisesWithTheClimb)
{
    struct
    {
        int nHand;
        float fClimb;
        double x;  // where the arrow stands: R = 1, width 0.5
        double dy; // rise of its tip: climb x 0.3 / length
    } const aCases[] = {
        {2, 0.0f, -0.75, 0.0},
        {1, 0.0f, 0.75, 0.0},
        {2, 0.5f, -0.75, 0.5 * 0.3 / (M_PI / 2.0)},
        {1, 0.5f, 0.75, 0.5 * 0.3 / (M_PI / 2.0)},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "hand " << c.nHand << ", climb " << c.fClimb);
        CurveConveyorDrawParams p;
        p.length = static_cast<float>(M_PI / 2.0);
        p.height = 0.7f;
        p.width = 0.5f;
        p.angle = 90.0f;
        p.climb = c.fClimb;
        p.arrow = 1;
        const GLuint nBase = glGenLists(3);
        BuildCurveConveyorLists(nBase, p, c.nHand, 0, 1);
        const auto aSegments = LineSegments(CGlFeedback::Capture([&] { glCallList(nBase); }));
        glDeleteLists(nBase, 3);
        ASSERT_EQ(aSegments.size(), 3u);
        // just above the belt's top: height - t/4 + t/2 + 0.01 with t a tenth of the height
        const double y = 0.7 + 0.07 / 4.0 + 0.01;
        const auto& shaft = aSegments[0];
        EXPECT_NEAR(shaft[0][0], c.x, 1e-4);
        EXPECT_NEAR(shaft[0][1], y, 1e-4);
        EXPECT_NEAR(shaft[0][2], 0.0, 1e-4);
        EXPECT_NEAR(shaft[1][0], c.x, 1e-4);
        EXPECT_NEAR(shaft[1][1], y + c.dy, 1e-4);
        EXPECT_NEAR(shaft[1][2], -0.3, 1e-4);
        double aHeadX[2] = {};
        for (int i = 0; i < 2; ++i)
        {
            const auto& stroke = aSegments[1 + i];
            EXPECT_NEAR(stroke[0][2], -0.3, 1e-4);
            EXPECT_NEAR(stroke[1][2], -0.2, 1e-4);
            EXPECT_NEAR(stroke[1][1], y + c.dy, 1e-4);
            aHeadX[i] = stroke[1][0] - c.x;
        }
        EXPECT_NEAR(std::min(aHeadX[0], aHeadX[1]), -0.1, 1e-4);
        EXPECT_NEAR(std::max(aHeadX[0], aHeadX[1]), 0.1, 1e-4);
    }
}

TEST_F(DrawingModels, CurveWallsFaceOutOfTheirEnds)
{
    // A quarter turn of outer radius 1: the walls start in the plane z = 0 and end in the plane
    // x = 0 (the left hand turns towards -z; the right hand is its mirror image). Each end face
    // is lit from outside the wall: back along the curve at the inlet, on along it at the outlet.
    for (const int nHand : {2, 1})
    {
        SCOPED_TRACE(nHand);
        CurveConveyorDrawParams p;
        p.length = static_cast<float>(M_PI / 2.0);
        p.height = 0.7f;
        p.width = 0.5f;
        p.angle = 90.0f;
        const GLuint nBase = glGenLists(3);
        BuildCurveConveyorLists(nBase, p, nHand, 0, 1);
        const std::vector<SFace> aFaces =
            GroupFaces(CGlFeedback::Capture([&] { glCallList(nBase + 2); }));
        int nInlet = 0, nOutlet = 0;
        for (const SFace& face : aFaces)
        {
            bool bInlet = true, bOutlet = true;
            for (const auto& c : face.aCorners)
            {
                bInlet = bInlet && std::abs(c[2]) < 1e-4 && std::abs(c[0]) > 0.1;
                bOutlet = bOutlet && std::abs(c[0]) < 1e-4 && c[2] < -0.1;
            }
            if (bInlet)
            {
                ++nInlet;
                EXPECT_GT(face.n[2], 0.9) << "inlet face, lit from +z";
            }
            if (bOutlet)
            {
                ++nOutlet;
                EXPECT_GT(face.n[0] * (nHand == 2 ? 1.0 : -1.0), 0.9) << "outlet face";
            }
        }
        EXPECT_EQ(nInlet, 2);
        EXPECT_EQ(nOutlet, 2);
        glDeleteLists(nBase, 3);
    }
}

namespace
{
// Extent of a face along one axis.
double FaceExtent(const SFace& face, int k)
{
    double lo = 1e9, hi = -1e9;
    for (const auto& c : face.aCorners)
        lo = std::min(lo, c[k]), hi = std::max(hi, c[k]);
    return hi - lo;
}
} // namespace

// The solid curve stands on leg pairs every 2.5 segments up to 12.5 (six pairs), also when
// raised (Form 3); Form 1 stands on the two end pairs only.
TEST_F(DrawingModels, CurveLegsFollowTheForm)
{
    const double H = 0.7;
    auto Build = [&](int nForm)
    {
        CurveConveyorDrawParams p;
        p.length = static_cast<float>(M_PI / 2.0);
        p.height = static_cast<float>(H);
        p.width = 0.5f;
        p.angle = 90.0f;
        p.form = nForm;
        p.legs = 1;
        const GLuint nBase = glGenLists(3);
        BuildCurveConveyorLists(nBase, p, 2, 0, 1);
        auto aPrims = CGlFeedback::Capture([&] { glCallList(nBase + 2); });
        glDeleteLists(nBase, 3);
        return aPrims;
    };
    // A leg is a post 0.03 thick and the belt height tall: four upright faces when solid.
    auto SolidLegs = [&](int nForm)
    {
        int nFaces = 0;
        for (const SFace& face : GroupFaces(Build(nForm)))
            if (std::abs(FaceExtent(face, 1) - H) < 1e-3 && FaceExtent(face, 0) < 0.05 &&
                FaceExtent(face, 2) < 0.05)
                ++nFaces;
        return nFaces / 4;
    };
    EXPECT_EQ(SolidLegs(0), 12);
    EXPECT_EQ(SolidLegs(3), 12);
    EXPECT_EQ(SolidLegs(1), 4);
}

// Outlined, every form stands on the two end pairs alone. Seen from the side (along -z) half way
// up its legs, the quarter turn of outer radius 1 and width 0.5 shows legs at the inlet under
// both edges (x = -1 and x = -0.5) and the outlet pair at x = 0, nothing in between.
TEST_F(DrawingModels, OutlinedCurveStandsOnItsEndLegPairsWhateverTheForm)
{
#if defined(__SANITIZE_ADDRESS__)
    // The software GL reads past a buffer of its own while it compiles these outline strips
    // into a list (the address sanitizer stops there, inside the driver); the release build
    // checks the drawing.
    GTEST_SKIP() << "the software GL's list compiler overruns its own buffer";
#endif
    constexpr int kWide = 280; // x from -1.2 to 0.2, 200 pixels a unit
    const double H = 0.7;
    for (const int nForm : {0, 1, 3})
    {
        SCOPED_TRACE(nForm);
        CurveConveyorDrawParams p;
        p.length = static_cast<float>(M_PI / 2.0);
        p.height = static_cast<float>(H);
        p.width = 0.5f;
        p.angle = 90.0f;
        p.form = nForm;
        p.legs = 1;
        const GLuint nBase = glGenLists(3);
        BuildCurveConveyorLists(nBase, p, 2, 0, 0);
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kWide, 64));
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1.2, 0.2, 0.0, 3.2, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(1.0f, 1.0f, 1.0f);
        glCallList(nBase + 2);
        glFinish();
        glDeleteLists(nBase, 3);
        // half way up the legs: Form 3 raises them by one belt height
        const double y = (nForm == 3 ? 1.5 : 0.5) * H;
        std::vector<unsigned char> aRow(3 * kWide);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, static_cast<int>(y / 3.2 * 64.0), kWide, 1, GL_RGB, GL_UNSIGNED_BYTE,
                     aRow.data());
        ASSERT_TRUE(CTestGlContext::MakeCurrent());
        // the middles of the lit runs of the row, joined across gaps of less than 0.05
        std::vector<double> aLegs;
        double dFirst = 0.0, dLast = -1e9;
        for (int i = 0; i < kWide; ++i)
        {
            if (aRow[3 * static_cast<std::size_t>(i)] == 0)
                continue;
            const double x = -1.2 + (i + 0.5) / 200.0;
            if (x - dLast > 0.05)
            {
                if (dLast > -1e9)
                    aLegs.push_back((dFirst + dLast) / 2.0);
                dFirst = x;
            }
            dLast = x;
        }
        if (dLast > -1e9)
            aLegs.push_back((dFirst + dLast) / 2.0);
        ASSERT_EQ(aLegs.size(), 3u);
        EXPECT_NEAR(aLegs[0], -1.0, 0.02);
        EXPECT_NEAR(aLegs[1], -0.5, 0.02);
        EXPECT_NEAR(aLegs[2], 0.0, 0.02);
    }
}

// With branches to both sides the full side frames go; the pieces beside the branches stay.
TEST_F(DrawingModels, DecisionPointWithBothBranchesLeavesOutTheFullSideFrames)
{
    const double L = 2.0, T = 0.07;
    auto FullFrameFaces = [&](int nSides)
    {
        DecisionPointDrawParams p;
        p.length = static_cast<float>(L);
        p.height = 0.7f;
        p.width = 0.6f;
        p.branchAngle = 45.0f;
        p.branchLength = 3.0f;
        const GLuint nBase = glGenLists(12);
        float e = 0.0f;
        BuildDecisionPointLists(nBase, p, nSides, 0, 1, e);
        const auto aFaces = GroupFaces(CGlFeedback::Capture([&] { glCallList(nBase + 11); }));
        glDeleteLists(nBase, 12);
        int nFull = 0, nAll = 0;
        for (const SFace& face : aFaces)
        {
            ++nAll;
            if (std::abs(FaceExtent(face, 0) - L) < 1e-3 &&
                std::abs(FaceExtent(face, 1) - T) < 1e-3)
                ++nFull;
        }
        EXPECT_GT(nAll, 0);
        return nFull;
    };
    EXPECT_GT(FullFrameFaces(1), 0);
    EXPECT_GT(FullFrameFaces(2), 0);
    EXPECT_EQ(FullFrameFaces(3), 0);
}

TEST_F(DrawingModels, DecisionPointEffectiveBranchLength)
{
    struct SCase
    {
        float g, b, w, e;
        double dRest; // depth of the branch frame's remainder past the opening
    };
    for (const SCase& c : {SCase{0.5f, 45.0f, 1.0f, 0.5f, 0.0}, SCase{3.0f, 45.0f, 1.0f, 1.0f, 2.0},
                           SCase{3.0f, 60.0f, 1.0f, 0.57735f, 3.0 - 0.57735}})
    {
        DecisionPointDrawParams p;
        p.length = 2.0f;
        p.height = 0.7f;
        p.width = c.w;
        p.branchAngle = c.b;
        p.branchLength = c.g;
        p.legs = 1;
        p.arrow = 1;
        const GLuint nBase = glGenLists(12);
        float e = -1.0f;
        BuildDecisionPointLists(nBase, p, 3, 0, 1, e);
        EXPECT_NEAR(e, c.e, 1e-4);
        for (GLuint i = 0; i < 12; ++i)
            EXPECT_TRUE(glIsList(nBase + i));
        EXPECT_FALSE(CGlFeedback::Capture(
                         [&]
                         {
                             glCallList(nBase);
                             glCallList(nBase + 11);
                         })
                         .empty());
        double zLo = 1e9, zHi = -1e9;
        for (const SFeedbackPrim& prim : CGlFeedback::Capture([&] { glCallList(nBase + 9); }))
            for (const SFeedbackVertex& v : prim.m_aVertices)
            {
                zLo = std::min(zLo, v.p[2]);
                zHi = std::max(zHi, v.p[2]);
            }
        EXPECT_NEAR(zHi - zLo, c.dRest, 1e-4);
        glDeleteLists(nBase, 12);
    }
}

TEST_F(DrawingModels, OpenAndHollowTubes)
{
    // three of four segments and the two cut faces, both facing +z
    const auto aOpen = GroupFaces(CGlFeedback::Capture([] { DrawOpenTube(3, 5, 4, 1, 1); }));
    int nCut = 0;
    for (const auto& f : aOpen)
        if (std::fabs(f.n[2] - 1.0) < 1e-4 && std::fabs(f.n[0]) < 1e-4 && f.aCorners.size() == 4)
        {
            ++nCut;
            bool bOnX = true, bOnZ = true;
            for (const auto& c : f.aCorners)
                bOnX = bOnX && std::fabs(c[2]) < 1e-4 && c[0] > -1e-4,
                bOnZ = bOnZ && std::fabs(c[0]) < 1e-4 && c[2] < 1e-4;
            EXPECT_TRUE(bOnX || bOnZ);
        }
    EXPECT_EQ(nCut, 2);
    EXPECT_TRUE(CGlFeedback::Capture([] { DrawOpenTube(3, 5, 4, 4, 1); }).empty());

    const auto aHollow = CGlFeedback::Capture([] { DrawHollowTube(3, 2, 5, 4, 1); });
    const auto aFaces = GroupFaces(aHollow);
    ASSERT_EQ(aFaces.size(), 16u);
    EXPECT_NEAR(aFaces[0].n[0], 0.7071, 1e-3);
    EXPECT_NEAR(aFaces[0].n[2], 0.7071, 1e-3);
    EXPECT_NEAR(aFaces[1].n[0], -0.7071, 1e-3);
    EXPECT_NEAR(aFaces[1].n[2], -0.7071, 1e-3);
}

TEST_F(DrawingModels, TexturedBoxCarriesTheImageOnTheChosenFaceOnly)
{
    CDib empty;
    float aMap[256] = {};
    const auto aPrims = CGlFeedback::Capture(
        [&]
        {
            glTexCoord2d(9, 9);
            DrawTexturedCornerBox(1, 2, 3, 1, empty, aMap, aMap, aMap, 1);
        },
        true);
    // Faces in order back, right, front, left, top, bottom; the first four keep the texture
    // coordinate set before the call, the top carries the image from (0, 0) at (0, 2, 3).
    bool bTopSeen = false;
    int nTopCorner = 0;
    for (const auto& prim : aPrims)
    {
        bool bTop = true;
        for (const auto& v : prim.m_aVertices)
            bTop = bTop && std::fabs(v.p[1] - 2.0) < 1e-4;
        if (bTop)
        {
            bTopSeen = true;
            for (const auto& v : prim.m_aVertices)
                if (std::fabs(v.p[0]) < 1e-4 && std::fabs(v.p[2] - 3) < 1e-4)
                {
                    ++nTopCorner;
                    EXPECT_EQ(v.n[0], 0.0);
                    EXPECT_EQ(v.n[1], 0.0);
                }
        }
        else if (!bTopSeen)
        {
            for (const auto& v : prim.m_aVertices)
                EXPECT_EQ(v.n[0], 9.0) << "a plain face before the top";
        }
    }
    EXPECT_TRUE(bTopSeen);
    EXPECT_GT(nTopCorner, 0);
}

TEST_F(DrawingModels, ImagelessTexturedFaceIsDrawnPlain)
{
    // A red texture is current; a face of a bitmap that cannot be uploaded must not show it.
    const int n = 64;
    glViewport(0, 0, n, n);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    const std::uint8_t aRed[4 * 4 * 3] = {
        255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0,
        255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, aRed);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(-0.5, -0.5, 0);
    glColor3f(0, 0, 1);
    CDib empty;
    float aMap[256] = {};
    DrawTexturedCornerBox(1, 1, 1, 1, empty, aMap, aMap, aMap, 0); // front face towards the viewer
    unsigned char rgb[3];
    CTestGlContext::ReadPixel(32, 32, rgb);
    EXPECT_EQ(rgb[0], 0);
    EXPECT_EQ(rgb[2], 255);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glLoadIdentity();
}

TEST_F(DrawingModels, ScreenshotOfBoxPalletAndRollerRow)
{
    const int nW = 256, nH = 192;
    ASSERT_TRUE(CTestGlContext::MakeCurrent(nW, nH));
    glClearColor(0.15f, 0.15f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.4, 0.4, -0.3, 0.3, 1.0, 30.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat aLightPos[4] = {0.3f, 1.0f, 0.6f, 0.0f}, aWhite[4] = {1, 1, 1, 1},
                  aAmbient[4] = {0.25f, 0.25f, 0.25f, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, aLightPos);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, aWhite);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, aAmbient);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_NORMALIZE);
    glTranslated(0, -0.6, -5.5);
    glRotated(25, 1, 0, 0);
    glRotated(-30, 0, 1, 0);

    glPushMatrix(); // a red box on the left
    glTranslated(-1.3, 0, 0);
    glColor3f(0.85f, 0.1f, 0.1f);
    DrawBoxOnBase(0.6, 0.5, 0.6, 1);
    glPopMatrix();
    glPushMatrix(); // a wooden pallet with a stack in the middle
    glTranslated(-0.5, 0, -0.5);
    glColor3f(0.7f, 0.5f, 0.25f);
    DrawPalletBase(1.0, 0.03, 1.0, 0.1, 0.1, 1);
    glTranslated(0.5, 0.13, 0.5);
    glColor3f(0.9f, 0.8f, 0.5f);
    DrawLooseGoodsStack(1.0, 1.0, 1.0, 37, 1);
    glPopMatrix();
    glPushMatrix(); // a grey roller row on the right
    glTranslated(0.9, 0.3, 0.9);
    glColor3f(0.6f, 0.6f, 0.65f);
    DrawRollerRow(1.0, 0.6, 12, 1);
    glPopMatrix();
    glFinish();

    const auto aRgb = ReadBackBufferRgb(nW, nH);
    std::filesystem::create_directories("screenshots");
    EXPECT_TRUE(WritePngRgb("screenshots/drawing_library.png", nW, nH, aRgb));

    // The box's red shows at the left, lit (not flat black), and the background stays.
    int nRed = 0, nBackground = 0, nLit = 0;
    for (size_t i = 0; i < aRgb.size(); i += 3)
    {
        const int r = aRgb[i], g = aRgb[i + 1], b = aRgb[i + 2];
        nRed += r > 100 && g < 60 && b < 60;
        nBackground += r == 38 && g == 38 && b == 51;
        nLit += (r + g + b) > 400;
    }
    EXPECT_GT(nRed, 200);
    EXPECT_GT(nBackground, nW * nH / 3);
    EXPECT_GT(nLit, 100);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_NORMALIZE);
    glDisable(GL_DEPTH_TEST);
    glLoadIdentity();
}
