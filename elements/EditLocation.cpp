#include "elements/EditLocation.h"

#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementViewServices.h"
#include "elements/SharedFunctions.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <cmath>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLEditLocationBox, CGLCube, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CGLEditLocationArrow, CGLEditLocationBox, VERSIONABLE_SCHEMA | 1)

void RegisterEditLocationClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLEditLocationBox>();
    reg.Add<CGLEditLocationArrow>();
}

namespace
{
enum : unsigned
{
    IDM_EDIT_LOCATION_MENUS = 431,
};

enum : int
{
    BOX_V1_FLAGS = 1,
    BOX_VERSION = BOX_V1_FLAGS,

    ARROW_V2_KIND = 2, // + link flag, kind, local matrix and text
    ARROW_V3_VALUE3 = 3,
    ARROW_V4_VALUE4 = 4,
    ARROW_V5_KIND_NUMBERS = 5, // kinds are 0, 1, 2 (were menu numbers)
    ARROW_VERSION = ARROW_V5_KIND_NUMBERS,
};

int ArrowKindFromOld(int nKind)
{
    switch (nKind)
    {
    case 133:
        return 0;
    case 140:
        return 1;
    case 182:
        return 2;
    default:
        return nKind;
    }
}

// The arrow's head: a triangular prism of height h, pointing along +x, its base at x 0.
void DrawArrowHead(double w, double h)
{
    const COutlineFaces outline; // outlined while the Frames switch is on
    const double a[3][3] = {{0.0, 0.0, -w / 2}, {0.0, 0.0, w / 2}, {w / 2, 0.0, 0.0}};
    glBegin(GL_TRIANGLES);
    glNormal3d(0.0, 1.0, 0.0);
    for (const auto& p : a)
        glVertex3d(p[0], h, p[2]);
    glNormal3d(0.0, -1.0, 0.0);
    for (int i = 2; i >= 0; --i)
        glVertex3d(a[i][0], 0.0, a[i][2]);
    glEnd();
    glBegin(GL_QUADS);
    for (int i = 0; i < 3; ++i)
    {
        const auto& p = a[i];
        const auto& q = a[(i + 1) % 3];
        // The outward unit normal of the side from p to q: the corners go round so that it is
        // (-dz, dx). An arrow without width has no sides to light.
        const double dx = q[0] - p[0], dz = q[2] - p[2];
        const double dLength = std::sqrt(dx * dx + dz * dz);
        if (dLength > 0.0)
            glNormal3d(-dz / dLength, 0.0, dx / dLength);
        glVertex3d(p[0], 0.0, p[2]);
        glVertex3d(q[0], 0.0, q[2]);
        glVertex3d(q[0], h, q[2]);
        glVertex3d(p[0], h, p[2]);
    }
    glEnd();
}
} // namespace

// ---- Box ----

CGLEditLocationBox::CGLEditLocationBox(float x, float fHeight, float y, const std::string& strName,
                                       const std::string& strBarCode, int nId, float fLength,
                                       float fBoxHeight, float fWidth, float r, float g, float b,
                                       CGLElement* pParent, CElementDocServices* pDocument)
    : CGLEditLocationBox()
{
    SetPosition(x, fHeight, y);
    m_strName = strName;
    m_strBarCode = strBarCode;
    m_nId = nId;
    SetSize(fLength, fWidth, fBoxHeight);
    SetColor1(r, g, b);
    m_pParentDevice = pParent;
    m_pDocument = pDocument;
}

void CGLEditLocationBox::Serialize(CArchive& ar)
{
    CGLCube::Serialize(ar);
    const int nVer = ar.SerializeVersion(BOX_VERSION, "CGLEditLocationBox");
    ar.Field(nVer, BOX_V1_FLAGS, m_nEditFlags);
}

void CGLEditLocationBox::SetEditFlag(int bFlag)
{
    if (bFlag)
        m_nEditFlags &= ~1;
    else
        m_nEditFlags |= 1;
    if (auto* pCrane = dynamic_cast<CEditLocationCrane*>(m_pParentDevice))
        pCrane->SetLocationEditFlags(m_nBank, m_nBay, m_nLevel, m_nEditFlags);
}

void CGLEditLocationBox::ShowContextMenu()
{
    TrackElementMenu(4, IDM_EDIT_LOCATION_MENUS, nullptr);
}

void CGLEditLocationBox::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (bDrawShape)
    {
        if (m_nEditFlags & 1)
            SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
        else
            SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyColor();
        glLoadName(static_cast<GLuint>(m_nId));
        DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
    }
    glPopMatrix();
}

// ---- Arrow ----

CGLEditLocationArrow::CGLEditLocationArrow(float x, float fHeight, float y,
                                           const std::string& strName, int nId,
                                           CElementDocServices* pDocument, CGLElement* pParent)
    : CGLEditLocationArrow()
{
    SetPosition(x, fHeight, y);
    m_strName = strName;
    m_nId = nId;
    m_pDocument = pDocument;
    m_pParentDevice = pParent;
}

