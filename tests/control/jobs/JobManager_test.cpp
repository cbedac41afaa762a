// The job manager: its defaults and run reset, the intake and hand-out of jobs, the worker's
// job texts, the queue and the choice of jobs, jobs shared between managers, and workers made,
// named and looked up by the manager.
#include "control/GLBatchOperator.h"
#include "data/PickingRecords.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/PickingCart.h"
#include "elements/BlockProperty.h"
#include "elements/ElementProperty.h"
#include "kernel/MessageParam.h"
#include "platform/Messages.h"
#include "tests/control/jobs/JobManagerTestKit.h"
#include "tests/support/NameLists.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
std::string TargetOf(const CJobInfo& job)
{
    return job.m_strLocation;
}

std::vector<std::string> QueueLocations(const CGLJobManager& m)
{
    std::vector<std::string> out;
    for (const auto& p : m.GetJobQueue())
        out.push_back(TargetOf(*p));
    return out;
}
} // namespace

TEST(CGLJobManager, NewManagerHasTheSystemVariablesEmptyButItsOwnName)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM1");
    const auto& vars = pManager->GetSystemVariables();
    EXPECT_EQ(vars.size(), 55u);
    for (const auto& [strKey, strValue] : vars)
    {
        SCOPED_TRACE(strKey);
        EXPECT_EQ(strValue, strKey == "@@ThisDeviceName" ? "TM1" : "");
    }
    EXPECT_EQ(pManager->GetJobFileName4(), "Job4.dat");
    EXPECT_EQ(pManager->GetContinuousJobCount(), 1);
    EXPECT_EQ(pManager->GetJobState(), "0");
    pManager->SetExtraNumberText("5");
    pManager->SetExtraText("log code");
    EXPECT_EQ(pManager->GetExtraNumberText(), "0") << "a plain manager keeps no number";
    EXPECT_EQ(pManager->GetExtraText(), "") << "nor a text";
    // Back to the defaults: the worker parameter records go too.
    pManager->GetWorkerParamList().push_back(new CBlockProperty);
    pManager->SetWorkerParamOption(2);
    pManager->InitializeElement();
    EXPECT_TRUE(pManager->GetWorkerParamList().empty());
    EXPECT_EQ(pManager->GetWorkerParamOption(), 0);
}

// A manager made by its class takes its own look and defaults; setting it back to them later
// keeps the work it holds (jobs queued, workers busy, command lists) and forgets the waiting.
TEST(CGLJobManager, ANewManagerTakesItsOwnDefaultsAndResettingThemKeepsItsWork)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    CGLJobManager& m = *pManager;
    const float aColours[3][3] = {{m.GetColor1R(), m.GetColor1G(), m.GetColor1B()},
                                  {m.GetColor2R(), m.GetColor2G(), m.GetColor2B()},
                                  {m.GetColor3R(), m.GetColor3G(), m.GetColor3B()}};
    const float aExpected[3][3] = {{0.2f, 0.2f, 0.5f}, {0.2f, 0.5f, 0.7f}, {0.2f, 0.7f, 0.5f}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            EXPECT_FLOAT_EQ(aColours[i][j], aExpected[i][j]) << "colour " << i + 1 << "." << j;
        }
    EXPECT_FLOAT_EQ(m.GetLength(), 0.8f);
    EXPECT_FLOAT_EQ(m.GetWidth(), 1.0f);
    EXPECT_FLOAT_EQ(m.GetHeight(), 0.6f);
    EXPECT_FLOAT_EQ(pManager->GetCarrierLength(), 0.8f);
    EXPECT_FLOAT_EQ(pManager->GetCarrierWidth(), 0.8f);
    EXPECT_FLOAT_EQ(pManager->GetCarrierHeight(), 1.2f);
    EXPECT_EQ(pManager->GetMaxHelpDepth(), 0);
    EXPECT_EQ(pManager->GetNextJobMode(), 0);
    EXPECT_EQ(pManager->GetCommandListVersion(1), 55);
    EXPECT_EQ(pManager->GetJobFileName1(), "Job1.dat");

    pManager->GetCommandList(1)->push_back("GOTO,@@Location");
    CGLInstructionListMan* pBusy = AddWorker(doc, pManager, "W1");
    CGLInstructionListMan* pIdle = AddWorker(doc, pManager, "W2");
    pManager->ResetForRun();
    pManager->SetBatchKind("D1");
    pManager->RequestJob(MakeJob("R", "A"), false); // the head waiting worker takes it
    pManager->SetBatchKind("");
    pManager->RequestJob(MakeJob("R", "B"), false); // queued
    ASSERT_EQ(pManager->GetBusyWorkers(), CGLJobManager::CWorkerList{pBusy});
    ASSERT_EQ(pManager->GetWaitingWorkers(), CGLJobManager::CWorkerList{pIdle});
    ASSERT_EQ(QueueLocations(*pManager), std::vector<std::string>{"B"});
    ASSERT_EQ(pManager->GetLocationValue(), "A") << "the handed-out job's location";
    pManager->SetColor1(1.0f, 1.0f, 1.0f);
    pManager->SetContinuousJobCount(3);
    pManager->InitializeElement();
    EXPECT_EQ(pManager->GetLocationValue(), "") << "the value texts start empty again";
    EXPECT_FLOAT_EQ(m.GetColor1R(), 0.2f);
    EXPECT_EQ(pManager->GetContinuousJobCount(), 1);
    EXPECT_EQ(pManager->GetBusyWorkers(), CGLJobManager::CWorkerList{pBusy});
    EXPECT_TRUE(pManager->GetWaitingWorkers().empty());
    EXPECT_EQ(QueueLocations(*pManager), std::vector<std::string>{"B"});
    EXPECT_EQ(*pManager->GetCommandList(1), std::vector<std::string>{"GOTO,@@Location"});
}

TEST(CGLJobManager, RunResetDropsQueuedJobsAndWaitsWorkersInLinkOrder)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    CGLInstructionListMan* pB = AddWorker(doc, pManager, "W_B");
    CGLInstructionListMan* pA = AddWorker(doc, pManager, "W_A");
    pManager->RequestJob(MakeJob("R", "L1"), false);
    ASSERT_EQ(pManager->GetJobQueue().size(), 1u);
    pManager->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(pManager->m_bLighten, 1);
    pA->SetWorkerLinkName("OLD_NAME");
    pA->SetManagerName("OTHER");
    pManager->ResetForRun();
    EXPECT_EQ(pA->GetWorkerLinkName(), "TM") << "its home is the manager that links it";
    EXPECT_EQ(pA->GetManagerName(), "TM");
    EXPECT_TRUE(pManager->GetJobQueue().empty());
    EXPECT_EQ(pManager->m_bLighten, 0) << "no longer drawn lightened";
    EXPECT_EQ(pManager->GetWaitingWorkers(),
              (CGLJobManager::CWorkerList{static_cast<CGLElement*>(pB), pA}));
    // A deleted worker leaves every list.
    doc.RemoveElement(pA, 1);
    EXPECT_EQ(pManager->GetWaitingWorkers(), CGLJobManager::CWorkerList{pB});
}

// A run starts each linked worker at its home, wherever the last run left it.
TEST(CGLJobManager, RunResetPutsTheLinkedWorkersBackAtHome)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
    pW->SetHomePosition(2.0f, 0.0f, 3.0f, 0.0f, 0.0f, 0.0f, 0);
    pW->SetPositionX(9.0f);
    pW->SetPositionY(8.0f);
    pManager->ResetForRun();
    EXPECT_FLOAT_EQ(pW->GetPositionX(), 2.0f);
    EXPECT_FLOAT_EQ(pW->GetPositionY(), 3.0f);
    EXPECT_EQ(TimesListed(*pManager, pW), 1u);
}

