#include "control/service/GLPositionMover.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"

#include <GL/gl.h>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace
{
// The corners a drawing reaches along the length (x), rounded to a tenth of a millimetre, of the
// vertices at the given height.
std::set<long> MoverCornersAlongAt(const CGLPositionMover& mover, double dHeight)
{
    std::set<long> xs;
    for (const SFeedbackPrim& prim : CGlFeedback::Capture([&] { mover.Draw(nullptr); }))
        for (const SFeedbackVertex& v : prim.m_aVertices)
            if (std::fabs(v.p[1] - dHeight) < 1e-4)
                xs.insert(std::lround(v.p[0] * 1e4));
    return xs;
}

std::set<long> MoverTenthsOfMillimetres(std::initializer_list<double> values)
{
    std::set<long> out;
    for (double d : values)
        out.insert(std::lround(d * 1e4));
    return out;
}
} // namespace

// A mover 0.9 long, 0.3 high and wide: three blocks of a third of its length with 0.02 between
// them, standing on its base, and three posts a sixth of its length long, twice as high and
// wide, reaching half its height below the base, the last ending where the third block's step
// ends and each of the others a third of the length before the one after it.
TEST(PositionMoverDraw, ThreeBlocksInARowAndThreePostsAcrossThem)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    CGLPositionMover mover;
    mover.SetSize(0.9f, 0.3f, 0.3f);
    mover.m_nForm = 0;
    EXPECT_EQ(MoverCornersAlongAt(mover, 0.0),
              MoverTenthsOfMillimetres({0.0, 0.3, 0.32, 0.62, 0.64, 0.94}));
    EXPECT_EQ(MoverCornersAlongAt(mover, 0.3), MoverCornersAlongAt(mover, 0.0));
    EXPECT_EQ(MoverCornersAlongAt(mover, -0.15),
              MoverTenthsOfMillimetres({0.21, 0.36, 0.51, 0.66, 0.81, 0.96}));
    EXPECT_EQ(MoverCornersAlongAt(mover, 0.45), MoverCornersAlongAt(mover, -0.15));
}

// With Form 1 the mover is a plate of the full length and width, a twentieth of its height
// thick, in red 0.4, green 0.2 and its first colour's blue, with a box in its first colour on it,
// 0.9 of its length and width and 0.95 of its height, set in by a twentieth of each.
TEST(PositionMoverDraw, FormOneIsABoxInItsColourOnABrownishPlate)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    CGLPositionMover mover; // first colour (0, 0.6, 1.0)
    mover.SetSize(1.6f, 0.8f, 0.8f);
    mover.m_nForm = 1;
    EXPECT_EQ(MoverCornersAlongAt(mover, 0.0), MoverTenthsOfMillimetres({0.0, 1.6}));
    EXPECT_EQ(MoverCornersAlongAt(mover, 0.8), MoverTenthsOfMillimetres({0.08, 1.52}));

    // From the front (x across -0.2..1.8, height -0.5..1.5 up), lit by nothing.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.2, 1.8, -0.5, 1.5, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mover.Draw(nullptr);
    glFinish();
    struct
    {
        double x, h;
        float r, g, b;
    } const aPoints[] = {
        {0.02, 0.02, 0.4f, 0.2f, 1.0f}, // the plate's end, beyond the box
        {0.8, 0.5, 0.0f, 0.6f, 1.0f},   // the box
        {0.8, 1.0, 0.0f, 0.0f, 0.0f},   // above it
    };
    for (const auto& c : aPoints)
    {
        SCOPED_TRACE(::testing::Message() << c.x << " " << c.h);
        unsigned char rgb[3];
        CTestGlContext::ReadPixel(static_cast<int>((c.x + 0.2) / 2.0 * 64),
                                  static_cast<int>((c.h + 0.5) / 2.0 * 64), rgb);
        EXPECT_NEAR(rgb[0], c.r * 255, 3.0);
        EXPECT_NEAR(rgb[1], c.g * 255, 3.0);
        EXPECT_NEAR(rgb[2], c.b * 255, 3.0);
    }
}
