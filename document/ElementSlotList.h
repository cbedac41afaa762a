#pragma once

#include "elements/ElementDocServices.h"
#include "platform/OpenTable.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class CGLElement;

// An index from element to slot. Never reads the elements, so an element that no longer exists
// may still be asked for. Beside its slot an entry keeps a number that the list owning the index
// gives the element (the named list's place of its keys), so that one look-up serves both.
class CSlotIndex
{
public:
    struct SEntry
    {
        const CGLElement* p = nullptr;
        std::uint32_t nSlot = 0;
        std::uint32_t nTag = 0;
        std::uint64_t Hash() const { return reinterpret_cast<std::uintptr_t>(p); }
        static constexpr bool KEYS_IN_RUNS = false;
    };

    std::size_t Count() const { return m_Table.Count(); }
    // The entry of p, or null when p is not indexed.
    const SEntry* Find(const CGLElement* p) const;
    void Set(const CGLElement* p, std::size_t nSlot); // adds p or changes its slot
    // False, and nothing, when p is there.
    bool Add(const CGLElement* p, std::size_t nSlot, std::uint32_t nTag = 0);
    bool Erase(const CGLElement* p, SEntry* pErased = nullptr); // gives p's entry
    // Erases the entry Find gave while Changes() answered the same.
    void EraseFound(const SEntry* pEntry) { m_Table.Erase(const_cast<SEntry*>(pEntry)); }
    std::uint64_t Changes() const { return m_Table.Changes(); } // see COpenTable::Changes
    // Whether renumbering every slot by one pass over the table costs less than a look-up for
    // each element: the table is not mostly empty.
    bool IsDense() const { return m_Table.Count() * 8 >= m_Table.Capacity(); }
    // Every entry's slot becomes aNewSlot[its slot], in one pass over the table.
    void Renumber(const std::vector<std::uint32_t>& aNewSlot);
    void Clear() { m_Table.Empty(); } // keeps its room, as the list's slots do
    void Reserve(std::size_t nMore) { m_Table.Reserve(m_Table.Count() + nMore); }
    void Prefetch(const CGLElement* p) const // where a look-up of p starts
    {
        m_Table.PrefetchHome(reinterpret_cast<std::uintptr_t>(p));
    }

private:
    SEntry* EntryOf(const CGLElement* p)
    {
        return m_Table.Find(reinterpret_cast<std::uintptr_t>(p),
                            [p](const SEntry& e) { return e.p == p; });
    }

    COpenTable<SEntry> m_Table;
};

// An ordered list of elements with constant-time membership and removal. A removed entry leaves
// a hole (null) that iterations skip, so an element may leave the list while the list is being
// walked by index; holes are squeezed out only while nobody walks the list. Order is the order
// of insertion, never pointer order.
class CElementSlotList
{
public:
    // Walks in progress hold a guard: no compaction happens under them.
    class CWalkGuard
    {
    public:
        explicit CWalkGuard(CElementSlotList& list) : m_list(list) { ++m_list.m_nWalkers; }
        ~CWalkGuard()
        {
            --m_list.m_nWalkers;
            m_list.CompactIfSparse();
        }
        CWalkGuard(const CWalkGuard&) = delete;
        CWalkGuard& operator=(const CWalkGuard&) = delete;

    private:
        CElementSlotList& m_list;
    };

    CElementSlotList() = default;
    // The serials it shares point into its own slot states.
    CElementSlotList(const CElementSlotList&) = delete;
    CElementSlotList& operator=(const CElementSlotList&) = delete;

    bool Contains(const CGLElement* p) const { return m_Index.Find(p) != nullptr; }
    std::size_t GetCount() const { return m_Index.Count(); }
    bool IsEmpty() const { return m_Index.Count() == 0; }
    // Asks the memory for what asking for p, listing or removing it reads first.
    void PrefetchEntry(const CGLElement* p) const { m_Index.Prefetch(p); }

    // Raw slots (with holes) for walks by index; re-read size() each round.
    std::size_t SlotCount() const { return m_aSlots.size(); }
    CGLElement* Slot(std::size_t i) const { return m_aSlots[i]; }

    bool Append(CGLElement* p) { return Append(p, 0); }  // false, and nothing, when there
    void Insert(std::size_t nBeforeSlot, CGLElement* p); // before a raw slot index
    // An element leaving the model is taken out of every list it may be in, mostly empty ones.
    bool Remove(const CGLElement* p) { return !IsEmpty() && RemoveListed(p); }
    void Clear();
    // Makes room for nMore elements more, so that listing them moves and re-indexes nothing.
    void Reserve(std::size_t nMore);
    CGLElement* First() const;
    int IndexOf(const CGLElement* p) const; // among live entries, -1 when absent
    // The raw slot of a listed element: slots keep list order.
    std::size_t SlotOf(const CGLElement* p) const;
    std::vector<CGLElement*> ToVector() const;
    void CompactIfSparse();
    // Whether the holes are many enough for the list to be squeezed once nobody walks it.
    bool IsSparse() const { return m_nHoles > 32 && m_nHoles * 2 > m_aSlots.size(); }

