/*
 * Builds a graph of floor points joined by straight edges and finds a route through it with A*.
 * ConnectPoints creates or reuses nodes by position and links them both ways; SetStart and SetGoal
 * then pick nodes that already exist. FindPath resets the marks, runs Search, and follows the
 * predecessor links back from the goal to fill the list. The search state lives in the nodes
 * themselves, so one graph can run only one search at a time.
 */
#include "geometry/VisibilityGraph.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kVisibilityGraphTolerance = 0.001;
// Grid cells for the node index: wider than twice the tolerance, so that every node within the
// tolerance lies in the cell of the point or in a neighbouring one.
constexpr double kCellSize = 0.004;

std::int64_t CellOf(double d)
{
    // floor keeps the cells equally wide across zero: -0.001 falls in cell -1, not 0. Points
    // 0.0039 and 0.0045 are within the tolerance but lie in cells 0 and 1, which is why FindNode
    // also visits the neighbours.
    return static_cast<std::int64_t>(std::floor(d / kCellSize));
}
} // namespace

CVisibilityNode::CVisibilityNode(const CPoint2D& pt) : m_ptPosition(pt)
{
    SetRole(0);
}

void CVisibilityNode::SetRole(int nRole)
{
    if (nRole == 1)
    {
        m_pPredecessor = this;
        m_dDistance = 0.0;
        m_nMarks |= MARK_CLOSED;
    }
    else if (nRole == 0)
    {
        // -1 stands for "not reached". The edges and m_bOpen are left alone by a reset; Search
        // clears the open flags itself.
        m_dDistance = -1.0;
        m_pPredecessor = nullptr;
        m_nMarks = 0;
    }
}

void CVisibilityNode::AddEdge(CVisibilityNode* pNode, double dLength)
{
    if (pNode == this)
        return;
    m_aEdges.push_back(CEdge{pNode, dLength});
}

void CVisibilityNode::Connect(CVisibilityNode* pNode)
{
    if (pNode == this)
        return;
    const double dLength = Distance2D(pNode->m_ptPosition, m_ptPosition);
    AddEdge(pNode, dLength);
    pNode->AddEdge(this, dLength);
}

CVisibilityNode* CVisibilityGraph::FindNode(const CPoint2D& pt) const
{
    const std::int64_t nX = CellOf(pt.x), nY = CellOf(pt.y);
    int nFirst = -1;
    for (std::int64_t dx = -1; dx <= 1; ++dx)
        for (std::int64_t dy = -1; dy <= 1; ++dy)
        {
            // Two cells can share a key, so a list may hold nodes from far away; the coordinate
            // test below rejects them.
            const auto it = m_mapCells.find(CellKey(nX + dx, nY + dy));
            if (it == m_mapCells.end())
                continue;
            for (const int i : it->second)
            {
                if (nFirst >= 0 && i >= nFirst)
                    break; // indexes grow within a cell
                const CPoint2D& p = m_aNodes[static_cast<std::size_t>(i)]->m_ptPosition;
                if (std::fabs(p.x - pt.x) <= kVisibilityGraphTolerance &&
                    std::fabs(p.y - pt.y) <= kVisibilityGraphTolerance)
                {
                    nFirst = i;
                    break;
                }
            }
        }
    return nFirst >= 0 ? m_aNodes[static_cast<std::size_t>(nFirst)].get() : nullptr;
}

CVisibilityNode* CVisibilityGraph::GetOrAddNode(const CPoint2D& pt)
{
    if (CVisibilityNode* pNode = FindNode(pt))
        return pNode;
    // The index stays valid because nodes are only appended or all deleted together. Each node is
    // held by a unique_ptr, so the pointers in edges survive growth of the vector.
    const int nIndex = static_cast<int>(m_aNodes.size());
    m_aNodes.push_back(std::make_unique<CVisibilityNode>(pt));
    m_mapCells[CellKey(CellOf(pt.x), CellOf(pt.y))].push_back(nIndex);
    return m_aNodes.back().get();
}

void CVisibilityGraph::ConnectPoints(const CPoint2D& p, const CPoint2D& q)
{
    CVisibilityNode* pP = GetOrAddNode(p);
    CVisibilityNode* pQ = GetOrAddNode(q);
    if (pP && pQ && pP != pQ)
        pP->Connect(pQ);
}

