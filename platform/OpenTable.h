#pragma once

#include "platform/Prefetch.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

// Room for the entries of a large table in memory the system may back with large pages. A model's
// tables of elements are megabytes, and every question of them reads a line anywhere in them:
// in small pages nearly each such question also misses the address cache, where a few large
// pages cover the whole table. Small tables take the ordinary heap.
namespace qmem
{
// Whether a block of nBytes is asked for in large pages.
bool IsLargeTableBlock(std::size_t nBytes);
void* AllocateLargeTableBlock(std::size_t nBytes); // throws std::bad_alloc
void FreeLargeTableBlock(void* p, std::size_t nBytes);

template <class T> struct CTableAllocator
{
    using value_type = T;
    CTableAllocator() = default;
    template <class U> CTableAllocator(const CTableAllocator<U>&) noexcept {}
    T* allocate(std::size_t n)
    {
        if (IsLargeTableBlock(n * sizeof(T)))
            return static_cast<T*>(AllocateLargeTableBlock(n * sizeof(T)));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (IsLargeTableBlock(n * sizeof(T)))
            FreeLargeTableBlock(p, n * sizeof(T));
        else
            std::allocator<T>().deallocate(p, n);
    }
    template <class U> bool operator==(const CTableAllocator<U>&) const noexcept { return true; }
};
} // namespace qmem

