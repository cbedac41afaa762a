// The stacking virtual rack: floor lanes of stacked pallets, their capacity, stores and takes,
// replenishment by restacking, record, type defaults and drawing.
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLDandumiStock.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "geometry/ObstacleMap.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>

#include "platform/Safeguards.h"

// The schema number given here is separate from the record version that Serialize writes and
// checks itself; the steps of this class's own record are told apart by the VRACK_ values below.
IMPLEMENT_SERIAL(CGLDandumiVirtualRack, CGLRack, VERSIONABLE_SCHEMA | 1)

namespace
{
// Steps of this class's record, compared with the version read: Serialize ties the depth to
// version 2 and the stack height to version 3, and works the lane capacity out again for any
// record below 4. The numbers stand in saved models, so an existing value must not change its
// meaning.
enum : int
{
    VRACK_V1 = 1,
    VRACK_V2_DEPTH = 2,
    VRACK_V3_HEIGHT = 3,
    VRACK_V4_CAPACITY_KEPT = 4,
};

// Takes out the first match only and leaves the list as it was when the load is not in it. The
// element itself is not deleted; work list and model are the caller's business.
void DandumiVirtualRackErase(CElementList& list, CGLElement* p)
{
    if (auto it = std::find(list.begin(), list.end(), p); it != list.end())
        list.erase(it);
}

// The parent link is cut before the document is told, so the element no longer points at its
// holder when it is removed. Without a document only the link is cut.
void RemoveFromModel(CElementDocServices* pDoc, CGLElement* p)
{
    p->SetParentLink(nullptr);
    if (pDoc != nullptr)
        pDoc->RemoveElement(p, 1);
}
} // namespace

CGLDandumiVirtualRack::CGLDandumiVirtualRack()
{
    // Inside a constructor a virtual call reaches no further than this class, and the qualified
    // name says so openly. A derived class has to run its own initialization.
    CGLDandumiVirtualRack::InitializeElement();
}

CGLDandumiVirtualRack::CGLDandumiVirtualRack(float x, float fHeight, float y,
                                             const std::string& strName, int nNumber,
                                             CElementDocServices* pDocument, CGLElement* pStock)
    : CGLRack(x, fHeight, y, strName, nNumber, pDocument, pStock)
{
    CGLDandumiVirtualRack::InitializeElement();
    UpdateLocalMatrix();
}

CGLDandumiVirtualRack::~CGLDandumiVirtualRack() = default;

// Gives null both for a rack without a parent and for one whose parent is another kind of device,
// so each caller tests the result before using it.
CGLDandumiStock* CGLDandumiVirtualRack::GetDandumiStock() const
{
    return dynamic_cast<CGLDandumiStock*>(m_pParentDevice);
}

// In this layout the lane's last pallet stands alone on a place of its own in front of the stacks.
// Capacity, room, drawing and barrier all count one place differently for it. Without a stacking
// stock the answer is false.
bool CGLDandumiVirtualRack::IsFrontOfLocation() const
{
    const CGLDandumiStock* p = GetDandumiStock();
    return p != nullptr && p->GetFrontOfLocation() != 0;
}

void CGLDandumiVirtualRack::InitializeElement()
{
    m_nVirtualRackVersion = VIRTUAL_RACK_VERSION;
    m_nStackHeight = 3;
    if (const CGLDandumiStock* pStock = GetDandumiStock())
    {
        if (m_nBayCount > 0)
        {
            m_BayStackHeights.assign(m_nBayCount, m_nStackHeight);
            m_BayMinimums.assign(m_nBayCount, pStock->GetDefaultZaikoMin());
        }
        // The order alternates with the number of entries in the stock's work list: 0 entries give
        // 1, one entry gives 0, two give 1 again. GetCellPosition and GetBarrierShape both mirror
        // the lanes by this value.
        m_bReverseCellOrder = pStock->m_WorkList.size() % 2 == 0 ? 1 : 0;
    }
    m_fRack1stLevelHeight = 0.0f;
    // Set ahead of RebuildCells, which sizes the cell arrays by bays times levels; a lane is one
    // cell, and its stacking is kept in the list, not in levels.
    m_nLevelCount = 1;
    m_nDepth = 6;
    SetColor2(0.8f, 0.8f, 0.8f);
    m_nStockKubun = 1;
    // Also without a stacking stock (a rack about to be read): its cells follow the one level.
    RebuildCells();
    UpdateLaneCapacity();
    LoadTypeDefaults(this);
    // The previous values start at the current ones, so the first update compares against them.
    m_nPrevDepth = m_nDepth;
    m_fPrevRackCount = m_fRackCount;
    m_nPrevBayCount = m_nBayCount;
    m_nPrevStackHeight = m_nStackHeight;
}

// With depth 6 and stack height 3 a lane holds 18 pallets, but 5 * 3 + 1 = 16 in the
// front-of-location layout, where the front place carries a single pallet. The rack-wide stack
// height is used, not the heights of single bays, so call this after any change to depth or
// height.
void CGLDandumiVirtualRack::UpdateLaneCapacity()
{
    m_nMaxLoadsPerCell =
        IsFrontOfLocation() ? (m_nDepth - 1) * m_nStackHeight + 1 : m_nStackHeight * m_nDepth;
}

// Turns a bay number into an index from 0 for the per-bay arrays, or -1 for a bay that is not this
// rack's. Callers still compare the index with the array size, because the arrays can be shorter
// than the bay count.
int CGLDandumiVirtualRack::LocalIndex(int nBay) const
{
    const int i = GetLocalBay(nBay) - 1;
    return i >= 0 && i < m_nBayCount ? i : -1;
}

// A bay outside the rack, or one the array does not reach yet, takes the rack-wide stack height.
int CGLDandumiVirtualRack::GetBayStackHeight(int nBay) const
{
    const int i = LocalIndex(nBay);
    const int h = i >= 0 && static_cast<std::size_t>(i) < m_BayStackHeights.size()
                      ? m_BayStackHeights[i]
                      : m_nStackHeight;
    // A stack holds at least one pallet, so every division by it is sound.
    return std::max(h, 1);
}

