// The case-supply requester: requests cases for the pack stations of a starting batch and
// reports each chute supplied again to the sorter controller.
#include "control/sorter/GLCaseSupplyRequester.h"

#include "control/GLBatchOperator.h"
#include "control/sorter/GLQUVSorterController.h"
#include "data/JobRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/storage/GLQUVPackStation.h"
#include "devices/storage/GLQUVTerminal.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/NamedConnections.h"
#include "elements/SizeColorDefaults.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "kernel/Message.h"
#include "platform/Archive.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

// Asks the job manager for cases when a batch starts, then tells the sorter controller as each
// chute's station receives work. StartBatch checks whether the plan is for this requester and
// sends or queues one request per station concerned; TransferStep retries the queued ones and
// reports the chutes supplied. Both work on the outstanding count and on a map of chute states,
// where only chutes marked JOB_REQUESTED can be reported. Queued jobs and their stations lie in
// two lists matched by index. The queued jobs are archived, their stations are not.
IMPLEMENT_SERIAL(CGLCaseSupplyRequester, CGLElement, VERSIONABLE_SCHEMA | 2)

int SorterTextToInt(const std::string& str);

namespace
{
// Versions of the case supply requester's record.
enum : int
{
    // Serialize compares the loaded version with these numbers, so a block added to the record
    // needs a new highest number, and the existing ones must keep their values.
    REQUESTER_V1 = 1,             // work type, working area
    REQUESTER_V2_OUTSTANDING = 2, // + outstanding count
    REQUESTER_V3_CHUTES = 3,      // + requested chutes
    REQUESTER_V4_PENDING = 4,     // + pending requests
};
// Stops the build when CLASS_VERSION is raised without a matching entry above, or the other way
// round.
static_assert(static_cast<int>(REQUESTER_V4_PENDING) ==
              static_cast<int>(CGLCaseSupplyRequester::CLASS_VERSION));

const char* const SECTION = "CaseSupplyRequester";
// Applied while loading: requests beyond this number are read and then deleted, not kept.
constexpr std::uint32_t MAX_PENDING = 100000;
} // namespace

void RegisterCaseSupplyRequesterClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLCaseSupplyRequester>();
}

CGLCaseSupplyRequester::CGLCaseSupplyRequester()
{
    m_strName = "CASE_SUPPLY_REQUESTER_";
    // Named with its class because a constructor never reaches an override in a derived class; a
    // derived class has to run its own initialization.
    CGLCaseSupplyRequester::InitializeElement();
}

CGLCaseSupplyRequester::~CGLCaseSupplyRequester()
{
    DeletePending();
}

void CGLCaseSupplyRequester::DeletePending()
{
    // The jobs in this list are owned here until they are passed to the manager, which is why
    // RetryPending takes a job out before sending it.
    for (CJobInfo* p : m_PendingRequests)
        delete p;
    m_PendingRequests.clear();
    // Cleared together with the requests, since an entry belongs to the request at the same index.
    // The stations themselves are not owned and are not deleted.
    m_PendingStations.clear();
}

void CGLCaseSupplyRequester::InitializeElement()
{
    CGLElement::InitializeElement();
    SetColor1(0.3f, 0.2f, 0.6f);
    SetColor2(0.3f, 0.5f, 0.6f);
    SetColor3(0.5f, 0.6f, 0.6f);
    m_fLength = m_fWidth = m_fHeight = 0.6f;
    m_fRoomLength = 0.6f;
    m_nVersion = CLASS_VERSION;
    m_nOutstanding = 0;
    m_RequestedChutes.RemoveAll();
    // Comes after the built-in values, so that these do not overwrite what is loaded.
    LoadTypeDefaults(this);
}

CGLElement* CGLCaseSupplyRequester::FindController()
{
    // Kept between steps: sought again once the requester's connections (incoming ones count
    // too) have changed or the one found is deleted.
    return m_Controller.Get(
        *this,
        [this]() -> CGLElement*
        {
            // The first connected element that is a sorter controller wins; elements of other
            // kinds on the same connection are passed over.
            for (CConnectionPos pos = FindIncomingConnection(this, "ControlConnect7"); pos;)
                if (CGLElement* p = GetNextConnection("ControlConnect7", pos);
                    CachedCast<CGLQUVSorterController>(p) != nullptr)
                    return p;
            return nullptr;
        });
}

CGLElement* CGLCaseSupplyRequester::FindManager()
{
    return m_Manager.Get(*this, [this] { return FindJobManager(this, "JobRequestConnect1"); });
}

