#pragma once

#include "control/BatchFileReader.h"
#include "control/jobs/GLJobManager.h"
#include "kernel/TimerManager.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CGLPalletOfBara;
class CMessage;
class CObList;
class CPickingPatternInfo;
class CPickingPatternSectionInfo;
class CStringArray;
class CStringToStringListJMTable;

// The job manager of picking halls. It hands picking jobs, replenishment jobs and
// inspection-and-packing jobs to instruction-list workers. On top of the base manager it keeps
// the job data of the current batch file of its area as a table, collects container arrivals
// until a job is complete, gives several jobs to one worker at once, builds the workers'
// instruction lists from record rows and from the sections of a sub-command file, allocates
// arriving goods against the sorter data of a batch, and answers time questions from three
// time tables.
//
// A picking record is one row of the job data; field i of a record is read at column
// m_anColumn[i] (the identity without a picking pattern). Every index is checked: a field
// beyond the end of a row reads as an empty text.
class CGLPickingHojyuuJM : public CGLJobManager
{
    DECLARE_SERIAL(CGLPickingHojyuuJM)
public:
    using CRow = CStringArray;
    using CRowList = std::vector<CStringArray*>; // rows not owned unless said
    using CTextList = std::vector<std::string>;
    using CColumnMap = std::array<int, 28>; // the picking pattern's column table

    enum : int
    {
        PICKING_HOJYUU_VERSION = 20,
        SECTION_COUNT = 31,
        FIELD_COUNT = 28,
        // Record fields read through the column map.
        FIELD_CONTAINER = 0,
        FIELD_SHIWAKE = 2,
        FIELD_LOCATION = 3,
        FIELD_JOB_KEY = 4,
        FIELD_PICKING_TIME = 6,
        FIELD_PRODUCT = 8,
        FIELD_PIECES = 9,
        FIELD_OUTER = 10,
        FIELD_KUBUN1 = 11,
        FIELD_LOCATION_B = 14,
        FIELD_SYUUKEI = 15,
        FIELD_SORT = 16,
        FIELD_REQUESTER = 18,
        FIELD_SECOND_TEXT = 19,
        FIELD_LOAD = 20,
        FIELD_LOAD_SECOND_TEXT = 21,
        FIELD_WORK_TEXT = 22,
        FIELD_BATCH_ID = 23,
        FIELD_ARRIVAL_FORM = 27,
    };

    CGLPickingHojyuuJM();
    ~CGLPickingHojyuuJM() override;

    // ---- Element, tables and files ----
    void InitializeElement() override;
    int ResetForRun() override;
    void Serialize(CArchive& ar) override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void AddClassProperties(CPropertyList& list) override;
    // Kind 1 to 3: the picking, inspection-and-packing and replenishment time tables; kind 4 the
    // picking-location table. The first name is the file.
    int ReadDataFile(int nKind, const std::vector<std::string>& names) override;
    void ResetBatchState() override;
    bool ReadJobDataFile(const std::string& strPath) override;
    // The manager's picking pattern, or none.
    CPickingPatternInfo* GetPickingPattern() const { return m_pPickingPattern.get(); }
    float GetJobTime(int nKind, int nColumn, const std::string& strKey, int nCount);
    virtual bool GetJobRows(CRowList& rows, const std::string& strKey);
    virtual std::string GetStationArea(const std::string& strElement);
    virtual bool IsLocationCode(const std::string& strText);
    bool IsOwnArea(const std::string& strArea);
    const std::vector<CStringArray*>* GetAreaRows();
    virtual void ClearSorterData();

