// 1,000 input sections of a storage line stepped without drawing, each watched by a controller
// (a "ConditionChange" subscription on ChildCount >= 1 that also asks for ChildCount and
// EntrySpace): half stand empty, half take a load whenever they are empty and hand it to their
// parent, which is always ready and heading for them. Without the subscriptions as a reference.
// Figures: time per section in one sub-step and heap allocations per sub-step.
#include "bench/loop/AllocationCount.h"
#include "bench/loop/ReadyParent.h"
#include "devices/conveyors/GLInputSection.h"
#include "kernel/Message.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kSubStep = 0.05f;
constexpr int kSections = 1000;

CMessage* NewWatch()
{
    auto* p = new CMessage;
    p->SetCommand("SetReportEvent");
    p->SetOriginName("CONTROLLER");
    p->SetEventName("ConditionChange");
    p->AddIntReportCondition("ChildCount", ">=", 1);
    p->SetVariableParam("ChildCount");
    p->SetVariableParam("EntrySpace");
    return p;
}

struct CSectionLine
{
    explicit CSectionLine(bool bWatched)
    {
        for (int i = 0; i < kSections; ++i)
        {
            const std::string strName = "INPUT_SECTION_" + std::to_string(i + 1);
            cranes.push_back(std::make_unique<CReadyParent>());
            cranes.back()->m_strFor = strName;
            sections.push_back(std::make_unique<CGLInputSection>(0.0f, 0.0f, 0.0f, strName, i + 1,
                                                                 nullptr, cranes.back().get()));
            CGLInputSection& s = *sections.back();
            s.SetCycleTime(0.5f);
            if (bWatched)
                s.ExecuteCommand(NewWatch());
            loads.push_back(std::make_unique<CGLElement>());
            loads.back()->m_fLength = 0.4f;
        }
    }
    ~CSectionLine()
    {
        for (auto& p : loads)
            p->SetParentLink(nullptr);
    }
    void Step()
    {
        for (std::size_t i = 0; i < sections.size(); ++i)
        {
            CGLInputSection& s = *sections[i];
            CGLElement* pLoad = loads[i].get();
            if (i % 2 == 0 && pLoad->GetParentDevice() == nullptr && s.IsOccupied() == 0)
                s.AddBox(pLoad);
            s.TransferStep(kSubStep, 0, nullptr);
        }
    }
    long long Taken() const
    {
        long long n = 0;
        for (const auto& p : cranes)
            n += p->m_nTaken;
        return n;
    }

    std::vector<std::unique_ptr<CReadyParent>> cranes;
    std::vector<std::unique_ptr<CGLInputSection>> sections;
    std::vector<std::unique_ptr<CGLElement>> loads;
};

void BM_InputSections(benchmark::State& state)
{
    CSectionLine line(state.range(0) != 0);
    for (int i = 0; i < 200; ++i)
        line.Step();
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        line.Step();
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    if (line.Taken() == 0)
        state.SkipWithError("no load was handed over");
    state.counters["ns_per_section_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps * kSections),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
}
} // namespace

BENCHMARK(BM_InputSections)->ArgName("watched")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
