#include "ConveyerTestKit.h"
#include "TopViewKit.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "tests/support/GlFeedback.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace
{
// A decision point seen from above: main line along x from -1.05 to 1.05 with the branch point
// at the centre, model +Z at screen y -1; decks red, frames yellow, loads green, pusher blue.
class DecisionDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
        m_dp.SetColor1(1.0f, 1.0f, 0.0f);
        m_dp.SetColor2(1.0f, 0.0f, 0.0f);
        m_dp.m_nShowMark1 = 0;
        m_dp.m_bLegs = 0;
        m_main.SetLocalX(0.45f); // 0.6 before the branch point
        m_branch.SetLocalX(0.9f);
        m_dp.m_WorkList.push_back(&m_main);
        m_dp.m_ChildList.push_back(&m_branch);
    }
    void TearDown() override
    {
        m_dp.m_WorkList.clear();
        m_dp.m_ChildList.clear();
    }
    int Rails() const { return m_view.CountIn('Y', -0.7, -0.5, 0.17, 0.23); }
    CTestLoad m_main{"M", 0.2f};
    CTestLoad m_branch{"B", 0.2f};
    CGLDecisionPointConveyer m_dp;
    CTopView m_view{1.5};
};
} // namespace

TEST_F(DecisionDraw, FormsChooseWhatIsDrawn)
{
    struct Case
    {
        int nForm, nForm2;
        char load, deck, branchLoad, branchDeck;
        bool bRails;
    };
    const Case cases[] = {
        {0, 0, 'G', 'R', 'G', 'R', true},  // everything
        {0, 1, 'G', 'K', 'G', 'K', true},  // no deck, frames and loads
        {0, 2, 'G', '?', 'G', '?', true},  // rollers
        {2, 0, 'G', 'R', 'G', 'R', false}, // decks and loads, no frames
        {6, 0, 'G', 'K', 'G', 'K', false}, // loads only
        {7, 0, 'K', 'K', 'K', 'K', false}, // nothing of its own
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "Form " << c.nForm << " Form2 " << c.nForm2);
        m_dp.m_nForm = c.nForm;
        m_dp.SetForm2(c.nForm2);
        m_view.Render(m_dp);
        EXPECT_EQ(m_view.At(-0.6, 0.0), c.load);
        if (c.deck != '?')
        {
            EXPECT_EQ(m_view.At(-0.9, 0.0), c.deck);
        }
        EXPECT_EQ(m_view.At(0.0, -0.9), c.branchLoad); // branch 1 to the right, model +z
        if (c.branchDeck != '?')
        {
            EXPECT_EQ(m_view.At(0.05, -0.5), c.branchDeck);
        }
        EXPECT_EQ(Rails() > 0, c.bRails);
        EXPECT_EQ(m_view.At(1.3, 1.3), 'K');
    }
}

TEST_F(DecisionDraw, BranchesLieOnTheirSides)
{
    struct Case
    {
        int nSide;
        char right, left;
    };
    const Case cases[] = {{CGLDecisionPointConveyer::SIDE_RIGHT, 'R', 'K'},
                          {CGLDecisionPointConveyer::SIDE_LEFT, 'K', 'R'},
                          {CGLDecisionPointConveyer::SIDE_CROSS, 'R', 'R'}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nSide);
        m_dp.SetRightLeft2(c.nSide);
        m_view.Render(m_dp);
        EXPECT_EQ(m_view.At(0.05, -0.6), c.right);
        EXPECT_EQ(m_view.At(0.05, 0.6), c.left);
        EXPECT_EQ(m_view.At(0.6, 0.05), 'R'); // the main line goes on
        // The side frame is open where a branch leaves: no rail across the branch's mouth.
        EXPECT_EQ(m_view.CountIn('Y', -0.1, 0.1, -0.23, -0.17) > 0, c.right == 'K');
        EXPECT_EQ(m_view.CountIn('Y', -0.1, 0.1, 0.17, 0.23) > 0, c.left == 'K');
    }
}

