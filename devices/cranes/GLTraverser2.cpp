// The request-queue transfer car: choosing requests and targets, reservations, trips, the
// sideways transfer, loads on the car, its record, properties, type defaults and drawing.
#include "devices/cranes/GLTraverser2.h"

#include "control/GLIOSection2.h"
#include "data/PLCDeviceInterface.h"
#include "devices/TurnedHandOver.h"
#include "devices/loads/Pallet.h"
#include "elements/ArchiveFunctions.h"
#include "elements/CachedCast.h"
#include "elements/CarModels.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementLists.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "geometry/Vect3f.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform/Safeguards.h"

// Runs a transfer car that serves a queue of station requests: it chooses a request, travels to
// the requesting station, takes loads sideways, then travels on and hands them over. TransferStep
// drives this; UpdateMotion advances the travel and the sideways transfer, and loads come in
// through AddBoxFrom. What happens next follows from m_nTraverserState, m_nExtraFlag (arrived) and
// m_nTransferState, which GetPhase reads together. m_WorkList holds the loads on the car, newest
// at the back, m_WorkList2 its stations, and m_pHeldObject1 the load moving sideways.
IMPLEMENT_SERIAL(CGLTraverser2, CGLTraverser, 1)

namespace
{
// Each value is the record version that brought a block of fields. Serialize compares the version
// it read with these, so the numbers are part of the file format and must keep their values.
enum : int
{
    TRAVERSER2_V1 = 1,                   // capacity and request mode
    TRAVERSER2_V2_TARGET = 2,            // + the delivery target (v2 had one word before it)
    TRAVERSER2_V3_ROUND_ROBIN = 3,       // + the round-robin starts
    TRAVERSER2_V4_TRANSFER = 4,          // + the sideways transfer
    TRAVERSER2_V5_SECTION = 5,           // + the current station
    TRAVERSER2_V6_DEPARTURE = 6,         // + the departure timer
    TRAVERSER2_V7_PLC = 7,               // + the PLC points
    TRAVERSER2_V8_RESERVATIONS = 8,      // + reservations and the pick-up station
    TRAVERSER2_V9_MARKS = 9,             // + departure on load marks, the home station
    TRAVERSER2_V10_HOME_IN_ELEMENT = 10, // the home station is the element's own text
    // Written as 10, though its layout is the format's version 9: this program's own version
    // 9 files end with the home station, and a 9 without it could not be told from them.
    TRAVERSER2_VERSION = TRAVERSER2_V10_HOME_IN_ELEMENT,
};
constexpr char TRAVERSER2_SECTION[] = "Traverser2";
// Above a station's top, where a load stands on it.
constexpr float kStationTopGap = 0.026666667f;
// Used by ResetForRun for the lift form: the car is put this much lower than the home station's
// top would give.
constexpr float kHomeFloorGap = 0.013333333333333334f;
constexpr std::uint32_t kLowerLimitSwitch = 1000004;
constexpr std::uint32_t kUpperLimitSwitch = 1000005;
// Upper bounds for counts read from a record. A damaged count above them ends the read with an
// exception before the loops start filling the containers.
constexpr std::uint32_t kMaxRoundRobinKeys = 100000;
constexpr std::uint32_t kMaxReservations = 100000;

// Gives null for an element that is not a CGLIOSection2. The callers use that as their test for a
// usable station.
CGLIOSection2* Traverser2AsStation(CGLElement* p)
{
    return CachedCast<CGLIOSection2>(p); // asked for the current station in the car's step
}

// One call for both directions keeps the order of writing and reading in Serialize the same by
// construction.
void Text(CArchive& ar, std::string& str)
{
    if (ar.IsStoring())
        ar << str;
    else
        ar >> str;
}

void TextMap(CArchive& ar, std::map<std::string, std::string>& map)
{
    if (ar.IsStoring())
    {
        ar.WriteCount(static_cast<std::uint32_t>(map.size()));
        for (const auto& [strKey, strValue] : map)
            ar << strKey << strValue;
        return;
    }
    // Reading replaces the map's content. Should a key come twice in the record, the later value
    // wins.
    map.clear();
    const std::uint32_t n = ar.ReadCount();
    if (n > kMaxRoundRobinKeys)
        ThrowDamagedRecord("request-queue traverser record",
                           "round-robin map of " + std::to_string(n), CArchiveException::generic);
    ar.CheckCount(n, 2);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        std::string strKey, strValue;
        ar >> strKey >> strValue;
        map[strKey] = strValue;
    }
}

// Null entries are kept when reading. The two reservation lists are paired by index, so dropping
// an entry from one of them here would shift its partners; Serialize drops such pairs from both
// lists together.
void ReferenceList(CArchive& ar, CElementList& list)
{
    if (ar.IsStoring())
    {
        ar.WriteObjectList(list);
        return;
    }
    list.clear();
    const std::uint32_t n = ar.ReadCount();
    if (n > kMaxReservations)
        ThrowDamagedRecord("request-queue traverser record",
                           "reservation list of " + std::to_string(n), CArchiveException::generic);
    ar.CheckCount(n, 2);
    for (std::uint32_t i = 0; i < n; ++i)
        list.push_back(static_cast<CGLElement*>(ar.ReadObject(RUNTIME_CLASS(CGLElement))));
}

const std::string& StartText()
{
    // Built at the first call and kept, so a trip's start builds no text.
    static const std::string s = LogTextStart("Traverser");
    return s;
}

const std::string& StopText()
{
    static const std::string s = LogTextStop("Traverser");
    return s;
}

// The colour itself, then the element's state colour (selection, highlight) over it.
void Traverser2PaintElement(const CGLElement* pElement, float r, float g, float b)
{
    pElement->SetGLColor(r, g, b);
    pElement->ApplyStateColor(r, g, b);
}
} // namespace

CGLTraverser2::CGLTraverser2()
{
    // The qualified call names this class's version outright, as virtual dispatch inside a
    // constructor would not reach a derived one anyway. The other constructor delegates here, so
    // it sets position, name and number after the defaults.
    CGLTraverser2::InitializeElement();
}

CGLTraverser2::CGLTraverser2(float x, float z, float y, const std::string& strName, int nNumber,
                             CElementDocServices* pDocument)
    : CGLTraverser2()
{
    SetPosition(x, z, y);
    m_strName = strName;
    m_nId = nNumber;
    m_pDocument = pDocument;
}

CGLTraverser2::~CGLTraverser2()
{
    // Without a document, or while it closes, neither the objects put on the car nor the parent
    // device are told anything.
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    // The list is emptied into a local one first. OnElementDeleted erases from m_AttachedObjects,
    // so a deletion notice arriving during the loop cannot disturb the list being walked.
    CElementList attached;
    attached.swap(m_AttachedObjects);
    for (CGLElement* p : attached)
        m_pDocument->RemoveElement(p, 1);
    if (m_pParentDevice != nullptr)
        m_pParentDevice->OnElementDeleted(this);
}

CGLElement* CGLTraverser2::Create()
{
    std::string strName;
    const int n = NewCopyNumber("TRAVERSER_", strName);
    // Number 0 means that no name and number could be had, and no copy is made.
    if (n == 0)
        return nullptr;
    return new CGLTraverser2(0.0f, 0.0f, 0.0f, strName, n, nullptr);
}

void CGLTraverser2::InitializeElement()
{
    m_nTraverser2Version = TRAVERSER2_VERSION;
    m_nCapacity = 1;
    m_nRequestMode = 0;
    m_strDeliveryTarget.clear();
    SetTransferState(TRANSFER_NONE);
    m_fTransferSpeed = 0.2f;
    m_fLoadTransferTime = 5.0f;
    m_fUnloadTransferTime = 5.0f;
    m_strCurrentSection.clear();
    KeepExtraText(std::string());
    m_strPickupSection.clear();
    m_bStartDepartureTimer = 0;
    m_fDepartureTime = 30.0f;
    m_timerDeparture.SetLimit(30.0);
    m_bDepartOnLoadMark1 = 0;
    m_bDepartOnLoadMark2 = 0;
    // Trips go by this copy of the form while drawing goes by m_nForm. Type defaults may change
    // m_nForm a few lines below; the copy is taken again in InitializeDeviceLink and after a
    // record is read.
    m_nTripForm = m_nForm;
    m_Arrange = CArrangeCursor{};
    m_bArrangeKnown = false;
    ForgetStations();
    LoadTypeDefaults(this);
    // The interface has to exist before the limit switches are registered on it. Running this
    // method again replaces it, so point values set before are gone.
    m_pPLCInterface = std::make_unique<CPLCDeviceInterface>();
    RegisterLimitSwitches();
}

