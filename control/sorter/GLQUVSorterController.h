#pragma once

#include "elements/GLElement.h"
#include "platform/ObList.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class CMessage;
class COrderInfo;
class COrderSection;

// The controller of a chute sorter: it holds the plan (which chute every product goes to, how
// many pieces fill one box at a chute, which boxes make a batch) as rows of named parameters,
// starts plans from entry-code files or from orders in two phases that switch job managers on,
// routes the loads that pass through it to their chutes and boxes, counts packed boxes, ends
// batches and stops the feeders while chutes are full.
//
// Rows are messages whose command word names their kind: "ChuteData" (chute rows and batch
// rows, one box each), "SorterData" (a product's pieces for a sorting class) and "BatchData"
// (the boxes of a batch at a chute). The controller owns every row of its lists.
class CGLQUVSorterController : public CGLElement
{
    DECLARE_SERIAL(CGLQUVSorterController)
public:
    static constexpr int CLASS_VERSION = 13;

    CGLQUVSorterController();
    ~CGLQUVSorterController() override;

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    bool TakesSteps() override { return true; }
    int IsConcreteClass() override { return 1; }
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    int ResetForRun() override;
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int AddBox(CGLElement* pLoad) override;
    // The room behind the controller: its next device's answer.
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    // Starts a file-driven plan from its entry-code path (the other texts are the caller's cut).
    int ReceiveTextJob(const std::string& strBatch, const std::string& strPath,
                       const std::string& strPick, const std::string& strTerm) override;
    // Starts the plan of an order file; -1.
    int GetBatchNo(const std::string& strOrderId) override;
    int OnBatchStarted(const std::string& strPath) override;
    std::string GetJobArea() override { return m_strJobArea; }
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    // Nothing to set up: the partners are found through the named connections when asked.
    int InitializeDeviceLink() override { return 1; }

    // ---- Plan start and end ----
    int LoadBatchFile(const std::string& strBatch, const std::string& strPath,
                      const std::string& strPick, const std::string& strTerm)
    {
        return ReceiveTextJob(strBatch, strPath, strPick, strTerm);
    }
    int ProcessOrderFile(const std::string& strOrderId) { return GetBatchNo(strOrderId); }

    // ---- Plan data ----
    int ReadChuteFile(const std::string& strPath);
    int ReadSorterFile(const std::string& strPath);
    int ReadBatchFile(const std::string& strPath, const std::string& strArea,
                      const std::string& strPick, const std::string& strTerm);
    CMessage* ParseChuteRow(const std::string& strLine);
    CMessage* ParseSorterRow(const std::string& strLine);
    CMessage* ParseBatchRow(const std::string& strLine);
    void JoinChuteRow(CMessage* pRow, const std::string& strClass, const std::string& strMode);
    void AddToBatchSummary(const CMessage* pRow, const std::string& strArea,
                           const std::string& strPick, const std::string& strTerm);
    void ApplyOrderSection(const std::string& strName, const COrderSection& section);
    void BuildOrderPlan(const COrderInfo& order);
    void RemoveBatch(const std::string& strBatch, std::vector<std::string>& chutes);
    void ClearPlanData();

    // ---- Reports ----
    void ReportChuteFull(const std::string& strChute, int bFull);
    void ReportConveyorFull(const std::string& strChute, int bFull);
    void ReportPackingComplete(const std::string& strChute, int bLastOfGroup);
    void ReportBranchCompleted(const std::string& strChute);
    int QueryRelease(const std::string& strChute, int nKind);
    virtual void ClearChuteRequest(const std::string& strChute);
    void MarkCaseSupplyRequested(const std::string& strChute);
    void CaseSupplyFinished(const std::string& strChute);

    // ---- Routing ----
    void RouteByPriority(CGLElement* pLoad);
    void RouteByCounter(CGLElement* pLoad);
    void CountPassedLoad(CGLElement* pLoad);
    // Routes every load of the list by the controller's mode (a worker's held loads).
    void RouteHeldLoads(const CElementList& loads);

    // ---- Properties ----
    virtual int GetStopperType() { return m_nStopperType; }
    virtual void SetStopperType(int n) { m_nStopperType = n; }
    virtual void SetJobArea(const std::string& s) { m_strJobArea = s; }
    virtual std::string GetJobType() { return m_strJobType; }
    virtual void SetJobType(const std::string& s) { m_strJobType = s; }
    int GetFullMode() const { return m_nFullMode; }

    const std::vector<CMessage*>& GetChuteRows() const { return m_ChuteRows; }
    const std::vector<CMessage*>& GetSorterRows() const { return m_SorterRows; }
    const std::vector<CMessage*>& GetBatchRows() const { return m_BatchRows; }
    const std::vector<CMessage*>& GetBatchSummaries() const { return m_BatchSummaries; }

