#include "kernel/PathFinder.h"

#include <algorithm>

namespace
{
bool FindLink(const std::vector<CPathFinderNode::CLink>& aLinks, const CRouteObject& object,
              double& d)
{
    for (const auto& link : aLinks)
        if (link.m_object == object)
        {
            d = link.m_dDistance;
            return true;
        }
    return false;
}

bool HasLink(const std::vector<CPathFinderNode::CLink>& aLinks, const CRouteObject& object)
{
    double d;
    return FindLink(aLinks, object, d);
}
} // namespace

CPathFinderNode::CPathFinderNode()
{
    Clear();
}

void CPathFinderNode::Clear()
{
    m_aPrevious.clear();
    m_aNext.clear();
    m_bFlag = false;
    m_nKind = 0;
    m_pElement = nullptr;
    ClearMarks();
}

void CPathFinderNode::ClearMarks()
{
    m_dDistance = 0.0;
    m_pPredecessor = nullptr;
}

void CPathFinderNode::AddNextLink(CRouteObject object, double d)
{
    m_aNext.push_back(CLink{object, d});
}

void CPathFinderNode::AddPreviousLink(CRouteObject object, double d)
{
    m_aPrevious.push_back(CLink{object, d});
}

bool CPathFinderNode::FindNextLink(CRouteObject object, double& d) const
{
    return FindLink(m_aNext, object, d);
}

bool CPathFinderNode::FindPreviousLink(CRouteObject object, double& d) const
{
    return FindLink(m_aPrevious, object, d);
}

void CPathFinderNode::RemoveNextLink(CRouteObject object)
{
    std::erase_if(m_aNext, [&object](const CLink& link) { return link.m_object == object; });
}

void CPathFinderNode::LinkNext(CRouteObject object, double d)
{
    AddNextLink(object, d);
    if (object.m_pNode)
        object.m_pNode->AddPreviousLink(this, d);
}

void CPathFinderNode::LinkPrevious(CRouteObject object, double d)
{
    AddPreviousLink(object, d);
    if (object.m_pNode)
        object.m_pNode->AddNextLink(this, d);
}

bool CPathFinderNode::IsNextNeighbour(const CPathFinderNode* b) const
{
    if (HasLink(m_aNext, const_cast<CPathFinderNode*>(b)))
        return true;
    return b->m_pElement && HasLink(m_aNext, b->m_pElement) && m_pElement &&
           HasLink(b->m_aPrevious, m_pElement);
}

bool CPathFinderNode::IsPreviousNeighbour(const CPathFinderNode* b) const
{
    if (HasLink(m_aPrevious, const_cast<CPathFinderNode*>(b)))
        return true;
    return b->m_pElement && HasLink(m_aPrevious, b->m_pElement) && m_pElement &&
           HasLink(b->m_aNext, m_pElement);
}

bool CPathFinderNode::InsertOnNextLink(CRouteObject o, CPathFinderNode* q, double a)
{
    double dWhole;
    if (FindNextLink(o, dWhole))
    {
        RemoveNextLink(o);
        LinkNext(q, a);
        q->LinkNext(o, std::max(dWhole - a, 0.0));
    }
    else
    {
        AddNextLink(q, a);
        q->AddPreviousLink(this, a);
    }
    return true;
}

bool CPathFinderNode::InsertPreviousNode(CRouteObject p, double a)
{
    if (!p.m_pNode)
        return false;
    // The new node takes a of every way in. A share beyond a way's end is left negative, so that
    // the way through the new node still adds up to the length of the way it replaces.
    for (CLink& link : m_aPrevious)
        link.m_dDistance -= a;
    p.m_pNode->m_aPrevious = m_aPrevious;
    m_aPrevious.clear();
    LinkPrevious(p, a);
    return true;
}

CPathFinder::~CPathFinder()
{
    Reset();
}

