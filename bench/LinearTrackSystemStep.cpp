// A linear track system of 6 levels and two rack rows of 60 bays (15 spans of 4 cells), half
// full, shipping continuously: AutoMode ships whenever a level can, each pallet that reaches the
// shipping section of its level goes back into a free cell of its level. Stepped without
// drawing, idle (AutoMode off) and shipping.
// Figures: time per shuttle in one sub-step (the system's step shared among its shuttles), heap
// allocations per sub-step, and the cell search of a span array of 7,200 cells.
#include "bench/loop/AllocationCount.h"
#include "control/GLIOSection2.h"
#include "control/GLIOSection3.h"
#include "devices/storage/RackLocationArray.h"
#include "devices/vehicles/GLLinearTrack.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "document/QoremuDoc.h"
#include "kernel/Message.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace
{
constexpr float kSubStep = 0.05f;
constexpr int kLevels = 6;

// A shipping section that holds what it is handed until the bench takes it back out: a cell
// section, which shipments go to, or (CGLIOSection2) a plain section, which none goes to.
template <class TSection> class CBenchShipSectionOf : public TSection
{
    using TSection::m_WorkList;

public:
    int AddBox(CGLElement* pLoad) override
    {
        m_WorkList.push_back(pLoad);
        pLoad->SetParentLink(this);
        return 1;
    }
    float GetFreeRoom(CGLElement*, CGLElement*) override
    {
        return m_WorkList.empty() ? 2.0f : 0.0f;
    }
    float GetFreeRoomThrough(CGLElement* pFrom, CGLElement* pLoad) override
    {
        return GetFreeRoom(pFrom, pLoad);
    }
};
using CBenchShipSection = CBenchShipSectionOf<CGLIOSection3>;

struct CTrackField
{
    explicit CTrackField(bool bShipping, bool bCellSections = true)
    {
        doc.SetFixedStepMode(true);
        pSystem = new CGLLinearTrackSystem(0.0f, 0.0f, 0.0f, "SYSTEM_STREAMER_1", 1, &doc);
        doc.AddElement(pSystem, true);
        pSystem->SetSpanCount(15);
        pSystem->OnParametersChanged();
        pSystem->SetShippingStartTime(0.0f);
        pSystem->SetShippingInterval(0.0f);
        pSystem->SetAutoMode(bShipping ? 1 : 0);
        pSystem->RebuildRackArray();
        for (int l = 1; l <= kLevels; ++l)
        {
            auto* pTrack = new CGLLinearTrack(0.0f, 0.0f, 0.0f, "LINEAR_TRACK_" + std::to_string(l),
                                              l + 1, &doc);
            doc.AddElement(pTrack, true);
            pSystem->AttachTrack(pTrack, l);
            tracks.push_back(pTrack);
            if (bCellSections)
                sections.push_back(std::make_unique<CBenchShipSection>());
            else
                sections.push_back(std::make_unique<CBenchShipSectionOf<CGLIOSection2>>());
            sections.back()->m_strName = "OUT_" + std::to_string(l);
            pSystem->AttachPointSection(1, l, sections.back().get());
            pSystem->GetRackArray()->SetLevelFlag(l, 1);
        }
        // Half full: bays 1 and 2 of every span, both rows, every level.
        for (int l = 1; l <= kLevels; ++l)
            for (int nBank = 1; nBank <= 2; ++nBank)
                for (int nBay = 1; nBay <= 60; ++nBay)
                    if ((nBay - 1) % 4 < 2)
                    {
                        CGLElement* p = doc.CreatePallet();
                        p->m_fLength = 0.8f;
                        p->SetBank(nBank);
                        p->SetBay(nBay);
                        p->SetLevel(l);
                        pSystem->StoreInRack(p);
                    }
    }
    ~CTrackField()
    {
        for (auto& p : sections)
        {
            for (CGLElement* pLoad : p->m_WorkList)
                pLoad->SetParentLink(nullptr);
            p->m_WorkList.clear();
            pSystem->OnElementDeleted(p.get());
        }
    }
    void Step()
    {
        pSystem->TransferStep(kSubStep, 0, nullptr);
        for (CGLLinearTrack* p : tracks)
            p->TransferStep(kSubStep, 0, nullptr);
        for (int i = 0; i < kLevels; ++i)
        {
            CElementList& held = sections[static_cast<std::size_t>(i)]->m_WorkList;
            if (held.empty())
                continue;
            // The shipped pallet comes back into a free cell of its level, in the other row.
            CGLElement* p = held.front();
            held.clear();
            p->SetBank(p->GetBank() == 1 ? 2 : 1);
            p->SetBay(0);
            p->SetLevel(i + 1);
            nShipped += pSystem->StoreInRack(p);
        }
    }

    CQoremuDoc doc;
    CGLLinearTrackSystem* pSystem = nullptr; // the document's
    std::vector<CGLLinearTrack*> tracks;     // the document's
    std::vector<std::unique_ptr<CGLIOSection2>> sections;
    long long nShipped = 0;
};

void RunSteps(benchmark::State& state, bool bShipping, bool bCellSections = true)
{
    CTrackField field(bShipping, bCellSections);
    for (int i = 0; i < 200; ++i)
        field.Step();
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        field.Step();
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    state.counters["ns_per_track_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps * kLevels),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
    const double dThousands = static_cast<double>(nSubSteps) / 1000.0;
    state.counters["shipped_per_1000"] =
        dThousands > 0.0 ? static_cast<double>(field.nShipped) / dThousands : 0.0;
}

void BM_LinearTrackSystemIdle(benchmark::State& state)
{
    RunSteps(state, false);
}

void BM_LinearTrackSystemShipping(benchmark::State& state)
{
    RunSteps(state, true);
}

// AutoMode on, but the shipping point holds plain sections, to which no shipment goes: nothing
// ships, and the step should find that without trying the pallets.
void BM_LinearTrackSystemAutoModeWithPlainSections(benchmark::State& state)
{
    RunSteps(state, true, false);
}

// Shipping work that waits: AutoMode off, every level's shipping section full, and a work for a
// pallet of each level and row asking for an exit by a name longer than a short text; every
// sub-step tries each work again. Figures as above (the waiting should allocate nothing).
void BM_LinearTrackSystemWaitingWork(benchmark::State& state)
{
    CTrackField field(false);
    CGLElement* pBlocking = field.doc.CreatePallet();
    for (auto& p : field.sections)
        p->m_WorkList.push_back(pBlocking);
    for (int l = 1; l <= kLevels; ++l)
        for (int nBank = 1; nBank <= 2; ++nBank)
        {
            auto* pWork = new CMessage;
            pWork->SetCommand("SHIP_PALLET");
            pWork->SetSenderName("SHIPPING_CONTROLLER_OF_THE_HALL");
            pWork->SetIntParam("Bank", nBank);
            pWork->SetIntParam("Bay", 5);
            pWork->SetIntParam("Level", l);
            pWork->SetStringParam("Exit", "SHIPPING_EXIT_OF_THE_SYSTEM");
            field.pSystem->ReceiveTransportInstruction(pWork);
        }
    for (int i = 0; i < 20; ++i)
        field.pSystem->TransferStep(kSubStep, 0, nullptr);
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        field.pSystem->TransferStep(kSubStep, 0, nullptr);
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    state.counters["ns_per_work_substep"] = benchmark::Counter(
        static_cast<double>(nSubSteps *
                            static_cast<long long>(field.pSystem->GetShipWorkList().size())),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
    state.counters["works_waiting"] = static_cast<double>(field.pSystem->GetShipWorkList().size());
    for (auto& p : field.sections)
        p->m_WorkList.clear();
}

// The cell search of a span array of 2 banks x 600 bays x 6 levels (7,200 cells), filled in
// search order up to the given number of cells: a search walks past every taken position.
void BM_RackSpanArrayFindFreeCell(benchmark::State& state)
{
    CSpanCapacityRule rule(4.0f, 0, 4);
    CRackSpanArray rack(nullptr, 2, 150, kLevels, 4, 0.0f, 4.0f, &rule);
    rack.SetSearchMode(static_cast<int>(state.range(1)));
    for (int l = 1; l <= kLevels; ++l)
        rack.SetLevelFlag(l, 1);
    std::vector<std::unique_ptr<CGLElement>> loads;
    for (int i = 0; i < state.range(0); ++i)
    {
        loads.push_back(std::make_unique<CGLElement>());
        loads.back()->m_fLength = 0.9f;
        rack.StoreLoad(loads.back().get());
    }
    CGLElement probe;
    probe.m_fLength = 0.9f;
    long long nFound = 0;
    for (auto _ : state)
    {
        int b = 0, y = 0, l = 0;
        nFound += rack.FindFreeCell(&probe, &b, &y, &l);
        benchmark::DoNotOptimize(y);
    }
    state.counters["found"] = static_cast<double>(nFound);
    rack.ClearAll();
}
} // namespace

BENCHMARK(BM_LinearTrackSystemIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinearTrackSystemShipping)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinearTrackSystemAutoModeWithPlainSections)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinearTrackSystemWaitingWork)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RackSpanArrayFindFreeCell)
    ->Args({0, 0})
    ->Args({3600, 0})
    ->Args({7100, 0})
    ->Args({3600, 4})
    ->Unit(benchmark::kNanosecond);
