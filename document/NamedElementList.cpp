#include "document/NamedElementList.h"

#include "elements/GLElement.h"
#include "platform/ShortText.h"

#include <cstring>

#include "platform/Safeguards.h"

// Flattened, as Remove and IsNameAndIdFree: every load made and absorbed runs them, and the calls
// of the slot list, the tables and the keys each did a few stores and tests between a call's
// saving and restoring of registers.
[[gnu::flatten]] void CNamedElementList::AppendWithSide(CGLElement* p, std::uint32_t nLists)
{
    if (p == nullptr)
        return;
    // The record Append takes where p is not listed yet: then no look-up finds it.
    const auto nTag =
        static_cast<std::uint32_t>(m_aFreeKeys.empty() ? m_aKeys.size() : m_aFreeKeys.back());
    if (!Append(p, nLists))
    {
        AppendToSide(p); // listed already
        return;
    }
    m_aKeys[nTag].nSideSlot = static_cast<std::uint32_t>(m_aSide.size());
    m_aSide.push_back(p);
    m_aSideTags.push_back(nTag);
}

bool CNamedElementList::Append(CGLElement* p, std::uint32_t nLists)
{
    if (p == nullptr)
        return false;
    // The record is taken only when p was not listed already.
    const auto nTag =
        static_cast<std::uint32_t>(m_aFreeKeys.empty() ? m_aKeys.size() : m_aFreeKeys.back());
    if (!CElementSlotList::Append(p, nTag))
    {
        MarkInLists(p, nLists);
        return false;
    }
    if (m_aFreeKeys.empty())
        m_aKeys.emplace_back();
    else
        m_aFreeKeys.pop_back();
    AddKeys(p, nTag, nLists);
    ++m_nNameJoins;
    return true;
}

[[gnu::flatten]] bool CNamedElementList::Remove(const CGLElement* p)
{
    CSlotIndex::SEntry erased;
    const CSlotIndex::SEntry* pFound =
        p != nullptr && p == m_pFound && m_nFoundChanges == IndexChanges() ? m_pFoundEntry
                                                                           : nullptr;
    if (IsEmpty() || !RemoveListed(p, &erased, pFound))
        return false;
    if (m_pFound == p)
        m_pFound = nullptr;
    if (m_aKeys[erased.nTag].nSideSlot != NO_SIDE_SLOT)
        LeaveSide(m_aKeys[erased.nTag]);
    DropKeys(p, erased.nTag);
    m_aFreeKeys.push_back(erased.nTag);
    ++m_nNameLeaves;
    return true;
}

bool CNamedElementList::AppendToSide(CGLElement* p)
{
    const CSlotIndex::SEntry* pEntry = EntryOf(p);
    if (pEntry == nullptr)
        return false;
    SKeys& keys = m_aKeys[pEntry->nTag];
    if (keys.nSideSlot != NO_SIDE_SLOT)
        return false;
    keys.nSideSlot = static_cast<std::uint32_t>(m_aSide.size());
    m_aSide.push_back(p);
    m_aSideTags.push_back(pEntry->nTag);
    return true;
}

bool CNamedElementList::RemoveFromSide(const CGLElement* p)
{
    std::uint32_t nTag = m_nFoundTag;
    if (p == nullptr || p != m_pFound)
    {
        const CSlotIndex::SEntry* pEntry = EntryOf(p);
        if (pEntry == nullptr)
            return false;
        nTag = pEntry->nTag;
    }
    if (m_aKeys[nTag].nSideSlot == NO_SIDE_SLOT)
        return false;
    LeaveSide(m_aKeys[nTag]);
    return true;
}

void CNamedElementList::LeaveSide(SKeys& keys)
{
    m_aSide[keys.nSideSlot] = nullptr;
    keys.nSideSlot = NO_SIDE_SLOT;
    ++m_nSideHoles;
    // Squeezed as the document's other lists are, once the holes are more than half.
    if (m_nSideHoles > 32 && m_nSideHoles * 2 > m_aSide.size())
        CompactSide();
}

