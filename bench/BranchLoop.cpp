// Branching conveyors, each fed by short straight lines whose loads come back round: decision
// points splitting 1:1 at random, and cross conveyors whose main and branch inlets are fed by two
// lines. Every outlet hands its loads to a recycler that puts them back on the feed lines in
// turn. Run headless in fixed-step mode without drawing. Figures: time per load in one sub-step
// and heap allocations per sub-step in the steady state (the branching steps should make none).
#include "bench/loop/StepBench.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLCrossConveyer.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"
#include "platform/Clock.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace
{
void BM_BranchLoop(benchmark::State& state)
{
    const int nEach = static_cast<int>(state.range(0));
    CScopedTestClock clock;
    CQoremuDoc doc;
    PrepareStepDocument(doc);
    std::vector<CGLElement*> carriers;
    std::vector<CBenchRecycler*> recyclers;
    int nId = 0;
    auto add = [&](CGLElement* p)
    {
        doc.AddElement(p, true);
        carriers.push_back(p);
    };
    auto line = [&](const std::string& strName, float x, float y)
    {
        auto* p = new CGLConveyer(x, y, 0.0f, strName, ++nId, &doc);
        add(p);
        p->SetLength(1.0f);
        CGLElement* pLoad = NewBenchLoad(++nId);
        doc.AddElement(pLoad, true);
        p->AddBox(pLoad);
        return p;
    };
    auto recycler = [&](const std::string& strName)
    {
        auto* p = new CBenchRecycler;
        p->m_strName = strName;
        p->m_nId = ++nId;
        add(p);
        recyclers.push_back(p);
        return p;
    };
    for (int i = 0; i < nEach; ++i)
    {
        const std::string s = std::to_string(i);
        const float y = 6.0f * i;
        // A decision point splitting at random, both outlets into one recycler.
        auto* pDp = new CGLDecisionPointConveyer;
        pDp->m_strName = "DP" + s;
        pDp->m_nId = ++nId;
        pDp->SetDocument(&doc);
        pDp->m_bRandomBranch = 1;
        add(pDp);
        CGLConveyer* pFeed = line("F" + s, -2.0f, y);
        CBenchRecycler* pDpOut = recycler("RD" + s);
        ConnectElementsSimple(pFeed, pDp, 0, 0);
        pDp->m_pNextDevice = pDpOut;
        pDp->m_pBranchNextDevice = pDpOut;
        pDpOut->m_pLines[0] = pFeed;
        // A cross conveyor fed on both inlets, both outlets into one recycler.
        auto* pCross = new CGLCrossConveyer;
        pCross->m_strName = "X" + s;
        pCross->m_nId = ++nId;
        pCross->SetDocument(&doc);
        add(pCross);
        CGLConveyer* pMain = line("M" + s, 2.0f, y + 3.0f);
        CGLConveyer* pSide = line("S" + s, 4.0f, y + 4.0f);
        ConnectElementsSimple(pMain, pCross, 0, 0);
        pSide->SetNextDevice(pCross);
        pCross->AddFeeder(pSide, 0, 1);
        CBenchRecycler* pCrossOut = recycler("RX" + s);
        pCross->m_pNextDevice = pCrossOut;
        pCross->m_pBranchNextDevice = pCrossOut;
        pCrossOut->m_pLines[0] = pMain;
        pCrossOut->m_pLines[1] = pSide;
        pCrossOut->m_nLines = 2;
    }
    RunStepBenchmark(state, doc, 3 * static_cast<std::size_t>(nEach),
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
    state.counters["loads_per_branch_min"] =
        60.0 * static_cast<double>(nPassed) / (2.0 * nEach) /
        ((static_cast<double>(state.iterations()) + 20) * kBenchStep);
    doc.CloseDocument();
}
BENCHMARK(BM_BranchLoop)->Arg(1000)->Unit(benchmark::kMillisecond);
} // namespace
