// Cost of the document's step per element and sub-step, and of adding and removing elements.
#include "devices/RegisterAllClasses.h"
#include "devices/loads/Box.h"
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "platform/Clock.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A stepping element that does a little arithmetic, like a conveyor moving its loads.
class CBenchElement : public CGLElement
{
public:
    bool TakesSteps() override { return true; }
    int TransferStep(float fDt, int /*nFlag*/, CGLElement* /*pOrigin*/) override
    {
        m_fTravel += m_fSpeed * fDt;
        if (m_fTravel > m_fLength)
            m_fTravel -= m_fLength;
        return 1;
    }
    float m_fTravel = 0.0f;
};

constexpr int SUB_STEPS = 10; // fixed step 1.0 s with sub-steps of at most 0.1 s

void BM_SubStepPerElement(benchmark::State& state)
{
    CScopedTestClock clock;
    CQoremuDoc doc;
    const auto nElements = static_cast<int>(state.range(0));
    for (int i = 0; i < nElements; ++i)
    {
        auto* p = new CBenchElement;
        p->m_nId = i + 1;
        p->SetSpeed(0.5f + static_cast<float>(i % 7) * 0.1f);
        doc.AddElement(p, true);
    }
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.SetEndTime(0);
    doc.StartSimulation();
    doc.SimulationStep(); // the start-of-run calls happen outside the measurement
    for (auto _ : state)
        doc.SimulationStep();
    // Reported as time per element and sub-step.
    state.counters["ns_per_element_substep"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * nElements * SUB_STEPS,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SubStepPerElement)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// N loads (second argument 1) or devices (0) added, then removed one by one. A load's removal
// tells its holders; a device's the elements that keep pointers of their own and those its links
// name, so the cost per device must not grow with N either.
void BM_AddRemove(benchmark::State& state)
{
    const auto nElements = static_cast<int>(state.range(0));
    const bool bLoads = state.range(1) != 0;
    for (auto _ : state)
    {
        // Making the elements (large objects) is not the document's cost: it is left out.
        state.PauseTiming();
        std::vector<CGLElement*> elements;
        elements.reserve(static_cast<std::size_t>(nElements));
        for (int i = 0; i < nElements; ++i)
        {
            CGLElement* p = bLoads ? static_cast<CGLElement*>(new CGLBox) : new CBenchElement;
            p->m_nId = i + 1;
            elements.push_back(p);
        }
        auto pDoc = std::make_unique<CQoremuDoc>();
        state.ResumeTiming();
        for (CGLElement* p : elements)
            pDoc->AddElement(p, true);
        for (CGLElement* p : elements)
            pDoc->RemoveElement(p, 1); // removal deletes the element
        benchmark::DoNotOptimize(pDoc->GetElementCount());
    }
    state.SetItemsProcessed(state.iterations() * nElements);
}
BENCHMARK(BM_AddRemove)
    ->Args({100000, 1})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond);

// N loads added under one name (the empty one, as loads made without a name have, or a name
// that a damaged or merged model repeats), the name looked up, every sixteenth renamed to a
// name of its own and back, then all removed: the cost per load must not grow with N.
void BM_AddUnderOneName(benchmark::State& state)
{
    const auto nElements = static_cast<int>(state.range(0));
    const std::string strShared = state.range(1) != 0 ? "STRAIGHT_CONVEYER" : "";
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<CGLElement*> elements;
        elements.reserve(static_cast<std::size_t>(nElements));
        for (int i = 0; i < nElements; ++i)
        {
            auto* p = new CGLBox;
            p->m_strName = strShared;
            p->m_nId = i + 1;
            elements.push_back(p);
        }
        auto pDoc = std::make_unique<CQoremuDoc>();
        state.ResumeTiming();
        for (CGLElement* p : elements)
            pDoc->AddElement(p, true);
        if (pDoc->FindElementByName(strShared) != (strShared.empty() ? nullptr : elements[0]))
            state.SkipWithError("the name found another element");
        for (std::size_t i = 0; i < elements.size(); i += 16)
        {
            elements[i]->Rename(CQoremuDoc::FormatElementName("OWN_", static_cast<int>(i)), 0);
            elements[i]->Rename(strShared, 0);
        }
        for (CGLElement* p : elements)
            pDoc->RemoveElement(p, 1);
        benchmark::DoNotOptimize(pDoc->GetElementCount());
    }
    state.SetItemsProcessed(state.iterations() * nElements);
}
BENCHMARK(BM_AddUnderOneName)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

// A model of n elements named by the document, which can make loads of every class.
void AddNamedElements(CQoremuDoc& doc, int n)
{
    static const bool bRegistered = (RegisterAllClasses(), true);
    (void)bRegistered;
    for (int i = 0; i < n; ++i)
    {
        auto* p = new CBenchElement;
        p->m_nId = doc.NewElementName("STRAIGHT_CONVEYER_", p->m_strName);
        doc.AddElement(p, true);
    }
}

// One load made (named by the document and added) and removed again in a model of N named
// elements: the cost per load must not grow with N.
void BM_CreateRemoveLoadInModel(benchmark::State& state)
{
    CQoremuDoc doc;
    AddNamedElements(doc, static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        CGLElement* pBox = doc.CreateBox();
        doc.RemoveElement(pBox, 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CreateRemoveLoadInModel)->Arg(1000)->Arg(10000)->Arg(100000);

// Loads made and removed first in, first out, as a line of conveyors makes and absorbs them: a
// model of N named elements with W loads alive. Unlike the one above, the load removed is not
// the one just made, so what a load touches in the document's tables has left the caches.
void BM_LoadChurnInModel(benchmark::State& state)
{
    CQoremuDoc doc;
    AddNamedElements(doc, static_cast<int>(state.range(0)));
    std::deque<CGLElement*> alive;
    for (std::int64_t i = 0; i < state.range(1); ++i)
        alive.push_back(doc.CreateBox());
    for (auto _ : state)
    {
        alive.push_back(doc.CreateBox());
        doc.RemoveElement(alive.front(), 1);
        alive.pop_front();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadChurnInModel)->Args({2200, 5000})->Args({11000, 25000});
} // namespace