void CGLTraverser2::RegisterLimitSwitches()
{
    m_pPLCInterface->AddPLCPoint(kLowerLimitSwitch, 0, "リミットスイッチ下限", "", 1);
    m_pPLCInterface->AddPLCPoint(kUpperLimitSwitch, 0, "リミットスイッチ上限", "", 1);
}

int CGLTraverser2::GetPLCPoints(std::vector<std::string>& points)
{
    return m_pPLCInterface->GetPointTexts(points);
}

int CGLTraverser2::WritePLCPoint(const std::string& strPoint, int nValue)
{
    m_pPLCInterface->SetPointFromText(strPoint, static_cast<std::uint32_t>(nValue));
    return 1;
}

void CGLTraverser2::SetDepartureTime(float f)
{
    // A negative value, or one that is not a number, fails the comparison and gives 30; zero is
    // accepted. The timer keeps its own limit, so both are set together.
    m_fDepartureTime = f >= 0.0f ? f : 30.0f;
    m_timerDeparture.SetLimit(m_fDepartureTime);
}

int CGLTraverser2::InitializeDeviceLink()
{
    CGLTraverser::InitializeDeviceLink();
    // Serialize may have put 30 in place of an unusable departure time without touching the timer,
    // so the timer gets its limit from the field again here.
    m_timerDeparture.SetLimit(m_fDepartureTime);
    m_nTripForm = m_nForm;
    return 1;
}

// ---- Stations ----

void CGLTraverser2::ForgetStations()
{
    // Must run whenever the station list or a station in it may have changed: the cached pointer
    // could otherwise outlive its station. Raising the change count alters SelectionStamp, so a
    // choice of request that had failed is tried again.
    m_pCurrentStation = nullptr;
    m_bCurrentKnown = false;
    m_bSelectionFailed = false;
    ++m_nChangeCount;
}

CGLElement* CGLTraverser2::FindIOSection(const std::string& strName)
{
    return FindElementByName(m_WorkList2, strName);
}

void CGLTraverser2::SetCurrentSection(const std::string& strName)
{
    // Only a different name drops the cached station. Callers can therefore set the same section
    // repeatedly without causing a new search by name.
    if (strName != m_strCurrentSection)
    {
        m_strCurrentSection = strName;
        m_bCurrentKnown = false;
    }
}

CGLElement* CGLTraverser2::CurrentStation()
{
    // A search that finds nothing is remembered too: null is returned without searching until the
    // section name changes or ForgetStations runs.
    if (!m_bCurrentKnown)
    {
        m_pCurrentStation = FindIOSection(m_strCurrentSection);
        m_bCurrentKnown = true;
    }
    return m_pCurrentStation;
}

// The output is written even when the station is missing, then with 0. SetTargetFor passes m_fAux1
// itself, so after a false answer the old target along the track is lost.
bool CGLTraverser2::GetStationX(const std::string& strName, float* pX)
{
    CGLElement* p = FindIOSection(strName);
    *pX = p != nullptr ? p->GetLocalX() : 0.0f;
    return p != nullptr;
}

// Gives the height of a load's underside on the station, measured like m_fPositionZ. A station at
// 1.0 that is 0.5 high gives about 1.527; StartTravel then takes off the car's own height, 0.3 by
// default, and sends the lift to about 1.227.
bool CGLTraverser2::GetStationHeight(const std::string& strName, float* pHeight)
{
    CGLElement* p = FindIOSection(strName);
    *pHeight = p != nullptr ? p->m_fPositionZ + p->GetHeight() + kStationTopGap : 0.0f;
    return p != nullptr;
}

int CGLTraverser2::AttachIOSection(CGLElement* pSection)
{
    if (pSection == nullptr)
        return 0;
    pSection->SetParentDevice(this);
    pSection->SetPlacedDevice(0);
    CGLIOSection2* pStation = Traverser2AsStation(pSection);
    if (pStation == nullptr)
        return 0;
    // Distance across the track from the car's line to the station's middle: half of both sizes
    // plus one bar. With the default platform width 0.9 and bar 0.1, a station 1.1 long stands at
    // 1.1.
    const float d =
        (pSection->m_fLength + m_fTraverserPlatformWidth) / 2.0f + m_fTraverserBarDiameter;
    // Stations of direction 1 go to the positive side and are turned to face the car, the others
    // to the negative side. The remainder keeps the angle below a full turn: 270 becomes 90, not
    // 450.
    if (pStation->GetDirection() == 1)
    {
        pSection->SetRotationZ(std::fmod(pSection->m_fRotationZ + 180.0f, 360.0f));
        pSection->SetPosition(0.0f, 0.0f, d);
    }
    else
        pSection->SetPosition(0.0f, 0.0f, -d);
    ForgetStations();
    if (std::find(m_WorkList2.begin(), m_WorkList2.end(), pSection) != m_WorkList2.end())
        return 0;
    // New stations go to the front, so the order of m_WorkList2 is newest first. The round-robin
    // positions count along this list and therefore shift by one for the stations already there.
    m_WorkList2.insert(m_WorkList2.begin(), pSection);
    return 1;
}

// ---- Requests, targets and reservations ----

void CGLTraverser2::ReceiveTransportInstruction(CMessage* pMessage)
{
    CGLTraverser::ReceiveTransportInstruction(pMessage);
    // A new request changes what can be chosen, so the stamp of a failed choice must no longer
    // match.
    ++m_nChangeCount;
}

// True in either role, as target or as requesting station. AddRequest refuses a requesting station
// for which this holds, so it cannot enter a second pair while it stands in one.
bool CGLTraverser2::IsReserved(const CGLElement* pElement) const
{
    return std::find(m_listReservedTargets.begin(), m_listReservedTargets.end(), pElement) !=
               m_listReservedTargets.end() ||
           std::find(m_listReservingSections.begin(), m_listReservingSections.end(), pElement) !=
               m_listReservingSections.end();
}

int CGLTraverser2::GetRoundRobinStart(const std::string& strKey)
{
    // Starts are positions counted from 1 in m_WorkList2, kept as text because the map is saved as
    // pairs of strings. Asking for an unknown key also enters it with start 1.
    auto it = m_mapRoundRobin.find(strKey);
    if (it == m_mapRoundRobin.end())
    {
        m_mapRoundRobin[strKey] = "1";
        return 1;
    }
    return std::atoi(it->second.c_str());
}

void CGLTraverser2::SetRoundRobinStart(const std::string& strKey, int n)
{
    // Sixteen characters hold any 32-bit number: at most eleven with the sign, plus the end mark.
    char sz[16];
    std::snprintf(sz, sizeof sz, "%d", n);
    m_mapRoundRobin[strKey] = sz;
}

// The text a target must match: in mode 2 the requesting station's own key, in mode 3 the
// destination of its first load. Other modes, a station without loads in mode 3 and an element
// that is no station give an empty text.
std::string CGLTraverser2::GetRequestKey(CGLElement* pStation)
{
    CGLIOSection2* p = Traverser2AsStation(pStation);
    if (p == nullptr)
        return {};
    if (m_nRequestMode == 2)
        return p->GetDestinationKey();
    if (m_nRequestMode == 3)
    {
        CElementList* pLoads = p->GetPositionList();
        if (pLoads != nullptr && !pLoads->empty() && pLoads->front() != nullptr)
            return pLoads->front()->GetDestination();
    }
    return {};
}

// Modes 0 and 1 look the key up as a station name, and mode 0 also wants that station empty. Modes
// 2 and 3 look for an empty, unreserved station of direction 1 whose key matches. pTarget works
// both ways there: on entry it names a station to leave out, on success it is the one found.
bool CGLTraverser2::FindTargetSection(int nMode, const std::string& strKey, CGLElement*& pTarget)
{
    if (nMode == 0 || nMode == 1)
    {
        CGLElement* p = FindIOSection(strKey);
        if (Traverser2AsStation(p) == nullptr || (nMode == 0 && p->GetWorkCount() != 0))
            return false;
        pTarget = p;
        return true;
    }
    if (nMode != 2 && nMode != 3)
        return false;
    // Copied before the search, since pTarget is overwritten with the result.
    const CGLElement* pExcluded = pTarget;
    auto isCandidate = [&](CGLElement* p)
    {
        CGLIOSection2* pStation = Traverser2AsStation(p);
        return pStation != nullptr && pStation->GetDirection() == 1 && p != pExcluded &&
               !IsReserved(p) && pStation->GetDestinationKey() == strKey && p->GetWorkCount() == 0;
    };
    // The first pass begins at the stored start, the second takes any match from the front. With
    // three matching stations, a choice of the second stores 3, so the third is next; that stores
    // 4, which no position reaches, and the second pass returns to the first.
    const int nStart = GetRoundRobinStart(strKey);
    int nPosition = 1;
    for (CGLElement* p : m_WorkList2)
    {
        if (nPosition >= nStart && isCandidate(p))
        {
            pTarget = p;
            return true;
        }
        ++nPosition;
    }
    for (CGLElement* p : m_WorkList2)
        if (isCandidate(p))
        {
            pTarget = p;
            return true;
        }
    return false;
}

