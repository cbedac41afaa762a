#include "platform/OpenTable.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <vector>

namespace
{
template <bool IN_RUNS> struct SEntryOf
{
    int nKey = 0;
    const int* p = nullptr; // the "element": only compared, never read
    // Few distinct hashes, so keys share runs and runs wrap around the end of the table.
    std::uint64_t Hash() const { return static_cast<std::uint64_t>(nKey % 7); }
    static constexpr bool KEYS_IN_RUNS = IN_RUNS;
};

// Random adds and erases of entries under few keys, many entries per key, against a reference:
// after every operation each key answers with exactly its entries, and the count agrees.
template <bool IN_RUNS> void CheckAddsAndErases()
{
    using SEntry = SEntryOf<IN_RUNS>;
    std::vector<int> elements(400);
    COpenTable<SEntry> table;
    std::map<int, std::multiset<const int*>> reference;
    std::size_t nReference = 0;
    std::uint32_t nState = 777;
    auto next = [&nState](std::uint32_t nRange)
    {
        nState = nState * 1664525u + 1013904223u;
        return (nState >> 8) % nRange;
    };
    for (int nOp = 0; nOp < 20000; ++nOp)
    {
        const int nKey = static_cast<int>(next(40));
        const int* p = &elements[next(static_cast<std::uint32_t>(elements.size()))];
        const SEntry probe{nKey, p};
        if (next(3) != 0 || nOp > 15000) // grow, then mostly shrink
        {
            auto isIt = [&](const SEntry& e) { return e.nKey == nKey && e.p == p; };
            if (SEntry* pEntry = table.Find(probe.Hash(), isIt))
            {
                table.Erase(pEntry);
                reference[nKey].erase(reference[nKey].find(p));
                --nReference;
            }
            else if (nOp <= 15000)
            {
                table.Add(probe);
                reference[nKey].insert(p);
                ++nReference;
            }
        }
        else
        {
            table.Add(probe);
            reference[nKey].insert(p);
            ++nReference;
        }
        ASSERT_EQ(table.Count(), nReference) << nOp;
        if (nOp % 97 != 0)
            continue;
        for (int k = 0; k < 40; ++k)
        {
            std::multiset<const int*> found;
            table.Find(SEntry{k, nullptr}.Hash(),
                       [&](const SEntry& e)
                       {
                           if (e.nKey == k)
                               found.insert(e.p);
                           return false;
                       });
            ASSERT_EQ(found, reference[k]) << "key " << k << " after operation " << nOp;
        }
    }
}
} // namespace

TEST(COpenTable, EveryKeyFindsExactlyItsEntriesThroughAddsAndErases)
{
    // Homes spread key by key, and homes that keep neighbouring keys together.
    CheckAddsAndErases<false>();
    CheckAddsAndErases<true>();
}

// A table filled, emptied and filled again (the loads a step removes): each entry is taken once,
// a second offer of it is refused, and an emptied table answers for none of what it held.
TEST(COpenTable, AnEmptiedTableHoldsNothingAndTakesEachEntryOnceAgain)
{
    using SEntry = SEntryOf<true>;
    std::vector<int> elements(300);
    COpenTable<SEntry> table;
    auto isEntry = [](int nKey, const int* p)
    { return [nKey, p](const SEntry& e) { return e.nKey == nKey && e.p == p; }; };
    for (int nRound = 0; nRound < 3; ++nRound)
    {
        for (int i = 0; i < 300; ++i)
        {
            const SEntry entry{i % 40, &elements[static_cast<std::size_t>(i)]};
            ASSERT_TRUE(table.AddIfAbsent(entry, isEntry(entry.nKey, entry.p))) << i;
            ASSERT_FALSE(table.AddIfAbsent(entry, isEntry(entry.nKey, entry.p))) << i;
        }
        ASSERT_EQ(table.Count(), 300u);
        for (int i = 0; i < 300; ++i)
        {
            const SEntry entry{i % 40, &elements[static_cast<std::size_t>(i)]};
            ASSERT_NE(table.Find(entry.Hash(), isEntry(entry.nKey, entry.p)), nullptr) << i;
        }
        table.Empty();
        ASSERT_EQ(table.Count(), 0u);
        for (int i = 0; i < 300; ++i)
        {
            const SEntry entry{i % 40, &elements[static_cast<std::size_t>(i)]};
            ASSERT_EQ(table.Find(entry.Hash(), isEntry(entry.nKey, entry.p)), nullptr) << i;
        }
    }
}

namespace
{
// An entry keyed by an address, as the document's tables key their elements.
struct SAt
{
    std::uint64_t nAddress = 0;
    const void* p = nullptr;
    std::uint64_t Hash() const { return nAddress; }
    static constexpr bool KEYS_IN_RUNS = false;
};
} // namespace

