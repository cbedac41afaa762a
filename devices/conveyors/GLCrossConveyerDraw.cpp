// Drawing of the cross conveyors: the loads of the four lanes, the lane surfaces in five colours,
// side frames, legs and braces. Drawing reads the model only.
#include "devices/conveyors/GLCrossConveyer.h"
#include "elements/ElementDrawFrame.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

namespace
{
constexpr float kPlate = 0.026666667f;
constexpr float kLoadLift = 0.013333333f;
constexpr float kRollerDrop = 0.02f;
constexpr float kRailHeight = 0.08f;

// The colour c with the element's translucency, tinted as the element's state asks (selected,
// highlighted, lightened).
void SetDrawColor(const CGLElement& element, const float c[3])
{
    const GLfloat af[4] = {c[0], c[1], c[2], 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, af);
    element.SetGLColor(c[0], c[1], c[2]);
    element.ApplyStateColor(c[0], c[1], c[2]);
}

// How lane k is laid out in the drawing: the turn about the vertical axis that makes its local
// X run in its direction of travel, and where along that axis its X 0 lies.
struct SLanePlacement
{
    float fTurn;
    float fStart;
};
} // namespace

void CGLCrossConveyer::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    // No connection points are refreshed here: they are worked out from the placement when
    // asked, so a cross moved while no view draws still answers where its ports are.
    if (m_nForm != 7)
    {
        if (bDrawChildren)
            DrawLoads(pView);
        if (bDrawShape && m_nForm != 6)
        {
            glLoadName(static_cast<GLuint>(m_nId));
            // A view that also shows hidden elements asks for every lane's direction arrow.
            DrawSurfaces(IsShowingHiddenElements(pView));
            if (m_nForm != 2)
            {
                DrawFrames();
                if (m_bLegs)
                    DrawLegsAndBraces();
            }
        }
    }
    glPopMatrix();
}

void CGLCrossConveyer::DrawLoads(CQoremuView* pView) const
{
    const float L = m_fLength / 2.0f, B = m_fBranchLength / 2.0f;
    const float fMirror = m_bReverse ? 180.0f : 0.0f;
    const SLanePlacement first[4] = {{fMirror, -L}, {fMirror, 0.0f}, {90.0f, -B}, {90.0f, 0.0f}};
    const SLanePlacement second[4] = {{0.0f, -L}, {180.0f, -L}, {-90.0f, 0.0f}, {90.0f, 0.0f}};
    const SLanePlacement* lanes = IsSecondForm() ? second : first;
    glPushMatrix();
    glTranslatef(0.0f, m_fHeight + kLoadLift, 0.0f);
    for (int k = 0; k < 4; ++k)
    {
        glPushMatrix();
        glRotatef(lanes[k].fTurn, 0.0f, 1.0f, 0.0f);
        glTranslatef(lanes[k].fStart, 0.0f, 0.0f);
        for (CGLElement* p : *m_pLanes[k])
        {
            glPushMatrix();
            p->Draw(pView);
            glPopMatrix();
        }
        glPopMatrix();
    }
    glPopMatrix();
}

void CGLCrossConveyer::DrawLaneSurface(float fLength, float fArrow, bool bArrows) const
{
    if (m_nForm2 == 2)
    {
        glPushMatrix();
        glTranslatef(0.0f, -kRollerDrop, 0.0f);
        DrawRollerRow(fLength, m_fWidth, 6, 1);
        glPopMatrix();
    }
    else if (m_nForm2 != 1)
    {
        DrawBox(fLength, kPlate, m_fWidth, 1);
    }
    if ((!m_nShowMark1 && !bArrows) || fArrow <= 0.0f)
        return;
    static const float kRed[3] = {1.0f, 0.0f, 0.0f};
    SetDrawColor(*this, kRed);
    glPushMatrix();
    glTranslatef(-fArrow / 2.0f, kPlate, 0.0f);
    DrawArrowLines(fArrow, 1.0);
    glPopMatrix();
}

void CGLCrossConveyer::DrawSurfaces(bool bArrows) const
{
    const float W = m_fWidth;
    const float fColor2[3] = {m_fColor2R, m_fColor2G, m_fColor2B};
    const float fColor3[3] = {m_fColor3R, m_fColor3G, m_fColor3B};
    glPushMatrix();
    glTranslatef(0.0f, m_fHeight, 0.0f);
    SetDrawColor(*this, fColor2);
    DrawLaneSurface(W, 0.0f, false); // the crossing square, no arrow
    // Each lane surface: colour, turn (its local X along the direction of travel), the side of
    // the centre it lies on along that axis (-1 inlet, 1 outlet), whether it answers picking with
    // the extra name 1 (the branch lane; the second inlet of the second form), and its lane.
    struct SSurface
    {
        const float* pColor;
        float fTurn;
        float fSide;
        bool bSecondName;
        bool bMain;
    };
    const float fMirror = m_bReverse ? 180.0f : 0.0f;
    const SSurface first[4] = {{fColor2, fMirror, -1.0f, false, true},
                               {m_Color4, fMirror, 1.0f, false, true},
                               {fColor3, 90.0f, -1.0f, true, false},
                               {m_Color5, 90.0f, 1.0f, true, false}};
    const SSurface second[4] = {{fColor2, 0.0f, -1.0f, false, true},
                                {fColor3, 180.0f, -1.0f, true, true},
                                {m_Color4, -90.0f, 1.0f, false, false},
                                {m_Color5, 90.0f, 1.0f, false, false}};
    const SSurface* surfaces = IsSecondForm() ? second : first;
    for (int k = 0; k < 4; ++k)
    {
        const SSurface& s = surfaces[k];
        const float fFull = s.bMain ? m_fLength : m_fBranchLength;
        if (s.bSecondName)
            glPushName(1);
        glPushMatrix();
        SetDrawColor(*this, s.pColor);
        glRotatef(s.fTurn, 0.0f, 1.0f, 0.0f);
        glTranslatef(s.fSide * (fFull / 4.0f + W / 4.0f), 0.0f, 0.0f);
        DrawLaneSurface(fFull / 2.0f - W / 2.0f, fFull / 4.0f, bArrows);
        glPopMatrix();
        if (s.bSecondName)
            glPopName();
    }
    glPopMatrix();
}

