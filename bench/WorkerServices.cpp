// Worker services stepped without drawing: workers 2 m apart in rows of 20 walking along X
// through a floor of 50 process areas (a 10 x 5 grid of 4 x 4 m areas, each named after its
// row, with a zone record for every second row), every worker detecting collisions. Figures:
// time per worker in one sub-step of the area update (the walking speed of the area it stands
// in; 200 workers) and of the leg collision test the document asks for each walking worker
// before it moves on (10 to 1,000 workers, as dense), and heap allocations per sub-step (the
// step should make none).
#include "bench/loop/AllocationCount.h"
#include "document/QoremuDoc.h"
#include "elements/BlockProperty.h"
#include "workers/GLInstructionListMan.h"
#include "workers/walking/GLAreaDevice.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace
{
constexpr int kAreaWorkers = 200;
constexpr int kColumns = 10;
constexpr int kRows = 5;
constexpr float kSubStep = 0.05f;
constexpr float kWidth = kColumns * 4.0f, kDepth = kRows * 4.0f;

struct CWorkerField
{
    explicit CWorkerField(int nWorkers)
    {
        std::vector<CBlockProperty> zones(kRows);
        std::vector<CBlockProperty*> records;
        for (int r = 0; r < kRows; ++r)
        {
            zones[r].m_strZoneId = "ROW_" + std::to_string(r);
            zones[r].m_nKind = CBlockProperty::KIND_PERCENT;
            zones[r].m_fValue = 50.0f;
            if (r % 2 == 0)
                records.push_back(&zones[r]);
        }
        for (int c = 0; c < kColumns; ++c)
            for (int r = 0; r < kRows; ++r)
            {
                auto* pArea = new CGLAreaDevice;
                pArea->SetProcessName("ROW_" + std::to_string(r));
                pArea->SetPosition(2.0f + 4.0f * c, 0.0f, 2.0f + 4.0f * r);
                doc.AddNewElement(pArea);
            }
        for (int i = 0; i < nWorkers; ++i)
        {
            const float x = static_cast<float>(i % 20) * 2.0f + 0.5f;
            const float y = static_cast<float>(i / 20) * 2.0f + 0.5f;
            auto* pWorker =
                new CGLInstructionListMan(x, 0.0f, y, "W" + std::to_string(i), i + 1, &doc);
            pWorker->SetDisplayFlags(1);
            pWorker->SetBlockProperties(0, records);
            doc.AddNewElement(pWorker);
            workers.push_back(pWorker);
        }
    }
    // The worker walks 5 cm a sub-step along X, wrapping round the floor.
    static void Move(CGLInstructionListMan* p)
    {
        float x = p->GetPositionX() + 0.05f;
        if (x > kWidth)
            x -= kWidth;
        p->SetPositionX(x);
    }
    void Move()
    {
        for (CGLInstructionListMan* p : workers)
            Move(p);
    }
    CQoremuDoc doc;
    std::vector<CGLInstructionListMan*> workers;
};

void BM_AreaUpdate(benchmark::State& state)
{
    CWorkerField field(kAreaWorkers);
    for (int i = 0; i < 200; ++i)
    {
        field.Move();
        for (CGLInstructionListMan* p : field.workers)
            p->UpdateCurrentArea(kSubStep);
    }
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        field.Move();
        for (CGLInstructionListMan* p : field.workers)
            p->UpdateCurrentArea(kSubStep);
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    state.counters["ns_per_worker_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps) * kAreaWorkers,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
}

void BM_LegCollisionTest(benchmark::State& state)
{
    const int nWorkers = static_cast<int>(state.range(0));
    CWorkerField field(nWorkers);
    // The places filed once before the count: the grid takes its room then.
    field.doc.FileWorkerPlaces();
    field.doc.DropWorkerPlaces();
    long long nSubSteps = 0, nBlocked = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        // As the document's step walk does: the places filed once, then each worker tests its
        // leg and moves.
        field.doc.FileWorkerPlaces();
        for (CGLInstructionListMan* p : field.workers)
        {
            const double x = p->GetPositionX(), y = p->GetPositionY();
            nBlocked += field.doc.IsWorkerWayBlocked(x, y, x + 0.05, y, p) ? 1 : 0;
            CWorkerField::Move(p);
        }
        field.doc.DropWorkerPlaces();
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    benchmark::DoNotOptimize(nBlocked);
    state.counters["ns_per_worker_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps) * nWorkers,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
    state.counters["blocked_share"] =
        nSubSteps ? static_cast<double>(nBlocked) / static_cast<double>(nSubSteps * nWorkers) : 0.0;
}
} // namespace

BENCHMARK(BM_AreaUpdate);
BENCHMARK(BM_LegCollisionTest)->Arg(10)->Arg(100)->Arg(200)->Arg(1000);