// Keys that lie a fixed stride apart, as elements allocated one after another do, find their
// entries in short runs whatever the stride: a hash that bunched one stride made every look-up
// of a model whose elements fell on it walk dozens of entries.
TEST(COpenTable, KeysOfAnyStrideFindTheirEntriesInShortRuns)
{
    const int nOne = 0;
    for (std::uint64_t nStride :
         {64u, 448u, 1088u, 1904u, 1920u, 1984u, 2048u, 2112u, 2240u, 4096u, 64u * 1024u})
    {
        COpenTable<SAt> table;
        constexpr std::uint64_t BASE = 0x7f3a12340000ull;
        constexpr int N = 50000;
        for (int i = 0; i < N; ++i)
            table.Add(SAt{BASE + static_cast<std::uint64_t>(i) * nStride, &nOne});
        std::uint64_t nVisited = 0;
        for (int i = 0; i < N; ++i)
        {
            const std::uint64_t nKey = BASE + static_cast<std::uint64_t>(i) * nStride;
            const SAt* pFound = table.Find(nKey,
                                           [&](const SAt& e)
                                           {
                                               ++nVisited;
                                               return e.nAddress == nKey;
                                           });
            ASSERT_NE(pFound, nullptr) << nStride << " " << i;
        }
        EXPECT_LT(static_cast<double>(nVisited) / N, 3.0) << "stride " << nStride;
    }
}

namespace
{
// An entry keyed by a number given in turn, as the document's ids are.
struct SNumbered
{
    std::uint64_t nNumber = 0;
    const void* p = nullptr;
    std::uint64_t Hash() const { return nNumber; }
    static constexpr bool KEYS_IN_RUNS = true;
};

// Keys of a model's fixed elements, then of loads made and absorbed in turn with a few thousand
// on the line at once, as a hundred lines of sources and sinks keep them: every key made is
// first looked for (a name or id checked free) and then added, and the oldest leaves. Gives the
// entries the look-ups of the fresh keys met on average: all of a run from the key's home to the
// first free entry, which an erase walks as well.
template <class TEntry, class TKeyOf>
double EntriesMetByFreshKeys(std::uint64_t nFixed, TKeyOf keyOf)
{
    constexpr std::uint64_t ON_LINE = 5000, MADE = 40000;
    const int nOne = 0;
    COpenTable<TEntry> table;
    auto isKey = [](std::uint64_t nKey, std::uint64_t& nMet)
    {
        return [nKey, &nMet](const TEntry& e)
        {
            ++nMet;
            return e.Hash() == nKey;
        };
    };
    std::uint64_t nDiscarded = 0, nMet = 0;
    for (std::uint64_t n = 0; n < nFixed + ON_LINE; ++n)
        table.Add(TEntry{keyOf(n), &nOne});
    for (std::uint64_t n = nFixed + ON_LINE; n < nFixed + ON_LINE + MADE; ++n)
    {
        const std::uint64_t nKey = keyOf(n);
        EXPECT_EQ(table.Find(nKey, isKey(nKey, nMet)), nullptr);
        table.Add(TEntry{nKey, &nOne});
        const std::uint64_t nOldest = keyOf(n - ON_LINE);
        TEntry* pOldest = table.Find(nOldest, isKey(nOldest, nDiscarded));
        EXPECT_NE(pOldest, nullptr);
        table.Erase(pOldest);
    }
    EXPECT_EQ(table.Count(), nFixed + ON_LINE);
    return static_cast<double>(nMet) / MADE;
}
} // namespace

// Loads that come and go by the ten thousand look up a fresh key, and erase an old one, for each
// load: the runs they walk stay short, by numbers given in turn as by addresses. Tables kept
// fuller walked several entries for each (the numbers, which fill a line four at a time, more).
TEST(COpenTable, KeysThatComeAndGoInTurnWalkShortRuns)
{
    // The ids of a model's elements and of the loads on its lines.
    EXPECT_LT(EntriesMetByFreshKeys<SNumbered>(2200, [](std::uint64_t n) { return n + 1; }), 1.0)
        << "numbers given in turn";
    // The loads alone, by their addresses, as the obstacle list keeps them.
    EXPECT_LT(EntriesMetByFreshKeys<SAt>(0, [](std::uint64_t n)
                                         { return 0x7f3a12340000ull + n * 1984u; }),
              1.0)
        << "addresses";
}

// A table made room for and then filled (a model's elements listed as it is read) keeps every
// entry it held before the room was made, finds every entry added after, and does not grow
// again while the entries stay within the room.
TEST(COpenTable, RoomMadeKeepsWhatItHeldAndTakesTheRestWithoutGrowing)
{
    const int nOne = 0;
    constexpr std::uint64_t BASE = 0x7f3a12340000ull;
    auto keyOf = [](int i) { return BASE + static_cast<std::uint64_t>(i) * 1344u; };
    auto isKey = [](std::uint64_t nKey)
    { return [nKey](const SAt& e) { return e.nAddress == nKey; }; };
    for (int nBefore : {0, 1, 100, 5000})
    {
        COpenTable<SAt> table;
        for (int i = 0; i < nBefore; ++i)
            table.Add(SAt{keyOf(i), &nOne});
        constexpr int MORE = 20000;
        table.Reserve(table.Count() + MORE);
        const std::size_t nRoom = table.Capacity();
        for (int i = 0; i < nBefore; ++i)
            ASSERT_NE(table.Find(keyOf(i), isKey(keyOf(i))), nullptr) << nBefore << " " << i;
        for (int i = nBefore; i < nBefore + MORE; ++i)
            ASSERT_TRUE(table.AddIfAbsent(SAt{keyOf(i), &nOne}, isKey(keyOf(i))));
        EXPECT_EQ(table.Capacity(), nRoom) << nBefore;
        EXPECT_EQ(table.Count(), static_cast<std::size_t>(nBefore + MORE));
        for (int i = 0; i < nBefore + MORE; ++i)
            ASSERT_NE(table.Find(keyOf(i), isKey(keyOf(i))), nullptr) << nBefore << " " << i;
        table.Reserve(10); // less room than it has: nothing changes
        EXPECT_EQ(table.Capacity(), nRoom);
    }
}

