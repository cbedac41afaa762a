// The in/out point of a rack: its record, its world points through the parent rack, and its
// marker with one arrow per direction.
#include "devices/storage/GLStockIOpoint.h"

#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "geometry/GLSolids.h"
#include "geometry/Vect3f.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <cmath>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLStockIOpoint, CGLElement, 1)

namespace
{
constexpr double kDegree = 3.141592654 / 180.0;

enum : int
{
    IOPOINT_V1 = 1,           // reserved value
    IOPOINT_V2_DIRECTION = 2, // + direction mode
};
static_assert(CGLStockIOpoint::CLASS_VERSION == IOPOINT_V2_DIRECTION);
} // namespace

CGLStockIOpoint::CGLStockIOpoint()
{
    CGLStockIOpoint::InitializeElement();
}

CGLStockIOpoint::CGLStockIOpoint(float x, float fHeight, float y, const std::string& strName,
                                 int nNumber, CElementDocServices* pDocument)
    : CGLStockIOpoint()
{
    SetLocalX(x);
    m_fPositionZ = fHeight;
    m_fPositionY = y;
    m_strName = strName;
    m_nId = nNumber;
    SetDocument(pDocument);
}

CGLStockIOpoint::~CGLStockIOpoint()
{
    if (m_pParentDevice != nullptr && (m_pDocument == nullptr || !m_pDocument->IsClosing()))
    {
        m_pParentDevice->OnElementDeleted(this);
        m_pParentDevice = nullptr;
    }
}

void CGLStockIOpoint::InitializeElement()
{
    CGLElement::InitializeElement();
    m_fLength = 0.25f;
    m_fWidth = 0.5f;
    m_fHeight = 0.05f;
    m_fColor1R = 0.6f, m_fColor1G = 0.8f, m_fColor1B = 0.5f;
    m_fColor2R = 0.8f, m_fColor2G = 0.5f, m_fColor2B = 0.1f;
    m_fColor3R = 0.8f, m_fColor3G = 0.1f, m_fColor3B = 0.1f;
    m_nClassVersion = CLASS_VERSION;
    m_nReservedValue = 0;
    m_nDirectionMode = 0;
}

void CGLStockIOpoint::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(CLASS_VERSION, "CGLStockIOpoint");
    ar.Field(m_nReservedValue);
    ar.Field(nVer, IOPOINT_V2_DIRECTION, m_nDirectionMode);
    m_nClassVersion = CLASS_VERSION;
}

void CGLStockIOpoint::ToWorld(float x, float fHeight, float y, float* pX, float* pY, float* pZ)
{
    // A rack's frame holds its stock's frame also where the element's own placement does not (a
    // rack placed on its own in an older model): the point stands where the rack's cells are.
    if (const CGLRack* pRack = CachedCast<CGLRack>(m_pParentDevice))
    {
        double X = 0, Y = 0, Z = 0;
        pRack->RackToWorld(x, fHeight, y, &X, &Y, &Z);
        *pX = static_cast<float>(X);
        *pY = static_cast<float>(Y);
        *pZ = static_cast<float>(Z);
        return;
    }
    CVect3f p(x, fHeight, y);
    if (m_pParentDevice != nullptr)
        m_pParentDevice->LocalToWorld(p);
    *pX = static_cast<float>(p.x);
    *pY = static_cast<float>(p.y);
    *pZ = static_cast<float>(p.z);
}

void CGLStockIOpoint::GetCentre(float* pX, float* pY, float* pZ)
{
    ToWorld(GetLocalX(), m_fPositionZ, m_fPositionY, pX, pY, pZ);
}

void CGLStockIOpoint::EndPoint(float fSign, float* pX, float* pY, float* pZ)
{
    if (m_pParentDevice == nullptr)
    {
        GetCentre(pX, pY, pZ);
        return;
    }
    const double a = m_fRotationZ * kDegree;
    const double d = fSign * m_fWidth / 2.0;
    ToWorld(static_cast<float>(GetLocalX() + d * std::sin(a)), m_fPositionZ,
            static_cast<float>(m_fPositionY + d * std::cos(a)), pX, pY, pZ);
}

