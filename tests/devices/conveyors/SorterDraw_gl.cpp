#include "ConveyerTestKit.h"
#include "TopViewKit.h"
#include "devices/conveyors/GLCompactSorter.h"
#include "devices/conveyors/GLCurveCompactSorter.h"
#include "devices/conveyors/GLInputSection.h"
#include "devices/conveyors/GLSorterInputSection.h"
#include "devices/loads/GLTray.h"
#include "geometry/GLSolids.h"
#include "tests/support/GlFeedback.h"
#include "tests/support/RecordingViewServices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Sections and the sorter seen from above; screen y is model -Z.
class SectionDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
        m_section.SetColor1(1.0f, 1.0f, 0.0f);
        m_section.SetColor2(0.0f, 0.0f, 1.0f);
        m_section.m_nShowMark1 = 0;
        m_section.m_fRotationZ = 0.0f; // its length along the view's x
    }
    void TearDown() override { m_section.m_pHeldObject1 = nullptr; }
    CGLInputSection m_section;
    CTestLoad m_load{"L", 0.4f};
};

// A yellow straight section fLength long from x = -fLength / 2 with a red tray at fAlong, made at
// the tray height the tray commands give (on the track's top).
class SorterWithTray : public ::testing::Test
{
protected:
    void Build(float fLength, float fAlong)
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
        m_sorter.SetLength(fLength);
        m_sorter.SetLocalX(-fLength / 2.0f);
        m_sorter.SetColor1(1.0f, 1.0f, 0.0f);
        m_tray.SetColor2(1.0f, 0.0f, 0.0f);
        m_tray.m_fPositionZ = 0.1f;
        ASSERT_EQ(m_sorter.PlaceTray(&m_tray, fAlong), 1);
    }
    void TearDown() override
    {
        m_tray.m_pHeldObject1 = nullptr;
        m_sorter.m_WorkList.clear();
    }
    CGLCompactSorter m_sorter;
    CGLTray m_tray;
};
} // namespace

TEST_F(SectionDraw, LiftDeckFormsAndTheHeldLoad)
{
    CTopView view(1.0);
    m_section.SetAction(1);
    view.Render(m_section);
    EXPECT_EQ(view.At(0.2, 0.3), 'B'); // the plate
    m_section.m_pHeldObject1 = &m_load;
    m_load.SetPlacedDevice(0);
    view.Render(m_section);
    EXPECT_EQ(view.At(0.0, 0.0), 'G');
    EXPECT_EQ(view.At(0.2, 0.3), 'B');
    m_section.SetDeckForm(1); // no deck: the lift posts and the frame show below
    m_section.m_nForm = 2;    // and no legs or frame
    view.Render(m_section);
    EXPECT_EQ(view.At(0.2, 0.3), 'K');
    EXPECT_EQ(view.At(0.39, 0.0), 'Y'); // a lift post at 0.3 of the length
    EXPECT_EQ(view.At(0.0, 0.0), 'G');
}

// In double mode the first place's load stands beside the second's, 0.1 from the centre, and
// the second's ends at the centre, both on the deck; one riding to a car is not drawn here.
TEST_F(SectionDraw, DoubleModeShowsBothLoadsSideBySideOnTheDeck)
{
    CTestLoad second("L2", 0.4f);
    second.SetColor1(1.0f, 0.0f, 0.0f);
    second.SetPlacedDevice(0);
    m_load.SetPlacedDevice(0);
    m_section.SetDoubleMode(1);
    m_section.m_pHeldObject1 = &m_load;
    m_section.m_pHeldObject2 = &second;
    const CTopView view(1.0);
    view.Render(m_section);
    EXPECT_EQ(view.At(0.3, 0.0), 'G');  // 0.1 .. 0.5
    EXPECT_EQ(view.At(0.05, 0.0), 'B'); // the plate between them
    EXPECT_EQ(view.At(-0.2, 0.0), 'R'); // -0.4 .. 0
    view.RenderSide(m_section);
    EXPECT_EQ(view.At(0.3, 0.45), 'G'); // from the deck top (0.3) up
    EXPECT_EQ(view.At(-0.2, 0.45), 'R');
    EXPECT_NE(view.At(-0.2, 0.65), 'R');
    m_load.SetPlacedDevice(1); // riding to a car: the track draws it in the world
    view.Render(m_section);
    EXPECT_NE(view.At(0.3, 0.0), 'G');
    EXPECT_EQ(view.At(-0.2, 0.0), 'R');
    m_section.m_pHeldObject2 = nullptr;
}

