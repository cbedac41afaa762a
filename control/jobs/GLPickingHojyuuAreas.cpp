// The picking-and-replenishment manager's areas, the unit report to its picking router, the
// release of a finished batch file, the job count that workers ask, the resumption of a worker
// whose rest or help ended, and the sub-command file and data-file resets.
#include "control/GLBatchOperator.h"
#include "control/jobs/GLJobRequestRouter.h"
#include "control/jobs/GLPickingHojyuuJM.h"
#include "control/jobs/GLPickingJobRequestRouter.h"
#include "data/JobRecords.h"
#include "document/QoremuDoc.h"
#include "document/SelectionCommands.h"
#include "elements/ElementDocServices.h"
#include "elements/NamedConnections.h"
#include "platform/Messages.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>

#include "platform/Safeguards.h"

namespace
{
const std::string kPickingHojyuuAreasEmpty;

// Document command 33662: clear the sub-command sections of the selected manager.
void ClearSelectedSubcommands(CQoremuDoc& doc)
{
    // The emptied sections are part of the model file: the model is to be saved again.
    if (auto* p = dynamic_cast<CGLPickingHojyuuJM*>(doc.GetSelectedElement()))
        if (p->ClearSubcommands())
            doc.SetModifiedFlag(true);
}
} // namespace

void RegisterPickingHojyuuCommands()
{
    RegisterSelectionCommand(33662, &ClearSelectedSubcommands);
}

// ---- Areas ----

void CGLPickingHojyuuJM::GetPickingAreaNumbers(CTextList& list)
{
    if (m_bUsePickingAreaTable != 0)
    {
        if (m_bShowMark0 == 0)
            return;
        if (const std::vector<CStringArray*>* pRows = GetAreaRows())
            for (const CStringArray* pRow : *pRows)
                if (pRow != nullptr)
                    for (std::size_t i = 1; i < pRow->m_aTexts.size(); ++i)
                        list.push_back(pRow->m_aTexts[i]);
        return;
    }
    if (!m_strJobArea.empty() && list.empty())
        list.push_back(m_strJobArea);
}

CGLElement* CGLPickingHojyuuJM::FindFeedingRouter()
{
    static const std::string kConnection = "JobRequestConnect1";
    for (CConnectionPos pos = FindIncomingConnection(this, kConnection); pos;)
    {
        CGLElement* p = GetNextConnection(kConnection, pos);
        if (p == nullptr)
            return nullptr;
        if (dynamic_cast<CGLJobRequestRouter*>(p) != nullptr)
            return p;
    }
    return nullptr;
}

void CGLPickingHojyuuJM::ReportBunkiComplete(const std::string& strKey)
{
    // A plain router hands out no units: only the picking router hears of them.
    if (auto* pRouter = dynamic_cast<CGLPickingJobRequestRouter*>(FindFeedingRouter()))
        pRouter->ReportUnitComplete(strKey);
}

// ---- Batch files ----

int CGLPickingHojyuuJM::ReleaseBatchFile(const std::string& strPath)
{
    if (strPath != m_strCurrentBatchFile)
        return strPath < m_strCurrentBatchFile ? -1 : 1;
    m_strCurrentBatchFile.clear();
    if (m_BatchFileQueue.empty())
        return 0;
    const std::string strNext = m_BatchFileQueue.front();
    m_BatchFileQueue.erase(m_BatchFileQueue.begin());
    std::string strFolder, strFile, strBatch, strArea, strPicking, strTerminal;
    SplitFolderAndFileName(strNext, strFolder, strFile);
    SplitELocationCode(strFile, strBatch, strArea, strPicking, strTerminal);
    if (StartBatch(strBatch, strNext, strPicking, strTerminal) != 0)
        if (auto* pOperator = dynamic_cast<CGLBatchOperator*>(FindBatchOperator()))
            pOperator->AnnounceBatchFile(strNext, this);
    return 0;
}

// ---- Job count ----

int CGLPickingHojyuuJM::IsFirstJobRecordRequest()
{
    if (m_JobQueue.empty() || !m_JobQueue.front())
        return 0;
    return m_JobQueue.front()->m_bHasRecordList;
}

int CGLPickingHojyuuJM::GetJobCount()
{
    // The step counts this each sub-step while its own queue is empty: the partner's jobs go
    // into the kept list, emptied again before the count returns.
    m_ScratchTakeable.clear();
    if (m_JobQueue.empty() && CountTakeableJobs(m_ScratchTakeable) == 0)
        return 0;
    const CJobList& jobs = m_JobQueue.empty() ? m_ScratchTakeable : m_JobQueue;
    int n = static_cast<int>(jobs.size());
    if (n > 0 && jobs.front() && jobs.front()->m_nDetailType == 1)
    {
        // The queued picking jobs of the same batch as the next one.
        auto batchOf = [this](const JobPtr& p) -> const std::string&
        {
            return p && p->m_pRecordData != nullptr ? Field(*p->m_pRecordData, FIELD_BATCH_ID)
                                                    : kPickingHojyuuAreasEmpty;
        };
        const std::string& K = batchOf(jobs.front());
        n = static_cast<int>(std::count_if(jobs.begin(), jobs.end(),
                                           [&](const JobPtr& p) { return batchOf(p) == K; }));
    }
    m_ScratchTakeable.clear();
    return n;
}

