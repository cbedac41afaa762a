// Occupancy maps of rack cells: one load per cell, or spans that hold as many loads as their size
// allows.
#include "devices/storage/RackLocationArray.h"

#include "elements/ElementDocServices.h"
#include "elements/ElementRegistryServices.h"
#include "elements/ElementUnits.h"
#include "kernel/LogText.h"
#include "platform/BitScan.h"
#include "platform/Random.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "platform/Safeguards.h"

// Keeps track of which load stands in which rack cell, in two forms: a flat table with one load
// per cell, and an array of spans whose capacity depends on the length of the loads put in them.
// Storing runs the same way in both: ChooseCell takes the load's own address or, where a
// coordinate is 0, searches for a free cell, and StoreLoad then enters the load and writes the
// found address back to it. Reservations lie beside the loads and are cleared when a load is
// stored. The span array also keeps an index of open spans and a hash table of held loads, which
// the spans update through their Tell methods on every change, so that a search can skip full
// rows. That index must match the spans at all times, since the indexed search does not look at a
// span the index leaves out.
IMPLEMENT_DYNAMIC(CRackLocationArray, CObject)
IMPLEMENT_DYNAMIC(CSimpleRackLocationArray, CRackLocationArray)
IMPLEMENT_DYNAMIC(CRackSpanArray, CRackLocationArray)

// ---------------------------------------------------------------- common part

bool CRackSpanArray::DrawCandidate(int* pBank, int* pBay, int* pLevel)
{
    // The candidates are (bank, bay, level) triples; one is drawn evenly.
    const int k = static_cast<int>(m_Candidates.size() / 3);
    if (k == 0)
        return false;
    // The draw is scaled to 0..k and cut down to an index: with k = 4 a quotient of 0.6 gives 2.4,
    // so triple 2, which starts at element 6.
    int i = static_cast<int>(static_cast<double>(qrand::Next()) / qrand::RAND_MAXIMUM * k);
    // A draw equal to the generator's maximum gives a quotient of exactly 1 and so i = k, one past
    // the last triple.
    if (i >= k)
        i = k - 1;
    const auto at = static_cast<std::size_t>(3 * i);
    *pBank = m_Candidates[at];
    *pBay = m_Candidates[at + 1];
    *pLevel = m_Candidates[at + 2];
    return true;
}

namespace
{
// The owner document's trace entry without an element, under the document's own category.
void TraceArrayText(CGLElement* pOwner, const std::string& strText)
{
    // The registry is preferred; the document's own trace is used only when the owner has no
    // registry. The owner must have a document or a registry for the text to go anywhere.
    if (CElementRegistryServices* pRegistry = RegistryOf(pOwner))
        pRegistry->TraceText(1, 12, "DOCUMENT_CLASS", strText);
    else if (CElementDocServices* pDoc = pOwner->GetDocument())
        pDoc->TraceEvent(strText, 1, 12, nullptr);
}
} // namespace

// Logs a load that was turned away together with the address it asked for. The load must not be
// null, because its name is read; without an owner or a document nothing is written.
void CRackLocationArray::TraceRefusal(CGLElement* pLoad, int nBank, int nBay, int nLevel)
{
    if (m_pOwner == nullptr || m_pOwner->GetDocument() == nullptr)
        return;
    // The longest text, with three numbers of eleven characters each, takes 52 characters and the
    // terminator, so it fits without being cut.
    char szCell[64];
    std::snprintf(szCell, sizeof szCell, " BANK=%d BAY=%d LEVEL=%d ", nBank, nBay, nLevel);
    const std::string strCell = szCell;
    TraceArrayText(m_pOwner, LogTextAddPallet(m_pOwner->m_strName, pLoad->m_strName, strCell));
}

// Stores each load of the list in turn, so earlier loads get first choice of the free cells. A
// load that finds no place is traced and handed to the document for removal; without a document it
// is simply left unstored.
void CRackLocationArray::StoreAll(const CElementList& loads)
{
    for (CGLElement* pLoad : loads)
    {
        if (pLoad == nullptr || StoreLoad(pLoad))
            continue;
        CElementDocServices* pDoc = m_pOwner ? m_pOwner->GetDocument() : nullptr;
        if (pDoc == nullptr)
            continue;
        // The trace comes before the removal because it still reads the load's name.
        TraceArrayText(m_pOwner, LogTextPalletLocationError(m_pOwner->m_strName, pLoad->m_strName));
        pDoc->RemoveElementLater(pLoad);
    }
}

// ---------------------------------------------------------------- one load per cell

namespace
{
// The axis a search-order entry names: 1 bay, 2 level, anything else bank.
int AxisOf(int nEntry)
{
    // Any number is mapped to a usable axis index 0..2, so the arrays indexed with the result are
    // never overrun; 7 gives the bank axis, just as 0 does.
    return nEntry == 1 || nEntry == 2 ? nEntry : 0;
}
} // namespace

CSimpleRackLocationArray::CSimpleRackLocationArray(CGLElement* pOwner, int nBanks, int nBays,
                                                   int nLevels, float fCellPitch)
    : CRackLocationArray(pOwner), m_fCellPitch(fCellPitch), m_nBanks(std::max(nBanks, 0)),
      m_nBays(std::max(nBays, 0)), m_nLevels(std::max(nLevels, 0))
{
    // Each factor is widened before the multiplication, so a large rack does not overflow int. The
    // counts were already raised to at least 0, so a negative count gives an empty map.
    const auto n = static_cast<std::size_t>(m_nBanks) * static_cast<std::size_t>(m_nBays) *
                   static_cast<std::size_t>(m_nLevels);
    // The two tables have the same size and are read with the same index from IndexOf.
    m_Cells.assign(n, nullptr);
    m_Reserved.assign(n, 0u);
}

// Turns a 1-based address into a table index, with the level running fastest, then the bay, then
// the bank. With 2 banks, 3 bays and 4 levels, (2, 1, 3) gives (1 * 3 + 0) * 4 + 2 = 14. Any
// coordinate outside its range, 0 included, gives -1, which callers must test before indexing.
int CSimpleRackLocationArray::IndexOf(int nBank, int nBay, int nLevel) const
{
    if (nBank < 1 || nBank > m_nBanks || nBay < 1 || nBay > m_nBays || nLevel < 1 ||
        nLevel > m_nLevels)
        return -1;
    return ((nBank - 1) * m_nBays + (nBay - 1)) * m_nLevels + (nLevel - 1);
}

// A cell is free when it exists, holds no load and is not reserved. An address outside the rack
// counts as not free, so the searches may pass one in without a check of their own.
int CSimpleRackLocationArray::IsFree(int nBank, int nBay, int nLevel) const
{
    const int i = IndexOf(nBank, nBay, nLevel);
    return i >= 0 && m_Cells[static_cast<std::size_t>(i)] == nullptr &&
           m_Reserved[static_cast<std::size_t>(i)] == 0u;
}

// Looks at every free cell and keeps the one with the smallest sum of bay and level steps from the
// given bay and level. From bay 5, level 2, the cell at bay 3, level 3 scores 2 + 1 = 3. The bank
// adds nothing to the distance, and the bank passed in is not read, only written.
int CSimpleRackLocationArray::NearestFreeCell(CGLElement*, int* pBank, int* pBay, int* pLevel)
{
    const int nRefBay = pBay ? *pBay : 0;
    const int nRefLevel = pLevel ? *pLevel : 0;
    int nBest = -1, bestBank = 0, bestBay = 0, bestLevel = 0;
    for (int b = 1; b <= m_nBanks; ++b)
        for (int y = 1; y <= m_nBays; ++y)
            for (int l = 1; l <= m_nLevels; ++l)
            {
                if (!IsFree(b, y, l))
                    continue;
                const int d = std::abs(y - nRefBay) + std::abs(l - nRefLevel);
                // The strict comparison leaves a tie with the cell met first: the lowest bank,
                // then the lowest bay, then the lowest level.
                if (nBest < 0 || d < nBest)
                {
                    nBest = d;
                    bestBank = b;
                    bestBay = y;
                    bestLevel = l;
                }
            }
    // On failure the caller's values stay as they were.
    if (nBest < 0)
        return 0;
    if (pBank)
        *pBank = bestBank;
    if (pBay)
        *pBay = bestBay;
    if (pLevel)
        *pLevel = bestLevel;
    return 1;
}

