#pragma once

#include "document/ElementSlotList.h"
#include "platform/OpenTable.h"
#include "platform/Prefetch.h"

#include <cstdint>
#include <string>
#include <vector>

class CGLElement;

// The document's element list with an index of the names and ids of its elements, so that a
// name is checked, found or given in constant time whatever the size of the model. Names and
// ids need not be unique (a damaged or merged model may repeat them, and every element made
// without a name shares the empty one): a key answers with every element under it, and adding,
// removing or re-indexing an element under a key that many share costs the logarithm of their
// number, never their number. An element is indexed under the name and id it had when it was
// listed or last re-indexed, and found by a name while it has that name: one whose name or id
// changes while it is listed is re-indexed by Reindex; the document is told of every such change.
class CNamedElementList : public CElementSlotList
{
public:
    // An element listed already keeps its place; its lists are marked (see MarkInLists). True
    // where p was newly listed.
    bool Append(CGLElement* p, std::uint32_t nLists = 0);
    // The same, and p joins the side list (see AppendToSide).
    void AppendWithSide(CGLElement* p, std::uint32_t nLists);
    // The list is only appended to: its order is the order of Append, which the keys' buckets
    // keep without asking the list.
    void Insert(std::size_t nBeforeSlot, CGLElement* p) = delete;
    bool Remove(const CGLElement* p);
    void Clear();
    void Reserve(std::size_t nMore); // room for nMore elements more, their keys too
    void Reindex(CGLElement* p);     // p's name or id changed; nothing when p is not listed
    // Asks the memory for the record of keys that the next element listed takes.
    void PrefetchNextKeys() const
    {
        if (!m_aFreeKeys.empty())
            qmem::PrefetchForWrite(&m_aKeys[m_aFreeKeys.back()]);
    }
    // Asks the memory for the keys a listed p is under, which its removal reads: its index entry
    // is read, so it is best asked for some time after PrefetchEntry. Gives the number of p's
    // record of keys for PrefetchBucketsAt (NO_KEYS where p is not listed).
    static constexpr std::uint32_t NO_KEYS = ~std::uint32_t(0);
    std::uint32_t PrefetchKeysOf(const CGLElement* p) const
    {
        const CSlotIndex::SEntry* pEntry = EntryOf(p);
        if (pEntry == nullptr)
            return NO_KEYS;
        qmem::PrefetchForWrite(&m_aKeys[pEntry->nTag]);
        return pEntry->nTag;
    }
    // Then, once its keys are in the caches, for the buckets of its name and id, by the number
    // PrefetchKeysOf gave, without a look-up of its own. Should the element have left meanwhile,
    // the record names another's keys or none: only what is fetched differs.
    void PrefetchBucketsAt(std::uint32_t nTag) const
    {
        if (nTag < m_aKeys.size())
        {
            const SKeys& keys = m_aKeys[nTag];
            m_Names.PrefetchHome(keys.nNameHash);
            m_Ids.PrefetchHome(static_cast<std::uint32_t>(keys.nId));
        }
    }

    // The other lists of the document that a listed element joined, as bits the document gives
    // them, kept with its keys: its leaving asks only those. One not listed may be in any.
    void MarkInLists(const CGLElement* p, std::uint32_t nLists);
    std::uint32_t ListsOf(const CGLElement* p) const;
    // Whether p is listed, with its lists where it is: one look-up where Contains and ListsOf
    // would make two.
    bool FindLists(const CGLElement* p, std::uint32_t& nLists) const
    {
        const CSlotIndex::SEntry* pEntry = EntryOf(p);
        if (pEntry == nullptr)
            return false;
        nLists = m_aKeys[pEntry->nTag].nLists;
        // Mostly p is removed next, which leaves the side list first: found once for both, and
        // for its leaving the index while the index stands as now.
        m_pFound = p;
        m_nFoundTag = pEntry->nTag;
        m_pFoundEntry = pEntry;
        m_nFoundChanges = IndexChanges();
        return true;
    }