TEST_F(SectionDraw, BarCarriageAtTheStartOfItsRail)
{
    CTopView view(2.5);
    m_section.SetAction(2);
    m_section.SetBarLength(4.0f);
    m_section.m_pHeldObject1 = &m_load;
    view.Render(m_section);
    EXPECT_EQ(view.At(1.5, 0.48), 'B'); // the rails, 0.8 of the width apart
    EXPECT_EQ(view.At(1.5, -0.48), 'B');
    EXPECT_EQ(view.At(1.5, 0.0), 'K');
    EXPECT_EQ(view.At(-1.35, 0.0), 'G'); // the load on the carriage at the rail's start
    EXPECT_EQ(view.At(-1.35, 0.4), 'Y'); // the carriage's deck box
}

TEST_F(SorterWithTray, TrackWithItsTraysAndTheirLoads)
{
    ASSERT_NO_FATAL_FAILURE(Build(2.0f, 1.5f)); // the tray at x 0.5 of the view
    CTopView view(1.5);
    CGLCompactSorter& sorter = m_sorter;
    CGLTray& tray = m_tray;
    view.Render(sorter);
    EXPECT_EQ(view.At(-0.5, 0.0), 'Y');  // the track
    EXPECT_EQ(view.At(-0.5, 0.14), 'K'); // beside the narrow track
    EXPECT_EQ(view.At(0.5, 0.0), 'R');   // the tray on top
    EXPECT_EQ(view.At(0.5, 0.14), 'R');  // wider than the track
    CTestLoad load("L", 0.1f);
    load.m_fWidth = 0.1f;
    ASSERT_EQ(tray.AddBox(&load), 1);
    view.Render(sorter);
    EXPECT_EQ(view.At(0.5, 0.0), 'G');
    EXPECT_EQ(view.At(0.5, 0.14), 'R');
}

// Seen from the side, a tray made at the tray height stands on the track's top: the section
// draws it at its own height, not lifted by the track's height again.
TEST_F(SorterWithTray, ATrayStandsOnTheTrackAtItsOwnHeight)
{
    ASSERT_NO_FATAL_FAILURE(Build(0.8f, 0.4f)); // the tray at the track's Height, 0.1
    m_sorter.m_nShowMark2 = 0;
    CTopView view(0.5);
    view.RenderSide(m_sorter);
    EXPECT_EQ(view.At(-0.3, 0.05), 'Y'); // the track body, 0 to 0.1 high
    EXPECT_EQ(view.At(0.0, 0.11), 'R');  // the tray, 0.08 to 0.12 high
    EXPECT_EQ(view.At(0.0, 0.2), 'K');   // nothing floats above it
}

TEST(SorterDraw, LeftCurveCarriesItsTraysAlongTheArc)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CTopView view(2.5);
    CGLLeftCurveCompactSorter curve; // radius 2, a quarter circle
    curve.SetLocalX(-1.5f);
    curve.m_fPositionY = 1.0f; // the arc's centre at (-1.5, -1)
    curve.SetColor1(1.0f, 1.0f, 0.0f);
    curve.m_nShowMark2 = 0;
    CGLTray tray;
    tray.SetColor2(1.0f, 0.0f, 0.0f);
    tray.m_fPositionZ = 0.1f;                                     // standing on the track's top
    ASSERT_EQ(curve.PlaceTray(&tray, curve.m_fLength / 3.0f), 1); // 30 degrees round
    view.Render(curve);
    EXPECT_EQ(view.At(0.232, 0.0), 'Y');   // the track 60 degrees round
    EXPECT_EQ(view.At(-0.5, 0.0), 'K');    // inside the bend, on the chord
    EXPECT_EQ(view.At(-0.5, -0.732), 'R'); // the tray
    curve.m_WorkList.clear();
}

