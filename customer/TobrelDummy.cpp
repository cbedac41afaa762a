// The barrier block: its footprint in the obstacle maps, its modes, moves and record.
#include "customer/TobrelDummy.h"

#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "geometry/ObstacleMap.h"
#include "geometry/Vect3f.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <cmath>
#include <numbers>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CTobrelDummy, CGLCube, VERSIONABLE_SCHEMA | 2)

namespace
{
enum : int
{
    BARRIER_V1_ONEWAY = 1,
    BARRIER_V2_FRAME = 2,
    BARRIER_V3_MODE = 3,
    BARRIER_V4_ACTIVE = 4,
    BARRIER_VERSION = BARRIER_V4_ACTIVE,
};
// The object schema from which the record holds anything of this class.
constexpr unsigned int BARRIER_SCHEMA_V2_RECORD = 2;
} // namespace

void CTobrelDummy::InitializeElement()
{
    InitializeCubeDefaults(); // the barrier's own section only, read below
    m_fLength = 3.0f;
    m_fWidth = 2.0f;
    m_fHeight = 0.05f;
    SetColor1(0.4f, 0.4f, 0.4f);
    SetColor2(0.5f, 0.0f, 0.5f);
    m_nMode = 0;
    m_bOneWay = 0;
    m_bActive = 0;
    m_nVersion = BARRIER_VERSION;
    LoadTypeDefaults(this);
}

void CTobrelDummy::Serialize(CArchive& ar)
{
    CGLCube::Serialize(ar);
    if (ar.IsLoading() && ar.GetObjectSchema() < BARRIER_SCHEMA_V2_RECORD)
    {
        if (ar.m_pElementDocument)
            m_pDocument = ar.m_pElementDocument;
        return;
    }
    const int nVer = ar.SerializeVersion(BARRIER_VERSION, "CTobrelDummy");
    ar.Field(nVer, BARRIER_V1_ONEWAY, m_bOneWay);
    if (nVer >= BARRIER_V2_FRAME)
        m_Frame.Serialize(ar);
    ar.Field(nVer, BARRIER_V3_MODE, m_nMode);
    ar.Field(nVer, BARRIER_V4_ACTIVE, m_bActive);
    ar.Field(nVer, BARRIER_V4_ACTIVE, m_nValue);
    // Damaged values are brought back to the ones the block knows.
    m_nMode &= 3;
    m_bOneWay = m_bOneWay != 0 ? 1 : 0;
    m_nVersion = BARRIER_VERSION;
    if (ar.IsLoading() && ar.m_pElementDocument)
        m_pDocument = ar.m_pElementDocument;
}

void CTobrelDummy::AddClassProperties(CPropertyList& list)
{
    CGLCube::AddClassProperties(list);
    AddIntProperty(list, "OnewayWork", &CTobrelDummy::GetOnewayWork, &CTobrelDummy::SetOnewayWork);
}

void CTobrelDummy::GetStandardProperties(CPropertyList& list)
{
    CGLCube::GetStandardProperties(list);
    for (const char* pszName : {"Power", "Speed", "BarCode", "Form", "Color2", "Color3"})
        RemovePropertyByName(list, pszName);
}

void CTobrelDummy::ShowContextMenu()
{
    TrackElementMenu(8, 436, nullptr);
}

float CTobrelDummy::GetDimensionOffset(int nKind, int bUpper)
{
    if (nKind == 1 || nKind == 2)
        return bUpper ? 100.0f : 0.05f;
    return CGLElement::GetDimensionOffset(nKind, bUpper);
}

void CTobrelDummy::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, "Barrier",
        [this](const std::string& s, const std::string& f)
        {
            WriteProfileFloat(s, f, "Length", m_fLength);
            WriteProfileFloat(s, f, "Height", m_fHeight);
            WriteProfileFloat(s, f, "Width", m_fWidth);
            WriteProfileColor1(s, f, this);
        },
        [this](const std::string& s, const std::string& f)
        {
            using E = CGLElement;
            E* pBase = this;
            SyncProfileFloat(s, f, "Length", pBase, &E::GetLength, &E::SetLength);
            SyncProfileFloat(s, f, "Height", pBase, &E::GetHeight, &E::SetHeight);
            SyncProfileFloat(s, f, "Width", pBase, &E::GetWidth, &E::SetWidth);
            SyncProfileColor1(s, f, this);
        });
}

void CTobrelDummy::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    *pX = GetLocalX();
    *pZ = m_fPositionZ;
    *pY = m_fPositionY;
}

// ---- Obstacles ----

bool CTobrelDummy::HasRackParent()
{
    return m_pParentDevice != nullptr && m_pParentDevice->IsRack() != 0;
}

void CTobrelDummy::GetCorners(float afX[4], float afY[4])
{
    const float aLocalX[4] = {0.0f, m_fLength, m_fLength, 0.0f};
    const float aLocalY[4] = {0.0f, 0.0f, m_fWidth, m_fWidth};
    for (int i = 0; i < 4; ++i)
    {
        // Our frame: x along the length, the height, then across (the width).
        CVect3f point(aLocalX[i], 0.0f, aLocalY[i]);
        LocalToWorld(point);
        afX[i] = point.x;
        afY[i] = point.z;
    }
}

