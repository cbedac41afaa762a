// Palletizing, depalletizing, case packing and batch picking as job texts see them: the box on
// the pallet in hand and where it came from, the case on a device, the end markers of loads,
// empty pallets, the pieces a pallet of loose goods can give, and batch devices.
#include "control/batch/GLBatchDevice.h"
#include "control/jobs/GLJobManager.h"
#include "devices/conveyors/GLInputSection.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/DePalletizingStation.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/loads/PalletizingStation.h"
#include "devices/storage/GLStock.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "kernel/TextFunctions.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"
#include "workers/ParametersOfILM.h"

#include <string>
#include <vector>

#include "platform/Safeguards.h"

namespace
{
// Returns the first load CollectWorks gathers for the kind, or nullptr when it gathers none.
// Callers must handle the null: the box readers turn it into empty texts, while the location
// reader fails the line.
CGLElement* PalletCaseCommandsFirstCounted(CGLElement& holder, int nKind)
{
    CElementList loads;
    holder.CollectWorks(loads, nKind);
    return loads.empty() ? nullptr : loads.front();
}

// The box the current work stands for: the first counted load of a pallet of loose goods' second
// list or of a pallet's work list, or the carton itself; the line fails for anything else.
CGLElement* BoxOnPallet(CGLInstructionListMan& worker)
{
    CGLElement* pWork = worker.GetCurrentWork();
    // The casts are tried top down, so a load that matches this one is read under kind 2 whatever
    // else it may be; a plain pallet is read under kind 1.
    if (dynamic_cast<CGLPalletOfBara*>(pWork) != nullptr)
        return PalletCaseCommandsFirstCounted(*pWork, 2);
    if (dynamic_cast<CGLPallet*>(pWork) != nullptr)
        return PalletCaseCommandsFirstCounted(*pWork, 1);
    if (dynamic_cast<CGLBoxOfCarton*>(pWork) != nullptr)
        return pWork;
    // A missing current work also ends here, because dynamic_cast of a null pointer gives null in
    // all three tests. No value is returned after this call, so the function relies on FailCommand
    // not coming back.
    FailCommand();
}

// A Status result written under the argument's text exactly as written in the line.
void StoreStatusAsWritten(CGLInstructionListMan& worker, const CMessage& line, bool bValue)
{
    // GetStringParam takes the argument without the worker's GetArgString step, and the variable
    // table is written directly. Handlers that use SetBoolVariable take a different path to their
    // result, so the two are not interchangeable.
    worker.GetVariables().SetBool(line.GetStringParam("Status"), bValue);
}

// Looks up the element named by "Device" and hands the result on unchecked. Each caller decides
// what a null means: most fail the line, FinishDepalletize simply returns.
CGLElement* PalletCaseCommandsNamedDevice(CGLInstructionListMan& worker, const CMessage& line)
{
    return FindElementNamed(worker, worker.GetArgString(line, "Device", 0));
}

void GetInfoFromLastBoxOnPallet(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                                CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // The type is lowered before the lookup, so a job text may write it in any letter case;
    // GetLoadField is handed lower-case names only.
    const std::string strType = qtext::ToLower(worker.GetArgString(line, "Type", 0));
    CGLElement* pBox = BoxOnPallet(worker);
    std::string strValue;
    // A pallet without loads and a field that GetLoadField refuses both give an empty "Value"
    // rather than a failure. The clear drops anything a refused lookup may have left in the text.
    if (pBox == nullptr || !GetLoadField(*pBox, strType, strValue))
        strValue.clear();
    worker.SetStringVariable(line, "Value", strValue);
}

void GetInfoFromBoxOnPallet(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                            CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pBox = BoxOnPallet(worker);
    std::string strDest, strBarCode, strShiwake, strProduct;
    // Without a box the four texts stay empty but are still stored below, so values from an
    // earlier box do not linger in the job's variables.
    if (pBox != nullptr)
    {
        strDest = pBox->GetDestination();
        strBarCode = pBox->GetBarCode();
        strShiwake = pBox->GetShiwakeCode();
        // Only a carton supplies a product code here; with any other kind of load "ProductID"
        // becomes empty while the other three are still filled.
        if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pBox))
            strProduct = pCarton->GetProductCode();
    }
    worker.SetStringVariable(line, "Dest", strDest);
    worker.SetStringVariable(line, "BarCode", strBarCode);
    worker.SetStringVariable(line, "Shiwake", strShiwake);
    worker.SetStringVariable(line, "ProductID", strProduct);
}