void CPathFinder::Reset()
{
    for (auto& [pElement, list] : m_mapNodeLists)
        for (CPathFinderNode* pNode : list)
        {
            pNode->Clear();
            delete pNode;
        }
    m_mapNodeLists.clear();
    m_aNeighbours.clear();
    m_aFrontier.clear();
}

CPathFinderNodeList& CPathFinder::GetNodeList(CRouteNodeOwner* pElement)
{
    return m_mapNodeLists[pElement];
}

bool CPathFinder::GetOrBuildNodeList(CRouteNodeOwner* pElement, CPathFinderNodeList*& pList)
{
    pList = &GetNodeList(pElement);
    if (!pList->empty())
        return true;
    return pElement->CanRouteThrough(*pList);
}

void CPathFinder::ClearAllMarks()
{
    for (auto& [pElement, list] : m_mapNodeLists)
        for (CPathFinderNode* pNode : list)
            pNode->ClearMarks();
}

double CPathFinder::LinkDistance(const CPathFinderNode* a, const CPathFinderNode* b, bool bBackward)
{
    double d = 0.0;
    CPathFinderNode* pB = const_cast<CPathFinderNode*>(b);
    if (!bBackward)
    {
        if (a->FindNextLink(pB, d))
            return d;
        if (a->IsNextNeighbour(b))
        {
            double dA = 0.0, dB = 0.0;
            a->FindNextLink(b->m_pElement, dA);
            b->FindPreviousLink(a->m_pElement, dB);
            return dA + dB;
        }
        return 0.0;
    }
    if (a->FindPreviousLink(pB, d))
        return d;
    if (a->IsPreviousNeighbour(b))
    {
        double dA = 0.0, dB = 0.0;
        a->FindPreviousLink(b->m_pElement, dA);
        b->FindNextLink(a->m_pElement, dB);
        return dA + dB;
    }
    return 0.0;
}

void CPathFinder::GatherNeighbours(CPathFinderNode* pNode, bool bBackward)
{
    m_aNeighbours.clear();
    auto add = [this](CPathFinderNode* q)
    {
        if (std::find(m_aNeighbours.begin(), m_aNeighbours.end(), q) == m_aNeighbours.end())
            m_aNeighbours.push_back(q);
    };
    const auto& aLinks = bBackward ? pNode->m_aPrevious : pNode->m_aNext;
    // Building an element's nodes may add links to this node, so walk by index.
    for (std::size_t i = 0; i < aLinks.size(); ++i)
    {
        const CRouteObject object = aLinks[i].m_object;
        if (object.m_pNode)
        {
            add(object.m_pNode);
            continue;
        }
        CPathFinderNodeList* pList = nullptr;
        if (!object.m_pElement || !GetOrBuildNodeList(object.m_pElement, pList))
            continue;
        for (std::size_t j = 0; j < pList->size(); ++j)
        {
            CPathFinderNode* q = (*pList)[j];
            if (bBackward ? pNode->IsPreviousNeighbour(q) : pNode->IsNextNeighbour(q))
                add(q);
        }
    }
}

