// A stacker crane that takes two loads onto its platform (DoubleMode) shows both in the view
// while it carries them to their cells.
#include "devices/RegisterAllClasses.h"
#include "devices/cranes/GLCrane.h"
#include "document/QoremuDoc.h"
#include "kernel/Message.h"
#include "platform/Clock.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/FindElements.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"
#include "tests/support/InstallationModel.h"
#include "tests/support/InstallationRun.h"
#include "views/QoremuView.h"

#include <gtest/gtest.h>
#include <set>

TEST(CraneLoadsViewed, ACraneCarryingTwoLoadsDrawsBoth)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(160, 120));
    RegisterAllClasses();
    CScopedTestClock clock;
    CQoremuDoc built;
    CModelBuilder b(built, 20.0, 16.0);
    b.Set(b.Create("CGLCrane", "CRANE_", 0.0f, 0.0f), "DoubleMode", "TRUE");
    b.FinishModel();
    CQoremuDoc doc;
    ASSERT_NO_FATAL_FAILURE(OpenBuiltModel(built, doc));
    doc.ResetClock();
    auto* pCrane = FirstElementOf<CGLCrane>(doc);
    ASSERT_NE(pCrane, nullptr);

    // Two pallets put onto the platform as a peer's commands do: the first waits there for the
    // second, which starts the crane toward its cell.
    StartFixedStepRun(doc, kShiftStep, 0.1);
    for (const int nBay : {4, 6})
    {
        auto* pAdd = new CMessage;
        pAdd->SetCommand("AddPallet");
        pAdd->SetIntParam("Bank", 2);
        pAdd->SetIntParam("Bay", nBay);
        pAdd->SetIntParam("Level", 2);
        pCrane->ExecuteCommand(pAdd);
    }
    for (int n = 0; n < 4; ++n)
    {
        clock.Advance(kShiftStep);
        StepShift(doc, n);
    }
    const CGLElement* pFirst = pCrane->GetPlatformLoad();
    const CGLElement* pSecond = pCrane->GetPlatformLoad2();
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);

    // Looked at from above, far enough to see the aisle; every element hit gives its name.
    CQoremuView view(&doc);
    view.OnSize(160, 120);
    view.FitAll();
    for (int i = 0; i < 60; ++i) // the eye glides to the fitted place
        view.PaintFrame();
    view.SetDistance(20.0f);
    const std::set<unsigned> names = CapturePickNames([&view] { view.PaintFrame(); }, 1 << 16);
    for (const CGLElement* p : {static_cast<const CGLElement*>(pCrane), pFirst, pSecond})
        EXPECT_TRUE(names.count(static_cast<unsigned>(p->GetId()))) << p->GetName();
}
