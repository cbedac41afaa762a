// The worker's commands at stocks and signalled devices: picks from a stock cell with their
// picking parameters, replenishment, the stock's empty-pallet and report requests, the sorter
// terminal's stopper and chute reset, the lifter, the pick at a depalletizing place, and the
// product pick-ups out of stock cells, order lines and IO sections.
#include "control/GLIOSection2.h"
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "data/PickingRecords.h"
#include "devices/cranes/GLLifter.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLDandumiStock.h"
#include "devices/storage/GLQUVTerminal.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "elements/CachedCast.h"
#include "kernel/DeviceMessage.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "kernel/TextFunctions.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "workers/CasePacking.h"
#include "workers/GLInstructionListMan.h"
#include "workers/WorkerLocationTables.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/Safeguards.h"

namespace
{
using W = CGLInstructionListMan;
using namespace handling;

// Text slots these commands keep for their arrivals.
constexpr int TEXT_PICKING_LIST = 6;
constexpr int TEXT_RESULT_LIST = 7;
constexpr int TEXT_PICKED_COUNT = 9;
constexpr int TEXT_DELIVER_LIST = 10;
constexpr int TEXT_DELIVER_TYPE = 11;
constexpr int TEXT_MISSING_TYPE = 15;
constexpr int TEXT_BF_RECORD = 16;
constexpr int TEXT_EXTRA_LOG = 33;
constexpr int INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_DEST_BARCODE = 51;
constexpr int INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_BARCODE = 52;
constexpr int TEXT_CHILD_BARCODE = 53;
constexpr int TEXT_CASE_TYPE = 56;
constexpr int INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_PRODUCT = 57;
// Work flags of these commands.
constexpr unsigned WORK_FLAG_WORK_CHECK = 4;
constexpr unsigned WORK_FLAG_STOCK_EX1 = 16;

CGLElement* InstructionListManStockCommandsFindNamed(W& w, const std::string& strName)
{
    CElementDocServices* pDoc = w.GetDocument();
    return pDoc != nullptr && !strName.empty() ? pDoc->FindElementByName(strName) : nullptr;
}

CProductMasterDB* InstructionListManStockCommandsProductsOf(W& w)
{
    return DocumentRecordOf<CProductMasterDB>(&w, &CDocumentRecord::m_pProductMasterDB);
}

// The product master's pick time of one unit of the product at the pack-unit level.
float ProductTime(W& w, const std::string& strProduct, int nUnit)
{
    const CProductMasterDB* pProducts = InstructionListManStockCommandsProductsOf(w);
    return pProducts != nullptr
               ? pProducts->GetUnitValue(strProduct, nUnit, 0, w.GetUsePenaltyTime())
               : 0.0f;
}

// The line's argument as written (the name of the variable the arrival reads or fills).
std::string Written(const CMessage& line, const char* pszName)
{
    return line.GetStringParam(pszName);
}

// A location with three "-" is a location code, any other a cell text.
void ReadCell(const std::string& strLocation, int& nBank, int& nBay, int& nLevel)
{
    if (W::CountLocationDashes(strLocation) >= 3)
    {
        std::string strPrefix;
        ParseLocationCode(strLocation, strPrefix, nBank, nBay, nLevel);
    }
    else
        ParseLocationNumbers(strLocation, nBank, nBay, nLevel);
}

// A location code of the case-packing stock commands, the 8-digit form without "-" among them;
// a cell text with fewer than three "-" (the "00-00-00" of an empty location) is read as a cell,
// not refused with the code's format box.
void ReadLocationCode(const std::string& strLocation, int& nBank, int& nBay, int& nLevel)
{
    if (strLocation.find('-') == std::string::npos)
    {
        std::string strPrefix;
        ParseLocationCode(strLocation, strPrefix, nBank, nBay, nLevel);
    }
    else
        ReadCell(strLocation, nBank, nBay, nLevel);
}

bool ResolveWithLocation(W& w, CMessage& line, CGLElement*& pDevice, std::string& strLocation)
{
    std::string strDevice;
    pDevice = nullptr;
    if (!w.ResolveDeviceOnFloor(line, pDevice, strDevice, strLocation, 0) || pDevice == nullptr)
        return false;
    return !w.TryInsertFloorMove(pDevice, &line);
}

// Nothing to do yet: the arrival runs again on the next sub-step.
int InstructionListManStockCommandsWait(int& nDone)
{
    nDone = 1;
    return W::STEP_END_TICK;
}

// A non-walking command: halted until the stock reports back, else over (the next line runs in
// the same call).
int HaltedOrDone(W& w, int& nStarted)
{
    nStarted = 1;
    return w.GetState() == W::ILM_STATE_HALT ? W::LINE_ACCEPTED : W::LINE_DONE;
}

// Back into the stock's cell; a load the cell merged into another leaves the model.
bool BackIntoCell(W& w, CGLStock& stock, CGLElement* pLoad, const int* c)
{
    int bMerged = 0;
    pLoad->SetParentLink(nullptr);
    if (!stock.AddBoxToLocation(pLoad, c[0], c[1], c[2], &bMerged))
        return false;
    if (bMerged != 0)
        if (CElementDocServices* pDoc = w.GetDocument())
            pDoc->RemoveElementLater(pLoad);
    return true;
}

// ---- Picks from a stock cell ----

// PICKUP_STOCK (and _WITH_TIME_LOG).
int StartPickupStock(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    std::string strLocation;
    if (!ResolveWithLocation(w, line, pDevice, strLocation))
        return W::LINE_FAILED;
    const bool bTimeLog = HasTimeLogSuffix(line.GetCommand());
    w.SetStatusText(TEXT_PICKED_COUNT, Written(line, "PickedCount"));
    w.SetRequestCount(w.GetArgInt(line, "RequestCount"));
    const std::string strType = w.GetArgString(line, "PickingType", 0);
    w.SetStatusText(W::TEXT_LOAD_STYLE, strType);
    w.SetStatusText(W::TEXT_TARGET_DEVICE, pDevice->GetName());
    if (!bTimeLog)
        line.SetStringParam("Device", pDevice->GetName());
    if (strType == "BARA_ON_PALLET" &&
        dynamic_cast<CGLPalletOfBara*>(w.GetCurrentWork()) == nullptr)
        return W::LINE_FAILED;
    int nBank = 0, nBay = 0, nLevel = 0;
    ParseLocationNumbers(strLocation, nBank, nBay, nLevel);
    w.StartMoveToDevice(1, &line, pDevice, {}, 1, nullptr, nBank, nBay, nLevel);
    if (bTimeLog)
        ArmTimeLog(w, line, 1, 37, {pDevice->GetName(), strLocation});
    return Started(nStarted);
}

// PICKUP_STOCK_EX1 (and _WITH_TIME_LOG): the picking parameters are kept for the arrival.
int StartPickupStockEx1(W& w, CMessage& line, int& nStarted)
{
    w.SetTargetDevice(nullptr);
    CGLElement* pDevice = nullptr;
    std::string strLocation;
    if (!ResolveWithLocation(w, line, pDevice, strLocation))
        return W::LINE_FAILED;
    w.SetStatusText(TEXT_PICKING_LIST, Written(line, "PickingInfoList"));
    w.SetStatusText(TEXT_RESULT_LIST, Written(line, "PickingResultList"));
    w.SetStatusText(TEXT_CHILD_BARCODE, w.GetArgString(line, "ToBarCode", 0));
    w.SetStatusText(W::TEXT_LOAD_STYLE, w.GetArgString(line, "PickingType", 0));
    w.SetToChildLevel(w.GetArgInt(line, "ToChildLevel"));
    float* pCase = w.GetCaseMeasures();
    pCase[0] = w.GetArgFloat(line, "CaseLength");
    pCase[1] = w.GetArgFloat(line, "CaseWidth");
    pCase[2] = w.GetArgFloat(line, "CaseHeight");
    w.SetStatusText(TEXT_CASE_TYPE, w.GetArgString(line, "CaseType", 0));
    float* pBara = w.GetBaraMeasures();
    pBara[0] = w.GetArgFloat(line, "BaraLength");
    pBara[1] = w.GetArgFloat(line, "BaraWidth");
    pBara[2] = w.GetArgFloat(line, "BaraHeight");
    w.SetStatusText(INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_BARCODE,
                    w.GetArgString(line, "ItemCaseID", 0));
    w.SetStatusText(TEXT_BF_RECORD, Written(line, "BFRecord"));
    w.SetStatusText(TEXT_MISSING_TYPE, w.GetArgString(line, "MissingType", 0));
    float* pItem = w.GetItemCaseMeasures();
    pItem[0] = w.GetArgFloat(line, "ItemCaseLength");
    pItem[1] = w.GetArgFloat(line, "ItemCaseWidth");
    pItem[2] = w.GetArgFloat(line, "ItemCaseHeight");
    w.SetWorkFlags(w.GetWorkFlags() | WORK_FLAG_STOCK_EX1);
    int nBank = 0, nBay = 0, nLevel = 0;
    ReadLocationCode(strLocation, nBank, nBay, nLevel);
    // The arrival looks the stock up by this name.
    w.SetStatusText(W::TEXT_TARGET_DEVICE, pDevice->GetName());
    if (HasTimeLogSuffix(line.GetCommand()))
    {
        ArmTimeLog(w, line, 1, 37, {pDevice->GetName(), strLocation});
        if (!w.GetStatusText(TEXT_EXTRA_LOG).empty())
            w.SetStatusText(TEXT_EXTRA_LOG, w.GetStatusText(TEXT_EXTRA_LOG) + "," +
                                                pDevice->GetName() + "," + strLocation);
    }
    w.StartMoveToDevice(1, &line, pDevice, {}, 1, nullptr, nBank, nBay, nLevel);
    return Started(nStarted);
}

// DELIVER_STOCK_EX1 (and _WITH_TIME_LOG): the delivery parameters are kept for the arrival.
int StartDeliverStockEx1(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    std::string strLocation;
    if (!ResolveWithLocation(w, line, pDevice, strLocation))
        return W::LINE_FAILED;
    w.SetStatusText(TEXT_DELIVER_LIST, Written(line, "DeliverInfoList"));
    w.SetStatusText(TEXT_CHILD_BARCODE, w.GetArgString(line, "FromBarCode", 0));
    w.SetStatusText(INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_BARCODE,
                    w.GetArgString(line, "PalletID", 0));
    w.SetStatusText(TEXT_DELIVER_TYPE, w.GetArgString(line, "DeliverType", 0));
    w.SetFromChildLevel(w.GetArgInt(line, "FromChildLevel"));
    float* pCase = w.GetCaseMeasures();
    pCase[0] = w.GetArgFloat(line, "CaseLength");
    pCase[1] = w.GetArgFloat(line, "CaseWidth");
    pCase[2] = w.GetArgFloat(line, "CaseHeight");
    w.SetStatusText(TEXT_CASE_TYPE, w.GetArgString(line, "CaseType", 0));
    float* pBara = w.GetBaraMeasures();
    pBara[0] = w.GetArgFloat(line, "BaraLength");
    pBara[1] = w.GetArgFloat(line, "BaraWidth");
    pBara[2] = w.GetArgFloat(line, "BaraHeight");
    if (w.GetCurrentWork() == nullptr)
        return W::LINE_FAILED;
    w.SetStatusText(W::TEXT_TARGET_DEVICE, pDevice->GetName());
    line.SetStringParam("Device", pDevice->GetName());
    int nBank = 0, nBay = 0, nLevel = 0;
    ReadLocationCode(strLocation, nBank, nBay, nLevel);
    // "00-00-00" at a stock: the stock chooses a free cell and keeps it for this delivery.
    ChooseFreeStockCell(pDevice, nBank, nBay, nLevel);
    if (HasTimeLogSuffix(line.GetCommand()))
        ArmTimeLog(w, line, 2, 36, {pDevice->GetName(), strLocation});
    w.StartMoveToDevice(1, &line, pDevice, {}, 1, nullptr, nBank, nBay, nLevel);
    return Started(nStarted);
}

// REPLENISH_SUPPLY (and _WITH_TIME_LOG).
int StartReplenishSupply(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    std::string strLocation, strDevice;
    if (!w.ResolveDeviceOnFloor(line, pDevice, strDevice, strLocation, 0) || pDevice == nullptr)
        return W::LINE_FAILED;
    auto* pStock = dynamic_cast<CGLStock*>(pDevice);
    if (pStock == nullptr ||
        (dynamic_cast<CGLDandumiStock*>(pDevice) != nullptr && w.GetHeldLoad() != nullptr))
        return W::LINE_FAILED;
    if (w.TryInsertFloorMove(pDevice, &line))
        return W::LINE_FAILED;
    w.SetStatusText(INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_PRODUCT,
                    w.GetArgString(line, "ProductCode", 0));
    int nBank = 0, nBay = 0, nLevel = 0;
    std::string strLogLocation = strLocation;
    ReadCell(strLocation, nBank, nBay, nLevel);
    if (W::CountLocationDashes(strLocation) < 3)
    {
        // Stocks named "STOCKnn" log the stock's number in front of the cell; the name's length
        // is that of its code-page bytes, in which a double-byte number is two.
        const std::string& strName = pDevice->GetName();
        if (strName.starts_with("STOCK") && CodePageLength(strName) == 7)
            strLogLocation = CodePageMid(strName, 5, 2) + "-" + strLocation;
    }
    w.StartWorkTimer(1, w.GetArgFloat(line, "Time"));
    w.ClearStepFlags(W::STEP_FLAG_LEAVE | W::STEP_FLAG_APPROACH);
    if (HasTimeLogSuffix(line.GetCommand()))
    {
        std::string strLog1 = w.GetStatusText(34), strLog2 = w.GetStatusText(35);
        AppendLogFields2(strLog1, strLog2, pDevice->GetName(), strLogLocation);
        w.SetStatusText(34, std::move(strLog1));
        w.SetStatusText(35, std::move(strLog2));
        w.SetTimeLogLine(37, line,
                         {pDevice->GetName(), strLogLocation,
                          w.GetStatusText(INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_PRODUCT)});
    }
    w.SetStatusText(W::TEXT_TARGET_DEVICE, pDevice->GetName());
    w.StartMoveToDevice(1, &line, pDevice, {}, 1, nullptr, nBank, nBay, nLevel);
    w.SetRequestCount(1);
    return Started(nStarted);
}

// ---- Requests to stocks (no walk) ----

int StartRemoveEmptyPallet(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    std::string strLocation, strDevice;
    if (!w.ResolveDeviceOnFloor(line, pDevice, strDevice, strLocation, 0) || pDevice == nullptr)
        return W::LINE_FAILED;
    int nBank = 0, nBay = 0, nLevel = 0;
    ParseLocationNumbers(strLocation, nBank, nBay, nLevel);
    const bool bReport = w.GetArgBool(line, "ReportFlag");
    auto* pStock = dynamic_cast<CGLStock*>(pDevice);
    if (pStock == nullptr)
        return W::LINE_FAILED;
    w.SetState(bReport ? W::ILM_STATE_HALT : W::ILM_STATE_IDLE);
    pStock->RequestEmptyPalletRemoval(nBank, nBay, nLevel, bReport ? 1 : 0, w.GetName());
    return HaltedOrDone(w, nStarted);
}

// The cell of a "%d-%d-%d" location; false when it is not one.
bool ReadShortCell(const std::string& strLocation, int& nBank, int& nBay, int& nLevel)
{
    return std::sscanf(strLocation.c_str(), "%d-%d-%d", &nBank, &nBay, &nLevel) == 3;
}

int StartRequestReplenishSupply(W& w, CMessage& line, int& nStarted)
{
    auto* pStock = dynamic_cast<CGLDandumiStock*>(
        InstructionListManStockCommandsFindNamed(w, w.GetArgString(line, "Device", 0)));
    if (pStock == nullptr)
        return W::LINE_FAILED;
    int nBank = 0, nBay = 0, nLevel = 0;
    ReadShortCell(w.GetArgString(line, "Location", 0), nBank, nBay, nLevel);
    const bool bReport = w.GetArgBool(line, "ReportFlag");
    w.SetState(bReport ? W::ILM_STATE_HALT : W::ILM_STATE_IDLE);
    if (!pStock->RequestReplenishSupply(nBank, nBay, nLevel, bReport ? 1 : 0, w.GetName()) &&
        bReport)
    {
        // A request the stock did not take is never reported back: the worker would wait
        // for ever, so it goes on at once.
        w.SetState(W::ILM_STATE_IDLE);
    }
    return HaltedOrDone(w, nStarted);
}

int StartRequestReportStock(W& w, CMessage& line, int& nStarted)
{
    auto* pStock = dynamic_cast<CGLDandumiStock*>(
        InstructionListManStockCommandsFindNamed(w, w.GetArgString(line, "Device", 0)));
    if (pStock == nullptr)
        return W::LINE_FAILED;
    int nBank = 0, nBay = 0, nLevel = 0;
    ReadShortCell(w.GetArgString(line, "Location", 0), nBank, nBay, nLevel);
    const std::string strState = w.GetArgString(line, "ReportState", 0);
    w.SetState(W::ILM_STATE_HALT);
    // A stock that cannot take the report wakes the worker at once.
    pStock->ReportStockState(nBank, nBay, nLevel, strState, w.GetName());
    return HaltedOrDone(w, nStarted);
}

// ---- The sorter terminal and the lifter ----

int StartRaiseStopper(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    auto* pTerminal = dynamic_cast<CGLQUVTerminal*>(pDevice);
    if (pTerminal == nullptr)
        return W::LINE_FAILED;
    if (w.GetArgBool(line, "WorkCheck"))
        w.SetWorkFlags(w.GetWorkFlags() | WORK_FLAG_WORK_CHECK);
    else
        w.SetWorkFlags(w.GetWorkFlags() & ~WORK_FLAG_WORK_CHECK);
    if (w.GetArgBool(line, "Cancel"))
    {
        pTerminal->CancelStopperRaise();
        w.SetState(W::ILM_STATE_IDLE);
        nStarted = 1;
        return W::LINE_DONE;
    }
    w.StartWorkTimer(2, w.GetArgFloat(line, "Time"));
    w.ClearStepFlags(W::STEP_FLAG_LEAVE | W::STEP_FLAG_APPROACH);
    if (HasTimeLogSuffix(line.GetCommand()))
        ArmTimeLog(w, line, 2, 37, {pDevice->GetName()});
    w.StartMoveToDevice(0, &line, pDevice, "INPOS", 0, nullptr, 0, 0, 0);
    return Started(nStarted);
}

int StartResetChuteFull(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice) || dynamic_cast<CGLQUVTerminal*>(pDevice) == nullptr)
        return W::LINE_FAILED;
    w.StartWorkTimer(2, w.GetArgFloat(line, "Time"));
    w.ClearStepFlags(W::STEP_FLAG_LEAVE | W::STEP_FLAG_APPROACH);
    if (HasTimeLogSuffix(line.GetCommand()))
        ArmTimeLog(w, line, 2, 36, {pDevice->GetName()});
    w.StartMoveToDevice(0, &line, pDevice, "INPOS", 0, nullptr, 0, 0, 0);
    return Started(nStarted);
}