// Turns the location code of the current work into three texts: the stock device's name, the
// location within it, and the location with its area in front. All failure checks on the work come
// before the first variable is stored.
void GetLocationFromBoxOnPallet(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                                CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pWork = worker.GetCurrentWork();
    std::string strText;
    // A pallet of loose goods is asked for its own location codes, not for those of its loads.
    // When it has several, the first one counts; when it has none, the line fails.
    if (auto* pBara = dynamic_cast<CGLPalletOfBara*>(pWork))
    {
        std::vector<std::string> codes;
        pBara->GetLocationCodes(codes);
        if (codes.empty())
            FailCommand();
        strText = codes.front();
    }
    else if (dynamic_cast<CGLPallet*>(pWork) != nullptr)
    {
        // Stricter than BoxOnPallet: the first load must be a carton. An empty pallet gives null,
        // which the cast passes on, so it fails in the same way as a load of another class.
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(PalletCaseCommandsFirstCounted(*pWork, 1));
        if (pCarton == nullptr)
            FailCommand();
        strText = pCarton->GetLocationCode();
    }
    else if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pWork))
        strText = pCarton->GetLocationCode();
    else
        FailCommand();
    std::string strDevice, strLocation, strWithArea;
    // Eight bytes as the model's texts are held, cut in pairs of them: an area of one
    // double-byte character is the first pair.
    if (CodePageLength(strText) == 8)
    {
        // The pairs stay text, so letters and leading zeros survive. For example "A1020304" gives
        // device "STOCKA1", location "02-03-04" and "A1-02-03-04" with the area.
        const std::string p1 = CodePageMid(strText, 0, 2), p2 = CodePageMid(strText, 2, 2),
                          p3 = CodePageMid(strText, 4, 2), p4 = CodePageMid(strText, 6, 2);
        strDevice = "STOCK" + p1;
        strLocation = p2 + "-" + p3 + "-" + p4;
        strWithArea = p1 + "-" + strLocation;
    }
    else
    {
        std::string strPrefix;
        int nBank = 0, nBay = 0, nLevel = 0;
        // Codes of any other length are split into a prefix and three numbers, which are padded to
        // two digits. Prefix "A" with bank 1, bay 12 and level 3 gives "STOCKA", "01-12-03" and
        // "A-01-12-03"; a number above 99 is printed with all its digits.
        ParseLocationCode(strText, strPrefix, nBank, nBay, nLevel);
        strDevice = "STOCK" + strPrefix;
        strLocation = qtext::Format("%02d-%02d-%02d", nBank, nBay, nLevel);
        strWithArea = qtext::Format("%s-%02d-%02d-%02d", strPrefix.c_str(), nBank, nBay, nLevel);
    }
    worker.SetStringVariable(line, "Device", strDevice);
    worker.SetStringVariable(line, "Location", strLocation);
    worker.SetStringVariable(line, "LocationWithArea", strWithArea);
}

// The case on a named device: the head of its work list; a device that holds none fails.
CGLElement& CaseOnDeviceOrFail(CGLInstructionListMan& worker, const CMessage& line)
{
    CGLElement* pDevice = PalletCaseCommandsNamedDevice(worker, line);
    // The head itself is tested as well as the list, because the case is returned as a reference
    // and a null entry could not be expressed that way.
    if (pDevice == nullptr || pDevice->GetWorkList().empty() ||
        pDevice->GetWorkList().front() == nullptr)
        FailCommand();
    return *pDevice->GetWorkList().front();
}

void SetPackingCaseIdToCaseOnDevice(CInstructionCommandTable& table,
                                    const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strCaseID = worker.GetArgString(line, "CaseID", 0);
    const std::string strDestID = worker.GetArgString(line, "DestID", 0);
    // Only a CGLOricon takes the ID. The check comes before both setters, so a case of another
    // class fails the line unchanged.
    auto* pCase = dynamic_cast<CGLOricon*>(&CaseOnDeviceOrFail(worker, line));
    if (pCase == nullptr)
        FailCommand();
    pCase->SetBarCode(strCaseID);
    // An empty "DestID" keeps the route the case already has. "CaseID" has no such test: an empty
    // one is written over the old bar code.
    if (!strDestID.empty())
        pCase->SetRoute(strDestID);
}