TEST(SorterDraw, AConveyorInletIsAWedgeMeetingTheLineAtItsAngle)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CTopView view(0.5);
    CGLCompactSorter sorter;
    sorter.SetLength(1.0f);
    sorter.SetLocalX(-0.5f);
    sorter.m_nShowMark1 = sorter.m_nShowMark2 = 0;
    CGLSorterInputSection inlet(0.5f, 0.0f, 0.3f, "IN", 0, nullptr, &sorter);
    inlet.SetInputMode(CGLSorterInputSection::MODE_CONVEYORS);
    inlet.SetInputAngle(45.0f);
    ASSERT_EQ(sorter.AttachInputSection(&inlet), 1);
    view.Render(sorter);
    EXPECT_EQ(view.At(-0.05, -0.35), 'B');
    EXPECT_EQ(view.At(0.05, -0.25), 'K'); // beyond the long edge
    inlet.SetInputAngle(0.0f);            // a wedge of no angle would be endless
    EXPECT_FLOAT_EQ(inlet.GetInputAngle(), 0.0001f);
    view.Render(sorter);
    sorter.OnElementDeleted(&inlet);
}

// A worker-fed inlet is a box as long as the inlet, its Height high and its Width deep, lowered
// by its sorter's height; an inlet without a sorter, or of Form 4, draws nothing.
TEST(SorterDraw, AWorkerInletIsABoxLoweredByItsSortersHeight)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CGLCompactSorter sorter;
    sorter.SetHeight(0.7f);
    CGLSorterInputSection inlet;
    inlet.SetInputMode(CGLSorterInputSection::MODE_WORKERS);
    inlet.SetLength(0.5f);
    inlet.SetWidth(0.3f);
    auto boxes = [&inlet]
    { return GroupBoxes(GroupFaces(CGlFeedback::Capture([&inlet] { inlet.Draw(nullptr); }))); };
    EXPECT_TRUE(boxes().empty()); // no sorter
    inlet.m_pParentDevice = &sorter;
    const auto drawn = boxes();
    ASSERT_EQ(drawn.size(), 1u);
    const SBoxBounds& b = drawn[0];
    EXPECT_NEAR(b.hi[0] - b.lo[0], 0.5, 1e-4);
    EXPECT_NEAR(b.lo[1], -0.7, 1e-4);
    EXPECT_NEAR(b.hi[1] - b.lo[1], 0.2, 1e-4);
    EXPECT_NEAR(b.hi[2] - b.lo[2], 0.3, 1e-4);
    inlet.m_nForm = 4;
    EXPECT_TRUE(boxes().empty());
    inlet.m_pParentDevice = nullptr;
}

// A raised lift: both posts stand 0.05 of the height above the deck and are as high as the lift
// position; the deck plate stays on the section's top.
TEST(SectionLift, PostsRiseFromTheDeckWhichStaysDown)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    struct CRaised : CGLInputSection
    {
        void Raise(float f) { m_fLiftPosition = f; } // where a run leaves the lift
    } section;
    section.Raise(0.2f);
    section.m_fRotationZ = 0.0f; // its length along x
    section.SetAction(1);
    section.m_nForm = 2; // no legs or frame
    section.m_nShowMark1 = 0;
    const double H = section.GetHeight(), L = section.GetLength();
    int nPosts = 0, nPlates = 0;
    for (const SBoxBounds& b :
         GroupBoxes(GroupFaces(CGlFeedback::Capture([&section] { section.Draw(nullptr); }))))
    {
        if (std::abs(b.hi[0] - b.lo[0] - 0.05 * L) < 1e-4)
        {
            ++nPosts;
            EXPECT_NEAR(b.lo[1], 1.05 * H, 1e-4);
            EXPECT_NEAR(b.hi[1] - b.lo[1], 0.2, 1e-4);
            EXPECT_NEAR(std::abs((b.lo[0] + b.hi[0]) / 2.0), 0.3 * L, 1e-4);
        }
        if (std::abs(b.hi[0] - b.lo[0] - L) < 1e-4)
        {
            ++nPlates;
            EXPECT_NEAR(b.hi[1], H, 1e-4);
        }
    }
    EXPECT_EQ(nPosts, 2);
    EXPECT_EQ(nPlates, 1);
}

