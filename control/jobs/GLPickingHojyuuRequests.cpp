// The picking-and-replenishment manager's road of a request: intake and parking, the
// consolidation of container arrivals, the batch start, the step with its single and multi-job
// hand-outs, the job built for a worker and the report of the batch end.
#include "control/GLBatchOperator.h"
#include "control/jobs/GLPickingHojyuuJM.h"
#include "data/JobRecords.h"
#include "data/LabelRecords.h"
#include "data/PickingRecords.h"
#include "devices/storage/GLKarioki.h"
#include "document/QoremuDoc.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/NamedConnections.h"
#include "kernel/LogText.h"
#include "platform/ObList.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>

#include "platform/Safeguards.h"

namespace
{
const std::string kPickingHojyuuRequestsEmpty;
} // namespace

// ---- Intake ----

void CGLPickingHojyuuJM::TraceRequest(const std::string& strRequester)
{
    TraceText(&LogTextReceiveJobRequest, strRequester, 0, 13);
}

bool CGLPickingHojyuuJM::IsParked()
{
    if (m_bStarted == 0 && FindBatchOperator() != nullptr)
        return true;
    return m_bWaitForSorterData != 0 && m_bSorterDataPresent == 0;
}

void CGLPickingHojyuuJM::RequestSharedJob(const JobPtr& pJob, bool /*bAtHead*/)
{
    TraceRequest(pJob->m_strRequesterName);
    if (IsParked())
    {
        m_lstWaitingRequests.push_back(pJob);
        return;
    }
    DistributeJobRequest(pJob, false);
}

void CGLPickingHojyuuJM::RequestJobRecord(const std::string& strRequester,
                                          const std::string& strText, int nCommandList,
                                          CGLElement* pLoad)
{
    auto pJob = std::make_shared<CJobInfo>();
    pJob->m_nJobKind = nCommandList;
    pJob->m_strRequesterName = strRequester;
    pJob->m_strLocation = strText;
    pJob->m_strLoadName = pLoad != nullptr ? pLoad->GetName() : std::string();
    TraceRequest(strRequester);
    QueueJob(pJob, false);
    m_tmHandOut.Start();
}

void CGLPickingHojyuuJM::AddJobRequest(CJobInfo* pJobRecord, bool bAtHead, bool bTrace)
{
    if (pJobRecord == nullptr)
        return;
    const JobPtr pJob(pJobRecord);
    if (bTrace)
        TraceRequest(pJob->m_strRequesterName);
    // The rows of a JOB_REQUEST line travel with the job; a parked request keeps them too, so
    // that it is filed as a record request once the batch starts.
    if (pJob->m_pRecordList != nullptr && !pJob->m_pRecordList->IsEmpty())
        pJob->m_bHasRecordList = 1;
    if (IsParked())
    {
        if (bAtHead)
            m_lstWaitingRequests.insert(m_lstWaitingRequests.begin(), pJob);
        else
            m_lstWaitingRequests.push_back(pJob);
        return;
    }
    DistributeJobRequest(pJob, bAtHead);
}

void CGLPickingHojyuuJM::DistributeJobRequest(const JobPtr& pJob, bool bAtHead)
{
    if (!pJob)
        return;
    if (pJob->m_bHasRecordList != 0)
    {
        if (bAtHead)
            m_JobQueue.insert(m_JobQueue.begin(), pJob);
        else
            QueueJob(pJob, false);
        m_tmHandOut.Start();
        return;
    }
    if (!UsesConsolidation())
    {
        if (m_bSorterDataPresent != 0)
        {
            AllocateArrivingLoad(pJob);
            return;
        }
        QueueJob(pJob, false);
        m_tmHandOut.Start();
        return;
    }
    // Consolidation: the container's arrival counts for every job key that holds it.
    CGLElement* pLoad = FindNamedElement(pJob->m_strLoadName);
    const std::string C = pLoad != nullptr ? pLoad->GetBarCode() : std::string();
    std::vector<std::string> jobKeys;
    if (!m_tblKeyToJobs->Lookup(C, jobKeys))
    {
        if (auto* pStation = dynamic_cast<CGLKarioki*>(FindNamedElement(pJob->m_strRequesterName)))
            pStation->CountDownJobLoad(this, pJob.get());
        return;
    }
    const bool bTrack = PatternTracksArrivals();
    for (const std::string& K : jobKeys)
    {
        if (m_tblJobToKeys->RemoveValue(K, C) != 0)
        {
            if (bTrack)
                m_tblArrivedKeys->AddValue(K, C);
            std::vector<std::string> missing;
            if (!m_tblJobToKeys->Lookup(K, missing))
            {
                // The last container of K has arrived: one job for K.
                auto pCopy = std::make_shared<CJobInfo>(*pJob);
                pCopy->m_strTag = K;
                QueueJob(pCopy, false);
                m_tmHandOut.Start();
                if (bTrack)
                    ReleaseHeldRequests(K);
            }
            continue;
        }
        if (!bTrack)
            continue;
        // Held once however many of its keys hold it: released twice it would be filed twice.
        std::vector<std::string> arrived;
        if (m_tblArrivedKeys->Lookup(K, arrived) &&
            std::find(arrived.begin(), arrived.end(), C) != arrived.end() &&
            std::find(m_lstHeldRequests.begin(), m_lstHeldRequests.end(), pJob) ==
                m_lstHeldRequests.end())
            m_lstHeldRequests.push_back(pJob);
    }
}

