/*
 * Plans walking routes around four-cornered obstacles by searching a graph of points that can see
 * each other. Obstacles and groups are added first. Then, for each route, SelectObstacles may put
 * named members into the working set, and PlanRoute adds the rest, sorts by grown min x and tries
 * the straight line before it builds the graph. The sort order and the min/max index made from it
 * let the visibility tests leave out obstacles too far left or right of a segment. PlanRoute
 * empties the working set at its end, so a selection serves one plan. Obstacles that gave way to
 * an end point stay listed until RegrowObstaclesThatGaveWay runs.
 */
#include "geometry/ObstacleMap.h"

#include <algorithm>
#include <iterator>
#include <limits>

CObstacleMap::~CObstacleMap()
{
    DeleteAllObstacles();
}

CObstacleRect* CObstacleMap::AddObstacle(std::string_view, const CPoint2D& c0, const CPoint2D& c1,
                                         const CPoint2D& c2, const CPoint2D& c3)
{
    // The map keeps the pointer and DeleteAllObstacles disposes of it, so the caller may use the
    // result but must not delete it.
    auto* pObstacle = new CObstacleRect(c0, c1, c2, c3);
    m_aObstacles.push_back(pObstacle);
    return pObstacle;
}

CObstacleRect* CObstacleMap::AddGroup(int nMode, std::string_view, const CPoint2D& c0,
                                      const CPoint2D& c1, const CPoint2D& c2, const CPoint2D& c3)
{
    auto* pGroup = new CObstacleRect(c0, c1, c2, c3);
    pGroup->m_cKind = CObstacleRect::group;
    pGroup->m_nMode = nMode;
    m_aGroups.push_back(pGroup);
    return pGroup;
}

// The member goes into the group's own list and not into the map's arrays, so it takes part in a
// route just when CollectObstacles opens the group. pGroup is dereferenced without a test and must
// not be null.
CObstacleRect* AddGroupMember(CObstacleRect* pGroup, std::string_view, const CPoint2D& c0,
                              const CPoint2D& c1, const CPoint2D& c2, const CPoint2D& c3)
{
    auto* pMember = new CObstacleRect(c0, c1, c2, c3);
    pMember->m_cKind = CObstacleRect::groupMember;
    pGroup->GetGroupMembers().push_back(pMember);
    return pMember;
}

// Named members reach a route through SelectObstacles, which reads the two names, the type and the
// closing state set here; CollectObstacles does not add them.
CObstacleRect* AddNamedMember(CObstacleRect* pGroup, std::string_view,
                              std::string_view strFirstName, std::string_view strSecondName,
                              int nType, int nClose, int nConditionalClose, const CPoint2D& c0,
                              const CPoint2D& c1, const CPoint2D& c2, const CPoint2D& c3)
{
    auto* pMember = new CObstacleRect(c0, c1, c2, c3);
    pMember->m_cKind = CObstacleRect::namedMember;
    pMember->m_strFirstName = strFirstName;
    pMember->m_strSecondName = strSecondName;
    pMember->m_nType = nType;
    pMember->m_nClose = nClose;
    pMember->m_nConditionalClose = nConditionalClose;
    // Types 1 and 2 are the ones that can be walked through. Their ends are computed here because
    // SelectObstacles later switches the passage flag without computing them again.
    if (nType == 1 || nType == 2)
    {
        pMember->SetPassage(true);
        pMember->ComputePassageEnds();
    }
    pGroup->GetNamedMembers().push_back(pMember);
    return pMember;
}

void CObstacleMap::DeleteAllObstacles()
{
    // The working set and the passages only point into the owned arrays.
    m_aWorkingSet.clear();
    m_aPassages.clear();
    // This list also holds plain pointers into the owned objects; left filled, it would make the
    // next RegrowObstaclesThatGaveWay touch deleted obstacles.
    m_aGaveWay.clear();
    DeleteObstacleArray(m_aObstacles);
    DeleteObstacleArray(m_aGroups);
}

// Reaches the loose obstacles and the groups themselves. Members get their clearance later, when
// SelectObstacles or CollectObstacles takes them up for a route.
void CObstacleMap::SetClearance(double x)
{
    SetArrayClearance(m_aObstacles, x);
    SetArrayClearance(m_aGroups, x);
}

