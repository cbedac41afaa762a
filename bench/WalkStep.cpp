// Walking on a floor with obstacles: the cost of one walking sub-step per walker along planned
// routes, and the cost of planning one route.
#include "bench/loop/AllocationCount.h"
#include "elements/GLElement.h"
#include "geometry/ObstacleMap.h"
#include "platform/Random.h"
#include "workers/walking/GotoAction.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace
{
constexpr int kWalkers = 1000;
constexpr int kObstacles = 200;
// With kObstacles this gives 200 / 20 = 10 rows, which the row range in FreePoint relies on.
constexpr int kColumns = 20;
constexpr float kSubStep = 0.05f;
constexpr int kSubSteps = 2000; // 100 s of walking

// Each call takes one number from the shared generator, so adding or reordering calls changes all
// later draws.
double Draw(double dMin, double dMax)
{
    return dMin + (dMax - dMin) * qrand::Next() / qrand::RAND_MAXIMUM;
}

// 200 boxes of 0.4 to 1.2 m sides on a jittered grid 3 m apart: a floor of 60 x 30 m.
void FillFloor(CObstacleMap& map)
{
    // The fixed seed gives both benchmarks the same floor, and the points and speeds drawn
    // afterwards repeat from run to run as well.
    qrand::Seed(11);
    for (int i = 0; i < kObstacles; ++i)
    {
        // Column by remainder, row by integer division: box 47 stands in column 7, row 2, near
        // (21, 6).
        const double x = (i % kColumns) * 3.0 + Draw(-0.3, 0.3);
        const double y = (i / kColumns) * 3.0 + Draw(-0.3, 0.3);
        const double w = Draw(0.4, 1.2), h = Draw(0.4, 1.2);
        map.AddObstacle("box", CPoint2D{x, y}, CPoint2D{x + w, y}, CPoint2D{x + w, y + h},
                        CPoint2D{x, y + h});
    }
}

// A free point of the floor (between the grid's boxes).
CPoint2D FreePoint()
{
    // The casts cut off the fraction. A box reaches at most 0.3 + 1.2 = 1.5 m past its grid node
    // and the next starts at 2.7 m or later, so an offset of 1.95 lies in the gap on both axes.
    const int c = static_cast<int>(Draw(0, kColumns - 1)), r = static_cast<int>(Draw(0, 9));
    return CPoint2D{c * 3.0 + 1.95, r * 3.0 + 1.95};
}

void BM_WalkStepPlannedRoutes(benchmark::State& state)
{
    CObstacleMap map;
    FillFloor(map);
    // Some planned round trips across the floor; each walker walks a few of them one after the
    // other, more than the 100 s of the run take.
    std::vector<CPathPointList> trips(16);
    std::vector<CPoint2D> starts(trips.size());
    CGotoAction planner;
    for (std::size_t i = 0; i < trips.size(); ++i)
    {
        const CPoint2D a = FreePoint(), b = FreePoint();
        starts[i] = a;
        planner.PlanPath(&map, 0, static_cast<float>(a.x), static_cast<float>(a.y),
                         static_cast<float>(b.x), static_cast<float>(b.y), 0.2f, 0);
        // The way back ends at the trip's start, so the same trip can be appended to itself
        // without a jump.
        planner.PlanPathVia(&map, 0, static_cast<float>(b.x), static_cast<float>(b.y),
                            static_cast<float>(a.x), static_cast<float>(a.y), 0.2f, 0);
        trips[i].m_Points = planner.GetPath();
    }
    struct SWalker
    {
        CGLElement mover;
        CGotoAction walk;
        float x = 0, y = 0, h = 0;
    };
    // Held by pointer because each walk keeps the address of its own mover, which must not change
    // as the vector grows.
    std::vector<std::unique_ptr<SWalker>> walkers;
    for (int i = 0; i < kWalkers; ++i)
    {
        auto p = std::make_unique<SWalker>();
        p->walk.SetMover(&p->mover);
        p->walk.SetSpeed(static_cast<float>(Draw(0.8, 1.4)));
        const std::size_t k = static_cast<std::size_t>(i) % trips.size();
        p->x = static_cast<float>(starts[k].x);
        p->y = static_cast<float>(starts[k].y);
        // The fastest walker covers 1.4 m/s x 100 s = 140 m, so 200 m of route outlast the run.
        while (p->walk.RemainingPathLength(p->x, p->y) < 200.0)
            p->walk.AppendPath(trips[k]);
        p->walk.StartNextLeg(p->h, p->x, p->y);
        walkers.push_back(std::move(p));
    }
    // One sub-step first: each walker enters its distance key then, once.
    for (const auto& p : walkers)
    {
        float t = kSubStep;
        p->walk.Step(t, p->x, p->y, p->h, "JM_1");
    }
    long long nSubSteps = 0, nArrived = 0;
    // Read after the warm-up step, so that the allocations of the first step stay out of the
    // count.
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        for (const auto& p : walkers)
        {
            // Set afresh for each walker, so that no change Step makes to it reaches the next one.
            float t = kSubStep;
            nArrived += p->walk.Step(t, p->x, p->y, p->h, "JM_1") ? 1 : 0;
        }
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    // The inverted rate is seconds per walker sub-step: 2,000,000 of them in 0.1 s give 5e-8, or
    // 50 ns.
    state.counters["ns_per_walker_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps * kWalkers),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
    state.counters["arrived"] = static_cast<double>(nArrived);
}
// The count is fixed because the routes are finite; a count chosen by the library could outrun
// them.
BENCHMARK(BM_WalkStepPlannedRoutes)->Iterations(kSubSteps)->Unit(benchmark::kMillisecond);

void BM_WalkPlanRoute(benchmark::State& state)
{
    CObstacleMap map;
    FillFloor(map);
    std::vector<CPoint2D> points(64);
    for (CPoint2D& p : points)
        p = FreePoint();
    CGLElement mover;
    CGotoAction walk;
    walk.SetMover(&mover);
    std::size_t i = 0, nPoints = 0, nRoutes = 0;
    for (auto _ : state)
    {
        const CPoint2D& a = points[i % points.size()];
        // The offset of 17 pairs different entries and wraps round: i = 50 plans from point 50 to
        // point 3. The pairs repeat after 64 routes.
        const CPoint2D& b = points[(i + 17) % points.size()];
        ++i;
        walk.GotoPlanned(&map, 0.0f, static_cast<float>(a.x), static_cast<float>(a.y),
                         static_cast<float>(b.x), static_cast<float>(b.y), 0.2f, 0);
        nPoints += walk.GetPath().size() + 1;
        ++nRoutes;
    }
    // The factor 1e-6 makes the inverted rate read in microseconds: 10,000 routes in 0.5 s give
    // 0.01 / 0.5 = 0.02, inverted 50.
    state.counters["us_per_route"] =
        benchmark::Counter(static_cast<double>(nRoutes) * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["points_per_route"] =
        nRoutes ? static_cast<double>(nPoints) / static_cast<double>(nRoutes) : 0.0;
}
BENCHMARK(BM_WalkPlanRoute)->Unit(benchmark::kMicrosecond);
} // namespace
