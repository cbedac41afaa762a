// A carrousel of 4 strata of 20 bins whose strata turn without pause, stepped without drawing:
// each stratum turns half a loop to its in point, stores a load, turns to its out point, gives
// the load up, and so on. Figures: time per stratum in one sub-step and heap allocations per
// sub-step of the step alone (the step should make none).
#include "bench/loop/AllocationCount.h"
#include "devices/storage/GLCarrousel.h"
#include "devices/storage/GLMovableStock.h"
#include "devices/storage/StratumStatus.h"
#include "document/QoremuDoc.h"
#include "workers/GLInstructionListMan.h"

#include <benchmark/benchmark.h>
#include <string>

namespace
{
constexpr int kStrata = 4;
constexpr float kSubStep = 0.05f;

class CBenchLoad : public CGLElement
{
public:
    CBenchLoad() { m_fHeight = 0.3f; }
};

void BM_CarrouselStepTurning(benchmark::State& state)
{
    // The loads outlive the document, which holds them in the carrousel's cells to its end.
    CGLElement source;
    CBenchLoad loads[kStrata];
    CQoremuDoc doc;
    int nId = 0;
    const std::string strName = doc.NewElementName("ROTATE_RACK_", &nId);
    auto* pCar = new CGLCarrousel(0.0f, 0.0f, 0.0f, strName, nId, &doc, nullptr);
    doc.AddElement(pCar);
    pCar->SetStratumCount(kStrata);
    pCar->Revalidate();
    pCar->ResetForRun();
    // In points on the first straight, out points on the second: half a loop apart.
    for (int t = 1; t <= kStrata; ++t)
        for (auto [pArrow, u] :
             {std::pair{pCar->GetInArrow(t), 2.0f}, std::pair{pCar->GetOutArrow(t), 14.5f}})
        {
            float x = 0, z = 0;
            pCar->GetTrackPoint(u, &x, &z, nullptr, nullptr);
            pArrow->SetLocalX(x);
            pArrow->SetLocalY(z);
        }
    pCar->ArrangeLoads();
    auto level = [pCar](int t) { return (t - 1) * pCar->GetStratumLevelCount() + 1; };
    // Keeps every stratum busy: a stratum at a point hands over and is sent to the other one.
    auto keepTurning = [&]
    {
        for (int t = 1; t <= kStrata; ++t)
        {
            const int nState = pCar->GetStratumState(t)->m_nState;
            CBenchLoad& load = loads[t - 1];
            if (nState == CGLCarrousel::STRATUM_IDLE || nState == CGLCarrousel::STRATUM_AT_IN)
            {
                load.SetParentLink(&source);
                int bMerged = 0;
                if (pCar->AddBoxToCell(&load, 1, level(t), &bMerged))
                    pCar->TakeLoadFromCell(1, level(t)); // starts the turn to the out point
            }
            else if (nState == CGLCarrousel::STRATUM_AT_OUT)
            {
                pCar->TakeLoadFromCell(1, level(t));
                int bMerged = 0;
                load.SetParentLink(&source);
                pCar->AddBoxToCell(&load, 1, level(t), &bMerged); // turn to the in point
            }
        }
    };
    keepTurning();
    long long nSubSteps = 0, nAllocations = 0;
    for (auto _ : state)
    {
        const long long nBefore = AllocationCount();
        pCar->TransferStep(kSubStep, 0, nullptr);
        nAllocations += AllocationCount() - nBefore;
        ++nSubSteps;
        keepTurning();
    }
    state.counters["ns_per_stratum_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps * kStrata),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
}
} // namespace

BENCHMARK(BM_CarrouselStepTurning)->Unit(benchmark::kNanosecond);

namespace
{
// A movable stock of 8 racks kept sliding: whenever its aisle stands open, the worker releases it
// and asks for the aisle at the bank farthest from where it is. Figures: time per rack in one
// sub-step and allocations per sub-step of the step alone (only the events of taking a request
// and opening the aisle make texts: none while the racks slide).
void BM_MovableStockStepSliding(benchmark::State& state)
{
    constexpr int kRacks = 8;
    CQoremuDoc doc;
    auto* pStock = new CGLMovableStock(0.0f, 0.0f, 0.0f, "MOVABLE_STOCK_1", 1, &doc);
    doc.AddElement(pStock);
    pStock->SetRackCount(static_cast<float>(kRacks));
    pStock->Revalidate();
    auto* pWorker = new CGLInstructionListMan;
    pWorker->m_strName = "ILM_1";
    doc.AddElement(pWorker);
    int nBank = kRacks;
    pStock->RequestOpen(pWorker, nBank);
    long long nSubSteps = 0, nAllocations = 0;
    for (auto _ : state)
    {
        const long long nBefore = AllocationCount();
        pStock->TransferStep(kSubStep, 0, nullptr);
        nAllocations += AllocationCount() - nBefore;
        ++nSubSteps;
        if (pStock->GetAisleState() == CGLMovableStock::AISLE_OPEN)
        {
            pStock->ReleaseStock(pWorker, 0, 0);
            nBank = nBank == kRacks ? 1 : kRacks;
            pStock->RequestOpen(pWorker, nBank);
        }
    }
    state.counters["ns_per_rack_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps * kRacks),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
}
} // namespace

BENCHMARK(BM_MovableStockStepSliding)->Unit(benchmark::kNanosecond);
