// Locations: cells of stocks addressed by bank, bay and level, the loads stored there, and the
// anchors and floors around the worker.
#include "control/jobs/GLShippingMgr.h"
#include "devices/cranes/GLCrane.h"
#include "devices/storage/GLKarioki.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockPalletManager.h"
#include "devices/vehicles/GLAnchorPoint.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementRegistryServices.h"
#include "instructions/CommandHandlers.h"
#include "kernel/DeviceMessage.h"
#include "kernel/Message.h"
#include "kernel/TextFunctions.h"
#include "platform/Messages.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"

#include "platform/Safeguards.h"

namespace
{
// The text of this resource is used as a format string with the refused keyword as its one
// argument.
constexpr unsigned IDS_NOT_SUPPORTED_COMMAND = 388;
constexpr unsigned IDS_NO_DESTINATION = 618;
// This text is also a format string, filled with the device name, so an edited resource must not
// ask for more than that one text argument. IDS_NO_DESTINATION is printed through "%s" and has no
// such limit.
constexpr unsigned IDS_NO_SUCH_DEVICE = 619;

std::string LocationCommandsArg(CGLInstructionListMan& worker, const CMessage& line,
                                const char* pszName)
{
    return worker.GetArgString(line, pszName, 0);
}

// Null for an empty or unknown name, which the callers have to check or pass through a cast.
CGLElement* FindByName(CGLInstructionListMan& worker, const std::string& strName)
{
    return FindElementNamed(worker, strName);
}

// Two digits are a minimum width, not a limit: 1, 12, 3 gives "01-12-03", and a bay of 112 is
// written in full.
std::string CellText(int nBank, int nBay, int nLevel)
{
    return qtext::Format("%02d-%02d-%02d", nBank, nBay, nLevel);
}

// The keyword selects the form. CONV_LOCATION splits the location into three number variables; the
// other keyword also reads a prefix and answers with a cell text and a stock name.
void ConvLocation(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strLocation = LocationCommandsArg(worker, line, "Location");
    if (strLocation.empty())
        FailCommand();
    int nBank = 0, nBay = 0, nLevel = 0;
    if (strKeyword == "CONV_LOCATION")
    {
        ParseLocationNumbers(strLocation, nBank, nBay, nLevel);
        worker.SetIntVariable(line, "Bank", nBank);
        worker.SetIntVariable(line, "Bay", nBay);
        worker.SetIntVariable(line, "Level", nLevel);
        return;
    }
    std::string strPrefix;
    // The stock name is built from the prefix: a code parsed as prefix "A", bank 1, bay 2, level 3
    // gives "01-02-03" and "STOCKA". An empty prefix gives plain "STOCK".
    ParseLocationCode(strLocation, strPrefix, nBank, nBay, nLevel);
    worker.SetStringVariable(line, "Loc", CellText(nBank, nBay, nLevel));
    worker.SetStringVariable(line, "Device", "STOCK" + strPrefix);
}

// Serves both directions for the cell stored in the current work itself; no stock is looked up, so
// the numbers are not compared with existing cells here.
void LocationOfCurrentWork(CInstructionCommandTable& table, const std::string& strKeyword,
                           CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pWork = worker.GetCurrentWork();
    if (pWork == nullptr)
        FailCommand();
    int nBank = 0, nBay = 0, nLevel = 0;
    // Every keyword that does not begin with "GET" is treated as a write, which matters when
    // another keyword is registered for this handler.
    if (strKeyword.starts_with("GET"))
    {
        pWork->GetLocation(&nBank, &nBay, &nLevel);
        worker.SetStringVariable(line, "Location", CellText(nBank, nBay, nLevel));
        worker.SetIntVariable(line, "Bank", nBank);
        worker.SetIntVariable(line, "Bay", nBay);
        worker.SetIntVariable(line, "Level", nLevel);
        return;
    }
    // A "Location" text takes precedence. The separate "Bank", "Bay" and "Level" arguments are
    // read only when it is empty and are not merged with it.
    const std::string strLocation = LocationCommandsArg(worker, line, "Location");
    if (!strLocation.empty())
    {
        ParseLocationNumbers(strLocation, nBank, nBay, nLevel);
    }
    else
    {
        nBank = worker.GetArgInt(line, "Bank");
        nBay = worker.GetArgInt(line, "Bay");
        nLevel = worker.GetArgInt(line, "Level");
    }
    pWork->SetLocation(nBank, nBay, nLevel);
}

} // namespace