void CGLCrossConveyer::DrawFrames() const
{
    // Rails on both edges of each lane half; they ignore the mirror flag.
    const float W = m_fWidth;
    const float fColor1[3] = {m_fColor1R, m_fColor1G, m_fColor1B};
    SetDrawColor(*this, fColor1);
    glPushMatrix();
    glTranslatef(0.0f, m_fHeight, 0.0f);
    for (int k = 0; k < 4; ++k)
    {
        const bool bMain = k < 2;
        const float fFull = bMain ? m_fLength : m_fBranchLength;
        const bool bSecondName = IsSecondForm() ? k == 1 : !bMain;
        if (bSecondName)
            glPushName(1);
        glPushMatrix();
        glRotatef(static_cast<float>(k == 1   ? 180
                                     : k == 2 ? 90
                                     : k == 3 ? -90
                                              : 0),
                  0.0f, 1.0f, 0.0f);
        glTranslatef(-fFull / 4.0f - W / 4.0f, 0.0f, W / 2.0f);
        DrawBoxPair(fFull / 2.0f - W / 2.0f, kRailHeight, W / 15.0f, 0.0, 0.0, -W, 1);
        glPopMatrix();
        if (bSecondName)
            glPopName();
    }
    glPopMatrix();
}

void CGLCrossConveyer::DrawLegsAndBraces() const
{
    const float W = m_fWidth, H = m_fHeight, w15 = W / 15.0f;
    const float fColor1[3] = {m_fColor1R, m_fColor1G, m_fColor1B};
    const bool bBraces = m_nForm != 1 && m_nForm != 3;
    SetDrawColor(*this, fColor1);
    glPushMatrix();
    glTranslatef(0.0f, m_nForm == 3 ? 1.5f * H : 0.5f * H, 0.0f);
    // The four posts at the corners of the crossing square.
    glPushMatrix();
    glTranslatef(W / 2.0f, 0.0f, W / 2.0f);
    DrawBoxPair(w15, H, w15, -W, 0.0, 0.0, 1);
    glTranslatef(0.0f, 0.0f, -W);
    DrawBoxPair(w15, H, w15, -W, 0.0, 0.0, 1);
    glPopMatrix();
    if (bBraces)
    {
        // The crossing square's braces: along both edges of the main lane and across both of
        // the branch lane's.
        glPushMatrix();
        glTranslatef(0.0f, 0.2f * H - 0.5f * H, W / 2.0f);
        DrawBoxPair(W, w15, w15, 0.0, 0.0, -W, 1);
        glTranslatef(W / 2.0f, 0.0f, -W / 2.0f);
        DrawBoxPair(w15, w15, W, -W, 0.0, 0.0, 1);
        glPopMatrix();
    }
    for (int k = 0; k < 4; ++k)
    {
        const bool bMain = k < 2;
        const float fFull = bMain ? m_fLength : m_fBranchLength;
        const float fLane = fFull / 2.0f - W / 2.0f;
        const bool bSecondName = IsSecondForm() ? k == 1 : !bMain;
        if (bSecondName)
            glPushName(1);
        glPushMatrix();
        glRotatef(static_cast<float>(k == 1   ? 180
                                     : k == 2 ? 90
                                     : k == 3 ? -90
                                              : 0),
                  0.0f, 1.0f, 0.0f);
        // A pair of posts across the lane's outer end.
        glPushMatrix();
        glTranslatef(-fFull / 2.0f, 0.0f, W / 2.0f);
        DrawBoxPair(w15, H, w15, 0.0, 0.0, -W, 1);
        glPopMatrix();
        if (bBraces)
        {
            // Braces along both edges of the lane half and a bar across its outer end.
            glPushMatrix();
            glTranslatef(-fFull / 4.0f - W / 4.0f, 0.2f * H - 0.5f * H, W / 2.0f);
            DrawBoxPair(fLane, H * 0.1f, w15, 0.0, 0.0, -W, 1);
            glTranslatef(-fLane / 2.0f, 0.0f, -W / 2.0f);
            DrawBox(w15, w15, W, 1);
            glPopMatrix();
        }
        glPopMatrix();
        if (bSecondName)
            glPopName();
    }
    glPopMatrix();
}
