// The undo history of a document.
#include "document/UndoManager.h"

#include "document/QoremuDoc.h"
#include "document/UndoCommands.h"
#include "elements/ElementUndoState.h"
#include "elements/GLGroup.h"
#include "elements/NamedConnections.h"

#include <algorithm>

CUndoManager::CUndoManager(CQoremuDoc* pDocument) : m_pDocument(pDocument)
{
    Reset();
}

CUndoManager::~CUndoManager()
{
    delete m_pPendingGroup;
    m_pPendingGroup = nullptr;
    ClearRedo();
    ClearUndo();
    DestroyOrphans();
}

void CUndoManager::Reset()
{
    m_pPendingGroup = nullptr;
    m_nMaxSteps = 100;
}

bool CUndoManager::IsRunning() const
{
    return m_pDocument && m_pDocument->IsRunning();
}

CUndoElements* CUndoManager::BeginGroup()
{
    if (IsRunning())
        return nullptr;
    delete m_pPendingGroup;
    m_pPendingGroup = new CUndoElements;
    return m_pPendingGroup;
}

CUndoCommand* CUndoManager::RecordCommand(CGLElement* e, int nKind)
{
    if (m_pPendingGroup == nullptr || e == nullptr || IsRunning())
        return nullptr;
    CUndoCommand* p = nullptr;
    switch (nKind)
    {
    case UNDO_MOVE:
    case UNDO_PROPERTY:
    case UNDO_SIZE:
    case UNDO_STATUS:
        if (m_pPendingGroup->ContainsCommand(e, nKind))
            return nullptr;
        if (nKind == UNDO_MOVE)
            p = new CUndoElementMove(e);
        else if (nKind == UNDO_PROPERTY)
            p = new CUndoElementProperty(e);
        else if (nKind == UNDO_SIZE)
            p = new CUndoElementSizeProperty(e);
        else
            p = new CUndoElementStatusProperty(e);
        break;
    case UNDO_CREATE:
        p = new CUndoElementCreate(e);
        break;
    case UNDO_CONNECT:
        p = new CUndoElementConnect(e);
        break;
    case UNDO_DISCONNECT:
        p = new CUndoElementDisconnect(e);
        break;
    case UNDO_GROUP:
        p = new CUndoElementGroup(e);
        break;
    case UNDO_UNGROUP:
        p = new CUndoElementUngroup(e);
        break;
    case UNDO_DELETE:
        return RecordDelete(e);
    default:
        return nullptr;
    }
    e->PushUndo(p);
    m_pPendingGroup->AddCommand(p);
    return p;
}

CUndoCommand* CUndoManager::RecordDelete(CGLElement* e)
{
    if (auto* pGroup = dynamic_cast<CGLGroup*>(e); pGroup && pGroup->HasLockedMember())
    {
        pGroup->Dissolve();
        RecordCommand(e, UNDO_UNGROUP);
        return nullptr;
    }
    auto* pDelete = dynamic_cast<CUndoElementDelete*>(m_pPendingGroup->FindCommand(e, UNDO_DELETE));
    if (pDelete)
        pDelete->SetStateOnly(0);
    else
    {
        pDelete = new CUndoElementDelete(e);
        e->PushUndo(pDelete);
        m_pPendingGroup->AddCommand(pDelete);
    }
    CElementList references;
    pDelete->CollectReferences(references);
    // The members that hang on it and stay in the model hang on it again after the undo.
    for (CGLElement* q : e->GetWorkList())
        if (q != nullptr && q->GetAttachedTo() == e &&
            std::find(references.begin(), references.end(), q) == references.end())
            references.push_back(q);
    for (CGLElement* q : references)
    {
        if (m_pPendingGroup->ContainsCommand(q, UNDO_DELETE))
            continue;
        auto* pNeighbour = new CUndoElementDelete(q);
        // A worker linked to the element goes with it; any other neighbour only keeps its
        // relations so that the undo gives them back.
        const bool bGoesAlong = IsConnectedAs(e, q, "WorkerLink");
        if (!bGoesAlong)
            pNeighbour->SetStateOnly(1);
        q->PushUndo(pNeighbour);
        m_pPendingGroup->AddCommand(pNeighbour);
        if (bGoesAlong && m_pDocument && m_pDocument->IsInElementList(q))
        {
            TakeHeldAlong(q);
            m_pDocument->RemoveElement(q, 0);
        }
    }
    return pDelete;
}

void CUndoManager::TakeHeldAlong(CGLElement* q)
{
    // As if the user had deleted it with its selection: what it holds joins the selection's
    // end, each before what that holds, and leaves from the end, so that every load's record
    // still names the holder it goes back to.
    CElementList& selection = m_pDocument->GetSelectionList();
    const std::size_t nBefore = selection.size();
    q->DeleteHeldObjects();
    while (selection.size() > nBefore)
    {
        CGLElement* p = selection.back();
        RecordCommand(p, UNDO_DELETE);
        m_pDocument->RemoveElement(p, 0);
        if (selection.size() > nBefore && selection.back() == p)
            selection.pop_back(); // one outside the model leaves the selection too
    }
}

