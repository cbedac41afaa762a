#include "control/GLBatchOperator.h"
#include "control/jobs/GLJobManager.h"
#include "control/jobs/GLJobRequestRouter.h"
#include "control/jobs/GLPickingHojyuuJM.h"
#include "control/jobs/GLPickingJobRequestRouter.h"
#include "control/jobs/GLTaskMaster.h"
#include "control/shipping/GLShippingController.h"
#include "control/sorter/GLQUVSorterController.h"
#include "data/DataRecords.h"
#include "data/JobRecords.h"
#include "data/LabelRecords.h"
#include "data/OrderRecords.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLTruckBerthSection.h"
#include "devices/cranes/GLCrane.h"
#include "devices/cranes/GLMultiCrane.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/loads/PartSource.h"
#include "devices/storage/GLKarioki.h"
#include "devices/storage/GLQUVPackStation.h"
#include "devices/storage/GLQUVTerminal.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "tests/instructions/InstructionJob.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
struct SRequestJob : SJob
{
    SRequestJob() { doc.SetBatchRun(1); }

    template <class T> T* Add(const char* pszName)
    {
        auto* p = new T;
        p->m_strName = pszName;
        p->SetDocument(&doc);
        doc.AddElement(p, true);
        return p;
    }

    CGLJobManager* AddManager(const char* pszName)
    {
        auto* p = Add<CGLJobManager>(pszName);
        p->InitializeElement();
        return p;
    }

    CScopedMessageRecorder messages;
};

// A carton of three pieces (the plain carton counts none of its own).
struct SThreePieceBox : CGLBox
{
    int CountPieces() override { return 3; }
};

// An element that hears the finished inspection through its own call.
struct SInspectedDevice : CGLConveyer
{
    void RequestBerthAction(int /*nAction*/) override { ++nTold; }
    int nTold = 0;
};

std::string Requesters(const CGLJobManager& manager)
{
    std::string str;
    for (const auto& pJob : manager.GetJobQueue())
        str += pJob->m_strRequesterName + " ";
    return str;
}
} // namespace

TEST(JobRequestCommands, RequestsQueueAtTheHeadOnlyForAddHead)
{
    SRequestJob job;
    CGLJobManager* pManager = job.AddManager("JM1");
    job.Add<CGLConveyer>("CONV1");
    auto* pRows = new CObList;
    auto* pRow = new CStringArray;
    pRow->m_aTexts.push_back("P1");
    pRows->AddTail(pRow);
    pRows->AddTail(new CObList); // not a row: left out
    job.worker.SetListVariable("@rows", pRows);
    ASSERT_TRUE(job.RunAll({
        "JOB_REQUEST, JM1, R1, L1, CONV1, ADD_TAIL, 0, LOG_OFF, @rows",
        "JOB_REQUEST, JM1, R2, L2, @none, add_head, 0, log_off, rows",
        "JOB_REQUEST, JM1, R3, L3, @none, ADD_HEAD, 5",
        "JOB_REQUEST, CONV1, R4, L4, @none, ADD_HEAD",
        "JOB_REQUEST, NOBODY, R5",
    })) << "a request to no job manager goes nowhere and the job goes on";
    EXPECT_EQ(Requesters(*pManager), "R3 R1 R2 ");
    ASSERT_EQ(pManager->GetJobQueue().size(), 3u);
    const CJobInfo& first = *pManager->GetJobQueue()[1];
    EXPECT_EQ(first.m_strLocation, "L1");
    EXPECT_EQ(first.m_strLoadName, "CONV1") << "the true requester";
    EXPECT_EQ(first.m_nJobKind, 1);
    ASSERT_NE(first.m_pRecordList, nullptr);
    EXPECT_EQ(first.m_pRecordList->GetCount(), 1);
    EXPECT_EQ(pManager->GetJobQueue()[2]->m_pRecordList, nullptr) << "a literal is no list";
    EXPECT_EQ(pManager->GetJobQueue()[0]->m_nPriority, 5);

    ASSERT_TRUE(job.RunAll({"GET_JOB_COUNT, JM1, @count", "GET_RESERVE_JOB_COUNT, @kept"}));
    EXPECT_EQ(job.Var("@count") + "/" + job.Var("@kept"), "3/0");
    EXPECT_FALSE(job.RunAll({"GET_JOB_COUNT, CONV1, @count"}));
    EXPECT_FALSE(job.RunAll({"SET_JOBREQUEST_FILTER, @none, B1"})) << "nothing carried";
    ASSERT_TRUE(job.RunAll({"SET_JOBREQUEST_FILTER, JM1, B1"}));
    // A BatchID already listed is not listed again; the filter compares by BatchID (mode 2).
    ASSERT_TRUE(job.RunAll({"SET_JOBREQUEST_FILTER, JM1, B2", "SET_JOBREQUEST_FILTER, JM1, B1"}));
    EXPECT_EQ(pManager->GetJobRequestFilterList(), (std::vector<std::string>{"B1", "B2"}));
    EXPECT_EQ(pManager->GetJobRequestFilterMode(), 2);
}

// A picking manager files a request at the head only when it brings record rows; a request
// without rows joins the tail whatever the line asks. Before its batch starts, every request
// waits in the order the lines ask for, keeping its rows.
TEST(JobRequestCommands, APickingManagerPutsOnlyRequestsWithRowsAtTheHead)
{
    SRequestJob job;
    auto* pManager = job.Add<CGLPickingHojyuuJM>("PH");
    pManager->InitializeElement();
    auto* pRows = new CObList;
    auto* pRow = new CStringArray;
    pRow->m_aTexts.push_back("P1");
    pRows->AddTail(pRow);
    job.worker.SetListVariable("@rows", pRows);
    ASSERT_TRUE(job.RunAll({
        "JOB_REQUEST, PH, R1, L1, @none, ADD_TAIL, 0",
        "JOB_REQUEST, PH, R2, L2, @none, ADD_HEAD, 0",
        "JOB_REQUEST, PH, R3, L3, @none, ADD_HEAD, 0, LOG_ON, @rows",
        "JOB_REQUEST, PH, R4, L4, @none, ADD_TAIL, 0, LOG_ON, @rows",
    }));
    EXPECT_EQ(Requesters(*pManager), "R3 R1 R2 R4 ");
    const auto& queue = pManager->GetJobQueue();
    ASSERT_EQ(queue.size(), 4u);
    EXPECT_EQ(queue[0]->m_bHasRecordList, 1);
    EXPECT_EQ(queue[1]->m_bHasRecordList, 0);
    EXPECT_EQ(queue[3]->m_bHasRecordList, 1);
    EXPECT_TRUE(pManager->GetHandOutTimer().IsRunning()) << "restarted by the requests";

    auto* pOperator = job.Add<CGLBatchOperator>("OP");
    AddNamedConnectionPair("ControlConnect1", pManager, pOperator);
    ASSERT_TRUE(job.RunAll({
        "JOB_REQUEST, PH, R5, L5, @none, ADD_TAIL, 0, LOG_ON, @rows",
        "JOB_REQUEST, PH, R6, L6, @none, ADD_HEAD, 0",
        "JOB_REQUEST, PH, R7, L7, @none, ADD_HEAD, 0, LOG_ON, @rows",
    }));
    EXPECT_EQ(queue.size(), 4u) << "nothing filed before the batch starts";
    std::string strWaiting;
    for (const auto& pJob : pManager->GetWaitingRequests())
        strWaiting += pJob->m_strRequesterName + (pJob->m_bHasRecordList != 0 ? "+rows " : " ");
    EXPECT_EQ(strWaiting, "R7+rows R6 R5+rows ");
}

