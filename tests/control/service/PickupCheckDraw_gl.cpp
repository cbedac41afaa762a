#include "control/service/GLPickupCheckDevice.h"
#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

// A new pickup check device (1 m each way) seen from the front, lit by nothing: a body of 0.9 of
// its length and 0.95 of its height in colour 1, and on it a lid of its full length, 0.05 high,
// in colour 2.
TEST(PickupCheckDraw, ABodyInColourOneUnderAFullSizedLidInColourTwo)
{
    constexpr int kPickupViewSize = 64;
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kPickupViewSize, kPickupViewSize));
    CGLPickupCheckDevice device;
    ASSERT_FLOAT_EQ(device.GetLength(), 1.0f);
    ASSERT_FLOAT_EQ(device.GetHeight(), 1.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.0, 1.0, 0.0, 1.2, -10.0, 10.0); // x across, height up
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    device.Draw(nullptr);
    glFinish();
    struct
    {
        double x, h;
        float r, g, b;
    } const aPoints[] = {
        {0.0, 0.5, 0.6f, 0.2f, 0.6f},   // the body
        {0.0, 0.98, 0.4f, 0.2f, 0.6f},  // the lid above it
        {0.48, 0.98, 0.4f, 0.2f, 0.6f}, // the lid beyond the body's end
        {0.48, 0.5, 0.0f, 0.0f, 0.0f},  // beside the body, under the lid
        {0.0, 1.1, 0.0f, 0.0f, 0.0f},   // above the lid
    };
    for (const auto& p : aPoints)
    {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.h));
        unsigned char rgb[3];
        CTestGlContext::ReadPixel(static_cast<int>((p.x + 1.0) / 2.0 * kPickupViewSize),
                                  static_cast<int>(p.h / 1.2 * kPickupViewSize), rgb);
        EXPECT_NEAR(rgb[0], p.r * 255, 3.0);
        EXPECT_NEAR(rgb[1], p.g * 255, 3.0);
        EXPECT_NEAR(rgb[2], p.b * 255, 3.0);
    }
}
