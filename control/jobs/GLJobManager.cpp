// The job manager element: construction and defaults, the run reset, deletion of workers and
// of the manager, properties, drawing and registration.
#include "control/jobs/GLJobManager.h"

#include "data/JobRecords.h"
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "document/SelectionCommands.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementLists.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/GL3DSGraphic.h"
#include "geometry/GLSolids.h"
#include "kernel/DeviceMessage.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "workers/GLInstructionListMan.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Safeguards.h"

// Sets up, resets, tears down and draws a manager that hands jobs to workers. Construction runs
// InitializeElement, which sets the look and names, then ResetMembers for the settings;
// ResetForRun later clears only run state and refills the waiting list from the WorkerLink
// connections. Jobs are shared pointers that several managers' queues may hold, so emptying a
// queue goes through DropQueuedJobs, which withdraws each job from the others too. Workers are
// plain pointers owned by the document, so a worker that goes must be taken out of the lists
// through OnElementDeleted or PruneWorkerLists. The drawing, property and connection text methods
// work on the same members and connections.
IMPLEMENT_SERIAL(CGLJobManager, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
// Document commands 33658 to 33661: clear command list 1 to 4 of the selected manager.
template <int N> void ClearSelectedCommandList(CQoremuDoc& doc)
{
    // The emptied list is part of the model file: the model is to be saved again.
    if (auto* p = dynamic_cast<CGLJobManager*>(doc.GetSelectedElement()))
        if (p->ClearCommandList(N))
            doc.SetModifiedFlag(true);
}
} // namespace

void RegisterJobManagerClasses(CRuntimeRegistry& reg)
{
    // The class is registered together with its menu commands. Each clear command gets its own
    // instantiation of the template because the handler receives only the document, so the list
    // number has to be fixed in the function itself: 33660 runs the one with N = 3.
    reg.Add<CGLJobManager>();
    RegisterSelectionCommand(33658, &ClearSelectedCommandList<1>);
    RegisterSelectionCommand(33659, &ClearSelectedCommandList<2>);
    RegisterSelectionCommand(33660, &ClearSelectedCommandList<3>);
    RegisterSelectionCommand(33661, &ClearSelectedCommandList<4>);
    RegisterJobManagerEditingCommands();
}

CGLJobManager::CGLJobManager()
{
    // The qualified call names this class's version on purpose: while this constructor runs, the
    // derived part does not exist yet and an override in a derived manager could not be reached. A
    // derived manager has to set its own defaults in its own constructor.
    CGLJobManager::InitializeElement();
}

CGLJobManager::~CGLJobManager()
{
    // Jobs shared with other managers leave their queues too while the model lives on; when
    // the document closes, the other managers may be gone already and are not touched. The
    // records themselves go with their last holder.
    if (m_pDocument != nullptr && !m_pDocument->IsClosing())
        DropQueuedJobs();
    m_JobQueue.clear();
    m_HeldJobs.clear();
    m_pCurrentJob.reset();
    // The worker lists hold pointers to elements of the document, so clearing them frees no
    // worker. The two labels, the worker model and the parameter records below are owned and must
    // be deleted here; a label or model that was never made is null, and deleting null does
    // nothing.
    m_ArrivingWorkerList.clear();
    m_WaitingWorkerList.clear();
    m_BusyWorkerList.clear();
    m_PendingLines.clear();
    delete m_pLabelHome;
    delete m_pLabelProduct;
    delete m_pWorkerModel;
    ClearWorkerParamList();
    // The WorkerLink workers are not released here: the document's delete removes them
    // first, inside the same undo step, so an undo brings them back with the manager.
}

void CGLJobManager::DeleteListObjects(std::vector<CObject*>& list)
{
    // The list must own its objects and hold each one once, since a pointer listed twice would be
    // deleted twice. Null entries do no harm.
    for (CObject* p : list)
        delete p;
    list.clear();
}

// ---- Defaults ----

