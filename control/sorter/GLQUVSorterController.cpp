// The sorter controller's run: plan starts from entry-code files and orders, the two start
// phases, reports of terminals, conveyors and case-supply requesters, packed boxes and finished
// batches, the routing of passing loads, and its element face.
#include "control/sorter/GLQUVSorterController.h"

#include "control/GLBatchOperator.h"
#include "control/jobs/GLPickingHojyuuJM.h"
#include "control/sorter/GLCaseSupplyRequester.h"
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/storage/GLQUVTerminal.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "kernel/PathFunctions.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>

#include "platform/Safeguards.h"

// Takes a sorting plan from an entry code or an order record, starts it in two phases and routes
// each passing load to a chute while counting it against the plan's rows. m_nState carries the
// run: 1 waits for the first phase, 2 for the second, 3 is the second phase, 4 means a batch's
// branches are all reported and 5 that a batch was packed after that. The start methods try the
// first phase at once, and TransferStep retries it and opens the second. Terminals, conveyors and
// case-supply requesters report back through maps and counters, which the phase checks read on the
// next step. AddBox routes before it hands a load on, so m_LastRoute must hold that load's counts
// until the next device has accepted or refused it.
IMPLEMENT_SERIAL(CGLQUVSorterController, CGLElement, VERSIONABLE_SCHEMA | 2)

int SorterTextToInt(const std::string& str);

namespace
{
const char* const QUV_SORTER_CONTROLLER_SECTION = "Sorter Controller";

// Walks the targets of one of the element's own connections in order, skipping empty entries.
// The connections are walked as they stand, no list made: a full chute's report switches the
// feeders at every step.
template <class F> void ForEachTarget(CGLElement* pOwner, const std::string& strName, F&& f)
{
    // GetNextConnection moves pos on before f runs, so f already works with the walk standing at
    // the following entry. The walk cannot be ended early from f; a caller that wants only the
    // first match has to remember it itself, as FindTerminal does.
    for (CConnectionPos pos = FindConnection(pOwner, strName); pos;)
        if (CGLElement* p = GetNextConnection(strName, pos))
            f(p);
}

// The elements that hold the owner on their own connection of that name.
void CollectHolders(CGLElement* pOwner, const char* pszName, CElementList& out, bool bStopAtEmpty)
{
    // With bStopAtEmpty the walk ends at the first empty entry and keeps what it has collected so
    // far, so holders behind a gap are not seen. FindBatchOperator walks this way, while
    // ReportBranchCompleted skips the gaps and reaches them all.
    for (CConnectionPos pos = FindIncomingConnection(pOwner, pszName); pos;)
    {
        CGLElement* p = GetNextConnection(pszName, pos);
        if (p == nullptr)
        {
            if (bStopAtEmpty)
                return;
            continue;
        }
        out.push_back(p);
    }
}

// Splits the path first and then the bare file name into batch, area, pick and terminal. False
// means the name is no entry code, and the output texts should then not be relied on.
bool SplitEntryCode(const std::string& strPath, std::string& strFolder, std::string& strName,
                    std::string& strBatch, std::string& strArea, std::string& strPick,
                    std::string& strTerm)
{
    SplitFolderAndFileName(strPath, strFolder, strName);
    return SplitELocationCode(strName, strBatch, strArea, strPick, strTerm);
}
} // namespace

void RegisterSorterControllerClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLQUVSorterController>();
}

// ---- Construction ----

CGLQUVSorterController::CGLQUVSorterController()
{
    m_strName = "QUV_SORTER_CONTROLLER_";
    // The qualified call fixes which version runs. During construction a virtual call would not
    // reach an override in a further derived class anyway.
    CGLQUVSorterController::InitializeElement();
}

CGLQUVSorterController::~CGLQUVSorterController()
{
    ClearPlanData();
}

void CGLQUVSorterController::InitializeElement()
{
    CGLElement::InitializeElement();
    m_fLength = 0.8f;
    m_fWidth = 0.8f;
    m_fHeight = 0.6f;
    SetColor1(0.5f, 0.2f, 0.5f);
    m_nVersion = CLASS_VERSION;
    for (std::string* p :
         {&m_strJobArea, &m_strJobType, &m_strRouteMode, &m_strUntenMode, &m_strBatchNo,
          &m_strPlanKey, &m_strPick, &m_strActivePlan, &m_strTermFilter})
        p->clear();
    // The flags are 32-bit integers like the counters and modes, which lets one loop over pointers
    // reset them all. A new flag of another type needs its own line.
    for (std::int32_t* p :
         {&m_nStopperType, &m_nCaseSupplyOutstanding, &m_bWaitRequestsFirst, &m_bWaitBatchFirst,
          &m_bWaitRequestsSecond, &m_bWaitBatchSecond, &m_bWaitCaseSupply, &m_bDelayEnabled,
          &m_nCaseSupplyState, &m_nState, &m_nFullMode, &m_bActivateAllChutes})
        *p = 0;
    m_fDelay = 0.0f;
    m_PlanQueue.clear();
    m_CaseSupplyChutes.RemoveAll();
    // Runs last so that the values it loads are not overwritten by the resets above.
    LoadTypeDefaults(this);
}

// Routing runs at every hand-over: its texts are built only while something writes the trace.
bool CGLQUVSorterController::IsTracing() const
{
    return m_pDocument != nullptr && m_pDocument->IsTraceListening();
}

// Without a document the text is dropped silently, so callers need no check of their own.
void CGLQUVSorterController::Trace(const std::string& strText, int nSeverity, int nKind)
{
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(strText, nSeverity, nKind, this);
}

// ---- Plan start ----

