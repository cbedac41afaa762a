#pragma once

#include "document/ElementSlotList.h"
#include "platform/OpenTable.h"

#include <cstdint>
#include <string>

class CGLElement;

// The document's element list with an index of the names and ids of its elements, so that a
// name is checked, found or given in constant time whatever the size of the model. Names and
// ids need not be unique (a damaged or merged model may repeat them): a key answers with every
// element under it. An element is indexed under the name and id it had when it was listed or
// last re-indexed, and found by a name while it has that name: one whose name or id changes
// while it is listed is re-indexed by Reindex; the document is told of every such change.
class CNamedElementList : public CElementSlotList
{
public:
    void Append(CGLElement* p);
    void Insert(std::size_t nBeforeSlot, CGLElement* p);
    bool Remove(const CGLElement* p);
    void Clear();
    void Reindex(CGLElement* p); // p's name or id changed; nothing when p is not listed
    // Asks the memory for what listing or removing p reads first: its slot and the keys it is
    // under.
    void PrefetchEntry(const CGLElement* p) const
    {
        CElementSlotList::PrefetchEntry(p);
        m_KeysOf.PrefetchHome(reinterpret_cast<std::uintptr_t>(p));
    }

    bool IsNameUsed(const std::string& strName) const;
    bool IsIdUsed(int nId) const;
    // Another element than p has p's name or id.
    bool IsNameOrIdUsedByOther(const CGLElement* p) const;
    // The element of that name or id; of several, the first in list order.
    CGLElement* FindByName(const std::string& strName) const;
    CGLElement* FindById(int nId) const;

private:
    // A name entry holds the hash of the name and the element, whose name is compared where
    // the hash matches: the table keeps no copy of the name.
    struct SNameEntry
    {
        std::uint64_t nHash = 0; // of the name
        CGLElement* p = nullptr;
        std::uint64_t Hash() const { return nHash; }
        static constexpr bool KEYS_IN_RUNS = true; // see HashOfName
    };
    struct SIdEntry
    {
        int nId = 0;
        CGLElement* p = nullptr;
        std::uint64_t Hash() const { return static_cast<std::uint32_t>(nId); }
        static constexpr bool KEYS_IN_RUNS = true; // ids are mostly given in turn
    };
    struct SKeysEntry // the keys an element is under
    {
        const CGLElement* p = nullptr;
        std::uint64_t nNameHash = 0;
        int nId = 0;
        std::uint64_t Hash() const { return reinterpret_cast<std::uintptr_t>(p); }
        static constexpr bool KEYS_IN_RUNS = false;
    };
    // Names that differ only in their number ("BOX_00017", "BOX_00018") hash to neighbours in
    // groups of four, so that the names the document gives in turn share lines of the table.
    static std::uint64_t HashOfName(const std::string& strName);
    void AddKeys(CGLElement* p);
    void DropKeys(const CGLElement* p);
    // Calls fn(p) for each element under the name or id, until fn returns true.
    template <class TFn> bool AnyUnderName(const std::string& strName, TFn fn) const;
    template <class TFn> bool AnyUnderId(int nId, TFn fn) const;
    // Of the elements anyUnder(fn) gives fn, the first in list order.
    template <class TAnyUnder> CGLElement* FirstInList(TAnyUnder anyUnder) const;

    COpenTable<SNameEntry> m_Names;
    COpenTable<SIdEntry> m_Ids;
    COpenTable<SKeysEntry> m_KeysOf;
};
