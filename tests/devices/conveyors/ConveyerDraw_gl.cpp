#include "ConveyerTestKit.h"
#include "devices/conveyors/GLDimlo.h"
#include "devices/conveyors/GLInsertBelt.h"
#include "devices/conveyors/GLPartTurn.h"
#include "devices/conveyors/GLRectifyDevice.h"
#include "devices/conveyors/GLShootConveyer.h"
#include "devices/conveyors/GLStopperDevice.h"
#include "document/QoremuDoc.h"
#include "platform/Paths.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"
#include "tests/support/PtyHost.h"
#include "tests/support/TestEnvironment.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace
{
constexpr int kSize = 128;
constexpr double kHalf = 1.5; // the view shows -1.5..1.5 on both axes

enum class EView
{
    Top,     // looking down: x right, depth (model Y) down
    Front,   // looking along the depth axis: x right, height up
    Oblique, // the front view turned 45 degrees about the height axis, 0.7 to the left
};

class ConveyerDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
        m_conv.SetColor1(1.0f, 1.0f, 0.0f); // frame and legs: yellow
        m_conv.SetColor2(0.0f, 0.0f, 1.0f); // carrying surface: blue
        m_conv.m_nShowMark1 = 0;            // no arrow unless a test wants one
    }
    void Render(EView view, CGLElement* pElement = nullptr)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-kHalf, kHalf, -kHalf, kHalf, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (view == EView::Top)
            glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        else if (view == EView::Front)
            glTranslatef(0.0f, -0.5f, 0.0f);
        else
        {
            glTranslatef(-0.7f, -0.5f, 0.0f);
            glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
        }
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        (pElement ? pElement : &m_conv)->Draw(nullptr);
        glFinish();
    }
    // The colour at a point of the view, as 'K' black, 'Y' yellow, 'B' blue, 'G' green, 'R' red,
    // 'W' grey or white.
    char At(double x, double y)
    {
        const int px = static_cast<int>((x + kHalf) / (2 * kHalf) * kSize);
        const int py = static_cast<int>((y + kHalf) / (2 * kHalf) * kSize);
        unsigned char rgb[3];
        CTestGlContext::ReadPixel(px, py, rgb);
        const bool r = rgb[0] > 150, g = rgb[1] > 150, b = rgb[2] > 150;
        if (r && g && !b)
            return 'Y';
        if (!r && !g && b)
            return 'B';
        if (!r && g && !b)
            return 'G';
        if (rgb[0] > 100 && !g && !b)
            return 'R';
        if (rgb[0] < 30 && rgb[1] < 30 && rgb[2] < 30)
            return 'K';
        if (r && g && b)
            return 'W';
        return '?';
    }
    int Count(char c, double x0, double x1, double y0, double y1)
    {
        int n = 0;
        for (double x = x0; x <= x1; x += 2 * kHalf / kSize)
            for (double y = y0; y <= y1; y += 2 * kHalf / kSize)
                n += At(x, y) == c ? 1 : 0;
        return n;
    }

    CGLConveyer m_conv;
};
} // namespace

TEST_F(ConveyerDraw, TopViewShowsTheSurfaceTheRailsAndTheLoadInItsPlace)
{
    CTestLoad load("L");
    ASSERT_TRUE(m_conv.AddBox(&load));
    load.SetLocalX(0.5f); // centre 0.5 m from the entry: x = -0.5 in the conveyor's frame
    Render(EView::Top);
    EXPECT_EQ(At(-0.5, 0.0), 'G'); // the load
    EXPECT_EQ(At(0.5, 0.0), 'B');  // free surface
    EXPECT_EQ(At(0.0, 0.2), 'Y');  // a top rail along each side
    EXPECT_EQ(At(0.0, -0.2), 'Y');
    EXPECT_EQ(At(0.0, 0.6), 'K'); // beside the conveyor
    EXPECT_EQ(At(1.3, 0.0), 'K'); // beyond its exit end
    m_conv.m_WorkList.clear();
}

