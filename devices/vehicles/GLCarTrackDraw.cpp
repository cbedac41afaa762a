// Drawing of the car track: its body, its arrow, its stations and the cars on it. Drawing
// reads the model only: the track's end points are computed where they are asked for.
#include "devices/conveyors/InOutputSectionCommon.h"
#include "devices/vehicles/GLCarTrack.h"
#include "elements/ElementDrawFrame.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

void CGLCarTrackBase::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (bDrawChildren)
        for (CGLElement* p : m_WorkList)
            p->Draw(pView);
    if (bDrawShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        if (m_nShowMark1 || m_bSelected)
        {
            glPushMatrix();
            glTranslatef(0.0f, 0.0f, -m_fWidth / 2.0f);
            DrawCornerBox(m_fLength, m_fHeight, m_fWidth, 1);
            glPopMatrix();
        }
        if (m_nShowMark2 || m_bSelected)
        {
            // A third of the track long, from the start.
            glPushMatrix();
            glTranslatef(0.0f, m_fHeight + 0.01f, 0.0f);
            DrawArrowLines(m_fLength * 0.333, 1.0);
            glPopMatrix();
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

void DrawLoadsInTransfer(const CElementList& cars, CQoremuView* pView)
{
    for (CGLElement* pCar : cars)
        if (CGLElement* pLoad = pCar->m_pHeldObject1; pLoad && pLoad->m_bPlacedDevice)
        {
            glPushMatrix();
            pLoad->Draw(pView);
            glPopMatrix();
        }
}

void DrawStationLoadsInTransfer(const CGLElement* pInStation, const CGLElement* pOutStation,
                                CQoremuView* pView)
{
    for (const CGLElement* p : {pInStation, pOutStation})
        if (auto* pSection = dynamic_cast<const CInOutputSectionCommon*>(p))
            pSection->DrawLoadInTransfer(pView);
}