bool CPathFinder::Search(CPathFinderNode* pStart, CPathFinderNode* pGoal, CRouteList& route,
                         double& dDistance, bool bBackward)
{
    if (!pStart || !pGoal)
        return false;
    ClearAllMarks();
    for (CPathFinderNode* pNode : m_aFrontier)
        pNode->m_bInFrontier = false;
    m_aFrontier.clear();

    CPathFinderNode* pCurrent = pStart;
    while (pCurrent != pGoal)
    {
        GatherNeighbours(pCurrent, bBackward);
        std::erase(m_aNeighbours, pStart);
        for (CPathFinderNode* p : m_aNeighbours)
        {
            const double d = pCurrent->m_dDistance + LinkDistance(pCurrent, p, bBackward);
            if (p->m_pPredecessor && !(d < p->m_dDistance))
                continue; // an equal distance keeps the earlier labelling
            p->m_dDistance = d;
            p->m_pPredecessor = pCurrent;
            if (!p->m_bInFrontier)
            {
                p->m_bInFrontier = true;
                m_aFrontier.push_back(p);
            }
        }
        if (pCurrent->m_bInFrontier)
        {
            pCurrent->m_bInFrontier = false;
            std::erase(m_aFrontier, pCurrent);
        }
        if (m_aFrontier.empty())
            return false;
        pCurrent = *std::min_element(m_aFrontier.begin(), m_aFrontier.end(),
                                     [](const CPathFinderNode* a, const CPathFinderNode* b)
                                     { return a->m_dDistance < b->m_dDistance; });
    }

    // The elements passed, start to goal, one entry per run of nodes on one element.
    CRouteList passed; // goal first
    auto addAtHead = [&route, &passed](CRouteNodeOwner* pElement)
    {
        CRouteNodeOwner* pHead = !passed.empty()  ? passed.back()
                                 : !route.empty() ? route.front()
                                                  : nullptr;
        if (pElement && pElement != pHead)
            passed.push_back(pElement);
    };
    CPathFinderNode* pNode = pGoal;
    for (; pNode->m_pPredecessor; pNode = pNode->m_pPredecessor)
        if (pNode->m_pElement && !pNode->m_pElement->IsLeftOutOfRoutes())
            addAtHead(pNode->m_pElement);
    addAtHead(pNode->m_pElement); // the start, even when it is left out of routes elsewhere
    route.insert(route.begin(), passed.rbegin(), passed.rend());
    dDistance = pGoal->m_dDistance;
    return true;
}

bool CPathFinder::FindRoute(CRouteNodeOwner* pA, CRouteNodeOwner* pB, bool bBackward,
                            double& dDistance, CRouteList& route)
{
    if (!pA || !pB)
        return false;
    if (pA == pB)
    {
        dDistance = 0.0;
        route.clear();
        route.push_back(pA);
        return true;
    }
    CPathFinderNode* pStart = nullptr;
    CPathFinderNode* pGoal = nullptr;
    pA->FindRouteStep(1, *this, pA, pA->GetLength() * 0.5, 0, pStart);
    pB->FindRouteStep(2, *this, pB, pB->GetLength() * 0.5, 0, pGoal);
    if (!pStart || !pGoal)
        return false;
    return Search(pStart, pGoal, route, dDistance, bBackward);
}

void LinkNextDeviceNode(CRouteNodeOwner* pElement, CPathFinderNode* pNode, double d)
{
    if (CRouteNodeOwner* pNext = pElement->GetRouteLink(CRouteNodeOwner::nextDevice))
        pNode->AddNextLink(pNext, d);
}

void LinkPreviousDeviceNodes(CRouteNodeOwner* pElement, CPathFinderNode* pNode, double d)
{
    for (const auto link : {CRouteNodeOwner::previousDevice, CRouteNodeOwner::previousDevice2,
                            CRouteNodeOwner::previousDevice3, CRouteNodeOwner::previousDevice4})
        if (CRouteNodeOwner* pPrevious = pElement->GetRouteLink(link))
            pNode->AddPreviousLink(pPrevious, d);
}

void LinkBranchNextDeviceNode(CRouteNodeOwner* pElement, CPathFinderNode* pNode, double d)
{
    if (CRouteNodeOwner* pBranch = pElement->GetRouteLink(CRouteNodeOwner::branchNextDevice))
        pNode->AddNextLink(pBranch, d);
}

void LinkBranchNextDevice2Node(CRouteNodeOwner* pElement, CPathFinderNode* pNode, double d)
{
    if (CRouteNodeOwner* pBranch = pElement->GetRouteLink(CRouteNodeOwner::branchNextDevice2))
        pNode->AddNextLink(pBranch, d);
}

namespace
{
CPathFinderNode* NewNode(CRouteNodeOwner* pElement, int nKind)
{
    auto* pNode = new CPathFinderNode;
    pNode->m_pElement = pElement;
    pNode->m_nKind = nKind;
    return pNode;
}
} // namespace

