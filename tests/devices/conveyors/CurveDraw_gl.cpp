#include "ConveyerTestKit.h"
#include "TopViewKit.h"
#include "devices/conveyors/GLAccumConveyer.h"
#include "devices/conveyors/GLCurveConveyer.h"
#include "devices/conveyors/GLTurnConveyer.h"
#include "devices/conveyors/GLTurnCurveConveyer.h"
#include "devices/loads/Box.h"
#include "geometry/GLSolids.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"
#include "tests/support/RecordingViewServices.h"
#include "tests/support/TestDocServices.h"

#include <GL/gl.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace
{
constexpr double kDeg = 3.14159265358979323846 / 180.0;

class CurveDraw : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize)); }
    static void Paint(CGLElement& e)
    {
        e.SetColor1(1.0f, 1.0f, 0.0f); // guides, legs, zone marks, pusher: yellow
        e.SetColor2(0.0f, 0.0f, 1.0f); // deck and rollers: blue
        e.m_nShowMark1 = 0;            // no arrow
    }
};

// A point of a left-hand curve at radius rho and arc angle theta (degrees), on the screen.
void ArcScreenPoint(double rho, double theta, double& x, double& y)
{
    x = rho * std::cos(theta * kDeg);
    y = rho * std::sin(theta * kDeg);
}
} // namespace

TEST_F(CurveDraw, DefaultCurveDeckLiesBetweenItsRadiiAndLeavesTheCentreFree)
{
    CGLTurnCurveConveyer curve;
    Paint(curve);
    const CTopView view(2.5);
    view.Render(curve);
    double x = 0.0, y = 0.0;
    for (double theta : {10.0, 45.0, 80.0})
    {
        SCOPED_TRACE(theta);
        ArcScreenPoint(1.7, theta, x, y);
        EXPECT_EQ(view.At(x, y), 'B');
        ArcScreenPoint(1.9, theta, x, y);
        EXPECT_EQ(view.At(x, y), 'B');
        ArcScreenPoint(2.0, theta, x, y); // the outer guide
        EXPECT_EQ(view.At(x, y), 'Y');
        ArcScreenPoint(1.4, theta, x, y);
        EXPECT_EQ(view.At(x, y), 'K');
        ArcScreenPoint(2.2, theta, x, y);
        EXPECT_EQ(view.At(x, y), 'K');
    }
    EXPECT_EQ(view.At(0.0, 0.0), 'K'); // nothing at the arc's centre
    ArcScreenPoint(1.8, -20.0, x, y);  // nothing before the inlet
    EXPECT_EQ(view.At(x, y), 'K');
}

TEST_F(CurveDraw, FormsChooseRollersLoadsOnlyOrNothing)
{
    CGLTurnCurveConveyer curve;
    Paint(curve);
    const CTopView view(2.5);
    curve.SetForm(5); // rollers, no deck
    view.Render(curve);
    const auto alongCentreLine = [](int i, double& x, double& y)
    { ArcScreenPoint(1.8, -1.0 + i * 0.02, x, y); };
    EXPECT_EQ(view.CountRuns('B', 4600, alongCentreLine), 17);

    CTestLoad load("L");
    load.SetLocalX(curve.m_fLength / 2.0f);
    curve.m_WorkList.push_back(&load);
    curve.SetForm(6); // the loads only
    view.Render(curve);
    double x = 0.0, y = 0.0;
    ArcScreenPoint(1.8, 45.0, x, y);
    EXPECT_EQ(view.At(x, y), 'G');
    EXPECT_EQ(view.Count('B'), 0);
    EXPECT_EQ(view.Count('Y'), 0);

    curve.SetForm(7); // nothing
    view.Render(curve);
    EXPECT_EQ(view.Count('K'), kTopViewSize * kTopViewSize);
    curve.m_WorkList.clear();
}

TEST_F(CurveDraw, TurnConveyorDrawsItsLAndThePusherFollowsItsStroke)
{
    CGLRightTurnConveyer turn;
    Paint(turn);
    const CTopView view(1.5);
    view.Render(turn);
    // Screen y = -z: the inlet leg covers z 0..0.4, the side leg runs on to z = 0.7.
    EXPECT_EQ(view.At(-0.6, -0.1), 'B');
    EXPECT_EQ(view.At(0.0, -0.6), 'B');
    EXPECT_EQ(view.At(-0.6, -0.6), 'K');
    EXPECT_EQ(view.At(0.6, -0.2), 'K');
    EXPECT_EQ(view.At(0.0, -0.39), 'B'); // no pusher outside PLC drive mode

    turn.m_nControlWord |= CONVEYER_STATE_SIGNAL_DRIVEN;
    turn.m_fPusherPosition = 1.0f; // fully out: at the inlet leg's near edge
    view.Render(turn);
    EXPECT_EQ(view.At(0.0, -0.39), 'Y');
    turn.m_fPusherPosition = 0.0f;
    view.Render(turn);
    EXPECT_EQ(view.At(0.0, -0.39), 'B');
}

TEST_F(CurveDraw, TurnConveyorsBeltIsABeltRollersOrNothingByItsSecondForm)
{
    // Runs of the deck colour along each leg's centre line: one for the belt, one per roller
    // for the roller rows (rollers every 0.1), none without a carrying surface.
    struct Case
    {
        int nForm2;
        int nInletRuns, nSideRuns;
    };
    for (const Case& c : {Case{0, 1, 1}, Case{2, 7, 2}, Case{1, 0, 0}})
    {
        CGLRightTurnConveyer right;
        CGLLeftTurnConveyer left;
        for (CGLTurnConveyer* pTurn :
             {static_cast<CGLTurnConveyer*>(&left), static_cast<CGLTurnConveyer*>(&right)})
        {
            const bool bLeft = pTurn == &left;
            SCOPED_TRACE(testing::Message() << bLeft << " " << c.nForm2);
            Paint(*pTurn);
            pTurn->SetForm2(c.nForm2);
            const CTopView view(1.5);
            view.Render(*pTurn);
            // The inlet leg's centre line z = 0.2 from x = -0.95 to -0.25; the side leg's x = 0
            // from 0.25 to 0.45 past that line (screen y = -z).
            const auto inlet = [](int i, double& x, double& y)
            {
                x = -0.95 + i * 0.001;
                y = -0.2;
            };
            const auto side = [bLeft](int i, double& x, double& y)
            {
                x = 0.0;
                y = -0.2 + (bLeft ? 1.0 : -1.0) * (0.25 + i * 0.001);
            };
            EXPECT_EQ(view.CountRuns('B', 700, inlet), c.nInletRuns);
            EXPECT_EQ(view.CountRuns('B', 200, side), c.nSideRuns);
        }
    }
}

TEST_F(CurveDraw, TurnConveyorsInForm6ShowTheirFrameWithoutTheirBelt)
{
    CGLRightTurnConveyer right;
    CGLLeftTurnConveyer left;
    for (CGLTurnConveyer* pTurn :
         {static_cast<CGLTurnConveyer*>(&right), static_cast<CGLTurnConveyer*>(&left)})
    {
        SCOPED_TRACE(pTurn->GetShapeKind());
        Paint(*pTurn);
        pTurn->SetForm(6);
        const CTopView view(1.5);
        view.Render(*pTurn);
        int nBelt = 0, nFrame = 0;
        for (double x = -1.4; x <= 1.4; x += 0.02)
            for (double y = -1.4; y <= 1.4; y += 0.02)
            {
                const char c = view.At(x, y);
                nBelt += c == 'B' ? 1 : 0;
                nFrame += c == 'Y' ? 1 : 0;
            }
        EXPECT_EQ(nBelt, 0);
        EXPECT_GT(nFrame, 0);
    }
}