// ---- Resuming a worker ----

void CGLPickingHojyuuJM::ResumeWorker(CGLElement* pW)
{
    if (pW == nullptr)
        return;
    auto* pMan = dynamic_cast<CGLInstructionListMan*>(pW);
    CGLJobManager* pHome =
        pMan != nullptr && m_pDocument != nullptr
            ? AsManager(m_pDocument->FindElementByName(pMan->GetWorkerLinkName()))
            : nullptr;
    if (HasHeldJobs(pW))
    {
        GiveHeldJob(pW);
        return;
    }
    m_nPickingOption = 0;
    const int n = CountReadyJobs(kPickingHojyuuAreasEmpty);
    const bool bOn = IsPowered() != 0;
    // The hand-out: the single or multi-job form of the step. A failed multi-job hand-out is
    // not returned here: the tail below returns the worker or gives it the empty job, and doing
    // both would list it twice (waiting and busy).
    auto handOut = [&] { return n > 0 && bOn && HandOutToWorker(pW, n, false); };
    auto sendAway = [&]
    {
        m_pCurrentJob.reset();
        ReturnWorker(pW, false);
    };
    // A worker that finds no work gets the empty job (command list 3).
    auto giveEmptyJob = [&]
    {
        m_pCurrentJob.reset();
        auto pEmpty =
            std::make_shared<CJobInfo>(nullptr, nullptr, std::string(), 3, 0, std::string());
        AssignJobToWorker(pW, pEmpty);
        if (m_pCurrentJob == pEmpty)
            m_pCurrentJob.reset();
    };
    // A worker without a home manager left here would be in no list at all: it stays with this
    // manager (the return takes this manager as its home), as a failed multi-job hand-out has it.
    auto keepHere = [&] { ReturnWorker(pW, false); };
    auto tail = [&]
    {
        if (pHome == nullptr)
        {
            keepHere();
            return;
        }
        if (pHome->DoesHelpManagerNeedWorker())
            sendAway();
        else
            giveEmptyJob();
    };
    switch (m_nNextJobMode)
    {
    case 0:
        if (CanWorkerHelpElsewhere(pW))
            sendAway();
        else if (!handOut())
            tail();
        break;
    case 1:
        if (CanWorkerHelpElsewhere(pW))
            sendAway();
        else if (pHome == nullptr)
            keepHere();
        else if (pHome->DoesHelpManagerNeedWorker())
        {
            m_pCurrentJob.reset();
            if (pMan != nullptr)
                pMan->SetReleasedByName(m_strName);
            ReturnWorker(pW, false);
        }
        else if (!handOut())
            giveEmptyJob();
        break;
    case 2:
        if (n > 0 && bOn)
        {
            if (!handOut())
                tail();
        }
        else if (CanWorkerHelpElsewhere(pW))
            sendAway();
        else
            tail();
        break;
    default:
        // A mode without a rule hands the worker back to wait for work, not out of every list.
        keepHere();
        break;
    }
}

// ---- Sub-command file and data files ----

void CGLPickingHojyuuJM::EmptySubcommands()
{
    m_strSubcommandFile = "JobSubcommands.dat";
    ClearParameterRows(1);
    ClearListParameterRows(1);
    DeleteAttributes();
    for (CTextList& section : m_alstSubcommand)
        section.clear();
    for (std::string& strName : m_astrSubcommandName)
        strName.clear();
}

bool CGLPickingHojyuuJM::ClearSubcommands()
{
    if (ShowMessageBox(LoadResourceString(489), MB_OKCANCEL) == IDCANCEL)
        return false;
    EmptySubcommands();
    return true;
}

void CGLPickingHojyuuJM::LoadRunData()
{
    m_rdPickingArea.Clear();
    m_bShowMark0 = 0;
    m_strPickingAreaFile = "PickingArea.dat";
    m_rdPickingLocation.Clear();
    m_strPickingLocationFile = "pickinglocation.dat";
    m_bPickingLocationLoaded = 0;
    m_strPickingTimeFile = "pickingtime.dat";
    m_bShowMark1 = 0;
    m_rdPickingTime.Clear();
    m_strKenpinKonpouTimeFile = "kenpinkonpoutime.dat";
    m_bShowMark2 = 0;
    m_rdKenpinKonpouTime.Clear();
    m_strHojyuuTimeFile = "hojyuutime.dat";
    m_bShowMark3 = 0;
    m_rdHojyuuTime.Clear();
}

void CGLPickingHojyuuJM::CollectCommandFileNames(int n, const std::string& strName)
{
    if (n != 0)
    {
        CGLJobManager::CollectCommandFileNames(n, strName);
        return;
    }
    // Command file 0 is the sub-command file ("SubCommandFile1"); naming it fills the sections
    // from it when it can be read, so that they are there before a job text is built.
    m_strSubcommandFile = strName;
    CTextList lines, extra;
    if (ReadSectionedCommandFile(strName, lines, extra, 1))
        SplitSubcommandSections(lines);
}
