#pragma once

// Floor-plan geometry in the horizontal plane (x and y in model length units). The tolerance
// used throughout is 0.001.

struct CPoint2D
{
    double x = 0.0;
    double y = 0.0;
};

struct CBounds2D
{
    double dMinX = 0.0;
    double dMaxX = 0.0;
    double dMinY = 0.0;
    double dMaxY = 0.0;
};

// Corner index pairs of a quadrilateral's edges, walked in this order.
extern const int g_aQuadEdges[4][2];

// A segment with a lazily computed line equation and its bounding box.
class CSegment2D
{
public:
    CSegment2D(const CPoint2D& p, const CPoint2D& q);

    // Computes the line once; later calls do nothing.
    void UpdateLine() const;

    const CPoint2D& GetFirst() const { return m_ptFirst; }
    const CPoint2D& GetSecond() const { return m_ptSecond; }
    const CBounds2D& GetBounds() const { return m_bounds; }
    // Line values; each call makes the line known first.
    double GetDx() const
    {
        UpdateLine();
        return m_dDx;
    }
    double GetDy() const
    {
        UpdateLine();
        return m_dDy;
    }
    double GetSlope() const
    {
        UpdateLine();
        return m_dSlope;
    }
    double GetIntercept() const
    {
        UpdateLine();
        return m_dIntercept;
    }
    bool IsVertical() const
    {
        UpdateLine();
        return m_bVertical;
    }

private:
    mutable bool m_bLineKnown = false;
    CPoint2D m_ptFirst;
    CPoint2D m_ptSecond;
    CBounds2D m_bounds;
    mutable double m_dDx = 0.0;
    mutable double m_dDy = 0.0;
    mutable double m_dSlope = 0.0;
    mutable double m_dIntercept = 0.0; // taken through the second point
    mutable bool m_bVertical = false;
};

double Distance2D(const CPoint2D& p, const CPoint2D& q);
CBounds2D SegmentBounds(const CPoint2D& p, const CPoint2D& q);
CBounds2D QuadBounds(const CPoint2D& c0, const CPoint2D& c1, const CPoint2D& c2,
                     const CPoint2D& c3);

// True when the segments cross or one touches the other within the tolerance; segments that
// share an end point exactly do not intersect, segments on one line only where they overlap.
bool SegmentsTouchOrCross(const CSegment2D& s, const CSegment2D& e);
// True only when both pairs of ends lie strictly on opposite sides: touching does not count.
bool SegmentsCross(const CSegment2D& s, const CSegment2D& e);

// The foot of the perpendicular from p onto the line through a and b.
CPoint2D ProjectPointOnLine(const CPoint2D& p, const CPoint2D& a, const CPoint2D& b);
// The point at distance d from a towards b along their line (not limited to the segment); a
// when d is not above 0.
CPoint2D PointAtDistance(const CPoint2D& a, const CPoint2D& b, float d);

// The point at distance a beyond (x2, y2) in the direction from (x1, y1); (x1, y1) when both
// points coincide. A negative a gives a point before (x2, y2).
void OffsetPointAlongLine(double a, double x1, double y1, double x2, double y2, float& x, float& y);
void OffsetPointAlongLineD(double a, double x1, double y1, double x2, double y2, double& x,
                           double& y);
void OffsetPoint2D(double a, const CPoint2D& p, const CPoint2D& q, CPoint2D& out);
// As OffsetPointAlongLine, then moved sideways by b along (dy, dx)·b / L: for a line along x
// that is +y when going towards +x, for a line along y +x when going towards +y.
void OffsetPointAlongLineWithSide(double a, double b, double x1, double y1, double x2, double y2,
                                  float& x, float& y, double& dSideX, double& dSideY);

CPoint2D MidPoint2D(const CPoint2D& p, const CPoint2D& q);

// The quadrilateral c0..c3 grown by a on every side.
void GrowQuad(const CPoint2D c[4], CPoint2D out[4], double a);

// Whether p lies on the same side of the segment's line as r; a point on a non-vertical line
// counts as on the same side.
bool IsOnSameSide(const CPoint2D& p, const CSegment2D& segment, const CPoint2D& r);
