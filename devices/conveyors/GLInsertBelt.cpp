// The insert belt: where a feeder's line crosses its conveyor, the room there and the insertion
// of the feeder's loads into the conveyor's load list.
#include "devices/conveyors/GLInsertBelt.h"

#include "devices/conveyors/GLConveyer.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementProperty.h"
#include "elements/FlowLinks.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <cmath>
#include <utility>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLInsertBelt, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
constexpr float kEpsilon = 0.0001f;

struct SLine
{
    float x0, y0, x1, y1; // two points in the floor plane (world X and Y)
};

// The line of an element: a conveyor's start and end, any other element's entry and exit points
// (its position for most kinds, which makes it point-like).
SLine LineOf(CGLElement* p)
{
    float h = 0.0f;
    SLine l{};
    if (auto* c = dynamic_cast<CGLConveyer*>(p))
    {
        // The ends of the run its loads count along from 0 to Length: an exit turned to the side
        // moves its outlet point off that line, which would skew the line and the crossing.
        c->GetEndPosition(0, &l.x0, &h, &l.y0);
        c->CGLConveyer::GetPosition(0, &l.x1, &h, &l.y1);
    }
    else
    {
        p->GetBoxMin(&l.x0, &h, &l.y0);
        p->GetBoxMax(&l.x1, &h, &l.y1);
    }
    return l;
}
} // namespace

CGLInsertBelt::CGLInsertBelt()
{
    CGLInsertBelt::InitializeElement();
}

CGLInsertBelt::CGLInsertBelt(float x, float z, float y, const std::string& strName, int nNumber,
                             CElementDocServices* pDocument, CGLConveyer* pConveyor)
    : CGLInsertBelt()
{
    m_nId = nNumber;
    m_strName = strName;
    SetDocument(pDocument);
    SetPosition(x, z, y);
    m_fHeight = 0.3f;
    m_fLength = 1.3f;
    m_fWidth = 1.2f;
    if (pConveyor)
    {
        m_fHeight = pConveyor->m_fHeight;
        m_fLength = pConveyor->m_fLength;
        m_fWidth = pConveyor->m_fWidth;
    }
    m_pParentDevice = pConveyor;
    m_fRoomLength = m_fWidth;
    m_fCycleTime = 2.0f;
    m_bPlacedDevice = 0; // held by its conveyor, not placed on the floor
}

CGLInsertBelt::~CGLInsertBelt()
{
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    if (m_pParentDevice)
        m_pParentDevice->OnElementDeleted(this);
}

void CGLInsertBelt::InitializeElement()
{
    CGLElement::InitializeElement();
    SetColor1(0.6f, 0.8f, 0.5f);
}

CGLConveyer* CGLInsertBelt::GetConveyor() const
{
    return dynamic_cast<CGLConveyer*>(m_pParentDevice);
}

float CGLInsertBelt::GetLength() const
{
    return m_pParentDevice ? m_pParentDevice->m_fLength : m_fLength;
}

float CGLInsertBelt::GetWidth() const
{
    return m_pParentDevice ? m_pParentDevice->m_fWidth : m_fWidth;
}

float CGLInsertBelt::GetHeight() const
{
    return m_pParentDevice ? m_pParentDevice->m_fHeight : m_fHeight;
}

std::string CGLInsertBelt::GetName() const
{
    return m_pParentDevice ? m_pParentDevice->GetName() : m_strName;
}

int CGLInsertBelt::TransferStep(float /*fDt*/, int /*nFlag*/, CGLElement* /*pOrigin*/)
{
    return 0; // no transport of its own
}

// ---- Where the feeder meets the conveyor ----

bool CGLInsertBelt::ComputeCrossing(CGLElement* pFeeder, float& fAlong, float& fLateral,
                                    float& fWorldX, float& fWorldY) const
{
    CGLConveyer* pConveyor = GetConveyor();
    if (pConveyor == nullptr || pFeeder == nullptr)
        return false;
    const SLine f = LineOf(pFeeder);
    const SLine c = LineOf(pConveyor);
    const double cx = c.x1 - c.x0, cy = c.y1 - c.y0;
    const double cLen = std::hypot(cx, cy);
    if (cLen < kEpsilon)
        return false;
    const double ux = cx / cLen, uy = cy / cLen;
    double qx = 0.0, qy = 0.0;
    if (f.x0 == f.x1 && f.y0 == f.y1)
    {
        // A point-like feeder: the foot of its perpendicular on the conveyor's line. Ends that
        // differ only in height (a lift) are one point on the floor, with no line to cross.
        const double t = (f.x0 - c.x0) * ux + (f.y0 - c.y0) * uy;
        qx = c.x0 + t * ux;
        qy = c.y0 + t * uy;
    }
    else
    {
        const double fx = f.x1 - f.x0, fy = f.y1 - f.y0;
        const double denom = fx * cy - fy * cx;
        if (std::fabs(denom) < kEpsilon * cLen * std::hypot(fx, fy))
            // Parallel lines never meet; nearly parallel ones would meet far off and clamp to an
            // end.
            return false;
        const double s = ((c.x0 - f.x0) * cy - (c.y0 - f.y0) * cx) / denom;
        qx = f.x0 + s * fx;
        qy = f.y0 + s * fy;
    }
    fAlong = static_cast<float>((qx - c.x0) * ux + (qy - c.y0) * uy);
    fLateral = static_cast<float>((qy - c.y0) * ux - (qx - c.x0) * uy);
    fWorldX = static_cast<float>(qx);
    fWorldY = static_cast<float>(qy);
    return true;
}

