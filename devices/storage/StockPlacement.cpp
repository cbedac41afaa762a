// The stock's placement command: a stock "STOCK_" at the placement point and, when the document
// holds a pending rack, that rack built into it at once. The commands that add a rack or a flow
// rack to the selected stock.
#include "devices/storage/GLCarrousel.h"
#include "devices/storage/GLDandumiStock.h"
#include "devices/storage/GLFlowRack.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockIOpoint.h"
#include "document/QoremuDoc.h"
#include "document/SelectionCommands.h"

#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

namespace
{
enum : unsigned
{
    ID_PLACE_STOCK = 33124,
    ID_ADD_RACK = 33171,
    ID_ADD_FLOW_RACK = 33287,
    ID_ADD_ROTATING_RACK = 33649,
    ID_ADD_STOCK_IO_POINT = 33724,
};

// Entries of the pending rack's parameters read here.
enum : std::size_t
{
    RACK_PARAM_AISLE_X = 0, // room beside the rack across its bays (rack types 1 to 3)
    RACK_PARAM_AISLE_Z = 1, // room beyond the rack's ends (rack types 1 to 3)
    RACK_PARAM_SIDE_X = 2,  // negative: the rack stands at the stock's low x edge; the size is
                            // its distance from that edge
    RACK_PARAM_SIDE_Z = 3,  // negative: at the stock's low z edge; the same
    RACK_PARAM_FAR_X = 4,   // room at the stock's other x edge (rack types 1 to 3)
    RACK_PARAM_FAR_Z = 5,   // room at the stock's other z edge (rack types 1 to 3)
    RACK_PARAM_TURN = 6,    // 0 turns the stock by 90 degrees
    RACK_PARAM_TYPE = 8,    // type 3 turns the rack by 180 degrees
    RACK_PARAM_LENGTH = 9,  // cell length
    RACK_PARAM_HEIGHT = 10, // cell height
    RACK_PARAM_BAYS = 11,
    RACK_PARAM_LEVELS = 12,
    RACK_PARAM_COUNT = 13
};

void PlaceStock(CQoremuDoc& doc)
{
    std::string strName;
    const int nId = doc.NewElementName("STOCK_", strName);
    float x = 0.0f, h = 0.0f, y = 0.0f;
    doc.GetPlacementPoint(x, h, y);
    auto* pStock = new CGLStock(x, h, y, strName, nId, &doc);
    doc.AddNewElement(pStock);
    doc.RecordCreate(pStock);
    if (!doc.TakeAddRackToNewStock() || AddRackToNewStock(doc, pStock) == nullptr)
        return;
    if (doc.GetRackParams()[RACK_PARAM_TURN] == 0.0)
        pStock->SetRotationZ(pStock->GetRotationZ() + 90.0f);
}
// The selected element when it is a stock, or null; other selected elements do not matter.
CGLStock* SelectedStock(CQoremuDoc& doc)
{
    return dynamic_cast<CGLStock*>(doc.GetSelectedElement());
}

// The views show a rack a command added; a part of its stock, its joining the model did not.
void ShowAddedRack(CQoremuDoc& doc)
{
    doc.SetModifiedFlag(true);
    if (!doc.IsRunning() || doc.GetAnimation() == 0)
        doc.RedrawAllViews();
}

// A stacking stock's lane row, or a plain rack in any other stock (a stock of flow racks too:
// its flow racks come through the add-flow-rack command), at the stock's next rack position;
// one undo step. The document owns it, the stock links it (a movable stock too, beside the racks
// it builds).
void AddRackToSelectedStock(CQoremuDoc& doc)
{
    CGLStock* pStock = SelectedStock(doc);
    CGLRack* pRack = pStock != nullptr ? AddRackToStock(pStock) : nullptr;
    if (pRack == nullptr)
        return;
    doc.RecordCreate(pRack);
    ShowAddedRack(doc);
}

// A flow rack at the stock's next rack position, carried by the stock. The new rack becomes the
// selection; one undo step.
void AddFlowRackToSelectedStock(CQoremuDoc& doc)
{
    CGLFlowRack* pRack = AddFlowRackToStock(SelectedStock(doc));
    if (pRack == nullptr)
        return;
    doc.RecordCreate(pRack);
    doc.ClearSelection();
    doc.SelectElement(pRack);
    ShowAddedRack(doc);
}
} // namespace

