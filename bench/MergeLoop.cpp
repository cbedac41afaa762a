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
// Takes every load the merge hands over and puts it back on a feed line, the two in turn, as
// soon as that line's entry has room.
class CBenchRecycler : public CGLElement
{
public:
    CBenchRecycler() { m_WorkList.reserve(8); }
    bool TakesSteps() override { return true; }
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 10.0f; }
    int AddBox(CGLElement* pLoad) override
    {
        pLoad->SetParentLink(this);
        m_WorkList.push_back(pLoad);
        return 1;
    }
    int TransferStep(float, int, CGLElement*) override
    {
        if (m_WorkList.empty())
            return 1;
        CGLElement* pLoad = m_WorkList.front();
        CGLElement* pLine = m_pLines[m_nTurn];
        if (pLine->GetFreeRoom(this, pLoad) >= pLoad->m_fLength && pLine->AddBox(pLoad))
        {
            m_WorkList.erase(m_WorkList.begin());
            m_nTurn = 1 - m_nTurn;
            ++m_nPassed;
        }
        return 1;
    }
    CGLElement* m_pLines[2] = {nullptr, nullptr};
    int m_nTurn = 0;
    long long m_nPassed = 0; // loads that went round
};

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
