#pragma once

// The registration tables of the simulation core. Every folder of the device layer registers its
// serializable classes, and the document commands that need its classes, through functions of
// one shape, declared here for RegisterAllClasses, the tests and the tools. The layers below keep
// theirs in their own headers, which this layer may include and they may not:
// RegisterPlatformClasses (platform/ObList.h), RegisterKernelClasses (kernel/KernelClasses.h),
// RegisterGeometryClasses (geometry/RegisterGeometryClasses.h), RegisterElementClasses
// (elements/GLElement.h) and RegisterDocumentClasses (document/QoremuDoc.h).

class CRuntimeRegistry;

// Registers every serializable class of the simulation core with the global registry, layer by
// layer from the platform up. Called once at start-up by each program, tool, benchmark and test
// main before any model is made or read; safe to call again.
void RegisterAllClasses();

// ---- workers ----
void RegisterWorkerClasses(CRuntimeRegistry& reg);
void RegisterIntelligentPointClasses(CRuntimeRegistry& reg);

// ---- instructions ----
// The instruction language's command declarations, through which command scripts read by
// elements bind their arguments.
void RegisterInstructionClasses(CRuntimeRegistry& reg);

// ---- data ----
void RegisterDataClasses(CRuntimeRegistry& reg);

// ---- dxf ----
void RegisterDXFClasses(CRuntimeRegistry& reg);

// ---- control ----
void RegisterIntelligentDeviceClasses(CRuntimeRegistry& reg);
void RegisterControlClasses(CRuntimeRegistry& reg);
// The three in/out section classes.
void RegisterIOSectionClasses(CRuntimeRegistry& reg);
// The controller family, the cage stations and the sorting station.
void RegisterControllerClasses(CRuntimeRegistry& reg);
// The shipping controller, the shooter and the shooter's home records, and the shooter's
// commands on the selected element (33764, 33765).
void RegisterShippingClasses(CRuntimeRegistry& reg);
void RegisterSorterControllerClasses(CRuntimeRegistry& reg);
void RegisterCaseSupplyRequesterClasses(CRuntimeRegistry& reg);
void RegisterJobManagerClasses(CRuntimeRegistry& reg);
void RegisterJobRequestRouterClasses(CRuntimeRegistry& reg);
void RegisterInTrackClasses(CRuntimeRegistry& reg);
void RegisterShippingMgrClasses(CRuntimeRegistry& reg);
void RegisterKenpinKonpouClasses(CRuntimeRegistry& reg);
void RegisterSupplyPalletClasses(CRuntimeRegistry& reg);
void RegisterNewManagerClasses(CRuntimeRegistry& reg);
void RegisterBypassPickingClasses(CRuntimeRegistry& reg);
void RegisterPickingHojyuuClasses(CRuntimeRegistry& reg);
void RegisterTaskMasterClasses(CRuntimeRegistry& reg);

// ---- customer ----
void RegisterCustomerClasses(CRuntimeRegistry& reg);
void RegisterZephEditLocationBoxClasses(CRuntimeRegistry& reg);
void RegisterFelgramStockClasses(CRuntimeRegistry& reg);
void RegisterFelgramForkClasses(CRuntimeRegistry& reg);

// ---- devices ----
// The folder's own part: the document's commands on the selected element that reach a device's
// own operations, the storage layout tools (the crane-aisle generator among them) and the
// master data exports.
void RegisterDeviceClasses(CRuntimeRegistry& reg);
void RegisterConveyorClasses(CRuntimeRegistry& reg);
void RegisterCameraClasses(CRuntimeRegistry& reg);
void RegisterCameraGateClasses(CRuntimeRegistry& reg);
// Boxes, pallets, part sources and sinks, the pallet-ID manager.
void RegisterLoadClasses(CRuntimeRegistry& reg);
void RegisterIntelligentCartRackClasses(CRuntimeRegistry& reg);
void RegisterStorageClasses(CRuntimeRegistry& reg);
void RegisterQUVTerminalClasses(CRuntimeRegistry& reg);
void RegisterQUVPackStationClasses(CRuntimeRegistry& reg);
void RegisterRobotClasses(CRuntimeRegistry& reg);
void RegisterCarTrackClasses(CRuntimeRegistry& reg);
void RegisterLinearTrackClasses(CRuntimeRegistry& reg);
void RegisterLinearTrackSystemClasses(CRuntimeRegistry& reg);
void RegisterCraneClasses(CRuntimeRegistry& reg);
void RegisterTransferCarClasses(CRuntimeRegistry& reg);
void RegisterElevatorClasses(CRuntimeRegistry& reg);
void RegisterGyrdCraneClasses(CRuntimeRegistry& reg);
void RegisterReserverClasses(CRuntimeRegistry& reg);
void RegisterPlonClasses(CRuntimeRegistry& reg);
void RegisterMultiCraneClasses(CRuntimeRegistry& reg);
void RegisterZephMultiCraneClasses(CRuntimeRegistry& reg);
void RegisterGyrdCrane2Classes(CRuntimeRegistry& reg);
// The rack, its cars and lifts and the two sections (control/GLWembSections.h).
void RegisterWembClasses(CRuntimeRegistry& reg);
