// The car track: construction, records, properties, type defaults, stations and the lists it
// keeps, the route nodes and the class registration.
#include "devices/vehicles/GLCarTrack.h"

#include "devices/RegisterAllClasses.h"
#include "devices/TurnedHandOver.h"
#include "devices/conveyors/ConveyerPorts.h"
#include "devices/vehicles/GLAGVcontroller.h"
#include "devices/vehicles/GLCar.h"
#include "devices/vehicles/GLCarTrackCurve.h"
#include "devices/vehicles/GLDecisionPointCarTrack.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "geometry/Vect3f.h"
#include "kernel/PathFinder.h"
#include "platform/Archive.h"
#include "platform/KeyState.h"

#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

// Keeps a straight track's car list, occupancy state and car count in step, and lets that state
// choose how the cars move. A change to the list either fires an input into the state machine or
// recounts the cars, and TransferStep then picks the mover that matches the state. The list is
// read front-most car first, so code that sets car positions directly has to sort it afterwards.
// Stations, undo places, world geometry, the archive and the type defaults work on the same
// members. Construction links the states, sets built-in values and then loads the type defaults
// over them.
IMPLEMENT_SERIAL(CGLCarTrackBase, CGLElement, 1)

namespace
{
// These numbers are written into archives and Serialize compares them with >=, so existing values
// must stay as they are. A new archived field takes the next higher number, and TRACK_VERSION
// moves up to it.
enum : int
{
    TRACK_V1 = 1,
    TRACK_V2_STATE = 2,   // + car count and occupancy state
    TRACK_V3_SPEED = 3,   // + obey-track-speed switch and track speed
    TRACK_V4_CALLS = 4,   // + queued calls
    TRACK_V5_CENTRED = 5, // PositionY is the centre line (older tracks were placed by an edge)
    TRACK_VERSION = TRACK_V5_CENTRED,
};
// Shared by LoadTrackTypeDefaults and ExchangeProfileDefaults: defaults written by one are found
// by the other only while both use this name.
const char* const TRACK_SECTION = "CarTrackBase";
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// The occupancy transitions: (from, input, to).
constexpr int kOccupancy[][3] = {
    {0, 0, 1}, {0, 1, 2}, {1, 0, 3}, {1, 1, 5}, {1, 2, 0}, {1, 3, 0}, {1, 4, 0}, {1, 6, 2},
    {2, 0, 5}, {2, 1, 4}, {2, 2, 0}, {2, 3, 0}, {2, 4, 0}, {2, 6, 1}, {3, 0, 3}, {3, 1, 5},
    {3, 2, 3}, {3, 3, 3}, {3, 4, 3}, {3, 5, 1}, {3, 6, 4}, {3, 7, 5}, {4, 0, 5}, {4, 1, 4},
    {4, 2, 4}, {4, 3, 4}, {4, 4, 4}, {4, 5, 2}, {4, 6, 3}, {4, 8, 5}, {5, 0, 5}, {5, 1, 5},
    {5, 2, 5}, {5, 3, 5}, {5, 4, 5}, {5, 9, 3}, {5, 10, 4}};
} // namespace

CGLCarTrackBase* AsCarTrack(CGLElement* pElement)
{
    return CachedCast<CGLCarTrackBase>(pElement);
}

void RegisterCarTrackClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLCarTrackBase>();
    reg.Add<CGLLeftCurveCarTrackBase>();
    reg.Add<CGLRightCurveCarTrackBase>();
    reg.Add<CGLDecisionPointCarTrack>();
    reg.Add<CGLDecisionPointCarTrack3>();
    reg.Add<CGLLeftDecisionPointCarTrack>();
    reg.Add<CGLRightDecisionPointCarTrack>();
    reg.Add<CGLCar>();
    reg.Add<CGLAGVcontroller>();
}

CGLCarTrackBase::CGLCarTrackBase()
{
    // The transitions must be linked before the first Fire: a state without them lists no input,
    // and FireMachine would ignore every car added.
    BuildOccupancyStates(m_States);
    // Has to come before the defaults are loaded, otherwise the built-in length of 2.0 and the
    // other start values would overwrite them.
    CGLCarTrackBase::InitializeElement();
    // Here rather than in the named constructor: a track the document makes by its class name
    // comes through this one and takes the type defaults too.
    LoadTypeDefaults(this);
}