// Writes one load field by name and returns false, leaving the load unchanged, when the name is
// unknown. Names are compared in lower case, so the caller has to lower them first, as
// LocationInfo does.
bool SetLoadField(CGLElement& load, const std::string& strField, const std::string& strValue)
{
    if (strField == "route")
        load.SetRoute(strValue);
    else if (strField == "destination")
        load.SetDestination(strValue);
    else if (strField == "barcode")
        load.SetBarCode(strValue);
    else if (strField == "assortcode")
        load.SetShiwakeCode(strValue);
    else if (strField == "batchid")
        load.SetBatchID(strValue);
    else if (strField == "bunkicode" || strField == "branchcode")
        load.SetBranchCode(strValue);
    else if (strField == "maxcount")
    {
        // The maximum count is stored in the load's carrier reference, which GetLoadField reads
        // back for the same name. A CBASEWork is also marked, to record that the count was set
        // explicitly.
        load.SetCarrierRef(LeadingInt(strValue));
        if (auto* pWork = dynamic_cast<CBASEWork*>(&load))
            pWork->MarkMaxCountSet();
    }
    else if (strField == "bank" || strField == "bay" || strField == "level")
    {
        // SetLocation takes all three numbers together, so the current ones are read first and the
        // two that are not being changed are written back.
        int nBank = 0, nBay = 0, nLevel = 0;
        load.GetLocation(&nBank, &nBay, &nLevel);
        // nTarget is a reference to one of the three locals, so the assignment below changes what
        // SetLocation receives. Setting "bay" to "7" on a load at 1-2-3 gives 1-7-3.
        int& nTarget = strField == "bank" ? nBank : strField == "bay" ? nBay : nLevel;
        nTarget = LeadingInt(strValue);
        load.SetLocation(nBank, nBay, nLevel);
    }
    else
        return false;
    return true;
}

// Reads one load field as text. For an unknown name it returns false and leaves strValue as it
// was, so the caller must test the result before using the text.
bool GetLoadField(CGLElement& load, const std::string& strField, std::string& strValue)
{
    int nBank = 0, nBay = 0, nLevel = 0;
    // Read once up front for the bank, bay and level branches; the other fields do not use it.
    load.GetLocation(&nBank, &nBay, &nLevel);
    if (strField == "route")
        strValue = load.GetRoute();
    else if (strField == "destination")
        strValue = load.GetDestination();
    else if (strField == "barcode")
        strValue = load.GetBarCode();
    else if (strField == "assortcode")
        strValue = load.GetShiwakeCode();
    else if (strField == "batchid")
        strValue = load.GetBatchID();
    else if (strField == "branchcode")
        strValue = load.GetBranchCode();
    else if (strField == "maxcount")
        strValue = std::to_string(load.GetCarrierRef());
    else if (strField == "bank")
        strValue = std::to_string(nBank);
    else if (strField == "bay")
        strValue = std::to_string(nBay);
    else if (strField == "level")
        strValue = std::to_string(nLevel);
    else
        return false;
    return true;
}

namespace
{
// The element and the cell of a line's "Device" and "Location", through the worker's device
// resolution: the element becomes the worker's target, and one on another floor first puts a
// stairway climb before the line. Fails the line when no element has the name.
struct SElementCell
{
    CGLElement* pElement = nullptr;
    int nBank = 0, nBay = 0, nLevel = 0;
};

SElementCell ResolveElementCellOnFloor(CGLInstructionListMan& worker, const CMessage& line)
{
    SElementCell cell;
    std::string strDevice, strLocation;
    // A resolution that succeeds without an element is treated as a failure too, so the returned
    // pElement is not null. The callers then only have to test its type.
    if (!worker.ResolveDeviceOnFloor(line, cell.pElement, strDevice, strLocation, 0) ||
        cell.pElement == nullptr)
        FailCommand();
    ParseLocationNumbers(strLocation, cell.nBank, cell.nBay, cell.nLevel);
    return cell;
}

} // namespace

