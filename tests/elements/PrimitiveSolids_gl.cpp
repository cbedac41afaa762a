// The primitive solids drawn in a real GL context: where each body lies, what the record decides
// about the body, and the world position recorded through the element frame chain, the same
// whether the solid is drawn or not.
#include "elements/EditLocation.h"
#include "elements/GL3DSGraphic.h"
#include "elements/PrimitiveSolids.h"
#include "geometry/Vect3f.h"
#include "platform/Archive.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"
#include "tests/support/PngWriter.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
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

    // A smooth ball of 24 slices about its polar axis, which is z, and 10 stacks: 24 meridians
    // and 9 rings between the poles; every corner's normal points out of the centre.
    CGLSphere ball;
    std::vector<double> aMeridians, aRings;
    auto AddOnce = [](std::vector<double>& a, double d)
    {
        if (std::none_of(a.begin(), a.end(), [d](double e) { return std::fabs(e - d) < 1e-4; }))
            a.push_back(d);
    };
    double dWorstNormal = 0.0;
    for (const SFeedbackPrim& prim : Capture(ball))
        for (const SFeedbackVertex& v : prim.m_aVertices)
        {
            if (std::fabs(v.p[2]) < 0.3 - 1e-4)
            {
                AddOnce(aMeridians, std::atan2(v.p[1], v.p[0]));
                AddOnce(aRings, v.p[2]);
            }
            for (int k = 0; k < 3; ++k)
                dWorstNormal = std::max(dWorstNormal, std::fabs(v.n[k] - v.p[k] / 0.3));
        }
    EXPECT_EQ(aMeridians.size(), 24u);
    EXPECT_EQ(aRings.size(), 9u);
    EXPECT_LT(dWorstNormal, 0.02);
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

// The world position a solid answers, read with and without a frame drawn before each reading:
// drawing records nothing, so both answer alike.
TEST(PrimitiveSolidsDraw, WorldPositionRecordedWhenSelectedOrRefreshed)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    for (const bool bDrawn : {false, true})
    {
        SCOPED_TRACE(bDrawn ? "drawn before each reading" : "never drawn");
        CHolder holder;
        holder.SetPosition(1.0f, 0.0f, 2.0f);
        holder.m_fRotationZ = 90.0f; // about the height axis
        CGLSphere sphere;
        sphere.m_pParentDevice = &holder;
        sphere.SetPlacedDevice(0);
        sphere.SetPosition(1.0f, 0.5f, 0.0f);
        ASSERT_TRUE(sphere.IsChanged());
        const auto Read = [&](float* pX, float* pH, float* pZ)
        {
            if (bDrawn)
                Capture(sphere);
            sphere.GetLabelPosition(pX, pH, pZ);
        };
        float x = 0, h = 0, z = 0;
        Read(&x, &h, &z);
        CVect3f expected(0.0, 0.0, 0.0);
        sphere.LocalToWorld(expected);
        EXPECT_NEAR(x, expected.x, 1e-5);
        EXPECT_NEAR(h, 0.5, 1e-5);
        EXPECT_NEAR(z, expected.z, 1e-5);
        EXPECT_NEAR(x, 1.0, 1e-5); // turned a quarter about the height axis
        EXPECT_NEAR(z, 2.0 + 1.0 * -1.0, 1e-5);

        // Neither selected nor refreshed: the last recording stays after the holder moved.
        holder.SetPosition(5.0f, 0.0f, 5.0f);
        float x2 = 0, h2 = 0, z2 = 0;
        Read(&x2, &h2, &z2);
        EXPECT_EQ(x2, x);
        EXPECT_EQ(z2, z);
        sphere.SetChanged(true);
        Read(&x2, &h2, &z2);
        EXPECT_NE(x2, x);

        // Selected, it follows its holder at every reading.
        sphere.SetSelected(1);
        holder.SetPosition(7.0f, 0.0f, 5.0f);
        float x3 = 0, h3 = 0, z3 = 0;
        Read(&x3, &h3, &z3);
        CVect3f now(0.0, 0.0, 0.0);
        sphere.LocalToWorld(now);
        EXPECT_NEAR(x3, now.x, 1e-5);
        EXPECT_NEAR(z3, now.z, 1e-5);
        EXPECT_NE(x3, x2);
    }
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

void RegisterBuiltInMeshes(); // generated by qoremu_add_resources

