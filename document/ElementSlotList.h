#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

class CGLElement;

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

    bool Contains(const CGLElement* p) const { return m_Index.count(p) != 0; }
    std::size_t GetCount() const { return m_Index.size(); }
    bool IsEmpty() const { return m_Index.empty(); }

    // Raw slots (with holes) for walks by index; re-read size() each round.
    std::size_t SlotCount() const { return m_aSlots.size(); }
    CGLElement* Slot(std::size_t i) const { return m_aSlots[i]; }

    void Append(CGLElement* p);                          // nothing when already there
    void Insert(std::size_t nBeforeSlot, CGLElement* p); // before a raw slot index
    bool Remove(const CGLElement* p);
    void Clear();
    CGLElement* First() const;
    int IndexOf(const CGLElement* p) const; // among live entries, -1 when absent
    // The raw slot of a listed element: slots keep list order.
    std::size_t SlotOf(const CGLElement* p) const { return m_Index.at(p); }
    std::vector<CGLElement*> ToVector() const;
    void CompactIfSparse();

private:
    void Compact();

    std::vector<CGLElement*> m_aSlots;
    std::unordered_map<const CGLElement*, std::size_t> m_Index; // element -> slot
    std::size_t m_nHoles = 0;
    int m_nWalkers = 0;
};
