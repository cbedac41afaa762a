// The textured, open and hollow solids of the drawing library in a real GL context: which faces
// carry the picture and where it lies on them, what each cut leaves and closes, and what the
// outline display leaves of the texture state.
#include "geometry/Dib.h"
#include "geometry/TexturedSolids.h"
#include "tests/support/BitmapFixtures.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"

#include <GL/gl.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace
{
class TexturedSolids : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(CTestGlContext::MakeCurrent()); }
};

using SPoint = std::array<double, 3>;

bool Near(const SPoint& a, const SPoint& b)
{
    return std::fabs(a[0] - b[0]) < 1e-4 && std::fabs(a[1] - b[1]) < 1e-4 &&
           std::fabs(a[2] - b[2]) < 1e-4;
}

// One corner of a drawn face: where it lies and its texture coordinates (s, t).
struct SCorner
{
    SPoint p;
    double s, t;
};

// The faces of a drawing by their normal, each with its corners' texture coordinates: the drawing
// is captured twice (normals, then texture coordinates) and the primitives paired in order. The
// texture coordinate (9, 9) is set before the drawing, so a face that gives none keeps it.
std::vector<std::pair<SPoint, std::vector<SCorner>>>
FacesWithTexCoords(const std::function<void()>& fnDraw)
{
    const auto Draw = [&]
    {
        glTexCoord2d(9, 9);
        fnDraw();
    };
    const std::vector<SFeedbackPrim> aLit = CGlFeedback::Capture(Draw);
    const std::vector<SFeedbackPrim> aTex = CGlFeedback::Capture(Draw, true);
    std::vector<std::pair<SPoint, std::vector<SCorner>>> faces;
    if (aLit.size() != aTex.size())
    {
        ADD_FAILURE() << "the two captures differ";
        return faces;
    }
    for (std::size_t i = 0; i < aLit.size(); ++i)
    {
        const SPoint n = aLit[i].m_aVertices.at(0).n;
        if (faces.empty() || !Near(faces.back().first, n))
            faces.push_back({n, {}});
        for (const SFeedbackVertex& v : aTex[i].m_aVertices)
        {
            bool bKnown = false;
            for (const SCorner& c : faces.back().second)
                bKnown = bKnown || Near(c.p, v.p);
            if (!bKnown)
                faces.back().second.push_back({v.p, v.n[0], v.n[1]});
        }
    }
    return faces;
}

} // namespace