void CGLCaseSupplyRequester::KeepStations()
{
    // The list is rebuilt only when this element's connection counter has moved or
    // OnElementDeleted has cleared the flag, so an ordinary step costs two comparisons.
    if (m_bStationsKnown && m_nStationLinks == GetConnectionChanges())
        return;
    m_bStationsKnown = true;
    m_nStationLinks = GetConnectionChanges();
    m_Stations.clear();
    for (CConnectionPos pos = FindConnection(this, "ControlConnect1"); pos;)
        if (auto* p = CachedCast<CGLQUVPackStation>(GetNextConnection("ControlConnect1", pos)))
        {
            SStation station;
            station.pStation = p;
            m_Stations.push_back(station);
        }
}

// Looks the terminal up once and keeps the answer, a null one included, until the station's
// connection counter changes. The station pointer must not be null; RetryPending tests it before
// calling.
CGLQUVTerminal* CGLCaseSupplyRequester::TerminalOf(SStation& station)
{
    // A terminal linked to or unlinked from the station changes the station's connections.
    if (!station.bTerminalKnown ||
        station.nStationChanges != station.pStation->GetConnectionChanges())
    {
        station.bTerminalKnown = true;
        station.nStationChanges = station.pStation->GetConnectionChanges();
        station.pTerminal = CachedCast<CGLQUVTerminal>(station.pStation->GetTerminal());
    }
    return station.pTerminal;
}

void CGLCaseSupplyRequester::OnElementDeleted(CGLElement* pGone)
{
    m_Controller.OnElementDeleted(pGone);
    m_Manager.OnElementDeleted(pGone);
    // Pointers are only compared here, never followed. The flag is cleared instead of erasing the
    // entry, and KeepStations rebuilds the whole list before TransferStep uses it again.
    for (const SStation& station : m_Stations)
        if (station.pStation == pGone || static_cast<CGLElement*>(station.pTerminal) == pGone)
            m_bStationsKnown = false;
    // Found again by name at the next retry: an element that takes the name meanwhile is the
    // one the request goes to.
    for (SPendingStation& pending : m_PendingStations)
        if (pending.pElement == pGone ||
            static_cast<CGLElement*>(pending.station.pTerminal) == pGone)
        {
            // Only the remembered station is forgotten; the job stays queued at the same index,
            // and the blank entry has bKnown false, which makes RetryPending search again.
            pending = SPendingStation();
        }
    CGLElement::OnElementDeleted(pGone);
}

// Returns 0 when the plan is not for this requester and leaves nCount untouched. Returns 1 when it
// is, even if no request came of it; nCount is then the number of chutes requested or queued.
int CGLCaseSupplyRequester::StartBatch(const std::vector<CMessage*>& rows, int& nCount,
                                       const std::string& strBatch, const std::string& strPlanKey,
                                       const std::string& /*strPick*/)
{
    m_nOutstanding = 0;
    std::string strFolder, strName, strCodeBatch, strArea, strType, strTerm;
    SplitFolderAndFileName(strPlanKey, strFolder, strName);
    if (!SplitELocationCode(strName, strCodeBatch, strArea, strType, strTerm))
        return 0;
    // An area of "nn" in the plan fits every requester, and an empty working area accepts every
    // plan. With working area "A", plans for "A" and "nn" pass while one for "B" returns 0.
    if (!(strArea == m_strWorkingArea || strArea == "nn" || m_strWorkingArea.empty()))
        return 0;
    if (!(strType == m_strWorkType || m_strWorkType.empty()))
        return 0;
    RequestForBatch(rows, strBatch);
    nCount = m_nOutstanding;
    return 1;
}

