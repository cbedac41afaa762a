// The sorter terminal: accepting routed loads, its fill account and chute reports, stopper and
// full jobs, release to the next device and the auto-drop into the pack station's container.
#include "devices/storage/GLQUVTerminal.h"

#include "control/sorter/GLQUVSorterController.h"
#include "data/JobRecords.h"
#include "data/KariokiRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/ConveyerPorts.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/storage/GLQUVPackStation.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/NamedConnections.h"
#include "elements/SharedFunctions.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "kernel/LogText.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>

#include "platform/Safeguards.h"

// Keeps the loads standing at a sorter chute, tracks how full the chute is and reports that to the
// sorter controller. A load enters through AddBox, which adds it to the fill account; it leaves
// through the take methods, the station step or the automatic drop, which subtract it again.
// TransferStep drives the rest: the full timer, full jobs, release to the next device, the branch
// report and the drop into the pack station's container. The controller, stations and job managers
// are found through named connections and cached until the connections change, so they must be
// reached through the Find and Resolve methods.
IMPLEMENT_SERIAL(CGLQUVTerminal, CGLKarioki, VERSIONABLE_SCHEMA | 2)

namespace
{
// Versions of the terminal's record: each added what its line says.
enum : int
{
    // These values stand in saved records, so an existing one must keep its number. A new field
    // gets a new value at the end and is read after the fields of the older versions.
    TERMINAL_V1 = 1,                 // stopper, shoot number
    TERMINAL_V2_FRAME = 2,           // + frame, plate and stopper dimensions
    TERMINAL_V3_MARKS = 3,           // + automatic drop, last line and group marks, spare word
    TERMINAL_V4_STOPPER_PENDING = 4, // + stopper action pending
    TERMINAL_V5_FILL = 5,            // + fill mode, limits and sums
    TERMINAL_V6_ACTIVATION = 6,      // + activation, timed full, release mode
    TERMINAL_V7_COUNT_LIMIT = 7,     // + count limit
    TERMINAL_V8_BRANCH_REPORT = 8,   // + branch report pending
    TERMINAL_V9_COLOUR4 = 9,         // + Color4
    TERMINAL_V10_FULL_JOB = 10,      // + full job requested
};
// Ties the version in the header to the last line of the table: raising one without the other
// stops the build.
static_assert(CGLQUVTerminal::TERMINAL_VERSION == TERMINAL_V10_FULL_JOB);

// Saved type defaults are written and read under this name; changing it would leave the stored
// ones unread.
const char* const QUV_TERMINAL_SECTION = "Sorter Terminal";

// Decides whether a load's marks are looked at, both on arrival in AddBox and at the drop into the
// container. A null pointer gives false, as a dynamic_cast of null yields null.
bool IsSortedLoad(CGLElement* p)
{
    return dynamic_cast<CGLBoxOfCarton*>(p) != nullptr || dynamic_cast<CGLOricon*>(p) != nullptr;
}
} // namespace

void RegisterQUVTerminalClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLQUVTerminal>();
}

CGLQUVTerminal::CGLQUVTerminal()
{
    CGLQUVTerminal::InitializeElement();
}

// The default constructor runs first and sets the built-in and profile defaults, so the values
// given here win. The frame was already captured there with the default position, hence the second
// CaptureFrame at the end.
CGLQUVTerminal::CGLQUVTerminal(float x, float fHeight, float y, const std::string& strName,
                               int nNumber, CElementDocServices* pDocument)
    : CGLQUVTerminal()
{
    SetLocalX(x);
    m_fPositionZ = fHeight;
    m_fPositionY = y;
    m_strName = strName;
    m_nId = nNumber;
    SetDocument(pDocument);
    CaptureFrame();
}

void CGLQUVTerminal::InitializeElement()
{
    // The station part starts from the station's built-in defaults, not from the station's
    // profile section: a terminal's type defaults are those of its own section only.
    InitializeStationDefaults();
    m_strShootNo.clear();
    m_bStopperUp = 0;
    m_nTerminalVersion = TERMINAL_VERSION;
    m_fFrameHeight = 0.2f;
    m_fPlateLength = 1.0f;
    m_fPlateWidth = 1.0f;
    m_fStopperHeight = 0.5f;
    m_fFrameThickness = 0.01f;
    m_fStopperThickness = 0.01f;
    m_bInAccept = m_bAutoDrop = m_bLastLineMark = m_bLastGroupMark = m_nSpare = 0;
    m_bFullJobRequested = m_bStopperActionPending = m_nFillMode = 0;
    // A limit of 0 means no limit: IsFilled asks for a limit above 0, so a new terminal does not
    // count as full whatever stands on it.
    m_fAreaLimit = m_fVolumeLimit = 0.0f;
    m_nFillCount = 0;
    m_fAreaSum = m_fVolumeSum = 0.0f;
    m_bActivated = m_bTimedFull = 0;
    m_fActivationTime = m_fRemainingTime = 0.0f;
    m_nCountLimit = m_nReleaseMode = m_bBranchReportPending = 0;
    m_fColor4[0] = 0.8f;
    m_fColor4[1] = 0.0f;
    m_fColor4[2] = 0.0f;
    m_fLength = 0.8f;
    m_fWidth = 0.8f;
    m_fHeight = 0.1f;
    m_fRoomLength = 0.8f;
    SetColor1(0.9f, 0.6f, 0.5f);
    SetColor2(0.0f, 0.7f, 0.1f);
    SetColor3(0.5f, 0.6f, 0.6f);
    ResetArrangement();
    CaptureFrame();
    // Last on purpose: the profile values replace the built-in ones set above, which remain where
    // the profile has none.
    LoadTypeDefaults(this);
}

