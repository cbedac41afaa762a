// The worker's commands at the cells of stocks and racks, addressed by bank, bay and level:
// their first phases (resolve the device and the cell, keep what the arrival needs, walk to the
// cell) and their arrival phases (put loads into the cell, take loads out of it).
#include "data/DataRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "kernel/TextFunctions.h"
#include "workers/GLInstructionListMan.h"
#include "workers/WorkerHandlingTables.h"
#include "workers/WorkerLocationTables.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Safeguards.h"

void ChooseFreeStockCell(CGLElement* pDevice, int& nBank, int& nBay, int& nLevel)
{
    auto* pStock = dynamic_cast<CGLStock*>(pDevice);
    if (pStock == nullptr || nBank != 0 || nBay != 0 || nLevel != 0)
        return;
    int b = 0, y = 0, l = 0;
    if (pStock->FindAndReserveEmptyCell(&b, &y, &l) == 0)
    {
        b = y = l = 0;
        if (pStock->FindEmptyCell(&b, &y, &l) == 0)
            return;
    }
    nBank = b;
    nBay = y;
    nLevel = l;
}

namespace
{
using W = CGLInstructionListMan;

// Step flag set by Test "1" of the cell pick-ups: the arrival gives up instead of waiting.
constexpr int STEP_FLAG_GIVE_UP = 8;
// Text slots the cell commands keep for their arrivals.
constexpr int TEXT_REMEMBERED_CELL = 49;
constexpr int TEXT_DEST_ID = 51;
constexpr int TEXT_SELECT_BARCODE = 53;
constexpr int TEXT_IN_OUT = 55;
constexpr int TEXT_PRODUCT = 57;
// A load reserved for someone else (run-state bit 0 of its first flag word).
constexpr unsigned LOAD_FLAG_RESERVED = 1;

bool Contains(std::string_view s, std::string_view part)
{
    return s.find(part) != std::string_view::npos;
}

std::string ShortCellText(int nBank, int nBay, int nLevel)
{
    char sz[48];
    std::snprintf(sz, sizeof sz, "%d-%d-%d", nBank, nBay, nLevel);
    return sz;
}

// The line's device and its location text (a stock-pallet manager turns a code into its stock
// and cell; nSearch 1 asks for a free cell): false when they do not resolve or a stairway walk
// was put ahead of the line.
bool ResolveCellDevice(W& w, CMessage& line, CGLElement*& pDevice, std::string& strLocation,
                       int nSearch = 0)
{
    std::string strDevice;
    pDevice = nullptr;
    if (!w.ResolveDeviceOnFloor(line, pDevice, strDevice, strLocation, nSearch) ||
        pDevice == nullptr)
        return false;
    return !w.TryInsertFloorMove(pDevice, &line);
}

int Started(int& nStarted)
{
    nStarted = 1;
    return W::LINE_ACCEPTED;
}

// The arrival is over: the worker leaves.
int Leave(W& w, int& nDone)
{
    w.SetState(W::ILM_STATE_LEAVE);
    nDone = 1;
    return W::STEP_CONTINUE;
}

// Nothing to do yet: the arrival runs again on the next sub-step.
int Wait(int& nDone)
{
    nDone = 1;
    return W::STEP_END_TICK;
}

// A load left the worker: the loads still carried are stacked again from the floor up (a
// height of 0 alone would put the next load inside them).
void ResetStack(W& w)
{
    if (w.GetWorkList().empty())
        w.SetStackHeight(0.0f);
    else
        w.RestackWorkList();
}

// The time-log part of a _WITH_TIME_LOG form: no approach or leave motion, the work timer
// (kind 1 after the work, 2 before it), the fields appended to the pending log texts, and with
// a LogNum the log line in text slot nSlot.
void ArmTimeLog(W& w, const CMessage& line, int nKind, int nSlot,
                std::initializer_list<std::string> fields)
{
    w.ClearStepFlags(W::STEP_FLAG_LEAVE | W::STEP_FLAG_APPROACH);
    w.StartWorkTimer(nKind, w.GetArgFloat(line, "Time"));
    w.AppendToPendingLogs(fields);
    w.SetTimeLogLine(nSlot, line, fields);
}

// ---- Cells of stocks and racks ----

// The cell's state (0 when the device has no such cell): 0 and 4 take no load.
int CellState(CGLElement* pDevice, int nBank, int nBay, int nLevel)
{
    // Asked every sub-step a worker waits at a cell: the casts keep their answers per class.
    if (auto* pStock = CachedCast<CGLStock>(pDevice))
        return pStock->GetRackCellState(nBank, nBay, nLevel);
    if (auto* pRack = CachedCast<CGLRack>(pDevice))
        return pRack->GetBank() == nBank ? pRack->GetCellState(nBay, nLevel) : 0;
    return 0;
}

bool CellTakesLoad(int nState)
{
    return nState != 0 && nState != 4;
}

CElementList* CellLoads(CGLElement* pDevice, int nBank, int nBay, int nLevel)
{
    if (auto* pStock = dynamic_cast<CGLStock*>(pDevice))
        return pStock->FindCellList(nBank, nBay, nLevel);
    if (auto* pRack = dynamic_cast<CGLRack*>(pDevice))
        return pRack->GetBank() == nBank ? pRack->GetCellList(nBay, nLevel) : nullptr;
    return nullptr;
}

CGLElement* FirstCellLoad(CGLElement* pDevice, int nBank, int nBay, int nLevel)
{
    if (CElementList* pList = CellLoads(pDevice, nBank, nBay, nLevel))
        for (CGLElement* p : *pList)
            if (p != nullptr)
                return p;
    return nullptr;
}

// The put-into-cell operation (mode 1 onto the cell's pallet, 2 as the cell arranges it).
bool PutIntoCell(CGLElement* pDevice, CGLElement* pLoad, int nBank, int nBay, int nLevel, int nMode)
{
    if (auto* pStock = dynamic_cast<CGLStock*>(pDevice))
        return pStock->AddBoxToCellAuto(pLoad, nBank, nBay, nLevel, nMode);
    if (auto* pRack = dynamic_cast<CGLRack*>(pDevice))
        return pRack->GetBank() == nBank &&
               pRack->AddBoxToCellAuto(pLoad, nBay, nLevel, nMode) != 0;
    return false;
}

// The store-at-location operation; a load the device merged into another is removed from the
// model after the step.
bool StoreAtCell(W& w, CGLElement* pDevice, CGLElement* pLoad, int nBank, int nBay, int nLevel)
{
    int bMerged = 0;
    bool bStored = false;
    if (auto* pStock = dynamic_cast<CGLStock*>(pDevice))
        bStored = pStock->AddBoxToLocation(pLoad, nBank, nBay, nLevel, &bMerged);
    else if (auto* pRack = dynamic_cast<CGLRack*>(pDevice))
        bStored =
            pRack->GetBank() == nBank && pRack->AddBoxToCell(pLoad, nBay, nLevel, &bMerged) != 0;
    else
        bStored = pDevice->StoreAtCell(pLoad, nBank, nBay, nLevel) != 0;
    if (bStored && bMerged != 0)
        if (CElementDocServices* pDoc = w.GetDocument())
            pDoc->RemoveElementLater(pLoad);
    return bStored;
}

// The take-from-cell operation: the cell's first load, whole.
CGLElement* TakeWholeLoad(CGLElement* pDevice, int nBank, int nBay, int nLevel)
{
    if (auto* pStock = dynamic_cast<CGLStock*>(pDevice))
        return pStock->TakeLoadFromCell(nBank, nBay, nLevel);
    if (auto* pRack = dynamic_cast<CGLRack*>(pDevice); pRack && pRack->GetBank() == nBank)
        return pRack->TakeLoadFromCell(nBay, nLevel);
    return pDevice != nullptr ? pDevice->QueryCellObject(nBank, nBay, nLevel) : nullptr;
}

// The take-product operation with any product: a load of nCount pieces. Loads that hold no
// pieces to count are given whole: a plain load of the cell, else the first load on the cell's
// pallet.
CGLElement* TakeFromCell(CGLElement* pDevice, int nBank, int nBay, int nLevel, int nCount)
{
    int nTaken = 0;
    CGLElement* pLoad = nullptr;
    if (auto* pStock = dynamic_cast<CGLStock*>(pDevice))
        pLoad = pStock->PickProductFromCell(nBank, nBay, nLevel, {}, {}, nCount, &nTaken);
    else if (auto* pRack = dynamic_cast<CGLRack*>(pDevice); pRack && pRack->GetBank() == nBank)
        pLoad = pRack->PickProductFromCell(nBay, nLevel, {}, {}, nCount, &nTaken);
    if (pLoad != nullptr)
        return pLoad;
    CGLElement* pFirst = FirstCellLoad(pDevice, nBank, nBay, nLevel);
    if (pFirst == nullptr)
        return nullptr;
    if (!pFirst->IsPallet())
        return TakeWholeLoad(pDevice, nBank, nBay, nLevel);
    if (pFirst->FindWorkByBarCode(&pLoad, std::string()) == 0)
        return nullptr;
    return pLoad;
}

// Where the worker's current work came from, so that a refused load goes back there.
struct SWorkOrigin
{
    int nWhere = 0; // 0 hand, 1 the work list, 2 the second work list
    float x = 0.0f, z = 0.0f, y = 0.0f;
};

SWorkOrigin OriginOfCurrentWork(W& w, CGLElement* pLoad)
{
    SWorkOrigin o;
    o.nWhere = w.GetHeldLoad() == pLoad ? 0 : !w.GetWorkList().empty() ? 1 : 2;
    o.x = pLoad->GetLocalX();
    o.z = pLoad->GetPositionZ();
    o.y = pLoad->GetLocalY();
    return o;
}

void PutBack(W& w, CGLElement* pLoad, const SWorkOrigin& o)
{
    if (o.nWhere == 0)
        w.KeepLoad(pLoad); // back into the hand it came from
    else
    {
        CElementList& list = o.nWhere == 1 ? w.GetWorkList() : w.GetWorkList2();
        list.insert(list.begin(), pLoad);
        pLoad->SetParentDevice(&w);
    }
    pLoad->SetLocalPosition(o.x, o.z, o.y);
}

// A line put at the head of the worker's lines: it runs next, after this one.
CMessage& QueueRetryLine(W& w, const char* pszCommand)
{
    auto pLine = std::make_unique<CMessage>();
    pLine->SetCommand(pszCommand);
    CMessage& line = *pLine;
    w.GetPendingLines().emplace_front(std::move(pLine));
    return line;
}
} // namespace

