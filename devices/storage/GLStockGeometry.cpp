// The stock's frame and outline in the world, children attached in place, and the rack
// positions of the layout generator.
#include "customer/TobrelDummy.h"
#include "devices/storage/GLCarrousel.h"
#include "devices/storage/GLDandumiStock.h"
#include "devices/storage/GLFlowRack.h"
#include "devices/storage/GLMovableStock.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockIOpoint.h"
#include "document/QoremuDoc.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementRegistryServices.h"
#include "geometry/ObstacleMap.h"
#include "geometry/Vect3f.h"
#include "workers/walking/GotoAction.h"

#include <cmath>

#include "platform/Safeguards.h"

// Keeps the stock's frame, its floor outline and its racks' frames in step with its placement, and
// answers questions that rest on them. The placement setters let the element store the new values
// first and then call UpdateLocalMatrix, which captures the frame, renews the outline if one is
// kept and passes the change on to the racks. Attaching children, adding obstacles and finding the
// centre all convert through that frame. Route choices gather the in/out points of a rack group
// and compare planned walks among the obstacles. MakeRackPositions stands apart: it computes
// places for further racks and moves nothing.
void CGLStock::UpdateLocalMatrix()
{
    static constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double adFrame[16];
    BuildFrameMatrix(adFrame);
    // With the identity as the other matrix, LocalToReference leads from the stock's own
    // coordinates straight to the world's.
    m_LocalMatrix.CaptureMatrices(kIdentity, adFrame);
    // Comes after the capture, since the corners are mapped through the matrix just taken. Without
    // the flag the stored corners stay as they are.
    if (m_bAreaOutline)
        RecomputeOutline();
    // The racks' frames hang on the stock's.
    ForEachRack([](CGLRack* p) { p->UpdateLocalMatrix(); });
}

// The parameters run x, z, y, and callers pass them by position. The element has to hold the new
// place before the frame is built from it, so the order of the two calls matters here and in the
// setters below.
void CGLStock::SetPosition(float x, float z, float y)
{
    CGLElement::SetPosition(x, z, y);
    UpdateLocalMatrix();
}

void CGLStock::SetRotation(float x, float z, float y)
{
    CGLElement::SetRotation(x, z, y);
    UpdateLocalMatrix();
}

// A relative move changes the frame just as an absolute one does, so it needs the same update;
// without it the outline and the racks would stay at the old place.
void CGLStock::MoveBy(float dx, float dz, float dy)
{
    CGLElement::MoveBy(dx, dz, dy);
    UpdateLocalMatrix();
}

void CGLStock::RotateBy(float rx, float rz, float ry)
{
    CGLElement::RotateBy(rx, rz, ry);
    UpdateLocalMatrix();
}

void CGLStock::SetPositionX(float f)
{
    CGLElement::SetPositionX(f);
    UpdateLocalMatrix();
}

void CGLStock::SetPositionZ(float f)
{
    CGLElement::SetPositionZ(f);
    UpdateLocalMatrix();
}

void CGLStock::SetPositionY(float f)
{
    CGLElement::SetPositionY(f);
    UpdateLocalMatrix();
}

// Sets two coordinates with one rebuild of the frame, where two single setters would go through
// the racks twice.
void CGLStock::SetPositionXY(float x, float y)
{
    CGLElement::SetPositionXY(x, y);
    UpdateLocalMatrix();
}

void CGLStock::SetRotationX(float f)
{
    CGLElement::SetRotationX(f);
    UpdateLocalMatrix();
}

void CGLStock::SetRotationZ(float f)
{
    CGLElement::SetRotationZ(f);
    UpdateLocalMatrix();
}

void CGLStock::SetRotationY(float f)
{
    CGLElement::SetRotationY(f);
    UpdateLocalMatrix();
}

// Two members hold the length: the record and the profile use m_fStockLength, the outline and the
// obstacle corners m_fLength. Both are written here so that they cannot differ.
void CGLStock::SetStockLength(float f)
{
    m_fStockLength = m_fLength = f;
    if (m_bAreaOutline)
        UpdateLocalMatrix(); // the frame too: a stock never placed has none captured yet
}

void CGLStock::SetStockWidth(float f)
{
    m_fStockWidth = m_fWidth = f;
    if (m_bAreaOutline)
        UpdateLocalMatrix(); // the frame too: a stock never placed has none captured yet
}