// A quarter-circle left curve of radius 2 draws its track as 90 x 0.2 = 18 steps: 19 boxes
// tangent to the arc every 5 degrees, the first from the start and the last up to the end, so
// that both end faces meet the neighbouring sections square.
TEST(SorterDraw, CurveTrackBoxesEndSquareAtBothPorts)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CGLLeftCurveCompactSorter curve;
    curve.m_nShowMark2 = 0; // no arrow
    const std::vector<SBoxBounds> aBoxes =
        GroupBoxes(GroupFaces(CGlFeedback::Capture([&curve] { curve.Draw(nullptr); })));
    ASSERT_EQ(aBoxes.size(), 19u);
    const double W = curve.m_fWidth, H = curve.m_fHeight;
    const double l = curve.GetLength() / 36.0, k = W * std::sin(3.14159265358979 / 18.0) / 2.0;
    const SBoxBounds& first = aBoxes.front();
    EXPECT_NEAR(first.lo[0], 0.0, 1e-4); // the start face at the inlet port
    EXPECT_NEAR(first.hi[0], k + l, 1e-4);
    EXPECT_NEAR(first.lo[1], 0.0, 1e-4);
    EXPECT_NEAR(first.hi[1], H, 1e-4);
    EXPECT_NEAR(first.lo[2], -W / 2.0, 1e-4);
    EXPECT_NEAR(first.hi[2], W / 2.0, 1e-4);
    const SBoxBounds& last = aBoxes.back(); // turned by 90 degrees: runs along -Z to (2, H, -2)
    EXPECT_NEAR(last.lo[2], -2.0, 1e-4);
    EXPECT_NEAR(last.hi[2], -2.0 + l, 1e-4);
    EXPECT_NEAR(last.lo[0], 2.0 - W / 2.0, 1e-4);
    EXPECT_NEAR(last.hi[0], 2.0 + W / 2.0, 1e-4);
}

// A tray is drawn level against its section's slope as the section stands when drawn: a section
// tilted after its tray was placed (in the editor, or while its chain stands stopped) shows the
// tray as one placed after the tilt.
TEST(SorterDraw, ATrayFollowsItsSectionsTiltAsItStandsNow)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CTopView view(1.5);
    auto render = [&view](bool bTiltFirst)
    {
        CGLCompactSorter sorter;
        sorter.SetLength(2.0f);
        sorter.SetLocalX(-1.0f);
        sorter.SetColor1(1.0f, 1.0f, 0.0f);
        sorter.m_nShowMark2 = 0;
        CGLTray tray;
        tray.m_fLength = 0.8f;
        tray.SetColor1(0.0f, 0.0f, 1.0f);
        tray.SetColor2(1.0f, 0.0f, 0.0f);
        tray.m_fPositionZ = 0.1f;
        if (bTiltFirst)
            sorter.m_fRotationY = 30.0f;
        EXPECT_EQ(sorter.PlaceTray(&tray, 0.6f), 1);
        sorter.m_fRotationY = 30.0f;
        view.RenderSide(sorter);
        std::string strPixels;
        for (int i = -30; i <= 30; ++i)
            for (int j = -30; j <= 30; ++j)
                strPixels += view.At(i * 0.05, j * 0.05);
        sorter.m_WorkList.clear();
        return strPixels;
    };
    const std::string strPlacedOnTheSlope = render(true);
    ASSERT_NE(strPlacedOnTheSlope.find('B'), std::string::npos); // the tray is in sight
    EXPECT_EQ(render(false), strPlacedOnTheSlope);
}