// Searches in the set order, treating each nonzero coordinate as fixed and each 0 or null pointer
// as open. A first scan runs from the start cell to the end of the rack; if it finds nothing, a
// second one runs from the beginning, which also covers the cells before the start cell.
int CSimpleRackLocationArray::FindFreeCell(CGLElement*, int* pBank, int* pBay, int* pLevel)
{
    const int given[3] = {pBank ? *pBank : 0, pBay ? *pBay : 0, pLevel ? *pLevel : 0};
    const int counts[3] = {m_nBanks, m_nBays, m_nLevels};
    const int axis[3] = {AxisOf(m_Order[0]), AxisOf(m_Order[1]), AxisOf(m_Order[2])};
    // The scan of one phase; a loop over an axis that is not given starts at the start cell's
    // coordinate in its first pass (phase 1 only) and at 1 afterwards.
    auto scan = [&](bool bFromStart, int* pFound) -> bool
    {
        // One flag per loop depth, not per axis; lo clears it on first use, so only the first pass
        // of each loop begins at the start cell. With 1 bank, 2 bays, 3 levels, the order bank,
        // bay, level and start cell (1, 1, 3), the first scan tries (1, 1, 3), then (1, 2, 1), (1,
        // 2, 2) and (1, 2, 3).
        bool first[3] = {bFromStart, bFromStart, bFromStart};
        auto lo = [&](int k)
        {
            const int a = axis[k];
            int v = given[a] != 0 ? given[a] : (first[k] ? m_Start[a] : 1);
            first[k] = false;
            return v;
        };
        // A given coordinate is both the lower and the upper bound, so its loop runs once. If it
        // lies outside the rack, IsFree refuses every cell and the search ends without a result.
        auto hi = [&](int k) { return given[axis[k]] != 0 ? given[axis[k]] : counts[axis[k]]; };
        // v is indexed by axis while the loops are nested by order, so v always reads as bank,
        // bay, level whatever the nesting is.
        int v[3] = {0, 0, 0};
        for (v[axis[0]] = lo(0); v[axis[0]] <= hi(0); ++v[axis[0]])
            for (v[axis[1]] = lo(1); v[axis[1]] <= hi(1); ++v[axis[1]])
                for (v[axis[2]] = lo(2); v[axis[2]] <= hi(2); ++v[axis[2]])
                    if (IsFree(v[0], v[1], v[2]))
                    {
                        std::copy(v, v + 3, pFound);
                        return true;
                    }
        return false;
    };
    // An order that names an axis twice (a number other than 1 or 2 names the bank axis) leaves
    // another axis without a loop, so no cell of the block could be read: no cell is chosen.
    if (axis[0] == axis[1] || axis[0] == axis[2] || axis[1] == axis[2])
        return 0;
    int found[3] = {0, 0, 0};
    // The second scan repeats the cells of the first, which does no harm because they have already
    // been found taken.
    if (!scan(true, found) && !scan(false, found))
        return 0;
    if (pBank)
        *pBank = found[0];
    if (pBay)
        *pBay = found[1];
    if (pLevel)
        *pLevel = found[2];
    return 1;
}

void CSimpleRackLocationArray::SetSearchOrder(int nOuter, int nMiddle, int nInner)
{
    // An order with a repeated number is ignored and the old one stays. Two different numbers that
    // both stand for the bank axis, such as 0 and 5, pass this test; FindFreeCell turns that case
    // away.
    if (nOuter == nMiddle || nOuter == nInner || nMiddle == nInner)
        return;
    m_Order[0] = nOuter;
    m_Order[1] = nMiddle;
    m_Order[2] = nInner;
}

// Empties the first cell that holds the load and answers 1, or 0 if it is null or not stored here.
// The load keeps its own address, and the reservation marks are not touched.
int CSimpleRackLocationArray::RemoveLoad(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    for (CGLElement*& p : m_Cells)
        if (p == pLoad)
        {
            p = nullptr;
            return 1;
        }
    return 0;
}

float CSimpleRackLocationArray::GetCellPosition(int, int nBay, int) const
{
    // The centre of the bay along the rack: bay 3 with a pitch of 1.2 lies at 2.5 * 1.2 = 3.0.
    // Bank and level play no part.
    return (static_cast<float>(nBay) - 0.5f) * m_fCellPitch;
}

CGLElement* CSimpleRackLocationArray::GetLoadAt(int nBank, int nBay, int nLevel)
{
    const int i = IndexOf(nBank, nBay, nLevel);
    return i < 0 ? nullptr : m_Cells[static_cast<std::size_t>(i)];
}

// Settles where a load should go without storing it. A coordinate of 0 in the load's address means
// open, and a single open coordinate is enough to start the search, with the others held fixed. A
// negative or too large coordinate is refused and traced.
int CSimpleRackLocationArray::ChooseCell(CGLElement* pLoad, int* pBank, int* pBay, int* pLevel)
{
    if (pLoad == nullptr)
        return 0;
    int b = pLoad->GetBank(), y = pLoad->GetBay(), l = pLoad->GetLevel();
    if (b < 0 || y < 0 || l < 0 || b > m_nBanks || y > m_nBays || l > m_nLevels)
    {
        TraceRefusal(pLoad, b, y, l);
        return 0;
    }
    if (b != 0 && y != 0 && l != 0)
    {
        // The load's own cell: its reservation is the load's own.
        if (GetLoadAt(b, y, l) != nullptr)
        {
            TraceRefusal(pLoad, b, y, l);
            return 0;
        }
    }
    else if (!FindFreeCell(pLoad, &b, &y, &l))
        return 0;
    if (pBank)
        *pBank = b;
    if (pBay)
        *pBay = y;
    if (pLevel)
        *pLevel = l;
    return 1;
}

float CSimpleRackLocationArray::GetCellPositionFor(CGLElement* pLoad, int, int nBay, int)
{
    return pLoad == nullptr ? 0.0f : (static_cast<float>(nBay) - 0.5f) * m_fCellPitch;
}

// Enters the load, clears the cell's reservation and writes the chosen address into the load, so
// that the map and the load agree. Nothing is changed when no cell is found.
int CSimpleRackLocationArray::StoreLoad(CGLElement* pLoad)
{
    int b = 0, y = 0, l = 0;
    if (pLoad == nullptr || !ChooseCell(pLoad, &b, &y, &l))
        return 0;
    const int i = IndexOf(b, y, l);
    if (i < 0)
        return 0;
    m_Cells[static_cast<std::size_t>(i)] = pLoad;
    m_Reserved[static_cast<std::size_t>(i)] = 0u;
    pLoad->SetBank(b);
    pLoad->SetBay(y);
    pLoad->SetLevel(l);
    return 1;
}

float CSimpleRackLocationArray::GetFillRate()
{
    // A map without cells reports itself as full, which also avoids dividing by zero.
    if (m_Cells.empty())
        return 100.0f;
    const auto n = std::count_if(m_Cells.begin(), m_Cells.end(),
                                 [](const CGLElement* p) { return p != nullptr; });
    return 100.0f * static_cast<float>(n) / static_cast<float>(m_Cells.size());
}

// Takes out the loads only; reservations stay until ReleaseCell or a stored load clears them.
void CSimpleRackLocationArray::ClearAll()
{
    std::fill(m_Cells.begin(), m_Cells.end(), nullptr);
}

// A reservation is a mark and not a count: reserving a cell twice is undone by one ReleaseCell. An
// address outside the rack is ignored.
void CSimpleRackLocationArray::ReserveCell(int nBank, int nBay, int nLevel)
{
    const int i = IndexOf(nBank, nBay, nLevel);
    if (i >= 0)
        m_Reserved[static_cast<std::size_t>(i)] = 1u;
}

void CSimpleRackLocationArray::ReleaseCell(int nBank, int nBay, int nLevel)
{
    const int i = IndexOf(nBank, nBay, nLevel);
    if (i >= 0)
        m_Reserved[static_cast<std::size_t>(i)] = 0u;
}

