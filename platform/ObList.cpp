#include "platform/ObList.h"

#include "platform/Archive.h"

#include <algorithm>
#include <unordered_set>

#include "platform/Safeguards.h"

// The framework's containers store schema 0 and accept no other.
IMPLEMENT_SERIAL(CObList, CObject, 0)
IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_SERIAL(CStringList, CObject, 0)
IMPLEMENT_SERIAL(CStringArray, CObject, 0)
IMPLEMENT_SERIAL(CDWordArray, CObject, 0)
IMPLEMENT_SERIAL(CWordArray, CObject, 0)
IMPLEMENT_SERIAL(CMapStringToString, CObject, 0)
IMPLEMENT_SERIAL(CMapStringToOb, CObject, 0)

void CObList::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar.WriteObjectList(m_aObjects);
    else
        ar.ReadObjectList(m_aObjects);
}

void CObArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar.WriteObjectList(m_aObjects);
    else
    {
        // An array's content is replaced, a list's appended to.
        m_aObjects.clear();
        ar.ReadObjectList(m_aObjects);
    }
}

void CStringList::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar.WriteStringList(m_aTexts);
    else
        ar.ReadStringList(m_aTexts);
}

void CStringArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar.WriteStringList(m_aTexts);
    else
    {
        m_aTexts.clear();
        ar.ReadStringList(m_aTexts);
    }
}

namespace
{
std::size_t EntryCount(const CInsertionOrderedMap<std::string>& map)
{
    return map.GetCount();
}
std::size_t EntryCount(const std::map<std::string, std::string>& map)
{
    return map.size();
}
void Empty(CInsertionOrderedMap<std::string>& map)
{
    map.RemoveAll();
}
void Empty(std::map<std::string, std::string>& map)
{
    map.clear();
}
void Put(CInsertionOrderedMap<std::string>& map, const std::string& strKey, std::string strValue)
{
    map.SetAt(strKey, std::move(strValue));
}
void Put(std::map<std::string, std::string>& map, const std::string& strKey, std::string strValue)
{
    map[strKey] = std::move(strValue);
}

template <class TMap> void SerializeTexts(CArchive& ar, TMap& map)
{
    if (ar.IsStoring())
    {
        ar.WriteCount(static_cast<std::uint32_t>(EntryCount(map)));
        for (const auto& [strKey, strValue] : map)
            ar << strKey << strValue;
        return;
    }
    Empty(map);
    const std::uint32_t nCount = ar.ReadCount();
    ar.CheckCount(nCount, 2); // two texts of at least one length byte each
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        std::string strKey, strValue;
        ar >> strKey >> strValue;
        Put(map, strKey, std::move(strValue));
    }
}
} // namespace

void SerializeTextMap(CArchive& ar, CInsertionOrderedMap<std::string>& map)
{
    SerializeTexts(ar, map);
}

void SerializeTextMap(CArchive& ar, std::map<std::string, std::string>& map)
{
    SerializeTexts(ar, map);
}

void CMapStringToString::Serialize(CArchive& ar)
{
    SerializeTextMap(ar, *this);
}

void CMapStringToOb::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.WriteCount(static_cast<std::uint32_t>(GetCount()));
        for (const auto& [strKey, pObject] : *this)
        {
            ar << strKey;
            ar.WriteObject(pObject);
        }
        return;
    }
    RemoveAll();
    const std::uint32_t nCount = ar.ReadCount();
    ar.CheckCount(nCount, 3); // a text of at least one byte and a reference word
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        std::string strKey;
        ar >> strKey;
        // A key that repeats keeps its last value, as in every map of the file. The map owns
        // none of its values: one it replaces stays with the archive, and the reader of the
        // file deletes what no record claims.
        SetAt(strKey, ar.ReadObject(RUNTIME_CLASS(CObject)));
    }
}

void RegisterPlatformClasses(CRuntimeRegistry& reg)
{
    reg.Add<CObList>();
    reg.Add<CObArray>();
    reg.Add<CStringList>();
    reg.Add<CStringArray>();
    reg.Add<CMapStringToString>();
    reg.Add<CMapStringToOb>();
    reg.Add<CDWordArray>();
    reg.Add<CWordArray>();
}

bool CObList::RemoveFirst(const CObject* pObject)
{
    const auto it = std::find(m_aObjects.begin(), m_aObjects.end(), pObject);
    if (it == m_aObjects.end())
        return false;
    m_aObjects.erase(it);
    return true;
}

