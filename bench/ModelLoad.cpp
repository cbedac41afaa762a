// Model load time: generated models of 10,000 and 100,000 elements in conveyor lines of 100
// linked elements (each line's records nest, as linked elements do in model files), each with
// a named connection to the head of its line. Measures reading the archive into a document,
// post-load processing included.
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "elements/LinkInfo.h"
#include "platform/Archive.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int LINE_LENGTH = 100;

std::vector<std::uint8_t> GenerateModel(int nElements)
{
    CQoremuDoc doc;
    CGLElement* pPrevious = nullptr;
    CGLElement* pHead = nullptr;
    for (int i = 0; i < nElements; ++i)
    {
        auto* p = new CGLElement;
        p->m_strName = CQoremuDoc::FormatElementName("STRAIGHT_CONVEYER_", i + 1);
        p->m_nId = i + 1;
        p->SetLocalX(static_cast<float>(i % LINE_LENGTH));
        p->m_fPositionY = static_cast<float>(i / LINE_LENGTH);
        if (i % LINE_LENGTH == 0)
        {
            pHead = p;
            pPrevious = nullptr;
        }
        else
            p->m_ConnectionList.push_back(new CLinkInfo("ControlConnect1", pHead));
        if (pPrevious != nullptr)
        {
            pPrevious->m_pNextDevice = p;
            p->m_pPreviousDevice = pPrevious;
        }
        doc.AddElement(p, true);
        pPrevious = p;
    }
    CArchive out;
    doc.WriteModel(out);
    return out.GetBuffer();
}

const std::vector<std::uint8_t>& ModelOf(int nElements)
{
    static std::map<int, std::vector<std::uint8_t>> cache;
    auto it = cache.find(nElements);
    if (it == cache.end())
        it = cache.emplace(nElements, GenerateModel(nElements)).first;
    return it->second;
}

void BM_ModelLoad(benchmark::State& state)
{
    const int nElements = static_cast<int>(state.range(0));
    const std::vector<std::uint8_t>& bytes = ModelOf(nElements);
    for (auto _ : state)
    {
        CQoremuDoc doc;
        CArchive in(bytes);
        if (!doc.ReadModel(in))
            state.SkipWithError("the generated model did not load");
        benchmark::DoNotOptimize(doc.GetElementCount());
        state.PauseTiming(); // closing the document is not part of loading
        doc.CloseDocument();
        state.ResumeTiming();
    }
    state.counters["elements"] = nElements;
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.SetItemsProcessed(state.iterations() * nElements);
}
BENCHMARK(BM_ModelLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
} // namespace