// The run reset drops only a worker whose name the model does not know; one that shares its
// name with another element is still known by it and stays in the model and waiting.
TEST(CGLJobManager, RunResetKeepsAWorkerWhoseNameAnotherElementAlsoCarries)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    AddNamedElement<CGroupElement>(doc, "W"); // the first of that name in the model
    CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
    doc.OnSimulationReset();
    EXPECT_TRUE(doc.IsInElementList(pW));
    EXPECT_EQ(pManager->GetWaitingWorkers(), CGLJobManager::CWorkerList{pW});
}

// A reset between runs leaves nothing of the last one: not its started batch, its queued jobs,
// its lists of work and batch files, its filter, its workers' last groups or the lines it was
// building; every worker it links waits again, in link order, wherever it stood.
TEST(CGLJobManager, ARunResetForgetsWhatTheLastRunLeftBehind)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->GetCommandList(1)->push_back("WAIT,5");
    CGLInstructionListMan* pW1 = AddWorker(doc, pManager, "W1");
    CGLInstructionListMan* pW2 = AddWorker(doc, pManager, "W2");
    CGLInstructionListMan* pW3 = AddWorker(doc, pManager, "W3");
    doc.OnSimulationReset();
    pManager->ResetBatchState();
    pManager->SetBatchKind("D1");
    pManager->RequestJob(MakeJob("R", "A"), false);
    pManager->RequestJob(MakeJob("R", "B"), false);
    pManager->ReturnWorker(pW2, false);
    pManager->SetBatchKind("");
    pManager->RequestJob(MakeJob("R", "C"), false);
    pManager->AddJobRequestFilter(0, "B1");
    pManager->GetBatchFileQueue().push_back("next.dat");
    pManager->SetCurrentBatchFile("now.dat");
    pManager->SetWorkerLastGroup("W1", "G");
    ASSERT_TRUE(pManager->AppendCommandLines(1, true, false));
    ASSERT_EQ(pManager->GetBusyWorkers(), CGLJobManager::CWorkerList{pW1});
    ASSERT_EQ(pManager->GetArrivingWorkers(), CGLJobManager::CWorkerList{pW2});
    ASSERT_EQ(pManager->GetWaitingWorkers(), CGLJobManager::CWorkerList{pW3});
    ASSERT_EQ(QueueLocations(*pManager), std::vector<std::string>{"C"});
    ASSERT_EQ(pManager->IsStarted(), 1);

    doc.OnSimulationReset();
    EXPECT_EQ(pManager->IsStarted(), 0);
    EXPECT_TRUE(pManager->GetJobQueue().empty());
    EXPECT_TRUE(pManager->GetBusyWorkers().empty());
    EXPECT_TRUE(pManager->GetArrivingWorkers().empty());
    EXPECT_EQ(pManager->GetWaitingWorkers(),
              (CGLJobManager::CWorkerList{static_cast<CGLElement*>(pW1), pW2, pW3}));
    EXPECT_TRUE(pManager->GetBatchFileQueue().empty());
    EXPECT_EQ(pManager->GetCurrentBatchFile(), "");
    EXPECT_TRUE(pManager->GetJobRequestFilterList().empty());
    EXPECT_EQ(pManager->GetWorkerLastGroup("W1"), "");
    EXPECT_EQ(pManager->GetPendingLineCount(), 0u);
    EXPECT_FALSE(pManager->GetCurrentJob());
}

// A worker asking for its next job or reporting home is the one served, whatever other element
// of the model (another worker, a device) bears the same name and comes first.
TEST(CGLJobManager, TheWorkerThatAsksIsServedNotTheFirstElementOfItsName)
{
    enum Call
    {
        NEXT_JOB,          // REQUEST_NEXT_JOB with a job queued
        NEXT_JOB_AUTO_DEL, // the same with ManAutoDel 1
        REPORT_HOME,       // REPORT_RETURN_HOME_POS with a job queued
        REPORT_HOME_AWAY,  // the same from another manager's worker, no job queued
    };
    struct
    {
        const char* pszCase;
        Call call;
        bool bNamesakeIsWorker; // the first "W" is another worker of this manager
    } const aCases[] = {
        {"next job, a device first", NEXT_JOB, false},
        {"next job, another worker first", NEXT_JOB, true},
        {"deleted on its request, a device first", NEXT_JOB_AUTO_DEL, false},
        {"report home, another worker first", REPORT_HOME, true},
        {"report home to another manager, a device first", REPORT_HOME_AWAY, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "TM");
        pManager->GetCommandList(1)->push_back("WAIT,1");
        CGLJobManager* pHome = AddManager(doc, "HOME");
        CGLElement* pNamesake = c.bNamesakeIsWorker
                                    ? static_cast<CGLElement*>(AddWorker(doc, pManager, "W"))
                                    : AddNamedElement<CGroupElement>(doc, "W");
        CGLInstructionListMan* pW =
            AddWorker(doc, c.call == REPORT_HOME_AWAY ? pHome : pManager, "W");
        pManager->ResetForRun();
        pHome->ResetForRun();
        if (c.call != REPORT_HOME_AWAY)
            pManager->RequestJob(MakeJob("R", "A"), false);
        if (c.call == NEXT_JOB_AUTO_DEL)
            pManager->SetManAutoDel(1);
        if (c.call == NEXT_JOB || c.call == NEXT_JOB_AUTO_DEL)
            pManager->RequestNextJob(pW);
        else
            pManager->ReportReturnHome(pW);
        const auto& busy = pManager->GetBusyWorkers();
        EXPECT_TRUE(std::find(busy.begin(), busy.end(), pNamesake) == busy.end());
        if (auto* pOther = dynamic_cast<CGLInstructionListMan*>(pNamesake))
        {
            EXPECT_TRUE(LinesOf(*pOther).empty());
        }
        switch (c.call)
        {
        case NEXT_JOB:
        case REPORT_HOME:
            EXPECT_EQ(LinesOf(*pW), std::vector<std::string>{"WAIT,1,,,,"});
            break;
        case NEXT_JOB_AUTO_DEL:
            doc.OnSimulationReset();
            EXPECT_FALSE(doc.IsInElementList(pW));
            EXPECT_TRUE(doc.IsInElementList(pNamesake));
            break;
        case REPORT_HOME_AWAY:
            EXPECT_EQ(pHome->GetArrivingWorkers(), CGLJobManager::CWorkerList{pW});
            break;
        }
    }
}

TEST(CGLJobManager, ADeletedWorkerLeavesWhicheverWorkerListHoldsIt)
{
    for (const char* pszList : {"waiting", "busy", "arriving"})
    {
        SCOPED_TRACE(pszList);
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "TM");
        pManager->GetCommandList(1)->push_back("GOTO,@@Location");
        CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
        pManager->ResetForRun();
        const std::string strList = pszList;
        if (strList != "waiting")
        {
            pManager->SetBatchKind("D1"); // a waiting worker takes a request at once
            pManager->RequestJob(MakeJob("R", "L"), false);
            ASSERT_EQ(pManager->GetBusyWorkers(), CGLJobManager::CWorkerList{pW});
        }
        if (strList == "arriving")
        {
            pManager->ReturnWorker(pW, false);
            ASSERT_EQ(pManager->GetArrivingWorkers(), CGLJobManager::CWorkerList{pW});
        }
        doc.RemoveElement(pW, 1);
        EXPECT_TRUE(pManager->GetWaitingWorkers().empty());
        EXPECT_TRUE(pManager->GetBusyWorkers().empty());
        EXPECT_TRUE(pManager->GetArrivingWorkers().empty());
    }
}