    // ---- Requests, batches and hand-out ----
    using CGLJobManager::RequestJob;
    void RequestSharedJob(const JobPtr& pJob, bool bAtHead) override;
    using CGLJobManager::RequestJobRecord;
    void RequestJobRecord(const std::string& strRequester, const std::string& strText,
                          int nCommandList, CGLElement* pLoad) override;
    // The rows that came with a JOB_REQUEST line are already the job's record list.
    void AddJobRequest(CJobInfo* pJob, bool bAtHead, bool bTrace) override;
    void DistributeJobRequest(const JobPtr& pJob, bool bAtHead);
    int StartBatch(const std::string& strBatchNo, const std::string& strPath,
                   const std::string& strKind, const std::string& strWorkText) override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int CountReadyJobs(const std::string& strWorker) override;
    bool AssignJobToWorker(CGLElement* pWorker, const JobPtr& pJob) override;
    virtual bool AssignJobsToWorker(CGLElement* pWorker, CJobList& jobs);
    JobPtr MergeJobRequests(const CJobList& jobs);
    void RequestNextJob(CGLElement* pWorker) override;
    void GiveHeldJob(CGLElement* pWorker) override;
    bool GiveOwnJob(CGLElement* pWorker) override;
    void BeforeNextJobModes() override;
    void ReportReturnHome(CGLElement* pWorker) override;
    // The next job the worker holds, taken off its held jobs (chosen from the queue first when
    // it holds none); none when nothing is left.
    JobPtr TakeHeldJob(CGLElement* pWorker);

    // ---- Sub-command sections and record variables ----
    virtual bool IsSectionLine(std::string& strLine);
    virtual void SplitSubcommandSections(const CTextList& lines);
    virtual bool HasNoSubcommands();
    virtual bool ReadSectionedCommandFile(const std::string& strFile, CTextList& commands,
                                          CTextList& extra, int nList);
    // Picking records are appended in record order, delivery records put at the head.
    virtual void CollectPickingInfo(const CRowList& records, CObList& out);
    virtual void CollectDeliverInfo(const CRowList& records, CObList& out);
    // The flags say which of the four lists a worker variable has taken over.
    struct SGiven
    {
        bool bPicking = false, bDeliver = false, bRecord = false, bRecordList = false;
    };
    virtual bool ExpandSubcommandLine(const std::string& strLine, const CRowList& jobRecords,
                                      const CStringArray* pRecord, CObList& picking,
                                      CObList& deliver, CGLElement* pWorker, SGiven& given,
                                      const CRowList& oneRecord);
    virtual void ExpandSubcommandSection(int n, const CRowList& jobRecords,
                                         const CStringArray* pRecord, CGLElement* pWorker);
    virtual void ExpandSubcommandSectionWith(int n, const CRowList& jobRecords,
                                             const CStringArray* pRecord, CObList& picking,
                                             CObList& deliver, CGLElement* pWorker);
    virtual void ExpandSubcommandSectionQuiet(int n, const CRowList& jobRecords,
                                              const CStringArray* pRecord, CObList& picking,
                                              CObList& deliver, CGLElement* pWorker);
    void ExpandSectionForEachRecord(const CRowList& jobRecords, int n, CGLElement* pWorker);
    void ExpandSectionForEachRecordQuiet(const CRowList& jobRecords, int n, CGLElement* pWorker);
    // Both of the above: each record its own step, its picking and delivery records, and the
    // section expanded with them (quietly: no instruction lines kept for a multi-job).
    void ExpandSectionPerRecord(const CRowList& jobRecords, int n, CGLElement* pWorker,
                                bool bQuiet);
    void SetCurrentRecordFields(const CStringArray* pRecord);
    static void CopyLineList(CTextList& to, const CTextList& from);
    void ReportPickingComplete(const std::string& strStation, const std::string& strContainer,
                               const std::string& strJobKey) override;

    // ---- Areas, batch files, job count, resume and the sub-command file ----
    virtual void GetPickingAreaNumbers(CTextList& list);
    virtual void ReportBunkiComplete(const std::string& strKey);
    CGLElement* FindFeedingRouter();
    int ReleaseBatchFile(const std::string& strPath) override;
    int GetJobCount() override;
    void ResumeWorker(CGLElement* pWorker) override;
    // Asks first (string 489); on OK empties the sections and their parameter rows and answers
    // true.
    virtual bool ClearSubcommands();
    // Empties the sections without asking (the confirmed part of ClearSubcommands).
    void EmptySubcommands();
    void LoadRunData() override; // the reset of the data files: empty and rename
    void CollectCommandFileNames(int n, const std::string& strName) override;
    int IsFirstJobRecordRequest();