int CGLQUVSorterController::ReceiveTextJob(const std::string& strBatch, const std::string& strPath,
                                           const std::string& strPick,
                                           const std::string& /*strTerm*/)
{
    // Returns 1 only when the plan goes into its first phase within this call. A 0 covers a
    // foreign code, a queued plan and a file that could not be read, but also a plan that is
    // loaded and waits in state 1 for TransferStep to start it.
    std::string strFolder, strName, strCodeBatch, strArea, strCodePick, strCodeTerm;
    if (!SplitEntryCode(strPath, strFolder, strName, strCodeBatch, strArea, strCodePick,
                        strCodeTerm))
        return 0;
    // An empty filter accepts every code. The area filter also accepts everything when it is set
    // to "nn".
    if (!m_strJobType.empty() && m_strJobType != strCodePick)
        return 0;
    if (!m_strJobArea.empty() && m_strJobArea != "nn" && m_strJobArea != strArea)
        return 0;
    if (!m_strTermFilter.empty() && m_strTermFilter != strCodeTerm)
        return 0;
    // One plan is handled at a time. A matching code that arrives meanwhile is queued by its path,
    // in order of arrival, and OnBatchStarted takes it up once the active plan has been reported
    // as started.
    if (!m_strActivePlan.empty())
    {
        m_PlanQueue.push_back(strPath);
        return 0;
    }
    m_strActivePlan = strPath;
    const std::string strTail = StripCodePrefix(strName);
    // The three files of a plan share folder and tail and differ in the letter before it: Q for
    // chutes, P for sorter rows, R for batches. The test stops at the first 0, so the sorter file
    // is not read when the chute file gives none.
    if (ReadChuteFile(strFolder + "Q" + strTail) == 0 ||
        ReadSorterFile(strFolder + "P" + strTail) == 0)
        return 0;
    DeleteRows(m_ChuteRows);
    if (ReadBatchFile(strFolder + "R" + strTail, strArea, strCodePick, strCodeTerm) == 0)
        return 0;
    Trace(LogTextStartThree(strCodeBatch, m_strChuteMode, m_strUntenMode), 3, 12);
    // The managers go off before they get the new sorter data and come back by phase: those on
    // ControlConnect4 with the first, those on ControlConnect6 with the second.
    PowerOffJobManagers();
    PassSorterData(strBatch);
    // State 0 says that no case supply has been asked for under this plan. StartFirstPhase relies
    // on it to decide whether the request is still to be made.
    m_nCaseSupplyState = 0;
    m_strBatchNo = strBatch;
    m_strPlanKey = strPath;
    m_strPick = strPick;
    // When no other batch is left in the summaries, the empty cases are requested right away.
    // Otherwise the chutes are first asked for their stopper jobs, and the case supply follows in
    // StartFirstPhase. Batch number, plan key and pick are stored before this because
    // StartFirstPhase reads them from the members.
    if (IsOnlyBatch(strBatch))
        RequestCaseSupply(strBatch, strPath, strPick);
    else
        RequestChuteJobs(strBatch);
    m_nState = 1;
    if (!CanStartFirstPhase(strBatch))
        return 0;
    StartFirstPhase(false);
    return 1;
}

// bAnnounce is true when TransferStep starts a plan that had to wait: the call that brought the
// plan has long returned, so the batch operator is told here instead.
void CGLQUVSorterController::StartFirstPhase(bool bAnnounce)
{
    m_nState = 2;
    if (bAnnounce)
        if (auto* pOperator = dynamic_cast<CGLBatchOperator*>(FindBatchOperator()))
            pOperator->AnnounceBatchFile(m_strPlanKey, this);
    // In this mode RequestChuteJobs returns without asking any terminal, so the stoppers of the
    // batch's chutes are raised directly here.
    if (m_bActivateAllChutes != 0)
        ActivateBatchChutes(m_strBatchNo);
    if (bAnnounce)
    {
        PowerOnJobManagers(2);
        StartDelay();
    }
    else
    {
        StartDelay();
        PowerOnJobManagers(2);
    }
    // A request already passed to a requester has moved the state to 1, so this does not ask for
    // the same cases twice.
    if (m_nCaseSupplyState == 0)
        RequestCaseSupply(m_strBatchNo, m_strPlanKey, m_strPick);
}

int CGLQUVSorterController::OnBatchStarted(const std::string& strPath)
{
    // A report for a path other than the active one changes nothing and gives 0. The active plan
    // gives 1, whether or not a queued plan follows and loads.
    if (strPath != m_strActivePlan)
        return 0;
    m_strActivePlan.clear();
    if (m_PlanQueue.empty())
        return 1;
    // The path is copied before the erase, which would leave a reference to the front element
    // dangling.
    const std::string strNext = m_PlanQueue.front();
    m_PlanQueue.erase(m_PlanQueue.begin());
    std::string strFolder, strName, strBatch, strArea, strPick, strTerm;
    // The result needs no check: ReceiveTextJob queues a path only after the same split has
    // succeeded on it.
    SplitEntryCode(strNext, strFolder, strName, strBatch, strArea, strPick, strTerm);
    ClearJobManagerSorterData();
    // The active plan has been cleared above, so a ReceiveTextJob call that follows the
    // announcement can accept this path instead of queueing it again.
    if (LoadBatchFile(strBatch, strNext, strPick, strTerm) != 0)
        if (auto* pOperator = dynamic_cast<CGLBatchOperator*>(FindBatchOperator()))
            pOperator->AnnounceBatchFile(strNext, this);
    return 1;
}

