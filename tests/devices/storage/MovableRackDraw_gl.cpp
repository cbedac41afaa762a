#include "devices/storage/GLMovableRack.h"
#include "tests/devices/storage/RackTestKit.h"
#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace
{
constexpr int kSize = 120;

// Lit pixels of a movable rack of 12 bays and 3 levels seen from its end, 8 m square.
int DrawnPixels(CGLMovableRack& rack)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4.0, 4.0, -1.0, 7.0, -20.0, 20.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    rack.Draw(nullptr);
    glFinish();
    int n = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            unsigned char rgb[3];
            CTestGlContext::ReadPixel(x, y, rgb);
            n += rgb[0] + rgb[1] + rgb[2] > 60 ? 1 : 0;
        }
    return n;
}
} // namespace

TEST(MovableRackDraw, AVisibleRackDrawsItsFrameAHiddenOneNothing)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CQoremuDoc doc;
    CGLMovableRack rack(0.0f, 0.0f, 0.0f, "MS_0", 1, &doc, nullptr);
    rack.SetColor1(0.9f, 0.9f, 0.9f);
    rack.SetVisible(1);
    EXPECT_GT(DrawnPixels(rack), 50);
    rack.SetVisible(0);
    EXPECT_EQ(DrawnPixels(rack), 0);
}