bool CGLTraverser2::FindReservedTarget(const std::string& strName, CGLElement*& pTarget)
{
    // Entry i of one list belongs to entry i of the other, so only the length they share is
    // searched. The first pair whose requesting station has the name decides.
    const std::size_t n = std::min(m_listReservedTargets.size(), m_listReservingSections.size());
    for (std::size_t i = 0; i < n; ++i)
        if (m_listReservingSections[i] != nullptr &&
            m_listReservingSections[i]->m_strName == strName)
        {
            pTarget = m_listReservedTargets[i];
            return pTarget != nullptr;
        }
    return false;
}

// Reserves a target for a station in advance; SelectNextRequest asks for that reservation before
// it searches by key. Returns 0 and changes nothing in the two lists when there is no target or
// the station is already part of a reservation.
int CGLTraverser2::AddRequest(CGLElement* pStation, CGLElement* pLoad)
{
    if (pStation == nullptr)
        return 0;
    std::string strKey;
    CGLElement* pTarget = nullptr;
    if (m_nRequestMode == 0 || m_nRequestMode == 1)
    {
        if (pLoad == nullptr)
            return 0;
        strKey = pLoad->GetDestination();
    }
    else
    {
        strKey = GetRequestKey(pStation);
        pTarget = pStation; // the requesting station never takes its own load
    }
    if (!FindTargetSection(m_nRequestMode, strKey, pTarget) || IsReserved(pStation))
        return 0;
    // Both lists grow together. Every reader pairs them by index, so nothing may be added to one
    // alone.
    m_listReservingSections.push_back(pStation);
    m_listReservedTargets.push_back(pTarget);
    ++m_nChangeCount;
    return 1;
}

void CGLTraverser2::CancelRequest(CGLElement* pStation)
{
    // The argument is compared with the reserved targets, not with the requesting stations, and
    // the first pair found is removed from both lists at the same index.
    auto it = std::find(m_listReservedTargets.begin(), m_listReservedTargets.end(), pStation);
    if (it == m_listReservedTargets.end())
        return;
    const auto i = it - m_listReservedTargets.begin();
    m_listReservedTargets.erase(it);
    if (static_cast<std::size_t>(i) < m_listReservingSections.size())
        m_listReservingSections.erase(m_listReservingSections.begin() + i);
    ++m_nChangeCount;
}

// Looks at the newest load and makes its destination the current section, but leaves the load in
// m_WorkList; SetTransferState pops it when unloading begins. Loads are thus delivered last in,
// first out. Null means an empty car.
CGLElement* CGLTraverser2::TakeQueuedDestination()
{
    if (m_WorkList.empty())
        return nullptr;
    CGLElement* pLoad = m_WorkList.back();
    m_strDestination = pLoad->GetDestination();
    SetCurrentSection(m_strDestination);
    return pLoad;
}

std::uint64_t CGLTraverser2::SelectionStamp()
{
    // The stamp sums up what decides whether a request can be chosen: the change count, the queue
    // length and each station's work count. The round-robin start is left out because it affects
    // which station is found, not whether one is: the second pass in FindTargetSection covers the
    // whole list.
    std::uint64_t h = m_nChangeCount * 1000003u + m_listRequests.size();
    const bool bByKey = m_nRequestMode == 2 || m_nRequestMode == 3;
    const std::hash<std::string> text;
    for (CGLElement* p : m_WorkList2)
    {
        h = h * 31u + static_cast<std::uint64_t>(p->GetWorkCount() + 1);
        CGLIOSection2* pStation = bByKey ? Traverser2AsStation(p) : nullptr;
        if (pStation == nullptr)
            continue;
        // Choosing by key reads the stations' sides and match texts and, in mode 3, the
        // destination of each station's first load: a change of any may give a request its
        // target.
        h = h * 31u + static_cast<std::uint64_t>(pStation->GetDirection() + 1);
        h = h * 31u + text(pStation->GetDestinationKey());
        CElementList* pLoads = m_nRequestMode == 3 ? pStation->GetPositionList() : nullptr;
        if (pLoads != nullptr && !pLoads->empty() && pLoads->front() != nullptr)
            h = h * 31u + text(pLoads->front()->GetDestination());
    }
    return h;
}

// Takes one request out of the queue and sets up the trip to its station; the caller starts the
// travel. A false answer means that nothing was chosen, but a request whose station cannot be
// found may have been dropped, which the caller detects from the queue length.
bool CGLTraverser2::SelectNextRequest()
{
    if (m_listRequests.empty())
        return false;
    // The queue's length stands for nothing chosen; the loops below replace it with a valid index.
    std::size_t nTaken = m_listRequests.size();
    CGLElement* pTarget = nullptr;
    std::string strKey;
    if (m_nRequestMode == 0)
    {
        // Mode 0 may overtake: with three requests whose first target is occupied and whose second
        // is empty, the second is taken and the first stays at the head for a later choice.
        for (std::size_t i = 0; i < m_listRequests.size() && nTaken == m_listRequests.size(); ++i)
            if (FindTargetSection(0, m_listRequests[i]->GetStringParam("m_strWorkDestination"),
                                  pTarget))
                nTaken = i;
    }
    else if (m_nRequestMode == 1)
    {
        // Mode 1 keeps strict order and does not ask whether the target is empty. A head request
        // whose target is no station would block the queue for good, so it is deleted.
        if (FindTargetSection(1, m_listRequests.front()->GetStringParam("m_strWorkDestination"),
                              pTarget))
            nTaken = 0;
        else
        {
            delete m_listRequests.front();
            m_listRequests.erase(m_listRequests.begin());
            return false;
        }
    }
    else
    {
        for (std::size_t i = 0; i < m_listRequests.size(); ++i)
        {
            m_strDestination = m_listRequests[i]->GetStringParam("m_strDestinationElementName");
            SetCurrentSection(m_strDestination);
            m_strPickupSection = m_strDestination;
            CGLElement* pStation = FindIOSection(m_strDestination);
            // The queue has changed under the loop index here, so the method leaves at once; the
            // next step starts again from the head.
            if (Traverser2AsStation(pStation) == nullptr)
            {
                delete m_listRequests[i];
                m_listRequests.erase(m_listRequests.begin() + static_cast<std::ptrdiff_t>(i));
                return false;
            }
            strKey = GetRequestKey(pStation);
            // Null on entry means that FindTargetSection leaves no station out of its search.
            pTarget = nullptr;
            // A target reserved through AddRequest goes before a search by key. Searching first
            // could give the load a different station while the reserved one waits.
            if (FindReservedTarget(m_strPickupSection, pTarget) ||
                FindTargetSection(m_nRequestMode, strKey, pTarget))
            {
                nTaken = i;
                break;
            }
        }
    }
    if (nTaken >= m_listRequests.size())
        return false;
    CMessage* pRequest = m_listRequests[nTaken];
    m_strDestination = pRequest->GetStringParam("m_strDestinationElementName");
    SetCurrentSection(m_strDestination);
    m_strPickupSection = m_strDestination;
    // Stations send their height as the Y destination and their place across as the Z one,
    // as they do to a crane.
    CVect3f point(pRequest->GetFloatParam("m_fXDestination"),
                  pRequest->GetFloatParam("m_fYDestination"),
                  pRequest->GetFloatParam("m_fZDestination"));
    // The request carries a point in the model's frame; travel targets are counted in the car's
    // own frame.
    ToCarFrame(point);
    m_fAux1 = static_cast<float>(point.x); // along the track
    m_fAux2 = static_cast<float>(point.y); // the lift's height
    m_fAux3 = static_cast<float>(point.z); // across, not used
    if ((m_nRequestMode == 2 || m_nRequestMode == 3) && pTarget != nullptr)
    {
        const auto it = std::find(m_WorkList2.begin(), m_WorkList2.end(), pTarget);
        // The index counts from 0 and the stored start from 1, and the next search should begin
        // one past the chosen station, hence plus 2: choosing index 1, the second station, stores
        // 3.
        SetRoundRobinStart(strKey, static_cast<int>(it - m_WorkList2.begin()) + 2);
        m_strDeliveryTarget = pTarget->m_strName;
    }
    // The queue owns its messages, so the request is deleted before its entry goes. Everything
    // needed from it has been copied by now.
    delete pRequest;
    m_listRequests.erase(m_listRequests.begin() + static_cast<std::ptrdiff_t>(nTaken));
    return true;
}

