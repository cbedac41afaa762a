// What the stock pallet manager does with its linked devices: filling them from the records of
// the data file, placing the stock lines of order files, each device kind by its own rules.
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "devices/cranes/GLCrane.h"
#include "devices/cranes/GLMultiCrane.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLDandumiStock.h"
#include "devices/storage/GLKarioki.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockPalletManager.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementMenu.h"
#include "elements/LinkInfo.h"
#include "elements/NamedConnections.h"
#include "elements/SharedFunctions.h"
#include "kernel/LogText.h"
#include "kernel/TextFunctions.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

namespace
{
const char* const TEXT_BAD_BANK = "バンクが不正";

// The area of a stock: the last two code-page bytes of its name, so a double-byte character.
std::string StockKey(const CGLElement* pStock)
{
    return CodePageRight(pStock->m_strName, 2);
}

void ApplySwitch(int nSwitch, CGLStock* pStock, void (CGLStock::*pfn)(int))
{
    if (nSwitch == 1)
        (pStock->*pfn)(0);
    else if (nSwitch == 2)
        (pStock->*pfn)(1);
}

CProductMasterDB* ProductsOf(CElementDocServices* pServices)
{
    CQoremuDoc* pDoc = DocumentOf(pServices);
    return pDoc != nullptr
               ? dynamic_cast<CProductMasterDB*>(pDoc->GetRecord().m_pProductMasterDB.get())
               : nullptr;
}

// Takes what a load holds (cartons on a pallet, units in a box) out of the model, level by
// level. The devices' own clearing removes the loads they hold, not what those loads carry.
void RemoveContents(CElementDocServices* pDoc, CGLElement* pLoad)
{
    if (pDoc == nullptr || pLoad == nullptr)
        return;
    for (CElementList* pList : {&pLoad->GetWorkList(), &pLoad->GetWorkList2()})
    {
        CElementList list;
        list.swap(*pList);
        for (CGLElement* p : list)
        {
            if (p == nullptr || p == pLoad)
                continue;
            RemoveContents(pDoc, p);
            p->SetParentLink(nullptr);
            pDoc->RemoveElement(p, 1);
        }
    }
}

// The history lets go of the loads a device (or a pallet) holds, so that no recorded step keeps
// one that is deleted; the holder's own steps (a move, a property change) stay undoable.
void DropLoadSteps(CElementDocServices* pServices, CGLElement* pHolder)
{
    if (pServices != nullptr)
        pServices->RemoveUndoReferences(pHolder);
}

void RemoveContentsOfList(CElementDocServices* pDoc, const CElementList& list)
{
    for (CGLElement* p : list)
        RemoveContents(pDoc, p);
}

// Stores a load at a cell of the device: a stock through its racks (which may merge the load
// into one already there), any other device through its own cell entry. 0 refused, 1 stored,
// 2 merged into another load.
int StoreAtLocation(CGLElement* pTarget, CGLElement* pLoad, int nBank, int nBay, int nLevel)
{
    if (auto* pStock = dynamic_cast<CGLStock*>(pTarget))
    {
        int bMerged = 0;
        if (!pStock->AddBoxToLocation(pLoad, nBank, nBay, nLevel, &bMerged))
            return 0;
        return bMerged ? 2 : 1;
    }
    return pTarget->StoreAtCell(pLoad, nBank, nBay, nLevel) != 0 ? 1 : 0;
}

// An order line's unit turns by the angle as it is: unlike a data-file pallet's, the angle is
// not brought into -180..180.
void TurnByPalletAngle(CGLElement* pUnit, float fDegrees)
{
    if (!std::isfinite(fDegrees))
        pUnit->SetRotationZ(fDegrees); // refused with a trace, the turn stays as it was
    else
        pUnit->SetRotation(pUnit->GetRotationX(), fDegrees, pUnit->GetRotationY());
}

const char* PackUnitOfStyle(int nStyle)
{
    return nStyle == 0 ? "BARA" : nStyle == 1 ? "INNER" : "OUTER";
}
} // namespace

// ---- Filling ----

bool CGLStockPalletManager::ReloadDataFile()
{
    if (!LoadRecords())
        return false;
    if (m_nAreaKubun != 1)
        return FillAllTargets(true);
    if (m_Records.empty())
        return false;
    return FillArea(m_Records.front()->GetAreaCode());
}