// MOVE_LIFTER: the lifter is sent to the floor of a text such as "2F"; the worker goes on.
int StartMoveLifter(W& w, CMessage& line, int& nStarted)
{
    auto* pLifter = dynamic_cast<CGLLifter*>(
        InstructionListManStockCommandsFindNamed(w, w.GetArgString(line, "Device", 0)));
    if (pLifter == nullptr)
        return W::LINE_FAILED;
    std::string strFloor = w.GetArgString(line, "Floor", 0);
    if (strFloor.empty() || strFloor.back() != 'F')
        return W::LINE_FAILED;
    std::erase(strFloor, 'F');
    int nFloor = 0;
    // A floor text with no number before its "F" is refused with the box, not sent as floor 0.
    if (std::sscanf(strFloor.c_str(), "%d", &nFloor) != 1)
        return W::LINE_FAILED;
    pLifter->RequestFloor(nFloor);
    w.SetState(W::ILM_STATE_IDLE);
    return Started(nStarted); // the next line follows in the same sub-step
}

// ---- The pick at a depalletizing place ----

int StartPickupForDepalletizing(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    w.SetRequestCount(w.GetArgInt(line, "Count"));
    w.SetStatusText(W::TEXT_LOAD_STYLE, w.GetArgString(line, "Style", 0));
    w.SetBarCode(w.GetArgString(line, "Barcode", 0));
    w.SetStatusText(INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_PRODUCT,
                    w.GetArgString(line, "ProductID", 0));
    w.SetStatusText(INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_DEST_BARCODE,
                    w.GetArgString(line, "Extension", 0));
    w.StartMoveToDevice(0, &line, pDevice, "OUTPOS", 0, nullptr, 0, 0, 0);
    return Started(nStarted);
}