// Keeps each start coordinate within 1..count. An axis with no cells gets 1, because clamp needs
// an upper bound that is not below the lower one.
void CSimpleRackLocationArray::ClampStartCell()
{
    const int counts[3] = {m_nBanks, m_nBays, m_nLevels};
    for (int a = 0; a < 3; ++a)
        m_Start[a] = std::clamp(m_Start[a], 1, std::max(counts[a], 1));
}

void CSimpleRackLocationArray::RandomizeStartCell()
{
    // The shared generator is seeded anew from the clock's second before each axis's draw.
    const int counts[3] = {m_nBanks, m_nBays, m_nLevels};
    for (int a = 0; a < 3; ++a)
    {
        qrand::Seed(static_cast<unsigned int>(static_cast<unsigned long long>(NowSeconds())));
        const int r = qrand::Next();
        // The remainder maps the draw to 1..count: a draw of 17 over 3 banks gives 1 + 2 = 3. The
        // test on the count keeps an empty axis from dividing by zero.
        m_Start[a] = counts[a] > 0 ? 1 + r % counts[a] : 1;
    }
    ClampStartCell();
}

// Moves the start cell one step past the given cell in the search order, carrying over like a
// counter. In the order bank, bay, level with 2 banks, 3 bays and 4 levels, (1, 3, 4) is followed
// by (2, 1, 1), and (2, 3, 4) goes back to (1, 1, 1).
void CSimpleRackLocationArray::AdvanceStartCell(int nBank, int nBay, int nLevel)
{
    const int counts[3] = {m_nBanks, m_nBays, m_nLevels};
    int v[3] = {nBank, nBay, nLevel};
    const int outer = AxisOf(m_Order[0]), middle = AxisOf(m_Order[1]), inner = AxisOf(m_Order[2]);
    if (v[inner] < counts[inner])
        ++v[inner];
    else
    {
        v[inner] = 1;
        if (v[middle] < counts[middle])
            ++v[middle];
        else
        {
            v[middle] = 1;
            v[outer] = v[outer] < counts[outer] ? v[outer] + 1 : 1;
        }
    }
    // The given cell is not checked beforehand, so the clamp brings a result from outside the rack
    // back into range.
    std::copy(v, v + 3, m_Start);
    ClampStartCell();
}

void CSimpleRackLocationArray::GetStartCell(int* pBank, int* pBay, int* pLevel) const
{
    *pBank = m_Start[0];
    *pBay = m_Start[1];
    *pLevel = m_Start[2];
}

void CSimpleRackLocationArray::SetStartCell(int nBank, int nBay, int nLevel)
{
    m_Start[0] = nBank;
    m_Start[1] = nBay;
    m_Start[2] = nLevel;
    ClampStartCell();
}

// ---------------------------------------------------------------- spans

CSpanCapacityRule::CSpanCapacityRule(float fSpanLength, int nMinimum, int nMaximum)
    : m_fSpanLength(std::max(fSpanLength, 0.0f)), m_nMinimum(std::max(nMinimum, 0)),
      m_nMaximum(std::max(std::max(nMaximum, 0), std::max(nMinimum, 0)))
{
}

// Works out how many loads of this length fit in one span, counting a 0.1 gap per load and keeping
// the result between the minimum and the maximum. The last length and its answer are remembered,
// since a search asks for the same load many times. With a span of 6 and a load of 2, 6 / 2.1 =
// 2.86 gives 2, before the limits.
int CSpanCapacityRule::CapacityFor(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    float L = pLoad->GetLength();
    if (L == m_fLastLength)
        return m_nLastCapacity;
    // The length is remembered as the load reports it, before the correction below, so that a
    // repeated call with the same zero or negative length is also answered from memory.
    m_fLastLength = L;
    if (!(L > 0.0f))
        L = 0.1f;
    // A span of 6 m holds five loads of 1.1 m with their 0.1 m gaps: the quotient is taken with
    // a small allowance so that the float rounding of 1.1 + 0.1 does not cost a position.
    const double q = static_cast<double>(m_fSpanLength) / (static_cast<double>(L) + 0.1) + 1e-4;
    // A huge quotient is capped before the cast, because converting a double outside the range of
    // int is undefined.
    int n = q >= 1e6 ? 1000000 : static_cast<int>(q);
    n = std::min(n, m_nMaximum);
    m_nLastCapacity = std::max(n, m_nMinimum);
    return m_nLastCapacity;
}

// Sets the span's place and empties it. The loads still held are reported as gone before the table
// is overwritten, otherwise the array's table of held loads would keep entries for them.
void CRackSpan::Init(int nFirstBay, int nPositions, float fStartOffset, float fLength,
                     CSpanCapacityRule* pRule)
{
    m_nFirstBay = nFirstBay;
    m_nPositions = std::max(nPositions, 0);
    m_fStartOffset = fStartOffset;
    m_fLength = fLength;
    m_pRule = pRule;
    for (CGLElement* p : m_Loads)
        if (p != nullptr)
            TellLoadLeft(p);
    m_Loads.assign(static_cast<std::size_t>(m_nPositions), nullptr);
    m_Reserved.assign(static_cast<std::size_t>(m_nPositions), 0u);
    m_nCapacityInUse = 0;
    m_nOccupied = 0;
    TellChanged();
}

int CRackSpan::CapacityFor(CGLElement* pLoad)
{
    // A rule that allows more loads than the span has positions cannot place them.
    const int n = m_pRule ? m_pRule->CapacityFor(pLoad) : m_nPositions;
    return std::min(n, m_nPositions);
}

// Tells whether a load of this length may join the span, at the given bay or, with bay 0,
// anywhere. The first load divides the span into equal places, and only loads with the same
// capacity may follow until it is empty again: a span of 6 holding loads of 1.1 is divided into 5,
// so a load of 2, with capacity 2, is refused.
int CRackSpan::CanAccept(CGLElement* pLoad, int nBay)
{
    if (!m_bEnabled)
        return 0;
    const int n = CapacityFor(pLoad);
    // A load longer than the span fits nowhere in it.
    if (n <= 0)
        return 0;
    if (nBay > 0 && BayToPosition(nBay) > n)
        return 0;
    // A full span still passes this test; whether a place is really empty is checked by the
    // callers, which look at the single positions.
    return m_nCapacityInUse == 0 || (m_nCapacityInUse == n && m_nOccupied <= m_nCapacityInUse);
}

int CRackSpan::FirstFreeBay(CGLElement* pLoad, int* pBay)
{
    if (!CanAccept(pLoad, 0))
        return 0;
    // An empty span has a capacity in use of 0, so the loop below would not run once; the first
    // bay is answered directly.
    if (m_nOccupied == 0)
    {
        *pBay = m_nFirstBay;
        return 1;
    }
    for (int p = 1; p <= m_nCapacityInUse; ++p)
        if (m_Loads[static_cast<std::size_t>(p - 1)] == nullptr &&
            m_Reserved[static_cast<std::size_t>(p - 1)] == 0u)
        {
            *pBay = PositionToBay(p);
            return 1;
        }
    return 0;
}

// The counterpart of FirstFreeBay from the other end; PreferredBay compares the two. In an empty
// span the last bay follows from the load's own capacity: first bay 4 and capacity 3 give bay 6.
int CRackSpan::LastFreeBay(CGLElement* pLoad, int* pBay)
{
    if (!CanAccept(pLoad, 0))
        return 0;
    if (m_nOccupied == 0)
    {
        *pBay = m_nFirstBay + CapacityFor(pLoad) - 1;
        return 1;
    }
    for (int p = m_nCapacityInUse; p >= 1; --p)
        if (m_Loads[static_cast<std::size_t>(p - 1)] == nullptr &&
            m_Reserved[static_cast<std::size_t>(p - 1)] == 0u)
        {
            *pBay = PositionToBay(p);
            return 1;
        }
    return 0;
}

// Must run after every change to m_Loads. When the last load is gone the capacity in use returns
// to 0, which frees the span to be divided anew for loads of another length.
void CRackSpan::Recount()
{
    m_nOccupied = static_cast<int>(std::count_if(m_Loads.begin(), m_Loads.end(),
                                                 [](const CGLElement* p) { return p != nullptr; }));
    if (m_nOccupied == 0)
        m_nCapacityInUse = 0;
}