void CGLStockPalletManager::SetDataFile(const std::string& strKey, const std::string& strValue)
{
    if (strKey != "DataFile")
        return;
    m_strDataFileName = strValue;
    ReloadDataFile();
}

bool CGLStockPalletManager::FillAllTargets(bool bReset)
{
    bool bOk = true;
    ForEachTarget(
        [&](CGLElement* p)
        {
            if (auto* pStock = dynamic_cast<CGLStock*>(p))
                bOk = FillStock(pStock, bReset);
            else if (auto* pMulti = dynamic_cast<CGLMultiCrane*>(p))
                bOk = FillMultiCrane(pMulti, bReset);
            else if (auto* pCrane = dynamic_cast<CGLCrane*>(p))
                bOk = FillCrane(pCrane, bReset);
            else if (auto* pStation = dynamic_cast<CGLKarioki*>(p))
                bOk = FillStation(pStation, bReset);
            else if (auto* pSystem = dynamic_cast<CGLLinearTrackSystem*>(p))
                bOk = FillTrackSystem(pSystem, bReset);
            return !bOk;
        });
    return bOk;
}

bool CGLStockPalletManager::FillArea(const std::string& strArea)
{
    bool bOk = true;
    ForEachTarget(
        [&](CGLElement* p)
        {
            if (auto* pStock = dynamic_cast<CGLStock*>(p))
            {
                if (StockKey(pStock) == strArea)
                    bOk = FillStock(pStock, true);
            }
            else if (auto* pCrane = dynamic_cast<CGLCrane*>(p))
            {
                // A multi-crane is filled as a plain crane here.
                if (pCrane->GetJobArea() == strArea)
                    bOk = FillCrane(pCrane, true);
            }
            else if (auto* pStation = dynamic_cast<CGLKarioki*>(p))
            {
                if (pStation->GetWorkArea() == strArea)
                    bOk = FillStation(pStation, true);
            }
            else if (auto* pSystem = dynamic_cast<CGLLinearTrackSystem*>(p))
            {
                if (pSystem->GetWorkArea() == strArea)
                    bOk = FillTrackSystem(pSystem, true);
            }
            return !bOk;
        });
    return bOk;
}

void CGLStockPalletManager::DiscardPallet(CGLElement* pPallet, bool bInModel)
{
    // Nothing of a pallet that found no cell stays in the model: its units go now, the pallet
    // itself after the step when the model already holds it.
    DropLoadSteps(m_pDocument, pPallet);
    while (!pPallet->GetWorkList2().empty() || !pPallet->GetWorkList().empty())
    {
        CElementList& list =
            !pPallet->GetWorkList2().empty() ? pPallet->GetWorkList2() : pPallet->GetWorkList();
        CGLElement* pChild = list.front();
        list.erase(list.begin());
        if (m_pDocument != nullptr)
            m_pDocument->RemoveElement(pChild, 1);
        else
            delete pChild;
    }
    if (bInModel && m_pDocument != nullptr)
        m_pDocument->RemoveElementLater(pPallet);
    else
        delete pPallet;
}