TEST_F(ConveyerDraw, FrontViewShowsLegsLowerRailsAndNoLegsWhenSwitchedOff)
{
    Render(EView::Front);
    // Screen y = height - 0.5. Legs at both ends, the middle and the quarters.
    for (double x : {-0.99, -0.5, 0.0, 0.5, 0.99})
    {
        SCOPED_TRACE(x);
        EXPECT_EQ(At(x, 0.45 - 0.5), 'Y');
    }
    EXPECT_EQ(At(-0.75, 0.45 - 0.5), 'K'); // between two legs
    EXPECT_EQ(At(-0.75, 0.14 - 0.5), 'Y'); // the lower rail at a fifth of the height
    m_conv.SetLegs(0);
    Render(EView::Front);
    EXPECT_EQ(Count('Y', -1.0, 1.0, -0.5, 0.6 - 0.5), 0);        // no legs, no lower rails
    EXPECT_GT(Count('Y', -1.0, 1.0, 0.67 - 0.5, 0.73 - 0.5), 0); // the top rails stay
}

TEST_F(ConveyerDraw, ArrowAndInputOutputMarksAppearOnlyWhenSwitchedOn)
{
    Render(EView::Top);
    const int nPlainRed = Count('R', -1.0, 1.0, -0.15, 0.15);
    EXPECT_EQ(nPlainRed, 0);
    m_conv.m_nShowMark1 = 1; // Arrow
    Render(EView::Top);
    EXPECT_GT(Count('R', -0.5, 0.5, -0.15, 0.15), 0);
    m_conv.m_nShowMark1 = 0;
    m_conv.m_bIOMarkVisible = 1;
    Render(EView::Top);
    // One mark near each end, none in the middle.
    EXPECT_GT(Count('R', -1.5, -0.5, -0.15, 0.15), 0);
    EXPECT_GT(Count('R', 0.5, 1.5, -0.15, 0.15), 0);
    EXPECT_EQ(Count('R', -0.3, 0.3, -0.15, 0.15), 0);
}

TEST_F(ConveyerDraw, SelectedConveyorIsGreyAndAHighlightedOneShowsItsColour)
{
    m_conv.SetSelected(1);
    Render(EView::Top);
    EXPECT_EQ(At(0.5, 0.0), 'W'); // surface
    EXPECT_EQ(At(0.0, 0.2), 'W'); // rail
    m_conv.SetSelected(0);
    m_conv.SetHighlight(6); // an upstream neighbour's related element: green
    Render(EView::Top);
    EXPECT_EQ(At(0.5, 0.0), 'G');
    EXPECT_EQ(At(0.0, 0.2), 'G');
    m_conv.SetHighlight(0);
    Render(EView::Top);
    EXPECT_EQ(At(0.5, 0.0), 'B');
}

TEST_F(ConveyerDraw, FormsChooseTheSurfaceTheFrameAndItsLegs)
{
    struct Case
    {
        int nForm;
        char cSurface;             // top view: the free surface
        bool bRails;               // top view: the top rails along the sides
        char cEndLeg, cMiddleLeg;  // front view at 0.45 m: the leg at the entry end, the middle
        char cLowerRail, cHighLeg; // front view: the lower rail at 0.14 m, the end leg at 1.05 m
    };
    for (const Case& c :
         {Case{0, 'B', true, 'Y', 'Y', 'Y', 'K'}, Case{1, 'B', true, 'Y', 'K', 'K', 'K'},
          Case{2, 'B', false, 'K', 'K', 'K', 'K'}, Case{3, 'B', true, 'K', 'K', 'K', 'Y'},
          Case{6, 'K', true, 'Y', 'Y', 'Y', 'K'}, Case{7, 'K', false, 'K', 'K', 'K', 'K'}})
    {
        SCOPED_TRACE(c.nForm);
        m_conv.m_nForm = c.nForm;
        Render(EView::Top);
        EXPECT_EQ(At(0.5, 0.0), c.cSurface);
        EXPECT_EQ(Count('Y', -0.9, 0.9, -0.25, -0.15) > 0, c.bRails);
        EXPECT_EQ(Count('Y', -0.9, 0.9, 0.15, 0.25) > 0, c.bRails);
        Render(EView::Front); // screen y = height - 0.5
        EXPECT_EQ(At(-0.99, 0.45 - 0.5), c.cEndLeg);
        EXPECT_EQ(At(0.0, 0.45 - 0.5), c.cMiddleLeg);
        EXPECT_EQ(At(-0.75, 0.14 - 0.5), c.cLowerRail);
        EXPECT_EQ(At(-0.99, 1.05 - 0.5), c.cHighLeg); // legs stand on the frame in form 3
    }
    m_conv.m_nForm = 0;
}