void CGLTraverser2::ToCarFrame(CVect3f& point)
{
    // The cached matrix serves only a placed, unattached car, whose six own values decide its
    // frame. In the other cases the conversion is left to the element.
    if (!IsPlacedDevice() || IsAttached())
    {
        WorldToLocal(point);
        return;
    }
    const float key[6] = {GetLocalX(),  m_fPositionZ, m_fPositionY,
                          m_fRotationX, m_fRotationZ, m_fRotationY};
    // The inverse matrix is built again only when one of the six placement values differs from
    // those it was built from. StepTransfer may come through here in each step, so a car that
    // stands still saves that work.
    if (!m_bFrameKnown || !std::equal(key, key + 6, m_FrameKey))
    {
        BuildInverseFrameMatrix(m_adToCar);
        std::copy(key, key + 6, m_FrameKey);
        m_bFrameKnown = true;
    }
    const double* m = m_adToCar;
    // All three coordinates are copied first because each result needs the old values of all of
    // them. The matrix is stored column by column, with the shift in entries 12 to 14.
    const double x = point.x, y = point.y, z = point.z;
    point.x = m[0] * x + m[4] * y + m[8] * z + m[12];
    point.y = m[1] * x + m[5] * y + m[9] * z + m[13];
    point.z = m[2] * x + m[6] * y + m[10] * z + m[14];
}

// ---- Loads on the car ----

bool CGLTraverser2::ArrangeLoad(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return false;
    // A car with one place puts the load at its middle and needs no cursor.
    if (m_nCapacity == 1)
    {
        pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
        return true;
    }
    // pLoad must not be in m_WorkList yet. Laying the cursor out again over the list would
    // otherwise count the new load twice.
    if (m_WorkList.empty())
        ResetArrangeCursor();
    else if (!m_bArrangeKnown)
    {
        // A car read with loads on it goes on from where they stand: the cursor is laid out
        // again over them, oldest first, as they were taken.
        ResetArrangeCursor();
        float x = 0.0f, z = 0.0f, y = 0.0f;
        for (CGLElement* p : m_WorkList)
            if (p != nullptr)
                AdvanceArrangeCursor(p, x, z, y);
    }
    float x = 0.0f, z = 0.0f, y = 0.0f;
    if (!AdvanceArrangeCursor(pLoad, x, z, y))
        return false;
    pLoad->SetLocalPosition(x, z, y);
    return true;
}

void CGLTraverser2::ResetArrangeCursor()
{
    CArrangeCursor& c = m_Arrange;
    // The defaults come first and the car's sizes after them. The margin is a thirtieth of each
    // side, about 0.037 for the default 1.1.
    c = CArrangeCursor{};
    c.x = m_fTraverserLength / 30.0f;
    c.z = m_fTraverserWidth / 30.0f;
    c.fRemainingLength = m_fTraverserLength;
    c.fRemainingWidth = m_fTraverserWidth;
    m_bArrangeKnown = true;
}

// Places loads in rows along the car, rows across it and levels upwards, and returns the middle of
// the place relative to the car's middle. On a car 1.1 by 1.1, loads 0.5 by 0.5 get x -0.263, then
// 0.257; the third no longer fits the row and goes to x -0.263, y 0.257. After four the fifth
// starts a new level, raised by the tallest load below.
bool CGLTraverser2::AdvanceArrangeCursor(CGLElement* pLoad, float& x, float& z, float& y)
{
    CArrangeCursor& c = m_Arrange;
    const float L = m_fTraverserLength, W = m_fTraverserWidth;
    // Only a pallet counts a tenth of its height; a pallet of loose goods, which also answers
    // the pallet query, stands as high as it is.
    const float h = pLoad->m_fHeight * (CachedCast<CGLPallet>(pLoad) != nullptr ? 0.1f : 1.0f);
    const float len = pLoad->m_fLength, wid = pLoad->m_fWidth;
    const float step = len + 0.02f;
    // A gap of 0.02 belongs to each load's step. In the example above, 0.52 fits into 1.1 and into
    // the remaining 0.58, but not into the 0.06 left after two loads.
    if (!(step < c.fRemainingLength))
    {
        c.z += c.fRowDepth + 0.02f;
        // The row's depth is used up before it is cleared; it is the width of the widest load in
        // the row, so the next row clears them all.
        c.fRemainingWidth -= c.fRowDepth;
        c.fRowDepth = 0.0f;
        c.x = L / 30.0f;
        c.fRemainingLength = L;
        if (!(c.fRemainingWidth > wid + 0.02f))
        {
            // A new level's first row starts at depth 0, not at the level below's last.
            c.x = L / 30.0f;
            c.z = W / 30.0f;
            c.fRemainingLength = L;
            c.fRemainingWidth = W;
            c.fLevelOffset += c.fLevelHeight;
            c.fRemainingHeight -= c.fLevelHeight;
            c.fLevelHeight = 0.0f;
            // Only opening a new level checks the height. When the load is too high, false is
            // returned and the output coordinates stay untouched.
            if (!(h < c.fRemainingHeight))
            {
                c.fRemainingHeight = -1.0f;
                return false;
            }
        }
    }
    x = c.x + len / 2.0f - L / 2.0f;
    z = c.fLevelOffset;
    y = c.z + wid / 2.0f - W / 2.0f;
    c.x += step;
    c.fRemainingLength -= step;
    c.fRowDepth = std::max(c.fRowDepth, wid);
    c.fLevelHeight = std::max(c.fLevelHeight, h);
    return true;
}

// Counts the load moving sideways as well. AddBoxFrom compares this with the capacity, so a load
// not yet in m_WorkList already uses up its place.
int CGLTraverser2::GetWorkCount() const
{
    return static_cast<int>(m_WorkList.size()) + (m_pHeldObject1 != nullptr ? 1 : 0);
}

int CGLTraverser2::AddBoxFrom(CGLElement* pLoad, CGLElement* pStation)
{
    // A load already moving sideways, or a full car, takes no other: the car has one transfer
    // device, and a second load would push the first off. A refused load keeps its
    // destination: the delivery target is given only to a load the car takes.
    if (pLoad == nullptr || m_pHeldObject1 != nullptr || GetWorkCount() >= m_nCapacity)
        return 0;
    // In these modes the target was chosen with the request. It is written into the load because
    // SetTargetFor and TakeQueuedDestination read the load's own destination.
    if (m_nRequestMode == 2 || m_nRequestMode == 3)
        pLoad->SetDestination(m_strDeliveryTarget);
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    // Done before the load is held or listed, as ArrangeLoad lays out against the loads already in
    // m_WorkList.
    ArrangeLoad(pLoad);
    m_pHeldObject1 = pLoad;
    // Each load taken starts the waiting time anew; with the departure timer in use, UpdateMotion
    // starts it again when the car is ready for the next load.
    m_timerDeparture.Reset();
    if (SetTargetFor(pLoad))
        SetTransferState(TRANSFER_LOADING, pStation);
    return 1;
}

void CGLTraverser2::OnChildAdded(CGLElement* pChild)
{
    if (pChild == nullptr)
        return;
    m_AttachedObjects.push_back(pChild);
    pChild->SetWidth(m_fTraverserWidth);
    pChild->SetPositionZ(pChild->GetHeight() + m_fTraverserHeight);
    // Form 1 is the lift.
    if (m_nForm == 1)
        pChild->SetRotationZ(pChild->m_fRotationZ + 90.0f);
    // The object is only placed and turned: no class of object put on a car has a hook of
    // its own that acts on being carried, so nothing further is called.
}

void CGLTraverser2::DeleteHeldObjects()
{
    CGLTraverser::DeleteHeldObjects();
    // What is put on the car goes in the same step, and comes back with its undo.
    for (CGLElement* p : CElementList(m_AttachedObjects))
        SelectHeldForDeletion(p);
}

// ---- Trips and the transfer ----

bool CGLTraverser2::SetTargetFor(CGLElement* pLoad)
{
    const std::string strName = pLoad != nullptr ? pLoad->GetDestination() : std::string();
    // Form 0 sets the place along the track, form 1 the height; StartTravel reads the same one.
    // False means that no attached station has the name of the load's destination.
    if (m_nTripForm == 0)
        return GetStationX(strName, &m_fAux1);
    if (m_nTripForm == 1)
        return GetStationHeight(strName, &m_fAux2);
    return true;
}

