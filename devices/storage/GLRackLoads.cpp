// Loads into and out of the rack's cells, automatic pallets, timed removal of empty pallets and
// the run reset.
#include "devices/loads/Pallet.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "elements/ElementChildList.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementLists.h"
#include "elements/ElementRegistryServices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/Safeguards.h"

namespace
{
const CRuntimeClass* LooseGoodsPalletClass()
{
    static const CRuntimeClass* const s_pClass = CRuntimeRegistry::Global().Find("CGLPalletOfBara");
    return s_pClass;
}

bool IsLooseGoodsPallet(CGLElement* p)
{
    const CRuntimeClass* pClass = LooseGoodsPalletClass();
    return p != nullptr && pClass != nullptr && p->IsKindOf(pClass);
}

// A pallet or pallet of loose goods that holds no loads.
bool IsEmptyPallet(CGLElement* p)
{
    return p != nullptr && (p->IsPallet() || IsLooseGoodsPallet(p)) && p->m_WorkList.empty() &&
           p->m_WorkList2.empty();
}

// The delay f counted down by fDt nMax times, one single-precision subtraction at a time, as
// far as the first result no longer above zero: the subtractions done. A result equal to the
// value it came from is kept for ever. Inside one binade, once two subtractions ran in it, every
// further one takes off the same amount (the rounding to the binade's grid no longer depends on
// the value: where dt lies halfway between two grid steps, the first rounding has already made
// the value even), so those are taken in one multiplication while the result keeps a grid step
// clear of the binade's floor. fDt is a normal positive number.
std::uint64_t CountDownDelay(float& f, float fDt, std::uint64_t nMax)
{
    std::uint64_t n = 0;
    int nInBinade = 0; // values in a row, the current one included, inside the binade below
    float fFloor = 0.0f;
    float fPrevious = 0.0f;
    while (n < nMax)
    {
        const float fNext = f - fDt;
        ++n;
        if (!(fNext > 0.0f))
        {
            f = fNext;
            return n;
        }
        if (fNext == f)
            return nMax;
        if (fNext >= fFloor && fNext < 2.0f * fFloor)
            ++nInBinade;
        else
        {
            int nExp = 0;
            std::frexp(fNext, &nExp);
            fFloor = std::ldexp(1.0f, nExp - 1);
            nInBinade = f >= fFloor && f < 2.0f * fFloor ? 2 : 1;
        }
        fPrevious = f;
        f = fNext;
        if (nInBinade >= 3 && fFloor >= std::numeric_limits<float>::min() && f < 1.0e38f)
        {
            const double dStep = static_cast<double>(fPrevious) - static_cast<double>(f);
            const double dGrid = std::ldexp(static_cast<double>(fFloor), -23);
            const double dRoom = static_cast<double>(f) - static_cast<double>(fFloor) - dGrid;
            if (dRoom >= dStep)
            {
                auto nJump = static_cast<std::uint64_t>(std::floor(dRoom / dStep));
                nJump = std::min(nJump, nMax - n);
                f = static_cast<float>(static_cast<double>(f) - static_cast<double>(nJump) * dStep);
                n += nJump;
            }
        }
    }
    return n;
}

void RackLoadsErase(CElementList& list, CGLElement* p)
{
    if (auto it = std::find(list.begin(), list.end(), p); it != list.end())
        list.erase(it);
}
} // namespace

int CGLRack::PrepareLoadForCell(CGLElement* pLoad, int nBank, int nBay, int nLevel)
{
    if (m_bPower == 0)
        return 0;
    pLoad->SetLocalX(pLoad->m_fPositionZ = pLoad->m_fPositionY = 0.0f);
    pLoad->m_fRotationZ = NormalizeRotation(pLoad->m_fRotationZ);
    pLoad->m_fRotationX = pLoad->m_fRotationY = 0.0f;
    pLoad->m_nStepMark = 0;
    pLoad->SetLocation(nBank, nBay, nLevel);
    return 1;
}