// ---- Partners ----

CGLElement* CGLQUVTerminal::FindController()
{
    // The search runs again only after a change of the connections. A search that finds nothing is
    // remembered too, so a terminal without a controller does not walk its connections at every
    // step.
    if (m_nControllerLinks != GetConnectionChanges())
    {
        m_nControllerLinks = GetConnectionChanges();
        m_pController = nullptr;
        for (CConnectionPos pos = FindIncomingConnection(this, "ControlConnect2"); pos;)
            if (CGLElement* p = GetNextConnection("ControlConnect2", pos);
                dynamic_cast<CGLQUVSorterController*>(p) != nullptr)
            {
                m_pController = p;
                break;
            }
    }
    return m_pController;
}

// Collects the pack stations linked on ControlConnect1 and returns the first, which is the target
// of the automatic drop. The others matter only to IsAnyPackStationClosed, which reads the list
// filled here.
CGLElement* CGLQUVTerminal::FindPackStation()
{
    if (m_nStationLinks != GetConnectionChanges())
    {
        m_nStationLinks = GetConnectionChanges();
        m_pPackStation = nullptr;
        m_PackStations.clear();
        for (CConnectionPos pos = FindConnection(this, "ControlConnect1"); pos;)
            if (auto* p =
                    dynamic_cast<CGLQUVPackStation*>(GetNextConnection("ControlConnect1", pos)))
                m_PackStations.push_back(p);
        if (!m_PackStations.empty())
            m_pPackStation = m_PackStations.front();
    }
    return m_pPackStation;
}

// One closed station is enough to hold the terminal's release. With no station linked the answer
// is false, so a terminal that just feeds the next device is not held up.
bool CGLQUVTerminal::IsAnyPackStationClosed()
{
    FindPackStation();
    return std::any_of(m_PackStations.begin(), m_PackStations.end(),
                       [](CGLQUVPackStation* p) { return p->IsClosed() != 0; });
}

void CGLQUVTerminal::ResolveJobManagers()
{
    // The job managers linked are taken again only when the connections change, one is deleted
    // or a run starts: a full terminal with no manager of its group, or one waiting for a
    // container with no manager for it, asks at every step.
    if (m_nJobLinks != GetConnectionChanges())
    {
        m_nJobLinks = GetConnectionChanges();
        m_pAreaJobManager = FindKindJobManager(0);
        static const char* const kNames[2] = {"JobRequestConnect2", "JobRequestConnect3"};
        for (int i = 0; i < 2; ++i)
        {
            m_JobManagers[i].clear();
            for (CConnectionPos pos = FindConnection(this, kNames[i]); pos;)
                if (CGLElement* p = GetNextConnection(kNames[i], pos);
                    p != nullptr && IsKindOfClassName(p, "CGLJobManager"))
                    m_JobManagers[i].push_back(p);
            // The patterns run parallel to the managers: entry i belongs to manager i of the same
            // connection. Both lists must be rebuilt together, or a group would be matched with
            // another manager's pattern.
            m_GroupPatterns[i].clear();
            m_GroupPatterns[i].resize(m_JobManagers[i].size());
        }
    }
}

// Returns the first manager on the connection that serves the terminal's job group, or null.
// Connection 3 selects JobRequestConnect3 and any other number JobRequestConnect2. A terminal
// without a group takes the first manager linked, and a manager without a group serves every
// terminal, so the order of the connections decides between several matches.
CGLElement* CGLQUVTerminal::FindJobManagerByGroup(int nConnection)
{
    ResolveJobManagers();
    const std::size_t k = nConnection == 3 ? 1 : 0;
    for (std::size_t i = 0; i < m_JobManagers[k].size(); ++i)
    {
        CGLElement* p = m_JobManagers[k][i];
        const std::string& strOwn = p->GetJobRequestGroup();
        // A group kept by a manager is matched as a bounded name pattern; an invalid one
        // matches nothing.
        if (m_strJobRequestGrp.empty() || strOwn == m_strJobRequestGrp || strOwn.empty() ||
            m_GroupPatterns[k][i].Matches(m_strJobRequestGrp, strOwn))
            return p;
    }
    return nullptr;
}

// A manager that cannot receive job requests is passed over silently; callers set their own
// request flag before the call and get no answer back.
void CGLQUVTerminal::SendJob(CGLElement* pManager)
{
    auto* pReceiver = dynamic_cast<CJobRequestReceiver*>(pManager);
    if (pReceiver == nullptr)
        return;
    // The terminal names itself as the requester; the request carries no location.
    pReceiver->RequestJob(new CJobInfo(this, nullptr, std::string(), 1, 0, m_strJobRequestGrp),
                          false);
}

void CGLQUVTerminal::TraceFull(int nKind)
{
    // Traced at every step while full: the text is made only when a trace writer takes it.
    if (m_pDocument != nullptr && m_pDocument->IsTraceListening())
        m_pDocument->TraceEvent(m_strName + ",QUV_TERMINAL," + m_strShootNo, 0, nKind,
                                FindController());
}

// ---- Fill account ----

int CGLQUVTerminal::IsFull()
{
    return IsFilled();
}

// The const form of the test, so that Draw can use it. The mode picks the account: 1 counts loads,
// 2 sums their base area, 3 their volume, and any other mode is never full. Reaching the limit is
// enough: with mode 1 and a count limit of 3, the third load makes the chute full.
int CGLQUVTerminal::IsFilled() const
{
    switch (m_nFillMode)
    {
    case 1:
        return m_nCountLimit > 0 && m_nFillCount >= m_nCountLimit ? 1 : 0;
    case 2:
        return m_fAreaLimit > 0.0f && m_fAreaSum >= m_fAreaLimit ? 1 : 0;
    case 3:
        return m_fVolumeLimit > 0.0f && m_fVolumeSum >= m_fVolumeLimit ? 1 : 0;
    default:
        return 0;
    }
}