TEST_F(DecisionDraw, PusherPlateFollowsTheStrokeAndDrawingMovesNothing)
{
    // A right T-pusher: the plate starts on the far side of the main line and ends at +W/2.
    m_dp.m_nForm = CGLDecisionPointConveyer::FORM_T_PUSHER;
    m_main.SetLocalX(1.05f);
    m_main.m_fPositionY = 0.1f;
    m_main.m_Flags[0] |= DP_LOAD_BRANCH1;
    for (int nState : {0, 2})
    {
        SCOPED_TRACE(nState);
        m_dp.m_nPusherState = nState;
        m_view.Render(m_dp);
        const bool bFull = nState == 2;
        EXPECT_EQ(m_view.CountIn('B', -0.19, 0.19, -0.23, -0.17) > 0, bFull); // model z +0.2
        EXPECT_EQ(m_view.CountIn('B', -0.19, 0.19, 0.17, 0.23) > 0, !bFull);  // model z -0.2
    }
    EXPECT_FLOAT_EQ(m_main.m_fPositionY, 0.1f);
    EXPECT_EQ(m_dp.m_nPusherState, 2);
}

TEST_F(DecisionDraw, SidePusherLaneAndTurnedTForm)
{
    // Form 4: branch 1 runs beside the main line, the stroke away, not turned.
    m_dp.m_nForm = CGLDecisionPointConveyer::FORM_SIDE_PUSHER;
    m_dp.m_fPushStroke = 0.8f;
    m_branch.SetLocalX(0.6f);
    m_view.Render(m_dp);
    EXPECT_EQ(m_view.At(0.6, -0.8), 'G');
    EXPECT_EQ(m_view.At(0.3, -0.8), 'R');
    EXPECT_EQ(m_view.At(-0.6, -0.8), 'K');

    // T form: past the branch point the main line turns left (model -z); a long load waiting
    // there is drawn turned back by 90 degrees, along x.
    m_dp.m_nForm = 0;
    m_dp.SetRightLeft2(CGLDecisionPointConveyer::SIDE_T);
    CTestLoad turned("T", 0.6f);
    turned.SetLocalX(1.6f); // 0.55 past the branch point
    m_dp.m_WorkList.push_back(&turned);
    m_view.Render(m_dp);
    EXPECT_EQ(m_view.At(0.0, 0.55), 'G');
    EXPECT_EQ(m_view.At(0.6, 0.05), 'K'); // no straight main line
    turned.SetLocalX(1.05f);
    turned.m_Flags[0] |= DP_LOAD_WAITING;
    m_view.Render(m_dp);
    EXPECT_EQ(m_view.At(0.25, 0.0), 'G');
    EXPECT_NE(m_view.At(0.0, 0.25), 'G');
    m_dp.m_WorkList.pop_back();
}

// The cross form's sideways pusher pushes into branch 1 only: branch 2 still leaves to the left,
// turned, with its deck and side frames, where its loads are drawn.
TEST_F(DecisionDraw, CrossSidePusherKeepsItsSecondBranch)
{
    m_dp.SetRightLeft2(CGLDecisionPointConveyer::SIDE_CROSS);
    m_dp.m_nForm = CGLDecisionPointConveyer::FORM_SIDE_PUSHER;
    m_dp.m_fPushStroke = 0.8f;
    CTestLoad second("S", 0.2f);
    second.SetLocalX(0.9f);
    m_dp.m_BranchList2.push_back(&second);
    m_view.Render(m_dp);
    m_dp.m_BranchList2.clear();
    EXPECT_EQ(m_view.At(0.0, 0.9), 'G');  // its load, model -z
    EXPECT_EQ(m_view.At(0.05, 0.6), 'R'); // its deck
    EXPECT_GT(m_view.CountIn('Y', 0.17, 0.23, 0.3, 0.9), 0);
    EXPECT_GT(m_view.CountIn('Y', -0.23, -0.17, 0.3, 0.9), 0);
    EXPECT_EQ(m_view.At(0.3, -0.8), 'R'); // branch 1 beside the main line, the stroke away
}

