// The road of a job inside a job manager: intake, the step's hand-out, the worker's job built
// from a command list with its system variables, the worker's next-job request and its report
// home, and the start of a batch.
#include "control/GLBatchOperator.h"
#include "control/jobs/GLJobManager.h"
#include "data/JobRecords.h"
#include "document/QoremuDoc.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/SharedFunctions.h"
#include "instructions/CommandSignatures.h"
#include "kernel/DeviceMessage.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "platform/Messages.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>
#include <typeinfo>

#include "platform/Safeguards.h"

namespace
{
// A named object, not a literal, because RefreshSystemVariables stores its address in the value
// table as the text of "@@Null". It also serves as the worker name where jobs are counted for no
// particular worker.
const std::string kJobManagerIntakeEmpty;

// The 55 names in the order the refresh writes them.
const char* const kSystemVariableNames[CGLJobManager::SYSTEM_VARIABLE_COUNT] = {
    "@@ThisDeviceName",
    "@@CommunicationManager",
    "@@JobRequestDeviceName",
    "@@TargetDeviceName1",
    "@@TargetDeviceName2",
    "@@TargetDeviceName3",
    "@@TargetDeviceName4",
    "@@Location",
    "@@LabelInfoList",
    "@@PickingListNo",
    "@@CollectLabelNo",
    "@@BarCode",
    "@@ParentBarCode",
    "@@ShiwakeCode",
    "@@BoxLength",
    "@@BoxHeight",
    "@@BoxWidth",
    "@@Null",
    "@@ReserveDeviceName1",
    "@@PickingInfoList",
    "@@DeliverInfoList",
    "@@BFRecord",
    "@@BFRecordData",
    "@@TargetDeviceName5",
    "@@TargetDeviceName6",
    "@@TargetDeviceName7",
    "@@TargetDeviceName8",
    "@@TrueRequestDeviceName",
    "@@PickingList",
    "@@PickupChildLevel",
    "@@JobDetailType",
    "@@BatchID",
    "@@RecordList",
    "@@BFPOS_ID",
    "@@BFPOS_BUNKI_CODE",
    "@@BFPOS_SHIWAKE_CODE",
    "@@BFPOS_LOCATION_A",
    "@@BFPOS_RENZOKU_SAGYOU_KUBUN",
    "@@BFPOS_TAKE_TIME",
    "@@BFPOS_PICKING_TIME",
    "@@BFPOS_HARAIDASHI_TIME",
    "@@BFPOS_SYOUHIN_CODE",
    "@@BFPOS_BARA_COUNT",
    "@@BFPOS_OUTER_COUNT",
    "@@BFPOS_SAGYOU_KUBUN1",
    "@@BFPOS_SAGYOU_KUBUN2",
    "@@BFPOS_SAGYOU_KUBUN3",
    "@@BFPOS_LOCATION_B",
    "@@BFPOS_SYUUKEI_KUBUN",
    "@@BFPOS_LOCATION_A_ORDER",
    "@@BFPOS_LOCATION_B_ORDER",
    "@@MaxCount",
    "@@MaxVolume",
    "@@Destination",
    "@@ThisWorkerName",
};

// Only the two leading signs are tested, so "@@" alone passes and "@X" or "x@@Location" does not.
// Whether the name is known is settled later by a lookup in m_SystemVariables.
bool IsSystemVariable(const std::string& str)
{
    return str.size() >= 2 && str[0] == '@' && str[1] == '@';
}
} // namespace

// ---- Intake ----

void CGLJobManager::RequestJob(CJobInfo* pJob, bool bAtHead)
{
    if (pJob == nullptr)
        return;
    // The raw record passes into shared ownership here, so the caller must not delete it or wrap
    // it a second time. Takers, queues and m_pCurrentJob can then hold the same record.
    RequestSharedJob(JobPtr(pJob), bAtHead);
}

namespace
{
// The managers a job request is going round (a manager offers it to the managers that take jobs
// from it, and they to theirs), and the jobs one of them handed straight to a worker meanwhile.
thread_local std::vector<const CGLJobManager*> t_Offering;
// Raw pointers, used only to compare identity and never followed. They mean something only while a
// round is running, which is why the outermost PassJobToTakers empties the list.
thread_local std::vector<const CJobInfo*> t_HandedOut;
} // namespace

// Returns true when some manager reached in this round gave the job to a worker. Example: A offers
// to B and C, and B has a waiting worker. B notes the job in t_HandedOut, C then finds it there
// and does not queue it, and A gets true and does not queue it either.
bool CGLJobManager::PassJobToTakers(const JobPtr& pJob, bool bAtHead)
{
    // The takers get the same record; a ring of takers is walked once (each passes it only to
    // takers not yet reached by this request).
    t_Offering.push_back(this);
    std::vector<CGLJobManager*> takers;
    if (OfferJobToTakers(pJob, takers))
        for (CGLJobManager* p : takers)
            if (std::find(t_Offering.begin(), t_Offering.end(), p) == t_Offering.end())
                p->RequestSharedJob(pJob, bAtHead);
    // The own entry must go before the test for an empty list below: an empty list is how the
    // manager that began the round knows that it is the outermost one.
    t_Offering.pop_back();
    const bool bHandedOut =
        std::find(t_HandedOut.begin(), t_HandedOut.end(), pJob.get()) != t_HandedOut.end();
    // Inner managers must leave the notes in place, because the managers after them still have to
    // see them. Notes kept beyond the round could match a later job allocated at the same address.
    if (t_Offering.empty())
        t_HandedOut.clear();
    return bHandedOut;
}

