#pragma once

#include "document/DocumentClients.h"
#include "elements/CachedConnection.h"
#include "elements/GLElement.h"
#include "elements/NamedConnections.h"
#include "elements/SharedFunctions.h"
#include "kernel/TimerManager.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CGL3DSGraphic;
class CGLInstructionListMan;
class CQoremuDoc;
class CJobInfo;
class CMessage;

// The job manager: holds the job requests of a part of the installation and the pool of
// instruction-list workers that carry them out. Requesters hand it jobs; it queues them in
// priority order, hands each one to a waiting worker as an instruction list built from one of
// its four command lists, and takes the worker back when the job is done. Specialised managers
// derive from it.
//
// A job may sit in the queues of several managers at once (managers that take jobs from each
// other): the queues share it, and the manager that hands it out withdraws it from every
// queue, so no job is handed out twice and none is deleted twice.
class CGLJobManager : public CGLElement, public CJobRequestReceiver, public CRemovalClient
{
    DECLARE_SERIAL(CGLJobManager)
public:
    using JobPtr = std::shared_ptr<CJobInfo>;
    using CJobList = std::vector<JobPtr>;
    using CWorkerList = std::vector<CGLElement*>; // workers of the document, not owned

    enum : int
    {
        JOB_MANAGER_VERSION = 55,
        LARGE_PARAMETER_ROWS = 100,
        SMALL_PARAMETER_ROWS = 9,
        SYSTEM_VARIABLE_COUNT = 55,
        WAITING_FOR_WORK_MARK = 0x800, // bit of a worker's first flag word
        KEPT_ON_RESET_MARK = 256,      // bit of a carrier's first flag word
    };

    // A row made by DEFINE_PARAMETER_PROPERTY1.
    struct SParameterRow
    {
        std::string strName, strText1, strText2;
        int nInUse = 0;
        int nOwner = 0; // command list 1..4 that defined it, 0 free
    };
    // A row made by DEFINE_PARAMETER_PROPERTY2.
    struct SListParameterRow
    {
        int nSelection = 0; // 0-based
        std::vector<std::string> options;
        std::string strName, strText1;
        int nInUse = 0;
        int nOwner = 0;
    };
    // The look every worker of the manager is given.
    struct SWorkerStyle
    {
        float fSpeed = 1.1f, fTurnTime = 1.0f;
        int nCapacity = 1;
        float fForkPalletTransferSpeed = 1.1f;
        int bSmoothing = 1;
        float fSmoothingLength = 1.2f, fPickUpTime = 1.0f, fDeliverTime = 1.0f, fForkSpeed = 1.3f;
        int bRunningTurn = 1, bUsePenaltyTime = 0;
        float fForkHeight = 2.0f, fXScale = 1.0f, fYScale = 1.0f, fZScale = 1.0f;
        float fXLength = 0.0f, fYLength = 0.0f, fZLength = 0.0f, fAvoidanceLength = 0.64f;
    };

    CGLJobManager();
    ~CGLJobManager() override;
    CGLJobManager(const CGLJobManager&) = delete;
    CGLJobManager& operator=(const CGLJobManager&) = delete;

    // ---- Element ----
    void InitializeElement() override;
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void SetFloorField(int nValue) override;
    void Draw(CQoremuView* pView) const override;
    // The help lines of a selected manager, drawn in its own frame.
    void DrawHelpLines() const;
    void ShowContextMenu() override;
    int IsConnectable(int) override { return 0; } // never the target of a plain link
    int GetToolCategory() override { return 1; }  // the control connections of menu 442
    int InitializeDeviceLink() override { return 1; }
    void GetLabelPosition(float* pX, float* pZ, float* pY) override;
    bool TakesSteps() override { return true; }
    int IsConcreteClass() override { return 1; }
    CGLElement* Create() override { return nullptr; } // managers are not duplicated
    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    void SetBatchID(const std::string& strBatchID) override { m_strBatchID = strBatchID; }
    const std::string& GetBatchID() override { return m_strBatchID; }
    const std::string& GetJobRequestGroup() override { return m_strJobRequestGroup; }
    std::string GetJobArea() override { return m_strJobArea; }
    // Removes every WorkerLink worker from the document. Offered to callers; a deleted manager's
    // workers already go with it through the document's delete, inside the same undo step.
    void DeleteWorkers();
    // A manager that leaves the model for good releases its WorkerLink workers with it.
    void OnRemovedFromDocument() override;
    // Drops from the waiting and arriving lists every worker that is not among the elements.
    void PruneWorkerLists(const CElementList& elements, CElementList& removed);
    void RebuildNameMaps(const CElementList& elements,
                         const std::map<std::string, CGLElement*>& substitutes,
                         CElementList& dropped) override;