int CRackSpan::RemoveLoad(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    for (CGLElement*& p : m_Loads)
        if (p == pLoad)
        {
            p = nullptr;
            // The count is brought up to date before the array is told, because UpdateOpenBit
            // reads the capacity in use.
            Recount();
            TellLoadLeft(pLoad);
            TellChanged();
            return 1;
        }
    return 0;
}

CGLElement* CRackSpan::GetLoadAtBay(int nBay)
{
    const int p = BayToPosition(nBay);
    // Positions beyond the capacity in use hold no load, and a disabled span answers null for
    // every bay.
    if (!m_bEnabled || m_nOccupied == 0 || p < 1 || p > m_nCapacityInUse)
        return nullptr;
    return m_Loads[static_cast<std::size_t>(p - 1)];
}

// The centre of a place when the span is divided into nCapacity equal parts. With offset 0, length
// 6 and capacity 5, position 2 lies at 1.2 * 1.5 = 1.8. A capacity of 0 gives the span's start
// instead of a division by zero.
float CRackSpan::PositionOf(int nCapacity, int nPosition) const
{
    if (nCapacity <= 0)
        return m_fStartOffset;
    return m_fStartOffset +
           (m_fLength / static_cast<float>(nCapacity)) * (static_cast<float>(nPosition) - 0.5f);
}

// Uses the division now in force, so an empty span answers its start offset for every bay.
float CRackSpan::GetBayPosition(int nBay)
{
    return PositionOf(m_nCapacityInUse, BayToPosition(nBay));
}

// Uses the division this load would bring about, so the place can be asked for before the load is
// stored and while the span is still empty.
float CRackSpan::GetBayPositionFor(CGLElement* pLoad, int nBay)
{
    return PositionOf(CapacityFor(pLoad), BayToPosition(nBay));
}

// Reads the wanted bay from the load itself and ignores what pBay held on entry. Bay 0 takes the
// first free bay. A named bay is accepted if it is empty or already holds this same load, so
// storing a load again in its own place succeeds.
int CRackSpan::ChooseBay(CGLElement* pLoad, int* pBay)
{
    if (!m_bEnabled || pLoad == nullptr)
        return 0;
    *pBay = pLoad->GetBay();
    if (*pBay == 0)
        return FirstFreeBay(pLoad, pBay);
    const int p = BayToPosition(*pBay);
    if (p < 1 || p > m_nPositions)
        return 0;
    CGLElement* pHeld = m_Loads[static_cast<std::size_t>(p - 1)];
    if (pHeld != nullptr && pHeld != pLoad)
        return 0;
    return CanAccept(pLoad, *pBay);
}

// Applies the tests ChooseBay makes for a named bay, but for a position handed in by the search,
// so the load's own bay is not read.
int CRackSpan::CanPlaceAt(CGLElement* pLoad, int nPosition)
{
    if (!m_bEnabled || nPosition < 1 || nPosition > m_nPositions)
        return 0;
    CGLElement* pHeld = m_Loads[static_cast<std::size_t>(nPosition - 1)];
    if (pHeld != nullptr && pHeld != pLoad)
        return 0;
    const int n = CapacityFor(pLoad);
    if (nPosition > n)
        return 0;
    return m_nCapacityInUse == 0 || (m_nCapacityInUse == n && m_nOccupied <= m_nCapacityInUse);
}

// Stores the load at the bay it carries, or at the first free one if that is 0. The bay is not
// written back to the load here; CRackSpanArray::StoreLoad does that before the call.
int CRackSpan::StoreLoad(CGLElement* pLoad)
{
    int nBay = 0;
    if (!ChooseBay(pLoad, &nBay))
        return 0;
    const int n = CapacityFor(pLoad);
    // The first load fixes how the span is divided; later loads have passed CanAccept and have the
    // same capacity.
    if (m_nCapacityInUse == 0)
        m_nCapacityInUse = n;
    const auto i = static_cast<std::size_t>(BayToPosition(nBay) - 1);
    CGLElement* pBefore = m_Loads[i];
    m_Loads[i] = pLoad;
    if (pBefore != nullptr && pBefore != pLoad)
        TellLoadLeft(pBefore);
    Recount();
    m_Reserved[i] = 0u;
    // The array counts one holding per occupied position, so storing a load again in the place it
    // already has must not be reported a second time.
    if (pBefore != pLoad)
        TellLoadEntered(pLoad);
    TellChanged();
    return 1;
}

// The share of the places in use under the present division, so one load of 2 in a span divided
// for two gives 50. Reserved places do not count.
float CRackSpan::GetFillRate()
{
    if (m_nCapacityInUse == 0)
        return 0.0f;
    return 100.0f * static_cast<float>(m_nOccupied) / static_cast<float>(m_nCapacityInUse);
}

void CRackSpan::ClearAll()
{
    for (CGLElement*& p : m_Loads)
        if (p != nullptr)
        {
            // p refers to the table entry, so the load is copied out before the entry is cleared
            // and can still be reported.
            CGLElement* pLoad = p;
            p = nullptr;
            TellLoadLeft(pLoad);
        }
    Recount();
    TellChanged();
}

// Only the flag and the open bit change; loads in the span stay there but are hidden from
// GetLoadAtBay until the span is enabled again.
void CRackSpan::SetEnabled(int bEnabled)
{
    m_bEnabled = bEnabled;
    TellChanged();
}

void CRackSpan::TellLoadEntered(CGLElement* pLoad)
{
    if (m_pArray != nullptr)
        m_pArray->AddHolding(pLoad, m_nSlot);
}

void CRackSpan::TellLoadLeft(CGLElement* pLoad)
{
    if (m_pArray != nullptr)
        m_pArray->RemoveHolding(pLoad);
}

// Has to come after the loads, counts and flags are final, since the array works out the open bit
// from them at that moment.
void CRackSpan::TellChanged()
{
    if (m_pArray != nullptr)
        m_pArray->UpdateOpenBit(m_nSlot);
}

// No TellChanged is needed: the open bit depends on loads and not on reservations. A span whose
// last empty places are reserved stays a candidate, and FirstFreeBay then refuses it.
void CRackSpan::ReserveBay(int nBay)
{
    const int p = BayToPosition(nBay);
    if (p >= 1 && p <= m_nPositions)
        m_Reserved[static_cast<std::size_t>(p - 1)] = 1u;
}

void CRackSpan::ReleaseBay(int nBay)
{
    const int p = BayToPosition(nBay);
    if (p >= 1 && p <= m_nPositions)
        m_Reserved[static_cast<std::size_t>(p - 1)] = 0u;
}

void CRackSpan::CollectLoads(CElementList& list)
{
    for (CGLElement* p : m_Loads)
        if (p != nullptr)
            list.push_back(p);
}

// ---------------------------------------------------------------- span array

