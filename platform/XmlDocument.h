#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The small document object model every XML data file of the program goes through: order files,
// the simulation definition, product masters, ship schedules, device parameters and the
// initialize file. It reads UTF-8, UTF-16 with a byte-order mark and files whose declaration
// names Shift-JIS (decoded as code page 932); texts in memory are UTF-8. A document type
// declaration is skipped unread and only the five predefined entities are expanded, so a file
// can never make the reader fetch, include or expand anything else. Text that is only white
// space between elements is dropped when a file is read, so readers see element children only.

namespace pugi
{
struct xml_node_struct;
class xml_document;
} // namespace pugi

// One element of a document (or none). A plain handle: valid while its document lives.
class CXmlElement
{
public:
    CXmlElement() = default;
    explicit CXmlElement(pugi::xml_node_struct* pNode) : m_pNode(pNode) {}

    bool IsNull() const { return m_pNode == nullptr; }
    explicit operator bool() const { return m_pNode != nullptr; }

    std::string GetTagName() const;  // the name as written, with any prefix
    std::string GetBaseName() const; // the name without a namespace prefix
    // The text of every text node below the element, in document order.
    std::string GetText() const;

    bool HasAttribute(std::string_view strName) const;
    // True, with the value, when the attribute is there (an empty value counts); false leaves
    // strValue as it was.
    bool GetAttribute(std::string_view strName, std::string& strValue) const;
    void SetAttribute(std::string_view strName, std::string_view strValue);

    // Every element below this one (at any depth) of that tag name, in document order.
    std::vector<CXmlElement> GetElementsByTagName(std::string_view strName) const;
    // The first such element, or none.
    CXmlElement FindFirst(std::string_view strName) const;
    // The element children, in order.
    std::vector<CXmlElement> GetChildElements() const;

    // Writing: a new last child element, or a text node written as it is.
    CXmlElement AppendElement(std::string_view strName);
    void AppendText(std::string_view strText);

    pugi::xml_node_struct* GetNode() const { return m_pNode; }

private:
    pugi::xml_node_struct* m_pNode = nullptr;
};

class CXmlDocument
{
public:
    CXmlDocument();
    ~CXmlDocument();
    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;

    // Reads a file; false when it cannot be opened or is not well formed (also a second root
    // element or text outside the root, an attribute given twice, a reference to anything but
    // the five predefined entities or a character). nErrorLine is then the 1-based line of the
    // fault (0 when the file could not be read at all).
    bool LoadFile(const std::string& strPath, long& nErrorLine);
    // The same from the file's bytes.
    bool LoadBytes(std::string_view strBytes, long& nErrorLine);

    // The document element, or none.
    CXmlElement GetRoot() const;

    // Starts a new document: the declaration (its encoding names how the file is saved:
    // "Shift_JIS", "UTF-16" or else UTF-8) and the root element. The declaration is written in
    // its standard form, version="1.0" without spaces round the sign, which every reader takes
    // alike.
    CXmlElement Create(std::string_view strRootName, std::string_view strEncoding = "UTF-8");
    // Starts a new document of the root element alone: no declaration, saved as UTF-8.
    CXmlElement CreateWithoutDeclaration(std::string_view strRootName);

    // Writes the document in its declared encoding; false when the file cannot be written.
    bool SaveFile(const std::string& strPath) const;
    // The bytes SaveFile writes.
    std::string SaveBytes() const;

private:
    std::unique_ptr<pugi::xml_document> m_pDocument;
    bool m_bWriteDeclaration = true; // false after CreateWithoutDeclaration
};

// Helpers the readers and writers share. Messages go through the platform's message host.

// Loads a file. An empty path (a cancelled file dialog) fails at once and silently; a file that
// does not load shows "XML Read Error!" with its name and the line of the fault.
bool LoadXmlDocument(const std::string& strPath, CXmlDocument& document);
// Whether the element's base name is the name (exact, case-sensitive).
bool CheckXmlElementName(const CXmlElement& element, std::string_view strName);
// True, with the value, when the attribute is there; false leaves strValue as it was.
bool GetXmlAttribute(const CXmlElement& element, std::string_view strName, std::string& strValue);
// Message 588 (missing element) or 589 (missing attribute) with the name; both answer false so
// that a reader can return the result directly.
bool ReportMissingXmlElement(std::string_view strName);
bool ReportMissingXmlAttribute(std::string_view strName);

// The default names and filters of the program's XML file choosers.
inline constexpr const char* SIMULATION_MASTER_FILE_NAME = "SimulationMasterFile.xml";
inline constexpr const char* SIMULATION_MASTER_FILE_FILTER =
    "SimulationMaster Files (*.xml)|*.xml|All Files (*.*)|*.*||";
inline constexpr const char* DEVICE_PARAMETER_FILE_NAME = "DeviceParameter.xml";
inline constexpr const char* DEVICE_PARAMETER_FILE_FILTER =
    "DeviceParameter Files (*.xml)|*.xml|All Files (*.*)|*.*||";
