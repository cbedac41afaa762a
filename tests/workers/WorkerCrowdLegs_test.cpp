// A crowd of workers walking through the document's step, each detecting walker's legs tested
// against the others: the workers are the same at every step whether the document asks only
// the workers near a leg's end or every worker of the model.
#include "document/DocumentClients.h"
#include "document/QoremuDoc.h"
#include "instructions/CommandSignatures.h"
#include "kernel/Message.h"
#include "workers/GLInstructionListMan.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
// A walker that tells no reach for its legs: the document tests them against every worker.
class CEveryoneAskingWorker : public CGLInstructionListMan
{
public:
    using CGLInstructionListMan::CGLInstructionListMan;
    void PrepareLeg(CWorkerLeg& leg) override
    {
        CGLInstructionListMan::PrepareLeg(leg);
        leg.dReach = std::numeric_limits<double>::infinity();
    }
};

struct SWorkerPlan
{
    float x = 0.0f, y = 0.0f, fHeight = 0.0f;
    float fSpeed = 1.0f; // m/s
    int nFloor = 0;
    std::vector<std::string> settings; // run in a step of their own, before the lines
    std::vector<std::string> lines;
};

struct SCrowdCase
{
    const char* pszName;
    unsigned nSeed;
    float fMaxRadius, fMaxRangeY; // the ranges drawn, from a third of these up
    float fBigRadius;             // one standing worker's range (0: none)
    bool bRangeGrows;             // one walker's range grows halfway through its walk
    float fHalfFloor;             // m, the floor reaches this far from the origin each way
};

std::string Text(float f)
{
    return std::to_string(f);
}

// Workers on a square floor round the origin, a third of them standing on whole metres
// (on the borders of cells up to 1 m wide) and walking to whole metres; a fifth on the floor
// above, at another height. Most detect others, some of them with a rectangle; the rest only
// stand in the way. One walker puts another elsewhere with a line now and then.
std::vector<SWorkerPlan> PlanCrowd(const SCrowdCase& c, int nWorkers)
{
    std::mt19937 rng(c.nSeed);
    auto draw = [&rng](float a, float b)
    { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto point = [&](int i, float& x, float& y)
    {
        x = draw(-c.fHalfFloor, c.fHalfFloor);
        y = draw(-c.fHalfFloor, c.fHalfFloor);
        if (i % 3 == 0)
        {
            x = std::round(x);
            y = std::round(y);
        }
    };
    std::vector<SWorkerPlan> plans(static_cast<std::size_t>(nWorkers));
    for (int i = 0; i < nWorkers; ++i)
    {
        SWorkerPlan& w = plans[static_cast<std::size_t>(i)];
        point(i, w.x, w.y);
        w.nFloor = i % 5 == 4 ? 1 : 0;
        w.fHeight = w.nFloor == 1 ? 4.0f : 0.0f;
        w.fSpeed = draw(0.5f, 6.0f);
        const bool bDetects = i % 4 != 3;
        const bool bRectangle = i % 7 == 2;
        float fRadius = draw(c.fMaxRadius / 3.0f, c.fMaxRadius);
        if (i == 5 && c.fBigRadius > 0.0f)
            fRadius = c.fBigRadius;
        const float fRangeY = draw(c.fMaxRangeY / 3.0f, c.fMaxRangeY);
        w.settings.push_back("SET_WORKER_COLLISION_RANGE, " + Text(fRadius) + ", " + Text(fRangeY) +
                             (bRectangle ? ", Rectangle" : ", @none"));
        if (bDetects)
            w.settings.push_back("SET_WORKER_COLLISION_DETECT, TRUE, @none, FALSE, 0");
        if (i == 5)
            continue; // stands where it is
        for (int k = 0; k < 4; ++k)
        {
            float x = 0.0f, y = 0.0f;
            point(i + k, x, y);
            w.lines.push_back("GOTO_POS, " + Text(x) + ", 0, " + Text(y));
            if (k == 1 && i == 1 && c.bRangeGrows)
                w.lines.push_back("SET_WORKER_COLLISION_RANGE, 1.6, 0.4, Rectangle");
            if (i == 2)
                w.lines.push_back("SET_POSITION, W" + std::to_string(7 + k) + ", " +
                                  Text(std::round(x) + 1.0f) + ", " + Text(std::round(y)) + ", 0");
        }
    }
    return plans;
}

std::unique_ptr<CMessage> MakeLine(const std::string& strText)
{
    std::string strKeyword;
    std::vector<std::string> args;
    EXPECT_TRUE(SplitCommandAndArgs(strText, ",", strKeyword, args)) << strText;
    auto pLine = std::make_unique<CMessage>();
    pLine->SetCommand(strKeyword);
    if (const CCommandSignature* p = FindCommandSignature(strKeyword))
        p->BindArgsToMessage(*pLine, args);
    return pLine;
}

struct SCrowdRun
{
    template <class TWorker> void Start(const std::vector<SWorkerPlan>& plans, TWorker* /*kind*/)
    {
        doc.SetBatchRun(1);
        doc.SetFixedStepMode(true);
        doc.SetFixedStep(0.1);
        for (std::size_t i = 0; i < plans.size(); ++i)
        {
            const SWorkerPlan& w = plans[i];
            auto* p = new TWorker(w.x, w.fHeight, w.y, "W" + std::to_string(i),
                                  static_cast<int>(i) + 1, &doc);
            doc.AddNewElement(p);
            p->SetFloorField(w.nFloor);
            p->SetSpeed(w.fSpeed);
            p->SetTurnTime(0.0f);
            workers.push_back(p);
        }
        doc.StartSimulation();
        for (std::size_t i = 0; i < plans.size(); ++i)
            for (const std::string& strLine : plans[i].settings)
                workers[i]->ReceiveTransportInstruction(MakeLine(strLine));
        doc.SimulationStep();
        for (std::size_t i = 0; i < plans.size(); ++i)
            for (const std::string& strLine : plans[i].lines)
                workers[i]->ReceiveTransportInstruction(MakeLine(strLine));
    }
    CQoremuDoc doc;
    std::vector<CGLInstructionListMan*> workers;
};
} // namespace