// Adds a load to the account of the current mode or takes it off, and tells the controller when
// the chute turns full or free. Example for mode 2 with a limit of 1.0 and loads of 0.6 by 0.4:
// each adds 0.24, so four give 0.96 and the chute stays open, while the fifth gives 1.2 and
// reports it full. The load must still exist when it is taken off, as its dimensions are read
// again.
void CGLQUVTerminal::UpdateFill(CGLElement* pLoad, bool bAdding)
{
    const bool bWasFull = IsFull() != 0;
    const float fSign = bAdding ? 1.0f : -1.0f;
    // The account stops at zero because Reset clears it while loads may still stand here. With
    // three loads left after a Reset, taking them off would otherwise bring the count to -3 and
    // delay the next full report by three loads.
    if (m_nFillMode == 1)
        m_nFillCount = std::max(0, m_nFillCount + (bAdding ? 1 : -1));
    else if (m_nFillMode == 2)
        m_fAreaSum = std::max(0.0f, m_fAreaSum + fSign * pLoad->GetLength() * pLoad->GetWidth());
    else if (m_nFillMode == 3)
        m_fVolumeSum = std::max(0.0f, m_fVolumeSum + fSign * pLoad->GetLength() *
                                                         pLoad->GetWidth() * pLoad->GetHeight());
    auto* pController = dynamic_cast<CGLQUVSorterController*>(FindController());
    const bool bFull = IsFull() != 0;
    if (bWasFull && !bFull && pController != nullptr)
        pController->ReportChuteFull(m_strShootNo, 0);
    // A timed chute starts its clock here instead of asking for a full job. This does not need the
    // change from free to full: a load added to a chute that is already full but not running also
    // starts it. The return keeps the report below from being sent a second time.
    if (bFull && m_bTimedFull != 0 && m_bActivated == 0)
    {
        if (pController != nullptr)
            pController->ReportChuteFull(m_strShootNo, 1);
        Activate(m_fActivationTime);
        return;
    }
    if (!bWasFull && bFull && pController != nullptr)
        pController->ReportChuteFull(m_strShootNo, 1);
}

// ---- Loads ----

int CGLQUVTerminal::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    // Holds back the release, the branch report and the drop of an automatic-drop terminal: a step
    // that runs inside the accept returns before them while this is set.
    m_bInAccept = 1;
    if (IsSortedLoad(pLoad))
    {
        // A load with mark 2 but not mark 1 raises the stopper at once. The last load of a group,
        // with mark 1, leaves it as it is and asks for a branch report, which the next full step
        // sends.
        if (pLoad->IsLoadMark2() != 0 && pLoad->IsLoadMark1() == 0)
            SetStopper(1, 0);
        if (pLoad->IsLoadMark1() != 0)
            m_bBranchReportPending = 1;
    }
    // Tells a nested TransferStep which load is not counted yet. Example: a load arrives at an
    // empty terminal and the step inside the accept passes it on. The step does not subtract it,
    // because it is this one, and the code below does not add it, because it is no longer in the
    // list, so the account stays at 0.
    m_pAccepting = pLoad;
    const int nAccepted = CGLKarioki::AddBox(pLoad);
    m_pAccepting = nullptr;
    // A placeholder holding a place is no load: counted, it would stay in the fill account
    // after the load that takes its place is counted too.
    const bool bReal = nAccepted != 0 && !pLoad->IsDummy();
    // A load that the accept's own step handed straight on to the next device never stood
    // here: counted, it would stay in the fill account of an empty terminal.
    if (bReal && m_nFillMode > 0 &&
        std::find(m_WorkList.begin(), m_WorkList.end(), pLoad) != m_WorkList.end())
        UpdateFill(pLoad, true);
    // Nor is a placeholder's code marked: the load taking its place would lose its own request.
    if (bReal && m_bAutoDrop != 0)
        m_tableJobRequests.AddJobRequestType(pLoad->m_strBarCode, 2);
    m_bInAccept = 0;
    return nAccepted;
}

// The load is caught in a local first, so the account is kept right even when the caller passes no
// place for the result.
int CGLQUVTerminal::FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode)
{
    CGLElement* pTaken = nullptr;
    const int n = CGLKarioki::FindWorkByBarCode(&pTaken, strCode);
    if (ppOut != nullptr)
        *ppOut = pTaken;
    if (n != 0 && pTaken != nullptr && m_nFillMode > 0)
        UpdateFill(pTaken, false);
    return n;
}

int CGLQUVTerminal::TakeNextLoad(CGLElement** ppOut)
{
    CGLElement* pTaken = nullptr;
    const int n = CGLKarioki::TakeNextLoad(&pTaken);
    if (ppOut != nullptr)
        *ppOut = pTaken;
    if (n != 0 && pTaken != nullptr && m_nFillMode > 0)
        UpdateFill(pTaken, false);
    return n;
}

float CGLQUVTerminal::GetFreeRoom(CGLElement* pFrom, CGLElement* /*pLoad*/)
{
    // Asking changes nothing here.
    return CGLQUVTerminal::PeekFreeRoom(pFrom);
}

// ---- Stopper and jobs ----