    // ---- Intake and hand-out ----
    using CGLElement::RequestJob;
    using CGLElement::RequestJobRecord;
    // The job is the receiver's from the call on.
    void RequestJob(CJobInfo* pJob, bool bAtHead) override;
    // The intake of a job whose record other managers' queues may share: a manager that takes
    // this one's jobs gets each through its own intake.
    virtual void RequestSharedJob(const JobPtr& pJob, bool bAtHead);
    // Offers the job to the managers that take jobs from this one and passes it to each that
    // takes it; true when one of them, or a taker of theirs, handed it straight to a worker.
    bool PassJobToTakers(const JobPtr& pJob, bool bAtHead);
    virtual void AddJobRequest(CJobInfo* pJob, bool bAtHead, bool bTrace);
    virtual void RequestJobRecord(const std::string& strRequester, const std::string& strText,
                                  int nCommandList, CGLElement* pLoad);
    void RequestNextJob(CGLElement* pWorker) override;
    void ReportReturnHome(CGLElement* pWorker) override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    virtual int CountReadyJobs(const std::string& strWorker);
    virtual bool AssignJobToWorker(CGLElement* pWorker, const JobPtr& pJob);
    bool BuildWorkerJob(CGLElement* pWorker, const std::string& strRequester,
                        const std::string& strText, int nCommandList);
    bool AppendCommandLines(int nList, bool bClearFirst, bool bParameterLines);
    // One command-list line as an instruction line of this manager; none when its keyword is
    // not declared or an @@ argument is unknown or unset.
    std::unique_ptr<CMessage> MakeInstructionLine(const std::string& strText);
    void PassPendingLines(CGLElement* pWorker, bool bReset);
    void DeletePendingLines();
    void PrependParameterSetLines();
    // StartBatch of the element: the batch number, its data file, its kind and a fourth text.
    virtual int StartBatch(const std::string& strBatchNo, const std::string& strPath,
                           const std::string& strKind, const std::string& strFourth);
    // The element's start of a file-driven batch is the manager's StartBatch.
    int ReceiveTextJob(const std::string& strBatchNo, const std::string& strPath,
                       const std::string& strKind, const std::string& strFourth) override
    {
        return StartBatch(strBatchNo, strPath, strKind, strFourth);
    }
    virtual void ResetBatchState()
    {
        m_bStarted = 1;
        m_bBatchEndReported = 0;
    }
    CGLElement* FindBatchOperator();
    bool FinishWorkerJobByName(const std::string& strName);
    // A worker's report that it has no job: the manager's worker of that name is released.
    int CancelJobByName(const std::string& strName) override;

    // ---- Job texts and system variables ----
    bool RefreshSystemVariables(CGLElement* pWorker);
    virtual bool FillSystemVariables(std::vector<std::string>& args);
    void CheckLineVariables(const std::vector<std::string>& args);
    virtual void CollectTargetDevices(const std::string& strGroup);
    virtual int CollectCommunicationManager();
    // Nothing in a run empties these texts: each worker job overwrites them before its lines.
    virtual void ClearTargetDeviceNames();
    bool GetJobTargetDevice(const CJobInfo* pJob, int n, std::string& strName);
    void FindTargetDevice(std::string& strName, const std::string& strConnection,
                          const std::string& strGroup);
    void TakeLoadTextsFromJob();
    // The load texts of the element of that name (its barcode, sorting code, destination and
    // its parent's barcode); emptied when there is none.
    void TakeLoadTextsFromElement(const std::string& strName);
    void TakeBoxMeasuresFromJob();
    // The measures of the element of that name; emptied when there is none.
    void TakeBoxMeasuresFromElement(const std::string& strName);
    void TakeTrueRequestDeviceName();
    const std::map<std::string, std::string>& GetSystemVariables() const
    {
        return m_SystemVariables;
    }

    // ---- Command files and job data files ----
    using CFileSet = std::set<std::string>;
    virtual bool ReadCommandFile(const std::string& strFile, std::vector<std::string>& commands,
                                 std::vector<std::string>& extra, int n, CFileSet& reading);
    // Reads command file n (1..4) by its file name into command list n; false on a failure.
    bool ReadCommandFileInto(int n);
    int ReadIncludeLine(const std::string& strLine, std::vector<std::string>& commands,
                        std::vector<std::string>& extra, int n, CFileSet& reading);
    virtual bool ReadJobDataFile(const std::string& strPath);
    virtual CJobInfo* MakeJobFromRecord(CJobInfo* pPrevious, const std::vector<std::string>& fields,
                                        std::string& strWorkText);
    // The fields of one job data record: blanks trimmed, a quoted field may hold commas and
    // loses its quotes; the record ends before its first empty field after the first.
    static std::vector<std::string> SplitJobDataRecord(const std::string& strRecord);

    // ---- Directives, parameters and comments ----
    bool HandleDefineParameterProperty(const std::string& strLine, std::vector<std::string>& extra,
                                       int nOwner);
    bool HandleDefineConnectionName(const std::string& strLine, std::vector<std::string>& extra,
                                    int nOwner);
    void DefineParameter(const std::vector<std::string>& values, const std::string& strLine,
                         int nOwner);
    void DefineListParameter(const std::vector<std::string>& values, const std::string& strLine,
                             int nOwner);
    void DefineConnectionName(const std::vector<std::string>& values, const std::string& strLine,
                              int nOwner);
    void ClearParameterRows(int nOwner);
    void ClearListParameterRows(int nOwner);
    void AppendParameterSetLines();
    void AppendListParameterSetLines();
    static std::string GetListParameterValue(const std::vector<std::string>& options, int nIndex);
    // Empties command list n with its rows, aliases and raw text, after the user agreed; true
    // when it was emptied.
    bool ClearCommandList(int n);
    bool SplitLineComment(std::string& strLine, std::vector<std::string>& commands,
                          std::vector<std::string>& extra, std::string& strComment);
    void RecordTrailingComment(const std::string& strComment,
                               const std::vector<std::string>& commands,
                               std::vector<std::string>& extra);
    virtual int ReleaseBatchFile(const std::string& strPath);
    int OnBatchStarted(const std::string& strPath) override { return ReleaseBatchFile(strPath); }
    virtual void AddJobRequestFilter(int nMode, const std::string& strValue);
    const std::vector<std::string>& GetJobRequestFilterList() const
    {
        return m_JobRequestFilterList;
    }
    int GetJobRequestFilterMode() const { return m_nJobRequestFilterMode; }
    const std::array<SParameterRow, LARGE_PARAMETER_ROWS>& GetParameterRows() const
    {
        return m_ParameterRows;
    }
    const std::array<SListParameterRow, SMALL_PARAMETER_ROWS>& GetListParameterRows() const
    {
        return m_ListParameterRows;
    }
    const std::map<std::string, std::string>& GetConnectionNameMap() const
    {
        return m_ConnectionNameMap;
    }

