/*
 * Checks how a job router spreads requests over the receivers linked to it, judged by queue
 * lengths, job fields and the name of the next target. SRouterLine builds a document with one
 * router and its managers; a test then requests a job and calls the router's step itself, since no
 * simulation clock runs here. Route repeats that pair and turns the growth of the managers' queues
 * into a string such as "ABAB". Later tests cover what outlives a step: the run reset, versioned
 * records, a model saved and reopened, and type defaults held in a profile file.
 */
#include "../../support/LoadedObjects.h"
#include "../../support/OpenedModel.h"
#include "JobManagerTestKit.h"
#include "control/jobs/GLJobRequestRouter.h"
#include "devices/RegisterAllClasses.h"
#include "elements/ElementProperty.h"
#include "platform/Archive.h"
#include "platform/Profile.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
// A load that carries a batch ID.
class CBatchLoad : public CGLElement
{
public:
    void SetBatchID(const std::string& s) override { m_strBatch = s; }
    const std::string& GetBatchID() override { return m_strBatch; }
    // GetBatchID returns a reference, so the text must live as long as the element; this field is
    // that storage.
    std::string m_strBatch;
};

// A router with the managers it feeds on "JobRequestConnect1", in the given order.
struct SRouterLine
{
    // The raw pointers below refer to elements in this document. A case that deletes one must also
    // drop it from managers, because Route dereferences every entry.
    CQoremuDoc doc;
    CGLJobRequestRouter* pRouter = nullptr;
    std::vector<CGLJobManager*> managers;

    explicit SRouterLine(const std::vector<std::string>& names)
    {
        RegisterJobRequestRouterClasses(CRuntimeRegistry::Global());
        pRouter = AddNamedElement<CGLJobRequestRouter>(doc, "JR");
        for (const std::string& s : names)
        {
            managers.push_back(AddManager(doc, s));
            // The sender comes first and the receiver second. Links are made in the order of
            // names, so an index in managers matches the place in the rotation.
            AddNamedConnectionPair("JobRequestConnect1", pRouter, managers.back());
        }
    }
    // The answer is 1 when a job was handed on and 0 when there was no receiver to take it.
    int Step() { return pRouter->TransferStep(0.1f, 0, nullptr); }
    // The manager each job went to, step by step, for n jobs.
    std::string Route(int n)
    {
        // Starting sizes are taken first so that jobs left by an earlier Route call are not
        // counted again.
        std::vector<std::size_t> before;
        for (CGLJobManager* p : managers)
            before.push_back(p->GetJobQueue().size());
        std::string out;
        for (int i = 0; i < n; ++i)
        {
            // One request is paired with one step. A job that is not forwarded stays in the router
            // and adds no letter, so the result can be shorter than n.
            pRouter->RequestJob(MakeJob("REQ", "L" + std::to_string(i)), false);
            Step();
            for (std::size_t m = 0; m < managers.size(); ++m)
                if (managers[m]->GetJobQueue().size() > before[m])
                {
                    // The name is read at this moment, so a manager renamed between two calls
                    // would show up under its new name.
                    out += managers[m]->GetName();
                    before[m] = managers[m]->GetJobQueue().size();
                }
        }
        return out;
    }
};
} // namespace

