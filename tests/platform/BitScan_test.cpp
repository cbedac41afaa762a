/*
 * Checks NextSetBit against a table of bit vectors, each row giving a range of bit numbers and the
 * number expected back. BitsSet builds the vectors and one loop runs every row. A range without a
 * set bit answers nEnd itself, even when nFrom already lies past it.
 */
#include "platform/BitScan.h"

#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace
{
// Bit n is kept in word n / 64 at position n % 64, counted from the lowest: 150 sets bit 22 of
// word 2. Each number must be below nWords * 64, as the index is not checked.
std::vector<std::uint64_t> BitsSet(std::size_t nWords, std::initializer_list<std::size_t> bits)
{
    std::vector<std::uint64_t> words(nWords, 0u);
    for (std::size_t n : bits)
        words[n / 64] |= std::uint64_t{1} << (n % 64);
    return words;
}
} // namespace

TEST(BitScan, NextSetBitAnswersTheFirstSetBitOfItsRangeOrTheEnd)
{
    struct
    {
        const char* pszCase;
        std::vector<std::uint64_t> words;
        // nEnd is excluded, so nExpected equal to nEnd can only mean that nothing was found.
        std::size_t nFrom, nEnd, nExpected;
    } const aCases[] = {
        {"the bit at the start", BitsSet(1, {5}), 5, 10, 5},
        {"bits before the start are passed over", BitsSet(1, {2, 7}), 3, 10, 7},
        {"across whole empty words", BitsSet(3, {150}), 1, 192, 150},
        {"the start at the top bit of a word", BitsSet(2, {63, 64}), 63, 128, 63},
        {"from the top bit into the next word", BitsSet(2, {62, 64}), 63, 128, 64},
        {"the start in the last partial word", BitsSet(2, {70, 90}), 80, 100, 90},
        {"the last bit before the end", BitsSet(2, {99}), 80, 100, 99},
        {"a bit at the end is no answer", BitsSet(2, {100}), 80, 100, 100},
        {"a bit beyond the end is no answer", BitsSet(2, {10, 101}), 11, 100, 100},
        {"a bit in the word after the end is no answer", BitsSet(2, {64}), 0, 64, 64},
        {"the end at a word's edge: the next word is not read", BitsSet(1, {}), 0, 64, 64},
        {"a range ending at a word's edge", BitsSet(2, {127}), 64, 128, 127},
        {"an empty range", BitsSet(1, {3}), 3, 3, 3},
        {"the start past the end", BitsSet(1, {3}), 5, 4, 4},
        {"the start at the end of the vector", BitsSet(1, {63}), 64, 64, 64},
        {"no bits at all", {}, 0, 0, 0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        EXPECT_EQ(qbits::NextSetBit(c.words, c.nFrom, c.nEnd), c.nExpected);
    }
}