void CGLJobManager::ResetMembers()
{
    // Runs from the constructor by way of InitializeElement, so it may rely only on the member
    // initialisers of the class. The job queue, the held jobs and the four command lists are not
    // touched here; of the command lists only the extra lines and the raw texts are emptied.
    m_nTargetLimit1 = m_nTargetLimit2 = 1;
    m_nJobRequestFilterMode = 0;
    m_RequesterTextMap.clear();
    m_nReleaseOption = 0;
    m_bReleaseByCount = 0;
    m_nReleaseJobCount = 1;
    m_nReleaseValue = 0;
    m_fReleaseTime = 60.0f;
    m_ReleaseTimer.Reset();
    // Without a limit the timer only counts time: ReleaseTimerMayExpire answers false even while
    // it runs, so it does not keep an idle manager from resting.
    m_ReleaseTimer.SetNoLimit();
    m_bReleaseControl = 0;
    m_nContinuousJobCount = 1;
    m_nMaxHelpDepth = 0;
    m_nTargetCheckFlags = 8;
    m_nTargetConnectIndex1 = m_nTargetConnectIndex2 = 0;
    m_bJobRequestFilter = 0;
    m_JobRequestFilterList.clear();
    m_bCheckTargetBeforeAssign = 0;
    m_nTargetConnectIndex3 = 1;
    m_nTargetConnectIndex4 = 0;
    m_bTargetCheckResult = 0;
    m_strJobRequestGroup.clear();
    m_nNextJobMode = 0;
    m_nWorkerCountOld = m_nWorkerCount = 0;
    for (auto& list : m_CommandExtraLines)
        list.clear();
    m_bShowMark0 = m_bShowMark1 = m_bShowMark2 = m_bShowMark3 = 0;
    m_nCartKind = m_nKagoType = m_nCartForm = m_bWithCartMan = 0;
    m_bBatchEndReported = 0;
    m_ArrivingWorkerList.clear();
    m_WaitingWorkerList.clear();
    m_strJobArea.clear();
    // The state is the one text here whose default is not empty: it starts as the character 0.
    m_strJobState = "0";
    m_strJobType.clear();
    m_strJobProcess.clear();
    m_strEmployeeCode.clear();
    m_nManForm = 0;
    m_strCommandText = {};
    m_strBatchFilePath.clear();
    m_strBatchNo.clear();
    m_strBatchID.clear();
    m_bStarted = 0;
    m_strBatchKind.clear();
    m_strWorkText.clear();
    m_strCurrentBatchID.clear();
    m_BatchFileQueue.clear();
    m_strCurrentBatchFile.clear();
    // Assigning an empty array resets every row of both tables, including nOwner, whose 0 marks a
    // row as free for the next definition.
    m_ParameterRows = {};
    m_ListParameterRows = {};
    m_strAuxText = {};
    m_nLimitWorkers = {};
    m_nLimitGroups = {};
    m_fRestTime = 0.0f;
    m_bRestEnabled = 0;
    m_nJobSelectMode = m_nJobSelectOption1 = m_nJobSelectOption2 = 0;
    m_nReleaseGroupMode = m_nJobSelectOption3 = m_nJobSelectOption4 = 0;
    m_WorkerJobKeyMap.clear();
    m_strLastJobKey.clear();
    m_nRunFlags = 0;
    m_strAreaText.clear();
    m_fCarrierLength = 0.8f;
    m_fCarrierWidth = 0.8f;
    m_fCarrierHeight = 1.2f;
    m_strGroupReferenceName.clear();
    m_bManAutoGen = m_bManAutoDel = 0;
    m_strWorkerNameTemplate.clear();
    m_strWorkerNote.clear();
    m_ConnectionNameMap.clear();
    m_nWorkerOption = 0;
    m_nWorkerParamOption = 0;
    ClearWorkerParamList();
    // The value texts of the system variables start empty (the list names have their own).
    m_strCommunicationManager.clear();
    // These texts are separate members beside the m_SystemVariables map; emptying them leaves the
    // map's entries as they are, and InitializeElement empties those itself.
    m_strJobRequestDeviceName.clear();
    for (std::string& str : m_strTargetDeviceName)
        str.clear();
    for (std::string* p :
         {&m_strLocation, &m_strPickingListNo, &m_strCollectLabelNo, &m_strBarCodeText,
          &m_strParentBarCode, &m_strShiwakeCode, &m_strDestinationText, &m_strBoxLength,
          &m_strBoxHeight, &m_strBoxWidth, &m_strMaxVolume, &m_strMaxCount,
          &m_strReserveDeviceName1, &m_strTrueRequestDeviceName, &m_strPickingList,
          &m_strPickupChildLevel, &m_strJobDetailType, &m_strBatchIDVar})
        p->clear();
    m_pCurrentJob.reset();
    m_PendingLines.clear();
    // On construction both labels are still null, so the deletes do nothing. On a later call they
    // free the old labels, and the pointers must then be set to null because the destructor
    // deletes them again.
    delete m_pLabelHome;
    delete m_pLabelProduct;
    m_pLabelHome = m_pLabelProduct = nullptr;
}