int CGLDandumiVirtualRack::GetBayMinimum(int nBay) const
{
    const int i = LocalIndex(nBay);
    return i >= 0 && static_cast<std::size_t>(i) < m_BayMinimums.size() ? m_BayMinimums[i] : 0;
}

// Place along the lane, from 0, of pallet m out of n with stacks of h; h must be at least 1, as
// GetBayStackHeight gives it. For n = 5 and h = 3, pallets 0 to 2 get place 0, and 3 and 4 get
// place 1.
int CGLDandumiVirtualRack::PlaceOf(int m, int n, int h) const
{
    // The last pallet is moved on to the next unused place. For n = 5 and h = 3, m = 4 leaves a
    // remainder, so it goes to 4 / 3 + 1 = 2, past pallet 3 on place 1. For n = 7, m = 6 divides
    // evenly and place 2 is still unused, so nothing is added.
    if (IsFrontOfLocation() && m == n - 1)
        return m % h == 0 ? m / h : m / h + 1;
    return m / h;
}

void CGLDandumiVirtualRack::ResetBayStackHeights()
{
    // With no bays the array keeps its old contents; the readers check the bay before the array,
    // so these are not used.
    if (m_nBayCount >= 1)
        m_BayStackHeights.assign(m_nBayCount, m_nStackHeight);
}

void CGLDandumiVirtualRack::ReloadBayMinimums()
{
    const CGLDandumiStock* pStock = GetDandumiStock();
    if (m_nBayCount >= 1)
        m_BayMinimums.assign(m_nBayCount, pStock != nullptr ? pStock->GetDefaultZaikoMin() : 0);
}

// Empties the lanes and sizes all per-cell arrays alike, so one cell index fits each of them. The
// stack heights and minimums of single bays also fall back to the rack-wide values. Call it only
// where losing the stored loads is meant.
void CGLDandumiVirtualRack::RebuildCells()
{
    ClearCells();
    const int nCells = std::clamp(m_nBayCount * m_nLevelCount, 0, MAX_CELLS);
    m_CellLoads.assign(nCells, nullptr);
    // Three floats for each cell, one per colour part.
    m_CellColors.assign(static_cast<std::size_t>(nCells) * 3, 0.0f);
    m_CellFlags.assign(nCells, 0u);
    m_CellReservations.assign(nCells, 0);
    ResetBayStackHeights();
    ReloadBayMinimums();
}

// ---- Stores ----

bool CGLDandumiVirtualRack::HasRoomInLane(int nBay, const CElementList* pList)
{
    // Asks whether one more pallet fits; a lane without a list counts as empty.
    const int n = pList != nullptr ? static_cast<int>(pList->size()) : 0;
    const int h = GetBayStackHeight(nBay);
    // Counts the places needed once the new pallet stands in the lane. With h = 3 and depth 6, 17
    // pallets need 17 / 3 + 1 = 6 and one more fits, while 18 need 7. In the front-of-location
    // layout 15 need 14 / 3 + 2 = 6 and 16 need 7. Both limits agree with UpdateLaneCapacity, so
    // the two formulas must change together.
    const int nStacks = !IsFrontOfLocation() ? n / h + 1 : n > 0 ? (n - 1) / h + 2 : 1;
    return m_nDepth >= nStacks;
}

// Chooses the first lane that has no list yet, otherwise the lane with the fewest pallets, the
// earlier one on a tie. It does not look at capacity and returns 1 even when all lanes are full or
// there are no bays; the refusal comes later, from AddBoxToCell.
int CGLDandumiVirtualRack::FindEmptyCell(int* pBay, int* pLevel)
{
    int nBest = -1;
    std::size_t nFewest = 0;
    for (int i = 0; i < m_nBayCount; ++i)
    {
        const int n = GetCellIndex(1, m_nStartBayNumber + i, 1);
        if (n < 0 || n >= static_cast<int>(m_CellLoads.size()))
            continue;
        const CElementList* pList = m_CellLoads[n];
        if (pList == nullptr)
        {
            nBest = i;
            break;
        }
        // The test on nBest lets the first usable lane set the mark; nFewest starts at 0, and no
        // size would be below it.
        if (nBest < 0 || pList->size() < nFewest)
        {
            nBest = i;
            nFewest = pList->size();
        }
    }
    *pBay = m_nStartBayNumber + std::max(nBest, 0);
    *pLevel = 1;
    return 1;
}

// Returns 0 for no load, or when the lane FindEmptyCell proposes turns the load down; no second
// lane is tried.
int CGLDandumiVirtualRack::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    int nBay = 0, nLevel = 0;
    FindEmptyCell(&nBay, &nLevel);
    pLoad->SetLocation(m_nBank, nBay, nLevel);
    return AddBoxToCell(pLoad, nBay, nLevel, nullptr);
}

int CGLDandumiVirtualRack::AddBoxToCell(CGLElement* pLoad, int nBay, int nLevel, int* pMerged)
{
    // Loads are not merged here, so the caller reads 0 whatever the outcome.
    if (pMerged)
        *pMerged = 0;
    if (pLoad == nullptr || !PrepareLoadForCell(pLoad, m_nBank, nBay, nLevel))
        return 0;
    // Must come before the index and the reference below are taken, because RebuildCells reassigns
    // the vector they point into.
    if (m_CellLoads.empty())
        RebuildCells();
    const int n = CellIndex(nBay, nLevel);
    if (n < 0)
        return 0;
    // A reference to the slot itself, so a list created here is at once the lane's list. An empty
    // list may stay behind after a later refusal; the other methods treat it like no list.
    CElementList*& pList = m_CellLoads[n];
    if (pList == nullptr)
        pList = new CElementList;
    if (!pList->empty() && !HasRoomInLane(nBay, pList))
        return 0;
    CGLElement* pStored = pLoad;
    // A load with an obstacle count of 1 goes onto a pallet made for it, and that pallet becomes
    // the lane's entry. If no pallet is made, the load stands in the lane by itself, which the
    // picking methods allow for.
    if (pLoad->GetObstacleCount() == 1)
        if (CGLElement* pPallet = CreateAutoPallet(nBay, nLevel))
        {
            pPallet->AddBox(pLoad);
            if (m_pDocument)
                m_pDocument->AddElement(pPallet);
            pStored = pPallet;
        }
    // New entries go to the end of the list. The order of the list is the order of places in the
    // lane, and its end is the front where takes and picks begin.
    pList->push_back(pStored);
    RegisterLoad(pStored, nullptr, nBay, nLevel);
    return 1;
}