// Numbers the states by their index, then links them from the table. The links are pointers into
// the array passed in, so each machine needs an array of its own that lives as long as the machine
// is used.
void CGLCarTrackBase::BuildOccupancyStates(CStateNode* pStates)
{
    for (int i = 0; i < OCC_STATE_COUNT; ++i)
        pStates[i].m_nStateNumber = i;
    // A row is (from, input, to). For example {3, 5, 1} takes an all-forward track to one-forward
    // when IN_ONE_LEFT arrives. A pair with no row stays unlinked, which FireMachine treats as "no
    // change".
    for (const auto& t : kOccupancy)
        pStates[t[0]].SetTransition(t[1], &pStates[t[2]]);
}

// Delegates first, so the type defaults are already in place when position, name, number and
// document are set. Until the body runs the document is null.
CGLCarTrackBase::CGLCarTrackBase(float x, float z, float y, const std::string& strName, int nNumber,
                                 CElementDocServices* pDocument)
    : CGLCarTrackBase()
{
    SetPosition(x, z, y);
    m_strName = strName;
    m_nId = nNumber;
    m_pDocument = pDocument;
}

CGLCarTrackBase::~CGLCarTrackBase()
{
    // Without a document, or with one that is closing, the held elements are left alone and the
    // pointers simply go with the track.
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    // The cars, the stations and the load slot go with the track.
    const CElementList cars = m_WorkList;
    // The list is copied and emptied before the removals, so a removal that calls back into this
    // track finds no car to erase, and the loop runs over a list nobody else changes.
    m_WorkList.clear();
    for (CGLElement* p : cars)
        m_pDocument->RemoveElement(p, 1);
    // Each slot is cleared before its element is removed, for the same reason as the car list: a
    // callback must not meet a pointer to something half gone.
    for (CGLElement** pp : {&m_pInStation, &m_pOutStation, &m_pHeldObject1})
        if (CGLElement* p = *pp)
        {
            *pp = nullptr;
            m_pDocument->RemoveElement(p, 1);
        }
}

CGLElement* CGLCarTrackBase::Create()
{
    std::string strName;
    const int n = NewCopyNumber("CARTRACK_BASE_", strName);
    if (n == 0)
        return nullptr;
    // The copy has no document yet. One must be assigned before the track holds anything its
    // destructor is to remove.
    return new CGLCarTrackBase(0.0f, 0.0f, 0.0f, strName, n, nullptr);
}

// Resets values and pointers only: the station pointers are dropped without removing the stations,
// and the car list and the queued calls are not touched.
void CGLCarTrackBase::InitializeElement()
{
    m_fLength = 2.0f;
    m_fWidth = 0.05f;
    m_fHeight = 0.05f;
    SetColor1(0.8f, 0.8f, 0.1f);
    m_pInStation = m_pOutStation = nullptr;
    m_nCarCount = 0;
    m_pState = &m_States[OCC_EMPTY];
    m_fTrackSpeed = 1.0f;
    m_bObeyTrackSpeed = 0;
    m_fSpareFloat = 2.0f;
    m_nTrackVersion = TRACK_VERSION;
}

// ---- Occupancy ----

void CGLCarTrackBase::FireMachine(CStateNode*& pState, int& nCount, int nInput)
{
    // Tested before the count is changed, so an ignored input leaves both alone. An empty track
    // that gets IN_REAR_REMOVED keeps count 0 instead of falling to -1.
    if (pState->GetTransitions().Find(nInput) == nullptr)
        return; // an input the state does not list changes nothing
    // The removal test is a range, so IN_REAR_REMOVED, IN_FRONT_REMOVED and IN_MIDDLE_REMOVED must
    // stay consecutive (2 to 4). The other inputs change directions or report that one car is
    // left, and do not count.
    if (nInput == IN_FORWARD_ADDED || nInput == IN_BACKWARD_ADDED)
        ++nCount;
    else if (nInput >= IN_REAR_REMOVED && nInput <= IN_MIDDLE_REMOVED)
        --nCount;
    pState = pState->Fire(nInput, this);
}

// Derives the state from the list alone: three cars with two forward give OCC_MIXED, three forward
// give OCC_ALL_FORWARD, and a single car gets a state of its own by direction. The car count is
// not updated here; PlaceCar and RemoveCar adjust it themselves, RecomputeOccupancy sets it from
// the list.
void CGLCarTrackBase::SetStateFromCars()
{
    int nForward = 0;
    for (CGLElement* p : m_WorkList)
        nForward += static_cast<CGLCar*>(p)->IsForward();
    const int n = static_cast<int>(m_WorkList.size());
    int nState = OCC_EMPTY;
    if (n == 1)
        nState = nForward == 1 ? OCC_ONE_FORWARD : OCC_ONE_BACKWARD;
    else if (n > 1)
        nState = nForward == n ? OCC_ALL_FORWARD : nForward == 0 ? OCC_ALL_BACKWARD : OCC_MIXED;
    m_pState = &m_States[nState];
}

