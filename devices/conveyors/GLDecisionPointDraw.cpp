// Drawing of the decision point: the decks of the main line and the branches, the pusher bed and
// plate, side frames with the branch openings, legs and its loads. Drawing reads the model only:
// the pusher's stroke comes from its state and timers, which the step moves.
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "devices/conveyors/MergeDrawing.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "geometry/ConveyorLists.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

namespace
{
constexpr double kDecisionPointDrawRollerDrop = 0.02;
constexpr int kBodyLists = 12;

// A piece of deck along X from x0 to x1 at the current height: a plate, a roller row or nothing
// by the deck style, with a red arrow on it when asked.
void DrawDeck(const CGLElement& element, double x0, double x1, double dWidth, int nStyle,
              bool bArrow)
{
    if (x1 <= x0)
        return;
    glPushMatrix();
    glTranslated((x0 + x1) / 2.0, 0.0, 0.0);
    if (nStyle == 2)
    {
        glPushMatrix();
        glTranslated(0.0, -kDecisionPointDrawRollerDrop, 0.0);
        DrawRollerRow(x1 - x0, dWidth, 6, 1);
        glPopMatrix();
    }
    else if (nStyle != 1)
    {
        DrawBox(x1 - x0, kMergeBelt, dWidth, 1);
    }
    if (bArrow)
    {
        SetElementPartColor(element, 1.0f, 0.0f, 0.0f);
        glTranslated(0.0, kMergeBelt, 0.0);
        DrawArrowLines((x1 - x0) / 2.0, 1.0);
    }
    glPopMatrix();
}
} // namespace

void CGLDecisionPointConveyer::TurnToBranch(int k) const
{
    // Branch 1 turns to the right (towards +Z) but in the left form; branch 2 to the left.
    const float a = static_cast<float>(BranchAngle());
    const bool bRight = k == 1 && m_nRightLeft != SIDE_LEFT;
    glRotatef(bRight ? -a : a, 0.0f, 1.0f, 0.0f);
}

double CGLDecisionPointConveyer::MainLineEnd() const
{
    // The main line is Length long from the inlet, as far as its loads run, whatever End_Length
    // says.
    return static_cast<double>(m_fLength) - m_fBranchPosition;
}

void CGLDecisionPointConveyer::Draw(CQoremuView* pView) const
{
    // The parts on it are drawn with its loads, so the translucent pass draws neither again.
    auto drawChildren = [this, pView]
    {
        DrawLoads(pView);
        DrawPlacedParts(*this, m_TargetList, pView);
    };
    if (!BeginMergeDrawing(this, pView, drawChildren))
        return;
    glPushMatrix();
    glTranslatef(0.0f, m_fHeight, 0.0f);
    DrawDecks(IsShowingHiddenElements(pView));
    if (m_nForm != 2)
        DrawFrames();
    glPopMatrix();
    if (m_bLegs && m_nForm != 2) // Form 2 is the decks alone, without frames or legs
        DrawLegs();
    if (IsPusherForm())
        DrawPusherPlate();
    glPopMatrix();
}

void CGLDecisionPointConveyer::RebuildDisplayLists(int nForceArrow, int nSolid)
{
    if (m_nDisplayList != 0 && glIsList(m_nDisplayList))
        glDeleteLists(m_nDisplayList, kBodyLists);
    m_nDisplayList = glGenLists(kBodyLists);
    if (m_nDisplayList == 0)
        return;
    DecisionPointDrawParams params;
    params.length = m_fLength;
    params.height = m_fHeight;
    params.width = m_fWidth;
    // The lists show the stored branch angle in every form (kept off 0 and 180 for the tangent
    // of the builder); only the element's own drawing takes 90 degrees in the pusher forms.
    params.branchAngle = std::clamp(m_fKakudo, 1.0f, 179.0f);
    params.branchLength = m_fBranchLength;
    params.form = m_nForm;
    params.arrow = m_nShowMark1;
    params.legs = m_bLegs;
    // The form value read as the builder's side bits: bit 0 a branch to the right (+Z), bit 1
    // one to the left. The cross form (3) branches to both sides; the T form (5) to the right
    // only, where its own drawing lays its branch deck.
    const int nSides = m_nRightLeft;
    // Kept apart from BranchLength: the lanes the loads run on keep their stored length.
    BuildDecisionPointLists(m_nDisplayList, params, nSides, nForceArrow, nSolid,
                            m_fListBranchLength);
}