TEST_F(CurveDraw, ALoadAtTheTurnPointIsDrawnOnTheInletLegAndOnePastItOnTheSideLeg)
{
    // A load 0.6 long and 0.3 wide lies along x on the inlet leg and across it once turned.
    struct Case
    {
        bool bLeft;
        float x;                  // the load's position along the conveyor (turn point at 1.0)
        double dAlongY, dTurnedY; // screen y of a point of the lying load, of the turned one
        bool bTurned;
    };
    for (const Case& c :
         {Case{false, 1.0f, -0.2, -0.47, false}, Case{false, 1.05f, -0.2, -0.47, true},
          Case{true, 1.0f, -0.2, 0.1, false}, Case{true, 1.05f, -0.2, 0.1, true}})
    {
        SCOPED_TRACE(testing::Message() << c.bLeft << " " << c.x);
        CGLRightTurnConveyer right;
        CGLLeftTurnConveyer left;
        CGLTurnConveyer& turn = c.bLeft ? static_cast<CGLTurnConveyer&>(left) : right;
        Paint(turn);
        CTestLoad load("L", 0.6f);
        ASSERT_TRUE(turn.AddBox(&load));
        load.SetLocalX(c.x);
        const CTopView view(1.5);
        view.Render(turn);
        EXPECT_EQ(view.At(0.25, c.dAlongY) == 'G', !c.bTurned);
        EXPECT_EQ(view.At(0.0, c.dTurnedY) == 'G', c.bTurned);
        turn.m_WorkList.clear();
    }
}

TEST_F(CurveDraw, EachHandDrawsItsLoadsAtItsOwnHeightAboveTheBelt)
{
    // The frame a carried load is drawn in: its origin and its forward axis. Up to the turn
    // point (1.0) a load runs along the inlet leg from x = -T; past it, along the side leg. The
    // left turn lifts its loads 0.02 above the belt (Height 0.7), the right turn 0.013333334.
    struct CFrameRecordingLoad : CTestLoad
    {
        using CTestLoad::CTestLoad;
        mutable std::array<double, 16> m_aMatrix{};
        void Draw(CQoremuView*) const override
        {
            glGetDoublev(GL_MODELVIEW_MATRIX, m_aMatrix.data());
        }
    };
    struct Case
    {
        bool bLeft;
        float x;
        double ox, oy, oz; // the load frame's origin
        double fz;         // z of its forward axis (0 along the inlet leg)
    };
    for (const Case& c :
         {Case{true, 1.0f, -1.0, 0.72, 0.2, 0.0}, Case{true, 1.2f, 0.0, 0.72, 1.2, -1.0},
          Case{false, 1.0f, -1.0, 0.713333334, 0.2, 0.0},
          Case{false, 1.2f, 0.0, 0.713333334, -0.8, 1.0}})
    {
        SCOPED_TRACE(testing::Message() << c.bLeft << " " << c.x);
        CGLRightTurnConveyer right;
        CGLLeftTurnConveyer left;
        CGLTurnConveyer& turn = c.bLeft ? static_cast<CGLTurnConveyer&>(left) : right;
        CFrameRecordingLoad load("L");
        ASSERT_TRUE(turn.AddBox(&load));
        load.SetLocalX(c.x);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        turn.Draw(nullptr);
        const std::array<double, 16>& m = load.m_aMatrix;
        EXPECT_NEAR(m[12], c.ox, 1e-5);
        EXPECT_NEAR(m[13], c.oy, 1e-5);
        EXPECT_NEAR(m[14], c.oz, 1e-5);
        EXPECT_NEAR(m[2], c.fz, 1e-5);
        turn.m_WorkList.clear();
    }
}

TEST_F(CurveDraw, EachHandsPusherPlatePushesTowardsItsSideLeg)
{
    // The plate's face stands W/2 - 0.03 - (W - 0.03) x stroke from the inlet leg's centre line
    // on the side away from the side leg: the right turn's side leg runs to +z (screen -y), the
    // left turn's to -z. Its 0.02 thickness lies beyond the face, away from the side leg.
    struct Case
    {
        bool bLeft;
        float fStroke;
        double dPlateY, dMirrorY; // screen y of the plate and of where the other hand has it
    };
    for (const Case& c :
         {Case{false, 0.25f, -0.1125, -0.2875}, Case{false, 0.75f, -0.2975, -0.1025},
          Case{true, 0.25f, -0.2875, -0.1125}, Case{true, 0.75f, -0.1025, -0.2975}})
    {
        SCOPED_TRACE(testing::Message() << c.bLeft << " " << c.fStroke);
        CGLRightTurnConveyer right;
        CGLLeftTurnConveyer left;
        CGLTurnConveyer& turn = c.bLeft ? static_cast<CGLTurnConveyer&>(left) : right;
        Paint(turn);
        turn.m_nControlWord |= CONVEYER_STATE_SIGNAL_DRIVEN;
        turn.m_fPusherPosition = c.fStroke;
        const CTopView view(1.5);
        view.Render(turn);
        EXPECT_EQ(view.At(0.0, c.dPlateY), 'Y');
        EXPECT_EQ(view.At(0.0, c.dMirrorY), 'B');
    }
}

TEST_F(CurveDraw, EachHandsFrameOpensTheInletLegTowardsItsSideLeg)
{
    // Seen from above without its belt (Form 6), with the default legs 1.0 and 0.5 and width
    // 0.4: the inlet leg's rail on the side leg's side stops at x = -W/2 where the side leg
    // opens, the other one runs on to +W/2; the side leg's rails stand at x = -W/2 (exit end to
    // the inlet leg) and x = +W/2 (exit end across the whole inlet leg). The left turn's side
    // leg runs to -z, the right turn's is its mirror across the inlet leg's centre line.
    struct Probe
    {
        double x, z; // model point, given for the left turn
        char c;
    };
    const Probe aProbes[] = {
        {-0.6, 0.0, 'Y'},   // inlet rail on the side leg's side
        {0.0, 0.0, 'K'},    // ... stops where the side leg opens
        {-0.6, 0.4, 'Y'},   // the far inlet rail
        {0.1, 0.4, 'Y'},    // ... runs on past the corner to +W/2
        {-0.2, -0.15, 'Y'}, // the side leg's rail at -W/2
        {-0.2, 0.2, 'K'},   // ... ends at the inlet leg
        {0.2, -0.15, 'Y'},  // the side leg's rail at +W/2
        {0.2, 0.2, 'Y'},    // ... spans the inlet leg
        {0.0, -0.15, 'K'},  // no belt between them
        {0.2, 0.6, 'K'},    // nothing on the far side of the inlet leg
    };
    CGLRightTurnConveyer right;
    CGLLeftTurnConveyer left;
    for (CGLTurnConveyer* pTurn :
         {static_cast<CGLTurnConveyer*>(&left), static_cast<CGLTurnConveyer*>(&right)})
    {
        const bool bLeft = pTurn == &left;
        Paint(*pTurn);
        pTurn->SetForm(6);
        pTurn->m_bLegs = 1;
        const CTopView view(1.5);
        view.Render(*pTurn);
        for (const Probe& p : aProbes)
        {
            const double z = bLeft ? p.z : 0.4 - p.z;
            SCOPED_TRACE(testing::Message() << bLeft << " " << p.x << " " << z);
            EXPECT_EQ(view.At(p.x, -z), p.c); // screen y = -z
        }
    }
}

TEST_F(CurveDraw, TheRightTurnsFrameHookFollowsTheWholeFrameOnly)
{
    // A kind built on the right turn draws its frame extras once the frame is complete: not in
    // Form 1 (upper rails only), not in Form 2 (no frame), with or without legs otherwise.
    struct CCountingTurn : CGLRightTurnConveyer
    {
        mutable int m_nCalls = 0;
        mutable int m_nForced = -1, m_nMode = -1;
        void DrawFrameExtras(CQoremuView*, int bForced, int nMode) const override
        {
            ++m_nCalls;
            m_nForced = bForced;
            m_nMode = nMode;
        }
    };
    struct
    {
        int nForm;
        int bLegs;
        int nCalls;
    } const aCases[] = {{0, 1, 1}, {3, 1, 1}, {0, 0, 1}, {6, 1, 1},
                        {1, 1, 0}, {2, 1, 0}, {7, 1, 0}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nForm * 10 + c.bLegs);
        CCountingTurn turn;
        turn.SetForm(c.nForm);
        turn.m_bLegs = c.bLegs;
        turn.Draw(nullptr);
        EXPECT_EQ(turn.m_nCalls, c.nCalls);
        if (c.nCalls != 0)
        {
            EXPECT_EQ(turn.m_nForced, 0);
            EXPECT_EQ(turn.m_nMode, 1); // solid
        }
    }
}

