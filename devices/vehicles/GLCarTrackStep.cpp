// The car track's sub-step: the work of each occupancy state, the stop at a target, the
// hand-over to neighbouring tracks, the room queries across tracks, the entry of cars and the
// look-ahead queries of approaching cars.
#include "devices/conveyors/GLConveyer.h"
#include "devices/vehicles/GLAGVcontroller.h"
#include "devices/vehicles/GLCar.h"
#include "devices/vehicles/GLCarTrack.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "kernel/LogText.h"

#include <algorithm>

#include "platform/Safeguards.h"

namespace
{
// Moves the cars of one track through a sub-step, keeps them apart, stops them at their targets
// and hands them to neighbouring tracks. The step of the current occupancy state works out the
// room before a car and gives it to MoveForward or MoveBackward, which asks CheckStop and then,
// for the outermost car only, tries a hand-over. The shared m_WorkList runs from the front-most
// car (largest X) to the rearmost, and entry, removal and measuring depend on that order. Entries
// and hand-overs change the list first and fire the state machine afterwards. The look-ahead
// queries read the same list and follow the neighbour links until their distance is used up.
constexpr float kEndTolerance = 0.001f;
// Tested as nDepth++ > 10, so the counts 0 to 10 pass: a query moves on eleven times at most, and
// the twelfth track answers with the sum so far.
constexpr int kMaxRoomDepth = 10;

// An unchecked cast. It relies on m_WorkList holding nothing but cars, which the entry methods
// keep up by refusing every other element.
CGLCar* Car(CGLElement* p)
{
    return static_cast<CGLCar*>(p);
}
} // namespace

// ---- Free length ----

float CGLCarTrackBase::FreeAtStart() const
{
    if (m_WorkList.empty())
        return m_fLength;
    // X is a car's centre. The result is negative while the rearmost car still hangs over the
    // entry: a car 2 long at X 0 gives -1, so nothing can enter behind it.
    const CGLElement* pRear = m_WorkList.back();
    return pRear->GetLocalX() - pRear->m_fLength / 2.0f;
}

float CGLCarTrackBase::FreeAtEnd()
{
    if (m_WorkList.empty())
        return m_fLength;
    // On a track 10 long, a front-most car 2 long at X 7 ends at 8 and leaves 2.
    const CGLElement* pFront = m_WorkList.front();
    return m_fLength - (pFront->GetLocalX() + pFront->m_fLength / 2.0f);
}

float CGLCarTrackBase::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* /*pLoad*/)
{
    return FreeAtStart();
}

// Covers this track alone. The sum over several short tracks is made by GetRoomAtStart, which
// RoomOfNext prefers when the neighbour is a car track.
float CGLCarTrackBase::GetFreeRoomForCar(CGLElement* /*pFrom*/, CGLElement* /*pLoad*/)
{
    return FreeAtStart();
}

// Measured at the far end, because the car that asks would enter there running backward.
float CGLCarTrackBase::GetFreeRoomForCar2(CGLElement* /*pFrom*/, CGLElement* /*pLoad*/)
{
    return FreeAtEnd();
}

// ---- Room across tracks ----

float CGLCarTrackBase::GetRoomAtStart(CGLCarTrackBase* pFrom, CGLCar* pCar, float fCarried,
                                      int& nDepth)
{
    // fCarried is the empty length of the tracks already passed, so r counts from the end of the
    // track that asked first.
    const float r = FreeAtStart() + fCarried;
    if (!m_WorkList.empty())
        return r; // also where a ring leads back to the asking track: up to its rearmost car
    // RoomAheadOfFront subtracts the same margin again, so adding it here lets the car's centre,
    // not its front, reach the end of the last track.
    if (m_pNextDevice == nullptr)
        return r + Margin(pCar); // a car may run to the very end
    // Looking further is needed only while the room is within the margin. With a margin of 1 and
    // empty tracks 0.4 long the sum goes 0.4, 0.8, 1.2 and stops at the third track.
    if (r > Margin(pCar))
        return r;
    CGLCarTrackBase* pNext = AsCarTrack(m_pNextDevice);
    if (nDepth++ > kMaxRoomDepth || this == pFrom || pNext == nullptr)
        return r;
    return pNext->GetRoomAtStart(this, pCar, r, nDepth);
}

