// The job manager line built with the model builder, written, read back and run headless: every
// box on the conveyor raises one job, the manager hands each job to one of its three workers,
// who walks to the conveyor, waits, walks home and reports back.
#include "control/jobs/GLJobManager.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "workers/GLInstructionListMan.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

void RegisterAllClasses();

namespace
{
class CCountingDoc : public CQoremuDoc
{
public:
    using CQoremuDoc::TraceEvent;
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    CGLElement* pElement) override
    {
        if (nKind == 13)
            ++m_nRequests;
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
    EXPECT_EQ(WriteModelBytes(doc), bytes);
    auto* pManager = dynamic_cast<CGLJobManager*>(doc.FindElementByName("JM_1"));
    ASSERT_NE(pManager, nullptr);
    ASSERT_EQ(pManager->GetCommandList(1)->size(), 4u);
    CGLElement* pSource = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (p->GetName().rfind("PART_SOURCE_", 0) == 0)
            pSource = p;
    ASSERT_NE(pSource, nullptr);

    doc.SetEndTime(600);
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.1);
    doc.SetMaxSubStep(0.1);
    doc.OnSimulationReset();
    doc.StartSimulation();
    EXPECT_EQ(pManager->GetWaitingWorkers().size(), 3u);
    std::size_t nMostBusy = 0;
    for (int i = 0; i < 400; ++i) // 40 s of boxes
    {
        doc.SimulationStep();
        nMostBusy = std::max(nMostBusy, pManager->GetBusyWorkers().size());
    }
    pSource->SetPowerValue(0);
    for (int i = 0; i < 600; ++i) // time to finish every job
        doc.SimulationStep();
    doc.StopSimulation(1, 0);

    EXPECT_GE(doc.m_nRequests, 8);
    int nReports = 0;
    for (const auto& [strText, n] : doc.m_Reports)
        nReports += n;
    EXPECT_EQ(nReports, doc.m_nRequests) << "each job carried out once";
    EXPECT_EQ(doc.m_Reports.size(), 3u) << "all three workers worked";
    EXPECT_GE(nMostBusy, 2u);
    EXPECT_TRUE(pManager->GetJobQueue().empty());
    EXPECT_TRUE(pManager->GetBusyWorkers().empty());
    EXPECT_EQ(pManager->GetWaitingWorkers().size() + pManager->GetArrivingWorkers().size(), 3u);
    for (CGLElement* p : pManager->GetWaitingWorkers())
        EXPECT_TRUE(static_cast<CGLInstructionListMan*>(p)->GetPendingLines().empty());
}
