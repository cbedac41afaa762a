// Drawing of the left/right merging conveyor: the surfaces of both inlets and of the outlet,
// side frames, legs and braces, stop and sensor marks, and its loads. Drawing reads the model
// only. The frame is centred on the inlets' line: z = -W/2 is the edge away from the outlet.
#include "devices/conveyors/GLLRMergeConveyer.h"
#include "devices/conveyors/MergeDrawing.h"
#include "elements/ElementDrawFrame.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

void CGLLRMergeConveyer::TurnToOutlet() const
{
    glRotatef(180.0f + m_fAngle, 0.0f, 1.0f, 0.0f);
}

void CGLLRMergeConveyer::Draw(CQoremuView* pView) const
{
    const float H = m_fHeight;
    const float W = m_fWidth;
    const float L1 = m_fMainInletLength, L2 = m_fBranchInletLength, L3 = m_fOutletLength;
    const double a = m_fAngle * kMergeDegree;
    const float T = static_cast<float>(W / (2.0 * std::tan(a)));
    const float E = static_cast<float>(W / (2.0 * std::sin(a)));
    if (!BeginMergeDrawing(this, pView, [this, pView] { DrawLoads(pView); }))
        return;
    const float fOutletSurface = std::max(0.0f, std::max(L3 - E + T, L3 - E - T));
    glPushMatrix();
    glTranslatef(0.0f, H, 0.0f);
    // An inlet's arrow starts 0.375 of its length before its centre, the outlet's L3 / 2 before
    // the centre of its surface.
    DrawSegment(-L1 / 2.0f, L1, 0.375f * L1);
    glPushMatrix();
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f); // the branch inlet runs towards -X
    glPushName(1);
    DrawSegment(-L2 / 2.0f, L2, 0.375f * L2);
    glPopName();
    glPopMatrix();
    glPushMatrix();
    TurnToOutlet();
    DrawSegment(L3 - fOutletSurface / 2.0f, fOutletSurface, L3 / 2.0f);
    glPopMatrix();
    glPopMatrix();

    if (m_nForm != 2)
    {
        SetElementPartColor(*this, m_fColor1R, m_fColor1G, m_fColor1B);
        const double w15 = W / 15.0;
        auto rail = [&](double x0, double x1, double z) { DrawMergeRail(x0, x1, z, H, w15); };
        rail(-L1, 0.0, -W / 2.0); // outer edge: one frame per inlet
        rail(0.0, L2, -W / 2.0);
        rail(-L1, -L1 + (L1 - T - E), W / 2.0); // inner edge of the main inlet
        rail(L2 - (L2 + T - E), L2, W / 2.0);   // inner edge of the branch inlet
        glPushMatrix();
        TurnToOutlet();
        // In the outlet's frame +Z faces the main inlet: that side meets the main inlet's inner
        // frame at E + T from the merge point, the branch side the branch inlet's at E - T.
        rail(L3 - (L3 - E - T), L3, W / 2.0);
        rail(L3 - (L3 - E + T), L3, -W / 2.0);
        glPopMatrix();
        if (m_bLegs)
            DrawLegs(T, E);
    }
    if (!IsOneAtATime() && m_nForm != 2)
    {
        SetElementPartColor(*this, 1.0f, 0.0f, 0.0f);
        for (float x :
             {m_fStopOffset[0], m_fSensorOffset[0], -m_fStopOffset[1], -m_fSensorOffset[1]})
        {
            glPushMatrix();
            glTranslatef(x, H + 0.05f, -W / 2.0f);
            DrawBox(0.02, 0.02, 0.02, 1);
            glPopMatrix();
        }
    }
    glPopMatrix();
}

void CGLLRMergeConveyer::DrawSegment(float x, float fLength, float fArrowBack) const
{
    SetElementPartColor(*this, m_fColor2R, m_fColor2G, m_fColor2B);
    glPushMatrix();
    glTranslatef(x, 0.0f, 0.0f);
    if (m_nForm2 == 2)
    {
        glTranslatef(0.0f, -0.02f, 0.0f);
        DrawRollerRow(fLength, m_fWidth, 6, 1);
    }
    else if (m_nForm2 != 1)
    {
        DrawBox(fLength, kMergeBelt, m_fWidth, 1);
    }
    glPopMatrix();
    if (!m_nShowMark1 && !m_bSelected)
        return;
    SetElementPartColor(*this, 1.0f, 0.0f, 0.0f);
    glPushMatrix();
    glTranslatef(x - fArrowBack, kMergeBelt, 0.0f);
    DrawArrowLines(fLength / 2.0, 1.0);
    glPopMatrix();
}

void CGLLRMergeConveyer::DrawLegs(float T, float E) const
{
    const float H = m_fHeight;
    const float W = m_fWidth;
    const float L1 = m_fMainInletLength, L2 = m_fBranchInletLength, L3 = m_fOutletLength;
    const SMergeLegs legs{H, W, m_nForm};
    legs.Post(-L1);
    legs.Post(L2);
    glPushMatrix();
    TurnToOutlet();
    glPushName(1);
    legs.Post(L3);
    glPopName();
    glPopMatrix();
    if (m_nForm == 1)
        return;
    const float fMainInner = L1 - T - E, fBranchInner = L2 + T - E;
    if (fMainInner > W)
        legs.Post(-L1 + fMainInner / 2.0);
    if (fMainInner > 0.0f)
        legs.Post(-L1 + fMainInner);
    if (fBranchInner > W)
        legs.Post(L2 - fBranchInner / 2.0);
    if (fBranchInner > 0.0f)
        legs.Post(L2 - fBranchInner);
    const float fOutA = L3 - E - T, fOutB = L3 - E + T;
    glPushMatrix();
    TurnToOutlet();
    glPushName(1);
    if (fOutA > W && fOutB > W)
        legs.Post(L3 - fOutA / 2.0);
    if (m_nForm != 3)
    {
        legs.Brace(L3 - fOutA, L3, W / 2.0); // the main inlet's side, as the frames
        legs.Brace(L3 - fOutB, L3, -W / 2.0);
        legs.Cross(L3);
    }
    glPopName();
    glPopMatrix();
    if (m_nForm != 3)
    {
        legs.Brace(-L1, L2, -W / 2.0);
        legs.Brace(-L1, -L1 + fMainInner, W / 2.0);
        legs.Brace(L2 - fBranchInner, L2, W / 2.0);
        legs.Cross(L2);
    }
}

void CGLLRMergeConveyer::DrawLoads(CQoremuView* pView) const
{
    auto draw = [pView](const CElementList& list) { DrawMergeLoads(list, pView); };
    const float fUp = m_fHeight + kMergeAboveBelt;
    glPushMatrix();
    glTranslatef(-m_fMainInletLength, fUp, 0.0f);
    draw(m_WorkList);
    glPopMatrix();
    glPushMatrix();
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(-m_fBranchInletLength, fUp, 0.0f);
    draw(m_WorkList2);
    glPopMatrix();
    glPushMatrix();
    TurnToOutlet();
    glTranslatef(0.0f, fUp, 0.0f);
    draw(m_ChildList);
    glPopMatrix();
}