namespace
{
// A stacking stock's pending rack is one of its virtual lane rows at its next rack place, turned
// half round unless the stock's bank-side flag is set.
CGLRack* AddVirtualRackToNewStock(CQoremuDoc& doc, CGLDandumiStock* pStock)
{
    float x = 0.0f, z = 0.0f;
    pStock->GetNextRackPosition(&x, &z);
    std::string strName;
    const int nId = doc.NewElementName("DANDUMI_VIRTUAL_RACK_", strName);
    auto* pRack =
        new CGLDandumiVirtualRack(x, pStock->GetStockHeight(), z, strName, nId, &doc, pStock);
    if ((pStock->GetFlagWord(0) & 1u) == 0)
        pRack->SetRotation(pRack->m_fRotationX, pRack->m_fRotationZ + 180.0f, pRack->m_fRotationY);
    pRack->SetFloorField(pStock->GetFloorField());
    if (!pStock->AddRack(pRack))
    {
        delete pRack;
        return nullptr;
    }
    doc.AddNewElement(pRack);
    return pRack;
}
} // namespace

CGLRack* AddRackToNewStock(CQoremuDoc& doc, CGLStock* pStock)
{
    if (auto* pStacking = dynamic_cast<CGLDandumiStock*>(pStock))
        return AddVirtualRackToNewStock(doc, pStacking);
    const std::vector<double>& params = doc.GetRackParams();
    if (pStock == nullptr || params.size() < RACK_PARAM_COUNT)
        return nullptr;
    const int nBays = static_cast<int>(params[RACK_PARAM_BAYS]);
    const int nLevels = static_cast<int>(params[RACK_PARAM_LEVELS]);
    const bool bFiniteRoom = std::all_of(params.begin(), params.begin() + RACK_PARAM_FAR_Z + 1,
                                         [](double d) { return std::isfinite(d); });
    if (nBays < 1 || nLevels < 1 || nBays > CGLRack::MAX_COUNT || nLevels > CGLRack::MAX_COUNT ||
        !(params[RACK_PARAM_LENGTH] > 0.0) || !(params[RACK_PARAM_HEIGHT] > 0.0) || !bFiniteRoom)
    {
        doc.TraceEvent(pStock->GetName() + ": the new stock's rack parameters are out of range", 1,
                       6, pStock);
        return nullptr;
    }
    std::string strName;
    const int nId = doc.NewElementName("ZAIRAI_RACK_", strName);
    auto* pRack = new CGLRack(0.0f, pStock->GetStockHeight(), 0.0f, strName, nId, &doc, pStock);
    pRack->SetBayCount(nBays);
    pRack->SetLevelCount(nLevels);
    pRack->SetCellLength(static_cast<float>(params[RACK_PARAM_LENGTH]));
    pRack->SetCellHeight(static_cast<float>(params[RACK_PARAM_HEIGHT]));
    pRack->ValidateDimensions();
    pRack->RebuildCells();
    // The rebuild makes every cell black: the cells take the rack's empty-cell colour again, or
    // the new rack's cell markers would show black.
    pRack->SetAllCellColors(pRack->m_fColor3R, pRack->m_fColor3G, pRack->m_fColor3B);
    pRack->RebuildGeometry();
    pRack->UpdatePlateGeometry();
    const int nType = static_cast<int>(params[RACK_PARAM_TYPE]);
    const float fAcross = pRack->GetCellWidth(), fAlong = pRack->GetRackLength();
    const float fMarginX = static_cast<float>(std::fabs(params[RACK_PARAM_SIDE_X]));
    const float fMarginZ = static_cast<float>(std::fabs(params[RACK_PARAM_SIDE_Z]));
    if (nType >= 1 && nType <= 3)
    {
        const auto room = [&params](std::size_t i)
        { return static_cast<float>(std::max(0.0, params[i])); };
        pStock->SetStockLength(fMarginX + fAcross + room(RACK_PARAM_AISLE_X) +
                               room(RACK_PARAM_FAR_X));
        pStock->SetStockWidth(fMarginZ + fAlong + room(RACK_PARAM_AISLE_Z) +
                              room(RACK_PARAM_FAR_Z));
        pStock->UpdateLocalMatrix();
    }
    // The rack's origin is its corner at the low ends of its bays; a rack turned by 180 degrees
    // keeps its footprint with the origin at the opposite corner.
    const bool bTurned = nType == 3;
    const float fHalfX = pStock->GetStockLength() / 2.0f, fHalfZ = pStock->GetStockWidth() / 2.0f;
    const float fLowX =
        params[RACK_PARAM_SIDE_X] < 0.0 ? -fHalfX + fMarginX : fHalfX - fMarginX - fAcross;
    const float fLowZ =
        params[RACK_PARAM_SIDE_Z] < 0.0 ? -fHalfZ + fMarginZ : fHalfZ - fMarginZ - fAlong;
    pRack->SetLocalX(bTurned ? fLowX + fAcross : fLowX);
    pRack->m_fPositionY = bTurned ? fLowZ + fAlong : fLowZ;
    pRack->SetFloorField(pStock->GetFloorField());
    if (!pStock->AddRack(pRack))
    {
        delete pRack;
        return nullptr;
    }
    doc.AddNewElement(pRack);
    if (bTurned)
        pRack->SetRotationZ(pRack->GetRotationZ() + 180.0f);
    return pRack;
}

