// Queries of the loads a worker handles and of the loads inside them: names, counts, codes and
// kinds of the current work, of the most recently picked load, of a device's loads found by bar
// code, and of the last load a conveyor saw. They only read.
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLInsertSection.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLStock.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"

#include <string>
#include <vector>

#include "platform/Safeguards.h"

namespace
{
// Turns "the worker has no current work" into a failed line. The pointer is dereferenced right
// after the check, so this relies on FailCommand leaving the function rather than returning.
CGLElement& LoadQueryCommandsCurrentWorkOrFail(CGLInstructionListMan& worker)
{
    CGLElement* pWork = worker.GetCurrentWork();
    if (pWork == nullptr)
        FailCommand();
    return *pWork;
}

// Null when "Device" is empty or names no element, since FindElementNamed gives null for both.
// Each caller has to check the result, or cast it and handle the null, before using it.
CGLElement* NamedDevice(CGLInstructionListMan& worker, const CMessage& line)
{
    return FindElementNamed(worker, worker.GetArgString(line, "Device", 0));
}

// The element named by "Device", or the worker itself when the argument is empty.
CGLElement* DeviceOrWorker(CGLInstructionListMan& worker, const CMessage& line)
{
    const std::string strName = worker.GetArgString(line, "Device", 0);
    // The fallback covers an empty argument and nothing else: a name that matches no element gives
    // null instead of the worker, so a mistyped device fails the line in the callers.
    return strName.empty() ? &worker : FindElementNamed(worker, strName);
}

// Collects the works of kind 1 into a local list and returns its last entry, or null when nothing
// was collected. The pointer refers to the load itself, so it outlives the list.
CGLElement* LastCounted(CGLElement& holder)
{
    CElementList loads;
    holder.CollectWorks(loads, 1);
    return loads.empty() ? nullptr : loads.back();
}

// Counterpart of LastCounted for the front of the list, with the kind left to the caller. Null
// when the holder has no load of that kind.
CGLElement* FirstCounted(CGLElement& holder, int nKind)
{
    CElementList loads;
    holder.CollectWorks(loads, nKind);
    return loads.empty() ? nullptr : loads.front();
}

// A pallet may list several products; the first in its name list stands for the whole pallet. A
// pallet without products gives the empty text instead of failing.
std::string ProductCodeOfPallet(CGLPalletOfBara& pallet)
{
    std::vector<std::string> names;
    pallet.GetProductNameList(names);
    return names.empty() ? std::string() : names.front();
}

// The pieces a load stands for: every carton's count whatever its pack unit, one for a box, and
// the sum over both lists of a pallet or container.
int PiecesIn(CGLElement& load)
{
    // The carton test comes before the box test on purpose: a carton that also passes as a CGLBox
    // would otherwise count as one piece instead of its full content.
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(&load))
        return pCarton->CountPackPieces(1);
    if (dynamic_cast<CGLBox*>(&load) != nullptr)
        return 1;
    // Anything that is neither kind of pallet counts as 0, and its children are not visited.
    if (dynamic_cast<CGLPallet*>(&load) == nullptr &&
        dynamic_cast<CGLPalletOfBara*>(&load) == nullptr)
        return 0;
    // Children are counted by the same rules, so nesting may have any depth. A pallet with a
    // carton of 12 and a box in its first list, and a pallet of two boxes in its second, gives 12
    // + 1 + 2 = 15.
    int nPieces = 0;
    // The loop runs over the addresses of the two lists, so neither list is copied. Null entries
    // are skipped because PiecesIn takes a reference.
    for (CElementList* pList : {&load.GetWorkList(), &load.GetWorkList2()})
        for (CGLElement* pChild : *pList)
            if (pChild != nullptr)
                nPieces += PiecesIn(*pChild);
    return nPieces;
}

void GetChildName(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                  CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    worker.SetStringVariable(line, "Name", LoadQueryCommandsCurrentWorkOrFail(worker).GetName());
}

// Reports the load's own work count. GET_BARA_COUNT_IN_CHILD differs in going down through nested
// loads and adding up pieces.
void GetBoxCountInChild(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                        CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    worker.SetIntVariable(line, "Count", LoadQueryCommandsCurrentWorkOrFail(worker).GetWorkCount());
}

// Without a current work the line fails, but a current work of a kind PiecesIn does not know
// succeeds with a count of 0.
void GetBaraCountInChild(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                         CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    worker.SetIntVariable(line, "Count", PiecesIn(LoadQueryCommandsCurrentWorkOrFail(worker)));
}

