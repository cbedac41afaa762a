#include "document/WorkerLegGrid.h"

#include "document/DocumentClients.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Safeguards.h"

namespace
{
// What the reaches are taken larger by before they are held against the cells, for the rounding
// of the test's own arithmetic.
constexpr double REACH_SLACK = 1.0 + 1e-6;
// How much further than the largest reaches a neighbour cell must lie for the test to pass it
// over: a few roundings more than the distance test's own.
constexpr double SKIP_MARGIN = 1.0 + 1e-9;
// The narrowest cell (m): reaches of nothing would otherwise make cells of nothing.
constexpr double MIN_CELL = 1.0 / 1024.0;
// Cell numbers stay below this, far inside what the hashing's arithmetic holds.
constexpr double CELL_LIMIT = 1099511627776.0; // 2^40
// How many workers ahead the filing fetches a worker.
constexpr std::size_t FILE_AHEAD = 8;

// The smallest power of two not below d (d positive and finite).
double PowerOfTwoAbove(double d)
{
    int nExponent = 0;
    const double dMantissa = std::frexp(d, &nExponent); // d = m * 2^e, m in [0.5, 1)
    return dMantissa == 0.5 ? d : std::ldexp(1.0, nExponent);
}

// The cell number of u, floor(u) exactly, for |u| below CELL_LIMIT: without a call to the
// library, which the test would make twice a leg.
std::int64_t CellOf(double u)
{
    const auto n = static_cast<std::int64_t>(u); // towards zero, exact in this range
    return static_cast<double>(n) > u ? n - 1 : n;
}

bool ReadPlace(CInstructionWorkerClient* pWorker, double& x, double& y, double& dReach)
{
    return pWorker->GetLegPlace(x, y, dReach) && std::isfinite(x) && std::isfinite(y) &&
           dReach >= 0.0 && std::isfinite(dReach);
}
} // namespace

void CWorkerLegGrid::File(const std::vector<CInstructionWorkerClient*>& workers)
{
    const std::size_t n = workers.size();
    // Room for the moves into other buckets of half the workers before a new sorting: most
    // sub-steps move fewer across the cells' sides, and a sorting costs about a filing.
    const std::size_t nRoom = n + n / 2 + 16;
    if (m_Places.size() < nRoom)
    {
        m_Places.resize(nRoom);
        m_Spare.resize(nRoom);
    }
    m_Slots.resize(n);
    double dMaxReach = 0.0;
    // First the places, by slot in the spare room, and the largest reach, which gives the cells'
    // width; until the buckets are known a place's chain says whether it is placed (0) or not.
    for (std::size_t i = 0; i < n; ++i)
    {
        // Each worker is read here for the first time in the sub-step: the next ones are fetched
        // while this one is read.
        if (i + FILE_AHEAD < n)
            qmem::Prefetch(workers[i + FILE_AHEAD]);
        CInstructionWorkerClient* p = workers[i];
        m_Slots[i].p = p;
        p->m_nLegGridSlot = static_cast<int>(i);
        SPlace& e = m_Spare[i];
        const bool bPlaced = ReadPlace(p, e.x, e.y, e.dReach);
        e.nNext = bPlaced ? 0 : -1;
        if (bPlaced)
            dMaxReach = std::max(dMaxReach, e.dReach);
    }
    m_dMaxReach = dMaxReach;
    m_dCell = PowerOfTwoAbove(std::max(2.0 * dMaxReach * REACH_SLACK, MIN_CELL));
    m_dPerCell = 1.0 / m_dCell;
    // About four buckets a worker, so that few cells share one: a leg's test scans the buckets
    // of up to nine cells, and a worker of another cell in one of them costs a distance test.
    int nBits = 4;
    while ((std::size_t{1} << nBits) < 4 * n)
        ++nBits;
    m_nHashShift = 64 - nBits;
    m_nMask = (std::uint64_t{1} << nBits) - 1;
    for (std::size_t i = 0; i < n; ++i)
    {
        const SPlace& e = m_Spare[i];
        m_Slots[i].nBucket = BucketOf(e.nNext == 0, e.x, e.y);
    }
    Sort(m_Spare, true);
    m_bFiled = true;
}