TEST_F(CurveDraw, TurnConveyorArrowIsAnUnlitLWithAHeadAQuarterOfTheWidthEachWay)
{
    for (const bool bLeft : {false, true})
    {
        SCOPED_TRACE(bLeft);
        CGLRightTurnConveyer right;
        CGLLeftTurnConveyer left;
        CGLTurnConveyer& turn = bLeft ? static_cast<CGLTurnConveyer&>(left) : right;
        Paint(turn);
        turn.m_nShowMark1 = 1;
        const double T = turn.m_fStartLength, E = turn.m_fEndLength, W = turn.m_fWidth;
        const double y = turn.m_fHeight + 0.026666667;
        const double lz = (bLeft ? -2.0 : 2.0) * E / 3.0, head = (bLeft ? -W : W) / 4.0;
        std::vector<std::array<double, 3>> aEnds;
        for (const SFeedbackPrim& prim : CGlFeedback::Capture([&] { turn.Draw(nullptr); }))
            if (prim.m_kind == SFeedbackPrim::line)
                for (const SFeedbackVertex& v : prim.m_aVertices)
                {
                    EXPECT_EQ(v.n, (std::array<double, 3>{0, 0, 0})) << "drawn unlit";
                    aEnds.push_back(v.p);
                }
        // (the belt's centre line is z = W/2 in the element's frame)
        const std::array<double, 3> aWanted[] = {{-2.0 * T / 3.0, y, W / 2.0},
                                                 {0.0, y, W / 2.0 + lz},
                                                 {head, y, W / 2.0 + lz - head},
                                                 {-head, y, W / 2.0 + lz - head}};
        for (const auto& p : aWanted)
        {
            const bool bFound = std::any_of(aEnds.begin(), aEnds.end(),
                                            [&](const auto& q)
                                            {
                                                return std::fabs(q[0] - p[0]) < 1e-3 &&
                                                       std::fabs(q[1] - p[1]) < 1e-3 &&
                                                       std::fabs(q[2] - p[2]) < 1e-3;
                                            });
            EXPECT_TRUE(bFound) << p[0] << ", " << p[1] << ", " << p[2];
        }
    }
}

TEST_F(CurveDraw, AccumulationConveyorMarksTheEndOfEveryZone)
{
    CGLAccumConveyer accum;
    Paint(accum);
    accum.m_fLength = 0.3f; // zones of 0.1 m, marks at x = -0.05, 0.05 and 0.15
    const CTopView view(1.5, 10.0);
    const auto alongTheBelt = [](int i, double& x, double& y)
    {
        x = -1.2 + i * 0.005;
        y = 0.1;
    };
    view.Render(accum);
    EXPECT_EQ(view.CountRuns('Y', 440, alongTheBelt), 2); // up to x = 1.0 on the screen
    accum.m_bShowZoneMarks = 0;
    view.Render(accum);
    EXPECT_EQ(view.CountRuns('Y', 440, alongTheBelt), 0);
}

TEST_F(CurveDraw, AccumulationCurveMarksTheEndOfEveryZoneAlongTheArc)
{
    CGLAccumCurveConveyer accum; // left-hand
    Paint(accum);
    accum.SetRadius(0.5f);
    accum.m_fWidth = 0.2f; // the centre line at radius 0.4
    accum.OnParametersChanged();
    accum.m_nBoxCountDef = 3; // marks at 30, 60 and 90 degrees
    const CTopView view(0.7);
    const auto alongCentreLine = [](int i, double& x, double& y)
    { ArcScreenPoint(0.4, -5.0 + i * 0.1, x, y); };
    view.Render(accum);
    EXPECT_EQ(view.CountRuns('Y', 1000, alongCentreLine), 3);
    double x = 0.0, y = 0.0;
    ArcScreenPoint(0.4, 30.0, x, y);
    EXPECT_EQ(view.At(x, y), 'Y');
    ArcScreenPoint(0.4, 45.0, x, y);
    EXPECT_EQ(view.At(x, y), 'B');
    accum.m_bShowZoneMarks = 0;
    view.Render(accum);
    EXPECT_EQ(view.CountRuns('Y', 1000, alongCentreLine), 0);
}

TEST_F(CurveDraw, ZoneMarksOfATranslucentConveyorAreTranslucentToo)
{
    CGLAccumConveyer straight;
    CGLAccumCurveConveyer curve;
    for (CGLConveyer* p : {static_cast<CGLConveyer*>(&straight), static_cast<CGLConveyer*>(&curve)})
    {
        Paint(*p);
        p->SetTranslucency(1, 0.4f);
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        p->DrawZoneMarks(1);
        GLfloat af[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, af);
        EXPECT_EQ(std::vector<float>(af, af + 4), std::vector<float>({1.0f, 1.0f, 0.0f, 0.4f}));
    }
}

TEST_F(CurveDraw, DisplayListsHoldTheBodyAndGoWithTheCurve)
{
    CContextDoc doc;
    auto* pCurve = new CGLTurnCurveConveyer;
    pCurve->SetDocument(&doc);
    Paint(*pCurve);
    pCurve->SetDisplayListDirty(1);
    pCurve->BuildDisplayLists(0, 1);
    const GLuint nBase = pCurve->m_nDisplayList;
    ASSERT_NE(nBase, 0u);
    EXPECT_EQ(pCurve->IsDisplayListDirty(), 0);
    EXPECT_TRUE(glIsList(nBase) && glIsList(nBase + 1) && glIsList(nBase + 2));

    // The belt list draws the deck of the default curve between radii 1.6 and 2.0 (the list
    // builder's left hand bends towards -x).
    CGLTurnCurveConveyer blank;
    blank.SetForm(7); // draws nothing: only sets up the view
    const CTopView view(2.5);
    view.Render(blank);
    glColor3f(0.0f, 0.0f, 1.0f);
    glCallList(nBase);
    glFinish();
    double x = 0.0, y = 0.0;
    ArcScreenPoint(1.8, 45.0, x, y);
    EXPECT_NE(view.At(-x, y), 'K');
    EXPECT_EQ(view.At(0.0, 0.0), 'K');

    delete pCurve;
    EXPECT_FALSE(glIsList(nBase));
    EXPECT_EQ(doc.m_nMade, 1);
    EXPECT_EQ(doc.m_nReleased, 1);
}

TEST_F(CurveDraw, ARebuildFreesOnlyABlockThatStillExists)
{
    CContextDoc doc;
    CGLTurnCurveConveyer curve;
    curve.SetDocument(&doc);
    curve.BuildDisplayLists(0, 1);
    const GLuint nOld = curve.m_nDisplayList;
    ASSERT_NE(nOld, 0u);
    // The block is freed behind the curve's back and one of its names is taken by another list.
    glDeleteLists(nOld, 3);
    glNewList(nOld + 1, GL_COMPILE);
    glEndList();
    ASSERT_TRUE(glIsList(nOld + 1));

    curve.BuildDisplayLists(0, 1);
    EXPECT_TRUE(glIsList(nOld + 1)) << "the other owner's list survives the rebuild";
    EXPECT_TRUE(glIsList(curve.m_nDisplayList));

    // A block that exists is freed before the new one is made.
    const GLuint nSecond = curve.m_nDisplayList;
    curve.BuildDisplayLists(0, 1);
    if (curve.m_nDisplayList != nSecond)
    {
        EXPECT_FALSE(glIsList(nSecond));
    }
    glDeleteLists(nOld + 1, 1);
}