// The shared name lookup behind the handlers. A worker without a document and an empty name both
// give null without a search, so "not found" has a single form for callers.
CGLElement* FindElementNamed(CGLInstructionListMan& worker, const std::string& strName)
{
    return worker.m_pDocument && !strName.empty() ? worker.m_pDocument->FindElementByName(strName)
                                                  : nullptr;
}

// For callers that cannot continue without the element: the line fails instead of returning null,
// so the reference can be used directly.
CGLElement& NamedElementOrFail(CGLInstructionListMan& worker, const std::string& strName)
{
    CGLElement* pElement = FindElementNamed(worker, strName);
    if (pElement == nullptr)
        FailCommand();
    return *pElement;
}

// Resolves the line's device through the worker and requires it to be a stock. bCellFirst does not
// change a successful result; it decides whether the location is parsed before or after the stock
// check, and so which problem shows up first.
SStockCell ResolveStockCellOnFloor(CGLInstructionListMan& worker, const CMessage& line,
                                   bool bCellFirst)
{
    CGLElement* pDevice = nullptr;
    std::string strDevice, strLocation;
    if (!worker.ResolveDeviceOnFloor(line, pDevice, strDevice, strLocation, 0))
        FailCommand();
    // The cast may leave the stock null here. The check is delayed so that the location can be
    // parsed in between when bCellFirst asks for it.
    SStockCell cell{dynamic_cast<CGLStock*>(pDevice)};
    if (bCellFirst)
        ParseLocationNumbers(strLocation, cell.nBank, cell.nBay, cell.nLevel);
    if (cell.pStock == nullptr)
        FailCommand();
    if (!bCellFirst)
        ParseLocationNumbers(strLocation, cell.nBank, cell.nBay, cell.nLevel);
    return cell;
}

// Resolves through the command table instead of the worker's floor-aware resolution, so a line
// without a device can still find its stock from the location's prefix. The final 0 turns off the
// search for a free cell.
SStockCell ResolveStockCell(CInstructionCommandTable& table, const CMessage& line)
{
    std::string strDevice, strLocation;
    if (!table.ResolveStockLocation(line, strDevice, strLocation, 0))
        FailCommand();
    // The stock and the location are checked before the cell is read from the location, so a
    // line that names no stock fails without a location-format message first.
    SStockCell cell{dynamic_cast<CGLStock*>(FindByName(table.GetWorker(), strDevice))};
    // The location needs its own check, because ResolveStockLocation accepts a named device with
    // an empty location when that device is not a stock-pallet manager.
    if (cell.pStock == nullptr || strLocation.empty())
        FailCommand();
    ParseLocationNumbers(strLocation, cell.nBank, cell.nBay, cell.nLevel);
    return cell;
}