void CGLQUVTerminal::SetStopper(int bUp, int bLowerAtDrop)
{
    if (bLowerAtDrop != 0 && m_bAutoDrop != 0)
        m_bStopperActionPending = bLowerAtDrop;
    else
        m_bStopperUp = bUp != 0 ? 1 : 0;
}

// Asks for a full job unless one is already open or the stopper is up. Without a matching manager
// the flag stays clear, so a later call tries again.
void CGLQUVTerminal::RequestFullJobForController()
{
    if (m_bFullJobRequested != 0 || m_bStopperUp != 0)
        return;
    if (CGLElement* pManager = FindJobManagerByGroup(3))
    {
        m_bFullJobRequested = 1;
        SendJob(pManager);
    }
}

int CGLQUVTerminal::RequestStopperJob()
{
    if (GetWorkCount() == 0)
        return 0;
    CGLElement* pManager = FindJobManagerByGroup(2);
    if (pManager == nullptr)
        return 0;
    // Set before the request goes out, so a manager that answers within the call already finds it;
    // RaiseStopper and CancelStopperRaise clear it.
    m_bStopperActionPending = 1;
    SendJob(pManager);
    return 1;
}

int CGLQUVTerminal::RaiseStopperIfLoaded()
{
    if (GetWorkCount() > 0)
        m_bStopperUp = 1;
    return m_bStopperUp;
}

// Ends a pending stopper request. With bWorkCheck set, the stopper goes up only if something still
// stands here, but the controller's chute request is cleared in both cases, so it does not stay
// open when the loads have left in the meantime.
void CGLQUVTerminal::RaiseStopper(int bWorkCheck)
{
    m_bStopperActionPending = 0;
    if (bWorkCheck == 0 || GetWorkCount() > 0)
        m_bStopperUp = 1;
    if (auto* pController = dynamic_cast<CGLQUVSorterController*>(FindController()))
        pController->ClearChuteRequest(m_strShootNo);
}

void CGLQUVTerminal::CancelStopperRaise()
{
    m_bStopperActionPending = 0;
    if (auto* pController = dynamic_cast<CGLQUVSorterController*>(FindController()))
        pController->ClearChuteRequest(m_strShootNo);
}

// Starts the countdown of a timed full chute; TransferStep runs it down and calls Reset at its
// end.
void CGLQUVTerminal::Activate(float fTime)
{
    if (FindController() != nullptr)
        TraceFull(23);
    m_bActivated = 1;
    m_fRemainingTime = fTime;
}

// Declares the chute free again: clears the account, the timer and the full-job flag and reports
// it to the controller. The loads themselves are not taken off, so the account may stand below
// what is here until they leave.
void CGLQUVTerminal::Reset()
{
    m_nFillCount = 0;
    m_fAreaSum = m_fVolumeSum = 0.0f;
    m_fRemainingTime = 0.0f;
    m_bActivated = 0;
    m_bFullJobRequested = 0;
    if (auto* pController = dynamic_cast<CGLQUVSorterController*>(FindController()))
    {
        TraceFull(24);
        pController->ReportChuteFull(m_strShootNo, 0);
    }
}

// ---- Step ----

int CGLQUVTerminal::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    if (m_bTimedFull != 0 && m_bActivated != 0)
    {
        // With an activation time of 5 and steps of 0.5, the tenth step brings the rest to 0 and
        // frees the chute.
        m_fRemainingTime -= fDt;
        if (m_fRemainingTime <= 0.0f)
            Reset();
    }
    auto* pController = CachedCast<CGLQUVSorterController>(FindController());
    // Repeats at every step until a full job is noted, so a manager linked later is still found.
    // Timed chutes are left out, as UpdateFill has reported them and their clock frees them. In
    // the controller's full mode 1 the terminal reports but asks for no job here.
    if (IsFull() != 0 && m_bTimedFull == 0 && m_bFullJobRequested == 0 && pController != nullptr)
    {
        TraceFull(23);
        pController->ReportChuteFull(m_strShootNo, 1);
        if (pController->GetFullMode() != 1)
            if (CGLElement* pManager = FindJobManagerByGroup(3))
            {
                m_bFullJobRequested = 1;
                SendJob(pManager);
            }
    }
    if (m_bAutoDrop != 0 && m_bInAccept != 0)
        return 1;
    if (!IsAnyPackStationClosed())
    {
        // Mode 0 releases without asking. In any other mode the controller decides, and a terminal
        // without one holds its loads.
        bool bRelease = m_nReleaseMode == 0;
        if (!bRelease && pController != nullptr)
            bRelease = pController->QueryRelease(m_strShootNo, m_nReleaseMode) != 0;
        if (bRelease)
        {
            // Loads that leave to the next device leave the fill account too.
            const int nBefore = GetWorkCount();
            CGLElement* pHead = nullptr;
            // The load the station step offers: the first real one it does not pass over.
            for (CGLElement* p : m_WorkList)
                if (p != nullptr && !p->IsDummy() &&
                    (m_bSkipMissingLoads == 0 || !p->HasMissingItems()))
                {
                    pHead = p;
                    break;
                }
            StationStep(fDt);
            // The load being accepted is not counted yet (its accept counts it if it stays).
            if (pHead != nullptr && pHead != m_pAccepting && GetWorkCount() < nBefore &&
                m_nFillMode > 0 &&
                std::find(m_WorkList.begin(), m_WorkList.end(), pHead) == m_WorkList.end())
                UpdateFill(pHead, false);
        }
    }
    if (m_bBranchReportPending != 0 && pController != nullptr)
    {
        // Cleared before the call, so a step run from within the report does not send it twice.
        // Without a controller it stays set and waits for one.
        m_bBranchReportPending = 0;
        pController->ReportBranchCompleted(m_strShootNo);
    }
    if (m_bAutoDrop != 0)
        AutoDropStep();
    return 1;
}