TEST(CGLJobRequestRouter, DefaultsAndProperties)
{
    SRouterLine line({});
    CGLJobRequestRouter& r = *line.pRouter;
    EXPECT_FLOAT_EQ(r.GetLength(), 0.5f);
    EXPECT_FLOAT_EQ(r.GetWidth(), 0.5f);
    EXPECT_FLOAT_EQ(r.GetHeight(), 0.2f);
    EXPECT_FLOAT_EQ(r.GetColor1G(), 0.4f);
    EXPECT_EQ(r.GetRoutingPattern(), 0);
    EXPECT_EQ(r.GetAddPriorityLevel(), 0);
    EXPECT_EQ(r.HasProfileDefaults(), 1);
    CPropertyList list;
    r.AddClassProperties(list);
    std::vector<std::string> names;
    for (const auto& p : list)
        names.push_back(p->GetName());
    // Comparing the last four names as a list checks their order as well as their presence. The
    // subtraction needs a list of at least four properties.
    const std::vector<std::string> tail(names.end() - 4, names.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"AddPriorityLevel", "RoutingPattern",
                                              "ForceRoutingMode", "CompareBatchID"}));
    EXPECT_EQ(std::count(names.begin(), names.end(), "Form"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Color2R"), 0);
}

TEST(CGLJobRequestRouter, WithoutReceiversJobsQueueAndTheStepAnswersZero)
{
    SRouterLine line({});
    for (int i = 0; i < 3; ++i)
    {
        line.pRouter->RequestJob(MakeJob("REQ", "L"), false);
        // A step without receivers must not lose the job: after three rounds all three are still
        // queued.
        EXPECT_EQ(line.Step(), 0);
    }
    EXPECT_EQ(line.pRouter->GetQueueLength(), 3u);
}

TEST(CGLJobRequestRouter, RoundRobinRotatesAndRestartsAfterARefusal)
{
    SRouterLine line({"A", "B"});
    EXPECT_EQ(line.Route(4), "ABAB");
    // B is refused for one step: that job goes to A and the rotation starts again from A.
    line.pRouter->GetExclusionMap()["B"] = "true";
    EXPECT_EQ(line.Route(1), "A");
    // After an ordinary turn at A the next name would be B. With B excluded it is A again, which
    // is why the next three jobs run A, B, A and not B, A, B.
    EXPECT_EQ(line.pRouter->GetNextTargetName(), "A");
    // Entries in the map outlast a step, so B would stay refused if the test did not clear them.
    line.pRouter->GetExclusionMap().clear();
    EXPECT_EQ(line.Route(3), "ABA");
}

// The router keeps its receivers between steps: what happens to them after one job went to A
// counts from the next job, and a receiver is excluded by the name it has then.
TEST(CGLJobRequestRouter, ReceiversChangedBetweenStepsCountFromTheNextJob)
{
    struct
    {
        const char* pszCase;
        std::function<void(SRouterLine&)> change;
        // Route expected for the two jobs after the change. The first job went to A, so the
        // unchanged line goes on with B and then A.
        const char* pszRoute;
    } const aCases[] = {
        {"nothing changed", [](SRouterLine&) {}, "BA"},
        {"B unlinked",
         [](SRouterLine& l)
         { RemoveNamedConnectionPair("JobRequestConnect1", l.pRouter, l.managers[1]); },
         "AA"},
        {"B deleted",
         [](SRouterLine& l)
         {
             l.doc.RemoveElement(l.managers[1], 1);
             // The deleted manager must leave the vector too, or the next Route call would read a
             // dangling pointer.
             l.managers.pop_back();
         },
         "AA"},
        {"C linked",
         [](SRouterLine& l)
         {
             // C joins behind B, so the rotation that stood at B goes on to C before it returns to
             // A.
             l.managers.push_back(AddManager(l.doc, "C"));
             AddNamedConnectionPair("JobRequestConnect1", l.pRouter, l.managers.back());
         },
         "BC"},
        {"B renamed to an excluded name", [](SRouterLine& l) { l.managers[1]->Rename("X", 0); },
         "AA"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        SRouterLine line({"A", "B"});
        // No manager is called X until the last case renames B, so the entry has no effect in the
        // others.
        line.pRouter->GetExclusionMap()["X"] = "true";
        EXPECT_EQ(line.Route(1), "A");
        c.change(line);
        EXPECT_EQ(line.Route(2), c.pszRoute);
    }
}

TEST(CGLJobRequestRouter, PatternsOtherThanTheKnownOnesForwardNothing)
{
    SRouterLine line({"A", "B"});
    // An unknown pattern neither falls back to round robin nor drops the job: all three requests
    // remain queued.
    line.pRouter->SetRoutingPattern(3);
    EXPECT_EQ(line.Route(3), "");
    EXPECT_EQ(line.pRouter->GetQueueLength(), 3u);
}

TEST(CGLJobRequestRouter, RandomPatternReachesEveryCandidate)
{
    SRouterLine line({"A", "B"});
    line.pRouter->SetRoutingPattern(1);
    // If both managers are equally likely, the chance that 40 jobs miss one of them is 2 / 2^40,
    // about 2 in 10^12, so a failure here points to the choice and not to bad luck.
    const std::string s = line.Route(40);
    EXPECT_EQ(s.size(), 40u);
    EXPECT_NE(s.find('A'), std::string::npos);
    EXPECT_NE(s.find('B'), std::string::npos);
}

TEST(CGLJobRequestRouter, NearestPatternMeasuresOnTheFloorOnly)
{
    struct
    {
        // The middle value of each position is the height. In the first case both floor distances
        // are 5 (3-4-5 triangles); in the second A is 5 away and B about 1.41, although B is 50
        // up.
        float ax, ah, ay, bx, bh, by;
        const char* pszExpected;
    } const aCases[] = {
        {3, 0, 4, -4, 9, 3, "A"}, // equally near, B only higher: the first wins
        {3, 0, 4, 1, 50, 1, "B"}, // B nearer on the floor, however high
        {-1, 0, 0, 0, 0, 2, "A"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszExpected);
        SRouterLine line({"A", "B"});
        // The name must be REQ, the requester that Route writes into its jobs, because the
        // distance is measured from that element. It stands at the origin, so each manager's
        // coordinates give its distance directly.
        auto* pRequester = AddNamedElement<CGLElement>(line.doc, "REQ");
        pRequester->SetPosition(0.0f, 0.0f, 0.0f);
        line.managers[0]->SetPosition(c.ax, c.ah, c.ay);
        line.managers[1]->SetPosition(c.bx, c.bh, c.by);
        line.pRouter->SetRoutingPattern(2);
        // Two jobs are sent to show that this pattern does not rotate: both go to the same
        // manager.
        EXPECT_EQ(line.Route(2), std::string(c.pszExpected) + c.pszExpected);
    }
}

TEST(CGLJobRequestRouter, BatchComparisonAndForcedRouting)
{
    struct
    {
        const char* pszLoad; // load element the job names ("" names none)
        int bForce;
        const char* pszExpected;
    } const aCases[] = {
        {"LOAD", 0, "B"}, // batch X matches B only
        {"LOAD", 1, "A"}, // forced: every manager is a candidate
        {"GONE", 0, ""},  // a vanished load matches no manager
        {"GONE", 1, "A"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::string(c.pszLoad) + std::to_string(c.bForce));
        SRouterLine line({"A", "B"});
        auto* pLoad = AddNamedElement<CBatchLoad>(line.doc, "LOAD");
        pLoad->SetBatchID("X");
        line.managers[0]->SetBatchID("Y");
        line.managers[1]->SetBatchID("X");
        line.pRouter->SetCompareBatchID(1);
        line.pRouter->SetForceRoutingMode(c.bForce);
        // The job is built here and not through Route, because it needs a load name before it is
        // requested.
        CJobInfo* pJob = MakeJob("REQ", "L");
        pJob->m_strLoadName = c.pszLoad;
        line.pRouter->RequestJob(pJob, false);
        line.Step();
        std::string s;
        for (CGLJobManager* p : line.managers)
            if (!p->GetJobQueue().empty())
                s += p->GetName();
        EXPECT_EQ(s, c.pszExpected);
    }
}

// A holds a job ready to hand out, B nothing. Whether A takes one more depends on the document's
// operation mode and on whether a worker waits at it; forced routing gives it the job regardless.
TEST(CGLJobRequestRouter, ABusyManagerIsACandidateAsTheModeAndItsWaitingWorkersSay)
{
    struct
    {
        int nMode;
        bool bWorkerWaits;
        int bForce;
        const char* pszReceiver;
    } const aCases[] = {
        {0, true, 0, "B"},  {1, true, 0, "A"}, {0, false, 0, "A"},
        {1, false, 0, "B"}, {0, true, 1, "A"}, {1, false, 1, "A"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.nMode) + (c.bWorkerWaits ? " waiting" : " none") +
                     (c.bForce ? " forced" : ""));
        SRouterLine line({"A", "B"});
        line.doc.GetRecord().m_nDocSetting = c.nMode;
        line.pRouter->SetForceRoutingMode(c.bForce);
        CGLJobManager* pA = line.managers[0];
        if (c.bWorkerWaits)
            AddWorker(line.doc, pA, "W1");
        pA->ResetForRun(); // its worker, if it has one, waits
        ASSERT_EQ(pA->GetWaitingWorkers().size(), c.bWorkerWaits ? 1u : 0u);
        // The held job goes straight into A's queue and not through the router, so the rotation
        // still starts at A.
        pA->QueueJob(CGLJobManager::JobPtr(MakeJob("REQ", "held")), false);
        // Guards the setup: A must really have a job ready, or the cases would not test a busy
        // manager.
        ASSERT_GT(pA->CountReadyJobs(""), 0);
        line.pRouter->RequestJob(MakeJob("REQ", "L"), false);
        line.Step();
        std::string strReceiver;
        // The held job counts as one, so a size of 2 means that A received the new job. B started
        // empty and needs just 1.
        if (pA->GetJobQueue().size() == 2u)
            strReceiver += "A";
        if (line.managers[1]->GetJobQueue().size() == 1u)
            strReceiver += "B";
        EXPECT_EQ(strReceiver, c.pszReceiver);
    }
}

TEST(CGLJobRequestRouter, PrioritiesRiseOncePerRouterAndAtHeadJobsGoFirst)
{
    SRouterLine line({});
    auto* pSecond = AddNamedElement<CGLJobRequestRouter>(line.doc, "JR2");
    CGLJobManager* pManager = AddManager(line.doc, "M");
    // The routers form a chain, JR to JR2 to M, and each has to be stepped separately.
    AddNamedConnectionPair("JobRequestConnect1", line.pRouter, pSecond);
    AddNamedConnectionPair("JobRequestConnect1", pSecond, pManager);
    line.pRouter->SetAddPriorityLevel(2);
    pSecond->SetAddPriorityLevel(3);
    line.pRouter->RequestJob(MakeJob("REQ", "tail", 1), false);
    // This job is requested second but placed at the head, so it overtakes "tail", which stays in
    // the first router after the single step.
    line.pRouter->RequestJob(MakeJob("REQ", "head", 1), true);
    EXPECT_EQ(line.Step(), 1);
    EXPECT_EQ(pSecond->GetQueueLength(), 1u);
    EXPECT_EQ(pSecond->GetQueuedJob(0)->m_strLocation, "head");
    pSecond->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(pManager->GetJobQueue().size(), 1u);
    EXPECT_EQ(pManager->GetJobQueue()[0]->m_strLocation, "head");
    // The job starts at priority 1 and gains 2 in the first router and 3 in the second: 1 + 2 + 3
    // = 6.
    EXPECT_EQ(pManager->GetJobQueue()[0]->m_nPriority, 6);
}

TEST(CGLJobRequestRouter, RunResetDropsTheQueueAndKeepsTheRotation)
{
    SRouterLine line({"A", "B"});
    line.Route(1);
    // The unknown pattern holds the next two jobs back, which fills the queue for the reset
    // without moving the rotation on from B.
    line.pRouter->SetRoutingPattern(3);
    line.Route(2);
    line.pRouter->GetExclusionMap()["A"] = "true";
    EXPECT_EQ(line.pRouter->ResetForRun(), 1);
    EXPECT_EQ(line.pRouter->GetQueueLength(), 0u);
    // The reset clears the exclusions along with the queue, while the next target is still B, as
    // it was after the first job.
    EXPECT_TRUE(line.pRouter->GetExclusionMap().empty());
    EXPECT_EQ(line.pRouter->GetNextTargetName(), "B");
}

TEST(CGLJobRequestRouter, RecordsRoundTripAndOlderOnesKeepDefaults)
{
    struct
    {
        int nVersion;
        int nPriorityRead, nCompareRead;
        std::size_t nQueueRead;
    } const aCases[] = {{3, 4, 1, 2}, {2, 4, 0, 0}, {1, 0, 0, 0}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nVersion);
        SRouterLine line({"A"});
        CGLJobRequestRouter& r = *line.pRouter;
        r.SetRoutingPattern(2);
        r.SetAddPriorityLevel(4);
        r.SetCompareBatchID(1);
        r.RequestJob(MakeJob("REQ", "first"), false);
        r.RequestJob(MakeJob("REQ", "second"), false);
        r.GetExclusionMap()["X"] = "true";
        // Makes the router write itself in the older layout, so old records can be produced
        // without stored files.
        r.SetRecordVersion(c.nVersion);
        CArchive out;
        out.WriteObject(&r);
        CArchive in(out.GetBuffer());
        std::unique_ptr<CGLJobRequestRouter> pCopy(
            dynamic_cast<CGLJobRequestRouter*>(in.ReadObject(RUNTIME_CLASS(CGLJobRequestRouter))));
        LeaveLoadedToTest(in, {pCopy.get()});
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(pCopy->GetRoutingPattern(), 2);
        EXPECT_EQ(pCopy->GetAddPriorityLevel(), c.nPriorityRead);
        EXPECT_EQ(pCopy->GetCompareBatchID(), c.nCompareRead);
        // A fatal check, because the block below reads the queued job at index 1.
        ASSERT_EQ(pCopy->GetQueueLength(), c.nQueueRead);
        if (c.nQueueRead > 0)
        {
            EXPECT_EQ(pCopy->GetQueuedJob(1)->m_strLocation, "second");
            EXPECT_EQ(pCopy->GetExclusionMap().count("X"), 1u);
        }
    }
    SRouterLine line({});
    // Writing a version above the known one goes through; the refusal comes on reading, as an
    // exception.
    line.pRouter->SetRecordVersion(CGLJobRequestRouter::ROUTER_VERSION + 1);
    CArchive out;
    out.WriteObject(line.pRouter);
    CArchive in(out.GetBuffer());
    EXPECT_THROW(in.ReadObject(RUNTIME_CLASS(CGLJobRequestRouter)), CArchiveException);
    LeaveLoadedToTest(in);
}