namespace
{
// Reads or writes one named field of the loads in a cell. The device may be a crane, where "Index"
// plays no part, or a stock, where it picks a load counting from 1. The keyword's first letters
// give the direction.
void LocationInfo(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const SElementCell cell = ResolveElementCellOnFloor(worker, line);
    // Lowered because SetLoadField and GetLoadField compare with lower-case names; scripts may
    // thus write the field name in any case.
    const std::string strField = qtext::ToLower(LocationCommandsArg(worker, line, "Type"));
    const int nIndex = worker.GetArgInt(line, "Index");
    const bool bSet = strKeyword.starts_with("SET");
    std::string strValue;
    if (bSet)
        strValue = LocationCommandsArg(worker, line, "Value");
    // The crane branch returns on its own for both directions, so the code after it deals with
    // stocks alone.
    if (auto* pCrane = dynamic_cast<CGLCrane*>(cell.pElement))
    {
        // A crane holds at most one load in a cell: without one a write does nothing and a
        // read fails.
        CGLElement* pLoad = pCrane->FindRackPallet(cell.nBank, cell.nBay, cell.nLevel, 0);
        if (bSet)
        {
            if (pLoad != nullptr && !SetLoadField(*pLoad, strField, strValue))
                FailCommand();
            return;
        }
        if (pLoad == nullptr || !GetLoadField(*pLoad, strField, strValue))
            FailCommand();
        worker.SetStringVariable(line, "Value", strValue);
        return;
    }
    auto* pStock = dynamic_cast<CGLStock*>(cell.pElement);
    if (pStock == nullptr)
        FailCommand();
    // Null means that the stock has no such cell and fails the line. An existing but empty cell
    // goes on: a write then does nothing, and a read fails at the index check.
    CElementList* pLoads = pStock->FindCellList(cell.nBank, cell.nBay, cell.nLevel);
    if (pLoads == nullptr)
        FailCommand();
    if (bSet)
    {
        // Index 0 writes to every load in the cell, while Index 2 changes just the second, at
        // position 1. An index beyond the last load changes nothing and still succeeds.
        for (std::size_t i = 0; i < pLoads->size(); ++i)
            if ((nIndex == 0 || static_cast<int>(i) + 1 == nIndex) &&
                !SetLoadField(*(*pLoads)[i], strField, strValue))
                FailCommand();
        return;
    }
    // A read needs one load, so Index 0 means the first, the same as 1. The maximum is taken
    // before the cast because a negative index would otherwise wrap to a huge number. Index 3
    // becomes position 2 and fails when the cell has two loads.
    const std::size_t nAt = static_cast<std::size_t>(std::max(nIndex, 1)) - 1;
    if (nAt >= pLoads->size() || !GetLoadField(*(*pLoads)[nAt], strField, strValue))
        FailCommand();
    worker.SetStringVariable(line, "Value", strValue);
}

// Asks the rack of the given bank and bay whether the cell holds the units in "CheckCount" and
// reports both the answer and the count found.
void CheckStockZaiko(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                     CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const SStockCell cell = ResolveStockCellOnFloor(worker, line);
    const int nCheckCount = worker.GetArgInt(line, "CheckCount");
    int nCount = 0;
    bool bExists = false;
    // A bank and bay without a rack count as empty: the line succeeds with a count of 0 and a
    // false flag.
    if (CGLRack* pRack = cell.pStock->FindRackOfBank(cell.nBank, cell.nBay))
        bExists = pRack->HasUnits(cell.nBay, cell.nLevel, nCheckCount, &nCount) != 0;
    worker.SetIntVariable(line, "ExistCount", nCount);
    worker.SetBoolVariable(line, "ExistFlag", bExists);
}

// Finds a free cell either in one stock or, through a stock-pallet manager, in the stocks of an
// area. Having no free cell is reported through the condition result; only a device of another
// kind fails the line.
void GetEmptyLocation(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                      CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pElement = FindByName(worker, LocationCommandsArg(worker, line, "Device"));
    const std::string strLocation = LocationCommandsArg(worker, line, "Location");
    // "product_count" counts only loads that hold pieces as taking room in a cell. The cell found
    // is reserved until a load comes or CANCEL_LOCATION_RESERVE releases it.
    const int nMode =
        qtext::ToLower(LocationCommandsArg(worker, line, "Option")) == "product_count" ? 1 : 0;
    int nBank = 0, nBay = 0, nLevel = 0;
    if (auto* pStock = dynamic_cast<CGLStock*>(pElement))
    {
        ParseLocationNumbers(strLocation, nBank, nBay, nLevel);
        // The three numbers go in as parsed from "Location" and come back as the cell that was
        // found, which is why their addresses are passed.
        const bool bFound = pStock->FindEmptyCellInRacks(&nBank, &nBay, &nLevel, nMode);
        // Written only on success, so after a false condition the variable still has its earlier
        // value. The width pads with blanks, not zeros: 1, 2, 3 gives " 1- 2- 3", unlike CellText.
        if (bFound)
            worker.SetStringVariable(line, "Location",
                                     qtext::Format("%2d-%2d-%2d", nBank, nBay, nLevel));
        worker.SetConditionResult(bFound);
        return;
    }
    auto* pManager = dynamic_cast<CGLStockPalletManager*>(pElement);
    if (pManager == nullptr)
        FailCommand();
    std::string strArea;
    ParseLocationCode(strLocation, strArea, nBank, nBay, nLevel);
    const bool bFound =
        pManager->FindStockWithEmptyCell(strArea, nBank, nBay, nLevel, nMode) != nullptr;
    // The manager's answer starts with the area, as in "A- 1- 2- 3", because the cell numbers
    // alone would not tell which stock is meant.
    if (bFound)
        worker.SetStringVariable(
            line, "Location",
            qtext::Format("%s-%2d-%2d-%2d", strArea.c_str(), nBank, nBay, nLevel));
    worker.SetConditionResult(bFound);
}

// Undoes the reservation made by GET_EMPTY_LOCATION. The device should be of the same kind as in
// that call, since a stock reads three numbers from "Location" while a manager also needs the
// area. The condition result passes on whether the release succeeded.
void CancelLocationReserve(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                           CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pElement = FindByName(worker, LocationCommandsArg(worker, line, "Device"));
    const std::string strLocation = LocationCommandsArg(worker, line, "Location");
    int nBank = 0, nBay = 0, nLevel = 0;
    if (auto* pStock = dynamic_cast<CGLStock*>(pElement))
    {
        ParseLocationNumbers(strLocation, nBank, nBay, nLevel);
        worker.SetConditionResult(pStock->ReleaseReservationAt(nBank, nBay, nLevel));
        return;
    }
    auto* pManager = dynamic_cast<CGLStockPalletManager*>(pElement);
    if (pManager == nullptr)
        FailCommand();
    std::string strArea;
    ParseLocationCode(strLocation, strArea, nBank, nBay, nLevel);
    worker.SetConditionResult(pManager->CancelStockReservation(strArea, nBank, nBay, nLevel));
}

void SearchProductLocation(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                           CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    auto* pManager = dynamic_cast<CGLStockPalletManager*>(
        FindByName(worker, LocationCommandsArg(worker, line, "AreaDevice")));
    if (pManager == nullptr)
        FailCommand();
    std::string strLocation;
    // Finding no location ends the line normally with a false condition, before the "Location"
    // variable is looked at, so its earlier value remains.
    if (!pManager->FindProductLocation(LocationCommandsArg(worker, line, "ProductID"),
                                       LocationCommandsArg(worker, line, "Extension"),
                                       worker.GetArgInt(line, "Count"), strLocation))
    {
        worker.SetConditionResult(false);
        return;
    }
    std::string strName;
    // Reached only after a successful search, so a line that names no variable for "Location"
    // fails when the product is found but not when it is missing.
    if (!worker.GetVariableArgName(line, "Location", strName))
        FailCommand();
    worker.GetVariables().SetString(strName, strLocation);
    worker.SetConditionResult(true);
}

// Checks out the loads of one stock cell. The order comes from the worker's own status text, not
// from the line, so that text has to be set before this command runs.
void CheckoutLocation(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                      CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const SStockCell cell = ResolveStockCellOnFloor(worker, line);
    cell.pStock->Checkout(cell.nBank, cell.nBay, cell.nLevel,
                          worker.GetStatusText(CGLInstructionListMan::TEXT_ORDER_ID),
                          LocationCommandsArg(worker, line, "BarCode"),
                          LocationCommandsArg(worker, line, "Destination"), {});
}

// The placement station's check-out summary replaces the worker's work-count text.
void CheckoutAtStation(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                       CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    auto* pStation =
        dynamic_cast<CGLKarioki*>(FindByName(worker, LocationCommandsArg(worker, line, "Device")));
    // Fails before the status text is touched, so a wrong device leaves the worker's work counts
    // as they were.
    if (pStation == nullptr)
        FailCommand();
    std::string strAnswer;
    pStation->CheckoutReturnContainers(strAnswer,
                                       worker.GetStatusText(CGLInstructionListMan::TEXT_ORDER_ID),
                                       LocationCommandsArg(worker, line, "BarCode"),
                                       LocationCommandsArg(worker, line, "Destination"),
                                       LocationCommandsArg(worker, line, "Shiwake"));
    // Stored whatever the station answered: if it leaves strAnswer empty, the earlier work counts
    // are cleared.
    worker.SetStatusText(CGLInstructionListMan::TEXT_WORK_COUNTS, strAnswer);
}

void QueryNextAnchor(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                     CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pElement = FindByName(worker, LocationCommandsArg(worker, line, "Device"));
    if (pElement == nullptr)
        FailCommand();
    // An element that is not an anchor point is accepted and simply has no next one. The line then
    // gives an empty name and a false condition, whereas an unknown name fails above.
    auto* pAnchor = dynamic_cast<CGLAnchorPoint*>(pElement);
    CGLElement* pNext =
        pAnchor ? pAnchor->GetNextByKey(LocationCommandsArg(worker, line, "Key")) : nullptr;
    worker.SetStringVariable(line, "NextDevice", pNext ? pNext->GetName() : std::string());
    worker.SetConditionResult(pNext != nullptr);
}

void SearchAnchor(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                  CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    auto* pDoc = DocumentOf(&worker);
    CGLElement* pAnchor = pDoc ? pDoc->FindNearestAnchorPoint(&worker) : nullptr;
    std::string strName;
    // Checked before the anchor is, so a line without a variable for "Device" fails even when no
    // anchor is near.
    if (!worker.GetVariableArgName(line, "Device", strName))
        FailCommand();
    // With no anchor in reach the line succeeds, but neither the variable nor the condition result
    // is changed. A script has to clear the variable beforehand to notice this.
    if (pAnchor == nullptr)
        return;
    worker.GetVariables().SetString(strName, pAnchor->GetName());
    // The anchor shows that a worker has taken it (its lit mark, while NextLight is on).
    if (auto* pPoint = dynamic_cast<CGLAnchorPoint*>(pAnchor))
        pPoint->SetLit(1);
}

// The berth a shipping manager's ship schedule gives the route.
void QueryBerth(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    auto* pManager = dynamic_cast<CGLShippingMgr*>(
        FindByName(worker, LocationCommandsArg(worker, line, "BerthManager")));
    if (pManager == nullptr)
        FailCommand();
    // The ship schedule's berth of the route; a route without one leaves the empty text.
    worker.SetStringVariable(line, "Device",
                             pManager->GetBerthOfRoute(LocationCommandsArg(worker, line, "Route")));
}

// Registered so that the keyword gets a clear refusal: it shows a message naming the command and
// then fails the line, whatever the arguments are.
void RefuseBerthByRoute(CInstructionCommandTable& /*table*/, const std::string& strKeyword,
                        CMessage& /*line*/)
{
    // The loaded text is a temporary that lives until the end of the whole expression, so the
    // pointer from c_str stays valid while Format runs.
    ShowMessageBox(
        qtext::Format(LoadResourceString(IDS_NOT_SUPPORTED_COMMAND).c_str(), strKeyword.c_str()));
    FailCommand();
}

void CheckAnotherFloor(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                       CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pElement = FindByName(worker, LocationCommandsArg(worker, line, "Device"));
    if (pElement == nullptr)
        FailCommand();
    // True when the two floor fields differ. The variable's name is taken straight from the line's
    // "Status" parameter, without the worker's helper for setting variables.
    worker.GetVariables().SetBool(line.GetStringParam("Status"),
                                  pElement->GetFloorField() != worker.GetFloorField());
}
} // namespace