CPathFinderNode* AddDeviceNode(CRouteNodeOwner* pElement, CPathFinderNodeList& list, int nKind,
                               double dNext, double dPrevious)
{
    CPathFinderNode* pNode = NewNode(pElement, nKind);
    LinkNextDeviceNode(pElement, pNode, dNext);
    LinkPreviousDeviceNodes(pElement, pNode, dPrevious);
    list.push_back(pNode);
    return pNode;
}

bool MakeNodeAlongLength(CPathFinder& finder, CRouteNodeOwner* pElement, double dLength,
                         double dDistance, int nKind, CPathFinderNode*& pNode)
{
    return CPathFinder::MakeElementNode(finder, pElement, dDistance, dLength - dDistance, nKind,
                                        pNode);
}

void AddMiddleNode(CRouteNodeOwner* pElement, CPathFinderNodeList& list, double dLength)
{
    AddDeviceNode(pElement, list, 3, dLength / 2.0, dLength / 2.0);
}

CPathFinderNode* CPathFinder::AddNodeA(CRouteNodeOwner* pElement, CPathFinderNodeList& list,
                                       int nKind, double dPrevious, double dNext, double dBranch)
{
    CPathFinderNode* pNode = NewNode(pElement, nKind);
    LinkNextDeviceNode(pElement, pNode, dNext);
    LinkBranchNextDeviceNode(pElement, pNode, dBranch);
    LinkPreviousDeviceNodes(pElement, pNode, dPrevious);
    list.push_back(pNode);
    return pNode;
}

CPathFinderNode* CPathFinder::AddNodeB(CRouteNodeOwner* pElement, CPathFinderNodeList& list,
                                       int nKind, double dPrevious, double dNext, double dBranch,
                                       double dBranch2)
{
    CPathFinderNode* pNode = NewNode(pElement, nKind);
    LinkNextDeviceNode(pElement, pNode, dNext);
    LinkBranchNextDeviceNode(pElement, pNode, dBranch);
    LinkBranchNextDevice2Node(pElement, pNode, dBranch2);
    LinkPreviousDeviceNodes(pElement, pNode, dPrevious);
    list.push_back(pNode);
    return pNode;
}

bool CPathFinder::MakeElementNode(CPathFinder& finder, CRouteNodeOwner* pElement, double dPrevious,
                                  double dNext, int nKind, CPathFinderNode*& pNode)
{
    if (!pElement)
        return false;
    pNode = NewNode(pElement, nKind);
    LinkNextDeviceNode(pElement, pNode, dNext);
    LinkPreviousDeviceNodes(pElement, pNode, dPrevious);
    finder.GetNodeList(pElement).push_back(pNode);
    return true;
}

bool CPathFinder::AddSpanNodes(CPathFinder& finder, CRouteNodeOwner* pA, double dA,
                               CRouteNodeOwner* pB, double dB, CPathFinderNode*& pNodeA,
                               CPathFinderNode*& pNodeB)
{
    if (!pA || !pB)
        return false;
    pNodeA = NewNode(pA, 1);
    pNodeB = NewNode(pB, 2);
    CPathFinderNodeList& list = finder.GetNodeList(pA);
    list.push_back(pNodeA);
    list.push_back(pNodeB);
    const double dLength = pA->GetLength();
    if (dA > dB) // B lies before A
    {
        LinkPreviousDeviceNodes(pB, pNodeB, dB);
        pNodeB->AddNextLink(pNodeA, dA - dB);
        pNodeA->AddPreviousLink(pNodeB, dA - dB);
        LinkNextDeviceNode(pA, pNodeA, dLength - dA);
    }
    else
    {
        LinkPreviousDeviceNodes(pA, pNodeA, dA);
        pNodeA->LinkNext(pNodeB, dB - dA);
        LinkNextDeviceNode(pB, pNodeB, dLength - dB);
    }
    return true;
}
