#include "control/GLBatchOperator.h"
#include "control/sorter/GLCaseSupplyRequester.h"
#include "data/DataRecords.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/storage/GLQUVTerminal.h"
#include "document/QoremuDoc.h"
#include "elements/SharedFunctions.h"
#include "elements/TypeDefaults.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "tests/control/sorter/SorterTestKit.h"
#include "tests/support/OpenedModel.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
const char* const kChutes = "1,05,K1\n1,06,K2\n2,07,K3\n";
const char* const kSorter = "1,ID,0,1,A,K1,1,1,1\n1,ID,0,1,B,K2,1,1,1\n2,ID,0,1,C,K3,1,1,1\n";
const char* const kBoxes = "1,B1,05,K1,1,1\n1,B2,06,K2,1,1\n2,B3,07,K3,1,1\n";

// A controller with two terminals (chutes 05 and 06), each holding a carton, and the stopper-
// and full-job managers they ask.
struct SRun
{
    SRun()
    {
        for (int i = 0; i < 2; ++i)
        {
            terminals[i] = std::make_unique<CGLQUVTerminal>(
                0.0f, 0.0f, 0.0f, "T" + std::to_string(i), i + 10, &s.doc);
            terminals[i]->SetShootNo(i == 0 ? "05" : "06");
            AddNamedConnectionPair("ControlConnect2", &s.ctrl, terminals[i].get());
            AddNamedConnectionPair("JobRequestConnect2", terminals[i].get(), &stopperJobs);
            AddNamedConnectionPair("JobRequestConnect3", terminals[i].get(), &fullJobs);
            terminals[i]->m_WorkList.push_back(&held[i]);
        }
        AddNamedConnectionPair("ControlConnect3", &s.ctrl, &feeder);
        AddNamedConnectionPair("ControlConnect1", &op, &s.ctrl);
        op.m_pDocument = &s.doc;
    }
    ~SRun()
    {
        for (auto& p : terminals)
            p->m_WorkList.clear();
    }
    void Step(float dt, int n = 1)
    {
        for (int i = 0; i < n; ++i)
            s.ctrl.TransferStep(dt, 0, nullptr);
    }
    SSorter s;
    CTempFolder folder;
    std::unique_ptr<CGLQUVTerminal> terminals[2];
    CGLElement held[2];
    CSorterJobSink stopperJobs{"STOPPER_JM"}, fullJobs{"FULL_JM"};
    CGLElement feeder;
    CGLBatchOperator op;
};
} // namespace

// A plan offered while one is active waits; the operator's notice that the active plan's batch
// started loads it, and its immediate first phase is announced to the operator.
TEST(SorterRun, QueuesPlansUntilTheActiveOneHasStarted)
{
    SRun r;
    const std::string strFirst = WritePlan(r.folder, "E1A2P1T1", kChutes, kSorter, kBoxes);
    const std::string strSecond = WritePlan(r.folder, "E2A2P1T1", kChutes, kSorter, kBoxes);
    r.op.AddBatchRecord(strSecond, "08:00");
    EXPECT_EQ(r.s.ctrl.LoadBatchFile("1", strFirst, "P1", "T1"), 1);
    EXPECT_EQ(r.s.ctrl.m_nState, 2);
    EXPECT_EQ(r.s.ctrl.LoadBatchFile("2", strSecond, "P1", "T1"), 0);
    EXPECT_EQ(r.s.ctrl.m_PlanQueue.size(), 1u);
    r.s.ctrl.OnBatchStarted("elsewhere");
    EXPECT_EQ(r.s.ctrl.m_strActivePlan, strFirst);
    r.s.ctrl.OnBatchStarted(strFirst);
    EXPECT_EQ(r.s.ctrl.m_strActivePlan, strSecond);
    EXPECT_TRUE(r.s.ctrl.m_PlanQueue.empty());
    EXPECT_EQ(r.op.GetStatus(0), 2); // announced
}

TEST(SorterRun, FiltersEntryCodesByJobArea)
{
    struct SCase
    {
        const char* pszArea;
        int nAnswer;
    };
    for (const SCase& c : {SCase{"", 1}, SCase{"nn", 1}, SCase{"A2", 1}, SCase{"A3", 0}})
    {
        SRun r;
        r.s.ctrl.SetJobArea(c.pszArea);
        const std::string strPath = WritePlan(r.folder, "E1A2P1T1", kChutes, kSorter, kBoxes);
        EXPECT_EQ(r.s.ctrl.LoadBatchFile("1", strPath, "P1", "T1"), c.nAnswer) << c.pszArea;
    }
}

