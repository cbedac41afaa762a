#pragma once

#include <cstddef>
#include <new>

// Storage for the objects a simulation step walks through (the elements and what they ask in
// every sub-step). A large model's step touches a few memory lines of each of thousands of
// elements; spread over the heap's small pages, nearly every touch also misses the address
// translation. Blocks here lie side by side in chunks of 2 MiB that the system may back with
// huge pages. A freed block is kept for the next object of its size and the chunks stay for
// the life of the program: what a model once held, its next objects of the same sizes reuse.
// Under the address sanitizer nothing is kept here, so the sanitizer sees every object freed.
namespace BlockStorage
{
constexpr std::size_t CHUNK = std::size_t{2} << 20;

// Whether objects of this size and alignment are kept here (else the heap keeps them).
bool Keeps(std::size_t nSize, std::size_t nAlign);
// A block of at least nSize bytes, aligned to 64 bytes; throws std::bad_alloc without memory.
void* Take(std::size_t nSize);
// Gives back a block that Take gave for the same size.
void Give(void* p, std::size_t nSize) noexcept;

// The class operators of a kept class.
inline void* New(std::size_t nSize, std::size_t nAlign)
{
    if (Keeps(nSize, nAlign))
        return Take(nSize);
    return ::operator new (nSize, std::align_val_t{nAlign});
}
inline void Delete(void* p, std::size_t nSize, std::size_t nAlign) noexcept
{
    if (p == nullptr)
        return;
    if (Keeps(nSize, nAlign))
        Give(p, nSize);
    else
        ::operator delete (p, std::align_val_t{nAlign});
}

// A chunk of CHUNK bytes aligned to its size, advised for huge pages and never shared with the
// heap; nullptr when the system gives no memory. UnmapChunk gives it back.
void* MapChunk();
void UnmapChunk(void* pChunk);
} // namespace BlockStorage
