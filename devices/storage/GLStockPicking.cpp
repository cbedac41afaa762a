// Storing through the stock with arrangement, picking by case kind, virtual stock on picks, store
// places, load collections over the cells and worker locks on stored loads.
#include "data/PickingRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementListFind.h"
#include "kernel/TextFunctions.h"

#include <algorithm>
#include <cstdio>

#include "platform/Safeguards.h"

namespace
{
// This case kind switches a pick to whole cases: ChoosePickLoad then takes complete folding
// containers, while another case kind makes it take pallets of loose goods. The comparison is
// exact, so a different spelling or letter case falls back to loose goods without a message.
const std::string kStockPickingFullCaseOnly = "FULL_CASE_ONLY";

// Run-state bit 0 of a load: reserved for a worker.
constexpr unsigned int kReservedForWorker = 0x1u;

// Pieces of the product a pallet of loose goods (or folding container) holds; -1 is unlimited,
// any other load holds none.
int PickQuantity(CGLElement* pLoad, const std::string& strProduct)
{
    auto* pBara = dynamic_cast<CGLPalletOfBara*>(pLoad);
    return pBara != nullptr ? pBara->GetProductQuantity(strProduct) : 0;
}

// A quantity of -1 (unlimited) passes as well, since only 0 is refused. A null load or one of
// another kind answers false through the cast.
bool IsCompleteCaseOf(CGLElement* pLoad, const std::string& strProduct)
{
    auto* pCase = dynamic_cast<CGLOricon*>(pLoad);
    return pCase != nullptr && pCase->IsComplete() && pCase->GetProductQuantity(strProduct) != 0;
}

// Ranks whole cases in ChoosePickLoad. A load without a holder counts as 0 and so goes ahead of
// those whose holders have loads; pLoad itself must not be null.
int HolderLoadCount(CGLElement* pLoad)
{
    CGLElement* pHolder = pLoad->GetParentDevice();
    return pHolder != nullptr ? pHolder->GetWorkCount() : 0;
}

// Compares bank, bay and level together. The zeros stand if a load writes no location, so two such
// loads would count as being in the same cell. Neither pointer may be null.
bool SameCell(CGLElement* a, CGLElement* b)
{
    int a1 = 0, a2 = 0, a3 = 0, b1 = 0, b2 = 0, b3 = 0;
    a->GetStorageLocation(&a1, &a2, &a3);
    b->GetStorageLocation(&b1, &b2, &b3);
    return a1 == b1 && a2 == b2 && a3 == b3;
}

// The next load of a pick among the candidates, those already chosen passed over: a complete
// folding container for whole cases (one held by a storage at once, else the one whose holder
// holds fewest; in list order for depth 0), else the pallet of loose goods with the smallest
// quantity above 0. The first of equals wins.
CGLElement* ChoosePickLoad(const CElementList& candidates, const CElementList& chosen,
                           bool bWholeCases, int nDepth, const std::string& strProduct)
{
    CGLElement* pBest = nullptr;
    int nBest = 0;
    for (CGLElement* p : candidates)
    {
        // Passing over what is already chosen is what lets CollectPickLoads call this again with
        // the same candidates and get the next best load.
        if (p == nullptr || ListContains(chosen, p))
            continue;
        if (bWholeCases)
        {
            if (!IsCompleteCaseOf(p, strProduct))
                continue;
            CGLElement* pHolder = p->GetParentDevice();
            if (nDepth == 0 || (pHolder != nullptr && pHolder->IsCellStorage()))
                return p;
            const int n = HolderLoadCount(p);
            // The strict comparison keeps the earlier load on a tie: holders with 3, 1 and 1 loads
            // give the second candidate.
            if (pBest == nullptr || n < nBest)
                pBest = p, nBest = n;
        }
        else if (dynamic_cast<CGLPalletOfBara*>(p) != nullptr)
        {
            const int n = PickQuantity(p, strProduct);
            // Besides empty pallets, n > 0 shuts out unlimited ones (-1), which would otherwise
            // win as the smallest. Quantities 8, 0, 3 and 3 give the first pallet of 3.
            if (n > 0 && (pBest == nullptr || n < nBest))
                pBest = p, nBest = n;
        }
    }
    return pBest;
}

// Each output may be null and is then left out. A null load writes 0 to the others.
void WriteLocation(CGLElement* pLoad, int* pBank, int* pBay, int* pLevel)
{
    int nBank = 0, nBay = 0, nLevel = 0;
    if (pLoad != nullptr)
        pLoad->GetStorageLocation(&nBank, &nBay, &nLevel);
    if (pBank)
        *pBank = nBank;
    if (pBay)
        *pBay = nBay;
    if (pLevel)
        *pLevel = nLevel;
}
} // namespace

