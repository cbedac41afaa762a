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
    // A form outside 0 to 2 draws nothing and leaves no pick name.
    for (int nForm : {3, -1})
    {
        CGLAreaDevice area;
        area.m_nId = 17;
        area.SetForm(nForm);
        area.SetVisible(1);
        area.SetColor1(1.0f, 0.0f, 0.0f);
        view.Render(area);
        EXPECT_EQ(view.At(0.0, 0.0), 'K') << nForm;
        EXPECT_EQ(PickNames(view, area).count(17u), 0u) << nForm;
    }
}

// Seen from above, a worker set-up manager covers Length along x by Width across in its first
// colour, whatever colour the element drawn before it left; Form 1 stands that box, a tenth smaller
// and moved by 5 % of each size, on a base plate of the full size in (0.4, 0.2, the first colour's
// blue), which shows along the near sides.
TEST(AreaDraw, ASetUpManagerIsABoxAndForm1StandsItOnAPlate)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    const CTopView view(1.0);
    for (const int nForm : {0, 1})
    {
        SCOPED_TRACE(nForm);
        CGLWorkerSetupManager manager;
        manager.SetForm(nForm);
        manager.SetVisible(1);
        manager.SetColor1(0.0f, 1.0f, 0.0f);
        glColor3f(1.0f, 0.0f, 0.0f); // the element drawn before
        view.Render(manager);
        // Length 0.8 along x and Width 1.0 across (screen y = -z).
        EXPECT_EQ(view.At(0.0, 0.0), 'G');
        EXPECT_EQ(view.At(0.3, 0.0), 'G');
        EXPECT_EQ(view.At(0.0, -0.4), 'G');
        EXPECT_EQ(view.At(0.45, 0.0), 'K');
        EXPECT_EQ(view.At(0.0, 0.55), 'K');
        EXPECT_EQ(view.At(0.0, -0.55), 'K');
        // The plate's rim: the box moved by 5 % leaves 0.04 of it free at -x and 0.05 at -z.
        const char cRimX = view.At(-0.385, 0.0), cRimZ = view.At(0.0, 0.46);
        if (nForm == 1)
        {
            EXPECT_EQ(cRimX, '?');
            EXPECT_EQ(cRimZ, '?');
            unsigned char rgb[3];
            CTestGlContext::ReadPixel(static_cast<int>((-0.385 + 1.0) / 2.0 * kTopViewSize),
                                      kTopViewSize / 2, rgb);
            EXPECT_NEAR(rgb[0], 102, 3);
            EXPECT_NEAR(rgb[1], 51, 3);
            EXPECT_NEAR(rgb[2], 0, 3);
        }
        else
        {
            EXPECT_EQ(cRimX, 'G');
            EXPECT_EQ(cRimZ, 'G');
        }
    }
}
