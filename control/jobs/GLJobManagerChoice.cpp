// The job queue in priority order, the choice of jobs for a worker and how many at once, the
// counts of ready jobs, jobs shared between managers, worker limits and the search for a
// manager that needs help.
#include "control/jobs/GLJobManager.h"
#include "data/JobRecords.h"
#include "devices/storage/GLKarioki.h"
#include "document/QoremuDoc.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/SharedFunctions.h"
#include "instructions/CommandSignatures.h"
#include "kernel/TextFunctions.h"
#include "platform/Messages.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Safeguards.h"

namespace
{
// A named object rather than a literal, because PassesRequestFilter binds a reference to it and
// the count functions take their text by reference; no temporary string is made per call.
const std::string kEmptyText;
const std::string kTakeJobConnect = "TakeJobConnect";
const std::string kHelpConnect = "HelpConnect";

// "TargetDeviceConnect<n>" for n 1..8, made once: the step's job counts ask for them. Any
// other n names a connection that no element has.
const std::string& TargetConnectName(int n)
{
    // Callers keep indexes from 0 to 7 and pass them with 1 added. The texts live until the
    // program ends, so the returned reference can be held across a whole connection loop. A 9 is
    // answered with entry 0, and the loop over it finds nothing.
    static const std::string aNames[9] = {
        "TargetDeviceConnect0", "TargetDeviceConnect1", "TargetDeviceConnect2",
        "TargetDeviceConnect3", "TargetDeviceConnect4", "TargetDeviceConnect5",
        "TargetDeviceConnect6", "TargetDeviceConnect7", "TargetDeviceConnect8"};
    return aNames[n >= 1 && n <= 8 ? n : 0];
}
} // namespace

// ---- Queue ----

void CGLJobManager::QueueJob(const JobPtr& pJob, bool bAtHead)
{
    if (!pJob)
        return;
    // Started ahead of the duplicate test, so a job that is queued already starts the timer too.
    // CountReleasableJobs relies on this timer to let a group go that never reaches its number.
    m_ReleaseTimer.Start();
    if (std::find(m_JobQueue.begin(), m_JobQueue.end(), pJob) != m_JobQueue.end())
        return; // a shared job reaches a queue once
    const int p = pJob->m_nPriority;
    // Searched from the back, so jobs of equal priority stay in order of arrival. With priorities
    // 5, 3, 3, 1 a new 3 passes the 1, stops at the second 3 and is placed between them.
    if (!bAtHead)
    {
        // Behind the last job of at least its priority; none: at the head.
        auto it = m_JobQueue.end();
        while (it != m_JobQueue.begin())
        {
            if ((*(it - 1))->m_nPriority >= p)
                break;
            --it;
        }
        m_JobQueue.insert(it, pJob);
        return;
    }
    // The head means the head of the job's own priority, not of the queue. With 5, 3, 3, 1 a new 3
    // goes in behind the 5 and before both others of its priority.
    auto it = std::find_if(m_JobQueue.begin(), m_JobQueue.end(),
                           [p](const JobPtr& q) { return q->m_nPriority <= p; });
    m_JobQueue.insert(it, pJob);
}

bool CGLJobManager::RemoveQueuedJob(const JobPtr& pJob)
{
    const auto it = std::find(m_JobQueue.begin(), m_JobQueue.end(), pJob);
    if (it == m_JobQueue.end())
        return false;
    m_JobQueue.erase(it);
    return true;
}

// Both calls are needed: WithdrawJobFromTakers leaves the queue of the manager it is called on
// alone and clears the job from the queues of managers connected with it.
void CGLJobManager::WithdrawQueuedJob(const JobPtr& pJob)
{
    WithdrawJobFromTakers(pJob);
    RemoveQueuedJob(pJob);
}

// ---- Hand-out ----

bool CGLJobManager::HasHeldJobs(CGLElement* pWorker) const
{
    const auto it = m_HeldJobs.find(pWorker);
    return it != m_HeldJobs.end() && !it->second.empty();
}

// More than a look: a worker without held jobs gets a selection first, which takes jobs out of the
// queues. The front job stays held until DropHeldJob or ReturnHeldJobToQueue removes it, so
// calling again answers the same job. A null result means there was nothing to select.
CGLJobManager::JobPtr CGLJobManager::PeekHeldJob(CGLElement* pWorker)
{
    if (!HasHeldJobs(pWorker))
        SelectJobsForWorker(pWorker);
    const auto it = m_HeldJobs.find(pWorker);
    return it == m_HeldJobs.end() || it->second.empty() ? JobPtr() : it->second.front();
}

// Appends to the caller's vector without clearing it. The pointers are borrowed: the held list
// still owns the records, so they are good only while the jobs stay held or queued.
void CGLJobManager::GetHeldJobRecords(const CGLElement* pWorker, std::vector<CJobInfo*>& jobs) const
{
    const auto it = m_HeldJobs.find(pWorker);
    if (it != m_HeldJobs.end())
        for (const JobPtr& p : it->second)
            jobs.push_back(p.get());
}

// Takes over ownership, the counterpart of GetHeldJobRecords. Each record is wrapped in a new
// JobPtr and so must not belong to another one already. The vector is emptied so that the caller
// keeps no pointers to records it no longer owns.
void CGLJobManager::AdoptHeldJobs(CGLElement* pWorker, std::vector<CJobInfo*>& jobs)
{
    for (CJobInfo* p : jobs)
        if (p != nullptr)
            m_HeldJobs[pWorker].push_back(JobPtr(p));
    jobs.clear();
}

// Pass a JobPtr of your own, not the element inside the held list: pJob is a reference and is
// compared with the current job after that element has been erased. AssignQueuedJob holds a copy
// for this reason.
void CGLJobManager::DropHeldJob(CGLElement* pWorker, const JobPtr& pJob)
{
    const auto it = m_HeldJobs.find(pWorker);
    if (it == m_HeldJobs.end())
        return;
    CJobList& list = it->second;
    const auto at = std::find(list.begin(), list.end(), pJob);
    if (at != list.end())
        list.erase(at);
    // A worker's entry goes with its last job. Neither the iterator nor the list reference may be
    // used after this point.
    if (list.empty())
        m_HeldJobs.erase(it);
    // The record is done with: no current job refers to it any more.
    if (m_pCurrentJob == pJob)
        m_pCurrentJob.reset();
}

void CGLJobManager::ReturnHeldJobToQueue(const JobPtr& pJob, CGLElement* pWorker)
{
    const auto it = m_HeldJobs.find(pWorker);
    if (it != m_HeldJobs.end())
    {
        const auto at = std::find(it->second.begin(), it->second.end(), pJob);
        if (at != it->second.end())
            it->second.erase(at);
        if (it->second.empty())
            m_HeldJobs.erase(it);
    }
    // Put at the very front whatever its priority, in contrast to QueueJob, so this job is the
    // first to be looked at again. Code that reads the queue can therefore not count on strict
    // priority order.
    m_JobQueue.insert(m_JobQueue.begin(), pJob);
}

// The pointer serves as a map key and is not dereferenced, so the worker itself is not needed any
// more. The range insert keeps the jobs in the order in which they were held.
void CGLJobManager::ReturnHeldJobsOfGoneWorker(const CGLElement* pWorker)
{
    const auto it = m_HeldJobs.find(pWorker);
    if (it == m_HeldJobs.end())
        return;
    // As a job whose placement check failed: at the head, before the jobs still queued.
    m_JobQueue.insert(m_JobQueue.begin(), it->second.begin(), it->second.end());
    m_HeldJobs.erase(it);
}