void CGLCarTrackBase::RecomputeOccupancy()
{
    SetStateFromCars();
    m_nCarCount = static_cast<int>(m_WorkList.size());
}

// Cars at X 0.4, 1.8 and 1.2 end up as 1.8, 1.2, 0.4. Cars at equal X keep their order because the
// sort is stable. OnElementDeleted depends on this order when it tells the front car from the rear
// one.
void CGLCarTrackBase::SortCarsByPosition()
{
    std::stable_sort(m_WorkList.begin(), m_WorkList.end(),
                     [](const CGLElement* a, const CGLElement* b)
                     { return a->GetLocalX() > b->GetLocalX(); });
}

// Compares pointers without touching the object, so any element may be asked about, car or not.
bool CGLCarTrackBase::HoldsCar(const CGLElement* pCar) const
{
    return std::find(m_WorkList.begin(), m_WorkList.end(), pCar) != m_WorkList.end();
}

int CGLCarTrackBase::GetCarLane(CGLCar* pCar) const
{
    return HoldsCar(pCar) ? 0 : -1;
}

int CGLCarTrackBase::PlaceCar(CGLElement* pElement)
{
    auto* pCar = dynamic_cast<CGLCar*>(pElement);
    if (pCar == nullptr)
        return 0;
    pCar->SetForward();
    if (m_WorkList.empty())
    {
        OnCarEntered(pCar, 0.0f);
        m_WorkList.push_back(pCar);
        // Fire raises the count itself, so there is no increment here, unlike on the occupied
        // track below. It relies on the state being OCC_EMPTY whenever the list is empty: from
        // OCC_ONE_FORWARD the same input would lead to OCC_ALL_FORWARD.
        Fire(IN_FORWARD_ADDED);
        return 1;
    }
    if (pCar->GetLocalX() < m_WorkList.back()->GetLocalX())
        return 0;
    OnCarEntered(pCar, 0.0f);
    // The caller moves it to its home X and sorts the list (SortCarsByPosition).
    m_WorkList.push_back(pCar);
    ++m_nCarCount;
    SetStateFromCars();
    return 1;
}

// Takes the car off the list without deleting it and recounts instead of firing, so it needs no
// knowledge of which place the car had. Returns 0 and changes nothing for a car that is not on the
// main list.
int CGLCarTrackBase::RemoveCar(CGLElement* pCar)
{
    auto it = std::find(m_WorkList.begin(), m_WorkList.end(), pCar);
    if (it == m_WorkList.end())
        return 0;
    m_WorkList.erase(it);
    --m_nCarCount;
    SetStateFromCars();
    return 1;
}

int CGLCarTrackBase::RestoreCarLane(CGLCar* /*pCar*/, int /*nLane*/)
{
    return 1; // one lane only
}

// Calls queued in the last run are dropped, while cars still on the list stay and the state and
// count are rebuilt from them.
int CGLCarTrackBase::ResetForRun()
{
    m_listCalls.clear();
    RecomputeOccupancy();
    return 1;
}

int CGLCarTrackBase::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (!CGLElement::TransferStep(fDt, nFlag, pOrigin))
        return 0;
    // The state is read once per call, so a state change caused by a mover picks a different mover
    // only in the next call. An empty track falls to the default and does nothing.
    switch (m_pState->m_nStateNumber)
    {
    case OCC_ONE_FORWARD:
        StepOneForward(fDt);
        break;
    case OCC_ONE_BACKWARD:
        StepOneBackward(fDt);
        break;
    case OCC_ALL_FORWARD:
        StepAllForward(fDt);
        break;
    case OCC_ALL_BACKWARD:
        StepAllBackward(fDt);
        break;
    case OCC_MIXED:
        StepMixed(fDt);
        break;
    default:
        break;
    }
    return 0;
}

// ---- Stations and calls ----

CGLElement* CGLCarTrackBase::FindStation(const std::string& strName)
{
    // The in-station is asked first and wins should both stations carry the same name.
    if (m_pInStation && m_pInStation->m_strName == strName)
        return m_pInStation;
    if (m_pOutStation && m_pOutStation->m_strName == strName)
        return m_pOutStation;
    return nullptr;
}