// Saved after a job went to A, with two jobs still queued, the model reopened routes on as the
// unsaved one does: the queued jobs go to B and then A, in their order.
TEST(CGLJobRequestRouter, AModelSavedMidRunRoutesOnWhereItStopped)
{
    SRouterLine line({"A", "B"});
    EXPECT_EQ(line.Route(1), "A");
    // These two are requested without a step, so they are still in the router's queue when the
    // model is saved.
    line.pRouter->RequestJob(MakeJob("REQ", "second"), false);
    line.pRouter->RequestJob(MakeJob("REQ", "third"), false);
    CQoremuDoc opened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(line.doc, opened, strError)) << strError;
    for (CQoremuDoc* pDoc : {&line.doc, &opened})
    {
        SCOPED_TRACE(pDoc == &opened ? "reopened" : "unsaved");
        // Elements are looked up by name in each document, since the pointers in line belong to
        // the unsaved model alone.
        auto* pRouter = dynamic_cast<CGLJobRequestRouter*>(pDoc->FindElementByName("JR"));
        auto* pA = dynamic_cast<CGLJobManager*>(pDoc->FindElementByName("A"));
        auto* pB = dynamic_cast<CGLJobManager*>(pDoc->FindElementByName("B"));
        ASSERT_TRUE(pRouter != nullptr && pA != nullptr && pB != nullptr);
        // A's count is taken per document, so the later check measures growth and does not depend
        // on what A already held.
        const std::size_t nA = pA->GetJobQueue().size();
        pRouter->TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(pB->GetJobQueue().size(), 1u);
        EXPECT_EQ(pB->GetJobQueue()[0]->m_strLocation, "second");
        pRouter->TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(pA->GetJobQueue().size(), nA + 1);
        EXPECT_EQ(pA->GetJobQueue().back()->m_strLocation, "third");
        EXPECT_EQ(pRouter->GetQueueLength(), 0u);
    }
}

