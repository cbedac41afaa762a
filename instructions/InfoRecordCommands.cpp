// Picking, picking-return, delivery and label records held by variables: making them, reading
// and writing their fields, putting copies on lists, taking them off one at a time, and the
// delivery report of a pallet between two states of its contents.
#include "control/DepalRule.h"
#include "data/DataRecords.h"
#include "data/LabelRecords.h"
#include "data/OrderRecords.h"
#include "data/PickingRecords.h"
#include "document/QoremuDoc.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "platform/ObList.h"
#include "workers/GLInstructionListMan.h"
#include "workers/ParametersOfILM.h"

#include <cmath>
#include <memory>
#include <string>

#include "platform/Safeguards.h"

namespace
{
// The record held by the variable that the argument names; a literal argument or a variable
// holding something else fails the line.
template <class T>
T& RecordInVariable(CGLInstructionListMan& worker, const CMessage& line, const char* pszName)
{
    // Both an unset variable and one holding another class end as a null pointer here, since a
    // dynamic_cast of null is null, so one test covers both. The reference returned is to the
    // object the variable holds, not to a copy: SetPickingInfoValue relies on this to change the
    // record in place.
    std::string strVar;
    if (!worker.GetVariableArgName(line, pszName, strVar))
        FailCommand();
    auto* pRecord = dynamic_cast<T*>(worker.GetVariables().GetList(strVar));
    if (pRecord == nullptr)
        FailCommand();
    return *pRecord;
}

// The object held by the variable named by the argument's text as written.
template <class T>
T* ObjectNamedAsWritten(CGLInstructionListMan& worker, const CMessage& line, const char* pszName)
{
    // The text is looked up directly, without GetVariableArgName, and a miss or an object of
    // another class answers null instead of failing the line. The callers therefore test the
    // pointer before they use it.
    return dynamic_cast<T*>(worker.GetVariables().GetList(line.GetStringParam(pszName)));
}

// A result stored under the argument's text as written; an absent argument stores nothing.
void StoreAsWritten(CGLInstructionListMan& worker, const CMessage& line, const char* pszName,
                    const std::string& strValue)
{
    const std::string strVar = line.GetStringParam(pszName);
    if (!strVar.empty())
        worker.GetVariables().SetString(strVar, strValue);
}

// The caller gives pObject up in either case: it goes into the variable, or it is deleted when the
// line names none. Callers pass a freshly made object and must not touch it afterwards.
void StoreObjectAsWritten(CGLInstructionListMan& worker, const CMessage& line, const char* pszName,
                          CObject* pObject)
{
    const std::string strVar = line.GetStringParam(pszName);
    if (strVar.empty())
    {
        // Nothing else points to the object at this moment, so returning without deleting it would
        // leak it.
        CParametersOfILM::DeleteListObject(pObject);
        return;
    }
    worker.SetListVariable(strVar, pObject);
}

// How a field travels between the record and a variable. Count and Time are both stored as a
// 32-bit integer and differ only in the variable's type, integer for Count and float for Time.
enum class EField
{
    Text,
    Count,
    Time
};

// One row of the table below. The kind decides which member pointer is set: pText for Text, pCount
// for Count and Time. The other is null and must not be applied to a record, so a row whose kind
// and pointer disagree breaks both the read and the write.
struct SPickingField
{
    const char* pszName;
    EField kind;
    // Pointers to members, not to data: they are bound to a record only where they are used, as in
    // info.*field.pText, so one table serves every record.
    std::string CPickingInfo::*pText;
    std::int32_t CPickingInfo::*pCount;
};

// Reading and writing both go through this table, so a new row makes a field available to the two
// commands at once. PICKING_TIME shows the less obvious case: kind Time, with its pointer in the
// count column.
constexpr SPickingField PICKING_FIELDS[] = {
    {"LOCATION", EField::Text, &CPickingInfo::m_strLocation, nullptr},
    {"SYOUHIN_CODE", EField::Text, &CPickingInfo::m_strProductCode, nullptr},
    {"PICKING_COUNT", EField::Count, nullptr, &CPickingInfo::m_nPickingCount},
    {"STOCK_COUNT", EField::Count, nullptr, &CPickingInfo::m_nStockCount},
    {"OUTER_COUNT", EField::Count, nullptr, &CPickingInfo::m_nOuterCount},
    {"CASE_ID", EField::Text, &CPickingInfo::m_strCaseID, nullptr},
    {"DEST_BARCODE", EField::Text, &CPickingInfo::m_strDestBarCode, nullptr},
    {"DEST_DEVICE", EField::Text, &CPickingInfo::m_strDestDevice, nullptr},
    {"DEST_LOCATION", EField::Text, &CPickingInfo::m_strDestLocation, nullptr},
    {"PICKING_TIME", EField::Time, nullptr, &CPickingInfo::m_nPickingTime},
    {"KUBUN1", EField::Text, &CPickingInfo::m_strKubun1, nullptr},
    {"KUBUN2", EField::Text, &CPickingInfo::m_strKubun2, nullptr},
    {"KUBUN3", EField::Text, &CPickingInfo::m_strKubun3, nullptr},
    {"SHIWAKE_CODE", EField::Text, &CPickingInfo::m_strShiwakeCode, nullptr},
};

// Compares the names exactly, letter case included: "LOCATION" is found, "location" fails the
// line. The reference stays valid after the return because the table has static storage.
const SPickingField& PickingFieldOrFail(const std::string& strName)
{
    for (const SPickingField& field : PICKING_FIELDS)
        if (strName == field.pszName)
            return field;
    // FailCommand throws, so the function needs no return value for an unknown name.
    FailCommand();
}

// Makes an empty picking record and puts it into the variable that "Info" names. The name is
// checked first, so a line with a literal there fails before anything is allocated.
void NewInfo(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    std::string strVar;
    if (!worker.GetVariableArgName(line, "Info", strVar))
        FailCommand();
    auto pInfo = std::make_unique<CPickingInfo>();
    pInfo->Clear();
    // The unique_ptr frees the record should Clear throw; release then hands it over to the
    // variable.
    worker.SetListVariable(strVar, pInfo.release());
}

// Copies one field of the record into the variable of "Value", whose type follows the field's
// kind. A picking time stored as 90 arrives as the float 90.0, while a count of 90 arrives as the
// integer 90.
void GetPickingInfoValue(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                         CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const CPickingInfo& info = RecordInVariable<CPickingInfo>(worker, line, "PickingInfo");
    const SPickingField& field = PickingFieldOrFail(worker.GetArgString(line, "Attribute", 0));
    switch (field.kind)
    {
    case EField::Text:
        worker.SetStringVariable(line, "Value", info.*field.pText);
        break;
    case EField::Count:
        worker.SetIntVariable(line, "Value", info.*field.pCount);
        break;
    case EField::Time:
        worker.SetFloatVariable(line, "Value", static_cast<float>(info.*field.pCount));
        break;
    }
}

// The counterpart of GetPickingInfoValue. The record, the field and the variable are all resolved
// before the switch, so a line that fails on one of them leaves the record unchanged.
void SetPickingInfoValue(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                         CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CPickingInfo& info = RecordInVariable<CPickingInfo>(worker, line, "PickingInfo");
    const SPickingField& field = PickingFieldOrFail(worker.GetArgString(line, "Attribute", 0));
    std::string strVar;
    // "Value" has to be a variable here too, although it is only read: the typed getters below
    // look the value up by the variable's name.
    if (!worker.GetVariableArgName(line, "Value", strVar))
        FailCommand();
    const CParametersOfILM& vars = worker.GetVariables();
    switch (field.kind)
    {
    case EField::Text:
        info.*field.pText = vars.GetString(strVar);
        break;
    case EField::Count:
        info.*field.pCount = vars.GetInt(strVar);
        break;
    // lround rounds halves away from zero: 2.4 is stored as 2 and 2.5 as 3, which
    // GetPickingInfoValue then reads back as 3.0.
    case EField::Time:
        // The record keeps whole seconds.
        info.*field.pCount = static_cast<std::int32_t>(std::lround(vars.GetFloat(strVar)));
        break;
    }
}

// The return record has only numbered members, and this chain gives them their meaning: m_strText1
// is read as SYOUHIN_CODE, m_nValue1 as PICKING_COUNT and m_nValue2 as RETURN_COUNT. Swapping two
// members of the same type would still compile, so keep the pairs in step with the code that fills
// the record.
void GetReturnInfoValue(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                        CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const auto& info = RecordInVariable<CPickingReturnInfo>(worker, line, "ReturnInfo");
    const std::string strName = worker.GetArgString(line, "Attribute", 0);
    if (strName == "SYOUHIN_CODE")
        worker.SetStringVariable(line, "Value", info.m_strText1);
    else if (strName == "RETURN_DEVICE")
        worker.SetStringVariable(line, "Value", info.m_strText2);
    else if (strName == "RETURN_LOCATION")
        worker.SetStringVariable(line, "Value", info.m_strText3);
    else if (strName == "RETURN_BARCODE")
        worker.SetStringVariable(line, "Value", info.m_strText4);
    else if (strName == "PICKING_COUNT")
        worker.SetIntVariable(line, "Value", info.m_nValue1);
    else if (strName == "RETURN_COUNT")
        worker.SetIntVariable(line, "Value", info.m_nValue2);
    else
        FailCommand();
}

void AddHeadToPickingInfoList(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                              CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    auto* pList = ObjectNamedAsWritten<CObList>(worker, line, "PickingInfoList");
    const auto* pInfo = ObjectNamedAsWritten<CPickingInfo>(worker, line, "PickingInfo");
    if (pList == nullptr || pInfo == nullptr)
        FailCommand();
    // The list gets a copy because TakeHead later deletes what it takes off; a shared pointer
    // would leave the variable pointing at a deleted record. At the head the copy is the next one
    // taken: adding C to A, B gives C, A, B.
    pList->AddHead(new CPickingInfo(*pInfo));
}

void AddHomeToLabelInfoList(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                            CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    auto* pList = ObjectNamedAsWritten<CObList>(worker, line, "LabelInfoList");
    const auto* pHome =
        ObjectNamedAsWritten<CLabelInfoOfOneHome>(worker, line, "LabelInfoOfOneHome");
    if (pList == nullptr || pHome == nullptr)
        FailCommand();
    // Added at the tail, so homes come off in the order they were put on: after H1 and H2, the
    // next REMOVE command on this list takes H1.
    pList->AddTail(new CLabelInfoOfOneHome(*pHome));
}

void AddProductToHome(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                      CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    auto* pHome = ObjectNamedAsWritten<CLabelInfoOfOneHome>(worker, line, "LabelInfoOfOneHome");
    const auto* pProduct =
        ObjectNamedAsWritten<CLabelInfoOfOneProduct>(worker, line, "ProductLabelInfo");
    if (pHome == nullptr || pProduct == nullptr)
        FailCommand();
    // This changes the home held by the variable itself; only the product is copied, so its
    // variable keeps a record of its own.
    pHome->m_Products.AddTail(new CLabelInfoOfOneProduct(*pProduct));
}

// The head of the list that "List" names, taken off once it is of the kind asked for; an empty
// list or a head of another kind fails the line and leaves the list as it was.
template <class T> std::unique_ptr<T> TakeHead(CGLInstructionListMan& worker, const CMessage& line)
{
    auto* pList = ObjectNamedAsWritten<CObList>(worker, line, "List");
    if (pList == nullptr || pList->IsEmpty())
        FailCommand();
    // GetHead only looks at the record; it must stay on the list until its class is known.
    auto* pHead = dynamic_cast<T*>(pList->GetHead());
    if (pHead == nullptr)
        FailCommand();
    // From here on the returned pointer is the record's owner. Each REMOVE handler keeps it in a
    // local, so the record is deleted when the handler ends, by return or by exception, and
    // whatever the line is to keep must be copied out before.
    pList->RemoveAt(0);
    return std::unique_ptr<T>(pHead);
}

// A new list with a copy of each element of class T; elements of other classes are skipped. The
// copies are needed because the source list lies inside a record that its handler is about to
// delete. An empty source gives an empty list, not null, and the caller takes over the result.
template <class T> CObList* CopiesOf(const CObList& source)
{
    auto* pCopies = new CObList;
    for (const CObject* pObject : source)
        if (const auto* p = dynamic_cast<const T*>(pObject))
            pCopies->AddTail(new T(*p));
    return pCopies;
}

// Hands out the four fields singly; the record itself is not kept in a variable.
void RemoveDeliveryInfo(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                        CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const auto pInfo = TakeHead<CDeliveryInfo>(worker, line);
    worker.SetStringVariable(line, "HomeNo", pInfo->m_strHomeNo);
    worker.SetStringVariable(line, "ProductInfo", pInfo->m_strProductInfo);
    worker.SetIntVariable(line, "ShippingCount", pInfo->m_nShippingCount);
    worker.SetIntVariable(line, "ExistCount", pInfo->m_nExistCount);
}

// First of three steps down the nested label records: home, product, label. The list stored under
// "HomeLabelInfoList" holds the home's products, and naming that variable as "List" of the product
// command takes the next step down.
void RemoveHomeLabelInfo(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                         CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const auto pHome = TakeHead<CLabelInfoOfOneHome>(worker, line);
    StoreAsWritten(worker, line, "HomeNo", pHome->m_strHome);
    StoreObjectAsWritten(worker, line, "HomeLabelInfoList",
                         CopiesOf<CLabelInfoOfOneProduct>(pHome->m_Products));
}

// Second step: takes one product off such a list and stores its labels as a list of their own,
// ready for RemoveLabelInfo.
void RemoveProductLabelInfo(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                            CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const auto pProduct = TakeHead<CLabelInfoOfOneProduct>(worker, line);
    StoreAsWritten(worker, line, "ProductInfo", pProduct->m_strProduct);
    StoreObjectAsWritten(worker, line, "ProductLabelInfoList",
                         CopiesOf<CLabelInfoOfOneLabel>(pProduct->m_Labels));
}

// Last step, with no list below it: the label's two numbered texts go out as ShippingNo and
// CartonType, its number as ShippingCount.
void RemoveLabelInfo(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                     CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const auto pLabel = TakeHead<CLabelInfoOfOneLabel>(worker, line);
    worker.SetStringVariable(line, "ShippingNo", pLabel->m_strText1);
    worker.SetStringVariable(line, "CartonType", pLabel->m_strText2);
    worker.SetIntVariable(line, "ShippingCount", pLabel->m_nNumber);
}

// Takes the next picking record and hands out its location code both as it stands and split into
// device and location.
void RemovePickingInfo(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                       CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const auto pInfo = TakeHead<CPickingInfo>(worker, line);
    // Stored before the conversion, so NLocation is set even if the line fails on the next test.
    // By then the record is also off the list.
    StoreAsWritten(worker, line, "NLocation", pInfo->m_strLocation);
    const auto* pDoc = DocumentOf(&worker);
    std::string strDevice, strLocation;
    // The null test has to come first: the document does the conversion, which fills strDevice and
    // strLocation.
    if (pDoc == nullptr ||
        !pDoc->ConvertLocationCode(pInfo->m_strLocation, "PICKING", strDevice, strLocation))
        FailCommand();
    StoreAsWritten(worker, line, "Device", strDevice);
    StoreAsWritten(worker, line, "Location", strLocation);
    // A copy, since pInfo deletes the original when the handler returns.
    StoreObjectAsWritten(worker, line, "PickingInfo", new CPickingInfo(*pInfo));
}

// Compares a pallet's products before and after the work and stores the resulting list as the
// report.
void MakeDeliveryReportInfo(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                            CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const auto* pBefore =
        ObjectNamedAsWritten<CPalletProductsLinkInfo>(worker, line, "PalletProductsInfoPrev");
    const auto* pAfter =
        ObjectNamedAsWritten<CPalletProductsLinkInfo>(worker, line, "PalletProductsInfoResult");
    // Without the record of the contents after, nothing tells what was delivered.
    if (pBefore == nullptr || pAfter == nullptr)
        FailCommand();
    // Held by a unique_ptr while it is filled, so an exception in between does not leak it;
    // release passes it to StoreObjectAsWritten, which deletes it if the line names no variable.
    auto pReport = std::make_unique<CObList>();
    CGLInstructionListMan::BuildProductAmountList(pBefore->m_Products, pAfter->m_Products,
                                                  *pReport);
    StoreObjectAsWritten(worker, line, "DeliveryReportProductsInfo", pReport.release());
}
} // namespace