// Takes a station only into a free slot and answers 0 otherwise; an attached station is never
// replaced here. InsertChildAt, by contrast, sets the slot directly.
int CGLCarTrackBase::AttachOutStation(CGLElement* pStation)
{
    if (m_pOutStation != nullptr || pStation == nullptr)
        return 0;
    // An output section keeps no link of its own back to a track, so there is none to clear.
    m_pOutStation = pStation;
    return 1;
}

int CGLCarTrackBase::AttachInStation(CGLElement* pStation)
{
    if (m_pInStation != nullptr || pStation == nullptr)
        return 0;
    m_pInStation = pStation;
    return 1;
}

CGLAGVcontroller* CGLCarTrackBase::FindDispatcher()
{
    return m_pInStation ? FindLinkedDispatcher(m_pInStation, 1) : nullptr;
}

// The list runs front to rear, so with several arrived cars the front-most one is answered.
CGLCar* CGLCarTrackBase::GetWaitingCar() const
{
    // Only cars wait: a compact sorter's items on the same list are trays.
    for (CGLElement* p : m_WorkList)
        if (CGLCar* pCar = CachedCast<CGLCar>(p); pCar != nullptr && pCar->IsArrived())
            return pCar;
    return nullptr;
}

const std::string& CGLCarTrackBase::GetDestination()
{
    // Static because a reference is returned: the string has to outlive the call when no car is
    // waiting.
    static const std::string s_strNone;
    CGLCar* pCar = GetWaitingCar();
    return pCar ? pCar->m_strDestination : s_strNone;
}

int CGLCarTrackBase::AddBoxFrom(CGLElement* pLoad, CGLElement* /*pSource*/)
{
    CGLCar* pCar = GetWaitingCar();
    if (pCar == nullptr || pLoad == nullptr)
        return 0;
    // The difference is the load's turn as seen from the car. A load at 90 degrees on a car
    // heading 90 arrives with 0, on a car heading 0 with 90.
    return AddBoxTurned(pCar, pLoad, pLoad->m_fRotationZ - GetCarHeading(pCar));
}

int CGLCarTrackBase::SetCarStopAt(CGLCar* pCar, CGLElement* pStation)
{
    if (pStation == nullptr)
        return 0;
    // An occupied out-station is refused, and the car's stop is left as it was. The caller has to
    // check the answer.
    if (pStation == m_pOutStation && m_pOutStation->IsOccupied())
        return 0;
    // Asked as a car enters, in the step: the class is looked up by name once, when registered.
    static const CRuntimeClass* s_pInput = nullptr;
    // A failed lookup leaves the pointer null, so the next call tries again; until the class is
    // found the input section test below is skipped.
    if (s_pInput == nullptr)
        s_pInput = CRuntimeRegistry::Global().Find("CGLInputSection");
    const CRuntimeClass* pInput = s_pInput;
    // Of the input sections, only this track's own in-station is accepted, since the stop is
    // stored as an X on this track.
    if (pInput && pStation->IsKindOf(pInput) && pStation != m_pInStation)
        return 0;
    pCar->SetStopPosition(static_cast<float>(GetStationPosition(pStation)));
    pCar->SetStopOnTrack(1);
    return 1;
}

double CGLCarTrackBase::GetStationPosition(const CGLElement* pStation)
{
    return pStation->GetLocalX();
}

// ---- Positions ----

double CGLCarTrackBase::GetCarPosition(CGLCar* pCar)
{
    return pCar->GetLocalX();
}

double CGLCarTrackBase::GetLaneLength(int /*nLane*/)
{
    return m_fLength;
}

float CGLCarTrackBase::GetCarHeading(CGLCar* pCar)
{
    // A car with RotationZ 90 points along the track, hence the 90 taken off: on a track turned by
    // 30 it heads 90 + 30 - 90 = 30. The result is not brought into 0 to 360; car 0 on track 0
    // gives -90.
    return pCar->m_fRotationZ + m_fRotationZ - 90.0f;
}

float CGLCarTrackBase::GetTilt()
{
    return m_fRotationY;
}

// Positive angles turn toward smaller Y: a track of length 2 starting at (1, 3) with angle 90 ends
// at (1, 1). Without an angle the end point equals the start. Both output pointers must be valid.
void CGLCarTrackBase::PlaceAtEndOf(bool bHasAngle, float fAngle, float* pEndX, float* pEndY,
                                   float fStartX, float fStartY)
{
    const double a = fAngle * kDegToRad;
    *pEndX = bHasAngle ? fStartX + static_cast<float>(m_fLength * std::cos(a)) : fStartX;
    *pEndY = bHasAngle ? fStartY - static_cast<float>(m_fLength * std::sin(a)) : fStartY;
    // The end point is already written at this point, so a caller laying out a chain gets it even
    // from a track that may not be moved.
    if (HasBit(ELEMENT_FLAG_NO_MOVE))
        return;
    SetLocalX(fStartX);
    m_fPositionY = fStartY;
    SetRotationZ(fAngle);
}