// There is no separate arrangement within a lane: the load goes to the end as in a plain store.
int CGLDandumiVirtualRack::AddBoxToCellArranged(CGLElement* pLoad, int nBay, int nLevel)
{
    return AddBoxToCell(pLoad, nBay, nLevel, nullptr);
}

// Three ways to store: an empty lane is left to the base rack, a load may take a place of its own
// at the lane's end, and otherwise it is put on the lane's last pallet. RestackLastPallet relies
// on the last way and on a result of 0 when the load does not go in.
int CGLDandumiVirtualRack::AddBoxToCellAuto(CGLElement* pLoad, int nBay, int nLevel, int nKind)
{
    const int n = CellIndex(nBay, nLevel);
    if (n < 0 || pLoad == nullptr)
        return 0;
    CElementList*& pList = m_CellLoads[n];
    if (pList == nullptr)
        pList = new CElementList;
    if (pList->empty())
        return CGLRack::AddBoxToCellAuto(pLoad, nBay, nLevel, nKind);
    // RestackLastPallet passes kind 1 or 2, so its loads get past this branch to the last pallet
    // unless m_nAutoPalletGeneration is 3.
    if (nKind == 3 || m_nAutoPalletGeneration == 3)
    {
        if (!HasRoomInLane(nBay, pList))
            return 0;
        // Stored as the rack stores a load of its own: it takes the lane as its location.
        pList->push_back(pLoad);
        RegisterLoad(nullptr, pLoad, nBay, nLevel);
        return 1;
    }
    // Onto the lane's last pallet.
    CGLElement* pLast = pList->back();
    // The load must fit in height into what the pallet has left; an equal height still fits.
    // Nothing has been changed yet at this point, so the caller can put the load back.
    if (pLast == nullptr || pLoad->GetHeight() > pLast->GetFreeRoom(this, pLoad))
        return 0;
    return RegisterLoad(pLast, pLoad, nBay, nLevel);
}

// ---- Takes and picks ----

CGLElement* CGLDandumiVirtualRack::TakeLoadFromCell(int nBay, int nLevel)
{
    CElementList* pList = GetCellList(nBay, nLevel);
    if (pList == nullptr || pList->empty())
        return nullptr;
    // Last in, first out: the pallet stored last stands at the front and leaves first. The emptied
    // list stays in its slot, where FindEmptyCell sees it as a lane of size 0.
    CGLElement* pLoad = pList->back();
    pList->pop_back();
    ClearTakeFlags(nBay, nLevel);
    if (pLoad != nullptr)
        RemoveFromWorkList(pLoad);
    // The stock is not told: the lane's request mark stays until it is cleared.
    return pLoad;
}

// Picking works on the lane's last pallet, the one standing at the front.
CGLElement* CGLDandumiVirtualRack::PickProductFromCell(int nBay, int nLevel,
                                                       const std::string& strProduct,
                                                       const std::string& strPack, int nQuantity,
                                                       int* pTaken)
{
    *pTaken = 0;
    CElementList* pList = GetCellList(nBay, nLevel);
    if (pList == nullptr || pList->empty() || pList->back() == nullptr)
        return nullptr;
    CGLElement* pLast = pList->back();
    if (auto* pCarrier = dynamic_cast<CGLPalletOfBara*>(pLast))
    {
        // A carrier of loose goods gives out by its own take, in the pack the text names (an inner
        // or outer pack at most) and reopened; for no product its first carton's pieces, since
        // gathered over all its cartons other products' pieces would join that carton.
        return pCarrier->TakeCartonOfProduct(strProduct, strPack, nQuantity, *pTaken);
    }
    if (!strProduct.empty())
    {
        CGLElement* pOut = TakeQuantityFrom(pLast, strProduct, {}, nQuantity, *pTaken);
        // A load given out whole (a carton standing in the lane by itself) leaves the lane.
        if (pOut == pLast)
        {
            // pLast is the list's last entry, so removing the end removes exactly this load.
            // Without it the lane would go on counting a load the caller now holds.
            pList->pop_back();
            RemoveFromWorkList(pLast);
        }
        return pOut;
    }
    if (dynamic_cast<CGLPallet*>(pLast) == nullptr)
        return nullptr;
    // A pallet gives the load its own take by bar code gives for no bar code, whole: as in any
    // rack's cell, it counts no pieces taken.
    CGLElement* pOut = nullptr;
    if (!pLast->FindWorkByBarCode(&pOut, std::string()) || pOut == nullptr)
        return nullptr;
    pOut->SetParentLink(nullptr);
    return pOut;
}

