// Drawing of the left- and right-hand turn conveyors: the two legs of the L, the arrow, the
// corner pusher, the frame, and the loads turned onto the side leg. Reads the model only.
#include "devices/conveyors/ConveyerPorts.h"
#include "devices/conveyors/GLTurnConveyer.h"
#include "devices/conveyors/GLTurnCurveConveyer.h"
#include "elements/ElementDrawFrame.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

void CGLTurnConveyer::DrawTurn(CQoremuView* pView, bool bLeft) const
{
    const double T = m_fStartLength, E = m_fEndLength, W = m_fWidth, H = m_fHeight;
    const double dTurn = bLeft ? 90.0 : -90.0; // toward the side leg
    // Positions across the inlet leg are given for the left turn; the right one mirrors them
    // across the leg's centre line.
    auto mz = [&](double z) { return bLeft ? z : W - z; };

    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    // No end-point refresh here: they are refreshed where asked and after an edit.
    if ((!bDrawChildren && !bDrawShape) || m_nForm == 7)
    {
        glPopMatrix();
        return;
    }
    if (bDrawChildren)
    {
        glPushMatrix();
        glTranslated(-T, H + (bLeft ? 0.02 : 0.013333334), W / 2.0);
        for (CGLElement* p : m_WorkList)
        {
            glPushMatrix();
            if (p->GetLocalX() > T)
            {
                glTranslated(T, 0.0, 0.0);
                glRotated(dTurn, 0.0, 1.0, 0.0);
                glTranslated(-T, 0.0, 0.0);
            }
            p->Draw(pView);
            glPopMatrix();
        }
        glPopMatrix();
    }
    glPushMatrix();
    glTranslated(-T, 0.0, W / 2.0);
    for (CGLElement* p : m_TargetList)
        if (IsPartPlacedOn(p, *this))
            p->Draw(pView);
    glPopMatrix();
    if (!bDrawShape)
    {
        glPopMatrix();
        return;
    }

    if (m_nForm != 6) // form 6: the frame without its belt
    {
        glLoadName(static_cast<GLuint>(m_nId));
        glPushMatrix();
        SetElementPartColor(*this, m_fColor2R, m_fColor2G, m_fColor2B);
        ApplyColor();
        glTranslated(0.0, H, W / 2.0);
        if (m_nForm2 != 1)
        {
            const double dLower = m_nForm2 == 2 ? -0.02 : 0.0;
            auto leg = [&](double dCentre, double dLength)
            {
                glPushMatrix();
                glTranslated(dCentre, dLower, 0.0);
                if (m_nForm2 == 2)
                    DrawRollerRow(dLength, W, 6, 1);
                else
                    DrawBox(dLength, 0.026666667, W, 1);
                glPopMatrix();
            };
            leg(W / 4.0 - T / 2.0, T + W / 2.0);
            glPushMatrix();
            glRotated(dTurn, 0.0, 1.0, 0.0);
            leg(W / 4.0 + E / 2.0, E - W / 2.0);
            glPopMatrix();
        }
        // The view draws every element forced while it shows the hidden ones: arrows show then.
        if (m_nShowMark1 || IsShowingHiddenElements(pView))
        {
            SetElementPartColor(*this, 1.0f, 0.0f, 0.0f);
            const double y = 0.026666667, a = 2.0 * T / 3.0, b = (bLeft ? -2.0 : 2.0) * E / 3.0;
            const double k = (bLeft ? -W : W) / 4.0;
            glPushMatrix();
            glTranslated(0.0, y, 0.0);
            DrawTurnArrowLines(-a, b, k, 1.0); // the L-shaped arrow, unlit, its head k each way
            glPopMatrix();
        }
        if (m_nControlWord & CONVEYER_STATE_SIGNAL_DRIVEN)
        {
            // The left turn draws its plate here; the right one through its pusher drawing.
            if (bLeft)
            {
                SetElementPartColor(*this, m_fColor1R, m_fColor1G, m_fColor1B);
                glPushMatrix();
                glTranslated(0.0, 0.0, PusherFaceAcross() + 0.01);
                DrawBox(W, 0.08, 0.02, 1);
                glPopMatrix();
            }
            else
            {
                DrawPusher();
            }
        }
        glPopMatrix();
    }

    if (m_nForm != 2)
    {
        SetElementPartColor(*this, m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyColor();
        const double w15 = W / 15.0;
        const double dPost = m_nForm == 3 ? 1.5 * H : H / 2.0;
        auto acrossInlet = [&](double x)
        {
            glPushMatrix();
            glTranslated(x, dPost, 0.0);
            DrawBoxPair(w15, H, w15, 0.0, 0.0, W, 1);
            glPopMatrix();
        };
        auto acrossSide = [&](double z)
        {
            glPushMatrix();
            glTranslated(-W / 2.0, dPost, mz(z));
            DrawBoxPair(w15, H, w15, W, 0.0, 0.0, 1);
            glPopMatrix();
        };
        // Rails: along x from x0 to x1 at z, or along z from z0 to z1 at x.
        auto railX = [&](double x0, double x1, double z, double h, double dHigh)
        {
            glPushMatrix();
            glTranslated((x0 + x1) / 2.0, h, mz(z));
            DrawBox(x1 - x0, dHigh, w15, 1);
            glPopMatrix();
        };
        auto railZ = [&](double z0, double z1, double x, double h, double dHigh)
        {
            glPushMatrix();
            glTranslated(x, h, mz((z0 + z1) / 2.0));
            DrawBox(w15, dHigh, z1 - z0, 1);
            glPopMatrix();
        };
        auto rails = [&](double h, double dHigh)
        {
            railX(-T, -W / 2.0, 0.0, h, dHigh);
            railX(-T, W / 2.0, W, h, dHigh);
            railZ(W / 2.0 - E, 0.0, -W / 2.0, h, dHigh);
            railZ(W / 2.0 - E, W, W / 2.0, h, dHigh);
        };
        if (m_bLegs)
        {
            acrossInlet(-T);
            acrossInlet(-W / 2.0);
            acrossInlet(W / 2.0);
            acrossSide(W / 2.0 - E);
        }
        rails(H, 0.08);
        if (m_nForm != 1) // Form 1: the upper rails are the last of the frame
        {
            if (m_bLegs)
            {
                acrossInlet(-T / 2.0 - W / 4.0);
                acrossSide(W / 2.0 - (E / 2.0 + W / 4.0));
                if (m_nForm != 3)
                    rails(0.2 * H, 0.026666667);
            }
            if (!bLeft)
                if (const auto* pRight = dynamic_cast<const CGLRightTurnConveyer*>(this))
                    pRight->DrawFrameExtras(pView, 0, 1); // never forced: no such flag here
        }
    }
    glPopMatrix();
}

void CGLRightTurnConveyer::DrawPusher() const
{
    glPushMatrix();
    SetElementPartColor(*this, m_fColor1R, m_fColor1G, m_fColor1B);
    glTranslated(0.0, 0.0, -PusherFaceAcross() - 0.01);
    DrawBox(m_fWidth, 0.08, 0.02, 1);
    glPopMatrix();
}
