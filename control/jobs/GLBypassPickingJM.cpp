// The bypass picking job manager: defaults, record, properties, type defaults, the intake of
// requests and job data, the step and the single and multi-job hand-outs.
#include "control/jobs/GLBypassPickingJM.h"

#include "control/GLBatchOperator.h"
#include "data/JobRecords.h"
#include "devices/RegisterAllClasses.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "kernel/LogText.h"
#include "kernel/TextFunctions.h"
#include "platform/Archive.h"
#include "platform/ObList.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>

#include "platform/Safeguards.h"

// Queues picking jobs and gives them to workers, singly or as a set for one tour. Jobs enter as
// requests or, in direct batch mode, one per picking list of the job data file; they leave when
// TransferStep finds a worker or a worker reports through ReportReturnHome. CountReadyJobs decides
// how many may go and can also change m_bMultiJob, so it has to run before that flag is read. The
// assign methods then find each job's list, select the rows of this manager's areas from
// m_rdJobData and build the worker's command lines from them.
IMPLEMENT_SERIAL(CDigitalPickingSystem, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CGLBypassPickingJM, CGLJobManager, VERSIONABLE_SCHEMA | 1)

namespace
{
// Versions of the bypass picking manager's own record.
enum : int
{
    BYPASS_V1 = 1,           // an old picking system record only
    BYPASS_V2_HAND_OUT = 2,  // + hand-out timer, sorting, time-out, multiple jobs
    BYPASS_V3_AREA_FILE = 3, // + picking area file, direct batch mode; a second old record
    BYPASS_V4_TABLES = 4,    // + picking area and job data tables; the old records gone
};
// Serialize gates its sections by the enum but loads with the header's constant. A version added
// in only one of the two places stops the build here.
static_assert(static_cast<int>(BYPASS_V4_TABLES) ==
              static_cast<int>(CGLBypassPickingJM::BYPASS_PICKING_VERSION));

const char* const SECTION = "Picking TM";
const char* const WORKER_SECTION = "Picking TM Worker";
const char* const kDefaultAreaFile = "PickingArea.dat";
const std::string kEmpty;
constexpr double kHandOutLimit = 10.0; // s
} // namespace

void RegisterBypassPickingClasses(CRuntimeRegistry& reg)
{
    reg.Add<CDigitalPickingSystem>();
    reg.Add<CGLBypassPickingJM>();
}

// ---- The record of the first versions ----

CDigitalPickingSystem::~CDigitalPickingSystem()
{
    // The map owns the object trees it holds, so they go with this object.
    DeleteMapObjectTrees(m_Map);
}

void CDigitalPickingSystem::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_nValue;
    else
    {
        ar >> m_nValue;
        // Trees from an earlier load are deleted before the map is filled again, or nothing would
        // free them. The value precedes the map in both directions.
        DeleteMapObjectTrees(m_Map);
    }
    SerializeOwnedMap(ar, m_Map);
}

// ---- Defaults ----

CGLBypassPickingJM::CGLBypassPickingJM()
{
    // The qualified call names this class's version outright: during construction a virtual call
    // would not reach a derived class's override anyway.
    CGLBypassPickingJM::InitializeElement();
}

void CGLBypassPickingJM::InitializeElement()
{
    // The base manager's constructor has set its defaults; they are not set again here.
    m_nClassVersion = BYPASS_PICKING_VERSION;
    m_strBatchKind = "D4";
    m_strJobType = "1";
    m_strJobProcess = "13";
    m_nManForm = 0;
    m_strJobArea = "99";
    m_bSortRows = 0;
    m_nSortByLocation = 0;
    m_bMultiJob = 0;
    m_nMultiJobCount = 3;
    m_bStartTimerPerJob = 1;
    m_fTimeOut = 10.0f;
    m_tmHandOut.SetLimit(kHandOutLimit);
    m_bUsePickingAreaTable = 0;
    m_bDirectBatchMode = 0;
    m_strPickingAreaFile = kDefaultAreaFile;
    m_rdJobData.Clear();
    m_rdPickingArea.Clear();
    SetSize(0.8f, 1.0f, 1.3f); // length, width, height
    SetColor2(0.4f, 0.1f, 0.8f);
    SetColor3(0.1f, 0.2f, 0.5f);
    m_strEmployeeCode = "EmployeeCode";
    // Comes last, so that stored type defaults can replace the built-in values set above instead
    // of being overwritten by them.
    LoadTypeDefaults(this);
}

int CGLBypassPickingJM::ResetForRun()
{
    CGLJobManager::ResetForRun();
    // Rows of the previous run must not be offered to new jobs. The picking area table is left
    // alone, since it describes the model and not the run.
    m_rdJobData.Clear();
    return 1;
}

void CGLBypassPickingJM::ResetBatchState()
{
    CGLJobManager::ResetBatchState();
    m_rdJobData.Clear();
}