int CGLQUVSorterController::GetBatchNo(const std::string& strOrderId)
{
    // Starts a plan from an order record rather than from files. It returns 0 when the order is
    // unknown and -1 when it was found, no matter whether the first phase started at once or still
    // waits in state 1.
    CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    const auto* pOrders =
        pDoc != nullptr ? dynamic_cast<const COrderFileDB*>(pDoc->GetRecord().m_pOrderFileDB.get())
                        : nullptr;
    COrderInfo* pOrder = nullptr;
    if (pOrders != nullptr)
    {
        pOrder = pOrders->FindOrderInfo(strOrderId);
        // Callers name an order by its file's key or by its general ID: both find the record.
        if (pOrder == nullptr)
            pOrder = pOrders->FindOrderInfoByID(strOrderId);
    }
    // Without its order record there is no plan to start: nothing changes.
    if (pOrder == nullptr)
    {
        Trace(" Unknown order " + strOrderId + ".", 1, 12);
        return 0;
    }
    // The Option sections are applied before the Quv sections, so where both set the same value
    // the Quv section has the last word.
    for (int nKind : {static_cast<int>(COrderInfo::Option), static_cast<int>(COrderInfo::Quv)})
        for (CObject* pObject : pOrder->GetSectionList(nKind))
            if (const auto* pSection = dynamic_cast<const COrderSection*>(pObject))
                ApplyOrderSection(pSection->m_strOrderSubDevice, *pSection);
    // Taken after the sections have been applied, so that a chute mode set by them counts for the
    // routing. RouteLoad treats "2" as routing by counter and any other text as routing by
    // priority.
    m_strRouteMode = m_strChuteMode;
    m_strUntenMode = "3";
    BuildOrderPlan(*pOrder);
    // The batch is named by the record's own ID, while the plan key keeps the text the caller
    // gave. The two can differ because the lookup above accepts either kind of key.
    const std::string strBatch = pOrder->m_strID;
    PowerOffJobManagers();
    m_nCaseSupplyState = 0;
    m_strPlanKey = strOrderId;
    m_strPick.clear();
    PassSorterData(strBatch);
    m_strBatchNo = strBatch;
    if (IsOnlyBatch(strBatch))
        RequestCaseSupply(strBatch, strOrderId, "");
    else
        RequestChuteJobs(strBatch);
    m_nState = 1;
    if (CanStartFirstPhase(strBatch))
        StartFirstPhase(false);
    return -1;
}

// ---- Step ----

int CGLQUVSorterController::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    // A waiting plan is tried again at every step. The test for state 2 is not an else branch, so
    // a plan with nothing left to wait for goes from 1 through 2 to 3 within a single step.
    if (m_nState == 1 && CanStartFirstPhase(m_strBatchNo))
        StartFirstPhase(true);
    if (m_nState == 2)
    {
        if (CanStartSecondPhase(m_strBatchNo))
        {
            m_nState = 3;
            PowerOnJobManagers(3);
        }
        // The countdown comes after the check, so the phase opens on the step after the delay has
        // run out. With a delay of 1.0 and steps of 0.5, two checks are blocked while the rest
        // falls to 0.5 and 0.0, and the third one passes.
        if (m_bDelayEnabled != 0 && m_bDelayRunning != 0 && m_fDelayRemaining > 0.0f)
            m_fDelayRemaining -= fDt;
    }
    return 1;
}

bool CGLQUVSorterController::CanStartFirstPhase(const std::string& strBatch)
{
    // Outstanding stopper jobs hold the start until ClearChuteRequest has removed the last one.
    // They are ignored when all chutes are activated, because no requests are recorded for the
    // plan in that mode.
    if (m_bWaitRequestsFirst != 0 && m_bActivateAllChutes == 0 && !m_ChuteRequests.IsEmpty())
        return false;
    // Holds the plan back as long as a summary of another batch is still listed.
    if (m_bWaitBatchFirst != 0)
        return IsOnlyBatch(strBatch);
    return true;
}

bool CGLQUVSorterController::CanStartSecondPhase(const std::string& strBatch)
{
    if (m_bWaitRequestsSecond != 0 && m_bActivateAllChutes == 0 && !m_ChuteRequests.IsEmpty())
        return false;
    if (m_bWaitBatchSecond != 0 && !IsOnlyBatch(strBatch))
        return false;
    // Only state 2, which CaseSupplyFinished sets with the last supplied chute, opens this gate; a
    // request that is merely under way does not.
    if (m_bWaitCaseSupply != 0 && m_nCaseSupplyState != 2)
        return false;
    if (m_bDelayEnabled != 0 && m_bDelayRunning != 0 && m_fDelayRemaining > 0.0f)
        return false;
    return true;
}

// Batch numbers are compared by value, and an empty summary list counts as only this batch. The
// phase checks may ask at every step, so the answer is kept for the same batch text and the same
// number of summaries. A change that leaves that number equal, such as replacing one summary by
// another, must clear m_bOnlyBatchKnown or the old answer is returned.
bool CGLQUVSorterController::IsOnlyBatch(const std::string& strBatch)
{
    if (m_bOnlyBatchKnown && m_nOnlyBatchSummaries == m_BatchSummaries.size() &&
        m_strOnlyBatch == strBatch)
        return m_bOnlyBatch;
    const int nBatch = SorterTextToInt(strBatch);
    m_bOnlyBatch = std::all_of(m_BatchSummaries.begin(), m_BatchSummaries.end(),
                               [&](CMessage* p)
                               { return SorterTextToInt(p->GetStringParam("BatchNo")) == nBatch; });
    m_bOnlyBatchKnown = true;
    m_nOnlyBatchSummaries = m_BatchSummaries.size();
    m_strOnlyBatch = strBatch;
    return m_bOnlyBatch;
}

// Each first-phase start sets the full delay again. The running flag stays set afterwards; it is
// the remaining time falling to zero that ends the wait.
void CGLQUVSorterController::StartDelay()
{
    if (m_bDelayEnabled == 0)
        return;
    m_bDelayRunning = 1;
    m_fDelayRemaining = m_fDelay;
}

// ---- Job managers ----

void CGLQUVSorterController::PowerOffJobManagers()
{
    // Both phases' connections are covered. Other kinds of elements may hang on the same
    // connections and keep their power.
    for (const char* pszName : {"ControlConnect4", "ControlConnect6"})
        ForEachTarget(this, pszName,
                      [](CGLElement* p)
                      {
                          if (IsKindOfClassName(p, "CGLJobManager"))
                              p->SetPower(0);
                      });
}

