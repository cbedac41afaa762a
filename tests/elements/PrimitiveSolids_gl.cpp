// The primitive solids drawn in a real GL context: where each body lies, what the record decides
// about the body, and the world position recorded through the element frame chain, the same
// whether the solid is drawn or not.
#include "elements/EditLocation.h"
#include "elements/GL3DSGraphic.h"
#include "elements/GLGroup.h"
#include "elements/PrimitiveSolids.h"
#include "geometry/GLSolids.h"
#include "geometry/Vect3f.h"
#include "platform/Archive.h"
#include "tests/support/BitmapFixtures.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"
#include "tests/support/PngWriter.h"

#include <GL/gl.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <numbers>
#include <set>
#include <string>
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

// The lattice of a ball of radius dRadius centred on the origin with its poles on z: the
// meridians (distinct angles about z) and rings (distinct heights along z) of its corners off
// the poles, the primitives of another kind than eKind, and the worst miss of a corner's normal
// from the direction out of the centre.
struct SBallLattice
{
    std::size_t nMeridians = 0, nRings = 0, nOtherPrims = 0;
    double dWorstNormal = 0.0;
};

SBallLattice MeasureBall(const std::vector<SFeedbackPrim>& aPrims, double dRadius,
                         SFeedbackPrim::Kind eKind = SFeedbackPrim::polygon)
{
    std::vector<double> aMeridians, aRings;
    auto AddOnce = [](std::vector<double>& a, double d)
    {
        if (std::none_of(a.begin(), a.end(), [d](double e) { return std::fabs(e - d) < 1e-4; }))
            a.push_back(d);
    };
    SBallLattice lattice;
    for (const SFeedbackPrim& prim : aPrims)
    {
        lattice.nOtherPrims += prim.m_kind != eKind ? 1 : 0;
        for (const SFeedbackVertex& v : prim.m_aVertices)
        {
            if (std::fabs(v.p[2]) < dRadius - 1e-4)
            {
                AddOnce(aMeridians, std::atan2(v.p[1], v.p[0]));
                AddOnce(aRings, v.p[2]);
            }
            if (eKind == SFeedbackPrim::polygon)
                for (int k = 0; k < 3; ++k)
                    lattice.dWorstNormal =
                        std::max(lattice.dWorstNormal, std::fabs(v.n[k] - v.p[k] / dRadius));
        }
    }
    lattice.nMeridians = aMeridians.size();
    lattice.nRings = aRings.size();
    return lattice;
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
    // The sloping face runs from (Length, y, 0) to (0, y, Width), the full height.
    const std::vector<SFace> aWedgeFaces = GroupFaces(aWedge);
    EXPECT_EQ(std::count_if(aWedgeFaces.begin(), aWedgeFaces.end(),
                            [](const SFace& f)
                            {
                                return f.aCorners.size() == 4 &&
                                       std::all_of(f.aCorners.begin(), f.aCorners.end(),
                                                   [](const std::array<double, 3>& p) {
                                                       return std::fabs(p[0] / 2.0 + p[2] / 3.0 -
                                                                        1.0) < 1e-4;
                                                   });
                            }),
              1);
    cube.SetForm(2);
    EXPECT_TRUE(Capture(cube).empty());
    cube.SetCoordinate(1);
    EXPECT_FALSE(Capture(cube).empty()); // the axes marker alone

    CGLPyramid pyramid;
    ExpectBounds(Bounds(Capture(pyramid)), {-0.3, 0, -0.3}, {0.3, 0.6, 0.3});
    // A new prism is a solid column of 24 sides on its base plane.
    CGLPrism prism;
    const std::vector<SFeedbackPrim> aPrism = Capture(prism);
    ExpectBounds(Bounds(aPrism), {-0.3, 0, -0.3}, {0.3, 0.6, 0.3});
    const std::vector<SFace> aPrismFaces = GroupFaces(aPrism);
    EXPECT_EQ(std::count_if(aPrismFaces.begin(), aPrismFaces.end(),
                            [](const SFace& f) { return std::fabs(f.n[1]) < 1e-3; }),
              24);

    CGLSphere sphere;
    sphere.SetXScale(2.0f);
    ExpectBounds(Bounds(Capture(sphere)), {-0.6, -0.3, -0.3}, {0.6, 0.3, 0.3});

    // A smooth ball of 24 slices about its polar axis, which is z, and 10 stacks: 24 meridians
    // and 9 rings between the poles; every corner's normal points out of the centre.
    CGLSphere ball;
    const SBallLattice filled = MeasureBall(Capture(ball), 0.3);
    EXPECT_EQ(filled.nMeridians, 24u);
    EXPECT_EQ(filled.nRings, 9u);
    EXPECT_EQ(filled.nOtherPrims, 0u); // faces only
    EXPECT_LT(filled.dWorstNormal, 0.02);

    // The outline display draws the same ball as lines alone.
    SetOutlineDisplay(true);
    const SBallLattice outlined = MeasureBall(Capture(ball), 0.3, SFeedbackPrim::line);
    SetOutlineDisplay(false);
    EXPECT_EQ(outlined.nMeridians, 24u);
    EXPECT_EQ(outlined.nRings, 9u);
    EXPECT_EQ(outlined.nOtherPrims, 0u);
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
    // three quarters of it: 18 outer and 18 inner sides, and both cut ends closed
    const std::vector<SFace> aPipeFaces = GroupFaces(aPipe);
    EXPECT_EQ(std::count_if(aPipeFaces.begin(), aPipeFaces.end(),
                            [](const SFace& f) { return std::fabs(f.n[1]) < 1e-3; }),
              2 * 18 + 2);
    const SBoxBounds b = Bounds(aPipe);
    EXPECT_NEAR(b.hi[1], 0.6, 1e-3);
}

