// The cross conveyor in the editor: the undo record that keeps its branch-side feeders, letting
// go of feeders, the places of its loads, its route node, its reference-frame points and menu.
#include "devices/conveyors/ConveyerPorts.h"
#include "devices/conveyors/GLCrossConveyer.h"
#include "elements/ElementChildList.h"
#include "elements/ElementMenu.h"
#include "elements/ElementUndoState.h"
#include "elements/FlowLinks.h"
#include "kernel/PathFinder.h"

#include <algorithm>

#include "platform/Safeguards.h"

namespace
{
// The element's undo record and the branch-side feeders as they were.
class CCrossUndoState : public CElementUndoState
{
public:
    void Clear() override
    {
        CElementUndoState::Clear();
        m_BranchFeeders.clear();
    }
    void OnElementDeleted(CGLElement* pElement) override
    {
        CElementUndoState::OnElementDeleted(pElement);
        std::erase(m_BranchFeeders, pElement);
    }
    bool CollectReferences(CElementList& list) const override
    {
        CElementUndoState::CollectReferences(list);
        for (CGLElement* p : m_BranchFeeders)
            if (p && std::find(list.begin(), list.end(), p) == list.end())
                list.push_back(p);
        return !list.empty();
    }

    CElementList m_BranchFeeders;
};
} // namespace

// ---- Undo ----

CElementUndoState* CGLCrossConveyer::CreateUndoState()
{
    auto* p = new CCrossUndoState;
    p->Clear();
    return p;
}

void CGLCrossConveyer::UpdateChildList(const CElementList& elements)
{
    CGLElement::UpdateChildList(elements);
    m_pUndoSubstitute->KeepCopied(0, m_BranchFeeders, elements);
    m_pUndoSubstitute->KeepCopied(1, m_BranchOutList, elements);
}

void CGLCrossConveyer::SaveUndoState(CElementUndoState& state)
{
    CGLElement::SaveUndoState(state);
    if (auto* p = dynamic_cast<CCrossUndoState*>(&state))
        p->m_BranchFeeders = m_BranchFeeders;
}

void CGLCrossConveyer::RestoreUndoState(CElementUndoState& state)
{
    // The record swaps with the element's state, so the same record serves the redo.
    CCrossUndoState now;
    now.Clear();
    SaveUndoState(now);
    ApplyUndoState(state);
    if (auto* p = dynamic_cast<CCrossUndoState*>(&state))
    {
        m_BranchFeeders = p->m_BranchFeeders;
        p->m_BranchFeeders = now.m_BranchFeeders;
    }
    state.CopyFrom(now);
}

// ---- Letting go of feeders ----

bool CGLCrossConveyer::DisconnectPrevious(CGLElement* pElement)
{
    const bool bBase = CGLElement::DisconnectPrevious(pElement);
    bool bHandled = false;
    // Clearing a feeder's links takes it out of the list: walk a copy.
    const CElementList feeders = m_BranchFeeders;
    for (CGLElement* p : feeders)
    {
        if (pElement != nullptr && p != pElement)
            continue;
        bHandled = true;
        CGLElement* pMember = p;
        if (ValidateElementLink(m_pDocument, "m_BranchPreviousList", m_strName, pMember) && pMember)
        {
            pMember->SetHighlight(0);
            pMember->ClearNextLinkTo(this);
            pMember->ClearBranchNextLinkTo(this);
            pMember->ClearBranchNext2LinkTo(this);
        }
        // Also a member whose own link no longer leads here: a feeder let go is listed no more.
        RemoveBranchPrevious(p);
    }
    return bHandled || bBase;
}

// ---- Places of loads ----

int CGLCrossConveyer::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    return FindPlaceWithLane(*this, m_BranchOutList, pChild, pKind, pIndex);
}

int CGLCrossConveyer::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    return InsertAtPlaceWithLane(*this, m_BranchOutList, pChild, nKind, nIndex);
}

// ---- Route node ----

CPathFinderNode* CGLCrossConveyer::AddRouteNodeOf(CPathFinderNodeList& list, int nKind)
{
    CPathFinderNode* pNode = CPathFinder::AddNodeA(this, list, nKind, m_fLength / 2.0,
                                                   m_fLength / 2.0, m_fBranchLength / 2.0);
    for (CGLElement* p : m_BranchFeeders)
        if (p)
            pNode->LinkPrevious(p, m_fBranchLength / 2.0);
    return pNode;
}

bool CGLCrossConveyer::FindRouteStep(int /*nKind*/, CPathFinder& finder, CRouteNodeOwner* pElement,
                                     double /*dDistance*/, int /*nTag*/, CPathFinderNode*& pNode)
{
    // One standing node at the centre stands for the whole element, wherever the route starts
    // or ends.
    if (pElement == nullptr)
        return false;
    pNode = AddRouteNodeOf(finder.GetNodeList(this), 3);
    return true;
}

bool CGLCrossConveyer::CanRouteThrough(CPathFinderNodeList& list)
{
    AddRouteNodeOf(list, 3);
    return true;
}

// ---- Reference-frame points ----

bool CGLCrossConveyer::PortPoint(bool bOutlet, int k, float* pX, float* pZ, float* pY) const
{
    float x = 0.0f, y = 0.0f, z = 0.0f, fTurn = 0.0f;
    if (!(bOutlet ? GetOutputPort(k, x, y, z, fTurn) : GetInputPort(k, x, y, z, fTurn)))
        return false;
    double dX = 0.0, dY = 0.0, dZ = 0.0;
    ElementPointToReference(*this, x, y, z, dX, dY, dZ);
    WritePortPose(true, static_cast<float>(dX), static_cast<float>(dY), static_cast<float>(dZ),
                  0.0f, pX, pZ, pY, nullptr);
    return true;
}

// Index 2 (the second branch's points, which a cross conveyor never works out) answers that there
// is no such point rather than one at the world's origin.
int CGLCrossConveyer::GetPosition(int nIndex, float* pX, float* pZ, float* pY)
{
    m_nLastConnectionPoint = nIndex;
    return PortPoint(true, nIndex, pX, pZ, pY) ? 1 : 0;
}

int CGLCrossConveyer::GetEndPosition(int nIndex, float* pX, float* pZ, float* pY)
{
    m_nLastConnectionPoint = nIndex;
    return PortPoint(false, nIndex, pX, pZ, pY) ? 1 : 0;
}

void CGLCrossConveyer::GetBoxMax(float* pX, float* pZ, float* pY)
{
    PortPoint(true, 0, pX, pZ, pY);
}

void CGLCrossConveyer::GetBoxMin(float* pX, float* pZ, float* pY)
{
    PortPoint(false, 0, pX, pZ, pY);
}

float CGLCrossConveyer::BranchOutletComponent(int nIndex, int nComponent) const
{
    float v[3] = {};
    if (nIndex == 0)
        PortPoint(true, 1, &v[0], &v[1], &v[2]);
    return v[nComponent];
}

float CGLCrossConveyer::GetWorldPositionX(int nIndex)
{
    return BranchOutletComponent(nIndex, 0);
}

float CGLCrossConveyer::GetWorldPositionZ(int nIndex)
{
    return BranchOutletComponent(nIndex, 1);
}

float CGLCrossConveyer::GetWorldPositionY(int nIndex)
{
    return BranchOutletComponent(nIndex, 2);
}

// ---- Menu ----

void CGLCrossConveyer::ShowContextMenu()
{
    TrackElementMenu(6, 433, this);
}

void CGLCrossConveyer::ShowConnectionMenu(const std::vector<std::string>& names)
{
    TrackStringMenu(6, names, 433);
}