namespace
{
// Keys of a model's size, for the tables that take blocks of large pages: elements' addresses.
constexpr int LARGE_N = 300000;
std::uint64_t LargeKey(int i)
{
    return 0x7f3a12340000ull + static_cast<std::uint64_t>(i) * 1408u;
}
auto IsKey(std::uint64_t nKey)
{
    return [nKey](const SAt& e) { return e.nAddress == nKey; };
}
} // namespace

// A table of a model's size takes its room in blocks of large pages: grown into such a block
// from a small one, emptied and filled again, it keeps and finds every entry, and its blocks are
// given back as they were taken (a block freed the wrong way is what the sanitizer build sees).
TEST(COpenTable, ATableGrownIntoLargePagesKeepsEveryEntryThroughEmptyingAndRefilling)
{
    const int nOne = 0;
    COpenTable<SAt> table;
    for (int nRound = 0; nRound < 2; ++nRound)
    {
        for (int i = 0; i < LARGE_N; ++i)
            ASSERT_TRUE(table.AddIfAbsent(SAt{LargeKey(i), &nOne}, IsKey(LargeKey(i)))) << i;
        ASSERT_TRUE(qmem::IsLargeTableBlock(table.Capacity() * sizeof(SAt)));
        ASSERT_EQ(table.Count(), static_cast<std::size_t>(LARGE_N));
        for (int i = 0; i < LARGE_N; i += 2)
            table.Erase(table.Find(LargeKey(i), IsKey(LargeKey(i))));
        for (int i = 0; i < LARGE_N; ++i)
            ASSERT_EQ(table.Find(LargeKey(i), IsKey(LargeKey(i))) != nullptr, i % 2 == 1) << i;
        table.Empty();
        ASSERT_EQ(table.Count(), 0u);
        ASSERT_EQ(table.Find(LargeKey(1), IsKey(LargeKey(1))), nullptr);
    }
    table.Clear(); // the large block goes back; a small one is taken for the next entry
    ASSERT_TRUE(table.AddIfAbsent(SAt{LargeKey(7), &nOne}, IsKey(LargeKey(7))));
    EXPECT_NE(table.Find(LargeKey(7), IsKey(LargeKey(7))), nullptr);
}

// A large block given back is kept for the next table of its size (a model read again): that
// table starts empty, whatever the one before it held in the same room, and both tables alive at
// once never share a block.
TEST(COpenTable, ATableTakingTheRoomOfAFreedOneOfItsSizeStartsEmpty)
{
    const int nOne = 0;
    std::size_t nCapacity = 0;
    {
        COpenTable<SAt> full;
        full.Reserve(LARGE_N);
        for (int i = 0; i < LARGE_N; ++i)
            full.Add(SAt{LargeKey(i), &nOne});
        nCapacity = full.Capacity();
        ASSERT_TRUE(qmem::IsLargeTableBlock(nCapacity * sizeof(SAt)));
    }
    COpenTable<SAt> first, second;
    first.Reserve(LARGE_N);
    second.Reserve(LARGE_N);
    ASSERT_EQ(first.Capacity(), nCapacity);
    ASSERT_EQ(second.Capacity(), nCapacity);
    // One entry each, so that a look-up walks the table rather than stopping at an empty one.
    const std::uint64_t nOther = LargeKey(LARGE_N + 5);
    first.Add(SAt{nOther, &nOne});
    second.Add(SAt{nOther, &nOne});
    for (int i = 0; i < LARGE_N; i += 7)
    {
        ASSERT_EQ(first.Find(LargeKey(i), IsKey(LargeKey(i))), nullptr) << i;
        ASSERT_EQ(second.Find(LargeKey(i), IsKey(LargeKey(i))), nullptr) << i;
    }
    // Filling one leaves the other as it was.
    for (int i = 0; i < LARGE_N; ++i)
        first.Add(SAt{LargeKey(i), &nOne});
    EXPECT_EQ(second.Count(), 1u);
    for (int i = 0; i < LARGE_N; i += 7)
    {
        EXPECT_NE(first.Find(LargeKey(i), IsKey(LargeKey(i))), nullptr) << i;
        EXPECT_EQ(second.Find(LargeKey(i), IsKey(LargeKey(i))), nullptr) << i;
    }
    EXPECT_NE(second.Find(nOther, IsKey(nOther)), nullptr);
}