TEST_F(ConveyerDraw, ASelectedSlopedEndShowsAPlateLeadingOutOfIt)
{
    struct Case
    {
        int bSelected;
        float fIn, fOut;
        char cBehind, cBeyond; // top view, 0.25 m before the entry end and after the exit end
    };
    for (const Case& c : {Case{1, 10.0f, 0.0f, 'W', 'K'}, Case{1, 0.0f, -10.0f, 'K', 'W'},
                          Case{1, 0.0f, 0.0f, 'K', 'K'}, Case{0, 10.0f, -10.0f, 'K', 'K'}})
    {
        SCOPED_TRACE(testing::Message() << c.bSelected << " " << c.fIn << " " << c.fOut);
        m_conv.SetSelected(c.bSelected);
        m_conv.SetInputElevationAngle(c.fIn);
        m_conv.SetOutputElevationAngle(c.fOut);
        Render(EView::Top);
        EXPECT_EQ(At(-1.25, 0.0), c.cBehind);
        EXPECT_EQ(At(1.25, 0.0), c.cBeyond);
        EXPECT_EQ(At(-1.25, 0.3), 'K'); // as wide as the conveyor
        EXPECT_EQ(At(1.25, 0.3), 'K');
    }
    m_conv.SetSelected(0);
    m_conv.SetInputElevationAngle(0.0f);
    m_conv.SetOutputElevationAngle(0.0f);
}

