#include "control/DepalRule.h"
#include "control/service/GLDenpyouKanriMgr.h"
#include "control/service/GLPassingSwitch.h"
#include "control/service/GLPassingTerminal.h"
#include "control/service/GLRecipeManager.h"
#include "control/service/GLRoundRobinDeliveryDevice.h"
#include "control/sorter/GLCaseSupplyRequester.h"
#include "devices/loads/Box.h"
#include "devices/storage/GLReservationAgent.h"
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

TEST_F(PassingGatesDraw, RecipeManagerAndReservationAgentShapes)
{
    // Two filled pyramids in colour 1, one on the floor, one from 0.2 up to 0.48 (length 0.2),
    // whatever the manager's Form.
    CGLRecipeManager recipes;
    struct
    {
        double x, y;
        bool bInside;
    } const aRecipePoints[] = {{0.0, 0.1, true},
                               {0.0, 0.4, true},
                               {0.0, 0.6, false},
                               {0.3, 0.1, false},
                               {-0.3, 0.3, false}};
    for (int nForm : {0, 1, 2})
    {
        SCOPED_TRACE(nForm);
        recipes.SetForm(nForm);
        Render(recipes);
        for (const auto& c : aRecipePoints)
            ExpectColour(c.x, c.y, c.bInside ? 0.2f : 0.0f, c.bInside ? 0.6f : 0.0f,
                         c.bInside ? 0.7f : 0.0f);
    }
    // The agent: a body in colour 1 from -0.5 to 0.45 of its length, the end in colour 2, both
    // filled whatever its Form.
    CGLReservationAgent agent;
    agent.SetSize(1.0f, 0.8f, 0.8f);
    for (int nForm : {0, 1, 2})
    {
        agent.SetForm(nForm);
        Render(agent);
        SCOPED_TRACE(nForm);
        ExpectColour(-0.2, 0.5, 1.0f, 0.8f, 0.4f);
        ExpectColour(0.47, 0.5, 1.0f, 0.5f, 1.0f);
        ExpectColour(0.0, 0.9, 0.0f, 0.0f, 0.0f);
    }
    // A hidden agent shows nothing, also when its holder draws it as a child.
    agent.SetVisible(0);
    Render(agent);
    ExpectColour(-0.2, 0.5, 0.0f, 0.0f, 0.0f);
    ExpectColour(0.47, 0.5, 0.0f, 0.0f, 0.0f);
}

// The round-robin device's second form: a plate, and on it the body moved by a twentieth of the
// length, so the body reaches the far end and leaves the near end free.
TEST_F(PassingGatesDraw, RoundRobinDeviceBodyStandsOffsetOnItsPlate)
{
    CGLRoundRobinDeliveryDevice device;
    device.SetSize(1.0f, 1.0f, 1.0f);
    device.SetForm(1);
    Render(device);
    ExpectColour(0.47, 0.5, 0.2f, 0.2f, 0.6f);
    ExpectColour(-0.47, 0.5, 0.0f, 0.0f, 0.0f);
    ExpectColour(-0.47, 0.02, 0.4f, 0.2f, 0.6f); // the plate spans the whole length
}

// The case-supply requester: a base in colour 1 up to half its height, a narrow top in colour 2
// above it, and a load it holds standing on the top.
TEST_F(PassingGatesDraw, CaseSupplyRequesterShowsALoadItHoldsOnItsTop)
{
    CGLCaseSupplyRequester requester;
    requester.SetSize(0.6f, 0.6f, 0.4f);
    requester.SetColor1(0.9f, 0.1f, 0.1f);
    requester.SetColor2(0.1f, 0.9f, 0.1f);
    CGLBox box;
    box.SetSize(0.4f, 0.4f, 0.3f);
    box.SetColor1(0.1f, 0.1f, 0.9f);
    requester.GetWorkList().push_back(&box);
    Render(requester);
    requester.GetWorkList().clear();
    const struct
    {
        double x, y;
        float r, g, b;
    } aPoints[] = {{0.0, 0.1, 0.9f, 0.1f, 0.1f},  {0.25, 0.1, 0.9f, 0.1f, 0.1f},
                   {0.0, 0.3, 0.1f, 0.9f, 0.1f},  {0.25, 0.3, 0.0f, 0.0f, 0.0f},
                   {0.0, 0.55, 0.1f, 0.1f, 0.9f}, {0.0, 0.85, 0.0f, 0.0f, 0.0f}};
    for (const auto& c : aPoints)
        ExpectColour(c.x, c.y, c.r, c.g, c.b);
}

// The slip manager: a filled column in colour 1 of its length across and its height, whatever
// its Form.
TEST_F(PassingGatesDraw, SlipManagerIsAFilledColumnWhateverItsForm)
{
    CGLDenpyouKanriMgr manager;
    for (int nForm : {0, 1})
    {
        manager.SetForm(nForm);
        Render(manager);
        SCOPED_TRACE(nForm);
        ExpectColour(0.0, 0.25, 0.7f, 0.1f, 0.1f);
        ExpectColour(0.15, 0.45, 0.7f, 0.1f, 0.1f);
        ExpectColour(0.35, 0.25, 0.0f, 0.0f, 0.0f);
        ExpectColour(0.0, 0.6, 0.0f, 0.0f, 0.0f);
    }
}