void CNamedElementList::CompactSide()
{
    std::size_t j = 0;
    for (std::size_t i = 0; i < m_aSide.size(); ++i)
        if (m_aSide[i] != nullptr)
        {
            m_aSide[j] = m_aSide[i];
            m_aSideTags[j] = m_aSideTags[i];
            m_aKeys[m_aSideTags[j]].nSideSlot = static_cast<std::uint32_t>(j);
            ++j;
        }
    m_aSide.resize(j);
    m_aSideTags.resize(j);
    m_nSideHoles = 0;
}

void CNamedElementList::ClearSide()
{
    for (std::size_t i = 0; i < m_aSide.size(); ++i)
        if (m_aSide[i] != nullptr)
            m_aKeys[m_aSideTags[i]].nSideSlot = NO_SIDE_SLOT;
    m_aSide.clear();
    m_aSideTags.clear();
    m_nSideHoles = 0;
}

void CNamedElementList::Clear()
{
    CElementSlotList::Clear();
    m_Names.Clear();
    m_Ids.Clear();
    m_aKeys.clear();
    m_aFreeKeys.clear();
    m_aHeaps.clear();
    m_aFreeHeaps.clear();
    m_aSide.clear();
    m_aSideTags.clear();
    m_nSideHoles = 0;
    m_pFound = nullptr;
    ++m_nNameLeaves;
    ++m_nNameJoins;
}

void CNamedElementList::Reserve(std::size_t nMore)
{
    CElementSlotList::Reserve(nMore);
    m_Names.Reserve(m_Names.Count() + nMore);
    m_Ids.Reserve(m_Ids.Count() + nMore);
    if (m_aFreeKeys.size() < nMore)
        m_aKeys.reserve(m_aKeys.size() + nMore - m_aFreeKeys.size());
}

void CNamedElementList::Reindex(CGLElement* p)
{
    const CSlotIndex::SEntry* pEntry = EntryOf(p);
    if (pEntry == nullptr)
        return;
    ++m_nNameLeaves;
    ++m_nNameJoins;
    // Only a key that changed moves: the element keeps its place in list order. The records
    // stay where they are while buckets are joined and left.
    SKeys& keys = m_aKeys[pEntry->nTag];
    const std::uint64_t nHash = HashOfName(p->m_strName);
    if (nHash != keys.nNameHash)
    {
        Leave(m_Names, NameBucket(keys.nNameHash), p, keys.nNamePlace, &SKeys::nNamePlace);
        keys.nNameHash = nHash;
        Join(m_Names, NameBucket(nHash), SNameBucket{nHash}, p, keys.nOrder, &SKeys::nNamePlace);
    }
    if (p->m_nId != keys.nId)
    {
        Leave(m_Ids, IdBucket(keys.nId), p, keys.nIdPlace, &SKeys::nIdPlace);
        keys.nId = p->m_nId;
        Join(m_Ids, IdBucket(p->m_nId), SIdBucket{nullptr, p->m_nId}, p, keys.nOrder,
             &SKeys::nIdPlace);
    }
}

void CNamedElementList::MarkInLists(const CGLElement* p, std::uint32_t nLists)
{
    if (const CSlotIndex::SEntry* pEntry = EntryOf(p))
        m_aKeys[pEntry->nTag].nLists |= nLists & 0xFFu;
}

std::uint32_t CNamedElementList::ListsOf(const CGLElement* p) const
{
    const CSlotIndex::SEntry* pEntry = EntryOf(p);
    return pEntry != nullptr ? m_aKeys[pEntry->nTag].nLists : ~std::uint32_t(0);
}

namespace
{
// The hash of a name's text, eight bytes a step: asked twice for every load made (its name is
// checked, then indexed). Only the tables read it; no order or saved byte depends on it.
std::uint64_t HashOfText(const char* p, std::size_t n)
{
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    for (; n >= 8; p += 8, n -= 8)
    {
        std::uint64_t w = 0;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    // The tail as the low bytes of a little-endian word, a byte at a time: copied by a length
    // known only here, it was a call of its own.
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < n; ++i)
        w |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
}
} // namespace

