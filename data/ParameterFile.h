#pragma once

#include "platform/XmlDocument.h"

#include <string>
#include <vector>

class CQoremuDoc;

// One row of the model's stock: product, extension, quantity, the four location parts (area,
// rack, bay, level), the manager's name, bar code, destination, assort code, route, option code
// and style code.
using CInventoryRow = std::vector<std::string>;

// The XML document of one command that writes or reads parameters of the model: the
// initialize file (the model's stock as an order file of purpose Initialize).
class CXmlParameterFile
{
public:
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
    CXmlDocument m_Document;
};

// The default name and filter of the initialize file chooser.
inline constexpr const char* INITIALIZE_FILE_NAME = "Initialize.xml";
inline constexpr const char* INITIALIZE_FILE_FILTER =
    "Initialize Files (*.xml)|*.xml|All Files (*.*)|*.*||";

// The stock of every stock pallet manager of the model, each row tagged with its manager's name,
// written as an initialize file (the document's command 33841 after its file choice).
bool SaveModelInitializeFile(CQoremuDoc& doc, const std::string& strPath);