void CGLQUVSorterController::PowerOnJobManagers(int nPhase)
{
    // The phase numbers match the values of m_nState: 2 switches on the managers of
    // ControlConnect4, 3 those of ControlConnect6, and any other number does nothing.
    const char* pszName = nPhase == 2   ? "ControlConnect4"
                          : nPhase == 3 ? "ControlConnect6"
                                        : nullptr;
    if (pszName == nullptr)
        return;
    ForEachTarget(this, pszName,
                  [](CGLElement* p)
                  {
                      if (IsKindOfClassName(p, "CGLJobManager"))
                          p->SetPower(1);
                  });
}

void CGLQUVSorterController::PassSorterData(const std::string& strBatch)
{
    ForEachTarget(this, "ControlConnect5",
                  [&](CGLElement* p)
                  {
                      if (auto* pManager = dynamic_cast<CGLPickingHojyuuJM*>(p))
                          pManager->SetSorterData(m_SorterRows, strBatch);
                  });
}

void CGLQUVSorterController::ClearJobManagerSorterData()
{
    ForEachTarget(this, "ControlConnect5",
                  [](CGLElement* p)
                  {
                      if (auto* pManager = dynamic_cast<CGLPickingHojyuuJM*>(p))
                          pManager->ClearSorterData();
                  });
}

// ---- Chutes and case supply ----

CGLElement* CGLQUVSorterController::FindTerminal(const std::string& strChute)
{
    // The first terminal in connection order wins when two carry the same chute number. The walk
    // still runs to its end, which is why pFound is tested before each comparison. The result is
    // null when no terminal has the number.
    CGLElement* pFound = nullptr;
    ForEachTarget(this, "ControlConnect2",
                  [&](CGLElement* p)
                  {
                      auto* pTerminal = dynamic_cast<CGLQUVTerminal*>(p);
                      if (pFound == nullptr && pTerminal != nullptr &&
                          pTerminal->GetShootNo() == strChute)
                          pFound = pTerminal;
                  });
    return pFound;
}

CGLElement* CGLQUVSorterController::FindBatchOperator()
{
    CElementList holders;
    CollectHolders(this, "ControlConnect1", holders, true);
    for (CGLElement* p : holders)
        if (dynamic_cast<CGLBatchOperator*>(p) != nullptr)
            return p;
    return nullptr;
}

void CGLQUVSorterController::RequestChuteJobs(const std::string& strBatch)
{
    // With all chutes activated there is nothing to wait for, so no job is requested.
    if (m_bActivateAllChutes != 0)
        return;
    m_ChuteRequests.RemoveAll();
    const int nBatch = SorterTextToInt(strBatch);
    for (CMessage* p : m_BatchSummaries)
    {
        if (SorterTextToInt(p->GetStringParam("BatchNo")) != nBatch)
            continue;
        const std::string strChute = p->GetStringParam("ChuteNo");
        // Several summaries can name one chute, and a chute already recorded is not asked again:
        // for chutes 3, 3 and 5 that all accept, two requests go out. Only an accepted request is
        // recorded, so a chute without a terminal, or one whose terminal takes no job, does not
        // hold up the phases.
        if (m_ChuteRequests.Find(strChute) != nullptr)
            continue;
        if (auto* pTerminal = dynamic_cast<CGLQUVTerminal*>(FindTerminal(strChute)))
            if (pTerminal->RequestStopperJob() == 1)
                m_ChuteRequests.SetAt(strChute, "JOB_REQUESTED");
    }
}

void CGLQUVSorterController::ActivateBatchChutes(const std::string& strBatch)
{
    // Walks the summaries rather than the chutes, so a terminal is called once for each summary of
    // the batch that names its chute.
    const int nBatch = SorterTextToInt(strBatch);
    for (CMessage* p : m_BatchSummaries)
        if (SorterTextToInt(p->GetStringParam("BatchNo")) == nBatch)
            if (auto* pTerminal =
                    dynamic_cast<CGLQUVTerminal*>(FindTerminal(p->GetStringParam("ChuteNo"))))
                pTerminal->RaiseStopperIfLoaded();
}

void CGLQUVSorterController::RequestCaseSupply(const std::string& strBatch,
                                               const std::string& strPlanKey,
                                               const std::string& strPick)
{
    // The count is built anew from all linked requesters. If two of them report 3 and 2 chutes, 5
    // are outstanding, and the fifth CaseSupplyFinished completes the supply.
    m_nCaseSupplyOutstanding = 0;
    ForEachTarget(this, "ControlConnect7",
                  [&](CGLElement* p)
                  {
                      auto* pRequester = dynamic_cast<CGLCaseSupplyRequester*>(p);
                      if (pRequester == nullptr)
                          return;
                      int nCount = 0;
                      pRequester->StartBatch(m_SorterRows, nCount, strBatch, strPlanKey, strPick);
                      m_nCaseSupplyState = 1;
                      m_nCaseSupplyOutstanding += nCount;
                  });
}

// Once the last key is gone, the phase checks that wait for requests pass on the next step.
void CGLQUVSorterController::ClearChuteRequest(const std::string& strChute)
{
    m_ChuteRequests.RemoveKey(strChute);
}

void CGLQUVSorterController::MarkCaseSupplyRequested(const std::string& strChute)
{
    m_CaseSupplyChutes.SetAt(strChute, "JOB_REQUESTED");
}

// With two chutes outstanding, the first report marks its chute "FINISH" and leaves one open; the
// second brings the count to 0 and sets state 2. QueryRelease can therefore release a single chute
// before the whole supply is finished.
void CGLQUVSorterController::CaseSupplyFinished(const std::string& strChute)
{
    --m_nCaseSupplyOutstanding;
    m_CaseSupplyChutes.SetAt(strChute, "FINISH");
    if (m_nCaseSupplyOutstanding <= 0)
        m_nCaseSupplyState = 2;
}

int CGLQUVSorterController::QueryRelease(const std::string& strChute, int nKind)
{
    // Kind 1 asks for the chute's own case supply, kind 2 for the supply of the whole plan. Any
    // other kind is released without a condition.
    if (nKind == 1)
    {
        const std::string* p = m_CaseSupplyChutes.Find(strChute);
        return p != nullptr && *p == "FINISH" ? 1 : 0;
    }
    if (nKind == 2)
        return m_nCaseSupplyState == 2 ? 1 : 0;
    return 1;
}

