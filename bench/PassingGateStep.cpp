// Passing gates switching: 100 switches of three terminals each, each terminal ending in a sink;
// the open terminal of every switch passes one load per sub-step, so every switch moves on every
// other sub-step. Then a timer counter with 100 linked elements and a position mover turning 100
// targets. Figures: time per terminal and switch, and per linked element, in one sub-step, and
// heap allocations per sub-step (the steps should make none). Then a recipe manager painting 100
// elements, and a reservation agent serving in turn 10 stations' waiting requests that no
// candidate takes (each is tried every sub-step).
#include "bench/loop/AllocationCount.h"
#include "control/DepalRule.h"
#include "control/service/GLPassingSwitch.h"
#include "control/service/GLPassingTerminal.h"
#include "control/service/GLPositionMover.h"
#include "control/service/GLRecipeManager.h"
#include "control/service/GLTimerCounter.h"
#include "devices/storage/GLReservationAgent.h"
#include "elements/CountInput.h"
#include "elements/NamedConnections.h"
#include "platform/Messages.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kSwitches = 100;
// Each switch counts as one more object beside its terminals in the time figure.
constexpr int kTerminals = 3;
constexpr int kLinked = 100;
constexpr float kSubStep = 0.05f;

// Reports room at all times and accepts loads without keeping them, so one load can be passed
// through all the gates again and again.
class CBenchSink : public CGLElement
{
public:
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 10.0f; }
    int AddBox(CGLElement*) override { return 1; }
};

// Counts the values pushed to it.
class CBenchAnimated : public CGLElement, public CCountInput
{
public:
    void SetCountInput(int nValue) override { m_nLast = nValue; }
    int m_nLast = 0;
};

// Puts one rule group holding the given rows into slot 1 and marks the first rule set as in use.
// An empty list of rows still adds a group, one without rows, as the activation rules get here.
void SetRows(CBranchLogic& rules, const std::vector<std::vector<std::string>>& rows)
{
    auto* pGroup = new CDepalRule;
    pGroup->m_nMode = 0;
    for (const auto& row : rows)
        pGroup->AddRow(row);
    rules.GetRules(1).push_back(pGroup);
    rules.SetFirstInUse(true);
}

// Holds the switches, their terminals and the one load and sink they all share. The sink and the
// load are declared first, so they outlive the terminals that refer to them.
struct CGateField
{
    CGateField()
    {
        for (int i = 0; i < kSwitches; ++i)
        {
            auto pSwitch = std::make_unique<CGLPassingSwitch>();
            SetRows(pSwitch->GetActivationRules(), {});
            SetRows(pSwitch->GetSwitchingRules(),
                    {{"R", "", LoadResourceString(858), LoadResourceString(854)}});
            for (int k = 0; k < kTerminals; ++k)
            {
                auto pTerminal = std::make_unique<CGLPassingTerminal>();
                // The terminals are wired by direct pointers instead of through a document: the
                // sink ahead, the switch as parent.
                pTerminal->m_pNextDevice = &sink;
                pTerminal->m_pParentDevice = pSwitch.get();
                // With one load per sub-step, a limit of 2 is used up in two sub-steps, which sets
                // the pace of the switching.
                pTerminal->SetPassCountLimit(2);
                // The switch gets a plain pointer; the terminals vector is the owner.
                pSwitch->AddTerminal(pTerminal.get());
                terminals.push_back(std::move(pTerminal));
            }
            switches.push_back(std::move(pSwitch));
        }
    }
    // Unlinks the sink, a plain member of this struct, so that no terminal still points to it
    // while being destroyed.
    ~CGateField()
    {
        for (auto& p : terminals)
            p->m_pNextDevice = nullptr;
    }
    // One sub-step for the whole field: each switch moves first and its open terminal then gets
    // the load, so the load goes to the terminal chosen in this sub-step. The terminals step last,
    // after all switches.
    void Step()
    {
        for (auto& p : switches)
        {
            p->TransferStep(kSubStep, 0, nullptr);
            // There may be no current terminal, or it may not be open; that switch then passes
            // nothing in this sub-step.
            if (CGLPassingTerminal* pOpen = p->GetCurrentTerminal(); pOpen && pOpen->IsOpen())
                pOpen->AddBox(&load);
        }
        for (auto& p : terminals)
            p->TransferStep(kSubStep, 0, nullptr);
    }
    CBenchSink sink;
    CGLElement load;
    std::vector<std::unique_ptr<CGLPassingSwitch>> switches;
    std::vector<std::unique_ptr<CGLPassingTerminal>> terminals;
};

