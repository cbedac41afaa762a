// The elevator line run headless for ten simulated minutes: each box comes up the feed conveyor
// into the input section on floor 1, the elevator fetches it, carries it to the output section
// on floor 2 and goes back down to its input level before the next box; every box reaches the
// sink. The lifter model reads back byte-identical with its IO points. Both the sectioned and the
// floor-station elevator follow a load's destination changed while it rides.
#include "control/GLIOSection.h"
#include "devices/RegisterAllClasses.h"
#include "devices/cranes/GLElevator.h"
#include "devices/cranes/GLElevator2.h"
#include "devices/cranes/GLLifter.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "elements/ElementLists.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/FindElements.h"
#include "tests/support/ModelTrace.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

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
// The floor-station model opened as its file is, with its lift and the lift's first-floor
// section.
void OpenFloorStationLine(CQoremuDoc& doc, CGLElevator2*& pLift, CGLIOSection*& pStation)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildFloorStationLineModel(built);
    ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
    pLift = FirstElementOf<CGLElevator2>(doc);
    ASSERT_NE(pLift, nullptr);
    pStation = dynamic_cast<CGLIOSection*>(pLift->GetStation(0));
    ASSERT_NE(pStation, nullptr);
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

// The floor-station elevator's loads are bound for "F2"; each is given another destination while
// it rides. The platform stops at the second floor first; a new destination that names a station
// on another floor has the platform carry the load there; a floor name given on the way ("F3",
// "F4") names no element, so the load keeps the station it was taken for.
TEST(FloorStationLineModel, ALoadGivenAnotherStationOnTheWayGoesThereAFloorNameKeepsItsStation)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildFloorStationLineModel(built);
    {
        auto* pLift = FirstElementOf<CGLElevator2>(built);
        ASSERT_NE(pLift, nullptr);
        // A third floor with a station and a line away from it.
        CModelBuilder b(built);
        b.SetFloorElevations({0.0, 3.0, 6.0});
        CGLElement* pTop = b.Create("CGLIOSection", "IOSECTION_", 0.0f, 0.0f);
        ASSERT_TRUE(pLift->AttachIOSection(pTop));
        built.SetCurrentFloor(2);
        CGLElement* pAway = b.Create("CGLConveyer", "STRAIGHT_CONVEYER_", -2.0f, 0.8f, 6.0f);
        b.Set(pAway, "Length", 3.0);
        b.Set(pAway, "RotationZ", 180.0);
        pTop->m_pNextDevice = pAway;
        pAway->m_pPreviousDevice = pTop;
        b.Connect(pAway, b.Create("CGLPartSink", "PART_SINK_", -5.5f, 0.8f, 6.0f));
        built.SetCurrentFloor(0);
    }
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
    auto* pLift = FirstElementOf<CGLElevator2>(doc);
    ASSERT_NE(pLift, nullptr);
    CGLElement* aStation[3] = {pLift->GetStation(0), pLift->GetStation(1), pLift->GetStation(2)};
    for (CGLElement* p : aStation)
        ASSERT_NE(p, nullptr);
    ASSERT_GT(aStation[2]->GetWorldPositionZ(), aStation[1]->GetWorldPositionZ() + 2.0f);
    const std::string aNewDestination[3] = {"F3", aStation[2]->GetName(), "F4"};
    CGLElement* const aReceiver[3] = {aStation[1], aStation[2], aStation[1]};
    StartFixedStepRun(doc, 0.1, 0.1);
    for (int n = 0; n < 3; ++n)
    {
        SCOPED_TRACE(aNewDestination[n]);
        CGLElement* pLoad = nullptr;
        for (int i = 0; i < 600 && pLoad == nullptr; ++i)
        {
            doc.SimulationStep();
            if (pLift->GetElevatorState() == CGLElevator2::STATE_CARRYING)
                pLoad = pLift->GetCarriedLoad();
        }
        ASSERT_NE(pLoad, nullptr);
        ASSERT_EQ(pLift->GetDeliveryTarget(), aStation[1]) << "bound for the second floor";
        const float fSecond = pLift->GetTargetPosition();
        pLoad->SetDestination(aNewDestination[n]);
        float fWhereRetargeted = -1.0f;
        for (int i = 0; i < 600 && pLoad->GetParentDevice() == pLift; ++i)
        {
            doc.SimulationStep();
            if (fWhereRetargeted < 0.0f && pLift->GetDeliveryTarget() != aStation[1])
                fWhereRetargeted = pLift->GetPlatformPosition();
        }
        EXPECT_EQ(pLoad->GetParentDevice(), aReceiver[n]);
        if (aReceiver[n] == aStation[2])
        {
            EXPECT_FLOAT_EQ(fWhereRetargeted, fSecond) << "turned to the new floor at the second";
            EXPECT_GT(pLift->GetPlatformPosition(), fSecond + 2.0f) << "handed over upstairs";
        }
        else
        {
            EXPECT_LT(fWhereRetargeted, 0.0f) << "the target never changed";
            EXPECT_FLOAT_EQ(pLift->GetPlatformPosition(), fSecond);
        }
    }
    for (int i = 0; i < 300; ++i)
        doc.SimulationStep();
    auto sinkAfter = [](CGLElement* pStation)
    {
        CGLElement* pConveyor = pStation->GetNextDevice();
        return pConveyor != nullptr ? dynamic_cast<CGLPartSink*>(pConveyor->GetNextDevice())
                                    : nullptr;
    };
    CGLPartSink* pTopSink = sinkAfter(aStation[2]);
    CGLPartSink* pSecondSink = sinkAfter(aStation[1]);
    ASSERT_NE(pTopSink, nullptr);
    ASSERT_NE(pSecondSink, nullptr);
    EXPECT_EQ(pTopSink->GetAcceptedCount(), 1);
    EXPECT_EQ(pSecondSink->GetAcceptedCount(), 2);
}

// The floor-station model saved while a box waits out its time on the first floor's section with
// the lift ready for it, and opened again: the box goes onto the lift in the same step as in the
// model left running, and both copies deliver it upstairs.
TEST(FloorStationLineModel, ABoxSavedWhileItWaitsOnItsSectionLeavesWhenTheRunningOneDoes)
{
    CQoremuDoc doc;
    CGLElevator2* pLift = nullptr;
    CGLIOSection* pStation = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenFloorStationLine(doc, pLift, pStation));
    StartFixedStepRun(doc, 0.1, 0.1);
    for (int i = 0; i < 1200; ++i)
    {
        doc.SimulationStep();
        if (pStation->GetHeldLoad() != nullptr && pStation->GetHoldingTime() > 0.5f)
            break;
    }
    ASSERT_NE(pStation->GetHeldLoad(), nullptr);
    ASSERT_LT(pStation->GetHoldingTime(), pStation->GetProcessTimeLength());
    const std::string strBox = pStation->GetHeldLoad()->GetName();

    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc), &strError)) << strError;
    StartFixedStepRun(copy, 0.1, 0.1);
    auto* pCopiedLift = FirstElementOf<CGLElevator2>(copy);
    ASSERT_NE(pCopiedLift, nullptr);
    auto* pCopiedStation = dynamic_cast<CGLIOSection*>(pCopiedLift->GetStation(0));
    ASSERT_NE(pCopiedStation, nullptr);
    ASSERT_NE(pCopiedStation->GetHeldLoad(), nullptr);
    EXPECT_FLOAT_EQ(pCopiedStation->GetHoldingTime(), pStation->GetHoldingTime());
    int aSteps[2] = {0, 0};
    CQoremuDoc* aDocs[2] = {&doc, &copy};
    CGLIOSection* aStations[2] = {pStation, pCopiedStation};
    for (int n = 0; n < 2; ++n)
        while (aStations[n]->GetHeldLoad() != nullptr && aSteps[n] < 100)
        {
            aDocs[n]->SimulationStep();
            ++aSteps[n];
        }
    EXPECT_LT(aSteps[0], 20) << "the rest of the two seconds";
    EXPECT_EQ(aSteps[1], aSteps[0]);
    for (CGLElevator2* p : {pLift, pCopiedLift})
    {
        ASSERT_NE(p->GetCarriedLoad(), nullptr);
        EXPECT_EQ(p->GetCarriedLoad()->GetName(), strBox);
    }
}

// Deleting the first floor's section while a box waits on it takes the box along, the lift
// forgets the section, and the run goes on.
TEST(FloorStationLineModel, DeletingASectionTakesItsBoxAndTheLiftForgetsIt)
{
    CQoremuDoc doc;
    CGLElevator2* pLift = nullptr;
    CGLIOSection* pStation = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenFloorStationLine(doc, pLift, pStation));
    StartFixedStepRun(doc, 0.1, 0.1);
    for (int i = 0; i < 1200 && pStation->GetHeldLoad() == nullptr; ++i)
        doc.SimulationStep();
    CGLElement* pBox = pStation->GetHeldLoad();
    ASSERT_NE(pBox, nullptr);
    const std::size_t nBefore = doc.GetElementCount();
    doc.SelectElement(pStation);
    DeleteSelection(&doc);
    for (int i = 0; i < 10; ++i)
        doc.SimulationStep();
    EXPECT_EQ(pLift->GetStation(0), nullptr);
    EXPECT_FALSE(doc.IsInElementList(pStation));
    EXPECT_FALSE(doc.IsInElementList(pBox));
    EXPECT_EQ(doc.GetElementCount(), nBefore - 2);
    for (int i = 0; i < 600; ++i)
        doc.SimulationStep();
}

