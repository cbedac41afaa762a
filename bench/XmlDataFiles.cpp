// XML data-file readers: an order file of 100,000 order lines (1,000 lists of 100 lines in one
// picking section) and a product master of 10,000 products with three pack levels each, read
// from their files. Counters: microseconds per order line and per product.
#include "data/DataRecords.h"
#include "platform/Messages.h"
#include "platform/Paths.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <string>

namespace
{
// The writers and the counters below share these sizes, so changing one keeps the figures per line
// and per product right.
constexpr int LISTS = 1000;
constexpr int LINES_PER_LIST = 100;
constexpr int PRODUCTS = 10000;

// Builds the whole document in memory and writes it in one go; the caller gets the path of the
// finished file.
std::string WriteOrderFile()
{
    std::string str = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KLUV-VemtoMind-OrderFile>\n"
                      "<GeneralInfo Version=\"1.0\"/>\n"
                      "<OrderFileInfo ID=\"BENCH\" Time=\"12/14/2026 08:00:00\" "
                      "Purpose=\"Shipment\"/>\n<PickingSection>\n"
                      "<OrderInfo OrderMasterDevice=\"PICKER\" OrderSubDevice=\"P1\"/>\n";
    for (int nList = 0; nList < LISTS; ++nList)
    {
        str += "<OrderList ID=\"L" + std::to_string(nList) + "\" To=\"D" +
               std::to_string(nList % 40) + "\">\n";
        for (int nLine = 0; nLine < LINES_PER_LIST; ++nLine)
            str += "  <Order ProductID=\"P" + std::to_string((nList * 7 + nLine) % PRODUCTS) +
                   "\" Quantity=\"" + std::to_string(nLine % 12 + 1) +
                   "\" Style=\"inner\" Destination=\"D" + std::to_string(nList % 40) +
                   "\" Route=\"R" + std::to_string(nList % 8) + "\" BarCode=\"B" +
                   std::to_string(nList * LINES_PER_LIST + nLine) + "\"/>\n";
        str += "</OrderList>\n";
    }
    str += "</PickingSection>\n</KLUV-VemtoMind-OrderFile>\n";
    const std::string strPath = qpath::CreateTempFolder("bench_xml") + "/orders.xml";
    // The temporary stream closes at the end of this statement, so the text is flushed before a
    // reader opens the path. Binary mode keeps the newlines as single bytes.
    std::ofstream(strPath, std::ios::binary) << str;
    return strPath;
}

std::string WriteProductMaster()
{
    std::string str = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProductMasterList>\n";
    for (int n = 0; n < PRODUCTS; ++n)
    {
        str += "<productMaster><product name=\"P" + std::to_string(n) + "\" category=\"C" +
               std::to_string(n % 50) + "\"/>\n";
        // STYLES and COUNTS are read with the same index and must stay in step: bara 1, inner 12,
        // outer 144.
        static const char* const STYLES[3] = {"bara", "inner", "outer"};
        static const char* const COUNTS[3] = {"1", "12", "144"};
        for (int nLevel = 0; nLevel < 3; ++nLevel)
            str += std::string("  <data style=\"") + STYLES[nLevel] +
                   "\"><size length=\"0.2\" width=\"0.1\" height=\"0.1\"/><baracount count=\"" +
                   COUNTS[nLevel] +
                   "\"/><simulation picktime=\"2\" checktime=\"1\" penaltytime=\"0.5\" "
                   "assorttime=\"1\"/><color red=\"0.5\" green=\"0.5\" blue=\"0.5\"/></data>\n";
        str += "</productMaster>\n";
    }
    str += "</ProductMasterList>\n";
    const std::string strPath = qpath::CreateTempFolder("bench_xml") + "/products.xml";
    std::ofstream(strPath, std::ios::binary) << str;
    return strPath;
}

void BM_ReadOrderFile(benchmark::State& state)
{
    CScopedMessageRecorder messages;
    // Written before the loop, so making the file stays out of the measured time.
    const std::string strPath = WriteOrderFile();
    for (auto _ : state)
    {
        // A fresh database per iteration keeps records of an earlier read from piling up; building
        // and destroying it is part of the measured time.
        COrderFileDB db;
        if (!db.ReadOrderFile(strPath))
            state.SkipWithError("the order file did not read");
        benchmark::DoNotOptimize(db.m_Files.GetCount());
    }
    // The rate divides millions of lines by seconds and the inversion turns that into microseconds
    // per line: three iterations give 0.3 million lines, so 0.6 s would show as 2.
    state.counters["us_per_line"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * LISTS * LINES_PER_LIST * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadOrderFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadProductMaster(benchmark::State& state)
{
    CScopedMessageRecorder messages;
    const std::string strPath = WriteProductMaster();
    for (auto _ : state)
    {
        CProductMasterDB db;
        if (!db.ReadProductMasterFile(strPath))
            state.SkipWithError("the product master did not read");
        benchmark::DoNotOptimize(db.m_Products.GetCount());
    }
    // Scaled as for the order lines: three iterations are 0.03 million products, so 0.15 s would
    // show as 5 microseconds.
    state.counters["us_per_product"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * PRODUCTS * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadProductMaster)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