CRackSpanArray::CRackSpanArray(CGLElement* pOwner, int nBanks, int nSpans, int nLevels,
                               int nBaysPerSpan, float fStartOffset, float fSpanLength,
                               CSpanCapacityRule* pRule)
    : CRackLocationArray(pOwner), m_pRule(pRule), m_nBanks(std::max(nBanks, 0)),
      m_nSpans(std::max(nSpans, 0)), m_nLevels(std::max(nLevels, 0)), m_nBaysPerSpan(nBaysPerSpan),
      m_fStartOffset(fStartOffset), m_fSpanLength(fSpanLength)
{
    // Every level starts unflagged, so the searches find nothing until SetLevelFlag has been
    // called. A load with a complete address does not depend on the flags.
    m_LevelFlags.assign(static_cast<std::size_t>(m_nLevels), 0u);
    m_Spans.reserve(static_cast<std::size_t>(m_nBanks * m_nSpans * m_nLevels));
    // The nesting fixes the slot numbers, with the bank fastest and the level slowest; GetSpan and
    // the slot arithmetic of the index rely on this order.
    for (int l = 1; l <= m_nLevels; ++l)
        for (int j = 1; j <= m_nSpans; ++j)
            for (int b = 1; b <= m_nBanks; ++b)
            {
                auto* pSpan = new CRackSpan;
                // With 3 bays per span, span 2 begins at bay 4 and one span length after the start
                // offset.
                pSpan->Init((j - 1) * m_nBaysPerSpan + 1, m_nBaysPerSpan,
                            m_fStartOffset + static_cast<float>(j - 1) * m_fSpanLength,
                            m_fSpanLength, m_pRule);
                m_Spans.push_back(pSpan);
            }
    ResetPreferredPositions();
    // Room for one triple per span, the most a random search can collect, so the list does not
    // grow during a search.
    m_Candidates.reserve(m_Spans.size() * 3);
    // One bit per span, rounded up to whole words: 70 spans need (70 + 63) / 64 = 2 words per row.
    m_nRowWords = (m_nSpans + 63) / 64;
    m_Open.assign(static_cast<std::size_t>(m_nBanks * m_nLevels * m_nRowWords), 0u);
    m_OpenCount.assign(static_cast<std::size_t>(m_nBanks * m_nLevels), 0);
    m_nLevelWords = (m_nLevels + 63) / 64;
    m_OpenRows.assign(static_cast<std::size_t>(m_nBanks * m_nLevelWords), 0u);
    m_LevelMask.assign(static_cast<std::size_t>(m_nLevelWords), 0u);
    // Each held load takes a position, so the table never holds more loads than there are
    // positions; twice that keeps the probes short.
    std::size_t nTable = 16;
    // The size must stay a power of two because the probes wrap with a mask. With 100 spans of 3
    // bays the limit is 600 and the table gets 1024 entries. The spare entries also guarantee an
    // empty one, without which FindHeld would not stop.
    while (nTable < 2 * m_Spans.size() * static_cast<std::size_t>(std::max(m_nBaysPerSpan, 1)))
        nTable *= 2;
    m_Held.assign(nTable, CHeldLoad{});
    for (std::size_t i = 0; i < m_Spans.size(); ++i)
    {
        // The spans are connected only now, after the bit tables and the table of held loads have
        // their sizes. All bits start clear, so each span's bit is worked out once here.
        m_Spans[i]->m_pArray = this;
        m_Spans[i]->m_nSlot = static_cast<int>(i);
        UpdateOpenBit(static_cast<int>(i));
    }
}

// The array owns its spans but not the loads in them.
CRackSpanArray::~CRackSpanArray()
{
    for (CRackSpan* p : m_Spans)
        delete p;
}

// Turns a 1-based address into a slot, or null when it is out of range. With 2 banks and 3 spans,
// (bank 2, span 3, level 2) is slot 2 * (1 * 3 + 2) + 1 = 11.
CRackSpan* CRackSpanArray::GetSpan(int nBank, int nSpan, int nLevel) const
{
    if (nBank < 1 || nBank > m_nBanks || nSpan < 1 || nSpan > m_nSpans || nLevel < 1 ||
        nLevel > m_nLevels)
        return nullptr;
    return m_Spans[static_cast<std::size_t>(m_nBanks * ((nLevel - 1) * m_nSpans + (nSpan - 1)) +
                                            (nBank - 1))];
}

int CRackSpanArray::SpanOfBay(int nBay) const
{
    // With 3 bays per span, bays 1 to 3 give span 1 and bay 4 gives 3 / 3 + 1 = 2. Without a
    // usable span size everything falls in span 1.
    return m_nBaysPerSpan <= 0 ? 1 : (nBay - 1) / m_nBaysPerSpan + 1;
}

// A 0 is in range here because it stands for an open coordinate; GetSpan, in contrast, refuses a
// bank or level of 0.
int CRackSpanArray::IsOutOfRange(int nBank, int nBay, int nLevel) const
{
    return nBank < 0 || nBay < 0 || nLevel < 0 || nBank > m_nBanks || nBay > GetBayCount() ||
           nLevel > m_nLevels;
}

void CRackSpanArray::SetLevelFlag(int nLevel, int nFlag)
{
    if (nLevel < 1 || nLevel > m_nLevels)
        return;
    // The flag is kept twice, as a byte per level and as a bit in the mask, and both must change
    // together. Level 65 is bit 0 of word 1.
    m_LevelFlags[static_cast<std::size_t>(nLevel - 1)] = nFlag != 0 ? 1u : 0u;
    std::uint64_t& word = m_LevelMask[static_cast<std::size_t>((nLevel - 1) / 64)];
    const std::uint64_t bit = std::uint64_t{1} << ((nLevel - 1) % 64);
    word = nFlag != 0 ? word | bit : word & ~bit;
}

int CRackSpanArray::GetLevelFlag(int nLevel) const
{
    return nLevel >= 1 && nLevel <= m_nLevels ? m_LevelFlags[static_cast<std::size_t>(nLevel - 1)]
                                              : 0;
}

float CRackSpanArray::PreferredScore(int nLevel, float fPosition) const
{
    float d = -1.0f;
    for (float p : m_Preferred[static_cast<std::size_t>(nLevel - 1)])
    {
        const float e = (fPosition - p) * (fPosition - p);
        if (d < 0.0f || e < d)
            d = e;
    }
    return d;
}

// ---- Index of open spans and held loads ----

void CRackSpanArray::UpdateOpenBit(int nSlot)
{
    const CRackSpan* pSpan = m_Spans[static_cast<std::size_t>(nSlot)];
    // A span is open if it is enabled and is either empty or has an unoccupied place within the
    // capacity in use. Empty entries beyond that capacity are not places and must not count.
    bool bOpen = pSpan->m_bEnabled != 0 && pSpan->m_nPositions > 0;
    if (bOpen && pSpan->m_nCapacityInUse > 0)
    {
        const auto nEnd =
            static_cast<std::size_t>(std::min(pSpan->m_nCapacityInUse, pSpan->m_nPositions));
        bOpen = std::find(pSpan->m_Loads.begin(),
                          pSpan->m_Loads.begin() + static_cast<std::ptrdiff_t>(nEnd),
                          nullptr) != pSpan->m_Loads.begin() + static_cast<std::ptrdiff_t>(nEnd);
    }
    const int s = SpanOfSlot(nSlot) - 1;
    const int nRow = RowOf(nSlot);
    std::uint64_t& word = m_Open[static_cast<std::size_t>(nRow * m_nRowWords + s / 64)];
    const std::uint64_t bit = std::uint64_t{1} << (s % 64);
    // Without a change of state the count below must not move, so the method may be called as
    // often as wanted.
    if (((word & bit) != 0) == bOpen)
        return;
    word ^= bit;
    // The row's bit in its bank's level summary follows the count of its open spans.
    int& nCount = m_OpenCount[static_cast<std::size_t>(nRow)];
    nCount += bOpen ? 1 : -1;
    // The summary changes only when the first span of a row opens (count now 1) or the last one
    // closes (count now 0). Going from 3 open spans to 2 leaves it alone.
    if (nCount != (bOpen ? 1 : 0))
        return;
    const int nBank = nRow % m_nBanks, nLevel = nRow / m_nBanks;
    std::uint64_t& rows = m_OpenRows[static_cast<std::size_t>(nBank * m_nLevelWords + nLevel / 64)];
    const std::uint64_t levelBit = std::uint64_t{1} << (nLevel % 64);
    rows = nCount > 0 ? rows | levelBit : rows & ~levelBit;
}

// Answers the first span from nSpan on in this row that could take the load, or the number of
// spans plus 1 if there is none.
int CRackSpanArray::NextCandidateSpan(int nRow, int nSpan, int nHeldSlot) const
{
    if (nSpan < 1)
        nSpan = 1;
    // Bits past the last span are never set: the row's search ends at its last span, and past
    // it when none is open.
    const auto row = std::span<const std::uint64_t>(m_Open).subspan(
        static_cast<std::size_t>(nRow * m_nRowWords), static_cast<std::size_t>(m_nRowWords));
    int nFound = static_cast<int>(qbits::NextSetBit(row, static_cast<std::size_t>(nSpan - 1),
                                                    static_cast<std::size_t>(m_nSpans))) +
                 1;
    // The span that already holds the load counts even if it is full and its open bit is clear,
    // because the load may be placed again where it stands.
    if (nHeldSlot >= 0 && RowOf(nHeldSlot) == nRow)
        if (const int s = SpanOfSlot(nHeldSlot); s >= nSpan && s < nFound)
            nFound = s;
    return nFound;
}