// Built as outlines, the walls keep their faces closed at the inlet: only the inner face of the
// inner wall turns to lines, every other strip (the end faces too) stays a filled strip.
TEST_F(CurveDraw, OutlinedListsCloseBothWallsAtTheInlet)
{
#if defined(__SANITIZE_ADDRESS__)
    // The software GL reads past a buffer of its own while it compiles these outline strips
    // into a list (the address sanitizer stops there, inside the driver); the release build
    // checks the drawing.
    GTEST_SKIP() << "the software GL's list compiler overruns its own buffer";
#endif
    CContextDoc doc;
    CGLTurnCurveConveyer curve; // radii 1.6 and 2.0, height 0.7
    curve.SetDocument(&doc);
    curve.SetLegs(0);
    curve.BuildDisplayLists(0, 0);
    const GLuint nBase = curve.m_nDisplayList;
    ASSERT_NE(nBase, 0u);

    // Looking along -z at the inlet plane z = 0, with everything behind it cut away.
    glViewport(0, 0, kTopViewSize, kTopViewSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2.1, -1.5, 0.6, 0.8, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLdouble aKeepFront[4] = {0.0, 0.0, 1.0, 0.001};
    glClipPlane(GL_CLIP_PLANE0, aKeepFront);
    glEnable(GL_CLIP_PLANE0);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1.0f, 1.0f, 1.0f);
    glCallList(nBase + 2);
    glFinish();
    glDisable(GL_CLIP_PLANE0);

    // Each wall's end face spans its radius +- Width/30 and the belt height -t/4 .. 3t/4.
    const double t = 0.07;
    for (double dRadius : {1.6, 2.0})
    {
        SCOPED_TRACE(dRadius);
        const int px = static_cast<int>((-dRadius + 2.1) / 0.6 * kTopViewSize);
        const int py = static_cast<int>((0.7 + t / 4.0 - 0.6) / 0.2 * kTopViewSize);
        unsigned char rgb[3] = {};
        CTestGlContext::ReadPixel(px, py, rgb);
        EXPECT_GT(rgb[0], 150);
    }
    glDeleteLists(nBase, 3);
    curve.m_nDisplayList = 0;
}

// The curve's frame list stands on leg pairs every 2.5 segments up to 12.5 when built solid;
// built as outlines, or in form 1, it stands on the pairs at the inlet and the outlet only.
TEST_F(CurveDraw, ListsStandOnTheEndLegsOnlyWhenOutlinedOrInFormOne)
{
#if defined(__SANITIZE_ADDRESS__)
    // The software GL's list compiler reads past a buffer of its own while it takes these lists.
    GTEST_SKIP() << "the software GL misreads its own memory compiling these lists";
#endif
    struct
    {
        int nForm, nSolid;
        bool bEvery; // legs every 2.5 segments, else at segments 0 and 13
    } const aCases[] = {{0, 0, false}, {1, 0, false}, {3, 0, false}, {0, 1, true}, {1, 1, false}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "form " << c.nForm << ", solid " << c.nSolid);
        CContextDoc doc;
        CGLTurnCurveConveyer curve; // radii 1.6 and 2.0, height 0.7, a quarter turn
        curve.SetDocument(&doc);
        curve.SetForm(c.nForm);
        curve.SetLegs(1);
        curve.BuildDisplayLists(0, c.nSolid);
        const GLuint nBase = curve.m_nDisplayList;
        ASSERT_NE(nBase, 0u);

        // From above, with the walls cut away: the legs stand below the belt, or above it in
        // the raised form 3.
        CGLTurnCurveConveyer blank;
        blank.SetForm(7); // draws nothing: only sets up the view
        const CTopView view(2.5);
        view.Render(blank);
        const GLdouble aBelow[4] = {0.0, -1.0, 0.0, 0.6}, aAbove[4] = {0.0, 1.0, 0.0, -0.8};
        glClipPlane(GL_CLIP_PLANE0, c.nForm == 3 ? aAbove : aBelow);
        glEnable(GL_CLIP_PLANE0);
        glColor3f(1.0f, 1.0f, 0.0f);
        glCallList(nBase + 2);
        glFinish();
        glDisable(GL_CLIP_PLANE0);
        for (double dSegment : {0.0, 2.5, 5.0, 7.5, 10.0, 12.5, 13.0})
            for (double dRadius : {1.6, 2.0})
            {
                SCOPED_TRACE(testing::Message()
                             << "segment " << dSegment << ", radius " << dRadius);
                double x = 0.0, y = 0.0;
                ArcScreenPoint(dRadius, dSegment * 90.0 / 13.0, x, y);
                const bool bLeg = c.bEvery ? dSegment != 13.0 : dSegment == 0.0 || dSegment == 13.0;
                EXPECT_EQ(view.CountIn('Y', -x - 0.04, -x + 0.04, y - 0.04, y + 0.04) > 0, bLeg);
            }
        glDeleteLists(nBase, 3);
        curve.m_nDisplayList = 0;
    }
}

TEST_F(CurveDraw, SelectedCurveShowsAPlateBeyondEachEndThatMeetsASlope)
{
    struct Case
    {
        int bSelected;
        float fInSlope, fOutSlope;
        char cInlet, cOutlet; // behind the inlet, beyond the outlet
    };
    for (const Case& c : {Case{1, 10.0f, 0.0f, '?', 'K'}, Case{1, 0.0f, -10.0f, 'K', '?'},
                          Case{1, 0.0f, 0.0f, 'K', 'K'}, Case{0, 10.0f, 10.0f, 'K', 'K'}})
    {
        SCOPED_TRACE(testing::Message() << c.bSelected << " " << c.fInSlope << " " << c.fOutSlope);
        CGLTurnCurveConveyer curve; // left-hand, 90 degrees, centre line at radius 1.8
        Paint(curve);
        curve.SetInputElevationAngle(c.fInSlope);
        curve.SetOutputElevationAngle(c.fOutSlope);
        curve.SetSelected(c.bSelected);
        const CTopView view(2.5);
        view.Render(curve);
        EXPECT_EQ(view.At(1.8, -0.25), c.cInlet);  // the inlet travels along -z: behind is +z
        EXPECT_EQ(view.At(-0.25, 1.8), c.cOutlet); // the outlet travels along -x
        EXPECT_EQ(view.At(1.8, -0.6), 'K');        // the plate is 0.5 long
    }
}

TEST_F(CurveDraw, PlainCurveCountsItsRollersByItsRadiusAndCarriesItsRailsHigher)
{
    CGLLeftTurnCurveConveyer plain; // radius 2, width 0.4, height 0.7, 90 degrees, legs on
    CGLTurnCurveConveyer turn;      // the same arc
    for (CGLElement* p : {static_cast<CGLElement*>(&plain), static_cast<CGLElement*>(&turn)})
        Paint(*p);
    const auto alongCentreLine = [](int i, double& x, double& y)
    { ArcScreenPoint(1.8, -1.0 + i * 0.02, x, y); };
    const CTopView view(2.5);
    plain.SetForm(5);
    view.Render(plain);
    EXPECT_EQ(view.CountRuns('B', 4600, alongCentreLine), 27); // (2 - 0.4) x 16.67 rollers
    turn.SetForm(5);
    view.Render(turn);
    EXPECT_EQ(view.CountRuns('B', 4600, alongCentreLine), 17); // by the arc's length

    // From the side, between the legs: the plain curve's lower rails have the guides' section
    // and lie 0.3 Height up; the turn curve's stringers stand at 0.2 Height.
    const CTopView side(1.0);
    plain.SetForm(0);
    side.RenderSide(plain);
    EXPECT_EQ(side.At(0.85, 0.223), 'Y');
    EXPECT_EQ(side.At(0.85, 0.14), 'K');
    turn.SetForm(0);
    side.RenderSide(turn);
    EXPECT_EQ(side.At(0.85, 0.223), 'K');
    EXPECT_EQ(side.At(0.85, 0.14), 'Y');
}

