// The palletizing and depalletizing stations and the part store drawn into a real GL context
// (run under Xvfb): the decks with their pallet, the store's plate and cage.
#include "devices/loads/Box.h"
#include "devices/loads/DePalletizingStation.h"
#include "devices/loads/DePalletizingStation2.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletizingStation.h"
#include "devices/loads/PalletizingStation2.h"
#include "devices/loads/PartStore.h"
#include "devices/vehicles/SerialRobot.h"
#include "elements/EditLocation.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"
#include "tests/support/PngWriter.h"
#include "tests/support/RecordingViewServices.h"

#include <GL/gl.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
class StationDrawing : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64)); }

    // An orthographic view from the side and a little above, looking at (x, 0.3, 0).
    static void BeginView(double x)
    {
        glViewport(0, 0, 64, 64);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1.5, 1.5, -1.5, 1.5, -20, 20);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotated(-20, 1, 0, 0); // from below: the legs and rails show under the deck
        glTranslated(-x, -0.3, 0.0);
    }

    // Pixels whose channel c is bright and the other two dark.
    static int CountOf(int c)
    {
        const auto a = ReadBackBufferRgb(64, 64);
        int n = 0;
        for (size_t i = 0; i < a.size(); i += 3)
            if (a[i + c] > 120 && a[i + (c + 1) % 3] < 60 && a[i + (c + 2) % 3] < 60)
                ++n;
        return n;
    }

    // A red arrow held by a station drawn in blue, standing on its deck.
    static void HoldRedArrow(CGLElement& station, CGLEditLocationArrow& arrow)
    {
        station.m_pHeldObject1 = &arrow;
        arrow.SetParentLink(&station);
        arrow.SetColor1(1.0f, 0.0f, 0.0f);
        arrow.SetSize(0.5f, 0.3f, 0.06f);
        arrow.SetLocalPosition(1.0f, 0.35f, 0.0f);
        station.SetColor1(0.0f, 0.0f, 1.0f);
        station.SetColor2(0.0f, 0.0f, 1.0f);
        station.m_nShowMark1 = 0;
    }

    // A view from above, in which the deck's arrows show.
    static void BeginViewFromAbove()
    {
        BeginView(1.0);
        glLoadIdentity();
        glRotated(60, 1, 0, 0);
        glTranslated(-1.0, -0.3, 0.0);
    }

    // A red pallet in the station's work list, at the middle of the deck.
    static void PutPallet(CGLElement& station, CGLPallet& pallet)
    {
        pallet.SetColor1(1.0f, 0.0f, 0.0f);
        pallet.SetLocalPosition(1.0f, 0.0f, 0.0f);
        station.m_WorkList.push_back(&pallet);
    }
};
} // namespace

TEST_F(StationDrawing, DecksDrawTheirPalletAndTheirBodyByForm)
{
    CGLPalletizingStation palletizing;
    CGLDePalletizingStation depalletizing;
    for (CGLElement* pStation :
         {static_cast<CGLElement*>(&palletizing), static_cast<CGLElement*>(&depalletizing)})
    {
        SCOPED_TRACE(pStation->GetRuntimeClass()->m_lpszClassName);
        CGLPallet pallet;
        pStation->SetColor1(0.0f, 1.0f, 0.0f); // legs and rails
        pStation->SetColor2(0.0f, 0.0f, 1.0f); // deck
        PutPallet(*pStation, pallet);
        struct CCase
        {
            int nForm;
            bool bPallet, bDeck, bLegs;
        };
        for (const CCase& c : {CCase{0, true, true, true}, CCase{2, true, true, false},
                               CCase{3, true, false, false}, CCase{4, false, false, false}})
        {
            SCOPED_TRACE(c.nForm);
            pStation->SetForm(c.nForm);
            BeginView(1.0);
            pStation->Draw(nullptr);
            glFinish();
            EXPECT_EQ(CountOf(0) > 0, c.bPallet);
            EXPECT_EQ(CountOf(2) > 0, c.bDeck);
            EXPECT_EQ(CountOf(1) > 0, c.bLegs);
        }
        pStation->m_WorkList.clear();
    }
}