// The takers are asked before this manager looks at its own waiting workers, so a taker with a
// free worker wins the job. AddJobRequest uses the opposite order.
void CGLJobManager::RequestSharedJob(const JobPtr& pJob, bool bAtHead)
{
    // A manager already on the round's path ignores the request. Without this a ring of takers
    // would recurse without end.
    if (std::find(t_Offering.begin(), t_Offering.end(), this) != t_Offering.end())
        return;
    // A job is carried out once: when a manager of the round handed it to a worker, no other
    // queues it or hands it out again.
    const bool bHandedOut = PassJobToTakers(pJob, bAtHead);
    TraceText(&LogTextReceiveJobRequest, pJob->m_strRequesterName, 0, 13);
    if (bHandedOut)
        return;
    // A waiting worker is not enough: until a batch kind is set, jobs are only queued.
    if (!m_WaitingWorkerList.empty() && !m_strBatchKind.empty())
    {
        CGLElement* pWorker = m_WaitingWorkerList.front();
        // Workers are served in the order they came to wait. The entry is removed before the job
        // is built, so the same worker cannot be picked for a second job meanwhile.
        m_WaitingWorkerList.erase(m_WaitingWorkerList.begin());
        // The takers that queued it lose it, as when a queued job is handed out.
        WithdrawJobFromTakers(pJob);
        // This manager's own entry is already popped, so a non-empty list means that another
        // manager is offering the job and must be told. In the outermost manager nobody is left to
        // tell, and a note made now would not be cleared by this round.
        if (!t_Offering.empty())
            t_HandedOut.push_back(pJob.get());
        AssignJobToWorker(pWorker, pJob);
        return;
    }
    QueueJob(pJob, bAtHead);
}

// Takes ownership of the record, like RequestJob, but serves this manager's own waiting worker
// first and goes to the takers only when there is none. bTrace lets a caller add a job without the
// request being logged.
void CGLJobManager::AddJobRequest(CJobInfo* pJobRecord, bool bAtHead, bool bTrace)
{
    if (pJobRecord == nullptr)
        return;
    const JobPtr pJob(pJobRecord);
    if (bTrace)
        TraceText(&LogTextReceiveJobRequest, pJob->m_strRequesterName, 0, 13);
    if (!m_WaitingWorkerList.empty() && !m_strBatchKind.empty())
    {
        CGLElement* pWorker = m_WaitingWorkerList.front();
        m_WaitingWorkerList.erase(m_WaitingWorkerList.begin());
        AssignJobToWorker(pWorker, pJob);
        return;
    }
    // Carried out once: when a taker handed it straight to a worker, nothing is left to queue.
    if (!PassJobToTakers(pJob, bAtHead))
        QueueJob(pJob, bAtHead);
}

// Takes the parts of a job instead of a finished record and does not offer it to takers. With a
// worker waiting, the lines are built directly from the parts; otherwise they are packed into a
// record for the queue.
void CGLJobManager::RequestJobRecord(const std::string& strRequester, const std::string& strText,
                                     int nCommandList, CGLElement* pLoad)
{
    if (!m_WaitingWorkerList.empty() && !m_strBatchKind.empty())
    {
        CGLElement* pWorker = m_WaitingWorkerList.front();
        m_WaitingWorkerList.erase(m_WaitingWorkerList.begin());
        TraceText(&LogTextReceiveJobRequest, strRequester, 0, 13);
        BuildWorkerJob(pWorker, strRequester, strText, nCommandList);
        return;
    }
    CGLElement* pRequester =
        m_pDocument != nullptr ? m_pDocument->FindElementByName(strRequester) : nullptr;
    // The record must carry the parts so that AssignJobToWorker can unpack them again: m_nJobKind
    // comes back as the command list number and m_strLocation as the location text. A requester
    // name that finds no element gives a null requester, but the name itself is kept.
    auto pJob = std::make_shared<CJobInfo>(pRequester, pLoad);
    pJob->m_nJobKind = nCommandList;
    pJob->m_strRequesterName = strRequester;
    pJob->m_strLocation = strText;
    pJob->m_strLoadName = pLoad != nullptr ? pLoad->GetName() : std::string();
    TraceText(&LogTextReceiveJobRequest, strRequester, 0, 13);
    QueueJob(pJob, false);
}

// ---- The step ----

int CGLJobManager::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    // A step refused here also ends the rest, so the next accepted step runs in full instead of
    // trusting an old snapshot.
    if (!BeginStep(fDt, nFlag, pOrigin))
    {
        m_Rest.bResting = false;
        return 0;
    }
    // The shortcut for an idle manager: while nothing in the snapshot has changed, the answer of
    // the last full step is repeated without counting jobs or walking connections.
    if (m_Rest.bResting && StaysAtRest())
    {
        // A release timer without a limit only counts: it counts on as the full step counts it.
        if (m_Rest.nAnswer != 0 && m_ReleaseTimer.IsRunning())
            m_ReleaseTimer.AddTime(fDt);
        return m_Rest.nAnswer;
    }
    m_Rest.bResting = false;
    // Must be asked before the full step, because the step itself changes what is tested, such as
    // the batch end flag. A step that had work is thus followed by at least one more full step
    // before the manager rests.
    const bool bIdle = HasNothingToDo();
    const int nAnswer = StepInFull(fDt);
    if (bIdle)
        FallToRest(nAnswer);
    return nAnswer;
}

