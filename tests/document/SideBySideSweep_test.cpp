// A model runs as if it were open alone, whatever the other models open in the program do: every
// seed model, run beside another model and beside a second copy of itself that the user edits
// during the run (a delete and its undo, a reset, the copy saved and opened again, the copy
// closed), carries the same loads by name, place and time as the model run alone, and ends with
// every element's record the same. Nothing one model holds (a name or load counter, a variable
// table, a timer, a worker list) may reach the other.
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

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace sidebyside
{
constexpr int kSteps = 200;                // of half a second, the headless runner's step
constexpr int kEditAt = kSteps / 3;        // the step after which the other model is edited
constexpr std::size_t kDeletedAtMost = 20; // elements of the other model deleted and undone

enum EOtherEdit
{
    OTHER_RUNS,     // the other model runs on untouched
    OTHER_DELETED,  // elements of it deleted by the user, each undone at once
    OTHER_RESET,    // its run reset
    OTHER_REOPENED, // saved and opened again in its place, and started
    OTHER_CLOSED,   // closed
};

struct SRun
{
    std::vector<std::string> trace; // the loads on the conveyors by name and place, every 10 steps
    ElementRecords records;
};

std::unique_ptr<CQoremuDoc> OpenSeed(const std::string& strFile)
{
    return OpenModelForSteps(TestDataDir() + "/fuzz/model/" + strFile);
}

void Start(CQoremuDoc& doc)
{
    StartFixedStepRunByCommand(doc, kShiftStep, 0.1);
}

void EditOther(std::unique_ptr<CQoremuDoc>& pOther, EOtherEdit edit)
{
    switch (edit)
    {
    case OTHER_RUNS:
        break;
    case OTHER_DELETED:
    {
        std::vector<std::string> names;
        const CElementList elements = pOther->GetElements();
        const std::size_t nEvery = elements.size() / kDeletedAtMost + 1;
        for (std::size_t i = 0; i < elements.size(); i += nEvery)
            names.push_back(elements[i]->GetName());
        for (const std::string& strName : names)
            if (CGLElement* p = pOther->FindElement(strName))
                DeleteAndUndo(*pOther, p);
        break;
    }
    case OTHER_RESET:
        pOther->OnSimulationReset();
        break;
    case OTHER_REOPENED:
    {
        auto pOpened = std::make_unique<CQoremuDoc>();
        std::string strError;
        ASSERT_TRUE(ReadBackModel(*pOther, *pOpened, strError)) << strError;
        pOther->CloseDocument();
        pOther = std::move(pOpened);
        Start(*pOther);
        break;
    }
    case OTHER_CLOSED:
        pOther->CloseDocument();
        pOther.reset();
        break;
    }
}

// Runs the seed, with the other model (when named) opened before it and stepped before it in
// every step, as the program's tick steps its models in the order they were opened.
SRun RunSeed(const std::string& strFile, const std::string& strOther, EOtherEdit edit)
{
    CScopedTestClock clock;
    SRun run;
    std::unique_ptr<CQoremuDoc> pOther;
    if (!strOther.empty())
    {
        pOther = OpenSeed(strOther);
        EXPECT_NE(pOther, nullptr);
        if (pOther == nullptr)
            return run;
        Start(*pOther);
    }
    std::unique_ptr<CQoremuDoc> pDoc = OpenSeed(strFile);
    if (pDoc == nullptr)
        return run;
    Start(*pDoc);
    for (int n = 0; n < kSteps; ++n)
    {
        clock.Advance(kShiftStep);
        if (pOther != nullptr)
            StepShift(*pOther, n);
        StepShift(*pDoc, n);
        if (n == kEditAt && pOther != nullptr)
            EditOther(pOther, edit);
        if (n % 10 == 0)
            AppendLoadTrace(*pDoc, n, run.trace);
    }
    run.records = RecordsOfElements(*pDoc);
    pDoc->CloseDocument();
    if (pOther != nullptr)
        pOther->CloseDocument();
    return run;
}

// The first difference of the traces, and the first elements whose records differ.
std::string Differences(const SRun& alone, const SRun& beside)
{
    constexpr int kNamedAtMost = 8;
    int nNamed = 0;
    std::string strDiffer;
    std::size_t i = 0;
    while (i < alone.trace.size() && i < beside.trace.size() && alone.trace[i] == beside.trace[i])
        ++i;
    if (i < alone.trace.size() || i < beside.trace.size())
        strDiffer += "alone [" + (i < alone.trace.size() ? alone.trace[i] : "") + "], beside [" +
                     (i < beside.trace.size() ? beside.trace[i] : "") + "]; ";
    for (const auto& [strName, bytes] : alone.records)
    {
        const auto it = beside.records.find(strName);
        if ((it == beside.records.end() || it->second != bytes) && nNamed++ < kNamedAtMost)
            strDiffer += strName + " ";
    }
    for (const auto& [strName, bytes] : beside.records)
        if (alone.records.find(strName) == alone.records.end() && nNamed++ < kNamedAtMost)
            strDiffer += strName + " (made beside only) ";
    return strDiffer;
}
} // namespace sidebyside
} // namespace

TEST(SideBySideSweep, EverySeedModelRunsBesideOtherModelsAsItRunsAlone)
{
    using namespace sidebyside;
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    const std::vector<std::string> files = SeedModelFiles();
    int nCompared = 0;
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        const std::string& strFile = files[i];
        SCOPED_TRACE(strFile);
        const SRun alone = RunSeed(strFile, "", OTHER_RUNS);
        if (alone.records.empty())
            continue; // a damaged seed
        ++nCompared;
        const struct
        {
            const char* pszCase;
            std::string strOther;
            EOtherEdit edit;
        } cases[] = {
            {"beside another model", files[(i + 1) % files.size()], OTHER_RUNS},
            {"beside a copy the user deletes in and undoes", strFile, OTHER_DELETED},
            {"beside a copy whose run is reset", strFile, OTHER_RESET},
            {"beside a copy saved and opened again", strFile, OTHER_REOPENED},
            {"beside a copy that is closed", strFile, OTHER_CLOSED},
        };
        for (const auto& c : cases)
            EXPECT_EQ(Differences(alone, RunSeed(strFile, c.strOther, c.edit)), "") << c.pszCase;
    }
    EXPECT_GT(nCompared, 80);
}