// Form 2 of the plain curve is the bare belt: seen from the side, the inlet's outer leg (radius 2,
// from the floor up to the belt) is gone, the belt stays.
TEST_F(CurveDraw, PlainCurveInForm2DrawsTheBeltWithoutLegs)
{
    CGLLeftTurnCurveConveyer plain;
    Paint(plain);
    const CTopView side(2.5);
    for (int nForm : {0, 2})
    {
        SCOPED_TRACE(nForm);
        plain.SetForm(nForm);
        side.RenderSide(plain);
        EXPECT_EQ(side.At(2.0, 0.35), nForm == 2 ? 'K' : 'Y') << "the outer leg at the inlet";
        EXPECT_EQ(side.At(1.8, 0.7), 'B') << "the belt";
    }
}

// The plain curve's belt, on both hands: its surface 0.01 above the belt level, its underside
// 0.02 below, and upright faces only where the belt ends, 0.01 down and up at the inlet and the
// outlet; its edges stay open.
TEST_F(CurveDraw, PlainCurveBeltHasItsUndersideLowerThanItsEndFaces)
{
    CGLLeftTurnCurveConveyer left;
    CGLRightTurnCurveConveyer right;
    for (CGLArcConveyer* p :
         {static_cast<CGLArcConveyer*>(&left), static_cast<CGLArcConveyer*>(&right)})
    {
        SCOPED_TRACE(p->IsRight() ? "right" : "left");
        Paint(*p);
        p->SetForm(2); // the belt alone
        const double H = p->m_fHeight;
        int nTop = 0, nBottom = 0, nInlet = 0, nOutlet = 0;
        for (const SFeedbackPrim& prim : CGlFeedback::Capture([p] { p->Draw(nullptr); }))
        {
            if (prim.m_kind != SFeedbackPrim::polygon)
                continue;
            double lo = 1e9, hi = -1e9;
            bool bInlet = true, bOutlet = true;
            for (const SFeedbackVertex& v : prim.m_aVertices)
            {
                lo = std::min(lo, v.p[1]);
                hi = std::max(hi, v.p[1]);
                bInlet = bInlet && std::fabs(v.p[2]) < 1e-4;   // the plane z = 0
                bOutlet = bOutlet && std::fabs(v.p[0]) < 1e-4; // 90 degrees on: x = 0
            }
            if (hi - lo < 1e-4)
            {
                const bool bOnTop = std::fabs(lo - (H + 0.01)) < 1e-4;
                EXPECT_TRUE(bOnTop || std::fabs(lo - (H - 0.02)) < 1e-4) << lo;
                ++(bOnTop ? nTop : nBottom);
                continue;
            }
            EXPECT_NEAR(lo, H - 0.01, 1e-4);
            EXPECT_NEAR(hi, H + 0.01, 1e-4);
            EXPECT_TRUE(bInlet || bOutlet) << "an upright face along an edge";
            nInlet += bInlet ? 1 : 0;
            nOutlet += bOutlet ? 1 : 0;
        }
        EXPECT_GT(nTop, 0);
        EXPECT_GT(nBottom, 0);
        EXPECT_GT(nInlet, 0);
        EXPECT_GT(nOutlet, 0);
    }
}

// The rollers of Form 5 lie across the belt on either hand: seen from above, they cross the
// centre line and leave the floor inside the inner edge bare.
TEST_F(CurveDraw, RollersLieAcrossTheBeltOnBothHands)
{
    CGLLeftTurnCurveConveyer plainLeft;
    CGLRightTurnCurveConveyer plainRight;
    CGLTurnCurveConveyer turnLeft;
    CGLTurnCurveConveyer turnRight;
    turnRight.SetRightTurn(1);
    struct Case
    {
        CGLConveyer* p;
        bool bRight;
        int nRollers;
    };
    for (const Case& c : {Case{&plainLeft, false, 27}, Case{&plainRight, true, 27},
                          Case{&turnLeft, false, 17}, Case{&turnRight, true, 17}})
    {
        SCOPED_TRACE(testing::Message() << c.nRollers << (c.bRight ? " right" : " left"));
        Paint(*c.p);
        c.p->SetLegs(0);
        c.p->SetForm(5);
        const CTopView view(2.5);
        view.Render(*c.p);
        // Radius 2, Width 0.4: the belt lies between the radii 1.6 and 2.0.
        const auto along = [&c](double rho)
        {
            return [&c, rho](int i, double& x, double& y)
            {
                ArcScreenPoint(rho, -1.0 + i * 0.02, x, y);
                if (c.bRight)
                    x = -x;
            };
        };
        EXPECT_EQ(view.CountRuns('B', 4600, along(1.8)), c.nRollers);
        EXPECT_EQ(view.CountRuns('B', 4600, along(1.4)), 0);
    }
}

// The legs stand at every 2.5 of the 13 arc steps (Form 1: at the ends only) on the floor of
// the curve's frame, raised by the climb reached there (Form 3: on the deck, H higher); the
// guides reach 0.04 above the belt at the outlet, the climb included.
TEST_F(CurveDraw, LegsStandAtTheirStationsRaisedByTheClimb)
{
    struct
    {
        int nForm;
        float fClimb;
        std::vector<double> stations;
    } const aCases[] = {
        {0, 0.0f, {0.0, 2.5, 5.0, 7.5, 10.0, 12.5}},
        {0, 1.0f, {0.0, 2.5, 5.0, 7.5, 10.0, 12.5}},
        {1, 1.0f, {0.0, 13.0}},
        {3, 1.0f, {0.0, 2.5, 5.0, 7.5, 10.0, 12.5}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nForm * 10 + c.fClimb);
        CGLTurnCurveConveyer curve; // left-hand: R 2, W 0.4, H 0.7, A 90
        Paint(curve);
        curve.SetForm(c.nForm);
        curve.SetClimb(c.fClimb);
        curve.OnParametersChanged();
        const double H = curve.m_fHeight, R = curve.GetRadius(), W = curve.m_fWidth;
        const bool bOnDeck = c.nForm == 3;
        // Lowest and highest point drawn near the outer edge, by arc angle (0.1 degree bins).
        std::array<double, 901> aLowest, aHighest;
        aLowest.fill(1e9);
        aHighest.fill(-1e9);
        double dTop = -1e9;
        for (const SFeedbackPrim& prim : CGlFeedback::Capture([&] { curve.Draw(nullptr); }))
            for (const SFeedbackVertex& v : prim.m_aVertices)
            {
                dTop = std::max(dTop, v.p[1]);
                const double rho = std::hypot(v.p[0], v.p[2]);
                const double theta = std::atan2(-v.p[2], v.p[0]) / kDeg;
                if (std::fabs(rho - R) > W / 15.0 || theta < -0.5 || theta > 90.0)
                    continue;
                const auto k = static_cast<std::size_t>(std::lround(std::max(0.0, theta) * 10.0));
                aLowest[k] = std::min(aLowest[k], v.p[1]);
                aHighest[k] = std::max(aHighest[k], v.p[1]);
            }
        // The guides' top at the outlet, or the top of the last leg pair standing on the deck.
        EXPECT_NEAR(dTop, bOnDeck ? 2.0 * H + c.fClimb * 12.5 / 13.0 : H + 0.04 + c.fClimb, 1e-3);
        for (double i : c.stations)
        {
            SCOPED_TRACE(i);
            const double theta = i * 90.0 / 13.0;
            double dLow = 1e9, dHigh = -1e9;
            for (int k = static_cast<int>(theta * 10.0) - 5; k <= theta * 10.0 + 5; ++k)
                if (k >= 0 && k <= 900)
                {
                    dLow = std::min(dLow, aLowest[static_cast<std::size_t>(k)]);
                    dHigh = std::max(dHigh, aHighest[static_cast<std::size_t>(k)]);
                }
            if (bOnDeck) // from the deck's level up by H
            {
                EXPECT_NEAR(dHigh, 2.0 * H + c.fClimb * i / 13.0, 1e-3);
            }
            else // from the floor of the frame up
            {
                EXPECT_NEAR(dLow, c.fClimb * i / 13.0, 1e-3);
            }
        }
        // Between two leg stations nothing reaches down to the floor, nor up above the guides.
        const auto kBetween = static_cast<std::size_t>(std::lround(1.25 * 900.0 / 13.0));
        EXPECT_GT(aLowest[kBetween], 0.1 + c.fClimb * 1.25 / 13.0);
        EXPECT_LT(aHighest[kBetween], H + 0.05 + c.fClimb * 1.25 / 13.0);
    }
}