// Moves one load from the terminal into the container at the first pack station, closes the box
// when the load marked as its last line goes in, and asks for a new container when loads are
// waiting. It needs both a station and a controller and does nothing without them.
void CGLQUVTerminal::AutoDropStep()
{
    auto* pStation = CachedCast<CGLQUVPackStation>(FindPackStation());
    auto* pController = CachedCast<CGLQUVSorterController>(FindController());
    if (pStation == nullptr || pController == nullptr)
        return;
    // A closed station counts as having no container: its box is complete and waits to be taken
    // away, so another load must not go in. The request for a new container further down is still
    // tried.
    CGLElement* pContainer = pStation->IsClosed() != 0 ? nullptr : pStation->GetContainer();
    // Taking a load off runs the terminal's step again: a drop there would take the next load
    // before this one is in the container, past the mark that closes the box. One per step.
    if (pContainer != nullptr && m_bDropping == 0)
    {
        // Carries out the lowering that SetStopper put off until a load can really drop.
        if (m_bStopperActionPending != 0)
        {
            m_bStopperActionPending = 0;
            m_bStopperUp = 0;
        }
        CGLElement* pLoad = nullptr;
        m_bDropping = 1;
        const int nTaken = FindWorkByBarCode(&pLoad, "");
        m_bDropping = 0;
        if (nTaken != 0 && pLoad != nullptr)
        {
            if (IsSortedLoad(pLoad))
            {
                // Both marks are read before the load is handed over, as they are needed after it.
                // Mark 2 closes the box; mark 1 is passed on with the report to say that the group
                // ends too.
                m_bLastLineMark = pLoad->IsLoadMark2() != 0 ? 1 : 0;
                m_bLastGroupMark = pLoad->IsLoadMark1() != 0 ? 1 : 0;
                // A container of this type takes over the sorting code, record ID, attribute 2 and
                // route of the load dropped in. Each drop writes them again, so the last load
                // decides; an empty route is not copied and leaves the earlier one standing.
                if (auto* pBox = CachedCast<CGLOricon>(pContainer))
                {
                    pBox->SetShiwakeCode(pLoad->GetShiwakeCode());
                    std::string strId, strText2;
                    if (auto* pCarton = CachedCast<CGLBoxOfCarton>(pLoad))
                    {
                        strId = pCarton->GetRecordID();
                        strText2 = pCarton->GetAttributeText(2);
                    }
                    else if (auto* pFrom = CachedCast<CGLOricon>(pLoad))
                    {
                        strId = pFrom->GetRecordID();
                        strText2 = pFrom->GetAttributeText(2);
                    }
                    pBox->SetBarCode(strId);
                    pBox->SetKubun(2, strText2);
                    if (const std::string strRoute = pLoad->GetRoute(); !strRoute.empty())
                        pBox->SetRoute(strRoute);
                }
            }
            // The load has already left the terminal, so when the station refuses it there is no
            // place for it to go back to. It is given to the document for removal and the failure
            // is traced.
            if (pStation->AddBoxAt(pLoad, "") == 0)
            {
                if (m_pDocument != nullptr)
                {
                    m_pDocument->RemoveElementLater(pLoad);
                    m_pDocument->TraceEvent(LogTextAutoDropFailed(pLoad->m_strName), 1, 12, this);
                }
            }
            // Example: a load with mark 2 but not mark 1 has the station ask for the container to
            // be taken away and reports the packing complete with a group mark of 0. With both
            // marks the report carries 1.
            if (m_bLastLineMark != 0)
            {
                pStation->RequestJob();
                pController->ReportPackingComplete(m_strShootNo, m_bLastGroupMark);
            }
        }
    }
    // A container is asked for while loads wait before the terminal and the station is empty.
    bool bWaiting = false;
    for (CGLElement* p :
         {m_pPreviousDevice, m_pPreviousDevice2, m_pPreviousDevice3, m_pPreviousDevice4})
        if (p != nullptr && p->GetWorkCount() > 0)
            bWaiting = true;
    // The held place stands in the station's work list as well, so after one request this test
    // keeps the following steps from asking for a second container.
    if (!bWaiting || !pStation->GetWorkList().empty())
        return;
    // The place is held only when a container was asked for: a place held with no job asked
    // would keep every later request away.
    ResolveJobManagers();
    if (IsJobRequestKindEnabled(0) != 0)
        if (CGLElement* pManager = m_pAreaJobManager)
        {
            SendJobRequest(pManager, pStation, nullptr);
            pStation->ReserveSpot(nullptr, 0, 0, 0.0f, 0.0f, 0.0f);
        }
}

// Forgets a deleted partner before its pointer can be used again. Setting a link count to -1 marks
// that cache as out of date, so the next Find or Resolve call searches anew. A new cached partner
// needs its own check here.
void CGLQUVTerminal::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == m_pController)
        m_nControllerLinks = static_cast<std::size_t>(-1);
    if (std::find(m_PackStations.begin(), m_PackStations.end(), pGone) != m_PackStations.end())
        m_nStationLinks = static_cast<std::size_t>(-1);
    for (const std::vector<CGLElement*>& list : m_JobManagers)
        if (std::find(list.begin(), list.end(), pGone) != list.end())
            m_nJobLinks = static_cast<std::size_t>(-1);
    if (pGone == m_pAreaJobManager)
    {
        m_pAreaJobManager = nullptr;
        m_nJobLinks = static_cast<std::size_t>(-1);
    }
    CGLKarioki::OnElementDeleted(pGone);
}

// ---- Run reset ----