    // ---- Queue, choice and counts ----
    void QueueJob(const JobPtr& pJob, bool bAtHead);
    virtual void WithdrawQueuedJob(const JobPtr& pJob);
    bool AssignQueuedJob(CGLElement* pWorker);
    // The record field a "@@BFPOS_" system variable stands for; -1 for any other name.
    static int RecordFieldOfVariable(const std::string& strName);
    // What a worker asking for its next job is given: a job held for it, or one of its own from
    // the queue (false when there is none to give). A manager that hands jobs out its own way
    // overrides them; the rest of the choice (help elsewhere, going home) stays the same.
    virtual void GiveHeldJob(CGLElement* pWorker);
    virtual bool GiveOwnJob(CGLElement* pWorker);
    // Run once the asking worker is neither given a held job nor sent back for the manager's
    // worker limit, just before the next-job mode decides what becomes of it.
    virtual void BeforeNextJobModes() {}
    void SelectJobsForWorker(CGLElement* pWorker);
    JobPtr PeekHeldJob(CGLElement* pWorker);
    void DropHeldJob(CGLElement* pWorker, const JobPtr& pJob);
    void ReturnHeldJobToQueue(const JobPtr& pJob, CGLElement* pWorker);
    // Every job still held for a worker that leaves the model goes back to the head of the
    // queue, in its order: no other worker could ever be given it otherwise.
    void ReturnHeldJobsOfGoneWorker(const CGLElement* pWorker);
    bool HasHeldJobs(CGLElement* pWorker) const;
    // The jobs held for the worker, in their order; they are the worker's own and go into its
    // record when the model is saved.
    void GetHeldJobRecords(const CGLElement* pWorker, std::vector<CJobInfo*>& jobs) const;
    // The records a worker's record brought back, held for it again after those it holds.
    void AdoptHeldJobs(CGLElement* pWorker, std::vector<CJobInfo*>& jobs);
    void ReleaseWorker(CGLElement* pWorker, bool bRest);
    void ResumeRestedWorkers();
    virtual void ResumeWorker(CGLElement* pWorker);
    int CountReleasableJobs();
    int CountSelectableJobs(CJobList& list);
    int CountJobsForWorker(const std::string& strWorker, int& nCount);
    virtual int GetJobCount();
    // A worker's report that the picking of a request is done; the plain manager has nothing to
    // do with it, derived managers react.
    virtual void ReportPickingComplete(const std::string& /*strRequester*/,
                                       const std::string& /*strBarCode*/,
                                       const std::string& /*strSeriesKey*/)
    {
    }
    CGLJobManager* FindTakeSource();
    int CountTakeableJobs(CJobList& list);
    int CollectTakeableJobs(const std::string& strPattern, CJobList& list);
    // The element of the job's requester name, as the document finds it.
    CGLElement* FindRequesterOf(CJobInfo& job);
    bool FillTargetDevices(const std::string& strGroup, CJobInfo& job);
    int CountPlacementStations(int n);
    bool IsWorkerCountReached();
    bool IsWorkerLimitReached(bool bStrict);
    int GetWorkerLimit();
    int CountActiveGroups();
    void ParseWorkerLimitTable();
    bool CanWorkerHelpElsewhere(CGLElement* pWorker);
    bool DoesHelpManagerNeedWorker();
    bool NeedsHelpWithin(int nBudget, bool bCheckSelf);
    // The managers a help search has passed (with the depth at which each was passed): a
    // search of a few managers, made in every sub-step while jobs wait for a worker, keeps its
    // list in the manager that starts it rather than allocating one.
    using CVisits = std::vector<const CGLJobManager*>;
    using CVisitDepths = std::vector<std::pair<const CGLJobManager*, int>>;
    bool SearchHelpNeed(CVisits& visits, int nBudget, int nLevel);
    CGLElement* FindWorkerByChain(std::vector<std::string>& chain, CVisits& visits,
                                  const std::string& strName, bool bFlag);
    CGLElement* TakeWaitingWorkerFor(const std::string& strName);
    CGLElement* FindWorkerForStep();
    bool HasPoweredWaitingWorker();

    // ---- Sharing, selection order and target devices ----
    bool OfferJobToTakers(const JobPtr& pJob, std::vector<CGLJobManager*>& takers);
    void WithdrawJobFromTakers(const JobPtr& pJob);
    bool RemoveQueuedJob(const JobPtr& pJob);
    // Offered to callers that set a group for a whole reference chain; no run path calls it.
    virtual void SetJobRequestGroupChain(const std::string& strGroup,
                                         std::vector<CGLJobManager*> visited,
                                         const CElementList& elements);
    bool AcceptsRoutedJob();
    void CollectSelectableJobs(CJobList& list);
    bool PassesRequestFilter(const CJobInfo& job) const;
    bool KariokiAcceptsJob(const CJobInfo& job);
    bool TargetPassesCheck(int nCheck, const CJobInfo& job);
    // The queued jobs' groups in order of first appearance, each with its number of jobs; the
    // texts are those of the queued jobs.
    using CGroupCounts = std::vector<std::pair<const std::string*, int>>;
    int CountQueuedJobsByGroup(CGroupCounts& counts);
    static void OrderJobsByGroupSize(const CJobList& in, CJobList& out);
    void OrderJobsByGroupRotation(CGLElement* pWorker, const CJobList& in, CJobList& out);
    void SetWorkerLastGroup(const std::string& strWorker, const std::string& strGroup);
    std::string GetWorkerLastGroup(const std::string& strWorker);
    void RemoveWorkerLastGroup(const std::string& strWorker);
    std::string SelectTargetDevice(CGLElement* pReference, int n, const std::string& strOption);
    void RebuildConnectionNameMap();
    static bool ParseConnectionNameDirective(const std::string& strLine,
                                             std::string& strConnection);
    void RemoveListConnectionNames(int n);

