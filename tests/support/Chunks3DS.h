#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Little-endian writers for building mesh files of the 3DS chunk format in tests.
namespace chunks3ds
{
using Bytes = std::vector<std::uint8_t>;

inline void PutU16(Bytes& b, unsigned n)
{
    b.push_back(static_cast<std::uint8_t>(n));
    b.push_back(static_cast<std::uint8_t>(n >> 8));
}

inline void PutU32(Bytes& b, std::uint32_t n)
{
    PutU16(b, n & 0xFFFF);
    PutU16(b, n >> 16);
}

inline void PutFloat(Bytes& b, float f)
{
    PutU32(b, std::bit_cast<std::uint32_t>(f));
}

inline void PutName(Bytes& b, const std::string& s)
{
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}

// A chunk of the given id: its header (the length counting the header), then the parts in order.
inline Bytes Chunk(unsigned nId, std::initializer_list<Bytes> aParts)
{
    Bytes b;
    PutU16(b, nId);
    std::size_t nLength = 6;
    for (const Bytes& part : aParts)
        nLength += part.size();
    PutU32(b, static_cast<std::uint32_t>(nLength));
    for (const Bytes& part : aParts)
        b.insert(b.end(), part.begin(), part.end());
    return b;
}
} // namespace chunks3ds