void SetShiwakeCodeToCaseOnDevice(CInstructionCommandTable& table,
                                  const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    auto* pCase = dynamic_cast<CGLOricon*>(&CaseOnDeviceOrFail(worker, line));
    if (pCase == nullptr)
        FailCommand();
    // The code is written as given, so an empty "ShiwakeCode" replaces the one the case had.
    pCase->SetShiwakeCode(worker.GetArgString(line, "ShiwakeCode", 0));
}

void SetInfoToCaseOnDevice(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                           CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement& target = CaseOnDeviceOrFail(worker, line);
    // The case may be of any class here; SetLoadField decides whether it has the field. A false
    // result fails the line, whereas the matching read in GetInfoFromLastBoxOnPallet answers with
    // an empty text.
    if (!SetLoadField(target, qtext::ToLower(worker.GetArgString(line, "Type", 0)),
                      worker.GetArgString(line, "Code", 0)))
        FailCommand();
}

// Serves two keywords. Only an unknown device fails; an empty one is a valid question here, so
// CaseOnDeviceOrFail, which refuses empty devices, is not used.
void CheckCaseOnDevice(CInstructionCommandTable& table, const std::string& strKeyword,
                       CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pDevice = PalletCaseCommandsNamedDevice(worker, line);
    if (pDevice == nullptr)
        FailCommand();
    // The comparison singles out one keyword, and whatever else is registered for this handler
    // gets the reservation answer.
    StoreStatusAsWritten(worker, line,
                         strKeyword == "CHECK_CASE_ON_DEVICE" ? pDevice->HoldsAnything()
                                                              : pDevice->IsCaseReserved());
}

// Resolves the device through the command table's GetDeviceArgument, not through the name lookup
// of PalletCaseCommandsNamedDevice, and never yields null to its callers.
CGLElement& DeviceArgumentOrFail(CInstructionCommandTable& table, const CMessage& line)
{
    CGLElement* pDevice = table.GetDeviceArgument(line);
    if (pDevice == nullptr)
        FailCommand();
    return *pDevice;
}

void GetLastFlag(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    CGLElement& device = DeviceArgumentOrFail(table, line);
    // Load mark 1 stands for the end of a batch and load mark 2 for the end of a pallet. Any
    // keyword other than this one reads mark 2.
    const bool bBatch = strKeyword == "GET_BATCH_LAST_FLAG";
    table.GetWorker().SetBoolVariable(line, "Flag",
                                      (bBatch ? device.IsLoadMark1() : device.IsLoadMark2()) != 0);
}

void SetLastFlag(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    const bool bOn = table.GetWorker().GetArgBool(line, "Flag");
    // Unlike the readers, a line with no element to mark marks nothing and the job goes on.
    CGLElement* pDevice = table.GetDeviceArgument(line);
    if (pDevice == nullptr)
        return;
    // The pairing of keyword and mark must stay the same as in GetLastFlag, and the CHECK_ONE
    // handlers below read the same two marks from the current work.
    if (strKeyword == "SET_BATCH_LAST_FLAG")
        pDevice->SetLoadMark1(bOn ? 1 : 0);
    else
        pDevice->SetLoadMark2(bOn ? 1 : 0);
}

// Leaves mark 2 on one of the loads a carrier holds. With loads visited in the order A, B, C the
// mark ends on C, or on A when "Reverse" is given.
void SetLastFlagToChildren(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                           CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // The comparison is exact: only the upper-case word reverses the choice, and any other text,
    // "reverse" included, marks the last load.
    const bool bReverse = worker.GetArgString(line, "Reverse", 0) == "REVERSE";
    CGLElement* pCarrier = CarrierAtLevel(worker, line);
    if (pCarrier == nullptr)
        FailCommand();
    CGLElement* pFirst = nullptr;
    CGLElement* pLast = nullptr;
    // Each visited load loses its mark before one is chosen, so a mark from an earlier run cannot
    // remain beside the new one. With a single load, first and last are the same and "Reverse"
    // makes no difference.
    VisitCarriedLoads(*pCarrier, true,
                      [&](CGLElement& load)
                      {
                          load.SetLoadMark2(0);
                          if (pFirst == nullptr)
                              pFirst = &load;
                          pLast = &load;
                      });
    // Both pointers are set in the same visit, so testing one covers the other. A carrier without
    // loads has nothing to mark and fails the line.
    if (pLast == nullptr)
        FailCommand();
    (bReverse ? pFirst : pLast)->SetLoadMark2(1);
}