    // A second list of some of the listed elements (the document's obstacles: every load), in
    // the order they joined it, with holes that walks skip, as this list's own. Each one's place
    // in it is kept with its keys, so that joining and leaving it need no index of its own. An
    // element that leaves this list leaves that one too.
    bool AppendToSide(CGLElement* p); // false where p is not listed here, or is in it already
    bool RemoveFromSide(const CGLElement* p); // false where p is not in it
    bool SideContains(const CGLElement* p) const
    {
        const CSlotIndex::SEntry* pEntry = EntryOf(p);
        return pEntry != nullptr && m_aKeys[pEntry->nTag].nSideSlot != NO_SIDE_SLOT;
    }
    // Raw slots (with holes) for walks by index; re-read the count each round.
    std::size_t SideSlotCount() const { return m_aSide.size(); }
    CGLElement* SideSlot(std::size_t i) const { return m_aSide[i]; }
    void ClearSide();

    bool IsNameUsed(const std::string& strName) const;
    bool IsIdUsed(int nId) const;
    // Whether no element has the name nor the id, asked for names and ids given in turn: where
    // none has, the lines that the name and id four on take in their tables (four neighbours
    // share a line, see HashOfName) are asked for, so that the names given after find them in
    // the caches.
    bool IsNameAndIdFree(const std::string& strName, int nId) const
    {
        return IsNameAndIdFree(strName, nId, HashOfName(strName));
    }
    // The same for a name whose hash the caller knows (see NumberedNameHash).
    bool IsNameAndIdFree(const std::string& strName, int nId, std::uint64_t nNameHash) const;
    // The hash of the name a prefix followed by a number written in five digits (0 to 99999)
    // makes, from the hash of the prefix (PrefixHash), reading no name: the document gives names
    // by prefix and number in turn. A prefix that ends in a digit has no such hash (false): its
    // digits join the number's.
    static bool PrefixHash(const std::string& strPrefix, std::uint64_t& nHash);
    static std::uint64_t NumberedNameHash(std::uint64_t nPrefixHash, int n)
    {
        const auto nNumber = static_cast<std::uint64_t>(n);
        return ((nPrefixHash + (nNumber >> 2) * NUMBER_STEP) << 2) | (nNumber & 3);
    }
    // Another element than p has p's name or id.
    bool IsNameOrIdUsedByOther(const CGLElement* p) const;
    // The element of that name or id; of several, the first in list order.
    CGLElement* FindByName(const std::string& strName) const;
    CGLElement* FindById(int nId) const;
    // Counts of the changes that can alter what FindByName answers, for those who keep an
    // answer: an element found stays the one while no element leaves the list or is re-indexed
    // (one listed later under the name comes after it); a name that found none finds none while
    // no element joins the list or is re-indexed.
    std::uint64_t NameLeaves() const { return m_nNameLeaves; }
    std::uint64_t NameJoins() const { return m_nNameJoins; }

private:
    static constexpr std::uint32_t NO_HEAP = ~std::uint32_t(0);
    // A key's bucket: the element itself while it is the key's only one; with more, a heap of
    // them by list order in m_aHeaps, whose top, the first in list order, p names. A name bucket
    // is keyed by the hash of the name alone: the table keeps no copy of the name, and the
    // element's own name is compared where one is asked for.
    struct SNameBucket
    {
        std::uint64_t nHash = 0; // of the name
        CGLElement* p = nullptr;
        std::uint32_t nHeap = NO_HEAP;
        std::uint64_t Hash() const { return nHash; }
        static constexpr bool KEYS_IN_RUNS = true; // see HashOfName
    };
    struct SIdBucket // four to a line
    {
        CGLElement* p = nullptr;
        int nId = 0;
        std::uint32_t nHeap = NO_HEAP;
        std::uint64_t Hash() const { return static_cast<std::uint32_t>(nId); }
        static constexpr bool KEYS_IN_RUNS = true; // ids are mostly given in turn
    };
    static constexpr std::uint32_t NO_SIDE_SLOT = ~std::uint32_t(0);
    // The keys an element is under, its places in their heaps and in the side list: two records
    // to a line.
    struct SKeys
    {
        std::uint64_t nNameHash = 0;
        std::uint64_t nOrder : 56 = 0; // of its Append: list order
        std::uint64_t nLists : 8 = 0;  // see MarkInLists: the document's few lists, a bit each
        int nId = 0;
        std::uint32_t nNamePlace = 0;
        std::uint32_t nIdPlace = 0;
        std::uint32_t nSideSlot = NO_SIDE_SLOT;
    };
    static_assert(sizeof(SKeys) == 32);
    struct SHeapItem
    {
        std::uint64_t nOrder = 0;
        CGLElement* p = nullptr;
    };
    using CHeap = std::vector<SHeapItem>;
    using TPlace = std::uint32_t SKeys::*;

