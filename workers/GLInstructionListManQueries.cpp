// The worker's query commands: answers about its current load, a device or a picking record
// written into its variables, new empty lists, the walk to a cell, and the location prompt.
// None has an arrival phase but the walk, which ends like GOTO.
#include "control/service/GLPickupCheckDevice.h"
#include "control/service/GLRoundRobinDeliveryDevice.h"
#include "data/LabelRecords.h"
#include "data/OrderRecords.h"
#include "data/PickingRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/PalletOfBara.h"
#include "document/QoremuDoc.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "kernel/TextFunctions.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "workers/GLInstructionListMan.h"
#include "workers/WorkerLocationTables.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/Safeguards.h"

namespace
{
using W = CGLInstructionListMan;

// Each handler here answers one command in a single call: it finds what it needs (the current
// work, a named device or a stored list), writes its answers into the worker's variables and ends
// through this helper, which marks the line started and returns LINE_ACCEPTED. A missing
// requirement returns LINE_FAILED instead, before any variable is written and with nStarted
// untouched. AddQueryStartRows at the end ties the keywords to the handlers, which are local to
// this file and reached from outside only through that table.
int Done(int& nStarted)
{
    nStarted = 1;
    return W::LINE_ACCEPTED;
}

// The variable an output argument names: a variable reference, else the text as written. An
// output left out of the line names none: the record and list answers then fail with their
// message rather than store into a nameless variable.
bool OutputName(W& w, const CMessage& line, const char* pszArg, std::string& strName)
{
    if (w.GetVariableArgName(line, pszArg, strName))
        return true;
    strName = line.GetStringParam(pszArg);
    // After a false return strName is empty. Callers with optional outputs skip the store; those
    // whose answer has nowhere else to go fail the line.
    return !strName.empty();
}

// Null both when the worker has no current work and when that work is another kind of load, so one
// test in the caller covers both cases.
CGLPalletOfBara* CurrentPallet(W& w)
{
    return dynamic_cast<CGLPalletOfBara*>(w.GetCurrentWork());
}

CQoremuDoc* DocOf(W& w)
{
    CElementDocServices* pDoc = w.GetDocument();
    return DocumentOf(pDoc);
}

// Accepts the line at once without reading its arguments or changing the worker, so a program
// using these keywords simply runs on.
int InstructionListManQueriesStartNothing(W& /*w*/, CMessage& /*line*/, int& nStarted)
{
    return Done(nStarted);
}

// Status can only become true here: without a current work the line fails and leaves both outputs
// as they were.
int StartGetChildDevice(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pWork = w.GetCurrentWork();
    if (pWork == nullptr)
        return W::LINE_FAILED;
    w.SetStringVariable(line, "ChildDevice", pWork->GetName());
    w.SetBoolVariable(line, "Status", true);
    return Done(nStarted);
}

// A device that is missing or not a round-robin one fails the line, while a device with no output
// to offer is a normal answer, given as Status false.
int StartGetDeliverDevice(W& w, CMessage& line, int& nStarted)
{
    const std::string strDevice = w.GetArgString(line, "Device", 0);
    CQoremuDoc* pDoc = DocOf(w);
    auto* pRoundRobin =
        pDoc != nullptr && !strDevice.empty()
            ? dynamic_cast<CGLRoundRobinDeliveryDevice*>(pDoc->FindElementByName(strDevice))
            : nullptr;
    CGLElement* pWork = w.GetCurrentWork();
    if (pRoundRobin == nullptr || pWork == nullptr)
        return W::LINE_FAILED;
    // A pallet's loads keep to the outputs of its own delivery key.
    auto* pPallet = dynamic_cast<CGLPalletOfBara*>(pWork);
    // Key 0 is passed for a load that is not a pallet.
    const int nKey = pPallet != nullptr ? pPallet->GetSourceNumber() : 0;
    std::string strOutput;
    const bool bFound = pRoundRobin->SelectOutput(pWork, strOutput, nKey) != 0;
    // When nothing is found DeliverDevice keeps its former value, so a program must test Status
    // before using it.
    if (bFound)
        w.SetStringVariable(line, "DeliverDevice", strOutput);
    w.SetBoolVariable(line, "Status", bFound);
    return Done(nStarted);
}

int StartGetPickupDevice(W& w, CMessage& line, int& nStarted)
{
    CQoremuDoc* pDoc = DocOf(w);
    auto* pCheck = pDoc != nullptr ? dynamic_cast<CGLPickupCheckDevice*>(
                                         pDoc->FindElementByName(w.GetArgString(line, "Device", 0)))
                                   : nullptr;
    if (pCheck == nullptr)
        return W::LINE_FAILED;
    std::string strName;
    const int nStatus = pCheck->FindNextDeliveryDevice(strName);
    // Any nonzero status counts as found; with 0 PickupDevice keeps its old text and only Status
    // tells the difference.
    if (nStatus != 0)
        w.SetStringVariable(line, "PickupDevice", strName);
    w.SetBoolVariable(line, "Status", nStatus != 0);
    return Done(nStarted);
}

// The entry device and location a pallet's location code stands for.
bool ConvertEntry(W& w, const std::string& strCode, std::string& strDevice,
                  std::string& strLocation)
{
    CQoremuDoc* pDoc = DocOf(w);
    return pDoc != nullptr && pDoc->ConvertLocationCode(strCode, "ENTRY", strDevice, strLocation);
}

// The three outputs are optional: one left out of the line is skipped and does not fail it. Only a
// current work that is not a pallet does.
int StartGetEntryLocation(W& w, CMessage& line, int& nStarted)
{
    CGLPalletOfBara* pPallet = CurrentPallet(w);
    if (pPallet == nullptr)
        return W::LINE_FAILED;
    const std::string strCode = pPallet->GetLocationCode();
    std::string strName;
    // The raw code is stored before the conversion is tried, so NLocation is filled even for a
    // code that has no entry location.
    if (OutputName(w, line, "NLocation", strName))
        w.GetVariables().SetString(strName, strCode);
    std::string strDevice, strLocation;
    // If the code does not convert, the line is still accepted and EntryDevice and Location keep
    // their earlier values.
    if (ConvertEntry(w, strCode, strDevice, strLocation))
    {
        if (OutputName(w, line, "EntryDevice", strName))
            w.GetVariables().SetString(strName, strDevice);
        if (OutputName(w, line, "Location", strName))
            w.GetVariables().SetString(strName, strLocation);
    }
    return Done(nStarted);
}

// EDIT_LOCATION: the user is asked for the pallet's new location code in the location dialog
// (without the shell, through the message host); an answer that converts becomes the pallet's
// location.
int StartEditLocation(W& w, CMessage& line, int& nStarted)
{
    CGLPalletOfBara* pPallet = CurrentPallet(w);
    if (pPallet == nullptr)
        return W::LINE_FAILED;
    std::string strNameVar;
    const bool bNamed = OutputName(w, line, "NLocation", strNameVar);
    W::SLocationInput input;
    // NLocation works in both directions: its present value fills the dialog, and the accepted
    // code is stored back under the same name.
    input.strLocation = bNamed ? w.GetVariables().GetString(strNameVar) : std::string();
    input.strEmployeeCode = w.GetEmployeeCode();
    input.strJobArea = w.GetJobArea();
    input.strJobType = w.GetJobType();
    input.strJobProcess = w.GetJobProcess();
    std::vector<std::string> products;
    pPallet->GetProductNameList(products);
    // The names are joined with single spaces and none in front: "A" and "B" give "A B".
    for (std::size_t i = 0; i < products.size(); ++i)
        input.strProductInfo += (i == 0 ? "" : " ") + products[i];
    if (!W::AskForLocation(input))
        return Done(nStarted);
    const std::string& strCode = input.strLocation;
    std::string strDevice, strLocation;
    if (!ConvertEntry(w, strCode, strDevice, strLocation))
        return Done(nStarted);
    std::string strName;
    if (bNamed)
        w.GetVariables().SetString(strNameVar, strCode);
    if (OutputName(w, line, "EntryDevice", strName))
        w.GetVariables().SetString(strName, strDevice);
    if (OutputName(w, line, "Location", strName))
        w.GetVariables().SetString(strName, strLocation);
    // The code and the bank, bay and level parsed from it are set together; changing one without
    // the other would leave the pallet with two different places.
    pPallet->SetLocationCode(strCode);
    std::string strPrefix;
    int nBank = 0, nBay = 0, nLevel = 0;
    ParseLocationCode(strCode, strPrefix, nBank, nBay, nLevel);
    pPallet->SetLocation(nBank, nBay, nLevel);
    w.Trace(0, 1, LogTextLocationChanged(strCode, strDevice, strLocation),
            w.GetSubStepTime() - w.GetLineStartTime());
    return Done(nStarted);
}

// The answer is text and not a number: floor 2 is stored as "2F", so a program has to compare it
// as a string.
int StartGetFloor(W& w, CMessage& line, int& nStarted)
{
    const std::string strDevice = w.GetArgString(line, "Device", 0);
    CQoremuDoc* pDoc = DocOf(w);
    CGLElement* pElement =
        pDoc != nullptr && !strDevice.empty() ? pDoc->FindElementByName(strDevice) : nullptr;
    if (pElement == nullptr)
        return W::LINE_FAILED;
    char sz[24];
    std::snprintf(sz, sizeof sz, "%dF", pElement->GetFloor()); // the Floor: 1 is the first
    std::string strName;
    if (OutputName(w, line, "Floor", strName))
        w.GetVariables().SetString(strName, sz);
    return Done(nStarted);
}

// List variables can also hold single records, such as a picking record. The cast returns null for
// those as well as for a name without a list, and callers treat both as a failed line.
CObList* ListVariable(W& w, const CMessage& line, const char* pszArg)
{
    return dynamic_cast<CObList*>(w.GetVariables().GetList(line.GetStringParam(pszArg)));
}

int StartGetHeadPickingInfo(W& w, CMessage& line, int& nStarted)
{
    CObList* pList = ListVariable(w, line, "PickingInfoList");
    const auto* pHead =
        pList != nullptr ? dynamic_cast<const CPickingInfo*>(pList->GetHead()) : nullptr;
    std::string strName;
    if (pHead == nullptr || !OutputName(w, line, "PickingInfo", strName))
        return W::LINE_FAILED;
    // The variable gets a record of its own and the list keeps its head, so asking again gives the
    // same one. It is created after the checks, so a failed line leaves no object behind.
    auto* pCopy = new CPickingInfo;
    pCopy->SetFields("ALL", *pHead);
    w.SetListVariable(strName, pCopy);
    return Done(nStarted);
}

// The item decides the type of the variable: NLocation and ProductInfo store text, the two counts
// store integers. Item names are matched exactly, and an unknown one fails the line.
int StartGetItemFromPickingInfo(W& w, CMessage& line, int& nStarted)
{
    const auto* pInfo = dynamic_cast<const CPickingInfo*>(
        w.GetVariables().GetList(line.GetStringParam("PickingInfo")));
    std::string strName;
    if (pInfo == nullptr || !OutputName(w, line, "ItemValue", strName))
        return W::LINE_FAILED;
    const std::string strItem = w.GetArgString(line, "Item", 0);
    if (strItem == "NLocation")
        w.GetVariables().SetString(strName, pInfo->m_strLocation);
    else if (strItem == "ProductInfo")
        w.GetVariables().SetString(strName, pInfo->m_strProductCode);
    else if (strItem == "PickingCount")
        w.GetVariables().SetInt(strName, pInfo->m_nPickingCount);
    else if (strItem == "StockCount")
        w.GetVariables().SetInt(strName, pInfo->m_nStockCount);
    else
        return W::LINE_FAILED;
    return Done(nStarted);
}

int StartGetLabelInfoList(W& w, CMessage& line, int& nStarted)
{
    CGLPalletOfBara* pPallet = CurrentPallet(w);
    std::string strName;
    if (pPallet == nullptr || !OutputName(w, line, "Info", strName))
        return W::LINE_FAILED;
    // GetLabelInfos gives copies of the pallet's records: they become the list's own.
    std::vector<CLabelInfoOfOneHome*> labels;
    pPallet->GetLabelInfos(labels);
    // Null entries are left out, so the list can be shorter than the vector. A pallet without
    // labels yields an empty list and not a failure.
    auto* pList = new CObList;
    for (CLabelInfoOfOneHome* p : labels)
        if (p != nullptr)
            pList->AddTail(p);
    w.SetListVariable(strName, pList);
    return Done(nStarted);
}

// An empty list answers 0; a variable that holds no list fails the line, so the two cases stay
// distinct.
int StartGetListCount(W& w, CMessage& line, int& nStarted)
{
    CObList* pList = ListVariable(w, line, "List");
    if (pList == nullptr)
        return W::LINE_FAILED;
    w.SetIntVariable(line, "Count", static_cast<int>(pList->GetCount()));
    return Done(nStarted);
}

int StartGetPalletId(W& w, CMessage& line, int& nStarted)
{
    CGLPalletOfBara* pPallet = CurrentPallet(w);
    if (pPallet == nullptr)
        return W::LINE_FAILED;
    // The pallet's ID is its bar code, the same text that StartGetPalletizeInfo stores as the
    // pallet name.
    w.SetStringVariable(line, "PalletID", pPallet->GetBarCode());
    return Done(nStarted);
}

int StartGetPalletizeInfo(W& w, CMessage& line, int& nStarted)
{
    CGLPalletOfBara* pPallet = CurrentPallet(w);
    std::string strName;
    if (pPallet == nullptr || !OutputName(w, line, "Info", strName))
        return W::LINE_FAILED;
    // All loads are checked before the record is made: one load that is not a carton fails the
    // whole line, and nothing has been allocated by then. A pallet with no loads passes and gives
    // a record without products.
    for (CGLElement* p : pPallet->GetWorkList())
        if (dynamic_cast<CGLBoxOfCarton*>(p) == nullptr)
            return W::LINE_FAILED;
    auto* pLink = new CPalletProductsLinkInfo;
    pLink->m_strPalletName = pPallet->GetBarCode();
    pLink->m_strText2 = "0";
    for (CGLElement* p : pPallet->GetWorkList())
    {
        // The unchecked cast relies on the loop above having proved every load to be a carton;
        // keep the two loops over the same list.
        auto* pCarton = static_cast<CGLBoxOfCarton*>(p);
        pLink->AddProduct(pCarton->GetProductCode(), pCarton->GetPieceCount());
    }
    w.SetListVariable(strName, pLink);
    return Done(nStarted);
}

// One handler serves three keywords, with the line's own command choosing both the output argument
// and the kind of object made.
int StartNewList(W& w, CMessage& line, int& nStarted)
{
    const std::string& strKeyword = line.GetCommand();
    // The last name is the fallback for any other keyword. A fourth keyword added to the table
    // needs its own branch here, or it would look for LabelInfoOfOneHome and store a plain list
    // there.
    const char* pszArg = strKeyword == "NEW_LABEL_INFO_LIST"       ? "LabelInfoList"
                         : strKeyword == "NEW_PICKING_RESULT_LIST" ? "PickingResultList"
                                                                   : "LabelInfoOfOneHome";
    std::string strName;
    if (!OutputName(w, line, pszArg, strName))
        return W::LINE_FAILED;
    // Both branches are cast to CObject* because the two classes' pointers share no common type
    // for the conditional otherwise.
    CObject* pObject = strKeyword == "NEW_LABEL_INFO_OF_ONE_HOME"
                           ? static_cast<CObject*>(new CLabelInfoOfOneHome)
                           : static_cast<CObject*>(new CObList);
    w.SetListVariable(strName, pObject);
    return Done(nStarted);
}
} // namespace

