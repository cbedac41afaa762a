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
    // The new slot is the first of the padding, awake: another pads the end.
    if (!m_aWakeAt.empty())
    {
        m_aWakeAt.push_back(0);
        m_aFetch[m_aSlots.size()] = FETCH_LINES;
        m_aFetch.push_back(FETCH_NONE);
    }
    m_aSlots.push_back(p);
    m_Wakes.nEarliestWake = 0;
    ShareWakes();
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
    {
        m_aWakeAt.insert(m_aWakeAt.begin() + static_cast<long>(nBeforeSlot), 0u);
        m_aFetch.insert(m_aFetch.begin() + static_cast<long>(nBeforeSlot), FETCH_LINES);
    }
    m_Wakes.nEarliestWake = 0;
    ShareWakes();
    for (std::size_t i = nBeforeSlot; i < m_aSlots.size(); ++i)
        m_Index.Set(m_aSlots[i], i);
}

bool CElementSlotList::RemoveListed(const CGLElement* p, CSlotIndex::SEntry* pErased,
                                    const CSlotIndex::SEntry* pFound)
{
    CSlotIndex::SEntry erased;
    if (pFound != nullptr)
    {
        erased = *pFound;
        m_Index.EraseFound(pFound);
    }
    else if (!m_Index.Erase(p, &erased))
        return false;
    if (pErased)
        *pErased = erased;
    const std::size_t nSlot = erased.nSlot;
    m_aSlots[nSlot] = nullptr;
    if (!m_aWakeAt.empty())
    {
        m_aWakeAt[nSlot] = 0; // a hole does not rest: the walks skip it by its element
        m_aFetch[nSlot] = FETCH_NONE;
        m_Wakes.nEarliestWake = 0;
    }
    ++m_nHoles;
    CompactIfSparse();
    return true;
}

void CElementSlotList::Clear()
{
    m_aSlots.clear();
    m_aWakeAt.clear();
    m_aFetch.clear();
    m_Wakes.nEarliestWake = 0;
    ShareWakes();
    m_bMayFetchInStages = false;
    m_Index.Clear();
    m_nHoles = 0;
}