bool CVisibilityGraph::SetStart(const CPoint2D& pt)
{
    // The point must already belong to the graph: a start is looked up here, not added.
    CVisibilityNode* pNode = FindNode(pt);
    if (!pNode)
        return false;
    m_pStart = pNode;
    return true;
}

bool CVisibilityGraph::SetGoal(const CPoint2D& pt)
{
    CVisibilityNode* pNode = FindNode(pt);
    if (!pNode)
        return false;
    m_pGoal = pNode;
    return true;
}

void CVisibilityGraph::ResetMarks()
{
    for (const auto& pNode : m_aNodes)
        pNode->SetRole(0);
}

void CVisibilityGraph::DeleteAll()
{
    m_aNodes.clear();
    m_mapCells.clear();
    m_aOpen.clear();
    m_pStart = nullptr;
    m_pGoal = nullptr;
}

// Expects the marks to have been reset, since nodes still closed from an earlier run would be
// skipped. On success the distances and predecessors stay in the nodes for FindPath to read.
bool CVisibilityGraph::Search(CVisibilityNode* pStart, CVisibilityNode* pGoal)
{
    // The open set is kept in the order nodes joined it, so that among equal estimates the
    // choice, and with it the route, is the same on every run.
    for (CVisibilityNode* pNode : m_aOpen)
        pNode->m_bOpen = false;
    m_aOpen.clear();
    pStart->SetRole(1);
    CVisibilityNode* pCurrent = pStart;
    const CPoint2D& ptGoal = pGoal->m_ptPosition;
    while (pCurrent != pGoal)
    {
        for (const CVisibilityNode::CEdge& edge : pCurrent->m_aEdges)
        {
            CVisibilityNode* pTarget = edge.pTarget;
            if (pTarget->m_nMarks & CVisibilityNode::MARK_CLOSED)
                continue;
            const double d = pCurrent->m_dDistance + edge.dLength;
            // A node without a predecessor holds distance -1, which no real length could undercut,
            // so it is accepted before distances are compared. A duplicate edge of equal length
            // changes nothing.
            if (pTarget->m_pPredecessor && !(d < pTarget->m_dDistance))
                continue;
            pTarget->m_dDistance = d;
            pTarget->m_pPredecessor = pCurrent;
            if (!pTarget->m_bOpen)
            {
                pTarget->m_bOpen = true;
                m_aOpen.push_back(pTarget);
            }
        }
        pCurrent->m_nMarks |= CVisibilityNode::MARK_CLOSED;
        // The start is expanded without ever having joined the open set, so there may be nothing
        // to erase.
        if (pCurrent->m_bOpen)
        {
            pCurrent->m_bOpen = false;
            m_aOpen.erase(std::find(m_aOpen.begin(), m_aOpen.end(), pCurrent));
        }
        if (m_aOpen.empty())
            return false;
        CVisibilityNode* pBest = nullptr;
        double dBest = 0.0;
        for (CVisibilityNode* pNode : m_aOpen)
        {
            const double f = pNode->m_dDistance + Distance2D(pNode->m_ptPosition, ptGoal);
            // The strict comparison lets the earliest joined node win a tie. From (0, 0) to (3, 4)
            // by way of (3, 0) or (0, 4), both estimates are 7, and the corner whose edge was
            // added first is taken.
            if (!pBest || f < dBest)
            {
                pBest = pNode;
                dBest = f;
            }
        }
        pCurrent = pBest;
    }
    return true;
}

bool CVisibilityGraph::FindPath(CPoint2DList& list)
{
    if (!m_pStart || !m_pGoal)
        return false;
    if (m_pStart == m_pGoal)
        return true;
    ResetMarks();
    if (!Search(m_pStart, m_pGoal))
    {
        list.push_front(m_pGoal->m_ptPosition);
        return false;
    }
    list.push_front(m_pGoal->m_ptPosition);
    // Walking backwards while pushing to the front yields travel order, ahead of whatever the list
    // already held. The walk stops at the start, which is its own predecessor and would otherwise
    // loop forever.
    for (CVisibilityNode* pNode = m_pGoal->m_pPredecessor; pNode != m_pStart;
         pNode = pNode->m_pPredecessor)
    {
        if (!pNode)
            return false;
        list.push_front(pNode->m_ptPosition);
    }
    return true;
}
