// What the merging conveyors offer the editor beside their drawing: context menus, the highlight
// of their feeders, the route search's node and the left/right merge's inlet ports.
#include "devices/conveyors/GLLRMergeConveyer2.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "elements/ElementMenu.h"
#include "kernel/PathFinder.h"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

#include "platform/Safeguards.h"

namespace
{

void HighlightFeeders(std::initializer_list<const CElementList*> lists, int bOn)
{
    for (const CElementList* pList : lists)
        for (CGLElement* p : *pList)
            if (p)
                p->SetHighlight(bOn ? 3 : 0);
}

// A node of the element at its merge point: from every feeder of each list over its branch
// inlet, on to the next device over the outlet, from the previous devices over the main inlet.
// The feeders come first: a feeder that is also a previous device is found over its branch.
CPathFinderNode* AddMergeNode(CGLElement* pMerge, CPathFinderNodeList& list, int nKind,
                              double dMain, double dOutlet,
                              std::initializer_list<std::pair<const CElementList*, double>> feeders)
{
    auto* pNode = new CPathFinderNode;
    pNode->m_pElement = pMerge;
    pNode->m_nKind = nKind;
    for (const auto& [pFeeders, dBranch] : feeders)
        for (CGLElement* p : *pFeeders)
            if (p)
                pNode->AddPreviousLink(p, dBranch);
    LinkNextDeviceNode(pMerge, pNode, dOutlet);
    LinkPreviousDeviceNodes(pMerge, pNode, dMain);
    list.push_back(pNode);
    return pNode;
}
} // namespace

// ---- Merging conveyor ----

void CGLMergeConveyer::ShowContextMenu()
{
    switch (GetShapeKind())
    {
    case 10:
        TrackElementMenu(0, 439, this);
        break;
    case 11:
        ShowPopupMenu396(13, this);
        break;
    default:
        TrackElementMenu(1, 433, this);
        break;
    }
}

void CGLMergeConveyer::ShowConnectionMenu(const std::vector<std::string>& names)
{
    if (m_nSide == 3)
        TrackStringMenu(1, names, 433);
    else
        TrackStringMenu(0, names, 439);
}

void CGLMergeConveyer::HighlightLinks(int bOn)
{
    CGLElement::HighlightLinks(bOn);
    HighlightFeeders({&m_BranchFeeders, &m_BranchFeeders2, &m_BranchFeeders3}, bOn);
}

CPathFinderNode* CGLMergeConveyer::AddRouteNode(CPathFinderNodeList& list, int nKind)
{
    if (m_nSide == 3)
        return AddMergeNode(
            this, list, nKind, m_fMainLength, m_fOutletLength,
            {{&m_BranchFeeders, m_fBranchLength}, {&m_BranchFeeders2, m_fBranchLength2}});
    return AddMergeNode(this, list, nKind, m_fMainLength, m_fOutletLength,
                        {{&m_BranchFeeders, m_fBranchLength}});
}

// ---- Left/right merging conveyors ----

void CGLLRMergeConveyer::ShowContextMenu()
{
    TrackElementMenu(0, 433, this);
}

void CGLLRMergeConveyer::ShowConnectionMenu(const std::vector<std::string>& names)
{
    TrackStringMenu(0, names, 433);
}

void CGLLRMergeConveyer::HighlightLinks(int bOn)
{
    CGLElement::HighlightLinks(bOn);
    HighlightFeeders({&m_BranchFeeders[0], &m_BranchFeeders[1], &m_BranchFeeders[2]}, bOn);
}

CPathFinderNode* CGLLRMergeConveyer::AddRouteNode(CPathFinderNodeList& list, int nKind)
{
    return AddMergeNode(this, list, nKind, m_fMainInletLength, m_fOutletLength,
                        {{&m_BranchFeeders[0], m_fBranchInletLength},
                         {&m_BranchFeeders[1], m_fBranchInletLength},
                         {&m_BranchFeeders[2], m_fBranchInletLength}});
}

void CGLLRMergeConveyer2::ShowContextMenu()
{
    ShowPopupMenu396(4, this);
}

void CGLLRMergeConveyer2::ShowConnectionMenu(const std::vector<std::string>& names)
{
    CGLElement::ShowConnectionMenu(names);
}

bool CGLLRMergeConveyer2::GetInputPort(int k, float& x, float& y, float& z, float& fTurn) const
{
    if (k != 0 && k != 1)
        return false;
    const double a = m_fAngle * std::numbers::pi / 180.0;
    const double d = k == 0 ? m_fMainInletLength : m_fBranchInletLength;
    const double s = k == 0 ? -1.0 : 1.0;
    x = static_cast<float>(std::cos(a) * d);
    y = m_fHeight;
    z = static_cast<float>(s * std::sin(a) * d);
    fTurn = static_cast<float>(-s * m_fAngle);
    return true;
}