std::uint64_t CNamedElementList::HashOfName(const std::string& strName)
{
    // The trailing number (up to nine digits) is kept apart from the rest of the name: its two
    // lowest bits are the hash's, the rest is mixed with the hash of the text before it.
    const char* const pText = strName.data();
    std::size_t nText = strName.size();
    const std::size_t nFirstDigit = nText > 9 ? nText - 9 : 0;
    std::uint64_t nNumber = 0;
    std::uint64_t nScale = 1;
    for (unsigned nDigit = 0;
         nText > nFirstDigit && (nDigit = static_cast<unsigned char>(pText[nText - 1]) - '0') < 10;
         --nText, nScale *= 10)
        nNumber += nDigit * nScale;
    // At most nine digits: the number fits an int.
    return NumberedNameHash(HashOfText(pText, nText), static_cast<int>(nNumber));
}

bool CNamedElementList::PrefixHash(const std::string& strPrefix, std::uint64_t& nHash)
{
    if (!strPrefix.empty() && strPrefix.back() >= '0' && strPrefix.back() <= '9')
        return false;
    nHash = HashOfText(strPrefix.data(), strPrefix.size());
    return true;
}

CNamedElementList::SNameBucket* CNamedElementList::NameBucket(std::uint64_t nHash) const
{
    return const_cast<SNameBucket*>(
        m_Names.Find(nHash, [nHash](const SNameBucket& e) { return e.nHash == nHash; }));
}

CNamedElementList::SIdBucket* CNamedElementList::IdBucket(int nId) const
{
    return const_cast<SIdBucket*>(m_Ids.Find(static_cast<std::uint32_t>(nId),
                                             [nId](const SIdBucket& e) { return e.nId == nId; }));
}

template <class TFn>
bool CNamedElementList::AnyUnderName(const std::string& strName, std::uint64_t nHash, TFn fn) const
{
    const SNameBucket* pBucket = NameBucket(nHash);
    if (pBucket == nullptr)
        return false;
    // The bucket's elements whose name is still this one (another name of the same hash, or an
    // element renamed and not yet re-indexed, may share it); mostly the first answers.
    if (pBucket->nHeap == NO_HEAP)
        return pBucket->p->m_strName == strName && fn(pBucket->p);
    for (const SHeapItem& item : m_aHeaps[pBucket->nHeap])
        if (item.p->m_strName == strName && fn(item.p))
            return true;
    return false;
}

bool CNamedElementList::IsNameUsed(const std::string& strName) const
{
    return AnyUnderName(strName, [](const CGLElement*) { return true; });
}

bool CNamedElementList::IsIdUsed(int nId) const
{
    return IdBucket(nId) != nullptr;
}

[[gnu::flatten]] bool CNamedElementList::IsNameAndIdFree(const std::string& strName, int nId,
                                                         std::uint64_t nHash) const
{
    // Looked up with the ends of the keys' runs, where the keys are added when the name is given.
    std::size_t nNameEnd = 0;
    if (m_Names.Find(
            nHash, [nHash](const SNameBucket& e) { return e.nHash == nHash; }, nNameEnd) !=
            nullptr &&
        AnyUnderName(strName, nHash, [](const CGLElement*) { return true; }))
        return false;
    std::size_t nIdEnd = 0;
    if (m_Ids.Find(
            static_cast<std::uint32_t>(nId), [nId](const SIdBucket& e) { return e.nId == nId; },
            nIdEnd) != nullptr)
        return false;
    m_nFreeId = nId;
    m_nFreeNameEnd = nNameEnd;
    m_nFreeIdEnd = nIdEnd;
    m_nFreeNameChanges = m_Names.Changes();
    m_nFreeIdChanges = m_Ids.Changes();
    // The name four on in turn differs by one in the part of its number above the lowest two
    // bits (a guess where the name has no number or its digits grow: the look-ups stay right).
    m_Names.PrefetchHome(nHash + (NUMBER_STEP << 2));
    m_Ids.PrefetchHome(static_cast<std::uint32_t>(nId) + 4u);
    // The names given in turn mostly have the length of the one before: copied over it in place,
    // not through the string's general assignment.
    if (m_strFreeName.size() == strName.size() && strName.size() <= qtext::SHORT_TEXT)
        qtext::CopyShortBytes(m_strFreeName.data(), strName.data(), strName.size());
    else if (m_strFreeName.size() == strName.size())
        std::memcpy(m_strFreeName.data(), strName.data(), strName.size());
    else
        m_strFreeName = strName;
    m_nFreeNameHash = nHash;
    return true;
}