    // ---- Workers: search, joining, return, pool and style ----
    CGLElement* FindWorkerForJobs(std::vector<std::string>& chain, CVisitDepths& visits,
                                  const std::string& strRequester, bool bSkipOwn, int nDepth,
                                  int nLimit);
    void ReturnWorker(CGLElement* pWorker, bool bRest);
    bool CanServeWorker(CGLElement* pWorker);
    bool JoinWorker(CGLInstructionListMan* pWorker);
    CGLElement* FindWorkerByName(const std::string& strName);
    std::string MakeNextWorkerName() { return MakeNextWorkerNameBesides(nullptr); }
    // The same, the joining worker itself left out of the walk: already linked, as a worker
    // placed by hand is, its empty code would count as a code taken.
    std::string MakeNextWorkerNameBesides(const CGLElement* pJoining);
    // Deletes every object of the list and empties it.
    static void DeleteListObjects(std::vector<CObject*>& list);
    // Deletes every record of the worker parameter list and empties it.
    void ClearWorkerParamList() { DeleteListObjects(m_WorkerParamList); }
    void SetWorkerDefaults();
    CGLInstructionListMan* CreateWorker();
    // A new worker of the manager: its name from the template, then the worker properties.
    void ApplyWorkerSettings(CGLInstructionListMan* pWorker);
    // The manager's worker properties (form, speeds, scale, colours, model, ...) copied into a
    // worker; one that runs a job keeps its name, since its job's lines and the manager's job
    // key and requester texts are filed under it.
    void ApplyWorkerProperties(CGLInstructionListMan* pWorker, bool bAssignName = false);
    // Copies of the manager's zone speed records in place of the worker's own.
    void GiveZoneSpeeds(CGLInstructionListMan* pWorker) const;
    void AssignWorkerName(CGLInstructionListMan* pWorker);
    virtual CGLElement* CreateCarrierForWorker(CGLElement* pWorker, bool bInHand, int nKind);
    CGLElement* CreateWorkerCarrier(CGLElement* pWorker);
    // A carrier of kind 0..10 with its state word given before the worker gets it; a pallet of a
    // kind outside 0..10 keeps the Form it was made with.
    CGLElement* MakeWorkerCarrier(CGLElement* pWorker, bool bInHand, int nKind, unsigned nFlags);
    bool BeginStep(float fDt, int nFlag, CGLElement* pOrigin);
    // Whether a step would find nothing to do: no job, no arriving worker, no waiting worker
    // to clear, rest or retire, no release timer running, no batch end to report and no
    // manager to take jobs from.
    bool HasNothingToDo();
    int StepInFull(float fDt);
    // A manager that had nothing to do at the start of a step rests after it: its step then
    // only looks whether anything reached it since (a job, a worker, the timer, its
    // connections, its batch state, a change of a worker it keeps) and answers as it did.
    void FallToRest(int nAnswer);
    bool StaysAtRest() const;
    void RetireMarkedWorkers();
    void ConvertOldHelpLinks();
    void SetWorkerStyle(CGLElement* pWorker);
    void CheckSameWorkerStyle(CGLElement* pWorker, int& bSameForm, int& bSameCarrier);
    void GetWorkerStyle(int& nForm, int& bWithCarrier, int& nCarrierCode);
    void CollectLinkedWorkers(bool bSkip);
    void ClearWaitingWorkerTexts();

    // ---- Worker settings as type defaults ----
    // One worker key of the profile section: its name, its kind and the setting it holds.
    struct SProfileKey
    {
        const char* pszKey;
        int nKind;
        void* pValue;
    };
    // Writes every worker key into the section of the profile file.
    virtual void WriteProfile(const std::string& strSection, const std::string& strFile);
    // Reads every worker key; a missing key is written with the current setting.
    virtual void ReadProfile(const std::string& strSection, const std::string& strFile);
    virtual std::string FormatFloat(float fValue); // "%-f"
    std::vector<SProfileKey> WorkerProfileKeys(bool bReadOrder);

    // ---- Command file names and connection text ----
    std::vector<std::string>* GetCommandList(int n);
    virtual void CollectCommandFileNames(int n, const std::string& strName);
    // Gathers the manager's data file texts into lines, each with a label "%s(%d)" (the
    // manager's name and the list number); the base manager gathers none and only marks the
    // document changed. No manager keeps a list of gathered names (nothing would read it),
    // so the picking and replenishment manager has nothing to add to this one.
    virtual void GetDataFileNames(std::vector<std::string>& lines,
                                  std::vector<std::string>& labels);
    // Opens the first command file with the desktop's program for it: only an existing,
    // non-executable regular file, never through a shell.
    void OpenFile();
    // A double click on the manager opens its first command file.
    void OnDoubleClick() override { OpenFile(); }
    // Appends the manager's connection block (its name, its workers, targets, requesters and
    // help partners), each line ended by "\n".
    void WriteConnectionInfo(std::string& strOut);

