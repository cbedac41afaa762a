#include "document/NamedElementList.h"

#include "elements/GLElement.h"

#include "platform/Safeguards.h"

namespace
{
template <class TMap, class TKey> void EraseEntry(TMap& map, const TKey& key, const CGLElement* p)
{
    auto [it, end] = map.equal_range(key);
    for (; it != end; ++it)
        if (it->second == p)
        {
            map.erase(it);
            return;
        }
}
} // namespace

void CNamedElementList::Append(CGLElement* p)
{
    if (p == nullptr || Contains(p))
        return;
    CElementSlotList::Append(p);
    AddKeys(p);
}

void CNamedElementList::Insert(std::size_t nBeforeSlot, CGLElement* p)
{
    if (p == nullptr || Contains(p))
        return;
    CElementSlotList::Insert(nBeforeSlot, p);
    AddKeys(p);
}

bool CNamedElementList::Remove(const CGLElement* p)
{
    if (!CElementSlotList::Remove(p))
        return false;
    DropKeys(p);
    return true;
}

void CNamedElementList::Clear()
{
    CElementSlotList::Clear();
    m_Names.clear();
    m_Ids.clear();
    m_KeysOf.clear();
}

void CNamedElementList::Reindex(CGLElement* p)
{
    if (!Contains(p))
        return;
    DropKeys(p);
    AddKeys(p);
}

bool CNamedElementList::IsNameOrIdUsedByOther(const CGLElement* p) const
{
    auto [itName, endName] = m_Names.equal_range(p->m_strName);
    for (; itName != endName; ++itName)
        if (itName->second != p)
            return true;
    auto [itId, endId] = m_Ids.equal_range(p->m_nId);
    for (; itId != endId; ++itId)
        if (itId->second != p)
            return true;
    return false;
}

template <class TMap, class TKey>
CGLElement* CNamedElementList::FirstUnder(const TMap& map, const TKey& key) const
{
    auto [it, end] = map.equal_range(key);
    CGLElement* pFirst = nullptr;
    for (; it != end; ++it)
        if (pFirst == nullptr || SlotOf(it->second) < SlotOf(pFirst))
            pFirst = it->second;
    return pFirst;
}

CGLElement* CNamedElementList::FindByName(const std::string& strName) const
{
    return FirstUnder(m_Names, strName);
}

CGLElement* CNamedElementList::FindById(int nId) const
{
    return FirstUnder(m_Ids, nId);
}

void CNamedElementList::AddKeys(CGLElement* p)
{
    m_Names.emplace(p->m_strName, p);
    m_Ids.emplace(p->m_nId, p);
    m_KeysOf[p] = SKeys{p->m_strName, p->m_nId};
}

void CNamedElementList::DropKeys(const CGLElement* p)
{
    auto it = m_KeysOf.find(p);
    if (it == m_KeysOf.end())
        return;
    EraseEntry(m_Names, it->second.strName, p);
    EraseEntry(m_Ids, it->second.nId, p);
    m_KeysOf.erase(it);
}