void IsLastOneFlag(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                   CMessage& /*line*/)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CElementList& works = worker.GetWorkList();
    // The answer goes to the worker's condition result, not to a variable of the line. It looks at
    // the last entry of the work list, not the current work; an empty list or a null entry answers
    // false.
    worker.SetConditionResult(!works.empty() && works.back() != nullptr &&
                              works.back()->IsLoadMark2() != 0);
}

// For handlers that cannot do without a current work; they may use the reference without a further
// test.
CGLElement& PalletCaseCommandsCurrentWorkOrFail(CGLInstructionListMan& worker)
{
    CGLElement* pWork = worker.GetCurrentWork();
    if (pWork == nullptr)
        FailCommand();
    return *pWork;
}

void CheckOneBatchEndProduct(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                             CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // Reads mark 1, the one SET_BATCH_LAST_FLAG writes.
    worker.SetBoolVariable(line, "Status",
                           PalletCaseCommandsCurrentWorkOrFail(worker).IsLoadMark1() != 0);
}

void CheckOnePalletizingEndProduct(CInstructionCommandTable& table,
                                   const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // Reads mark 2, the one SET_PALLET_LAST_FLAG and SetLastFlagToChildren write.
    StoreStatusAsWritten(worker, line,
                         PalletCaseCommandsCurrentWorkOrFail(worker).IsLoadMark2() != 0);
}

void CheckOneTrackEndProduct(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                             CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLBoxOfCarton* pCarton = dynamic_cast<CGLBoxOfCarton*>(worker.GetHeldObject1());
    // The held object is preferred, then the head of the first list, then that of the second. A
    // held object that is not a carton does not end the search, but entries behind a list's head
    // are not looked at.
    for (CElementList* pList : {&worker.GetWorkList(), &worker.GetWorkList2()})
        if (pCarton == nullptr && !pList->empty())
            pCarton = dynamic_cast<CGLBoxOfCarton*>(pList->front());
    if (pCarton == nullptr)
        FailCommand();
    // Cartons keep no track-end flag: no device marks one.
    StoreStatusAsWritten(worker, line, false);
}

// Closes a pallet in one of two ways. Named through an input section, the parent station's flagged
// pallet is marked here; named directly, the station does it in FinishPallet and "Group" is not
// used. Any other device leaves everything as it is.
void FinishPalletize(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                     CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement& device = DeviceArgumentOrFail(table, line);
    const std::string strGroup = worker.GetArgString(line, "Group", 0);
    if (dynamic_cast<CGLInputSection*>(&device) != nullptr)
    {
        auto* pStation = dynamic_cast<CGLPalletizingStation*>(device.GetParentDevice());
        // A section whose parent is not a palletizing station, or a station without a flagged
        // pallet, changes nothing and the job goes on.
        if (CGLElement* pPallet = pStation ? pStation->FindFlaggedWork() : nullptr)
        {
            // The pallet takes over the worker's order ID as its batch ID, so that text must be
            // set before this command runs.
            pPallet->SetBatchID(worker.GetStatusText(CGLInstructionListMan::TEXT_ORDER_ID));
            pPallet->SetReleaseMark(1);
            pPallet->SetLoadText2(strGroup);
        }
    }
    else if (auto* pStation = dynamic_cast<CGLPalletizingStation*>(&device))
        pStation->FinishPallet();
}

void FinishDepalletize(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                       CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // An unknown name and a device that is not an output section both end quietly, whereas
    // FinishPalletize fails when its device cannot be resolved.
    auto* pSection = dynamic_cast<CGLOutputSection*>(PalletCaseCommandsNamedDevice(worker, line));
    if (pSection == nullptr)
        return;
    auto* pStation = dynamic_cast<CGLDePalletizingStation*>(pSection->GetParentDevice());
    // Only the release mark is set; unlike FinishPalletize, the pallet keeps its batch ID and its
    // second load text.
    if (CGLElement* pPallet = pStation ? pStation->FindFlaggedWork() : nullptr)
        pPallet->SetReleaseMark(1);
}

