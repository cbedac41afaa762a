#pragma once

#include "document/ElementSlotList.h"
#include "platform/BlockStorage.h"

#include <string>
#include <unordered_map>

class CGLElement;

// The document's element list with an index of the names and ids of its elements, so that a
// name is checked, found or given in constant time whatever the size of the model. Names and
// ids need not be unique (a damaged or merged model may repeat them): a key answers with every
// element under it. An element whose name or id changes while it is listed is re-indexed by
// Reindex; the document is told of every such change.
class CNamedElementList : public CElementSlotList
{
public:
    void Append(CGLElement* p);
    void Insert(std::size_t nBeforeSlot, CGLElement* p);
    bool Remove(const CGLElement* p);
    void Clear();
    void Reindex(CGLElement* p); // p's name or id changed; nothing when p is not listed

    bool IsNameUsed(const std::string& strName) const { return m_Names.count(strName) != 0; }
    bool IsIdUsed(int nId) const { return m_Ids.count(nId) != 0; }
    // Another element than p has p's name or id.
    bool IsNameOrIdUsedByOther(const CGLElement* p) const;
    // The element of that name or id; of several, the first in list order.
    CGLElement* FindByName(const std::string& strName) const;
    CGLElement* FindById(int nId) const;

private:
    struct SKeys
    {
        std::string strName;
        int nId = 0;
    };
    void AddKeys(CGLElement* p);
    void DropKeys(const CGLElement* p);
    template <class TMap, class TKey>
    CGLElement* FirstUnder(const TMap& map, const TKey& key) const;

    template <class TKey, class TValue>
    using CMultiMap =
        std::unordered_multimap<TKey, TValue, std::hash<TKey>, std::equal_to<TKey>,
                                BlockStorage::CAllocator<std::pair<const TKey, TValue>>>;
    CMultiMap<std::string, CGLElement*> m_Names;
    CMultiMap<int, CGLElement*> m_Ids;
    std::unordered_map<const CGLElement*, SKeys, std::hash<const CGLElement*>,
                       std::equal_to<const CGLElement*>,
                       BlockStorage::CAllocator<std::pair<const CGLElement* const, SKeys>>>
        m_KeysOf; // the keys each element is under
};