bool CGLStockPalletManager::FillStock(CGLStock* pStock, bool bReset)
{
    if (bReset)
    {
        DropLoadSteps(m_pDocument, pStock);
        for (CGLElement* pRack : pStock->GetWorkList())
            if (pRack != nullptr && !pRack->IsGroup())
                RemoveContentsOfList(m_pDocument, pRack->GetWorkList());
        pStock->ClearRackContents();
        pStock->ClearVirtualStockLists();
        pStock->ClearMissingProductLists();
        pStock->RebuildRackCells();
    }
    const std::string strKey = StockKey(pStock);
    pStock->SetLocationPrefix(strKey);
    ApplySwitch(m_nPalletVisibleSwitch, pStock, &CGLStock::SetPalletVisible);
    ApplySwitch(m_nMissingProductSwitch, pStock, &CGLStock::SetMissingProductMode);
    ApplySwitch(m_nVirtualStockSwitch, pStock, &CGLStock::SetVirtualStockMode);
    for (const std::unique_ptr<CGLStockPalletInfo>& pRecord : m_Records)
    {
        if (pRecord->GetAreaCode() != strKey)
            continue;
        // Load-element mode: a crane line keeps its own pallet kind and units (a pallet of that
        // ID already in the cell takes the units), a stock line's pallet may take the cell's
        // size, and each pallet is in the model from the moment it is built. Otherwise every
        // line is a pallet of loose goods with one carton (a crane line then gives only its
        // location, pallet, product and quantity), added once it is stored.
        const bool bLoadElements = m_pDocument != nullptr && m_pDocument->GetLoadElementMode() == 1;
        const auto* pCraneRecord = dynamic_cast<const CGLCranePalletInfo*>(pRecord.get());
        CGLElement* pPallet = nullptr;
        bool bFound = false;
        if (bLoadElements && pCraneRecord != nullptr)
        {
            pPallet = BuildRecordPallet(*pCraneRecord, nullptr, pStock, bFound);
        }
        else
        {
            pRecord->SetPalletKind("2");
            pPallet = BuildStockRecordPallet(*pRecord);
            float fLength = 0.0f, fWidth = 0.0f, fHeight = 0.0f;
            if (bLoadElements && pPallet != nullptr && m_bFitPalletToCell == 1 &&
                pStock->GetCellSize(strKey, pRecord->GetBank(), pRecord->GetBay(),
                                    pRecord->GetLevel(), fLength, fWidth, fHeight))
                pPallet->SetSize(fLength * 0.95f, fWidth * 0.95f, fHeight * 0.95f);
            if (bLoadElements && pPallet != nullptr)
                m_pDocument->AddElement(pPallet);
        }
        if (pPallet == nullptr)
        {
            Trace(LogTextNotCreate(), 12);
            return false;
        }
        const int nBank = pRecord->GetBank(), nBay = pRecord->GetBay(),
                  nLevel = pRecord->GetLevel();
        // A pallet found in its cell already stands there: storing it again would be refused
        // and take it, with the units just added, out of the model.
        if (!bFound && !pStock->RequestJobViaConnect2(pPallet, nBank, nBay, nLevel))
        {
            DiscardPallet(pPallet, bLoadElements);
            continue;
        }
        if (pStock->IsVirtualStockMode())
        {
            const std::string strProduct = pRecord->GetProductCode();
            int n = 0;
            pStock->CountProductInCellPallets(nBank, nBay, nLevel, strProduct, &n);
            int nQuantity = qtext::Atoi(pRecord->GetPresentQuantityText());
            if (n < nQuantity && n != -1)
                nQuantity = n;
            pStock->SetVirtualStockInfo(nBank, nBay, nLevel, strProduct,
                                        qtext::Atoi(pRecord->GetCapacityText()), nQuantity,
                                        qtext::Atoi(pRecord->GetReorderPointText()), 0);
        }
        if (!bLoadElements && m_pDocument != nullptr)
            m_pDocument->AddElement(pPallet);
    }
    // A stacking stock takes every bay's minimum from its own default again (a line's reorder
    // point would not outlast this reload, so it is not written first).
    if (auto* pStacking = dynamic_cast<CGLDandumiStock*>(pStock))
        pStacking->ReloadVirtualRackMinimums();
    return true;
}

namespace
{
// Empties a crane's rack, with what its pallets hold: a two-carriage crane's clearing takes the
// pallets of its four banks, also where it is filled as a plain crane. The clearing records a
// step that would give the old pallets back into cells the new ones take: a refill is no step
// of the history.
void ClearCraneRack(CElementDocServices* pDoc, CGLCrane* pCrane)
{
    DropLoadSteps(pDoc, pCrane);
    if (auto* pMulti = dynamic_cast<CGLMultiCrane*>(pCrane))
        for (int nBank = 1; nBank <= 4; ++nBank)
            RemoveContentsOfList(pDoc, pMulti->RackList(nBank));
    else
    {
        RemoveContentsOfList(pDoc, pCrane->GetWorkList());
        RemoveContentsOfList(pDoc, pCrane->GetWorkList2());
    }
    pCrane->ClearRack();
    DropLoadSteps(pDoc, pCrane);
}

// Stores a crane pallet through the rack side's own entry; a refused pallet leaves at the end
// of the step.
void StoreOrRemove(CElementDocServices* pDoc, CGLElement* pPallet, bool bStored)
{
    if (!bStored && pDoc != nullptr)
    {
        DropLoadSteps(pDoc, pPallet);
        pDoc->RemoveElementLater(pPallet);
    }
}
} // namespace