// Ties the hand-out together: peek, optional placement check, assignment, drop. The two failures
// differ: a failed placement check puts the job back in the queue, while a failed assignment
// leaves it held for this worker, and the next call tries the same job again.
bool CGLJobManager::AssignQueuedJob(CGLElement* pWorker)
{
    const JobPtr pJob = PeekHeldJob(pWorker);
    if (!pJob)
        return false;
    if (m_bCheckTargetBeforeAssign)
    {
        const int r = CountPlacementStations(1);
        m_bTargetCheckResult = r;
        if (r == 0)
        {
            ReturnHeldJobToQueue(pJob, pWorker);
            return false;
        }
    }
    if (!AssignJobToWorker(pWorker, pJob))
        return false;
    // The waiting mark is cleared only once the assignment has succeeded, and the other bits of
    // the flag word stay as they are. A worker whose assignment failed still counts as waiting for
    // work.
    pWorker->SetFlagWord(0,
                         pWorker->GetFlagWord(0) & ~static_cast<unsigned>(WAITING_FOR_WORK_MARK));
    DropHeldJob(pWorker, pJob);
    return true;
}

void CGLJobManager::SelectJobsForWorker(CGLElement* pWorker)
{
    m_ScratchJobs2.clear();
    CollectCandidateJobs(pWorker, m_ScratchJobs2);
    // The candidates move to a local list before any job is given out. The kept list is empty
    // again afterwards and holds no references that would keep finished records alive.
    CJobList list;
    list.swap(m_ScratchJobs2);
    GiveJobsToWorker(pWorker, list, m_nReleaseGroupMode != 0);
}

void CGLJobManager::CollectCandidateJobs(CGLElement* pWorker, CJobList& list)
{
    CJobList selectable;
    // A mode outside 0 to 2 yields no candidates at all, so the worker gets no job. Mode 0 keeps
    // the queue order, 1 puts large groups first, 2 goes round the groups by name.
    if (m_nJobSelectMode < 0 || m_nJobSelectMode > 2)
        return;
    CollectSelectableJobs(selectable);
    if (m_nJobSelectMode == 1)
        OrderJobsByGroupSize(selectable, list);
    else if (m_nJobSelectMode == 2)
        OrderJobsByGroupRotation(pWorker, selectable, list);
    else
        list = selectable;
    if (m_nReleaseGroupMode == 0)
        return;
    const std::string strWorker = pWorker != nullptr ? pWorker->GetName() : std::string();
    if (m_bReleaseByCount)
    {
        // Counts are taken over the candidates, not the whole queue, and are complete before
        // anything is erased. With a required count of 3, four jobs of one group stay and two of
        // another are dropped.
        std::map<std::string, int> counts;
        for (const JobPtr& p : list)
            ++counts[p->m_strJobRequestGroup];
        std::erase_if(list, [&](const JobPtr& p)
                      { return counts[p->m_strJobRequestGroup] < m_nReleasedJobCount; });
    }
    // Moves a single job to the front, the first one of the group this worker had last. With A1,
    // B1, B2 and last group B the list becomes B1, A1, B2. This has to run before the next step,
    // which may forget the last group.
    if (m_nJobSelectOption3)
    {
        const std::string strLast = GetWorkerLastGroup(strWorker);
        const auto it =
            std::find_if(list.begin(), list.end(),
                         [&](const JobPtr& p) { return p->m_strJobRequestGroup == strLast; });
        if (it != list.end())
            std::rotate(list.begin(), it, it + 1);
    }
    if (m_nJobSelectOption4)
    {
        // The worker's own entry is removed first, or the group it worked on itself would look
        // taken. GiveJobsToWorker enters the new group again. Without a worker name the whole map
        // is cleared.
        RemoveWorkerLastGroup(strWorker);
        auto taken = [&](const JobPtr& p)
        {
            for (const auto& [strName, texts] : m_RequesterTextMap)
                if (texts[0] == p->m_strJobRequestGroup)
                    return true;
            return false;
        };
        // Groups that other workers had last are left out, unless that would leave nothing. With
        // groups A and B and another worker on A, the jobs of B remain; with both taken the list
        // stays whole and the worker still gets a job.
        if (!std::all_of(list.begin(), list.end(), taken))
            std::erase_if(list, taken);
    }
}

void CGLJobManager::GiveJobsToWorker(CGLElement* pWorker, CJobList& list, bool bGroup)
{
    if (list.empty() || pWorker == nullptr)
        return;
    // A copy, because the job it is read from leaves the list in the first round of the loop.
    const std::string strGroup = list.front()->m_strJobRequestGroup;
    int nGiven = 0;
    JobPtr pLast;
    while (!list.empty())
    {
        // With a count of 2 and A1, A2, A3, B1 the worker gets A1 and A2. With -1 there is no
        // limit by number: in group mode it gets all three A jobs and stops at B1, otherwise the
        // complete list.
        if (m_nContinuousJobCount > 0 && nGiven >= m_nContinuousJobCount)
            break;
        JobPtr pJob = list.front();
        if (bGroup && pJob->m_strJobRequestGroup != strGroup)
            break;
        list.erase(list.begin());
        // The job is held before it leaves the queues, and pJob keeps the record alive in between.
        // Withdrawing covers the connected managers as well, so none of them can give the same job
        // to a second worker.
        m_HeldJobs[pWorker].push_back(pJob);
        WithdrawJobFromTakers(pJob);
        RemoveQueuedJob(pJob);
        pLast = pJob;
        ++nGiven;
    }
    if (!pLast)
        return;
    // The group is noted in three places with different readers: the manager's last key, the
    // worker's key for CountJobsForWorker, and the worker's last group for the choice in
    // CollectCandidateJobs. ReleaseWorker clears the two kept per worker.
    m_strLastJobKey = pLast->m_strJobRequestGroup;
    m_WorkerJobKeyMap[pWorker->GetName()] = pLast->m_strJobRequestGroup;
    SetWorkerLastGroup(pWorker->GetName(), pLast->m_strJobRequestGroup);
}

// ---- Counts ----

int CGLJobManager::CountReleasableJobs()
{
    const int n = CountSelectableJobs(m_ScratchJobs);
    if (n == 0 || m_bReleaseByCount == 0)
        return n;
    // With a required number of 10 and 4 jobs ready, the answer is 0 until the release timer has
    // expired, then 4. A required number of 0 switches the holding back off.
    if (m_nReleaseJobCount > 0 && n < m_nReleaseJobCount && !m_ReleaseTimer.IsExpired())
        return 0;
    return n;
}

// The return value is the answer; the list is working space and can be empty beside a count above
// zero. Code that needs the jobs themselves has to use CollectSelectableJobs.
int CGLJobManager::CountSelectableJobs(CJobList& list)
{
    list.clear();
    CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    int nCached = 0;
    if (pDoc != nullptr && pDoc->FindCachedJobCount(this, nCached))
        return nCached;
    // Only the count is answered (a count found kept leaves the list empty too): where no check
    // asks the target devices, the jobs the request filter passes are counted in place.
    int n = 0;
    // This condition must match the tests in CollectSelectableJobs: when none of its device checks
    // is switched on, the request filter alone decides. A further check added there has to be
    // excluded here too, or the count and the choice would disagree.
    if (m_bCheckTargetBeforeAssign == 0 && (m_nTargetCheckFlags & 3) == 0)
    {
        for (const JobPtr& p : m_JobQueue)
            n += PassesRequestFilter(*p) ? 1 : 0;
    }
    else
    {
        CollectSelectableJobs(list);
        n = static_cast<int>(list.size());
    }
    // With nothing selectable in its own queue, a manager reports the jobs it may take from its
    // source. It can therefore have ready jobs while its queue is empty.
    if (n == 0)
    {
        list.clear();
        n = CountTakeableJobs(list);
    }
    if (pDoc != nullptr)
        pDoc->StoreCachedJobCount(this, n);
    return n;
}

