// The chute sorter line built with the model builder, written, read back and run headless.
#include "control/GLBatchOperator.h"
#include "control/jobs/GLJobManager.h"
#include "control/jobs/GLPickingHojyuuJM.h"
#include "control/sorter/GLQUVSorterController.h"
#include "data/JobRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/PartSink.h"
#include "devices/storage/GLQUVPackStation.h"
#include "devices/storage/GLQUVTerminal.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "kernel/Message.h"
#include "platform/Paths.h"
#include "resources/generator/ModelBuilderParts.h"
#include "tests/control/sorter/SorterTestKit.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/devices/storage/LineTestKit.h"
#include "tests/support/ModelTrace.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace
{
// A container's sorting class, then its products with their piece counts; the pieces are added
// to nPieces.
std::string Contents(CGLOricon* pBox, int& nPieces)
{
    std::string str = pBox->GetShiwakeCode() + ":";
    std::vector<std::string> names;
    pBox->GetProductNameList(names);
    for (const std::string& s : names)
    {
        const int n = pBox->GetProductQuantity(s);
        str += s + "x" + std::to_string(n);
        nPieces += n;
    }
    return str;
}

// What the run left: the containers the sink holds (sorted), then per chute the container on
// its station, the cartons still routed to it outside a container and the last count of packed
// boxes its summary showed while the batch was open, then whether the batch is done and the
// pieces found anywhere (a carton put into a container of its product becomes pieces of it).
// Every 10 steps the loads on conveyors and the workers' places are added to the trace.
std::string RunLine(CQoremuDoc& doc, std::vector<std::string>& trace)
{
    CElementList controllers, sinks, terminals;
    doc.GetElementsOfClass(controllers, RUNTIME_CLASS(CGLQUVSorterController));
    doc.GetElementsOfClass(sinks, RUNTIME_CLASS(CGLPartSink));
    doc.GetElementsOfClass(terminals, RUNTIME_CLASS(CGLQUVTerminal));
    if (controllers.size() != 1 || sinks.size() != 1 || terminals.size() != 2)
        return "no controller, sink or terminals";
    auto* pController = static_cast<CGLQUVSorterController*>(controllers[0]);
    std::map<std::string, std::string> packed; // chute -> "n/m" last seen
    CElementList workers;
    doc.GetElementsOfClass(workers, RUNTIME_CLASS(CGLInstructionListMan));
    PrepareRun(doc, 0.5, 0.1);
    for (int i = 0; i < 3600; ++i) // 30 minutes
    {
        doc.SimulationStep();
        if (i % 10 == 0)
        {
            AppendLoadTrace(doc, i, trace);
            for (CGLElement* p : workers)
                trace.push_back(p->GetName() + " " + std::to_string(p->GetPositionX()) + " " +
                                std::to_string(p->GetPositionY()));
        }
        for (const CMessage* p : pController->GetBatchSummaries())
            packed[p->GetStringParam("ChuteNo")] = std::to_string(p->GetIntParam("Counter")) + "/" +
                                                   std::to_string(p->GetIntParam("Suryou"));
    }
    int nPieces = 0;
    std::vector<std::string> shipped;
    for (CGLElement* p : sinks[0]->GetWorkList())
        if (auto* pBox = dynamic_cast<CGLOricon*>(p))
            shipped.push_back(Contents(pBox, nPieces));
    std::sort(shipped.begin(), shipped.end());
    std::string str = "sink";
    for (const std::string& s : shipped)
        str += " " + s;
    str += "; ";
    CElementList cartons;
    doc.GetElementsOfClass(cartons, RUNTIME_CLASS(CGLBoxOfCarton));
    for (CGLElement* pElement : terminals)
    {
        auto* pTerminal = static_cast<CGLQUVTerminal*>(pElement);
        CConnectionPos pos;
        auto* pStation = dynamic_cast<CGLQUVPackStation*>(
            FindFirstConnection(pTerminal, "ControlConnect1", pos));
        if (pStation == nullptr)
            return "missing station";
        str += pTerminal->GetShootNo() + ":";
        if (auto* pBox = dynamic_cast<CGLOricon*>(pStation->GetContainer()))
            str += " " + Contents(pBox, nPieces);
        std::string strWaiting;
        for (CGLElement* p : cartons)
            if (dynamic_cast<CGLOricon*>(p->GetParentDevice()) == nullptr &&
                p->GetDestination() == pTerminal->GetShootNo())
                strWaiting += static_cast<CGLBoxOfCarton*>(p)->GetProductCode();
        str += " waiting " + strWaiting + " packed " + packed[pTerminal->GetShootNo()] + "; ";
    }
    for (CGLElement* p : cartons)
        if (dynamic_cast<CGLOricon*>(p->GetParentDevice()) == nullptr)
            nPieces += static_cast<CGLBoxOfCarton*>(p)->GetQuantity();
    str += pController->GetBatchSummaries().empty() ? "batch done; " : "batch open; ";
    return str + std::to_string(nPieces) + " pieces";
}

// A chute sorter's controller, its case-supply requester CASES with the job manager JM_CASES, and
// the pack stations PACK_05 and PACK_06 with their terminals TERM_05 and TERM_06, as a model file.
std::vector<std::uint8_t> CaseSupplyModelBytes()
{
    CQoremuDoc built;
    CModelBuilder b(built, 20.0, 10.0);
    auto* pController = b.CreateAs<CGLQUVSorterController>("CGLQUVSorterController",
                                                           "QUV_SORTER_CONTROLLER_", 0.0f, 0.0f);
    CGLElement* pRequester =
        b.Create("CGLCaseSupplyRequester", "CASE_SUPPLY_REQUESTER_", 0.0f, 3.0f);
    CGLJobManager* pJobs = AddJobManager(b, "JM_CASES", 3.0f, 3.0f, {});
    NameElement(pController, "SORTER");
    NameElement(pRequester, "CASES");
    b.ConnectNamed("ControlConnect7", pController, pRequester);
    b.ConnectNamed("JobRequestConnect1", pRequester, pJobs);
    for (const char* pszChute : {"05", "06"})
    {
        const float x = pszChute[1] == '5' ? 2.0f : 5.0f;
        auto* pTerminal = b.CreateAs<CGLQUVTerminal>("CGLQUVTerminal", "QUV_TERMINAL_", x, -2.0f);
        pTerminal->SetShootNo(pszChute);
        NameElement(pTerminal, std::string("TERM_") + pszChute);
        auto* pStation =
            b.CreateAs<CGLQUVPackStation>("CGLQUVPackStation", "QUV_PACK_STATION_", x, -4.0f);
        pStation->SetJobRequestGrp(pszChute);
        NameElement(pStation, std::string("PACK_") + pszChute);
        b.ConnectNamed("ControlConnect1", pTerminal, pStation);
        b.ConnectNamed("ControlConnect2", pController, pTerminal);
        b.ConnectNamed("ControlConnect1", pRequester, pStation);
    }
    return MakeModelBytes(built);
}

// A chute sorter's controller SORTER held by the batch operator OP on its ControlConnect1, with
// the job managers of its first phase (JM_FIRST, ControlConnect4) and second phase (JM_SECOND,
// ControlConnect6) and the picking-replenishment manager HOJYUU (ControlConnect5), as a model file.
std::vector<std::uint8_t> PlanCycleModelBytes()
{
    CQoremuDoc built;
    CModelBuilder b(built, 20.0, 10.0);
    auto* pController = b.CreateAs<CGLQUVSorterController>("CGLQUVSorterController",
                                                           "QUV_SORTER_CONTROLLER_", 0.0f, 0.0f);
    NameElement(pController, "SORTER");
    auto* pOperator =
        b.CreateAs<CGLBatchOperator>("CGLBatchOperator", "BATCH_OPERATOR_", 0.0f, 3.0f);
    NameElement(pOperator, "OP");
    b.ConnectNamed("ControlConnect1", pOperator, pController);
    b.ConnectNamed("ControlConnect4", pController, AddJobManager(b, "JM_FIRST", 3.0f, 0.0f, {}));
    b.ConnectNamed("ControlConnect6", pController, AddJobManager(b, "JM_SECOND", 6.0f, 0.0f, {}));
    b.ConnectNamed(
        "ControlConnect5", pController,
        AddJobManager(b, "HOJYUU", 9.0f, 0.0f, {}, "CGLPickingHojyuuJM", "PICKING_HOJYUU_JM_"));
    return MakeModelBytes(built);
}

} // namespace