// A worker borrowed by another manager sits in that one's busy list; deleted, it leaves both
// managers' lists.
TEST(CGLJobManager, ADeletedBorrowedWorkerLeavesTheBorrowersListsToo)
{
    CQoremuDoc doc;
    CGLJobManager* pHome = AddManager(doc, "HOME");
    CGLJobManager* pBorrower = AddManager(doc, "TM");
    pBorrower->GetCommandList(1)->push_back("WAIT,1");
    CGLInstructionListMan* pW = AddWorker(doc, pHome, "W");
    doc.OnSimulationReset();
    ASSERT_EQ(pHome->GetWaitingWorkers(), CGLJobManager::CWorkerList{pW});
    ASSERT_TRUE(pBorrower->AssignJobToWorker(pW, CGLJobManager::JobPtr(MakeJob("R", "A"))));
    ASSERT_EQ(pBorrower->GetBusyWorkers(), CGLJobManager::CWorkerList{pW});
    ASSERT_EQ(pW->GetManagerName(), "TM");
    doc.RemoveElement(pW, 1);
    EXPECT_EQ(TimesListed(*pHome, pW), 0u);
    EXPECT_EQ(TimesListed(*pBorrower, pW), 0u);
}

// The manager's Floor property shows its stored floor counted from 1 and reads and writes the
// stored floor, which is its linked workers' floor too; an element it is linked to otherwise
// keeps its own.
TEST(CGLJobManager, TheFloorPropertyCarriesTheManagersWorkersAlong)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    CGLInstructionListMan* pA = AddWorker(doc, pManager, "W_A");
    CGLInstructionListMan* pB = AddWorker(doc, pManager, "W_B");
    auto* pHelper = AddNamedElement<CGLInstructionListMan>(doc, "W_OTHER");
    AddNamedConnectionPair("HelpConnect", pManager, pHelper);
    CPropertyList list;
    pManager->AddClassProperties(list);
    const CGLElementParamProperty* pFloor = list.GetAt(list.Find("Floor"));
    ASSERT_NE(pFloor, nullptr);
    ASSERT_EQ(pManager->GetFloorField(), 0);
    EXPECT_EQ(pFloor->ToString(pManager, -1), "1");
    CMessageParam value;
    ASSERT_TRUE(pFloor->GetValueToParam(pManager, "Floor", value));
    EXPECT_EQ(value.GetType(), CMessageParam::TYPE_INTEGER);
    EXPECT_EQ(value.GetInt(), 0);

    ASSERT_TRUE(pFloor->SetNumber(pManager, 2.0));
    EXPECT_EQ(pManager->GetFloorField(), 2);
    EXPECT_EQ(pA->GetFloorField(), 2);
    EXPECT_EQ(pB->GetFloorField(), 2);
    EXPECT_EQ(pHelper->GetFloorField(), 0);
    EXPECT_EQ(pFloor->ToString(pManager, -1), "3");
    // Read and written back, the floor stays where it is.
    ASSERT_TRUE(pFloor->GetValueToParam(pManager, "Floor", value));
    ASSERT_TRUE(pFloor->SetValueFromParam(pManager, "Floor", value));
    EXPECT_EQ(pManager->GetFloorField(), 2);
    EXPECT_EQ(pA->GetFloorField(), 2);
}

// A deleted manager's workers leave the model with it: with the undo history in the same
// step (an undo brings them all back), without one, or while the model runs, at once.
TEST(CGLJobManager, ADeletedManagerTakesItsWorkersOutOfTheModel)
{
    for (const auto& [nUndoDepth, bRunning] : {std::pair{0, false}, {100, false}, {100, true}})
    {
        SCOPED_TRACE(nUndoDepth);
        SCOPED_TRACE(bRunning);
        CQoremuDoc doc;
        doc.SetUndoDepth(nUndoDepth);
        // Each under an id of its own, which an undo puts it back under.
        int nId = 0;
        auto add = [&doc, &nId](CGLElement* p, const std::string& strName)
        {
            p->m_strName = strName;
            p->m_nId = ++nId;
            p->SetDocument(&doc);
            doc.AddElement(p, true);
        };
        auto* pManager = new CGLJobManager;
        add(pManager, "TM");
        auto* pA = new CGLInstructionListMan;
        add(pA, "W_A");
        auto* pB = new CGLInstructionListMan;
        add(pB, "W_B");
        auto* pOther = new CGLJobManager;
        add(pOther, "TM2");
        auto* pKept = new CGLInstructionListMan;
        add(pKept, "W_KEPT");
        AddNamedConnectionPair("WorkerLink", pManager, pA);
        AddNamedConnectionPair("WorkerLink", pManager, pB);
        AddNamedConnectionPair("WorkerLink", pOther, pKept);
        if (bRunning)
            doc.StartSimulation();
        doc.SelectElement(pManager);
        doc.OnDelete();
        doc.DrainRemovalQueue(); // a running model deletes at the end of its step
        EXPECT_FALSE(doc.IsInElementList(pManager));
        EXPECT_EQ(doc.FindElementByName("W_A"), nullptr);
        EXPECT_EQ(doc.FindElementByName("W_B"), nullptr);
        EXPECT_EQ(doc.FindElementByName("W_KEPT"), pKept) << "another manager's worker stays";
        if (bRunning)
            doc.StopSimulation(1, 0);
        if (nUndoDepth == 0 || bRunning)
            continue;
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(doc.FindElementByName("W_A"), pA);
        EXPECT_EQ(doc.FindElementByName("W_B"), pB);
        EXPECT_TRUE(IsConnectedAs(pManager, pA, "WorkerLink"));
    }
}

TEST(CGLJobManager, QueueKeepsDescendingPriorityAndTheHeadFlag)
{
    struct
    {
        int nPriority;
        bool bAtHead;
        const char* pszOrder;
    } const aCases[] = {
        {3, false, "5,3,new,1"}, {3, true, "5,new,3,1"}, {9, true, "new,5,3,1"},
        {9, false, "new,5,3,1"}, {0, true, "5,3,1,new"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszOrder);
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "TM");
        for (int p : {5, 3, 1})
            pManager->RequestJob(MakeJob("R", std::to_string(p), p), false);
        pManager->RequestJob(MakeJob("R", "new", c.nPriority), c.bAtHead);
        std::string strOrder;
        for (const std::string& s : QueueLocations(*pManager))
            strOrder += (strOrder.empty() ? "" : ",") + s;
        EXPECT_EQ(strOrder, c.pszOrder);
    }
}

TEST(CGLJobManager, WithoutBatchKindJobsQueueAndTheStepServesOneWorkerPerSubStep)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->GetCommandList(1)->push_back("GOTO,@@Location");
    std::vector<CGLInstructionListMan*> workers;
    for (const char* psz : {"W1", "W2", "W3"})
        workers.push_back(AddWorker(doc, pManager, psz));
    pManager->ResetForRun();
    for (const char* psz : {"A", "B", "C"})
        pManager->RequestJob(MakeJob("R", psz), false);
    EXPECT_EQ(pManager->GetJobQueue().size(), 3u) << "waiting workers do not take jobs directly";
    for (std::size_t n = 1; n <= 3; ++n)
    {
        EXPECT_EQ(pManager->TransferStep(0.1f, 0, nullptr), 1);
        EXPECT_EQ(pManager->GetBusyWorkers().size(), n);
        EXPECT_EQ(pManager->GetJobQueue().size(), 3 - n);
        EXPECT_EQ(pManager->m_bLighten, 1) << "drawn lightened while it has jobs to hand out";
    }
    pManager->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pManager->m_bLighten, 0);
    EXPECT_EQ(LinesOf(*workers[0]), std::vector<std::string>{"GOTO,A,"});
    EXPECT_EQ(LinesOf(*workers[2]), std::vector<std::string>{"GOTO,C,"});
    EXPECT_FALSE(pManager->GetCurrentJob()) << "the record is gone once handed over";

    // With a batch kind a waiting worker takes a request at once.
    CGLJobManager* pDirect = AddManager(doc, "TM2");
    pDirect->GetCommandList(1)->push_back("GOTO,@@Location");
    CGLInstructionListMan* pW = AddWorker(doc, pDirect, "W4");
    pDirect->ResetForRun();
    pDirect->SetBatchKind("D1");
    // Left from an earlier picking job: a pattern whose product column moved to column 20 of
    // 22 data columns; the worker's request rows follow it.
    auto* pMoved = new CPickingPatternInfo;
    pMoved->m_nColumnPos[0] = 20;
    pMoved->m_nDataColumnCount = 22;
    pW->SetPickingPattern(pMoved);
    ASSERT_EQ(pW->GetIndexTable().size(), 28u);
    EXPECT_EQ(pW->GetIndexTable()[0], 19);
    EXPECT_EQ(pW->GetIndexTable()[18], 22);
    EXPECT_EQ(pW->GetIndexTable()[27], 31);
    pDirect->RequestJob(MakeJob("R", "X"), false);
    EXPECT_TRUE(pDirect->GetJobQueue().empty());
    EXPECT_EQ(LinesOf(*pW), std::vector<std::string>{"GOTO,X,"});
    EXPECT_EQ(pW->GetPickingPattern(), nullptr) << "a plain job drops the picking pattern";
    for (int k = 0; k < 28; ++k)
        EXPECT_EQ(pW->GetIndexTable()[static_cast<std::size_t>(k)], k) << "and its columns";
}