void CWorkerLegGrid::Sort(const std::vector<SPlace>& from, bool bBySlot)
{
    // Counted into the buckets' begins, which then hold their ends, and placed from the last
    // slot down, so that a bucket's places stay in the order of the slots.
    m_Buckets.assign(static_cast<std::size_t>(Everyone()) + 2, SBucket{});
    for (const SSlot& s : m_Slots)
        ++m_Buckets[static_cast<std::size_t>(s.nBucket)].nBegin;
    std::int32_t nSum = 0;
    for (SBucket& b : m_Buckets)
    {
        nSum += b.nBegin;
        b.nBegin = nSum;
    }
    for (std::size_t i = m_Slots.size(); i-- > 0;)
    {
        SSlot& s = m_Slots[i];
        const std::int32_t nPlace = --m_Buckets[static_cast<std::size_t>(s.nBucket)].nBegin;
        SPlace& e = m_Places[static_cast<std::size_t>(nPlace)];
        e = from[bBySlot ? i : static_cast<std::size_t>(s.nPlace)];
        e.nSlot = static_cast<std::int32_t>(i);
        e.nNext = -1;
        s.nPlace = nPlace;
    }
    m_nUsed = static_cast<std::int32_t>(m_Slots.size());
}

void CWorkerLegGrid::Refile(CInstructionWorkerClient* pWorker)
{
    if (!m_bFiled)
        return;
    const int nSlot = pWorker->m_nLegGridSlot;
    if (nSlot < 0 || static_cast<std::size_t>(nSlot) >= m_Slots.size() ||
        m_Slots[static_cast<std::size_t>(nSlot)].p != pWorker)
        return;
    SSlot& s = m_Slots[static_cast<std::size_t>(nSlot)];
    double x = 0.0, y = 0.0, dReach = 0.0;
    const bool bPlaced = ReadPlace(pWorker, x, y, dReach);
    // Most workers told of are where they were filed (one that rests, one at work in place).
    if (const SPlace& e = m_Places[static_cast<std::size_t>(s.nPlace)];
        bPlaced && s.nBucket != Everyone() && x == e.x && y == e.y && dReach == e.dReach)
        return;
    // A reach grown past the cells leaves the legs to be tested against everyone until the next
    // filing (TestLeg refuses them).
    if (bPlaced)
        m_dMaxReach = std::max(m_dMaxReach, dReach);
    const std::int32_t nBucket = BucketOf(bPlaced, x, y);
    if (nBucket != s.nBucket)
    {
        if (static_cast<std::size_t>(m_nUsed) == m_Places.size())
        {
            m_Places.swap(m_Spare);
            Sort(m_Spare, false);
        }
        SPlace& left = m_Places[static_cast<std::size_t>(s.nPlace)];
        left.nSlot = -1;
        left.x = left.y = std::numeric_limits<double>::quiet_NaN(); // fails every distance test
        s.nPlace = m_nUsed++;
        s.nBucket = nBucket;
        SPlace& e = m_Places[static_cast<std::size_t>(s.nPlace)];
        e.nSlot = nSlot;
        std::int32_t& nMoved = m_Buckets[static_cast<std::size_t>(nBucket)].nMoved;
        e.nNext = nMoved;
        nMoved = s.nPlace;
    }
    SPlace& e = m_Places[static_cast<std::size_t>(s.nPlace)];
    e.x = x;
    e.y = y;
    e.dReach = dReach;
}

// Flattened: the rows' scans and the cells' numbers are the whole of the test, asked for every
// walker in every sub-step.
[[gnu::flatten]] bool CWorkerLegGrid::TestLeg(const CWorkerLeg& leg, bool& bBlocked) const
{
    // Written so that a reach or an end that is not a number refuses too.
    if (!m_bFiled || !(leg.dReach >= 0.0) || !((leg.dReach + m_dMaxReach) * REACH_SLACK <= m_dCell))
        return false;
    const double u = leg.x2 * m_dPerCell, v = leg.y2 * m_dPerCell;
    if (!(std::fabs(u) < CELL_LIMIT && std::fabs(v) < CELL_LIMIT))
        return false;
    const std::int64_t cx = CellOf(u), cy = CellOf(v);
    const auto fu = static_cast<double>(cx), fv = static_cast<double>(cy);
    // A neighbour cell is passed over where the end lies so far from the cell's sides that no
    // worker in it could pass the distance test of RunBlocks: the sides are exact multiples
    // of the power of two, rounding never turns the order of two numbers, so a worker beyond a
    // side is at least as far from the end in the test's own arithmetic as the side is, and its
    // reach is no more than the largest (the margin covers a compiler that fuses a product into
    // a sum). A row's cells passed over are at its ends, a row's middle cell is passed over only
    // with the whole row.
    const double dFar = (m_dMaxReach + leg.dReach) * REACH_SLACK;
    const double dFar2 = dFar * dFar * SKIP_MARGIN;
    const double dLeft = leg.x2 - fu * m_dCell, dRight = (fu + 1.0) * m_dCell - leg.x2;
    const double dBelow = leg.y2 - fv * m_dCell, dAbove = (fv + 1.0) * m_dCell - leg.y2;
    const double dLeft2 = dLeft * dLeft, dRight2 = dRight * dRight;
    const double adY2[3] = {dBelow * dBelow, 0.0, dAbove * dAbove};
    bBlocked = true;
    for (int dy = -1; dy <= 1; ++dy)
    {
        const double dY2 = adY2[dy + 1];
        if (dY2 > dFar2)
            continue;
        const int nFrom = dLeft2 + dY2 > dFar2 ? 0 : -1;
        const int nTo = dRight2 + dY2 > dFar2 ? 0 : 1;
        const std::uint64_t nFirst = RowBase(cy + dy) + static_cast<std::uint64_t>(cx + nFrom);
        if (RowBlocks(nFirst & m_nMask, nTo - nFrom + 1, leg))
            return true;
    }
    bBlocked = EveryoneBlocks(leg);
    return true;
}