// The box from the origin corner to (1, 2, 3): each face mode puts the whole picture on its faces
// with the corners' (s, t) of the face table; the other faces stay plain quads that give no
// texture coordinate. Mode 1 draws five plain faces and the textured top at y = 2, whose (0, 0)
// lies at (0, 2, 3).
TEST_F(TexturedSolids, TheFaceModeChoosesTheFacesThatCarryThePicture)
{
    const SPoint O{0, 0, 0}, c0{0, 2, 0}, c1{1, 2, 0}, c2{1, 0, 0}, c3{1, 2, 3}, c4{1, 0, 3},
        c5{0, 0, 3}, c6{0, 2, 3};
    enum
    {
        back,
        right,
        front,
        left,
        top,
        bottom
    };
    struct SFaceCase
    {
        int k;    // the axis the face lies across
        double d; // at this coordinate
        std::array<SCorner, 4> corners;
    };
    const SFaceCase aFaces[6] = {
        {2, 0, {{{c2, 0, 0}, {O, 1, 0}, {c0, 1, 1}, {c1, 0, 1}}}},
        {0, 1, {{{c4, 0, 0}, {c2, 1, 0}, {c1, 1, 1}, {c3, 0, 1}}}},
        {2, 3, {{{c5, 0, 0}, {c4, 1, 0}, {c3, 1, 1}, {c6, 0, 1}}}},
        {0, 0, {{{O, 0, 0}, {c5, 1, 0}, {c6, 1, 1}, {c0, 0, 1}}}},
        {1, 2, {{{c6, 0, 0}, {c3, 1, 0}, {c1, 1, 1}, {c0, 0, 1}}}},
        {1, 0, {{{c4, 0, 0}, {c5, 1, 0}, {O, 1, 1}, {c2, 0, 1}}}},
    };
    struct
    {
        int nMode;
        std::array<bool, 6> textured;
    } const aModes[] = {
        {0, {false, false, true, false, false, false}},
        {1, {false, false, false, false, true, false}},
        {2, {true, true, true, true, false, false}},
        {3, {true, true, true, true, true, true}},
        {5, {false, false, false, false, false, false}},
        {-1, {false, false, false, false, false, false}},
    };
    CDib picture; // none to send: the faces are drawn just the same
    float aMap[256] = {};
    for (const auto& m : aModes)
    {
        SCOPED_TRACE(m.nMode);
        const auto faces = FacesWithTexCoords(
            [&] { DrawTexturedCornerBox(1, 2, 3, 1, picture, aMap, aMap, aMap, m.nMode); });
        ASSERT_EQ(faces.size(), 6u);
        // A plain face gives no texture coordinate: its corners keep the last one given, the
        // (9, 9) set before the call, or (0, 1) of the last corner of a textured face before it.
        std::array<double, 2> carried{9.0, 9.0};
        for (int f = back; f <= bottom; ++f)
        {
            SCOPED_TRACE(f);
            const SFaceCase& expected = aFaces[f];
            // faces come in the order back, right, front, left, top, bottom
            const std::vector<SCorner>& drawn = faces[static_cast<std::size_t>(f)].second;
            ASSERT_EQ(drawn.size(), 4u);
            for (const SCorner& c : drawn)
                EXPECT_NEAR(c.p[expected.k], expected.d, 1e-4);
            for (const SCorner& want : expected.corners)
            {
                const SCorner* pGot = nullptr;
                for (const SCorner& c : drawn)
                    if (Near(c.p, want.p))
                        pGot = &c;
                ASSERT_NE(pGot, nullptr) << want.p[0] << ", " << want.p[1] << ", " << want.p[2];
                EXPECT_DOUBLE_EQ(pGot->s, m.textured[f] ? want.s : carried[0]);
                EXPECT_DOUBLE_EQ(pGot->t, m.textured[f] ? want.t : carried[1]);
            }
            if (m.textured[f])
                carried = {0.0, 1.0};
        }
    }
}

// The picture reaches the face the mode chooses, and only that one; a mode that chooses none
// still sends the picture, and a face it does not choose shows the plain colour.
TEST_F(TexturedSolids, TheChosenFaceShowsThePictureAndAnUnchosenModeStillSendsIt)
{
    const auto dir = std::filesystem::temp_directory_path() / "qoremu_textured_faces";
    std::filesystem::create_directories(dir);
    const CDib green(WriteOneColourBmp(dir / "green.bmp", 24, 0, 255, 0));
    ASSERT_EQ(green.GetBitCount(), 24);
    const CDib red(WriteOneColourBmp(dir / "red.bmp", 24, 255, 0, 0));
    float aMap[256] = {};
    const int n = 64;
    struct
    {
        int nMode;
        std::array<int, 3> centre; // the colour in the middle of the front face
    } const aCases[] = {{0, {0, 255, 0}}, {1, {0, 0, 255}}, {5, {0, 0, 255}}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nMode);
        // the red picture is sent first: the box's own replaces it
        DrawTexturedCornerBox(1, 1, 1, 1, red, aMap, aMap, aMap, 0);
        ASSERT_EQ(CurrentTexel()[0], 255);
        glViewport(0, 0, n, n);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslated(-0.5, -0.5, 0);
        glColor3f(0, 0, 1);
        DrawTexturedCornerBox(1, 1, 1, 1, green, aMap, aMap, aMap, c.nMode);
        glLoadIdentity();
        unsigned char rgb[3];
        CTestGlContext::ReadPixel(32, 32, rgb);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(rgb[k], c.centre[k], 2) << k;
        const std::array<int, 3> texel = CurrentTexel();
        EXPECT_EQ(texel[0], 0);
        EXPECT_EQ(texel[1], 255);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    }
    std::filesystem::remove_all(dir);
}

