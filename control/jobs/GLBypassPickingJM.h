#pragma once

#include "control/BatchFileReader.h"
#include "control/jobs/GLJobManager.h"
#include "kernel/TimerManager.h"

#include <string>
#include <vector>

// Kept only so that records of the bypass picking manager's first versions can be read: a
// word and a map of objects, read and thrown away.
class CDigitalPickingSystem : public CObject
{
    DECLARE_SERIAL(CDigitalPickingSystem)
public:
    CDigitalPickingSystem() = default;
    ~CDigitalPickingSystem() override;
    CDigitalPickingSystem(const CDigitalPickingSystem&) = delete;
    CDigitalPickingSystem& operator=(const CDigitalPickingSystem&) = delete;
    void Serialize(CArchive& ar) override;

    std::int32_t m_nValue = 0;
    CMapStringToOb m_Map; // owned values
};

// The job manager of a bypass picking hall. A batch started on it names an area ("D4" to "D9")
// and a job data file whose rows are the picks, grouped by picking list; the manager writes
// each worker's instruction lines itself from the rows of the job's picking list. In area "D5"
// a worker gets several jobs at once, or what has gathered when the hand-out time runs out.
class CGLBypassPickingJM : public CGLJobManager
{
    DECLARE_SERIAL(CGLBypassPickingJM)
public:
    using CRow = std::vector<std::string>;
    using CRowList = std::vector<const CRow*>; // rows not owned
    using CNumberList = std::vector<std::string>;

    enum : int
    {
        BYPASS_PICKING_VERSION = 4,
        PICKING_LIST_COLUMNS = 15,
        // Columns of a job data row.
        COLUMN_LIST = 0,
        COLUMN_LOCATION = 3,
        COLUMN_SUB_LIST = 4,
        COLUMN_PREPARATION = 5,
        COLUMN_PICK_TIME = 6,
        COLUMN_CLOSING = 7,
        COLUMN_PIECES = 9,
    };

    CGLBypassPickingJM();

    // ---- Element ----
    void InitializeElement() override;
    int ResetForRun() override;
    void LoadRunData() override; // empties the picking-area table, back to its file name
    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void ReportReturnHome(CGLElement* pWorker) override;
    using CGLJobManager::RequestJob;
    void RequestSharedJob(const JobPtr& pJob, bool bAtHead) override;
    using CGLJobManager::RequestJobRecord;
    void RequestJobRecord(const std::string& strRequester, const std::string& strText,
                          int nCommandList, CGLElement* pLoad) override;

    // ---- Base manager ----
    int CountReadyJobs(const std::string& strWorker) override;
    bool AssignJobToWorker(CGLElement* pWorker, const JobPtr& pJob) override;
    void ResetBatchState() override;
    bool ReadJobDataFile(const std::string& strPath) override;

    // ---- Own operations ----
    virtual void GetPickingAreaNumbers(std::vector<std::string>& list);
    virtual bool PrepareStep(float fDt);
    // Several jobs for one worker.
    virtual bool AssignJobsToWorker(CGLElement* pWorker, const CJobList& jobs);
    virtual bool ServeWorker(CGLElement* pWorker);
    virtual std::string BuildPickingListText(const std::string& strListNo);
    virtual bool GetJobRows(CRowList& rows, const std::string& strListNo);
    virtual void WriteTypeDefaults(const std::string& strSection, const std::string& strFile);
    virtual void ReadTypeDefaults(const std::string& strSection, const std::string& strFile);

    bool IsOwnArea(const std::string& strArea);
    bool ServesAnyArea(const std::vector<std::string>& texts);
    bool TestTextList(const std::vector<std::string>& texts) override
    {
        return ServesAnyArea(texts);
    }
    std::string GetJobPickingListNo(const CJobInfo& job);
    void SetPickingListVariable(const std::string& strListNo);
    bool BuildSingleJobText(CGLElement* pWorker, const std::string& strListNo, const CJobInfo& job);

