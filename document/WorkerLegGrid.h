#pragma once

#include <cstdint>
#include <vector>

class CInstructionWorkerClient;
struct CWorkerLeg;

// The workers' places for the test of a walker's next leg against the others. A worker blocks
// a leg only where the leg's end comes within its own reach and the walker's of its place, so
// the places are filed in square cells at least as wide as the two largest reaches, and a leg
// is tested against the workers of the nine cells round its end alone, and of those only
// against the ones whose filed place and reach come up to it. The cells are a power of two
// metres wide, which makes a place's cell exact: two places that close never lie more than one
// cell apart. A worker that cannot tell its place, or stands too far out for its cell to be
// numbered, is asked about every leg.
//
// The grid is right only while every change of a filed worker's place or reach is told to it
// (Refile) before the next leg is tested: the document files the workers as its step walk
// starts, when anything may have moved them, and drops the grid when the walk ends.
class CWorkerLegGrid
{
public:
    // Files every worker afresh. Allocates only for more workers than ever filed before.
    void File(const std::vector<CInstructionWorkerClient*>& workers);
    void Drop() { m_bFiled = false; }
    bool IsFiled() const { return m_bFiled; }
    // The worker's place or reach changed: it goes to its new cell. A worker the grid did not
    // file is left alone.
    void Refile(CInstructionWorkerClient* pWorker);
    // Whether one of the filed workers blocks the leg, in bBlocked; false when the grid cannot
    // tell (nothing filed, or the leg reaches beyond the cells or lies too far out): the caller
    // then asks every worker.
    bool TestLeg(const CWorkerLeg& leg, bool& bBlocked) const;

private:
    struct SEntry
    {
        CInstructionWorkerClient* p = nullptr;
        double x = 0.0, y = 0.0, dReach = 0.0; // m, the place and reach it was filed with
        std::int32_t nBucket = 0;              // the bucket it is linked into
        std::int32_t nPrev = -1, nNext = -1;
    };
    // The bucket of a place: that of its cell, or the one of the workers asked about every leg.
    std::int32_t BucketOf(bool bPlaced, double x, double y) const;
    std::int32_t CellBucket(std::int64_t cx, std::int64_t cy) const;
    void Link(std::int32_t i, std::int32_t nBucket);
    void Unlink(std::int32_t i);
    bool BucketBlocks(std::int32_t nBucket, const CWorkerLeg& leg) const;
    bool EveryoneBlocks(const CWorkerLeg& leg) const;

    std::vector<SEntry> m_Entries;     // by the worker's slot
    std::vector<std::int32_t> m_Heads; // cells hashed into buckets; the last: everyone's
    int m_nHashShift = 64;
    std::int32_t m_nEveryone = 0; // the bucket of the workers asked about every leg
    double m_dCell = 1.0;         // m, a power of two
    double m_dPerCell = 1.0;      // 1 / m_dCell, exact
    double m_dMaxReach = 0.0;     // m, the largest reach of a worker in a cell
    bool m_bFiled = false;
};
