/*
 * Writes and reads device parameters as XML, and writes the starting stock of a model as a second
 * kind of XML file. Parameters are stored by element name and then property name, and loading
 * follows the same two names, passing over those it cannot find. Stock rows are gathered from the
 * stock managers, stamped with the manager's name, and grouped by device and then by the first
 * location text. The free functions at the model level collect the elements or rows and run one
 * CXmlParameterFile for each call.
 */
#include "data/ParameterFile.h"

#include "devices/storage/GLStockPalletManager.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "elements/ElementUnits.h"
#include "elements/GLElement.h"
#include "kernel/TextFunctions.h"
#include "platform/Text.h"

#include <algorithm>

#include "platform/Safeguards.h"

namespace
{
// Positions of the texts in an inventory row. Collecting, grouping and writing all go by these
// numbers, so the code that fills the rows has to keep the same order.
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
    // The number of columns, not a column itself; short rows are widened to it.
    ROW_TEXTS = 14,
};

const std::string& Text(const CInventoryRow& row, std::size_t n)
{
    // The function answers a reference, so the empty text has to outlive the call; a local one
    // would leave the caller with a dangling reference.
    static const std::string s_strEmpty;
    return n < row.size() ? row[n] : s_strEmpty;
}

// Ascending as the file's code page orders the bytes, which for double-byte names is not the
// order of their UTF-8 bytes in memory.
void InsertSorted(std::vector<std::string>& list, const std::string& str)
{
    // The binary search relies on the list being sorted by this same comparison, which inserting
    // at the found place preserves. A text already present is not added again.
    const auto it = std::lower_bound(list.begin(), list.end(), str, CodePageLess);
    if (it == list.end() || *it != str)
        list.insert(it, str);
}

void SetIfNotEmpty(CXmlElement& element, const char* pszName, const std::string& strValue)
{
    if (!strValue.empty())
        element.SetAttribute(pszName, strValue);
}
} // namespace

// Defaulted here, where CPropertyList is a complete type, as the unique_ptr entries of the
// property map need that to delete their lists.
CXmlParameterFile::CXmlParameterFile() = default;
CXmlParameterFile::~CXmlParameterFile() = default;

// Builds the list on the first request for a key and keeps it for the life of this object. Pattern
// 0 uses the class name alone, while pattern 1 adds "-Pattern2" to it.
const CPropertyList& CXmlParameterFile::GetPropertyList(CGLElement* pElement)
{
    std::string strKey = pElement->GetRuntimeClass()->m_lpszClassName;
    const int nPattern = pElement->GetPropertyPattern();
    // A pattern above 0 keeps a list of its own; 0 (the base's answer) and below share the
    // class's list.
    if (nPattern > 0)
        strKey += "-Pattern" + std::to_string(nPattern + 1);
    // A reference to the map's entry, so filling it below stores the list. The first element asked
    // fills it for all that share the key, so elements of one class and pattern must offer the
    // same properties.
    std::unique_ptr<CPropertyList>& pList = m_PropertyLists[strKey];
    if (!pList)
    {
        pList = std::make_unique<CPropertyList>();
        pElement->GetStandardProperties(*pList);
    }
    return *pList;
}

