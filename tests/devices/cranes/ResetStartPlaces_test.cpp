// Where a reset puts the transfer cars and the circulating loops, placed by the user as the
// model builder places them and reset as the Reset command resets the model.
#include "devices/cranes/GLElevator3.h"
#include "devices/cranes/GLElevator4.h"
#include "devices/cranes/GLTraverser.h"
#include "devices/cranes/GLWemb.h"
#include "document/QoremuDoc.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
void RunStartPlacesModel(CQoremuDoc& doc, CScopedTestClock& clock, int nSteps)
{
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.5);
    doc.OnSimulationStartStop();
    for (int i = 0; i < nSteps; ++i)
    {
        clock.Advance(0.5);
        doc.SimulationStep();
    }
    doc.OnSimulationStartStop();
}
} // namespace

// A new car stands where its class places it; a reset, with no home or input section to send it
// to, stands it at half its length from the track's start (the lift form at its floor
// thickness), not arrived, and empties the Destination a new element has.
TEST(TransferCarReset, ACarStandsAtTheStartOfItsTrackAfterAReset)
{
    struct Case
    {
        const char* pszClass;
        float fPlaced; // m, the car position as placed
        float fReset;  // m, after the reset
    };
    for (const Case& c :
         {Case{"CGLTraverser", 0.55f, 0.55f}, Case{"CGLTraverser2", 0.55f, 0.55f},
          Case{"CGLElevator5", 0.05f, 0.05f}, Case{"CGLWembDory", 0.55f, 2.04f},
          Case{"CGLWembReserver", 0.55f, 1.34f}, Case{"CGLWembReserverOutput", 1.44f, 1.44f}})
    {
        SCOPED_TRACE(c.pszClass);
        CScopedTestClock clock;
        CQoremuDoc doc;
        auto* pCar = dynamic_cast<CGLTraverser*>(doc.PlaceElementOfClass(c.pszClass, "CAR_"));
        ASSERT_NE(pCar, nullptr);
        EXPECT_NEAR(pCar->GetCarPosition(), c.fPlaced, 1e-5f);
        EXPECT_EQ(pCar->GetDestination(), "UNKNOWN");
        doc.OnSimulationReset();
        EXPECT_NEAR(pCar->GetCarPosition(), c.fReset, 1e-5f);
        EXPECT_EQ(pCar->GetDestination(), "");
        EXPECT_EQ(pCar->IsArrived(), 0);
        doc.CloseDocument();
    }
}

// The level car stands arrived as placed; after a reset it returns to the start of its run and
// the first step finds it there, idle and arrived again.
TEST(TransferCarReset, TheLevelCarIsSentBackAndArrivesInItsFirstStep)
{
    CScopedTestClock clock;
    CQoremuDoc doc;
    auto* pCar = dynamic_cast<CGLWembReserverOutput*>(
        doc.PlaceElementOfClass("CGLWembReserverOutput", "CAR_"));
    ASSERT_NE(pCar, nullptr);
    EXPECT_EQ(pCar->IsArrived(), 1);
    EXPECT_EQ(pCar->GetTraverserState(), CGLWembReserverOutput::STATE_IDLE);
    doc.OnSimulationReset();
    EXPECT_EQ(pCar->IsArrived(), 0);
    EXPECT_EQ(pCar->GetTraverserState(), CGLWembReserverOutput::STATE_RETURNING);
    RunStartPlacesModel(doc, clock, 1);
    EXPECT_EQ(pCar->IsArrived(), 1);
    EXPECT_EQ(pCar->GetTraverserState(), CGLWembReserverOutput::STATE_IDLE);
    EXPECT_NEAR(pCar->GetCarPosition(), 1.44f, 1e-5f);
    doc.CloseDocument();
}

// A reset clears the loops' stops and loads, not where the loop has circulated to. Both loops
// start stopped; the reset of the loop of floor stations sets it circulating, the tray loop's
// clears its stops only, so each keeps the mode its run left it in.
TEST(LoopLiftReset, ALoopStaysWhereItCirculatedToOverAReset)
{
    struct Case
    {
        const char* pszClass;
        float fPlacedLoop; // m, the loop position as placed
        int nModeAfterReset;
    };
    for (const Case& c : {Case{"CGLElevator3", 0.0f, CGLLoopLift::MODE_CIRCULATING},
                          Case{"CGLElevator4", 0.85f, CGLLoopLift::MODE_STOPPED}})
    {
        SCOPED_TRACE(c.pszClass);
        CScopedTestClock clock;
        CQoremuDoc doc;
        auto* pLoop = dynamic_cast<CGLLoopLift*>(doc.PlaceElementOfClass(c.pszClass, "LOOP_"));
        ASSERT_NE(pLoop, nullptr);
        EXPECT_FLOAT_EQ(pLoop->GetLoopPosition(), c.fPlacedLoop);
        EXPECT_EQ(pLoop->GetCirculationMode(), CGLLoopLift::MODE_STOPPED);
        doc.OnSimulationReset();
        EXPECT_EQ(pLoop->GetCirculationMode(), c.nModeAfterReset);
        RunStartPlacesModel(doc, clock, 20);
        const float fRan = pLoop->GetLoopPosition();
        EXPECT_GT(fRan, c.fPlacedLoop);
        EXPECT_EQ(pLoop->GetCirculationMode(), CGLLoopLift::MODE_CIRCULATING);
        doc.OnSimulationReset();
        EXPECT_FLOAT_EQ(pLoop->GetLoopPosition(), fRan);
        EXPECT_EQ(pLoop->GetCirculationMode(), CGLLoopLift::MODE_CIRCULATING);
        doc.CloseDocument();
    }
}
