// Zone marks of the accumulation conveyors: a small bar across the belt at the downstream end of
// every zone.
#include "devices/conveyors/GLAccumConveyer.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

namespace
{
constexpr double kMark = 0.01;
}

void CGLAccumConveyer::DrawZoneMarks(int nMode) const
{
    if (!m_bShowZoneMarks)
        return;
    SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B); // with the element's translucency
    ApplyColor();
    const double z = AccumZones::ZoneLength(*this);
    glPushMatrix();
    glTranslated(-m_fLength / 2.0, 0.01, 0.0);
    for (int i = 1; i <= m_nBoxCountDef; ++i)
    {
        glTranslated(z, 0.0, 0.0);
        DrawBox(kMark, kMark, m_fWidth, nMode);
    }
    glPopMatrix();
}

void CGLAccumCurveConveyer::DrawZoneMarks(int nMode) const
{
    if (!m_bShowZoneMarks)
        return;
    SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B); // with the element's translucency
    ApplyColor();
    // The belt's own centre radius: with a Climb the length is the helix's, and a radius taken
    // from it would put the marks beside the belt.
    const double c = CentreRadius();
    const int n = m_nBoxCountDef;
    glPushMatrix();
    glTranslated(0.0, m_fHeight + 0.02, 0.0);
    for (int i = 1; i <= n; ++i)
    {
        glPushMatrix();
        ApplyCurveLoadSteps(m_fLength * i / n, c, m_fAngle, m_fClimb, m_fLength, IsRightTurn());
        glTranslated(m_fLength * i / n, 0.0, 0.0);
        DrawBox(kMark, kMark, m_fWidth, nMode);
        glPopMatrix();
    }
    glPopMatrix();
}
