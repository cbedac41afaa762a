// Closed loops of curved, accumulation and turn conveyors, one 0.4 m load on each, beside a loop
// of straight conveyors. Figures: those of RunLoadLoop.
#include "bench/loop/LoadLoop.h"
#include "devices/conveyors/GLAccumConveyer.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLTurnConveyer.h"
#include "devices/conveyors/GLTurnCurveConveyer.h"
#include "document/QoremuDoc.h"

#include <string>

namespace
{
constexpr int kConveyors = 1000;

template <class T> void RunLoopOf(benchmark::State& state)
{
    RunLoadLoop(state, kConveyors, 0.5f,
                [](int i, CQoremuDoc& doc)
                {
                    CGLConveyer* p = new T;
                    p->m_strName = "C" + std::to_string(i);
                    p->m_nId = i + 1;
                    p->SetDocument(&doc);
                    return p;
                });
}

void BM_StraightLoop(benchmark::State& state)
{
    RunLoopOf<CGLConveyer>(state);
}
void BM_CurveLoop(benchmark::State& state)
{
    RunLoopOf<CGLTurnCurveConveyer>(state);
}
void BM_AccumLoop(benchmark::State& state)
{
    RunLoopOf<CGLAccumConveyer>(state);
}
void BM_TurnLoop(benchmark::State& state)
{
    RunLoopOf<CGLRightTurnConveyer>(state);
}
BENCHMARK(BM_StraightLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurveLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccumLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnLoop)->Unit(benchmark::kMillisecond);
} // namespace
