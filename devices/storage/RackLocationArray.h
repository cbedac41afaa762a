#pragma once

#include "elements/GLElement.h"
#include "platform/Object.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// An occupancy map of a block of rack cells addressed by bank, bay and level (each from 1). It
// records which load stands in which cell and which cells are reserved for a load on its way,
// and chooses a cell for a new load. In every search input a coordinate of 0 means "free to
// choose"; a non-zero one is held fixed. The arrays hold non-owning load pointers and are never
// written to the model file: their owner rebuilds them from its settings and removes a load
// from them before the load leaves the model.
class CRackLocationArray : public CObject
{
    DECLARE_DYNAMIC(CRackLocationArray)
public:
    CRackLocationArray() = default;
    CRackLocationArray(const CRackLocationArray&) = delete;
    CRackLocationArray& operator=(const CRackLocationArray&) = delete;

    virtual int NearestFreeCell(CGLElement* pLoad, int* pBank, int* pBay, int* pLevel) = 0;
    virtual int FindFreeCell(CGLElement* pLoad, int* pBank, int* pBay, int* pLevel) = 0;
    virtual void SetSearchOrder(int nOuter, int nMiddle, int nInner) = 0;
    virtual int RemoveLoad(CGLElement* pLoad) = 0;
    virtual float GetCellPosition(int nBank, int nBay, int nLevel) const = 0;
    virtual CGLElement* GetLoadAt(int nBank, int nBay, int nLevel) = 0;
    virtual int ChooseCell(CGLElement* pLoad, int* pBank, int* pBay, int* pLevel) = 0;
    virtual float GetCellPositionFor(CGLElement* pLoad, int nBank, int nBay, int nLevel) = 0;
    virtual int StoreLoad(CGLElement* pLoad) = 0;
    virtual float GetFillRate() = 0;
    virtual void ClearAll() = 0;
    // Stores every load of the list; a load that finds no cell is traced and handed to the
    // owner's document for removal at the end of the step.
    virtual void StoreAll(const CElementList& loads);
    virtual void ReserveCell(int nBank, int nBay, int nLevel) = 0;
    virtual void ReleaseCell(int nBank, int nBay, int nLevel) = 0;
    virtual void RandomizeStartCell() = 0;
    virtual void AdvanceStartCell(int nBank, int nBay, int nLevel) = 0;

protected:
    explicit CRackLocationArray(CGLElement* pOwner) : m_pOwner(pOwner) {}
    // The refusal of a load's own cell, traced when the array has an owner.
    void TraceRefusal(CGLElement* pLoad, int nBank, int nBay, int nLevel);

    CGLElement* m_pOwner = nullptr;
};

// One load per cell; the search runs in a configurable axis order from a moving start cell and
// wraps around to the first cell.
class CSimpleRackLocationArray : public CRackLocationArray
{
    DECLARE_DYNAMIC(CSimpleRackLocationArray)
public:
    CSimpleRackLocationArray(CGLElement* pOwner, int nBanks, int nBays, int nLevels,
                             float fCellPitch);

    int NearestFreeCell(CGLElement* pLoad, int* pBank, int* pBay, int* pLevel) override;
    int FindFreeCell(CGLElement* pLoad, int* pBank, int* pBay, int* pLevel) override;
    void SetSearchOrder(int nOuter, int nMiddle, int nInner) override;
    int RemoveLoad(CGLElement* pLoad) override;
    float GetCellPosition(int nBank, int nBay, int nLevel) const override;
    CGLElement* GetLoadAt(int nBank, int nBay, int nLevel) override;
    int ChooseCell(CGLElement* pLoad, int* pBank, int* pBay, int* pLevel) override;
    float GetCellPositionFor(CGLElement* pLoad, int nBank, int nBay, int nLevel) override;
    int StoreLoad(CGLElement* pLoad) override;
    float GetFillRate() override;
    void ClearAll() override;
    void ReserveCell(int nBank, int nBay, int nLevel) override;
    void ReleaseCell(int nBank, int nBay, int nLevel) override;
    void RandomizeStartCell() override;
    void AdvanceStartCell(int nBank, int nBay, int nLevel) override;