void CGLEditLocationArrow::InitializeElement()
{
    // The cube's defaults with its section first; the arrow's own colour and size then win.
    CGLCube::InitializeElement();
    m_nArrowVersion = ARROW_VERSION;
    SetColor1(1.0f, 0.0f, 0.0f);
    SetSize(0.8f, 0.5f, 0.06f);
    m_fArrowValue2 = m_fHeight;
}

CEditArrowOwner* CGLEditLocationArrow::GetOwner() const
{
    return CachedCast<CEditArrowOwner>(m_pParentDevice);
}

void CGLEditLocationArrow::Serialize(CArchive& ar)
{
    CGLEditLocationBox::Serialize(ar);
    const int nVer = ar.SerializeVersion(ARROW_VERSION, "CGLEditLocationArrow");
    ar.Field(m_bArrowEnabled);
    ar.Field(m_nArrowValue1);
    ar.Field(m_fArrowValue2);
    if (nVer >= ARROW_V2_KIND)
    {
        ar.Field(m_nArrowLink);
        ar.Field(m_nArrowKind);
        m_LocalMatrix.Serialize(ar);
        ar.Field(m_strArrowText);
    }
    ar.Field(nVer, ARROW_V3_VALUE3, m_nArrowValue3);
    ar.Field(nVer, ARROW_V4_VALUE4, m_nArrowValue4);
    if (ar.IsStoring())
        return;
    if (nVer < ARROW_V5_KIND_NUMBERS)
        m_nArrowKind = ArrowKindFromOld(m_nArrowKind);
    const CEditArrowOwner* pOwner = GetOwner();
    if (pOwner && pOwner->GetArrowOwnerKind() == CEditArrowOwner::ARROW_OWNER_CARROUSEL)
        m_nArrowKind = 1;
}

void CGLEditLocationArrow::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* pszName :
         {"Color1", "Color2", "Color3", "Speed", "BarCode", "Power", "Form", "Layer"})
        RemovePropertyByName(list, pszName);
}

void CGLEditLocationArrow::ShowContextMenu()
{
    TrackElementMenu(m_nArrowKind, IDM_EDIT_LOCATION_MENUS, nullptr);
}

void CGLEditLocationArrow::OnDoubleClick()
{
    if (m_nArrowLink != 0 && m_pDocument != nullptr)
        m_pDocument->FocusActiveView();
}

int CGLEditLocationArrow::AddBox(CGLElement* pLoad)
{
    CEditArrowOwner* pOwner = GetOwner();
    if (pOwner && pOwner->GetArrowOwnerKind() == CEditArrowOwner::ARROW_OWNER_LOAD_TAKER)
        return pOwner->AcceptArrowLoad(this, pLoad);
    return 0;
}

float CGLEditLocationArrow::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    CEditArrowOwner* pOwner = GetOwner();
    if (pOwner && pOwner->GetArrowOwnerKind() == CEditArrowOwner::ARROW_OWNER_LOAD_TAKER)
        return pOwner->GetArrowRoom(this, pFrom, pLoad);
    return m_fLength;
}

float CGLEditLocationArrow::PeekFreeRoom(const CGLElement* pFrom) const
{
    const CEditArrowOwner* pOwner = GetOwner();
    if (pOwner && pOwner->GetArrowOwnerKind() == CEditArrowOwner::ARROW_OWNER_LOAD_TAKER)
        return pOwner->PeekArrowRoom(this, pFrom);
    return m_fLength;
}

void CGLEditLocationArrow::MoveBy(float dx, float dz, float dy)
{
    MoveAlongParent(this, dx, dz, dy);
    // An owner that turns its arrows by their place does so after each move.
    if (m_pParentDevice && m_pParentDevice->HasLoadArrangement())
        m_pParentDevice->ArrangeLoads();
}

void CGLEditLocationArrow::SetInOut(int bOut)
{
    if (bOut)
        SetColor1(1.0f, 0.0f, 0.0f);
    else
        SetColor1(0.0f, 0.0f, 1.0f);
    SetEditFlags(bOut ? 1 : 0);
}

void CGLEditLocationArrow::Draw(CQoremuView* pView) const
{
    // Drawing only reads the model, so a run looks the same with and without views: the owner
    // arranges its arrow when the arrow is placed or moved (MoveBy), not here; no screen points
    // are kept either (nothing reads them, and the matrix record keeps what the file gave).
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    // Its owner draws it whatever its Visible setting: a hidden arrow shows only while the view
    // shows hidden elements.
    const CElementViewServices* pServices = GetElementViewServices(pView);
    const bool bShown = IsVisible() != 0 || (pServices && pServices->IsShowingHiddenDevices());
    if (bDrawShape && bShown)
    {
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyColor();
        glLoadName(static_cast<GLuint>(m_nId));
        glTranslatef(-m_fWidth / 2.0f, 0.0f, 0.0f);
        DrawArrowHead(m_fWidth, m_fHeight);
        const float fShaft = m_fLength - m_fWidth / 2.0f;
        glTranslatef(-fShaft / 2.0f, 0.0f, 0.0f);
        DrawBoxOnBase(fShaft, m_fHeight, m_fWidth / 3.0f, 1);
    }
    glPopMatrix();
}