// Drawn as outlines, neither textured solid sends its picture nor turns texturing or the colour
// mapping on or off: the 8-bit picture and the mapping sent before stay.
TEST_F(TexturedSolids, OutlinesLeaveTheTextureStateAsTheyFoundIt)
{
    const auto dir = std::filesystem::temp_directory_path() / "qoremu_textured_outlines";
    std::filesystem::create_directories(dir);
    const CDib indexed(WriteOneColourBmp(dir / "indexed.bmp", 8, 255, 128, 0));
    const CDib rgb(WriteOneColourBmp(dir / "rgb.bmp", 24, 10, 200, 60));
    ASSERT_EQ(indexed.GetBitCount(), 8);
    float aRed[256] = {}, aGreen[256] = {}, aBlue[256] = {};
    aRed[5] = 1.0f;
    aGreen[5] = 128.0f / 255.0f;
    const std::function<void(int)> aDraws[] = {
        [&](int nSolid) { DrawTexturedCornerBox(1, 1, 1, nSolid, rgb, aRed, aGreen, aBlue, 3); },
        [&](int nSolid) { DrawTexturedTube(1, 1, 8, nSolid, rgb, aRed, aGreen, aBlue); },
    };
    for (const auto& fnDraw : aDraws)
    {
        ASSERT_TRUE(UploadDibTexture(indexed, aRed, aGreen, aBlue));
        const auto aPrims = CGlFeedback::Capture([&] { fnDraw(0); });
        ASSERT_FALSE(aPrims.empty());
        for (const SFeedbackPrim& prim : aPrims)
            EXPECT_EQ(prim.m_kind, SFeedbackPrim::line);
        GLboolean bMapped = GL_FALSE;
        glGetBooleanv(GL_MAP_COLOR, &bMapped);
        EXPECT_EQ(bMapped, GL_TRUE);
        const std::array<int, 3> texel = CurrentTexel();
        EXPECT_EQ(texel[0], 255);
        EXPECT_NEAR(texel[1], 128, 1);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        // filled, the 24-bit picture is sent and the mapping turned off
        fnDraw(1);
        glGetBooleanv(GL_MAP_COLOR, &bMapped);
        EXPECT_EQ(bMapped, GL_FALSE);
        EXPECT_EQ(CurrentTexel()[1], 200);
    }
    glPixelTransferi(GL_MAP_COLOR, 0);
    std::filesystem::remove_all(dir);
}

// A textured cylinder of 4 sides wraps the picture once about it from s = 1 at angle 0: the first
// side runs from 1 to 0.75, the last from 0.25 to 0, t from 0 at the base to 1 at the top.
TEST_F(TexturedSolids, TheTexturedTubeWrapsThePictureOnceAboutItsSide)
{
    CDib picture;
    float aMap[256] = {};
    const auto faces =
        FacesWithTexCoords([&] { DrawTexturedTube(2, 3, 4, 1, picture, aMap, aMap, aMap); });
    std::vector<std::pair<double, double>> sides; // s at angle a0 and at a1 of each side
    for (const auto& [n, corners] : faces)
    {
        if (std::fabs(n[1]) > 1e-3)
            continue; // an end cap
        ASSERT_EQ(corners.size(), 4u);
        double s0 = -1, s1 = -1;
        for (const SCorner& c : corners)
        {
            EXPECT_DOUBLE_EQ(c.t, c.p[1] > 1.5 ? 1.0 : 0.0);
            const double a = std::atan2(c.p[2], c.p[0]);
            const int nSide = static_cast<int>(sides.size());
            const bool bStart = std::fabs(std::remainder(a - nSide * std::numbers::pi / 2,
                                                         2 * std::numbers::pi)) < 1e-4;
            (bStart ? s0 : s1) = c.s;
        }
        sides.push_back({s0, s1});
    }
    ASSERT_EQ(sides.size(), 4u);
    const double aExpected[4][2] = {{1.0, 0.75}, {0.75, 0.5}, {0.5, 0.25}, {0.25, 0.0}};
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_DOUBLE_EQ(sides[i].first, aExpected[i][0]) << i;
        EXPECT_DOUBLE_EQ(sides[i].second, aExpected[i][1]) << i;
    }
}

