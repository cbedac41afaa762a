// A tray conveyor of 100 m with a load on every tray; a recycler takes each load handed over at
// the exit and puts it back onto the entry tray. Run headless in fixed-step mode without
// drawing. Figures: time per tray (every tray carries a load, so also per load) in one sub-step
// and heap allocations per sub-step in the steady state (the tray step should make none).
#include "bench/loop/StepBench.h"
#include "devices/conveyors/GLConveyer2.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"
#include "platform/Clock.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace
{
// Takes every load the conveyor hands over and puts the oldest back on the conveyor's entry as
// soon as an empty tray stands there.
class CBenchRecycler : public CGLElement
{
public:
    explicit CBenchRecycler(CGLConveyer2* pLine) : m_pLine(pLine)
    {
        m_strName = "RECYCLER";
        m_WorkList.reserve(8);
    }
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
        if (m_pLine->GetFreeRoom(this, pLoad) > 0.0f && m_pLine->AddBox(pLoad))
        {
            m_WorkList.erase(m_WorkList.begin());
            ++m_nPassed;
        }
        return 1;
    }
    CGLConveyer2* m_pLine;
    long long m_nPassed = 0; // loads that went round
};

void BM_TrayLoop(benchmark::State& state)
{
    const auto fLength = static_cast<float>(state.range(0));
    CScopedTestClock clock;
    CQoremuDoc doc;
    PrepareStepDocument(doc);
    int nId = 0;
    auto* pLine = new CGLConveyer2(0.0f, 0.0f, 0.0f, "TRAYS", ++nId, &doc);
    pLine->SetLength(fLength);
    auto* pRecycler = new CBenchRecycler(pLine);
    pRecycler->m_nId = ++nId;
    doc.AddElement(pLine, true);
    doc.AddElement(pRecycler, true);
    std::vector<std::string> created;
    pLine->GetCreatedNames(created);
    ConnectElementsSimple(pLine, pRecycler, 0, 0);
    for (CGLConveyerBlock* pTray : pLine->GetTrays())
    {
        CGLElement* pLoad = NewBenchLoad(++nId);
        doc.AddElement(pLoad, true);
        pTray->AddBox(pLoad);
    }
    const std::size_t nTrays = pLine->GetTrays().size();
    RunStepBenchmark(state, doc, nTrays,
                     [&]
                     {
                         std::size_t n = pRecycler->m_WorkList.size();
                         for (CGLConveyerBlock* pTray : pLine->GetTrays())
                             n += pTray->GetLoad() != nullptr ? 1 : 0;
                         return n;
                     });
    if (pRecycler->m_nPassed == 0)
        state.SkipWithError("no load went round");
    state.counters["trays"] = static_cast<double>(nTrays);
    state.counters["loads_per_min"] =
        60.0 * static_cast<double>(pRecycler->m_nPassed) / ((state.iterations() + 20) * kBenchStep);
    doc.CloseDocument();
}
BENCHMARK(BM_TrayLoop)->Arg(100)->Unit(benchmark::kMicrosecond);
} // namespace
