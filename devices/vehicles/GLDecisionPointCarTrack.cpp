// The decision point of car tracks: construction, the forms' geometry, its lanes and their
// occupancy, records, properties, type defaults, editing aids and the route nodes of the
// junction.
#include "devices/vehicles/GLDecisionPointCarTrack.h"

#include "devices/TurnedHandOver.h"
#include "devices/conveyors/ConveyerPorts.h"
#include "devices/vehicles/GLCar.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "geometry/Vect3f.h"
#include "kernel/Constants.h"
#include "kernel/PathFinder.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Safeguards.h"

// Extends the car track by a junction with up to three lanes: lane 0 runs to the next device,
// lanes 1 and 2 are branches, and lane 2 takes placed cars only in the three-way form. Each lane
// has its own car list, but both branches share one occupancy state and count beside those of lane
// 0, so a changed list needs its state set as well. X counts from the junction on lane 1 and from
// the entry on lanes 0 and 2. The arc lengths follow from angles and radii, and lane ends, car
// poses and route nodes are built on them.
IMPLEMENT_SERIAL(CGLDecisionPointCarTrack, CGLCarTrackBase, 1)
IMPLEMENT_SERIAL(CGLDecisionPointCarTrack3, CGLDecisionPointCarTrack, 1)
IMPLEMENT_SERIAL(CGLLeftDecisionPointCarTrack, CGLDecisionPointCarTrack, 1)
IMPLEMENT_SERIAL(CGLRightDecisionPointCarTrack, CGLDecisionPointCarTrack, 1)

namespace
{
constexpr double kDecisionPointCarTrackDegToRad = std::numbers::pi / 180.0;
enum : int
{
    DECISION_V1 = 1,
    DECISION_V2 = 2, // the old block went away; the arc lengths are kept
    DECISION_VERSION = DECISION_V2,
    // + the cars of the branch lane, lost before (the element keeps lanes 0, 2): written only
    // by a piece with a car there, so that every other record is version 2.
    DECISION_V3_BRANCH_CARS = 3,
};
constexpr int kBranchStateBase = 6; // branch states are archived as 6 to 11

// The angle is in degrees. Radius 1 and 90 degrees give about 1.571.
double ArcLength(float fRadius, float fAngle)
{
    return std::numbers::pi * fRadius * fAngle / 180.0;
}

// The node comes from new and is not deleted here. The callers make it only after their last
// failing check and then put it on the finder's list, so no early return loses one.
CPathFinderNode* NewRouteNode(CRouteNodeOwner* pElement, int nKind)
{
    auto* pNode = new CPathFinderNode;
    pNode->m_pElement = pElement;
    pNode->m_nKind = nKind;
    return pNode;
}
} // namespace

CGLDecisionPointCarTrack::CGLDecisionPointCarTrack()
{
    // The states must exist before InitializeElement, which points m_pBranchState at one of them.
    BuildOccupancyStates(m_BranchStates);
    CGLDecisionPointCarTrack::InitializeElement();
    // A piece the document makes by its class name takes its form's type defaults too.
    LoadTypeDefaults(this);
}

CGLDecisionPointCarTrack::CGLDecisionPointCarTrack(float x, float z, float y,
                                                   const std::string& strName, int nNumber,
                                                   CElementDocServices* pDocument)
    : CGLCarTrackBase(x, z, y, strName, nNumber, pDocument)
{
    BuildOccupancyStates(m_BranchStates);
    // The form has to be set before the defaults are loaded, since it decides which profile
    // section and which keys are read.
    m_nRightLeft = FORM_Y;
    CGLDecisionPointCarTrack::InitializeElement();
    LoadTypeDefaults(this);
}

CGLDecisionPointCarTrack::~CGLDecisionPointCarTrack()
{
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    // The track removes the cars of lane 0; those of the branches go with the piece too.
    for (CElementList* pLane : {&m_Lane1, &m_WorkList2})
    {
        // The lane is copied and cleared first, so that a removal reporting back to this piece
        // finds nothing left to erase and cannot disturb the loop.
        const CElementList cars = *pLane;
        pLane->clear();
        for (CGLElement* p : cars)
            m_pDocument->RemoveElement(p, 1);
    }
}

CGLElement* CGLDecisionPointCarTrack::Create()
{
    std::string strName;
    const int n = NewCopyNumber("DECISION_POINT_CARTRACK_", strName);
    // A number of 0 ends the copying before anything is built.
    if (n == 0)
        return nullptr;
    return new CGLDecisionPointCarTrack(0.0f, 0.0f, 0.0f, strName, n, nullptr);
}

void CGLDecisionPointCarTrack::InitializeElement()
{
    CGLCarTrackBase::InitializeElement();
    m_nDecisionVersion = DECISION_VERSION;
    m_pBranchState = &m_BranchStates[OCC_EMPTY];
    m_nBranchCarCount = 0;
    m_fAngle = m_fMainAngle = 90.0f;
    m_fRadius = m_fMainRadius = 1.0f;
    m_fBaseLength = 0.5f;
    m_fRoomLength = 0.05f; // the element's action time
    m_bLaneReported = m_bBranchReported = false;
    UpdateArcs();
}

// ---- Geometry ----

void CGLDecisionPointCarTrack::SetForm(int n)
{
    // An unknown form is ignored and the old one stays. Serialize is stricter and rejects the
    // whole record.
    if (n == FORM_RIGHT || n == FORM_LEFT || n == FORM_THREE_WAY || n == FORM_Y)
        m_nRightLeft = n;
}

