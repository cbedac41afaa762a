// Which jobs a job manager gives a worker and how many, the release of groups of jobs, jobs
// shared between managers, the worker limit and the help between managers, workers made and
// named by the manager, their carriers, and the manager's archive record.
#include "../../support/LoadedObjects.h"
#include "../../support/OpenedModel.h"
#include "control/GLBatchOperator.h"
#include "control/jobs/GLBypassPickingJM.h"
#include "control/jobs/GLPickingHojyuuJM.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PickingCart.h"
#include "devices/storage/GLKarioki.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Text.h"
#include "tests/control/jobs/JobManagerTestKit.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
std::vector<std::string> Locations(const CGLJobManager::CJobList& jobs)
{
    std::vector<std::string> out;
    for (const auto& p : jobs)
        out.push_back(p->m_strLocation);
    return out;
}

CGLJobManager::CJobList Jobs(const std::vector<std::string>& groups)
{
    CGLJobManager::CJobList jobs;
    for (std::size_t i = 0; i < groups.size(); ++i)
        jobs.emplace_back(MakeJob("R", groups[i] + std::to_string(i), 0, groups[i]));
    return jobs;
}
} // namespace

TEST(CGLJobManagerChoice, GroupSizeOrderPutsLargerGroupsFirstAndKeepsTies)
{
    struct
    {
        std::vector<std::string> groups;
        std::vector<std::string> order;
    } const aCases[] = {
        {{"a", "b", "a", "c", "b", "a"}, {"a0", "a2", "a5", "b1", "b4", "c3"}},
        {{"a", "b", "b", "a"}, {"a0", "a3", "b1", "b2"}},
        {{"b", "a"}, {"b0", "a1"}},
    };
    for (const auto& c : aCases)
    {
        CGLJobManager::CJobList out;
        CGLJobManager::OrderJobsByGroupSize(Jobs(c.groups), out);
        EXPECT_EQ(Locations(out), c.order);
    }
}

// Mode 2 serves the groups in text order, starting after the group the worker had last; with
// the second option the order turns round each time the worker's group is the last one.
TEST(CGLJobManagerChoice, GroupRotationStartsAfterTheWorkersLastGroup)
{
    struct
    {
        int nOption1, nOption2, nReleaseOption;
        const char* pszLast;
        std::vector<std::string> order;
        int nRunFlagsAfter;
    } const aCases[] = {
        {0, 0, 0, "", {"a1", "a3", "b0", "c2"}, 0},
        {0, 0, 0, "a", {"b0", "c2", "a1", "a3"}, 0},
        {0, 0, 0, "z", {"a1", "a3", "b0", "c2"}, 0}, // a group no job has any more
        {1, 0, 0, "b", {"a1", "a3", "c2", "b0"}, 0},
        {0, 0, 1, "a", {"a1", "a3", "b0", "c2"}, 0}, // released groups are not remembered
        {0, 1, 0, "a", {"b0", "c2", "a1", "a3"}, 0},
        {0, 1, 0, "c", {"c2", "b0", "a1", "a3"}, 1},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.nOption1 << c.nOption2 << c.nReleaseOption << " " << c.pszLast);
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "TM");
        CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
        pManager->SetJobSelectMode(2);
        pManager->SetJobSelectOption1(c.nOption1);
        pManager->SetJobSelectOption2(c.nOption2);
        pManager->SetReleaseOption(c.nReleaseOption);
        pManager->SetWorkerLastGroup("W", c.pszLast);
        CGLJobManager::CJobList out;
        pManager->OrderJobsByGroupRotation(pW, Jobs({"b", "a", "c", "a"}), out);
        EXPECT_EQ(Locations(out), c.order);
        EXPECT_EQ(pManager->GetRunFlags() & 1, c.nRunFlagsAfter);
    }

    // Text order is that of the code page: a full-width letter comes before a kanji there, after
    // it in UTF-8.
    {
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "TM");
        CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
        pManager->SetJobSelectMode(2);
        CGLJobManager::CJobList out;
        pManager->OrderJobsByGroupRotation(pW, Jobs({"東", "Ａ"}), out);
        EXPECT_EQ(Locations(out), (std::vector<std::string>{"Ａ1", "東0"}));
    }

    // The turned order holds for the next worker: descending now, and turned back once the
    // worker's group is last again.
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
    pManager->SetJobSelectMode(2);
    pManager->SetJobSelectOption2(1);
    pManager->SetWorkerLastGroup("W", "c");
    CGLJobManager::CJobList out;
    pManager->OrderJobsByGroupRotation(pW, Jobs({"b", "a", "c", "a"}), out);
    pManager->SetWorkerLastGroup("W", "a");
    out.clear();
    pManager->OrderJobsByGroupRotation(pW, Jobs({"b", "a", "c", "a"}), out);
    EXPECT_EQ(Locations(out), (std::vector<std::string>{"a1", "a3", "b0", "c2"}));
    EXPECT_EQ(pManager->GetRunFlags() & 1, 0);

    // A single job, and the job a worker is handed: the first after its last group.
    out.clear();
    pManager->OrderJobsByGroupRotation(pW, Jobs({"b"}), out);
    EXPECT_EQ(Locations(out), std::vector<std::string>{"b0"});
    CQoremuDoc doc2;
    CGLJobManager* pTM = AddManager(doc2, "TM");
    pTM->GetCommandList(1)->push_back("GOTO,@@Location");
    CGLInstructionListMan* pW2 = AddWorker(doc2, pTM, "W");
    pTM->SetJobSelectMode(2);
    pTM->SetContinuousJobCount(1);
    pTM->SetWorkerLastGroup("W", "a");
    const char* aGroups[] = {"b", "a", "c", "a"};
    for (int i = 0; i < 4; ++i)
        pTM->QueueJob(
            CGLJobManager::JobPtr(MakeJob("R", aGroups[i] + std::to_string(i), 0, aGroups[i])),
            false);
    ASSERT_TRUE(pTM->AssignQueuedJob(pW2));
    EXPECT_EQ(LinesOf(*pW2), std::vector<std::string>{"GOTO,b0,"});
}

// The load checks of the target devices: a job passes by the loaded and empty targets of its own
// group (every target for a job without group); without a check bit no job is held back.
TEST(CGLJobManagerChoice, TargetLoadChecksHoldBackJobsByTheirGroupsTargets)
{
    struct
    {
        int nFlags, nLimit;
        std::vector<std::string> selectable;
    } const aCases[] = {
        {8, 1, {"J1", "J2", "J0"}}, {4, 1, {"J1", "J2", "J0"}}, {1, 1, {"J2", "J0"}},
        {2, 1, {"J1", "J0"}},       {1 | 4, 1, {"J2"}},         {1 | 4, 2, {"J1", "J2", "J0"}},
        {2 | 8, 1, {"J1"}},         {3, 1, {"J2", "J0"}}, // check 2 follows the bit-1 rule too
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nFlags << " " << c.nLimit);
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "TM");
        CGLJobManager* pLoaded = AddManager(doc, "T1");
        CGLJobManager* pEmpty = AddManager(doc, "T2");
        pLoaded->SetJobRequestGroup("g1");
        pEmpty->SetJobRequestGroup("g2");
        auto* pPallet = AddNamedElement<CGLPallet>(doc, "P");
        pLoaded->GetWorkList().push_back(pPallet);
        AddNamedConnectionPair("TargetDeviceConnect1", pManager, pLoaded);
        AddNamedConnectionPair("TargetDeviceConnect1", pManager, pEmpty);
        pManager->SetTargetChecks(c.nFlags, 0, 0, c.nLimit, c.nLimit);
        pManager->QueueJob(CGLJobManager::JobPtr(MakeJob("R", "J1", 0, "g1")), false);
        pManager->QueueJob(CGLJobManager::JobPtr(MakeJob("R", "J2", 0, "g2")), false);
        pManager->QueueJob(CGLJobManager::JobPtr(MakeJob("R", "J0", 0, "")), false);
        CGLJobManager::CJobList list;
        pManager->CollectSelectableJobs(list);
        EXPECT_EQ(Locations(list), c.selectable);
        pLoaded->GetWorkList().clear();
    }
}

namespace
{
// A manager read from a record that asks for room at a placement station before each hand-out.
class CPlacementCheckingManager : public CGLJobManager
{
public:
    void CheckPlacementFirst() { m_bCheckTargetBeforeAssign = 1; }
    int GetTargetCheckResult() const { return m_bTargetCheckResult; }
};
} // namespace

// With the placement check, a job is handed out only while a station connected as the first
// target takes a placeholder of the second target's size; a job the worker was given at once
// with another that finds no room goes back to the head of the queue, and the worker is handed
// back without it.
TEST(CGLJobManagerChoice, AJobThatFindsNoRoomAtTheStationGoesBackToTheHeadOfTheQueue)
{
    CQoremuDoc doc;
    auto* pManager = AddNamedElement<CPlacementCheckingManager>(doc, "TM");
    pManager->InitializeElement();
    pManager->CheckPlacementFirst();
    pManager->GetCommandList(1)->push_back("GOTO,@@Location");
    pManager->SetContinuousJobCount(2);
    CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
    auto* pSize = AddNamedElement<CGroupElement>(doc, "SIZE");
    pSize->SetSize(0.3f, 0.3f, 0.3f);
    auto* pStation = AddNamedElement<CGLKarioki>(doc, "ST");
    pStation->SetReserveLimit(1);
    AddNamedConnectionPair("TargetDeviceConnect2", pManager, pSize);
    AddNamedConnectionPair("TargetDeviceConnect1", pManager, pStation);
    pManager->ResetForRun();
    for (const char* psz : {"A", "B", "C"})
        pManager->RequestJob(MakeJob("R", psz), false);
    pManager->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(LinesOf(*pW), std::vector<std::string>{"GOTO,A,"});
    EXPECT_EQ(pManager->GetTargetCheckResult(), 1);
    EXPECT_EQ(pStation->IsReserveLimitReached(), 1) << "A's placeholder is at the station";

    pW->GetPendingLines().clear();
    pManager->RequestNextJob(pW);
    EXPECT_TRUE(LinesOf(*pW).empty());
    EXPECT_EQ(pManager->GetTargetCheckResult(), 0);
    EXPECT_EQ(Locations(pManager->GetJobQueue()), (std::vector<std::string>{"B", "C"}));
    EXPECT_FALSE(pManager->HasHeldJobs(pW));
    EXPECT_EQ(pManager->GetArrivingWorkers(), CGLJobManager::CWorkerList{pW});
}

// With the placement check a job is selectable only while the load-size target is of its group
// (or one of them has none) and a station of its group, or of none, has room for that size.
TEST(CGLJobManagerChoice, ThePlacementCheckAsksTheTargetsOfTheJobsGroup)
{
    struct
    {
        const char *pszSizeGroup, *pszStationGroup;
        std::vector<std::string> selectable;
    } const aCases[] = {
        {"g1", "g1", {"J1"}},     // the job without group finds no station of its own
        {"g1", "", {"J0", "J1"}}, // g2 is not the size target's group
        {"", "g2", {"J2"}},       // a station of g2 takes only g2
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.pszSizeGroup << "/" << c.pszStationGroup);
        CQoremuDoc doc;
        auto* pManager = AddNamedElement<CPlacementCheckingManager>(doc, "TM");
        pManager->InitializeElement();
        pManager->CheckPlacementFirst();
        auto* pSize = AddNamedElement<CGroupElement>(doc, "SIZE");
        pSize->SetSize(0.3f, 0.3f, 0.3f);
        pSize->m_strGroup = c.pszSizeGroup;
        auto* pStation = AddNamedElement<CGLKarioki>(doc, "ST");
        pStation->SetReserveLimit(1);
        pStation->SetJobRequestGrp(c.pszStationGroup);
        AddNamedConnectionPair("TargetDeviceConnect2", pManager, pSize);
        AddNamedConnectionPair("TargetDeviceConnect1", pManager, pStation);
        for (const char* psz : {"2", "0", "1"})
            pManager->QueueJob(CGLJobManager::JobPtr(
                                   MakeJob("R", std::string("J") + psz, 0,
                                           *psz == '0' ? std::string() : std::string("g") + psz)),
                               false);
        CGLJobManager::CJobList list;
        pManager->CollectSelectableJobs(list);
        EXPECT_EQ(Locations(list), c.selectable);
    }
}

TEST(CGLJobManagerChoice, ContinuousCountAndGroupModeDecideTheHeldJobs)
{
    struct
    {
        int nContinuous, nGroupMode;
        std::vector<std::string> groups;
        std::size_t nHeld;
    } const aCases[] = {
        {3, 0, {"a", "b", "c", "d", "e"}, 3},
        {5, 1, {"A", "A", "B"}, 2},
        {1, 1, {"A", "A", "B"}, 1},
    };
    for (const auto& c : aCases)
    {
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "TM");
        pManager->GetCommandList(1)->push_back("GOTO,@@Location");
        pManager->SetContinuousJobCount(c.nContinuous);
        pManager->SetReleaseControl(c.nGroupMode != 0, c.nGroupMode, 0, 1);
        CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
        for (const auto& p : Jobs(c.groups))
            pManager->QueueJob(p, false);
        ASSERT_TRUE(pManager->AssignQueuedJob(pW));
        EXPECT_EQ(pManager->GetJobQueue().size(), c.groups.size() - c.nHeld);
        // Later hand-outs take the held jobs without choosing again.
        std::size_t nMore = 0;
        while (pManager->HasHeldJobs(pW) && pManager->AssignQueuedJob(pW))
            ++nMore;
        EXPECT_EQ(nMore, c.nHeld - 1);
        EXPECT_EQ(pManager->GetJobQueue().size(), c.groups.size() - c.nHeld);
    }
}

// A model saved while a worker still holds jobs given to it at once opens with the worker
// holding them, in their order: they are in no queue, so they would otherwise be lost.
TEST(CGLJobManagerChoice, AModelSavedWhileAWorkerHoldsJobsOpensWithThem)
{
    RegisterJobManagerClasses(CRuntimeRegistry::Global());
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->GetCommandList(1)->push_back("GOTO,@@Location");
    pManager->SetContinuousJobCount(3);
    CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
    pManager->ResetForRun();
    for (const char* psz : {"L1", "L2", "L3", "L4"})
        pManager->QueueJob(CGLJobManager::JobPtr(MakeJob("R", psz)), false);
    pManager->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(LinesOf(*pW), std::vector<std::string>{"GOTO,L1,"});
    CQoremuDoc opened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, opened, strError)) << strError;
    auto* pCopy = dynamic_cast<CGLJobManager*>(opened.FindElementByName("TM"));
    auto* pCopyW = dynamic_cast<CGLInstructionListMan*>(opened.FindElementByName("W"));
    ASSERT_NE(pCopy, nullptr);
    ASSERT_NE(pCopyW, nullptr);
    EXPECT_EQ(Locations(pCopy->GetJobQueue()), std::vector<std::string>{"L4"});
    // The worker asks for its next job as its REQUEST_NEXT_JOB line does.
    std::vector<std::string> given;
    for (int i = 0; i < 3; ++i)
    {
        pCopyW->GetPendingLines().clear();
        pCopy->RequestNextJob(pCopyW);
        const std::vector<std::string> lines = LinesOf(*pCopyW);
        given.push_back(lines.empty() ? std::string() : lines.back());
    }
    EXPECT_EQ(given, (std::vector<std::string>{"GOTO,L2,", "GOTO,L3,", "GOTO,L4,"}));
}

