#include "platform/OpenTable.h"

#include <cstdlib>
#include <sys/mman.h>

#include "platform/Safeguards.h"

namespace
{
constexpr std::size_t LARGE_PAGE = std::size_t(2) << 20;

std::size_t RoundedToLargePages(std::size_t nBytes)
{
    return (nBytes + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
}
} // namespace

namespace qmem
{
bool IsLargeTableBlock(std::size_t nBytes)
{
    // Below two large pages the rounding would waste more than it saves.
    return nBytes >= 2 * LARGE_PAGE;
}

void* AllocateLargeTableBlock(std::size_t nBytes)
{
    const std::size_t nRounded = RoundedToLargePages(nBytes);
    void* p = std::aligned_alloc(LARGE_PAGE, nRounded);
    if (p == nullptr)
        throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
    // Only advice: where the system keeps no large pages the block stays in small ones.
    madvise(p, nRounded, MADV_HUGEPAGE);
#endif
    return p;
}

void FreeLargeTableBlock(void* p, std::size_t)
{
    std::free(p);
}
} // namespace qmem
