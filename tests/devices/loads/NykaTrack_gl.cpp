// The receiving truck drawn into a real GL context (under Xvfb).
#include "devices/loads/NykaTrack.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"
#include "tests/support/PngWriter.h"

#include <GL/gl.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr int kSize = 128;

// An orthographic side view 16 m wide centred on the origin, looking along the width axis.
void BeginSideView()
{
    glViewport(0, 0, kSize, kSize);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-8.0, 8.0, -4.0, 12.0, -50, 50);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The horizontal extent (in pixels) of the pixels bright in red only in the rows of colour one.
int LitColumns(int nChannel)
{
    const auto a = ReadBackBufferRgb(kSize, kSize);
    int nMin = kSize, nMax = -1;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const std::size_t i = (static_cast<std::size_t>(y) * kSize + x) * 3;
            if (a[i + nChannel] > 120 && a[i + (nChannel + 1) % 3] < 60 &&
                a[i + (nChannel + 2) % 3] < 60)
            {
                nMin = std::min(nMin, x);
                nMax = std::max(nMax, x);
            }
        }
    return nMax < nMin ? 0 : nMax - nMin + 1;
}

int DrawnCargoLength(CGLNykaTrack& truck)
{
    BeginSideView();
    truck.Draw(nullptr);
    glFinish();
    return LitColumns(0);
}
} // namespace

TEST(NykaTrackDrawing, CargoBoxFollowsTheDisplayLengthAndTheScale)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CGLNykaTrack truck;
    truck.SetColor1(1.0f, 0.0f, 0.0f); // cargo box
    truck.SetColor2(0.0f, 0.0f, 1.0f); // chassis
    truck.SetColor3(0.0f, 1.0f, 0.0f); // cab
    const int nPlain = DrawnCargoLength(truck);
    // The cargo box is 2 length units: 4 m at a Length of 2, i.e. 32 pixels of 128 over 16 m.
    EXPECT_NEAR(nPlain, 32, 2);
    EXPECT_GT(LitColumns(2), 0);
    EXPECT_GT(LitColumns(1), 0);
    truck.SetTruckLength(10.72f); // Length 4.0
    EXPECT_NEAR(DrawnCargoLength(truck), 2 * nPlain, 3);
    truck.SetTruckLength(5.36f);
    truck.SetScale(2.0f);
    EXPECT_NEAR(DrawnCargoLength(truck), 2 * nPlain, 3);
}

