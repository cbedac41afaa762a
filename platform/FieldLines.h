#pragma once

#include <cstddef>
#include <initializer_list>

// Checks, at compile time, that the fields a hot path reads together share a cache line: a field
// moved out of its line makes a large model's step wait on one more line, which no result shows.
struct SFieldSpan
{
    std::size_t nOffset;
    std::size_t nSize;
};

// Whether every field lies within the cache line that starts at nLine.
constexpr bool AllInLine(std::initializer_list<SFieldSpan> fields, std::size_t nLine)
{
    for (const SFieldSpan& f : fields)
        if (f.nOffset < nLine || f.nOffset + f.nSize > nLine + 64)
            return false;
    return true;
}
