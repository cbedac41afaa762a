// 100 temporary placement stations holding 20 loads each, every job-request kind enabled with a
// job manager connected, stepped without drawing once every request has gone out. Figures: time
// per load in one sub-step, and heap allocations per sub-step (the step should make none).
#include "bench/loop/AllocationCount.h"
#include "data/JobRecords.h"
#include "devices/storage/GLKarioki.h"
#include "elements/NamedConnections.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Wires a field of stations to one counting manager, steps it until the start-up requests are
// done, then times further steps. The manager counts and deletes the jobs it receives, so they
// leave only a total. Stations and loads have separate owners here, so their links must be undone
// before either is freed.
constexpr int kStations = 100;
constexpr int kLoads = 20;
constexpr float kSubStep = 0.05f;

// Carries the name CGLJobManager, so code that tells a manager by its runtime class name can take
// CBenchManager for one.
const CRuntimeClass kManagerClass = {"CGLJobManager", 1, nullptr, RUNTIME_CLASS(CGLElement)};

class CBenchManager : public CGLElement, public CJobRequestReceiver
{
public:
    const CRuntimeClass* GetRuntimeClass() const override { return &kManagerClass; }
    using CGLElement::RequestJob;
    // Takes ownership of the job and frees it. The using declaration keeps the base overloads
    // visible, which this override would otherwise hide.
    void RequestJob(CJobInfo* pJob, bool) override
    {
        ++m_nJobs;
        delete pJob;
    }
    long long m_nJobs = 0;
};

class CBenchLoad : public CGLElement
{
public:
    explicit CBenchLoad(int n)
    {
        m_fLength = m_fWidth = 0.4f;
        m_fHeight = 0.2f;
        // n runs on across stations, so names are unique: load 3 of station 2, counted from 0, is
        // 2 * 20 + 3 = L43.
        m_strName = "L" + std::to_string(n);
        m_strBarCode = m_strName;
    }
};

struct CStationField
{
    CStationField()
    {
        int n = 0;
        for (int i = 0; i < kStations; ++i)
        {
            auto pStation = std::make_unique<CGLKarioki>(4.0f * i, 0.0f, 0.0f,
                                                         "K" + std::to_string(i), i + 1, nullptr);
            AddNamedConnectionPair("JobRequestConnect1", pStation.get(), &manager);
            AddNamedConnectionPair("JobRequestConnect3", pStation.get(), &manager);
            for (int k = 0; k < CGLKarioki::KIND_COUNT; ++k)
            {
                pStation->m_bJobRequestKind[k] = 1;
                pStation->m_listJobRequestTargets[k] = {"0"};
            }
            pStation->SetMaxCountValue(kLoads + 5);
            for (int j = 0; j < kLoads; ++j)
            {
                auto pLoad = std::make_unique<CBenchLoad>(n++);
                pStation->AddBox(pLoad.get());
                loads.push_back(std::move(pLoad));
            }
            stations.push_back(std::move(pStation));
        }
    }
    // Connections go while both ends exist and work lists are emptied before the stations die. The
    // loads outlive the stations, so their parent links are cleared before they are freed.
    ~CStationField()
    {
        for (auto& p : stations)
        {
            RemoveNamedConnectionPair("JobRequestConnect1", p.get(), &manager);
            RemoveNamedConnectionPair("JobRequestConnect3", p.get(), &manager);
            p->GetWorkList().clear();
        }
        stations.clear();
        for (auto& p : loads)
            p->SetParentLink(nullptr);
    }
    CBenchManager manager;
    std::vector<std::unique_ptr<CGLElement>> loads;
    std::vector<std::unique_ptr<CGLKarioki>> stations;
};

void BM_PlacementStationStep(benchmark::State& state)
{
    CStationField field;
    for (int i = 0; i < 5; ++i) // every request goes out in the first steps
        for (auto& p : field.stations)
            p->TransferStep(kSubStep, 0, nullptr);
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        for (auto& p : field.stations)
            p->TransferStep(kSubStep, 0, nullptr);
        ++nSubSteps;
    }
    // Read before the counters are filled in, because inserting them allocates too.
    const long long nAllocations = AllocationCount() - nBefore;
    // Elapsed seconds divided by load steps: 1,000 sub-steps make 2,000,000 load steps, so 1 s
    // gives 500 ns.
    state.counters["ns_per_load_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps * kStations * kLoads),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
    // Counted since construction, so the warm-up is included.
    state.counters["requests"] = static_cast<double>(field.manager.m_nJobs);
}
} // namespace

BENCHMARK(BM_PlacementStationStep)->Unit(benchmark::kMicrosecond);
