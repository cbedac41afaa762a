// Drawing of the merging conveyor: belts of the main line and the branches, side frames, legs,
// stop and sensor marks, and its loads. Drawing reads the model only.
#include "devices/conveyors/GLMergeConveyer.h"
#include "devices/conveyors/MergeDrawing.h"
#include "elements/ElementDrawFrame.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>
#include <cmath>

#include "platform/Safeguards.h"

// The frame of branch inlet k (1 or 2): its input end at -length along the turned X axis.
void CGLMergeConveyer::TurnToBranch(int k) const
{
    // Side 1 and the first branch of side 3 lie at +Z, the others at -Z.
    const bool bPlus = k == INLET_BRANCH && m_nSide != 2;
    glRotatef(bPlus ? m_fBranchAngle : -m_fBranchAngle, 0.0f, 1.0f, 0.0f);
}

void CGLMergeConveyer::Draw(CQoremuView* pView) const
{
    const float H = m_fHeight;
    const float W = m_fWidth;
    auto drawChildren = [this, pView]
    {
        DrawLoads(pView);
        DrawPlacedParts(*this, m_TargetList, pView);
    };
    // Form 7 leaves out the loads and the parts placed on the merge; the body is still drawn.
    if (!BeginMergeDrawing(this, pView, drawChildren, true))
        return;
    const int nBranches = m_nSide == 3 ? 2 : 1;
    // Belts: the main line over the total length, each branch outside the main belt.
    auto belt = [this](float fLength)
    {
        if (m_nForm2 == 1)
            return;
        if (m_nForm2 == 2)
        {
            glPushMatrix();
            glTranslatef(0.0f, -0.02f, 0.0f);
            DrawRollerRow(fLength, m_fWidth, 6, 1);
            glPopMatrix();
        }
        else
        {
            DrawBox(fLength, kMergeBelt, m_fWidth, 1);
        }
    };
    // The view draws every element forced while it shows the hidden ones: arrows show then.
    const bool bArrows = m_nShowMark1 != 0 || IsShowingHiddenElements(pView);
    auto arrow = [this, bArrows](float fLength)
    {
        if (!bArrows)
            return;
        SetElementPartColor(*this, 1.0f, 0.0f, 0.0f);
        glPushMatrix();
        glTranslatef(0.0f, kMergeBelt, 0.0f);
        DrawArrowLines(fLength / 2.0, 1.0);
        glPopMatrix();
    };
    glPushMatrix();
    glTranslatef((m_fOutletLength - m_fMainLength) / 2.0f, H, 0.0f);
    SetElementPartColor(*this, m_fColor2R, m_fColor2G, m_fColor2B);
    belt(m_fLength);
    arrow(m_fLength);
    glPopMatrix();
    // A branch's centre line leaves the main belt's edge this far from the merge point, at this
    // X along the main line; its edges cross that edge an opening of W / sin wide around it.
    const double dSin = std::sin(m_fBranchAngle * kMergeDegree);
    const float fLeave = static_cast<float>(W / 2.0 / dSin);
    const double dOpenAt = -W / 2.0 * std::cos(m_fBranchAngle * kMergeDegree) / dSin;
    for (int k = 1; k <= nBranches; ++k)
    {
        const float fLength = (k == 1 ? m_fBranchLength : m_fBranchLength2) - fLeave;
        glPushMatrix();
        TurnToBranch(k);
        glTranslatef(-fLeave - fLength / 2.0f, H, 0.0f);
        if (k == 2)
            SetElementPartColor(*this, m_fColor4R, m_fColor4G, m_fColor4B);
        else if (m_nSide == 3)
            SetElementPartColor(*this, m_fColor3R, m_fColor3G, m_fColor3B);
        else
            SetElementPartColor(*this, m_fColor2R, m_fColor2G, m_fColor2B);
        glLoadName(static_cast<GLuint>(k));
        belt(fLength);
        arrow(fLength);
        glPopMatrix();
    }
    glLoadName(static_cast<GLuint>(m_nId));
    if (m_nForm != 2)
    {
        // Side frames along the belt edges, open where a branch joins.
        SetElementPartColor(*this, m_fColor1R, m_fColor1G, m_fColor1B);
        const double w15 = W / 15.0;
        const double dOpen = W / dSin;
        auto rail = [&](double x0, double x1, double z) { DrawMergeRail(x0, x1, z, H, w15); };
        for (int nSign : {1, -1})
        {
            const bool bBranchSide = m_nSide == 3 || (nSign == 1) == (m_nSide != 2);
            const double z = nSign * W / 2.0;
            if (bBranchSide)
            {
                rail(-m_fMainLength, dOpenAt - dOpen / 2.0, z);
                rail(dOpenAt + dOpen / 2.0, m_fOutletLength, z);
            }
            else
            {
                rail(-m_fMainLength, m_fOutletLength, z);
            }
        }
    }
    if (m_bLegs)
        DrawFrame();
    if (!(m_bControlMode && m_nCapacity == 0))
        DrawMarks();
    glPopMatrix();
}

