// The sorter's tray: taking a load, putting it off at its outlet, moves under the stop flag,
// its record and its drawing.
#include "devices/loads/GLTray.h"

#include "devices/conveyors/GLCompactSorter.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementLists.h"
#include "elements/ElementProperty.h"
#include "geometry/GLSolids.h"
#include "kernel/LogText.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLTray, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    TRAY_V1 = 1,         // carrier rotations, stop flag
    TRAY_V2_PUTTING = 2, // + putting speed
    TRAY_VERSION = TRAY_V2_PUTTING,
};
} // namespace

CGLTray::CGLTray()
{
    CGLTray::InitializeElement();
}

CGLTray::CGLTray(float x, float z, float y, const std::string& strName, int nNumber,
                 CElementDocServices* pDocument, CGLElement* pParent)
    : CGLTray()
{
    SetPosition(x, z, y);
    m_strName = strName;
    m_nId = nNumber;
    m_pDocument = pDocument;
    m_pParentDevice = pParent;
    if (pParent)
        m_fSpeed = pParent->GetSpeed();
}

CGLTray::~CGLTray()
{
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    if (m_pParentDevice)
    {
        for (CElementList* pList : {&m_pParentDevice->m_WorkList, &m_pParentDevice->m_WorkList2})
            if (auto it = std::find(pList->begin(), pList->end(), this); it != pList->end())
                pList->erase(it);
        if (auto* pSorter = dynamic_cast<CGLCompactSorter*>(m_pParentDevice))
            pSorter->ReleaseChain(pSorter);
    }
    if (CGLElement* pLoad = m_pHeldObject1)
    {
        m_pHeldObject1 = nullptr;
        if (pLoad->GetParentDevice() == this)
            pLoad->SetParentLink(nullptr);
        m_pDocument->RemoveElement(pLoad, 1);
    }
    RemoveLoadsOfLists(this, {&m_WorkList, &m_WorkList2}, true);
}

void CGLTray::InitializeElement()
{
    m_fScale = 1.0f;
    m_fLength = 0.192f;
    m_fWidth = 0.332f;
    m_fHeight = 0.04f;
    SetColor1(1.0f, 0.0f, 0.0f);
    SetColor2(0.5f, 0.5f, 0.5f);
    m_fCarrierRotationX = m_fCarrierRotationZ = m_fCarrierRotationY = 0.0f;
    m_bStopped = 0;
    m_fPuttingSpeed = 0.58f;
    m_nVersion = TRAY_VERSION;
}

// ---- Simulation ----

int CGLTray::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_pHeldObject1 != nullptr)
        return 0;
    if (m_pDocument && m_pDocument->IsTraceListening()) // no text is built for an unread trace
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->GetName()), 0, 1, this);
    SetAux1(1000.0f); // the hold position
    SetLinkWord(0);   // the hold value: a tray with a load moves
    m_strDestination = pLoad->GetDestination();
    m_pHeldObject1 = pLoad;
    pLoad->SetParentDevice(this);
    pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
    return 1;
}

float CGLTray::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* pLoad)
{
    if (m_pHeldObject1 != nullptr)
        return 0.0f;
    // An empty tray takes any load it is asked about.
    return (pLoad != nullptr ? pLoad->GetLength() : 0.0f) + 1.0f;
}

float CGLTray::GetSpeed()
{
    return m_bPower && GetLinkWord() == 0 ? m_fSpeed : 0.0f; // a held tray stands
}

int CGLTray::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    auto* pSorter = CachedCast<CGLCompactSorter>(m_pParentDevice);
    CGLElement* pLoad = m_pHeldObject1;
    if (pSorter == nullptr || pLoad == nullptr)
        return 1;
    CGLElement* pOutlet = pSorter->FindOutletForTray(fDt, this, pLoad);
    // The whole length must fit.
    if (pOutlet != nullptr && pLoad->GetLength() <= pOutlet->GetFreeRoom(this, pLoad) &&
        pOutlet->AddBox(pLoad))
        m_pHeldObject1 = nullptr;
    return 1;
}

int CGLTray::TestAndSetStopped()
{
    const int bWas = m_bStopped;
    m_bStopped = 1;
    return bWas;
}

float CGLTray::SetCarrierRotationX(float f)
{
    const float fOld = m_fCarrierRotationX;
    m_fCarrierRotationX = f;
    return fOld;
}

float CGLTray::SetCarrierRotationZ(float f)
{
    const float fOld = m_fCarrierRotationZ;
    m_fCarrierRotationZ = f;
    return fOld;
}

float CGLTray::SetCarrierRotationY(float f)
{
    const float fOld = m_fCarrierRotationY;
    m_fCarrierRotationY = f;
    return fOld;
}

