// 100 two-carriage cranes with double-deep racks (4 x 10 x 5 cells) stepped without drawing:
// idle, and each running storing jobs into a deep cell behind a stored pallet, so that every job
// moves that pallet to an escape cell and back (with the lifting fork and without a fork). When a
// crane is idle again the stored pallet is taken back out and its job queued anew.
// Also waiting: each crane holds a job it cannot start. Figures: time per crane in one sub-step
// and heap allocations per sub-step (the idle and waiting steps make none; a running crane builds
// its job's messages once per job).
#include "bench/loop/StepBench.h"
#include "devices/cranes/GLMultiCrane.h"
#include "devices/loads/Pallet.h"
#include "kernel/Message.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace
{
constexpr int kCranes = 100;
constexpr float kSubStep = 0.05f;

struct CCraneField
{
    CCraneField(bool bRunning, int nTrackMode)
    {
        for (int i = 0; i < kCranes; ++i)
        {
            auto pCrane = std::make_unique<CGLMultiCrane>();
            pCrane->SetTrackMode(nTrackMode);
            pCrane->SetDoubleRack(1);
            auto pFront = std::make_unique<CGLPallet>();
            auto pLoad = std::make_unique<CGLPallet>();
            const int nBay = 3 + i % 8;
            if (bRunning)
            {
                pFront->SetLocation(1, nBay, 2);
                pCrane->AddRackPalletN(pFront.get(), 1);
                Queue(*pCrane, nBay);
            }
            cranes.push_back(std::move(pCrane));
            fronts.push_back(std::move(pFront));
            loads.push_back(std::move(pLoad));
            handed.push_back(0);
        }
    }
    ~CCraneField()
    {
        for (auto& p : cranes)
        {
            for (int b = 1; b <= 4; ++b)
                p->RackList(b).clear();
            p->m_pHeldObject1 = p->m_pHeldObject2 = nullptr;
            p->m_pJobPallet = p->m_pJobPallet2 = nullptr;
        }
        for (auto* pList : {&fronts, &loads})
            for (auto& p : *pList)
                p->SetParentLink(nullptr);
    }
    static void Queue(CGLMultiCrane& crane, int nBay)
    {
        auto* p = new CMessage;
        p->SetIntParam("m_nMessageType", 2);
        p->SetIntParam("m_nNyuSyukoMode", 4);
        p->SetIntParam("m_nBank", 3);
        p->SetIntParam("m_nBay", nBay);
        p->SetIntParam("m_nLevel", 2);
        p->SetFloatParam("m_fYDestination", 1.0f);
        p->SetFloatParam("PalletSize", 1.0f);
        crane.ReceiveTransportInstruction(p);
    }
    void Step(bool bRunning)
    {
        for (std::size_t i = 0; i < cranes.size(); ++i)
        {
            CGLMultiCrane& crane = *cranes[i];
            CGLElement& load = *loads[i];
            if (bRunning && !handed[i] && crane.IsReadyForLoad() && crane.AddLoad(&load))
                handed[i] = 1;
            crane.TransferStep(kSubStep, 0, nullptr);
            if (bRunning && handed[i] && crane.GetCraneMode() == 0 && crane.m_ActionList.empty() &&
                crane.m_RunQueue.empty() && crane.GetForkState() == 0)
            {
                crane.TakePalletOut(3, load.m_nBay, load.m_nLevel);
                load.SetParentLink(nullptr);
                handed[i] = 0;
                ++nJobs;
                Queue(crane, fronts[i]->m_nBay);
            }
        }
    }
    std::vector<std::unique_ptr<CGLMultiCrane>> cranes;
    std::vector<std::unique_ptr<CGLPallet>> fronts, loads;
    std::vector<int> handed;
    long long nJobs = 0; // jobs run to their end
};

void RunSteps(benchmark::State& state, bool bRunning, int nTrackMode, bool bWaiting = false)
{
    CCraneField field(bRunning, nTrackMode);
    // Waiting: each crane holds a storing job for a cell that is taken, which cannot start
    // while nothing changes.
    for (std::size_t i = 0; bWaiting && i < field.cranes.size(); ++i)
    {
        CGLMultiCrane& crane = *field.cranes[i];
        const int nBay = 3 + static_cast<int>(i % 8);
        crane.SetRelocateIfBlocked(0);
        field.fronts[i]->SetLocation(3, nBay, 2);
        crane.AddRackPalletN(field.fronts[i].get(), 3);
        CCraneField::Queue(crane, nBay);
    }
    RunCraneSubSteps(state, kCranes, [&] { field.Step(bRunning); });
    state.counters["jobs_per_crane"] = static_cast<double>(field.nJobs) / kCranes;
}

void BM_TwoCarriageCraneIdle(benchmark::State& state)
{
    RunSteps(state, false, 1);
}

void BM_TwoCarriageCraneWaiting(benchmark::State& state)
{
    RunSteps(state, false, 1, true);
}

void BM_TwoCarriageCraneEscapes(benchmark::State& state)
{
    RunSteps(state, true, 0);
}

void BM_TwoCarriageCraneForkEscapes(benchmark::State& state)
{
    RunSteps(state, true, 1);
}
} // namespace

BENCHMARK(BM_TwoCarriageCraneIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoCarriageCraneWaiting)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoCarriageCraneEscapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoCarriageCraneForkEscapes)->Unit(benchmark::kMicrosecond);
