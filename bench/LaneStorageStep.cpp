// Lane storage stepped without drawing: a flow rack of 100 lanes (mode 0) with 6 loads sliding in
// each. Figures: time per moving load in one sub-step, and heap allocations per sub-step (the step
// should make none).
#include "bench/loop/AllocationCount.h"
#include "devices/storage/GLFlowRack.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace
{
constexpr int kLanes = 100;
constexpr int kDepth = 6;
constexpr float kSubStep = 0.05f;

class CBenchLoad : public CGLElement
{
public:
    CBenchLoad() { m_fLength = 0.8f; }
};

// A flow rack without a document, 100 bays of one level, every lane holding 6 loads set far
// behind their resting places so that they keep sliding for the whole run.
struct CLaneField
{
    CLaneField()
    {
        rack = std::make_unique<CGLFlowRack>();
        rack->SetBayCount(kLanes);
        rack->SetLevelCount(1);
        rack->SetSpanCount(1);
        rack->SetSpanCellCount(kLanes);
        rack->SetRackDepthCount(kDepth);
        rack->SetFlowRackMode(0);
        rack->ValidateDimensions();
        rack->RebuildCells();
        rack->RebuildGeometry();
        rack->ValidateDimensions();
        rack->SetMaxLoadsFromDepth();
        for (int nBay = 1; nBay <= kLanes; ++nBay)
            for (int i = 0; i < kDepth; ++i)
            {
                auto p = std::make_unique<CBenchLoad>();
                rack->StoreLoadInLane(p.get(), nBay, 1);
                p->m_fPositionX += 10000.0f;
                loads.push_back(std::move(p));
            }
    }
    ~CLaneField()
    {
        rack->GetWorkList().clear();
        for (auto& p : loads)
            p->SetParentLink(nullptr);
    }
    std::vector<std::unique_ptr<CGLElement>> loads;
    std::unique_ptr<CGLFlowRack> rack;
};

void BM_FlowRackSlidingLoads(benchmark::State& state)
{
    CLaneField field;
    for (int i = 0; i < 5; ++i)
        field.rack->TransferStep(kSubStep, 0, nullptr);
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        field.rack->TransferStep(kSubStep, 0, nullptr);
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    const double dLoads = static_cast<double>(kLanes * kDepth);
    state.counters["ns_per_load_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps) * dLoads,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
}
} // namespace

BENCHMARK(BM_FlowRackSlidingLoads)->Unit(benchmark::kMicrosecond);
