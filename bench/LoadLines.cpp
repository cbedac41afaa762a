// A part source at the head of each of 100 parallel lines of 20 straight conveyors (2 m each,
// 0.5 m/s), each line ending in a sink, run headless in fixed-step mode for one simulated hour
// without drawing. Figures: loads created and removed per wall-clock second, simulated seconds
// per wall-clock second, and the peak resident memory of the process.
#include "devices/conveyors/GLConveyer.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"
#include "platform/Clock.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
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

template <class T> T* Add(CQoremuDoc& doc, const std::string& strPrefix, float x, float y)
{
    T* p = new T;
    std::string strName;
    p->m_nId = doc.NewElementName(strPrefix, strName);
    p->m_strName = strName;
    p->SetDocument(&doc);
    p->SetPosition(x, 0.0f, y);
    doc.AddElement(p, true);
    return p;
}

void BM_HundredLinesOneHour(benchmark::State& state)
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
        std::vector<CGLPartSource*> aSources;
        std::vector<CGLPartSink*> aSinks;
        for (int nLine = 0; nLine < kLines; ++nLine)
        {
            const float y = 1.5f * static_cast<float>(nLine);
            auto* pSource = Add<CGLPartSource>(doc, "PART_SOURCE_", -1.0f, y);
            pSource->SetInterval(2.0f);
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
            auto* pSink = Add<CGLPartSink>(doc, "PART_SINK_", 2.0f * kConveyorsPerLine, y);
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

        long long nCreated = 0, nAccepted = 0, nAtSinks = 0;
        for (CGLPartSource* p : aSources)
            nCreated += p->GetCurrentGenerationCount();
        for (CGLPartSink* p : aSinks)
        {
            nAccepted += p->GetAcceptedCount();
            nAtSinks += static_cast<long long>(p->m_WorkList.size());
        }
        const long long nRemoved = nAccepted - nAtSinks;
        state.counters["loads_created"] = static_cast<double>(nCreated);
        state.counters["loads_removed"] = static_cast<double>(nRemoved);
        state.counters["created_per_wall_s"] = static_cast<double>(nCreated) / dWall;
        state.counters["removed_per_wall_s"] = static_cast<double>(nRemoved) / dWall;
        state.counters["sim_s_per_wall_s"] = kRunSeconds / dWall;
        state.counters["peak_MiB"] = PeakMemoryMiB();
        doc.CloseDocument();
    }
}
BENCHMARK(BM_HundredLinesOneHour)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace
