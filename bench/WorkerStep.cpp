// The worker engine stepped without drawing: 1,000 workers walking routes planned on the floor
// (GOTO_POS far across the floor), 1,000 waiting (a long WAIT) and 1,000 idle (an empty line
// queue). Figures: time per worker in one sub-step, heap allocations per sub-step (the steps
// between lines should make none), and lines started per second of a worker running a queue
// of short lines (WAIT 0, each started, ended and followed within one sub-step).
#include "bench/loop/AllocationCount.h"
#include "document/QoremuDoc.h"
#include "kernel/Message.h"
#include "workers/GLInstructionListMan.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWorkers = 1000;
constexpr float kSubStep = 0.05f;

std::unique_ptr<CMessage> MakeLine(const char* pszWord,
                                   std::initializer_list<std::pair<const char*, std::string>> args)
{
    auto pLine = std::make_unique<CMessage>();
    pLine->SetCommand(pszWord);
    for (const auto& [pszName, strValue] : args)
        pLine->SetStringParam(pszName, strValue);
    return pLine;
}

enum class Activity
{
    Walking,
    Waiting,
    Idle,
};

struct CWorkerCrowd
{
    explicit CWorkerCrowd(Activity activity)
    {
        for (int i = 0; i < kWorkers; ++i)
        {
            const float x = static_cast<float>(i % 50) * 2.0f;
            const float y = static_cast<float>(i / 50) * 2.0f;
            auto* pWorker =
                new CGLInstructionListMan(x, 0.0f, y, "W" + std::to_string(i), i + 1, &doc);
            doc.AddNewElement(pWorker);
            pWorker->SetSpeed(1.0f);
            pWorker->ResetForRun();
            if (activity == Activity::Walking)
                pWorker->ReceiveTransportInstruction(
                    MakeLine("GOTO_POS", {{"XPos", std::to_string(x + 100000.0f)},
                                          {"YPos", "0"},
                                          {"ZPos", std::to_string(y + 5.0f)}}));
            else if (activity == Activity::Waiting)
                pWorker->ReceiveTransportInstruction(MakeLine("WAIT", {{"Seconds", "1e9"}}));
            workers.push_back(pWorker);
        }
        Step(); // the lines start here, outside the measured steps
    }
    void Step()
    {
        for (CGLInstructionListMan* p : workers)
            p->TransferStep(kSubStep, 0, nullptr);
    }
    CQoremuDoc doc;
    std::vector<CGLInstructionListMan*> workers;
};

void RunCrowd(benchmark::State& state, Activity activity)
{
    CWorkerCrowd crowd(activity);
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        crowd.Step();
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    state.counters["ns_per_worker_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps) * kWorkers,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
}

void BM_WalkingWorkers(benchmark::State& state)
{
    RunCrowd(state, Activity::Walking);
}

void BM_WaitingWorkers(benchmark::State& state)
{
    RunCrowd(state, Activity::Waiting);
}

void BM_IdleWorkers(benchmark::State& state)
{
    RunCrowd(state, Activity::Idle);
}

// One worker runs a queue of 1,000 WAIT 0 lines; the queue is filled outside the measured time.
void BM_LineStarts(benchmark::State& state)
{
    CQoremuDoc doc;
    auto* pWorker = new CGLInstructionListMan(0.0f, 0.0f, 0.0f, "W", 1, &doc);
    doc.AddNewElement(pWorker);
    pWorker->ResetForRun();
    const std::uint64_t nBefore = pWorker->GetLinesStarted();
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < 1000; ++i)
            pWorker->ReceiveTransportInstruction(MakeLine("WAIT", {{"Seconds", "0"}}));
        state.ResumeTiming();
        while (!pWorker->GetPendingLines().empty())
            pWorker->TransferStep(kSubStep, 0, nullptr);
    }
    state.counters["lines_per_s"] = benchmark::Counter(
        static_cast<double>(pWorker->GetLinesStarted() - nBefore), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(BM_WalkingWorkers);
BENCHMARK(BM_WaitingWorkers);
BENCHMARK(BM_IdleWorkers);
BENCHMARK(BM_LineStarts);