int CGLRack::RegisterLoad(CGLElement* pHolder, CGLElement* pLoad, int nBay, int nLevel)
{
    NoteCellsChanging();
    const bool bExpectations = IsMissingProductMode() && !IsVirtualStockMode();
    int nResult = 0;
    if (pLoad != nullptr)
    {
        if (bExpectations)
            ReduceExpectedProducts(pLoad, nBay, nLevel);
        else
            pLoad->SetLocation(m_nBank, nBay, nLevel);
        if (pHolder != nullptr)
            nResult = pHolder->AddBox(pLoad);
        else
        {
            pLoad->SetParentDevice(this);
            pLoad->m_nStepMark = 0;
            m_WorkList.push_back(pLoad);
            nResult = 1;
        }
    }
    else if (pHolder != nullptr)
    {
        pHolder->SetParentDevice(this);
        pHolder->m_nStepMark = 0;
        m_WorkList.push_back(pHolder);
        nResult = 1;
        if (bExpectations)
            ReduceExpectedProducts(pHolder, nBay, nLevel);
    }
    if (nResult != 0 && !ReleaseCellReservation(nBay, nLevel))
        nResult = 0;
    return nResult;
}

int CGLRack::MoveContents(CGLElement* pFrom, CGLElement* pInto, int nBay, int nLevel,
                          bool bRelocate)
{
    NoteCellsChanging();
    for (CElementList* pList : {&pFrom->m_WorkList, &pFrom->m_WorkList2})
        while (!pList->empty())
        {
            CGLElement* pChild = pList->front();
            pList->erase(pList->begin());
            if (bRelocate)
                pChild->SetLocation(pFrom->GetBank(), pFrom->GetBay(), pFrom->GetLevel());
            RegisterLoad(pInto, pChild, nBay, nLevel);
        }
    return 1;
}

void CGLRack::RebuildEmptyCells()
{
    RebuildCells();
    // The rebuild makes every cell black: the cells take the empty-cell colour again, as after
    // the run reset, or their markers would show black.
    SetAllCellColors(m_fColor3R, m_fColor3G, m_fColor3B);
}

int CGLRack::PrepareCellFor(CGLElement* pLoad, int nBay, int nLevel)
{
    if (pLoad == nullptr || !PrepareLoadForCell(pLoad, m_nBank, nBay, nLevel))
        return -1;
    if (m_CellLoads.empty())
        RebuildEmptyCells();
    return CellIndex(nBay, nLevel);
}

int CGLRack::AddBoxToCell(CGLElement* pLoad, int nBay, int nLevel, int* pMerged)
{
    NoteCellsChanging();
    if (pMerged)
        *pMerged = 0;
    const int n = PrepareCellFor(pLoad, nBay, nLevel);
    if (n < 0)
        return 0;
    CElementList*& pList = m_CellLoads[n];
    if (pList == nullptr)
        pList = new CElementList;
    if (pList->empty())
    {
        CGLElement* pStored = pLoad;
        if (pLoad->GetObstacleCount() == 1)
            if (CGLElement* pPallet = CreateAutoPallet(nBay, nLevel))
            {
                pPallet->AddBox(pLoad);
                if (m_pDocument)
                    m_pDocument->AddElement(pPallet);
                pStored = pPallet;
            }
        pList->push_back(pStored);
        return RegisterLoad(pStored, nullptr, nBay, nLevel);
    }
    CGLElement* pFirst = pList->front();
    if (pLoad->GetObstacleCount() == 1 && pFirst != nullptr && pFirst->GetObstacleCount() == 2)
    {
        if (pLoad->GetHeight() > pFirst->GetFreeRoom(this, pLoad))
            return 0;
        return RegisterLoad(pFirst, pLoad, nBay, nLevel);
    }
    if (m_nStockKubun == 1)
    {
        CGLElement* pSame = FindLoadByBarCode(pList, pLoad->m_strBarCode);
        if (pSame != nullptr && IsLooseGoodsPallet(pSame) && IsLooseGoodsPallet(pLoad))
        {
            MoveContents(pLoad, pSame, nBay, nLevel, false);
            if (pMerged)
                *pMerged = 1;
            return 1;
        }
        pList->push_back(pLoad);
        return RegisterLoad(pLoad, nullptr, nBay, nLevel);
    }
    if (IsLooseGoodsPallet(pFirst) && IsLooseGoodsPallet(pLoad))
    {
        MoveContents(pLoad, pFirst, nBay, nLevel, true);
        if (pMerged)
            *pMerged = 1;
        return 1;
    }
    return 0;
}