template <typename F>
bool CGLStockPalletManager::ForEachTwoSideRecord(const std::string& strArea, int nFirst, int nCount,
                                                 F&& fill)
{
    for (const std::unique_ptr<CGLStockPalletInfo>& pRecord : m_Records)
    {
        const auto* pCraneRecord = dynamic_cast<const CGLCranePalletInfo*>(pRecord.get());
        if (pCraneRecord == nullptr || pRecord->GetAreaCode() != strArea)
            continue;
        const int nBank = pRecord->GetBank();
        if (nBank < nFirst || nBank > nFirst + nCount - 1)
            continue;
        const int nSide = nBank - nFirst + 1;
        if (nSide != 1 && nSide != 2)
        {
            Trace(TEXT_BAD_BANK, 12);
            continue;
        }
        if (!fill(*pCraneRecord, nSide))
            return false;
    }
    return true;
}

bool CGLStockPalletManager::FillCrane(CGLCrane* pCrane, bool bReset)
{
    if (bReset)
        ClearCraneRack(m_pDocument, pCrane);
    return ForEachTwoSideRecord(
        pCrane->GetJobArea(), pCrane->GetFirstBank(), pCrane->GetBankCount(),
        [&](const CGLCranePalletInfo& record, int nSide)
        {
            bool bFound = false;
            CGLElement* pPallet = BuildRecordPallet(record, pCrane, nullptr, bFound);
            if (pPallet == nullptr)
                return false;
            pPallet->SetBank(nSide);
            StoreOrRemove(m_pDocument, pPallet,
                          (nSide == 1 ? pCrane->AddPalletToRack1(pPallet)
                                      : pCrane->AddPalletToRack2(pPallet)) != 0);
            return true;
        });
}

bool CGLStockPalletManager::FillMultiCrane(CGLMultiCrane* pCrane, bool bReset)
{
    if (bReset)
        ClearCraneRack(m_pDocument, pCrane);
    const std::string strKey = pCrane->GetJobArea();
    for (const std::unique_ptr<CGLStockPalletInfo>& pRecord : m_Records)
    {
        const auto* pCraneRecord = dynamic_cast<const CGLCranePalletInfo*>(pRecord.get());
        if (pCraneRecord == nullptr || pRecord->GetAreaCode() != strKey)
            continue;
        const int nBank = pRecord->GetBank();
        const int nGroup = (nBank - 1) / 4 + 1;
        const int nSide = (nBank - 1) % 4;
        if (nGroup != pCrane->GetCraneNo())
            continue;
        if (nSide < 0)
        {
            Trace(TEXT_BAD_BANK, 12);
            continue;
        }
        bool bFound = false;
        CGLElement* pPallet = BuildRecordPallet(*pCraneRecord, pCrane, nullptr, bFound);
        if (pPallet == nullptr)
            return false;
        pPallet->SetBank(nSide + 1);
        bool bStored = false;
        switch (nSide)
        {
        case 0:
            bStored = pCrane->AddRackPallet1(pPallet);
            break;
        case 1:
            bStored = pCrane->AddRackPallet2(pPallet);
            break;
        case 2:
            bStored = pCrane->AddRackPallet3(pPallet);
            break;
        default:
            bStored = pCrane->AddRackPallet4(pPallet);
            break;
        }
        StoreOrRemove(m_pDocument, pPallet, bStored);
    }
    return true;
}

bool CGLStockPalletManager::FillStation(CGLKarioki* pStation, bool bReset)
{
    if (bReset)
    {
        DropLoadSteps(m_pDocument, pStation);
        RemoveContentsOfList(m_pDocument, pStation->GetWorkList());
        pStation->RemoveAllLoads();
    }
    const std::string strKey = pStation->GetWorkArea();
    for (const std::unique_ptr<CGLStockPalletInfo>& pRecord : m_Records)
    {
        const auto* pCraneRecord = dynamic_cast<const CGLCranePalletInfo*>(pRecord.get());
        if (pCraneRecord == nullptr || pRecord->GetAreaCode() != strKey)
            continue;
        bool bFound = false;
        CGLElement* pPallet = BuildRecordPallet(*pCraneRecord, nullptr, nullptr, bFound);
        if (pPallet == nullptr)
            return false;
        StoreOrRemove(m_pDocument, pPallet, pStation->AddBox(pPallet) != 0);
    }
    return true;
}

