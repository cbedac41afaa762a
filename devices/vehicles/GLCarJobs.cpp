// What a car does in the simulation: its job states, the load taken at an input section and
// handed to the station of its destination, route planning over the car tracks, evasion of
// approaching cars and the take-over of another car's job.
#include "devices/conveyors/GLInputSection.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/loads/DePalletizingStation2.h"
#include "devices/vehicles/GLAGVcontroller.h"
#include "devices/vehicles/GLCar.h"
#include "devices/vehicles/GLCarTrack.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/NamedConnections.h"
#include "kernel/DeviceMessage.h"
#include "kernel/LogText.h"
#include "kernel/PathFinder.h"
#include "platform/Messages.h"

#include <algorithm>
#include <cstdio>

#include "platform/Safeguards.h"

namespace
{
// Destination of a car without a job. SetDestination looks up no element for this name, and
// TransferStep leaves a travelling car with this destination and no target alone, where a missing
// target under another name resets the job.
const char* const kBase = "BASE";
// Resource ids for LoadResourceString. The STR_NO_DISPATCHER text is used as a printf format that
// receives the car's name; the other texts go out as they are.
enum : int
{
    STR_NO_ROUTE_TO_DESTINATION = 749,
    STR_NO_ROUTE_HOME = 750,
    STR_NO_DISPATCHER = 751,
    STR_NO_ROUTE_TO_EVASION = 801,
};
// Event numbers passed to TraceEvent, one for each kind of car event in the log.
enum : int
{
    LOG_CAR_START = 38,
    LOG_CAR_STOP = 39,
    LOG_CAR_PICKUP = 40,
    LOG_CAR_DELIVER = 41,
    LOG_CAR_DISPATCH = 42,
    LOG_CAR_INTERCEPT = 43,
};
} // namespace

// ---- Job state ----

void CGLCar::FireJob(int nInput)
{
    // The current state answers an input with the state that follows it, and that state replaces
    // it. ResetJob, FindStationAgain and UnloadStep set m_pJobState directly instead, so code
    // placed here does not see those changes.
    m_pJobState = m_pJobState->Fire(nInput, this);
}

// A parked or evading car counts as available as well as an idle one. A car on its way home counts
// only with CAR_RETURNING_AVAILABLE; otherwise it has to finish the trip first.
bool CGLCar::IsAvailable() const
{
    const int n = GetJobState();
    return n == JOB_IDLE || n == JOB_PARKED || n == JOB_EVADING ||
           (n == JOB_RETURNING && HasFlag(CAR_RETURNING_AVAILABLE));
}

// An idle car may move too. A car that is parked, waiting at a pickup or unloading has to stand.
bool CGLCar::MayMove() const
{
    const int n = GetJobState();
    return n == JOB_IDLE || n == JOB_TO_PICKUP || n == JOB_RETURNING || n == JOB_TO_DELIVERY ||
           n == JOB_EVADING;
}

// The flag counts only on the way to a pickup or a delivery, so a value left over in another state
// stops nothing.
bool CGLCar::IsStopOnTrack() const
{
    const int n = GetJobState();
    return (n == JOB_TO_PICKUP || n == JOB_TO_DELIVERY) && m_bStopOnTrack;
}

// A negative home lane means there is no home to stop at, even while the job state is returning.
bool CGLCar::IsReturningHome() const
{
    return GetJobState() == JOB_RETURNING && m_nHomeLane >= 0;
}

bool CGLCar::IsEvadingToTarget() const
{
    return GetJobState() == JOB_EVADING && m_nEvadeLane >= 0;
}

// Resets only the marks of arrival and hand-over. Job state, destination and held load stay, so
// callers that end a job must change those themselves.
void CGLCar::ClearTransfer()
{
    m_bArrived = 0;
    m_bTransferring = 0;
    m_fTransferTimer = 0.0f;
    m_bStopOnTrack = 0;
}

// The held load is kept on purpose of the states that follow: an idle or parked car that still has
// one tries FindStationAgain in its next sub-steps.
void CGLCar::ResetJob()
{
    m_pJobState = &m_JobStates[HasFlag(CAR_PARK) ? JOB_PARKED : JOB_IDLE];
    m_strDestination = kBase;
    m_pTarget = nullptr;
    ClearTransfer();
}

void CGLCar::SetDestination(const std::string& strDestination)
{
    CGLElement::SetDestination(strDestination);
    // The step asks for the element of Destination through m_pTarget: a Destination set from
    // outside (its property) names the new target, and a name the model lacks none.
    m_pTarget = m_pDocument != nullptr && strDestination != kBase
                    ? m_pDocument->FindElementByName(strDestination)
                    : nullptr;
}

// ---- Trace ----