int CGLRack::AddBox(CGLElement* pLoad)
{
    int nBay = 0, nLevel = 0;
    if (pLoad == nullptr || !FindAndReserveCellForLoad(&nBay, &nLevel, 1))
        return 0;
    int bMerged = 0;
    if (!AddBoxToCell(pLoad, nBay, nLevel, &bMerged))
    {
        // A store that failed gives its reservation back: left counted, it would hold the cell
        // against every later store, one refused load after another.
        ReleaseCellReservation(nBay, nLevel);
        return 0;
    }
    if (bMerged && m_pDocument)
        m_pDocument->RemoveElementLater(pLoad);
    return 1;
}

// The workers' store by the automatic-pallet setting does not prepare the load for the cell, so
// it is not refused while Power is off: only the plain and the arranged store are.
int CGLRack::AddBoxToCellAuto(CGLElement* pLoad, int nBay, int nLevel, int nKind)
{
    NoteCellsChanging();
    const int n = CellIndex(nBay, nLevel);
    if (n < 0 || pLoad == nullptr)
        return 0;
    CElementList*& pList = m_CellLoads[n];
    if (pList == nullptr)
        pList = new CElementList;
    if (pList->empty())
    {
        if (m_nAutoPalletGeneration == 0)
            return 0;
        nKind = m_nAutoPalletGeneration == 1   ? 2
                : m_nAutoPalletGeneration == 2 ? 1
                : m_nAutoPalletGeneration == 3 ? 3
                                               : nKind;
        if (nKind == 1 || nKind == 2)
        {
            CGLElement* pPallet = CreateAutoPallet(nBay, nLevel);
            if (pPallet == nullptr)
                return 0;
            pList->push_back(pPallet);
            if (m_pDocument)
                m_pDocument->AddElement(pPallet);
            RegisterLoad(pPallet, nullptr, nBay, nLevel);
        }
    }
    if (nKind != 3 && m_nAutoPalletGeneration != 3)
    {
        CGLElement* pFirst = pList->empty() ? nullptr : pList->front();
        if (pFirst == nullptr || pLoad->GetHeight() > pFirst->GetFreeRoom(this, pLoad))
            return 0;
        return RegisterLoad(pFirst, pLoad, nBay, nLevel);
    }
    pList->push_back(pLoad);
    RegisterLoad(nullptr, pLoad, nBay, nLevel);
    return 1;
}

int CGLRack::CanSupplyFromCell(const CElementList*, int nBay, int nLevel)
{
    const int n = CellIndex(nBay, nLevel);
    if (n < 0)
        return 0;
    return (m_CellLoads[n] != nullptr && !m_CellLoads[n]->empty()) || m_nAutoPalletGeneration != 0
               ? 1
               : 0;
}

