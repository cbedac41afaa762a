#include "data/ParameterFile.h"

#include "devices/storage/GLStockPalletManager.h"
#include "document/QoremuDoc.h"

#include <algorithm>

#include "platform/Safeguards.h"

namespace
{
enum : std::size_t
{
    ROW_PRODUCT = 0,
    ROW_PRODUCT_EXT = 1,
    ROW_QUANTITY = 2,
    ROW_LOCATION1 = 3,
    ROW_LOCATION2 = 4,
    ROW_LOCATION3 = 5,
    ROW_LOCATION4 = 6,
    ROW_DEVICE = 7,
    ROW_BARCODE = 8,
    ROW_DESTINATION = 9,
    ROW_ASSORT = 10,
    ROW_ROUTE = 11,
    ROW_OPTION = 12,
    ROW_STYLE = 13,
    ROW_TEXTS = 14,
};

const std::string& Text(const CInventoryRow& row, std::size_t n)
{
    static const std::string s_strEmpty;
    return n < row.size() ? row[n] : s_strEmpty;
}

void InsertSorted(std::vector<std::string>& list, const std::string& str)
{
    const auto it = std::lower_bound(list.begin(), list.end(), str);
    if (it == list.end() || *it != str)
        list.insert(it, str);
}

void SetIfNotEmpty(CXmlElement& element, const char* pszName, const std::string& strValue)
{
    if (!strValue.empty())
        element.SetAttribute(pszName, strValue);
}
} // namespace

std::vector<std::string>
CXmlParameterFile::CollectDeviceNames(const std::vector<CInventoryRow>& rows)
{
    std::vector<std::string> names;
    for (const CInventoryRow& row : rows)
        InsertSorted(names, Text(row, ROW_DEVICE));
    return names;
}

std::vector<std::string> CXmlParameterFile::CollectGroupKeys(const std::string& strDevice,
                                                             const std::vector<CInventoryRow>& rows)
{
    std::vector<std::string> keys;
    for (const CInventoryRow& row : rows)
        if (Text(row, ROW_DEVICE) == strDevice)
            InsertSorted(keys, Text(row, ROW_LOCATION1));
    return keys;
}

std::vector<const CInventoryRow*>
CXmlParameterFile::CollectGroupRows(const std::string& strDevice, const std::string& strKey,
                                    const std::vector<CInventoryRow>& rows)
{
    std::vector<const CInventoryRow*> group;
    for (const CInventoryRow& row : rows)
        if (Text(row, ROW_DEVICE) == strDevice && Text(row, ROW_LOCATION1) == strKey)
            group.push_back(&row);
    return group;
}

bool CXmlParameterFile::SaveInitializeFile(const std::vector<CInventoryRow>& rows,
                                           const std::string& strPath)
{
    if (strPath.empty())
        return false;
    CXmlElement root = m_Document.Create("VemtoMind-DataFile", "Shift-JIS");
    root.AppendElement("GeneralInfo").SetAttribute("Version", "0.1");
    CXmlElement info = root.AppendElement("OrderFileInfo");
    info.SetAttribute("ID", "INITIALIZE_ID");
    info.SetAttribute("Purpose", "Initialize");
    for (const std::string& strDevice : CollectDeviceNames(rows))
    {
        CXmlElement section = root.AppendElement("InitializeSection");
        section.AppendElement("OrderInfo").SetAttribute("OrderMasterDevice", strDevice);
        for (const std::string& strKey : CollectGroupKeys(strDevice, rows))
        {
            CXmlElement list = section.AppendElement("OrderList");
            list.SetAttribute("ID", "ID_" + strKey);
            for (const CInventoryRow* pRow : CollectGroupRows(strDevice, strKey, rows))
            {
                const CInventoryRow& row = *pRow;
                CXmlElement order = list.AppendElement("Order");
                order.SetAttribute("ProductID", Text(row, ROW_PRODUCT));
                SetIfNotEmpty(order, "ProductIDExt", Text(row, ROW_PRODUCT_EXT));
                order.SetAttribute("Quantity", Text(row, ROW_QUANTITY));
                order.SetAttribute("Location",
                                   Text(row, ROW_LOCATION1) + "-" + Text(row, ROW_LOCATION2) + "-" +
                                       Text(row, ROW_LOCATION3) + "-" + Text(row, ROW_LOCATION4));
                SetIfNotEmpty(order, "BarCode", Text(row, ROW_BARCODE));
                SetIfNotEmpty(order, "Destination", Text(row, ROW_DESTINATION));
                SetIfNotEmpty(order, "AssortCode", Text(row, ROW_ASSORT));
                SetIfNotEmpty(order, "Route", Text(row, ROW_ROUTE));
                const std::string& strOption = Text(row, ROW_OPTION);
                if (strOption == "1" || strOption == "2")
                    order.SetAttribute("Option", strOption == "1" ? "direct" : "normal");
                const std::string& strStyle = Text(row, ROW_STYLE);
                if (strStyle == "1" || strStyle == "2")
                    order.SetAttribute("Style", strStyle == "1" ? "Inner" : "Outer");
            }
        }
    }
    return m_Document.SaveFile(strPath);
}

bool SaveModelInitializeFile(CQoremuDoc& doc, const std::string& strPath)
{
    std::vector<CInventoryRow> rows;
    for (CGLElement* pElement : doc.GetElements())
        if (auto* pManager = dynamic_cast<CGLStockPalletManager*>(pElement))
        {
            const std::size_t nFirst = rows.size();
            pManager->CollectInventoryRows(rows);
            for (std::size_t i = nFirst; i < rows.size(); ++i)
            {
                if (rows[i].size() < ROW_TEXTS)
                    rows[i].resize(ROW_TEXTS);
                rows[i][ROW_DEVICE] = pManager->m_strName;
            }
        }
    CXmlParameterFile file;
    return file.SaveInitializeFile(rows, strPath);
}