// The mirror of GetRoomAtStart for backward cars. At each track GetPreviousTrackFor picks the one
// branch to follow, so the room is that of a single path and not of all the tracks leading in.
float CGLCarTrackBase::GetRoomAtEnd(CGLCarTrackBase* pFrom, CGLCar* pCar, float fCarried,
                                    int& nDepth)
{
    const float r = FreeAtEnd() + fCarried;
    if (!m_WorkList.empty())
        return r;
    CGLElement* pPrevious = GetPreviousTrackFor(pCar);
    if (pPrevious == nullptr)
        return r;
    if (r > Margin(pCar))
        return r;
    CGLCarTrackBase* pTrack = AsCarTrack(pPrevious);
    if (nDepth++ > kMaxRoomDepth || this == pFrom || pTrack == nullptr)
        return r;
    return pTrack->GetRoomAtEnd(this, pCar, r, nDepth);
}

// Up to four tracks may lead in here. The one that heads the car's route wins; without a match, or
// without a car, the first link that is set is taken, so the order of the links matters.
CGLElement* CGLCarTrackBase::GetPreviousTrackFor(CGLCar* pCar)
{
    CGLElement* pHead = pCar ? pCar->GetRouteHead() : nullptr;
    CGLElement* const aPrevious[] = {m_pPreviousDevice, m_pPreviousDevice2, m_pPreviousDevice3,
                                     m_pPreviousDevice4};
    if (pHead != nullptr)
        for (CGLElement* p : aPrevious)
            if (p == pHead)
                return p;
    for (CGLElement* p : aPrevious)
        if (p != nullptr)
            return p;
    return nullptr;
}

float CGLCarTrackBase::RoomOfNext(CGLElement* pNext, CGLCar* pCar)
{
    // Asked for every car ahead every sub-step, mostly of the same neighbour.
    const std::type_info* pType = &typeid(*pNext);
    // The type is part of the key because a different object may later stand at the same address.
    // A neighbour that is no car track is remembered too, as a null track.
    if (pNext != m_pRoomNextKey || pType != m_pRoomNextType)
    {
        m_pRoomNextKey = pNext;
        m_pRoomNextType = pType;
        m_pRoomNextTrack = AsCarTrack(pNext);
    }
    if (CGLCarTrackBase* pTrack = m_pRoomNextTrack)
    {
        // The depth count starts afresh for each query and is passed by reference through the
        // whole chain of tracks.
        int nDepth = 0;
        return pTrack->GetRoomAtStart(this, pCar, 0.0f, nDepth);
    }
    return pNext->GetFreeRoomForCar(this, pCar);
}

float CGLCarTrackBase::RoomOfPrevious(CGLElement* pPrevious, CGLCar* pCar)
{
    if (CGLCarTrackBase* pTrack = AsCarTrack(pPrevious))
    {
        int nDepth = 0;
        return pTrack->GetRoomAtEnd(this, pCar, 0.0f, nDepth);
    }
    return pPrevious->GetFreeRoomForCar2(this, pCar);
}

float CGLCarTrackBase::RoomAheadOfFront(CGLCar* pCar)
{
    const float x = pCar->GetLocalX();
    // With nothing beyond the end no margin is kept, so the room becomes exactly 0 when the centre
    // stands at m_fLength. The automatic reversal tests for that value.
    if (m_pNextDevice == nullptr)
        return m_fLength - x;
    // On a track 10 long with the car at X 8, a margin of 1 and 3 free on the next track, the car
    // may move 10 + 3 - 9 = 4.
    return m_fLength + RoomOfNext(m_pNextDevice, pCar) - (x + Margin(pCar));
}

float CGLCarTrackBase::RoomBehindRear(CGLCar* pCar)
{
    const float x = pCar->GetLocalX();
    CGLElement* pPrevious = GetPreviousTrackFor(pCar);
    // The mirror of the open far end: the centre may run back to X 0.
    if (pPrevious == nullptr)
        return x;
    return RoomOfPrevious(pPrevious, pCar) + (x - Margin(pCar));
}

