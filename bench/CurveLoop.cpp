// Closed loops of curved, accumulation and turn conveyors, one 0.4 m load on each, run headless
// in fixed-step mode without drawing, beside a loop of straight conveyors. Figures: time per
// load in one sub-step, and heap allocations per sub-step in the steady state (the transport
// step should make none).
#include "bench/main/StepBench.h"
#include "devices/conveyors/GLAccumConveyer.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLTurnConveyer.h"
#include "devices/conveyors/GLTurnCurveConveyer.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"
#include "platform/Clock.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <string>

namespace
{
constexpr int kConveyors = 1000;

using CMakeConveyer = std::function<CGLConveyer*()>;

void RunLoop(benchmark::State& state, const CMakeConveyer& make)
{
    CScopedTestClock clock;
    CQoremuDoc doc;
    PrepareStepDocument(doc);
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
        CGLElement* pLoad = NewBenchLoad(kConveyors + i + 1);
        doc.AddElement(pLoad, true);
        loop[i]->AddBox(pLoad);
        pLoad->m_fPositionX = 0.5f;
    }
    RunStepBenchmark(state, doc, kConveyors,
                     [&loop]
                     {
                         std::size_t n = 0;
                         for (CGLConveyer* p : loop)
                             n += p->m_WorkList.size();
                         return n;
                     });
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
