// The XML order file: one purpose's sections of orders, read into the order-file database.
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "elements/ElementUnits.h"
#include "kernel/DeviceMessage.h"
#include "platform/DateTimeText.h"
#include "platform/Messages.h"
#include "platform/Text.h"
#include "platform/XmlDocument.h"

#include <cmath>
#include <memory>

#include "platform/Safeguards.h"

namespace
{
constexpr unsigned IDS_ORDER_LIST_ID_REPEATED = 557;
constexpr unsigned IDS_BAD_STYLE = 592;
constexpr unsigned IDS_BAD_FORMAT = 593;
constexpr unsigned IDS_BAD_ROOT = 594;
constexpr unsigned IDS_BAD_TIME = 595;
constexpr unsigned IDS_ORDER_FILE_ID_REPEATED = 620;

// The section element names in the order they are read.
constexpr const char* SECTION_READ_ORDER[] = {
    "InitializeSection",
    "Device-InOrderSection",
    "Man-InOrderSection",
    "BranchSection",
    "Device-OutOrderSection",
    "Man-OutOrderSection",
    "DepalletizeSection",
    "PickingSection",
    "AWHSection",
    "ReplenishSection",
    "OptionSection",
    "AssortSection",
    "DeviceGenerateSection",
    "QuvSection",
    "SorterSection",
    "ArrivalSection",
};

void ShowFormatted(unsigned nId, const std::string& strArgument)
{
    ShowMessageBox(qtext::Format(LoadResourceString(nId).c_str(), strArgument.c_str()));
}

// An optional attribute: the field keeps its value when the attribute is absent.
void ReadText(const CXmlElement& element, const char* pszName, std::string& strField)
{
    GetXmlAttribute(element, pszName, strField);
}

// "To", else "TO" and so on: the order-list attributes also come in capitals.
void ReadEitherCase(const CXmlElement& element, const char* pszName, const char* pszUpper,
                    std::string& strField)
{
    if (!GetXmlAttribute(element, pszName, strField))
        GetXmlAttribute(element, pszUpper, strField);
}

// One order line's attributes, in the order they are taken. False after message 592 for a
// Style that is none of the pack units; the fields read before it are set.
bool ReadOrderLine(const CXmlElement& element, COrderData& line)
{
    std::string strValue;
    ReadText(element, "ProductID", line.m_strProductID);
    ReadText(element, "ProductIDExt", line.m_strProductIDExt);
    if (GetXmlAttribute(element, "Quantity", strValue))
        line.m_nQuantity = qtext::Atoi(strValue);
    if (GetXmlAttribute(element, "Quantity2", strValue))
        line.m_nQuantity2 = qtext::Atoi(strValue);
    ReadText(element, "Location", line.m_strLocation);
    ReadText(element, "Location2", line.m_strLocation2);
    if (GetXmlAttribute(element, "Style", strValue))
    {
        const std::string strStyle = qtext::ToLower(strValue);
        if (strStyle.empty() || strStyle == "bara")
            line.m_nStyle = 0;
        else if (strStyle == "inner")
            line.m_nStyle = 1;
        else if (strStyle == "outer")
            line.m_nStyle = 2;
        else
        {
            ShowFormatted(IDS_BAD_STYLE, strValue);
            return false;
        }
    }
    ReadText(element, "Output", line.m_strOutput);
    ReadText(element, "BranchIn", line.m_strBranchIn);
    ReadText(element, "BranchBit", line.m_strBranchBit);
    ReadText(element, "From", line.m_strFrom);
    ReadText(element, "To", line.m_strTo);
    ReadText(element, "Grp", line.m_strGroup);
    if (line.m_strGroup.empty())
        ReadText(element, "Group", line.m_strGroup);
    ReadText(element, "Option", line.m_strOption);
    ReadText(element, "TraceCode", line.m_strTraceCode);
    static constexpr const char* DATA_NAMES[10] = {"Data1", "Data2", "Data3", "Data4", "Data5",
                                                   "Data6", "Data7", "Data8", "Data9", "Data10"};
    for (int i = 0; i < 10; ++i)
        if (GetXmlAttribute(element, DATA_NAMES[i], strValue))
            line.SetData(strValue, i);
    ReadText(element, "BarCode", line.m_strBarCode);
    ReadText(element, "Destination", line.m_strDestination);
    ReadText(element, "AssortCode", line.m_strAssortCode);
    ReadText(element, "ShippingBarCode", line.m_strShippingBarCode);
    ReadText(element, "Route", line.m_strRoute);
    std::string strRed, strGreen, strBlue;
    if (GetXmlAttribute(element, "ColorR", strRed) &&
        GetXmlAttribute(element, "ColorG", strGreen) && GetXmlAttribute(element, "ColorB", strBlue))
        line.SetColor(static_cast<float>(qtext::Atof(strRed)),
                      static_cast<float>(qtext::Atof(strGreen)),
                      static_cast<float>(qtext::Atof(strBlue)));
    if (GetXmlAttribute(element, "TimerCount", strValue))
    {
        // A count too large for a float reads as infinite: a timer of it would never run out.
        // The line is bad, as one of an unknown Style is.
        const float fTimer = static_cast<float>(qtext::Atof(strValue));
        if (!std::isfinite(fTimer))
            return ReportMissingXmlAttribute("TimerCount");
        line.SetTimerCount(fTimer);
    }
    if (GetXmlAttribute(element, "Priority", strValue))
        line.m_nPriority = qtext::Atoi(strValue);
    return true;
}

// One order list into the section. A list that fails (no ID, a repeated ID, a bad line) is left
// out with its message; the lists already read stay: they are sound, and emptying the section
// would lose their orders while the lists after the bad one were still kept.
void ReadOrderList(const CXmlElement& listElement, const std::vector<CXmlElement>& aOrders,
                   COrderInfo& file, COrderSection& section, const std::string& strShuffleKey)
{
    auto pAttr = std::make_unique<COrderListAttr>();
    if (!GetXmlAttribute(listElement, "ID", pAttr->m_strID))
    {
        ReportMissingXmlAttribute("ID");
        return;
    }
    ReadEitherCase(listElement, "To", "TO", pAttr->m_strTo);
    ReadEitherCase(listElement, "From", "FROM", pAttr->m_strFrom);
    ReadEitherCase(listElement, "Group", "GROUP", pAttr->m_strGroup);
    ReadEitherCase(listElement, "Option", "OPTION", pAttr->m_strOption);
    if (section.HasOrderList(pAttr->m_strID))
    {
        ShowFormatted(IDS_ORDER_LIST_ID_REPEATED, pAttr->m_strID);
        return;
    }
    auto pLines = std::make_unique<CObList>();
    for (std::size_t i = 0; i < aOrders.size(); ++i)
    {
        auto pLine = std::make_unique<COrderData>();
        if (!ReadOrderLine(aOrders[i], *pLine))
        {
            DeleteObListObjects(*pLines);
            return;
        }
        pLine->SetLinks(&file, &section, pAttr.get());
        pLine->m_strListID = pAttr->m_strID;
        pLine->m_nLineNo = static_cast<std::int32_t>(i);
        pLines->AddTail(pLine.release());
    }
    const std::string strID = pAttr->m_strID;
    section.m_Lists.SetAt(strID, pLines.release());
    section.m_Attrs.SetAt(strID, pAttr.release());
    if (strShuffleKey.empty())
    {
        section.m_ListIDs.push_back(strID);
        return;
    }
    // A fixed key reseeds the generator for every list, so every list draws the same number and
    // the order depends on the key alone. The first list always stays first.
    const int n = static_cast<int>(section.m_ListIDs.size());
    const int h = RandomIndex(n + 1, static_cast<unsigned>(qtext::Atoi(strShuffleKey)));
    const int nAt = std::min(h + 1, n);
    section.m_ListIDs.insert(section.m_ListIDs.begin() + nAt, strID);
}

// One section element; null (after its message) when it fails.
std::unique_ptr<COrderSection> ReadSection(const CXmlElement& sectionElement, COrderInfo& file)
{
    auto pSection = std::make_unique<COrderSection>();
    std::string strShuffleKey;
    if (const CXmlElement header = sectionElement.FindFirst("OrderInfo"))
    {
        if (!GetXmlAttribute(header, "OrderMasterDevice", pSection->m_strOrderMasterDevice))
        {
            ReportMissingXmlAttribute("OrderMasterDevice");
            return nullptr;
        }
        ReadText(header, "OrderSubDevice", pSection->m_strOrderSubDevice);
        ReadText(header, "OrderKubun", pSection->m_strOrderKubun);
        ReadText(header, "ShuffleKey", strShuffleKey);
    }
    const std::vector<CXmlElement> aLists = sectionElement.GetElementsByTagName("OrderList");
    if (aLists.empty())
    {
        ReportMissingXmlElement("OrderList");
        return nullptr;
    }
    for (const CXmlElement& listElement : aLists)
    {
        const std::vector<CXmlElement> aOrders = listElement.GetElementsByTagName("Order");
        if (!aOrders.empty())
            ReadOrderList(listElement, aOrders, file, *pSection, strShuffleKey);
    }
    return pSection;
}

// The file's contents below an accepted root; null when they fail (the message is shown).
std::unique_ptr<COrderInfo> ReadOrderFileContents(const CXmlElement& root, const COrderFileDB& db)
{
    if (const std::vector<CXmlElement> aGeneral = root.GetElementsByTagName("GeneralInfo");
        aGeneral.empty())
        ReportMissingXmlElement("GeneralInfo");
    else
    {
        std::string strVersion;
        bool bFound = false;
        for (const CXmlElement& general : aGeneral)
            if (general.GetAttribute("Version", strVersion))
            {
                bFound = true;
                break;
            }
        if (!bFound)
            ReportMissingXmlAttribute("Version");
    }

    std::string strID, strTime, strPurpose, strSubOrderID, strProcessCode;
    if (const CXmlElement info = root.FindFirst("OrderFileInfo"); info.IsNull())
        ReportMissingXmlElement("OrderFileInfo");
    else
    {
        if (!GetXmlAttribute(info, "ID", strID))
            return ReportMissingXmlAttribute("ID"), nullptr;
        if (!GetXmlAttribute(info, "Time", strTime))
            strTime = "00:00:00";
        if (!GetXmlAttribute(info, "Purpose", strPurpose))
            return ReportMissingXmlAttribute("Purpose"), nullptr;
        ReadText(info, "SubOrderID", strSubOrderID);
        ReadText(info, "ProcessCode", strProcessCode);
    }
    if (db.FindOrderInfoByID(strID) != nullptr)
    {
        const std::string strReason =
            qtext::Format(LoadResourceString(IDS_ORDER_FILE_ID_REPEATED).c_str(), strID.c_str());
        ShowErrorReason(nullptr, "%s", strReason.c_str());
        return nullptr;
    }
    CDateTime time;
    if (!ReadFixedDateTime(strTime, time) || time.GetStatus() != CDateTime::valid)
    {
        ShowFormatted(IDS_BAD_TIME, strTime);
        return nullptr;
    }

    auto pInfo =
        std::make_unique<COrderInfo>(strID, time, strPurpose, strSubOrderID, strProcessCode);
    for (const char* pszKind : SECTION_READ_ORDER)
    {
        const int nKind = COrderInfo::FindSectionKind(pszKind);
        for (const CXmlElement& sectionElement : root.GetElementsByTagName(pszKind))
        {
            std::unique_ptr<COrderSection> pSection = ReadSection(sectionElement, *pInfo);
            if (!pSection)
                return nullptr; // the file's destructor deletes the sections read
            pInfo->GetSectionList(nKind).AddTail(pSection.release());
        }
    }
    return pInfo;
}
} // namespace

bool COrderFileDB::ReadOrderFile(const std::string& strPath)
{
    CXmlDocument document;
    if (!LoadXmlDocument(strPath, document))
        return false;
    return ReadOrderDocument(document, strPath);
}

bool COrderFileDB::ReadOrderDocument(const CXmlDocument& document, const std::string& strPath)
{
    const CXmlElement root = document.GetRoot();
    if (!CheckXmlElementName(root, "KLUV-VemtoMind-OrderFile") &&
        !CheckXmlElementName(root, "VemtoMind-DataFile"))
    {
        ShowMessageBox(IDS_BAD_ROOT);
        return false;
    }
    std::unique_ptr<COrderInfo> pInfo = ReadOrderFileContents(root, *this);
    if (!pInfo)
    {
        ShowMessageBox(IDS_BAD_FORMAT);
        return false;
    }
    RemoveOrderFile(strPath);
    pInfo->m_strFilePath = strPath;
    COrderInfo* pFile = pInfo.release(); // the database owns it once registered
    if (RegisterOrderFile(pFile))
        return true;
    delete pFile;
    return false;
}