TEST(JobRequestCommands, NextJobAndTargetDevices)
{
    SRequestJob job;
    CGLJobManager* pManager = job.AddManager("JM1");
    job.worker.SetStatusText(CGLInstructionListMan::TEXT_WORK_COUNTS, "3,1,1");
    job.worker.SetStatusText(CGLInstructionListMan::TEXT_WORK_VALUES, "x");
    EXPECT_FALSE(job.RunAll({"REQUEST_NEXT_JOB, NOBODY, 1, wait"}));
    EXPECT_EQ(job.worker.GetStatusText(17) + job.worker.GetStatusText(18), "");

    job.worker.SetStatusText(CGLInstructionListMan::TEXT_WORK_COUNTS, "3,1,1");
    job.worker.SaveWorkContext();
    ASSERT_TRUE(job.RunAll({"REQUEST_NEXT_JOB, NOBODY, 1, wait"}))
        << "a set-aside job is resumed: nobody is asked";
    EXPECT_EQ(job.worker.GetStatusText(17), "");
    job.worker.FreeWorkContexts();

    auto* pNear = job.Add<CGLConveyer>("NEAR");
    auto* pFar = job.Add<CGLConveyer>("FAR");
    pNear->SetPosition(2.0f, 0.0f, 0.0f);
    pFar->SetPosition(20.0f, 0.0f, 0.0f);
    pManager->AddConnection("TargetDeviceConnect3", pNear);
    pManager->AddConnection("TargetDeviceConnect3", pFar);
    ASSERT_TRUE(job.RunAll({"GET_TARGETDEVICE, JM1, TARGET3, Nearest_Displacement, @near",
                            "GET_TARGETDEVICE, JM1, target3, most_distant_displacement, @far",
                            "GET_TARGETDEVICE, JM1, target3, closest, @none1"}));
    EXPECT_EQ(job.Var("@near") + "/" + job.Var("@far") + "/" + job.Var("@none1"), "NEAR/FAR/");
    for (const char* pszWhich : {"target9", "target0", "target", "target33", "goal3"})
    {
        const std::string strLine =
            std::string("GET_TARGETDEVICE, JM1, ") + pszWhich + ", nearest_displacement, @t";
        EXPECT_FALSE(job.RunAll({strLine})) << pszWhich;
    }
    EXPECT_FALSE(job.RunAll({"GET_TARGETDEVICE, NEAR, target3, nearest_input, @t"}));
    ASSERT_TRUE(job.RunAll({"REPORT_PICKING_COMPLETE_TO_JM, JM1, R1, B1, K1"}));
    EXPECT_FALSE(job.RunAll({"REPORT_PICKING_COMPLETE_TO_JM, NEAR, R1, B1, K1"}));
}

// Of two targets at the same distance from the worker, the first connected one is chosen, for the
// nearest and for the most distant alike; a connection without elements gives the empty name.
TEST(JobRequestCommands, TargetDeviceTiesGoToTheFirstConnected)
{
    SRequestJob job;
    CGLJobManager* pManager = job.AddManager("JM1");
    job.worker.SetPosition(1.0f, 0.0f, 1.0f);
    auto* pFirst = job.Add<CGLConveyer>("FIRST");
    auto* pSecond = job.Add<CGLConveyer>("SECOND");
    pFirst->SetPosition(4.0f, 0.0f, 5.0f);    // 3, 4 away
    pSecond->SetPosition(-3.0f, 0.0f, -2.0f); // 4, 3 away
    pManager->AddConnection("TargetDeviceConnect4", pFirst);
    pManager->AddConnection("TargetDeviceConnect4", pSecond);
    ASSERT_TRUE(job.RunAll({"GET_TARGETDEVICE, JM1, target4, nearest_displacement, @near",
                            "GET_TARGETDEVICE, JM1, target4, most_distant_displacement, @far",
                            "GET_TARGETDEVICE, JM1, target5, nearest_displacement, @none"}));
    EXPECT_EQ(job.Var("@near") + "/" + job.Var("@far") + "/" + job.Var("@none"), "FIRST/FIRST/");
}

// The input and output choices measure to where loads enter and leave each target, not to
// where it stands: a part source's loads leave at the far end of its length.
TEST(JobRequestCommands, TargetDeviceInputAndOutputAreWhereLoadsEnterAndLeave)
{
    SRequestJob job;
    CGLJobManager* pManager = job.AddManager("JM1");
    auto* pLong = job.Add<CGLPartSource>("LONG");
    auto* pShort = job.Add<CGLPartSource>("SHORT");
    pLong->SetPosition(2.0f, 0.0f, 0.0f);
    pLong->SetSourceLength(30.0f); // loads leave at x 32
    pShort->SetPosition(10.0f, 0.0f, 0.0f);
    pShort->SetSourceLength(1.0f); // loads leave at x 11
    pManager->AddConnection("TargetDeviceConnect2", pLong);
    pManager->AddConnection("TargetDeviceConnect2", pShort);
    ASSERT_TRUE(job.RunAll({"GET_TARGETDEVICE, JM1, target2, nearest_output, @nearOut",
                            "GET_TARGETDEVICE, JM1, target2, most_distant_output, @farOut",
                            "GET_TARGETDEVICE, JM1, target2, nearest_input, @nearIn",
                            "GET_TARGETDEVICE, JM1, target2, most_distant_input, @farIn",
                            "GET_TARGETDEVICE, JM1, target2, nearest_displacement, @nearAt"}));
    EXPECT_EQ(job.Var("@nearOut") + "/" + job.Var("@farOut") + "/" + job.Var("@nearIn") + "/" +
                  job.Var("@farIn") + "/" + job.Var("@nearAt"),
              "SHORT/LONG/SHORT/LONG/LONG");
}

