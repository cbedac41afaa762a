// 100 robots of each kind (arm, pick queue, telescopic, track) working headless in fixed-step
// mode without drawing: each picks a load from its feeder and sets it down on a recycler that
// puts it back on the feeder, so the robots never stop. Figures: time per robot in one sub-step,
// heap allocations per sub-step in the steady state (the step should make none). A second
// benchmark reads a stream of position records as the serial robot's link does: records per
// second.
#include "bench/loop/StepBench.h"
#include "devices/vehicles/GLRobot.h"
#include "devices/vehicles/GLRobot2.h"
#include "devices/vehicles/GLTelescopicRobot.h"
#include "devices/vehicles/GLTrackRobot.h"
#include "devices/vehicles/SerialRobotLink.h"
#include "document/QoremuDoc.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int kRobotsPerKind = 100;

void BM_RobotStep(benchmark::State& state)
{
    CQoremuDoc doc;
    PrepareStepDocument(doc);
    int nId = 0;
    std::vector<CBenchRecycler*> feeders;
    std::vector<CHandRobot*> robots;
    std::vector<CBenchRecycler*> recyclers;
    const auto Add = [&](CGLElement* p, const std::string& strName)
    {
        p->m_strName = strName + std::to_string(++nId);
        p->m_nId = nId;
        p->m_pDocument = &doc;
        doc.AddElement(p, true);
        return p;
    };
    for (int nKind = 0; nKind < 4; ++nKind)
        for (int i = 0; i < kRobotsPerKind; ++i)
        {
            CHandRobot* pRobot = nKind == 0   ? static_cast<CHandRobot*>(new CGLRobot)
                                 : nKind == 1 ? static_cast<CHandRobot*>(new CGLRobot2)
                                 : nKind == 2 ? static_cast<CHandRobot*>(new CGLRobot3)
                                              : static_cast<CHandRobot*>(new CGLTrackRobot);
            const float x = 6.0f * static_cast<float>(i), y = 6.0f * static_cast<float>(nKind);
            pRobot->SetPosition(x, 0.0f, y);
            Add(pRobot, "ROBOT_");
            // The feeder holds the load at its end and offers it to the robot.
            auto* pFeeder = static_cast<CBenchRecycler*>(Add(new CBenchRecycler, "FEED_"));
            pFeeder->SetPosition(x + 1.0f, 0.5f, y);
            auto* pRecycler = static_cast<CBenchRecycler*>(Add(new CBenchRecycler, "BACK_"));
            pRecycler->SetPosition(x, 0.5f, y + 1.0f);
            pFeeder->m_pNextDevice = pRobot;
            pFeeder->m_pLines[0] = pRobot;
            pRobot->m_pPreviousDevice = pFeeder;
            pRobot->m_pNextDevice = pRecycler;
            pRecycler->m_pPreviousDevice = pRobot;
            pRecycler->m_pLines[0] = pFeeder;
            CGLElement* pLoad = NewBenchLoad(100000 + nId);
            doc.AddElement(pLoad, true);
            pFeeder->AddBox(pLoad);
            feeders.push_back(pFeeder);
            robots.push_back(pRobot);
            recyclers.push_back(pRecycler);
        }
    doc.OnSimulationReset();
    const std::size_t nRobots = robots.size();
    RunStepBenchmark(state, doc, nRobots,
                     [&]
                     {
                         std::size_t n = 0;
                         for (std::size_t i = 0; i < nRobots; ++i)
                             n += feeders[i]->GetWorkList().size() +
                                  recyclers[i]->GetWorkList().size() +
                                  (robots[i]->GetHeldLoad() != nullptr ? 1 : 0);
                         return n;
                     });
    long long nPlaced = 0;
    for (CBenchRecycler* p : recyclers)
        nPlaced += p->m_nPassed;
    using C = benchmark::Counter;
    const double dSubSteps = kBenchStep / kBenchSubStep;
    state.counters["per_robot_substep"] =
        C(static_cast<double>(nRobots) * dSubSteps, C::kIsIterationInvariantRate | C::kInvert);
    state.counters["placed"] = C(static_cast<double>(nPlaced));
    if (nPlaced == 0)
        state.SkipWithError("no robot placed a load");
    doc.CloseDocument();
}
BENCHMARK(BM_RobotStep)->Unit(benchmark::kMicrosecond);

// A stream of 1000 records, each read as it arrives in reads of 64 bytes: position records with
// a command record between them, as a robot controller sends them.
void BM_RobotLinkRecords(benchmark::State& state)
{
    std::string strStream;
    for (int i = 0; i < 1000; ++i)
    {
        std::string s(90, ' ');
        s[0] = robotlink::STX;
        s[3] = 'C';
        s[8] = '2';
        for (int f = 0; f < 6; ++f)
        {
            char sz[16];
            std::snprintf(sz, sizeof sz, "%+9.1f", 10.0 * i + f);
            s.replace(18 + 9 * f, 9, sz);
        }
        s.back() = robotlink::CR;
        strStream += s;
        strStream += std::string{robotlink::STX, '0', '0', '%', robotlink::CR};
    }
    std::string strBuffer, strRecord;
    strBuffer.reserve(2048);
    strRecord.reserve(128);
    std::size_t nRecords = 0, nDropped = 0;
    double dSum = 0.0;
    for (auto _ : state)
    {
        for (std::size_t nPos = 0; nPos < strStream.size(); nPos += 64)
        {
            strBuffer.append(strStream, nPos, 64);
            while (robotlink::TakeRecord(strBuffer, strRecord, nDropped) ==
                   robotlink::ETake::Record)
            {
                ++nRecords;
                if (robotlink::CommandOf(strRecord) == 'C')
                    dSum += robotlink::ReadPositionRecord(strRecord).m_adAxis[robotlink::AXIS_X];
            }
        }
    }
    benchmark::DoNotOptimize(dSum);
    if (nDropped != 0)
        state.SkipWithError("bytes were dropped");
    using C = benchmark::Counter;
    state.counters["records_per_second"] = C(static_cast<double>(nRecords), C::kIsRate);
}
BENCHMARK(BM_RobotLinkRecords)->Unit(benchmark::kMicrosecond);
} // namespace