// With WaitRequestsFirst the first phase waits until every terminal that got a stopper job has
// reported its raise; with ActivateAllChutes no job is asked and loaded terminals raise at once.
TEST(SorterRun, TheFirstPhaseWaitsForStopperJobsUnlessAllChutesActivate)
{
    for (int bActivateAll : {0, 1})
    {
        SRun r;
        r.s.ctrl.m_bWaitRequestsFirst = 1;
        r.s.ctrl.m_bActivateAllChutes = bActivateAll;
        const std::string strPath = WritePlan(r.folder, "E1A2P1T1", kChutes, kSorter, kBoxes);
        EXPECT_EQ(r.s.ctrl.LoadBatchFile("1", strPath, "P1", "T1"), bActivateAll);
        if (bActivateAll != 0)
        {
            EXPECT_TRUE(r.stopperJobs.m_Jobs.empty());
            EXPECT_EQ(r.terminals[0]->GetStopperUp() + r.terminals[1]->GetStopperUp(), 2);
            continue;
        }
        EXPECT_EQ(r.stopperJobs.m_Jobs.size(), 2u);
        r.terminals[0]->RaiseStopper(1);
        r.Step(0.1f);
        EXPECT_EQ(r.s.ctrl.m_nState, 1);
        r.terminals[1]->CancelStopperRaise();
        r.Step(0.1f);
        EXPECT_EQ(r.s.ctrl.m_nState, 3); // both phases in one step
        EXPECT_EQ(r.terminals[0]->GetStopperUp(), 1);
    }
}

// A delay of 5 s: the second phase starts in the step after the countdown reaches 0 or less; the
// countdown counts every step spent in the first phase, also the step in which that phase
// started after waiting for its stopper jobs.
TEST(SorterRun, TheDelayHoldsTheSecondPhase)
{
    struct SCase
    {
        float dt;
        int bFirstPhaseWaits;
        int nSteps; // steps in the first phase (the one it starts in too) until the second starts
    };
    for (const SCase& c : {SCase{2.0f, 0, 4}, SCase{2.5f, 0, 3}, SCase{2.5f, 1, 3}})
    {
        SCOPED_TRACE(testing::Message() << c.dt << "/" << c.bFirstPhaseWaits);
        SRun r;
        r.s.ctrl.m_bDelayEnabled = 1;
        r.s.ctrl.m_fDelay = 5.0f;
        r.s.ctrl.m_bWaitCaseSupply = 0;
        r.s.ctrl.m_bWaitRequestsFirst = c.bFirstPhaseWaits;
        const std::string strPath = WritePlan(r.folder, "E1A2P1T1", kChutes, kSorter, kBoxes);
        EXPECT_EQ(r.s.ctrl.LoadBatchFile("1", strPath, "P1", "T1"), 1 - c.bFirstPhaseWaits);
        int nSteps = c.nSteps - 1;
        if (c.bFirstPhaseWaits != 0)
        {
            r.Step(c.dt, 2);
            EXPECT_EQ(r.s.ctrl.m_nState, 1);
            for (auto& p : r.terminals)
                p->RaiseStopper(1);
            r.Step(c.dt);
            EXPECT_EQ(r.s.ctrl.m_nState, 2);
            --nSteps;
        }
        r.Step(c.dt, nSteps);
        EXPECT_EQ(r.s.ctrl.m_nState, 2);
        r.Step(c.dt);
        EXPECT_EQ(r.s.ctrl.m_nState, 3);
    }
}

// Saved while the delay counts down, the reopened controller goes on from the time left, as the
// unsaved one does: with 5 s at 2 s a step, the second phase starts in the fourth step.
TEST(SorterRun, ASavedDelayCountsOnFromTheTimeLeft)
{
    SSorter s;
    CTempFolder folder;
    s.ctrl.m_bDelayEnabled = 1;
    s.ctrl.m_fDelay = 5.0f;
    const std::string strPath = WritePlan(folder, "E1A2P1T1", kChutes, kSorter, kBoxes);
    ASSERT_EQ(s.ctrl.LoadBatchFile("1", strPath, "P1", "T1"), 1);
    for (int i = 0; i < 2; ++i)
        s.ctrl.TransferStep(2.0f, 0, nullptr);
    std::unique_ptr<CGLQUVSorterController> pCopy(
        RoundTrip<CGLQUVSorterController>(&s.ctrl, &s.doc, true));
    ASSERT_NE(pCopy, nullptr);
    for (CGLQUVSorterController* p : {&s.ctrl, pCopy.get()})
    {
        p->TransferStep(2.0f, 0, nullptr);
        EXPECT_EQ(p->m_nState, 2);
        p->TransferStep(2.0f, 0, nullptr);
        EXPECT_EQ(p->m_nState, 3);
    }
}

// A phase that waits for its batch to be the only one waits while another batch's boxes are
// open, also over many steps, and starts in the step after that batch was packed.
TEST(SorterRun, APhaseWaitingForItsBatchStartsOnceTheOtherBatchIsPacked)
{
    for (int bSecond : {0, 1})
    {
        SRun r;
        (bSecond != 0 ? r.s.ctrl.m_bWaitBatchSecond : r.s.ctrl.m_bWaitBatchFirst) = 1;
        const std::string strPath = WritePlan(r.folder, "E1A2P1T1", kChutes, kSorter, kBoxes);
        EXPECT_EQ(r.s.ctrl.LoadBatchFile("1", strPath, "P1", "T1"), bSecond) << bSecond;
        r.Step(0.1f, 5);
        EXPECT_EQ(r.s.ctrl.m_nState, bSecond != 0 ? 2 : 1) << bSecond;
        r.s.ctrl.ReportPackingComplete("07", 0); // batch 2's only box
        EXPECT_TRUE(r.s.Traced(" Finished Batch No 2."));
        r.Step(0.1f);
        EXPECT_EQ(r.s.ctrl.m_nState, 3) << bSecond;
    }
}