void CGLCar::TraceStart()
{
    if (m_pDocument)
        m_pDocument->TraceEvent(LogTextStart("Car"), 0, LOG_CAR_START, this);
}

void CGLCar::TraceStop()
{
    if (m_pDocument)
        m_pDocument->TraceEvent(LogTextStop("Car"), 0, LOG_CAR_STOP, this);
}

void CGLCar::TraceDispatch()
{
    if (m_pDocument)
        m_pDocument->TraceEvent("Dispatch Job.", 0, LOG_CAR_DISPATCH, this);
}

// ---- The sub-step ----

int CGLCar::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    // If the base class ends the sub-step with 0, the job is not advanced either.
    if (!CGLElement::TransferStep(fDt, nFlag, pOrigin))
        return 0;
    // One state is handled per sub-step. A state entered inside a case gets its own work in the
    // next sub-step, not in this one.
    switch (GetJobState())
    {
    case JOB_TO_PICKUP:
    case JOB_TO_DELIVERY:
        if (m_pTarget == nullptr)
        {
            if (m_strDestination != kBase)
                ResetJob(); // the destination is gone from the model
        }
        else if (m_bArrived)
            OnArrived();
        break;
    case JOB_AT_PICKUP:
        // The car waits here with m_bArrived still set from its arrival. TakeLoad clears the flag
        // once a load is offered and a route found, and that is the signal to depart.
        if (!m_bArrived)
        {
            FireJob(5);
            TraceStart();
        }
        break;
    case JOB_UNLOADING:
        UnloadStep(fDt);
        break;
    case JOB_RETURNING:
    case JOB_EVADING:
        if (m_bArrived)
        {
            TraceStop();
            ResetJob();
        }
        break;
    case JOB_PARKED:
        // The search for a station comes before evasion. When it succeeds the car is already on
        // delivery with a fresh route, which an evasion route would overwrite.
        if (m_pHeldObject1 != nullptr && FindStationAgain())
            break;
        EvadeIfNeeded();
        break;
    case JOB_IDLE:
        if (m_pHeldObject1 != nullptr)
            FindStationAgain();
        break;
    default:
        break;
    }
    return 1;
}

// Second chance for a loaded car without a delivery job. It searches only after the model's names
// or flow links have changed, because it is called in each sub-step and a route search would be
// repeated for nothing.
bool CGLCar::FindStationAgain()
{
    const CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    if (pDoc == nullptr)
        return false;
    // The sum of both counters serves as one change mark: with 4 name joins and 7 link changes it
    // is 11, and the next search comes when the sum differs from 11.
    const std::uint64_t nChanges = pDoc->GetElementNameJoins() + pDoc->GetFlowLinkChanges();
    if (nChanges == m_nStationJoins)
        return false;
    // Stored before the planning, so that a failed search also waits for the next change.
    m_nStationJoins = nChanges;
    // As when the load was taken: the route to the load's destination, then on to deliver it.
    const std::string& strDestination = m_pHeldObject1->m_strDestination;
    double dLength = 0.0;
    bool bSameTrack = false;
    if (!PlanRoute(strDestination, &dLength, &bSameTrack))
        return false;
    m_strDestination = strDestination;
    m_fStopPosition = NO_STOP;
    // Has to precede the next line, since ClearTransfer also zeroes m_bStopOnTrack.
    ClearTransfer();
    m_bStopOnTrack = bSameTrack ? 1 : 0;
    m_pJobState = &m_JobStates[JOB_TO_DELIVERY];
    TraceStart();
    return true;
}

// Asks the track the car is on now for a station with the destination's name. The result is null
// when the car has no track or that track does not find the station, so each caller tests it.
CGLElement* CGLCar::FindDestinationStation()
{
    CGLCarTrackBase* pTrack = GetTrack();
    return pTrack ? pTrack->FindStation(m_strDestination) : nullptr;
}

// The results come in the order X, Z, Y, and Z is the height: the body's height and
// m_fBoxYPosition, which Draw applies along the vertical GL axis, are both added to it.
void CGLCar::GetStationPoint(float* pX, float* pZ, float* pY)
{
    const float fBody = m_nForm == 4 ? m_fHeight * 0.05f : m_nForm == 2 ? 0.1f : m_fHeight;
    // The car's own point as its track places it (along the arc on a curve, along the lane on a
    // decision point), then the load's place on the car.
    double x = GetLocalX(), z = m_fPositionZ, y = m_fPositionY;
    if (CGLCarTrackBase* pTrack = GetTrack())
        pTrack->GetPositionAsDouble(this, &x, &z, &y);
    *pX = static_cast<float>(x) + m_fBoxXPosition;
    *pZ = static_cast<float>(z) + m_fBoxYPosition + fBody;
    *pY = static_cast<float>(y) + m_fBoxZPosition;
}