void CGLJobManager::InitializeElement()
{
    // The element model's own defaults are not applied: a manager keeps the element values it
    // has, and its lists of work stay as they are.
    m_nVersion = JOB_MANAGER_VERSION;
    m_nCommandListVersion = {JOB_MANAGER_VERSION, JOB_MANAGER_VERSION, JOB_MANAGER_VERSION,
                             JOB_MANAGER_VERSION};
    SetColor1(0.2f, 0.2f, 0.5f);
    SetColor2(0.2f, 0.5f, 0.7f);
    SetColor3(0.2f, 0.7f, 0.5f);
    SetSize(0.8f, 1.0f, 0.6f);
    m_strJobFileName = {"Job1.dat", "Job2.dat", "Job3.dat", "Job4.dat"};
    m_strLabelInfoListVar = "@LabelInfoList0";
    m_strPickingInfoListVar = "@_PickingInfoList";
    m_strDeliverInfoListVar = "@_DeliverInfoList";
    m_strRecordListVar = "@_RecordList";
    m_strBFRecordVar = "@_BFRecord";
    m_strBFRecordDataVar = "@_BFRecordData";
    RefreshSystemVariables(nullptr);
    // Only the values are emptied and the keys stay, so the map still knows every variable name
    // that the refresh entered. The device name has to be stored after this loop, or it would be
    // wiped with the rest.
    for (auto& [strKey, strValue] : m_SystemVariables)
        strValue.clear();
    m_SystemVariables["@@ThisDeviceName"] = m_strName;
    ResetMembers();
    SetWorkerDefaults();
}

// ---- Run reset ----

void CGLJobManager::DropQueuedJobs()
{
    // The loop ends only because RemoveQueuedJob takes the front job out of the queue on each
    // pass. The other managers' queues are cleared of the job first, so none of them can still
    // hand it out after this one has let it go.
    while (!m_JobQueue.empty())
    {
        // This is a copy of the shared pointer, not a reference into the queue: it keeps the
        // record alive, and the name valid, while the queue entry is erased under it.
        const JobPtr pJob = m_JobQueue.front();
        WithdrawJobFromTakers(pJob);
        RemoveQueuedJob(pJob);
        if (m_pCurrentJob == pJob)
            m_pCurrentJob.reset();
    }
}