TEST_F(ConveyerDraw, ASignalDrivenPusherPlateStandsWhereItsStrokeAndLiftHaveMovedIt)
{
    // The plate is 0.02 along, 0.05 high and as wide as the conveyor; with a reach of 0.5 its
    // centre is at L/2 - 0.5 + stroke x 0.5 - 0.01 along and at H + lift - 0.01.
    struct Case
    {
        std::uint32_t nWord;
        float fReach, fStroke, fLift;
        bool bDrawn;
    };
    for (const Case& c : {Case{CONVEYER_STATE_SIGNAL_DRIVEN, 0.5f, 0.0f, 0.0f, true},
                          Case{CONVEYER_STATE_SIGNAL_DRIVEN, 0.5f, 1.0f, 0.0f, true},
                          Case{CONVEYER_STATE_SIGNAL_DRIVEN, 0.5f, 0.5f, 0.1f, true},
                          Case{0, 0.5f, 0.5f, 0.1f, false},
                          Case{CONVEYER_STATE_SIGNAL_DRIVEN, 0.0f, 0.5f, 0.1f, false}})
    {
        SCOPED_TRACE(testing::Message()
                     << c.nWord << " " << c.fReach << " " << c.fStroke << " " << c.fLift);
        m_conv.m_nControlWord = c.nWord;
        m_conv.m_fPusherReach = c.fReach;
        m_conv.m_fPusherStroke = c.fStroke;
        m_conv.m_fPusherLift = c.fLift;
        // The plate's two faces across the travel direction: no other part of the conveyor has
        // faces 0.05 high.
        std::vector<double> aFaceX;
        double dLow = 1e9, dHigh = -1e9;
        for (const SFace& f : GroupFaces(CGlFeedback::Capture([this] { m_conv.Draw(nullptr); })))
        {
            if (std::abs(std::abs(f.n[0]) - 1.0) > 0.05)
                continue;
            double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
            for (const auto& p : f.aCorners)
                for (int k = 0; k < 3; ++k)
                {
                    lo[k] = std::min(lo[k], p[k]);
                    hi[k] = std::max(hi[k], p[k]);
                }
            if (std::abs(hi[1] - lo[1] - 0.05) > 1e-3)
                continue;
            EXPECT_NEAR(hi[2] - lo[2], 0.4, 1e-3); // across the whole width
            aFaceX.push_back((lo[0] + hi[0]) / 2.0);
            dLow = std::min(dLow, lo[1]);
            dHigh = std::max(dHigh, hi[1]);
        }
        if (!c.bDrawn)
        {
            EXPECT_TRUE(aFaceX.empty());
            continue;
        }
        ASSERT_EQ(aFaceX.size(), 2u);
        EXPECT_NEAR(std::abs(aFaceX[0] - aFaceX[1]), 0.02, 1e-3);
        EXPECT_NEAR((aFaceX[0] + aFaceX[1]) / 2.0, 1.0 - 0.5 + c.fStroke * 0.5 - 0.01, 1e-3);
        EXPECT_NEAR((dLow + dHigh) / 2.0, 0.7 + c.fLift - 0.01, 1e-3);
    }
    m_conv.m_nControlWord = 0;
    m_conv.m_fPusherReach = 0.0f;
}

TEST_F(ConveyerDraw, StopperBladeStandsUpAndSinksBelowTheFloorWhenLowered)
{
    CGLStopperDevice stopper;
    stopper.SetLength(0.3f);
    Render(EView::Front, &stopper);
    // The floor is at -0.5 in the view.
    EXPECT_NE(At(0.0, -0.35), 'K'); // the blade, 0.3 high, stands on the floor
    EXPECT_EQ(At(0.0, -0.1), 'K');
    stopper.SetStopperUp(0);
    stopper.TransferStep(0.05f, 0, nullptr); // stroke 0: down at once
    ASSERT_FLOAT_EQ(stopper.GetStopperPosition(), 0.0f);
    Render(EView::Front, &stopper);
    EXPECT_EQ(At(0.0, -0.35), 'K');
    EXPECT_NE(At(0.0, -0.65), 'K');
}

TEST_F(ConveyerDraw, StopperBladeIsDrawnInItsFirstColourWhateverItsConveyorDrewLast)
{
    CGLStopperDevice stopper; // a new blade is green
    stopper.SetLength(0.3f);
    glColor3f(0.0f, 0.0f, 1.0f); // the carrying surface its conveyor drew just before
    Render(EView::Front, &stopper);
    EXPECT_EQ(At(0.0, -0.35), 'G');
    stopper.SetColor1(1.0f, 1.0f, 0.0f);
    Render(EView::Front, &stopper);
    EXPECT_EQ(At(0.0, -0.35), 'Y');
}