// ---- Storing ----

bool CGLStock::RequestJobViaConnect2(CGLElement* pLoad, int nBank, int nBay, int nLevel)
{
    // A stock that is switched off stores nothing. On every false answer the load stays with the
    // caller, who has to dispose of it, as FillStock does through DiscardPallet.
    if (m_bPower == 0 || pLoad == nullptr)
        return false;
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    if (pRack == nullptr || !pRack->AddBoxToCellArranged(pLoad, nBay, nLevel))
        return false;
    // The location is written only once the rack has accepted the load, so a refused one keeps the
    // location it had. The notice comes last, when load and cell agree.
    pLoad->SetLocation(nBank, nBay, nLevel);
    NotifyArrangedStore(nBank, nBay, nLevel);
    return true;
}

// Stores through the rack's automatic entry, then brings the virtual stock of each product carried
// up to date and, for some cell states, asks at once for the load's retrieval. A false answer
// means the load was not stored, though its position has already been set to zero.
bool CGLStock::AddBoxToCellAuto(CGLElement* pLoad, int nBank, int nBay, int nLevel, int nKind)
{
    if (pLoad == nullptr)
        return false;
    pLoad->SetPosition(0.0f, 0.0f, 0.0f);
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    if (pRack == nullptr)
        return false;
    // The product codes are read before the rack takes the load, so the update below does not
    // depend on what storing does to its contents. Outside virtual stock mode the list stays empty
    // and the update loop does nothing.
    std::vector<std::string> codes;
    if (m_bVirtualStockMode)
        CollectProductCodes(pLoad, codes);
    const int nAnswer = pRack->AddBoxToCellAuto(pLoad, nBay, nLevel, nKind);
    if (nAnswer == 0)
        return false;
    for (const std::string& strCode : codes)
        UpdateVirtualStock(nBank, nBay, nLevel, strCode);
    // The cell state is asked after the store and the stock update, so it is the state with the
    // new load in place.
    if (const int nState = GetRackCellState(nBank, nBay, nLevel); nState == 0 || nState == 4)
        RequestRetrievalJob(pLoad, nBank, nBay, nLevel, {}, {}, {});
    return true;
}

// ---- Taking and picking ----

