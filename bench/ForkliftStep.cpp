// 100 forklifts stepped without drawing, each in a loop of WAIT 0.5 s and GOTO between two
// conveyors 6 m apart (straight drives, no obstacle map in use). When a forklift has no command
// left, the next WAIT and GOTO are appended.
// Figures: time per forklift in one sub-step and heap allocations per sub-step (the appended
// commands are made once per pair), and those the forklifts' steps make themselves.
// A second case: 100 forklifts told to pick up from a conveyor that already hands its loads to
// another one, so each waits for the conveyor's exit at every sub-step.
#include "bench/loop/AllocationCount.h"
#include "customer/FelgramFork.h"
#include "devices/conveyors/GLConveyer.h"
#include "document/QoremuDoc.h"
#include "kernel/Message.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace
{
constexpr int kForks = 100;
constexpr float kSubStep = 0.05f;

struct CForkField
{
    CForkField()
    {
        for (const char* psz : {"END_A", "END_B"})
        {
            auto* p = new CGLConveyer(psz[4] == 'A' ? -3.0f : 3.0f, 0.0f, 0.0f, psz, 0, &doc);
            doc.AddElement(p, true);
        }
        for (int i = 0; i < kForks; ++i)
        {
            auto* p = new CFelgramFork(0.0f, 0.0f, static_cast<float>(i % 10),
                                       "FORK_" + std::to_string(i), i + 10, &doc);
            p->SetDataFileName("");
            doc.AddElement(p, true);
            forks.push_back(p);
        }
    }
    void Queue(CFelgramFork& fork)
    {
        const long long nBefore = AllocationCount();
        auto* pWait = new CMessage;
        pWait->SetCommand("WAIT");
        pWait->SetFloatParam("Seconds", 0.5f);
        fork.ReceiveTransportInstruction(pWait);
        auto* pGo = new CMessage;
        pGo->SetCommand("GOTO");
        pGo->SetStringParam("Device", (++nPairs % 2) ? "END_A" : "END_B");
        fork.ReceiveTransportInstruction(pGo);
        nQueueAllocations += AllocationCount() - nBefore;
    }
    void Step()
    {
        for (CFelgramFork* p : forks)
        {
            if (p->GetCommandCount() == 0 && p->GetState() == CFelgramFork::STATE_IDLE)
                Queue(*p);
            p->TransferStep(kSubStep, 0, nullptr);
        }
    }
    CQoremuDoc doc;
    std::vector<CFelgramFork*> forks;
    long long nPairs = 0;
    long long nQueueAllocations = 0; // made by the appended commands, not by the step
};

void BM_ForkliftWaitGotoLoop(benchmark::State& state)
{
    CForkField field;
    for (int i = 0; i < 200; ++i)
        field.Step();
    long long nSubSteps = 0;
    const long long nPairsBefore = field.nPairs;
    const long long nQueuedBefore = field.nQueueAllocations;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        field.Step();
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    const long long nStepAllocations = nAllocations - (field.nQueueAllocations - nQueuedBefore);
    state.counters["step_allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nStepAllocations) / static_cast<double>(nSubSteps) : 0.0;
    state.counters["pairs_per_fork"] = static_cast<double>(field.nPairs - nPairsBefore) / kForks;
    state.counters["ns_per_fork_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps * kForks),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
}

void BM_ForkliftWaitingForAnExit(benchmark::State& state)
{
    CQoremuDoc doc;
    auto* pSource = new CGLConveyer(0.0f, 0.0f, 0.0f, "SOURCE", 1, &doc);
    doc.AddElement(pSource, true);
    auto* pTaken = new CGLConveyer(3.0f, 0.0f, 0.0f, "TAKEN", 2, &doc);
    doc.AddElement(pTaken, true);
    pSource->SetNextDevice(pTaken);
    std::vector<CFelgramFork*> forks;
    for (int i = 0; i < kForks; ++i)
    {
        auto* p = new CFelgramFork(0.0f, 0.0f, 5.0f + static_cast<float>(i % 10),
                                   "FORK_" + std::to_string(i), i + 10, &doc);
        p->SetDataFileName("");
        doc.AddElement(p, true);
        auto* pPick = new CMessage;
        pPick->SetCommand("PICKUP");
        pPick->SetStringParam("Device", "SOURCE");
        p->ReceiveTransportInstruction(pPick);
        forks.push_back(p);
    }
    for (CFelgramFork* p : forks)
        p->TransferStep(kSubStep, 0, nullptr);
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        for (CFelgramFork* p : forks)
            p->TransferStep(kSubStep, 0, nullptr);
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    state.counters["waiting_forks"] = static_cast<double>(std::count_if(
        forks.begin(), forks.end(),
        [](const CFelgramFork* p) { return p->GetState() == CFelgramFork::STATE_APPROACH; }));
    state.counters["ns_per_fork_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps * kForks),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
}
} // namespace

BENCHMARK(BM_ForkliftWaitGotoLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ForkliftWaitingForAnExit)->Unit(benchmark::kMicrosecond);