// A side count from a damaged file stays as read, but is drawn a bounded number of times round:
// the largest count would stall every frame for minutes.
TEST(PrimitiveSolidsDraw, AHugeStoredDivisionIsDrawnWithBoundedSides)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    const auto ReadWithDivision = [](CGLElement& element)
    {
        CArchive out;
        element.CGLElement::Serialize(out);
        out << std::int32_t{1} << std::int32_t{2147483647}; // version 1, the division
        CArchive in(out.GetBuffer());
        element.Serialize(in);
    };
    CGLPrism prism;
    ReadWithDivision(prism);
    EXPECT_EQ(prism.GetDivision(), 2147483647);
    const std::vector<SFace> aFaces = GroupFaces(Capture(prism));
    const auto nUpright = std::count_if(aFaces.begin(), aFaces.end(),
                                        [](const SFace& f) { return std::fabs(f.n[1]) < 1e-3; });
    EXPECT_GT(nUpright, 24);
    EXPECT_LE(nUpright, 4096);

    CGLPyramid pyramid;
    ReadWithDivision(pyramid);
    EXPECT_EQ(pyramid.GetDivision(), 2147483647);
    EXPECT_LE(Capture(pyramid).size(), 2u * 4096u + 8u);
}

// A cut count below zero from a damaged file stays as read, and the prism is drawn once round,
// closed, as with no cut: counted round again and again, the largest count stalled every frame.
TEST(PrimitiveSolidsDraw, ANegativeStoredCutDrawsTheWholeBodyOnce)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    for (const float fInner : {0.0f, 0.2f})
    {
        CGLPrism whole;
        whole.SetWidth(fInner);
        const std::size_t nWhole = Capture(whole).size();
        for (const int nCut : {-1, -100000})
        {
            CGLPrism source;
            source.SetWidth(fInner);
            source.m_nOpenSegments = nCut;
            CArchive out;
            source.Serialize(out);
            CGLPrism prism;
            CArchive in(out.GetBuffer());
            prism.Serialize(in);
            EXPECT_EQ(prism.m_nOpenSegments, nCut);
            const std::vector<SFeedbackPrim> aPrims = Capture(prism);
            EXPECT_EQ(aPrims.size(), nWhole) << fInner << " " << nCut;
            ExpectBounds(Bounds(aPrims), {-0.3, 0, -0.3}, {0.3, 0.6, 0.3});
        }
    }
}

void RegisterVehiclePictures(); // generated by qoremu_add_resources

