// Commands on the product master, cartons, the loads of a device, picking-list texts and the
// open order lists of the order files.
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "document/QoremuDoc.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "kernel/TextFunctions.h"
#include "platform/ObList.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Safeguards.h"

namespace
{
// Answers script queries about products, cartons, the loads of a device, picking-list texts and
// open order lists. Each handler gets the worker from the command table, reads arguments from the
// message line and writes its answers to variables the line names. A query that cannot be carried
// out fails the command, while several handlers report an ordinary end of data as a false
// condition result, which lets a script loop over records or loads. The picking-list handlers
// share ReadPickingRecord, which cuts one record into a fixed number of fields. The product master
// and the order file are reached through the worker's document.
constexpr int ORDER_DATA_COMMANDS_PICKING_FIELDS = 15;

std::string OrderDataCommandsArg(CGLInstructionListMan& worker, const CMessage& line,
                                 const char* pszName)
{
    return worker.GetArgString(line, pszName, 0);
}

// The result can be null, so callers test it before looking anything up.
CProductMasterDB* ProductsOf(CGLInstructionListMan& worker)
{
    return DocumentRecordOf<CProductMasterDB>(&worker, &CDocumentRecord::m_pProductMasterDB);
}

void GetCategory(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const CProductMasterDB* pProducts = ProductsOf(worker);
    std::string strCategory;
    // The order of the tests matters: the product lookup runs only when there is a product master.
    if (pProducts == nullptr ||
        !pProducts->GetProductText(OrderDataCommandsArg(worker, line, "Name"), strCategory))
        FailCommand();
    worker.SetStringVariable(line, "Category", strCategory);
}

void GetProductIdByName(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                        CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pElement = FindElementNamed(worker, OrderDataCommandsArg(worker, line, "Device"));
    // The cast gives null both for a missing element and for one that is not a carton, so a single
    // test rejects both. The answers come from the carton itself, not from the product master.
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pElement);
    if (pCarton == nullptr)
        FailCommand();
    worker.SetStringVariable(line, "ProductID", pCarton->GetProductCode());
    worker.SetStringVariable(line, "ProductIDExt", pCarton->GetKeyText());
    worker.SetStringVariable(line, "Style", GetPackUnitText(pCarton->GetPackUnitIndex()));
}

void GetProductMasterInfo(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                          CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // The argument is looked up under exactly this spelling; CalcPickCount reads its product from
    // "ProductID" instead.
    const std::string strProduct = OrderDataCommandsArg(worker, line, "ProdcutID");
    const int nLevel = GetPackUnitCode(OrderDataCommandsArg(worker, line, "Style"));
    const std::string strType = qtext::ToLower(OrderDataCommandsArg(worker, line, "Type"));
    const CProductMasterDB* pProducts = ProductsOf(worker);
    const CProductMaster* pProduct =
        pProducts != nullptr ? pProducts->FindProductMaster(strProduct) : nullptr;
    // An unknown product fails before any variable is written, and so does an unknown type further
    // down, so the Data variables keep their old values in both cases.
    if (pProduct == nullptr)
        FailCommand();
    // Starts at zero so that a slot the chosen type does not fill is still defined.
    float afData[4] = {};
    if (strType == "size")
        pProduct->GetUnitSizeAndVolume(nLevel, afData[0], afData[1], afData[2], afData[3]);
    else if (strType == "color")
        pProduct->GetUnitColor(nLevel, afData[0], afData[1], afData[2]);
    else if (strType == "time")
    {
        // The time indexes are not in numeric order: Data2 takes index 3, Data3 index 1 and Data4
        // index 2. Scripts depend on this mapping.
        afData[0] = pProduct->GetUnitTime(nLevel, 0);
        afData[1] = pProduct->GetUnitTime(nLevel, 3);
        afData[2] = pProduct->GetUnitTime(nLevel, 1);
        afData[3] = pProduct->GetUnitTime(nLevel, 2);
    }
    else if (strType == "count")
    {
        // The count is written as an integer and the branch returns at once; falling through would
        // overwrite it with the float zero in afData.
        worker.SetIntVariable(line, "Data1", pProduct->GetUnitCount(nLevel));
        for (const char* pszName : {"Data2", "Data3", "Data4"})
            worker.SetFloatVariable(line, pszName, 0.0f);
        return;
    }
    else
        FailCommand();
    worker.SetFloatVariable(line, "Data1", afData[0]);
    worker.SetFloatVariable(line, "Data2", afData[1]);
    worker.SetFloatVariable(line, "Data3", afData[2]);
    // A colour fills three slots, so Data4 is set to an integer 0 rather than a float.
    if (strType == "color")
        worker.SetIntVariable(line, "Data4", 0);
    else
        worker.SetFloatVariable(line, "Data4", afData[3]);
}

