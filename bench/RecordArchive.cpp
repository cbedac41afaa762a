// Reading and writing the records a model carries in bulk: an order database of 10,000 order
// lines and a drawing of 100,000 entities. Items are records; µs per record is the time per item.
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "dxf/DXFDataEntry.h"
#include "dxf/DXFEntityRecords.h"
#include "platform/Archive.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace
{
// Builds each data set once, outside the timed loop, then writes it to an archive in memory or
// reads it back from bytes written beforehand. Write is both the timed work of the write
// benchmarks and the source of input for the read ones. The record counts passed along only scale
// the figures, so they must match what the builders create.
constexpr int ORDER_LINES = 10000;
constexpr int LINES_PER_LIST = 100;
constexpr int ENTITIES = 100000;

// Product IDs repeat in every list, while destination and route depend on the list number: list 12
// gets D5 and R2.
std::unique_ptr<COrderFileDB> MakeOrderDatabase()
{
    auto pDB = std::make_unique<COrderFileDB>();
    auto* pInfo = new COrderInfo("J", CDateTime(), "Arrival", "", "");
    pInfo->m_strFilePath = "orders.xml";
    auto* pSection = new COrderSection;
    for (int nList = 0; nList < ORDER_LINES / LINES_PER_LIST; ++nList)
    {
        const std::string strListID = "L" + std::to_string(nList);
        auto* pAttr = new COrderListAttr;
        auto* pLines = new CObList;
        for (int i = 0; i < LINES_PER_LIST; ++i)
        {
            auto* pLine = new COrderData;
            pLine->m_strProductID = "P" + std::to_string(i);
            pLine->m_nQuantity = i;
            pLine->m_strDestination = "D" + std::to_string(nList % 7);
            pLine->m_strRoute = "R" + std::to_string(nList % 5);
            pLine->m_strListID = strListID;
            pLine->m_nLineNo = i;
            pLine->SetLinks(pInfo, pSection, pAttr);
            pLines->AddTail(pLine);
        }
        pSection->AddOrderList(strListID, pLines, pAttr);
    }
    pInfo->GetSectionList(COrderInfo::Assort).AddTail(pSection);
    pDB->RegisterOrderFile(pInfo);
    return pDB;
}

// Even indexes give lines and odd ones arcs, 50,000 of each in a single group. Arc radii are thus
// odd numbers from 1 to 99,999, never zero.
std::unique_ptr<CDXFDataEntry> MakeDrawing()
{
    auto pEntry = std::make_unique<CDXFDataEntry>();
    auto* pGroup = new CPolygonListEntry;
    for (int i = 0; i < ENTITIES; ++i)
    {
        if (i % 2 == 0)
        {
            auto* pLine = new CLineListEntry;
            pLine->m_End.m_fX = static_cast<float>(i);
            pGroup->m_Lines.AddTail(pLine);
        }
        else
        {
            auto* pArc = new CArcListEntry;
            pArc->m_fRadius = static_cast<float>(i);
            pGroup->m_Arcs.AddTail(pArc);
        }
    }
    pEntry->m_listEntityGroups.AddTail(pGroup);
    return pEntry;
}

// Returns the bytes by value, as the archive ends with this call.
std::vector<std::uint8_t> Write(const CObject& record)
{
    CArchive ar;
    ar.WriteObject(&record);
    return ar.GetBuffer();
}

template <class T>
void Read(benchmark::State& state, const std::vector<std::uint8_t>& aBytes, int nRecords)
{
    for (auto _ : state)
    {
        CArchive ar(aBytes);
        std::unique_ptr<CObject> pRead(ar.ReadObject(RUNTIME_CLASS(T)));
        benchmark::DoNotOptimize(pRead.get());
        // Without this reset, pRead would delete the objects at the end of the iteration, inside
        // the timed part.
        state.PauseTiming();
        pRead.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * nRecords);
    // The factor 1e-6 turns the inverted rate into microseconds: 10 ms for 10,000 records is 0.01
    // / 0.01 = 1.
    state.counters["us_per_record"] = benchmark::Counter(
        static_cast<double>(nRecords) * 1e-6,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Each pass makes a new archive and frees the returned bytes, and both count in the figure.
template <class T> void WriteRecords(benchmark::State& state, const T& record, int nRecords)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Write(record).size());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * nRecords);
    state.counters["us_per_record"] = benchmark::Counter(
        static_cast<double>(nRecords) * 1e-6,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void OrderDatabaseWrite(benchmark::State& state)
{
    // The temporary database lives until the full expression ends, so the reference stays valid
    // for the whole run.
    WriteRecords(state, *MakeOrderDatabase(), ORDER_LINES);
}
BENCHMARK(OrderDatabaseWrite)->Unit(benchmark::kMillisecond);

void OrderDatabaseRead(benchmark::State& state)
{
    Read<COrderFileDB>(state, Write(*MakeOrderDatabase()), ORDER_LINES);
}
BENCHMARK(OrderDatabaseRead)->Unit(benchmark::kMillisecond);

void DrawingWrite(benchmark::State& state)
{
    WriteRecords(state, *MakeDrawing(), ENTITIES);
}
BENCHMARK(DrawingWrite)->Unit(benchmark::kMillisecond);

void DrawingRead(benchmark::State& state)
{
    // The template argument is the class ReadObject is asked for, so it must match the type
    // MakeDrawing builds.
    Read<CDXFDataEntry>(state, Write(*MakeDrawing()), ENTITIES);
}
BENCHMARK(DrawingRead)->Unit(benchmark::kMillisecond);
} // namespace