// A worker given three jobs at once reads, in the first of them, how many more are kept for
// it; after the next hand-out one fewer.
TEST(CGLJobManagerChoice, AWorkerGivenJobsAtOnceCountsTheJobsStillKeptForIt)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->GetCommandList(1)->assign({"GET_RESERVE_JOB_COUNT,@kept"});
    pManager->SetContinuousJobCount(3);
    CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
    pManager->ResetForRun();
    for (const char* psz : {"L1", "L2", "L3", "L4"})
        pManager->QueueJob(CGLJobManager::JobPtr(MakeJob("R", psz)), false);
    pManager->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(LinesOf(*pW), std::vector<std::string>{"GET_RESERVE_JOB_COUNT,@kept"});
    pW->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pW->GetVariables().GetString("@kept"), "2");
    pW->GetPendingLines().clear();
    pManager->RequestNextJob(pW);
    pW->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pW->GetVariables().GetString("@kept"), "1");
}

TEST(CGLJobManagerChoice, ReleaseByCountHoldsAShortGroupUntilTheTimerRunsOut)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->SetReleaseControl(1, 0, 1, 5);
    for (int i = 0; i < 3; ++i)
        pManager->RequestJob(MakeJob("R", "L"), false);
    EXPECT_EQ(pManager->CountReadyJobs(""), 0);
    pManager->GetReleaseTimer().SetLimit(10.0);
    pManager->GetReleaseTimer().AddTime(10.5);
    EXPECT_EQ(pManager->CountReadyJobs(""), 3) << "the timer releases the short group";
    pManager->GetReleaseTimer().SetNoLimit();
    for (int i = 0; i < 2; ++i)
        pManager->RequestJob(MakeJob("R", "L"), false);
    EXPECT_EQ(pManager->CountReadyJobs(""), 5);
}

// In the run, a short release group waits at the manager until its release timer runs out
// (a limit of 0.95 s: the tenth sub-step of 0.1 s) or until the jobs that fill it arrive, with
// the release control on (a group of 5) or off (a count of 4); a model saved while the group
// waits goes on in the same way once opened again.
TEST(CGLJobManagerChoice, AShortReleaseGroupWaitsInTheRunForItsTimerOrTheJobsThatFillIt)
{
    RegisterJobManagerClasses(CRuntimeRegistry::Global());
    struct
    {
        int nControl, nGroupSize;
        std::vector<const char*> missing; // the jobs that fill the group of A, B and C
    } const aCases[] = {{1, 5, {"D", "E"}}, {0, 4, {"D"}}};
    for (const auto& c : aCases)
        for (const bool bFill : {false, true})
            for (const bool bReopen : {false, true})
            {
                SCOPED_TRACE(testing::Message()
                             << "control " << c.nControl << (bFill ? ", filled" : ", timer")
                             << (bReopen ? ", opened again" : ", running"));
                CQoremuDoc doc;
                CGLJobManager* pManager = AddManager(doc, "TM");
                pManager->GetCommandList(1)->push_back("GOTO,@@Location");
                AddWorker(doc, pManager, "W");
                pManager->ResetForRun();
                pManager->SetReleaseControl(c.nControl, 0, 1, c.nGroupSize);
                pManager->GetReleaseTimer().SetLimit(0.95);
                for (const char* psz : {"A", "B", "C"})
                    pManager->RequestJob(MakeJob("R", psz), false);
                for (int i = 0; i < 5; ++i)
                    pManager->TransferStep(0.1f, 0, nullptr);
                CQoremuDoc opened;
                std::string strError;
                CQoremuDoc* pRun = RunOnAsSavedOrNot(doc, opened, bReopen, strError);
                ASSERT_NE(pRun, nullptr) << strError;
                auto* pM = dynamic_cast<CGLJobManager*>(pRun->FindElementByName("TM"));
                auto* pW = dynamic_cast<CGLInstructionListMan*>(pRun->FindElementByName("W"));
                ASSERT_NE(pM, nullptr);
                ASSERT_NE(pW, nullptr);
                ASSERT_TRUE(LinesOf(*pW).empty()) << "a short group is held";
                if (bFill)
                {
                    for (const char* psz : c.missing)
                        pM->RequestJob(MakeJob("R", psz), false);
                    pM->TransferStep(0.1f, 0, nullptr);
                    EXPECT_EQ(LinesOf(*pW), std::vector<std::string>{"GOTO,A,"});
                    continue;
                }
                for (int nStep = 6; nStep <= 9; ++nStep)
                {
                    pM->TransferStep(0.1f, 0, nullptr);
                    ASSERT_TRUE(LinesOf(*pW).empty()) << "sub-step " << nStep;
                }
                pM->TransferStep(0.1f, 0, nullptr);
                EXPECT_EQ(LinesOf(*pW), std::vector<std::string>{"GOTO,A,"});
            }
}

// With the release control on, the group mode decides what is ready: mode 1 without the count
// rule releases every selectable job, a mode without a rule releases none.
TEST(CGLJobManagerChoice, AReleaseGroupModeWithoutARuleHandsNothingOut)
{
    for (const int nMode : {1, 2})
    {
        SCOPED_TRACE(nMode);
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "TM");
        pManager->GetCommandList(1)->push_back("GOTO,@@Location");
        CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
        pManager->ResetForRun();
        pManager->SetReleaseControl(1, nMode, 0, 5);
        pManager->RequestJob(MakeJob("R", "A"), false);
        EXPECT_EQ(pManager->CountReadyJobs(""), nMode == 1 ? 1 : 0);
        for (int i = 0; i < 3; ++i)
            pManager->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(LinesOf(*pW),
                  nMode == 1 ? std::vector<std::string>{"GOTO,A,"} : std::vector<std::string>{});
    }
}

// The request filter counts the jobs ready by the note or the batch of each, and the job a
// worker is given is one the filter lets through.
TEST(CGLJobManagerChoice, TheRequestFilterDecidesTheReadyCountAndTheJobHandedOut)
{
    struct
    {
        int bOn, nMode;
        const char* pszValue;
        int nReady;
        const char* pszHandedOut; // nullptr: none
    } const aCases[] = {
        {0, 0, nullptr, 3, "L0"}, {1, 1, "N1", 2, "L0"},    {1, 2, "B2", 1, "L1"},
        {1, 1, "N3", 0, nullptr}, {1, 2, "N1", 0, nullptr}, // a note is not a batch
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nMode << " " << (c.pszValue ? c.pszValue : "-"));
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "TM");
        pManager->GetCommandList(1)->push_back("GOTO,@@Location");
        CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
        const char* aNotes[] = {"N1", "N2", "N1"};
        for (int i = 0; i < 3; ++i)
        {
            CJobInfo* pJob = MakeJob("R", "L" + std::to_string(i));
            pJob->m_strNote = aNotes[i];
            pJob->m_strBatchID = "B" + std::to_string(i + 1);
            pManager->QueueJob(CGLJobManager::JobPtr(pJob), false);
        }
        if (c.pszValue != nullptr)
            pManager->AddJobRequestFilter(c.nMode, c.pszValue);
        pManager->SetJobRequestFilterOn(c.bOn);
        EXPECT_EQ(pManager->CountReadyJobs(""), c.nReady);
        EXPECT_EQ(pManager->AssignQueuedJob(pW), c.pszHandedOut != nullptr);
        if (c.pszHandedOut != nullptr)
        {
            EXPECT_EQ(LinesOf(*pW),
                      std::vector<std::string>{std::string("GOTO,") + c.pszHandedOut + ","});
        }
        else
        {
            EXPECT_EQ(pManager->GetJobQueue().size(), 3u);
        }
    }
}

// The jobs a manager may take from its source are those whose requester, found by its name as
// the model stands at each count, is of the taker's group: the count follows requesters that
// come, are renamed and leave, and of two elements of one name the first listed decides.
TEST(CGLJobManagerChoice, TakeableJobsFollowTheRequesterTheirNameFindsNow)
{
    CQoremuDoc doc;
    CGLJobManager* pSource = AddManager(doc, "SOURCE");
    CGLJobManager* pTaker = AddManager(doc, "TAKER");
    pTaker->SetJobRequestGroup("G");
    AddNamedConnectionPair("TakeJobConnect", pTaker, pSource);
    pSource->QueueJob(CGLJobManager::JobPtr(MakeJob("R", "L", 0, "Z")), false);
    EXPECT_EQ(pTaker->GetJobCount(), 0) << "no element R";
    auto* pR = AddNamedElement<CGroupElement>(doc, "R");
    pR->m_strGroup = "G";
    EXPECT_EQ(pTaker->GetJobCount(), 1) << "R has come";
    pR->Rename("R_OLD", 0);
    EXPECT_EQ(pTaker->GetJobCount(), 0) << "R was renamed";
    pR->Rename("R", 0);
    EXPECT_EQ(pTaker->GetJobCount(), 1);
    auto* pSecond = AddNamedElement<CGroupElement>(doc, "R");
    pSecond->m_strGroup = "OTHER";
    EXPECT_EQ(pTaker->GetJobCount(), 1) << "the first R listed decides";
    doc.RemoveElement(pR, 1);
    EXPECT_EQ(pTaker->GetJobCount(), 0) << "the R left is of another group";
    pSecond->m_strGroup = "G";
    EXPECT_EQ(pTaker->GetJobCount(), 1);
    doc.RemoveElement(pSecond, 1);
    EXPECT_EQ(pTaker->GetJobCount(), 0) << "no R any more";
}

TEST(CGLJobManagerChoice, TakingManagersShareAJobAndItLeavesEveryQueueWhenHandedOut)
{
    CQoremuDoc doc;
    CGLJobManager* pA = AddManager(doc, "A");
    CGLJobManager* pB = AddManager(doc, "B");
    CGLJobManager* pC = AddManager(doc, "C");
    pB->SetJobRequestGroup("X");
    AddNamedConnectionPair("TakeJobConnect", pB, pA);
    AddNamedConnectionPair("TakeJobConnect", pC, pA);
    // A ring of takers is walked once.
    AddNamedConnectionPair("TakeJobConnect", pA, pC);
    pC->GetCommandList(1)->push_back("WAIT,1");
    pA->RequestJob(MakeJob("R", "L", 0, "Y"), false);
    EXPECT_EQ(pA->GetJobQueue().size(), 1u);
    EXPECT_TRUE(pB->GetJobQueue().empty()) << "group X does not take group Y";
    ASSERT_EQ(pC->GetJobQueue().size(), 1u);
    EXPECT_EQ(pC->GetJobQueue()[0], pA->GetJobQueue()[0]) << "one record, shared";
    CGLInstructionListMan* pW = AddWorker(doc, pC, "W");
    ASSERT_TRUE(pC->AssignQueuedJob(pW));
    EXPECT_TRUE(pA->GetJobQueue().empty());
    EXPECT_TRUE(pC->GetJobQueue().empty());
    // An empty group is taken by every taker.
    pA->RequestJob(MakeJob("R", "M"), false);
    EXPECT_EQ(pB->GetJobQueue().size(), 1u);
    EXPECT_EQ(pC->GetJobQueue().size(), 1u);
    // Resetting one manager drops its share everywhere; nothing is deleted twice.
    pA->ResetForRun();
    EXPECT_TRUE(pB->GetJobQueue().empty());
    EXPECT_TRUE(pC->GetJobQueue().empty());
}

TEST(CGLJobManagerChoice, AJobHandedStraightToAWorkerIsInNoOtherQueue)
{
    // Either the manager asked or the one that takes from it has a batch kind and a waiting
    // worker: that worker gets the job and the other manager neither queues nor hands it out.
    for (const bool bTakerDirect : {false, true})
    {
        SCOPED_TRACE(bTakerDirect ? "the taker hands it out" : "the manager asked hands it out");
        CQoremuDoc doc;
        CGLJobManager* pA = AddManager(doc, "A");
        CGLJobManager* pC = AddManager(doc, "C");
        AddNamedConnectionPair("TakeJobConnect", pC, pA);
        CGLInstructionListMan* pWA = AddWorker(doc, pA, "WA");
        CGLInstructionListMan* pWC = AddWorker(doc, pC, "WC");
        for (CGLJobManager* p : {pA, pC})
        {
            p->GetCommandList(1)->push_back("GOTO,@@Location");
            p->ResetForRun();
        }
        (bTakerDirect ? pC : pA)->SetBatchKind("D1");
        pA->RequestJob(MakeJob("R", "L"), false);
        CGLInstructionListMan* pGets = bTakerDirect ? pWC : pWA;
        CGLInstructionListMan* pOther = bTakerDirect ? pWA : pWC;
        EXPECT_EQ(LinesOf(*pGets), std::vector<std::string>{"GOTO,L,"});
        EXPECT_TRUE(pA->GetJobQueue().empty());
        EXPECT_TRUE(pC->GetJobQueue().empty());
        pA->TransferStep(0.1f, 0, nullptr);
        pC->TransferStep(0.1f, 0, nullptr);
        EXPECT_TRUE(LinesOf(*pOther).empty()) << "the job is carried out once";
        RemoveNamedConnectionPair("TakeJobConnect", pC, pA);
    }
}

