// Archive read throughput: 100,000 small objects in one object list, each referring back to the
// one before it (new-class tag once, then known-class tags and back-references).
#include "platform/Archive.h"
#include "platform/ObList.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace
{
// Writes a chain of objects into a byte buffer once, then measures how quickly those bytes become
// objects again. One Serialize method serves both directions, so a field added to the storing
// branch must be added at the same place in the loading branch. The item count and the buffer's
// size, scaled by the iterations run, give the throughput figures.
class CBenchItem : public CObject
{
    DECLARE_SERIAL(CBenchItem)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
        {
            ar << m_nId << m_fSpeed << m_dLength << m_strName;
            ar.WriteObject(m_pPrevious);
        }
        else
        {
            ar >> m_nId >> m_fSpeed >> m_dLength >> m_strName;
            m_pPrevious = static_cast<CBenchItem*>(ar.ReadObject(RUNTIME_CLASS(CBenchItem)));
        }
    }

    std::int32_t m_nId = 0;
    float m_fSpeed = 0.5f;  // m/s
    double m_dLength = 2.0; // m
    std::string m_strName;
    CBenchItem* m_pPrevious = nullptr;
};
IMPLEMENT_SERIAL(CBenchItem, CObject, VERSIONABLE_SCHEMA | 1)

constexpr int OBJECT_COUNT = 100000;

std::vector<std::uint8_t> MakeArchive()
{
    // Owns the items until the list has been written, since aList and m_pPrevious hold only raw
    // pointers.
    std::vector<std::unique_ptr<CBenchItem>> aItems;
    std::vector<CBenchItem*> aList;
    for (int i = 0; i < OBJECT_COUNT; ++i)
    {
        auto pItem = std::make_unique<CBenchItem>();
        pItem->m_nId = i;
        pItem->m_strName = "CV" + std::to_string(i);
        // Item 0 gets null and item 1 points to item 0, so a predecessor stands earlier in the
        // list than the item naming it.
        pItem->m_pPrevious = aList.empty() ? nullptr : aList.back();
        aList.push_back(pItem.get());
        aItems.push_back(std::move(pItem));
    }
    CArchive ar;
    ar.WriteObjectList(aList);
    return ar.GetBuffer();
}

void ArchiveReadObjects(benchmark::State& state)
{
    CRuntimeRegistry::Global().Add<CBenchItem>();
    const std::vector<std::uint8_t> aBytes = MakeArchive();
    for (auto _ : state)
    {
        state.PauseTiming();
        CArchive ar(aBytes);
        std::vector<CBenchItem*> aRead;
        state.ResumeTiming();

        ar.ReadObjectList(aRead);
        benchmark::DoNotOptimize(aRead.data());

        state.PauseTiming();
        // The objects read belong to the caller. Each is deleted through the list alone, because
        // m_pPrevious points to another entry of that list.
        for (CBenchItem* pItem : aRead)
            delete pItem;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(aBytes.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * OBJECT_COUNT);
    state.counters["archive_bytes"] = static_cast<double>(aBytes.size());
}
BENCHMARK(ArchiveReadObjects)->Unit(benchmark::kMillisecond);
} // namespace