// A prism given a picture from the resources (which turns its texture on) is a closed cylinder
// of 16 sides with the picture wrapped once about it, s falling from 1 at angle 0 by 1/16 a
// side, whatever its division, inner radius and cut; with the texture off it is its pipe again.
TEST(PrimitiveSolidsDraw, TexturedPrismIsASixteenSidedCylinderWithThePictureWrappedOnce)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    RegisterVehiclePictures();
    CGLPrism prism;
    prism.SetDivision(6);
    prism.SetWidth(0.2f);
    prism.m_nOpenSegments = 2;
    prism.LoadTextureResource(357);
    ASSERT_EQ(prism.GetTextureEnable(), 1);
    const std::vector<SFeedbackPrim> aPrims = Capture(prism);
    const std::vector<SFace> aFaces = GroupFaces(aPrims);
    EXPECT_EQ(std::count_if(aFaces.begin(), aFaces.end(),
                            [](const SFace& f) { return std::fabs(f.n[1]) < 1e-3; }),
              16);
    for (const SFeedbackPrim& prim : aPrims)
        for (const SFeedbackVertex& v : prim.m_aVertices)
        {
            const double r = std::hypot(v.p[0], v.p[2]);
            EXPECT_TRUE(r < 1e-4 || std::fabs(r - 0.3) < 1e-4) << r; // no inner wall
        }
    ExpectBounds(Bounds(aPrims), {-0.3, 0, -0.3}, {0.3, 0.6, 0.3});

    int nChecked = 0;
    for (const SFeedbackPrim& prim : CGlFeedback::Capture([&] { prism.Draw(nullptr); }, true))
    {
        // the sides only: the end caps carry no picture
        const bool bSide =
            std::any_of(prim.m_aVertices.begin(), prim.m_aVertices.end(),
                        [](const SFeedbackVertex& v) { return std::fabs(v.p[1]) < 1e-4; }) &&
            std::any_of(prim.m_aVertices.begin(), prim.m_aVertices.end(),
                        [](const SFeedbackVertex& v) { return std::fabs(v.p[1] - 0.6) < 1e-4; });
        for (const SFeedbackVertex& v : prim.m_aVertices)
        {
            if (!bSide)
                continue;
            const double a = std::atan2(v.p[2], v.p[0]);
            if (std::fabs(v.p[1] - 0.6) < 1e-4 && std::fabs(a - 2 * std::numbers::pi / 16) < 1e-4)
            {
                ++nChecked;
                EXPECT_NEAR(v.n[1], 1.0, 1e-4); // t at the top
                // the corner is the end of side 0 and the start of side 1: s 15/16 on both
                EXPECT_NEAR(v.n[0], 15.0 / 16.0, 1e-4);
            }
        }
    }
    EXPECT_GT(nChecked, 0);

    prism.SetTextureEnable(0);
    const std::vector<SFace> aPipe = GroupFaces(Capture(prism));
    EXPECT_EQ(std::count_if(aPipe.begin(), aPipe.end(),
                            [](const SFace& f) { return std::fabs(f.n[1]) < 1e-3; }),
              2 * 4 + 2); // outer and inner walls of 4 segments and the two cut ends
}