// A request given as its parts joins the tail of the queue with the requester's name, the second
// text, the command list and the load's name (and the load's bar code), and is routed in turn.
TEST(CGLJobRequestRouter, ARequestGivenAsItsPartsQueuesAtTheTail)
{
    SRouterLine line({"A"});
    CGLElement* pLoad = AddNamedElement<CGLElement>(line.doc, "BOX1");
    pLoad->SetBarCode("4711");
    AddNamedElement<CGLElement>(line.doc, "CV");
    line.pRouter->RequestJob(MakeJob("REQ", "first"), false);
    line.pRouter->RequestJobRecord("CV", "S2", 2, pLoad);
    ASSERT_EQ(line.pRouter->GetQueueLength(), 2u);
    // Each step hands on one job, so two are needed to bring both to A.
    line.Step();
    line.Step();
    const auto& queue = line.managers[0]->GetJobQueue();
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0]->m_strLocation, "first");
    const CJobInfo& job = *queue[1];
    EXPECT_EQ(job.m_strRequesterName, "CV");
    EXPECT_EQ(job.m_strLocation, "S2");
    EXPECT_EQ(job.m_nJobKind, 2);
    EXPECT_EQ(job.m_strLoadName, "BOX1");
    EXPECT_EQ(job.m_strBarCode, "4711");
}