int CGLQUVTerminal::ResetForRun()
{
    CGLKarioki::ResetForRun();
    // Forces ResolveJobManagers to look again although no connection has changed.
    m_nJobLinks = static_cast<std::size_t>(-1); // the area settings may have been edited
    m_nFillCount = 0;
    m_fAreaSum = m_fVolumeSum = 0.0f;
    m_bFullJobRequested = 0;
    m_bStopperActionPending = 0;
    m_bStopperUp = 0;
    // A group's last load of the run that ended names no branch of the next run's plan.
    m_bBranchReportPending = 0;
    return 1;
}

// ---- Record ----

void CGLQUVTerminal::Serialize(CArchive& ar)
{
    CGLKarioki::Serialize(ar);
    // A newer record is refused: fields it adds after the full-job flag would be read as the
    // next record's.
    const int nVer = ar.SerializeVersion(TERMINAL_VERSION, "CGLQUVTerminal");
    // Whatever version was read, the object is written in the current one from now on.
    m_nTerminalVersion = TERMINAL_VERSION;
    ar.Field(m_bStopperUp);
    ar.Field(m_strShootNo);
    for (float* p : {&m_fFrameHeight, &m_fPlateLength, &m_fPlateWidth, &m_fStopperHeight,
                     &m_fFrameThickness, &m_fStopperThickness})
        ar.Field(nVer, TERMINAL_V2_FRAME, *p);
    for (std::int32_t* p : {&m_bAutoDrop, &m_bLastLineMark, &m_bLastGroupMark, &m_nSpare})
        ar.Field(nVer, TERMINAL_V3_MARKS, *p);
    ar.Field(nVer, TERMINAL_V4_STOPPER_PENDING, m_bStopperActionPending);
    ar.Field(nVer, TERMINAL_V5_FILL, m_nFillMode);
    ar.Field(nVer, TERMINAL_V5_FILL, m_fAreaLimit);
    ar.Field(nVer, TERMINAL_V5_FILL, m_fVolumeLimit);
    ar.Field(nVer, TERMINAL_V5_FILL, m_nFillCount);
    ar.Field(nVer, TERMINAL_V5_FILL, m_fAreaSum);
    ar.Field(nVer, TERMINAL_V5_FILL, m_fVolumeSum);
    ar.Field(nVer, TERMINAL_V6_ACTIVATION, m_bActivated);
    ar.Field(nVer, TERMINAL_V6_ACTIVATION, m_bTimedFull);
    ar.Field(nVer, TERMINAL_V6_ACTIVATION, m_fActivationTime);
    ar.Field(nVer, TERMINAL_V6_ACTIVATION, m_fRemainingTime);
    ar.Field(nVer, TERMINAL_V6_ACTIVATION, m_nReleaseMode);
    ar.Field(nVer, TERMINAL_V7_COUNT_LIMIT, m_nCountLimit);
    ar.Field(nVer, TERMINAL_V8_BRANCH_REPORT, m_bBranchReportPending);
    // The station's own count limit is switched off on loading; the terminal works with
    // m_nCountLimit, which also appears under the name MaxCount in its properties.
    if (ar.IsLoading())
        m_nMaxCount = 0;
    for (float& f : m_fColor4)
        ar.Field(nVer, TERMINAL_V9_COLOUR4, f);
    ar.Field(nVer, TERMINAL_V10_FULL_JOB, m_bFullJobRequested);
}

// ---- Face ----

void CGLQUVTerminal::AddClassProperties(CPropertyList& list)
{
    CGLKarioki::AddClassProperties(list);
    using T = CGLQUVTerminal;
    AddIntProperty(list, "MaxCount", &T::GetCountLimit, &T::SetCountLimit); // in its place
    // Length and Width name the plate here, which has fields of its own. The element's inherited
    // length and width belong to the frame and appear as FrameLength and FrameWidth.
    AddLengthProperty(list, "Length", &T::GetPlateLength, &T::SetPlateLength);
    AddLengthProperty(list, "Width", &T::GetPlateWidth, &T::SetPlateWidth);
    AddLengthProperty(list, "FrameLength", &T::GetFrameLength, &T::SetFrameLength);
    AddLengthProperty(list, "FrameHeight", &T::GetFrameHeight, &T::SetFrameHeight);
    AddLengthProperty(list, "FrameWidth", &T::GetFrameWidth, &T::SetFrameWidth);
    AddLengthProperty(list, "FrameThickness", &T::GetFrameThickness, &T::SetFrameThickness);
    AddLengthProperty(list, "StopperHeight", &T::GetStopperHeight, &T::SetStopperHeight);
    AddLengthProperty(list, "StopperThickness", &T::GetStopperThickness, &T::SetStopperThickness);
    AddBoolProperty(list, "StopperUp", &T::GetStopperUp, &T::SetStopperUp);
    AddStringProperty(list, "ShootNo", &T::GetShootNo, &T::SetShootNo);
    AddBoolProperty(list, "AutoDrop", &T::GetAutoDrop, &T::SetAutoDrop);
}