// ---- Batches ----

int CGLPickingHojyuuJM::StartBatch(const std::string& strBatchNo, const std::string& strPath,
                                   const std::string& strKind, const std::string& strWorkText)
{
    if (strKind.empty() || (!m_strBatchKind.empty() && strKind != m_strBatchKind))
        return 0;
    if (strWorkText != m_strWorkText && !m_strWorkText.empty())
        return 0;
    if (!m_strCurrentBatchFile.empty())
    {
        m_BatchFileQueue.push_back(strPath);
        return 0;
    }
    m_strBatchNo = strBatchNo;
    m_strBatchFilePath = strPath;
    m_strCurrentBatchID = strBatchNo;
    m_strCurrentBatchFile = strPath;
    // The kind of the first batch becomes the manager's, as a plain manager's start sets it:
    // nothing else gives this manager a kind, and its job data and counts depend on it.
    m_strBatchKind = strKind;
    ResetBatchState();
    CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    m_anColumn = BuildPickingColumnMap(nullptr);
    LoadPickingPattern(strKind, m_pPickingPattern, m_anColumn, pDoc);
    const bool bRead = strKind == "A2" || strKind == "B1" || strKind == "B2" || strKind[0] == 'D' ||
                       strKind[0] == 'F' || m_pPickingPattern != nullptr;
    if (bRead)
        ReadJobDataFile(strPath);
    // A batch of a kind without job data releases its parked requests too, unless the manager
    // still parks them for sorter data: nothing else would ever file them, and the requests
    // made after the start would be served while they waited for good.
    if (bRead || !IsParked())
    {
        CJobList waiting;
        waiting.swap(m_lstWaitingRequests);
        for (const JobPtr& p : waiting)
            DistributeJobRequest(p, false);
    }
    return 1;
}

// ---- Counts ----

CGLJobManager::JobPtr CGLPickingHojyuuJM::PeekFirstJob()
{
    if (!m_JobQueue.empty())
        return m_JobQueue.front();
    // The step asks it each sub-step while its own queue is empty: the list is kept.
    m_ScratchTakeable.clear();
    CountTakeableJobs(m_ScratchTakeable);
    JobPtr pFirst = m_ScratchTakeable.empty() ? JobPtr() : m_ScratchTakeable.front();
    m_ScratchTakeable.clear();
    return pFirst;
}

int CGLPickingHojyuuJM::CountReadyJobs(const std::string& strWorker)
{
    if ((m_strBatchKind == "F1" || m_strBatchKind == "F2") && m_lstPendingJobKeys.empty() &&
        IsFirstJobRecordRequest() == 0)
        return 0;
    m_bPatternMultiJob = m_pPickingPattern != nullptr && MultiJob(*m_pPickingPattern) != 0 ? 1 : 0;
    m_bContinuousMode = 0;
    const JobPtr pFirst = PeekFirstJob();
    if (pFirst && (pFirst->m_nDetailType == 1 || pFirst->m_nDetailType == 2))
    {
        if (m_nContinuousCount > 1)
            m_bContinuousMode = 1;
        const int nCount = GetJobCount();
        if (nCount >= m_nContinuousCount)
            return m_nContinuousCount;
        if (!m_tmHandOut.IsExpired())
            return 0;
        if (nCount == 1)
            m_bContinuousMode = 0;
        return nCount;
    }
    if (m_bPatternMultiJob != 0)
    {
        const int nCount = GetJobCount();
        if (nCount >= m_nMultiJobCount)
            return m_nMultiJobCount;
        return m_tmHandOut.IsExpired() ? nCount : 0;
    }
    return CGLJobManager::CountReadyJobs(strWorker);
}

