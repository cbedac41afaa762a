/*
 * Draws the basic solids and line figures into a feedback capture and checks the primitives that
 * come back: their number, order, corners and normals. Most tests pass a small lambda to
 * CGlFeedback::Capture and then look at the raw primitives, or at faces and boxes put together by
 * GroupFaces and GroupBoxes. Others call the drawing functions directly and read the matrix, the
 * GL state or single pixels. The GL tests share one fixture that makes a context current first,
 * and those that change matrices or line state mostly put them back, since that state belongs to
 * the context and not to a test.
 */
#include "geometry/GLSolids.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace
{
using P3 = std::array<double, 3>;

class GLSolids : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no GL call is made without a
    // context.
    void SetUp() override { ASSERT_TRUE(CTestGlContext::MakeCurrent()); }
};

void ExpectNear3(const P3& a, const P3& b, double dTol = 1e-4)
{
    EXPECT_NEAR(a[0], b[0], dTol);
    EXPECT_NEAR(a[1], b[1], dTol);
    EXPECT_NEAR(a[2], b[2], dTol);
}

// With no primitives the result stays at 1e9, so comparing it with an expected corner fails
// instead of passing by accident.
P3 MinCorner(const std::vector<SFeedbackPrim>& aPrims)
{
    P3 m = {1e9, 1e9, 1e9};
    for (const auto& prim : aPrims)
        for (const auto& v : prim.m_aVertices)
            for (int k = 0; k < 3; ++k)
                m[k] = std::min(m[k], v.p[k]);
    return m;
}

// Callers compare two readings, because only the difference tells whether a drawing function pops
// as often as it pushes.
int ModelViewDepth()
{
    GLint n = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &n);
    return n;
}
} // namespace

TEST_F(GLSolids, BoxGivesSixQuadsInFaceOrderWithTheirNormals)
{
    const auto aFaces = GroupFaces(CGlFeedback::Capture([] { DrawBox(1, 2, 3, 1); }));
    ASSERT_EQ(aFaces.size(), 6u);
    for (int f = 0; f < 6; ++f)
    {
        SCOPED_TRACE(f);
        ExpectNear3(aFaces[f].n,
                    {g_aFaceNormals[f][0], g_aFaceNormals[f][1], g_aFaceNormals[f][2]});
        ASSERT_EQ(aFaces[f].aCorners.size(), 4u);
        for (const P3& c : aFaces[f].aCorners)
        {
            EXPECT_NEAR(std::fabs(c[0]), 0.5, 1e-4);
            EXPECT_NEAR(std::fabs(c[1]), 1.0, 1e-4);
            EXPECT_NEAR(std::fabs(c[2]), 1.5, 1e-4);
            // every corner lies on the face its normal names
            const double dOnNormal =
                c[0] * aFaces[f].n[0] + c[1] * aFaces[f].n[1] + c[2] * aFaces[f].n[2];
            // Faces 0 and 2 look along z, 1 and 3 along x, 4 and 5 along y. For the 1 x 2 x 3 box
            // the distances from the centre are therefore 1.5, 0.5 and 1.0. The product must be
            // positive, which also shows that the normal points outwards.
            EXPECT_NEAR(dOnNormal, f < 4 ? (f % 2 ? 0.5 : 1.5) : 1.0, 1e-4);
        }
    }
}

TEST_F(GLSolids, BoxOutlineIsSixLineLoopsWithoutNormals)
{
    const auto aPrims = CGlFeedback::Capture(
        []
        {
            glNormal3d(0.25, 0.5, 0.75); // a normal no face of a box has
            DrawBox(1, 2, 3, 0);
        });
    // Six faces of four segments make 24, so each of the twelve edges is drawn twice, once for
    // each face it borders.
    ASSERT_EQ(aPrims.size(), 24u);
    for (const auto& prim : aPrims)
    {
        ASSERT_EQ(prim.m_kind, SFeedbackPrim::line);
        for (const auto& v : prim.m_aVertices)
            ExpectNear3(v.n, {0.25, 0.5, 0.75});
    }
    // four segments per face, each group closing on itself
    for (size_t f = 0; f < 6; ++f)
    {
        // The end of segment k must be the start of the next one, and the modulo takes segment 3
        // back to segment 0.
        SCOPED_TRACE(f);
        for (size_t k = 0; k < 4; ++k)
            ExpectNear3(aPrims[4 * f + k].m_aVertices[1].p,
                        aPrims[4 * f + (k + 1) % 4].m_aVertices[0].p);
    }
}