void CGLCarTrackBase::TrackPointToWorld(float x, float y, float fHeight, float* pX, float* pZ,
                                        float* pY)
{
    // A track in a group is drawn in the group's frame, and so are its ends and the cars on it.
    if (IsAttached() && GetAttachedTo() != nullptr)
    {
        // The middle component of a CVect3f is the height, so p.y goes to *pZ and p.z to *pY.
        // Swapping them would exchange height and sideways position.
        CVect3f p(x, fHeight, y);
        LocalToWorld(p);
        *pX = static_cast<float>(p.x);
        *pZ = static_cast<float>(p.y);
        *pY = static_cast<float>(p.z);
        return;
    }
    // Same turning sense as PlaceAtEndOf: at rotation 90 the point (2, 0) lands 2 below the
    // track's Y, and (0, 1) lands 1 beyond its X. Only RotationZ enters; the height is simply
    // added.
    const double r = m_fRotationZ * kDegToRad;
    *pX = GetLocalX() + static_cast<float>(x * std::cos(r) + y * std::sin(r));
    *pZ = m_fPositionZ + fHeight;
    *pY = m_fPositionY + static_cast<float>(-x * std::sin(r) + y * std::cos(r));
}

// For a car on the main list the incoming point is overwritten with the car's own world position,
// so it serves as output only. Other children go to the element's own conversion.
int CGLCarTrackBase::LocalToWorldFrom(CVect3f& point, CGLElement* pChild)
{
    if (pChild == nullptr || !HoldsCar(pChild))
        return CGLElement::LocalToWorldFrom(point, pChild);
    float x = 0.0f, z = 0.0f, y = 0.0f;
    TrackPointToWorld(pChild->GetLocalX(), pChild->m_fPositionY, pChild->m_fPositionZ, &x, &z, &y);
    point = CVect3f(x, z, y);
    return 1;
}

void CGLCarTrackBase::GetPositionAsDouble(CGLElement* pHeld, double* pX, double* pZ, double* pY)
{
    if (pHeld == nullptr)
    {
        CGLElement::GetPositionAsDouble(nullptr, pX, pZ, pY);
        return;
    }
    float x = 0.0f, z = 0.0f, y = 0.0f;
    auto* pCar = CachedCast<CGLCar>(pHeld);
    // Cars go through the virtual LocalToWorldFrom, so a track class that overrides it also
    // decides where its cars are reported. Other held elements use their own X and Y in the
    // straight frame.
    if (pCar != nullptr && GetCarLane(pCar) >= 0)
    {
        CVect3f p(0.0f, 0.0f, 0.0f);
        LocalToWorldFrom(p, pCar);
        x = p.x;
        z = p.y;
        y = p.z;
    }
    else
        TrackPointToWorld(pHeld->GetLocalX(), pHeld->m_fPositionY, pHeld->m_fPositionZ, &x, &z, &y);
    if (pX)
        *pX = x;
    if (pZ)
        *pZ = z;
    if (pY)
        *pY = y;
}

int CGLCarTrackBase::GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    return WritePortPose(true, m_fLength, m_fHeight, 0.0f, 0.0f, pX, pZ, pY, pTurn);
}

int CGLCarTrackBase::GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    return WritePortPose(true, 0.0f, m_fHeight, 0.0f, 180.0f, pX, pZ, pY, pTurn);
}

namespace
{
// A point of the element's frame (x, height, y) in the world, into the three outputs.
void PutWorldPoint(CGLElement* pElement, float x, float fHeight, float y, float* pX, float* pZ,
                   float* pY)
{
    CVect3f p(x, fHeight, y);
    pElement->LocalToWorld(p);
    if (pX)
        *pX = static_cast<float>(p.x);
    if (pZ)
        *pZ = static_cast<float>(p.y);
    if (pY)
        *pY = static_cast<float>(p.z);
}
} // namespace

