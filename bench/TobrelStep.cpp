// The customer's batch controllers and pallets, without drawing.
// BM_TobrelBatchControllersRunning: 1,000 area batch controllers in the running state, each
// comparing its batch with the two neighbour areas it is connected to while its chutes still
// have work. Figures: ns per controller per sub-step, heap allocations per sub-step.
// BM_TobrelPalletStacking: 10,000 dummy boxes stacked onto pallets of 1.2 x 1.0 x 1.5 m (a new
// pallet when one is full). Figure: ns per item.
#include "bench/loop/AllocationCount.h"
#include "control/controllers/TobrelBatchController.h"
#include "customer/TobrelPallet.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kSubStep = 0.05f;
constexpr int kControllers = 1000;

void BM_TobrelBatchControllersRunning(benchmark::State& state)
{
    std::vector<std::unique_ptr<CTobrelBatchController>> controllers;
    for (int i = 0; i < kControllers; ++i)
    {
        controllers.push_back(std::make_unique<CTobrelBatchController>());
        CTobrelBatchController& c = *controllers.back();
        c.m_strName = "BATCH_CONTROLLER_" + std::to_string(i);
        c.SetArea(i);
        c.SetActiveBatch(std::to_string(100 + i % 7));
        c.SetShootCount(5); // the chutes still have work: the area stays busy
        c.SetState(3);
    }
    for (int i = 0; i < kControllers; ++i)
        for (int d : {-1, 1})
            if (i + d >= 0 && i + d < kControllers)
                controllers[static_cast<std::size_t>(i)]->AddNeighbour2(
                    controllers[static_cast<std::size_t>(i + d)]->m_strName,
                    controllers[static_cast<std::size_t>(i + d)].get());
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        for (auto& p : controllers)
            p->TransferStep(kSubStep, 0, nullptr);
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    state.counters["ns_per_controller_per_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps) * kControllers,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
    int nCaughtUp = 0;
    for (auto& p : controllers)
        nCaughtUp += p->GetCaughtUp();
    benchmark::DoNotOptimize(nCaughtUp);
}
BENCHMARK(BM_TobrelBatchControllersRunning)->Unit(benchmark::kMicrosecond);

void BM_TobrelPalletStacking(benchmark::State& state)
{
    constexpr int kItems = 10000;
    long long nItems = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<std::unique_ptr<CTobrelDummyBox>> boxes;
        boxes.reserve(kItems);
        for (int i = 0; i < kItems; ++i)
            boxes.push_back(std::make_unique<CTobrelDummyBox>(
                0.0f, 0.0f, 0.0f, "BOX2_", 0.2f + 0.01f * static_cast<float>(i % 5), 0.15f, 0.25f,
                0.5f, 0.5f, 0.5f));
        std::vector<std::unique_ptr<CTobrelPallet>> pallets;
        state.ResumeTiming();
        auto newPallet = [&pallets]()
        {
            pallets.push_back(std::make_unique<CTobrelPallet>());
            CTobrelPallet& p = *pallets.back();
            p.InitializeElement();
            p.SetLimit(1);
            p.SetLength(1.2f);
            p.SetWidth(1.0f);
            p.SetHeight(1.5f);
        };
        newPallet();
        for (auto& pBox : boxes)
        {
            if (!pallets.back()->AddItem(pBox.get()))
            {
                newPallet();
                if (!pallets.back()->AddItem(pBox.get()))
                    continue;
            }
            pBox.release();
            ++nItems;
        }
        state.PauseTiming();
        pallets.clear();
        boxes.clear();
        state.ResumeTiming();
    }
    state.counters["ns_per_item"] = benchmark::Counter(
        static_cast<double>(nItems), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TobrelPalletStacking)->Unit(benchmark::kMillisecond);
} // namespace
