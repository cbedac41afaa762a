#include "devices/storage/GLMovableRack.h"

#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/NamedConnections.h"
#include "elements/RackModels.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <cmath>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLMovableRack, CGLRack, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    MOVABLE_RACK_V2_REST_TIME = 2,
};
} // namespace

void RegisterMovableRackClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLMovableRack>();
}

CGLMovableRack::CGLMovableRack()
{
    CGLMovableRack::InitializeElement();
}

CGLMovableRack::CGLMovableRack(float x, float fHeight, float y, const std::string& strName,
                               int nNumber, CElementDocServices* pDocument, CGLElement* pParent)
    : CGLMovableRack()
{
    PlaceInStock(x, fHeight, y, strName, nNumber, pDocument, pParent);
    RebuildGeometry();
    UpdateLocalMatrix();
}

// Only the movable rack's own values: the cell settings stay as the rack's construction gave
// them, and no type defaults are read.
void CGLMovableRack::InitializeElement()
{
    m_nMovableRackVersion = CLASS_VERSION;
    m_fMoveRestTime = 0.0f;
    m_fHeight = 5.0f;
    m_fLength = 0.8f;
    m_fWidth = 1.0f;
}

void CGLMovableRack::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        UpdateLocalMatrix(); // a rack saved while sliding writes the frame of where it stands
    CGLRack::Serialize(ar);
    const int nVer = ar.SerializeVersion(CLASS_VERSION, "CGLMovableRack");
    ar.Field(nVer, MOVABLE_RACK_V2_REST_TIME, m_fMoveRestTime);
    if (ar.IsStoring())
        return;
    m_nMovableRackVersion = CLASS_VERSION;
    // A remaining time that is not a number would never run out.
    if (!std::isfinite(m_fMoveRestTime))
        throw CArchiveException(CArchiveException::generic,
                                "CGLMovableRack " + m_strName +
                                    ": its remaining move time is not a number (the record is "
                                    "damaged)");
    if (m_LevelHeights.empty())
        RebuildGeometry();
}

void CGLMovableRack::AddClassProperties(CPropertyList& list)
{
    CGLRack::AddClassProperties(list);
    AddFloatProperty(list, "MoveRestTime", &CGLMovableRack::GetMoveRestTime,
                     &CGLMovableRack::SetMoveRestTime);
}

void CGLMovableRack::DeleteHeldObjects()
{
    // Each held element is marked and joins the selection before what it holds: the selection
    // is deleted from its end, and a load that left after its holder lost its place at an undo.
    for (CGLElement* p : CElementList(m_WorkList))
        SelectHeldForDeletion(p);
}

int CGLMovableRack::ResetForRun()
{
    CGLRack::ResetForRun();
    return 1;
}

void CGLMovableRack::MoveBy(float dx, float dz, float dy)
{
    SetLocalX(GetLocalX() + dx);
    m_fPositionZ += dz;
    m_fPositionY += dy;
    // The frame is caught up when the rack stops (its stock sees to that) and before it is
    // written: a sliding rack builds no matrices.
}

float CGLMovableRack::ConsumeMoveRestTime(float fDt)
{
    m_fMoveRestTime -= m_fMoveRestTime > 0.0f ? fDt : m_fMoveRestTime < 0.0f ? -fDt : 0.0f;
    return m_fMoveRestTime;
}

bool CGLMovableRack::GetCellPosition(int nRow, int nBay, int nLevel, float* pX, float* pZ,
                                     float* pY) const
{
    int b = nBay - m_nStartBayNumber + 1;
    if (m_bReverseCellOrder)
        b = m_nBayCount - b + 1;
    *pX = static_cast<float>(nRow / 2) * m_fRackSeparation +
          static_cast<float>(nRow - 1) * m_fCellWidth + m_fCellWidth / 2.0f;
    if (!m_LevelHeights.empty())
        *pZ = nLevel >= 1 && static_cast<std::size_t>(nLevel) <= m_LevelHeights.size()
                  ? m_LevelHeights[static_cast<std::size_t>(nLevel) - 1]
                  : GetLevelBase(nLevel);
    else
        *pZ = static_cast<float>(nLevel - 1) * m_fCellHeight + m_fRack1stLevelHeight;
    *pY = static_cast<float>(b - 1) * m_fCellLength + m_fCellLength / 2.0f;
    return true;
}

void CGLMovableRack::GetJobManagerNames(std::vector<std::string>& names)
{
    names.clear();
    CGLElement* pStock = m_pParentDevice;
    if (pStock == nullptr)
        return;
    const std::string strConnection = "ControlConnect8";
    for (CConnectionPos pos = FindConnection(pStock, strConnection); pos;)
    {
        CGLElement* p = GetNextConnection(strConnection, pos);
        if (IsKindOfClassName(p, "CGLJobManager"))
            names.push_back(p->m_strName);
    }
}

float CGLMovableRack::GetTopLevelHeight() const
{
    if (!m_LevelHeights.empty())
        return m_LevelHeights.back();
    return static_cast<float>(m_nLevelCount - 1) * m_fCellHeight + m_fRack1stLevelHeight +
           m_fRackBarDiameter;
}

void CGLMovableRack::Draw(CQoremuView* pView) const
{
    // A hidden rack shows only while the view shows hidden elements; being selected is not enough.
    if (!m_bVisible && !IsShowingHiddenElements(pView))
        return;
    glPushMatrix();
    // Turned in the order of the plain rack and the stock (X, height, Y), so the rack drawn
    // stands where its frame puts its cells; its frame is kept by placement, not by drawing.
    ApplyElementPlacement(this);
    int bSolid = 1, bFrame = 1;
    DrawElementCommon(this, pView, 0, 1, &bSolid, &bFrame);
    if (bSolid)
        DrawLoads(pView);
    if (bFrame)
    {
        if (m_nForm2 != 0)
            DrawCellMarkers(2.0f * m_fRackBarDiameter, 0.95f * m_fRackBarDiameter, 2);
        glLoadName(static_cast<GLuint>(m_nId));
        DrawMovableRackModel(this, pView, 1, static_cast<int>(m_fRackCount), m_fRackBarDiameter,
                             GetTopLevelHeight(), m_fCellWidth, m_nSpanCellCount, m_nSpanCount,
                             m_fCellLength, GetRackLength(), m_fRackSeparation, m_SpanLengths,
                             m_LevelHeights);
        if (m_nAuxValue != 0)
            DrawUprightSigns(0);
    }
    glPopMatrix();
}
