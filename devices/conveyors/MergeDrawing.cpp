/*
 * Draws what the merging conveyors have in common, using OpenGL's matrix stack and whatever frame
 * is current. BeginMergeDrawing comes first: it opens the element's frame, lets the loads be drawn
 * and reports whether the body is wanted. On true the caller adds rails, legs and placed parts
 * inside that frame and pops it at the end. The other functions leave the matrix as they found it.
 */
#include "devices/conveyors/MergeDrawing.h"

#include "devices/conveyors/ConveyerPorts.h"
#include "elements/ElementDrawFrame.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

bool BeginMergeDrawing(const CGLElement* pElement, CQoremuView* pView,
                       const std::function<void()>& drawLoads, bool bForm7DrawsBody)
{
    glPushMatrix();
    ApplyElementPlacement(pElement);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(pElement, pView, 0, 1, &bDrawChildren, &bDrawShape);
    const int nForm = pElement->GetForm();
    if (nForm == 7 && !bForm7DrawsBody)
    {
        glPopMatrix();
        return false;
    }
    // With bForm7DrawsBody a Form 7 element gets past the test above, so its loads are left out
    // here.
    if (bDrawChildren && nForm != 7)
        drawLoads();
    if (!bDrawShape || nForm == 6)
    {
        glPopMatrix();
        return false;
    }
    glLoadName(static_cast<GLuint>(pElement->GetId()));
    return true;
}

void DrawMergeLoads(const CElementList& loads, CQoremuView* pView)
{
    for (CGLElement* p : loads)
    {
        glPushMatrix();
        p->Draw(pView);
        glPopMatrix();
    }
}

void DrawPlacedParts(const CGLElement& holder, const CElementList& attached, CQoremuView* pView)
{
    for (CGLElement* p : attached)
        if (IsPartPlacedOn(p, holder))
        {
            glPushMatrix();
            p->Draw(pView);
            glPopMatrix();
        }
}

void DrawMergeRail(double x0, double x1, double z, float fHeight, double fThickness)
{
    if (x1 <= x0)
        return;
    glPushMatrix();
    glTranslated((x0 + x1) / 2.0, fHeight, z);
    DrawBox(x1 - x0, 0.08, fThickness, 1);
    glPopMatrix();
}

void SMergeLegs::Post(double x) const
{
    glPushMatrix();
    // The box is centred on this point, so with H = 0.8 a Form 3 post has its centre at 1.2 and
    // runs from 0.8 to 1.6.
    glTranslated(x, nForm == 3 ? 1.5 * H : H / 2.0, W / 2.0);
    DrawBoxPair(W / 15.0, H, W / 15.0, 0.0, 0.0, -W, 1);
    glPopMatrix();
}

void SMergeLegs::Brace(double x0, double x1, double z) const
{
    if (x1 <= x0)
        return;
    glPushMatrix();
    glTranslated((x0 + x1) / 2.0, 0.2 * H, z);
    DrawBox(x1 - x0, kMergeBelt, W / 15.0, 1);
    glPopMatrix();
}

void SMergeLegs::Cross(double x) const
{
    glPushMatrix();
    glTranslated(x, 0.2 * H, 0.0);
    DrawBox(W / 15.0, kMergeBelt, W, 1);
    glPopMatrix();
}