CGLElement* CGLStock::PickProductFromCell(int nBank, int nBay, int nLevel,
                                          const std::string& strProduct, const std::string& strText,
                                          int nQuantity, int* pTaken)
{
    *pTaken = 0;
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    if (pRack == nullptr)
        return nullptr;
    // The virtual figures are kept per cell and product. Without the mode, or without an entry for
    // this product, the pick goes straight to the rack and no shortage or replenishment is
    // recorded.
    int nCapacity = 0, nVirtual = 0, nReorder = 0, bRequested = 0;
    if (!m_bVirtualStockMode || !pRack->GetVirtualStockInfo(nBay, nLevel, strProduct, &nCapacity,
                                                            &nVirtual, &nReorder, &bRequested))
        return pRack->PickProductFromCell(nBay, nLevel, strProduct, strText, nQuantity, pTaken);
    CGLElement* pPicked = nullptr;
    // Never more than the virtual stock is asked of the rack, even if the cell physically holds
    // more. With 5 virtual pieces and 8 wanted, 5 are asked for.
    if (nVirtual > 0)
        pPicked = pRack->PickProductFromCell(nBay, nLevel, strProduct, strText,
                                             std::min(nVirtual, nQuantity), pTaken);
    // The shortage is measured against the virtual stock before the pick: 5 in stock and 8 wanted
    // record 3 missing. The max keeps a negative stock from inflating it, so at -2 the shortage is
    // 8, not 10.
    if (nVirtual < nQuantity)
        pRack->AddMissingProduct(nBay, nLevel, strProduct, nQuantity - std::max(nVirtual, 0), 0);
    // What was really taken is subtracted, not what was asked for, since the rack may give less.
    nVirtual -= *pTaken;
    // bRequested keeps one replenishment from being asked for again at every further pick below
    // the reorder point. It becomes 1 only if the request is accepted, so a refused one is tried
    // again at the next pick.
    if (nVirtual <= nReorder && bRequested == 0)
    {
        // With the document's check-stock switch on, only while the cell's pallets still hold
        // pieces of the product.
        int nHeld = 1;
        CQoremuDoc* pDoc = DocumentOf(m_pDocument);
        if (pDoc != nullptr && pDoc->GetModelMode() != 0)
            pRack->CountProductInCellPallets(nBay, nLevel, strProduct, &nHeld);
        if (nHeld != 0 && RequestReplenishmentRecord(nBank, nBay, nLevel, strProduct))
            bRequested = 1;
    }
    // Written back even when nothing was picked, because the request flag may have changed.
    // Capacity and reorder point go back as they were read.
    pRack->SetVirtualStockInfo(nBay, nLevel, strProduct, nCapacity, nVirtual, nReorder, bRequested);
    return pPicked;
}

// At depth 0 strText selects the loads standing in the cells and strArg plays no part. Deeper
// down, strArg selects the holders one level up and strText the loads inside them.
void CGLStock::CollectPickCandidates(int nBank, int nBay, int nLevel,
                                     const std::string& strCaseKind, const std::string& strText,
                                     const std::string& strArg, int nDepth, CElementList& list)
{
    if (strCaseKind == kStockPickingFullCaseOnly && nDepth == 0)
        CollectLoadsInCells(nBank, nBay, nLevel, 0, strText, list);
    else
        CollectLoadsInCellTree(nBank, nBay, nLevel, nDepth, strText, strArg, list);
}

// Finds one load and leaves it where it is, so the same call repeated gives the same load until
// the caller takes it out. The outputs are written only on success and may be null.
CGLElement* CGLStock::FindPickLoad(int nBank, int nBay, int nLevel, const std::string& strCaseKind,
                                   const std::string& strText, const std::string& strArg,
                                   int nDepth, const std::string& strProduct, int* pOutBank,
                                   int* pOutBay, int* pOutLevel)
{
    CElementList candidates;
    CollectPickCandidates(nBank, nBay, nLevel, strCaseKind, strText, strArg, nDepth, candidates);
    CGLElement* pLoad = ChoosePickLoad(candidates, {}, strCaseKind == kStockPickingFullCaseOnly,
                                       nDepth, strProduct);
    if (pLoad != nullptr)
        WriteLocation(pLoad, pOutBank, pOutBay, pOutLevel);
    return pLoad;
}