// A requester asked that supplies no chute leaves the case supply at 1: a phase that waits for
// it does not start.
TEST(SorterRun, UnansweredCaseSupplyHoldsThePhaseThatWaitsForIt)
{
    SRun r;
    CGLCaseSupplyRequester requester;
    requester.m_pDocument = &r.s.doc;
    AddNamedConnectionPair("ControlConnect7", &r.s.ctrl, &requester);
    r.s.ctrl.m_bWaitCaseSupply = 1;
    const std::string strPath =
        WritePlan(r.folder, "E1A2P1T1", "1,05,K1\n", "1,ID,0,1,A,K1,1,1,1\n", "1,B1,05,K1,1,1\n");
    r.s.ctrl.LoadBatchFile("1", strPath, "P1", "T1");
    EXPECT_EQ(r.s.ctrl.m_nCaseSupplyState, 1);
    r.Step(0.1f, 3);
    EXPECT_EQ(r.s.ctrl.m_nState, 2);
}

// Packed boxes: StopperType 0 lowers the chute's stoppers at the last box of its group, 1 only
// when the whole batch is packed, and then every chute of the batch.
TEST(SorterRun, ReleasesTerminalsByStopperType)
{
    for (int nType : {0, 1})
    {
        SRun r;
        r.s.ctrl.SetStopperType(nType);
        r.s.Box("1,B1,05,K1,1,1");
        r.s.Box("1,B2,06,K2,1,1");
        for (auto& p : r.terminals)
            p->SetStopperUp(1);
        r.s.ctrl.ReportPackingComplete("05", 1);
        EXPECT_EQ(r.terminals[0]->GetStopperUp(), nType) << nType;
        EXPECT_EQ(r.terminals[1]->GetStopperUp(), 1);
        r.s.ctrl.ReportPackingComplete("06", 1);
        EXPECT_EQ(r.terminals[0]->GetStopperUp() + r.terminals[1]->GetStopperUp(), 0);
        EXPECT_TRUE(r.s.ctrl.GetBatchSummaries().empty());
        EXPECT_TRUE(r.s.Traced(" Finished Batch No 1."));
    }
}

// A batch packed by a box reported as the last of its group asks for the case supply of the
// plan in hand when none was asked yet; a plain packed box, or one while supply is asked, does
// not. With StopperType 1 a last box that leaves the batch open asks nothing either.
TEST(SorterRun, ThePackedBatchAsksForTheCaseSupplyOfThePlanInHand)
{
    struct SCase
    {
        int nStopperType;
        int bLastOfGroup;
        int nSupplyBefore;
        const char* pszChute; // the packed box's chute
        int nSupplyAfter;
    };
    for (const SCase& c :
         {SCase{0, 1, 0, "07", 1}, SCase{1, 1, 0, "07", 1}, SCase{0, 0, 0, "07", 0},
          SCase{0, 1, 2, "07", 2}, SCase{0, 1, 0, "05", 0}, SCase{1, 1, 0, "05", 0}})
    {
        SRun r;
        CGLCaseSupplyRequester requester;
        requester.m_pDocument = &r.s.doc;
        AddNamedConnectionPair("ControlConnect7", &r.s.ctrl, &requester);
        r.s.ctrl.SetStopperType(c.nStopperType);
        r.s.Box("1,B1,05,K1,1,1");
        r.s.Box("1,B2,06,K2,1,1");
        r.s.Box("2,B3,07,K3,1,1");
        r.s.ctrl.m_strBatchNo = "1";
        r.s.ctrl.m_nCaseSupplyState = c.nSupplyBefore;
        r.s.ctrl.ReportPackingComplete(c.pszChute, c.bLastOfGroup);
        EXPECT_EQ(r.s.ctrl.m_nCaseSupplyState, c.nSupplyAfter)
            << c.nStopperType << "/" << c.bLastOfGroup << "/" << c.nSupplyBefore << "/"
            << c.pszChute;
    }
}

// Full mode 0: a freed conveyor leaves the feeders off while a terminal is full. Mode 1: terminal
// reports switch nothing and a full conveyor asks its chute's terminal for a worker.
TEST(SorterRun, FullChutesStopTheFeedersByMode)
{
    SRun r;
    r.s.ctrl.ReportChuteFull("05", 1);
    EXPECT_EQ(r.feeder.m_bPower, 0);
    r.s.ctrl.ReportConveyorFull("06", 1);
    r.s.ctrl.ReportConveyorFull("06", 0);
    EXPECT_EQ(r.feeder.m_bPower, 0);
    r.s.ctrl.ReportChuteFull("05", 0);
    EXPECT_EQ(r.feeder.m_bPower, 1);

    r.s.ctrl.m_nFullMode = 1;
    r.s.ctrl.ReportChuteFull("05", 1);
    EXPECT_EQ(r.feeder.m_bPower, 1);
    r.s.ctrl.ReportConveyorFull("06", 1);
    EXPECT_EQ(r.feeder.m_bPower, 0);
    EXPECT_EQ(r.fullJobs.m_Jobs.size(), 1u);
    r.s.ctrl.ReportConveyorFull("06", 1);
    EXPECT_EQ(r.fullJobs.m_Jobs.size(), 1u); // one per full period
}