// ---- Packed boxes and branches ----

void CGLQUVSorterController::ReportPackingComplete(const std::string& strChute, int bLastOfGroup)
{
    std::vector<std::string> chutes;
    // Counting comes first for every box, last of its group or not. When it completes the batch,
    // it also fills chutes with the batch's chutes, which the release below may need.
    const bool bBatchDone = CountPackedBox(strChute, chutes);
    if (bLastOfGroup == 0)
    {
        ReleaseTerminals(strChute, 1, chutes);
        return;
    }
    // The chute's finished supply is used up with this group, so QueryRelease of kind 1 answers 0
    // for it until a new supply is reported as finished.
    m_CaseSupplyChutes.RemoveKey(strChute);
    // Stopper type 0 lowers the stopper of each chute as its group ends. The other types wait
    // until the whole batch is packed and then pass an empty chute number, which makes
    // ReleaseTerminals go by the list of chutes.
    if (m_nStopperType == 0)
        ReleaseTerminals(strChute, 0, chutes);
    else if (bBatchDone)
        ReleaseTerminals("", 0, chutes);
    else
        return;
    if (bBatchDone && !m_strBatchNo.empty() && m_nCaseSupplyState == 0)
        RequestCaseSupply(m_strBatchNo, m_strPlanKey, m_strPick);
}

bool CGLQUVSorterController::CountPackedBox(const std::string& strChute,
                                            std::vector<std::string>& chutes)
{
    CMessage* pSummary = nullptr;
    for (CMessage* p : m_BatchSummaries)
        if (p->GetStringParam("ChuteNo") == strChute)
        {
            pSummary = p;
            break;
        }
    if (pSummary == nullptr)
        return false;
    const int nCounter = pSummary->GetIntParam("Counter") + 1;
    pSummary->SetIntParam("Counter", nCounter);
    Trace(LogTextFinishedBatchNoOf(strChute, std::to_string(nCounter),
                                   std::to_string(pSummary->GetIntParam("Suryou"))),
          3, 12);
    // Kept as a text of its own because RemoveBatch takes the batch away; pSummary is not used
    // after that.
    const std::string strBatch = pSummary->GetStringParam("BatchNo");
    // The batch is done when every summary has reached its Suryou. With amounts of 2 and 3 and
    // counters of 2 and 2 one box is still missing; the next box for the second chute completes
    // it.
    for (CMessage* p : m_BatchSummaries)
        if (p->GetStringParam("BatchNo") == strBatch &&
            p->GetIntParam("Counter") < p->GetIntParam("Suryou"))
            return false;
    Trace(LogTextFinishedBatchNo(strBatch), 3, 12);
    RemoveBatch(strBatch, chutes);
    // State 5 follows only on state 4. A batch packed before its branches are all reported leaves
    // the state as it is.
    if (m_nState == 4)
        m_nState = 5;
    return true;
}

void CGLQUVSorterController::ReleaseTerminals(const std::string& strChute, int bLowerAtDrop,
                                              const std::vector<std::string>& chutes)
{
    ForEachTarget(this, "ControlConnect2",
                  [&](CGLElement* p)
                  {
                      auto* pTerminal = dynamic_cast<CGLQUVTerminal*>(p);
                      if (pTerminal == nullptr)
                          return;
                      const std::string strShoot = pTerminal->GetShootNo();
                      // A given chute number selects that chute and the list is not consulted.
                      // With an empty number the list decides: chutes 3 and 4 in it lower exactly
                      // the terminals numbered 3 and 4.
                      if (strShoot == strChute ||
                          (strChute.empty() &&
                           std::find(chutes.begin(), chutes.end(), strShoot) != chutes.end()))
                          pTerminal->SetStopper(0, bLowerAtDrop);
                  });
}

void CGLQUVSorterController::ReportBranchCompleted(const std::string& strChute)
{
    // Takes the first summary of the chute whose branch is still open, so repeated reports for one
    // chute complete its summaries one after the other in list order.
    CMessage* pSummary = nullptr;
    for (CMessage* p : m_BatchSummaries)
        if (p->GetStringParam("ChuteNo") == strChute && p->GetBoolParam("BranchCompleted") == 0)
        {
            pSummary = p;
            break;
        }
    // A report for a chute without an open summary names no batch: taking it as a completed batch
    // would leave the second phase (and its progress count) and start every waiting batch record
    // whose keys are empty, so it is only traced.
    if (pSummary == nullptr)
    {
        Trace(" Branch completed without batch " + strChute + ".", 1, 12);
        return;
    }
    const std::string strBatch = pSummary->GetStringParam("BatchNo");
    const std::string strArea = pSummary->GetStringParam("AreaNo");
    const std::string strPick = pSummary->GetStringParam("Pick");
    const std::string strTerm = pSummary->GetStringParam("Term");
    pSummary->SetBoolParam("BranchCompleted", 1);
    // Model mode 1 numbers batches by value, so "01" and "1" are the same batch there.
    const CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    const bool bByValue = pDoc != nullptr && pDoc->GetRecord().m_nDocSetting == 1;
    const int nBatch = SorterTextToInt(strBatch);
    // The state moves on only with the last open branch. While another summary of the batch is
    // still open, the report just leaves its mark on its own summary.
    for (CMessage* p : m_BatchSummaries)
    {
        const std::string strOther = p->GetStringParam("BatchNo");
        const bool bSame = bByValue ? SorterTextToInt(strOther) == nBatch : strOther == strBatch;
        if (bSame && p->GetBoolParam("BranchCompleted") == 0)
            return;
    }
    // Leaving state 3 also ends the counting in CountPassedLoad.
    m_nState = 4;
    CElementList holders;
    CollectHolders(this, "ControlConnect1", holders, false);
    for (CGLElement* p : holders)
        if (auto* pOperator = dynamic_cast<CGLBatchOperator*>(p))
            pOperator->StartMatchingBatches(strBatch, strArea, strPick, strTerm, this);
}