// Appends loads to the list until their pieces reach nRequired. True means that at least one load
// was found, not that the quantity is covered: the caller has to add up. Loads already in the list
// are passed over but not counted. With pallets of 4, 5 and 7 and 10 required, the sums run 4, 9,
// 16 and all three are chosen.
bool CGLStock::CollectPickLoads(int nBank, int nBay, int nLevel, const std::string& strCaseKind,
                                const std::string& strText, const std::string& strArg, int nDepth,
                                const std::string& strProduct, int nRequired, int* pOutBank,
                                int* pOutBay, int* pOutLevel, CElementList& list)
{
    CElementList candidates;
    CollectPickCandidates(nBank, nBay, nLevel, strCaseKind, strText, strArg, nDepth, candidates);
    const bool bWholeCases = strCaseKind == kStockPickingFullCaseOnly;
    CGLElement* pFirst = ChoosePickLoad(candidates, list, bWholeCases, nDepth, strProduct);
    if (pFirst == nullptr)
        return false;
    WriteLocation(pFirst, pOutBank, pOutBay, pOutLevel);
    list.push_back(pFirst);
    int nSum = PickQuantity(pFirst, strProduct);
    // A search of every cell goes on in the first load's cell only.
    if (nBank == 0 && nBay == 0 && nLevel == 0)
        candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                        [pFirst](CGLElement* p)
                                        { return p == nullptr || !SameCell(p, pFirst); }),
                         candidates.end());
    // A negative sum marks an unlimited load and ends the search, as nothing more can be needed.
    while (nSum >= 0 && nSum < nRequired)
    {
        // Every round adds the load it found to the list handed in here, so no load comes twice
        // and the loop ends when the candidates run out.
        CGLElement* p = ChoosePickLoad(candidates, list, bWholeCases, nDepth, strProduct);
        if (p == nullptr)
            break;
        list.push_back(p);
        const int n = PickQuantity(p, strProduct);
        // An unlimited load replaces the sum instead of being added: 4 plus -1 would give 3 and
        // the search would go on.
        nSum = n < 0 ? n : nSum + n;
    }
    return true;
}

// Chooses loads as CollectPickLoads does, then takes the pieces out of them into one carton,
// returned in ppLoad. It stays null when nothing could be taken, and pTaken may end below
// nRequired. For 10 pieces from pallets of 4, 5 and 7, the steps take 4, 5 and 1, and the first
// carton ends with 10.
void CGLStock::TakePickQuantity(int nBank, int nBay, int nLevel, const std::string& strCaseKind,
                                const std::string& strArg, int nDepth,
                                const std::string& strProduct, int nRequired, CGLElement** ppLoad,
                                int* pSpare, int* pTaken)
{
    *ppLoad = nullptr;
    *pSpare = 0;
    *pTaken = 0;
    CElementList chosen;
    int nBank2 = 0, nBay2 = 0, nLevel2 = 0;
    if (!CollectPickLoads(nBank, nBay, nLevel, strCaseKind, {}, strArg, nDepth, strProduct,
                          nRequired, &nBank2, &nBay2, &nLevel2, chosen))
        return;
    CGLBoxOfCarton* pFirst = nullptr;
    for (CGLElement* p : chosen)
    {
        const int nStill = nRequired - *pTaken;
        if (nStill <= 0)
            break;
        const int nHeld = PickQuantity(p, strProduct);
        int nGot = 0;
        auto* pHolder = static_cast<CGLPalletOfBara*>(p); // every chosen load is one
        // An unlimited holder is asked for all that is still open; min with its -1 would ask for a
        // negative number.
        const int nTake = nHeld < 0 ? nStill : std::min(nHeld, nStill);
        auto* pNew = dynamic_cast<CGLBoxOfCarton*>(
            pHolder->TakeCartonOfProduct(strProduct, {}, nTake, nGot));
        // A holder that gives no carton adds nothing to the total, and the next chosen load is
        // asked for the same remainder.
        if (pNew == nullptr)
            continue;
        *pTaken += nGot;
        if (pFirst == nullptr)
        {
            pFirst = pNew;
            continue;
        }
        // Later cartons are merged into the first, so the caller handles a single load. Their
        // pieces are added before the emptied carton is given up for removal.
        pFirst->AddQuantity(nGot);
        if (m_pDocument != nullptr)
            m_pDocument->RemoveElementLater(pNew);
    }
    *ppLoad = pFirst;
}