// A section's track takes the element's state colour: highlighted as a neighbour it shows the
// highlight's colour, selected the selection's grey, and Color1 otherwise; the curve too, which
// sets its Color1 again for its track.
TEST(SorterDraw, TheTrackShowsTheSelectionAndHighlightColours)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CGLCompactSorter straight;
    straight.SetLength(2.0f);
    straight.SetLocalX(-1.0f);
    CGLLeftCurveCompactSorter curve; // radius 2, a quarter circle round (-1.5, -1)
    curve.SetLocalX(-1.5f);
    curve.m_fPositionY = 1.0f;
    struct SCase
    {
        const char* pszName;
        CGLCompactSorter* pSection;
        double x;
    };
    for (const SCase& c : {SCase{"straight", &straight, -0.5}, SCase{"left curve", &curve, 0.232}})
    {
        SCOPED_TRACE(c.pszName);
        CGLCompactSorter& section = *c.pSection;
        section.SetColor1(0.0f, 0.0f, 1.0f);
        section.m_nShowMark2 = 0; // no arrow over the track
        CTopView view(2.5);
        view.Render(section);
        EXPECT_EQ(view.At(c.x, 0.0), 'B');
        section.SetHighlight(2); // a downstream neighbour: yellow
        view.Render(section);
        EXPECT_EQ(view.At(c.x, 0.0), 'Y');
        section.SetHighlight(0);
        section.SetSelected(1);
        view.Render(section);
        EXPECT_EQ(view.At(c.x, 0.0), '?'); // the selection's grey
        section.SetSelected(0);
    }
}

// With TrackVisible and ArrowVisible off a section shows neither its track nor its arrow, unless
// the view shows every element (its show-hidden-elements option): then it shows both, the
// curve as the straight section.
TEST(SorterDraw, TrackAndArrowSwitchedOffShowWhileTheViewShowsEveryElement)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CGLCompactSorter straight;
    straight.SetLength(2.0f);
    straight.SetLocalX(-1.0f);
    CGLLeftCurveCompactSorter curve; // radius 2, a quarter circle round (-1.5, -1)
    curve.SetLocalX(-1.5f);
    curve.m_fPositionY = 1.0f;
    CRecordingViewServices services;
    SetElementViewServicesResolver(&ResolveRecordingView);
    // Lit as the program's views are: the curve draws its track after the arrow, which leaves
    // lighting on.
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    struct SCase
    {
        const char* pszName;
        CGLCompactSorter* pSection;
        double x; // a point of the track beyond the arrow's reach
    };
    for (const SCase& c : {SCase{"straight", &straight, 0.5}, SCase{"left curve", &curve, 0.232}})
    {
        SCOPED_TRACE(c.pszName);
        CGLCompactSorter& section = *c.pSection;
        section.SetColor1(0.0f, 0.0f, 1.0f);
        CTopView view(2.5);
        struct SShow
        {
            int bTrack, bArrow;
            bool bShowAll, bTrackDrawn, bArrowDrawn;
        };
        for (const SShow& s : {SShow{0, 0, false, false, false}, SShow{0, 0, true, true, true},
                               SShow{1, 0, false, true, false}, SShow{0, 1, false, false, true},
                               SShow{1, 1, false, true, true}})
        {
            SCOPED_TRACE(::testing::Message() << "track " << s.bTrack << " arrow " << s.bArrow
                                              << " show all " << s.bShowAll);
            section.m_nShowMark1 = s.bTrack;
            section.m_nShowMark2 = s.bArrow;
            services.m_bShowHidden = s.bShowAll;
            view.Render(section, services.AsView());
            EXPECT_EQ(view.At(c.x, 0.0) == 'B', s.bTrackDrawn);
            EXPECT_EQ(view.Count('R') > 0, s.bArrowDrawn);
        }
    }
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHT0);
    SetElementViewServicesResolver(nullptr);
}

