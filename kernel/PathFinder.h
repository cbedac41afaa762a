#pragma once

#include "kernel/RouteNodeOwner.h"

#include <unordered_map>
#include <vector>

// A neighbour of a route node: another node, or an element as a whole (whatever node of it is
// reached). Exactly one of the two is set.
struct CRouteObject
{
    CRouteObject(CPathFinderNode* pNode) : m_pNode(pNode) {}
    CRouteObject(CRouteNodeOwner* pElement) : m_pElement(pElement) {}

    bool operator==(const CRouteObject& o) const
    {
        return m_pNode == o.m_pNode && m_pElement == o.m_pElement;
    }

    CPathFinderNode* m_pNode = nullptr;
    CRouteNodeOwner* m_pElement = nullptr;
};

// One place on one element in the route graph, with links to neighbouring nodes or elements.
// A link to an element carries this node's share of the way to that element's boundary.
class CPathFinderNode
{
public:
    struct CLink
    {
        CRouteObject m_object;
        double m_dDistance;
    };

    CPathFinderNode();

    // Empties the links, clears flag, kind and element, then the search marks.
    void Clear();
    void ClearMarks();

    void AddNextLink(CRouteObject object, double d);
    void AddPreviousLink(CRouteObject object, double d);
    // The distance of the first next (previous) link to the object; false when there is none.
    bool FindNextLink(CRouteObject object, double& d) const;
    bool FindPreviousLink(CRouteObject object, double& d) const;
    void RemoveNextLink(CRouteObject object);
    // A next (previous) link; a node object also gets the matching link back to this node.
    void LinkNext(CRouteObject object, double d);
    void LinkPrevious(CRouteObject object, double d);
    bool IsNextNeighbour(const CPathFinderNode* b) const;
    bool IsPreviousNeighbour(const CPathFinderNode* b) const;
    // Places q on the way from this node to o, a from this node.
    bool InsertOnNextLink(CRouteObject o, CPathFinderNode* q, double a);
    // Places p in front of this node at distance a, taking over all its previous neighbours.
    bool InsertPreviousNode(CRouteObject p, double a);

    const std::vector<CLink>& GetNextLinks() const { return m_aNext; }
    const std::vector<CLink>& GetPreviousLinks() const { return m_aPrevious; }
    CPathFinderNode* GetPredecessor() const { return m_pPredecessor; }
    double GetDistance() const { return m_dDistance; }

    bool m_bFlag = false;                  // cleared with the links; not read by the finder
    CRouteNodeOwner* m_pElement = nullptr; // the element on which the node sits
    int m_nKind = 0;                       // 1 start, 2 goal, 3 standing node of an element

private:
    friend class CPathFinder;

    double m_dDistance = 0.0;                  // search mark: best distance from the start
    CPathFinderNode* m_pPredecessor = nullptr; // search mark; null when unlabelled
    std::vector<CLink> m_aPrevious;
    std::vector<CLink> m_aNext;
    bool m_bInFrontier = false;
};

// Answers how far it is from one element to another along the flow and through which elements
// the way leads: a least-distance search over route nodes that the elements build on demand.
// Reset before each route question; the nodes a question adds stay until the next reset.
class CPathFinder
{
public:
    CPathFinder() = default;
    ~CPathFinder();
    CPathFinder(const CPathFinder&) = delete;
    CPathFinder& operator=(const CPathFinder&) = delete;

    void Reset();
    // The element's node list, made empty when the element has none.
    CPathFinderNodeList& GetNodeList(CRouteNodeOwner* pElement);
    // The element's list, asking the element to build its nodes when the list is empty.
    bool GetOrBuildNodeList(CRouteNodeOwner* pElement, CPathFinderNodeList*& pList);
    void ClearAllMarks();

    // Least-distance search from start to goal, forwards along the next links or backwards
    // along the previous ones. On success the elements passed are added at the head of the
    // route (callers pass an empty list) and the distance is set; on failure both stay.
    bool Search(CPathFinderNode* pStart, CPathFinderNode* pGoal, CRouteList& route,
                double& dDistance, bool bBackward);
    bool FindRoute(CRouteNodeOwner* pA, CRouteNodeOwner* pB, bool bBackward, double& dDistance,
                   CRouteList& route);

    // Node builders for the elements' route operations.
    static CPathFinderNode* AddNodeA(CRouteNodeOwner* pElement, CPathFinderNodeList& list,
                                     int nKind, double dPrevious, double dNext, double dBranch);
    static CPathFinderNode* AddNodeB(CRouteNodeOwner* pElement, CPathFinderNodeList& list,
                                     int nKind, double dPrevious, double dNext, double dBranch,
                                     double dBranch2);
    static bool MakeElementNode(CPathFinder& finder, CRouteNodeOwner* pElement, double dPrevious,
                                double dNext, int nKind, CPathFinderNode*& pNode);
    // Start and goal nodes on one element (both in the list of pA).
    static bool AddSpanNodes(CPathFinder& finder, CRouteNodeOwner* pA, double dA,
                             CRouteNodeOwner* pB, double dB, CPathFinderNode*& pNodeA,
                             CPathFinderNode*& pNodeB);

private:
    void GatherNeighbours(CPathFinderNode* pNode, bool bBackward);
    static double LinkDistance(const CPathFinderNode* a, const CPathFinderNode* b, bool bBackward);

    // Keyed by element; looked up only, never walked in an order that shows in results.
    std::unordered_map<CRouteNodeOwner*, CPathFinderNodeList> m_mapNodeLists;
    // Scratch of a search, kept to save allocations between expansions.
    std::vector<CPathFinderNode*> m_aNeighbours;
    std::vector<CPathFinderNode*> m_aFrontier; // in the order nodes joined it
};

void LinkNextDeviceNode(CRouteNodeOwner* pElement, CPathFinderNode* pNode, double d);
void LinkPreviousDeviceNodes(CRouteNodeOwner* pElement, CPathFinderNode* pNode, double d);
void LinkBranchNextDeviceNode(CRouteNodeOwner* pElement, CPathFinderNode* pNode, double d);
void LinkBranchNextDevice2Node(CRouteNodeOwner* pElement, CPathFinderNode* pNode, double d);
// A new node of the element and kind, linked to the next and previous devices, appended.
CPathFinderNode* AddDeviceNode(CRouteNodeOwner* pElement, CPathFinderNodeList& list, int nKind,
                               double dNext, double dPrevious);
// The two route operations of an element a route runs straight along, dLength long: a start or
// goal node at the distance from its entry, and one standing node (kind 3) in its middle.
bool MakeNodeAlongLength(CPathFinder& finder, CRouteNodeOwner* pElement, double dLength,
                         double dDistance, int nKind, CPathFinderNode*& pNode);
void AddMiddleNode(CRouteNodeOwner* pElement, CPathFinderNodeList& list, double dLength);