// A carrousel as the selected stock's next bank; a stacking stock takes none. The carrousel and
// the location arrows it makes for its strata are one undo step.
void AddCarrouselToSelectedStock(CQoremuDoc& doc)
{
    CGLStock* pStock = SelectedStock(doc);
    if (pStock == nullptr || dynamic_cast<CGLDandumiStock*>(pStock) != nullptr)
        return;
    const CElementList before = doc.GetElements();
    if (AddCarrouselToStock(pStock) != nullptr)
    {
        doc.RecordCreatedSince(before);
        doc.SetModifiedFlag(true);
    }
}

// An in/out point on the selected rack: after the rack's other children, on its front face at
// an even place and on its back face, turned about, at an odd one; one undo step.
void AddStockIOPointToSelectedRack(CQoremuDoc& doc)
{
    auto* pRack = dynamic_cast<CGLRack*>(doc.GetSelectedElement());
    if (pRack == nullptr)
        return;
    std::string strName;
    const int nId = doc.NewElementName("STOCK_IO_POINT_", strName);
    auto* pPoint = new CGLStockIOpoint(0.0f, 0.0f, 0.0f, strName, nId, &doc);
    pPoint->SetPlacedDevice(0); // a part of the rack, never the selected element itself
    pPoint->SetParentDevice(pRack);
    pRack->InsertChildOrdered(pPoint);
    doc.AddNewElement(pPoint);
    doc.RecordCreate(pPoint);
    // A part of the rack does not mark the model changed as it joins: the new point must not be
    // lost to a close without saving.
    doc.SetModifiedFlag(true);
}

void RegisterStockPlacements()
{
    CQoremuDoc::RegisterPlacementCallback(ID_PLACE_STOCK, &PlaceStock);
    RegisterSelectionCommand(ID_ADD_RACK, &AddRackToSelectedStock);
    RegisterSelectionCommand(ID_ADD_FLOW_RACK, &AddFlowRackToSelectedStock);
    RegisterSelectionCommand(ID_ADD_ROTATING_RACK, &AddCarrouselToSelectedStock);
    RegisterSelectionCommand(ID_ADD_STOCK_IO_POINT, &AddStockIOPointToSelectedRack);
}
