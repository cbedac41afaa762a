#include "platform/AddressSet.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <set>
#include <vector>

// Addresses of objects eight bytes apart and far apart, in memory order and out of it, inserted
// and erased at random against a reference: every address answers as the reference does, also
// addresses next to a member, across the edges of the set's bitmaps and in regions it never saw.
TEST(CAddressSet, EveryAddressAnswersAsAReferenceSetThroughInsertsAndErases)
{
    std::vector<std::uintptr_t> aAddresses;
    for (std::uintptr_t nBase : {std::uintptr_t{0x55d0e0a00000}, std::uintptr_t{0x7f3a12347ff0},
                                 std::uintptr_t{0x7ffe00000000} - 64, std::uintptr_t{0x10000}})
        for (std::uintptr_t i = 0; i < 3000; ++i)
            aAddresses.push_back(nBase + i * 8 * (1 + i % 5)); // strides of 8 to 40 bytes
    CAddressSet set;
    std::set<std::uintptr_t> reference;
    std::uint32_t nState = 12345;
    auto next = [&nState](std::uint32_t nRange)
    {
        nState = nState * 1664525u + 1013904223u;
        return (nState >> 8) % nRange;
    };
    auto pointer = [](std::uintptr_t n) { return reinterpret_cast<const void*>(n); };
    for (int nOp = 0; nOp < 40000; ++nOp)
    {
        // Runs in memory order, as a reader asks, between jumps anywhere.
        const std::uintptr_t n =
            aAddresses[(nOp % 50 == 0 ? next(static_cast<std::uint32_t>(aAddresses.size()))
                                      : static_cast<std::uint32_t>(nOp * 7)) %
                       aAddresses.size()];
        if (next(4) == 0)
        {
            set.Erase(pointer(n));
            reference.erase(n);
        }
        else
            ASSERT_EQ(set.Insert(pointer(n)), reference.insert(n).second) << nOp;
        for (std::uintptr_t nAsked : {n, n - 8, n + 8, n + 0x10000000})
            ASSERT_EQ(set.Contains(pointer(nAsked)), reference.count(nAsked) != 0)
                << std::hex << nAsked << " after operation " << std::dec << nOp;
    }
    for (std::uintptr_t n : aAddresses)
        ASSERT_EQ(set.Contains(pointer(n)), reference.count(n) != 0) << std::hex << n;
    EXPECT_FALSE(set.Contains(nullptr));
}