// Decides whether a route looks inside a group or treats it as one block. Mode 0 always opens it,
// mode 1 opens it when the straight line crosses it or an end lies in it, and any other mode needs
// an end inside.
bool CObstacleMap::IsGroupRelevant(CObstacleRect& group, const CPoint2D& from,
                                   const CPoint2D& to) const
{
    if (group.m_nMode == 0)
        return true;
    if (group.m_nMode == 1 && group.CrossesSegment(CSegment2D(from, to)) == 1)
        return true;
    return group.ContainsPoint(from) || group.ContainsPoint(to);
}

// Appends the named members of the relevant groups to the working set and decides for each whether
// it is a passage or a solid obstacle. It must run before PlanRoute for the same from and to.
// nSelection picks the rule and which names form the pairs; a value outside 1 to 6 leaves the
// default rule.
void CObstacleMap::SelectObstacles(const CPoint2D& from, const CPoint2D& to, int nSelection,
                                   std::string_view strNameA, std::string_view strNameB,
                                   std::string_view strNameC, std::string_view strNameD,
                                   bool bClose)
{
    enum Rule
    {
        byDefault,
        byPair,
        byTwoPairs,
        passagesByPair,
    };
    Rule rule = byDefault;
    std::string_view a1, b1, a2, b2;
    switch (nSelection)
    {
    case 1:
        rule = byPair, a1 = strNameC, b1 = strNameD;
        break;
    case 2:
    case 6:
        rule = passagesByPair, a1 = strNameC, b1 = strNameD;
        break;
    case 3:
        rule = passagesByPair, a1 = strNameA, b1 = strNameB;
        break;
    case 4:
        rule = byPair, a1 = strNameA, b1 = strNameB;
        break;
    case 5:
        rule = byTwoPairs, a1 = strNameA, b1 = strNameB, a2 = strNameC, b2 = strNameD;
        break;
    default:
        break;
    }

    for (CObstacleRect* pGroup : m_aGroups)
    {
        if (!IsGroupRelevant(*pGroup, from, to))
            continue;
        for (CObstacleRect* pMember : pGroup->GetNamedMembers())
        {
            CObstacleRect& m = *pMember;
            // Under byDefault neither match is looked at, and the second one counts under
            // byTwoPairs alone. With nSelection 5, a member named (A, B) or (C, D) therefore
            // becomes solid.
            const bool bMatch1 = m.m_strFirstName == a1 && m.m_strSecondName == b1;
            const bool bMatch2 = m.m_strFirstName == a2 && m.m_strSecondName == b2;
            bool bAdd = true;
            if (rule == passagesByPair)
            {
                // This rule is exclusive: members with other names or other types are left out of
                // the route altogether, and a matching passage stays open without asking IsClosed.
                if (!bMatch1 || !(m.m_nType == 1 || m.m_nType == 2))
                    continue;
                m.SetPassage(true);
            }
            else if ((rule == byPair && bMatch1) || (rule == byTwoPairs && (bMatch1 || bMatch2)))
                m.SetPassage(false);
            else if (m.IsClosed(bClose) != 0)
                m.SetPassage(false);
            else if (m.m_nType == 0)
                m.SetPassage(false);
            else if (m.m_nType == 1 || m.m_nType == 2)
                m.SetPassage(true);
            else if (m.m_nType == 3)
                bAdd = false;
            if (!bAdd)
                continue;
            m_aWorkingSet.push_back(pMember);
            // The member takes the clearance its group has now, so a change made through
            // SetClearance since the last route takes effect here.
            m.SetClearance(pGroup->GetClearance(), true);
        }
    }
}

// Adds to what SelectObstacles has already put in the set and does not clear it. A group
// contributes either its members or its own outline, not both: with the outline also in the set, a
// route that starts inside the group would be shut in.
void CObstacleMap::CollectObstacles(const CPoint2D& from, const CPoint2D& to)
{
    m_aWorkingSet.insert(m_aWorkingSet.end(), m_aObstacles.begin(), m_aObstacles.end());
    for (CObstacleRect* pGroup : m_aGroups)
    {
        if (IsGroupRelevant(*pGroup, from, to))
        {
            pGroup->SetMemberClearance();
            const auto& aMembers = pGroup->GetGroupMembers();
            m_aWorkingSet.insert(m_aWorkingSet.end(), aMembers.begin(), aMembers.end());
        }
        else
            m_aWorkingSet.push_back(pGroup);
    }
}