// Fills afPut in the order X, Z, Y, the same as GetStationPoint, so that the two can be subtracted
// index by index. A station that is neither an output section nor an unloading platform gives its
// placed position.
void CGLCar::GetPutPoint(CGLElement* pStation, float afPut[3])
{
    if (auto* pOutput = dynamic_cast<CGLOutputSection*>(pStation))
        pOutput->GetCarHandOverPoint(&afPut[0], &afPut[1], &afPut[2]);
    else if (auto* pPlatform = dynamic_cast<CGLDePalletizingStation2*>(pStation))
    {
        // An unloading platform takes the load at the middle of its deck.
        double x = 0.0, z = 0.0, y = 0.0;
        pPlatform->GetUnloadingPoint(&x, &z, &y);
        afPut[0] = static_cast<float>(x);
        afPut[1] = static_cast<float>(z);
        afPut[2] = static_cast<float>(y);
    }
    else
        pStation->GetPlacedPosition(&afPut[0], &afPut[1], &afPut[2]);
}

void CGLCar::ResumeHandOver()
{
    // The record keeps only the Y part of the load's velocity: the other two follow from where
    // the load stands and the put time left, so the load rides on as it did before the save.
    CGLElement* pStation = FindDestinationStation();
    CGLElement* pLoad = m_pHeldObject1;
    // Example: with a put time of 4, a timer at 1 and the load 6 short of the put point in X, 3
    // are left and the X velocity becomes 2. With no time left nothing is computed, which also
    // avoids a division by zero.
    const float fLeft = m_fPutTime - m_fTransferTimer;
    if (pStation == nullptr || pLoad == nullptr || fLeft <= 0.0f)
        return;
    float afPut[3] = {0.0f, 0.0f, 0.0f};
    GetPutPoint(pStation, afPut);
    m_afLoadVelocity[0] = (afPut[0] - pLoad->GetLocalX()) / fLeft;
    m_afLoadVelocity[1] = (afPut[1] - pLoad->m_fPositionZ) / fLeft;
}

// Decides what an arrival means: a loaded car at an output section or depalletizer starts the
// hand-over, an empty one at an input section waits for a load, and in other cases the trip just
// ends. As long as m_bArrived stays set and the state does not change, the next sub-step asks
// again.
void CGLCar::OnArrived()
{
    TraceStop();
    CGLElement* pStation = FindDestinationStation();
    if (pStation == nullptr)
        return;
    CGLElement* pLoad = m_pHeldObject1;
    auto* pOutput = dynamic_cast<CGLOutputSection*>(pStation);
    if (pLoad != nullptr && (pOutput != nullptr || pStation->IsDepalletizer()))
    {
        if (pStation->IsOccupied())
            return; // asked again in the next sub-step
        m_bTransferring = 1;
        m_fTransferTimer = 0.0f;
        float afPut[3] = {0.0f, 0.0f, 0.0f};
        GetPutPoint(pStation, afPut);
        float afFrom[3] = {0.0f, 0.0f, 0.0f};
        GetStationPoint(&afFrom[0], &afFrom[1], &afFrom[2]);
        // From here the load is no longer drawn by the car, since Draw skips a held load with this
        // mark. Its position is therefore set to the point where it stood on the car.
        pLoad->m_bPlacedDevice = 1;
        pLoad->SetLocalPosition(afFrom[0], afFrom[1], afFrom[2]);
        // The load leaves the car's frame, so the car's heading is added to keep it pointing the
        // same way. UnloadStep subtracts the station's and track's rotation at the end.
        pLoad->m_fRotationZ += GetTrack()->GetCarHeading(this);
        // A put time of zero would divide by zero: such a load moves over one second.
        const float fTime = m_fPutTime > 0.0f ? m_fPutTime : 1.0f;
        // Example: from X 0 to X 3 in a put time of 2 gives 1.5, which UnloadStep multiplies by
        // the length of each sub-step.
        for (int i = 0; i < 3; ++i)
            m_afLoadVelocity[i] = (afPut[i] - afFrom[i]) / fTime;
        FireJob(3);
        return;
    }
    if (pLoad == nullptr && dynamic_cast<CGLInputSection*>(pStation) != nullptr)
    {
        // m_bArrived is left set: the waiting state takes a cleared flag as the sign to depart.
        FireJob(4);
        return;
    }
    // No hand-over is possible here, so the destination goes back to base. A load on the car stays
    // on it.
    m_strDestination = kBase;
    m_pTarget = nullptr;
    ClearTransfer();
    FireJob(2);
}

