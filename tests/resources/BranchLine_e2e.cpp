// A random 1:1 decision point and a cross conveyor fed on both inlets, run for thirty simulated
// minutes with the headless runner's settings: every box made is absorbed or still carried, the
// split repeats exactly on a second run and no two boxes share the crossing square.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLCrossConveyer.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "platform/Random.h"
#include "resources/generator/ModelBuilder.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct SBranchRun
{
    long long nCreated = 0, nAbsorbed = 0, nCarried = 0;
    std::string strSinks; // each sink's count, in model order
};

// Boxes whose front is inside the square (inlets) or whose rear has not left it (outlets).
int LoadsInSquare(CGLCrossConveyer& x)
{
    const float fHalf = x.m_fWidth / 2.0f;
    int n = 0;
    for (int k = 0; k < 4; ++k)
        for (CGLElement* p : x.Lane(k))
        {
            const bool bInlet = k == 0 || k == x.BranchInlet();
            const float fEdge = p->GetLocalX() + (bInlet ? 1.0f : -1.0f) * p->GetLength() / 2.0f;
            n += bInlet ? (fEdge > x.LaneLength(k) - fHalf + 1e-4f ? 1 : 0)
                        : (fEdge < fHalf - 1e-4f ? 1 : 0);
        }
    return n;
}

SBranchRun RunBranchLine(const std::vector<std::uint8_t>& bytes, int nSeconds)
{
    CQoremuDoc doc;
    std::string strError;
    EXPECT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    qrand::Seed(1); // the shared generator the weighted choice draws from
    doc.StartSimulation();
    CGLCrossConveyer* pCross = nullptr;
    for (CGLElement* e : doc.GetElements())
        if (auto* p = dynamic_cast<CGLCrossConveyer*>(e))
            pCross = p;
    EXPECT_NE(pCross, nullptr);
    if (pCross == nullptr)
        return {};
    SBranchRun run;
    for (int i = 1; i <= nSeconds && !::testing::Test::HasFailure(); ++i)
    {
        doc.SimulationStep();
        EXPECT_LE(LoadsInSquare(*pCross), 1) << "second " << i;
    }
    for (CGLElement* p : doc.GetElements())
        if (auto* pSource = dynamic_cast<CGLPartSource*>(p))
        {
            run.nCreated += pSource->GetCurrentGenerationCount();
            run.nCarried += pSource->GetWorkCount(); // made, not yet handed over
        }
        else if (auto* pSink = dynamic_cast<CGLPartSink*>(p))
        {
            run.nAbsorbed += pSink->GetAcceptedCount();
            run.strSinks += std::to_string(pSink->GetAcceptedCount()) + " ";
        }
        else if (dynamic_cast<CGLDecisionPointConveyer*>(p) || p == pCross)
            run.nCarried += p->GetWorkCount();
        else if (dynamic_cast<CGLConveyer*>(p))
            run.nCarried += static_cast<long long>(p->m_WorkList.size());
    return run;
}
} // namespace

TEST(BranchLine, ThirtyMinutesSplitRepeatablyAndCrossOneAtATime)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildBranchLineModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    {
        CQoremuDoc again;
        ASSERT_TRUE(ReadModelBytes(again, bytes));
        EXPECT_EQ(WriteModelBytes(again), bytes); // reads back byte-identical
    }
    const SBranchRun first = RunBranchLine(bytes, 1800);
    EXPECT_GT(first.nAbsorbed, 1500);
    EXPECT_EQ(first.nCreated, first.nAbsorbed + first.nCarried);
    const SBranchRun second = RunBranchLine(bytes, 1800);
    EXPECT_EQ(second.nAbsorbed, first.nAbsorbed);
    EXPECT_EQ(second.strSinks, first.strSinks);
    // Both outlets of the decision point took about half of its boxes.
    long long nSplit[2] = {0, 0};
    EXPECT_EQ(std::sscanf(first.strSinks.c_str(), "%lld %lld", &nSplit[0], &nSplit[1]), 2);
    EXPECT_GT(nSplit[0], 300);
    EXPECT_GT(nSplit[1], 300);
}

// The built line's decision point made a sideways pusher, as a user sets its Form: its pusher
// has the timers of its push and return, so its boxes still go both ways instead of the first
// branch box standing at the branch point for good.
TEST(BranchLine, ItsDecisionPointMadeAPusherStillSplitsTheBoxes)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildBranchLineModel(built);
    CGLDecisionPointConveyer* pSplit = nullptr;
    for (CGLElement* e : built.GetElements())
        if (auto* p = dynamic_cast<CGLDecisionPointConveyer*>(e))
            pSplit = p;
    ASSERT_NE(pSplit, nullptr);
    CGLElementParamProperty* pForm = FindPropertyByName(pSplit, "Form");
    ASSERT_NE(pForm, nullptr);
    pForm->FromString(pSplit, "4", "");
    ASSERT_EQ(pSplit->m_nForm, CGLDecisionPointConveyer::FORM_SIDE_PUSHER);
    const SBranchRun run = RunBranchLine(MakeModelBytes(built), 600);
    long long nSplit[2] = {0, 0};
    EXPECT_EQ(std::sscanf(run.strSinks.c_str(), "%lld %lld", &nSplit[0], &nSplit[1]), 2);
    EXPECT_GT(nSplit[0], 100);
    EXPECT_GT(nSplit[1], 100);
}
