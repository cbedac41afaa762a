// A batch device's sub-step with ten state rules of three terms each over its own variables and
// all 32 timer counters counting, and a load routed through five event rules (the first four
// refuse it by bar code) into a device that takes it. Figures: nanoseconds per device step and
// per routed load, and the allocations of each (a counting allocator; the terms find their
// values once, before timing).
#include "bench/loop/AllocationCount.h"
#include "control/batch/BatchDeviceExpr.h"
#include "control/batch/GLBatchDevice.h"

#include <benchmark/benchmark.h>
#include <string>

namespace
{
// Measures two paths through a batch device: stepping it while its state rules run, and passing a
// load through its event rules. Each benchmark builds its rules in code and makes one untimed pass
// before the loop starts. An iteration then repeats the call kRepeats times, with the allocation
// count read on either side of that inner loop. Report turns the summed differences and the
// elapsed time into figures per call.
constexpr int kRepeats = 1000;

CBatchDeviceExprTerm* NewTerm(CGLElement* pElement, const std::string& strValue,
                              const std::string& strItem, const std::string& strType,
                              const std::string& strOp, const std::string& strLiteral,
                              int nConnector)
{
    auto* p = new CBatchDeviceExprTerm;
    p->m_bValid = 1;
    p->m_pElement = pElement;
    p->m_strValueName = strValue;
    p->m_strItemName = strItem;
    p->m_strType = strType;
    p->m_strOperator = strOp;
    p->m_bLiteral = 1;
    p->m_strLiteral = strLiteral;
    p->m_nConnector = nConnector;
    return p;
}

// Takes every load.
class CTakingDevice : public CGLElement
{
public:
    CTakingDevice() { m_strName = "TAKER"; }
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 5.0f; }
    // Reports success without keeping the load, so one load can be routed again and again.
    int AddBox(CGLElement*) override { return 1; }
};

void Report(benchmark::State& state, long long nAllocs, const char* pszPer)
{
    using C = benchmark::Counter;
    // Total calls made: 2 iterations give 2000, so 500 allocations would be shown as 0.25 per
    // call.
    const double dCount = static_cast<double>(state.iterations()) * kRepeats;
    // The rate flag scales by the iterations and kInvert turns calls per second into seconds per
    // call: an iteration lasting 50 microseconds gives 50 nanoseconds.
    state.counters[pszPer] = C(kRepeats, C::kIsIterationInvariantRate | C::kInvert);
    state.counters[std::string("allocs_") + pszPer] = C(static_cast<double>(nAllocs) / dCount);
}

void BM_BatchDeviceStepTenStateRules(benchmark::State& state)
{
    CGLBatchDevice device;
    for (int i = 0; i < CGLBatchDevice::VARIABLE_COUNT; ++i)
        device.SetCountUpEnabled(i, 1);
    for (int i = 1; i <= 10; ++i)
    {
        const std::string n = std::to_string(i);
        auto* p = new CBatchDeviceExpr;
        p->m_strName = "STATE" + n;
        p->m_listCondition = {
            NewTerm(&device, "TimerCounter" + n, "Counter", "INTEGER", ">=", "0", 2),
            NewTerm(&device, "Float" + n, "", "FLOAT", "<", "1e9", 3),
            NewTerm(&device, "Flag" + n, "", "BOOL", "==", "TRUE", 0)};
        std::string strMessage;
        // SkipWithError does not leave the function; the setup goes on, but the timing loop below
        // then runs no iterations.
        if (p->Compile(strMessage) != 0)
            state.SkipWithError("a rule does not compile");
        p->m_TrueBranch.m_bEnabled = 1;
        // Even if this addition runs on each of the 1000 steps of a pass, it adds 500, far below
        // the 1e9 limit in the condition.
        p->m_listTrueActions = {NewTerm(&device, "Float" + n, "", "FLOAT", "+=", "0.5", 0),
                                NewTerm(&device, "Flag" + n, "", "BOOL", "P", "", 0)};
        device.GetExpressions().push_back(p);
    }
    device.TransferStep(0.01f, 0, nullptr); // the terms find their values
    long long nAllocs = 0;
    for (auto _ : state)
    {
        const long long n0 = AllocationCount();
        for (int i = 0; i < kRepeats; ++i)
            device.TransferStep(0.01f, 0, nullptr);
        nAllocs += AllocationCount() - n0;
        benchmark::DoNotOptimize(device.GetFloat(0));
        // The reset comes after the allocation difference is taken, so it adds to the measured
        // time but not to the allocation figure. The counters are then enabled again for the next
        // pass.
        device.ResetForRun();
        for (int i = 0; i < CGLBatchDevice::VARIABLE_COUNT; ++i)
            device.SetCountUpEnabled(i, 1);
    }
    Report(state, nAllocs, "per_step");
}
BENCHMARK(BM_BatchDeviceStepTenStateRules)->Unit(benchmark::kMicrosecond);

void BM_BatchDeviceRouteThroughFiveRules(benchmark::State& state)
{
    CGLBatchDevice device;
    CTakingDevice taker;
    CGLElement feeder, load;
    device.SetNextDevice(&taker);
    load.m_strName = "LOAD";
    load.m_strBarCode = "BOX123";
    for (int i = 1; i <= 5; ++i)
    {
        auto* p = new CBatchDeviceExpr;
        p->m_strName = "EVENT" + std::to_string(i);
        p->m_bEvent = 1;
        p->m_strEventName = "ArrivedBox";
        p->m_bBarCodeFilter = 1;
        p->m_bBarCodePattern = 1;
        // Rule 3 gets "^CASE3", which BOX123 does not match; rule 5 gets "^BOX", which it does.
        // The matching rule is last in the list, behind the four that refuse.
        p->m_strBarCodeFilter = i < 5 ? "^CASE" + std::to_string(i) : "^BOX";
        p->m_TrueBranch.m_bEnabled = 1;
        p->m_TrueBranch.m_strTarget = "SELECT_DEVICE";
        p->m_TrueBranch.m_strPolicy = "CYCLIC_STRICT";
        p->m_TrueBranch.m_strAction = "AddBox";
        device.GetExpressions().push_back(p);
    }
    // Routes the load once before timing, with the same two calls as the loop: room is asked for
    // first, and the load is offered only if there is some.
    if (device.GetFreeRoom(&feeder, &load) <= 0.001f || !device.AddBoxFromPrevious(&load))
        state.SkipWithError("the load is not routed");
    long long nAllocs = 0;
    int nRouted = 0;
    for (auto _ : state)
    {
        const long long n0 = AllocationCount();
        for (int i = 0; i < kRepeats; ++i)
            if (device.GetFreeRoom(&feeder, &load) > 0.001f)
                nRouted += device.AddBoxFromPrevious(&load);
        nAllocs += AllocationCount() - n0;
    }
    // Using the sum keeps the compiler from treating the routing results as unused.
    benchmark::DoNotOptimize(nRouted);
    Report(state, nAllocs, "per_load");
}
BENCHMARK(BM_BatchDeviceRouteThroughFiveRules)->Unit(benchmark::kMicrosecond);
} // namespace
