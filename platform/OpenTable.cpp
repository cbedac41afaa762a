#include "platform/OpenTable.h"

#include <array>
#include <cstdlib>
#include <mutex>
#include <sys/mman.h>

#include "platform/Safeguards.h"

namespace
{
constexpr std::size_t LARGE_PAGE = std::size_t(2) << 20;

std::size_t RoundedToLargePages(std::size_t nBytes)
{
    return (nBytes + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
}

// Blocks freed lately, kept for the next blocks of their sizes. A fresh block is faulted in and
// zeroed by the system page by page as it is first written, where the heap hands a smaller
// table the room of one freed before: a large model read again (closed and opened, or read once
// more by a test or a benchmark) asks for blocks of the same sizes, which then come with their
// pages in place. The newest are kept; what does not fit goes back to the system.
class CKeptBlocks
{
public:
    void* Take(std::size_t nRounded)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (std::size_t i = m_nCount; i-- > 0;)
        {
            if (m_aBlocks[i].nBytes != nRounded)
                continue;
            void* p = m_aBlocks[i].p;
            RemoveAt(i);
            return p;
        }
        return nullptr;
    }
    // False where the block is larger than all that is kept: the caller frees it.
    bool Keep(void* p, std::size_t nRounded)
    {
        if (nRounded > KEPT_BYTES)
            return false;
        std::array<void*, KEPT_BLOCKS> aFree{};
        std::size_t nFree = 0;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            while (m_nCount == KEPT_BLOCKS || m_nBytes + nRounded > KEPT_BYTES)
            {
                aFree[nFree++] = m_aBlocks[0].p; // the oldest goes first
                RemoveAt(0);
            }
            m_aBlocks[m_nCount++] = {p, nRounded};
            m_nBytes += nRounded;
        }
        for (std::size_t i = 0; i < nFree; ++i)
            std::free(aFree[i]);
        return true;
    }

private:
    static constexpr std::size_t KEPT_BLOCKS = 16;
    static constexpr std::size_t KEPT_BYTES = std::size_t(256) << 20;
    struct SBlock
    {
        void* p;
        std::size_t nBytes;
    };
    void RemoveAt(std::size_t i)
    {
        m_nBytes -= m_aBlocks[i].nBytes;
        for (; i + 1 < m_nCount; ++i)
            m_aBlocks[i] = m_aBlocks[i + 1];
        --m_nCount;
    }

    std::mutex m_mutex;
    std::array<SBlock, KEPT_BLOCKS> m_aBlocks{};
    std::size_t m_nCount = 0;
    std::size_t m_nBytes = 0;
};

// Never destroyed: a table freed while the program ends still finds it.
CKeptBlocks& KeptBlocks()
{
    static CKeptBlocks* const pKept = new CKeptBlocks;
    return *pKept;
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
    if (void* pKept = KeptBlocks().Take(nRounded))
        return pKept;
    void* p = std::aligned_alloc(LARGE_PAGE, nRounded);
    if (p == nullptr)
        throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
    // Only advice: where the system keeps no large pages the block stays in small ones.
    madvise(p, nRounded, MADV_HUGEPAGE);
#endif
    return p;
}

void FreeLargeTableBlock(void* p, std::size_t nBytes)
{
    if (p != nullptr && !KeptBlocks().Keep(p, RoundedToLargePages(nBytes)))
        std::free(p);
}
} // namespace qmem
