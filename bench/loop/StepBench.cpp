// The step benchmarks' frame: the fixed-step document and the run with its counters.
#include "bench/loop/StepBench.h"

#include "bench/loop/AllocationCount.h"
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"

#include <string>

namespace
{
class CBenchLoad : public CGLElement
{
public:
    CBenchLoad() { m_fLength = 0.4f; }
};
} // namespace

CGLElement* NewBenchLoad(int nId)
{
    auto* p = new CBenchLoad;
    p->m_strName = "L" + std::to_string(nId);
    p->m_nId = nId;
    return p;
}

void PrepareStepDocument(CQoremuDoc& doc)
{
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(kBenchStep);
    doc.SetMaxSubStep(kBenchSubStep);
    doc.SetEndTime(0);
}

namespace
{
// One document step per benchmark iteration; answers the heap allocations the steps made.
long long StepCountingAllocations(benchmark::State& state, CQoremuDoc& doc)
{
    long long nAllocs = 0;
    for (auto _ : state)
    {
        const long long n0 = AllocationCount();
        doc.SimulationStep();
        nAllocs += AllocationCount() - n0;
    }
    return nAllocs;
}

int SubStepsPerStep()
{
    return static_cast<int>(kBenchStep / kBenchSubStep + 0.5);
}
} // namespace

std::size_t RunStepBenchmark(benchmark::State& state, CQoremuDoc& doc, std::size_t nLoads,
                             const std::function<std::size_t()>& fnCarried)
{
    doc.StartSimulation();
    for (int i = 0; i < 20; ++i) // settle: start-of-run calls, lists at their final capacity
        doc.SimulationStep();
    const int nSubSteps = SubStepsPerStep();
    const long long nAllocs = StepCountingAllocations(state, doc);
    const std::size_t nCarried = fnCarried();
    if (nCarried != nLoads)
        state.SkipWithError("loads were lost");
    const double dSubSteps = static_cast<double>(state.iterations()) * nSubSteps;
    using C = benchmark::Counter;
    // A run without loads (an idle device) has no cost per load: the counter would be infinite.
    if (nCarried > 0)
        state.counters["per_load_substep"] =
            C(static_cast<double>(nCarried) * nSubSteps, C::kIsIterationInvariantRate | C::kInvert);
    state.counters["allocs_per_substep"] = C(static_cast<double>(nAllocs) / dSubSteps);
    return nCarried;
}

void RunElementStepBenchmark(benchmark::State& state, CQoremuDoc& doc, double dElements,
                             int nWarmUpSteps)
{
    doc.StartSimulation();
    for (int i = 0; i < nWarmUpSteps; ++i)
        doc.SimulationStep();
    const int nSubSteps = SubStepsPerStep();
    const long long nAllocs = StepCountingAllocations(state, doc);
    const double dSubSteps = static_cast<double>(state.iterations()) * nSubSteps;
    using C = benchmark::Counter;
    state.counters["per_element_substep"] =
        C(dElements * nSubSteps, C::kIsIterationInvariantRate | C::kInvert);
    state.counters["allocs_per_substep"] = C(static_cast<double>(nAllocs) / dSubSteps);
}