void CGLDecisionPointConveyer::FreeDisplayLists()
{
    // A closing document's views take their contexts, and the lists in them, along.
    if (m_nDisplayList != 0 && m_pDocument != nullptr && !m_pDocument->IsClosing() &&
        m_pDocument->MakeViewContextCurrent())
    {
        glDeleteLists(m_nDisplayList, kBodyLists);
        m_pDocument->ReleaseViewContext();
    }
    m_nDisplayList = 0;
}

void CGLDecisionPointConveyer::DrawDecks(bool bForced) const
{
    const double W = m_fWidth;
    const bool bArrow = m_nShowMark1 != 0;
    auto deck = [&](double x0, double x1, bool bWithArrow)
    {
        SetElementPartColor(*this, m_fColor2R, m_fColor2G, m_fColor2B);
        DrawDeck(*this, x0, x1, W, m_nForm2, bWithArrow);
    };
    // The main deck's arrow shows also while the view forces it (showing the hidden elements);
    // a branch deck's only by the Arrow flag.
    const bool bMainArrow = bArrow || bForced;
    if (m_nRightLeft == SIDE_T)
    {
        // The inlet part up to the far edge of the junction, then the two arms of the T.
        deck(-m_fBranchPosition, W / 2.0, bMainArrow);
        for (int k : {1, 2})
        {
            glPushMatrix();
            TurnToBranch(k);
            deck(W / 2.0, k == 1 ? m_fBranchLength : m_fBranchPosition2, bArrow);
            glPopMatrix();
        }
        return;
    }
    deck(-m_fBranchPosition, MainLineEnd(), bMainArrow);
    const bool bPusherBed = m_nForm == FORM_SIDE_PUSHER;
    if (bPusherBed)
    {
        // The pusher bed beside the main line, and the branch lane beside it, not turned.
        glPushMatrix();
        glTranslated(0.0, 0.0, BranchSide() * (W / 2.0 + m_fPushStroke / 2.0));
        glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
        SetElementPartColor(*this, m_fColor2R, m_fColor2G, m_fColor2B);
        DrawDeck(*this, -m_fPushStroke / 2.0, m_fPushStroke / 2.0, W, m_nForm2, false);
        glPopMatrix();
        glPushMatrix();
        glTranslated(0.0, 0.0, BranchSide() * m_fPushStroke);
        deck(-W / 2.0, m_fBranchLength, bArrow);
        glPopMatrix();
    }
    // Only branch 1 is pushed: the cross form's branch 2 leaves turned in every form, as its
    // loads are drawn.
    for (int k = bPusherBed ? 2 : 1; k <= (IsCross() ? 2 : 1); ++k)
    {
        glPushMatrix();
        TurnToBranch(k);
        deck(W / 2.0, k == 1 ? m_fBranchLength : m_fBranchLength2, bArrow);
        glPopMatrix();
    }
}

void CGLDecisionPointConveyer::DrawFrames() const
{
    const double W = m_fWidth, w15 = W / 15.0;
    SetElementPartColor(*this, m_fColor1R, m_fColor1G, m_fColor1B);
    auto rails = [&](double x0, double x1)
    {
        DrawMergeRail(x0, x1, W / 2.0, 0.0f, w15);
        DrawMergeRail(x0, x1, -W / 2.0, 0.0f, w15);
    };
    auto branchRails = [&](int k, double dLength)
    {
        glPushMatrix();
        TurnToBranch(k);
        rails(W / 2.0, dLength);
        glPopMatrix();
    };
    if (m_nRightLeft == SIDE_T)
    {
        rails(-m_fBranchPosition, -W / 2.0);
        branchRails(1, m_fBranchLength);
        branchRails(2, m_fBranchPosition2);
        return;
    }
    // Each side of the main line is open where a branch leaves it. The opening divides by the
    // angle's sine and tangent: within a degree of the line it is drawn as at one degree.
    const double a = (IsPusherForm() ? 90.0 : std::clamp(m_fKakudo, 1.0f, 179.0f)) * kMergeDegree;
    const double dCentre = W / 2.0 / std::tan(a), dHalf = W / 2.0 / std::sin(a);
    const bool bPusherBed = m_nForm == FORM_SIDE_PUSHER;
    for (double dSide : {1.0, -1.0})
    {
        const bool bOpen = IsCross() || dSide == BranchSide();
        const double z = dSide * W / 2.0;
        if (!bOpen)
        {
            DrawMergeRail(-m_fBranchPosition, MainLineEnd(), z, 0.0f, w15);
            continue;
        }
        const double c = bPusherBed ? 0.0 : dCentre, d = bPusherBed ? W / 2.0 : dHalf;
        DrawMergeRail(-m_fBranchPosition, c - d, z, 0.0f, w15);
        DrawMergeRail(c + d, MainLineEnd(), z, 0.0f, w15);
    }
    if (bPusherBed)
    {
        glPushMatrix();
        glTranslated(0.0, 0.0, BranchSide() * m_fPushStroke);
        rails(-W / 2.0, m_fBranchLength);
        glPopMatrix();
        // The bed's own sides, across the main line.
        glPushMatrix();
        glRotatef(BranchSide() > 0.0 ? -90.0f : 90.0f, 0.0f, 1.0f, 0.0f);
        rails(W / 2.0, m_fPushStroke - W / 2.0);
        glPopMatrix();
    }
    for (int k = bPusherBed ? 2 : 1; k <= (IsCross() ? 2 : 1); ++k)
        branchRails(k, k == 1 ? m_fBranchLength : m_fBranchLength2);
}