void BM_PassingGateSwitching(benchmark::State& state)
{
    CGateField field;
    // Ten sub-steps run before counting starts, so that buffers which grow on first use are not
    // charged to the figure.
    for (int i = 0; i < 10; ++i)
        field.Step();
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        field.Step();
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    // 100 switches with 3 terminals each make 400 objects per sub-step. Rate and invert together
    // give elapsed seconds divided by objects: 1,000 sub-steps in 0.04 s give 0.04 / 400,000 = 100
    // ns.
    state.counters["ns_per_gate_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps * kSwitches * (kTerminals + 1)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The zero test keeps the division valid if the loop did not run.
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
}

// Steps a counter and a mover that share the same 100 elements, so one figure covers both kinds of
// push.
void BM_PassingGateCounterAndMover(benchmark::State& state)
{
    CGLTimerCounter counter;
    counter.SetCountPerSec(10);
    CGLPositionMover mover;
    mover.SetYRotIncrement(10.0f);
    mover.SetXIncrement(0.1f);
    std::vector<std::unique_ptr<CBenchAnimated>> linked;
    for (int i = 0; i < kLinked; ++i)
    {
        linked.push_back(std::make_unique<CBenchAnimated>());
        // The vector owns the element; the counter and the mover receive plain pointers to it.
        // Each link needs its own name, hence the index.
        counter.AddNeighbour2("E" + std::to_string(i), linked.back().get());
        mover.AddTarget(linked.back().get());
    }
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        counter.TransferStep(kSubStep, 0, nullptr);
        mover.TransferStep(kSubStep, 0, nullptr);
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    // Each element is counted twice, once for the counter and once for the mover: 200 per
    // sub-step.
    state.counters["ns_per_linked_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps * kLinked * 2),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
    // The elements are declared after the mover and so are destroyed before it; the list is
    // emptied first so that the mover is not left with pointers to dead elements.
    mover.m_TargetList.clear();
}

void BM_PassingGateRecipeLines(benchmark::State& state)
{
    CGLRecipeManager manager;
    std::vector<std::unique_ptr<CGLElement>> painted;
    // One value for each second of a day, a ramp from 0 to 149 that repeats.
    std::vector<double> aSeries(86400);
    for (std::size_t i = 0; i < aSeries.size(); ++i)
        aSeries[i] = static_cast<double>(i % 150);
    // The series is moved into the manager, so aSeries must not be read after this.
    manager.SetRecipe("R", std::move(aSeries));
    for (int i = 0; i < kLinked; ++i)
    {
        painted.push_back(std::make_unique<CGLElement>());
        // The same name goes to the element, the neighbour link and the recipe line, which ties
        // the line to the element it paints.
        const std::string strName = "E" + std::to_string(i);
        painted.back()->m_strName = strName;
        manager.AddNeighbour(strName, painted.back().get());
        // 0 to 86399 spans the whole series, first to last index.
        manager.AddLine(strName, "R", 0, 86399);
    }
    manager.OnSimulationStart();
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        manager.TransferStep(kSubStep, 0, nullptr);
        // A million sub-steps of 0.05 s are 50,000 s, well before 86,399. The restart lies inside
        // the measured loop, so its time and allocations count too, spread over a million
        // sub-steps.
        if (++nSubSteps % 1000000 == 0)
            manager.OnSimulationStart(); // the day starts again before the lines end
    }
    const long long nAllocations = AllocationCount() - nBefore;
    state.counters["ns_per_line_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps * kLinked),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
}

// Sets up three full candidates behind the agent and ten asking stations in front of it, then
// serves a queue that does not shrink, so each iteration has the same work.
void BM_PassingGateAgentQueue(benchmark::State& state)
{
    constexpr int kStations = 10, kRequests = 10, kCandidates = 3;
    const std::string strReserve = "ReserveTargetConnect1";
    CGLReservationAgent agent;
    agent.SetReservationFlag1(CGLReservationAgent::MODE_QUEUED_IN_TURN);
    std::vector<std::unique_ptr<CGLKarioki>> stations;
    std::vector<std::unique_ptr<CGLElement>> loads;
    for (int i = 0; i < kCandidates; ++i)
    {
        stations.push_back(std::make_unique<CGLKarioki>());
        stations.back()->SetReserveLimit(1);
        // With a limit of 1, this single reservation uses up the station; no load is needed for
        // it.
        stations.back()->ReserveSpot(nullptr, 0, 0, 0.1f, 0.1f, 0.1f); // full from now on
        // The direction of the pair sets the role: from the agent to a station makes a candidate,
        // while the asking stations below are linked towards the agent under the same name.
        AddNamedConnectionPair(strReserve, &agent, stations.back().get());
    }
    for (int i = 0; i < kStations; ++i)
    {
        stations.push_back(std::make_unique<CGLKarioki>());
        CGLKarioki* pAsking = stations.back().get();
        AddNamedConnectionPair(strReserve, pAsking, &agent);
        for (int k = 0; k < kRequests; ++k)
        {
            // The loads are kept in a vector so that they live as long as their requests wait in
            // the agent.
            loads.push_back(std::make_unique<CGLElement>());
            agent.ReserveTarget(0, loads.back().get(), pAsking);
        }
    }
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        // The serving routine is called directly, so the figure leaves out the rest of the agent's
        // step.
        agent.ServeRoundRobin();
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    // 10 stations with 10 requests each make 100 requests per sub-step.
    state.counters["ns_per_request_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps * kStations * kRequests),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
    // Links are taken down while both ends still exist. The stations are declared after the agent,
    // so they would be destroyed before it.
    for (auto& p : stations)
        p->RemoveConnectionsNamed(std::string());
    for (auto& p : stations)
        p->RemoveIncomingConnectionsNamed(std::string());
    agent.RemoveConnectionsNamed(std::string());
    agent.RemoveIncomingConnectionsNamed(std::string());
}
} // namespace

// The unit applies to the time per iteration, that is per sub-step of the whole field; the
// counters have their own scale.
BENCHMARK(BM_PassingGateSwitching)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassingGateCounterAndMover)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassingGateRecipeLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassingGateAgentQueue)->Unit(benchmark::kMicrosecond);
