// The camera gate's drawing, read back from the real GL pipeline: a frame of two posts and a top
// beam across the line, with horizontal bars in change mode and vertical bars too in recover mode.
#include "devices/cameras/GLCameraGate.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>

namespace
{
struct SBounds
{
    std::array<double, 3> lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    void Add(const std::array<double, 3>& p)
    {
        for (int i = 0; i < 3; ++i)
        {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
        }
    }
};

// The extents of each face drawn (one per polygon the feedback returns).
std::vector<SBounds> DrawnFaces(const CGLCameraGate& gate)
{
    std::vector<SBounds> faces;
    for (const SFeedbackPrim& prim : CGlFeedback::Capture([&gate] { gate.Draw(nullptr); }))
        if (prim.m_kind == SFeedbackPrim::polygon)
        {
            SBounds b;
            for (const SFeedbackVertex& v : prim.m_aVertices)
                b.Add(v.p);
            faces.push_back(b);
        }
    return faces;
}

constexpr double kTol = 1e-3;
} // namespace

TEST(CameraGateDraw, PostsBeamAndTheBarsOfEachMode)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    // The default gate: 0.4 long (x), 2.0 high, 1.4 wide (z); posts 0.1 thick at z = -0.7, +0.7.
    struct
    {
        int nMode;
        bool bHorizontalBars, bVerticalBars;
    } const aCases[] = {{CGLCameraGate::MODE_ADD, false, false},
                        {CGLCameraGate::MODE_CHANGE, true, false},
                        {CGLCameraGate::MODE_RECOVER, true, true}};
    for (const auto& c : aCases)
    {
        CGLCameraGate gate;
        gate.m_nMode = c.nMode;
        const std::vector<SBounds> faces = DrawnFaces(gate);
        ASSERT_FALSE(faces.empty());
        SBounds all;
        bool bPost = false, bBeam = false, bHorizontal = false, bVertical = false;
        for (const SBounds& f : faces)
        {
            all.Add(f.lo);
            all.Add(f.hi);
            const double dx = f.hi[0] - f.lo[0], dy = f.hi[1] - f.lo[1], dz = f.hi[2] - f.lo[2];
            // A post's long side: the full height, 0.1 thick, at one side of the line.
            bPost |= dy > 2.0 - kTol && dz < 0.1 + kTol && std::abs(f.lo[2] + 0.75) < kTol;
            // The beam's top: the full width and length at 2.0.
            bBeam |= dz > 1.4 - kTol && dx > 0.4 - kTol && f.lo[1] > 2.0 - kTol;
            // A horizontal bar (0.02 x 0.02 across the width) at 0.2 m.
            bHorizontal |= dz > 1.4 - kTol && dx < 0.02 + kTol && std::abs(f.lo[1] - 0.2) < kTol;
            // A vertical bar (0.02 x 0.02, the full height) 0.2 m in from the first post.
            bVertical |= dy > 2.0 - kTol && dx < 0.02 + kTol && std::abs(f.lo[2] + 0.51) < kTol;
        }
        EXPECT_NEAR(all.lo[0], -0.2, kTol) << "mode " << c.nMode;
        EXPECT_NEAR(all.hi[0], 0.2, kTol) << "mode " << c.nMode;
        EXPECT_NEAR(all.lo[1], 0.0, kTol) << "mode " << c.nMode;
        EXPECT_NEAR(all.hi[1], 2.0, kTol) << "mode " << c.nMode;
        EXPECT_NEAR(all.lo[2], -0.75, kTol) << "mode " << c.nMode;
        EXPECT_NEAR(all.hi[2], 0.75, kTol) << "mode " << c.nMode;
        EXPECT_TRUE(bPost) << "mode " << c.nMode;
        EXPECT_TRUE(bBeam) << "mode " << c.nMode;
        EXPECT_EQ(bHorizontal, c.bHorizontalBars) << "mode " << c.nMode;
        EXPECT_EQ(bVertical, c.bVerticalBars) << "mode " << c.nMode;
    }
}