// Cartons reach the chute of their product only; each terminal fills the containers its
// container line brings, a packed container is counted and carried by a worker to the sink, the
// next container takes the chute's second box; nothing is lost, and a model read again runs the
// same.
TEST(ChuteSorterLineRun, CartonsArePackedByChuteAndThePackedContainersReachTheSink)
{
    std::vector<std::uint8_t> bytes;
    {
        CQoremuDoc built;
        BuildChuteSorterModel(built);
        bytes = MakeModelBytes(built);
    }
    std::string strResults[2];
    std::vector<std::string> traces[2];
    for (int nRun = 0; nRun < 2; ++nRun)
    {
        CQoremuDoc doc;
        std::string strError;
        ASSERT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
        EXPECT_EQ(WriteModelBytes(doc), bytes); // the plan rows and stations read back whole
        // The model runs as read, without a run reset: the packing workers wait in their
        // manager's pool already.
        auto* pPacking = dynamic_cast<CGLJobManager*>(doc.FindElement("JM_PACK"));
        ASSERT_NE(pPacking, nullptr);
        EXPECT_EQ(pPacking->GetWaitingWorkers().size(), 2u);
        strResults[nRun] = RunLine(doc, traces[nRun]);
    }
    // Each chute's second box closes its batch, which the controller removes at once: the last
    // count seen while open is 1 of 2. The stations hold the next empty containers.
    EXPECT_EQ(strResults[0], "sink K1:Ax2 K1:Ax2 K2:Bx2 K2:Bx2; 05: : waiting  packed 1/2; 06: : "
                             "waiting  packed 1/2; batch done; 8 pieces");
    EXPECT_EQ(strResults[0], strResults[1]);
    EXPECT_FALSE(traces[0].empty());
    EXPECT_TRUE(traces[0] == traces[1]); // the whole run moved alike, not only its end
}

