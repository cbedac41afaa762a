// Workers carrying loads between conveyors, stepped without drawing: 100 workers, each with its
// own pair of 1 m conveyors 2 m apart and one box, run the lines PICKUP at one conveyor and
// DELIVER to the other, then the same back. The document steps everything: the conveyors carry
// the box to their end and hand it to the worker that waits there. Figures: time per worker (with
// its two conveyors) in one sub-step, heap allocations per sub-step, and loads moved per second of
// wall-clock time; the allocations are counted per sub-step and per line started.
#include "bench/loop/AllocationCount.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/loads/Box.h"
#include "document/QoremuDoc.h"
#include "kernel/Message.h"
#include "workers/GLInstructionListMan.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWorkers = 100;
constexpr float kSubStep = 0.05f;
constexpr std::size_t kQueuedLines = 400;

std::unique_ptr<CMessage> MakeLine(const char* pszWord, const std::string& strDevice)
{
    auto pLine = std::make_unique<CMessage>();
    pLine->SetCommand(pszWord);
    pLine->SetStringParam("Device", strDevice);
    return pLine;
}

struct SCell
{
    CGLInstructionListMan* pWorker = nullptr;
    CGLConveyer* apConveyors[2] = {};
    bool bNextFromFirst = false; // which conveyor the next PICKUP line names
};

struct CHandlingCrowd
{
    CHandlingCrowd()
    {
        doc.SetBatchRun(1);
        for (int i = 0; i < kWorkers; ++i)
        {
            const float x = static_cast<float>(i % 10) * 6.0f;
            const float y = static_cast<float>(i / 10) * 6.0f;
            SCell& c = cells.emplace_back();
            for (int k = 0; k < 2; ++k)
            {
                const std::string strName = "C" + std::to_string(i) + (k ? "B" : "A");
                auto* p = new CGLConveyer(x, 0.0f, y + 2.0f * static_cast<float>(k), strName,
                                          3 * i + k + 1, &doc);
                doc.AddNewElement(p);
                p->SetLength(1.0f);
                p->SetSpeed(1.0f);
                c.apConveyors[k] = p;
            }
            auto* pWorker = new CGLInstructionListMan(x + 0.5f, 0.0f, y + 1.0f,
                                                      "W" + std::to_string(i), 3 * i + 3, &doc);
            doc.AddNewElement(pWorker);
            pWorker->SetSpeed(1.0f);
            pWorker->ResetForRun();
            c.pWorker = pWorker;
            pending.push_back(i);
        }
        doc.SetFixedStepMode(true);
        doc.SetFixedStep(kSubStep);
        doc.SetMaxSubStep(kSubStep);
        doc.SetEndTime(0);
        doc.OnSimulationReset();
        doc.StartSimulation();
        for (int i : pending)
        {
            SCell& c = cells[static_cast<std::size_t>(i)];
            auto* pBox = new CGLBox(0, 0, 0, "BOX" + std::to_string(i), "B", 1000 + i, 0.3f, 0.2f,
                                    0.3f, 1, 0, 0, nullptr);
            pBox->SetDocument(&doc);
            doc.AddNewElement(pBox);
            c.apConveyors[0]->AddBox(pBox);
            c.bNextFromFirst = true;
            TopUp(c);
        }
    }
    // PICKUP at one conveyor and DELIVER to the other, in turn, until kQueuedLines wait.
    void TopUp(SCell& c)
    {
        while (c.pWorker->GetPendingLines().size() < kQueuedLines)
        {
            const int nFrom = c.bNextFromFirst ? 0 : 1;
            c.pWorker->ReceiveTransportInstruction(
                MakeLine("PICKUP", c.apConveyors[nFrom]->GetName()));
            c.pWorker->ReceiveTransportInstruction(
                MakeLine("DELIVER", c.apConveyors[1 - nFrom]->GetName()));
            c.bNextFromFirst = !c.bNextFromFirst;
        }
    }
    void Step() { doc.SimulationStep(); }
    std::uint64_t LinesStarted() const
    {
        std::uint64_t n = 0;
        for (const SCell& c : cells)
            n += c.pWorker->GetLinesStarted();
        return n;
    }
    CQoremuDoc doc;
    std::vector<SCell> cells;
    std::vector<int> pending;
};

void BM_WorkersCarryingBetweenConveyors(benchmark::State& state)
{
    CHandlingCrowd crowd;
    for (int i = 0; i < 20; ++i)
        crowd.Step(); // the first lines start outside the measured steps
    long long nSubSteps = 0, nAllocations = 0;
    const std::uint64_t nLinesBefore = crowd.LinesStarted();
    long long nQuietAllocations = 0; // in sub-steps in which no line started
    for (auto _ : state)
    {
        const std::uint64_t nLines = crowd.LinesStarted();
        const long long nBefore = AllocationCount();
        crowd.Step();
        const long long nMade = AllocationCount() - nBefore;
        nAllocations += nMade;
        if (crowd.LinesStarted() == nLines)
            nQuietAllocations += nMade;
        ++nSubSteps;
        if (nSubSteps % 500 == 0)
        {
            state.PauseTiming();
            for (SCell& c : crowd.cells)
                crowd.TopUp(c);
            state.ResumeTiming();
        }
    }
    // A load is moved by each pair of lines (its PICKUP and its DELIVER).
    const double dLoads = static_cast<double>(crowd.LinesStarted() - nLinesBefore) / 2.0;
    state.counters["ns_per_worker_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps) * kWorkers,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["loads_per_s"] = benchmark::Counter(dLoads, benchmark::Counter::kIsRate);
    state.counters["loads_moved"] = dLoads;
    state.counters["allocs_per_line_start"] =
        dLoads > 0.0 ? static_cast<double>(nAllocations - nQuietAllocations) / (2.0 * dLoads) : 0.0;
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
}
} // namespace

BENCHMARK(BM_WorkersCarryingBetweenConveyors);