    // ---- Undo, copies, settings taken back, worker model, type defaults ----
    // The undo record is the element's with copies of the three worker lists; restoring
    // exchanges, so one record undoes and redoes.
    CElementUndoState* CreateUndoState() override;
    void SaveUndoState(CElementUndoState& state) override;
    void RestoreUndoState(CElementUndoState& state) override;
    virtual void RestoreWorkerLists(CElementUndoState& state);
    // A copy keeps only the workers that are copied with the manager.
    void UpdateChildList(const CElementList& elements) override;
    // The worker's settings become the manager's worker settings; answers the worker's form.
    virtual int CopyWorkerSettingsFrom(CGLInstructionListMan* pWorker);
    // Makes the manager's worker model from a 3DS file (an unreadable one leaves an empty model).
    virtual void LoadWorkerModel(const std::string& strFile);
    CGL3DSGraphic* GetWorkerModel() const { return m_pWorkerModel; }
    // A copy of the worker model of its own for a worker; none without a model.
    CGL3DSGraphic* CopyWorkerModel() const;
    int GetWorkerModelFlag() const { return m_bWorkerModel; }
    void SetWorkerModelFlag(int b) { m_bWorkerModel = b; }
    const std::string& GetWorkerModelFile() const { return m_strWorkerModelFile; }
    void SetWorkerModelFile(const std::string& s) { m_strWorkerModelFile = s; }
    // The worker style, its model offsets and colours are reached as whole records rather than
    // one accessor pair per value: every reader (profile, worker set-up) walks them together.
    std::array<float, 6>& GetWorkerModelOffset() { return m_fWorkerModelOffset; }
    int GetWorkerHT() const { return m_bWorkerHT; }
    void SetWorkerHT(int b) { m_bWorkerHT = b; }
    const std::array<float, 12>& GetWorkerColors() const { return m_fWorkerColor; }
    // The reset-file command: the command lists are read again from their files.
    void LoadRunData() override;
    // Marks the orders of every queued job in the document's order store; false when an update
    // failed. bAny: an order line matched.
    bool MarkQueuedJobsStatus(const std::string& strTag, const std::string& strValue, bool bSet,
                              bool& bAny);
    // A worker made by hand for this manager: it joins the manager and takes its settings.
    void AddWorker(CGLInstructionListMan* pWorker);