// A textured cube sends its picture again at every filled draw by the picture's depth: an 8-bit
// one through its palette's three colour maps with the colour mapping on, a 24-bit one as RGB
// with the mapping off again. Drawn as outlines it leaves the texture state as it found it.
TEST(PrimitiveSolidsDraw, TexturedCubeSendsItsPictureByDepthAndNotWhenOutlined)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    const auto dir = std::filesystem::temp_directory_path() / "qoremu_textured_cube";
    std::filesystem::create_directories(dir);
    const std::string strIndexed = WriteOneColourBmp(dir / "indexed.bmp", 8, 255, 128, 0);
    const std::string strRgb = WriteOneColourBmp(dir / "rgb.bmp", 24, 10, 200, 60);
    CGLCube cube;
    cube.SetTextureEnable(1);
    cube.SetTextureType(0); // the front face carries the picture
    struct
    {
        const char* pName;
        const std::string* pFile;
        GLboolean bMapped;
        std::array<int, 3> texel;
    } const aCases[] = {
        {"8 bits through the palette", &strIndexed, GL_TRUE, {255, 128, 0}},
        {"24 bits, mapping off again", &strRgb, GL_FALSE, {10, 200, 60}},
        {"8 bits again", &strIndexed, GL_TRUE, {255, 128, 0}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        cube.SetBmpFilePath(*c.pFile);
        cube.OnParametersChanged(); // the refresh loads the picture from its file
        ASSERT_TRUE(cube.GetTexture().IsDrawn());
        cube.Draw(nullptr);
        GLboolean bMapped = GL_FALSE;
        glGetBooleanv(GL_MAP_COLOR, &bMapped);
        EXPECT_EQ(bMapped, c.bMapped);
        const std::array<int, 3> texel = CurrentTexel();
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(texel[k], c.texel[k], 1) << k;
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    }

    // Outlined, the 24-bit picture is not sent: the 8-bit one stays, and so does the mapping.
    cube.SetBmpFilePath(strRgb);
    cube.OnParametersChanged();
    SetOutlineDisplay(true);
    cube.Draw(nullptr);
    SetOutlineDisplay(false);
    GLboolean bMapped = GL_FALSE;
    glGetBooleanv(GL_MAP_COLOR, &bMapped);
    EXPECT_EQ(bMapped, GL_TRUE);
    const std::array<int, 3> texel = CurrentTexel();
    EXPECT_NEAR(texel[0], 255, 1);
    EXPECT_NEAR(texel[1], 128, 1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glPixelTransferi(GL_MAP_COLOR, 0);
    std::filesystem::remove_all(dir);
}

// A textured cube of 2 x 1 x 3 keeps its box from its origin corner and shows the picture on the
// faces its face mode chooses: mode 1 the top (y = Height) alone, mode 4 none. A face that carries
// the picture gives its corners different texture coordinates; a plain one gives none of its own.
TEST(PrimitiveSolidsDraw, TexturedCubeShowsThePictureOnTheFacesItsFaceModeChooses)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    const auto dir = std::filesystem::temp_directory_path() / "qoremu_cube_faces";
    std::filesystem::create_directories(dir);
    CGLCube cube;
    cube.SetSize(2.0f, 3.0f, 1.0f); // length, width, height
    cube.SetBmpFilePath(WriteOneColourBmp(dir / "rgb.bmp", 24, 10, 200, 60));
    cube.OnParametersChanged();
    cube.SetTextureEnable(1);
    ASSERT_TRUE(cube.GetTexture().IsDrawn());
    for (int nMode : {1, 4})
    {
        SCOPED_TRACE(nMode);
        cube.SetTextureType(nMode);
        ExpectBounds(Bounds(Capture(cube)), {0, 0, 0}, {2, 1, 3});
        const auto aPrims = CGlFeedback::Capture(
            [&]
            {
                glTexCoord2d(9, 9);
                cube.Draw(nullptr);
            },
            true);
        ASSERT_FALSE(aPrims.empty());
        int nTextured = 0;
        for (const SFeedbackPrim& prim : aPrims)
        {
            const SFeedbackVertex& first = prim.m_aVertices.front();
            const bool bVaries = std::any_of(prim.m_aVertices.begin(), prim.m_aVertices.end(),
                                             [&first](const SFeedbackVertex& v) {
                                                 return std::fabs(v.n[0] - first.n[0]) > 1e-6 ||
                                                        std::fabs(v.n[1] - first.n[1]) > 1e-6;
                                             });
            if (!bVaries)
                continue;
            ++nTextured;
            for (const SFeedbackVertex& v : prim.m_aVertices)
                EXPECT_NEAR(v.p[1], 1.0, 1e-4) << "the picture lies on the top alone";
        }
        if (nMode == 1)
        {
            EXPECT_GT(nTextured, 0);
        }
        else
        {
            EXPECT_EQ(nTextured, 0);
        }
    }
    std::filesystem::remove_all(dir);
}

// Each solid is picked by its number, shows its axes marker in its second colour and its body in
// its first when its axes switch is on, and no marker while it belongs to a group.
TEST(PrimitiveSolidsDraw, SolidsArePickedByNumberAndShowTheMarkerInTheSecondColour)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CGLCube cube;
    CGLPrism prism;
    CGLPyramid pyramid;
    CGLSphere sphere;
    CGLGroup group;
    int nId = 40;
    for (CGLElement* p : std::initializer_list<CGLElement*>{&cube, &prism, &pyramid, &sphere})
    {
        SCOPED_TRACE(p->GetRuntimeClass()->m_lpszClassName);
        p->m_nId = ++nId;
        EXPECT_EQ(CapturePickNames([&] { p->Draw(nullptr); }), std::set<unsigned>{unsigned(nId)});
        p->SetColor1(1.0f, 0.0f, 0.0f);
        p->SetColor2(0.0f, 0.0f, 1.0f);
        // the count of vertices in the first colour and in the second
        const auto Colours = [p]
        {
            std::array<int, 2> an{0, 0};
            for (const SFeedbackPrim& prim : CGlFeedback::Capture([p] { p->Draw(nullptr); }, true))
                for (const SFeedbackVertex& v : prim.m_aVertices)
                {
                    if (v.c[0] > 0.9 && v.c[2] < 0.1)
                        ++an[0];
                    else if (v.c[2] > 0.9 && v.c[0] < 0.1)
                        ++an[1];
                    else
                        ADD_FAILURE() << "a vertex of neither colour";
                }
            return an;
        };
        const std::array<int, 2> plain = Colours();
        EXPECT_GT(plain[0], 0);
        EXPECT_EQ(plain[1], 0);
        p->SetCoordinate(1);
        const std::array<int, 2> marked = Colours();
        EXPECT_EQ(marked[0], plain[0]);
        EXPECT_GT(marked[1], 0);
        p->SetAttachedTo(&group);
        p->SetAttached(1);
        EXPECT_EQ(Colours(), plain);
        p->SetAttached(0);
        p->SetAttachedTo(nullptr);
    }
}

