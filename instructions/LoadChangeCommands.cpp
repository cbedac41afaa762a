// Changes of the loads a worker handles or a device holds: codes of the current work or of a
// load some levels down, relabelling and redirecting every load in a carrier, moving a
// container's contents, re-packing carried cartons and deleting everything carried.
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/loads/PickingCart.h"
#include "elements/ElementDocServices.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/Safeguards.h"

// Redirects one load if it passes the filter and tells whether it did. An empty filter passes any
// load, while a text other than the two known words passes none, so callers that want an error for
// a wrong word must check it beforehand.
bool ApplyDestinationIfMissingMatches(const std::string& strFilter, CGLElement& load,
                                      const std::string& strDestination)
{
    const bool bMissing = load.HasMissingItems();
    if (!strFilter.empty() && !(strFilter == "MISSING" && bMissing) &&
        !(strFilter == "NOT_MISSING" && !bMissing))
        return false;
    load.SetDestination(strDestination);
    return true;
}

// Calls visit for the objects the carrier holds, second one first, and then for the works of its
// two lists. The flag changes just the order of those two lists; the held objects come first
// either way.
void VisitCarriedLoads(CGLElement& carrier, bool bSecondListFirst,
                       const std::function<void(CGLElement&)>& visit)
{
    for (CGLElement* pHeld : {carrier.GetHeldObject2(), carrier.GetHeldObject1()})
        if (pHeld != nullptr)
            visit(*pHeld);
    CElementList loads;
    const int anKinds[2] = {bSecondListFirst ? 2 : 1, bSecondListFirst ? 1 : 2};
    for (int nKind : anKinds)
    {
        carrier.CollectWorks(loads, nKind);
        for (CGLElement* pLoad : loads)
            visit(*pLoad);
    }
}

// Finds the carrier whose loads a command changes: the named device, or the worker when "Device"
// is empty, and from there the work at "ChildLevel". Level 0 means the start itself. Null tells
// the caller that the device or the work was not found.
CGLElement* CarrierAtLevel(CGLInstructionListMan& worker, const CMessage& line)
{
    const std::string strName = worker.GetArgString(line, "Device", 0);
    CGLElement* pStart = strName.empty() ? &worker : FindElementNamed(worker, strName);
    if (pStart == nullptr)
        return nullptr;
    const int nLevel = worker.GetArgInt(line, "ChildLevel");
    return nLevel != 0 ? pStart->FindWork(nLevel, std::string(), 0, 0) : pStart;
}

