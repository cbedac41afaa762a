#include "control/GLFlowController.h"
#include "control/GLPowerControler.h"
#include "control/GLSensor.h"
#include "control/controllers/TobrelController.h"
#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace
{
constexpr int kSignalViewSize = 64;

// Draws an element from the front (x right, height up), the view showing -0.5..0.5 across and
// 0..1 up, and reads back the colour at a point of that view.
class LineSignalDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kSignalViewSize, kSignalViewSize));
    }
    void Render(CGLElement& element)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-0.5, 0.5, 0.0, 1.0, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        element.Draw(nullptr);
        glFinish();
    }
    void ExpectColour(double x, double y, float r, float g, float b)
    {
        unsigned char rgb[3];
        CTestGlContext::ReadPixel(static_cast<int>((x + 0.5) * kSignalViewSize),
                                  static_cast<int>(y * kSignalViewSize), rgb);
        EXPECT_NEAR(rgb[0], r * 255.0f, 3.0f) << x << "," << y;
        EXPECT_NEAR(rgb[1], g * 255.0f, 3.0f) << x << "," << y;
        EXPECT_NEAR(rgb[2], b * 255.0f, 3.0f) << x << "," << y;
    }
};
} // namespace

TEST_F(LineSignalDraw, PowerControllerShowsTubesAroundARedBall)
{
    CGLPowerControler pc;
    pc.m_fHeight = 0.9f;
    Render(pc);
    ExpectColour(0.0, 0.1, 0.5f, 0.5f, 0.1f);  // the lower tube
    ExpectColour(0.0, 0.6, 0.6f, 0.0f, 0.0f);  // the ball two thirds up
    ExpectColour(0.0, 0.95, 0.5f, 0.5f, 0.1f); // the upper tube
    ExpectColour(0.4, 0.1, 0.0f, 0.0f, 0.0f);  // beside it
}

TEST_F(LineSignalDraw, SensorShowsItsStateColour)
{
    CGLSensor sensor;
    sensor.m_fLength = 0.5f;
    sensor.m_fHeight = 0.5f;
    struct
    {
        int nState;
        float r, g, b;
    } const aStates[] = {{1, 0.8f, 0.5f, 0.0f}, {2, 0.9f, 0.0f, 0.0f}, {0, 0.0f, 0.7f, 0.0f}};
    for (const auto& s : aStates)
    {
        SCOPED_TRACE(s.nState);
        sensor.SetColorState(s.nState);
        Render(sensor);
        ExpectColour(0.0, 0.25, s.r, s.g, s.b);
    }
}

TEST_F(LineSignalDraw, FlowControllerChangesColourWhenItCloses)
{
    CGLFlowController fc;
    Render(fc);
    ExpectColour(0.0, 0.1, 0.0f, 0.5f, 0.3f); // open: the base box
    ExpectColour(0.4, 0.6, 0.0f, 0.5f, 0.3f); // the cross bar, flush with the column's top
    ExpectColour(0.0, 0.9, 0.0f, 0.0f, 0.0f); // nothing above the column
    fc.SetHighFlow(0);
    fc.TransferStep(0.05f, 0, nullptr);
    Render(fc);
    ExpectColour(0.0, 0.1, 0.8f, 0.3f, 0.0f);
    ExpectColour(0.4, 0.1, 0.0f, 0.0f, 0.0f); // beyond the base, half the length wide
    // A hidden controller shows nothing, also when its holder draws it as a child.
    fc.SetVisible(0);
    Render(fc);
    ExpectColour(0.0, 0.1, 0.0f, 0.0f, 0.0f);
    ExpectColour(0.0, 0.6, 0.0f, 0.0f, 0.0f);
}

// The controllers' marker: its colour 1, and the selection's grey while it is selected.
TEST_F(LineSignalDraw, ControllerMarkerShowsItsSelection)
{
    CTobrelController controller;
    controller.SetSize(0.5f, 0.5f, 0.2f);
    Render(controller);
    ExpectColour(0.0, 0.1, 0.8f, 0.8f, 0.0f);
    controller.m_bSelected = 1;
    Render(controller);
    ExpectColour(0.0, 0.1, 0.8f, 0.8f, 0.8f);
}