TEST(CGLJobManager, NeverStartedBatchOperatorHoldsEverything)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->GetCommandList(1)->push_back("WAIT,1");
    CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
    auto* pOperator = AddNamedElement<CGLBatchOperator>(doc, "BO");
    AddNamedConnectionPair("ControlConnect1", pManager, pOperator);
    pManager->ResetForRun();
    // Two waiting records: batch 1 of another area and batch 2.
    for (const char* psz : {"X\\E1994567.csv", "X\\E2994567.csv"})
    {
        pOperator->AddBatchRecord(psz, "09:00");
        pOperator->AnnounceBatchFile(psz, nullptr);
    }
    pManager->RequestJob(MakeJob("R", "A"), false);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pManager->TransferStep(0.1f, 0, nullptr), 0);
    EXPECT_TRUE(LinesOf(*pW).empty());
    EXPECT_EQ(pManager->StartBatch("1", "", "B", ""), 0); // not a data-file kind: nothing read
    EXPECT_EQ(pManager->TransferStep(0.1f, 0, nullptr), 1);
    EXPECT_EQ(LinesOf(*pW), std::vector<std::string>{"WAIT,1,,,,"});
    EXPECT_EQ(pOperator->GetStatus(0), 2);
    // Nothing left: the batch end is reported once, and the operator starts the waiting
    // records of the manager's batch number, in any area (the manager has none).
    pManager->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pManager->IsBatchEndReported(), 1);
    EXPECT_EQ(pOperator->GetStatus(0), 3);
    EXPECT_EQ(pOperator->GetStatus(1), 2);
}

// The element's start of a file-driven batch starts the manager's batch: a manager held by its
// batch operator runs from then on, with the batch's number and kind.
TEST(CGLJobManager, TheElementsBatchStartIsTheManagersStartBatch)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->GetCommandList(1)->push_back("WAIT,1");
    CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
    auto* pOperator = AddNamedElement<CGLBatchOperator>(doc, "BO");
    AddNamedConnectionPair("ControlConnect1", pManager, pOperator);
    pManager->ResetForRun();
    pManager->RequestJob(MakeJob("R", "A"), false);
    EXPECT_EQ(pManager->TransferStep(0.1f, 0, nullptr), 0);
    CGLElement& element = *pManager;
    // A kind that carries no batch file: nothing is read, so the answer is 0.
    EXPECT_EQ(element.ReceiveTextJob("7", "", "B1", ""), 0);
    EXPECT_EQ(pManager->IsStarted(), 1);
    EXPECT_EQ(pManager->GetBatchNoText(), "7");
    EXPECT_EQ(pManager->GetBatchKind(), "B1");
    EXPECT_EQ(pManager->TransferStep(0.1f, 0, nullptr), 1);
    EXPECT_EQ(LinesOf(*pW), std::vector<std::string>{"WAIT,1,,,,"});
}

TEST(CGLJobManager, TheMeasuresAndTextsOfANamedLoadFillTheSystemVariables)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->GetCommandList(1)->push_back("GOTO,@@BoxLength");
    CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
    auto* pHolder = AddNamedElement<CGLBox>(doc, "HOLDER");
    pHolder->SetBarCode("PB");
    auto* pBox = AddNamedElement<CGLBox>(doc, "BOX_9");
    pBox->SetSize(0.4f, 0.3f, 0.2f);
    pBox->SetBarCode("BC");
    pBox->SetDestination("D7");
    pBox->SetParentLink(pHolder);
    pManager->ResetForRun();
    // The job's load is measured through its element.
    CJobInfo* pJob = MakeJob("R", "A");
    pJob->m_strLoadName = "BOX_9";
    pManager->RequestJob(pJob, false);
    pManager->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(LinesOf(*pW), std::vector<std::string>{"GOTO,0.400000,"});
    // Any element by its name; a name of no element empties the texts.
    const auto& vars = pManager->GetSystemVariables();
    for (const char* pszName : {"BOX_9", "NOBODY"})
    {
        const bool bFound = std::string(pszName) == "BOX_9";
        pManager->TakeLoadTextsFromElement(pszName);
        pManager->TakeBoxMeasuresFromElement(pszName);
        pManager->RefreshSystemVariables(pW);
        EXPECT_EQ(vars.at("@@BarCode"), bFound ? "BC" : "") << pszName;
        EXPECT_EQ(vars.at("@@Destination"), bFound ? "D7" : "") << pszName;
        EXPECT_EQ(vars.at("@@ParentBarCode"), bFound ? "PB" : "") << pszName;
        EXPECT_EQ(vars.at("@@BoxWidth"), bFound ? "0.300000" : "") << pszName;
    }
    pBox->SetParentLink(nullptr);
}

// The job's load gives its count value (a carton its pieces; anything without a count 0) as
// @@MaxVolume and its volume as @@MaxCount.
TEST(CGLJobManager, TheJobsLoadGivesItsCountValueAndVolume)
{
    CQoremuDoc doc;
    auto* pCarton = AddNamedElement<CGLBoxOfCarton>(doc, "CARTON");
    pCarton->SetSize(0.5f, 0.4f, 0.2f);
    pCarton->SetQuantity(7);
    AddNamedElement<CGLBox>(doc, "BOX")->SetSize(0.5f, 0.4f, 0.2f);
    struct
    {
        const char* pszLoad;
        const char* pszLine; // the worker's line
    } const aCases[] = {
        {"CARTON", "SET_VALUE,@n,7"},
        {"BOX", "SET_VALUE,@n,0"},
    };
    int nCase = 0;
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszLoad);
        const std::string strTag = std::to_string(++nCase);
        CGLJobManager* pManager = AddManager(doc, "TM" + strTag);
        pManager->GetCommandList(1)->assign(
            {"SET_VALUE,@n,@@MaxVolume", "SET_VALUE,@v,@@MaxCount"});
        CGLInstructionListMan* pW = AddWorker(doc, pManager, "W" + strTag);
        pManager->ResetForRun();
        CJobInfo* pJob = MakeJob("R", "A");
        pJob->m_strLoadName = c.pszLoad;
        pManager->RequestJob(pJob, false);
        pManager->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(LinesOf(*pW), (std::vector<std::string>{c.pszLine, "SET_VALUE,@v,0.040000"}));
    }
}

