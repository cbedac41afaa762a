// Route planning on a generated floor and route search over a generated conveyor network.
#include "elements/GLElement.h"
#include "geometry/ObstacleMap.h"
#include "kernel/PathFinder.h"
#include "platform/Random.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace
{
// A floor of nCount boxes on a jittered grid, 1.5 m apart, of 0.4 to 1.2 m sides.
void FillFloor(CObstacleMap& map, int nCount)
{
    qrand::Seed(7);
    auto draw = [](double dMin, double dMax)
    { return dMin + (dMax - dMin) * qrand::Next() / qrand::RAND_MAXIMUM; };
    const int nColumns = 40;
    for (int i = 0; i < nCount; ++i)
    {
        const double x = (i % nColumns) * 1.5 + draw(-0.2, 0.2);
        const double y = (i / nColumns) * 1.5 + draw(-0.2, 0.2);
        const double w = draw(0.4, 1.2), h = draw(0.4, 1.2);
        map.AddObstacle("box", CPoint2D{x, y}, CPoint2D{x + w, y}, CPoint2D{x + w, y + h},
                        CPoint2D{x, y + h});
    }
    map.SetClearance(0.1);
}

void BM_ObstacleMapPlanRoute(benchmark::State& state)
{
    const int nCount = static_cast<int>(state.range(0));
    CObstacleMap map;
    FillFloor(map, nCount);
    const double dWidth = 40 * 1.5, dDepth = (nCount / 40 + 1) * 1.5;
    // Across the whole floor, corner to corner, between the boxes.
    const CPoint2D from{-1.0, -1.0}, to{dWidth + 1.0, dDepth + 1.0};
    std::size_t nPoints = 0;
    for (auto _ : state)
    {
        CPoint2DList route;
        map.PlanRoute(from, to, route);
        nPoints = route.size();
        benchmark::DoNotOptimize(route);
    }
    state.counters["route_points"] = static_cast<double>(nPoints);
}
BENCHMARK(BM_ObstacleMapPlanRoute)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ObstacleMapChamferPath(benchmark::State& state)
{
    CPoint2DList base;
    for (int i = 0; i < 1000; ++i)
        base.push_back(
            CPoint2D{static_cast<double>(i / 2 * 2), static_cast<double>((i + 1) / 2 * 2)});
    CObstacleMap map;
    for (auto _ : state)
    {
        CPoint2DList list = base;
        map.ChamferPath(list, 0.5f);
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_ObstacleMapChamferPath);

// Conveyor route operations as plain conveyors and diverters answer them.
class CBenchConveyor : public CGLElement
{
public:
    bool FindRouteStep(int nKind, CPathFinder& finder, CRouteNodeOwner* pElement, double dDistance,
                       int, CPathFinderNode*& pNode) override
    {
        return CPathFinder::MakeElementNode(finder, pElement, dDistance, GetLength() - dDistance,
                                            nKind, pNode);
    }
    bool CanRouteThrough(CPathFinderNodeList& list) override
    {
        const double dHalf = GetLength() / 2;
        if (m_pBranchNextDevice)
            CPathFinder::AddNodeA(this, list, 3, dHalf, dHalf, dHalf);
        else
            AddDeviceNode(this, list, 3, dHalf, dHalf);
        return true;
    }
};

// nLines lines of nPerLine conveyors; every tenth conveyor of a line branches to the conveyor
// at the same place of the next line, which merges two ways in. From the head of the first
// line to the end of the last there are nPerLine / 10 ways of different lengths.
std::vector<std::unique_ptr<CBenchConveyor>> BuildNetwork(int nLines, int nPerLine)
{
    std::vector<std::unique_ptr<CBenchConveyor>> a;
    a.reserve(static_cast<std::size_t>(nLines * nPerLine));
    qrand::Seed(11);
    for (int i = 0; i < nLines * nPerLine; ++i)
    {
        a.push_back(std::make_unique<CBenchConveyor>());
        a.back()->m_fLength = 1.0f + 3.0f * qrand::Next() / qrand::RAND_MAXIMUM;
    }
    auto at = [&](int nLine, int nPos)
    { return a[static_cast<std::size_t>(nLine * nPerLine + nPos)].get(); };
    for (int l = 0; l < nLines; ++l)
        for (int p = 0; p + 1 < nPerLine; ++p)
        {
            at(l, p)->m_pNextDevice = at(l, p + 1);
            at(l, p + 1)->m_pPreviousDevice = at(l, p);
            if (l + 1 < nLines && p % 10 == 5)
            {
                at(l, p)->m_pBranchNextDevice = at(l + 1, p);
                at(l + 1, p)->m_pPreviousDevice2 = at(l, p);
            }
        }
    return a;
}

void BM_PathFinderFindRoute(benchmark::State& state)
{
    const int nLines = 100, nPerLine = 100; // 10,000 elements
    auto network = BuildNetwork(nLines, nPerLine);
    CPathFinder finder;
    double dDistance = 0;
    std::size_t nRoute = 0;
    for (auto _ : state)
    {
        finder.Reset();
        CRouteList route;
        const bool bFound =
            finder.FindRoute(network.front().get(), network.back().get(), false, dDistance, route);
        nRoute = bFound ? route.size() : 0;
        benchmark::DoNotOptimize(route);
    }
    state.counters["route_elements"] = static_cast<double>(nRoute);
    state.counters["distance_m"] = dDistance;
}
BENCHMARK(BM_PathFinderFindRoute)->Unit(benchmark::kMillisecond);

void BM_PathFinderFindRouteBackward(benchmark::State& state)
{
    auto network = BuildNetwork(100, 100);
    CPathFinder finder;
    double dDistance = 0;
    std::size_t nRoute = 0;
    for (auto _ : state)
    {
        finder.Reset();
        CRouteList route;
        const bool bFound =
            finder.FindRoute(network.back().get(), network.front().get(), true, dDistance, route);
        nRoute = bFound ? route.size() : 0;
        benchmark::DoNotOptimize(route);
    }
    state.counters["route_elements"] = static_cast<double>(nRoute);
    state.counters["distance_m"] = dDistance;
}
BENCHMARK(BM_PathFinderFindRouteBackward)->Unit(benchmark::kMillisecond);
} // namespace