TEST(JobRequestCommands, ProgressCountsAndWorkerSwitches)
{
    SRequestJob job;
    for (int i = 0; i < 4; ++i)
        job.worker.GetWorkList().push_back(
            job.Add<SThreePieceBox>(("BOX" + std::to_string(i)).c_str()));
    float fTime = 0.0f;
    job.worker.FinishHandlingPhase(fTime);
    ASSERT_EQ(job.worker.GetHandledCount(), 12);
    job.worker.GetWorkList().clear();
    const int nShipped = job.doc.GetSmallTable(1, 3);
    const int nArrived = job.doc.GetSmallTable(0, 3);
    ASSERT_TRUE(job.RunAll({"REPORT_SHIP_DONE", "REPORT_SHIP_DONE", "REPORT_ARRIVE_DONE"}));
    EXPECT_EQ(job.doc.GetSmallTable(1, 3) - nShipped, 24);
    EXPECT_EQ(job.doc.GetSmallTable(0, 3) - nArrived, 12);

    ASSERT_TRUE(job.RunAll({"HANDY_TERMINAL, ON"}));
    EXPECT_EQ(job.worker.GetHasHT(), 1);
    ASSERT_TRUE(job.RunAll({"HANDY_TERMINAL, yes"}));
    EXPECT_EQ(job.worker.GetHasHT(), 1) << "neither on nor off";
    ASSERT_TRUE(job.RunAll({"HANDY_TERMINAL, Off"}));
    EXPECT_EQ(job.worker.GetHasHT(), 0);
    ASSERT_TRUE(job.RunAll({"SET_SPECIAL_STATUS, errors_off"}));
    EXPECT_FALSE(job.worker.HasNoErrorStatus());
    ASSERT_TRUE(job.RunAll({"SET_SPECIAL_STATUS, No_Error"}));
    EXPECT_TRUE(job.worker.HasNoErrorStatus());

    auto* pBerth = job.Add<CGLTruckBerthPalDepalSectionConveyer>("BERTH");
    ASSERT_TRUE(job.RunAll({"SET_FINISH_KENPIN, BERTH"}));
    EXPECT_TRUE(pBerth->TestBerthFlag(CGLTruckBerthPalDepalSectionConveyer::BERTH_PERMITTED));
    EXPECT_FALSE(job.RunAll({"SET_FINISH_KENPIN, @none"})) << "nothing carried";
    // Any device is told through its own call; a plain conveyor ignores it.
    auto* pInspected = job.Add<SInspectedDevice>("INSPECTED");
    job.Add<CGLConveyer>("PLAIN");
    ASSERT_TRUE(job.RunAll({"SET_FINISH_KENPIN, INSPECTED", "SET_FINISH_KENPIN, PLAIN"}));
    EXPECT_EQ(pInspected->nTold, 1);

    auto* pController = job.Add<CGLQUVSorterController>("QUV");
    pController->m_strUntenMode = "12:night";
    ASSERT_TRUE(job.RunAll({"GET_OPERATION_MODE, QUV, @mode"}));
    EXPECT_EQ(job.Var("@mode"), "12");
    pController->m_strUntenMode = " 3 day"; // a number may stand after blanks
    ASSERT_TRUE(job.RunAll({"GET_OPERATION_MODE, QUV, @mode"}));
    EXPECT_EQ(job.Var("@mode"), "3");
    pController->m_strUntenMode = "auto";
    ASSERT_TRUE(job.RunAll({"GET_OPERATION_MODE, QUV, @mode"}));
    EXPECT_EQ(job.Var("@mode"), "0");
    EXPECT_FALSE(job.RunAll({"GET_OPERATION_MODE, BERTH, @mode"}));
    EXPECT_FALSE(job.RunAll({"REPORT_PACKING_COMPLETE, @none, T1"}));
    EXPECT_FALSE(job.RunAll({"REPORT_PACKING_COMPLETE, QUV, BERTH"})) << "not a terminal";
    ASSERT_TRUE(job.RunAll({"REPORT_PACKING_COMPLETE, NOBODY, T1"}));
}

// At the sorter controller the report names the terminal's chute: only the batch-last report
// ends the chute's case supply; the plain one leaves it waiting.
TEST(JobRequestCommands, PackingCompleteAtTheSorterControllerNamesTheTerminalsChute)
{
    SRequestJob job;
    auto* pController = job.Add<CGLQUVSorterController>("QUV");
    auto* pTerminal = job.Add<CGLQUVTerminal>("T1");
    pTerminal->SetShootNo("05");
    pController->m_CaseSupplyChutes.SetAt("05", "JOB_REQUESTED");
    pController->m_CaseSupplyChutes.SetAt("06", "JOB_REQUESTED");
    ASSERT_TRUE(job.RunAll({"REPORT_PACKING_COMPLETE, QUV, T1"}));
    EXPECT_NE(pController->m_CaseSupplyChutes.Find("05"), nullptr);
    ASSERT_TRUE(job.RunAll({"REPORT_BATCH_LAST_PACKING_COMPLETE, QUV, T1"}));
    EXPECT_EQ(pController->m_CaseSupplyChutes.Find("05"), nullptr);
    EXPECT_NE(pController->m_CaseSupplyChutes.Find("06"), nullptr) << "another chute";
}

