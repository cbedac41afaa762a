// Flow through the element base: routes and the path graph, room ahead, readiness and hand-over,
// speeds, step marks and access points.
#include "elements/GLElement.h"

#include "platform/Safeguards.h"

// Empty in the base: no reservation list is walked or cleared here, so a class that books room
// elsewhere has to give it back in its own version.
void CGLElement::ReleaseReservations()
{
}

float CGLElement::GetTrackPosition()
{
    // The plain X coordinate stands in for a distance along a track.
    return GetPositionX();
}

float CGLElement::GetCurrentSpeed()
{
    // Zero even when m_fSpeed is set: with a stored speed of 1.5, GetSpeed answers 1.5 and this
    // still answers 0.
    return 0.0f;
}

int CGLElement::IsReadyForLoad() const
{
    return 0;
}

int CGLElement::AcceptsRouteQuery()
{
    return 0;
}

int CGLElement::AcceptsRouteQuery2()
{
    return 0;
}

int CGLElement::GetObstacleCount()
{
    return 0;
}

// Null whatever the target, so the result has to be tested before use.
CGLElement* CGLElement::FindPathNode(CGLElement* /*pTarget*/)
{
    return nullptr;
}

// The route list is neither cleared nor extended; after false it still holds what the caller put
// in.
bool CGLElement::FindRoute(CGLElement* /*pFrom*/, CGLElement* /*pTo*/, CElementList& /*route*/)
{
    return false;
}

// pNode is a reference that stays unassigned here, so the caller must initialise it before the
// call.
bool CGLElement::FindRouteStep(int /*nKind*/, CPathFinder& /*finder*/,
                               CRouteNodeOwner* /*pElement*/, double /*dDistance*/, int /*nTag*/,
                               CPathFinderNode*& /*pNode*/)
{
    return false;
}

CRouteNodeOwner* CGLElement::GetRouteLink(Link link)
{
    // The stored pointers are handed out unchecked, so a link that is not connected can come back
    // as null.
    switch (link)
    {
    case nextDevice:
        return m_pNextDevice;
    case branchNextDevice:
        return m_pBranchNextDevice;
    case branchNextDevice2:
        return m_pBranchNextDevice2;
    case previousDevice:
        return m_pPreviousDevice;
    case previousDevice2:
        return m_pPreviousDevice2;
    case previousDevice3:
        return m_pPreviousDevice3;
    case previousDevice4:
        return m_pPreviousDevice4;
    }
    // Reached for a value without a case; the caller cannot tell this from a link whose pointer is
    // null.
    return nullptr;
}

bool CGLElement::IsLeftOutOfRoutes()
{
    return false;
}

float CGLElement::GetFreeRoomAhead(CGLElement* pFrom, CGLElement* pLoad, float /*fOffset*/,
                                   CElementList& /*visited*/)
{
    // The search ends at this element: the offset is not subtracted and nothing is added to the
    // visited list.
    return GetFreeRoom(pFrom, pLoad);
}

float CGLElement::PeekFreeRoomAhead(const CGLElement* pFrom, CConstElementList& /*visited*/) const
{
    // The const counterpart goes through PeekFreeRoom, because GetFreeRoom is not const and cannot
    // be called from here.
    return PeekFreeRoom(pFrom);
}

void CGLElement::MoveToPoint(CGLElement* /*pDevice*/, CGLElement* /*pLoad*/, float /*x*/,
                             float /*z*/, float /*y*/, int /*nFlag*/)
{
}

void CGLElement::MoveToPoint2(CGLElement* /*pDevice*/, float /*x*/, float /*z*/, float /*y*/)
{
}

int CGLElement::IsReverseOrder()
{
    return 0;
}

// The text is dropped, so GetRoute still answers an empty string afterwards.
void CGLElement::SetRoute(const std::string& /*strRoute*/)
{
}

std::string CGLElement::GetRoute()
{
    return {};
}