// Depends on the order by grown min x made in PlanRoute. An answer of -1 means the obstacle begins
// right of the segment, so those after it are not asked. For a segment from x 0 to 10 and
// obstacles starting at 2, 8, 14 and 20, the scan ends at the third.
bool CObstacleMap::IsSegmentBlocked(const CPoint2D& p, const CPoint2D& q) const
{
    const CSegment2D s(p, q);
    for (const CObstacleRect* pObstacle : m_aWorkingSet)
    {
        const int n = pObstacle->CrossesSegment(s);
        if (n == 1)
            return true;
        if (n == -1)
            return false;
    }
    return false;
}

namespace
{
// Reuses a node of the spare list when there is one: the point is written into it and splice moves
// the node over without allocating, which leaves the spare list one shorter. A null or empty spare
// list falls back to push_back.
void AppendPoint(CPoint2DList& out, const CPoint2D& point, CPoint2DList* pSpareNodes)
{
    if (pSpareNodes == nullptr || pSpareNodes->empty())
    {
        out.push_back(point);
        return;
    }
    pSpareNodes->front() = point;
    out.splice(out.end(), *pSpareNodes, pSpareNodes->begin());
}
} // namespace

// Appends the route to out, without clearing what is there. The straight line is tried first, then
// tried again after the obstacles around the end points have given way, and the graph is built
// when both fail.
void CObstacleMap::PlanRoute(const CPoint2D& from, const CPoint2D& to, CPoint2DList& out,
                             CPoint2DList* pSpareNodes)
{
    CollectObstacles(from, to);
    // Stable, so that obstacles of equal grown min x keep the order they were collected in.
    std::stable_sort(m_aWorkingSet.begin(), m_aWorkingSet.end(),
                     [](const CObstacleRect* a, const CObstacleRect* b)
                     { return a->GetGrownBounds().dMinX < b->GetGrownBounds().dMinX; });

    m_aPassages.clear();
    bool bInsidePassage = false;
    bool bDirect = false;
    for (CObstacleRect* pObstacle : m_aWorkingSet)
    {
        if (!pObstacle->IsPassage())
            continue;
        m_aPassages.push_back(pObstacle);
        // Both ends in one passage is a special case: either the passage allows the direct walk,
        // or the straight line is ruled out and the graph has to find the way.
        if (pObstacle->ContainsPoint(from) && pObstacle->ContainsPoint(to))
        {
            if (pObstacle->AllowsDirectPassage(from, to))
            {
                bDirect = true;
                break;
            }
            bInsidePassage = true;
        }
    }
    if (!bDirect && !bInsidePassage && !IsSegmentBlocked(from, to))
        bDirect = true;
    if (!bDirect)
    {
        for (CObstacleRect* pObstacle : m_aWorkingSet)
            if (!pObstacle->IsPassage())
            {
                // The test has to come before ExcludePoint, which changes the obstacle so that it
                // no longer covers the point. Noted afterwards, it could be missed and stay shrunk
                // for later routes.
                if (pObstacle->ContainsPoint(from) || pObstacle->ContainsPoint(to))
                    m_aGaveWay.push_back(pObstacle);
                pObstacle->ExcludePoint(from);
                pObstacle->ExcludePoint(to);
            }
        // An obstacle that covered an end point may have been the one in the way, so the line is
        // worth a second test before the cost of a graph.
        if (!bInsidePassage && !IsSegmentBlocked(from, to))
            bDirect = true;
    }
    if (bDirect)
        AppendPoint(out, to, pSpareNodes);
    else
    {
        // BuildGraph goes first because it empties the graph; the passages and the two end points
        // are then added to what it built.
        BuildGraph();
        ConnectPassages();
        ConnectPoint(from);
        ConnectPoint(to);
        m_graph.SetStart(from);
        m_graph.SetGoal(to);
        CPoint2DList path;
        m_graph.FindPath(path);
        // No start or goal in the graph: the goal alone, as with no way; a route of no point
        // would end the walk where the walker stands and rank the way as of no length.
        if (path.empty())
            AppendPoint(out, to, pSpareNodes);
        else
            out.splice(out.end(), path);
    }
    m_aWorkingSet.clear();
    // The index describes the set just cleared. Without the flag the visibility tests scan the
    // whole working set.
    m_bIndexed = false;
}

