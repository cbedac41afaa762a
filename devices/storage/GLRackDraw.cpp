// Drawing of the rack: its frame, the held loads, the cell markers and end plates, and the
// attached strip. Drawing only reads the model: the rack's frame for world points is kept by
// placement, reading and the run reset.
#include "devices/storage/GLRack.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/RackModels.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

namespace
{
void SetDrawColor(const CGLElement& element, const float* c)
{
    const GLfloat af[4] = {c[0], c[1], c[2], 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, af);
    element.SetGLColorV(c);
}
} // namespace

void CGLRack::ShowContextMenu()
{
    TrackElementMenu(1, 440, this);
}

void CGLRack::SetAllCellColors(float r, float g, float b)
{
    m_EmptyCellColor[0] = m_MarkerColor[0] = r;
    m_EmptyCellColor[1] = m_MarkerColor[1] = g;
    m_EmptyCellColor[2] = m_MarkerColor[2] = b;
    for (std::size_t i = 0; i + 2 < m_CellColors.size(); i += 3)
    {
        m_CellColors[i] = r;
        m_CellColors[i + 1] = g;
        m_CellColors[i + 2] = b;
    }
}

void CGLRack::SetCellColor(int nBay, int nLevel, float r, float g, float b)
{
    if (m_nForm2 == 1)
        nLevel = m_nLevelCount / 2 + 1;
    const int n = GetCellIndex(1, nBay, nLevel);
    if (n < 0 || static_cast<std::size_t>(n) * 3 + 2 >= m_CellColors.size())
        return;
    m_CellColors[n * 3] = m_MarkerColor[0] = r;
    m_CellColors[n * 3 + 1] = m_MarkerColor[1] = g;
    m_CellColors[n * 3 + 2] = m_MarkerColor[2] = b;
}

void CGLRack::ResetCellColor(int nBay, int nLevel)
{
    if (m_nForm2 == 1)
        nLevel = m_nLevelCount / 2 + 1;
    const int n = GetCellIndex(1, nBay, nLevel);
    if (n < 0 || static_cast<std::size_t>(n) * 3 + 2 >= m_CellColors.size())
        return;
    std::copy_n(m_EmptyCellColor, 3, &m_CellColors[n * 3]);
    for (std::size_t i = 0; i < m_CellColors.size(); ++i)
        if (m_CellColors[i] != m_EmptyCellColor[i % 3])
            return;
    std::copy_n(m_EmptyCellColor, 3, m_MarkerColor);
}

const float* CGLRack::GetCellColor(int nIndex) const
{
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) * 3 + 2 >= m_CellColors.size())
        return nullptr;
    return &m_CellColors[nIndex * 3];
}

