// Drawing of the curved car track: the band of the arc, its arrow, the cars on their places on
// the arc and the stations. Drawing reads the model only.
#include "devices/vehicles/GLCarTrackCurve.h"
#include "elements/ElementDrawFrame.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>
#include <cmath>

#include "platform/Safeguards.h"

namespace
{
constexpr int kSamples = 14;
constexpr double kCarTrackCurveDrawDegToRad = 3.14159265358979323846 / 180.0;
} // namespace

void DrawCurveBand(double R, double dAngle, double dWidth, double dHeight, double s)
{
    const COutlineFaces outline; // outlined while the Frames switch is on
    const double w = dWidth / 2.0, h = dHeight;
    // Corners at one sample: inner and outer radius, bottom and top.
    auto corner = [&](int i, double r, double y)
    {
        const double phi = dAngle * kCarTrackCurveDrawDegToRad * i / (kSamples - 1);
        glVertex3d(r * std::sin(phi), y, s * (R - r * std::cos(phi)));
    };
    for (const auto& face :
         {std::pair{R - w, R + w}, std::pair{R - w, R - w}, std::pair{R + w, R + w}})
        for (const double y0 : {0.0, h})
        {
            const bool bWall = face.first == face.second;
            if (bWall && y0 > 0.0)
                continue;
            glBegin(GL_QUAD_STRIP);
            for (int i = 0; i < kSamples; ++i)
            {
                corner(i, face.first, bWall ? 0.0 : y0);
                corner(i, face.second, bWall ? h : y0);
            }
            glEnd();
        }
    for (const int i : {0, kSamples - 1})
    {
        glBegin(GL_QUADS);
        corner(i, R - w, 0.0);
        corner(i, R + w, 0.0);
        corner(i, R + w, h);
        corner(i, R - w, h);
        glEnd();
    }
}

void DrawAtWayPose(CGLElement* pCar, double x, double y, double dTurn, CQoremuView* pView)
{
    glPushMatrix();
    glTranslated(x, 0.0, y);
    glRotated(dTurn, 0.0, 1.0, 0.0);
    glTranslatef(-pCar->GetLocalX(), 0.0f, 0.0f);
    pCar->Draw(pView);
    glPopMatrix();
}

void CGLCurveCarTrack::Draw(CQoremuView* pView) const
{
    // No frame or end points are captured here: world points come from the model's placement
    // (the outlet pose above), so a run gives the same with and without a view.
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (bDrawChildren)
        for (CGLElement* p : m_WorkList)
        {
            double x = 0.0, y = 0.0, dTurn = 0.0;
            ArcPoint(p->GetLocalX(), &x, &y, &dTurn);
            DrawAtWayPose(p, x, y, dTurn, pView);
        }
    if (bDrawShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        if (m_nShowMark2 || m_bSelected)
        {
            glDisable(GL_LIGHTING);
            glColor3f(1.0f, 0.0f, 0.0f);
            glPushMatrix();
            const double dArc = 3.14159265358979323846 * m_fAngle * m_fRadius / 180.0;
            glTranslated(0.0, m_fHeight + 0.01, 0.0);
            DrawArrowLines(dArc / 3.0, 1.0);
            glLineWidth(1.0f);
            glPopMatrix();
            glEnable(GL_LIGHTING);
        }
        if (m_nShowMark1 || m_bSelected)
        {
            SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
            DrawCurveBand(m_fRadius, m_fAngle, m_fWidth, m_fHeight, Side());
        }
    }
    // The stations stand at their places along the track, in its frame; each decides in
    // which passes it draws.
    for (CGLElement* p : {m_pInStation, m_pOutStation})
        if (p)
            p->Draw(pView);
    glPopMatrix();
    if (bDrawChildren)
    {
        DrawLoadsInTransfer(m_WorkList, pView);
        DrawStationLoadsInTransfer(m_pInStation, m_pOutStation, pView);
    }
}
