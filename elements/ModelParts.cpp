/*
 * Draws the shared parts of element models in immediate-mode OpenGL, in whatever frame the caller
 * has set up. The helpers that place a part push the matrix, move the frame, draw and pop, so the
 * caller's frame comes back unchanged and parts can be drawn in any order. Colour is plain OpenGL
 * state and is not restored: a colour setter has to run before the part it is meant for, and its
 * colour lasts until the next one is set.
 */
#include "elements/ModelParts.h"

#include "elements/GLElement.h"
#include "elements/WorkerFigure.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

void SetModelPartColour(const CGLElement* pElement, float r, float g, float b)
{
    // The plain colour first, so the part shows it even where the element's colour operation
    // adds nothing; that operation may then add its alpha.
    glColor3f(r, g, b);
    pElement->SetGLColor(r, g, b);
    // The state hook over the part's own colour, not the first colour: a lightened element
    // lightens each part, where the plain hook would paint every part in its first colour.
    pElement->ApplyStateColor(r, g, b);
}

void SetModelColour1(const CGLElement* pElement)
{
    SetModelPartColour(pElement, pElement->m_fColor1R, pElement->m_fColor1G, pElement->m_fColor1B);
}

void SetModelColour2(const CGLElement* pElement)
{
    SetModelPartColour(pElement, pElement->m_fColor2R, pElement->m_fColor2G, pElement->m_fColor2B);
}

void SetModelColour3(const CGLElement* pElement)
{
    SetModelPartColour(pElement, pElement->m_fColor3R, pElement->m_fColor3G, pElement->m_fColor3B);
}

void DrawExtentBox(double x0, double x1, double y0, double y1, double z0, double z1, int nSolid)
{
    glPushMatrix();
    // The box primitive is placed by the middle of its base, so the extents become a centre in x
    // and z but the lower end in y. For x0 = 2 and x1 = 6 the frame moves to x = 4 and the width
    // is 4.
    glTranslated((x0 + x1) / 2.0, y0, (z0 + z1) / 2.0);
    DrawBoxOnBase(x1 - x0, y1 - y0, z1 - z0, nSolid);
    glPopMatrix();
}

void DrawMirroredBoxes(double x0, double x1, double y0, double y1, double z0, double z1, int nSolid)
{
    DrawExtentBox(x0, x1, y0, y1, z0, z1, nSolid);
    // The limits swap places as they change sign, which keeps the width positive: 2..5 becomes
    // -5..-2, still 3 wide. Mirroring with a negative scale would turn the faces inside out.
    DrawExtentBox(-x1, -x0, y0, y1, z0, z1, nSolid);
}

void DrawWheelAlongX(double x0, double x1, double yc, double zc, double d, int nSolid)
{
    glPushMatrix();
    // Move first, then rotate, so that the plate turns about its own place. In the other order the
    // offset would turn too, and (1, 2) in x and y would land at (2, -1).
    glTranslated(x0, yc, zc);
    glRotated(-90.0, 0.0, 0.0, 1.0); // the plate's axis (+y) along +x
    DrawOctagonPlate(d, x1 - x0, nSolid);
    glPopMatrix();
}

void DrawUprightOctagon(double xc, double zc, double y0, double y1, double d, int nSolid)
{
    glPushMatrix();
    glTranslated(xc, y0, zc);
    DrawOctagonPlate(d, y1 - y0, nSolid);
    glPopMatrix();
}

void DrawModelPolygon(const double (*aCorners)[3], int nCount, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    // Fewer than three corners span no plane, so the normal then stays straight up.
    double n[3] = {0.0, 1.0, 0.0};
    if (nCount >= 3)
        ComputeTriangleNormal(aCorners[0], aCorners[1], aCorners[2], n);
    glBegin(nSolid ? GL_POLYGON : GL_LINE_LOOP);
    // One normal serves the whole polygon, so the corners must lie in one plane, and their order
    // decides which side is lit. GL_POLYGON also needs a convex outline.
    glNormal3dv(n);
    for (int i = 0; i < nCount; ++i)
        glVertex3dv(aCorners[i]);
    glEnd();
}