bool CGLElement::TakesSteps()
{
    return true;
}

float CGLElement::GetCycleTime()
{
    return m_fCycleTime;
}

void CGLElement::SetCycleTime(float fValue)
{
    m_fCycleTime = fValue;
}

int CGLElement::NeedsExclusiveAccess()
{
    return 0;
}

int CGLElement::IsExclusiveAccessPoint()
{
    return 0;
}

int CGLElement::CanAcceptTransfer()
{
    return 0;
}

void CGLElement::SetConveyerSpeed(float fSpeed)
{
    // No separate conveyor speed is kept: a value set here also changes what GetSpeed answers.
    SetSpeed(fSpeed);
}

float CGLElement::GetConveyerSpeed()
{
    return GetSpeed();
}

float CGLElement::GetDistanceToEnd(CGLElement* /*pLoad*/)
{
    return 0.0f;
}

int CGLElement::IsOccupied()
{
    return 0;
}

int CGLElement::IsNextOccupied()
{
    return 0;
}

void CGLElement::SetSpeed(float fValue)
{
    // Stored without a range check; zero and negative values go in, so code that divides by the
    // speed must test it.
    m_fSpeed = fValue;
}

float CGLElement::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* /*pLoad*/)
{
    // The load's own length is not taken off: a stored room of 2.0 is answered as 2.0 for any
    // load.
    return m_fRoomLength;
}

float CGLElement::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    return m_fRoomLength;
}

float CGLElement::GetFreeRoomThrough(CGLElement* /*pFrom*/, CGLElement* /*pLoad*/)
{
    // The stored float itself, not the room query: curve conveyors and workers keep their own
    // value in it (the same answer wherever the room query is not overridden).
    return m_fRoomLength;
}

float CGLElement::GetFreeRoomForCar(CGLElement* pFrom, CGLElement* pLoad)
{
    // Asks the room query, not the field, so an overridden GetFreeRoom counts here, unlike in
    // GetFreeRoomThrough.
    return GetFreeRoom(pFrom, pLoad);
}

float CGLElement::GetFreeRoomForCar2(CGLElement* pFrom, CGLElement* pLoad)
{
    return GetFreeRoom(pFrom, pLoad);
}

float CGLElement::GetSpeed()
{
    return m_fSpeed;
}

int CGLElement::GetMaxOfAccess()
{
    return m_nMaxOfAccess;
}

void CGLElement::SetMaxOfAccess(int nValue)
{
    m_nMaxOfAccess = nValue;
}

bool CGLElement::WantsPostStepUpdate()
{
    return false;
}

void CGLElement::AfterStepUpdate(float /*fDt*/)
{
}

void CGLElement::BeforeStoppedRedraw()
{
}

bool CGLElement::CanRouteThrough(CPathFinderNodeList& /*list*/)
{
    return false;
}

void CGLElement::UpdateLoads()
{
}

void CGLElement::SetReadyForLoad(int /*nReady*/)
{
}

void CGLElement::AddObstacles()
{
}

float CGLElement::GetRoomAt(CGLElement* pRequester, CGLElement* pLoad, float /*x*/)
{
    return GetFreeRoom(pRequester, pLoad);
}

bool CGLElement::UsesStandOff()
{
    return true;
}

int CGLElement::GetReleaseMark()
{
    return 0;
}

// The mark is not kept: after setting 3, GetReleaseMark still answers 0.
void CGLElement::SetReleaseMark(int /*nMark*/)
{
}

void CGLElement::NotifyHolderChanged(int /*nLevel*/, CGLElement* /*pCarrier*/)
{
}

void CGLElement::BuildPathGraph(CPathFinder& /*finder*/)
{
}

bool CGLElement::BuildPathGraph2(CPathFinder& /*finder*/)
{
    return false;
}

std::string CGLElement::GetObstacleText()
{
    // Empty text agrees with the obstacle count of 0 above.
    return {};
}
