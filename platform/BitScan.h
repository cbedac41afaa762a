#pragma once

// Searches in bit vectors kept as 64-bit words, bit i in bit i % 64 of word i / 64.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qbits
{
// The first set bit at nFrom or after it and before nEnd; nEnd when there is none (nFrom at or
// past nEnd included). Only the words that hold bits nFrom..nEnd-1 are read, and set bits at
// nEnd or past it in the last of them are no answer: a vector whose bits beyond its end hold
// other data can be searched in place.
inline std::size_t NextSetBit(std::span<const std::uint64_t> words, std::size_t nFrom,
                              std::size_t nEnd)
{
    if (nFrom >= nEnd)
        return nEnd;
    std::size_t w = nFrom / 64;
    std::uint64_t word = words[w] & (~std::uint64_t{0} << (nFrom % 64));
    while (word == 0 && ++w <= (nEnd - 1) / 64)
        word = words[w];
    if (word == 0)
        return nEnd;
    const std::size_t n = w * 64 + static_cast<std::size_t>(std::countr_zero(word));
    return n < nEnd ? n : nEnd;
}
} // namespace qbits