// Running maxima from the left and minima from the right make binary search possible even where
// ExcludePoint has disturbed the sort order. Max x values 4, 12, 6 give prefix maxima -inf, 4, 12,
// 12; min x values 0, 5, 3 give suffix minima 0, 3, 3, inf. Entry k of a prefix array covers the
// first k obstacles, and entry i of the suffix array covers those from i on.
void CObstacleMap::IndexWorkingSet()
{
    const std::size_t n = m_aWorkingSet.size();
    const double dInf = std::numeric_limits<double>::infinity();
    m_aPrefixMaxMaxX.assign(n + 1, -dInf);
    m_aPrefixMaxMinX.assign(n + 1, -dInf);
    m_aSuffixMinMinX.assign(n + 1, dInf);
    for (std::size_t i = 0; i < n; ++i)
    {
        const CBounds2D& b = m_aWorkingSet[i]->GetGrownBounds();
        m_aPrefixMaxMaxX[i + 1] = std::max(m_aPrefixMaxMaxX[i], b.dMaxX);
        m_aPrefixMaxMinX[i + 1] = std::max(m_aPrefixMaxMinX[i], b.dMinX);
    }
    for (std::size_t i = n; i-- > 0;)
        m_aSuffixMinMinX[i] =
            std::min(m_aSuffixMinMinX[i + 1], m_aWorkingSet[i]->GetGrownBounds().dMinX);
    m_bIndexed = true;
}

