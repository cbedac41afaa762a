// Drawing of the conveyor: legs, rails, carrying surface, arrow, pusher, marks and its loads.
// Drawing reads the model only: the end points are refreshed where they are asked for and after
// an edit, never here, so a model drawn or not saves and runs the same.
#include "devices/conveyors/ConveyerPorts.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLInsertBelt.h"
#include "elements/ElementDrawFrame.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

void CGLConveyer::Draw(CQoremuView* pView) const
{
    const float L = m_fLength;
    const float H = m_fHeight;
    const float W = m_fWidth;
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
    {
        DrawLoads(pView);
        glPushMatrix();
        glTranslatef(-L / 2.0f, 0.0f, 0.0f);
        for (CGLElement* p : m_TargetList)
            if (IsPartPlacedOn(p, *this))
                p->Draw(pView);
        glPopMatrix();
        // An insert belt is held here, not placed: the view leaves it to its conveyor, and it
        // lays its side bars out in this frame.
        for (CGLElement* p : m_WorkList2)
            if (dynamic_cast<const CGLInsertBelt*>(p) != nullptr)
                p->Draw(pView);
    }
    if (!bDrawShape)
    {
        glPopMatrix();
        return;
    }

    if (m_nForm != 6) // form 6: the frame without its carrying surface
    {
        glLoadName(static_cast<GLuint>(m_nId));
        glPushMatrix();
        if (ColoursFullLine() && IsElementShapeDrawn(this, pView) && PeekLineFull())
        {
            SetElementPartColor(*this, m_fColor3R, m_fColor3G, m_fColor3B);
            ApplyStateColor(m_fColor3R, m_fColor3G, m_fColor3B);
        }
        else
        {
            SetElementPartColor(*this, m_fColor2R, m_fColor2G, m_fColor2B);
            ApplyStateColor(m_fColor2R, m_fColor2G, m_fColor2B);
        }
        if (m_bSelected && m_fInputElevationAngle != 0.0f)
        {
            glPushMatrix();
            glTranslatef(-L / 2.0f, H, 0.0f);
            RotateInOrder(0, 0.0, 180.0, m_fInputElevationAngle);
            glTranslatef(0.0f, -0.01f, -W / 2.0f);
            DrawCornerBox(0.5, 0.02, W, 1);
            glPopMatrix();
        }
        if (m_bSelected && m_fOutputElevationAngle != 0.0f)
        {
            glPushMatrix();
            glTranslatef(L / 2.0f, H, 0.0f);
            RotateInOrder(0, 0.0, 0.0, m_fOutputElevationAngle);
            glTranslatef(0.0f, -0.001f, -W / 2.0f);
            DrawCornerBox(0.5, 0.02, W, 1);
            glPopMatrix();
        }
        glTranslatef(0.0f, H, 0.0f);
        const int nSurface = DrawnSurfaceForm();
        if (nSurface == 0)
        {
            DrawBox(L, 0.026666667, W, 1);
        }
        else if (nSurface == 2)
        {
            glPushMatrix();
            glTranslatef(0.0f, -0.02f, 0.0f);
            DrawRollerRow(L, W, 6, 1);
            glPopMatrix();
        }
        DrawZoneMarks(1); // solid, as the rest of the conveyor
        // The view draws every element forced while it shows the hidden ones: arrows show then.
        if (m_nShowMark1 || IsShowingHiddenElements(pView))
            DrawArrow();
        if ((m_nControlWord & CONVEYER_STATE_SIGNAL_DRIVEN) && m_fPusherReach > 0.0f)
            DrawPusher();
        glPopMatrix();
    }

    if (m_nForm != 2)
    {
        SetElementPartColor(*this, m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyColor();
        const double w15 = W / 15.0;
        auto legPair = [&](double dAlong)
        {
            glPushMatrix();
            glTranslated(dAlong, m_nForm == 3 ? 1.5 * H : H / 2.0, W / 2.0);
            DrawBoxPair(w15, H, w15, 0.0, 0.0, -W, 1);
            glPopMatrix();
        };
        if (m_bLegs)
        {
            legPair(-L / 2.0);
            legPair(L / 2.0);
        }
        glPushMatrix();
        glTranslated(0.0, H, W / 2.0);
        DrawBoxPair(L, 0.08, w15, 0.0, 0.0, -W, 1);
        glPopMatrix();
        if (m_nForm != 1)
        {
            if (m_bLegs)
            {
                if (m_nForm3 == 1)
                {
                    legPair(0.0);
                }
                else
                {
                    legPair(-L / 4.0);
                    legPair(0.0);
                    legPair(L / 4.0);
                }
                if (m_nForm != 3)
                {
                    glPushMatrix();
                    glTranslated(0.0, 0.2 * H, W / 2.0);
                    DrawBoxPair(L, 0.026666667, w15, 0.0, 0.0, -W, 1);
                    glPopMatrix();
                    glPushMatrix();
                    glTranslated(-L / 2.0, 0.2 * H, 0.0);
                    DrawBoxPair(w15, 0.026666667, W, L, 0.0, 0.0, 1);
                    glPopMatrix();
                }
            }
            if (m_bIOMarkVisible)
            {
                glPushMatrix();
                glTranslatef(0.0f, H, 0.0f);
                const float b = W * 0.53333336f;
                SetElementPartColor(*this, 0.8f, 0.0f, 0.0f);
                auto triangle = [&](float fCentre, int nForm, float fTip, float fBase)
                {
                    glPushMatrix();
                    // A hair above the carrying height, so the mark does not flicker with it.
                    glTranslatef(fCentre, 0.001f, 0.0f);
                    if (nForm == 1)
                        glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
                    else if (nForm == 2)
                        glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
                    const COutlineFaces outline; // outlined while the Frames switch is on
                    glBegin(GL_TRIANGLES);
                    glNormal3f(0.0f, 1.0f, 0.0f);
                    glVertex3f(fTip, 0.0f, 0.0f);
                    glVertex3f(fBase, 0.0f, -b / 2.0f);
                    glVertex3f(fBase, 0.0f, b / 2.0f);
                    glEnd();
                    glPopMatrix();
                };
                // Entry mark points into the conveyor, exit mark out of it.
                triangle(-L / 2.0f + b, m_nInputForm, -b - 0.05f, -b - 0.05f - 0.87f * b);
                triangle(L / 2.0f - b, m_nOutputForm, 1.87f * b + 0.05f, b + 0.05f);
                glPopMatrix();
            }
        }
    }
    glPopMatrix();
}

void CGLConveyer::DrawLoads(CQoremuView* pView) const
{
    glPushMatrix();
    glTranslatef(-m_fLength / 2.0f, m_fHeight + 0.013333333f, 0.0f);
    for (CGLElement* p : m_WorkList)
    {
        glPushMatrix();
        p->Draw(pView);
        glPopMatrix();
    }
    glPopMatrix();
}

void CGLConveyer::DrawArrow() const
{
    glPushMatrix();
    SetElementPartColor(*this, 1.0f, 0.0f, 0.0f);
    glTranslatef(0.0f, 0.026666667f, 0.0f);
    DrawArrowLines(m_fLength / 3.0, 1.0);
    glPopMatrix();
}

void CGLConveyer::DrawPusher() const
{
    glPushMatrix();
    SetElementPartColor(*this, m_fColor1R, m_fColor1G, m_fColor1B);
    glTranslatef(m_fLength / 2.0f - m_fPusherReach + m_fPusherStroke * m_fPusherReach - 0.01f,
                 m_fPusherLift - 0.01f, 0.0f);
    DrawBox(0.02, 0.05, m_fWidth, 1);
    glPopMatrix();
}
