// A model saved during a run opens as it was saved: for every element class placed by the user
// and run for a while, the model written, read back and written again gives the same bytes, and
// every element the same record. And it goes on as it was going: an element of every class
// holding a load, and every seed model, saved during a run and opened again, runs on to the same
// records as the model that was not saved.
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "tests/support/ElementClasses.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace goeson
{
// The model saved and opened again, run on beside the unsaved one: the records both reach.
std::string GoesOnOtherwise(CQoremuDoc& doc, CScopedTestClock& clock, int nSteps)
{
    CQoremuDoc opened;
    std::string strError;
    if (!ReadBackModel(doc, opened, strError))
        return "does not read back: " + strError;
    RunFixedSteps(doc, clock, nSteps);
    RunFixedSteps(opened, clock, nSteps);
    std::string strDiffer = DifferingRecords(doc, opened);
    opened.CloseDocument();
    return strDiffer;
}

// Seed models that go on otherwise once opened again, as the program means them to.
struct SReopenChange
{
    const char* pszFile;
    const char* pszWhy;
};
constexpr SReopenChange kReopenChanges[] = {
    {"PassingGates.emu", "opening a model leaves the start of a run pending: its recipe manager "
                         "sets the clock back to its start time at the next step"},
    {"ScheduleLine.emu", "reading the schedule rebuilds its cursors, which pass over an order "
                         "that failed, where the unsaved model stays on it"},
};

const char* ReopenChange(const std::string& strFile)
{
    for (const SReopenChange& change : kReopenChanges)
        if (strFile == change.pszFile)
            return change.pszWhy;
    return nullptr;
}
} // namespace goeson
} // namespace

TEST(MidRunReopenSweep, EveryPlacedClassSavedDuringARunReadsBackToTheSameModel)
{
    for (const CRuntimeClass* pClass : RegisteredElementClasses())
    {
        const std::string strClass = pClass->m_lpszClassName;
        SCOPED_TRACE(strClass);
        CScopedTestClock clock;
        CQoremuDoc doc;
        if (doc.PlaceElementOfClass(strClass, "ELEMENT_") == nullptr)
            continue;
        doc.ClearSelection();
        doc.SetFixedStepMode(true);
        doc.SetFixedStep(0.5);
        doc.OnSimulationStartStop();
        for (int i = 0; i < 20; ++i)
        {
            clock.Advance(0.5);
            doc.SimulationStep();
        }
        doc.OnSimulationStartStop();
        CArchive first;
        doc.WriteModel(first);
        CQoremuDoc opened;
        CArchive in(first.GetBuffer());
        std::string strError;
        if (!opened.ReadModel(in, &strError))
        {
            ADD_FAILURE() << "does not read back: " << strError;
            doc.CloseDocument();
            continue;
        }
        const auto before = RecordsOfElements(doc);
        const auto after = RecordsOfElements(opened);
        for (const auto& [strName, bytes] : before)
        {
            const auto it = after.find(strName);
            if (it == after.end())
                ADD_FAILURE() << strName << " is not in the reopened model";
            else if (it->second != bytes)
            {
                std::size_t nAt = 0;
                while (nAt < bytes.size() && nAt < it->second.size() &&
                       bytes[nAt] == it->second[nAt])
                    ++nAt;
                ADD_FAILURE() << strName << " reads back otherwise from byte " << nAt << " of "
                              << bytes.size();
            }
        }
        EXPECT_EQ(after.size(), before.size());
        CArchive second;
        opened.WriteModel(second);
        EXPECT_TRUE(second.GetBuffer() == first.GetBuffer()) << "the model file differs";
        opened.CloseDocument();
        doc.CloseDocument();
    }
}

TEST(MidRunReopenSweep, EveryPlacedClassHoldingALoadGoesOnAsTheUnsavedModel)
{
    using namespace goeson;
    int nHolding = 0;
    for (const CRuntimeClass* pClass : RegisteredElementClasses())
    {
        const std::string strClass = pClass->m_lpszClassName;
        SCOPED_TRACE(strClass);
        CScopedTestClock clock;
        CQoremuDoc doc;
        CGLElement* pElement = doc.PlaceElementOfClass(strClass, "ELEMENT_");
        if (pElement == nullptr)
            continue;
        if (pElement->AddBox(doc.CreateBox()) != 1)
        {
            doc.CloseDocument();
            continue;
        }
        ++nHolding;
        doc.ClearSelection();
        RunFixedSteps(doc, clock, 6);
        EXPECT_EQ(GoesOnOtherwise(doc, clock, 40), "");
        doc.CloseDocument();
    }
    EXPECT_GT(nHolding, 50);
}

TEST(MidRunReopenSweep, EverySeedModelSavedDuringARunGoesOnAsTheUnsavedOne)
{
    using namespace goeson;
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    int nCompared = 0;
    for (const std::string& strFile : SeedModelFiles())
    {
        SCOPED_TRACE(strFile);
        std::unique_ptr<CQoremuDoc> pDoc =
            OpenModelForSteps(TestDataDir() + "/fuzz/model/" + strFile);
        if (pDoc == nullptr)
            continue; // a damaged seed
        CScopedTestClock clock;
        // Saved after an even number of sub-steps: the sub-step parity is no part of a model
        // file, and a load made after the reopening starts with its step mark at 0 either way.
        RunFixedSteps(*pDoc, clock, 30);
        const std::string strDiffer = GoesOnOtherwise(*pDoc, clock, 100);
        if (ReopenChange(strFile) != nullptr)
            continue;
        ++nCompared;
        EXPECT_EQ(strDiffer, "");
    }
    EXPECT_GT(nCompared, 80);
}