// ---- The step ----

int CGLPickingHojyuuJM::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    m_bLighten = 0;
    if (!BeginStep(fDt, nFlag, pOrigin))
        return 0;
    ClearWaitingWorkerTexts();
    if (!m_ArrivingWorkerList.empty())
    {
        m_WaitingWorkerList.insert(m_WaitingWorkerList.end(), m_ArrivingWorkerList.begin(),
                                   m_ArrivingWorkerList.end());
        m_ArrivingWorkerList.clear();
    }
    ResumeRestedWorkers();
    if (!IsPowered())
        return 0;
    CGLElement* pOperator = FindBatchOperator();
    if (pOperator != nullptr && m_bStarted == 0)
        return 0;
    m_tmHandOut.AddTime(fDt);
    // The release timer runs as in every manager's step: the base count this one falls back on
    // would otherwise never release a short group.
    m_ReleaseTimer.AddTime(fDt);
    if (!m_lstPackRequests.empty())
        DispatchPackRequests();
    const int nReady = CountReadyJobs(kPickingHojyuuRequestsEmpty);
    if (nReady > 0)
    {
        m_bLighten = 1;
        if (CGLElement* pWorker = FindWorkerForStep())
            HandOutToWorker(pWorker, nReady);
    }
    // As in every manager's step, a waiting worker marked to leave goes once nothing holds it
    // here; it would otherwise stay marked in this manager's list.
    RetireMarkedWorkers();
    // The batch end.
    if (m_bStarted == 0 || m_bBatchEndReported != 0 || !m_BusyWorkerList.empty() ||
        !m_lstAreaKeys.empty())
        return 1;
    if (!m_lstPendingJobKeys.empty())
    {
        if (!m_JobQueue.empty() || !m_tblJobToKeys->IsEmpty())
            return 1;
        const bool bAreaConsolidation =
            (m_strBatchKind == "F4" || m_strBatchKind == "F5") && m_pPickingPattern == nullptr;
        if (!bAreaConsolidation && !PatternConsolidates())
            return 1;
    }
    if (m_pPickingPattern == nullptr ? m_strBatchKind == "D6" : OrderMode(*m_pPickingPattern) == 2)
        return 1;
    std::string strFolder, strFile, strBatch, strArea, strPicking, strTerminal;
    SplitFolderAndFileName(m_strCurrentBatchFile, strFolder, strFile);
    SplitELocationCode(strFile, strBatch, strArea, strPicking, strTerminal);
    m_bBatchEndReported = 1;
    if (auto* p = CachedCast<CGLBatchOperator>(pOperator))
        p->StartMatchingBatches(strBatch, strArea, strPicking, strTerminal, this);
    return 1;
}

// ---- Hand-out ----