// Runs once per sub-step while unloading: first the load rides towards the put point until the put
// time is over, then the station is offered the load until it accepts.
void CGLCar::UnloadStep(float fDt)
{
    CGLElement* pStation = FindDestinationStation();
    CGLElement* pLoad = m_pHeldObject1;
    if (pStation == nullptr || pLoad == nullptr)
    {
        // The station went away: keep the load, give up the delivery and say why (left
        // unloading, the car would stand on its track for ever without a word).
        ClearTransfer();
        // Idle is set directly, also for a car with CAR_PARK. A load still held makes the idle
        // case of TransferStep look for a station again after the next change in the model.
        m_pJobState = &m_JobStates[JOB_IDLE];
        ReportNoRoute(STR_NO_ROUTE_TO_DESTINATION);
        return;
    }
    // An occupied station halts the hand-over: neither the timer nor the load advances until it is
    // free.
    if (pStation->IsOccupied())
        return;
    // Example: with a put time of 2 and sub-steps of 0.5, four sub-steps move the load and the
    // fifth offers it to the station. With a put time of zero the load is offered at once without
    // moving.
    if (m_fTransferTimer < m_fPutTime)
    {
        m_fTransferTimer += fDt;
        // For Form 3 the load stays where it is while the timer runs on.
        if (m_nForm != 3)
        {
            pLoad->SetLocalX(pLoad->GetLocalX() + fDt * m_afLoadVelocity[0]);
            pLoad->m_fPositionZ += fDt * m_afLoadVelocity[1];
            pLoad->m_fPositionY += fDt * m_afLoadVelocity[2];
        }
        return;
    }
    // The load is detached before the station gets it, so that AddBox meets a load without a
    // parent. If the station refuses, holder and parent link must both be restored, or the load
    // would belong to nobody.
    m_pHeldObject1 = nullptr;
    pLoad->SetParentLink(nullptr);
    if (!pStation->AddBox(pLoad))
    {
        m_pHeldObject1 = pLoad; // tried again in the next sub-step
        pLoad->SetParentLink(this);
        return;
    }
    if (m_pDocument)
    {
        char sz[300];
        std::snprintf(sz, sizeof sz, "Deliver %s", pLoad->m_strName.c_str());
        m_pDocument->TraceEvent(sz, 0, LOG_CAR_DELIVER, this);
    }
    pLoad->m_fRotationZ -= pStation->m_fRotationZ + GetTrack()->m_fRotationZ;
    m_strDestination = kBase;
    m_pTarget = nullptr;
    ClearTransfer();
    // Comes last because it may start the next job: the target and stop mark set there would be
    // wiped by the clearing above.
    AfterDelivery();
}

// Picks the next job in a fixed order: another car's job, the way home, parking, or else input 9.
// Going home and parking also require the dispatcher's assign mode to be 1, so a car without a
// dispatcher gets input 9.
void CGLCar::AfterDelivery()
{
    if (HasFlag(CAR_TAKE_OVER))
        if (CGLAGVcontroller* pDispatcher = FindOwnDispatcher(true))
            if (CGLCar* pOther = pDispatcher->FindJobToTakeOver(this))
            {
                TakeOverJob(pOther);
                return;
            }
    const int nMode = DispatcherAssignMode();
    if (HasFlag(CAR_RETURN_HOME) && nMode == 1)
    {
        // A missing route home is only reported. The car is sent off all the same, as
        // PlanRouteHome has already noted the home track as the place to stop.
        if (!PlanRouteHome())
            ReportNoRoute(STR_NO_ROUTE_HOME);
        FireJob(10);
        TraceStart();
    }
    else if (HasFlag(CAR_PARK) && nMode == 1)
        FireJob(11);
    else
    {
        FireJob(9);
        TraceStart();
    }
}

// ---- Taking a load ----

void CGLCar::HoldLoad(CGLElement* pLoad)
{
    m_pHeldObject1 = pLoad;
    pLoad->SetParentLink(this);
    // With the mark cleared, Draw shows the load in the car's own frame. Its local position is
    // zero because the offset on the car comes from the m_fBox positions.
    pLoad->m_bPlacedDevice = 0;
    pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
    if (CGLAGVcontroller* pDispatcher = FindOwnDispatcher(false))
        pDispatcher->NoteLoadPickedUp(pLoad);
}

