#include "document/NamedElementList.h"

#include "elements/GLElement.h"

#include <functional>
#include <string_view>

#include "platform/Safeguards.h"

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
    m_Names.Clear();
    m_Ids.Clear();
    m_KeysOf.Clear();
}

void CNamedElementList::Reindex(CGLElement* p)
{
    if (!Contains(p))
        return;
    DropKeys(p);
    AddKeys(p);
}

std::uint64_t CNamedElementList::HashOfName(const std::string& strName)
{
    // The trailing number (up to nine digits) is kept apart from the rest of the name: its two
    // lowest bits are the hash's, the rest is mixed with the hash of the text before it.
    std::size_t nText = strName.size();
    std::uint64_t nNumber = 0;
    std::uint64_t nScale = 1;
    while (nText > 0 && strName.size() - nText < 9 && strName[nText - 1] >= '0' &&
           strName[nText - 1] <= '9')
    {
        --nText;
        nNumber += static_cast<std::uint64_t>(strName[nText] - '0') * nScale;
        nScale *= 10;
    }
    const std::uint64_t nTextHash =
        std::hash<std::string_view>{}(std::string_view(strName.data(), nText));
    return ((nTextHash + (nNumber >> 2) * 0x9E3779B97F4A7C15ull) << 2) | (nNumber & 3);
}

template <class TFn> bool CNamedElementList::AnyUnderName(const std::string& strName, TFn fn) const
{
    const std::uint64_t nHash = HashOfName(strName);
    return m_Names.Find(nHash, [&](const SNameEntry& e)
                        { return e.nHash == nHash && e.p->m_strName == strName && fn(e.p); }) !=
           nullptr;
}

template <class TFn> bool CNamedElementList::AnyUnderId(int nId, TFn fn) const
{
    return m_Ids.Find(static_cast<std::uint32_t>(nId),
                      [&](const SIdEntry& e) { return e.nId == nId && fn(e.p); }) != nullptr;
}

bool CNamedElementList::IsNameUsed(const std::string& strName) const
{
    return AnyUnderName(strName, [](const CGLElement*) { return true; });
}

bool CNamedElementList::IsIdUsed(int nId) const
{
    return AnyUnderId(nId, [](const CGLElement*) { return true; });
}

bool CNamedElementList::IsNameOrIdUsedByOther(const CGLElement* p) const
{
    auto isOther = [p](const CGLElement* q) { return q != p; };
    return AnyUnderName(p->m_strName, isOther) || AnyUnderId(p->m_nId, isOther);
}

template <class TAnyUnder> CGLElement* CNamedElementList::FirstInList(TAnyUnder anyUnder) const
{
    CGLElement* pFirst = nullptr;
    anyUnder(
        [&](CGLElement* p)
        {
            if (pFirst == nullptr || SlotOf(p) < SlotOf(pFirst))
                pFirst = p;
            return false;
        });
    return pFirst;
}

CGLElement* CNamedElementList::FindByName(const std::string& strName) const
{
    return FirstInList([&](auto fn) { return AnyUnderName(strName, fn); });
}

CGLElement* CNamedElementList::FindById(int nId) const
{
    return FirstInList([&](auto fn) { return AnyUnderId(nId, fn); });
}

void CNamedElementList::AddKeys(CGLElement* p)
{
    const std::uint64_t nHash = HashOfName(p->m_strName);
    m_Names.Add(SNameEntry{nHash, p});
    m_Ids.Add(SIdEntry{p->m_nId, p});
    m_KeysOf.Add(SKeysEntry{p, nHash, p->m_nId});
}

void CNamedElementList::DropKeys(const CGLElement* p)
{
    SKeysEntry* pKeys = m_KeysOf.Find(reinterpret_cast<std::uintptr_t>(p),
                                      [p](const SKeysEntry& e) { return e.p == p; });
    if (pKeys == nullptr)
        return;
    const SKeysEntry keys = *pKeys;
    m_KeysOf.Erase(pKeys);
    if (SNameEntry* pName =
            m_Names.Find(keys.nNameHash, [p](const SNameEntry& e) { return e.p == p; }))
        m_Names.Erase(pName);
    if (SIdEntry* pId = m_Ids.Find(static_cast<std::uint32_t>(keys.nId),
                                   [p](const SIdEntry& e) { return e.p == p; }))
        m_Ids.Erase(pId);
}