TEST(CGLJobManager, JobTextsReplaceWholeSystemVariableArguments)
{
    CScopedMessageRecorder messages;
    CTraceDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    auto* pTargetA = AddNamedElement<CGroupElement>(doc, "T_A");
    auto* pTargetB = AddNamedElement<CGroupElement>(doc, "T_B");
    pTargetA->m_strGroup = "A";
    pTargetB->m_strGroup = "B";
    AddNamedConnectionPair("TargetDeviceConnect1", pManager, pTargetA);
    AddNamedConnectionPair("TargetDeviceConnect1", pManager, pTargetB);
    auto* pRequesterB = AddNamedElement<CGroupElement>(doc, "REQ_B");
    pRequesterB->m_strGroup = "B";
    AddNamedElement<CGroupElement>(doc, "REQ_NONE");
    struct
    {
        const char* pszLine;
        const char* pszRequester;
        const char* pszLocation;
        const char* pszResult; // empty: the line fails
    } const aCases[] = {
        {"GOTO,@@TargetDeviceName1", "REQ_B", "L", "GOTO,T_B,"},
        {"GOTO,@@TargetDeviceName1", "REQ_NONE", "L", "GOTO,T_A,"},
        {"SET_VALUE,@x,@@Null", "REQ_B", "L", "SET_VALUE,@x,@@Null"},
        {"SET_VALUE,@x,@@BatchID", "REQ_B", "L", "SET_VALUE,@x,@@BatchID"},
        {"SET_VALUE,@x,@@TrueRequestDeviceName", "REQ_B", "L",
         "SET_VALUE,@x,@@TrueRequestDeviceName"},
        {"SET_VALUE,@x,@@BFPOS_LOCATION_B_ORDER", "REQ_B", "L", "SET_VALUE,@x,17"},
        {"SET_VALUE,@x,a@@Location", "REQ_B", "L", "SET_VALUE,@x,a@@Location"},
        {"SET_VALUE,@x,@@Location", "REQ_B", "a,\"b", "SET_VALUE,@x,a,\"b"},
        {"SET_VALUE,@x,@@Location", "REQ_B", "", ""},
        {"SET_VALUE,@x,@@LocationX", "REQ_B", "L", ""},
        // One pass: a value that is itself a system variable's name is not looked up again.
        {"SET_VALUE,@x,@@Location", "REQ_B", "@@JobRequestDeviceName",
         "SET_VALUE,@x,@@JobRequestDeviceName"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszLine);
        messages.Clear();
        doc.m_Traces.clear();
        CGLInstructionListMan* pW = AddWorker(doc, pManager, std::string("W_") + c.pszLine);
        pManager->GetCommandList(1)->assign({c.pszLine});
        pManager->BuildWorkerJob(pW, c.pszRequester, c.pszLocation, 1);
        const std::vector<std::string> lines = LinesOf(*pW);
        if (*c.pszResult == '\0')
        {
            EXPECT_TRUE(lines.empty());
            EXPECT_EQ(messages.GetCount(), 1u);
        }
        else
            EXPECT_EQ(lines, std::vector<std::string>{c.pszResult});
    }
    // The unset location: the trace and a device error that ends with the manager's name.
    messages.Clear();
    doc.m_Traces.clear();
    CGLInstructionListMan* pW = AddWorker(doc, pManager, "W_unset");
    pManager->GetCommandList(1)->assign({"GOTO,@@Location"});
    pManager->BuildWorkerJob(pW, "REQ_B", "", 1);
    EXPECT_TRUE(doc.HasTrace(12, " Unset Parameter @@Location."));
    ASSERT_EQ(messages.GetCount(), 1u);
    const std::string& strBox = messages.GetMessages()[0].m_strText;
    EXPECT_EQ(strBox.substr(strBox.size() - 8), "at TM TM") << strBox;
    // A name outside the table: its own text in the trace and in the device error.
    messages.Clear();
    doc.m_Traces.clear();
    pManager->GetCommandList(1)->assign({"GOTO,@@BarCodeX"});
    pManager->BuildWorkerJob(pW, "REQ_B", "L", 1);
    EXPECT_TRUE(doc.HasTrace(12, " Unknown Parameter @@BarCodeX."));
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_NE(messages.GetMessages()[0].m_strText.find(" Unknown Parameter @@BarCodeX."),
              std::string::npos);
    EXPECT_EQ(messages.GetMessages()[0].m_strText.find("at TM"), std::string::npos);
    // A percent sign in an argument is shown as written, never read as a format.
    messages.Clear();
    pManager->GetCommandList(1)->assign({"GOTO,@@%s%n%x"});
    pManager->BuildWorkerJob(pW, "REQ_B", "L", 1);
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_NE(messages.GetMessages()[0].m_strText.find("@@%s%n%x"), std::string::npos);
}

// The job's reserve device and, for command list 1 only, its list number reach the worker's
// lines; the communication manager is the last element so connected, and both the list number
// and the communication manager keep their last values when a job or the model gives none.
TEST(CGLJobManager, TheJobsListNumberReserveDeviceAndTheCommunicationManagerReachTheLines)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    const std::vector<std::string> lines = {
        "SET_VALUE,@c,@@CollectLabelNo", "SET_VALUE,@r,@@ReserveDeviceName1",
        "SET_VALUE,@m,@@CommunicationManager", "SET_VALUE,@w,@@ThisWorkerName"};
    pManager->GetCommandList(1)->assign(lines.begin(), lines.end());
    pManager->GetCommandList(2)->assign(lines.begin(), lines.end());
    auto* pC1 = AddNamedElement<CGroupElement>(doc, "C1");
    auto* pC2 = AddNamedElement<CGroupElement>(doc, "C2");
    AddNamedConnectionPair("CommunicationManagerConnect", pManager, pC1);
    AddNamedConnectionPair("CommunicationManagerConnect", pManager, pC2);
    std::vector<CGLInstructionListMan*> workers;
    for (const char* psz : {"W1", "W2"})
        workers.push_back(AddWorker(doc, pManager, psz));
    pManager->ResetForRun();
    CJobInfo* pFirst = MakeJob("R", "A");
    pFirst->m_strListNo = "K7";
    pFirst->m_strReserveDeviceName = "RES1";
    CJobInfo* pSecond = MakeJob("R", "B");
    pSecond->m_nJobKind = 2;
    pSecond->m_strListNo = "K8";
    pSecond->m_strReserveDeviceName = "RES2";
    pManager->RequestJob(pFirst, false);
    pManager->RequestJob(pSecond, false);
    pManager->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(LinesOf(*workers[0]),
              (std::vector<std::string>{"SET_VALUE,@c,K7", "SET_VALUE,@r,RES1", "SET_VALUE,@m,C2",
                                        "SET_VALUE,@w,W1"}));
    RemoveNamedConnectionPair("CommunicationManagerConnect", pManager, pC1);
    RemoveNamedConnectionPair("CommunicationManagerConnect", pManager, pC2);
    pManager->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(LinesOf(*workers[1]),
              (std::vector<std::string>{"SET_VALUE,@c,K7", "SET_VALUE,@r,RES2", "SET_VALUE,@m,C2",
                                        "SET_VALUE,@w,W2"}));
}