// Returns 1 when the car now holds the load. On 0 the load's parent link is untouched, because
// HoldLoad runs only after a route to its destination was found; without a route the car's job is
// reset as well.
int CGLCar::TakeLoad(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_pHeldObject1 != nullptr || GetJobState() != JOB_AT_PICKUP)
        return 0;
    if (m_pDocument)
    {
        char sz[300];
        std::snprintf(sz, sizeof sz, "Pickup %s", pLoad->m_strName.c_str());
        m_pDocument->TraceEvent(sz, 0, LOG_CAR_PICKUP, this);
    }
    // The marks of the pickup stop are cleared before planning, since PlanRoute may ask the track
    // for a new stop when the destination lies on the same track.
    m_fStopPosition = NO_STOP;
    m_bArrived = 0;
    m_bStopOnTrack = 0;
    m_strDestination = pLoad->m_strDestination;
    double dLength = 0.0;
    bool bSameTrack = false;
    if (PlanRoute(m_strDestination, &dLength, &bSameTrack))
    {
        if (bSameTrack)
            m_bStopOnTrack = 1;
        HoldLoad(pLoad);
        return 1;
    }
    ResetJob();
    ReportNoRoute(STR_NO_ROUTE_TO_DESTINATION);
    return 0;
}

// ---- Dispatcher ----

CGLAGVcontroller* CGLCar::FindOwnDispatcher(bool bReport)
{
    if (CGLAGVcontroller* p = FindLinkedDispatcher(this, 3))
        return p;
    // The message is for callers that need a dispatcher. HoldLoad and DispatcherAssignMode pass
    // false and carry on without one.
    if (bReport)
    {
        char sz[512];
        std::snprintf(sz, sizeof sz, LoadResourceString(STR_NO_DISPATCHER).c_str(),
                      m_strName.c_str());
        ShowMessageBox(sz);
    }
    return nullptr;
}

// Gives 0 without a dispatcher, which keeps AfterDelivery and GiveUpJob out of their home and
// parking branches.
int CGLCar::DispatcherAssignMode()
{
    CGLAGVcontroller* p = FindOwnDispatcher(false);
    return p ? p->GetAssignMode() : 0;
}

// Plans no route itself. With an empty route list, NextRouteTrack has one planned while the car is
// on its way to the pickup.
void CGLCar::AcceptCall(const std::string& strSection, CGLElement* pSection)
{
    m_bArrived = 0;
    FireJob(0);
    TraceDispatch();
    TraceStart();
    m_strDestination = strSection;
    // A section the track does not hold as its in-station could never stop the car: without a
    // target the job ends in the next sub-step instead of the car driving round for ever.
    m_pTarget = pSection;
}

// Compares the input sections linked to the dispatcher by route length, not by distance in space.
// Returns the track of the nearest one and its X; when none can be reached the result is null and
// *pX is not written.
CGLCarTrackBase* CGLCar::FindNearestInputSection(int nDirection, double* pX)
{
    CGLAGVcontroller* pDispatcher = FindOwnDispatcher(true);
    if (pDispatcher == nullptr)
        return nullptr;
    CElementList inputs;
    CollectConnectionTargets(pDispatcher, ControlConnectName(1), inputs);
    CGLElement* pNearest = nullptr;
    double dNearest = 0.0;
    for (CGLElement* p : inputs)
    {
        if (dynamic_cast<CGLInputSection*>(p) == nullptr)
            continue;
        // A negative length means no route. Lengths of 12, 8 and 8 choose the third section.
        const double d = RouteLengthTo(p, nDirection);
        if (d >= 0.0 && (pNearest == nullptr || d <= dNearest))
        {
            pNearest = p; // on equal lengths the later one
            dNearest = d;
        }
    }
    if (pNearest == nullptr)
        return nullptr;
    *pX = pNearest->GetLocalX();
    return AsCarTrack(pNearest->m_pParentDevice);
}

void CGLCar::StartJobTo(const std::string& strSection)
{
    double dLength = 0.0;
    bool bSameTrack = false;
    // The dispatcher chose this car by its route; a car without one re-plans on its way,
    // so the section stays its target (without it the next sub-step would drop the job).
    if (!PlanRoute(strSection, &dLength, &bSameTrack) && m_pDocument)
        m_pTarget = m_pDocument->FindElementByName(strSection);
    m_bArrived = 0;
    FireJob(0);
    TraceDispatch();
    TraceStart();
    m_strDestination = strSection;
}

// On the same track the stop mark is set here, because no change of track will follow that could
// lead to a new plan.
void CGLCar::TakeOverJob(CGLCar* pOther)
{
    double dLength = 0.0;
    bool bSameTrack = false;
    if (PlanRoute(pOther->m_strDestination, &dLength, &bSameTrack))
    {
        m_bArrived = 0;
        FireJob(0);
        TraceDispatch();
        TraceStart();
        m_strDestination = pOther->m_strDestination;
        if (bSameTrack)
            m_bStopOnTrack = 1;
    }
    // Has to be last: GiveUpJob overwrites the other car's destination with base, and that
    // destination is read above.
    pOther->GiveUpJob();
}

