#pragma once

#include "platform/OpenTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// A set of object addresses in which objects that lie near each other in memory lie near each
// other in the set: one bit for every eight bytes of address, in bitmaps that each cover 32 KiB of
// address, found by their base. A model reader asks about every object it made, mostly in the order
// it made them, which is mostly the order of their addresses: those questions read the bitmaps'
// lines one after another, where a hash of each address reads a line anywhere in a table as large
// as the model. Never reads the objects, so an object that no longer exists may still be asked for.
// Every object is at least eight bytes (its table pointer) and aligned to them, so two objects
// never share a bit.
class CAddressSet
{
public:
    bool Contains(const void* p) const
    {
        const std::uint64_t* pWords = WordsOf(reinterpret_cast<std::uintptr_t>(p));
        if (pWords == nullptr)
            return false;
        const std::size_t nBit = BitOf(reinterpret_cast<std::uintptr_t>(p));
        return ((pWords[nBit / 64] >> (nBit % 64)) & 1u) != 0;
    }
    // False, and nothing, when p is there already.
    bool Insert(const void* p)
    {
        const auto nAddress = reinterpret_cast<std::uintptr_t>(p);
        std::uint64_t* pWords = WordsOf(nAddress);
        if (pWords == nullptr)
            pWords = AddChunk(nAddress);
        const std::size_t nBit = BitOf(nAddress);
        const std::uint64_t nMask = std::uint64_t{1} << (nBit % 64);
        if ((pWords[nBit / 64] & nMask) != 0)
            return false;
        pWords[nBit / 64] |= nMask;
        return true;
    }
    void Erase(const void* p) // its bitmap stays, for an object made there later
    {
        const auto nAddress = reinterpret_cast<std::uintptr_t>(p);
        if (std::uint64_t* pWords = WordsOf(nAddress))
        {
            const std::size_t nBit = BitOf(nAddress);
            pWords[nBit / 64] &= ~(std::uint64_t{1} << (nBit % 64));
        }
    }

private:
    static constexpr int GRAIN_BITS = 3;  // eight bytes to a bit
    static constexpr int CHUNK_BITS = 15; // 32 KiB of address to a bitmap
    static constexpr std::uintptr_t CHUNK_MASK = (std::uintptr_t{1} << CHUNK_BITS) - 1;
    static constexpr std::size_t CHUNK_WORDS = (std::size_t{1} << (CHUNK_BITS - GRAIN_BITS)) / 64;
    using CBitmap = std::array<std::uint64_t, CHUNK_WORDS>;

    // A bitmap by its base; p is the base with its lowest bit set, so that the chunk at address 0
    // is no free entry.
    struct SChunk
    {
        const void* p = nullptr;
        std::uint32_t nBitmap = 0;
        std::uint64_t Hash() const { return reinterpret_cast<std::uintptr_t>(p) >> CHUNK_BITS; }
        static constexpr bool KEYS_IN_RUNS = false;
    };

    static std::size_t BitOf(std::uintptr_t nAddress)
    {
        return static_cast<std::size_t>((nAddress & CHUNK_MASK) >> GRAIN_BITS);
    }
    static const void* KeyOf(std::uintptr_t nAddress)
    {
        return reinterpret_cast<const void*>((nAddress & ~CHUNK_MASK) | 1u);
    }

    // The bitmap of the address's chunk, or null when it has none. The last one found is kept:
    // questions in memory order mostly ask the same one again.
    std::uint64_t* WordsOf(std::uintptr_t nAddress) const
    {
        const void* pKey = KeyOf(nAddress);
        if (pKey != m_pLastKey)
        {
            const SChunk* pChunk =
                m_Chunks.Find(reinterpret_cast<std::uintptr_t>(pKey) >> CHUNK_BITS,
                              [pKey](const SChunk& e) { return e.p == pKey; });
            if (pChunk == nullptr)
                return nullptr;
            m_pLastKey = pKey;
            m_nLastBitmap = pChunk->nBitmap;
        }
        return const_cast<std::uint64_t*>(m_aBitmaps[m_nLastBitmap].data());
    }
    std::uint64_t* AddChunk(std::uintptr_t nAddress)
    {
        const void* pKey = KeyOf(nAddress);
        const auto nBitmap = static_cast<std::uint32_t>(m_aBitmaps.size());
        m_aBitmaps.emplace_back();
        m_Chunks.Add(SChunk{pKey, nBitmap});
        m_pLastKey = pKey;
        m_nLastBitmap = nBitmap;
        return m_aBitmaps.back().data();
    }

    COpenTable<SChunk> m_Chunks;
    std::vector<CBitmap> m_aBitmaps;
    mutable const void* m_pLastKey = nullptr;
    mutable std::uint32_t m_nLastBitmap = 0;
};
