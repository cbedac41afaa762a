// 100 sectioned elevators cycling (also idle, and lifters alone), run headless in fixed-step mode
// without drawing. Each has a station on its input side at 0 m and one on its output side at 3 m;
// one load goes round: the input station asks its elevator to come, the elevator takes the load up,
// hands it to the output station, which passes it straight back to the input station, while the
// elevator returns empty to its input level. 100 lifters travel between their first and fourth
// floor. Figures: time per elevator (and per lifter) in one sub-step, and heap allocations per
// sub-step in the steady state. The stations' transport instructions are messages the elevator
// takes over and deletes: one request per load cycle, made by the station, not by the elevator.
#include "bench/loop/StepBench.h"
#include "control/GLIOSection.h"
#include "devices/cranes/GLElevator.h"
#include "devices/cranes/GLElevator3.h"
#include "devices/cranes/GLLifter.h"
#include "document/QoremuDoc.h"
#include "kernel/Message.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace
{
constexpr int kElevators = 100;
constexpr int kLifters = 100;
long long g_nRequests = 0; // requests the stations made

// A station beside an elevator: the input one asks for the elevator while it holds a load and
// hands the load over when the elevator waits for it; the output one passes what it gets to its
// partner at once.
class CBenchStation : public CGLElement
{
public:
    bool TakesSteps() override { return true; }
    float GetFreeRoom(CGLElement*, CGLElement*) override
    {
        return m_pHeldObject1 != nullptr ? 0.0f : 1.0f;
    }
    int AddBox(CGLElement* pLoad) override
    {
        if (m_pHeldObject1 != nullptr)
            return 0;
        m_pHeldObject1 = pLoad;
        m_bAsked = 0;
        return 1;
    }
    int TransferStep(float, int, CGLElement*) override
    {
        CGLElement* pLoad = m_pHeldObject1;
        if (pLoad == nullptr)
            return 1;
        if (m_pPartner != nullptr)
        {
            if (m_pPartner->AddBox(pLoad))
                m_pHeldObject1 = nullptr;
            return 1;
        }
        if (!m_bAsked)
        {
            auto* pRequest = new CMessage;
            pRequest->SetFloatParam("m_fYDestination", m_fPositionZ + m_fHeight);
            pRequest->SetStringParam("m_strDestinationElementName", m_strName);
            m_pParentDevice->ReceiveTransportInstruction(pRequest);
            m_bAsked = 1;
            ++g_nRequests;
        }
        if (m_pParentDevice->IsReadyForLoad() && m_pParentDevice->GetDestination() == m_strName &&
            m_pParentDevice->AddLoad(pLoad))
            m_pHeldObject1 = nullptr;
        return 1;
    }
    CGLElement* m_pPartner = nullptr;
    int m_bAsked = 0;
};

// Sends every idle lifter to its other end floor, 1 or 4.
class CLifterDriver : public CGLElement
{
public:
    bool TakesSteps() override { return true; }
    int TransferStep(float, int, CGLElement*) override
    {
        for (CGLLifter* p : m_Lifters)
            if (p->GetLifterState() == CGLLifter::STATE_IDLE)
                p->RequestFloor(p->GetCurrentFloor() == 1 ? 4 : 1);
        return 1;
    }
    std::vector<CGLLifter*> m_Lifters;
};

template <class T> T* Add(CQoremuDoc& doc, T* p, const std::string& strName, int& nId)
{
    p->m_strName = strName;
    p->m_nId = ++nId;
    p->SetDocument(&doc);
    doc.AddElement(p, true);
    return p;
}

// range(0): 0 elevators cycling and lifters travelling, 1 idle elevators only (no loads, no
// requests), 2 lifters only.
void BM_ElevatorStep(benchmark::State& state)
{
    const int nMode = static_cast<int>(state.range(0));
    const int nElevators = nMode == 2 ? 0 : kElevators;
    const int nLifters = nMode == 0 || nMode == 2 ? kLifters : 0;
    CQoremuDoc doc;
    PrepareStepDocument(doc);
    doc.SetFloorElevations({0.0, 3.0, 6.0, 9.0});
    std::vector<CBenchStation*> inputs;
    int nId = 0;
    for (int i = 0; i < nElevators; ++i)
    {
        const std::string strIndex = std::to_string(i);
        auto* pLift = Add(doc, new CGLElevator, "ELEVATOR_" + strIndex, nId);
        pLift->SetReturnInput(1);
        auto* pIn = Add(doc, new CBenchStation, "IN_" + strIndex, nId);
        auto* pOut = Add(doc, new CBenchStation, "OUT_" + strIndex, nId);
        pLift->AttachInputSection(pIn);
        pLift->AttachOutputSection(pOut);
        pIn->m_fHeight = pOut->m_fHeight = 0.3f;
        pOut->SetPositionZ(3.0f);
        pOut->m_pPartner = pIn;
        inputs.push_back(pIn);
        if (nMode == 1)
            continue;
        CGLElement* pLoad = NewBenchLoad(++nId);
        doc.AddElement(pLoad, true);
        pIn->AddBox(pLoad);
    }
    auto* pDriver = Add(doc, new CLifterDriver, "LIFTER_DRIVER", nId);
    for (int i = 0; i < nLifters; ++i)
    {
        auto* p = Add(doc, new CGLLifter, "LIFTER_" + std::to_string(i), nId);
        p->OnPlaced();
        pDriver->m_Lifters.push_back(p);
    }
    doc.OnSimulationReset();
    g_nRequests = 0;
    RunStepBenchmark(state, doc, nMode == 0 ? kElevators : 0,
                     [&]
                     {
                         std::size_t n = 0;
                         for (CBenchStation* p : inputs)
                         {
                             auto* pLift = static_cast<CGLElevator*>(p->m_pParentDevice);
                             n += p->m_pHeldObject1 != nullptr ? 1 : 0;
                             n += pLift->GetCarriedLoad() != nullptr ? 1 : 0;
                             n += pLift->GetOutputSection(0)->m_pHeldObject1 != nullptr ? 1 : 0;
                         }
                         return n;
                     });
    const double dSubSteps = kBenchStep / kBenchSubStep;
    using C = benchmark::Counter;
    // The settling steps' requests count too: a few against thousands of steps.
    state.counters["requests_per_substep"] =
        C(static_cast<double>(g_nRequests) / (static_cast<double>(state.iterations()) * dSubSteps));
    state.counters["per_device_substep"] =
        C((nElevators + nLifters) * dSubSteps, C::kIsIterationInvariantRate | C::kInvert);
    doc.CloseDocument();
}
BENCHMARK(BM_ElevatorStep)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

long long g_nLoopDeliveries = 0; // loads the circulating elevator handed over

// A floor station of the circulating elevator: an input one offers its load while an empty
// platform stands at it; an output one passes what it gets back to its partner input.
class CLoopBenchStation : public CGLIOSection
{
public:
    CLoopBenchStation() { m_fLength = 1.0f; }
    bool TakesSteps() override { return true; }
    float GetActionTime(CGLElement*, CGLElement*) override
    {
        return m_pWaiting != nullptr ? 0.0f : m_fLength;
    }
    int TransferStep(float, int, CGLElement*) override
    {
        auto* pLift = static_cast<CGLElevator3*>(m_pParentDevice);
        if (m_pPartner != nullptr)
        {
            // What the lift delivers waits as the section's output load.
            CGLElement* pLoad = GetHeldLoad();
            if (pLoad != nullptr && m_pPartner->m_pWaiting == nullptr)
            {
                m_pPartner->m_pWaiting = pLoad;
                ++g_nLoopDeliveries;
                pLoad->SetParentDevice(m_pPartner);
                pLoad->SetDestination(m_strOnward);
                ResetHolding();
            }
            return 1;
        }
        if (m_pWaiting != nullptr && pLift->GetActionTime(this, m_pWaiting) == 1.0f &&
            pLift->AddBoxFromStation(m_pWaiting))
            m_pWaiting = nullptr;
        return 1;
    }
    CGLElement* m_pWaiting = nullptr;
    CLoopBenchStation* m_pPartner = nullptr;
    std::string m_strOnward; // the output a load passed to the partner goes to next
};

// One circulating elevator of 40 platforms on 4 floors: an input station on each rising floor
// sends its load to the output station one floor up on the falling side (the top floor's to the
// first floor), which passes it back. Figures: time per platform in one sub-step.
void BM_CirculatingElevatorStep(benchmark::State& state)
{
    constexpr int kPlatforms = 40;
    constexpr int kFloors = 4;
    CQoremuDoc doc;
    PrepareStepDocument(doc);
    doc.SetFloorElevations({0.0, 3.0, 6.0, 9.0});
    int nId = 0;
    auto* pLift = Add(doc, new CGLElevator3, "LOOP", nId);
    pLift->OnPlaced();
    pLift->SetCraneHeight(12.5f);
    pLift->SetPlatformCount(kPlatforms);
    pLift->SetNumOfFloors(kFloors);
    std::vector<CLoopBenchStation*> inputs, outputs;
    std::vector<CGLElement*> loads;
    for (int i = 0; i < 2 * kFloors; ++i)
    {
        auto* p = Add(doc, new CLoopBenchStation, "ST_" + std::to_string(i), nId);
        pLift->AttachIOSection(p);
        (i % 2 == 0 ? inputs : outputs).push_back(p);
    }
    for (int i = 0; i < kFloors; ++i)
    {
        CLoopBenchStation* pOut = outputs[static_cast<std::size_t>((i + 1) % kFloors)];
        pOut->m_pPartner = inputs[static_cast<std::size_t>((i + 1) % kFloors)];
        pOut->m_strOnward = outputs[static_cast<std::size_t>((i + 2) % kFloors)]->m_strName;
        CGLElement* pLoad = NewBenchLoad(++nId);
        doc.AddElement(pLoad, true);
        loads.push_back(pLoad);
        pLoad->SetParentDevice(inputs[static_cast<std::size_t>(i)]);
        inputs[static_cast<std::size_t>(i)]->m_pWaiting = pLoad;
    }
    // Each input's load goes to the output one floor up, whose partner is that floor's input.
    for (int i = 0; i < kFloors; ++i)
        inputs[static_cast<std::size_t>(i)]->m_pWaiting->SetDestination(
            outputs[static_cast<std::size_t>((i + 1) % kFloors)]->m_strName);
    doc.OnSimulationReset();
    g_nLoopDeliveries = 0;
    RunStepBenchmark(state, doc, kFloors,
                     [&]
                     {
                         // A load being unloaded is on board and at its station at once:
                         // each is counted where it belongs, the lift or a station.
                         std::size_t n = 0;
                         for (CGLElement* pLoad : loads)
                         {
                             CGLElement* pHolder = pLoad->GetParentDevice();
                             n += pHolder == pLift ||
                                          std::count(inputs.begin(), inputs.end(), pHolder) != 0 ||
                                          std::count(outputs.begin(), outputs.end(), pHolder) != 0
                                      ? 1
                                      : 0;
                         }
                         return n;
                     });
    const double dSubSteps = kBenchStep / kBenchSubStep;
    using C = benchmark::Counter;
    state.counters["deliveries_per_substep"] =
        C(static_cast<double>(g_nLoopDeliveries) /
          (static_cast<double>(state.iterations()) * dSubSteps));
    state.counters["per_platform_substep"] =
        C(kPlatforms * dSubSteps, C::kIsIterationInvariantRate | C::kInvert);
    doc.CloseDocument();
}
BENCHMARK(BM_CirculatingElevatorStep)->Unit(benchmark::kMicrosecond);
} // namespace