// Returns the size of the largest group in the queue and puts the size of the worker's own group
// into nCount, 0 if it has none or none of its jobs wait. The kept list points at texts inside
// queued jobs, so it must not be used after the queue changes.
int CGLJobManager::CountJobsForWorker(const std::string& strWorker, int& nCount)
{
    // The step counts this every sub-step while jobs wait for their group to fill: the counts
    // go into a kept list that points at the jobs' own group texts.
    auto& counts = m_ScratchGroupCounts;
    int nLargest = CountQueuedJobsByGroup(counts);
    nCount = 0;
    const auto itOwn =
        strWorker.empty() ? m_WorkerJobKeyMap.end() : m_WorkerJobKeyMap.find(strWorker);
    auto countOf = [&](const std::string& strGroup) -> int*
    {
        for (auto& [pGroup, n] : counts)
            if (*pGroup == strGroup)
                return &n;
        return nullptr;
    };
    if (itOwn != m_WorkerJobKeyMap.end())
        if (const int* p = countOf(itOwn->second))
            nCount = *p;
    if (!(m_bReleaseControl && m_nJobSelectOption4 && !strWorker.empty()))
        return nLargest;
    // A single group is answered whole even if another worker is on it, as there is no other group
    // to turn to.
    if (counts.size() == 1)
        return counts.front().second;
    // A group another worker is on is left to it.
    for (const auto& [strName, strGroup] : m_WorkerJobKeyMap)
        if (strName != strWorker)
            if (int* p = countOf(strGroup))
                *p = -1;
    // Groups marked -1 belong to other workers and drop out. With five jobs of A, three of B and
    // another worker on A, the largest is now 3. An own group that is marked as well leaves nCount
    // at the value found above.
    nLargest = 0;
    for (const auto& [pGroup, n] : counts)
    {
        if (n < 0)
            continue;
        nLargest = std::max(nLargest, n);
        if (itOwn != m_WorkerJobKeyMap.end() && *pGroup == itOwn->second)
            nCount = n;
    }
    return nLargest;
}

int CGLJobManager::GetJobCount()
{
    CJobList list;
    return static_cast<int>(m_JobQueue.size()) + CountTakeableJobs(list);
}

// The first manager found along the connection is the one source; further ones are not asked. The
// search result is kept in m_TakeSource, since the job counts ask for it constantly.
CGLJobManager* CGLJobManager::FindTakeSource()
{
    CGLElement* pFound = m_TakeSource.Get(
        *this,
        [this]() -> CGLElement*
        {
            for (CConnectionPos pos = FindConnection(this, kTakeJobConnect); pos;)
                if (CGLJobManager* p = AsManager(GetNextConnection(kTakeJobConnect, pos)))
                    return p;
            return nullptr;
        });
    // Only a manager is kept.
    return static_cast<CGLJobManager*>(pFound);
}

int CGLJobManager::CountTakeableJobs(CJobList& list)
{
    CGLJobManager* pSource = FindTakeSource();
    if (pSource == nullptr)
        return 0;
    return pSource->CollectTakeableJobs(m_strJobRequestGroup, list);
}

// Runs on the manager that gives jobs, with the taker's group as the pattern. Jobs are appended
// but stay in this queue. A manager with lines in its first command list, or without a document,
// gives none.
int CGLJobManager::CollectTakeableJobs(const std::string& strPattern, CJobList& list)
{
    if (!m_CommandList[0].empty() || m_pDocument == nullptr)
        return 0;
    int n = 0;
    for (const JobPtr& pJob : m_JobQueue)
    {
        CGLElement* pRequester = FindRequesterOf(*pJob);
        if (pRequester == nullptr)
            continue;
        // The group compared is that of the element that requested the job, not the one written in
        // the job. A job whose requester cannot be found is not takeable. An empty group on either
        // side matches.
        const std::string& strGroup = pRequester->GetJobRequestGroup();
        if (strGroup.empty() || strPattern.empty() || strGroup == strPattern ||
            m_TakePattern.Matches(strGroup, strPattern))
        {
            list.push_back(pJob);
            ++n;
        }
    }
    return n;
}

CGLElement* CGLJobManager::FindRequesterOf(CJobInfo& job)
{
    // A taker counts the jobs it may take in every sub-step: the element found is kept with the
    // job while the model's elements and names give the same answer, not looked up by its name
    // each time.
    CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    if (pDoc == nullptr)
        return m_pDocument != nullptr ? m_pDocument->FindElementByName(job.m_strRequesterName)
                                      : nullptr;
    CJobInfo::SFoundRequester& found = job.m_FoundRequester;
    // Which counter matters depends on the kept answer. An element that was found can become wrong
    // when a name leaves the model; a kept miss can become wrong when a name joins. Other changes
    // leave the answer in use, which saves most of the lookups.
    auto changes = [pDoc](const CGLElement* p)
    { return p != nullptr ? pDoc->GetElementNameLeaves() : pDoc->GetElementNameJoins(); };
    if (found.pDocument == pDoc && found.nChanges == changes(found.pElement) &&
        found.strName == job.m_strRequesterName)
        return found.pElement;
    found.pElement = pDoc->FindElementByName(job.m_strRequesterName);
    found.pDocument = pDoc;
    found.strName = job.m_strRequesterName;
    // Has to come after pElement is set, because the new result decides which of the two counters
    // is stored. The name is kept as well, so a job given another requester is looked up again.
    found.nChanges = changes(found.pElement);
    return found.pElement;
}

// For each of the eight connections the first device with a fitting group gives its name;
// connection 3 fills entry 2. An entry without a fitting device keeps its earlier text. The result
// tells whether at least one was filled.
bool CGLJobManager::FillTargetDevices(const std::string& strGroup, CJobInfo& job)
{
    bool bAny = false;
    for (int n = 1; n <= 8; ++n)
    {
        const std::string& strName = TargetConnectName(n);
        for (CConnectionPos pos = FindConnection(this, strName); pos;)
        {
            CGLElement* p = GetNextConnection(strName, pos);
            if (p == nullptr)
                continue;
            const std::string& strOwn = p->GetJobRequestGroup();
            if (strGroup.empty() || strOwn == strGroup || strOwn.empty() ||
                MatchName(strGroup, strOwn))
            {
                job.m_strTargetDeviceName[n - 1] = p->GetName();
                bAny = true;
                break;
            }
        }
    }
    return bAny;
}

// Counts up to n stations that take a load the size of the connected sample element, so a call
// with 1 just asks whether there is one. It goes through ReserveSpot, and stopping at n also keeps
// further stations from being called. Without a size element the answer is 0.
int CGLJobManager::CountPlacementStations(int n)
{
    CConnectionPos pos;
    CGLElement* pSize =
        FindFirstConnection(this, TargetConnectName(m_nTargetConnectIndex3 + 1), pos);
    if (pSize == nullptr)
        return 0;
    const float L = pSize->GetLength(), W = pSize->GetWidth(), H = pSize->GetHeight();
    int nCount = 0;
    const std::string& strStations = TargetConnectName(m_nTargetConnectIndex4 + 1);
    for (CConnectionPos at = FindConnection(this, strStations); at && nCount < n;)
        if (auto* pStation = dynamic_cast<CGLKarioki*>(GetNextConnection(strStations, at)))
            if (pStation->ReserveSpot(nullptr, 1, 0, L, W, H) == 1)
                ++nCount;
    return nCount;
}