// The arc lengths follow the angles and radii at once, so a run without views moves cars over
// the curves that are set.
void CGLDecisionPointCarTrack::UpdateArcs()
{
    m_fBranchArc = static_cast<float>(ArcLength(m_fRadius, m_fAngle));
    m_fMainArc = static_cast<float>(ArcLength(m_fMainRadius, m_fMainAngle));
}

void CGLDecisionPointCarTrack::SetAngle(float f)
{
    m_fAngle = f;
    UpdateArcs();
}

void CGLDecisionPointCarTrack::SetRadius(float f)
{
    m_fRadius = f;
    UpdateArcs();
}

void CGLDecisionPointCarTrack::SetMainAngle(float f)
{
    m_fMainAngle = f;
    UpdateArcs();
}

void CGLDecisionPointCarTrack::SetMainRadius(float f)
{
    m_fMainRadius = f;
    UpdateArcs();
}

double CGLDecisionPointCarTrack::GetJunctionDistance(int nLane) const
{
    return nLane >= 0 && nLane <= 2 ? Junction() : 0.0;
}

// The end in the lane's own X, the scale of GetLocalX: lane 1 starts at the junction and ends
// after its arc, while lane 2 includes the way to the junction. An unknown lane has length 0.
double CGLDecisionPointCarTrack::GetLaneEnd(int nLane) const
{
    switch (nLane)
    {
    case 0:
        return IsY() ? m_fBaseLength + m_fMainArc : m_fLength;
    case 1:
        return m_fBranchArc;
    case 2:
        return Junction() + m_fMainArc;
    default:
        return 0.0;
    }
}

// Brings all lanes to one scale, counted from the entry. With the junction at 0.5 and a branch arc
// of 1.57, lane 1 ends at 1.57 in its own X and at 2.07 here.
double CGLDecisionPointCarTrack::LaneFromEntry(int nLane) const
{
    return nLane == 1 ? Junction() + m_fBranchArc : GetLaneEnd(nLane);
}

// Must use the same scale as GetCarPosition, because LocateAlongRoute subtracts one from the other
// to get the way left on the lane.
double CGLDecisionPointCarTrack::GetLaneLength(int nLane)
{
    return LaneFromEntry(nLane);
}

// Any number other than 0 and 1 gives the exit of lane 2, so the lane must be checked beforehand.
CGLElement* CGLDecisionPointCarTrack::LaneExit(int nLane) const
{
    return nLane == 0 ? m_pNextDevice : nLane == 1 ? m_pBranchNextDevice : m_pBranchNextDevice2;
}

// Any number other than 1 and 2 gives lane 0, so the -1 of GetCarLane has to be caught before it
// is used here.
CElementList& CGLDecisionPointCarTrack::Lane(int nLane)
{
    return nLane == 1 ? m_Lane1 : nLane == 2 ? m_WorkList2 : m_WorkList;
}

const CElementList& CGLDecisionPointCarTrack::Lane(int nLane) const
{
    return nLane == 1 ? m_Lane1 : nLane == 2 ? m_WorkList2 : m_WorkList;
}

// Lane 1 is reported first if both branches hold cars. A result of 0 means no occupied branch, not
// lane 0.
int CGLDecisionPointCarTrack::OccupiedBranch()
{
    if (!m_Lane1.empty())
        return 1;
    return IsThreeWay() && !m_WorkList2.empty() ? 2 : 0;
}

// Works in the piece's own plane, x along the entry and y to the side. The curve's centre lies one
// radius beside the junction: with radius 1 and 90 degrees the outlet is 1 beyond the junction and
// 1 to the side.
void CGLDecisionPointCarTrack::OutletPoint(int n, double* pX, double* pY) const
{
    const double J = Junction();
    const double am = m_fMainAngle * kDecisionPointCarTrackDegToRad,
                 a = m_fAngle * kDecisionPointCarTrackDegToRad;
    const double Rm = m_fMainRadius, R = m_fRadius;
    switch (n)
    {
    case 0:
        *pX = IsY() ? J + Rm * std::sin(am) : m_fLength;
        *pY = IsY() ? -(Rm - Rm * std::cos(am)) : 0.0;
        break;
    case 1:
        *pX = J + R * std::sin(a);
        *pY = (BranchBendsLeft() ? -1.0 : 1.0) * (R - R * std::cos(a));
        break;
    default:
        *pX = J + Rm * std::sin(am);
        *pY = -(Rm - Rm * std::cos(am));
        break;
    }
}

bool CGLDecisionPointCarTrack::GetOutletPose(int n, float* pX, float* pZ, float* pY, float* pTurn)
{
    // Outlet 2 exists only in the three-way form. On false the output values are left untouched.
    if (n < 0 || n > 2 || (n == 2 && !IsThreeWay()))
        return false;
    double x = 0.0, y = 0.0;
    OutletPoint(n, &x, &y);
    *pX = static_cast<float>(x);
    *pZ = m_fHeight;
    *pY = static_cast<float>(y);
    // The sign goes with the side: a bend to negative y turns by a positive angle, one to positive
    // y by a negative angle. The straight lane 0 does not turn.
    if (n == 1)
        *pTurn = BranchBendsLeft() ? m_fAngle : -m_fAngle;
    else
        *pTurn = n == 2 || IsY() ? m_fMainAngle : 0.0f;
    return true;
}

int CGLDecisionPointCarTrack::GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    float x = 0.0f, z = 0.0f, y = 0.0f, fTurn = 0.0f;
    GetOutletPose(0, &x, &z, &y, &fTurn);
    return WritePortPose(true, x, z, y, fTurn, pX, pZ, pY, pTurn);
}

