// Writes the seed models of the model reader's fuzz corpus into OUTPUT_FOLDER: the built-in
// model, the conveyor-line model of one line (larger ones only repeat it), each device family's
// model of the model builder, two elements in a group, and one small model per registered element
// class (one element of the class, as a placement click makes it). A class
// whose model cannot be made is named on the error output and left out.
//
//   qoremu_make_seed_models OUTPUT_FOLDER
#include "control/GLInTrack.h"
#include "control/GLOrderScheduler.h"
#include "control/GLPickingPatternCatalogue.h"
#include "control/batch/GLIntelligentDevice2.h"
#include "control/batch/IntelligentShapes.h"
#include "control/jobs/GLBypassPickingJM.h"
#include "control/jobs/GLJobManager.h"
#include "control/jobs/GLJobRequestRouter.h"
#include "control/jobs/GLKenpinKonpouJM.h"
#include "control/jobs/GLPickingHojyuuJM.h"
#include "control/jobs/GLPickingJobRequestRouter.h"
#include "control/jobs/GLTaskMaster.h"
#include "data/DataRecords.h"
#include "data/JobRecords.h"
#include "data/LabelRecords.h"
#include "data/OrderRecords.h"
#include "data/PickingRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/cranes/GLCrane.h"
#include "devices/cranes/GLGyrdCrane.h"
#include "devices/cranes/GLPlonCrane.h"
#include "devices/cranes/GLReserver.h"
#include "devices/loads/SpecialPartSource.h"
#include "devices/storage/GLDandumiStock.h"
#include "devices/storage/GLIntelligentCartRack.h"
#include "document/QoremuDoc.h"
#include "dxf/DXFDataEntry.h"
#include "elements/GLElement.h"
#include "kernel/Message.h"
#include "platform/ObList.h"
#include "platform/Object.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/FindElements.h"
#include "workers/GLInstructionListMan.h"
#include "workers/walking/GLStraightStairway.h"
#include "workers/walking/ManFloorMoveManager.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace
{
// Builds one model and writes it as OUTPUT_FOLDER/strName; false with a line on the error
// output when it cannot be made.
bool WriteSeed(const std::filesystem::path& folder, const std::string& strName,
               const std::function<void(CQoremuDoc&)>& fnBuild)
{
    try
    {
        CQoremuDoc doc;
        fnBuild(doc);
        WriteModelFile(MakeModelBytes(doc), (folder / strName).string());
        return true;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s left out: %s\n", strName.c_str(), e.what());
        return false;
    }
}

// Starts a run of fixed steps of dStep s, sub-steps of 0.1 s at the most, that does not end by
// itself; with bReset after a run reset, as the simulation's reset command leaves a model.
void StartRun(CQoremuDoc& doc, bool bReset = false, double dStep = 0.1)
{
    doc.SetEndTime(0);
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(dStep);
    doc.SetMaxSubStep(0.1);
    if (bReset)
        doc.OnSimulationReset();
    doc.StartSimulation();
}

void Step(CQoremuDoc& doc, int nSteps)
{
    for (int i = 0; i < nSteps; ++i)
        doc.SimulationStep();
}

// Stops the run: the seed holds the model as the run left it.
void StopRun(CQoremuDoc& doc)
{
    doc.StopSimulation(1, 0);
    doc.SetModifiedFlag(false);
}

// A model caught mid-run: nSteps fixed steps of dStep s from its start.
void RunFor(CQoremuDoc& doc, int nSteps, double dStep = 0.1)
{
    StartRun(doc, false, dStep);
    Step(doc, nSteps);
    StopRun(doc);
}

// The model fnBuild makes, caught mid-run (RunFor), as OUTPUT_FOLDER/strName.
bool WriteRunningSeed(const std::filesystem::path& folder, const std::string& strName,
                      const std::function<void(CQoremuDoc&)>& fnBuild, int nSteps,
                      double dStep = 0.1)
{
    return WriteSeed(folder, strName,
                     [&](CQoremuDoc& doc)
                     {
                         fnBuild(doc);
                         RunFor(doc, nSteps, dStep);
                     });
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    RegisterAllClasses();
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    int nWritten = 0;
    nWritten += WriteSeed(folder, "BuiltIn.emu", BuildBuiltInModel);
    nWritten += WriteSeed(folder, "ConveyorLines_1.emu",
                          [](CQoremuDoc& doc) { BuildConveyorLineModel(doc, 1); });
    nWritten += WriteSeed(folder, "Records.emu", BuildRecordModel);
    nWritten += WriteSeed(folder, "Grouped.emu",
                          [](CQoremuDoc& doc)
                          {
                              CModelBuilder b(doc);
                              doc.SelectElement(b.Create("CGLCube", "CUBE_", 1.0f, 2.0f));
                              doc.SelectElement(b.Create("CGLSphere", "SPHERE_", 3.0f, 2.0f));
                              doc.OnGroup();
                              doc.SetModifiedFlag(false);
                          });
    nWritten += WriteSeed(folder, "RackLine.emu", BuildRackLineModel);
    nWritten += WriteSeed(folder, "StockLine.emu", BuildStockLineModel);
    nWritten += WriteSeed(folder, "LineDevices.emu",
                          [](CQoremuDoc& doc) { BuildLineDevicesModel(doc, 0); });
    nWritten += WriteSeed(folder, "CarrierLine.emu", BuildCarrierLineModel);
    nWritten += WriteSeed(folder, "BranchRules.emu", BuildBranchRulesModel);
    // Passing gates: a switch with three terminals, a position mover and a timer counter.
    nWritten += WriteSeed(folder, "PassingGates.emu", BuildPassingGatesModel);
    nWritten += WriteSeed(folder, "TrayLine.emu", BuildTrayLineModel);
    nWritten += WriteSeed(folder, "CompactSorter.emu", BuildCompactSorterModel);
    nWritten += WriteSeed(folder, "SectionLine.emu", BuildSectionLineModel);
    nWritten += WriteSeed(folder, "PalDepalLine.emu", BuildPalDepalLineModel);
    // Truck berths with their controller and way conveyors.
    nWritten += WriteSeed(folder, "TruckBerthLine.emu", BuildTruckBerthLineModel);
    nWritten += WriteSeed(folder, "RobotCell.emu", BuildRobotCellModel);
    nWritten += WriteSeed(folder, "CarryingFigure.emu", BuildCarryingFigureModel);
    nWritten +=
        WriteSeed(folder, "ScriptedFigure.emu",
                  [](CQoremuDoc& doc) { BuildScriptedFigureModel(doc, ".\\animate_man1.dat"); });
    nWritten += WriteSeed(folder, "SelfDirectedFigure.emu", BuildSelfDirectedFigureModel);
    // The serial robot's cell in link mode 1 (it never opens its port).
    nWritten += WriteSeed(folder, "SerialRobotCell.emu",
                          [](CQoremuDoc& doc) { BuildSerialRobotCellModel(doc, 0, 1); });
    nWritten += WriteSeed(folder, "KariokiLine.emu", BuildKariokiLineModel);
    nWritten += WriteSeed(folder, "ChuteSorter.emu", BuildChuteSorterModel);
    // Lane storage: the flow-rack line, also caught mid-run with loads moving in their lanes.
    nWritten += WriteSeed(folder, "FlowRackLine.emu", BuildFlowRackLineModel);
    nWritten += WriteSeed(folder, "StackingLine.emu", BuildStackingLineModel);
    // A stacking stock with two virtual racks whose lanes hold pallets.
    nWritten += WriteSeed(folder, "StackingStock.emu",
                          [](CQoremuDoc& doc)
                          {
                              auto* pStock = CModelBuilder(doc).CreateAs<CGLDandumiStock>(
                                  "CGLDandumiStock", "DANDUMI_STOCK_", 1.0f, 2.0f);
                              pStock->SetDefaultZaikoMin(1);
                              for (int i = 0; i < 2; ++i)
                                  if (CGLRack* pRack = AddRackToStock(pStock))
                                      for (int k = 0; k < 4; ++k)
                                      {
                                          CGLElement* p = doc.CreatePallet();
                                          pRack->AddBox(p);
                                      }
                              doc.SetModifiedFlag(false);
                          });
    // The stacking stock with lanes of loose goods waiting for their automatic replenishment.
    nWritten += WriteSeed(folder, "StackingStockLanes.emu", BuildStackingStockModel);
    nWritten += WriteRunningSeed(folder, "StackingLineRunning.emu", BuildStackingLineModel, 250);
    nWritten += WriteRunningSeed(folder, "FlowRackLineRunning.emu", BuildFlowRackLineModel, 130);
    // The work recorder's recording and replay lines (the recorders are off).
    nWritten += WriteSeed(folder, "RecordingLine.emu",
                          [](CQoremuDoc& doc) { BuildRecordingLineModel(doc, "partsource.dat"); });
    nWritten += WriteSeed(folder, "ReplayLine.emu", BuildReplayLineModel);
    nWritten += WriteSeed(folder, "CraneRack.emu",
                          [](CQoremuDoc& doc)
                          {
                              auto* pCrane = CModelBuilder(doc).CreateAs<CGLCrane>(
                                  "CGLCrane", "CRANE_", 1.0f, 2.0f);
                              pCrane->SetCellMarks(2, 3, 4, CRANE_CELL_DISABLED);
                              for (int i = 1; i <= 2; ++i)
                              {
                                  CGLElement* p = doc.CreatePallet();
                                  p->SetLocation(i, i + 1, 1);
                                  pCrane->AddRackPallet(p, i, i + 1, 1);
                              }
                              doc.SetModifiedFlag(false);
                          });
    // The storage systems: flow racks with stored boxes, a tiered system with a reserver.
    nWritten += WriteSeed(folder, "StorageSystem.emu",
                          [](CQoremuDoc& doc)
                          {
                              BuildStorageSystemModel(doc);
                              for (CGLElement* p : doc.GetElements())
                                  if (auto* pCrane = dynamic_cast<CGLGyrdCrane*>(p))
                                  {
                                      CGLElement* pBox = doc.CreatePallet();
                                      pBox->SetBarCode("bar-01-02-01");
                                      pBox->SetLocation(1, 2, 1);
                                      pCrane->AddRackPallet1(pBox);
                                  }
                              doc.SetModifiedFlag(false);
                          });
    nWritten += WriteSeed(folder, "TieredSystem.emu",
                          [](CQoremuDoc& doc)
                          {
                              auto* pSystem = CModelBuilder(doc).CreateAs<CGLPlonSystem>(
                                  "CGLPlonSystem", "PLON_", 0.0f, 0.0f);
                              pSystem->OnPlaced();
                              auto* pReserver = CModelBuilder(doc).CreateAs<CGLReserver>(
                                  "CGLReserver", "ELEVATOR_", 3.0f, 0.0f);
                              auto* pTransport = new CMessage;
                              pTransport->SetFloatParam("m_fYDestination", 2.0f);
                              pReserver->ReceiveTransportInstruction(pTransport);
                              doc.SetModifiedFlag(false);
                          });
    nWritten += WriteSeed(folder, "CarTrack.emu", BuildCarTrackModel);
    nWritten += WriteSeed(folder, "CraneLine.emu", BuildCraneLineModel);
    // Elevators and the lifter.
    nWritten += WriteSeed(folder, "ElevatorLine.emu", BuildElevatorLineModel);
    nWritten += WriteSeed(folder, "Lifter.emu", BuildLifterModel);
    nWritten += WriteSeed(folder, "BatchDevices.emu", BuildBatchDevicesModel);
    // Intelligent points.
    nWritten += WriteSeed(folder, "IntelligentPoint.emu", BuildIntelligentPointModel);
    nWritten += WriteSeed(folder, "IntelligentDevices.emu", BuildIntelligentDevicesModel);
    // The cart rack, also after a run reset filled it; the devices with shape records.
    nWritten += WriteSeed(folder, "IntelligentCartRack.emu", BuildIntelligentCartRackModel);
    nWritten += WriteSeed(folder, "IntelligentCartRackFilled.emu",
                          [](CQoremuDoc& doc)
                          {
                              BuildIntelligentCartRackModel(doc);
                              if (auto* pRack = FirstElementOf<CGLIntelligentCartRack>(doc))
                              {
                                  pRack->ResetForRun();
                                  pRack->OpenFlap(2, 3);
                              }
                              doc.SetModifiedFlag(false);
                          });
    // The shape records' mesh is the 3DS corpus's cube beside this folder.
    nWritten +=
        WriteSeed(folder, "IntelligentDeviceShapes.emu",
                  [&folder](CQoremuDoc& doc)
                  {
                      BuildIntelligentDevicesModel(doc);
                      if (auto* pDevice = FirstElementOf<CGLIntelligentDevice2>(doc))
                      {
                          auto* p3DS = new CIntelligentShape3DS;
                          p3DS->LoadFile((folder.parent_path() / "3ds" / "cube.3ds").string());
                          p3DS->m_strFileName = "cube.3ds";
                          pDevice->m_Shapes3DS.push_back(p3DS);
                          auto* pDXF = new CIntelligentShapeDXF;
                          pDXF->SetDrawing(new CDXFDataEntry);
                          pDevice->m_ShapesDXF.push_back(pDXF);
                          pDevice->m_nContainerForm = pDevice->m_nShapeIndex2;
                      }
                      doc.SetModifiedFlag(false);
                  });
    // The transfer car and turntable lines, also caught mid-run: a load on the car or the table
    // and requests queued, so the readers meet their states.
    nWritten += WriteSeed(folder, "TraverserLine.emu", BuildTraverserLineModel);
    nWritten += WriteSeed(folder, "TurnTableLine.emu", BuildTurnTableLineModel);
    nWritten += WriteSeed(folder, "HoistCraneLine.emu", BuildHoistCraneLineModel);
    nWritten += WriteSeed(folder, "DXFTranslaterLine.emu", BuildDXFTranslaterLineModel);
    // The model's stored translation lists, holding a drawing file and a data entry.
    nWritten += WriteSeed(folder, "DXFTranslationLists.emu",
                          [](CQoremuDoc& doc)
                          {
                              static CDXFFileEntry s_file; // no element's
                              static CDXFDataEntry s_data;
                              BuildDXFTranslaterLineModel(doc);
                              doc.RegisterTranslation(&s_file, &s_data);
                          });
    // Workers of five forms, one holding a pallet.
    nWritten += WriteSeed(folder, "Workers.emu", BuildWorkersModel);
    // A worker between two floors with a stairway, also with its rounds queued as lines.
    nWritten += WriteSeed(folder, "WorkerRounds.emu", BuildWorkerRoundsModel);
    nWritten +=
        WriteSeed(folder, "WorkerRoundsQueued.emu",
                  [](CQoremuDoc& doc)
                  {
                      BuildWorkerRoundsModel(doc);
                      for (CGLElement* p : doc.GetElements())
                          if (auto* pWorker = dynamic_cast<CGLInstructionListMan*>(p))
                              for (const char* pszWord : {"WAIT", "TURN_POS", "RETURN_HOME_POS"})
                              {
                                  auto pLine = std::make_unique<CMessage>();
                                  pLine->SetCommand(pszWord);
                                  pLine->SetStringParam("Seconds", "1.5");
                                  pWorker->ReceiveTransportInstruction(std::move(pLine));
                              }
                  });
    // The same worker told its stairway ways, with a list of lists among its variables.
    nWritten += WriteSeed(folder, "WorkerWays.emu",
                          [](CQoremuDoc& doc)
                          {
                              BuildWorkerRoundsModel(doc);
                              CGLElement* pStairway = nullptr;
                              for (CGLElement* p : doc.GetElements())
                                  if (dynamic_cast<CGLStraightStairway*>(p) != nullptr)
                                      pStairway = p;
                              for (CGLElement* p : doc.GetElements())
                                  if (auto* pWorker = dynamic_cast<CGLInstructionListMan*>(p))
                                  {
                                      pWorker->GetFloorMoveManager().AddWay(pStairway, 0, 1);
                                      pWorker->GetFloorMoveManager().AddWay(pStairway, 1, 0);
                                      auto* pInner = new CObList;
                                      pInner->AddTail(new CObList);
                                      auto* pOuter = new CObList;
                                      pOuter->AddTail(pInner);
                                      pWorker->GetVariables().SetList("@lists", pOuter);
                                      pWorker->GetVariables().SetInt("@count", 3);
                                  }
                              doc.SetModifiedFlag(false);
                          });
    // A stock holding a carrousel, with its stratum records and arrows.
    nWritten += WriteSeed(folder, "CarrouselLine.emu", BuildCarrouselLineModel);
    // A movable stock with its unlisted racks and queued aisle requests.
    nWritten += WriteSeed(folder, "MovableStock.emu", BuildMovableStockModel);
    // The palletizing and depalletizing stations and the part store, also caught mid-run with
    // a pallet held at each station and boxes in the store.
    nWritten += WriteSeed(folder, "PalletizingLine.emu",
                          [](CQoremuDoc& doc) { BuildPalletizingLineModel(doc); });
    nWritten += WriteRunningSeed(
        folder, "PalletizingLineRunning.emu",
        [](CQoremuDoc& doc) { BuildPalletizingLineModel(doc); }, 1900);
    nWritten += WriteRunningSeed(folder, "TraverserLineRunning.emu", BuildTraverserLineModel, 310);
    nWritten += WriteRunningSeed(folder, "TurnTableLineRunning.emu", BuildTurnTableLineModel, 90);
    nWritten +=
        WriteRunningSeed(folder, "HoistCraneLineRunning.emu", BuildHoistCraneLineModel, 300);
    // The double-carriage crane, also caught mid-run with both loads on its platform.
    nWritten += WriteSeed(folder, "DoubleCarriageCrane.emu", BuildDoubleCarriageCraneModel);
    nWritten += WriteRunningSeed(folder, "DoubleCarriageCraneRunning.emu",
                                 BuildDoubleCarriageCraneModel, 700);
    nWritten +=
        WriteSeed(folder, "StorageSystemDoubleCarriage.emu", BuildStorageSystemDoubleCarriageModel);
    // The two-carriage crane, also caught mid-run while its escaped pallet is out.
    nWritten += WriteSeed(folder, "TwoCarriageCrane.emu", BuildTwoCarriageCraneModel);
    nWritten += WriteSeed(folder, "TwoCarriageCraneSection.emu", BuildTwoCarriageCraneSectionModel);
    nWritten +=
        WriteRunningSeed(folder, "TwoCarriageCraneRunning.emu", BuildTwoCarriageCraneModel, 900);
    // Sources filled from outside: a special part source holding queued cartons, its receiving
    // truck, a communicating source and a loading device behind a container source.
    nWritten += WriteSeed(folder, "SpecialSources.emu",
                          [](CQoremuDoc& doc)
                          {
                              BuildSpecialSourcesModel(doc, 0);
                              for (CGLElement* p : doc.GetElements())
                                  if (auto* pSource = dynamic_cast<CGLSpecialPartSource*>(p))
                                      pSource->ParseTruckLine(
                                          "truck", "K,AB-1-2-3,P1,2,3,P2,4,5,300,200,100,2,100,"
                                                   "80,40,6,30,3,X,1,7,BC9");
                              doc.SetModifiedFlag(false);
                          });
    // The crane line through its own in/out sections, also caught mid-run with a box on the
    // input section and one in the rack.
    nWritten += WriteSeed(folder, "IOSectionCraneLine.emu", BuildIOSectionCraneLineModel);
    nWritten += WriteSeed(folder, "FloorStationLine.emu", BuildFloorStationLineModel);
    nWritten += WriteSeed(folder, "TransferCarSectionLine.emu", BuildTransferCarSectionLineModel);
    nWritten += WriteRunningSeed(folder, "IOSectionCraneLineRunning.emu",
                                 BuildIOSectionCraneLineModel, 1210);
    // The linear track system with its shuttles and stock; its shipping points get sections
    // once the section class is registered.
    nWritten +=
        WriteSeed(folder, "LinearTrackSystem.emu",
                  [](CQoremuDoc& doc) { BuildLinearTrackSystemModel(doc, "CGLIOSection3"); });
    // The same with work waiting: a shipping work in the system's list and a job queued on the
    // shuttle of level 2.
    nWritten += WriteSeed(
        folder, "LinearTrackSystemWork.emu",
        [](CQoremuDoc& doc)
        {
            BuildLinearTrackSystemModel(doc, "CGLIOSection3");
            for (CGLElement* p : doc.GetElements())
            {
                auto* pWork = new CMessage;
                pWork->SetCommand(p->m_nLevel == 2 ? "SHIPPING_FROM_RACK" : "AddToWorkList");
                pWork->SetIntParam("m_nMessageType", 3);
                pWork->SetIntParam("Bank", 1);
                pWork->SetIntParam("Bay", 5);
                pWork->SetIntParam("Level", 2);
                pWork->SetStringParam("m_strDestinationElementName", "PALLET");
                if (p->GetRuntimeClass()->m_lpszClassName == std::string("CGLLinearTrackSystem"))
                    p->ExecuteCommand(pWork);
                else if (p->GetRuntimeClass()->m_lpszClassName == std::string("CGLLinearTrack") &&
                         p->m_nLevel == 2)
                    p->ReceiveTransportInstruction(pWork);
                else
                    delete pWork;
            }
            doc.SetModifiedFlag(false);
        });
    // Cage stations: the filling and emptying line, also caught mid-run with cages held, and the
    // controllers linked to their stations.
    nWritten += WriteSeed(folder, "CageStations.emu", BuildCageStationsModel);
    nWritten +=
        WriteRunningSeed(folder, "CageStationsRunning.emu", BuildCageStationsModel, 150, 0.5);
    nWritten += WriteSeed(
        folder, "Controllers.emu",
        [](CQoremuDoc& doc)
        {
            BuildCageStationsModel(doc);
            CModelBuilder b(doc);
            CGLElement* pMaster =
                b.Create("CGLMasterBatchController", "MASTER_BATCH_CONTROLLER_", 0.0f, 5.0f);
            CGLElement* pShiwake = b.Create("CGLShootShiwake", "SHOOT_SHIWAKE_", 2.0f, 5.0f);
            CGLElement* pPlain = b.Create("CTobrelController", "WAREHOUSE_CONTROLLER_", 4.0f, 5.0f);
            pMaster->AddNeighbour2(pShiwake->GetName(), pShiwake);
            for (CGLElement* p : doc.GetElements())
                if (p->GetName().rfind("CAGE_STATION_", 0) == 0)
                    pShiwake->AddNeighbour2(p->GetName(), p);
            pPlain->AddNeighbour2(pMaster->GetName(), pMaster);
            doc.SetModifiedFlag(false);
        });
    // The forklift with its rack stock, also caught mid-run with boxes in the stock and
    // commands still in the forklift's list.
    nWritten += WriteSeed(folder, "ForkliftStock.emu", BuildForkliftStockModel);
    nWritten += WriteRunningSeed(folder, "ForkliftStockRunning.emu", BuildForkliftStockModel, 600);
    // The shuttle storage system, also caught mid-run with loads in cells, on the cars and a
    // retrieval under way.
    nWritten += WriteSeed(folder, "ShuttleStorage.emu",
                          [](CQoremuDoc& doc) { BuildShuttleStorageModel(doc); });
    nWritten += WriteSeed(folder, "ShuttleStorageRunning.emu",
                          [](CQoremuDoc& doc)
                          {
                              BuildShuttleStorageModel(doc);
                              StartRun(doc);
                              // The planners' draws: the same seed file on every run.
                              qrand::Seed(1);
                              Step(doc, 560);
                              StopRun(doc);
                          });
    // The initial inventory: a stock, a crane and a placement station filled by the manager.
    nWritten += WriteSeed(folder, "Inventory.emu", BuildStockedInventoryModel);
    // The shipping model; its generation file and sorter orders go to a temporary folder.
    nWritten += WriteSeed(folder, "Shipping.emu",
                          [](CQoremuDoc& doc)
                          {
                              const std::string strFiles = qpath::CreateTempFolder("seedship");
                              BuildShippingModel(doc, strFiles);
                              std::filesystem::remove_all(strFiles);
                          });
    // The customer's batch-picking line: controllers, barrier, stocks, a pallet with dummy
    // records and the part source; also caught mid-run with pallets on the conveyor.
    nWritten += WriteSeed(folder, "TobrelLine.emu",
                          [](CQoremuDoc& doc) { BuildTobrelLineModel(doc, std::string()); });
    nWritten += WriteRunningSeed(
        folder, "TobrelLineRunning.emu",
        [](CQoremuDoc& doc) { BuildTobrelLineModel(doc, std::string()); }, 60, 0.5);
    // A generated crane aisle: one crane, its stations and the closed loop fed by a source.
    nWritten += WriteSeed(folder, "CraneAisle.emu", BuildCraneAisleModel);
    // The job manager line, and caught mid-run with jobs queued, shared with a second manager
    // that takes from it, busy workers, parameter rows and a connection alias.
    nWritten += WriteSeed(folder, "JobManagerLine.emu", BuildJobManagerLineModel);
    // Workers picking boxes up at one conveyor and delivering them to another.
    nWritten += WriteSeed(folder, "PickupDelivery.emu", BuildPickupDeliveryModel);
    // Workers storing boxes into stock cells and picking them out again.
    nWritten += WriteSeed(folder, "StockWorkers.emu", BuildStockWorkersModel);
    // Order lines picked from stock cells and routed by a database (the file is not shipped).
    nWritten += WriteSeed(folder, "OrderPicking.emu",
                          [](CQoremuDoc& doc) { BuildOrderPickingModel(doc, "routes.db"); });
    // A worker picking pieces of a product from a stock cell into named cases.
    nWritten += WriteSeed(folder, "CasePicking.emu", BuildCasePickingModel);
    // Cartons taken from stock cells and delivered in units of loose pieces.
    nWritten += WriteSeed(folder, "LooseDelivery.emu", BuildLooseDeliveryModel);
    // Picking jobs built from a manager's sub-command sections, and the picking router's managers.
    nWritten += WriteSeed(folder, "PickingHojyuu.emu", BuildPickingHojyuuModel);
    nWritten += WriteSeed(
        folder, "JobManagerLineRunning.emu",
        [](CQoremuDoc& doc)
        {
            BuildJobManagerLineModel(doc);
            auto* pManager = dynamic_cast<CGLJobManager*>(doc.FindElementByName("JM_1"));
            if (pManager == nullptr)
                throw CModelBuildError("no JM_1");
            CModelBuilder b(doc);
            auto* pTaker = b.CreateAs<CGLJobManager>("CGLJobManager", "JOB_MANAGER_", 4.0f, -4.0f);
            b.ConnectNamed("TakeJobConnect", pTaker, pManager);
            b.ConnectNamed("HelpConnect", pTaker, pManager);
            std::vector<std::string> extra;
            pManager->HandleDefineParameterProperty("DEFINE_PARAMETER_PROPERTY1,P1,a,@@Location",
                                                    extra, 1);
            pManager->HandleDefineParameterProperty("DEFINE_PARAMETER_PROPERTY2,P2,b,2,x,y,z",
                                                    extra, 1);
            pManager->HandleDefineConnectionName("DEFINE_CONNECTION_NAME,@@TargetDeviceName1,T1",
                                                 extra, 1);
            StartRun(doc, true);
            Step(doc, 150);
            StopRun(doc);
        });
    // The router line, and caught mid-run with requests queued in the router (its receivers
    // refused), a rotation under way and an exclusion entered.
    nWritten += WriteSeed(folder, "JobRouterLine.emu", BuildJobRouterLineModel);
    nWritten += WriteSeed(folder, "JobRouterLineRunning.emu",
                          [](CQoremuDoc& doc)
                          {
                              BuildJobRouterLineModel(doc);
                              auto* pRouter =
                                  dynamic_cast<CGLJobRequestRouter*>(doc.FindElementByName("JR_1"));
                              if (pRouter == nullptr)
                                  throw CModelBuildError("no JR_1");
                              StartRun(doc, true);
                              Step(doc, 100);
                              pRouter->SetRoutingPattern(3);
                              pRouter->SetCompareBatchID(1);
                              pRouter->SetAddPriorityLevel(2);
                              Step(doc, 100);
                              pRouter->GetExclusionMap()["JM_B"] = "true";
                              StopRun(doc);
                          });
    // A picking router between two bypass picking managers of areas 1 and 2, with a batch of
    // three units loaded from a file, one unit handed out onto a cart with its containers, a
    // second batch queued, a catalogue of two patterns and a list of picking data lines in its
    // object map.
    nWritten += WriteSeed(
        folder, "PickingRouter.emu",
        [&folder](CQoremuDoc& doc)
        {
            CModelBuilder b(doc);
            auto* pCatalogue = b.CreateAs<CGLPickingPatternCatalogue>(
                "CGLPickingPatternCatalogue", "PICKING_PATTERN_", -4.0f, 2.0f);
            auto* pRouter = b.CreateAs<CGLPickingJobRequestRouter>(
                "CGLPickingJobRequestRouter", "ZUT_JOBREQUEST_ROUTER_", 0.0f, 0.0f);
            for (const char* pszName : {"P1", "P2"})
            {
                auto pPattern = std::make_unique<CPickingPatternInfo>();
                pPattern->m_strPatternName = pszName;
                pPattern->m_strPatternText = "pattern";
                pPattern->m_Sections[0].m_nPrimaryKey = 2;
                pCatalogue->AddPattern(std::move(pPattern));
            }
            for (int m = 0; m < 2; ++m)
            {
                auto* pManager = b.CreateAs<CGLBypassPickingJM>(
                    "CGLBypassPickingJM", "BYPASS_PICKING_JM_", -3.0f + 6.0f * m, -4.0f);
                pManager->SetJobArea(m == 0 ? "1" : "2");
                b.ConnectNamed("JobRequestConnect1", pRouter, pManager);
            }
            const std::string strPath = (folder / "E001F1P1T1.csv").string();
            {
                std::ofstream out(strPath, std::ios::binary);
                out << "K1,,S1,01-01-01,U1\r\nK2,,S2,01-02-01,U1\r\nK3,,S3,02-01-01,U2\r\n"
                       "K4,,S4,01-01-02,U3\r\n";
            }
            pRouter->SetContainerFlags(1, 0);
            if (pRouter->StartBatch("001", strPath, "P1", "T1") != 1)
                throw CModelBuildError("the picking router read no batch");
            std::filesystem::remove(strPath);
            pRouter->StartBatch("002", "E002F1P2T1.csv", "P2", "T1");
            auto* pCart = b.Create("CGLPickingCart", "PICKING_CART_", 0.0f, 2.0f);
            auto* pJob = new CJobInfo;
            pJob->m_strRequesterName = "CV";
            pJob->m_strLoadName = pCart != nullptr ? pCart->GetName() : std::string();
            pRouter->RequestJob(pJob, false);
            pRouter->TransferStep(0.1f, 0, nullptr);
            auto* pList = new CHikiKepnInfo;
            for (const char* pszText : {"A", "B"})
            {
                auto* pEntry = new CHikiDataListEntry;
                pEntry->m_aTexts.fill(pszText);
                pList->m_List.AddTail(pEntry);
            }
            pRouter->GetObjectMap().SetAt("LIST", pList);
            doc.SetModifiedFlag(false);
        });
    // The router line with an in-track and an order scheduler holding its source and sink, each
    // with entries waiting, released and done.
    nWritten += WriteSeed(
        folder, "ScheduleLine.emu",
        [](CQoremuDoc& doc)
        {
            BuildJobRouterLineModel(doc);
            CModelBuilder b(doc);
            auto* pInTrack = b.CreateAs<CGLInTrack>("CGLInTrack", "IN_TRACK_", -4.0f, 2.0f);
            auto* pScheduler =
                b.CreateAs<CGLOrderScheduler>("CGLOrderScheduler", "XML_SCHEDULER_", 4.0f, 2.0f);
            CElementList targets;
            for (CGLElement* p : doc.GetElements())
                if (p->GetName().rfind("PART_SOURCE_", 0) == 0 ||
                    p->GetName().rfind("SINK_", 0) == 0)
                    targets.push_back(p);
            const CDateTime start = doc.GetStartDate();
            for (CGLElement* p : targets)
            {
                b.ConnectNamed("ControlConnect1", pInTrack, p);
                b.ConnectNamed("ControlConnect1", pScheduler, p);
                pInTrack->AddScheduleEntry(start, "data\\truck1.dat", p->GetName());
                pInTrack->AddScheduleEntry(start, "truck2.dat", p->GetName());
                pScheduler->AddOrder(start, false, "orders\\a.xml", p->GetName(), "A");
            }
            pScheduler->AddOrder(start, false, "orders\\b.xml", "", "B");
            pScheduler->SetOptionWord(3);
            if (!targets.empty())
                pScheduler->RequeueOrder(targets.front()->GetName(), "A");
            doc.SetModifiedFlag(false);
        });
    // An inspection-and-packing manager with its unpack-time table, and a shipping manager
    // naming a station, in the router line.
    nWritten += WriteSeed(folder, "KenpinShippingLine.emu",
                          [](CQoremuDoc& doc)
                          {
                              BuildJobRouterLineModel(doc);
                              CModelBuilder b(doc);
                              auto* pKenpin = b.CreateAs<CGLKenpinKonpouJM>(
                                  "CGLKenpinKonpouJM", "KENPIN_KONPOU_JM_", -4.0f, 4.0f);
                              CGLElement* pShipping =
                                  b.Create("CGLShippingMgr", "SHIPPING_MGR_", 4.0f, 4.0f);
                              pKenpin->SetDataFileName("Unpack.dat");
                              pKenpin->GetUnpackTimeTable().AddRow({"A", "", "", "12.5", "0"});
                              pKenpin->GetUnpackTimeTable().AddRow({"B", "", "", "3", "1"});
                              pKenpin->GetUnpackTimeTable().GroupRows(0);
                              for (CGLElement* p : doc.GetElements())
                                  if (p->GetName().rfind("SINK_", 0) == 0)
                                      b.ConnectNamed("ControlConnect1", pShipping, p);
                              doc.SetModifiedFlag(false);
                          });
    // A picking-and-replenishment manager in the middle of a consolidating batch: its tables,
    // sub-command sections, key tables, a parked request, a picking pattern and sorter data.
    nWritten +=
        WriteSeed(folder, "PickingHojyuuLine.emu",
                  [](CQoremuDoc& doc)
                  {
                      BuildJobRouterLineModel(doc);
                      CModelBuilder b(doc);
                      auto* p = b.CreateAs<CGLPickingHojyuuJM>("CGLPickingHojyuuJM",
                                                               "PICKING_HOJYUU_JM_", 4.0f, -4.0f);
                      p->SetJobArea("01");
                      p->SetBatchKind("F4");
                      p->SplitSubcommandSections({"[Head]", "SET_VALUE,A,@@RecordList", "[Each]",
                                                  "SET_VALUE,B,@@PickingInfoList",
                                                  "GET_BATCH_RECORD_DATA,@@BFRecord,"
                                                  "@@BFPOS_LOCATION_A,STRING,@@BFRecordDataL"});
                      const std::vector<std::string> row = {"C1", "",  "",  "01-01-01-01", "K1",
                                                            "1",  "2", "3", "P1",          "4"};
                      p->GetJobData().AddRow(row);
                      p->GetJobData().GroupRows(4);
                      p->GetPendingJobKeys() = {"K1"};
                      p->GetKeyToJobs().AddValue("C1", "K1");
                      p->GetJobToKeys().AddValue("K1", "C1");
                      p->GetKeyToJobsDone().AddValue("C1", "K1");
                      p->GetPickingTimeTable().AddRow({"A01", "2.5", "0", "30", "1"});
                      p->GetPickingTimeTable().GroupRows(0);
                      p->GetPickingAreaTable().AddRow({"01", "01", "02"});
                      p->GetPickingAreaTable().GroupRows(0);
                      p->GetSorterData().AddRow({"7", "P1", "10", "1", "0", "0"});
                      p->GetSorterData().GroupRows(1);
                      auto pJob = std::make_shared<CJobInfo>();
                      pJob->m_strRequesterName = "CV_IN";
                      pJob->m_nDetailType = 1;
                      pJob->AddRecordRowCopy(CStringArray());
                      p->GetWaitingRequests().push_back(pJob);
                      p->GetPackRequests().push_back(std::make_shared<CJobInfo>(*pJob));
                      CPickingPatternInfo pattern;
                      pattern.m_strPatternName = "F4";
                      p->SetPickingPattern(pattern);
                      doc.SetModifiedFlag(false);
                  });
    // The task-master line: the task master holding the lists of a started order, and a bypass
    // picking manager with job data and a picking-area table.
    nWritten += WriteSeed(
        folder, "TaskMasterLine.emu",
        [](CQoremuDoc& doc)
        {
            BuildTaskMasterLineModel(doc);
            CModelBuilder b(doc);
            auto* pBypass =
                b.CreateAs<CGLBypassPickingJM>("CGLBypassPickingJM", "PICKING_TM_", 4.0f, 4.0f);
            auto* pMaster = dynamic_cast<CGLTaskMaster*>(doc.FindElementByName("TM_1"));
            if (pMaster == nullptr)
                throw CModelBuildError("no task master TM_1");
            pBypass->GetJobData().AddRow({"L1", "", "", "D401-01-01", "S1", "1", "2", "3"});
            pBypass->GetJobData().AddRow({"L2", "", "", "D401-01-02", "S1", "1", "2", "3"});
            pBypass->GetJobData().GroupRows(0);
            pBypass->GetPickingAreaTable().AddRow({"99", "D4", "D5"});
            pBypass->GetPickingAreaTable().GroupRows(0);
            auto* pDB = new COrderFileDB;
            doc.GetRecord().m_pOrderFileDB.reset(pDB);
            auto* pInfo = new COrderInfo("O1", doc.GetStartDate(), "Picking", "", "PC");
            pInfo->m_strFilePath = "orders\\o1.xml";
            auto* pSection = new COrderSection;
            pSection->m_strOrderKubun = "01";
            auto* pList = new CObList;
            auto* pLine = new COrderData;
            pLine->m_strProductID = "P1";
            pList->AddTail(pLine);
            auto* pAttr = new COrderListAttr;
            pAttr->m_strTo = "CV_OUT";
            pSection->AddOrderList("L1", pList, pAttr);
            pInfo->GetSectionList(COrderInfo::ManOutOrder).AddTail(pSection);
            if (!pDB->RegisterOrderFile(pInfo) || pMaster->GetBatchNo("orders\\o1.xml") != 1)
                throw CModelBuildError("the task master took no order");
            doc.SetModifiedFlag(false);
        });
    for (const CRuntimeClass* pClass : CRuntimeRegistry::Global().GetClasses())
    {
        if (pClass == RUNTIME_CLASS(CGLElement) ||
            !pClass->IsDerivedFrom(RUNTIME_CLASS(CGLElement)) ||
            pClass->m_pfnCreateObject == nullptr)
            continue;
        const std::string strClass = pClass->m_lpszClassName;
        nWritten += WriteSeed(folder, "Class_" + strClass + ".emu",
                              [&strClass](CQoremuDoc& doc)
                              {
                                  CModelBuilder(doc).Create(strClass, "SEED_", 1.0f, 2.0f);
                                  doc.SetModifiedFlag(false);
                              });
    }
    std::printf("%d seed models in %s\n", nWritten, folder.string().c_str());
    return nWritten > 0 ? 0 : 1;
}