namespace
{
// ---- Deliveries into a cell ----

// DELIVER_LOCATION, DELIVER_LOCATION2, the SELECTION forms and their _WITH_TIME_LOG forms.
int StartDeliverLocation(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    std::string strLocation;
    if (!ResolveCellDevice(w, line, pDevice, strLocation))
        return W::LINE_FAILED;
    const std::string& strKeyword = line.GetCommand();
    if (strKeyword == "DELIVER_LOCATION2")
    {
        w.SetRequestCount(w.GetArgInt(line, "Count"));
        w.SetStatusText(TEXT_PRODUCT, w.GetArgString(line, "Product", 0));
    }
    CGLElement* pWork = w.GetCurrentWork();
    if (pWork == nullptr)
        return W::LINE_FAILED;
    int nBank = 0, nBay = 0, nLevel = 0;
    ParseLocationNumbers(strLocation, nBank, nBay, nLevel);
    ChooseFreeStockCell(pDevice, nBank, nBay, nLevel);
    w.SetStatusText(TEXT_SELECT_BARCODE, Contains(strKeyword, "SELECTION")
                                             ? w.GetArgString(line, "SelectBarcode", 0)
                                             : std::string());
    if (HasTimeLogSuffix(strKeyword))
        ArmTimeLog(w, line, 2, 36, {pDevice->GetName(), strLocation});
    w.StartMoveToDevice(1, &line, pDevice, {}, 0, pWork, nBank, nBay, nLevel);
    return Started(nStarted);
}

// UNLOAD_LOCATION (and _WITH_TIME_LOG): without a Device the stock-pallet manager chooses.
int StartUnloadLocation(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    std::string strLocation;
    if (!ResolveCellDevice(w, line, pDevice, strLocation, 1))
        return W::LINE_FAILED;
    CGLElement* pWork = w.GetCurrentWork();
    if (pWork == nullptr)
        return W::LINE_FAILED;
    line.SetStringParam("Device", pDevice->GetName());
    int nBank = 0, nBay = 0, nLevel = 0;
    ParseLocationNumbers(strLocation, nBank, nBay, nLevel);
    ChooseFreeStockCell(pDevice, nBank, nBay, nLevel);
    if (HasTimeLogSuffix(line.GetCommand()))
        ArmTimeLog(w, line, 2, 36, {pDevice->GetName(), strLocation});
    w.StartMoveToDevice(1, &line, pDevice, {}, 0, pWork, nBank, nBay, nLevel);
    return Started(nStarted);
}

int StartDeliverEmptyLocation(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    std::string strLocation;
    if (!ResolveCellDevice(w, line, pDevice, strLocation))
        return W::LINE_FAILED;
    CGLElement* pWork = w.GetCurrentWork();
    if (pWork == nullptr)
        return W::LINE_FAILED;
    line.SetStringParam("Device", pDevice->GetName());
    int nBank = 0, nBay = 0, nLevel = 0;
    ParseLocationNumbers(strLocation, nBank, nBay, nLevel);
    ChooseFreeStockCell(pDevice, nBank, nBay, nLevel);
    w.StartMoveToDevice(1, &line, pDevice, {}, 0, pWork, nBank, nBay, nLevel);
    return Started(nStarted);
}

// The remembered cell (text slot 49): a location of its own replaces it, "00-00-00" keeps it,
// and an empty one is chosen by the stock.
const std::string& RememberCell(W& w, CGLStock& stock, const std::string& strLocation)
{
    const std::string strTail =
        strLocation.size() > 8 ? strLocation.substr(strLocation.size() - 8) : strLocation;
    // A line without a Location is read as "00-00-00": remembered, "" would send it to 0-0-0.
    if (strTail != "00-00-00" && !strTail.empty())
        w.SetStatusText(TEXT_REMEMBERED_CELL, strTail);
    else if (w.GetStatusText(TEXT_REMEMBERED_CELL).empty())
    {
        std::string strCell = stock.FindFirstStockedLocation();
        w.SetStatusText(TEXT_REMEMBERED_CELL, strCell.empty() ? "01-01-01" : strCell);
    }
    return w.GetStatusText(TEXT_REMEMBERED_CELL);
}

// DELIVER_LOCATION_CHECK_LAST_ONE (and _WITH_TIME_LOG).
int StartDeliverCheckLastOne(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    std::string strLocation;
    if (!ResolveCellDevice(w, line, pDevice, strLocation))
        return W::LINE_FAILED;
    if (HasTimeLogSuffix(line.GetCommand()))
        ArmTimeLog(w, line, 2, 36, {pDevice->GetName(), strLocation});
    auto* pStock = dynamic_cast<CGLStock*>(pDevice);
    if (pStock == nullptr)
        return W::LINE_FAILED;
    int nBank = 0, nBay = 0, nLevel = 0;
    ParseLocationNumbers(RememberCell(w, *pStock, strLocation), nBank, nBay, nLevel);
    w.StartMoveToDevice(1, &line, pDevice, {}, 0, w.GetCurrentWork(), nBank, nBay, nLevel);
    return Started(nStarted);
}

// DELIVER_CONTENTS_LOCATION (and _WITH_TIME_LOG): the last Count loads of the first carried
// list get the remembered cell; the arrival hands them over.
int StartDeliverContentsLocation(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    std::string strLocation;
    if (!ResolveCellDevice(w, line, pDevice, strLocation))
        return W::LINE_FAILED;
    const std::string strCount = w.GetArgString(line, "Count", 0);
    const int nCount = strCount.empty() ? 1 : w.GetArgInt(line, "Count");
    w.SetRequestCount(nCount);
    if (HasTimeLogSuffix(line.GetCommand()))
        ArmTimeLog(w, line, 2, 36, {pDevice->GetName(), strLocation});
    auto* pStock = dynamic_cast<CGLStock*>(pDevice);
    if (pStock == nullptr)
        return W::LINE_FAILED;
    // Read by its numbers, not by columns 1-2, 4-5 and 7-8: the same cell for "01-02-03", and
    // the right one for a cell a line wrote without leading zeros ("1-2-3").
    int nBank = 0, nBay = 0, nLevel = 0;
    ParseLocationNumbers(RememberCell(w, *pStock, strLocation), nBank, nBay, nLevel);
    line.SetStringParam("Device", pDevice->GetName());
    CElementList& carried = w.GetWorkList();
    int nGiven = 0;
    for (auto it = carried.rbegin(); it != carried.rend() && nGiven < nCount; ++it, ++nGiven)
        (*it)->SetLocation(nBank, nBay, nLevel);
    w.StartMoveToDevice(1, &line, pDevice, {}, 1, nullptr, nBank, nBay, nLevel);
    return Started(nStarted);
}

// The Location variable of the worker, "bank-bay-level-device": false without a device name.
bool SplitRackVariable(W& w, std::string& strCell, std::string& strDevice)
{
    const std::string strText = w.GetVariables().GetString("Location");
    std::size_t nDash = std::string::npos, nFrom = 0;
    for (int i = 0; i < 3; ++i, nFrom = nDash + 1)
        if ((nDash = strText.find('-', nFrom)) == std::string::npos)
            return false;
    strCell = strText.substr(0, nDash);
    strDevice = strText.substr(nDash + 1);
    return !strDevice.empty();
}

CGLElement* InstructionListManLocationsFindByName(W& w, const std::string& strName)
{
    CElementDocServices* pDoc = w.GetDocument();
    return pDoc != nullptr ? pDoc->FindElementByName(strName) : nullptr;
}

// The load a rack-location delivery puts into the cell: the hand's, else the last of the first
// carried list (the top of the stack), else the first of the second.
CGLElement* RackDeliveryLoad(W& w)
{
    if (CGLElement* pHeld = w.GetHeldLoad())
        return pHeld;
    if (!w.GetWorkList().empty())
        return w.GetWorkList().back();
    return !w.GetWorkList2().empty() ? w.GetWorkList2().front() : nullptr;
}

// DELIVER_RACK_LOCATION: the cell and device come from the worker's Location variable.
int StartDeliverRackLocation(W& w, CMessage& line, int& nStarted)
{
    std::string strCell, strDevice;
    if (!SplitRackVariable(w, strCell, strDevice))
        return W::LINE_FAILED;
    line.SetStringParam("Device", strDevice);
    w.SetStatusText(W::TEXT_TARGET_DEVICE, strDevice);
    // The cell and the destination go to the load the arrival delivers: given to the current
    // work (the first carried load) they would leave the delivered one without its cell, and it
    // would be refused and retried once for nothing.
    CGLElement* pWork = RackDeliveryLoad(w);
    // The walk needs the device: a name that names none fails here rather than at the cell.
    CGLElement* pDevice = InstructionListManLocationsFindByName(w, strDevice);
    if (pWork == nullptr || pDevice == nullptr)
        return W::LINE_FAILED;
    pWork->SetDestination(w.GetVariables().GetString("Location"));
    // Asked with the device the walk goes to: a device on another floor takes the stairs first.
    if (w.TryInsertFloorMove(pDevice, &line))
        return W::LINE_FAILED;
    w.SetTargetDevice(pDevice);
    int nBank = 0, nBay = 0, nLevel = 0;
    ParseLocationNumbers(strCell, nBank, nBay, nLevel);
    // No stock has a cell 00-00-00: the load would be refused and retried there for ever.
    ChooseFreeStockCell(pDevice, nBank, nBay, nLevel);
    w.StartMoveToDevice(1, &line, pDevice, {}, 0, pWork, nBank, nBay, nLevel);
    return Started(nStarted);
}

// ---- Pick-ups from a cell ----

// PICKUP_LOCATION, LOAD_LOCATION and LOAD_LOCATION_WITH_TIME_LOG.
int StartPickupLocation(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    std::string strLocation;
    if (!ResolveCellDevice(w, line, pDevice, strLocation))
        return W::LINE_FAILED;
    const std::string& strKeyword = line.GetCommand();
    if (strKeyword.starts_with("LOAD") && w.GetHeldLoad() != nullptr)
        return W::LINE_FAILED;
    w.SetStatusText(TEXT_DEST_ID, w.GetArgString(line, "DestID", 0));
    if (w.GetArgString(line, "Test", 0) == "1")
        w.SetStepFlags(STEP_FLAG_GIVE_UP);
    else
        w.ClearStepFlags(STEP_FLAG_GIVE_UP);
    int nBank = 0, nBay = 0, nLevel = 0;
    ParseLocationNumbers(strLocation, nBank, nBay, nLevel);
    if (HasTimeLogSuffix(strKeyword))
        ArmTimeLog(w, line, 1, 37, {pDevice->GetName(), strLocation});
    if (strKeyword == "PICKUP_LOCATION")
    {
        const int nCount = w.GetArgInt(line, "Count");
        w.SetRequestCount(nCount == 0 ? 1 : nCount);
    }
    w.StartMoveToDevice(1, &line, pDevice, {}, 1, nullptr, nBank, nBay, nLevel);
    return Started(nStarted);
}

// PICKUP_RACK_LOCATION: the cell and device come from the worker's Location variable.
int StartPickupRackLocation(W& w, CMessage& line, int& nStarted)
{
    std::string strCell, strDevice;
    if (!SplitRackVariable(w, strCell, strDevice))
        return W::LINE_FAILED;
    CGLElement* pDevice = InstructionListManLocationsFindByName(w, strDevice);
    if (pDevice == nullptr || w.TryInsertFloorMove(pDevice, &line) || w.GetHeldLoad() != nullptr)
        return W::LINE_FAILED;
    w.SetStatusText(W::TEXT_TARGET_DEVICE, strDevice);
    w.SetTargetDevice(pDevice);
    int nBank = 0, nBay = 0, nLevel = 0;
    ParseLocationNumbers(strCell, nBank, nBay, nLevel);
    w.StartMoveToDevice(1, &line, pDevice, {}, 1, nullptr, nBank, nBay, nLevel);
    return Started(nStarted);
}

// GET_CART_LOCATION and RELEASE_CART_LOCATION: a cell of a stock named by Floor, else the
// device's input side.
int StartCartLocation(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    std::string strLocation;
    if (!ResolveCellDevice(w, line, pDevice, strLocation))
        return W::LINE_FAILED;
    line.SetStringParam("Device", pDevice->GetName());
    const std::string& strFloor = w.GetStatusText(W::TEXT_FLOOR);
    if (!strFloor.empty() && dynamic_cast<CGLStock*>(pDevice) != nullptr)
    {
        int nBank = 0, nBay = 0, nLevel = 0;
        ParseLocationNumbers(strFloor, nBank, nBay, nLevel);
        w.StartMoveToDevice(1, &line, pDevice, {}, 1, nullptr, nBank, nBay, nLevel);
    }
    else // through the saved move, so that a restarted walk goes there again (and a Reverse
         // line walks to the other side, as every walk to a device side does)
        w.StartMoveToDevice(0, &line, pDevice, "INPOS", 0, nullptr, 0, 0, 0);
    return Started(nStarted);
}

// GOTO_LOCATION and CHECK_LOCATION: the walk to a cell; the arrival waits until the cell can
// take a load ("Input") or give one.
int StartGotoLocation(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    std::string strLocation;
    if (!ResolveCellDevice(w, line, pDevice, strLocation))
        return W::LINE_FAILED;
    w.StartWorkTimer(2, 0.0f);
    w.SetStatusText(TEXT_IN_OUT, w.GetArgString(line, "InOut", 0));
    if (line.GetCommand() == "CHECK_LOCATION")
        w.SetStatusText(TEXT_PRODUCT, w.GetArgString(line, "ProductID", 0));
    int nBank = 0, nBay = 0, nLevel = 0;
    ParseLocationNumbers(strLocation, nBank, nBay, nLevel);
    // The stock's default cell, not a reserved one: a walk stores nothing, so a reservation
    // would keep the cell from every later delivery.
    W::DefaultStockLocation(pDevice, nBank, nBay, nLevel);
    const int nPickSide = w.GetStatusText(TEXT_IN_OUT) == "Input" ? 0 : 1;
    w.StartMoveToDevice(1, &line, pDevice, {}, nPickSide, nullptr, nBank, nBay, nLevel);
    return Started(nStarted);
}

// GO_TO_LOCATION: the walk to a cell; it ends like GOTO at the end of the walk.
int StartGoToLocation(W& w, CMessage& line, int& nStarted)
{
    const std::string strLocation = w.GetArgString(line, "Location", 0);
    const std::string strDevice = w.GetArgString(line, "Device", 0);
    CGLElement* pDevice =
        strDevice.empty() ? nullptr : InstructionListManLocationsFindByName(w, strDevice);
    if (pDevice == nullptr || w.TryInsertFloorMove(pDevice, &line))
        return W::LINE_FAILED;
    w.SetStatusText(W::TEXT_TARGET_DEVICE, strDevice);
    w.SetTargetDevice(pDevice);
    line.SetStringParam("Device", strDevice);
    int nBank = 0, nBay = 0, nLevel = 0;
    ParseLocationNumbers(strLocation, nBank, nBay, nLevel);
    w.StartMoveToDevice(1, &line, pDevice, {}, 1, nullptr, nBank, nBay, nLevel);
    return Started(nStarted);
}

// ---- Arrivals ----

// DELIVER_LOCATION (and _WITH_TIME_LOG): the current work onto the cell (mode 1) once the
// cell takes loads; a refused load goes back where it was.
int ArriveDeliverLocation(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    CGLElement* pWork = w.GetCurrentWork();
    // Nothing left to put in (the start needs a load): waiting would hold the worker for ever.
    if (pWork == nullptr)
        return Leave(w, nDone);
    const int* c = w.GetWorkCell();
    if (!CellTakesLoad(CellState(pDevice, c[0], c[1], c[2])))
        return Wait(nDone);
    const SWorkOrigin origin = OriginOfCurrentWork(w, pWork);
    w.TakeCurrentWork();
    if (!PutIntoCell(pDevice, pWork, c[0], c[1], c[2], 1))
    {
        PutBack(w, pWork, origin);
        return Wait(nDone);
    }
    w.TraceArrival();
    ResetStack(w);
    return Leave(w, nDone);
}

// DELIVER_LOCATION2: every carried load (of the held load's list, else the worker's) into the
// cell with mode 2, one after another. A Product names nothing this arrival can deliver: the
// line ends with the command-error trace rather than keeping the worker at the cell.
int ArriveDeliverLocation2(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    if (!w.GetStatusText(TEXT_PRODUCT).empty())
    {
        w.Trace(1, 10, "Command error [" + w.GetStatusText(W::TEXT_KEYWORD) + "].",
                w.GetSubStepTime());
        return Leave(w, nDone);
    }
    CGLElement* pHeld = w.GetHeldLoad();
    CElementList& list = pHeld != nullptr ? pHeld->GetWorkList() : w.GetWorkList();
    const int* c = w.GetWorkCell();
    // Reserved loads are passed over (they stay carried); the others go in order until the
    // cell refuses one.
    for (std::size_t i = 0; i < list.size() && CellTakesLoad(CellState(pDevice, c[0], c[1], c[2]));)
    {
        CGLElement* pLoad = list[i];
        if ((pLoad->GetFlagWord(0) & LOAD_FLAG_RESERVED) != 0)
        {
            ++i;
            continue;
        }
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        pLoad->SetParentLink(nullptr);
        if (!PutIntoCell(pDevice, pLoad, c[0], c[1], c[2], 2))
        {
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), pLoad);
            pLoad->SetParentDevice(pHeld != nullptr ? pHeld : &w);
            break;
        }
    }
    if (!list.empty())
        return Wait(nDone);
    ResetStack(w);
    w.TraceArrival();
    return Leave(w, nDone);
}