int CGLDecisionPointCarTrack::GetPosition(int n, float* pX, float* pZ, float* pY)
{
    // Computed when asked, not kept from the last drawing: a piece moved while no view draws
    // still reports where its outlets are.
    if (n < 0 || n > 2 || (n == 2 && !IsThreeWay()))
        return 0;
    double x = 0.0, y = 0.0;
    OutletPoint(n, &x, &y);
    TrackPointToWorld(static_cast<float>(x), static_cast<float>(y), m_fHeight, pX, pZ, pY);
    return 1;
}

// Chooses the outlet by the neighbour it leads to. A null or unknown neighbour gets outlet 0.
void CGLDecisionPointCarTrack::GetEndFacing(CGLElement* pToward, float* pX, float* pZ, float* pY)
{
    int n = 0;
    if (pToward != nullptr && pToward == m_pBranchNextDevice)
        n = 1;
    else if (IsThreeWay() && pToward != nullptr && pToward == m_pBranchNextDevice2)
        n = 2;
    GetPosition(n, pX, pZ, pY);
}

// The index counts the branches only, so 0 and 1 stand for outlets 1 and 2. An outlet that does
// not exist answers 0, which cannot be told from a real coordinate of 0.
float CGLDecisionPointCarTrack::GetWorldPositionX(int nIndex)
{
    float x = 0.0f, z = 0.0f, y = 0.0f;
    return (nIndex == 0 || nIndex == 1) && GetPosition(nIndex + 1, &x, &z, &y) ? x : 0.0f;
}

float CGLDecisionPointCarTrack::GetWorldPositionZ(int nIndex)
{
    float x = 0.0f, z = 0.0f, y = 0.0f;
    return (nIndex == 0 || nIndex == 1) && GetPosition(nIndex + 1, &x, &z, &y) ? z : 0.0f;
}

float CGLDecisionPointCarTrack::GetWorldPositionY(int nIndex)
{
    float x = 0.0f, z = 0.0f, y = 0.0f;
    return (nIndex == 0 || nIndex == 1) && GetPosition(nIndex + 1, &x, &z, &y) ? y : 0.0f;
}

void CGLDecisionPointCarTrack::CarPose(CGLCar* pCar, double* pX, double* pY, double* pTurn) const
{
    const double x = pCar->GetLocalX();
    const double J = Junction();
    // A point s along a curve from the junction: centre to the side given, angle turned.
    auto onCurve = [&](double s, double dArc, float fAngle, float fRadius, double dSide)
    {
        // The turn is the travelled share of the arc. Halfway along a curve of 90 degrees it is
        // 45, which with radius 1 puts the car 0.707 beyond the junction and 0.293 to the side. An
        // arc of length 0 would otherwise divide by zero.
        const double dTurn = dArc > 0.0 ? s / dArc * fAngle : 0.0;
        const double phi = dTurn * kDecisionPointCarTrackDegToRad;
        *pX = J + fRadius * std::sin(phi);
        *pY = dSide * (fRadius - fRadius * std::cos(phi));
        *pTurn = -dSide * dTurn;
    };
    switch (GetCarLane(pCar))
    {
    case 1:
        // X on lane 1 already starts at the junction, so it goes in unchanged; the other curves
        // need J taken off first.
        onCurve(x, m_fBranchArc, m_fAngle, m_fRadius, BranchBendsLeft() ? -1.0 : 1.0);
        return;
    case 2:
        onCurve(x - J, m_fMainArc, m_fMainAngle, m_fMainRadius, -1.0);
        return;
    default:
        // In the Y form lane 0 itself goes over into the main curve at the junction. Before it,
        // and in the other forms, the car runs straight.
        if (IsY() && x >= J)
        {
            onCurve(x - J, m_fMainArc, m_fMainAngle, m_fMainRadius, -1.0);
            return;
        }
        *pX = x;
        *pY = 0.0;
        *pTurn = 0.0;
    }
}

float CGLDecisionPointCarTrack::GetCarHeading(CGLCar* pCar)
{
    double x = 0.0, y = 0.0, dTurn = 0.0;
    CarPose(pCar, &x, &y, &dTurn);
    // Adds the car's own rotation, that of the piece and the turn along the curve.
    return static_cast<float>(pCar->m_fRotationZ + m_fRotationZ + dTurn - 90.0);
}

int CGLDecisionPointCarTrack::LocalToWorldFrom(CVect3f& point, CGLElement* pChild)
{
    auto* pCar = dynamic_cast<CGLCar*>(pChild);
    // Elements that are no cars, and cars on none of the lanes, are left to the plain track. For
    // the others the incoming point is not used; it is replaced by the car's place on its curve.
    if (pCar == nullptr || GetCarLane(pCar) < 0)
        return CGLCarTrackBase::LocalToWorldFrom(point, pChild);
    double x = 0.0, y = 0.0, dTurn = 0.0;
    CarPose(pCar, &x, &y, &dTurn);
    float fX = 0.0f, fZ = 0.0f, fY = 0.0f;
    TrackPointToWorld(static_cast<float>(x), static_cast<float>(y), pChild->m_fPositionZ, &fX, &fZ,
                      &fY);
    point = CVect3f(fX, fZ, fY);
    return 1;
}

// ---- Lanes and occupancy ----

void CGLDecisionPointCarTrack::FireBranch(int nInput)
{
    // Runs the car track's machine on the branch's own state and count, so lane 0 is not affected.
    FireMachine(m_pBranchState, m_nBranchCarCount, nInput);
}

// Sets state and count directly without firing an input, for the places where the outcome is
// already known. SetBranch does the same for lanes 1 and 2 together.
void CGLDecisionPointCarTrack::SetLane(int nState, int nCount)
{
    m_pState = &m_States[nState];
    m_nCarCount = nCount;
}

void CGLDecisionPointCarTrack::SetBranch(int nState, int nCount)
{
    m_pBranchState = &m_BranchStates[nState];
    m_nBranchCarCount = nCount;
}

