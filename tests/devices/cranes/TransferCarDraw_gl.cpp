#include "devices/cranes/GLElevator5.h"
#include "devices/cranes/GLHoistCrane.h"
#include "devices/cranes/GLTraverser.h"
#include "devices/cranes/GLTraverser2.h"
#include "devices/cranes/GLTurnTable.h"
#include "tests/devices/conveyors/ConveyerTestKit.h"
#include "tests/devices/conveyors/TopViewKit.h"

#include <gtest/gtest.h>

namespace
{
// A car of either traverser seen from above: yellow rails, blue body, a 4 m platform whose car
// stands centred at the origin, the rails at z -0.45 and 0.45.
template <class TCar> void PaintTopViewCar(TCar& car, float fZ)
{
    car.SetColor1(1.0f, 1.0f, 0.0f);
    car.SetColor2(0.0f, 0.0f, 1.0f);
    car.SetTraverserPlatformLength(4.0f);
    car.SetPosition(-2.0f, 0.0f, fZ);
    car.SetCarPosition(2.0f);
}
} // namespace

// Seen from above (model +Z at screen y -1): rails and legs yellow, the car and the disc blue,
// loads green, the turntable's arrow red.
TEST(TransferCarDraw, TraverserRailsCarAndLoad)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CGLTraverser car;
    PaintTopViewCar(car, -0.5f);
    CTestLoad load("L", 0.4f);
    ASSERT_EQ(car.AddBox(&load), 1); // no station of its destination: it stays on the car
    CTopView view(2.5);
    view.Render(car);
    EXPECT_EQ(view.At(-1.5, 0.45), 'Y');
    EXPECT_EQ(view.At(-1.5, -0.45), 'Y');
    EXPECT_EQ(view.At(-1.5, 0.0), 'K');
    EXPECT_EQ(view.At(0.4, 0.4), 'B');
    EXPECT_EQ(view.At(0.0, 0.0), 'G');
    EXPECT_EQ(view.At(1.0, 0.0), 'K');
    car.SetDoubleMode(1); // a second body beside the first
    view.Render(car);
    EXPECT_EQ(view.At(1.0, 0.3), 'B');
    car.m_pHeldObject2 = nullptr;
    load.SetParentLink(nullptr);
}

TEST(TransferCarDraw, TurnTableDiscArrowRailsAndLoadTurnTogether)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CGLTurnTable table;
    table.SetColor1(1.0f, 1.0f, 0.0f);
    table.SetColor2(0.0f, 0.0f, 1.0f);
    table.SetArrow(1);
    CTestLoad load("L", 0.4f);
    ASSERT_EQ(table.AddBox(&load), 1);
    CTopView view(1.5);
    view.Render(table);
    EXPECT_EQ(view.At(0.2, 0.2), 'B');
    EXPECT_EQ(view.At(-0.7, 0.0), 'G'); // the load at LoadPos
    EXPECT_GT(view.CountIn('R', 0.1, 0.4, -0.03, 0.03), 0);
    EXPECT_EQ(view.At(0.0, 0.42), 'Y');
    EXPECT_EQ(view.At(1.2, 1.2), 'K');
    // Half way through the turn: the load at the centre, the rails turned by 45 degrees.
    table.TransferStep(0.875f + 2.0f, 0, nullptr);
    ASSERT_NEAR(table.GetTableAngle(), 45.0f, 1e-3);
    view.Render(table);
    EXPECT_EQ(view.At(0.0, 0.0), 'G');
    EXPECT_GT(
        view.CountIn('Y', 0.27, 0.33, -0.33, -0.27) + view.CountIn('Y', 0.27, 0.33, 0.27, 0.33), 0);
    EXPECT_EQ(view.At(0.0, 0.42), 'B');
    table.m_pHeldObject1 = nullptr;
    load.SetParentLink(nullptr);
}