// The place of the device whose barcode is the worker's gives the pieces; fewer than asked for
// go back onto the place and the command is a process error.
int ArrivePickupForDepalletizing(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice = w.GetNamedDevice(); // it waits here: no look-up by name
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    CGLElement* pParent = pDevice->GetParentDevice();
    CGLElement* pPlace =
        pParent != nullptr ? pParent->FindLocationByBarCode(w.GetBarCode(), 1) : nullptr;
    if (pPlace == nullptr)
        return W::STEP_ERROR;
    int nTaken = 0;
    const std::string& strProduct =
        w.GetStatusText(INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_PRODUCT);
    const std::string& strStyle = w.GetStatusText(W::TEXT_LOAD_STYLE);
    // A pallet of loose goods hands out a carton of its own (the style limits it to an outer or
    // inner unit); any other place splits the pieces off the loads it carries.
    auto* pLoose = dynamic_cast<CGLPalletOfBara*>(pPlace);
    CGLElement* pLoad =
        pLoose != nullptr
            ? pLoose->TakeCartonOfProduct(strProduct, strStyle, w.GetRequestCount(), nTaken)
            : pPlace->SplitOffCarton(strProduct, {}, GetPackUnitCode(strStyle), w.GetRequestCount(),
                                     nTaken);
    if (pLoad == nullptr)
        return W::STEP_ERROR;
    if (nTaken < w.GetRequestCount())
    {
        w.ReturnLoadTo(pPlace, pLoad);
        return W::STEP_ERROR;
    }
    if (w.AddBox(pLoad) != 0)
        w.SetState(W::ILM_STATE_LEAVE);
    else
        w.ReturnLoadTo(pPlace, pLoad); // the worker takes it on the next try
    nDone = 1;
    return W::STEP_CONTINUE;
}