// DELIVER_LOCATION_SELECTION and UNLOAD_LOCATION_SELECTION (and _WITH_TIME_LOG): the carried
// load of the kept barcode; the DELIVER forms put it in with mode 1 when the cell takes loads,
// the UNLOAD forms store it at the cell.
int PutSelectionIntoCell(W& w, bool bUnload, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    const std::string& strCode = w.GetStatusText(TEXT_SELECT_BARCODE);
    CGLElement* pLoad = w.FindWork(2, strCode, 0, 0);
    if (pLoad == nullptr)
        return Wait(nDone);
    const int* c = w.GetWorkCell();
    if (!bUnload && !CellTakesLoad(CellState(pDevice, c[0], c[1], c[2])))
        return Wait(nDone);
    CGLElement* pParent = pLoad->GetParentDevice();
    const handling::SCarriedPlace place = handling::PlaceOnWorker(w, pLoad);
    std::size_t nIndexInParent = 0;
    if (pParent != nullptr)
    {
        const CElementList& siblings = pParent->GetWorkList();
        nIndexInParent = static_cast<std::size_t>(
            std::find(siblings.begin(), siblings.end(), pLoad) - siblings.begin());
    }
    const float x = pLoad->GetLocalX(), z = pLoad->GetPositionZ(), y = pLoad->GetLocalY();
    w.FindWork(2, strCode, 1, 0); // out of the worker's lists while the cell is asked
    pLoad->SetParentLink(nullptr);
    const bool bStored = bUnload ? StoreAtCell(w, pDevice, pLoad, c[0], c[1], c[2])
                                 : PutIntoCell(pDevice, pLoad, c[0], c[1], c[2], 1);
    if (!bStored)
    {
        // Back to its place on the worker, or in the carried load it came out of (not through
        // the worker's intake, which a full carrier in hand would refuse); it waits for the
        // cell with the load.
        if (pParent != &w && pParent != nullptr)
        {
            if (pParent->AddBox(pLoad) == 0)
                handling::PutBackTaken(pParent, pLoad, nIndexInParent);
        }
        else
            handling::PutBackOnWorker(w, pLoad, place);
        pLoad->SetLocalPosition(x, z, y);
        return Wait(nDone);
    }
    w.TraceArrival();
    ResetStack(w);
    return Leave(w, nDone);
}

