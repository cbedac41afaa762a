#include "customer/ZephEditLocationBox.h"
#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

// A box seen from the front fills the view's centre in the colour of its mark: colour 1
// unmarked, colour 2 blocked (whatever else), colour 3 an escape cell.
TEST(CGLZephEditLocationBoxDraw, EachMarkDrawsTheBoxInItsOwnColour)
{
    constexpr int kSize = 64;
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    struct SCase
    {
        int nMark; // applied after the first
        int nFirst;
        unsigned char abWant[3];
    };
    const SCase cases[] = {
        {1, 1, {204, 25, 25}}, // colour 1 (0.8, 0.1, 0.1)
        {0, 1, {102, 25, 25}}, // colour 2 (0.4, 0.1, 0.1)
        {8, 1, {51, 204, 51}}, // colour 3 (0.2, 0.8, 0.2)
        {0, 8, {102, 25, 25}}, // a block replaces the escape mark
    };
    for (const SCase& c : cases)
    {
        CGLZephEditLocationBox box(0.0f, -1.0f, 0.0f, "EDIT_1", "", 1, 2.0f, 2.0f, 2.0f, 0.8f, 0.1f,
                                   0.1f, nullptr, nullptr);
        box.ApplyLocationState(c.nFirst);
        box.ApplyLocationState(c.nMark);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-2.0, 2.0, -2.0, 2.0, -20.0, 20.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        box.Draw(nullptr);
        glFinish();
        unsigned char rgb[3] = {};
        CTestGlContext::ReadPixel(kSize / 2, kSize / 2, rgb);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(rgb[i], c.abWant[i], 3) << c.nFirst << "->" << c.nMark << " channel " << i;
        CTestGlContext::ReadPixel(2, 2, rgb); // the corner stays background
        EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0);
    }
}