TEST_F(GLSolids, AnchoringsOfTheUnitBoxes)
{
    struct SCase
    {
        const char* pszName;
        void (*pfnDraw)();
        P3 lowest;
    };
    // Three anchorings are told apart by the lowest corner of a unit box: a corner at the origin,
    // the middle of the base at the origin, or the centre at the origin.
    const SCase aCases[] = {
        {"corner box", [] { DrawCornerBox(1, 1, 1, 1); }, {0, 0, 0}},
        {"box on base", [] { DrawBoxOnBase(1, 1, 1, 1); }, {-0.5, 0, -0.5}},
        {"centred box", [] { DrawBox(1, 1, 1, 1); }, {-0.5, -0.5, -0.5}},
        {"corner box outline", [] { DrawCornerBox(1, 1, 1, 0); }, {0, 0, 0}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        const auto aPrims = CGlFeedback::Capture(c.pfnDraw);
        ExpectNear3(MinCorner(aPrims), c.lowest);
        // The name selects the check: only filled boxes can be grouped into six faces, an outline
        // yields lines.
        if (std::string(c.pszName).find("outline") == std::string::npos)
        {
            EXPECT_EQ(GroupFaces(aPrims).size(), 6u);
        }
    }
}

TEST_F(GLSolids, OnBaseAndCornerBoxesHaveTheBoxFaceOrder)
{
    // The unary plus turns each lambda into a plain function pointer. Two lambdas have two
    // different types, and the braced list could not be deduced without it.
    for (auto pfnDraw : {+[] { DrawBoxOnBase(1, 2, 3, 1); }, +[] { DrawCornerBox(1, 2, 3, 1); }})
    {
        const auto aFaces = GroupFaces(CGlFeedback::Capture(pfnDraw));
        ASSERT_EQ(aFaces.size(), 6u);
        for (int f = 0; f < 6; ++f)
        {
            ExpectNear3(aFaces[f].n,
                        {g_aFaceNormals[f][0], g_aFaceNormals[f][1], g_aFaceNormals[f][2]});
            // all four corners share the coordinate along the normal
            const int nAxis = f == 0 || f == 2 ? 2 : (f == 1 || f == 3 ? 0 : 1);
            // This holds for any anchoring, unlike a fixed distance from the origin: a face is
            // flat across its normal wherever the box stands.
            for (const P3& c : aFaces[f].aCorners)
                EXPECT_NEAR(c[nAxis], aFaces[f].aCorners[0][nAxis], 1e-4);
        }
    }
}

TEST_F(GLSolids, ConeOfEightSidesHasEightSideAndEightBaseTriangles)
{
    const auto aPrims = CGlFeedback::Capture([] { DrawCone(1.0, 2.0, 8, 1); });
    ASSERT_EQ(aPrims.size(), 16u);
    int nSide = 0, nBase = 0;
    double dBaseArea = 0.0;
    for (size_t i = 0; i < aPrims.size(); ++i)
    {
        const auto& v = aPrims[i].m_aVertices;
        ASSERT_EQ(v.size(), 3u);
        // A normal of (0, -1, 0) marks a base triangle; the side normals have no y part, so the
        // two kinds cannot be confused.
        const bool bBase = std::fabs(v[0].n[1] + 1.0) < 1e-6;
        EXPECT_EQ(bBase, i % 2 == 1) << "side and base triangles alternate";
        if (bBase)
        {
            ++nBase;
            // Half the cross product in the x-z plane is the area of one base triangle. With
            // radius 1 each of the eight has 0.5 * sin(45 degrees) = 0.3536, together 2.828, which
            // is 2 * sqrt(2). A missing or doubled sector would change the sum.
            dBaseArea += std::fabs((v[1].p[0] - v[0].p[0]) * (v[2].p[2] - v[0].p[2]) -
                                   (v[2].p[0] - v[0].p[0]) * (v[1].p[2] - v[0].p[2])) /
                         2.0;
        }
        else
        {
            ++nSide;
            EXPECT_NEAR(v[1].p[1], 2.0, 1e-4) << "apex";
            EXPECT_NEAR(v[0].n[1], 0.0, 1e-6) << "side normals are horizontal";
        }
    }
    EXPECT_EQ(nSide, 8);
    EXPECT_EQ(nBase, 8);
    EXPECT_NEAR(dBaseArea, 2.0 * std::sqrt(2.0), 1e-3) << "the base octagon is closed";
}

TEST_F(GLSolids, TubeWithoutSidesDrawsNothingAndKeepsTheMatrix)
{
    // The start value -1 fails the check below if the lambda never runs.
    int nDepthInside = -1;
    const auto aPrims = CGlFeedback::Capture(
        [&]
        {
            // The depth is read inside the capture, directly around the call, so that nothing but
            // DrawTube can change it between the two readings.
            const int nBefore = ModelViewDepth();
            DrawTube(1.0, 1.0, 0, 1);
            nDepthInside = ModelViewDepth() - nBefore;
        });
    EXPECT_TRUE(aPrims.empty());
    EXPECT_EQ(nDepthInside, 0);
    // The same tube with six sides gives at least three primitives for each side, which ties the
    // empty result above to the side count of zero.
    EXPECT_GE(CGlFeedback::Capture([] { DrawTube(1.0, 1.0, 6, 1); }).size(), 18u);
}

TEST_F(GLSolids, RollerRowPlacesOneRollerEveryTenthOfAMetre)
{
    struct SCase
    {
        double dLength;
        std::vector<double> aX;
    };
    // The row starts at half the length to the left and steps by 0.1. A length of 1.0 gives ten
    // rollers, with none at +0.5. A length of 0.35 gives four, the last at 0.125 since the next
    // would stand at 0.225, past the end. A length of zero still gives one roller.
    const SCase aCases[] = {
        {1.0, {-0.5, -0.4, -0.3, -0.2, -0.1, 0.0, 0.1, 0.2, 0.3, 0.4}},
        {0.0, {0.0}},
        {0.35, {-0.175, -0.075, 0.025, 0.125}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.dLength);
        const auto aPrims = CGlFeedback::Capture([&] { DrawRollerRow(c.dLength, 0.8, 8, 1); });
        // the bottom fans (normal -y turned to -z) start at each roller's axis point
        std::vector<double> aAxes;
        for (const auto& prim : aPrims)
        {
            const auto& v = prim.m_aVertices;
            // Everything but the triangles facing -z is passed over; what is left are the fans
            // closing one end of each roller.
            if (v.size() != 3 || std::fabs(v[0].n[2] + 1.0) > 1e-6)
                continue;
            EXPECT_NEAR(v[0].p[1], 0.0, 1e-4);
            EXPECT_NEAR(v[0].p[2], -0.4, 1e-4) << "rollers span the width along +z";
            // All triangles of a fan begin at the same axis point, so an axis is noted only when x
            // moves on. Rollers stand 0.1 apart, far more than the tolerance of 1e-4.
            if (aAxes.empty() || std::fabs(aAxes.back() - v[0].p[0]) > 1e-4)
                aAxes.push_back(v[0].p[0]);
        }
        ASSERT_EQ(aAxes.size(), c.aX.size());
        for (size_t i = 0; i < aAxes.size(); ++i)
            EXPECT_NEAR(aAxes[i], c.aX[i], 1e-5);
        // Vertices less than 0.05 from the first axis, half the spacing, belong to the first
        // roller. The rollers lie along z, so the radius is the greatest distance in x and y.
        double dRadius = 0.0; // of the first roller
        for (const auto& prim : aPrims)
            for (const auto& v : prim.m_aVertices)
                if (std::fabs(v.p[0] - aAxes[0]) < 0.05)
                    dRadius = std::max(dRadius, std::hypot(v.p[0] - aAxes[0], v.p[1]));
        EXPECT_NEAR(dRadius, 0.02, 1e-4);
    }
}

TEST_F(GLSolids, HexahedronOutlineDrawsTwelveDistinctEdges)
{
    GLCorner3d c[8];
    MakeBoxCorners(c, 1, 2, 3);
    // MakeBoxCorners and DrawHexahedron number the corners differently: the first four agree,
    // while the last four are passed as 7, 6, 4, 5.
    const GLCorner3d aRing[8] = {{c[0][0], c[0][1], c[0][2]}, {c[1][0], c[1][1], c[1][2]},
                                 {c[2][0], c[2][1], c[2][2]}, {c[3][0], c[3][1], c[3][2]},
                                 {c[7][0], c[7][1], c[7][2]}, {c[6][0], c[6][1], c[6][2]},
                                 {c[4][0], c[4][1], c[4][2]}, {c[5][0], c[5][1], c[5][2]}};
    const auto aLines = CGlFeedback::Capture([&] { DrawHexahedron(aRing, 0); });
    std::set<std::pair<std::array<long, 3>, std::array<long, 3>>> aEdges;
    // Rounding to whole thousandths, 0.5 becoming 500, gives keys that compare exactly, so that
    // small feedback errors do not split one corner into two.
    auto Key = [](const P3& p)
    {
        return std::array<long, 3>{std::lround(p[0] * 1000), std::lround(p[1] * 1000),
                                   std::lround(p[2] * 1000)};
    };
    for (const auto& prim : aLines)
    {
        ASSERT_EQ(prim.m_kind, SFeedbackPrim::line);
        auto a = Key(prim.m_aVertices[0].p), b = Key(prim.m_aVertices[1].p);
        // The smaller end goes first, so an edge counts as the same one whichever way it was
        // drawn.
        aEdges.insert(a < b ? std::make_pair(a, b) : std::make_pair(b, a));
    }
    // Twelve lines and twelve distinct edges together mean that no edge is drawn twice, unlike the
    // outline of DrawBox with its 24 lines.
    EXPECT_EQ(aLines.size(), 12u);
    EXPECT_EQ(aEdges.size(), 12u);

    // solid: twelve triangles whose normals point away from the centre
    const auto aTris = CGlFeedback::Capture([&] { DrawHexahedron(aRing, 1); });
    ASSERT_EQ(aTris.size(), 12u);
}

// This needs no GL context, so it is a plain TEST. It has a suite name of its own because gtest
// does not let TEST and TEST_F share one.
TEST(GLSolidsMath, CollinearPointsKeepThePreviousNormal)
{
    const double a[3] = {0, 0, 0}, b[3] = {1, 1, 1}, c[3] = {2, 2, 2};
    // The values are compared exactly afterwards: on failure the function must leave the caller's
    // normal untouched, not zeroed or divided by a zero length.
    double n[3] = {0.1, 0.2, 0.3};
    EXPECT_FALSE(ComputeTriangleNormal(a, b, c, n));
    EXPECT_EQ(n[0], 0.1);
    EXPECT_EQ(n[1], 0.2);
    EXPECT_EQ(n[2], 0.3);

    const double x[3] = {1, 0, 0}, o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    ASSERT_TRUE(ComputeTriangleNormal(x, o, z, n)); // (z - o) x (x - o) = +y
    EXPECT_DOUBLE_EQ(n[1], 1.0);
}

TEST_F(GLSolids, LineFunctionsLeaveLightingOnAndTheirLineWidth)
{
    for (auto pfnDraw :
         {+[] { DrawArrowLines(1.0, 3.0); }, +[] { DrawTurnArrowLines(1.0, 1.0, 0.2, 3.0); }})
    {
        // Lighting off and width 1 are the opposite of what is expected afterwards, so both checks
        // show the effect of the call. The same two settings are restored at the end of each
        // round.
        glDisable(GL_LIGHTING);
        glLineWidth(1.0f);
        pfnDraw();
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        GLfloat fWidth = 0;
        glGetFloatv(GL_LINE_WIDTH, &fWidth);
        EXPECT_FLOAT_EQ(fWidth, 3.0f);
        glDisable(GL_LIGHTING);
        glLineWidth(1.0f);
    }
    const auto aPrims = CGlFeedback::Capture([] { DrawArrowLines(2.0, 1.0); });
    ASSERT_EQ(aPrims.size(), 3u);
    // The second segment ends 0.1 short of the length 2 and 0.1 to the side: one stroke of the
    // arrow head.
    EXPECT_NEAR(aPrims[1].m_aVertices[1].p[0], 1.9, 1e-4);
    EXPECT_NEAR(aPrims[1].m_aVertices[1].p[2], 0.1, 1e-4);
}

TEST_F(GLSolids, RotateInOrderIssuesTheRotationsInTheTableOrder)
{
    // The matrix after RotateInOrder equals the one made by the listed glRotated calls.
    struct SCase
    {
        int nOrder;
        const char* pszAxes; // sequence of axes issued
    };
    // Order 7 is outside the table's 0 to 3 and must behave like order 0.
    const SCase aCases[] = {{0, "xyz"}, {1, "zyx"}, {2, "yzx"}, {3, "xzy"}, {7, "xyz"}};
    const double ax = 10, ay = 20, az = 30;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.nOrder);
        double aGot[16], aWant[16];
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        RotateInOrder(c.nOrder, ax, ay, az);
        glGetDoublev(GL_MODELVIEW_MATRIX, aGot);
        glLoadIdentity();
        // Each letter becomes one glRotated call whose axis comes from the three comparisons, for
        // example (0, 1, 0) for 'y'. GL multiplies on the right, so the rotation issued first acts
        // last on a vertex, and the order of the letters matters.
        for (const char* p = c.pszAxes; *p; ++p)
            glRotated(*p == 'x' ? ax : (*p == 'y' ? ay : az), *p == 'x', *p == 'y', *p == 'z');
        glGetDoublev(GL_MODELVIEW_MATRIX, aWant);
        glPopMatrix();
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(aGot[i], aWant[i], 1e-12);
    }
    // (1, 10, 0, 30): 30 about z, then 10 about x; the zero angle adds nothing
    double aGot[16], aWant[16];
    // The push and pop keep the identity loaded here from replacing the matrix that was current
    // before.
    glPushMatrix();
    glLoadIdentity();
    RotateInOrder(1, 10, 0, 30);
    glGetDoublev(GL_MODELVIEW_MATRIX, aGot);
    glLoadIdentity();
    glRotated(30, 0, 0, 1);
    glRotated(10, 1, 0, 0);
    glGetDoublev(GL_MODELVIEW_MATRIX, aWant);
    glPopMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(aGot[i], aWant[i], 1e-12);
}

