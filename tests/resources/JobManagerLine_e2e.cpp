// The job manager line built with the model builder, written, read back and run headless: every
// box on the conveyor raises one job, the manager hands each job to one of its three workers,
// who walks to the conveyor, waits, walks home and reports back.
#include "control/jobs/GLJobManager.h"
#include "data/LabelRecords.h"
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "elements/BlockProperty.h"
#include "resources/generator/ModelBuilder.h"
#include "workers/GLInstructionListMan.h"
#include "workers/ParametersOfILM.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{
// Tallies job traffic from the trace stream, so the test can compare jobs handed out with jobs
// reported back without touching the manager's own bookkeeping. Events of other kinds pass through
// uncounted.
class CCountingDoc : public CQoremuDoc
{
public:
    using CQoremuDoc::TraceEvent;
    bool IsTraceListening() const override { return true; }
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        // Kind 13 marks a job request and kind 14 a worker's report; the test later expects equal
        // totals of the two.
        if (nKind == 13)
            ++m_nRequests;
        // Keyed by the whole text, which carries the worker's name, so the map's size is the
        // number of different workers that reported and each value is that worker's share.
        if (nKind == 14)
            ++m_Reports[strText];
        CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
    }
    int m_nRequests = 0;
    std::map<std::string, int> m_Reports; // per " Report Return of NAME."
};
} // namespace

TEST(JobManagerLine, EveryBoxGivesOneJobCarriedOutOnceAndWorkersEndWaiting)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildJobManagerLineModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CCountingDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, bytes));
    // Compared before the run starts, while the document still holds just what was read.
    EXPECT_EQ(WriteModelBytes(doc), bytes);
    auto* pManager = dynamic_cast<CGLJobManager*>(doc.FindElementByName("JM_1"));
    ASSERT_NE(pManager, nullptr);
    ASSERT_EQ(pManager->GetCommandList(1)->size(), 4u);
    CGLElement* pSource = nullptr;
    // A prefix test, as rfind from position 0 can match only at the start. There is no break, so
    // the last matching element would win if there were several.
    for (CGLElement* p : doc.GetElements())
        if (p->GetName().rfind("PART_SOURCE_", 0) == 0)
            pSource = p;
    ASSERT_NE(pSource, nullptr);

    // The loops below make 1000 steps of 0.1 s, about 100 s, so this end time lies well beyond the
    // run.
    doc.SetEndTime(600);
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.1);
    doc.SetMaxSubStep(0.1);
    doc.OnSimulationReset();
    doc.StartSimulation();
    EXPECT_EQ(pManager->GetWaitingWorkers().size(), 3u);
    // The peak has to be sampled after each step, because the busy list is expected to be empty
    // again by the end.
    std::size_t nMostBusy = 0;
    for (int i = 0; i < 400; ++i) // 40 s of boxes
    {
        doc.SimulationStep();
        nMostBusy = std::max(nMostBusy, pManager->GetBusyWorkers().size());
    }
    // Cutting the source's power ends the supply of boxes; the 600 steps that follow give 60 s to
    // work off the queue.
    pSource->SetPowerValue(0);
    for (int i = 0; i < 600; ++i) // time to finish every job
        doc.SimulationStep();
    doc.StopSimulation(1, 0);

    // A lower bound, so that the equality of requests and reports below cannot pass with zero on
    // both sides.
    EXPECT_GE(doc.m_nRequests, 8);
    int nReports = 0;
    for (const auto& [strText, n] : doc.m_Reports)
        nReports += n;
    // Compares sums over all workers: reports of 4, 3 and 3 would match 10 requests.
    EXPECT_EQ(nReports, doc.m_nRequests) << "each job carried out once";
    EXPECT_EQ(doc.m_Reports.size(), 3u) << "all three workers worked";
    EXPECT_GE(nMostBusy, 2u);
    EXPECT_TRUE(pManager->GetJobQueue().empty());
    EXPECT_TRUE(pManager->GetBusyWorkers().empty());
    // A worker may have reported but not yet be back in the waiting list, so both lists together
    // must account for all three.
    EXPECT_EQ(pManager->GetWaitingWorkers().size() + pManager->GetArrivingWorkers().size(), 3u);
    for (CGLElement* p : pManager->GetWaitingWorkers())
        EXPECT_TRUE(static_cast<CGLInstructionListMan*>(p)->GetPendingLines().empty());
}