// ---- Arrivals of the stock picks ----

// PICKUP_STOCK: loose goods ("BARA") to the worker, onto the carried pallet of loose goods
// ("BARA_ON_PALLET"), or the cell's whole load; the count the stock gave goes into the
// PickedCount variable, and the command is over whether or not something came.
int ArrivePickupStock(W& w, float& /*fTime*/, int& nDone)
{
    auto* pStock = CachedCast<CGLStock>(w.GetTargetDevice());
    if (pStock == nullptr)
        return W::STEP_ERROR;
    const std::string& strType = w.GetStatusText(W::TEXT_LOAD_STYLE);
    const int* c = w.GetWorkCell();
    int nTaken = 0;
    if (strType == "BARA" || strType == "BARA_ON_PALLET")
    {
        auto* pPallet = dynamic_cast<CGLPalletOfBara*>(w.GetCurrentWork());
        if (strType == "BARA_ON_PALLET" && pPallet == nullptr)
            return W::STEP_ERROR;
        CGLElement* pLoad =
            pStock->PickProductFromCell(c[0], c[1], c[2], {}, {}, w.GetRequestCount(), &nTaken);
        if (pLoad != nullptr)
        {
            const bool bTaken = pPallet != nullptr && strType == "BARA_ON_PALLET"
                                    ? pPallet->AddBox(pLoad) != 0
                                    : w.AddBox(pLoad) != 0;
            if (!bTaken)
            {
                // Nothing the worker cannot take is lost: it goes back into the cell.
                if (!BackIntoCell(w, *pStock, pLoad, c))
                    w.KeepLoad(pLoad);
                nTaken = 0;
            }
            else // only pieces the worker took count as picked: an empty cell gave none
                w.AddDeliveredCount(w.GetRequestCount());
        }
    }
    else if (CGLElement* pLoad = pStock->TakeLoadFromCell(c[0], c[1], c[2]))
    {
        pLoad->SetParentLink(nullptr);
        if (w.AddBox(pLoad) == 0 && !BackIntoCell(w, *pStock, pLoad, c))
            w.KeepLoad(pLoad);
    }
    const std::string& strVariable = w.GetStatusText(TEXT_PICKED_COUNT);
    if (!strVariable.empty())
        w.GetVariables().SetInt(strVariable, nTaken);
    return Leave(w, nDone);
}