// Every chute's branch completed starts the matching batch records; a report naming no open
// summary is traced and changes nothing; an unknown order starts nothing.
TEST(SorterRun, BranchesCompleteBatchesAndUnknownReportsChangeNothing)
{
    SRun r;
    r.op.AddBatchRecord(r.folder.Write("E1A2P1T1.csv", ""), "08:00");
    r.op.AnnounceBatchFile(r.op.GetBatchInfoList()[0]->m_strFilePath, nullptr);
    r.s.Box("1,B1,05,K1,1,1");
    r.s.Box("1,B2,06,K2,1,1");
    r.s.ctrl.m_nState = 3;
    r.s.ctrl.ReportBranchCompleted("09");
    EXPECT_EQ(r.s.ctrl.m_nState, 3);
    EXPECT_TRUE(r.s.Traced("without batch 09"));
    r.s.ctrl.ReportBranchCompleted("05");
    EXPECT_EQ(r.s.ctrl.m_nState, 3);
    r.s.ctrl.ReportBranchCompleted("06");
    EXPECT_EQ(r.s.ctrl.m_nState, 4);
    EXPECT_EQ(r.op.GetStatus(0), 3); // started
    EXPECT_EQ(r.s.ctrl.ProcessOrderFile("NO_SUCH_ORDER"), 0);
    EXPECT_EQ(r.s.ctrl.m_nState, 4);
}

// A chute conveyor whose line fills up (its boxes, the next device without room) reports its
// chute to the controller that holds it; one box fewer reports it free.
TEST(SorterRun, ChuteConveyorsReportTheirLinesFullAndFree)
{
    SRun r;
    CGLConveyer conveyor;
    conveyor.m_strName = "CHUTE";
    conveyor.SetChuteNo("06");
    conveyor.SetConveyerBoxCount(1);
    CSorterNext next;
    next.m_fRoom = 0.0f;
    conveyor.m_pNextDevice = &next;
    AddNamedConnectionPair("ControlConnect1", &r.s.ctrl, &conveyor);
    CGLElement box;
    conveyor.m_WorkList.push_back(&box);
    conveyor.ReportFullLine(1);
    EXPECT_NE(r.s.ctrl.m_ConveyorFull.Find("06"), nullptr);
    EXPECT_EQ(r.feeder.m_bPower, 0);
    conveyor.m_WorkList.clear();
    conveyor.ReportFullLine(0);
    EXPECT_TRUE(r.s.ctrl.m_ConveyorFull.IsEmpty());
    EXPECT_EQ(r.feeder.m_bPower, 1);
}

// The trace of both reports names the controller told, with the kind of the report and the
// conveyor, its name and its chute joined by commas.
TEST(SorterRun, ChuteReportsAreTracedForTheControllerTold)
{
    SRun r;
    CGLConveyer conveyor;
    conveyor.m_pDocument = &r.s.doc;
    conveyor.m_strName = "CHUTE";
    conveyor.SetChuteNo("06");
    conveyor.SetConveyerBoxCount(1);
    CSorterNext next;
    next.m_fRoom = 0.0f;
    conveyor.m_pNextDevice = &next;
    AddNamedConnectionPair("ControlConnect1", &r.s.ctrl, &conveyor);
    CGLElement box;
    conveyor.m_WorkList.push_back(&box);
    r.s.doc.m_Trace.clear();
    conveyor.ReportFullLine(1);
    conveyor.m_WorkList.clear();
    conveyor.ReportFullLine(0);
    ASSERT_EQ(r.s.doc.m_Trace.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        const auto& t = r.s.doc.m_Trace[i];
        EXPECT_EQ(t.m_nKind, i == 0 ? 23 : 24);
        EXPECT_EQ(t.m_nSeverity, 0);
        EXPECT_EQ(t.m_pElement, &r.s.ctrl);
        EXPECT_EQ(t.m_strText, "CONVEYER,CHUTE,06");
    }
}

// In model mode 1 batch numbers are values: a batch "01" is complete only when the chute of
// batch "1" has completed its branch too. In any other mode they are texts.
TEST(SorterRun, ModelModeOneComparesBatchNumbersByValue)
{
    for (int nMode : {0, 1})
    {
        CQoremuDoc doc;
        doc.GetRecord().m_nDocSetting = nMode;
        CGLQUVSorterController ctrl;
        ctrl.m_pDocument = &doc;
        for (const char* psz : {"01,B1,05,K1,1,1", "1,B2,06,K2,1,1"})
        {
            CMessage* p = ctrl.ParseBatchRow(psz);
            ctrl.m_BatchRows.push_back(p);
            ctrl.AddToBatchSummary(p, "A2", "P1", "T1");
        }
        ctrl.m_nState = 3;
        ctrl.ReportBranchCompleted("05");
        EXPECT_EQ(ctrl.m_nState, nMode == 1 ? 3 : 4) << nMode;
        ctrl.ReportBranchCompleted("06");
        EXPECT_EQ(ctrl.m_nState, 4) << nMode;
    }
}