std::int32_t CWorkerLegGrid::BucketOf(bool bPlaced, double x, double y) const
{
    const double u = x * m_dPerCell, v = y * m_dPerCell;
    if (!bPlaced || !(std::fabs(u) < CELL_LIMIT && std::fabs(v) < CELL_LIMIT))
        return Everyone();
    return static_cast<std::int32_t>((RowBase(CellOf(v)) + static_cast<std::uint64_t>(CellOf(u))) &
                                     m_nMask);
}

// Where a row's cells begin among the buckets: the cells of a row follow one another, so that
// a leg's neighbours in a row lie in one run of the sorted places.
std::uint64_t CWorkerLegGrid::RowBase(std::int64_t cy) const
{
    return (static_cast<std::uint64_t>(cy) * 0x9E3779B97F4A7C15ull) >> m_nHashShift;
}

bool CWorkerLegGrid::RowBlocks(std::uint64_t nFirst, int nCells, const CWorkerLeg& leg) const
{
    // A bucket holds the workers of other cells too, and a cell those too far away: only a
    // worker within its reach and the walker's of the leg's end is asked. The row's buckets
    // may run past the last one round to the first.
    const std::uint64_t nEnd = nFirst + static_cast<std::uint64_t>(nCells);
    const std::int32_t nBegin = m_Buckets[nFirst].nBegin;
    if (nEnd <= m_nMask + 1)
    {
        if (RunBlocks(nBegin, m_Buckets[nEnd].nBegin, leg))
            return true;
    }
    else if (RunBlocks(nBegin, m_Buckets[m_nMask + 1].nBegin, leg) ||
             RunBlocks(m_Buckets[0].nBegin, m_Buckets[nEnd & m_nMask].nBegin, leg))
        return true;
    for (int k = 0; k < nCells; ++k)
        if (MovedBlock(
                static_cast<std::int32_t>((nFirst + static_cast<std::uint64_t>(k)) & m_nMask), leg))
            return true;
    return false;
}

bool CWorkerLegGrid::RunBlocks(std::int32_t nBegin, std::int32_t nEnd, const CWorkerLeg& leg) const
{
    for (std::int32_t i = nBegin; i < nEnd; ++i)
        if (PlaceBlocks(m_Places[static_cast<std::size_t>(i)], leg))
            return true;
    return false;
}

bool CWorkerLegGrid::MovedBlock(std::int32_t nBucket, const CWorkerLeg& leg) const
{
    for (std::int32_t i = m_Buckets[static_cast<std::size_t>(nBucket)].nMoved; i >= 0;)
    {
        const SPlace& e = m_Places[static_cast<std::size_t>(i)];
        if (PlaceBlocks(e, leg))
            return true;
        i = e.nNext;
    }
    return false;
}

bool CWorkerLegGrid::PlaceBlocks(const SPlace& e, const CWorkerLeg& leg) const
{
    const double dx = e.x - leg.x2, dy = e.y - leg.y2;
    const double d = (e.dReach + leg.dReach) * REACH_SLACK;
    return dx * dx + dy * dy <= d * d && e.nSlot >= 0 &&
           m_Slots[static_cast<std::size_t>(e.nSlot)].p->BlocksLeg(leg);
}

bool CWorkerLegGrid::EveryoneBlocks(const CWorkerLeg& leg) const
{
    auto blocks = [&](const SPlace& e)
    { return e.nSlot >= 0 && m_Slots[static_cast<std::size_t>(e.nSlot)].p->BlocksLeg(leg); };
    const std::size_t nEveryone = static_cast<std::size_t>(Everyone());
    for (std::int32_t i = m_Buckets[nEveryone].nBegin; i < m_Buckets[nEveryone + 1].nBegin; ++i)
        if (blocks(m_Places[static_cast<std::size_t>(i)]))
            return true;
    for (std::int32_t i = m_Buckets[nEveryone].nMoved; i >= 0;)
    {
        const SPlace& e = m_Places[static_cast<std::size_t>(i)];
        if (blocks(e))
            return true;
        i = e.nNext;
    }
    return false;
}
