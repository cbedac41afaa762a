// Drawing of the stock and what the user edits on it: its floor plate and its racks, the two
// dimension lines, the context menu and the refused copy and create-from-message operations.
// Drawing only reads the model: the stock's frame is kept by placement, reading and the run reset.
#include "devices/storage/GLStock.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/RackModels.h"
#include "geometry/GLSolids.h"
#include "platform/Messages.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

void CGLStock::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 1, bShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    // A hidden stock draws, and so can be picked, only while the view shows hidden elements.
    if ((bChildren || bShape) && (m_bVisible || IsShowingHiddenElements(pView)))
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        if (bShape && (m_nForm == 0 || m_nForm == 1))
            DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, m_nForm == 0 ? 1 : 0);
        // A rack locked against moving still shows; one attached to a group is its group's.
        if (bChildren)
            DrawStockElements(m_WorkList, pView, 0, 1);
    }
    glPopMatrix();
}

void CGLStock::ShowContextMenu()
{
    TrackElementMenu(5, 446, this);
}

void CGLStock::ListMenuNames(std::vector<std::string>& list)
{
    constexpr int NAME_SUBMENU = 105;
    std::unique_ptr<CMemoryMenu> pMenu = LoadElementMenu(130);
    CPopupMenu* pNames = pMenu != nullptr && pMenu->GetItemCount() > NAME_SUBMENU
                             ? pMenu->GetSubMenu(NAME_SUBMENU)
                             : nullptr;
    if (pNames == nullptr)
        return;
    for (int i = 0; i < pNames->GetItemCount(); ++i)
        list.push_back(pNames->GetItemText(i));
}

CGLElement* CGLStock::Create()
{
    ShowMessageBox("CGLStock::Create() not implemented!", MB_OK);
    return nullptr;
}

void CGLStock::Copy(CGLElement* /*pTarget*/)
{
    ShowMessageBox("CGLStock::Copy() not implemented!", MB_OK);
}

float CGLStock::GetDimensionOffset(int nKind, int bUpper)
{
    if ((nKind == DIMENSION_STOCK_LENGTH || nKind == DIMENSION_STOCK_WIDTH) &&
        (bUpper == 0 || bUpper == 1))
        return bUpper ? 100.0f : 1.0f;
    return CGLElement::GetDimensionOffset(nKind, bUpper);
}

float CGLStock::GetDimensionOffset2(int bWrite, int nKind, float fValue)
{
    if ((nKind != DIMENSION_STOCK_LENGTH && nKind != DIMENSION_STOCK_WIDTH) ||
        (bWrite != 0 && bWrite != 1))
        return CGLElement::GetDimensionOffset2(bWrite, nKind, fValue);
    const bool bLength = nKind == DIMENSION_STOCK_LENGTH;
    if (bWrite == 0)
        return bLength ? m_fStockLength : m_fStockWidth;
    bLength ? SetStockLength(fValue) : SetStockWidth(fValue);
    return 0.0f;
}