namespace
{
constexpr const char* DEVICE_PARAMETER_ROOT = "Vemto_Device_Parameter";

// The display unit of a property's kind in the document, and its name.
int DisplayUnit(int nKind, const CQoremuDoc& doc)
{
    switch (nKind)
    {
    case CGLElementParamProperty::UNIT_SPEED:
        // Every speed unit is named metres per minute, so a value is written in the unit its
        // name reads back as: else a file saved in units 1 or 2 would reload scaled.
        return GetSpeedUnitIndex(GetSpeedUnitName(doc.GetSpeedUnit()));
    case CGLElementParamProperty::UNIT_LENGTH:
        return doc.GetLengthUnit();
    case CGLElementParamProperty::UNIT_TIME:
        return doc.GetTimeUnit();
    default:
        // Stands for a kind without a display unit; WritePropertyElement passes it on to ToString
        // and writes no Unit attribute.
        return -1;
    }
}

// Has to treat the same kinds as DisplayUnit: one function chooses the unit the value is written
// in, the other the name a reader converts it back by.
std::string DisplayUnitName(int nKind, const CQoremuDoc& doc)
{
    switch (nKind)
    {
    case CGLElementParamProperty::UNIT_SPEED:
        return GetSpeedUnitName(doc.GetSpeedUnit());
    case CGLElementParamProperty::UNIT_LENGTH:
        return GetLengthUnitName(doc.GetLengthUnit());
    case CGLElementParamProperty::UNIT_TIME:
        return GetTimeUnitName(doc.GetTimeUnit());
    default:
        return {};
    }
}

void WritePropertyElement(CXmlElement& parent, const CGLElementParamProperty& property,
                          CGLElement* pElement, const CQoremuDoc& doc)
{
    CXmlElement node = parent.AppendElement(property.GetName());
    const int nKind = property.GetUnitKind();
    if (nKind == CGLElementParamProperty::UNIT_SPEED ||
        nKind == CGLElementParamProperty::UNIT_LENGTH ||
        nKind == CGLElementParamProperty::UNIT_TIME)
        node.SetAttribute("Unit", DisplayUnitName(nKind, doc));
    // The number is written in the document's display unit, so it has its meaning only together
    // with the Unit attribute set above.
    node.AppendText(property.ToString(pElement, DisplayUnit(nKind, doc)));
}

// The first match wins, so the names within one list have to differ for each property to be
// reachable from a file.
const CGLElementParamProperty* FindProperty(const CPropertyList& list, const std::string& strName)
{
    for (const CGLElementParamProperty* p : list)
        if (p != nullptr && p->GetName() == strName)
            return p;
    return nullptr;
}

// An exact comparison with the element's own name, the same one SaveDeviceParameters writes. Of
// two elements sharing a name, the first in the list is the one found.
CGLElement* FindElementByName(const std::vector<CGLElement*>& elements, const std::string& strName)
{
    for (CGLElement* p : elements)
        if (p != nullptr && p->m_strName == strName)
            return p;
    return nullptr;
}
} // namespace

bool CXmlParameterFile::SaveDeviceParameters(const std::vector<CGLElement*>& elements,
                                             const CQoremuDoc& doc, const std::string& strPath)
{
    if (strPath.empty())
        return false;
    // A line feed follows the start of the root, of each Device and group, and every element
    // written inside them: one element a line, as a text editor shows the file.
    // The declaration comes out in the library's own spacing; every reader takes either form.
    CXmlElement root = m_Document.Create(DEVICE_PARAMETER_ROOT, "Shift-JIS");
    root.SetAttribute("Format_Version", "1.0");
    root.AppendText("\n");
    for (CGLElement* pElement : elements)
    {
        const CPropertyList& list = GetPropertyList(pElement);
        // An element without properties gets no Device entry at all, so a file may name fewer
        // devices than the model has.
        if (list.IsEmpty())
            continue;
        CXmlElement device = root.AppendElement("Device");
        // The element's own name: an insert belt answers its conveyor's name, and its settings
        // would be read back into the conveyor.
        device.SetAttribute("Name", pElement->m_strName);
        device.AppendText("\n");
        for (const CGLElementParamProperty* pProperty : list)
        {
            if (pProperty == nullptr)
                continue;
            if (!pProperty->IsPropertyGroup())
            {
                WritePropertyElement(device, *pProperty, pElement, doc);
                device.AppendText("\n");
                continue;
            }
            CXmlElement group = device.AppendElement(pProperty->GetName());
            group.AppendText("\n");
            // The cast relies on IsPropertyGroup having answered true. The members go under the
            // group's element, and loading looks them up in that group rather than in the device's
            // list.
            for (const CGLElementParamProperty* pMember :
                 static_cast<const CGLElementParamPropertyGroup*>(pProperty)->GetChildren())
                if (pMember != nullptr)
                {
                    WritePropertyElement(group, *pMember, pElement, doc);
                    group.AppendText("\n");
                }
            device.AppendText("\n");
        }
        root.AppendText("\n");
    }
    return m_Document.SaveFile(strPath);
}

bool CXmlParameterFile::LoadDeviceParameters(const std::vector<CGLElement*>& elements,
                                             const std::string& strPath)
{
    // Reading comes first and nothing is applied when it fails, so an unreadable file leaves the
    // elements as they were.
    return LoadXmlDocument(strPath, m_Document) && LoadDeviceParameterDocument(elements);
}

bool CXmlParameterFile::LoadDeviceParameterBytes(const std::vector<CGLElement*>& elements,
                                                 std::string_view strBytes)
{
    long nLine = 0;
    return m_Document.LoadBytes(strBytes, nLine) && LoadDeviceParameterDocument(elements);
}

