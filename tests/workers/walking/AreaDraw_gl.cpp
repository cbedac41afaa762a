#include "tests/devices/conveyors/TopViewKit.h"
#include "tests/support/GlFeedback.h"
#include "workers/walking/GLAreaDevice.h"
#include "workers/walking/GLStraightStairway.h"
#include "workers/walking/GLWorkerSetupManager.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace
{
// The pick names an element's drawing leaves in the selection buffer, another element's name
// loaded before it.
std::set<unsigned> PickNames(const CTopView& view, CGLElement& element)
{
    return CapturePickNames(
        [&]
        {
            glLoadName(5); // the element drawn before
            view.Render(element);
        });
}
} // namespace

// A click on an area or a worker set-up manager picks it: each shape is drawn under the
// element's own id.
TEST(AreaDraw, AreasAndSetUpManagersArePickedByTheirIds)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CTopView view(4.0);
    for (int nForm : {0, 1, 2})
    {
        CGLAreaDevice area;
        area.m_nId = 17;
        area.SetForm(nForm);
        area.SetVisible(1);
        EXPECT_EQ(PickNames(view, area), std::set<GLuint>{17u}) << nForm;
    }
    for (int nForm : {0, 1})
    {
        CGLWorkerSetupManager manager;
        manager.m_nId = 23;
        manager.SetForm(nForm);
        manager.SetVisible(1);
        EXPECT_EQ(PickNames(view, manager), std::set<GLuint>{23u}) << nForm;
    }
}

// A click on a stairway picks it, sloped or vertical: its shape is drawn under its own id.
TEST(AreaDraw, StairwaysArePickedByTheirIds)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CTopView view(4.0);
    for (int nForm : {0, 1})
    {
        CGLStraightStairway stairway;
        stairway.m_nId = 31;
        stairway.SetForm(nForm);
        stairway.SetVisible(1);
        EXPECT_EQ(PickNames(view, stairway), std::set<GLuint>{31u}) << nForm;
    }
}

// An area is drawn in its own first colour, whatever colour the element drawn before it left.
TEST(AreaDraw, AreasAreDrawnInTheirFirstColour)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CTopView view(4.0);
    for (int nForm : {0, 1, 2})
    {
        CGLAreaDevice area;
        area.SetForm(nForm);
        area.SetVisible(1);
        area.SetColor1(1.0f, 0.0f, 0.0f);
        glColor3f(0.0f, 0.0f, 1.0f); // the element drawn before
        view.Render(area);
        EXPECT_EQ(view.At(0.0, 0.0), 'R') << nForm;
    }
}
