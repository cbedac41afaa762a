// Shipping control: the order step handing 10,000 queued orders to 10 cranes, the order step
// counting down 1,000 waiting shipment requests, the order step holding 1,000 orders for the busy
// levels of a linear track system, and the shooter coding loads against a sorter table of 10,000
// barcodes. Figures: time per dispatched message, per sub-step and per coded load, and heap
// allocations per sub-step and per coded load (none makes any). Shipping manager: 20
// temporary-placement stations, 5 holding a shipment, and a due truck waiting for its own berth,
// one of the busy ones; figures: time per sub-step and heap allocations per sub-step.
#include "bench/loop/AllocationCount.h"
#include "control/jobs/GLShippingMgr.h"
#include "control/shipping/GLShippingController.h"
#include "control/shipping/GLShooter.h"
#include "data/DataRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/cranes/GLCrane.h"
#include "devices/storage/GLKarioki.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "elements/NamedConnections.h"
#include "kernel/Message.h"
#include "platform/Messages.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kCranes = 10;
constexpr int kMessages = 10000;
constexpr int kBarcodes = 10000;

class CBenchSink : public CGLElement
{
public:
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 10.0f; }
    int AddBox(CGLElement*) override { return 1; }
};

void BM_ShippingDispatch(benchmark::State& state)
{
    CScopedMessageRecorder quiet;
    std::vector<std::unique_ptr<CGLCrane>> cranes;
    CGLShippingController controller;
    controller.m_strName = "SHIP";
    controller.SetPolling(0);
    for (int i = 0; i < kCranes; ++i)
    {
        cranes.push_back(std::make_unique<CGLCrane>());
        cranes.back()->m_strName = "SC" + std::to_string(i);
        controller.AddTarget(cranes.back().get());
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < kMessages; ++i)
        {
            auto* p = new CMessage;
            p->SetIntParam("m_nMessageType", 6);
            p->SetIntParam("m_nCraneBankDestination", 1);
            p->SetIntParam("m_nCraneBayDestination", 1 + i % 10);
            p->SetIntParam("m_nCraneLevelDestination", 1 + i % 5);
            controller.QueueMessage("SC" + std::to_string(i % kCranes), p);
        }
        state.ResumeTiming();
        controller.OrderStep(0.1f);
        state.PauseTiming();
        for (auto& pCrane : cranes)
            pCrane->ResetForRun(); // empties its queue
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    for (auto& pCrane : cranes)
        controller.RemoveTarget(pCrane.get());
}
BENCHMARK(BM_ShippingDispatch)->Unit(benchmark::kMillisecond);

