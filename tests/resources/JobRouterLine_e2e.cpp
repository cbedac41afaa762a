// The router line built with the model builder, written, read back and run headless: the
// conveyor's job requests pass the router and reach the two managers in turn, and every job is
// carried out by the worker of the manager that got it.
#include "control/jobs/GLJobManager.h"
#include "control/jobs/GLJobRequestRouter.h"
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "platform/Paths.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{
class CRoutingDoc : public CQoremuDoc
{
public:
    using CQoremuDoc::TraceEvent;
    bool IsTraceListening() const override { return true; }
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        if (nKind == 13 && pElement != nullptr)
            m_strReceivers += pElement->GetName().back(); // A or B
        if (nKind == 14)
            ++m_nReports;
        CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
    }
    std::string m_strReceivers;
    int m_nReports = 0;
};
} // namespace

TEST(JobRouterLine, RequestsReachTheTwoManagersInTurnAndEachIsCarriedOutOnce)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildJobRouterLineModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CRoutingDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, bytes));
    EXPECT_EQ(WriteModelBytes(doc), bytes);
    auto* pRouter = dynamic_cast<CGLJobRequestRouter*>(doc.FindElementByName("JR_1"));
    auto* pA = dynamic_cast<CGLJobManager*>(doc.FindElementByName("JM_A"));
    auto* pB = dynamic_cast<CGLJobManager*>(doc.FindElementByName("JM_B"));
    ASSERT_NE(pRouter, nullptr);
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);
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
    for (int i = 0; i < 400; ++i) // 40 s of boxes
        doc.SimulationStep();
    pSource->SetPowerValue(0);
    for (int i = 0; i < 600; ++i)
        doc.SimulationStep();
    doc.StopSimulation(1, 0);

    ASSERT_GE(doc.m_strReceivers.size(), 8u);
    std::string strExpected;
    for (std::size_t i = 0; i < doc.m_strReceivers.size(); ++i)
        strExpected += i % 2 == 0 ? 'A' : 'B';
    EXPECT_EQ(doc.m_strReceivers, strExpected);
    EXPECT_EQ(doc.m_nReports, static_cast<int>(doc.m_strReceivers.size()));
    EXPECT_EQ(pRouter->GetQueueLength(), 0u);
    EXPECT_TRUE(pA->GetJobQueue().empty());
    EXPECT_TRUE(pB->GetJobQueue().empty());
}

// The seeds built on the router line (an in-track and an order scheduler holding entries in
// every state; an inspection-and-packing manager with its table and a shipping manager) read back
// to the same bytes, and their runs release and reset without fault.
TEST(JobRouterLine, TheSeedsOnTheLineReadBackAndRun)
{
    RegisterAllClasses();
    for (const char* pszSeed : {"ScheduleLine.emu", "KenpinShippingLine.emu", "TaskMasterLine.emu"})
    {
        SCOPED_TRACE(pszSeed);
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(qpath::ReadWholeFile(TestDataDir() + "/fuzz/model/" + pszSeed, bytes));
        CQoremuDoc doc;
        ASSERT_TRUE(ReadModelBytes(doc, bytes));
        EXPECT_EQ(WriteModelBytes(doc), bytes);
        doc.SetFixedStepMode(true);
        doc.SetFixedStep(0.1);
        doc.OnSimulationReset();
        doc.StartSimulation();
        for (int i = 0; i < 20; ++i)
            doc.SimulationStep();
        doc.StopSimulation(1, 0);
    }
}