TEST(TransferCarDraw, HoistGantryBeamAndTrolley)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CGLHoistCrane crane;
    crane.SetColor1(1.0f, 1.0f, 0.0f);
    crane.SetColor2(0.0f, 0.0f, 1.0f);
    crane.Motion(CGLHoistCrane::AXIS_X).m_dPosition = 2.0; // the beam at x 2
    crane.Motion(CGLHoistCrane::AXIS_Z).m_dPosition = 1.0; // the trolley at z 1 (screen y -1)
    CTopView view(6.0);
    view.Render(crane);
    EXPECT_EQ(view.At(-4.0, 3.0), 'Y'); // girders at both sides
    EXPECT_EQ(view.At(-4.0, -3.0), 'Y');
    EXPECT_EQ(view.At(2.0, 2.0), 'Y'); // the cross beam
    EXPECT_EQ(view.At(-2.0, 0.0), 'K');
    EXPECT_EQ(view.At(2.0, -1.0), 'B'); // the trolley
}

// Seen from the side (screen y = height): the load hangs under the hook at the hoist's height,
// also when the hook's rest height lies above the girders.
TEST(TransferCarDraw, TheHoistsLoadHangsUnderTheHookAtTheHoistHeight)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    struct Case
    {
        float fHoistBase;
        double dInside, dOutside; // heights inside and outside the load (0.3 high)
    };
    for (const Case& c : {Case{3.0f, 2.85, 3.15}, Case{4.6f, 4.45, 3.7}})
    {
        SCOPED_TRACE(c.fHoistBase);
        CGLHoistCrane crane; // Height 4: girders from 4 to 4.2
        crane.SetColor1(1.0f, 1.0f, 0.0f);
        crane.SetColor2(0.0f, 0.0f, 1.0f);
        crane.SetHoistBase(c.fHoistBase);
        crane.ResetForRun(); // the hook at its home height, HoistBase
        CTestLoad load("L", 0.4f);
        crane.m_pHeldObject1 = &load;
        CTopView view(6.0);
        view.RenderSide(crane);
        // Beside the trolley (0.3 long) but within the load (0.4 long).
        EXPECT_EQ(view.At(0.18, c.dInside), 'G');
        EXPECT_EQ(view.At(0.18, c.dOutside), 'K');
        crane.m_pHeldObject1 = nullptr;
    }
}

TEST(TransferCarDraw, RequestTraverserTrackCarAndLoadAndTheLiftsShaft)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CGLTraverser2 car;
    PaintTopViewCar(car, 0.0f);
    car.SetColor3(0.0f, 0.0f, 1.0f);
    CTestLoad load("L", 0.4f);
    ASSERT_EQ(car.AddBox(&load), 1); // no station of its destination: it waits on the car
    CTopView view(2.5);
    view.Render(car);
    EXPECT_EQ(view.At(-1.5, 0.45), 'Y');
    EXPECT_EQ(view.At(-1.5, -0.45), 'Y');
    EXPECT_EQ(view.At(-1.5, 0.0), 'K');
    EXPECT_EQ(view.At(0.4, 0.4), 'B');
    EXPECT_EQ(view.At(0.0, 0.0), 'G');
    EXPECT_EQ(view.At(1.0, 0.0), 'K');
    car.m_pHeldObject1 = nullptr;
    load.SetParentLink(nullptr);

    CGLElevator5 lift;
    lift.SetColor1(1.0f, 1.0f, 0.0f);
    lift.SetColor3(0.0f, 0.0f, 1.0f);
    CTopView liftView(1.5);
    liftView.Render(lift);
    EXPECT_EQ(liftView.At(0.6, 0.0), 'Y'); // the columns, above the car
    EXPECT_EQ(liftView.At(-0.6, 0.0), 'Y');
    EXPECT_EQ(liftView.At(0.3, 0.3), 'B'); // the car floor
    EXPECT_EQ(liftView.At(1.2, 1.2), 'K');
}