    // ---- Accessors ----
    const CWorkerList& GetWaitingWorkers() const { return m_WaitingWorkerList; }
    const CWorkerList& GetBusyWorkers() const { return m_BusyWorkerList; }
    const CWorkerList& GetArrivingWorkers() const { return m_ArrivingWorkerList; }
    const CJobList& GetJobQueue() const { return m_JobQueue; }
    const JobPtr& GetCurrentJob() const { return m_pCurrentJob; }
    std::size_t GetPendingLineCount() const { return m_PendingLines.size(); }
    const std::vector<std::unique_ptr<CMessage>>& GetPendingLines() const { return m_PendingLines; }
    const std::vector<std::string>& GetCommandExtraLines(int n) const
    {
        return m_CommandExtraLines[static_cast<std::size_t>(n >= 1 && n <= 4 ? n - 1 : 0)];
    }
    const std::string& GetCommandText(int n) const
    {
        return m_strCommandText[static_cast<std::size_t>(n >= 1 && n <= 4 ? n - 1 : 0)];
    }
    int IsStarted() const { return m_bStarted; }
    int IsBatchEndReported() const { return m_bBatchEndReported; }
    const std::string& GetBatchKind() const { return m_strBatchKind; }
    void SetBatchKind(const std::string& str) { m_strBatchKind = str; }
    CTimer& GetReleaseTimer() { return m_ReleaseTimer; }
    void SetReleaseControl(int nOn, int nGroupMode, int bByCount, int nJobCount)
    {
        m_bReleaseControl = nOn;
        m_nReleaseGroupMode = nGroupMode;
        m_bReleaseByCount = bByCount;
        m_nReleaseJobCount = nJobCount;
    }
    void SetRest(int bEnabled, float fSeconds)
    {
        m_bRestEnabled = bEnabled;
        m_fRestTime = fSeconds;
    }
    void SetWorkerLimitTable(const std::string& s1, const std::string& s2, const std::string& s3)
    {
        m_strAuxText = {s1, s2, s3};
    }
    void SetWorkerCounts(int nOld, int nCount, int nOption)
    {
        m_nWorkerCountOld = nOld;
        m_nWorkerCount = nCount;
        m_nWorkerOption = nOption;
    }
    int GetLimitWorkers(int i) const { return m_nLimitWorkers[static_cast<std::size_t>(i)]; }
    int GetLimitGroups(int i) const { return m_nLimitGroups[static_cast<std::size_t>(i)]; }
    void SetTargetChecks(int nFlags, int i1, int i2, int nLimit1, int nLimit2)
    {
        m_nTargetCheckFlags = nFlags;
        m_nTargetConnectIndex1 = i1;
        m_nTargetConnectIndex2 = i2;
        m_nTargetLimit1 = nLimit1;
        m_nTargetLimit2 = nLimit2;
    }
    void SetJobRequestFilterOn(int b) { m_bJobRequestFilter = b; }
    void SetJobSelectOptions(int n3, int n4)
    {
        m_nJobSelectOption3 = n3;
        m_nJobSelectOption4 = n4;
    }
    int GetRunFlags() const { return m_nRunFlags; }
    void SetReleaseOption(int n) { m_nReleaseOption = n; }
    void SetGroupReferenceName(const std::string& s) { m_strGroupReferenceName = s; }
    const std::string& GetGroupReferenceName() const { return m_strGroupReferenceName; }
    int GetNextJobMode() const { return m_nNextJobMode; }
    void SetNextJobMode(int n) { m_nNextJobMode = n; }
    int GetMaxHelpDepth() const { return m_nMaxHelpDepth; }
    void SetMaxHelpDepth(int n) { m_nMaxHelpDepth = n; }
    std::string GetEmployeeCode() { return m_strEmployeeCode; }
    void SetEmployeeCode(const std::string& s) { m_strEmployeeCode = s; }
    std::string GetJobFileName1() { return m_strJobFileName[0]; }
    void SetJobFileName1(const std::string& s) { m_strJobFileName[0] = s; }
    std::string GetJobFileName2() { return m_strJobFileName[1]; }
    void SetJobFileName2(const std::string& s) { m_strJobFileName[1] = s; }
    std::string GetJobFileName3() { return m_strJobFileName[2]; }
    void SetJobFileName3(const std::string& s) { m_strJobFileName[2] = s; }
    std::string GetJobFileName4() { return m_strJobFileName[3]; }
    void SetJobFileName4(const std::string& s) { m_strJobFileName[3] = s; }
    std::string GetJobAreaText() { return m_strJobArea; }
    void SetJobArea(const std::string& s) { m_strJobArea = s; }
    std::string GetJobType() { return m_strJobType; }
    void SetJobType(const std::string& s) { m_strJobType = s; }
    std::string GetJobProcess() { return m_strJobProcess; }
    void SetJobProcess(const std::string& s) { m_strJobProcess = s; }
    std::string GetBatchIDText() { return m_strBatchID; }
    void SetBatchIDText(const std::string& s) { m_strBatchID = s; }
    int GetWithCartMan() { return m_bWithCartMan; }
    void SetWithCartMan(int b) { m_bWithCartMan = b; }
    int GetManForm() { return m_nManForm; }
    void SetManForm(int n) { m_nManForm = n; }
    int GetCartForm() { return m_nCartForm; }
    void SetCartForm(int n) { m_nCartForm = n; }
    float GetCarrierLength() { return m_fCarrierLength; }
    void SetCarrierLength(float f) { m_fCarrierLength = f; }
    float GetCarrierWidth() { return m_fCarrierWidth; }
    void SetCarrierWidth(float f) { m_fCarrierWidth = f; }
    float GetCarrierHeight() { return m_fCarrierHeight; }
    void SetCarrierHeight(float f) { m_fCarrierHeight = f; }
    // The carrier's size keys of a manager's type defaults: length, height, width.
    void SyncCarrierProfile(const std::string& strSection, const std::string& strFile);
    int GetCartKind() const { return m_nCartKind; }
    void SetCartKind(int n) { m_nCartKind = n; }
    int GetKagoType() { return m_nKagoType; }
    void SetKagoType(int n) { m_nKagoType = n; }
    int GetContinuousJobCount() { return m_nContinuousJobCount; }
    void SetContinuousJobCount(int n) { m_nContinuousJobCount = n; }
    int GetJobSelectMode() const { return m_nJobSelectMode; }
    void SetJobSelectMode(int n) { m_nJobSelectMode = n; }
    int GetJobSelectOption1() const { return m_nJobSelectOption1; }
    void SetJobSelectOption1(int n) { m_nJobSelectOption1 = n; }
    int GetJobSelectOption2() const { return m_nJobSelectOption2; }
    void SetJobSelectOption2(int n) { m_nJobSelectOption2 = n; }
    void SetJobRequestGroup(const std::string& s) { m_strJobRequestGroup = s; }
    int GetManAutoGen() const { return m_bManAutoGen; }
    void SetManAutoGen(int b) { m_bManAutoGen = b; }
    int GetManAutoDel() const { return m_bManAutoDel; }
    void SetManAutoDel(int b) { m_bManAutoDel = b; }
    const std::string& GetWorkerNameTemplate() const { return m_strWorkerNameTemplate; }
    void SetWorkerNameTemplate(const std::string& s) { m_strWorkerNameTemplate = s; }
    SWorkerStyle& GetWorkerStyleBlock() { return m_WorkerStyle; }
    const std::string& GetLocationValue() const { return m_strLocation; }
    const std::string& GetTargetDeviceText(int n) const
    {
        return m_strTargetDeviceName[static_cast<std::size_t>(n >= 1 && n <= 8 ? n - 1 : 0)];
    }
    const std::string& GetCurrentBatchFile() const { return m_strCurrentBatchFile; }
    const std::string& GetCurrentBatchID() const { return m_strCurrentBatchID; }
    void SetCurrentBatchID(const std::string& s) { m_strCurrentBatchID = s; }
    std::string GetWorkText() const { return m_strWorkText; }
    void SetWorkText(const std::string& s) { m_strWorkText = s; }
    virtual std::string GetWorkerNote() { return m_strWorkerNote; }
    virtual void SetWorkerNote(const std::string& s) { m_strWorkerNote = s; }
    int GetWorkerEnableStreetGroup() const { return m_bWorkerEnableStreetGroup; }
    void SetWorkerEnableStreetGroup(int b) { m_bWorkerEnableStreetGroup = b; }
    int GetWorkerParamOption() const { return m_nWorkerParamOption; }
    void SetWorkerParamOption(int n) { m_nWorkerParamOption = n; }
    // The parameter records every worker copies when it is dressed; the manager owns them.
    std::vector<CObject*>& GetWorkerParamList() { return m_WorkerParamList; }
    // Whether the manager serves any text of the list (an area, say); none here.
    virtual bool TestTextList(const std::vector<std::string>& /*texts*/) { return false; }
    // A text and a number the task master keeps; a plain manager keeps neither.
    std::string GetExtraText() override { return {}; }
    void SetExtraText(const std::string& /*strText*/) override {}
    virtual std::string GetExtraNumberText() const { return "0"; }
    virtual void SetExtraNumberText(const std::string& /*strValue*/) {}
    const std::string& GetJobState() const { return m_strJobState; }
    // Gives the memory of a buffer back.
    static void FreeBuffer(std::vector<std::uint8_t>& buffer)
    {
        std::vector<std::uint8_t>().swap(buffer);
    }
    void SetCurrentBatchFile(const std::string& s) { m_strCurrentBatchFile = s; }
    std::vector<std::string>& GetBatchFileQueue() { return m_BatchFileQueue; }
    const std::string& GetBatchNoText() const { return m_strBatchNo; }
    // The version the next store writes (the current one unless an older form is wanted, as
    // the tests that read older records make them).
    void SetRecordVersion(int nVersion) { m_nRecordVersion = nVersion; }
    int GetCommandListVersion(int n) const
    {
        return m_nCommandListVersion[static_cast<std::size_t>(n >= 1 && n <= 4 ? n - 1 : 0)];
    }

protected:
    using CLineList = std::vector<std::unique_ptr<CMessage>>;