    void GetStartCell(int* pBank, int* pBay, int* pLevel) const;
    void SetStartCell(int nBank, int nBay, int nLevel);

private:
    // -1 when the address is outside the block.
    int IndexOf(int nBank, int nBay, int nLevel) const;
    int IsFree(int nBank, int nBay, int nLevel) const;
    void ClampStartCell();

    float m_fCellPitch = 0.0f; // m, width of one bay
    int m_nBanks = 0;
    int m_nBays = 0;
    int m_nLevels = 0;
    int m_Order[3] = {0, 1, 2}; // axes outer to inner: 0 bank, 1 bay, 2 level
    std::vector<CGLElement*> m_Cells;
    std::vector<unsigned int> m_Reserved;
    int m_Start[3] = {1, 1, 1}; // bank, bay, level
};

// How many loads of a given length a span holds: span length / (load length + 0.1), kept
// between a minimum and a maximum.
class CSpanCapacityRule
{
public:
    CSpanCapacityRule(float fSpanLength, int nMinimum, int nMaximum);
    virtual ~CSpanCapacityRule() = default;
    virtual int CapacityFor(CGLElement* pLoad);

    float m_fSpanLength = 0.0f; // m
    int m_nMinimum = 0;
    int m_nMaximum = 0;

private:
    // The answer for the last length asked (the settings above stay as constructed): a search
    // asks for the same load at every place it tries, and the quotient costs more than the rest
    // of a try. No length equals the first value.
    float m_fLastLength = std::numeric_limits<float>::quiet_NaN(); // m
    int m_nLastCapacity = 0;
};

// A run of consecutive bays of one bank and level that holds as many loads as the current load
// size allows: the first load fixes the number of positions until the span is empty again.
class CRackSpanArray;

class CRackSpan
{
public:
    CRackSpan() = default;
    virtual ~CRackSpan() = default;
    CRackSpan(const CRackSpan&) = delete;
    CRackSpan& operator=(const CRackSpan&) = delete;

    virtual int BayToPosition(int nBay) const { return nBay - m_nFirstBay + 1; }
    virtual int PositionToBay(int nPosition) const { return m_nFirstBay + nPosition - 1; }
    virtual int CapacityFor(CGLElement* pLoad);
    virtual int FirstFreeBay(CGLElement* pLoad, int* pBay);
    virtual int LastFreeBay(CGLElement* pLoad, int* pBay);
    virtual int RemoveLoad(CGLElement* pLoad);
    virtual CGLElement* GetLoadAtBay(int nBay);
    virtual float GetBayPosition(int nBay);
    virtual int ChooseBay(CGLElement* pLoad, int* pBay);
    virtual int CanPlaceAt(CGLElement* pLoad, int nPosition);
    virtual float GetBayPositionFor(CGLElement* pLoad, int nBay);
    virtual int StoreLoad(CGLElement* pLoad);
    virtual int GetFirstBay() const { return m_nFirstBay; }
    virtual void SetFirstBay(int nBay) { m_nFirstBay = nBay; }
    virtual void Init(int nFirstBay, int nPositions, float fStartOffset, float fLength,
                      CSpanCapacityRule* pRule);
    virtual float GetFillRate();
    virtual void ClearAll();
    virtual void ReserveBay(int nBay);
    virtual void ReleaseBay(int nBay);
    virtual void CollectLoads(CElementList& list);

    int IsEnabled() const { return m_bEnabled; }
    void SetEnabled(int bEnabled);
    int GetCapacityInUse() const { return m_nCapacityInUse; }
    int GetOccupied() const { return m_nOccupied; }
    int GetPositionCount() const { return m_nPositions; }

private:
    int CanAccept(CGLElement* pLoad, int nBay);
    float PositionOf(int nCapacity, int nPosition) const;
    void Recount();
    // The span tells the array that holds it of every change of its loads and state, so that the
    // array's index of open spans and of held loads stays in step with the spans.
    friend class CRackSpanArray;
    void TellLoadEntered(CGLElement* pLoad);
    void TellLoadLeft(CGLElement* pLoad);
    void TellChanged();