int CGLJobManager::ResetForRun()
{
    // A resting manager answers a step with its stored answer as long as nothing seems changed.
    // Ending the rest first makes the next step look at the state set up here.
    m_Rest.bResting = false;
    m_bStarted = 0;
    DropQueuedJobs();
    m_HeldJobs.clear();
    m_pCurrentJob.reset();
    m_bLighten = 0;
    // The three lists must be empty before CollectLinkedWorkers runs. It skips the homing and
    // reset of a worker it finds already waiting, so one left over from the last run would start
    // where it stood.
    m_ArrivingWorkerList.clear();
    m_WaitingWorkerList.clear();
    m_BusyWorkerList.clear();
    m_BatchFileQueue.clear();
    m_strCurrentBatchFile.clear();
    DeletePendingLines();
    CollectLinkedWorkers(false);
    if (m_pDocument != nullptr)
        for (std::size_t i = 0; i < m_WaitingWorkerList.size();)
        {
            // The index moves on only when the worker is kept. With A, B, C waiting and B unknown
            // to the model, B is erased at index 1, C slides into index 1 and is tested next;
            // advancing there would pass over C.
            CGLElement* p = m_WaitingWorkerList[i];
            // Only a worker whose name the model does not know goes: one that shares its name
            // with another element is still known by it and stays in the model.
            if (m_pDocument->FindElementByName(p->GetName()) != nullptr)
            {
                ++i;
                continue;
            }
            // The entry goes before the element does, so whatever RemoveElement sets off no longer
            // finds the worker in this list and no pointer to a removed element stays behind.
            m_WaitingWorkerList.erase(m_WaitingWorkerList.begin() + static_cast<std::ptrdiff_t>(i));
            if (m_pDocument->IsInElementList(p))
                m_pDocument->RemoveElement(p, 1);
        }
    m_JobRequestFilterList.clear();
    m_bTargetCheckResult = 0;
    m_WorkerJobKeyMap.clear();
    m_strLastJobKey.clear();
    m_nRunFlags = 0;
    m_RequesterTextMap.clear();
    // A new run counts its first release group from its own start, not from the last run's.
    m_ReleaseTimer.Reset();
    return 1;
}

void CGLJobManager::CollectLinkedWorkers(bool bSkip)
{
    if (bSkip)
        return;
    static const std::string kLink = "WorkerLink";
    // The loop header has no step of its own: GetNextConnection moves the position on, which is
    // why the null case below can simply continue.
    for (CConnectionPos pos = FindConnection(this, kLink); pos;)
    {
        CGLElement* p = GetNextConnection(kLink, pos);
        if (p == nullptr)
            continue;
        // Two connections to the same worker must not list it twice, since RemoveOnce takes out a
        // single entry and the second would outlive the worker.
        if (!Contains(m_WaitingWorkerList, p))
        {
            // A new run starts its workers at home, not where the last run left them.
            if (auto* pWorker = dynamic_cast<CGLInstructionListMan*>(p))
                pWorker->PlaceAtHome();
            p->ResetForRun();
            m_WaitingWorkerList.push_back(p);
        }
        if (auto* pWorker = dynamic_cast<CGLInstructionListMan*>(p))
        {
            // Both names are written again for workers already in the list too, so they follow a
            // renamed manager. IsOwnWorker compares the link name with this manager's name, and
            // OnElementDeleted uses the manager name to find who else must be told.
            pWorker->SetManagerName(m_strName);
            pWorker->SetWorkerLinkName(m_strName);
        }
    }
}

// ---- Deletion ----

void CGLJobManager::DeleteWorkers()
{
    // The targets are gathered into a list of their own first, because the loop removes the very
    // connections it would otherwise be walking.
    CElementList workers;
    CollectConnectionTargets(this, "WorkerLink", workers);
    for (CGLElement* p : workers)
    {
        // A worker that is in the document is removed through it. For any other, or without a
        // document, nothing is removed from a model and OnElementDeleted just makes this manager
        // forget the worker.
        RemoveConnectionsTo(p);
        if (m_pDocument != nullptr && m_pDocument->IsInElementList(p))
            m_pDocument->RemoveElement(p, 1);
        else
            OnElementDeleted(p);
    }
}

void CGLJobManager::OnRemovedFromDocument()
{
    // One that the undo history keeps took its workers into the same undo step; one deleted
    // at once (no history) releases them here, while its WorkerLink connections still stand.
    CQoremuDoc* pDoc = DocumentOf(this);
    if (pDoc == nullptr || pDoc->IsClosing() || (pDoc->IsUndoEnabled() && HasUndoRecords()))
        return;
    CElementList workers;
    CollectConnectionTargets(this, "WorkerLink", workers);
    for (CGLElement* p : workers)
        if (pDoc->IsInElementList(p))
            ReleaseElement(pDoc, p);
    // Reached only when the manager is released for good. The early return above leaves the
    // aliases in place, so a manager that the undo history brings back still has them.
    m_ConnectionNameMap.clear();
}