void CheckEmptyPallet(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                      CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // Accepts nothing but a pallet of loose goods; a plain pallet fails here, while
    // CheckHaveEmptyPallet can answer for it.
    auto* pPallet = dynamic_cast<CGLPalletOfBara*>(worker.GetCurrentWork());
    if (pPallet == nullptr)
        FailCommand();
    StoreStatusAsWritten(worker, line, pPallet->IsEmpty());
}

void CheckHaveEmptyPallet(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                          CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pWork = worker.GetCurrentWork();
    // Stays false when there is no current work or it is no pallet, so this check gives an answer
    // where CheckEmptyPallet would fail the line.
    bool bEmpty = false;
    if (auto* pBara = dynamic_cast<CGLPalletOfBara*>(pWork))
        bEmpty = pBara->IsEmpty();
    else if (dynamic_cast<CGLPallet*>(pWork) != nullptr)
        bEmpty = pWork->GetWorkCount() == 0;
    StoreStatusAsWritten(worker, line, bEmpty);
}

void CheckStockEmptyPallet(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                           CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // The cell's stock is used straight away, so this relies on ResolveStockCellOnFloor giving a
    // cell whose pStock is set.
    const SStockCell cell = ResolveStockCellOnFloor(worker, line, true);
    worker.SetBoolVariable(
        line, "Status", cell.pStock->IsEmptyPalletInCell(cell.nBank, cell.nBay, cell.nLevel) != 0);
}

CGLPalletOfBara& BaraPalletOrFail(CGLInstructionListMan& worker)
{
    auto* pPallet = dynamic_cast<CGLPalletOfBara*>(worker.GetCurrentWork());
    if (pPallet == nullptr)
        FailCommand();
    return *pPallet;
}

void AssignProductOfPallet(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                           CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strProduct = worker.GetArgString(line, "ProductInfo", 0);
    const int nRequested = worker.GetArgInt(line, "RequestCount");
    CGLPalletOfBara& pallet = BaraPalletOrFail(worker);
    int nCount = 0;
    // A refused request counts as 0 pieces, whatever the call left in nCount. The line does not
    // fail, so the job has to look at "ResultCount".
    if (!pallet.GetAvailableQuantity(strProduct, nRequested, nCount))
        nCount = 0;
    worker.SetIntVariable(line, "ResultCount", nCount);
}

void CancelAssignProductOfPallet(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                                 CMessage& /*line*/)
{
    // Reads no arguments from the line: the call covers the pallet as a whole, not one product or
    // count.
    BaraPalletOrFail(table.GetWorker()).UnloadAll();
}

void GetCurrentBatchId(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                       CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // "Device" must name a job manager; an unknown name and an element of another class fail
    // alike.
    auto* pManager = dynamic_cast<CGLJobManager*>(PalletCaseCommandsNamedDevice(worker, line));
    if (pManager == nullptr)
        FailCommand();
    worker.SetStringVariable(line, "BatchID", pManager->GetCurrentBatchID());
}

void SetOrderId(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // Only "all", in any letter case, extends the ID to the loads; any other text or an empty one
    // limits it to the work itself.
    const bool bAll = qtext::ToLower(worker.GetArgString(line, "Flag", 0)) == "all";
    CGLElement& work = PalletCaseCommandsCurrentWorkOrFail(worker);
    const std::string strOrderID = worker.GetStatusText(CGLInstructionListMan::TEXT_ORDER_ID);
    if (bAll)
    {
        // The same list serves both kinds. A load that turns up in both rounds is given the same
        // ID again, so repeats do no harm.
        CElementList loads;
        for (int nKind : {1, 2})
        {
            work.CollectWorks(loads, nKind);
            for (CGLElement* pLoad : loads)
                pLoad->SetBatchID(strOrderID);
        }
    }
    // Stands outside the branch because the work itself takes the order ID with or without "all".
    work.SetBatchID(strOrderID);
}

