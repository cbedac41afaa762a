// The primitive solids drawn in a real GL context: where each body lies, what the record decides
// about the body, and the world position the draw records through the element frame chain.
#include "elements/PrimitiveSolids.h"
#include "geometry/Vect3f.h"
#include "platform/Archive.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
std::vector<SFeedbackPrim> Capture(CGLElement& element)
{
    return CGlFeedback::Capture([&] { element.Draw(nullptr); });
}

SBoxBounds Bounds(const std::vector<SFeedbackPrim>& aPrims)
{
    SBoxBounds b;
    for (const SFeedbackPrim& prim : aPrims)
        for (const SFeedbackVertex& v : prim.m_aVertices)
            for (int k = 0; k < 3; ++k)
            {
                b.lo[k] = std::min(b.lo[k], v.p[k]);
                b.hi[k] = std::max(b.hi[k], v.p[k]);
            }
    return b;
}

void ExpectBounds(const SBoxBounds& b, std::array<double, 3> lo, std::array<double, 3> hi)
{
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(b.lo[k], lo[k], 1e-3) << k;
        EXPECT_NEAR(b.hi[k], hi[k], 1e-3) << k;
    }
}

class CHolder : public CGLElement
{
};
} // namespace

TEST(PrimitiveSolidsDraw, BodiesLieWhereTheirSizesSay)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CGLCube cube;
    cube.SetSize(2.0f, 3.0f, 1.0f); // length, width, height
    ExpectBounds(Bounds(Capture(cube)), {0, 0, 0}, {2, 1, 3});
    cube.SetForm(1);
    const std::vector<SFeedbackPrim> aWedge = Capture(cube);
    EXPECT_FALSE(aWedge.empty());
    ExpectBounds(Bounds(aWedge), {0, 0, 0}, {2, 1, 3});
    EXPECT_LT(GroupFaces(aWedge).size(), 6u);
    cube.SetForm(2);
    EXPECT_TRUE(Capture(cube).empty());
    cube.SetCoordinate(1);
    EXPECT_FALSE(Capture(cube).empty()); // the axes marker alone

    CGLPyramid pyramid;
    ExpectBounds(Bounds(Capture(pyramid)), {-0.3, 0, -0.3}, {0.3, 0.6, 0.3});

    CGLSphere sphere;
    sphere.SetXScale(2.0f);
    ExpectBounds(Bounds(Capture(sphere)), {-0.6, -0.3, -0.3}, {0.6, 0.3, 0.3});
}

TEST(PrimitiveSolidsDraw, PrismDrawsItsStoredDivisionAndItsCut)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CGLPrism source;
    CArchive out;
    source.CGLElement::Serialize(out);
    out << std::int32_t{1} << std::int32_t{40};
    CGLPrism prism;
    CArchive in(out.GetBuffer());
    prism.Serialize(in);
    const std::vector<SFace> aFaces = GroupFaces(Capture(prism));
    EXPECT_EQ(std::count_if(aFaces.begin(), aFaces.end(),
                            [](const SFace& f) { return std::fabs(f.n[1]) < 1e-3; }),
              40); // upright sides

    // A pipe cut by 6 of 24 segments draws less than the whole pipe.
    CGLPrism pipe;
    pipe.SetWidth(0.2f);
    const std::size_t nWhole = Capture(pipe).size();
    pipe.m_nOpenSegments = 6;
    const std::vector<SFeedbackPrim> aPipe = Capture(pipe);
    EXPECT_LT(aPipe.size(), nWhole);
    EXPECT_GT(aPipe.size(), nWhole / 2);
    const SBoxBounds b = Bounds(aPipe);
    EXPECT_NEAR(b.hi[1], 0.6, 1e-3);
}