// ---- Full chutes ----

void CGLQUVSorterController::SwitchFeeders(int bFull)
{
    // The feeders' power is the reverse of the full flag: full switches them off, clear switches
    // them on.
    ForEachTarget(this, "ControlConnect3", [&](CGLElement* p) { p->SetPower(bFull != 0 ? 0 : 1); });
}

void CGLQUVSorterController::ReportChuteFull(const std::string& strChute, int bFull)
{
    // The map is keyed by chute, so a terminal that reports itself full at every step still holds
    // one entry, and a single clear report removes it.
    if (bFull != 0)
        m_TerminalFull.SetAt(strChute, "FULL");
    else
    {
        m_TerminalFull.RemoveKey(strChute);
        // One chute becoming free does not restart the feeders while another terminal or a
        // conveyor is still full.
        if (!m_ConveyorFull.IsEmpty() || !m_TerminalFull.IsEmpty())
            return;
    }
    // In mode 1 a full terminal is only noted, and the feeders follow the conveyors alone.
    if (m_nFullMode != 1)
        SwitchFeeders(bFull);
}

void CGLQUVSorterController::ReportConveyorFull(const std::string& strChute, int bFull)
{
    if (bFull != 0)
    {
        m_ConveyorFull.SetAt(strChute, "FULL");
        // In mode 1 a full conveyor also makes the chute's terminal request its full job; the
        // feeders are switched off below as in the other modes.
        if (m_nFullMode == 1)
            if (auto* pTerminal = dynamic_cast<CGLQUVTerminal*>(FindTerminal(strChute)))
                pTerminal->RequestFullJobForController();
    }
    else
    {
        m_ConveyorFull.RemoveKey(strChute);
        // The feeders stay off until the last full conveyor is clear. In mode 0 a full terminal
        // keeps them off as well.
        if (!m_ConveyorFull.IsEmpty() || (!m_TerminalFull.IsEmpty() && m_nFullMode == 0))
            return;
    }
    SwitchFeeders(bFull);
}

// ---- Routing ----

void CGLQUVSorterController::EnsureIndexes()
{
    // The indexes hold plain pointers to the rows, so code that adds, deletes or replaces rows
    // must set m_bIndexDirty before the next load is routed. Changing a Counter needs no rebuild,
    // because only the key texts are indexed. Each list keeps the order of the rows, which decides
    // which box row is filled first.
    if (!m_bIndexDirty)
        return;
    m_SorterByProduct.clear();
    m_SorterByClass.clear();
    m_BatchByChute.clear();
    for (CMessage* p : m_SorterRows)
    {
        m_SorterByProduct[p->GetStringParam("SyouhinCode")].push_back(p);
        m_SorterByClass[p->GetStringParam("ShiwakeKubun")].push_back(p);
    }
    for (CMessage* p : m_BatchRows)
        m_BatchByChute[p->GetStringParam("ChuteNo")].push_back(p);
    m_bIndexDirty = false;
}

bool CGLQUVSorterController::FindProduct(CGLElement* pLoad, std::string& strProduct,
                                         int& nPieces) const
{
    // A carton counts as one piece. A container goes by the first product in its list and by that
    // product's quantity, so further products in it have no influence on the route. An empty
    // container, or any other kind of load, is not routed.
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
    {
        strProduct = pCarton->GetProductCode();
        nPieces = 1;
        return true;
    }
    if (auto* pContainer = dynamic_cast<CGLOricon*>(pLoad))
    {
        std::vector<std::string> names;
        pContainer->GetProductNameList(names);
        if (names.empty())
            return false;
        strProduct = names.front();
        nPieces = pContainer->GetProductQuantity(strProduct);
        return true;
    }
    return false;
}

void CGLQUVSorterController::WriteRoute(CGLElement* pLoad, const std::string& strChute,
                                        const std::string& strKubun, const CMessage* pBox,
                                        bool bLineComplete)
{
    // Without a box row the texts are written as empty ones, which also clears what an earlier
    // routing left on the load. SagyoKubun is looked up first so that a row without it gives an
    // empty text and not a number.
    const std::string strId = pBox != nullptr ? pBox->GetStringParam("ID") : std::string();
    const std::string strRoute = pBox != nullptr ? pBox->GetStringParam("Route") : std::string();
    const std::string strSagyo = pBox != nullptr && pBox->FindParam("SagyoKubun") != nullptr
                                     ? std::to_string(pBox->GetIntParam("SagyoKubun"))
                                     : std::string();
    const std::string strClass =
        pBox != nullptr ? pBox->GetStringParam("ShiwakeKubun") : std::string();
    pLoad->SetDestination(strChute);
    pLoad->SetLoadMark2(bLineComplete ? 1 : 0);
    pLoad->SetShiwakeCode(strClass);
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
    {
        pCarton->SetPackKubun(strKubun);
        pCarton->SetAttributeText(2, strSagyo);
        pCarton->SetRecordID(strId);
    }
    else if (auto* pContainer = dynamic_cast<CGLOricon*>(pLoad))
    {
        pContainer->SetKubun(2, strKubun);
        pContainer->SetAttributeText(2, strSagyo);
        pContainer->SetRecordID(strId);
    }
    pLoad->SetRoute(strRoute);
}