// Returns 0 only when a batch operator is connected and the batch has not started. That return
// comes before the timer is advanced, which is why a resting manager with answer 0 does not
// advance it either.
int CGLJobManager::StepInFull(float fDt)
{
    m_bLighten = 0;
    ClearWaitingWorkerTexts();
    if (!m_ArrivingWorkerList.empty())
    {
        // New arrivals go behind those already waiting, since requests take their worker from the
        // front.
        m_WaitingWorkerList.insert(m_WaitingWorkerList.end(), m_ArrivingWorkerList.begin(),
                                   m_ArrivingWorkerList.end());
        m_ArrivingWorkerList.clear();
    }
    ResumeRestedWorkers();
    // The element model's own step ran in BeginStep; a second run would move it twice.
    CGLElement* pOperator = FindBatchOperator();
    if (pOperator != nullptr && m_bStarted == 0)
        return 0;
    // Advanced before the jobs are counted, so a limit reached in this step already releases jobs
    // in this step.
    m_ReleaseTimer.AddTime(fDt);
    if (CountReadyJobs(kJobManagerIntakeEmpty) != 0)
    {
        // At most one worker is served per step, however many jobs are ready. A worker whose
        // assignment fails is passed to ReturnWorker rather than left without a destination.
        m_bLighten = 1;
        if (CGLElement* pWorker = FindWorkerForStep())
            if (!AssignQueuedJob(pWorker))
                ReturnWorker(pWorker, false);
    }
    else
    {
        // Reached only when no job is ready. The flag set below limits the report to the batch
        // operator to one per batch run; without it every idle step would start batches again.
        if (m_bStarted && m_bBatchEndReported == 0 && pOperator != nullptr)
        {
            if (auto* p = dynamic_cast<CGLBatchOperator*>(pOperator))
                p->StartBatchesByNumber(m_strBatchNo, m_strJobArea, this);
            m_bBatchEndReported = 1;
            m_bLighten = 0;
        }
        // Workers marked to leave go only in a step that finds nothing to hand out (their
        // retirement also waits for an empty queue).
        RetireMarkedWorkers();
    }
    return 1;
}

// Decides whether the coming full step could be skipped next time. It must refuse whenever
// StepInFull would do something that StaysAtRest cannot notice, so new work added to the step
// needs a matching test here or a new value in the snapshot.
bool CGLJobManager::HasNothingToDo()
{
    // A class of its own may step differently: only a plain manager rests.
    if (typeid(*this) != typeid(CGLJobManager) || !m_JobQueue.empty() ||
        !m_ArrivingWorkerList.empty() || ReleaseTimerMayExpire() ||
        DocumentOf(m_pDocument) == nullptr)
        return false;
    for (CGLElement* p : m_WaitingWorkerList)
    {
        // Marks, rest flags and release names live in the workers, while the snapshot compares
        // only which workers are waiting. A worker with one of these set therefore keeps the
        // manager stepping in full.
        if ((p->GetFlagWord(0) & WAITING_FOR_WORK_MARK) != 0)
            return false;
        if (auto* pW = CachedCast<CGLInstructionListMan>(p);
            pW != nullptr && (pW->GetRestFlag() != 0 || !pW->GetReleasedByName().empty()))
            return false;
    }
    // With no job of its own it counts the jobs it could take from the manager it takes from
    // (none while that one has a first command list of its own): its count follows the other
    // manager's queue, so a taker does not rest.
    if (FindTakeSource() != nullptr)
        return false;
    // A started batch whose end is still to be reported to an operator is work, even with an empty
    // queue.
    return !(m_bStarted && m_bBatchEndReported == 0 && FindBatchOperator() != nullptr);
}

// Taken after the full step, so the snapshot holds the state that step left behind. The document
// pointer can be used unchecked because HasNothingToDo has already refused a manager without one.
void CGLJobManager::FallToRest(int nAnswer)
{
    m_Rest.bResting = true;
    m_Rest.nAnswer = nAnswer;
    m_Rest.pDoc = DocumentOf(m_pDocument);
    m_Rest.nWakes = m_Rest.pDoc->GetJobManagerWakes();
    m_Rest.nConnectionChanges = GetConnectionChanges();
    m_Rest.bStarted = m_bStarted;
    m_Rest.bBatchEndReported = m_bBatchEndReported;
    m_Rest.nReleasedJobCount = m_nReleasedJobCount;
    m_Rest.bReleaseControl = m_bReleaseControl;
    m_Rest.nReleaseGroupMode = m_nReleaseGroupMode;
    m_Rest.bReleaseByCount = m_bReleaseByCount;
    m_Rest.nReleaseJobCount = m_nReleaseJobCount;
    m_Rest.bExpired = m_ReleaseTimer.IsExpired();
    m_Rest.waiting = m_WaitingWorkerList;
}

// Any single difference ends the rest and leads to a full step. Queue, arrivals and timer are
// tested directly because they must be empty or unable to expire. The other values are compared
// with the snapshot, with the list comparison last as the costliest.
bool CGLJobManager::StaysAtRest() const
{
    return m_JobQueue.empty() && m_ArrivingWorkerList.empty() && !ReleaseTimerMayExpire() &&
           m_Rest.pDoc->GetJobManagerWakes() == m_Rest.nWakes &&
           GetConnectionChanges() == m_Rest.nConnectionChanges && m_bStarted == m_Rest.bStarted &&
           m_bBatchEndReported == m_Rest.bBatchEndReported &&
           m_nReleasedJobCount == m_Rest.nReleasedJobCount &&
           m_bReleaseControl == m_Rest.bReleaseControl &&
           m_nReleaseGroupMode == m_Rest.nReleaseGroupMode &&
           m_bReleaseByCount == m_Rest.bReleaseByCount &&
           m_nReleaseJobCount == m_Rest.nReleaseJobCount &&
           m_ReleaseTimer.IsExpired() == m_Rest.bExpired && m_WaitingWorkerList == m_Rest.waiting;
}

// False means that the base element's step answered 0. Arrived workers are still admitted and
// marked ones retired in that case, but the caller then hands out no job.
bool CGLJobManager::BeginStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) != 0)
        return true;
    if (!m_ArrivingWorkerList.empty())
    {
        m_WaitingWorkerList.insert(m_WaitingWorkerList.end(), m_ArrivingWorkerList.begin(),
                                   m_ArrivingWorkerList.end());
        m_ArrivingWorkerList.clear();
    }
    RetireMarkedWorkers();
    return false;
}