// The group is kept in the load's second text field, so whatever changes that field also changes
// this answer.
void GetGroupId(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    worker.SetStringVariable(line, "Group",
                             LoadQueryCommandsCurrentWorkOrFail(worker).GetLoadText2());
}

void GetBarcodeFromChild(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                         CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    worker.SetStringVariable(line, "Barcode",
                             LoadQueryCommandsCurrentWorkOrFail(worker).GetBarCode());
}

void GetDestinationFromChild(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                             CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    worker.SetStringVariable(line, "Destination",
                             LoadQueryCommandsCurrentWorkOrFail(worker).GetDestination());
}

void GetShiwakeCodeFromChild(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                             CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    worker.SetStringVariable(line, "ShiwakeCode",
                             LoadQueryCommandsCurrentWorkOrFail(worker).GetShiwakeCode());
}

// Cartons and folding containers have a record ID that serves as the case ID; any other kind of
// load fails the line before a variable is written.
void GetPackingCaseIdOfChild(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                             CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement& work = LoadQueryCommandsCurrentWorkOrFail(worker);
    std::string strCaseID;
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(&work))
        strCaseID = pCarton->GetRecordID();
    else if (auto* pOricon = dynamic_cast<CGLOricon*>(&work))
        strCaseID = pOricon->GetRecordID();
    else
        FailCommand();
    worker.SetStringVariable(line, "CaseID", strCaseID);
    // "Dest" is written only when the load has a route. Otherwise the variable keeps its earlier
    // value, so a script that reuses it across loads can still see the previous load's route.
    const std::string strRoute = work.GetRoute();
    if (!strRoute.empty())
        worker.SetStringVariable(line, "Dest", strRoute);
}

// The value comes from a different field for each kind of load: the pallet's own kubun for a
// carrier of loose goods, the pack kubun for a carton. Other loads fail the line.
void GetKenpinKubunOfChild(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                           CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement& work = LoadQueryCommandsCurrentWorkOrFail(worker);
    if (auto* pPallet = dynamic_cast<CGLPalletOfBara*>(&work))
        worker.SetStringVariable(line, "Type", pPallet->GetKenpinKubun());
    else if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(&work))
        worker.SetStringVariable(line, "Type", pCarton->GetPackKubun());
    else
        FailCommand();
}

// Looks for the code in the place that suits the load: a carton has its own, a carrier of loose
// goods gives its first product, and a plain pallet takes the code of its last counted load. Other
// kinds fail.
void GetSyouhinCodeOfChild(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                           CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement& work = LoadQueryCommandsCurrentWorkOrFail(worker);
    std::string strCode;
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(&work))
        strCode = pCarton->GetProductCode();
    else if (auto* pBara = dynamic_cast<CGLPalletOfBara*>(&work))
        strCode = ProductCodeOfPallet(*pBara);
    else if (dynamic_cast<CGLPallet*>(&work) != nullptr)
    {
        // LastCounted may return null and dynamic_cast passes null through, so an empty pallet, or
        // one whose last load is not a carton, leaves the code empty and the line still succeeds.
        if (auto* pLast = dynamic_cast<CGLBoxOfCarton*>(LastCounted(work)))
            strCode = pLast->GetProductCode();
    }
    else
        FailCommand();
    worker.SetStringVariable(line, "SyouhinCode", strCode);
}

// The most recently picked load: the last counted load inside the load in hand, else the last
// load of the worker's own work list (every entry, or only counted ones for bCountedOnly).
CGLElement* LastPickOne(CGLInstructionListMan& worker, bool bCountedOnly)
{
    // A load in hand settles the answer even when it is empty: the result is then null, and the
    // worker's own list is not tried as a second choice.
    if (CGLElement* pHeld = worker.GetHeldObject1())
        return LastCounted(*pHeld);
    if (bCountedOnly)
        return LastCounted(worker);
    CElementList& works = worker.GetWorkList();
    return works.empty() ? nullptr : works.back();
}

// Having picked nothing is not an error here: the variable receives the empty text and the line
// succeeds.
void GetBarcodeFromLastPickOne(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                               CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pLoad = LastPickOne(worker, false);
    worker.SetStringVariable(line, "Barcode", pLoad ? pLoad->GetBarCode() : std::string());
}