void CGLQUVSorterController::RouteByPriority(CGLElement* pLoad)
{
    // Cleared before anything can return, so UndoRoute takes nothing back for a load that found no
    // row.
    m_LastRoute = {};
    std::string strProduct;
    int nPieces = 0;
    if (!FindProduct(pLoad, strProduct, nPieces))
        return;
    EnsureIndexes();
    CMessage* pRow = nullptr;
    // A row is chosen only if its priority is below this start value. The comparison is strict, so
    // of equal priorities the earlier row wins: with 5, 2 and 2 the second row is taken.
    int nBest = 9999;
    if (const auto it = m_SorterByProduct.find(strProduct); it != m_SorterByProduct.end())
        for (CMessage* p : it->second)
        {
            // A row fits only when its MatomeCount equals the pieces of the load exactly and it
            // still has pieces open.
            if (SorterTextToInt(p->GetStringParam("MatomeCount")) != nPieces ||
                p->GetIntParam("Counter") >= p->GetIntParam("Suryou"))
                continue;
            const int nPriority = p->GetIntParam("YusenBangou");
            if (nPriority < nBest)
            {
                nBest = nPriority;
                pRow = p;
            }
        }
    // The load gets no new destination or marks here, but AddBox still hands it on to the next
    // device.
    if (pRow == nullptr)
    {
        if (IsTracing())
            Trace(LogTextUnknown(pLoad->m_strName), 1, 12);
        return;
    }
    const std::string strChute = pRow->GetStringParam("ChuteNo");
    pRow->SetIntParam("Counter", pRow->GetIntParam("Counter") + nPieces);
    m_LastRoute.pSorter = pRow;
    m_LastRoute.nPieces = nPieces;
    CMessage* pBox = nullptr;
    bool bLine = false;
    bool bGroup = true;
    const auto itBoxes = m_BatchByChute.find(strChute);
    if (itBoxes != m_BatchByChute.end())
    {
        // Box rows of a chute are filled in order: the pieces go to the first one still open, and
        // bLine tells whether they fill it.
        for (CMessage* p : itBoxes->second)
            if (p->GetIntParam("Counter") < p->GetIntParam("Suryou"))
            {
                pBox = p;
                break;
            }
        if (pBox != nullptr)
        {
            const int nCounter = pBox->GetIntParam("Counter") + nPieces;
            pBox->SetIntParam("Counter", nCounter);
            m_LastRoute.pBox = pBox;
            bLine = nCounter >= pBox->GetIntParam("Suryou");
        }
        // Looked at after the pieces were added, so the load that fills the chute's last open box
        // row is the one that gets the group mark.
        for (CMessage* p : itBoxes->second)
            if (p->GetIntParam("Counter") < p->GetIntParam("Suryou"))
            {
                bGroup = false;
                break;
            }
    }
    WriteRoute(pLoad, strChute, pRow->GetStringParam("KenpinKonpouKubun"), pBox, bLine);
    pLoad->SetLoadMark1(bGroup ? 1 : 0);
    if (IsTracing())
        Trace(LogTextAssignId(pLoad->m_strName), 3, 12);
}

void CGLQUVSorterController::RouteByCounter(CGLElement* pLoad)
{
    m_LastRoute = {};
    std::string strProduct;
    int nPieces = 0;
    if (!FindProduct(pLoad, strProduct, nPieces))
        return;
    EnsureIndexes();
    CMessage* pRow = nullptr;
    // The row with the lowest counter wins and priority only breaks ties, which spreads a product
    // over its rows. With counter and priority pairs 4/1, 2/7 and 2/3 the third row is taken.
    int nBestCounter = 9999, nBestPriority = 9999;
    if (const auto it = m_SorterByProduct.find(strProduct); it != m_SorterByProduct.end())
        for (CMessage* p : it->second)
        {
            const int nCounter = p->GetIntParam("Counter");
            if (SorterTextToInt(p->GetStringParam("MatomeCount")) != nPieces ||
                nCounter >= p->GetIntParam("Suryou"))
                continue;
            const int nPriority = p->GetIntParam("YusenBangou");
            if (nCounter < nBestCounter || (nCounter == nBestCounter && nPriority < nBestPriority))
            {
                nBestCounter = nCounter;
                nBestPriority = nPriority;
                pRow = p;
            }
        }
    if (pRow == nullptr)
    {
        if (IsTracing())
            Trace(LogTextUnknown(pLoad->m_strName), 1, 12);
        return;
    }
    const std::string strChute = pRow->GetStringParam("ChuteNo");
    pRow->SetIntParam("Counter", pRow->GetIntParam("Counter") + nPieces);
    m_LastRoute.pSorter = pRow;
    m_LastRoute.nPieces = nPieces;
    CMessage* pBox = nullptr; // the row whose texts are taken
    bool bLine = false;
    if (const auto it = m_BatchByChute.find(strChute); it != m_BatchByChute.end())
    {
        const std::vector<CMessage*>& boxes = it->second;
        for (std::size_t i = 0; i < boxes.size(); ++i)
        {
            CMessage* p = boxes[i];
            // Set before the test for open pieces: when every box row of the chute is full, the
            // load still takes its texts from the last one, while nothing is counted and
            // m_LastRoute.pBox stays null.
            pBox = p;
            const int nSuryou = p->GetIntParam("Suryou");
            if (p->GetIntParam("Counter") >= nSuryou)
                continue;
            const int nCounter = p->GetIntParam("Counter") + nPieces;
            p->SetIntParam("Counter", nCounter);
            m_LastRoute.pBox = p;
            if (nCounter >= nSuryou)
                bLine = true;
            // Pieces beyond the row's amount are also counted on the next row. With 8 of 10
            // counted and a load of 5, this row goes to 13 and the next one gains 3. Both amounts
            // are remembered, so UndoRoute takes 5 from this row and 3 from the next. The last row
            // has no successor and passes nothing on.
            if (nCounter > nSuryou && i + 1 < boxes.size())
            {
                CMessage* pNext = boxes[i + 1];
                pNext->SetIntParam("Counter", pNext->GetIntParam("Counter") + nCounter - nSuryou);
                m_LastRoute.pCarry = pNext;
                m_LastRoute.nCarry = nCounter - nSuryou;
            }
            break;
        }
    }
    WriteRoute(pLoad, strChute, pRow->GetStringParam("KenpinKonpouKubun"), pBox, bLine);
    const std::string strClass =
        pBox != nullptr ? pBox->GetStringParam("ShiwakeKubun") : std::string();
    // The group here is the sorting class of the box row, across all sorter rows that carry it,
    // and not the chute's box rows as in RouteByPriority. It is complete when none of those rows
    // has pieces open.
    bool bGroup = true;
    if (const auto it = m_SorterByClass.find(strClass); it != m_SorterByClass.end())
        for (CMessage* p : it->second)
            if (p->GetIntParam("Counter") < p->GetIntParam("Suryou"))
            {
                bGroup = false;
                break;
            }
    pLoad->SetLoadMark1(bGroup ? 1 : 0);
    // A finished class also counts as a finished line, even if the box row itself is not full yet.
    if (bGroup)
        pLoad->SetLoadMark2(1);
    if (!IsTracing())
        return;
    if (bGroup)
        Trace(LogTextAssignIdTo(pLoad->m_strName, " (" + strProduct + ")"), 3, 12);
    else
        Trace(LogTextAssignId(pLoad->m_strName), 3, 12);
}