CGLElement* CGLDandumiVirtualRack::PickQuantityFromCell(int nBay, int nLevel,
                                                        const std::string& strProduct,
                                                        const std::string& strKind, int nNeed,
                                                        int* pTaken, int)
{
    *pTaken = 0;
    CElementList* pList = GetCellList(nBay, nLevel);
    if (pList == nullptr || pList->empty())
        return nullptr;
    // nMissing is what the next load is asked for, nTotal what has been gathered. For a need of 10
    // where the front pallet gives 6, the one behind it is asked for 4.
    int nTotal = 0, nMissing = nNeed;
    CElementList got;
    // Runs from the front pallet backwards. The test before the decrement keeps the unsigned index
    // from passing below 0, and going downwards lets a load be erased at k without shifting the
    // entries still to be visited.
    for (std::size_t k = pList->size(); k-- > 0 && nTotal < nNeed;)
    {
        CGLElement* pLoad = (*pList)[k];
        if (pLoad == nullptr)
            continue;
        int nGot = 0;
        CGLElement* pOut = TakeQuantityFrom(pLoad, strProduct, strKind, nMissing, nGot);
        if (pOut != nullptr)
        {
            nTotal += nGot;
            got.push_back(pOut);
            if (pOut == pLoad) // a load given out whole is no longer in the lane
            {
                DandumiVirtualRackErase(*pList, pLoad);
                RemoveFromWorkList(pLoad);
            }
        }
        nMissing -= nGot;
    }
    CGLElement* pResult = got.empty() ? nullptr : got.front();
    if (pResult != nullptr)
    {
        // The parts become one result: the first carton takes the whole quantity and the others
        // leave the document. Parts of 6 and 4 come back as one carton of 10.
        if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pResult))
            pCarton->SetQuantity(nTotal);
        for (std::size_t i = 1; i < got.size(); ++i)
            RemoveLoadFromDocument(got[i]);
        CGLStock* pStock = GetStock();
        // Replenishment is asked for only after something was picked and when no load left in the
        // lane holds units. A lane with no loads at all passes the test too, as does one with only
        // empty pallets.
        if (pStock != nullptr &&
            std::none_of(pList->begin(), pList->end(),
                         [](CGLElement* p) { return p != nullptr && LoadUnitCount(p) != 0; }))
            pStock->RequestReplenishment(m_nBank, nBay, nLevel, strProduct);
    }
    if (const CGLDandumiStock* p = GetDandumiStock();
        p && p->GetEmptyPalletDeleteAfterReplenishment())
    {
        // Collected first and removed afterwards, because erasing from the lane while looping over
        // it would invalidate the loop. This clean-up also runs when the pick found nothing.
        CElementList emptied;
        for (CGLElement* pLoad : *pList)
            if (pLoad != nullptr && LoadUnitCount(pLoad) == 0)
                emptied.push_back(pLoad);
        for (CGLElement* pLoad : emptied)
        {
            DandumiVirtualRackErase(*pList, pLoad);
            RemoveFromWorkList(pLoad);
            RemoveFromModel(m_pDocument, pLoad);
        }
    }
    *pTaken = nTotal;
    return pResult;
}

// ---- Replenishment ----

int CGLDandumiVirtualRack::CountUnitsInBay(int nBay)
{
    // Only the front pallet counts, since RestackLastPallet adds goods to the one behind it only
    // after that front one has been lifted off. Pallets further back do not raise the figure.
    const CElementList* pList = GetCellList(nBay, 1);
    if (pList == nullptr || pList->empty() || pList->back() == nullptr)
        return 0;
    CGLElement* pLast = pList->back();
    // Asked for each bay in the stock's replenishment check.
    if (CachedCast<CGLPalletOfBara>(pLast) != nullptr)
    {
        // Summed in the wider type and capped on return, so large quantities cannot wrap round to
        // a small or negative count.
        long long nSum = 0;
        for (CElementList* pHeld : {&pLast->m_WorkList, &pLast->m_WorkList2})
            for (CGLElement* p : *pHeld)
                if (auto* pCarton = CachedCast<CGLBoxOfCarton>(p))
                {
                    // One carton with a negative quantity makes the whole bay count as the ceiling
                    // value, so NeedsReplenishment answers 0 for any minimum below it.
                    if (pCarton->GetQuantity() < 0)
                        return 99999999;
                    nSum += pCarton->GetQuantity();
                }
        return static_cast<int>(std::min<long long>(nSum, 99999999));
    }
    // The loads on it: a place kept for a picked box or reserved for a case on its way is none.
    if (CachedCast<CGLPallet>(pLast) != nullptr)
        return pLast->GetWorkCount();
    return 0;
}

int CGLDandumiVirtualRack::NeedsReplenishment(int nBay)
{
    // Reaching the minimum is enough: with a minimum of 2, a count of 2 asks for goods and 3 does
    // not. A minimum of 0 still asks once the bay counts 0.
    return GetBayMinimum(nBay) >= CountUnitsInBay(nBay) ? 1 : 0;
}

int CGLDandumiVirtualRack::IsCellMarked(int nBay, int nLevel)
{
    // The sign is tested before the bit, because a negative answer such as -1 has all its bits set
    // and would read as marked.
    const int n = GetCellFlags(nBay, nLevel);
    return n >= 0 && (n & RACK_CELL_JOB_SENT) != 0 ? 1 : 0;
}

// Moves the loads of the front pallet onto the pallet behind it and hands the emptied one back
// through ppPallet. On success that pallet is out of the lane and the work list but still in the
// model, and the caller has to remove it.
int CGLDandumiVirtualRack::RestackLastPallet(int nBay, CGLElement** ppPallet)
{
    *ppPallet = nullptr;
    CElementList* pList = GetCellList(nBay, 1);
    // Two pallets are needed: with one, the lane would be empty after the pop below and there
    // would be no pallet to receive the loads.
    if (pList == nullptr || pList->size() < 2)
        return 0;
    CGLElement* pLast = pList->back();
    const int nKind = dynamic_cast<CGLPalletOfBara*>(pLast) != nullptr ? 2
                      : dynamic_cast<CGLPallet*>(pLast) != nullptr     ? 1
                                                                       : 0;
    if (nKind == 0)
        return 0; // a last load that is no pallet blocks restacking; the lane stays as it was
    // The pallet must leave the list before its loads are stored again, since AddBoxToCellAuto
    // puts them on whatever stands last; otherwise they would go back onto the same pallet.
    pList->pop_back();
    // The cartons of loose goods lie on the second list, a pallet's loads on its first: both
    // go, or the loads would leave the model with the emptied pallet. Dummies only keep places.
    for (CElementList* pHeld : {&pLast->m_WorkList2, &pLast->m_WorkList})
        for (std::size_t i = 0; i < pHeld->size();)
        {
            // The index moves only past entries that stay. After an erase the next load slides
            // into the same position, so i is left alone.
            CGLElement* p = (*pHeld)[i];
            if (p == nullptr || p->IsDummy())
            {
                ++i;
                continue;
            }
            const auto at = pHeld->begin() + static_cast<std::ptrdiff_t>(i);
            pHeld->erase(at);
            p->SetParentLink(nullptr);
            if (!AddBoxToCellAuto(p, nBay, 1, nKind))
            {
                // The load goes back where it was; the pallet returns to the lane's end.
                pHeld->insert(pHeld->begin() + static_cast<std::ptrdiff_t>(i), p);
                // The refused load gets its holder back. Loads moved before it remain on the other
                // pallet, so a later try goes on with the rest.
                p->SetParentLink(pLast);
                pList->push_back(pLast);
                return 0;
            }
        }
    RemoveFromWorkList(pLast);
    *ppPallet = pLast;
    return 1;
}

