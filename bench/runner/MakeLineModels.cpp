// Writes the benchmark models, built through the document's editing operations: for each N
// given, ConveyorLines_N.emu with N parallel lines (a part source making one 0.4 m box per
// second -> 20 straight conveyors of 2 m at 0.8 m/s -> a sink), and BranchRules.emu (two lines
// steered by branch rules, a sensor, a flow controller and a power controller), and
// BatchDevices.emu (a line whose loads a batch device routes by its rules), and
// PalletizingLines_50.emu (the palletizing line 50 times), DistributionCentre.emu (the whole
// installation: receiving, sorting, storage and shipping), TwoFloorWarehouse.emu (the
// worker-driven warehouse on two floors) and ProductionLine.emu (the production and palletizing
// hall: cells, pallets, cars, elevator and storage).
//
//   qoremu_make_line_models OUTPUT_FOLDER N...
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

namespace
{
// Only a complete file takes the model's name.
void WriteModel(CQoremuDoc& doc, const std::filesystem::path& out)
{
    const std::filesystem::path temp = out.string() + ".part";
    WriteModelFile(MakeModelBytes(doc), temp.string());
    std::filesystem::rename(temp, out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER N...\n", argv[0]);
        return 2;
    }
    RegisterAllClasses();
    const std::filesystem::path folder = argv[1];
    try
    {
        std::filesystem::create_directories(folder);
        for (int i = 2; i < argc; ++i)
        {
            char* pEnd = nullptr;
            const long n = std::strtol(argv[i], &pEnd, 10);
            if (pEnd == argv[i] || *pEnd != '\0' || n < 1 || n > 100000)
            {
                std::fprintf(stderr, "not a line count: %s\n", argv[i]);
                return 2;
            }
            CQoremuDoc doc;
            BuildConveyorLineModel(doc, static_cast<int>(n));
            WriteModel(doc, folder / ("ConveyorLines_" + std::to_string(n) + ".emu"));
        }
        CQoremuDoc doc;
        BuildBranchRulesModel(doc);
        WriteModel(doc, folder / "BranchRules.emu");
        CQoremuDoc batch;
        BuildBatchDevicesModel(batch);
        WriteModel(batch, folder / "BatchDevices.emu");
        // The palletizing line 50 times, one beside the other.
        CQoremuDoc palletizing;
        for (int i = 0; i < 50; ++i)
            BuildPalletizingLineModel(palletizing, 12.0f * static_cast<float>(i));
        WriteModel(palletizing, folder / "PalletizingLines_50.emu");
        CQoremuDoc gates;
        BuildPassingGatesModel(gates);
        WriteModel(gates, folder / "PassingGates.emu");
        // The shipping model with its generation file and sorter orders beside it.
        CQoremuDoc shipping;
        BuildShippingModel(shipping, folder.string());
        WriteModel(shipping, folder / "Shipping.emu");
        // The chute sorter line with its plan files beside it.
        CQoremuDoc sorter;
        BuildChuteSorterModelWithPlan(sorter, (folder / "ChuteSorterPlan").string());
        WriteModel(sorter, folder / "ChuteSorter.emu");
        // The distribution centre with its shipping controller's generation file beside it.
        CQoremuDoc centre;
        BuildDistributionCentreModel(centre, folder.string());
        WriteModel(centre, folder / "DistributionCentre.emu");
        // The two-floor warehouse with its loading device's batch files beside it.
        CQoremuDoc warehouse;
        BuildTwoFloorWarehouseModel(warehouse, (folder / "WarehouseBatches").string());
        WriteModel(warehouse, folder / "TwoFloorWarehouse.emu");
        CQoremuDoc production;
        BuildProductionLineModel(production, folder.string());
        WriteModel(production, folder / "ProductionLine.emu");
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "The line models could not be made: %s\n", e.what());
        return 1;
    }
    return 0;
}