// The DELIVER and UNLOAD forms have their own handlers, so the step never reads the keyword's
// text.
int ArriveDeliverLocationSelection(W& w, float& /*fTime*/, int& nDone)
{
    return PutSelectionIntoCell(w, false, nDone);
}

int ArriveUnloadLocationSelection(W& w, float& /*fTime*/, int& nDone)
{
    return PutSelectionIntoCell(w, true, nDone);
}

// UNLOAD_LOCATION (and _WITH_TIME_LOG): the current work into the hand and stored at its own
// cell; a refused load stays in hand and the worker waits.
int ArriveUnloadLocation(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice = w.GetNamedDevice(); // it waits here: no look-up by name
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    CGLElement* pLoad = w.TakeCurrentWork();
    if (pLoad == nullptr)
        return W::STEP_ERROR;
    pLoad->SetParentLink(nullptr);
    if (!StoreAtCell(w, pDevice, pLoad, pLoad->GetBank(), pLoad->GetBay(), pLoad->GetLevel()))
    {
        w.GiveLoad(pLoad, 1);
        return Wait(nDone);
    }
    w.TraceArrival();
    ResetStack(w);
    return Leave(w, nDone);
}

// DELIVER_EMPTY_LOCATION: the current work in hand is stored once its cell is empty or
// reserved; until then the worker waits at the cell with it.
int ArriveDeliverEmptyLocation(W& w, float& /*fTime*/, int& nDone)
{
    auto* pStock = CachedCast<CGLStock>(w.GetNamedDevice());
    if (pStock == nullptr)
        return W::STEP_ERROR;
    CGLElement* pLoad = w.GetHeldLoad();
    if (pLoad == nullptr)
    {
        pLoad = w.TakeCurrentWork();
        if (pLoad == nullptr)
            return W::STEP_ERROR;
        w.GiveLoad(pLoad, 1);
    }
    const int nBank = pLoad->GetBank(), nBay = pLoad->GetBay(), nLevel = pLoad->GetLevel();
    const int nState = pStock->GetRackCellState(nBank, nBay, nLevel);
    if (nState != 1 && nState != 2 && nState != 5)
        return Wait(nDone);
    w.GiveLoad(nullptr, 0);
    pLoad->SetParentLink(nullptr);
    if (!StoreAtCell(w, pStock, pLoad, nBank, nBay, nLevel))
    {
        w.GiveLoad(pLoad, 1);
        return Wait(nDone);
    }
    w.TraceArrival();
    ResetStack(w);
    return Leave(w, nDone);
}