void CGLStockIOpoint::GetFrontEnd(float* pX, float* pY, float* pZ)
{
    EndPoint(1.0f, pX, pY, pZ);
}

void CGLStockIOpoint::GetBackEnd(float* pX, float* pY, float* pZ)
{
    EndPoint(-1.0f, pX, pY, pZ);
}

void CGLStockIOpoint::MoveBy(float dx, float dz, float dy)
{
    if (m_pParentDevice == nullptr)
    {
        CGLElement::MoveBy(dx, dz, dy);
        return;
    }
    CGLElement* pUpper = m_pParentDevice->GetParentDevice();
    const double a =
        (m_pParentDevice->GetRotationZ() + (pUpper != nullptr ? pUpper->GetRotationZ() : 0.0f)) *
        kDegree;
    const double x = std::cos(a) * dx - std::sin(a) * dy;
    const double y = std::cos(a) * dy + std::sin(a) * dx;
    CGLElement::MoveBy(static_cast<float>(x), dz, static_cast<float>(y));
}

int CGLStockIOpoint::IsExclusiveAccessPoint()
{
    // Asked at each sub-step a walker waits at the entry.
    auto* pRack = CachedCast<CGLRack>(m_pParentDevice);
    return pRack != nullptr ? pRack->IsExclusiveAccessPoint() : 0;
}

int CGLStockIOpoint::GetInOutAnswer()
{
    auto* pRack = dynamic_cast<CGLRack*>(m_pParentDevice);
    return pRack != nullptr ? pRack->GetInOutAnswer() : 0;
}

void CGLStockIOpoint::HighlightNeighbours(int bOn)
{
    auto* pRack = dynamic_cast<CGLRack*>(m_pParentDevice);
    auto* pStock = pRack != nullptr ? dynamic_cast<CGLStock*>(pRack->GetParentDevice()) : nullptr;
    if (pStock != nullptr && (m_pDocument == nullptr || !m_pDocument->IsClosing()))
    {
        CElementList racks;
        pStock->CollectRacksOfGroup(pRack->GetGroupName(), racks);
        for (CGLElement* p : racks)
            p->SetHighlight(bOn ? (p == pRack ? 4 : 6) : 0);
    }
    CGLElement::HighlightNeighbours(bOn);
}

// The walking graph is the element's own: a stock keeps no stairway per rack group that a point
// could hand it to, so a point with a parent builds nothing, as one without.

void CGLStockIOpoint::ShowContextMenu()
{
    TrackElementMenu(1, 440, this);
}

void CGLStockIOpoint::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 1, bShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    // A hidden point draws, and so can be picked, only while the view shows hidden elements.
    if (bShape && (m_bVisible || IsShowingHiddenElements(pView)))
    {
        glLoadName(static_cast<GLuint>(m_nId));
        const double L = m_fLength, W = m_fWidth, H = m_fHeight;
        // Each part takes its own colour, which the selection or highlight colour replaces.
        auto colour = [this](float r, float g, float b)
        {
            SetGLColor(r, g, b);
            ApplyStateColor(r, g, b);
        };
        auto arrow = [&](double fOffset, double fTurn)
        {
            glPushMatrix();
            glTranslated(0.0, 0.0, fOffset);
            glRotated(fTurn, 0.0, 1.0, 0.0);
            for (int bSolid : {1, 0})
                DrawWedge(0.4 * L, H / 2 + 0.005, W / 3, bSolid);
            glPopMatrix();
        };
        // The plate and the centre block are centred on the point: the arrows, standing on it,
        // rise 5 mm above the plate, as the block does.
        if (m_nDirectionMode == 0 || m_nDirectionMode == 1)
        {
            colour(m_fColor3R, m_fColor3G, m_fColor3B);
            arrow(W / 6, 0.0);
            DrawBox(L / 3, H + 0.01, W / 3, 1);
        }
        if (m_nDirectionMode == 0 || m_nDirectionMode == 2)
        {
            colour(m_fColor2R, m_fColor2G, m_fColor2B);
            arrow(-W / 6, 180.0);
        }
        colour(m_fColor1R, m_fColor1G, m_fColor1B);
        DrawBox(L, H, W, 1);
    }
    glPopMatrix();
}