// Works out which stock and cell a line means and returns them as text. False means that nothing
// usable was found, after a message or a trace entry; the two output strings may already have been
// changed by then and must not be used.
bool CInstructionCommandTable::ResolveStockLocation(const CMessage& line, std::string& strDevice,
                                                    std::string& strLocation, int nSearch)
{
    strDevice = LocationCommandsArg(m_Worker, line, "Device");
    strLocation = LocationCommandsArg(m_Worker, line, "Location");
    if (strDevice.empty() && strLocation.empty())
    {
        ReportDeviceMessage(&m_Worker, 1, 1, "%s", LoadResourceString(IDS_NO_DESTINATION).c_str());
        return false;
    }
    // Without a device the location's prefix names the stock, by the same rule as in ConvLocation:
    // prefix "A" gives "STOCKA". The location text itself keeps its prefix.
    if (strDevice.empty())
    {
        std::string strPrefix;
        int nBank = 0, nBay = 0, nLevel = 0;
        ParseLocationCode(strLocation, strPrefix, nBank, nBay, nLevel);
        strDevice = "STOCK" + strPrefix;
    }
    CGLElement* pElement = FindByName(m_Worker, strDevice);
    if (pElement == nullptr)
    {
        // The resource text is the format here and receives the name that was looked up, including
        // one built from the prefix.
        ReportDeviceMessage(&m_Worker, 1, 1, LoadResourceString(IDS_NO_SUCH_DEVICE).c_str(),
                            strDevice.c_str());
        return false;
    }
    // A stock-pallet manager turns the code into its stock and cell; every other element keeps
    // the name and location as given.
    auto* pManager = CachedCast<CGLStockPalletManager>(pElement);
    if (pManager == nullptr)
        return true;
    std::string strArea;
    int nBank = 0, nBay = 0, nLevel = 0;
    ParseLocationCode(strLocation, strArea, nBank, nBay, nLevel);
    CGLElement* pStock = nullptr;
    // A free cell is searched for only when the caller asks with nSearch 1 and all three numbers
    // are 0. In every other case the numbers are looked up as given, so 0-0-0 with nSearch 0 is
    // treated as an ordinary cell.
    if (nBank == 0 && nBay == 0 && nLevel == 0 && nSearch == 1)
    {
        // The search works on a copy of the area, so the trace below still shows the area that the
        // line asked for.
        std::string strFoundArea = strArea;
        pStock = pManager->FindStockWithEmptyCell(strFoundArea, nBank, nBay, nLevel, 0);
    }
    else
        pStock = pManager->FindStorageWithCell(strArea, nBank, nBay, nLevel);
    // Unlike the two failures above, this one leaves a trace entry with area and cell instead of a
    // device message, and only when the worker has a document.
    if (pStock == nullptr)
    {
        if (m_Worker.m_pDocument != nullptr)
            m_Worker.m_pDocument->TraceEvent(
                qtext::Format("%s-%d-%d-%d", strArea.c_str(), nBank, nBay, nLevel), 1, 31,
                &m_Worker);
        return false;
    }
    // Both outputs are replaced: the manager's name gives way to the stock's, and the area is
    // dropped from the location, as in "01-02-03". Callers can then look up the stock by name and
    // parse three plain numbers.
    strDevice = pStock->GetName();
    strLocation = CellText(nBank, nBay, nLevel);
    return true;
}