// Starts a move to the target already stored in m_fAux1 or m_fAux2, so SetTargetFor,
// SelectNextRequest or StartReturnHome must have set it before.
void CGLTraverser2::StartTravel()
{
    // The lift's target height, else the target along the track.
    const float fTarget = m_nTripForm == 1 ? m_fAux2 - m_fTraverserHeight : m_fAux1;
    const float d = std::fabs(fTarget - m_fCarPosition);
    // Only profiles every column and the motion hold can be chosen.
    int nCount = std::min(m_nProfileCount, static_cast<int>(CAccelMotion::DEFAULT_PROFILES));
    for (const std::vector<float>& a : m_Columns)
        nCount = std::min(nCount, static_cast<int>(a.size()));
    // The profile is the first whose distance range holds the trip: with limits 0, 2 and 5 a trip
    // of 3 gets profile 1, and one of exactly 2 gets profile 0. A trip outside all ranges gets the
    // last usable profile.
    int nProfile = std::max(nCount - 1, 0);
    for (int i = 0; i < nCount && static_cast<std::size_t>(i) + 1 < m_ProfileDistance.size(); ++i)
        if (m_ProfileDistance[static_cast<std::size_t>(i)] <= d &&
            d <= m_ProfileDistance[static_cast<std::size_t>(i) + 1])
        {
            nProfile = i;
            break;
        }
    // The motion gets the current table and the chosen profile before the move starts, so that an
    // edited speed counts from this trip on.
    ApplyMotionProfiles();
    m_motion.m_nProfile = nProfile;
    if (m_nTripForm == 0 || m_nTripForm == 1)
        m_motion.StartMove(fTarget);
    // The car has left its station: the ready query answers 0 from here on, and GetPhase reads the
    // state as travelling.
    m_nExtraFlag = 0;
    TraceStart();
}

void CGLTraverser2::TraceStart()
{
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(StartText(), 0, 36, this);
}

void CGLTraverser2::TraceStop()
{
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(StopText(), 0, 37, this);
}

// Folds the three state words into one number for UpdateMotion: 1 travelling to a pickup, 2
// standing there and not yet ready for a load, 5 ready and waiting, 3 travelling to a delivery, 4
// travelling home. Everything else, including a sideways transfer under way, is -1 and moves
// nothing along the track.
int CGLTraverser2::GetPhase() const
{
    const int s = m_nTraverserState, a = m_nExtraFlag, t = m_nTransferState;
    if (s == STATE_FETCHING && !a && t == TRANSFER_NONE)
        return 1;
    if (s == STATE_FETCHING && a && t == TRANSFER_NONE)
        return 2;
    if (s == STATE_FETCHING && a && t == TRANSFER_READY)
        return 5;
    if (s == STATE_DELIVERING && !a && t == TRANSFER_NONE)
        return 3;
    if (s == STATE_RETURNING && !a)
        return 4;
    return -1;
}

float CGLTraverser2::GetTransferDistance()
{
    // A load changes between car and station at the point the station names: where its load
    // stands, or its place when it is empty (a slide's bar reaches beyond its deck). The answer
    // is that point's place across the track.
    CGLIOSection2* pStation = Traverser2AsStation(CurrentStation());
    // Without a current station there is nothing to cross; StepTransfer then ends a transfer at
    // once.
    if (pStation == nullptr)
        return 0.0f;
    double x = 0.0, z = 0.0, y = 0.0;
    pStation->GetSectionWorldPoint(pStation->m_WorkList.empty() ? 0 : 1, &x, &z, &y);
    // The point is in the frame the station stands in: the car's own for a station attached to
    // it, the model's for one standing on its own.
    if (pStation->m_pParentDevice == this)
        return static_cast<float>(y);
    CVect3f point(static_cast<float>(x), static_cast<float>(z), static_cast<float>(y));
    ToCarFrame(point);
    return static_cast<float>(point.z);
}

// Changes the state together with the load's place. States outside the list are ignored and change
// nothing.
void CGLTraverser2::SetTransferState(int nState, CGLElement* pStation)
{
    switch (nState)
    {
    case TRANSFER_NONE:
        for (CGLElement* p : m_WorkList2)
            p->SetBit(STATION_TAKING_BIT, false);
        m_fTransferPosition = 0.0f;
        m_nTransferState = TRANSFER_NONE;
        // Ending a transfer puts the held load among the car's loads. Whoever has handed the load
        // over or lost it must clear m_pHeldObject1 first, as TransferStep and OnElementDeleted
        // do, or the car would go on carrying it.
        if (m_pHeldObject1 != nullptr)
        {
            m_WorkList.push_back(m_pHeldObject1);
            m_pHeldObject1 = nullptr;
        }
        break;
    case TRANSFER_LOADING:
        m_nTransferState = TRANSFER_LOADING;
        if (pStation != nullptr)
            pStation->SetBit(STATION_TAKING_BIT, true);
        break;
    case TRANSFER_UNLOADING:
    {
        m_nTransferState = TRANSFER_UNLOADING;
        m_fTransferPosition = 0.0f;
        SetBit(CAR_UNLOADING_BIT, true);
        SetCurrentSection(m_strDestination);
        // The newest load moves from the list to the held place and starts at 0, the car's middle.
        // With a load already held, the list stays as it is.
        CGLElement* pLoad = TakeQueuedDestination();
        if (pLoad != nullptr && m_pHeldObject1 == nullptr)
        {
            m_WorkList.pop_back();
            m_pHeldObject1 = pLoad;
        }
        break;
    }
    case TRANSFER_READY:
        m_nTransferState = TRANSFER_READY;
        // Loading starts at the station's end and runs back to 0, so the position is set to the
        // whole distance. A distance of 1.1 with the default time of 5 gives a speed of 0.22.
        m_fTransferPosition = GetTransferDistance();
        m_fTransferSpeed = std::fabs(m_fTransferPosition / m_fLoadTransferTime);
        break;
    case TRANSFER_AT_STATION:
        m_nTransferState = TRANSFER_AT_STATION;
        break;
    default:
        break;
    }
}

// Moves the held load by one step and answers whether it has arrived: from 0 out to the distance
// when unloading, from the distance back to 0 when loading. Other transfer states answer false.
bool CGLTraverser2::StepTransfer(float fDt)
{
    if (m_nTransferState == TRANSFER_UNLOADING)
    {
        // Asked again in each step, so the speed and the end follow the station if its point
        // changes during the transfer.
        const float d = GetTransferDistance();
        m_fTransferSpeed = std::fabs(d / m_fUnloadTransferTime);
        if (m_fTransferSpeed == 0.0f)
            m_fTransferSpeed = FLT_MIN;
        if (d == 0.0f)
        {
            // Nothing to cross: over at once, whatever the floating-point mode does with the
            // tiny speed.
            m_fTransferPosition = 0.0f;
            return true;
        }
        bool bEnded = false;
        if (d > 0.0f)
        {
            m_fTransferPosition += m_fTransferSpeed * fDt;
            bEnded = m_fTransferPosition > d;
        }
        else
        {
            m_fTransferPosition -= m_fTransferSpeed * fDt;
            bEnded = m_fTransferPosition < d;
        }
        // An overshoot is cut back, so the load ends exactly at the station's point: 1.12 becomes
        // 1.1.
        if (bEnded)
            m_fTransferPosition = d;
        return bEnded;
    }
    if (m_nTransferState == TRANSFER_LOADING)
    {
        bool bEnded = false;
        // Only the side is asked here. Start and speed were fixed when the car became ready,
        // because the station's point may change once its load is gone. At distance 0 the position
        // is already 0 and the transfer ends in its first step.
        if (GetTransferDistance() > 0.0f)
        {
            m_fTransferPosition -= m_fTransferSpeed * fDt;
            bEnded = m_fTransferPosition <= 0.0f;
        }
        else
        {
            m_fTransferPosition += m_fTransferSpeed * fDt;
            bEnded = m_fTransferPosition >= 0.0f;
        }
        if (bEnded)
            m_fTransferPosition = 0.0f;
        return bEnded;
    }
    return false;
}

// Applies only while the car stands ready with at least one load aboard; the marks of the newest
// load count, not those of earlier ones.
bool CGLTraverser2::ShouldDepartEarly()
{
    if (GetPhase() != 5 || m_WorkList.empty())
        return false;
    CGLElement* pNewest = m_WorkList.back();
    return (m_bDepartOnLoadMark2 && pNewest->IsLoadMark2()) ||
           (m_bDepartOnLoadMark1 && pNewest->IsLoadMark1());
}

// Leaves with a part load. The target is the one AddBoxFrom set for the newest load, which is also
// the load TakeQueuedDestination names. The transfer state has to be back at none, as GetPhase
// calls the car travelling only then.
void CGLTraverser2::Depart()
{
    TakeQueuedDestination();
    m_nTraverserState = STATE_DELIVERING;
    m_timerDeparture.Reset();
    SetTransferState(TRANSFER_NONE);
    StartTravel();
}