void CGLQUVSorterController::UndoRoute()
{
    // The pointer is null where the routing counted nothing, for example without a carry or
    // without an open box row.
    const auto sub = [](CMessage* p, int n)
    {
        if (p != nullptr)
            p->SetIntParam("Counter", p->GetIntParam("Counter") - n);
    };
    sub(m_LastRoute.pSorter, m_LastRoute.nPieces);
    sub(m_LastRoute.pBox, m_LastRoute.nPieces);
    sub(m_LastRoute.pCarry, m_LastRoute.nCarry);
    // Forgetting the route makes a second call subtract nothing.
    m_LastRoute = {};
}

void CGLQUVSorterController::RouteLoad(CGLElement* pLoad)
{
    if (m_strRouteMode == "2")
        RouteByCounter(pLoad);
    else
        RouteByPriority(pLoad);
}

void CGLQUVSorterController::RouteHeldLoads(const CElementList& loads)
{
    for (CGLElement* p : loads)
        if (p != nullptr)
            RouteLoad(p);
    // These loads are already in place and no hand-over can refuse them, so their counts stand.
    // Clearing the last route keeps a later UndoRoute from taking them back.
    m_LastRoute = {};
}

int CGLQUVSorterController::AddBox(CGLElement* pLoad)
{
    if (m_pNextDevice == nullptr || pLoad == nullptr)
        return 0;
    // Half the load's length must fit into the next device's free room: a load 0.6 long needs 0.3.
    // The check stands before the routing, so a load turned away here has not touched any counter.
    if (pLoad->GetLength() * 0.5f > m_pNextDevice->GetFreeRoom(pLoad->GetParentDevice(), pLoad))
        return 0;
    // The route has to be written before the hand-over, because the next device receives the load
    // with its destination and marks.
    RouteLoad(pLoad);
    if (m_pNextDevice->AddBox(pLoad) == 0)
    {
        // The load stays where it was: what its routing counted is taken back, so the next
        // offer does not count it twice.
        UndoRoute();
        return 0;
    }
    m_LastRoute = {};
    CountPassedLoad(pLoad);
    return 1;
}

float CGLQUVSorterController::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    // The controller has no room of its own and answers for the next device. Without one the room
    // is 0, which tells the device before it that nothing can be taken.
    return m_pNextDevice != nullptr ? m_pNextDevice->GetFreeRoom(pFrom, pLoad) : 0.0f;
}

float CGLQUVSorterController::PeekFreeRoom(const CGLElement* pFrom) const
{
    return m_pNextDevice != nullptr ? m_pNextDevice->PeekFreeRoom(pFrom) : 0.0f;
}

void CGLQUVSorterController::CountPassedLoad(CGLElement* /*pLoad*/)
{
    if (m_nState != 3)
        return;
    const auto it = m_Progress.find(m_strBatchNo);
    if (it == m_Progress.end())
        return;
    // The entry holds the target, the loads passed so far and a mark that is 1 from the first load
    // and 2 once the target is reached. With a target of 2 the entry goes from 2,0,0 to 2,1,1 and
    // then 2,2,2; further loads raise only the middle number.
    std::array<std::uint32_t, 3>& a = it->second;
    if (a[1] == 0 && (a[2] & 1u) == 0)
        a[2] = 1;
    ++a[1];
    if (a[1] >= a[0] && (a[2] & 2u) == 0)
        a[2] = 2;
}

// ---- Run reset, face ----

int CGLQUVSorterController::ResetForRun()
{
    ClearPlanData();
    m_PlanQueue.clear();
    // A plan left active from the previous run would send the first entry code of the new run into
    // the queue instead of starting it.
    m_strActivePlan.clear();
    return 1;
}

void CGLQUVSorterController::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    // The removals must follow the base class call, which puts the entries into the list in the
    // first place.
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    RemoveFormProperty(list);
    using C = CGLQUVSorterController;
    AddStringProperty(list, "JobArea", &C::GetJobArea, &C::SetJobArea);
    AddStringProperty(list, "JobType", &C::GetJobType, &C::SetJobType);
    AddIntProperty(list, "StopperType", &C::GetStopperType, &C::SetStopperType);
}

void CGLQUVSorterController::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Speed", "BarCode", "Color2", "Color3", "Form"})
        RemovePropertyByName(list, psz);
}

void CGLQUVSorterController::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileBox(bWrite, QUV_SORTER_CONTROLLER_SECTION, this);
}

void CGLQUVSorterController::ShowContextMenu()
{
    TrackElementMenu(8, 448, this);
}

void CGLQUVSorterController::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    // DrawElementCommon decides through bShape whether the body is drawn at all. The matrix is
    // restored after this block in either case, so the matrix stack stays balanced.
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        // A thin slab over the full length is crossed by two blocks of full width. At the default
        // length of 0.8 the blocks are 0.2 long and stand at -0.2 and 0.2 from the middle.
        DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth / 4.0f, 1);
        for (const float fX : {-m_fLength / 4.0f, m_fLength / 4.0f})
        {
            glPushMatrix();
            glTranslatef(fX, 0.0f, 0.0f);
            DrawBoxOnBase(m_fLength / 4.0f, m_fHeight, m_fWidth, 1);
            glPopMatrix();
        }
    }
    glPopMatrix();
}