// A worker reporting a packed box at a pack station has its container taken away: the station
// asks its job manager and stays closed until the container leaves. Only the plain report does;
// the batch-last one is the sorter controller's alone.
TEST(JobRequestCommands, PackingCompleteAtAPackStationAsksForTheContainerToBeTakenAway)
{
    std::unique_ptr<CGLBox> pContainer(new CGLBox);
    pContainer->m_strName = "BOX";
    pContainer->SetBarCode("C1");
    pContainer->SetBatchID("B7");
    SRequestJob job;
    CGLJobManager* pManager = job.AddManager("JM1");
    auto* pStation = job.Add<CGLQUVPackStation>("PACK");
    AddNamedConnectionPair("JobRequestConnect1", pStation, pManager);
    ASSERT_EQ(pStation->AddBox(pContainer.get()), 1);
    ASSERT_TRUE(job.RunAll({"REPORT_BATCH_LAST_PACKING_COMPLETE, PACK, T1"}));
    EXPECT_TRUE(pManager->GetJobQueue().empty());
    EXPECT_EQ(pStation->IsClosed(), 0);
    ASSERT_TRUE(job.RunAll({"REPORT_PACKING_COMPLETE, PACK, T1"}));
    ASSERT_EQ(pManager->GetJobQueue().size(), 1u);
    const CJobInfo& request = *pManager->GetJobQueue()[0];
    EXPECT_EQ(request.m_strRequesterName, "PACK");
    EXPECT_EQ(request.m_strLoadName, "BOX");
    EXPECT_EQ(request.m_strBatchID, "B7");
    EXPECT_EQ(pStation->IsClosed(), 1);
    CGLElement* pTaken = nullptr;
    ASSERT_EQ(pStation->FindWorkByBarCode(&pTaken, "C1"), 1);
    EXPECT_EQ(pTaken, pContainer.get());
    EXPECT_EQ(pStation->IsClosed(), 0);
    pContainer->SetParentLink(nullptr);
}

// The take-away request goes to the first manager linked to the station that serves its group,
// behind the jobs the manager already has, and clears the container's line-complete mark. With
// no such manager nothing is sent and the mark stays; the station counts as asked all the same,
// so it stays closed until its container leaves.
TEST(JobRequestCommands, APackStationAsksOnlyAManagerOfItsGroupAndQueuesBehindItsJobs)
{
    struct
    {
        const char* pszManagerGroup; // nullptr: no manager linked
        const char* pszQueue;        // the manager's queue after the report
    } const aCases[] = {
        {"05", "EARLIER PACK "}, {"", "EARLIER PACK "}, // a manager of no group serves every group
        {"0*", "EARLIER PACK "}, {"06", "EARLIER "},    {nullptr, ""},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszManagerGroup != nullptr ? c.pszManagerGroup : "(none)");
        std::unique_ptr<CGLBox> pContainer(new CGLBox);
        pContainer->m_strName = "BOX";
        pContainer->SetBarCode("C1");
        pContainer->SetLoadMark2(1);
        SRequestJob job;
        auto* pStation = job.Add<CGLQUVPackStation>("PACK");
        pStation->SetJobRequestGrp("05");
        CGLJobManager* pManager = job.AddManager("JM1");
        if (c.pszManagerGroup != nullptr)
        {
            pManager->SetJobRequestGroup(c.pszManagerGroup);
            AddNamedConnectionPair("JobRequestConnect1", pStation, pManager);
        }
        auto* pEarlier = job.Add<CGLConveyer>("EARLIER");
        pManager->RequestJob(new CJobInfo(pEarlier, nullptr), false);
        ASSERT_EQ(pStation->AddBox(pContainer.get()), 1);
        ASSERT_TRUE(job.RunAll({"REPORT_PACKING_COMPLETE, PACK, T1"}));
        const bool bSent = std::string(c.pszQueue).find("PACK") != std::string::npos;
        if (c.pszManagerGroup != nullptr)
        {
            EXPECT_EQ(Requesters(*pManager), c.pszQueue);
        }
        EXPECT_EQ(pContainer->IsLoadMark2(), bSent ? 0 : 1);
        EXPECT_EQ(pStation->IsClosed(), 1);
        CGLElement* pTaken = nullptr;
        ASSERT_EQ(pStation->FindWorkByBarCode(&pTaken, "C1"), 1);
        EXPECT_EQ(pStation->IsClosed(), 0);
        pContainer->SetParentLink(nullptr);
    }
}

TEST(JobRequestCommands, ShippingRequestsAndCranesByArea)
{
    SRequestJob job;
    auto* pController = job.Add<CGLShippingController>("SHIP");
    ASSERT_TRUE(job.RunAll({"SHIP_REQUEST, SHIP, Barcode, BC1, Picking, OUT1, B1, D1, SB1, A1, "
                            "BR1, 3, 7"}));
    const std::vector<CMessage*>* pQueue = pController->FindQueue("SHIP");
    ASSERT_NE(pQueue, nullptr);
    ASSERT_EQ(pQueue->size(), 1u) << "an unknown barcode waits in the controller's queue";
    const CMessage& request = *pQueue->front();
    EXPECT_EQ(request.GetIntParam("type"), 1);
    EXPECT_EQ(request.GetIntParam("purpose"), 2);
    EXPECT_EQ(request.GetStringParam("strReq"), "BC1");
    EXPECT_EQ(request.GetIntParam("depall"), 3);
    EXPECT_EQ(request.GetIntParam("priority"), 7);
    for (const char* pszLine : {"SHIP_REQUEST, SHIP, pallet, BC1",
                                "SHIP_REQUEST, SHIP, @none, "
                                "A-01-01-01, store",
                                "SHIP_REQUEST, NOBODY, barcode, BC1"})
        EXPECT_FALSE(job.RunAll({pszLine})) << pszLine;

    auto* pCrane1 = job.Add<CGLCrane>("CRANE1");
    pCrane1->SetJobArea("A");
    pCrane1->SetCraneNo(1);
    const char* pszByProduct = "SHIP_BY_SYOUHIN_CODE, @none, A-3-01-01, EXIT, case, P1, 2, 0, "
                               "@so, @sb, @fo, @fb, @pallet, @status";
    EXPECT_FALSE(job.RunAll({pszByProduct})) << "bank 3 belongs to crane 2";
    auto* pCrane2 = job.Add<CGLCrane>("CRANE2");
    pCrane2->SetJobArea("A");
    pCrane2->SetCraneNo(2);
    job.worker.GetVariables().SetString("@status", "unset");
    ASSERT_TRUE(job.RunAll({pszByProduct})) << "no rack: the crane answers, it does not fail";
    EXPECT_EQ(job.Var("@status") + job.Var("@so") + job.Var("@fo"), "FALSE00");
    EXPECT_FALSE(job.RunAll({"SHIP_BY_BARCODE, SHIP, @none, EXIT, P1, done"})) << "not a crane";
    ASSERT_TRUE(job.RunAll({"SHIP_BY_BARCODE, @none, A-01-01-01, EXIT, P1, done"}));
    EXPECT_EQ(job.Var("done"), "FALSE") << "stored under the text as written";
}

