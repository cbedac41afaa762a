// The pickup check device: naming in turn the delivery element that holds a load, its archive
// record, properties, type defaults and drawing.
#include "control/service/GLPickupCheckDevice.h"

#include "control/service/OutputTurns.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "elements/SizeColorDefaults.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>

#include "platform/Safeguards.h"

// Picks the next delivery element to visit with one piece of state between calls, a pointer to the
// element named last. A search collects the connected elements afresh, finds that pointer in the
// new list and looks on from the following place for an element that holds something. A run reset
// makes one such search itself, while serializing and the deletion of the remembered element clear
// the pointer, so that the next search starts at the first entry. The other methods give the
// device its starting values, record, property lists and shape.
IMPLEMENT_SERIAL(CGLPickupCheckDevice, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
constexpr int PICKUP_VERSION = 1;
const char* const PICKUP_CHECK_DEVICE_SECTION = "GLPickupCheckDevice";
const std::string DELIVERIES = "DeliveryDeviceConnect1";
} // namespace

CGLPickupCheckDevice::CGLPickupCheckDevice()
{
    CGLPickupCheckDevice::InitializeElement();
}

CGLPickupCheckDevice::~CGLPickupCheckDevice()
{
    // A device placed on another leaves its parent's children with it, unless the model closes.
    if (m_pDocument != nullptr && !m_pDocument->IsClosing() && m_pParentDevice != nullptr)
        m_pParentDevice->OnElementDeleted(this);
}

void CGLPickupCheckDevice::InitializeElement()
{
    CGLElement::InitializeElement();
    m_nVersion = PICKUP_VERSION;
    m_pLastNamed = nullptr;
    m_strBarCode = "barcode001";
    SetSize(1.0f, 1.0f, 1.0f);
    SetColor1(0.6f, 0.2f, 0.6f);
    SetColor2(0.4f, 0.2f, 0.6f);
    // Comes last so that the type defaults it loads are not overwritten by the literals above.
    LoadTypeDefaults(this);
}

CGLElement* CGLPickupCheckDevice::Create()
{
    std::string strFiveDigitName;
    const int n = NewCopyNumber("PICKUP_CHECK_DEVICE_", strFiveDigitName);
    if (n == 0)
        return nullptr;
    auto* p = new CGLPickupCheckDevice;
    // The last four digits of n + 10000.
    std::string strDigits = std::to_string(static_cast<long long>(n) + 10000);
    // Adding 10000 keeps the leading zeros: n = 12 gives "10012" and so the ending "0012". The sum
    // is taken in long long, so it cannot overflow an int.
    p->m_strName = "PICKUP_CHECK_DEVICE_" + strDigits.substr(strDigits.size() - 4);
    p->m_nId = n;
    return p;
}

void CGLPickupCheckDevice::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    ar.SerializeVersion(PICKUP_VERSION, "CGLPickupCheckDevice");
    ar.Field(m_fHeight);
    ar.Field(m_fLength);
    ar.Field(m_fWidth);
    ar.Field(m_fColor1B);
    ar.Field(m_fColor1G);
    ar.Field(m_fColor1R);
    // The place in the turn is not part of the record; it starts over after storing as well as
    // after loading.
    m_pLastNamed = nullptr;
    if (ar.IsLoading() && ar.m_pElementDocument)
        m_pDocument = ar.m_pElementDocument;
    m_nVersion = PICKUP_VERSION;
}

void CGLPickupCheckDevice::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    AddStringProperty(list, "BarCode", &CGLElement::GetBarCode, &CGLElement::SetBarCode);
    AddStringProperty(list, "Destination", &CGLElement::GetDestination,
                      &CGLElement::SetDestination);
}

void CGLPickupCheckDevice::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Power", "Color3", "Speed", "Form"})
        RemovePropertyByName(list, psz);
}

void CGLPickupCheckDevice::ExchangeProfileDefaults(int bWrite)
{
    ExchangeSizeAndColorDefaults(bWrite, PICKUP_CHECK_DEVICE_SECTION, this, 2);
}

// ---- Searching ----

int CGLPickupCheckDevice::FindNextDeliveryDevice(std::string& strName)
{
    m_Deliveries.clear();
    CollectConnectionTargets(this, DELIVERIES, m_Deliveries);
    // From the one after the element named last (gone or none: from the first).
    const int nLast = PositionInList(m_Deliveries, m_pLastNamed);
    // With the last named element at index 1 the search starts at index 2; a position of -1 makes
    // it start at 0.
    const int i = FindInTurn(m_Deliveries, static_cast<std::size_t>(nLast + 1),
                             [](CGLElement* p) { return p->HoldsAnything(); });
    // The remembered element stays as it is here, so a search without a result does not lose the
    // place in the turn.
    if (i < 0)
        return 0;
    m_pLastNamed = m_Deliveries[static_cast<std::size_t>(i)];
    strName = m_pLastNamed->GetName();
    return 1;
}

int CGLPickupCheckDevice::ResetForRun()
{
    std::string strIgnored;
    // Only the moved pointer matters here: if A and B both hold loads and A is found now, the
    // first request of the run names B.
    FindNextDeliveryDevice(strIgnored);
    return 1;
}

void CGLPickupCheckDevice::OnElementDeleted(CGLElement* pGone)
{
    // Compares addresses only. A pointer left behind could later match a new element at the same
    // address and start the search at the wrong place.
    if (pGone != nullptr && pGone == m_pLastNamed)
        m_pLastNamed = nullptr;
    CGLElement::OnElementDeleted(pGone);
}

// ---- Drawing ----

void CGLPickupCheckDevice::ShowContextMenu()
{
    TrackElementMenu(5, 440, this);
}

void CGLPickupCheckDevice::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        const float L = m_fLength, H = m_fHeight, W = m_fWidth;
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
        DrawSolidBox(W * 0.9f, L * 0.9f, H * 0.95f, 1);
        glTranslatef(0.0f, H * 0.95f, 0.0f);
        SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
        DrawSolidBox(W, L, H * 0.05f, 1);
    }
    glPopMatrix();
}