// Builds on the virtual outlet, so a class that changes its port moves its output point with it.
// Only n = 0 exists; for any other number the outputs stay unwritten.
int CGLCarTrackBase::GetPosition(int n, float* pX, float* pZ, float* pY)
{
    float x = 0.0f, z = 0.0f, y = 0.0f;
    if (n != 0 || !GetOutletGeometry(&x, &z, &y, nullptr))
        return 0;
    PutWorldPoint(this, x, z, y, pX, pZ, pY);
    return 1;
}

int CGLCarTrackBase::GetEndPosition(int nKind, float* pX, float* pZ, float* pY)
{
    float x = 0.0f, z = 0.0f, y = 0.0f;
    if (nKind != 0 || !GetInletGeometry(&x, &z, &y, nullptr))
        return 0;
    PutWorldPoint(this, x, z, y, pX, pZ, pY);
    return 1;
}

bool CGLCarTrackBase::GetConnectionCounts2(int* pInlets, int* pOutlets)
{
    if (pInlets)
        *pInlets = 0;
    if (pOutlets)
        *pOutlets = 0;
    return true;
}

// Gives the lower or upper limit of a dimension. Some limits follow the current size: with length
// 2, kind 2 runs from 0.05 to 2, and it changes when the track is resized.
float CGLCarTrackBase::GetDimensionOffset(int nKind, int bUpper)
{
    switch (nKind)
    {
    case 1:
    case 9:
        return bUpper ? 50.0f : m_fWidth;
    case 2:
        return bUpper ? m_fLength : 0.05f;
    case 3:
        return bUpper ? 10.0f : 0.05f;
    case 10:
        return bUpper ? 180.0f : 10.0f;
    default:
        return CGLElement::GetDimensionOffset(nKind, bUpper);
    }
}

// ---- Lists and deletion ----

void CGLCarTrackBase::DeleteHeldObjects()
{
    CGLElement::DeleteHeldObjects();
    for (CGLElement* p : {m_pInStation, m_pOutStation})
        SelectHeldForDeletion(p);
}

// Keeps list, state and count right when a car disappears, and drops station pointers to the
// deleted element. The deleted element is only compared by address here; the base class is told
// last.
void CGLCarTrackBase::OnElementDeleted(CGLElement* pGone)
{
    auto it = std::find(m_WorkList.begin(), m_WorkList.end(), pGone);
    if (it != m_WorkList.end())
    {
        // The machine cannot answer this case: its removal inputs leave OCC_MIXED as it is, since
        // they do not say which way the lost car faced. So the remaining cars are counted.
        // Forward, backward, forward without the middle car gives 2 of 2 forward, hence
        // OCC_ALL_FORWARD. If both directions remain, the state stays.
        if (m_pState->m_nStateNumber == OCC_MIXED)
        {
            m_WorkList.erase(it);
            --m_nCarCount;
            int nForward = 0;
            for (CGLElement* p : m_WorkList)
                nForward += static_cast<CGLCar*>(p)->IsForward();
            const int n = static_cast<int>(m_WorkList.size());
            if (nForward == n)
                m_pState = &m_States[OCC_ALL_FORWARD];
            else if (nForward == 0)
                m_pState = &m_States[OCC_ALL_BACKWARD];
        }
        else
        {
            // Worked out before the erase, which invalidates the iterator. The rear is tested
            // first, so a lone car, both front and rear, counts as the rear one.
            const int nInput = it + 1 == m_WorkList.end() ? IN_REAR_REMOVED
                               : it == m_WorkList.begin() ? IN_FRONT_REMOVED
                                                          : IN_MIDDLE_REMOVED;
            m_WorkList.erase(it);
            Fire(nInput);
        }
        // Turns "all forward" or "all backward" with one car into the matching single-car state;
        // the other states do not list this input and ignore it. It also finishes the mixed case
        // above, where two cars shrink to one.
        if (m_WorkList.size() == 1)
            Fire(IN_ONE_LEFT);
        // Empty whatever the state: a Mixed track left as AllForward with no car would keep the
        // next lone car from ever turning at an end.
        if (m_WorkList.empty())
            m_pState = &m_States[OCC_EMPTY];
    }
    if (pGone == m_pInStation)
        m_pInStation = nullptr;
    if (pGone == m_pOutStation)
        m_pOutStation = nullptr;
    CGLElement::OnElementDeleted(pGone);
}