int CGLDandumiVirtualRack::StartRestackTimer(int nBay, float fDelay)
{
    CElementList* pList = GetCellList(nBay, 1);
    // The mark is set last in the test, so it is tried only for a lane with two or more entries,
    // and a lane that cannot be marked starts no timer.
    if (pList == nullptr || pList->size() < 2 || pList->back() == nullptr || !SetCellFlag2(nBay, 1))
        return 0;
    // The remaining time is kept on the front pallet itself, where StepRestackTimer counts it
    // down.
    pList->back()->m_fAux1 = fDelay;
    return 1;
}

int CGLDandumiVirtualRack::StepRestackTimer(float fDt, int nBay)
{
    if (!IsCellMarked(nBay, 1))
        return 0;
    CElementList* pList = GetCellList(nBay, 1);
    if (pList != nullptr && pList->size() >= 2 && pList->back() != nullptr)
    {
        CGLElement* pLast = pList->back();
        pLast->m_fAux1 -= fDt;
        // A delay of 2.0 with steps of 0.5 reaches 0.0 on the fourth step and restacks then, since
        // zero no longer waits.
        if (pLast->m_fAux1 > 0.0f)
            return 0;
        CGLElement* pPallet = nullptr;
        // When a load finds no room, the mark stays and the time stays used up, so the restacking
        // is tried again at the next step.
        if (!RestackLastPallet(nBay, &pPallet))
            return 0;
        RemoveFromModel(m_pDocument, pPallet);
        ClearCellFlag2(nBay, 1);
        return 1;
    }
    // The lane has fewer than two pallets left, so there is nothing to restack and the wait ends.
    ClearCellFlag2(nBay, 1);
    return 0;
}

void CGLDandumiVirtualRack::TrimOverfullCells()
{
    for (int i = 0; i < m_nBayCount; ++i)
    {
        const int nBay = m_nStartBayNumber + i;
        CElementList* pList = GetCellList(nBay, 1);
        if (pList == nullptr || pList->empty())
            continue;
        const int h = m_nStackHeight;
        // Cutting the depth from 6 to 4 at stack height 3 lowers the limit from 18 to 12, or from
        // 16 to 10 with the single front pallet. The maximum with 0 comes before the cast, because
        // a negative number would turn into a huge unsigned limit and nothing would be trimmed.
        const std::size_t nCapacity = static_cast<std::size_t>(
            std::max(0, IsFrontOfLocation() || GetDandumiStock() == nullptr ? (m_nDepth - 1) * h + 1
                                                                            : h * m_nDepth));
        // Pallets go from the front end, so those that stay keep their index and place. Each one
        // trimmed leaves the work list and the model as well.
        while (pList->size() > nCapacity)
        {
            CGLElement* p = pList->back();
            pList->pop_back();
            if (p == nullptr)
                continue;
            RemoveFromWorkList(p);
            RemoveFromModel(m_pDocument, p);
        }
    }
    UpdateLaneCapacity();
}

// Compares the edited values with the previous ones and does the least that fits: new cells for a
// changed rack or bay count, trimming for a smaller depth or height, and only a new capacity for
// growth. The loads survive unless the cells are rebuilt.
int CGLDandumiVirtualRack::ApplyParameterChanges()
{
    ValidateDimensions();
    // A stack of no pallets or a lane of no stacks would trim every pallet of the lanes away, and
    // a count beyond any lane could not be read back from the saved model: the last values stay.
    if (m_nStackHeight < 1 || m_nStackHeight > MAX_COUNT || m_nDepth < 1 || m_nDepth > MAX_COUNT)
    {
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(m_strName + ": a stack height and a depth from 1 to " +
                                        std::to_string(MAX_COUNT) +
                                        " are needed; the previous ones are kept",
                                    1, 6, this);
        // Both values go back together, even if only one was out of range.
        m_nStackHeight = m_nPrevStackHeight;
        m_nDepth = m_nPrevDepth;
    }
    if (m_fRackCount != m_fPrevRackCount || m_nBayCount != m_nPrevBayCount)
        RebuildCells();
    else if (m_nStackHeight < m_nPrevStackHeight || m_nDepth < m_nPrevDepth)
        TrimOverfullCells();
    // A new rack-wide height replaces the heights of single bays; a change of depth alone leaves
    // them.
    if (m_nStackHeight != m_nPrevStackHeight)
        ResetBayStackHeights();
    // Recorded only after all the comparisons above; any earlier and a change would compare equal
    // and be missed.
    m_fPrevRackCount = m_fRackCount;
    m_nPrevBayCount = m_nBayCount;
    m_nPrevStackHeight = m_nStackHeight;
    m_nPrevDepth = m_nDepth;
    SetChanged(true);
    UpdateLaneCapacity();
    return 1;
}

// ---- Step and run reset ----

int CGLDandumiVirtualRack::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    // No timed removal of empty pallets: the stock restacks the lanes.
    return CGLElement::TransferStep(fDt, nFlag, pOrigin);
}

int CGLDandumiVirtualRack::ResetForRun()
{
    // The stock's own list decides: a rack that still points at a stock but is not in its list
    // also leaves the model.
    const CGLStock* pStock = GetStock();
    if (pStock != nullptr && std::find(pStock->m_WorkList.begin(), pStock->m_WorkList.end(),
                                       this) != pStock->m_WorkList.end())
        return CGLRack::ResetForRun();
    // A rack no stacking stock holds leaves the model after the step.
    SetChanged(true);
    SetParentLink(nullptr);
    SetLock(0);
    if (m_pDocument != nullptr)
        m_pDocument->RemoveElementLater(this);
    return 1;
}

// ---- Geometry ----