// Handles departure first, then the sideways transfer, then the travel. A load that fills the car
// thus lets the trip begin in the same step in which its transfer ends.
void CGLTraverser2::UpdateMotion(float fDt)
{
    m_timerDeparture.AddTime(fDt);
    const int nLoads = static_cast<int>(m_WorkList.size());
    // A full car needs no timer or mark: it leaves below as soon as its last load is aboard.
    if (nLoads > 0 && nLoads < m_nCapacity && (m_timerDeparture.IsExpired() || ShouldDepartEarly()))
        Depart();
    if (m_nTransferState == TRANSFER_UNLOADING)
    {
        CGLElement* pStation = CurrentStation();
        // The load waits on the car while the station still holds work; the transfer neither
        // starts nor moves on until the station is empty.
        if (pStation == nullptr || pStation->GetWorkCount() != 0)
            return;
        if (StepTransfer(fDt))
        {
            m_nExtraFlag = 1;
            SetTransferState(TRANSFER_AT_STATION);
        }
    }
    if (m_nTransferState == TRANSFER_LOADING && StepTransfer(fDt))
    {
        // Must come before the capacity test: this call adds the load to m_WorkList, whose size is
        // compared next. With capacity 2, the second load makes it 2 and the car departs.
        SetTransferState(TRANSFER_NONE);
        if (static_cast<int>(m_WorkList.size()) >= m_nCapacity)
        {
            TakeQueuedDestination();
            m_nTraverserState = STATE_DELIVERING;
            StartTravel();
        }
    }
    float fBudget = fDt;
    switch (GetPhase())
    {
    case 1:
        if (m_motion.Advance(&fBudget))
        {
            TraceStop();
            // READY measures the distance to the pickup station; the flag then tells stations that
            // they may hand a load over.
            SetTransferState(TRANSFER_READY);
            m_nExtraFlag = 1;
        }
        break;
    case 2:
        // Reached after a load came aboard and left room for more, so the waiting time runs
        // between loads and does not begin at the empty car's arrival.
        if (m_bStartDepartureTimer)
            m_timerDeparture.Start();
        SetTransferState(TRANSFER_READY);
        m_nExtraFlag = 1;
        return;
    case 3:
        if (m_motion.Advance(&fBudget))
        {
            TraceStop();
            // The sideways move begins in the next step; what Advance leaves of this one is not
            // used.
            SetTransferState(TRANSFER_UNLOADING);
        }
        break;
    case 4:
        if (m_motion.Advance(&fBudget))
        {
            TraceStop();
            m_nTraverserState = STATE_AT_HOME;
        }
        break;
    default:
        return;
    }
    // StartTravel measures the next trip from this value and Draw places the car by it, so it
    // follows the motion.
    m_fCarPosition = static_cast<float>(m_motion.m_dPosition);
}

void CGLTraverser2::FinishDelivery()
{
    // Clears the station marks before the next state is chosen.
    SetTransferState(TRANSFER_NONE);
    if (!m_listRequests.empty())
        m_nTraverserState = STATE_IDLE;
    else
        StartReturnHome();
    m_strPickupSection.clear();
    // Needed on the way to idle, where no trip starts: an arrived flag left at 1 would let the
    // ready query invite loads from a car without a request.
    m_nExtraFlag = 0;
}

// False when no home is set or the car already stands there. A car marked as at home whose home
// station is no longer attached gets true, and StartReturnHome then makes it idle.
bool CGLTraverser2::ShouldReturnHome()
{
    return !ExtraText().empty() &&
           !(m_nTraverserState == STATE_AT_HOME && FindIOSection(ExtraText()) != nullptr);
}

void CGLTraverser2::StartReturnHome()
{
    CGLElement* pHome = FindIOSection(ExtraText());
    if (pHome == nullptr)
    {
        m_nTraverserState = STATE_IDLE;
        return;
    }
    m_nTraverserState = STATE_RETURNING;
    // Both targets are filled in; StartTravel picks the one for the car's form.
    m_fAux1 = pHome->GetLocalX();
    m_fAux2 = pHome->m_fPositionZ + pHome->GetHeight();
    StartTravel();
}

int CGLTraverser2::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    // The element's own step is called, not that of CGLTraverser, so this method alone drives the
    // car. A car without power stands still and keeps its state and loads.
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0 || !m_bPower)
        return 0;
    // A car on its way home is not called back: it chooses its next request after reaching the
    // home station.
    if ((m_nTraverserState == STATE_IDLE || m_nTraverserState == STATE_AT_HOME) &&
        !m_listRequests.empty())
    {
        // A choice that failed is tried again only once what it depended on changed.
        const std::uint64_t nStamp = SelectionStamp();
        if (!m_bSelectionFailed || nStamp != m_nFailedStamp)
        {
            const std::size_t nQueued = m_listRequests.size();
            if (SelectNextRequest())
            {
                m_bSelectionFailed = false;
                m_nTraverserState = STATE_FETCHING;
                StartTravel();
            }
            else
            {
                // A choice that dropped a request has a new head to try in the next step.
                m_bSelectionFailed = m_listRequests.size() == nQueued;
                // Taken after the attempt, as dropping a request changes the queue length that
                // goes into the stamp.
                m_nFailedStamp = SelectionStamp();
                if (ShouldReturnHome())
                    StartReturnHome();
            }
        }
    }
    UpdateMotion(fDt);
    // Hand-over is tried only when the sideways move has ended at the target: only then is the
    // arrived flag 1 in the delivering state.
    if (m_nTraverserState != STATE_DELIVERING || m_nExtraFlag != 1)
        return 1;
    CGLElement* pLoad = m_pHeldObject1;
    if (pLoad == nullptr)
    {
        FinishDelivery();
        return 1;
    }
    CGLElement* pStation = CurrentStation();
    if (pStation == nullptr)
    {
        FinishDelivery();
        return 1;
    }
    const float fRoom = pStation->GetFreeRoom(this, pLoad);
    // The length the load takes up along the station, which faces the car, is compared with the
    // room. If it is too long the states stay as they are, and the same test comes back in the
    // next step.
    if (pLoad->GetLengthAt(pStation->m_fRotationZ + 180.0f) > fRoom)
        return 1; // tried again next step
    // A station that refuses after all leaves the load on the car: it is offered again next
    // step rather than lost.
    if (AddBoxTurned(pStation, pLoad, pLoad->m_fRotationZ - pStation->m_fRotationZ) == 0)
        return 1;
    // Cleared before any change of the transfer state, since SetTransferState(TRANSFER_NONE) would
    // take the delivered load back onto the car.
    m_pHeldObject1 = nullptr;
    if (m_WorkList.empty())
    {
        FinishDelivery();
        return 1;
    }
    // More loads are aboard, so the newest of those remaining sets the next target and the car
    // goes on without passing through idle.
    if (!SetTargetFor(TakeQueuedDestination()))
        return 1;
    SetTransferState(TRANSFER_NONE);
    StartTravel();
    // One queued request of the pickup station is dropped for each further load. With three loads
    // aboard, one request was used up by the choice and two go here, so the car is not sent back
    // for loads it has already taken. The loop must end after the erase, which invalidates the
    // iterator.
    for (auto it = m_listRequests.begin(); it != m_listRequests.end(); ++it)
        if ((*it)->GetStringParam("m_strDestinationElementName") == m_strPickupSection)
        {
            delete *it;
            m_listRequests.erase(it);
            break;
        }
    return 1;
}

// ---- Lifecycle ----

void CGLTraverser2::RemoveCarriedFromDocument()
{
    // The car lets go of its loads before the document removes them, so a deletion notice finds
    // neither a held load nor a list being walked.
    CElementList loads;
    loads.swap(m_WorkList);
    if (m_pHeldObject1 != nullptr)
        loads.push_back(m_pHeldObject1);
    m_pHeldObject1 = nullptr;
    if (m_pDocument == nullptr)
        return;
    for (CGLElement* p : loads)
        m_pDocument->RemoveElement(p, 1);
}

int CGLTraverser2::ResetForRun()
{
    CGLTraverser::ResetForRun();
    // The load moving sideways is on the car too: left alone it would join the car's loads.
    RemoveCarriedFromDocument();
    m_strDeliveryTarget.clear();
    m_strCurrentSection.clear();
    // Every run starts its round robin at position 1 again, so it does not depend on where the
    // last one ended.
    m_mapRoundRobin.clear();
    SetTransferState(TRANSFER_NONE);
    m_listReservedTargets.clear();
    m_listReservingSections.clear();
    m_timerDeparture.Reset();
    m_Arrange = CArrangeCursor{};
    m_bArrangeKnown = false;
    ForgetStations();
    if (CGLElement* pHome = FindIOSection(ExtraText()))
    {
        // For a home station at 1.0 that is 0.5 high and a car 0.3 high, the lift starts at about
        // 1.187.
        m_fCarPosition = m_nTripForm == 1 ? pHome->m_fPositionZ + pHome->GetHeight() -
                                                m_fTraverserHeight - kHomeFloorGap
                                          : pHome->GetLocalX();
        // The motion stands there too: the next trip starts where the car is drawn.
        m_motion.m_dPosition = m_fCarPosition;
        m_motion.StartMove(m_fCarPosition);
    }
    return 1;
}