// The default curve (R 2, W 0.4, H 0.7, A 90, Form 0, Legs on) seen by its vertices: the deck a
// band 0.02 thick on the edges' radii with its top at 0.71, guides W/15 wide about each edge from
// 0.66 to 0.74, stringers 0.04 square at 0.14 up to the last leg station, and the arrow's three
// strokes from the inlet's centre line at 0.73, its tip 0.3 along the inlet's travel (-z).
TEST_F(CurveDraw, DefaultCurvePartsLieAtTheirRadiiAndHeights)
{
    CGLTurnCurveConveyer curve;
    curve.m_nShowMark1 = 1;
    const auto aPrims = CGlFeedback::Capture([&] { curve.Draw(nullptr); });
    const double W = 0.4;
    struct
    {
        const char* pszPart;
        double dOffset; // from each edge's radius, outwards
        std::vector<double> heights;
        double dLastAngle;
    } const aCases[] = {
        {"deck", 0.0, {0.69, 0.71}, 90.0},
        {"guide inside", -W / 30.0, {0.66, 0.74}, 90.0},
        {"guide outside", W / 30.0, {0.66, 0.74}, 90.0},
        {"stringer inside", -0.02, {0.12, 0.16}, 12.5 * 90.0 / 13.0},
        {"stringer outside", 0.02, {0.12, 0.16}, 12.5 * 90.0 / 13.0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszPart);
        for (double dEdge : {1.6, 2.0})
        {
            SCOPED_TRACE(dEdge);
            std::set<long> heights;
            double dLast = -1.0;
            for (const SFeedbackPrim& prim : aPrims)
                for (const SFeedbackVertex& v : prim.m_aVertices)
                    if (prim.m_kind == SFeedbackPrim::polygon &&
                        std::fabs(std::hypot(v.p[0], v.p[2]) - (dEdge + c.dOffset)) < 1e-5)
                    {
                        heights.insert(std::lround(v.p[1] * 1000.0));
                        dLast = std::max(dLast, std::atan2(-v.p[2], v.p[0]) / kDeg);
                    }
            std::set<long> expected;
            for (double h : c.heights)
                expected.insert(std::lround(h * 1000.0));
            EXPECT_EQ(heights, expected);
            EXPECT_NEAR(dLast, c.dLastAngle, 1e-3);
        }
    }
    std::vector<std::array<long, 3>> aStrokes;
    for (const SFeedbackPrim& prim : aPrims)
        if (prim.m_kind == SFeedbackPrim::line)
            for (const SFeedbackVertex& v : prim.m_aVertices)
                aStrokes.push_back({std::lround(v.p[0] * 1000.0), std::lround(v.p[1] * 1000.0),
                                    std::lround(v.p[2] * 1000.0)});
    EXPECT_EQ(aStrokes, (std::vector<std::array<long, 3>>{{1800, 730, 0},
                                                          {1800, 730, -300},
                                                          {1800, 730, -300},
                                                          {1900, 730, -200},
                                                          {1800, 730, -300},
                                                          {1700, 730, -200}}));
}

// The arrow shows with the Arrow flag, and with the flag clear while the view also shows hidden
// elements; never in Form 6, which draws the loads only.
TEST_F(CurveDraw, ArrowShowsByItsFlagOrWhileTheViewShowsHiddenElements)
{
    struct
    {
        int nArrow;
        bool bShowHidden;
        int nForm;
        bool bArrowDrawn;
    } const aCases[] = {
        {0, false, 0, false}, {0, true, 0, true},  {1, false, 0, true},
        {1, true, 0, true},   {0, true, 6, false},
    };
    CRecordingViewServices view;
    SetElementViewServicesResolver(&ResolveRecordingView);
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "arrow " << c.nArrow << ", hidden shown "
                                        << c.bShowHidden << ", form " << c.nForm);
        CGLTurnCurveConveyer curve; // left-hand: R 2, W 0.4, H 0.7, A 90
        curve.m_nShowMark1 = c.nArrow;
        curve.SetForm(c.nForm);
        view.m_bShowHidden = c.bShowHidden;
        std::vector<std::array<long, 3>> aStrokes;
        for (const SFeedbackPrim& prim : CGlFeedback::Capture([&] { curve.Draw(view.AsView()); }))
            if (prim.m_kind == SFeedbackPrim::line)
                for (const SFeedbackVertex& v : prim.m_aVertices)
                    aStrokes.push_back({std::lround(v.p[0] * 1000.0), std::lround(v.p[1] * 1000.0),
                                        std::lround(v.p[2] * 1000.0)});
        // From the inlet's centre line at 0.73, its tip 0.3 along the inlet's travel (-z).
        const std::vector<std::array<long, 3>> aArrow = {{1800, 730, 0},    {1800, 730, -300},
                                                         {1800, 730, -300}, {1900, 730, -200},
                                                         {1800, 730, -300}, {1700, 730, -200}};
        EXPECT_EQ(aStrokes, c.bArrowDrawn ? aArrow : decltype(aArrow){});
    }
    SetElementViewServicesResolver(nullptr);
}

// The left and right curves show their arrow with the Arrow flag, and with the flag clear while
// the view also shows hidden elements; not in Form 6.
TEST_F(CurveDraw, PlainCurveArrowShowsByItsFlagOrWhileTheViewShowsHiddenElements)
{
    struct
    {
        int nArrow;
        bool bShowHidden;
        int nForm;
        bool bArrowDrawn;
    } const aCases[] = {
        {0, false, 0, false}, {0, true, 0, true},  {1, false, 0, true},
        {1, true, 0, true},   {0, true, 6, false},
    };
    CRecordingViewServices view;
    SetElementViewServicesResolver(&ResolveRecordingView);
    for (const bool bRight : {false, true})
        for (const auto& c : aCases)
        {
            SCOPED_TRACE(testing::Message()
                         << (bRight ? "right" : "left") << ", arrow " << c.nArrow
                         << ", hidden shown " << c.bShowHidden << ", form " << c.nForm);
            CGLLeftTurnCurveConveyer left;
            CGLRightTurnCurveConveyer right;
            CGLArcConveyer& curve = bRight ? static_cast<CGLArcConveyer&>(right) : left;
            curve.m_nShowMark1 = c.nArrow;
            curve.SetForm(c.nForm);
            view.m_bShowHidden = c.bShowHidden;
            int nStrokes = 0;
            for (const SFeedbackPrim& prim :
                 CGlFeedback::Capture([&] { curve.Draw(view.AsView()); }))
                if (prim.m_kind == SFeedbackPrim::line)
                    ++nStrokes;
            EXPECT_EQ(nStrokes, c.bArrowDrawn ? 3 : 0);
        }
    SetElementViewServicesResolver(nullptr);
}

