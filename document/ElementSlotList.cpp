#include "document/ElementSlotList.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "platform/Safeguards.h"

std::size_t CSlotIndex::Home(const CGLElement* p) const
{
    // Elements are aligned to 64 bytes: the low bits carry nothing, the multiply spreads the rest.
    const auto h =
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 32) & (m_aEntries.size() - 1);
}

std::size_t CSlotIndex::Probe(const CGLElement* p) const
{
    const std::size_t nMask = m_aEntries.size() - 1;
    std::size_t i = Home(p);
    while (m_aEntries[i].p != nullptr && m_aEntries[i].p != p)
        i = (i + 1) & nMask;
    return i;
}

const std::size_t* CSlotIndex::Find(const CGLElement* p) const
{
    if (m_nCount == 0 || p == nullptr)
        return nullptr;
    const SEntry& e = m_aEntries[Probe(p)];
    return e.p == p ? &e.nSlot : nullptr;
}

void CSlotIndex::Set(const CGLElement* p, std::size_t nSlot)
{
    if ((m_nCount + 1) * 2 > m_aEntries.size())
    {
        std::vector<SEntry> old(std::max<std::size_t>(16, m_aEntries.size() * 2));
        old.swap(m_aEntries);
        for (const SEntry& e : old)
            if (e.p != nullptr)
                m_aEntries[Probe(e.p)] = e;
    }
    SEntry& e = m_aEntries[Probe(p)];
    if (e.p == nullptr)
        ++m_nCount;
    e.p = p;
    e.nSlot = nSlot;
}

bool CSlotIndex::Erase(const CGLElement* p)
{
    if (m_nCount == 0 || p == nullptr)
        return false;
    const std::size_t nMask = m_aEntries.size() - 1;
    std::size_t i = Probe(p);
    if (m_aEntries[i].p != p)
        return false;
    // Later entries of the run move back into the hole unless their home lies after it, so
    // every entry stays reachable from its home without markers of erased entries.
    for (std::size_t j = (i + 1) & nMask; m_aEntries[j].p != nullptr; j = (j + 1) & nMask)
    {
        const std::size_t k = Home(m_aEntries[j].p);
        const bool bStays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
        if (!bStays)
        {
            m_aEntries[i] = m_aEntries[j];
            i = j;
        }
    }
    m_aEntries[i] = SEntry();
    --m_nCount;
    return true;
}

void CSlotIndex::Clear()
{
    m_aEntries.clear();
    m_nCount = 0;
}

void CElementSlotList::Append(CGLElement* p)
{
    if (p == nullptr || Contains(p))
        return;
    m_Index.Set(p, m_aSlots.size());
    m_aSlots.push_back(p);
}

void CElementSlotList::Insert(std::size_t nBeforeSlot, CGLElement* p)
{
    if (p == nullptr || Contains(p))
        return;
    Compact();
    if (nBeforeSlot >= m_aSlots.size())
    {
        Append(p);
        return;
    }
    m_aSlots.insert(m_aSlots.begin() + static_cast<long>(nBeforeSlot), p);
    for (std::size_t i = nBeforeSlot; i < m_aSlots.size(); ++i)
        m_Index.Set(m_aSlots[i], i);
}

bool CElementSlotList::Remove(const CGLElement* p)
{
    const std::size_t* pSlot = m_Index.Find(p);
    if (pSlot == nullptr)
        return false;
    m_aSlots[*pSlot] = nullptr;
    m_Index.Erase(p);
    ++m_nHoles;
    CompactIfSparse();
    return true;
}

void CElementSlotList::Clear()
{
    m_aSlots.clear();
    m_Index.Clear();
    m_nHoles = 0;
}

std::size_t CElementSlotList::SlotOf(const CGLElement* p) const
{
    const std::size_t* pSlot = m_Index.Find(p);
    if (pSlot == nullptr)
        throw std::out_of_range("The element is not in the list.");
    return *pSlot;
}

CGLElement* CElementSlotList::First() const
{
    for (CGLElement* p : m_aSlots)
        if (p)
            return p;
    return nullptr;
}

int CElementSlotList::IndexOf(const CGLElement* p) const
{
    const std::size_t* pSlot = m_Index.Find(p);
    if (pSlot == nullptr)
        return -1;
    int n = 0;
    for (std::size_t i = 0; i < *pSlot; ++i)
        if (m_aSlots[i])
            ++n;
    return n;
}

std::vector<CGLElement*> CElementSlotList::ToVector() const
{
    std::vector<CGLElement*> a;
    a.reserve(m_Index.Count());
    for (CGLElement* p : m_aSlots)
        if (p)
            a.push_back(p);
    return a;
}

void CElementSlotList::CompactIfSparse()
{
    if (m_nWalkers == 0 && m_nHoles > 32 && m_nHoles * 2 > m_aSlots.size())
        Compact();
}

void CElementSlotList::Compact()
{
    if (m_nHoles == 0 || m_nWalkers != 0)
        return;
    std::size_t n = 0;
    for (std::size_t i = 0; i < m_aSlots.size(); ++i)
        if (CGLElement* p = m_aSlots[i])
        {
            m_aSlots[n] = p;
            m_Index.Set(p, n);
            ++n;
        }
    m_aSlots.resize(n);
    m_nHoles = 0;
}
