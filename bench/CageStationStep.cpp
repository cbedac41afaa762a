// Cage stations and the sorting station's plan, without drawing.
// BM_CageStationFillAndEmpty: a filling station (DePalletCount 5) takes one item a sub-step
// through its input section; the full cage goes to an emptying station whose output section
// hands the items, one a sub-step, to a taker; the empty cage goes back to the filling station.
// Figures: time per item filled and emptied, heap allocations per sub-step.
// BM_CageStationAssignDestination: a plan of 100 batches of 20 shooters of 10 stations; each
// call counts one box into its station and names its shoot. Figure: time per call.
// BM_SortingStationsStep: 100 sorting stations of whole batches, each following 10 cage stations
// (5 active) and holding them while the downstream area works on another batch, and 100 in
// sorter-outlet mode, each holding its shoot conveyor whose head pallet's batch is not the
// downstream one; one batch controller with an upstream and a downstream area. Figures: ns per
// station per sub-step, heap allocations per sub-step.
#include "bench/loop/AllocationCount.h"
#include "control/CageSections.h"
#include "control/controllers/GLCageStation.h"
#include "control/controllers/GLMasterBatchController.h"
#include "control/controllers/GLShootShiwake.h"
#include "control/controllers/TobrelBatchController.h"
#include "customer/TobrelPallet.h"
#include "data/BatchDataFile.h"
#include "devices/conveyors/GLShootConveyer.h"
#include "devices/loads/TobrelBox.h"
#include "document/QoremuDoc.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr float kSubStep = 0.05f;

// Keeps a cage on its way back, or the items handed out, until the loop reuses them.
class CTaker : public CGLElement
{
public:
    int AddBox(CGLElement* pLoad) override
    {
        pLoad->SetParentLink(nullptr);
        m_pLast = pLoad;
        ++m_nTaken;
        return 1;
    }
    CGLElement* m_pLast = nullptr;
    long long m_nTaken = 0;
};

// A cage that stacks what it is given.
class CCage : public CGLElement
{
public:
    int AddBox(CGLElement* pLoad) override
    {
        pLoad->SetParentLink(this);
        m_WorkList.push_back(pLoad);
        return 1;
    }
};

