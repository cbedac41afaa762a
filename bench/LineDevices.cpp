// Line devices run headless in fixed-step mode without drawing: a loop of conveyors, each with a
// stopper at its middle that rises and falls, and a loop of chutes. Figures: time per load in
// one sub-step, and heap allocations per sub-step in the steady state (the step should make
// none).
#include "bench/loop/AllocationCount.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLShootConveyer.h"
#include "devices/conveyors/GLStopperDevice.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"
#include "platform/Clock.h"

#include <benchmark/benchmark.h>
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
constexpr int kElements = 1000;

struct CBenchLine
{
    CBenchLine()
    {
        doc.SetFixedStepMode(true);
        doc.SetFixedStep(kStep);
        doc.SetMaxSubStep(kSubStep);
        doc.SetEndTime(0);
    }
    ~CBenchLine() { doc.CloseDocument(); }
    template <class T> T* Add(T* p, const std::string& strName)
    {
        p->m_strName = strName;
        p->m_nId = ++nId;
        p->SetDocument(&doc);
        doc.AddElement(p, true);
        return p;
    }
    // Closes the loop and puts one load on each element at 0.5.
    void CloseLoop()
    {
        for (std::size_t i = 0; i < loop.size(); ++i)
            ConnectElementsSimple(loop[i], loop[(i + 1) % loop.size()], 0, 0);
        for (std::size_t i = 0; i < loop.size(); ++i)
        {
            CBenchLoad* pLoad = Add(new CBenchLoad, "L" + std::to_string(i));
            loop[i]->AddBox(pLoad);
            pLoad->SetLocalX(0.5f);
        }
        doc.StartSimulation();
    }
    std::size_t Carried() const
    {
        std::size_t n = 0;
        for (CGLConveyer* p : loop)
            n += p->m_WorkList.size();
        return n;
    }

    CScopedTestClock clock;
    CQoremuDoc doc;
    std::vector<CGLConveyer*> loop;
    int nId = 0;
};

// Runs the steps, calling fnBetween before each; reports the figures.
template <class F> void Measure(benchmark::State& state, CBenchLine& line, F fnBetween)
{
    for (int i = 0; i < 20; ++i) // settle: start-of-run calls, lists at their final capacity
    {
        fnBetween(i);
        line.doc.SimulationStep();
    }
    const int nSubSteps = static_cast<int>(kStep / kSubStep + 0.5);
    long long nAllocs = 0;
    int nStep = 20;
    for (auto _ : state)
    {
        fnBetween(nStep++);
        const long long n0 = AllocationCount();
        line.doc.SimulationStep();
        nAllocs += AllocationCount() - n0;
    }
    const std::size_t nCarried = line.Carried();
    if (nCarried != line.loop.size())
        state.SkipWithError("loads were lost in the loop");
    const double dSubSteps = static_cast<double>(state.iterations()) * nSubSteps;
    using C = benchmark::Counter;
    state.counters["per_load_substep"] =
        C(static_cast<double>(nCarried) * nSubSteps, C::kIsIterationInvariantRate | C::kInvert);
    state.counters["allocs_per_substep"] = C(static_cast<double>(nAllocs) / dSubSteps);
}

// Conveyors of 2 m, each with a stopper at 1 m whose blade takes 0.5 s; the blades rise for
// three steps and fall for three.
void BM_StopperLoop(benchmark::State& state)
{
    CBenchLine line;
    std::vector<CGLStopperDevice*> stoppers;
    for (int i = 0; i < kElements; ++i)
    {
        auto* pConv = line.Add(new CGLConveyer, "C" + std::to_string(i));
        pConv->SetLength(2.0f);
        pConv->m_fSpeed = 0.8f;
        line.loop.push_back(pConv);
        auto* pStopper = line.Add(new CGLStopperDevice, "S" + std::to_string(i));
        pStopper->SetPosition(1.0f, pConv->GetHeight(), 0.0f);
        pStopper->SetParentDevice(pConv);
        pStopper->SetSpeed(0.5f);
        pConv->OnChildAdded(pStopper);
        stoppers.push_back(pStopper);
    }
    line.CloseLoop();
    Measure(state, line,
            [&](int nStep)
            {
                for (CGLStopperDevice* p : stoppers)
                    p->SetStopperUp((nStep / 3) % 2 == 0);
            });
}

// Chutes of 2 m with one load each, handing on round the loop.
void BM_ChuteLoop(benchmark::State& state)
{
    CBenchLine line;
    for (int i = 0; i < kElements; ++i)
        line.loop.push_back(line.Add(new CGLShootConveyer, "A" + std::to_string(i)));
    line.CloseLoop();
    Measure(state, line, [](int) {});
}

BENCHMARK(BM_StopperLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChuteLoop)->Unit(benchmark::kMillisecond);
} // namespace
