// 100 job managers with 10 instruction-list workers each. Idle: nothing queued, every worker
// waiting; figures: time per manager in one sub-step and heap allocations per sub-step (an idle
// manager should make none). Dispatch: every manager receives a job request, its step hands the
// job to a worker as instruction lines, and the worker is handed back; figure: jobs dispatched
// per second (request to the worker's lines).
#include "bench/loop/AllocationCount.h"
#include "control/jobs/GLJobManager.h"
#include "control/jobs/GLPickingHojyuuJM.h"
#include "data/JobRecords.h"
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "kernel/Message.h"
#include "workers/GLInstructionListMan.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace
{
constexpr int kManagers = 100;
constexpr int kWorkers = 10;
constexpr float kSubStep = 0.05f;

// A job manager of the given class added to the document, initialised, of the given group (none:
// the default's), not yet reset for the run.
template <class TManager = CGLJobManager>
TManager* AddManager(CQoremuDoc& doc, std::string strName, const std::string& strGroup = {})
{
    auto* pManager = new TManager;
    pManager->m_strName = std::move(strName);
    pManager->SetDocument(&doc);
    doc.AddElement(pManager, true);
    pManager->InitializeElement();
    if (!strGroup.empty())
        pManager->SetJobRequestGroup(strGroup);
    return pManager;
}

// n jobs at location "L" requested of pManager for strRequester, of the given group and detail
// type; with bStep the manager steps after each request.
void RequestJobs(CGLJobManager* pManager, const std::string& strRequester, int n,
                 const std::string& strGroup = {}, int nDetailType = 0, bool bStep = false)
{
    for (int k = 0; k < n; ++k)
    {
        auto* pJob = new CJobInfo;
        pJob->m_strRequesterName = strRequester;
        pJob->m_strLocation = "L";
        pJob->m_strJobRequestGroup = strGroup;
        pJob->m_nDetailType = nDetailType;
        pManager->RequestJob(pJob, false);
        if (bStep)
            pManager->TransferStep(kSubStep, 0, nullptr);
    }
}

struct CManagerField
{
    CManagerField()
    {
        RegisterAllClasses();
        for (int i = 0; i < kManagers; ++i)
        {
            auto* pManager = AddManager(doc, "JM_" + std::to_string(i));
            pManager->GetCommandList(1)->assign({"GOTO,@@JobRequestDeviceName", "WAIT,2"});
            for (int k = 0; k < kWorkers; ++k)
            {
                auto* pWorker = new CGLInstructionListMan;
                pWorker->m_strName = pManager->m_strName + "_W" + std::to_string(k);
                pWorker->SetDocument(&doc);
                doc.AddElement(pWorker, true);
                AddNamedConnectionPair("WorkerLink", pManager, pWorker);
                pWorker->SetWorkerLinkName(pManager->m_strName);
            }
            pManager->ResetForRun();
            managers.push_back(pManager);
        }
    }
    CQoremuDoc doc;
    std::vector<CGLJobManager*> managers;
};

// Steps every manager once before counting, then once per iteration: time per manager and
// sub-step under pszTimeName, and heap allocations per sub-step.
void StepAndCount(benchmark::State& state, const std::vector<CGLJobManager*>& managers,
                  const char* pszTimeName)
{
    for (CGLJobManager* p : managers)
        p->TransferStep(kSubStep, 0, nullptr);
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        for (CGLJobManager* p : managers)
            p->TransferStep(kSubStep, 0, nullptr);
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    state.counters[pszTimeName] =
        benchmark::Counter(static_cast<double>(nSubSteps * static_cast<long long>(managers.size())),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
}

void BM_JobManagerIdle(benchmark::State& state)
{
    CManagerField field;
    StepAndCount(state, field.managers, "ns_per_idle_manager_substep");
}

void BM_JobManagerDispatch(benchmark::State& state)
{
    CManagerField field;
    long long nJobs = 0;
    for (auto _ : state)
    {
        for (CGLJobManager* p : field.managers)
        {
            RequestJobs(p, p->m_strName, 1, {}, 0, true);
            // The worker is done at once: its lines are dropped and it goes home.
            if (p->GetBusyWorkers().empty())
                continue;
            CGLElement* pWorker = p->GetBusyWorkers().back();
            static_cast<CGLInstructionListMan*>(pWorker)->GetPendingLines().clear();
            p->ReturnWorker(pWorker, false);
            ++nJobs;
        }
    }
    state.counters["jobs_per_second"] =
        benchmark::Counter(static_cast<double>(nJobs), benchmark::Counter::kIsRate);
}
} // namespace

// Every worker busy, jobs waiting in the queue, and the target-load checks on: each sub-step
// counts the selectable jobs afresh; figures: time per manager in one sub-step and heap
// allocations per sub-step (a count should make none).
void BM_JobManagerWaitingWithTargetChecks(benchmark::State& state)
{
    CManagerField field;
    for (CGLJobManager* p : field.managers)
    {
        p->SetTargetChecks(1 | 4, 0, 1, 100, 100);
        RequestJobs(p, p->m_strName, kWorkers + 5, {}, 0, true);
    }
    StepAndCount(state, field.managers, "ns_per_manager_substep");
}

// Every manager takes jobs from a partner (a TakeJobConnect) whose queue holds five jobs of
// another job-request group: each sub-step the idle manager asks the partner for jobs it may
// take and finds none; figures: time per asking manager in one sub-step and heap allocations per
// sub-step (asking should make none).
void BM_JobManagerAskingAPartnerForJobs(benchmark::State& state)
{
    CManagerField field;
    std::vector<CGLJobManager*> askers;
    for (CGLJobManager* pAsker : field.managers)
    {
        auto* pPartner = AddManager(field.doc, pAsker->m_strName + "_PARTNER_OF_ANOTHER_GROUP",
                                    "PARTNER_GROUP_OF_LONG_NAME");
        pPartner->ResetForRun();
        pAsker->SetJobRequestGroup("ASKER_GROUP_[0-9]");
        AddNamedConnectionPair("TakeJobConnect", pAsker, pPartner);
        RequestJobs(pPartner, pPartner->m_strName, 5, "PARTNER_GROUP_OF_LONG_NAME");
        askers.push_back(pAsker);
    }
    StepAndCount(state, askers, "ns_per_asking_manager_substep");
}

BENCHMARK(BM_JobManagerIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JobManagerWaitingWithTargetChecks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JobManagerAskingAPartnerForJobs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JobManagerDispatch)->Unit(benchmark::kMicrosecond);

// As BM_JobManagerWaitingWithTargetChecks, with a target device of a job-request group too long
// to be kept inside a text connected to every manager and the waiting jobs of that group: each
// sub-step tests every waiting job against the device's group; figures: time per manager in one
// sub-step and heap allocations per sub-step (the test should make none).
void BM_JobManagerWaitingOnTargetsOfALongGroup(benchmark::State& state)
{
    const std::string strGroup = "TARGET_GROUP_OF_A_LONG_NAME";
    CManagerField field;
    for (CGLJobManager* p : field.managers)
    {
        auto* pTarget = AddManager(field.doc, p->m_strName + "_TARGET", strGroup);
        pTarget->ResetForRun();
        AddNamedConnectionPair("TargetDeviceConnect1", p, pTarget);
        p->SetTargetChecks(1 | 4, 0, 0, 100, 100);
        RequestJobs(p, p->m_strName, kWorkers + 5, strGroup, 0, true);
    }
    StepAndCount(state, field.managers, "ns_per_manager_substep");
}
BENCHMARK(BM_JobManagerWaitingOnTargetsOfALongGroup)->Unit(benchmark::kMicrosecond);

// 100 picking and replenishment managers with empty queues, each taking jobs from a partner (a
// TakeJobConnect) of its own group whose queue holds five jobs of the given detail type and of
// another group (so they were not offered to it when they came), and no worker.
std::vector<CGLJobManager*> PickingManagersWithPartners(CQoremuDoc& doc, int nDetailType)
{
    RegisterAllClasses();
    std::vector<CGLJobManager*> managers;
    for (int i = 0; i < kManagers; ++i)
    {
        auto* pPicker = AddManager<CGLPickingHojyuuJM>(doc, "PJM_" + std::to_string(i), "PICKING");
        pPicker->ResetForRun();
        auto* pPartner = AddManager(doc, pPicker->m_strName + "_PARTNER", "PICKING");
        pPartner->ResetForRun();
        AddNamedConnectionPair("TakeJobConnect", pPicker, pPartner);
        RequestJobs(pPartner, pPartner->m_strName, 5, "REPLENISHING", nDetailType);
        managers.push_back(pPicker);
    }
    return managers;
}

// Plain jobs: each sub-step the manager looks at the first job the partner offers it to count
// its ready jobs; figures: time per manager in one sub-step and heap allocations per sub-step
// (the look should make none).
void BM_PickingManagerLookingAtAPartnersJobs(benchmark::State& state)
{
    CQoremuDoc doc;
    StepAndCount(state, PickingManagersWithPartners(doc, 0), "ns_per_manager_substep");
}
BENCHMARK(BM_PickingManagerLookingAtAPartnersJobs)->Unit(benchmark::kMicrosecond);

// Picking jobs (detail type 1), which wait for a worker: each sub-step the manager counts its
// own jobs among those the partner offers it; figures as above (the count should make no
// allocation).
void BM_PickingManagerCountingAPartnersPickingJobs(benchmark::State& state)
{
    CQoremuDoc doc;
    StepAndCount(state, PickingManagersWithPartners(doc, 1), "ns_per_manager_substep");
}
BENCHMARK(BM_PickingManagerCountingAPartnersPickingJobs)->Unit(benchmark::kMicrosecond);

// 100 job managers whose ten workers are all busy while more jobs wait, each connected by a
// HelpConnect to a partner manager with no job and no waiting worker: each sub-step the manager
// looks for a worker it could borrow through its partner and finds none; figures: time per
// manager in one sub-step and heap allocations per sub-step (the search should make none).
void BM_JobManagerLookingForAWorkerToBorrow(benchmark::State& state)
{
    CManagerField field;
    for (CGLJobManager* p : field.managers)
    {
        auto* pPartner = AddManager(field.doc, p->m_strName + "_HELPER");
        pPartner->ResetForRun();
        AddNamedConnectionPair("HelpConnect", p, pPartner);
        RequestJobs(p, p->m_strName, kWorkers + 5, {}, 0, true);
    }
    StepAndCount(state, field.managers, "ns_per_manager_substep");
}
BENCHMARK(BM_JobManagerLookingForAWorkerToBorrow)->Unit(benchmark::kMicrosecond);
