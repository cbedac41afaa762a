// Closed loops of curved, accumulation and turn conveyors, one 0.4 m load on each, run headless
// in fixed-step mode without drawing, beside a loop of straight conveyors. Figures: time per
// load in one sub-step, and heap allocations per sub-step in the steady state (the transport
// step should make none).
#include "devices/conveyors/GLAccumConveyer.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLTurnConveyer.h"
#include "devices/conveyors/GLTurnCurveConveyer.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"
#include "platform/Clock.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

namespace
{
std::atomic<long long> g_nAllocations{0};
} // namespace

// Counting replacements of the global allocation functions (malloc and free underneath, for
// every form, so the pairs always match).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n)
{
    g_nAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{
class CBenchLoad : public CGLElement
{
public:
    CBenchLoad() { m_fLength = 0.4f; }
};

constexpr double kStep = 1.0;     // simulated seconds per document step
constexpr double kSubStep = 0.05; // 20 sub-steps per step
constexpr int kConveyors = 1000;

using CMakeConveyer = std::function<CGLConveyer*()>;

void RunLoop(benchmark::State& state, const CMakeConveyer& make)
{
    CScopedTestClock clock;
    CQoremuDoc doc;
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(kStep);
    doc.SetMaxSubStep(kSubStep);
    doc.SetEndTime(0);
    std::vector<CGLConveyer*> loop;
    for (int i = 0; i < kConveyors; ++i)
    {
        CGLConveyer* p = make();
        p->m_strName = "C" + std::to_string(i);
        p->m_nId = i + 1;
        p->SetDocument(&doc);
        doc.AddElement(p, true);
        loop.push_back(p);
    }
    for (int i = 0; i < kConveyors; ++i)
        ConnectElementsSimple(loop[i], loop[(i + 1) % kConveyors], 0, 0);
    for (int i = 0; i < kConveyors; ++i)
    {
        auto* pLoad = new CBenchLoad;
        pLoad->m_strName = "L" + std::to_string(i);
        pLoad->m_nId = kConveyors + i + 1;
        doc.AddElement(pLoad, true);
        loop[i]->AddBox(pLoad);
        pLoad->m_fPositionX = 0.5f;
    }
    doc.StartSimulation();
    for (int i = 0; i < 20; ++i) // settle: start-of-run calls, lists at their final capacity
        doc.SimulationStep();

    const int nSubSteps = static_cast<int>(kStep / kSubStep + 0.5);
    long long nAllocs = 0;
    for (auto _ : state)
    {
        const long long n0 = g_nAllocations.load(std::memory_order_relaxed);
        doc.SimulationStep();
        nAllocs += g_nAllocations.load(std::memory_order_relaxed) - n0;
    }
    std::size_t nCarried = 0;
    for (CGLConveyer* p : loop)
        nCarried += p->m_WorkList.size();
    if (nCarried != static_cast<std::size_t>(kConveyors))
        state.SkipWithError("loads were lost in the loop");

    const double dSubSteps = static_cast<double>(state.iterations()) * nSubSteps;
    using C = benchmark::Counter;
    state.counters["per_load_substep"] =
        C(static_cast<double>(nCarried) * nSubSteps, C::kIsIterationInvariantRate | C::kInvert);
    state.counters["allocs_per_substep"] = C(static_cast<double>(nAllocs) / dSubSteps);
    doc.CloseDocument();
}

void BM_StraightLoop(benchmark::State& state)
{
    RunLoop(state, [] { return new CGLConveyer; });
}
void BM_CurveLoop(benchmark::State& state)
{
    RunLoop(state, [] { return new CGLTurnCurveConveyer; });
}
void BM_AccumLoop(benchmark::State& state)
{
    RunLoop(state, [] { return new CGLAccumConveyer; });
}
void BM_TurnLoop(benchmark::State& state)
{
    RunLoop(state, [] { return new CGLRightTurnConveyer; });
}
BENCHMARK(BM_StraightLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurveLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccumLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnLoop)->Unit(benchmark::kMillisecond);
} // namespace