// PICKUP_STOCK_EX1 (and _WITH_TIME_LOG): the records of the picking-list variable are picked
// from the cell; the results go into a new list under the result variable, and the picked
// pieces are packed into cases and loose pieces of the receiver (ToChildLevel, ToBarCode) by
// the case type; a carrier form first has the job manager make the carriers. The replenishment
// requests the pick made are dropped once sent.
int ArrivePickupStockEx1(W& w, float& fTime, int& nDone)
{
    auto* pStock = dynamic_cast<CGLStock*>(w.GetNamedDevice());
    if (pStock == nullptr)
        return W::STEP_ERROR;
    const std::string& strType = w.GetStatusText(W::TEXT_LOAD_STYLE);
    int nCarriers = 0;
    const int nCarrierMode = CarrierFormOf(strType, nCarriers);
    // Any load at the level is a carrier: looked for by ToBarCode, the "UNKNOWN" most lines
    // write would find none and have new carriers made on every pick.
    if (nCarrierMode >= 0 && w.FindWork(w.GetToChildLevel(), std::string(), 0, 0) == nullptr)
        w.AskManagerForCarriers(nCarrierMode, nCarriers);
    if (strType != "BARA" && nCarrierMode < 0)
        return W::STEP_ERROR;
    const auto* pList =
        dynamic_cast<const CObList*>(w.GetVariables().GetList(w.GetStatusText(TEXT_PICKING_LIST)));
    if (pList == nullptr)
        return W::STEP_ERROR;
    auto* pResults = new CObList;
    CElementList picked;
    CObList requests;
    int nShortage = 0;
    PickFromStockRecords(w, *pStock, fTime, *pList, picked, *pResults, nShortage, requests);
    std::vector<CGLBoxOfCarton*> cartons;
    for (CGLElement* pLoad : picked)
    {
        pLoad->SetParentLink(nullptr);
        if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
            cartons.push_back(pCarton);
        else if (w.AddBox(pLoad) == 0)
            w.KeepLoad(pLoad); // a carrier full to the top: the worker keeps the load
    }
    SCasePacking packing;
    packing.nReceiverLevel = w.GetToChildLevel();
    packing.strReceiverKey = w.GetStatusText(TEXT_CHILD_BARCODE);
    packing.strCaseType = w.GetStatusText(TEXT_CASE_TYPE);
    packing.strItemCaseBarCode = w.GetStatusText(INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_BARCODE);
    for (int i = 0; i < 3; ++i)
    {
        packing.afItemCaseSize[i] = w.GetItemCaseMeasures()[i];
        packing.afCaseSize[i] = w.GetCaseMeasures()[i];
        packing.afPieceSize[i] = w.GetBaraMeasures()[i];
    }
    // With a request record the pieces are numbered on from the count it still asks for, and
    // carry its case ID as their destination pallet.
    if (const auto* pRecord =
            dynamic_cast<const CStringArray*>(w.GetVariables().GetList(w.GetStatusText(16))))
    {
        packing.nBase = w.GetStockPickCount();
        const int nColumn = !w.GetIndexTable().empty() ? w.GetIndexTable()[0] : 0;
        if (nColumn >= 0 && static_cast<std::size_t>(nColumn) < pRecord->m_aTexts.size())
            packing.strBaseDestPallet = pRecord->m_aTexts[nColumn];
    }
    // The pick makes missing pieces inside the picked cartons, so there is no list of generated
    // pieces to hand to the receiver first.
    PackPickedCartons(w, packing, cartons, *pResults);
    // Cartons no receiver took stay with the worker.
    for (CGLBoxOfCarton* pCarton : cartons)
        if (pCarton->GetParentDevice() == nullptr && w.AddBox(pCarton) == 0)
            w.KeepLoad(pCarton);
    if (!w.GetStatusText(TEXT_RESULT_LIST).empty())
        w.SetListVariable(w.GetStatusText(TEXT_RESULT_LIST), pResults);
    else
        CParametersOfILM::DeleteListObject(pResults);
    for (std::size_t i = 0; i < requests.GetCount(); ++i)
        delete requests.GetAt(i);
    requests.RemoveAll();
    return Leave(w, nDone);
}

// ---- Product pick-ups ----

// The walk and timer of PICKUP_LOCATION2 and PICKUP_FROM_IOSECTION: the product, pack unit and
// receiver of the line.
void KeepProductPick(W& w, const CMessage& line, const std::string& strReceiverSlotText,
                     int nReceiverSlot)
{
    w.SetRequestCount(w.GetArgInt(line, "Count"));
    w.SetStatusText(W::TEXT_LOAD_STYLE, w.GetArgString(line, "Style", 0));
    w.SetStatusText(INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_PRODUCT,
                    w.GetArgString(line, "Product", 0));
    w.SetStatusText(nReceiverSlot, strReceiverSlotText);
    const int nLevel = w.GetArgInt(line, "Level");
    w.SetToChildLevel(nLevel < 2 ? 0 : nLevel);
    w.SetPackUnit(GetPackUnitCode(w.GetStatusText(W::TEXT_LOAD_STYLE)));
    w.StartWorkTimer(
        1, ProductTime(w, w.GetStatusText(INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_PRODUCT),
                       w.GetPackUnit()));
}

// The pending log fields and log line (text slot 37) of a product pick-up's time-log form;
// the timer is the product master's, already armed.
void ProductTimeLog(W& w, const CMessage& line, std::initializer_list<std::string> fields)
{
    w.ClearStepFlags(W::STEP_FLAG_LEAVE | W::STEP_FLAG_APPROACH);
    w.AppendToPendingLogs(fields);
    w.SetTimeLogLine(37, line, fields);
}

