/*
 * Moves a mover through a list of owned points, spending one time budget per Step call. Step takes
 * a point, waits in BeginClimb until entry is granted, then runs SubStep for point after point
 * until the time or the list runs out. SubStep turns the mover and moves it in the floor plane and
 * in height. fTime is passed by reference through the whole chain, so time left at one point is
 * spent on the next. The current point, the list and the started flag persist between calls and in
 * the archive.
 */
#include "workers/walking/ClimbAction.h"

#include "elements/CachedCast.h"
#include "elements/GLElement.h"
#include "platform/Archive.h"
#include "workers/GLInstructionListMan.h"

#include <cmath>
#include <string>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CXYZPointForClimb, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CPointListClimbAction, CObject, VERSIONABLE_SCHEMA | 1)

namespace
{
// Versions of the climbing action's record.
enum : int
{
    CLIMB_V1 = 1,            // the current point, the turn, the points left
    CLIMB_V2_REVERSE = 2,    // + reverse
    CLIMB_V3_STAIRWAY = 3,   // + the stairway
    CLIMB_V4_STARTED = 4,    // + started
    CLIMB_POINT_VERSION = 1, // a climbing point: one layout so far
};

// The events go to the instruction-list worker that climbs; other movers get none.
void SendToWorker(CGLElement* pMover, int nEvent, double dTime)
{
    if (auto* pWorker = CachedCast<CGLInstructionListMan>(pMover))
        pWorker->OnStairwayEvent(nEvent, dTime);
}

// One receiver serves all climbs in the program, not one per action.
CPointListClimbAction::EventReceiver g_eventReceiver = &SendToWorker;

void Send(CGLElement* pMover, int nEvent, double dTime)
{
    if (g_eventReceiver != nullptr)
        g_eventReceiver(pMover, nEvent, dTime);
}

const std::string& NoQueue()
{
    static const std::string str;
    return str;
}
} // namespace

void CXYZPointForClimb::Serialize(CArchive& ar)
{
    // The version is written but never looked at: every stored version reads the five values.
    ar.SerializeVersion(CLIMB_POINT_VERSION, CArchive::EVERY_VERSION, "CXYZPointForClimb");
    ar.Field(m_x);
    ar.Field(m_h);
    ar.Field(m_y);
    ar.Field(m_dHorizontalSpeed);
    ar.Field(m_dVerticalSpeed);
    // A NaN would fail every distance comparison in the moves, so its point would never count as
    // reached.
    if (ar.IsLoading())
        for (const double d : {m_x, m_h, m_y, m_dHorizontalSpeed, m_dVerticalSpeed})
            if (!std::isfinite(d))
                throw CArchiveException(CArchiveException::generic,
                                        "climbing point: a value is not a number");
}

CPointListClimbAction::CPointListClimbAction()
{
    m_Turn.SetSpeed(1.0f);
}

CPointListClimbAction::~CPointListClimbAction()
{
    Reset();
}

void CPointListClimbAction::SetEventReceiver(EventReceiver receiver)
{
    g_eventReceiver = receiver != nullptr ? receiver : &SendToWorker;
}

int CPointListClimbAction::Reset()
{
    // The current point and the places from m_nHead on are owned and deleted. The stairway is only
    // forgotten: no access is released here.
    delete m_pCurrent;
    m_pCurrent = nullptr;
    for (std::size_t i = m_nHead; i < m_aPoints.size(); ++i)
        delete m_aPoints[i];
    m_aPoints.clear();
    m_nHead = 0;
    m_bStarted = 0;
    m_bReverse = 0;
    m_pStairway = nullptr;
    return 0;
}

CGLElement* CPointListClimbAction::Placed(CGLElement* pMover)
{
    if (pMover->IsAttached())
        if (CGLElement* pCarrier = pMover->GetAttachedTo();
            pCarrier != nullptr && pCarrier->IsDrivenBy(pMover))
            return pCarrier;
    return pMover;
}

void CPointListClimbAction::OnElementRemoved(CGLElement* pElement)
{
    if (pElement == nullptr)
        return;
    // A removed stairway is dropped without a release, and the climb can go on without it. Any
    // other element is taken for a mover and its access is given back.
    if (pElement == m_pStairway)
        m_pStairway = nullptr;
    else
        EndClimb(pElement);
}

