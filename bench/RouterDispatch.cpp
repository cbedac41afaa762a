// A job-request router in front of 10 job managers (round robin). Routing: a request enters the
// router and its step hands it to the next manager; figure: jobs routed per second. Idle: the
// router's step with nothing queued; figures: time per step and heap allocations per step (an
// idle router should make none).
#include "bench/loop/AllocationCount.h"
#include "control/jobs/GLJobManager.h"
#include "control/jobs/GLJobRequestRouter.h"
#include "data/JobRecords.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

void RegisterAllClasses();

namespace
{
constexpr int kManagers = 10;
constexpr float kSubStep = 0.05f;

struct CRouterField
{
    CRouterField()
    {
        RegisterAllClasses();
        pRouter = new CGLJobRequestRouter;
        pRouter->m_strName = "JR";
        pRouter->SetDocument(&doc);
        doc.AddElement(pRouter, true);
        for (int i = 0; i < kManagers; ++i)
        {
            auto* pManager = new CGLJobManager;
            pManager->m_strName = "JM_" + std::to_string(i);
            pManager->SetDocument(&doc);
            doc.AddElement(pManager, true);
            pManager->InitializeElement();
            AddNamedConnectionPair("JobRequestConnect1", pRouter, pManager);
            managers.push_back(pManager);
        }
    }
    CQoremuDoc doc;
    CGLJobRequestRouter* pRouter = nullptr;
    std::vector<CGLJobManager*> managers;
};

void BM_RouterDispatch(benchmark::State& state)
{
    CRouterField field;
    long long nJobs = 0;
    for (auto _ : state)
    {
        auto* pJob = new CJobInfo;
        pJob->m_strRequesterName = "REQ";
        field.pRouter->RequestJob(pJob, false);
        nJobs += field.pRouter->TransferStep(kSubStep, 0, nullptr);
        if (nJobs % 1000 == 0) // the managers' queues are emptied now and then
        {
            state.PauseTiming();
            for (CGLJobManager* p : field.managers)
                p->ResetForRun();
            state.ResumeTiming();
        }
    }
    state.counters["jobs_per_second"] =
        benchmark::Counter(static_cast<double>(nJobs), benchmark::Counter::kIsRate);
}

void BM_RouterIdle(benchmark::State& state)
{
    CRouterField field;
    field.pRouter->TransferStep(kSubStep, 0, nullptr);
    long long nSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        field.pRouter->TransferStep(kSubStep, 0, nullptr);
        ++nSteps;
    }
    state.counters["allocs_per_substep"] =
        nSteps ? static_cast<double>(AllocationCount() - nBefore) / static_cast<double>(nSteps)
               : 0.0;
}
} // namespace

BENCHMARK(BM_RouterDispatch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RouterIdle)->Unit(benchmark::kMicrosecond);