// Saved while a packed container waits at its closed station for the worker who takes it away,
// the model reopened goes on as the one left open: its station is still closed, holds the
// terminal's next loads back until the container has left, and the line moves alike to the end.
TEST(ChuteSorterLineRun, AModelSavedWhileAContainerWaitsToBeTakenAwayRunsOnAsTheOneLeftOpen)
{
    std::vector<std::uint8_t> bytes;
    {
        CQoremuDoc built;
        BuildChuteSorterModel(built);
        bytes = MakeModelBytes(built);
    }
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    CElementList stations;
    doc.GetElementsOfClass(stations, RUNTIME_CLASS(CGLQUVPackStation));
    ASSERT_FALSE(stations.empty());
    PrepareRun(doc, 0.5, 0.1);
    std::string strClosed;
    int nStep = 0;
    for (; nStep < 3600 && strClosed.empty(); ++nStep)
    {
        doc.SimulationStep();
        for (CGLElement* p : stations)
            if (static_cast<CGLQUVPackStation*>(p)->IsClosed() != 0)
                strClosed = p->GetName();
    }
    ASSERT_FALSE(strClosed.empty()) << "no station closed in the run";

    CQoremuDoc again;
    ASSERT_TRUE(ReadModelBytes(again, WriteModelBytes(doc), &strError)) << strError;
    again.SetFixedStep(0.5);
    again.SetMaxSubStep(0.1);
    again.StartSimulation();
    std::vector<std::string> traces[2];
    std::string strContainers[2];
    bool bOpened[2] = {false, false};
    int k = 0;
    for (CQoremuDoc* pDoc : {&doc, &again})
    {
        SCOPED_TRACE(pDoc == &doc ? "left open" : "reopened");
        auto* pStation = dynamic_cast<CGLQUVPackStation*>(pDoc->FindElement(strClosed));
        ASSERT_NE(pStation, nullptr);
        EXPECT_EQ(pStation->IsClosed(), 1);
        const CGLElement* pWaiting = pStation->GetContainer();
        ASSERT_NE(pWaiting, nullptr);
        const std::string strWaiting = pWaiting->GetName();
        for (int i = nStep; i < 3600; ++i)
        {
            pDoc->SimulationStep();
            // Until it opens the station keeps the container it asked to have taken away.
            if (!bOpened[k] && pStation->IsClosed() != 0)
            {
                ASSERT_NE(pStation->GetContainer(), nullptr);
                EXPECT_EQ(pStation->GetContainer()->GetName(), strWaiting) << i;
            }
            else
                bOpened[k] = true;
            if (i % 10 == 0)
                AppendLoadTrace(*pDoc, i, traces[k]);
        }
        CElementList sinks;
        pDoc->GetElementsOfClass(sinks, RUNTIME_CLASS(CGLPartSink));
        ASSERT_EQ(sinks.size(), 1u);
        for (CGLElement* p : sinks[0]->GetWorkList())
            strContainers[k] += p->GetName() + " ";
        ++k;
    }
    EXPECT_TRUE(bOpened[0]);
    EXPECT_TRUE(bOpened[1]);
    EXPECT_NE(strContainers[0].find(" "), std::string::npos) << "containers reached the sink";
    EXPECT_EQ(strContainers[0], strContainers[1]);
    EXPECT_TRUE(traces[0] == traces[1]);
}