// Yields the first batch operator found on "ControlConnect1", skipping other kinds of element on
// that connection, or null when there is none.
CGLElement* CGLJobManager::FindBatchOperator()
{
    return m_BatchOperator.Get(*this,
                               [this]() -> CGLElement*
                               {
                                   static const std::string kControl = "ControlConnect1";
                                   for (CConnectionPos pos = FindConnection(this, kControl); pos;)
                                       if (CGLElement* p = GetNextConnection(kControl, pos))
                                           if (dynamic_cast<CGLBatchOperator*>(p) != nullptr)
                                               return p;
                                   return nullptr;
                               });
}

// Not a pure count: with release by count it also fixes m_nReleasedJobCount. Example with a
// release count of 5: 7 jobs give 5, while 3 jobs give 0 until the timer has expired and then give
// 3. The worker name matters only in group mode 1 with release by count; modes other than 0 and 1
// release nothing.
int CGLJobManager::CountReadyJobs(const std::string& strWorker)
{
    if (m_bReleaseControl == 0)
        return CountReleasableJobs();
    int n = 0;
    if (m_nReleaseGroupMode == 0)
        n = CountSelectableJobs(m_ScratchJobs);
    else if (m_nReleaseGroupMode == 1)
    {
        if (m_bReleaseByCount)
        {
            int nOwn = 0;
            n = CountJobsForWorker(strWorker, nOwn);
        }
        else
            n = CountSelectableJobs(m_ScratchJobs);
    }
    else
        return 0;
    if (m_bReleaseByCount == 0)
        return n;
    // A release count of 0 or less does not satisfy this test, which leaves the timer as the only
    // way to release jobs.
    if (m_nReleaseJobCount > 0 && n >= m_nReleaseJobCount)
    {
        m_nReleasedJobCount = m_nReleaseJobCount;
        return m_nReleasedJobCount;
    }
    // An expired timer lets an incomplete group go with whatever number it has reached.
    if (m_ReleaseTimer.IsExpired())
    {
        m_nReleasedJobCount = n;
        return n;
    }
    return 0;
}

// ---- A worker's job ----

bool CGLJobManager::AssignJobToWorker(CGLElement* pWorker, const JobPtr& pJob)
{
    // Set before anything is built, because BuildWorkerJob and its helpers read devices, load
    // texts and measures from m_pCurrentJob. A null job clears it and makes the method return
    // false.
    m_pCurrentJob = pJob;
    m_strReserveDeviceName1 = pJob ? pJob->m_strReserveDeviceName : std::string();
    const bool bOk = pJob && BuildWorkerJob(pWorker, pJob->m_strRequesterName, pJob->m_strLocation,
                                            pJob->m_nJobKind);
    if (bOk)
        if (auto* pMan = CachedCast<CGLInstructionListMan>(pWorker))
        {
            // Must follow BuildWorkerJob, which compares the worker's old manager name with this
            // one to decide on the preface. Set earlier, the names would match and a worker from
            // another manager would miss command list 4.
            pMan->SetManagerName(m_strName);
            pMan->SetJobRequestGroup(pJob->m_strJobRequestGroup);
            pMan->SetRestState(0, 0.0f);
            pMan->SetPickingPattern(nullptr); // a pattern of an earlier picking job goes
        }
    return bOk;
}

// False comes back only for a null worker. True means that the worker is now listed as busy, not
// that lines were sent: a list number outside 1 to 3, or a list that could not be built, also ends
// in true.
bool CGLJobManager::BuildWorkerJob(CGLElement* pWorker, const std::string& strRequester,
                                   const std::string& strText, int nCommandList)
{
    if (pWorker == nullptr)
        return false;
    // The check keeps a worker in the busy list once, even when it gets several jobs in a row.
    if (!Contains(m_BusyWorkerList, pWorker))
        m_BusyWorkerList.push_back(pWorker);
    m_strJobRequestDeviceName = strRequester;
    m_strLocation = strText;
    std::string strGroup;
    if (!strRequester.empty() && m_pDocument != nullptr)
        if (CGLElement* p = m_pDocument->FindElementByName(strRequester))
            strGroup = p->GetJobRequestGroup();
    // These calls fill the members that RefreshSystemVariables copies, so they must all come
    // before it. The group steers only the devices that the job does not name itself.
    CollectTargetDevices(strGroup);
    CollectCommunicationManager();
    TakeLoadTextsFromJob();
    TakeBoxMeasuresFromJob();
    TakeTrueRequestDeviceName();
    if (nCommandList < 1 || nCommandList > 3)
        return true;
    if (nCommandList == 1 && m_pCurrentJob)
        m_strCollectLabelNo = m_pCurrentJob->m_strListNo;
    // Has to stand between collecting the values and building the lines: the map holds copies, and
    // the lines take their "@@" arguments from the map.
    RefreshSystemVariables(pWorker);
    // A worker of another manager first gets this manager's own preface (command list 4);
    // command list 3 starts afresh, so that preface is dropped for it.
    auto* pMan = CachedCast<CGLInstructionListMan>(pWorker);
    // For a worker new to this manager and list 1, the pending lines become parameter lines, list
    // 4, parameter lines, list 1. The list is cleared here, so the second call must not clear it
    // again.
    if (pMan != nullptr && pMan->GetManagerName() != m_strName)
        AppendCommandLines(4, true, true);
    if (AppendCommandLines(nCommandList, nCommandList == 3, true))
        PassPendingLines(pWorker, true);
    return true;
}

// Builds all or nothing: one line that cannot be made drops every pending line, including those
// added by an earlier call. A worker thus does not get half a command list.
bool CGLJobManager::AppendCommandLines(int nList, bool bClearFirst, bool bParameterLines)
{
    if (bClearFirst)
        DeletePendingLines();
    if (bParameterLines)
    {
        AppendParameterSetLines();
        AppendListParameterSetLines();
    }
    const std::vector<std::string>* pList = GetCommandList(nList);
    if (pList == nullptr)
        return false;
    for (const std::string& strLine : *pList)
    {
        std::unique_ptr<CMessage> pLine = MakeInstructionLine(strLine);
        if (!pLine)
        {
            DeletePendingLines();
            return false;
        }
        m_PendingLines.push_back(std::move(pLine));
    }
    return true;
}

