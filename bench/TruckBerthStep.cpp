// Truck berth lines working headless in fixed-step mode without drawing: 20 copies of the model
// builder's berth line (a pallet source, way-in conveyor, staging berth, palletizing truck berth
// fed with boxes, way-out conveyor, sink and the berth controller) in one document, warmed up
// for ten simulated minutes so that pallets wait, stage and park. Figures: time per element in
// one sub-step, and heap allocations per sub-step (the sources' new pallets and boxes included:
// one pallet per 40 s and one box per 10 s on each line).
#include "bench/loop/AllocationCount.h"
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
    doc.StartSimulation();
    for (int i = 0; i < 600; ++i)
        doc.SimulationStep();
    const int nSubSteps = static_cast<int>(kBenchStep / kBenchSubStep + 0.5);
    long long nAllocs = 0;
    for (auto _ : state)
    {
        const long long n0 = AllocationCount();
        doc.SimulationStep();
        nAllocs += AllocationCount() - n0;
    }
    const double dElements = 11.0 * kLines;
    const double dSubSteps = static_cast<double>(state.iterations()) * nSubSteps;
    using C = benchmark::Counter;
    state.counters["per_element_substep"] =
        C(dElements * nSubSteps, C::kIsIterationInvariantRate | C::kInvert);
    state.counters["allocs_per_substep"] = C(static_cast<double>(nAllocs) / dSubSteps);
}
BENCHMARK(BM_TruckBerthStep)->Unit(benchmark::kMicrosecond);
} // namespace
