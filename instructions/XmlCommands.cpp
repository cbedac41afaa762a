// Commands on the order lines read from XML order files: fetching an order list's open lines
// into a variable, reading and writing their fields, searching, selecting and sorting lists,
// lines made from the cartons on a device, stock and picked-flag tests, and sorting progress.
#include "control/jobs/GLJobManager.h"
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockPalletManager.h"
#include "document/QoremuDoc.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "kernel/TextFunctions.h"
#include "platform/ObList.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"
#include "workers/ParametersOfILM.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Safeguards.h"

namespace
{
std::string XmlCommandsArg(CGLInstructionListMan& worker, const CMessage& line, const char* pszName)
{
    return worker.GetArgString(line, pszName, 0);
}

COrderFileDB& OrdersOrFail(CGLInstructionListMan& worker)
{
    auto* pOrders = DocumentRecordOf<COrderFileDB>(&worker, &CDocumentRecord::m_pOrderFileDB);
    if (pOrders == nullptr)
        FailCommand();
    return *pOrders;
}

// The object of the variable named by the argument as written (not by its value).
CObject* XmlCommandsHeldObject(CGLInstructionListMan& worker, const CMessage& line,
                               const char* pszName)
{
    return worker.GetVariables().GetList(line.GetStringParam(pszName));
}

COrderData& HeldLine(CGLInstructionListMan& worker, const CMessage& line, const char* pszName)
{
    auto* pLine = dynamic_cast<COrderData*>(XmlCommandsHeldObject(worker, line, pszName));
    if (pLine == nullptr)
        FailCommand();
    return *pLine;
}

CObList& HeldList(CGLInstructionListMan& worker, const CMessage& line, const char* pszName)
{
    auto* pList = dynamic_cast<CObList*>(XmlCommandsHeldObject(worker, line, pszName));
    if (pList == nullptr)
        FailCommand();
    return *pList;
}

COrderData& LineOf(CObject* pObject)
{
    auto* pLine = dynamic_cast<COrderData*>(pObject);
    if (pLine == nullptr)
        FailCommand();
    return *pLine;
}

// A list being built is the command's until it is stored; a failure deletes it.
struct SListDeleter
{
    void operator()(CObject* p) const { CParametersOfILM::DeleteListObject(p); }
};
using CListHolder = std::unique_ptr<CObject, SListDeleter>;

// The variable named by the argument as written must not be empty.
std::string VariableNameOrFail(const CMessage& line, const char* pszName)
{
    std::string strName = line.GetStringParam(pszName);
    if (strName.empty())
        FailCommand();
    return strName;
}

void GetXmlData(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strBatch = XmlCommandsArg(worker, line, "BatchID");
    const std::string strList = XmlCommandsArg(worker, line, "BarCode");
    const bool bAll = qtext::ToLower(XmlCommandsArg(worker, line, "Option")) == "forceread";
    std::string strVariable;
    if (!worker.GetVariableArgName(line, "XMLList", strVariable))
        FailCommand();
    CObList* pCopy = OrdersOrFail(worker).CopyOrderList(strBatch, strList, bAll);
    if (pCopy == nullptr)
        FailCommand();
    worker.GetVariables().SetList(strVariable, pCopy);
}

// The argument-to-field pairs of the five GET_..._FROM_XML / SET_..._TO_XML pairs.
struct SFieldGroup
{
    const char* pszKind; // the keyword's middle word
    std::vector<std::pair<const char*, const char*>> fields;
};

const SFieldGroup* FieldGroupOf(const std::string& strKeyword)
{
    static const SFieldGroup kGroups[] = {
        {"PRODUCT",
         {{"ProductID", "productid"},
          {"ProductExt", "productidext"},
          {"Style", "style"},
          {"Count", "quantity"}}},
        {"ASSORT",
         {{"Route", "route"},
          {"Dest", "destination"},
          {"BarCode", "barcode"},
          {"AssortCode", "assortcode"}}},
        {"LOCATION",
         {{"FromDevice", "from"},
          {"FromLocation", "location"},
          {"ToDevice", "to"},
          {"ToLocation", "location2"}}},
        {"SPECIAL", {{"TraceCode", "tracecode"}, {"Option", "option"}}},
    };
    for (const SFieldGroup& group : kGroups)
        if (strKeyword.find(std::string("_") + group.pszKind + "_") != std::string::npos)
            return &group;
    return nullptr;
}

// The stock-pallet case: a line of a section of kubun "03" takes its location from the manager
// that holds the pallet of its bar code.
std::string PalletLocationOrFail(CGLInstructionListMan& worker, const COrderData& order)
{
    CGLElement* pManager = FindElementNamed(worker, order.m_strFrom);
    std::string strLocation;
    if (dynamic_cast<CGLStockPalletManager*>(pManager) == nullptr ||
        !FindStockPalletLocation(pManager, order.m_strFrom, order.m_strBarCode, strLocation))
        FailCommand();
    return strLocation;
}

// GET_GROUP_INFO_FROM_XML / SET_GROUP_INFO_TO_XML: the texts of the line's order list.
void GroupInfo(CGLInstructionListMan& worker, CMessage& line, COrderData& order, bool bSet)
{
    COrderListAttr* pAttr = order.GetListAttr();
    if (pAttr == nullptr)
        FailCommand(); // a line made from cartons has no order list
    const std::pair<const char*, std::string*> fields[] = {{"From", &pAttr->m_strFrom},
                                                           {"To", &pAttr->m_strTo},
                                                           {"Group", &pAttr->m_strGroup},
                                                           {"Option", &pAttr->m_strOption}};
    for (const auto& [pszArg, pText] : fields)
    {
        if (!bSet)
            worker.SetStringVariable(line, pszArg, *pText);
        else if (std::string str = XmlCommandsArg(worker, line, pszArg); !str.empty())
            *pText = str;
    }
}

void FieldInfo(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    COrderData& order = HeldLine(worker, line, "XMLData");
    const bool bSet = strKeyword.starts_with("SET_");
    if (strKeyword.find("_GROUP_") != std::string::npos)
    {
        GroupInfo(worker, line, order, bSet);
        return;
    }
    const SFieldGroup* pGroup = FieldGroupOf(strKeyword);
    if (pGroup == nullptr)
        return;
    const COrderSection* pSection = order.GetSection();
    const bool bPalletCase = !bSet && pSection != nullptr && pSection->m_strOrderKubun == "03" &&
                             std::string(pGroup->pszKind) == "LOCATION";
    for (const auto& [pszArg, pszField] : pGroup->fields)
    {
        if (!bSet)
        {
            const std::string strField = pszField;
            if (bPalletCase && strField == "location")
                worker.SetStringVariable(line, pszArg, PalletLocationOrFail(worker, order));
            else
                table.OrderFieldToVariable(line, strField, order, pszArg);
            continue;
        }
        // An empty argument keeps the field, except the product ID.
        table.SetOrderFieldText(order, pszField, XmlCommandsArg(worker, line, pszArg),
                                std::string(pszArg) != "ProductID");
    }
}

void OneField(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    COrderData& order = HeldLine(worker, line, "XMLData");
    const std::string strField = XmlCommandsArg(worker, line, "Type");
    if (strKeyword == "GET_INFO_FROM_XML")
        table.OrderFieldToVariable(line, strField, order, "Data");
    else
        table.SetOrderFieldText(order, strField, XmlCommandsArg(worker, line, "Data"), false);
}

void ItemKindList(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                  CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strField = qtext::ToLower(XmlCommandsArg(worker, line, "Type"));
    CObList& lines = HeldList(worker, line, "XMLList");
    const std::string strVariable = VariableNameOrFail(line, "KindList");
    auto pKinds = std::make_unique<CStringList>();
    for (CObject* p : lines)
    {
        std::string strValue = LineOf(p).GetFieldByName(strField);
        std::vector<std::string>& texts = pKinds->m_aTexts;
        if (std::find(texts.begin(), texts.end(), strValue) == texts.end())
            texts.push_back(std::move(strValue));
    }
    worker.GetVariables().SetList(strVariable, pKinds.release());
}

void SearchXml(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strSource = qtext::ToLower(XmlCommandsArg(worker, line, "SrcType"));
    const std::string strDest = qtext::ToLower(XmlCommandsArg(worker, line, "DestType"));
    const std::string strValue = XmlCommandsArg(worker, line, "Value");
    for (CObject* p : HeldList(worker, line, "XMLList"))
    {
        const COrderData& order = LineOf(p);
        if (order.GetFieldByName(strSource) == strValue)
        {
            worker.SetConditionResult(true);
            worker.SetStringVariable(line, "Value2", order.GetFieldByName(strDest));
            return;
        }
    }
    worker.SetConditionResult(false);
}

// The two bit tests of SELECT_XML on texts of binary digits, each "1" counting its place from
// the right: any length, so a bit far to the left counts like any other.
bool HaveCommonOneBit(const std::string& strA, const std::string& strB)
{
    const std::size_t nLength = std::min(strA.size(), strB.size());
    for (std::size_t i = 0; i < nLength; ++i)
        if (strA[strA.size() - 1 - i] == '1' && strB[strB.size() - 1 - i] == '1')
            return true;
    return false;
}

bool HasOneBit(const std::string& strText)
{
    return strText.find('1') != std::string::npos;
}

void SelectXml(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strField = qtext::ToLower(XmlCommandsArg(worker, line, "Type"));
    const std::string strOption = qtext::ToLower(XmlCommandsArg(worker, line, "Option"));
    const std::string strValue = XmlCommandsArg(worker, line, "Value");
    if (strValue.empty())
        FailCommand();
    CObList& lines = HeldList(worker, line, "XMLList");
    const std::string strVariable = VariableNameOrFail(line, "DestList");
    CListHolder pSelected(new CObList);
    auto& selected = static_cast<CObList&>(*pSelected);
    for (CObject* p : lines)
    {
        const COrderData& order = LineOf(p);
        const std::string strText = order.GetFieldByName(strField);
        bool bMatch = strText == strValue;
        if (strOption == "bit_and")
            bMatch = HaveCommonOneBit(strText, strValue);
        else if (strOption == "bit_or")
            bMatch = HasOneBit(strText) || HasOneBit(strValue);
        if (bMatch)
            selected.AddTail(new COrderData(order));
    }
    worker.SetConditionResult(!selected.IsEmpty());
    worker.GetVariables().SetList(strVariable, pSelected.release());
}

// An exchange sort by the field's text, compared byte by byte: ascending, or descending with
// bReverse, where equal texts change places too, so a job meets equal lines in this order.
// Every element must be an order line; the keys are all read first, so a failure leaves the
// list as it was.
void SortLines(CObList& list, const std::string& strField, bool bReverse)
{
    std::vector<std::pair<std::string, CObject*>> keyed;
    keyed.reserve(list.GetCount());
    for (CObject* p : list)
        keyed.emplace_back(CodePageBytes(LineOf(p).GetFieldByName(strField)), p);
    for (std::size_t i = 0; i < keyed.size(); ++i)
        for (std::size_t j = i + 1; j < keyed.size(); ++j)
        {
            const int nCompare = keyed[i].first.compare(keyed[j].first);
            if (bReverse ? nCompare <= 0 : nCompare > 0)
                std::swap(keyed[i], keyed[j]);
        }
    for (std::size_t i = 0; i < keyed.size(); ++i)
        list.m_aObjects[i] = keyed[i].second;
}

void SortXmlList(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CObList& list = HeldList(worker, line, "List");
    SortLines(list, qtext::ToLower(XmlCommandsArg(worker, line, "Type")),
              qtext::ToLower(XmlCommandsArg(worker, line, "Option")) == "reverse");
}

void MakeAssortList(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                    CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pDevice = table.GetDeviceArgument(line);
    const std::string strManager = XmlCommandsArg(worker, line, "Manager");
    if (pDevice == nullptr || FindElementNamed(worker, strManager) == nullptr)
        FailCommand();
    const std::string strVariable = VariableNameOrFail(line, "XMLList");
    const bool bByLocation =
        qtext::ToLower(XmlCommandsArg(worker, line, "SortOption")) == "sort_by_location";
    CListHolder pLines(new CObList);
    auto& lines = static_cast<CObList&>(*pLines);
    // The loads the device holds: the one in its hands, then its two lists (a container keeps
    // its cartons in the second). Placeholders hold no carton and are passed over.
    CElementList loads;
    pDevice->CollectByKey(0, std::string(), loads);
    for (CGLElement* pLoad : loads)
    {
        if (pLoad->IsDummy())
            continue;
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad);
        if (pCarton == nullptr)
            FailCommand();
        auto* pOrder = new COrderData;
        lines.AddTail(pOrder);
        pOrder->m_strLocation2 = pCarton->GetLocationCode();
        pOrder->m_strProductID = pCarton->GetProductCode();
        pOrder->m_strProductIDExt = pCarton->GetKeyText();
        pOrder->m_nQuantity = pCarton->GetPieceCount();
        pOrder->m_strDestination = pCarton->GetDestination();
        pOrder->m_strBarCode = pCarton->GetBarCode();
        pOrder->m_strRoute = pCarton->GetRoute();
        pOrder->m_strTo = strManager;
        pOrder->m_nStyle = pCarton->GetPackUnitIndex();
    }
    if (bByLocation)
        SortLines(lines, "location2", false);
    worker.GetVariables().SetList(strVariable, pLines.release());
}