void CGLDecisionPointConveyer::DrawLegs() const
{
    SetElementPartColor(*this, m_fColor1R, m_fColor1G, m_fColor1B);
    // Its legs stand on the floor with their braces in every form that draws them: the merges'
    // forms 1 and 3 (no braces, raised posts) mean nothing to a decision point.
    const SMergeLegs legs{m_fHeight, m_fWidth, 0};
    auto line = [&](double x0, double x1)
    {
        legs.Post(x0);
        legs.Post(x1);
        for (double z : {m_fWidth / 2.0, -m_fWidth / 2.0})
            legs.Brace(x0, x1, z);
        legs.Cross(x0);
        legs.Cross(x1);
    };
    const double W = m_fWidth;
    line(-m_fBranchPosition, m_nRightLeft == SIDE_T ? 0.0 : MainLineEnd());
    const int nArms = m_nRightLeft == SIDE_T || IsCross() ? 2 : 1;
    for (int k = 1; k <= nArms; ++k)
    {
        const double dLength = k == 1                   ? m_fBranchLength
                               : m_nRightLeft == SIDE_T ? m_fBranchPosition2
                                                        : m_fBranchLength2;
        glPushMatrix();
        if (k == 1 && m_nForm == FORM_SIDE_PUSHER)
        {
            glTranslated(0.0, 0.0, BranchSide() * m_fPushStroke);
            line(0.0, dLength);
        }
        else
        {
            TurnToBranch(k);
            line(W / 2.0, dLength);
        }
        glPopMatrix();
    }
}

void CGLDecisionPointConveyer::DrawPusherPlate() const
{
    // The plate stands across the main line and moves sideways with the stroke.
    const double dSide = m_nRightLeft == SIDE_LEFT || IsCross() ? -1.0 : 1.0;
    SetElementPartColor(*this, 0.0f, 0.0f, 1.0f);
    glPushMatrix();
    glTranslated(0.0, m_fHeight, dSide * (PusherStroke() - m_fWidth / 2.0));
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
    DrawBoxOnBase(0.02, 0.3, m_fWidth, 1);
    glPopMatrix();
}

void CGLDecisionPointConveyer::DrawLoads(CQoremuView* pView) const
{
    const float a = static_cast<float>(BranchAngle());
    const float fBranchX = m_fBranchPosition;
    glPushMatrix();
    glTranslatef(-fBranchX, m_fHeight + kMergeAboveBelt, 0.0f);
    for (CGLElement* p : m_WorkList)
    {
        glPushMatrix();
        if (m_nRightLeft == SIDE_T && p->GetLocalX() >= fBranchX)
        {
            // Past the branch point the T form's main line turns to the left.
            const bool bWaiting = (p->m_Flags[0] & DP_LOAD_WAITING) != 0;
            glTranslatef(fBranchX, 0.0f, 0.0f);
            glRotatef(bWaiting ? a - 90.0f : a, 0.0f, 1.0f, 0.0f);
            glTranslatef(-fBranchX, 0.0f, 0.0f);
        }
        p->Draw(pView);
        glPopMatrix();
    }
    glTranslatef(fBranchX, 0.0f, 0.0f);
    for (int k = 1; k <= (IsCross() ? 2 : 1); ++k)
    {
        glPushMatrix();
        if (k == 1 && m_nForm == FORM_SIDE_PUSHER)
            glTranslated(0.0, 0.0, BranchSide() * m_fPushStroke);
        else
            TurnToBranch(k);
        DrawMergeLoads(k == 1 ? m_ChildList : m_BranchList2, pView);
        glPopMatrix();
    }
    glPopMatrix();
}