// ---- Worker limits ----

bool CGLJobManager::IsWorkerCountReached()
{
    // A count of 0 or less means no limit here, and the connections are then not counted.
    return m_nWorkerCount > 0 && CountConnections(this, "WorkerLink") >= m_nWorkerCount;
}

// An answer of 0 means no limit. Take an old count of 5 with rows of 2, 4 and 8 groups for 1, 3
// and 6 workers: 3 groups give 3 workers, 7 groups give 6 cut to 5, and 10 groups match no row and
// give 5. With a negative old count the table alone decides.
int CGLJobManager::GetWorkerLimit()
{
    if (m_nWorkerCountOld == 0)
        return 0;
    const int a = m_nWorkerOption ? CountReadyJobs(kEmptyText) : CountActiveGroups();
    int nTable = 0;
    if (m_nLimitGroups[0] != 0)
        for (int i = 0; i < 3; ++i)
        {
            // A row with 0 groups ends the table. ParseWorkerLimitTable keeps to this by clearing
            // all rows from the first bad one on.
            if (m_nLimitGroups[static_cast<std::size_t>(i)] == 0)
                break;
            if (a <= m_nLimitGroups[static_cast<std::size_t>(i)])
            {
                nTable = m_nLimitWorkers[static_cast<std::size_t>(i)];
                break;
            }
        }
    if (m_nWorkerCountOld >= 1 && (nTable == 0 || nTable > m_nWorkerCountOld))
        return m_nWorkerCountOld;
    return nTable;
}

bool CGLJobManager::IsWorkerLimitReached(bool bStrict)
{
    const int L = GetWorkerLimit();
    if (L == 0)
        return false;
    const int n = static_cast<int>(m_BusyWorkerList.size() + m_WaitingWorkerList.size() +
                                   m_ArrivingWorkerList.size());
    // With a limit of 3 and three workers the plain test says reached, and the strict one does not
    // until there is a fourth. Workers on their way and waiting ones count as much as busy ones.
    return bStrict ? n > L : n >= L;
}

int CGLJobManager::CountActiveGroups()
{
    // Asked by the worker limit within the step: the distinct groups go into kept slots, which
    // keep their room from one count to the next.
    std::size_t nUsed = 0;
    auto add = [&](const std::string& strGroup)
    {
        for (std::size_t i = 0; i < nUsed; ++i)
            if (m_ScratchGroups[i] == strGroup)
                return;
        // nUsed and not the size of the list says how many slots are valid; slots behind it hold
        // texts of earlier counts. Assigning to an old slot can reuse its memory. Jobs without a
        // group together count as one group.
        if (nUsed == m_ScratchGroups.size())
            m_ScratchGroups.push_back(strGroup);
        else
            m_ScratchGroups[nUsed] = strGroup;
        ++nUsed;
    };
    for (CGLElement* p : m_BusyWorkerList)
        add(p->GetJobRequestGroup());
    for (const JobPtr& p : m_JobQueue)
        add(p->m_strJobRequestGroup);
    m_ScratchTakeable.clear();
    // The takeable jobs by the source's own test, without filling their target devices: a
    // count leaves the jobs as they are.
    CountTakeableJobs(m_ScratchTakeable);
    for (const JobPtr& p : m_ScratchTakeable)
        add(p->m_strJobRequestGroup);
    // Emptied again at once, so the kept list does not hold on to job records after the count.
    m_ScratchTakeable.clear();
    return static_cast<int>(nUsed);
}

// Each text has the form groups, comma, workers: "4,2" means up to 4 groups for 2 workers. Without
// a comma the number is the group count and the workers are 0. std::atoi turns text that does not
// start with a number into 0, which the check below reports.
void CGLJobManager::ParseWorkerLimitTable()
{
    for (int i = 0; i < 3; ++i)
    {
        const std::string& str = m_strAuxText[static_cast<std::size_t>(i)];
        const std::size_t nComma = str.find(',');
        m_nLimitGroups[static_cast<std::size_t>(i)] = std::atoi(str.substr(0, nComma).c_str());
        m_nLimitWorkers[static_cast<std::size_t>(i)] =
            nComma == std::string::npos ? 0 : std::atoi(str.substr(nComma + 1).c_str());
    }
    // A second pass, since each row is compared with the one before it. Group counts must rise, a
    // filled row needs a count other than 0, and no filled row may follow an empty one.
    for (int i = 0; i < 3; ++i)
    {
        const auto u = static_cast<std::size_t>(i);
        const bool bEmpty = m_strAuxText[u].empty();
        std::string strMessage;
        if (i > 0 && !bEmpty && m_nLimitGroups[u - 1] >= m_nLimitGroups[u])
            strMessage = qtext::Format(LoadResourceString(12336).c_str(), i + 1, i);
        else if (!bEmpty && m_nLimitGroups[u] == 0)
            strMessage = qtext::Format(LoadResourceString(12337).c_str(), i + 1);
        else if (i > 0 && m_strAuxText[u - 1].empty() && m_nLimitGroups[u - 1] == 0 &&
                 m_nLimitGroups[u] > 0)
            strMessage = qtext::Format(LoadResourceString(12339).c_str(), i, i + 1);
        if (strMessage.empty())
            continue;
        ShowMessageBox(strMessage);
        // The first bad row and those after it are emptied. With "2,1", "2,3" and "5,4" the second
        // row does not rise, so only the first remains. One message is shown, as the search ends
        // here.
        for (int j = i; j < 3; ++j)
        {
            m_strAuxText[static_cast<std::size_t>(j)].clear();
            m_nLimitGroups[static_cast<std::size_t>(j)] = 0;
            m_nLimitWorkers[static_cast<std::size_t>(j)] = 0;
        }
        return;
    }
}

// ---- Help between managers ----

bool CGLJobManager::SearchHelpNeed(CVisits& visits, int nBudget, int nLevel)
{
    // Three brakes on the recursion: the depth, the managers already visited, which stops circles
    // of help connections, and the budget. A negative budget is never counted down and so sets no
    // limit.
    if (nLevel >= 31 || std::find(visits.begin(), visits.end(), this) != visits.end() ||
        nBudget == 0)
        return false;
    if (nBudget > 0)
        --nBudget;
    visits.push_back(this);
    for (CConnectionPos pos = FindConnection(this, kHelpConnect); pos;)
    {
        CGLJobManager* pH = AsManager(GetNextConnection(kHelpConnect, pos));
        if (pH == nullptr)
            continue;
        // The depth limit belongs to the manager to be helped: at level 1 a manager with a limit
        // of 1 is passed over and one with 2 is considered. Passing it over also leaves out the
        // managers behind it.
        if (pH->m_nMaxHelpDepth > 0 && pH->m_nMaxHelpDepth < nLevel + 1)
            continue;
        // Ready jobs alone are not enough: the manager must be powered and still have room for a
        // worker. If it fails this test, the search goes on through its own help connections.
        if (pH->CountReadyJobs(kEmptyText) != 0 && pH->IsPowered() &&
            !pH->IsWorkerLimitReached(false))
            return true;
        if (pH->SearchHelpNeed(visits, nBudget, nLevel + 1))
            return true;
    }
    return false;
}