// Compares pointers only, so a null car or one that stands elsewhere gives -1. RemoveCar depends
// on this when its cast fails.
int CGLDecisionPointCarTrack::GetCarLane(CGLCar* pCar) const
{
    for (int nLane = 0; nLane <= 2; ++nLane)
    {
        const CElementList& lane = Lane(nLane);
        if (std::find(lane.begin(), lane.end(), pCar) != lane.end())
            return nLane;
    }
    return -1;
}

int CGLDecisionPointCarTrack::GetWorkCount() const
{
    return static_cast<int>(m_WorkList.size() + m_Lane1.size() + m_WorkList2.size());
}

// Counted from the entry on every lane. A car at X 1 on lane 1 with the junction at 0.5 is at 1.5;
// on lane 2 the way to the junction is already in X. A car that is not here gives 0, the same as
// one at the entry.
double CGLDecisionPointCarTrack::GetCarPosition(CGLCar* pCar)
{
    const int nLane = GetCarLane(pCar);
    if (nLane < 0)
        return 0.0;
    return pCar->GetLocalX() + (nLane == 1 ? Junction() : 0.0);
}

// Any car on any lane refuses the placing: the piece holds one car. Lane 2 is refused outside
// the three-way form: no step moves a car there and it has no exit, so the car would stand lost.
int CGLDecisionPointCarTrack::PlaceCarOnLane(CGLElement* pElement, int nLane)
{
    auto* pCar = dynamic_cast<CGLCar*>(pElement);
    if (pCar == nullptr || GetWorkCount() != 0 || nLane < 0 || nLane > 2 ||
        (nLane == 2 && !IsThreeWay()))
        return 0;
    // The direction is set first because the state entered below is the one for a single forward
    // car.
    pCar->SetForward();
    TraceArrival(pCar);
    // Entered as the car track enters a placed car: its parent, its speed and its X on the lane.
    OnCarEntered(pCar, nLane == 2 ? static_cast<float>(Junction()) : 0.0f);
    Lane(nLane).push_back(pCar);
    if (nLane == 0)
        SetLane(OCC_ONE_FORWARD, m_nCarCount + 1);
    else
        SetBranch(OCC_ONE_FORWARD, m_nBranchCarCount + 1);
    return 1;
}

// Setting the state to empty assumes that the car was alone, as PlaceCarOnLane ensures for placed
// cars. The car itself is neither deleted nor detached from its parent here.
int CGLDecisionPointCarTrack::RemoveCar(CGLElement* pCar)
{
    const int nLane = GetCarLane(dynamic_cast<CGLCar*>(pCar));
    if (nLane < 0)
        return 0;
    CElementList& lane = Lane(nLane);
    lane.erase(std::find(lane.begin(), lane.end(), pCar));
    if (nLane == 0)
        SetLane(OCC_EMPTY, m_nCarCount - 1);
    else
        SetBranch(OCC_EMPTY, m_nBranchCarCount - 1);
    return 1;
}

// Moves a car that already stands on some lane to the given one and rewrites both states for that
// single car. For lane 1 or 2, lane 0 becomes empty with count 0 and the branch gets count 1. The
// car's X is left as it is.
int CGLDecisionPointCarTrack::RestoreCarLane(CGLCar* pCar, int nLane)
{
    const int nNow = GetCarLane(pCar);
    if (nNow < 0 || nLane < 0 || nLane > 2)
        return 0;
    pCar->SetForward();
    if (nNow != nLane)
    {
        CElementList& from = Lane(nNow);
        from.erase(std::find(from.begin(), from.end(), pCar));
        Lane(nLane).push_back(pCar);
    }
    SetLane(nLane == 0 ? OCC_ONE_FORWARD : OCC_EMPTY, nLane == 0 ? 1 : 0);
    SetBranch(nLane == 0 ? OCC_EMPTY : OCC_ONE_FORWARD, nLane == 0 ? 0 : 1);
    return 1;
}

// Derives the states from the lists and the direction of the single car. Where a lane holds
// several cars its state and count stay as they were, because one car's direction could not
// describe them.
void CGLDecisionPointCarTrack::RecomputeOccupancy()
{
    auto one = [](const CElementList& lane) {
        return static_cast<CGLCar*>(lane.front())->IsForward() ? OCC_ONE_FORWARD : OCC_ONE_BACKWARD;
    };
    if (m_WorkList.empty())
        SetLane(OCC_EMPTY, 0);
    else if (m_WorkList.size() == 1)
        SetLane(one(m_WorkList), 1);
    if (m_Lane1.size() == 1)
        SetBranch(one(m_Lane1), 1);
    // The second branch's car counts alone only while the first branch is empty: three are not one.
    else if (m_Lane1.empty() && m_WorkList2.size() == 1)
        SetBranch(one(m_WorkList2), 1);
    else if (m_Lane1.empty() && m_WorkList2.empty())
        SetBranch(OCC_EMPTY, 0);
}

// ---- Loads and deletion ----

int CGLDecisionPointCarTrack::AddBoxFrom(CGLElement* pLoad, CGLElement* pSource)
{
    // A load can go only onto a car on lane 0, and only when that car stands there alone.
    if (m_WorkList.size() != 1 || pLoad == nullptr)
        return 0;
    const double dSource = pSource ? pSource->m_fRotationZ : 0.0;
    // The car's own answer: a load the car refuses stays with its giver instead of being lost.
    return AddBoxTurned(
        m_WorkList.front(), pLoad,
        static_cast<float>(NormalizeAngle180(pLoad->m_fRotationZ + dSource + 90.0)));
}