CGLElement* CGLRack::CreateAutoPallet(int nBay, int nLevel)
{
    CGLElement* pPallet = nullptr;
    std::string strPrefix;
    if (m_nAutoPalletGeneration == 2)
    {
        pPallet = new CGLPallet;
        strPrefix = "PALLET_";
    }
    else if (m_nAutoPalletGeneration == 1)
    {
        const CRuntimeClass* pClass = LooseGoodsPalletClass();
        pPallet = pClass ? dynamic_cast<CGLElement*>(pClass->CreateObject()) : nullptr;
        if (pPallet == nullptr)
            return nullptr;
        strPrefix = "PALLETOFBARA_";
        pPallet->SetForm(1);
    }
    else
        return nullptr;
    if (m_pDocument)
    {
        int nNumber = 0;
        pPallet->m_strName = m_pDocument->NewElementName(strPrefix, &nNumber);
        pPallet->m_nId = nNumber;
        pPallet->SetDocument(m_pDocument);
    }
    pPallet->SetLength(m_fCellWidth);
    pPallet->SetWidth(m_fCellLength);
    pPallet->SetHeight(GetLevelClearHeight(nLevel));
    // The stock's second colour; a rack alone gives its own.
    const CGLElement* pColour = GetStock() != nullptr ? m_pParentDevice : this;
    pPallet->SetColor1(pColour->m_fColor2R, pColour->m_fColor2G, pColour->m_fColor2B);
    pPallet->SetLocation(m_nBank, nBay, nLevel);
    return pPallet;
}

void CGLRack::RemoveFromWorkList(CGLElement* pLoad)
{
    RackLoadsErase(m_WorkList, pLoad);
}

CGLElement* CGLRack::TakeLoadFromCell(int nBay, int nLevel)
{
    NoteCellsChanging();
    CElementList* pList = GetCellList(nBay, nLevel);
    if (pList == nullptr)
        return nullptr;
    auto it =
        std::find_if(pList->begin(), pList->end(), [](CGLElement* p) { return p != nullptr; });
    // A take that finds nothing changes nothing: the stock heard of the cell when it emptied.
    if (it == pList->end())
        return nullptr;
    CGLElement* pLoad = *it;
    pList->erase(it);
    ClearTakeFlags(nBay, nLevel);
    RemoveFromWorkList(pLoad);
    if (CGLStock* pStock = GetStock(); pStock != nullptr && GetFirstLoad(pList) == nullptr)
        pStock->CellEmptied(m_nBank, nBay, nLevel);
    return pLoad;
}

int CGLRack::IsEmptyPalletInCell(int nBay, int nLevel)
{
    return IsEmptyPallet(GetFirstLoadInCell(nBay, nLevel, nullptr)) ? 1 : 0;
}

int CGLRack::TakeEmptyPalletFromCell(int nBay, int nLevel)
{
    NoteCellsChanging();
    CElementList* pList = GetCellList(nBay, nLevel);
    CGLElement* pFirst = GetFirstLoad(pList);
    if (!IsEmptyPallet(pFirst))
        return 0;
    // The first load is the lane's exit end, which is not the list's head in every rack.
    RackLoadsErase(*pList, pFirst);
    RemoveFromWorkList(pFirst);
    return 1;
}

int CGLRack::ScheduleEmptyPalletRemoval(int nBay, int nLevel, float fDelay)
{
    const int n = CellIndex(nBay, nLevel);
    CGLElement* pPallet = n < 0 ? nullptr : GetFirstLoad(m_CellLoads[n]);
    if (n < 0 || (m_CellFlags[n] & RACK_CELL_PALLET_REMOVAL) != 0 || !IsEmptyPallet(pPallet))
        return 0;
    NoteCellsChanging();
    m_CellFlags[n] |= RACK_CELL_PALLET_REMOVAL;
    // The remaining time travels with the pallet, so a saved model keeps it. The pallet is the
    // cell's first load, the lane's exit end, which is not the list's head in every rack.
    pPallet->m_fAux1 = fDelay;
    NotePalletRemovalMarked();
    return 1;
}

void CGLRack::NotePalletRemovalMarked()
{
    // Room for every cell and the padding now, so that no sub-step grows the table.
    m_RemovalDelays.reserve(m_CellFlags.size() + REMOVAL_BLOCK);
    m_RemovalCells.reserve(m_CellFlags.size() + REMOVAL_BLOCK);
    m_bPalletRemovalsStale = true;
}

void CGLRack::ClearPalletRemovals()
{
    m_RemovalDelays.clear();
    m_RemovalCells.clear();
    m_nRemovalLag = 0;
    m_nRemovalDueIn = 0;
}