// The help-need searches change nothing while they run, so each manager's count is the same
// without the count cache; switching the cache here would end that of a worker search they are
// part of.
bool CGLJobManager::DoesHelpManagerNeedWorker()
{
    m_HelpNeedVisits.clear();
    return SearchHelpNeed(m_HelpNeedVisits, -1, 1);
}

bool CGLJobManager::NeedsHelpWithin(int nBudget, bool bCheckSelf)
{
    if (bCheckSelf && CountReadyJobs(kEmptyText) != 0 && IsPowered() &&
        !IsWorkerLimitReached(false))
        return true;
    m_HelpNeedVisits.clear();
    // The starting level follows from the budget: 2 starts at level 3, and no limit starts at 0.
    // The visits are cleared for each search, because a manager left over from an earlier one
    // would be skipped. With a budget of 0 nothing beyond the manager's own need is considered.
    return SearchHelpNeed(m_HelpNeedVisits, nBudget, nBudget < 0 ? 0 : nBudget + 1);
}

bool CGLJobManager::CanWorkerHelpElsewhere(CGLElement* pWorker)
{
    auto* pMan = CachedCast<CGLInstructionListMan>(pWorker);
    if (pMan == nullptr || pMan->GetBorrowPath().empty() || m_pDocument == nullptr)
        return false;
    CGLJobManager* pM = AsManager(m_pDocument->FindElementByName(pMan->GetBorrowPath().front()));
    if (pM == nullptr)
        return false;
    // The first name on the borrow path is the manager asked, the number of names sets how far it
    // may look. Three names give a budget of 2; a single name gives 0, so just that manager's own
    // need counts.
    return pM->NeedsHelpWithin(static_cast<int>(pMan->GetBorrowPath().size()) - 1, true);
}

CGLElement* CGLJobManager::TakeWaitingWorkerFor(const std::string& strName)
{
    for (auto it = m_WaitingWorkerList.begin(); it != m_WaitingWorkerList.end(); ++it)
    {
        auto* pMan = CachedCast<CGLInstructionListMan>(*it);
        if (pMan == nullptr || pMan->GetReleasedByName() != strName)
            continue;
        // Clearing the name ends the reservation, so that the worker is not matched under it again
        // later. The return straight after the erase matters, as the loop's iterator is no longer
        // valid.
        pMan->SetReleasedByName(std::string());
        m_WaitingWorkerList.erase(it);
        return pMan;
    }
    return nullptr;
}

// With bFlag set, this manager's own waiting workers are left alone and only the managers behind
// it are searched. The visits list is shared by the complete search and guards against circles.
CGLElement* CGLJobManager::FindWorkerByChain(std::vector<std::string>& chain, CVisits& visits,
                                             const std::string& strName, bool bFlag)
{
    if (std::find(visits.begin(), visits.end(), this) != visits.end())
        return nullptr;
    CGLElement* pFound = nullptr;
    if (!m_WaitingWorkerList.empty() && !bFlag)
        pFound = TakeWaitingWorkerFor(strName);
    if (pFound == nullptr)
    {
        visits.push_back(this);
        for (CConnectionPos pos = FindConnection(this, kHelpConnect); pos && !pFound;)
        {
            CGLJobManager* pH = AsManager(GetNextConnection(kHelpConnect, pos));
            if (pH == nullptr)
                continue;
            // A connected manager with ready jobs and room for workers needs its own and is not
            // searched. One at its limit is searched past without touching its waiting workers;
            // one without ready jobs may give up a worker itself.
            const bool bReady = pH->CountReadyJobs(kEmptyText) != 0;
            if (bReady && pH->IsWorkerLimitReached(false))
                pFound = pH->FindWorkerByChain(chain, visits, strName, true);
            else if (!bReady)
                pFound = pH->FindWorkerByChain(chain, visits, strName, false);
        }
    }
    // Names are put in front while the recursion returns, so the chain reads from the asking
    // manager to the one that had the worker: first, second, third if the third had it.
    if (pFound != nullptr)
        chain.insert(chain.begin(), m_strName);
    return pFound;
}

CGLElement* CGLJobManager::FindWorkerForStep()
{
    // Nothing to search when no worker waits anywhere this manager could reach and it makes
    // none: the common idle case returns at once without building a chain.
    if (m_WaitingWorkerList.empty() && !m_bManAutoGen &&
        !m_HasHelp.Get(*this, [this] { return !HasNoConnectionNamed(this, kHelpConnect); }))
        return nullptr;
    std::vector<std::string> chain;
    m_WorkerSearchVisits.clear();
    // Each manager of the search is counted once: the counts are kept for this search only.
    CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    // The count cache must be switched off again before anything changes the queues, or old counts
    // would be answered. No return may be added between these two calls.
    if (pDoc != nullptr)
        pDoc->SetJobCountCacheOn(true);
    CGLElement* pWorker =
        FindWorkerForJobs(chain, m_WorkerSearchVisits, m_strName, false, 0, m_nMaxHelpDepth);
    if (pDoc != nullptr)
        pDoc->SetJobCountCacheOn(false);
    // The worker receives the chain as its list of names and this manager's job area, both only
    // once the search has ended and the chain is complete.
    if (auto* pMan = CachedCast<CGLInstructionListMan>(pWorker))
    {
        // The chain without the requesting manager itself.
        pMan->SetNameListExcept(chain, m_strName);
        pMan->SetJobArea(m_strJobArea);
    }
    return pWorker;
}

bool CGLJobManager::HasPoweredWaitingWorker()
{
    return std::any_of(m_WaitingWorkerList.begin(), m_WaitingWorkerList.end(),
                       [](CGLElement* p) { return p->IsPowered() != 0; });
}

// ---- Giving a worker back and rest ----

void CGLJobManager::ReleaseWorker(CGLElement* pWorker, bool bRest)
{
    if (pWorker == nullptr)
        return;
    // The worker's group is forgotten here and in the last-group map below. As long as either
    // entry stays, the group counts as being worked on and is held back from other workers.
    m_WorkerJobKeyMap.erase(pWorker->GetName());
    m_pCurrentJob.reset();
    RemoveOnce(m_BusyWorkerList, pWorker);
    RemoveWorkerLastGroup(pWorker->GetName());
    auto* pMan = CachedCast<CGLInstructionListMan>(pWorker);
    // Rest needs an instruction-list worker, rest enabled and a time above zero. The worker then
    // goes into the arriving list with its rest running, and the usual job that sends it off is
    // not built.
    if (bRest && m_bRestEnabled && m_fRestTime > 0.0f && pMan != nullptr)
    {
        pMan->SetRestState(1, m_fRestTime);
        m_ArrivingWorkerList.push_back(pWorker);
        return;
    }
    BuildWorkerJob(pWorker, std::string(), std::string(), 3);
}

void CGLJobManager::ResumeRestedWorkers()
{
    // The worker's own sub-steps run its rest down; it is taken back once nothing is left.
    for (std::size_t i = 0; i < m_WaitingWorkerList.size();)
    {
        auto* pMan = CachedCast<CGLInstructionListMan>(m_WaitingWorkerList[i]);
        if (pMan == nullptr || pMan->GetRestFlag() == 0 || pMan->GetRestTime() > 0.0f)
        {
            ++i;
            continue;
        }
        // Taken off the list and out of the rest state before ResumeWorker, which may put it back
        // into the waiting list. With the flag at 0 this loop then passes over it. The index
        // stays, since the next worker has moved into its place, and it survives changes to the
        // list that an iterator would not.
        m_WaitingWorkerList.erase(m_WaitingWorkerList.begin() + static_cast<std::ptrdiff_t>(i));
        pMan->SetRestState(0, 0.0f);
        ResumeWorker(pMan);
    }
}