// Each handler here serves a single keyword and so ignores the keyword it is passed.
void RegisterInfoRecordCommands(CCommandHandlerMap& map)
{
    map.emplace("NEW_INFO", &NewInfo);
    map.emplace("GET_PICKING_INFO_VALUE", &GetPickingInfoValue);
    map.emplace("SET_PICKING_INFO_VALUE", &SetPickingInfoValue);
    map.emplace("GET_RETURN_INFO_VALUE", &GetReturnInfoValue);
    map.emplace("ADD_HEAD_TO_PICKING_INFO_LIST", &AddHeadToPickingInfoList);
    // This and the next keyword build the nested label records that the three label REMOVE
    // commands below take apart.
    map.emplace("ADD_LABEL_INFO_OF_ONE_HOME_TO_LABEL_INFO_LIST", &AddHomeToLabelInfoList);
    map.emplace("ADD_LABEL_INFO_OF_ONE_HOME_ONE_PRODUCT_TO_LABEL_INFO_OF_ONE_HOME",
                &AddProductToHome);
    map.emplace("REMOVE_ONE_ELEMENT_FROM_DELIVERY_INFO_LIST", &RemoveDeliveryInfo);
    map.emplace("REMOVE_ONE_HOME_LABEL_INFO_ELEMENT_FROM_LABEL_INFO_LIST", &RemoveHomeLabelInfo);
    map.emplace("REMOVE_ONE_PRODUCT_LABEL_INFO_FROM_HOME_LABEL_INFO_LIST", &RemoveProductLabelInfo);
    map.emplace("REMOVE_ONE_LABEL_INFO_FROM_PRODUCT_LABEL_INFO_LIST", &RemoveLabelInfo);
    map.emplace("REMOVE_ONE_PICKING_INFO_FROM_PICKING_INFO_LIST", &RemovePickingInfo);
    map.emplace("MAKE_DELIVERY_REPORT_INFO", &MakeDeliveryReportInfo);
}
