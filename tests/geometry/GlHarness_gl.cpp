/*
 * Draws a green quad over half the viewport and reads back one pixel from each half.
 */
#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

TEST(GlHarness, QuadColourReadsBackWhereDrawnAndNowhereElse)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Identity matrices make vertex coordinates clip coordinates: x from -1 to 0 covers columns 0
    // to 31 of 64.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(0.0f, 1.0f, 0.0f);
    glBegin(GL_QUADS); // the left half of the viewport
    glVertex2f(-1, -1);
    glVertex2f(0, -1);
    glVertex2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    glFinish();

    unsigned char abLeft[3], abRight[3];
    CTestGlContext::ReadPixel(10, 32, abLeft);
    // Column 50 lies outside the quad, so the clear colour remains.
    CTestGlContext::ReadPixel(50, 32, abRight);
    EXPECT_EQ(abLeft[1], 255);
    EXPECT_EQ(abLeft[0], 0);
    EXPECT_EQ(abRight[1], 0);
}
