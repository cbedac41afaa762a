// A load's life in the step: N lines, each a part source (a box every second) -> ten straight
// conveyors (2 m, 0.5 m/s) -> a part sink that removes a box every second, run headless in
// fixed-step mode without drawing once the lines are full. Figures: the step's time per box made
// and removed, and heap allocations per sub-step (making, naming, listing and removing boxes
// should make none once the box storage and the document's lists have their room).
#include "bench/loop/AllocationCount.h"
#include "bench/loop/StepBench.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"
#include "platform/Clock.h"

#include <string>
#include <vector>

namespace
{
constexpr int kConveyorsPerLine = 10;

void BM_LoadLifeLines(benchmark::State& state)
{
    CScopedTestClock clock;
    CQoremuDoc doc;
    PrepareStepDocument(doc);
    const auto nLines = static_cast<int>(state.range(0));
    std::vector<CGLPartSource*> sources;
    for (int nLine = 0; nLine < nLines; ++nLine)
    {
        const float y = 1.5f * static_cast<float>(nLine);
        auto* pSource = AddNamedElement<CGLPartSource>(doc, "PART_SOURCE_", -1.0f, y);
        pSource->SetInterval(1.0f);
        CGLElement* pPrevious = pSource;
        for (int i = 0; i < kConveyorsPerLine; ++i)
        {
            std::string strName;
            const int nId = doc.NewElementName("STRAIGHT_CONVEYER_", strName);
            auto* p = new CGLConveyer(2.0f * static_cast<float>(i), 0.0f, y, strName, nId, &doc);
            p->SetSpeed(0.5f);
            doc.AddElement(p, true);
            ConnectElementsSimple(pPrevious, p, 0, 0);
            pPrevious = p;
        }
        auto* pSink = AddNamedElement<CGLPartSink>(doc, "PART_SINK_", 2.0f * kConveyorsPerLine, y);
        pSink->SetInterval(1.0f);
        ConnectElementsSimple(pPrevious, pSink, 0, 0);
        sources.push_back(pSource);
    }
    doc.StartSimulation();
    for (int i = 0; i < 120; ++i) // the lines fill (40 s) and the sinks remove as they take
        doc.SimulationStep();
    long long nMade0 = 0;
    for (CGLPartSource* p : sources)
        nMade0 += p->GetCurrentGenerationCount();
    long long nAllocs = 0;
    for (auto _ : state)
    {
        const long long n0 = AllocationCount();
        doc.SimulationStep();
        nAllocs += AllocationCount() - n0;
    }
    long long nMade = -nMade0;
    for (CGLPartSource* p : sources)
        nMade += p->GetCurrentGenerationCount();
    const int nSubSteps = static_cast<int>(kBenchStep / kBenchSubStep + 0.5);
    using C = benchmark::Counter;
    state.counters["step_per_box"] = C(static_cast<double>(nMade), C::kIsRate | C::kInvert);
    state.counters["allocs_per_substep"] =
        C(static_cast<double>(nAllocs) / (static_cast<double>(state.iterations()) * nSubSteps));
    doc.CloseDocument();
}
BENCHMARK(BM_LoadLifeLines)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);
} // namespace