// What each Form draws of the default curve (R 2, W 0.4, H 0.7), each part known by a point on
// the outer edge: the deck's top at 0.71 on the edge itself, the closed deck edge 0.005 outside
// it at 0.71, the guide's top W/30 outside it at 0.74, the stringer's top 0.02 outside it at
// 0.16, and the legs by the only points on the floor (Form 3's stand on the deck).
TEST_F(CurveDraw, EachFormDrawsItsDeckEdgesGuidesLegsAndStringers)
{
    struct
    {
        int nForm;
        int bLegs;
        bool bDeck, bEdges, bGuides, bLegsOnFloor, bStringers;
    } const aCases[] = {
        {0, 1, true, false, true, true, true},   {1, 1, true, false, true, true, false},
        {2, 1, true, true, false, true, true},   {3, 1, true, false, true, false, false},
        {4, 1, false, false, true, true, true},  {5, 1, false, false, true, true, true},
        {0, 0, true, false, true, false, false}, {2, 0, true, true, false, false, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "form " << c.nForm << ", legs " << c.bLegs);
        CGLTurnCurveConveyer curve;
        curve.SetForm(c.nForm);
        curve.SetLegs(c.bLegs);
        bool bDeck = false, bEdges = false, bGuides = false, bFloor = false, bStringers = false;
        const auto at = [](const SFeedbackVertex& v, double rho, double h) {
            return std::fabs(std::hypot(v.p[0], v.p[2]) - rho) < 1e-5 &&
                   std::fabs(v.p[1] - h) < 1e-5;
        };
        for (const SFeedbackPrim& prim : CGlFeedback::Capture([&] { curve.Draw(nullptr); }))
            for (const SFeedbackVertex& v : prim.m_aVertices)
                if (prim.m_kind == SFeedbackPrim::polygon)
                {
                    bDeck = bDeck || at(v, 2.0, 0.71);
                    bEdges = bEdges || at(v, 2.005, 0.71);
                    bGuides = bGuides || at(v, 2.0 + 0.4 / 30.0, 0.74);
                    bStringers = bStringers || at(v, 2.02, 0.16);
                    bFloor = bFloor || std::fabs(v.p[1]) < 1e-5;
                }
        EXPECT_EQ(
            (std::array<bool, 5>{bDeck, bEdges, bGuides, bFloor, bStringers}),
            (std::array<bool, 5>{c.bDeck, c.bEdges, c.bGuides, c.bLegsOnFloor, c.bStringers}));
    }
}

// The default curve's deck is open along its edges, which only Form 2 closes, and only drawn
// solid; its stringers are open at both ends. Seen at the outer edge (radius 2): a side face of
// the deck has every corner on the edge's radius, Form 2's closed edge lies 0.005 outside it, and
// a stringer's end piece has every corner in the stringer's section at the inlet (angle 0).
TEST_F(CurveDraw, DeckEdgesAndStringerEndsStayOpen)
{
    struct
    {
        int nForm;
        bool bOutline;
        bool bClosedEdge;
    } const aCases[] = {{0, false, false}, {2, false, true}, {2, true, false}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "form " << c.nForm << ", outlined " << c.bOutline);
        CGLTurnCurveConveyer curve;
        curve.SetForm(c.nForm);
        SetOutlineDisplay(c.bOutline);
        const auto aPrims = CGlFeedback::Capture([&] { curve.Draw(nullptr); });
        SetOutlineDisplay(false);
        const auto radius = [](const SFeedbackVertex& v) { return std::hypot(v.p[0], v.p[2]); };
        int nDeckSides = 0, nStringerEnds = 0;
        bool bClosedEdge = false;
        for (const SFeedbackPrim& prim : aPrims)
        {
            bool bOnEdge = !prim.m_aVertices.empty(), bInSection = bOnEdge;
            for (const SFeedbackVertex& v : prim.m_aVertices)
            {
                bOnEdge = bOnEdge && std::fabs(radius(v) - 2.0) < 1e-5;
                bInSection = bInSection && std::fabs(v.p[2]) < 1e-5 &&
                             std::fabs(v.p[0] - 2.0) < 0.02 + 1e-5 &&
                             std::fabs(v.p[1] - 0.14) < 0.02 + 1e-5;
                bClosedEdge = bClosedEdge || std::fabs(radius(v) - 2.005) < 1e-5;
            }
            if (prim.m_kind == SFeedbackPrim::polygon)
            {
                nDeckSides += bOnEdge ? 1 : 0;
                nStringerEnds += bInSection ? 1 : 0;
            }
        }
        EXPECT_EQ(nDeckSides, 0);
        EXPECT_EQ(nStringerEnds, 0);
        EXPECT_EQ(bClosedEdge, c.bClosedEdge);
    }
}

// In Form 6 a carried load and a part placed on the curve are drawn along the centre line at
// their transport coordinates, the load lifted to the belt (H + 0.02), the part from the curve's
// own level; on either hand.
TEST_F(CurveDraw, CarriedLoadsRideOnTheBeltAndPlacedPartsAtTheCurvesLevel)
{
    for (int bRight : {0, 1})
    {
        SCOPED_TRACE(bRight);
        CGLTurnCurveConveyer curve; // R 2, W 0.4, H 0.7, A 90
        curve.SetRightTurn(bRight);
        curve.SetForm(6);
        CTestLoad load("L");
        load.SetLocalX(curve.m_fLength / 4.0f);
        curve.m_WorkList.push_back(&load);
        CTestLoad part("S");
        part.SetLocalX(curve.m_fLength * 3.0f / 4.0f);
        part.m_pParentDevice = &curve;
        curve.m_TargetList.push_back(&part);
        // The highest point drawn within 7 degrees of each of them, on the centre line's band.
        double dLoadTop = -1.0, dPartTop = -1.0;
        for (const SFeedbackPrim& prim : CGlFeedback::Capture([&] { curve.Draw(nullptr); }))
            for (const SFeedbackVertex& v : prim.m_aVertices)
            {
                const double x = bRight ? -v.p[0] : v.p[0];
                if (std::fabs(std::hypot(x, v.p[2]) - 1.8) > 0.16)
                    continue;
                const double theta = std::atan2(-v.p[2], x) / kDeg;
                if (std::fabs(theta - 22.5) < 7.0)
                    dLoadTop = std::max(dLoadTop, v.p[1]);
                else if (std::fabs(theta - 67.5) < 7.0)
                    dPartTop = std::max(dPartTop, v.p[1]);
                else
                    ADD_FAILURE() << "drawn at " << theta << " degrees";
            }
        EXPECT_NEAR(dLoadTop, 0.7 + 0.02 + 0.3, 1e-4);
        EXPECT_NEAR(dPartTop, 0.3, 1e-4);
        curve.m_WorkList.clear();
        curve.m_TargetList.clear();
    }
}

// A load on a climbing curve is drawn leaning by the climb angle asin(C / L) along its travel.
TEST_F(CurveDraw, ALoadOnAClimbingCurveLeansByTheClimbAngle)
{
    CGLTurnCurveConveyer curve;
    curve.SetClimb(1.0f);
    curve.OnParametersChanged();
    curve.SetForm(6); // the loads only
    auto* pBox =
        new CGLBox(0.0f, 0.0f, 0.0f, "L", "L", 1, 0.4f, 0.3f, 0.3f, 0.0f, 1.0f, 0.0f, nullptr);
    ASSERT_TRUE(curve.InsertLoadAt(pBox, curve.m_fLength / 2.0f));
    const double dGamma = std::asin(1.0 / curve.m_fLength) / kDeg;
    double dTopTilt = -1.0;
    for (const SFace& face : GroupFaces(CGlFeedback::Capture([&] { curve.Draw(nullptr); })))
    {
        const double n = std::hypot(face.n[0], face.n[1], face.n[2]);
        if (n > 0.0 && face.n[1] / n > 0.5)
            dTopTilt = std::acos(face.n[1] / n) / kDeg;
    }
    EXPECT_NEAR(dTopTilt, dGamma, 0.5);
    curve.m_WorkList.clear();
    delete pBox;
}