// Maps the centre and the two corners at +length/2 and mirrors those through the centre for the
// other two. With length 10, width 4 and an unturned stock centred at (100, 50), the corners are
// (105, 52), (105, 48), (95, 52) and (95, 48). This order does not run round the edge: corners 1
// and 2 are the ends of a diagonal, which ContainsPoint relies on.
void CGLStock::RecomputeOutline()
{
    double cx = 0, cy = 0, cz = 0, x0 = 0, z0 = 0, x1 = 0, z1 = 0, y = 0;
    // The centre only mirrors the corners: nothing reads it from the element afterwards.
    m_LocalMatrix.LocalToReference(nullptr, 0.0, 0.0, 0.0, cx, cy, cz);
    m_LocalMatrix.LocalToReference(nullptr, m_fLength / 2.0, 0.0, m_fWidth / 2.0, x0, y, z0);
    m_LocalMatrix.LocalToReference(nullptr, m_fLength / 2.0, 0.0, -m_fWidth / 2.0, x1, y, z1);
    // Corner 2 is the mirror of corner 1 and corner 3 that of corner 0, for example 2 * 100 - 105
    // = 95.
    const double ax[4] = {x0, x1, 2 * cx - x1, 2 * cx - x0};
    const double az[4] = {z0, z1, 2 * cz - z1, 2 * cz - z0};
    std::copy(std::begin(ax), std::end(ax), m_OutlineX);
    std::copy(std::begin(az), std::end(az), m_OutlineZ);
}

namespace
{
// Inside or on the edge of the triangle (a, b, c) of the x-z plane.
bool InTriangle(double x, double z, const double* px, const double* pz, int a, int b, int c)
{
    // The cross product of the edge and the line to the point: its sign tells the side of the
    // edge, and zero means on its line.
    auto side = [&](int i, int j)
    { return (px[j] - px[i]) * (z - pz[i]) - (pz[j] - pz[i]) * (x - px[i]); };
    const double d1 = side(a, b), d2 = side(b, c), d3 = side(c, a);
    const bool bNeg = d1 < 0 || d2 < 0 || d3 < 0;
    const bool bPos = d1 > 0 || d2 > 0 || d3 > 0;
    // A point outside sees both signs. Zeros count as neither, which lets the edges in, and either
    // winding of the corners works because all negative is as good as all positive.
    return !(bNeg && bPos);
}
} // namespace

// Works on the stored corners, which UpdateLocalMatrix renews while m_bAreaOutline is set.
bool CGLStock::ContainsPoint(double x, double z) const
{
    // The two triangles share the diagonal from corner 1 to corner 2 and together cover the
    // rectangle. In the example at RecomputeOutline, the point (97, 51) gives mixed signs in the
    // first and positive ones in the second, so it is inside.
    return InTriangle(x, z, m_OutlineX, m_OutlineZ, 0, 1, 2) ||
           InTriangle(x, z, m_OutlineX, m_OutlineZ, 3, 1, 2);
}

// The middle of the block of racks, worked out from counts and sizes and measured from the origin
// of the stock's frame, then turned into world coordinates.
void CGLStock::GetCentre(float* pX, float* pY, float* pZ)
{
    // The cast counts one separation for each full pair of racks. With separation 3 and width 1, 4
    // racks give (2 * 3 + 4) * 0.5 = 5, and 5 racks give (2 * 3 + 5) * 0.5 = 5.5.
    const double x =
        (static_cast<int>(m_fRackCount * 0.5f) * m_fRackSeparation + m_fRackCount * m_fRackWidth) *
        0.5;
    const double z = m_nBayCount * m_fRackLength * 0.5;
    double wx = 0, wy = 0, wz = 0;
    m_LocalMatrix.LocalToReference(nullptr, x, 0.0, z, wx, wy, wz);
    *pX = static_cast<float>(wx);
    *pY = static_cast<float>(wy);
    *pZ = static_cast<float>(wz);
}

