// The elevator line run headless for ten simulated minutes: each box comes up the feed conveyor
// into the input section on floor 1, the elevator fetches it, carries it to the output section
// on floor 2 and goes back down to its input level before the next box; every box reaches the
// sink. The lifter model reads back byte-identical with its IO points.
#include "devices/cranes/GLElevator.h"
#include "devices/cranes/GLLifter.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/FindElements.h"
#include "tests/support/ModelTrace.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

void RegisterAllClasses();

namespace
{
struct SElevatorRun
{
    int nSunk = 0;
    int nHandOvers = 0;
    int nReturns = 0;
    std::vector<std::string> trace;
};

SElevatorRun RunElevatorModel(CQoremuDoc& doc, int nSeconds)
{
    SElevatorRun run;
    auto* pSink = FirstElementOf<CGLPartSink>(doc);
    auto* pLift = FirstElementOf<CGLElevator>(doc);
    EXPECT_NE(pSink, nullptr);
    EXPECT_NE(pLift, nullptr);
    if (pSink == nullptr || pLift == nullptr)
        return run;
    StartFixedStepRun(doc, 0.1, 0.1);
    int nLastState = pLift->GetElevatorState();
    for (int i = 1; i <= nSeconds * 10; ++i)
    {
        doc.SimulationStep();
        const int nState = pLift->GetElevatorState();
        // Arrival and hand-over may fall in one step: a carrying trip ends in a hand-over.
        if (nLastState >= CGLElevator::STATE_CARRYING &&
            nLastState <= CGLElevator::STATE_HANDING_OVER && nState == CGLElevator::STATE_IDLE)
            ++run.nHandOvers;
        if (nLastState == CGLElevator::STATE_RETURNING && nState == CGLElevator::STATE_IDLE)
        {
            ++run.nReturns;
            // The input section's top (0.3 m) less the platform's thickness.
            EXPECT_NEAR(pLift->GetPlatformPosition(), 0.25f, 1e-5);
        }
        nLastState = nState;
        if (i % 600 == 0)
            AppendLoadTrace(doc, i, run.trace);
    }
    run.nSunk = pSink->GetAcceptedCount();
    return run;
}
} // namespace

TEST(ElevatorLineModel, EveryBoxGoesUpAFloorAndTheElevatorReturnsBetweenLoads)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildElevatorLineModel(built);
    ASSERT_EQ(built.GetFloorCount(), 2);
    EXPECT_DOUBLE_EQ(built.GetFloorElevation(1), 3.0);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc first;
    ASSERT_TRUE(ReadModelBytes(first, bytes));
    EXPECT_EQ(WriteModelBytes(first), bytes);
    const SElevatorRun run = RunElevatorModel(first, 600);
    // A box every 20 s; the last one or two are still on their way.
    EXPECT_GE(run.nSunk, 600 / 20 - 2);
    EXPECT_GE(run.nHandOvers, run.nSunk);
    // One return trip at the start and one after each hand-over but perhaps the last.
    EXPECT_GE(run.nReturns, run.nHandOvers);
    EXPECT_LE(run.nReturns, run.nHandOvers + 1);
    CQoremuDoc second;
    ASSERT_TRUE(ReadModelBytes(second, bytes));
    EXPECT_EQ(RunElevatorModel(second, 600).trace, run.trace);
}

TEST(LifterModel, ReadsBackWithItsFloorPoints)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildLifterModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc copy;
    ASSERT_TRUE(ReadModelBytes(copy, bytes));
    EXPECT_EQ(WriteModelBytes(copy), bytes);
    auto* pLifter = FirstElementOf<CGLLifter>(copy);
    ASSERT_NE(pLifter, nullptr);
    ASSERT_EQ(pLifter->GetWorkList().size(), 4u);
    EXPECT_FLOAT_EQ(pLifter->GetFloorHeight(3), 9.0f);
    EXPECT_EQ(pLifter->GetIOMark2(1), 1);
    EXPECT_EQ(pLifter->GetWorkList()[2]->GetParentDevice(), pLifter);
}

TEST(ElevatorLineModel, ALoadWhoseDestinationChangesOnTheWayGoesToTheNewSection)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    BuildElevatorLineModel(doc);
    auto* pLift = FirstElementOf<CGLElevator>(doc);
    ASSERT_NE(pLift, nullptr);
    // A second output section beside the shaft, on the ground floor.
    CModelBuilder b(doc);
    CGLElement* pLower = b.Create("CGLOutputSection", "OUTPUT_SECTION_", 0.0f, 0.0f);
    ASSERT_TRUE(pLift->AttachOutputSection(pLower));
    pLower->SetPositionZ(0.0f); // placed by place on the upper floor; brought down
    StartFixedStepRun(doc, 0.1, 0.1);
    CGLElement* pLoad = nullptr;
    for (int i = 0; i < 600 && pLoad == nullptr; ++i)
    {
        doc.SimulationStep();
        if (pLift->GetElevatorState() == CGLElevator::STATE_CARRYING)
            pLoad = pLift->GetCarriedLoad();
    }
    ASSERT_NE(pLoad, nullptr);
    ASSERT_NE(pLift->GetDeliveryTarget(), pLower) << "bound for the upper floor";
    const float fUpper = pLift->GetTargetPosition();
    pLoad->SetDestination(pLower->GetName());
    // The platform reaches the upper floor, then carries the load down to the new section.
    float fHighest = 0.0f;
    for (int i = 0; i < 600 && pLoad->GetParentDevice() == pLift; ++i)
    {
        doc.SimulationStep();
        fHighest = std::max(fHighest, pLift->GetPlatformPosition());
    }
    EXPECT_NEAR(fHighest, fUpper, 1e-4);
    EXPECT_EQ(pLoad->GetParentDevice(), pLower);
    EXPECT_LT(pLift->GetPlatformPosition(), 1.0f);
}
