/*
 * Provides the plane geometry under the obstacle planning: intersection tests, projections,
 * offsets along a line and the growing of quadrilaterals. The intersection tests and
 * IsOnSameSide's general case use signed side values, which need no slope, while projecting a
 * point and stepping along a line use the slope form that UpdateLine prepares. That form does not
 * exist for vertical lines, so each user branches on IsVertical first. A single tolerance decides
 * what counts as vertical, horizontal or on the line.
 */
#include "geometry/Segment2D.h"

#include <algorithm>
#include <cmath>

namespace
{
// Applied to lengths, slopes and side values alike. A side value is a distance multiplied by the
// segment's length, so for longer segments the same tolerance means a smaller distance.
constexpr double kSegment2DTolerance = 0.001;

double ZeroWithinTolerance(double d)
{
    return (d >= -kSegment2DTolerance && d <= kSegment2DTolerance) ? 0.0 : d;
}

bool SharesEndPoint(const CSegment2D& s, const CSegment2D& e)
{
    // The comparison is exact: only points with identical coordinates count as shared, not points
    // that are merely close.
    auto same = [](const CPoint2D& a, const CPoint2D& b) { return a.x == b.x && a.y == b.y; };
    return same(s.GetFirst(), e.GetFirst()) || same(s.GetFirst(), e.GetSecond()) ||
           same(s.GetSecond(), e.GetFirst()) || same(s.GetSecond(), e.GetSecond());
}

// The side values of the intersection tests, each zeroed within the tolerance: the ends of e
// against the line of s (f) and the ends of s against the line of e (g).
struct SSides
{
    double f1, f2, g1, g2;
};

SSides SideValues(const CSegment2D& s, const CSegment2D& e)
{
    const CPoint2D& s1 = s.GetFirst();
    const CPoint2D& s2 = s.GetSecond();
    const CPoint2D& e1 = e.GetFirst();
    const CPoint2D& e2 = e.GetSecond();
    // Each line is written as a * x + b * y + c, which is zero on the line and has opposite signs
    // on its two sides. For s from (0,0) to (10,0) and e from (4,-1) to (4,2), f is 10 and -20 and
    // g is -12 and 18, so both pairs change sign and the segments cross.
    const double a = s2.y - s1.y, b = s1.x - s2.x, c = s1.y * s2.x - s2.y * s1.x;
    const double a2 = e2.y - e1.y, b2 = e1.x - e2.x, c2 = e2.x * e1.y - e2.y * e1.x;
    return SSides{ZeroWithinTolerance(a * e1.x + b * e1.y + c),
                  ZeroWithinTolerance(a * e2.x + b * e2.y + c),
                  ZeroWithinTolerance(a2 * s1.x + b2 * s1.y + c2),
                  ZeroWithinTolerance(a2 * s2.x + b2 * s2.y + c2)};
}

// Whether the bounds of the two segments overlap within the tolerance.
bool BoundsOverlap(const CSegment2D& s, const CSegment2D& e)
{
    const CBounds2D& p = s.GetBounds();
    const CBounds2D& q = e.GetBounds();
    return p.dMinX <= q.dMaxX + kSegment2DTolerance && q.dMinX <= p.dMaxX + kSegment2DTolerance &&
           p.dMinY <= q.dMaxY + kSegment2DTolerance && q.dMinY <= p.dMaxY + kSegment2DTolerance;
}

} // namespace

// Edge k joins corners k and (k + 1) % 4. CObstacleRect::ExcludePoint computes its corner indices
// from this numbering, so the order must stay.
const int g_aQuadEdges[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};

CSegment2D::CSegment2D(const CPoint2D& p, const CPoint2D& q)
    : m_ptFirst(p), m_ptSecond(q), m_bounds(SegmentBounds(p, q))
{
}