void CGLBypassPickingJM::LoadRunData()
{
    // The table comes only with the model; no file format for it is known, so none is read.
    m_rdPickingArea.Clear();
    // With this flag at 0, GetPickingAreaNumbers adds nothing while the area table is in use.
    m_bShowMark0 = 0;
    m_strPickingAreaFile = kDefaultAreaFile;
}

// ---- Record ----

void CGLBypassPickingJM::Serialize(CArchive& ar)
{
    CGLJobManager::Serialize(ar);
    const bool bLoading = ar.IsLoading();
    // Loading passes the newest version this class understands and gets back the stored one;
    // storing passes the version kept in the member. The result gates every section below.
    const int nVer = ar.SerializeVersion(bLoading ? BYPASS_PICKING_VERSION : m_nBypassRecordVersion,
                                         "CGLBypassPickingJM");
    // Reads an old picking system record into a temporary whose destructor frees what was read.
    // The content is not used, but the archive has to move past it to reach the fields that
    // follow.
    auto skipOldRecord = [&ar]
    {
        CDigitalPickingSystem old;
        old.Serialize(ar);
    };
    // Versions 1 to 3 begin with an old record. A version 3 record therefore runs: old record,
    // hand-out fields, area fields, second old record; version 4 has the two tables in place of
    // both old ones.
    if (bLoading && nVer < BYPASS_V4_TABLES)
        skipOldRecord();
    if (nVer >= BYPASS_V2_HAND_OUT)
    {
        // The order of the fields in this section and the next is the stored format; swapping two
        // of them would load each into the other.
        m_tmHandOut.Serialize(ar);
        ar.Field(m_bSortRows);
        ar.Field(m_nSortByLocation);
        ar.Field(m_fTimeOut);
        ar.Field(m_bStartTimerPerJob);
        ar.Field(m_nMultiJobCount);
        ar.Field(m_bMultiJob);
    }
    if (nVer >= BYPASS_V3_AREA_FILE)
    {
        ar.Field(m_strPickingAreaFile);
        ar.Field(m_bDirectBatchMode);
        ar.Field(m_bUsePickingAreaTable);
        ar.Field(m_nReserved);
    }
    // Only version 3 has this second old record, and it stands after the area fields, so it cannot
    // be skipped together with the first.
    if (bLoading && nVer == BYPASS_V3_AREA_FILE)
        skipOldRecord();
    if (nVer >= BYPASS_V4_TABLES)
    {
        // Emptied before reading, so that rows already in memory do not mix with the loaded ones.
        if (bLoading)
        {
            m_rdPickingArea.Clear();
            m_rdJobData.Clear();
        }
        m_rdPickingArea.Serialize(ar);
        m_rdJobData.Serialize(ar);
    }
    if (bLoading && ar.m_pElementDocument != nullptr)
        m_pDocument = ar.m_pElementDocument;
    m_nClassVersion = BYPASS_PICKING_VERSION;
}

// ---- Properties and type defaults ----

void CGLBypassPickingJM::AddClassProperties(CPropertyList& list)
{
    // The base fills the list first, because the two removals below act on entries that are
    // already in it.
    CGLJobManager::AddClassProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    using B = CGLBypassPickingJM;
    using M = CGLJobManager;
    AddIntProperty(list, "Form", &M::GetManForm, &M::SetManForm);
    AddStringProperty(list, "EmployeeCode", &M::GetEmployeeCode, &M::SetEmployeeCode);
    AddStringProperty(list, "JobFileName1", &M::GetJobFileName1, &M::SetJobFileName1);
    AddStringProperty(list, "JobFileName2", &M::GetJobFileName2, &M::SetJobFileName2);
    AddStringProperty(list, "JobFileName3", &M::GetJobFileName3, &M::SetJobFileName3);
    AddStringProperty(list, "JobArea", &M::GetJobAreaText, &M::SetJobArea);
    AddStringProperty(list, "JobType", &M::GetJobType, &M::SetJobType);
    AddStringProperty(list, "JobProcess", &M::GetJobProcess, &M::SetJobProcess);
    AddBoolProperty(list, "WithCartMan", &M::GetWithCartMan, &M::SetWithCartMan);
    AddIntProperty(list, "ContinuousJobCount", &M::GetContinuousJobCount,
                   &M::SetContinuousJobCount);
    AddIntProperty(list, "CartForm", &M::GetCartForm, &M::SetCartForm);
    AddStringProperty(list, "BatchID", &M::GetBatchIDText, &M::SetBatchIDText);
    AddIntProperty(list, "MultiJobCount", &B::GetMultiJobCount, &B::SetMultiJobCount);
    AddFloatProperty(list, "TimeOut", &B::GetTimeOut, &B::SetTimeOut);
    AddIntProperty(list, "SortByLocation", &B::GetSortByLocation, &B::SetSortByLocation);
    AddIntProperty(list, "SaveMultiAreaEnable", &B::GetSaveMultiAreaEnable,
                   &B::SetSaveMultiAreaEnable);
    AddStringProperty(list, "Data1Filename", &B::GetData1Filename, &B::SetData1Filename);
}