// The views cull back faces: both wings of a tray face outwards, so from above each shows its
// top, reaching one eighth of the length beyond its end, and with the front faces culled instead
// its bottom.
TEST(SorterDraw, BothWingsOfATrayFaceOutwards)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CGLTray tray;
    tray.m_fLength = 0.8f;
    tray.m_fWidth = 0.8f;
    tray.SetColor1(1.0f, 0.0f, 0.0f);
    tray.SetColor2(0.0f, 0.0f, 1.0f);
    CTopView view(1.0);
    for (const GLenum eCulled : {GL_BACK, GL_FRONT})
    {
        glEnable(GL_CULL_FACE);
        glCullFace(eCulled);
        view.Render(tray);
        glDisable(GL_CULL_FACE);
        const char* pszFace = eCulled == GL_BACK ? "top" : "bottom";
        EXPECT_EQ(view.At(-0.05, -0.4), 'R') << "near wing's " << pszFace;
        EXPECT_EQ(view.At(0.85, -0.4), 'R') << "far wing's " << pszFace;
        EXPECT_EQ(view.At(-0.15, -0.4), 'K') << "beyond the near wing";
        EXPECT_EQ(view.At(0.95, -0.4), 'K') << "beyond the far wing";
    }
}

// With the frames-only display a tray shows the outlines of its body and mat, but no wings:
// nothing is drawn beyond either end, while the filled tray reaches out there at both.
TEST(SorterDraw, AnOutlinedTrayHasNoWings)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CGLTray tray;
    tray.m_fLength = 0.8f;
    tray.m_fWidth = 0.8f;
    tray.SetColor1(1.0f, 0.0f, 0.0f);
    tray.SetColor2(1.0f, 0.0f, 0.0f);
    CTopView view(1.0);
    for (const bool bOutline : {false, true})
    {
        SetOutlineDisplay(bOutline);
        view.Render(tray);
        SetOutlineDisplay(false);
        const int nNear = view.CountIn('R', -0.095, -0.015, -0.75, -0.05);
        const int nFar = view.CountIn('R', 0.815, 0.895, -0.75, -0.05);
        if (bOutline)
        {
            EXPECT_EQ(nNear, 0) << "beyond the near end";
            EXPECT_EQ(nFar, 0) << "beyond the far end";
            EXPECT_GT(view.CountIn('R', 0.0, 0.8, -0.8, 0.0), 0) << "the body's outline";
        }
        else
        {
            EXPECT_GT(nNear, 0) << "the near wing";
            EXPECT_GT(nFar, 0) << "the far wing";
        }
    }
}

// The attach side puts the trays beside the track: side 0 hangs them off its -Z edge, side 2
// off its +Z edge, side 1 (and a side out of range) centres them on it. Screen y is model -Z.
TEST_F(SorterWithTray, TheAttachSidePutsTheTraysBesideTheTrack)
{
    ASSERT_NO_FATAL_FAILURE(Build(2.0f, 1.5f)); // the tray at x 0.5 of the view
    struct
    {
        int nSide;
        char cCentre, cPlusY, cMinusY; // at screen y 0, +0.27 and -0.27
    } const aCases[] = {
        {0, 'Y', 'R', 'K'}, // the tray's middle at model z -(0.332 + 0.2) / 2
        {1, 'R', 'K', 'K'},
        {2, 'Y', 'K', 'R'},
        {7, 'R', 'K', 'K'}, // read as side 1
    };
    CTopView view(1.5);
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nSide);
        m_sorter.StoreAttachSide(c.nSide);
        view.Render(m_sorter);
        EXPECT_EQ(view.At(0.5, 0.0), c.cCentre);
        EXPECT_EQ(view.At(0.5, 0.27), c.cPlusY);
        EXPECT_EQ(view.At(0.5, -0.27), c.cMinusY);
        EXPECT_EQ(view.At(-0.5, 0.0), 'Y'); // the track stays where it is
    }
}

namespace
{
// The line segments a compact sorter section draws in the given colour.
std::vector<std::array<std::array<double, 3>, 2>> SorterSegmentsIn(const CGLCompactSorter& sorter,
                                                                   float r, float g, float b)
{
    std::vector<std::array<std::array<double, 3>, 2>> aSegments;
    for (const SFeedbackPrim& prim : CGlFeedback::Capture([&sorter] { sorter.Draw(nullptr); }))
        if (prim.m_kind == SFeedbackPrim::line && prim.m_aVertices.size() == 2)
        {
            const auto& c = prim.m_aVertices[0].c;
            if (std::abs(c[0] - r) < 0.02 && std::abs(c[1] - g) < 0.02 && std::abs(c[2] - b) < 0.02)
                aSegments.push_back({prim.m_aVertices[0].p, prim.m_aVertices[1].p});
        }
    return aSegments;
}
} // namespace