// Shipping by barcode looks for the pallet in rack side 1, then side 2: a pallet in a deep bank
// of a two-carriage crane is not found, and nothing is queued for it.
TEST(JobRequestCommands, ShippingByBarcodeSearchesRackSidesOneAndTwoOnly)
{
    SRequestJob job;
    auto* pCrane = job.Add<CGLMultiCrane>("TWIN");
    pCrane->SetDoubleRack(1);
    for (auto [nBank, pszCode] : {std::pair{3, "DEEP"}, std::pair{2, "FRONT"}})
    {
        CGLElement* p = job.doc.CreatePallet();
        p->m_strBarCode = pszCode;
        p->SetLocation(nBank, 4, 2);
        ASSERT_TRUE(pCrane->AddRackPalletN(p, nBank));
    }
    ASSERT_TRUE(job.RunAll({"SHIP_BY_BARCODE, TWIN, @none, EXIT, DEEP, deep"}));
    EXPECT_EQ(job.Var("deep"), "FALSE");
    EXPECT_TRUE(pCrane->m_InstructionQueue.empty());
    ASSERT_TRUE(job.RunAll({"SHIP_BY_BARCODE, TWIN, @none, EXIT, FRONT, front"}));
    EXPECT_EQ(job.Var("front"), "TRUE");
    ASSERT_EQ(pCrane->m_InstructionQueue.size(), 1u);
    const CMessage& m = *pCrane->m_InstructionQueue.front();
    EXPECT_EQ(std::tuple(m.GetIntParam("m_nCraneBankDestination"),
                         m.GetIntParam("m_nCraneBayDestination"),
                         m.GetIntParam("m_nCraneLevelDestination"), m.GetIntParam("m_nMessageType"),
                         m.GetStringParam("m_strIOSecitionName")),
              std::tuple(2, 4, 2, 6, std::string("EXIT")));
}

// Shipping by product code picks one rack pallet: by its count of cases holding the product
// ("OUTER_COUNT"; fewer wins, equal counts go to side 2 when side 1 holds more pallets) or by
// its smallest case of the product (side 1 when not larger), and queues a retrieval with return
// for it. The answer tells the pallet's pieces and what is still missing.
TEST(JobRequestCommands, ShippingByProductChoosesThePalletOfTheFewestCasesOrSmallestCase)
{
    struct SCase
    {
        const char* pszKind;
        std::vector<std::vector<int>> side1, side2; // the P1 pieces of each case of each pallet
        int nOuter, nPieces;
        const char* pszChosen; // bar code of the pallet shipped, "" for none
        int nOnPallet, nCasesMissing, nPiecesMissing;
        bool bLooseGoodsOnSide2 = false; // side 2 holds pallets of loose goods
    };
    const SCase cases[] = {
        // 3 and 5 cases on side 1, 2 on side 2 (and two cases of another product there).
        {"OUTER_COUNT", {{1, 1, 1}, {1, 1, 1, 1, 1}}, {{1, 1, -1, -1}}, 4, 0, "S2_0", 0, 2, 0},
        {"OUTER_COUNT", {{1, 1}, {1, 1, 1, 1, 1, 1}}, {{1, 1}}, 1, 0, "S2_0", 0, 0, 0},
        {"OUTER_COUNT", {{1, 1}}, {{1, 1}, {1, 1, 1, 1, 1, 1}}, 1, 0, "S1_0", 0, 0, 0},
        {"OUTER_COUNT", {{1, 1}}, {{1, 1}}, 1, 0, "S1_0", 0, 0, 0},
        {"OUTER_COUNT", {}, {{1, 1, 1}}, 5, 0, "S2_0", 0, 2, 0},
        // Smallest cases 4 (side 1, of 10 + 4) and 3 (side 2, of 3 + 9): side 2, 12 pieces.
        {"BARA", {{10, 4}, {6}}, {{3, 9}}, 0, 20, "S2_0", 12, 0, 8},
        {"BARA", {{7}, {3, 9}}, {{4}}, 0, 5, "S1_1", 12, 0, 0},
        {"BARA", {{3, 8}}, {{3}}, 0, 5, "S1_0", 11, 0, 0},
        {"BARA", {}, {{2, 5}}, 0, 9, "S2_0", 7, 0, 2},
        // Pallets of loose goods carry their cases as pallets do.
        {"OUTER_COUNT", {{1, 1, 1}}, {{1, 1}}, 3, 0, "S2_0", 0, 1, 0, true},
        {"BARA", {{5}}, {{2, 6}}, 0, 9, "S2_0", 8, 0, 1, true},
        {"OUTER_COUNT", {{-1}}, {{-1, -1}}, 1, 1, "", 0, 0, 0},
        {"BARA", {}, {}, 1, 1, "", 0, 0, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.pszKind << " shipping " << c.pszChosen);
        SRequestJob job;
        auto* pCrane = job.Add<CGLCrane>("CRANE");
        int nBay = 0;
        std::map<std::string, std::pair<int, int>> placed; // bar code: bank (its side), bay
        for (int nSide : {1, 2})
        {
            const auto& pallets = nSide == 1 ? c.side1 : c.side2;
            for (std::size_t i = 0; i < pallets.size(); ++i)
            {
                CGLElement* pPallet = nullptr;
                if (nSide == 2 && c.bLooseGoodsOnSide2)
                {
                    pPallet = job.Add<CGLPalletOfBara>("LOOSE");
                    pPallet->SetSize(1.5f, 1.5f, 1.0f);
                }
                else
                    pPallet = job.doc.CreatePallet();
                pPallet->m_strBarCode = "S" + std::to_string(nSide) + "_" + std::to_string(i);
                for (int nPieces : pallets[i])
                {
                    // A negative count is a case of another product.
                    auto* pBox = dynamic_cast<CGLBoxOfCarton*>(job.doc.CreateBoxOfCarton());
                    ASSERT_NE(pBox, nullptr);
                    pBox->SetProductCode(nPieces < 0 ? "P2" : "P1");
                    pBox->SetQuantity(nPieces < 0 ? 1 : nPieces);
                    auto* pCase = job.Add<CGLOricon>("CASE");
                    pCase->AddBox(pBox);
                    ASSERT_EQ(pPallet->AddBox(pCase), 1);
                }
                ASSERT_TRUE(pCrane->AddRackPallet(pPallet, nSide, ++nBay, 1));
                placed[pPallet->m_strBarCode] = {nSide, nBay};
            }
        }
        const std::string strLine = std::string("SHIP_BY_SYOUHIN_CODE, CRANE, @none, EXIT, ") +
                                    c.pszKind + ", P1, " + std::to_string(c.nOuter) + ", " +
                                    std::to_string(c.nPieces) +
                                    ", @so, @sb, @fo, @fb, @pallet, @status";
        ASSERT_TRUE(job.RunAll({strLine}));
        const bool bShipped = *c.pszChosen != 0;
        EXPECT_EQ(job.Var("@status"), bShipped ? "TRUE" : "FALSE");
        EXPECT_EQ(job.Var("@pallet"), c.pszChosen);
        EXPECT_EQ(job.Var("@so"), "0");
        EXPECT_EQ(job.Var("@sb"), std::to_string(c.nOnPallet));
        EXPECT_EQ(job.Var("@fo"), std::to_string(c.nCasesMissing));
        EXPECT_EQ(job.Var("@fb"), std::to_string(c.nPiecesMissing));
        ASSERT_EQ(pCrane->GetJobQueue().size(), bShipped ? 1u : 0u);
        if (!bShipped)
            continue;
        const auto [nBank, nChosenBay] = placed.at(c.pszChosen);
        const CMessage& m = *pCrane->GetJobQueue().front();
        EXPECT_EQ(std::tuple(m.GetIntParam("m_nCraneBankDestination"),
                             m.GetIntParam("m_nCraneBayDestination"),
                             m.GetIntParam("m_nCraneLevelDestination"),
                             m.GetIntParam("m_nMessageType"), m.GetIntParam("m_nPriority"),
                             m.GetStringParam("m_strIOSecitionName")),
                  std::tuple(nBank, nChosenBay, 1, 6, 0, std::string("EXIT")));
    }
}