// Along a chain of takers (B takes from A, C from B) a job reaches all three queues; whichever
// end hands it out, it leaves every queue, and no other manager carries it out again.
TEST(CGLJobManagerChoice, AJobHandedOutAtEitherEndOfAChainOfTakersLeavesEveryQueue)
{
    for (const bool bLastHandsOut : {true, false})
    {
        SCOPED_TRACE(bLastHandsOut ? "C hands it out" : "A hands it out");
        CQoremuDoc doc;
        CGLJobManager* pA = AddManager(doc, "A");
        CGLJobManager* pB = AddManager(doc, "B");
        CGLJobManager* pC = AddManager(doc, "C");
        AddNamedConnectionPair("TakeJobConnect", pB, pA);
        AddNamedConnectionPair("TakeJobConnect", pC, pB);
        const std::vector<CGLJobManager*> managers{pA, pB, pC};
        std::vector<CGLInstructionListMan*> workers;
        for (CGLJobManager* p : managers)
        {
            p->GetCommandList(1)->push_back("GOTO,@@Location");
            workers.push_back(AddWorker(doc, p, "W" + p->GetName()));
        }
        pA->RequestJob(MakeJob("R", "L"), false);
        for (CGLJobManager* p : managers)
            ASSERT_EQ(p->GetJobQueue().size(), 1u) << p->GetName();
        CGLJobManager* pGiver = bLastHandsOut ? pC : pA;
        CGLInstructionListMan* pGets = bLastHandsOut ? workers[2] : workers[0];
        ASSERT_TRUE(pGiver->AssignQueuedJob(pGets));
        EXPECT_EQ(LinesOf(*pGets), std::vector<std::string>{"GOTO,L,"});
        for (CGLJobManager* p : managers)
            EXPECT_TRUE(p->GetJobQueue().empty()) << p->GetName();
        for (std::size_t i = 0; i < managers.size(); ++i)
            if (workers[i] != pGets)
            {
                EXPECT_FALSE(managers[i]->AssignQueuedJob(workers[i])) << managers[i]->GetName();
                EXPECT_TRUE(LinesOf(*workers[i]).empty()) << "the job is carried out once";
            }
    }
}

// A taker's own group is the pattern a job's group is matched against, not the other way round:
// "Y[0-9]" takes a job of group "Y1", "Y1" does not take one of group "Y[0-9]".
TEST(CGLJobManagerChoice, ATakersGroupIsThePatternTheJobsGroupMustMatch)
{
    struct
    {
        const char *pszTaker, *pszJob;
        bool bTaken;
    } const aCases[] = {
        {"Y[0-9]", "Y1", true}, {"Y1", "Y[0-9]", false}, {"Y[0-9]", "YA", false},
        {"Y1", "Y1", true},     {"", "Y1", true},        {"Y1", "", true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::string(c.pszTaker) + " / " + c.pszJob);
        CQoremuDoc doc;
        CGLJobManager* pA = AddManager(doc, "A");
        CGLJobManager* pT = AddManager(doc, "T");
        pT->SetJobRequestGroup(c.pszTaker);
        AddNamedConnectionPair("TakeJobConnect", pT, pA);
        pA->RequestJob(MakeJob("R", "L", 0, c.pszJob), false);
        EXPECT_EQ(pT->GetJobQueue().size(), c.bTaken ? 1u : 0u);
        EXPECT_EQ(pA->GetJobQueue().size(), 1u) << "the manager asked queues it too";
    }
}

// A model saved while a job is shared between a manager and the one that takes from it opens
// with one job in both queues: handed out by either, it leaves the other queue too, and the
// other manager's worker is given nothing.
TEST(CGLJobManagerChoice, ASharedJobStaysOneJobInAModelOpenedAgain)
{
    RegisterJobManagerClasses(CRuntimeRegistry::Global());
    for (const bool bTakerHandsOut : {true, false})
    {
        SCOPED_TRACE(bTakerHandsOut ? "the taker hands it out" : "the manager asked hands it out");
        CQoremuDoc doc;
        CGLJobManager* pA = AddManager(doc, "A");
        CGLJobManager* pC = AddManager(doc, "C");
        AddNamedConnectionPair("TakeJobConnect", pC, pA);
        for (CGLJobManager* p : {pA, pC})
        {
            p->GetCommandList(1)->push_back("GOTO,@@Location");
            AddWorker(doc, p, "W" + p->GetName());
        }
        pA->RequestJob(MakeJob("R", "L"), false);
        ASSERT_EQ(pC->GetJobQueue().size(), 1u);

        CQoremuDoc opened;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(doc, opened, strError)) << strError;
        auto* pOpenA = dynamic_cast<CGLJobManager*>(opened.FindElementByName("A"));
        auto* pOpenC = dynamic_cast<CGLJobManager*>(opened.FindElementByName("C"));
        auto* pWA = dynamic_cast<CGLInstructionListMan*>(opened.FindElementByName("WA"));
        auto* pWC = dynamic_cast<CGLInstructionListMan*>(opened.FindElementByName("WC"));
        ASSERT_TRUE(pOpenA != nullptr && pOpenC != nullptr && pWA != nullptr && pWC != nullptr);
        ASSERT_EQ(pOpenA->GetJobQueue().size(), 1u);
        ASSERT_EQ(pOpenC->GetJobQueue().size(), 1u);
        EXPECT_EQ(pOpenA->GetJobQueue()[0], pOpenC->GetJobQueue()[0]) << "one record, shared";

        CGLJobManager* pGiver = bTakerHandsOut ? pOpenC : pOpenA;
        CGLJobManager* pOther = bTakerHandsOut ? pOpenA : pOpenC;
        ASSERT_TRUE(pGiver->AssignQueuedJob(bTakerHandsOut ? pWC : pWA));
        EXPECT_TRUE(pOpenA->GetJobQueue().empty());
        EXPECT_TRUE(pOpenC->GetJobQueue().empty());
        CGLInstructionListMan* pOtherWorker = bTakerHandsOut ? pWA : pWC;
        EXPECT_FALSE(pOther->AssignQueuedJob(pOtherWorker));
        EXPECT_TRUE(LinesOf(*pOtherWorker).empty()) << "the job is carried out once";
    }
}

// A job taken from another manager names that manager's target devices for the job's group;
// a job asked of the taker itself names the taker's own.
TEST(CGLJobManagerChoice, ATakenJobNamesTheTargetDevicesOfTheManagerItWasAskedOf)
{
    CQoremuDoc doc;
    CGLJobManager* pA = AddManager(doc, "A");
    CGLJobManager* pC = AddManager(doc, "C");
    AddNamedConnectionPair("TakeJobConnect", pC, pA);
    for (const char* psz : {"X", "Y"})
    {
        auto* pDock = AddNamedElement<CGroupElement>(doc, std::string("DOCK_") + psz);
        pDock->m_strGroup = psz;
        AddNamedConnectionPair("TargetDeviceConnect1", pA, pDock);
    }
    AddNamedConnectionPair("TargetDeviceConnect1", pC,
                           AddNamedElement<CGroupElement>(doc, "DOCK_C"));
    pC->GetCommandList(1)->push_back("GOTO,@@TargetDeviceName1");
    CGLInstructionListMan* pW1 = AddWorker(doc, pC, "W1");
    CGLInstructionListMan* pW2 = AddWorker(doc, pC, "W2");
    pA->RequestJob(MakeJob("R", "L", 0, "Y"), false);
    ASSERT_TRUE(pC->AssignQueuedJob(pW1));
    EXPECT_EQ(LinesOf(*pW1), std::vector<std::string>{"GOTO,DOCK_Y,"});
    pC->RequestJob(MakeJob("R", "M", 0, "Y"), false);
    ASSERT_TRUE(pC->AssignQueuedJob(pW2));
    EXPECT_EQ(LinesOf(*pW2), std::vector<std::string>{"GOTO,DOCK_C,"});
}

// A taking manager of another class takes the job as its own requests come in: a bypass
// picking manager queues it for its step even with a batch kind and a waiting worker.
TEST(CGLJobManagerChoice, ATakerOfAnotherClassTakesTheJobThroughItsOwnIntake)
{
    CQoremuDoc doc;
    CGLJobManager* pA = AddManager(doc, "A");
    auto* pC = AddNamedElement<CGLBypassPickingJM>(doc, "C");
    pC->CGLJobManager::InitializeElement();
    pC->CGLBypassPickingJM::InitializeElement();
    AddNamedConnectionPair("TakeJobConnect", pC, pA);
    CGLInstructionListMan* pWC = AddWorker(doc, pC, "WC");
    pC->GetCommandList(1)->push_back("GOTO,@@Location");
    pA->ResetForRun();
    pC->ResetForRun();
    pC->SetBatchKind("D1");
    ASSERT_EQ(pC->GetWaitingWorkers(), CGLJobManager::CWorkerList{pWC});
    pA->RequestJob(MakeJob("R", "L"), false);
    EXPECT_TRUE(LinesOf(*pWC).empty()) << "no hand-out on intake";
    ASSERT_EQ(pC->GetJobQueue().size(), 1u);
    ASSERT_EQ(pA->GetJobQueue().size(), 1u);
    EXPECT_EQ(pC->GetJobQueue()[0], pA->GetJobQueue()[0]) << "one record, shared";
}

TEST(CGLJobManagerChoice, WorkerLimitTableAndStrictness)
{
    struct
    {
        int nGroups, nOld;
        bool bStrict;
        int nWorkers;
        int nLimit;
        bool bReached;
    } const aCases[] = {
        {4, 5, false, 3, 3, true}, {4, 5, true, 3, 3, false},  {4, 2, false, 1, 2, false},
        {6, 5, false, 5, 5, true}, {1, 5, false, 0, 1, false},
    };
    for (const auto& c : aCases)
    {
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "TM");
        pManager->SetWorkerCounts(c.nOld, 0, 0);
        pManager->SetWorkerLimitTable("2,1", "5,3", "");
        pManager->ParseWorkerLimitTable();
        for (int i = 0; i < c.nGroups; ++i)
            pManager->RequestJob(MakeJob("R", "L", 0, "G" + std::to_string(i)), false);
        for (int i = 0; i < c.nWorkers; ++i)
            AddWorker(doc, pManager, "W" + std::to_string(i));
        pManager->ResetForRun();
        for (int i = 0; i < c.nGroups; ++i)
            pManager->RequestJob(MakeJob("R", "L", 0, "G" + std::to_string(i)), false);
        EXPECT_EQ(pManager->GetWorkerLimit(), c.nLimit);
        EXPECT_EQ(pManager->IsWorkerLimitReached(c.bStrict), c.bReached);
    }
    // A table that does not rise is cut at its first bad row.
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->SetWorkerLimitTable("5,1", "3,2", "9,3");
    pManager->ParseWorkerLimitTable();
    EXPECT_EQ(messages.GetCount(), 1u);
    EXPECT_EQ(pManager->GetLimitGroups(0), 5);
    EXPECT_EQ(pManager->GetLimitGroups(1), 0);
    EXPECT_EQ(pManager->GetLimitGroups(2), 0);
    // Which rule a bad row breaks, tested in the order rising, positive, no gap.
    struct
    {
        const char *psz1, *psz2;
        const char* pszMessage;
    } const aBad[] = {
        {"", "0,2",
         "请使所设定的控制最大作业员数2的作业要求小组数>控制最大作业员数1的作业要求小组数。"},
        {"", "3,2", "没有设定控制最大作业员数1就设定了控制最大作业员数2。"},
        {"0,1", "", "请将控制最大作业员数 1 的作要求小组数设定为正整数。"},
    };
    for (const auto& c : aBad)
    {
        CScopedMessageRecorder bad;
        CGLJobManager* p = AddManager(doc, std::string("TM_") + c.psz2);
        p->SetWorkerLimitTable(c.psz1, c.psz2, "");
        p->ParseWorkerLimitTable();
        EXPECT_EQ(bad.GetCount(), 1u) << c.psz1 << "|" << c.psz2;
        EXPECT_TRUE(bad.Contains(c.pszMessage)) << c.psz1 << "|" << c.psz2;
    }
}

TEST(CGLJobManagerChoice, BorrowedWorkersAndHelpSearches)
{
    CQoremuDoc doc;
    // A ring of 40 managers, each helping the next: a search ends and visits each once.
    std::vector<CGLJobManager*> ring;
    for (int i = 0; i < 40; ++i)
        ring.push_back(AddManager(doc, "M" + std::to_string(i)));
    for (int i = 0; i < 40; ++i)
        AddNamedConnectionPair("HelpConnect", ring[static_cast<std::size_t>(i)],
                               ring[static_cast<std::size_t>((i + 1) % 40)]);
    EXPECT_FALSE(ring[0]->DoesHelpManagerNeedWorker());
    ring[5]->RequestJob(MakeJob("R", "L"), false);
    EXPECT_TRUE(ring[0]->DoesHelpManagerNeedWorker()) << "found within the level bound";
    ring[5]->ResetForRun();
    ring[35]->RequestJob(MakeJob("R", "L"), false);
    EXPECT_FALSE(ring[0]->DoesHelpManagerNeedWorker()) << "beyond level 31";
    // The search from M0 starts at level 1: M30 is asked from level 30, M31 would be from 31.
    ring[35]->ResetForRun();
    ring[30]->RequestJob(MakeJob("R", "L"), false);
    EXPECT_TRUE(ring[0]->DoesHelpManagerNeedWorker()) << "M30, the last one asked";
    ring[30]->ResetForRun();
    ring[31]->RequestJob(MakeJob("R", "L"), false);
    EXPECT_FALSE(ring[0]->DoesHelpManagerNeedWorker()) << "M31, one level too far";

    // A borrowed worker: the helper lends its idle worker to a manager with a job.
    CGLJobManager* pNeedy = AddManager(doc, "NEEDY");
    CGLJobManager* pHelper = AddManager(doc, "HELPER");
    AddNamedConnectionPair("HelpConnect", pNeedy, pHelper);
    CGLInstructionListMan* pW = AddWorker(doc, pHelper, "W");
    pHelper->ResetForRun();
    pNeedy->ResetForRun();
    pNeedy->GetCommandList(1)->push_back("WAIT,1");
    pNeedy->RequestJob(MakeJob("R", "L"), false);
    pNeedy->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pNeedy->GetBusyWorkers(), CGLJobManager::CWorkerList{pW});
    EXPECT_TRUE(pHelper->GetWaitingWorkers().empty());
    EXPECT_EQ(pW->GetBorrowPath(), std::vector<std::string>{"HELPER"});
    {
        // A model saved while the worker is lent keeps the way back through its lenders.
        RegisterJobManagerClasses(CRuntimeRegistry::Global());
        CArchive out;
        doc.WriteModel(out);
        CQoremuDoc opened;
        CArchive in(out.GetBuffer());
        ASSERT_TRUE(opened.ReadModel(in));
        auto* pCopy = dynamic_cast<CGLInstructionListMan*>(opened.FindElementByName("W"));
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(pCopy->GetBorrowPath(), std::vector<std::string>{"HELPER"});
    }
    // Back home after the job.
    pNeedy->ReturnWorker(pW, false);
    EXPECT_EQ(pHelper->GetArrivingWorkers(), CGLJobManager::CWorkerList{pW});
    // A resting worker serves only its own manager.
    pHelper->TransferStep(0.1f, 0, nullptr);
    pW->SetRestState(1, 100.0f);
    pNeedy->RequestJob(MakeJob("R", "L2"), false);
    pNeedy->TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(pNeedy->GetBusyWorkers().empty());
    // The help depth: a worker borrowed through two managers is not served by a third.
    pNeedy->SetMaxHelpDepth(2);
    pW->SetBorrowPath({"X", "Y"});
    EXPECT_FALSE(pNeedy->CanServeWorker(pW));
    pW->SetBorrowPath({"X"});
    EXPECT_TRUE(pNeedy->CanServeWorker(pW));
}

