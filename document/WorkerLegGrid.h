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
// The cells of a row are hashed into neighbouring buckets, and the places are kept sorted by
// bucket beside one another, each with its reach: a leg's test reads up to three short runs of
// the grid's own array, one for each row, and reads a worker itself only when its place passes
// the distance test. A place that moves into another bucket during the walk is added after the
// sorted ones and chained to its new bucket, and the one it left is marked as left; when that
// room is used up the places are sorted afresh.
//
// The grid is right only while every change of a filed worker's place or reach is told to it
// (Refile) before the next leg is tested: the document files the workers as its step's first
// walk starts, when anything may have moved them, and drops the grid when the step ends.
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
    struct SPlace
    {
        double x = 0.0, y = 0.0, dReach = 0.0; // m, the place and reach it was filed with
        std::int32_t nSlot = -1;               // the worker's slot; -1: the worker moved on
        std::int32_t nNext = -1;               // the next place that moved into the same bucket
    };
    struct SSlot
    {
        CInstructionWorkerClient* p = nullptr;
        std::int32_t nPlace = -1; // the worker's place in m_Places
        std::int32_t nBucket = 0; // the bucket it is filed in
    };
    struct SBucket
    {
        std::int32_t nBegin = 0;  // the first of its sorted places; they end where the next's begin
        std::int32_t nMoved = -1; // the last place that moved into it since the sorting
    };
    // The bucket of a place: that of its cell, or the one of the workers asked about every leg.
    std::int32_t BucketOf(bool bPlaced, double x, double y) const;
    // The bucket of the workers asked about every leg, after the cells' buckets.
    std::int32_t Everyone() const { return static_cast<std::int32_t>(m_nMask + 1); }
    std::uint64_t RowBase(std::int64_t cy) const;
    // Sorts the workers' places by bucket into m_Places from where they lie in from: by slot
    // when bBySlot, else at each slot's nPlace.
    void Sort(const std::vector<SPlace>& from, bool bBySlot);
    bool RowBlocks(std::uint64_t nFirst, int nCells, const CWorkerLeg& leg) const;
    bool RunBlocks(std::int32_t nBegin, std::int32_t nEnd, const CWorkerLeg& leg) const;
    bool MovedBlock(std::int32_t nBucket, const CWorkerLeg& leg) const;
    bool PlaceBlocks(const SPlace& place, const CWorkerLeg& leg) const;
    bool EveryoneBlocks(const CWorkerLeg& leg) const;

    std::vector<SSlot> m_Slots;     // by the worker's slot
    std::vector<SPlace> m_Places;   // sorted by bucket, then the moved ones; the room is fixed
    std::vector<SPlace> m_Spare;    // as large, for sorting
    std::vector<SBucket> m_Buckets; // the cells' buckets, everyone's, then the end of the sorted
    std::int32_t m_nUsed = 0;       // places in m_Places, the moved ones included
    std::uint64_t m_nMask = 0;      // the cells' buckets less one: their count is a power of two
    int m_nHashShift = 64;
    double m_dCell = 1.0;     // m, a power of two
    double m_dPerCell = 1.0;  // 1 / m_dCell, exact
    double m_dMaxReach = 0.0; // m, the largest reach of a worker in a cell
    bool m_bFiled = false;
};
