// Undo state and copy records of the element base.
#include "elements/ElementDocServices.h"
#include "elements/GLElement.h"

#include <algorithm>

#include "platform/Safeguards.h"

// An element's undo state holds its connection lists, neighbour maps, targets, sources, slots,
// lock, parent and place; these wait for the undo-state class CElementUndoState.
CElementUndoState* CGLElement::CreateUndoState()
{
    return nullptr;
}

void CGLElement::SaveUndoState(CElementUndoState& /*state*/)
{
}

void CGLElement::RestoreUndoState(const CElementUndoState& /*state*/)
{
}

// The substitute lists that write an element together with a set of others wait for the
// undo-substitute class CElementChildList.
CElementChildList* CGLElement::CreateChildList()
{
    return nullptr;
}

void CGLElement::UpdateChildList(const CElementList& /*elements*/)
{
}

void CGLElement::DeleteChildList()
{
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

bool CGLElement::HasUndoRecords()
{
    return (m_pUndoList && !m_pUndoList->empty()) || (m_pRedoList && !m_pRedoList->empty());
}

namespace
{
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

void CGLElement::UndoLast()
{
    CUndoCommand* p = GetLastUndo();
    if (p == nullptr)
        return;
    m_pUndoList->pop_back();
    PushRedo(p);
    if (m_pDocument)
        m_pDocument->RunUndo(p);
}

void CGLElement::RedoLast()
{
    CUndoCommand* p = GetLastRedo();
    if (p == nullptr)
        return;
    m_pRedoList->pop_back();
    PushUndo(p);
    if (m_pDocument)
        m_pDocument->RunRedo(p);
}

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