void CGLBypassPickingJM::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    // Has to run before the additions below: "Form" is taken out here and added again further
    // down, bound to the man's form, and a later removal would take the new entry too.
    for (const char* psz : {"Speed", "BarCode", "Form"})
        RemovePropertyByName(list, psz);
    using B = CGLBypassPickingJM;
    using M = CGLJobManager;
    CPropertyList& carrier = AddPropertyGroup(list, "HansouKigu")->GetChildren();
    AddFloatProperty(carrier, "Length", &M::GetCarrierLength, &M::SetCarrierLength);
    AddFloatProperty(carrier, "Width", &M::GetCarrierWidth, &M::SetCarrierWidth);
    AddFloatProperty(carrier, "Height", &M::GetCarrierHeight, &M::SetCarrierHeight);
    AddStringProperty(list, "EmployeeCode", &M::GetEmployeeCode, &M::SetEmployeeCode);
    AddBoolProperty(list, "WithCartMan", &M::GetWithCartMan, &M::SetWithCartMan);
    AddIntProperty(list, "Form", &M::GetManForm, &M::SetManForm, "Visible");
    AddIntProperty(list, "Form2", &M::GetCartForm, &M::SetCartForm, "Form");
    AddBoolProperty(list, "DirectBatchMode", &B::GetDirectBatchMode, &B::SetDirectBatchMode);
}

// The key names form a contract with ReadTypeDefaults. A key renamed in one of the two is written
// but no longer read back, and the current value is used without notice.
void CGLBypassPickingJM::WriteTypeDefaults(const std::string& s, const std::string& f)
{
    WriteProfileBool(s, f, "DirectBatchMode", m_bDirectBatchMode != 0);
    WriteProfileFloat(s, f, "Length", m_fLength);
    WriteProfileFloat(s, f, "Height", m_fHeight);
    WriteProfileFloat(s, f, "Width", m_fWidth);
    WriteProfileFloat(s, f, "HansouKiguLength", m_fCarrierLength);
    WriteProfileFloat(s, f, "HansouKiguWidth", m_fCarrierWidth);
    WriteProfileFloat(s, f, "HansouKiguHeight", m_fCarrierHeight);
    WriteProfileColor1(s, f, this);
    WriteProfileColor2(s, f, this);
    WriteProfileColor3(s, f, this);
    WriteProfileForm(s, f, "Form_1", m_nManForm);
    WriteProfileForm(s, f, "Form_2", m_nCartForm);
    WriteProfileBool(s, f, "WithCartMan", m_bWithCartMan != 0);
}

void CGLBypassPickingJM::ReadTypeDefaults(const std::string& s, const std::string& f)
{
    using E = CGLElement;
    using B = CGLBypassPickingJM;
    using M = CGLJobManager;
    // Pointers of the base types are made here because the accessors passed with them are members
    // of CGLElement and CGLJobManager, and the pointer and member types have to agree.
    auto* pE = static_cast<E*>(this);
    SyncProfileBool(s, f, "DirectBatchMode", this, &B::SetDirectBatchMode,
                    m_bDirectBatchMode != 0); // an absent key takes the current value
    SyncProfileFloat(s, f, "Length", pE, &E::GetLength, &E::SetLength);
    SyncProfileFloat(s, f, "Height", pE, &E::GetHeight, &E::SetHeight);
    SyncProfileFloat(s, f, "Width", pE, &E::GetWidth, &E::SetWidth);
    SyncCarrierProfile(s, f);
    SyncProfileColor1(s, f, this);
    SyncProfileColor2(s, f, this);
    SyncProfileColor3(s, f, this);
    SyncProfileForm(s, f, "Form_1", static_cast<M*>(this), &M::GetManForm, &M::SetManForm);
    SyncProfileForm(s, f, "Form_2", static_cast<M*>(this), &M::GetCartForm, &M::SetCartForm);
    SyncProfileBool(s, f, "WithCartMan", static_cast<M*>(this), &M::SetWithCartMan,
                    m_bWithCartMan != 0); // an absent key takes the current value
}

void CGLBypassPickingJM::ExchangeProfileDefaults(int bWrite)
{
    // Each direction covers two sections: this class's own values under SECTION and the inherited
    // profile values under WORKER_SECTION. The two functions have to stay mirror images, or one
    // section would be saved and never read.
    ExchangeProfileSection(
        bWrite, SECTION,
        [this](const std::string& s, const std::string& f)
        {
            WriteTypeDefaults(s, f);
            WriteProfile(WORKER_SECTION, f);
        },
        [this](const std::string& s, const std::string& f)
        {
            ReadTypeDefaults(s, f);
            ReadProfile(WORKER_SECTION, f);
        });
}

// ---- Intake ----