// Made by its class name as the document places it: it has no device link to set up and keeps
// type defaults; its room is its next device's, none without one.
TEST(SorterRun, ThePlacedControllerAnswersItsElementHooks)
{
    CTestDocServices doc;
    std::unique_ptr<CGLElement> p(CreateElementByClassName(RUNTIME_CLASS(CGLQUVSorterController),
                                                           0.0f, 0.0f, 0.0f,
                                                           "QUV_SORTER_CONTROLLER_1", 1, &doc));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->InitializeDeviceLink(), 1);
    EXPECT_EQ(p->HasProfileDefaults(), 1);
    EXPECT_EQ(p->GetFreeRoom(nullptr, nullptr), 0.0f);
    CSorterNext next;
    next.m_fRoom = 2.5f;
    p->m_pNextDevice = &next;
    EXPECT_EQ(p->GetFreeRoom(nullptr, nullptr), 2.5f);
    p->m_pNextDevice = nullptr;
}

namespace
{
// An order file with the sorter's option section (chute mode 2, five pieces a box, sorting class
// K1 to chute 05) and a product table of eleven pieces of A for K1, registered in the document's
// order database under its path.
std::string RegisterSorterOrder(CQoremuDoc& doc, const CTempFolder& folder)
{
    const std::string strPath = folder.Write(
        "order.xml",
        "<VemtoMind-DataFile><GeneralInfo Version=\"1\"/>"
        "<OrderFileInfo ID=\"7\" Purpose=\"Shipment\"/>"
        "<OptionSection><OrderInfo OrderMasterDevice=\"SORTER\"/>"
        "<OrderList ID=\"QUV_CHUTE_MODE\"><Order Option=\"2\"/></OrderList>"
        "<OrderList ID=\"ORICON_COUNT\"><Order Option=\"5\"/></OrderList>"
        "<OrderList ID=\"CHUTE_TABLE\"><Order Option=\"05\" Destination=\"K1\" Route=\"R1\" "
        "BarCode=\"I1\"/></OrderList></OptionSection>"
        "<QuvSection><OrderInfo OrderMasterDevice=\"SORTER\"/>"
        "<OrderList ID=\"PRODUCT_TABLE\"><Order Destination=\"K1\" ProductID=\"A\" "
        "Quantity=\"11\"/></OrderList></QuvSection></VemtoMind-DataFile>");
    auto pOrders = std::make_unique<COrderFileDB>();
    EXPECT_TRUE(pOrders->ReadOrderFile(strPath));
    doc.GetRecord().m_pOrderFileDB = std::move(pOrders);
    return strPath;
}
} // namespace

// The scheduler hands the controller an order file (its batch operation): the order's sections
// set the modes, its rows are built and its first phase starts at once without telling the batch
// operator; the second phase follows in the next step. The answer is -1.
TEST(SorterRun, AnOrderFromTheSchedulerStartsItsPlan)
{
    CQoremuDoc doc;
    CTempFolder folder;
    const std::string strPath = RegisterSorterOrder(doc, folder);
    CGLQUVSorterController ctrl;
    ctrl.m_pDocument = &doc;
    CSorterJobSink first("JM4"), second("JM6");
    AddNamedConnectionPair("ControlConnect4", &ctrl, &first);
    AddNamedConnectionPair("ControlConnect6", &ctrl, &second);
    CGLBatchOperator op;
    op.m_pDocument = &doc;
    op.AddBatchRecord(strPath, "08:00");
    AddNamedConnectionPair("ControlConnect1", &op, &ctrl);
    const int nStatus = op.GetStatus(0);

    CGLElement& element = ctrl;
    EXPECT_EQ(element.GetBatchNo(strPath), -1);
    EXPECT_EQ(ctrl.m_strRouteMode, "2");
    EXPECT_EQ(ctrl.m_strUntenMode, "3");
    EXPECT_EQ(ctrl.m_strBatchNo, "7");
    EXPECT_EQ(ctrl.m_strPlanKey, strPath);
    EXPECT_TRUE(ctrl.m_strActivePlan.empty());
    ASSERT_EQ(ctrl.GetSorterRows().size(), 1u);
    EXPECT_EQ(ctrl.GetSorterRows()[0]->GetStringParam("ChuteNo"), "05");
    EXPECT_EQ(ctrl.GetSorterRows()[0]->GetIntParam("YusenBangou"), 5);
    EXPECT_EQ(ctrl.GetBatchRows().size(), 3u); // 5, 5 and 1 pieces
    EXPECT_EQ(ctrl.GetChuteRows().size(), 1u); // an order keeps its chute rows
    EXPECT_EQ(ctrl.m_Progress["7"][0], 11u);
    EXPECT_EQ(ctrl.m_nState, 2);
    EXPECT_EQ(first.m_bPower, 1);
    EXPECT_EQ(second.m_bPower, 0);
    EXPECT_EQ(op.GetStatus(0), nStatus); // nothing announced
    element.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(ctrl.m_nState, 3);
    EXPECT_EQ(second.m_bPower, 1);
}

