#pragma once

#include "workers/WorkerHandlingTables.h"

// The rows the location commands (stock cells addressed by bank, bay and level) add to the
// worker's two keyword tables.
void AddLocationStartRows(CWorkerStartTable& table);
void AddLocationArrivalRows(CWorkerArrivalTable& table);
// The rows of the query commands (answers into the worker's variables).
void AddQueryStartRows(CWorkerStartTable& table);
// The rows of the stock, replenishment, device-signal and product pick-up commands.
void AddStockCommandStartRows(CWorkerStartTable& table);
void AddStockCommandArrivalRows(CWorkerArrivalTable& table);
// The rows of the order-line (XML) commands at stock cells and the pallet deliveries.
void AddLocationXmlStartRows(CWorkerStartTable& table);
void AddLocationXmlArrivalRows(CWorkerArrivalTable& table);

class CGLStock;
class CObList;
// The pick of a picking list (CPickingInfo records) out of the worker's cell in work of the
// stock: per record one carton of the product (later cartons merged into the first), one
// CPickingResultInfo appended to results, and on a shortage the worker's shortage mode (text
// slot 15: AUTO_GEN makes up the missing pieces, JOB_REQUEST asks the stock for a replenishment
// with a request record, JOB_REQUEST_AND_AUTO_GEN both); nShortage becomes 1 on any shortage.
// The request records (CStringArray) are appended to jobRequests, which the caller owns.
int PickFromStockRecords(CGLInstructionListMan& w, CGLStock& stock, float fTimeLeft,
                         const CObList& pickingList, CElementList& picked, CObList& results,
                         int& nShortage, CObList& jobRequests);