// Makes the element a child without it visibly moving: its world place is turned into the stock's
// coordinates and the stock's rotation is taken off its own. Refuses a nonzero flag, null and the
// stock itself, and then changes nothing.
bool CGLStock::AttachChildAtWorldPlace(int nFlag, CGLElement* pElement)
{
    if (nFlag != 0 || pElement == nullptr || pElement == this)
        return false;
    float x = 0, y = 0, z = 0;
    // Read before the parent link is set, while the element's placement does not yet depend on
    // this stock.
    pElement->GetPlacedPosition(&x, &y, &z);
    CVect3f p(x, y, z);
    WorldToLocal(p);
    const bool bFlatText = IsKindOfClassName(pElement, "CGL3DText") && pElement->GetForm() == 1;
    pElement->SetParentLink(this);
    // Passed by position: the vector's y goes to the setter's second parameter, which is named z
    // there.
    pElement->SetPosition(static_cast<float>(p.x), static_cast<float>(p.y),
                          static_cast<float>(p.z));
    // The stock's frame adds its rotation back, so an element at 90 in a stock at 30 is stored
    // with 60, axis by axis. A flat text keeps the angles it had.
    if (!bFlatText)
        pElement->SetRotation(pElement->GetRotationX() - GetRotationX(),
                              pElement->GetRotationZ() - GetRotationZ(),
                              pElement->GetRotationY() - GetRotationY());
    return AttachChild(0, pElement);
}

bool CGLStock::AttachChildren(int nFlag, const CElementList& elements)
{
    if (nFlag != 0)
        return false;
    // Walks a copy, because attaching may change the very list the caller passed. Single refusals
    // are not reported: the result tells that the flag was accepted.
    for (CGLElement* p : CElementList(elements))
        AttachChildAtWorldPlace(0, p);
    return true;
}

// Puts the stock on the obstacle map of its floor as one named group, with its racks' shapes
// inside. Without a document or a map for that floor there is nothing to do.
void CGLStock::AddObstacles()
{
    CElementDocServices* pDoc = m_pDocument;
    CObstacleMap* pMap = pDoc ? pDoc->GetObstacleMap(GetFloorField()) : nullptr;
    if (pMap == nullptr)
        return;
    CPoint2D corners[4];
    // These corners run round the edge, unlike those of the outline, which come in mirrored pairs.
    const double aX[4] = {m_fLength / 2.0, m_fLength / 2.0, -m_fLength / 2.0, -m_fLength / 2.0};
    const double aZ[4] = {m_fWidth / 2.0, -m_fWidth / 2.0, -m_fWidth / 2.0, m_fWidth / 2.0};
    for (int i = 0; i < 4; ++i)
    {
        double x = 0, y = 0, z = 0;
        m_LocalMatrix.LocalToReference(nullptr, aX[i], 0.0, aZ[i], x, y, z);
        corners[i] = CPoint2D{x, z};
    }
    // Walkers cross a stock they may pass through, going round its racks; otherwise the whole
    // area is in their way unless the walk begins or ends inside it.
    CObstacleRect* pGroup = pMap->AddGroup(m_bStockPassThrough ? 0 : 2, m_strName, corners[0],
                                           corners[1], corners[2], corners[3]);
    // The racks are added in both cases, since a walk that may enter the area still has to go
    // round them.
    ForEachRack([pGroup](CGLRack* p) { p->GetBarrierShape(pGroup); });
}

// Returns false and leaves *pLength alone when there is no way, so callers must test the result
// before they use the length.
bool CGLStock::PlanWalkLength(float fromX, float fromZ, float toX, float toZ,
                              const std::string& strGroup, double* pLength)
{
    if (pLength == nullptr)
        return false;
    // The walk a walker would plan on the stock's floor, among the obstacles of this stock and
    // group, in a walking action of its own; the length only ranks routes, so the walker's own
    // clearance is left out.
    CElementDocServices* pDoc = m_pDocument;
    CObstacleMap* pMap = pDoc ? pDoc->GetObstacleMap(GetFloorField()) : nullptr;
    CGotoAction walk;
    // The same name that AddObstacles gives the stock's group on the map. Both names have to be
    // set before the path is planned.
    walk.SetPlanningName(0, m_strName);
    walk.SetPlanningName(1, strGroup);
    walk.PlanPath(pMap, 0, fromX, fromZ, toX, toZ, 0.0f, 0);
    // A start or goal that no way links to gets no route at all: there is no path then.
    if (walk.GetPath().empty())
        return false;
    *pLength = walk.RemainingPathLength(fromX, fromZ);
    return true;
}

