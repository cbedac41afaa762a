// 100 traversers, 100 hoist cranes and 100 turntables stepped without drawing, all working: each
// traverser carries a load between two stations at 2 m and 8 m on its track and takes it back as
// soon as it is delivered; each hoist crane is asked for room by a feeder every sub-step, picks
// the load there, carries it over the gantry to its next element and comes back for it; each
// turntable takes a load, turns, waits, hands it to a catcher after it and takes it again once
// it has turned back.
// The request-queue traversers fetch a load at a station at 2 m on one side of their track and
// carry it sideways across to a station at 8 m on the other, then queue the next request.
// Figures: time per element in one sub-step and heap allocations per sub-step (the step should
// make none).
#include "bench/loop/AllocationCount.h"
#include "control/GLIOSection2.h"
#include "devices/cranes/GLHoistCrane.h"
#include "devices/cranes/GLTraverser.h"
#include "devices/cranes/GLTraverser2.h"
#include "devices/cranes/GLTurnTable.h"
#include "kernel/Message.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kElements = 100;
constexpr float kSubStep = 0.05f;

// Takes every load offered and keeps the last one.
class CCatcher : public CGLElement
{
public:
    explicit CCatcher(const std::string& strName) { m_strName = strName; }
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 2.0f; }
    int AddBox(CGLElement* pLoad) override
    {
        m_pLast = pLoad;
        return 1;
    }
    CGLElement* m_pLast = nullptr;
};

struct CTraverserField
{
    CTraverserField()
    {
        for (int i = 0; i < kElements; ++i)
        {
            auto pCar = std::make_unique<CGLTraverser>();
            auto pA = std::make_unique<CCatcher>("A");
            auto pB = std::make_unique<CCatcher>("B");
            pA->SetLocalX(2.0f);
            pB->SetLocalX(8.0f);
            pCar->AttachInputSection(pA.get());
            pCar->AttachOutputSection(pB.get());
            auto pLoad = std::make_unique<CGLElement>();
            pLoad->m_fLength = 0.4f;
            pLoad->m_strDestination = i % 2 ? "A" : "B";
            pCar->AddBox(pLoad.get());
            cars.push_back(std::move(pCar));
            stations.push_back(std::move(pA));
            stations.push_back(std::move(pB));
            loads.push_back(std::move(pLoad));
        }
    }
    ~CTraverserField()
    {
        for (auto& p : cars)
        {
            p->GetInputStations().clear();
            p->GetOutputStations().clear();
            p->m_pHeldObject2 = nullptr;
        }
        for (auto& p : loads)
            p->SetParentLink(nullptr);
    }
    void Step()
    {
        for (std::size_t i = 0; i < cars.size(); ++i)
        {
            CGLTraverser& car = *cars[i];
            car.TransferStep(kSubStep, 0, nullptr);
            if (car.GetTraverserState() == CGLTraverser::STATE_IDLE)
            {
                // Back to the other station with the same load.
                CGLElement& load = *loads[i];
                load.m_strDestination = load.m_strDestination == "A" ? "B" : "A";
                car.AddBox(&load);
            }
        }
    }
    std::vector<std::unique_ptr<CGLTraverser>> cars;
    std::vector<std::unique_ptr<CCatcher>> stations;
    std::vector<std::unique_ptr<CGLElement>> loads;
};

// Feeds a hoist crane: its load waits 0.2 m before its end at x -3 of the crane.
class CFeeder : public CGLElement
{
public:
    float GetDistanceToEnd(CGLElement*) override { return 0.2f; }
    void GetEndFacing(CGLElement*, float* pX, float* pZ, float* pY) override
    {
        *pX = -3.0f;
        *pZ = 0.8f;
        *pY = 0.0f;
    }
};

struct CHoistField
{
    CHoistField()
    {
        for (int i = 0; i < kElements; ++i)
        {
            auto pCrane = std::make_unique<CGLHoistCrane>();
            pCrane->SetTargetMode(0); // the next element takes every load
            auto pNext = std::make_unique<CCatcher>("NEXT");
            pNext->SetPosition(3.0f, 0.8f, 0.0f);
            pCrane->SetNextDevice(pNext.get());
            auto pLoad = std::make_unique<CGLElement>();
            pLoad->m_fLength = 0.4f;
            pLoad->m_fHeight = 0.25f;
            cranes.push_back(std::move(pCrane));
            catchers.push_back(std::move(pNext));
            loads.push_back(std::move(pLoad));
        }
    }
    ~CHoistField()
    {
        for (auto& p : cranes)
        {
            p->m_pHeldObject1 = nullptr;
            p->m_pNextDevice = nullptr;
        }
        for (auto& p : loads)
            p->SetParentLink(nullptr);
    }
    void Step()
    {
        for (std::size_t i = 0; i < cranes.size(); ++i)
        {
            CGLHoistCrane& crane = *cranes[i];
            CGLElement* pLoad = loads[i].get();
            crane.TransferStep(kSubStep, 0, nullptr);
            if (crane.GetWorkCount() == 0 && crane.GetFreeRoom(&feeder, pLoad) > pLoad->m_fLength)
                crane.AddBox(pLoad);
        }
    }
    CFeeder feeder;
    std::vector<std::unique_ptr<CGLHoistCrane>> cranes;
    std::vector<std::unique_ptr<CCatcher>> catchers;
    std::vector<std::unique_ptr<CGLElement>> loads;
};

