// The case packing after a pick by product code: 1,000 pick lines of 12 pieces, each split into
// three named cases of 4 (folding containers made by the document) on a pallet the worker holds.
// Figure: time per pick line (the document and the picked cartons are made outside the timing).
#include "workers/CasePacking.h"

#include "data/PickingRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "document/QoremuDoc.h"
#include "platform/ObList.h"
#include "workers/GLInstructionListMan.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kLines = 1000;

struct SPick
{
    SPick()
    {
        doc.SetBatchRun(1);
        pWorker = new CGLInstructionListMan;
        pWorker->m_strName = "MAN";
        pWorker->m_pDocument = &doc;
        doc.AddElement(pWorker, true);
        pPallet = new CGLPallet;
        pPallet->SetDocument(&doc);
        doc.AddElement(pPallet, true);
        pWorker->TakeInHand(pPallet);
        for (int i = 0; i < kLines; ++i)
        {
            auto* pCarton = static_cast<CGLBoxOfCarton*>(doc.CreateBoxOfCarton());
            pCarton->SetProductCode("P");
            pCarton->SetQuantity(12);
            cartons.push_back(pCarton);
            auto* r = new CPickingResultInfo;
            r->m_strText1 = "P";
            r->m_nValue1 = r->m_nValue2 = 12;
            r->m_nValue4 = 3;
            r->m_strText3 = "K" + std::to_string(i);
            results.AddTail(r);
        }
    }
    ~SPick() { DeleteObListObjects(results); }
    CQoremuDoc doc;
    CGLInstructionListMan* pWorker = nullptr;
    CGLPallet* pPallet = nullptr;
    std::vector<CGLBoxOfCarton*> cartons;
    CObList results;
};

void BM_PackThousandLinesIntoCases(benchmark::State& state)
{
    SCasePacking packing;
    packing.nReceiverLevel = 1;
    std::size_t nCases = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto pPick = std::make_unique<SPick>();
        state.ResumeTiming();
        PackPickedCartons(*pPick->pWorker, packing, pPick->cartons, pPick->results);
        state.PauseTiming();
        nCases = pPick->pPallet->GetWorkList().size();
        pPick.reset();
        state.ResumeTiming();
    }
    if (nCases != 3u * kLines)
        state.SkipWithError("the lines were not packed into three cases each");
    state.counters["us_per_line"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kLines * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PackThousandLinesIntoCases)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace
