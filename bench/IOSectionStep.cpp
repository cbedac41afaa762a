// 1,000 crane-side in/out sections stepped without drawing, 250 of each mechanism (plain, lift,
// slide, conveyor): half stand empty, half cycle loads in the input direction (a feeder asks for
// room and hands a load on as soon as there is room; the parent, always ready for its section,
// takes it when the section offers it).
// Figures: time per section in one sub-step and heap allocations per sub-step.
#include "bench/loop/AllocationCount.h"
#include "bench/loop/ReadyParent.h"
#include "control/GLIOSection2.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kSubStep = 0.05f;
constexpr int kSections = 1000;

// One index ties a section to its parent and its load across the three vectors. Sections keep raw
// links to parents and loads, which stay valid while the vectors grow because each object has its
// own heap allocation.
struct CSectionField
{
    CSectionField()
    {
        for (int i = 0; i < kSections; ++i)
        {
            const std::string strName = "IOSECTION_" + std::to_string(i + 1);
            sections.push_back(
                std::make_unique<CGLIOSection2>(0.0f, 0.0f, 0.0f, strName, i + 1, nullptr));
            parents.push_back(std::make_unique<CReadyParent>());
            loads.push_back(std::make_unique<CGLElement>());
            CGLIOSection2& s = *sections.back();
            parents.back()->m_strFor = strName;
            s.SetParentLink(parents.back().get());
            // The forms alternate by index, so each gets 250 of the 1000 sections.
            static constexpr int kForms[4] = {0, 4, 5, 3};
            s.SetForm(kForms[i % 4]);
            s.UpdateKindFromForm();
            s.SetMode(0);
            s.SetCycleTime(0.5f);
            loads.back()->m_fLength = 0.4f;
        }
    }
    // Members are destroyed in reverse order, loads and parents before sections, so the links
    // between them are cut here while all three still exist.
    ~CSectionField()
    {
        for (auto& p : sections)
        {
            for (CGLElement* pLoad : p->m_WorkList)
                pLoad->SetParentLink(nullptr);
            p->m_WorkList.clear();
            p->SetParentLink(nullptr);
        }
    }
    void Step(bool bWorking)
    {
        for (std::size_t i = 0; i < sections.size(); ++i)
        {
            CGLIOSection2& s = *sections[i];
            // Working sections come in blocks of four, one of each form: indices 0 to 3 are fed, 4
            // to 7 stay empty, and so on, which makes 125 working sections per form. A section is
            // fed only when its work list is empty.
            if (bWorking && (i / 4) % 2 == 0 && s.m_WorkList.empty())
            {
                CGLElement* pLoad = loads[i].get();
                // A load still linked to a device is not free to be fed again.
                if (pLoad->GetParentDevice() == nullptr && s.GetFreeRoom(&feeder, pLoad) > 0.0f)
                    s.AddBox(pLoad);
            }
            s.TransferStep(kSubStep, 0, nullptr);
        }
    }
    // The total runs from construction and includes the warm-up, so callers need the difference of
    // two readings.
    long long Taken() const
    {
        long long n = 0;
        for (const auto& p : parents)
            n += p->m_nTaken;
        return n;
    }

    CGLElement feeder;
    std::vector<std::unique_ptr<CGLIOSection2>> sections;
    std::vector<std::unique_ptr<CReadyParent>> parents;
    std::vector<std::unique_ptr<CGLElement>> loads;
};

void RunSteps(benchmark::State& state, bool bWorking)
{
    CSectionField field;
    // These 200 sub-steps, 10 simulated seconds or 20 cycle times, run before the counters are
    // first read, so start-up allocations stay out of the figures.
    for (int i = 0; i < 200; ++i)
        field.Step(bWorking);
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    const long long nTakenBefore = field.Taken();
    for (auto _ : state)
    {
        field.Step(bWorking);
        ++nSubSteps;
    }
    // Read before any counter is stored, since filling the counter map allocates too.
    const long long nAllocations = AllocationCount() - nBefore;
    state.counters["ns_per_section_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps * kSections),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
    // Handovers are summed over all sections: 1250 in 5000 sub-steps give 250.
    const double dThousands = static_cast<double>(nSubSteps) / 1000.0;
    state.counters["handovers_per_1000"] =
        dThousands > 0.0 ? static_cast<double>(field.Taken() - nTakenBefore) / dThousands : 0.0;
}

void BM_IOSectionsIdle(benchmark::State& state)
{
    RunSteps(state, false);
}

void BM_IOSectionsHalfCycling(benchmark::State& state)
{
    RunSteps(state, true);
}
} // namespace

BENCHMARK(BM_IOSectionsIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IOSectionsHalfCycling)->Unit(benchmark::kMicrosecond);
