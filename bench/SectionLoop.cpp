// A chain of 1,000 section conveyors passing straight through (1 m each, a load on every second
// one); a recycler takes each load handed over at the end and puts it back onto the first section.
// Run headless in fixed-step mode without drawing. Figures: time per section and per load in one
// sub-step and heap allocations per sub-step in the steady state (the section step should make
// none).
#include "bench/loop/StepBench.h"
#include "devices/conveyors/GLSectionConveyer.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"
#include "platform/Clock.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace
{
void BM_SectionLoop(benchmark::State& state)
{
    const auto nSections = static_cast<int>(state.range(0));
    CScopedTestClock clock;
    CQoremuDoc doc;
    PrepareStepDocument(doc);
    int nId = 0;
    std::vector<CGLSectionConveyer*> chain;
    std::vector<std::string> created;
    for (int i = 0; i < nSections; ++i)
    {
        auto* p = new CGLSectionConveyer;
        p->m_nId = ++nId;
        p->m_strName = "SECTION_" + std::to_string(nId);
        // Straight through from the back to the front: a form without branch exits takes a load
        // whenever it is empty, so the loads of the chain move as on a conveyor line.
        p->m_nForm = 2;
        p->SetPosition(static_cast<float>(i), 0.0f, 0.0f);
        doc.AddElement(p, true);
        p->GetCreatedNames(created);
        if (!chain.empty())
            ConnectElementsSimple(chain.back(), p, 0, 0);
        chain.push_back(p);
    }
    auto* pRecycler = new CBenchRecycler;
    pRecycler->m_nId = ++nId;
    pRecycler->m_pLines[0] = chain.front();
    doc.AddElement(pRecycler, true);
    ConnectElementsSimple(chain.back(), pRecycler, 0, 0);
    std::size_t nLoads = 0;
    for (std::size_t i = 1; i < chain.size(); i += 2)
    {
        CGLElement* pLoad = NewBenchLoad(++nId);
        doc.AddElement(pLoad, true);
        pLoad->SetParentLink(chain[i - 1]);
        chain[i]->AddBox(pLoad);
        ++nLoads;
    }
    RunStepBenchmark(state, doc, nLoads,
                     [&]
                     {
                         std::size_t n = pRecycler->m_WorkList.size();
                         for (CGLSectionConveyer* p : chain)
                             n += p->GetWorkList().size();
                         return n;
                     });
    if (pRecycler->m_nPassed == 0)
        state.SkipWithError("no load went round");
    // RunStepBenchmark's figure is per load; the sections are twice as many.
    using C = benchmark::Counter;
    const double dSubSteps = kBenchStep / kBenchSubStep;
    state.counters["sections"] = static_cast<double>(chain.size());
    state.counters["per_section_substep"] =
        C(static_cast<double>(chain.size()) * dSubSteps, C::kIsIterationInvariantRate | C::kInvert);
    state.counters["loads_per_min"] =
        60.0 * static_cast<double>(pRecycler->m_nPassed) / ((state.iterations() + 20) * kBenchStep);
    doc.CloseDocument();
}
BENCHMARK(BM_SectionLoop)->Arg(1000)->Unit(benchmark::kMicrosecond);
} // namespace
