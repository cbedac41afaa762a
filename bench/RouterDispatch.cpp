// A job-request router in front of 10 job managers (round robin). Routing: a request enters the
// router and its step hands it to the next manager; figure: jobs routed per second. Idle: the
// router's step with nothing queued; figures: time per step and heap allocations per step (an
// idle router should make none). Task master: an order file of 50 order lists (3 lines each)
// started on it; figure: jobs made per second. Its step once the order is reported finished;
// figure: heap allocations per step. Batch wait: the router compares batches, and the head job's
// carton belongs to a batch none of the 10 managers works on, so it waits; figures: time and heap
// allocations per sub-step.
#include "bench/loop/AllocationCount.h"
#include "control/jobs/GLJobManager.h"
#include "control/jobs/GLJobRequestRouter.h"
#include "control/jobs/GLTaskMaster.h"
#include "data/DataRecords.h"
#include "data/JobRecords.h"
#include "data/OrderRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/BoxOfCarton.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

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

// The router stepped once per iteration; heap allocations per sub-step as a counter.
void StepAndCountAllocations(benchmark::State& state, CGLJobRequestRouter& router)
{
    long long nSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        router.TransferStep(kSubStep, 0, nullptr);
        ++nSteps;
    }
    state.counters["allocs_per_substep"] =
        nSteps ? static_cast<double>(AllocationCount() - nBefore) / static_cast<double>(nSteps)
               : 0.0;
}

void BM_RouterIdle(benchmark::State& state)
{
    CRouterField field;
    field.pRouter->TransferStep(kSubStep, 0, nullptr);
    StepAndCountAllocations(state, *field.pRouter);
}

void BM_RouterJobWaitingForItsBatch(benchmark::State& state)
{
    CRouterField field;
    // Batch numbers as an order system gives them, longer than a short text.
    for (int i = 0; i < kManagers; ++i)
        field.managers[static_cast<std::size_t>(i)]->SetBatchID("PICKING_BATCH_" +
                                                                std::to_string(1000 + i));
    auto* pCarton = new CGLBoxOfCarton;
    pCarton->m_strName = "CARTON_00017";
    pCarton->SetDocument(&field.doc);
    field.doc.AddElement(pCarton, true);
    pCarton->SetBatchID("PICKING_BATCH_2000");
    field.pRouter->SetCompareBatchID(1);
    auto* pJob = new CJobInfo;
    pJob->m_strRequesterName = "REQ";
    pJob->m_strLoadName = pCarton->m_strName;
    field.pRouter->RequestJob(pJob, false);
    field.pRouter->TransferStep(kSubStep, 0, nullptr);
    if (field.pRouter->GetQueueLength() != 1)
        state.SkipWithError("the job should wait");
    StepAndCountAllocations(state, *field.pRouter);
}

constexpr int kOrderLists = 50;

struct CTaskMasterField
{
    CTaskMasterField()
    {
        RegisterAllClasses();
        pMaster = new CGLTaskMaster;
        pMaster->m_strName = "TM";
        pMaster->SetDocument(&doc);
        doc.AddElement(pMaster, true);
        pMaster->SetDirectBatchMode(1);
        auto* pDB = new COrderFileDB;
        doc.GetRecord().m_pOrderFileDB.reset(pDB);
        auto* pInfo = new COrderInfo("O1", CDateTime(), "Picking", "", "PC");
        pInfo->m_strFilePath = "orders\\o1.xml";
        auto* pSection = new COrderSection;
        pSection->m_strOrderKubun = "01";
        for (int i = 0; i < kOrderLists; ++i)
        {
            auto* pList = new CObList;
            for (int n = 0; n < 3; ++n)
            {
                auto* pLine = new COrderData;
                pLine->m_strProductID = "P" + std::to_string(n);
                pLine->SetLinks(pInfo, pSection, nullptr);
                pList->AddTail(pLine);
            }
            auto* pAttr = new COrderListAttr;
            pAttr->m_strTo = "CV";
            pSection->AddOrderList("L" + std::to_string(i), pList, pAttr);
        }
        pInfo->GetSectionList(COrderInfo::ManOutOrder).AddTail(pSection);
        pDB->RegisterOrderFile(pInfo);
    }
    CQoremuDoc doc;
    CGLTaskMaster* pMaster = nullptr;
};

void BM_TaskMasterOrderJobs(benchmark::State& state)
{
    CTaskMasterField field;
    long long nJobs = 0;
    for (auto _ : state)
    {
        field.pMaster->GetBatchNo("orders\\o1.xml");
        nJobs += static_cast<long long>(field.pMaster->GetJobQueue().size());
        state.PauseTiming();
        field.pMaster->ResetForRun();
        state.ResumeTiming();
    }
    state.counters["jobs_per_second"] =
        benchmark::Counter(static_cast<double>(nJobs), benchmark::Counter::kIsRate);
}

void BM_TaskMasterIdle(benchmark::State& state)
{
    CTaskMasterField field;
    field.pMaster->GetBatchNo("orders\\o1.xml");
    field.pMaster->ResetForRun(); // started, nothing queued
    field.pMaster->ResetBatchState();
    field.pMaster->TransferStep(kSubStep, 0, nullptr); // reports the order finished
    long long nSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        field.pMaster->TransferStep(kSubStep, 0, nullptr);
        ++nSteps;
    }
    state.counters["allocs_per_substep"] =
        nSteps ? static_cast<double>(AllocationCount() - nBefore) / static_cast<double>(nSteps)
               : 0.0;
}
} // namespace

BENCHMARK(BM_RouterDispatch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RouterIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RouterJobWaitingForItsBatch)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_TaskMasterOrderJobs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TaskMasterIdle)->Unit(benchmark::kMicrosecond);