// A hash table of entries that each name an object (the document's elements, the objects a model
// reader made): open addressing with linear probing in one flat array, so an entry costs no
// allocation and most look-ups read one line. TEntry has a member p (the object; null marks a
// free entry), Hash(), its key as 64 bits (a pointer or a number as it is: the table spreads it),
// and KEYS_IN_RUNS, true where keys that differ only in their two lowest bits should share a
// line; several entries may share a key. An erase moves the later entries of its run back instead
// of leaving a marker, so runs stay short under any amount of churn. The table never reads the
// objects.
template <class TEntry> class COpenTable
{
public:
    std::size_t Count() const { return m_nCount; }
    std::size_t Capacity() const { return m_aEntries.size(); } // entries, free ones too

    void Clear()
    {
        m_aEntries.clear();
        m_nCount = 0;
        ++m_nChanges;
    }
    // Empties the table and keeps its room: a table filled and emptied all through a run (the
    // loads to remove in a step) grows once, not again after every emptying.
    void Empty()
    {
        if (m_nCount != 0)
            std::fill(m_aEntries.begin(), m_aEntries.end(), TEntry());
        m_nCount = 0;
        ++m_nChanges;
    }

    // The first entry of the run of nHash that pred accepts, or null. Every entry of a key lies
    // in the run that starts at the key's home, so a key's entries are all met here; pred sees
    // entries of other keys too and tells them apart.
    template <class TPred> TEntry* Find(std::uint64_t nHash, TPred pred)
    {
        if (m_nCount == 0)
            return nullptr;
        const std::size_t nMask = m_aEntries.size() - 1;
        for (std::size_t i = Home(nHash); m_aEntries[i].p != nullptr; i = (i + 1) & nMask)
            if (pred(m_aEntries[i]))
                return &m_aEntries[i];
        return nullptr;
    }
    template <class TPred> const TEntry* Find(std::uint64_t nHash, TPred pred) const
    {
        return const_cast<COpenTable*>(this)->Find(nHash, pred);
    }
    // The same; where pred accepts none, also where the run ends (the free entry an add of the
    // key would take), for AddAt. NO_PLACE where the table has no room yet.
    static constexpr std::size_t NO_PLACE = ~std::size_t(0);
    template <class TPred>
    const TEntry* Find(std::uint64_t nHash, TPred pred, std::size_t& nEnd) const
    {
        nEnd = NO_PLACE;
        if (m_aEntries.empty())
            return nullptr;
        const std::size_t nMask = m_aEntries.size() - 1;
        std::size_t i = Home(nHash);
        for (; m_aEntries[i].p != nullptr; i = (i + 1) & nMask)
            if (pred(m_aEntries[i]))
                return &m_aEntries[i];
        nEnd = i;
        return nullptr;
    }
    // Counts every change of the entries' places: a place Find gave stays right while this
    // answers the same.
    std::uint64_t Changes() const { return m_nChanges; }

    // Asks the memory for the lines where a look-up of nHash starts, for one made soon: the
    // home's and the next, which a run from a home late in its line mostly reaches.
    void PrefetchHome(std::uint64_t nHash) const
    {
        if (m_nCount == 0)
            return;
        const std::size_t nMask = m_aEntries.size() - 1;
        const std::size_t i = Home(nHash);
        qmem::PrefetchForWrite(&m_aEntries[i]);
        qmem::PrefetchForWrite(&m_aEntries[(i + 64 / sizeof(TEntry)) & nMask]);
    }

    // Makes room for nCount entries in all: adding up to that many grows the table no more. A
    // table filled by the ten thousand at once (a model read) then places each entry once, not
    // again at every doubling.
    void Reserve(std::size_t nCount)
    {
        std::size_t nSize = std::max<std::size_t>(16, m_aEntries.size());
        while (IsFullAt(nCount, nSize))
            nSize *= 2;
        if (nSize > m_aEntries.size())
            Rehash(nSize);
    }

    // Adds an entry; a caller that wants a key once looks it up first.
    void Add(TEntry entry)
    {
        if (IsFullAt(m_nCount + 1))
            Grow();
        Place(std::move(entry));
        ++m_nCount;
        ++m_nChanges;
    }

    // Adds an entry at the end of its key's run that Find gave while Changes() answered
    // nChanges, where no entry of its key was: a name checked free and then given is not looked
    // up again. False, and nothing, where the table changed since or must grow first.
    bool AddAt(TEntry entry, std::size_t nEnd, std::uint64_t nChanges)
    {
        if (nChanges != m_nChanges || nEnd >= m_aEntries.size() || IsFullAt(m_nCount + 1))
            return false;
        m_aEntries[nEnd] = std::move(entry);
        ++m_nCount;
        ++m_nChanges;
        return true;
    }

    // Adds an entry unless pred accepts one of its key's run (then false, and nothing): one walk
    // of the run where Find and Add would make two.
    template <class TPred> bool AddIfAbsent(TEntry entry, TPred pred)
    {
        if (IsFullAt(m_nCount + 1))
            Grow();
        const std::size_t nMask = m_aEntries.size() - 1;
        std::size_t i = Home(entry.Hash());
        for (; m_aEntries[i].p != nullptr; i = (i + 1) & nMask)
            if (pred(m_aEntries[i]))
                return false;
        m_aEntries[i] = std::move(entry);
        ++m_nCount;
        ++m_nChanges;
        return true;
    }

    // Calls fn(entry) for every entry, in the order they lie in: one pass over the table's lines,
    // where a look-up for each entry would read a line anywhere for each. fn must not change the
    // entries' keys.
    template <class TFn> void ForEach(TFn fn)
    {
        if (m_nCount == 0)
            return;
        ++m_nChanges;
        for (TEntry& e : m_aEntries)
            if (e.p != nullptr)
                fn(e);
    }

    // Erases an entry that Find returned.
    void Erase(TEntry* pEntry)
    {
        // The walk keeps the table's place, size and shift at hand: the entries it moves are not
        // known to leave them be.
        TEntry* const pEntries = m_aEntries.data();
        const std::size_t nMask = m_aEntries.size() - 1;
        const int nShift = m_nShift;
        auto i = static_cast<std::size_t>(pEntry - pEntries);
        // A later entry of the run moves back into the hole unless its home lies after the
        // hole, so every entry stays reachable from its home: it moves where it lies at least as
        // far from its home as from the hole (both counted around the table's end).
        for (std::size_t j = (i + 1) & nMask; pEntries[j].p != nullptr; j = (j + 1) & nMask)
        {
            const std::size_t k = HomeIn(pEntries[j].Hash(), nMask, nShift);
            if (((j - k) & nMask) >= ((j - i) & nMask))
            {
                pEntries[i] = std::move(pEntries[j]);
                i = j;
            }
        }
        pEntries[i] = TEntry();
        --m_nCount;
        ++m_nChanges;
    }

private:
    static std::uint64_t Spread(std::uint64_t nKey)
    {
        // The multiply carries every bit of the key into the high half, which picks the home.
        return (nKey * 0x9E3779B97F4A7C15ull) >> 32;
    }

    // An address mixed by two multiplies around a shift; the top bits of the result pick the
    // home. A multiply alone leaves the addresses of some strides bunched on a few homes
    // (elements allocated one after another lie a whole number of lines apart, and a class that
    // grows or shrinks by a few lines moves them onto another stride); mixed, no stride does.
    static std::uint64_t Mix(std::uint64_t nKey)
    {
        nKey *= 0x9E3779B97F4A7C15ull;
        nKey ^= nKey >> 29;
        return nKey * 0x9E3779B97F4A7C15ull;
    }

    std::size_t Home(std::uint64_t nHash) const
    {
        return HomeIn(nHash, m_aEntries.size() - 1, m_nShift);
    }
    // The same for a table of nMask + 1 entries, whose shift is nShift.
    static std::size_t HomeIn(std::uint64_t nHash, std::size_t nMask, [[maybe_unused]] int nShift)
    {
        // Keys that come one after another (numbers given in turn, names hashed so that names
        // given in turn stay close) keep four neighbours at neighbouring homes: the entries of a
        // run of new keys share their lines, and a multiply spreads the runs evenly. Other keys
        // are addresses.
        if constexpr (TEntry::KEYS_IN_RUNS)
            return static_cast<std::size_t>((Spread(nHash >> 2) << 2) | (nHash & 3)) & nMask;
        else
            return static_cast<std::size_t>(Mix(nHash) >> nShift);
    }

    // The tables that elements join and leave by the ten thousand walk a run to its end on every
    // erase, and on every look-up of a key that is not there (a name checked free, a fresh key
    // added): a run grows as one over the square of the room left, so a table is kept at most
    // half full. Keys in runs fill a line four at a time, so that at one fill their runs are
    // longer still: their table is kept at most a third full.
    bool IsFullAt(std::size_t nCount) const { return IsFullAt(nCount, m_aEntries.size()); }
    static bool IsFullAt(std::size_t nCount, std::size_t nSize)
    {
        if constexpr (TEntry::KEYS_IN_RUNS)
            return nCount * 3 > nSize;
        else
            return nCount * 2 > nSize;
    }

    void Grow() { Rehash(std::max<std::size_t>(16, m_aEntries.size() * 2)); }
    void Rehash(std::size_t nSize) // a power of two
    {
        CEntries old(nSize);
        old.swap(m_aEntries);
        ++m_nChanges;
        m_nShift = 64 - std::countr_zero(m_aEntries.size());
        for (TEntry& e : old)
            if (e.p != nullptr)
                Place(std::move(e));
    }

    // Puts the entry into the first free place from its home on (the table has one).
    void Place(TEntry entry)
    {
        const std::size_t nMask = m_aEntries.size() - 1;
        std::size_t i = Home(entry.Hash());
        while (m_aEntries[i].p != nullptr)
            i = (i + 1) & nMask;
        m_aEntries[i] = std::move(entry);
    }

    using CEntries = std::vector<TEntry, qmem::CTableAllocator<TEntry>>;
    CEntries m_aEntries; // a power of two in size, at most as full as IsFullAt allows
    // Four bytes: no table holds four thousand million entries, and with the count of changes
    // the table keeps the size of the one before it had one.
    std::uint32_t m_nCount = 0;
    int m_nShift = 60; // 64 less the bits of the table's size (16 entries before the first growth)
    std::uint64_t m_nChanges = 0; // see Changes
};
