// 100 stocks of 10 racks of 12 bays and 3 levels (36 cells each), stepped without drawing: full
// and idle (a load in every cell), and with storage requests pending (every cell empty and
// already asked for, a job manager connected). Figures: time per cell in one sub-step, and heap
// allocations per sub-step (the step should make none).
#include "bench/loop/AllocationCount.h"
#include "data/JobRecords.h"
#include "devices/storage/GLStock.h"
#include "elements/NamedConnections.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Times one sub-step of a whole field of stocks and checks that the steady state sends no new
// storage request. CStockField builds and owns the stocks, racks and loads, linked by raw
// pointers. RunSteps steps the field a few times untimed, then times TransferStep over every stock
// and turns the totals into counters. The two benchmarks at the end differ only in the flag that
// chooses full or empty racks.
constexpr int kStocks = 100;
constexpr int kRacks = 10;
// 100 stocks x 10 racks x 36 cells = 36,000 cells per sub-step.
constexpr int kCells = kStocks * kRacks * 36;
constexpr float kSubStep = 0.05f;

// Makes the bench manager report the runtime class name CGLJobManager, although its C++ type is
// CBenchJobManager.
const CRuntimeClass kJobManagerClass = {"CGLJobManager", 1, nullptr, RUNTIME_CLASS(CGLElement)};

class CBenchJobManager : public CGLElement, public CJobRequestReceiver
{
public:
    const CRuntimeClass* GetRuntimeClass() const override { return &kJobManagerClass; }
    using CGLElement::RequestJob;
    // Takes ownership of the job and deletes it at once, so only the count remains for RunSteps to
    // compare.
    void RequestJob(CJobInfo* pJob, bool) override
    {
        ++m_nJobs;
        delete pJob;
    }
    long long m_nJobs = 0;
};

class CBenchLoad : public CGLElement
{
public:
    CBenchLoad() { m_fHeight = 0.3f; }
    int GetObstacleCount() override { return 1; }
};

// Stocks without a document, their racks attached through AddRack.
struct CStockField
{
    // Fills each rack before attaching it to its stock. Only the empty field is connected to the
    // manager.
    explicit CStockField(bool bFull)
    {
        for (int s = 0; s < kStocks; ++s)
        {
            auto pStock = std::make_unique<CGLStock>(0.0f, 0.0f, 0.0f, "S" + std::to_string(s),
                                                     s + 1, nullptr);
            for (int r = 0; r < kRacks; ++r)
            {
                auto pRack =
                    std::make_unique<CGLRack>(0.0f, 0.0f, 0.0f, "R", r + 1, nullptr, pStock.get());
                if (bFull)
                    for (int n = 0; n < 36; ++n)
                    {
                        auto pLoad = std::make_unique<CBenchLoad>();
                        pRack->AddBox(pLoad.get());
                        loads.push_back(std::move(pLoad));
                    }
                pStock->AddRack(pRack.get());
                // One rack with a wrong count, say 35 loads instead of 36, leaves the flag false
                // for good.
                bFilled = bFilled && pRack->GetWorkList().size() == (bFull ? 36u : 0u);
                racks.push_back(std::move(pRack));
            }
            if (!bFull)
                AddNamedConnectionPair("JobRequestConnect1", pStock.get(), &manager);
            stocks.push_back(std::move(pStock));
        }
    }
    // Unhooks the raw pointers while all objects still exist. The members are then destroyed in
    // reverse order of declaration: stocks, racks, loads and last the manager.
    ~CStockField()
    {
        for (auto& p : stocks)
        {
            RemoveNamedConnectionPair("JobRequestConnect1", p.get(), &manager);
            p->GetWorkList().clear();
        }
        for (auto& p : racks)
        {
            p->GetWorkList().clear();
            p->SetParentLink(nullptr);
        }
        for (auto& p : loads)
            p->SetParentLink(nullptr);
    }
    CBenchJobManager manager;
    bool bFilled = true;
    std::vector<std::unique_ptr<CGLElement>> loads;
    std::vector<std::unique_ptr<CGLRack>> racks;
    std::vector<std::unique_ptr<CGLStock>> stocks;
};

void RunSteps(benchmark::State& state, bool bFull)
{
    CStockField field(bFull);
    if (!field.bFilled)
    {
        state.SkipWithError("a rack did not take its loads");
        return;
    }
    for (int i = 0; i < 3; ++i) // the first step sends every storage request
        for (auto& p : field.stocks)
            p->TransferStep(kSubStep, 0, nullptr);
    // Taken after the untimed steps, so the later comparison sees only requests sent during the
    // timed loop. In the full field it stays 0.
    const long long nJobs = field.manager.m_nJobs;
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        for (auto& p : field.stocks)
            p->TransferStep(kSubStep, 0, nullptr);
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    if (field.manager.m_nJobs != nJobs)
        state.SkipWithError("a request went out twice");
    state.SetItemsProcessed(nSubSteps * kCells);
    // Inverting the rate gives time divided by cells stepped: a sub-step of 360 us over 36,000
    // cells shows as 10 ns.
    state.counters["ns_per_cell_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps * kCells),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
}

void BM_StockStepFullIdle(benchmark::State& state)
{
    RunSteps(state, true);
}

void BM_StockStepRequestsPending(benchmark::State& state)
{
    RunSteps(state, false);
}
} // namespace

BENCHMARK(BM_StockStepFullIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StockStepRequestsPending)->Unit(benchmark::kMicrosecond);