const std::string& CGLDecisionPointCarTrack::GetDestination()
{
    // The method returns a reference, so the empty answer must be an object that outlives the
    // call.
    static const std::string s_strNone;
    return m_WorkList.size() == 1 ? m_WorkList.front()->m_strDestination : s_strNone;
}

void CGLDecisionPointCarTrack::DeleteHeldObjects()
{
    CGLCarTrackBase::DeleteHeldObjects();
    // Loops over a copy, so the lane may change while its cars are being selected.
    for (CGLElement* p : CElementList(m_Lane1))
        SelectHeldForDeletion(p);
}

// Drops the pointer to a deleted element from whichever lane holds it, before the base class
// handles the deletion. While the document closes nothing is updated.
void CGLDecisionPointCarTrack::OnElementDeleted(CGLElement* pGone)
{
    if (m_pDocument != nullptr && m_pDocument->IsClosing())
        return;
    for (int nLane = 0; nLane <= 2; ++nLane)
    {
        CElementList& lane = Lane(nLane);
        auto it = std::find(lane.begin(), lane.end(), pGone);
        if (it == lane.end())
            continue;
        lane.erase(it);
        if (nLane == 0)
            SetLane(OCC_EMPTY, 0);
        else
            SetBranch(OCC_EMPTY, 0);
    }
    CGLCarTrackBase::OnElementDeleted(pGone);
}

// ---- Archive ----

void CGLDecisionPointCarTrack::Serialize(CArchive& ar)
{
    CGLCarTrackBase::Serialize(ar);
    // The order of the fields is the record's format. Storing picks the version by whether lane 1
    // holds cars, and loading must follow the version it finds.
    const int nVer =
        ar.SerializeVersion(m_Lane1.empty() ? DECISION_VERSION : DECISION_V3_BRANCH_CARS,
                            DECISION_V3_BRANCH_CARS, "CGLDecisionPointCarTrack");
    ar.Field<std::int32_t>(m_nBranchCarCount);
    // The states go through plain numbers, so that a loaded value can be checked before it is used
    // as an index.
    std::int32_t nLaneState = m_pState->m_nStateNumber;
    std::int32_t nBranchState = m_pBranchState->m_nStateNumber + kBranchStateBase;
    ar.Field(nLaneState);
    ar.Field(nBranchState);
    for (float* p : {&m_fAngle, &m_fRadius, &m_fMainAngle, &m_fMainRadius, &m_fBaseLength})
        ar.Field(*p);
    std::int32_t nForm = m_nRightLeft;
    ar.Field(nForm);
    if (!ar.IsStoring() && nVer <= DECISION_V1)
    {
        // Words and texts of an older layout that nothing reads any more.
        std::int32_t nWord = 0;
        std::string strText;
        // Skips 19 words and 4 texts: each group of words is followed by a text except the last,
        // which is recognised by its length of 3. They must be read, or the arc lengths below
        // would come from the wrong place in the archive.
        for (const int nWords : {11, 2, 1, 2, 3})
        {
            for (int i = 0; i < nWords; ++i)
                ar >> nWord;
            if (nWords != 3)
                ar >> strText;
        }
    }
    ar.Field(m_fBranchArc);
    ar.Field(m_fMainArc);
    if (nVer >= DECISION_V3_BRANCH_CARS)
    {
        if (ar.IsStoring())
            ar.WriteObjectList(m_Lane1);
        else
            ar.ReadObjectList(m_Lane1);
    }
    if (ar.IsStoring())
        return;
    // The curve sizes were read straight into the members, so this check has to come before
    // UpdateArcs spreads a bad number into the arc lengths.
    for (const float f : {m_fAngle, m_fRadius, m_fMainAngle, m_fMainRadius, m_fBaseLength})
        if (!std::isfinite(f))
            throw CArchiveException(CArchiveException::generic,
                                    "decision point car track: a curve size is not a number");
    if (nForm != FORM_RIGHT && nForm != FORM_LEFT && nForm != FORM_THREE_WAY && nForm != FORM_Y)
        throw CArchiveException(CArchiveException::generic,
                                "decision point car track: unknown form " + std::to_string(nForm));
    m_nRightLeft = nForm;
    // A state number out of range does not fail the load; the piece keeps the state it had.
    if (nLaneState >= 0 && nLaneState < OCC_STATE_COUNT)
        m_pState = &m_States[nLaneState];
    // Takes off the offset added when storing: 7 in the archive is state 1, and anything below 6
    // turns negative and is ignored.
    nBranchState -= kBranchStateBase;
    if (nBranchState >= 0 && nBranchState < OCC_STATE_COUNT)
        m_pBranchState = &m_BranchStates[nBranchState];
    UpdateArcs(); // the stored arc lengths may lag behind the angles and radii
}

// ---- Properties and type defaults ----

void CGLDecisionPointCarTrack::AddClassProperties(CPropertyList& list)
{
    using D = CGLDecisionPointCarTrack;
    CGLCarTrackBase::AddClassProperties(list);
    // Each element lists what its own form has; the main curve's settings are named only in
    // the Y form (the three-way form shows them in its standard list).
    if (IsY())
    {
        AddFloatProperty(list, "Main Angle", &D::GetMainAngle, &D::SetMainAngle);
        AddFloatProperty(list, "Main Radius", &D::GetMainRadius, &D::SetMainRadius);
    }
    AddFloatProperty(list, "Angle", &D::GetAngle, &D::SetAngle);
    AddFloatProperty(list, "Radius", &D::GetRadius, &D::SetRadius);
    AddIntProperty(list, "Right_Left", &D::GetForm, &D::SetForm);
}

