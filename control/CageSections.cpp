// The input and output sections of a cage station.
#include "control/CageSections.h"

#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "geometry/GLSolids.h"
#include "geometry/Vect3f.h"
#include "kernel/LogText.h"
#include "platform/Archive.h"
#include "platform/ObList.h"

#include <GL/gl.h>
#include <cmath>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLCageInput, CGLElement, 1)
IMPLEMENT_SERIAL(CGLCageOutput, CGLElement, 1)

namespace
{
enum : int
{
    SECTION_VERSION = 1,
};
constexpr double kDegreesToRadians = 0.017453292611111112;

// A flat block of the section's size in its first colour, at its place in the station.
void DrawSection(const CGLElement* pSection, CQoremuView* pView)
{
    // Its station draws it: a hidden section shows only where the view shows hidden elements.
    if (!pSection->IsVisible() && !IsShowingHiddenElements(pView))
        return;
    glPushMatrix();
    ApplyElementPlacement(pSection);
    int bChildren = 0, bShape = 1;
    DrawElementCommon(pSection, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(pSection->m_nId));
        const GLfloat af[4] = {pSection->m_fColor1R, pSection->m_fColor1G, pSection->m_fColor1B,
                               1.0f};
        pSection->SetGLColorV(af);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, af);
        DrawBoxOnBase(pSection->GetLength(), pSection->GetHeight(), pSection->GetWidth(), 1);
    }
    glPopMatrix();
}

// The sections show neither their size, their form nor a power switch: the station sets them.
void RemoveSectionProperties(CPropertyList& list)
{
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    RemoveFormProperty(list);
    RemovePowerProperty(list);
    RemoveSizeProperties(list);
}

// A section moves in its owner's frame unless it is placed on its own: the displacement is
// turned by the owner's heading. Unlike other elements it moves whatever its lock flags say.
void MoveSection(CGLElement& section, float dx, float dz, float dy)
{
    CGLElement* pOwner = section.GetParentDevice();
    if (section.IsPlacedDevice() || pOwner == nullptr)
    {
        section.SetLocalX(section.GetLocalX() + dx);
        section.m_fPositionZ += dz;
        section.m_fPositionY += dy;
        return;
    }
    const double r = pOwner->GetRotationZ() * kDegreesToRadians;
    const double c = std::cos(r), s = std::sin(r);
    section.SetLocalX(section.GetLocalX() + static_cast<float>(c * dx - s * dy));
    section.m_fPositionZ += dz;
    section.m_fPositionY += static_cast<float>(s * dx + c * dy);
}

// What both section constructors set: the place, number, name, document and owner.
void PlaceSection(CGLElement& section, float x, float z, float y, const std::string& strName,
                  int nId, CElementDocServices* pDocument, CGLElement* pOwner)
{
    section.SetPosition(x, z, y);
    section.m_nId = nId;
    section.m_strName = strName;
    section.m_pDocument = pDocument;
    if (pOwner != nullptr)
        section.SetParentDevice(pOwner);
}

// Both records: the element's, then the version word, which reading takes and ignores (every
// version holds nothing more); a read section takes the archive's document.
void SerializeSection(CArchive& ar, CGLElement& section, int& nClassVersion, const char* pszRecord)
{
    section.CGLElement::Serialize(ar);
    ar.SerializeVersion(SECTION_VERSION, CArchive::EVERY_VERSION, pszRecord);
    nClassVersion = SECTION_VERSION;
    if (ar.IsLoading() && ar.m_pElementDocument)
        section.m_pDocument = ar.m_pElementDocument;
}
} // namespace

// ---- Input section ----

CGLCageInput::CGLCageInput()
{
    m_nClassVersion = SECTION_VERSION;
    m_fRoomLength = GetWidth(); // the action time: its width when it is made
}

CGLCageInput::CGLCageInput(float x, float z, float y, const std::string& strName, int nId,
                           CElementDocServices* pDocument, CGLElement* pOwner)
    : CGLCageInput()
{
    PlaceSection(*this, x, z, y, strName, nId, pDocument, pOwner);
    SetPointOffset(3.0f * x, 0.0f, 0.0f);
    SetPlacedDevice(0);
}

void CGLCageInput::InitializeElement()
{
    CGLElement::InitializeElement();
    m_nClassVersion = SECTION_VERSION;
}