bool CGLStockPalletManager::FillTrackSystem(CGLLinearTrackSystem* pSystem, bool bReset)
{
    if (bReset)
    {
        DropLoadSteps(m_pDocument, pSystem);
        RemoveContentsOfList(m_pDocument, pSystem->GetRackList(1));
        RemoveContentsOfList(m_pDocument, pSystem->GetRackList(2));
        pSystem->ClearRacks(1);
    }
    return ForEachTwoSideRecord(
        pSystem->GetJobArea(), pSystem->GetFirstBank(), pSystem->GetBankCount(),
        [&](const CGLCranePalletInfo& record, int nSide)
        {
            bool bFound = false;
            CGLElement* pPallet = BuildRecordPallet(record, nullptr, nullptr, bFound);
            if (pPallet == nullptr)
                return false;
            // The system's Length, Width and Height are those of its rack cell.
            if (m_bFitPalletToCell == 1)
                pPallet->SetSize(pSystem->GetCellLength() - 0.1f, pSystem->GetCellWidth() * 0.95f,
                                 pSystem->GetCellHeight() * 0.95f);
            pPallet->SetBank(nSide);
            StoreOrRemove(
                m_pDocument, pPallet,
                (nSide == 1 ? pSystem->AddToRack1(pPallet) : pSystem->AddToRack2(pPallet)) != 0);
            return true;
        });
}

// ---- Order lines ----

int CGLStockPalletManager::IsKnownOrderFile(const std::string& strKey)
{
    CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    auto* pFiles = pDoc != nullptr
                       ? dynamic_cast<COrderFileDB*>(pDoc->GetRecord().m_pOrderFileDB.get())
                       : nullptr;
    return pFiles != nullptr && pFiles->FindOrderInfo(strKey) != nullptr ? -1 : 0;
}

void CGLStockPalletManager::ApplyInitializeSection(const COrderSection& section,
                                                   CProgressWindow* pProgress)
{
    std::map<std::string, const CObList*> lines;
    for (const std::string& strID : section.m_ListIDs)
        lines[strID] = section.FindOrderList(strID);
    SetInventoryFromOrderLines(section.m_ListIDs, lines, pProgress);
}

void CGLStockPalletManager::SetInventoryFromOrderLines(
    const std::vector<std::string>& keys, const std::map<std::string, const CObList*>& lines,
    CProgressWindow* pProgress)
{
    for (const std::string& strKey : keys)
    {
        const auto it = lines.find(strKey);
        if (it == lines.end() || it->second == nullptr)
            continue;
        for (const CObject* pObject : *it->second)
        {
            const auto* pLine = dynamic_cast<const COrderData*>(pObject);
            if (pLine == nullptr)
                continue;
            std::string strArea;
            int nBank = 0, nBay = 0, nLevel = 0;
            ParseLocationCode(pLine->m_strLocation, strArea, nBank, nBay, nLevel);
            CGLElement* pTarget = FindStorageWithCell(strArea, nBank, nBay, nLevel);
            if (pTarget == nullptr)
            {
                ShowElementMessage(m_pDocument,
                                   qtext::Format(LoadResourceString(510).c_str(), m_strName.c_str(),
                                                 strArea.c_str(), nBank, nBay, nLevel));
                break;
            }
            if (qtext::EqualsNoCase(pLine->m_strOption, "pallet_kago2"))
                PlaceCagePallet(pTarget, *pLine, nBank, nBay, nLevel);
            else if (!PlaceOrderLine(pTarget, *pLine, strArea, nBank, nBay, nLevel))
                return;
            if (pProgress != nullptr)
                pProgress->Step();
        }
    }
}

