#pragma once

#include "geometry/Segment2D.h"

#include <string>
#include <vector>

// One obstacle of a floor plan: a quadrilateral of four corners in order, and the same corners
// grown by the current clearance, on which every planning test works. It can be a passage
// (crossed from end e0 to end e1), a group that stands for its members, or a named member
// whose passability depends on names and flags.
class CObstacleRect
{
public:
    enum Kind : char
    {
        plain = '0',
        group = '1',
        groupMember = '2',
        namedMember = '3',
    };

    CObstacleRect(const CPoint2D& c0, const CPoint2D& c1, const CPoint2D& c2, const CPoint2D& c3);
    ~CObstacleRect();
    CObstacleRect(const CObstacleRect&) = delete;
    CObstacleRect& operator=(const CObstacleRect&) = delete;

    // Grows the corners by |x|; nothing happens when the clearance is already |x| unless forced.
    void SetClearance(double x, bool bForce);
    // SetClearance(own clearance, not forced) on every group member.
    void SetMemberClearance();
    void ComputePassageEnds();
    const CPoint2D& GetPassageEntry() const { return m_aGrown[4]; }
    const CPoint2D& GetPassageExit() const { return m_aGrown[5]; }

    // Strictly inside the grown quadrilateral.
    bool ContainsPoint(const CPoint2D& p) const;
    // -1: the obstacle lies wholly beyond the segment's right end (callers walking obstacles
    // sorted by grown min x stop there); 1: a grown edge is touched or crossed; else 0.
    int CrossesSegment(const CSegment2D& s) const;
    // Sets the corner-mask bits of grown corners lying inside the other obstacle and the
    // other's inside this one; -1 as CrossesSegment, 1 when a bit was set, else 0.
    int MarkOverlap(CObstacleRect& other);
    // Moves the nearest grown edge through p and a little further in, when p is inside.
    void ExcludePoint(const CPoint2D& p);
    // A walk inside a passage may only lead away from its entry side or keep its distance.
    bool AllowsDirectPassage(const CPoint2D& from, const CPoint2D& to) const;
    int IsClosed(bool bFlag) const;

    const CPoint2D& GetPoint(int i) const { return m_aPoints[i]; }
    const CPoint2D& GetGrownPoint(int i) const { return m_aGrown[i]; }
    const CBounds2D& GetGrownBounds() const { return m_grownBounds; }
    double GetClearance() const { return m_dClearance; }
    bool IsPassage() const { return m_bPassage; }
    void SetPassage(bool bPassage) { m_bPassage = bPassage; }
    // Number of points a planning tries: 6 for a passage (its ends), 4 otherwise.
    int GetPointCount() const { return m_bPassage ? 6 : 4; }
    bool IsPointMasked(int i) const { return (m_nCornerMask >> i) & 1; }
    void ClearCornerMask() { m_nCornerMask = 0; }

    std::vector<CObstacleRect*>& GetGroupMembers() { return m_aGroupMembers; }
    std::vector<CObstacleRect*>& GetNamedMembers() { return m_aNamedMembers; }

    // Named members only.
    int m_nConditionalClose = 0; // closes the member when the caller's close flag is set
    int m_nClose = 0;            // nonzero closes the member
    std::string m_strFirstName;
    std::string m_strSecondName;
    int m_nType = 0; // 0 solid, 1 or 2 passage, 3 ignored
    Kind m_cKind = plain;
    int m_nMode = 0; // groups: 0 always replaced by members, 1 when the way
                     // crosses it or ends inside, other: when it ends inside

private:
    void PullEdgeIn(int k);

    CPoint2D m_aPoints[6]; // c0..c3, then passage ends e0 and e1
    int m_nCornerMask = 0; // bit i: grown corner i lies inside another obstacle
    CBounds2D m_cornerBounds;
    double m_dClearance = 0.0;
    CBounds2D m_grownBounds;
    std::vector<CObstacleRect*> m_aNamedMembers; // owned
    std::vector<CObstacleRect*> m_aGroupMembers; // owned
    bool m_bPassage = false;
    CPoint2D m_aGrown[6]; // g0..g3, then grown passage ends g4 and g5
};

// SetClearance(x, not forced) on each obstacle.
void SetArrayClearance(std::vector<CObstacleRect*>& aObstacles, double x);
// Destroys each non-null obstacle and leaves the array empty.
void DeleteObstacleArray(std::vector<CObstacleRect*>& aObstacles);