int CGLInsertBelt::FindInsertPosition(CGLElement* pFeeder, float& fPosition, float& fLateral,
                                      int nMode) const
{
    float x = 0.0f, z = 0.0f, qx = 0.0f, qy = 0.0f;
    if (!ComputeCrossing(pFeeder, x, z, qx, qy))
        return 0;
    CGLConveyer* pConveyor = GetConveyor();
    const float L = pConveyor->m_fLength;
    if (nMode == 0)
    {
        // Beyond an end the access point is the conveyor's own end point, turned exit or entry
        // and all: the run's end stands only for where loads go in.
        float h = 0.0f;
        if (x >= L)
        {
            pConveyor->GetBoxMax(&fPosition, &h, &fLateral);
            return pConveyor->m_pNextDevice ? 1 : 2;
        }
        if (x > 0.0f)
        {
            fPosition = qx;
            fLateral = qy;
            return 1;
        }
        pConveyor->GetBoxMin(&fPosition, &h, &fLateral);
        return pConveyor->m_pPreviousDevice ? 1 : 2;
    }
    fLateral = z;
    if (x > 0.0f && x < L)
    {
        fPosition = x;
        return 1;
    }
    // Beyond an end: clamped to it.
    fPosition = x <= 0.0f ? 0.0f : L;
    CGLElement* pNeighbour = x <= 0.0f ? pConveyor->m_pPreviousDevice : pConveyor->m_pNextDevice;
    return pNeighbour ? 1 : 2;
}

// ---- Access points ----

namespace
{
void PutBeltPoint(float* pX, float* pZ, float* pY, float x, float z, float y)
{
    if (pX)
        *pX = x;
    if (pZ)
        *pZ = z;
    if (pY)
        *pY = y;
}
} // namespace

void CGLInsertBelt::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    CGLConveyer* pConveyor = GetConveyor();
    if (pConveyor == nullptr)
    {
        CGLElement::GetLabelPosition(pX, pZ, pY);
        return;
    }
    float x = 0.0f, z = 0.0f, y = 0.0f;
    pConveyor->GetLabelPosition(&x, &z, &y);
    // The crossing stands for the belt only on the conveyor or past an end with a neighbour.
    if (m_pPreviousDevice != nullptr && FindInsertPosition(m_pPreviousDevice, x, y, 0) == 2)
        pConveyor->GetLabelPosition(&x, &z, &y);
    PutBeltPoint(pX, pZ, pY, x, z, y);
}

void CGLInsertBelt::GetBoxMax(float* pX, float* pZ, float* pY)
{
    CGLConveyer* pConveyor = GetConveyor();
    if (pConveyor == nullptr)
    {
        CGLElement::GetBoxMax(pX, pZ, pY);
        return;
    }
    float x = 0.0f, z = 0.0f, y = 0.0f;
    pConveyor->GetBoxMax(&x, &z, &y);
    if (m_pPreviousDevice != nullptr)
        FindInsertPosition(m_pPreviousDevice, x, y, 0);
    PutBeltPoint(pX, pZ, pY, x, z, y);
}

void CGLInsertBelt::GetBoxMin(float* pX, float* pZ, float* pY)
{
    CGLConveyer* pConveyor = GetConveyor();
    if (pConveyor == nullptr)
    {
        CGLElement::GetBoxMin(pX, pZ, pY);
        return;
    }
    float x = 0.0f, z = 0.0f, y = 0.0f;
    pConveyor->GetBoxMin(&x, &z, &y);
    if (m_pPreviousDevice != nullptr && FindInsertPosition(m_pPreviousDevice, x, y, 0) == 1)
    {
        // Half the conveyor's width towards the feeder: where a load comes in from the side.
        const float dx = m_pPreviousDevice->GetPositionX() - x;
        const float dz = m_pPreviousDevice->GetPositionZ() - z;
        const float dy = m_pPreviousDevice->GetPositionY() - y;
        const float fDistance = std::sqrt(dx * dx + dz * dz + dy * dy);
        if (fDistance > kEpsilon)
        {
            const float f = 0.5f * pConveyor->m_fWidth / fDistance;
            x += dx * f;
            z += dz * f;
            y += dy * f;
        }
    }
    PutBeltPoint(pX, pZ, pY, x, z, y);
}

// ---- Room and hand-over ----

