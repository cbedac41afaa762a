// 100 double-carriage cranes with a double fork and double-deep racks (4 x 10 x 5 cells) stepped
// without drawing: idle, waiting (each holding a pair storing job for a section it does not
// serve, which cannot start while nothing changes), and each running pair storing jobs into two
// side-by-side cells, both loads taken up and put away together (no fork strokes). When a crane is
// idle again both loads are taken back out and the pair queued anew. Figures: time per crane in one
// sub-step and heap allocations per sub-step (a running crane builds its job's messages once per
// job).
#include "bench/loop/StepBench.h"
#include "control/GLIOSection2.h"
#include "devices/cranes/GLZephMultiCrane.h"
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
    explicit CCraneField(bool bRunning)
    {
        for (int i = 0; i < kCranes; ++i)
        {
            auto pCrane = std::make_unique<CGLZephMultiCrane>();
            pCrane->SetTrackMode(0);
            pCrane->SetDoubleRack(1);
            pCrane->SetDoubleFork(1);
            auto pEntry = std::make_unique<CGLIOSection2>();
            pEntry->m_strName = "IN";
            pCrane->AttachIOSection(pEntry.get());
            const int nBay = 2 + i % 8;
            if (bRunning)
                Queue(*pCrane, nBay);
            bays.push_back(nBay);
            cranes.push_back(std::move(pCrane));
            entries.push_back(std::move(pEntry));
            loads.emplace_back();
            loads.back().push_back(std::make_unique<CGLPallet>());
            loads.back().push_back(std::make_unique<CGLPallet>());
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
            p->m_IOSectionList.clear();
        }
        for (auto& pair : loads)
            for (auto& p : pair)
                p->SetParentLink(nullptr);
    }
    static void Queue(CGLZephMultiCrane& crane, int nBay, const char* pszSection = "IN")
    {
        auto* p = new CMessage;
        p->SetIntParam("m_nNyuSyukoMode", 8);
        for (const char* pszEnd : {"", "2"})
        {
            const std::string s(pszEnd);
            p->SetIntParam("m_nMessageType" + s, 2);
            p->SetIntParam("m_nBank" + s, 1);
            p->SetIntParam("m_nBay" + s, s.empty() ? nBay + 1 : nBay);
            p->SetIntParam("m_nLevel" + s, 3);
            p->SetStringParam("m_strDestinationElementName" + s, pszSection);
            p->SetFloatParam("m_fYDestination" + s, 1.0f);
            p->SetFloatParam("PalletSize" + s, 1.0f);
        }
        crane.ReceiveTransportInstruction(p);
    }
    void Step(bool bRunning)
    {
        for (std::size_t i = 0; i < cranes.size(); ++i)
        {
            CGLZephMultiCrane& crane = *cranes[i];
            if (bRunning && handed[i] < 2 && crane.IsReadyForLoad() &&
                crane.AddLoad(loads[i][static_cast<std::size_t>(handed[i])].get()))
                ++handed[i];
            crane.TransferStep(kSubStep, 0, nullptr);
            if (bRunning && handed[i] == 2 && crane.GetCraneMode() == 0 &&
                crane.GetCraneMode2() == 0 && crane.m_ActionList.empty() &&
                crane.m_RunQueue.empty())
            {
                for (auto& p : loads[i])
                {
                    crane.TakePalletOut(1, p->m_nBay, p->m_nLevel);
                    p->SetParentLink(nullptr);
                }
                handed[i] = 0;
                ++nJobs;
                Queue(crane, bays[i]);
            }
        }
    }
    std::vector<std::unique_ptr<CGLZephMultiCrane>> cranes;
    std::vector<std::unique_ptr<CGLIOSection2>> entries;
    std::vector<std::vector<std::unique_ptr<CGLPallet>>> loads;
    std::vector<int> handed, bays;
    long long nJobs = 0; // pair jobs run to their end
};

void RunSteps(benchmark::State& state, bool bRunning, bool bWaiting = false)
{
    CCraneField field(bRunning);
    for (std::size_t i = 0; bWaiting && i < field.cranes.size(); ++i)
        CCraneField::Queue(*field.cranes[i], field.bays[i], "ELSEWHERE");
    RunCraneSubSteps(state, kCranes, [&] { field.Step(bRunning); });
    state.counters["jobs_per_crane"] = static_cast<double>(field.nJobs) / kCranes;
}

void BM_DoubleCarriageCraneIdle(benchmark::State& state)
{
    RunSteps(state, false);
}

void BM_DoubleCarriageCraneWaiting(benchmark::State& state)
{
    RunSteps(state, false, true);
}

void BM_DoubleCarriageCranePairJobs(benchmark::State& state)
{
    RunSteps(state, true);
}
} // namespace

BENCHMARK(BM_DoubleCarriageCraneIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DoubleCarriageCraneWaiting)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DoubleCarriageCranePairJobs)->Unit(benchmark::kMicrosecond);