// A model saved while a worker is kept from the other managers (resting after its job, or sent
// away by one of them) and opened again keeps it from them as the run would have; a free worker
// is lent in either model.
TEST(CGLJobManagerChoice, AWorkerKeptFromOtherManagersStaysSoInAModelOpenedAgain)
{
    RegisterJobManagerClasses(CRuntimeRegistry::Global());
    struct
    {
        const char* pszWhat;
        void (*keep)(CGLInstructionListMan&);
        bool bLent;
    } const aCases[] = {
        {"free", [](CGLInstructionListMan&) {}, true},
        {"resting after its job", [](CGLInstructionListMan& w) { w.SetRestState(1, 100.0f); },
         false},
        {"sent away by the manager in need",
         [](CGLInstructionListMan& w) { w.SetReleasedByName("NEEDY"); }, false},
    };
    for (const auto& c : aCases)
        for (bool bReopen : {false, true})
        {
            SCOPED_TRACE(std::string(c.pszWhat) + (bReopen ? ", opened again" : ", running"));
            CQoremuDoc doc;
            CGLJobManager* pNeedy = AddManager(doc, "NEEDY");
            CGLJobManager* pHelper = AddManager(doc, "HELPER");
            AddNamedConnectionPair("HelpConnect", pNeedy, pHelper);
            CGLInstructionListMan* pW = AddWorker(doc, pHelper, "W");
            pHelper->ResetForRun();
            pNeedy->ResetForRun();
            pNeedy->GetCommandList(1)->push_back("WAIT,1");
            c.keep(*pW);
            CQoremuDoc opened;
            std::string strError;
            CQoremuDoc* pRun = RunOnAsSavedOrNot(doc, opened, bReopen, strError);
            ASSERT_NE(pRun, nullptr) << strError;
            auto* pManager = dynamic_cast<CGLJobManager*>(pRun->FindElementByName("NEEDY"));
            ASSERT_NE(pManager, nullptr);
            pManager->RequestJob(MakeJob("R", "L"), false);
            pManager->TransferStep(0.1f, 0, nullptr);
            EXPECT_EQ(pManager->GetBusyWorkers().size(), c.bLent ? 1u : 0u);
        }
}

// Jobs given to a worker at once that it has not begun go to another worker when it leaves the
// model: deleted after each job (ManAutoDel, workers made on demand) or deleted by the user in
// the run. Every job that is carried out is reported once by its REQUEST_NEXT_JOB line.
TEST(CGLJobManagerChoice, JobsHeldForAWorkerThatLeavesTheModelAreCarriedOutByAnother)
{
    struct
    {
        const char* pszWhat;
        bool bAutoDelete;
        std::vector<std::string> done; // by location, sorted
    } const aCases[] = {
        {"deleted after each job", true, {"L1", "L2", "L3", "L4", "L5"}},
        // Its job in hand, L1, goes with it; the one it held, L2, does not.
        {"deleted by the user", false, {"L2", "L3", "L4", "L5"}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszWhat);
        CTraceDoc doc;
        CGLJobManager* pManager = AddManager(doc, "TM");
        pManager->GetCommandList(1)->assign({"WAIT,1", "REQUEST_NEXT_JOB,TM,1,@@Location"});
        pManager->SetContinuousJobCount(2);
        if (c.bAutoDelete)
        {
            pManager->SetManAutoGen(1);
            pManager->SetManAutoDel(1);
            pManager->SetWorkerCounts(0, 1, 0); // one worker at a time
        }
        else
        {
            AddWorker(doc, pManager, "W1");
            AddWorker(doc, pManager, "W2");
        }
        doc.SetEndTime(600);
        doc.SetFixedStepMode(true);
        doc.SetFixedStep(0.1);
        doc.SetMaxSubStep(0.1);
        doc.OnSimulationReset();
        doc.StartSimulation();
        for (const char* psz : {"L1", "L2", "L3", "L4", "L5"})
            pManager->RequestJob(MakeJob("R", psz), false);
        doc.SimulationStep();
        if (!c.bAutoDelete)
        {
            CGLElement* pFirst = doc.FindElementByName("W1");
            ASSERT_EQ(pManager->GetBusyWorkers(), CGLJobManager::CWorkerList{pFirst});
            doc.SelectElement(pFirst);
            doc.OnDelete();
        }
        for (int i = 0; i < 300; ++i)
            doc.SimulationStep();
        doc.StopSimulation(1, 0);
        std::vector<std::string> done;
        for (const auto& [nKind, strText] : doc.m_Traces)
            if (nKind == 4 && strText.size() > 5 && strText.rfind("1,", 0) == 0 &&
                strText.compare(strText.size() - 3, 3, ",TM") == 0)
                done.push_back(strText.substr(2, strText.size() - 5));
        std::sort(done.begin(), done.end());
        EXPECT_EQ(done, c.done);
        EXPECT_TRUE(pManager->GetJobQueue().empty());
    }
}

TEST(CGLJobManagerChoice, NextJobRequestsByModeAndAutoDelete)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->GetCommandList(1)->push_back("WAIT,1");
    pManager->GetCommandList(3)->push_back("RETURN_HOME_POS");
    CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
    pManager->ResetForRun();
    pManager->SetNextJobMode(2);
    pManager->RequestJob(MakeJob("R", "L"), false);
    pManager->RequestNextJob(pW);
    EXPECT_EQ(LinesOf(*pW), std::vector<std::string>{"WAIT,1,,,,"}) << "its own job first";
    // Nothing left: it is released with command list 3.
    pW->GetPendingLines().clear();
    pManager->RequestNextJob(pW);
    EXPECT_EQ(LinesOf(*pW), std::vector<std::string>{"RETURN_HOME_POS"});
    // ManAutoDel removes a worker that asks for its next job.
    pManager->SetManAutoDel(1);
    pManager->RequestNextJob(pW);
    EXPECT_NE(doc.FindElementByName("W"), nullptr) << "removed after the step, not during it";
    doc.OnSimulationReset();
    EXPECT_EQ(doc.FindElementByName("W"), nullptr);
}

// A borrowed worker that asks for its next job: by the mode, its own next job here, a job at
// the manager it was borrowed from, or a manager its home helps decides where it goes.
TEST(CGLJobManagerChoice, ABorrowedWorkersNextJobFollowsTheNextJobMode)
{
    enum Outcome
    {
        TAKES_JOB_HERE,  // the borrowing manager's next job
        SENT_HOME,       // back to its home, marked as waiting for work
        SENT_HOME_FREED, // the same, and free to be taken by another than this manager
        GIVEN_LIST_3,    // released here with command list 3
        STAYS,           // nothing happens to it
    };
    struct
    {
        int nMode;
        bool bOwnJob;    // the borrowing manager has another job
        bool bHomeJob;   // the home manager has a job
        bool bHelpedJob; // a manager the home helps has a job
        bool bLimit;     // the borrowing manager has more workers than it may
        Outcome outcome;
    } const aCases[] = {
        {0, true, true, false, false, SENT_HOME},
        {0, true, false, false, false, TAKES_JOB_HERE},
        {0, false, false, true, false, SENT_HOME},
        {0, false, false, false, false, GIVEN_LIST_3},
        {1, true, false, true, false, SENT_HOME_FREED},
        {1, true, false, false, false, TAKES_JOB_HERE},
        {2, true, true, true, false, TAKES_JOB_HERE},
        {2, false, true, false, false, SENT_HOME},
        {2, false, false, false, false, GIVEN_LIST_3},
        {3, true, true, true, false, STAYS},
        {0, true, false, true, true, SENT_HOME},
        {0, true, false, false, true, GIVEN_LIST_3},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.nMode << " own " << c.bOwnJob << " home " << c.bHomeJob
                     << " helped " << c.bHelpedJob << " limit " << c.bLimit);
        CQoremuDoc doc;
        CGLJobManager* pNeedy = AddManager(doc, "NEEDY");
        CGLJobManager* pHome = AddManager(doc, "HOME");
        CGLJobManager* pHelped = AddManager(doc, "HELPED");
        AddNamedConnectionPair("HelpConnect", pNeedy, pHome);
        AddNamedConnectionPair("HelpConnect", pHome, pHelped);
        pNeedy->GetCommandList(1)->push_back("WAIT,1");
        pNeedy->GetCommandList(3)->push_back("RETURN_HOME_POS");
        pNeedy->GetCommandList(4)->push_back("SET_VALUE,@pre,1"); // for another's worker
        CGLInstructionListMan* pW = AddWorker(doc, pHome, "W");
        CGLInstructionListMan* pOwn = AddWorker(doc, pNeedy, "OWN");
        pHome->ResetForRun();
        pNeedy->ResetForRun();
        pNeedy->RequestJob(MakeJob("R", "first"), false);
        pNeedy->RequestJob(MakeJob("R", "second"), false);
        pNeedy->TransferStep(0.1f, 0, nullptr); // its own worker
        pNeedy->TransferStep(0.1f, 0, nullptr); // the borrowed one
        ASSERT_EQ(pNeedy->GetBusyWorkers(), (CGLJobManager::CWorkerList{pOwn, pW}));
        ASSERT_EQ(pW->GetBorrowPath(), std::vector<std::string>{"HOME"});
        ASSERT_EQ(LinesOf(*pW), (std::vector<std::string>{"SET_VALUE,@pre,1", "WAIT,1,,,,"}))
            << "its first job here comes with the preface";
        pW->GetPendingLines().clear();

        pNeedy->SetNextJobMode(c.nMode);
        if (c.bLimit)
            pNeedy->SetWorkerCounts(1, 0, 0);
        if (c.bOwnJob)
            pNeedy->RequestJob(MakeJob("R", "third"), false);
        if (c.bHomeJob)
            pHome->RequestJob(MakeJob("R", "home"), false);
        if (c.bHelpedJob)
            pHelped->RequestJob(MakeJob("R", "helped"), false);
        pNeedy->RequestNextJob(pW);

        const bool bMarked = (pW->GetFlagWord(0) & CGLJobManager::WAITING_FOR_WORK_MARK) != 0;
        const auto& busy = pNeedy->GetBusyWorkers();
        const bool bBusyHere = std::find(busy.begin(), busy.end(), pW) != busy.end();
        switch (c.outcome)
        {
        case TAKES_JOB_HERE:
            EXPECT_EQ(LinesOf(*pW), std::vector<std::string>{"WAIT,1,,,,"});
            EXPECT_TRUE(bBusyHere);
            break;
        case SENT_HOME:
        case SENT_HOME_FREED:
            EXPECT_EQ(pHome->GetArrivingWorkers(), CGLJobManager::CWorkerList{pW});
            EXPECT_FALSE(bBusyHere);
            EXPECT_TRUE(LinesOf(*pW).empty());
            EXPECT_EQ(bMarked, !c.bLimit) << "marked only when sent away by the mode";
            EXPECT_EQ(pW->GetReleasedByName(), c.outcome == SENT_HOME_FREED ? "NEEDY" : "");
            break;
        case GIVEN_LIST_3:
            EXPECT_EQ(LinesOf(*pW), std::vector<std::string>{"RETURN_HOME_POS"});
            EXPECT_TRUE(pHome->GetArrivingWorkers().empty());
            break;
        case STAYS:
            EXPECT_TRUE(LinesOf(*pW).empty());
            EXPECT_TRUE(bBusyHere);
            EXPECT_TRUE(pHome->GetArrivingWorkers().empty());
            break;
        }
    }
}

TEST(CGLJobManagerWorkers, EmployeeCodesNamesAndAutoMadeWorkers)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->SetEmployeeCode("E-010");
    EXPECT_EQ(pManager->MakeNextWorkerName(), "E-010") << "no workers yet";
    for (const char* psz : {"E-010", "E-011", "E-013"})
        AddWorker(doc, pManager, std::string("W") + psz)->SetEmployeeCode(psz);
    EXPECT_EQ(pManager->MakeNextWorkerName(), "E-012");
    // The last three characters are the code page's bytes, in which a double-byte character is
    // two: the part before them stays whole text.
    CGLJobManager* pWide = AddManager(doc, "WIDE");
    pWide->SetEmployeeCode("E東1");
    for (const char* psz : {"E東1", "E東2"})
        AddWorker(doc, pWide, std::string("V") + psz)->SetEmployeeCode(psz);
    EXPECT_EQ(pWide->MakeNextWorkerName(), "E003");

    CGLJobManager* pGen = AddManager(doc, "GEN");
    pGen->SetPositionX(4.0f);
    pGen->SetManAutoGen(1);
    pGen->SetWorkerNameTemplate("A_9");
    pGen->GetCommandList(1)->push_back("WAIT,1");
    pGen->RequestJob(MakeJob("R", "L"), false);
    pGen->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(pGen->GetBusyWorkers().size(), 1u);
    CGLElement* pMade = pGen->GetBusyWorkers()[0];
    EXPECT_EQ(pMade->GetName(), "A_9");
    EXPECT_EQ(pGen->GetWorkerNameTemplate(), "A_10");
    EXPECT_FLOAT_EQ(pMade->GetPositionX(), 4.0f);
    EXPECT_TRUE(IsConnectedAs(pGen, pMade, "WorkerLink"));
    EXPECT_EQ(FindConnectionOfKind<CGLJobManager>(pMade, "WorkerLink", true), pGen);
    EXPECT_EQ(static_cast<CGLInstructionListMan*>(pMade)->GetWorkerLinkName(), "GEN");
    // Every digit of a long template counts to its width.
    pGen->SetWorkerNameTemplate("B_0000000000000042");
    pGen->RequestJob(MakeJob("R", "L"), false);
    pGen->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(pGen->GetBusyWorkers().size(), 2u);
    EXPECT_EQ(pGen->GetBusyWorkers()[1]->GetName(), "B_0000000000000042");
    EXPECT_EQ(pGen->GetWorkerNameTemplate(), "B_0000000000000043");

    // Carriers by kind.
    struct
    {
        int nKind;
        const char* pszPrefix;
        int nCode;
    } const aCases[] = {{9, "ORICON_", 9}, {8, "PICKING_CART_", 8}, {11, "", -1}, {-1, "", -1}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nKind);
        CGLInstructionListMan* pW = AddWorker(doc, pManager, "C" + std::to_string(c.nKind));
        CGLElement* pLoad = pManager->CreateCarrierForWorker(pW, false, c.nKind);
        if (*c.pszPrefix == '\0')
        {
            EXPECT_EQ(pLoad, nullptr);
            continue;
        }
        ASSERT_NE(pLoad, nullptr);
        EXPECT_EQ(pLoad->GetName().rfind(c.pszPrefix, 0), 0u);
        EXPECT_FLOAT_EQ(pLoad->GetPositionX(), 0.1f);
        int nForm = 0, bHas = 0, nCode = 0;
        GetWorkerCarrierStyle(pW, nForm, bHas, nCode);
        EXPECT_EQ(bHas, 1);
        EXPECT_EQ(nCode, c.nCode);
    }
}

