#include "control/service/GLTimerCounter.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"

#include <GL/gl.h>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

// The timer counter (Length 0.6, Height 0.3, placed at x 0.5, 0.2 up): three upright cylinders
// standing on its base, each a third of its length across, the second and third moved along its
// length by a third of it plus 0.02 each, so that 0.02 lies between two of them; seen from the
// front, each is in colour 1.
TEST(TimerCounterDraw, ThreeCylindersAThirdOfTheLengthAcrossStandTwoCentimetresApart)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    CGLTimerCounter counter;
    counter.SetSize(0.6f, 0.1f, 0.3f);
    counter.SetColor1(0.8f, 0.5f, 0.0f);
    counter.SetPosition(0.5f, 0.2f, 0.0f); // x, height, y
    const double L = 0.6, H = 0.3, x0 = 0.5, h0 = 0.2, dStep = L / 3.0 + 0.02;
    std::set<long> cylinders;
    double dLow = 1e9, dHigh = -1e9, dAcross = 0.0;
    for (const SFeedbackPrim& prim : CGlFeedback::Capture([&] { counter.Draw(nullptr); }))
        for (const SFeedbackVertex& v : prim.m_aVertices)
        {
            const long k = std::lround((v.p[0] - x0) / dStep);
            cylinders.insert(k);
            dAcross = std::max(dAcross, std::hypot(v.p[0] - x0 - k * dStep, v.p[2]));
            dLow = std::min(dLow, v.p[1]);
            dHigh = std::max(dHigh, v.p[1]);
        }
    EXPECT_EQ(cylinders, (std::set<long>{0, 1, 2}));
    EXPECT_NEAR(dAcross, L / 6.0, 1e-4);
    EXPECT_NEAR(dLow, h0, 1e-5);
    EXPECT_NEAR(dHigh, h0 + H, 1e-5);

    // From the front (x across 0..2, height 0..1 up), lit by nothing: colour 1 at each axis.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 2.0, 0.0, 1.0, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    counter.Draw(nullptr);
    glFinish();
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        unsigned char rgb[3];
        CTestGlContext::ReadPixel(static_cast<int>((x0 + k * dStep) / 2.0 * 64),
                                  static_cast<int>((h0 + H / 2.0) * 64), rgb);
        EXPECT_NEAR(rgb[0], 0.8 * 255, 3.0);
        EXPECT_NEAR(rgb[1], 0.5 * 255, 3.0);
        EXPECT_NEAR(rgb[2], 0.0, 3.0);
    }
}