// Some handlers serve two keywords and tell them apart by the keyword text, so renaming an entry
// here can change what its handler does.
void RegisterLocationCommands(CCommandHandlerMap& map)
{
    // ConvLocation compares with this exact keyword; any other keyword leading to it gets the form
    // with a stock name.
    map.emplace("CONV_LOCATION", &ConvLocation);
    map.emplace("CONV_LOCATION4", &ConvLocation);
    map.emplace("GET_BANKBAYLEVEL_LOCATION", &LocationOfCurrentWork);
    map.emplace("SET_BANKBAYLEVEL_LOCATION", &LocationOfCurrentWork);
    // LocationInfo writes for keywords that start with "SET" and reads for all others, so these
    // two entries differ only in their names.
    map.emplace("SET_LOCATION_INFO", &LocationInfo);
    map.emplace("GET_LOCATION_INFO", &LocationInfo);
    map.emplace("CHECK_STOCK_ZAIKO", &CheckStockZaiko);
    map.emplace("GET_EMPTY_LOCATION", &GetEmptyLocation);
    map.emplace("CANCEL_LOCATION_RESERVE", &CancelLocationReserve);
    map.emplace("QUERY_NEXT_ANCHOR", &QueryNextAnchor);
    map.emplace("SEARCH_ANCHOR", &SearchAnchor);
    map.emplace("CHECKOUT_LOCATION", &CheckoutLocation);
    // Works on a placement station, whereas CHECKOUT_LOCATION above works on a stock cell; the two
    // take different devices and are not interchangeable.
    map.emplace("CHECKOUT", &CheckoutAtStation);
    map.emplace("SEARCH_PRODUCT_LOCATION", &SearchProductLocation);
    map.emplace("QUERY_BERTH", &QueryBerth);
    map.emplace("QUERY_BERTH_BY_ROOT", &RefuseBerthByRoute);
    map.emplace("CHECK_ANOTHER_FLOOR", &CheckAnotherFloor);
}
