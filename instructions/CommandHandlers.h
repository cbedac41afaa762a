#pragma once

#include "instructions/CommandSignatures.h"
#include "instructions/InstructionCommandTable.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

class CGLElement;
class CGLInstructionListMan;
class CGLStock;
class CMessage;

// The keyword-to-handler map of the general commands, filled once by the register functions of
// the command groups.
using CCommandHandlerMap = std::unordered_map<std::string, CInstructionCommandTable::Handler,
                                              SKeywordHash, std::equal_to<>>;

void RegisterControlFlowCommands(CCommandHandlerMap& map);
void RegisterValueCommands(CCommandHandlerMap& map);
void RegisterStringCommands(CCommandHandlerMap& map);
void RegisterListCommands(CCommandHandlerMap& map);
void RegisterCameraCommands(CCommandHandlerMap& map);
void RegisterMemoCommands(CCommandHandlerMap& map);
void RegisterRunControlCommands(CCommandHandlerMap& map);
void RegisterLocationCommands(CCommandHandlerMap& map);
void RegisterHoistCraneCommands(CCommandHandlerMap& map);
// SET_IOSECTION_MODE: a crane's in/out section made an input or an output.
void RegisterIOSectionCommands(CCommandHandlerMap& map);
// The model's database: look-ups, the job's own queries, stepping between values, updates.
void RegisterDatabaseCommands(CCommandHandlerMap& map);
// Positions, angles and access points of elements; barrier blocks.
void RegisterPositionCommands(CCommandHandlerMap& map);
// Reading and writing elements' attributes, colours and texts; crane and block queries.
void RegisterDeviceInfoCommands(CCommandHandlerMap& map);
// Power, run reset, cell lamps and covers, stoppers, a line's direction, links and locks.
void RegisterDeviceStateCommands(CCommandHandlerMap& map);
// The product master, cartons, loads of a device, picking-list texts and open order lists.
void RegisterOrderDataCommands(CCommandHandlerMap& map);
// The order lines of XML order files: fetching, fields, searches, selections, sorting, progress.
void RegisterXmlCommands(CCommandHandlerMap& map);
// Queries to a communication manager and reports of finished work.
void RegisterCommManagerCommands(CCommandHandlerMap& map);
// The worker's walking, collision, style, time and load settings; texts of its event logs.
void RegisterWorkerSettingCommands(CCommandHandlerMap& map);
// Job requests and the next job, job-manager queries, shipping, progress and packing reports.
void RegisterJobRequestCommands(CCommandHandlerMap& map);
// Picking, return, delivery and label records: fields, lists, the delivery report.
void RegisterInfoRecordCommands(CCommandHandlerMap& map);
// Queries of the loads a worker or a device holds and of the loads inside them.
void RegisterLoadQueryCommands(CCommandHandlerMap& map);
// Changes of those loads: codes, relabelling, moving contents, re-packing, deleting.
void RegisterLoadChangeCommands(CCommandHandlerMap& map);
// Boxes on pallets, cases on devices, end markers, pallets and batch devices.
void RegisterPalletCaseCommands(CCommandHandlerMap& map);
// Missing-product marks, product pieces of devices and stock cells.
void RegisterMissingProductCommands(CCommandHandlerMap& map);
// Reservations on pallets and at temporary placement stations; cages by sorting code.
void RegisterReservationCommands(CCommandHandlerMap& map);
// Branch codes of loads.
void RegisterBranchCodeCommands(CCommandHandlerMap& map);
// Job times from the picking managers' tables; the report that a delivery unit is complete.
void RegisterPickingManagerCommands(CCommandHandlerMap& map);
// The planning and work logs of the worker's job.
void RegisterWorkLogCommands(CCommandHandlerMap& map);

// The resolved stock and cell of a line's "Device" and "Location"; fails the command when the
// arguments do not resolve, name no stock or give no location.
struct SStockCell
{
    CGLStock* pStock = nullptr;
    int nBank = 0, nBay = 0, nLevel = 0;
};
SStockCell ResolveStockCell(CInstructionCommandTable& table, const CMessage& line);
// The same through the worker's device resolution, which may first send it to another floor.
// With bCellFirst the location is read before the element is known to be a stock, so that a
// malformed location is shown to the user whatever the element turns out to be.
SStockCell ResolveStockCellOnFloor(CGLInstructionListMan& worker, const CMessage& line,
                                   bool bCellFirst = false);
// The element of that name in the worker's document; none for an empty name.
CGLElement* FindElementNamed(CGLInstructionListMan& worker, const std::string& strName);
// The same; no such element fails the line.
CGLElement& NamedElementOrFail(CGLInstructionListMan& worker, const std::string& strName);

// A load's field by its lower-cased name ("route", "destination", "barcode", "assortcode",
// "batchid", "bunkicode"/"branchcode", "maxcount", "bank", "bay", "level"); false for a name
// the field table does not have.
bool SetLoadField(CGLElement& load, const std::string& strField, const std::string& strValue);
bool GetLoadField(CGLElement& load, const std::string& strField, std::string& strValue);

// Sets the load's destination, true, when the filter is empty, or "MISSING" and the load is
// marked missing, or "NOT_MISSING" and it is not; else false and nothing changed.
bool ApplyDestinationIfMissingMatches(const std::string& strFilter, CGLElement& load,
                                      const std::string& strDestination);
// The direct loads of a carrier: its second holder's, its first holder's, then the counted
// loads of its work list and its second list (the second list first with bSecondListFirst).
void VisitCarriedLoads(CGLElement& carrier, bool bSecondListFirst,
                       const std::function<void(CGLElement&)>& visit);
// The start named by "Device" (the worker for an empty one), or its load found at "ChildLevel"
// with an empty key when that is not 0; none when either is missing.
CGLElement* CarrierAtLevel(CGLInstructionListMan& worker, const CMessage& line);

// The heads of the planning and work log records (kind 0 start, 1 end): "UnKnown Manager" when
// the worker's job manager is no task master, "UnKnown log" for another kind.
std::string ManagerLogHeader(CGLInstructionListMan& worker, int nKind);
std::string ManagerLogRecord(CGLInstructionListMan& worker, int nKind);

// Ends the current line: the line executor reports it and stops the run.
[[noreturn]] void FailCommand();
