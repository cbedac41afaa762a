/*
 * Keeps a state's transitions in a growable array and moves a machine on by one input at a time.
 * SetTransition holds the table to one entry per input, and Fire looks the entry up, leaves the
 * state, runs the action and enters the next state. The owner must store what Fire returns, since
 * no current state is kept here.
 */
#include "kernel/StateNode.h"

#include "platform/Safeguards.h"

void CStateTransitionTable::Add(int nInput, CStateNode* pNext, StateAction pfnAction)
{
    // Capacity runs 0, 6, 12 and so on. Growing moves the entries, so a pointer from Find may not
    // outlive an Add.
    if (m_nCount == m_nCapacity)
    {
        auto pGrown = std::make_unique<Entry[]>(static_cast<std::size_t>(m_nCapacity + GROW_BY));
        for (int i = 0; i < m_nCount; ++i)
            pGrown[i] = m_pEntries[i];
        m_pEntries = std::move(pGrown);
        m_nCapacity += GROW_BY;
    }
    m_pEntries[m_nCount++] = Entry{nInput, pNext, pfnAction};
}

const CStateTransitionTable::Entry* CStateTransitionTable::Find(int nInput) const
{
    for (int i = 0; i < m_nCount; ++i)
        if (m_pEntries[i].nInput == nInput)
            return &m_pEntries[i];
    return nullptr;
}

CStateNode* CStateTransitionTable::Remove(int nInput)
{
    for (int i = 0; i < m_nCount; ++i)
    {
        if (m_pEntries[i].nInput != nInput)
            continue;
        CStateNode* pNext = m_pEntries[i].pNext;
        for (int j = i + 1; j < m_nCount; ++j)
            m_pEntries[j - 1] = m_pEntries[j];
        --m_nCount;
        return pNext;
    }
    return nullptr;
}

CStateNode* CStateNode::SetTransition(int nInput, CStateNode* pNext, StateAction pfnAction)
{
    // Find answers the first match, so an old entry left in front would hide the new one.
    CStateNode* pOld = m_Transitions.Remove(nInput);
    m_Transitions.Add(nInput, pNext, pfnAction);
    return pOld;
}

CStateNode* CStateNode::Fire(int nInput, void* pContext)
{
    m_nLastInput = nInput;
    const CStateTransitionTable::Entry* pEntry = m_Transitions.Find(nInput);
    if (!pEntry)
    {
        OnUnhandled(nInput, pContext);
        return this;
    }
    // Copied: the action may change this state's table.
    CStateTransitionTable::Entry entry = *pEntry;
    OnExit(pContext);
    if (entry.pfnAction)
        entry.pfnAction(this, pContext);
    // A redirect borrows only the other entry's next state; that entry's action is not run.
    // Without an entry for the new input the first transition stands.
    if (m_nLastInput != nInput)
    {
        if (const CStateTransitionTable::Entry* pRedirect = m_Transitions.Find(m_nLastInput))
            entry = *pRedirect;
    }
    if (entry.pNext) // a transition to no state leaves the owner without one, not a crash
        entry.pNext->OnEnter(pContext);
    return entry.pNext;
}