// ---- Moving, stopping and handing over ----

void CGLCarTrackBase::MoveForward(CGLCar* pCar, float fRoom, bool bFront, float fDt)
{
    // Negative room means the car is already closer than its margin; it then waits and is never
    // pushed back. Room 0 passes on purpose, so a car waiting at the end still tries its
    // hand-over.
    if (fRoom < 0.0f || !pCar->MayMove())
        return;
    const float fStep = pCar->GetSpeed() * fDt;
    // A step longer than the room is cut to the room. At an open end X is set to m_fLength itself,
    // since adding the difference could round to a value that misses the exact test for reversal.
    if (fStep <= fRoom)
        pCar->SetLocalX(pCar->GetLocalX() + fStep);
    else if (bFront && m_pNextDevice == nullptr)
        pCar->SetLocalX(m_fLength);
    else
        pCar->SetLocalX(pCar->GetLocalX() + fRoom);
    // The stop is checked before the hand-over, so a car that has reached its target near the end
    // stays on this track.
    if (!CheckStop(pCar, fDt) && bFront)
        PassCarForward(pCar);
}

void CGLCarTrackBase::MoveBackward(CGLCar* pCar, float fRoom, bool bRear, float fDt)
{
    if (fRoom < 0.0f || !pCar->MayMove())
        return;
    const float fStep = pCar->GetSpeed() * fDt; // negative
    // The speed is negative here, so its sign is turned for the comparison. At an open start X
    // becomes exactly 0, the value that the reversal of backward cars compares with.
    if (-fStep <= fRoom)
        pCar->SetLocalX(pCar->GetLocalX() + fStep);
    else if (bRear && GetPreviousTrackFor(pCar) == nullptr)
        pCar->SetLocalX(0.0f);
    else
        pCar->SetLocalX(pCar->GetLocalX() - fRoom);
    if (!CheckStop(pCar, fDt) && bRear)
        PassRearCar(pCar);
}

bool CGLCarTrackBase::CheckStop(CGLCar* pCar, float fDt)
{
    double s = 0.0;
    const bool bRouteDone = pCar->GetRouteHead() == nullptr;
    // Home and evasion targets count only on their own track and after the route is used up; a car
    // merely passing through does not stop for them.
    const bool bEvading =
        pCar->IsEvadingToTarget() && bRouteDone && pCar->GetEvadeTrackTarget() == this;
    // An explicit stop on the track takes precedence over going home, and that over evading.
    if (pCar->IsStopOnTrack())
        s = pCar->GetStopPosition();
    else if (pCar->IsReturningHome() && bRouteDone && pCar->GetHomeTrackTarget() == this)
        s = pCar->GetHomeX();
    else if (bEvading)
        s = pCar->GetEvadeX();
    else
        return false;
    const double v = pCar->GetSpeed();
    const double dStep = v * fDt;
    const double x = pCar->GetLocalX();
    double r = s;
    // A target within one step of the end is moved back by that step. With length 10, step 0.1 and
    // target 10 the car stops around 9.9, before it comes near enough to be handed on.
    if (s > m_fLength - dStep)
        r = m_fLength - dStep;
    else if (s < dStep)
        r = 0.0;
    // True once the next step would reach or pass the target, or when it is already behind the
    // car. With target 5 and step 0.1, a car at 4.85 runs on and one at 4.95 stops.
    const bool bWithin =
        pCar->IsForward() ? !(x <= r && r > x + dStep) : !(r <= x && x + dStep > r);
    if (!bWithin)
        return false;
    // The answer is false whether or not a new place was found, so the evading car may still be
    // handed on in this sub-step.
    if (bEvading && pCar->DetectApproach() != 0)
    {
        // Still in the way: move on to a new place rather than stop here.
        const int nDirection = pCar->DetectApproach();
        if (pCar->ChooseEvasionTarget(nDirection))
            pCar->PlanEvasion(AsCarTrack(pCar->GetEvadeTrackTarget()), pCar->GetEvadeX(),
                              pCar->GetEvadeLane(), nDirection);
        return false;
    }
    // The car is placed 0.001 short of the target, on the side it came from.
    pCar->SetLocalX(static_cast<float>(pCar->IsForward() ? r - 0.001 : r + 0.001));
    pCar->SetArrived(1);
    return true;
}