// The second palletizing station hides its body only in Form 6 (its loads alone) and Form 7
// (nothing): Forms 3 and 4, which hide it in the first station, show it whole.
TEST_F(StationDrawing, PalletizingStationTwoDrawsItsBodyByItsOwnForms)
{
    CGLPalletizingStation2 station;
    CGLPallet pallet;
    station.SetColor1(0.0f, 1.0f, 0.0f); // legs and rails
    station.SetColor2(0.0f, 0.0f, 1.0f); // deck
    PutPallet(station, pallet);
    struct CCase
    {
        int nForm;
        bool bPallet, bDeck, bLegs;
    };
    for (const CCase& c :
         {CCase{0, true, true, true}, CCase{2, true, true, false}, CCase{3, true, true, true},
          CCase{4, true, true, true}, CCase{6, true, false, false}, CCase{7, false, false, false}})
    {
        SCOPED_TRACE(c.nForm);
        station.SetForm(c.nForm);
        BeginView(1.0);
        station.Draw(nullptr);
        glFinish();
        EXPECT_EQ(CountOf(0) > 0, c.bPallet);
        EXPECT_EQ(CountOf(2) > 0, c.bDeck);
        EXPECT_EQ(CountOf(1) > 0, c.bLegs);
    }
    station.m_WorkList.clear();
}

TEST_F(StationDrawing, PartStoreDrawsPlateCageAndItsPile)
{
    CGLPartStore store;
    store.SetColor1(0.0f, 1.0f, 0.0f);
    store.SetColor2(0.0f, 0.0f, 1.0f);
    BeginView(0.5);
    store.Draw(nullptr);
    glFinish();
    EXPECT_GT(CountOf(1), 0); // plate
    EXPECT_GT(CountOf(2), 0); // cage
    EXPECT_EQ(CountOf(0), 0);
    CGLBox box(0, 0, 0, "BOX_00001", "b", 1, 0.3f, 0.4f, 0.3f, 1.0f, 0.0f, 0.0f, nullptr);
    ASSERT_EQ(store.AddBox(&box), 1);
    BeginView(0.5);
    store.Draw(nullptr);
    glFinish();
    EXPECT_GT(CountOf(0), 0); // the box on the plate
    store.m_WorkList.clear();
    box.SetParentLink(nullptr);
}