// RESCHEDULE_REQUEST goes to the worker's own job manager, which must be a task master, whatever
// the TaskMaster argument names.
TEST(JobRequestCommands, ARescheduleRequestGoesToTheWorkersOwnTaskMaster)
{
    SRequestJob job;
    job.AddManager("JM_1");
    auto* pTaskMaster = job.Add<CGLTaskMaster>("TM_1");
    pTaskMaster->InitializeElement();
    job.worker.SetManagerName("JM_1");
    EXPECT_FALSE(job.RunAll({"RESCHEDULE_REQUEST, TM_1, J1, L1, 1"})) << "a plain job manager";
    job.worker.SetManagerName("TM_1");
    const int nBefore = pTaskMaster->GetJobCount();
    ASSERT_TRUE(job.RunAll({"RESCHEDULE_REQUEST, JM_1, J1, L1, 1"}));
    EXPECT_EQ(pTaskMaster->GetJobCount(), nBefore + 1) << "a job queued again for the list";
}

// The request's BatchID and RequestID become the job's first and second order keys; the
// order list's To in the current section is its destination, a list the section lacks has none.
TEST(JobRequestCommands, ARescheduleRequestQueuesTheListWithItsKeysPriorityAndDestination)
{
    SRequestJob job;
    auto* pTaskMaster = job.Add<CGLTaskMaster>("TM_1");
    pTaskMaster->InitializeElement();
    job.worker.SetManagerName("TM_1");
    auto* pInfo = new COrderInfo("ORD1", CDateTime(), "Picking", "", "PC1");
    pInfo->m_strFilePath = "o\\1.xml";
    auto* pSection = new COrderSection;
    auto* pAttr = new COrderListAttr;
    pAttr->m_strTo = "CV_OUT";
    auto* pLines = new CObList;
    auto* pLine = new COrderData;
    pLine->SetLinks(pInfo, pSection, nullptr);
    pLines->AddTail(pLine);
    pSection->AddOrderList("A", pLines, pAttr);
    pInfo->GetSectionList(COrderInfo::Picking).AddTail(pSection);
    job.doc.GetRecord().m_pOrderFileDB.reset(new COrderFileDB);
    ASSERT_TRUE(static_cast<COrderFileDB*>(job.doc.GetRecord().m_pOrderFileDB.get())
                    ->RegisterOrderFile(pInfo));
    ASSERT_EQ(pTaskMaster->GetBatchNo("o\\1.xml"), 1);
    ASSERT_TRUE(pTaskMaster->GetJobQueue().empty()) << "no direct batch mode: no jobs of its own";

    ASSERT_TRUE(
        job.RunAll({"RESCHEDULE_REQUEST, TM_1, B7, A, 5", "RESCHEDULE_REQUEST, TM_1, B7, Z, 2"}));
    const auto& queue = pTaskMaster->GetJobQueue();
    ASSERT_EQ(queue.size(), 2u);
    const struct
    {
        const char* pszList;
        int nPriority;
        const char* pszDestination;
    } expected[] = {{"A", 5, "CV_OUT"}, {"Z", 2, ""}};
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(queue[i]->m_strBatchID, "B7");
        EXPECT_EQ(queue[i]->m_strListNo, expected[i].pszList);
        EXPECT_EQ(queue[i]->m_nPriority, expected[i].nPriority);
        EXPECT_EQ(queue[i]->m_strDestination, expected[i].pszDestination);
        EXPECT_EQ(queue[i]->m_strRequesterName, "TM_1");
        EXPECT_EQ(queue[i]->m_nJobKind, 1);
    }
}