// The name of a worker the manager makes: the first free name its template counts to, the
// template left at the number after it; a template without a number after its last "_" leaves the
// name the document gave.
TEST(CGLJobManagerWorkers, AMadeWorkerIsNamedByTheTemplateOrKeepsTheDocumentsName)
{
    struct
    {
        const char* pszTemplate;
        const char* pszTaken; // an element of the document already named so
        const char* pszName;  // empty: the document's "INSTRUCTION_LIST_MAN_" name
        const char* pszTemplateAfter;
    } const aCases[] = {
        {"A_9", "", "A_9", "A_10"}, {"W_008", "W_008", "W_009", "W_010"},
        {"W_", "", "", "W_"},       {"W", "", "", "W"},
        {"", "", "", ""},           {"X_Y_x7", "", "X_Y_07", "X_Y_08"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszTemplate);
        CQoremuDoc doc;
        if (*c.pszTaken != '\0')
            AddNamedElement<CGLElement>(doc, c.pszTaken);
        CGLJobManager* pGen = AddManager(doc, "GEN");
        pGen->SetManAutoGen(1);
        pGen->SetWorkerNameTemplate(c.pszTemplate);
        pGen->GetCommandList(1)->push_back("WAIT,1");
        pGen->RequestJob(MakeJob("R", "L"), false);
        pGen->TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(pGen->GetBusyWorkers().size(), 1u);
        const std::string strName = pGen->GetBusyWorkers()[0]->GetName();
        if (*c.pszName != '\0')
            EXPECT_EQ(strName, c.pszName);
        else
        {
            EXPECT_EQ(strName.rfind("INSTRUCTION_LIST_MAN_", 0), 0u) << strName;
            EXPECT_EQ(strName.size(), std::string("INSTRUCTION_LIST_MAN_").size() + 5) << strName;
        }
        EXPECT_EQ(doc.FindElementByName(strName), pGen->GetBusyWorkers()[0]);
        EXPECT_EQ(pGen->GetWorkerNameTemplate(), c.pszTemplateAfter);
    }
}

// A worker sent home with the leave mark waits there while a manager its home helps has a ready
// job; once none has, the home's next step hands it back with command list 3 and clears the
// mark, also in a model saved while it waited.
TEST(CGLJobManagerWorkers, AWorkerSentHomeWaitsWhileAHelpedManagerHasAJobThenIsHandedBack)
{
    RegisterAllClasses();
    for (const bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen ? "opened again" : "running");
        CQoremuDoc doc;
        CGLJobManager* pNeedy = AddManager(doc, "NEEDY");
        CGLJobManager* pHome = AddManager(doc, "HOME");
        CGLJobManager* pHelped = AddManager(doc, "HELPED");
        AddNamedConnectionPair("HelpConnect", pNeedy, pHome);
        AddNamedConnectionPair("HelpConnect", pHome, pHelped);
        pNeedy->GetCommandList(1)->push_back("WAIT,1");
        pHome->GetCommandList(3)->push_back("RETURN_HOME_POS");
        pHelped->GetCommandList(1)->push_back("WAIT,2");
        CGLInstructionListMan* pW = AddWorker(doc, pHome, "W");
        for (CGLJobManager* p : {pNeedy, pHome, pHelped})
            p->ResetForRun();
        pNeedy->RequestJob(MakeJob("R", "N"), false);
        pNeedy->TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(pNeedy->GetBusyWorkers(), CGLJobManager::CWorkerList{pW});
        pW->GetPendingLines().clear();
        pHelped->RequestJob(MakeJob("R", "H"), false);
        pNeedy->RequestNextJob(pW);
        ASSERT_EQ(pHome->GetArrivingWorkers(), CGLJobManager::CWorkerList{pW});
        ASSERT_NE(pW->GetFlagWord(0) & CGLJobManager::WAITING_FOR_WORK_MARK, 0u);
        pHome->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pHome->GetWaitingWorkers(), CGLJobManager::CWorkerList{pW});
        EXPECT_TRUE(LinesOf(*pW).empty());

        CQoremuDoc opened;
        std::string strError;
        CQoremuDoc* pRun = RunOnAsSavedOrNot(doc, opened, bReopen, strError);
        ASSERT_NE(pRun, nullptr) << strError;
        auto* pRunHome = dynamic_cast<CGLJobManager*>(pRun->FindElementByName("HOME"));
        auto* pRunHelped = dynamic_cast<CGLJobManager*>(pRun->FindElementByName("HELPED"));
        auto* pRunW = dynamic_cast<CGLInstructionListMan*>(pRun->FindElementByName("W"));
        ASSERT_NE(pRunHome, nullptr);
        ASSERT_NE(pRunHelped, nullptr);
        ASSERT_NE(pRunW, nullptr);
        pRunHome->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pRunHome->GetWaitingWorkers(), CGLJobManager::CWorkerList{pRunW})
            << "the helped manager's job still waits";
        // A worker of the helped manager reports home and takes its job.
        CGLInstructionListMan* pHW = AddWorker(*pRun, pRunHelped, "HW");
        pRunHelped->ReportReturnHome(pHW);
        ASSERT_EQ(pRunHelped->GetBusyWorkers(), CGLJobManager::CWorkerList{pHW});
        pRunHome->TransferStep(0.1f, 0, nullptr);
        EXPECT_TRUE(pRunHome->GetWaitingWorkers().empty());
        EXPECT_EQ(LinesOf(*pRunW), std::vector<std::string>{"RETURN_HOME_POS"});
        EXPECT_EQ(pRunW->GetFlagWord(0) & CGLJobManager::WAITING_FOR_WORK_MARK, 0u);
    }
}

// A worker the manager makes in a run takes the manager's placed-device flag, whichever value
// the manager's stored record gave it.
// The next employee code: the manager's code counted on past the codes its workers already
// carry, in connection order, up to the first gap; a code of three characters or fewer is all
// number and no prefix, and a character that is no digit counts as 0.
TEST(CGLJobManagerWorkers, TheNextEmployeeCodeCountsOnToTheFirstGapInTheWorkersCodes)
{
    struct
    {
        const char* pszManager;
        std::vector<std::string> workers; // their employee codes in connection order
        const char* pszNext;
    } const aCases[] = {
        {"E010", {"E010", "E011", "E013"}, "E012"},
        {"E010", {"E011", "E012"}, "E010"}, // the first worker's code is already past it
        {"7", {"005"}, "008"},
        {"12", {"020"}, "012"},
        {"010", {"010"}, "011"},
        {"AB", {"X"}, "001"},
        {"K-1x5", {"K-105"}, "K-106"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszManager);
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "TM");
        pManager->SetEmployeeCode(c.pszManager);
        int n = 0;
        for (const std::string& strCode : c.workers)
            AddWorker(doc, pManager, "W" + std::to_string(++n))->SetEmployeeCode(strCode);
        EXPECT_EQ(pManager->MakeNextWorkerName(), c.pszNext);
    }
}

// A worker the manager makes in a run joins it as a worker of its own: the next employee code,
// the manager's job area, type and process, its floor, its place and turn as home, its form.
TEST(CGLJobManagerWorkers, AMadeWorkerJoinsWithTheManagersCodeAreaFormAndHome)
{
    CQoremuDoc doc;
    CGLJobManager* pGen = AddManager(doc, "GEN");
    pGen->SetEmployeeCode("P100");
    AddWorker(doc, pGen, "OLD")->SetEmployeeCode("P100");
    pGen->SetJobArea("AREA");
    pGen->SetJobType("TYPE");
    pGen->SetJobProcess("PROC");
    pGen->SetManForm(2);
    pGen->SetPositionX(4.0f);
    pGen->SetPositionZ(0.5f);
    pGen->SetPositionY(2.0f);
    pGen->SetRotation(0.0f, 90.0f, 0.0f);
    pGen->SetFloorField(1);
    pGen->SetManAutoGen(1);
    pGen->GetCommandList(1)->push_back("WAIT,1");
    pGen->ResetForRun();
    pGen->RequestJob(MakeJob("R", "L"), false);
    pGen->TransferStep(0.1f, 0, nullptr); // OLD takes it
    pGen->RequestJob(MakeJob("R", "L"), false);
    pGen->TransferStep(0.1f, 0, nullptr); // a new one is made for this one
    ASSERT_EQ(pGen->GetBusyWorkers().size(), 2u);
    auto* pMade = dynamic_cast<CGLInstructionListMan*>(pGen->GetBusyWorkers()[1]);
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->GetEmployeeCode(), "P101");
    EXPECT_EQ(pMade->GetWorkerLinkName(), "GEN");
    EXPECT_EQ(pMade->GetManagerName(), "GEN");
    EXPECT_EQ(pMade->GetJobArea(), "AREA");
    EXPECT_EQ(pMade->GetJobType(), "TYPE");
    EXPECT_EQ(pMade->GetJobProcess(), "PROC");
    EXPECT_EQ(pMade->GetForm(), 2);
    EXPECT_EQ(pMade->GetFloor(), pGen->GetFloor());
    // It stands where its manager stands.
    EXPECT_FLOAT_EQ(pMade->GetPositionX(), 4.0f);
    EXPECT_FLOAT_EQ(pMade->GetPositionZ(), 0.5f);
    EXPECT_FLOAT_EQ(pMade->GetPositionY(), 2.0f);
    float x = 0, z = 0, y = 0, rx = 0, rz = 0, ry = 0;
    int nFloor = 0;
    pMade->GetHomePosition(x, z, y, rx, rz, ry, nFloor);
    EXPECT_FLOAT_EQ(x, 4.0f);
    EXPECT_FLOAT_EQ(z, 0.5f);
    EXPECT_FLOAT_EQ(y, 2.0f);
    EXPECT_FLOAT_EQ(rz, 90.0f);
    EXPECT_EQ(nFloor, 1);
}

namespace
{
// A manager NEEDY that HOME helps and HOME's worker W, both managers reset for a run with a
// one-second wait as the job of either.
struct SNeedyAndHome
{
    CGLJobManager* pNeedy;
    CGLJobManager* pHome;
    CGLInstructionListMan* pW;
};
SNeedyAndHome AddNeedyAndHome(CQoremuDoc& doc)
{
    CGLJobManager* pNeedy = AddManager(doc, "NEEDY");
    CGLJobManager* pHome = AddManager(doc, "HOME");
    AddNamedConnectionPair("HelpConnect", pNeedy, pHome);
    CGLInstructionListMan* pW = AddWorker(doc, pHome, "W");
    pHome->ResetForRun();
    pNeedy->ResetForRun();
    pNeedy->GetCommandList(1)->push_back("WAIT,1");
    pHome->GetCommandList(1)->push_back("WAIT,1");
    return {pNeedy, pHome, pW};
}
} // namespace

// A borrowed worker reporting home to the manager it worked for: with rest there it rests and
// waits there; without, it goes back to its home with the home's job area and no borrow chain;
// a worker whose home is gone stays with that manager as one of its own.
TEST(CGLJobManagerWorkers, AReturningBorrowedWorkerRestsAtTheBorrowerGoesHomeOrIsAdopted)
{
    enum Where
    {
        AT_BORROWER,
        AT_HOME,
    };
    struct
    {
        const char* pszCase;
        int bRestEnabled;
        float fRestTime;
        bool bHomeGone;
        Where where;
    } const aCases[] = {
        {"rest at the borrower", 1, 0.5f, false, AT_BORROWER},
        {"rest off at the borrower", 0, 0.5f, false, AT_HOME},
        {"rest on but no rest time", 1, 0.0f, false, AT_HOME},
        {"home gone", 0, 0.0f, true, AT_BORROWER},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CQoremuDoc doc;
        CGLJobManager* pNeedy = AddManager(doc, "NEEDY");
        CGLJobManager* pHome = AddManager(doc, "HOME");
        AddNamedConnectionPair("HelpConnect", pNeedy, pHome);
        pNeedy->SetJobArea("NEEDY_AREA");
        pHome->SetJobArea("HOME_AREA");
        CGLInstructionListMan* pW = AddWorker(doc, pHome, "W");
        pHome->ResetForRun();
        pNeedy->ResetForRun();
        pNeedy->GetCommandList(1)->push_back("WAIT,1");
        pNeedy->RequestJob(MakeJob("R", "L"), false);
        pNeedy->TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(pNeedy->GetBusyWorkers(), CGLJobManager::CWorkerList{pW});
        ASSERT_EQ(pW->GetJobArea(), "NEEDY_AREA");
        pNeedy->SetRest(c.bRestEnabled, c.fRestTime);
        pHome->SetRest(1, 0.7f); // a worker sent on home does not rest there
        if (c.bHomeGone)
            pW->SetWorkerLinkName("GONE");
        pNeedy->ReportReturnHome(pW);
        EXPECT_TRUE(pNeedy->GetBusyWorkers().empty());
        const bool bRests = c.where == AT_BORROWER && !c.bHomeGone;
        EXPECT_EQ(pW->GetRestFlag(), bRests ? 1 : 0);
        if (bRests)
        {
            EXPECT_FLOAT_EQ(pW->GetRestTime(), 0.5f);
        }
        EXPECT_EQ(pNeedy->GetArrivingWorkers(), c.where == AT_BORROWER
                                                    ? CGLJobManager::CWorkerList{pW}
                                                    : CGLJobManager::CWorkerList{});
        EXPECT_EQ(pHome->GetArrivingWorkers(), c.where == AT_HOME ? CGLJobManager::CWorkerList{pW}
                                                                  : CGLJobManager::CWorkerList{});
        if (c.where == AT_HOME)
        {
            EXPECT_EQ(pW->GetJobArea(), "HOME_AREA");
            EXPECT_TRUE(pW->GetBorrowPath().empty());
        }
        if (c.bHomeGone)
        {
            EXPECT_EQ(pW->GetWorkerLinkName(), "NEEDY");
            EXPECT_EQ(pW->GetManagerName(), "NEEDY");
        }
    }
}