TEST(CGLJobManager, TargetDevicesComeFromTheJobOrTheFirstConnectedElementThatFits)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->GetCommandList(1)->assign(
        {"GOTO,@@TargetDeviceName1", "GOTO,@@TargetDeviceName2", "GOTO,@@TargetDeviceName3"});
    auto* pA = AddNamedElement<CGroupElement>(doc, "T1_A");
    auto* pB = AddNamedElement<CGroupElement>(doc, "T1_B");
    auto* pAny = AddNamedElement<CGroupElement>(doc, "T2_ANY"); // no group: fits every requester
    auto* pB2 = AddNamedElement<CGroupElement>(doc, "T2_B");
    pA->m_strGroup = "A";
    pB->m_strGroup = "B";
    pB2->m_strGroup = "B";
    AddNamedConnectionPair("TargetDeviceConnect1", pManager, pA);
    AddNamedConnectionPair("TargetDeviceConnect1", pManager, pB);
    AddNamedConnectionPair("TargetDeviceConnect2", pManager, pAny);
    AddNamedConnectionPair("TargetDeviceConnect2", pManager, pB2);
    // A target's group is also a pattern the requester's group may match.
    auto* pA3 = AddNamedElement<CGroupElement>(doc, "T3_A");
    auto* pPattern = AddNamedElement<CGroupElement>(doc, "T3_PATTERN");
    pA3->m_strGroup = "A";
    pPattern->m_strGroup = "B|C";
    AddNamedConnectionPair("TargetDeviceConnect3", pManager, pA3);
    AddNamedConnectionPair("TargetDeviceConnect3", pManager, pPattern);
    AddNamedElement<CGroupElement>(doc, "REQ_B")->m_strGroup = "B";
    CGLInstructionListMan* pW1 = AddWorker(doc, pManager, "W1");
    CGLInstructionListMan* pW2 = AddWorker(doc, pManager, "W2");
    pManager->ResetForRun();
    pManager->RequestJob(MakeJob("REQ_B", "L"), false);
    CJobInfo* pOwn = MakeJob("REQ_B", "L");
    pOwn->m_strTargetDeviceName[1] = "OWN_2"; // the job names its own target device 2
    pManager->RequestJob(pOwn, false);
    pManager->TransferStep(0.1f, 0, nullptr);
    pManager->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(LinesOf(*pW1),
              (std::vector<std::string>{"GOTO,T1_B,", "GOTO,T2_ANY,", "GOTO,T3_PATTERN,"}));
    EXPECT_EQ(LinesOf(*pW2),
              (std::vector<std::string>{"GOTO,T1_B,", "GOTO,OWN_2,", "GOTO,T3_PATTERN,"}));
    RemoveNamedConnectionPair("TargetDeviceConnect3", pManager, pA3);
    RemoveNamedConnectionPair("TargetDeviceConnect3", pManager, pPattern);
    RemoveNamedConnectionPair("TargetDeviceConnect1", pManager, pA);
    RemoveNamedConnectionPair("TargetDeviceConnect1", pManager, pB);
    RemoveNamedConnectionPair("TargetDeviceConnect2", pManager, pAny);
    RemoveNamedConnectionPair("TargetDeviceConnect2", pManager, pB2);
}

TEST(CGLJobManager, ModelCheckRemovesWorkersNoManagerHolds)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    CGLInstructionListMan* pKept = AddWorker(doc, pManager, "KEPT");
    auto* pLost = AddNamedElement<CGLInstructionListMan>(doc, "LOST");
    pLost->SetWorkerLinkName("NO_SUCH_MANAGER");
    auto* pLoose = AddNamedElement<CGLInstructionListMan>(doc, "LOOSE");
    pLoose->SetWorkerLinkName("TM"); // names the manager, which does not hold it
    int nId = 0;
    for (CGLElement* p : std::vector<CGLElement*>{pManager, pKept, pLost, pLoose})
        p->m_nId = ++nId; // no id twice: the workers alone are reported
    doc.OnCheckModel();
    EXPECT_NE(doc.FindElementByName("KEPT"), nullptr);
    EXPECT_EQ(doc.FindElementByName("LOST"), nullptr);
    EXPECT_EQ(doc.FindElementByName("LOOSE"), nullptr);
    std::vector<std::string> texts;
    for (const auto& m : messages.GetMessages())
        texts.push_back(m.m_strText);
    EXPECT_EQ(texts,
              (std::vector<std::string>{"TMと関係がないワーカ[LOST]があるので削除します。",
                                        "TMと関係がないワーカ[LOOSE]があるので削除します。"}));
}

TEST(CGLJobManager, AForeignWorkerGetsThePrefaceExceptForCommandListThree)
{
    struct
    {
        int nList;
        std::vector<std::string> lines;
    } const aCases[] = {
        {1, {"SET_VALUE,@pre,1", "WAIT,1,,,,"}},
        {3, {"RETURN_HOME_POS"}},
        {5, {}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nList);
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "TM");
        pManager->GetCommandList(1)->push_back("WAIT,1");
        pManager->GetCommandList(3)->push_back("RETURN_HOME_POS");
        pManager->GetCommandList(4)->push_back("SET_VALUE,@pre,1");
        CGLJobManager* pOther = AddManager(doc, "OTHER");
        CGLInstructionListMan* pW = AddWorker(doc, pOther, "W");
        EXPECT_TRUE(pManager->BuildWorkerJob(pW, "", "L", c.nList));
        EXPECT_EQ(LinesOf(*pW), c.lines);
        EXPECT_EQ(pManager->GetBusyWorkers(), CGLJobManager::CWorkerList{pW});
    }
}

// A worker back at its home position takes a ready job, or is handed back (resting where the
// manager rests its workers); a worker of another manager is sent on towards its own.
TEST(CGLJobManager, AWorkerReportingHomeTakesAReadyJobOrIsHandedBack)
{
    enum Outcome
    {
        NEW_LINES,      // it took the ready job
        RESTS_HERE,     // handed back with rest: in this manager's arriving list
        BACK_HOME,      // handed back: in its home manager's arriving list
        LEFT_AS_IT_WAS, // nothing happened to it
    };
    struct
    {
        const char* pszCase;
        bool bForeign;  // the worker belongs to another manager
        bool bJobReady; // a job waits in the queue
        bool bPowered;  // the manager is switched on
        bool bRest;     // the manager rests its workers
        bool bKnown;    // the document knows the worker
        Outcome outcome;
    } const aCases[] = {
        {"own worker, job ready", false, true, true, false, true, NEW_LINES},
        {"own worker, no job, rest", false, false, true, true, true, RESTS_HERE},
        {"own worker, no job", false, false, true, false, true, BACK_HOME},
        {"own worker, switched off", false, true, false, true, true, RESTS_HERE},
        {"foreign worker", true, true, true, false, true, BACK_HOME},
        {"unknown name", false, true, true, false, false, LEFT_AS_IT_WAS},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CTraceDoc doc;
        CGLJobManager* pManager = AddManager(doc, "TM");
        pManager->GetCommandList(1)->push_back("WAIT,1");
        CGLJobManager* pOther = AddManager(doc, "OTHER");
        CGLInstructionListMan* pW =
            c.bForeign ? AddWorker(doc, pOther, "W") : AddWorker(doc, pManager, "W");
        pManager->SetRest(c.bRest ? 1 : 0, 5.0f);
        if (c.bJobReady)
            pManager->RequestJob(MakeJob("R", "A"), false);
        if (!c.bPowered)
            pManager->SetPower(0);
        CGLInstructionListMan stranger;
        stranger.m_strName = "NOBODY";
        pManager->ReportReturnHome(c.bKnown ? pW : &stranger);
        EXPECT_TRUE(doc.HasTrace(14, std::string(" Report Return of ") +
                                         (c.bKnown ? "W" : "NOBODY") + "."));
        auto arrived = [pW](const CGLJobManager& m)
        {
            const auto& list = m.GetArrivingWorkers();
            return std::find(list.begin(), list.end(), pW) != list.end();
        };
        const bool bHere = arrived(*pManager);
        const bool bHome = c.bForeign ? arrived(*pOther) : bHere;
        switch (c.outcome)
        {
        case NEW_LINES:
            EXPECT_EQ(LinesOf(*pW), std::vector<std::string>{"WAIT,1,,,,"});
            EXPECT_TRUE(pManager->GetJobQueue().empty());
            break;
        case RESTS_HERE:
            EXPECT_TRUE(bHere);
            EXPECT_EQ(pW->GetRestFlag(), 1);
            EXPECT_FLOAT_EQ(pW->GetRestTime(), 5.0f);
            break;
        case BACK_HOME:
            EXPECT_TRUE(bHome);
            EXPECT_EQ(pW->GetRestFlag(), 0);
            EXPECT_TRUE(LinesOf(*pW).empty());
            break;
        case LEFT_AS_IT_WAS:
            EXPECT_TRUE(pManager->GetArrivingWorkers().empty());
            EXPECT_TRUE(LinesOf(*pW).empty());
            EXPECT_EQ(pManager->GetJobQueue().size(), 1u);
            break;
        }
    }
}