void CGLBypassPickingJM::RequestSharedJob(const JobPtr& p, bool bAtHead)
{
    // Workers get jobs only in the step, when they report back or when they ask.
    TraceText(&LogTextReceiveJobRequest, p->m_strRequesterName, 0, 13);
    // The job is only queued. The timer started next lets a set smaller than the wanted count go
    // out once it expires.
    QueueJob(p, bAtHead);
    m_tmHandOut.Start();
}

void CGLBypassPickingJM::RequestJobRecord(const std::string& strRequester,
                                          const std::string& strText, int nCommandList,
                                          CGLElement* pLoad)
{
    auto pJob = std::make_shared<CJobInfo>(this, pLoad);
    // The command list number becomes the job's kind, which later selects the lines: 1 is a
    // picking list, 2 and 3 are other lists, and any other value produces no lines.
    pJob->m_nJobKind = nCommandList;
    pJob->m_strRequesterName = strRequester;
    pJob->m_strLocation = strText;
    // GetJobPickingListNo finds the load again by this name at hand-out, so a load that has left
    // the model by then yields no list number. Without a load the name stays empty, with the same
    // result outside direct batch mode.
    pJob->m_strLoadName = pLoad != nullptr ? pLoad->GetName() : std::string();
    TraceText(&LogTextReceiveJobRequest, strRequester, 0, 13);
    QueueJob(pJob, false);
    m_tmHandOut.Start();
}

bool CGLBypassPickingJM::ReadJobDataFile(const std::string& strPath)
{
    // Rows are grouped by their list column, which makes each key of the table one picking list. A
    // result of 0 ends the intake before any job is queued.
    if (m_rdJobData.ReadFile(strPath, COLUMN_LIST, m_pDocument) == 0)
        return false;
    // Outside direct batch mode the rows only wait here until requested jobs refer to their lists.
    // Kind "D8" goes on even when the mode was off.
    if (m_strBatchKind != "D8" && m_bDirectBatchMode != 1)
        return true;
    // Switched on for "D8" as well, because the jobs below carry no load: GetJobPickingListNo must
    // take their number from m_strListNo, which it does only in this mode.
    m_bDirectBatchMode = 1;
    for (const std::string& strKey : m_rdJobData.m_listKeys)
    {
        auto pJob = std::make_shared<CJobInfo>(this, nullptr);
        pJob->m_strRequesterName = m_strName;
        pJob->m_strLocation.clear();
        pJob->m_nJobKind = 1;
        pJob->m_strListNo = strKey;
        // Without this flag the intake does not start the timer at all.
        if (m_bStartTimerPerJob)
            m_tmHandOut.Start();
        QueueJob(pJob, false);
    }
    return true;
}

// ---- The step ----

bool CGLBypassPickingJM::PrepareStep(float fDt)
{
    m_bLighten = 0;
    ClearWaitingWorkerTexts();
    // Arrivals join the end of the waiting list before the early return below, so workers that
    // arrive before the batch starts are not held back in the arrival list.
    if (!m_ArrivingWorkerList.empty())
    {
        m_WaitingWorkerList.insert(m_WaitingWorkerList.end(), m_ArrivingWorkerList.begin(),
                                   m_ArrivingWorkerList.end());
        m_ArrivingWorkerList.clear();
    }
    // With a batch operator present nothing is handed out until the batch has started. The timer
    // does not advance either, so time before the start does not count towards the release of a
    // short set.
    if (FindBatchOperator() != nullptr && m_bStarted == 0)
        return false;
    m_tmHandOut.AddTime(fDt);
    ResumeRestedWorkers();
    return true;
}

int CGLBypassPickingJM::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (!BeginStep(fDt, nFlag, pOrigin))
        return 0;
    if (!PrepareStep(fDt))
        return 0;
    m_ReleaseTimer.AddTime(fDt);
    // Also settles m_bMultiJob for this step, which ServeWorker reads afterwards.
    if (CountReadyJobs(kEmpty) > 0)
    {
        m_bLighten = 1;
        // At most one worker is served per step; further ready jobs wait for later steps. A worker
        // that could not be served is put back in its list.
        if (CGLElement* pWorker = FindWorkerForStep())
            if (!ServeWorker(pWorker))
                ReturnWorker(pWorker, false);
        return 1;
    }
    CGLElement* pOperator = FindBatchOperator();
    // Reached only when no job is ready. The flag set below keeps the operator from being called
    // again in every idle step.
    if (pOperator != nullptr && m_bStarted != 0 && m_bBatchEndReported == 0)
    {
        if (auto* p = CachedCast<CGLBatchOperator>(pOperator))
            p->StartBatchesByNumber(m_strBatchNo, m_strJobArea, this);
        m_bBatchEndReported = 1;
    }
    RetireMarkedWorkers();
    return 1;
}

