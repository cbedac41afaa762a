// Special part sources emptying truck files headless in fixed-step mode without drawing: 100
// lines, each a special part source -> a conveyor of 4 m (2 m/s) -> a sink, every source given
// a truck information file of 1,000 cartons (ten lines of 100). One iteration runs until every
// source has handed over its cartons. Figures: simulated seconds per wall-clock second, and
// heap allocations per sub-step (the cartons enter the model as they are handed over).
#include "bench/loop/AllocationCount.h"
#include "bench/loop/StepBench.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/SpecialPartSource.h"
#include "document/QoremuDoc.h"
#include "platform/Paths.h"
#include "resources/generator/ModelBuilder.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{
constexpr int kLines = 100;
constexpr int kCartons = 1000;

void BM_SpecialSourceStep(benchmark::State& state)
{
    RegisterAllClasses();
    const std::filesystem::path folder = qpath::CreateTempFolder("bench_truck_");
    const std::string strFile = (folder / "truck.txt").string();
    {
        std::ofstream out(strFile);
        for (int i = 0; i < kCartons / 100; ++i)
            out << "K,AB-1-2-3,P1,2,3,P2,4,5,300,200,100,1,100,80,40,1,100,100,X,1,7,\n";
    }
    double dSimulated = 0.0;
    long long nAllocs = 0, nSubSteps = 0, nHandedOver = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto pDoc = std::make_unique<CQoremuDoc>();
        CQoremuDoc& doc = *pDoc;
        CModelBuilder b(doc);
        std::vector<CGLSpecialPartSource*> sources;
        std::vector<CGLPartSink*> sinks;
        for (int i = 0; i < kLines; ++i)
        {
            const float y = 2.0f * static_cast<float>(i);
            auto* pSource = static_cast<CGLSpecialPartSource*>(
                b.Create("CGLSpecialPartSource", "SPECIAL_PART_SOURCE_", 0.0f, y));
            CGLElement* pConveyor = AddStraightConveyor(b, 1.0f, y, 4.0);
            b.Set(pConveyor, "Speed", 2.0);
            b.Connect(pSource, pConveyor);
            auto* pSink = static_cast<CGLPartSink*>(b.Create("CGLPartSink", "PART_SINK_", 5.5f, y));
            b.Set(pSink, "Interval", 0.1);
            b.Connect(pConveyor, pSink);
            sources.push_back(pSource);
            sinks.push_back(pSink);
        }
        PrepareStepDocument(doc);
        doc.StartSimulation();
        for (CGLSpecialPartSource* p : sources)
            p->ReadTruckFile(strFile);
        state.ResumeTiming();
        bool bWaiting = true;
        for (int nStep = 0; bWaiting && nStep < 3600; ++nStep)
        {
            const long long n0 = AllocationCount();
            doc.SimulationStep();
            nAllocs += AllocationCount() - n0;
            nSubSteps += static_cast<long long>(kBenchStep / kBenchSubStep + 0.5);
            dSimulated += kBenchStep;
            bWaiting = false;
            for (CGLSpecialPartSource* p : sources)
                bWaiting = bWaiting || !p->GetCartonQueue().empty();
        }
        state.PauseTiming();
        for (CGLPartSink* p : sinks)
            nHandedOver += p->GetAcceptedCount();
        if (bWaiting)
            state.SkipWithError("the sources did not empty within an hour");
        pDoc.reset();
        state.ResumeTiming();
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    using C = benchmark::Counter;
    state.counters["sim_s_per_wall_s"] = C(dSimulated, C::kIsRate);
    state.counters["allocs_per_substep"] =
        C(nSubSteps > 0 ? static_cast<double>(nAllocs) / static_cast<double>(nSubSteps) : 0.0);
    state.counters["cartons_absorbed"] =
        C(static_cast<double>(nHandedOver) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SpecialSourceStep)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
} // namespace