    CRackSpanArray* m_pArray = nullptr;   // the array holding the span, or null
    int m_nSlot = -1;                     // the span's place in the array
    CSpanCapacityRule* m_pRule = nullptr; // shared, not owned
    int m_bEnabled = 1;
    int m_nFirstBay = 1;
    int m_nPositions = 0;
    float m_fStartOffset = 0.0f; // m along the row
    float m_fLength = 0.0f;      // m
    int m_nCapacityInUse = 0;
    int m_nOccupied = 0;
    std::vector<CGLElement*> m_Loads;
    std::vector<unsigned int> m_Reserved;
};

// Every bank, level and span of a rack block as a CRackSpan; searched by one of five modes:
// 0, 1, 2 ordered scans, 3 random, 4 nearest to the level's preferred positions.
class CRackSpanArray : public CRackLocationArray
{
    DECLARE_DYNAMIC(CRackSpanArray)
public:
    CRackSpanArray(CGLElement* pOwner, int nBanks, int nSpans, int nLevels, int nBaysPerSpan,
                   float fStartOffset, float fSpanLength, CSpanCapacityRule* pRule);
    ~CRackSpanArray() override;

    // A span array has no nearest-cell search and no search order: spans choose by their mode.
    int NearestFreeCell(CGLElement*, int*, int*, int*) override { return 0; }
    int FindFreeCell(CGLElement* pLoad, int* pBank, int* pBay, int* pLevel) override;
    void SetSearchOrder(int, int, int) override {}
    int RemoveLoad(CGLElement* pLoad) override;
    float GetCellPosition(int nBank, int nBay, int nLevel) const override;
    CGLElement* GetLoadAt(int nBank, int nBay, int nLevel) override;
    int ChooseCell(CGLElement* pLoad, int* pBank, int* pBay, int* pLevel) override;
    float GetCellPositionFor(CGLElement* pLoad, int nBank, int nBay, int nLevel) override;
    int StoreLoad(CGLElement* pLoad) override;
    float GetFillRate() override;
    void ClearAll() override;
    void ReserveCell(int nBank, int nBay, int nLevel) override;
    void ReleaseCell(int nBank, int nBay, int nLevel) override;
    // No start cell either: each mode's search begins at its own first place.
    void RandomizeStartCell() override {}
    void AdvanceStartCell(int, int, int) override {}
    virtual void CollectLoads(CElementList& list);

    void SetSpanEnabled(int nBank, int nSpan, int bEnabled);
    void ResetPreferredPositions();
    void AddPreferredPosition(int nLevel, float fPosition);
    int GetPreferredCount(int nLevel) const;
    void SetSearchMode(int nMode) { m_nSearchMode = nMode; }
    int GetSearchMode() const { return m_nSearchMode; }
    // Levels outside 1..level count are ignored.
    void SetLevelFlag(int nLevel, int nFlag);
    int GetLevelFlag(int nLevel) const;
    // Null for an address outside the block.
    CRackSpan* GetSpan(int nBank, int nSpan, int nLevel) const;
    int SpanOfBay(int nBay) const;
    int GetBayCount() const { return m_nBaysPerSpan * m_nSpans; }

private:
    friend class CRackSpan;
    int IsOutOfRange(int nBank, int nBay, int nLevel) const;
    float PreferredScore(int nLevel, float fPosition) const;
    float PreferredBay(CRackSpan* pSpan, CGLElement* pLoad, int nLevel, int& nBay) const;
    // The nearest mode's pick among the spans it tries in its order.
    struct CNearestPick
    {
        bool bHave = false;
        float fScore = 0.0f;
        int nBank = 0, nBay = 0, nLevel = 0;
    };
    // Tries a span (null for none) of the nearest mode with the given bay (0 for the span's
    // choice): true when its bay is the answer at once (a given bay or a level without preferred
    // places), which pick then holds; otherwise pick keeps the nearest bay so far.
    bool TryNearest(CNearestPick& pick, CRackSpan* pSpan, CGLElement* pLoad, int nBank, int nLevel,
                    int nGivenBay) const;
    // The search that walks every cell of its order; the indexed search below gives the same
    // answer without walking past taken cells.
    int FindFreeCellByWalk(CGLElement* pLoad, int* pBank, int* pBay, int* pLevel);
    int FindFreeCellIndexed(CGLElement* pLoad, int nHeldSlot, int* pBank, int* pBay, int* pLevel);