// A request given as its parts: a waiting worker takes it at once without a job record, else
// it is queued as a record of its own and handed out by the step.
TEST(CGLJobManager, ARequestGivenAsItsPartsIsHandedOutOrQueued)
{
    CTraceDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->GetCommandList(1)->assign({"GOTO,@@Location", "SET_VALUE,@r,@@JobRequestDeviceName"});
    pManager->GetCommandList(2)->assign(
        {"GOTO,@@Location", "SET_VALUE,@t,@@TrueRequestDeviceName"});
    CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
    AddNamedElement<CGroupElement>(doc, "REQ");
    CGLElement* pLoad = AddNamedElement<CGroupElement>(doc, "BOX1");
    pManager->ResetForRun();

    // Queued while the manager has no batch kind, with the load's name; the step hands it out.
    pManager->RequestJobRecord("REQ", "L8", 2, pLoad);
    EXPECT_TRUE(doc.HasTrace(13, "receive JobRequest from REQ."));
    ASSERT_EQ(pManager->GetJobQueue().size(), 1u);
    const CJobInfo& queued = *pManager->GetJobQueue().front();
    EXPECT_EQ(queued.m_nJobKind, 2);
    EXPECT_EQ(queued.m_strRequesterName, "REQ");
    EXPECT_EQ(queued.m_strLocation, "L8");
    EXPECT_EQ(queued.m_strLoadName, "BOX1");
    EXPECT_TRUE(LinesOf(*pW).empty()) << "no direct hand-out without a batch kind";
    pManager->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(LinesOf(*pW), (std::vector<std::string>{"GOTO,L8,", "SET_VALUE,@t,BOX1"}));

    // With a batch kind a waiting worker takes it straight away; no record is made.
    pW->GetPendingLines().clear();
    pManager->ReportReturnHome(pW);
    pManager->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(pManager->GetWaitingWorkers(), CGLJobManager::CWorkerList{pW});
    pManager->SetBatchKind("D1");
    doc.m_Traces.clear();
    pManager->RequestJobRecord("REQ", "L9", 1, nullptr);
    EXPECT_TRUE(doc.HasTrace(13, "receive JobRequest from REQ."));
    EXPECT_TRUE(pManager->GetJobQueue().empty());
    EXPECT_FALSE(pManager->GetCurrentJob());
    EXPECT_EQ(pManager->GetBusyWorkers(), CGLJobManager::CWorkerList{pW});
    EXPECT_EQ(LinesOf(*pW), (std::vector<std::string>{"GOTO,L9,", "SET_VALUE,@r,REQ"}));
}

// A worker takes the job-request group of each job it is given, by the step or at its next-job
// request; asking another manager for work in its own name, it is then served by the targets of
// that group.
TEST(CGLJobManager, AWorkerTakesTheGroupOfItsJobAndOthersServeItByThatGroup)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->GetCommandList(1)->push_back("GOTO,@@Location");
    CGLJobManager* pOther = AddManager(doc, "TM2");
    pOther->GetCommandList(1)->push_back("GOTO,@@TargetDeviceName1");
    for (const char* psz : {"G1", "G2"})
    {
        auto* pTarget = AddNamedElement<CGroupElement>(doc, std::string("T_") + psz);
        pTarget->m_strGroup = psz;
        AddNamedConnectionPair("TargetDeviceConnect1", pOther, pTarget);
    }
    CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
    CGLInstructionListMan* pServed = AddWorker(doc, pOther, "W2");
    pManager->ResetForRun();
    pOther->ResetForRun();
    CGLElement& worker = *pW; // asked as the document asks any element

    pManager->RequestJob(MakeJob("R", "A", 0, "G2"), false);
    pManager->RequestJob(MakeJob("R", "B", 0, "G1"), false);
    pManager->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(LinesOf(*pW), std::vector<std::string>{"GOTO,A,"});
    EXPECT_EQ(worker.GetJobRequestGroup(), "G2");
    pOther->RequestJob(MakeJob("W", "X"), false);
    pOther->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(LinesOf(*pServed), std::vector<std::string>{"GOTO,T_G2,"});

    pW->GetPendingLines().clear();
    pManager->RequestNextJob(pW);
    ASSERT_EQ(LinesOf(*pW), std::vector<std::string>{"GOTO,B,"});
    EXPECT_EQ(worker.GetJobRequestGroup(), "G1");
    pServed->GetPendingLines().clear();
    pOther->ReportReturnHome(pServed);
    pOther->RequestJob(MakeJob("W", "Y"), false);
    pOther->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(LinesOf(*pServed), std::vector<std::string>{"GOTO,T_G1,"});
}

// One undeclared keyword spoils the whole command list: the worker is busy with no lines.
TEST(CGLJobManager, AnUndeclaredKeywordLeavesTheWorkerWithoutInstructions)
{
    CTraceDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->GetCommandList(1)->assign({"WAIT,1", "NO_SUCH_COMMAND,1", "WAIT,2"});
    CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
    pManager->ResetForRun();
    pManager->RequestJob(MakeJob("R", "A"), false);
    pManager->TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(doc.HasTrace(10, "Command error [NO_SUCH_COMMAND,1]."));
    EXPECT_EQ(pManager->GetBusyWorkers(), CGLJobManager::CWorkerList{pW});
    EXPECT_TRUE(LinesOf(*pW).empty());
    EXPECT_TRUE(pManager->GetJobQueue().empty()) << "the job was handed out all the same";
}