// Takes at most one container's worth from "Count"; repeated, it splits a count into full
// containers and a last partial one.
void CalcPickCount(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                   CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const int nCount = worker.GetArgInt(line, "Count");
    const CProductMasterDB* pProducts = ProductsOf(worker);
    // With no count left or no product master the lookup is skipped and the unit is 0, which the
    // next test treats as nothing to pick.
    const int nUnit = nCount > 0 && pProducts != nullptr
                          ? pProducts->GetUnitCountByStyle(
                                OrderDataCommandsArg(worker, line, "ProductID"),
                                qtext::ToLower(OrderDataCommandsArg(worker, line, "Style")))
                          : 0;
    // "Pickcount" and "Count" are left unchanged here, so a script must check the condition result
    // before it uses them.
    if (nCount <= 0 || nUnit <= 0)
    {
        worker.SetConditionResult(false);
        return;
    }
    // With a count of 25 and a unit of 10, repeated calls pick 10, 10 and 5 and leave 15, 5 and 0;
    // the fourth call answers false.
    const int nPick = std::min(nCount, nUnit);
    worker.SetIntVariable(line, "Pickcount", nPick);
    worker.SetIntVariable(line, "Count", nCount - nPick);
    worker.SetConditionResult(true);
}

void GetDeviceNameInOrder(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                          CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pElement = FindElementNamed(worker, OrderDataCommandsArg(worker, line, "Device"));
    if (pElement == nullptr)
        FailCommand();
    const int nIndex = worker.GetArgInt(line, "Index");
    const bool bReverse =
        qtext::ToLower(OrderDataCommandsArg(worker, line, "Direction")) == "reverse";
    CElementList loads;
    pElement->CollectWorks(loads, 1);
    // The index counts from 1. Testing the lower bound first keeps a negative number from turning
    // into a huge unsigned one in the cast.
    const bool bFound = nIndex >= 1 && static_cast<std::size_t>(nIndex) <= loads.size();
    worker.SetStringVariable(line, "Name",
                             bFound ? loads[static_cast<std::size_t>(nIndex - 1)]->GetName()
                                    : std::string());
    // The next index is written back for the following call. With three loads, a forward walk from
    // 1 ends when index 4 finds nothing, and a reverse walk from 3 ends at index 0. Both then
    // leave -1, which also finds nothing, so the script must set the index again to start over.
    worker.SetIntVariable(line, "Index", bFound ? (bReverse ? nIndex - 1 : nIndex + 1) : -1);
    worker.SetConditionResult(bFound);
}

// Record nRecord (0 counts as the first) of a picking-list text as its 15 fields: "*" starts a
// record and ":" ends each field. Fields a short record does not write, and fields written
// "NULL", are empty. False when the text is "NULL" or has no such record. Read here, not with
// StringArrayFromText, so that a short record neither fails nor reads on into the next record.
bool ReadPickingRecord(const std::string& strText, int nRecord, std::vector<std::string>& aFields)
{
    // Clears what an earlier call left in a reused vector and gives it its full size even when the
    // function returns false, so callers may index any field.
    aFields.assign(ORDER_DATA_COMMANDS_PICKING_FIELDS, std::string());
    if (strText == "NULL")
        return false;
    std::size_t nPos = 0;
    // Skips one star per record. In "*A:B:*C:" record 2 passes the stars at positions 0 and 5 and
    // starts reading at 6. A negative number counts as the first record, just as 0 does.
    for (int i = 0; i < std::max(nRecord, 1); ++i)
    {
        const std::size_t nStar = strText.find('*', nPos);
        if (nStar == std::string::npos)
            return false;
        nPos = nStar + 1;
    }
    // For the last record find gives npos, and the minimum turns that into the end of the text.
    const std::size_t nEnd = std::min(strText.find('*', nPos), strText.size());
    for (std::size_t nField = 0; nField < aFields.size(); ++nField)
    {
        const std::size_t nColon = strText.find(':', nPos);
        // A colon at or past the end belongs to a later record. Text without a closing colon is
        // therefore dropped: in "*A:B*C:" the first record yields only A.
        if (nColon == std::string::npos || nColon >= nEnd)
            break;
        const std::string strField = strText.substr(nPos, nColon - nPos);
        if (strField != "NULL")
            aFields[nField] = strField;
        nPos = nColon + 1;
    }
    // A record that exists but holds no fields still counts as found, so a lone "*" gives true
    // with every field empty.
    return true;
}

void GetPickingData(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                    CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // Only the existence of the linked element is checked; the data itself comes from the
    // picking-list text.
    if (FindElementNamed(worker, worker.GetWorkerLinkName()) == nullptr)
        FailCommand();
    std::vector<std::string> aFields;
    // The record number comes from an "index" parameter that a line written as text never has.
    if (!ReadPickingRecord(OrderDataCommandsArg(worker, line, "PickingList"),
                           line.GetIntParam("index"), aFields))
    {
        worker.SetConditionResult(false);
        return;
    }
    const std::string& strLocation = aFields[0];
    // Characters of the code page: an area of one double-byte character is the first two.
    worker.SetStringVariable(line, "Device", "STOCK" + CodePageLeft(strLocation, 2));
    // The last eight characters are the cell: "AB01-02-03" gives device "STOCKAB" and location
    // "01-02-03".
    worker.SetStringVariable(line, "Location", CodePageRight(strLocation, 8));
    // Positions 9 and 6 are the fields that GetPickingList hands out as "Count" and "PickTime".
    worker.SetStringVariable(line, "Count", aFields[9]);
    worker.SetStringVariable(line, "PickingTime", aFields[6]);
    worker.SetConditionResult(true);
}

