#pragma once

#include "control/BatchFileReader.h"
#include "control/jobs/GLJobRequestRouter.h"
#include "platform/ObList.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CPickingPatternInfo;

// A job-request router for batch picking. It reads a batch file of picking rows and groups them
// into delivery units by the unit column (one unit is one cart of picking work). Each job request
// it forwards to a picking manager takes one undelivered unit whose picking areas overlap the
// manager's: the job's load is stamped with the unit and gets one folding container per distinct
// container value of the unit. A manager for which no unit fits is excluded until the next batch.
// With a batch operator on "ControlConnect1" it takes batch files one after another.
class CGLPickingJobRequestRouter : public CGLJobRequestRouter
{
    DECLARE_SERIAL(CGLPickingJobRequestRouter)
public:
    enum : int
    {
        PICKING_ROUTER_VERSION = 8,
    };
    static constexpr int COLUMN_COUNT = 28;
    // The entries of the column map the router reads (0-based).
    enum : int
    {
        CONTAINER_COLUMN = 0,
        SORTING_COLUMN = 2,
        LOCATION_COLUMN = 3,
        UNIT_COLUMN = 4,
    };

    CGLPickingJobRequestRouter();
    ~CGLPickingJobRequestRouter() override;

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;

    // Takes the batch file, or queues it while another is current; 1 when it was loaded.
    int ReceiveTextJob(const std::string& strText1, const std::string& strText2,
                       const std::string& strText3, const std::string& strText4) override;
    int StartBatch(const std::string& strFirst, const std::string& strPath,
                   const std::string& strThird, const std::string& strFourth)
    {
        return ReceiveTextJob(strFirst, strPath, strThird, strFourth);
    }
    // The batch operator released a batch file: 0 when it was the current one (the next queued
    // file is then taken), else non-zero and nothing happens.
    int ReleaseBatchFile(const std::string& strPath);
    int OnBatchStarted(const std::string& strPath) override { return ReleaseBatchFile(strPath); }
    // A picking manager finished the unit; the last one asks the batch operator for the next.
    void ReportUnitComplete(const std::string& strUnit);

    int LoadBatch(const std::string& strPath);
    void BuildManagerAreas();
    void BuildUnitAreas(const std::string& strUnit);
    std::string CollectJobAreas(const std::string& strUnitAreas);
    // The unit the manager gets next, or null.
    const std::string* ChooseUnit(const std::string& strManager) const;
    void CollectContainers(const std::string& strUnit, std::vector<std::string>& containers,
                           std::vector<std::string>& sortings) const;
    void CreateContainers(const std::string& strUnit, const std::vector<std::string>& containers,
                          const std::vector<std::string>& sortings);

    // ---- State, for the properties and the tests ----
    const std::string& GetBatchCode() const { return m_strBatchCode; }
    const std::string& GetBatchFilePath() const { return m_strBatchFilePath; }
    const std::string& GetPatternName() const { return m_strPatternName; }
    int IsBatchLoaded() const { return m_bBatchLoaded; }
    int IsBatchComplete() const { return m_bBatchComplete; }
    const std::vector<std::string>& GetUnitList() const { return m_UnitList; }
    const std::vector<std::string>& GetPendingBatches() const { return m_PendingBatches; }
    std::string GetDeliveryState(const std::string& strUnit) const;
    std::string GetManagerAreas(const std::string& strManager) const;
    std::string GetUnitAreas(const std::string& strUnit) const;
    std::string GetUnitJobAreas(const std::string& strUnit) const;
    const CPickingPatternInfo* GetPickingPattern() const { return m_pPattern.get(); }
    const std::array<int, COLUMN_COUNT>& GetColumnMap() const { return m_anColumn; }
    const CBatchFileReader& GetBatchReader() const { return m_Reader; }
    CMapStringToOb& GetObjectMap() { return m_ObjectMap; }
    int GetUnitChoiceMode() const { return m_nUnitChoiceMode; }
    void SetUnitChoiceMode(int n) { m_nUnitChoiceMode = n; }
    const std::string& GetTerminalFilter() const { return m_strTerminalFilter; }
    void SetTerminalFilter(const std::string& s) { m_strTerminalFilter = s; }
    // The version the next store writes (older forms for the tests that read them).
    void SetPickingRecordVersion(int nVersion) { m_nPickingRecordVersion = nVersion; }
    void SetContainerFlags(int n1, int n2)
    {
        m_nContainerFlag1 = n1;
        m_nContainerFlag2 = n2;
    }

private:
    // The text of the row's column behind map entry nEntry; empty beyond the row.
    const std::string& Cell(const CStringArray& row, int nEntry) const;
    void ClearBatchMaps();

    std::string m_strBatchCode;
    std::string m_strBatchFilePath; // empty when no batch is loaded
    std::string m_strPatternName;
    int m_bBatchLoaded = 0;
    int m_bBatchComplete = 0;
    std::vector<std::string> m_UnitList; // unit keys in file order
    CMapStringToOb m_ObjectMap;          // kept empty here; owned objects
    CMapStringToString m_DeliveryStates; // unit -> "DELIVER" / "NOT DELIVER"
    CBatchFileReader m_Reader;           // rows grouped by the unit column
    CMapStringToString m_SecondMap;      // kept empty here
    int m_nContainerFlag1 = 0;
    int m_nContainerFlag2 = 0;
    std::vector<std::string> m_PendingBatches;
    std::string m_strTerminalFilter;
    CMapStringToString m_ManagerAreas; // manager name -> area bit string
    CMapStringToString m_UnitAreas;    // unit -> area bit string
    CMapStringToString m_UnitJobAreas; // unit -> job-area bit string
    int m_nUnitChoiceMode = 0;
    std::array<int, COLUMN_COUNT> m_anColumn{};
    std::unique_ptr<CPickingPatternInfo> m_pPattern;
    int m_nRouterVersion = PICKING_ROUTER_VERSION;
    int m_nPickingRecordVersion = PICKING_ROUTER_VERSION; // not stored
};

// A text of "0" and "1": position i (from 1) is "1" when the number i is in the list; it ends at
// the largest number. Numbers below 1 and above MAX_BIT_POSITION take no position.
constexpr int MAX_BIT_POSITION = 9999;
std::string MakeBitString(const std::vector<std::string>& numbers);
bool BitStringsOverlap(const std::string& a, const std::string& b);
bool HasSingleBit(const std::string& s);

void RegisterPickingJobRequestRouterClasses(CRuntimeRegistry& reg);
