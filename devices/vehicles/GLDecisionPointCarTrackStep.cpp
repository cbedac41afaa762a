// The decision point's sub-step: the lane and branch machines' work, the turn at the junction,
// the stop at a target, the hand-over at the lane ends, the entries, the room queries of the
// neighbours and the look-ahead of approaching cars.
#include "devices/vehicles/GLCar.h"
#include "devices/vehicles/GLDecisionPointCarTrack.h"
#include "elements/CachedCast.h"
#include "platform/Messages.h"

#include <algorithm>

#include "platform/Safeguards.h"

namespace
{
constexpr float kDecisionPointCarTrackStepEndTolerance = 0.001f;

CGLCar* DecisionPointCarTrackStepCar(CGLElement* p)
{
    return static_cast<CGLCar*>(p);
}

float Half(const CGLElement* p)
{
    return p ? p->m_fLength / 2.0f : 0.0f;
}
} // namespace

int CGLDecisionPointCarTrack::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (!CGLElement::TransferStep(fDt, nFlag, pOrigin))
        return 0;
    if (m_nCarCount <= 1)
        m_bLaneReported = false;
    if (m_nBranchCarCount <= 1)
        m_bBranchReported = false;
    // Both machines work from the states the sub-step began with: a car that turns into a
    // branch moves on from there in the next sub-step.
    const int nBranch = m_pBranchState->m_nStateNumber;
    switch (m_pState->m_nStateNumber)
    {
    case OCC_ONE_FORWARD:
        StepOneForward(fDt);
        break;
    case OCC_ONE_BACKWARD:
        StepOneBackward(fDt);
        break;
    case OCC_EMPTY:
        break;
    default:
        ReportTooManyCars(m_bLaneReported);
        break;
    }
    switch (nBranch)
    {
    case OCC_ONE_FORWARD:
        StepBranchForward(fDt);
        break;
    case OCC_ONE_BACKWARD:
        StepBranchBackward(fDt);
        break;
    case OCC_EMPTY:
        break;
    default:
        ReportTooManyCars(m_bBranchReported);
        break;
    }
    return 0;
}

int CGLDecisionPointCarTrack::ResetForRun()
{
    m_bLaneReported = m_bBranchReported = false;
    return CGLCarTrackBase::ResetForRun();
}

// Once for each time a machine comes to count more than one car; its cars do not move. A modal
// box in every sub-step would leave the user no way to stop the run.
void CGLDecisionPointCarTrack::ReportTooManyCars(bool& bReported)
{
    if (bReported)
        return;
    bReported = true;
    ShowMessageBox("Only one car is allowed on the decision point car track.");
}

int CGLDecisionPointCarTrack::ChooseLane(CGLCar* pCar)
{
    int nLane = 0;
    if (CGLElement* pHead = pCar->GetRouteHead())
        nLane = pHead == m_pBranchNextDevice ? 1 : pHead == m_pBranchNextDevice2 ? 2 : 0;
    else if (pCar->IsReturningHome() && pCar->GetHomeTrackTarget() == this)
        nLane = pCar->GetHomeLane();
    return nLane == 1 || (nLane == 2 && IsThreeWay()) ? nLane : 0;
}

