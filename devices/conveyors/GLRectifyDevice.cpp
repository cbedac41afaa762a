// The walk-direction guide: its line, the crossing test, its record and its drawing.
#include "devices/conveyors/GLRectifyDevice.h"

#include "elements/ElementDrawFrame.h"
#include "geometry/GLSolids.h"
#include "geometry/Segment2D.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <cmath>
#include <numbers>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLRectifyDevice, CGLElement, 1)

namespace
{

// A flat round marker of radius 0.1 in the local X-Z plane turned by fTurn about Z.
void DrawMarker(float fTurn)
{
    const COutlineFaces outline; // outlined while the Frames switch is on
    glPushMatrix();
    glRotatef(fTurn, 0.0f, 0.0f, 1.0f);
    glBegin(GL_TRIANGLE_FAN);
    glNormal3f(0.0f, 1.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    for (int i = 0; i <= 24; ++i)
    {
        const double a = 2.0 * std::numbers::pi * i / 24.0;
        glVertex3d(0.1 * std::cos(a), 0.0, 0.1 * std::sin(a));
    }
    glEnd();
    glPopMatrix();
}
} // namespace

CGLRectifyDevice::CGLRectifyDevice()
{
    CGLRectifyDevice::InitializeElement();
}

void CGLRectifyDevice::InitializeElement()
{
    CGLElement::InitializeElement();
    m_fLength = 2.0f;
    m_fWidth = 0.05f;
    m_fHeight = 0.05f;
    m_nDirectionMode = 0;
    m_nClassVersion = 1;
    SetColor1(0.4f, 0.4f, 0.4f);
}

void CGLRectifyDevice::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // The version word is written as 1 and carries nothing else.
    ar.SerializeVersion(m_nClassVersion, CArchive::EVERY_VERSION, "CGLRectifyDevice");
    ar.Field(m_nDirectionMode);
}

float CGLRectifyDevice::GetDimensionOffset(int nKind, int bUpper)
{
    if (nKind >= 1 && nKind <= 3)
        return bUpper ? 100.0f : 0.05f;
    return CGLElement::GetDimensionOffset(nKind, bUpper);
}

bool CGLRectifyDevice::CrossesZone(double x1, double y1, double x2, double y2) const
{
    // The line's ends in the model's frame, through the group or device that holds the guide
    // as it is drawn, worked out when asked rather than kept from the last drawing: a run
    // without views still has its line where it stands.
    double m[16];
    BuildFrameMatrix(m);
    const double ax = m[12], ay = m[14];
    const double bx = m[0] * m_fLength + m[12], by = m[2] * m_fLength + m[14];
    return SegmentsTouchOrCross(CSegment2D({x1, y1}, {x2, y2}), CSegment2D({ax, ay}, {bx, by}));
}

void CGLRectifyDevice::Draw(CQoremuView* pView) const
{
    if (!IsSelected() && !m_bVisible)
        return;
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (bDrawShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
        glTranslatef(m_fLength / 2.0f, m_fWidth / 2.0f, m_fHeight / 2.0f);
        DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
        glTranslatef(m_fLength / 2.0f, m_fWidth / 2.0f, 0.0f);
        DrawMarker(-90.0f);
        if (m_nDirectionMode == 1)
        {
            // At the line's start, the end a two-way walker may also come from.
            glTranslatef(-m_fLength, 0.0f, 0.0f);
            DrawMarker(90.0f);
        }
    }
    glPopMatrix();
}