void ReportAssortXml(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                     CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // A line made from cartons belongs to no order file: nothing is planned for it, so its
    // destination and route count as finished.
    const COrderData& order = HeldLine(worker, line, "XMLData");
    int nDestination = 0, nRoute = 0;
    OrdersOrFail(worker).ReportOrderProgress(order, nDestination, nRoute);
    worker.SetBoolVariable(line, "FinishAssort", nDestination != 0);
    worker.SetBoolVariable(line, "FinishRoute", nRoute != 0);
}

void IsThereValidXmlData(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                         CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    int nOpen = 0;
    if (!OrdersOrFail(worker).HasOpenPickingOrders(
            XmlCommandsArg(worker, line, "BatchID"), XmlCommandsArg(worker, line, "TaskMaster"),
            qtext::ToLower(XmlCommandsArg(worker, line, "Section")), nOpen))
        FailCommand();
    worker.SetConditionResult(nOpen != 0);
}

// Whether the stock holds each line's quantity in the line's cell; the first short line ends it.
void IsThereWorkXml(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                    CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    for (CObject* p : HeldList(worker, line, "XMLDataList"))
    {
        const COrderData& order = LineOf(p);
        line.SetStringParam("Device", order.m_strFrom);
        line.SetStringParam("Location", order.m_strLocation);
        CGLElement* pDevice = nullptr;
        std::string strDevice, strLocation;
        if (!worker.ResolveDeviceOnFloor(line, pDevice, strDevice, strLocation, 0))
            FailCommand();
        // The cell is read before the element is known to be a stock, so a malformed location
        // is shown to the user whatever the element turns out to be.
        int nBank = 0, nBay = 0, nLevel = 0;
        ParseLocationNumbers(strLocation, nBank, nBay, nLevel);
        auto* pStock = dynamic_cast<CGLStock*>(pDevice);
        if (pStock == nullptr)
            FailCommand();
        const int nCount = pStock->CountProductInCell(nBank, nBay, nLevel, order.m_strProductID,
                                                      order.m_strProductIDExt);
        if (nCount != -1 && nCount < order.m_nQuantity)
        {
            worker.SetConditionResult(false);
            return;
        }
    }
    worker.SetConditionResult(true);
}

