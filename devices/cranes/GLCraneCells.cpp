// The crane's cells: addressing, flags, the rack-side lists and the six search rules.
#include "control/GLIOSection2.h"
#include "devices/cranes/GLCrane.h"
#include "devices/storage/LocationSortData.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementListFind.h"
#include "elements/ElementRegistryServices.h"
#include "kernel/LogText.h"
#include "platform/BitScan.h"
#include "platform/Random.h"

#include <algorithm>
#include <cstddef>

#include "platform/Safeguards.h"

namespace
{
// Records of the disabled cells kept across a change of the counts.
class CCellLocationRecord : public CObject
{
public:
    CCellLocationRecord(int nBank, int nBay, int nLevel)
        : m_nBank(nBank), m_nBay(nBay), m_nLevel(nLevel)
    {
    }
    int m_nBank, m_nBay, m_nLevel;
};
} // namespace

// ---- Addressing ----

bool CGLCrane::IsOutsideRack(int nBank, int nBay, int nLevel) const
{
    return nBank < 0 || nBay < 0 || nLevel < 0 || nBank > m_nBankCount || nBay > m_nBayCount ||
           nLevel > m_nLevelCount;
}

int CGLCrane::CellIndex(int nBank, int nBay, int nLevel) const
{
    if (nBank < 1 || nBay < 1 || nLevel < 1 || nBank > m_nBankCount || nBay > m_nBayCount ||
        nLevel > m_nLevelCount)
        return -1;
    const long long n =
        static_cast<long long>(m_nBayCount) * ((nBank - 1LL) * m_nLevelCount + nLevel - 1) + nBay -
        1;
    // A cell table not yet sized to changed counts holds no such cell: no index past its end.
    return n < static_cast<long long>(m_CellPallets.size()) ? static_cast<int>(n) : -1;
}

void CGLCrane::CellLocation(int nIndex, int* pBank, int* pBay, int* pLevel) const
{
    const int nPerBank = m_nBayCount * m_nLevelCount;
    if (nPerBank <= 0 || m_nBayCount <= 0)
        return;
    const int nBank = nIndex / nPerBank + 1;
    const int nRest = nIndex - m_nBayCount * (nBank - 1) * m_nLevelCount;
    *pBank = nBank;
    *pLevel = nRest / m_nBayCount + 1;
    *pBay = nRest % m_nBayCount + 1;
}

