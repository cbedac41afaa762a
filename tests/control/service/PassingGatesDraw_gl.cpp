#include "control/DepalRule.h"
#include "control/service/GLPassingSwitch.h"
#include "control/service/GLPassingTerminal.h"
#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace
{
constexpr int kSize = 64;

// Draws an element from the front (x right, height up), the view showing -0.5..0.5 across and
// 0..1 up, and reads back the colour at a point of that view.
class PassingGatesDraw : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize)); }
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
        CTestGlContext::ReadPixel(static_cast<int>((x + 0.5) * kSize), static_cast<int>(y * kSize),
                                  rgb);
        EXPECT_NEAR(rgb[0], r * 255.0f, 3.0f) << x << "," << y;
        EXPECT_NEAR(rgb[1], g * 255.0f, 3.0f) << x << "," << y;
        EXPECT_NEAR(rgb[2], b * 255.0f, 3.0f) << x << "," << y;
    }
};
} // namespace

TEST_F(PassingGatesDraw, AnOpenTerminalTakesItsSwitchsColourAClosedOneItsOwn)
{
    CGLPassingSwitch sw;
    sw.SetColor3(0.1f, 0.3f, 0.9f);
    auto* pGroup = new CDepalRule;
    pGroup->m_nMode = 0;
    sw.GetActivationRules().GetRules(1).push_back(pGroup); // always active
    sw.GetActivationRules().SetFirstInUse(true);
    CGLPassingTerminal open, closed;
    for (CGLPassingTerminal* p : {&open, &closed})
    {
        p->m_pParentDevice = &sw;
        sw.AddTerminal(p);
    }
    Render(sw);
    ExpectColour(0.0, 0.3, 0.5f, 0.2f, 0.8f); // inactive: the column in colour 1
    sw.TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(open.IsOpen(), 1);
    ASSERT_EQ(closed.IsOpen(), 0);
    Render(sw);
    ExpectColour(0.0, 0.3, 0.8f, 0.2f, 0.1f);   // active: colour 2
    ExpectColour(0.09, 0.03, 0.8f, 0.8f, 0.8f); // the grey base
    ExpectColour(0.4, 0.3, 0.0f, 0.0f, 0.0f);
    Render(open);
    ExpectColour(0.0, 0.1, 0.1f, 0.3f, 0.9f);
    Render(closed);
    ExpectColour(0.0, 0.1, 0.8f, 0.6f, 0.8f);
    // Open without a switch: its own colour 3.
    CGLPassingTerminal alone;
    alone.SetColor3(0.2f, 0.9f, 0.2f);
    alone.OpenTerminal(0.0f);
    Render(alone);
    ExpectColour(0.0, 0.1, 0.2f, 0.9f, 0.2f);
    ExpectColour(0.0, 0.3, 0.0f, 0.0f, 0.0f); // 0.2 high
}