void CGLCarTrackBase::AfterCarLeft()
{
    // Read before Fire, which may change m_pState. The caller has already taken the car off the
    // list.
    const int nState = m_pState->m_nStateNumber;
    Fire(IN_FRONT_REMOVED);
    if (nState == OCC_ONE_FORWARD || nState == OCC_ONE_BACKWARD)
        return;
    // From three cars to two nothing more is fired. From two to one the machine also learns that a
    // single car is left, and with none left the state is set directly.
    if (m_WorkList.size() == 1)
        Fire(IN_ONE_LEFT);
    else if (m_WorkList.empty())
        m_pState = &m_States[OCC_EMPTY];
}

void CGLCarTrackBase::PassCarForward(CGLCar* pCar)
{
    // A car counts as at the end from 0.001 before it.
    if (m_pNextDevice == nullptr || pCar->GetLocalX() <= m_fLength - kEndTolerance)
        return;
    if (!(pCar->m_fLength / 2.0f < RoomOfNext(m_pNextDevice, pCar)))
        return;
    // The neighbour may still refuse. The car then stays on the list and the hand-over is tried
    // again in a later sub-step; the list must not be changed before the neighbour has accepted.
    if (!m_pNextDevice->AddBoxFromPrevious(pCar))
        return;
    m_WorkList.erase(std::find(m_WorkList.begin(), m_WorkList.end(), pCar));
    AfterCarLeft();
}

void CGLCarTrackBase::PassRearCar(CGLCar* pCar)
{
    PassCarBackward(GetPreviousTrackFor(pCar), pCar);
}

void CGLCarTrackBase::PassCarBackward(CGLElement* pPrevious, CGLCar* pCar)
{
    CGLCarTrackBase* pTrack = AsCarTrack(pPrevious);
    // A car goes back only onto another car track, while the forward hand-over accepts any
    // neighbour that takes the car.
    if (pTrack == nullptr || !(pCar->GetLocalX() < kEndTolerance))
        return;
    int nDepth = 0;
    if (!(pCar->m_fLength / 2.0f < pTrack->GetRoomAtEnd(this, pCar, 0.0f, nDepth)))
        return;
    if (!pTrack->AddBoxToPrevious(pCar))
        return;
    m_WorkList.erase(std::find(m_WorkList.begin(), m_WorkList.end(), pCar));
    AfterCarLeft();
}

// ---- The occupancy states' work ----

void CGLCarTrackBase::StepOneForward(float fDt)
{
    if (m_WorkList.empty())
        return; // a damaged record's state may name a car that is not there
    CGLCar* pCar = Car(m_WorkList.front());
    const float fRoom = RoomAheadOfFront(pCar);
    // The exact comparison works because MoveForward puts the car on m_fLength itself. The turn
    // uses up this sub-step, and the car moves off in the next one.
    if (m_pNextDevice == nullptr && pCar->GetAutoReverse() && fRoom == 0.0f)
    {
        pCar->SetBackward();
        Fire(IN_REVERSED);
        return;
    }
    MoveForward(pCar, fRoom, true, fDt);
}

void CGLCarTrackBase::StepOneBackward(float fDt)
{
    if (m_WorkList.empty())
        return; // a damaged record's state may name a car that is not there
    CGLCar* pCar = Car(m_WorkList.front());
    if (GetPreviousTrackFor(pCar) == nullptr && pCar->GetAutoReverse() && pCar->GetLocalX() == 0.0f)
    {
        pCar->SetForward();
        Fire(IN_REVERSED);
        return;
    }
    MoveBackward(pCar, RoomBehindRear(pCar), true, fDt);
}