// The report reaches the router feeding the picking manager: the unit is done there; an
// unknown unit changes nothing; an empty unit or another kind of element fails the line.
TEST(JobRequestCommands, TheBranchReportWaitsForThePickingManager)
{
    SRequestJob job;
    auto* pManager = job.Add<CGLPickingHojyuuJM>("PH");
    pManager->InitializeElement();
    pManager->SetJobArea("1");
    auto* pRouter = job.Add<CGLPickingJobRequestRouter>("PR");
    AddNamedConnectionPair("JobRequestConnect1", pRouter, pManager);
    const std::string strPath =
        (std::filesystem::temp_directory_path() / "qoremu_bunki_E001F1P1T1.csv").string();
    {
        std::ofstream out(strPath, std::ios::binary);
        out << "K1,,S1,01-01,U1\r\nK2,,S2,01-02,U2\r\n";
    }
    // A second manager is fed first by a plain router, which hears of no units, and only then
    // by a picking router: the first router feeding it is the one told.
    auto* pSecond = job.Add<CGLPickingHojyuuJM>("PH2");
    pSecond->InitializeElement();
    auto* pPlain = job.Add<CGLJobRequestRouter>("PLAIN");
    auto* pLater = job.Add<CGLPickingJobRequestRouter>("PR2");
    AddNamedConnectionPair("JobRequestConnect1", pPlain, pSecond);
    AddNamedConnectionPair("JobRequestConnect1", pLater, pSecond);
    ASSERT_EQ(pRouter->StartBatch("001", strPath, "P1", "T1"), 1);
    ASSERT_EQ(pLater->StartBatch("001", strPath, "P1", "T1"), 1);
    std::filesystem::remove(strPath);
    ASSERT_EQ(pRouter->GetUnitList(), (std::vector<std::string>{"U1", "U2"}));
    ASSERT_TRUE(
        job.RunAll({"REPORT_BUNKI_COMPLETE_TO_JM, PH, U1", "REPORT_BUNKI_COMPLETE_TO_JM, PH, U9"}));
    EXPECT_EQ(pRouter->GetUnitList(), (std::vector<std::string>{"U2"}));
    EXPECT_FALSE(job.RunAll({"REPORT_BUNKI_COMPLETE_TO_JM, PH, "})) << "no unit key";
    EXPECT_FALSE(job.RunAll({"REPORT_BUNKI_COMPLETE_TO_JM, PR, U2"})) << "not a picking manager";
    EXPECT_EQ(pRouter->GetUnitList(), (std::vector<std::string>{"U2"}));
    ASSERT_TRUE(job.RunAll({"REPORT_BUNKI_COMPLETE_TO_JM, PH2, U1"}));
    EXPECT_EQ(pLater->GetUnitList(), (std::vector<std::string>{"U1", "U2"}));
    EXPECT_EQ(pRouter->GetUnitList(), (std::vector<std::string>{"U2"}));
}

namespace
{
// A temporary-placement station that records the containers it is told to count off.
class CCountOffStation : public CGLKarioki
{
public:
    void RegisterReturn(const std::string& strKey, const std::string& strName) override
    {
        m_CountedOff.push_back(strKey + "/" + strName);
    }
    std::vector<std::string> m_CountedOff;
};
} // namespace

// The worker's report names the manager, then the station, the container and the job key: the
// container is counted off at the station for that manager once its last job key is picked.
TEST(JobRequestCommands, ThePickingReportCountsTheContainerOffAtItsStation)
{
    SRequestJob job;
    auto* pManager = job.Add<CGLPickingHojyuuJM>("PH");
    pManager->InitializeElement();
    auto* pStation = job.Add<CCountOffStation>("ST");
    pManager->GetKeyToJobsDone().AddValue("C1", "K1");
    pManager->GetKeyToJobsDone().AddValue("C1", "K2");
    ASSERT_TRUE(job.RunAll({"REPORT_PICKING_COMPLETE_TO_JM, PH, ST, C1, K1"}));
    EXPECT_TRUE(pStation->m_CountedOff.empty()) << "K2 of C1 is still open";
    ASSERT_TRUE(job.RunAll({"REPORT_PICKING_COMPLETE_TO_JM, PH, ST, C1, K2",
                            "REPORT_PICKING_COMPLETE_TO_JM, PH, ST, C1, K2"}));
    EXPECT_EQ(pStation->m_CountedOff, (std::vector<std::string>{"C1/PH"}));
}

namespace
{
// A document that keeps the events traced into it.
class CRequestTraceDoc : public CQoremuDoc
{
public:
    using CQoremuDoc::TraceEvent;
    bool IsTraceListening() const override { return true; }
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        m_Events.push_back(std::to_string(nSeverity) + "/" + std::to_string(nKind) + " " + strText);
        CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
    }
    // The events of one kind, each followed by "|".
    std::string EventsOfKind(int nKind) const
    {
        std::string str;
        const std::string strKind = "/" + std::to_string(nKind) + " ";
        for (const std::string& strEvent : m_Events)
            if (strEvent.find(strKind) != std::string::npos)
                str += strEvent + "|";
        return str;
    }
    std::vector<std::string> m_Events;
};

// A worker whose lines run, bound by their signatures, in a document that keeps its events.
struct SRequestTraceJob
{
    SRequestTraceJob()
    {
        doc.SetBatchRun(1);
        worker.m_strName = "ILM_1";
        worker.m_pDocument = &doc;
        pManager = new CGLJobManager;
        pManager->m_strName = "JM1";
        pManager->SetDocument(&doc);
        doc.AddElement(pManager, true);
        pManager->InitializeElement();
    }
    bool Run(const std::string& strText)
    {
        std::string strKeyword;
        Texts args;
        EXPECT_TRUE(SplitCommandAndArgs(strText, ",", strKeyword, args)) << strText;
        CMessage line;
        line.SetCommand(strKeyword);
        if (const CCommandSignature* p = FindCommandSignature(strKeyword))
            p->BindArgsToMessage(line, args);
        try
        {
            table.ExecuteLine(line);
            return true;
        }
        catch (const SIM_ERR&)
        {
            return false;
        }
    }

    CScopedMessageRecorder messages;
    CRequestTraceDoc doc;
    CGLInstructionListMan worker;
    CInstructionCommandTable table{worker};
    CGLJobManager* pManager = nullptr;
};
} // namespace