void IsAllXmlDataNotPicked(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                           CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    for (CObject* p : HeldList(worker, line, "XMLDataList"))
    {
        const COrderData* pSource = LineOf(p).FindOriginalOrder();
        if (pSource == nullptr)
            FailCommand(); // a line whose source cannot be found
        if ((pSource->m_nStatus & 1) == 0)
        {
            worker.SetConditionResult(true);
            return;
        }
    }
    worker.SetConditionResult(false);
}

void SetXmlStatus(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                  CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    int nAny = 0;
    if (!OrdersOrFail(worker).SetOrderStatusByField(
            XmlCommandsArg(worker, line, "BatchID"), XmlCommandsArg(worker, line, "OrderID"),
            worker.GetArgBool(line, "Set"), XmlCommandsArg(worker, line, "Tag"),
            XmlCommandsArg(worker, line, "Value"), nAny))
        FailCommand();
}

void SetXmlStatusInTm(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                      CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    auto* pManager = dynamic_cast<CGLJobManager*>(table.GetDeviceArgument(line));
    if (pManager == nullptr)
        FailCommand();
    bool bAny = false;
    if (!pManager->MarkQueuedJobsStatus(XmlCommandsArg(worker, line, "Tag"),
                                        XmlCommandsArg(worker, line, "Value"),
                                        worker.GetArgBool(line, "Set"), bAny))
        FailCommand();
    worker.SetConditionResult(bAny);
}
} // namespace