// The case-supply requester of a chute sorter, in a model read from its file. At the batch
// start it asks for a case for each pack station of the batch's chutes; a station whose place is
// taken waits, and its request goes out in the first step its place is free and it has its
// terminal. Step by step it
// reports each chute whose station holds a case again, through the station's terminal as linked
// now: a terminal or station unlinked between steps reports nothing until it is linked again.
TEST(ChuteSorterCaseSupply, RequestsCasesAndReportsEachChuteSuppliedThroughItsLinksAsTheyAre)
{
    const std::vector<std::uint8_t> bytes = CaseSupplyModelBytes();
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    auto* pController = dynamic_cast<CGLQUVSorterController*>(doc.FindElement("SORTER"));
    auto* pJobs = dynamic_cast<CGLJobManager*>(doc.FindElement("JM_CASES"));
    CGLElement* pRequester = doc.FindElement("CASES");
    auto* pStation5 = dynamic_cast<CGLQUVPackStation*>(doc.FindElement("PACK_05"));
    auto* pStation6 = dynamic_cast<CGLQUVPackStation*>(doc.FindElement("PACK_06"));
    CGLElement* pTerminal5 = doc.FindElement("TERM_05");
    CGLElement* pTerminal6 = doc.FindElement("TERM_06");
    ASSERT_TRUE(pController && pJobs && pRequester && pStation5 && pStation6 && pTerminal5 &&
                pTerminal6);
    auto chute = [&](const char* psz)
    {
        const std::string* p = pController->m_CaseSupplyChutes.Find(psz);
        return p != nullptr ? *p : std::string("-");
    };
    ASSERT_EQ(pStation6->ReserveSpot(nullptr, 0, 0, 0.0f, 0.0f, 0.0f), 1); // its one place
    const std::filesystem::path folder = qpath::CreateTempFolder("qoremu_case_supply_");
    const int bStarted =
        pController->LoadBatchFile("1", WriteChuteSorterPlan(folder.string()), "P1", "T1");
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    EXPECT_EQ(bStarted, 1);
    ASSERT_EQ(pJobs->GetJobQueue().size(), 1u);
    EXPECT_EQ(pJobs->GetJobQueue()[0]->m_strRequesterName, "PACK_05");
    EXPECT_EQ(pController->m_nCaseSupplyOutstanding, 2); // the waiting chute counts
    EXPECT_EQ(pController->m_nCaseSupplyState, 1);
    EXPECT_EQ(chute("06"), "JOB_REQUESTED");

    PrepareRun(doc, 0.5, 0.1);
    doc.SimulationStep();
    EXPECT_EQ(pJobs->GetJobQueue().size(), 1u); // still no place at 06
    // Its place is free, but without a terminal the request waits on.
    RemoveNamedConnectionPair("ControlConnect1", pTerminal6, pStation6);
    pStation6->RemoveAllLoads();
    doc.SimulationStep();
    EXPECT_EQ(pJobs->GetJobQueue().size(), 1u);
    AddNamedConnectionPair("ControlConnect1", pTerminal6, pStation6);
    doc.SimulationStep();
    ASSERT_EQ(pJobs->GetJobQueue().size(), 2u);
    EXPECT_EQ(pJobs->GetJobQueue()[1]->m_strRequesterName, "PACK_06");

    // Station 05 gets its case while its terminal is unlinked: no terminal, no report.
    RemoveNamedConnectionPair("ControlConnect1", pTerminal5, pStation5);
    ASSERT_EQ(pStation5->AddBox(doc.CreateOricon()), 1);
    doc.SimulationStep();
    EXPECT_EQ(chute("05"), "JOB_REQUESTED");
    AddNamedConnectionPair("ControlConnect1", pTerminal5, pStation5);
    doc.SimulationStep();
    EXPECT_EQ(chute("05"), "FINISH");
    EXPECT_EQ(pController->m_nCaseSupplyOutstanding, 1);

    // Station 06, unlinked from the requester, gets its case: reported once linked again.
    RemoveNamedConnectionPair("ControlConnect1", pRequester, pStation6);
    ASSERT_EQ(pStation6->AddBox(doc.CreateOricon()), 1);
    doc.SimulationStep();
    EXPECT_EQ(chute("06"), "JOB_REQUESTED");
    AddNamedConnectionPair("ControlConnect1", pRequester, pStation6);
    doc.SimulationStep();
    EXPECT_EQ(chute("06"), "FINISH");
    EXPECT_EQ(pController->m_nCaseSupplyOutstanding, 0);
    EXPECT_EQ(pController->m_nCaseSupplyState, 2);
}