// The body's twelve display lists: the belt list draws the deck of the current length, a rebuild
// replaces the lists and the element frees them with the document's view context.
TEST_F(DecisionDraw, DisplayListsHoldTheBodyAndGoWithTheElement)
{
    CContextDoc doc;
    auto* pDp = new CGLDecisionPointConveyer;
    pDp->SetDocument(&doc);
    pDp->m_nShowMark1 = 0;
    const auto DeckPixels = [&](float fLength)
    {
        pDp->SetLength(fLength);
        const GLuint nOld = pDp->m_nDisplayList;
        pDp->RebuildDisplayLists(0, 1);
        const GLuint nBase = pDp->m_nDisplayList;
        EXPECT_NE(nBase, 0u);
        EXPECT_TRUE(glIsList(nBase) && glIsList(nBase + 11));
        if (nOld != 0 && nOld != nBase)
        {
            EXPECT_FALSE(glIsList(nOld));
        }
        CGLDecisionPointConveyer blank;
        blank.m_nForm = 7; // draws nothing: only sets up the view
        m_view.Render(blank);
        glColor3f(1.0f, 0.0f, 0.0f);
        glCallList(nBase);
        glFinish();
        return m_view.CountIn('R', -1.5, 1.5, -0.1, 0.1);
    };
    const int nShort = DeckPixels(1.0f);
    EXPECT_GT(nShort, 0);
    EXPECT_GT(DeckPixels(2.0f), nShort + nShort / 2);
    const GLuint nBase = pDp->m_nDisplayList;
    delete pDp;
    EXPECT_FALSE(glIsList(nBase));
    EXPECT_EQ(doc.m_nMade, 1);
    EXPECT_EQ(doc.m_nReleased, 1);
}

// Form 2 is the decks and the loads alone: legs switched on add nothing standing on the floor.
TEST_F(DecisionDraw, FormTwoLeavesTheLegsOut)
{
    m_dp.m_bLegs = 1;
    auto posts = [this]
    {
        int n = 0;
        for (const SBoxBounds& b :
             GroupBoxes(GroupFaces(CGlFeedback::Capture([this] { m_dp.Draw(nullptr); }))))
            n += std::abs(b.lo[1]) < 1e-4 ? 1 : 0;
        return n;
    };
    m_dp.m_nForm = 0;
    EXPECT_GT(posts(), 0);
    m_dp.m_nForm = 2;
    EXPECT_EQ(posts(), 0);
}

// The main deck is Length long from the inlet, as far as the loads run, when the handles move the
// branch point's distances to the inlet or the outlet away from half the length.
TEST_F(DecisionDraw, MainDeckIsTheLengthFromTheInlet)
{
    struct Case
    {
        int nHandle;
        float fValue;
        char atX095, atX120;
    };
    const Case cases[] = {
        {8, 0.6f, 'R', 'K'},  // End_Length short: the deck still reaches 1.05 ahead
        {7, 1.3f, 'K', 'K'},  // Start_Length long: it ends 0.8 ahead
        {7, 0.85f, 'R', 'R'}, // Start_Length short: it ends 1.25 ahead
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "handle " << c.nHandle << " " << c.fValue);
        m_dp.SetLength(2.1f);
        m_dp.GetDimensionOffset2(1, c.nHandle, c.fValue);
        m_view.Render(m_dp);
        EXPECT_EQ(m_view.At(0.95, 0.0), c.atX095);
        EXPECT_EQ(m_view.At(1.2, 0.0), c.atX120);
    }
}

// Legs stand on the floor and carry their braces at a fifth of the height in every form that
// draws them; only Form 2 leaves them out.
TEST_F(DecisionDraw, LegsStandOnTheFloorWithBracesInEveryFormButTwo)
{
    m_dp.m_bLegs = 1;
    const double H = m_dp.m_fHeight;
    for (int nForm : {0, 1, 3, 2})
    {
        SCOPED_TRACE(nForm);
        m_dp.m_nForm = nForm;
        int nPosts = 0, nBraces = 0, nRaised = 0;
        for (const SBoxBounds& b :
             GroupBoxes(GroupFaces(CGlFeedback::Capture([this] { m_dp.Draw(nullptr); }))))
        {
            nPosts += std::abs(b.lo[1]) < 1e-4 && std::abs(b.hi[1] - H) < 1e-4 ? 1 : 0;
            nBraces += b.lo[1] < 0.2 * H && b.hi[1] > 0.2 * H && b.hi[1] - b.lo[1] < 0.05 ? 1 : 0;
            // no post raised to stand on the deck
            nRaised += b.lo[1] > H - 1e-3 && b.hi[1] - b.lo[1] > 0.5 * H ? 1 : 0;
        }
        EXPECT_EQ(nPosts > 0, nForm != 2);
        EXPECT_EQ(nBraces > 0, nForm != 2);
        EXPECT_EQ(nRaised, 0);
    }
}

