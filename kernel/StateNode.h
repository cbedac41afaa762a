#pragma once

#include <cstddef>
#include <memory>

class CStateNode;

// The action of a transition: called with the state that fires and the caller's context.
using StateAction = void (*)(CStateNode* pState, void* pContext);

// The transitions of one state: a growable array of (input, next state, action) entries.
class CStateTransitionTable
{
public:
    struct Entry
    {
        int nInput;
        CStateNode* pNext; // not owned
        StateAction pfnAction;
    };

    CStateTransitionTable() = default;
    virtual ~CStateTransitionTable() = default;
    CStateTransitionTable(const CStateTransitionTable&) = delete;
    CStateTransitionTable& operator=(const CStateTransitionTable&) = delete;

    virtual void Add(int nInput, CStateNode* pNext, StateAction pfnAction);
    virtual const Entry* Find(int nInput) const;
    virtual CStateNode* Remove(int nInput); // next state of the removed entry, or null

    int GetCount() const { return m_nCount; }
    int GetCapacity() const { return m_nCapacity; }
    const Entry& GetAt(int i) const { return m_pEntries[i]; }

private:
    static constexpr int GROW_BY = 6;
    std::unique_ptr<Entry[]> m_pEntries;
    int m_nCount = 0;
    int m_nCapacity = 0;
};

// A state of a device's small state machine. The owner keeps the current state and replaces
// it by the result of Fire whenever it feeds the machine an input.
class CStateNode
{
public:
    CStateNode() = default;
    CStateNode(const CStateNode&) = delete;
    CStateNode& operator=(const CStateNode&) = delete;

    virtual void OnEnter(void* pContext) {}
    virtual void OnExit(void* pContext) {}
    virtual void OnUnhandled(int nInput, void* pContext) {}
    virtual ~CStateNode() = default;
    // Per-step work of machines that measure progress; the derived state gives it meaning.
    virtual double Execute(void* pOwner, double* pBudget, double dArg) { return 0.0; }
    virtual void Do(void* pContext) {}

    // Replaces any entry for the input; answers the next state of the replaced entry.
    CStateNode* SetTransition(int nInput, CStateNode* pNext, StateAction pfnAction = nullptr);
    // The state that is current after feeding the input (this state when it has no entry).
    CStateNode* Fire(int nInput, void* pContext = nullptr);

    const CStateTransitionTable& GetTransitions() const { return m_Transitions; }

    // The number an owner gives its states (it archives it itself); no meaning here.
    int m_nStateNumber = 0;
    // The input of the latest Fire; an action may change it to redirect the transition.
    int m_nLastInput = 0;

private:
    CStateTransitionTable m_Transitions;
};
