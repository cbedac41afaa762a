#pragma once

#include "workers/GLInstructionListMan.h"

#include <string>
#include <unordered_map>

// The rows the pick-up, delivery and shipment commands add to the worker's two keyword tables.
using CWorkerStartTable = std::unordered_map<std::string, CGLInstructionListMan::StartHandler>;
using CWorkerArrivalTable = std::unordered_map<std::string, CGLInstructionListMan::ArrivalHandler>;
void AddHandlingStartRows(CWorkerStartTable& table);
void AddHandlingArrivalRows(CWorkerArrivalTable& table);