// DELIVER_LOCATION_CHECK_LAST_ONE (and _WITH_TIME_LOG): the carried loads into the cell
// (mode 1) in order until the cell refuses one; once none is left the delivery counts.
int ArriveDeliverCheckLastOne(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    CElementList& list = w.GetWorkList();
    const int* c = w.GetWorkCell();
    while (!list.empty())
    {
        CGLElement* pLoad = list.front();
        // The pallet's last load closes the remembered cell: the next delivery chooses anew.
        if (pLoad->IsLoadMark2() != 0)
            w.SetStatusText(TEXT_REMEMBERED_CELL, {});
        if (!CellTakesLoad(CellState(pDevice, c[0], c[1], c[2])))
        {
            // A cell that takes nothing now is offered no load, but the pass reads on: a pallet's
            // last load further down still closes the remembered cell.
            for (CGLElement* p : list)
                if (p->IsLoadMark2() != 0)
                    w.SetStatusText(TEXT_REMEMBERED_CELL, {});
            break;
        }
        list.erase(list.begin());
        pLoad->SetParentLink(nullptr);
        if (!PutIntoCell(pDevice, pLoad, c[0], c[1], c[2], 1))
        {
            list.insert(list.begin(), pLoad);
            pLoad->SetParentDevice(&w);
            break;
        }
    }
    if (!list.empty())
        return Wait(nDone);
    w.TraceArrival();
    w.SetStackHeight(0.0f);
    w.AddDeliveredCount(1);
    return Leave(w, nDone);
}