TEST(WorkerCrowdLegs, TheWorkersNearALegsEndStopItAsEveryWorkerWould)
{
    const SCrowdCase aCases[] = {
        {"ranges within half a metre", 7u, 0.3f, 0.15f, 0.0f, false, 8.0f},
        {"one worker reaching far", 11u, 0.3f, 0.15f, 2.5f, false, 8.0f},
        {"a range growing on the walk", 13u, 0.25f, 0.1f, 0.0f, true, 8.0f},
        {"larger ranges", 17u, 0.6f, 0.4f, 0.0f, false, 8.0f},
        // Cells of a few millimetres: nearly every walker walks into another cell with each of
        // its moves along X and along Y, more often in a sub-step than there are workers, so the
        // places are sorted afresh within the walk; the walkers meet at the few whole metres of
        // the small floor.
        {"millimetre ranges crossing cells at every move", 31u, 0.003f, 0.001f, 0.0f, false, 1.0f},
    };
    constexpr int kWorkers = 60;
    constexpr int kSteps = 400;
    for (const SCrowdCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        const std::vector<SWorkerPlan> plans = PlanCrowd(c, kWorkers);
        SCrowdRun near, everyone;
        near.Start(plans, static_cast<CGLInstructionListMan*>(nullptr));
        everyone.Start(plans, static_cast<CEveryoneAskingWorker*>(nullptr));
        int nHeld = 0, nWalked = 0;
        for (int nStep = 0; nStep < kSteps; ++nStep)
        {
            std::vector<float> before;
            for (CGLInstructionListMan* p : near.workers)
            {
                before.push_back(p->GetPositionX());
                before.push_back(p->GetPositionY());
            }
            near.doc.SimulationStep();
            everyone.doc.SimulationStep();
            for (std::size_t i = 0; i < near.workers.size(); ++i)
            {
                CGLInstructionListMan& a = *near.workers[i];
                CGLInstructionListMan& b = *everyone.workers[i];
                ASSERT_TRUE(a.GetPositionX() == b.GetPositionX() &&
                            a.GetPositionY() == b.GetPositionY() &&
                            a.GetRotationZ() == b.GetRotationZ() && a.GetState() == b.GetState())
                    << a.GetName() << " at step " << nStep << ": " << a.GetPositionX() << ","
                    << a.GetPositionY() << " against " << b.GetPositionX() << ","
                    << b.GetPositionY();
                const bool bMoved =
                    a.GetPositionX() != before[2 * i] || a.GetPositionY() != before[2 * i + 1];
                if (a.GetState() == CGLInstructionListMan::ILM_STATE_WALK)
                    ++(bMoved ? nWalked : nHeld);
            }
        }
        // The crowd walked, and walkers were held by others.
        EXPECT_GT(nWalked, 1000);
        EXPECT_GT(nHeld, 100);
    }
}

