/*
 * Keeps two versions of a quadrilateral, the original corners and the grown ones, and answers the
 * geometric questions of route planning on the grown ones. Growing starts afresh from the
 * originals, so successive clearances do not add up, whereas ExcludePoint alters the grown corners
 * alone. The grown bounds serve as a cheap first rejection and must be recomputed whenever grown
 * corners 0 to 3 change. An obstacle also owns its members and deletes them with itself.
 */
#include "geometry/ObstacleRect.h"

#include <cmath>

namespace
{
constexpr double kTolerance = 0.001;
} // namespace

CObstacleRect::CObstacleRect(const CPoint2D& c0, const CPoint2D& c1, const CPoint2D& c2,
                             const CPoint2D& c3)
{
    m_aPoints[0] = c0;
    m_aPoints[1] = c1;
    m_aPoints[2] = c2;
    m_aPoints[3] = c3;
    m_cornerBounds = QuadBounds(c0, c1, c2, c3);
    for (int i = 0; i < 4; ++i)
        m_aGrown[i] = m_aPoints[i];
    m_grownBounds = m_cornerBounds;
}

CObstacleRect::~CObstacleRect()
{
    DeleteObstacleArray(m_aNamedMembers);
    DeleteObstacleArray(m_aGroupMembers);
}

void CObstacleRect::SetClearance(double x, bool bForce)
{
    const double a = std::fabs(x);
    // With an unchanged clearance the grown corners stay as they are, even if ExcludePoint has
    // moved them; bForce is what restores them in that case.
    if (a == m_dClearance && !bForce)
        return;
    m_dClearance = a;
    GrowQuad(m_aPoints, m_aGrown, a);
    if (m_bPassage)
    {
        OffsetPoint2D(a, m_aPoints[4], m_aPoints[5], m_aGrown[5]);
        OffsetPoint2D(a, m_aPoints[5], m_aPoints[4], m_aGrown[4]);
    }
    m_grownBounds = QuadBounds(m_aGrown[0], m_aGrown[1], m_aGrown[2], m_aGrown[3]);
}

void CObstacleRect::SetMemberClearance()
{
    for (CObstacleRect* pMember : m_aGroupMembers)
        pMember->SetClearance(m_dClearance, false);
}

void CObstacleRect::ComputePassageEnds()
{
    m_aPoints[4] = MidPoint2D(m_aPoints[0], m_aPoints[3]);
    m_aPoints[5] = MidPoint2D(m_aPoints[1], m_aPoints[2]);
    // The grown ends follow at once: a clearance that does not change later (0 for a walker
    // without one) would otherwise leave them at the origin, and routes would run through it.
    OffsetPoint2D(m_dClearance, m_aPoints[4], m_aPoints[5], m_aGrown[5]);
    OffsetPoint2D(m_dClearance, m_aPoints[5], m_aPoints[4], m_aGrown[4]);
}

bool CObstacleRect::ContainsPoint(const CPoint2D& p) const
{
    const CBounds2D& b = m_grownBounds;
    if (!(b.dMinX + kTolerance < p.x && p.x < b.dMaxX - kTolerance && b.dMinY + kTolerance < p.y &&
          p.y < b.dMaxY - kTolerance))
        return false;
    // The middle of the diagonal is the reference for "inside": p must lie on its side of all four
    // edges, which presumes a convex quadrilateral.
    const CPoint2D centre = MidPoint2D(m_aGrown[0], m_aGrown[2]);
    for (const auto& edge : g_aQuadEdges)
        if (!IsOnSameSide(p, CSegment2D(m_aGrown[edge[0]], m_aGrown[edge[1]]), centre))
            return false;
    return true;
}

int CObstacleRect::CrossesSegment(const CSegment2D& s) const
{
    const CBounds2D& b = m_grownBounds;
    const CBounds2D& sb = s.GetBounds();
    if (b.dMinX + kTolerance >= sb.dMaxX)
        return -1;
    if (!(b.dMaxX - kTolerance > sb.dMinX && b.dMinY + kTolerance < sb.dMaxY &&
          b.dMaxY - kTolerance > sb.dMinY))
        return 0;
    // Only edges are tested, so a segment lying wholly inside gives 0. An edge sharing an end
    // point with s does not count, so a segment may start at a grown corner without being stopped
    // by the two edges that meet there.
    for (const auto& edge : g_aQuadEdges)
        if (SegmentsTouchOrCross(s, CSegment2D(m_aGrown[edge[0]], m_aGrown[edge[1]])))
            return 1;
    return 0;
}

