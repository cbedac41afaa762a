#pragma once

#include "platform/XmlDocument.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CGLElement;
class CGLElementParamProperty;
class CPropertyList;
class CQoremuDoc;

// One row of the model's stock: product, extension, quantity, the four location parts (area,
// rack, bay, level), the manager's name, bar code, destination, assort code, route, option code
// and style code.
using CInventoryRow = std::vector<std::string>;

// The XML document of one command that writes or reads parameters of the model: the device
// parameter file (the named properties of elements) and the initialize file (the model's stock
// as an order file of purpose Initialize).
class CXmlParameterFile
{
public:
    CXmlParameterFile();
    ~CXmlParameterFile();
    CXmlParameterFile(const CXmlParameterFile&) = delete;
    CXmlParameterFile& operator=(const CXmlParameterFile&) = delete;

    // Writes the standard properties of the elements (values in the document's display units,
    // each with its unit's name); false when the file cannot be written.
    bool SaveDeviceParameters(const std::vector<CGLElement*>& elements, const CQoremuDoc& doc,
                              const std::string& strPath);
    // Applies a device parameter file to the elements of the same names. False, with nothing
    // changed, for a file that does not load, another root or a format other than 1.0; a Device
    // without Name ends the load (589) with the Devices before it applied.
    bool LoadDeviceParameters(const std::vector<CGLElement*>& elements, const std::string& strPath);
    // The same from the file's bytes (false, silently, when they do not parse).
    bool LoadDeviceParameterBytes(const std::vector<CGLElement*>& elements,
                                  std::string_view strBytes);
    // The element's standard properties, kept per class (and property pattern) for the command.
    const CPropertyList& GetPropertyList(CGLElement* pElement);

    // Writes the rows as an initialize file; false when the file cannot be written.
    bool SaveInitializeFile(const std::vector<CInventoryRow>& rows, const std::string& strPath);
    // The document the last save built.
    const CXmlDocument& GetDocument() const { return m_Document; }

    // The distinct manager names (row text 7), ascending by bytes.
    static std::vector<std::string> CollectDeviceNames(const std::vector<CInventoryRow>& rows);
    // The distinct location part 1 texts (row text 3) of one manager's rows, ascending.
    static std::vector<std::string> CollectGroupKeys(const std::string& strDevice,
                                                     const std::vector<CInventoryRow>& rows);
    // The rows of one manager and group, in row order.
    static std::vector<const CInventoryRow*>
    CollectGroupRows(const std::string& strDevice, const std::string& strKey,
                     const std::vector<CInventoryRow>& rows);

private:
    bool LoadDeviceParameterDocument(const std::vector<CGLElement*>& elements);
    void ApplyDeviceElement(CGLElement* pElement, const CXmlElement& device);
    void ApplyPropertyElement(CGLElement* pElement, const CXmlElement& node,
                              const CGLElementParamProperty& property, const std::string& strUnit);

    CXmlDocument m_Document;
    std::map<std::string, std::unique_ptr<CPropertyList>> m_PropertyLists;
};

// The default name and filter of the initialize file chooser.
inline constexpr const char* INITIALIZE_FILE_NAME = "Initialize.xml";
inline constexpr const char* INITIALIZE_FILE_FILTER =
    "Initialize Files (*.xml)|*.xml|All Files (*.*)|*.*||";

// The device parameter commands: the elements (33804: the selection, or all when nothing is
// selected; 33805: all) and, after a load, every element told its parameters changed.
bool SaveModelDeviceParameters(CQoremuDoc& doc, const std::string& strPath);
bool LoadModelDeviceParameters(CQoremuDoc& doc, const std::string& strPath);

// The stock of every stock pallet manager of the model, each row tagged with its manager's name,
// written as an initialize file (the document's command 33841 after its file choice).
bool SaveModelInitializeFile(CQoremuDoc& doc, const std::string& strPath);
