// The shooter and the shipping controller drawn under Xvfb, seen from the front.
#include "control/shipping/GLShippingController.h"
#include "control/shipping/GLShooter.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"

#include <GL/gl.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
constexpr int kSize = 100;

class ShippingDraw : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize)); }
    // The view shows -w..w across and 0..2w up.
    void Render(CGLElement& element, double w)
    {
        m_dHalf = w;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-w, w, 0.0, 2.0 * w, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        element.Draw(nullptr);
        glFinish();
    }
    bool IsColour(double x, double y, const float* rgbExpected) const
    {
        unsigned char rgb[3];
        CTestGlContext::ReadPixel(static_cast<int>((x + m_dHalf) / (2.0 * m_dHalf) * kSize),
                                  static_cast<int>(y / (2.0 * m_dHalf) * kSize), rgb);
        for (int i = 0; i < 3; ++i)
            if (std::abs(rgb[i] - rgbExpected[i] * 255.0f) > 3.0f)
                return false;
        return true;
    }
    double m_dHalf = 0.5;
};

const float kBlack[3] = {0.0f, 0.0f, 0.0f};
} // namespace

// A post of 0.4 of the length under a slab of the full length at 0.4 of the height.
TEST_F(ShippingDraw, TheShooterIsAPostUnderASlab)
{
    CGLShooter shooter;
    const float kColour[3] = {shooter.m_fColor1R, shooter.m_fColor1G, shooter.m_fColor1B};
    Render(shooter, 0.2);
    EXPECT_TRUE(IsColour(0.0, 0.04, kColour));  // the post
    EXPECT_TRUE(IsColour(0.11, 0.04, kBlack));  // beside the post
    EXPECT_TRUE(IsColour(0.11, 0.10, kColour)); // the slab
    EXPECT_TRUE(IsColour(0.0, 0.18, kColour));  // the post above the slab
    EXPECT_TRUE(IsColour(0.0, 0.25, kBlack));   // above the post
    shooter.m_bVisible = 0;
    Render(shooter, 0.2);
    EXPECT_TRUE(IsColour(0.0, 0.04, kBlack));
}

// The rack of three shelves in colour 1 with the red arrow above it.
TEST_F(ShippingDraw, TheControllerIsARackWithAnArrow)
{
    CGLShippingController controller;
    const float kColour[3] = {controller.m_fColor1R, controller.m_fColor1G, controller.m_fColor1B};
    Render(controller, 0.5);
    int nColour = 0, nRed = 0;
    const float kRed[3] = {0.7f, 0.0f, 0.0f};
    for (int i = 0; i < kSize; ++i)
        for (int j = 0; j < kSize; ++j)
        {
            const double x = -0.5 + (i + 0.5) / kSize;
            const double y = (j + 0.5) / kSize;
            nColour += IsColour(x, y, kColour) ? 1 : 0;
            nRed += IsColour(x, y, kRed) ? 1 : 0;
        }
    EXPECT_GT(nColour, 0);
    EXPECT_GT(nRed, 0);
}

// At Scale 2 the arrow lies 1.4 x 0.4 x 2 = 1.12 above the base along the X axis, 2/3 x 0.8 x 2
// long, with two barbs of 0.1; the rack of roller rows is 0.8 x 2 = 1.6 wide and deep.
TEST_F(ShippingDraw, TheArrowAndTheRackGrowWithTheScale)
{
    CGLShippingController controller;
    controller.SetScale(2.0f);
    const auto aPrims = CGlFeedback::Capture([&] { controller.Draw(nullptr); });
    const double h = 1.4 * 0.4 * 2.0, l = 2.0 / 3.0 * 0.8 * 2.0;
    const std::array<std::array<std::array<double, 3>, 2>, 3> aArrow = {{
        {{{0.0, h, 0.0}, {l, h, 0.0}}},
        {{{l, h, 0.0}, {l - 0.1, h + 0.1, 0.0}}},
        {{{l, h, 0.0}, {l - 0.1, h - 0.1, 0.0}}},
    }};
    const auto aLines = LineSegments(aPrims);
    ASSERT_EQ(aLines.size(), aArrow.size());
    for (std::size_t i = 0; i < aLines.size(); ++i)
        for (int end = 0; end < 2; ++end)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(aLines[i][end][k], aArrow[i][end][k], 1e-3) << i << " " << end;
    std::array<double, 3> lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    for (const SFeedbackPrim& prim : aPrims)
        if (prim.m_kind == SFeedbackPrim::polygon)
            for (const SFeedbackVertex& v : prim.m_aVertices)
                for (int k = 0; k < 3; ++k)
                {
                    lo[k] = std::min(lo[k], v.p[k]);
                    hi[k] = std::max(hi[k], v.p[k]);
                }
    // The rollers along the X axis fill the length up to their last gap.
    EXPECT_GT(hi[0] - lo[0], 1.5);
    EXPECT_LE(hi[0] - lo[0], 1.6 + 1e-3);
    EXPECT_NEAR(lo[2], -0.8, 1e-3);
    EXPECT_NEAR(hi[2], 0.8, 1e-3);
    EXPECT_LT(hi[1], h); // the shelves stay below the arrow
    // Three shelves of rollers (0.02 in radius) 2/7 x 0.4 x 2 apart, the first on the base:
    // every vertex lies on one of them, and each of them has some.
    const double d = 2.0 / 7.0 * 0.4 * 2.0;
    std::array<int, 3> aOnShelf{};
    int nElsewhere = 0;
    for (const SFeedbackPrim& prim : aPrims)
        if (prim.m_kind == SFeedbackPrim::polygon)
            for (const SFeedbackVertex& v : prim.m_aVertices)
            {
                const double dShelf = std::round(v.p[1] / d);
                if (dShelf >= 0.0 && dShelf <= 2.0 && std::fabs(v.p[1] - dShelf * d) <= 0.02 + 1e-4)
                    ++aOnShelf[static_cast<std::size_t>(dShelf)];
                else
                    ++nElsewhere;
            }
    EXPECT_EQ(nElsewhere, 0);
    for (int n : aOnShelf)
        EXPECT_GT(n, 0);
    EXPECT_EQ(aOnShelf[0], aOnShelf[2]);
}
