// A load routed through an intelligent point of ten rules (the first nine refuse it by their
// barcode conditions, the tenth sends it in turn to one of three next elements and counts it),
// and the flow step of a chain of intelligent devices. Figures: nanoseconds per routed load and
// per device step, and the allocations of each (a counting allocator).
#include "bench/loop/AllocationCount.h"
#include "control/batch/GLIntelligentDevice2.h"
#include "workers/intelligent/GLIntelligentPoint.h"
#include "workers/intelligent/IntellPointRule.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kRepeats = 1000;

// Takes every load.
class CTakingElement : public CGLElement
{
public:
    explicit CTakingElement(const std::string& strName) { m_strName = strName; }
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 5.0f; }
    int AddBox(CGLElement*) override { return 1; }
};

void Report(benchmark::State& state, long long nAllocs, const char* pszPer)
{
    using C = benchmark::Counter;
    const double dCount = static_cast<double>(state.iterations()) * kRepeats;
    state.counters[pszPer] = C(kRepeats, C::kIsIterationInvariantRate | C::kInvert);
    state.counters[std::string("allocs_") + pszPer] = C(static_cast<double>(nAllocs) / dCount);
}

void BM_IntelligentPointRouteThroughTenRules(benchmark::State& state)
{
    CGLIntelligentPoint point;
    CTakingElement a("A"), b("B"), c("C");
    CGLElement feeder, load;
    feeder.m_strName = "FEEDER";
    for (CGLElement* p :
         {static_cast<CGLElement*>(&a), static_cast<CGLElement*>(&b), static_cast<CGLElement*>(&c)})
        point.SetNextDevice(p);
    load.m_strName = "LOAD";
    load.m_strBarCode = "BOX123";
    load.m_fLength = 0.3f;
    using T = CGLIntellPointRuleTerm;
    for (int i = 0; i < 10; ++i)
    {
        auto* p = new CGLIntellPointRule;
        p->m_strSourceName = "ANY";
        p->m_strEventName = "ArrivedBox";
        if (i < 9)
            p->AddTerm(p->m_Conditions, T::KIND_LOAD_CONDITION, "BARCODE",
                       i % 2 == 0 ? "RegularExpression" : "==",
                       (i % 2 == 0 ? "^CASE" : "CASE") + std::to_string(i));
        else
        {
            p->m_bUsePolicy = 1;
            p->m_strPolicy = "CYCLIC_STRICT";
            p->AddTerm(p->m_TrueActions, T::KIND_LOAD_ASSIGNMENT, "Counter1", "+=", "1");
        }
        p->AddDestination(p->m_TrueActions, i < 9 ? "A" : "SELECT_DEVICE", "AddBox");
        // The last rule must come last in the table's order whatever its name: the others
        // refuse the load, so the order changes nothing but how many are tried.
        point.SetRule("RULE" + std::to_string(i), p);
    }
    if (point.GetFreeRoom(&feeder, &load) <= 0.001f || !point.AddBoxFromPrevious(&load))
        state.SkipWithError("the load is not routed");
    long long nAllocs = 0;
    int nRouted = 0;
    for (auto _ : state)
    {
        const long long n0 = AllocationCount();
        for (int i = 0; i < kRepeats; ++i)
            if (point.GetFreeRoom(&feeder, &load) > 0.001f)
                nRouted += point.AddBoxFromPrevious(&load);
        nAllocs += AllocationCount() - n0;
    }
    benchmark::DoNotOptimize(nRouted);
    Report(state, nAllocs, "per_load");
}
BENCHMARK(BM_IntelligentPointRouteThroughTenRules)->Unit(benchmark::kMicrosecond);

// A flow device -> a divider -> two flow devices -> a flow device that consumes (a sink), the
// first refilled every step: every device moves amounts in every sub-step.
void BM_IntelligentDeviceFlowStep(benchmark::State& state)
{
    using D = CGLIntelligentDevice2;
    std::vector<std::unique_ptr<D>> devices;
    const auto add = [&devices](int nType, double dCapacity)
    {
        devices.push_back(std::make_unique<D>());
        D& d = *devices.back();
        d.m_strName = "D" + std::to_string(devices.size());
        d.SetDeviceType(nType);
        d.SetPropCapacity(dCapacity);
        d.SetHoldH(100.0);
        d.ResetForRun();
        return &d;
    };
    const auto link = [](D* pFrom, D* pTo)
    {
        pFrom->SetNextDevice(pTo);
        pTo->SetPreviousDevice(pFrom);
    };
    D* pSource = add(D::TYPE_FLOW, 4.0);
    D* pDivider = add(D::TYPE_DIVIDER, 4.0);
    D* pA = add(D::TYPE_FLOW, 1.0);
    D* pB = add(D::TYPE_FLOW, 3.0);
    D* pSink = add(D::TYPE_FLOW, 10.0);
    pSink->SetSinkFlag(1);
    link(pSource, pDivider);
    link(pDivider, pA);
    link(pDivider, pB);
    link(pA, pSink);
    link(pB, pSink);
    const auto step = [&devices, pSource]
    {
        pSource->m_dWaitingOut = 10.0;
        for (const auto& p : devices)
            p->TransferStep(0.1f, 0, nullptr);
    };
    for (int i = 0; i < 100; ++i)
        step(); // the arrays reach their sizes
    if (pSink->GetSum() <= 0.0)
        state.SkipWithError("nothing reaches the sink");
    long long nAllocs = 0;
    for (auto _ : state)
    {
        const long long n0 = AllocationCount();
        for (int i = 0; i < kRepeats; ++i)
            step();
        nAllocs += AllocationCount() - n0;
        benchmark::DoNotOptimize(pSink->GetSum());
    }
    using C = benchmark::Counter;
    const double dSteps = static_cast<double>(state.iterations()) * kRepeats * devices.size();
    state.counters["per_device_step"] = C(static_cast<double>(kRepeats * devices.size()),
                                          C::kIsIterationInvariantRate | C::kInvert);
    state.counters["allocs_per_device_step"] = C(static_cast<double>(nAllocs) / dSteps);
}
BENCHMARK(BM_IntelligentDeviceFlowStep)->Unit(benchmark::kMicrosecond);
} // namespace