TEST_F(ConveyerDraw, GuideDrawsAMarkerAtTheFarEndOrAtBothEndsWhenTwoWay)
{
    CGLRectifyDevice guide;
    guide.SetVisible(1);
    // In the turned view the markers stand at about x' = 0.02 and x' = 1.43, less the 0.7 shift;
    // they reach 0.15 above the floor (at -0.5 in the view), twice as high as the bar.
    auto marker = [&](double x)
    {
        for (double dx : {-0.04, -0.02, 0.0, 0.02, 0.04})
            if (At(x + dx, -0.38) != 'K')
                return true;
        return false;
    };
    Render(EView::Oblique, &guide);
    EXPECT_FALSE(marker(-0.68));
    EXPECT_TRUE(marker(0.73));
    EXPECT_FALSE(marker(0.0)); // the bar itself stays low
    guide.SetDirectionMode(1);
    Render(EView::Oblique, &guide);
    EXPECT_TRUE(marker(-0.68));
    EXPECT_TRUE(marker(0.73));
    // A hidden guide is drawn only while it is selected.
    guide.SetVisible(0);
    Render(EView::Oblique, &guide);
    EXPECT_FALSE(marker(-0.68));
    EXPECT_FALSE(marker(0.73));
    guide.SetSelected(1);
    Render(EView::Oblique, &guide);
    EXPECT_TRUE(marker(-0.68));
    EXPECT_TRUE(marker(0.73));
}

// A guide drawn after another element of the view shows in its own first colour, not in the
// colour the element before it left.
TEST_F(ConveyerDraw, AGuideShowsInItsFirstColourAfterAnotherElement)
{
    CGLRectifyDevice guide;
    guide.SetVisible(1);
    guide.SetColor1(0.0f, 1.0f, 0.0f);
    guide.SetLength(1.0f);
    guide.SetWidth(0.3f);
    guide.SetPosition(-0.5f, 0.0f, 1.0f); // beside the conveyor, not under it
    Render(EView::Top);                   // the yellow and blue conveyor
    guide.Draw(nullptr);
    glFinish();
    EXPECT_GT(Count('G', -kHalf, kHalf, -kHalf, kHalf), 20);
    EXPECT_EQ(Count('Y', -kHalf, kHalf, 0.8, kHalf) + Count('Y', -kHalf, kHalf, -kHalf, -0.8) +
                  Count('B', -kHalf, kHalf, 0.8, kHalf) + Count('B', -kHalf, kHalf, -kHalf, -0.8),
              0);
}

TEST_F(ConveyerDraw, TurnerAndGuideArePickedByTheirIds)
{
    CGLPartTurn turn(0.0f, 0.0f, 0.0f, "PART_TURN_00007", 7, nullptr);
    CGLRectifyDevice guide;
    guide.m_nId = 9;
    guide.SetVisible(1);
    for (CGLElement* pElement : {static_cast<CGLElement*>(&turn), static_cast<CGLElement*>(&guide)})
    {
        const std::set<unsigned> names = CapturePickNames([&] { Render(EView::Front, pElement); });
        EXPECT_TRUE(names.count(static_cast<unsigned>(pElement->m_nId))) << pElement->GetName();
        EXPECT_FALSE(names.count(0u)) << pElement->GetName(); // nothing drawn without a name
    }
}

// Seen from above a turner is a cross over a square in its first colour: a block half as long as
// the turner and a quarter as wide on each side, and one a quarter as long and half as wide at
// each end.
TEST_F(ConveyerDraw, TurnerIsACrossOverASquareSeenFromAbove)
{
    CGLPartTurn turn(0.0f, 0.0f, 0.0f, "PART_TURN_00007", 7, nullptr);
    turn.SetSize(1.6f, 0.8f, 0.3f);
    turn.SetColor1(0.0f, 1.0f, 0.0f);
    Render(EView::Top, &turn);
    struct Case
    {
        double x, y;
        char c;
    };
    for (const Case& c : {Case{0.0, 0.0, 'G'}, Case{0.75, 0.35, 'G'},  // the square
                          Case{0.9, 0.0, 'G'}, Case{-0.9, 0.0, 'G'},   // the end blocks
                          Case{0.9, 0.3, 'K'}, Case{1.05, 0.0, 'K'},   // beside and past them
                          Case{0.0, 0.45, 'G'}, Case{0.0, -0.45, 'G'}, // the side blocks
                          Case{0.6, 0.45, 'K'}, Case{0.0, 0.55, 'K'}})
    {
        SCOPED_TRACE(::testing::Message() << c.x << " " << c.y);
        EXPECT_EQ(At(c.x, c.y), c.c);
    }
    turn.SetSelected(1); // selected, it shows in the selection's light grey
    Render(EView::Top, &turn);
    EXPECT_EQ(At(0.9, 0.0), 'W');
}