bool GivesUp(W& w)
{
    return (w.GetStepFlags() & STEP_FLAG_GIVE_UP) != 0;
}

// The worker takes a load out of a cell; one it cannot take goes back into the cell.
bool TakeIntoWorker(W& w, CGLElement* pDevice, CGLElement* pLoad, const int* c)
{
    // The line's DestID is the destination of every load taken, an empty one as well: the job
    // text says where the load goes next.
    pLoad->SetDestination(w.GetStatusText(TEXT_DEST_ID));
    pLoad->SetParentLink(nullptr);
    // The load's presets, variables and settings come with AddBox, once it has taken the load,
    // as at every device: a load it refuses spends no one-time request on its way back.
    if (w.AddBox(pLoad) != 0)
        return true;
    // Out of the cell's list it would be held by no one: a cell that takes it back not, the
    // worker keeps it.
    if (!StoreAtCell(w, pDevice, pLoad, c[0], c[1], c[2]))
        w.KeepLoad(pLoad);
    return false;
}

// PICKUP_LOCATION: Count pieces in one request, or with -1 one piece at a time until the cell
// gives none. Done once something was taken (or with Test "1"); else the worker waits.
int ArrivePickupLocation(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    const int* c = w.GetWorkCell();
    const int nCount = w.GetRequestCount();
    int nTaken = 0;
    if (nCount > 0)
    {
        if (CGLElement* pLoad = TakeFromCell(pDevice, c[0], c[1], c[2], nCount))
            nTaken += TakeIntoWorker(w, pDevice, pLoad, c) ? 1 : 0;
    }
    else
        while (CGLElement* pLoad = TakeFromCell(pDevice, c[0], c[1], c[2], 1))
        {
            if (!TakeIntoWorker(w, pDevice, pLoad, c))
                break;
            ++nTaken;
        }
    if (nTaken == 0 && !GivesUp(w))
        return Wait(nDone);
    if (nTaken > 0)
        w.TraceArrival();
    return Leave(w, nDone);
}

// LOAD_LOCATION (and _WITH_TIME_LOG): the cell's load into the hand.
int ArriveLoadLocation(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    const int* c = w.GetWorkCell();
    CGLElement* pLoad =
        w.GetHeldLoad() == nullptr ? TakeWholeLoad(pDevice, c[0], c[1], c[2]) : nullptr;
    if (pLoad == nullptr)
        return GivesUp(w) ? Leave(w, nDone) : Wait(nDone);
    w.TraceArrival();
    pLoad->SetParentLink(nullptr);
    w.GiveLoad(pLoad, 1);
    w.ApplyLoadTakingSettings(pLoad);
    return Leave(w, nDone);
}

