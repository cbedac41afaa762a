#pragma once

#include "platform/OpenTable.h"

#include <cstddef>
#include <cstdint>
#include <vector>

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
    // Whether renumbering every slot by one pass over the table costs less than a look-up for
    // each element: the table is not mostly empty.
    bool IsDense() const { return m_Table.Count() * 8 >= m_Table.Capacity(); }
    // Every entry's slot becomes aNewSlot[its slot], in one pass over the table.
    void Renumber(const std::vector<std::uint32_t>& aNewSlot);
    void Clear() { m_Table.Empty(); }        // keeps its room, as the list's slots do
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
        if (i < m_aWakeAt.size())
            m_aWakeAt[i] = nSubStep;
        else
            SetFirstWakeAt(i, nSubStep);
    }
    // The first slot from i on whose element does not rest (SlotCount() where none).
    std::size_t NextAwake(std::size_t i, std::uint32_t nSubStep) const
    {
        const std::size_t n = m_aWakeAt.size();
        while (i < n && m_aWakeAt[i] > nSubStep)
            ++i;
        return i;
    }
    // Whether the walks fetch ahead, with the first line of the slot's element, its second line
    // and its kind's stages (CGLElement::StepsFetchedInStages) rather than the line its kind's own
    // fields begin in: kept by slot beside the wake serials, so that the walk decides it without
    // reading the element. A slot asks for no stages until it is set.
    bool FetchesInStages(std::size_t i) const { return i < m_aStaged.size() && m_aStaged[i] != 0; }
    // False where no slot fetches in stages: none was set since the list was made or cleared.
    bool MayFetchInStages() const { return !m_aStaged.empty(); }
    void SetFetchesInStages(std::size_t i, bool bStaged);

protected:
    // For a list that keeps more of its elements: the number it keeps in p's index entry.
    bool Append(CGLElement* p, std::uint32_t nTag);
    const CSlotIndex::SEntry* EntryOf(const CGLElement* p) const { return m_Index.Find(p); }
    // Takes a listed p out, giving its entry; false when p is not listed.
    bool RemoveListed(const CGLElement* p, CSlotIndex::SEntry* pErased = nullptr);

private:
    void Compact();
    // The serials are kept from the first one set on.
    void SetFirstWakeAt(std::size_t i, std::uint32_t nSubStep);

    std::vector<CGLElement*> m_aSlots;
    std::vector<std::uint32_t> m_aWakeAt;  // by slot, once an element rested; 0 awake
    std::vector<std::uint8_t> m_aStaged;   // by slot, once one was fetched in stages; 0 not
    CSlotIndex m_Index;                    // element -> slot
    std::vector<std::uint32_t> m_aNewSlot; // by old slot while squeezing; keeps its room
    std::size_t m_nHoles = 0;
    int m_nWalkers = 0;
};