// Each job text line reaches the worker as a line of the keyword, sent by the manager, whose
// arguments stand under the declared names in order, as texts.
TEST(CGLJobManager, JobTextLinesBindTheirArgumentsToTheDeclaredNames)
{
    struct SCase
    {
        const char* pszLine;
        std::vector<std::string> params;
        const char* pszText;
    };
    const SCase aCases[] = {
        {"IF", {}, "IF"},
        {R"(SET_VALUE, @v, "a, b")",
         {"Varname STRING @v", "Value STRING a, b"},
         "SET_VALUE,@v,a, b"},
        {"PLUS, 1, 2", {"VarIn1 STRING 1", "VarIn2 STRING 2"}, "PLUS,1,2,"},
        {"GOTO, A, TRUE, X", {"Device STRING A", "Reverse STRING TRUE"}, "GOTO,A,TRUE"},
        {"SET_VALUE, , 5", {}, "SET_VALUE,,"},
        {"QUERY_DB_BY_SQL, F, D, S, p1, p2",
         {"OutField STRING F", "OutData STRING D", "SQL STRING S", "varParm0 STRING p1",
          "varParm1 STRING p2"},
         "QUERY_DB_BY_SQL,F,D,S,"},
        {"SET_SPEED, 2", {"Value STRING 2"}, "SET_SPEED,2"},
        {"DELIVER_CONTENTS_BY_BARCODE, A, B, 5, BX",
         {"Device STRING A", "Device2 STRING B", "Time STRING 5", "BoxID STRING BX"},
         "DELIVER_CONTENTS_BY_BARCODE,A,B,5,BX"},
        {"DELIVER_CONTENTS_BY_BARCODE_WITH_TIME_LOG, A, B, 5, BX",
         {"Device STRING A", "Device2 STRING B", "BoxID STRING 5", "Time STRING BX"},
         "DELIVER_CONTENTS_BY_BARCODE_WITH_TIME_LOG,A,B,5,BX,,"},
        // The labeling load's time-log form takes its timer and log texts by place, as its
        // siblings do.
        {"LOAD_LABELING_WITH_TIME_LOG, D, LB1, REVERSE, 5, 3, M",
         {"Device STRING D", "Barcode STRING LB1", "Reverse STRING REVERSE", "Time STRING 5",
          "LogNum STRING 3", "LogMes STRING M"},
         "LOAD_LABELING_WITH_TIME_LOG,D,LB1,REVERSE,5,3,M"},
    };
    CTraceDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    std::vector<std::string>& lines = *pManager->GetCommandList(1);
    for (const SCase& c : aCases)
        lines.emplace_back(c.pszLine);
    CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
    pManager->ResetForRun();
    pManager->RequestJob(MakeJob("R", "A"), false);
    pManager->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(pW->GetPendingLines().size(), std::size(aCases));
    const SCase* pCase = aCases;
    for (const auto& pLine : pW->GetPendingLines())
    {
        EXPECT_EQ(pLine->GetSenderName(), "TM") << pCase->pszLine;
        std::vector<std::string> params = ParamLines(*pLine);
        std::vector<std::string> expected = pCase->params;
        std::sort(params.begin(), params.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(params, expected) << pCase->pszLine;
        EXPECT_EQ(CommandTextFromMessage(*pLine), pCase->pszText) << pCase->pszLine;
        ++pCase;
    }

    // Keywords are matched exactly: a lower-case one refuses the job text, naming the line.
    lines.assign({"WAIT,1", "goto, A"});
    pW->GetPendingLines().clear();
    pManager->ReportReturnHome(pW);
    pManager->RequestJob(MakeJob("R", "B"), false);
    pManager->TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(doc.HasTrace(10, "Command error [goto, A]."));
    EXPECT_TRUE(pW->GetPendingLines().empty());
}

// A manager with nothing to do rests through many sub-steps; whatever reaches it then is dealt
// with at its next sub-step as by a manager that never rested.
TEST(CGLJobManager, AnIdleManagerDealsWithWhatReachesItAtItsNextSubStep)
{
    struct
    {
        const char* pszWhat;
        void (*reach)(CQoremuDoc&, CGLJobManager&, CGLInstructionListMan&);
        bool (*dealt)(CGLJobManager&, CGLInstructionListMan&);
    } const aCases[] = {
        {"a job request",
         [](CQoremuDoc&, CGLJobManager& m, CGLInstructionListMan&)
         { m.RequestJob(MakeJob("R", "A"), false); },
         [](CGLJobManager& m, CGLInstructionListMan& w)
         { return m.GetJobQueue().empty() && LinesOf(w) == std::vector<std::string>{"GOTO,A,"}; }},
        {"a worker released by another manager",
         [](CQoremuDoc&, CGLJobManager&, CGLInstructionListMan& w) { w.SetReleasedByName("TM2"); },
         [](CGLJobManager&, CGLInstructionListMan& w) { return w.GetReleasedByName().empty(); }},
        {"a waiting worker sent to rest",
         [](CQoremuDoc&, CGLJobManager&, CGLInstructionListMan& w) { w.SetRestState(1, 0.05f); },
         [](CGLJobManager&, CGLInstructionListMan& w) { return w.GetRestFlag() == 0; }},
        {"the release timer started",
         [](CQoremuDoc&, CGLJobManager& m, CGLInstructionListMan&) { m.GetReleaseTimer().Start(); },
         [](CGLJobManager& m, CGLInstructionListMan&)
         { return m.GetReleaseTimer().GetElapsed() > 0.0; }},
        {"a request to a manager it now takes jobs from",
         [](CQoremuDoc& doc, CGLJobManager& m, CGLInstructionListMan&)
         {
             CGLJobManager* pSource = AddManager(doc, "SOURCE");
             AddNamedConnectionPair("TakeJobConnect", &m, pSource);
             pSource->RequestJob(MakeJob("R", "B"), false);
         },
         [](CGLJobManager&, CGLInstructionListMan& w)
         { return LinesOf(w) == std::vector<std::string>{"GOTO,B,"}; }},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszWhat);
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "TM");
        pManager->GetCommandList(1)->push_back("GOTO,@@Location");
        CGLInstructionListMan* pWorker = AddWorker(doc, pManager, "W1");
        pManager->ResetForRun();
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(pManager->TransferStep(0.1f, 0, nullptr), 1);
        ASSERT_EQ(pManager->GetWaitingWorkers().size(), 1u);
        c.reach(doc, *pManager, *pWorker);
        pWorker->TransferStep(0.1f, 0, nullptr); // a rest runs down in the worker's own sub-step
        EXPECT_EQ(pManager->TransferStep(0.1f, 0, nullptr), 1);
        EXPECT_TRUE(c.dealt(*pManager, *pWorker));
    }
}

// Once its jobs are handed out, a manager whose release timer has no limit rests while the timer
// runs on: the time it counts is, to the bit, that of a manager that steps in full (one whose
// timer has a limit far off cannot rest).
TEST(CGLJobManager, AManagerRestingWithItsReleaseTimerRunningCountsTheTimeAsAFullStep)
{
    CQoremuDoc doc;
    CGLJobManager* pResting = AddManager(doc, "TM_REST");
    CGLJobManager* pFull = AddManager(doc, "TM_FULL");
    CGLInstructionListMan* pWorkerOfResting = AddWorker(doc, pResting, "W1");
    CGLInstructionListMan* pWorkerOfFull = AddWorker(doc, pFull, "W2");
    for (CGLJobManager* p : {pResting, pFull})
    {
        p->GetCommandList(1)->push_back("GOTO,@@Location");
        p->ResetForRun();
        p->RequestJob(MakeJob("R", "A"), false);
    }
    pFull->GetReleaseTimer().SetLimit(1e9);
    const float afSubSteps[] = {0.1f, 0.1f, 0.05f, 0.1f, 0.0333f};
    for (int i = 0; i < 400; ++i)
    {
        const float f = afSubSteps[i % 5];
        EXPECT_EQ(pResting->TransferStep(f, 0, nullptr), pFull->TransferStep(f, 0, nullptr));
    }
    EXPECT_TRUE(pResting->GetJobQueue().empty());
    EXPECT_EQ(LinesOf(*pWorkerOfResting), LinesOf(*pWorkerOfFull));
    ASSERT_TRUE(pResting->GetReleaseTimer().IsRunning());
    EXPECT_GT(pResting->GetReleaseTimer().GetElapsed(), 30.0);
    EXPECT_EQ(pResting->GetReleaseTimer().GetElapsed(), pFull->GetReleaseTimer().GetElapsed());
    // A limit given to the resting manager's timer wakes it: the limit is then kept to.
    pResting->GetReleaseTimer().SetLimit(1e9);
    pResting->TransferStep(0.1f, 0, nullptr);
    pFull->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pResting->GetReleaseTimer().GetElapsed(), pFull->GetReleaseTimer().GetElapsed());
}

TEST(CGLJobManager, TheBatchOperatorFollowsTheConnectionsAndItsDeletion)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->GetCommandList(1)->push_back("WAIT,1");
    AddWorker(doc, pManager, "W");
    auto* pOperator = AddNamedElement<CGLBatchOperator>(doc, "BO");
    auto* pOther = AddNamedElement<CGLBox>(doc, "OTHER");
    pManager->ResetForRun();
    // An unstarted batch operator on ControlConnect1 holds the manager (answer 0).
    auto step = [pManager]() { return pManager->TransferStep(0.1f, 0, nullptr); };
    EXPECT_EQ(step(), 1);
    AddNamedConnectionPair("ControlConnect1", pManager, pOther);
    EXPECT_EQ(step(), 1) << "not an operator";
    AddNamedConnectionPair("ControlConnect1", pManager, pOperator);
    EXPECT_EQ(step(), 0) << "an operator after another element";
    EXPECT_EQ(step(), 0);
    RemoveNamedConnectionPair("ControlConnect1", pManager, pOperator);
    EXPECT_EQ(step(), 1) << "the connection removed";
    AddNamedConnectionPair("ControlConnect2", pManager, pOperator);
    EXPECT_EQ(step(), 1) << "under another name";
    RemoveNamedConnectionPair("ControlConnect2", pManager, pOperator);
    AddNamedConnectionPair("ControlConnect1", pManager, pOperator);
    EXPECT_EQ(step(), 0) << "back under its own name";
    doc.RemoveElement(pOperator, 1);
    EXPECT_EQ(step(), 1) << "the operator deleted";
}