// An order whose first phase waits for its batch to be the only one starts it in the step after
// the other batch is packed, and then tells the batch operator the order file's path.
TEST(SorterRun, AnOrderWaitingForItsBatchIsAnnouncedWhenItsFirstPhaseStarts)
{
    CQoremuDoc doc;
    CTempFolder folder;
    const std::string strPath = RegisterSorterOrder(doc, folder);
    CGLQUVSorterController ctrl;
    ctrl.m_pDocument = &doc;
    ctrl.m_bWaitBatchFirst = 1;
    CMessage* pOther = ctrl.ParseBatchRow("9,B9,06,K9,1,1");
    ctrl.m_BatchRows.push_back(pOther);
    ctrl.AddToBatchSummary(pOther, "A2", "P1", "T1");
    CGLBatchOperator op;
    op.m_pDocument = &doc;
    op.AddBatchRecord(strPath, "08:00");
    AddNamedConnectionPair("ControlConnect1", &op, &ctrl);
    const int nStatus = op.GetStatus(0);

    CGLElement& element = ctrl;
    EXPECT_EQ(element.GetBatchNo(strPath), -1);
    EXPECT_EQ(ctrl.m_nState, 1);
    element.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(ctrl.m_nState, 1);
    EXPECT_EQ(op.GetStatus(0), nStatus);
    ctrl.ReportPackingComplete("06", 0); // batch 9's only box
    element.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(ctrl.m_nState, 3);
    EXPECT_NE(op.GetStatus(0), nStatus); // announced
}

// The run reset forgets an order's settings with its plan: the next order that names no container
// count is told so and packs one piece a box, one that names no chute mode routes by priority, and
// no chute of the earlier order's table is carried over.
TEST(SorterRun, TheRunResetForgetsTheOrderSettings)
{
    CQoremuDoc doc;
    CTempFolder folder;
    auto* pCtrl = AddTo<CGLQUVSorterController>(doc, "QUV_SORTER_CONTROLLER_");
    const std::string strFirst = RegisterSorterOrder(doc, folder);
    ASSERT_EQ(pCtrl->ProcessOrderFile(strFirst), -1);
    ASSERT_EQ(pCtrl->m_nOriconCount, 5);
    ASSERT_EQ(pCtrl->GetBatchRows().size(), 3u);

    doc.OnSimulationReset();
    EXPECT_TRUE(pCtrl->m_ChuteTable.empty());
    EXPECT_TRUE(pCtrl->m_Progress.empty());
    EXPECT_TRUE(pCtrl->m_strChuteMode.empty());
    EXPECT_EQ(pCtrl->m_nOriconCount, 0);

    const std::string strSecond =
        folder.Write("order2.xml", "<VemtoMind-DataFile><GeneralInfo Version=\"1\"/>"
                                   "<OrderFileInfo ID=\"8\" Purpose=\"Shipment\"/>"
                                   "<QuvSection><OrderInfo OrderMasterDevice=\"SORTER\"/>"
                                   "<OrderList ID=\"PRODUCT_TABLE\"><Order Destination=\"K1\" "
                                   "ProductID=\"B\" Quantity=\"2\"/></OrderList></QuvSection>"
                                   "</VemtoMind-DataFile>");
    auto pOrders = std::make_unique<COrderFileDB>();
    ASSERT_TRUE(pOrders->ReadOrderFile(strSecond));
    doc.GetRecord().m_pOrderFileDB = std::move(pOrders);
    CScopedMessageRecorder messages;
    ASSERT_EQ(pCtrl->ProcessOrderFile(strSecond), -1);
    EXPECT_TRUE(messages.Contains("ORICON_COUNT"));
    EXPECT_EQ(pCtrl->m_strRouteMode, "");
    EXPECT_TRUE(pCtrl->GetChuteRows().empty());
    ASSERT_EQ(pCtrl->GetSorterRows().size(), 1u);
    EXPECT_EQ(pCtrl->GetSorterRows()[0]->FindParam("ChuteNo"), nullptr);
    ASSERT_EQ(pCtrl->GetBatchRows().size(), 2u);
    for (const CMessage* p : pCtrl->GetBatchRows())
    {
        EXPECT_EQ(p->GetIntParam("Suryou"), 1);
        EXPECT_EQ(p->GetStringParam("ChuteNo"), "");
    }
    EXPECT_EQ(pCtrl->m_Progress.size(), 1u);
    EXPECT_EQ(pCtrl->m_Progress["8"][0], 2u);
}

