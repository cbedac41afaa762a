/*
 * Moves a worker, or the carrier it drives, along a list of floor points, one slice of time after
 * another. Planning fills the path, and StartNextLeg takes its front point out as the current
 * target, so the path holds just the points after that target. Step then alternates MoveStep,
 * which turns and walks toward the target, with StartNextLeg until the time or the path runs out.
 * For a worker riding along on a carrier, plans are laid in world coordinates, and a flag makes
 * the next Step convert them into the carrier's frame before it moves. Distances are summed per
 * key and archived with the rest in a versioned record.
 */
#include "workers/walking/GotoAction.h"

#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "geometry/ObstacleMap.h"
#include "geometry/Vect3f.h"
#include "kernel/Constants.h"
#include "platform/Archive.h"

#include <cmath>
#include <cstdint>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CPathPointList, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CYRotateAction, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CGotoAction, CObject, VERSIONABLE_SCHEMA | 1)

namespace
{
// Versions of the walking action's record.
enum : int
{
    GOTO_V1 = 1,              // target, speed, backwards
    GOTO_V2_DRAWING_PATH = 2, // + the path drawn
    GOTO_V3_HISTORY_PATH = 3, // + the path walked
    GOTO_V4_TURN_WALKING = 4, // + turn while walking
    GOTO_V5_FRAME_CHANGE = 5, // + frame change
    GOTO_V6_COLLISION = 6,    // + collision check
    GOTO_V7_DISTANCES = 7,    // + walked distances, planning mode and names, enabled
    // + the heading a quarter turn started from, after the remaining path: written only while a
    // quarter turn is in effect (a worker saved as it works sideways), so that every other
    // record stays version 7 and the side of that turn is kept.
    GOTO_V8_QUARTER_TURN = 8,
};

constexpr double RAD_TO_DEG = 57.295776;
// A turning speed of 1 covers a quarter circle in one unit of time.
constexpr float TURN_DEGREES_PER_SPEED = 90.0f;

// Guards loaded values. A NaN target, for example, would count as reached at once, because
// Distance2D gives 0 for it, and MoveStep would then set the worker's position to NaN.
void RefuseUnlessFinite(double d, const char* pszWhat)
{
    if (!std::isfinite(d))
        throw CArchiveException(CArchiveException::generic,
                                std::string("walking action: ") + pszWhat + " is not a number");
}
} // namespace

float NormalizeHeading180(float fDegrees)
{
    return static_cast<float>(NormalizeAngle180(static_cast<double>(fDegrees)));
}

double Distance2D(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double d2 = dx * dx + dy * dy;
    // The comparison is also false for NaN, so the result is then 0 instead of NaN.
    return d2 > 0.0 ? std::sqrt(d2) : 0.0;
}

// ---- CPathPointList ----------------------------------------------------------------------------

void CPathPointList::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.WriteCount(static_cast<std::uint32_t>(m_Points.size()));
        for (const CPoint2D& p : m_Points)
            ar << p.x << p.y;
        return;
    }
    const std::uint32_t nCount = ar.ReadCount();
    // 16 is the size of the two doubles stored for a point. The count is checked before the old
    // points are dropped and the loop trusts it.
    ar.CheckCount(nCount, 16);
    m_Points.clear();
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        CPoint2D p;
        ar >> p.x >> p.y;
        RefuseUnlessFinite(p.x, "a path point");
        RefuseUnlessFinite(p.y, "a path point");
        m_Points.push_back(p);
    }
}

// ---- CYRotateAction ----------------------------------------------------------------------------

float CYRotateAction::HeadingToward(float fOffset, int bBackwards, float fHeading, float x, float y,
                                    float tx, float ty)
{
    const float dx = tx - x, dy = ty - y;
    // Closer than a millimetre-sized 0.001 on both axes the direction means nothing, so the
    // present heading is kept, without the offset or the backwards half turn.
    if (std::fabs(dx) < 0.001f && std::fabs(dy) < 0.001f)
        return NormalizeHeading180(fHeading);
    double r;
    if (tx != x)
    {
        // Heading 0 looks along +y and grows toward +x. With offset 0, a target at (1, 1) from the
        // origin gives 0 - 45 + 90 = 45.
        r = fOffset - std::atan(static_cast<double>(dy) / static_cast<double>(dx)) * RAD_TO_DEG +
            90.0;
        // atan cannot tell opposite directions apart, so targets on the -x side get a half turn
        // more: (-1, 1) gives 45 + 90 + 180 = 315, normalized to -45.
        if (tx < x)
            r += 180.0;
    }
    else if (ty > y)
        r = fOffset;
    else if (ty < y)
        r = fOffset + 180.0;
    else
        r = fHeading;
    if (bBackwards)
        r += 180.0;
    return static_cast<float>(NormalizeAngle180(r));
}