bool CGLStockPalletManager::PlaceOrderLine(CGLElement* pTarget, const COrderData& line,
                                           const std::string& strArea, int nBank, int nBay,
                                           int nLevel)
{
    CProductMasterDB* pProducts = ProductsOf(m_pDocument);
    float aSize[3] = {m_fPalletLength, m_fPalletWidth, m_fPalletHeight};
    bool bFitted = false;
    if (m_bFitPalletToCell == 1)
    {
        float l = 0.0f, w = 0.0f, h = 0.0f;
        if (pTarget->GetCellSize(strArea, nBank, nBay, nLevel, l, w, h))
        {
            const bool bTrack = dynamic_cast<CGLLinearTrackSystem*>(pTarget) != nullptr;
            aSize[0] = bTrack ? w - 0.1f : w * 0.95f;
            aSize[1] = l * 0.95f;
            aSize[2] = h * 0.95f;
            bFitted = true;
        }
    }
    float r = 0.0f, g = 0.0f, b = 0.0f;
    const bool bColor = line.GetColor(r, g, b);
    auto newCarton = [&]() -> CGLBoxOfCarton*
    {
        auto* pCarton =
            pProducts != nullptr
                ? dynamic_cast<CGLBoxOfCarton*>(pProducts->CreateBoxOfCarton(line.m_strProductID))
                : nullptr;
        if (pCarton == nullptr)
            return nullptr;
        pCarton->SetParentDevice(this);
        pCarton->SetKeyText(line.m_strProductIDExt);
        pCarton->SetLocationCode(line.m_strLocation);
        return pCarton;
    };
    auto dispose = [&](CGLElement* p)
    {
        p->ResetForRun();
        if (m_pDocument != nullptr)
            m_pDocument->RemoveElement(p, 1);
        else
            delete p;
    };
    const std::string strOption = qtext::ToLower(line.m_strOption);
    CGLElement* pUnit = nullptr;
    if (strOption == "direct")
    {
        CGLBoxOfCarton* pCarton = newCarton();
        if (pCarton == nullptr)
            return false;
        if (bFitted)
        {
            if (line.m_nStyle == 0)
                pCarton->SetBaraSize(aSize[0], aSize[1], aSize[2]);
            else if (line.m_nStyle == 1)
                pCarton->SetInnerSize(aSize[0], aSize[1], aSize[2]);
            else
                pCarton->SetOuterSize(aSize[0], aSize[1], aSize[2]);
        }
        pCarton->SetQuantity(line.m_nQuantity);
        pCarton->SetPackUnit(PackUnitOfStyle(line.m_nStyle));
        TurnByPalletAngle(pCarton, m_fPalletAngle);
        if (bColor)
        {
            if (line.m_nStyle == 0)
                pCarton->SetColor1(r, g, b);
            else if (line.m_nStyle == 1)
                pCarton->SetColor2(r, g, b);
            else
                pCarton->SetColor3(r, g, b);
        }
        pUnit = pCarton;
    }
    else
    {
        const bool bNormal = strOption == "normal";
        int nPer = 0, nCases = 0;
        if (bNormal)
        {
            nPer = pProducts != nullptr
                       ? pProducts->GetUnitCount(line.m_strProductID, line.m_nStyle)
                       : 0;
            if (nPer < 1 && line.m_nQuantity != 0 && line.m_nQuantity != -1)
            {
                // No piece count for the style: no number of cases can be made of the line (a
                // count below -1 as well: it too would be divided by the piece count).
                Trace("Unit count 0: " + line.m_strProductID, 12);
                return true;
            }
            nCases = line.m_nQuantity == -1  ? 1
                     : line.m_nQuantity == 0 ? 0
                                             : (line.m_nQuantity + nPer - 1) / nPer;
        }
        const char* pszPrefix = bNormal ? "PALLET_" : "PALLET_OF_BARA_";
        int nId = 0;
        const std::string strName =
            m_pDocument != nullptr ? m_pDocument->NewElementName(pszPrefix, &nId) : pszPrefix;
        // Made by class name, as a placed pallet is: it takes the kind's type defaults.
        CGLElement* pPallet = CreateElementByClassName(bNormal ? RUNTIME_CLASS(CGLPallet)
                                                               : RUNTIME_CLASS(CGLPalletOfBara),
                                                       0.0f, 0.0f, 0.0f, strName, nId, m_pDocument);
        if (pPallet == nullptr)
            return false;
        pPallet->SetParentDevice(this);
        pPallet->SetSize(aSize[0], aSize[1], aSize[2]);
        TurnByPalletAngle(pPallet, m_fPalletAngle);
        if (!bNormal)
            pPallet->SetForm(1);
        int nRemaining = line.m_nQuantity;
        const int nCount = bNormal ? nCases : line.m_nQuantity != 0 ? 1 : 0;
        for (int i = 0; i < nCount; ++i)
        {
            CGLBoxOfCarton* pCarton = newCarton();
            if (pCarton == nullptr)
            {
                dispose(pPallet);
                return false;
            }
            if (bNormal)
            {
                // A line of -1 pieces makes one unlimited carton (quantity -1).
                pCarton->SetQuantity(std::min(nRemaining, nPer));
                nRemaining -= nPer;
                pCarton->SetPackUnit(PackUnitOfStyle(line.m_nStyle));
                pPallet->SetForm(0);
            }
            else
                pCarton->SetQuantity(line.m_nQuantity);
            if (m_pDocument != nullptr)
                m_pDocument->AddElement(pCarton);
            pPallet->AddBox(pCarton);
        }
        // The line's second quantity is not given to the pallet of loose goods: it has no
        // field that would take it without a guess at which count it means.
        if (bColor)
            (bNormal ? static_cast<void>(pPallet->SetColor1(r, g, b))
                     : static_cast<void>(pPallet->SetColor3(r, g, b)));
        // A pallet of loose goods keeps the line's colour: its own colouring from the product
        // code would paint over it.
        if (auto* pBara = dynamic_cast<CGLPalletOfBara*>(pPallet); pBara != nullptr && !bNormal)
            pBara->SetAutoColor(bColor ? 0 : 1);
        pUnit = pPallet;
    }
    const int nStored = StoreAtLocation(pTarget, pUnit, nBank, nBay, nLevel);
    if (nStored == 0)
    {
        dispose(pUnit);
        return false;
    }
    if (nStored == 2)
    {
        delete pUnit;
        return true;
    }
    pUnit->SetBarCode(line.m_strBarCode == "::SELF_LOCATION" ? line.m_strLocation
                                                             : line.m_strBarCode);
    pUnit->SetDestination(line.m_strDestination);
    pUnit->SetShiwakeCode(line.m_strAssortCode);
    pUnit->SetRoute(line.m_strRoute);
    if (m_pDocument != nullptr)
        m_pDocument->AddElement(pUnit);
    return true;
}

