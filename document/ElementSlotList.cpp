#include "document/ElementSlotList.h"

#include <stdexcept>

#include "platform/Safeguards.h"

const CSlotIndex::SEntry* CSlotIndex::Find(const CGLElement* p) const
{
    return const_cast<CSlotIndex*>(this)->EntryOf(p);
}

void CSlotIndex::Set(const CGLElement* p, std::size_t nSlot)
{
    if (SEntry* pEntry = EntryOf(p))
        pEntry->nSlot = static_cast<std::uint32_t>(nSlot);
    else if (p != nullptr)
        m_Table.Add(SEntry{p, static_cast<std::uint32_t>(nSlot)});
}

bool CSlotIndex::Add(const CGLElement* p, std::size_t nSlot, std::uint32_t nTag)
{
    return p != nullptr && m_Table.AddIfAbsent(SEntry{p, static_cast<std::uint32_t>(nSlot), nTag},
                                               [p](const SEntry& e) { return e.p == p; });
}

bool CSlotIndex::Erase(const CGLElement* p, SEntry* pErased)
{
    SEntry* pEntry = EntryOf(p);
    if (pEntry == nullptr)
        return false;
    if (pErased)
        *pErased = *pEntry;
    m_Table.Erase(pEntry);
    return true;
}

void CSlotIndex::Renumber(const std::vector<std::uint32_t>& aNewSlot)
{
    m_Table.ForEach([&aNewSlot](SEntry& e) { e.nSlot = aNewSlot[e.nSlot]; });
}

bool CElementSlotList::Append(CGLElement* p, std::uint32_t nTag)
{
    if (!m_Index.Add(p, m_aSlots.size(), nTag))
        return false;
    m_aSlots.push_back(p);
    if (!m_aWakeAt.empty())
        m_aWakeAt.push_back(0);
    if (!m_aStaged.empty())
        m_aStaged.push_back(0);
    return true;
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
    if (!m_aWakeAt.empty())
        m_aWakeAt.insert(m_aWakeAt.begin() + static_cast<long>(nBeforeSlot), 0u);
    if (!m_aStaged.empty())
        m_aStaged.insert(m_aStaged.begin() + static_cast<long>(nBeforeSlot), std::uint8_t{0});
    for (std::size_t i = nBeforeSlot; i < m_aSlots.size(); ++i)
        m_Index.Set(m_aSlots[i], i);
}

bool CElementSlotList::RemoveListed(const CGLElement* p, CSlotIndex::SEntry* pErased)
{
    CSlotIndex::SEntry erased;
    if (!m_Index.Erase(p, &erased))
        return false;
    if (pErased)
        *pErased = erased;
    const std::size_t nSlot = erased.nSlot;
    m_aSlots[nSlot] = nullptr;
    if (nSlot < m_aWakeAt.size())
        m_aWakeAt[nSlot] = 0;
    if (nSlot < m_aStaged.size())
        m_aStaged[nSlot] = 0;
    ++m_nHoles;
    CompactIfSparse();
    return true;
}

void CElementSlotList::Clear()
{
    m_aSlots.clear();
    m_aWakeAt.clear();
    m_aStaged.clear();
    m_Index.Clear();
    m_nHoles = 0;
}

std::size_t CElementSlotList::SlotOf(const CGLElement* p) const
{
    const CSlotIndex::SEntry* pEntry = m_Index.Find(p);
    if (pEntry == nullptr)
        throw std::out_of_range("The element is not in the list.");
    return pEntry->nSlot;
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
    const CSlotIndex::SEntry* pEntry = m_Index.Find(p);
    if (pEntry == nullptr)
        return -1;
    int n = 0;
    for (std::size_t i = 0; i < pEntry->nSlot; ++i)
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

void CElementSlotList::SetFirstWakeAt(std::size_t i, std::uint32_t nSubStep)
{
    if (i >= m_aSlots.size())
        return;
    if (m_aWakeAt.size() != m_aSlots.size())
        m_aWakeAt.resize(m_aSlots.size(), 0u);
    m_aWakeAt[i] = nSubStep;
}

void CElementSlotList::SetFetchesInStages(std::size_t i, bool bStaged)
{
    if (i >= m_aSlots.size() || (m_aStaged.empty() && !bStaged))
        return;
    if (m_aStaged.size() != m_aSlots.size())
        m_aStaged.resize(m_aSlots.size(), std::uint8_t{0});
    m_aStaged[i] = bStaged ? 1 : 0;
}

void CElementSlotList::CompactIfSparse()
{
    if (m_nWalkers == 0 && IsSparse())
        Compact();
}

void CElementSlotList::Compact()
{
    if (m_nHoles == 0 || m_nWalkers != 0)
        return;
    // A large list's elements are renumbered by one pass over its index, whose entries would
    // each be a line anywhere to look up.
    const bool bRenumber = m_Index.IsDense();
    if (bRenumber)
        m_aNewSlot.resize(m_aSlots.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < m_aSlots.size(); ++i)
        if (CGLElement* p = m_aSlots[i])
        {
            m_aSlots[n] = p;
            if (!m_aWakeAt.empty())
                m_aWakeAt[n] = m_aWakeAt[i];
            if (!m_aStaged.empty())
                m_aStaged[n] = m_aStaged[i];
            if (bRenumber)
                m_aNewSlot[i] = static_cast<std::uint32_t>(n);
            else
                m_Index.Set(p, n);
            ++n;
        }
    if (bRenumber)
        m_Index.Renumber(m_aNewSlot);
    m_aSlots.resize(n);
    if (!m_aWakeAt.empty())
        m_aWakeAt.resize(n);
    if (!m_aStaged.empty())
        m_aStaged.resize(n);
    m_nHoles = 0;
}