int CGLBypassPickingJM::CountReadyJobs(const std::string& /*strWorker*/)
{
    // Kind "D5" always works with sets, while the other area kinds, "D4" and "D6" to "D9", always
    // work with single jobs. For any other kind the setting stays as the user or the record left
    // it.
    if (m_strBatchKind == "D5")
        m_bMultiJob = 1;
    else if (IsAreaKind(m_strBatchKind))
        m_bMultiJob = 0;
    if (m_bMultiJob == 0)
        return CountReleasableJobs();
    const int nAvailable = CountSelectableJobs(m_ScratchJobs);
    // With a set size of 3, five selectable jobs give 3 and two give 0 while the timer runs. Once
    // it has expired those two are released as a smaller set.
    if (nAvailable >= m_nMultiJobCount)
        return m_nMultiJobCount;
    return m_tmHandOut.IsExpired() ? nAvailable : 0;
}

// ---- Hand-out ----

CGLJobManager::JobPtr CGLBypassPickingJM::TakeJobForWorker(CGLElement* pWorker)
{
    // Finds the job first and then removes it from the worker's held jobs, so the next call yields
    // another one. An entry left without jobs is erased too, so that the map keeps no empty lists.
    JobPtr pJob = PeekHeldJob(pWorker);
    if (!pJob)
        return pJob;
    const auto it = m_HeldJobs.find(pWorker);
    if (it != m_HeldJobs.end())
    {
        const auto at = std::find(it->second.begin(), it->second.end(), pJob);
        if (at != it->second.end())
            it->second.erase(at);
        if (it->second.empty())
            m_HeldJobs.erase(it);
    }
    return pJob;
}

bool CGLBypassPickingJM::HandOutSet(CGLElement* pWorker, int nCount)
{
    CJobList jobs;
    for (int i = 0; i < nCount; ++i)
    {
        // The count is an upper limit: it was taken for the queue as a whole, and this worker may
        // be given fewer jobs. The loop ends at the first one it cannot get.
        JobPtr p = TakeJobForWorker(pWorker);
        if (!p)
            break;
        jobs.push_back(std::move(p));
    }
    // A ready set of which this worker can be given no job (its job selection picks none) is
    // a failed hand-out: the worker goes back to its list instead of being in none.
    if (jobs.empty())
    {
        ReturnWorker(pWorker, false);
        return false;
    }
    if (!AssignJobsToWorker(pWorker, jobs))
    {
        ReturnWorker(pWorker, false);
        return false;
    }
    // The timer is reset only when no selectable job is left. While some remain it keeps its time,
    // so that they too can go out as a small set.
    if (CountSelectableJobs(m_ScratchJobs) == 0)
        m_tmHandOut.Reset();
    return true;
}

bool CGLBypassPickingJM::ServeWorker(CGLElement* pWorker)
{
    if (m_bMultiJob == 0)
        return AssignQueuedJob(pWorker);
    const int n = CountReadyJobs(kEmpty);
    if (n == 0)
        return true;
    return HandOutSet(pWorker, n);
}

void CGLBypassPickingJM::ReportReturnHome(CGLElement* pRequester)
{
    const std::string strName = pRequester != nullptr ? pRequester->GetName() : std::string();
    // The reporting worker itself when it is one of this manager's, not the first element of
    // its name: a namesake would be given the job, or the reporting worker left unsent.
    CGLElement* pW = pRequester != nullptr && IsConnectedAs(this, pRequester, "WorkerLink")
                         ? pRequester
                         : nullptr;
    TraceText(&LogTextReportReturnOf, strName, 0, 14);
    // Called before m_bMultiJob is read, since the count may change that flag.
    const int n = CountReadyJobs(kEmpty);
    if (pW != nullptr && n > 0)
    {
        // The result of HandOutSet is not needed here: on failure it has already returned the
        // worker itself. A failed single hand-out is dealt with by this method.
        if (m_bMultiJob != 0)
            HandOutSet(pW, n);
        else if (!ServeWorker(pW))
            ReturnWorker(pW, false);
        return;
    }
    if (pW != nullptr)
    {
        // The check keeps a worker that is already waiting from being listed twice.
        if (!Contains(m_WaitingWorkerList, pW))
            ReturnWorker(pW, false);
        return;
    }
    // What is left is a requester not linked to this manager as a worker. It is taken back only if
    // it is still in the document, is an instruction list man and names a different manager as its
    // worker link.
    if (m_pDocument == nullptr || pRequester == nullptr ||
        !m_pDocument->IsInElementList(pRequester))
        return;
    if (auto* pMan = dynamic_cast<CGLInstructionListMan*>(pRequester))
        if (pMan->GetWorkerLinkName() != m_strName)
            ReturnWorker(pMan, false);
}

