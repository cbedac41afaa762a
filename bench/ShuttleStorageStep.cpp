// The shuttle storage system of 2 banks x 10 levels (10 bays) run without drawing: part sources
// feed both lifts without limit, batches of five go through the level cars to the shuttles and
// into cells, and the rack's retrievals every 50 s send five loads to an output section. After
// ten simulated minutes the rack is full and the system stores as fast as it retrieves.
// Figures: time per storage-system device (rack, lifts, sections, cars, shuttles) and per
// element of the model in one sub-step, and heap allocations per sub-step.
#include "bench/loop/AllocationCount.h"
#include "control/GLWembSections.h"
#include "devices/RegisterAllClasses.h"
#include "devices/cranes/GLWemb.h"
#include "document/QoremuDoc.h"
#include "platform/Random.h"
#include "resources/generator/ModelBuilder.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double kSubStep = 0.05;

int CountSystemDevices(CQoremuDoc& doc)
{
    int n = 0;
    for (CGLElement* p : doc.GetElements())
        if (dynamic_cast<CGLWemb*>(p) != nullptr || dynamic_cast<CGLWembDory*>(p) != nullptr ||
            dynamic_cast<CGLWembDoryOutput*>(p) != nullptr ||
            dynamic_cast<CGLWembReserver*>(p) != nullptr ||
            dynamic_cast<CGLWembReserverInput*>(p) != nullptr ||
            dynamic_cast<CGLWembReserverOutput*>(p) != nullptr)
            ++n;
    return n;
}

void BM_ShuttleStorageStoringAndRetrieving(benchmark::State& state)
{
    RegisterAllClasses();
    qrand::Seed(1);
    CQoremuDoc doc;
    BuildShuttleStorageModel(doc, 2, 10, 0);
    const int nDevices = CountSystemDevices(doc);
    doc.SetEndTime(0);
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(kSubStep);
    doc.SetMaxSubStep(kSubStep);
    doc.StartSimulation();
    for (int i = 0; i < 12000; ++i)
        doc.SimulationStep();
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        doc.SimulationStep();
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    const auto nElements = static_cast<double>(doc.GetElements().size());
    state.counters["devices"] = nDevices;
    state.counters["elements"] = nElements;
    state.counters["ns_per_device_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps * nDevices),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns_per_element_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps) * nElements,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
    doc.StopSimulation(1, 0);
}
} // namespace

BENCHMARK(BM_ShuttleStorageStoringAndRetrieving)->Unit(benchmark::kMicrosecond);