namespace
{
constexpr int TRANSFER_SHIFT = 8; // the transfer state above the car's state
} // namespace

// Stores how far the load was moved, for giving it back later. The car's state sits in the low
// eight bits and the transfer state above: state 1 with transfer state n gives 1 + 256 n. Car
// states must therefore stay below 256.
void CGLTraverser2::FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal)
{
    CGLTraverser::FindChildPlaceState(pChild, pWord, pReal);
    if (pChild == nullptr || pChild != m_pHeldObject1)
        return;
    *pWord = m_nTraverserState | (m_nTransferState << TRANSFER_SHIFT);
    *pReal = m_fTransferPosition;
}

void CGLTraverser2::RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal)
{
    CGLTraverser::RestoreChildPlaceState(pChild, nWord, fReal);
    // The states are restored only for the load that is in the held place again; for another child
    // they would describe a transfer it was not part of.
    if (pChild == nullptr || pChild != m_pHeldObject1)
        return;
    m_nTraverserState = nWord & ((1 << TRANSFER_SHIFT) - 1);
    m_nTransferState = nWord >> TRANSFER_SHIFT;
    m_fTransferPosition = fReal;
}

void CGLTraverser2::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr)
        return;
    if (pGone == m_pHeldObject1)
    {
        // The car goes idle as any transfer car does when its load is deleted; the transfer
        // is ended too, as there is nothing left to move sideways.
        m_pHeldObject1 = nullptr;
        m_nTraverserState = STATE_IDLE;
        SetTransferState(TRANSFER_NONE);
    }
    std::erase(m_WorkList, pGone);
    // Asked before the base class runs, as it may take the element out of the list itself.
    const bool bStation =
        std::find(m_WorkList2.begin(), m_WorkList2.end(), pGone) != m_WorkList2.end();
    CGLTraverser::OnElementDeleted(pGone);
    if (bStation)
    {
        std::erase(m_WorkList2, pGone);
        if (pGone->GetParentDevice() == this)
            pGone->SetParentLink(nullptr);
    }
    // Any deletion sweeps the keys no station matches (a load's destination asked in mode 3, a
    // station's old text), so a record written later holds only the stations' keys.
    for (auto it = m_mapRoundRobin.begin(); it != m_mapRoundRobin.end();)
    {
        const bool bUsed =
            std::any_of(m_WorkList2.begin(), m_WorkList2.end(),
                        [&it](CGLElement* p)
                        {
                            CGLIOSection2* s = Traverser2AsStation(p);
                            return s != nullptr && s->GetDestinationKey() == it->first;
                        });
        // The erase returns the following entry, so the loop goes on from a valid iterator either
        // way.
        it = bUsed ? std::next(it) : m_mapRoundRobin.erase(it);
    }
    std::erase(m_AttachedObjects, pGone);
    // Removes the pairs in which the element has either role. The index stays after an erase,
    // because the next pair has moved into its place.
    for (std::size_t i = 0; i < m_listReservedTargets.size();)
        if (m_listReservedTargets[i] == pGone ||
            (i < m_listReservingSections.size() && m_listReservingSections[i] == pGone))
        {
            m_listReservedTargets.erase(m_listReservedTargets.begin() +
                                        static_cast<std::ptrdiff_t>(i));
            if (i < m_listReservingSections.size())
                m_listReservingSections.erase(m_listReservingSections.begin() +
                                              static_cast<std::ptrdiff_t>(i));
        }
        else
            ++i;
    // Runs for any deletion: the cached station may be the element that goes, and a freed target
    // or reservation may make a failed choice succeed.
    ForgetStations();
}

bool CGLTraverser2::IsKnownState(int n) const
{
    return n == STATE_IDLE || n == STATE_FETCHING || n == STATE_DELIVERING || n == STATE_AT_HOME ||
           n == STATE_RETURNING;
}

void CGLTraverser2::ShowContextMenu()
{
    TrackElementMenu(1, 448, this);
}

// ---- Archive ----

void CGLTraverser2::Serialize(CArchive& ar)
{
    // The order of the fields is the file format. Each block is read only when the record's
    // version has it: one of version 4 ends after the transfer times, and the fields after them
    // keep their defaults. A new field belongs at the end under a new version number.
    CGLTraverser::Serialize(ar);
    const bool bStoring = ar.IsStoring();
    const int nVer = ar.SerializeVersion(TRAVERSER2_VERSION, "CGLTraverser2");
    if (nVer >= TRAVERSER2_V1)
    {
        ar.Field<std::int32_t>(m_nCapacity);
        ar.Field<std::int32_t>(m_nRequestMode);
    }
    if (nVer >= TRAVERSER2_V2_TARGET)
    {
        ar.Dropped<std::int32_t>(nVer, TRAVERSER2_V2_TARGET, TRAVERSER2_V3_ROUND_ROBIN);
        Text(ar, m_strDeliveryTarget);
    }
    if (nVer >= TRAVERSER2_V3_ROUND_ROBIN)
        TextMap(ar, m_mapRoundRobin);
    if (nVer >= TRAVERSER2_V4_TRANSFER)
    {
        ar.Field(m_fTransferPosition);
        // Checked only after the whole record is read, so the reading position stays right for the
        // fields that follow.
        ar.Field<std::int32_t>(m_nTransferState);
        ar.Field(m_fTransferSpeed);
        ar.Field(m_fLoadTransferTime);
        ar.Field(m_fUnloadTransferTime);
    }
    if (nVer >= TRAVERSER2_V5_SECTION)
        Text(ar, m_strCurrentSection);
    if (nVer >= TRAVERSER2_V6_DEPARTURE)
    {
        ar.Field<std::int32_t>(m_bStartDepartureTimer);
        ar.Field(m_fDepartureTime);
        m_timerDeparture.Serialize(ar);
    }
    if (nVer >= TRAVERSER2_V7_PLC)
    {
        // Read into the registered points: the record restores what a user may change.
        m_pPLCInterface->Serialize(ar);
    }
    if (nVer >= TRAVERSER2_V8_RESERVATIONS)
    {
        ReferenceList(ar, m_listReservedTargets);
        ReferenceList(ar, m_listReservingSections);
        Text(ar, m_strPickupSection);
    }
    if (nVer >= TRAVERSER2_V9_MARKS)
    {
        // The second mark stands before the first in the record; swapping the two lines would
        // exchange them in files already written.
        ar.Field<std::int32_t>(m_bDepartOnLoadMark2);
        ar.Field<std::int32_t>(m_bDepartOnLoadMark1);
    }
    // Version 9 kept the home station at the record's end; the element's text holds it now.
    if (nVer == TRAVERSER2_V9_MARKS)
    {
        std::string strHome = ExtraText();
        Text(ar, strHome);
        if (!bStoring)
            KeepExtraText(strHome);
    }
    if (bStoring)
        return;
    if (m_nCapacity < 1 || m_nCapacity > MAX_CAPACITY)
        ThrowDamagedRecord("request-queue traverser record",
                           "capacity " + std::to_string(m_nCapacity), CArchiveException::generic);
    if (m_nRequestMode < 0 || m_nRequestMode > 3)
        ThrowDamagedRecord("request-queue traverser record",
                           "request mode " + std::to_string(m_nRequestMode),
                           CArchiveException::generic);
    if (m_nTransferState < TRANSFER_NONE || m_nTransferState > TRANSFER_AT_STATION)
        ThrowDamagedRecord("request-queue traverser record",
                           "transfer state " + std::to_string(m_nTransferState),
                           CArchiveException::generic);
    if (m_listReservedTargets.size() != m_listReservingSections.size())
        ThrowDamagedRecord("request-queue traverser record",
                           "reservation lists of different lengths", CArchiveException::generic);
    // A pair missing one side reserves nothing.
    for (std::size_t i = m_listReservedTargets.size(); i-- > 0;)
        if (m_listReservedTargets[i] == nullptr || m_listReservingSections[i] == nullptr)
        {
            m_listReservedTargets.erase(m_listReservedTargets.begin() +
                                        static_cast<std::ptrdiff_t>(i));
            m_listReservingSections.erase(m_listReservingSections.begin() +
                                          static_cast<std::ptrdiff_t>(i));
        }
    // Both times are divisors for the transfer speed. Written this way, the test also catches a
    // value that is not a number, which a plain comparison with zero or less would let through.
    if (!(m_fLoadTransferTime > 0.0f))
        m_fLoadTransferTime = 5.0f;
    if (!(m_fUnloadTransferTime > 0.0f))
        m_fUnloadTransferTime = 5.0f;
    if (!(m_fDepartureTime >= 0.0f))
        m_fDepartureTime = 30.0f;
    m_nTripForm = m_nForm;
    // The layout cursor is not in the record; ArrangeLoad builds it again from the loads aboard.
    m_bArrangeKnown = false;
    ForgetStations();
}

