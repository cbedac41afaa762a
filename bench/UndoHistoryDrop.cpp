// Dropping an undo history that keeps N deleted loads, in a model of M other elements: the
// history cleared, and the document closed with it. What a dropped load leaves behind is looked
// up by those that can hold it; the cost should follow N, not N times M.
// Figures: time per dropped load.
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "document/UndoManager.h"
#include "elements/GLElement.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace
{
class CBenchDevice : public CGLElement
{
};

// M named elements and N loads, the loads deleted together by the menu (one undo step).
std::unique_ptr<CQoremuDoc> MakeModelWithDeletedLoads(int nElements, int nLoads)
{
    static const bool bRegistered = (RegisterAllClasses(), true);
    (void)bRegistered;
    auto pDoc = std::make_unique<CQoremuDoc>();
    for (int i = 0; i < nElements; ++i)
    {
        auto* p = new CBenchDevice;
        p->m_nId = pDoc->NewElementName("STRAIGHT_CONVEYER_", p->m_strName);
        pDoc->AddElement(p, true);
    }
    std::vector<CGLElement*> loads;
    for (int i = 0; i < nLoads; ++i)
        loads.push_back(pDoc->CreateBox());
    pDoc->ClearSelection();
    for (CGLElement* p : loads)
        pDoc->SelectElement(p);
    pDoc->OnDelete();
    return pDoc;
}

void SetCounters(benchmark::State& state)
{
    // Seconds per dropped load (printed with its SI prefix: 2.5u is 2.5 us).
    state.counters["per_load"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(state.range(1)),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ClearHistoryOfDeletedLoads(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto pDoc = MakeModelWithDeletedLoads(static_cast<int>(state.range(0)),
                                              static_cast<int>(state.range(1)));
        state.ResumeTiming();
        pDoc->GetUndoManager()->Clear();
        state.PauseTiming();
        pDoc.reset();
        state.ResumeTiming();
    }
    SetCounters(state);
}

// Closing includes deleting the model's M elements, which the smallest N shows.
void BM_CloseWithHistoryOfDeletedLoads(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto pDoc = MakeModelWithDeletedLoads(static_cast<int>(state.range(0)),
                                              static_cast<int>(state.range(1)));
        state.ResumeTiming();
        pDoc.reset();
    }
    SetCounters(state);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int nElements : {1000, 10000})
        for (int nLoads : {10, 1000, 10000})
            b->Args({nElements, nLoads});
}
} // namespace

BENCHMARK(BM_ClearHistoryOfDeletedLoads)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseWithHistoryOfDeletedLoads)->Apply(Sizes)->Unit(benchmark::kMillisecond);