TEST_F(ConveyerDraw, ChuteDrawsTheLoadsThatFitAndLeavesOutTheRest)
{
    CConveyerModel model;
    auto* pChute = model.Add(new CGLShootConveyer(0.0f, 0.0f, 0.0f, "A1", 0, &model.m_doc));
    pChute->SetColor1(1.0f, 1.0f, 0.0f);
    pChute->SetColor2(0.0f, 0.0f, 1.0f);
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(pChute->AddBox(model.AddLoad("L" + std::to_string(i))), 1);
    pChute->PackLoads(); // centres 0.8, 0.36, -0.08, -0.52, -0.96 and -1.4 from the middle
    Render(EView::Top, pChute);
    for (double x : {0.8, 0.36, -0.08, -0.52, -0.96})
        EXPECT_EQ(At(x, 0.0), 'G') << x;
    EXPECT_EQ(At(-1.4, 0.0), 'K'); // the sixth is not drawn
    EXPECT_EQ(At(1.3, 0.0), 'K');
}

// The measuring conveyor carries its loads on a row of rollers whatever its Form2: from above, its
// body block (in the gate colour, light grey) shows between them, where a flat belt hides it.
TEST_F(ConveyerDraw, MeasuringConveyorShowsItsRollersOverItsBodyBlock)
{
    CGLDimlo dimlo;
    dimlo.SetColor1(1.0f, 1.0f, 0.0f);
    dimlo.SetColor2(0.0f, 0.0f, 1.0f);
    dimlo.m_nShowMark1 = 0;
    ASSERT_EQ(dimlo.GetForm2(), 0); // the flat belt of a plain conveyor
    Render(EView::Top, &dimlo);
    EXPECT_GT(Count('B', -0.5, -0.1, -0.1, 0.1), 0); // the rollers
    EXPECT_GT(Count('W', -0.5, -0.1, -0.1, 0.1), 0); // the block between them
    m_conv.m_fLength = 1.2f;
    m_conv.m_fWidth = 0.9f;
    Render(EView::Top);
    EXPECT_EQ(Count('W', -0.5, -0.1, -0.1, 0.1), 0); // a plain conveyor's belt hides its frame
}

TEST_F(ConveyerDraw, MeasuringConveyorShowsItsArrowWhileSelectedOrSwitchedOn)
{
    CGLDimlo dimlo;
    dimlo.m_nShowMark1 = 0;
    // The arrow runs along the belt's middle from the gate's beam toward the exit end.
    auto arrowPixels = [&] { return Count('R', 0.05, 0.35, -0.12, 0.12); };
    Render(EView::Top, &dimlo);
    EXPECT_EQ(arrowPixels(), 0);
    dimlo.SetSelected(1);
    Render(EView::Top, &dimlo);
    EXPECT_GT(arrowPixels(), 0);
    dimlo.SetSelected(0);
    dimlo.m_nShowMark1 = 1;
    Render(EView::Top, &dimlo);
    EXPECT_GT(arrowPixels(), 0);
}