void CGLMergeConveyer::DrawFrame() const
{
    const float H = m_fHeight;
    const float W = m_fWidth;
    const double w15 = W / 15.0;
    SetElementPartColor(*this, m_fColor1R, m_fColor1G, m_fColor1B);
    // Posts at the input ends and the outlet's end; unless Form 1, one more in the middle of a
    // section longer than the width and, unless Form 3, a bar along it.
    const SMergeLegs legs{H, W, m_nForm};
    auto posts = [&legs](double dAlong) { legs.Post(dAlong); };
    auto section = [&](double x0, double x1, bool bEndPost)
    {
        if (bEndPost)
            posts(x0);
        if (m_nForm == 1)
            return;
        if (x1 - x0 > W)
            posts((x0 + x1) / 2.0);
        if (m_nForm != 3)
        {
            glPushMatrix();
            glTranslated((x0 + x1) / 2.0, 0.2 * H, W / 2.0);
            DrawBoxPair(x1 - x0, kMergeBelt, w15, 0.0, 0.0, -W, 1);
            glPopMatrix();
        }
    };
    section(-m_fMainLength, 0.0, true);
    section(0.0, m_fOutletLength, false);
    posts(m_fOutletLength);
    for (int k = 1; k <= (m_nSide == 3 ? 2 : 1); ++k)
    {
        glPushMatrix();
        TurnToBranch(k);
        section(-(k == 1 ? m_fBranchLength : m_fBranchLength2), -W / 2.0, true);
        glPopMatrix();
    }
}

void CGLMergeConveyer::DrawMarks() const
{
    SetElementPartColor(*this, 1.0f, 0.0f, 0.0f);
    for (int k = 0; k < (m_nSide == 3 ? 3 : 2); ++k)
        for (float x : {StopPoint(k), SensorPoint(k)})
        {
            glPushMatrix();
            if (k != INLET_MAIN)
                TurnToBranch(k);
            glTranslatef(x - m_fMergeX[k], m_fHeight + 0.05f, 0.0f);
            DrawBox(0.02, 0.02, 0.02, 1);
            glPopMatrix();
        }
}

void CGLMergeConveyer::DrawLoads(CQoremuView* pView) const
{
    const float fUp = m_fHeight + kMergeAboveBelt;
    auto draw = [pView](const CElementList& list) { DrawMergeLoads(list, pView); };
    glPushMatrix();
    glTranslatef(-m_fMainLength, fUp, 0.0f);
    draw(m_WorkList);
    draw(m_WorkList2);
    glPopMatrix();
    for (int k = 1; k <= 2; ++k)
    {
        const CElementList& list = *m_pInlets[k];
        if (list.empty())
            continue;
        glPushMatrix();
        TurnToBranch(k);
        glTranslatef(-m_fMergeX[k], fUp, 0.0f);
        draw(list);
        glPopMatrix();
    }
}