// The lowest span from nSpan on that is a candidate in at least one row of the given banks and
// levels, or the number of spans plus 1. Modes that put the span outside the bank or level loop
// use it to jump over spans that are closed in the whole block.
int CRackSpanArray::NextCandidateGroup(int nSpan, int nFirstBank, int nLastBank, int nFirstLevel,
                                       int nLastLevel, int nHeldSlot) const
{
    int nFound = m_nSpans + 1;
    nSpan = std::max(nSpan, 1);
    if (nFirstLevel > nLastLevel || nSpan > m_nSpans)
        return nFound;
    // The open bits of each candidate row from nSpan on; the held load's span is counted once
    // at the end. The rows share the first word's mask, and each row's scan stops below the best
    // span so far: a call of the general next-bit scan per row would set both up again.
    const int w0 = (nSpan - 1) / 64;
    // Hides the spans before nSpan in the first word: nSpan 70 lies in word 1 at bit 5, so bits 0
    // to 4 are masked out.
    const std::uint64_t first = ~std::uint64_t{0} << ((nSpan - 1) % 64);
    for (int b = nFirstBank; b <= nLastBank; ++b)
        for (int v = (nFirstLevel - 1) / 64; v <= (nLastLevel - 1) / 64; ++v)
            for (std::uint64_t m = CandidateLevels(b, v, nFirstLevel, nLastLevel, -1); m != 0;
                 m &= m - 1)
            {
                const int l = v * 64 + std::countr_zero(m) + 1;
                const std::uint64_t* pRow =
                    &m_Open[static_cast<std::size_t>(RowIndex(b, l) * m_nRowWords)];
                int w = w0;
                std::uint64_t word = pRow[w] & first;
                // The scan also ends once the word's first span can no longer beat the best one
                // found.
                while (word == 0 && ++w < m_nRowWords && w * 64 + 1 < nFound)
                    word = pRow[w];
                if (word != 0)
                    nFound = std::min(nFound, w * 64 + std::countr_zero(word) + 1);
                // No row can offer a lower span than the one asked for.
                if (nFound == nSpan)
                    return nFound;
            }
    if (nHeldSlot >= 0)
    {
        // The reverse of the slot formula in GetSpan: with 2 banks and 3 spans, slot 11 gives bank
        // 11 % 2 + 1 = 2 and level 11 / 6 + 1 = 2.
        const int b = nHeldSlot % m_nBanks + 1, l = nHeldSlot / (m_nBanks * m_nSpans) + 1;
        const int s = SpanOfSlot(nHeldSlot);
        if (b >= nFirstBank && b <= nLastBank && l >= nFirstLevel && l <= nLastLevel &&
            GetLevelFlag(l) && s >= nSpan && s < nFound)
            nFound = s;
    }
    return nFound;
}

// The place where the search for a load begins. The lowest address bits hardly differ between
// objects and are dropped; the multiplication spreads the rest, and the mask cuts the result to
// the table size.
std::size_t CRackSpanArray::HeldHome(const CGLElement* pLoad) const
{
    const auto n = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pLoad) >> 4);
    return static_cast<std::size_t>((n * 0x9E3779B97F4A7C15ull) >> 20) & (m_Held.size() - 1);
}

// Probes from the home place until the load or an empty entry turns up; the table size as the
// answer means not held. The load must not be null, since null marks an empty entry.
std::size_t CRackSpanArray::FindHeld(const CGLElement* pLoad) const
{
    const std::size_t nMask = m_Held.size() - 1;
    for (std::size_t i = HeldHome(pLoad);; i = (i + 1) & nMask)
    {
        if (m_Held[i].pLoad == pLoad)
            return i;
        if (m_Held[i].pLoad == nullptr)
            return m_Held.size();
    }
}

void CRackSpanArray::AddHolding(CGLElement* pLoad, int nSlot)
{
    const std::size_t nMask = m_Held.size() - 1;
    std::size_t i = HeldHome(pLoad);
    while (m_Held[i].pLoad != nullptr && m_Held[i].pLoad != pLoad)
        i = (i + 1) & nMask;
    CHeldLoad& held = m_Held[i];
    if (held.pLoad == nullptr)
        held = CHeldLoad{pLoad, 1, nSlot};
    else
    {
        ++held.nCount;
        // A slot of -1 means the load stands in more than one span. It stays so until the last
        // holding is removed, and until then FindFreeCell uses the walk for this load.
        if (held.nSlot != nSlot)
            held.nSlot = -1;
    }
}

void CRackSpanArray::RemoveHolding(CGLElement* pLoad)
{
    std::size_t i = FindHeld(pLoad);
    // A load standing in several places keeps its entry until the last of them is given up.
    if (i == m_Held.size() || --m_Held[i].nCount > 0)
        return;
    // Backward-shift deletion: later entries of the probe run move up, so that no search stops
    // early at the emptied place.
    const std::size_t nMask = m_Held.size() - 1;
    for (std::size_t j = (i + 1) & nMask; m_Held[j].pLoad != nullptr; j = (j + 1) & nMask)
    {
        const std::size_t k = HeldHome(m_Held[j].pLoad);
        // An entry may stay if its home lies after the gap and up to its own place, going round
        // the end of the table. With the gap at 2, an entry at 3 with home 3 stays, while one with
        // home 2 moves into the gap.
        const bool bStays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
        if (bStays)
            continue;
        m_Held[i] = m_Held[j];
        i = j;
    }
    m_Held[i] = CHeldLoad{};
}

// ---- Search ----

int CRackSpanArray::FindFreeCell(CGLElement* pLoad, int* pBank, int* pBay, int* pLevel)
{
    if (pLoad == nullptr || m_Spans.empty())
        return 0;
    // A given bay confines the search to one span per bank and level: the walk is short. A load
    // standing in more than one span, or one whose own bay steers the random and nearest modes,
    // is searched by the walk as well.
    int nHeldSlot = -1;
    // -1 means the load is not held here, a slot number that it stands in one span, and -2 that it
    // stands in several, which the index cannot express.
    if (const std::size_t i = FindHeld(pLoad); i != m_Held.size())
        nHeldSlot = m_Held[i].nSlot >= 0 ? m_Held[i].nSlot : -2;
    const bool bSpanModes = m_nSearchMode == 3 || m_nSearchMode == 4;
    if (*pBay != 0 || nHeldSlot == -2 || (bSpanModes && pLoad->GetBay() != 0))
        return FindFreeCellByWalk(pLoad, pBank, pBay, pLevel);
    return FindFreeCellIndexed(pLoad, nHeldSlot, pBank, pBay, pLevel);
}

// Inlined: the indexed search tries a span in its innermost loop.
[[gnu::always_inline]] inline bool CRackSpanArray::TryNearest(CNearestPick& pick, CRackSpan* pSpan,
                                                              CGLElement* pLoad, int nBank,
                                                              int nLevel, int nGivenBay) const
{
    int y = nGivenBay;
    if (pSpan == nullptr || !pSpan->ChooseBay(pLoad, &y))
        return false;
    // With a given bay, or on a level without preferred places, the first span that accepts the
    // load wins, and true ends the search at once.
    if (nGivenBay != 0 || m_Preferred[static_cast<std::size_t>(nLevel - 1)].empty())
    {
        pick = CNearestPick{true, 0.0f, nBank, y, nLevel};
        return true;
    }
    const float d = PreferredBay(pSpan, pLoad, nLevel, y);
    // On equal scores the span visited first is kept, so the result depends on the order of the
    // caller's loops.
    if (!pick.bHave || d < pick.fScore)
        pick = CNearestPick{true, d, nBank, y, nLevel};
    return false;
}