    // ---- Properties ----
    virtual int GetMultiJobCount() { return m_nMultiJobCount; }
    virtual void SetMultiJobCount(int n) { m_nMultiJobCount = n; }
    virtual int GetTimeOut() { return m_bTimeOut; }
    virtual void SetTimeOut(int b) { m_bTimeOut = b; }
    virtual int GetSortByLocation() { return m_nSortByLocation; }
    virtual void SetSortByLocation(int n) { m_nSortByLocation = n; }
    virtual int GetSaveMultiAreaEnable() { return m_nSaveMultiAreaEnable; }
    virtual void SetSaveMultiAreaEnable(int n) { m_nSaveMultiAreaEnable = n; }

    // ---- Picking pattern fields ----
    // The pattern's named settings as its record keeps them: the first four modes are the
    // order mode, the request kind and the two area filters; the fifth and sixth the group
    // filter and its 1-based column; the first flag asks for multi-job hand-outs and the
    // second keeps arrivals (a repeating pattern).
    static int OrderMode(const CPickingPatternInfo& p);
    static int RequestKind(const CPickingPatternInfo& p);
    static int AreaFilter1(const CPickingPatternInfo& p);
    static int AreaFilter2(const CPickingPatternInfo& p);
    static int GroupFilter(const CPickingPatternInfo& p);
    static int GroupColumn(const CPickingPatternInfo& p);
    static int MultiJob(const CPickingPatternInfo& p);
    static int TracksArrivals(const CPickingPatternInfo& p);
    // The pattern's order mode and request kind are 0 and 2: requests wait until every
    // container of their job key has arrived.
    bool PatternConsolidates() const;
    bool PatternTracksArrivals() const;
    // Consolidation of container arrivals applies: area F4 or F5 without a pattern, or a
    // consolidating pattern.
    bool UsesConsolidation() const;

    // ---- Record fields ----
    // Field i of a record through the column map; empty beyond the row's end or for a bad
    // index.
    const std::string& Field(const CStringArray& row, int nField) const;
    static const std::string& Column(const CStringArray& row, int nColumn);
    // The column of field i, -1 for an index outside the map.
    int ColumnOf(int nField) const;