int CGLCarTrackBase::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    int nKind = -1;
    int nIndex = 0;
    auto* pCar = dynamic_cast<CGLCar*>(pChild);
    // A car on a side lane of a decision point has a place of its own: the element's numbering
    // would give the second lane the in-station's place, and the first lane none.
    if (const int nLane = pCar ? GetCarLane(pCar) : -1; nLane > 0)
        if (CElementList* pLane = CarLaneList(nLane))
        {
            // InsertChildAt undoes this sum: a car on side lane 2 gets kind 16 + 2 = 18, and 18 -
            // 16 finds lane 2 again.
            nKind = PLACE_SIDE_LANE + nLane;
            nIndex =
                static_cast<int>(std::find(pLane->begin(), pLane->end(), pChild) - pLane->begin());
        }
    if (nKind < 0 && pChild != nullptr && pChild == m_pInStation)
        nKind = 1;
    else if (nKind < 0 && pChild != nullptr && pChild == m_pOutStation)
        nKind = 2;
    if (nKind < 0)
        return CGLElement::FindChildPlace(pChild, pKind, pIndex);
    return AnswerChildPlace(pKind, pIndex, nKind, nIndex);
}

int CGLCarTrackBase::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    if (nKind > PLACE_SIDE_LANE)
    {
        auto* pCar = dynamic_cast<CGLCar*>(pChild);
        CElementList* pLane = CarLaneList(nKind - PLACE_SIDE_LANE);
        // A car already on some lane is refused, otherwise it would be listed twice and counted
        // twice.
        if (pCar == nullptr || pLane == nullptr || GetCarLane(pCar) >= 0)
            return 0;
        // The lane may have changed since the index was taken: index 7 in a lane of 3 cars becomes
        // 3, which appends.
        const long n = std::clamp<long>(nIndex, 0, static_cast<long>(pLane->size()));
        pLane->insert(pLane->begin() + n, pCar);
        RecomputeOccupancy();
        return 1;
    }
    switch (nKind)
    {
    case 0:
    {
        const int bDone = CGLElement::InsertChildAt(pChild, 0, nIndex);
        // The base class inserts into the list without knowing of the occupancy, so state and
        // count are rebuilt here.
        RecomputeOccupancy();
        return bDone;
    }
    case 1:
        m_pInStation = pChild;
        return 1;
    case 2:
        m_pOutStation = pChild;
        return 1;
    default:
        return CGLElement::InsertChildAt(pChild, nKind, nIndex);
    }
}

// Both stations are checked against the document whichever element was passed in, after the base
// class has done its part. Without a document the pointers are kept.
void CGLCarTrackBase::RemoveFromLists(CGLElement* pElement)
{
    CGLElement::RemoveFromLists(pElement);
    if (m_pDocument == nullptr)
        return;
    for (CGLElement** pp : {&m_pInStation, &m_pOutStation})
        if (*pp && !m_pDocument->IsInElementList(*pp))
            *pp = nullptr;
}

// ---- Route nodes ----

bool CGLCarTrackBase::FindRouteStep(int nKind, CPathFinder& finder, CRouteNodeOwner* pElement,
                                    double dDistance, int /*nTag*/, CPathFinderNode*& pNode)
{
    return MakeNodeAlongLength(finder, pElement, m_fLength, dDistance, nKind, pNode);
}

bool CGLCarTrackBase::CanRouteThrough(CPathFinderNodeList& list)
{
    AddMiddleNode(this, list, m_fLength);
    return true;
}

// The lanes are ignored because a plain track has one, so a and c are both distances along that
// same lane.
bool CGLCarTrackBase::AddRouteSpan(CPathFinder& finder, double a, int /*nStartLane*/, double c,
                                   int /*nEndLane*/, CPathFinderNode*& pStart,
                                   CPathFinderNode*& pEnd)
{
    return CPathFinder::AddSpanNodes(finder, this, a, this, c, pStart, pEnd);
}

// ---- Archive ----