bool CXmlParameterFile::LoadDeviceParameterDocument(const std::vector<CGLElement*>& elements)
{
    const CXmlElement root = m_Document.GetRoot();
    std::string strVersion;
    // Root name and version are checked before an element is touched. The version is compared as a
    // number, not as text, so "1.00" is accepted like "1.0".
    if (!CheckXmlElementName(root, DEVICE_PARAMETER_ROOT) ||
        !root.GetAttribute("Format_Version", strVersion) || qtext::Atof(strVersion) != 1.0)
        return false;
    for (const CXmlElement& device : root.GetElementsByTagName("Device"))
    {
        std::string strName;
        // A Device without a name ends the load, but the devices before it have already been
        // applied and are not set back.
        if (!GetXmlAttribute(device, "Name", strName))
            return ReportMissingXmlAttribute("Name");
        // A name the model does not have is passed over, so a file from a larger model still loads
        // into a smaller one.
        if (CGLElement* pElement = FindElementByName(elements, strName))
            ApplyDeviceElement(pElement, device);
    }
    return true;
}

void CXmlParameterFile::ApplyDeviceElement(CGLElement* pElement, const CXmlElement& device)
{
    for (const CXmlElement& child : device.GetChildElements())
    {
        // A new text for each child, so a property without a Unit attribute does not take over the
        // unit of the one before it.
        std::string strUnit;
        child.GetAttribute("Unit", strUnit);
        // Asked anew for each child, because the list depends on the element's pattern. If a
        // property just applied changes that pattern, the next child is looked up in the list of
        // the new one.
        const CPropertyList& list = GetPropertyList(pElement);
        if (list.IsEmpty())
            return;
        if (const CGLElementParamProperty* pProperty = FindProperty(list, child.GetTagName()))
            ApplyPropertyElement(pElement, child, *pProperty, strUnit);
    }
}

// Calls itself for a group, once for each child whose name is a member, with that child's own
// unit. The unit passed in with a group itself is not used.
void CXmlParameterFile::ApplyPropertyElement(CGLElement* pElement, const CXmlElement& node,
                                             const CGLElementParamProperty& property,
                                             const std::string& strUnit)
{
    if (!property.IsPropertyGroup())
    {
        property.FromString(pElement, node.GetText(), strUnit);
        return;
    }
    const CPropertyList& members =
        static_cast<const CGLElementParamPropertyGroup&>(property).GetChildren();
    for (const CXmlElement& child : node.GetChildElements())
    {
        std::string strMemberUnit;
        child.GetAttribute("Unit", strMemberUnit);
        if (const CGLElementParamProperty* pMember = FindProperty(members, child.GetTagName()))
            ApplyPropertyElement(pElement, child, *pMember, strMemberUnit);
    }
}

bool SaveModelDeviceParameters(CQoremuDoc& doc, const std::string& strPath)
{
    // The document's selection, in the order it was made, or else every element.
    const CElementList& selection = doc.GetSelectionList();
    const std::vector<CGLElement*> elements =
        selection.empty() ? doc.GetElements() : std::vector<CGLElement*>(selection);
    CXmlParameterFile file;
    return file.SaveDeviceParameters(elements, doc, strPath);
}

bool LoadModelDeviceParameters(CQoremuDoc& doc, const std::string& strPath)
{
    CXmlParameterFile file;
    const bool bLoaded = file.LoadDeviceParameters(doc.GetElements(), strPath);
    // Runs after a failed load as well, since some devices may have been changed before the load
    // stopped.
    doc.RefreshAllElements();
    return bLoaded;
}

std::vector<std::string>
CXmlParameterFile::CollectDeviceNames(const std::vector<CInventoryRow>& rows)
{
    std::vector<std::string> names;
    // Gives the distinct names in sorted order. A row too short to hold a device text counts under
    // the empty name.
    for (const CInventoryRow& row : rows)
        InsertSorted(names, Text(row, ROW_DEVICE));
    return names;
}

// The key is the first location text alone, so rows of one device that differ just in the other
// three location texts share a group.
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
    // Holds pointers into the caller's rows, valid only while that vector is neither changed nor
    // destroyed. The rows keep their order.
    std::vector<const CInventoryRow*> group;
    for (const CInventoryRow& row : rows)
        if (Text(row, ROW_DEVICE) == strDevice && Text(row, ROW_LOCATION1) == strKey)
            group.push_back(&row);
    return group;
}