// A new router fills an empty "JobRequestRouter" section from its built-in size and colour
// (colours as 0 to 255 without fraction) and takes what the section holds next time.
TEST(CGLJobRequestRouter, TypeDefaultsComeFromTheJobRequestRouterSection)
{
    // The process ID keeps test processes running at the same time from sharing one file.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("qoremu_router_profile_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string strFile = (dir / "types.ini").string();
    std::filesystem::remove(strFile);
    // Values cached by routers built earlier in this process must go before the new file is used,
    // or they could hide its contents.
    FlushProfileCache();
    SetProfileFileName(strFile);
    {
        // Constructing the router is what writes the section. Green, for example, is 0.4 * 255 =
        // 102.
        CGLJobRequestRouter fresh;
        const std::pair<const char*, const char*> written[] = {
            {"Length", "0.500000"}, {"Height", "0.200000"},   {"Width", "0.500000"},
            {"Color_1_Red", "76"},  {"Color_1_Green", "102"}, {"Color_1_Blue", "51"}};
        for (const auto& [pszKey, pszValue] : written)
            EXPECT_EQ(GetProfileString(strFile, "JobRequestRouter", pszKey, ""), pszValue)
                << pszKey;
    }
    WriteProfileString(strFile, "JobRequestRouter", "Width", "1.5");
    WriteProfileString(strFile, "JobRequestRouter", "Color_1_Blue", "255");
    {
        // The changed keys win, with blue read back as 255 / 255 = 1.0, and Length keeps the value
        // the first router wrote.
        CGLJobRequestRouter router;
        EXPECT_FLOAT_EQ(router.GetWidth(), 1.5f);
        EXPECT_FLOAT_EQ(router.GetLength(), 0.5f);
        EXPECT_FLOAT_EQ(router.GetColor1B(), 1.0f);
    }
    // The file name and the cache outlive this test, so both are reset before the directory goes;
    // routers built later must not use the deleted file. The checks above are non-fatal, so a
    // failed one still reaches this cleanup.
    SetProfileFileName({});
    FlushProfileCache();
    std::filesystem::remove_all(dir);
}