// The display lists are built from the stored branch angle, also in a pusher form, whose own
// drawing takes the branch at 90 degrees: the corner frame piece beside the branch mouth is
// (Length + Width) / 2 - Width / cos(90 - angle) - Width / 30 long.
TEST_F(DecisionDraw, DisplayListsTakeTheStoredBranchAngle)
{
    m_dp.SetLength(2.1f);
    m_dp.m_fKakudo = 45.0f;
    for (int nForm : {0, int{CGLDecisionPointConveyer::FORM_SIDE_PUSHER}})
    {
        SCOPED_TRACE(nForm);
        m_dp.m_nForm = nForm;
        m_dp.RebuildDisplayLists(0, 1);
        const GLuint nBase = m_dp.m_nDisplayList;
        ASSERT_NE(nBase, 0u);
        const auto boxes =
            GroupBoxes(GroupFaces(CGlFeedback::Capture([nBase] { glCallList(nBase + 8); })));
        ASSERT_EQ(boxes.size(), 1u);
        const double W = 0.4;
        EXPECT_NEAR(boxes[0].hi[0] - boxes[0].lo[0],
                    (2.1 + W) / 2.0 - W / std::cos(45.0 * 3.141592653589793 / 180.0) - W / 30.0,
                    1e-4);
        glDeleteLists(nBase, 12);
        m_dp.m_nDisplayList = 0;
    }
}

// A build keeps the branch length its lists were drawn with: BranchLength, cut to
// Width x tan(90 - angle) where the branch deck leaves the main deck. The lanes keep BranchLength.
TEST_F(DecisionDraw, DisplayListsKeepTheEffectiveBranchLength)
{
    struct Case
    {
        float fBranch, fExpected;
    };
    m_dp.SetWidth(1.0f);
    m_dp.m_fKakudo = 45.0f;
    for (const Case c : {Case{0.5f, 0.5f}, Case{2.0f, 1.0f}})
    {
        SCOPED_TRACE(c.fBranch);
        m_dp.SetBranchLength(c.fBranch);
        m_dp.RebuildDisplayLists(0, 1);
        const GLuint nBase = m_dp.m_nDisplayList;
        ASSERT_NE(nBase, 0u);
        EXPECT_NEAR(m_dp.GetListBranchLength(), c.fExpected, 1e-5);
        EXPECT_FLOAT_EQ(m_dp.GetBranchLength(), c.fBranch);
        glDeleteLists(nBase, 12);
        m_dp.m_nDisplayList = 0;
    }
}

