#pragma once

#include "bench/loop/AllocationCount.h"
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"

#include <benchmark/benchmark.h>
#include <cstddef>
#include <functional>
#include <string>

// The shared frame of the step benchmarks: a headless document in fixed-step mode (one
// simulated second per document step, sub-steps of 0.05 s), run without drawing.
constexpr double kBenchStep = 1.0;
constexpr double kBenchSubStep = 0.05;

// A load of 0.4 m that does nothing else.
CGLElement* NewBenchLoad(int nId);
// A T named by the document after strPrefix, as a user's new element is, placed at (x, y) and
// added to the document.
template <class T>
T* AddNamedElement(CQoremuDoc& doc, const std::string& strPrefix, float x, float y)
{
    T* p = new T;
    std::string strName;
    p->m_nId = doc.NewElementName(strPrefix, strName);
    p->m_strName = strName;
    p->SetDocument(&doc);
    p->SetPosition(x, 0.0f, y);
    doc.AddElement(p, true);
    return p;
}
// Puts the document into the fixed-step mode of the benchmarks.
void PrepareStepDocument(CQoremuDoc& doc);
// Starts the run, lets it settle, then makes one document step per benchmark iteration. After
// the loop fnCarried counts the loads still carried: fewer than nLoads ends the benchmark with an
// error. Sets the counters per_load_substep (time per load in one sub-step; not set without
// loads) and allocs_per_substep (heap allocations in the steady state); answers the loads
// carried.
std::size_t RunStepBenchmark(benchmark::State& state, CQoremuDoc& doc, std::size_t nLoads,
                             const std::function<std::size_t()>& fnCarried);
// Starts the run, makes nWarmUpSteps document steps, then one per benchmark iteration. Sets the
// counters per_element_substep (time per element in one sub-step, the document holding
// dElements elements) and allocs_per_substep.
void RunElementStepBenchmark(benchmark::State& state, CQoremuDoc& doc, double dElements,
                             int nWarmUpSteps);
// The crane benchmarks' loop: 200 calls of fnStep to settle, then one per benchmark iteration,
// each a sub-step of nCranes cranes. Sets the counters ns_per_crane_substep and
// allocs_per_substep (heap allocations per sub-step after settling).
template <class F> void RunCraneSubSteps(benchmark::State& state, int nCranes, F&& fnStep)
{
    for (int i = 0; i < 200; ++i)
        fnStep();
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        fnStep();
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    state.counters["ns_per_crane_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps * nCranes),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
}

// Takes every load handed over and puts it back on one of its feed lines (up to two), the lines
// in turn, as soon as that line's entry has room: the loads of a step benchmark go round.
class CBenchRecycler : public CGLElement
{
public:
    CBenchRecycler() { m_WorkList.reserve(8); }
    bool TakesSteps() override { return true; }
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 10.0f; }
    float PeekFreeRoom(const CGLElement*) const override { return 10.0f; }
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
            m_nTurn = (m_nTurn + 1) % m_nLines;
            ++m_nPassed;
        }
        return 1;
    }
    CGLElement* m_pLines[2] = {nullptr, nullptr};
    int m_nLines = 1;
    int m_nTurn = 0;
    long long m_nPassed = 0; // loads that went round
};