// A worker sent home by a manager is not taken by that manager again until its home has
// freed it: the home frees its waiting workers before it takes in the arriving ones, so the
// text goes at the home's second step after the return.
TEST(CGLJobManagerWorkers, ASentAwayWorkerIsFreeForItsSenderOnlyAtItsHomesSecondStep)
{
    CQoremuDoc doc;
    auto [pNeedy, pHome, pW] = AddNeedyAndHome(doc);
    pHome->RequestJob(MakeJob("R", "H"), false);
    pHome->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(pHome->GetBusyWorkers(), CGLJobManager::CWorkerList{pW});
    pW->SetReleasedByName("NEEDY"); // as NEEDY sends it home
    pHome->ReturnWorker(pW, false);
    ASSERT_EQ(pHome->GetArrivingWorkers(), CGLJobManager::CWorkerList{pW});
    pNeedy->RequestJob(MakeJob("R", "L"), false);
    pHome->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(pHome->GetWaitingWorkers(), CGLJobManager::CWorkerList{pW});
    EXPECT_EQ(pW->GetReleasedByName(), "NEEDY") << "first step: only taken in";
    pNeedy->TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(pNeedy->GetBusyWorkers().empty()) << "its sender does not take it";
    pHome->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pW->GetReleasedByName(), "") << "second step: freed";
    pNeedy->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pNeedy->GetBusyWorkers(), CGLJobManager::CWorkerList{pW});
}

// A worker is borrowed through a chain of HelpConnect managers no longer than the requesting
// manager's help depth, and never through more than 30 managers; it carries the managers it
// was found through, the requester left out.
TEST(CGLJobManagerWorkers, AWorkerIsBorrowedThroughNoLongerAChainThanTheHelpDepth)
{
    struct
    {
        int nManagers;  // M0 asks, the worker waits at the last one
        int nHelpDepth; // M0's
        bool bFound;
    } const aCases[] = {
        {3, 0, true}, {3, 3, true}, {3, 2, false}, {30, 0, true}, {31, 0, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nManagers << " managers, depth " << c.nHelpDepth);
        CQoremuDoc doc;
        std::vector<CGLJobManager*> chain;
        for (int i = 0; i < c.nManagers; ++i)
        {
            chain.push_back(AddManager(doc, "M" + std::to_string(i)));
            if (i > 0)
                AddNamedConnectionPair("HelpConnect", chain[i - 1], chain[i]);
        }
        CGLInstructionListMan* pW = AddWorker(doc, chain.back(), "W");
        for (CGLJobManager* p : chain)
            p->ResetForRun();
        chain[0]->SetMaxHelpDepth(c.nHelpDepth);
        chain[0]->GetCommandList(1)->push_back("WAIT,1");
        chain[0]->RequestJob(MakeJob("R", "L"), false);
        chain[0]->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(chain[0]->GetBusyWorkers().size(), c.bFound ? 1u : 0u);
        EXPECT_EQ(chain.back()->GetWaitingWorkers().size(), c.bFound ? 0u : 1u);
        if (!c.bFound || c.nManagers != 3)
            continue;
        EXPECT_EQ(pW->GetBorrowPath(), (std::vector<std::string>{"M1", "M2"}));
    }
}

// A worker reached through two or more managers is not lent while a manager next to its own
// needs one: that manager is nearer. A manager in need further away does not hold it back, nor
// does one next to a manager asked directly.
TEST(CGLJobManagerWorkers, AFarWorkerStaysForAManagerInNeedNextToItsOwn)
{
    struct
    {
        const char* pszCase;
        bool bThroughM1; // M0 reaches the worker's manager M2 through M1, else directly
        int nNeedyAway;  // how many HelpConnect steps from M2 the manager with a job waits
        bool bLent;
    } const aCases[] = {
        {"asked directly, one in need next to it", false, 1, true},
        {"through M1, one in need next to it", true, 1, false},
        {"through M1, one in need two away", true, 2, true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CQoremuDoc doc;
        CGLJobManager* pM0 = AddManager(doc, "M0");
        CGLJobManager* pM1 = AddManager(doc, "M1");
        CGLJobManager* pM2 = AddManager(doc, "M2");
        CGLJobManager* pM3 = AddManager(doc, "M3");
        CGLJobManager* pM4 = AddManager(doc, "M4");
        if (c.bThroughM1)
        {
            AddNamedConnectionPair("HelpConnect", pM0, pM1);
            AddNamedConnectionPair("HelpConnect", pM1, pM2);
        }
        else
            AddNamedConnectionPair("HelpConnect", pM0, pM2);
        AddNamedConnectionPair("HelpConnect", pM2, pM3);
        AddNamedConnectionPair("HelpConnect", pM3, pM4);
        CGLInstructionListMan* pW = AddWorker(doc, pM2, "W");
        for (CGLJobManager* p : {pM0, pM1, pM2, pM3, pM4})
            p->ResetForRun();
        (c.nNeedyAway == 1 ? pM3 : pM4)->RequestJob(MakeJob("R", "THERE"), false);
        pM0->GetCommandList(1)->push_back("WAIT,1");
        pM0->RequestJob(MakeJob("R", "HERE"), false);
        pM0->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pM0->GetBusyWorkers(),
                  c.bLent ? CGLJobManager::CWorkerList{pW} : CGLJobManager::CWorkerList{});
        EXPECT_EQ(pM2->GetWaitingWorkers(),
                  c.bLent ? CGLJobManager::CWorkerList{} : CGLJobManager::CWorkerList{pW});
    }
}

// Which idle worker a manager M0 with a job borrows through its helper M1 (M1 helped in turn by
// M2): a helper with jobs of its own lends only a worker it sent away, a helper at its worker
// limit lets M0 search past it, and a manager at its own limit borrows none.
TEST(CGLJobManagerWorkers, AHelperWithJobsOfItsOwnLendsOnlyWhatItSentAwayOrLetsTheSearchPass)
{
    enum Lent
    {
        NONE,
        M1_WORKER,
        M2_WORKER,
    };
    struct
    {
        const char* pszCase;
        bool bM1Job;     // M1 has a job of its own
        bool bM1AtLimit; // M1 may have one worker, and has it
        bool bSentAway;  // M1's worker was sent away by M1
        bool bM0AtLimit; // M0 may have one worker and has it busy
        Lent lent;
    } const aCases[] = {
        {"idle helper", false, false, false, false, M1_WORKER},
        {"helper with a job", true, false, false, false, NONE},
        {"helper with a job, its worker sent away by it", true, false, true, false, M1_WORKER},
        {"helper with a job at its limit", true, true, false, false, M2_WORKER},
        {"asking manager at its limit", false, false, false, true, NONE},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CQoremuDoc doc;
        CGLJobManager* pM0 = AddManager(doc, "M0");
        CGLJobManager* pM1 = AddManager(doc, "M1");
        CGLJobManager* pM2 = AddManager(doc, "M2");
        AddNamedConnectionPair("HelpConnect", pM0, pM1);
        AddNamedConnectionPair("HelpConnect", pM1, pM2);
        CGLInstructionListMan* pW1 = AddWorker(doc, pM1, "W1");
        CGLInstructionListMan* pW2 = AddWorker(doc, pM2, "W2");
        CGLInstructionListMan* pW0 = c.bM0AtLimit ? AddWorker(doc, pM0, "W0") : nullptr;
        for (CGLJobManager* p : {pM0, pM1, pM2})
            p->ResetForRun();
        pM0->GetCommandList(1)->push_back("WAIT,1");
        if (pW0 != nullptr)
        {
            pM0->RequestJob(MakeJob("R", "FIRST"), false);
            pM0->TransferStep(0.1f, 0, nullptr);
            ASSERT_EQ(pM0->GetBusyWorkers(), CGLJobManager::CWorkerList{pW0});
            pM0->SetWorkerCounts(1, 0, 0);
        }
        if (c.bM1Job)
            pM1->RequestJob(MakeJob("R", "M1_OWN"), false);
        if (c.bM1AtLimit)
            pM1->SetWorkerCounts(1, 0, 0);
        if (c.bSentAway)
            pW1->SetReleasedByName("M1");
        pM0->RequestJob(MakeJob("R", "HERE"), false);
        pM0->TransferStep(0.1f, 0, nullptr);
        auto busy = pM0->GetBusyWorkers();
        busy.erase(std::remove(busy.begin(), busy.end(), pW0), busy.end());
        const CGLJobManager::CWorkerList expected =
            c.lent == M1_WORKER   ? CGLJobManager::CWorkerList{pW1}
            : c.lent == M2_WORKER ? CGLJobManager::CWorkerList{pW2}
                                  : CGLJobManager::CWorkerList{};
        EXPECT_EQ(busy, expected);
    }
}

TEST(CGLJobManagerWorkers, AMadeWorkerTakesTheManagersPlacedDeviceFlag)
{
    for (const int nFlag : {0, 1})
    {
        SCOPED_TRACE(nFlag);
        CQoremuDoc doc;
        CGLJobManager* pGen = AddManager(doc, "GEN");
        pGen->SetManAutoGen(1);
        pGen->SetPlacedDevice(nFlag);
        pGen->GetCommandList(1)->push_back("WAIT,1");
        pGen->RequestJob(MakeJob("R", "L"), false);
        pGen->TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(pGen->GetBusyWorkers().size(), 1u);
        EXPECT_EQ(pGen->GetBusyWorkers()[0]->IsPlacedDevice(), nFlag);
    }
}

// A worker resting in its manager's waiting list is kept from a manager that would borrow it,
// but its own manager's next job ends the rest and takes it, whatever rest is left.
TEST(CGLJobManagerWorkers, ARestingWorkerIsTakenByItsOwnManagersJobOnly)
{
    CQoremuDoc doc;
    auto [pNeedy, pHome, pW] = AddNeedyAndHome(doc);
    pW->SetRestState(1, 100.0f);
    pNeedy->RequestJob(MakeJob("R", "THERE"), false);
    pNeedy->TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(pNeedy->GetBusyWorkers().empty()) << "not lent while it rests";
    ASSERT_EQ(pHome->GetWaitingWorkers(), CGLJobManager::CWorkerList{pW});
    pHome->RequestJob(MakeJob("R", "HERE"), false);
    pHome->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pHome->GetBusyWorkers(), CGLJobManager::CWorkerList{pW});
    EXPECT_EQ(pW->GetRestFlag(), 0);
    EXPECT_FLOAT_EQ(pW->GetRestTime(), 0.0f);
}

TEST(CGLJobManagerArchive, RecordsOfEveryVersionReadBackWithTheirRepairs)
{
    RegisterJobManagerClasses(CRuntimeRegistry::Global());
    struct
    {
        int nVersion;
        int nCartForm, nCartKind, nContinuous;
        int nCartFormRead, nContinuousRead;
    } const aCases[] = {
        {12, 0, 0, 3, 4, 3}, {40, 5, 2, 0, 7, 1}, {43, 5, 2, -1, 5, -1},
        {55, 5, 2, 2, 5, 2}, {1, 3, 0, 5, 0, 1},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nVersion);
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "TM");
        pManager->SetCartForm(c.nCartForm);
        pManager->SetCartKind(c.nCartKind);
        pManager->SetContinuousJobCount(c.nContinuous);
        pManager->SetJobSelectOption1(1);
        pManager->SetJobSelectOption2(2);
        pManager->GetCommandList(2)->assign({"WAIT,1", "WAIT,2"});
        pManager->RequestJob(MakeJob("R", "first", 5), false);
        pManager->RequestJob(MakeJob("R", "second", 1), false);
        pManager->SetRecordVersion(c.nVersion);
        CArchive out;
        out.WriteObject(pManager);
        CArchive in(out.GetBuffer());
        CObject* pRead = in.ReadObject(RUNTIME_CLASS(CGLJobManager));
        auto* pCopy = dynamic_cast<CGLJobManager*>(pRead);
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(pCopy->GetCartForm(), c.nCartFormRead);
        EXPECT_EQ(pCopy->GetContinuousJobCount(), c.nContinuousRead);
        // The selection options are stored from version 27 on.
        EXPECT_EQ(pCopy->GetJobSelectOption1(), c.nVersion >= 27 ? 1 : 0);
        EXPECT_EQ(pCopy->GetJobSelectOption2(), c.nVersion >= 27 ? 2 : 0);
        EXPECT_EQ(*pCopy->GetCommandList(2), (std::vector<std::string>{"WAIT,1", "WAIT,2"}));
        ASSERT_EQ(pCopy->GetJobQueue().size(), 2u);
        EXPECT_EQ(pCopy->GetJobQueue()[0]->m_strLocation, "first");
        EXPECT_EQ(pCopy->GetCommandListVersion(1), c.nVersion);
        delete pCopy;
    }
}

