#pragma once

#include "geometry/ObstacleRect.h"
#include "geometry/VisibilityGraph.h"

#include <string_view>
#include <vector>

// The obstacles of one floor, and the planning of walking routes across it: straight when
// nothing is in the way, otherwise along the shortest chain of mutually visible corners of the
// obstacles grown by the clearance. A walker's planning is SetClearance, SelectObstacles,
// PlanRoute, in this order.
class CObstacleMap
{
public:
    CObstacleMap() = default;
    ~CObstacleMap();
    CObstacleMap(const CObstacleMap&) = delete;
    CObstacleMap& operator=(const CObstacleMap&) = delete;

    // A plain obstacle (the owner text is not kept).
    CObstacleRect* AddObstacle(std::string_view strOwner, const CPoint2D& c0, const CPoint2D& c1,
                               const CPoint2D& c2, const CPoint2D& c3);
    // A group that stands for its members; nMode says when it is replaced by them.
    CObstacleRect* AddGroup(int nMode, std::string_view strOwner, const CPoint2D& c0,
                            const CPoint2D& c1, const CPoint2D& c2, const CPoint2D& c3);
    void DeleteAllObstacles();
    void SetClearance(double x);

    // Adds the named members of the relevant groups to the working set by the selection rule.
    void SelectObstacles(const CPoint2D& from, const CPoint2D& to, int nSelection,
                         std::string_view strNameA, std::string_view strNameB,
                         std::string_view strNameC, std::string_view strNameD, bool bClose);
    // Appends the route from 'from' to 'to' to the list: the turning points, last 'to'. Every
    // planning appends at least 'to': when no way is found, or when 'from' or 'to' cannot be
    // linked to the graph at all, the route is 'to' alone, so a walker always has a goal. A
    // route of 'to' alone takes its node from the spare nodes when they hold one.
    void PlanRoute(const CPoint2D& from, const CPoint2D& to, CPoint2DList& out,
                   CPoint2DList* pSpareNodes = nullptr);
    // Cuts the corners of a point list in place by d; the first and last points stay.
    void ChamferPath(CPoint2DList& list, float d);
    // Grows the obstacles that gave way to a start or goal inside them back to their clearance,
    // as a map built anew holds them. The document keeps a settled floor's map from step to step
    // instead of building it again, and calls this in its place.
    void RegrowObstaclesThatGaveWay();

    const std::vector<CObstacleRect*>& GetObstacles() const { return m_aObstacles; }
    const std::vector<CObstacleRect*>& GetGroups() const { return m_aGroups; }

private:
    bool IsGroupRelevant(CObstacleRect& group, const CPoint2D& from, const CPoint2D& to) const;
    void CollectObstacles(const CPoint2D& from, const CPoint2D& to);
    bool IsSegmentBlocked(const CPoint2D& p, const CPoint2D& q) const;
    void BuildGraph();
    void ConnectObstacle(CObstacleRect& o, std::size_t i);
    bool LinkIfVisible(CObstacleRect& o, const CPoint2D& p, const CPoint2D& q);
    bool IsBlockedForObstacle(const CObstacleRect& o, const CPoint2D& p, const CPoint2D& q) const;
    void LinkPairIfVisible(CObstacleRect& o, CObstacleRect& q, const CPoint2D& p1,
                           const CPoint2D& p2, const CObstacleRect*& pMemory);
    bool IsBlockedForPair(const CObstacleRect& o, const CObstacleRect& q, const CSegment2D& s,
                          const CObstacleRect*& pMemory) const;
    void ConnectPoint(const CPoint2D& p);
    void IndexWorkingSet();
    std::size_t CountSkippable(const CBounds2D& sb, bool bStopsBeyond) const;
    void ConnectPassages();

    std::vector<CObstacleRect*> m_aPassages;   // passages met in the current planning
    CVisibilityGraph m_graph;                  // rebuilt for each planning
    std::vector<CObstacleRect*> m_aWorkingSet; // not owned; emptied after each planning
    std::vector<CObstacleRect*> m_aObstacles;  // kind '0', owned
    std::vector<CObstacleRect*> m_aGroups;     // kind '1', owned with their members
    std::vector<CObstacleRect*> m_aGaveWay;    // grown corners moved aside by a planning
    // While the graph is built: running maxima over the working set of the grown max x and
    // min x, and the running minima of min x from the end, so that the blocking scans can
    // leave out the obstacles whose bounds alone say that they answer 0 or -1.
    std::vector<double> m_aPrefixMaxMaxX;
    std::vector<double> m_aPrefixMaxMinX;
    std::vector<double> m_aSuffixMinMinX;
    bool m_bIndexed = false;
};

// A member of a group (kind '2').
CObstacleRect* AddGroupMember(CObstacleRect* pGroup, std::string_view strOwner, const CPoint2D& c0,
                              const CPoint2D& c1, const CPoint2D& c2, const CPoint2D& c3);
// A named member of a group (kind '3'); types 1 and 2 are passages.
CObstacleRect* AddNamedMember(CObstacleRect* pGroup, std::string_view strOwner,
                              std::string_view strFirstName, std::string_view strSecondName,
                              int nType, int nClose, int nConditionalClose, const CPoint2D& c0,
                              const CPoint2D& c1, const CPoint2D& c2, const CPoint2D& c3);
