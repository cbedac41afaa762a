#include "elements/CartModels.h"

#include "elements/ElementDrawFrame.h"
#include "elements/GLElement.h"
#include "elements/ModelParts.h"
#include "elements/WorkerFigure.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>
#include <algorithm>

#include "platform/Safeguards.h"

namespace
{
void CartModelsCornerBoxAt(double x, double y, double z, double sx, double sy, double sz,
                           int nSolid)
{
    glPushMatrix();
    glTranslated(x, y, z);
    DrawCornerBox(sx, sy, sz, nSolid);
    glPopMatrix();
}

// One wheel of the picking cart on its axle along z, its centre at (x, y, z), with its hub.
void PickingCartWheel(const CGLElement* pPallet, double x, double y, double z, const float* pHub,
                      int nSolid)
{
    glPushMatrix();
    glTranslated(x, y, z);
    glRotated(90.0, 1.0, 0.0, 0.0);
    glTranslated(0.0, -0.015, 0.0);
    SetModelPartColour(pPallet, 0.2f, 0.2f, 0.2f);
    DrawTube(0.075, 0.03, 12, nSolid);
    glTranslated(0.0, -0.001, 0.0);
    SetModelPartColour(pPallet, pHub[0], pHub[1], pHub[2]);
    DrawOctagonPlate(0.11, 0.032, nSolid);
    glPopMatrix();
}

// The body of the picking cart in its own frame: deck from the origin, 0.66 along x, 0.78
// along z; wheels below it; the handle at the +x end.
void DrawPickingCartBody(const CGLElement* pPallet, int nSolid)
{
    // deck
    SetModelPartColour(pPallet, 0.6f, 0.6f, 0.6f);
    DrawCornerBox(0.66, 0.04, 0.78, nSolid);

    // wheels, hubs of two colours, and the caster brackets above them
    static const float s_aHubA[3] = {0.133f, 0.62f, 0.62f};
    static const float s_aHubB[3] = {0.58f, 0.9f, 0.105f};
    const double adWheelX[2] = {0.555, 0.105};
    const double adWheelZ[2] = {0.06, 0.72};
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 2; ++k)
            PickingCartWheel(pPallet, adWheelX[i], -0.075, adWheelZ[k], i == 0 ? s_aHubA : s_aHubB,
                             nSolid);
    SetModelPartColour(pPallet, 0.5f, 0.5f, 0.5f);
    for (double x : adWheelX)
        for (double z : adWheelZ)
        {
            glPushMatrix();
            glTranslated(x, -0.034, z);
            glRotated(30.0, 0.0, 1.0, 0.0);
            DrawTube(0.05, 0.034, 3, nSolid);
            glPopMatrix();
        }

    // bumper rails along the edges of the deck
    SetModelPartColour(pPallet, 0.16f, 0.32f, 0.32f);
    CartModelsCornerBoxAt(0.0, 0.04, 0.0, 0.01, 0.04, 0.78, nSolid); // the -x edge
    CartModelsCornerBoxAt(0.0, 0.04, 0.0, 0.24, 0.04, 0.01, nSolid); // the z = 0 edge
    glPushMatrix();
    glTranslated(0.24, 0.04, 0.0);
    glRotated(-63.0, 0.0, 1.0, 0.0); // chamfer towards the deck
    DrawCornerBox(0.1118, 0.04, 0.01, nSolid);
    glPopMatrix();
    CartModelsCornerBoxAt(0.29, 0.04, 0.0996, 0.11, 0.04, 0.01, nSolid);
    CartModelsCornerBoxAt(0.26, 0.04, 0.77, 0.4, 0.04, 0.01, nSolid); // the z = 0.78 edge

    // handle frames with sloping top panels, handle bars
    SetModelPartColour(pPallet, 0.6f, 0.6f, 0.6f);
    for (double z : {0.0, 0.75})
    {
        CartModelsCornerBoxAt(0.53, 0.04, z, 0.13, 0.65, 0.03, nSolid);
        GLCorner3d aPanel[8] = {
            {0.53, 0.69, z},         {0.53, 0.778, z},       {0.66, 0.72, z},
            {0.66, 0.69, z},         {0.66, 0.72, z + 0.03}, {0.66, 0.69, z + 0.03},
            {0.53, 0.778, z + 0.03}, {0.53, 0.69, z + 0.03},
        };
        DrawQuadHexahedron(aPanel, nSolid);
    }
    CartModelsCornerBoxAt(0.51, 0.69, 0.03, 0.15, 0.04, 0.72, nSolid);
    CartModelsCornerBoxAt(0.56, 0.30, 0.03, 0.10, 0.06, 0.72, nSolid);
    CartModelsCornerBoxAt(0.11, 0.04, 0.025, 0.42, 0.06, 0.73, nSolid);

    // label plate on the outside of the handle
    SetModelPartColour(pPallet, 0.502f, 0.502f, 1.0f);
    CartModelsCornerBoxAt(0.66, 0.40, 0.29, 0.005, 0.08, 0.2, nSolid);

    // four trays tilted by 10 degrees towards the handle, each with a rail at its low end
    SetModelPartColour(pPallet, 0.5f, 0.5f, 0.5f);
    for (double y : {0.25, 0.5})
        for (double z : {0.03, 0.4})
        {
            glPushMatrix();
            glTranslated(0.06, y, z);
            glRotated(10.0, 0.0, 0.0, 1.0);
            DrawCornerBox(0.45, 0.01, 0.35, nSolid);
            DrawCornerBox(0.01, 0.04, 0.35, nSolid);
            glPopMatrix();
        }

    // grips on the top bar
    SetModelPartColour(pPallet, 0.1f, 0.1f, 0.1f);
    CartModelsCornerBoxAt(0.55, 0.73, 0.12, 0.03, 0.03, 0.1, nSolid);
    CartModelsCornerBoxAt(0.55, 0.73, 0.56, 0.03, 0.03, 0.1, nSolid);
}
// The trolley's posts, base, wheels and handle in its second colour and its two shelves in its
// first, from the cart's corner.
void DrawShelfCartBody(const CGLElement* pPallet, double L, double W, double H, int nSolid)
{
    glColor3f(pPallet->m_fColor2R, pPallet->m_fColor2G, pPallet->m_fColor2B);
    pPallet->ApplyStateColor(pPallet->m_fColor2R, pPallet->m_fColor2G, pPallet->m_fColor2B);
    // side posts
    glPushMatrix();
    glTranslated(0.25 * L, 0.0, -0.475 * W);
    DrawBoxOnBase(0.1 * L, H, 0.05 * W, nSolid);
    glTranslated(0.0, 0.0, 0.95 * W);
    DrawBoxOnBase(0.1 * L, H, 0.05 * W, nSolid);
    glPopMatrix();

    // base and wheels, axles along z
    glPushMatrix();
    glTranslated(0.65 * L, 0.0, 0.0);
    DrawBoxOnBase(1.3 * L, 0.05 * H, W, nSolid);
    glPopMatrix();
    for (double x : {0.25 * L, 1.05 * L})
        for (double z : {-0.45 * W, 0.45 * W})
        {
            glPushMatrix();
            glTranslated(x, -0.05 * H, z);
            glRotated(90.0, 1.0, 0.0, 0.0);
            glTranslated(0.0, -0.05 * W, 0.0);
            DrawOctagonPlate(0.1 * H, 0.1 * W, nSolid);
            glPopMatrix();
        }

    // handle
    glPushMatrix();
    glTranslated(0.2 * L, 0.0, 0.0);
    DrawBoxOnBase(0.2 * L, 0.5 * H, 0.8 * W, nSolid);
    glTranslated(-0.05 * L, H, 0.0);
    DrawBoxOnBase(0.25 * L, 0.2 * H, W, nSolid);
    glPopMatrix();

    // shelves
    glColor3f(pPallet->m_fColor1R, pPallet->m_fColor1G, pPallet->m_fColor1B);
    pPallet->ApplyStateColor(pPallet->m_fColor1R, pPallet->m_fColor1G, pPallet->m_fColor1B);
    glPushMatrix();
    glTranslated(0.8 * L, 0.025 * H, 0.0);
    DrawBoxOnBase(L, 0.05 * H, W, nSolid);
    glTranslated(0.0, 0.95 * H, 0.0);
    DrawBoxOnBase(L, 0.05 * H, W, nSolid);
    glPopMatrix();
}
} // namespace

void DrawShelfCartModel(const CGLElement* pPallet, CQoremuView* pView, int nShowAll, int nSolid,
                        int bDrawShape, int bDrawChildren, int nFirstUpper)
{
    const double L = pPallet->m_fLength;
    const double W = pPallet->m_fWidth;
    const double H = pPallet->m_fHeight;

    glPushMatrix();
    int bChildren = 0;
    int bShape = 0;
    DrawElementCommon(pPallet, pView, nShowAll, nSolid, &bChildren, &bShape);
    glTranslated(-0.5, 0.1 * H, 0.0);
    // The body as the pallet's own pass says (not while held back for the translucent pass or
    // hidden), the loads with its children.
    if (bDrawShape)
        DrawShelfCartBody(pPallet, L, W, H, nSolid);
    // loads, the later ones on the upper shelf
    glTranslated(0.8 * L, 0.075 * H, 0.0);
    const size_t nUpper = static_cast<size_t>(std::max(nFirstUpper, 0));
    const CElementList& loads = pPallet->GetWorkList();
    for (size_t i = 0; bDrawChildren && i < loads.size(); ++i)
    {
        if (loads[i] == nullptr)
            continue;
        glPushMatrix();
        if (i >= nUpper)
            glTranslated(0.0, 0.95 * H, 0.0);
        loads[i]->Draw(pView);
        glPopMatrix();
    }
    glPopMatrix();
}

void DrawPickingCartModel(const CGLElement* pPallet, CQoremuView* pView, int nShowAll, int nSolid,
                          float fScale, int bDrawShape, int bDrawLoads)
{
    const double s = fScale;
    // The cart's place is taken also when its body is not drawn (held back for the translucent
    // pass, or hidden): its loads must not move off the trays meanwhile.
    glTranslated(-0.12, 0.15, -0.2);
    if (bDrawShape)
    {
        glScaled(s, s, s);
        glPushMatrix();
        glRotated(-90.0, 0.0, 1.0, 0.0);
        if (CGLElement* pSecond = pPallet->GetHeldObject2())
        {
            glPushMatrix();
            glTranslated(0.66, 0.698, 0.15);
            glRotated(90.0, 0.0, 1.0, 0.0);
            pSecond->Draw(pView);
            glPopMatrix();
        }
        glLoadName(static_cast<GLuint>(pPallet->GetId()));
        DrawPickingCartBody(pPallet, nSolid);
        glPopMatrix(); // undoes the turn
    }
    if (!bDrawLoads)
        return;
    if (bDrawShape && s != 0.0)
        glScaled(1.0 / s, 1.0 / s, 1.0 / s);
    glPushMatrix();
    glRotated(10.0, 0.0, 0.0, 1.0);
    glTranslated(0.2 * s, 0.06 * s, 0.2 * s);
    const CElementList& loads = pPallet->GetWorkList();
    if (!loads.empty() && loads.front() != nullptr &&
        loads.front()->GetLength() < loads.front()->GetWidth())
        glRotated(90.0, 0.0, 1.0, 0.0);
    DrawCarriedLoadsInPlace(pPallet, pView, nShowAll, nSolid);
    glPopMatrix();
}