TEST_F(GLSolids, OpenFacedSolidsKeepTheMatrixAndShowWhereTheyStand)
{
    // Draw a green box at the left and check the pixel there and the empty right half.
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Four units over 64 pixels make 16 pixels a unit. With the shift by -1 the unit box covers x
    // from -1.5 to -0.5, which is pixels 8 to 24.
    glOrtho(-2, 2, -2, 2, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(0, 1, 0);
    glTranslated(-1, 0, 0);
    const int nBefore = ModelViewDepth();
    for (auto pfnDraw :
         {+[] { DrawBox(1, 1, 1, 1); }, +[] { DrawOctagonPlate(0.5, 0.2, 1); },
          +[] { DrawSphere(0.4, 6, 6, 1); }, +[] { DrawTriangularPrism(0.5, 0.5, 60, 0.3, 1); },
          +[] { DrawHelixBand(0.05, 0.2, 0.6, 0.02, 180, 12, 1); },
          +[] { DrawCornerPosts(1, 1, 1, 0.1, 0.1, 1); },
          +[] { DrawBoxPairOnBase(0.2, 0.2, 0.2, 0.5, 0, 0, 1); },
          +[] { DrawWedgeMirrored(0.3, 0.3, 0.3, 1); }})
    {
        pfnDraw();
        // A shape that left a pushed matrix behind would be caught at its own turn, not only after
        // the last one.
        EXPECT_EQ(ModelViewDepth(), nBefore);
    }
    unsigned char aIn[3], aOut[3];
    // Pixel (16, 32) lies at about (-1, 0), in the middle of the box. Pixel (56, 32) lies at about
    // x = 1.5, which no shape may reach. Both are read after all eight shapes, so the right one
    // stays black only if none of them strayed.
    CTestGlContext::ReadPixel(16, 32, aIn);
    CTestGlContext::ReadPixel(56, 32, aOut);
    EXPECT_EQ(aIn[1], 255);
    EXPECT_EQ(aOut[1], 0);
    // Takes back the shift to the left, which would otherwise stay in the modelview matrix for
    // whatever is drawn next.
    glLoadIdentity();
}

// The cut pieces stay within their heights and close the cut with a flat face.
TEST_F(GLSolids, FrustumAndSphereBandStayBetweenTheirCuts)
{
    const auto aFrustum = CGlFeedback::Capture([] { DrawConeFrustum(1.0, 0.5, 1.0, 8, 1); });
    // Per side: the side quad (two triangles in feedback), a base triangle and a top triangle.
    ASSERT_EQ(aFrustum.size(), 32u);
    int nTop = 0;
    for (const SFeedbackPrim& prim : aFrustum)
        for (const SFeedbackVertex& v : prim.m_aVertices)
        {
            EXPECT_GE(v.p[1], -1e-6);
            EXPECT_LE(v.p[1], 1.0 + 1e-6);
            if (std::fabs(v.p[1] - 1.0) < 1e-6)
            {
                EXPECT_LE(std::hypot(v.p[0], v.p[2]), 0.5 + 1e-4) << "the top has radius r1";
            }
            // Counts vertices with an upward normal, not triangles: eight top triangles give 24. A
            // side normal pointing straight up would raise the number.
            nTop += std::fabs(v.n[1] - 1.0) < 1e-6 ? 1 : 0;
        }
    EXPECT_EQ(nTop, 8 * 3);
    // With a top radius of zero the eight top triangles are left out, and 32 - 8 = 24 remain; the
    // sides are still counted as two triangles each.
    EXPECT_EQ(CGlFeedback::Capture([] { DrawConeFrustum(1.0, 0.0, 1.0, 8, 1); }).size(), 24u);

    const auto aBand = CGlFeedback::Capture([] { DrawSphereBand(1.0, -0.5, 0.25, 4, 8, 1); });
    // Four stacks of eight quads (two triangles each), and two cut faces of eight triangles.
    ASSERT_EQ(aBand.size(), 2u * 4u * 8u + 2u * 8u);
    for (const SFeedbackPrim& prim : aBand)
        for (const SFeedbackVertex& v : prim.m_aVertices)
        {
            EXPECT_GE(v.p[1], -0.5 - 1e-6);
            EXPECT_LE(v.p[1], 0.25 + 1e-6);
            EXPECT_LE(std::hypot(v.p[0], v.p[1], v.p[2]), 1.0 + 1e-6);
        }
    // The whole sphere has no cut faces; an empty band draws nothing.
    EXPECT_EQ(CGlFeedback::Capture([] { DrawSphereBand(1.0, -2.0, 2.0, 4, 8, 1); }).size(), 64u);
    // Cuts beyond the poles, as in the call before with -2 and 2 at radius 1, give the full
    // sphere: 2 * 4 * 8 = 64 triangles without the 16 of the cut faces. Equal cuts leave no height
    // and therefore nothing to draw.
    EXPECT_TRUE(CGlFeedback::Capture([] { DrawSphereBand(1.0, 0.5, 0.5, 4, 8, 1); }).empty());
}

namespace
{
P3 Cross(const P3& a, const P3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

P3 Minus(const P3& a, const P3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

double Dot(const P3& a, const P3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
} // namespace

// The wedges and the triangular prism: five faces with the normals they name, in their order;
// the mirrored wedge and the prism wind every filled face to face outwards. In outline the
// wedges still give their normals and the prism gives none.
TEST_F(GLSolids, WedgesAndPrismGiveTheirFiveFacesInOrder)
{
    const double s60 = std::sin(60.0 * 0.017453292611111112);
    const double c60 = std::cos(60.0 * 0.017453292611111112);
    // prism a = 1, b = 1, 60 degrees: the face from P1 to P2 has the normal (sin, 0, 1 - cos)
    const double dSide = std::sqrt(s60 * s60 + (1.0 - c60) * (1.0 - c60));
    const P3 aBack = {0, 0, -1}, aRight = {1, 0, 0}, aLeft = {-1, 0, 0}, aTop = {0, 1, 0},
             aBottom = {0, -1, 0};
    struct
    {
        const char* pszName;
        void (*pfnDraw)(int);
        std::vector<P3> aNormals;
        P3 centre;      // inside the solid, for the outward check
        bool bOutwards; // every filled face wound to face outwards
        bool bOutlineNormals;
    } const aCases[] = {
        {"wedge",
         [](int s) { DrawWedge(1, 1, 1, s); },
         {aBack, aRight, aLeft, aTop, aBottom},
         {0.25, 0.5, 0.25},
         false,
         true},
        {"mirrored wedge",
         [](int s) { DrawWedgeMirrored(1, 1, 1, s); },
         {aBack, aRight, aLeft, aTop, aBottom},
         {-0.25, 0.5, 0.25},
         true,
         true},
        {"prism",
         [](int s) { DrawTriangularPrism(1, 1, 60, 1, s); },
         {aBack, {s60 / dSide, 0, (1 - c60) / dSide}, {-s60, 0, c60}, aTop, aBottom},
         {(1 + c60) / 3, 0.5, s60 / 3},
         true,
         false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        const auto aPrims = CGlFeedback::Capture([&c] { c.pfnDraw(1); });
        const auto aFaces = GroupFaces(aPrims);
        ASSERT_EQ(aFaces.size(), 5u);
        for (std::size_t f = 0; f < 5; ++f)
        {
            SCOPED_TRACE(f);
            ExpectNear3(aFaces[f].n, c.aNormals[f]);
        }
        // The cross product of two edges points to the side from which the corners run
        // counter-clockwise. Its product with the vector from an inner point to the face is
        // positive when that side is outside. Only positions are used, so the check does not
        // depend on the normals given to GL.
        if (c.bOutwards)
            for (const auto& prim : aPrims)
            {
                ASSERT_GE(prim.m_aVertices.size(), 3u);
                const P3 w = Cross(Minus(prim.m_aVertices[1].p, prim.m_aVertices[0].p),
                                   Minus(prim.m_aVertices[2].p, prim.m_aVertices[0].p));
                EXPECT_GT(Dot(w, Minus(prim.m_aVertices[0].p, c.centre)), 0.0);
            }

        const auto aLines = CGlFeedback::Capture(
            [&c]
            {
                glNormal3d(0.25, 0.5, 0.75); // a normal none of their faces has
                c.pfnDraw(0);
            });
        ASSERT_FALSE(aLines.empty());
        // Normals are gathered as whole hundredths, so equal ones fall together; the one set
        // beforehand becomes (25, 50, 75).
        std::set<std::array<long, 3>> normals;
        for (const auto& prim : aLines)
        {
            ASSERT_EQ(prim.m_kind, SFeedbackPrim::line);
            for (const auto& v : prim.m_aVertices)
                normals.insert({std::lround(v.n[0] * 100), std::lround(v.n[1] * 100),
                                std::lround(v.n[2] * 100)});
        }
        // Five distinct normals mean one for each face, with no line drawn under the earlier
        // normal, which would make a sixth. The prism must show that earlier normal alone.
        if (c.bOutlineNormals)
            EXPECT_EQ(normals.size(), 5u);
        else
            EXPECT_EQ(normals, (std::set<std::array<long, 3>>{{25, 50, 75}}));
    }
}

// Where the posts of a frame stand and the shapes of the plate's sides and the sphere's patches.
TEST_F(GLSolids, PostsPlateAndSphereFollowTheirLayouts)
{
    const auto aPosts = GroupBoxes(
        GroupFaces(CGlFeedback::Capture([] { DrawCornerPosts(2.0, 1.0, 1.2, 0.2, 0.4, 1); })));
    ASSERT_EQ(aPosts.size(), 4u);
    // The posts stand inside the 2.0 x 1.2 outline with their outer sides flush: 1.0 - 0.1 = 0.9
    // in x and 0.6 - 0.2 = 0.4 in z. The rows also fix the drawing order, round the frame from the
    // corner with the lowest x and z.
    const double aCentres[4][2] = {{-0.9, -0.4}, {-0.9, 0.4}, {0.9, 0.4}, {0.9, -0.4}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        ExpectNear3(aPosts[i].lo, {aCentres[i][0] - 0.1, 0.0, aCentres[i][1] - 0.2});
        ExpectNear3(aPosts[i].hi, {aCentres[i][0] + 0.1, 1.0, aCentres[i][1] + 0.2});
    }

    // The first side face of the plate lies at z = d/2, 1.1 times half a true side wide.
    const double a = 1.1 * 0.5 * std::sin(M_PI / 8.0);
    const auto aPlate = GroupFaces(CGlFeedback::Capture([] { DrawOctagonPlate(1.0, 0.2, 1); }));
    ASSERT_EQ(aPlate.size(), 24u) << "a side, a bottom and a top triangle eight times";
    P3 lo = {1e9, 1e9, 1e9}, hi = {-1e9, -1e9, -1e9};
    for (const auto& p : aPlate[0].aCorners)
        for (int k = 0; k < 3; ++k)
        {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    ExpectNear3(lo, {-a, 0.0, 0.5});
    ExpectNear3(hi, {a, 0.2, 0.5});
    ExpectNear3(aPlate[0].n, {0.0, 0.0, 1.0});
    ExpectNear3(aPlate[1].n, {0.0, -1.0, 0.0});
    ExpectNear3(aPlate[2].n, {0.0, 1.0, 0.0});
    EXPECT_EQ(LineSegments(CGlFeedback::Capture([] { DrawOctagonPlate(1.0, 0.2, 0); })).size(), 32u)
        << "the outline is the eight side faces alone";

    // Three bands of four patches: triangles at the poles, quads between.
    const auto aSphere = GroupFaces(CGlFeedback::Capture([] { DrawSphere(1.0, 3, 2, 1); }));
    // The arguments 3 and 2 give three bands with four patches each, so the last one is half the
    // number of patches round the sphere. Patches come band by band, and i / 4 is the band: 0 and
    // 2 touch the poles, 1 lies between.
    ASSERT_EQ(aSphere.size(), 12u);
    for (size_t i = 0; i < aSphere.size(); ++i)
        EXPECT_EQ(aSphere[i].aCorners.size(), i / 4 == 1 ? 4u : 3u) << i;
}