void CGLJobManager::ResumeWorker(CGLElement* pW)
{
    auto* pMan = CachedCast<CGLInstructionListMan>(pW);
    CGLJobManager* pHome =
        pMan != nullptr && m_pDocument != nullptr
            ? AsManager(m_pDocument->FindElementByName(pMan->GetWorkerLinkName()))
            : nullptr;
    // Jobs already held for the worker come before any rule of the next-job mode. They are in no
    // queue, so nobody else could carry them out.
    if (HasHeldJobs(pW))
    {
        if (!AssignQueuedJob(pW))
            ReturnWorker(pW, false);
        return;
    }
    // True means the worker has been dealt with, not that it got a job: after a failed assignment
    // it has been returned already. The callers must then do nothing more with it.
    auto ownJob = [&]
    {
        if (CountReadyJobs(kEmptyText) == 0 || !IsPowered() || !CanServeWorker(pW))
            return false;
        if (!AssignQueuedJob(pW))
            ReturnWorker(pW, false);
        return true;
    };
    auto sendAway = [&]
    {
        m_pCurrentJob.reset();
        ReturnWorker(pW, false);
    };
    // Uses pHome without a test, so each case of the switch asks for a null home first. Keep that
    // order when adding a mode.
    auto home = [&] { return pHome->DoesHelpManagerNeedWorker(); };
    // A worker without a home manager would be in no list at all once it left the waiting list:
    // it stays with this manager, which the return makes its home.
    auto keepHere = [&] { ReturnWorker(pW, false); };
    // The modes differ in precedence. Mode 0 tries help elsewhere, own jobs, then the home
    // manager's help; mode 1 puts own jobs last; mode 2 puts them first. The worker is released
    // when none of the three applies.
    switch (m_nNextJobMode)
    {
    case 0:
        if (CanWorkerHelpElsewhere(pW))
            sendAway();
        else if (ownJob())
            break;
        else if (pHome == nullptr)
            keepHere();
        else if (home())
            sendAway();
        else
            ReleaseWorker(pW, false);
        break;
    case 1:
        if (CanWorkerHelpElsewhere(pW))
            sendAway();
        else if (pHome == nullptr)
            keepHere();
        else if (home())
        {
            // Leaves this manager's name on the worker, by which TakeWaitingWorkerFor can find it
            // again when this manager searches for one.
            if (pMan != nullptr)
                pMan->SetReleasedByName(m_strName);
            sendAway();
        }
        else if (!ownJob())
            ReleaseWorker(pW, false);
        break;
    case 2:
        if (ownJob())
            break;
        if (CanWorkerHelpElsewhere(pW))
            sendAway();
        else if (pHome == nullptr)
            keepHere();
        else if (home())
            sendAway();
        else
            ReleaseWorker(pW, false);
        break;
    default:
        // A mode without a rule hands the worker back to wait for work, not out of every list.
        ReturnWorker(pW, false);
        break;
    }
}

// ---- Sharing between managers ----

bool CGLJobManager::OfferJobToTakers(const JobPtr& pJob, std::vector<CGLJobManager*>& takers)
{
    // Only collects the managers that may take the job; it puts the job into no queue. The takers
    // list may hold entries from earlier calls: they are not repeated, and they make the result
    // true as well.
    if (!pJob)
        return false;
    const std::string& G = pJob->m_strJobRequestGroup;
    bool bFirst = true;
    for (CConnectionPos pos = FindIncomingConnection(this, kTakeJobConnect); pos;)
    {
        CGLJobManager* pT = AsManager(GetNextConnection(kTakeJobConnect, pos));
        if (pT == nullptr || pT == this)
            continue;
        const std::string& strOwn = pT->m_strJobRequestGroup;
        if (!(G.empty() || strOwn.empty() || strOwn == G || MatchName(G, strOwn)))
            continue;
        if (std::find(takers.begin(), takers.end(), pT) != takers.end())
            continue;
        takers.push_back(pT);
        // The job's target devices come from this manager's connections, so they are the same for
        // each taker and are filled once, with the first new one. A job without a new taker is
        // left unchanged.
        if (bFirst)
            FillTargetDevices(G, *pJob);
        bFirst = false;
    }
    return !takers.empty();
}

void CGLJobManager::WithdrawFromQueues(const JobPtr& pJob, std::set<const CGLJobManager*>& visited)
{
    // Every manager that shares queues with this one, by taking from it or being taken from,
    // directly or further along, loses the job: a job handed out is in no queue afterwards.
    if (!visited.insert(this).second)
        return;
    RemoveQueuedJob(pJob);
    for (CConnectionPos pos = FindConnection(this, kTakeJobConnect); pos;)
        if (CGLJobManager* p = AsManager(GetNextConnection(kTakeJobConnect, pos)))
            p->WithdrawFromQueues(pJob, visited);
    for (CConnectionPos pos = FindIncomingConnection(this, kTakeJobConnect); pos;)
        if (CGLJobManager* p = AsManager(GetNextConnection(kTakeJobConnect, pos)))
            p->WithdrawFromQueues(pJob, visited);
}

// This manager counts as visited from the start, so its own queue keeps the job and callers remove
// it there themselves. Connections are followed in both directions, since a shared job may sit
// with a source as well as with a taker.
void CGLJobManager::WithdrawJobFromTakers(const JobPtr& pJob)
{
    if (!pJob)
        return;
    std::set<const CGLJobManager*> visited{this};
    for (CConnectionPos pos = FindConnection(this, kTakeJobConnect); pos;)
        if (CGLJobManager* p = AsManager(GetNextConnection(kTakeJobConnect, pos)))
            p->WithdrawFromQueues(pJob, visited);
    for (CConnectionPos pos = FindIncomingConnection(this, kTakeJobConnect); pos;)
        if (CGLJobManager* p = AsManager(GetNextConnection(kTakeJobConnect, pos)))
            p->WithdrawFromQueues(pJob, visited);
}

// Passes the group on to the managers whose reference name is this one, and from them further. The
// visited list is the path down to here and is passed by value, so one branch does not see the
// managers of another.
void CGLJobManager::SetJobRequestGroupChain(const std::string& strGroup,
                                            std::vector<CGLJobManager*> visited,
                                            const CElementList& elements)
{
    m_strJobRequestGroup = strGroup;
    for (CGLElement* p : elements)
    {
        CGLJobManager* pE = AsManager(p);
        if (pE == nullptr || pE->GetGroupReferenceName() != m_strName)
            continue;
        // A manager already on the path means that the references form a circle. It is reported
        // and not entered, which is what ends the recursion.
        if (std::find(visited.begin(), visited.end(), pE) != visited.end() || pE == this)
        {
            ShowMessageBox(
                qtext::Format(LoadResourceString(12341).c_str(), m_strGroupReferenceName.c_str()));
            continue;
        }
        std::vector<CGLJobManager*> next = visited;
        next.insert(next.begin(), this);
        pE->SetJobRequestGroupChain(strGroup, next, elements);
    }
}

