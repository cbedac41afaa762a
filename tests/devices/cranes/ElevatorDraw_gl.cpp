#include "control/GLIOSection.h"
#include "devices/cranes/GLElevator.h"
#include "devices/cranes/GLElevator2.h"
#include "devices/cranes/GLElevator3.h"
#include "devices/cranes/GLElevator4.h"
#include "devices/cranes/GLLifter.h"
#include "document/QoremuDoc.h"
#include "tests/devices/conveyors/ConveyerTestKit.h"
#include "tests/devices/conveyors/TopViewKit.h"
#include "tests/support/GlContext.h"
#include "tests/support/RecordingViewServices.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
class ElevatorDraw : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize)); }
};

// Adds an in/out section to the document and attaches it to the loop lift.
CGLIOSection* AttachDrawnLoopStation(CQoremuDoc& doc, CGLLoopLift& lift)
{
    auto* p = new CGLIOSection;
    int nId = 0;
    p->m_strName = doc.NewElementName("IOSECTION_", &nId);
    p->m_nId = nId;
    p->m_fLength = 1.0f;
    p->SetDocument(&doc);
    doc.AddElement(p, true);
    return lift.AttachIOSection(p) ? p : nullptr;
}

// A green load fed into the station, run through the document's step until the loop lift has
// taken it onto a platform; null when it is not taken.
CGLElement* FeedLoopLoad(CQoremuDoc& doc, CGLIOSection& from, const std::string& strTo,
                         const CGLElement& lift)
{
    CGLElement* pBox = doc.CreateBox();
    pBox->m_fLength = 0.4f;
    pBox->SetColor1(0.0f, 1.0f, 0.0f);
    pBox->SetDestination(strTo);
    if (!from.AddBox(pBox))
        return nullptr;
    doc.SetFixedStep(0.05);
    doc.StartSimulation();
    for (int i = 0; i < 8000 && pBox->m_pParentDevice != &lift; ++i)
        doc.SimulationStep();
    doc.StopSimulation(1, 0);
    return pBox->m_pParentDevice == &lift ? pBox : nullptr;
}

// Renders the lift from above opaque and then translucent: the translucent lift's opaque pass
// draws neither the frame (yellow) nor the platforms (blue), and still the load on its platform.
void ExpectTranslucentLoopLiftShowsItsLoad(CGLElement& lift,
                                           const std::vector<CGLIOSection*>& stations)
{
    lift.SetColor1(1.0f, 1.0f, 0.0f);
    lift.SetColor2(0.0f, 0.0f, 1.0f);
    const CTopView view(4.0);
    // The stations are made translucent too, so that from above they cover none of the lift.
    for (CGLIOSection* p : stations)
        p->SetTranslucent(true);
    view.Render(lift);
    ASSERT_GT(view.Count('Y'), 0);
    ASSERT_GT(view.Count('B'), 0);
    lift.SetTranslucent(true);
    view.Render(lift);
    EXPECT_GT(view.Count('G'), 20) << "the load is still drawn";
    EXPECT_EQ(view.Count('Y'), 0) << "the frame waits for the translucent pass";
    EXPECT_EQ(view.Count('B'), 0) << "so do the platforms";
    lift.SetTranslucent(false);
}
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

// Both loop lifts draw the load a platform carries with their children, apart from the platform:
// a translucent lift still shows it.
TEST_F(ElevatorDraw, ATranslucentLoopLiftStillShowsTheLoadsOnItsPlatforms)
{
    {
        SCOPED_TRACE("circulating elevator");
        CQoremuDoc doc;
        doc.SetFloorElevations({0.0, 3.0, 6.0});
        ASSERT_TRUE(doc.OnCreationCommand(33228));
        doc.ExecutePlacement();
        auto* pLift = dynamic_cast<CGLElevator3*>(doc.GetElements().front());
        ASSERT_NE(pLift, nullptr);
        CGLIOSection* pIn = AttachDrawnLoopStation(doc, *pLift);
        CGLIOSection* pOut = AttachDrawnLoopStation(doc, *pLift);
        ASSERT_NE(pIn, nullptr);
        ASSERT_NE(pOut, nullptr);
        ASSERT_NE(FeedLoopLoad(doc, *pIn, pOut->m_strName, *pLift), nullptr);
        ExpectTranslucentLoopLiftShowsItsLoad(*pLift, {pIn, pOut});
        doc.CloseDocument();
    }
    {
        SCOPED_TRACE("tray elevator");
        CQoremuDoc doc;
        auto* pLift = new CGLElevator4;
        int nId = 0;
        pLift->m_strName = doc.NewElementName("ELEVATOR_", &nId);
        pLift->m_nId = nId;
        pLift->SetDocument(&doc);
        doc.AddElement(pLift, true);
        pLift->OnPlaced();
        std::vector<CGLIOSection*> stations;
        for (int i = 0; i < 5; ++i)
        {
            stations.push_back(AttachDrawnLoopStation(doc, *pLift));
            ASSERT_NE(stations.back(), nullptr);
        }
        ASSERT_NE(FeedLoopLoad(doc, *stations[4], stations[1]->m_strName, *pLift), nullptr);
        ExpectTranslucentLoopLiftShowsItsLoad(*pLift, stations);
        doc.CloseDocument();
    }
}