// A model saved mid-run, while one worker is busy, one waits and one is on its way back, opens
// with the four command lists, the queue in its order, the three worker lists and the started
// batch, and runs on as the unsaved model does.
TEST(CGLJobManagerArchive, AManagerSavedMidRunKeepsItsListsQueueAndBatchAndRunsOn)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    const std::vector<std::string> lists[4] = {
        {"GOTO,@@Location"}, {"WAIT,2"}, {"RETURN_HOME_POS"}, {"SET_VALUE,@pre,1"}};
    for (int n = 1; n <= 4; ++n)
        *pManager->GetCommandList(n) = lists[n - 1];
    CGLInstructionListMan* pW1 = AddWorker(doc, pManager, "W1");
    CGLInstructionListMan* pW2 = AddWorker(doc, pManager, "W2");
    AddWorker(doc, pManager, "W3");
    auto* pOperator = AddNamedElement<CGLBatchOperator>(doc, "BO");
    AddNamedConnectionPair("ControlConnect1", pManager, pOperator);
    pManager->ResetForRun();
    pManager->StartBatch("1", "", "", ""); // no batch kind: requests wait for the step
    pManager->RequestJob(MakeJob("R", "B", 5), false);
    pManager->RequestJob(MakeJob("R", "C", 3), false);
    pManager->TransferStep(0.1f, 0, nullptr); // W1 takes B
    pManager->TransferStep(0.1f, 0, nullptr); // W2 takes C
    pManager->ReportReturnHome(pW2);          // nothing ready: on its way back
    for (const char* psz : {"D", "A"})
        pManager->RequestJob(MakeJob("R", psz, psz[0] == 'A' ? 2 : 1), false);
    ASSERT_EQ(pManager->GetBusyWorkers(), CGLJobManager::CWorkerList{pW1});
    ASSERT_EQ(pManager->GetArrivingWorkers(), CGLJobManager::CWorkerList{pW2});

    CQoremuDoc opened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, opened, strError)) << strError;
    for (CQoremuDoc* pRun : {&doc, &opened})
    {
        SCOPED_TRACE(pRun == &doc ? "running" : "opened again");
        auto* pM = dynamic_cast<CGLJobManager*>(pRun->FindElementByName("TM"));
        ASSERT_NE(pM, nullptr);
        auto names = [](const CGLJobManager::CWorkerList& list)
        {
            std::vector<std::string> out;
            for (const CGLElement* p : list)
                out.push_back(p->GetName());
            return out;
        };
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(*pM->GetCommandList(n), lists[n - 1]) << "list " << n;
        EXPECT_EQ(Locations(pM->GetJobQueue()), (std::vector<std::string>{"A", "D"}));
        EXPECT_EQ(names(pM->GetBusyWorkers()), std::vector<std::string>{"W1"});
        EXPECT_EQ(names(pM->GetWaitingWorkers()), std::vector<std::string>{"W3"});
        EXPECT_EQ(names(pM->GetArrivingWorkers()), std::vector<std::string>{"W2"});
        EXPECT_EQ(pM->IsStarted(), 1);
        EXPECT_EQ(pM->IsBatchEndReported(), 0);
        auto* pRunW2 = dynamic_cast<CGLInstructionListMan*>(pRun->FindElementByName("W2"));
        auto* pRunW3 = dynamic_cast<CGLInstructionListMan*>(pRun->FindElementByName("W3"));
        ASSERT_NE(pRunW2, nullptr);
        ASSERT_NE(pRunW3, nullptr);
        pRunW2->GetPendingLines().clear();
        // The worker on its way back waits behind W3 from the next sub-step on.
        pM->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(LinesOf(*pRunW3), std::vector<std::string>{"GOTO,A,"});
        pM->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(LinesOf(*pRunW2), std::vector<std::string>{"GOTO,D,"});
        pM->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pM->IsBatchEndReported(), 1);
    }
}

// A model saved before the help links had a connection of their own (version 43 or older)
// named its helpers by TargetDeviceConnect4: opened, each of them is a HelpConnect partner both
// ways, once, and the old connection stays. A newer model keeps its links as saved.
TEST(CGLJobManagerArchive, AnOldModelsFourthTargetsBecomeItsHelpPartners)
{
    RegisterAllClasses();
    for (const int nVersion : {43, 44})
    {
        SCOPED_TRACE(nVersion);
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "TM");
        CGLJobManager* pHelper = AddManager(doc, "HELPER");
        CGLJobManager* pLinked = AddManager(doc, "LINKED");
        AddNamedConnectionPair("TargetDeviceConnect4", pManager, pHelper);
        AddNamedConnectionPair("TargetDeviceConnect4", pManager, pLinked);
        AddNamedConnectionPair("HelpConnect", pManager, pLinked); // already a partner
        pManager->SetRecordVersion(nVersion);

        CQoremuDoc opened;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(doc, opened, strError)) << strError;
        auto* pM = dynamic_cast<CGLJobManager*>(opened.FindElementByName("TM"));
        CGLElement* pH = opened.FindElementByName("HELPER");
        CGLElement* pL = opened.FindElementByName("LINKED");
        ASSERT_TRUE(pM != nullptr && pH != nullptr && pL != nullptr);
        EXPECT_EQ(CountConnections(pM, "TargetDeviceConnect4"), 2);
        EXPECT_EQ(IsConnectedAs(pM, pH, "HelpConnect"), nVersion <= 43);
        EXPECT_EQ(static_cast<bool>(FindIncomingConnection(pH, "HelpConnect")), nVersion <= 43);
        EXPECT_TRUE(IsConnectedAs(pM, pL, "HelpConnect"));
        EXPECT_EQ(CountConnections(pM, "HelpConnect"), nVersion <= 43 ? 2 : 1);

        // The helper's ready job is what the help search of the manager finds.
        pM->ResetForRun();
        static_cast<CGLJobManager*>(pH)->RequestJob(MakeJob("R", "A"), false);
        EXPECT_EQ(pM->DoesHelpManagerNeedWorker(), nVersion <= 43);
        opened.CloseDocument();
    }
}

TEST(CGLJobManagerArchive, NewerVersionsAreRefused)
{
    RegisterJobManagerClasses(CRuntimeRegistry::Global());
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->SetRecordVersion(CGLJobManager::JOB_MANAGER_VERSION + 1);
    CArchive out;
    out.WriteObject(pManager);
    CArchive in(out.GetBuffer());
    EXPECT_THROW(in.ReadObject(RUNTIME_CLASS(CGLJobManager)), CArchiveException);
    LeaveLoadedToTest(in);
}

// A model whose manager holds its job file names in the plain form of the records before
// relative paths, one of them damaged beyond naming a file: opened, saved and opened again it
// keeps the good names and writes the same bytes both times.
TEST(CGLJobManagerArchive, AnOldRecordsDamagedFileNameIsDroppedSoTheSavedModelReadsBackTheSame)
{
    RegisterJobManagerClasses(CRuntimeRegistry::Global());
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->SetJobFileName1("Job\t1.dat");
    pManager->SetJobFileName2("Job2.dat");
    pManager->SetRecordVersion(47);
    CArchive old;
    doc.WriteModel(old);

    CQoremuDoc opened;
    CArchive in(old.GetBuffer());
    ASSERT_TRUE(opened.ReadModel(in));
    CArchive once;
    opened.WriteModel(once);
    CQoremuDoc again;
    CArchive second(once.GetBuffer());
    ASSERT_TRUE(again.ReadModel(second));
    CArchive twice;
    again.WriteModel(twice);
    EXPECT_EQ(twice.GetBuffer(), once.GetBuffer());

    auto* pRead = dynamic_cast<CGLJobManager*>(opened.FindElement("TM"));
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetJobFileName1(), "");
    EXPECT_EQ(pRead->GetJobFileName2(), "Job2.dat");
}

// A model saved by an older program: a started batch, the worker count, the worker-limit table
// and the second target limit come back as the record of that age gives them. The manager was
// saved with a started batch, an old worker count of 2 (new count 0) and two workers, the limit
// texts "2,1" and "5,3" not yet parsed, and target limits 2 and 1 with the second target check
// (a job passes while fewer of its group's targets than the limit are empty).
TEST(CGLJobManagerArchive, OlderRecordsRestoreTheBatchStartWorkerCountsAndLimitsOfTheirAge)
{
    CScopedMessageRecorder messages;
    RegisterJobManagerClasses(CRuntimeRegistry::Global());
    const std::vector<std::string> all = {"J1", "J2", "J0"}, loadedOnly = {"J1"};
    struct
    {
        int nVersion;
        int nStarted;
        bool bWorkerCountReached; // the new count takes the old one before 47
        int nLimitGroups0;        // the table is parsed from its texts before 44
        std::vector<std::string> selectable;
    } const aCases[] = {
        {2, 0, false, 0, all}, // started is read and then cleared; no target checks yet
        {3, 1, false, 0, all},         {43, 1, true, 2, loadedOnly},
        {44, 1, true, 0, loadedOnly},  {46, 1, true, 0, loadedOnly},
        {47, 1, false, 0, loadedOnly}, {50, 1, false, 0, all}, // the second limit is the first
        {51, 1, false, 0, loadedOnly}, {55, 1, false, 0, loadedOnly},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nVersion);
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "TM");
        pManager->ResetBatchState();
        pManager->SetWorkerCounts(2, 0, 0);
        AddWorker(doc, pManager, "W1");
        AddWorker(doc, pManager, "W2");
        pManager->SetWorkerLimitTable("2,1", "5,3", "");
        for (const char* psz : {"T1", "T2"})
            AddNamedConnectionPair("TargetDeviceConnect1", pManager, AddManager(doc, psz));
        pManager->SetTargetChecks(2 | 8, 0, 0, 2, 1);
        pManager->QueueJob(CGLJobManager::JobPtr(MakeJob("R", "J1", 0, "g1")), false);
        pManager->QueueJob(CGLJobManager::JobPtr(MakeJob("R", "J2", 0, "g2")), false);
        pManager->QueueJob(CGLJobManager::JobPtr(MakeJob("R", "J0", 0, "")), false);
        pManager->SetRecordVersion(c.nVersion);
        CArchive out;
        doc.WriteModel(out);

        CQoremuDoc opened;
        CArchive in(out.GetBuffer());
        ASSERT_TRUE(opened.ReadModel(in));
        auto* pRead = dynamic_cast<CGLJobManager*>(opened.FindElement("TM"));
        ASSERT_NE(pRead, nullptr);
        EXPECT_EQ(pRead->IsStarted(), c.nStarted);
        EXPECT_EQ(pRead->IsWorkerCountReached(), c.bWorkerCountReached);
        EXPECT_EQ(pRead->GetLimitGroups(0), c.nLimitGroups0);
        EXPECT_EQ(pRead->GetLimitWorkers(1), c.nLimitGroups0 != 0 ? 3 : 0);
        // T1 of group g1 holds a load, T2 of group g2 is empty.
        auto* pT1 = dynamic_cast<CGLJobManager*>(opened.FindElement("T1"));
        auto* pT2 = dynamic_cast<CGLJobManager*>(opened.FindElement("T2"));
        ASSERT_NE(pT1, nullptr);
        ASSERT_NE(pT2, nullptr);
        pT1->SetJobRequestGroup("g1");
        pT2->SetJobRequestGroup("g2");
        pT1->GetWorkList().push_back(AddNamedElement<CGLPallet>(opened, "P"));
        CGLJobManager::CJobList list;
        pRead->CollectSelectableJobs(list);
        EXPECT_EQ(Locations(list), c.selectable);
        pT1->GetWorkList().clear();
    }
}

// A worker whose rest ends while its home manager is gone stays with the manager it rested at,
// listed once, in every next-job mode, and takes that manager as its home.
TEST(CGLJobManagerChoice, AResumedWorkerWithoutHomeStaysListed)
{
    for (int nMode : {0, 1, 2})
    {
        SCOPED_TRACE(nMode);
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "TM");
        pManager->GetCommandList(1)->push_back("WAIT,1");
        CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
        pManager->ResetForRun();
        pManager->SetNextJobMode(nMode);
        pManager->SetRest(1, 0.1f);
        pManager->RequestJob(MakeJob("R", "L"), false);
        pManager->TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(pManager->GetBusyWorkers().size(), 1u);
        pW->GetPendingLines().clear();
        pManager->RequestNextJob(pW); // its job done, nothing to do: it rests here
        ASSERT_EQ(pW->GetRestFlag(), 1);
        pW->SetWorkerLinkName("Gone");
        for (int i = 0; i < 3; ++i)
        {
            pW->TransferStep(0.1f, 0, nullptr); // its own sub-step runs its rest down
            pManager->TransferStep(0.1f, 0, nullptr);
            EXPECT_EQ(TimesListed(*pManager, pW), 1u) << "step " << i;
        }
        EXPECT_EQ(pW->GetRestFlag(), 0);
        EXPECT_EQ(pW->GetWorkerLinkName(), "TM");
    }
}

// A worker resting at its home manager is taken back when its rest has run out, and the next
// job mode decides: help a manager its home helps, or be released with command list 3.
TEST(CGLJobManagerChoice, ARestedWorkerResumesByTheNextJobModeWhenItsRestRunsOut)
{
    struct
    {
        int nMode;
        bool bHelpedJob; // a manager the home helps has a job
        bool bSentAway;  // handed back to be lent (else released with command list 3)
        const char* pszReleasedBy;
    } const aCases[] = {
        {0, false, false, ""}, {0, true, true, ""},   {1, false, false, ""},
        {1, true, true, "TM"}, {2, false, false, ""}, {2, true, true, ""},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.nMode << " helped " << c.bHelpedJob);
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "TM");
        CGLJobManager* pHelped = AddManager(doc, "HELPED");
        AddNamedConnectionPair("HelpConnect", pManager, pHelped);
        pManager->GetCommandList(1)->push_back("WAIT,1");
        pManager->GetCommandList(3)->push_back("RETURN_HOME_POS");
        CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
        pManager->ResetForRun();
        pManager->SetNextJobMode(c.nMode);
        pManager->SetRest(1, 0.25f);
        pManager->RequestJob(MakeJob("R", "L"), false);
        pManager->TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(pManager->GetBusyWorkers(), CGLJobManager::CWorkerList{pW});
        pW->GetPendingLines().clear();
        pManager->RequestNextJob(pW); // nothing to do anywhere: it rests here
        ASSERT_EQ(pW->GetRestFlag(), 1);
        if (c.bHelpedJob)
            pHelped->RequestJob(MakeJob("R", "H"), false);
        // The worker's own sub-steps run its rest down, the manager takes it back after them.
        auto step = [&]
        {
            pW->TransferStep(0.1f, 0, nullptr);
            pManager->TransferStep(0.1f, 0, nullptr);
        };
        for (int i = 0; i < 2; ++i)
        {
            step();
            EXPECT_EQ(pManager->GetWaitingWorkers(), CGLJobManager::CWorkerList{pW})
                << "still resting after step " << i;
        }
        step();
        EXPECT_EQ(pW->GetRestFlag(), 0);
        EXPECT_TRUE(pManager->GetWaitingWorkers().empty());
        if (c.bSentAway)
        {
            EXPECT_EQ(pManager->GetArrivingWorkers(), CGLJobManager::CWorkerList{pW});
            EXPECT_TRUE(LinesOf(*pW).empty());
        }
        else
        {
            EXPECT_EQ(pManager->GetBusyWorkers(), CGLJobManager::CWorkerList{pW});
            EXPECT_EQ(LinesOf(*pW), std::vector<std::string>{"RETURN_HOME_POS"});
        }
        EXPECT_EQ(pW->GetReleasedByName(), c.pszReleasedBy);
    }
}