void GetPickingList(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                    CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    std::vector<std::string> aFields;
    if (!ReadPickingRecord(OrderDataCommandsArg(worker, line, "PickingList"),
                           worker.GetArgInt(line, "Index"), aFields))
    {
        // No field variable is touched when the record does not exist, so values from the previous
        // record remain. A script that steps "Index" upwards stops on this false.
        worker.SetConditionResult(false);
        return;
    }
    // The position in this table is the field's position in the record, so reordering the names
    // would send values to the wrong variables. A shorter table would leave null names for the
    // loop below.
    static const char* const kNames[ORDER_DATA_COMMANDS_PICKING_FIELDS] = {
        "OrderID", "Bunki", "Shiwake",    "Location", "Group",  "PreTime", "PickTime", "AfterTime",
        "Code",    "Count", "OuterCount", "Kubun1",   "Kubun2", "Kubun3",  "Location2"};
    for (int i = 0; i < ORDER_DATA_COMMANDS_PICKING_FIELDS; ++i)
        worker.SetStringVariable(line, kNames[i], aFields[static_cast<std::size_t>(i)]);
    worker.SetConditionResult(true);
}

// The distinct values of one field as a picking-list text; a field number outside 1 to 15
// collects nothing.
void GetGroupList(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                  CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const int nField = worker.GetArgInt(line, "Index");
    const std::string strText = OrderDataCommandsArg(worker, line, "PickingList");
    std::vector<std::string> aValues, aFields;
    // The field number is tested first, so the index into aFields stays in range. The loop ends
    // when ReadPickingRecord finds no further star.
    for (int nRecord = 1; nField >= 1 && nField <= ORDER_DATA_COMMANDS_PICKING_FIELDS &&
                          ReadPickingRecord(strText, nRecord, aFields);
         ++nRecord)
    {
        const std::string& strValue = aFields[static_cast<std::size_t>(nField - 1)];
        // Keeps the order of first appearance: field values A, B, A give "*A:*B:" and a count of
        // 2. An empty field is a value too and adds "*:" once.
        if (std::find(aValues.begin(), aValues.end(), strValue) == aValues.end())
            aValues.push_back(strValue);
    }
    std::string strList;
    // The result has the same star and colon form as the input, one field per record, so
    // GET_PICKING_LIST can read it back.
    for (const std::string& strValue : aValues)
        strList += "*" + strValue + ":";
    worker.SetStringVariable(line, "GrpList", strList);
    worker.SetIntVariable(line, "Count", static_cast<int>(aValues.size()));
}

void GetOrderList(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                  CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    std::string strListName;
    // The variable name is settled first, so a line without a usable list variable fails before
    // the order file is searched.
    if (!worker.GetVariableArgName(line, "List", strListName))
        FailCommand();
    const auto* pOrders = DocumentRecordOf<COrderFileDB>(&worker, &CDocumentRecord::m_pOrderFileDB);
    // The order file decides which section kinds hold order lists; its sorter-controller sections
    // are filed as "QuvSection". No such batch, or another kind, fails the line.
    std::vector<std::string> aKeys;
    if (pOrders == nullptr ||
        !pOrders->CollectOpenLists(OrderDataCommandsArg(worker, line, "Batch"),
                                   OrderDataCommandsArg(worker, line, "Section"),
                                   OrderDataCommandsArg(worker, line, "Scheduler"),
                                   OrderDataCommandsArg(worker, line, "SubDevice"),
                                   OrderDataCommandsArg(worker, line, "Kubun"), aKeys))
        FailCommand();
    auto* pList = new CStringList;
    pList->m_aTexts = std::move(aKeys);
    // Counted from the new list because aKeys has been moved from, and before the list is handed
    // to the variable, after which the pointer is no longer used here.
    const int nCount = static_cast<int>(pList->m_aTexts.size());
    worker.SetListVariable(strListName, pList);
    worker.SetIntVariable(line, "Count", nCount);
}
} // namespace

void RegisterOrderDataCommands(CCommandHandlerMap& map)
{
    // Each keyword has a handler of its own, which is why the handlers in this group leave their
    // keyword parameter unnamed.
    map.emplace("GET_CATEGORY_BY_PRODUCT_ID", &GetCategory);
    map.emplace("GET_PRODUCT_ID_BY_NAME", &GetProductIdByName);
    map.emplace("GET_PRODUCT_MASTER_INFO", &GetProductMasterInfo);
    map.emplace("CALC_PICKCOUNT_FROM_PRODUCT", &CalcPickCount);
    map.emplace("GET_DEVICE_NAME_IN_ORDER", &GetDeviceNameInOrder);
    map.emplace("GET_PICKING_DATA", &GetPickingData);
    map.emplace("GET_PICKING_LIST", &GetPickingList);
    map.emplace("GET_GRPLIST_FROM_PICKINGLIST", &GetGroupList);
    map.emplace("GET_ORDERLIST", &GetOrderList);
}
