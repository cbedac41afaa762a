// 100 stacker cranes of 2 x 10 x 5 cells stepped without drawing: idle, and each running storing
// jobs without a fork and with the lifting fork (a pallet handed onto the platform is carried to
// its cell and stored; when the crane is idle again the pallet is taken back out and handed in
// for the next bay).
// Figures: time per crane in one sub-step and heap allocations per sub-step (the step should
// make none). Idle cranes with retrievals waiting in their queues are timed as well. A third
// family times one free-cell search by each rule on a 2 x 60 x 20 crane whose
// first half is full.
#include "bench/loop/AllocationCount.h"
#include "bench/loop/StepBench.h"
#include "devices/cranes/GLCrane.h"
#include "devices/loads/Pallet.h"
#include "kernel/Message.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace
{
constexpr int kCranes = 100;
constexpr float kSubStep = 0.05f;

struct CCraneField
{
    CCraneField(bool bRunning, int nTrackMode)
    {
        for (int i = 0; i < kCranes; ++i)
        {
            auto pCrane = std::make_unique<CGLCrane>();
            pCrane->SetTrackMode(nTrackMode);
            auto pPallet = std::make_unique<CGLPallet>();
            if (bRunning)
                HandIn(*pCrane, *pPallet, 1 + i % 10);
            cranes.push_back(std::move(pCrane));
            pallets.push_back(std::move(pPallet));
        }
    }
    ~CCraneField()
    {
        for (auto& p : cranes)
        {
            p->GetWorkList().clear();
            p->GetWorkList2().clear();
            p->SetCraneMode(0);
        }
        for (auto& p : pallets)
            p->SetParentLink(nullptr);
    }
    static void HandIn(CGLCrane& crane, CGLElement& pallet, int nBay)
    {
        pallet.SetLocation(2, nBay, 1 + nBay % 5);
        crane.AddBox(&pallet);
    }
    void Step(bool bRunning)
    {
        for (std::size_t i = 0; i < cranes.size(); ++i)
        {
            CGLCrane& crane = *cranes[i];
            crane.TransferStep(kSubStep, 0, nullptr);
            if (bRunning && crane.GetCraneMode() == 0)
            {
                CGLElement& pallet = *pallets[i];
                crane.TakePalletOut(2, pallet.m_nBay, pallet.m_nLevel);
                HandIn(crane, pallet, pallet.m_nBay % 10 + 1);
            }
        }
    }
    std::vector<std::unique_ptr<CGLCrane>> cranes;
    std::vector<std::unique_ptr<CGLPallet>> pallets;
};

void RunSteps(benchmark::State& state, bool bRunning, int nTrackMode)
{
    CCraneField field(bRunning, nTrackMode);
    RunCraneSubSteps(state, kCranes, [&] { field.Step(bRunning); });
}

void BM_CraneStepIdle(benchmark::State& state)
{
    RunSteps(state, false, 0);
}

void BM_CraneStepStoring(benchmark::State& state)
{
    RunSteps(state, true, 0);
}

// The same jobs put down through the lifting fork: raise, extend, lower, retract at each cell.
void BM_CraneStepForkStoring(benchmark::State& state)
{
    RunSteps(state, true, 1);
}

// Idle cranes whose queues hold five retrievals each that wait for an output section: the
// selection looks at every waiting message each sub-step, from the copies made when they were
// queued.
void BM_CraneStepWaiting(benchmark::State& state)
{
    CCraneField field(false, 0);
    for (auto& pCrane : field.cranes)
        for (int k = 0; k < 5; ++k)
        {
            auto* pJob = new CMessage;
            pJob->SetIntParam("m_nMessageType", 3);
            pJob->SetIntParam("m_nPriority", k);
            pCrane->ReceiveTransportInstruction(pJob);
        }
    RunCraneSubSteps(state, kCranes, [&] { field.Step(false); });
}

void BM_CraneFindFreeCell(benchmark::State& state)
{
    CGLCrane crane;
    crane.SetBayCount(60);
    crane.SetLevelCount(20);
    crane.RestoreDisabledCells();
    crane.RebuildCells();
    crane.RebuildLevelTable();
    std::vector<std::unique_ptr<CGLPallet>> pallets;
    for (int n = 0; n < crane.GetCellCount() / 2; ++n)
    {
        auto p = std::make_unique<CGLPallet>();
        int b = 0, y = 0, l = 0;
        crane.CellLocation(n, &b, &y, &l);
        p->SetLocation(b, y, l);
        crane.AddRackPallet(p.get(), b, y, l);
        pallets.push_back(std::move(p));
    }
    crane.SetStoreSearchRule(static_cast<int>(state.range(0)));
    long long nSearches = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        int b = 0, y = 0, l = 0;
        benchmark::DoNotOptimize(crane.FindFreeCell(&b, &y, &l));
        ++nSearches;
    }
    state.counters["ns_per_search"] = benchmark::Counter(
        static_cast<double>(nSearches), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_search"] =
        nSearches
            ? static_cast<double>(AllocationCount() - nBefore) / static_cast<double>(nSearches)
            : 0.0;
    crane.GetWorkList().clear();
    crane.GetWorkList2().clear();
    for (auto& p : pallets)
        p->SetParentLink(nullptr);
}
} // namespace

BENCHMARK(BM_CraneStepIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CraneStepStoring)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CraneStepForkStoring)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CraneStepWaiting)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CraneFindFreeCell)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);