void BM_CageStationFillAndEmpty(benchmark::State& state)
{
    CQoremuDoc doc; // names and owns the sections
    CGLCageStation fill, empty;
    fill.m_strName = "FILL";
    empty.m_strName = "EMPTY";
    std::vector<std::string> names;
    for (CGLCageStation* p : {&fill, &empty})
    {
        p->m_pDocument = &doc;
        p->GetCreatedNames(names);
    }
    empty.SetDoPalletize(0);
    CGLCageInput& input = *fill.GetInputSection();
    CTaker items, cages;
    empty.GetOutputSection()->m_pNextDevice = &items;
    fill.m_pNextDevice = &empty;
    empty.m_pNextDevice = &cages;
    CCage cage;
    cage.m_fLength = 0.8f;
    std::vector<std::unique_ptr<CGLElement>> pool;
    for (int i = 0; i < 5; ++i)
    {
        pool.push_back(std::make_unique<CGLElement>());
        pool.back()->m_fLength = 0.3f;
    }
    std::size_t nNext = 0;
    fill.AddBox(&cage);
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        if (fill.GetCage() == nullptr && cages.m_pLast == &cage)
        {
            cages.m_pLast = nullptr;
            fill.AddBox(&cage);
        }
        CGLElement* pItem = pool[nNext % pool.size()].get();
        if (pItem->GetParentDevice() == nullptr && fill.GetCage() != nullptr &&
            fill.GetFreeRoom(&input, pItem) > 0.0f && fill.AddLoad(pItem))
            ++nNext;
        fill.TransferStep(kSubStep, 0, nullptr);
        empty.TransferStep(kSubStep, 0, nullptr);
        // The emptying station hands its items to its output section itself.
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    state.counters["items"] = static_cast<double>(items.m_nTaken);
    state.counters["ns_per_item_filled_and_emptied"] =
        benchmark::Counter(static_cast<double>(items.m_nTaken),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
    fill.SetHeldObject1(nullptr);
    empty.SetHeldObject1(nullptr);
    for (auto& p : pool)
        p->SetParentLink(nullptr);
    cage.GetWorkList().clear();
}

struct CPlanFiles
{
    CPlanFiles()
    {
        const std::filesystem::path folder = std::filesystem::temp_directory_path();
        std::ofstream data(folder / "qoremu_bench_data.txt");
        std::ofstream batches(folder / "qoremu_bench_batches.txt");
        std::ofstream shooters(folder / "qoremu_bench_shooters.txt");
        for (int b = 1; b <= 100; ++b)
        {
            char szBatch[8];
            std::snprintf(szBatch, sizeof szBatch, "%03d", b);
            for (int s = 1; s <= 20; ++s)
            {
                batches << szBatch << '\t' << s << "\tA" << s << '\n';
                for (int t = 1; t <= 10; ++t)
                {
                    data << szBatch << "\tA" << s << "\tT\tS" << t << "\t\t\t1000000\n";
                    shooters << szBatch << '\t' << s << "\tS" << t << '\t' << t << '\n';
                }
            }
        }
        paths = {"", (folder / "qoremu_bench_batches.txt").string(),
                 (folder / "qoremu_bench_shooters.txt").string(),
                 (folder / "qoremu_bench_sorter.txt").string()};
        std::ofstream(paths[3]) << "001\t1\tS1\tA1\n";
        strData = (folder / "qoremu_bench_data.txt").string();
    }
    std::vector<std::string> paths;
    std::string strData;
};

void BM_CageStationAssignDestination(benchmark::State& state)
{
    const CPlanFiles files;
    SharedBatchData().Clear();
    SharedBatchData().ReadFile(files.strData);
    CGLShootShiwake station;
    if (!station.LoadPlans(files.paths))
    {
        state.SkipWithError("the plan could not be read");
        return;
    }
    std::vector<std::unique_ptr<CTobrelBox>> boxes;
    for (int i = 0; i < 2000; ++i)
    {
        boxes.push_back(std::make_unique<CTobrelBox>());
        CTobrelItemFields& item = boxes.back()->GetItem();
        char szBatch[8];
        std::snprintf(szBatch, sizeof szBatch, "%03d", 1 + (i * 37) % 100);
        item.m_strBatch = szBatch;
        item.m_strArea = "A" + std::to_string(1 + (i * 7) % 20);
        item.m_strStore = "S" + std::to_string(1 + i % 10);
        item.m_nQuantity = 1;
    }
    std::size_t n = 0;
    for (auto _ : state)
    {
        CTobrelBox* pBox = boxes[n++ % boxes.size()].get();
        station.AssignDestination(pBox, nullptr);
        benchmark::DoNotOptimize(pBox);
    }
    state.counters["ns_per_assignment"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    SharedBatchData().Clear();
}
void BM_SortingStationsStep(benchmark::State& state)
{
    constexpr int kStations = 100;
    constexpr int kCages = 10;
    CTobrelBatchController batch, upstream, downstream;
    batch.m_strName = "BATCH";
    upstream.m_strName = "UPSTREAM";
    downstream.m_strName = "DOWNSTREAM";
    for (auto [p, nArea, pszBatch] : {std::tuple{&batch, 2, "004"}, std::tuple{&upstream, 1, "005"},
                                      std::tuple{&downstream, 3, "003"}})
    {
        p->SetArea(nArea);
        p->SetActiveBatch(pszBatch);
    }
    batch.AddNeighbour2(upstream.m_strName, &upstream);
    batch.AddNeighbour2(downstream.m_strName, &downstream);
    std::vector<std::unique_ptr<CGLShootShiwake>> stations;
    std::vector<std::unique_ptr<CGLCageStation>> cages;
    std::vector<std::unique_ptr<CGLShootConveyer>> shoots;
    std::vector<std::unique_ptr<CTobrelPallet>> pallets;
    // A sorter plan of one line: the station's own plan files are not what the step reads.
    const std::string strSorter =
        (std::filesystem::temp_directory_path() / "qoremu_bench_station_sorter.txt").string();
    std::ofstream(strSorter) << "004\t1\tS1\tA1\n";
    const std::vector<std::string> files = {"", "", "", strSorter};
    for (int i = 0; i < 2 * kStations; ++i)
    {
        stations.push_back(std::make_unique<CGLShootShiwake>());
        CGLShootShiwake& station = *stations.back();
        station.m_strName = "SHIWAKE_" + std::to_string(i);
        station.SetBatchController(&batch);
        if (i < kStations)
        {
            for (int c = 0; c < kCages; ++c)
            {
                cages.push_back(std::make_unique<CGLCageStation>());
                cages.back()->m_strName = station.m_strName + "_CAGE_" + std::to_string(c);
                cages.back()->SetStatus(c % 2 == 0 ? 1 : 2);
                station.AddNeighbour2(cages.back()->m_strName, cages.back().get());
            }
            station.ResolveLinks();
        }
        else
        {
            station.SetStageStyle(1);
            shoots.push_back(std::make_unique<CGLShootConveyer>());
            pallets.push_back(std::make_unique<CTobrelPallet>());
            pallets.back()->GetItemFields().m_strBatch = "002";
            shoots.back()->GetWorkList().push_back(pallets.back().get());
            station.AddNeighbour2("SHOOT", shoots.back().get());
        }
        if (!station.LoadPlans(files))
        {
            state.SkipWithError("the sorter plan could not be read");
            return;
        }
        station.SetCurrentBatch("004");
    }
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        for (auto& p : stations)
            p->TransferStep(kSubStep, 0, nullptr);
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    state.counters["ns_per_station_per_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps) * 2 * kStations,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
    benchmark::DoNotOptimize(cages.front()->GetHoldMark());
    for (auto& p : shoots)
        p->GetWorkList().clear();
    for (auto& p : stations)
        p->SetBatchController(nullptr);
}
} // namespace

BENCHMARK(BM_CageStationFillAndEmpty)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CageStationAssignDestination)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortingStationsStep)->Unit(benchmark::kMicrosecond);