void CGLDecisionPointCarTrack::GetStandardProperties(CPropertyList& list)
{
    using D = CGLDecisionPointCarTrack;
    using E = CGLElement;
    CGLCarTrackBase::GetStandardProperties(list);
    // The base class's group is replaced, not extended, so the name must match its spelling
    // exactly.
    RemovePropertyByName(list, "Dimention");
    CPropertyList& size = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(size, "Length", &E::GetLength, &E::SetLength);
    AddLengthProperty(size, "Height", &E::GetHeight, &E::SetHeight);
    AddLengthProperty(size, "Width", &E::GetWidth, &E::SetWidth);
    CPropertyList& curves = AddPropertyGroup(list, "Dimention-2", "Dimention")->GetChildren();
    if (IsY() || IsThreeWay())
    {
        // These names have no space, unlike the "Main Angle" and "Main Radius" of
        // AddClassProperties; the two lists do not share their names.
        AddFloatProperty(curves, "MainAngle", &D::GetMainAngle, &D::SetMainAngle);
        AddLengthProperty(curves, "MainRadius", &D::GetMainRadius, &D::SetMainRadius);
    }
    AddFloatProperty(curves, "Angle", &D::GetAngle, &D::SetAngle);
    AddLengthProperty(curves, "Radius", &D::GetRadius, &D::SetRadius);
}

// The keys, and the conditions for writing them, must agree with ReadProfile. The Y form stores
// its base length in place of the length, as its lane 0 is measured from that.
void CGLDecisionPointCarTrack::WriteProfile(const std::string& strSection,
                                            const std::string& strFile)
{
    if (IsY())
        WriteProfileFloat(strSection, strFile, "BaseLength", m_fBaseLength);
    else
        WriteProfileFloat(strSection, strFile, "Length", m_fLength);
    WriteProfileFloat(strSection, strFile, "Height", m_fHeight);
    WriteProfileFloat(strSection, strFile, "Width", m_fWidth);
    if (IsY() || IsThreeWay())
    {
        WriteProfileWhole(strSection, strFile, "MainAngle", m_fMainAngle);
        WriteProfileFloat(strSection, strFile, "MainRadius", m_fMainRadius);
    }
    WriteProfileWhole(strSection, strFile, "Angle", m_fAngle);
    WriteProfileFloat(strSection, strFile, "Radius", m_fRadius);
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileBool(strSection, strFile, "Arrow", m_nShowMark1 != 0);
    WriteProfileBool(strSection, strFile, "TrackVisible", m_nShowMark2 != 0);
}

void CGLDecisionPointCarTrack::ReadProfile(const std::string& strSection,
                                           const std::string& strFile)
{
    using D = CGLDecisionPointCarTrack;
    using T = CGLCarTrackBase;
    using E = CGLElement;
    E* pElement = this;
    // The same choice by form as in WriteProfile. The curve values go through the setters, which
    // bring the arc lengths up to date.
    if (IsY())
        SyncProfileFloat(strSection, strFile, "BaseLength", this, &D::GetBaseLength,
                         &D::SetBaseLength);
    else
        SyncProfileFloat(strSection, strFile, "Length", pElement, &E::GetLength, &E::SetLength);
    SyncProfileFloat(strSection, strFile, "Height", pElement, &E::GetHeight, &E::SetHeight);
    SyncProfileFloat(strSection, strFile, "Width", pElement, &E::GetWidth, &E::SetWidth);
    if (IsY() || IsThreeWay())
    {
        SyncProfileFloatWhole(strSection, strFile, "MainAngle", this, &D::GetMainAngle,
                              &D::SetMainAngle);
        SyncProfileFloat(strSection, strFile, "MainRadius", this, &D::GetMainRadius,
                         &D::SetMainRadius);
    }
    SyncProfileFloatWhole(strSection, strFile, "Angle", this, &D::GetAngle, &D::SetAngle);
    SyncProfileFloat(strSection, strFile, "Radius", this, &D::GetRadius, &D::SetRadius);
    SyncProfileColor1(strSection, strFile, this);
    SyncProfileBool(strSection, strFile, "Arrow", this, &T::SetBodyShown, true);
    SyncProfileBool(strSection, strFile, "TrackVisible", this, &T::SetArrowShown, true);
    UpdateArcs();
}

