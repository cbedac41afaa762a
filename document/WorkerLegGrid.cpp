#include "document/WorkerLegGrid.h"

#include "document/DocumentClients.h"

#include <algorithm>
#include <cmath>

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

// The smallest power of two not below d (d positive and finite).
double PowerOfTwoAbove(double d)
{
    int nExponent = 0;
    const double dMantissa = std::frexp(d, &nExponent); // d = m * 2^e, m in [0.5, 1)
    return dMantissa == 0.5 ? d : std::ldexp(1.0, nExponent);
}
} // namespace

void CWorkerLegGrid::File(const std::vector<CInstructionWorkerClient*>& workers)
{
    const std::size_t n = workers.size();
    m_Entries.resize(n);
    double dMaxReach = 0.0;
    // First the places and the largest reach, which gives the cells' width; until the buckets
    // are known an entry's bucket says whether it has a place (0) or not (-1).
    for (std::size_t i = 0; i < n; ++i)
    {
        SEntry& e = m_Entries[i];
        e.p = workers[i];
        e.p->m_nLegGridSlot = static_cast<int>(i);
        const bool bPlaced = e.p->GetLegPlace(e.x, e.y, e.dReach) && std::isfinite(e.x) &&
                             std::isfinite(e.y) && e.dReach >= 0.0 && std::isfinite(e.dReach);
        e.nBucket = bPlaced ? 0 : -1;
        if (bPlaced)
            dMaxReach = std::max(dMaxReach, e.dReach);
    }
    m_dMaxReach = dMaxReach;
    m_dCell = PowerOfTwoAbove(std::max(2.0 * dMaxReach * REACH_SLACK, MIN_CELL));
    m_dPerCell = 1.0 / m_dCell;
    // About four buckets a worker, so that few cells share one: a leg's test scans the buckets
    // of up to nine cells, and a worker of another cell in one of them costs as much as a
    // neighbour.
    int nBits = 4;
    while ((std::size_t{1} << nBits) < 4 * n)
        ++nBits;
    m_nHashShift = 64 - nBits;
    m_nEveryone = std::int32_t{1} << nBits;
    m_Heads.assign(static_cast<std::size_t>(m_nEveryone) + 1, -1);
    for (std::size_t i = 0; i < n; ++i)
    {
        SEntry& e = m_Entries[i];
        Link(static_cast<std::int32_t>(i), BucketOf(e.nBucket == 0, e.x, e.y));
    }
    m_bFiled = true;
}

void CWorkerLegGrid::Refile(CInstructionWorkerClient* pWorker)
{
    if (!m_bFiled)
        return;
    const int nSlot = pWorker->m_nLegGridSlot;
    if (nSlot < 0 || static_cast<std::size_t>(nSlot) >= m_Entries.size() ||
        m_Entries[static_cast<std::size_t>(nSlot)].p != pWorker)
        return;
    SEntry& e = m_Entries[static_cast<std::size_t>(nSlot)];
    const bool bPlaced = pWorker->GetLegPlace(e.x, e.y, e.dReach) && std::isfinite(e.x) &&
                         std::isfinite(e.y) && e.dReach >= 0.0 && std::isfinite(e.dReach);
    // A reach grown past the cells leaves the legs to be tested against everyone until the next
    // filing (TestLeg refuses them).
    if (bPlaced)
        m_dMaxReach = std::max(m_dMaxReach, e.dReach);
    const std::int32_t nBucket = BucketOf(bPlaced, e.x, e.y);
    if (nBucket == e.nBucket)
        return;
    Unlink(nSlot);
    Link(nSlot, nBucket);
}

