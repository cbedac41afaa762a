#include "platform/BlockStorage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <set>
#include <vector>

namespace
{
struct SBlock
{
    void* p;
    std::size_t nSize;
};

void Fill(const SBlock& b, unsigned char c)
{
    std::memset(b.p, c, b.nSize);
}

bool Holds(const SBlock& b, unsigned char c)
{
    const auto* p = static_cast<const unsigned char*>(b.p);
    for (std::size_t i = 0; i < b.nSize; ++i)
        if (p[i] != c)
            return false;
    return true;
}
} // namespace

// Blocks of mixed sizes over several chunks: each aligned, none overlapping another; a block
// given back serves the next block of its size and no other size.
TEST(BlockStorage, BlocksAreAlignedApartAndReusedBySize)
{
    const std::size_t aSizes[] = {1, 64, 65, 1408, 1984, 4000};
    std::vector<SBlock> blocks;
    for (int i = 0; i < 3000; ++i) // about 8 MiB: four chunks or more
    {
        const std::size_t nSize = aSizes[i % std::size(aSizes)];
        blocks.push_back({BlockStorage::Take(nSize), nSize});
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back().p) % 64, 0u);
        Fill(blocks.back(), static_cast<unsigned char>(i));
    }
    for (std::size_t i = 0; i < blocks.size(); ++i)
        ASSERT_TRUE(Holds(blocks[i], static_cast<unsigned char>(i))) << "block " << i;

    std::set<void*> given;
    for (std::size_t i = 0; i < blocks.size(); i += 2)
    {
        BlockStorage::Give(blocks[i].p, blocks[i].nSize);
        given.insert(blocks[i].p);
    }
    // 65 rounds to 128 bytes, 1 to 64: the sizes 1 and 64 share a list, 65 has its own.
    void* p128 = BlockStorage::Take(128);
    EXPECT_TRUE(given.count(p128));
    EXPECT_EQ(
        std::find_if(blocks.begin(), blocks.end(), [&](const SBlock& b) { return b.p == p128; })
            ->nSize,
        65u);
    void* p1984 = BlockStorage::Take(1984);
    EXPECT_TRUE(given.count(p1984));
    void* pLarge = BlockStorage::Take(8000); // no block of this size was given back
    EXPECT_FALSE(given.count(pLarge));
    EXPECT_NE(BlockStorage::Take(0), BlockStorage::Take(0)); // even empty objects stand apart
    for (std::size_t i = 1; i < blocks.size(); i += 2)
        EXPECT_TRUE(Holds(blocks[i], static_cast<unsigned char>(i))) << "block " << i;
}

TEST(BlockStorage, KeepsOnlyModestSizesAndAlignments)
{
    EXPECT_FALSE(BlockStorage::Keeps(1 << 20, 64));
    EXPECT_FALSE(BlockStorage::Keeps(256, 128));
    // An object not kept comes from the heap and goes back there.
    void* p = BlockStorage::New(1 << 20, 64);
    std::memset(p, 1, 1 << 20);
    BlockStorage::Delete(p, 1 << 20, 64);
    BlockStorage::Delete(nullptr, 64, 64);
}

// A large model's objects of one size, made one after the other, fill chunk after chunk: each
// chunk's blocks begin at another place within it than the chunk before's, so that the same lines
// of those objects do not all fall at the same places of every chunk (where the caches would put
// them all in the same few sets).
TEST(BlockStorage, SuccessiveChunksBeginTheirBlocksAtDifferentPlaces)
{
    if (!BlockStorage::Keeps(60000, 64))
        GTEST_SKIP() << "the heap keeps every object in this build";
    constexpr std::size_t SIZE = 60000; // 60032 bytes a block: 34 to a chunk
    constexpr std::size_t BLOCK = 60032;
    std::vector<void*> blocks;
    for (int i = 0; i < 140; ++i) // four chunks or more
        blocks.push_back(BlockStorage::Take(SIZE));
    // The place of the blocks within each chunk they lie in, taken at the lowest block.
    std::map<std::uintptr_t, std::uintptr_t> lowest;
    for (void* p : blocks)
    {
        const auto n = reinterpret_cast<std::uintptr_t>(p);
        const std::uintptr_t nChunk = n & ~(BlockStorage::CHUNK - 1);
        if (auto it = lowest.find(nChunk); it == lowest.end() || n < it->second)
            lowest[nChunk] = n;
    }
    ASSERT_GE(lowest.size(), 4u);
    std::set<std::uintptr_t> places;
    for (const auto& [nChunk, n] : lowest)
    {
        EXPECT_EQ(n % 64, 0u);
        places.insert((n - nChunk) % BLOCK);
    }
    EXPECT_GE(places.size(), 3u);
    for (void* p : blocks)
        BlockStorage::Give(p, SIZE);
}
