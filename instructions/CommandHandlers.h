#pragma once

#include "instructions/CommandSignatures.h"
#include "instructions/InstructionCommandTable.h"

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

// The resolved stock and cell of a line's "Device" and "Location"; fails the command when the
// arguments do not resolve or name no stock.
struct SStockCell
{
    CGLStock* pStock = nullptr;
    int nBank = 0, nBay = 0, nLevel = 0;
};
SStockCell ResolveStockCell(CInstructionCommandTable& table, const CMessage& line);
// The same through the worker's device resolution, which may first send it to another floor.
SStockCell ResolveStockCellOnFloor(CGLInstructionListMan& worker, const CMessage& line);
// The element of that name in the worker's document; none for an empty name.
CGLElement* FindElementNamed(CGLInstructionListMan& worker, const std::string& strName);
// The same; no such element fails the line.
CGLElement& NamedElementOrFail(CGLInstructionListMan& worker, const std::string& strName);

// Ends the current line: the line executor reports it and stops the run.
[[noreturn]] void FailCommand();
