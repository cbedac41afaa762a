#include "devices/cranes/GLElevator.h"
#include "devices/cranes/GLElevator2.h"
#include "devices/cranes/GLElevator3.h"
#include "devices/cranes/GLElevator4.h"
#include "devices/cranes/GLLifter.h"
#include "tests/devices/conveyors/ConveyerTestKit.h"
#include "tests/devices/conveyors/TopViewKit.h"
#include "tests/support/GlContext.h"
#include "tests/support/RecordingViewServices.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace
{
class ElevatorDraw : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize)); }
};
} // namespace

TEST_F(ElevatorDraw, ColumnsPlatformAndTheCarriedLoad)
{
    CGLElevator lift;
    lift.SetColor1(1.0f, 1.0f, 0.0f);
    const CTopView view(2.0);
    view.Render(lift);
    // Seen from above: the platform 1.2 along x, 1.1 across, centred 0.8 off the axis (screen y
    // is the negative of the model's Y).
    EXPECT_EQ(view.At(0.0, -0.8), 'Y');
    EXPECT_EQ(view.At(0.5, -1.3), 'Y');
    EXPECT_EQ(view.At(0.0, 0.3), 'K');
    EXPECT_EQ(view.At(0.9, -0.8), 'K');

    CTestLoad load("BOX");
    load.m_bPlacedDevice = 0;
    lift.m_pHeldObject2 = &load;
    view.Render(lift);
    EXPECT_EQ(view.At(0.0, -0.8), 'G') << "the load rides on the platform";
    EXPECT_EQ(view.At(0.5, -1.3), 'Y');
    lift.m_pHeldObject2 = nullptr;
}

// Both platform lifts place their loads alike, from the platform's centre on its top: a carried
// load there, in double mode moved by minus half its width along x and to 0.1 inside the
// platform's near edge; a held load by minus half its width along x and to the far edge less
// its length and 0.1.
TEST_F(ElevatorDraw, BothPlatformLiftsPlaceTheirLoadsAlike)
{
    CGLElevator lift1;
    CGLElevator2 lift2;
    for (CGLPlatformLift* pLift :
         {static_cast<CGLPlatformLift*>(&lift1), static_cast<CGLPlatformLift*>(&lift2)})
    {
        SCOPED_TRACE(pLift->GetRuntimeClass()->m_lpszClassName);
        pLift->SetColor1(1.0f, 1.0f, 0.0f);
        const CTopView view(2.0);
        CTestLoad load("BOX"); // 0.4 along x, 0.3 across
        load.m_bPlacedDevice = 0;
        pLift->m_pHeldObject2 = &load;
        pLift->SetDoubleMode(1);
        view.Render(*pLift);
        // Platform centre at Y 0.8, 1.1 across: the load's centre at x -0.15, Y 0.35.
        EXPECT_EQ(view.At(0.0, -0.8), 'Y') << "the double-mode load leaves the centre";
        EXPECT_EQ(view.At(-0.15, -0.35), 'G');
        EXPECT_EQ(view.At(0.15, -0.35), 'Y');
        pLift->SetDoubleMode(0);
        pLift->m_pHeldObject2 = nullptr;
        pLift->m_pHeldObject1 = &load;
        view.Render(*pLift);
        // At Y 0.8 + 0.55 - 0.4 - 0.1 = 0.85.
        EXPECT_EQ(view.At(-0.15, -0.85), 'G') << "the held load is drawn";
        EXPECT_EQ(view.At(0.15, -0.85), 'Y');
        EXPECT_EQ(view.At(0.0, -0.6), 'Y');
        pLift->m_pHeldObject1 = nullptr;
    }
}

TEST_F(ElevatorDraw, LifterPlatformColumnsAndItsIOMarks)
{
    CGLLifter lifter;
    lifter.SetColor1(0.0f, 0.0f, 1.0f);
    auto* pPoint = new CGLLifterIOPoint;
    pPoint->SetColor1(1.0f, 0.0f, 0.0f);
    pPoint->SetParentLink(&lifter);
    pPoint->SetFloorField(0);
    lifter.GetWorkList().push_back(pPoint);
    const CTopView view(2.0);
    view.Render(lifter);
    EXPECT_EQ(view.At(0.0, 0.0), 'B');
    EXPECT_EQ(view.At(0.6, 0.65), 'B') << "a column at the corner";
    // Mark state 0 stands on the -x side: the first mark's tip on the platform's edge, the
    // second beyond it.
    EXPECT_EQ(view.At(-0.85, 0.0), 'R');
    EXPECT_EQ(view.At(-1.35, 0.0), 'R');
    EXPECT_EQ(view.At(0.85, 0.0), 'K');
    lifter.CycleFloorIOMark(1);
    lifter.CycleFloorIOMark2(1);
    view.Render(lifter);
    // State 1: the -z side of the lifter, screen +y.
    EXPECT_EQ(view.At(-0.85, 0.0), 'K');
    EXPECT_EQ(view.At(0.0, 0.9), 'R');
    lifter.GetWorkList().clear();
    delete pPoint;
}