// Nests devices, groups and rows. Rows with device and first location B 2, A 1, B 1, B 2 give a
// section for A with list ID_1, then one for B with ID_1 holding the third row and ID_2 holding
// the first and fourth.
bool CXmlParameterFile::SaveInitializeFile(const std::vector<CInventoryRow>& rows,
                                           const std::string& strPath)
{
    if (strPath.empty())
        return false;
    // One element a line and each Order indented by a tab, as a text editor shows the file; the
    // white space carries no data.
    CXmlElement root = m_Document.Create("VemtoMind-DataFile", "Shift-JIS");
    root.AppendText("\n");
    root.AppendElement("GeneralInfo").SetAttribute("Version", "0.1");
    root.AppendText("\n");
    CXmlElement info = root.AppendElement("OrderFileInfo");
    info.SetAttribute("ID", "INITIALIZE_ID");
    info.SetAttribute("Purpose", "Initialize");
    root.AppendText("\n");
    for (const std::string& strDevice : CollectDeviceNames(rows))
    {
        CXmlElement section = root.AppendElement("InitializeSection");
        section.AppendText("\n");
        section.AppendElement("OrderInfo").SetAttribute("OrderMasterDevice", strDevice);
        section.AppendText("\n");
        for (const std::string& strKey : CollectGroupKeys(strDevice, rows))
        {
            CXmlElement list = section.AppendElement("OrderList");
            // Distinct within its section but not within the file, as two devices can both have a
            // group of the same key.
            list.SetAttribute("ID", "ID_" + strKey);
            list.AppendText("\n");
            for (const CInventoryRow* pRow : CollectGroupRows(strDevice, strKey, rows))
            {
                const CInventoryRow& row = *pRow;
                list.AppendText("\t");
                CXmlElement order = list.AppendElement("Order");
                order.SetAttribute("ProductID", Text(row, ROW_PRODUCT));
                SetIfNotEmpty(order, "ProductIDExt", Text(row, ROW_PRODUCT_EXT));
                // Product, quantity and location are written even when empty, while the optional
                // texts are left out if they hold nothing.
                order.SetAttribute("Quantity", Text(row, ROW_QUANTITY));
                // The four parts are joined whether filled or not, so the three hyphens are always
                // added: "1", "02", "03", "4" give "1-02-03-4", and a first part alone gives
                // "1---".
                order.SetAttribute("Location",
                                   Text(row, ROW_LOCATION1) + "-" + Text(row, ROW_LOCATION2) + "-" +
                                       Text(row, ROW_LOCATION3) + "-" + Text(row, ROW_LOCATION4));
                SetIfNotEmpty(order, "BarCode", Text(row, ROW_BARCODE));
                SetIfNotEmpty(order, "Destination", Text(row, ROW_DESTINATION));
                SetIfNotEmpty(order, "AssortCode", Text(row, ROW_ASSORT));
                SetIfNotEmpty(order, "Route", Text(row, ROW_ROUTE));
                const std::string& strOption = Text(row, ROW_OPTION);
                // Any other code, an empty one included, writes no attribute, so a reader can tell
                // an unset option from either of the two named ones. The style below follows the
                // same rule.
                if (strOption == "1" || strOption == "2")
                    order.SetAttribute("Option", strOption == "1" ? "direct" : "normal");
                const std::string& strStyle = Text(row, ROW_STYLE);
                if (strStyle == "1" || strStyle == "2")
                    order.SetAttribute("Style", strStyle == "1" ? "Inner" : "Outer");
                list.AppendText("\n");
            }
            section.AppendText("\n");
        }
        root.AppendText("\n");
    }
    return m_Document.SaveFile(strPath);
}

bool SaveModelInitializeFile(CQoremuDoc& doc, const std::string& strPath)
{
    std::vector<CInventoryRow> rows;
    for (CGLElement* pElement : doc.GetElements())
        if (auto* pManager = dynamic_cast<CGLStockPalletManager*>(pElement))
        {
            // The managers share one vector, and this marks where the rows of the current one
            // begin. With 3 rows present and 2 added, the loop below touches rows 3 and 4 and
            // leaves the earlier managers' names alone.
            const std::size_t nFirst = rows.size();
            pManager->CollectInventoryRows(rows);
            for (std::size_t i = nFirst; i < rows.size(); ++i)
            {
                // Widened before the device name is stored, because a row of three texts has no
                // position 7 to write to. Longer rows are not cut.
                if (rows[i].size() < ROW_TEXTS)
                    rows[i].resize(ROW_TEXTS);
                // Replaces whatever device text the row came with, so each section of the file
                // carries the name of the manager that gave the rows.
                rows[i][ROW_DEVICE] = pManager->m_strName;
            }
        }
    CXmlParameterFile file;
    return file.SaveInitializeFile(rows, strPath);
}