void CYRotateAction::SetTargetToward(int bBackwards, float fHeading, float x, float y, float tx,
                                     float ty)
{
    // Setting both headings to the same value makes this a plain turn and wipes out the record of
    // an earlier quarter turn.
    m_fTargetHeading = HeadingToward(m_fHeadingOffset, bBackwards, fHeading, x, y, tx, ty);
    m_fLastHeading = m_fTargetHeading;
}

void CYRotateAction::QuarterTurn(double dHeading)
{
    // Turns the target 90 degrees to the side on which dHeading lies. With target 0 and dHeading
    // 30 the new target is 90; with dHeading -30 it is -90; a difference of exactly 0 goes to the
    // plus side. The old target is kept because SidewaysSide reads the side from the pair. The new
    // target is not normalized, so 170 may become 260.
    const double d = NormalizeAngle180(dHeading - m_fTargetHeading);
    m_fLastHeading = m_fTargetHeading;
    m_fTargetHeading += d >= 0.0 ? 90.0f : -90.0f;
}

bool CYRotateAction::Step(float& fTime, float& fHeading, int bFlip) const
{
    const float fGoal = bFlip ? NormalizeHeading180(m_fTargetHeading + 180.0f) : m_fTargetHeading;
    if (fGoal == fHeading)
        return true;
    // Normalizing the difference picks the shorter way round: from 170 to -170 the raw -340
    // becomes +20. The heading may pass 180 on the way, which does no harm, since the next call
    // normalizes the difference again.
    const float d = NormalizeHeading180(fGoal - fHeading);
    const float fRate = m_fSpeed * TURN_DEGREES_PER_SPEED;
    // Time times speed first: with no time left an instant turn (the largest speed) turns by 0,
    // not by 0 x infinity, so it waits for the next sub-step.
    const float m = fTime * m_fSpeed * TURN_DEGREES_PER_SPEED;
    if (std::fabs(d) > m)
    {
        fHeading = d > 0.0f ? fHeading + m : fHeading - m;
        fTime = 0.0f;
        return false;
    }
    // Charges just the time the turn needed. At speed 1 a turn of 45 degrees takes 0.5 out of a
    // slice of 1 and leaves 0.5 for walking. With the largest speed fRate overflows to infinity,
    // so the quotient is 0 and the turn costs no time.
    fTime -= std::fabs(d) / fRate;
    if (fTime < 0.0f)
        fTime = 0.0f;
    // Assigning the goal itself, not a sum, lets the equality test at the top succeed on the next
    // call.
    fHeading = fGoal;
    return true;
}

void CYRotateAction::Serialize(CArchive& ar)
{
    // The version is written but never looked at: every stored version reads the two fields.
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CYRotateAction");
    ar.Field(m_fTargetHeading);
    ar.Field(m_fSpeed);
    if (ar.IsLoading())
    {
        RefuseUnlessFinite(m_fTargetHeading, "the target heading");
        RefuseUnlessFinite(m_fSpeed, "the turning speed");
        SetSpeed(m_fSpeed); // a stored 0 or less would stall the turn (or divide by it)
        // The record keeps no earlier target: the turn read back is a plain one, so the side of
        // the last turn does not hang on the heading the worker happened to face.
        m_fLastHeading = m_fTargetHeading;
    }
}

// ---- CGotoAction: riding -----------------------------------------------------------------------

CGotoAction::~CGotoAction()
{
    ClearDistances();
}

CGLElement* CGotoAction::GetCarrier() const
{
    if (m_pMover == nullptr || !m_pMover->IsAttached())
        return nullptr;
    return m_pMover->GetAttachedTo();
}

// Decides whose coordinates count. None: the worker walks on its own. Driving: the carrier is
// moved in the worker's place. Along: the worker moves on the carrier, in the carrier's frame.
// pCarrier is null just for None, so the other two cases may use it unchecked.
CGotoAction::Riding CGotoAction::RidingRule(CGLElement*& pCarrier) const
{
    pCarrier = GetCarrier();
    if (pCarrier == nullptr)
        return Riding::None;
    return pCarrier->IsDrivenBy(m_pMover) ? Riding::Driving : Riding::Along;
}

void CGotoAction::ToWorld(CGLElement* pCarrier, float& x, float& y) const
{
    // Floor coordinates (x, y) travel as x and z of the vector; its middle component is the
    // height, here 0.
    CVect3f v(x, 0.0, y);
    pCarrier->LocalToWorld(v);
    x = static_cast<float>(v.x);
    y = static_cast<float>(v.z);
}

void CGotoAction::ToCarrier(CGLElement* pCarrier, double& x, double& y) const
{
    CVect3f v(x, 0.0, y);
    pCarrier->WorldToLocalChain(v);
    x = v.x;
    y = v.z;
}

// Turns the worker's own start into the one to plan from. Call it once per plan: for a worker
// riding along, a second call would apply the carrier's placement to coordinates that are already
// in the world frame.
void CGotoAction::TakeStart(float& fHeading, float& x, float& y)
{
    CGLElement* pCarrier = nullptr;
    switch (RidingRule(pCarrier))
    {
    case Riding::Driving:
        x = pCarrier->GetPositionX();
        y = pCarrier->GetPositionY();
        fHeading = pCarrier->GetRotationZ();
        break;
    case Riding::Along:
        ToWorld(pCarrier, x, y);
        // The plan is now in world coordinates; the flag has the next Step bring it into the
        // carrier's frame.
        m_bFrameChange = 1;
        break;
    case Riding::None:
        break;
    }
}

void CGotoAction::ConvertIntoCarrierFrame(float fHeading, float x, float y)
{
    // A worker that has left its carrier in the meantime has no carrier here, so its plan stays in
    // world coordinates and just the flag is cleared.
    if (CGLElement* pCarrier = GetCarrier())
    {
        double tx = m_fTargetX, ty = m_fTargetY;
        ToCarrier(pCarrier, tx, ty);
        m_fTargetX = static_cast<float>(tx);
        m_fTargetY = static_cast<float>(ty);
        for (CPathPointList* pList : {&m_Path, &m_DrawingPath, &m_HistoryPath})
            for (CPoint2D& p : pList->m_Points)
                ToCarrier(pCarrier, p.x, p.y);
        // The turn was aimed with world coordinates, so it is aimed again from the worker's place
        // in the carrier's frame. The backwards argument is 0 because MoveStep adds that half turn
        // itself.
        m_Turn.SetTargetToward(0, fHeading, x, y, m_fTargetX, m_fTargetY);
    }
    // Clearing the flag keeps a later Step from converting the same points a second time.
    m_bFrameChange = 0;
}

void CGotoAction::SetTargetX(float x)
{
    CGLElement* pCarrier = nullptr;
    switch (RidingRule(pCarrier))
    {
    case Riding::Driving:
        // While driving, the x passed in is not used; the target takes the carrier's present
        // position.
        m_fTargetX = pCarrier->GetPositionX();
        break;
    case Riding::Along:
    {
        float fy = 0.0f;
        ToWorld(pCarrier, x, fy);
        m_fTargetX = x;
        m_bFrameChange = 1;
        break;
    }
    case Riding::None:
        m_fTargetX = x;
        break;
    }
}

void CGotoAction::SetTargetZ(float y)
{
    CGLElement* pCarrier = nullptr;
    switch (RidingRule(pCarrier))
    {
    case Riding::Driving:
        m_fTargetY = pCarrier->GetPositionY();
        break;
    case Riding::Along:
    {
        float fx = 0.0f;
        ToWorld(pCarrier, fx, y);
        m_fTargetY = y;
        m_bFrameChange = 1;
        break;
    }
    case Riding::None:
        m_fTargetY = y;
        break;
    }
}

// ---- CGotoAction: settings and planning --------------------------------------------------------

void CGotoAction::SetPlanningName(int i, std::string_view strName)
{
    // An index outside 0 to 3 is ignored without a message.
    if (i >= 0 && i < 4)
        m_aPlanningNames[static_cast<std::size_t>(i)] = strName;
}

void CGotoAction::RouteInto(CObstacleMap* pMap, float x, float y, float gx, float gy,
                            float fClearance, int nFilter, CPoint2DList& out)
{
    const CPoint2D from{x, y}, to{gx, gy};
    if (pMap == nullptr) // a floor without a map has nothing in the way
    {
        // The start is not part of the route, so a straight walk is the goal alone.
        AppendPoint(out, to);
        return;
    }
    pMap->SetClearance(fClearance);
    pMap->SelectObstacles(from, to, m_nPlanningMode, m_aPlanningNames[0], m_aPlanningNames[1],
                          m_aPlanningNames[2], m_aPlanningNames[3], nFilter != 0);
    pMap->PlanRoute(from, to, out, &m_SpareNodes);
}

void CGotoAction::PlanPath(CObstacleMap* pMap, int bConvert, float x, float y, float gx, float gy,
                           float fClearance, int nFilter)
{
    // bConvert is 0 when the caller has already run TakeStart, as GotoPlanned has. The heading is
    // a dummy here, since planning needs just the position.
    if (bConvert)
    {
        float fHeading = 0.0f;
        TakeStart(fHeading, x, y);
    }
    ReusePathNodes();
    RouteInto(pMap, x, y, gx, gy, fClearance, nFilter, m_Path.m_Points);
}

void CGotoAction::PlanPathVia(CObstacleMap* pMap, int bConvert, float x, float y, float gx,
                              float gy, float fClearance, int nFilter)
{
    if (bConvert)
    {
        float fHeading = 0.0f;
        TakeStart(fHeading, x, y);
    }
    // Planned into a list of its own and then moved behind the present path, so calls can be
    // chained to route through several places. The nodes are moved, not copied.
    CPoint2DList leg;
    RouteInto(pMap, x, y, gx, gy, fClearance, nFilter, leg);
    m_Path.m_Points.splice(m_Path.m_Points.end(), leg);
}

int CGotoAction::GotoPlanned(CObstacleMap* pMap, float fHeading, float x, float y, float gx,
                             float gy, float fClearance, int nFilter)
{
    TakeStart(fHeading, x, y);
    // Passes 0 for the conversion because x and y were converted on the line above.
    PlanPath(pMap, 0, x, y, gx, gy, fClearance, nFilter);
    return StartNextLeg(fHeading, x, y);
}

int CGotoAction::GotoDirect(float fHeading, float x, float y, float gx, float gy)
{
    TakeStart(fHeading, x, y);
    ReusePathNodes();
    AppendPoint(m_Path.m_Points, CPoint2D{gx, gy});
    return StartNextLeg(fHeading, x, y);
}

void CGotoAction::ReusePathNodes()
{
    // Empties the path but keeps up to SPARE_NODES of its list nodes, so that the next plan can
    // fill them without allocating. What goes beyond that limit is freed.
    CPoint2DList& path = m_Path.m_Points;
    while (!path.empty() && m_SpareNodes.size() < SPARE_NODES)
        m_SpareNodes.splice(m_SpareNodes.end(), path, path.begin());
    path.clear();
}

void CGotoAction::AppendPoint(CPoint2DList& list, const CPoint2D& point)
{
    if (m_SpareNodes.empty())
    {
        list.push_back(point);
        return;
    }
    // The spare node still holds an old point, so it is overwritten before it is moved to the end
    // of the list.
    m_SpareNodes.front() = point;
    list.splice(list.end(), m_SpareNodes, m_SpareNodes.begin());
}

int CGotoAction::PlanPathFromCurrent(CObstacleMap* pMap, float fHeading, float x, float y,
                                     float fCornerDistance)
{
    if (!m_bEnabled)
        return 0;
    TakeStart(fHeading, x, y);
    CPoint2DList& path = m_Path.m_Points;
    // The path lacks the current target and the start, yet the corner at the target can be cut
    // only with both neighbours present. Pushing the target first and the start second gives the
    // right order: standing at (0, 0) with target (5, 0) and (5, 5) left in the path, the list
    // becomes (0, 0), (5, 0), (5, 5).
    path.push_front(CPoint2D{m_fTargetX, m_fTargetY});
    path.push_front(CPoint2D{x, y});
    if (pMap != nullptr)
        pMap->ChamferPath(path, fCornerDistance);
    else
    {
        CObstacleMap empty; // corner cutting needs no obstacles
        empty.ChamferPath(path, fCornerDistance);
    }
    // The start served just as a neighbour for the cutting; left in, it would become the first
    // target.
    path.pop_front();
    return StartNextLeg(fHeading, x, y);
}

int CGotoAction::SetPathFromNodes(float fHeading, float x, float y, const CPathPointList& list)
{
    // Replaces the path with a copy of the list. With an empty list the result is 0 and the target
    // stays as it was.
    TakeStart(fHeading, x, y);
    m_Path.m_Points = list.m_Points;
    return StartNextLeg(fHeading, x, y);
}

void CGotoAction::AppendPath(const CPathPointList& list)
{
    // Adds the points as they are and starts nothing. If a frame change is pending, the next Step
    // converts them with the rest of the path.
    m_Path.m_Points.insert(m_Path.m_Points.end(), list.m_Points.begin(), list.m_Points.end());
}

int CGotoAction::StartNextLeg(float fHeading, float x, float y)
{
    // With no point left the target and the turn stay untouched, and the 0 tells Step that the
    // walk is over.
    if (m_Path.m_Points.empty())
        return 0;
    // Copied first, because the node leaves the path below, either for the spare list or for good.
    const CPoint2D p = m_Path.m_Points.front();
    if (m_SpareNodes.size() < SPARE_NODES)
        m_SpareNodes.splice(m_SpareNodes.begin(), m_Path.m_Points, m_Path.m_Points.begin());
    else
        m_Path.m_Points.pop_front();
    m_fTargetX = static_cast<float>(p.x);
    m_fTargetY = static_cast<float>(p.y);
    m_Turn.SetTargetToward(0, fHeading, x, y, m_fTargetX, m_fTargetY);
    return 1;
}

// ---- CGotoAction: stepping ---------------------------------------------------------------------

bool CGotoAction::MoveStep(float& fTime, float& x, float& y, float& fHeading,
                           std::string_view strKey)
{
    // The turn runs on a copy of the time, so that what it used can be charged in two ways. If it
    // takes 0.4 of a slice of 1, a worker that turns on the spot has 0.6 left to walk, while one
    // that turns as it walks loses half the turning time and keeps 0.8.
    float fTurnTime = fTime;
    m_Turn.Step(fTurnTime, fHeading, m_bBackwards);
    const float fTurned = fTime - fTurnTime;
    if (!m_bTurnWhileWalking)
        fTime = fTurnTime;
    else if (fTurned > 0.0f)
        fTime -= fTurned * 0.5f;

    CQoremuDoc* pDoc = DocumentOf(m_pMover);
    // Exact comparison works because arrival below copies the target itself into the position.
    if (m_fTargetX == x && m_fTargetY == y)
    {
        // The result is not used here: a worker already on its target has arrived whatever the
        // check says.
        if (m_bCollisionCheck && pDoc != nullptr)
            pDoc->IsWorkerWayBlocked(x, y, x, y, m_pMover);
        return true;
    }
    const double dist = Distance2D(x, y, m_fTargetX, m_fTargetY);
    const double dStep = static_cast<double>(fTime) * m_fSpeed;
    double nx, ny, walked;
    bool bReached;
    if (dist <= dStep)
    {
        // Time left after arriving goes to the next leg. With speed 1.5, a slice of 1 and 0.6 to
        // go, the walk takes 0.4 and leaves 0.6.
        if (m_fSpeed > 0.0f)
            fTime -= static_cast<float>(dist / m_fSpeed);
        if (fTime < 0.0f)
            fTime = 0.0f;
        nx = m_fTargetX;
        ny = m_fTargetY;
        walked = dist;
        bReached = true;
    }
    else
    {
        fTime = 0.0f;
        // dist is greater than dStep here, so with a time and speed of 0 or more it is above 0 and
        // can be divided by.
        const double ux = (m_fTargetX - x) / dist, uy = (m_fTargetY - y) / dist;
        nx = x + ux * dStep;
        ny = y + uy * dStep;
        walked = dStep;
        bReached = false;
        if (pDoc != nullptr)
        {
            // A guide the step enters may put the walker onto its own direction of passage.
            const double lx = x + ux * dStep * 1.2, ly = y + uy * dStep * 1.2;
            pDoc->ApplyRectifyDevices(m_pMover, x, y, lx, ly, nx, ny, nx, ny, dStep, fHeading);
        }
    }
    // Checked after the guide, so that the position tested is the one the worker would take. When
    // blocked, position and distance stay unchanged, but the turn made above remains.
    if (m_bCollisionCheck && pDoc != nullptr && pDoc->IsWorkerWayBlocked(x, y, nx, ny, m_pMover))
    {
        fTime = 0.0f; // a blocked walker waits out the whole sub-step where it stands
        return false;
    }
    x = static_cast<float>(nx);
    y = static_cast<float>(ny);
    AddDistance(strKey, walked);
    return bReached;
}

bool CGotoAction::Step(float& fTime, float& x, float& y, float& fHeading, std::string_view strKey)
{
    // Must come before any movement: the target may still be in world coordinates while x and y
    // are in the carrier's frame.
    if (m_bFrameChange)
        ConvertIntoCarrierFrame(fHeading, x, y);
    CGLElement* pCarrier = nullptr;
    const bool bDriving = RidingRule(pCarrier) == Riding::Driving;
    // The loop works on copies, which hold the carrier's placement while driving and the worker's
    // own otherwise.
    float cx = x, cy = y, ch = fHeading;
    if (bDriving)
    {
        cx = pCarrier->GetPositionX();
        cy = pCarrier->GetPositionY();
        ch = pCarrier->GetRotationZ();
    }
    bool bDone = false;
    // Ends even when no time is left: another round needs a leg just completed, and StartNextLeg
    // takes one point out of the path for it. Repeated points are used up this way within one
    // call.
    for (;;)
    {
        if (!MoveStep(fTime, cx, cy, ch, strKey))
            break;
        if (!StartNextLeg(ch, cx, cy))
        {
            bDone = true;
            break;
        }
    }
    // The result goes back to whichever was moved. While driving, the worker's own x, y and
    // heading are left as they came in.
    if (bDriving)
    {
        pCarrier->SetPositionX(cx);
        pCarrier->SetPositionY(cy);
        pCarrier->SetRotationZ(ch);
    }
    else
    {
        x = cx;
        y = cy;
        fHeading = ch;
    }
    return bDone;
}

// Aims a turn on the spot, to be carried out by StepTurn. tx and ty are world coordinates, while a
// worker riding along has x, y and heading in the carrier's frame, so the target is converted
// instead of the start. This takes effect at once and needs no frame-change flag.
void CGotoAction::TurnToward(float fHeading, float x, float y, float tx, float ty)
{
    CGLElement* pCarrier = nullptr;
    switch (RidingRule(pCarrier))
    {
    case Riding::Driving:
        x = pCarrier->GetPositionX();
        y = pCarrier->GetPositionY();
        fHeading = pCarrier->GetRotationZ();
        break;
    case Riding::Along:
    {
        double dx = tx, dy = ty;
        ToCarrier(pCarrier, dx, dy);
        tx = static_cast<float>(dx);
        ty = static_cast<float>(dy);
        break;
    }
    case Riding::None:
        break;
    }
    m_Turn.SetTargetToward(m_bBackwards, fHeading, x, y, tx, ty);
}

void CGotoAction::TurnTowardOffset(float fHeading, float x, float y, float dx, float dy, float tx,
                                   float ty)
{
    CGLElement* pCarrier = nullptr;
    float fx = x + dx, fy = y + dy;
    switch (RidingRule(pCarrier))
    {
    case Riding::Driving:
        fHeading = pCarrier->GetRotationZ();
        fx = pCarrier->GetPositionX() + dx;
        fy = pCarrier->GetPositionY() + dy;
        break;
    case Riding::Along:
    {
        // The offset is measured along the world axes, so it is added to the world position and
        // the sum is brought back. Added in the carrier's frame, it would turn with the carrier.
        float wx = x, wy = y;
        ToWorld(pCarrier, wx, wy);
        double ox = wx + dx, oy = wy + dy;
        ToCarrier(pCarrier, ox, oy);
        fx = static_cast<float>(ox);
        fy = static_cast<float>(oy);
        double ux = tx, uy = ty;
        ToCarrier(pCarrier, ux, uy);
        tx = static_cast<float>(ux);
        ty = static_cast<float>(uy);
        break;
    }
    case Riding::None:
        break;
    }
    m_Turn.SetTargetToward(m_bBackwards, fHeading, fx, fy, tx, ty);
}

bool CGotoAction::StepTurn(float& fTime, float& fHeading)
{
    CGLElement* pCarrier = nullptr;
    if (RidingRule(pCarrier) == Riding::Driving)
    {
        float h = pCarrier->GetRotationZ();
        // No flip here: TurnToward and TurnTowardOffset have already put the backwards half turn
        // into the target, and a second one would cancel it.
        const bool bDone = m_Turn.Step(fTime, h, 0);
        pCarrier->SetRotationZ(h);
        return bDone;
    }
    return m_Turn.Step(fTime, fHeading, 0);
}

int CGotoAction::SidewaysSide() const
{
    // Reads the side that QuarterTurn chose: from 0 to 90 the difference is 90 and the result 0,
    // from 0 to -90 the result is 1. A plain turn has difference 0 and also gives 1.
    const float d = NormalizeHeading180(m_Turn.GetTargetHeading() - m_Turn.GetLastHeading());
    if (d > 45.0f)
        return 0;
    if (d < 45.0f)
        return 1;
    return 2;
}

void CGotoAction::GetFinalTarget(double& x, double& y) const
{
    // With an empty path the leg under way is the last one, so its target is the final one.
    if (m_Path.m_Points.empty())
    {
        x = m_fTargetX;
        y = m_fTargetY;
        return;
    }
    x = m_Path.m_Points.back().x;
    y = m_Path.m_Points.back().y;
}

double CGotoAction::RemainingPathLength(float x, float y) const
{
    // Adds the distances from (x, y) through the points still waiting in the path: from (0, 0)
    // through (3, 4) and (3, 10) it is 5 + 6 = 11. An empty path gives 0.
    double dSum = 0.0, px = x, py = y;
    for (const CPoint2D& p : m_Path.m_Points)
    {
        dSum += Distance2D(px, py, p.x, p.y);
        px = p.x;
        py = p.y;
    }
    return dSum;
}

void CGotoAction::Reset()
{
    // Drops the paths and a pending frame change; the target, the turn and the walked distances
    // stay.
    m_Path.m_Points.clear();
    m_DrawingPath.m_Points.clear();
    m_HistoryPath.m_Points.clear();
    m_bFrameChange = 0;
}

// ---- CGotoAction: distance record --------------------------------------------------------------

void CGotoAction::AddDistance(std::string_view strKey, double dMetres)
{
    // Walking without a key is not recorded.
    if (strKey.empty())
        return;
    // The entry of the key walked last is kept, so a walk under one key looks nothing up.
    if (m_nKeyIndex == CMessageTable<double>::npos || m_nKeyIndex >= m_Distances.GetCount() ||
        m_Distances.At(m_nKeyIndex).strName != strKey)
    {
        m_nKeyIndex = m_Distances.IndexOf(strKey);
        if (m_nKeyIndex == CMessageTable<double>::npos)
        {
            m_Distances.Insert(strKey, 0.0);
            m_nKeyIndex = m_Distances.IndexOf(strKey); // entries behind it moved
        }
    }
    m_Distances.At(m_nKeyIndex).value += dMetres;
}

void CGotoAction::ClearDistances()
{
    m_Distances.Clear();
    m_nKeyIndex = CMessageTable<double>::npos;
}