void CGLJobManager::OnElementDeleted(CGLElement* pGone)
{
    // The call comes for every deleted element, not just workers, so most of the removals below
    // may find nothing. The element must still be a live object at this point, since its class and
    // its manager name are read from it.
    m_Rest.bResting = false;
    if (auto* pWorker = dynamic_cast<CGLInstructionListMan*>(pGone))
    {
        const std::string& strManager = pWorker->GetManagerName();
        // A worker may be filed under another manager than the one told of its deletion. If A
        // hears of a worker whose manager name is B, A passes the call to B; there the name equals
        // B's own, so it goes no further. The test against this manager stops a call to itself.
        if (strManager != m_strName && !strManager.empty() && m_pDocument != nullptr)
            if (CGLJobManager* pOther = AsManager(m_pDocument->FindElementByName(strManager)))
                if (pOther != this)
                    pOther->OnElementDeleted(pGone);
    }
    CGLElement::OnElementDeleted(pGone);
    m_BatchOperator.OnElementDeleted(pGone);
    m_TakeSource.OnElementDeleted(pGone);
    RemoveOnce(m_WaitingWorkerList, pGone);
    RemoveOnce(m_ArrivingWorkerList, pGone);
    RemoveOnce(m_BusyWorkerList, pGone);
    // This comes after the worker has left all three lists, so when its held jobs are back in the
    // queue it can no longer be chosen from them.
    ReturnHeldJobsOfGoneWorker(pGone);
}

void CGLJobManager::PruneWorkerLists(const CElementList& elements, CElementList& removed)
{
    // The busy list is not looked at here. Elements are compared by pointer only, so an entry that
    // no longer belongs to the model is never dereferenced.
    for (CWorkerList* pList : {&m_WaitingWorkerList, &m_ArrivingWorkerList})
        for (std::size_t i = 0; i < pList->size();)
        {
            CGLElement* p = (*pList)[i];
            if (std::find(elements.begin(), elements.end(), p) != elements.end())
            {
                ++i;
                continue;
            }
            pList->erase(pList->begin() + static_cast<std::ptrdiff_t>(i));
            // The removed list may arrive with entries already in it, as from RebuildNameMaps, and
            // a worker could stand in both lists; the search keeps each one from being reported
            // twice.
            if (std::find(removed.begin(), removed.end(), p) == removed.end())
                removed.push_back(p);
        }
}

void CGLJobManager::RebuildNameMaps(const CElementList& elements,
                                    const std::map<std::string, CGLElement*>& substitutes,
                                    CElementList& dropped)
{
    // The element's own rebuild goes first and may already fill the dropped list, to which the
    // pruning then adds.
    CGLElement::RebuildNameMaps(elements, substitutes, dropped);
    PruneWorkerLists(elements, dropped);
}

void CGLJobManager::SetFloorField(int nValue)
{
    // The workers take the manager's floor with it, so the floor property set on a manager moves
    // its linked workers as well.
    CGLElement::SetFloorField(nValue);
    static const std::string kLink = "WorkerLink";
    for (CConnectionPos pos = FindConnection(this, kLink); pos;)
        if (CGLElement* p = GetNextConnection(kLink, pos))
            p->SetFloorField(nValue);
}

void CGLJobManager::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    // Its own position, whatever holds it.
    if (pX != nullptr)
        *pX = GetPositionX();
    if (pZ != nullptr)
        *pZ = GetPositionZ();
    if (pY != nullptr)
        *pY = GetPositionY();
}

// ---- Helpers ----

void CGLJobManager::TraceText(const std::string& strText, int nSeverity, int nKind)
{
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(strText, nSeverity, nKind, this);
}

void CGLJobManager::TraceText(std::string (*pBuild)(const std::string&), const std::string& str,
                              int nSeverity, int nKind)
{
    if (m_pDocument != nullptr && m_pDocument->IsTraceListening())
        m_pDocument->TraceEvent(pBuild(str), nSeverity, nKind, this);
}

