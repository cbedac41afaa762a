#pragma once

#include "geometry/Segment2D.h"

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

using CPoint2DList = std::list<CPoint2D>;

// A point of the floor plan in the visibility graph, with its edges to the points it sees.
class CVisibilityNode
{
public:
    struct CEdge
    {
        CVisibilityNode* pTarget;
        double dLength;
    };

    explicit CVisibilityNode(const CPoint2D& pt);

    // 1 makes the node the start (its own predecessor, distance 0, closed); 0 resets it.
    void SetRole(int nRole);
    // Appends an edge; nothing for an edge to the node itself. Duplicates are kept.
    void AddEdge(CVisibilityNode* pNode, double dLength);
    // An edge each way with the straight distance; nothing for the node itself.
    void Connect(CVisibilityNode* pNode);

    const CPoint2D& GetPosition() const { return m_ptPosition; }
    const std::vector<CEdge>& GetEdges() const { return m_aEdges; }
    CVisibilityNode* GetPredecessor() const { return m_pPredecessor; }
    double GetDistance() const { return m_dDistance; }

private:
    friend class CVisibilityGraph;
    enum : int
    {
        MARK_CLOSED = 1,
    };

    CPoint2D m_ptPosition;
    int m_nMarks = 0;
    std::vector<CEdge> m_aEdges;
    CVisibilityNode* m_pPredecessor = nullptr;
    double m_dDistance = -1.0;
    bool m_bOpen = false; // in the search's open set
};

// The graph on which a walking route between obstacles is searched (A* with the straight
// distance to the goal as estimate). Nodes are identified by position: points within 0.001 of
// each other in x and in y are one node.
class CVisibilityGraph
{
public:
    CVisibilityGraph() = default;
    ~CVisibilityGraph() = default;
    CVisibilityGraph(const CVisibilityGraph&) = delete;
    CVisibilityGraph& operator=(const CVisibilityGraph&) = delete;

    // The first node in list order within 0.001 of pt in both coordinates, or null.
    CVisibilityNode* FindNode(const CPoint2D& pt) const;
    CVisibilityNode* GetOrAddNode(const CPoint2D& pt);
    void ConnectPoints(const CPoint2D& p, const CPoint2D& q);
    // The node at pt becomes the start (goal); false and no change when there is none.
    bool SetStart(const CPoint2D& pt);
    bool SetGoal(const CPoint2D& pt);
    void ResetMarks();
    void DeleteAll();

    bool Search(CVisibilityNode* pStart, CVisibilityNode* pGoal);
    // Adds to the head of the list, in travel order, every turning point after the start and
    // last the goal. With no start or no goal: false, nothing added. Start equal to goal: true,
    // nothing added. No way: the goal alone, false.
    bool FindPath(CPoint2DList& list);

    int GetNodeCount() const { return static_cast<int>(m_aNodes.size()); }
    CVisibilityNode* GetNode(int i) const { return m_aNodes[static_cast<std::size_t>(i)].get(); }

private:
    static std::int64_t CellKey(std::int64_t nX, std::int64_t nY) { return nX * 73856093 ^ nY; }

    std::vector<std::unique_ptr<CVisibilityNode>> m_aNodes; // list order
    // Index of the nodes by grid cell, so that a look-up need not walk every node; the answer
    // is still the first node in list order.
    std::unordered_map<std::int64_t, std::vector<int>> m_mapCells;
    std::vector<CVisibilityNode*> m_aOpen; // the open set of a search, in the order joined
    CVisibilityNode* m_pStart = nullptr;
    CVisibilityNode* m_pGoal = nullptr;
};