void CGLBypassPickingJM::SetHandOutValues(CGLElement* pWorker, const CJobInfo& job)
{
    // A worker may be given jobs repeatedly without leaving the busy list, so it is added only
    // when absent.
    if (!Contains(m_BusyWorkerList, pWorker))
        m_BusyWorkerList.push_back(pWorker);
    // The job's values are copied into the manager's variables before command lines are built,
    // because the collecting calls below and the later refresh of system variables work on the
    // manager and not on the job.
    m_strCollectLabelNo = job.m_strListNo;
    m_strJobRequestDeviceName = job.m_strRequesterName;
    m_strLocation = job.m_strLocation;
    std::string strGroup;
    if (!job.m_strRequesterName.empty() && m_pDocument != nullptr)
        if (CGLElement* p = m_pDocument->FindElementByName(job.m_strRequesterName))
            strGroup = p->GetJobRequestGroup();
    // The group stays empty when the job has no requester, no document is set or the requester is
    // no longer found; the devices are then collected with that empty group.
    CollectTargetDevices(strGroup);
    TakeLoadTextsFromJob();
    CollectCommunicationManager();
    if (auto* pMan = dynamic_cast<CGLInstructionListMan*>(pWorker))
        pMan->SetManagerName(m_strName);
}

// Returns true whenever the job has been dealt with, even if it gave no tour and the worker was
// sent back here. False means only that the worker or the job was missing, so nothing was done.
bool CGLBypassPickingJM::AssignJobToWorker(CGLElement* pWorker, const JobPtr& pJob)
{
    if (pWorker == nullptr || !pJob)
        return false;
    m_pCurrentJob = pJob;
    SetHandOutValues(pWorker, *pJob);
    const int nList = pJob->m_nJobKind;
    if (nList == 1)
    {
        const std::string strListNo = GetJobPickingListNo(*pJob);
        if (strListNo.empty())
        {
            TraceNoPickingList(*pJob);
            ReturnWorker(pWorker, false);
            return true;
        }
        if (IsAreaKind(m_strBatchKind))
        {
            // Emptied first, so that an empty list after the build means this job has nothing to
            // pick and not that old lines were found.
            m_CommandList[0].clear();
            // A list missing from the job data, or a sub-list with no row in the areas, has
            // nothing to pick here as much as one whose rows are all elsewhere.
            if (!BuildSingleJobText(pWorker, strListNo, *pJob) || m_CommandList[0].empty())
            {
                SendBackWithoutTour(pWorker, strListNo);
                return true;
            }
        }
        else
            SetPickingListVariable(strListNo);
    }
    // Kinds outside 1 to 3 have no command list: the worker is marked busy and the variables are
    // set, but no lines are passed. The refresh comes after the picking variables are set, so that
    // it sees this job's values.
    if (nList >= 1 && nList <= 3)
    {
        RefreshSystemVariables(pWorker);
        if (AppendCommandLines(nList, true, true))
            PassPendingLines(pWorker, true);
    }
    return true;
}

void CGLBypassPickingJM::TraceNoPickingList(const CJobInfo& job)
{
    // A job whose picking list cannot be known can never be carried out: kept, it would hold
    // its worker (or, in a set, the whole queue) for good. It is done with, and the trace says
    // which one.
    std::string strText = "no picking list for the job of " + job.m_strRequesterName;
    // In direct batch mode the number comes from the job itself, so a missing load cannot be the
    // cause and is not named.
    if (m_bDirectBatchMode == 0 && !job.m_strLoadName.empty())
        strText += ": load " + job.m_strLoadName + " is not in the model";
    TraceText(strText + ".", 1, 13);
}

void CGLBypassPickingJM::SendBackWithoutTour(CGLElement* pWorker, const std::string& strLists)
{
    // Lists with no row in this manager's areas are done with nothing to pick: a worker given no
    // tour would wait for lines forever instead of taking the next list.
    TraceText("picking list " + strLists + " has nothing to pick in area " + m_strJobArea + ".", 1,
              13);
    ReturnWorker(pWorker, false);
}

// Chooses the text by batch kind: "D6" treats the number as a sub-list, "D5" builds a container
// tour for the one list, and the other area kinds get the plain area text. False means no rows
// could be looked up; true can still leave the command list empty, which the caller tests
// separately.
bool CGLBypassPickingJM::BuildSingleJobText(CGLElement* pWorker, const std::string& strListNo,
                                            const CJobInfo& job)
{
    CRowList rows;
    if (m_strBatchKind == "D6")
    {
        CNumberList numbers;
        if (!CollectSubListRows(strListNo, rows, numbers))
            return false;
        if (m_bSortRows)
            SortRowsByLocation(rows);
        BuildOriconJobText(pWorker, rows, numbers, job);
        return true;
    }
    if (!GetJobRows(rows, strListNo))
        return false;
    if (m_strBatchKind == "D5")
    {
        // A worker asking for its next job gets this one list's folding-container tour: with no
        // lines the job would be gone and the worker, busy without a tour, would never return.
        if (m_bSortRows)
            SortRowsByLocation(rows);
        BuildOriconJobText(pWorker, rows, CNumberList{strListNo}, job);
        return true;
    }
    BuildAreaJobText(pWorker, rows, strListNo);
    return true;
}