CGLBatchDevice& BatchDeviceOrFail(CGLInstructionListMan& worker, const CMessage& line)
{
    auto* pDevice = dynamic_cast<CGLBatchDevice*>(PalletCaseCommandsNamedDevice(worker, line));
    if (pDevice == nullptr)
        FailCommand();
    return *pDevice;
}

void SetStartStopFlag(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                      CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const bool bOn = worker.GetArgBool(line, "OnOffFlag");
    // The device takes a number, so the boolean is passed as 1 or 0; GetStartStopInfo reads any
    // value but 0 as on.
    BatchDeviceOrFail(worker, line).SetStartStopFlag(bOn ? 1 : 0);
}

void GetStartStopInfo(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                      CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLBatchDevice& device = BatchDeviceOrFail(worker, line);
    worker.SetBoolVariable(line, "OnOffFlag", device.GetStartStopFlag() != 0);
    worker.SetIntVariable(line, "StartStopCounter", device.GetStartStopCounter());
}
} // namespace

// Ties the keywords of job lines to their handlers. Where two keywords share a handler, it tells
// them apart by comparing the text, so a spelling changed here must also be changed in
// CheckCaseOnDevice, GetLastFlag or SetLastFlag, or the other branch is taken silently.
void RegisterPalletCaseCommands(CCommandHandlerMap& map)
{
    map.emplace("GET_INFO_FROM_LAST_BOX_ON_PALLET", &GetInfoFromLastBoxOnPallet);
    map.emplace("GET_INFO_FROM_BOX_ON_PALLET", &GetInfoFromBoxOnPallet);
    map.emplace("GET_LOCATION_FROM_BOX_ON_PALLET", &GetLocationFromBoxOnPallet);
    map.emplace("SET_PACKING_CASE_ID_TO_CASE_ON_DEVICE", &SetPackingCaseIdToCaseOnDevice);
    map.emplace("SET_SHIWAKECODE_TO_CASE_ON_DEVICE", &SetShiwakeCodeToCaseOnDevice);
    map.emplace("SET_INFO_TO_CASE_ON_DEVICE", &SetInfoToCaseOnDevice);
    map.emplace("CHECK_CASE_ON_DEVICE", &CheckCaseOnDevice);
    map.emplace("CHECK_CASE_RESERVED_ON_DEVICE", &CheckCaseOnDevice);
    map.emplace("GET_BATCH_LAST_FLAG", &GetLastFlag);
    map.emplace("GET_PALLET_LAST_FLAG", &GetLastFlag);
    map.emplace("SET_BATCH_LAST_FLAG", &SetLastFlag);
    map.emplace("SET_PALLET_LAST_FLAG", &SetLastFlag);
    map.emplace("SET_LAST_FLAG_TO_CHILDREN", &SetLastFlagToChildren);
    map.emplace("IS_LASTONE_FLAG", &IsLastOneFlag);
    map.emplace("CHECK_ONE_BATCH_END_PRODUCT", &CheckOneBatchEndProduct);
    map.emplace("CHECK_ONE_PALLETIZING_END_PRODUCT", &CheckOnePalletizingEndProduct);
    map.emplace("CHECK_ONE_TRACK_END_PRODUCT", &CheckOneTrackEndProduct);
    map.emplace("FINISH_PALLETIZE", &FinishPalletize);
    map.emplace("FINISH_DEPALLETIZE", &FinishDepalletize);
    map.emplace("CHECK_EMPTY_PALLET", &CheckEmptyPallet);
    map.emplace("CHECK_HAVE_EMPTY_PALLET", &CheckHaveEmptyPallet);
    map.emplace("CHECK_STOCK_EMPTY_PALLET", &CheckStockEmptyPallet);
    map.emplace("ASSIGN_PRODUCT_OF_PALLET", &AssignProductOfPallet);
    map.emplace("CANCEL_ASSIGN_PRODUCT_OF_PALLET", &CancelAssignProductOfPallet);
    map.emplace("GET_CURRENT_BATCH_ID", &GetCurrentBatchId);
    map.emplace("SET_ORDERID", &SetOrderId);
    map.emplace("SET_START_STOP_FLAG", &SetStartStopFlag);
    map.emplace("GET_START_STOP_INFO", &GetStartStopInfo);
}