// The lift's car is its width along the model's X and its length along Y, the way the loads
// move on and off it.
TEST(TransferCarDraw, TheLiftsCarRunsItsLengthTheWayLoadsMoveOnAndOff)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CGLElevator5 lift;
    lift.SetColor1(1.0f, 1.0f, 0.0f);
    lift.SetColor3(0.0f, 0.0f, 1.0f);
    lift.SetTraverserWidth(0.4f);
    lift.SetTraverserLength(2.0f);
    CTopView view(1.5);
    view.Render(lift);
    EXPECT_EQ(view.At(0.0, 0.9), 'B');
    EXPECT_EQ(view.At(0.9, 0.0), 'K');
}

// Seen from the side, the request-queue car stands on the floor between its rails, and the
// lift form's columns are the platform height deep.
TEST(TransferCarDraw, RequestTraverserCarStandsOnTheFloorAndTheShaftColumnsAreThePlatformDeep)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CGLTraverser2 car;
    car.SetColor1(1.0f, 1.0f, 0.0f);
    car.SetColor2(0.0f, 0.0f, 1.0f);
    car.SetColor3(0.0f, 0.0f, 1.0f);
    car.SetTraverserPlatformLength(4.0f);
    car.SetTraverserPlatformHeight(0.2f);
    car.SetPosition(-2.0f, 0.0f, 0.0f);
    car.SetCarPosition(2.0f);
    CTopView view(1.5);
    view.RenderSide(car);
    EXPECT_EQ(view.At(0.0, 0.1), 'B') << "the car's body down to the floor, before the rail";

    CGLTraverser2 lift;
    lift.SetColor1(1.0f, 1.0f, 0.0f);
    lift.SetForm(1);
    lift.SetTraverserPlatformLength(2.0f);
    lift.SetTraverserPlatformHeight(0.6f);
    lift.SetTraverserBarDiameter(0.1f);
    lift.SetTraverserLength(1.2f);
    lift.SetCarPosition(1.5f);
    // Turned a quarter, the columns' depth runs along the model's X at x = +-0.9.
    CTopView top(1.5);
    top.Render(lift);
    EXPECT_EQ(top.At(0.9 + 0.25, 0.0), 'Y');
    EXPECT_EQ(top.At(-0.9 - 0.25, 0.0), 'Y');
}

// A translucent car keeps its body for the translucent pass, which draws no loads: the loads it
// carries are drawn in the opaque pass, at the car, with neither rails nor body around them.
TEST(TransferCarDraw, ATranslucentRequestTraverserStillShowsItsLoads)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CGLTraverser2 car;
    PaintTopViewCar(car, 0.0f);
    car.SetColor3(0.0f, 0.0f, 1.0f);
    CTestLoad load("L", 0.4f);
    ASSERT_EQ(car.AddBox(&load), 1);
    car.SetTranslucent(true);
    CTopView view(2.5);
    view.Render(car);
    EXPECT_EQ(view.At(0.0, 0.0), 'G') << "the load on the car";
    EXPECT_EQ(view.At(0.4, 0.4), 'K') << "the body waits for the translucent pass";
    EXPECT_EQ(view.At(-1.5, 0.45), 'K') << "so do the rails";

    car.SetForm(1); // the lift form alike, its car raised at the element's place
    car.SetPosition(0.0f, 0.0f, 0.0f);
    car.SetCarPosition(0.5f);
    view.Render(car);
    EXPECT_EQ(view.At(0.0, 0.0), 'G');
    car.m_pHeldObject1 = nullptr;
    load.SetParentLink(nullptr);
}