// Places and ranges changed within a sub-step, before the leg that runs into them is tested: a
// walker that walked further than the cells are wide, a worker another one put elsewhere with
// a line, a range that a line made wider than the cells; and places kept while so many others
// walked into other cells first that the document's grid sorted its places afresh. The walker's
// first leg ends in that worker's range and is held.
TEST(WorkerCrowdLegs, APlaceChangedInTheSubStepIsWhereTheNextLegFindsIt)
{
    const std::string strDetect = "SET_WORKER_COLLISION_DETECT, TRUE, @none, FALSE, 0";
    const std::string strRange = "SET_WORKER_COLLISION_RANGE, 0.3, 0, @none";
    const std::string strWalk = "GOTO_POS, 10, 0, 0.5";
    // Forty workers far off that each walk over a side of the 1 m cells in the first sub-step,
    // before the workers given: more moves into other cells than the grid keeps room for.
    auto afterCrossers = [&](std::vector<SWorkerPlan> plans)
    {
        std::vector<SWorkerPlan> all;
        for (int i = 0; i < 40; ++i)
        {
            const std::string strY = Text(4.0f + 0.7f * static_cast<float>(i));
            all.push_back({-0.01f,
                           4.0f + 0.7f * static_cast<float>(i),
                           0.0f,
                           5.0f,
                           0,
                           {strRange},
                           {"GOTO_POS, 10, 0, " + strY}});
        }
        all.insert(all.end(), plans.begin(), plans.end());
        return all;
    };
    struct
    {
        const char* pszName;
        std::vector<SWorkerPlan> plans;
        std::size_t nWalker;
    } const aCases[] = {
        {"walked half a metre",
         {{0.05f, 0.5f, 0.0f, 5.0f, 0, {strRange}, {"GOTO_POS, -10, 0, 0.5"}},
          {-1.12f, 0.5f, 0.0f, 1.0f, 0, {strRange, strDetect}, {strWalk}}},
         1},
        {"put elsewhere by a line",
         {{8.0f, 8.0f, 0.0f, 1.0f, 0, {strRange}, {}},
          {-8.0f, -8.0f, 0.0f, 1.0f, 0, {strRange}, {"SET_POSITION, W0, -0.45, 0.5, 0"}},
          {-1.12f, 0.5f, 0.0f, 1.0f, 0, {strRange, strDetect}, {strWalk}}},
         2},
        {"range widened by a line",
         {{0.05f, 0.5f, 0.0f, 1.0f, 0, {strRange}, {"SET_WORKER_COLLISION_RANGE, 1.6, 0, @none"}},
          {-2.27f, 0.5f, 0.0f, 1.0f, 0, {strRange, strDetect}, {strWalk}}},
         1},
        {"standing while the places are sorted afresh",
         afterCrossers({{-0.45f, 0.5f, 0.0f, 1.0f, 0, {strRange}, {}},
                        {-1.12f, 0.5f, 0.0f, 1.0f, 0, {strRange, strDetect}, {strWalk}}}),
         41},
        {"walked half a metre, then the places sorted afresh",
         [&]
         {
             std::vector<SWorkerPlan> plans =
                 afterCrossers({{-1.12f, 0.5f, 0.0f, 1.0f, 0, {strRange, strDetect}, {strWalk}}});
             plans.insert(plans.begin(),
                          {0.05f, 0.5f, 0.0f, 5.0f, 0, {strRange}, {"GOTO_POS, -10, 0, 0.5"}});
             return plans;
         }(),
         41},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        SCrowdRun near, everyone;
        near.Start(c.plans, static_cast<CGLInstructionListMan*>(nullptr));
        everyone.Start(c.plans, static_cast<CEveryoneAskingWorker*>(nullptr));
        near.doc.SimulationStep();
        everyone.doc.SimulationStep();
        EXPECT_EQ(everyone.workers[c.nWalker]->GetPositionX(), c.plans[c.nWalker].x);
        EXPECT_EQ(near.workers[c.nWalker]->GetPositionX(),
                  everyone.workers[c.nWalker]->GetPositionX());
    }
}