std::size_t CGLRack::PendingRemovalCount() const
{
    // The padding follows every cell in the order.
    return static_cast<std::size_t>(
        std::lower_bound(m_RemovalCells.begin(), m_RemovalCells.end(), REMOVAL_PADDING) -
        m_RemovalCells.begin());
}

void CGLRack::CatchUpPalletRemovals()
{
    if (m_nRemovalLag == 0)
        return;
    for (std::size_t i = 0, n = PendingRemovalCount(); i < n; ++i)
        CountDownDelay(m_RemovalDelays[i], m_fRemovalStep, m_nRemovalLag);
    if (m_nRemovalDueIn != std::numeric_limits<std::uint64_t>::max())
        m_nRemovalDueIn -= m_nRemovalLag;
    m_nRemovalLag = 0;
}

void CGLRack::ReckonNextPalletRemoval(float fDt)
{
    m_fRemovalStep = fDt;
    m_nRemovalLag = 0;
    m_nRemovalDueIn = 0; // every sub-step counts the table down itself
    if (!(fDt >= std::numeric_limits<float>::min() && fDt <= std::numeric_limits<float>::max()))
        return;
    // Rounding keeps the order of the delays, so the shortest ends first.
    float fFirst = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0, n = PendingRemovalCount(); i < n; ++i)
    {
        if (!(m_RemovalDelays[i] > 0.0f))
            return;
        fFirst = std::min(fFirst, m_RemovalDelays[i]);
    }
    m_nRemovalDueIn = CountDownDelay(fFirst, fDt, std::numeric_limits<std::uint64_t>::max());
}

void CGLRack::PadPalletRemovals()
{
    // Never due, and after every cell in the order.
    while (m_RemovalDelays.size() % REMOVAL_BLOCK != 0)
    {
        m_RemovalDelays.push_back(std::numeric_limits<float>::infinity());
        m_RemovalCells.push_back(REMOVAL_PADDING);
    }
}

void CGLRack::NoteCellsChanging()
{
    // With the table empty no cell is marked (the rebuild clears the marks it does not keep):
    // a change cannot start or stop a countdown.
    if (m_RemovalDelays.empty())
        return;
    CatchUpPalletRemovals();
    for (std::size_t i = 0, n = PendingRemovalCount(); i < n; ++i)
        if (CGLElement* pFirst =
                GetFirstLoad(m_CellLoads[static_cast<std::size_t>(m_RemovalCells[i])]);
            IsEmptyPallet(pFirst))
            pFirst->m_fAux1 = m_RemovalDelays[i];
    ClearPalletRemovals();
    m_bPalletRemovalsStale = true;
}

void CGLRack::WriteBackHeldLoadState(CGLElement* pLoad)
{
    const int n = pLoad != nullptr ? CellIndex(pLoad->GetBay(), pLoad->GetLevel()) : -1;
    if (n < 0)
        return;
    CatchUpPalletRemovals();
    const auto it = std::lower_bound(m_RemovalCells.begin(), m_RemovalCells.end(), n);
    if (it != m_RemovalCells.end() && *it == n &&
        GetFirstLoad(m_CellLoads[static_cast<std::size_t>(n)]) == pLoad)
        pLoad->m_fAux1 = m_RemovalDelays[static_cast<std::size_t>(it - m_RemovalCells.begin())];
}

void CGLRack::RemoveDuePallet(std::size_t nCell, CGLElement* pPallet)
{
    RackLoadsErase(*m_CellLoads[nCell], pPallet);
    RemoveFromWorkList(pPallet);
    // The pallet has no place left in the model: the document removes it after the step.
    pPallet->SetParentLink(nullptr);
    if (m_pDocument)
        m_pDocument->RemoveElementLater(pPallet);
    // A cell the timer emptied is empty as one a take emptied: the stock's storage request mark
    // goes, or the cell would never be asked a load for again. The stock's own cells are row 1.
    CGLStock* pStock = GetStock();
    if (pStock == nullptr || GetFirstLoad(m_CellLoads[nCell]) != nullptr)
        return;
    int nRow = 0, nBay = 0, nLevel = 0;
    IndexToCell(static_cast<int>(nCell), &nRow, &nBay, &nLevel);
    if (nRow == 1)
        pStock->CellEmptied(m_nBank, nBay, nLevel);
}