// A model saved after an order set the chute mode opens with that mode: the next order, which
// names none, routes by it and gives its rows that mode, as in the model that was not saved.
TEST(SorterRun, AModelSavedAfterAnOrderKeepsItsChuteMode)
{
    CQoremuDoc doc;
    CTempFolder folder;
    auto* pCtrl = AddTo<CGLQUVSorterController>(doc, "QUV_SORTER_CONTROLLER_");
    ASSERT_EQ(pCtrl->ProcessOrderFile(RegisterSorterOrder(doc, folder)), -1);
    ASSERT_EQ(pCtrl->m_strRouteMode, "2"); // the order's chute mode
    CQoremuDoc reopened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, reopened, strError)) << strError;
    auto* pRead =
        dynamic_cast<CGLQUVSorterController*>(reopened.FindElementByName(pCtrl->m_strName));
    ASSERT_NE(pRead, nullptr);

    const std::string strSecond = folder.Write(
        "order2.xml", "<VemtoMind-DataFile><GeneralInfo Version=\"1\"/>"
                      "<OrderFileInfo ID=\"8\" Purpose=\"Shipment\"/>"
                      "<QuvSection><OrderInfo OrderMasterDevice=\"SORTER\"/>"
                      "<OrderList ID=\"ORICON_COUNT\"><Order Option=\"5\"/></OrderList>"
                      "<OrderList ID=\"PRODUCT_TABLE\"><Order Destination=\"K1\" "
                      "ProductID=\"B\" Quantity=\"2\"/></OrderList></QuvSection>"
                      "</VemtoMind-DataFile>");
    for (auto [pDoc, p] : {std::pair{&doc, pCtrl}, std::pair{&reopened, pRead}})
    {
        SCOPED_TRACE(pDoc == &doc ? "as left open" : "reopened");
        auto pOrders = std::make_unique<COrderFileDB>();
        ASSERT_TRUE(pOrders->ReadOrderFile(strSecond));
        pDoc->GetRecord().m_pOrderFileDB = std::move(pOrders);
        ASSERT_EQ(p->ProcessOrderFile(strSecond), -1);
        EXPECT_EQ(p->m_strRouteMode, "2");
        int nRows = 0;
        for (const CMessage* pRow : p->GetSorterRows())
            if (pRow->GetStringParam("BatchNo") == "8")
            {
                ++nRows;
                EXPECT_EQ(pRow->GetStringParam("ChuteMode"), "2");
            }
        EXPECT_EQ(nRows, 1);
    }
}