namespace
{
// The point's back end (where a walker enters) or front end (where one leaves), on the floor;
// false for an element that is no in/out point.
bool PointEnd(CGLElement* p, bool bEntry, float* pX, float* pZ)
{
    // The cast also turns a null element into false. On false the coordinates keep what the caller
    // put there.
    auto* pPoint = dynamic_cast<CGLStockIOpoint*>(p);
    if (pPoint == nullptr)
        return false;
    float y = 0;
    bEntry ? pPoint->GetBackEnd(pX, &y, pZ) : pPoint->GetFrontEnd(pX, &y, pZ);
    return true;
}
} // namespace

// Appends to the list without clearing it, in the order in which the racks are visited, so the
// first entry comes from the first rack of the group that has one.
void CGLStock::CollectGroupPoints(const std::string& strGroup, bool bEntry,
                                  CElementList& list) const
{
    ForEachRack(
        [&](CGLRack* p)
        {
            if (p->GetGroupName() == strGroup)
                bEntry ? p->CollectChildrenOfMode01(list) : p->CollectInOutPoints(list);
        });
}

// Picks the point with the shortest walk from the start to it and on to the goal. A total of 9 +
// 10 = 19 beats 12 + 8 = 20, and on a tie the earlier point stays. With no usable point the result
// is null and *pX and *pZ are not written.
CGLStockIOpoint* CGLStock::ChooseGroupPoint(const std::string& strGroup, bool bEntry, float fromX,
                                            float fromZ, float toX, float toZ, float* pX, float* pZ)
{
    CElementList points;
    CollectGroupPoints(strGroup, bEntry, points);
    // A single point is taken without planning, so it is returned even if no walk leads to it.
    CGLElement* pBest = points.size() == 1 ? points.front() : nullptr;
    double dBest = 0.0;
    for (std::size_t i = 0; points.size() > 1 && i < points.size(); ++i)
    {
        float x = 0, z = 0;
        PointEnd(points[i], bEntry, &x, &z);
        double d1 = 0, d2 = 0;
        // With several points, both parts of the walk must exist for a point to count.
        if (!PlanWalkLength(fromX, fromZ, x, z, strGroup, &d1) ||
            !PlanWalkLength(x, z, toX, toZ, strGroup, &d2))
            continue;
        if (pBest == nullptr || d1 + d2 < dBest)
        {
            pBest = points[i];
            dBest = d1 + d2;
        }
    }
    if (pBest != nullptr)
        PointEnd(pBest, bEntry, pX, pZ);
    return static_cast<CGLStockIOpoint*>(pBest);
}

// For a walk from this stock to another: the exits come from this stock's group, the entries from
// the caller. Returns the exit with its place in *pX and *pZ, and the entry through ppOther.
CGLStockIOpoint* CGLStock::MakeRouteToGroupPoint(const std::string& strGroup,
                                                 const CElementList& otherEntries, float fromX,
                                                 float fromZ, float toX, float toZ, float* pX,
                                                 float* pZ, CGLStockIOpoint** ppOther)
{
    CElementList exits;
    CollectGroupPoints(strGroup, false, exits);
    return ChooseRoutePair(strGroup, exits, otherEntries, false, fromX, fromZ, toX, toZ, pX, pZ,
                           ppOther);
}

// The opposite direction: the caller brings the exits, this stock's group supplies the entries,
// and the entry is the point returned.
CGLStockIOpoint* CGLStock::MakeRouteToGroupPoint2(const std::string& strGroup,
                                                  const CElementList& otherExits, float fromX,
                                                  float fromZ, float toX, float toZ, float* pX,
                                                  float* pZ, CGLStockIOpoint** ppOther)
{
    CElementList entries;
    CollectGroupPoints(strGroup, true, entries);
    return ChooseRoutePair(strGroup, otherExits, entries, true, fromX, fromZ, toX, toZ, pX, pZ,
                           ppOther);
}