int CPointListClimbAction::NextPoint(float fHeading, float x, float y)
{
    delete m_pCurrent;
    m_pCurrent = nullptr;
    // Every place before the head is already null, so clearing the list here loses no point.
    if (m_nHead >= m_aPoints.size())
    {
        m_aPoints.clear(); // keeps its storage
        m_nHead = 0;
        return 0;
    }
    m_pCurrent = m_aPoints[m_nHead];
    // Ownership passes to m_pCurrent, so each point is deleted once. GetPointCount still counts
    // the emptied places until the list is cleared.
    m_aPoints[m_nHead++] = nullptr;
    m_Turn.SetTargetToward(m_bReverse, fHeading, x, y, static_cast<float>(m_pCurrent->m_x),
                           static_cast<float>(m_pCurrent->m_y));
    return 1;
}

bool CPointListClimbAction::BeginClimb(CGLElement* pMover, double dTime)
{
    if (m_bStarted)
        return true;
    // The wait is the worker's own "waiting for an entrance" work flag, so that it is stored
    // with the worker and a reopened model does not report the same wait twice.
    constexpr unsigned WAIT = CGLInstructionListMan::WORK_FLAG_ACCESS_WAIT;
    auto* pWorker = CachedCast<CGLInstructionListMan>(pMover);
    // With the flag clear this is the first attempt. A worker refused three times and then let in
    // gets event 1 once and event 2 once.
    if (pWorker != nullptr && (pWorker->GetWorkFlags() & WAIT) == 0)
    {
        pWorker->SetWorkFlags(pWorker->GetWorkFlags() | WAIT);
        Send(pMover, 1, dTime);
    }
    if (m_pStairway != nullptr)
    {
        int nFull = 0, nBusy = 0;
        // A refusal leaves m_bStarted at 0 and the wait flag set, so the next Step asks again
        // without repeating event 1.
        if (!m_pStairway->RequestAccess(pMover, NoQueue(), &nFull, &nBusy, 0))
            return false;
    }
    if (pWorker != nullptr)
    {
        pWorker->SetWorkFlags(pWorker->GetWorkFlags() & ~WAIT);
        Send(pMover, 2, dTime);
    }
    m_bStarted = 1;
    return true;
}

void CPointListClimbAction::EndClimb(CGLElement* pMover)
{
    // m_bStarted stays set after the release. Without a Reset, a refilled action would move
    // without asking for entry.
    if (m_pStairway != nullptr)
    {
        int nFull = 0, nBusy = 0;
        m_pStairway->ReleaseAccess(pMover, NoQueue(), &nFull, &nBusy);
    }
}

int CPointListClimbAction::Step(CGLElement* pMover, float& fTime)
{
    if (pMover == nullptr)
        return 1;
    // A point kept from an earlier step is continued. With no points at all the climb is over at
    // once, with no request and no event.
    if (m_pCurrent == nullptr)
    {
        CGLElement* p = Placed(pMover);
        if (!NextPoint(p->GetRotationZ(), p->GetPositionX(), p->GetPositionY()))
            return 1;
    }
    if (!BeginClimb(pMover, fTime))
    {
        // Waiting uses up the whole step.
        fTime = 0.0f;
        return 0;
    }
    for (;;)
    {
        if (!SubStep(pMover, fTime))
            return 0;
        CGLElement* p = Placed(pMover);
        if (!NextPoint(p->GetRotationZ(), p->GetPositionX(), p->GetPositionY()))
            break;
    }
    EndClimb(pMover);
    if (CachedCast<CGLInstructionListMan>(pMover) != nullptr)
        Send(pMover, 3, fTime);
    return 1;
}

int CPointListClimbAction::SubStep(CGLElement* pMover, float& fTime)
{
    CGLElement* p = Placed(pMover);
    float fHeading = p->GetRotationZ();
    float fTurnTime = fTime;
    m_Turn.Step(fTurnTime, fHeading, 0);
    p->SetRotationZ(fHeading);
    const float fUsed = fTime - fTurnTime;
    // Turning and walking overlap, so only half of the turning time is charged. If the turn leaves
    // 0.6 of 1.0, it used 0.4 and the move gets 0.8.
    if (fUsed > 0.0f)
        fTime -= fUsed * 0.5f;
    // Both moves run over the same period, so each gets its own copy of the time.
    float th = fTime, tv = fTime;
    const int h = MoveHorizontal(pMover, th);
    const int v = MoveVertical(pMover, tv);
    // The direction with the higher speed decides arrival and the time left; equal speeds go to
    // the horizontal one. When it arrives, the other is set straight onto the target, however far
    // it still had to go.
    if (m_pCurrent->m_dVerticalSpeed > m_pCurrent->m_dHorizontalSpeed)
    {
        fTime = tv;
        if (v)
        {
            p->SetPositionX(static_cast<float>(m_pCurrent->m_x));
            p->SetPositionY(static_cast<float>(m_pCurrent->m_y));
        }
        return v;
    }
    fTime = th;
    if (h)
        p->SetPositionZ(static_cast<float>(m_pCurrent->m_h));
    return h;
}