bool CGLDandumiVirtualRack::GetCellPosition(int, int nBay, int, float* pX, float* pZ,
                                            float* pY) const
{
    // The bay number counts from 1 here. With 4 bays of length 1.2, bay 1 lies at (1 - 2 - 0.5) *
    // 1.2 = -1.8 and bay 4 at 1.8; the reversed order swaps the two. Row and level play no part,
    // and a bay outside the rack is not refused, so callers check it. The first place's centre is
    // returned; callers add a cell width for each further place.
    int i = GetLocalBay(nBay);
    if (m_bReverseCellOrder)
        i = m_nBayCount - i + 1;
    *pX = m_fCellWidth * 0.5f;
    *pZ = m_fRack1stLevelHeight;
    *pY = (static_cast<float>(i) - static_cast<float>(m_nBayCount) * 0.5f - 0.5f) * m_fCellLength;
    return true;
}

void CGLDandumiVirtualRack::GetCellInputPoint(int nRow, int nBay, float* pX, float* pY)
{
    // For a bay outside the rack the caller's point is left untouched.
    if (!IsBayInRange(nBay))
        return;
    float x = 0, h = 0, z = 0;
    GetCellPosition(nRow, nBay, 1, &x, &h, &z);
    const CElementList* pList = GetCellList(nBay, 1);
    const int n = pList != nullptr ? static_cast<int>(pList->size()) : 0;
    const int hs = GetBayStackHeight(nBay);
    const bool bLast = IsFrontOfLocation() || GetDandumiStock() == nullptr;
    // Cell widths to move along the lane. With the single front pallet this is the place of the
    // lane's last pallet, as PlaceOf gives it: 5 pallets at height 3 give 6 / 3 = 2. Otherwise it
    // is the place of the next pallet: 2 give 0 and 3 give 1.
    const int e = n == 0 ? 0 : bLast ? (n + hs - 2) / hs : n / hs;
    x += GetInputOffset(nRow) +
         (nRow % 2 == 1 ? 1.0f : -1.0f) * static_cast<float>(e) * m_fCellWidth;
    double X = 0, Y = 0, Z = 0;
    RackToWorld(x, 0.0, z, &X, &Y, &Z);
    *pX = static_cast<float>(X);
    *pY = static_cast<float>(Z);
}

CObstacleRect* CGLDandumiVirtualRack::GetBarrierShape(CObstacleRect* pGroup)
{
    // Null means that nothing was added to the group. The same comes back when all lanes are
    // empty, since an empty lane gets no rectangle.
    if (!m_bBarrier || pGroup == nullptr || m_CellLoads.empty() || GetDandumiStock() == nullptr)
        return nullptr;
    CObstacleRect* pLastMember = nullptr;
    for (int i = 0; i < m_nBayCount; ++i)
    {
        const CElementList* pList = GetCellList(m_nStartBayNumber + i, 1);
        const int n = pList != nullptr ? static_cast<int>(pList->size()) : 0;
        if (n == 0)
            continue;
        const int h = GetBayStackHeight(m_nStartBayNumber + i);
        // Places the lane takes up, rounded up. At height 3, 4 pallets take 2.
        int f = n / h + (n % h != 0 ? 1 : 0);
        // At height 3, 5 pallets stand as 3, 1 and 1, so the 2 stacks become 3 places. 4 pallets
        // stand as 3 and 1, where the remainder of 1 is already the front pallet and nothing is
        // added.
        if (IsFrontOfLocation() && (n % h == 0 || n % h > 1))
            ++f;
        // Half of the lanes on each side of the centre, as their cells stand, for an odd count too.
        double z0 = (i - m_nBayCount / 2.0) * m_fCellLength;
        double z1 = (i + 1 - m_nBayCount / 2.0) * m_fCellLength;
        // Changing both signs mirrors the lane about the centre, as the reversed index does in
        // GetCellPosition. With 4 lanes of length 1, lane 0 moves from -2 to -1 over to 2 to 1,
        // centre 1.5.
        if (m_bReverseCellOrder)
        {
            z0 = -z0;
            z1 = -z1;
        }
        const double x1 = f * static_cast<double>(m_fCellWidth);
        const double aX[4] = {0.0, x1, x1, 0.0};
        const double aZ[4] = {z0, z0, z1, z1};
        CPoint2D corners[4];
        for (int k = 0; k < 4; ++k)
        {
            double X = 0, Y = 0, Z = 0;
            RackToWorld(aX[k], 0.0, aZ[k], &X, &Y, &Z);
            corners[k] = CPoint2D{X, Z};
        }
        pLastMember =
            AddGroupMember(pGroup, m_strName, corners[0], corners[1], corners[2], corners[3]);
    }
    return pLastMember;
}

// ---- Archive ----