bool CGLJobManager::AcceptsRoutedJob()
{
    // Refuses only while workers wait here and ready jobs exist as well.
    return m_WaitingWorkerList.empty() || CountReadyJobs(kEmptyText) == 0;
}

// ---- Selection ----

void CGLJobManager::CollectSelectableJobs(CJobList& list)
{
    if (m_JobQueue.empty())
        return;
    // A list kept for it: the step counts the jobs every sub-step.
    CJobList& jobs = m_ScratchSelectable;
    // Filtered in a kept list and then appended, so jobs already in the caller's list are neither
    // tested nor removed. It is emptied at the end so that it keeps no records alive. The request
    // filter comes first and spares the device checks for the jobs it rejects.
    jobs.clear();
    for (const JobPtr& p : m_JobQueue)
        if (PassesRequestFilter(*p))
            jobs.push_back(p);
    if (m_bCheckTargetBeforeAssign)
        std::erase_if(jobs, [this](const JobPtr& p) { return !KariokiAcceptsJob(*p); });
    FilterJobsByTargetLoad(1, jobs);
    FilterJobsByTargetLoad(2, jobs);
    list.insert(list.end(), jobs.begin(), jobs.end());
    jobs.clear();
}

bool CGLJobManager::PassesRequestFilter(const CJobInfo& job) const
{
    if (!m_bJobRequestFilter)
        return true;
    // Modes 1 and 2 compare the job's note or batch ID with the filter list. In any other mode the
    // key is the same for all jobs, so the list passes all of them or none. With the filter on and
    // an empty list, no job passes.
    const std::string& strKey = m_nJobRequestFilterMode == 1   ? job.m_strNote
                                : m_nJobRequestFilterMode == 2 ? job.m_strBatchID
                                                               : kEmptyText;
    return std::find(m_JobRequestFilterList.begin(), m_JobRequestFilterList.end(), strKey) !=
           m_JobRequestFilterList.end();
}

bool CGLJobManager::KariokiAcceptsJob(const CJobInfo& job)
{
    CConnectionPos pos;
    CGLElement* pSize =
        FindFirstConnection(this, TargetConnectName(m_nTargetConnectIndex3 + 1), pos);
    if (pSize == nullptr)
        return false;
    // Asked for every waiting job in each sub-step: the group is read, not copied.
    const std::string& strGroup = pSize->GetJobRequestGroup();
    // A missing group on the job or the size element fits anything. The stations below are
    // stricter: one with a group takes only jobs of exactly that group, so a job without a group
    // needs a station without one.
    if (!job.m_strJobRequestGroup.empty() && !strGroup.empty() &&
        job.m_strJobRequestGroup != strGroup)
        return false;
    const float L = pSize->GetLength(), W = pSize->GetWidth(), H = pSize->GetHeight();
    const std::string& strStations = TargetConnectName(m_nTargetConnectIndex4 + 1);
    for (CConnectionPos at = FindConnection(this, strStations); at;)
        if (auto* pStation = dynamic_cast<CGLKarioki*>(GetNextConnection(strStations, at)))
        {
            const std::string& strOwn = pStation->GetJobRequestGroup();
            if ((strOwn.empty() || strOwn == job.m_strJobRequestGroup) &&
                pStation->CanReserveSpots(nullptr, 1, 0, L, W, H, 1))
                return true;
        }
    return false;
}

void CGLJobManager::FilterJobsByTargetLoad(int nCheck, CJobList& list)
{
    if ((m_nTargetCheckFlags & nCheck) == 0)
        return;
    std::erase_if(list, [&](const JobPtr& p) { return !TargetPassesCheck(nCheck, *p); });
}

bool CGLJobManager::TargetPassesCheck(int nCheck, const CJobInfo& job)
{
    // nCheck is both the bit in the check flags and the choice of the connection and limit to use:
    // 1 takes the first pair, any other value the second.
    const int i = nCheck == 1 ? m_nTargetConnectIndex1 : m_nTargetConnectIndex2;
    const int nLimit = nCheck == 1 ? m_nTargetLimit1 : m_nTargetLimit2;
    const std::string& G = job.m_strJobRequestGroup;
    const std::string& strName = TargetConnectName(i + 1);
    int nLoaded = 0, nEmpty = 0;
    for (CConnectionPos pos = FindConnection(this, strName); pos;)
    {
        CGLElement* p = GetNextConnection(strName, pos);
        if (p == nullptr)
            continue;
        // Asked for every waiting job in each sub-step: the group is read, not copied.
        const std::string& strOwn = p->GetJobRequestGroup();
        if (!G.empty() && !strOwn.empty() && strOwn != G)
            continue;
        if (p->GetWorkCount() > 0)
            ++nLoaded;
        else
            ++nEmpty;
    }
    const int F = m_nTargetCheckFlags;
    // With bits 1 and 4 set and a limit of 2, one loaded device passes and two do not, however
    // many are empty. Without bit 4 a single empty device is enough and the limit is not used.
    if (F & 1)
        return (F & 4) ? nLoaded < nLimit : nEmpty > 0;
    if (F & 2)
        return (F & 8) ? nEmpty < nLimit : nLoaded > 0;
    return false;
}

// Each entry points at the group text inside the first job of that group, which avoids copies but
// ties the list to the queue as it stands. A queue of A, B, A gives A 2 and B 1, and returns 2.
int CGLJobManager::CountQueuedJobsByGroup(CGroupCounts& counts)
{
    counts.clear();
    int nLargest = 0;
    for (const JobPtr& p : m_JobQueue)
    {
        const std::string& strGroup = p->m_strJobRequestGroup;
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&](const auto& c) { return *c.first == strGroup; });
        if (it == counts.end())
            it = counts.insert(counts.end(), {&strGroup, 0});
        nLargest = std::max(nLargest, ++it->second);
    }
    return nLargest;
}

namespace
{
// The groups in order of first appearance with their jobs in input order.
std::vector<std::pair<std::string, CGLJobManager::CJobList>>
GroupJobs(const CGLJobManager::CJobList& in)
{
    std::vector<std::pair<std::string, CGLJobManager::CJobList>> groups;
    for (const auto& p : in)
    {
        // Looked up by a plain search so that the groups stay in order of first appearance, which
        // a map sorted by name would lose. OrderJobsByGroupSize depends on it for groups of equal
        // size.
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const auto& g) { return g.first == p->m_strJobRequestGroup; });
        if (it == groups.end())
            groups.push_back({p->m_strJobRequestGroup, {p}});
        else
            it->second.push_back(p);
    }
    return groups;
}
} // namespace

void CGLJobManager::OrderJobsByGroupSize(const CJobList& in, CJobList& out)
{
    // Below three jobs sorting could change nothing: two jobs are either one group or two groups
    // of equal size. From three on, A1, B1, B2, C1 becomes B1, B2, A1, C1.
    if (in.size() < 3)
    {
        out.insert(out.begin(), in.begin(), in.end());
        return;
    }
    auto groups = GroupJobs(in);
    // Largest first; equal counts keep the order of first appearance.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b)
                     { return a.second.size() > b.second.size(); });
    for (const auto& g : groups)
        out.insert(out.end(), g.second.begin(), g.second.end());
}