// Each form has its own section, so the defaults of one do not overwrite another's. The Y form
// uses the plain name.
void CGLDecisionPointCarTrack::ExchangeProfileDefaults(int bWrite)
{
    const char* pszSection = "DecisionPointCarTrack";
    if (IsThreeWay())
        pszSection = "DecisionPointCarTrack3";
    else if (m_nRightLeft == FORM_LEFT)
        pszSection = "LeftDecisionPointCarTrack";
    else if (m_nRightLeft == FORM_RIGHT)
        pszSection = "RightDecisionPointCarTrack";
    ExchangeProfileSection(
        bWrite, pszSection,
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}

// ---- Editing aids ----

bool CGLDecisionPointCarTrack::GetConnectionCounts2(int* pInlets, int* pOutlets)
{
    *pInlets = 0;
    *pOutlets = 1;
    return true;
}

// Gives the lower or upper bound of a dimension. Radii and the base length (kinds 9, 13, 15) run
// from the track's width to 50, and the angles (10, 14) from 10 to 180 degrees.
float CGLDecisionPointCarTrack::GetDimensionOffset(int nKind, int bUpper)
{
    switch (nKind)
    {
    case 1:
    case 9:
    case 13:
    case 15:
        return bUpper ? 50.0f : m_fWidth;
    case 2:
        return bUpper ? m_fLength : 0.1f;
    case 3:
        return bUpper ? 10.0f : 0.1f;
    case 10:
    case 14:
        return bUpper ? 180.0f : 10.0f;
    default:
        return CGLElement::GetDimensionOffset(nKind, bUpper);
    }
}

float CGLDecisionPointCarTrack::GetDimensionOffset2(int bWrite, int nKind, float fValue)
{
    using D = CGLDecisionPointCarTrack;
    // The switch only picks the getter and setter, so reading and writing cannot end up at
    // different values. Writing through the setter also renews the arc lengths.
    float (D::*get)() = nullptr;
    void (D::*set)(float) = nullptr;
    switch (nKind)
    {
    case 9:
        get = &D::GetRadius, set = &D::SetRadius;
        break;
    case 10:
        get = &D::GetAngle, set = &D::SetAngle;
        break;
    case 13:
        get = &D::GetBaseLength, set = &D::SetBaseLength;
        break;
    case 14:
        get = &D::GetMainAngle, set = &D::SetMainAngle;
        break;
    case 15:
        get = &D::GetMainRadius, set = &D::SetMainRadius;
        break;
    default:
        return CGLElement::GetDimensionOffset2(bWrite, nKind, fValue);
    }
    // Only reading (0) and writing (1) are this track's own; other requests are the element's.
    if (bWrite != 0 && bWrite != 1)
        return CGLElement::GetDimensionOffset2(bWrite, nKind, fValue);
    // Reading returns the value; writing returns 0 and not the value set.
    if (!bWrite)
        return (this->*get)();
    (this->*set)(fValue);
    return 0.0f;
}

void CGLDecisionPointCarTrack::ShowContextMenu()
{
    TrackElementMenu(IsThreeWay() ? 3 : 2, 434, this);
}

void CGLDecisionPointCarTrack::ShowConnectionMenu(const std::vector<std::string>& names)
{
    TrackStringMenu(IsThreeWay() ? 3 : 2, names, 434);
}

// ---- Route nodes of the junction ----

bool CGLDecisionPointCarTrack::CanRouteThrough(CPathFinderNodeList& list)
{
    const double J = Junction();
    // The class and not the current form decides which node is built. FindRouteStep and
    // AddRouteSpan use the same test before they touch lane 2.
    if (IsThreeWayClass())
        CPathFinder::AddNodeB(this, list, 3, m_fLength / 2.0, m_fLength / 2.0, m_fBranchArc,
                              m_fMainArc);
    else
        CPathFinder::AddNodeA(this, list, 3, J, GetLaneEnd(0) - J, m_fBranchArc);
    return true;
}

// Puts a new node at the given position into the junction's node net. On lanes 0 and 2 dDistance
// counts from the entry, on lane 1 from the junction, like the car's X.
bool CGLDecisionPointCarTrack::FindRouteStep(int nKind, CPathFinder& finder,
                                             CRouteNodeOwner* pElement, double dDistance, int nLane,
                                             CPathFinderNode*& pNode)
{
    CPathFinderNodeList* pList = nullptr;
    if (pElement == nullptr || !finder.GetOrBuildNodeList(this, pList) || pList->empty())
        return false;
    if (nLane < 0 || nLane > 2 || (nLane == 2 && !IsThreeWayClass()))
        return false;
    // The first node of the list is the junction. New nodes are appended behind it, so it stays
    // first for later calls.
    CPathFinderNode* N = pList->front();
    CPathFinderNode* x = NewRouteNode(this, nKind);
    const double J = Junction();
    // With the junction at 2, a position of 0.5 goes 1.5 before the junction node, and one of 3
    // goes 1 beyond it toward the next device.
    if (nLane == 0 && dDistance < J)
        N->InsertPreviousNode(x, J - dDistance);
    else if (nLane == 0)
        N->InsertOnNextLink(static_cast<CRouteNodeOwner*>(m_pNextDevice), x, dDistance - J);
    else if (nLane == 1)
        N->InsertOnNextLink(static_cast<CRouteNodeOwner*>(m_pBranchNextDevice), x, dDistance);
    else
        N->InsertOnNextLink(static_cast<CRouteNodeOwner*>(m_pBranchNextDevice2), x, dDistance - J);
    pList->push_back(x);
    pNode = x;
    return true;
}

// Adds a start node at position a and an end node at position c. If both fall on the same stretch
// they have to be chained in the order of their positions, which is why the cases are split by
// lane and by side of the junction.
bool CGLDecisionPointCarTrack::AddRouteSpan(CPathFinder& finder, double a, int nStartLane, double c,
                                            int nEndLane, CPathFinderNode*& pStart,
                                            CPathFinderNode*& pEnd)
{
    const bool b3 = IsThreeWayClass();
    CPathFinderNodeList* pList = nullptr;
    if (nStartLane < 0 || nStartLane > (b3 ? 2 : 1) || !finder.GetOrBuildNodeList(this, pList) ||
        pList->empty())
        return false;
    CPathFinderNode* N = pList->front();
    CPathFinderNode* S = NewRouteNode(this, 1);
    CPathFinderNode* E = NewRouteNode(this, 2);
    const double J = Junction();
    auto* next = static_cast<CRouteNodeOwner*>(m_pNextDevice);
    auto* branch = static_cast<CRouteNodeOwner*>(m_pBranchNextDevice);
    auto* branch2 = static_cast<CRouteNodeOwner*>(m_pBranchNextDevice2);
    auto split = [](CPathFinderNode* n, CRouteNodeOwner* e, CPathFinderNode* q, double d)
    { n->InsertOnNextLink(e, q, d); };
    auto before = [](CPathFinderNode* n, CPathFinderNode* q, double d)
    { n->InsertPreviousNode(q, d); };
    // The end lane as the rows of the class know it: -1 stands for any other end.
    int nEnd = nEndLane;
    // An end on lane 0 but on the other side of the junction from the start is not on the same
    // stretch. It is marked -1, so that it is attached to the junction instead of being chained to
    // the start.
    if (nEnd == 0 && (c < J) != (nStartLane == 0 && a < J))
        nEnd = -1;
    if (nEnd < 0 || nEnd > 2 || (nEnd == 2 && !b3))
        nEnd = -1;
    // The link of a lane toward its exit, and the position on it from the junction.
    CRouteNodeOwner* const aExit[] = {next, branch, branch2};
    // Lane 1 already counts from the junction; on lanes 0 and 2 the way to it is taken off.
    auto along = [J](int nLane, double x) { return nLane == 1 ? x : x - J; };
    if (nStartLane == 0 && a < J)
    {
        if (nEnd == 0 && a <= c)
        {
            // The node nearer the junction goes in first. With the junction at 5, a = 1 and c = 4,
            // the end lies 1 before the junction and the start 3 before the end.
            before(N, E, J - c);
            before(E, S, c - a);
        }
        else if (nEnd == 0)
        {
            before(N, S, J - a);
            before(S, E, a - c);
        }
        else
        {
            before(N, S, J - a);
            // Here -1 stands for the part of lane 0 beyond the junction, so the end goes on the
            // link to the next device.
            const int nLane = nEnd < 0 ? 0 : nEnd;
            split(N, aExit[nLane], E, along(nLane, c));
        }
    }
    else if (nEnd == nStartLane)
    {
        // Both on the link of one lane, chained in the order of their positions.
        CRouteNodeOwner* pExit = aExit[nStartLane];
        if (a <= c)
        {
            // The second node is inserted from the first, not from the junction. With the junction
            // at 5, a = 6 and c = 8 on lane 0, the start lies 1 past the junction and the end 2
            // past the start.
            split(N, pExit, S, along(nStartLane, a));
            split(S, pExit, E, c - a);
        }
        else
        {
            split(N, pExit, E, along(nStartLane, c));
            split(E, pExit, S, a - c);
        }
    }
    else
    {
        split(N, aExit[nStartLane], S, along(nStartLane, a));
        // The start lies beyond the junction and -1 now means an end on the entry side, so the end
        // goes before the junction node.
        if (nEnd < 0)
            before(N, E, J - c);
        else
            split(N, aExit[nEnd], E, along(nEnd, c));
    }
    pList->push_back(S);
    pList->push_back(E);
    pStart = S;
    pEnd = E;
    return true;
}

// ---- The forms as classes ----

CGLDecisionPointVariantCarTrack::CGLDecisionPointVariantCarTrack(float x, float z, float y,
                                                                 const std::string& strName,
                                                                 int nNumber,
                                                                 CElementDocServices* pDocument,
                                                                 int nForm)
    : CGLDecisionPointCarTrack(x, z, y, strName, nNumber, pDocument)
{
    // The base constructor has already loaded the defaults of the Y form. They are loaded again
    // once the real form is known, because the form selects the section and the keys.
    m_nRightLeft = nForm;
    LoadTypeDefaults(this);
}

void CGLDecisionPointVariantCarTrack::Serialize(CArchive& ar)
{
    // The mark follows the whole base record and must be read even though it is dropped, or the
    // next object in the archive would start one word too early.
    CGLDecisionPointCarTrack::Serialize(ar);
    std::int32_t nMark = m_nVariantMark; // read and dropped: the mark stays 1
    ar.Field(nMark);
}

// Without an override the inherited Create would make a piece of the base class in the Y form. The
// name prefix is the same in all the forms.
CGLElement* CGLDecisionPointCarTrack3::Create()
{
    std::string strName;
    const int n = NewCopyNumber("DECISION_POINT_CARTRACK_", strName);
    if (n == 0)
        return nullptr;
    return new CGLDecisionPointCarTrack3(0.0f, 0.0f, 0.0f, strName, n, nullptr);
}

// Reports two outlets where the base class reports one, since this form has both branch exits.
bool CGLDecisionPointCarTrack3::GetConnectionCounts2(int* pInlets, int* pOutlets)
{
    *pInlets = 0;
    *pOutlets = 2;
    return true;
}

CGLElement* CGLLeftDecisionPointCarTrack::Create()
{
    std::string strName;
    const int n = NewCopyNumber("DECISION_POINT_CARTRACK_", strName);
    if (n == 0)
        return nullptr;
    return new CGLLeftDecisionPointCarTrack(0.0f, 0.0f, 0.0f, strName, n, nullptr);
}

// The inherited menu only tells the three-way form from the rest and would pass 2 for this piece;
// the left form passes 1.
void CGLLeftDecisionPointCarTrack::ShowContextMenu()
{
    TrackElementMenu(1, 434, this);
}

void CGLLeftDecisionPointCarTrack::ShowConnectionMenu(const std::vector<std::string>& names)
{
    TrackStringMenu(1, names, 434);
}

// As for the left form, a copy must be of this class so that it gets the right form and its own
// defaults.
CGLElement* CGLRightDecisionPointCarTrack::Create()
{
    std::string strName;
    const int n = NewCopyNumber("DECISION_POINT_CARTRACK_", strName);
    if (n == 0)
        return nullptr;
    return new CGLRightDecisionPointCarTrack(0.0f, 0.0f, 0.0f, strName, n, nullptr);
}

void CGLRightDecisionPointCarTrack::ShowContextMenu()
{
    TrackElementMenu(1, 434, this);
}

// Passes the same first number as ShowContextMenu, so both menus of this form agree.
void CGLRightDecisionPointCarTrack::ShowConnectionMenu(const std::vector<std::string>& names)
{
    TrackStringMenu(1, names, 434);
}