void CGLStockPalletManager::PlaceCagePallet(CGLElement* pTarget, const COrderData& line, int nBank,
                                            int nBay, int nLevel)
{
    CProductMasterDB* pProducts = ProductsOf(m_pDocument);
    if (pProducts == nullptr || !pProducts->Contains(line.m_strProductID))
    {
        // Without the product there is no size for the cage: the line is passed over.
        Trace("No product " + line.m_strProductID, 12);
        return;
    }
    float l = 0.0f, w = 0.0f, h = 0.0f;
    pProducts->FindProductMaster(line.m_strProductID)->GetUnitSize(0, l, w, h);
    int nId = 0;
    const std::string strName =
        m_pDocument != nullptr ? m_pDocument->NewElementName("PALLET_", &nId) : "PALLET_";
    auto* pPallet = new CGLPallet(0.0f, 0.0f, 0.0f, strName, nId, m_pDocument, nullptr);
    pPallet->SetDocument(m_pDocument);
    pPallet->SetParentDevice(this);
    pPallet->SetSize(l, w, h);
    TurnByPalletAngle(pPallet, m_fPalletAngle + 90.0f);
    pPallet->SetForm(3);
    pPallet->SetMaxCount(line.m_nQuantity);
    const int nStored = StoreAtLocation(pTarget, pPallet, nBank, nBay, nLevel);
    if (nStored != 1)
    {
        if (nStored == 0 && m_pDocument != nullptr)
            m_pDocument->RemoveElement(pPallet, 1);
        else
            delete pPallet;
        return;
    }
    pPallet->SetDestination(line.m_strTo);
    if (m_pDocument != nullptr)
        m_pDocument->AddElement(pPallet);
}