void RegisterXmlCommands(CCommandHandlerMap& map)
{
    map.emplace("GET_XML_DATA", &GetXmlData);
    for (const char* pszKind : {"PRODUCT", "ASSORT", "LOCATION", "GROUP", "SPECIAL"})
    {
        map.emplace(std::string("GET_") + pszKind + "_INFO_FROM_XML", &FieldInfo);
        map.emplace(std::string("SET_") + pszKind + "_INFO_TO_XML", &FieldInfo);
    }
    map.emplace("GET_INFO_FROM_XML", &OneField);
    map.emplace("SET_INFO_TO_XML", &OneField);
    map.emplace("GET_ITEM_KIND_LIST_FROM_XML", &ItemKindList);
    map.emplace("SEARCH_XML", &SearchXml);
    map.emplace("SERACH_XML", &SearchXml);
    map.emplace("SELECT_XML", &SelectXml);
    map.emplace("SORT_XMLLIST", &SortXmlList);
    map.emplace("MAKE_ASSORT_LIST", &MakeAssortList);
    map.emplace("REPORT_ASSORT_XML", &ReportAssortXml);
    map.emplace("IS_THERE_VALID_XML_DATA", &IsThereValidXmlData);
    map.emplace("IS_THERE_WORK_XML", &IsThereWorkXml);
    map.emplace("IS_ALL_XML_DATA_NOT_PICKED", &IsAllXmlDataNotPicked);
    map.emplace("SET_XML_STATUS", &SetXmlStatus);
    map.emplace("SET_XML_STATUS_IN_TM", &SetXmlStatusInTm);
}