// A walker passing a standing worker that stands in the next cell, or the one across a corner,
// while the leg's end lies near the side they share and far from the opposite one: the cells
// the test may pass over are the ones beyond reach of the end, never the one that holds the
// worker. With ranges of 0.3 m the cells are 1 m wide and a leg is held within 0.6 m of the
// worker; with the worker's range of 1 m they are 4 m wide, and the walker is held within
// 1.48 m, further from the side than its own reach alone would reach.
TEST(WorkerCrowdLegs, AWorkerInTheCellBesideTheLegsEndHoldsItWhereEveryWorkerWould)
{
    const std::string strDetect = "SET_WORKER_COLLISION_DETECT, TRUE, @none, FALSE, 0";
    const std::string strRange = "SET_WORKER_COLLISION_RANGE, 0.3, 0, @none";
    const std::string strWide = "SET_WORKER_COLLISION_RANGE, 1, 0, @none";
    struct
    {
        const char* pszName;
        float fStandX, fStandY;
        bool bWide; // the standing worker's range is 1 m
        float fFromX, fFromY, fToX, fToY;
        bool bHeld;
    } const aCases[] = {
        {"beside, to the right", 1.45f, 0.5f, false, 0.9f, -3.0f, 0.9f, 4.0f, true},
        {"beside, to the left", -0.45f, 0.5f, false, 0.1f, -3.0f, 0.1f, 4.0f, true},
        {"beside, above", 0.5f, 1.45f, false, -3.0f, 0.9f, 4.0f, 0.9f, true},
        {"beside, below", 0.5f, -0.45f, false, 4.0f, 0.1f, -3.0f, 0.1f, true},
        {"across the corner up and right", 1.3f, 1.3f, false, 0.9f, -3.0f, 0.9f, 4.0f, true},
        {"across the corner down and left", -0.3f, -0.3f, false, 0.1f, 3.0f, 0.1f, -4.0f, true},
        {"far reaching, in the next wide cell", 4.1f, 2.0f, true, 2.8f, -3.0f, 2.8f, 6.0f, true},
        {"just out of reach", 1.65f, 0.5f, false, 0.9f, -3.0f, 0.9f, 4.0f, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        const std::vector<SWorkerPlan> plans = {
            {c.fStandX, c.fStandY, 0.0f, 1.0f, 0, {c.bWide ? strWide : strRange}, {}},
            {c.fFromX,
             c.fFromY,
             0.0f,
             1.0f,
             0,
             {strRange, strDetect},
             {"GOTO_POS, " + Text(c.fToX) + ", 0, " + Text(c.fToY)}},
        };
        SCrowdRun near, everyone;
        near.Start(plans, static_cast<CGLInstructionListMan*>(nullptr));
        everyone.Start(plans, static_cast<CEveryoneAskingWorker*>(nullptr));
        for (int nStep = 0; nStep < 120; ++nStep)
        {
            near.doc.SimulationStep();
            everyone.doc.SimulationStep();
            ASSERT_TRUE(near.workers[1]->GetPositionX() == everyone.workers[1]->GetPositionX() &&
                        near.workers[1]->GetPositionY() == everyone.workers[1]->GetPositionY())
                << "at step " << nStep << ": " << near.workers[1]->GetPositionX() << ","
                << near.workers[1]->GetPositionY() << " against "
                << everyone.workers[1]->GetPositionX() << ","
                << everyone.workers[1]->GetPositionY();
        }
        const bool bArrived = std::fabs(near.workers[1]->GetPositionX() - c.fToX) < 0.01f &&
                              std::fabs(near.workers[1]->GetPositionY() - c.fToY) < 0.01f;
        EXPECT_EQ(bArrived, !c.bHeld)
            << near.workers[1]->GetPositionX() << "," << near.workers[1]->GetPositionY();
    }
}
