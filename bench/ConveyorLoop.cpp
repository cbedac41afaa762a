// A closed loop of straight conveyors, 2 m each, carrying one 0.4 m load per conveyor (one load
// per 2 m), run headless in fixed-step mode without drawing. Figures: time per conveyor and per
// load in one sub-step, simulated seconds per wall-clock second, and heap allocations per
// sub-step in the steady state (the transport step should make none).
#include "bench/main/StepBench.h"
#include "devices/conveyors/GLConveyer.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"
#include "platform/Clock.h"

#include <benchmark/benchmark.h>
#include <string>

namespace
{
void BM_ConveyorLoop(benchmark::State& state)
{
    const int nConveyors = static_cast<int>(state.range(0));
    CScopedTestClock clock;
    CQoremuDoc doc;
    PrepareStepDocument(doc);
    std::vector<CGLConveyer*> loop;
    for (int i = 0; i < nConveyors; ++i)
    {
        auto* p = new CGLConveyer(2.0f * i, 0.0f, 0.0f, "C" + std::to_string(i), i + 1, &doc);
        doc.AddElement(p, true);
        loop.push_back(p);
    }
    for (int i = 0; i < nConveyors; ++i)
        ConnectElementsSimple(loop[i], loop[(i + 1) % nConveyors], 0, 0);
    for (int i = 0; i < nConveyors; ++i)
    {
        CGLElement* pLoad = NewBenchLoad(nConveyors + i + 1);
        doc.AddElement(pLoad, true);
        loop[i]->AddBox(pLoad);
        pLoad->m_fPositionX = 1.0f;
    }
    RunStepBenchmark(state, doc, static_cast<std::size_t>(nConveyors),
                     [&loop]
                     {
                         std::size_t n = 0;
                         for (CGLConveyer* p : loop)
                             n += p->m_WorkList.size();
                         return n;
                     });
    using C = benchmark::Counter;
    // Seconds per conveyor per sub-step, and simulated seconds per wall-clock second.
    state.counters["per_conveyor_substep"] =
        C(static_cast<double>(nConveyors) * (kBenchStep / kBenchSubStep),
          C::kIsIterationInvariantRate | C::kInvert);
    state.counters["sim_s_per_wall_s"] = C(kBenchStep, C::kIsIterationInvariantRate);
    doc.CloseDocument();
}
BENCHMARK(BM_ConveyorLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace
