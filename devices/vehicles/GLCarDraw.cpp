// Drawing of the car: its mesh or built-in shape by Form, and the load it carries.
#include "devices/vehicles/GLCar.h"
#include "elements/CarModels.h"
#include "elements/ElementDrawFrame.h"
#include "elements/GL3DSGraphic.h"
#include "elements/WorkerFigure.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

namespace
{
// An end plate of Form 3: a prism of the body's height whose plan narrows from the full width
// at the body's end to the middle third of the width one eighth of the length further out.
void DrawTaperedPlate(float L, float H, float W, float fSign)
{
    const float x0 = fSign * L / 2.0f, x1 = fSign * (L / 2.0f + L / 8.0f);
    const float aPlan[4][2] = {{x0, -W / 2.0f}, {x1, -W / 6.0f}, {x1, W / 6.0f}, {x0, W / 2.0f}};
    const bool bNear = fSign < 0.0f;
    if (DrawnSolid(1) == 0)
    {
        for (float y : {0.0f, H})
        {
            glBegin(GL_LINE_LOOP);
            for (const auto& p : aPlan)
                glVertex3f(p[0], y, p[1]);
            glEnd();
        }
        glBegin(GL_LINES);
        for (const auto& p : aPlan)
        {
            glVertex3f(p[0], 0.0f, p[1]);
            glVertex3f(p[0], H, p[1]);
        }
        glEnd();
        return;
    }
    constexpr float kDiagonal = 0.70710678f;
    const float aNormals[4][2] = {{fSign * kDiagonal, -kDiagonal},
                                  {fSign * kDiagonal, -kDiagonal},
                                  {fSign, 0.0f},
                                  {fSign * kDiagonal, kDiagonal}};
    // The plan runs counter-clockwise seen from above at the rear end.
    DrawEndPrismFaces(aPlan, aNormals, H, bNear);
}

// The box body of Form 3: tapered end plates and a platform on top in colour 2.
void DrawPlatformCar(const CGLCar* pCar)
{
    const float L = pCar->m_fLength, H = pCar->m_fHeight, W = pCar->m_fWidth;
    DrawBoxOnBase(L, H, W, 1);
    DrawTaperedPlate(L, H, W, -1.0f);
    DrawTaperedPlate(L, H, W, 1.0f);
    pCar->SetGLColor(pCar->m_fColor2R, pCar->m_fColor2G, pCar->m_fColor2B);
    glPushMatrix();
    glTranslatef(0.0f, H, 0.0f);
    DrawBoxOnBase(L * 0.833f, H * 0.1f, W * 0.833f, 1);
    glPopMatrix();
}

} // namespace

void CGLCar::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    glScalef(m_fXScale, m_fYScale, m_fZScale);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (bDrawShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        if (m_bUseMesh && m_pMesh && m_pMesh->HasMesh())
        {
            glPushMatrix();
            glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
            m_pMesh->Draw(pView);
            glPopMatrix();
        }
        else
        {
            SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
            switch (m_nForm)
            {
            case 1:
                // the driver alone, on foot, in place of a car body
                glPushMatrix();
                glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
                DrawWorkerFigure(this, pView, 0, 1, 0.0f, 0.0f, nullptr, 0);
                glPopMatrix();
                break;
            case 2:
                // the library's lift truck, forks down under a 2 m mast; the car draws its load
                DrawLiftTruckModel(this, pView, 0, 1, 0, 1, 0.0f, 2.0f);
                break;
            case 3:
                DrawPlatformCar(this);
                break;
            case 4:
                DrawTruckModel(this, pView, 1, m_fLength, m_fHeight, m_fWidth);
                break;
            default:
                DrawCarBody(this, pView, 1, m_fLength, m_fHeight, m_fWidth);
                break;
            }
        }
    }
    CGLElement* pLoad = m_pHeldObject1;
    if (bDrawChildren && pLoad && !pLoad->m_bPlacedDevice)
    {
        const float fBody = m_nForm == 4   ? m_fHeight * 0.05f
                            : m_nForm == 3 ? m_fHeight * 1.1f
                                           : m_fHeight;
        glPushMatrix();
        glTranslatef(m_fBoxXPosition, fBody + m_fBoxYPosition, m_fBoxZPosition);
        glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
        pLoad->Draw(pView);
        glPopMatrix();
    }
    glPopMatrix();
}