// PICKUP_LOCATION_WITH_TIME_LOG and PICKUP_LOCATION_WITH_LABELING.
int StartPickupLocationLogged(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    std::string strLocation;
    if (!ResolveWithLocation(w, line, pDevice, strLocation))
        return W::LINE_FAILED;
    w.SetRequestCount(w.GetArgInt(line, "Count"));
    w.SetStatusText(W::TEXT_TARGET_DEVICE, pDevice->GetName());
    w.SetStatusText(INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_DEST_BARCODE,
                    w.GetArgString(line, "DestID", 0));
    int nBank = 0, nBay = 0, nLevel = 0;
    ReadCell(strLocation, nBank, nBay, nLevel);
    w.StartMoveToDevice(1, &line, pDevice, {}, 1, nullptr, nBank, nBay, nLevel);
    ArmTimeLog(w, line, 1, 37, {pDevice->GetName(), strLocation});
    return Started(nStarted);
}

// PICKUP_LOCATION_WITH_LABELING: one load of the cell, labelled with the destination and its
// own name, among the carried loads; the worker waits while the cell gives none.
// One take-product request for the kept count at the worker's cell; the load takes the kept
// destination, and with bLabel its own name as bar code.
int PickupProductsAtCell(W& w, const std::string& strProduct, const std::string& strKind,
                         bool bLabel, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    const int* c = w.GetWorkCell();
    auto* pStock = dynamic_cast<CGLStock*>(pDevice);
    int nTaken = 0;
    CGLElement* pLoad = pStock != nullptr
                            ? pStock->PickProductFromCell(c[0], c[1], c[2], strProduct, strKind,
                                                          w.GetRequestCount(), &nTaken)
                            : pDevice->QueryCellObject(c[0], c[1], c[2]);
    if (pLoad == nullptr)
        return InstructionListManStockCommandsWait(nDone);
    // The kept DestID is the load's destination, an empty one as well.
    pLoad->SetDestination(w.GetStatusText(INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_DEST_BARCODE));
    if (bLabel)
        pLoad->SetBarCode(pLoad->GetName());
    pLoad->SetParentLink(nullptr);
    // Taken like every other load, with the worker's load settings; one the worker cannot take
    // goes back into the cell.
    if (w.AddBox(pLoad) == 0)
    {
        if (pStock == nullptr)
            pLoad->SetParentLink(pDevice); // never taken out of the device's cell
        else if (!BackIntoCell(w, *pStock, pLoad, c))
            w.KeepLoad(pLoad);
        return InstructionListManStockCommandsWait(nDone);
    }
    w.AddDeliveredCount(w.GetRequestCount());
    w.TraceArrival();
    return Leave(w, nDone);
}

int ArrivePickupLocationLabeling(W& w, float& /*fTime*/, int& nDone)
{
    return PickupProductsAtCell(w, {}, {}, true, nDone);
}

// PICKUP_PRODUCTS_FROM_LOCATION has no first phase of its own: loose pieces of the kept product.
int ArrivePickupProductsFromLocation(W& w, float& /*fTime*/, int& nDone)
{
    return PickupProductsAtCell(
        w, w.GetStatusText(INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_PRODUCT), "Bara", false, nDone);
}

// PICKUP_LOCATION2 (and _WITH_TIME_LOG).
int StartPickupLocation2(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    std::string strLocation;
    if (!ResolveWithLocation(w, line, pDevice, strLocation))
        return W::LINE_FAILED;
    KeepProductPick(w, line, w.GetArgString(line, "DestBarcode", 0),
                    INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_BARCODE);
    if (HasTimeLogSuffix(line.GetCommand()))
        ProductTimeLog(w, line, {pDevice->GetName(), strLocation});
    int nBank = 0, nBay = 0, nLevel = 0;
    ParseLocationNumbers(strLocation, nBank, nBay, nLevel);
    w.StartMoveToDevice(1, &line, pDevice, {}, 1, nullptr, nBank, nBay, nLevel);
    return Started(nStarted);
}

// The order line the XMLData variable (named as written) holds; none when it holds none.
std::unique_ptr<CObject> OrderOfLine(W& w, const CMessage& line)
{
    const auto* pOrder =
        dynamic_cast<const COrderData*>(w.GetVariables().GetList(line.GetStringParam("XMLData")));
    if (pOrder == nullptr)
        return {};
    return std::make_unique<COrderData>(*pOrder);
}

const COrderData* InstructionListManStockCommandsCurrentOrder(const W& w)
{
    return dynamic_cast<const COrderData*>(w.GetOrderRecord());
}

// PICKUP_XML and PICKUP_XML_FROM_IOSECTION (and _WITH_TIME_LOG).
int StartPickupXml(W& w, CMessage& line, int& nStarted)
{
    std::unique_ptr<CObject> pOrder = OrderOfLine(w, line);
    if (!pOrder)
        return W::LINE_FAILED;
    w.SetOrderRecord(std::move(pOrder));
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    if (line.GetCommand().starts_with("PICKUP_XML_FROM_IOSECTION") &&
        dynamic_cast<CGLIOSection2*>(pDevice) == nullptr)
        return W::LINE_FAILED;
    const COrderData& order = *InstructionListManStockCommandsCurrentOrder(w);
    w.SetRequestCount(w.GetArgInt(line, "Count"));
    w.SetStatusText(INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_DEST_BARCODE,
                    w.GetArgString(line, "DestBarcode", 0));
    const int nLevel = w.GetArgInt(line, "Level");
    w.SetToChildLevel(nLevel < 2 ? 0 : nLevel);
    w.SetStatusText(INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_PRODUCT, order.m_strProductID);
    // The timer takes the order's own pack unit, the one the arrival picks in.
    w.SetPackUnit(order.m_nStyle >= 0 && order.m_nStyle <= 2 ? order.m_nStyle : 0);
    w.StartWorkTimer(1, ProductTime(w, order.m_strProductID, w.GetPackUnit()));
    if (HasTimeLogSuffix(line.GetCommand()))
        ProductTimeLog(w, line, {pDevice->GetName()});
    w.StartMoveToDevice(0, &line, pDevice, "OUTPOS", 0, nullptr, 0, 0, 0);
    return Started(nStarted);
}