void CGLDecisionPointCarTrack::StepOneForward(float fDt)
{
    if (m_WorkList.empty())
        return; // a damaged record's state may name a car that is not there
    CGLCar* pCar = DecisionPointCarTrackStepCar(m_WorkList.front());
    const double E0 = GetLaneEnd(0);
    const double J = Junction();
    float fRoom = 0.0f;
    if (m_pNextDevice == nullptr)
    {
        fRoom = static_cast<float>(E0 - pCar->GetLocalX());
        if (pCar->GetAutoReverse() && fRoom <= 0.0f)
        {
            pCar->SetBackward();
            Fire(IN_REVERSED);
            return;
        }
    }
    else
        // An empty car track ahead shorter than the margin is looked past as the car track does:
        // its own free length alone would hold a car longer than twice it at the lane end.
        fRoom = RoomOfNext(m_pNextDevice, pCar) +
                static_cast<float>(E0 - (pCar->GetLocalX() + Margin(pCar)));
    if (fRoom >= 0.0f && pCar->MayMove())
    {
        const float fStep = pCar->GetSpeed() * fDt;
        const float x = pCar->GetLocalX();
        if (fStep >= fRoom)
            pCar->SetLocalX(m_pNextDevice ? x + fRoom : static_cast<float>(E0));
        else if (x <= J && x + fStep > J)
        {
            // The junction is passed in this sub-step: the car keeps its lane or turns.
            const int nLane = ChooseLane(pCar);
            if (nLane == 0)
            {
                pCar->SetLocalX(x + fStep);
                return;
            }
            Lane(nLane).push_back(pCar);
            pCar->SetLocalX(nLane == 1 ? 0.0f : static_cast<float>(J));
            pCar->m_fPositionY = 0.0f;
            m_WorkList.erase(m_WorkList.begin());
            SetLane(OCC_EMPTY, 0);
            FireBranch(IN_FORWARD_ADDED);
            return;
        }
        else
            pCar->SetLocalX(x + fStep);
    }
    if (!CheckStopOnLane(pCar, fDt))
        PassCarForwardOnLane(pCar);
}

void CGLDecisionPointCarTrack::StepOneBackward(float fDt)
{
    if (m_WorkList.empty())
        return; // a damaged record's state may name a car that is not there
    CGLCar* pCar = DecisionPointCarTrackStepCar(m_WorkList.front());
    CGLElement* pPrevious = GetPreviousTrackFor(pCar);
    float fRoom = pCar->GetLocalX();
    if (pPrevious == nullptr)
    {
        if (pCar->GetAutoReverse() && fRoom <= 0.0f)
        {
            pCar->SetForward();
            Fire(IN_REVERSED);
            return;
        }
    }
    else
        // Looked past a short empty track, as ahead: else a long car could never leave by the
        // entry.
        fRoom = RoomOfPrevious(pPrevious, pCar) + (pCar->GetLocalX() - Margin(pCar));
    if (fRoom >= 0.0f && pCar->MayMove())
    {
        const float fStep = pCar->GetSpeed() * fDt; // negative
        if (-fStep >= fRoom)
            pCar->SetLocalX(pPrevious ? pCar->GetLocalX() - fRoom : 0.0f);
        else
            pCar->SetLocalX(pCar->GetLocalX() + fStep);
    }
    if (!CheckStopOnLane(pCar, fDt))
        PassRearCar(pCar);
}

void CGLDecisionPointCarTrack::StepBranchForward(float fDt)
{
    const int nLane = OccupiedBranch();
    if (nLane == 0)
        return;
    CGLCar* pCar = DecisionPointCarTrackStepCar(Lane(nLane).front());
    const double E = GetLaneEnd(nLane);
    CGLElement* pExit = LaneExit(nLane);
    float fRoom = 0.0f;
    if (pExit == nullptr)
    {
        fRoom = static_cast<float>(E - pCar->GetLocalX());
        if (pCar->GetAutoReverse() && fRoom <= 0.0f)
        {
            pCar->SetBackward();
            FireBranch(IN_REVERSED);
            return;
        }
    }
    else
        fRoom =
            RoomOfNext(pExit, pCar) + static_cast<float>(E - (pCar->GetLocalX() + Margin(pCar)));
    if (fRoom >= 0.0f && pCar->MayMove())
    {
        const float fStep = pCar->GetSpeed() * fDt;
        if (fStep >= fRoom)
            pCar->SetLocalX(pExit ? pCar->GetLocalX() + fRoom : static_cast<float>(E));
        else
            pCar->SetLocalX(pCar->GetLocalX() + fStep);
    }
    if (!CheckStopOnLane(pCar, fDt))
        PassCarForwardOnLane(pCar);
}