void CGLRack::SetPostColor(float r, float g, float b, int nWhich)
{
    float* p = nWhich == 1 ? m_PostColor1 : nWhich == 2 ? m_PostColor2 : nullptr;
    if (p == nullptr)
        return;
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

// nMode is the solid flag of the boxes.
void CGLRack::DrawUprightSigns(int nMode) const
{
    const double h = (m_nLevelCount - 1) * m_fCellHeight + m_fRack1stLevelHeight;
    const double dWide = m_fCellWidth - 0.04;
    const float aPanel[3] = {m_fColor1R, m_fColor1G, m_fColor1B};
    for (const double dSide : {-1.0, 1.0})
    {
        // The near end stands at 0 with its signs before it, the far end at the rack's length
        // with its signs beyond it.
        const double dAt = dSide < 0 ? 0.0 : m_nBayCount * m_fCellLength;
        const double dSign = dAt + dSide * 0.005;
        const auto box = [&](const float* c, double dBase, double sy, double sz, double z)
        {
            SetDrawColor(*this, c);
            glPushMatrix();
            glTranslated(m_fCellWidth / 2.0, dBase, z);
            DrawBoxOnBase(dWide, sy, sz, nMode);
            glPopMatrix();
        };
        box(aPanel, 0.0, h, 0.005, dAt);
        if (h > 1.15)
            box(m_PostColor1, 1.0, 0.15, 0.008, dSign);
        if (h > 1.75)
            box(m_PostColor2, 1.65, 0.1, 0.008, dSign);
    }
}

void CGLRack::DrawLoads(CQoremuView* pView) const
{
    if ((m_nLoadDrawMode == 0 && !m_bSelected) || m_nLoadDrawMode < 0 || m_nLoadDrawMode > 3)
        return;
    for (CGLElement* p : m_WorkList)
    {
        float x = 0, h = 0, z = 0;
        GetCellPosition(1, p->GetBay(), p->GetLevel(), &x, &h, &z);
        glPushMatrix();
        glTranslatef(x, h, z);
        // Selecting a rack whose loads are hidden (mode 0) shows what it holds: the loads draw
        // themselves, the plainest look.
        const bool bBox = m_nLoadDrawMode == 2 || (m_nLoadDrawMode == 3 && p->HoldsAnything());
        if (bBox)
        {
            const float c[3] = {p->m_fColor1R, p->m_fColor1G, p->m_fColor1B};
            SetDrawColor(*this, c);
            DrawBoxOnBase(0.9 * m_fCellWidth, 0.9 * GetLevelClearHeight(p->GetLevel()),
                          0.9 * m_fCellLength, 1);
        }
        else
            p->Draw(pView);
        glPopMatrix();
    }
}

// A cell without a colour is reported once, when the cells are made or read, not by a message
// box per cell in every redraw, which would stop the view from drawing at all.
void CGLRack::TraceCellWithoutColour()
{
    // Only the markers (Form_2 set) show the cells' colours.
    if (m_pDocument == nullptr || m_nForm2 == 0)
        return;
    for (int nLevel = 1; nLevel <= m_nLevelCount; ++nLevel)
    {
        if (m_nForm2 == 1 && nLevel != m_nLevelCount / 2 + 1)
            continue;
        for (int i = 0; i < m_nBayCount; ++i)
        {
            const int n = m_nBayCount * (nLevel - 1) + i;
            if (GetCellColor(n) == nullptr)
            {
                m_pDocument->TraceEvent(
                    m_strName + ": cell " + std::to_string(n) + " has no colour", 1, 6, this);
                return;
            }
        }
    }
}

void CGLRack::DrawCellMarkers(float fSize, float fThickness, int nSides) const
{
    const float* pLast = m_MarkerColor;
    for (int nLevel = 1; nLevel <= m_nLevelCount; ++nLevel)
    {
        if (m_nForm2 == 1 && nLevel != m_nLevelCount / 2 + 1)
            continue;
        for (int i = 0; i < m_nBayCount; ++i)
        {
            const int nBay = GetBayNumber(i);
            const int n = m_nBayCount * (nLevel - 1) + i;
            if (const float* c = GetCellColor(n))
                pLast = c;
            SetDrawColor(*this, pLast);
            float x = 0, h = 0, z = 0;
            GetCellPosition(1, nBay, nLevel, &x, &h, &z);
            for (int nSide = 0; nSide < (nSides == 2 ? 2 : 1); ++nSide)
            {
                glPushMatrix();
                glTranslatef(x + (nSide == 0 ? 1.0f : -1.0f) * m_fCellWidth / 2.0f,
                             h - fThickness / 2.0f, z);
                DrawBox(0.01, fThickness, fSize, 1);
                glPopMatrix();
            }
        }
    }
    SetDrawColor(*this, m_MarkerColor);
    // The near plate just before the rack, the far one moved on from it by the length + 0.02.
    for (const double dAlong : {-0.02, static_cast<double>(GetRackLength())})
    {
        glPushMatrix();
        glTranslated(m_fCellWidth / 2.0, m_dPlateElevation + m_dPlateHeight / 2.0, dAlong);
        DrawBox(0.01, m_dPlateHeight, m_dPlateWidth, 1);
        glPopMatrix();
    }
}

void CGLRack::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bSolid = 1, bFrame = 1;
    DrawElementCommon(this, pView, 0, 1, &bSolid, &bFrame);
    if (!bSolid && !bFrame)
    {
        glPopMatrix();
        return;
    }
    if (bSolid && m_pAttachedElement != nullptr)
        m_pAttachedElement->Draw(pView);
    if (m_bSelected || m_bVisible)
    {
        if (bSolid)
            DrawLoads(pView);
        if (bFrame && m_nForm2 != 0)
            DrawCellMarkers(2.0f * m_fRackBarDiameter, 0.95f * m_fRackBarDiameter, 1);
        if (bSolid)
            for (CGLElement* p : m_WorkList2)
                p->Draw(pView);
        glLoadName(static_cast<GLuint>(m_nId));
        if (bFrame)
            DrawRackModel(this, pView, 1, m_fRackBarDiameter, m_SpanLengths, m_LevelHeights);
    }
    glPopMatrix();
}