// The frame list of a one-sided decision point runs a full side frame along the side without the
// branch: the T form branches to the right as the right form does. The cross form branches to
// both sides, so it has no such side, and each side keeps only its pieces before and after the
// branch mouth.
TEST_F(DecisionDraw, FrameListsRunAFullSideFrameOnlyOppositeASingleBranch)
{
    std::map<int, double> fullFrameAcross; // by form: where the full side frame stands
    struct Case
    {
        int nSide;
        int nFullFrames, nPiecesBefore;
    };
    const double L = 2.1, W = 0.4;
    for (const Case c : {Case{CGLDecisionPointConveyer::SIDE_RIGHT, 1, 1},
                         Case{CGLDecisionPointConveyer::SIDE_LEFT, 1, 1},
                         Case{CGLDecisionPointConveyer::SIDE_T, 1, 1},
                         Case{CGLDecisionPointConveyer::SIDE_CROSS, 0, 2}})
    {
        SCOPED_TRACE(c.nSide);
        m_dp.SetRightLeft2(c.nSide);
        m_dp.RebuildDisplayLists(0, 1);
        const GLuint nBase = m_dp.m_nDisplayList;
        ASSERT_NE(nBase, 0u);
        const auto boxes =
            GroupBoxes(GroupFaces(CGlFeedback::Capture([nBase] { glCallList(nBase + 11); })));
        int nFull = 0, nBefore = 0;
        for (const SBoxBounds& box : boxes)
        {
            const double dAlong = box.hi[0] - box.lo[0];
            if (std::fabs(dAlong - L) < 1e-4)
            {
                ++nFull;
                fullFrameAcross[c.nSide] = (box.lo[2] + box.hi[2]) / 2.0;
            }
            nBefore += std::fabs(dAlong - (L / 2.0 - W / 2.0)) < 1e-4 ? 1 : 0;
        }
        EXPECT_EQ(nFull, c.nFullFrames);
        EXPECT_EQ(nBefore, c.nPiecesBefore);
        glDeleteLists(nBase, 12);
        m_dp.m_nDisplayList = 0;
    }
    using D = CGLDecisionPointConveyer;
    EXPECT_NEAR(fullFrameAcross[D::SIDE_T], fullFrameAcross[D::SIDE_RIGHT], 1e-4);
    EXPECT_GT(std::fabs(fullFrameAcross[D::SIDE_LEFT] - fullFrameAcross[D::SIDE_RIGHT]), W / 2.0);
}

// A T form at 60 degrees: a load 0.3 past the branch point is drawn turned by the angle about the
// branch point, and by the angle less 90 degrees while it waits there.
TEST_F(DecisionDraw, ATFormLoadWaitingAtTheBranchPointIsTurnedByTheAngleLessNinety)
{
    m_dp.SetRightLeft2(CGLDecisionPointConveyer::SIDE_T);
    m_dp.m_fKakudo = 60.0f;
    m_dp.m_WorkList.clear();
    m_dp.m_ChildList.clear();
    CTestLoad load("T", 0.1f);
    load.SetLocalX(1.35f);
    m_dp.m_WorkList.push_back(&load);
    struct Case
    {
        bool bWaiting;
        double dTurn; // degrees, turned to the left (model -z, screen +y)
    };
    for (const Case& c : {Case{false, 60.0}, Case{true, -30.0}})
    {
        SCOPED_TRACE(c.bWaiting);
        if (c.bWaiting)
            load.m_Flags[0] |= DP_LOAD_WAITING;
        m_view.Render(m_dp);
        const double r = c.dTurn * 3.141592653589793 / 180.0;
        EXPECT_EQ(m_view.At(0.3 * std::cos(r), 0.3 * std::sin(r)), 'G');
        EXPECT_NE(m_view.At(0.3 * std::cos(r), -0.3 * std::sin(r)), 'G');
        EXPECT_NE(m_view.At(-0.3 * std::cos(r), -0.3 * std::sin(r)), 'G');
    }
    m_dp.m_WorkList.clear();
}

// A stopper placed on the decision point by the document's command is drawn with its loads: in
// Form 6, which leaves the body out, too; Form 7 draws neither.
TEST(DecisionPointParts, FormSixDrawsTheLoadsAndThePlacedStopperFormSevenNeither)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CConveyerModel model;
    auto* pDp = model.Add(new CGLDecisionPointConveyer);
    pDp->m_bLegs = 0;
    model.m_doc.SelectElement(pDp);
    model.m_doc.OnAddStopper();
    CTestLoad load("L", 0.2f);
    load.SetLocalX(0.45f);
    pDp->m_WorkList.push_back(&load);
    const double H = pDp->GetHeight();
    struct Case
    {
        int nForm;
        bool bBlade, bLoad, bDeck;
    };
    for (const Case& c :
         {Case{0, true, true, true}, Case{6, true, true, false}, Case{7, false, false, false}})
    {
        SCOPED_TRACE(c.nForm);
        pDp->m_nForm = c.nForm;
        // Told by their vertices: the blade's top 0.3 above the surface over the branch point,
        // the load's ends 0.6 before it above the surface, the decks' undersides 1/75 below it.
        bool bBlade = false, bLoad = false, bDeck = false;
        for (const SFeedbackPrim& prim : CGlFeedback::Capture([pDp] { pDp->Draw(nullptr); }))
            for (const SFeedbackVertex& v : prim.m_aVertices)
            {
                bBlade = bBlade || (std::abs(v.p[1] - H - 0.3) < 1e-4 && std::abs(v.p[0]) < 0.05);
                bLoad =
                    bLoad || ((std::abs(v.p[0] + 0.7) < 1e-3 || std::abs(v.p[0] + 0.5) < 1e-3) &&
                              v.p[1] > H + 0.02);
                bDeck = bDeck || std::abs(v.p[1] - (H - 1.0 / 75.0)) < 1e-4;
            }
        EXPECT_EQ(bBlade, c.bBlade);
        EXPECT_EQ(bLoad, c.bLoad);
        EXPECT_EQ(bDeck, c.bDeck);
    }
    pDp->m_WorkList.clear();
}