bool CGLBypassPickingJM::AssignJobsToWorker(CGLElement* pWorker, const CJobList& jobs)
{
    if (pWorker == nullptr || jobs.empty())
        return false;
    // The first job stands for the whole set: its requester, location and label fill the manager's
    // variables, and its kind decides how the set is treated.
    const JobPtr& pFirst = jobs.front();
    m_pCurrentJob = pFirst;
    SetHandOutValues(pWorker, *pFirst);
    // Sets are written for picking lists (command list 1). A set led by another list's job gives
    // the worker that job as a single job is given (a worker given nothing would stay busy for
    // good); the set's other jobs go back to the head of the queue, in their order.
    if (const int nList = pFirst->m_nJobKind; nList != 1)
    {
        // For a set J1, J2, J3 led by a job of kind 2 and a queue holding J4, the queue becomes
        // J2, J3, J4 and only J1 is carried out.
        m_JobQueue.insert(m_JobQueue.begin(), jobs.begin() + 1, jobs.end());
        if (nList == 2 || nList == 3)
        {
            RefreshSystemVariables(pWorker);
            if (AppendCommandLines(nList, true, true))
                PassPendingLines(pWorker, true);
        }
        return true;
    }
    // Rows of all lists are merged into one tour. The numbers hold only lists present in the job
    // data, while strLists also names those that were not found, so that the trace is complete.
    CRowList all;
    CNumberList numbers;
    std::string strLists; // every list of the set, for the trace of a set with nothing to pick
    bool bAnyList = false;
    for (const JobPtr& pJob : jobs)
    {
        const std::string strListNo = GetJobPickingListNo(*pJob);
        if (strListNo.empty())
        {
            // Done with on its own, so that it does not keep the set's other lists from
            // being picked.
            TraceNoPickingList(*pJob);
            continue;
        }
        bAnyList = true;
        strLists += (strLists.empty() ? "" : ",") + strListNo;
        CRowList rows;
        if (GetJobRows(rows, strListNo))
        {
            numbers.push_back(strListNo);
            all.insert(all.end(), rows.begin(), rows.end());
        }
    }
    // Not one job had a list number. Each has been traced already, so only the worker is left to
    // send back.
    if (!bAnyList)
    {
        ReturnWorker(pWorker, false);
        return true;
    }
    // Sorting happens after the merge, so the tour follows the locations across all lists instead
    // of visiting the same place once per list.
    if (m_bSortRows)
        SortRowsByLocation(all);
    if (!IsAreaKind(m_strBatchKind))
    {
        // Kinds other than "D4" to "D9" receive the rows as text in a variable. The word "NULL"
        // stands for a set without rows, as in SetPickingListVariable.
        m_strPickingList =
            all.empty() ? std::string("NULL") : FormatRows(all, PICKING_LIST_COLUMNS);
    }
    else
    {
        m_CommandList[0].clear();
        BuildOriconJobText(pWorker, all, numbers, *pFirst);
        if (m_CommandList[0].empty())
        {
            SendBackWithoutTour(pWorker, strLists);
            return true;
        }
    }
    RefreshSystemVariables(pWorker);
    if (AppendCommandLines(1, true, true))
        PassPendingLines(pWorker, true);
    return true;
}

// ---- Picking lists ----

std::string CGLBypassPickingJM::GetJobPickingListNo(const CJobInfo& job)
{
    // Besides returning the number, this sets the batch variable, and in direct batch mode the
    // list variable too. When a set is resolved job by job, the values of the last job with a
    // source remain.
    if (m_bDirectBatchMode)
    {
        m_strPickingListNo = job.m_strListNo;
        m_strBatchIDVar = job.m_strBatchID;
        return job.m_strListNo;
    }
    CGLElement* pLoad = m_pDocument != nullptr && !job.m_strLoadName.empty()
                            ? m_pDocument->FindElementByName(job.m_strLoadName)
                            : nullptr;
    if (pLoad == nullptr)
        return std::string();
    m_strBatchIDVar = pLoad->GetBatchID();
    // Outside direct batch mode the load's bar code is the picking list number, so a load without
    // one counts as having no list.
    return pLoad->GetBarCode();
}

void CGLBypassPickingJM::SetPickingListVariable(const std::string& strListNo)
{
    m_strPickingList.clear();
    // Without a current job no rows are looked up, and the variable ends as "NULL".
    if (m_pCurrentJob)
        m_strPickingList = BuildPickingListText(strListNo);
    if (m_strPickingList.empty())
        m_strPickingList = "NULL";
}