// The gate's post stands in the third colour until the host has answered ready, then in the
// ready colour (green by default), and goes back with the next run reset.
TEST_F(ConveyerDraw, MeasuringConveyorPostShowsWhetherTheHostIsReady)
{
    const std::string strFolder = qpath::CreateTempFolder("dimlo_draw");
    {
        CScopedCurrentFolder current(strFolder); // its communication log goes there
        CPtyHost host(43);
        CConveyerModel model;
        auto* pDimlo = model.Add(new CGLDimlo(0.0f, 0.0f, 0.0f, "DIMLO_1", 0, &model.m_doc));
        pDimlo->SetPortNumber(42);
        pDimlo->SetColor3(0.0f, 0.0f, 1.0f);
        pDimlo->m_nShowMark1 = 0;
        // Screen y = height - 0.5: the post between 1.0 and 1.3 high, above the belt.
        auto post = [&](char c) { return Count(c, -0.06, 0.06, 0.5, 0.8); };
        model.Step();
        Render(EView::Front, pDimlo);
        EXPECT_GT(post('B'), 0);
        EXPECT_EQ(post('G'), 0);
        host.Send(std::string{2, 'b', '3', '1', 3});
        model.Step();
        ASSERT_TRUE(pDimlo->IsDeviceReady());
        Render(EView::Front, pDimlo);
        EXPECT_GT(post('G'), 0);
        EXPECT_EQ(post('B'), 0);
        pDimlo->ResetForRun();
        Render(EView::Front, pDimlo);
        EXPECT_GT(post('B'), 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(strFolder, ec);
}

// The insert belt the editor puts on a conveyor shows as a thin bar along each side of it, over
// the conveyor's length, wherever the conveyor stands and however wide it is.
TEST_F(ConveyerDraw, AnInsertBeltShowsItsSideBarsAlongItsConveyor)
{
    CQoremuDoc doc;
    CGLElement* pConveyor = doc.PlaceElementOfClass("CGLConveyer", "STRAIGHT_CONVEYER_");
    ASSERT_NE(pConveyor, nullptr);
    pConveyor->SetPosition(0.0f, 0.0f, 0.0f);
    pConveyor->m_fLength = 2.0f;
    pConveyor->m_fWidth = 2.4f; // bars W / 15 = 0.16 wide, from 1.2 to 1.36 off the centre line
    pConveyor->SetColor1(1.0f, 1.0f, 0.0f);
    pConveyor->SetColor2(0.0f, 0.0f, 1.0f);
    pConveyor->m_nShowMark1 = 0; // its red arrow
    auto bars = [&](double y0, double y1) { return Count('R', -0.8, 0.8, y0, y1); };
    Render(EView::Top, pConveyor);
    ASSERT_EQ(bars(-1.34, -1.22) + bars(1.22, 1.34), 0);

    doc.SelectElement(pConveyor);
    ASSERT_TRUE(doc.OnCreationCommand(33236));
    auto* pBelt = dynamic_cast<CGLInsertBelt*>(doc.GetElements().back());
    ASSERT_NE(pBelt, nullptr);
    pBelt->SetColor1(1.0f, 0.0f, 0.0f);
    Render(EView::Top, pConveyor);
    EXPECT_GT(bars(1.22, 1.34), 20);
    EXPECT_GT(bars(-1.34, -1.22), 20);
    EXPECT_EQ(Count('R', 1.1, 1.4, -1.5, 1.5) + Count('R', -1.4, -1.1, -1.5, 1.5), 0)
        << "no longer than the conveyor";
    EXPECT_EQ(Count('R', -0.8, 0.8, -1.1, 1.1), 0) << "nothing over the conveyor itself";

    // Deleted, the belt leaves its conveyor; the undo puts it back; it goes with its conveyor.
    const std::size_t nElements = doc.GetElementCount();
    doc.ClearSelection();
    doc.SelectElement(pBelt);
    doc.OnDelete();
    Render(EView::Top, pConveyor);
    EXPECT_EQ(bars(1.22, 1.34) + bars(-1.34, -1.22), 0);
    ASSERT_TRUE(doc.Undo());
    Render(EView::Top, pConveyor);
    EXPECT_GT(bars(1.22, 1.34), 20);
    doc.ClearSelection();
    doc.SelectElement(pConveyor);
    doc.OnDelete();
    EXPECT_EQ(doc.GetElementCount(), nElements - 2);
    doc.CloseDocument();
}