void CGLDecisionPointCarTrack::StepBranchBackward(float fDt)
{
    const int nLane = OccupiedBranch();
    if (nLane == 0)
        return;
    CGLCar* pCar = DecisionPointCarTrackStepCar(Lane(nLane).front());
    const double J = Junction();
    // The distance from the junction at the start of the sub-step: a car that reaches or passes
    // the junction moving goes over to lane 0 in the next sub-step.
    const double d = pCar->GetLocalX() - (nLane == 1 ? 0.0 : J);
    if (d > 0.0 || !pCar->MayMove())
    {
        if (d > 0.0 && pCar->MayMove())
            pCar->SetLocalX(pCar->GetLocalX() + (pCar->GetSpeed() * fDt));
        CheckStopOnLane(pCar, fDt);
        return;
    }
    // At the junction: on along lane 0.
    pCar->SetLocalX(static_cast<float>(J));
    pCar->m_fPositionY = 0.0f;
    m_WorkList.insert(m_WorkList.begin(), pCar);
    if (IsThreeWay())
        SetLane(OCC_ONE_BACKWARD, 1);
    else
        Fire(IN_BACKWARD_ADDED);
    Lane(nLane).pop_back();
    SetBranch(OCC_EMPTY, 0);
}

bool CGLDecisionPointCarTrack::CheckStopOnLane(CGLCar* pCar, float fDt)
{
    double s = 0.0;
    bool bHome = false;
    if (pCar->IsStopOnTrack())
        s = pCar->GetStopPosition();
    else if (pCar->IsReturningHome() && pCar->GetHomeTrackTarget() == this &&
             pCar->GetHomeLane() == GetCarLane(pCar))
    {
        s = pCar->GetHomeX();
        bHome = true;
    }
    else
        return false;
    const double dStep = pCar->GetSpeed() * fDt;
    const double x = pCar->GetLocalX();
    double r = s;
    if (s >= m_fLength - dStep)
        r = m_fLength - dStep;
    else if (s < dStep)
        r = 0.0;
    if (pCar->IsForward() ? x < r : x > r)
        return false;
    if (bHome)
        pCar->SetLocalX(static_cast<float>(r));
    pCar->SetArrived(1);
    return true;
}

void CGLDecisionPointCarTrack::PassCarForwardOnLane(CGLCar* pCar)
{
    const int nLane = !m_WorkList.empty() ? 0 : OccupiedBranch();
    if (nLane == 0 && m_WorkList.empty())
        return;
    CGLElement* pExit = LaneExit(nLane);
    if (pExit == nullptr ||
        pCar->GetLocalX() <= GetLaneEnd(nLane) - kDecisionPointCarTrackStepEndTolerance)
        return;
    if (!(Half(pCar) < RoomOfNext(pExit, pCar)) || !pExit->AddBoxFromPrevious(pCar))
        return;
    CElementList& lane = Lane(nLane);
    lane.erase(lane.begin());
    CStateNode*& pState = nLane == 0 ? m_pState : m_pBranchState;
    int& nCount = nLane == 0 ? m_nCarCount : m_nBranchCarCount;
    FireMachine(pState, nCount, IN_FRONT_REMOVED);
    if (!IsThreeWay() && nCount == 1)
        FireMachine(pState, nCount, IN_ONE_LEFT);
}

// ---- Entries ----

int CGLDecisionPointCarTrack::AddBoxFromPrevious(CGLElement* pElement)
{
    auto* pCar = CachedCast<CGLCar>(pElement);
    if (pCar == nullptr || GetWorkCount() != 0)
        return 0;
    const double h = Half(pCar), L0 = LaneFromEntry(0);
    if (IsY() ? h > L0 : h >= L0)
        return 0;
    TraceArrival(pCar);
    OnCarEntered(pCar, 0.0f);
    m_WorkList.push_back(pCar);
    Fire(IN_FORWARD_ADDED);
    pCar->NextRouteTrack(this);
    return 1;
}

int CGLDecisionPointCarTrack::LaneOfExitFor(CGLCar* pCar)
{
    const CGLElement* pFrom = pCar ? pCar->m_pParentDevice : nullptr;
    if (pFrom == nullptr || pFrom == m_pNextDevice)
        return 0;
    if (pFrom == m_pBranchNextDevice)
        return 1;
    return IsThreeWay() && pFrom == m_pBranchNextDevice2 ? 2 : 0;
}