float CGLInsertBelt::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    if (pFrom == nullptr || pLoad == nullptr || pLoad->m_pParentDevice == nullptr)
        return 0.0f;
    float p = 0.0f, l = 0.0f;
    CGLConveyer* pConveyor = GetConveyor();
    if (pConveyor == nullptr || FindInsertPosition(pLoad->m_pParentDevice, p, l) == 0)
        return 0.0f;
    const float r = pConveyor->GetRoomAt(this, pLoad, p);
    return r > pLoad->m_fLength + 0.1f * pLoad->m_fLength ? r : 0.0f;
}

int CGLInsertBelt::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || pLoad->m_pParentDevice == nullptr)
        return 0;
    float p = 0.0f, l = 0.0f;
    CGLConveyer* pConveyor = GetConveyor();
    if (pConveyor == nullptr || FindInsertPosition(pLoad->m_pParentDevice, p, l) == 0)
        return 0;
    if (!pConveyor->InsertLoadAt(pLoad, p))
        return 0;
    // The insertion only places the load in the list: it rides the conveyor from now on.
    pLoad->SetParentDevice(pConveyor);
    return 1;
}

// ---- Feeders ----

void CGLInsertBelt::SetPreviousDevice(CGLElement* pValue)
{
    CGLElement::SetPreviousDevice(pValue);
    if (pValue)
        AddNeighbour(pValue->GetName(), pValue);
}

bool CGLInsertBelt::ClearPreviousLinksTo(CGLElement* pElement)
{
    std::erase_if(NeighbourMap(), [pElement](const auto& pair) { return pair.second == pElement; });
    return CGLElement::ClearPreviousLinksTo(pElement);
}

void CGLInsertBelt::HighlightNeighbours(int bOn)
{
    if (m_pDocument != nullptr && m_pDocument->IsClosing())
        return;
    SetHighlightInMap(bOn, NeighbourMap(), 3);
    SetHighlightInMap(bOn, NeighbourMap2(), 4);
    for (const CElementList* pList : {&std::as_const(m_TargetList), &GetSourceList()})
        for (CGLElement* p : *pList)
            if (p != nullptr)
                p->SetHighlight(bOn ? 4 : 0);
}

CGLElement* CGLInsertBelt::Create()
{
    if (m_pDocument == nullptr)
        return nullptr;
    int nNumber = 0;
    const std::string strName = m_pDocument->NewElementName("", &nNumber);
    auto* pBelt = new CGLInsertBelt;
    Copy(pBelt);
    pBelt->m_strName = strName;
    pBelt->m_nId = nNumber;
    pBelt->SetDocument(m_pDocument);
    return pBelt;
}

// ---- Archive and properties ----

void CGLInsertBelt::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        // The record holds the size the belt shows: its conveyor's as it is now.
        m_fLength = GetLength();
        m_fWidth = GetWidth();
        m_fHeight = GetHeight();
    }
    CGLElement::Serialize(ar);
    if (ar.IsStoring())
    {
        ar << static_cast<std::int32_t>(GetNeighbourMap().size());
        for (const auto& [strName, pElement] : GetNeighbourMap())
        {
            ar << strName;
            ar.WriteObject(pElement);
        }
        return;
    }
    std::int32_t nCount = 0;
    ar >> nCount;
    if (nCount < 0)
        throw CArchiveException(CArchiveException::badIndex, "CGLInsertBelt: negative count");
    ar.CheckCount(static_cast<std::uint32_t>(nCount), 1 + 2); // a text and a reference at least
    for (std::int32_t i = 0; i < nCount; ++i)
    {
        std::string strName;
        ar >> strName;
        auto* pElement = static_cast<CGLElement*>(ar.ReadObject(RUNTIME_CLASS(CGLElement)));
        NeighbourMap()[strName] = pElement;
    }
    m_pDocument = ar.m_pElementDocument;
}

void CGLInsertBelt::AddClassProperties(CPropertyList& list)
{
    using E = CGLElement;
    CGLElement::AddClassProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    RemoveFormProperty(list);
    AddBoolProperty(list, "DoubleMode", &E::GetDoubleMode, &E::SetDoubleMode);
    AddBoolProperty(list, "Arrow", &E::GetShowMark1, &E::SetShowMark1);
}

// ---- Drawing ----

void CGLInsertBelt::Draw(CQoremuView* pView) const
{
    // Two thin side bars along the conveyor, drawn at its size as it is now.
    const float L = GetLength(), W = GetWidth(), H = GetHeight();
    const float h = 0.1f * H, w = W / 15.0f;
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (bDrawShape && m_bVisible)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        const GLfloat af[4] = {m_fColor1R, m_fColor1G, m_fColor1B, 1.0f};
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, af);
        glTranslatef(0.0f, H, 0.0f);
        for (float fSide : {-1.0f, 1.0f})
        {
            glPushMatrix();
            glTranslatef(0.0f, -h / 2.0f, fSide * (w / 2.0f + W / 2.0f));
            DrawBox(L, h, w, 1);
            glPopMatrix();
        }
    }
    glPopMatrix();
}