// 1,000 barcode requests wait for loads no linked device holds: every sub-step counts each one
// down, and every recheck interval (30 s, 300 sub-steps of 0.1 s) looks for its barcode again.
void BM_ShippingWaitingRequests(benchmark::State& state)
{
    constexpr int kRequests = 1000;
    CScopedMessageRecorder quiet;
    CGLShippingController controller;
    controller.m_strName = "SHIP";
    controller.SetPolling(0);
    for (int i = 0; i < kRequests; ++i)
        controller.RequestShipment(1, "BC" + std::to_string(i), 0, "", "", "", "", "", "", 0, 0);
    long long nAllocations = 0;
    for (auto _ : state)
    {
        const long long nBefore = AllocationCount();
        controller.OrderStep(0.1f);
        nAllocations += AllocationCount() - nBefore;
    }
    if (controller.GetQueueCount() != 1 ||
        controller.FindQueue("SHIP")->size() != static_cast<std::size_t>(kRequests))
        state.SkipWithError("the requests did not wait");
    state.counters["allocs/step"] =
        static_cast<double>(nAllocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ShippingWaitingRequests)->Unit(benchmark::kMicrosecond);

// 1,000 orders queued for a linear track system whose levels are all busy (no track serves
// them yet): every sub-step asks the system, for each order, whether its level's track is idle.
void BM_ShippingTrackOrdersWaiting(benchmark::State& state)
{
    constexpr int kOrders = 1000;
    CScopedMessageRecorder quiet;
    CGLLinearTrackSystem track;
    track.m_strName = "LT";
    CGLShippingController controller;
    controller.m_strName = "SHIP";
    controller.SetPolling(0);
    controller.AddTarget(&track);
    for (int i = 0; i < kOrders; ++i)
    {
        auto* p = new CMessage;
        p->SetIntParam("m_nMessageType", 6);
        p->SetIntParam("Level", 1 + i % 4);
        controller.QueueMessage("LT", p);
    }
    long long nAllocations = 0;
    for (auto _ : state)
    {
        const long long nBefore = AllocationCount();
        controller.OrderStep(0.1f);
        nAllocations += AllocationCount() - nBefore;
    }
    if (controller.FindQueue("LT") == nullptr ||
        controller.FindQueue("LT")->size() != static_cast<std::size_t>(kOrders))
        state.SkipWithError("the orders did not wait");
    state.counters["allocs/step"] =
        static_cast<double>(nAllocations) / static_cast<double>(state.iterations());
    controller.RemoveTarget(&track);
}
BENCHMARK(BM_ShippingTrackOrdersWaiting)->Unit(benchmark::kMicrosecond);

void BM_ShooterCoding(benchmark::State& state)
{
    CScopedMessageRecorder quiet;
    CGLShooter shooter;
    CBenchSink sink;
    shooter.SetNextDevice(&sink);
    std::vector<std::unique_ptr<CBASEWork>> loads;
    for (int i = 0; i < kBarcodes; ++i)
    {
        const std::string strCode = "BC" + std::to_string(i);
        shooter.AddSorterRow("ORDER", strCode, std::to_string(1 + i % 29), "A");
        loads.push_back(std::make_unique<CBASEWork>());
        loads.back()->m_strBarCode = strCode;
        loads.back()->SetBatchID("ORDER");
    }
    long long nAllocations = 0;
    for (auto _ : state)
    {
        const long long nBefore = AllocationCount();
        for (auto& pLoad : loads)
            benchmark::DoNotOptimize(shooter.AddBox(pLoad.get()));
        nAllocations += AllocationCount() - nBefore;
    }
    state.SetItemsProcessed(state.iterations() * kBarcodes);
    state.counters["allocs/load"] =
        static_cast<double>(nAllocations) / static_cast<double>(state.iterations() * kBarcodes);
}
BENCHMARK(BM_ShooterCoding)->Unit(benchmark::kMillisecond);

constexpr int kStations = 20;
constexpr int kBusyStations = 5;
constexpr float kSubStep = 0.05f;

void BM_ShippingMgrTruckWaitingForItsBerth(benchmark::State& state)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    doc.SetStartDate(CDateTime(2026, 1, 5, 9, 0, 0));
    doc.ResetClock();
    auto* pManager = new CGLShippingMgr;
    pManager->m_strName = "ShippingManager";
    pManager->SetDocument(&doc);
    doc.AddElement(pManager, true);
    for (int i = 0; i < kStations; ++i)
    {
        auto* pStation = new CGLKarioki;
        // Names as a user gives them, longer than a short text.
        pStation->m_strName = "ShipmentStation_" + std::to_string(10 + i);
        pStation->SetDocument(&doc);
        doc.AddElement(pStation, true);
        if (i < kBusyStations)
            pStation->SetIndicatorText("ROUTE_" + std::to_string(i));
        AddNamedConnectionPair("ControlConnect2", pManager, pStation);
    }
    auto pDB = std::make_unique<CTrackInfoDB>();
    pDB->SetDocument(&doc);
    auto* pTruck = new CTrackScheduleData;
    pTruck->m_strRoute = pTruck->m_strId = "R_WAITING";
    pTruck->m_strBerth = "ShipmentStation_10"; // busy
    pTruck->m_ShipTime = CDateTime(2026, 1, 5, 8, 0, 0);
    pDB->AddSchedule(pTruck);
    CTrackInfoDB* pSchedule = pDB.get();
    doc.GetRecord().m_pTrackInfoDB = std::move(pDB);
    pManager->TransferStep(kSubStep, 0, nullptr);
    if (!pSchedule->HasDueSchedule())
        state.SkipWithError("the truck should be waiting");
    long long nSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        pManager->TransferStep(kSubStep, 0, nullptr);
        ++nSteps;
    }
    state.counters["allocs_per_substep"] =
        nSteps ? static_cast<double>(AllocationCount() - nBefore) / static_cast<double>(nSteps)
               : 0.0;
}
BENCHMARK(BM_ShippingMgrTruckWaitingForItsBerth)->Unit(benchmark::kNanosecond);
} // namespace