// Saved while a request waits for its station's place and one chute is still to be supplied, the
// model reopened goes on as the one left open: the waiting request goes out once the place is
// free, and both chutes are reported supplied, once each.
TEST(ChuteSorterCaseSupply, AModelSavedWhileARequestWaitsGoesOnAsTheOneLeftOpen)
{
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(doc, CaseSupplyModelBytes(), &strError)) << strError;
    auto* pStation6 = dynamic_cast<CGLQUVPackStation*>(doc.FindElement("PACK_06"));
    ASSERT_NE(pStation6, nullptr);
    ASSERT_EQ(pStation6->ReserveSpot(nullptr, 0, 0, 0.0f, 0.0f, 0.0f), 1); // its one place
    const std::filesystem::path folder = qpath::CreateTempFolder("qoremu_case_supply_");
    auto* pSorter = dynamic_cast<CGLQUVSorterController*>(doc.FindElement("SORTER"));
    ASSERT_NE(pSorter, nullptr);
    const int bStarted =
        pSorter->LoadBatchFile("1", WriteChuteSorterPlan(folder.string()), "P1", "T1");
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    ASSERT_EQ(bStarted, 1);
    PrepareRun(doc, 0.5, 0.1);
    doc.SimulationStep();

    CQoremuDoc again;
    ASSERT_TRUE(ReadModelBytes(again, WriteModelBytes(doc), &strError)) << strError;
    for (CQoremuDoc* pDoc : {&doc, &again})
    {
        SCOPED_TRACE(pDoc == &doc ? "left open" : "reopened");
        auto* pController = dynamic_cast<CGLQUVSorterController*>(pDoc->FindElement("SORTER"));
        auto* pJobs = dynamic_cast<CGLJobManager*>(pDoc->FindElement("JM_CASES"));
        auto* pStation5 = dynamic_cast<CGLQUVPackStation*>(pDoc->FindElement("PACK_05"));
        auto* pStation = dynamic_cast<CGLQUVPackStation*>(pDoc->FindElement("PACK_06"));
        ASSERT_TRUE(pController && pJobs && pStation5 && pStation);
        if (pDoc == &again)
            PrepareRun(again, 0.5, 0.1);
        auto chute = [&](const char* psz)
        {
            const std::string* p = pController->m_CaseSupplyChutes.Find(psz);
            return p != nullptr ? *p : std::string("-");
        };
        std::vector<std::string> queued;
        auto queue = [&]
        {
            queued.clear();
            for (const auto& p : pJobs->GetJobQueue())
                queued.push_back(p->m_strRequesterName);
            return queued;
        };
        EXPECT_EQ(queue(), std::vector<std::string>{"PACK_05"});
        EXPECT_EQ(pController->m_nCaseSupplyOutstanding, 2);
        pStation->RemoveAllLoads(); // its place is free again
        pDoc->SimulationStep();
        EXPECT_EQ(queue(), (std::vector<std::string>{"PACK_05", "PACK_06"}));
        ASSERT_EQ(pStation5->AddBox(pDoc->CreateOricon()), 1);
        pDoc->SimulationStep();
        EXPECT_EQ(chute("05"), "FINISH");
        EXPECT_EQ(chute("06"), "JOB_REQUESTED");
        EXPECT_EQ(pController->m_nCaseSupplyOutstanding, 1);
        ASSERT_EQ(pStation->AddBox(pDoc->CreateOricon()), 1);
        pDoc->SimulationStep();
        pDoc->SimulationStep();
        EXPECT_EQ(chute("06"), "FINISH");
        EXPECT_EQ(pController->m_nCaseSupplyOutstanding, 0);
        EXPECT_EQ(pController->m_nCaseSupplyState, 2);
    }
}

