#include "kernel/OrderedStringMap.h"

#include "kernel/RunContext.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cstdint>

#include "platform/Safeguards.h"

COrderedStringMap::COrderedStringMap()
{
    Init();
}

void COrderedStringMap::Init()
{
    m_nVersion = 1;
}

void COrderedStringMap::RemoveFromOrder(const CGLElement* pElement)
{
    auto it = std::find(m_Order.begin(), m_Order.end(), pElement);
    if (it != m_Order.end())
        m_Order.erase(it);
}

std::size_t COrderedStringMap::SetAt(std::string_view strName, CGLElement* pElement)
{
    auto it = m_Map.find(strName);
    if (it != m_Map.end())
    {
        RemoveFromOrder(it->second);
        it->second = pElement;
    }
    else
        m_Map.emplace(std::string(strName), pElement);
    m_Order.push_back(pElement);
    return m_Order.size() - 1;
}

void COrderedStringMap::SetAtMapOnly(std::string_view strName, CGLElement* pElement)
{
    auto it = m_Map.find(strName);
    if (it != m_Map.end())
        it->second = pElement;
    else
        m_Map.emplace(std::string(strName), pElement);
}

bool COrderedStringMap::RemoveKey(std::string_view strName)
{
    auto it = m_Map.find(strName);
    if (it == m_Map.end())
        return false;
    RemoveFromOrder(it->second);
    m_Map.erase(it);
    return true;
}

bool COrderedStringMap::RemoveElement(const CGLElement* pElement)
{
    const std::size_t nBefore = m_Map.size() + m_Order.size();
    std::erase_if(m_Map, [pElement](const auto& entry) { return entry.second == pElement; });
    std::erase(m_Order, pElement);
    return m_Map.size() + m_Order.size() != nBefore;
}

bool COrderedStringMap::Lookup(std::string_view strName, CGLElement*& pElement) const
{
    auto it = m_Map.find(strName);
    if (it == m_Map.end())
        return false;
    pElement = it->second;
    return true;
}

CGLElement* COrderedStringMap::Lookup(std::string_view strName) const
{
    CGLElement* pElement = nullptr;
    Lookup(strName, pElement);
    return pElement;
}

void COrderedStringMap::RemoveAll()
{
    m_Map.clear();
    m_Order.clear();
}

void COrderedStringMap::Serialize(CArchive& ar)
{
    const CElementAccess* pAccess = GetElementAccess();
    if (!pAccess)
        throw CArchiveException(CArchiveException::generic,
                                "An ordered element map needs the element model.");
    // One layout whatever the version word says: the word is not looked at.
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "COrderedStringMap");
    if (ar.IsStoring())
    {
        ar << static_cast<std::int32_t>(m_Order.size());
        for (CGLElement* pElement : m_Order)
        {
            ar << (pElement ? pAccess->GetName(pElement) : std::string());
            pAccess->WriteElement(ar, pElement);
        }
        return;
    }
    std::int32_t nCount = 0;
    ar >> nCount;
    if (nCount < 0)
        throw CArchiveException(CArchiveException::generic,
                                "An ordered element map has a negative count.");
    ar.CheckCount(static_cast<std::uint64_t>(nCount), 1 + 2); // a name and a reference
    for (std::int32_t i = 0; i < nCount; ++i)
    {
        std::string strName;
        ar >> strName;
        CGLElement* pElement = pAccess->ReadElement(ar);
        // A damaged model's entry may name no element, or one listed already: kept, it would be
        // written back under the element's name and read back as the same entry as another.
        if (pElement == nullptr ||
            std::find(m_Order.begin(), m_Order.end(), pElement) != m_Order.end())
            continue;
        SetAt(strName, pElement);
    }
}
