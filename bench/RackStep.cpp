// 1,000 racks of 12 bays and 3 levels with every cell taken, stepped without drawing: idle (a
// load in every cell) and with an empty pallet waiting for its timed removal in every cell.
// Figures: time per rack in one sub-step, and heap allocations per sub-step (the step should
// make none). A third figure times one store (AddBox) and one take (TakeLoadFromCell).
#include "bench/loop/AllocationCount.h"
#include "devices/loads/Pallet.h"
#include "devices/storage/GLRack.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kRacks = 1000;
constexpr float kSubStep = 0.05f;

class CBenchLoad : public CGLElement
{
public:
    CBenchLoad() { m_fHeight = 0.3f; }
    int GetObstacleCount() override { return 1; }
};

// Racks without a document, every cell filled by AddBox with a box, or holding an empty pallet
// whose removal waits far beyond the run.
struct CRackField
{
    explicit CRackField(bool bPallets)
    {
        for (int i = 0; i < kRacks; ++i)
        {
            auto pRack = std::make_unique<CGLRack>(3.0f * i, 0.0f, 0.0f, "R" + std::to_string(i),
                                                   i + 1, nullptr, nullptr);
            for (int n = 0; n < 36; ++n)
            {
                int nRow = 0, nBay = 0, nLevel = 0;
                pRack->IndexToCell(n, &nRow, &nBay, &nLevel);
                if (bPallets)
                {
                    auto pPallet = std::make_unique<CGLPallet>();
                    int bMerged = 0;
                    pRack->AddBoxToCell(pPallet.get(), nBay, nLevel, &bMerged);
                    pRack->ScheduleEmptyPalletRemoval(nBay, nLevel, 1.0e9f);
                    loads.push_back(std::move(pPallet));
                }
                else
                {
                    auto pLoad = std::make_unique<CBenchLoad>();
                    pRack->AddBox(pLoad.get());
                    loads.push_back(std::move(pLoad));
                }
            }
            racks.push_back(std::move(pRack));
        }
    }
    ~CRackField()
    {
        for (auto& p : racks)
            p->GetWorkList().clear();
        racks.clear();
        for (auto& p : loads)
            p->SetParentLink(nullptr);
    }
    std::vector<std::unique_ptr<CGLElement>> loads;
    std::vector<std::unique_ptr<CGLRack>> racks;
};

void RunSteps(benchmark::State& state, bool bPallets)
{
    CRackField field(bPallets);
    for (int i = 0; i < 5; ++i)
        for (auto& p : field.racks)
            p->TransferStep(kSubStep, 0, nullptr);
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        for (auto& p : field.racks)
            p->TransferStep(kSubStep, 0, nullptr);
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    state.SetItemsProcessed(nSubSteps * kRacks);
    state.counters["ns_per_rack_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps * kRacks),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
}

void BM_RackStepIdle(benchmark::State& state)
{
    RunSteps(state, false);
}

void BM_RackStepRemovalsPending(benchmark::State& state)
{
    RunSteps(state, true);
}

void BM_RackStoreAndTake(benchmark::State& state)
{
    CGLRack rack(0.0f, 0.0f, 0.0f, "R", 1, nullptr, nullptr);
    CBenchLoad load;
    long long nPairs = 0;
    for (auto _ : state)
    {
        rack.AddBox(&load);
        benchmark::DoNotOptimize(rack.TakeLoadFromCell(1, 1));
        ++nPairs;
    }
    load.SetParentLink(nullptr);
    state.counters["ns_per_pair"] = benchmark::Counter(
        static_cast<double>(nPairs), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(BM_RackStepIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RackStepRemovalsPending)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RackStoreAndTake)->Unit(benchmark::kNanosecond);
