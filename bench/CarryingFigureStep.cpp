// The self-directed carrying figure: 1,000 figures, each fetching a load from its own source 3 m
// away and carrying it to its own receiver, which hands the load straight back to the source.
// Reported: ns per figure per sub-step and heap allocations per sub-step.
#include "bench/loop/AllocationCount.h"
#include "elements/GLElement.h"
#include "workers/walking/GLAnimateMan2.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace
{
constexpr int kFigures = 1000;
constexpr float kSubStep = 0.05f;
constexpr int kSubSteps = 4000; // 200 s

// Hands its one load out at (x + 3, y) and is faced at (x + 4, y).
class CSource : public CGLElement
{
public:
    void GetEndFacing(CGLElement*, float* pX, float* pZ, float* pY) override
    {
        *pX = GetLocalX() + 3.0f;
        *pZ = 0.0f;
        *pY = m_fPositionY;
    }
    void GetLabelPosition2(float* pX, float* pZ, float* pY) override
    {
        *pX = GetLocalX() + 4.0f;
        *pZ = 0.0f;
        *pY = m_fPositionY;
    }
    void Offer(CGLElement* pTo)
    {
        if (m_pLoad != nullptr && pTo->GetFreeRoom(this, m_pLoad) > 0.2f && pTo->AddBox(m_pLoad))
            m_pLoad = nullptr;
    }
    CGLElement* m_pLoad = nullptr;
};

// Takes any load and gives it back to the source at once.
class CReceiver : public CGLElement
{
public:
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 5.0f; }
    int AddBox(CGLElement* pLoad) override
    {
        m_pSource->m_pLoad = pLoad;
        ++m_nTaken;
        return 1;
    }
    CSource* m_pSource = nullptr;
    long long m_nTaken = 0;
};

struct SCell
{
    CGLAnimateMan2 man;
    CSource source;
    CReceiver receiver;
    CGLElement load;
};

void BM_CarryingFigureStep(benchmark::State& state)
{
    std::vector<std::unique_ptr<SCell>> cells;
    for (int i = 0; i < kFigures; ++i)
    {
        auto p = std::make_unique<SCell>();
        const float y = static_cast<float>(i) * 3.0f;
        p->man.SetScriptFileName(""); // no script: the automatic mode
        p->man.m_fPositionY = y;
        p->source.m_fPositionY = y;
        p->receiver.SetLocalX(-3.0f);
        p->receiver.m_fPositionY = y + 1.0f;
        p->receiver.m_pSource = &p->source;
        p->load.m_fLength = 0.4f;
        p->source.m_pLoad = &p->load;
        p->man.m_pNextDevice = &p->receiver;
        cells.push_back(std::move(p));
    }
    const long long nBefore = AllocationCount();
    long long nSubSteps = 0;
    for (auto _ : state)
    {
        for (const auto& p : cells)
        {
            p->man.TransferStep(kSubStep, 0, nullptr);
            p->source.Offer(&p->man);
        }
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    long long nCarried = 0;
    for (const auto& p : cells)
        nCarried += p->receiver.m_nTaken;
    state.counters["ns_per_figure_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps * kFigures),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
    state.counters["carried_per_figure"] = static_cast<double>(nCarried) / kFigures;
}
BENCHMARK(BM_CarryingFigureStep)->Iterations(kSubSteps)->Unit(benchmark::kMillisecond);
} // namespace