    void TraceText(const std::string& strText, int nSeverity, int nKind);
    // The text pBuild(str), built only when the trace listens: a job request or a report in a
    // step builds none otherwise.
    void TraceText(std::string (*pBuild)(const std::string&), const std::string& str, int nSeverity,
                   int nKind);
    void ResetMembers();
    void DropQueuedJobs();
    bool IsOwnWorker(const CGLElement* pWorker) const;
    static void RemoveOnce(CWorkerList& list, const CGLElement* pWorker);
    static bool Contains(const CWorkerList& list, const CGLElement* pWorker);
    static CGLJobManager* AsManager(CGLElement* pElement);
    // A time of a time table in seconds as a float. A time too large for one (a number beyond a
    // float in the file, or a time per unit times a large count) would hold a worker for good:
    // it is shown as a format error of the table's row and answers 0 like a row not there.
    float TableTime(double dTime, const std::string& strTable, const std::string& strKey);
    std::unique_ptr<CMessage> MakeLineFromArgs(const std::string& strKeyword,
                                               std::vector<std::string>& args, bool bFill);
    void GiveJobsToWorker(CGLElement* pWorker, CJobList& list, bool bGroup);
    void CollectCandidateJobs(CGLElement* pWorker, CJobList& list);
    void FilterJobsByTargetLoad(int nCheck, CJobList& list);
    void WithdrawFromQueues(const JobPtr& pJob, std::set<const CGLJobManager*>& visited);
    // nCopyList: the list of the copy record written in its place while the manager is copied.
    void SerializeWorkerList(CArchive& ar, CWorkerList& list, std::size_t nCopyList = 0);
    void SerializeJobQueue(CArchive& ar);

    // Settings and run state, in the order of the record
    int m_nTargetLimit1 = 1, m_nTargetLimit2 = 1;
    int m_nJobRequestFilterMode = 0;
    std::map<std::string, std::array<std::string, 3>> m_RequesterTextMap; // worker -> texts
    int m_nReleasedJobCount = 0;
    int m_nReleaseOption = 0;
    int m_bReleaseByCount = 0;
    int m_nReleaseJobCount = 1;
    int m_nReleaseValue = 0;
    float m_fReleaseTime = 60.0f; // s
    CTimer m_ReleaseTimer;
    int m_bReleaseControl = 0;
    int m_nContinuousJobCount = 1;
    int m_nMaxHelpDepth = 0;
    int m_nTargetCheckFlags = 8;
    int m_nTargetConnectIndex1 = 0, m_nTargetConnectIndex2 = 0;
    int m_bJobRequestFilter = 0;
    std::vector<std::string> m_JobRequestFilterList;
    int m_bCheckTargetBeforeAssign = 0;
    int m_nTargetConnectIndex3 = 1, m_nTargetConnectIndex4 = 0;
    int m_bTargetCheckResult = 0;
    std::string m_strJobRequestGroup;
    int m_nNextJobMode = 0;
    int m_nCommentLineMark = 0;
    int m_nWorkerCountOld = 0, m_nWorkerCount = 0;
    std::array<std::vector<std::string>, 4> m_CommandExtraLines;
    int m_bShowMark0 = 0, m_bShowMark1 = 0, m_bShowMark2 = 0, m_bShowMark3 = 0;
    int m_nCartKind = 0;
    int m_nKagoType = 0;
    int m_nPickingOption = 0;
    int m_nCartForm = 0;
    int m_bWithCartMan = 0;
    int m_nVersion = JOB_MANAGER_VERSION;
    int m_nRecordVersion = JOB_MANAGER_VERSION; // not stored
    int m_bBatchEndReported = 0;
    CWorkerList m_ArrivingWorkerList, m_WaitingWorkerList, m_BusyWorkerList;
    std::string m_strJobArea, m_strJobState = "0", m_strJobType, m_strJobProcess;
    std::string m_strEmployeeCode;
    std::array<std::string, 4> m_strJobFileName;
    int m_nManForm = 0;
    std::array<std::vector<std::string>, 4> m_CommandList;
    std::array<std::string, 4> m_strCommandText;
    std::map<std::string, std::string> m_SystemVariables;
    CJobList m_JobQueue;
    // The @@ value texts
    std::string m_strCommunicationManager, m_strJobRequestDeviceName;
    std::array<std::string, 8> m_strTargetDeviceName;
    std::string m_strLocation, m_strPickingListNo, m_strCollectLabelNo, m_strBarCodeText,
        m_strParentBarCode, m_strShiwakeCode, m_strDestinationText, m_strBoxLength, m_strBoxHeight,
        m_strBoxWidth, m_strMaxVolume, m_strMaxCount, m_strReserveDeviceName1,
        m_strTrueRequestDeviceName, m_strPickingList;
    JobPtr m_pCurrentJob;
    std::string m_strPickupChildLevel, m_strJobDetailType, m_strBatchIDVar, m_strRecordListVar;
    CLineList m_PendingLines;
    std::string m_strBatchFilePath, m_strBatchNo, m_strBatchID;
    int m_bStarted = 0;
    std::string m_strBatchKind;
    std::string m_strLabelInfoListVar;
    CObject* m_pLabelHome = nullptr;    // owned
    CObject* m_pLabelProduct = nullptr; // owned
    std::string m_strPickingInfoListVar, m_strDeliverInfoListVar, m_strBFRecordVar,
        m_strBFRecordDataVar;
    std::string m_strWorkText, m_strCurrentBatchID;
    std::vector<std::string> m_BatchFileQueue;
    std::string m_strCurrentBatchFile;
    std::array<SListParameterRow, SMALL_PARAMETER_ROWS> m_ListParameterRows;
    std::array<SParameterRow, LARGE_PARAMETER_ROWS> m_ParameterRows;
    std::array<std::string, 3> m_strAuxText;
    std::array<int, 3> m_nLimitWorkers{}, m_nLimitGroups{};
    float m_fRestTime = 0.0f; // s
    int m_bRestEnabled = 0;
    int m_nJobSelectMode = 0, m_nJobSelectOption1 = 0, m_nJobSelectOption2 = 0;
    int m_nReleaseGroupMode = 0;
    int m_nJobSelectOption3 = 0, m_nJobSelectOption4 = 0;
    std::map<std::string, std::string> m_WorkerJobKeyMap;
    std::string m_strLastJobKey;
    int m_nRunFlags = 0;
    std::string m_strAreaText;
    float m_fCarrierLength = 0.8f, m_fCarrierWidth = 0.8f, m_fCarrierHeight = 1.2f; // m
    std::string m_strGroupReferenceName;
    int m_bManAutoGen = 0, m_bManAutoDel = 0;
    std::string m_strWorkerNameTemplate;
    int m_bWorkerModel = 0;
    SWorkerStyle m_WorkerStyle;
    std::array<float, 6> m_fWorkerModelOffset{};
    std::string m_strWorkerModelFile = "man.3ds";
    CGL3DSGraphic* m_pWorkerModel = nullptr; // owned
    int m_bWorkerHT = 0;
    std::array<float, 12> m_fWorkerColor{};
    std::string m_strWorkerNote;
    int m_bWorkerEnableStreetGroup = 1;
    std::map<std::string, std::string> m_ConnectionNameMap;
    int m_nWorkerOption = 0;
    int m_nWorkerParamOption = 0;
    std::vector<CObject*> m_WorkerParamList; // owned
    std::array<int, 4> m_nCommandListVersion{55, 55, 55, 55};