// PICKUP_FROM_IOSECTION (and _WITH_TIME_LOG).
int StartPickupFromIOSection(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice) || dynamic_cast<CGLIOSection2*>(pDevice) == nullptr)
        return W::LINE_FAILED;
    KeepProductPick(w, line, w.GetArgString(line, "BarCode", 0),
                    INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_BARCODE);
    w.SetStatusText(INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_DEST_BARCODE,
                    w.GetArgString(line, "DestBarcode", 0));
    if (HasTimeLogSuffix(line.GetCommand()))
        ProductTimeLog(w, line, {pDevice->GetName()});
    w.StartMoveToDevice(0, &line, pDevice, "OUTPOS", 0, nullptr, 0, 0, 0);
    return Started(nStarted);
}

// Where a product pick came from, so that a load no receiver takes goes back there.
struct SPickSource
{
    CGLElement* pDevice = nullptr;
    int nBank = 0, nBay = 0, nLevel = 0;
    bool bCell = false;
};

void ReturnToSource(W& w, CGLElement* pLoad, const SPickSource& source)
{
    pLoad->SetParentLink(nullptr);
    bool bBack = false;
    if (source.bCell)
    {
        const int c[3] = {source.nBank, source.nBay, source.nLevel};
        if (auto* pStock = dynamic_cast<CGLStock*>(source.pDevice))
            bBack = BackIntoCell(w, *pStock, pLoad, c);
    }
    else
        bBack = source.pDevice->AddBox(pLoad) != 0;
    // A source that will not take it back: the worker keeps it rather than lose it.
    if (!bBack)
        w.KeepLoad(pLoad);
}

// The common end of the product pick-ups: the load set up and handed to the receiver (the
// carried load of the barcode at the to-child level). nWhole: the source gave the whole
// request. No receiver (614) or a refusing one (613): the load goes back into its source and
// the command ends in a process error.
int PlacePickedLoad(W& w, CGLElement* pLoad, const SPickSource& source, int nBarcodeSlot,
                    bool bOrder, bool bWhole, int nPieces, int& nDone)
{
    w.ApplyPrePickingSettings(pLoad);
    const std::string& strAttribute = w.GetStatusText(W::TEXT_PREPICK_MEMO_KEY);
    if (!strAttribute.empty())
    {
        std::string strValue = w.GetStatusText(W::TEXT_PREPICK_MEMO_VALUE);
        pLoad->GetAttributeValue(1, strAttribute, strValue);
    }
    // The order goes onto any load; the pack unit only onto a carton.
    if (bOrder)
    {
        if (const COrderData* pOrder = InstructionListManStockCommandsCurrentOrder(w))
            W::ApplyOrderToLoad(pLoad, *pOrder);
    }
    else if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
        pCarton->SetPackUnitKind(w.GetPackUnit());
    w.StorePickupInformation(pLoad);
    w.ApplyPickupSettings(pLoad);
    CGLElement* pReceiver = w.FindWork(w.GetToChildLevel(), w.GetStatusText(nBarcodeSlot), 0, 0);
    if (pReceiver == nullptr)
    {
        ReportDeviceMessage(&w, 1, 1, "%s", LoadResourceString(614).c_str());
        ReturnToSource(w, pLoad, source);
        return W::STEP_ERROR;
    }
    pLoad->SetParentLink(nullptr);
    if (pReceiver->AddBox(pLoad) == 0)
    {
        ReportDeviceMessage(&w, 1, 1, "%s", LoadResourceString(613).c_str());
        ReturnToSource(w, pLoad, source);
        return W::STEP_ERROR;
    }
    // Counted once the receiver holds it: a pick put back into its source was never delivered.
    // A part of the request counts the pieces it took, not the whole request: the rest is
    // requested again and counted when it is picked.
    w.AddDeliveredCount(bWhole ? w.GetRequestCount() : nPieces);
    nDone = 1;
    if (bWhole)
        w.SetState(W::ILM_STATE_LEAVE);
    else
    {
        // The rest is picked in the next sub-step: a worker that took the part itself (and so
        // was sent on its way) stays at the device.
        w.SetRequestCount(w.GetRequestCount() - nPieces);
        w.SetState(W::ILM_STATE_ARRIVED);
    }
    return bWhole ? W::STEP_CONTINUE : W::STEP_END_TICK;
}

// PICKUP_LOCATION2: the stock's cell in work gives the product. The product picks take the
// element text slot 44 names as the target device, resolved with that name at the start: the
// arrival runs every sub-step while it waits, so it looks up no name.
int ArrivePickupLocation2(W& w, float& /*fTime*/, int& nDone)
{
    auto* pStock = CachedCast<CGLStock>(w.GetTargetDevice());
    if (pStock == nullptr)
        return W::STEP_ERROR;
    const int* c = w.GetWorkCell();
    int nTaken = 0;
    CGLElement* pLoad = pStock->PickQuantityFromCell(
        c[0], c[1], c[2], w.GetStatusText(INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_PRODUCT), {},
        w.GetRequestCount(), &nTaken, 0);
    if (pLoad == nullptr)
        return InstructionListManStockCommandsWait(nDone);
    SPickSource source{pStock, c[0], c[1], c[2], true};
    return PlacePickedLoad(w, pLoad, source, INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_BARCODE,
                           false, true, nTaken, nDone);
}

// PICKUP_XML and PICKUP_XML_FROM_IOSECTION: the device gives the order's product; a part of
// the request leaves the rest for the next sub-step. bSection: the device must be an IO
// section (each form has its own handler, so the waiting arrival never reads its keyword).
int PickOrderProduct(W& w, bool bSection, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    const COrderData* pOrder = InstructionListManStockCommandsCurrentOrder(w);
    if (pDevice == nullptr || pOrder == nullptr)
        return W::STEP_ERROR;
    if (bSection && dynamic_cast<CGLIOSection2*>(pDevice) == nullptr)
        return W::STEP_ERROR;
    int nTaken = 0;
    CGLElement* pLoad = pDevice->SplitOffCarton(pOrder->m_strProductID, pOrder->m_strProductIDExt,
                                                w.GetPackUnit(), w.GetRequestCount(), nTaken);
    if (pLoad == nullptr)
        return InstructionListManStockCommandsWait(nDone);
    SPickSource source{pDevice};
    return PlacePickedLoad(w, pLoad, source, INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_DEST_BARCODE,
                           true, nTaken >= w.GetRequestCount(), nTaken, nDone);
}