// In a run, a worker's rest after its job runs down once per sub-step of the document: a rest
// of one second keeps it from work for that second, neither half of it nor for ever.
TEST(CGLJobManagerChoice, ARestLastsItsTimeInARun)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->GetCommandList(1)->push_back("WAIT,1");
    pManager->GetCommandList(3)->push_back("WAIT,9");
    CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
    pManager->ResetForRun();
    pManager->SetRest(1, 1.0f);
    pManager->RequestJob(MakeJob("R", "L"), false);
    pManager->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(pManager->GetBusyWorkers(), CGLJobManager::CWorkerList{pW});
    pW->GetPendingLines().clear();
    pManager->RequestNextJob(pW); // nothing more to do: it rests here
    ASSERT_EQ(pW->GetRestFlag(), 1);
    doc.SetFixedStep(0.1);
    doc.SetMaxSubStep(0.1);
    doc.StartSimulation();
    for (int i = 0; i < 7; ++i)
        doc.SimulationStep();
    EXPECT_EQ(pW->GetRestFlag(), 1) << "still resting after 0.7 s";
    EXPECT_NEAR(pW->GetRestTime(), 0.3f, 1e-4f);
    for (int i = 0; i < 5; ++i)
        doc.SimulationStep();
    EXPECT_EQ(pW->GetRestFlag(), 0) << "rested out after 1.2 s";
    EXPECT_EQ(pManager->GetBusyWorkers(), CGLJobManager::CWorkerList{pW})
        << "released with command list 3";
}

// A manager read with a next-job mode it has no rule for still keeps a worker whose rest runs
// out: the worker waits with it and takes the next job the step hands out. The picking and
// replenishment manager resumes its workers by rules of its own, and keeps them as well.
TEST(CGLJobManagerChoice, AWorkerResumingUnderAnUnknownNextJobModeStaysListed)
{
    for (const bool bPicking : {false, true})
    {
        SCOPED_TRACE(bPicking ? "picking and replenishment manager" : "job manager");
        CQoremuDoc doc;
        CGLJobManager* pManager = bPicking ? AddNamedElement<CGLPickingHojyuuJM>(doc, "TM")
                                           : AddNamedElement<CGLJobManager>(doc, "TM");
        pManager->InitializeElement();
        pManager->GetCommandList(1)->push_back("GOTO,@@Location");
        CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
        pManager->ResetForRun();
        pManager->SetRest(1, 0.15f);
        pManager->RequestJob(MakeJob("R", "first"), false);
        pManager->TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(pManager->GetBusyWorkers(), CGLJobManager::CWorkerList{pW});
        pW->GetPendingLines().clear();
        pManager->RequestNextJob(pW); // nothing more to do: it rests here
        ASSERT_EQ(pW->GetRestFlag(), 1);
        pManager->SetNextJobMode(3); // as a model read with that mode has it
        for (int i = 0; i < 3; ++i)
        {
            pW->TransferStep(0.1f, 0, nullptr); // its own sub-step runs its rest down
            pManager->TransferStep(0.1f, 0, nullptr);
            EXPECT_EQ(TimesListed(*pManager, pW), 1u) << "step " << i;
        }
        EXPECT_EQ(pW->GetRestFlag(), 0);
        pManager->RequestJob(MakeJob("R", "L"), false);
        pManager->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(LinesOf(*pW), std::vector<std::string>{"GOTO,L,"});
    }
}

// Released by group with the third option, a worker that asks for its next job is given one of
// the group it had last, ahead of an older job of another group; a model saved between its jobs
// remembers that group.
TEST(CGLJobManagerChoice, AWorkersLastGroupComesFirstAlsoInAModelOpenedAgain)
{
    RegisterJobManagerClasses(CRuntimeRegistry::Global());
    for (const bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen ? "opened again" : "running");
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "TM");
        pManager->GetCommandList(1)->push_back("GOTO,@@Location");
        pManager->SetReleaseControl(1, 1, 0, 1);
        pManager->SetJobSelectOptions(1, 0);
        AddWorker(doc, pManager, "W");
        pManager->ResetForRun();
        pManager->RequestJob(MakeJob("R", "B1", 0, "B"), false);
        pManager->TransferStep(0.1f, 0, nullptr);
        pManager->RequestJob(MakeJob("R", "A1", 0, "A"), false);
        pManager->RequestJob(MakeJob("R", "B2", 0, "B"), false);
        CQoremuDoc opened;
        std::string strError;
        CQoremuDoc* pRun = RunOnAsSavedOrNot(doc, opened, bReopen, strError);
        ASSERT_NE(pRun, nullptr) << strError;
        auto* pM = dynamic_cast<CGLJobManager*>(pRun->FindElementByName("TM"));
        auto* pW = dynamic_cast<CGLInstructionListMan*>(pRun->FindElementByName("W"));
        ASSERT_NE(pM, nullptr);
        ASSERT_NE(pW, nullptr);
        ASSERT_EQ(LinesOf(*pW), std::vector<std::string>{"GOTO,B1,"});
        pW->GetPendingLines().clear();
        pM->RequestNextJob(pW);
        EXPECT_EQ(LinesOf(*pW), std::vector<std::string>{"GOTO,B2,"});
        EXPECT_EQ(Locations(pM->GetJobQueue()), std::vector<std::string>{"A1"});
    }
}

// Released by group: the count is that of the largest group; a worker asking with the fourth
// option on leaves out the groups other workers are on, unless only one group waits.
TEST(CGLJobManagerChoice, GroupReleaseCountsTheLargestGroupLeftToTheAskingWorker)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->SetContinuousJobCount(1);
    pManager->SetReleaseControl(1, 1, 1, 2);
    pManager->SetJobSelectOptions(0, 1);
    CGLInstructionListMan* pW1 = AddWorker(doc, pManager, "W1");
    AddWorker(doc, pManager, "W2");
    pManager->QueueJob(CGLJobManager::JobPtr(MakeJob("R", "L0", 0, "A")), false);
    ASSERT_TRUE(pManager->AssignQueuedJob(pW1)) << "W1 is now on group A";
    EXPECT_EQ(pManager->CountReadyJobs("W2"), 0) << "no jobs of any group yet";
    for (const char* psz : {"B", "A", "A"})
        pManager->QueueJob(CGLJobManager::JobPtr(MakeJob("R", "L", 0, psz)), false);
    struct
    {
        const char* pszWorker;
        int nReady;
    } const aCases[] = {
        {"W2", 0}, // only B is left to W2: one job, short of the two to release
        {"W1", 2}, // its own group A counts
        {"", 2},   // the step asks for no worker: the largest group
    };
    for (const auto& c : aCases)
        EXPECT_EQ(pManager->CountReadyJobs(c.pszWorker), c.nReady) << c.pszWorker;
}

// A group set on a manager goes on to every manager that follows its group, further along too;
// a chain that leads back shows the loop message once where it closes and stops there.
TEST(CGLJobManagerChoice, AGroupFollowsItsReferenceChainAndALoopIsReportedOnce)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    CGLJobManager* pA = AddManager(doc, "A");
    CGLJobManager* pB = AddManager(doc, "B");
    CGLJobManager* pC = AddManager(doc, "C");
    CGLJobManager* pD = AddManager(doc, "D");
    pB->SetGroupReferenceName("A");
    pC->SetGroupReferenceName("B");
    pD->SetJobRequestGroup("own");
    const CElementList all{pA, pB, pC, pD};
    pA->SetJobRequestGroupChain("G", {}, all);
    for (CGLJobManager* p : {pA, pB, pC})
        EXPECT_EQ(p->GetJobRequestGroup(), "G") << p->GetName();
    EXPECT_EQ(pD->GetJobRequestGroup(), "own") << "D follows nobody";
    EXPECT_EQ(messages.GetCount(), 0u);

    pA->SetGroupReferenceName("C"); // A follows C: the chain closes
    pA->SetJobRequestGroupChain("H", {}, all);
    for (CGLJobManager* p : {pA, pB, pC})
        EXPECT_EQ(p->GetJobRequestGroup(), "H") << p->GetName();
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_EQ(messages.GetMessages()[0].m_strText,
              qtext::Format(LoadResourceString(12341).c_str(), "B"));
}

// A manager that takes jobs from another gets the jobs that reach the other once it is
// connected; what the other already queued counts as ready for it only while the other has no
// first command list of its own, and its step hands out its own queue only.
TEST(CGLJobManagerChoice, ATakerCountsTheSourcesQueueOnlyWhenTheSourceHasNoOwnList)
{
    for (const bool bSourceList : {false, true})
    {
        SCOPED_TRACE(bSourceList ? "the source has its own list" : "the source has no list");
        CQoremuDoc doc;
        AddManager(doc, "R");
        CGLJobManager* pS = AddManager(doc, "S");
        CGLJobManager* pT = AddManager(doc, "T");
        if (bSourceList)
            pS->GetCommandList(1)->push_back("GOTO,@@Location");
        pT->GetCommandList(1)->push_back("GOTO,@@Location");
        CGLInstructionListMan* pW = AddWorker(doc, pT, "W");
        pS->RequestJob(MakeJob("R", "EARLY"), false);
        AddNamedConnectionPair("TakeJobConnect", pT, pS);
        pT->ResetForRun();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(pT->TransferStep(0.1f, 0, nullptr), 1);
        EXPECT_EQ(pT->CountReadyJobs(""), bSourceList ? 0 : 1);
        EXPECT_EQ(pT->GetJobCount(), bSourceList ? 0 : 1);
        EXPECT_TRUE(LinesOf(*pW).empty()) << "the early job is not taken from the source's queue";
        ASSERT_EQ(pS->GetJobQueue().size(), 1u);
        // A job that reaches the source now is offered to the taker, whose step hands it out;
        // it leaves the source's queue with it.
        pS->RequestJob(MakeJob("R", "LATE"), false);
        ASSERT_EQ(pT->GetJobQueue().size(), 1u);
        EXPECT_EQ(pT->TransferStep(0.1f, 0, nullptr), 1);
        EXPECT_EQ(LinesOf(*pW), std::vector<std::string>{"GOTO,LATE,"});
        ASSERT_EQ(pS->GetJobQueue().size(), 1u);
        EXPECT_EQ(pS->GetJobQueue()[0]->m_strLocation, "EARLY");
        RemoveNamedConnectionPair("TakeJobConnect", pT, pS);
    }
}

// Released by group, which jobs a second worker is given: with the count rule only a group that
// fills the release count, with the fourth option none of the group the first worker is on
// unless no other group waits.
TEST(CGLJobManagerChoice, AWorkerReleasedByGroupIsGivenAGroupThatFillsTheCountOrIsFree)
{
    struct
    {
        const char* pszCase;
        int bByCount, nCount, nOption4;
        std::vector<std::string> queued; // after W1 was given a job of group A
        const char* pszGiven;            // the location W2 is given
    } const aCases[] = {
        {"the count rule passes over a short group", 1, 2, 0, {"B", "A", "A"}, "A2"},
        {"the fourth option leaves A to W1", 0, 1, 1, {"A", "B"}, "B2"},
        {"unless only A waits", 0, 1, 1, {"A", "A"}, "A1"},
        {"without either the head", 0, 1, 0, {"A", "B"}, "A1"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "TM");
        pManager->GetCommandList(1)->push_back("GOTO,@@Location");
        pManager->SetReleaseControl(1, 1, c.bByCount, c.nCount);
        pManager->SetJobSelectOptions(0, c.nOption4);
        CGLInstructionListMan* pW1 = AddWorker(doc, pManager, "W1");
        CGLInstructionListMan* pW2 = AddWorker(doc, pManager, "W2");
        pManager->QueueJob(CGLJobManager::JobPtr(MakeJob("R", "A0", 0, "A")), false);
        ASSERT_TRUE(pManager->AssignQueuedJob(pW1));
        for (std::size_t i = 0; i < c.queued.size(); ++i)
            pManager->QueueJob(CGLJobManager::JobPtr(MakeJob(
                                   "R", c.queued[i] + std::to_string(i + 1), 0, c.queued[i])),
                               false);
        ASSERT_NE(pManager->CountReadyJobs("W2"), 0);
        ASSERT_TRUE(pManager->AssignQueuedJob(pW2));
        EXPECT_EQ(LinesOf(*pW2), std::vector<std::string>{std::string("GOTO,") + c.pszGiven + ","});
    }
}

// A new manager dresses the workers it makes with its worker defaults.
TEST(CGLJobManagerWorkers, AWorkerMadeByANewManagerHasTheWorkerDefaults)
{
    CQoremuDoc doc;
    CGLJobManager* pGen = AddManager(doc, "GEN");
    pGen->SetManAutoGen(1);
    pGen->GetCommandList(1)->push_back("WAIT,1");
    pGen->RequestJob(MakeJob("R", "L"), false);
    pGen->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(pGen->GetBusyWorkers().size(), 1u);
    auto* pW = dynamic_cast<CGLInstructionListMan*>(pGen->GetBusyWorkers()[0]);
    ASSERT_NE(pW, nullptr);
    const struct
    {
        const char* pszSetting;
        float fValue, fDefault;
    } aSettings[] = {
        {"speed", pW->GetSpeed(), 1.1f},
        {"quarter-turn time", pW->GetTurnTime(), 1.0f},
        {"capacity", static_cast<float>(pW->GetPickingCapacity()), 1.0f},
        {"fork pallet transfer speed", pW->GetForkPalletTransferSpeed(), 1.1f},
        {"smoothing", static_cast<float>(pW->GetSmoothing()), 1.0f},
        {"smoothing length", pW->GetSmoothingLength(), 1.2f},
        {"pick-up time", pW->GetPickTime(), 1.0f},
        {"deliver time", pW->GetDeliverTime(), 1.0f},
        {"fork speed", pW->GetForkSpeed(), 1.3f},
        {"running turn", static_cast<float>(pW->GetRunningTurn()), 1.0f},
        {"penalty time", static_cast<float>(pW->GetUsePenaltyTime()), 0.0f},
        {"street groups", static_cast<float>(pW->GetEnableStreetGroup()), 1.0f},
        {"fork height", pW->GetForkHeight(), 2.0f},
        {"x scale", pW->GetElementScaleX(), 1.0f},
        {"y scale", pW->GetElementScaleY(), 1.0f},
        {"z scale", pW->GetElementScaleZ(), 1.0f},
        {"x length", pW->GetFigureLength(0), 0.0f},
        {"y length", pW->GetFigureLength(1), 0.0f},
        {"z length", pW->GetFigureLength(2), 0.0f},
        {"avoidance length", pW->GetAvoidanceLength(), 0.64f},
        {"HT", static_cast<float>(pW->GetHasHT()), 0.0f},
        {"colour 4 red", pW->GetColour4R(), 0.9f},
        {"colour 4 green", pW->GetColour4G(), 0.2f},
        {"colour 4 blue", pW->GetColour4B(), 0.2f},
        {"model", static_cast<float>(pW->GetUseModel()), 0.0f},
    };
    for (const auto& s : aSettings)
        EXPECT_FLOAT_EQ(s.fValue, s.fDefault) << s.pszSetting;
    EXPECT_EQ(pW->GetModel(), nullptr);
    EXPECT_EQ(pGen->GetWorkerModelFile(), "man.3ds");
}