bool CGLJobManager::Contains(const CWorkerList& list, const CGLElement* pWorker)
{
    return std::find(list.begin(), list.end(), pWorker) != list.end();
}

void CGLJobManager::RemoveOnce(CWorkerList& list, const CGLElement* pWorker)
{
    // Takes out the first match only and does nothing when the worker is not listed, so callers
    // need not check first.
    const auto it = std::find(list.begin(), list.end(), pWorker);
    if (it != list.end())
        list.erase(it);
}

CGLJobManager* CGLJobManager::AsManager(CGLElement* pElement)
{
    return CachedCast<CGLJobManager>(pElement);
}

float CGLJobManager::TableTime(double dTime, const std::string& strTable, const std::string& strKey)
{
    // Written as a test for the good case so that a NaN, which fails every comparison, lands in
    // the error branch along with infinities and values such as 1e39, which is beyond the float
    // maximum of about 3.4e38. Negative times within the range pass unchanged.
    if (std::fabs(dTime) <= static_cast<double>(std::numeric_limits<float>::max()))
        return static_cast<float>(dTime);
    const std::string strText = LogTextDataFormatError(strTable, strKey);
    TraceText(strText, 1, 6);
    // The text goes in as an argument of "%s", so a percent sign in a table name or key is printed
    // and not taken as a format.
    ReportDeviceMessage(this, 1, 1, "%s", strText.c_str());
    return 0.0f;
}

bool CGLJobManager::IsOwnWorker(const CGLElement* pWorker) const
{
    // Ownership is judged by the link name stored in the worker, not by the lists or connections.
    // It holds only while that name is kept equal to the manager's, as CollectLinkedWorkers does.
    const auto* p = CachedCast<const CGLInstructionListMan>(pWorker);
    return p != nullptr && p->GetWorkerLinkName() == m_strName;
}

// ---- Properties ----

void CGLJobManager::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    // Has to follow the base call, which fills the list that these entries are taken out of.
    for (const char* psz : {"Color3R", "Color3G", "Color3B"})
        RemovePropertyByName(list, psz);
    using M = CGLJobManager;
    AddStringProperty(list, "EmployeeCode", &M::GetEmployeeCode, &M::SetEmployeeCode);
    AddStringProperty(list, "JobFileName1", &M::GetJobFileName1, &M::SetJobFileName1);
    AddStringProperty(list, "JobFileName2", &M::GetJobFileName2, &M::SetJobFileName2);
    AddStringProperty(list, "JobFileName3", &M::GetJobFileName3, &M::SetJobFileName3);
    AddStringProperty(list, "JobArea", &M::GetJobAreaText, &M::SetJobArea);
    AddStringProperty(list, "JobType", &M::GetJobType, &M::SetJobType);
    AddStringProperty(list, "JobProcess", &M::GetJobProcess, &M::SetJobProcess);
    AddStringProperty(list, "BatchID", &M::GetBatchIDText, &M::SetBatchIDText);
    AddBoolProperty(list, "WithCartMan", &M::GetWithCartMan, &M::SetWithCartMan);
    AddIntProperty(list, "ManForm", &M::GetManForm, &M::SetManForm);
    AddIntProperty(list, "CartForm", &M::GetCartForm, &M::SetCartForm);
    AddIntProperty(list, "KagoType", &M::GetKagoType, &M::SetKagoType);
    AddIntProperty(list, "ContinuousJobCount", &M::GetContinuousJobCount,
                   &M::SetContinuousJobCount);
    // The setter is named through the base class but is virtual, so a change of this property
    // still runs the manager's SetFloorField and reaches its workers.
    AddFloorProperty(list, "Floor", &CGLElement::GetFloorField, &CGLElement::SetFloorField);
}

// ---- Drawing ----

void CGLJobManager::ShowContextMenu()
{
    TrackElementMenu(9, 440, this);
}