// Tries each exit with each entry and keeps the pair with the shortest walk from start to goal.
// Three exits and four entries make 12 pairs with up to three planned walks each, so long lists
// are costly.
CGLStockIOpoint* CGLStock::ChooseRoutePair(const std::string& strGroup, const CElementList& exits,
                                           const CElementList& entries, bool bOwnEntry, float fromX,
                                           float fromZ, float toX, float toZ, float* pX, float* pZ,
                                           CGLStockIOpoint** ppOther)
{
    float x = 0, z = 0;
    // With one exit and one entry there is nothing to compare, and the pair is taken unplanned.
    // PointEnd is called here to check that both are in/out points; the coordinates it gives are
    // not used.
    const bool bSingle = exits.size() == 1 && entries.size() == 1 &&
                         PointEnd(exits.front(), false, &x, &z) &&
                         PointEnd(entries.front(), true, &x, &z);
    CGLElement* pExit = bSingle ? exits.front() : nullptr;
    CGLElement* pEntry = bSingle ? entries.front() : nullptr;
    double dBest = 0.0;
    for (std::size_t i = 0; !bSingle && i < exits.size(); ++i)
        for (std::size_t j = 0; j < entries.size(); ++j)
        {
            float ex = 0, ez = 0, nx = 0, nz = 0;
            double dMiddle = 0, dFrom = 0, dTo = 0;
            // The walk between the points is planned first, so an impossible pair is dropped
            // before the two outer walks are worked out.
            if (!PointEnd(exits[i], false, &ex, &ez) || !PointEnd(entries[j], true, &nx, &nz) ||
                !PlanWalkLength(ex, ez, nx, nz, strGroup, &dMiddle))
                continue;
            // Only the walk between the two points must exist; a missing walk at either end
            // adds nothing.
            if (!PlanWalkLength(fromX, fromZ, ex, ez, strGroup, &dFrom))
                dFrom = 0;
            if (!PlanWalkLength(nx, nz, toX, toZ, strGroup, &dTo))
                dTo = 0;
            const double d = dFrom + dMiddle + dTo;
            // The null test admits the first usable pair, since dBest means nothing before that;
            // afterwards a pair has to be strictly shorter.
            if (pExit == nullptr || d < dBest)
            {
                pExit = exits[i];
                pEntry = entries[j];
                dBest = d;
            }
        }
    // No pair could be used: *pX, *pZ and *ppOther are left unwritten, so the caller must look at
    // the result first.
    if (pExit == nullptr)
        return nullptr;
    CGLElement* pOwn = bOwnEntry ? pEntry : pExit;
    PointEnd(pOwn, bOwnEntry, pX, pZ);
    if (ppOther != nullptr)
        *ppOther = static_cast<CGLStockIOpoint*>(bOwnEntry ? pExit : pEntry);
    return static_cast<CGLStockIOpoint*>(pOwn);
}

// ---- Group look-ups ----

bool CGLStock::CollectChildrenOfGroupRacks(const std::string& strGroup, CElementList& list) const
{
    CElementList racks;
    CollectRacksOfGroup(strGroup, racks);
    for (CGLElement* p : racks)
        static_cast<CGLRack*>(p)->CollectChildren(list);
    return !list.empty();
}

bool CGLStock::CollectAttachedElementsOfGroup(const std::string& strGroup, CElementList& list) const
{
    // Remembered because the list may already hold entries; the answer is about what this call
    // added.
    const std::size_t nBefore = list.size();
    ForEachRack(
        [&](CGLRack* p)
        {
            if (p->GetGroupName() == strGroup)
                p->AppendAttachedElement(list);
        });
    return list.size() > nBefore;
}

// Takes the first in rack order without comparing walks, for callers that have no start or goal.
// Null if the group has no entry point.
CGLStockIOpoint* CGLStock::FindFirstEntryPointOfGroup(const std::string& strGroup) const
{
    CElementList points;
    CollectGroupPoints(strGroup, true, points);
    return points.empty() ? nullptr : static_cast<CGLStockIOpoint*>(points.front());
}

bool CGLStock::IsGroupBarrierBusy(const std::string& strGroup) const
{
    // A barrier block attached to one of the group's racks is busy while it is active (1) or
    // carries a value.
    CElementList attached;
    CollectAttachedElementsOfGroup(strGroup, attached);
    for (CGLElement* p : attached)
        if (const auto* pBarrier = dynamic_cast<const CTobrelDummy*>(p))
            if (pBarrier->GetActive() == 1 || pBarrier->GetActiveValue() != 0)
                return true;
    // Also the answer for a group without any barrier attached; other kinds of attached element
    // are passed over by the cast.
    return false;
}

// The cell leads to its rack and the rack to its group, so the points of the whole group are
// listed, not just those of the cell's rack. A cell without a rack gives false and leaves the list
// alone.
bool CGLStock::CollectEntryPointsOfCellGroup(int nBank, int nBay, CElementList& list) const
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    if (pRack == nullptr)
        return false;
    const std::size_t nBefore = list.size();
    CollectGroupPoints(pRack->GetGroupName(), true, list);
    return list.size() > nBefore;
}

bool CGLStock::HasPointInCellGroup(int nBank, int nBay, bool bEntry) const
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    if (pRack == nullptr)
        return false;
    // Each rack answers for its own points (a carrousel has none), without a list being made.
    auto has = [bEntry](CGLRack* p) { return bEntry ? p->HasChildOfMode01() : p->HasInOutPoint(); };
    // The cell's own rack is asked first, which often saves going through the others.
    if (has(pRack))
        return true;
    const std::string strGroup = pRack->GetGroupName();
    bool bFound = false;
    ForEachRack(
        [&](CGLRack* p)
        {
            // The visit runs on over the remaining racks after a hit, so bFound keeps them from
            // being asked.
            if (!bFound && p != pRack && p->GetGroupName() == strGroup && has(p))
                bFound = true;
        });
    return bFound;
}

bool CGLStock::HasExitPointInCellGroup(int nBank, int nBay) const
{
    return HasPointInCellGroup(nBank, nBay, false);
}

bool CGLStock::HasEntryPointInCellGroup(int nBank, int nBay) const
{
    return HasPointInCellGroup(nBank, nBay, true);
}

bool CGLStock::HasAisles()
{
    return CachedCast<CGLDandumiStock>(this) != nullptr ||
           CachedCast<CGLStockOfFlowRack>(this) != nullptr || IsMovableStock();
}

// False if either cell has no rack, and false as soon as one of them is a carrousel, even when the
// group names are equal.
bool CGLStock::IsSameGroup(int nBank1, int nBay1, int nBank2, int nBay2) const
{
    CGLRack* p1 = FindRackOfBank(nBank1, nBay1);
    CGLRack* p2 = FindRackOfBank(nBank2, nBay2);
    // Asked as a worker plans a walk in the run: the kind comes from the answers kept per class.
    return p1 != nullptr && p2 != nullptr && CachedCast<CGLCarrousel>(p1) == nullptr &&
           CachedCast<CGLCarrousel>(p2) == nullptr && p1->GetGroupName() == p2->GetGroupName();
}

CGLStockIOpoint* CGLStock::ChooseEntryPoint(const std::string& strGroup, float fromX, float fromZ,
                                            float toX, float toZ, float* pX, float* pZ)
{
    return ChooseGroupPoint(strGroup, true, fromX, fromZ, toX, toZ, pX, pZ);
}

CGLStockIOpoint* CGLStock::ChooseExitPoint(const std::string& strGroup, float fromX, float fromZ,
                                           float toX, float toZ, float* pX, float* pZ)
{
    return ChooseGroupPoint(strGroup, false, fromX, fromZ, toX, toZ, pX, pZ);
}

