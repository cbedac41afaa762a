#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Compares and copies of texts of a few bytes (the names the document gives, their prefixes) in
// at most two words each, which may overlap: a byte at a time made a compare and a branch of
// each, and the library's compare and copy are calls. Made for every load named and listed.
namespace qtext
{
constexpr std::size_t SHORT_TEXT = 16; // the most bytes the two words below cover

// Whether the n bytes at a and b are the same; n at most SHORT_TEXT.
inline bool SameShortBytes(const char* a, const char* b, std::size_t n)
{
    auto same = [a, b](std::size_t nAt, auto word)
    {
        decltype(word) x, y;
        std::memcpy(&x, a + nAt, sizeof x);
        std::memcpy(&y, b + nAt, sizeof y);
        return x == y;
    };
    if (n >= 8)
        return same(0, std::uint64_t{}) && same(n - 8, std::uint64_t{});
    if (n >= 4)
        return same(0, std::uint32_t{}) && same(n - 4, std::uint32_t{});
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Copies the n bytes at pFrom to pTo (which do not overlap); n at most SHORT_TEXT.
inline void CopyShortBytes(char* pTo, const char* pFrom, std::size_t n)
{
    auto copy = [pTo, pFrom, n](auto word)
    {
        decltype(word) x, y;
        std::memcpy(&x, pFrom, sizeof x);
        std::memcpy(&y, pFrom + n - sizeof y, sizeof y);
        std::memcpy(pTo, &x, sizeof x);
        std::memcpy(pTo + n - sizeof y, &y, sizeof y);
    };
    if (n >= 8)
        copy(std::uint64_t{});
    else if (n >= 4)
        copy(std::uint32_t{});
    else
        for (std::size_t i = 0; i < n; ++i)
            pTo[i] = pFrom[i];
}

// Whether two texts are the same, a short one's bytes compared in place.
inline bool SameText(const std::string& a, const std::string& b)
{
    const std::size_t n = a.size();
    if (n != b.size())
        return false;
    return n <= SHORT_TEXT ? SameShortBytes(a.data(), b.data(), n)
                           : std::memcmp(a.data(), b.data(), n) == 0;
}
} // namespace qtext