void CGLCarTrackBase::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // The order of the fields below is the archive format: a new field goes to the end, behind a
    // version test of its own.
    const int nVer = ar.SerializeVersion(TRACK_VERSION, "CGLCarTrackBase");
    ar.Field(m_fSpareFloat);
    if (ar.IsStoring())
        ar << m_pInStation << m_pOutStation;
    else
        ar >> m_pInStation >> m_pOutStation;
    ar.Field<std::int32_t>(nVer, TRACK_V2_STATE, m_nCarCount);
    // The state is archived by number, since m_pState points into this object's own array and
    // means nothing in another run.
    std::int32_t nState = m_pState->m_nStateNumber;
    ar.Field(nVer, TRACK_V2_STATE, nState);
    ar.Field<std::int32_t>(nVer, TRACK_V3_SPEED, m_bObeyTrackSpeed);
    ar.Field(nVer, TRACK_V3_SPEED, m_fTrackSpeed);
    if (nVer >= TRACK_V4_CALLS)
        ar.StringList(m_listCalls);
    if (ar.IsStoring())
        return;
    if (nVer >= TRACK_V2_STATE)
    {
        // A number outside the table is ignored and the state set earlier stays, so m_pState
        // cannot leave the array.
        if (nState >= 0 && nState < OCC_STATE_COUNT)
            m_pState = &m_States[nState];
    }
    else
    {
        // Version 1 holds no state, so it is guessed from the number of cars, taking them all as
        // forward: 0 gives empty, 1 one-forward, 4 all-forward.
        const std::size_t n = m_WorkList.size();
        m_pState = &m_States[n == 0 ? OCC_EMPTY : n == 1 ? OCC_ONE_FORWARD : OCC_ALL_FORWARD];
    }
    if (ar.m_pElementDocument != nullptr)
        m_pDocument = ar.m_pElementDocument;
    // Moves the stored edge to the centre line: a width of 0.05 shifts Y by 0.025. Storing has
    // returned before this, so saving never shifts the track.
    if (nVer < TRACK_V5_CENTRED)
        m_fPositionY += m_fWidth / 2.0f;
}

// ---- Properties and type defaults ----

void CGLCarTrackBase::AddClassProperties(CPropertyList& list)
{
    using T = CGLCarTrackBase;
    CGLElement::AddClassProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    RemoveFormProperty(list);
    AddBoolProperty(list, "Arrow", &T::GetBodyShown, &T::SetBodyShown);
    AddBoolProperty(list, "TrackVisible", &T::GetArrowShown, &T::SetArrowShown);
    AddBoolProperty(list, "ObeyTrackSpeed", &T::GetObeyTrackSpeed, &T::SetObeyTrackSpeed);
    // Listed only while the switch is on, so the property list has to be built anew after
    // ObeyTrackSpeed changes.
    if (m_bObeyTrackSpeed)
        AddFloatProperty(list, "TrackSpeed", &T::GetTrackSpeed, &T::SetTrackSpeed);
}

void CGLCarTrackBase::GetStandardProperties(CPropertyList& list)
{
    using T = CGLCarTrackBase;
    BuildStandardProperties(list);
    // Must follow BuildStandardProperties, since only entries already in the list can be taken out
    // by name.
    for (const char* psz : {"Speed", "BarCode", "Form", "Color2", "Color3"})
        RemovePropertyByName(list, psz);
    AddBoolProperty(list, "Track", &T::GetBodyShown, &T::SetBodyShown);
    AddBoolProperty(list, "Arrow", &T::GetArrowShown, &T::SetArrowShown);
}

// The key names must match those in ReadProfile letter for letter, or a saved value is not found
// again. A new default needs a line in both.
void CGLCarTrackBase::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    WriteProfileFloat(strSection, strFile, "Length", m_fLength);
    WriteProfileFloat(strSection, strFile, "Height", m_fHeight);
    WriteProfileFloat(strSection, strFile, "Width", m_fWidth);
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileBool(strSection, strFile, "Arrow", m_nShowMark2 != 0);
}

void CGLCarTrackBase::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using T = CGLCarTrackBase;
    using E = CGLElement;
    E* pElement = this;
    SyncProfileFloat(strSection, strFile, "Length", pElement, &E::GetLength, &E::SetLength);
    SyncProfileFloat(strSection, strFile, "Height", pElement, &E::GetHeight, &E::SetHeight);
    SyncProfileFloat(strSection, strFile, "Width", pElement, &E::GetWidth, &E::SetWidth);
    SyncProfileColor1(strSection, strFile, this);
    SyncProfileBool(strSection, strFile, "Arrow", this, &T::SetArrowShown, true);
}

void CGLCarTrackBase::LoadTrackTypeDefaults()
{
    if (IsCtrlKeyHeld())
        return;
    // The class-qualified calls bypass overrides in derived tracks, so only the straight track's
    // keys are read here. The leading 0 asks for reading, not writing.
    ExchangeProfileSection(
        0, TRACK_SECTION,
        [this](const std::string& s, const std::string& f) { CGLCarTrackBase::WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { CGLCarTrackBase::ReadProfile(s, f); });
}

// Unlike LoadTrackTypeDefaults, this calls WriteProfile and ReadProfile virtually, so a derived
// track's own versions run, still under the same section name.
void CGLCarTrackBase::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, TRACK_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}

void CGLCarTrackBase::ShowContextMenu()
{
    TrackElementMenu(4, 434, this);
}