void CGLCaseSupplyRequester::RequestForBatch(const std::vector<CMessage*>& rows,
                                             const std::string& strBatch)
{
    // Tested before the chute states are cleared, so without a manager the states of the previous
    // batch remain and the count stays 0.
    CGLElement* pManager = FindManager();
    if (pManager == nullptr)
        return;
    m_RequestedChutes.RemoveAll();
    auto* pController = dynamic_cast<CGLQUVSorterController*>(FindController());
    if (pController == nullptr)
        return;
    const int nBatch = SorterTextToInt(strBatch);
    CElementList stations;
    CollectConnectionTargets(this, "ControlConnect1", stations);
    for (CGLElement* p : stations)
    {
        auto* pStation = dynamic_cast<CGLKarioki*>(p);
        if (pStation == nullptr)
            continue;
        const std::string strChute = pStation->GetJobRequestGroup();
        bool bFound = false;
        // One matching row is enough: several rows for the same chute still give one request.
        // Batch numbers are compared as integers but chutes as text, so chute "1" does not match
        // "01".
        for (const CMessage* pRow : rows)
            if (SorterTextToInt(pRow->GetStringParam("BatchNo")) == nBatch &&
                pRow->GetStringParam("ChuteNo") == strChute)
            {
                bFound = true;
                break;
            }
        if (!bFound)
            continue;
        const int bReserved = pStation->ReserveSpot(nullptr, 0, 0, 0.0f, 0.0f, 0.0f);
        // The station's own element request: its names, no location, kind 1, its group.
        auto* pJob = new CJobInfo(pStation, pStation, std::string(), 1, 0, strChute);
        auto* pReceiver = dynamic_cast<CJobRequestReceiver*>(pManager);
        if (bReserved != 0 && pReceiver != nullptr)
        {
            pReceiver->RequestJob(pJob, false);
            // Set only for a request that has gone out. A queued chute gets its mark in
            // RetryPending, and until then TransferStep does not report it.
            m_RequestedChutes.SetAt(strChute, "JOB_REQUESTED");
        }
        else
        {
            // Requests loaded from an archive have no station entries yet. With three of them
            // loaded, this pads the stations to three, so that the new job and its station both
            // land at index 3.
            m_PendingStations.resize(m_PendingRequests.size());
            m_PendingRequests.push_back(pJob);
            SPendingStation pending;
            pending.pElement = pStation;
            pending.station.pStation = CachedCast<CGLQUVPackStation>(p);
            pending.bKnown = true;
            m_PendingStations.push_back(pending);
        }
        // Sent and queued requests alike are marked at the controller and counted, because both
        // still await their cases.
        pController->MarkCaseSupplyRequested(strChute);
        ++m_nOutstanding;
    }
}

void CGLCaseSupplyRequester::RetryPending()
{
    auto* pReceiver = CachedCast<CJobRequestReceiver>(FindManager());
    // Requests read from a file come without their stations: each is found at its first retry.
    m_PendingStations.resize(m_PendingRequests.size());
    // The index advances only when a request stays queued. After an erase the next request has
    // moved into the same index, and advancing would skip it.
    for (std::size_t i = 0; i < m_PendingRequests.size();)
    {
        CJobInfo* pJob = m_PendingRequests[i];
        SPendingStation& pending = m_PendingStations[i];
        if (!pending.bKnown)
        {
            pending.pElement = m_pDocument != nullptr
                                   ? m_pDocument->FindElementByName(pJob->m_strRequesterName)
                                   : nullptr;
            pending.station = SStation();
            pending.station.pStation = CachedCast<CGLQUVPackStation>(pending.pElement);
            pending.bKnown = true;
        }
        // A station renamed since is no longer the one the request names.
        CGLQUVPackStation* pStation =
            pending.station.pStation != nullptr &&
                    pending.pElement->m_strName == pJob->m_strRequesterName
                ? pending.station.pStation
                : nullptr;
        CGLQUVTerminal* pTerminal = pStation != nullptr ? TerminalOf(pending.station) : nullptr;
        // Without a manager no place is reserved: each step would take another for a request
        // that cannot go out.
        if (pReceiver == nullptr || pTerminal == nullptr ||
            pStation->ReserveSpot(nullptr, 0, 0, 0.0f, 0.0f, 0.0f) == 0)
        {
            ++i;
            continue;
        }
        m_PendingRequests.erase(m_PendingRequests.begin() + static_cast<std::ptrdiff_t>(i));
        m_PendingStations.erase(m_PendingStations.begin() + static_cast<std::ptrdiff_t>(i));
        // The mark uses the terminal's chute number, the same key that TransferStep looks up when
        // the station has work.
        m_RequestedChutes.SetAt(pTerminal->m_strShootNo, "JOB_REQUESTED");
        pReceiver->RequestJob(pJob, false);
    }
}

int CGLCaseSupplyRequester::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    // With nothing outstanding the step ends here, before any retry or search for stations.
    if (m_nOutstanding == 0)
        return 1;
    // Retried before the controller is sought, so queued requests can still go out while no
    // controller is connected.
    if (!m_PendingRequests.empty())
        RetryPending();
    auto* pController = CachedCast<CGLQUVSorterController>(FindController());
    if (pController == nullptr)
        return 1;
    int nSupplied = 0;
    KeepStations();
    for (SStation& station : m_Stations)
    {
        if (station.pStation->GetWorkCount() <= 0)
            continue;
        CGLQUVTerminal* pTerminal = TerminalOf(station);
        if (pTerminal == nullptr)
            continue;
        const std::string& strChute = pTerminal->m_strShootNo;
        const std::string* pState = m_RequestedChutes.Find(strChute);
        // Work at a station whose chute was not requested, or whose request is still queued, is
        // not counted as a supply.
        if (pState == nullptr || *pState != "JOB_REQUESTED")
            continue;
        pController->CaseSupplyFinished(strChute);
        ++nSupplied;
        // Without the removal, a station that still holds work would be reported and counted again
        // at the next step.
        m_RequestedChutes.RemoveKey(strChute);
    }
    // Lowered once after the loop: with 3 outstanding and two chutes supplied in this step, 1
    // remains and later steps go on looking.
    m_nOutstanding -= nSupplied;
    return 1;
}