void CGLCrane::RebuildCells()
{
    const long long nCells = static_cast<long long>(std::max(m_nLevelCount, 0)) *
                             std::max(m_nBankCount, 0) * std::max(m_nBayCount, 0);
    m_CellPallets.assign(nCells <= MAX_CELLS ? static_cast<std::size_t>(nCells) : 0, nullptr);
    MarkFreeCellsStale();
    // Each rack side holds at most a pallet per cell of its banks: with room for all of them a
    // pallet stored during the run never grows a list.
    const std::size_t nPerBank =
        m_nBankCount > 0 ? m_CellPallets.size() / static_cast<std::size_t>(m_nBankCount) : 0;
    CElementList otherSide; // accepted pallets of the other side's bank
    for (int nSide = 1; nSide <= 2; ++nSide)
    {
        CElementList& list = nSide == 1 ? m_WorkList : m_WorkList2;
        list.reserve(nSide == 1 ? nPerBank : m_CellPallets.size() - nPerBank);
        for (std::size_t i = 0; i < list.size();)
        {
            CGLElement* p = list[i];
            if (ValidateRackLocation(p))
            {
                // The cell its location names, as when it was added. A model may list a pallet
                // on the side of the other bank (cranes kept a pallet on the side it was added
                // to, wherever the storing search put it): set at its side's bank it would stand
                // where its location does not say, its own cell left free to another. It joins
                // its bank's side once both sides are read.
                SetCell(p->m_nBank, p->m_nBay, p->m_nLevel, p);
                if (&SideListOfBank(p->m_nBank) == &list)
                {
                    ++i;
                    continue;
                }
                otherSide.push_back(p);
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            // While a model is read the archive may still refer to the load: it leaves the
            // document after the read.
            if (!m_bReadingRecord)
                RemoveFromDocument(p);
            else if (m_pDocument != nullptr)
            {
                p->SetLock(0);
                if (p->GetParentDevice() == this)
                    p->SetParentLink(nullptr);
                m_pDocument->RemoveElementLater(p);
            }
        }
    }
    for (CGLElement* p : otherSide)
        SideListOfBank(p->m_nBank).push_back(p);
    m_bShowEditBoxes = 0;
    RemoveEditLocationBoxes();
}

int CGLCrane::SetCell(int nBank, int nBay, int nLevel, CGLElement* pPallet)
{
    const int n = CellIndex(nBank, nBay, nLevel);
    if (n >= 0)
    {
        m_CellPallets[static_cast<std::size_t>(n)] = pPallet;
        UpdateFreeCell(n);
    }
    return n;
}

CGLElement* CGLCrane::GetCell(int nBank, int nBay, int nLevel) const
{
    const int n = CellIndex(nBank, nBay, nLevel);
    return n >= 0 ? m_CellPallets[static_cast<std::size_t>(n)] : nullptr;
}

int CGLCrane::ClearCell(int nBank, int nBay, int nLevel)
{
    return SetCell(nBank, nBay, nLevel, nullptr);
}

int CGLCrane::GetCellFlags(int nBank, int nBay, int nLevel) const
{
    const int n = CellIndex(nBank, nBay, nLevel);
    return n >= 0 && static_cast<std::size_t>(n) < m_CellFlags.size()
               ? m_CellFlags[static_cast<std::size_t>(n)]
               : -1;
}

bool CGLCrane::IsCellUsable(int nBank, int nBay, int nLevel) const
{
    // The flags that close a cell to storing close it to every job: on a two-carriage crane the
    // escape cells as well.
    const int f = GetCellFlags(nBank, nBay, nLevel);
    return f >= 0 && (f & StoreBlockingFlags()) == 0;
}

void CGLCrane::SetCellMarks(int nBank, int nBay, int nLevel, int nValue)
{
    const int n = CellIndex(nBank, nBay, nLevel);
    if (n >= 0 && static_cast<std::size_t>(n) < m_CellFlags.size())
    {
        m_CellFlags[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(nValue);
        UpdateFreeCell(n);
    }
}

namespace
{
void SetFlagBit(std::vector<std::uint8_t>& flags, int n, std::uint8_t nBit, int bOn)
{
    if (n < 0 || static_cast<std::size_t>(n) >= flags.size())
        return;
    std::uint8_t& f = flags[static_cast<std::size_t>(n)];
    f = static_cast<std::uint8_t>(bOn ? f | nBit : f & ~nBit);
}
} // namespace

void CGLCrane::SetRetrievalReserved(int nBank, int nBay, int nLevel, int bOn)
{
    const int n = CellIndex(nBank, nBay, nLevel);
    SetFlagBit(m_CellFlags, n, CRANE_CELL_RETRIEVAL_RESERVED, bOn);
    UpdateFreeCell(n);
}

void CGLCrane::SetStoringReserved(int nBank, int nBay, int nLevel, int bOn)
{
    const int n = CellIndex(nBank, nBay, nLevel);
    SetFlagBit(m_CellFlags, n, CRANE_CELL_STORING_RESERVED, bOn);
    UpdateFreeCell(n);
}

bool CGLCrane::IsCellFreeAndEmpty(int nBank, int nBay, int nLevel) const
{
    const int f = GetCellFlags(nBank, nBay, nLevel);
    return f >= 0 && (f & CRANE_CELL_DISABLED) == 0 && GetCell(nBank, nBay, nLevel) == nullptr;
}

void CGLCrane::SearchRanges(int nBank, int nBay, int nLevel, int* pLo, int* pHi) const
{
    const int given[3] = {nBank, nBay, nLevel};
    const int counts[3] = {m_nBankCount, m_nBayCount, m_nLevelCount};
    for (int i = 0; i < 3; ++i)
    {
        pLo[i] = given[i] == 0 ? 1 : given[i];
        pHi[i] = given[i] == 0 ? counts[i] : given[i];
    }
}

int CGLCrane::CountCellsInRange(int nBank, int nBay, int nLevel, int nWant) const
{
    int lo[3], hi[3];
    SearchRanges(nBank, nBay, nLevel, lo, hi);
    int nCount = 0;
    for (int b = lo[0]; b <= hi[0]; ++b)
        for (int l = lo[2]; l <= hi[2]; ++l)
            for (int y = lo[1]; y <= hi[1]; ++y)
            {
                if (CellIndex(b, y, l) < 0)
                    return 0;
                if (!IsCellUsable(b, y, l))
                    continue;
                const bool bHeld = GetCell(b, y, l) != nullptr;
                if ((nWant == 1 && bHeld) || (nWant == 0 && !bHeld))
                    ++nCount;
            }
    return nCount;
}

void CGLCrane::CollectDisabledCells()
{
    for (CObject* p : m_OwnedObjects)
        delete p;
    m_OwnedObjects.clear();
    for (int n = static_cast<int>(m_CellFlags.size()) - 1; n >= 0; --n)
        if (m_CellFlags[static_cast<std::size_t>(n)] & CRANE_CELL_DISABLED)
        {
            int b = 0, y = 0, l = 0;
            CellLocation(n, &b, &y, &l);
            m_OwnedObjects.push_back(new CCellLocationRecord(b, y, l));
        }
}

void CGLCrane::RestoreDisabledCells()
{
    const long long nCells = static_cast<long long>(std::max(m_nLevelCount, 0)) *
                             std::max(m_nBankCount, 0) * std::max(m_nBayCount, 0);
    m_CellFlags.assign(nCells <= MAX_CELLS ? static_cast<std::size_t>(nCells) : 0, 0);
    MarkFreeCellsStale();
    for (CObject* p : m_OwnedObjects)
    {
        if (const auto* r = dynamic_cast<const CCellLocationRecord*>(p))
        {
            const long long n = static_cast<long long>(m_nBayCount) *
                                    ((r->m_nBank - 1LL) * m_nLevelCount + r->m_nLevel - 1) +
                                r->m_nBay - 1;
            if (r->m_nBank >= 1 && r->m_nBank <= m_nBankCount && r->m_nBay >= 1 &&
                r->m_nBay <= m_nBayCount && r->m_nLevel >= 1 && r->m_nLevel <= m_nLevelCount &&
                n < static_cast<long long>(m_CellFlags.size()))
                m_CellFlags[static_cast<std::size_t>(n)] |= CRANE_CELL_DISABLED;
        }
        delete p;
    }
    m_OwnedObjects.clear();
}

// ---- Search ----

bool CGLCrane::TestCell(int nBank, int nBay, int nLevel, int* pBank, int* pBay, int* pLevel,
                        int nWant, int bSkipReserved) const
{
    const int n = CellIndex(nBank, nBay, nLevel);
    if (n < 0 || static_cast<std::size_t>(n) >= m_CellFlags.size() ||
        (m_CellFlags[static_cast<std::size_t>(n)] & 7) != 0)
        return false;
    const CGLElement* p = m_CellPallets[static_cast<std::size_t>(n)];
    if (nWant == 0)
    {
        if (p != nullptr)
            return false;
    }
    else if (nWant == 1)
    {
        if (p == nullptr || (bSkipReserved && (p->GetFlagWord(0) & CRANE_PALLET_RESERVED) != 0))
            return false;
    }
    else
        return false;
    *pBank = nBank;
    *pBay = nBay;
    *pLevel = nLevel;
    return true;
}

// Coordinates in the loops are kept as bank, bay, level in c[0..2]; each rule names which
// coordinate each of its three loops runs over, outermost first.
namespace
{
template <class TTest>
bool WalkCells(const int* pLo, const int* pHi, int nOuter, int nMiddle, int nInner, TTest test)
{
    int c[3];
    for (c[nOuter] = pLo[nOuter]; c[nOuter] <= pHi[nOuter]; ++c[nOuter])
        for (c[nMiddle] = pLo[nMiddle]; c[nMiddle] <= pHi[nMiddle]; ++c[nMiddle])
            for (c[nInner] = pLo[nInner]; c[nInner] <= pHi[nInner]; ++c[nInner])
                if (test(c[0], c[1], c[2]))
                    return true;
    return false;
}
enum : int
{
    BANK = 0,
    BAY = 1,
    LEVEL = 2
};
} // namespace

#define CRANE_SEARCH(NAME, A, B, C)                                                                \
    bool CGLCrane::NAME(const int* pLo, const int* pHi, int* pOut, int nWant) const                \
    {                                                                                              \
        return WalkCells(pLo, pHi, A, B, C,                                                        \
                         [&](int b, int y, int l)                                                  \
                         { return TestCell(b, y, l, &pOut[0], &pOut[1], &pOut[2], nWant, 1); });   \
    }
CRANE_SEARCH(SearchByBankLevelBay, BANK, LEVEL, BAY)
CRANE_SEARCH(SearchByLevelBayBank, LEVEL, BAY, BANK)
CRANE_SEARCH(SearchByBankBayLevel, BANK, BAY, LEVEL)
CRANE_SEARCH(SearchByBayLevelBank, BAY, LEVEL, BANK)
#undef CRANE_SEARCH

bool CGLCrane::SearchRandomCell(const int* pLo, const int* pHi, int* pOut, int nWant)
{
    int nMatches = 0, b = 0, y = 0, l = 0;
    WalkCells(pLo, pHi, BANK, LEVEL, BAY,
              [&](int cb, int cy, int cl)
              {
                  nMatches += TestCell(cb, cy, cl, &b, &y, &l, nWant, 1) ? 1 : 0;
                  return false;
              });
    if (nMatches == 0)
        return false;
    // The platform's generator draws 0..32767 on every machine; the top draw takes the last.
    const int r = qrand::Next();
    const int nPick = std::min(
        static_cast<int>(static_cast<double>(r) / qrand::RAND_MAXIMUM * nMatches), nMatches - 1);
    int nSeen = 0;
    return WalkCells(pLo, pHi, BANK, LEVEL, BAY,
                     [&](int cb, int cy, int cl) {
                         return TestCell(cb, cy, cl, &pOut[0], &pOut[1], &pOut[2], nWant, 1) &&
                                nSeen++ == nPick;
                     });
}

bool CGLCrane::SearchNearestCell(const int* pLo, const int* pHi, int* pOut, int nWant)
{
    if (m_pReferenceIOSection == nullptr && !m_IOSectionList.empty())
        m_pReferenceIOSection = m_IOSectionList.front();
    float fAlong = 0.0f, fHeight = 0.0f;
    if (CGLElement* p = m_pReferenceIOSection)
    {
        auto* pSection = dynamic_cast<CGLIOSection2*>(p);
        const float fOffset = pSection != nullptr ? pSection->GetPickOffset(1, 0.0) : 0.0f;
        fAlong = fOffset + m_fCranePlatformLength / 2 - p->m_fPositionY;
        fHeight = p->m_fPositionZ + p->m_fHeight - m_fCraneBaseHeight;
    }
    // The reference's own name, not a copy made at every search.
    static const std::string kNoName;
    const std::string& strName =
        m_pReferenceIOSection != nullptr ? m_pReferenceIOSection->m_strName : kNoName;
    // Any list made from the same reference point and the same rack (counts, cell length, level
    // table) serves again, as a new one would order the cells alike, so sections taking turns
    // do not rebuild theirs; a new one replaces the list made for the same name.
    CLocationSortData* pData = nullptr;
    for (CLocationSortData* p : m_LocationSortCache)
        if (p->IsMadeFrom(fAlong, fHeight, m_nBayCount, m_nLevelCount, m_fRackCellLength,
                          m_fCraneBaseHeight, m_LevelPositions))
        {
            pData = p;
            break;
        }
    if (pData == nullptr)
    {
        pData = new CLocationSortData;
        pData->MakeSortedList(fAlong, fHeight, strName, m_nBayCount, m_nLevelCount,
                              m_fRackCellLength, m_fCraneBaseHeight, m_LevelPositions);
        for (auto it = m_LocationSortCache.begin(); it != m_LocationSortCache.end(); ++it)
            if ((*it)->GetName() == strName)
            {
                delete *it;
                m_LocationSortCache.erase(it);
                break;
            }
        m_LocationSortCache.insert(m_LocationSortCache.begin(), pData);
    }
    for (const CLocationSortData::SCell& c : pData->GetCells())
    {
        if (c.nBay < pLo[BAY] || c.nBay > pHi[BAY] || c.nLevel < pLo[LEVEL] ||
            c.nLevel > pHi[LEVEL])
            continue;
        for (int b = pLo[BANK]; b <= pHi[BANK]; ++b)
            if (TestCell(b, c.nBay, c.nLevel, &pOut[0], &pOut[1], &pOut[2], nWant, 1))
                return true;
    }
    return false;
}

void CGLCrane::ClearLocationSortCache()
{
    for (CLocationSortData* p : m_LocationSortCache)
        delete p;
    m_LocationSortCache.clear();
}

bool CGLCrane::RunSearch(int nRule, int* pBank, int* pBay, int* pLevel, int nWant)
{
    int lo[3], hi[3], out[3] = {0, 0, 0};
    SearchRanges(*pBank, *pBay, *pLevel, lo, hi);
    bool bFound = false;
    switch (nRule)
    {
    case 1:
        bFound = SearchByLevelBayBank(lo, hi, out, nWant);
        break;
    case 2:
        bFound = SearchByBankBayLevel(lo, hi, out, nWant);
        break;
    case 3:
        bFound = SearchByBayLevelBank(lo, hi, out, nWant);
        break;
    case 4:
        bFound = SearchRandomCell(lo, hi, out, nWant);
        break;
    case 5:
        bFound = SearchNearestCell(lo, hi, out, nWant);
        break;
    default:
        bFound = SearchByBankLevelBay(lo, hi, out, nWant);
        break;
    }
    if (bFound)
    {
        *pBank = out[0];
        *pBay = out[1];
        *pLevel = out[2];
    }
    return bFound;
}

int CGLCrane::FindFreeCell(int* pBank, int* pBay, int* pLevel)
{
    // Every rule but the nearest one reads the index of free cells; the answers (and the draws of
    // the random rule) are those of the walks.
    // A table shorter than the block (while it is being rebuilt) is walked as well.
    const int nRule = m_nStoreSearchRule;
    const long long nCells = static_cast<long long>(std::max(m_nBankCount, 0)) *
                             std::max(m_nBayCount, 0) * std::max(m_nLevelCount, 0);
    if (nRule == 5 || !StoresOnlyInEmptyCells() ||
        nCells > static_cast<long long>(std::min(m_CellPallets.size(), m_CellFlags.size())))
        return RunSearch(nRule, pBank, pBay, pLevel, 0) ? 1 : 0;
    int lo[3], hi[3], out[3] = {0, 0, 0};
    SearchRanges(*pBank, *pBay, *pLevel, lo, hi);
    if (!SearchFreeCellIndexed(nRule, lo, hi, out))
        return 0;
    *pBank = out[0];
    *pBay = out[1];
    *pLevel = out[2];
    return 1;
}

// ---- Index of the cells free for storing ----

bool CGLCrane::FreeCellsMatchShape() const
{
    return m_FreeShape[0] == m_nBankCount && m_FreeShape[1] == m_nBayCount &&
           m_FreeShape[2] == m_nLevelCount &&
           m_FreeShape[3] == static_cast<int>(m_CellPallets.size()) &&
           m_FreeShape[4] == static_cast<int>(m_CellFlags.size());
}

void CGLCrane::RebuildFreeCells()
{
    m_bFreeCellsStale = false;
    m_FreeShape[0] = m_nBankCount;
    m_FreeShape[1] = m_nBayCount;
    m_FreeShape[2] = m_nLevelCount;
    m_FreeShape[3] = static_cast<int>(m_CellPallets.size());
    m_FreeShape[4] = static_cast<int>(m_CellFlags.size());
    const int nRows = std::max(m_nBankCount, 0) * std::max(m_nLevelCount, 0);
    const std::size_t nCells =
        m_nBayCount > 0 ? static_cast<std::size_t>(nRows) * static_cast<std::size_t>(m_nBayCount)
                        : 0;
    m_FreeCells.assign((nCells + 63) / 64, 0u);
    m_FreeRows.assign((static_cast<std::size_t>(nRows) + 63) / 64, 0u);
    m_FreeInRow.assign(static_cast<std::size_t>(nRows), 0);
    const int nBlocking = StoreBlockingFlags();
    // The search reads the index only when both tables cover the block.
    const std::size_t nEnd = std::min({nCells, m_CellPallets.size(), m_CellFlags.size()});
    for (std::size_t n = 0; n < nEnd; ++n)
        if ((m_CellFlags[n] & nBlocking) == 0 && m_CellPallets[n] == nullptr)
        {
            m_FreeCells[n / 64] |= std::uint64_t{1} << (n % 64);
            const std::size_t nRow = n / static_cast<std::size_t>(m_nBayCount);
            if (m_FreeInRow[nRow]++ == 0)
                m_FreeRows[nRow / 64] |= std::uint64_t{1} << (nRow % 64);
        }
}

void CGLCrane::UpdateFreeCell(int n)
{
    if (m_bFreeCellsStale || n < 0)
        return;
    const auto i = static_cast<std::size_t>(n);
    if (!FreeCellsMatchShape() || i / 64 >= m_FreeCells.size())
    {
        m_bFreeCellsStale = true;
        return;
    }
    const bool bFree = i < m_CellPallets.size() && i < m_CellFlags.size() &&
                       (m_CellFlags[i] & StoreBlockingFlags()) == 0 && m_CellPallets[i] == nullptr;
    std::uint64_t& word = m_FreeCells[i / 64];
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    if (((word & bit) != 0) == bFree)
        return;
    word ^= bit;
    const std::size_t nRow = i / static_cast<std::size_t>(m_nBayCount);
    int& nCount = m_FreeInRow[nRow];
    nCount += bFree ? 1 : -1;
    if (nCount == (bFree ? 1 : 0))
        m_FreeRows[nRow / 64] ^= std::uint64_t{1} << (nRow % 64);
}

int CGLCrane::FirstFreeBay(int nRow, int nFirst, int nLast) const
{
    const std::size_t nBase =
        static_cast<std::size_t>(nRow) * static_cast<std::size_t>(m_nBayCount);
    // The row's bays are bits nBase.. of the table; the next row's free bits share its last word.
    const std::size_t nEnd = nBase + static_cast<std::size_t>(nLast);
    const std::size_t n =
        qbits::NextSetBit(m_FreeCells, nBase + static_cast<std::size_t>(nFirst - 1), nEnd);
    return n < nEnd ? static_cast<int>(n - nBase) + 1 : 0;
}

int CGLCrane::NextFreeRow(int nFirst, int nLast) const
{
    const auto nEnd = static_cast<std::size_t>(nLast) + 1;
    const std::size_t nRow = qbits::NextSetBit(m_FreeRows, static_cast<std::size_t>(nFirst), nEnd);
    return nRow < nEnd ? static_cast<int>(nRow) : -1;
}

bool CGLCrane::SearchFreeCellIndexed(int nRule, const int* pLo, const int* pHi, int* pOut)
{
    if (m_bFreeCellsStale || !FreeCellsMatchShape())
        RebuildFreeCells();
    // Outside the block no cell is free: the ranges are cut to it.
    const int b0 = std::max(pLo[BANK], 1), b1 = std::min(pHi[BANK], m_nBankCount);
    const int y0 = std::max(pLo[BAY], 1), y1 = std::min(pHi[BAY], m_nBayCount);
    const int l0 = std::max(pLo[LEVEL], 1), l1 = std::min(pHi[LEVEL], m_nLevelCount);
    if (b0 > b1 || y0 > y1 || l0 > l1)
        return false;
    auto rowOf = [&](int b, int l) { return (b - 1) * m_nLevelCount + (l - 1); };
    auto answer = [&](int b, int y, int l)
    {
        pOut[BANK] = b;
        pOut[BAY] = y;
        pOut[LEVEL] = l;
        return true;
    };
    // The first free bay of a row in the bay range, 0 when the row has none.
    auto bayIn = [&](int b, int l)
    {
        const int nRow = rowOf(b, l);
        return (m_FreeRows[static_cast<std::size_t>(nRow) / 64] >> (nRow % 64) & 1u) != 0
                   ? FirstFreeBay(nRow, y0, y1)
                   : 0;
    };
    if (nRule == 4)
    {
        // The random rule draws evenly among the free cells of the ranges in cell order (bank,
        // level, bay), as its walk counts them: one draw, and only when there is a cell.
        auto countIn = [&](int b, int l)
        {
            const int nRow = rowOf(b, l);
            if (y0 == 1 && y1 == m_nBayCount)
                return m_FreeInRow[static_cast<std::size_t>(nRow)];
            int nCount = 0;
            for (int y = FirstFreeBay(nRow, y0, y1); y != 0;
                 y = y < y1 ? FirstFreeBay(nRow, y + 1, y1) : 0)
                ++nCount;
            return nCount;
        };
        int nMatches = 0;
        for (int b = b0; b <= b1; ++b)
            for (int l = l0; l <= l1; ++l)
                nMatches += countIn(b, l);
        if (nMatches == 0)
            return false;
        const int r = qrand::Next();
        int nLeft =
            std::min(static_cast<int>(static_cast<double>(r) / qrand::RAND_MAXIMUM * nMatches),
                     nMatches - 1);
        for (int b = b0; b <= b1; ++b)
            for (int l = l0; l <= l1; ++l)
            {
                // Whole rows before the drawn cell are passed over by their counts.
                if (const int nCount = countIn(b, l); nLeft >= nCount)
                {
                    nLeft -= nCount;
                    continue;
                }
                for (int y = FirstFreeBay(rowOf(b, l), y0, y1); y != 0;
                     y = FirstFreeBay(rowOf(b, l), y + 1, y1))
                    if (nLeft-- == 0)
                        return answer(b, y, l);
            }
        return false;
    }
    if (nRule == 1 || nRule == 3)
    {
        // Level before bank: per level (rule 1) or over all (rule 3) the lowest bay wins, the
        // first level and bank of the walk on a tie.
        int bestB = 0, bestY = 0, bestL = 0;
        for (int l = l0; l <= l1; ++l)
        {
            for (int b = b0; b <= b1 && bestY != y0; ++b)
                if (const int y = bayIn(b, l); y != 0 && (bestY == 0 || y < bestY))
                {
                    bestB = b;
                    bestY = y;
                    bestL = l;
                }
            if (bestY != 0 && (nRule == 1 || bestY == y0))
                break;
        }
        return bestY != 0 && answer(bestB, bestY, bestL);
    }
    for (int b = b0; b <= b1; ++b)
    {
        // Bank first: rule 2 takes the lowest bay over the bank's levels, the first level on a
        // tie; rule 0 (and any other) the first row with a free bay.
        int bestY = 0, bestL = 0;
        for (int nRow = NextFreeRow(rowOf(b, l0), rowOf(b, l1)); nRow >= 0;
             nRow = NextFreeRow(nRow + 1, rowOf(b, l1)))
        {
            const int y = FirstFreeBay(nRow, y0, y1);
            if (y == 0 || (bestY != 0 && y >= bestY))
                continue;
            bestY = y;
            bestL = nRow - rowOf(b, 1) + 1;
            if (nRule != 2 || y == y0)
                break;
        }
        if (bestY != 0)
            return answer(b, bestY, bestL);
    }
    return false;
}

bool CGLCrane::FindPalletCell(int* pBank, int* pBay, int* pLevel)
{
    return RunSearch(m_nRetrieveSearchRule, pBank, pBay, pLevel, 1);
}

// ---- Pallets in the rack ----

bool CGLCrane::ValidateRackLocation(CGLElement* pPallet)
{
    if (pPallet == nullptr)
        return false;
    int nBank = pPallet->m_nBank, nBay = pPallet->m_nBay, nLevel = pPallet->m_nLevel;
    auto refuse = [&]()
    {
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(LogTextNotAddElement(pPallet->m_strName), 1, 2, this);
        return false;
    };
    if (IsOutsideRack(nBank, nBay, nLevel))
        return refuse();
    const bool bNamed = nBank != 0 && nBay != 0 && nLevel != 0;
    if (bNamed)
    {
        if (TakesNamedCell(pPallet, nBank, nBay, nLevel))
            return true;
        if (m_nRelocateIfBlocked != 1)
            return refuse();
        nBank = nBay = nLevel = 0;
    }
    if (!FindFreeCell(&nBank, &nBay, &nLevel))
        return bNamed && TracesBlockedWithoutCell() ? refuse() : false;
    pPallet->m_nBank = nBank;
    pPallet->m_nBay = nBay;
    pPallet->m_nLevel = nLevel;
    return true;
}

bool CGLCrane::TakesNamedCell(const CGLElement* /*pPallet*/, int nBank, int nBay, int nLevel) const
{
    return IsCellFreeAndEmpty(nBank, nBay, nLevel);
}

bool CGLCrane::AddRackPallet1(CGLElement* pPallet)
{
    // Stored on either side refuses it: it joins its bank's side, and added again it would be
    // moved to a second cell and listed twice.
    if (pPallet == nullptr || IsStored(pPallet) || !ValidateRackLocation(pPallet))
        return false;
    SideListOfBank(pPallet->m_nBank).push_back(pPallet);
    PlacePalletInCell(pPallet);
    return true;
}

bool CGLCrane::AddRackPallet2(CGLElement* pPallet)
{
    if (pPallet == nullptr || IsStored(pPallet) || !ValidateRackLocation(pPallet))
        return false;
    SideListOfBank(pPallet->m_nBank).push_back(pPallet);
    PlacePalletInCell(pPallet);
    return true;
}

CElementList& CGLCrane::SideListOfBank(int nBank)
{
    // A rack side holds the pallets stored in its banks: a pallet the storing search put into
    // the other side's bank joins that side, where it is drawn, counted and taken out.
    return nBank == 1 ? m_WorkList : m_WorkList2;
}

bool CGLCrane::AddRackPallet(CGLElement* pPallet, int nBank, int nBay, int nLevel)
{
    if (pPallet == nullptr || (nBank < 0 && nBank % 2 != 0))
        return false;
    if (nBank % 2 != 0)
    {
        pPallet->m_nBank = 1;
        pPallet->m_nBay = nBay;
        pPallet->m_nLevel = nLevel;
        return AddRackPallet1(pPallet);
    }
    pPallet->m_nBank = 2;
    pPallet->m_nBay = nBay;
    pPallet->m_nLevel = nLevel;
    return AddRackPallet2(pPallet);
}

void CGLCrane::PlacePalletInCell(CGLElement* pPallet)
{
    SetCell(pPallet->m_nBank, pPallet->m_nBay, pPallet->m_nLevel, pPallet);
    pPallet->SetParentLink(this);
    pPallet->m_bPlacedDevice = 0;
    SetStoringReserved(pPallet->m_nBank, pPallet->m_nBay, pPallet->m_nLevel, 0);
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(LogTextPutDown(pPallet->m_strName), 0, 17, this);
}

CGLElement* CGLCrane::FindRackPallet(int nBank, int nBay, int nLevel, int bReserve)
{
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (CGLElement* p : *pList)
            if (p->m_nBank == nBank && p->m_nBay == nBay && p->m_nLevel == nLevel)
                return TakeFoundPallet(p, bReserve);
    return nullptr;
}

CGLElement* CGLCrane::TakeFoundPallet(CGLElement* pPallet, int bReserve)
{
    if (!bReserve)
        return pPallet;
    if (pPallet->GetFlagWord(0) & CRANE_PALLET_RESERVED)
        return nullptr;
    pPallet->SetFlagWord(0, pPallet->GetFlagWord(0) | CRANE_PALLET_RESERVED);
    return pPallet;
}

CGLElement* CGLCrane::FindRackPalletByBarCode(const std::string& strCode) const
{
    for (const CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (CGLElement* p : *pList)
            if (p->m_strBarCode == strCode)
                return p;
    return nullptr;
}

void CGLCrane::ClearRack()
{
    CElementRegistryServices* pRegistry = RegistryOf(this);
    if (pRegistry != nullptr)
        pRegistry->BeginUndoGroup();
    // Each removal is recorded while the pallet is still listed, so that the undo gives it back
    // into its rack side; the lists are emptied after.
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
    {
        const CElementList list = *pList;
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            ClearRackPallet(pRegistry, *it);
        pList->clear();
    }
    if (pRegistry != nullptr)
        pRegistry->CommitUndoGroup();
}

void CGLCrane::ClearRackPallet(CElementRegistryServices* pRegistry, CGLElement* pPallet)
{
    if (pRegistry != nullptr)
        pRegistry->RecordElementCommand(pPallet, 4);
    for (std::size_t n = 0; n < m_CellPallets.size(); ++n)
        if (m_CellPallets[n] == pPallet)
        {
            m_CellPallets[n] = nullptr;
            UpdateFreeCell(static_cast<int>(n));
        }
    RemoveFromDocument(pPallet);
}

CGLElement* CGLCrane::TakePalletOut(int nSide, int nBay, int nLevel)
{
    if (nSide != 1 && nSide != 2)
        return nullptr;
    if (CellIndex(nSide, nBay, nLevel) < 0)
        return nullptr;
    CGLElement* p = FindRackPallet(nSide, nBay, nLevel, 0);
    // It leaves the side list that holds it: a side may hold a pallet of the other bank (the
    // storing search chose it), and one left listed would stand in the rack and on the platform.
    // A pallet on neither list stays where it is and is not given out.
    if (p != nullptr && (ListErase(m_WorkList, p) || ListErase(m_WorkList2, p)))
        ClearCell(nSide, nBay, nLevel);
    else
        p = nullptr;
    // The cell's retrieval promise ends also when it had nothing left to give.
    SetRetrievalReserved(nSide, nBay, nLevel, 0);
    return p;
}

bool CGLCrane::TakeOutOfRack(CGLElement* pPallet)
{
    if (pPallet == nullptr)
        return false;
    pPallet->SetFlagWord(0, pPallet->GetFlagWord(0) & ~CRANE_PALLET_RESERVED);
    return TakePalletOut(pPallet->m_nBank, pPallet->m_nBay, pPallet->m_nLevel) != nullptr;
}

int CGLCrane::CountRackPallets(int nSide) const
{
    if (nSide == 1)
        return static_cast<int>(m_WorkList.size());
    if (nSide == 2)
        return static_cast<int>(m_WorkList2.size());
    return 0;
}