void CGLCageInput::Serialize(CArchive& ar)
{
    SerializeSection(ar, *this, m_nClassVersion, "CGLCageInput");
}

void CGLCageInput::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    RemoveSectionProperties(list);
}

void CGLCageInput::ShowContextMenu()
{
    TrackElementMenu(3, 458, this);
}

CGLElement* CGLCageInput::Create()
{
    std::string strName;
    const int n = NewCopyNumber("INPUT_SECTION_", strName);
    if (n == 0)
        return nullptr;
    return new CGLCageInput(0.0f, 0.0f, 0.0f, strName, n, nullptr, nullptr);
}

void CGLCageInput::SetPointOffset(float x, float z, float y)
{
    m_fBoxMin[0] = x;
    m_fBoxMin[1] = z;
    m_fBoxMin[2] = y;
}

float CGLCageInput::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* pLoad)
{
    return m_pParentDevice ? m_pParentDevice->GetFreeRoom(this, pLoad) : 0.0f;
}

float CGLCageInput::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    return m_pParentDevice ? m_pParentDevice->PeekFreeRoom(this) : 0.0f;
}

int CGLCageInput::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_pParentDevice == nullptr || GetFreeRoom(nullptr, pLoad) == 0.0f)
        return 0;
    const int nResult = m_pParentDevice->AddLoad(pLoad);
    if (nResult == 0)
        return 0;
    if (m_pDocument && m_pDocument->IsTraceListening())
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->GetName()), 0, 1, this);
    return nResult;
}

void CGLCageInput::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr && pGone == m_pParentDevice)
        SetParentLink(nullptr);
    CGLElement::OnElementDeleted(pGone);
}

void CGLCageInput::GetBoxMin(float* pX, float* pZ, float* pY)
{
    float x = 0.0f, z = 0.0f, y = 0.0f;
    if (m_pParentDevice != nullptr)
        m_pParentDevice->GetLabelPosition(&x, &z, &y);
    *pX = x + m_fBoxMin[0];
    *pZ = z + m_fBoxMin[1];
    *pY = y + m_fBoxMin[2];
}

void CGLCageInput::MoveBy(float dx, float dz, float dy)
{
    MoveSection(*this, dx, dz, dy);
}

void CGLCageInput::Draw(CQoremuView* pView) const
{
    DrawSection(this, pView);
}

// ---- Output section ----

CGLCageOutput::CGLCageOutput()
{
    m_nClassVersion = SECTION_VERSION;
    m_fRoomLength = GetWidth(); // the action time: its width when it is made
}

CGLCageOutput::CGLCageOutput(float x, float z, float y, const std::string& strName, int nId,
                             CElementDocServices* pDocument, CGLElement* pOwner)
    : CGLCageOutput()
{
    PlaceSection(*this, x, z, y, strName, nId, pDocument, pOwner);
    SetPlacedDevice(0);
}

CGLCageOutput::~CGLCageOutput()
{
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    if (CGLElement* pHeld = m_pHeldObject1)
    {
        m_pHeldObject1 = nullptr;
        if (CElementRegistryServices* pRegistry = RegistryOf(this))
            pRegistry->RemoveElement(pHeld, 1);
    }
}

void CGLCageOutput::InitializeElement()
{
    CGLElement::InitializeElement();
    m_nClassVersion = SECTION_VERSION;
}

void CGLCageOutput::Serialize(CArchive& ar)
{
    SerializeSection(ar, *this, m_nClassVersion, "CGLCageOutput");
}

void CGLCageOutput::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    RemoveSectionProperties(list);
}

void CGLCageOutput::ShowContextMenu()
{
    TrackElementMenu(9, 443, this);
}

CGLElement* CGLCageOutput::Create()
{
    std::string strName;
    const int n = NewCopyNumber("OUTPUT_SECTION_", strName);
    if (n == 0)
        return nullptr;
    return new CGLCageOutput(0.0f, 0.0f, 0.0f, strName, n, nullptr, nullptr);
}

float CGLCageOutput::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* pLoad)
{
    return m_pNextDevice ? m_pNextDevice->GetFreeRoom(this, pLoad) : 0.0f;
}

float CGLCageOutput::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    return m_pNextDevice ? m_pNextDevice->PeekFreeRoom(this) : 0.0f;
}

float CGLCageOutput::GetFreeRoomThrough(CGLElement* pFrom, CGLElement* pLoad)
{
    return GetFreeRoom(pFrom, pLoad);
}