// Type defaults: the section "Sorter Controller" gets the size and the first colour (whole
// 0-255 parts); a new controller reads them back and takes the second colour as well.
TEST(SorterRun, TypeDefaultsKeepTheSizeAndColours)
{
    CTempFolder folder;
    const std::string strProfile = folder.Write("qoremu.ini", "");
    std::filesystem::remove(strProfile);
    SetProfileFileName(strProfile);
    {
        CGLQUVSorterController ctrl;
        EXPECT_FLOAT_EQ(ctrl.GetLength(), 0.8f);
        EXPECT_FLOAT_EQ(ctrl.GetWidth(), 0.8f);
        EXPECT_FLOAT_EQ(ctrl.GetHeight(), 0.6f);
        ctrl.SetLength(1.5f);
        ctrl.SetColor1(0.2f, 0.4f, 0.6f);
        ctrl.ExchangeProfileDefaults(1);
    }
    std::ifstream file(strProfile);
    const std::string strText((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(strText, "[Sorter Controller]\r\nLength=1.500000\r\nHeight=0.600000\r\n"
                       "Width=0.800000\r\nColor_1_Red=51\r\nColor_1_Green=102\r\n"
                       "Color_1_Blue=153\r\n");
    WriteProfileString(strProfile, "Sorter Controller", "Color_2_Red", "102");
    {
        CGLQUVSorterController ctrl;
        EXPECT_FLOAT_EQ(ctrl.GetLength(), 1.5f);
        EXPECT_NEAR(ctrl.GetColor1B(), 0.6f, 1.0f / 255.0f);
        EXPECT_NEAR(ctrl.GetColor2R(), 0.4f, 1.0f / 255.0f);
    }
    SetProfileFileName("");
}

// The filters read the entry code as the controller cuts it, not the texts its caller passes:
// the job type is the pick part, the terminal filter the terminal part, each accepting any code
// when empty. A queued plan that fails a filter is dropped when its turn comes.
TEST(SorterRun, FiltersReadTheEntryCodeItself)
{
    struct SCase
    {
        const char* pszType;
        const char* pszTerm;
        int nAnswer;
    };
    for (const SCase& c : {SCase{"", "", 1}, SCase{"P1", "", 1}, SCase{"P2", "", 0},
                           SCase{"", "T1", 1}, SCase{"", "T2", 0}, SCase{"P1", "T1", 1}})
    {
        SRun r;
        r.s.ctrl.SetJobType(c.pszType);
        r.s.ctrl.m_strTermFilter = c.pszTerm;
        const std::string strPath = WritePlan(r.folder, "E1A2P1T1", kChutes, kSorter, kBoxes);
        EXPECT_EQ(r.s.ctrl.LoadBatchFile("1", strPath, "P2", "T2"), c.nAnswer)
            << c.pszType << "/" << c.pszTerm;
    }
    SRun r;
    const std::string strFirst = WritePlan(r.folder, "E1A2P1T1", kChutes, kSorter, kBoxes);
    const std::string strSecond = WritePlan(r.folder, "E2A2P2T1", kChutes, kSorter, kBoxes);
    EXPECT_EQ(r.s.ctrl.LoadBatchFile("1", strFirst, "P1", "T1"), 1);
    r.s.ctrl.SetJobType("P1");
    EXPECT_EQ(r.s.ctrl.LoadBatchFile("2", strSecond, "P1", "T1"), 0); // refused, not queued
    EXPECT_TRUE(r.s.ctrl.m_PlanQueue.empty());
    r.s.ctrl.SetJobType("");
    r.s.ctrl.LoadBatchFile("2", strSecond, "P2", "T1");
    ASSERT_EQ(r.s.ctrl.m_PlanQueue.size(), 1u);
    r.s.ctrl.SetJobType("P1");
    r.s.ctrl.OnBatchStarted(strFirst);
    EXPECT_TRUE(r.s.ctrl.m_PlanQueue.empty());
    EXPECT_TRUE(r.s.ctrl.m_strActivePlan.empty());
}

// A packed box counts in the first summary of its chute, also when that summary is complete and a
// later batch waits at the same chute.
TEST(SorterRun, APackedBoxCountsInTheFirstSummaryOfItsChute)
{
    SRun r;
    r.s.Box("1,B1,05,K1,1,1");
    r.s.Box("1,B2,06,K2,1,1");
    r.s.Box("2,B3,05,K1,1,1");
    r.s.ctrl.ReportPackingComplete("05", 0);
    r.s.ctrl.ReportPackingComplete("05", 0);
    EXPECT_TRUE(r.s.Traced(" Finished Batch No 05 ( 2 / 1 ) "));
    const auto& sums = r.s.ctrl.GetBatchSummaries();
    ASSERT_EQ(sums.size(), 3u);
    EXPECT_EQ(sums[0]->GetIntParam("Counter"), 2);
    EXPECT_EQ(sums[2]->GetIntParam("Counter"), 0);
    r.s.ctrl.ReportPackingComplete("06", 0);
    EXPECT_TRUE(r.s.Traced(" Finished Batch No 1."));
    ASSERT_EQ(sums.size(), 1u);
    EXPECT_EQ(sums[0]->GetStringParam("BatchNo"), "2");
}

// The document's run reset drops the controller's plan (its rows, the queued plans and the
// active one) and keeps its run state as it stands: the phase, the case supply and its count,
// the stopper requests, the full chutes and the delay.
TEST(SorterRun, TheRunResetDropsThePlanAndKeepsTheRunState)
{
    CQoremuDoc doc;
    CTempFolder folder;
    auto* pCtrl = AddTo<CGLQUVSorterController>(doc, "QUV_SORTER_CONTROLLER_");
    pCtrl->m_bDelayEnabled = 1;
    pCtrl->m_fDelay = 5.0f;
    const std::string strFirst = WritePlan(folder, "E1A2P1T1", kChutes, kSorter, kBoxes);
    ASSERT_EQ(pCtrl->LoadBatchFile("1", strFirst, "P1", "T1"), 1);
    pCtrl->LoadBatchFile("2", WritePlan(folder, "E2A2P1T1", kChutes, kSorter, kBoxes), "P1", "T1");
    ASSERT_EQ(pCtrl->m_PlanQueue.size(), 1u);
    pCtrl->TransferStep(2.0f, 0, nullptr);
    pCtrl->ReportChuteFull("05", 1);
    pCtrl->ReportConveyorFull("06", 1);
    pCtrl->m_ChuteRequests.SetAt("07", "JOB_REQUESTED");
    pCtrl->MarkCaseSupplyRequested("05");
    pCtrl->m_nCaseSupplyState = 1;
    pCtrl->m_nCaseSupplyOutstanding = 2;

    doc.OnSimulationReset();
    EXPECT_TRUE(pCtrl->GetChuteRows().empty());
    EXPECT_TRUE(pCtrl->GetSorterRows().empty());
    EXPECT_TRUE(pCtrl->GetBatchRows().empty());
    EXPECT_TRUE(pCtrl->GetBatchSummaries().empty());
    EXPECT_TRUE(pCtrl->m_PlanQueue.empty());
    EXPECT_TRUE(pCtrl->m_strActivePlan.empty());
    EXPECT_EQ(pCtrl->m_nState, 2);
    EXPECT_EQ(pCtrl->m_strBatchNo, "1");
    EXPECT_EQ(pCtrl->m_strPlanKey, strFirst);
    EXPECT_EQ(pCtrl->m_nCaseSupplyState, 1);
    EXPECT_EQ(pCtrl->m_nCaseSupplyOutstanding, 2);
    EXPECT_NE(pCtrl->m_CaseSupplyChutes.Find("05"), nullptr);
    EXPECT_NE(pCtrl->m_ChuteRequests.Find("07"), nullptr);
    EXPECT_NE(pCtrl->m_TerminalFull.Find("05"), nullptr);
    EXPECT_NE(pCtrl->m_ConveyorFull.Find("06"), nullptr);
    EXPECT_EQ(pCtrl->m_bDelayRunning, 1);
    EXPECT_FLOAT_EQ(pCtrl->m_fDelayRemaining, 3.0f);
}