    // ---- Accessors (the tests and the commands read them) ----
    CBatchFileReader& GetJobData() { return m_rdJobData; }
    CBatchFileReader& GetPickingAreaTable() { return m_rdPickingArea; }
    CBatchFileReader& GetPickingTimeTable() { return m_rdPickingTime; }
    CBatchFileReader& GetKenpinKonpouTimeTable() { return m_rdKenpinKonpouTime; }
    CBatchFileReader& GetHojyuuTimeTable() { return m_rdHojyuuTime; }
    CBatchFileReader& GetPickingLocationTable() { return m_rdPickingLocation; }
    CBatchFileReader& GetSorterData() { return m_rdSorterData; }
    CTimer& GetHandOutTimer() { return m_tmHandOut; }
    CTextList& GetPendingJobKeys() { return m_lstPendingJobKeys; }
    CTextList& GetAreaKeys() { return m_lstAreaKeys; }
    CStringToStringListJMTable& GetKeyToJobs() { return *m_tblKeyToJobs; }
    CStringToStringListJMTable& GetJobToKeys() { return *m_tblJobToKeys; }
    CStringToStringListJMTable& GetKeyToJobsDone() { return *m_tblKeyToJobsDone; }
    CStringToStringListJMTable& GetArrivedKeys() { return *m_tblArrivedKeys; }
    CJobList& GetWaitingRequests() { return m_lstWaitingRequests; }
    CJobList& GetHeldRequests() { return m_lstHeldRequests; }
    CJobList& GetPackRequests() { return m_lstPackRequests; }
    CJobList& GetShortageRecords() { return m_lstShortageRecords; }
    CTextList& GetSection(int n) { return m_alstSubcommand[static_cast<std::size_t>(n)]; }
    const std::string& GetSectionName(int n) const
    {
        return m_astrSubcommandName[static_cast<std::size_t>(n)];
    }
    int UsesPickingInfo(int n) const { return m_abUsesPickingInfo[static_cast<std::size_t>(n)]; }
    int UsesDeliverInfo(int n) const { return m_abUsesDeliverInfo[static_cast<std::size_t>(n)]; }
    int UsesRecordList(int n) const { return m_abUsesRecordList[static_cast<std::size_t>(n)]; }
    const std::string& GetSubcommandFile() const { return m_strSubcommandFile; }
    void SetSubcommandFile(const std::string& s) { m_strSubcommandFile = s; }
    const CColumnMap& GetColumnMap() const { return m_anColumn; }
    void SetColumnMap(const CColumnMap& map) { m_anColumn = map; }
    CTextList& GetExtraLines() { return m_lstExtraLines; }
    int GetStepNo() const { return m_nStepNo; }
    void SetStepNo(int n) { m_nStepNo = n; }
    int IsSorterDataPresent() const { return m_bSorterDataPresent; }
    int IsContinuousMode() const { return m_bContinuousMode; }
    int IsPatternMultiJob() const { return m_bPatternMultiJob; }
    const std::string& GetPickingAreaFile() const { return m_strPickingAreaFile; }
    const std::string& GetPickingTimeFile() const { return m_strPickingTimeFile; }
    const std::string& GetKenpinKonpouTimeFile() const { return m_strKenpinKonpouTimeFile; }
    const std::string& GetHojyuuTimeFile() const { return m_strHojyuuTimeFile; }
    const std::string& GetPickingLocationFile() const { return m_strPickingLocationFile; }
    int IsPickingLocationLoaded() const { return m_bPickingLocationLoaded; }
    int GetShowMark(int n) const
    {
        const int marks[4] = {m_bShowMark0, m_bShowMark1, m_bShowMark2, m_bShowMark3};
        return n >= 0 && n < 4 ? marks[n] : 0;
    }
    void SetShowMark0(int b) { m_bShowMark0 = b; }
    // Settings that only the record sets.
    void SetJobKeySource(int n) { m_nJobKeySource = n; }
    void SetSortRows(int b) { m_bSortRows = b; }
    void SetContinuousCount(int n) { m_nContinuousCount = n; }
    int GetContinuousCount() const { return m_nContinuousCount; }
    void SetUsePickingAreaTable(int b) { m_bUsePickingAreaTable = b; }
    void SetTakeArrivingKey(int b) { m_bTakeArrivingKey = b; }
    void SetWaitForSorterData(int b) { m_bWaitForSorterData = b; }
    void SetShortagePicking(int b) { m_bShortagePicking = b; }
    void SetSorterSettings(int nOrder, int nMode, int nUnit)
    {
        m_nSorterOrder = nOrder;
        m_nSorterMode = nMode;
        m_nSorterUnit = nUnit;
    }
    // The version the next store writes (older forms for the tests that read them).
    void SetPickingRecordVersion(int n) { m_nPickingRecordVersion = n; }

    // ---- Picking pattern, sorter data and allocation ----
    virtual void SetSorterData(const std::vector<CMessage*>& rows, const std::string& strBatch);
    // Hands the pending lines to the worker with a copy of the manager's pattern (or none).
    virtual void PassPendingLinesWithPattern(CGLElement* pWorker);
    void SetPickingPattern(const CPickingPatternInfo& pattern);
    bool ReadPatternJobFile(const std::string& strPath);
    bool ReadPatternRows(const std::string& strPath, int nKeyColumn);
    void CopyTakenKeys(CTextList& keys);
    void AllocateArrivingLoad(const JobPtr& pRequest);
    void DispatchPackRequests();
    void FillShortageLocations(CJobInfo& job);
    void ReleaseHeldRequests(const std::string& strJobKey);
    bool TakeBatchIDFromRecord();