void CSegment2D::UpdateLine() const
{
    if (m_bLineKnown)
        return;
    m_dDx = m_ptSecond.x - m_ptFirst.x;
    m_dDy = m_ptSecond.y - m_ptFirst.y;
    // Only the x difference decides, so a very short segment is vertical too, whatever its
    // direction. Slope and intercept are then mere zeros and must not be used as a line.
    if (m_dDx >= -kSegment2DTolerance && m_dDx <= kSegment2DTolerance)
    {
        m_bVertical = true;
        m_dSlope = 0.0;
        m_dIntercept = 0.0;
    }
    else
    {
        m_bVertical = false;
        m_dSlope = m_dDy / m_dDx;
        if (m_dSlope >= -kSegment2DTolerance && m_dSlope <= kSegment2DTolerance)
            m_dSlope = 0.0; // treated as horizontal
        // Taken from the second point after the slope was settled, so the line passes through that
        // point even when the slope was flattened: (0,0) to (1000,0.5) becomes y = 0.5.
        m_dIntercept = m_ptSecond.y - m_dSlope * m_ptSecond.x;
    }
    m_bLineKnown = true;
}

double Distance2D(const CPoint2D& p, const CPoint2D& q)
{
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double s = dx * dx + dy * dy;
    return s > 0.0 ? std::sqrt(s) : 0.0;
}

CBounds2D SegmentBounds(const CPoint2D& p, const CPoint2D& q)
{
    return CBounds2D{std::min(p.x, q.x), std::max(p.x, q.x), std::min(p.y, q.y),
                     std::max(p.y, q.y)};
}

CBounds2D QuadBounds(const CPoint2D& c0, const CPoint2D& c1, const CPoint2D& c2, const CPoint2D& c3)
{
    return CBounds2D{std::min({c0.x, c1.x, c2.x, c3.x}), std::max({c0.x, c1.x, c2.x, c3.x}),
                     std::min({c0.y, c1.y, c2.y, c3.y}), std::max({c0.y, c1.y, c2.y, c3.y})};
}

bool SegmentsTouchOrCross(const CSegment2D& s, const CSegment2D& e)
{
    // Without this, a line leaving a corner would count as touching the edges that end there.
    if (SharesEndPoint(s, e))
        return false;
    const SSides v = SideValues(s, e);
    // Zero products pass, so an end lying on the other segment counts as a touch; SegmentsCross
    // below refuses them and accepts only a true crossing.
    if (v.f1 * v.f2 > 0.0 || v.g1 * v.g2 > 0.0)
        return false;
    // Segments on one line (a segment of no length lies on every line through its point) touch
    // only where they overlap: the side values alone would join them however far apart.
    if ((v.f1 == 0.0 && v.f2 == 0.0) || (v.g1 == 0.0 && v.g2 == 0.0))
        return BoundsOverlap(s, e);
    return true;
}

bool SegmentsCross(const CSegment2D& s, const CSegment2D& e)
{
    if (SharesEndPoint(s, e))
        return false;
    const SSides v = SideValues(s, e);
    return !(v.f1 * v.f2 >= 0.0) && !(v.g1 * v.g2 >= 0.0);
}

CPoint2D ProjectPointOnLine(const CPoint2D& p, const CPoint2D& a, const CPoint2D& b)
{
    // Two equal points are a vertical line, as any pair closer than the tolerance in x is.
    const CSegment2D line(a, b);
    if (line.IsVertical())
        return CPoint2D{b.x, p.y};
    const double m = line.GetSlope(), c = line.GetIntercept();
    // The foot of the perpendicular on the unbounded line, which may lie beyond a or b. For the
    // line from (0,0) to (4,4) and p (4,0), m is 1 and c is 0, giving x = 2 and the foot (2,2).
    const double x = (p.x - m * (c - p.y)) / (m * m + 1.0);
    return CPoint2D{x, m * x + c};
}

CPoint2D PointAtDistance(const CPoint2D& a, const CPoint2D& b, float d)
{
    if (!(d > 0.0f))
        return a;
    const CSegment2D line(a, b);
    if (line.IsVertical())
        return CPoint2D{b.x, line.GetDy() > 0.0 ? a.y + d : a.y - d};
    const double m = line.GetSlope(), c = line.GetIntercept();
    const double dd = static_cast<double>(d);
    // A step t in x covers t * sqrt(m * m + 1) along the line, hence the division. From (0,0)
    // towards (6,8) with d = 5, m is 4/3 and t is 3, giving (3,4). The step is not limited to the
    // distance between a and b.
    const double t = std::sqrt(dd * dd / (m * m + 1.0));
    const double x = line.GetDx() > 0.0 ? a.x + t : a.x - t;
    return CPoint2D{x, m * x + c};
}