// Lays out nCount1 by nCount2 racks in one of three patterns and returns the places of all but the
// first, which stands for the rack already there: 4 by 3 gives 11 places. Unusable counts, an
// unknown pattern or a stock without a first element give an empty list.
std::vector<CRackPlace> CGLStock::MakeRackPositions(int nPattern, int bAlongX, int nCount1,
                                                    int nCount2, float fGapX, float fGapZ,
                                                    float fGapPair, float fMargin)
{
    std::vector<CRackPlace> places;
    const int nTotal = nCount1 * nCount2;
    if (m_WorkList.empty() || m_WorkList.front() == nullptr || nCount1 < 1 || nCount2 < 1 ||
        nPattern < 1 || nPattern > 3)
        return places;
    CGLElement* pFirst = m_WorkList.front();
    CGLElement* pDriver = nullptr;
    // The driver supplies the step sizes. Pattern 1 along x accepts the first element even if it
    // is a group; the other layouts look for the first element that is not one.
    if (nPattern == 1 && bAlongX)
        pDriver = pFirst;
    else
        for (CGLElement* p : m_WorkList)
            if (p != nullptr && !p->IsGroup())
            {
                pDriver = p;
                break;
            }
    if (pDriver == nullptr)
        return places;
    // The sign of a gap sets the direction of growth, and zero counts as positive.
    const float sx = fGapX >= 0 ? 1.0f : -1.0f;
    const float sz = fGapZ >= 0 ? 1.0f : -1.0f;
    // Starts a margin inside the edge it grows away from. With length 20 and margin 1 that is -9
    // going up; going down with a first width of 2 it is 10 - 2 - 1 = 7.
    const float x0 =
        sx > 0 ? fMargin - m_fLength / 2 : m_fLength / 2 - pFirst->GetWidth() - fMargin;
    const float z0 = sz > 0 ? fMargin - m_fWidth / 2 : m_fWidth / 2 - pFirst->GetLength() - fMargin;
    const float W = pDriver->GetWidth();
    const float L = pDriver->GetLength();
    const int bPlus = sx > 0 ? 1 : 0;
    const int bMinus = sx < 0 ? 1 : 0;
    float x = x0, z = z0;
    // fGapX brings its own sign, so only the width is multiplied: width 2 and gap -3 move x by -5.
    // The pair gap has no direction of its own and is multiplied together with the width.
    auto aisle = [&] { x += sx * W + fGapX; };
    auto pair = [&] { x += sx * (W + fGapPair); };
    auto row = [&]
    {
        x = x0;
        z += sz * L + fGapZ;
    };
    auto column = [&] { z += sz * L + fGapZ; };
    places.reserve(static_cast<std::size_t>(nTotal - 1));
    if (nPattern == 2 && !bAlongX)
    {
        for (int c = 0; c < nCount1; ++c)
        {
            // Gaps alternate, beginning with an aisle, and integer division counts them. Column 3
            // has 3 widths, 3 / 2 = 1 pair gap and (3 + 1) / 2 = 2 aisles before it.
            const float xc = x0 + sx * (c * W + (c / 2) * fGapPair) + ((c + 1) / 2) * fGapX;
            // The two outer columns have rules of their own. Four columns growing upwards get 1,
            // 0, 1, 0.
            int nFlag = c % 2 == 1 ? bMinus : bPlus;
            if (c == 0)
                nFlag = 1;
            else if (c == nCount1 - 1)
                nFlag = nCount1 % 2 == 1 ? 1 : 0;
            // Column 0 starts at 1 because its first place belongs to the existing rack.
            for (int j = c == 0 ? 1 : 0; j < nCount2; ++j)
                places.push_back({xc, z0 + j * (sz * L + fGapZ), nFlag});
        }
        return places;
    }
    int nColumnFlag = bMinus; // pattern 3 by columns: the first column
    bool bPairNext = true;
    // Each turn steps from place i to place i + 1 and then stores it, so the starting place is
    // left out and the last step is nTotal - 2.
    for (int i = 0; i < nTotal - 1; ++i)
    {
        int nFlag = 1;
        if (nPattern == 1 && bAlongX)
            i % nCount1 == nCount1 - 1 ? row() : aisle();
        else if (nPattern == 1)
        {
            if (i % nCount2 == nCount2 - 1)
            {
                aisle();
                z = z0;
            }
            else
                column();
        }
        else if (nPattern == 2)
        {
            // The column being left decides the step: from an even one over an aisle, from an odd
            // one to its pair partner, and from the last one to the next row.
            const int p = i % nCount1;
            if (p == nCount1 - 1)
                row(), nFlag = bPlus;
            else if (p % 2 == 0)
                aisle(), nFlag = bMinus;
            else
                pair(), nFlag = bPlus;
        }
        else if (bAlongX)
        {
            // Here a pair comes first. With 4 racks in a row the steps are pair, aisle, pair and
            // then the next row.
            if (i % nCount1 == nCount1 - 1)
                row(), nFlag = bMinus;
            else if (i % 2 == 1)
                aisle(), nFlag = bMinus;
            else
                pair(), nFlag = bPlus;
        }
        else
        {
            // Going by columns, the step in x happens at the end of each column, and pair and
            // aisle take turns from one column to the next, the pair first.
            if (i % nCount2 == nCount2 - 1)
            {
                z = z0;
                if (bPairNext)
                    pair(), nColumnFlag = bPlus;
                else
                    aisle(), nColumnFlag = bMinus;
                bPairNext = !bPairNext;
            }
            else
                column();
            // The flag was set on entering the column and holds for all its places.
            nFlag = nColumnFlag;
        }
        places.push_back({x, z, nFlag});
    }
    return places;
}