// At 60 degrees each branch's loads are drawn turned by the angle from the branch point: branch 1
// to the right (model +z) but in the left form, the cross form's branch 2 to the left.
TEST_F(DecisionDraw, BranchLoadsAreTurnedByTheAngleToTheirSide)
{
    m_dp.m_fKakudo = 60.0f;
    m_dp.m_WorkList.clear();
    m_dp.m_ChildList.clear();
    CTestLoad first("B1", 0.1f), second("B2", 0.1f);
    first.SetLocalX(0.8f);
    second.SetLocalX(0.8f);
    struct Case
    {
        int nSide;
        double dFirstSide; // screen y of branch 1's load is -dFirstSide x 0.8 sin 60
    };
    const double dAlong = 0.8 * 0.5, dAcross = 0.8 * std::sqrt(3.0) / 2.0;
    for (const Case& c : {Case{CGLDecisionPointConveyer::SIDE_RIGHT, 1.0},
                          Case{CGLDecisionPointConveyer::SIDE_LEFT, -1.0},
                          Case{CGLDecisionPointConveyer::SIDE_CROSS, 1.0}})
    {
        SCOPED_TRACE(c.nSide);
        m_dp.SetRightLeft2(c.nSide);
        m_dp.m_ChildList.push_back(&first);
        if (c.nSide == CGLDecisionPointConveyer::SIDE_CROSS)
            m_dp.m_BranchList2.push_back(&second);
        m_view.Render(m_dp);
        const bool bCross = c.nSide == CGLDecisionPointConveyer::SIDE_CROSS;
        EXPECT_EQ(m_view.At(dAlong, -c.dFirstSide * dAcross), 'G');
        // The other side holds branch 2's load in the cross form, nothing of branch 1 otherwise.
        EXPECT_EQ(m_view.At(dAlong, c.dFirstSide * dAcross) == 'G', bCross);
        m_dp.m_ChildList.clear();
        m_dp.m_BranchList2.clear();
    }
}

// With Arrow switched on the main deck and every branch deck carry a red arrow from their middle
// towards their far end; switched off none does.
TEST_F(DecisionDraw, ArrowsShowOnTheMainAndEveryBranchDeckWithTheArrowFlag)
{
    m_dp.m_WorkList.clear();
    m_dp.m_ChildList.clear();
    m_dp.SetColor2(0.0f, 0.0f, 1.0f); // blue decks under the red arrows
    m_dp.SetRightLeft2(CGLDecisionPointConveyer::SIDE_CROSS);
    // the main deck's arrow from its middle on; branch 1's (model +z) and branch 2's from the
    // middle of their decks (0.2 to 1.05 from the branch point) outwards
    auto arrowPixels = [&]
    {
        return std::array<int, 3>{m_view.CountIn('R', 0.1, 0.9, -0.02, 0.02),
                                  m_view.CountIn('R', -0.02, 0.02, -0.95, -0.7),
                                  m_view.CountIn('R', -0.02, 0.02, 0.7, 0.95)};
    };
    for (int nArrow : {0, 1})
    {
        SCOPED_TRACE(nArrow);
        m_dp.m_nShowMark1 = nArrow;
        m_view.Render(m_dp);
        for (int n : arrowPixels())
            EXPECT_EQ(n > 0, nArrow == 1);
    }
}