TEST(JobManagerLine, AWorkersProductLabelIsSavedAndReadBackWithTheModel)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildJobManagerLineModel(built);
    CGLInstructionListMan* pWorker = nullptr;
    // The null check keeps the first worker found; later ones are skipped.
    for (CGLElement* p : built.GetElements())
        if (pWorker == nullptr)
            pWorker = dynamic_cast<CGLInstructionListMan*>(p);
    ASSERT_NE(pWorker, nullptr);
    auto* pLabel = new CProductLabel;
    // Each slot gets its own text, T1 to T10, so a text read back into the wrong slot would show.
    for (std::size_t i = 0; i < pLabel->m_aTexts.size(); ++i)
        pLabel->m_aTexts[i] = "T" + std::to_string(i + 1);
    // A label inside the label's first list checks that nested records are written too.
    auto* pInner = new CProductLabel;
    pInner->m_aTexts[0] = "INNER";
    pLabel->m_Lists[0].AddTail(pInner);
    // The label must be attached before the bytes are made, or it would not be part of them.
    pWorker->GetVariables().SetList("@label", pLabel);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);

    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    // Holds even though some texts are dropped on saving: the label read back has those slots
    // empty and writes the same bytes again.
    EXPECT_EQ(WriteModelBytes(doc), bytes);
    // Looked up by name, since pWorker belongs to the built document and not to the one read back.
    auto* pRead = dynamic_cast<CGLInstructionListMan*>(doc.FindElementByName(pWorker->m_strName));
    ASSERT_NE(pRead, nullptr);
    const auto* pReadLabel = dynamic_cast<CProductLabel*>(pRead->GetVariables().GetList("@label"));
    ASSERT_NE(pReadLabel, nullptr);
    // Texts 1 and 4 to 8 are kept; 2, 3, 9 and 10 belong to the run.
    const std::vector<std::string> texts = {"T1", "", "", "T4", "T5", "T6", "T7", "T8", "", ""};
    EXPECT_EQ(pReadLabel->m_aTexts, texts);
    ASSERT_EQ(pReadLabel->m_Lists[0].GetCount(), 1u);
    const auto* pReadInner = dynamic_cast<const CProductLabel*>(pReadLabel->m_Lists[0].GetHead());
    ASSERT_NE(pReadInner, nullptr);
    EXPECT_EQ(pReadInner->m_aTexts[0], "INNER");
}

TEST(JobManagerLine, TheManagersTextsAndWorkerRecordsAreSavedWithTheModel)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildJobManagerLineModel(built);
    auto* pManager = dynamic_cast<CGLJobManager*>(built.FindElementByName("JM_1"));
    ASSERT_NE(pManager, nullptr);
    pManager->SetWorkText("picking A");
    pManager->SetCurrentBatchID("B-7");
    pManager->SetWorkerNote("night shift");
    pManager->SetWorkerParamOption(2);
    auto* pZone = new CBlockProperty;
    pZone->m_strZoneId = "Z1";
    pZone->m_nKind = CBlockProperty::KIND_PERCENT;
    // 37.5 has an exact binary form, so the check after reading can use plain equality.
    pZone->m_fValue = 37.5f;
    pManager->GetWorkerParamList().push_back(pZone);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);

    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, bytes));
    auto* pRead = dynamic_cast<CGLJobManager*>(doc.FindElementByName("JM_1"));
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetWorkText(), "picking A");
    EXPECT_EQ(pRead->GetCurrentBatchID(), "B-7");
    EXPECT_EQ(pRead->GetWorkerNote(), "night shift");
    EXPECT_EQ(pRead->GetWorkerParamOption(), 2);
    ASSERT_EQ(pRead->GetWorkerParamList().size(), 1u);
    const auto* pReadZone = dynamic_cast<CBlockProperty*>(pRead->GetWorkerParamList()[0]);
    ASSERT_NE(pReadZone, nullptr);
    EXPECT_EQ(pReadZone->m_strZoneId, "Z1");
    // The bare number pins the value of KIND_PERCENT as well as the round trip.
    EXPECT_EQ(pReadZone->m_nKind, 1);
    EXPECT_EQ(pReadZone->m_fValue, 37.5f);
    // The base manager serves no list of areas and gathers no data file texts.
    EXPECT_FALSE(pRead->TestTextList({"A", "B"}));
    std::vector<std::string> lines, labels;
    // Set before both the gathering call and the query below, so the empty lists and the 0 result
    // are seen with a link already given.
    pRead->SetAttribute("WorkerLink", "2");
    pRead->GetDataFileNames(lines, labels);
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(labels.empty());
    std::string strAlias;
    EXPECT_EQ(pRead->GetAttribute("WorkerLink", strAlias), 0) << "the aliases are dropped";
    EXPECT_TRUE(doc.IsModified());
}