struct CTurnTableField
{
    CTurnTableField()
    {
        for (int i = 0; i < kElements; ++i)
        {
            auto pTable = std::make_unique<CGLTurnTable>();
            auto pNext = std::make_unique<CCatcher>("NEXT");
            pTable->SetNextDevice(pNext.get());
            auto pLoad = std::make_unique<CGLElement>();
            pLoad->m_fLength = 0.4f;
            pTable->AddBox(pLoad.get());
            tables.push_back(std::move(pTable));
            catchers.push_back(std::move(pNext));
            loads.push_back(std::move(pLoad));
        }
    }
    ~CTurnTableField()
    {
        for (auto& p : tables)
        {
            p->m_pHeldObject1 = nullptr;
            p->m_pNextDevice = nullptr;
        }
        for (auto& p : loads)
            p->SetParentLink(nullptr);
    }
    void Step()
    {
        for (std::size_t i = 0; i < tables.size(); ++i)
        {
            CGLTurnTable& table = *tables[i];
            table.TransferStep(kSubStep, 0, nullptr);
            if (table.GetTurnState() == CGLTurnTable::PHASE_IDLE)
                table.AddBox(loads[i].get());
        }
    }
    std::vector<std::unique_ptr<CGLTurnTable>> tables;
    std::vector<std::unique_ptr<CCatcher>> catchers;
    std::vector<std::unique_ptr<CGLElement>> loads;
};

// A station that takes every load offered and stays empty.
class CEmptyStation : public CGLIOSection2
{
public:
    CEmptyStation(const std::string& strName, int nSide)
    {
        m_strName = strName;
        m_nDirection = nSide;
    }
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 2.0f; }
    int AddBox(CGLElement* pLoad) override
    {
        m_pLast = pLoad;
        return 1;
    }
    int GetWorkCount() const override { return 0; }
    CGLElement* m_pLast = nullptr;
};

struct CRequestCarField
{
    CRequestCarField()
    {
        for (int i = 0; i < kElements; ++i)
        {
            auto pCar = std::make_unique<CGLTraverser2>();
            auto pA = std::make_unique<CEmptyStation>("A", 0);
            auto pB = std::make_unique<CEmptyStation>("B", 1);
            pCar->AttachIOSection(pA.get());
            pCar->AttachIOSection(pB.get());
            pA->SetLocalX(2.0f);
            pB->SetLocalX(8.0f);
            auto pLoad = std::make_unique<CGLElement>();
            pLoad->m_fLength = 0.4f;
            pLoad->m_strDestination = "B";
            cars.push_back(std::move(pCar));
            stations.push_back(std::move(pA));
            stations.push_back(std::move(pB));
            loads.push_back(std::move(pLoad));
        }
    }
    ~CRequestCarField()
    {
        for (auto& p : cars)
        {
            p->GetLoadsOnCar().clear();
            p->GetStations().clear();
            p->m_pHeldObject1 = nullptr;
        }
        for (auto& p : loads)
            p->SetParentLink(nullptr);
    }
    void Step()
    {
        for (std::size_t i = 0; i < cars.size(); ++i)
        {
            CGLTraverser2& car = *cars[i];
            car.TransferStep(kSubStep, 0, nullptr);
            if (car.GetPhase() == 5)
                car.AddBoxFrom(loads[i].get(), stations[2 * i].get());
            else if (car.GetTraverserState() == CGLTraverser2::STATE_IDLE &&
                     car.GetRequests().empty() && car.GetWorkCount() == 0)
            {
                auto* pRequest = new CMessage;
                pRequest->SetStringParam("m_strDestinationElementName", "A");
                pRequest->SetStringParam("m_strWorkDestination", "B");
                pRequest->SetFloatParam("m_fXDestination", 2.0f);
                car.ReceiveTransportInstruction(pRequest);
            }
        }
    }
    std::vector<std::unique_ptr<CGLTraverser2>> cars;
    std::vector<std::unique_ptr<CEmptyStation>> stations;
    std::vector<std::unique_ptr<CGLElement>> loads;
};

template <class TField> void RunSteps(benchmark::State& state)
{
    TField field;
    for (int i = 0; i < 400; ++i)
        field.Step();
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        field.Step();
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    state.counters["ns_per_element_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps * kElements),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
}

void BM_TraverserStep(benchmark::State& state)
{
    RunSteps<CTraverserField>(state);
}

void BM_HoistCraneStep(benchmark::State& state)
{
    RunSteps<CHoistField>(state);
}

void BM_TurnTableStep(benchmark::State& state)
{
    RunSteps<CTurnTableField>(state);
}
void BM_RequestTraverserStep(benchmark::State& state)
{
    RunSteps<CRequestCarField>(state);
}
} // namespace

BENCHMARK(BM_TraverserStep);
BENCHMARK(BM_RequestTraverserStep);
BENCHMARK(BM_HoistCraneStep);
BENCHMARK(BM_TurnTableStep);