// Works from the front-most car to the rearmost, so each follower is measured against the position
// its leader has just reached.
void CGLCarTrackBase::StepAllForward(float fDt)
{
    std::size_t i = 0;
    while (i < m_WorkList.size())
    {
        CGLCar* pCar = Car(m_WorkList[i]);
        if (i == 0)
        {
            const float fRoom = RoomAheadOfFront(pCar);
            if (m_pNextDevice == nullptr && pCar->GetAutoReverse() && fRoom == 0.0f)
            {
                // The loop goes on with the cars behind although the state has changed; the new
                // state's step takes over in the next sub-step.
                pCar->SetBackward();
                Fire(IN_FRONT_TURNED_BACK);
                ++i;
                continue;
            }
            if (pCar->IsForward())
                MoveForward(pCar, fRoom, true, fDt);
            // After a hand-over index 0 already holds the next car, so i must not advance or that
            // car would lose its move.
            if (!m_WorkList.empty() && m_WorkList.front() != pCar)
                continue; // handed on: the next car is now the front-most
        }
        else if (pCar->IsForward())
        {
            const CGLElement* pAhead = m_WorkList[i - 1];
            // If the car ahead is 2 long at X 6, its rear is at 5. A car at X 3 with a margin of
            // 1.2 may then move 0.8.
            const float fRear = pAhead->GetLocalX() - pAhead->m_fLength / 2.0f;
            MoveForward(pCar, fRear - (pCar->GetLocalX() + Margin(pCar)), false, fDt);
        }
        ++i;
    }
}

// The reverse of StepAllForward: it starts at the rearmost car, which leads when the cars run
// backward.
void CGLCarTrackBase::StepAllBackward(float fDt)
{
    std::size_t n = m_WorkList.size();
    while (n > 0)
    {
        const std::size_t i = n - 1;
        CGLCar* pCar = Car(m_WorkList[i]);
        if (i + 1 == m_WorkList.size())
        {
            if (GetPreviousTrackFor(pCar) == nullptr && pCar->GetAutoReverse() &&
                pCar->GetLocalX() == 0.0f)
            {
                pCar->SetForward();
                Fire(IN_REAR_TURNED_FORWARD);
                --n;
                continue;
            }
            if (!pCar->IsForward())
                MoveBackward(pCar, RoomBehindRear(pCar), true, fDt);
        }
        else if (!pCar->IsForward())
        {
            const CGLElement* pBehind = m_WorkList[i + 1];
            const float fFront = pBehind->GetLocalX() + pBehind->m_fLength / 2.0f;
            MoveBackward(pCar, (pCar->GetLocalX() - Margin(pCar)) - fFront, false, fDt);
        }
        // Handing back the rearmost car shortens the list, so the index is held within the new
        // size.
        n = std::min(i, m_WorkList.size());
    }
}

// Cars of both directions share the track here. The forward cars move first from the front, then
// the backward cars from the rear, so a backward car sees where the cars behind it have got to.
void CGLCarTrackBase::StepMixed(float fDt)
{
    std::size_t i = 0;
    while (i < m_WorkList.size())
    {
        CGLCar* pCar = Car(m_WorkList[i]);
        if (pCar->IsForward())
        {
            if (i == 0)
            {
                MoveForward(pCar, RoomAheadOfFront(pCar), true, fDt);
                if (!m_WorkList.empty() && m_WorkList.front() != pCar)
                    continue;
            }
            else
            {
                const CGLElement* pAhead = m_WorkList[i - 1];
                const float fRear = pAhead->GetLocalX() - pAhead->m_fLength / 2.0f;
                MoveForward(pCar, fRear - (pCar->GetLocalX() + Margin(pCar)), false, fDt);
            }
        }
        ++i;
    }
    std::size_t n = m_WorkList.size();
    while (n > 0)
    {
        const std::size_t k = n - 1;
        CGLCar* pCar = Car(m_WorkList[k]);
        if (!pCar->IsForward())
        {
            if (k + 1 == m_WorkList.size())
                MoveBackward(pCar, RoomBehindRear(pCar), true, fDt);
            else
            {
                const CGLElement* pBehind = m_WorkList[k + 1];
                const float fFront = pBehind->GetLocalX() + pBehind->m_fLength / 2.0f;
                MoveBackward(pCar, (pCar->GetLocalX() - Margin(pCar)) - fFront, false, fDt);
            }
        }
        n = std::min(k, m_WorkList.size());
    }
}

