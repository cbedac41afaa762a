#include "geometry/ProgressIndicators.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"

#include <GL/gl.h>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace
{
const double kUpper[3] = {1.0, 0.0, 0.0};
const double kLower[3] = {0.0, 0.0, 1.0};

// Draws seen from the front (x right, y up), two units across 64 pixels, flat colours, and
// returns the colour at height y on the axis.
class ProgressIndicators : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(CTestGlContext::MakeCurrent()); }

    static std::array<int, 3> ColourAt(const std::function<void()>& fnDraw, double y)
    {
        glViewport(0, 0, 64, 64);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        fnDraw();
        glDisable(GL_DEPTH_TEST);
        unsigned char ab[3];
        CTestGlContext::ReadPixel(32, static_cast<int>((y + 1.0) * 32.0), ab);
        return {ab[0], ab[1], ab[2]};
    }
};

const std::array<int, 3> kRed = {255, 0, 0}, kBlue = {0, 0, 255};
} // namespace

TEST_F(ProgressIndicators, LowerColourFillsUpToTheFraction)
{
    struct
    {
        double dFraction;
        std::array<int, 3> low, high; // at a quarter and three quarters of the height
    } const aCases[] = {{0.0, kRed, kRed}, {0.5, kBlue, kRed}, {1.0, kBlue, kBlue}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.dFraction);
        // a cone of height 1.6 from y = -0.8; a sphere of radius 0.8 about the origin
        auto cone = [&]
        {
            glTranslated(0.0, -0.8, 0.0);
            DrawProgressCone(0.8, 1.6, 24, c.dFraction, kUpper, kLower, 1);
        };
        auto sphere = [&] { DrawProgressSphere(0.8, 7, 12, c.dFraction, kUpper, kLower, 1); };
        EXPECT_EQ(ColourAt(cone, -0.4), c.low);
        EXPECT_EQ(ColourAt(cone, 0.4), c.high);
        EXPECT_EQ(ColourAt(sphere, -0.4), c.low);
        EXPECT_EQ(ColourAt(sphere, 0.4), c.high);
    }
}

TEST_F(ProgressIndicators, SpherePatchesAreCutAtTheLevel)
{
    // Seven bands: the level 0.3 r crosses the band around the equator.
    const double r = 1.0, dLevel = 2.0 * 0.65 - 1.0;
    const auto aPrims =
        CGlFeedback::Capture([&] { DrawProgressSphere(r, 7, 12, 0.65, kUpper, kLower, 1); });
    size_t nOnLevel = 0;
    for (const auto& prim : aPrims)
    {
        bool bAbove = false, bBelow = false;
        for (const auto& v : prim.m_aVertices)
        {
            bAbove = bAbove || v.p[1] > dLevel + 1e-4;
            bBelow = bBelow || v.p[1] < dLevel - 1e-4;
            nOnLevel += std::fabs(v.p[1] - dLevel) < 1e-4;
        }
        EXPECT_FALSE(bAbove && bBelow);
    }
    EXPECT_GE(nOnLevel, 2u * 24u); // both parts of every crossed patch meet on the level
    const auto aOutline =
        CGlFeedback::Capture([&] { DrawProgressCone(1.0, 2.0, 6, 0.5, kUpper, kLower, 0); });
    for (const auto& prim : aOutline)
        EXPECT_EQ(prim.m_kind, SFeedbackPrim::line);
}