// The counterpart to TakeOverJob, run on the car that loses its job. It chooses between home,
// parking and neither as AfterDelivery does, but with inputs 16, 15 and 14, and it looks for no
// job to take over.
void CGLCar::GiveUpJob()
{
    m_strDestination = kBase;
    m_pTarget = nullptr;
    ClearTransfer();
    if (m_pDocument)
        m_pDocument->TraceEvent("Intercept Job.", 0, LOG_CAR_INTERCEPT, this);
    const int nMode = DispatcherAssignMode();
    if (HasFlag(CAR_RETURN_HOME) && nMode == 1)
    {
        if (!PlanRouteHome())
            ReportNoRoute(STR_NO_ROUTE_HOME);
        FireJob(16);
    }
    else if (HasFlag(CAR_PARK) && nMode == 1)
    {
        FireJob(15);
        TraceStop();
    }
    else
        FireJob(14);
}

void CGLCar::ReportNoRoute(int nString)
{
    // The text is passed as an argument to "%s", so a percent sign in it is printed and not read
    // as a format.
    ReportDeviceMessage(this, 0, 1, "%s",
                        LoadResourceString(static_cast<unsigned>(nString)).c_str());
}

// ---- Routes ----

CGLCar::SRouteEnd CGLCar::GetRouteStart()
{
    SRouteEnd start;
    start.pTrack = GetTrack();
    // The X on the car's own lane, as the route hooks place a start: on a decision point's
    // branch it counts from the junction.
    start.x = GetLocalX();
    // A negative lane from the track is raised to 0. A car without a track gives a null track,
    // which FindRouteBetween refuses.
    start.nLane = start.pTrack ? std::max(0, start.pTrack->GetCarLane(this)) : 0;
    return start;
}

// Core of planning and of measuring. It puts both ends into the path finder, searches forward and
// backward, and picks a direction the car's flags allow. With pRoute null it only measures and
// leaves the car's stored route alone.
bool CGLCar::FindRouteBetween(const SRouteEnd& start, const SRouteEnd& target, double* pLength,
                              int nDirection, CElementList* pRoute, int* pForward)
{
    if (start.pTrack == nullptr || target.pTrack == nullptr)
        return false;
    // The finder is reused for each search, so nodes of the previous one must go before the new
    // ends are added.
    CPathFinder& finder = *m_pPathFinder;
    finder.Reset();
    CPathFinderNode* pFrom = nullptr;
    CPathFinderNode* pTo = nullptr;
    // Two points on one track are added together as a span; on different tracks each end is added
    // by its own track, with 1 for the start and 2 for the target.
    if (start.pTrack == target.pTrack)
    {
        if (!start.pTrack->AddRouteSpan(finder, start.x, start.nLane, target.x, target.nLane, pFrom,
                                        pTo))
            return false;
    }
    else if (!start.pTrack->FindRouteStep(1, finder, start.pTrack, start.x, start.nLane, pFrom) ||
             !target.pTrack->FindRouteStep(2, finder, target.pTrack, target.x, target.nLane, pTo))
        return false;
    if (pRoute)
        m_listRoute.clear(); // a planning that stores its choice starts from no route
    CRouteList forward, backward;
    double dForward = 0.0, dBackward = 0.0;
    // nDirection 1 allows only the forward search, -1 only the backward one, and 0 both.
    const bool bForward = nDirection != -1 && finder.Search(pFrom, pTo, forward, dForward, false);
    const bool bBackward = nDirection != 1 && finder.Search(pFrom, pTo, backward, dBackward, true);
    const bool bMayForward = HasFlag(CAR_FORWARD_ROUTES);
    const bool bMayBackward = HasFlag(CAR_BACKWARD_ROUTES);
    bool bTakeForward = true;
    if (bMayForward && bMayBackward)
    {
        if (!bForward && !bBackward)
            return false;
        // The shorter route wins and a tie goes forward: 40 against 40 drives forward, 40 against
        // 30 backward. If only one search succeeded, that one is taken.
        bTakeForward = bForward && !(bBackward && dForward > dBackward);
    }
    else if (bMayForward)
    {
        if (!bForward)
            return false;
    }
    else if (bMayBackward)
    {
        if (!bBackward)
            return false;
        bTakeForward = false;
    }
    else
    {
        *pLength = 0.0;
        // Success with length 0, while *pRoute and *pForward are not written. Callers therefore
        // start with an empty list and the car's present direction, and store no tracks when the
        // list stays empty.
        return true; // no direction allowed: nothing to store
    }
    const CRouteList& chosen = bTakeForward ? forward : backward;
    *pLength = bTakeForward ? dForward : dBackward;
    if (pRoute)
    {
        pRoute->clear();
        for (CRouteNodeOwner* p : chosen)
            pRoute->push_back(static_cast<CGLElement*>(p));
    }
    if (pForward)
        *pForward = bTakeForward ? 1 : 0;
    return true;
}