// Unlike CollectPickLoads, this detaches each load from its holder as it goes and searches afresh
// every round, so with zeros for the cell the loads may come from different cells. Whole loads are
// taken, so pTotal can pass nRequired; it stays below when the candidates run out. The return
// record is filled only for a surplus.
void CGLStock::CollectPickLocations(int nBank, int nBay, int nLevel, const std::string& strCaseKind,
                                    const std::string& strText, const std::string& strArg,
                                    const std::string& strProduct, int nRequired,
                                    CElementList& list, int* pCount, int* pTotal,
                                    CPickingReturnInfo* pReturn)
{
    *pCount = 0;
    *pTotal = 0;
    CGLElement* pLast = nullptr;
    std::string strHolderCode;
    while (*pTotal < nRequired)
    {
        CGLElement* pLoad = FindPickLoad(nBank, nBay, nLevel, strCaseKind, strText, strArg, 0,
                                         strProduct, nullptr, nullptr, nullptr);
        if (pLoad == nullptr)
            break;
        const int n = PickQuantity(pLoad, strProduct);
        // An unlimited load (-1) covers what is still required; added as -1 it would lower the
        // total and hand out further loads.
        *pTotal += n < 0 ? nRequired - *pTotal : n;
        ++*pCount;
        CGLElement* pHolder = pLoad->GetParentDevice();
        // The holder's code is copied before the load is detached, because the return record needs
        // the place the last load came from.
        strHolderCode = pHolder != nullptr ? pHolder->GetBarCode() : std::string();
        // The search gets no list of loads already found, so the holder has to let go of this one
        // here, or the next round would find it again.
        if (pHolder != nullptr)
            pHolder->OnElementDeleted(pLoad);
        list.push_back(pLoad);
        pLast = pLoad;
    }
    const bool bReturns = strCaseKind == kStockPickingFullCaseOnly || strCaseKind == "HASUU_CASE" ||
                          strCaseKind == "HASUU_CASE_WITH_RETURN";
    // Only the three case kinds above bring a surplus back. An unlimited load fills the total
    // exactly up to nRequired and therefore never leads to a return.
    if (pReturn == nullptr || pLast == nullptr || !bReturns || *pTotal <= nRequired)
        return;
    const std::string strTail = CodePageRight(m_strName, 2); // a double-byte character is two
    char szLocation[64];
    // The numbers are the cell asked for, not the one where the load was found: bank 1, bay 2,
    // level 3 end in "-01-02-03", and a search of all cells in "-00-00-00".
    std::snprintf(szLocation, sizeof szLocation, "%s-%02d-%02d-%02d", strTail.c_str(), nBank, nBay,
                  nLevel);
    // The record gets the last load's pieces and the surplus. Pallets of 6 and 7 for 10 required
    // make 13, so it holds 7 and 3.
    pReturn->Set(m_strName, szLocation, strHolderCode, strProduct, PickQuantity(pLast, strProduct),
                 *pTotal - nRequired);
}

