// Drawing of the decision point of car tracks: the straight piece and its curves, the arrows
// along its ways and the cars on their lanes. Drawing reads the model only.
#include "devices/vehicles/GLCar.h"
#include "devices/vehicles/GLCarTrackCurve.h"
#include "devices/vehicles/GLDecisionPointCarTrack.h"
#include "elements/ElementDrawFrame.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

namespace
{
// A red arrow of the given length starting at x0 on the centre line, turned by dTurn degrees.
void DrawWayArrow(double x0, double dTurn, double dLength, double dHeight)
{
    glPushMatrix();
    glTranslated(x0, dHeight, 0.0);
    glRotated(dTurn, 0.0, 1.0, 0.0);
    DrawArrowLines(dLength, 1.0);
    glPopMatrix();
}
} // namespace

void CGLDecisionPointCarTrack::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (bDrawChildren)
        for (int nLane = 0; nLane <= 2; ++nLane)
            for (CGLElement* p : Lane(nLane))
            {
                double x = 0.0, y = 0.0, dTurn = 0.0;
                CarPose(static_cast<CGLCar*>(p), &x, &y, &dTurn);
                DrawAtWayPose(p, x, y, dTurn, pView);
            }
    if (bDrawShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        const double J = Junction();
        const bool bMain = IsY() || IsThreeWay();
        const double dBranchSide = BranchBendsLeft() ? -1.0 : 1.0;
        if (m_nShowMark2 || m_bSelected)
        {
            glDisable(GL_LIGHTING);
            glColor3f(1.0f, 0.0f, 0.0f);
            const double h = m_fHeight + 0.01;
            DrawWayArrow(0.0, 0.0, m_fLength * 0.333, h);
            if (bMain)
                DrawWayArrow(J, m_fMainAngle / 2.0, 0.33 * m_fMainArc, h);
            DrawWayArrow(J, -dBranchSide * m_fAngle / 2.0, 0.33 * m_fBranchArc, h);
            glEnable(GL_LIGHTING);
        }
        if (m_nShowMark1 || m_bSelected)
        {
            SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
            glPushMatrix();
            glTranslatef(0.0f, 0.0f, -m_fWidth / 2.0f);
            DrawCornerBox(IsY() ? m_fBaseLength : m_fLength, m_fHeight, m_fWidth, 1);
            glPopMatrix();
            glPushMatrix();
            glTranslated(J, 0.0, 0.0);
            DrawCurveBand(m_fRadius, m_fAngle, m_fWidth, m_fHeight, dBranchSide);
            if (bMain)
                DrawCurveBand(m_fMainRadius, m_fMainAngle, m_fWidth, m_fHeight, -1.0);
            glPopMatrix();
        }
    }
    glPopMatrix();
    for (int nLane = 0; nLane <= 2 && bDrawChildren; ++nLane)
        DrawLoadsInTransfer(Lane(nLane), pView);
}