// The lifter's column and mark switches hide those parts, and a floor point above its columns is
// not drawn; a view that shows the hidden elements shows them all.
TEST_F(ElevatorDraw, AViewShowingHiddenElementsShowsTheLiftersHiddenParts)
{
    CGLLifter lifter;
    lifter.SetColor1(0.0f, 0.0f, 1.0f);
    auto* pLow = new CGLLifterIOPoint;  // floor 1 at the base: its marks on the -x side
    auto* pHigh = new CGLLifterIOPoint; // floor 2 above the 5 m columns: on the +x side
    for (CGLLifterIOPoint* p : {pLow, pHigh})
    {
        p->SetColor1(1.0f, 0.0f, 0.0f);
        p->SetParentLink(&lifter);
        lifter.GetWorkList().push_back(p);
    }
    pLow->SetFloorField(0);
    pHigh->SetFloorField(1);
    pHigh->SetPosition(0.0f, 6.0f, 0.0f);
    for (int k = 0; k < 2; ++k)
        lifter.CycleFloorIOMark(2);
    CRecordingViewServices services;
    SetElementViewServicesResolver(ResolveRecordingView);
    struct SCase
    {
        int bColumns, bMarks;
        bool bShowHidden;
        char cColumn, cLowMark, cHighMark;
    };
    for (const SCase& c : {SCase{1, 1, false, 'B', 'R', 'K'}, SCase{0, 0, false, 'K', 'K', 'K'},
                           SCase{0, 0, true, 'B', 'R', 'R'}})
    {
        SCOPED_TRACE(::testing::Message() << c.bColumns << c.bMarks << c.bShowHidden);
        lifter.SetColumnVisible(c.bColumns);
        lifter.SetIOMarkVisible(c.bMarks);
        services.m_bShowHidden = c.bShowHidden;
        const CTopView view(2.0);
        view.Render(lifter, services.AsView());
        EXPECT_EQ(view.At(0.6, 0.65), c.cColumn);
        EXPECT_EQ(view.At(-0.85, 0.0), c.cLowMark);
        EXPECT_EQ(view.At(0.85, 0.0), c.cHighMark);
    }
    SetElementViewServicesResolver(nullptr);
    lifter.GetWorkList().clear();
    delete pLow;
    delete pHigh;
}

TEST_F(ElevatorDraw, CirculatingFrameAndPlatformsOnBothRuns)
{
    CGLElevator3 lift;
    lift.SetColor1(1.0f, 1.0f, 0.0f);
    lift.SetColor2(0.0f, 0.0f, 1.0f);
    const CTopView view(2.0);
    view.Render(lift);
    // Four platforms 2.75 m apart on an 11 m loop: two on the rising run (model Y -0.575, screen
    // +0.575), two on the top and falling runs (model Y +0.575); the middle of the loop is open.
    EXPECT_EQ(view.At(0.0, 0.575), 'B');
    EXPECT_EQ(view.At(0.0, -0.575), 'B');
    EXPECT_EQ(view.At(0.0, 0.0), 'K');
    EXPECT_EQ(view.At(0.55, 0.65), 'Y') << "a column at a corner of the loop";
}

TEST_F(ElevatorDraw, TrayElevatorFramesAndLevelTraysOnTheFallingSide)
{
    CGLElevator4 lift;
    lift.SetColor1(1.0f, 1.0f, 0.0f);
    lift.SetColor2(0.0f, 0.0f, 1.0f);
    const CTopView view(2.0);
    view.Render(lift);
    // Level trays come down 0.25 m off the middle, reaching 0.6 m further out (screen -y).
    EXPECT_EQ(view.At(0.0, -0.55), 'B');
    EXPECT_EQ(view.At(0.525, 0.0), 'Y') << "a side frame's column";
    EXPECT_EQ(view.At(0.0, 1.5), 'K');
}

// A tray turns with the chain through both half circles: ten degrees before the end of the top
// turn it lies upside down out beyond the falling run, ten degrees before the end of the bottom
// turn it is tilted back over the rising side; the middle of the loop stays open in both.
TEST_F(ElevatorDraw, TrayElevatorTraysTurnWithTheChainThroughTheHalfCircles)
{
    CGLElevator4 lift;
    lift.SetColor1(1.0f, 1.0f, 0.0f);
    lift.SetColor2(0.0f, 0.0f, 1.0f);
    lift.SetPlatformCount(1);
    const float g = lift.StraightRun(), s = lift.HalfTurn();
    struct Case
    {
        const char* pszWhere;
        float fLoop;
        double dOut; // screen y of the tray's part beyond its run
    } const aCases[] = {
        {"top turn", g + s * 170.0f / 180.0f, -0.6},
        {"bottom turn", 2.0f * g + s + s * 170.0f / 180.0f, 0.4},
    };
    const CTopView view(2.0);
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pszWhere);
        lift.SetLoopPosition(c.fLoop);
        view.Render(lift);
        EXPECT_EQ(view.At(0.0, c.dOut), 'B');
        EXPECT_EQ(view.At(0.0, 0.05), 'K');
    }
}