void CGLQUVTerminal::GetStandardProperties(CPropertyList& list)
{
    // The plate, the frame and the stopper each get a dimension group of their own.
    using T = CGLQUVTerminal;
    using E = CGLElement;
    // Starts from the common list and then drops three groups; the dimension group is built again
    // below so that it shows the plate's values in place of the element's.
    BuildStandardProperties(list);
    for (const char* psz : {"Dimention", "Speed", "BarCode"})
        RemovePropertyByName(list, psz);
    CPropertyList& plate = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(plate, "Length", &T::GetPlateLength, &T::SetPlateLength);
    AddLengthProperty(plate, "Height", &E::GetHeight, &E::SetHeight);
    AddLengthProperty(plate, "Width", &T::GetPlateWidth, &T::SetPlateWidth);
    CPropertyList& frame = AddPropertyGroup(list, "Dimention-Frame")->GetChildren();
    AddLengthProperty(frame, "Length", &T::GetFrameLength, &T::SetFrameLength);
    AddLengthProperty(frame, "Height", &T::GetFrameHeight, &T::SetFrameHeight);
    AddLengthProperty(frame, "Width", &T::GetFrameWidth, &T::SetFrameWidth);
    AddLengthProperty(frame, "Thickness", &T::GetFrameThickness, &T::SetFrameThickness);
    CPropertyList& stopper = AddPropertyGroup(list, "Dimention-Stopper")->GetChildren();
    AddLengthProperty(stopper, "Height", &T::GetStopperHeight, &T::SetStopperHeight);
    AddLengthProperty(stopper, "Thickness", &T::GetStopperThickness, &T::SetStopperThickness);
    CPropertyList& color4 = AddPropertyGroup(list, "Color4", "Color3")->GetChildren();
    AddFloatProperty(color4, "R", &T::GetColor4R, &T::SetColor4R);
    AddFloatProperty(color4, "G", &T::GetColor4G, &T::SetColor4G);
    AddFloatProperty(color4, "B", &T::GetColor4B, &T::SetColor4B);
    AddBoolProperty(list, "AutoDrop", &T::GetAutoDrop, &T::SetAutoDrop);
    AddBoolProperty(list, "StopperUp", &T::GetStopperUp, &T::SetStopperUp);
}

namespace
{
int PutAttachPoint(float x, float z, float fTurn, float* pX, float* pZ, float* pY, float* pTurn)
{
    return WritePortPose(true, x, z, 0.0f, fTurn, pX, pZ, pY, pTurn);
}
} // namespace

// In the terminal's own frame the inlet lies at the negative end of the x axis and faces back, the
// outlet at the positive end. With a plate length of 1.0 they stand at -0.5 and 0.5, at the height
// of the plate's top.
int CGLQUVTerminal::GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    // The plate's ends, as its reference points: the plate reaches beyond the frame.
    return PutAttachPoint(-m_fPlateLength / 2.0f, m_fHeight, 180.0f, pX, pZ, pY, pTurn);
}

int CGLQUVTerminal::GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    return PutAttachPoint(m_fPlateLength / 2.0f, m_fHeight, 0.0f, pX, pZ, pY, pTurn);
}

// The first function writes the section and the second reads it. Both must use the same keys, or a
// saved default would not come back. The bool entries are read with the present value as the
// fallback.
void CGLQUVTerminal::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, QUV_TERMINAL_SECTION,
        [this](const std::string& s, const std::string& f)
        {
            WriteProfileFloat(s, f, "Length", m_fPlateLength);
            WriteProfileFloat(s, f, "Height", m_fHeight);
            WriteProfileFloat(s, f, "Width", m_fPlateWidth);
            // The frame's length and width are the inherited m_fLength and m_fWidth, while the
            // plain Length and Width keys hold the plate.
            WriteProfileFloat(s, f, "FrameLength", m_fLength);
            WriteProfileFloat(s, f, "FrameHeight", m_fFrameHeight);
            WriteProfileFloat(s, f, "FrameWidth", m_fWidth);
            WriteProfileFloat(s, f, "FrameThickness", m_fFrameThickness);
            WriteProfileFloat(s, f, "StopperHeight", m_fStopperHeight);
            WriteProfileFloat(s, f, "StopperThickness", m_fStopperThickness);
            WriteProfileColor1(s, f, this);
            WriteProfileColor2(s, f, this);
            WriteProfileColor3(s, f, this);
            WriteProfileColorComponent(s, f, "Color_4_Red", m_fColor4[0]);
            WriteProfileColorComponent(s, f, "Color_4_Green", m_fColor4[1]);
            WriteProfileColorComponent(s, f, "Color_4_Blue", m_fColor4[2]);
            WriteProfileForm(s, f, "Form_1", m_nForm);
            WriteProfileBool(s, f, "AutoDrop", m_bAutoDrop != 0);
            WriteProfileBool(s, f, "StopperUp", m_bStopperUp != 0);
        },
        [this](const std::string& s, const std::string& f)
        {
            using T = CGLQUVTerminal;
            using E = CGLElement;
            // Height and form have their accessors in the base class, so these entries are read
            // through a base pointer that fits their member pointers.
            auto* pE = static_cast<E*>(this);
            SyncProfileFloat(s, f, "Length", this, &T::GetPlateLength, &T::SetPlateLength);
            SyncProfileFloat(s, f, "Height", pE, &E::GetHeight, &E::SetHeight);
            SyncProfileFloat(s, f, "Width", this, &T::GetPlateWidth, &T::SetPlateWidth);
            SyncProfileFloat(s, f, "FrameLength", this, &T::GetFrameLength, &T::SetFrameLength);
            SyncProfileFloat(s, f, "FrameHeight", this, &T::GetFrameHeight, &T::SetFrameHeight);
            SyncProfileFloat(s, f, "FrameWidth", this, &T::GetFrameWidth, &T::SetFrameWidth);
            SyncProfileFloat(s, f, "FrameThickness", this, &T::GetFrameThickness,
                             &T::SetFrameThickness);
            SyncProfileFloat(s, f, "StopperHeight", this, &T::GetStopperHeight,
                             &T::SetStopperHeight);
            SyncProfileFloat(s, f, "StopperThickness", this, &T::GetStopperThickness,
                             &T::SetStopperThickness);
            SyncProfileColor1(s, f, this);
            SyncProfileColor2(s, f, this);
            SyncProfileColor3(s, f, this);
            SyncProfileColorComponent(s, f, "Color_4_Red", this, &T::GetColor4R, &T::SetColor4R);
            SyncProfileColorComponent(s, f, "Color_4_Green", this, &T::GetColor4G, &T::SetColor4G);
            SyncProfileColorComponent(s, f, "Color_4_Blue", this, &T::GetColor4B, &T::SetColor4B);
            SyncProfileForm(s, f, "Form_1", pE, &E::GetForm, &E::SetForm);
            SyncProfileBool(s, f, "AutoDrop", this, &T::SetAutoDrop, m_bAutoDrop != 0);
            SyncProfileBool(s, f, "StopperUp", this, &T::SetStopperUp, m_bStopperUp != 0);
        });
}

