#include "platform/BlockStorage.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>

#include "platform/Safeguards.h"

namespace
{
#if defined(__SANITIZE_ADDRESS__)
constexpr bool KEEP = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool KEEP = false;
#else
constexpr bool KEEP = true;
#endif
#else
constexpr bool KEEP = true;
#endif

constexpr std::size_t LINE = 64;
// Larger objects are few and seldom walked: the heap keeps them.
constexpr std::size_t LARGEST = 64 * 1024;

// Even an empty object takes a block of its own: two objects never share an address.
std::size_t BlockSize(std::size_t nSize)
{
    return nSize == 0 ? LINE : (nSize + LINE - 1) & ~(LINE - 1);
}

// The caches choose a line's set by its place within 2 MiB. A large model's elements, of a few
// sizes made one after the other, would lie at the same places in every chunk, and the lines its
// step reads of each (a few of each element's thirty) would all fall in the same few sets, which
// they would share out among themselves while the others stayed free for the rest of the model.
// Each chunk's blocks therefore begin a few lines further on than the last chunk's: up to
// SHIFT_LINES lines of each chunk stay unused.
constexpr std::size_t SHIFT_LINES = 32;
constexpr std::size_t SHIFT_STEP_LINES = 7; // odd: the chunks take every shift in turn

// Blocks are carved from the current chunk in turn; each size has its own list of free blocks,
// linked through their first bytes. Objects may come and go on any thread.
class CStorage
{
public:
    void* Take(std::size_t nSize)
    {
        const std::size_t nBlock = BlockSize(nSize);
        std::lock_guard<std::mutex> lock(m_Mutex);
        SBlock*& pFree = m_apFree[nBlock / LINE];
        if (SBlock* p = pFree)
        {
            pFree = p->pNext;
            return p;
        }
        if (m_pChunk == nullptr || m_nCarved + nBlock > BlockStorage::CHUNK)
        {
            // The rest of a full chunk is left: less than the largest block kept here.
            m_pChunk = static_cast<char*>(BlockStorage::MapChunk());
            if (m_pChunk == nullptr)
                throw std::bad_alloc();
            m_nCarved = m_nChunks++ * SHIFT_STEP_LINES % SHIFT_LINES * LINE;
        }
        void* p = m_pChunk + m_nCarved;
        m_nCarved += nBlock;
        return p;
    }
    void Give(void* p, std::size_t nSize)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        SBlock*& pFree = m_apFree[BlockSize(nSize) / LINE];
        pFree = ::new (p) SBlock{pFree};
    }

private:
    struct SBlock
    {
        SBlock* pNext;
    };

    std::mutex m_Mutex;
    std::array<SBlock*, LARGEST / LINE + 1> m_apFree{};
    char* m_pChunk = nullptr;
    std::size_t m_nCarved = 0;
    std::size_t m_nChunks = 0; // mapped so far
};

// Never destroyed: an object deleted while the program ends still finds its storage.
CStorage& Storage()
{
    static CStorage* const s_pStorage = new CStorage;
    return *s_pStorage;
}
} // namespace

namespace BlockStorage
{
bool Keeps(std::size_t nSize, std::size_t nAlign)
{
    return KEEP && nSize <= LARGEST && nAlign <= LINE;
}

void* Take(std::size_t nSize)
{
    return Storage().Take(nSize);
}

void Give(void* p, std::size_t nSize) noexcept
{
    Storage().Give(p, nSize);
}

// A mapping twice as large, its unaligned ends given back.
void* MapChunk()
{
    void* pMap =
        mmap(nullptr, 2 * CHUNK, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pMap == MAP_FAILED)
        return nullptr;
    const auto nMap = reinterpret_cast<std::uintptr_t>(pMap);
    const std::uintptr_t nStart = (nMap + CHUNK - 1) & ~(CHUNK - 1);
    if (nStart > nMap)
        munmap(pMap, nStart - nMap);
    if (nStart + CHUNK < nMap + 2 * CHUNK)
        munmap(reinterpret_cast<void*>(nStart + CHUNK), nMap + 2 * CHUNK - nStart - CHUNK);
    void* p = reinterpret_cast<void*>(nStart);
#ifdef MADV_HUGEPAGE
    madvise(p, CHUNK, MADV_HUGEPAGE); // only advice: without huge pages it still works
#endif
    return p;
}

void UnmapChunk(void* pChunk)
{
    munmap(pChunk, CHUNK);
}
} // namespace BlockStorage