void CGLTray::MoveBy(float dx, float dz, float dy)
{
    // The move lock is what stops any element's move (held in a group, or bit 29); the Lock
    // property only guards removal, so a locked tray still rides its ring.
    if (m_bAttached || (m_Flags[0] & ELEMENT_FLAG_NO_MOVE) != 0 || m_bStopped)
    {
        m_bStopped = 0;
        return;
    }
    SetLocalX(GetLocalX() + dx);
    m_fPositionZ += dz;
    m_fPositionY += dy;
}

void CGLTray::SetPositionXY(float x, float y)
{
    if (m_bStopped)
    {
        m_bStopped = 0;
        return;
    }
    SetLocalX(x);
    m_fPositionY = y;
}

void CGLTray::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr && pGone == m_pHeldObject1)
    {
        m_pHeldObject1 = nullptr;
        SetLinkWord(0);
    }
    CGLElement::OnElementDeleted(pGone);
}

int CGLTray::ResetForRun()
{
    ReleaseElement(m_pDocument, m_pHeldObject1);
    return 1;
}

// ---- Archive and properties ----

void CGLTray::Serialize(CArchive& ar)
{
    // The held load is the element record's first holder, so a model saved with a load on a
    // tray opens with the load still on it instead of left behind on no holder.
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(TRAY_VERSION, "CGLTray");
    ar.Field(m_fCarrierRotationX);
    ar.Field(m_fCarrierRotationZ);
    ar.Field(m_fCarrierRotationY);
    ar.Field<std::int32_t>(m_bStopped);
    ar.Field(nVer, TRAY_V2_PUTTING, m_fPuttingSpeed);
    m_nVersion = TRAY_VERSION;
}

void CGLTray::AddClassProperties(CPropertyList& list)
{
    using E = CGLElement;
    AddSpeedProperty(list, "Speed", &CGLTray::GetSpeed, &E::SetSpeed);
    AddStringProperty(list, "BarCode", &E::GetBarCode, &E::SetBarCode);
}

// ---- Drawing ----

void CGLTray::DrawWing(float fSign) const
{
    // A prism of the body's height from the full width at the end to the middle third of the
    // width one eighth of the length further out.
    const float x = fSign * m_fLength / 8.0f, w = m_fWidth, h = m_fHeight;
    const float aPlan[4][2] = {{0.0f, 0.0f}, {x, w / 3.0f}, {x, 2.0f * w / 3.0f}, {0.0f, w}};
    const float aNormals[4][2] = {{fSign, -1.0f}, {fSign, -1.0f}, {fSign, 0.0f}, {fSign, 1.0f}};
    // The plan runs counter-clockwise seen from above at the near end.
    DrawEndPrismFaces(aPlan, aNormals, h, fSign < 0.0f);
}

void CGLTray::Draw(CQoremuView* pView) const
{
    if (!m_bVisible && !IsShowingHiddenElements(pView))
        return;
    glPushMatrix();
    glTranslatef(GetLocalX(), m_fPositionZ, m_fPositionY);
    int bLoads = 0, bBody = 0;
    DrawElementCommon(this, pView, 0, 1, &bLoads, &bBody);
    // The body follows the body answer and the load the children answer: a translucent tray,
    // whose body waits for the translucent pass, still shows its load in the opaque one.
    glTranslatef(m_fLength / 2.0f, 0.0f, 0.0f);
    // Level against the section as it stands now: one turned in the editor, or a stopped chain's,
    // tilts its standing trays with it before they move again.
    const auto* pSorter = dynamic_cast<const CGLCompactSorter*>(m_pParentDevice);
    glRotatef(-(pSorter ? pSorter->GetTrayTilt(GetLocalX()) : m_fCarrierRotationY), 0.0f, 0.0f,
              1.0f);
    glTranslatef(-m_fLength / 2.0f, -m_fHeight / 2.0f, 0.0f);
    if (bBody)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyColor();
        DrawCornerBox(m_fLength, m_fHeight, m_fWidth, 1);
        // The wings are solid parts only: in outline the tray shows its body and mat alone.
        const bool bWings = DrawnSolid(1) != 0;
        if (bWings)
            DrawWing(-1.0f);
        glPushMatrix();
        SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
        ApplyColor();
        glTranslatef(m_fLength / 12.0f, m_fHeight, m_fWidth / 12.0f);
        DrawCornerBox(m_fLength * 5.0f / 6.0f, m_fHeight * 0.1f, m_fWidth * 5.0f / 6.0f, 1);
        glPopMatrix();
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyColor();
        glTranslatef(m_fLength, 0.0f, 0.0f);
        if (bWings)
            DrawWing(1.0f);
        glTranslatef(-m_fLength, 0.0f, 0.0f);
    }
    if (bLoads && m_pHeldObject1)
    {
        glPushMatrix();
        glTranslatef(m_fLength / 2.0f, m_fHeight, m_fWidth / 2.0f);
        m_pHeldObject1->Draw(pView);
        glPopMatrix();
    }
    glPopMatrix();
}