// The first entry is the track the car is already on and is dropped: A, B, C is stored as B, C.
// The list thus holds the tracks still to be entered, as NextRouteTrack expects.
void CGLCar::SetRouteTracks(const CElementList& route, int bForward)
{
    m_listRoute.assign(route.begin() + (route.empty() ? 0 : 1), route.end());
    m_bForward = bForward;
    if (CGLCarTrackBase* pTrack = GetTrack())
        pTrack->RecomputeOccupancy();
}

bool CGLCar::PlanRouteTo(const std::string& strName, double* pLength, bool* pSameTrack,
                         int nDirection)
{
    if (m_pDocument == nullptr)
        return false;
    CGLElement* pTarget = m_pDocument->FindElementByName(strName);
    if (pTarget == nullptr)
        return false;
    SRouteEnd target;
    target.pTrack = AsCarTrack(pTarget->m_pParentDevice);
    if (target.pTrack == nullptr)
        return false;
    // A target placed beyond an end of its track is moved to that end, so on a track of length 10
    // an X of 12 becomes 10.
    target.x = std::clamp<double>(pTarget->GetLocalX(), 0.0, target.pTrack->m_fLength);
    CElementList route;
    int bForward = m_bForward;
    if (!FindRouteBetween(GetRouteStart(), target, pLength, nDirection, &route, &bForward))
        return false;
    *pSameTrack = route.size() == 1;
    // Set only after a route was found; a failed plan leaves the former target in place.
    m_pTarget = pTarget;
    if (!route.empty())
        SetRouteTracks(route, bForward);
    return true;
}

bool CGLCar::PlanRoute(const std::string& strName, double* pLength, bool* pSameTrack)
{
    if (!PlanRouteTo(strName, pLength, pSameTrack, 0))
        return false;
    CGLCarTrackBase* pTrack = GetTrack();
    // With the destination on the car's present track no further track will be entered, so the car
    // is registered at its present X and its stop set right here.
    if (*pSameTrack && pTrack)
    {
        pTrack->OnCarEntered(this, GetLocalX());
        pTrack->SetCarStopAt(this, m_pTarget);
    }
    return true;
}

double CGLCar::RouteLengthTo(const std::string& strName, int nDirection)
{
    return RouteLengthTo(m_pDocument ? m_pDocument->FindElementByName(strName) : nullptr,
                         nDirection);
}

// Measures without changing the stored route or target. -1 stands for no target, no track or no
// route, so callers test for a negative value; 0 is a valid length.
double CGLCar::RouteLengthTo(const CGLElement* pTarget, int nDirection)
{
    SRouteEnd target;
    target.pTrack = pTarget ? AsCarTrack(pTarget->m_pParentDevice) : nullptr;
    if (target.pTrack == nullptr)
        return -1.0;
    target.x = pTarget->GetLocalX();
    double dLength = 0.0;
    if (!FindRouteBetween(GetRouteStart(), target, &dLength, nDirection, nullptr, nullptr))
        return -1.0;
    return dLength;
}

bool CGLCar::PlanRouteHome()
{
    SRouteEnd home;
    home.pTrack =
        m_pDocument ? AsCarTrack(m_pDocument->FindElementByName(m_strHomeTrack)) : nullptr;
    home.x = m_fHome[0];
    home.nLane = m_nHomeLane;
    // The home track stops a returning car whether a route was found or not: one that drives on
    // without a route still stops at home when it comes by there.
    m_pHomeTrackTarget = home.pTrack;
    CElementList route;
    int bForward = m_bForward;
    double dLength = 0.0;
    if (!FindRouteBetween(GetRouteStart(), home, &dLength, 0, &route, &bForward))
        return false;
    if (!route.empty())
        SetRouteTracks(route, bForward);
    return true;
}

// Plans again for the job in hand. False means that a needed route was not found; true also covers
// jobs that need no route.
bool CGLCar::ReplanRoute()
{
    const int nJob = GetJobState();
    const bool bLoaded = m_pHeldObject1 != nullptr;
    if (nJob == JOB_RETURNING && m_nHomeLane >= 0)
    {
        if (PlanRouteHome())
            return true;
        ReportNoRoute(STR_NO_ROUTE_HOME);
        return false;
    }
    // The load must fit the job: a delivery is planned only with a load and a pickup only without
    // one.
    if ((nJob == JOB_TO_DELIVERY && bLoaded) || (nJob == JOB_TO_PICKUP && !bLoaded))
    {
        double dLength = 0.0;
        bool bSameTrack = false;
        if (!PlanRoute(m_strDestination, &dLength, &bSameTrack))
        {
            ResetJob();
            ReportNoRoute(STR_NO_ROUTE_TO_DESTINATION);
            return false;
        }
        m_bStopOnTrack = bSameTrack ? 1 : 0;
    }
    return true;
}