void CGLDandumiVirtualRack::Serialize(CArchive& ar)
{
    // The base record comes first, because the loops below run over the bay count and this class
    // does not store that itself.
    CGLRack::Serialize(ar);
    const bool bStore = ar.IsStoring();
    const int nVer = ar.SerializeVersion(VIRTUAL_RACK_VERSION, "CGLDandumiVirtualRack");
    if (!bStore && nVer < VRACK_V1)
        throw CArchiveException(CArchiveException::generic,
                                "CGLDandumiVirtualRack " + m_strName + ": record version " +
                                    std::to_string(nVer) + " is not one this program wrote");
    if (bStore)
    {
        // Exactly one pair for each bay is written, with defaults where an array is shorter, since
        // the reader takes as many pairs as there are bays.
        for (int i = 0; i < m_nBayCount; ++i)
        {
            ar << static_cast<std::int32_t>(static_cast<std::size_t>(i) < m_BayStackHeights.size()
                                                ? m_BayStackHeights[i]
                                                : m_nStackHeight);
            ar << static_cast<std::int32_t>(
                static_cast<std::size_t>(i) < m_BayMinimums.size() ? m_BayMinimums[i] : 0);
        }
    }
    else
    {
        // One bay takes 8 bytes, two 32-bit values. The count is checked before the arrays are
        // sized by it.
        ar.CheckCount(static_cast<std::uint32_t>(std::max(m_nBayCount, 0)), 8);
        m_BayStackHeights.assign(std::max(m_nBayCount, 0), 0);
        m_BayMinimums.assign(std::max(m_nBayCount, 0), 0);
        for (int i = 0; i < m_nBayCount; ++i)
        {
            std::int32_t h = 0, nMin = 0;
            ar >> h >> nMin;
            m_BayStackHeights[i] = h;
            m_BayMinimums[i] = nMin;
        }
    }
    ar.Field(nVer, VRACK_V2_DEPTH, m_nDepth);
    ar.Field(nVer, VRACK_V3_HEIGHT, m_nStackHeight);
    if (bStore)
        return;
    m_nVirtualRackVersion = VIRTUAL_RACK_VERSION;
    // The upper limit is the one ApplyParameterChanges enforces, so values accepted there can be
    // read back.
    if (m_nDepth < 0 || m_nDepth > MAX_COUNT || m_nStackHeight < 0 || m_nStackHeight > MAX_COUNT)
        throw CArchiveException(CArchiveException::generic,
                                "CGLDandumiVirtualRack " + m_strName +
                                    ": its depth or stack height is beyond any lane (the record " +
                                    "is damaged)");
    if (nVer < VRACK_V4_CAPACITY_KEPT)
        UpdateLaneCapacity();
    m_nPrevBayCount = m_nBayCount;
    m_nPrevDepth = m_nDepth;
    m_nPrevStackHeight = m_nStackHeight;
    // RackCount too: the first edit after reading compares against the model's own, not the one
    // the construction left, so an unrelated edit does not rebuild (and empty) the lanes.
    m_fPrevRackCount = m_fRackCount;
}

// ---- Type defaults and properties ----

void CGLDandumiVirtualRack::ExchangeProfileDefaults(int bWrite)
{
    using C = CGLRack;
    using V = CGLDandumiVirtualRack;
    using E = CGLElement;
    // The first function writes the section, the second reads it. Each key stands in both and must
    // keep the same text in both, or the written setting is not found again.
    ExchangeProfileSection(
        bWrite, "Dandumi Virtual Rack",
        [this](const std::string& s, const std::string& f)
        {
            WriteProfileBool(s, f, "Barrier", m_bBarrier != 0);
            WriteProfileFloat(s, f, "RackCellLength", m_fCellLength);
            WriteProfileFloat(s, f, "RackCellHeight", m_fCellHeight);
            WriteProfileFloat(s, f, "RackCellWidth", m_fCellWidth);
            WriteProfileFloat(s, f, "RackSeperation", m_fRackSeparation);
            WriteProfileFloat(s, f, "RackBarDiameter", m_fRackBarDiameter);
            WriteProfileFloat(s, f, "Rack1stLevelHeight", m_fRack1stLevelHeight);
            WriteProfileFloat(s, f, "RackInputPosition", m_fRackInputPosition);
            // The key "Level" carries the stack height, not the rack's level count, which stays at
            // 1 for lanes.
            WriteProfileWhole(s, f, "Level", m_nStackHeight);
            WriteProfileWhole(s, f, "Bay", m_nBayCount);
            WriteProfileWhole(s, f, "Depth", m_nDepth);
            WriteProfileColor1(s, f, this);
            WriteProfileColor2(s, f, this);
            WriteProfileForm(s, f, "Form_1", m_nForm);
            WriteProfileBool(s, f, "ReverseCellOrder", m_bReverseCellOrder != 0);
        },
        [this](const std::string& s, const std::string& f)
        {
            // The same object as its base class, so that the object and the CGLRack member
            // functions passed with it name one class.
            C* pRack = this;
            SyncProfileBool(s, f, "Barrier", pRack, &C::SetBarrier, true);
            SyncProfileFloat(s, f, "RackCellLength", pRack, &C::GetCellLength, &C::SetCellLength);
            SyncProfileFloat(s, f, "RackCellHeight", pRack, &C::GetCellHeight, &C::SetCellHeight);
            SyncProfileFloat(s, f, "RackCellWidth", pRack, &C::GetCellWidth, &C::SetCellWidth);
            SyncProfileFloat(s, f, "RackSeperation", pRack, &C::GetRackSeparation,
                             &C::SetRackSeparation);
            SyncProfileFloat(s, f, "RackBarDiameter", pRack, &C::GetRackBarDiameter,
                             &C::SetRackBarDiameter);
            SyncProfileFloat(s, f, "Rack1stLevelHeight", pRack, &C::GetRack1stLevelHeight,
                             &C::SetRack1stLevelHeight);
            SyncProfileFloat(s, f, "RackInputPosition", pRack, &C::GetRackInputPosition,
                             &C::SetRackInputPosition);
            SyncProfileInt(s, f, "Level", this, &V::GetLaneStackHeight, &V::SetLaneStackHeight);
            SyncProfileInt(s, f, "Bay", static_cast<C*>(this), &C::GetBayCount, &C::SetBayCount);
            SyncProfileInt(s, f, "Depth", this, &V::GetDepth, &V::SetDepth);
            SyncProfileColor1(s, f, this);
            SyncProfileColor2(s, f, this);
            SyncProfileForm(s, f, "Form_1", static_cast<E*>(this), &E::GetForm, &E::SetForm);
            SyncProfileBool(s, f, "ReverseCellOrder", pRack, &C::SetReverseCellOrder, false);
            // Counts read from the file: the lanes and their arrays follow them.
            m_nBayCount = std::clamp(m_nBayCount, 0, MAX_COUNT);
            m_nStackHeight = std::clamp(m_nStackHeight, 1, MAX_COUNT);
            m_nDepth = std::clamp(m_nDepth, 1, MAX_COUNT);
            // Comes after the clamping, since the arrays are sized by the bay count. It also
            // empties the lanes, so reading the defaults is not for a rack whose loads must stay.
            RebuildCells();
            UpdateLaneCapacity();
        });
}