    // Jobs given to a worker at once, handed over one by one (stored in the worker's record)
    std::map<const CGLElement*, CJobList> m_HeldJobs;
    // Scratch lists of the step and the counts: kept so that a count allocates nothing once
    // they have grown.
    CJobList m_ScratchJobs, m_ScratchJobs2, m_ScratchSelectable;
    CGroupCounts m_ScratchGroupCounts;
    std::vector<std::string> m_ScratchGroups;
    CJobList m_ScratchTakeable;
    // The visit lists of the help searches this manager starts (see CVisits).
    CVisits m_HelpNeedVisits, m_ChainVisits;
    CVisitDepths m_WorkerSearchVisits;
    // The first batch operator on ControlConnect1, sought again when the connections change.
    CCachedConnection m_BatchOperator;
    // The manager it takes jobs from (the first on TakeJobConnect) and whether it has a help
    // connection: the step asks both of every manager, sought again when the connections change.
    CCachedConnection m_TakeSource;
    // The taking manager's group pattern, compiled once: asked for every waiting job each step.
    CNamePattern m_TakePattern;
    CCachedConnectionTest m_HasHelp;

    // A running release timer with a limit may expire and change the ready count: the manager
    // then steps in full. One without a limit only counts its time, which a rest counts too.
    bool ReleaseTimerMayExpire() const
    {
        return m_ReleaseTimer.IsRunning() && m_ReleaseTimer.IsLimitSet();
    }
    // The rest of an idle manager (not stored): what it looked at when it fell to rest.
    struct SRest
    {
        bool bResting = false;
        int nAnswer = 1;
        const CQoremuDoc* pDoc = nullptr;
        std::uint64_t nWakes = 0;
        std::uint32_t nConnectionChanges = 0;
        int bStarted = 0, bBatchEndReported = 0, nReleasedJobCount = 0, bReleaseControl = 0,
            nReleaseGroupMode = 0, bReleaseByCount = 0, nReleaseJobCount = 0, bExpired = 0;
        CWorkerList waiting;
    } m_Rest;
};

// Cuts a trailing "//" comment off the line (after trimming its leading blanks); true for a
// line that is a comment as a whole.
bool StripLineComment(std::string& strLine);

// The carrier a worker pushes, coded as the manager's CartForm (-1: none that has a code);
// has-carrier 1 when it pushes a pallet, a loose-goods pallet, a picking cart or a container.
void GetWorkerCarrierStyle(CGLElement* pWorker, int& nForm, int& bHasCarrier, int& nCode);

// The add-worker command on a selected job manager and the command that saves the connection
// blocks of the job managers.
void RegisterJobManagerEditingCommands();
// The connection blocks of the job managers among the elements, in their order, each followed
// by an empty line unless its manager is the last element.
std::string ConnectionInfoText(const CElementList& elements);