void CGLCar::NextRouteTrack(CGLElement* pTrack)
{
    if (!m_listRoute.empty())
    {
        // Entering B with B, C stored leaves C. A track other than the next one means the car is
        // off its route, and the route is planned again from where it is.
        if (m_listRoute.front() == pTrack)
            m_listRoute.erase(m_listRoute.begin());
        else
            ReplanRoute();
        return;
    }
    const int nJob = GetJobState();
    // The list is used up but the trip goes on, so a new route is needed. Idle and evading cars
    // drive on without one.
    if (nJob == JOB_TO_DELIVERY || nJob == JOB_RETURNING || nJob == JOB_TO_PICKUP)
        ReplanRoute();
}

// ---- Evasion ----

int CGLCar::DetectApproach()
{
    CGLCarTrackBase* pTrack = GetTrack();
    if (pTrack == nullptr)
        return 0;
    // The result is the direction to evade in, or 0. A car found on the -1 side that drives
    // forward is closing in, so the answer is 1, away from it; the second test mirrors this. Each
    // side is tested only if the car may drive the way it would have to flee.
    if (HasFlag(CAR_FORWARD_ROUTES))
        if (CGLCar* p = pTrack->FindCarInDirection(this, m_dApproachDistance, -1, nullptr))
            if (p->IsForward())
                return 1;
    if (HasFlag(CAR_BACKWARD_ROUTES))
        if (CGLCar* p = pTrack->FindCarInDirection(this, m_dApproachDistance, 1, nullptr))
            if (!p->IsForward())
                return -1;
    return 0;
}

bool CGLCar::ChooseEvasionTarget(int nDirection)
{
    CGLCarTrackBase* pTrack = GetTrack();
    if (pTrack == nullptr)
        return false;
    CGLCarTrackBase* pTarget = nullptr;
    double x = 0.0;
    int nLane = 0;
    // Mode 0 goes a set distance along the route, mode 1 to the home position, mode 2 to the
    // nearest input section in the given direction. Another mode gives no target.
    switch (m_nEvadeMode)
    {
    case 0:
        if (!pTrack->LocateAlongRoute(this, m_dEvadeDistance, nDirection, &pTarget, &x, &nLane))
            return false;
        break;
    case 1:
        pTarget =
            m_pDocument ? AsCarTrack(m_pDocument->FindElementByName(m_strHomeTrack)) : nullptr;
        x = m_fHome[0];
        nLane = m_nHomeLane;
        break;
    case 2:
        pTarget = FindNearestInputSection(nDirection, &x);
        nLane = 0;
        break;
    default:
        return false;
    }
    if (pTarget == nullptr)
        return false;
    // The evasion members are written only once a track is known, so a failed choice keeps the
    // former ones. A negative lane taken over from home makes IsEvadingToTarget false.
    m_strEvadeTrack = pTarget->m_strName;
    m_pEvadeTrackTarget = pTarget;
    m_dEvadeX = x;
    m_nEvadeLane = nLane;
    return true;
}

bool CGLCar::PlanEvasion(CGLCarTrackBase* pTrack, double x, int nLane, int nDirection)
{
    SRouteEnd target;
    target.pTrack = pTrack;
    target.x = x;
    target.nLane = nLane;
    CElementList route;
    int bForward = m_bForward;
    double dLength = 0.0;
    if (!FindRouteBetween(GetRouteStart(), target, &dLength, nDirection, &route, &bForward))
    {
        ReportNoRoute(STR_NO_ROUTE_TO_EVASION);
        return false;
    }
    if (!route.empty())
        SetRouteTracks(route, bForward);
    // A standing car needs input 12 to set off on its evasion. In the other states only the route
    // changes and the job stays.
    const int nJob = GetJobState();
    if (nJob == JOB_PARKED || nJob == JOB_UNLOADING || nJob == JOB_AT_PICKUP)
    {
        TraceStart();
        FireJob(12);
    }
    return true;
}

void CGLCar::EvadeIfNeeded()
{
    if (!HasFlag(CAR_EVADE))
        return;
    const int nDirection = DetectApproach();
    // The route search is held to the direction of flight, so that the car is not led towards the
    // one approaching.
    if (nDirection != 0 && ChooseEvasionTarget(nDirection))
        PlanEvasion(AsCarTrack(m_pEvadeTrackTarget), m_dEvadeX, m_nEvadeLane, nDirection);
}