int CGLDecisionPointCarTrack::AddBoxToPrevious(CGLElement* pElement)
{
    auto* pCar = CachedCast<CGLCar>(pElement);
    if (pCar == nullptr || GetWorkCount() != 0)
        return 0;
    pCar->SetBackward();
    const int nLane = LaneOfExitFor(pCar);
    const double h = Half(pCar);
    const double x = GetLaneEnd(nLane);
    const double dLimit = nLane == 2 ? m_fMainArc : nLane == 1 ? x : LaneFromEntry(0);
    if (!(h < dLimit))
        return 0;
    TraceArrival(pCar);
    OnCarEntered(pCar, static_cast<float>(x));
    CElementList& lane = Lane(nLane);
    lane.insert(lane.begin(), pCar);
    if (nLane == 0)
        Fire(IN_BACKWARD_ADDED);
    else
        FireBranch(IN_BACKWARD_ADDED);
    pCar->NextRouteTrack(this);
    return 1;
}

// ---- Room for the neighbours ----

// The free length at the entry; the piece looks no further than itself.
float CGLDecisionPointCarTrack::GetFreeRoomForCar(CGLElement* /*pFrom*/, CGLElement* pCar)
{
    const double J = Junction();
    double a = std::min<double>(J + m_fBranchArc, LaneFromEntry(0));
    if (IsY() || IsThreeWay())
        a = std::min(a, J + m_fMainArc);
    if (!m_WorkList.empty())
    {
        const CGLElement* t = m_WorkList.back();
        return std::min(t->GetLocalX() - Half(t), Half(t));
    }
    if (!m_Lane1.empty())
        return Half(m_Lane1.back());
    if (!m_WorkList2.empty())
        return Half(m_WorkList2.back());
    const double h = Half(pCar);
    return static_cast<float>(a > h ? a : h);
}

// The free length at the exit of the element the backward car stands on. The lanes are asked
// in a fixed order for each exit; the piece holds one car, so the order tells only when a reset
// left more on it.
float CGLDecisionPointCarTrack::GetFreeRoomForCar2(CGLElement* /*pFrom*/, CGLElement* pElement)
{
    auto* pCar = CachedCast<CGLCar>(pElement);
    const double J = Junction();
    // R less the front of the lane's head car, at most half that car's length.
    auto capped = [this](int nLane, double R)
    {
        const CGLElement* u = Lane(nLane).front();
        return static_cast<float>(std::min<double>(R - (u->GetLocalX() + Half(u)), Half(u)));
    };
    auto half = [this](int nLane) { return Half(Lane(nLane).front()); };
    const bool b0 = !m_WorkList.empty(), b1 = !m_Lane1.empty(), b2 = !m_WorkList2.empty();
    const int nExit = LaneOfExitFor(pCar);
    if (IsThreeWay())
    {
        if (nExit == 1)
        {
            const double R = J + m_fBranchArc;
            return b1 ? capped(1, R) : b0 ? half(0) : b2 ? half(2) : static_cast<float>(R);
        }
        if (nExit == 2)
        {
            const double R = J + m_fMainArc;
            return b1 ? half(1) : b0 ? half(0) : b2 ? capped(2, R) : static_cast<float>(R);
        }
        return b0 ? capped(0, m_fLength) : b1 ? half(1) : b2 ? half(2) : m_fLength;
    }
    if (nExit == 1)
    {
        const double R1 = IsY() ? m_fBranchArc : J + m_fBranchArc;
        return b1 ? capped(1, R1) : b0 ? half(0) : static_cast<float>(R1);
    }
    const double E0 = GetLaneEnd(0);
    return b0 ? capped(0, E0) : b1 ? half(1) : static_cast<float>(E0);
}