void CGLJobManager::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    // Fills bShape, which decides both the body and the help lines below.
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    // A hidden manager drawn by what holds it shows no body, unless hidden elements are shown;
    // the pick pass still draws it, so it stays pickable there.
    const bool bBody =
        bShape && (IsSelectRendering() || IsVisible() || IsShowingHiddenElements(pView));
    if (bBody)
    {
        // The element's id is the name OpenGL reports for a hit in selection mode; outside that
        // mode the call has no effect.
        glLoadName(static_cast<GLuint>(m_nId));
        const float L = m_fLength, H = m_fHeight, W = m_fWidth;
        glPushMatrix();
        // Draws the body twice, the second at half size above the first. The shift and scale at
        // the end of each pass add up: with H = 1 the first box stands at 0, the second at 1.2 and
        // is 0.5 high.
        for (int nBox = 0; nBox < 2; ++nBox)
        {
            if (m_nForm == 1)
            {
                // Form 1 is a thin plate of 5% of the height under a body with 90% of the
                // footprint, so the plate shows as a rim around the base.
                SetGLColor(0.4f, 0.2f, m_fColor1B);
                DrawBoxOnBase(L, H * 0.05, W, 1);
                SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
                DrawBoxOnBase(L * 0.9, H, W * 0.9, 1);
            }
            else
            {
                SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
                DrawBoxOnBase(L, H, W, 1);
            }
            glTranslatef(0.0f, H + 0.2f, 0.0f);
            glScalef(0.5f, 0.5f, 0.5f);
        }
        const int aMarks[4] = {m_bShowMark0, m_bShowMark1, m_bShowMark2, m_bShowMark3};
        // The marks are drawn in the frame left by the loop above, at a quarter of full size and,
        // for H = 1, starting 1.8 above the base. Each is H/3 high with a gap of 0.2: for H = 1
        // the raises are 0, 0.53, 1.07 and 1.6 in that frame. A mark that is off leaves its place
        // empty.
        const float aRaise[4] = {0.0f, H / 3.0f + 0.2f, 2.0f * H / 3.0f + 0.4f, H + 0.6f};
        for (int i = 0; i < 4; ++i)
        {
            if (!aMarks[i])
                continue;
            glPushMatrix();
            glTranslatef(0.0f, aRaise[i], 0.0f);
            DrawBoxOnBase(L, H / 3.0, W, 1);
            glPopMatrix();
        }
        glPopMatrix();
    }
    // Drawn after the inner pop and before the outer one: the stacking scale is gone, but the
    // manager's own placement, which the lines are computed for, is still in force.
    if (bShape && IsSelected())
        DrawHelpLines();
    glPopMatrix();
}

void CGLJobManager::DrawHelpLines() const
{
    // Drawn in the manager's own frame, where its anchor is the centre of its base at half its
    // height: each partner's reference position is taken into that frame (the frame a capture
    // at this point would hold, built from the placement chain). Outgoing lines are orange
    // (thick to thin), incoming green (thin to thick), each in three pieces.
    double m[16];
    BuildFrameMatrix(m);
    const float h0 = m_fHeight * 0.5f;
    auto drawLine = [this, &m, h0](CGLElement* pOther, float r, float g, float b, bool bThickFirst)
    {
        float x = 0.0f, h = 0.0f, y = 0.0f;
        // The second value is the height, following the order X, Z, Y of GetLabelPosition, and so
        // belongs to the vertical axis of the frame, m[13].
        pOther->GetLabelPosition(&x, &h, &y); // its reference position
        const double d[3] = {x - m[12], h - m[13], y - m[14]};
        float p[3];
        // The matrix is stored by columns, so this multiplies by the transpose of its rotation
        // part. For a pure rotation that is the inverse, which takes the world offset d into the
        // manager's frame.
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<float>(m[4 * i] * d[0] + m[4 * i + 1] * d[1] + m[4 * i + 2] * d[2]);
        SetGLColor(r, g, b);
        for (int i = 0; i < 3; ++i)
        {
            glLineWidth(static_cast<float>(bThickFirst ? 3 - i : i + 1));
            const float t0 = static_cast<float>(i) / 3.0f, t1 = static_cast<float>(i + 1) / 3.0f;
            glBegin(GL_LINES);
            // Each piece runs between two fractions of the way from the anchor at height h0 to the
            // partner. With h0 = 0.5 and a partner at height 2, the pieces meet at heights 1.0 and
            // 1.5, and the last one ends exactly on the partner.
            glVertex3f(p[0] * t0, h0 + (p[1] - h0) * t0, p[2] * t0);
            glVertex3f(p[0] * t1, h0 + (p[1] - h0) * t1, p[2] * t1);
            glEnd();
        }
    };
    static const std::string kHelp = "HelpConnect";
    for (CConnectionPos pos = FindConnection(this, kHelp); pos;)
        if (CGLElement* p = GetNextConnection(kHelp, pos))
            drawLine(p, 0.7f, 0.4f, 0.0f, true);
    for (CConnectionPos pos = FindIncomingConnection(this, kHelp); pos;)
        if (CGLElement* p = GetNextConnection(kHelp, pos))
            drawLine(p, 0.0f, 0.5f, 0.1f, false);
    // The line width is not part of the matrix stack, so the pops in Draw would not bring it back;
    // without this the last width would carry over to whatever is drawn next.
    glLineWidth(1.0f);
}

