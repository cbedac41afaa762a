/*
 * Draws the simple OpenGL shapes that sources and sinks share, and turns a point given in an
 * element's own frame into world coordinates. Both stand functions follow one path: they tag the
 * element for picking, enter its frame, let the common element drawing decide whether the shape
 * shows, and then stack four copies in the element's first colour. The matrix they push is popped
 * on the way out, but the GL colour and the pick name stay changed for whatever is drawn next.
 */
#include "devices/loads/LoadShapes.h"

#include "elements/ElementDrawFrame.h"
#include "elements/GLElement.h"
#include "geometry/GLSolids.h"
#include "geometry/LoadModels.h"

#include <GL/gl.h>
#include <cmath>

#include "platform/Safeguards.h"

void DrawFlatArrow(double dHalfWidth, double dLength)
{
    const COutlineFaces outline; // outlined while the Frames switch is on
    // A third of the length lies behind the origin and two thirds before it, which puts the
    // centroid on the origin: length 0.9 runs from -0.3 to 0.6.
    const double dBack = -dLength / 3.0;
    const double dTip = dLength * 2.0 / 3.0;
    glBegin(GL_TRIANGLES);
    glNormal3d(0.0, 1.0, 0.0);
    glVertex3d(dBack, 0.0, -dHalfWidth);
    glVertex3d(dTip, 0.0, 0.0);
    glVertex3d(dBack, 0.0, dHalfWidth);
    glNormal3d(0.0, -1.0, 0.0);
    glVertex3d(dBack, 0.0, dHalfWidth);
    glVertex3d(dTip, 0.0, 0.0);
    glVertex3d(dBack, 0.0, -dHalfWidth);
    glEnd();
}

void ApplyElementColor(const CGLElement* pElement, float r, float g, float b)
{
    pElement->SetGLColor(r, g, b);
    pElement->ApplyStateColor(r, g, b);
}

void DrawPalletSourceStand(const CGLElement* pSource, CQoremuView* pView, float fLength,
                           float fHeight, float fWidth, bool bHideInvisible)
{
    glPushMatrix();
    glLoadName(static_cast<GLuint>(pSource->m_nId));
    ApplyElementPlacement(pSource);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(pSource, pView, 0, 1, &bChildren, &bShape);
    if (bShape && (pSource->IsVisible() || !bHideInvisible))
    {
        ApplyElementColor(pSource, pSource->m_fColor1R, pSource->m_fColor1G, pSource->m_fColor1B);
        // The shifts add up inside the pushed matrix. A height of 1.2 puts the bases at 0.12,
        // 0.52, 0.92 and 1.32.
        glTranslatef(0.0f, fHeight * 0.1f, 0.0f);
        for (int i = 0; i < 4; ++i)
        {
            DrawPalletBase(fLength, fHeight * 0.02, fWidth, fHeight * 0.05, fWidth / 30.0, 1);
            glTranslatef(0.0f, fHeight / 3.0f, 0.0f);
        }
    }
    glPopMatrix();
}

void DrawSlabStand(const CGLElement* pSource, CQoremuView* pView, float fLift, float fLength,
                   float fThick, float fWidth, float fStep, bool bHideInvisible)
{
    glPushMatrix();
    glLoadName(static_cast<GLuint>(pSource->m_nId));
    ApplyElementPlacement(pSource);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(pSource, pView, 0, 1, &bChildren, &bShape);
    if (bShape && (pSource->IsVisible() || !bHideInvisible))
    {
        glTranslatef(0.0f, fLift, 0.0f);
        ApplyElementColor(pSource, pSource->m_fColor1R, pSource->m_fColor1G, pSource->m_fColor1B);
        // Each shift builds on the one before: a lift of 0.1 and a step of 0.3 give 0.1, 0.4, 0.7
        // and 1.0.
        for (int i = 0; i < 4; ++i)
        {
            DrawBox(fLength, fThick, fWidth, 1);
            glTranslatef(0.0f, fStep, 0.0f);
        }
    }
    glPopMatrix();
}

void SourcePointToWorld(const CGLElement* pElement, float x, float h, float y, float* pX, float* pZ,
                        float* pY)
{
    // A source on the floor turned about the height axis alone, as nearly every one is, needs no
    // frame matrix (workers ask in their steps); any other takes the whole chain of its holders.
    if (pElement->IsAttached() || pElement->m_fRotationX != 0.0f || pElement->m_fRotationY != 0.0f)
    {
        // The matrix is column-major with the height in its second row, so pZ takes that row and
        // pY the third. An output passed as null is skipped.
        double m[16];
        pElement->BuildFrameMatrix(m);
        if (pX)
            *pX = static_cast<float>(m[0] * x + m[4] * h + m[8] * y + m[12]);
        if (pZ)
            *pZ = static_cast<float>(m[1] * x + m[5] * h + m[9] * y + m[13]);
        if (pY)
            *pY = static_cast<float>(m[2] * x + m[6] * h + m[10] * y + m[14]);
        return;
    }
    // At 90 degrees the cosine is 0 and the sine 1, so the point x = 1, y = 0 lands one unit below
    // the element's Y position, with X unchanged.
    const double a = pElement->m_fRotationZ * (3.14159265358979323846 / 180.0);
    const double c = std::cos(a), s = std::sin(a);
    if (pX)
        *pX = static_cast<float>(pElement->GetLocalX() + x * c + y * s);
    if (pZ)
        *pZ = pElement->m_fPositionZ + h;
    if (pY)
        *pY = static_cast<float>(pElement->m_fPositionY - x * s + y * c);
}