int CRackSpanArray::FindFreeCellIndexed(CGLElement* pLoad, int nHeldSlot, int* pBank, int* pBay,
                                        int* pLevel)
{
    // Every search below visits the spans in its mode's order as the walk does, but jumps from
    // one candidate row (bank and flagged level) to the next and in a row from one candidate
    // span to the next; each candidate is then tried exactly as the walk tries it. A row that
    // is no candidate has no span that could place the load, so skipping it changes no answer.
    const int gb = *pBank, gl = *pLevel;
    // A bank outside the rack leaves an empty range: bank 5 of 4 gives b0 = 5 and b1 = 4, and no
    // loop over the banks runs.
    const int b0 = std::max(gb ? gb : 1, 1), b1 = std::min(gb ? gb : m_nBanks, m_nBanks);
    const int l0 = std::max(gl ? gl : 1, 1), l1 = std::min(gl ? gl : m_nLevels, m_nLevels);
    if (l0 > l1)
        return 0;
    // The words of the level summaries that hold levels l0..l1.
    const int w0 = (l0 - 1) / 64, w1 = (l1 - 1) / 64;
    const int s1 = m_nSpans;
    auto answer = [&](int b, int y, int l)
    {
        *pBank = b;
        *pBay = y;
        *pLevel = l;
        return 1;
    };
    const int nMode = m_nSearchMode;
    if (nMode >= 0 && nMode <= 2)
    {
        // All spans share one capacity rule, length and number of positions, so the first span
        // speaks for all of them.
        const int n = m_Spans.front()->CapacityFor(pLoad);
        auto tryAt = [&](int b, int s, int p, int l) -> CRackSpan*
        {
            if (!GetLevelFlag(l))
                return nullptr;
            CRackSpan* pSpan = GetSpan(b, s, l);
            return pSpan != nullptr && pSpan->CanPlaceAt(pLoad, p) ? pSpan : nullptr;
        };
        // Mode 0 fills a level of a bank from end to end before it goes to the next level.
        if (nMode == 0)
        {
            for (int b = b0; b <= b1; ++b)
                for (int w = w0; w <= w1; ++w)
                    for (std::uint64_t m = CandidateLevels(b, w, l0, l1, nHeldSlot); m != 0;
                         m &= m - 1)
                    {
                        // The lowest set bit gives the next level, and m &= m - 1 in the loop
                        // header then removes that bit.
                        const int l = w * 64 + std::countr_zero(m) + 1;
                        for (int s = 1; (s = NextCandidateSpan(RowIndex(b, l), s, nHeldSlot)) <= s1;
                             ++s)
                            for (int p = 1; p <= n; ++p)
                                if (CRackSpan* pSpan = tryAt(b, s, p, l))
                                    return answer(b, pSpan->PositionToBay(p), l);
                    }
        }
        else if (nMode == 1)
        {
            for (int b = b0; b <= b1; ++b)
                for (int s = 1; (s = NextCandidateGroup(s, b, b, l0, l1, nHeldSlot)) <= s1; ++s)
                    for (int p = 1; p <= n; ++p)
                        for (int w = w0; w <= w1; ++w)
                            for (std::uint64_t m = CandidateLevels(b, w, l0, l1, nHeldSlot); m != 0;
                                 m &= m - 1)
                            {
                                const int l = w * 64 + std::countr_zero(m) + 1;
                                if (CRackSpan* pSpan = tryAt(b, s, p, l))
                                    return answer(b, pSpan->PositionToBay(p), l);
                            }
        }
        else
        {
            // Mode 2 spreads the loads over the banks: one position is tried in every bank of a
            // level, then on the next level, and only then does the position move on.
            for (int s = 1; (s = NextCandidateGroup(s, b0, b1, l0, l1, nHeldSlot)) <= s1; ++s)
                for (int p = 1; p <= n; ++p)
                    for (int l = l0; l <= l1; ++l)
                        for (int b = b0; b <= b1; ++b)
                            if (CRackSpan* pSpan = tryAt(b, s, p, l))
                                return answer(b, pSpan->PositionToBay(p), l);
        }
        return 0;
    }
    if (nMode == 3)
    {
        m_Candidates.clear();
        for (int l = l0; l <= l1; ++l)
        {
            if (!GetLevelFlag(l))
                continue;
            // Candidates are collected in the same order as in the walk, so the same random number
            // picks the same cell by either route.
            for (int s = 1; (s = NextCandidateGroup(s, b0, b1, l, l, nHeldSlot)) <= s1; ++s)
                for (int b = b0; b <= b1; ++b)
                {
                    CRackSpan* pSpan = GetSpan(b, s, l);
                    int y = 0;
                    if (pSpan != nullptr && pSpan->ChooseBay(pLoad, &y))
                    {
                        m_Candidates.push_back(b);
                        m_Candidates.push_back(y);
                        m_Candidates.push_back(l);
                    }
                }
        }
        int b = 0, y = 0, l = 0;
        if (!DrawCandidate(&b, &y, &l))
            return 0;
        return answer(b, y, l);
    }
    if (nMode == 4)
    {
        CNearestPick pick;
        for (int s = 1; (s = NextCandidateGroup(s, b0, b1, l0, l1, nHeldSlot)) <= s1; ++s)
            for (int b = b0; b <= b1; ++b)
                for (int w = w0; w <= w1; ++w)
                    for (std::uint64_t m = CandidateLevels(b, w, l0, l1, nHeldSlot); m != 0;
                         m &= m - 1)
                    {
                        const int l = w * 64 + std::countr_zero(m) + 1;
                        if (TryNearest(pick, GetSpan(b, s, l), pLoad, b, l, 0))
                            return answer(pick.nBank, pick.nBay, pick.nLevel);
                    }
        return pick.bHave ? answer(pick.nBank, pick.nBay, pick.nLevel) : 0;
    }
    return 0;
}

float CRackSpanArray::PreferredBay(CRackSpan* pSpan, CGLElement* pLoad, int nLevel, int& nBay) const
{
    // The span's first free bay or its last, whichever stands nearer the level's preferred
    // places; answers the chosen bay's score.
    float d = PreferredScore(nLevel, pSpan->GetBayPositionFor(pLoad, nBay));
    int nLast = 0;
    // A last bay equal to the first needs no second score, and on a tie the first bay is kept.
    if (pSpan->LastFreeBay(pLoad, &nLast) && nLast != nBay)
    {
        const float dLast = PreferredScore(nLevel, pSpan->GetBayPositionFor(pLoad, nLast));
        if (dLast < d)
        {
            d = dLast;
            nBay = nLast;
        }
    }
    return d;
}

