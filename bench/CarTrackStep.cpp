// 100 cars going round a loop of 200 car tracks (every fourth a right curve, every tenth a right
// decision point whose branch leads to a spur), run headless in fixed-step mode without drawing.
// The cars have no jobs: they drive on, keep their distance, go straight on at the decision
// points and are handed from track to track. Figures: time per car and per track in one sub-step,
// and heap allocations per sub-step in the steady state (the step should make none).
#include "bench/loop/StepBench.h"
#include "devices/vehicles/GLAGVcontroller.h"
#include "devices/vehicles/GLCar.h"
#include "devices/vehicles/GLCarTrack.h"
#include "devices/vehicles/GLCarTrackCurve.h"
#include "devices/vehicles/GLDecisionPointCarTrack.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace
{
constexpr int kTracks = 200;
constexpr int kCars = 100;

void BM_CarTrackStep(benchmark::State& state)
{
    CQoremuDoc doc;
    PrepareStepDocument(doc);
    std::vector<CGLCarTrackBase*> tracks;
    int nId = 0;
    for (int i = 0; i < kTracks; ++i)
    {
        const std::string strName = "TRACK_" + std::to_string(i);
        CGLCarTrackBase* p = nullptr;
        if (i % 10 == 5)
        {
            p = new CGLRightDecisionPointCarTrack(0.0f, 0.0f, 0.0f, strName, ++nId, &doc);
            auto* pSpur = new CGLCarTrackBase(0.0f, 0.0f, 0.0f, "SPUR_" + strName, ++nId, &doc);
            doc.AddElement(pSpur, true);
            p->m_pBranchNextDevice = pSpur;
            pSpur->m_pPreviousDevice = p;
        }
        else if (i % 4 == 3)
            p = new CGLRightCurveCarTrackBase(0.0f, 0.0f, 0.0f, strName, ++nId, &doc);
        else
            p = new CGLCarTrackBase(0.0f, 0.0f, 0.0f, strName, ++nId, &doc);
        if (i % 4 != 3)
            p->m_fLength = 2.0f;
        doc.AddElement(p, true);
        tracks.push_back(p);
    }
    for (int i = 0; i < kTracks; ++i)
    {
        tracks[i]->m_pNextDevice = tracks[(i + 1) % kTracks];
        tracks[(i + 1) % kTracks]->m_pPreviousDevice = tracks[i];
    }
    auto* pDispatcher = new CGLAGVcontroller(0.0f, 0.0f, 0.0f, "DISPATCH", ++nId, &doc);
    doc.AddElement(pDispatcher, true);
    for (int i = 0; i < kCars; ++i)
    {
        CGLCarTrackBase* pTrack = tracks[2 * i];
        auto* pCar = new CGLCar(0.0f, 0.0f, 0.0f, "CAR_" + std::to_string(i), ++nId, &doc, nullptr);
        pCar->SetLength(1.2f);
        pCar->SetSpeedProperty(1.0f + 0.1f * (i % 5));
        pTrack->AddBox(pCar);
        pCar->SetLocalX(1.0f);
        pCar->CaptureHome();
        doc.AddElement(pCar, true);
        AddNamedConnectionPair(ControlConnectName(3), pDispatcher, pCar);
    }
    doc.OnSimulationReset();
    RunStepBenchmark(state, doc, kCars,
                     [&]
                     {
                         std::size_t n = 0;
                         for (CGLCarTrackBase* p : tracks)
                             n += static_cast<std::size_t>(p->GetWorkCount());
                         return n;
                     });
    const double dSubSteps = kBenchStep / kBenchSubStep;
    using C = benchmark::Counter;
    state.counters["per_track_substep"] =
        C(kTracks * dSubSteps, C::kIsIterationInvariantRate | C::kInvert);
    doc.CloseDocument();
}
BENCHMARK(BM_CarTrackStep)->Unit(benchmark::kMicrosecond);
} // namespace
