// Drawing only reads the model: the built-in model run headless and run with a view that draws
// it after every step give the same loads and the same saved bytes.
#include "devices/conveyors/GLConveyer.h"
#include "document/QoremuDoc.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/GlContext.h"
#include "tests/support/ModelTrace.h"
#include "views/QoremuView.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

void RegisterViewTestResources();

namespace
{
struct SRun
{
    std::vector<std::string> trace;
    std::vector<std::uint8_t> saved;
};

// Runs the built-in model for nSteps fixed steps of 0.5 s. One conveyor is what a user may have
// made of it: selected, drawn translucent, keeping a local frame, with its exit turned aside,
// so that every kind of element state the drawing touches is there.
SRun RunBuiltInModel(int nSteps, bool bViewed)
{
    RegisterViewTestResources();
    const auto bytes = FindResource(1000, "RCDATA");
    CScopedTestClock clock;
    SRun run;
    CQoremuDoc doc;
    EXPECT_TRUE(ReadModelBytes(doc, {bytes.begin(), bytes.end()}));
    doc.SetStartDate(CDateTime(2026, 1, 5, 8, 0, 0));
    doc.ResetClock();
    for (CGLElement* p : doc.GetElements())
        if (auto* pConveyor = dynamic_cast<CGLConveyer*>(p))
        {
            doc.SelectElement(pConveyor);
            pConveyor->SetFlagWord(0, pConveyor->GetFlagWord(0) | ELEMENT_FLAG_TRANSLUCENT);
            pConveyor->SetFlag12();
            pConveyor->CycleForm2();
            break;
        }
    CQoremuView view(&doc);
    view.OnSize(64, 64);
    qrand::Seed(1); // the shared generator that random splits draw from
    StartFixedStepRun(doc, 0.5, 0.1);
    for (int i = 0; i < nSteps; ++i)
    {
        clock.Advance(0.5);
        doc.SimulationStep();
        if (bViewed)
            view.PaintFrame();
        AppendLoadTrace(doc, i, run.trace);
    }
    run.saved = WriteModelBytes(doc);
    return run;
}
} // namespace

TEST(CQoremuView, ARunDrawnEveryStepEndsAsTheHeadlessRun)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    const SRun headless = RunBuiltInModel(600, false);
    const SRun viewed = RunBuiltInModel(600, true);
    ASSERT_FALSE(headless.trace.empty());
    EXPECT_EQ(viewed.trace, headless.trace);
    EXPECT_EQ(viewed.saved, headless.saved);
}