void CGLDandumiVirtualRack::AddClassProperties(CPropertyList& list)
{
    using V = CGLDandumiVirtualRack;
    CGLRack::AddClassProperties(list);
    // Has to follow the base call, which fills the list this takes entries from.
    RemoveColor3Properties(list);
    // Kept: without these two the sheet could not change a lane's depth or stack height, which
    // the parameter update (trimming overfull lanes) is there to follow.
    AddIntProperty(list, "StackHeight", &V::GetLaneStackHeight, &V::SetLaneStackHeight);
    AddIntProperty(list, "Depth", &V::GetDepth, &V::SetDepth);
}

void CGLDandumiVirtualRack::ShowContextMenu()
{
    TrackElementMenu(0, 462, this);
}

// ---- Drawing ----

// A frame around one pallet's place, centred on it and standing on its base: a post at each
// corner the cell Height high, and beams along both sides and both ends at bottom and top.
void CGLDandumiVirtualRack::DrawPalletFrame() const
{
    const double d = m_fRackBarDiameter;
    const double W = m_fCellWidth, L = m_fCellLength, H = m_fCellHeight;
    const auto bar = [](double x, double y, double z, double sx, double sy, double sz)
    {
        glPushMatrix();
        glTranslated(x, y, z);
        DrawBoxOnBase(sx, sy, sz, 1);
        glPopMatrix();
    };
    for (const double sx : {-0.5, 0.5})
        for (const double sz : {-0.5, 0.5})
            bar(sx * W, 0.0, sz * L, d, H, d);
    // The upper beams start one bar thickness below the top, so they end level with the posts: H =
    // 1.5 and d = 0.1 put them at 1.4.
    for (const double y : {0.0, H - d})
    {
        for (const double sz : {-0.5, 0.5})
            bar(0.0, y, sz * L, W, d, d);
        for (const double sx : {-0.5, 0.5})
            bar(sx * W, y, 0.0, d, d, L);
    }
}

void CGLDandumiVirtualRack::Draw(CQoremuView* pView) const
{
    const CGLDandumiStock* pStock = GetDandumiStock();
    glPushMatrix();
    ApplyElementPlacement(this);
    int bLoads = 1, bShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bLoads, &bShape);
    if (pStock == nullptr)
    {
        glPopMatrix();
        return;
    }
    // Thickness of the floor plate; the loads are raised by the same amount so that they stand on
    // it.
    const double dRaise = pStock->GetStockHeight() * 0.3;
    const double dAlong = static_cast<double>(m_nBayCount) * m_fCellLength;
    const auto colour = [this](float r, float g, float b) { SetElementPartColor(*this, r, g, b); };
    if (bShape)
    {
        // Names what is drawn next with the element's id for OpenGL selection.
        glLoadName(static_cast<GLuint>(m_nId));
        // The lane marks: a floor plate over the lanes and a strip beyond their far ends.
        colour(m_fColor1R, m_fColor1G, m_fColor1B);
        glPushMatrix();
        // The box is drawn about its centre, so it is shifted by half its length: depth 6 and
        // width 1.2 put it at 3.6, covering 0 to 7.2.
        glTranslated(m_nDepth * m_fCellWidth / 2.0, 0.0, 0.0);
        DrawBoxOnBase(m_nDepth * m_fCellWidth, dRaise, dAlong, 1);
        glPopMatrix();
        colour(m_fColor2R, m_fColor2G, m_fColor2B);
        glPushMatrix();
        // A tenth of a width is half the strip, so it starts exactly where the plate ends: for
        // width 1.2 and depth 6 it reaches from 7.2 to 7.44.
        glTranslated(m_nDepth * m_fCellWidth + m_fCellWidth / 10.0, 0.0, 0.0);
        DrawBoxOnBase(m_fCellWidth / 5.0, dRaise, dAlong, 1);
        glPopMatrix();
    }
    const bool bDrawLoads = bLoads && m_nLoadDrawMode != 0;
    const bool bFrames = bShape && m_nForm == 1;
    if (bDrawLoads || bFrames)
        for (int i = 0; i < m_nBayCount; ++i)
        {
            const int nBay = m_nStartBayNumber + i;
            const CElementList* pList = GetCellList(nBay, 1);
            if (pList == nullptr)
                continue;
            float x = 0, h = 0, z = 0;
            GetCellPosition(1, nBay, 1, &x, &h, &z);
            const int n = static_cast<int>(pList->size());
            const int hs = GetBayStackHeight(nBay);
            // No place is -1, so the first pallet always starts a new stack at height 0.
            int nPlace = -1;
            double dOn = 0.0;
            for (int m = 0; m < n; ++m)
            {
                CGLElement* p = (*pList)[m];
                if (p == nullptr)
                    continue;
                const int nAt = PlaceOf(m, n, hs);
                // Place numbers do not fall as m grows, so a changed number means a new stack, and
                // its height starts again from the floor.
                if (nAt != nPlace)
                {
                    nPlace = nAt;
                    dOn = 0.0;
                }
                glPushMatrix();
                glTranslated(x + nAt * m_fCellWidth, h + dRaise + dOn, z);
                if (!bDrawLoads)
                {
                }
                else if (m_nLoadDrawMode == 1 || (m_nLoadDrawMode == 3 && !p->HoldsAnything()))
                    p->Draw(pView);
                else
                {
                    // A plain box in the load's own colour, a tenth smaller than the cell in each
                    // direction so that neighbours stay apart.
                    colour(p->m_fColor1R, p->m_fColor1G, p->m_fColor1B);
                    DrawBoxOnBase(0.9 * m_fCellWidth, 0.9 * m_fCellHeight, 0.9 * m_fCellLength, 1);
                }
                if (bFrames)
                {
                    colour(m_fColor1R, m_fColor1G, m_fColor1B);
                    DrawPalletFrame();
                }
                glPopMatrix();
                // Form 0 stacks by the real height of each load; form 1 by the cell height, so
                // that each pallet stands inside its own frame.
                if (m_nForm == 0)
                    dOn += p->GetHeight();
                else if (m_nForm == 1)
                    dOn += m_fCellHeight;
            }
        }
    // Drawn before the matrix is restored, so these elements are placed in the rack's own
    // coordinates.
    for (CGLElement* p : m_WorkList2)
        p->Draw(pView);
    glPopMatrix();
}