void GetDestinationFromLastPickOne(CInstructionCommandTable& table,
                                   const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pLoad = LastPickOne(worker, false);
    // Level "2" goes one load deeper, and only while something is in hand. With a pallet in hand
    // whose last load is a container ending in a carton, the plain query answers with the
    // container's destination and Level "2" with the carton's.
    if (pLoad != nullptr && worker.GetHeldObject1() != nullptr &&
        worker.GetArgString(line, "Level", 0) == "2")
    {
        pLoad = LastCounted(*pLoad);
        // A missing second level fails the line, whereas a missing first level skips this block
        // and gives the empty text.
        if (pLoad == nullptr)
            FailCommand();
    }
    worker.SetStringVariable(line, "Destination", pLoad ? pLoad->GetDestination() : std::string());
}

void GetShiwakeCodeFromLastPickOne(CInstructionCommandTable& table,
                                   const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // Passes true, unlike the bar code and destination queries. With empty hands, the answers can
    // therefore come from different loads when the worker's list ends in an entry that is not
    // counted.
    CGLElement* pLoad = LastPickOne(worker, true);
    worker.SetStringVariable(line, "ShiwakeCode", pLoad ? pLoad->GetShiwakeCode() : std::string());
}

void GetParentName(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                   CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pDevice = NamedDevice(worker, line);
    if (pDevice == nullptr)
        FailCommand();
    worker.SetStringVariable(line, "Name", pDevice->GetParentDeviceName());
}

void GetChildCount(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                   CMessage& line)
{
    // The device is resolved by the command table here, not by NamedDevice, so the rules for the
    // device argument are those of GetDeviceArgument.
    CGLElement* pDevice = table.GetDeviceArgument(line);
    if (pDevice == nullptr)
        FailCommand();
    table.GetWorker().SetIntVariable(line, "Count", pDevice->GetWorkCount());
}

void GetChildArrow(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                   CMessage& line)
{
    CGLElement* pDevice = table.GetDeviceArgument(line);
    // An unresolved device and a device with nothing in its first hand both end as null and fail
    // the line in the same way.
    CGLElement* pHeld = pDevice ? pDevice->GetHeldObject1() : nullptr;
    if (pHeld == nullptr)
        FailCommand();
    table.GetWorker().SetStringVariable(line, "Arror", pHeld->GetName());
}

// "Box" for boxes and cartons, "Oricon" for folding containers and picking carts, "Pallet" for
// other carriers of loose goods, empty for anything else (plain pallets included).
std::string LoadTypeText(CGLElement* pLoad)
{
    // A null load is allowed: each cast of null gives null, so it falls through to the empty text.
    // The two type queries below depend on this.
    if (dynamic_cast<CGLBox*>(pLoad) != nullptr || dynamic_cast<CGLBoxOfCarton*>(pLoad) != nullptr)
        return "Box";
    // Has to stay before the CGLPalletOfBara test, because a container that also passes as such a
    // carrier would otherwise be reported as "Pallet".
    if (dynamic_cast<CGLOricon*>(pLoad) != nullptr)
        return "Oricon";
    if (dynamic_cast<CGLPalletOfBara*>(pLoad) != nullptr)
        return "Pallet";
    return std::string();
}

void GetChildType(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                  CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // The current work is passed on unchecked, so a worker without one gets an empty type instead
    // of a failed line. This lets a script test whether there is a load at all.
    worker.SetStringVariable(line, "Type", LoadTypeText(worker.GetCurrentWork()));
}

void GetOriconContentsType(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                           CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pDevice = NamedDevice(worker, line);
    if (pDevice == nullptr)
        FailCommand();
    // Judges the contents by the first load of kind 1 alone; mixed contents are not detected. An
    // empty device gives the empty text, while an unknown one has already failed.
    worker.SetStringVariable(line, "Type", LoadTypeText(FirstCounted(*pDevice, 1)));
}

