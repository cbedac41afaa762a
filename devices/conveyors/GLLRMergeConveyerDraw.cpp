// Drawing of the left/right merging conveyor: the surfaces of both inlets and of the outlet,
// side frames, legs and braces, stop and sensor marks, and its loads. Drawing reads the model
// only. The frame is centred on the inlets' line: z = -W/2 is the edge away from the outlet.
#include "devices/conveyors/GLLRMergeConveyer.h"
#include "elements/ElementDrawFrame.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

namespace
{
constexpr double kDeg = 3.141592653589793 / 180.0;
constexpr float kBelt = 0.026666667f;
constexpr float kAboveBelt = 0.013333334f;

void SetDrawColor(float r, float g, float b)
{
    const GLfloat af[4] = {r, g, b, 1.0f};
    glColor3f(r, g, b);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, af);
}
} // namespace

void CGLLRMergeConveyer::TurnToOutlet() const
{
    glRotatef(180.0f + m_fAngle, 0.0f, 1.0f, 0.0f);
}

void CGLLRMergeConveyer::Draw(CQoremuView* pView)
{
    const float H = m_fHeight;
    const float W = m_fWidth;
    const float L1 = m_fMainInletLength, L2 = m_fBranchInletLength, L3 = m_fOutletLength;
    const double a = m_fAngle * kDeg;
    const float T = static_cast<float>(W / (2.0 * std::tan(a)));
    const float E = static_cast<float>(W / (2.0 * std::sin(a)));
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (m_nForm == 7)
    {
        glPopMatrix();
        return;
    }
    if (bDrawChildren)
        DrawLoads(pView);
    if (!bDrawShape || m_nForm == 6)
    {
        glPopMatrix();
        return;
    }
    glLoadName(static_cast<GLuint>(m_nId));
    const float fOutletSurface = std::max(0.0f, std::max(L3 - E + T, L3 - E - T));
    // A segment's surface and arrow, centred at x in the current frame.
    auto surface = [this, W](float x, float fLength)
    {
        SetDrawColor(m_fColor2R, m_fColor2G, m_fColor2B);
        glPushMatrix();
        glTranslatef(x, 0.0f, 0.0f);
        if (m_nForm2 == 2)
        {
            glTranslatef(0.0f, -0.02f, 0.0f);
            DrawRollerRow(fLength, W, 6, 1);
        }
        else if (m_nForm2 != 1)
        {
            DrawBox(fLength, kBelt, W, 1);
        }
        glPopMatrix();
        if (!m_nShowMark1 && !m_bSelected)
            return;
        SetDrawColor(1.0f, 0.0f, 0.0f);
        glPushMatrix();
        glTranslatef(x, kBelt, 0.0f);
        DrawArrowLines(fLength / 2.0, 1.0);
        glPopMatrix();
    };
    glPushMatrix();
    glTranslatef(0.0f, H, 0.0f);
    surface(-L1 / 2.0f, L1);
    glPushMatrix();
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f); // the branch inlet runs towards -X
    glPushName(1);
    surface(-L2 / 2.0f, L2);
    glPopName();
    glPopMatrix();
    glPushMatrix();
    TurnToOutlet();
    surface(L3 - fOutletSurface / 2.0f, fOutletSurface);
    glPopMatrix();
    glPopMatrix();

    if (m_nForm != 2)
    {
        SetDrawColor(m_fColor1R, m_fColor1G, m_fColor1B);
        const double w15 = W / 15.0;
        auto rail = [&](double x0, double x1, double z)
        {
            if (x1 <= x0)
                return;
            glPushMatrix();
            glTranslated((x0 + x1) / 2.0, H, z);
            DrawBox(x1 - x0, 0.08, w15, 1);
            glPopMatrix();
        };
        rail(-L1, L2, -W / 2.0);                // outer edge over both inlets
        rail(-L1, -L1 + (L1 - T - E), W / 2.0); // inner edge of the main inlet
        rail(L2 - (L2 + T - E), L2, W / 2.0);   // inner edge of the branch inlet
        glPushMatrix();
        TurnToOutlet();
        rail(L3 - (L3 - E + T), L3, W / 2.0);
        rail(L3 - (L3 - E - T), L3, -W / 2.0);
        glPopMatrix();
        if (m_bLegs)
            DrawLegs(T, E);
    }
    if (!IsOneAtATime() && m_nForm != 2)
    {
        SetDrawColor(1.0f, 0.0f, 0.0f);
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

void CGLLRMergeConveyer::DrawLegs(float T, float E) const
{
    const float H = m_fHeight;
    const float W = m_fWidth;
    const float L1 = m_fMainInletLength, L2 = m_fBranchInletLength, L3 = m_fOutletLength;
    const double w15 = W / 15.0;
    const double dPostY = m_nForm == 3 ? 1.5 * H : H / 2.0;
    auto post = [&](double x)
    {
        glPushMatrix();
        glTranslated(x, dPostY, W / 2.0);
        DrawBoxPair(w15, H, w15, 0.0, 0.0, -W, 1);
        glPopMatrix();
    };
    auto brace = [&](double x0, double x1, double z)
    {
        if (x1 <= x0)
            return;
        glPushMatrix();
        glTranslated((x0 + x1) / 2.0, 0.2 * H, z);
        DrawBox(x1 - x0, kBelt, w15, 1);
        glPopMatrix();
    };
    post(-L1);
    post(L2);
    glPushMatrix();
    TurnToOutlet();
    glPushName(1);
    post(L3);
    glPopName();
    glPopMatrix();
    if (m_nForm == 1)
        return;
    const float fMainInner = L1 - T - E, fBranchInner = L2 + T - E;
    if (fMainInner > W)
        post(-L1 + fMainInner / 2.0);
    if (fMainInner > 0.0f)
        post(-L1 + fMainInner);
    if (fBranchInner > W)
        post(L2 - fBranchInner / 2.0);
    if (fBranchInner > 0.0f)
        post(L2 - fBranchInner);
    const float fOutA = L3 - E - T, fOutB = L3 - E + T;
    glPushMatrix();
    TurnToOutlet();
    glPushName(1);
    if (fOutA > W && fOutB > W)
        post(L3 - fOutA / 2.0);
    if (m_nForm != 3)
    {
        brace(L3 - fOutB, L3, W / 2.0);
        brace(L3 - fOutA, L3, -W / 2.0);
    }
    glPopName();
    glPopMatrix();
    if (m_nForm != 3)
    {
        brace(-L1, L2, -W / 2.0);
        brace(-L1, -L1 + fMainInner, W / 2.0);
        brace(L2 - fBranchInner, L2, W / 2.0);
    }
}

void CGLLRMergeConveyer::DrawLoads(CQoremuView* pView)
{
    auto draw = [pView](const CElementList& list)
    {
        for (CGLElement* p : list)
        {
            glPushMatrix();
            p->Draw(pView);
            glPopMatrix();
        }
    };
    const float fUp = m_fHeight + kAboveBelt;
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
