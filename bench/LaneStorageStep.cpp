// Lane storage stepped without drawing: a flow rack of 100 lanes (mode 0) with 6 loads sliding in
// each, 100 pallet stacking devices stacking pairs of pallets without pause (a pallet is
// offered whenever a device takes one; the element after each takes every stack and gives its
// pallets back to the pool), and a stacking stock of 10 virtual racks of 10 lanes holding 4
// pallets each (one lane of each rack empty), with automatic replenishment on and every lane
// checked each sub-step. Figures:
// time per moving load, per device or per lane in one sub-step, and heap allocations per
// sub-step (the step should make none).
#include "bench/loop/AllocationCount.h"
#include "devices/loads/Pallet.h"
#include "devices/storage/GLDanDumi.h"
#include "devices/storage/GLDandumiStock.h"
#include "devices/storage/GLFlowRack.h"
#include "document/QoremuDoc.h"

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
                p->SetLocalX(p->GetLocalX() + 10000.0f);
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

// Takes every stack and puts its pallets back into the pool, emptied.
class CStackTaker : public CGLElement
{
public:
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 10.0f; }
    int AddBox(CGLElement* pLoad) override
    {
        for (CGLElement* p : pLoad->m_WorkList)
        {
            p->SetParentLink(nullptr);
            m_pPool->push_back(p);
        }
        pLoad->m_WorkList.clear();
        pLoad->SetParentLink(nullptr);
        m_pPool->push_back(pLoad);
        ++m_nTaken;
        return 1;
    }
    std::vector<CGLElement*>* m_pPool = nullptr;
    long long m_nTaken = 0;
};

struct CStackingField
{
    CStackingField()
    {
        pool.reserve(4 * kDevices);
        for (int i = 0; i < 3 * kDevices; ++i)
        {
            pallets.push_back(std::make_unique<CGLPallet>());
            pool.push_back(pallets.back().get());
        }
        taker.m_pPool = &pool;
        for (int i = 0; i < kDevices; ++i)
        {
            auto p = std::make_unique<CGLDanDumi>();
            p->SetStackCount(2);
            p->m_pNextDevice = &taker;
            devices.push_back(std::move(p));
        }
    }
    ~CStackingField()
    {
        for (auto& p : devices)
        {
            p->GetWorkList().clear();
            p->GetWorkList2().clear();
            p->m_pHeldObject1 = nullptr;
        }
        for (auto& p : pallets)
        {
            p->m_WorkList.clear();
            p->SetParentLink(nullptr);
        }
    }
    void Step(float fDt)
    {
        for (auto& p : devices)
        {
            if (!pool.empty() && p->AddBox(pool.back()))
                pool.pop_back();
            p->TransferStep(fDt, 0, nullptr);
        }
    }
    static constexpr int kDevices = 100;
    std::vector<std::unique_ptr<CGLElement>> pallets;
    std::vector<CGLElement*> pool;
    std::vector<std::unique_ptr<CGLDanDumi>> devices;
    CStackTaker taker;
};

void BM_StackingDevicesCycling(benchmark::State& state)
{
    CStackingField field;
    for (int i = 0; i < 2000; ++i) // warm up: every list at its working size
        field.Step(kSubStep);
    long long nSubSteps = 0;
    const long long nTakenBefore = field.taker.m_nTaken;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        field.Step(kSubStep);
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    state.counters["ns_per_device_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps) * CStackingField::kDevices,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
    // Stacks handed on per device per simulated minute: the devices really cycle.
    state.counters["stacks_per_device_minute"] =
        nSubSteps ? static_cast<double>(field.taker.m_nTaken - nTakenBefore) * 60.0 /
                        (static_cast<double>(nSubSteps) * kSubStep * CStackingField::kDevices)
                  : 0.0;
}
// A stacking stock in a document: 10 virtual racks of 10 lanes, 9 lanes of each holding 4 pallets
// of 2 boxes (minimum 1, so none needs replenishment) and the last one empty, waiting for a
// storage request while no job manager is connected.
struct CStackingStockField
{
    static constexpr int kRacks = 10;
    static constexpr int kLanesPerRack = 10;
    CStackingStockField()
    {
        stock = new CGLDandumiStock(0.0f, 0.0f, 0.0f, "DANDUMI_STOCK_1", 1, &doc);
        doc.AddElement(stock, true);
        stock->SetRackBayCount(kLanesPerRack);
        stock->SetDefaultZaikoMin(1);
        stock->SetAutoTsumikaeHojyuuRequest(1);
        for (int r = 0; r < kRacks; ++r)
        {
            auto* pRack = dynamic_cast<CGLDandumiVirtualRack*>(AddRackToStock(stock));
            pRack->SetBayCount(kLanesPerRack);
            pRack->ApplyParameterChanges();
            for (int i = 0; i + 1 < kLanesPerRack; ++i)
                for (int k = 0; k < 4; ++k)
                {
                    CGLElement* pPallet = doc.CreatePallet();
                    for (int b = 0; b < 2; ++b)
                        pPallet->AddBox(doc.CreateBox());
                    pRack->AddBoxToCell(pPallet, pRack->GetStartBayNumber() + i, 1, nullptr);
                }
        }
    }
    CQoremuDoc doc;
    CGLDandumiStock* stock = nullptr;
};

void BM_StackingStockLanes(benchmark::State& state)
{
    CStackingStockField field;
    for (int i = 0; i < 5; ++i)
        field.stock->TransferStep(kSubStep, 0, nullptr);
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        field.stock->TransferStep(kSubStep, 0, nullptr);
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    state.counters["ns_per_lane_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps) * CStackingStockField::kRacks *
                               CStackingStockField::kLanesPerRack,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
}
} // namespace

BENCHMARK(BM_StackingStockLanes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlowRackSlidingLoads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StackingDevicesCycling)->Unit(benchmark::kMicrosecond);