// ---- Properties and type defaults ----

void CGLTraverser2::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    // The base's entries go first, so the groups added below do not stand beside others of the
    // same name. The names are lookup keys and must be spelled as the base spells them.
    for (const char* psz : {"Dimention", "BarCode", "Speed"})
        RemovePropertyByName(list, psz);
    using S = CGLTraverser;
    if (CGLElementParamPropertyGroup* pGroup = AddPropertyGroup(list, "Dimention"))
    {
        CPropertyList& g = pGroup->GetChildren();
        AddLengthProperty(g, "Length", &S::GetTraverserLength, &S::SetTraverserLength);
        AddLengthProperty(g, "Height", &S::GetTraverserHeight, &S::SetTraverserHeight);
        AddLengthProperty(g, "Width", &S::GetTraverserWidth, &S::SetTraverserWidth);
        AddLengthProperty(g, "BarDiameter", &S::GetTraverserBarDiameter,
                          &S::SetTraverserBarDiameter);
    }
    if (CGLElementParamPropertyGroup* pGroup = AddPropertyGroup(list, "Platform"))
    {
        CPropertyList& g = pGroup->GetChildren();
        AddLengthProperty(g, "Length", &S::GetTraverserPlatformLength,
                          &S::SetTraverserPlatformLength);
        AddLengthProperty(g, "Height", &S::GetTraverserPlatformHeight,
                          &S::SetTraverserPlatformHeight);
        AddLengthProperty(g, "Width", &S::GetTraverserPlatformWidth, &S::SetTraverserPlatformWidth);
    }
    // Edits the speed of the profile chosen by m_nProfileIndex, in the column set of the empty
    // car.
    AddSpeedProperty(list, "Speed", &S::GetSpeedValue, &S::SetSpeedValue, "Color3");
}

// The key names must match those in ReadProfileDefaults, or a saved default would not be found
// again.
void CGLTraverser2::WriteProfileDefaults(const std::string& strSection, const std::string& strFile)
{
    WriteProfileSpeed(strSection, strFile, "TraverserSpeed", GetSpeedValue());
    WriteProfileFloat(strSection, strFile, "TraverserPlatformLength", m_fTraverserPlatformLength);
    WriteProfileFloat(strSection, strFile, "TraverserPlatformHeight", m_fTraverserPlatformHeight);
    WriteProfileFloat(strSection, strFile, "TraverserPlatformWidth", m_fTraverserPlatformWidth);
    WriteProfileFloat(strSection, strFile, "TraverserLength", m_fTraverserLength);
    WriteProfileFloat(strSection, strFile, "TraverserHeight", m_fTraverserHeight);
    WriteProfileFloat(strSection, strFile, "TraverserWidth", m_fTraverserWidth);
    WriteProfileFloat(strSection, strFile, "TraverserBarDiameter", m_fTraverserBarDiameter);
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileColor2(strSection, strFile, this);
    WriteProfileColor3(strSection, strFile, this);
    WriteProfileForm(strSection, strFile, "Form_1", m_nForm);
}

void CGLTraverser2::ReadProfileDefaults(const std::string& strSection, const std::string& strFile)
{
    using S = CGLTraverser;
    using E = CGLElement;
    const std::string& s = strSection;
    const std::string& f = strFile;
    // The values go through the setters, so a rule added to a setter later also holds for
    // defaults.
    SyncProfileSpeed(s, f, "TraverserSpeed", this, &S::GetSpeedValue, &S::SetSpeedValue);
    SyncProfileFloat(s, f, "TraverserPlatformLength", this, &S::GetTraverserPlatformLength,
                     &S::SetTraverserPlatformLength);
    SyncProfileFloat(s, f, "TraverserPlatformHeight", this, &S::GetTraverserPlatformHeight,
                     &S::SetTraverserPlatformHeight);
    SyncProfileFloat(s, f, "TraverserPlatformWidth", this, &S::GetTraverserPlatformWidth,
                     &S::SetTraverserPlatformWidth);
    SyncProfileFloat(s, f, "TraverserLength", this, &S::GetTraverserLength, &S::SetTraverserLength);
    SyncProfileFloat(s, f, "TraverserHeight", this, &S::GetTraverserHeight, &S::SetTraverserHeight);
    SyncProfileFloat(s, f, "TraverserWidth", this, &S::GetTraverserWidth, &S::SetTraverserWidth);
    SyncProfileFloat(s, f, "TraverserBarDiameter", this, &S::GetTraverserBarDiameter,
                     &S::SetTraverserBarDiameter);
    SyncProfileColor1(s, f, this);
    SyncProfileColor2(s, f, this);
    SyncProfileColor3(s, f, this);
    SyncProfileForm(s, f, "Form_1", this, &E::GetForm, &E::SetForm);
}

void CGLTraverser2::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, TRAVERSER2_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfileDefaults(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfileDefaults(s, f); });
}

// ---- Drawing ----

void CGLTraverser2::DrawAttachedObjects(CQoremuView* pView) const
{
    for (CGLElement* p : m_AttachedObjects)
    {
        glPushMatrix();
        glTranslated(-m_fTraverserWidth / 2.0, 0.0, 0.0);
        p->Draw(pView);
        glPopMatrix();
    }
}

void CGLTraverser2::DrawCarLoads(CQoremuView* pView) const
{
    // This shift is not undone here: the loads stand on the car's top, and the caller must pop the
    // matrix afterwards. Draw calls this last inside the car's frame for that reason.
    glTranslated(0.0, m_fTraverserHeight, 0.0);
    for (CGLElement* p : m_WorkList)
        if (p != nullptr)
            p->Draw(pView);
    if (m_pHeldObject1 != nullptr)
    {
        glPushMatrix();
        // The transfer position is the offset across the track, so the held load is seen sliding
        // between car and station.
        glTranslated(0.0, 0.0, m_fTransferPosition);
        m_pHeldObject1->Draw(pView);
        glPopMatrix();
    }
}

void CGLTraverser2::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    // The body and what the car carries follow their own answers: a car whose body waits for
    // the translucent pass still shows its loads in the opaque one, and that pass draws the body
    // alone.
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        const double L = m_fTraverserPlatformLength, H = m_fTraverserPlatformHeight;
        const double D = m_fTraverserBarDiameter, W = m_fTraverserPlatformWidth;
        Traverser2PaintElement(this, m_fColor1R, m_fColor1G, m_fColor1B);
        glPushMatrix();
        if (m_nForm == 1)
        {
            // The shaft: two columns, each the platform height deep, standing the car's length
            // apart (a single box moved by half the offset would leave the car beside one column).
            glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
            // With the default sizes the middles stand 0.1 + 1.1 = 1.2 apart, at -0.6 and 0.6.
            // Columns 0.1 deep then leave exactly the car's length of 1.1 between them.
            const double dGap = H + m_fTraverserLength;
            for (const double z : {-dGap / 2.0, dGap / 2.0})
            {
                glPushMatrix();
                glTranslated(0.0, 0.0, z);
                DrawBoxOnBase(D, L, H, 1);
                glPopMatrix();
            }
        }
        else
        {
            // The track: two rails either side of the car's line (a single box moved by half the
            // offset would leave the car running beside one rail).
            glTranslated(L / 2.0, 0.0, 0.0);
            for (const double z : {-W / 2.0, W / 2.0})
            {
                glPushMatrix();
                glTranslated(0.0, 0.0, z);
                DrawBoxOnBase(L, H, D, 1);
                glPopMatrix();
            }
        }
        glPopMatrix();
    }
    if (bShape || bChildren)
    {
        glPushMatrix();
        // The horizontal car stands on the floor between its rails.
        if (m_nForm == 1)
            glTranslated(0.0, m_fCarPosition, 0.0);
        else
            glTranslated(m_fCarPosition, 0.0, 0.0);
        if (bChildren)
            DrawAttachedObjects(pView);
        if (bShape)
        {
            // The name is loaded again because drawing the attached objects may have loaded
            // theirs, and a pick on the body would then answer with one of them.
            glLoadName(static_cast<GLuint>(m_nId));
            Traverser2PaintElement(this, m_fColor2R, m_fColor2G, m_fColor2B);
            if (m_nForm == 1)
                DrawBoxOnBase(m_fTraverserLength, m_fTraverserHeight, m_fTraverserWidth, 1);
            else
                DrawCarBody(this, pView, 1, m_fTraverserLength, m_fTraverserHeight,
                            m_fTraverserWidth);
        }
        if (bChildren)
            DrawCarLoads(pView);
        glPopMatrix();
    }
    // Stations are drawn after the car's matrix is popped: they stand in the frame of the track
    // and do not travel with the car.
    if (bChildren)
        for (CGLElement* p : m_WorkList2)
            if (p != nullptr)
                p->Draw(pView);
    glPopMatrix();
}