namespace
{
// Steps from the first box's arrival on the first floor's section until it leaves that section.
int StepsTheFirstBoxWaitsOnItsSection(CQoremuDoc& doc, CGLIOSection& station)
{
    int i = 0;
    for (; i < 1200 && station.GetHeldLoad() == nullptr; ++i)
        doc.SimulationStep();
    EXPECT_NE(station.GetHeldLoad(), nullptr);
    int nWaited = 0;
    while (station.GetHeldLoad() != nullptr && nWaited < 600)
    {
        doc.SimulationStep();
        ++nWaited;
    }
    return nWaited;
}
} // namespace

// A run reset while a box waits out its time on a section starts the section's time afresh: in
// the next run the first box waits as long as in a run never reset.
TEST(FloorStationLineModel, AResetMidWaitLetsTheNextRunsFirstBoxWaitItsWholeTime)
{
    CQoremuDoc fresh;
    CGLElevator2* pLift = nullptr;
    CGLIOSection* pStation = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenFloorStationLine(fresh, pLift, pStation));
    StartFixedStepRun(fresh, 0.1, 0.1);
    const int nFresh = StepsTheFirstBoxWaitsOnItsSection(fresh, *pStation);

    CQoremuDoc doc;
    ASSERT_NO_FATAL_FAILURE(OpenFloorStationLine(doc, pLift, pStation));
    StartFixedStepRun(doc, 0.1, 0.1);
    for (int i = 0; i < 1200; ++i)
    {
        doc.SimulationStep();
        if (pStation->GetHeldLoad() != nullptr && pStation->GetHoldingTime() > 1.0f)
            break;
    }
    ASSERT_NE(pStation->GetHeldLoad(), nullptr);
    doc.OnSimulationReset();
    EXPECT_EQ(pStation->GetHeldLoad(), nullptr) << "the box left the model with the reset";
    StartFixedStepRun(doc, 0.1, 0.1);
    EXPECT_EQ(StepsTheFirstBoxWaitsOnItsSection(doc, *pStation), nFresh);
}

// A run reset while the lift waits upstairs with its load, a request from the first floor
// queued behind it: the request goes, the lift stands idle where it stopped and keeps the station
// it was delivering to; the next run's first box is fetched and delivered as usual.
TEST(FloorStationLineModel, AResetDropsTheQueuedRequestAndLeavesTheLiftIdleWhereItStands)
{
    CQoremuDoc doc;
    CGLElevator2* pLift = nullptr;
    CGLIOSection* pStation = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenFloorStationLine(doc, pLift, pStation));
    auto* pUpstairs = dynamic_cast<CGLIOSection*>(pLift->GetStation(1));
    ASSERT_NE(pUpstairs, nullptr);
    // Upstairs keeps the first box it gets: the second waits on the lift.
    pUpstairs->m_pNextDevice = nullptr;
    StartFixedStepRun(doc, 0.1, 0.1);
    for (int i = 0; i < 3000 && !(pLift->GetElevatorState() == CGLElevator2::STATE_HANDING_OVER &&
                                  pLift->GetRequestCount() == 1);
         ++i)
        doc.SimulationStep();
    ASSERT_EQ(pLift->GetElevatorState(), CGLElevator2::STATE_HANDING_OVER);
    ASSERT_EQ(pLift->GetRequestCount(), 1u) << "the next box asks for the lift";
    ASSERT_EQ(pLift->GetDeliveryTarget(), pUpstairs);
    const float fStopped = pLift->GetPlatformPosition();

    doc.OnSimulationReset();
    EXPECT_EQ(pLift->GetElevatorState(), CGLElevator2::STATE_IDLE);
    EXPECT_EQ(pLift->IsMoving(), 0);
    EXPECT_EQ(pLift->GetRequestCount(), 0u);
    EXPECT_EQ(pLift->GetDeliveryTarget(), pUpstairs);
    EXPECT_FLOAT_EQ(pLift->GetPlatformPosition(), fStopped);

    StartFixedStepRun(doc, 0.1, 0.1);
    for (int i = 0; i < 3000 && pUpstairs->GetOutputLoad() == nullptr; ++i)
        doc.SimulationStep();
    EXPECT_NE(pUpstairs->GetOutputLoad(), nullptr) << "the next run's first box came up";
    EXPECT_EQ(pLift->GetElevatorState(), CGLElevator2::STATE_IDLE);
}