    // The step list's walks pass over a slot whose element rests in the sub-step of the given
    // serial number without reading the element: it rests while its wake serial is greater.
    bool Rests(std::size_t i, std::uint32_t nSubStep) const
    {
        return i < m_aWakeAt.size() && m_aWakeAt[i] > nSubStep;
    }
    // Mostly the serials are kept for every slot already, one for each (0 or all of them are).
    void SetWakeAt(std::size_t i, std::uint32_t nSubStep)
    {
        if (!m_Wakes.Write(i, nSubStep))
            SetFirstWakeAt(i, nSubStep);
    }
    // The serials as the elements of a step list write them (CElementDocServices::
    // WriteStepSlotWake), as SetWakeAt does; valid as long as the list.
    SStepSlotWakes& SharedWakes() { return m_Wakes; }
    // Whether every slot's element rests in the sub-step, as is known without reading the serials
    // after FindEarliestWake: the walk of such a sub-step passes the whole list.
    bool AllRest(std::uint32_t nSubStep) const { return nSubStep < m_Wakes.nEarliestWake; }
    // The first slot from i (at most SlotCount()) on whose element does not rest (SlotCount()
    // where none). Most slots of a large quiet model rest: their serials are compared eight at a
    // time, and the awake padding after the last slot ends the scan there.
    std::size_t NextAwake(std::size_t i, std::uint32_t nSubStep) const
    {
        if (m_aWakeAt.empty())
            return i;
        const std::uint32_t* const pWakeAt = m_aWakeAt.data();
#if defined(__SSE2__)
        // No unsigned comparison in these: both sides are shifted by half the range.
        const __m128i bias = _mm_set1_epi32(INT32_MIN);
        const __m128i now = _mm_xor_si128(_mm_set1_epi32(static_cast<int>(nSubStep)), bias);
        for (;; i += 8)
        {
            const auto* p = reinterpret_cast<const __m128i*>(pWakeAt + i);
            const __m128i a = _mm_xor_si128(_mm_loadu_si128(p), bias);
            const __m128i b = _mm_xor_si128(_mm_loadu_si128(p + 1), bias);
            // Two bits for each of the eight slots, set where it rests.
            const int nRests = _mm_movemask_epi8(
                _mm_packs_epi32(_mm_cmpgt_epi32(a, now), _mm_cmpgt_epi32(b, now)));
            if (nRests != 0xFFFF)
                return i + static_cast<std::size_t>(__builtin_ctz(~nRests) >> 1);
        }
#else
        while (pWakeAt[i] > nSubStep)
            ++i;
        return i;
#endif
    }
    // After a walk of the quiet sub-step nSubStep: finds the earliest serial any slot wakes in,
    // where it is later than the next sub-step's, so that AllRest answers for the sub-steps up to
    // it. Every wake set earlier, every slot added and every hole lowers it again.
    void FindEarliestWake(std::uint32_t nSubStep);

    // How the walks fetch a slot's element ahead of its step, kept by slot beside the wake serials
    // so that the walk decides it without reading the element.
    enum EFetch : std::uint8_t
    {
        FETCH_NONE = 0,   // a hole, or past the list's end
        FETCH_LINES = 1,  // the first line and the one its kind's own fields begin in
        FETCH_STAGES = 2, // the first two lines and its kind's stages (StepsFetchedInStages)
    };
    // Whether the slot fetches in stages. A slot asks for no stages until it is set.
    bool FetchesInStages(std::size_t i) const
    {
        return i < m_aFetch.size() && m_aFetch[i] == FETCH_STAGES;
    }
    // False where no slot fetches in stages: none was set since the list was made or cleared.
    bool MayFetchInStages() const
    {
        return m_bMayFetchInStages;
    }
    void SetFetchesInStages(std::size_t i, bool bStaged);
    // How slot i is fetched ahead in the sub-step nSubStep (FETCH_NONE where it rests), for up to
    // SLOT_PAD - 1 slots past the last: only where MayFetchInStages(), and so in one read of each
    // of two arrays.
    EFetch FetchAhead(std::size_t i, std::uint32_t nSubStep) const
    {
        return m_aWakeAt[i] > nSubStep ? FETCH_NONE : static_cast<EFetch>(m_aFetch[i]);
    }
    // How far past the last slot the walks may read the wake serials and FetchAhead.
    static constexpr std::size_t SLOT_PAD = 32;

protected:
    // For a list that keeps more of its elements: the number it keeps in p's index entry.
    bool Append(CGLElement* p, std::uint32_t nTag);
    const CSlotIndex::SEntry* EntryOf(const CGLElement* p) const
    {
        return m_Index.Find(p);
    }
    // Takes a listed p out, giving its entry; false when p is not listed. pFound, where given, is
    // p's entry as EntryOf gave it while IndexChanges() answered as now: it is not looked up again.
    bool RemoveListed(const CGLElement* p, CSlotIndex::SEntry* pErased = nullptr,
                      const CSlotIndex::SEntry* pFound = nullptr);
    std::uint64_t IndexChanges() const
    {
        return m_Index.Changes();
    }

private:
    void Compact();
    // The serials are kept from the first one set on.
    void SetFirstWakeAt(std::size_t i, std::uint32_t nSubStep);
    // The serials and fetch marks, kept from the first either is set on, for every slot and for
    // SLOT_PAD after the last: these are 0, awake and not fetched, and end the scans there.
    void KeepSlotStates();
    // After any change of the slots or their serials' room: the shared serials follow.
    void ShareWakes()
    {
        m_Wakes.pWakeAt = m_aWakeAt.empty() ? nullptr : m_aWakeAt.data();
        m_Wakes.nSlots = m_aWakeAt.empty() ? 0 : m_aSlots.size();
    }

    std::vector<CGLElement*> m_aSlots;
    std::vector<std::uint32_t> m_aWakeAt; // by slot, once kept (KeepSlotStates); 0 awake
    std::vector<std::uint8_t> m_aFetch;   // EFetch by slot, kept with the serials
    SStepSlotWakes m_Wakes;               // the serials shared, and the earliest wake
    bool m_bMayFetchInStages = false;
    CSlotIndex m_Index;                    // element -> slot
    std::vector<std::uint32_t> m_aNewSlot; // by old slot while squeezing; keeps its room
    std::size_t m_nHoles = 0;
    int m_nWalkers = 0;
};
