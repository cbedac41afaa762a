#include "document/QoremuDoc.h"
#include "tests/support/GlContext.h"
#include "tests/support/PngWriter.h"
#include "views/QoremuView.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace
{
constexpr int kSetupViewSize = 96;

// The pixels of a frame drawn to the end that show something other than the blue background.
int PaintSetupManagerFrame(CQoremuView& view)
{
    view.PaintFrame();
    view.PaintFrame(); // the first takes the floor's extent, which sets the far plane
    glFinish();
    const auto aRgb = ReadBackBufferRgb(kSetupViewSize, kSetupViewSize);
    int n = 0;
    for (std::size_t i = 0; i + 2 < aRgb.size(); i += 3)
        if (!(aRgb[i] < 60 && aRgb[i + 1] < 60 && aRgb[i + 2] > 200))
            ++n;
    return n;
}
} // namespace

// A hidden worker set-up manager stays out of the picture until the view shows the hidden
// devices; then it shows as the other hidden elements do, selected or not, except in the outline
// display, where only a visible one is drawn.
TEST(WorkerSetupManagerViewed, AHiddenManagerShowsWithTheHiddenDevicesButNotInOutline)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSetupViewSize, kSetupViewSize));
    CQoremuDoc doc;
    doc.GetFloorRecord(0)->m_bPlate = 0;
    doc.SetFixedPlacePoint(true, 0.0, 0.0, 0.0);
    CGLElement* pManager =
        doc.PlaceElementOfClass("CGLWorkerSetupManager", "WORKER_SETUP_MANAGER_");
    ASSERT_NE(pManager, nullptr);
    doc.ClearSelection();

    CQoremuView view(&doc);
    view.InitializeContext();
    view.OnUpdate();
    view.OnSize(kSetupViewSize, kSetupViewSize);
    view.OnCommand(32804); // grid off
    view.SetBackground(0.0f, 0.0f, 1.0f);
    view.OnCommand(33296); // from above
    view.SetDistance(20.0f);

    const int nShown = PaintSetupManagerFrame(view);
    ASSERT_GT(nShown, 200) << "a visible manager is seen from above";

    pManager->SetVisible(0);
    EXPECT_EQ(PaintSetupManagerFrame(view), 0) << "hidden";
    ASSERT_TRUE(view.OnCommand(32899)); // show hidden devices
    EXPECT_EQ(PaintSetupManagerFrame(view), nShown) << "shown with the hidden devices";

    ASSERT_TRUE(view.OnCommand(32989)); // outline display
    EXPECT_EQ(PaintSetupManagerFrame(view), 0) << "a hidden one is left out of the outlines";
    pManager->SetVisible(1);
    const int nOutline = PaintSetupManagerFrame(view);
    EXPECT_GT(nOutline, 0) << "a visible one shows its outlines";
    EXPECT_LT(nOutline, nShown);
    doc.CloseDocument();
}
