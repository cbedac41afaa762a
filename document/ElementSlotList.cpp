#include "document/ElementSlotList.h"

#include "platform/Safeguards.h"

void CElementSlotList::Append(CGLElement* p)
{
    if (p == nullptr || Contains(p))
        return;
    m_Index.emplace(p, m_aSlots.size());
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
        m_Index[m_aSlots[i]] = i;
}

bool CElementSlotList::Remove(const CGLElement* p)
{
    auto it = m_Index.find(p);
    if (it == m_Index.end())
        return false;
    m_aSlots[it->second] = nullptr;
    m_Index.erase(it);
    ++m_nHoles;
    CompactIfSparse();
    return true;
}

void CElementSlotList::Clear()
{
    m_aSlots.clear();
    m_Index.clear();
    m_nHoles = 0;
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
    auto it = m_Index.find(p);
    if (it == m_Index.end())
        return -1;
    int n = 0;
    for (std::size_t i = 0; i < it->second; ++i)
        if (m_aSlots[i])
            ++n;
    return n;
}

std::vector<CGLElement*> CElementSlotList::ToVector() const
{
    std::vector<CGLElement*> a;
    a.reserve(m_Index.size());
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
            m_Index[p] = n;
            ++n;
        }
    m_aSlots.resize(n);
    m_nHoles = 0;
}