    // ---- Picking job instruction lists ----
    bool BuildPickingJobText(CGLElement* pWorker, const std::string& strKey, CJobInfo& job);
    void BuildRecordJobText(CGLElement* pWorker, const CRowList& records, const std::string& strKey,
                            CJobInfo& job);
    void BuildOriconJobText(CGLElement* pWorker, const CRowList& records,
                            const CTextList& containers, CJobInfo& job);
    void SortRowsByLocation(CRowList& rows);

protected:
    // Frees the objects of the manager's lists and empties them.
    void DropOwnedLists();
    // The multi-job or single hand-out of the step; false when nothing was given. A worker that
    // got nothing goes back to the manager when asked.
    bool HandOutToWorker(CGLElement* pWorker, int nReady, bool bReturnOnFailure = true);
    static void ClearLeaveMark(CGLElement* pWorker);
    // A job dropped for want of an instruction list is traced: it must not vanish unseen.
    void TraceDroppedJob(const CJobInfo& job);
    void TraceRequest(const std::string& strRequester);
    bool IsParked();
    void ResetHandOutTimerWhenIdle();
    // The first job of the queue, or of the jobs the manager may take; none when none.
    JobPtr PeekFirstJob();
    void SetAssignValues(CGLElement* pWorker, CJobInfo& job);
    void AppendForeignWorkerLines(CGLElement* pWorker);
    void SerializeJobList(CArchive& ar, CJobList& list);
    std::string JobKeyOf(const CJobInfo& job);
    CGLElement* FindNamedElement(const std::string& strName);

    // ---- Settings and run state, in the order of the record ----
    // Key of a picking job: 0 the barcode of the job's load, otherwise its second order key.
    int m_nJobKeySource = 0;

    // Container arrivals of a repeating pattern
    // job key -> container keys that have arrived
    std::unique_ptr<CStringToStringListJMTable> m_tblArrivedKeys;
    CJobList m_lstHeldRequests; // requests held until their job key is complete
    CTextList m_lstTakenKeys;   // job keys already handed out

    // Column map and picking pattern
    CColumnMap m_anColumn{};
    std::unique_ptr<CPickingPatternInfo> m_pPickingPattern; // owned, or none

    // Job keys and container keys of the current job data
    CTextList m_lstAreaKeys; // area F3: job keys of the file
    // container key -> job keys holding it
    std::unique_ptr<CStringToStringListJMTable> m_tblKeyToJobs;
    // job key -> container keys not yet arrived
    std::unique_ptr<CStringToStringListJMTable> m_tblJobToKeys;
    // container key -> job keys whose picking is not yet reported complete
    std::unique_ptr<CStringToStringListJMTable> m_tblKeyToJobsDone;
    CTextList m_lstPendingJobKeys; // job keys not yet handed out

    // Tables and their files
    std::string m_strPickingAreaFile = "PickingArea.dat";
    CBatchFileReader m_rdJobData;     // job data of the current batch file
    CBatchFileReader m_rdPickingArea; // area code -> the areas also served
    std::string m_strPickingTimeFile = "pickingtime.dat";
    std::string m_strKenpinKonpouTimeFile = "kenpinkonpoutime.dat";
    std::string m_strHojyuuTimeFile = "hojyuutime.dat";
    std::string m_strPickingLocationFile = "pickinglocation.dat";
    CBatchFileReader m_rdPickingTime, m_rdKenpinKonpouTime, m_rdHojyuuTime;
    CBatchFileReader m_rdPickingLocation; // product code (column 3) -> location
    int m_bPickingLocationLoaded = 0;

    // Hand-out of several jobs to one worker
    CTimer m_tmHandOut; // wait limit while jobs are collected, restarted per queued request
    int m_bSortRows = 0;
    int m_nClassVersion = PICKING_HOJYUU_VERSION;
    int m_nSortByLocation = 0; // property only
    float m_fCollectTime = 10.0f;
    int m_bTimeOut = 1; // property only
    int m_nMultiJobCount = 3;
    int m_nContinuousCount = 1;
    int m_bContinuousMode = 0;
    int m_bPatternMultiJob = 0;
    int m_bUsePickingAreaTable = 0;
    int m_nSaveMultiAreaEnable = 0; // property only, not stored
    CTextList m_lstExtraLines;      // instruction lines kept over a multi-job hand-out