// Looks in widening steps: a load at the depth with room, an empty load there, a holder one level
// up, and last a cell with room. The last step writes through the output pointers without a check,
// so they must not be null, although the earlier steps would accept it.
bool CGLStock::FindStorePlace(int nBank, int nBay, int nLevel, const std::string& strMode,
                              const std::string& strArg, const std::string& strBarCode,
                              float fFillRatio, float fUnitVolume, int nLimit, int nDepth,
                              int* pOutBank, int* pOutBay, int* pOutLevel)
{
    CElementList loads, empties;
    CollectLoadsInCellTree(nBank, nBay, nLevel, nDepth, strArg, strBarCode, loads);
    const bool bByVolume = strMode == "VOLUME";
    CGLElement* pChosen = nullptr;
    for (CGLElement* p : loads)
    {
        if (p == nullptr)
            continue;
        // Empty loads are remembered even if they fail the room test below; the first of them
        // serves as a fallback when no load passes.
        if (!p->HoldsAnything())
            empties.push_back(p);
        if (bByVolume)
        {
            // The load's own size, not the volume a load stores (a pallet keeps 1.0 from its
            // creation whatever it is resized to).
            const float fVolume = p->CGLElement::GetVolume();
            // With a fill ratio of 0.8, a volume of 2.0 and contents of 1.0, the room is 0.6.
            // Units of 0.25 fit (2.4, cut to 2), a unit of 0.7 does not (0.86, cut to 0).
            const float fRoom = fFillRatio * fVolume - p->GetContentVolume();
            // A unit volume of 0 would divide by zero: then any room left counts.
            const bool bRoom =
                fUnitVolume > 0.0f ? static_cast<int>(fRoom / fUnitVolume) > 0 : fRoom > 0.0f;
            // A load without a volume is accepted whatever it holds. By volume a later match
            // replaces an earlier one, while the count rule below keeps the first.
            if (fVolume == 0.0f || bRoom)
                pChosen = p;
        }
        else if (pChosen == nullptr &&
                 (p->GetCapacityCount() == 0 || p->GetWorkCount() < p->GetCapacityCount()))
            pChosen = p;
    }
    if (pChosen == nullptr && !empties.empty())
        pChosen = empties.front();
    // One level up only the count rule applies, also in volume mode, and a capacity of 0 means no
    // limit. Holders already in use go before empty ones, hence two passes over the same list.
    if (pChosen == nullptr && nDepth > 0)
    {
        CElementList upper;
        CollectLoadsInCells(nBank, nBay, nLevel, nDepth - 1, strBarCode, upper);
        for (CGLElement* p : upper)
            if (p != nullptr && p->HoldsAnything() &&
                (p->GetCapacityCount() == 0 || p->GetWorkCount() < p->GetCapacityCount()))
            {
                pChosen = p;
                break;
            }
        for (CGLElement* p : upper)
            if (pChosen == nullptr && p != nullptr && !p->HoldsAnything())
                pChosen = p;
        // Nothing one level up either: a cell with room is looked for, not a place reported
        // found without one.
    }
    if (pChosen != nullptr)
    {
        WriteLocation(pChosen, pOutBank, pOutBay, pOutLevel);
        return true;
    }
    return FindCellWithRoom(nLimit, nBank, nBay, nLevel, pOutBank, pOutBay, pOutLevel) != 0;
}

// Bank 0 asks all racks in list order; otherwise every rack of that bank is asked, whatever its
// bays. When no rack has room, pOutBank is left untouched.
int CGLStock::FindCellWithRoom(int nLimit, int nBank, int nBay, int nLevel, int* pOutBank,
                               int* pOutBay, int* pOutLevel)
{
    // Each rack answers by its own search: without a limit that is its first empty cell, not
    // just its first cell.
    for (CGLElement* p : m_WorkList)
    {
        CGLRack* pRack = AsRack(p);
        if (pRack == nullptr || (nBank != 0 && pRack->GetBank() != nBank))
            continue;
        if (pRack->FindCellWithRoom(nLimit, nBay, nLevel, pOutBay, pOutLevel))
        {
            *pOutBank = pRack->GetBank();
            return 1;
        }
    }
    return 0;
}

// ---- Collections and locks ----

void CGLStock::CollectCellLoads(int nBank, int nBay, int nLevel, const std::string& strBarCode,
                                CElementList& list, bool bFreeOnly)
{
    // One helper for both kinds of search, so that the choice of racks below is the same for free
    // loads and for all loads. Found loads are appended to the list.
    auto collect = [&](CGLRack* pRack, int nRackBay, int nRackLevel)
    {
        if (bFreeOnly)
            pRack->CollectFreeLoadsByBarCode(nRackBay, nRackLevel, strBarCode, list);
        else
            pRack->CollectLoadsByBarCode(nRackBay, nRackLevel, strBarCode, list);
    };
    // Bank and bay 0 mean the whole stock, and the level is then ignored: (0, 0, 3) searches every
    // level, not just the third.
    if (nBank == 0 && nBay == 0)
    {
        ForEachRack([&](CGLRack* pRack) { collect(pRack, 0, 0); });
        return;
    }
    if (CGLRack* pRack = FindRackOfBank(nBank, nBay))
        collect(pRack, nBay, nLevel);
}

// Depth 0 gives the loads standing in the cells, depth 1 those directly inside them, and so on;
// strBarCode is applied at the deepest level only. The answer tells whether the list has entries,
// so a list that comes in filled gives true even if nothing was found.
bool CGLStock::CollectLoadsInCells(int nBank, int nBay, int nLevel, int nDepth,
                                   const std::string& strBarCode, CElementList& list)
{
    if (nDepth <= 0)
    {
        CollectCellLoads(nBank, nBay, nLevel, strBarCode, list, false);
        return !list.empty();
    }
    CElementList cellLoads;
    CollectCellLoads(nBank, nBay, nLevel, {}, cellLoads, false);
    for (CGLElement* p : cellLoads)
        p->CollectByKey(nDepth - 1, strBarCode, list);
    return !list.empty();
}

