// Three lines joined at a right merge and a left/right merge, run for thirty simulated minutes with
// the headless runner's settings: every box made is absorbed or still carried, none overlaps
// another on a lane.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLLRMergeConveyer.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Tallies of one run. They balance when nCreated equals nAbsorbed plus nCarried, with boxes still
// waiting in a source counted as carried.
struct SMergeRun
{
    long long nCreated = 0, nAbsorbed = 0, nCarried = 0;
    std::string strLastPositions;
};

void CheckLane(const CElementList& loads, const std::string& strLane)
{
    for (std::size_t k = 1; k < loads.size(); ++k)
    {
        const float fRear = loads[k - 1]->GetLocalX() - loads[k - 1]->GetLength() / 2.0f;
        // The 1e-3 slack lets touching boxes pass despite float rounding.
        const float fFront = loads[k]->GetLocalX() + loads[k]->GetLength() / 2.0f;
        EXPECT_GE(fRear + 1e-3f, fFront) << strLane;
    }
}

// Reads the model into a document of its own, so that repeated runs start from the same bytes.
SMergeRun RunMergeLine(const std::vector<std::uint8_t>& bytes, int nSeconds)
{
    CQoremuDoc doc;
    std::string strError;
    EXPECT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
    CGLMergeConveyer* pMerge = nullptr;
    CGLLRMergeConveyer* pLR = nullptr;
    for (CGLElement* e : doc.GetElements())
        if (auto* p = dynamic_cast<CGLMergeConveyer*>(e))
            pMerge = p;
        else if (auto* pL = dynamic_cast<CGLLRMergeConveyer*>(e))
            pLR = pL;
    EXPECT_NE(pMerge, nullptr);
    EXPECT_NE(pLR, nullptr);
    // EXPECT_NE records a failure but carries on, so this return keeps the loops below from
    // dereferencing null.
    if (pMerge == nullptr || pLR == nullptr)
        return {};
    SMergeRun run;
    // Each step advances one second. HasFailure covers the whole test, so the first overlap ends
    // the stepping and the totals then describe a shorter run.
    for (int i = 1; i <= nSeconds && !::testing::Test::HasFailure(); ++i)
    {
        doc.SimulationStep();
        for (CGLElement* e : doc.GetElements())
            if (auto* pConv = dynamic_cast<CGLConveyer*>(e))
                CheckLane(pConv->m_WorkList, pConv->GetName());
        for (int k = 0; k < 3; ++k)
            CheckLane(pMerge->InletList(k), "inlet " + std::to_string(k));
        CheckLane(pMerge->m_WorkList2, "outlet");
        for (int k = 0; k < 2; ++k)
            CheckLane(pLR->InletList(k), "LR inlet " + std::to_string(k));
        CheckLane(pLR->m_ChildList, "LR outlet");
    }
    // Each element falls into one branch at most, so no box is counted twice. The merges spread
    // their boxes over several lists, so they are matched before the plain conveyer case, which
    // counts m_WorkList alone.
    for (CGLElement* p : doc.GetElements())
        if (auto* pSource = dynamic_cast<CGLPartSource*>(p))
        {
            run.nCreated += pSource->GetCurrentGenerationCount();
            run.nCarried += pSource->GetWorkCount(); // made, not yet handed over
        }
        else if (auto* pSink = dynamic_cast<CGLPartSink*>(p))
            run.nAbsorbed += pSink->GetAcceptedCount();
        else if (p == pMerge || p == pLR)
            run.nCarried += p->GetWorkCount();
        else if (dynamic_cast<CGLConveyer*>(p))
            run.nCarried += static_cast<long long>(p->m_WorkList.size());
    // Records order, names and positions to six decimals, so two runs compare as one string.
    for (CGLElement* p : pLR->m_ChildList)
        run.strLastPositions += p->GetName() + " " + std::to_string(p->GetLocalX()) + "\n";
    return run;
}
} // namespace

TEST(MergeLine, ThirtyMinutesLoseNoBoxAtEitherMerge)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildMergeLineModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    {
        CQoremuDoc again;
        ASSERT_TRUE(ReadModelBytes(again, bytes));
        EXPECT_EQ(WriteModelBytes(again), bytes); // reads back byte-identical
    }
    const SMergeRun first = RunMergeLine(bytes, 1800);
    // Without this floor, a line that made nothing would satisfy the balance below as 0 = 0 + 0.
    EXPECT_GT(first.nAbsorbed, 1000);
    EXPECT_EQ(first.nCreated, first.nAbsorbed + first.nCarried);
    // A second run from the same bytes must repeat the first exactly.
    const SMergeRun second = RunMergeLine(bytes, 1800);
    EXPECT_EQ(second.nCreated, first.nCreated);
    EXPECT_EQ(second.nAbsorbed, first.nAbsorbed);
    EXPECT_EQ(second.strLastPositions, first.strLastPositions);
}