// A sphere made before placement version 2 stands 0.3 above its origin whatever its radius, and
// keeps standing so once written again (as version 3 with its placement version); later ones are
// centred on it.
TEST(PrimitiveSolidsDraw, OldSphereStandsHigher)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    struct
    {
        std::vector<std::int32_t> aRecord; // after the element part
        float fRadius;
        double dRaise;
    } const aCases[] = {
        {{1}, 0.3f, 0.3}, {{1}, 1.0f, 0.3},    {{3, 1}, 1.0f, 0.3},
        {{2}, 1.0f, 0.0}, {{3, 2}, 1.0f, 0.0}, {{3, 3}, 0.5f, 0.0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "record " << c.aRecord[0] << " radius " << c.fRadius);
        CGLSphere source;
        source.SetLength(c.fRadius);
        CArchive out;
        source.CGLElement::Serialize(out);
        for (const std::int32_t n : c.aRecord)
            out << n;
        CGLSphere sphere;
        CArchive in(out.GetBuffer());
        sphere.Serialize(in);
        const double r = c.fRadius;
        ExpectBounds(Bounds(Capture(sphere)), {-r, c.dRaise - r, -r}, {r, c.dRaise + r, r});

        CArchive again;
        sphere.Serialize(again);
        CGLSphere reread;
        CArchive in2(again.GetBuffer());
        reread.Serialize(in2);
        ExpectBounds(Bounds(Capture(reread)), {-r, c.dRaise - r, -r}, {r, c.dRaise + r, r});
    }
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

// The arrow's head (a triangular prism) and its shaft (a box) are lit from outside: every face
// carries a unit normal that points away from the body it bounds.
TEST(PrimitiveSolidsDraw, EditArrowFacesAreLitFromOutside)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CGLEditLocationArrow arrow; // 0.8 long, 0.5 wide, 0.06 high
    const double w = arrow.GetWidth();
    const std::vector<SFace> aFaces = GroupFaces(Capture(arrow));
    // The head lies from x = -w/2 to the tip at 0 and reaches w/2 sideways; the shaft, a third
    // of the width wide, lies behind it.
    auto IsHead = [w](const SFace& face)
    {
        return std::any_of(face.aCorners.begin(), face.aCorners.end(),
                           [w](const std::array<double, 3>& p)
                           { return p[0] > -w / 2 + 1e-4 || std::fabs(p[2]) > w / 6 + 1e-4; });
    };
    std::array<double, 3> aCentre[2] = {{0, 0, 0}, {0, 0, 0}};
    int anCorners[2] = {0, 0};
    for (const SFace& face : aFaces)
        for (const auto& p : face.aCorners)
        {
            const int nBody = IsHead(face) ? 0 : 1;
            for (int k = 0; k < 3; ++k)
                aCentre[nBody][k] += p[k];
            ++anCorners[nBody];
        }
    ASSERT_GT(anCorners[0], 0);
    ASSERT_GT(anCorners[1], 0);
    for (int nBody = 0; nBody < 2; ++nBody)
        for (int k = 0; k < 3; ++k)
            aCentre[nBody][k] /= anCorners[nBody];
    int anFaces[2] = {0, 0};
    for (const SFace& face : aFaces)
    {
        const int nBody = IsHead(face) ? 0 : 1;
        ++anFaces[nBody];
        std::array<double, 3> mid{0, 0, 0};
        for (const auto& p : face.aCorners)
            for (int k = 0; k < 3; ++k)
                mid[k] += p[k] / static_cast<double>(face.aCorners.size());
        double dOut = 0.0, dLength = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            dOut += face.n[k] * (mid[k] - aCentre[nBody][k]);
            dLength += face.n[k] * face.n[k];
        }
        const char* pszBody = nBody == 0 ? "head" : "shaft";
        EXPECT_GT(dOut, 0.0) << pszBody << " face at " << mid[0] << ", " << mid[1] << ", " << mid[2]
                             << " faces inwards";
        EXPECT_NEAR(std::sqrt(dLength), 1.0, 0.02)
            << pszBody << " face at " << mid[0] << ", " << mid[1] << ", " << mid[2];
    }
    EXPECT_EQ(anFaces[0], 5) << "top, bottom and three sides";
    EXPECT_EQ(anFaces[1], 6);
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
