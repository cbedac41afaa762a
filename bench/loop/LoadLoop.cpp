#include "bench/loop/LoadLoop.h"

#include "bench/loop/AllocationCount.h"
#include "devices/conveyors/GLConveyer.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"
#include "platform/Clock.h"

#include <string>
#include <vector>

namespace
{
class CBenchLoad : public CGLElement
{
public:
    CBenchLoad() { m_fLength = 0.4f; }
};

constexpr double kStep = 1.0;     // simulated seconds per document step
constexpr double kSubStep = 0.05; // 20 sub-steps per step
} // namespace

void RunLoadLoop(benchmark::State& state, int nConveyors, float fLoadX,
                 const CMakeLoopConveyer& make)
{
    CScopedTestClock clock;
    CQoremuDoc doc;
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(kStep);
    doc.SetMaxSubStep(kSubStep);
    doc.SetEndTime(0);
    std::vector<CGLConveyer*> loop;
    for (int i = 0; i < nConveyors; ++i)
    {
        CGLConveyer* p = make(i, doc);
        doc.AddElement(p, true);
        loop.push_back(p);
    }
    for (int i = 0; i < nConveyors; ++i)
        ConnectElementsSimple(loop[i], loop[(i + 1) % nConveyors], 0, 0);
    for (int i = 0; i < nConveyors; ++i)
    {
        auto* pLoad = new CBenchLoad;
        pLoad->m_strName = "L" + std::to_string(i);
        pLoad->m_nId = nConveyors + i + 1;
        doc.AddElement(pLoad, true);
        loop[i]->AddBox(pLoad);
        pLoad->m_fPositionX = fLoadX;
    }
    doc.StartSimulation();
    for (int i = 0; i < 20; ++i) // settle: start-of-run calls, lists at their final capacity
        doc.SimulationStep();

    const int nSubSteps = static_cast<int>(kStep / kSubStep + 0.5);
    long long nAllocs = 0;
    for (auto _ : state)
    {
        const long long n0 = AllocationCount();
        doc.SimulationStep();
        nAllocs += AllocationCount() - n0;
    }
    std::size_t nCarried = 0;
    for (CGLConveyer* p : loop)
        nCarried += p->m_WorkList.size();
    if (nCarried != static_cast<std::size_t>(nConveyors))
        state.SkipWithError("loads were lost in the loop");

    const double dSubSteps = static_cast<double>(state.iterations()) * nSubSteps;
    using C = benchmark::Counter;
    // Rates of "work items per second", inverted: seconds per conveyor (load) per sub-step.
    state.counters["per_conveyor_substep"] =
        C(static_cast<double>(nConveyors) * nSubSteps, C::kIsIterationInvariantRate | C::kInvert);
    state.counters["per_load_substep"] =
        C(static_cast<double>(nCarried) * nSubSteps, C::kIsIterationInvariantRate | C::kInvert);
    state.counters["sim_s_per_wall_s"] = C(kStep, C::kIsIterationInvariantRate);
    state.counters["allocs_per_substep"] = C(static_cast<double>(nAllocs) / dSubSteps);
    doc.CloseDocument();
}
