#pragma once

#include "platform/DateTime.h"
#include "platform/Object.h"

#include <cstdint>
#include <string>

class CQoremuDoc;
class CXmlDocument;
class COrderInfo;

// A simulation definition: an XML file that sets up one run of a model (start time, fixed step,
// reset, the document's names and codes, report settings) and names the data files to load
// (product masters, order files, ship schedules). After loading, every order file's sections go
// to the devices they name. The document makes one for each read.
class COrderScheduler : public CObject
{
    DECLARE_SERIAL(COrderScheduler)
public:
    COrderScheduler() = default;
    explicit COrderScheduler(CQoremuDoc* pDocument) : m_pDocument(pDocument) {}

    void Serialize(CArchive& ar) override;

    // Reads the file, loads its data files and applies everything. False (after the message of
    // the fault) when the file cannot be read or one of its parts fails; an empty path fails
    // silently. A file of another root is refused (594) and changes nothing.
    bool ReadSimulationMaster(const std::string& strPath);
    bool ReadSimulationMasterDocument(const CXmlDocument& document, const std::string& strPath);

    struct SReport
    {
        std::int32_t m_bOn = 0, m_nCount = 0, m_nRatio = 0;
    };

    CQoremuDoc* m_pDocument = nullptr; // not archived
    std::string m_strUserName, m_strSimCode, m_strModelCode;
    CDateTime m_StartTime;
    std::int32_t m_bStartTimeGiven = 0;
    double m_dStepTime = 0.0; // s
    std::int32_t m_bStepTimeGiven = 0;
    std::int32_t m_bDoReset = 1;
    SReport m_ArrivalReport, m_ShipmentReport, m_InventoryReport;
    std::int32_t m_nVersion = 1;

private:
    void Apply();
    void ApplyInitialStock(COrderInfo& file);
    void ApplyArrival(COrderInfo& file);
    void ApplyShipment(COrderInfo& file);
    void ApplyInventory(COrderInfo& file);
    void ApplyOption(COrderInfo& file);
};

// Reads a definition into the document (what the document's command and the batch run call).
bool ReadSimulationMasterInto(CQoremuDoc& doc, const std::string& strPath);

void RegisterSimulationDefinitionClasses(CRuntimeRegistry& reg);