namespace
{
// The load a child command changes: the worker's load at ChildLevel, or the current work.
CGLElement& ChildTargetOrFail(CGLInstructionListMan& worker, const CMessage& line)
{
    const int nLevel = worker.GetArgInt(line, "ChildLevel");
    // A level of 0 or below means the current work, unlike in CarrierAtLevel, where 0 means the
    // carrier itself and a negative level is searched for.
    CGLElement* pTarget =
        nLevel > 0 ? worker.FindWork(nLevel, std::string(), 0, 0) : worker.GetCurrentWork();
    if (pTarget == nullptr)
        FailCommand();
    // The dereference depends on FailCommand not returning; the same holds for CurrentWorkOrFail.
    return *pTarget;
}

// Four keywords fix the field they set; SET_INFO_TO_CHILD falls to the last branch and takes it
// from "Type", in lower case, so "BatchID" works as "batchid".
void SetFieldOfChild(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    std::string strField;
    if (strKeyword == "SET_BARCODE_TO_CHILD")
        strField = "barcode";
    else if (strKeyword == "SET_DESTINATION_TO_CHILD")
        strField = "destination";
    else if (strKeyword == "SET_SHIWAKECODE_TO_CHILD")
        strField = "assortcode";
    else if (strKeyword == "SET_BATCH_ID_TO_CHILD")
        strField = "batchid";
    else
        strField = qtext::ToLower(worker.GetArgString(line, "Type", 0));
    const std::string strValue = worker.GetArgString(line, "Value", 0);
    CGLElement& target = ChildTargetOrFail(worker, line);
    // A field that SetLoadField does not accept for this load fails the command.
    if (!SetLoadField(target, strField, strValue))
        FailCommand();
}

// Gives the current work as a reference, so its callers need no null test of their own.
CGLElement& CurrentWorkOrFail(CGLInstructionListMan& worker)
{
    CGLElement* pWork = worker.GetCurrentWork();
    if (pWork == nullptr)
        FailCommand();
    return *pWork;
}

// Writes all three codes in one go, with no test for empty values, so a command meant to change a
// single code should use one of the single-field keywords.
void SetCodeInfoToChild(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                        CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement& work = CurrentWorkOrFail(worker);
    work.SetBarCode(worker.GetArgString(line, "Barcode", 0));
    work.SetShiwakeCode(worker.GetArgString(line, "ShiwakeCode", 0));
    work.SetDestination(worker.GetArgString(line, "Destination", 0));
}

void SetGroupId(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // The group is kept in the load's second text, so other uses of that text would overwrite it.
    CurrentWorkOrFail(worker).SetLoadText2(worker.GetArgString(line, "Group", 0));
}

// Changes the loads whose barcode equals "SelectionBarcode". The selection goes by barcode for
// both keywords; the keyword decides whether "Code" becomes the new barcode or the new
// destination. Finding no match is not a failure.
void SetSelection(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strCode = worker.GetArgString(line, "Code", 0);
    const std::string strSelection = worker.GetArgString(line, "SelectionBarcode", 0);
    const bool bBarCode = strKeyword == "SET_BARCODE_SELECTION";
    CGLElement* pHeld = worker.GetHeldObject1();
    // The loads are looked for in the held object, or on the worker itself when it holds nothing.
    CGLElement& container = pHeld ? *pHeld : worker;
    const auto change = [&](int nKind)
    {
        CElementList loads;
        // The loads are collected before any is changed. With selection A and code B, barcodes A,
        // C, A become B, C, B.
        container.CollectWorks(loads, nKind);
        for (CGLElement* pLoad : loads)
            if (pLoad->GetBarCode() == strSelection)
            {
                if (bBarCode)
                    pLoad->SetBarCode(strCode);
                else
                    pLoad->SetDestination(strCode);
            }
    };
    change(1);
    // The second list is searched on a picking cart alone. With nothing held the cast gives null,
    // so the worker's own second list is left out.
    if (dynamic_cast<CGLPickingCart*>(pHeld) != nullptr)
        change(2);
}

void SetBarcodeToChildren(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                          CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strBarCode = worker.GetArgString(line, "Barcode", 0);
    CGLElement* pCarrier = CarrierAtLevel(worker, line);
    // Tested before the first change, so a wrong device or level leaves the loads as they were.
    if (pCarrier == nullptr)
        FailCommand();
    VisitCarriedLoads(*pCarrier, false, [&](CGLElement& load) { load.SetBarCode(strBarCode); });
}

void SetDestinationToChildren(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                              CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strDestination = worker.GetArgString(line, "Destination", 0);
    const std::string strType = worker.GetArgString(line, "Type", 0);
    // A misspelt type is refused here, because the filter would otherwise match no load and the
    // command would seem to succeed with nothing changed.
    if (!strType.empty() && strType != "MISSING" && strType != "NOT_MISSING")
        FailCommand();
    CGLElement* pCarrier = CarrierAtLevel(worker, line);
    if (pCarrier == nullptr)
        FailCommand();
    // "Status" becomes true once at least one load was redirected. A carrier without matching
    // loads gives false, and the command still succeeds.
    bool bChanged = false;
    VisitCarriedLoads(*pCarrier, false,
                      [&](CGLElement& load)
                      {
                          if (ApplyDestinationIfMissingMatches(strType, load, strDestination))
                              bChanged = true;
                      });
    worker.SetBoolVariable(line, "Status", bChanged);
}

void DeleteChildren(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                    CMessage& /*line*/)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // The loop ends when no current work is left, so TakeCurrentWork has to detach each load from
    // the worker as it returns it.
    while (CGLElement* pLoad = worker.TakeCurrentWork())
    {
        // The link to the worker is cut first, so the load no longer points at its former carrier
        // while it waits to be removed.
        pLoad->SetParentDevice(nullptr);
        // The load belongs to one side from here on: the document disposes of it when there is
        // one, otherwise it is deleted at once. Doing both would free it twice.
        if (worker.m_pDocument != nullptr)
            worker.m_pDocument->RemoveElementLater(pLoad);
        else
            delete pLoad;
    }
    // With the loads gone, the next one has to be stacked from the bottom again.
    worker.SetStackHeight(0.0f);
}