// ---- Entry of cars ----

int CGLCarTrackBase::AddBox(CGLElement* pCar)
{
    return AddBoxFromPrevious(pCar);
}

int CGLCarTrackBase::AddBoxFromPrevious(CGLElement* pElement)
{
    auto* pCar = CachedCast<CGLCar>(pElement);
    if (pCar == nullptr)
        return 0;
    // An empty track takes a car of any length. Otherwise the comparison is strict: a car 2 long
    // needs more than 1 free.
    if (!m_WorkList.empty() && !(pCar->m_fLength / 2.0f < FreeAtStart()))
        return 0;
    TraceArrival(pCar);
    // Position and parent are set before the car joins the list, and the machine is fired when the
    // list is complete.
    OnCarEntered(pCar, 0.0f);
    m_WorkList.push_back(pCar);
    Fire(IN_FORWARD_ADDED);
    pCar->NextRouteTrack(this);
    return 1;
}

int CGLCarTrackBase::AddBoxToPrevious(CGLElement* pElement)
{
    auto* pCar = CachedCast<CGLCar>(pElement);
    if (pCar == nullptr)
        return 0;
    pCar->SetBackward();
    if (!m_WorkList.empty() && !(pCar->m_fLength / 2.0f < FreeAtEnd()))
        return 0;
    TraceArrival(pCar);
    OnCarEntered(pCar, m_fLength);
    // A car that enters backward stands at the far end and therefore becomes the first on the
    // list.
    m_WorkList.insert(m_WorkList.begin(), pCar);
    Fire(IN_BACKWARD_ADDED);
    pCar->NextRouteTrack(this);
    return 1;
}

void CGLCarTrackBase::TraceArrival(const CGLCar* pCar)
{
    // Built only when a trace writer wants arrival texts, as the conveyors' are: the step builds
    // no text otherwise.
    if (CGLConveyer::s_bTraceTexts && m_pDocument)
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pCar->m_strName), 0, 1, this);
}

void CGLCarTrackBase::OnCarEntered(CGLCar* pCar, float x)
{
    pCar->SetArrived(0);
    pCar->SetLocalX(x);
    pCar->m_fPositionY = 0.0f;
    pCar->SetParentLink(this);
    pCar->m_bPlacedDevice = 0;
    pCar->m_fSpeed = m_bObeyTrackSpeed ? m_fTrackSpeed : pCar->GetOwnSpeed();
    const bool bLoaded = pCar->m_pHeldObject1 != nullptr;
    const int nJob = pCar->GetJobState();
    if (nJob == CGLCar::JOB_TO_PICKUP && !bLoaded)
    {
        // A car sent to fetch a load stops only on the track whose in-station is its destination,
        // and only if the dispatcher accepts it for the waiting load.
        if (m_pInStation == nullptr || pCar->m_strDestination != m_pInStation->m_strName)
            return;
        CGLAGVcontroller* pDispatcher = FindDispatcher();
        if (pDispatcher == nullptr || !pDispatcher->AcceptsCarFor(m_pInStation->GetHeldObject1()))
            return;
    }
    else if (nJob == CGLCar::JOB_IDLE && !bLoaded)
    {
        // The calls first: the dispatcher is looked for among the in-station's links only when
        // there is a call to hand out, not on every entry of an idle car.
        if (m_listCalls.empty())
            return;
        CGLAGVcontroller* pDispatcher = FindDispatcher();
        CGLElement* pWaiting = m_pInStation ? m_pInStation->GetHeldObject1() : nullptr;
        // On a refusal the call stays at the head of the list for a later idle car.
        if (pDispatcher == nullptr || !pDispatcher->AcceptsCarFor(pWaiting))
            return;
        // A copy, because the next line erases the string it was read from.
        const std::string strCall = m_listCalls.front();
        m_listCalls.erase(m_listCalls.begin());
        // Sets one bit and keeps the others: a flag word of 3 becomes 7.
        if (pWaiting)
            pWaiting->SetFlagWord(0, pWaiting->GetFlagWord(0) | 4u); // a car is on its way
        pCar->AcceptCall(strCall, FindStation(strCall));
    }
    else if (!(nJob == CGLCar::JOB_TO_DELIVERY && bLoaded))
        return;
    // The destination is read only now, after AcceptCall had its turn. A station that is not found
    // here sets no stop.
    if (CGLElement* pStation = FindStation(pCar->m_strDestination))
        SetCarStopAt(pCar, pStation);
}