// The keywords must match the program's command text exactly, and assigning a row replaces one
// already entered under the same keyword.
void AddQueryStartRows(CWorkerStartTable& t)
{
    for (const char* psz : {"ASK_DELIVER", "ASK_UNLOAD", "PICKUP_CURRENT_PICKING_ORICON_FROM_CART"})
        t[psz] = &InstructionListManQueriesStartNothing;
    t["EDIT_LOCATION"] = &StartEditLocation;
    t["GET_CHILD_DEVICE"] = &StartGetChildDevice;
    t["GET_DELIVER_DEVICE"] = &StartGetDeliverDevice;
    t["GET_ENTRY_LOCATION_FROM_PALLET"] = &StartGetEntryLocation;
    t["GET_FLOOR"] = &StartGetFloor;
    t["GET_HEAD_PICKING_INFO_LIST"] = &StartGetHeadPickingInfo;
    t["GET_ITEM_FROM_PICKING_INFO"] = &StartGetItemFromPickingInfo;
    t["GET_LABEL_INFO_LIST_FROM_PALLET"] = &StartGetLabelInfoList;
    t["GET_LIST_COUNT"] = &StartGetListCount;
    t["GET_PALLET_ID"] = &StartGetPalletId;
    t["GET_PALLETIZE_INFO_FROM_PALLET"] = &StartGetPalletizeInfo;
    t["GET_PICKUP_DEVICE"] = &StartGetPickupDevice;
    // StartNewList compares these same spellings, so renaming a keyword here means changing it
    // there too.
    for (const char* psz :
         {"NEW_LABEL_INFO_LIST", "NEW_PICKING_RESULT_LIST", "NEW_LABEL_INFO_OF_ONE_HOME"})
        t[psz] = &StartNewList;
}
