// The input and output sections of a cage station.
#include "control/CageSections.h"

#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "geometry/GLSolids.h"
#include "platform/ObList.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLCageInput, CGLElement, 1)
IMPLEMENT_SERIAL(CGLCageOutput, CGLElement, 1)

namespace
{
// A flat block of the section's size in its first colour, at its place in the station.
void DrawSection(CGLElement* pSection, CQoremuView* pView)
{
    glPushMatrix();
    ApplyElementPlacement(pSection);
    int bChildren = 0, bShape = 1;
    DrawElementCommon(pSection, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(pSection->m_nId));
        const GLfloat af[4] = {pSection->m_fColor1R, pSection->m_fColor1G, pSection->m_fColor1B,
                               1.0f};
        glColor3fv(af);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, af);
        DrawBoxOnBase(pSection->GetLength(), pSection->GetHeight(), pSection->GetWidth(), 1);
    }
    glPopMatrix();
}
} // namespace

float CGLCageInput::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* pLoad)
{
    return m_pParentDevice ? m_pParentDevice->GetFreeRoom(this, pLoad) : 0.0f;
}

int CGLCageInput::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || GetFreeRoom(nullptr, pLoad) == 0.0f)
        return 0;
    const int nResult = m_pParentDevice->AddLoad(pLoad);
    if (nResult && m_pDocument)
        m_pDocument->TraceEvent(pLoad->GetName() + " arrived at here.", 0, 1, this);
    return nResult;
}

void CGLCageInput::Draw(CQoremuView* pView)
{
    DrawSection(this, pView);
}

float CGLCageOutput::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* pLoad)
{
    return m_pNextDevice ? m_pNextDevice->GetFreeRoom(this, pLoad) : 0.0f;
}

int CGLCageOutput::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_pNextDevice == nullptr ||
        !(pLoad->GetLength() / 2.0f < m_pNextDevice->GetFreeRoom(this, pLoad)))
        return 0;
    return m_pNextDevice->AddBox(pLoad);
}

void CGLCageOutput::Draw(CQoremuView* pView)
{
    DrawSection(this, pView);
}