    // ---- Members (archived unless noted) ----
    std::string m_strChuteMode;
    std::int32_t m_nOriconCount = 0;
    std::map<std::string, CStringArray*> m_ChuteTable; // owned arrays of three texts
    std::int32_t m_bActivateAllChutes = 0;
    std::int32_t m_nVersion = CLASS_VERSION;
    std::string m_strJobArea;
    std::string m_strJobType;
    std::int32_t m_nStopperType = 0;
    std::string m_strRouteMode;
    std::string m_strUntenMode;
    std::vector<CMessage*> m_ChuteRows;
    std::vector<CMessage*> m_SorterRows;
    std::vector<CMessage*> m_BatchRows;
    std::vector<CMessage*> m_BatchSummaries;
    std::int32_t m_nCaseSupplyOutstanding = 0;
    std::string m_strBatchNo;
    std::string m_strPlanKey;
    std::string m_strPick;
    std::vector<std::string> m_PlanQueue;
    std::string m_strActivePlan;
    std::string m_strTermFilter;
    std::int32_t m_bWaitRequestsFirst = 0;
    std::int32_t m_bWaitBatchFirst = 0;
    std::int32_t m_bWaitRequestsSecond = 0;
    std::int32_t m_bWaitBatchSecond = 0;
    std::int32_t m_bWaitCaseSupply = 0;
    std::int32_t m_bDelayEnabled = 0;
    std::int32_t m_bDelayRunning = 0;
    float m_fDelayRemaining = 0.0f;
    float m_fDelay = 0.0f;
    CMapStringToString m_ChuteRequests;
    CMapStringToString m_CaseSupplyChutes;
    std::int32_t m_nCaseSupplyState = 0;
    std::int32_t m_nState = 0;
    std::int32_t m_nFullMode = 0;
    CMapStringToString m_TerminalFull;
    CMapStringToString m_ConveyorFull;
    std::map<std::string, std::map<std::string, std::string>> m_ProductQuantities; // not archived
    std::map<std::string, std::string> m_KeyTotals;                                // not archived
    std::map<std::string, std::array<std::uint32_t, 3>> m_Progress;

private:
    struct SRouteUndo
    {
        CMessage* pSorter = nullptr;
        CMessage* pBox = nullptr;
        CMessage* pCarry = nullptr;
        int nPieces = 0;
        int nCarry = 0;
    };
    using CRowIndex = std::unordered_map<std::string, std::vector<CMessage*>>;

    int ReadPlanFile(const std::string& strPath, int nKind, const std::string& strArea,
                     const std::string& strPick, const std::string& strTerm);
    bool SplitPlanLine(const std::string& strLine, std::vector<std::string>& fields) const;
    bool LoadFileForKind(const std::string& strPath, int nKind, const std::string& strArea,
                         const std::string& strPick, const std::string& strTerm);
    void DeleteRows(std::vector<CMessage*>& rows);
    void RouteLoad(CGLElement* pLoad);
    bool FindProduct(CGLElement* pLoad, std::string& strProduct, int& nPieces) const;
    // Destination, line-complete mark, sorting code, packing kind, work kind, ID and route, in
    // that order.
    void WriteRoute(CGLElement* pLoad, const std::string& strChute, const std::string& strKubun,
                    const CMessage* pBox, bool bLineComplete);
    void UndoRoute();
    void EnsureIndexes();
    bool IsTracing() const;
    void Trace(const std::string& strText, int nSeverity, int nKind);

    // Run
    void StartFirstPhase(bool bAnnounce);
    bool CanStartFirstPhase(const std::string& strBatch);
    bool CanStartSecondPhase(const std::string& strBatch);
    bool IsOnlyBatch(const std::string& strBatch);
    void StartDelay();
    void PowerOffJobManagers();
    void PowerOnJobManagers(int nPhase);
    void PassSorterData(const std::string& strBatch);
    void ClearJobManagerSorterData();
    void RequestCaseSupply(const std::string& strBatch, const std::string& strPlanKey,
                           const std::string& strPick);
    void RequestChuteJobs(const std::string& strBatch);
    void ActivateBatchChutes(const std::string& strBatch);
    bool CountPackedBox(const std::string& strChute, std::vector<std::string>& chutes);
    void ReleaseTerminals(const std::string& strChute, int bLowerAtDrop,
                          const std::vector<std::string>& chutes);
    void SwitchFeeders(int bFull);
    CGLElement* FindTerminal(const std::string& strChute);
    CGLElement* FindBatchOperator();

    CRowIndex m_SorterByProduct; // sorter rows by product, in list order
    CRowIndex m_SorterByClass;   // sorter rows by sorting class, in list order
    CRowIndex m_BatchByChute;    // batch rows by chute, in list order
    bool m_bIndexDirty = true;
    SRouteUndo m_LastRoute;
    // The last answer of IsOnlyBatch, kept so that a phase waiting for its batch does not read
    // every summary's batch number at each step; any change of the summaries drops it.
    bool m_bOnlyBatchKnown = false;
    bool m_bOnlyBatch = false;
    std::size_t m_nOnlyBatchSummaries = 0;
    std::string m_strOnlyBatch;
};