CGLJobManager::JobPtr CGLPickingHojyuuJM::TakeHeldJob(CGLElement* pWorker)
{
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

void CGLPickingHojyuuJM::ResetHandOutTimerWhenIdle()
{
    if (m_JobQueue.empty())
        m_tmHandOut.Reset();
}

bool CGLPickingHojyuuJM::HandOutToWorker(CGLElement* pWorker, int nReady, bool bReturnOnFailure)
{
    if (pWorker == nullptr)
        return false;
    if (m_bPatternMultiJob != 0 || m_bContinuousMode != 0)
    {
        CJobList jobs;
        for (int i = 0; i < nReady; ++i)
        {
            JobPtr p = TakeHeldJob(pWorker);
            // An absent job ends the taking: every later take would find none as well, and
            // listing the absent ones would give the assignment nothing more.
            if (!p)
                break;
            jobs.push_back(std::move(p));
        }
        const bool bDone = !jobs.empty() && AssignJobsToWorker(pWorker, jobs);
        if (bDone)
            ClearLeaveMark(pWorker);
        else
        {
            if (bReturnOnFailure)
                ReturnWorker(pWorker, false);
            // Jobs whose instruction list cannot be built are dropped, as a single job is: put
            // back, they would fail again at every step and hold up the jobs queued behind them.
            // They are traced so that they do not vanish unseen.
            if (!jobs.empty())
                TraceText("jobs for " + pWorker->GetName() + " dropped: no instruction list.", 1,
                          13);
        }
        if (m_pCurrentJob && std::find(jobs.begin(), jobs.end(), m_pCurrentJob) != jobs.end())
            m_pCurrentJob.reset();
        ResetHandOutTimerWhenIdle();
        return bDone;
    }
    bool bAssigned = false;
    int n = nReady;
    do
    {
        const JobPtr pJob = TakeHeldJob(pWorker);
        if (!pJob)
            break;
        bAssigned = AssignJobToWorker(pWorker, pJob);
        if (!bAssigned)
            TraceDroppedJob(*pJob);
        // The job is done with either way; no current job refers to it any more.
        if (m_pCurrentJob == pJob)
            m_pCurrentJob.reset();
        // Counted again after every job, given or not: the count also sets the modes the next
        // hand-out builds with.
        n = CountReadyJobs(kPickingHojyuuRequestsEmpty);
    } while (!bAssigned && n > 0);
    if (!bAssigned)
    {
        if (bReturnOnFailure)
            ReturnWorker(pWorker, false);
        return false;
    }
    ClearLeaveMark(pWorker);
    return true;
}

void CGLPickingHojyuuJM::TraceDroppedJob(const CJobInfo& job)
{
    TraceText("job of " + job.m_strRequesterName + " dropped: no instruction list.", 1, 13);
}

// As the base's hand-out: a worker given work, one job or several, is no longer marked to leave.
void CGLPickingHojyuuJM::ClearLeaveMark(CGLElement* pWorker)
{
    pWorker->SetFlagWord(0,
                         pWorker->GetFlagWord(0) & ~static_cast<unsigned>(WAITING_FOR_WORK_MARK));
}

std::string CGLPickingHojyuuJM::JobKeyOf(const CJobInfo& job)
{
    if (m_nJobKeySource != 0)
        return job.m_strListNo;
    CGLElement* pLoad = FindNamedElement(job.m_strLoadName);
    return pLoad != nullptr ? pLoad->GetBarCode() : std::string();
}

void CGLPickingHojyuuJM::SetAssignValues(CGLElement* pWorker, CJobInfo& job)
{
    m_strCollectLabelNo = job.m_strListNo;
    m_strJobRequestDeviceName = job.m_strRequesterName;
    m_strLocation = job.m_strLocation;
    m_strJobDetailType = std::to_string(job.m_nDetailType);
    m_bDetailType4 = job.m_nDetailType == 4 ? 1 : 0;
    if (job.m_nDetailType == 1 && m_bShortagePicking != 0)
        FillShortageLocations(job);
    std::string strGroup;
    if (CGLElement* p = FindNamedElement(job.m_strRequesterName))
        strGroup = p->GetJobRequestGroup();
    CollectTargetDevices(strGroup);
    TakeLoadTextsFromJob();
    CollectCommunicationManager();
    TakeBoxMeasuresFromJob();
    TakeTrueRequestDeviceName();
    if (job.m_nDetailType == 1)
        TakeBatchIDFromRecord();
    if (job.m_pPickingPattern != nullptr)
        SetPickingPattern(*job.m_pPickingPattern);
    (void)pWorker;
}

void CGLPickingHojyuuJM::AppendForeignWorkerLines(CGLElement* pWorker)
{
    auto* pMan = dynamic_cast<CGLInstructionListMan*>(pWorker);
    if (pMan != nullptr && pMan->GetManagerName() != m_strName)
        AppendCommandLines(4, true, true);
}

bool CGLPickingHojyuuJM::AssignJobToWorker(CGLElement* pWorker, const JobPtr& pJob)
{
    if (pWorker == nullptr || !pJob)
        return false;
    auto* pMan = dynamic_cast<CGLInstructionListMan*>(pWorker);
    if (pMan != nullptr)
        pMan->ClearVariables();
    if (!Contains(m_BusyWorkerList, pWorker))
        m_BusyWorkerList.push_back(pWorker);
    m_pCurrentJob = pJob;
    CJobInfo& job = *pJob;
    SetAssignValues(pWorker, job);
    const bool bForeign = pMan != nullptr && pMan->GetManagerName() != m_strName;
    const int nKind = job.m_nJobKind;
    if (nKind == 1)
    {
        const std::string K = JobKeyOf(job);
        const bool bSections = !HasNoSubcommands();
        if (bSections)
            m_CommandList[0].clear();
        m_lstExtraLines.clear();
        // Lines left from a job whose list could not be built are not handed to this one.
        DeletePendingLines();
        RefreshSystemVariables(pWorker);
        if (bForeign)
            AppendCommandLines(4, true, true);
        if (bSections && !BuildPickingJobText(pWorker, K, job))
            return false;
        RefreshSystemVariables(pWorker);
        // Lines built record by record are handed out as built. Where none were (no sub-command
        // sections, or a list the batch kind takes as it stands) the job's command list goes out
        // as for a single job: the worker would otherwise get no line, and the jobs merged into
        // this one would be lost.
        if ((m_bContinuousMode != 0 || m_bWaitForSorterData != 0 || m_bPatternMultiJob != 0) &&
            !m_lstExtraLines.empty())
        {
            CopyLineList(m_CommandList[0], m_lstExtraLines);
            PrependParameterSetLines();
            m_lstExtraLines.clear();
            PassPendingLinesWithPattern(pWorker);
        }
        else if (AppendCommandLines(1, false, true))
            PassPendingLinesWithPattern(pWorker);
    }
    else if (nKind == 2 || nKind == 3)
    {
        RefreshSystemVariables(pWorker);
        DeletePendingLines();
        // A worker of another manager gets this manager's preface (command list 4) first; the
        // job's list then follows it instead of emptying the lines, or the preface would be lost.
        if (bForeign)
            AppendCommandLines(4, true, true);
        if (AppendCommandLines(nKind, !bForeign, !bForeign))
            PassPendingLinesWithPattern(pWorker);
    }
    if (pMan != nullptr)
    {
        pMan->SetManagerName(m_strName);
        pMan->SetJobRequestGroup(job.m_strJobRequestGroup);
        pMan->SetRestState(0, 0.0f);
    }
    return true;
}

CGLJobManager::JobPtr CGLPickingHojyuuJM::MergeJobRequests(const CJobList& jobs)
{
    if (jobs.empty() || !jobs.front())
        return JobPtr();
    auto pMerged = std::make_shared<CJobInfo>(*jobs.front());
    const int nFields = std::max(ColumnOf(FIELD_LOAD_SECOND_TEXT), 0) + 1;
    for (const JobPtr& p : jobs)
    {
        if (!p)
            continue;
        if (p->m_pRecordData == nullptr)
        {
            auto* pRow = new CStringArray;
            pRow->m_aTexts.resize(static_cast<std::size_t>(nFields));
            p->SetRecordData(pRow);
        }
        p->FillRecordRow(m_anColumn);
        pMerged->AddRecordRowCopy(*p->m_pRecordData);
    }
    return pMerged;
}

bool CGLPickingHojyuuJM::AssignJobsToWorker(CGLElement* pWorker, CJobList& jobs)
{
    if (pWorker == nullptr || jobs.empty())
        return false;
    auto* pMan = dynamic_cast<CGLInstructionListMan*>(pWorker);
    if (pMan != nullptr)
        pMan->ClearVariables();
    if (m_bContinuousMode != 0 || m_bPatternMultiJob != 0)
    {
        JobPtr pMerged = MergeJobRequests(jobs);
        if (!pMerged)
            return false;
        if (pMerged->m_pPickingPattern != nullptr)
            SetPickingPattern(*pMerged->m_pPickingPattern);
        if (!AssignJobToWorker(pWorker, pMerged))
        {
            if (m_pCurrentJob == pMerged)
                m_pCurrentJob.reset();
            return false;
        }
        if (m_pCurrentJob == pMerged)
            m_pCurrentJob.reset();
        jobs.clear();
        return true;
    }
    // Several jobs built into one instruction list.
    if (!Contains(m_BusyWorkerList, pWorker))
        m_BusyWorkerList.push_back(pWorker);
    const JobPtr& pFirst = jobs.front();
    m_pCurrentJob = pFirst;
    SetAssignValues(pWorker, *pFirst);
    if (!HasNoSubcommands())
        m_CommandList[0].clear();
    m_lstExtraLines.clear();
    DeletePendingLines();
    RefreshSystemVariables(pWorker);
    AppendForeignWorkerLines(pWorker);
    CTextList keys;
    CRowList rows;
    for (const JobPtr& p : jobs)
    {
        if (!p)
            continue;
        const std::string K = JobKeyOf(*p);
        if (!K.empty() && GetJobRows(rows, K))
            keys.push_back(K);
    }
    if (m_bSortRows != 0 && m_pPickingPattern == nullptr)
        SortRowsByLocation(rows);
    if (m_pPickingPattern != nullptr)
        BuildRecordJobText(pWorker, rows, std::string(), *pFirst);
    else
        BuildOriconJobText(pWorker, rows, keys, *pFirst);
    if (m_CommandList[0].empty())
        return false;
    RefreshSystemVariables(pWorker);
    if (AppendCommandLines(1, true, true))
        PassPendingLinesWithPattern(pWorker);
    if (pMan != nullptr)
    {
        pMan->SetManagerName(m_strName);
        pMan->SetJobRequestGroup(pFirst->m_strJobRequestGroup);
        pMan->SetRestState(0, 0.0f);
    }
    return true;
}

// ---- A worker's next job and its report home ----

void CGLPickingHojyuuJM::RequestNextJob(CGLElement* pRequester)
{
    // The base road also rebuilds the worker's job-name index first; that index follows the
    // worker's held jobs at every change, so the rebuild changes nothing here.
    CGLJobManager::RequestNextJob(pRequester);
}

void CGLPickingHojyuuJM::BeforeNextJobModes()
{
    // Only a request that reaches the mode rules clears the option: a worker deleted on its
    // request, given one of its held jobs or sent back for the worker limit leaves it as it was.
    m_nPickingOption = 0;
}

void CGLPickingHojyuuJM::GiveHeldJob(CGLElement* pW)
{
    const JobPtr pJob = TakeHeldJob(pW);
    // A held job that cannot be built is dropped as in the step's hand-out, and its worker, left
    // with no line to run, goes back to the manager: kept busy, it would wait for good and hold
    // up the batch end.
    if (!pJob || !AssignJobToWorker(pW, pJob))
    {
        if (pJob)
            TraceDroppedJob(*pJob);
        ReturnWorker(pW, false);
    }
    if (m_pCurrentJob == pJob)
        m_pCurrentJob.reset();
}

bool CGLPickingHojyuuJM::GiveOwnJob(CGLElement* pW)
{
    const int n = CountReadyJobs(pW->GetName());
    if (n == 0 || !IsPowered())
        return false;
    HandOutToWorker(pW, n);
    return true;
}

void CGLPickingHojyuuJM::ReportReturnHome(CGLElement* pRequester)
{
    const std::string strName = pRequester != nullptr ? pRequester->GetName() : std::string();
    // The reporting worker itself when it is one of this manager's, not the first element of its
    // name: a namesake would be given the job, or the reporting worker left unsent.
    CGLElement* pW = pRequester != nullptr && IsConnectedAs(this, pRequester, "WorkerLink")
                         ? pRequester
                         : nullptr;
    TraceText(&LogTextReportReturnOf, strName, 0, 14);
    const int n = CountReadyJobs(kPickingHojyuuRequestsEmpty);
    if (pW != nullptr && n > 0 && IsPowered())
    {
        // A worker already waiting here stays listed once.
        if (!HandOutToWorker(pW, n, false) && !Contains(m_WaitingWorkerList, pW))
            ReturnWorker(pW, false);
        return;
    }
    if (pW == nullptr && m_pDocument != nullptr && pRequester != nullptr &&
        m_pDocument->IsInElementList(pRequester))
    {
        auto* pMan = dynamic_cast<CGLInstructionListMan*>(pRequester);
        if (pMan != nullptr && pMan->GetWorkerLinkName() != m_strName)
            pW = pMan;
    }
    if (pW != nullptr && !Contains(m_WaitingWorkerList, pW))
        ReturnWorker(pW, false);
}