// Splits the text at commas into a keyword and arguments, then has the system variables filled in.
// Null means that the text could not be split, the keyword is unknown or a variable had no usable
// value.
std::unique_ptr<CMessage> CGLJobManager::MakeInstructionLine(const std::string& strText)
{
    std::string strKeyword;
    std::vector<std::string> args;
    if (!SplitCommandAndArgs(strText, ",", strKeyword, args))
        return nullptr;
    if (FindCommandSignature(strKeyword) == nullptr)
    {
        TraceText(LogTextCommandError(strText), 1, 10);
        return nullptr;
    }
    return MakeLineFromArgs(strKeyword, args, true);
}

// Looks the keyword up itself, so it can also be called with arguments that never were a text
// line. With bFill set, args is changed in place: the caller's vector holds the filled values
// afterwards.
std::unique_ptr<CMessage> CGLJobManager::MakeLineFromArgs(const std::string& strKeyword,
                                                          std::vector<std::string>& args,
                                                          bool bFill)
{
    const CCommandSignature* pSignature = FindCommandSignature(strKeyword);
    if (pSignature == nullptr)
    {
        TraceText("Command error [" + strKeyword + "].", 1, 10);
        return nullptr;
    }
    if (bFill && !FillSystemVariables(args))
        return nullptr;
    // The values are bound as they are: a value holding commas or quotes stays one argument.
    auto pLine = std::make_unique<CMessage>();
    pLine->SetCommand(strKeyword);
    pLine->SetSenderName(m_strName);
    pSignature->BindArgsToMessage(*pLine, args);
    return pLine;
}

// The old variables must be cleared before the first new line arrives, or values set by the new
// lines would be lost. Ownership of each line goes to the worker: an instruction list worker takes
// the smart pointer, any other element the released raw pointer.
void CGLJobManager::PassPendingLines(CGLElement* pWorker, bool bReset)
{
    auto* pMan = CachedCast<CGLInstructionListMan>(pWorker);
    if (bReset && pMan != nullptr)
        pMan->ClearVariables();
    for (std::unique_ptr<CMessage>& pLine : m_PendingLines)
    {
        if (pMan != nullptr)
            pMan->ReceiveTransportInstruction(std::move(pLine));
        else if (pWorker != nullptr)
            pWorker->ReceiveTransportInstruction(pLine.release());
    }
    // After the loop the entries are empty pointers, or still own their lines when there was no
    // worker; clearing removes both.
    m_PendingLines.clear();
}

void CGLJobManager::DeletePendingLines()
{
    m_PendingLines.clear();
}

// The append methods put lines at the end, so the pending ones are set aside first and added back
// after them. Pending L1, L2 with one parameter line P become P, L1, L2.
void CGLJobManager::PrependParameterSetLines()
{
    CLineList aside;
    aside.swap(m_PendingLines);
    AppendParameterSetLines();
    AppendListParameterSetLines();
    for (std::unique_ptr<CMessage>& p : aside)
        m_PendingLines.push_back(std::move(p));
}

// ---- A worker's next job and its report home ----

void CGLJobManager::RequestNextJob(CGLElement* pRequester)
{
    // The worker that asks is the one served: another element of the model that bears the same
    // name is neither deleted nor given the job.
    if (pRequester == nullptr || m_pDocument == nullptr ||
        !m_pDocument->IsInElementList(pRequester))
        return;
    CGLElement* pW = pRequester;
    if (m_bManAutoDel == 1)
    {
        // Out of the lists now, not only when the document deletes it after the step: no list
        // may name a worker that is gone.
        RemoveOnce(m_BusyWorkerList, pW);
        ReturnHeldJobsOfGoneWorker(pW);
        m_pDocument->RemoveElementLater(pW);
        return;
    }
    auto* pMan = CachedCast<CGLInstructionListMan>(pW);
    // The home manager is found by the worker's link name. For another kind of worker the name is
    // empty; when pHome ends up null, the branches below that need a home are skipped.
    const std::string strHome = pMan != nullptr ? pMan->GetWorkerLinkName() : std::string();
    CGLJobManager* pHome = AsManager(m_pDocument->FindElementByName(strHome));
    if (pMan != nullptr)
        pMan->RebuildNameIndex();
    // Jobs already held for this worker go before the worker limit and before the next-job mode.
    if (HasHeldJobs(pW))
    {
        GiveHeldJob(pW);
        return;
    }
    // The limit applies only to workers borrowed from another manager; this manager's own workers
    // pass on to the mode choice.
    if (pMan != nullptr && strHome != m_strName && IsWorkerLimitReached(true))
    {
        m_pCurrentJob.reset();
        if (pHome != nullptr && pHome->DoesHelpManagerNeedWorker())
            ReturnWorker(pW, false);
        else
            ReleaseWorker(pW, false);
        return;
    }
    BeforeNextJobModes();
    // Kept as calls instead of being evaluated in advance, because asking has effects: ownJob
    // hands the job out when it succeeds. The order of the calls in each case is therefore the
    // order of preference.
    auto ownJob = [&] { return GiveOwnJob(pW); };
    auto elsewhere = [&] { return CanWorkerHelpElsewhere(pW); };
    auto home = [&] { return pHome != nullptr && pHome->DoesHelpManagerNeedWorker(); };
    auto sendAway = [&](bool bRest)
    {
        m_pCurrentJob.reset();
        // The mark makes HasNothingToDo refuse a rest for a manager that has this worker waiting.
        pW->SetFlagWord(0, pW->GetFlagWord(0) | WAITING_FOR_WORK_MARK);
        // A manager already at rest would not see the new mark, since StaysAtRest does not look
        // into the workers. The changed wake count in the document ends its rest.
        if (CQoremuDoc* pDoc = DocumentOf(m_pDocument))
            pDoc->NoteJobManagerWake();
        ReturnWorker(pW, bRest);
    };
    // Order of preference: mode 0 is elsewhere, own job, home; mode 1 is elsewhere, home, own job;
    // mode 2 is own job, elsewhere, home. If none applies, a worker with a home manager is
    // released. Example: a worker that could help elsewhere while jobs are ready here leaves in
    // modes 0 and 1 but stays in mode 2. Other modes do nothing.
    switch (m_nNextJobMode)
    {
    case 0:
        if (elsewhere())
            sendAway(false);
        else if (ownJob())
            break;
        else if (pHome != nullptr && home())
            sendAway(true);
        else if (pHome != nullptr)
            ReleaseWorker(pW, true);
        break;
    case 1:
        if (elsewhere())
            sendAway(false);
        else if (pHome != nullptr && home())
        {
            // Recorded before the worker leaves, so that it arrives home with the name of the
            // manager that let it go. HasNothingToDo tests this name too.
            if (pMan != nullptr)
                pMan->SetReleasedByName(m_strName);
            sendAway(false);
        }
        else if (ownJob())
            break;
        else if (pHome != nullptr)
            ReleaseWorker(pW, true);
        break;
    case 2:
        if (ownJob())
            break;
        if (elsewhere())
            sendAway(true);
        else if (pHome != nullptr && home())
            sendAway(true);
        else if (pHome != nullptr)
            ReleaseWorker(pW, true);
        break;
    default:
        break;
    }
}