void CGLRack::RecountPalletRemovals(float fDt)
{
    m_bPalletRemovalsStale = false;
    ClearPalletRemovals();
    const std::size_t nCells = std::min(m_CellFlags.size(), m_CellLoads.size());
    for (std::size_t n = 0; n < nCells; ++n)
    {
        if ((m_CellFlags[n] & RACK_CELL_PALLET_REMOVAL) == 0)
            continue;
        CGLElement* pFirst = GetFirstLoad(m_CellLoads[n]);
        if (IsEmptyPallet(pFirst))
        {
            pFirst->m_fAux1 -= fDt;
            if (pFirst->m_fAux1 > 0.0f)
            {
                m_RemovalDelays.push_back(pFirst->m_fAux1);
                m_RemovalCells.push_back(static_cast<std::int32_t>(n));
                continue;
            }
            RemoveDuePallet(n, pFirst);
        }
        m_CellFlags[n] &= ~static_cast<std::uint32_t>(RACK_CELL_PALLET_REMOVAL);
    }
    PadPalletRemovals();
    ReckonNextPalletRemoval(fDt);
}

void CGLRack::StepPalletRemovals(float fDt)
{
    if (m_bPalletRemovalsStale)
    {
        RecountPalletRemovals(fDt);
        return;
    }
    if (m_RemovalDelays.empty())
        return;
    if (fDt != m_fRemovalStep)
    {
        CatchUpPalletRemovals();
        ReckonNextPalletRemoval(fDt);
    }
    // No delay ends in this sub-step: the table waits, and the sub-step is only counted.
    if (m_nRemovalLag + 1 < m_nRemovalDueIn)
    {
        ++m_nRemovalLag;
        return;
    }
    CatchUpPalletRemovals();
    // Nothing changed since the table was built: each of its cells still holds its empty pallet
    // first, and counting down the table is counting down the pallets. In blocks of a fixed
    // length, which the compiler counts down several at a time.
    float* pDelays = m_RemovalDelays.data();
    const std::size_t nDelays = m_RemovalDelays.size();
    int bDue = 0;
    for (std::size_t i = 0; i < nDelays; i += REMOVAL_BLOCK)
        for (std::size_t k = 0; k < REMOVAL_BLOCK; ++k)
        {
            const float f = pDelays[i + k] - fDt;
            pDelays[i + k] = f;
            bDue |= f > 0.0f ? 0 : 1;
        }
    if (bDue == 0)
    {
        ReckonNextPalletRemoval(fDt);
        return;
    }
    // In cell order, as the walk over the marks removes them.
    std::size_t nKept = 0;
    for (std::size_t i = 0, nPending = PendingRemovalCount(); i < nPending; ++i)
    {
        if (m_RemovalDelays[i] > 0.0f)
        {
            m_RemovalDelays[nKept] = m_RemovalDelays[i];
            m_RemovalCells[nKept++] = m_RemovalCells[i];
            continue;
        }
        const auto n = static_cast<std::size_t>(m_RemovalCells[i]);
        if (CGLElement* pFirst = GetFirstLoad(m_CellLoads[n]); IsEmptyPallet(pFirst))
        {
            pFirst->m_fAux1 = m_RemovalDelays[i];
            RemoveDuePallet(n, pFirst);
        }
        m_CellFlags[n] &= ~static_cast<std::uint32_t>(RACK_CELL_PALLET_REMOVAL);
    }
    m_RemovalDelays.resize(nKept);
    m_RemovalCells.resize(nKept);
    PadPalletRemovals();
    ReckonNextPalletRemoval(fDt);
}

int CGLRack::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (!CGLElement::TransferStep(fDt, nFlag, pOrigin))
        return 0;
    StepPalletRemovals(fDt);
    return 1;
}

