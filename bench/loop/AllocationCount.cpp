#include "bench/loop/AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<long long> g_nAllocations{0};
} // namespace

long long AllocationCount()
{
    return g_nAllocations.load(std::memory_order_relaxed);
}

// Counting replacements of the global allocation functions (malloc and free underneath, for
// every form, so the pairs always match).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n)
{
    g_nAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