void CGLQUVTerminal::ShowContextMenu()
{
    TrackElementMenu(5, 448, this);
}

void CGLQUVTerminal::Draw(CQoremuView* pView) const
{
    // A hidden one shows only while the view shows hidden elements; being selected is not
    // enough.
    if (!m_bVisible && !IsShowingHiddenElements(pView))
        return;
    glPushMatrix();
    ApplyElementPlacement(this);
    // DrawElementCommon may clear either flag, which leaves out the loads or the terminal's own
    // body.
    int bChildren = 1, bShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bChildren)
    {
        glPushMatrix();
        // Puts the loads at the middle of the frame's floor plate. With the built-in sizes: 0.1 +
        // 0.1 * 0.2 + 0.01 / 2 = 0.125.
        glTranslatef(0.0f, m_fHeight + 0.1f * m_fFrameHeight + m_fFrameThickness / 2.0f, 0.0f);
        for (CGLElement* p : m_WorkList)
            if (p != nullptr)
                p->Draw(pView);
        glPopMatrix();
    }
    if (bShape)
    {
        // Names the shapes that follow with the element's number, so OpenGL selection can tell
        // which element was hit. It comes after the loads, which may have loaded names of their
        // own.
        glLoadName(static_cast<GLuint>(m_nId));
        const bool bFull = IsFilled() != 0;
        const float* pFull = m_fColor4;
        if (bFull)
            SetGLColor(pFull[0], pFull[1], pFull[2]);
        else
            SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        DrawBoxOnBase(m_fPlateLength, m_fHeight, m_fPlateWidth, 1);
        SetGLColor(m_fColor3R, m_fColor3G, m_fColor3B);
        glPushMatrix();
        // A lowered stopper sits with its top level with the plate: with a height of 0.1 and a
        // stopper of 0.5 its base is at -0.4. Raised, it starts at 0.1 and reaches 0.6. The extra
        // 0.01 lets it stand out past the plate's end.
        glTranslatef(m_fPlateLength / 2.0f - m_fStopperThickness / 2.0f + 0.01f,
                     m_bStopperUp != 0 ? m_fHeight : m_fHeight - m_fStopperHeight, 0.0f);
        DrawBoxOnBase(m_fStopperThickness, m_fStopperHeight, m_fPlateWidth, 1);
        glPopMatrix();
        if (bFull)
            SetGLColor(pFull[0], pFull[1], pFull[2]);
        else
            SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
        glPushMatrix();
        glTranslatef(0.01f, m_fHeight + 0.1f * m_fFrameHeight, 0.0f);
        DrawBoxOnBase(m_fLength, m_fFrameThickness, m_fWidth, 1);
        glPopMatrix();
        // The walls start a little below the plate's top: with the built-in sizes they run from
        // 0.08 to 0.28.
        const float fWallBase = m_fHeight - 0.1f * m_fFrameHeight;
        const auto wall = [&](float x, float z, float sx, float sz)
        {
            glPushMatrix();
            glTranslatef(0.01f + x, fWallBase, z);
            DrawBoxOnBase(sx, m_fFrameHeight, sz, 1);
            glPopMatrix();
        };
        // The form sets how far the frame is closed: 1 has the two side walls, 2 adds the wall at
        // the inlet end, 3 also closes the outlet end, and any other value draws none.
        const int nForm = m_nForm;
        if (nForm >= 1 && nForm <= 3)
        {
            wall(0.0f, -m_fWidth / 2.0f, m_fLength, m_fFrameThickness);
            wall(0.0f, m_fWidth / 2.0f, m_fLength, m_fFrameThickness);
        }
        if (nForm == 2 || nForm == 3)
            wall(-m_fLength / 2.0f, 0.0f, m_fFrameThickness, m_fWidth);
        if (nForm == 3)
            wall(m_fLength / 2.0f, 0.0f, m_fFrameThickness, m_fWidth);
    }
    glPopMatrix();
}

// ---- Reference points ----

void CGLQUVTerminal::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    GetShelfPoint(0.0, m_fHeight, 0.0, pX, pZ, pY);
}

// Uses the plate's size and not the frame's, so the point lies on the plate's outer edge on the
// output side; GetEndPointA does the same for the input side.
void CGLQUVTerminal::GetLabelPosition2(float* pX, float* pZ, float* pY)
{
    GetSidePoint(m_nOutputDirection, m_fPlateLength, m_fPlateWidth, m_fHeight, pX, pZ, pY);
}

void CGLQUVTerminal::GetEndPointA(float* pX, float* pZ, float* pY)
{
    GetSidePoint(m_nInputDirection, m_fPlateLength, m_fPlateWidth, m_fHeight, pX, pZ, pY);
}