// Flattened: the buckets' scans and the cells' numbers are the whole of the test, asked for every
// walker in every sub-step.
[[gnu::flatten]] bool CWorkerLegGrid::TestLeg(const CWorkerLeg& leg, bool& bBlocked) const
{
    // Written so that a reach or an end that is not a number refuses too.
    if (!m_bFiled || !(leg.dReach >= 0.0) || !((leg.dReach + m_dMaxReach) * REACH_SLACK <= m_dCell))
        return false;
    const double u = leg.x2 * m_dPerCell, v = leg.y2 * m_dPerCell;
    if (!(std::fabs(u) < CELL_LIMIT && std::fabs(v) < CELL_LIMIT))
        return false;
    const double fu = std::floor(u), fv = std::floor(v);
    const auto cx = static_cast<std::int64_t>(fu);
    const auto cy = static_cast<std::int64_t>(fv);
    // A neighbour cell is passed over where the end lies so far from the cell's sides that no
    // worker in it could pass the distance test of BucketBlocks: the sides are exact multiples
    // of the power of two, rounding never turns the order of two numbers, so a worker beyond a
    // side is at least as far from the end in the test's own arithmetic as the side is, and its
    // reach is no more than the largest (the margin covers a compiler that fuses a product into
    // a sum). The workers asked are asked as before, in the same order.
    const double dFar = (m_dMaxReach + leg.dReach) * REACH_SLACK;
    const double dFar2 = dFar * dFar * SKIP_MARGIN;
    const double dLeft = leg.x2 - fu * m_dCell, dRight = (fu + 1.0) * m_dCell - leg.x2;
    const double dBelow = leg.y2 - fv * m_dCell, dAbove = (fv + 1.0) * m_dCell - leg.y2;
    const double adX2[3] = {dLeft * dLeft, 0.0, dRight * dRight};
    const double adY2[3] = {dBelow * dBelow, 0.0, dAbove * dAbove};
    // The buckets to scan, chosen without a branch for each cell: which cells are near is as
    // good as random from one walker to the next.
    std::int32_t anBuckets[9];
    int nBuckets = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
        {
            anBuckets[nBuckets] = CellBucket(cx + dx, cy + dy);
            nBuckets += adX2[dx + 1] + adY2[dy + 1] > dFar2 ? 0 : 1;
        }
    bBlocked = true;
    for (int k = 0; k < nBuckets; ++k)
        if (BucketBlocks(anBuckets[k], leg))
            return true;
    bBlocked = EveryoneBlocks(leg);
    return true;
}

std::int32_t CWorkerLegGrid::BucketOf(bool bPlaced, double x, double y) const
{
    const double u = x * m_dPerCell, v = y * m_dPerCell;
    if (!bPlaced || !(std::fabs(u) < CELL_LIMIT && std::fabs(v) < CELL_LIMIT))
        return m_nEveryone;
    return CellBucket(static_cast<std::int64_t>(std::floor(u)),
                      static_cast<std::int64_t>(std::floor(v)));
}

std::int32_t CWorkerLegGrid::CellBucket(std::int64_t cx, std::int64_t cy) const
{
    const std::uint64_t h = static_cast<std::uint64_t>(cx) * 0x9E3779B97F4A7C15ull ^
                            static_cast<std::uint64_t>(cy) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::int32_t>((h * 0xD6E8FEB86659FD93ull) >> m_nHashShift);
}

void CWorkerLegGrid::Link(std::int32_t i, std::int32_t nBucket)
{
    SEntry& e = m_Entries[static_cast<std::size_t>(i)];
    std::int32_t& nHead = m_Heads[static_cast<std::size_t>(nBucket)];
    e.nBucket = nBucket;
    e.nPrev = -1;
    e.nNext = nHead;
    if (nHead >= 0)
        m_Entries[static_cast<std::size_t>(nHead)].nPrev = i;
    nHead = i;
}

void CWorkerLegGrid::Unlink(std::int32_t i)
{
    const SEntry& e = m_Entries[static_cast<std::size_t>(i)];
    if (e.nPrev >= 0)
        m_Entries[static_cast<std::size_t>(e.nPrev)].nNext = e.nNext;
    else
        m_Heads[static_cast<std::size_t>(e.nBucket)] = e.nNext;
    if (e.nNext >= 0)
        m_Entries[static_cast<std::size_t>(e.nNext)].nPrev = e.nPrev;
}

bool CWorkerLegGrid::BucketBlocks(std::int32_t nBucket, const CWorkerLeg& leg) const
{
    // A bucket holds the workers of other cells too, and a cell those too far away: only a
    // worker within its reach and the walker's of the leg's end is asked.
    for (std::int32_t i = m_Heads[static_cast<std::size_t>(nBucket)]; i >= 0;)
    {
        const SEntry& e = m_Entries[static_cast<std::size_t>(i)];
        const double dx = e.x - leg.x2, dy = e.y - leg.y2;
        const double d = (e.dReach + leg.dReach) * REACH_SLACK;
        if (dx * dx + dy * dy <= d * d && e.p->BlocksLeg(leg))
            return true;
        i = e.nNext;
    }
    return false;
}

bool CWorkerLegGrid::EveryoneBlocks(const CWorkerLeg& leg) const
{
    for (std::int32_t i = m_Heads[static_cast<std::size_t>(m_nEveryone)]; i >= 0;)
    {
        const SEntry& e = m_Entries[static_cast<std::size_t>(i)];
        if (e.p->BlocksLeg(leg))
            return true;
        i = e.nNext;
    }
    return false;
}