void CUndoManager::CommitGroup()
{
    if (IsRunning() || m_pPendingGroup == nullptr)
        return;
    CUndoElements* pStep = m_pPendingGroup;
    m_pPendingGroup = nullptr;
    pStep->DropUnchanged();
    if (pStep->IsEmpty())
        delete pStep;
    else
        AddCommand(pStep);
}

void CUndoManager::DiscardGroup()
{
    delete m_pPendingGroup;
    m_pPendingGroup = nullptr;
}

int CUndoManager::RemoveCommand(CUndoCommand* pCommand)
{
    return m_pPendingGroup ? m_pPendingGroup->RemoveCommand(pCommand) : 0;
}

bool CUndoManager::ContainsPending(CGLElement* pElement, int nKind)
{
    return m_pPendingGroup && m_pPendingGroup->ContainsCommand(pElement, nKind);
}

void CUndoManager::RecordSingleStep(CUndoCommand* pCommand)
{
    pCommand->GetElement()->PushUndo(pCommand);
    auto* pStep = new CUndoElements;
    pStep->AddCommand(pCommand);
    AddCommand(pStep);
}

void CUndoManager::RecordMoveStep(CGLElement* e)
{
    if (e && !IsRunning())
        RecordSingleStep(new CUndoElementMove(e));
}

void CUndoManager::RecordCreateStep(CGLElement* e)
{
    if (e && !IsRunning())
        RecordSingleStep(new CUndoElementCreate(e));
}

void CUndoManager::RecordCreateStep(const CElementList& elements)
{
    if (elements.empty() || IsRunning())
        return;
    auto* pStep = new CUndoElements;
    for (CGLElement* e : elements)
    {
        auto* pCommand = new CUndoElementCreate(e);
        e->PushUndo(pCommand);
        pStep->AddCommand(pCommand);
    }
    AddCommand(pStep);
}

void CUndoManager::RecordGroupStep(CGLElement* pGroup)
{
    if (pGroup == nullptr || IsRunning())
        return;
    RecordSingleStep(new CUndoElementGroup(pGroup));
    pGroup->SetSelected(0);
    pGroup->SetHighlight(0);
}

void CUndoManager::RecordUngroupStep(CGLElement* pGroup)
{
    if (pGroup == nullptr || IsRunning())
        return;
    RecordSingleStep(new CUndoElementUngroup(pGroup));
    pGroup->SetSelected(0);
    pGroup->SetHighlight(0);
}

void CUndoManager::RecordDisconnectStep(CGLElement* pA, CGLElement* pB)
{
    if (pA == nullptr || pB == nullptr || IsRunning())
        return;
    auto* pStep = new CUndoElements;
    for (CGLElement* e : {pA, pB})
    {
        auto* p = new CUndoElementDisconnect(e);
        e->PushUndo(p);
        pStep->AddCommand(p);
    }
    AddCommand(pStep);
}

void CUndoManager::AddCommand(CUndoElements* pStep)
{
    if (pStep == nullptr)
        return;
    // A step offered while the simulation runs is not kept: its commands leave the elements'
    // records with it.
    if (IsRunning())
    {
        delete pStep;
        return;
    }
    if (!m_RedoList.empty())
        ClearRedo();
    if (m_nMaxSteps == 0)
    {
        delete pStep;
        return;
    }
    if (m_nMaxSteps > 0 && m_UndoList.size() >= static_cast<std::size_t>(m_nMaxSteps))
    {
        CUndoElements* pOldest = m_UndoList.front();
        m_UndoList.pop_front();
        pOldest->OnDropUndo();
        delete pOldest;
    }
    m_UndoList.push_back(pStep);
}

int CUndoManager::Undo()
{
    if (m_pDocument)
        m_pDocument->ClearSelection();
    // A run that kept the history (one the batch run or the planning system started) does not
    // have elements put back or taken out under it: the steps wait for the run to stop.
    if (IsRunning() || m_UndoList.empty())
        return 0;
    CUndoElements* pStep = m_UndoList.back();
    m_UndoList.pop_back();
    const int nResult = pStep->Undo();
    if (nResult)
    {
        pStep->SetEnabled(0);
        m_RedoList.push_back(pStep);
        return nResult;
    }
    pStep->OnDropUndo();
    delete pStep;
    return 0;
}

int CUndoManager::Redo()
{
    if (m_pDocument)
        m_pDocument->ClearSelection();
    // A run that kept the history (one the batch run or the planning system started) does not
    // have elements put back or taken out under it: the steps wait for the run to stop.
    if (IsRunning() || m_RedoList.empty())
        return 0;
    CUndoElements* pStep = m_RedoList.back();
    m_RedoList.pop_back();
    const int nResult = pStep->Redo();
    if (nResult)
    {
        pStep->SetEnabled(1);
        m_UndoList.push_back(pStep);
        return nResult;
    }
    pStep->OnDropRedo();
    delete pStep;
    return 0;
}

void CUndoManager::Clear()
{
    DiscardGroup();
    // One batch: an element one step kept may hold one that another step kept.
    CElementList doomed;
    DropSteps(m_RedoList, true, doomed);
    DropSteps(m_UndoList, false, doomed);
    CUndoElements::DestroyDropped(doomed);
    DestroyOrphans();
}

void CUndoManager::ClearRedo()
{
    CElementList doomed;
    DropSteps(m_RedoList, true, doomed);
    CUndoElements::DestroyDropped(doomed);
}

void CUndoManager::ClearUndo()
{
    CElementList doomed;
    DropSteps(m_UndoList, false, doomed);
    CUndoElements::DestroyDropped(doomed);
}

void CUndoManager::DropSteps(std::deque<CUndoElements*>& steps, bool bRedo, CElementList& doomed)
{
    while (!steps.empty())
    {
        CUndoElements* p = steps.back();
        steps.pop_back();
        if (bRedo)
            p->OnDropRedo();
        else
            p->OnDropUndo();
        p->ReleaseCommands(doomed);
        delete p;
    }
}

namespace
{
template <class TDrop> void DropFromSteps(std::deque<CUndoElements*>& steps, TDrop drop)
{
    for (std::size_t i = 0; i < steps.size();)
    {
        CUndoElements* pStep = steps[i];
        drop(pStep);
        if (pStep->IsEmpty())
        {
            steps.erase(steps.begin() + static_cast<long>(i));
            delete pStep;
        }
        else
            ++i;
    }
}
} // namespace

void CUndoManager::RemoveElementCommands(CGLElement* e)
{
    auto drop = [e](CUndoElements* pStep) { pStep->RemoveElementCommands(e); };
    DropFromSteps(m_UndoList, drop);
    DropFromSteps(m_RedoList, drop);
    if (m_pPendingGroup)
        m_pPendingGroup->RemoveElementCommands(e);
}

int CUndoManager::RemoveUndoReferences(CGLElement* e)
{
    CElementList taken;
    auto drop = [e, &taken](CUndoElements* pStep) { pStep->RemoveLoadCommandsOf(e, &taken); };
    DropFromSteps(m_UndoList, drop);
    DropFromSteps(m_RedoList, drop);
    // A load taken out of the model lives on only for its commands: with the last of them gone
    // nothing would ever delete it.
    for (CGLElement* pLoad : taken)
        if (IsKeptRemoved(pLoad) && !pLoad->HasUndoRecords() &&
            std::find(m_Orphans.begin(), m_Orphans.end(), pLoad) == m_Orphans.end() &&
            !(m_pDocument && m_pDocument->IsInElementList(pLoad)))
            m_Orphans.push_back(pLoad);
    return 1;
}

void CUndoManager::DestroyOrphans()
{
    if (m_Orphans.empty())
        return;
    CElementList doomed;
    doomed.swap(m_Orphans);
    // One a later step named again, or that came back into the model, stays.
    std::erase_if(doomed,
                  [this](CGLElement* p)
                  {
                      return !IsKeptRemoved(p) || p->HasUndoRecords() ||
                             (m_pDocument && m_pDocument->IsInElementList(p));
                  });
    CUndoElements::DestroyDropped(doomed);
}

void CUndoManager::ForgetHeldElement(CGLElement* e)
{
    if (!m_Orphans.empty())
        std::erase(m_Orphans, e);
    if (m_KeptRemoved.empty() && m_UndoList.empty() && m_RedoList.empty() &&
        m_pPendingGroup == nullptr)
        return;
    m_KeptRemoved.erase(e);
    RemoveElementCommands(e);
    auto forget = [e](CUndoElements* pStep)
    {
        if (pStep == nullptr)
            return;
        for (CUndoCommand* p : pStep->GetCommands())
            if (auto* pState = dynamic_cast<CUndoStateCommand*>(p))
                pState->GetState().OnElementDeleted(e);
            else if (auto* pGroup = dynamic_cast<CUndoElementGroup*>(p))
                pGroup->ForgetParent(e);
    };
    for (CUndoElements* p : m_UndoList)
        forget(p);
    for (CUndoElements* p : m_RedoList)
        forget(p);
    forget(m_pPendingGroup);
}

int CUndoManager::DeleteCommand(CUndoCommand* pCommand)
{
    for (auto* pList : {&m_UndoList, &m_RedoList})
        for (CUndoElements* pStep : *pList)
            if (std::find(pStep->GetCommands().begin(), pStep->GetCommands().end(), pCommand) !=
                pStep->GetCommands().end())
            {
                const int bOwns = pCommand->OwnsElement() ? 1 : 0;
                pStep->RemoveCommand(pCommand);
                return bOwns;
            }
    return 0;
}