TEST(PrimitiveSolidsDraw, OldSphereStandsHigher)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CGLSphere source;
    CArchive out;
    source.CGLElement::Serialize(out);
    out << std::int32_t{1};
    CGLSphere sphere;
    CArchive in(out.GetBuffer());
    sphere.Serialize(in);
    ExpectBounds(Bounds(Capture(sphere)), {-0.3, 0.0, -0.3}, {0.3, 0.6, 0.3});
}

TEST(PrimitiveSolidsDraw, WorldPositionRecordedWhenSelectedOrRefreshed)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CHolder holder;
    holder.SetPosition(1.0f, 0.0f, 2.0f);
    holder.m_fRotationZ = 90.0f; // about the height axis
    CGLSphere sphere;
    sphere.m_pParentDevice = &holder;
    sphere.SetPlacedDevice(0);
    sphere.SetPosition(1.0f, 0.5f, 0.0f);
    ASSERT_TRUE(sphere.IsChanged());
    Capture(sphere);
    float x = 0, h = 0, z = 0;
    sphere.GetLabelPosition(&x, &h, &z);
    CVect3f expected(0.0, 0.0, 0.0);
    sphere.LocalToWorld(expected);
    EXPECT_NEAR(x, expected.x, 1e-5);
    EXPECT_NEAR(h, 0.5, 1e-5);
    EXPECT_NEAR(z, expected.z, 1e-5);
    EXPECT_NEAR(x, 1.0, 1e-5); // turned a quarter about the height axis
    EXPECT_NEAR(z, 2.0 + 1.0 * -1.0, 1e-5);

    // Neither selected nor refreshed: the last recording stays after the holder moved.
    holder.SetPosition(5.0f, 0.0f, 5.0f);
    Capture(sphere);
    float x2 = 0, h2 = 0, z2 = 0;
    sphere.GetLabelPosition(&x2, &h2, &z2);
    EXPECT_EQ(x2, x);
    EXPECT_EQ(z2, z);
    sphere.SetChanged(true);
    Capture(sphere);
    sphere.GetLabelPosition(&x2, &h2, &z2);
    EXPECT_NE(x2, x);
}

TEST(PrimitiveSolidsDraw, TiltedCubeFrameMatchesItsDraw)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CHolder holder;
    holder.SetPosition(0.5f, 0.2f, -0.5f);
    holder.m_fRotationX = 20.0f;
    CGLCube cube;
    cube.m_pParentDevice = &holder;
    cube.SetPlacedDevice(0);
    cube.SetSize(1.0f, 2.0f, 0.5f);
    cube.SetPosition(1.0f, 0.3f, -1.0f);
    cube.m_fRotationX = 30.0f;
    cube.m_fRotationZ = 45.0f;
    cube.m_fRotationY = 10.0f;
    double m[16];
    cube.BuildFrameMatrix(m);
    // The cube drawn inside its holder's frame, as a parent draws its children.
    const std::vector<SFeedbackPrim> aPrims = CGlFeedback::Capture(
        [&]
        {
            glPushMatrix();
            glTranslatef(0.5f, 0.2f, -0.5f); // the holder: X, height, Y
            glRotatef(20.0f, 1.0f, 0.0f, 0.0f);
            cube.Draw(nullptr);
            glPopMatrix();
        });
    ASSERT_FALSE(aPrims.empty());
    for (const SFeedbackPrim& prim : aPrims)
        for (const SFeedbackVertex& v : prim.m_aVertices)
        {
            double dBest = 1e9;
            for (int i = 0; i < 8; ++i)
            {
                const double c[3] = {(i & 1) ? 1.0 : 0.0, (i & 2) ? 0.5 : 0.0, (i & 4) ? 2.0 : 0.0};
                double d = 0;
                for (int k = 0; k < 3; ++k)
                {
                    const double w = m[k] * c[0] + m[4 + k] * c[1] + m[8 + k] * c[2] + m[12 + k];
                    d += (w - v.p[k]) * (w - v.p[k]);
                }
                dBest = std::min(dBest, d);
            }
            EXPECT_LT(dBest, 1e-8);
        }
}