// The plain curve (R 2, W 0.4, H 0.7, A 90, Form 0, Legs on) on either hand, seen by its faces:
// its guides are walls about each belt edge (W/15 wide) from 0.02 below to 0.06 above the belt,
// two sides and a top with no bottom and no end pieces; its lower rails have the guides' section
// with their middle W/30 - 0.7 H from the belt, a band of sides, top and bottom open at its ends.
// The legs at the inlet reach from 0.02 above the floor to 0.02 above the belt, and the arrow's
// three strokes start on the path 0.05 above the belt, its tip 0.3 along the inlet's travel (-z).
TEST_F(CurveDraw, PlainCurveGuidesRailsLegsAndArrowHaveTheirFacesAndHeights)
{
    CGLLeftTurnCurveConveyer left;
    CGLRightTurnCurveConveyer right;
    for (CGLArcConveyer* p :
         {static_cast<CGLArcConveyer*>(&left), static_cast<CGLArcConveyer*>(&right)})
    {
        SCOPED_TRACE(p->IsRight() ? "right" : "left");
        p->m_nShowMark1 = 1;
        const double W = p->m_fWidth, H = p->m_fHeight, sx = p->IsRight() ? -1.0 : 1.0;
        const auto aPrims = CGlFeedback::Capture([p] { p->Draw(nullptr); });
        struct
        {
            const char* pszPart;
            double dLow, dHigh;
            int nTops, nBottoms, nSides, nEnds; // -1: some
        } const aCases[] = {
            {"guides", H - 0.02, H + 0.06, -1, 0, -1, 0},
            {"rails", 0.3 * H, 0.3 * H + W / 15.0, -1, -1, -1, 0},
        };
        for (const auto& c : aCases)
        {
            SCOPED_TRACE(c.pszPart);
            int nTops = 0, nBottoms = 0, nSides = 0, nEnds = 0;
            for (const SFeedbackPrim& prim : aPrims)
            {
                if (prim.m_kind != SFeedbackPrim::polygon)
                    continue;
                bool bOnWall = true;
                std::set<long> radii, heights;
                for (const SFeedbackVertex& v : prim.m_aVertices)
                {
                    const double rho = std::hypot(v.p[0], v.p[2]);
                    bool bAtRadius = false;
                    for (double dEdge : {2.0 - W, 2.0})
                        for (double d : {-W / 30.0, W / 30.0})
                            bAtRadius = bAtRadius || std::fabs(rho - (dEdge + d)) < 1e-5;
                    const bool bAtHeight =
                        std::fabs(v.p[1] - c.dLow) < 1e-5 || std::fabs(v.p[1] - c.dHigh) < 1e-5;
                    bOnWall = bOnWall && bAtRadius && bAtHeight && v.p[0] * sx > -1e-5;
                    radii.insert(std::lround(rho * 1e4));
                    heights.insert(std::lround(v.p[1] * 1e4));
                }
                if (!bOnWall)
                    continue;
                if (heights.size() == 1)
                    ++(*heights.begin() == std::lround(c.dHigh * 1e4) ? nTops : nBottoms);
                else
                    ++(radii.size() == 1 ? nSides : nEnds);
            }
            for (const auto& [nGot, nWant] : {std::pair{nTops, c.nTops},
                                              {nBottoms, c.nBottoms},
                                              {nSides, c.nSides},
                                              {nEnds, c.nEnds}})
            {
                if (nWant < 0)
                {
                    EXPECT_GT(nGot, 0);
                }
                else
                {
                    EXPECT_EQ(nGot, nWant);
                }
            }
        }
        // The outer post at the inlet: 0.03 square about the outer edge.
        std::set<long> postHeights;
        for (const SFeedbackPrim& prim : aPrims)
        {
            bool bInPost = prim.m_kind == SFeedbackPrim::polygon;
            for (const SFeedbackVertex& v : prim.m_aVertices)
                bInPost = bInPost && std::fabs(v.p[0] * sx - 2.0) < 0.015 + 1e-5 &&
                          std::fabs(v.p[2]) < 0.015 + 1e-5;
            if (bInPost)
                for (const SFeedbackVertex& v : prim.m_aVertices)
                    postHeights.insert(std::lround(v.p[1] * 1000.0));
        }
        EXPECT_EQ(postHeights, (std::set<long>{20, 720}));
        std::vector<std::array<long, 3>> aStrokes;
        for (const SFeedbackPrim& prim : aPrims)
            if (prim.m_kind == SFeedbackPrim::line)
                for (const SFeedbackVertex& v : prim.m_aVertices)
                    aStrokes.push_back({std::lround(v.p[0] * sx * 1000.0),
                                        std::lround(v.p[1] * 1000.0),
                                        std::lround(v.p[2] * 1000.0)});
        std::sort(aStrokes.begin(), aStrokes.end()); // the barbs come in mirrored order
        EXPECT_EQ(aStrokes, (std::vector<std::array<long, 3>>{{1700, 750, -200},
                                                              {1800, 750, -300},
                                                              {1800, 750, -300},
                                                              {1800, 750, -300},
                                                              {1800, 750, 0},
                                                              {1900, 750, -200}}));
    }
}

// The plain curve in the view's outline display stands on the leg pairs at its two ends only
// and has neither its lower rails nor the belt's underside; drawn solid it has legs every 2.5 of
// its 13 segments, the rails 0.3 Height up and the underside 0.02 below the belt level.
TEST_F(CurveDraw, OutlinedPlainCurveStandsOnItsEndLegsWithoutRailsOrUnderside)
{
    CGLLeftTurnCurveConveyer left;
    CGLRightTurnCurveConveyer right;
    for (CGLArcConveyer* p :
         {static_cast<CGLArcConveyer*>(&left), static_cast<CGLArcConveyer*>(&right)})
        for (const bool bOutline : {false, true})
        {
            SCOPED_TRACE(testing::Message()
                         << (p->IsRight() ? "right" : "left") << ", outlined " << bOutline);
            Paint(*p);
            p->SetLegs(1);
            const double W = p->m_fWidth, H = p->m_fHeight;
            SetOutlineDisplay(bOutline);
            const auto aPrims = CGlFeedback::Capture([p] { p->Draw(nullptr); });
            SetOutlineDisplay(false);
            std::set<long> legStations; // in tenths of a segment, from the posts' feet
            bool bRails = false, bUnderside = false;
            for (const SFeedbackPrim& prim : aPrims)
                for (const SFeedbackVertex& v : prim.m_aVertices)
                {
                    const double rho = std::hypot(v.p[0], v.p[2]);
                    const double theta = std::atan2(-v.p[2], std::fabs(v.p[0])) / kDeg;
                    if (std::fabs(v.p[1] - 0.02) < 1e-5 && std::fabs(rho - 2.0) < 0.03)
                        legStations.insert(std::lround(theta * 13.0 / 90.0 * 2.0) * 5);
                    bRails = bRails || std::fabs(v.p[1] - 0.3 * H) < 1e-5;
                    bUnderside =
                        bUnderside ||
                        (std::fabs(v.p[1] - (H - 0.02)) < 1e-5 &&
                         (std::fabs(rho - 2.0) < 1e-5 || std::fabs(rho - (2.0 - W)) < 1e-5));
                }
            const std::set<long> wanted =
                bOutline ? std::set<long>{0, 130} : std::set<long>{0, 25, 50, 75, 100, 125};
            EXPECT_EQ(legStations, wanted);
            EXPECT_EQ(bRails, !bOutline);
            EXPECT_EQ(bUnderside, !bOutline);
        }
}

// The plain curve on either hand, from above: in Form 6 only its loads are drawn, a load half
// way along at 45 degrees of the arc on the path radius 1.8; in Form 7 nothing at all.
TEST_F(CurveDraw, PlainCurveInForm6DrawsItsLoadsOnlyAndInForm7Nothing)
{
    CGLLeftTurnCurveConveyer left;
    CGLRightTurnCurveConveyer right;
    for (CGLArcConveyer* p :
         {static_cast<CGLArcConveyer*>(&left), static_cast<CGLArcConveyer*>(&right)})
    {
        SCOPED_TRACE(p->IsRight() ? "right" : "left");
        Paint(*p);
        CTestLoad load("L");
        load.SetLocalX(p->m_fLength / 2.0f);
        p->m_WorkList.push_back(&load);
        const CTopView view(2.5);
        double x = 0.0, y = 0.0;
        ArcScreenPoint(1.8, 45.0, x, y);
        if (p->IsRight())
            x = -x;
        p->SetForm(0);
        view.Render(*p);
        EXPECT_GT(view.Count('Y') + view.Count('B'), 0); // the guides and the belt
        p->SetForm(6);
        view.Render(*p);
        EXPECT_EQ(view.At(x, y), 'G');
        EXPECT_EQ(view.Count('B'), 0);
        EXPECT_EQ(view.Count('Y'), 0);
        p->SetForm(7);
        view.Render(*p);
        EXPECT_EQ(view.Count('K'), kTopViewSize * kTopViewSize);
        p->m_WorkList.clear();
    }
}
