// The initial inventory: a data file of 10,000 stock lines loaded by the stock pallet manager into
// 20 stocks of two racks (25 bays, 10 levels) each. Each iteration reads the file and refills the
// stocks (emptied first), as setting the data file does. Reports lines per second and the peak
// resident memory of the process. A second case builds one pallet of many boxes.
#include "devices/cranes/GLCrane.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockPalletManager.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "platform/Paths.h"
#include "resources/generator/ModelBuilder.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
constexpr int kStocks = 20;
constexpr int kBays = 25;
constexpr int kLevels = 10;
// The factor 2 is the number of racks per stock. It is repeated as a literal in the rack loop of
// BuildModel and the bank loop of WriteDataFile, and all three must agree or the cell count
// checked after the load no longer matches.
constexpr int kLines = kStocks * 2 * kBays * kLevels; // 10,000

// Takes the kernel's high-water mark for the whole process, so benchmarks run earlier in the same
// process count too. Gives 0 where the file or the entry does not exist.
double PeakMemoryMiB()
{
    std::ifstream status("/proc/self/status");
    std::string strLine;
    // The number follows the six characters of the label and is in kB: 204800 kB gives 200 MiB.
    // stod skips the blanks before it and stops at the unit.
    while (std::getline(status, strLine))
        if (strLine.rfind("VmHWM:", 0) == 0)
            return std::stod(strLine.substr(6)) / 1024.0;
    return 0.0;
}

CGLStockPalletManager* BuildModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 200.0, 200.0);
    CGLElement* pManager = b.Create("CGLStockPalletManager", "STOCK_PALLET_MANAGER_", 0.0f, -5.0f);
    for (int i = 0; i < kStocks; ++i)
    {
        // Five stocks to a row, 40 apart in x and 12 in y: i = 7 lands at (80, 12).
        auto* pStock =
            static_cast<CGLStock*>(b.Create("CGLStock", "STOCK_", static_cast<float>(i % 5) * 40.0f,
                                            static_cast<float>(i / 5) * 12.0f));
        b.Set(pStock, "Length", 30.0);
        b.Set(pStock, "Width", 6.0);
        b.Set(pStock, "RackLevelCount", static_cast<double>(kLevels));
        pStock->SetRackBayCount(kBays);
        for (int r = 0; r < 2; ++r)
            AddRackToStock(pStock);
        char szName[16];
        // Numbered from 1, as is the stock number that starts each data line.
        std::snprintf(szName, sizeof szName, "STK_%02d", i + 1);
        pStock->Rename(szName, 1);
        pManager->AddConnection(ControlConnectName(1), pStock);
    }
    return static_cast<CGLStockPalletManager*>(pManager);
}

// Writes one line for each cell of the model, the level changing fastest, and returns the path of
// the file.
std::string WriteDataFile(const std::string& strFolder)
{
    const std::string strPath = strFolder + "/inventory.dat";
    std::ofstream out(strPath, std::ios::binary);
    int n = 0;
    char szLine[160];
    for (int s = 1; s <= kStocks; ++s)
        for (int bank = 1; bank <= 2; ++bank)
            for (int bay = 1; bay <= kBays; ++bay)
                for (int level = 1; level <= kLevels; ++level)
                {
                    ++n;
                    // The first line is 01-01-01-01,P000001,2,A,B,C,D,E,0001,2,,,,0,0,0. The P
                    // code differs on every line, the four-digit field repeats after 1000 lines,
                    // and the number after it stays between 1 and 50.
                    std::snprintf(szLine, sizeof szLine,
                                  "%02d-%02d-%02d-%02d,P%06d,2,A,B,C,D,E,%04d,%d,,,,0,0,0\n", s,
                                  bank, bay, level, n, n % 1000, 1 + n % 50);
                    out << szLine;
                }
    // The stream closes on return, so the buffered end of the file is written out before the
    // caller loads it.
    return strPath;
}

void BM_InventoryLoad(benchmark::State& state)
{
    CQoremuDoc doc;
    CGLStockPalletManager* pManager = BuildModel(doc);
    const std::string strFolder = qpath::CreateTempFolder("inventory-bench");
    pManager->SetDataFileName(WriteDataFile(strFolder));
    std::size_t nStored = 0;
    for (auto _ : state)
    {
        if (!pManager->ReloadDataFile())
            state.SkipWithError("the data file did not load");
        benchmark::DoNotOptimize(nStored = pManager->GetRecords().size());
    }
    // Counted from the racks themselves, since the record count alone does not show that a pallet
    // reached a cell. The total must be one load per line even after several reloads; loads left
    // over from an earlier pass would push it higher.
    std::size_t nInCells = 0;
    for (CGLElement* p : doc.GetElements())
        if (auto* pStock = dynamic_cast<CGLStock*>(p))
            for (CGLElement* pRack : pStock->GetWorkList())
                nInCells += pRack->GetWorkList().size();
    if (nInCells != static_cast<std::size_t>(kLines))
        state.SkipWithError("not every line found its cell");
    std::filesystem::remove_all(strFolder);
    state.counters["lines"] = static_cast<double>(nStored);
    // The library multiplies the count by the iterations before dividing by the time: 10,000 lines
    // in 5 iterations over 0.5 s give 100,000 per second.
    state.counters["lines_per_s"] = benchmark::Counter(
        static_cast<double>(nStored), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MiB"] = PeakMemoryMiB();
}
// A fixed iteration count keeps the amount of work behind the peak memory figure the same from run
// to run.
BENCHMARK(BM_InventoryLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// One crane line whose pallet takes N boxes: each iteration reads the line and refills the crane
// (emptied first). Reports the boxes placed per second.
void BM_InventoryLargePallet(benchmark::State& state)
{
    const int nBoxes = static_cast<int>(state.range(0));
    CQoremuDoc doc;
    BuildInventoryModel(doc);
    auto* pManager = dynamic_cast<CGLStockPalletManager*>(doc.FindElement("STOCK_PALLET_MGR"));
    CGLCrane* pCrane = nullptr;
    // Keeps the last crane in the element list, so the check at the end relies on the model having
    // just one.
    for (CGLElement* p : doc.GetElements())
        if (auto* pFound = dynamic_cast<CGLCrane*>(p))
            pCrane = pFound;
    // The box count fills two neighbouring fields: for 1000 boxes the line ends in 1000,1000,,,
    // and a newline.
    const std::string strLine = "B1-01-01-01,PB0001,1,P,Q,R,S,T,U,0.01,0.01,0.01,1,1,0,0,0,0,0,0," +
                                std::to_string(nBoxes) + "," + std::to_string(nBoxes) + ",,,\n";
    for (auto _ : state)
        if (pManager == nullptr || !pManager->ReadRecordText(strLine) ||
            !pManager->FillAllTargets(true))
        {
            // SkipWithError only records the failure and returns, so the break is what ends the
            // loop.
            state.SkipWithError("the line did not load");
            break;
        }
    // One pallet must remain however many iterations ran, which also shows that each refill
    // emptied the crane first. The size test comes before front(), which needs a list that is not
    // empty.
    if (pCrane == nullptr || pCrane->GetWorkList().size() != 1 ||
        pCrane->GetWorkList().front()->GetWorkList().size() != static_cast<std::size_t>(nBoxes))
        state.SkipWithError("the pallet does not hold every box");
    state.counters["boxes_per_s"] = benchmark::Counter(
        static_cast<double>(nBoxes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_InventoryLargePallet)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace
