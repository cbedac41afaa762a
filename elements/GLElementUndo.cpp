// Undo state and copy records of the element base.
#include "elements/ElementChildList.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementUndoState.h"
#include "elements/GLElement.h"
#include "elements/LinkInfo.h"
#include "elements/NamedConnections.h"

#include <algorithm>

#include "platform/Safeguards.h"

// Copies an element's links, targets, neighbours, parent and place into a CElementUndoState and
// puts them back; a restore swaps the record's content with the present state, so one record
// serves both directions. Beside this, the element keeps two lists of command pointers, made on
// the first push, with the newest command at the back. Undo and redo move a command between the
// lists, while the document runs and deletes it.
CElementUndoState* CGLElement::CreateUndoState()
{
    auto* p = new CElementUndoState;
    p->Clear();
    return p;
}

void CGLElement::SaveUndoState(CElementUndoState& r)
{
    r.SaveConnections(m_ConnectionList);
    r.SaveIncomingConnections(m_IncomingConnectionList);
    // A record filled again (a step redone after its undo) must not hold its targets twice.
    r.m_Targets.clear();
    r.m_Sources.clear();
    r.SaveTargets(m_TargetList);
    r.SaveSources(GetSourceList());
    r.SaveNeighbourMap2(GetNeighbourMap2());
    r.SaveNeighbourMap(GetNeighbourMap());
    r.m_pParentDevice = m_pParentDevice;
    r.m_pAttachedTo = m_pAttachedTo;
    r.m_bAttached = m_bAttached;
    r.SaveLinks(*this);
    r.SaveSlotArray(m_pSlotArray);
    r.m_bLock = GetLock();
    r.SaveFlags(*this);
    // Without a parent the record's place fields stay as they were, and ApplyUndoState does not
    // read them. Status 0 means the parent found the element; -1 rules out a reinsertion.
    if (m_pParentDevice)
    {
        int nKind = -1, nIndex = 0;
        r.m_nPlaceStatus = m_pParentDevice->FindChildPlace(this, &nKind, &nIndex) ? 0 : -1;
        r.m_nPlaceKind = nKind;
        r.m_nPlaceIndex = nIndex;
        m_pParentDevice->FindChildOrder(this, &r.m_nListOrder, &r.m_nPlaceOrder);
        m_pParentDevice->FindChildPlaceState(this, &r.m_nPlaceWord, &r.m_fPlaceReal);
    }
}

void CGLElement::ApplyUndoState(const CElementUndoState& r)
{
    ReleaseKeptPlace();
    // The element owns its link records, so the present ones are freed before the lists are filled
    // from r.
    for (CLinkInfo* p : m_ConnectionList)
        delete p;
    for (CLinkInfo* p : m_IncomingConnectionList)
        delete p;
    CopyConnectionList(r.m_Connections, m_ConnectionList);
    NoteConnectionChange();
    CopyConnectionList(r.m_IncomingConnections, m_IncomingConnectionList);
    if (!m_ConnectionList.empty() || !m_IncomingConnectionList.empty())
        HearOfDeletionsAsConnected();
    m_TargetList = r.m_Targets;
    // With no m_pRarities and nothing saved there is nothing to put back. Once m_pRarities exists,
    // even an empty list must be written, or sources added since the save would remain.
    if (m_pRarities || !r.m_Sources.empty())
        SourceList() = r.m_Sources;
    if (m_pRarities || !r.m_NeighbourMap2.empty() || !r.m_NeighbourMap.empty())
    {
        NeighbourMap2() = r.m_NeighbourMap2;
        NeighbourMap() = r.m_NeighbourMap;
    }
    r.RestoreLinks(*this);
    r.RestoreSlotArray(*this);
    SetLock(r.m_bLock);
    r.RestoreFlags(*this);
    m_pParentDevice = r.m_pParentDevice;
    m_pAttachedTo = r.m_pAttachedTo;
    m_bAttached = r.m_bAttached;
    // Order and place state are restored only after a successful insertion, as they concern a
    // child the parent already has.
    if (m_pParentDevice && r.m_nPlaceStatus == 0 &&
        m_pParentDevice->InsertChildAt(this, r.m_nPlaceKind, r.m_nPlaceIndex))
    {
        m_pParentDevice->RestoreChildOrder(this, r.m_nListOrder, r.m_nPlaceOrder);
        m_pParentDevice->RestoreChildPlaceState(this, r.m_nPlaceWord, r.m_fPlaceReal);
    }
}

// The present state is saved before anything is overwritten, then handed to r. With the element in
// state B and A in r, the call leaves the element in A and r with B; a second call brings B back.
void CGLElement::RestoreUndoState(CElementUndoState& r)
{
    CElementUndoState now;
    now.Clear();
    SaveUndoState(now);
    ApplyUndoState(r);
    r.CopyFrom(now);
}

CElementChildList* CGLElement::CreateChildList()
{
    if (m_pUndoSubstitute == nullptr)
        m_pUndoSubstitute = new CElementChildList;
    return m_pUndoSubstitute;
}

void CGLElement::UpdateChildList(const CElementList& elements)
{
    CreateChildList()->Fill(*this, elements);
}

void CGLElement::DeleteChildList()
{
    delete m_pUndoSubstitute;
    m_pUndoSubstitute = nullptr;
    // The mask goes too: one left behind would write this element's links as none in later saves.
    m_nWriteMask = 0;
}

void CGLElement::PushUndo(CUndoCommand* pCommand)
{
    if (m_pUndoList == nullptr)
        m_pUndoList = new CUndoCommandList;
    m_pUndoList->push_back(pCommand);
    if (m_pDocument)
        m_pDocument->SetCommandEnabled(pCommand, 1);
}

void CGLElement::PushRedo(CUndoCommand* pCommand)
{
    if (m_pRedoList == nullptr)
        m_pRedoList = new CUndoCommandList;
    m_pRedoList->push_back(pCommand);
    if (m_pDocument)
        m_pDocument->SetCommandEnabled(pCommand, 0);
}

CUndoCommand* CGLElement::GetLastUndo()
{
    return m_pUndoList && !m_pUndoList->empty() ? m_pUndoList->back() : nullptr;
}

CUndoCommand* CGLElement::GetFirstUndo()
{
    return m_pUndoList && !m_pUndoList->empty() ? m_pUndoList->front() : nullptr;
}

CUndoCommand* CGLElement::GetLastRedo()
{
    return m_pRedoList && !m_pRedoList->empty() ? m_pRedoList->back() : nullptr;
}

// A list can exist and be empty, as after UndoLast has popped its single command, so the pointer
// alone does not answer.
bool CGLElement::HasUndoRecords()
{
    return (m_pUndoList && !m_pUndoList->empty()) || (m_pRedoList && !m_pRedoList->empty());
}

namespace
{
// Takes the first match off the list and leaves the command object alive; a missing list or an
// unknown command gives false.
bool EraseCommand(CUndoCommandList* pList, CUndoCommand* p)
{
    if (pList == nullptr)
        return false;
    auto it = std::find(pList->begin(), pList->end(), p);
    if (it == pList->end())
        return false;
    pList->erase(it);
    return true;
}
} // namespace

bool CGLElement::RemoveUndoCommand(CUndoCommand* pCommand)
{
    return EraseCommand(m_pUndoList, pCommand);
}

bool CGLElement::RemoveRedoCommand(CUndoCommand* pCommand)
{
    return EraseCommand(m_pRedoList, pCommand);
}

void CGLElement::RemoveUndoCommands(const CUndoCommandList& commands)
{
    for (CUndoCommand* p : commands)
        EraseCommand(m_pUndoList, p);
}

void CGLElement::RemoveRedoCommands(const CUndoCommandList& commands)
{
    for (CUndoCommand* p : commands)
        EraseCommand(m_pRedoList, p);
}

// The front is the oldest command. It leaves the list before the document deletes it, so the list
// holds no pointer to it by then.
int CGLElement::DropOldestRedo()
{
    if (m_pRedoList == nullptr || m_pRedoList->empty())
        return 0;
    CUndoCommand* p = m_pRedoList->front();
    m_pRedoList->erase(m_pRedoList->begin());
    return m_pDocument ? m_pDocument->DeleteUndoCommand(p) : 0;
}

int CGLElement::DropOldestUndo()
{
    if (m_pUndoList == nullptr || m_pUndoList->empty())
        return 0;
    CUndoCommand* p = m_pUndoList->front();
    m_pUndoList->erase(m_pUndoList->begin());
    return m_pDocument ? m_pDocument->DeleteUndoCommand(p) : 0;
}

// With A, B in the undo list and an empty redo list, the call leaves A in the first and B in the
// second, then runs the undo of B. The move comes first, so the result of RunUndo does not decide
// where the command ends up.
int CGLElement::UndoLast()
{
    CUndoCommand* p = GetLastUndo();
    if (p == nullptr)
        return 0;
    m_pUndoList->pop_back();
    PushRedo(p);
    return m_pDocument ? m_pDocument->RunUndo(p) : 0;
}

int CGLElement::RedoLast()
{
    CUndoCommand* p = GetLastRedo();
    if (p == nullptr)
        return 0;
    m_pRedoList->pop_back();
    PushUndo(p);
    return m_pDocument ? m_pDocument->RunRedo(p) : 0;
}

// The document deletes the commands and this method the list itself; clearing the pointer lets
// PushRedo start a new list.
void CGLElement::DeleteRedoList()
{
    if (m_pRedoList && m_pDocument)
        for (CUndoCommand* p : *m_pRedoList)
            m_pDocument->DeleteUndoCommand(p);
    delete m_pRedoList;
    m_pRedoList = nullptr;
}

void CGLElement::DeleteUndoList()
{
    if (m_pUndoList && m_pDocument)
        for (CUndoCommand* p : *m_pUndoList)
            m_pDocument->DeleteUndoCommand(p);
    delete m_pUndoList;
    m_pUndoList = nullptr;
}
