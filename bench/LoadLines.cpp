// A source at the head of each of 100 parallel lines of 20 straight conveyors (2 m each,
// 0.5 m/s), each line ending in a sink, run headless in fixed-step mode for one simulated hour
// without drawing: part sources, and pallet sources loading their pallets with boxes. Figures:
// loads made and removed per wall-clock second, simulated seconds per wall-clock second, and the
// peak resident memory of the process.
#include "bench/loop/StepBench.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/loads/PalletSource.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"
#include "platform/Clock.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int kLines = 100;
constexpr int kConveyorsPerLine = 20;
constexpr double kStep = 0.5;    // simulated seconds per document step
constexpr double kSubStep = 0.1; // five sub-steps per step
constexpr double kRunSeconds = 3600.0;

// Peak resident set size of this process in MiB (VmHWM), 0 when unknown.
double PeakMemoryMiB()
{
    std::ifstream status("/proc/self/status");
    std::string strLine;
    while (std::getline(status, strLine))
        if (strLine.rfind("VmHWM:", 0) == 0)
            return std::stod(strLine.substr(6)) / 1024.0;
    return 0.0;
}

// Runs 100 lines, each one source of pSource's kind (made by fnSource) -> 20 conveyors -> a sink,
// for one simulated hour and sets the figures; fnMade gives what the sources made.
void RunHundredLines(benchmark::State& state,
                     const std::function<CGLElement*(CQoremuDoc&, float)>& fnSource,
                     const std::function<long long(const std::vector<CGLElement*>&)>& fnMade,
                     const char* pszMade)
{
    for (auto _ : state)
    {
        CScopedTestClock clock;
        CQoremuDoc doc;
        doc.SetStartDate(CDateTime(2026, 1, 5, 8, 0, 0));
        doc.ResetClock();
        doc.SetFixedStep(kStep);
        doc.SetMaxSubStep(kSubStep);
        doc.SetEndTime(0);
        std::vector<CGLElement*> aSources;
        std::vector<CGLPartSink*> aSinks;
        for (int nLine = 0; nLine < kLines; ++nLine)
        {
            const float y = 1.5f * static_cast<float>(nLine);
            CGLElement* pSource = fnSource(doc, y);
            CGLElement* pPrevious = pSource;
            for (int i = 0; i < kConveyorsPerLine; ++i)
            {
                std::string strName;
                const int nId = doc.NewElementName("STRAIGHT_CONVEYER_", strName);
                auto* p =
                    new CGLConveyer(2.0f * static_cast<float>(i), 0.0f, y, strName, nId, &doc);
                p->SetSpeed(0.5f);
                doc.AddElement(p, true);
                ConnectElementsSimple(pPrevious, p, 0, 0);
                pPrevious = p;
            }
            auto* pSink =
                AddNamedElement<CGLPartSink>(doc, "PART_SINK_", 2.0f * kConveyorsPerLine, y);
            pSink->SetInterval(1.0f);
            ConnectElementsSimple(pPrevious, pSink, 0, 0);
            aSources.push_back(pSource);
            aSinks.push_back(pSink);
        }
        doc.StartSimulation();
        const int nSteps = static_cast<int>(kRunSeconds / kStep + 0.5);
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < nSteps; ++i)
            doc.SimulationStep();
        const double dWall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

        const long long nCreated = fnMade(aSources);
        long long nAccepted = 0, nAtSinks = 0;
        for (CGLPartSink* p : aSinks)
        {
            nAccepted += p->GetAcceptedCount();
            nAtSinks += static_cast<long long>(p->m_WorkList.size());
        }
        const long long nRemoved = nAccepted - nAtSinks;
        state.counters[std::string(pszMade)] = static_cast<double>(nCreated);
        state.counters["loads_removed"] = static_cast<double>(nRemoved);
        state.counters[std::string(pszMade) + "_per_wall_s"] =
            static_cast<double>(nCreated) / dWall;
        state.counters["removed_per_wall_s"] = static_cast<double>(nRemoved) / dWall;
        state.counters["sim_s_per_wall_s"] = kRunSeconds / dWall;
        state.counters["peak_MiB"] = PeakMemoryMiB();
        doc.CloseDocument();
    }
}

void BM_HundredLinesOneHour(benchmark::State& state)
{
    RunHundredLines(
        state,
        [](CQoremuDoc& doc, float y) -> CGLElement*
        {
            auto* pSource = AddNamedElement<CGLPartSource>(doc, "PART_SOURCE_", -1.0f, y);
            pSource->SetInterval(2.0f);
            return pSource;
        },
        [](const std::vector<CGLElement*>& sources)
        {
            long long n = 0;
            for (CGLElement* p : sources)
                n += static_cast<CGLPartSource*>(p)->GetCurrentGenerationCount();
            return n;
        },
        "loads_created");
}
BENCHMARK(BM_HundredLinesOneHour)->Iterations(1)->Unit(benchmark::kSecond);

// The same lines fed by pallet sources, a 1 m pallet every fInterval s with three load boxes
// put on it. Figures: pallets and boxes made (four loads a pallet) per wall-clock second.
void RunHundredPalletLines(benchmark::State& state, float fInterval)
{
    RunHundredLines(
        state,
        [fInterval](CQoremuDoc& doc, float y) -> CGLElement*
        {
            auto* pSource = AddNamedElement<CGLPalletSource>(doc, "PALLET_SOURCE_", -1.5f, y);
            pSource->SetInterval(fInterval);
            pSource->SetLoadCount(3);
            return pSource;
        },
        [](const std::vector<CGLElement*>& sources)
        {
            long long n = 0;
            for (CGLElement* p : sources)
                n += 4LL * static_cast<CGLPalletSource*>(p)->GetCurrentGenerationCount();
            return n;
        },
        "pallets_and_boxes_made");
}

// A pallet every 4 s.
void BM_HundredPalletLinesOneHour(benchmark::State& state)
{
    RunHundredPalletLines(state, 4.0f);
}
BENCHMARK(BM_HundredPalletLinesOneHour)->Iterations(1)->Unit(benchmark::kSecond);

// A pallet every 20 s: most conveyors carry nothing in most sub-steps. A pallet source's step is
// never quiet, so no conveyor rests: each empty one is stepped in every sub-step, as in a model
// with workers.
void BM_SparsePalletLinesOneHour(benchmark::State& state)
{
    RunHundredPalletLines(state, 20.0f);
}
BENCHMARK(BM_SparsePalletLinesOneHour)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace
