// The document's undo operations and its editing commands that record steps: delete, group and
// ungroup the selection.
#include "document/QoremuDoc.h"
#include "document/UndoCommands.h"
#include "document/UndoManager.h"
#include "elements/ElementLists.h"
#include "elements/GLGroup.h"

#include <algorithm>
#include <unordered_set>

bool CQoremuDoc::CanUndo() const
{
    return m_pUndoManager->CanUndo();
}

int CQoremuDoc::Undo()
{
    return m_pUndoManager->Undo();
}

bool CQoremuDoc::CanRedo() const
{
    return m_pUndoManager->CanRedo();
}

int CQoremuDoc::Redo()
{
    return m_pUndoManager->Redo();
}

void CQoremuDoc::BeginUndoGroup()
{
    if (IsUndoEnabled())
        m_pUndoManager->BeginGroup();
}

void CQoremuDoc::CommitUndoGroup()
{
    if (IsUndoEnabled())
        m_pUndoManager->CommitGroupIfIdle();
}

void CQoremuDoc::RecordMove(CGLElement* pElement)
{
    if (IsUndoEnabled())
        m_pUndoManager->RecordMoveStep(pElement);
}

CUndoCommand* CQoremuDoc::RecordUndoCommand(CGLElement* pElement, int nKind)
{
    return IsUndoEnabled() ? m_pUndoManager->RecordCommand(pElement, nKind) : nullptr;
}

void CQoremuDoc::RecordCreate(CGLElement* pElement)
{
    if (IsUndoEnabled())
        m_pUndoManager->RecordCreateStep(pElement);
}

void CQoremuDoc::RecordDisconnect(CGLElement* pA, CGLElement* pB)
{
    if (IsUndoEnabled())
        m_pUndoManager->RecordDisconnectStep(pA, pB);
}

void CQoremuDoc::RecordUngroup(CGLElement* pGroup)
{
    if (IsUndoEnabled())
        m_pUndoManager->RecordUngroupStep(pGroup);
}

void CQoremuDoc::RecordGroup(CGLElement* pGroup)
{
    if (IsUndoEnabled())
        m_pUndoManager->RecordGroupStep(pGroup);
}

void CQoremuDoc::RecordSelectionCreated()
{
    if (!IsUndoEnabled())
        return;
    BeginUndoGroup();
    for (CGLElement* p : CElementList(m_SelectionList))
        RecordUndoCommand(p, UNDO_CREATE);
    CommitUndoGroup();
}

void CQoremuDoc::RecordCreatedSince(const CElementList& before)
{
    if (!IsUndoEnabled())
        return;
    const std::unordered_set<const CGLElement*> setBefore(before.begin(), before.end());
    CElementList created;
    for (CGLElement* p : m_ElementList.ToVector())
        if (setBefore.count(p) == 0)
            created.push_back(p);
    m_pUndoManager->RecordCreateStep(created);
}

void CQoremuDoc::DiscardUndoGroup()
{
    if (IsUndoEnabled())
        m_pUndoManager->DiscardGroup();
}

int CQoremuDoc::RemoveUndoCommand(CUndoCommand* pCommand)
{
    return IsUndoEnabled() ? m_pUndoManager->RemoveCommand(pCommand) : 0;
}

int CQoremuDoc::RemoveUndoReferences(CGLElement* pElement)
{
    return IsUndoEnabled() ? m_pUndoManager->RemoveUndoReferences(pElement) : 0;
}

void CQoremuDoc::AddUndoCommand(CUndoElements* pStep)
{
    m_pUndoManager->AddCommand(pStep);
}

// ---- The element's side of its undo records ----

void CQoremuDoc::ForgetUndoReferences(CGLElement* pElement)
{
    if (m_pUndoManager)
        m_pUndoManager->ForgetElement(pElement);
}

int CQoremuDoc::RunUndo(CUndoCommand* pCommand)
{
    return pCommand ? pCommand->Undo() : 0;
}

int CQoremuDoc::RunRedo(CUndoCommand* pCommand)
{
    return pCommand ? pCommand->Redo() : 0;
}

void CQoremuDoc::SetCommandEnabled(CUndoCommand* pCommand, int bEnabled)
{
    if (pCommand)
        pCommand->SetEnabled(bEnabled);
}

int CQoremuDoc::DeleteUndoCommand(CUndoCommand* pCommand)
{
    return m_pUndoManager ? m_pUndoManager->DeleteCommand(pCommand) : 0;
}

// ---- Editing commands ----

void CQoremuDoc::OnDelete()
{
    DeleteSelection(this);
    RedrawAllViews();
    SetModifiedFlag(true);
}

// The first way of grouping: the selected children that one parent device holds at one place
// become a group that the parent holds there, with the selected placed devices that are attached
// to nothing. False when the selection holds no such children, when they differ in parent or
// place, or when the parent does not take the group; nothing is left behind then.
namespace
{
bool HasSelectedAncestor(const CGLElement* p, const CElementList& selection)
{
    int nGuard = 0;
    for (CGLElement* q = p->GetParentDevice(); q != nullptr && nGuard < 64;
         q = q->GetParentDevice(), ++nGuard)
        if (std::find(selection.begin(), selection.end(), q) != selection.end())
            return true;
    return false;
}

bool GroupHeldChildren(CQoremuDoc& doc)
{
    CElementList children, placed;
    CGLElement* pParent = nullptr;
    int nPlace = 0;
    const CElementList& selection = doc.GetSelectionList();
    for (CGLElement* p : selection)
    {
        if (p->IsAttached())
            continue;
        if (p->IsPlacedDevice())
        {
            placed.push_back(p);
            continue;
        }
        // A child whose holder (or one of its holders) is selected too goes with that holder.
        if (HasSelectedAncestor(p, selection))
            continue;
        CGLElement* pHolder = p->GetParentDevice();
        int nIndex = -1;
        if (pHolder == nullptr || pHolder->FindChildIndex(p, &nIndex) == 0)
            continue;
        if (children.empty())
        {
            pParent = pHolder;
            nPlace = nIndex;
        }
        else if (pHolder != pParent || nIndex != nPlace)
            return false;
        children.push_back(p);
    }
    if (children.empty())
        return false;
    CGLElement* pFirst = children.front();
    std::string strName;
    const int nId = doc.NewElementName("GROUP_", strName);
    auto* pGroup = new CGLGroup(pFirst->GetPositionX(), pFirst->GetPositionZ(),
                                pFirst->GetPositionY(), strName, nId, &doc);
    pGroup->ClearMoveDevice();
    pGroup->SetParentDevice(pParent);
    pGroup->SetPlacedDevice(0);
    pGroup->SetMoveMode(nPlace); // the parent reads the place from the group's mode
    doc.AddElement(pGroup, false);
    if (pGroup->GatherMembers(nPlace, children, placed, true) == 0)
    {
        doc.RemoveElement(pGroup, 1);
        return false;
    }
    pGroup->UpdateLayerMask();
    doc.RecordGroup(pGroup);
    doc.SetModifiedFlag(true);
    doc.ClearSelection();
    if (!doc.IsRunning() || doc.GetAnimation() == 0)
        doc.RedrawAllViews();
    return true;
}
} // namespace

void CQoremuDoc::OnGroup()
{
    if (GroupHeldChildren(*this))
        return;
    CElementList placed;
    for (CGLElement* p : m_SelectionList)
        if (p->IsPlacedDevice() && !p->IsAttached())
            placed.push_back(p);
    if (placed.size() < 2)
        return;
    CGLElement* pTop = m_SelectionList.front();
    for (int nGuard = 0; pTop->IsAttached() && pTop->GetAttachedTo() && nGuard < 64; ++nGuard)
        pTop = pTop->GetAttachedTo();
    std::string strName;
    const int nId = NewElementName("GROUP_", strName);
    auto* pGroup = new CGLGroup(pTop->GetPositionX(), pTop->GetPositionZ(), pTop->GetPositionY(),
                                strName, nId, this);
    pGroup->ClearMoveDevice(); // a new group is led by none of its members
    AddElement(pGroup, false);
    for (CGLElement* p : placed)
    {
        p->SetAttachedTo(pGroup);
        p->SetAttached(1);
        pGroup->AddBox(p);
    }
    pGroup->UpdateLayerMask();
    RecordGroup(pGroup);
    SetModifiedFlag(true);
    ClearSelection();
    if (!IsRunning() || m_bAnimation == 0)
        RedrawAllViews();
}

void CQoremuDoc::OnUngroup()
{
    BeginUndoGroup();
    for (CGLElement* p : CElementList(m_SelectionList))
    {
        auto* pGroup = dynamic_cast<CGLGroup*>(p);
        if (pGroup == nullptr || pGroup->IsAttached() || pGroup->GetLock() != 0)
            continue;
        RecordUndoCommand(pGroup, UNDO_UNGROUP);
        // The members go back into the model's frame before the removal lets them go; with
        // undo off the removal deletes the group, whose destruction would dissolve it the same.
        pGroup->Dissolve();
        RemoveElement(pGroup, 0);
    }
    CommitUndoGroup();
    ClearSelection();
    if (!IsRunning() || m_bAnimation == 0)
        RedrawAllViews();
}