void DrawNosePrism(const double aXZ[4][2], double y0, double y1, int nSolid)
{
    DrawNosePrism(aXZ, y0, y1, nullptr, nSolid);
}

void DrawNosePrism(const double aXZ[4][2], double y0, double y1, const double (*aSideNormals)[3],
                   int nSolid)
{
    double aBottom[4][3], aTop[4][3];
    for (int i = 0; i < 4; ++i)
    {
        // the corners run clockwise seen from above: as given they face down
        aBottom[i][0] = aXZ[i][0], aBottom[i][1] = y0, aBottom[i][2] = aXZ[i][1];
        // Filling the slots backwards (corner 0 into slot 3) reverses the winding, so the top
        // faces up while the bottom faces down.
        aTop[3 - i][0] = aXZ[i][0], aTop[3 - i][1] = y1, aTop[3 - i][2] = aXZ[i][1];
    }
    DrawModelPolygon(aBottom, 4, nSolid);
    DrawModelPolygon(aTop, 4, nSolid);
    // Starting at 1 leaves out the open face 0-1; the edges drawn are 1-2, 2-3 and 3-0. Running
    // each side from corner j to corner i along the bottom turns its computed normal outwards.
    for (int i = 1; i < 4; ++i)
    {
        const int j = (i + 1) % 4;
        const double aSide[4][3] = {{aXZ[j][0], y0, aXZ[j][1]},
                                    {aXZ[i][0], y0, aXZ[i][1]},
                                    {aXZ[i][0], y1, aXZ[i][1]},
                                    {aXZ[j][0], y1, aXZ[j][1]}};
        if (aSideNormals == nullptr)
        {
            DrawModelPolygon(aSide, 4, nSolid);
            continue;
        }
        // Drawn here and not through DrawModelPolygon, which would replace the given normal with a
        // computed one. Edge 1-2 takes normal 0, edge 3-0 normal 2.
        const int nDrawn = DrawnSolid(nSolid);
        glBegin(nDrawn ? GL_POLYGON : GL_LINE_LOOP);
        glNormal3dv(aSideNormals[i - 1]);
        for (const auto& aCorner : aSide)
            glVertex3dv(aCorner);
        glEnd();
    }
}

void DrawModelOperator(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                       double x, double y, double z, double dTurn, double dSize, bool bUndoScale,
                       const float* pShirt)
{
    // A scale of 0 is left alone rather than turned into an infinite one.
    auto reciprocal = [](float f) { return f != 0.0f ? 1.0 / f : 1.0; };
    glPushMatrix();
    glTranslated(x, y, z);
    if (dTurn != 0.0)
        glRotated(dTurn, 0.0, 1.0, 0.0);
    // The element's z scale is undone along the drawn y axis and its y scale along the drawn z
    // axis. With dSize 1 and m_fZScale 2 the figure is scaled by 0.5 in y, which cancels the
    // doubling of the model.
    if (bUndoScale)
        glScaled(dSize * reciprocal(pElement->m_fXScale), dSize * reciprocal(pElement->m_fZScale),
                 dSize * reciprocal(pElement->m_fYScale));
    else
        glScaled(dSize, dSize, dSize);
    if (pShirt != nullptr)
        DrawWorkerFigureInShirt(pElement, nSolid, 130.0f, -50.0f, nullptr, 0, pShirt);
    else
        DrawWorkerFigure(pElement, pView, nDrawMode, nSolid, 130.0f, -50.0f, nullptr, 0);
    glPopMatrix();
}

void DrawModelLoads(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                    double x, double y, double z, bool bInPlace)
{
    glPushMatrix();
    glTranslated(x, y, z);
    glRotated(-90.0, 0.0, 1.0, 0.0); // x along +z
    if (bInPlace)
        DrawCarriedLoadsInPlace(pElement, pView, nDrawMode, nSolid);
    else
        DrawCarriedLoads(pElement, pView, nDrawMode, nSolid);
    glPopMatrix();
}