// ---- Look-ahead ----

CGLCar* CGLCarTrackBase::FindCarInDirection(CGLCar* pCar, double dDistance, int nDirection,
                                            CGLElement* pFrom)
{
    if (nDirection < 0)
        return FindCarBehind(pCar, dDistance, pFrom);
    if (nDirection > 0)
        return FindCarAhead(pCar, dDistance);
    return nullptr;
}

namespace
{
// The tracks a look for approaching cars has passed on to: like the room queries it stops after
// eleven, so that a ring whose pieces add less than the car's overhang cannot ask for ever.
thread_local int t_nLookDepth = 0;

// Counts down on every way out of a look, early returns included. Copying is forbidden since a
// copy would count down without having counted up.
struct SLookDepth
{
    SLookDepth() { ++t_nLookDepth; }
    ~SLookDepth() { --t_nLookDepth; }
    SLookDepth(const SLookDepth&) = delete;
    SLookDepth& operator=(const SLookDepth&) = delete;
};
} // namespace

CGLCar* CGLCarTrackBase::FindCarOnPreviousTracks(CGLCar* pCar, double dDistance)
{
    if (t_nLookDepth > kMaxRoomDepth)
        return nullptr;
    const SLookDepth depth;
    // All four branches are asked with the same remaining distance, and the first car found is
    // returned, which need not be the nearest.
    for (CGLElement* p :
         {m_pPreviousDevice, m_pPreviousDevice2, m_pPreviousDevice3, m_pPreviousDevice4})
        if (CGLCarTrackBase* pTrack = AsCarTrack(p); pTrack && pTrack != this)
            if (CGLCar* pFound = pTrack->FindCarInDirection(pCar, dDistance, -1, this))
                return pFound;
    return nullptr;
}

CGLCar* CGLCarTrackBase::FindCarOnTrack(CGLElement* pElement, CGLCar* pCar, double dDistance)
{
    CGLCarTrackBase* pTrack = AsCarTrack(pElement);
    if (pTrack == nullptr || pTrack == this || t_nLookDepth > kMaxRoomDepth)
        return nullptr;
    const SLookDepth depth;
    return pTrack->FindCarInDirection(pCar, dDistance, 1, this);
}

CGLCar* CGLCarTrackBase::FindCarBehind(CGLCar* pCar, double dDistance, CGLElement* /*pFrom*/)
{
    auto it = std::find(m_WorkList.begin(), m_WorkList.end(), pCar);
    if (it != m_WorkList.end())
    {
        // Measured from the car's rear. A negative value is the part hanging over the previous
        // track, and it lengthens the distance left: with a rear at -1, a look of 5 goes on as 6
        // from that track's end.
        const double dRear = pCar->GetLocalX() - pCar->m_fLength / 2.0;
        if (it + 1 != m_WorkList.end())
        {
            const CGLElement* pBehind = *(it + 1);
            const double dGap = dRear - (pBehind->GetLocalX() + pBehind->m_fLength / 2.0);
            return dGap <= dDistance ? Car(*(it + 1)) : nullptr;
        }
        if (dRear > dDistance)
            return nullptr;
        return FindCarOnPreviousTracks(pCar, dDistance - dRear);
    }
    if (!m_WorkList.empty())
    {
        // The car asked about is on another track, so the look comes in from this track's end and
        // meets the front-most car first.
        const CGLElement* pFront = m_WorkList.front();
        const double dFree = m_fLength - (pFront->GetLocalX() + pFront->m_fLength / 2.0);
        return dDistance < dFree ? nullptr : Car(m_WorkList.front());
    }
    if (dDistance <= m_fLength)
        return nullptr;
    return FindCarOnPreviousTracks(pCar, dDistance - m_fLength);
}