bool CNamedElementList::IsNameOrIdUsedByOther(const CGLElement* p) const
{
    if (AnyUnderName(p->m_strName, [p](const CGLElement* q) { return q != p; }))
        return true;
    const SIdBucket* pBucket = IdBucket(p->m_nId);
    return pBucket != nullptr && (pBucket->nHeap != NO_HEAP || pBucket->p != p);
}

CGLElement* CNamedElementList::FindByName(const std::string& strName) const
{
    const SNameBucket* pBucket = NameBucket(HashOfName(strName));
    if (pBucket == nullptr)
        return nullptr;
    if (pBucket->p->m_strName == strName)
        return pBucket->p; // the first in list order
    if (pBucket->nHeap == NO_HEAP)
        return nullptr;
    // The first has another name now: the first of the rest that has this one.
    const SHeapItem* pFirst = nullptr;
    for (const SHeapItem& item : m_aHeaps[pBucket->nHeap])
        if (item.p->m_strName == strName && (pFirst == nullptr || item.nOrder < pFirst->nOrder))
            pFirst = &item;
    return pFirst ? pFirst->p : nullptr;
}

CGLElement* CNamedElementList::FindById(int nId) const
{
    const SIdBucket* pBucket = IdBucket(nId);
    return pBucket ? pBucket->p : nullptr;
}

void CNamedElementList::AddKeys(CGLElement* p, std::uint32_t nTag, std::uint32_t nLists)
{
    // A hash depends on the text alone.
    const bool bFreeName = qtext::SameText(p->m_strName, m_strFreeName);
    const std::uint64_t nHash = bFreeName ? m_nFreeNameHash : HashOfName(p->m_strName);
    const std::uint64_t nOrder = m_nNextOrder++;
    const int nId = p->m_nId;
    SKeys& keys = m_aKeys[nTag];
    keys = SKeys{};
    keys.nNameHash = nHash;
    keys.nOrder = nOrder;
    keys.nLists = nLists & 0xFFu;
    keys.nId = nId;
    // A new element's name and id mostly have no bucket yet (the document gives them free): each
    // is added in one walk of its run, and only a key that has a bucket is looked up to join it.
    // The name and id found free last go where their runs ended, while the tables stand as then.
    if (!(bFreeName && m_Names.AddAt(SNameBucket{nHash, p}, m_nFreeNameEnd, m_nFreeNameChanges)) &&
        !m_Names.AddIfAbsent(SNameBucket{nHash, p},
                             [nHash](const SNameBucket& e) { return e.nHash == nHash; }))
        Join(m_Names, NameBucket(nHash), SNameBucket{nHash}, p, nOrder, &SKeys::nNamePlace);
    if (!(nId == m_nFreeId && m_Ids.AddAt(SIdBucket{p, nId}, m_nFreeIdEnd, m_nFreeIdChanges)) &&
        !m_Ids.AddIfAbsent(SIdBucket{p, nId}, [nId](const SIdBucket& e) { return e.nId == nId; }))
        Join(m_Ids, IdBucket(nId), SIdBucket{nullptr, nId}, p, nOrder, &SKeys::nIdPlace);
}

void CNamedElementList::DropKeys(const CGLElement* p, std::uint32_t nTag)
{
    // p's index entry is gone already: its record is named by the number it kept.
    const SKeys keys = m_aKeys[nTag];
    Leave(m_Names, NameBucket(keys.nNameHash), p, keys.nNamePlace, &SKeys::nNamePlace);
    Leave(m_Ids, IdBucket(keys.nId), p, keys.nIdPlace, &SKeys::nIdPlace);
}