int CPointListClimbAction::MoveHorizontal(CGLElement* pMover, float& fTime)
{
    CGLElement* p = Placed(pMover);
    const double x = p->GetPositionX(), y = p->GetPositionY();
    const double d = Distance2D(x, y, m_pCurrent->m_x, m_pCurrent->m_y);
    const double dStep = fTime * m_pCurrent->m_dHorizontalSpeed;
    // A distance of zero counts as reached, which also keeps the division by d below from meeting
    // zero.
    if (d <= dStep)
    {
        // With 0.5 of time, speed 2 and distance 0.6, the reach is 1.0 and 0.2 is left. At speed 0
        // on the target, 0/0 is not finite and the time left becomes 0.
        const double dLeft = fTime - d / m_pCurrent->m_dHorizontalSpeed;
        fTime = std::isfinite(dLeft) && dLeft > 0.0 ? static_cast<float>(dLeft) : 0.0f;
        p->SetPositionX(static_cast<float>(m_pCurrent->m_x));
        p->SetPositionY(static_cast<float>(m_pCurrent->m_y));
        return 1;
    }
    p->SetPositionX(static_cast<float>(x + (m_pCurrent->m_x - x) * dStep / d));
    p->SetPositionY(static_cast<float>(y + (m_pCurrent->m_y - y) * dStep / d));
    fTime = 0.0f;
    return 0;
}

int CPointListClimbAction::MoveVertical(CGLElement* pMover, float& fTime)
{
    CGLElement* p = Placed(pMover);
    const double h = p->GetPositionZ();
    // delta keeps its sign, so one formula serves both up and down: from 3 toward 1 with a reach
    // of 0.5 gives 2.5.
    const double delta = m_pCurrent->m_h - h, d = std::fabs(delta);
    const double dStep = fTime * m_pCurrent->m_dVerticalSpeed;
    if (d <= dStep)
    {
        const double dLeft = fTime - d / m_pCurrent->m_dVerticalSpeed;
        fTime = std::isfinite(dLeft) && dLeft > 0.0 ? static_cast<float>(dLeft) : 0.0f;
        p->SetPositionZ(static_cast<float>(m_pCurrent->m_h));
        return 1;
    }
    p->SetPositionZ(static_cast<float>(h + delta * dStep / d));
    fTime = 0.0f;
    return 0;
}

void CPointListClimbAction::Serialize(CArchive& ar)
{
    const int v = ar.SerializeVersion(m_nVersion, "CPointListClimbAction");
    if (ar.IsStoring())
    {
        ar.WriteObject(m_pCurrent);
        ar << static_cast<std::int32_t>(m_bReverse);
        ar.WriteObject(m_pStairway);
        ar << static_cast<std::int32_t>(m_bStarted);
        m_Turn.Serialize(ar);
        // Points already taken are not stored, so a loaded list starts with its head at 0.
        const std::vector<CXYZPointForClimb*> aLeft(
            m_aPoints.begin() + static_cast<std::ptrdiff_t>(m_nHead), m_aPoints.end());
        ar.WriteObjectList(aLeft);
        return;
    }
    // Frees the old points and sets the defaults that older records rely on: a version 1 record
    // leaves reverse and started at 0 and no stairway.
    Reset();
    m_pCurrent = static_cast<CXYZPointForClimb*>(ar.ReadObject(RUNTIME_CLASS(CXYZPointForClimb)));
    if (m_pCurrent != nullptr)
        ar.ClaimOwnership(m_pCurrent);
    if (v >= CLIMB_V2_REVERSE)
        ar.Field(m_bReverse);
    if (v >= CLIMB_V3_STAIRWAY)
        m_pStairway = static_cast<CGLElement*>(ar.ReadObject(RUNTIME_CLASS(CGLElement)));
    if (v >= CLIMB_V4_STARTED)
        ar.Field(m_bStarted);
    m_Turn.Serialize(ar);
    ar.ReadOwnedObjectList(m_aPoints);
    // NextPoint reads a point as soon as it takes it, so a null place must be refused here.
    for (const CXYZPointForClimb* p : m_aPoints)
        if (p == nullptr)
            throw CArchiveException(CArchiveException::generic,
                                    "climbing action: an empty place in the point list");
}
