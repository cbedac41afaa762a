// Workers storing into and picking from stock cells, stepped without drawing: 100 workers at a
// stock of 2 racks of 60 bays and 20 levels; each worker has one box in a cell of its own and
// runs PICKUP_LOCATION there, DELIVER_LOCATION into a second cell of its own, and the same back.
// The document steps everything. Figures: time per worker in one sub-step, heap allocations per
// sub-step, and loads moved per second of wall-clock time.
#include "bench/loop/AllocationCount.h"
#include "devices/loads/Box.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "kernel/Message.h"
#include "workers/GLInstructionListMan.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWorkers = 100;
constexpr float kSubStep = 0.05f;
constexpr std::size_t kQueuedLines = 400;

std::string CellText(int nBank, int nBay, int nLevel)
{
    char sz[32];
    std::snprintf(sz, sizeof sz, "%02d-%02d-%02d", nBank, nBay, nLevel);
    return sz;
}

std::unique_ptr<CMessage> MakeLine(const char* pszWord, const std::string& strLocation)
{
    auto pLine = std::make_unique<CMessage>();
    pLine->SetCommand(pszWord);
    pLine->SetStringParam("Device", "STOCK01");
    pLine->SetStringParam("Location", strLocation);
    pLine->SetStringParam("Count", "1");
    return pLine;
}

struct SWorkerCells
{
    CGLInstructionListMan* pWorker = nullptr;
    std::string astrCells[2];
    bool bNextFromFirst = true;
};

struct CStockCrowd
{
    CStockCrowd()
    {
        doc.SetBatchRun(1);
        pStock = new CGLStock(0.0f, 0.0f, 0.0f, "STOCK01", 1, &doc);
        pStock->SetRackBayCount(60);
        pStock->SetRackLevelCount(20);
        pStock->SetRackSpanCount(1);
        pStock->SetRackSpanCellCount(60);
        doc.AddNewElement(pStock);
        for (int k = 0; k < 2; ++k)
            if (CGLRack* pRack = AddRackToStock(pStock))
                pRack->SetAutoPalletGeneration(3); // loads go into the cells as they are
        for (int i = 0; i < kWorkers; ++i)
        {
            SWorkerCells& c = workers.emplace_back();
            const int nBank = 1 + i % 2, nBay = 1 + (i / 2) % 60, nLevel = 1 + 2 * (i / 120);
            c.astrCells[0] = CellText(nBank, nBay, nLevel);
            c.astrCells[1] = CellText(nBank, nBay, nLevel + 1);
            auto* pWorker = new CGLInstructionListMan(static_cast<float>(i % 10), 0.0f,
                                                      -2.0f - static_cast<float>(i / 10),
                                                      "W" + std::to_string(i), 10 + i, &doc);
            doc.AddNewElement(pWorker);
            pWorker->SetSpeed(1.0f);
            pWorker->ResetForRun();
            c.pWorker = pWorker;
        }
        doc.SetFixedStepMode(true);
        doc.SetFixedStep(kSubStep);
        doc.SetMaxSubStep(kSubStep);
        doc.SetEndTime(0);
        doc.OnSimulationReset();
        doc.StartSimulation();
        // The run's reset empties the cells: each worker's box is stored after it.
        for (int i = 0; i < kWorkers; ++i)
        {
            SWorkerCells& c = workers[static_cast<std::size_t>(i)];
            auto* pBox = new CGLBox(0, 0, 0, "BOX" + std::to_string(i), "B", 1000 + i, 0.3f, 0.2f,
                                    0.3f, 1, 0, 0, nullptr);
            pBox->SetDocument(&doc);
            doc.AddNewElement(pBox);
            int nBank = 0, nBay = 0, nLevel = 0;
            CGLStock::ParseLocation(c.astrCells[0], &nBank, &nBay, &nLevel);
            pStock->AddBoxToCellAuto(pBox, nBank, nBay, nLevel, 3);
            TopUp(c);
        }
    }
    // PICKUP_LOCATION at one cell and DELIVER_LOCATION into the other, in turn.
    void TopUp(SWorkerCells& c)
    {
        while (c.pWorker->GetPendingLines().size() < kQueuedLines)
        {
            const int nFrom = c.bNextFromFirst ? 0 : 1;
            c.pWorker->ReceiveTransportInstruction(MakeLine("PICKUP_LOCATION", c.astrCells[nFrom]));
            c.pWorker->ReceiveTransportInstruction(
                MakeLine("DELIVER_LOCATION", c.astrCells[1 - nFrom]));
            c.bNextFromFirst = !c.bNextFromFirst;
        }
    }
    void Step() { doc.SimulationStep(); }
    std::uint64_t LinesStarted() const
    {
        std::uint64_t n = 0;
        for (const SWorkerCells& c : workers)
            n += c.pWorker->GetLinesStarted();
        return n;
    }
    CQoremuDoc doc;
    CGLStock* pStock = nullptr;
    std::vector<SWorkerCells> workers;
};

void BM_WorkersStoringAndPickingAtAStock(benchmark::State& state)
{
    CStockCrowd crowd;
    for (int i = 0; i < 20; ++i)
        crowd.Step(); // the first lines start outside the measured steps
    long long nSubSteps = 0, nAllocations = 0;
    const std::uint64_t nLinesBefore = crowd.LinesStarted();
    for (auto _ : state)
    {
        const long long nBefore = AllocationCount();
        crowd.Step();
        nAllocations += AllocationCount() - nBefore;
        ++nSubSteps;
        if (nSubSteps % 500 == 0)
        {
            state.PauseTiming();
            for (SWorkerCells& c : crowd.workers)
                crowd.TopUp(c);
            state.ResumeTiming();
        }
    }
    const double dLoads = static_cast<double>(crowd.LinesStarted() - nLinesBefore) / 2.0;
    state.counters["ns_per_worker_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps) * kWorkers,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["loads_per_s"] = benchmark::Counter(dLoads, benchmark::Counter::kIsRate);
    state.counters["loads_moved"] = dLoads;
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
}
} // namespace

BENCHMARK(BM_WorkersStoringAndPickingAtAStock);