template <class TBucket, class TTable>
void CNamedElementList::Join(TTable& table, TBucket* pBucket, TBucket fresh, CGLElement* p,
                             std::uint64_t nOrder, TPlace place)
{
    if (pBucket == nullptr)
    {
        fresh.p = p;
        table.Add(fresh);
        return;
    }
    if (pBucket->nHeap == NO_HEAP)
    {
        CGLElement* pOnly = pBucket->p;
        SKeys& onlyKeys = KeysOf(pOnly);
        pBucket->nHeap = TakeHeap();
        m_aHeaps[pBucket->nHeap].push_back(SHeapItem{onlyKeys.nOrder, pOnly});
        onlyKeys.*place = 0;
    }
    CHeap& heap = m_aHeaps[pBucket->nHeap];
    heap.push_back(SHeapItem{nOrder, p});
    SiftUp(heap, heap.size() - 1, place);
    pBucket->p = heap.front().p;
}

template <class TBucket, class TTable>
void CNamedElementList::Leave(TTable& table, TBucket* pBucket, const CGLElement* p,
                              std::uint32_t nPlace, TPlace place)
{
    if (pBucket == nullptr)
        return;
    if (pBucket->nHeap == NO_HEAP)
    {
        if (pBucket->p == p)
            table.Erase(pBucket);
        return;
    }
    CHeap& heap = m_aHeaps[pBucket->nHeap];
    if (nPlace >= heap.size() || heap[nPlace].p != p)
        return;
    const SHeapItem last = heap.back();
    heap.pop_back();
    if (nPlace < heap.size())
    {
        const bool bUp = nPlace > 0 && last.nOrder < heap[(nPlace - 1) / 2].nOrder;
        heap[nPlace] = last;
        if (bUp)
            SiftUp(heap, nPlace, place);
        else
            SiftDown(heap, nPlace, place);
    }
    if (heap.size() == 1)
    {
        // The last one left is the key's only element again; its heap keeps its room.
        pBucket->p = heap.front().p;
        heap.clear();
        m_aFreeHeaps.push_back(pBucket->nHeap);
        pBucket->nHeap = NO_HEAP;
        return;
    }
    pBucket->p = heap.front().p;
}

void CNamedElementList::SiftUp(CHeap& heap, std::size_t i, TPlace place)
{
    const SHeapItem item = heap[i];
    while (i > 0 && item.nOrder < heap[(i - 1) / 2].nOrder)
    {
        heap[i] = heap[(i - 1) / 2];
        KeysOf(heap[i].p).*place = static_cast<std::uint32_t>(i);
        i = (i - 1) / 2;
    }
    heap[i] = item;
    KeysOf(item.p).*place = static_cast<std::uint32_t>(i);
}

void CNamedElementList::SiftDown(CHeap& heap, std::size_t i, TPlace place)
{
    const SHeapItem item = heap[i];
    const std::size_t n = heap.size();
    for (;;)
    {
        std::size_t nChild = 2 * i + 1;
        if (nChild >= n)
            break;
        if (nChild + 1 < n && heap[nChild + 1].nOrder < heap[nChild].nOrder)
            ++nChild;
        if (item.nOrder < heap[nChild].nOrder)
            break;
        heap[i] = heap[nChild];
        KeysOf(heap[i].p).*place = static_cast<std::uint32_t>(i);
        i = nChild;
    }
    heap[i] = item;
    KeysOf(item.p).*place = static_cast<std::uint32_t>(i);
}

std::uint32_t CNamedElementList::TakeHeap()
{
    if (!m_aFreeHeaps.empty())
    {
        const std::uint32_t n = m_aFreeHeaps.back();
        m_aFreeHeaps.pop_back();
        return n;
    }
    m_aHeaps.emplace_back();
    return static_cast<std::uint32_t>(m_aHeaps.size() - 1);
}
