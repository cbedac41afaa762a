// The cage: stacking loads into it, taking the last one out, and its drawing.
#include "customer/TobrelPallet.h"

#include "elements/ElementDrawFrame.h"
#include "geometry/GLSolids.h"
#include "platform/ObList.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CTobrelPallet, CGLElement, 1)

void RegisterCustomerClasses(CRuntimeRegistry& reg)
{
    reg.Add<CTobrelPallet>();
}

CTobrelPallet::CTobrelPallet(float x, float z, float y, const std::string& strName, int nNumber,
                             CElementDocServices* pDocument)
{
    SetPosition(x, z, y);
    m_strName = strName;
    m_nId = nNumber;
    m_pDocument = pDocument;
}

int CTobrelPallet::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || pLoad == this)
        return 0;
    // Stacked in layers of the cage's floor, one load high each.
    const int n = GetLoadCount();
    pLoad->SetLocalPosition(0.0f, m_fHeight * 0.1f + n * pLoad->GetHeight(), 0.0f);
    pLoad->SetParentDevice(this);
    m_WorkList.push_back(pLoad);
    return 1;
}

CGLElement* CTobrelPallet::TakeLastLoad()
{
    if (m_WorkList.empty())
        return nullptr;
    CGLElement* pLoad = m_WorkList.back();
    m_WorkList.pop_back();
    return pLoad;
}

void CTobrelPallet::Draw(CQoremuView* pView)
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 1, bShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bChildren)
        for (CGLElement* p : m_WorkList)
            p->Draw(pView);
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        const GLfloat af[4] = {m_fColor1R, m_fColor1G, m_fColor1B, 1.0f};
        glColor3fv(af);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, af);
        // Floor plate and the four corner posts of the roll box.
        DrawBoxOnBase(m_fLength, m_fHeight * 0.1, m_fWidth, 1);
        DrawCornerPosts(m_fLength / 2.0, m_fHeight, m_fWidth / 2.0, 0.02, 0.02, 1);
    }
    glPopMatrix();
}