void CTobrelDummy::AddObstacles()
{
    if (HasRackParent())
        return;
    CElementDocServices* pDoc = m_pDocument;
    CObstacleMap* pMap = pDoc != nullptr ? pDoc->GetObstacleMap(GetFloorField()) : nullptr;
    if (pMap == nullptr)
        return;
    float afX[4], afY[4];
    GetCorners(afX, afY);
    CObstacleRect* pRect =
        pMap->AddObstacle(m_strName, CPoint2D{afX[0], afY[0]}, CPoint2D{afX[1], afY[1]},
                          CPoint2D{afX[2], afY[2]}, CPoint2D{afX[3], afY[3]});
    if (pRect != nullptr && IsOneWay())
    {
        pRect->SetPassage(true);
        pRect->ComputePassageEnds();
    }
}

void CTobrelDummy::AddObstacleRecord(std::vector<CTobrelObstacleRecord>& list)
{
    CTobrelObstacleRecord record;
    GetCorners(record.m_afX, record.m_afY);
    record.m_strName = m_strName;
    if (m_pParentDevice != nullptr)
    {
        record.m_strParentName = m_pParentDevice->GetName();
        record.m_strParentText = m_pParentDevice->GetObstacleText();
    }
    record.m_nMode = m_nMode;
    record.m_bActive = m_bActive;
    record.m_nValue = m_nValue;
    record.m_bOneWay = m_nMode == 1 || m_nMode == 2;
    list.push_back(std::move(record));
}

void CTobrelDummy::CycleMode()
{
    if (HasRackParent())
        m_nMode = (m_nMode + 1) % 4;
    else
        m_bOneWay = (m_bOneWay + 1) % 2;
}

// ---- Editing ----

void CTobrelDummy::MoveBy(float dx, float dz, float dy)
{
    if (m_pParentDevice != nullptr)
    {
        // The move is given in the model plane; the block's own axes are its holders' axes,
        // turned by their turns about the height axis.
        float fDegrees = m_pParentDevice->GetLocalRotationZ();
        if (CGLElement* pGrand = m_pParentDevice->GetParentDevice())
            fDegrees += pGrand->GetLocalRotationZ();
        const double a = static_cast<double>(fDegrees) * std::numbers::pi / 180.0;
        const double c = std::cos(a), s = std::sin(a);
        const double x = dx * c - dy * s;
        const double y = dx * s + dy * c;
        dx = static_cast<float>(x);
        dy = static_cast<float>(y);
    }
    CGLCube::MoveBy(dx, dz, dy);
}

void CTobrelDummy::HighlightNeighbours(int bOn)
{
    if ((m_pDocument != nullptr && m_pDocument->IsClosing()) || m_pParentDevice == nullptr)
        return;
    for (CGLElement* p : m_pParentDevice->GetWorkList())
        if (p != nullptr && p != this) // the block itself keeps its selection mark
            p->SetHighlight(bOn ? 6 : 0);
    m_pParentDevice->SetHighlight(bOn ? 4 : 0);
    CGLCube::HighlightNeighbours(bOn);
}

// ---- Drawing ----

void CTobrelDummy::DrawBody() const
{
    const float r = m_bActive ? m_fColor2R : m_fColor1R;
    const float g = m_bActive ? m_fColor2G : m_fColor1G;
    const float b = m_bActive ? m_fColor2B : m_fColor1B;
    SetGLColor(r, g, b); // the element's colour: a translucent block shows dimmed
    DrawCornerBox(m_fLength, m_fHeight, m_fWidth, 1);
    // The passing marks show on a selected block, and on the blocks its holder lights with it.
    if ((m_bSelected == 0 && GetHighlight() == 0) || (m_nMode == 0 && !m_bOneWay))
        return;
    glPushAttrib(GL_LIGHTING_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glLineWidth(2.0f);
    glColor3f(1.0f, 0.0f, 0.0f);
    const float y = m_fHeight + 0.01f, z = m_fWidth / 2.0f, L = m_fLength;
    glBegin(GL_LINES);
    glVertex3f(0.0f, y, z);
    glVertex3f(L, y, z);
    if (m_nMode == 3)
    {
        glVertex3f(0.2f, y, z + 0.2f);
        glVertex3f(0.0f, y, z);
        glVertex3f(0.2f, y, z - 0.2f);
        glVertex3f(0.0f, y, z);
    }
    else if (m_nMode == 2)
    {
        for (float fx : {L / 4.0f, 3.0f * L / 4.0f})
        {
            glVertex3f(fx, y, z - m_fWidth / 4.0f);
            glVertex3f(fx + 0.2f, y, z);
            glVertex3f(fx, y, z + m_fWidth / 4.0f);
            glVertex3f(fx + 0.2f, y, z);
        }
    }
    glEnd();
    glPopAttrib();
}