// The plain traverser alike: a translucent car's body and rails wait for the translucent pass,
// and the load it holds is drawn in the opaque pass, at the car, on both places of a double car.
TEST(TransferCarDraw, ATranslucentTraverserStillShowsItsLoads)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CGLTraverser car;
    PaintTopViewCar(car, -0.5f);
    CTestLoad load("L", 0.4f);
    ASSERT_EQ(car.AddBox(&load), 1);
    car.SetTranslucent(true);
    CTopView view(2.5);
    view.Render(car);
    EXPECT_EQ(view.At(0.0, 0.0), 'G') << "the load on the car";
    EXPECT_EQ(view.At(0.4, 0.4), 'K') << "the body waits for the translucent pass";
    EXPECT_EQ(view.At(-1.5, 0.45), 'K') << "so do the rails";

    car.m_pHeldObject2 = nullptr;
    load.SetParentLink(nullptr);
    car.SetDoubleMode(1);
    CTestLoad first("F", 0.4f), second("S", 0.4f);
    ASSERT_EQ(car.AddBox(&first), 1);
    ASSERT_EQ(car.AddBox(&second), 1); // on the second place, one car length along the track
    view.Render(car);
    EXPECT_EQ(view.At(0.0, 0.0), 'G');
    EXPECT_EQ(view.At(1.1, 0.0), 'G');
    EXPECT_EQ(view.At(1.1, 0.4), 'K') << "the second body waits too";
    car.m_pHeldObject1 = nullptr;
    car.m_pHeldObject2 = nullptr;
    first.SetParentLink(nullptr);
    second.SetParentLink(nullptr);
}

// The lift on the request-queue car: a translucent lift shows the load on its car in the opaque
// pass, without the columns or the car around it.
TEST(TransferCarDraw, ATranslucentLiftStillShowsTheLoadOnItsCar)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CGLElevator5 lift;
    lift.SetColor1(1.0f, 1.0f, 0.0f);
    lift.SetColor3(0.0f, 0.0f, 1.0f);
    CTestLoad load("L", 0.4f);
    ASSERT_EQ(lift.AddBox(&load), 1);
    CTopView view(1.5);
    view.Render(lift);
    ASSERT_EQ(view.At(0.0, 0.0), 'G') << "opaque: the load on the car";
    ASSERT_EQ(view.At(0.3, 0.3), 'B');
    lift.SetTranslucent(true);
    view.Render(lift);
    EXPECT_EQ(view.At(0.0, 0.0), 'G');
    EXPECT_EQ(view.At(0.3, 0.3), 'K') << "the car waits for the translucent pass";
    EXPECT_EQ(view.At(0.6, 0.0), 'K') << "so do the columns";
    lift.m_pHeldObject1 = nullptr;
    load.SetParentLink(nullptr);
}

// A translucent hoist keeps its gantry, trolley and hook for the translucent pass; the load on
// the hook is drawn in the opaque pass, still under the hook at the hoist's height.
TEST(TransferCarDraw, ATranslucentHoistStillShowsTheLoadOnItsHook)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CGLHoistCrane crane; // Height 4: girders from 4 to 4.2
    crane.SetColor1(1.0f, 1.0f, 0.0f);
    crane.SetColor2(0.0f, 0.0f, 1.0f);
    crane.SetHoistBase(3.0f);
    crane.ResetForRun(); // the hook at its home height, 3 m
    crane.Motion(CGLHoistCrane::AXIS_X).m_dPosition = 1.0;
    CTestLoad load("L", 0.4f);
    crane.m_pHeldObject1 = &load;
    CTopView view(6.0);
    view.RenderSide(crane);
    ASSERT_EQ(view.At(-2.0, 4.1), 'Y');
    ASSERT_EQ(view.At(1.0, 4.3), 'Y') << "the cross beam over the trolley";
    crane.SetTranslucent(true);
    view.RenderSide(crane);
    EXPECT_EQ(view.At(1.18, 2.85), 'G') << "the load, 0.3 high, under the hook at x 1";
    EXPECT_EQ(view.At(1.18, 3.15), 'K');
    EXPECT_EQ(view.At(-2.0, 4.1), 'K') << "the girders wait for the translucent pass";
    EXPECT_EQ(view.At(1.0, 4.3), 'K') << "so do the beam and the trolley";
    crane.m_pHeldObject1 = nullptr;
}
