#include "devices/RegisterAllClasses.h"

#include "devices/MasterDataExports.h"
#include "devices/SelectedElementCommands.h"
#include "devices/StorageLayoutCommands.h"
#include "devices/cranes/CraneAisleGenerator.h"
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "geometry/RegisterGeometryClasses.h"
#include "kernel/KernelClasses.h"
#include "platform/ObList.h"

#include "platform/Safeguards.h"

void RegisterDeviceClasses(CRuntimeRegistry& /*reg*/)
{
    // The folder's classes are its subfolders'; its own part is commands on the selection.
    RegisterSelectedElementCommands();
    RegisterCraneAisleCommand();
    RegisterStorageLayoutCommands();
    RegisterMasterDataExports();
}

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
    // The shuttles of the linear track system.
    RegisterLinearTrackClasses(reg);
    RegisterLinearTrackSystemClasses(reg);
    // The controller family, the cage stations and the sorting stations.
    RegisterControllerClasses(reg);
    // The shipping controller and the shooter with its home records.
    RegisterShippingClasses(reg);
    // Commands on the selected element that reach a device's own operations, the storage layout
    // tools and the master data exports.
    RegisterDeviceClasses(reg);
    // The chute sorter: its controller, terminals, pack stations and case-supply requesters.
    RegisterSorterControllerClasses(reg);
    RegisterQUVTerminalClasses(reg);
    RegisterQUVPackStationClasses(reg);
    RegisterCaseSupplyRequesterClasses(reg);
    // Command scripts read by elements bind their arguments through the instruction language's
    // declarations.
    RegisterInstructionClasses(reg);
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