std::string CGLBypassPickingJM::BuildPickingListText(const std::string& strListNo)
{
    CRowList rows;
    // A list that is unknown and one with no row in this manager's areas both give an empty text.
    if (!GetJobRows(rows, strListNo) || rows.empty())
        return std::string();
    // Sub-lists keep the order of their first appearance. Rows with sub-lists B, A, B come out as
    // both B rows and then the A row, and sorting by location works only inside each group.
    std::vector<std::string> subLists;
    for (const CRow* pRow : rows)
    {
        // A row too short to have the column joins the group with the empty sub-list instead of
        // being read past its end.
        const std::string& s = pRow->size() > COLUMN_SUB_LIST ? (*pRow)[COLUMN_SUB_LIST] : kEmpty;
        if (std::find(subLists.begin(), subLists.end(), s) == subLists.end())
            subLists.push_back(s);
    }
    std::string strText;
    for (const std::string& s : subLists)
    {
        CRowList group;
        CollectRowsByColumn(rows, COLUMN_SUB_LIST, s, group);
        if (m_bSortRows)
            SortRowsByLocation(group);
        strText += FormatRows(group, PICKING_LIST_COLUMNS);
    }
    return strText;
}

// ---- Areas ----

bool CGLBypassPickingJM::IsOwnArea(const std::string& strArea)
{
    // Without the area table only the job area itself matches. With it, the table's group for the
    // job area lists what is served, and a job area with no group serves nothing. The first column
    // of each row is not compared.
    if (m_bUsePickingAreaTable == 0)
        return strArea == m_strJobArea;
    const auto it = m_rdPickingArea.m_mapGroups.find(m_strJobArea);
    if (it == m_rdPickingArea.m_mapGroups.end())
        return false;
    for (const CStringArray* pRow : it->second)
        if (pRow != nullptr)
            for (std::size_t i = 1; i < pRow->m_aTexts.size(); ++i)
                if (pRow->m_aTexts[i] == strArea)
                    return true;
    return false;
}

bool CGLBypassPickingJM::ServesAnyArea(const std::vector<std::string>& texts)
{
    // An empty list of texts gives false.
    return std::any_of(texts.begin(), texts.end(),
                       [this](const std::string& s) { return IsOwnArea(s); });
}

// False means the list is not in the job data; true with no rows added means it has none for this
// manager. The rows are pointers into m_rdJobData, so they must not be used after that table is
// cleared or read again. Found rows are appended to what the caller's list already holds.
bool CGLBypassPickingJM::GetJobRows(CRowList& rows, const std::string& strListNo)
{
    const auto it = m_rdJobData.m_mapGroups.find(strListNo);
    if (it == m_rdJobData.m_mapGroups.end())
        return false;
    // The end iterator covers two cases at once: the table is not in use, or it has no group for
    // the job area. In both, rows are matched against the job area text itself.
    const auto table = m_bUsePickingAreaTable ? m_rdPickingArea.m_mapGroups.find(m_strJobArea)
                                              : m_rdPickingArea.m_mapGroups.end();
    const bool bTable = table != m_rdPickingArea.m_mapGroups.end();
    for (const CStringArray* pRow : it->second)
    {
        if (pRow == nullptr)
            continue;
        const std::string strArea = AreaOf(pRow->m_aTexts);
        if (!bTable)
        {
            if (strArea == m_strJobArea)
                rows.push_back(&pRow->m_aTexts);
            continue;
        }
        // A row is taken once for every place the area table names its area.
        for (const CStringArray* pArea : table->second)
            if (pArea != nullptr)
                for (std::size_t i = 1; i < pArea->m_aTexts.size(); ++i)
                    if (pArea->m_aTexts[i] == strArea)
                        rows.push_back(&pRow->m_aTexts);
    }
    return true;
}

void CGLBypassPickingJM::GetPickingAreaNumbers(std::vector<std::string>& list)
{
    if (m_bUsePickingAreaTable)
    {
        // The areas of a named area text are not kept anywhere: without the table's own rows
        // there is nothing to add.
        if (!m_bShowMark0)
            return;
        const auto it = m_rdPickingArea.m_mapGroups.find(m_strJobArea);
        if (it != m_rdPickingArea.m_mapGroups.end())
            for (const CStringArray* pRow : it->second)
                if (pRow != nullptr)
                    for (std::size_t i = 1; i < pRow->m_aTexts.size(); ++i)
                        list.push_back(pRow->m_aTexts[i]);
        return;
    }
    // The job area is only a fallback: a list that already has entries is left unchanged, and an
    // empty area is not added.
    if (!m_strJobArea.empty() && list.empty())
        list.push_back(m_strJobArea);
}

// A location "99A01" gives area "99". A row without a location column gives an empty text.
std::string CGLBypassPickingJM::AreaOf(const CRow& row)
{
    // The first two code-page bytes: an area of one double-byte character.
    return row.size() > COLUMN_LOCATION ? CodePageLeft(row[COLUMN_LOCATION], 2) : std::string();
}

bool CGLBypassPickingJM::IsAreaKind(const std::string& strKind)
{
    // Accepts exactly "D4" to "D9": "D3" fails on the digit and "D10" on its length.
    return strKind.size() == 2 && strKind[0] == 'D' && strKind[1] >= '4' && strKind[1] <= '9';
}