// ---- Command file names and connection text ----

std::vector<std::string>* CGLJobManager::GetCommandList(int n)
{
    // Lists are numbered from 1: list 1 is element 0 and list 4 is element 3. Any other number
    // gives null, which the caller has to test for.
    return n >= 1 && n <= 4 ? &m_CommandList[static_cast<std::size_t>(n - 1)] : nullptr;
}

void CGLJobManager::CollectCommandFileNames(int n, const std::string& strName)
{
    if (n >= 1 && n <= 4)
        m_strJobFileName[static_cast<std::size_t>(n - 1)] = strName;
}

void CGLJobManager::GetDataFileNames(std::vector<std::string>& /*lines*/,
                                     std::vector<std::string>& /*labels*/)
{
    // The base manager gathers no file text; it drops its connection-name aliases (kept as
    // attributes) so the derived managers' gathering starts from none.
    DeleteAttributes();
    if (auto* pDoc = DocumentOf(this))
        pDoc->SetModifiedFlag(true);
}

void CGLJobManager::WriteConnectionInfo(std::string& strOut)
{
    // Text is appended, so the blocks of several managers can be gathered in one string.
    strOut += m_strName + "\n";
    static const std::string kLink = "WorkerLink";
    for (CConnectionPos pos = FindConnection(this, kLink); pos;)
        if (CGLElement* p = GetNextConnection(kLink, pos))
            if (dynamic_cast<CGLInstructionListMan*>(p) != nullptr)
                strOut += "    Worker : " + p->GetName() + "\n";
    for (int i = 1; i <= 8; ++i)
    {
        // Targets are the manager's outgoing connections, while the requesters in the next loop
        // are found on incoming ones, since the requester holds that link. A target named CV1 on
        // TargetDeviceConnect3 gives the line "TargetDevice3 : CV1", indented by four blanks.
        const std::string strName = "TargetDeviceConnect" + std::to_string(i);
        for (CConnectionPos pos = FindConnection(this, strName); pos;)
            if (CGLElement* p = GetNextConnection(strName, pos))
                strOut += "    TargetDevice" + std::to_string(i) + " : " + p->GetName() + "\n";
    }
    for (int j = 1; j <= 8; ++j)
    {
        const std::string strName = "JobRequestConnect" + std::to_string(j);
        for (CConnectionPos pos = FindIncomingConnection(this, strName); pos;)
            if (CGLElement* p = GetNextConnection(strName, pos))
                strOut +=
                    "    JobRequestConnected" + std::to_string(j) + " : " + p->GetName() + "\n";
    }
    static const std::string kHelp = "HelpConnect";
    for (CConnectionPos pos = FindConnection(this, kHelp); pos;)
        if (CGLElement* p = GetNextConnection(kHelp, pos))
            strOut += "    WorkerHelp    : " + p->GetName() + "\n";
}