void CGLJobManager::GiveHeldJob(CGLElement* pW)
{
    if (!AssignQueuedJob(pW))
        ReturnWorker(pW, false);
}

// True means that the worker has been dealt with, not that it got a job: if the assignment fails
// it is returned, and true still keeps RequestNextJob from trying its other choices. The worker's
// name is passed because a count-released group may count differently for each worker.
bool CGLJobManager::GiveOwnJob(CGLElement* pW)
{
    if (CountReadyJobs(pW->GetName()) == 0 || !IsPowered() || !CanServeWorker(pW))
        return false;
    if (!AssignQueuedJob(pW))
        ReturnWorker(pW, false);
    return true;
}

void CGLJobManager::ReportReturnHome(CGLElement* pRequester)
{
    // A null requester is tolerated: the report is traced with an empty name, and no worker is
    // moved.
    const std::string strName = pRequester != nullptr ? pRequester->GetName() : std::string();
    // The reporting worker itself when it is one of this manager's, not the first of its name.
    CGLElement* pW = pRequester != nullptr && IsConnectedAs(this, pRequester, "WorkerLink")
                         ? pRequester
                         : nullptr;
    TraceText(&LogTextReportReturnOf, strName, 0, 14);
    // The count comes first: it also fixes how many jobs a count-released group hands out.
    if (CountReadyJobs(kJobManagerIntakeEmpty) != 0 && pW != nullptr && IsPowered())
    {
        if (!AssignQueuedJob(pW))
            ReturnWorker(pW, false);
        return;
    }
    if (pW != nullptr)
    {
        ReturnWorker(pW, true);
        return;
    }
    // Another manager's worker is sent on home; the one reporting, not an element it shares its
    // name with.
    if (m_pDocument == nullptr || pRequester == nullptr ||
        !m_pDocument->IsInElementList(pRequester))
        return;
    // Only a worker whose home link names another manager is sent on. One that names this manager
    // without being connected to it is left where it is.
    if (auto* pMan = CachedCast<CGLInstructionListMan>(pRequester))
        if (pMan->GetWorkerLinkName() != m_strName)
            ReturnWorker(pMan, true);
}

int CGLJobManager::StartBatch(const std::string& strBatchNo, const std::string& strPath,
                              const std::string& strKind, const std::string& /*strFourth*/)
{
    // Comes first, so that the reset cannot wipe the values stored below.
    ResetBatchState();
    m_strBatchNo = strBatchNo;
    m_strBatchFilePath = strPath;
    // An empty kind leaves the one that stands after the reset. The kind matters beyond the file
    // choice: waiting workers are handed requests directly only while it is not empty.
    if (!strKind.empty())
        m_strBatchKind = strKind;
    // In operation mode 1 the kinds "A2", "B1", "B2" and those beginning with "D" or "F" carry
    // a batch file; in every other mode only those beginning with "D" do.
    const std::string& k = m_strBatchKind;
    const char c = k.empty() ? '\0' : k[0];
    const CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    const bool bRead = pDoc != nullptr && pDoc->GetModelMode() == 1
                           ? k == "A2" || k == "B1" || k == "B2" || c == 'D' || c == 'F'
                           : c == 'D';
    // 1 means that a batch file was read. 0 covers a failed read as well as a kind that carries no
    // file, so it is not by itself an error. Example: kind "B2" reads its file in mode 1 only,
    // "D1" in every mode.
    return bRead && ReadJobDataFile(strPath) ? 1 : 0;
}

// The result is true whether or not a worker of that name was found, so callers cannot use it as a
// test.
bool CGLJobManager::FinishWorkerJobByName(const std::string& strName)
{
    if (CGLElement* p = FindWorkerByName(strName))
        ReleaseWorker(p, false);
    return true;
}

// The name is that of a worker, not of a job; the work is left to FinishWorkerJobByName.
int CGLJobManager::CancelJobByName(const std::string& strName)
{
    return FinishWorkerJobByName(strName) ? 1 : 0;
}

// ---- System variables ----