// Two plans: the first runs in its second phase (its record announced), the second waits in the
// controller's queue. Saved so and reopened, the model goes on as the one left open: when every
// chute of the first plan has completed its branch, the operator starts that plan's record and
// passes its path back; the controller then loads the queued plan, which switches the second
// phase's managers off, hands its own batch's sorter rows to the picking-replenishment manager,
// starts its first phase at once and tells the operator its path. Its second phase follows in
// the next step.
TEST(ChuteSorterPlanCycle, TheOperatorsNoticeLoadsTheQueuedPlanAlsoInAModelReopenedMidRun)
{
    CTempFolder folder;
    const std::string strFirst =
        WritePlan(folder, "E1A2P1T1", "1,05,K1\n1,06,K2\n",
                  "1,ID,0,1,A,K1,1,1,1\n1,ID,0,1,B,K2,1,1,1\n", "1,B1,05,K1,1,1\n1,B2,06,K2,1,1\n");
    const std::string strSecond =
        WritePlan(folder, "E2A2P1T1", "2,07,K3\n", "2,ID,0,1,C,K3,1,1,1\n", "2,B3,07,K3,1,1\n");
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(doc, PlanCycleModelBytes(), &strError)) << strError;
    auto* pController = dynamic_cast<CGLQUVSorterController*>(doc.FindElement("SORTER"));
    auto* pOperator = dynamic_cast<CGLBatchOperator*>(doc.FindElement("OP"));
    ASSERT_TRUE(pController && pOperator);
    pOperator->AddBatchRecord(strFirst, "08:00");
    pOperator->AddBatchRecord(strSecond, "08:00");
    pOperator->AnnounceBatchFile(strFirst, nullptr);
    ASSERT_EQ(pController->LoadBatchFile("1", strFirst, "P1", "T1"), 1);
    EXPECT_EQ(pController->LoadBatchFile("2", strSecond, "P1", "T1"), 0);
    PrepareRun(doc, 0.5, 0.1);
    doc.SimulationStep();
    ASSERT_EQ(pController->m_nState, 3);

    CQoremuDoc again;
    ASSERT_TRUE(ReadModelBytes(again, WriteModelBytes(doc), &strError)) << strError;
    for (CQoremuDoc* pDoc : {&doc, &again})
    {
        SCOPED_TRACE(pDoc == &doc ? "left open" : "reopened");
        auto* pCtrl = dynamic_cast<CGLQUVSorterController*>(pDoc->FindElement("SORTER"));
        auto* pOp = dynamic_cast<CGLBatchOperator*>(pDoc->FindElement("OP"));
        CGLElement* pFirst = pDoc->FindElement("JM_FIRST");
        CGLElement* pSecond = pDoc->FindElement("JM_SECOND");
        auto* pHojyuu = dynamic_cast<CGLPickingHojyuuJM*>(pDoc->FindElement("HOJYUU"));
        ASSERT_TRUE(pCtrl && pOp && pFirst && pSecond && pHojyuu);
        if (pDoc == &again)
            PrepareRun(again, 0.5, 0.1);
        EXPECT_EQ(pCtrl->m_strActivePlan, strFirst);
        EXPECT_EQ(pSecond->GetPower(), 1);
        pCtrl->ReportBranchCompleted("05");
        EXPECT_EQ(pOp->GetStatus(0), 2);
        pCtrl->ReportBranchCompleted("06");
        EXPECT_EQ(pOp->GetStatus(0), 3); // started, and its path passed back
        EXPECT_EQ(pCtrl->m_strActivePlan, strSecond);
        EXPECT_TRUE(pCtrl->m_PlanQueue.empty());
        EXPECT_EQ(pCtrl->m_strBatchNo, "2");
        EXPECT_EQ(pCtrl->m_nState, 2);
        EXPECT_EQ(pOp->GetStatus(1), 2); // announced
        EXPECT_EQ(pFirst->GetPower(), 1);
        EXPECT_EQ(pSecond->GetPower(), 0);
        EXPECT_EQ(pHojyuu->IsSorterDataPresent(), 1);
        const CBatchFileReader& rows = pHojyuu->GetSorterData();
        ASSERT_EQ(rows.m_listRows.size(), 1u);
        EXPECT_EQ(rows.m_listRows[0]->m_aTexts.at(1), "C");
        pDoc->SimulationStep();
        EXPECT_EQ(pCtrl->m_nState, 3);
        EXPECT_EQ(pSecond->GetPower(), 1);
    }
}