// The direction arrow is a red line arrow over the first third of the length, 0.01 above the
// track; the brace line runs in Color2 from the bottom of the start face to the top of the end;
// with TrackVisible and ArrowVisible off the section draws neither body nor arrow.
TEST(SorterDraw, ArrowBraceLineAndTheirDisplaySwitches)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CGLCompactSorter sorter;
    sorter.SetLength(3.0f); // Width 0.2 and Height 0.1 of a new section
    sorter.SetColor2(0.0f, 0.0f, 1.0f);
    sorter.m_nShowMark1 = 1;
    sorter.m_nShowMark2 = 1;
    sorter.SetBraceLine(1);

    const auto arrow = SorterSegmentsIn(sorter, 1.0f, 0.0f, 0.0f);
    ASSERT_EQ(arrow.size(), 3u) << "shaft and two head strokes";
    double x0 = 1e9, x1 = -1e9;
    for (const auto& s : arrow)
        for (const auto& p : s)
        {
            EXPECT_NEAR(p[1], 0.11, 1e-4); // H + 0.01
            x0 = std::min(x0, p[0]);
            x1 = std::max(x1, p[0]);
        }
    EXPECT_NEAR(x0, 0.0, 1e-4);
    EXPECT_NEAR(x1, 0.333 * 3.0, 1e-3);

    const auto brace = SorterSegmentsIn(sorter, 0.0f, 0.0f, 1.0f);
    ASSERT_EQ(brace.size(), 1u);
    EXPECT_NEAR(std::min(brace[0][0][0], brace[0][1][0]), 0.0, 1e-4);
    EXPECT_NEAR(std::max(brace[0][0][0], brace[0][1][0]), 3.0, 1e-4);
    EXPECT_NEAR(std::min(brace[0][0][1], brace[0][1][1]), 0.0, 1e-4); // the start face's foot
    EXPECT_NEAR(std::max(brace[0][0][1], brace[0][1][1]), 0.1, 1e-4); // the top at the end

    sorter.m_nShowMark1 = 0;
    sorter.m_nShowMark2 = 0;
    EXPECT_TRUE(CGlFeedback::Capture([&sorter] { sorter.Draw(nullptr); }).empty());
}

// A sloped section keeps its body level: its end faces stay vertical and its top runs from the
// start of the section to its end along the slope.
TEST(SorterDraw, ASlopedTrackBodyHasVerticalEndFaces)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CGLCompactSorter sorter;
    sorter.SetLength(2.0f);
    sorter.m_nShowMark1 = 1;
    sorter.m_nShowMark2 = 0;
    sorter.m_fRotationY = 30.0f;
    int nEndFaces = 0;
    double dTopX = -1e9, dTopY = -1e9;
    for (const SFace& f : GroupFaces(CGlFeedback::Capture([&sorter] { sorter.Draw(nullptr); })))
    {
        if (std::abs(std::abs(f.n[0]) - 1.0) < 1e-3)
        {
            ++nEndFaces;
            double y0 = 1e9, y1 = -1e9;
            for (const auto& p : f.aCorners)
            {
                y0 = std::min(y0, p[1]);
                y1 = std::max(y1, p[1]);
            }
            EXPECT_NEAR(y1 - y0, 0.1, 1e-4) << "an end face stands the height H upright";
        }
        for (const auto& p : f.aCorners)
            if (p[0] > dTopX + 1e-6 || (std::abs(p[0] - dTopX) < 1e-6 && p[1] > dTopY))
            {
                dTopX = p[0];
                dTopY = p[1];
            }
    }
    EXPECT_EQ(nEndFaces, 2);
    const double a = 30.0 * 3.141592653589793 / 180.0;
    // The top's end: the section's start lifted by H and turned, then L along the slope.
    EXPECT_NEAR(dTopX, -0.1 * std::sin(a) + 2.0 * std::cos(a), 1e-3);
    EXPECT_NEAR(dTopY, 0.1 * std::cos(a) + 2.0 * std::sin(a), 1e-3);
}
