// The chute sorter, without drawing.
// BM_ChuteSorterRoute: a controller holding 10,000 sorter rows (5,000 products on two chutes
// each, 100 chutes) and 20,000 box rows (200 per chute); each iteration routes one carton, the
// products in turn, priority-first (mode 0) or counter-first (mode 2). Figure: time per load.
// BM_ChuteSorterTerminalStep: a terminal under a controller, holding two cartons behind its
// raised stopper, with its pack station; each iteration is one sub-step of the terminal and the
// station. Figures: time per sub-step, heap allocations per sub-step.
// BM_ChuteSorterFullTerminalStep: a terminal that is full while the only full-job manager on its
// JobRequestConnect3 serves another group, so that it reports its chute full, switches the
// feeders off and looks for a manager at every sub-step; the groups are longer than a short text,
// so a group copied in the search shows as an allocation. Figures as above.
#include "bench/loop/AllocationCount.h"
#include "control/jobs/GLJobManager.h"
#include "control/sorter/GLQUVSorterController.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/storage/GLQUVPackStation.h"
#include "devices/storage/GLQUVTerminal.h"
#include "elements/NamedConnections.h"
#include "kernel/Message.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kProducts = 5000;
constexpr int kChutes = 100;
constexpr int kBoxesPerChute = 200;

void BM_ChuteSorterRoute(benchmark::State& state)
{
    CGLQUVSorterController ctrl;
    ctrl.m_strRouteMode = state.range(0) == 2 ? "2" : "";
    for (int c = 0; c < kChutes; ++c)
        ctrl.m_ChuteRows.push_back(ctrl.ParseChuteRow(
            "1," + std::to_string(c) + ",K" + std::to_string(c) + "," + std::to_string(c % 7)));
    for (int p = 0; p < kProducts; ++p)
        for (int k = 0; k < 2; ++k)
            ctrl.m_SorterRows.push_back(
                ctrl.ParseSorterRow("1,ID,0,3,P" + std::to_string(p) + ",K" +
                                    std::to_string((p + k * 37) % kChutes) + ",1000000000,1,1"));
    for (int c = 0; c < kChutes; ++c)
        for (int b = 0; b < kBoxesPerChute; ++b)
            ctrl.m_BatchRows.push_back(ctrl.ParseBatchRow("1,B," + std::to_string(c) + ",K" +
                                                          std::to_string(c) + ",1,1000000,1"));
    for (CMessage* p : ctrl.m_ChuteRows) // joined: the file-driven plan keeps none of them
        delete p;
    ctrl.m_ChuteRows.clear();
    std::vector<std::unique_ptr<CGLBoxOfCarton>> cartons;
    for (int p = 0; p < 64; ++p)
    {
        cartons.push_back(std::make_unique<CGLBoxOfCarton>());
        cartons.back()->SetProductCode("P" + std::to_string(p * 71 % kProducts));
    }
    CElementList one(1);
    std::size_t i = 0;
    for (auto _ : state)
    {
        one[0] = cartons[i++ % cartons.size()].get();
        ctrl.RouteHeldLoads(one);
        benchmark::DoNotOptimize(one[0]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChuteSorterRoute)->Arg(0)->Arg(2)->Unit(benchmark::kNanosecond);

void BM_ChuteSorterTerminalStep(benchmark::State& state)
{
    CGLQUVSorterController ctrl;
    CGLQUVTerminal terminal;
    CGLQUVPackStation station;
    terminal.m_strName = "TERM";
    station.m_strName = "PACK";
    terminal.SetShootNo("05");
    terminal.m_nFillMode = 1;
    terminal.SetCountLimit(10);
    AddNamedConnectionPair("ControlConnect2", &ctrl, &terminal);
    AddNamedConnectionPair("ControlConnect1", &terminal, &station);
    CGLBoxOfCarton a, b;
    terminal.SetStopperUp(1);
    terminal.m_WorkList = {&a, &b};
    constexpr float kSubStep = 0.05f;
    terminal.TransferStep(kSubStep, 0, nullptr);
    station.TransferStep(kSubStep, 0, nullptr);
    const long long nBefore = AllocationCount();
    long long nSteps = 0;
    for (auto _ : state)
    {
        terminal.TransferStep(kSubStep, 0, nullptr);
        station.TransferStep(kSubStep, 0, nullptr);
        ++nSteps;
    }
    state.counters["allocs_per_substep"] =
        nSteps ? static_cast<double>(AllocationCount() - nBefore) / static_cast<double>(nSteps)
               : 0.0;
    terminal.m_WorkList.clear();
}
BENCHMARK(BM_ChuteSorterTerminalStep)->Unit(benchmark::kNanosecond);

void BM_ChuteSorterFullTerminalStep(benchmark::State& state)
{
    CGLQUVSorterController ctrl;
    CGLQUVTerminal terminal;
    CGLJobManager manager;
    CGLElement feeder;
    terminal.m_strName = "TERM";
    terminal.SetShootNo("05");
    terminal.SetJobRequestGrp("PACKING_GROUP_05");
    manager.SetJobRequestGroup("PACKING_GROUP_9[0-9]");
    terminal.m_nFillMode = 1;
    terminal.SetCountLimit(2);
    terminal.m_nFillCount = 2;
    terminal.SetStopperUp(1);
    AddNamedConnectionPair("ControlConnect2", &ctrl, &terminal);
    AddNamedConnectionPair("ControlConnect3", &ctrl, &feeder);
    AddNamedConnectionPair("JobRequestConnect3", &terminal, &manager);
    CGLBoxOfCarton a, b;
    terminal.m_WorkList = {&a, &b};
    constexpr float kSubStep = 0.05f;
    terminal.TransferStep(kSubStep, 0, nullptr);
    const long long nBefore = AllocationCount();
    long long nSteps = 0;
    for (auto _ : state)
    {
        terminal.TransferStep(kSubStep, 0, nullptr);
        ++nSteps;
    }
    state.counters["allocs_per_substep"] =
        nSteps ? static_cast<double>(AllocationCount() - nBefore) / static_cast<double>(nSteps)
               : 0.0;
    terminal.m_WorkList.clear();
}
BENCHMARK(BM_ChuteSorterFullTerminalStep)->Unit(benchmark::kNanosecond);
} // namespace
