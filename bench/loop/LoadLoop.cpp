/*
 * Builds a ring of conveyors from the caller's factory, puts one load on each and hands the
 * document to the shared step benchmark, which settles it, times the steps and checks that no load
 * went missing. The figures per conveyor and for simulated time are added afterwards.
 */
#include "bench/loop/LoadLoop.h"

#include "bench/loop/StepBench.h"
#include "devices/conveyors/GLConveyer.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"
#include "platform/Clock.h"

#include <string>
#include <vector>

void RunLoadLoop(benchmark::State& state, int nConveyors, float fLoadX,
                 const CMakeLoopConveyer& make)
{
    CScopedTestClock clock;
    CQoremuDoc doc;
    PrepareStepDocument(doc);
    std::vector<CGLConveyer*> loop;
    for (int i = 0; i < nConveyors; ++i)
    {
        CGLConveyer* p = make(i, doc);
        doc.AddElement(p, true);
        loop.push_back(p);
    }
    // Linked in a second pass, because a conveyor's successor must exist first; the modulo joins
    // the last one to conveyor 0.
    for (int i = 0; i < nConveyors; ++i)
        ConnectElementsSimple(loop[i], loop[(i + 1) % nConveyors], 0, 0);
    for (int i = 0; i < nConveyors; ++i)
    {
        CGLElement* pLoad = NewBenchLoad(nConveyors + i + 1);
        doc.AddElement(pLoad, true);
        loop[i]->AddBox(pLoad);
        // Set after AddBox, so that fLoadX has the last word on the starting place.
        pLoad->SetLocalX(fLoadX);
    }
    // The callback runs once, after the timed loop, so counting costs the figures nothing.
    RunStepBenchmark(state, doc, static_cast<std::size_t>(nConveyors),
                     [&]
                     {
                         std::size_t n = 0;
                         for (CGLConveyer* p : loop)
                             n += p->m_WorkList.size();
                         return n;
                     });
    // The added 0.5 rounds to the nearest whole number before the cast cuts: 1.0 / 0.05 gives 20.
    const int nSubSteps = static_cast<int>(kBenchStep / kBenchSubStep + 0.5);
    using C = benchmark::Counter;
    // A rate of "conveyors per second", inverted: seconds per conveyor per sub-step.
    state.counters["per_conveyor_substep"] =
        C(static_cast<double>(nConveyors) * nSubSteps, C::kIsIterationInvariantRate | C::kInvert);
    state.counters["sim_s_per_wall_s"] = C(kBenchStep, C::kIsIterationInvariantRate);
    doc.CloseDocument();
}