void DeleteObListObjects(CObList& list)
{
    for (CObject* pObject : list.m_aObjects)
        delete pObject;
    list.RemoveAll();
}

void CDWordArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.WriteCount(static_cast<std::uint32_t>(m_aValues.size()));
        for (std::uint32_t n : m_aValues)
            ar << n;
        return;
    }
    const std::uint32_t nCount = ar.ReadCount();
    ar.CheckCount(nCount, 4);
    m_aValues.resize(nCount);
    for (std::uint32_t& n : m_aValues)
        ar >> n;
}

void CWordArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.WriteCount(static_cast<std::uint32_t>(m_aValues.size()));
        for (std::uint16_t n : m_aValues)
            ar << n;
        return;
    }
    const std::uint32_t nCount = ar.ReadCount();
    ar.CheckCount(nCount, 2);
    m_aValues.resize(nCount);
    for (std::uint16_t& n : m_aValues)
        ar >> n;
}

void SerializeOwnedObList(CArchive& ar, CObList& list, const CRuntimeClass* pRequired)
{
    if (ar.IsStoring())
    {
        list.Serialize(ar);
        return;
    }
    const std::uint32_t nCount = ar.ReadCount();
    ar.CheckCount(nCount, 2);
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        CObject* pObject = ar.ReadObject(pRequired);
        ar.ClaimOwnership(pObject);
        list.AddTail(pObject);
    }
}

void SerializeOwnedMap(CArchive& ar, CMapStringToOb& map)
{
    if (ar.IsStoring())
    {
        map.Serialize(ar);
        return;
    }
    // Each value joins the map once it is claimed, so a read that fails half-way leaves the map
    // holding only what it owns.
    const std::uint32_t nCount = ar.ReadCount();
    ar.CheckCount(nCount, 3);
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        std::string strKey;
        ar >> strKey;
        CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CObject));
        // A key that repeats keeps its last value, as in every map of the file. The value it
        // replaces is handed back to the archive, not deleted: a later record may still refer
        // to it, and the reader of the file deletes what no record claims.
        CObject* const* ppOld = map.Find(strKey);
        if (ppOld != nullptr && *ppOld == pObject)
            continue;
        ClaimObjectTree(ar, pObject);
        if (ppOld != nullptr)
            ReleaseObjectTree(ar, *ppOld);
        map.SetAt(strKey, pObject);
    }
}

void DeleteMapObjectTrees(CMapStringToOb& map)
{
    std::unordered_set<const CObject*> setDone{nullptr};
    for (const auto& [strKey, pObject] : map)
        if (setDone.insert(pObject).second)
            DeleteObjectTree(pObject);
    map.RemoveAll();
}

namespace
{
// Every object of a tree once, parents before children.
std::vector<CObject*> CollectTree(CObject* pRoot)
{
    std::vector<CObject*> aAll;
    std::unordered_set<const CObject*> setSeen;
    std::vector<CObject*> aStack{pRoot};
    while (!aStack.empty())
    {
        CObject* p = aStack.back();
        aStack.pop_back();
        if (p == nullptr || !setSeen.insert(p).second)
            continue;
        aAll.push_back(p);
        if (p->IsKindOf(RUNTIME_CLASS(CObList)))
            for (CObject* pChild : static_cast<CObList*>(p)->m_aObjects)
                aStack.push_back(pChild);
        else if (p->IsKindOf(RUNTIME_CLASS(CObArray)))
            for (CObject* pChild : static_cast<CObArray*>(p)->m_aObjects)
                aStack.push_back(pChild);
        else if (p->IsKindOf(RUNTIME_CLASS(CMapStringToOb)))
            for (const auto& [strKey, pChild] : *static_cast<CMapStringToOb*>(p))
                aStack.push_back(pChild);
    }
    return aAll;
}
} // namespace

void ClaimObjectTree(CArchive& ar, const CObject* pRoot)
{
    // All or nothing: a tree one of whose objects cannot be claimed is refused before any of it
    // is, so no owner is left holding part of another's tree.
    const std::vector<CObject*> aTree = CollectTree(const_cast<CObject*>(pRoot));
    for (const CObject* p : aTree)
        ar.CheckClaim(p);
    for (CObject* p : aTree)
        ar.ClaimOwnership(p);
}

void ReleaseObjectTree(CArchive& ar, const CObject* pRoot)
{
    for (const CObject* p : CollectTree(const_cast<CObject*>(pRoot)))
        ar.ReleaseOwnership(p);
}

void DeleteObjectTree(CObject* pRoot)
{
    for (CObject* p : CollectTree(pRoot))
        delete p;
}