    // ---- Index of open spans and held loads ----
    // A span is open when it is enabled and empty or has a position left below its capacity in
    // use: only an open span, or a span holding the searching load itself, can take a load. The
    // bits of a row (one bank and level) are set for its open spans, span 1 in bit 0.
    int RowOf(int nSlot) const
    {
        return nSlot / (m_nBanks * m_nSpans) * m_nBanks + nSlot % m_nBanks;
    }
    int SpanOfSlot(int nSlot) const { return nSlot / m_nBanks % m_nSpans + 1; }
    int RowIndex(int nBank, int nLevel) const { return (nLevel - 1) * m_nBanks + (nBank - 1); }
    void UpdateOpenBit(int nSlot);
    // The first span from nSpan on (1-based) in the row that is open or holds the searching
    // load (nHeldSlot, -1 for none); past the last span when there is none.
    int NextCandidateSpan(int nRow, int nSpan, int nHeldSlot) const;
    // The candidate levels of a bank between nFirst and nLast among levels 64w+1..64w+64, level
    // 64w+1 in bit 0: the flagged levels whose row has an open span or holds the searching load.
    // A full row thus costs the search nothing.
    std::uint64_t CandidateLevels(int nBank, int w, int nFirst, int nLast, int nHeldSlot) const
    {
        std::uint64_t word = m_OpenRows[static_cast<std::size_t>((nBank - 1) * m_nLevelWords + w)];
        if (nHeldSlot >= 0 && nHeldSlot % m_nBanks + 1 == nBank)
            if (const int l = nHeldSlot / (m_nBanks * m_nSpans); l / 64 == w)
                word |= std::uint64_t{1} << (l % 64);
        word &= m_LevelMask[static_cast<std::size_t>(w)];
        if ((nFirst - 1) / 64 == w)
            word &= ~std::uint64_t{0} << ((nFirst - 1) % 64);
        if ((nLast - 1) / 64 == w)
            word &= ~std::uint64_t{0} >> (63 - (nLast - 1) % 64);
        return word;
    }
    // The first span from nSpan on that is a candidate in any candidate row of the banks and
    // levels given; past the last span when there is none.
    int NextCandidateGroup(int nSpan, int nFirstBank, int nLastBank, int nFirstLevel,
                           int nLastLevel, int nHeldSlot) const;
    // Where a load is held: its span, or -1 when it stands in more than one span.
    struct CHeldLoad
    {
        const CGLElement* pLoad = nullptr;
        int nCount = 0;
        int nSlot = -1;
    };
    std::size_t HeldHome(const CGLElement* pLoad) const;
    std::size_t FindHeld(const CGLElement* pLoad) const; // m_Held.size() when absent
    void AddHolding(CGLElement* pLoad, int nSlot);
    void RemoveHolding(CGLElement* pLoad);

    CSpanCapacityRule* m_pRule = nullptr; // not owned
    int m_nBanks = 0;
    int m_nSpans = 0;
    int m_nLevels = 0;
    int m_nBaysPerSpan = 0;
    float m_fStartOffset = 0.0f; // m
    float m_fSpanLength = 0.0f;  // m
    int m_nSearchMode = 0;
    std::vector<CRackSpan*> m_Spans; // owned
    std::vector<std::uint8_t> m_LevelFlags;
    std::vector<std::vector<float>> m_Preferred;
    // Draws one of m_Candidates (false when there are none).
    bool DrawCandidate(int* pBank, int* pBay, int* pLevel);
    // Candidates of the random mode, kept to spare an allocation per search.
    std::vector<int> m_Candidates;
    int m_nRowWords = 0;               // 64-bit words per row of open bits
    std::vector<std::uint64_t> m_Open; // rows of open bits
    std::vector<int> m_OpenCount;      // open spans per row
    // Per bank, a bit per level (level 1 in bit 0) for the rows with an open span, and a bit
    // per flagged level, m_nLevelWords words each.
    int m_nLevelWords = 0;
    std::vector<std::uint64_t> m_OpenRows;
    std::vector<std::uint64_t> m_LevelMask;
    std::vector<CHeldLoad> m_Held; // open addressing, sized for every position at once
};