// PICKUP_RACK_LOCATION: the cell's load into the hand; an empty cell is tried again as the
// next line.
int ArrivePickupRackLocation(W& w, float& /*fTime*/, int& nDone)
{
    const std::string strDevice = w.GetStatusText(W::TEXT_TARGET_DEVICE);
    CGLElement* pDevice = InstructionListManLocationsFindByName(w, strDevice);
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    const int* c = w.GetWorkCell();
    if (CGLElement* pLoad = TakeWholeLoad(pDevice, c[0], c[1], c[2]))
    {
        w.TraceArrival();
        pLoad->SetParentLink(nullptr);
        w.GiveLoad(pLoad, 1);
        w.ApplyLoadTakingSettings(pLoad);
        return Leave(w, nDone);
    }
    CMessage& retry = QueueRetryLine(w, "PICKUP_RACK_LOCATION");
    retry.SetStringParam("Device", strDevice);
    retry.SetStringParam("Location", ShortCellText(c[0], c[1], c[2]));
    return Leave(w, nDone);
}

// DELIVER_RACK_LOCATION: the load (the hand's, else the last of the first carried list, else
// the first of the second) stored with mode 2; a refusing cell is tried again as the next line.
int ArriveDeliverRackLocation(W& w, float& /*fTime*/, int& nDone)
{
    const std::string strDevice = w.GetStatusText(W::TEXT_TARGET_DEVICE);
    CGLElement* pDevice = InstructionListManLocationsFindByName(w, strDevice);
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    CGLElement* pLoad = RackDeliveryLoad(w);
    if (pLoad == nullptr)
        return W::STEP_ERROR;
    if (pLoad != w.GetHeldLoad())
    {
        CElementList& list1 = w.GetWorkList();
        if (!list1.empty())
            list1.pop_back();
        else
            w.GetWorkList2().erase(w.GetWorkList2().begin());
        pLoad->SetParentLink(nullptr);
        w.GiveLoad(pLoad, 1);
    }
    const int nBank = pLoad->GetBank(), nBay = pLoad->GetBay(), nLevel = pLoad->GetLevel();
    w.GiveLoad(nullptr, 0);
    pLoad->SetParentLink(nullptr);
    if (PutIntoCell(pDevice, pLoad, nBank, nBay, nLevel, 2))
    {
        w.TraceArrival();
        ResetStack(w);
        return Leave(w, nDone);
    }
    w.GiveLoad(pLoad, 1);
    CMessage& retry = QueueRetryLine(w, "DELIVER_RACK_LOCATION");
    retry.SetStringParam("Device", strDevice);
    retry.SetStringParam("Location", ShortCellText(nBank, nBay, nLevel));
    return Leave(w, nDone);
}

// GET_CART_LOCATION: the device's first load (a cart) into the hand. A stock's own list holds
// its racks, not loads: its cart comes out of the cell the line's Floor names, and without one
// it has none to give (taking its first entry would carry a rack off).
int ArriveGetCartLocation(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice =
        InstructionListManLocationsFindByName(w, w.GetStatusText(W::TEXT_TARGET_DEVICE));
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    CGLElement* pCart = nullptr;
    if (dynamic_cast<CGLStock*>(pDevice) != nullptr)
    {
        const int* c = w.GetWorkCell();
        if (!w.GetStatusText(W::TEXT_FLOOR).empty())
            pCart = TakeWholeLoad(pDevice, c[0], c[1], c[2]);
    }
    else if (pDevice->FindWorkByBarCode(&pCart, std::string()) == 0)
        pCart = nullptr;
    if (pCart == nullptr)
        return W::STEP_ERROR;
    pCart->SetParentLink(nullptr);
    CGLElement* pHeld = w.GetHeldLoad();
    w.GiveLoad(pCart, 1);
    // A load already in hand goes behind the carried loads: the cart would leave it held by no one.
    w.KeepLoad(pHeld);
    w.ApplyLoadTakingSettings(pCart);
    return Leave(w, nDone);
}

// RELEASE_CART_LOCATION: the cart in hand stored at the cell (with a Floor cell) or handed to
// the device; a refusal is a process error and the cart stays in hand. With nothing in hand
// there is nothing to release and the command ends.
int ArriveReleaseCartLocation(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice =
        InstructionListManLocationsFindByName(w, w.GetStatusText(W::TEXT_TARGET_DEVICE));
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    CGLElement* pCart = w.GetHeldLoad();
    if (pCart == nullptr)
        return Leave(w, nDone);
    w.GiveLoad(nullptr, 0);
    pCart->SetParentLink(nullptr);
    bool bTaken = false;
    if (!w.GetStatusText(W::TEXT_FLOOR).empty())
    {
        const int* c = w.GetWorkCell();
        pCart->SetLocation(c[0], c[1], c[2]);
        bTaken = StoreAtCell(w, pDevice, pCart, c[0], c[1], c[2]);
    }
    else
        bTaken = pDevice->AddBox(pCart) != 0;
    if (!bTaken)
    {
        w.GiveLoad(pCart, 1);
        return W::STEP_ERROR;
    }
    w.TraceArrival();
    ResetStack(w);
    return Leave(w, nDone);
}

const CElementList* FindCellList(CGLStock* pStock, const int* c)
{
    return pStock->FindCellList(c[0], c[1], c[2]);
}

// The product master's time to check the loads of a cell for the kept product: a carton's check
// time at its pack level, and for a pallet of loose goods that of the product's pieces on it
// split into outer cases, inner cases and loose pieces.
float CheckingTime(W& w, const CElementList* pLoads)
{
    const auto* pProducts =
        DocumentRecordOf<CProductMasterDB>(&w, &CDocumentRecord::m_pProductMasterDB);
    if (pProducts == nullptr || pLoads == nullptr)
        return 0.0f;
    const std::string& strProduct = w.GetStatusText(TEXT_PRODUCT);
    float fTime = 0.0f;
    for (CGLElement* pLoad : *pLoads)
        if (pLoad != nullptr)
            fTime += pProducts->GetLoadCheckTime(pLoad, strProduct, w.GetUsePenaltyTime());
    return fTime;
}

