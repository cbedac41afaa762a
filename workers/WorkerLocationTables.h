#pragma once

#include "workers/WorkerHandlingTables.h"

// The rows the location commands (stock cells addressed by bank, bay and level) add to the
// worker's two keyword tables.
void AddLocationStartRows(CWorkerStartTable& table);
void AddLocationArrivalRows(CWorkerArrivalTable& table);
class CGLElement;
// "00-00-00" (bank, bay and level all 0) at a stock: the stock chooses a free cell (reserving
// it), else any empty one, and the three values become that cell. Otherwise nothing changes.
void ChooseFreeStockCell(CGLElement* pDevice, int& nBank, int& nBay, int& nLevel);
// The rows of the query commands (answers into the worker's variables).
void AddQueryStartRows(CWorkerStartTable& table);
// The rows of the stock, replenishment, device-signal and product pick-up commands.
void AddStockCommandStartRows(CWorkerStartTable& table);
void AddStockCommandArrivalRows(CWorkerArrivalTable& table);
// The rows of the order-line (XML) commands at stock cells and the pallet deliveries.
void AddLocationXmlStartRows(CWorkerStartTable& table);
void AddLocationXmlArrivalRows(CWorkerArrivalTable& table);
// The arrivals of the picks by picking records (the executor starts these lines itself).
void AddPickingInfoArrivalRows(CWorkerArrivalTable& table);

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

class CGLInstructionListMan;
// The delivery preparation of DELIVER_STOCK_EX1: for each delivery record (CDeliveryInfo:
// product, pieces in its shipping count, cases in its third count, the name its cases and
// pieces were packed under in its first text) the pieces and cases are taken out of the
// worker's source (the worker, or its load at the kept level with the kept barcode) into
// items, and a copy of the record goes to results (count already there 1: short). False
// without a source.
bool PrepareStockDelivery(CGLInstructionListMan& w, const CObList& records, CElementList& items,
                          CObList& results);
// The items put into the stock cell by the delivery type: "BARA" and
// "BARA_AND_DELETE_EMPTY_CASE" put the pieces (pallets and pallets of loose goods give up their
// loads and leave the model), "ORICON_AND_BARA" the items as they are; other types store
// nothing. A refused load goes back to the worker and makes the answer false.
bool StoreIntoStockCell(CGLInstructionListMan& w, CGLStock& stock, int nBank, int nBay, int nLevel,
                        const std::string& strType, CElementList& items);
int ArriveDeliverStockEx1(CGLInstructionListMan& w, float& fTime, int& nDone);
// DELIVER_CHILD2 (and _WITH_TIME_LOG): the carried load with the line's BarCode goes to the
// first carrier at the target that takes it (a stock cell itself with ToChildLevel 0); with
// GenHansoukiguFlag "TRUE" a carrier is made at the target when none takes it.
int StartDeliverChild2(CGLInstructionListMan& w, CMessage& line, int& nStarted);
int ArriveDeliverChild2(CGLInstructionListMan& w, float& fTime, int& nDone);