    // Sub-command sections
    std::array<CTextList, SECTION_COUNT> m_alstSubcommand;
    CTextList m_lstSubcommandSpare;
    std::string m_strSubcommandFile = "JobSubcommands.dat";
    std::array<std::string, SECTION_COUNT> m_astrSubcommandName;
    std::array<int, SECTION_COUNT> m_abUsesPickingInfo{};
    std::array<int, SECTION_COUNT> m_abUsesDeliverInfo{};
    std::array<int, SECTION_COUNT> m_abUsesRecordList{};
    int m_nStepNo = 0; // numbers the @@ list variables of an instruction list

    // Requests kept until the batch starts or sorter data arrive
    CJobList m_lstWaitingRequests;
    int m_bTakeArrivingKey = 0;

    // Sorter data, allocation and shortage picking
    CBatchFileReader m_rdSorterData;
    int m_bSorterDataPresent = 0;
    int m_bWaitForSorterData = 0;
    int m_bShortagePicking = 0;
    CJobList m_lstShortageRecords; // open consolidation units, detail type 4
    CJobList m_lstPackRequests;    // jobs waiting for their pack station
    // The pack station, unit station and load of a waiting pack request, found once when it is
    // first offered and kept while it waits; a deleted one is forgotten and found again.
    struct SPackTargets
    {
        JobPtr pJob; // held, so no later request can take its address while this is kept
        CGLElement* pStation = nullptr;
        CGLElement* pUnitStation = nullptr;
        CGLElement* pLoad = nullptr;
    };
    std::vector<SPackTargets> m_PackTargets;
    int m_nSorterOrder = 0, m_nSorterMode = 0, m_nSorterUnit = 2;
    int m_bDetailType4 = 0;

    int m_nPickingRecordVersion = PICKING_HOJYUU_VERSION; // not stored

    // ---- Picking job lists, pattern texts and sorter allocation: further operations ----
public:
    using CRowGroups = std::vector<CRowList>; // lists of records, the records not owned
    // The columns a pattern section's keys read (-1: empty everywhere) and how they compare;
    // a key whose code names no column is not set.
    struct SSectionKeys
    {
        bool bKey1 = false, bKey2 = false;
        int nColumn1 = -1, nColumn2 = -1;
        bool bNumeric1 = false, bNumeric2 = false;
    };

    // Picking job lists
    // The rows of the job key whose area (the first two characters of the location, 01 and
    // up) is a slot of the cart and one of the manager's own, with their container keys.
    bool SelectStationRows(const std::string& strJobKey, const std::string& strSlots,
                           CRowList& rows, CTextList& containers);
    // The sum of a raw column over the rows of a container ("*": every row).
    static double SumColumnForKey(const CRowList& rows, int nColumn, const std::string& strKey);
    static void FilterRowsWithColumn(const CRowList& rows, int nColumn, CRowList& out);
    bool TakeNextJobKey(CRowList& rows, const std::string& strKey, CTextList& pending,
                        bool bTakeHead, int nUnused, CJobInfo& job);
    bool CollectKeysForWorker(CTextList& pending, bool bTakeHead, int nUnused,
                              const CRowList& records, CTextList& keys, CRowList& recordsOut);

