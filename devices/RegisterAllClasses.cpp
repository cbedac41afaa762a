#include "devices/RegisterAllClasses.h"

#include "control/BranchLogic.h"
#include "control/GLIOSection.h"
#include "control/GLInTrack.h"
#include "control/batch/GLIntelligentDevice2.h"
#include "control/controllers/TobrelController.h"
#include "control/jobs/GLBypassPickingJM.h"
#include "control/jobs/GLJobManager.h"
#include "control/jobs/GLJobRequestRouter.h"
#include "control/jobs/GLKenpinKonpouJM.h"
#include "control/jobs/GLNewManager.h"
#include "control/jobs/GLPickingHojyuuJM.h"
#include "control/jobs/GLShippingMgr.h"
#include "control/jobs/GLSupplyPalletJM.h"
#include "control/jobs/GLTaskMaster.h"
#include "control/shipping/RegisterShippingClasses.h"
#include "control/sorter/GLCaseSupplyRequester.h"
#include "control/sorter/GLQUVSorterController.h"
#include "customer/FelgramFork.h"
#include "customer/FelgramStock.h"
#include "customer/TobrelPallet.h"
#include "customer/ZephEditLocationBox.h"
#include "data/PLCDeviceInterface.h"
#include "devices/MasterDataExports.h"
#include "devices/SelectedElementCommands.h"
#include "devices/StorageLayoutCommands.h"
#include "devices/cameras/GLCamera.h"
#include "devices/cameras/GLCameraGate.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/cranes/CraneAisleGenerator.h"
#include "devices/cranes/GLCrane.h"
#include "devices/cranes/GLElevator.h"
#include "devices/cranes/GLGyrdCrane.h"
#include "devices/cranes/GLGyrdCrane2.h"
#include "devices/cranes/GLMultiCrane.h"
#include "devices/cranes/GLPlonCrane.h"
#include "devices/cranes/GLReserver.h"
#include "devices/cranes/GLTurnTable.h"
#include "devices/cranes/GLWemb.h"
#include "devices/cranes/GLZephMultiCrane.h"
#include "devices/loads/RegisterLoadClasses.h"
#include "devices/storage/GLIntelligentCartRack.h"
#include "devices/storage/GLQUVPackStation.h"
#include "devices/storage/GLQUVTerminal.h"
#include "devices/storage/GLRack.h"
#include "devices/vehicles/GLCarTrack.h"
#include "devices/vehicles/GLLinearTrack.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "devices/vehicles/GLRobot.h"
#include "document/QoremuDoc.h"
#include "dxf/DXFDataEntry.h"
#include "elements/GLElement.h"
#include "geometry/RegisterGeometryClasses.h"
#include "instructions/CommandSignatures.h"
#include "kernel/KernelClasses.h"
#include "platform/ObList.h"
#include "workers/ParametersOfILM.h"
#include "workers/intelligent/GLIntelligentPoint.h"

#include "platform/Safeguards.h"

void RegisterAllClasses()
{
    CRuntimeRegistry& reg = CRuntimeRegistry::Global();
    RegisterPlatformClasses(reg);
    RegisterKernelClasses(reg);
    RegisterGeometryClasses(reg);
    RegisterElementClasses(reg);
    RegisterDocumentClasses(reg);
    RegisterWorkerClasses(reg);
    // Intelligent points and their rules.
    RegisterIntelligentPointClasses(reg);
    RegisterIntelligentDeviceClasses(reg);
    RegisterIntelligentCartRackClasses(reg);
    RegisterDataClasses(reg);
    RegisterControlClasses(reg);
    RegisterConveyorClasses(reg);
    RegisterCameraClasses(reg);
    RegisterCameraGateClasses(reg);
    RegisterDXFClasses(reg);
    RegisterLoadClasses(reg);
    RegisterStorageClasses(reg);
    RegisterRobotClasses(reg);
    RegisterCraneClasses(reg);
    RegisterTransferCarClasses(reg);
    RegisterCarTrackClasses(reg);
    // Elevators and the lifter.
    RegisterElevatorClasses(reg);
    RegisterCustomerClasses(reg);
    // The storage-system cranes, the vertical buffer and the tiered storage system.
    RegisterGyrdCraneClasses(reg);
    RegisterReserverClasses(reg);
    RegisterPlonClasses(reg);
    // The two-carriage crane.
    RegisterMultiCraneClasses(reg);
    // The input/output sections of cranes, lifts, transfer cars and buffers.
    RegisterIOSectionClasses(reg);
    // The double-carriage crane.
    RegisterZephMultiCraneClasses(reg);
    RegisterGyrdCrane2Classes(reg);
    // The double-carriage crane's location-edit box and its three mark commands.
    RegisterZephEditLocationBoxClasses(reg);
    // The forklift's rack stock.
    RegisterFelgramStockClasses(reg);
    RegisterFelgramForkClasses(reg);
    // The shuttle storage system: rack, shuttles, lifts, level cars and their sections.
    RegisterWembClasses(reg);
    // Commands on the selected element that reach a device's own operations.
    RegisterSelectedElementCommands();
    // The shuttles of the linear track system.
    RegisterLinearTrackClasses(reg);
    RegisterLinearTrackSystemClasses(reg);
    // The controller family, the cage stations and the sorting stations.
    RegisterControllerClasses(reg);
    // The shipping controller and the shooter with its home records.
    RegisterShippingClasses(reg);
    // The storage layout tools: the crane-aisle generator.
    RegisterCraneAisleCommand();
    RegisterStorageLayoutCommands();
    RegisterMasterDataExports();
    // The chute sorter: its controller, terminals, pack stations and case-supply requesters.
    RegisterSorterControllerClasses(reg);
    RegisterQUVTerminalClasses(reg);
    RegisterQUVPackStationClasses(reg);
    RegisterCaseSupplyRequesterClasses(reg);
    // Command scripts read by elements bind their arguments through the instruction language's
    // declarations.
    InstallCommandSignatures();
    // The job managers.
    RegisterJobManagerClasses(reg);
    // Job routing, schedules and order-driven managers.
    RegisterJobRequestRouterClasses(reg);
    RegisterInTrackClasses(reg);
    RegisterShippingMgrClasses(reg);
    RegisterKenpinKonpouClasses(reg);
    RegisterSupplyPalletClasses(reg);
    RegisterNewManagerClasses(reg);
    RegisterBypassPickingClasses(reg);
    RegisterPickingHojyuuClasses(reg);
    RegisterTaskMasterClasses(reg);
}
