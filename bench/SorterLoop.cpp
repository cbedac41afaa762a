// A compact sorter: a closed loop of straight sections carrying trays, half of them loaded with
// loads whose destination names no outlet, so that they circulate. Run headless in fixed-step
// mode without drawing. Figures: time per tray in one sub-step and heap allocations per sub-step
// in the steady state (the sorter step should make none).
#include "bench/loop/StepBench.h"
#include "devices/conveyors/GLCompactSorter.h"
#include "devices/loads/GLTray.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"
#include "platform/Clock.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace
{
void BM_SorterLoop(benchmark::State& state)
{
    const int nSections = 100;
    const int nTrays = static_cast<int>(state.range(0));
    const float fPitch = 0.75f;
    const float fSectionLength = fPitch * static_cast<float>(nTrays) / nSections;
    CScopedTestClock clock;
    CQoremuDoc doc;
    PrepareStepDocument(doc);
    std::vector<CGLCompactSorter*> sections;
    int nId = 0;
    for (int i = 0; i < nSections; ++i)
    {
        auto* p = new CGLCompactSorter;
        p->m_strName = "S" + std::to_string(i);
        p->m_nId = ++nId;
        p->SetLength(fSectionLength);
        doc.AddElement(p, true);
        sections.push_back(p);
    }
    for (int i = 0; i < nSections; ++i)
        ConnectElementsSimple(sections[i], sections[(i + 1) % nSections], 0, 0);
    for (int i = 0; i < nTrays; ++i)
    {
        auto* pTray =
            new CGLTray(0.0f, 0.0f, 0.0f, "Tray_" + std::to_string(i), ++nId, &doc, sections[0]);
        doc.AddElement(pTray, true);
        sections[0]->PlaceTray(pTray, fPitch * static_cast<float>(i) + 0.01f);
        if (i % 2 == 0)
        {
            CGLElement* pLoad = NewBenchLoad(++nId);
            doc.AddElement(pLoad, true);
            pLoad->SetDestination("NOWHERE");
            pTray->AddBox(pLoad);
        }
    }
    RunStepBenchmark(state, doc, static_cast<std::size_t>(nTrays),
                     [&sections]
                     {
                         std::size_t n = 0;
                         for (CGLCompactSorter* p : sections)
                             n += p->m_WorkList.size();
                         return n;
                     });
    for (CGLCompactSorter* p : sections)
        if (p->IsStopped())
            state.SkipWithError("the loop stopped");
    doc.CloseDocument();
}
BENCHMARK(BM_SorterLoop)->Arg(1000)->Unit(benchmark::kMillisecond);
} // namespace