    // Names that differ only in their number ("BOX_00017", "BOX_00018") hash to neighbours in
    // groups of four, so that the names the document gives in turn share lines of the table.
    static std::uint64_t HashOfName(const std::string& strName);
    // What each four of a name's trailing number add to its hash before the shift.
    static constexpr std::uint64_t NUMBER_STEP = 0x9E3779B97F4A7C15ull;
    // The keys of a listed p, found by its index entry.
    SKeys& KeysOf(const CGLElement* p) { return m_aKeys[EntryOf(p)->nTag]; }
    SNameBucket* NameBucket(std::uint64_t nHash) const;
    SIdBucket* IdBucket(int nId) const;
    void AddKeys(CGLElement* p, std::uint32_t nTag, std::uint32_t nLists);
    void DropKeys(const CGLElement* p, std::uint32_t nTag);
    // Puts p, whose keys are listed, into a bucket (added where fresh's key has none) or takes
    // it out of one.
    template <class TBucket, class TTable>
    void Join(TTable& table, TBucket* pBucket, TBucket fresh, CGLElement* p, std::uint64_t nOrder,
              TPlace place);
    template <class TBucket, class TTable>
    void Leave(TTable& table, TBucket* pBucket, const CGLElement* p, std::uint32_t nPlace,
               TPlace place);
    void SiftUp(CHeap& heap, std::size_t i, TPlace place);
    void SiftDown(CHeap& heap, std::size_t i, TPlace place);
    std::uint32_t TakeHeap();
    // Calls fn(p) for each element under the name, until fn returns true.
    template <class TFn> bool AnyUnderName(const std::string& strName, TFn fn) const
    {
        return AnyUnderName(strName, HashOfName(strName), fn);
    }
    template <class TFn>
    bool AnyUnderName(const std::string& strName, std::uint64_t nHash, TFn fn) const;

    // Takes the element of the keys out of the side list.
    void LeaveSide(SKeys& keys);
    void CompactSide();

    COpenTable<SNameBucket> m_Names;
    COpenTable<SIdBucket> m_Ids;
    // By the number kept in the element's index entry; a record freed is taken by the next
    // element listed, while its line is still in the caches.
    std::vector<SKeys> m_aKeys;
    std::vector<std::uint32_t> m_aFreeKeys;
    std::vector<CHeap> m_aHeaps;             // of the keys that several elements share
    std::vector<std::uint32_t> m_aFreeHeaps; // emptied, kept with their room for the next
    std::uint64_t m_nNextOrder = 0;
    std::uint64_t m_nNameLeaves = 0;
    std::uint64_t m_nNameJoins = 0;
    std::vector<CGLElement*> m_aSide;       // the side list's slots; null where one left
    std::vector<std::uint32_t> m_aSideTags; // by side slot, the number of its element's keys
    std::size_t m_nSideHoles = 0;
    // The element FindLists found last, with the number of its keys, until it leaves the list.
    mutable const CGLElement* m_pFound = nullptr;
    mutable std::uint32_t m_nFoundTag = 0;
    mutable const CSlotIndex::SEntry* m_pFoundEntry = nullptr;
    mutable std::uint64_t m_nFoundChanges = 0;
    // The last name IsNameAndIdFree found free, with its hash: the document gives it to the
    // element it lists next (a source names each load it makes), which then is not hashed again.
    mutable std::string m_strFreeName;
    mutable std::uint64_t m_nFreeNameHash = HashOfName(m_strFreeName);
    // Where its name's and its id's runs ended then, with the tables' changes (see
    // COpenTable::AddAt): the keys of the element listed next are put there, not looked up again.
    mutable int m_nFreeId = 0;
    mutable std::size_t m_nFreeNameEnd = COpenTable<SNameBucket>::NO_PLACE;
    mutable std::size_t m_nFreeIdEnd = COpenTable<SIdBucket>::NO_PLACE;
    mutable std::uint64_t m_nFreeNameChanges = 0;
    mutable std::uint64_t m_nFreeIdChanges = 0;
};
