// Palletizing lines working headless in fixed-step mode without drawing: 50 copies of the model
// builder's palletizing line (a pallet source, a palletizing station fed by an input section, a
// depalletizing station emptying each pallet through its output section into a part store, and
// a sink), warmed up for ten simulated minutes so that both stations hold pallets. Figures: time
// per element in one sub-step, and heap allocations per sub-step (the sources' new pallets and
// boxes included: one pallet per 60 s and one box per 12 s on each line).
#include "bench/loop/StepBench.h"
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int kLines = 50;

void BM_PalletizingStep(benchmark::State& state)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    for (int i = 0; i < kLines; ++i)
        BuildPalletizingLineModel(doc, 12.0f * static_cast<float>(i));
    PrepareStepDocument(doc);
    RunElementStepBenchmark(state, doc, 13.0 * kLines, 600); // warmed up for ten minutes
}
BENCHMARK(BM_PalletizingStep)->Unit(benchmark::kMicrosecond);
} // namespace