// Tries every span of the allowed block without the index, in the same loop orders as the indexed
// search. It also serves a given bay, which narrows the block to one span per bank and level.
int CRackSpanArray::FindFreeCellByWalk(CGLElement* pLoad, int* pBank, int* pBay, int* pLevel)
{
    const int gb = *pBank, gy = *pBay, gl = *pLevel;
    const int b0 = gb ? gb : 1, b1 = gb ? gb : m_nBanks;
    const int l0 = gl ? gl : 1, l1 = gl ? gl : m_nLevels;
    const int s0 = gy ? SpanOfBay(gy) : 1, s1 = gy ? SpanOfBay(gy) : m_nSpans;
    auto answer = [&](int b, int y, int l)
    {
        *pBank = b;
        *pBay = y;
        *pLevel = l;
        return 1;
    };
    const int nMode = m_nSearchMode;
    if (nMode >= 0 && nMode <= 2)
    {
        const int n = m_Spans.front()->CapacityFor(pLoad);
        // The position of the given bay within its span: with 3 bays per span, bay 5 is in span 2
        // at position 4 % 3 + 1 = 2, and only that position is tried.
        const int p0 = gy ? (m_nBaysPerSpan > 0 ? (gy - 1) % m_nBaysPerSpan + 1 : gy) : 1;
        const int p1 = gy ? p0 : n;
        auto tryAt = [&](int b, int s, int p, int l) -> CRackSpan*
        {
            if (!GetLevelFlag(l))
                return nullptr;
            CRackSpan* pSpan = GetSpan(b, s, l);
            return pSpan != nullptr && pSpan->CanPlaceAt(pLoad, p) ? pSpan : nullptr;
        };
        if (nMode == 0)
        {
            for (int b = b0; b <= b1; ++b)
                for (int l = l0; l <= l1; ++l)
                    for (int s = s0; s <= s1; ++s)
                        for (int p = p0; p <= p1; ++p)
                            if (CRackSpan* pSpan = tryAt(b, s, p, l))
                                return answer(b, pSpan->PositionToBay(p), l);
        }
        else if (nMode == 1)
        {
            for (int b = b0; b <= b1; ++b)
                for (int s = s0; s <= s1; ++s)
                    for (int p = p0; p <= p1; ++p)
                        for (int l = l0; l <= l1; ++l)
                            if (CRackSpan* pSpan = tryAt(b, s, p, l))
                                return answer(b, pSpan->PositionToBay(p), l);
        }
        else
        {
            for (int s = s0; s <= s1; ++s)
                for (int p = p0; p <= p1; ++p)
                    for (int l = l0; l <= l1; ++l)
                        for (int b = b0; b <= b1; ++b)
                            if (CRackSpan* pSpan = tryAt(b, s, p, l))
                                return answer(b, pSpan->PositionToBay(p), l);
        }
        return 0;
    }
    if (nMode == 3)
    {
        m_Candidates.clear();
        for (int l = l0; l <= l1; ++l)
        {
            if (!GetLevelFlag(l))
                continue;
            for (int s = s0; s <= s1; ++s)
                for (int b = b0; b <= b1; ++b)
                {
                    CRackSpan* pSpan = GetSpan(b, s, l);
                    int y = gy;
                    if (pSpan != nullptr && pSpan->ChooseBay(pLoad, &y))
                    {
                        m_Candidates.push_back(b);
                        m_Candidates.push_back(y);
                        m_Candidates.push_back(l);
                    }
                }
        }
        int b = 0, y = 0, l = 0;
        if (!DrawCandidate(&b, &y, &l))
            return 0;
        return answer(b, y, l);
    }
    if (nMode == 4)
    {
        CNearestPick pick;
        for (int s = s0; s <= s1; ++s)
            for (int b = b0; b <= b1; ++b)
                for (int l = l0; l <= l1; ++l)
                    if (GetLevelFlag(l) && TryNearest(pick, GetSpan(b, s, l), pLoad, b, l, gy))
                        return answer(pick.nBank, pick.nBay, pick.nLevel);
        return pick.bHave ? answer(pick.nBank, pick.nBay, pick.nLevel) : 0;
    }
    return 0;
}

// Takes the load out of the first span that holds it; if it stands in more than one place, the
// others stay occupied.
int CRackSpanArray::RemoveLoad(CGLElement* pLoad)
{
    for (CRackSpan* p : m_Spans)
        if (p->RemoveLoad(pLoad))
            return 1;
    return 0;
}

float CRackSpanArray::GetCellPosition(int nBank, int nBay, int nLevel) const
{
    CRackSpan* p = GetSpan(nBank, SpanOfBay(nBay), nLevel);
    return p ? p->GetBayPosition(nBay) : 0.0f;
}

CGLElement* CRackSpanArray::GetLoadAt(int nBank, int nBay, int nLevel)
{
    if (IsOutOfRange(nBank, nBay, nLevel))
        return nullptr;
    CRackSpan* p = GetSpan(nBank, SpanOfBay(nBay), nLevel);
    return p ? p->GetLoadAtBay(nBay) : nullptr;
}

// A complete address is tested against its span alone, and level flags are not asked. With at
// least one 0 the search takes over and keeps the nonzero coordinates.
int CRackSpanArray::ChooseCell(CGLElement* pLoad, int* pBank, int* pBay, int* pLevel)
{
    if (pLoad == nullptr)
        return 0;
    int b = pLoad->GetBank(), y = pLoad->GetBay(), l = pLoad->GetLevel();
    if (IsOutOfRange(b, y, l))
    {
        TraceRefusal(pLoad, b, y, l);
        return 0;
    }
    if (b != 0 && y != 0 && l != 0)
    {
        CRackSpan* pSpan = GetSpan(b, SpanOfBay(y), l);
        if (pSpan == nullptr)
            return 0;
        int nBay = y;
        if (!pSpan->ChooseBay(pLoad, &nBay))
        {
            TraceRefusal(pLoad, b, y, l);
            return 0;
        }
    }
    else if (!FindFreeCell(pLoad, &b, &y, &l))
        return 0;
    *pBank = b;
    *pBay = y;
    *pLevel = l;
    return 1;
}

float CRackSpanArray::GetCellPositionFor(CGLElement* pLoad, int nBank, int nBay, int nLevel)
{
    CRackSpan* p = GetSpan(nBank, SpanOfBay(nBay), nLevel);
    return pLoad != nullptr && p != nullptr ? p->GetBayPositionFor(pLoad, nBay) : 0.0f;
}

int CRackSpanArray::StoreLoad(CGLElement* pLoad)
{
    int b = 0, y = 0, l = 0;
    if (pLoad == nullptr || !ChooseCell(pLoad, &b, &y, &l))
        return 0;
    CRackSpan* pSpan = GetSpan(b, SpanOfBay(y), l);
    if (pSpan == nullptr)
        return 0;
    // The span stores the load at the bay the search chose, so that the load's own address and
    // the array agree.
    const int nOldBay = pLoad->GetBay();
    // The span reads the bay from the load, so it has to be set before the call; a refusal puts
    // the old bay back. Bank and level are written only after success.
    pLoad->SetBay(y);
    if (!pSpan->StoreLoad(pLoad))
    {
        pLoad->SetBay(nOldBay);
        return 0;
    }
    pLoad->SetBank(b);
    pLoad->SetLevel(l);
    return 1;
}

// The plain mean of the spans' own rates, with an empty span counting as 0: one span at 50 and one
// empty give 25. An array without spans reports 100.
float CRackSpanArray::GetFillRate()
{
    if (m_Spans.empty())
        return 100.0f;
    float fSum = 0.0f;
    for (CRackSpan* p : m_Spans)
        fSum += p->GetFillRate();
    return fSum / static_cast<float>(m_Spans.size());
}

void CRackSpanArray::ClearAll()
{
    for (CRackSpan* p : m_Spans)
        p->ClearAll();
}

void CRackSpanArray::ReserveCell(int nBank, int nBay, int nLevel)
{
    if (CRackSpan* p = GetSpan(nBank, SpanOfBay(nBay), nLevel))
        p->ReserveBay(nBay);
}

void CRackSpanArray::ReleaseCell(int nBank, int nBay, int nLevel)
{
    if (CRackSpan* p = GetSpan(nBank, SpanOfBay(nBay), nLevel))
        p->ReleaseBay(nBay);
}

void CRackSpanArray::CollectLoads(CElementList& list)
{
    for (CRackSpan* p : m_Spans)
        p->CollectLoads(list);
}

// Acts on the span at every level of the bank. Disabling also takes the loads out of the map,
// whereas enabling leaves the contents alone.
void CRackSpanArray::SetSpanEnabled(int nBank, int nSpan, int bEnabled)
{
    for (int l = 1; l <= m_nLevels; ++l)
        if (CRackSpan* p = GetSpan(nBank, nSpan, l))
        {
            p->SetEnabled(bEnabled);
            if (!bEnabled)
                p->ClearAll();
        }
}

// Leaves one empty list per level, so the nearest search takes the first fitting span until places
// are added.
void CRackSpanArray::ResetPreferredPositions()
{
    m_Preferred.assign(static_cast<std::size_t>(m_nLevels), {});
}

void CRackSpanArray::AddPreferredPosition(int nLevel, float fPosition)
{
    // Places add up, duplicates included, until ResetPreferredPositions; a level outside the rack
    // is ignored.
    if (nLevel >= 1 && nLevel <= m_nLevels)
        m_Preferred[static_cast<std::size_t>(nLevel - 1)].push_back(fPosition);
}

int CRackSpanArray::GetPreferredCount(int nLevel) const
{
    return nLevel >= 1 && nLevel <= m_nLevels
               ? static_cast<int>(m_Preferred[static_cast<std::size_t>(nLevel - 1)].size())
               : 0;
}