    // Pattern texts
    bool BuildPatternJobText(CGLElement* pWorker, const std::string& strKey, CJobInfo& job);
    void BuildSectionTexts(CGLElement* pWorker, const CRowList& records, const std::string& strKey,
                           const CPickingPatternInfo& pattern);
    static SSectionKeys SectionKeysOf(const CPickingPatternSectionInfo& d,
                                      const CPickingPatternInfo& p);
    // Each step answers false when it is left out (keys that name no column); the sort keeps
    // no record for an unknown key code.
    bool SortRecordsByKeys(const CRowList& records, const CPickingPatternSectionInfo& d,
                           const SSectionKeys& keys, CRowList& out);
    static void InsertRecordSorted(CRowList& list, CStringArray* pRecord, const SSectionKeys& keys);
    static bool KeyLess(const std::string& a, const std::string& b, bool bNumeric);
    static bool KeyEqual(const std::string& a, const std::string& b, bool bNumeric);
    static void FilterRecords(const CRowList& records, int nMode, const CPickingPatternInfo& p,
                              CRowList& out);
    static bool IsDuplicateRecord(const CRowList& kept, const CStringArray& record);
    static bool ThinRecords(const CRowList& records, int nMode, const SSectionKeys& keys,
                            CRowList& out);
    static bool GroupRecords(const CRowList& records, const CPickingPatternSectionInfo& d,
                             const SSectionKeys& keys, const CPickingPatternInfo& p,
                             CRowGroups& groups);
    static void GroupByColumn(const CRowList& records, int nColumn, CRowGroups& groups);
    static void GroupByColumnPerKey(const CRowList& records, int nColumn, const SSectionKeys& keys,
                                    CRowGroups& groups);
    static void GroupByColumnPerKeys(const CRowList& records, int nColumn, const SSectionKeys& keys,
                                     CRowGroups& groups);
    void ExpandSectionForRecords(int n, int bPicking, int bDeliver, const CRowGroups& groups,
                                 bool bGrouped, CGLElement* pWorker);
    void ExpandSectionLines(int n, const CRowList& sectionRecords, const CStringArray* pRecord,
                            CObList& picking, CObList& deliver, const CRowList& recordList,
                            CGLElement* pWorker);

    // Sorter data and allocation
    void MergeSingleRows();
    CGLElement* FindTargetForJob(int nConnection, const CJobInfo& job);
    CGLElement* FindPackStation(const CJobInfo& job);
    CGLElement* FindPackUnitStation(const CJobInfo& job);
    JobPtr FindOpenConsolidatedJob(const std::string& strCode);
    void MergeOriconJobs(CJobList& jobs);
    void FillShortageLocation(CStringArray& row);
    // Taking pieces for one sorter row: the pieces taken; the allocated count and the pieces
    // still to allocate change.
    static int TakePieces(int nRequired, int& nAllocated, int& nRemaining);

protected:
    // One arriving load being allocated: its request and bar code, the jobs made so far, the
    // next sequence number and whether a consolidated row took pieces.
    struct SAllocation
    {
        const CJobInfo* pRequest = nullptr;
        std::string strBarCode;
        CJobList jobs;
        int nSequence = 1;
        bool bConsolidated = false;
    };
    void AllocateContainer(SAllocation& a, int nForm, CGLPalletOfBara& container);
    void AllocateProduct(SAllocation& a, int nForm, const std::string& strCode, int nPieces);
    void AllocateSingleRows(SAllocation& a, int nForm, const std::string& strCode, int& r);
    void AllocateConsolidatedRows(SAllocation& a, int nForm, const std::string& strCode, int& r);
    void MakeSingleJob(SAllocation& a, int nForm, const std::string& strCode, int nPieces);
    void MakeConsolidatedJobs(SAllocation& a, int nForm, const std::string& strCode, int t, int k,
                              int m);
    CStringArray* MakeAllocationRow(SAllocation& a, int nForm, const std::string& strCode,
                                    int nPieces);
    void SetRecordField(CStringArray& row, int nField, const std::string& strText);
    bool RemoveSorterRow(const std::string& strCode, CStringArray* pRow);
    void DispatchNewJobs(CJobList& jobs);
    void FileAllocatedJob(const JobPtr& pJob);
    bool OfferPackRequest(const JobPtr& pJob);
    SPackTargets& PackTargetsOf(const JobPtr& pJob);
    void ForgetPackTargets(const JobPtr& pJob);
    static void SetAreaFilters(CPickingPatternInfo& p, int nOn);
    static void SetGroupFilter(CPickingPatternInfo& p, int nOn);
    void TakeKeyFromHead(CTextList& pending, std::string& strKey);
    void RequestOwnJob(); // a request of the manager to itself, as an F2 job file makes
    void ExpandByLocation(int n, const CRowList& records, CGLElement* pWorker);
    void ExpandByContainer(int n, const CRowList& records, bool bQuiet, CGLElement* pWorker);
};

// Document command 33662 on a selected picking-and-replenishment manager.
void RegisterPickingHojyuuCommands();