// Reads one kubun, chosen by "KubunType", from a carton or a carrier of loose goods. "Level" and
// "SyouhinCode" matter for the carrier only: level 0 asks about the carrier itself, any other
// level about its cartons of one product.
void GetKubun(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const int nType = worker.GetArgInt(line, "KubunType");
    const std::string strProduct = worker.GetArgString(line, "SyouhinCode", 0);
    const int nLevel = worker.GetArgInt(line, "Level");
    CGLElement* pDevice = NamedDevice(worker, line);
    std::string strKubun;
    // An unknown device name gives null here, fails both casts and ends in FailCommand, so no
    // separate null check is needed.
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pDevice))
        strKubun = pCarton->GetKubun(nType);
    else if (auto* pPallet = dynamic_cast<CGLPalletOfBara*>(pDevice))
    {
        if (nLevel == 0)
            strKubun = pPallet->GetKubun(nType);
        else
        {
            // An empty product code is asked like any other; only a pallet without products
            // has none to ask with.
            std::vector<std::string> codes{strProduct};
            if (strProduct.empty())
                pPallet->GetProductNameList(codes);
            // Just the first code is asked about. Without a code the kubun stays empty, and the
            // line still succeeds.
            if (!codes.empty())
                strKubun = pPallet->GetCartonKubun(nType, {codes.front()});
        }
    }
    else
        FailCommand();
    worker.SetStringVariable(line, "Kubun", strKubun);
}

// Accepts null so that hands and list entries can be passed in unchecked. The codes must match
// exactly, including case.
bool HasBarCode(CGLElement* pLoad, const std::string& strCode)
{
    return pLoad != nullptr && pLoad->GetBarCode() == strCode;
}

// Answers two questions. With an empty "BarCode" it tells whether the subject holds anything; with
// a code it tells whether a load with that code is among its collected works or in either hand.
void CheckChildElement(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                       CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pSubject = DeviceOrWorker(worker, line);
    if (pSubject == nullptr)
        FailCommand();
    const std::string strCode = worker.GetArgString(line, "BarCode", 0);
    bool bFound = false;
    if (strCode.empty())
        bFound = pSubject->HoldsAnything();
    else
    {
        // One list serves both kinds. A match is kept in bFound, so the result is the same whether
        // CollectWorks adds to the list or refills it.
        CElementList loads;
        for (int nKind : {1, 2})
        {
            pSubject->CollectWorks(loads, nKind);
            for (CGLElement* pLoad : loads)
                bFound = bFound || HasBarCode(pLoad, strCode);
        }
        // The hands are compared separately from the collected works, and an empty hand simply
        // does not match.
        bFound = bFound || HasBarCode(pSubject->GetHeldObject2(), strCode) ||
                 HasBarCode(pSubject->GetHeldObject1(), strCode);
    }
    worker.SetBoolVariable(line, "Status", bFound);
}

void CheckEmptyWorkByBarcode(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                             CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pSubject = DeviceOrWorker(worker, line);
    if (pSubject == nullptr)
        FailCommand();
    CGLElement* pLoad = pSubject->FindLocationByBarCode(worker.GetArgString(line, "BarCode", 0), 1);
    // A bar code that is not found fails the line instead of setting false, so "Set" being false
    // means the load was found and still contains work.
    if (pLoad == nullptr)
        FailCommand();
    worker.SetBoolVariable(line, "Set", pLoad->GetWorkCount() == 0);
}

// A stock is searched by cell and also yields a location; any other device is searched directly
// and leaves "Location" empty. Not finding the load is a normal outcome, reported through the
// condition result.
void GetChildDeviceNameByBarcode(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                                 CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pDevice = NamedDevice(worker, line);
    if (pDevice == nullptr)
        FailCommand();
    const std::string strCode = worker.GetArgString(line, "BarCode", 0);
    CGLElement* pFound = nullptr;
    std::string strLocation;
    if (auto* pStock = dynamic_cast<CGLStock*>(pDevice))
    {
        std::string strPrefix;
        int nBank = 0, nBay = 0, nLevel = 0;
        // The stock's search tells where the load is, not which object it is, so the cell's list
        // is then scanned for the same code. If any of these steps finds nothing, pFound stays
        // null.
        if (pStock->FindAndLockLoadByBarCode(strCode, &strPrefix, &nBank, &nBay, &nLevel, 0))
            if (const CElementList* pCell = pStock->FindCellList(nBank, nBay, nLevel))
                for (CGLElement* pLoad : *pCell)
                    if (HasBarCode(pLoad, strCode))
                    {
                        pFound = pLoad;
                        // Numbers are padded to two digits: bank 1, bay 12, level 3 becomes
                        // "01-12-03".
                        strLocation = qtext::Format("%02d-%02d-%02d", nBank, nBay, nLevel);
                        break;
                    }
    }
    else
        pFound = pDevice->FindLocationByBarCode(strCode, 1);
    // Both variables are written even when nothing was found, which clears values left from an
    // earlier query.
    worker.SetStringVariable(line, "Name", pFound ? pFound->GetName() : std::string());
    worker.SetStringVariable(line, "Location", strLocation);
    worker.SetConditionResult(pFound != nullptr);
}