// Moves the contents of the container the worker holds into the container with the given barcode
// on "Device". Both device and held container are required; a missing target container is not an
// error.
void MoveOriconContentsByBarcode(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                                 CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pDevice = FindElementNamed(worker, worker.GetArgString(line, "Device", 0));
    CGLElement* pSource = worker.GetHeldObject1();
    if (pDevice == nullptr || pSource == nullptr)
        FailCommand();
    const std::string strBarCode = worker.GetArgString(line, "Barcode", 0);
    CGLPalletOfBara* pContainer = nullptr;
    CElementList loads;
    pDevice->CollectWorks(loads, 1);
    // Barcode and type must both fit: a load with the right barcode that is no CGLPalletOfBara
    // sets the pointer back to null and the search goes on.
    for (CGLElement* pLoad : loads)
        if (pLoad->GetBarCode() == strBarCode)
            if ((pContainer = dynamic_cast<CGLPalletOfBara*>(pLoad)) != nullptr)
                break;
    // No such container on the device: the command ends quietly with the source untouched.
    if (pContainer == nullptr)
        return;
    CElementList& source = pSource->GetWorkList2();
    // The source is copied and emptied first, because loads that stay are put back into it during
    // the walk, and growing a list while iterating over it is not allowed. From A, placeholder, B
    // with B refused, A moves and the source keeps placeholder, B in that order.
    const CElementList moving(source.begin(), source.end());
    source.clear();
    for (CGLElement* pLoad : moving)
    {
        // A placeholder holds room reserved on the source for a case still to come; the room
        // stays where that case will arrive.
        if (pLoad->IsDummy())
        {
            source.push_back(pLoad);
            continue;
        }
        // A load the container refuses stays where it was rather than belonging to no list.
        if (pContainer->AddBox(pLoad) == 0)
        {
            source.push_back(pLoad);
            // The parent link is set again along with the list entry, so that the two agree
            // whatever the refused attempt did to the link.
            pLoad->SetParentLink(pSource);
        }
    }
}

// Merges cartons in two places, on a held pallet and in the worker's own work list. The style is
// checked first, so an unknown one changes neither.
void ConvertWorkStyle(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                      CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strStyle = qtext::ToLower(worker.GetArgString(line, "Style", 0));
    if (strStyle != "bara" && strStyle != "inner" && strStyle != "outer")
        FailCommand();
    // A held object of another kind, or none, is skipped, and the worker's own list is still
    // handled.
    if (auto* pPallet = dynamic_cast<CGLPallet*>(worker.GetHeldObject1()))
        pPallet->MergeIdenticalCartons(strStyle);
    MergeCartonsOfList(worker.GetWorkList(), strStyle, &worker);
    // Merging can change which cartons are in the list, so their places are worked out again
    // afterwards.
    worker.RestackWorkList();
}

// Puts the code both in the worker's status text and in the held object's destination. The held
// object is required first, so a failed command leaves the status text alone.
void DoSetTrackCode(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                    CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pHeld = worker.GetHeldObject1();
    if (pHeld == nullptr)
        FailCommand();
    // The code is taken as written in the command, not through GetArgString as the other commands
    // here take theirs.
    const std::string strCode = line.GetStringParam("Code");
    worker.SetStatusText(45, strCode);
    pHeld->SetDestination(strCode);
}
} // namespace

// SetFieldOfChild and SetSelection choose what to change by the keyword, so a keyword added to
// either needs a matching branch there; without one it would be treated like SET_INFO_TO_CHILD or
// as a destination change.
void RegisterLoadChangeCommands(CCommandHandlerMap& map)
{
    for (const char* psz :
         {"SET_BARCODE_TO_CHILD", "SET_DESTINATION_TO_CHILD", "SET_SHIWAKECODE_TO_CHILD",
          "SET_BATCH_ID_TO_CHILD", "SET_INFO_TO_CHILD"})
        map.emplace(psz, &SetFieldOfChild);
    map.emplace("SET_CODE_INFO_TO_CHILD", &SetCodeInfoToChild);
    map.emplace("SET_GROUP_ID", &SetGroupId);
    map.emplace("SET_BARCODE_SELECTION", &SetSelection);
    map.emplace("SET_DESTINATION_SELECTION", &SetSelection);
    map.emplace("SET_BARCODE_TO_CHILDREN", &SetBarcodeToChildren);
    map.emplace("SET_DESTINATION_TO_CHILDREN", &SetDestinationToChildren);
    map.emplace("DELETE_CHILDREN", &DeleteChildren);
    map.emplace("MOVE_ORICON_CONTENTS_BY_BARCODE", &MoveOriconContentsByBarcode);
    map.emplace("CONVERT_WORK_STYLE", &ConvertWorkStyle);
    map.emplace("DO_SET_TRACKCODE", &DoSetTrackCode);
}