int CGLJobManager::RecordFieldOfVariable(const std::string& strName)
{
    // "@@BFPOS_ID" to "@@BFPOS_LOCATION_B_ORDER" stand for the fields 0 to 17 of a record row.
    for (int i = 33; i < 51; ++i)
        if (strName == kSystemVariableNames[i])
            return i - 33;
    // Told apart from field 0, which is "@@BFPOS_ID". For comparison, "@@BFPOS_LOCATION_A" stands
    // at index 36 and gives 3.
    return -1;
}

// Copies the current values into the map, so a member changed later shows in a command line only
// after another refresh. The table follows the order of kSystemVariableNames: inserting or moving
// a name means changing both, along with the index limits below.
bool CGLJobManager::RefreshSystemVariables(CGLElement* pWorker)
{
    const std::string* aValues[SYSTEM_VARIABLE_COUNT] = {
        &m_strName,
        &m_strCommunicationManager,
        &m_strJobRequestDeviceName,
        &m_strTargetDeviceName[0],
        &m_strTargetDeviceName[1],
        &m_strTargetDeviceName[2],
        &m_strTargetDeviceName[3],
        &m_strLocation,
        &m_strLabelInfoListVar,
        &m_strPickingListNo,
        &m_strCollectLabelNo,
        &m_strBarCodeText,
        &m_strParentBarCode,
        &m_strShiwakeCode,
        &m_strBoxLength,
        &m_strBoxHeight,
        &m_strBoxWidth,
        &kJobManagerIntakeEmpty,
        &m_strReserveDeviceName1,
        &m_strPickingInfoListVar,
        &m_strDeliverInfoListVar,
        &m_strBFRecordVar,
        &m_strBFRecordDataVar,
        &m_strTargetDeviceName[4],
        &m_strTargetDeviceName[5],
        &m_strTargetDeviceName[6],
        &m_strTargetDeviceName[7],
        &m_strTrueRequestDeviceName,
        &m_strPickingList,
        &m_strPickupChildLevel,
        &m_strJobDetailType,
        &m_strBatchIDVar,
        &m_strRecordListVar,
    };
    for (int i = 0; i < SYSTEM_VARIABLE_COUNT; ++i)
    {
        std::string& strSlot = m_SystemVariables[kSystemVariableNames[i]];
        // The table has entries for 0 to 32 only. Those from 33 on are null pointers, so they must
        // be caught by the branches below and not followed.
        if (i < 33)
            strSlot = *aValues[i];
        else if (i < 51)
            strSlot = std::to_string(i - 33); // the column numbers of a record row
        else if (i == 51)
            strSlot = m_strMaxCount;
        else if (i == 52)
            strSlot = m_strMaxVolume;
        else if (i == 53)
            strSlot = m_strDestinationText;
        else
            strSlot = pWorker != nullptr ? pWorker->GetName() : std::string();
    }
    return true;
}

// Replaces only arguments that are a variable as a whole, and in one pass: a value that itself
// begins with "@@" is not looked up again. On false, earlier arguments may already be replaced, so
// the caller has to discard the line.
bool CGLJobManager::FillSystemVariables(std::vector<std::string>& args)
{
    for (std::string& strArg : args)
    {
        if (!IsSystemVariable(strArg))
            continue;
        const auto it = m_SystemVariables.find(strArg);
        if (it == m_SystemVariables.end())
        {
            const std::string strText = LogTextUnknownParameter(strArg);
            TraceText(strText, 1, 12);
            // Outside text is an argument of the report, never its format.
            ReportDeviceMessage(this, 1, 1, "%s", strText.c_str());
            return false;
        }
        if (!it->second.empty())
        {
            strArg = it->second;
            continue;
        }
        // These three may be empty without an error. The argument then keeps the variable's name,
        // so "@@Null" goes into the line as that very text.
        if (strArg == "@@Null" || strArg == "@@BatchID" || strArg == "@@TrueRequestDeviceName")
            continue;
        const std::string strText = LogTextUnsetParameter(strArg);
        TraceText(strText, 1, 12);
        ReportDeviceMessage(this, 1, 1, "%sat TM %s", strText.c_str(), m_strName.c_str());
        return false;
    }
    return true;
}

// Checks names only and leaves the arguments alone; an empty value is no complaint here, unlike in
// FillSystemVariables. Each unknown name brings up its own message box.
void CGLJobManager::CheckLineVariables(const std::vector<std::string>& args)
{
    for (const std::string& strArg : args)
    {
        if (!IsSystemVariable(strArg) || m_SystemVariables.count(strArg) != 0)
            continue;
        // Compares the first 14 characters, the full length of "@@BFRecordData", so that names
        // with a suffix such as "@@BFRecordData12" pass although the map does not hold them.
        if (strArg.compare(0, 14, "@@BFRecordData") == 0 && strArg.size() >= 14)
            continue;
        const std::string strText = LogTextUndefinedParameter(strArg);
        TraceText(strText, 1, 12);
        ShowMessageBox(strText);
    }
}

// Counts devices from 1 to 8. On false strName is left untouched, and the caller can go on to look
// for a connected device.
bool CGLJobManager::GetJobTargetDevice(const CJobInfo* pJob, int n, std::string& strName)
{
    if (pJob == nullptr || n < 1 || n > 8)
        return false;
    const std::string& str = pJob->m_strTargetDeviceName[n - 1];
    if (str.empty())
        return false;
    strName = str;
    return true;
}

// Takes the first connected element that fits. An empty group on either side fits anything.
// Without a match strName stays as it was, so the caller must clear it beforehand.
void CGLJobManager::FindTargetDevice(std::string& strName, const std::string& strConnection,
                                     const std::string& strGroup)
{
    for (CConnectionPos pos = FindConnection(this, strConnection); pos;)
    {
        CGLElement* p = GetNextConnection(strConnection, pos);
        if (p == nullptr)
            continue;
        const std::string strOwn = p->GetJobRequestGroup();
        if (strGroup.empty() || strOwn == strGroup || strOwn.empty() || MatchName(strGroup, strOwn))
        {
            strName = p->GetName();
            return;
        }
    }
}