CGLCar* CGLCarTrackBase::FindCarAhead(CGLCar* pCar, double dDistance)
{
    auto it = std::find(m_WorkList.begin(), m_WorkList.end(), pCar);
    if (it != m_WorkList.end())
    {
        const double dFront = pCar->GetLocalX() + pCar->m_fLength / 2.0;
        if (it != m_WorkList.begin())
        {
            const CGLElement* pAhead = *(it - 1);
            const double dGap = (pAhead->GetLocalX() - pAhead->m_fLength / 2.0) - dFront;
            return dGap <= dDistance ? Car(*(it - 1)) : nullptr;
        }
        const double dGap = m_fLength - dFront;
        if (dGap > dDistance)
            return nullptr;
        // With the car's front at 8 on a track 10 long, a look of 5 uses 2 here and continues with
        // 3 on the next track.
        return FindCarOnTrack(m_pNextDevice, pCar, dDistance - dGap);
    }
    if (!m_WorkList.empty())
    {
        const CGLElement* pRear = m_WorkList.back();
        const double dRear = pRear->GetLocalX() - pRear->m_fLength / 2.0;
        return dRear > dDistance ? nullptr : Car(m_WorkList.back());
    }
    if (m_fLength >= dDistance)
        return nullptr;
    return FindCarOnTrack(m_pNextDevice, pCar, dDistance - m_fLength);
}

// Finds the point dDistance away from the car by following the first usable links, not the car's
// route. It returns false only for a null car or a direction other than 1 and -1; an open end
// gives the end itself.
bool CGLCarTrackBase::LocateAlongRoute(CGLCar* pCar, double dDistance, int nDirection,
                                       CGLCarTrackBase** ppTrack, double* pX, int* pLane)
{
    if (pCar == nullptr || (nDirection != 1 && nDirection != -1))
        return false;
    CGLCarTrackBase* pTrack = this;
    for (int nGuard = 0; nGuard < 1000; ++nGuard)
    {
        // Each track asks for itself: a ring that leads back to the car's own track starts at
        // the car there again.
        const bool bOnTrack = pCar->m_pParentDevice == pTrack;
        *ppTrack = pTrack;
        *pLane = 0;
        if (nDirection == 1)
        {
            const double dStart = bOnTrack ? pTrack->GetCarPosition(pCar) : 0.0;
            const int nLane = bOnTrack ? pTrack->GetCarLane(pCar) : 0;
            const double dLane = pTrack->GetLaneLength(nLane);
            // From X 3 on a track 10 long, a distance of 12 leaves 5 for the next track, so the
            // point is at X 5 there.
            if (dLane - dStart >= dDistance)
            {
                *pX = dStart + dDistance;
                return true;
            }
            CGLCarTrackBase* pNext = AsCarTrack(pTrack->m_pNextDevice);
            if (pNext == nullptr)
            {
                *pX = pTrack->m_fLength;
                return true;
            }
            dDistance -= dLane - dStart;
            pTrack = pNext;
        }
        else
        {
            const double dStart = bOnTrack ? pTrack->GetCarPosition(pCar) : pTrack->m_fLength;
            // Backward from X 3, a distance of 5 leaves 2. On a previous track 10 long the point
            // is then at X 8.
            if (dStart >= dDistance)
            {
                *pX = dStart - dDistance;
                return true;
            }
            CGLCarTrackBase* pPrevious = nullptr;
            for (CGLElement* p : {pTrack->m_pPreviousDevice, pTrack->m_pPreviousDevice2,
                                  pTrack->m_pPreviousDevice3, pTrack->m_pPreviousDevice4})
                if ((pPrevious = AsCarTrack(p)) != nullptr)
                    break;
            if (pPrevious == nullptr)
            {
                *pX = 0.0;
                return true;
            }
            dDistance -= dStart;
            pTrack = pPrevious;
        }
    }
    return true; // a ring longer than any evasion: the last track reached
}