// A cylinder of radius 3, height 5 and 4 sides with the last segments cut away: the sides left run
// from angle 0, the cut is closed in the plane z = 0 on the +x side (before the first segment)
// and in the plane through the axis at the end of the last one, both faces with the normal
// (0, 0, 1); one segment left is closed before it only; nothing is left of 4 or more cut away.
// The pipe of inner radius 2 closes its cut between its walls the same way.
TEST_F(TexturedSolids, OpenTubesCloseTheirCutWhereTheSidesEnd)
{
    struct
    {
        bool bPipe;
        int nOpen;
        std::size_t nSides;       // upright walls left (outer and inner for the pipe)
        std::vector<SPoint> cut0; // the face before the first segment, or none
        std::vector<SPoint> cutN; // the face before the last segment, or none
    } const aCases[] = {
        {false,
         1,
         3,
         {{0, 0, 0}, {0, 5, 0}, {3, 5, 0}, {3, 0, 0}},
         {{0, 5, 0}, {0, 0, 0}, {0, 0, -3}, {0, 5, -3}}},
        {false, 3, 1, {{0, 0, 0}, {0, 5, 0}, {3, 5, 0}, {3, 0, 0}}, {}},
        {false, 4, 0, {}, {}},
        {false, 6, 0, {}, {}},
        {true,
         1,
         6,
         {{3, 0, 0}, {2, 0, 0}, {2, 5, 0}, {3, 5, 0}},
         {{0, 0, -3}, {0, 5, -3}, {0, 5, -2}, {0, 0, -2}}},
        {true, 3, 2, {{3, 0, 0}, {2, 0, 0}, {2, 5, 0}, {3, 5, 0}}, {}},
        {true, 4, 0, {}, {}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message()
                     << (c.bPipe ? "pipe" : "cylinder") << ", " << c.nOpen << " cut away");
        std::array<double, 16> before{}, after{};
        const auto aPrims = CGlFeedback::Capture(
            [&]
            {
                before = CurrentModelView();
                if (c.bPipe)
                    DrawOpenHollowTube(3, 2, 5, 4, c.nOpen, 1);
                else
                    DrawOpenTube(3, 5, 4, c.nOpen, 1);
                after = CurrentModelView();
            });
        EXPECT_EQ(before, after);
        const std::vector<SFace> faces = GroupFaces(aPrims);
        std::vector<const SFace*> cuts;
        std::size_t nWalls = 0;
        for (const SFace& f : faces)
        {
            if (std::fabs(f.n[1]) > 1e-3)
                continue; // bottoms and tops
            if (Near(f.n, {0, 0, 1}))
                cuts.push_back(&f);
            else
            {
                ++nWalls;
                // every wall lies within the angles the segments left span
                for (const auto& p : f.aCorners)
                {
                    double a = std::atan2(p[2], p[0]);
                    if (a < -1e-6)
                        a += 2 * std::numbers::pi;
                    EXPECT_LE(a, (4 - c.nOpen) * std::numbers::pi / 2 + 1e-4);
                }
            }
        }
        EXPECT_EQ(nWalls, c.nSides);
        const std::size_t nCuts = (c.cut0.empty() ? 0u : 1u) + (c.cutN.empty() ? 0u : 1u);
        ASSERT_EQ(cuts.size(), nCuts);
        for (std::size_t i = 0; i < nCuts; ++i)
        {
            const std::vector<SPoint>& want = i == 0 ? c.cut0 : c.cutN;
            ASSERT_EQ(cuts[i]->aCorners.size(), want.size()) << i;
            for (const SPoint& p : want)
                EXPECT_TRUE(std::any_of(cuts[i]->aCorners.begin(), cuts[i]->aCorners.end(),
                                        [&p](const SPoint& q) { return Near(p, q); }))
                    << "cut " << i << " lacks " << p[0] << ", " << p[1] << ", " << p[2];
        }
        if (c.nSides == 0)
        {
            EXPECT_TRUE(aPrims.empty());
        }
    }
}