void CGLJobManager::CollectTargetDevices(const std::string& strGroup)
{
    static const std::string aConnections[8] = {"TargetDeviceConnect1", "TargetDeviceConnect2",
                                                "TargetDeviceConnect3", "TargetDeviceConnect4",
                                                "TargetDeviceConnect5", "TargetDeviceConnect6",
                                                "TargetDeviceConnect7", "TargetDeviceConnect8"};
    for (int n = 1; n <= 8; ++n)
    {
        std::string& strName = m_strTargetDeviceName[static_cast<std::size_t>(n - 1)];
        // Cleared first because neither lookup writes when it finds nothing; otherwise the device
        // of the previous job would remain.
        strName.clear();
        if (!GetJobTargetDevice(m_pCurrentJob.get(), n, strName))
            FindTargetDevice(strName, aConnections[n - 1], strGroup);
    }
}

// Each connected element overwrites the name, so the last one counts, unlike in FindTargetDevice.
// With nothing connected the earlier name is kept.
int CGLJobManager::CollectCommunicationManager()
{
    static const std::string kConnection = "CommunicationManagerConnect";
    for (CConnectionPos pos = FindConnection(this, kConnection); pos;)
        if (CGLElement* p = GetNextConnection(kConnection, pos))
            m_strCommunicationManager = p->GetName();
    return 0;
}

// Empties the members only. The copies in m_SystemVariables stay until the next refresh.
void CGLJobManager::ClearTargetDeviceNames()
{
    m_strCommunicationManager.clear();
    m_strJobRequestDeviceName.clear();
    for (std::string& s : m_strTargetDeviceName)
        s.clear();
    m_strLocation.clear();
    m_strPickingList.clear();
    m_strPickupChildLevel.clear();
    m_strJobDetailType.clear();
}

void CGLJobManager::TakeLoadTextsFromJob()
{
    // Emptied before the test for a job, so that the texts of the previous load cannot reach the
    // next worker's lines.
    m_strBarCodeText.clear();
    m_strParentBarCode.clear();
    m_strShiwakeCode.clear();
    m_strDestinationText.clear();
    if (!m_pCurrentJob)
        return;
    m_strBarCodeText = m_pCurrentJob->m_strBarCode;
    m_strParentBarCode = m_pCurrentJob->m_strParentBarCode;
    m_strShiwakeCode = m_pCurrentJob->m_strShiwakeCode;
    m_strDestinationText = m_pCurrentJob->m_strDestination;
}

// Reads the same four texts from a named element of the model instead of from the job record. An
// empty or unknown name leaves them all empty.
void CGLJobManager::TakeLoadTextsFromElement(const std::string& strName)
{
    m_strBarCodeText.clear();
    m_strParentBarCode.clear();
    m_strShiwakeCode.clear();
    m_strDestinationText.clear();
    CGLElement* pElement = m_pDocument != nullptr && !strName.empty()
                               ? m_pDocument->FindElementByName(strName)
                               : nullptr;
    if (pElement == nullptr)
        return;
    m_strBarCodeText = pElement->GetBarCode();
    m_strShiwakeCode = pElement->GetShiwakeCode();
    m_strDestinationText = pElement->GetDestination();
    // The parent's bar code comes from the device that holds the element now; without a parent it
    // stays empty.
    if (CGLElement* pParent = pElement->GetParentDevice())
        m_strParentBarCode = pParent->GetBarCode();
}

void CGLJobManager::TakeBoxMeasuresFromJob()
{
    // Without a job, or with a job that names no load, the measures stay empty. A command line
    // that uses "@@BoxLength" then fails in FillSystemVariables as unset.
    TakeBoxMeasuresFromElement(m_pCurrentJob ? m_pCurrentJob->m_strLoadName : std::string());
}

void CGLJobManager::TakeBoxMeasuresFromElement(const std::string& strName)
{
    m_strBoxLength.clear();
    m_strBoxHeight.clear();
    m_strBoxWidth.clear();
    m_strMaxCount.clear();
    m_strMaxVolume.clear();
    CGLElement* pLoad = m_pDocument != nullptr && !strName.empty()
                            ? m_pDocument->FindElementByName(strName)
                            : nullptr;
    if (pLoad == nullptr)
        return;
    const float L = pLoad->GetLength(), W = pLoad->GetWidth(), H = pLoad->GetHeight();
    // "%f" writes six decimals. A load of length 2, width 1 and height 0.5 with 12 pieces gives
    // the length "2.000000", m_strMaxCount "1.000000" and m_strMaxVolume "12".
    m_strBoxLength = qtext::Format("%f", static_cast<double>(L));
    m_strBoxHeight = qtext::Format("%f", static_cast<double>(H));
    m_strBoxWidth = qtext::Format("%f", static_cast<double>(W));
    // The two texts keep the names they have always had: the count under MaxVolume and the
    // volume under MaxCount.
    m_strMaxVolume = qtext::Format("%d", pLoad->CountPieces());
    m_strMaxCount = qtext::Format("%f", static_cast<double>(L * W * H));
}

// Gives the name of the job's load, but only while an element of that name is in the model. Empty
// is an allowed result, since FillSystemVariables accepts this variable without a value.
void CGLJobManager::TakeTrueRequestDeviceName()
{
    m_strTrueRequestDeviceName.clear();
    if (!m_pCurrentJob || m_pDocument == nullptr || m_pCurrentJob->m_strLoadName.empty())
        return;
    if (m_pDocument->FindElementByName(m_pCurrentJob->m_strLoadName) != nullptr)
        m_strTrueRequestDeviceName = m_pCurrentJob->m_strLoadName;
}