float CGLRack::GetFreeRoom(CGLElement* pFrom, CGLElement*)
{
    // Asking changes nothing here.
    return CGLRack::PeekFreeRoom(pFrom);
}

void CGLRack::RemoveLoadFromCell(CGLElement* pLoad)
{
    NoteCellsChanging();
    const int n = FindCellOfLoad(pLoad);
    if (n < 0)
        return;
    CElementList*& pList = m_CellLoads[n];
    RackLoadsErase(*pList, pLoad);
    ClearTakeFlags(pLoad->GetBay(), pLoad->GetLevel());
    if (pList->empty())
    {
        delete pList;
        pList = nullptr;
    }
}

void CGLRack::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr)
    {
        const bool bListed =
            std::find(m_WorkList.begin(), m_WorkList.end(), pGone) != m_WorkList.end();
        if (bListed)
            RemoveFromWorkList(pGone);
        // A load the model's read already took off the work list still has its cell.
        if (bListed || pGone->m_pParentDevice == this)
            RemoveLoadFromCell(pGone);
        RackLoadsErase(m_WorkList2, pGone);
        if (pGone == m_pAttachedElement)
            m_pAttachedElement = nullptr;
    }
    CGLElement::OnElementDeleted(pGone);
}

void CGLRack::DeleteHeldObjects()
{
    CGLElement::DeleteHeldObjects();
    if (m_pAttachedElement != nullptr && m_pDocument != nullptr)
    {
        CGLElement* p = m_pAttachedElement;
        m_pAttachedElement = nullptr;
        m_pDocument->DeleteObject(p);
    }
}

int CGLRack::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    if (pChild != nullptr && pChild == m_pAttachedElement)
    {
        return AnswerChildPlace(pKind, pIndex, RACK_PLACE_ATTACHED, 0);
    }
    const int n =
        pChild != nullptr && pChild->GetParentDevice() == this ? FindCellOfLoad(pChild) : -1;
    if (n < 0)
        return CGLElement::FindChildPlace(pChild, pKind, pIndex);
    return AnswerChildPlace(pKind, pIndex, RACK_PLACE_CELL, n);
}

int CGLRack::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    if (nKind == RACK_PLACE_ATTACHED)
    {
        if (pChild == nullptr || m_pAttachedElement != nullptr)
            return 0;
        m_pAttachedElement = pChild;
        return 1;
    }
    if (nKind != RACK_PLACE_CELL)
        return CGLElement::InsertChildAt(pChild, nKind, nIndex);
    if (pChild == nullptr || FindChildPlace(pChild, nullptr, nullptr))
        return 0; // already held: a swap back must not hold it twice
    int nRow = 0, nBay = 0, nLevel = 0;
    IndexToCell(nIndex, &nRow, &nBay, &nLevel);
    return nRow == 1 ? InsertLoadAtCell(pChild, nBay, nLevel, -1, -1) : 0;
}

void CGLRack::FindChildOrder(CGLElement* pChild, int* pListPos, int* pPlacePos)
{
    *pListPos = *pPlacePos = -1;
    const int n =
        pChild != nullptr && pChild->GetParentDevice() == this ? FindCellOfLoad(pChild) : -1;
    if (n < 0)
        return;
    int i = 0;
    if (IndexOfObject(m_WorkList, pChild, i))
        *pListPos = i;
    if (const CElementList* pCell = m_CellLoads[static_cast<std::size_t>(n)];
        pCell != nullptr && IndexOfObject(*pCell, pChild, i))
        *pPlacePos = i;
}

