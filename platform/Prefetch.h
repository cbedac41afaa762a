#pragma once

// Asking the memory for a line ahead of its use. To the compiler a function that only reads and
// prefetches has no effect: where it is not inlined, a call of it whose answer nobody reads is
// dropped, prefetches and all. These keep every call they are in: the empty volatile statement
// is an effect the compiler may not drop. Use them in place of the builtin.
namespace qmem
{
[[gnu::always_inline]] inline void Prefetch(const void* p)
{
    __builtin_prefetch(p);
    asm volatile("" : : "r"(p));
}

// For a line that is about to be written.
[[gnu::always_inline]] inline void PrefetchForWrite(const void* p)
{
    __builtin_prefetch(p, 1);
    asm volatile("" : : "r"(p));
}
} // namespace qmem