// A store 1 x 1 x 1.7: its plate from the corner, a fortieth of its height thick, in Color1; in
// Color2 eight rails a fiftieth of its height thick, one every seventh of its height from the
// floor, along the side Y = 0 and across both ends, the side Y = Width left open; its pile raised
// by a twentieth of its height, the first box where the pile starts.
TEST_F(StationDrawing, PartStoreCageClosesThreeSidesAndItsPileStandsAbovePlate)
{
    CGLPartStore store;
    store.SetColor1(1.0f, 0.0f, 0.0f);
    store.SetColor2(0.0f, 1.0f, 0.0f);
    CGLBox box(0, 0, 0, "BOX_00001", "b", 1, 0.3f, 0.2f, 0.3f, 0.0f, 0.0f, 1.0f, nullptr);
    ASSERT_EQ(store.AddBox(&box), 1);
    using V3 = std::array<double, 3>;
    const std::vector<SFeedbackPrim> aPrims =
        CGlFeedback::Capture([&] { store.Draw(nullptr); }, true);
    const V3 green{0, 1, 0}, red{1, 0, 0}, blue{0, 0, 1};
    // Along the length, height, across.
    std::vector<SColouredBox> aParts = {
        {"plate", red, {0, 0, 0}, {1, 0.0425, 1}},
        {"box", blue, {1 / 30.0, 0.085, 1 / 30.0}, {1 / 30.0 + 0.3, 0.285, 1 / 30.0 + 0.3}},
    };
    for (int i = 0; i < 8; ++i)
    {
        const double y = 1.7 / 7.0 * i;
        const std::string strAt = " rail " + std::to_string(i);
        aParts.push_back({"side" + strAt, green, {0, y, 0}, {1, y + 0.034, 0.02}});
        aParts.push_back({"near end" + strAt, green, {0, y, 0}, {0.02, y + 0.034, 1}});
        aParts.push_back({"far end" + strAt, green, {0.98, y, 0}, {1, y + 0.034, 1}});
    }
    ExpectBoxCornersDrawn(aPrims, aParts);
    // Nothing of the cage stands along the open side.
    const auto isGreen = [](const V3& c)
    { return std::fabs(c[0]) < 1e-4 && std::fabs(c[1] - 1.0) < 1e-4 && std::fabs(c[2]) < 1e-4; };
    for (const SFeedbackPrim& prim : aPrims)
        for (const SFeedbackVertex& v : prim.m_aVertices)
            if (isGreen(v.c))
            {
                EXPECT_TRUE(v.p[2] < 0.02 + 1e-4 || v.p[0] < 0.02 + 1e-4 || v.p[0] > 0.98 - 1e-4)
                    << v.p[0] << ", " << v.p[1] << ", " << v.p[2];
            }
    store.m_WorkList.clear(); // the box is the test's own
    box.SetParentLink(nullptr);
}

TEST_F(StationDrawing, WaitingPalletShowsTheSideMarkOfTheRobotBeforeTheArrow)
{
    CGLPalletizingStation2 station;
    CGLEditLocationArrow arrow;
    CGLCommRobot robot;
    station.m_pHeldObject1 = &arrow;
    arrow.SetParentLink(&station);
    arrow.SetColor1(0.0f, 0.0f, 1.0f);
    CGLPallet pallet;
    pallet.SetColor1(0.0f, 1.0f, 0.0f);
    PutPallet(station, pallet);
    pallet.SetColor1(0.0f, 1.0f, 0.0f); // the mark is the only red
    station.m_pHeldObject2 = &pallet;
    station.SetColor1(0.0f, 0.0f, 1.0f);
    station.SetColor2(0.0f, 0.0f, 1.0f);
    station.m_nShowMark1 = 0;
    const auto RedAfterDraw = [&]()
    {
        BeginView(1.0);
        station.Draw(nullptr);
        glFinish();
        return CountOf(0);
    };
    station.SetSideMarkMode(0);
    EXPECT_EQ(RedAfterDraw(), 0); // no robot before the arrow: no mark
    arrow.SetPreviousDevice(&robot);
    robot.SetCorner(1);
    EXPECT_EQ(RedAfterDraw(), 0); // the robot does not report its corner
    robot.SetCornerMarkerFlag(1);
    EXPECT_GT(RedAfterDraw(), 0);
    station.SetSideMarkMode(-1);
    EXPECT_EQ(RedAfterDraw(), 0);
    // A robot linked before the arrow hands the station its corner, which switches the mark on.
    robot.SetNextDevice(&arrow);
    EXPECT_EQ(station.GetSideMarkMode(), 1);
    EXPECT_GT(RedAfterDraw(), 0);
    robot.SetNextDevice(nullptr);
    station.m_WorkList.clear();
    station.m_pHeldObject1 = station.m_pHeldObject2 = nullptr;
    arrow.SetParentLink(nullptr);
    arrow.SetPreviousDevice(nullptr);
}

