// Truck berth lines working headless in fixed-step mode without drawing: 20 copies of the model
// builder's berth line (a pallet source, way-in conveyor, staging berth, palletizing truck berth
// fed with boxes, way-out conveyor, sink and the berth controller) in one document, warmed up
// for ten simulated minutes so that pallets wait, stage and park. Figures: time per element in
// one sub-step, and heap allocations per sub-step (the sources' new pallets and boxes included:
// one pallet per 40 s and one box per 10 s on each line).
#include "bench/loop/StepBench.h"
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int kLines = 20;

void BM_TruckBerthStep(benchmark::State& state)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    for (int i = 0; i < kLines; ++i)
        BuildTruckBerthLineModel(doc);
    PrepareStepDocument(doc);
    RunElementStepBenchmark(state, doc, 11.0 * kLines, 600); // warmed up for ten minutes
}
BENCHMARK(BM_TruckBerthStep)->Unit(benchmark::kMicrosecond);
} // namespace
