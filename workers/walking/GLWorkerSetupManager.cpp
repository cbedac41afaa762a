#include "workers/walking/GLWorkerSetupManager.h"

#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLWorkerSetupManager, CGLElement, 1)

CGLWorkerSetupManager::CGLWorkerSetupManager()
{
    CGLWorkerSetupManager::InitializeElement();
}

// A manager placed on a device leaves its parent's children with it.
CGLWorkerSetupManager::~CGLWorkerSetupManager()
{
    if (m_pDocument != nullptr && !m_pDocument->IsClosing() && m_pParentDevice != nullptr)
        m_pParentDevice->OnElementDeleted(this);
}

void CGLWorkerSetupManager::InitializeElement()
{
    CGLElement::InitializeElement();
    m_fLength = 0.8f;
    m_fWidth = 1.0f;
    m_fHeight = 0.6f;
    SetColor1(0.3f, 0.3f, 0.8f);
    m_nModeWord = 1;
    m_strDataFilePattern = "*.dat";
}

void CGLWorkerSetupManager::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    ar.Field(m_nModeWord);
    ar.Field(m_strDataFilePattern);
}

void CGLWorkerSetupManager::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    RemoveColor3Properties(list);
}

CGLElement* CGLWorkerSetupManager::Create()
{
    ShowMessageBox("CGLWorkerSetupManager::Create() not implemented!", MB_OK);
    return nullptr;
}

void CGLWorkerSetupManager::ShowContextMenu()
{
    TrackElementMenu(3, 443, nullptr);
}

void CGLWorkerSetupManager::Draw(CQoremuView* pView) const
{
    // A hidden manager that reaches its drawing (the view shows hidden devices) is drawn, but
    // not in the view's outline display.
    if (DrawnSolid(1) == 0 && !m_bVisible)
        return;
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (bDrawShape)
    {
        // The world origin is not read back from the drawing: the element's placement gives it.
        glLoadName(static_cast<GLuint>(m_nId));
        if (m_nForm == 1)
        {
            // A base plate, then on it the box a tenth smaller, moved by 5 % of each size.
            SetGLColor(0.4f, 0.2f, m_fColor1B);
            ApplyStateColor(0.4f, 0.2f, m_fColor1B);
            DrawSolidBox(m_fWidth, m_fLength, m_fHeight * 0.05f, 1);
            glTranslatef(m_fLength * 0.05f, m_fHeight * 0.05f, m_fWidth * 0.05f);
            SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
            ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
            DrawSolidBox(m_fWidth * 0.9f, m_fLength * 0.9f, m_fHeight * 0.95f, 1);
        }
        else
        {
            SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
            ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
            DrawSolidBox(m_fWidth, m_fLength, m_fHeight, 1);
        }
    }
    glPopMatrix();
}