// Conveyors and their insert sections each remember a last product under a different accessor. An
// unknown name and any other kind of device fail the line.
void GetLastSyouhinCode(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                        CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pDevice = NamedDevice(worker, line);
    if (auto* pConveyor = dynamic_cast<CGLConveyer*>(pDevice))
        worker.SetStringVariable(line, "SyouhinCode", pConveyor->GetLastProductCode());
    else if (auto* pSection = dynamic_cast<CGLInsertSectionForConveyer*>(pDevice))
        worker.SetStringVariable(line, "SyouhinCode", pSection->GetLastProduct());
    else
        FailCommand();
}

void GetLastBoxInfo(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                    CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // The cast turns an unknown name and a device that is not a conveyor into the same null, so
    // one check covers both. Insert sections are not accepted here, unlike in
    // GET_LAST_SYOUHIN_CODE.
    auto* pConveyor = dynamic_cast<CGLConveyer*>(NamedDevice(worker, line));
    if (pConveyor == nullptr)
        FailCommand();
    worker.SetStringVariable(line, "BoxInfo", pConveyor->GetLastBoxInfo());
}
} // namespace

// The handlers are local to their source, so this table is how they are reached. A standard map's
// emplace keeps an entry that already exists, so a keyword that was registered earlier would not
// be replaced.
void RegisterLoadQueryCommands(CCommandHandlerMap& map)
{
    map.emplace("GET_CHILD_NAME", &GetChildName);
    map.emplace("GET_BOX_COUNT_IN_CHILD", &GetBoxCountInChild);
    map.emplace("GET_BARA_COUNT_IN_CHILD", &GetBaraCountInChild);
    map.emplace("GET_GROUP_ID", &GetGroupId);
    map.emplace("GET_BARCODE_FROM_CHILD", &GetBarcodeFromChild);
    map.emplace("GET_DESTINATION_FROM_CHILD", &GetDestinationFromChild);
    map.emplace("GET_SHIWAKECODE_FROM_CHILD", &GetShiwakeCodeFromChild);
    // Two keywords share one handler. It ignores the keyword it is called with, so both behave the
    // same.
    map.emplace("GET_SHIWAKECODE_OF_CHILD", &GetShiwakeCodeFromChild);
    map.emplace("GET_PACKING_CASE_ID_OF_CHILD", &GetPackingCaseIdOfChild);
    map.emplace("GET_KENPIN_KUBUN_OF_CHILD", &GetKenpinKubunOfChild);
    map.emplace("GET_SYOUHIN_CODE_OF_CHILD", &GetSyouhinCodeOfChild);
    map.emplace("GET_BARCODE_FROM_LAST_PICK_ONE", &GetBarcodeFromLastPickOne);
    map.emplace("GET_DESTINATION_FROM_LAST_PICK_ONE", &GetDestinationFromLastPickOne);
    map.emplace("GET_SHIWAKECODE_FROM_LAST_PICK_ONE", &GetShiwakeCodeFromLastPickOne);
    map.emplace("GET_PARENT_NAME", &GetParentName);
    map.emplace("GET_CHILD_COUNT", &GetChildCount);
    map.emplace("GET_CHILD_ARROW", &GetChildArrow);
    map.emplace("GET_CHILD_TYPE", &GetChildType);
    map.emplace("GET_ORICON_CONTENTS_TYPE", &GetOriconContentsType);
    map.emplace("GET_KUBUN", &GetKubun);
    map.emplace("CHECK_CHILD_ELEMENT", &CheckChildElement);
    map.emplace("CHECK_EMPTY_WORK_BY_BARCODE", &CheckEmptyWorkByBarcode);
    // A second spelling of the keyword above, leading to the same handler; scripts may use either,
    // so both entries have to stay.
    map.emplace("CHECK_EMPTY_WORK_BY_BARCORD", &CheckEmptyWorkByBarcode);
    map.emplace("GET_CHILD_DEVICE_NAME_BY_BARCODE", &GetChildDeviceNameByBarcode);
    map.emplace("GET_LAST_SYOUHIN_CODE", &GetLastSyouhinCode);
    map.emplace("GET_LAST_BOX_INFO", &GetLastBoxInfo);
}
