// The stock's placement command: a stock "STOCK_" at the placement point and, when the document
// holds a pending rack, that rack built into it at once.
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"

#include "platform/Safeguards.h"

namespace
{
enum : unsigned
{
    ID_PLACE_STOCK = 33124,
};

// Entries of the pending rack's parameters read here.
enum : std::size_t
{
    RACK_PARAM_SIDE_X = 2,  // negative: the rack stands at the stock's low x edge
    RACK_PARAM_SIDE_Z = 3,  // negative: at the stock's low z edge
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
} // namespace

CGLRack* AddRackToNewStock(CQoremuDoc& doc, CGLStock* pStock)
{
    const std::vector<double>& params = doc.GetRackParams();
    if (pStock == nullptr || params.size() < RACK_PARAM_COUNT)
        return nullptr;
    const int nBays = static_cast<int>(params[RACK_PARAM_BAYS]);
    const int nLevels = static_cast<int>(params[RACK_PARAM_LEVELS]);
    if (nBays < 1 || nLevels < 1 || nBays > CGLRack::MAX_COUNT || nLevels > CGLRack::MAX_COUNT ||
        !(params[RACK_PARAM_LENGTH] > 0.0) || !(params[RACK_PARAM_HEIGHT] > 0.0))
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
    pRack->RebuildGeometry();
    pRack->UpdatePlateGeometry();
    pRack->m_fPositionX =
        params[RACK_PARAM_SIDE_X] < 0.0 ? 0.0f : pStock->GetStockWidth() - pRack->GetCellWidth();
    pRack->m_fPositionY =
        params[RACK_PARAM_SIDE_Z] < 0.0 ? 0.0f : pStock->GetStockLength() - pRack->GetRackLength();
    pRack->SetFloorField(pStock->GetFloorField());
    if (!pStock->AddRack(pRack))
    {
        delete pRack;
        return nullptr;
    }
    doc.AddNewElement(pRack);
    if (static_cast<int>(params[RACK_PARAM_TYPE]) == 3)
        pRack->SetRotationZ(pRack->GetRotationZ() + 180.0f);
    return pRack;
}

void RegisterStockPlacements()
{
    CQoremuDoc::RegisterPlacementCallback(ID_PLACE_STOCK, &PlaceStock);
}