// Outlined, the cut cylinder and the cut pipe leave their cut open: their segments' faces alone,
// as line loops.
TEST_F(TexturedSolids, OutlinedOpenTubesLeaveTheirCutOpen)
{
    struct
    {
        const char* pszWhat;
        std::function<void()> fnDraw;
        std::size_t nEdges; // per segment: a side of 4 and two ends of 3, or four faces of 4
    } const aCases[] = {
        {"cylinder", [] { DrawOpenTube(3, 5, 4, 1, 0); }, 3 * (4 + 3 + 3)},
        {"pipe", [] { DrawOpenHollowTube(3, 2, 5, 4, 1, 0); }, 3 * 4 * 4},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszWhat);
        const auto aPrims = CGlFeedback::Capture(c.fnDraw);
        for (const SFeedbackPrim& prim : aPrims)
            EXPECT_EQ(prim.m_kind, SFeedbackPrim::line);
        const auto aEdges = LineSegments(aPrims);
        EXPECT_EQ(aEdges.size(), c.nEdges);
        // the cylinder's closing faces would run an edge up its axis
        for (const auto& e : aEdges)
        {
            const bool bOnAxis = std::hypot(e[0][0], e[0][2]) < 1e-4 &&
                                 std::hypot(e[1][0], e[1][2]) < 1e-4 &&
                                 std::fabs(e[0][1] - e[1][1]) > 1e-4;
            EXPECT_FALSE(bOnAxis);
        }
    }
}

// A pipe of outer radius 3, inner radius 2, height 5 and 4 sides is sixteen filled quads, four
// to a segment in the order outer wall, inner wall, bottom ring, top ring. The first segment's
// outer wall faces away from the axis at 45 degrees and its inner wall towards it, each with a
// unit normal; the walls stand at their own radius.
TEST_F(TexturedSolids, AHollowTubeIsFourQuadsASegmentWithItsWallsFacingOutAndIn)
{
    std::array<double, 16> before{}, after{};
    const auto aPrims = CGlFeedback::Capture(
        [&]
        {
            before = CurrentModelView();
            DrawHollowTube(3, 2, 5, 4, 1);
            after = CurrentModelView();
        });
    EXPECT_EQ(before, after);
    for (const SFeedbackPrim& prim : aPrims)
        EXPECT_EQ(prim.m_kind, SFeedbackPrim::polygon);
    const std::vector<SFace> faces = GroupFaces(aPrims);
    ASSERT_EQ(faces.size(), 16u);
    const double h = std::sqrt(0.5);
    struct
    {
        SPoint n;
        double dRadius; // of every corner; 0 for a ring
    } const aFirst[4] = {{{h, 0, h}, 3}, {{-h, 0, -h}, 2}, {{0, -1, 0}, 0}, {{0, 1, 0}, 0}};
    for (std::size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const SFace& f = faces[i];
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(f.n[static_cast<std::size_t>(k)], aFirst[i].n[static_cast<std::size_t>(k)],
                        2e-2);
        ASSERT_EQ(f.aCorners.size(), 4u);
        for (const auto& p : f.aCorners)
        {
            if (aFirst[i].dRadius > 0)
            {
                EXPECT_NEAR(std::hypot(p[0], p[2]), aFirst[i].dRadius, 1e-4);
            }
            else
            {
                EXPECT_NEAR(p[1], aFirst[i].n[1] > 0 ? 5.0 : 0.0, 1e-4);
            }
        }
    }
}