int ArrivePickupXml(W& w, float& /*fTime*/, int& nDone)
{
    return PickOrderProduct(w, false, nDone);
}

int ArrivePickupXmlFromIOSection(W& w, float& /*fTime*/, int& nDone)
{
    return PickOrderProduct(w, true, nDone);
}

// PICKUP_FROM_IOSECTION: the section's load of the barcode gives the product while the
// section is ready.
int ArrivePickupFromIOSection(W& w, float& /*fTime*/, int& nDone)
{
    auto* pSection = dynamic_cast<CGLIOSection2*>(w.GetTargetDevice());
    if (pSection == nullptr)
        return W::STEP_ERROR;
    int nTaken = 0;
    CGLElement* pLoad = pSection->PickFromHeldLoad(
        w.GetStatusText(INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_BARCODE),
        w.GetStatusText(INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_PRODUCT), w.GetPackUnit(),
        w.GetRequestCount(), nTaken);
    if (pLoad == nullptr)
        return InstructionListManStockCommandsWait(nDone);
    CGLElement* pHolder = pSection->FindLocationByBarCode(
        w.GetStatusText(INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_BARCODE), 0);
    SPickSource source{pHolder != nullptr ? pHolder : pSection};
    return PlacePickedLoad(w, pLoad, source, INSTRUCTION_LIST_MAN_STOCK_COMMANDS_TEXT_DEST_BARCODE,
                           false, true, nTaken, nDone);
}
} // namespace

void AddStockCommandStartRows(CWorkerStartTable& t)
{
    t["PICKUP_STOCK"] = &StartPickupStock;
    t["PICKUP_STOCK_WITH_TIME_LOG"] = &StartPickupStock;
    t["PICKUP_STOCK_EX1"] = &StartPickupStockEx1;
    t["PICKUP_STOCK_EX1_WITH_TIME_LOG"] = &StartPickupStockEx1;
    t["DELIVER_STOCK_EX1"] = &StartDeliverStockEx1;
    t["DELIVER_STOCK_EX1_WITH_TIME_LOG"] = &StartDeliverStockEx1;
    t["DELIVER_CHILD2"] = &StartDeliverChild2;
    t["DELIVER_CHILD2_WITH_TIME_LOG"] = &StartDeliverChild2;
    t["REPLENISH_SUPPLY"] = &StartReplenishSupply;
    t["REPLENISH_SUPPLY_WITH_TIME_LOG"] = &StartReplenishSupply;
    t["REMOVE_EMPTY_PALLET"] = &StartRemoveEmptyPallet;
    t["REQUEST_REPLENISH_SUPPLY"] = &StartRequestReplenishSupply;
    t["REQUEST_REPORT_STOCK"] = &StartRequestReportStock;
    t["RAISE_STOPPER"] = &StartRaiseStopper;
    t["RAISE_STOPPER_WITH_TIME_LOG"] = &StartRaiseStopper;
    t["RESET_CHUTE_FULL"] = &StartResetChuteFull;
    t["RESET_CHUTE_FULL_WITH_TIME_LOG"] = &StartResetChuteFull;
    t["MOVE_LIFTER"] = &StartMoveLifter;
    t["PICKUP_FOR_DEPALLETIZING"] = &StartPickupForDepalletizing;
    t["PICKUP_LOCATION_WITH_TIME_LOG"] = &StartPickupLocationLogged;
    t["PICKUP_LOCATION_WITH_LABELING"] = &StartPickupLocationLogged;
    t["PICKUP_LOCATION2"] = &StartPickupLocation2;
    t["PICKUP_LOCATION2_WITH_TIME_LOG"] = &StartPickupLocation2;
    for (const char* psz : {"PICKUP_XML", "PICKUP_XML_WITH_TIME_LOG", "PICKUP_XML_FROM_IOSECTION",
                            "PICKUP_XML_FROM_IOSECTION_WITH_TIME_LOG"})
        t[psz] = &StartPickupXml;
    t["PICKUP_FROM_IOSECTION"] = &StartPickupFromIOSection;
    t["PICKUP_FROM_IOSECTION_WITH_TIME_LOG"] = &StartPickupFromIOSection;
}

void AddStockCommandArrivalRows(CWorkerArrivalTable& t)
{
    t["PICKUP_FOR_DEPALLETIZING"] = &ArrivePickupForDepalletizing;
    t["PICKUP_STOCK"] = &ArrivePickupStock;
    t["PICKUP_STOCK_WITH_TIME_LOG"] = &ArrivePickupStock;
    t["PICKUP_STOCK_EX1"] = &ArrivePickupStockEx1;
    t["PICKUP_STOCK_EX1_WITH_TIME_LOG"] = &ArrivePickupStockEx1;
    t["DELIVER_STOCK_EX1"] = &ArriveDeliverStockEx1;
    t["DELIVER_STOCK_EX1_WITH_TIME_LOG"] = &ArriveDeliverStockEx1;
    t["DELIVER_CHILD2"] = &ArriveDeliverChild2;
    t["DELIVER_CHILD2_WITH_TIME_LOG"] = &ArriveDeliverChild2;
    t["PICKUP_LOCATION_WITH_LABELING"] = &ArrivePickupLocationLabeling;
    t["PICKUP_PRODUCTS_FROM_LOCATION"] = &ArrivePickupProductsFromLocation;
    t["PICKUP_PRODUCTS_FROM_LOCATION_WITH_TIME_LOG"] = &ArrivePickupProductsFromLocation;
    t["PICKUP_LOCATION2"] = &ArrivePickupLocation2;
    t["PICKUP_LOCATION2_WITH_TIME_LOG"] = &ArrivePickupLocation2;
    t["PICKUP_XML"] = &ArrivePickupXml;
    t["PICKUP_XML_WITH_TIME_LOG"] = &ArrivePickupXml;
    t["PICKUP_XML_FROM_IOSECTION"] = &ArrivePickupXmlFromIOSection;
    t["PICKUP_XML_FROM_IOSECTION_WITH_TIME_LOG"] = &ArrivePickupXmlFromIOSection;
    t["PICKUP_FROM_IOSECTION"] = &ArrivePickupFromIOSection;
    t["PICKUP_FROM_IOSECTION_WITH_TIME_LOG"] = &ArrivePickupFromIOSection;
}
