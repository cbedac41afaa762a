// A link made in the view and undone leaves the run as it was: in every seed model, run a while
// and stopped, each element's outlet (next, branch, second branch) linked by the view's command to
// the element after it in the model's list, and each flow link broken by the disconnect command,
// each undone at once, the model runs on as its twin never edited: the loads by place and time,
// and every element's record at the end.
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "tests/support/ElementClasses.h"
#include "tests/support/InstallationRun.h"
#include "tests/support/ModelTrace.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestEnvironment.h"
#include "views/QoremuView.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
bool IsPlacedTop(CGLElement* p)
{
    return p->GetParentDevice() == nullptr && !p->IsAttached() && !IsLoad(p);
}

// The pairs a command is tried on: each placed element and the one after it, or, for the
// disconnect command, each placed element and the element it feeds.
std::vector<std::pair<CGLElement*, CGLElement*>> LinkPairs(CQoremuDoc& doc, bool bLinked)
{
    std::vector<CGLElement*> placed;
    for (CGLElement* p : doc.GetElements())
        if (IsPlacedTop(p))
            placed.push_back(p);
    std::vector<std::pair<CGLElement*, CGLElement*>> pairs;
    for (std::size_t i = 0; i < placed.size(); ++i)
        if (bLinked && placed[i]->GetNextDevice() != nullptr)
            pairs.emplace_back(placed[i], placed[i]->GetNextDevice());
        else if (!bLinked && i + 1 < placed.size())
            pairs.emplace_back(placed[i], placed[i + 1]);
    return pairs;
}

// Runs the model and its twin side by side; between two runs each pair gets the command's link
// and its undo in the first one.
void ExpectLinkUndoneRunsOnAsTheTwin(const std::string& strFile, unsigned nCommand)
{
    const std::string strPath = TestDataDir() + "/fuzz/model/" + strFile;
    std::unique_ptr<CQoremuDoc> pEdited = OpenModelForSteps(strPath),
                                pTwin = OpenModelForSteps(strPath);
    if (pEdited == nullptr || pTwin == nullptr)
        return; // a damaged seed
    CQoremuView view(pEdited.get());
    CScopedTestClock clock;
    std::vector<std::string> edited, twin;
    int n = 0;
    for (CQoremuDoc* p : {pEdited.get(), pTwin.get()})
        StartFixedStepRun(*p, kShiftStep, 0.1);
    const auto stepBoth = [&](int k)
    {
        StepShift(*pEdited, k);
        StepShift(*pTwin, k);
        if (k % 5 == 0)
        {
            AppendLoadPlaces(*pEdited, k, edited);
            AppendLoadPlaces(*pTwin, k, twin);
        }
    };
    RunShift(clock, n, 40, stepBoth);
    for (CQoremuDoc* p : {pEdited.get(), pTwin.get()})
        if (p->IsRunning())
            p->OnSimulationStartStop();
    for (const auto& [pSource, pTarget] : LinkPairs(*pEdited, nCommand == 33000))
    {
        view.OnCommand(nCommand);
        view.ConnectPair(pSource, pTarget, 0, true);
        while (pEdited->CanUndo())
            pEdited->Undo();
        view.OnKeyDown(VIEW_KEY_ESCAPE, 0);
    }
    for (CQoremuDoc* p : {pEdited.get(), pTwin.get()})
        p->OnSimulationStartStop();
    RunShift(clock, n, 200, stepBoth);
    EXPECT_TRUE(edited == twin) << "the loads went otherwise";
    EXPECT_EQ(DifferingRecords(*pEdited, *pTwin), "");
    pEdited->CloseDocument();
    pTwin->CloseDocument();
}
} // namespace

TEST(LinkUndoSweep, EverySeedModelRunsOnAsItsTwinAfterLinksUndoneBetweenRuns)
{
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    // Next, branch and second-branch links, and the disconnection of the flow links.
    for (const unsigned nCommand : {33102u, 32824u, 32994u, 33000u})
        for (const std::string& strFile : SeedModelFiles())
        {
            SCOPED_TRACE(strFile + " " + std::to_string(nCommand));
            ExpectLinkUndoneRunsOnAsTheTwin(strFile, nCommand);
        }
}
