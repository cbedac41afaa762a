// Drawing of the Y-shaped left/right merging conveyor: both inlets meet the merge point at Angle
// from either side of the outlet's axis, the outlet leaves it along -X. Surfaces, side frames,
// stop and sensor marks, legs and braces, and its loads; drawing reads the model only. The frame
// is centred on the outlet's line, the merge point at the origin.
#include "devices/conveyors/GLLRMergeConveyer2.h"
#include "devices/conveyors/MergeDrawing.h"
#include "elements/ElementDrawFrame.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

void CGLLRMergeConveyer2::TurnToInlet(int k) const
{
    // The main inlet starts at (cos a, -sin a) x L1, the branch inlet at (cos a, sin a) x L2.
    glRotatef(k == 0 ? 180.0f + m_fAngle : 180.0f - m_fAngle, 0.0f, 1.0f, 0.0f);
}

void CGLLRMergeConveyer2::Draw(CQoremuView* pView) const
{
    const float H = m_fHeight;
    const float W = m_fWidth;
    const float L1 = m_fMainInletLength, L2 = m_fBranchInletLength, L3 = m_fOutletLength;
    const double a = m_fAngle * kMergeDegree;
    const float T = static_cast<float>(W / (2.0 * std::tan(a)));
    const float E = static_cast<float>(W / (2.0 * std::sin(a)));
    if (!BeginMergeDrawing(this, pView, [this, pView] { DrawYLoads(pView); }))
        return;
    // Every frame below has its origin at the merge point, raised to the surface, and +X along
    // the direction of travel.
    glPushMatrix();
    glTranslatef(0.0f, H, 0.0f);
    for (int k = 0; k < 2; ++k)
    {
        glPushMatrix();
        TurnToInlet(k);
        if (k == 1)
            glPushName(1);
        const float L = k == 0 ? L1 : L2;
        DrawSegment(-L / 2.0f, L, 0.375f * L);
        if (k == 1)
            glPopName();
        glPopMatrix();
    }
    glPushMatrix();
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
    DrawSegment(L3 / 2.0f, L3, 0.2f * L3); // the outlet's arrow starts 0.2 of L3 before its centre
    glPopMatrix();
    glPopMatrix();
    if (m_nForm == 2)
    {
        glPopMatrix();
        return;
    }
    SetElementPartColor(*this, m_fColor1R, m_fColor1G, m_fColor1B);
    const double w15 = W / 15.0;
    auto rail = [&](double x0, double x1, double z) { DrawMergeRail(x0, x1, z, H, w15); };
    glPushMatrix();
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
    const float fOutletFrame = std::max(0.0f, L3 - E + T);
    rail(L3 - fOutletFrame, L3, W / 2.0);
    rail(L3 - fOutletFrame, L3, -W / 2.0);
    glPopMatrix();
    // On each inlet the outer frame runs over its length + T - E, the inner one (facing the
    // other inlet) over its length - T; the main inlet's outer side is its +Z, the branch's -Z.
    for (int k = 0; k < 2; ++k)
    {
        const float L = k == 0 ? L1 : L2;
        const double zOuter = k == 0 ? W / 2.0 : -W / 2.0;
        glPushMatrix();
        TurnToInlet(k);
        rail(-L, -L + (L + T - E), zOuter);
        rail(-L, -L + (L - T), -zOuter);
        glPopMatrix();
    }
    if (m_bLegs)
        DrawYLegs(T, E);
    if (!IsOneAtATime())
    {
        SetElementPartColor(*this, 1.0f, 0.0f, 0.0f);
        for (int k = 0; k < 2; ++k)
            for (float x : {m_fStopOffset[k], m_fSensorOffset[k]})
            {
                glPushMatrix();
                TurnToInlet(k);
                glTranslatef(x, H + 0.05f, k == 0 ? W / 2.0f : -W / 2.0f);
                DrawBox(0.02, 0.02, 0.02, 1);
                glPopMatrix();
            }
    }
    glPopMatrix();
}

void CGLLRMergeConveyer2::DrawYLegs(float T, float E) const
{
    const float H = m_fHeight;
    const float W = m_fWidth;
    const float L1 = m_fMainInletLength, L2 = m_fBranchInletLength, L3 = m_fOutletLength;
    const SMergeLegs legs{H, W, m_nForm};
    const bool bMore = m_nForm != 1;
    const bool bBraces = bMore && m_nForm != 3;
    glPushMatrix();
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
    legs.Post(L3);
    if (bMore)
        legs.Post(L3 / 2.0);
    if (bBraces)
    {
        legs.Brace(E - T, L3, W / 2.0);
        legs.Brace(E - T, L3, -W / 2.0);
        legs.Cross(L3);
    }
    glPopMatrix();
    for (int k = 0; k < 2; ++k)
    {
        const float L = k == 0 ? L1 : L2;
        const double zOuter = k == 0 ? W / 2.0 : -W / 2.0;
        glPushMatrix();
        TurnToInlet(k);
        legs.Post(-L);
        if (k == 0 && bMore)
            legs.Post(-L / 2.0);
        if (k == 1 && bMore && L - E - T > W)
            legs.Post(-L + (L - E - T) / 2.0);
        if (bBraces)
        {
            legs.Brace(-L, -L + (L - E + T), zOuter);
            legs.Brace(-L, -L + (L - T), -zOuter);
            legs.Cross(-L);
        }
        glPopMatrix();
    }
}

void CGLLRMergeConveyer2::DrawYLoads(CQoremuView* pView) const
{
    const float fUp = m_fHeight + kMergeAboveBelt;
    const CElementList* const lists[2] = {&m_WorkList, &m_WorkList2};
    for (int k = 0; k < 2; ++k)
    {
        glPushMatrix();
        TurnToInlet(k);
        glTranslatef(-(k == 0 ? m_fMainInletLength : m_fBranchInletLength), fUp, 0.0f);
        DrawMergeLoads(*lists[k], pView);
        glPopMatrix();
    }
    glPushMatrix();
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(0.0f, fUp, 0.0f);
    DrawMergeLoads(m_ChildList, pView);
    glPopMatrix();
}