void CElementSlotList::Reserve(std::size_t nMore)
{
    m_aSlots.reserve(m_aSlots.size() + nMore);
    if (!m_aWakeAt.empty())
    {
        m_aWakeAt.reserve(m_aWakeAt.size() + nMore);
        m_aFetch.reserve(m_aFetch.size() + nMore);
        ShareWakes();
    }
    m_Index.Reserve(nMore);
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

void CElementSlotList::KeepSlotStates()
{
    if (!m_aWakeAt.empty())
        return;
    m_aWakeAt.assign(m_aSlots.size() + SLOT_PAD, 0u);
    m_aFetch.assign(m_aSlots.size() + SLOT_PAD, FETCH_NONE);
    for (std::size_t i = 0; i < m_aSlots.size(); ++i)
        if (m_aSlots[i] != nullptr)
            m_aFetch[i] = FETCH_LINES;
    m_Wakes.nEarliestWake = 0;
    ShareWakes();
}

void CElementSlotList::SetFirstWakeAt(std::size_t i, std::uint32_t nSubStep)
{
    if (i >= m_aSlots.size())
        return;
    KeepSlotStates();
    m_aWakeAt[i] = nSubStep;
}

void CElementSlotList::SetFetchesInStages(std::size_t i, bool bStaged)
{
    if (i >= m_aSlots.size() || m_aSlots[i] == nullptr || (!m_bMayFetchInStages && !bStaged))
        return;
    KeepSlotStates();
    m_aFetch[i] = bStaged ? FETCH_STAGES : FETCH_LINES;
    m_bMayFetchInStages = m_bMayFetchInStages || bStaged;
}

void CElementSlotList::FindEarliestWake(std::uint32_t nSubStep)
{
    // Where the earliest is known to be later, nothing woke since it was found (a slot set to
    // wake earlier lowers it).
    if (nSubStep < m_Wakes.nEarliestWake || m_aWakeAt.empty())
        return;
    // A slot that wakes in the next sub-step, as some do in most models, ends the search: none
    // could be passed by then. The serials are read sixteen at a time, shifted by half the range
    // for the signed comparisons.
    const std::uint32_t nNext = nSubStep + 1;
    if (nNext == 0) // the serials run out: no sub-step after it is known to be passed
        return;
    const std::size_t n = m_aSlots.size();
    const std::uint32_t* const pWakeAt = m_aWakeAt.data();
    std::uint32_t nEarliest = UINT32_MAX;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i bias = _mm_set1_epi32(INT32_MIN);
    const __m128i after = _mm_xor_si128(_mm_set1_epi32(static_cast<int>(nNext + 1)), bias);
    // The earliest so far in each lane, of each of the four vectors that make a sixteen: four
    // that do not wait on each other.
    auto earlier = [bias](__m128i earliest, const __m128i* p)
    {
        const __m128i v = _mm_xor_si128(_mm_loadu_si128(p), bias);
        const __m128i later = _mm_cmpgt_epi32(earliest, v);
        return _mm_or_si128(_mm_and_si128(later, v), _mm_andnot_si128(later, earliest));
    };
    __m128i e0 = _mm_set1_epi32(INT32_MAX), e1 = e0, e2 = e0, e3 = e0;
    auto sixteen = [&](const std::uint32_t* pFrom)
    {
        const auto* p = reinterpret_cast<const __m128i*>(pFrom);
        e0 = earlier(e0, p);
        e1 = earlier(e1, p + 1);
        e2 = earlier(e2, p + 2);
        e3 = earlier(e3, p + 3);
    };
    // 64 serials to a round, and then whether one of them wakes by the next sub-step: a round's
    // count and test are spread over four sixteens.
    for (; i + 64 <= n; i += 64)
    {
        sixteen(pWakeAt + i);
        sixteen(pWakeAt + i + 16);
        sixteen(pWakeAt + i + 32);
        sixteen(pWakeAt + i + 48);
        const __m128i soon =
            _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi32(after, e0), _mm_cmpgt_epi32(after, e1)),
                         _mm_or_si128(_mm_cmpgt_epi32(after, e2), _mm_cmpgt_epi32(after, e3)));
        if (_mm_movemask_epi8(soon) != 0)
        {
            m_Wakes.nEarliestWake = 0;
            return;
        }
    }
    for (; i + 16 <= n; i += 16)
        sixteen(pWakeAt + i);
    alignas(16) std::uint32_t aLanes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(aLanes), _mm_xor_si128(e0, bias));
    _mm_store_si128(reinterpret_cast<__m128i*>(aLanes + 4), _mm_xor_si128(e1, bias));
    _mm_store_si128(reinterpret_cast<__m128i*>(aLanes + 8), _mm_xor_si128(e2, bias));
    _mm_store_si128(reinterpret_cast<__m128i*>(aLanes + 12), _mm_xor_si128(e3, bias));
    for (const std::uint32_t nLane : aLanes)
        nEarliest = std::min(nEarliest, nLane);
#endif
    for (; i < n; ++i)
        nEarliest = std::min(nEarliest, pWakeAt[i]);
    m_Wakes.nEarliestWake = nEarliest > nNext ? nEarliest : 0;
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
            {
                m_aWakeAt[n] = m_aWakeAt[i];
                m_aFetch[n] = m_aFetch[i];
            }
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
    {
        // The padding after the last slot, awake and not fetched, where the holes were.
        m_aWakeAt.resize(n);
        m_aWakeAt.resize(n + SLOT_PAD, 0u);
        m_aFetch.resize(n);
        m_aFetch.resize(n + SLOT_PAD, FETCH_NONE);
    }
    m_nHoles = 0;
    ShareWakes();
}