// The palletizing stations show their red direction arrow while the Arrow flag is set, and also,
// with the flag off, while the view shows hidden elements.
TEST_F(StationDrawing, PalletizingStationsShowTheArrowWhileHiddenElementsShow)
{
    CGLPalletizingStation station;
    CGLPalletizingStation2 station2;
    CGLElement* const apStations[] = {&station, &station2};
    CRecordingViewServices view;
    SetElementViewServicesResolver(&ResolveRecordingView);
    for (CGLElement* pStation : apStations)
    {
        SCOPED_TRACE(pStation == &station ? "palletizing station" : "palletizing station 2");
        pStation->SetColor1(0.0f, 0.0f, 1.0f);
        pStation->SetColor2(0.0f, 0.0f, 1.0f);
        const auto RedAfterDraw = [&](int nArrow, bool bShowHidden)
        {
            pStation->m_nShowMark1 = nArrow;
            view.m_bShowHidden = bShowHidden;
            BeginViewFromAbove();
            pStation->Draw(view.AsView());
            glFinish();
            return CountOf(0);
        };
        EXPECT_EQ(RedAfterDraw(0, false), 0);
        EXPECT_GT(RedAfterDraw(1, false), 0);
        EXPECT_GT(RedAfterDraw(0, true), 0);
    }
    SetElementViewServicesResolver(nullptr);
}

// The second depalletizing station draws its edit arrow with its loads: in Form 3 (loads only)
// too, but not in Form 4 (nothing) nor in Form 7.
TEST_F(StationDrawing, DepalletizingStationTwoDrawsItsArrowWithItsLoads)
{
    CGLDePalletizingStation2 station;
    CGLEditLocationArrow arrow;
    HoldRedArrow(station, arrow);
    for (const auto& [nForm, bArrow] :
         {std::pair{0, true}, std::pair{3, true}, std::pair{4, false}, std::pair{7, false}})
    {
        SCOPED_TRACE(nForm);
        station.SetForm(nForm);
        BeginViewFromAbove();
        station.Draw(nullptr);
        glFinish();
        EXPECT_EQ(CountOf(0) > 0, bArrow);
    }
    station.m_pHeldObject1 = nullptr;
    arrow.SetParentLink(nullptr);
}

// A depalletizing station 2 set invisible draws nothing, but a pick still finds it where it
// stands.
TEST_F(StationDrawing, AnInvisibleDepalletizingStationTwoIsStillPicked)
{
    CGLDePalletizingStation2 station;
    station.SetColor1(0.0f, 0.0f, 1.0f);
    station.SetColor2(0.0f, 0.0f, 1.0f);
    for (const int bVisible : {1, 0})
    {
        SCOPED_TRACE(bVisible);
        station.SetVisible(bVisible);
        BeginViewFromAbove();
        station.Draw(nullptr);
        glFinish();
        EXPECT_EQ(CountOf(2) > 0, bVisible != 0);
        BeginViewFromAbove();
        EXPECT_GT(CountPickHits([&] { station.Draw(nullptr); }), 0);
    }
}

// An arrow set invisible is left out of its station's drawing, and shows again while the view
// shows hidden elements.
TEST_F(StationDrawing, AHiddenArrowShowsOnlyWhileHiddenElementsShow)
{
    CGLDePalletizingStation2 station;
    CGLEditLocationArrow arrow;
    HoldRedArrow(station, arrow);
    CRecordingViewServices view;
    SetElementViewServicesResolver(&ResolveRecordingView);
    const auto RedAfterDraw = [&](int bVisible, bool bShowHidden)
    {
        arrow.SetVisible(bVisible);
        view.m_bShowHidden = bShowHidden;
        BeginViewFromAbove();
        station.Draw(view.AsView());
        glFinish();
        return CountOf(0);
    };
    EXPECT_GT(RedAfterDraw(1, false), 0);
    EXPECT_EQ(RedAfterDraw(0, false), 0);
    EXPECT_GT(RedAfterDraw(0, true), 0);
    SetElementViewServicesResolver(nullptr);
    station.m_pHeldObject1 = nullptr;
    arrow.SetParentLink(nullptr);
}