int CObstacleRect::MarkOverlap(CObstacleRect& other)
{
    const CBounds2D& b = m_grownBounds;
    const CBounds2D& ob = other.m_grownBounds;
    if (ob.dMinX + kTolerance >= b.dMaxX)
        return -1;
    if (!(ob.dMaxX - kTolerance > b.dMinX && ob.dMinY + kTolerance < b.dMaxY &&
          ob.dMaxY - kTolerance > b.dMinY))
        return 0;
    bool bSet = false;
    // Corners masked earlier are skipped, so the result 1 means that this call set a new bit. Two
    // quadrilaterals that cross without a corner inside either give 0.
    for (int i = 0; i < 4; ++i)
        if (!IsPointMasked(i) && other.ContainsPoint(m_aGrown[i]))
        {
            m_nCornerMask |= 1 << i;
            bSet = true;
        }
    for (int i = 0; i < 4; ++i)
        if (!other.IsPointMasked(i) && ContainsPoint(other.m_aGrown[i]))
        {
            other.m_nCornerMask |= 1 << i;
            bSet = true;
        }
    return bSet ? 1 : 0;
}

void CObstacleRect::ExcludePoint(const CPoint2D& p)
{
    if (!ContainsPoint(p))
        return;
    CPoint2D aFeet[4];
    int kNearest = 0;
    double dNearest = 0.0;
    for (int k = 0; k < 4; ++k)
    {
        aFeet[k] =
            ProjectPointOnLine(p, m_aGrown[g_aQuadEdges[k][0]], m_aGrown[g_aQuadEdges[k][1]]);
        const double d = Distance2D(aFeet[k], p);
        if (k == 0 || d < dNearest) // on equal distance the earlier edge stays
        {
            kNearest = k;
            dNearest = d;
        }
    }
    const int k = kNearest;
    // The ends of the nearest edge slide along the two neighbouring edges to the feet of p. For
    // corners (0,0), (10,0), (10,4), (0,4) and p (5,1), edge 0 is nearest: corner 1 becomes (10,1)
    // and corner 0 becomes (0,1). PullEdgeIn then moves both by 0.1 to y = 1.1, leaving p outside.
    m_aGrown[(k + 1) % 4] = aFeet[(k + 1) % 4];
    m_aGrown[k] = aFeet[(k + 3) % 4];
    PullEdgeIn(k);
    m_grownBounds = QuadBounds(m_aGrown[0], m_aGrown[1], m_aGrown[2], m_aGrown[3]);
}

void CObstacleRect::PullEdgeIn(int k)
{
    // Both ends of edge k move towards the opposite edge by 1 % of the edge's length, so that
    // the excluded point ends up just outside.
    const int k0 = k, k1 = (k + 1) % 4, kPrev = (k + 3) % 4, kNext2 = (k + 2) % 4;
    const double u = -0.01 * Distance2D(m_aGrown[k0], m_aGrown[k1]);
    CPoint2D p0, p1;
    OffsetPoint2D(u, m_aGrown[kPrev], m_aGrown[k0], p0);
    OffsetPoint2D(u, m_aGrown[kNext2], m_aGrown[k1], p1);
    m_aGrown[k0] = p0;
    m_aGrown[k1] = p1;
}

bool CObstacleRect::AllowsDirectPassage(const CPoint2D& from, const CPoint2D& to) const
{
    if (!m_bPassage)
        return true;
    // Edge 3-0 is the entry side. Going from distance 2 to distance 5 from its line is allowed,
    // from 5 to 2 is not.
    const CPoint2D footTo = ProjectPointOnLine(to, m_aGrown[0], m_aGrown[3]);
    const CPoint2D footFrom = ProjectPointOnLine(from, m_aGrown[0], m_aGrown[3]);
    return !(Distance2D(to, footTo) < Distance2D(from, footFrom));
}

int CObstacleRect::IsClosed(bool bFlag) const
{
    // A nonzero m_nClose wins over the flag and is returned as it is, not reduced to 1.
    if (m_nClose != 0)
        return m_nClose;
    return (m_nConditionalClose != 0 && bFlag) ? 1 : 0;
}

void SetArrayClearance(std::vector<CObstacleRect*>& aObstacles, double x)
{
    for (CObstacleRect* pObstacle : aObstacles)
        pObstacle->SetClearance(x, false);
}

void DeleteObstacleArray(std::vector<CObstacleRect*>& aObstacles)
{
    for (CObstacleRect* pObstacle : aObstacles)
        delete pObstacle;
    aObstacles.clear();
    aObstacles.shrink_to_fit();
}
