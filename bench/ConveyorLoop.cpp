// A closed loop of straight conveyors, 2 m each, carrying one 0.4 m load per conveyor (one load
// per 2 m). Figures: those of RunLoadLoop.
#include "bench/loop/LoadLoop.h"
#include "devices/conveyors/GLConveyer.h"
#include "document/QoremuDoc.h"

#include <string>

namespace
{
void BM_ConveyorLoop(benchmark::State& state)
{
    RunLoadLoop(
        state, static_cast<int>(state.range(0)), 1.0f,
        [](int i, CQoremuDoc& doc)
        { return new CGLConveyer(2.0f * i, 0.0f, 0.0f, "C" + std::to_string(i), i + 1, &doc); });
}
BENCHMARK(BM_ConveyorLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace
