// The load turner: the quarter turn of a passing load, its room answer and its drawing.
#include "devices/conveyors/GLPartTurn.h"

#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <utility>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLPartTurn, CGLElement, 1)

namespace
{
void Turn(CGLElement* pLoad)
{
    const float fLength = pLoad->GetLength();
    pLoad->SetLength(pLoad->GetWidth());
    pLoad->SetWidth(fLength);
}
} // namespace

CGLPartTurn::CGLPartTurn()
{
    CGLPartTurn::InitializeElement();
    // Every turner the program makes (a placement click makes it by class) is this small green
    // square; a model file's record sets its own size and colour over it.
    m_fLength = 0.4f;
    m_fWidth = 0.4f;
    m_fHeight = 0.3f;
    SetColor1(0.4f, 0.6f, 0.2f);
}

CGLPartTurn::CGLPartTurn(float x, float z, float y, const std::string& strName, int nNumber,
                         CElementDocServices* pDocument)
    : CGLPartTurn()
{
    SetPosition(x, z, y);
    m_strName = strName;
    m_nId = nNumber;
    m_pDocument = pDocument;
}

void CGLPartTurn::InitializeElement()
{
    CGLElement::InitializeElement();
    m_nClassVersion = 1;
}

void CGLPartTurn::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // The version word is written as 1 and carries nothing else.
    ar.SerializeVersion(m_nClassVersion, CArchive::EVERY_VERSION, "CGLPartTurn");
}

void CGLPartTurn::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    for (const char* pszName : {"Color2R", "Color2G", "Color2B", "Form"})
        RemovePropertyByName(list, pszName);
    RemoveColor3Properties(list);
}

CGLElement* CGLPartTurn::Create()
{
    if (m_pDocument == nullptr)
        return nullptr;
    int nNumber = 0;
    const std::string strName = m_pDocument->NewElementName("PART_TURN_", &nNumber);
    return new CGLPartTurn(0.0f, 0.0f, 0.0f, strName, nNumber, m_pDocument);
}

float CGLPartTurn::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    if (pLoad == nullptr || IsPowerOff() || m_pNextDevice == nullptr)
        return 0.0f;
    Turn(pLoad);
    const float fRoom = m_pNextDevice->GetFreeRoom(pFrom, pLoad);
    Turn(pLoad);
    return fRoom;
}

int CGLPartTurn::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || IsPowerOff() || m_pNextDevice == nullptr)
        return 0;
    Turn(pLoad);
    if (pLoad->GetLength() / 2.0f >= m_pNextDevice->GetFreeRoom(this, pLoad))
    {
        Turn(pLoad);
        return 0;
    }
    if (m_pDocument && m_pDocument->IsTraceListening()) // no text built for nobody
        m_pDocument->TraceEvent(pLoad->GetName() + " arrived at here.", 0, 1, this);
    // A next element that refuses after all leaves the load with its sender, unturned.
    if (m_pNextDevice->AddBox(pLoad) == 0)
    {
        Turn(pLoad);
        return 0;
    }
    return 1;
}

void CGLPartTurn::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    // Turned as its neighbours on the line are: about X, then the GL y (vertical), then GL z.
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (bDrawShape)
    {
        const float L = m_fLength, W = m_fWidth, H = m_fHeight;
        glLoadName(static_cast<GLuint>(m_nId));
        // The first colour itself, then the selection or highlight colour over it.
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
        DrawBoxOnBase(L, H, W, 1);
        // A cross over the square: blocks at both sides and both ends.
        DrawBoxPairOnBase(L / 2.0, H, W / 4.0, 0.0, 0.0, W, 1);
        DrawBoxPairOnBase(L / 4.0, H, W / 2.0, L, 0.0, 0.0, 1);
    }
    glPopMatrix();
}

void CGLPartTurn::ShowContextMenu()
{
    TrackElementMenu(0, 460, this);
}