float CGLDecisionPointCarTrack::GetRoomAtStart(CGLCarTrackBase* pFrom, CGLCar* pCar,
                                               float /*fCarried*/, int& /*nDepth*/)
{
    return GetFreeRoomForCar(pFrom, pCar);
}

float CGLDecisionPointCarTrack::GetRoomAtEnd(CGLCarTrackBase* pFrom, CGLCar* pCar,
                                             float /*fCarried*/, int& /*nDepth*/)
{
    return GetFreeRoomForCar2(pFrom, pCar);
}

// ---- Look-ahead ----

CGLCar* CGLDecisionPointCarTrack::FindCarTowards(CGLElement* pNeighbour)
{
    if (pNeighbour == nullptr)
        return nullptr;
    if (pNeighbour == m_pNextDevice)
        return m_WorkList.empty() ? nullptr : DecisionPointCarTrackStepCar(m_WorkList.front());
    int nBranch = pNeighbour == m_pBranchNextDevice    ? 1
                  : pNeighbour == m_pBranchNextDevice2 ? 2
                                                       : 0;
    if (nBranch == 0)
        return nullptr;
    if (!Lane(nBranch).empty())
        return DecisionPointCarTrackStepCar(Lane(nBranch).front());
    for (CGLElement* p : m_WorkList)
        if (GetCarPosition(DecisionPointCarTrackStepCar(p)) < Junction())
            return DecisionPointCarTrackStepCar(p);
    return nullptr;
}

CGLCar* CGLDecisionPointCarTrack::FindCarNearestEntry()
{
    CGLCar* pBest = nullptr;
    double dBest = 0.0;
    for (int nLane = 0; nLane <= 2; ++nLane)
        for (CGLElement* p : Lane(nLane))
        {
            const double d = GetCarPosition(DecisionPointCarTrackStepCar(p)) - Half(p);
            if (pBest == nullptr || d < dBest)
                pBest = DecisionPointCarTrackStepCar(p), dBest = d;
        }
    return pBest;
}

CGLCar* CGLDecisionPointCarTrack::FindCarAhead(CGLCar* pCar, double dDistance)
{
    const bool bOnPiece = GetCarLane(pCar) >= 0;
    if (!bOnPiece && GetWorkCount() > 0)
    {
        CGLCar* u = FindCarNearestEntry();
        return GetCarPosition(u) - Half(u) > dDistance ? nullptr : u;
    }
    const double dFront = bOnPiece ? GetCarPosition(pCar) + Half(pCar) : 0.0;
    for (int nLane = 0; nLane <= 2; ++nLane)
    {
        CGLElement* pExit = LaneExit(nLane);
        if (pExit == nullptr)
            continue;
        const double g = LaneFromEntry(nLane) - dFront;
        if (dDistance > g)
            if (CGLCar* pFound = FindCarOnTrack(pExit, pCar, dDistance - g))
                return pFound;
    }
    return nullptr;
}

CGLCar* CGLDecisionPointCarTrack::FindCarBehind(CGLCar* pCar, double dDistance, CGLElement* pFrom)
{
    if (GetCarLane(pCar) >= 0)
    {
        // Measured from the entry: on the branch lane the car's own X starts at the junction.
        const double dRear = GetCarPosition(pCar) - Half(pCar);
        return dRear > dDistance ? nullptr : FindCarOnPreviousTracks(pCar, dDistance - dRear);
    }
    // Looked into from beyond the exit of the asking neighbour, several tracks away perhaps.
    const double La = pFrom == nullptr                ? 0.0
                      : pFrom == m_pNextDevice        ? LaneFromEntry(0)
                      : pFrom == m_pBranchNextDevice  ? LaneFromEntry(1)
                      : pFrom == m_pBranchNextDevice2 ? LaneFromEntry(2)
                                                      : 0.0;
    if (GetWorkCount() > 0)
    {
        CGLCar* u = FindCarTowards(pFrom);
        if (u == nullptr || La - GetCarPosition(u) - Half(u) > dDistance)
            return nullptr;
        return u;
    }
    return dDistance <= La ? nullptr : FindCarOnPreviousTracks(pCar, dDistance - La);
}