int CGLCaseSupplyRequester::ResetForRun()
{
    DeletePending();
    return 1;
}

void CGLCaseSupplyRequester::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // A newer record is refused: what a later version adds after the pending requests would be
    // read as the next record's fields.
    const int v = ar.SerializeVersion(CLASS_VERSION, "CGLCaseSupplyRequester");
    m_nVersion = CLASS_VERSION;
    // These two fields are in every version of the record. The order of the calls from here on is
    // the record's layout, for reading and writing alike.
    ar.Field(m_strWorkType);
    ar.Field(m_strWorkingArea);
    ar.Field(v, REQUESTER_V2_OUTSTANDING, m_nOutstanding);
    if (v >= REQUESTER_V3_CHUTES)
    {
        // Entries from before the load must not mix with the archived ones.
        if (ar.IsLoading())
            m_RequestedChutes.RemoveAll();
        m_RequestedChutes.Serialize(ar);
    }
    if (v >= REQUESTER_V4_PENDING)
    {
        if (ar.IsStoring())
            ar.WriteObjectList(m_PendingRequests);
        else
        {
            // Also empties the station list; RetryPending fills it up with blank entries and finds
            // each station by the requester's name.
            DeletePending();
            std::vector<CJobInfo*> read;
            try
            {
                // Read into a local list first, so that a failure half-way deletes what had
                // arrived and leaves the member list empty before the error is passed on.
                ar.ReadOwnedObjectList(read);
            }
            catch (...)
            {
                for (CJobInfo* p : read)
                    delete p;
                throw;
            }
            // Each pointer read ends in exactly one place: kept as a pending request, or deleted
            // when over the limit. Deleting a null one does nothing.
            for (CJobInfo* p : read)
                if (p != nullptr && m_PendingRequests.size() < MAX_PENDING)
                    m_PendingRequests.push_back(p);
                else
                    delete p;
        }
    }
}

void CGLCaseSupplyRequester::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    // Draw uses the first two colours only, so the third is not offered for editing.
    RemoveColor3Properties(list);
    using R = CGLCaseSupplyRequester;
    AddStringProperty(list, "WorkingArea", &R::GetWorkingArea, &R::SetWorkingArea);
    AddStringProperty(list, "WorkType", &R::GetWorkType, &R::SetWorkType);
}

void CGLCaseSupplyRequester::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Speed", "BarCode", "Color3", "Form"})
        RemovePropertyByName(list, psz);
}

void CGLCaseSupplyRequester::ExchangeProfileDefaults(int bWrite)
{
    ExchangeSizeAndColorDefaults(bWrite, SECTION, this);
}

void CGLCaseSupplyRequester::ShowContextMenu()
{
    TrackElementMenu(6, 448, this);
}

void CGLCaseSupplyRequester::Draw(CQoremuView* pView) const
{
    // A hidden one shows only while the view shows hidden elements; being selected is not
    // enough.
    if (!m_bVisible && !IsShowingHiddenElements(pView))
        return;
    // Every path below must reach the closing glPopMatrix, or the placement would carry over to
    // elements drawn later. The early return above comes before this push.
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 1, bShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        // Set before the loads and the boxes are drawn, so a hit on the requester's own shape
        // carries its id.
        glLoadName(static_cast<GLuint>(m_nId));
        // A load it holds sits on its top.
        for (CGLElement* pLoad : m_WorkList)
            if (pLoad != nullptr)
            {
                glPushMatrix();
                glTranslatef(0.0f, m_fHeight, 0.0f);
                pLoad->Draw(pView);
                glPopMatrix();
            }
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        // Two boxes make up the full height. At the built-in 0.6 the lower is 0.6 square and 0.3
        // high; the upper is 0.2 square, from 0.3 to 0.6, where the loads stand.
        DrawBoxOnBase(m_fLength, m_fHeight / 2.0f, m_fWidth, 1);
        glTranslatef(0.0f, m_fHeight / 2.0f, 0.0f);
        SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
        DrawBoxOnBase(m_fLength / 3.0f, m_fHeight / 2.0f, m_fWidth / 3.0f, 1);
    }
    glPopMatrix();
}