void OffsetPointAlongLineD(double a, double x1, double y1, double x2, double y2, double& x,
                           double& y)
{
    // Carries the second point on by a, away from the first; a negative a draws it back. From
    // (0,0) and (3,4) with a = 5 the result is (6,8). Coinciding points give no direction, so the
    // point is returned unmoved.
    const double dx = x2 - x1, dy = y2 - y1;
    const double s = dx * dx + dy * dy;
    if (s > 0.0)
    {
        const double dLength = std::sqrt(s);
        x = x2 + dx * a / dLength;
        y = y2 + dy * a / dLength;
    }
    else
    {
        x = x1;
        y = y1;
    }
}

void OffsetPointAlongLine(double a, double x1, double y1, double x2, double y2, float& x, float& y)
{
    double dx, dy;
    OffsetPointAlongLineD(a, x1, y1, x2, y2, dx, dy);
    x = static_cast<float>(dx);
    y = static_cast<float>(dy);
}

void OffsetPoint2D(double a, const CPoint2D& p, const CPoint2D& q, CPoint2D& out)
{
    // The coordinates are passed by value, so out may be the same object as p or q.
    OffsetPointAlongLineD(a, p.x, p.y, q.x, q.y, out.x, out.y);
}

void OffsetPointAlongLineWithSide(double a, double b, double x1, double y1, double x2, double y2,
                                  float& x, float& y, double& dSideX, double& dSideY)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double s = dx * dx + dy * dy;
    // Here, and also when b is 0, dSideX and dSideY are left untouched, so the caller must give
    // them a value beforehand.
    if (!(s > 0.0))
    {
        x = static_cast<float>(x1);
        y = static_cast<float>(y1);
        return;
    }
    const double dLength = std::sqrt(s);
    double px = x2 + dx * a / dLength;
    double py = y2 + dy * a / dLength;
    if (b != 0.0)
    {
        // (dy, dx), not the perpendicular (-dy, dx): walkers rely on these sides.
        dSideX = dy * b / dLength;
        dSideY = dx * b / dLength;
        px += dSideX;
        py += dSideY;
    }
    x = static_cast<float>(px);
    y = static_cast<float>(py);
}

CPoint2D MidPoint2D(const CPoint2D& p, const CPoint2D& q)
{
    return CPoint2D{(p.x + q.x) * 0.5, (p.y + q.y) * 0.5};
}

void GrowQuad(const CPoint2D c[4], CPoint2D out[4], double a)
{
    // Pushing P away from Q by a: OffsetPoint2D(a, Q, P).
    CPoint2D l[4];
    // The first pass lengthens edges 0-1 and 2-3 at both ends, the second does the same to the
    // other two sides, starting from the lengthened corners. With a = 1 the rectangle (0,0),
    // (10,0), (10,4), (0,4) first spans x from -1 to 11, then also y from -1 to 5. The results of
    // the first pass are kept apart because each offset needs both ends unmoved.
    OffsetPoint2D(a, c[1], c[0], l[0]);
    OffsetPoint2D(a, c[0], c[1], l[1]);
    OffsetPoint2D(a, c[3], c[2], l[2]);
    OffsetPoint2D(a, c[2], c[3], l[3]);
    OffsetPoint2D(a, l[3], l[0], out[0]);
    OffsetPoint2D(a, l[2], l[1], out[1]);
    OffsetPoint2D(a, l[1], l[2], out[2]);
    OffsetPoint2D(a, l[0], l[3], out[3]);
}

bool IsOnSameSide(const CPoint2D& p, const CSegment2D& segment, const CPoint2D& r)
{
    const CPoint2D& p1 = segment.GetFirst();
    const CPoint2D& p2 = segment.GetSecond();
    if (segment.IsVertical())
    {
        const double k = r.x - p1.x;
        // A reference point on the line itself defines no side, so the answer is false for every
        // p.
        if (k >= -kSegment2DTolerance && k <= kSegment2DTolerance)
            return false;
        return k > 0.0 ? p.x > p1.x : p.x < p1.x;
    }
    const double a = p2.y - p1.y, b = p1.x - p2.x, c = p1.y * p2.x - p2.y * p1.x;
    const double vP = b * p.y + a * p.x + c;
    const double vR = b * r.y + a * r.x + c;
    // A point within the tolerance of the line counts as on the reference side here, whereas the
    // vertical case above demands that it lie strictly beyond the line.
    return vR * vP > 0.0 || std::fabs(vP) <= kSegment2DTolerance;
}