int CGLCageOutput::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_pNextDevice == nullptr ||
        !(pLoad->GetLength() / 2.0f < m_pNextDevice->GetFreeRoom(this, pLoad)))
        return 0;
    // The next element's own answer: a refusal there leaves the item with the station.
    return m_pNextDevice->AddBox(pLoad) != 0 ? 1 : 0;
}

void CGLCageOutput::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr && pGone == m_pHeldObject1)
        m_pHeldObject1 = nullptr;
    if (pGone != nullptr && pGone == m_pParentDevice)
        SetParentLink(nullptr);
    CGLElement::OnElementDeleted(pGone);
}

void CGLCageOutput::DeleteHeldObjects()
{
    // Each held element is listed before what it holds, as every element lists its own: the
    // selection is deleted from its end, so held loads leave first.
    for (CGLElement* pHeld : {m_pHeldObject1, m_pHeldObject2})
    {
        if (pHeld == nullptr || pHeld->IsSelected() || m_pDocument == nullptr)
            continue;
        pHeld->SetSelected(1);
        m_pDocument->AddToSelection(pHeld);
        pHeld->DeleteHeldObjects();
    }
}

namespace
{
// The owner's heading about the height axis as cosine and sine, and the owner's world place.
struct SOwnerFrame
{
    double c = 1.0, s = 0.0;
    float x = 0.0f, z = 0.0f, y = 0.0f;
};
SOwnerFrame OwnerFrame(CGLElement* pOwner)
{
    SOwnerFrame f;
    if (pOwner == nullptr)
        return f;
    const double r = pOwner->GetRotationZ() * kDegreesToRadians;
    f.c = std::cos(r);
    f.s = std::sin(r);
    f.x = pOwner->GetPlacedPositionX();
    f.z = pOwner->GetPlacedPositionZ();
    f.y = pOwner->GetPlacedPositionY();
    return f;
}
} // namespace

// The section's own place counts with its world-position offset (which its record keeps), both
// turned with the owner.
float CGLCageOutput::GetPlacedPositionX()
{
    const SOwnerFrame f = OwnerFrame(m_pParentDevice);
    const float a = m_fOriginX + GetLocalX(), e = m_fOriginY + m_fPositionY;
    return static_cast<float>(f.x + f.c * a + f.s * e);
}

float CGLCageOutput::GetPlacedPositionZ()
{
    const SOwnerFrame f = OwnerFrame(m_pParentDevice);
    return f.z + (m_fOriginZ + m_fPositionZ);
}

float CGLCageOutput::GetPlacedPositionY()
{
    const SOwnerFrame f = OwnerFrame(m_pParentDevice);
    const float a = m_fOriginX + GetLocalX(), e = m_fOriginY + m_fPositionY;
    return static_cast<float>(f.y - f.s * a + f.c * e);
}

void CGLCageOutput::MoveBy(float dx, float dz, float dy)
{
    MoveSection(*this, dx, dz, dy);
}

void CGLCageOutput::Draw(CQoremuView* pView) const
{
    DrawSection(this, pView);
}

void CageStationPoint(CGLElement& station, double dAlong, double dHeight, float* pX, float* pZ,
                      float* pY)
{
    CVect3f p(dAlong, dHeight, 0.0);
    station.LocalToWorld(p);
    *pX = static_cast<float>(p.x);
    *pZ = static_cast<float>(p.y);
    *pY = static_cast<float>(p.z);
}

int FindCageSectionPlace(const CGLElement* pChild, const CGLCageInput* pInput,
                         const CGLCageOutput* pOutput, int* pKind, int* pIndex)
{
    if (pChild == nullptr || (pChild != pInput && pChild != pOutput))
        return 0;
    *pKind = kCageSectionPlace;
    *pIndex = pChild == pInput ? 0 : 1;
    return 1;
}

int PutBackCageSection(CGLElement* pChild, int nIndex, CGLCageInput*& pInput,
                       CGLCageOutput*& pOutput)
{
    if (nIndex == 0)
        if (auto* p = dynamic_cast<CGLCageInput*>(pChild))
        {
            pInput = p;
            return 1;
        }
    if (nIndex == 1)
        if (auto* p = dynamic_cast<CGLCageOutput*>(pChild))
        {
            pOutput = p;
            return 1;
        }
    return 0;
}