// Goes down as CollectLoadsInCells does, with the same rule for the answer, but gathers free or
// empty loads at the target depth.
bool CGLStock::CollectEmptyLoadsInCells(int nBank, int nBay, int nLevel, int nDepth,
                                        const std::string& strBarCode, CElementList& list)
{
    if (nDepth <= 0)
    {
        CollectCellLoads(nBank, nBay, nLevel, strBarCode, list, true);
        return !list.empty();
    }
    CElementList cellLoads;
    // The cell's own loads are gathered whether free or not, because only the loads inside them
    // have to be empty.
    CollectCellLoads(nBank, nBay, nLevel, {}, cellLoads, false);
    for (CGLElement* p : cellLoads)
        p->CollectEmptyByKey(nDepth - 1, strBarCode, list);
    return !list.empty();
}

// Filters two levels: strBarCode2 selects the holders at nDepth - 1, strBarCode the loads directly
// inside them. At depth 0 there is no holder and strBarCode2 is ignored.
bool CGLStock::CollectLoadsInCellTree(int nBank, int nBay, int nLevel, int nDepth,
                                      const std::string& strBarCode, const std::string& strBarCode2,
                                      CElementList& list)
{
    if (nDepth <= 0)
        return CollectLoadsInCells(nBank, nBay, nLevel, 0, strBarCode, list);
    CElementList holders;
    CollectLoadsInCells(nBank, nBay, nLevel, nDepth - 1, strBarCode2, holders);
    for (CGLElement* p : holders)
        p->CollectByKey(0, strBarCode, list);
    return !list.empty();
}

// Searches all cells of each rack and reports the first match. With bLock, loads already reserved
// are skipped and the one found is reserved, so a second call gives the next load. Without it a
// reserved load is reported too. The outputs stay unchanged when nothing is found; only pPrefix is
// checked for null here.
bool CGLStock::FindAndLockLoadByBarCode(const std::string& strBarCode, std::string* pPrefix,
                                        int* pBank, int* pBay, int* pLevel, int bLock)
{
    CElementList loads;
    for (CGLElement* p : m_WorkList)
    {
        CGLRack* pRack = AsRack(p);
        if (pRack == nullptr)
            continue;
        // The rack appends to the list, so without this the loads of earlier racks would be gone
        // through again.
        loads.clear();
        pRack->CollectLoadsByBarCode(0, 0, strBarCode, loads);
        for (CGLElement* pLoad : loads)
        {
            if (bLock && pLoad->HasBit(kReservedForWorker))
                continue;
            pLoad->GetLocation(pBank, pBay, pLevel);
            if (pPrefix)
                *pPrefix = m_strLocationPrefix;
            if (bLock)
                pLoad->SetBit(kReservedForWorker, true);
            return true;
        }
    }
    return false;
}

// The prefix has to be this stock's own, which FillStock sets to the area key, so a location of
// another area is refused before any cell is looked up.
bool CGLStock::LockLoadAt(const std::string& strPrefix, int nBank, int nBay, int nLevel, int bLock)
{
    if (strPrefix != m_strLocationPrefix)
        return false;
    const CElementList* pList = FindCellList(nBank, nBay, nLevel);
    if (pList == nullptr)
        return false;
    // Without locking, the answer is only whether the cell's list has an entry, reserved or not.
    if (!bLock)
        return !pList->empty();
    // Reserves the first load that is still free. A cell whose loads are all reserved gives false,
    // the same answer as an empty one.
    for (CGLElement* p : *pList)
        if (p != nullptr && !p->HasBit(kReservedForWorker))
        {
            p->SetBit(kReservedForWorker, true);
            return true;
        }
    return false;
}