// Each primitive, the location-edit box and arrow and a built-in mesh side by side, each in a
// colour of its own: the picture shows every one of them in its own column.
TEST(PrimitiveSolidsDraw, ScreenshotShowsEachPrimitive)
{
    const int nW = 512, nH = 160;
    ASSERT_TRUE(CTestGlContext::MakeCurrent(nW, nH));
    RegisterBuiltInMeshes();
    CGLCube cube;
    cube.SetSize(0.5f, 0.5f, 0.5f);
    CGLPrism prism;
    CGLPyramid pyramid;
    CGLSphere sphere;
    CGLEditLocationBox box(0, 0, 0, "EDIT_1", "", 1, 0.5f, 0.4f, 0.5f, 1, 0, 1, nullptr, nullptr);
    CGLEditLocationArrow arrow;
    arrow.SetColor1(0.0f, 1.0f, 1.0f);
    CGL3DSGraphic mesh;
    ASSERT_EQ(mesh.LoadFromResource(472, "CAD3DS"), 0);
    mesh.SetMeshScale(0.019f, 0.019f, 0.019f); // the worker's figure scale
    // Element, centre of its column, colour class (r, g, b high or low; -1 = any).
    struct SShown
    {
        CGLElement* pElement;
        float x;
        std::array<int, 3> colour;
    } const aShown[] = {
        {&cube, -3.0f, {1, 0, 0}},   {&prism, -2.0f, {0, 1, 0}}, {&pyramid, -1.0f, {0, 0, 1}},
        {&sphere, 0.0f, {1, 1, 0}},  {&box, 1.0f, {1, 0, 1}},    {&arrow, 2.0f, {0, 1, 1}},
        {&mesh, 3.0f, {-1, -1, -1}},
    };
    prism.SetColor1(0.0f, 1.0f, 0.0f);
    pyramid.SetColor1(0.0f, 0.0f, 1.0f);
    sphere.SetColor1(1.0f, 1.0f, 0.0f);
    cube.SetColor1(1.0f, 0.0f, 0.0f);
    // The cube and the box stand on their origin corner, the others on their centre.
    cube.SetPosition(-3.25f, 0.0f, -0.25f);
    box.SetPosition(1.0f, 0.0f, 0.0f);
    for (const SShown& shown : aShown)
        if (shown.pElement != &cube && shown.pElement != &box)
            shown.pElement->SetPosition(shown.x, shown.pElement == &sphere ? 0.3f : 0.0f, 0.0f);
    arrow.SetPosition(2.4f, 0.0f, 0.0f); // its head's tip at the position, pointing along +x
    mesh.SetPosition(3.0f, 0.5f, 0.0f);

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-3.6, 3.6, -0.6, 1.45, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(30, 1, 0, 0);
    for (const SShown& shown : aShown)
    {
        // The mesh shows its own materials under a light; the solids their plain colours.
        if (shown.pElement == &mesh)
        {
            glEnable(GL_LIGHTING);
            glEnable(GL_LIGHT0);
        }
        shown.pElement->Draw(nullptr);
        glDisable(GL_LIGHTING);
    }
    glFinish();
    glDisable(GL_DEPTH_TEST);
    glLoadIdentity();
    const auto aRgb = ReadBackBufferRgb(nW, nH);
    std::filesystem::create_directories("screenshots");
    EXPECT_TRUE(WritePngRgb("screenshots/primitive_solids.png", nW, nH, aRgb));

    for (const SShown& shown : aShown)
    {
        SCOPED_TRACE(shown.x);
        const int nFrom = static_cast<int>((shown.x - 0.45 + 3.6) / 7.2 * nW);
        const int nTo = static_cast<int>((shown.x + 0.45 + 3.6) / 7.2 * nW);
        int nPixels = 0;
        for (int y = 0; y < nH; ++y)
            for (int x = nFrom; x < nTo; ++x)
            {
                const std::uint8_t* p = &aRgb[3 * (static_cast<std::size_t>(y) * nW + x)];
                bool bMatch = p[0] + p[1] + p[2] > 60;
                for (int k = 0; k < 3; ++k)
                    if (shown.colour[k] == 1)
                        bMatch = bMatch && p[k] > 120;
                    else if (shown.colour[k] == 0)
                        bMatch = bMatch && p[k] < 60;
                nPixels += bMatch ? 1 : 0;
            }
        EXPECT_GT(nPixels, 400);
    }
}