// Only the exact word LOG_OFF keeps a request out of the manager's trace; the next-job request
// traces its log number and text as written in the line, and nothing without a log number.
TEST(JobRequestCommands, RequestsAndNextJobRequestsAreTracedAsTheLineAsks)
{
    const struct
    {
        const char* pszLine;
        const char* pszTrace;
    } requests[] = {
        {"JOB_REQUEST, JM1, R1, L1, @none, ADD_TAIL, 0", "0/13 receive JobRequest from R1.|"},
        {"JOB_REQUEST, JM1, R2, L1, @none, ADD_TAIL, 0, log_off",
         "0/13 receive JobRequest from R2.|"},
        {"JOB_REQUEST, JM1, R3, L1, @none, ADD_TAIL, 0, LOG_ON",
         "0/13 receive JobRequest from R3.|"},
        {"JOB_REQUEST, JM1, R4, L1, @none, ADD_TAIL, 0, LOG_OFF", ""},
    };
    for (const auto& c : requests)
    {
        SRequestTraceJob job;
        ASSERT_TRUE(job.Run(c.pszLine)) << c.pszLine;
        EXPECT_EQ(job.doc.EventsOfKind(13), c.pszTrace) << c.pszLine;
        EXPECT_EQ(job.pManager->GetJobCount(), 1) << c.pszLine;
    }

    SRequestTraceJob job;
    job.worker.GetVariables().SetString("@n", "99");
    ASSERT_TRUE(job.Run("REQUEST_NEXT_JOB, JM1, , waiting"));
    EXPECT_EQ(job.doc.EventsOfKind(4), "") << "no log number";
    ASSERT_TRUE(job.Run("REQUEST_NEXT_JOB, JM1, 7, waiting"));
    ASSERT_TRUE(job.Run("REQUEST_NEXT_JOB, JM1, @n, @m"));
    EXPECT_EQ(job.doc.EventsOfKind(4), "0/4 7,waiting,JM1|0/4 @n,@m,JM1|");
}

// A task master traces a request line as every manager does and queues its job.
TEST(JobRequestCommands, ATaskMasterTracesARequestAndQueuesIt)
{
    SRequestTraceJob job;
    auto* pMaster = new CGLTaskMaster;
    pMaster->m_strName = "TM1";
    pMaster->SetDocument(&job.doc);
    job.doc.AddElement(pMaster, true);
    pMaster->InitializeElement();
    ASSERT_TRUE(job.Run("JOB_REQUEST, TM1, R5, L1, @none, ADD_TAIL, 0"));
    EXPECT_EQ(job.doc.EventsOfKind(13), "0/13 receive JobRequest from R5.|");
    ASSERT_EQ(pMaster->GetJobQueue().size(), 1u);
    EXPECT_EQ(pMaster->GetJobQueue()[0]->m_strRequesterName, "R5");
}

// A request line hands its job straight to a worker waiting at a manager with a batch kind,
// and then no manager that takes that manager's jobs gets it; a request that has to wait is
// queued at the manager and offered to those that take from it.
TEST(JobRequestCommands, ARequestGoesToTheTakingManagersOnlyWhenItWaits)
{
    for (const bool bWaitingWorker : {true, false})
    {
        SCOPED_TRACE(bWaitingWorker ? "a worker waits" : "no worker waits");
        SRequestJob job;
        CGLJobManager* pManager = job.AddManager("JM1");
        CGLJobManager* pTaker = job.AddManager("TAKER");
        AddNamedConnectionPair("TakeJobConnect", pTaker, pManager);
        pManager->GetCommandList(1)->push_back("GOTO,@@Location");
        auto* pW = job.Add<CGLInstructionListMan>("W");
        if (bWaitingWorker)
        {
            AddNamedConnectionPair("WorkerLink", pManager, pW);
            pW->SetWorkerLinkName("JM1");
        }
        pManager->ResetForRun();
        pManager->SetBatchKind("D1");
        ASSERT_TRUE(job.RunAll({"JOB_REQUEST, JM1, R1, L1, @none, ADD_TAIL, 0"}));
        std::vector<std::string> lines;
        for (const auto& p : pW->GetPendingLines())
            lines.push_back(CommandTextFromMessage(*p));
        EXPECT_EQ(lines, bWaitingWorker ? std::vector<std::string>{"GOTO,L1,"}
                                        : std::vector<std::string>{});
        EXPECT_EQ(pManager->GetJobQueue().size(), bWaitingWorker ? 0u : 1u);
        EXPECT_EQ(pTaker->GetJobQueue().size(), bWaitingWorker ? 0u : 1u);
    }
}

// SET_QUV_DATA routes the loads on the load the worker holds, in their order, by the sorter
// controller's plan: the first carton of the chute's box of two goes to the chute, the second
// closes the box. Nothing is handed on. A device that is no sorter controller fails the line;
// a worker holding nothing routes nothing.
TEST(JobRequestCommands, SetQuvDataRoutesTheLoadsOnTheHeldLoadByThePlan)
{
    SRequestJob job;
    auto* pController = job.Add<CGLQUVSorterController>("QUV");
    job.Add<CGLQUVTerminal>("T1");
    pController->m_ChuteRows.push_back(pController->ParseChuteRow("1,05,K1,1"));
    pController->m_SorterRows.push_back(pController->ParseSorterRow("1,ID,0,3,A,K1,2,1,1"));
    CMessage* pBoxRow = pController->ParseBatchRow("1,B1,05,K1,1,2");
    pController->m_BatchRows.push_back(pBoxRow);
    pController->AddToBatchSummary(pBoxRow, "A2", "P1", "T1");
    EXPECT_FALSE(job.RunAll({"SET_QUV_DATA, T1"}));
    EXPECT_FALSE(job.RunAll({"SET_QUV_DATA, NOBODY"}));
    ASSERT_TRUE(job.RunAll({"SET_QUV_DATA, QUV"})); // holding nothing
    EXPECT_EQ(pController->GetSorterRows()[0]->GetIntParam("Counter"), 0);

    CGLBox held;
    CGLBoxOfCarton first, second;
    for (CGLBoxOfCarton* p : {&first, &second})
    {
        p->SetProductCode("A");
        held.m_WorkList.push_back(p);
    }
    job.worker.m_pHeldObject1 = &held;
    const bool bRan = job.RunAll({"SET_QUV_DATA, QUV"});
    job.worker.m_pHeldObject1 = nullptr;
    held.m_WorkList.clear();
    ASSERT_TRUE(bRan);
    EXPECT_EQ(first.GetDestination(), "05");
    EXPECT_EQ(second.GetDestination(), "05");
    EXPECT_EQ(first.IsLoadMark2(), 0);
    EXPECT_EQ(second.IsLoadMark2(), 1);
    EXPECT_EQ(first.GetRecordID(), "B1");
    EXPECT_EQ(pController->GetSorterRows()[0]->GetIntParam("Counter"), 2);
}
