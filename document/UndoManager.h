#pragma once

#include "elements/GLElement.h"

#include <deque>
#include <unordered_set>

class CQoremuDoc;
class CUndoCommand;
class CUndoElements;

// The undo history of one document: the steps that can be undone, those that can be redone and
// the step being filled. Editing code reaches it only through the document's gated operations;
// nothing is recorded while the simulation runs.
class CUndoManager
{
public:
    explicit CUndoManager(CQoremuDoc* pDocument);
    virtual ~CUndoManager();
    CUndoManager(const CUndoManager&) = delete;
    CUndoManager& operator=(const CUndoManager&) = delete;

    void Reset();
    CUndoElements* BeginGroup();
    CUndoCommand* RecordCommand(CGLElement* pElement, int nKind);
    void CommitGroup();
    void CommitGroupIfIdle() { CommitGroup(); }
    void DiscardGroup();
    int RemoveCommand(CUndoCommand* pCommand);
    bool ContainsPending(CGLElement* pElement, int nKind);

    void RecordMoveStep(CGLElement* pElement);
    void RecordCreateStep(CGLElement* pElement);
    // One step of its own that creates each element, in the list's order; like the other
    // single steps it leaves the pending group alone.
    void RecordCreateStep(const CElementList& elements);
    void RecordGroupStep(CGLElement* pGroup);
    void RecordUngroupStep(CGLElement* pGroup);
    void RecordDisconnectStep(CGLElement* pA, CGLElement* pB);

    void AddCommand(CUndoElements* pStep);
    int Undo();
    int Redo();
    // Nothing is undone or redone while the simulation runs: the run moves and deletes what the
    // steps would give back.
    bool CanUndo() const { return !IsRunning() && !m_UndoList.empty(); }
    bool CanRedo() const { return !IsRunning() && !m_RedoList.empty(); }
    void Clear();
    void ClearRedo();
    void ClearUndo();
    void RemoveElementCommands(CGLElement* pElement);
    // An element reset for a run: the steps drop the commands of the loads it holds. A load out
    // of the model that only those commands kept is deleted at the next safe point
    // (DestroyOrphans), not inside the reset of its holder.
    int RemoveUndoReferences(CGLElement* pElement);
    // Deletes the loads the history let go of in a reset; the document calls it where no
    // element is in the middle of its own work (after a step's removals, when it clears the
    // history), and the manager's end does.
    void DestroyOrphans();
    // An element is being destroyed: its commands go, and no record keeps a pointer to it. Most
    // elements that go (a run's loads) go while the history holds nothing at all: asked here,
    // where it is asked, no call.
    void ForgetElement(CGLElement* pElement)
    {
        if (!m_Orphans.empty() || !m_KeptRemoved.empty() || !m_UndoList.empty() ||
            !m_RedoList.empty() || m_pPendingGroup != nullptr)
            ForgetHeldElement(pElement);
    }
    // The document took an element out of the model that records of the history name: the
    // history keeps it alive, and whatever kind the records are (a create step still to undo
    // names one that a device removed), it goes with the last of them. Put back, it is the
    // model's again.
    void KeepRemoved(const CGLElement* pElement) { m_KeptRemoved.insert(pElement); }
    void ReturnRemoved(const CGLElement* pElement)
    {
        if (!m_KeptRemoved.empty()) // asked for every load made
            m_KeptRemoved.erase(pElement);
    }
    bool IsKeptRemoved(const CGLElement* pElement) const
    {
        return m_KeptRemoved.count(pElement) != 0;
    }
    // Deletes a command wherever a step holds it; answers whether it owned its element.
    int DeleteCommand(CUndoCommand* pCommand);

    void SetMaxSteps(int n) { m_nMaxSteps = n; }
    int GetMaxSteps() const { return m_nMaxSteps; }
    const std::deque<CUndoElements*>& GetUndoList() const { return m_UndoList; }
    const std::deque<CUndoElements*>& GetRedoList() const { return m_RedoList; }
    CUndoElements* GetPendingGroup() const { return m_pPendingGroup; }

private:
    bool IsRunning() const;
    void ForgetHeldElement(CGLElement* pElement); // ForgetElement's work where anything is held
    // Takes every step of the list (last first), gathering the elements they alone kept.
    void DropSteps(std::deque<CUndoElements*>& steps, bool bRedo, CElementList& doomed);
    CUndoCommand* RecordDelete(CGLElement* pElement);
    // A worker that leaves with the element it works for takes what it holds along in the
    // same step, recorded, so that the undo gives it back to the worker.
    void TakeHeldAlong(CGLElement* pWorker);
    // A new single-command step that goes straight into the history.
    void RecordSingleStep(CUndoCommand* pCommand);

    std::deque<CUndoElements*> m_UndoList; // oldest first
    std::deque<CUndoElements*> m_RedoList;
    int m_nMaxSteps = 100; // 0 keeps none, a negative value sets no limit
    CQoremuDoc* m_pDocument = nullptr;
    CUndoElements* m_pPendingGroup = nullptr;
    std::unordered_set<const CGLElement*> m_KeptRemoved; // out of the model, kept for the history
    CElementList m_Orphans; // kept loads whose last command a reset dropped, to delete
};