    // ---- Instruction texts (appended to command list 1) ----
    void BuildAreaJobText(CGLElement* pWorker, const CRowList& rows, const std::string& strListNo);
    void BuildOriconJobText(CGLElement* pWorker, const CRowList& rows, const CNumberList& numbers,
                            const CJobInfo& job);
    static double SumColumnForKey(const CRowList& rows, int nColumn, const std::string& strKey);
    static void SortRowsByLocation(CRowList& rows);
    static void CollectRowsByColumn(const CRowList& rows, int nColumn, const std::string& strText,
                                    CRowList& result);
    bool CollectSubListRows(const std::string& strSubList, CRowList& rows, CNumberList& numbers);
    // Each row "*" and every column followed by ":", up to nColumns columns.
    static std::string FormatRows(const CRowList& rows, int nColumns);
    // A data value as one argument of an instruction line: a value holding a separator or a
    // quote is quoted (its own quotes dropped), so it can never add or shift arguments.
    static std::string QuoteField(const std::string& strValue);

    // ---- Properties ----
    virtual int GetMultiJobCount() { return m_nMultiJobCount; }
    virtual void SetMultiJobCount(int n) { m_nMultiJobCount = n; }
    virtual float GetTimeOut() { return m_fTimeOut; }
    virtual void SetTimeOut(float f) { m_fTimeOut = f; }
    virtual int GetSortByLocation() { return m_nSortByLocation; }
    virtual void SetSortByLocation(int n) { m_nSortByLocation = n; }
    virtual int GetSaveMultiAreaEnable() { return m_nSaveMultiAreaEnable; }
    virtual void SetSaveMultiAreaEnable(int n) { m_nSaveMultiAreaEnable = n; }
    virtual std::string GetData1Filename() { return m_strPickingAreaFile; }
    virtual void SetData1Filename(const std::string& s) { m_strPickingAreaFile = s; }
    virtual int GetDirectBatchMode() { return m_bDirectBatchMode; }
    virtual void SetDirectBatchMode(int b) { m_bDirectBatchMode = b; }

    CBatchFileReader& GetJobData() { return m_rdJobData; }
    CBatchFileReader& GetPickingAreaTable() { return m_rdPickingArea; }
    CTimer& GetHandOutTimer() { return m_tmHandOut; }
    int IsMultiJob() const { return m_bMultiJob; }
    void SetSortRows(int b) { m_bSortRows = b; }
    void SetUsePickingAreaTable(int b) { m_bUsePickingAreaTable = b; }
    void SetStartTimerPerJob(int b) { m_bStartTimerPerJob = b; }
    const std::string& GetPickingListValue() const { return m_strPickingList; }
    // The version the next store writes (older forms for the tests that read them).
    void SetBypassRecordVersion(int n) { m_nBypassRecordVersion = n; }

protected:
    // The next job the worker is to get, taken off the queue (none when nothing is left).
    JobPtr TakeJobForWorker(CGLElement* pWorker);
    bool HandOutSet(CGLElement* pWorker, int nCount);
    void SetHandOutValues(CGLElement* pWorker, const CJobInfo& job);
    void SendBackWithoutTour(CGLElement* pWorker, const std::string& strLists);
    void TraceNoPickingList(const CJobInfo& job);
    void AppendLine(std::string strLine);
    static std::string AreaOf(const CRow& row);
    static bool IsAreaKind(const std::string& strKind);

    int m_bDirectBatchMode = 0;
    int m_nReserved = 0;
    std::string m_strPickingAreaFile = "PickingArea.dat";
    CTimer m_tmHandOut;
    int m_bSortRows = 0;
    CBatchFileReader m_rdJobData;
    CBatchFileReader m_rdPickingArea;
    int m_nClassVersion = BYPASS_PICKING_VERSION;
    int m_nSortByLocation = 0; // kept and stored only: the row sort follows m_bSortRows
    float m_fTimeOut = 10.0f;  // s
    int m_bStartTimerPerJob = 1;
    int m_nMultiJobCount = 3;
    int m_bMultiJob = 0;
    int m_bUsePickingAreaTable = 0;
    int m_nSaveMultiAreaEnable = 0; // a setting only, not stored; nothing in a run reads it
    int m_nBypassRecordVersion = BYPASS_PICKING_VERSION; // not stored
};