// Each face of the cab faces outwards, so the cab is lit from outside. A new truck at the origin
// (Length 2, Height 0.1, Width 1, Scale 1) has its cab at the front, from 1.6 m to 2.8 m along
// its length and from 0.175 m to 1.925 m high.
TEST(NykaTrackDrawing, TheCabsFacesFaceOutwards)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CGLNykaTrack truck;
    const std::vector<SFace> faces =
        GroupFaces(CGlFeedback::Capture([&truck] { truck.Draw(nullptr); }));
    auto all = [](const SFace& f, const std::function<bool(const std::array<double, 3>&)>& fn)
    {
        for (const auto& p : f.aCorners)
            if (!fn(p))
                return false;
        return !f.aCorners.empty();
    };
    struct SCase
    {
        const char* pszFace;
        std::function<bool(const std::array<double, 3>&)> isOn;
        std::array<double, 3> n;
    };
    const SCase cases[] = {
        {"roof",
         [](const auto& p) { return p[0] > 1.55 && std::abs(p[1] - 1.925) < 1e-3; },
         {0, 1, 0}},
        {"floor",
         [](const auto& p) { return p[0] > 1.55 && std::abs(p[1] - 0.175) < 1e-3; },
         {0, -1, 0}},
        {"front", [](const auto& p) { return std::abs(p[0] - 2.8) < 1e-3; }, {1, 0, 0}},
        {"back",
         [](const auto& p) { return std::abs(p[0] - 1.6) < 1e-3 && p[1] > 0.6; },
         {-1, 0, 0}},
        {"side",
         [](const auto& p) { return p[0] > 1.55 && p[2] > 0.64 && p[2] < 0.751; },
         {0, 0, 1}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszFace);
        int nFound = 0;
        for (const SFace& f : faces)
            if (all(f, c.isOn))
            {
                ++nFound;
                EXPECT_GT(f.n[0] * c.n[0] + f.n[1] * c.n[1] + f.n[2] * c.n[2], 0.9)
                    << f.n[0] << " " << f.n[1] << " " << f.n[2];
            }
        EXPECT_GT(nFound, 0);
    }
}
// The six wheels stand upright under the truck, their axles across it: in pairs at 1.7 m, -1.0 m
// and -1.6 m along its length, at 0.54 m to either side of its middle, each of radius 0.21 m about
// a hub 0.275 m above the floor. Below the cab's floor (0.175 m) nothing else is drawn.
TEST(NykaTrackDrawing, TheWheelsStandUprightInThreePairs)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CGLNykaTrack truck;
    const double dAxles[] = {1.7, -1.0, -1.6};
    int nLow[3][2] = {};
    double dLowest = 1e9;
    for (const SFeedbackPrim& prim : CGlFeedback::Capture([&truck] { truck.Draw(nullptr); }))
        for (const SFeedbackVertex& v : prim.m_aVertices)
        {
            if (v.p[1] >= 0.17)
                continue;
            dLowest = std::min(dLowest, v.p[1]);
            int nAxle = -1;
            for (int k = 0; k < 3; ++k)
                if (std::hypot(v.p[0] - dAxles[k], v.p[1] - 0.275) < 0.211)
                    nAxle = k;
            ASSERT_GE(nAxle, 0) << v.p[0] << " " << v.p[1];
            EXPECT_NEAR(std::abs(v.p[2]), 0.54, 0.046) << v.p[2];
            ++nLow[nAxle][v.p[2] > 0 ? 1 : 0];
        }
    EXPECT_NEAR(dLowest, 0.275 - 0.21, 1e-3);
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(dAxles[k]);
        EXPECT_GT(nLow[k][0], 0);
        EXPECT_GT(nLow[k][1], 0);
    }
}

// The views cull back faces: every face of the truck is wound anticlockwise seen from the side its
// normal points to, so that from outside each face is kept and from inside it is dropped. (A face
// wound the other way vanishes from outside: the cab lost a side wall, its roof and its front,
// and the tyres their treads.)
TEST(NykaTrackDrawing, EveryFaceIsWoundToFaceOutwards)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CGLNykaTrack truck;
    int nFaces = 0, nInward = 0;
    for (const SFeedbackPrim& prim : CGlFeedback::Capture([&truck] { truck.Draw(nullptr); }))
    {
        if (prim.m_kind != SFeedbackPrim::polygon || prim.m_aVertices.size() < 3)
            continue;
        const auto& a = prim.m_aVertices[0].p;
        const auto& b = prim.m_aVertices[1].p;
        const auto& c = prim.m_aVertices[2].p;
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double g[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                             u[0] * v[1] - u[1] * v[0]};
        const double dArea = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
        if (dArea < 1e-9)
            continue; // a sliver: no winding to speak of
        const auto& n = prim.m_aVertices[0].n;
        ++nFaces;
        if ((g[0] * n[0] + g[1] * n[1] + g[2] * n[2]) / dArea < 0.0)
        {
            if (++nInward <= 5)
                ADD_FAILURE() << "a face wound against its normal at " << a[0] << " " << a[1] << " "
                              << a[2] << ", normal " << n[0] << " " << n[1] << " " << n[2];
        }
    }
    EXPECT_GT(nFaces, 100);
    EXPECT_EQ(nInward, 0);

    // Seen from either side with back faces culled, as the views draw, the cab shows its side.
    truck.SetColor1(0.0f, 0.0f, 0.0f);
    truck.SetColor2(0.0f, 0.0f, 0.0f);
    truck.SetColor3(0.0f, 1.0f, 0.0f); // cab
    for (float fTurn : {0.0f, 180.0f})
    {
        SCOPED_TRACE(fTurn);
        BeginSideView();
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glRotatef(fTurn, 0.0f, 1.0f, 0.0f);
        truck.Draw(nullptr);
        glFinish();
        glDisable(GL_CULL_FACE);
        EXPECT_GE(LitColumns(1), 8); // the cab is 1.2 m long: about 10 pixels
    }
}
