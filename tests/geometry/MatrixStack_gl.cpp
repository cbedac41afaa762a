#include "geometry/MatrixStack.h"
#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace
{
// The GL implementation keeps its matrices in single precision.
constexpr double kGlTolerance = 1e-5;

void ExpectSameMatrix(const double* a, const double* b)
{
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(a[k], b[k], kGlTolerance) << "element " << k;
}
} // namespace

// Our stack must give the very matrices the GL calls give, so that drawing can load them and
// the simulation can use them without a GL context.
TEST(CMatrixStack, GivesTheMatricesOfTheGlCalls)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    const double adCamera[16] = {0.8, 0.1,  -0.2, 0, -0.3, 0.9, 0.4, 0,
                                 0.5, -0.2, 0.7,  0, 1.5,  -2,  -10, 1};
    CMatrixStack stack;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    stack.LoadMatrix(adCamera);
    glLoadMatrixd(adCamera);
    stack.Translate(1, 2, 3);
    glTranslated(1, 2, 3);
    stack.Rotate(37, 0.3, -1, 2); // axis not of unit length
    glRotated(37, 0.3, -1, 2);
    stack.Push();
    glPushMatrix();
    stack.Scale(2, 0.5, -1);
    glScaled(2, 0.5, -1);
    stack.Rotate(-90, 0, 0, 1);
    glRotated(-90, 0, 0, 1);
    stack.MultMatrix(adCamera);
    glMultMatrixd(adCamera);

    double adGl[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, adGl);
    ExpectSameMatrix(stack.GetMatrix(), adGl);

    EXPECT_TRUE(stack.Pop());
    glPopMatrix();
    glGetDoublev(GL_MODELVIEW_MATRIX, adGl);
    ExpectSameMatrix(stack.GetMatrix(), adGl);
    EXPECT_FALSE(stack.Pop()); // the last matrix stays, as the GL stack refuses an underflow
    EXPECT_EQ(stack.GetDepth(), 1);

    // Loaded into GL, the same matrix places a vertex where the stack says it goes.
    double x, y, z;
    stack.TransformPoint(1, 0, 0, x, y, z);
    EXPECT_NEAR(x, adGl[0] + adGl[12], kGlTolerance);
    EXPECT_NEAR(y, adGl[1] + adGl[13], kGlTolerance);
    EXPECT_NEAR(z, adGl[2] + adGl[14], kGlTolerance);
}