double CGotoAction::GetMaxDistance() const
{
    // bFirst lets the first entry count even if it is negative, which a loaded record can contain,
    // since loading checks just that the number is finite. An empty table gives 0.
    double dMax = 0.0;
    bool bFirst = true;
    for (const auto& e : m_Distances)
    {
        if (bFirst || e.value > dMax)
            dMax = e.value;
        bFirst = false;
    }
    return dMax;
}

// ---- CGotoAction: archive ----------------------------------------------------------------------

void CGotoAction::Serialize(CArchive& ar)
{
    // The same calls read and write, so their order is the file format. An older record lacks the
    // later fields, and on loading those keep the values the object already has. A version 4
    // record, for example, goes from the turn-while-walking flag straight to the turn and the
    // path.
    const int v = ar.SerializeVersion(m_Turn.IsQuarterTurned() ? GOTO_V8_QUARTER_TURN : m_nVersion,
                                      GOTO_V8_QUARTER_TURN, "CGotoAction");
    ar.Field(m_fTargetX);
    ar.Field(m_fTargetY);
    ar.Field(m_fSpeed);
    ar.Field(m_bBackwards);
    if (v >= GOTO_V2_DRAWING_PATH)
        m_DrawingPath.Serialize(ar);
    if (v >= GOTO_V3_HISTORY_PATH)
        m_HistoryPath.Serialize(ar);
    if (v >= GOTO_V4_TURN_WALKING)
        ar.Field(m_bTurnWhileWalking);
    if (v >= GOTO_V5_FRAME_CHANGE)
        ar.Field(m_bFrameChange);
    if (v >= GOTO_V6_COLLISION)
        ar.Field(m_bCollisionCheck);
    if (v >= GOTO_V7_DISTANCES)
    {
        if (ar.IsStoring())
        {
            ar << static_cast<std::int32_t>(m_Distances.GetCount());
            for (const auto& e : m_Distances)
                ar << e.strName << e.value;
        }
        else
        {
            std::int32_t nCount = 0;
            ar >> nCount;
            // Tested before the cast below, which would turn -1 into a huge unsigned count.
            if (nCount < 0)
                throw CArchiveException(CArchiveException::generic,
                                        "walking action: a negative count of distance keys");
            ar.CheckCount(static_cast<std::uint64_t>(nCount), 9);
            ClearDistances();
            // The keys come in the table's own order: each goes behind the keys of its bucket
            // read before it, or every save and load would turn the buckets round.
            struct CReadInOrder
            {
                CMessageTable<double>& table;
                // A destructor ends the reading mode, so that it is also left when a bad value
                // throws in the middle of the loop.
                ~CReadInOrder() { table.SetReading(false); }
            } inOrder{m_Distances};
            m_Distances.SetReading(true);
            for (std::int32_t i = 0; i < nCount; ++i)
            {
                std::string strKey;
                double d = 0.0;
                ar >> strKey >> d;
                RefuseUnlessFinite(d, "a walked distance");
                // A key that occurs twice in the record is added up, so the table keeps one entry
                // per key.
                if (double* p = m_Distances.Find(strKey))
                    *p += d;
                else
                    m_Distances.Insert(strKey, d);
            }
        }
        ar.Field(m_nPlanningMode);
        for (std::string& str : m_aPlanningNames)
            ar.Field(str);
        ar.Field(m_bEnabled);
    }
    m_Turn.Serialize(ar);
    m_Path.Serialize(ar);
    if (v >= GOTO_V8_QUARTER_TURN)
    {
        // Has to follow the turn's own Serialize, which on loading sets the last heading equal to
        // the target and would overwrite this value. When storing, the value set back below is the
        // one just written.
        float fLast = m_Turn.GetLastHeading();
        ar.Field(fLast);
        RefuseUnlessFinite(fLast, "the heading of the quarter turn");
        m_Turn.SetLastHeading(fLast);
    }
    if (ar.IsLoading())
    {
        RefuseUnlessFinite(m_fTargetX, "the target");
        RefuseUnlessFinite(m_fTargetY, "the target");
        RefuseUnlessFinite(m_fSpeed, "the walking speed");
        SetSpeed(m_fSpeed); // a stored negative speed would walk away from every target
        // The remembered index may point to another entry after loading, so the next AddDistance
        // has to look its key up again.
        m_nKeyIndex = CMessageTable<double>::npos;
    }
}
