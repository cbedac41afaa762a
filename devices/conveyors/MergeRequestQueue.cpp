/*
 * Decides which of several elements asking a merge for room may go next. Grant is the path of a
 * query: it enters the asker through Register, then lets IsTurn judge the head, so a new head's
 * load replaces the old priority load before its movement is tested. The priority load, its last X
 * and the stall counter are shared by all askers.
 */
#include "devices/conveyors/MergeRequestQueue.h"

#include <algorithm>

#include "platform/Safeguards.h"

void CMergeRequestQueue::Register(CGLElement* pAsker, CGLElement* pLoad, int bDoNotQueue)
{
    if (pAsker == nullptr)
        return; // nobody to queue
    if (!bDoNotQueue && std::find(m_Queue.begin(), m_Queue.end(), pAsker) == m_Queue.end())
        m_Queue.push_back(pAsker);
    if (!m_Queue.empty() && m_Queue.front() == pAsker && m_pPriorityLoad != pLoad)
    {
        SetPriorityLoad(pLoad);
        m_dPriorityLoadX = pLoad ? pLoad->GetLocalX() : 0.0;
    }
}

bool CMergeRequestQueue::IsTurn(CGLElement* pAsker, int nStallLimit)
{
    if (m_Queue.empty())
        return false;
    // The counter counts checks by all askers, not time. With a limit of 2, the third check in a
    // row without movement turns A, B, C into B, C, A and restarts the count.
    if (m_pPriorityLoad && m_pPriorityLoad->GetLocalX() != m_dPriorityLoadX)
    {
        m_nStallCounter = 0;
        m_dPriorityLoadX = m_pPriorityLoad->GetLocalX();
    }
    else if (++m_nStallCounter > nStallLimit)
    {
        std::rotate(m_Queue.begin(), m_Queue.begin() + 1, m_Queue.end());
        m_nStallCounter = 0;
    }
    return m_Queue.front() == pAsker;
}

void CMergeRequestQueue::Forget(CGLElement* pElement)
{
    if (pElement == nullptr)
        return;
    // Cleared even when pElement is not the head; the head's next Register announces its load
    // again.
    SetPriorityLoad(nullptr);
    auto it = std::find(m_Queue.begin(), m_Queue.end(), pElement);
    if (it != m_Queue.end())
        m_Queue.erase(it);
}

void CMergeRequestQueue::Clear()
{
    SetPriorityLoad(nullptr);
    m_Queue.clear();
}

float CMergeRequestQueue::Grant(CGLElement* pAsker, CGLElement* pLoad, float fRoom, int nStallLimit)
{
    // An asker without a load joins the queue as well; it only finds no room.
    Register(pAsker, pLoad, 0);
    if (pLoad == nullptr || !(fRoom > 0.0f))
        return 0.0f;
    return IsTurn(pAsker, nStallLimit) ? fRoom : 0.0f;
}

void CMergeRequestQueue::HoldAsLink(CGLElement* pOwner, const char* pszKey)
{
    m_pOwner = pOwner;
    m_pszLinkKey = pszKey;
}

void CMergeRequestQueue::ReadLink()
{
    if (m_pOwner)
        m_pPriorityLoad = m_pOwner->RemoveLinkPair(m_pszLinkKey); // answers the linked element
}

void CMergeRequestQueue::SetPriorityLoad(CGLElement* pLoad)
{
    if (pLoad == m_pPriorityLoad)
        return;
    m_pPriorityLoad = pLoad;
    if (m_pOwner)
        m_pOwner->AddLinkPair(m_pszLinkKey, pLoad);
}