// GOTO_LOCATION and CHECK_LOCATION at a stock: "Input" waits until the cell can take a load
// (ready to store and not full), any other word until it can give one.
int WaitForCell(W& w, bool bCheck, int& nDone)
{
    auto* pStock = CachedCast<CGLStock>(w.GetTargetDevice());
    if (pStock == nullptr)
        return W::STEP_ERROR;
    const int* c = w.GetWorkCell();
    bool bReady = false;
    // A plain rack's ready tests always say yes: a cell that is full (or empty, for taking out)
    // keeps the worker waiting too.
    if (w.GetStatusText(TEXT_IN_OUT) == "Input")
    {
        const int nState = pStock->GetRackCellState(c[0], c[1], c[2]);
        bReady = pStock->IsCellReadyToStore(c[0], c[1], c[2]) != 0 && CellTakesLoad(nState) &&
                 nState != 7;
    }
    else
        bReady = pStock->IsCellReadyToRetrieve(c[0], c[1], c[2]) != 0 &&
                 FirstCellLoad(pStock, c[0], c[1], c[2]) != nullptr;
    if (!bReady)
        return Wait(nDone);
    if (bCheck)
        w.StartWorkTimer(1, CheckingTime(w, FindCellList(pStock, c)));
    return Leave(w, nDone);
}
// GOTO_LOCATION and CHECK_LOCATION have their own handlers, so the step never reads the
// keyword's text.
int ArriveGotoLocation(W& w, float& /*fTime*/, int& nDone)
{
    return WaitForCell(w, false, nDone);
}

int ArriveCheckLocation(W& w, float& /*fTime*/, int& nDone)
{
    return WaitForCell(w, true, nDone);
}
} // namespace

void AddLocationStartRows(CWorkerStartTable& t)
{
    for (const char* psz :
         {"DELIVER_LOCATION", "DELIVER_LOCATION2", "DELIVER_LOCATION_WITH_TIME_LOG",
          "DELIVER_LOCATION_SELECTION", "DELIVER_LOCATION_SELECTION_WITH_TIME_LOG",
          "UNLOAD_LOCATION_SELECTION", "UNLOAD_LOCATION_SELECTION_WITH_TIME_LOG"})
        t[psz] = &StartDeliverLocation;
    t["UNLOAD_LOCATION"] = &StartUnloadLocation;
    t["UNLOAD_LOCATION_WITH_TIME_LOG"] = &StartUnloadLocation;
    t["DELIVER_EMPTY_LOCATION"] = &StartDeliverEmptyLocation;
    t["DELIVER_LOCATION_CHECK_LAST_ONE"] = &StartDeliverCheckLastOne;
    t["DELIVER_LOCATION_CHECK_LAST_ONE_WITH_TIME_LOG"] = &StartDeliverCheckLastOne;
    t["DELIVER_CONTENTS_LOCATION"] = &StartDeliverContentsLocation;
    t["DELIVER_CONTENTS_LOCATION_WITH_TIME_LOG"] = &StartDeliverContentsLocation;
    t["DELIVER_RACK_LOCATION"] = &StartDeliverRackLocation;
    for (const char* psz : {"PICKUP_LOCATION", "LOAD_LOCATION", "LOAD_LOCATION_WITH_TIME_LOG"})
        t[psz] = &StartPickupLocation;
    t["PICKUP_RACK_LOCATION"] = &StartPickupRackLocation;
    t["GET_CART_LOCATION"] = &StartCartLocation;
    t["RELEASE_CART_LOCATION"] = &StartCartLocation;
    t["GOTO_LOCATION"] = &StartGotoLocation;
    t["CHECK_LOCATION"] = &StartGotoLocation;
    t["GO_TO_LOCATION"] = &StartGoToLocation;
    AddStockCommandStartRows(t);
    AddLocationXmlStartRows(t);
}

void AddLocationArrivalRows(CWorkerArrivalTable& t)
{
    t["DELIVER_LOCATION"] = &ArriveDeliverLocation;
    t["DELIVER_LOCATION_WITH_TIME_LOG"] = &ArriveDeliverLocation;
    t["DELIVER_LOCATION2"] = &ArriveDeliverLocation2;
    t["DELIVER_LOCATION_SELECTION"] = &ArriveDeliverLocationSelection;
    t["DELIVER_LOCATION_SELECTION_WITH_TIME_LOG"] = &ArriveDeliverLocationSelection;
    t["UNLOAD_LOCATION_SELECTION"] = &ArriveUnloadLocationSelection;
    t["UNLOAD_LOCATION_SELECTION_WITH_TIME_LOG"] = &ArriveUnloadLocationSelection;
    t["UNLOAD_LOCATION"] = &ArriveUnloadLocation;
    t["UNLOAD_LOCATION_WITH_TIME_LOG"] = &ArriveUnloadLocation;
    t["DELIVER_EMPTY_LOCATION"] = &ArriveDeliverEmptyLocation;
    t["DELIVER_LOCATION_CHECK_LAST_ONE"] = &ArriveDeliverCheckLastOne;
    t["DELIVER_LOCATION_CHECK_LAST_ONE_WITH_TIME_LOG"] = &ArriveDeliverCheckLastOne;
    t["DELIVER_RACK_LOCATION"] = &ArriveDeliverRackLocation;
    t["PICKUP_LOCATION"] = &ArrivePickupLocation;
    t["LOAD_LOCATION"] = &ArriveLoadLocation;
    t["LOAD_LOCATION_WITH_TIME_LOG"] = &ArriveLoadLocation;
    t["PICKUP_RACK_LOCATION"] = &ArrivePickupRackLocation;
    t["GET_CART_LOCATION"] = &ArriveGetCartLocation;
    t["RELEASE_CART_LOCATION"] = &ArriveReleaseCartLocation;
    t["GOTO_LOCATION"] = &ArriveGotoLocation;
    t["CHECK_LOCATION"] = &ArriveCheckLocation;
    t["PICKUP_LOCATION_WITH_TIME_LOG"] = &ArrivePickupLocation;
    AddStockCommandArrivalRows(t);
    AddLocationXmlArrivalRows(t);
    AddPickingInfoArrivalRows(t);
}
