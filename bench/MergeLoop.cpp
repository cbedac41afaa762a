// Merging conveyors, each fed by two short straight lines whose loads come back round: the
// merge's outlet hands each load to a recycler that puts it on the entry of one of the two lines
// in turn. Run headless in fixed-step mode without drawing. Figures: time per load in one
// sub-step and heap allocations per sub-step in the steady state (the merge step should make
// none).
#include "bench/loop/StepBench.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"
#include "platform/Clock.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace
{
void BM_MergeLoop(benchmark::State& state)
{
    const int nMerges = static_cast<int>(state.range(0));
    CScopedTestClock clock;
    CQoremuDoc doc;
    PrepareStepDocument(doc);
    std::vector<CGLElement*> carriers;
    std::vector<CBenchRecycler*> recyclers;
    int nId = 0;
    for (int i = 0; i < nMerges; ++i)
    {
        const float y = 4.0f * i;
        auto* pMerge = new CGLMergeConveyer(0.0f, y, 0.0f, "M" + std::to_string(i), ++nId, 1, &doc);
        auto* pMain = new CGLConveyer(-1.5f, y, 0.0f, "A" + std::to_string(i), ++nId, &doc);
        auto* pBranch = new CGLConveyer(0.0f, y + 1.5f, 0.0f, "B" + std::to_string(i), ++nId, &doc);
        auto* pRecycler = new CBenchRecycler;
        pRecycler->m_strName = "R" + std::to_string(i);
        pRecycler->m_nId = ++nId;
        for (CGLElement* p :
             {static_cast<CGLElement*>(pMain), static_cast<CGLElement*>(pBranch),
              static_cast<CGLElement*>(pMerge), static_cast<CGLElement*>(pRecycler)})
        {
            doc.AddElement(p, true);
            carriers.push_back(p);
        }
        pMain->SetLength(1.0f);
        pBranch->SetLength(1.0f);
        ConnectElementsSimple(pMain, pMerge, 0, 0);
        ConnectElementsSimple(pBranch, pMerge, 0, 1);
        ConnectElementsSimple(pMerge, pRecycler, 0, 0);
        pRecycler->m_pLines[0] = pMain;
        pRecycler->m_pLines[1] = pBranch;
        pRecycler->m_nLines = 2;
        recyclers.push_back(pRecycler);
        for (CGLConveyer* pLine : {pMain, pBranch})
        {
            CGLElement* pLoad = NewBenchLoad(++nId);
            doc.AddElement(pLoad, true);
            pLine->AddBox(pLoad);
        }
    }
    RunStepBenchmark(state, doc, 2 * static_cast<std::size_t>(nMerges),
                     [&carriers]
                     {
                         std::size_t n = 0;
                         for (CGLElement* p : carriers)
                             n += static_cast<std::size_t>(p->GetWorkCount());
                         return n;
                     });
    long long nPassed = 0;
    for (CBenchRecycler* p : recyclers)
        nPassed += p->m_nPassed;
    if (nPassed == 0)
        state.SkipWithError("no load went round");
    // Loads through each merge per simulated minute.
    state.counters["loads_per_merge_min"] =
        60.0 * static_cast<double>(nPassed) / nMerges / ((state.iterations() + 20) * kBenchStep);
    doc.CloseDocument();
}
BENCHMARK(BM_MergeLoop)->Arg(1000)->Unit(benchmark::kMillisecond);
} // namespace
