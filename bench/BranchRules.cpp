// One compiled AND group of five branch-rule rows (bar code, destination pattern, bank, station,
// device load count), evaluated for a load 10,000 times per iteration, and a conveyor's
// passing-timer row answered by the conveyor. Figures: nanoseconds per evaluation and the
// allocations per evaluation (a counting allocator; the rows are compiled once, before timing).
#include "bench/loop/AllocationCount.h"
#include "control/BranchLogic.h"
#include "control/DepalRule.h"
#include "devices/conveyors/GLConveyer.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "elements/NamedConnections.h"
#include "platform/Clock.h"
#include "platform/Messages.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace
{
constexpr int kEvaluations = 10000;

// A device on the owner's control connection holding four loads.
class CCountedDevice : public CGLElement
{
public:
    CCountedDevice() { m_strName = "DEV"; }
    int GetWorkCount() const override { return 4; }
};

void Report(benchmark::State& state, long long nAllocs)
{
    using C = benchmark::Counter;
    const double dEvaluations = static_cast<double>(state.iterations()) * kEvaluations;
    state.counters["per_evaluation"] = C(kEvaluations, C::kIsIterationInvariantRate | C::kInvert);
    state.counters["allocs_per_evaluation"] = C(static_cast<double>(nAllocs) / dEvaluations);
}

void BM_BranchRuleGroupOfFiveRows(benchmark::State& state)
{
    CGLElement owner;
    CCountedDevice device;
    AddNamedConnectionPair("ControlConnect1", &owner, &device);
    CBranchLogic rules;
    rules.SetOwner(&owner);
    rules.SetFirstInUse(true);
    auto* pGroup = new CDepalRule;
    pGroup->m_nMode = 0; // AND: every row is asked
    const auto S = [](int nId) { return LoadResourceString(nId); };
    pGroup->AddRow({"R1", "", S(877), S(12076), "BC_0001_OF_BATCH_2026"}); // past a short text
    pGroup->AddRow({"R2", "", S(877), S(11487), "^A[0-9]", "true"});
    pGroup->AddRow({"R3", "", S(870), ">=", "2"});
    pGroup->AddRow({"R4", "", S(877), S(873), "3"});
    pGroup->AddRow({"R5", "DEV", S(824), ">", "3"});
    rules.GetRules(1).push_back(pGroup);
    CBASEWork load;
    load.m_strBarCode = "BC_0001_OF_BATCH_2026";
    load.m_strDestination = "A7";
    load.SetBank(2);
    load.SetBranchCode("0001");      // pending at station 3
    if (!rules.EvaluateFirst(&load)) // compiles the rows; every row must hold
        state.SkipWithError("the group does not hold for the load");
    long long nAllocs = 0;
    for (auto _ : state)
    {
        const long long n0 = AllocationCount();
        bool bAll = true;
        for (int i = 0; i < kEvaluations; ++i)
            bAll &= rules.EvaluateFirst(&load);
        benchmark::DoNotOptimize(bAll);
        nAllocs += AllocationCount() - n0;
    }
    Report(state, nAllocs);
    RemoveNamedConnectionPair("ControlConnect1", &owner, &device);
}
BENCHMARK(BM_BranchRuleGroupOfFiveRows)->Unit(benchmark::kMicrosecond);

void BM_BranchPassingTimerRow(benchmark::State& state)
{
    CScopedTestClock clock;
    CQoremuDoc doc;
    auto* pConv = new CGLConveyer(0.0f, 0.0f, 0.0f, "C1", 1, &doc);
    doc.AddElement(pConv, true);
    const std::vector<std::string> row = {"R", "", LoadResourceString(850), "<", "5"};
    long long nAllocs = 0;
    for (auto _ : state)
    {
        const long long n0 = AllocationCount();
        bool bAll = true;
        for (int i = 0; i < kEvaluations; ++i)
            bAll &= pConv->MatchesLoadRule(nullptr, row, 0);
        benchmark::DoNotOptimize(bAll);
        nAllocs += AllocationCount() - n0;
    }
    Report(state, nAllocs);
    doc.CloseDocument();
}
BENCHMARK(BM_BranchPassingTimerRow)->Unit(benchmark::kMicrosecond);
} // namespace