void CGLRack::RestoreChildOrder(CGLElement* pChild, int nListPos, int nPlacePos)
{
    NoteCellsChanging();
    const int n = FindCellOfLoad(pChild);
    if (n < 0)
        return;
    // A load given back stands where it stood in the rack's list and in its cell's.
    auto moveTo = [pChild](CElementList& list, int nPos)
    {
        auto it = std::find(list.begin(), list.end(), pChild);
        if (nPos < 0 || it == list.end())
            return;
        list.erase(it);
        const auto nAt =
            static_cast<std::size_t>(std::min<long>(nPos, static_cast<long>(list.size())));
        list.insert(list.begin() + static_cast<long>(nAt), pChild);
    };
    moveTo(m_WorkList, nListPos);
    if (CElementList* pCell = m_CellLoads[static_cast<std::size_t>(n)])
        moveTo(*pCell, nPlacePos);
}

int CGLRack::InsertLoadAtCell(CGLElement* pLoad, int nBay, int nLevel, int nWorkPos, int nCellPos)
{
    NoteCellsChanging();
    if (pLoad == nullptr)
        return 0;
    if (m_CellLoads.empty())
        RebuildEmptyCells();
    const int n = CellIndex(nBay, nLevel);
    if (n < 0)
        return 0;
    auto insertAt = [pLoad](CElementList& list, int nPos)
    {
        const bool bInside = nPos >= 0 && static_cast<std::size_t>(nPos) < list.size();
        list.insert(bInside ? list.begin() + nPos : list.end(), pLoad);
    };
    CElementList*& pList = m_CellLoads[n];
    if (pList == nullptr)
        pList = new CElementList;
    insertAt(*pList, nCellPos);
    insertAt(m_WorkList, nWorkPos);
    pLoad->SetParentLink(this);
    return 1;
}

void CGLRack::ResetAttributes()
{
    CGLElement::ResetAttributes();
    for (CGLElement* p : m_WorkList2)
        p->ResetAttributes();
}

int CGLRack::ResetForRun()
{
    ResetAttributes();
    ClearRunContents();
    RebuildEmptyCells();
    UpdateLocalMatrix();
    return 1;
}

void CGLRack::ClearRunContents()
{
    for (CObject* p : m_OwnedObjects)
        delete p;
    m_OwnedObjects.clear();
    CElementList loads;
    loads.swap(m_WorkList);
    ClearCells();
    for (CGLElement* p : loads)
    {
        p->SetParentLink(nullptr);
        if (m_pDocument != nullptr)
        {
            p->SetLock(0);
            m_pDocument->RemoveElement(p, 1);
        }
    }
}

void CGLRack::AttachElement(CGLElement* pElement)
{
    if (m_pAttachedElement != nullptr && m_pAttachedElement != pElement && m_pDocument)
    {
        CGLElement* pOld = m_pAttachedElement;
        m_pAttachedElement = nullptr;
        m_pDocument->RemoveElement(pOld, 1);
    }
    m_pAttachedElement = pElement;
    if (pElement == nullptr)
        return;
    pElement->SetWidth(m_fRackSeparation);
    pElement->SetLocalX(pElement->GetWidth() + m_fCellWidth);
    pElement->SetRotationZ(-90.0f);
    pElement->SetLength(m_fLength);
    pElement->SetHeight(0.05f);
}

void CGLRack::InsertChildOrdered(CGLElement* pChild)
{
    if (pChild == nullptr)
        return;
    std::size_t i = 0;
    while (i < m_WorkList2.size() && m_WorkList2[i]->GetOrderIndex() <= static_cast<int>(i))
        ++i;
    m_WorkList2.insert(m_WorkList2.begin() + static_cast<std::ptrdiff_t>(i), pChild);
    pChild->SetOrderIndex(static_cast<int>(i));
    pChild->SetLocalX(1.5f * m_fCellWidth);
    if (i % 2 == 0)
        pChild->m_fPositionY = -pChild->GetWidth() / 2.0f;
    else
    {
        pChild->m_fPositionY = pChild->GetWidth() / 2.0f + m_fLength;
        pChild->SetRotationZ(180.0f);
    }
}

void CGLRack::UpdateChildList(const CElementList& elements)
{
    CGLElement::UpdateChildList(elements);
    if (IsInCopiedSet(elements, m_pAttachedElement))
        m_pUndoSubstitute->m_pCopiedObject = m_pAttachedElement;
}