void CGLJobManager::OrderJobsByGroupRotation(CGLElement* pWorker, const CJobList& in, CJobList& out)
{
    if (in.size() < 2)
    {
        out.insert(out.begin(), in.begin(), in.end());
        return;
    }
    auto groups = GroupJobs(in);
    // Text order is that of the code page's bytes, in which double-byte groups sort otherwise
    // than their UTF-8 bytes do.
    std::vector<std::string> names;
    for (const auto& g : groups)
        names.push_back(g.first);
    std::string P = pWorker != nullptr ? GetWorkerLastGroup(pWorker->GetName()) : std::string();
    if (m_nJobSelectMode == 2 && m_nReleaseOption == 1)
        P.clear();
    // The worker's last group joins the names even without waiting jobs, to mark where the round
    // continues. With groups A and C and last group B the order is C, A, B; B adds no jobs at the
    // end, as no group matches it.
    if (!P.empty() && std::find(names.begin(), names.end(), P) == names.end())
        names.push_back(P);
    // Moves the names up to and including the last group to the back. For A, B, C, D with last
    // group B this gives C, D, A, B, or C, D, B, A with the moved part reversed. Without a last
    // group the order stays.
    auto rotateAfterP = [&](bool bReverse)
    {
        const auto it = std::find(names.begin(), names.end(), P);
        if (P.empty() || it == names.end())
            return;
        std::vector<std::string> front(names.begin(), it + 1);
        names.erase(names.begin(), it + 1);
        if (bReverse)
            std::reverse(front.begin(), front.end());
        names.insert(names.end(), front.begin(), front.end());
    };
    if (m_nJobSelectOption2)
    {
        const bool bDescending = (m_nRunFlags & 1) != 0;
        std::sort(names.begin(), names.end(), CodePageLess);
        if (bDescending)
            std::reverse(names.begin(), names.end());
        // The last group stands at the end of the present direction, so bit 0 turns the direction
        // for the next call. In this call A, B, C with last group C already comes out as C, B, A.
        // Choosing jobs thus changes m_nRunFlags, which Serialize saves.
        if (!names.empty() && names.back() == P)
            m_nRunFlags ^= 1;
        rotateAfterP(true);
    }
    else
    {
        std::sort(names.begin(), names.end(), CodePageLess);
        if (m_nJobSelectOption1 == 1)
            std::reverse(names.begin(), names.end());
        rotateAfterP(false);
    }
    for (const std::string& strName : names)
        for (const auto& g : groups)
            if (g.first == strName)
                out.insert(out.end(), g.second.begin(), g.second.end());
}

void CGLJobManager::SetWorkerLastGroup(const std::string& strWorker, const std::string& strGroup)
{
    // Creates the worker's entry if there is none and sets only the first of its three texts.
    m_RequesterTextMap[strWorker][0] = strGroup;
}

std::string CGLJobManager::GetWorkerLastGroup(const std::string& strWorker)
{
    // Looked up with find and not the index operator, which would add an entry for the worker;
    // CollectCandidateJobs takes each entry in this map as a group someone had.
    const auto it = m_RequesterTextMap.find(strWorker);
    return it == m_RequesterTextMap.end() ? std::string() : it->second[0];
}

void CGLJobManager::RemoveWorkerLastGroup(const std::string& strWorker)
{
    if (strWorker.empty())
        m_RequesterTextMap.clear();
    else
        m_RequesterTextMap.erase(strWorker);
}

std::string CGLJobManager::SelectTargetDevice(CGLElement* pReference, int n,
                                              const std::string& strOption)
{
    // A missing reference or a number outside 1 to 8 gives an empty name, as do an unknown option
    // and a connection without devices. Callers have to allow for that.
    if (pReference == nullptr || n < 1 || n > 8)
        return {};
    // The option is compared without regard to case. The characters pass through unsigned char
    // because std::tolower is undefined for negative values other than EOF.
    std::string strLower = strOption;
    std::transform(strLower.begin(), strLower.end(), strLower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    int nPoint = 0; // 0 input, 1 output, 2 position
    bool bNearest = true;
    if (strLower == "nearest_input")
        nPoint = 0;
    else if (strLower == "nearest_output")
        nPoint = 1;
    else if (strLower == "nearest_displacement")
        nPoint = 2;
    else if (strLower == "most_distant_input")
        nPoint = 0, bNearest = false;
    else if (strLower == "most_distant_output")
        nPoint = 1, bNearest = false;
    else if (strLower == "most_distant_displacement")
        nPoint = 2, bNearest = false;
    else
        return {};
    const double rx = pReference->GetPositionX(), ry = pReference->GetPositionY(),
                 rz = pReference->GetPositionZ();
    double dBest = -1.0;
    std::string strBest;
    const std::string& strName = TargetConnectName(n);
    for (CConnectionPos pos = FindConnection(this, strName); pos;)
    {
        CGLElement* p = GetNextConnection(strName, pos);
        if (p == nullptr)
            continue;
        // The box functions take their coordinates in the order x, z, y, so the pointers below
        // must stay in that order. For the position options the values set here are used as they
        // are.
        float x = p->GetPositionX(), z = p->GetPositionZ(), y = p->GetPositionY();
        // Where loads enter and leave the device, as the job-request router's nearest rule asks.
        if (nPoint == 0)
            p->GetBoxMin(&x, &z, &y);
        else if (nPoint == 1)
            p->GetBoxMax(&x, &z, &y);
        // The height counts too: the same answer as over the floor plane when all stand at one
        // height.
        const double d = (x - rx) * (x - rx) + (y - ry) * (y - ry) + (z - rz) * (z - rz);
        // -1 means nothing has been chosen yet, which no squared distance can be. Comparing
        // squares gives the same choice as comparing distances, without the root. At equal
        // distance the device connected first stays.
        if (dBest < 0.0 || (bNearest ? d < dBest : d > dBest))
        {
            dBest = d;
            strBest = p->GetName();
        }
    }
    return strBest;
}

// Accepts a line only if it splits into the exact keyword and at least two arguments. The first
// argument is turned into the connection name; the second is required but not used here. On false,
// strConnection is not to be relied on.
bool CGLJobManager::ParseConnectionNameDirective(const std::string& strLine,
                                                 std::string& strConnection)
{
    std::string strKeyword;
    std::vector<std::string> args;
    if (!SplitCommandAndArgs(strLine, ",", strKeyword, args))
        return false;
    if (strKeyword != "DEFINE_CONNECTION_NAME" || args.size() < 2)
        return false;
    return MapTargetDeviceVariable(args[0], strConnection);
}

// Records for each connection name the number of the list, 1 to 4, whose extra lines define it. A
// name defined in lists 1 and 3 ends up with "3". Entries already in the map are not cleared, so
// Serialize empties it first where old ones must go.
void CGLJobManager::RebuildConnectionNameMap()
{
    for (int n = 1; n <= 4; ++n)
        for (const std::string& strLine : m_CommandExtraLines[static_cast<std::size_t>(n - 1)])
        {
            std::string strConnection;
            if (ParseConnectionNameDirective(strLine, strConnection))
                m_ConnectionNameMap[strConnection] = std::to_string(n);
        }
}

void CGLJobManager::RemoveListConnectionNames(int n)
{
    const std::string strNumber = std::to_string(n);
    for (auto it = m_ConnectionNameMap.begin(); it != m_ConnectionNameMap.end();)
    {
        if (it->second != strNumber)
        {
            ++it;
            continue;
        }
        // The attribute of the same name goes together with the entry, and before it, because the
        // key is read from the entry itself. The loop goes on from the iterator the erase returns,
        // as the old one is no longer valid.
        if (m_pAttributes != nullptr)
            m_pAttributes->erase(it->first);
        it = m_ConnectionNameMap.erase(it);
    }
}