// How many obstacles at the head of the working set answer 0 to CrossesSegment for a segment
// of bounds sb on their max x alone (and, when the scan stops at -1, do not answer -1 either):
// leaving them out of a scan changes no answer.
std::size_t CObstacleMap::CountSkippable(const CBounds2D& sb, bool bStopsBeyond) const
{
    if (!m_bIndexed)
        return 0;
    constexpr double kTolerance = 0.001;
    const std::size_t n = m_aWorkingSet.size();
    // The largest k with every obstacle before it safe to leave out; both maxima grow with k.
    std::size_t lo = 0, hi = n;
    while (lo < hi)
    {
        // Rounds up, since lo = mid would otherwise repeat forever once hi is lo + 1.
        const std::size_t mid = lo + (hi - lo + 1) / 2;
        // With prefix maxima 4, 12, 12 and a segment starting at x 10, one obstacle can be
        // skipped: the second reaches 12, and the third, though it ends at 6, stands behind it.
        // The second condition keeps an obstacle that would answer -1, because the scan has to
        // stop there.
        const bool bSafe = !(m_aPrefixMaxMaxX[mid] - kTolerance > sb.dMinX) &&
                           (!bStopsBeyond || !(m_aPrefixMaxMinX[mid] + kTolerance >= sb.dMaxX));
        if (bSafe)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// Each stage needs the one before: overlap marks must be complete for all pairs before any point
// is linked, as masked points are left out, and the index must hold the bounds the visibility
// tests will use.
void CObstacleMap::BuildGraph()
{
    m_graph.DeleteAll();
    for (CObstacleRect* pObstacle : m_aWorkingSet)
        pObstacle->ClearCornerMask();
    const std::size_t n = m_aWorkingSet.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (m_aWorkingSet[i]->MarkOverlap(*m_aWorkingSet[j]) == -1)
                break;
    IndexWorkingSet();
    for (std::size_t i = 0; i < n; ++i)
        ConnectObstacle(*m_aWorkingSet[i], i);
}

// Links the obstacle's own outline, then its free points with those of the obstacles after it.
// Starting at i + 1 handles each pair once over the whole of BuildGraph.
void CObstacleMap::ConnectObstacle(CObstacleRect& o, std::size_t i)
{
    for (const auto& edge : g_aQuadEdges)
        if (!o.IsPointMasked(edge[0]) && !o.IsPointMasked(edge[1]))
            LinkIfVisible(o, o.GetGrownPoint(edge[0]), o.GetGrownPoint(edge[1]));
    // Points 4 and 5 are the two ends of a passage. Each is tied to the two corners on its side
    // without a visibility test or a look at the mask.
    if (o.IsPassage())
    {
        m_graph.ConnectPoints(o.GetGrownPoint(4), o.GetGrownPoint(0));
        m_graph.ConnectPoints(o.GetGrownPoint(4), o.GetGrownPoint(3));
        m_graph.ConnectPoints(o.GetGrownPoint(5), o.GetGrownPoint(1));
        m_graph.ConnectPoints(o.GetGrownPoint(5), o.GetGrownPoint(2));
    }
    // Remembers the last blocker across all pairs of this obstacle; neighbouring segments often
    // fail on the same one.
    const CObstacleRect* pMemory = nullptr;
    for (std::size_t j = i + 1; j < m_aWorkingSet.size(); ++j)
    {
        CObstacleRect& q = *m_aWorkingSet[j];
        for (int s = 0; s < o.GetPointCount(); ++s)
        {
            if (o.IsPointMasked(s))
                continue;
            for (int t = 0; t < q.GetPointCount(); ++t)
                if (!q.IsPointMasked(t))
                    LinkPairIfVisible(o, q, o.GetGrownPoint(s), q.GetGrownPoint(t), pMemory);
        }
    }
}

bool CObstacleMap::LinkIfVisible(CObstacleRect& o, const CPoint2D& p, const CPoint2D& q)
{
    if (IsBlockedForObstacle(o, p, q))
        return false;
    m_graph.ConnectPoints(p, q);
    return true;
}

// Tests o first, then the slice of the working set that can overlap the segment in x. Unlike
// IsBlockedForPair it does not stop at -1, so the right end of the slice comes from the suffix
// minima: with 0, 3, 3, inf and a segment ending at x 2, just the first obstacle is scanned.
bool CObstacleMap::IsBlockedForObstacle(const CObstacleRect& o, const CPoint2D& p,
                                        const CPoint2D& q) const
{
    const CSegment2D s(p, q);
    if (o.CrossesSegment(s) == 1)
        return true;
    std::size_t nEnd = m_aWorkingSet.size();
    if (m_bIndexed)
    {
        // Every obstacle from the first whose min x lies beyond the segment answers -1 too.
        constexpr double kTolerance = 0.001;
        const double dMaxX = s.GetBounds().dMaxX;
        // The suffix minima grow with the index: find the first that lies beyond.
        std::size_t lo = 0, hi = nEnd;
        while (lo < hi)
        {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (m_aSuffixMinMinX[mid] + kTolerance >= dMaxX)
                hi = mid;
            else
                lo = mid + 1;
        }
        nEnd = lo;
    }
    for (std::size_t i = CountSkippable(s.GetBounds(), false); i < nEnd; ++i)
        if (m_aWorkingSet[i] != &o && m_aWorkingSet[i]->CrossesSegment(s) == 1)
            return true;
    return false;
}

void CObstacleMap::LinkPairIfVisible(CObstacleRect& o, CObstacleRect& q, const CPoint2D& p1,
                                     const CPoint2D& p2, const CObstacleRect*& pMemory)
{
    if (!IsBlockedForPair(o, q, CSegment2D(p1, p2), pMemory))
        m_graph.ConnectPoints(p1, p2);
}

// The order of the tests affects cost: the two owners of the points and the remembered blocker
// come first, and the scan then passes over them. pMemory is updated when the scan finds a new
// blocker and is kept otherwise.
bool CObstacleMap::IsBlockedForPair(const CObstacleRect& o, const CObstacleRect& q,
                                    const CSegment2D& s, const CObstacleRect*& pMemory) const
{
    if (o.CrossesSegment(s) == 1 || q.CrossesSegment(s) == 1)
        return true;
    // The obstacle that blocked the last pair is likely to block this one too.
    if (pMemory && pMemory->CrossesSegment(s) == 1)
        return true;
    // Passing true keeps an obstacle that would answer -1 out of the skipped head, since this loop
    // ends at that answer.
    for (std::size_t i = CountSkippable(s.GetBounds(), true); i < m_aWorkingSet.size(); ++i)
    {
        const CObstacleRect* pOther = m_aWorkingSet[i];
        if (pOther == pMemory || pOther == &o || pOther == &q)
            continue;
        const int n = pOther->CrossesSegment(s);
        if (n == 1)
        {
            pMemory = pOther;
            return true;
        }
        if (n == -1)
            return false;
    }
    return false;
}

// Ties a start or goal to the graph. Inside a passage it is linked through the ends alone, from
// entry to point and from point to exit; elsewhere it is linked to each unmasked point it can see.
// Start and goal are not linked to each other here, because PlanRoute has already dealt with the
// straight line.
void CObstacleMap::ConnectPoint(const CPoint2D& p)
{
    for (CObstacleRect* pObstacle : m_aWorkingSet)
    {
        CObstacleRect& o = *pObstacle;
        if (o.IsPassage() && o.ContainsPoint(p))
        {
            CVisibilityNode* pNode = m_graph.GetOrAddNode(p);
            CVisibilityNode* pEntry = m_graph.GetOrAddNode(o.GetGrownPoint(4));
            CVisibilityNode* pExit = m_graph.GetOrAddNode(o.GetGrownPoint(5));
            pEntry->AddEdge(pNode, Distance2D(o.GetGrownPoint(4), p));
            pNode->AddEdge(pExit, Distance2D(p, o.GetGrownPoint(5)));
            continue;
        }
        for (int s = 0; s < o.GetPointCount(); ++s)
            if (!o.IsPointMasked(s))
                LinkIfVisible(o, p, o.GetGrownPoint(s));
    }
}

void CObstacleMap::ConnectPassages()
{
    for (CObstacleRect* pPassage : m_aPassages)
    {
        CVisibilityNode* pEntry = m_graph.GetOrAddNode(pPassage->GetGrownPoint(4));
        CVisibilityNode* pExit = m_graph.GetOrAddNode(pPassage->GetGrownPoint(5));
        pEntry->AddEdge(pExit, Distance2D(pPassage->GetGrownPoint(4), pPassage->GetGrownPoint(5)));
    }
}

// Sets each listed obstacle's present clearance again, to rebuild the outline ExcludePoint
// changed. PlanRoute does not call this, so the caller must do so before a later route relies on
// the full outlines.
void CObstacleMap::RegrowObstaclesThatGaveWay()
{
    for (CObstacleRect* pObstacle : m_aGaveWay)
        pObstacle->SetClearance(pObstacle->GetClearance(), true);
    m_aGaveWay.clear(); // keeps its room: no allocation from step to step
}

// Replaces each inner corner by points at distance d before and after it; the first and last
// points stay. The path (0,0), (10,0), (10,10) with d = 2 becomes (0,0), (8,0), (10,2), (10,10). A
// path of fewer than three points has no corner.
void CObstacleMap::ChamferPath(CPoint2DList& list, float d)
{
    if (list.size() < 3)
        return;
    auto itCorner = std::next(list.begin());
    CPoint2D s = list.front();
    CPoint2D r = *itCorner;
    double d1 = Distance2D(s, r);
    const double dd = static_cast<double>(d);
    for (auto it = std::next(itCorner); it != list.end(); ++it)
    {
        const CPoint2D p = *it;
        const double d2 = Distance2D(r, p);
        if (dd > d1) // the way into the corner is shorter than d
        {
            // Both legs are shorter than d, so no point fits on either and the corner goes. For
            // (0,0), (1,0), (1,1) with d = 2 the two ends remain.
            if (d2 < dd)
                list.erase(itCorner); // s stays
            else
            {
                *itCorner = PointAtDistance(r, p, d);
                s = *itCorner;
            }
        }
        else if (d2 < dd)
        {
            *itCorner = PointAtDistance(r, s, d);
            s = *itCorner;
        }
        else
        {
            *itCorner = PointAtDistance(r, s, d);
            // The new point goes in before it, whose iterator stays valid because list insertion
            // and erasure leave other nodes alone.
            s = *list.insert(std::next(itCorner), PointAtDistance(r, p, d));
        }
        itCorner = it;
        r = p;
        // Measured from the last point kept, not from the old corner: in the example with d = 2
        // the leg to (10,10) now counts 8, so two cuts on one leg cannot overlap.
        d1 = Distance2D(s, r);
    }
}
