#pragma once

#include "elements/GLElement.h"

// The turn order of the elements that ask a merge for room in its control mode. The head of the
// queue gets room; its announced load is the priority load, and when that load stands still for
// more than a given number of turn checks the head moves to the tail.
struct CMergeRequestQueue
{
    // Unless bDoNotQueue, appends the asker when not yet queued; the head's new load becomes the
    // priority load.
    void Register(CGLElement* pAsker, CGLElement* pLoad, int bDoNotQueue);
    // Whether the asker heads the queue after the stall check.
    bool IsTurn(CGLElement* pAsker, int nStallLimit);
    void Forget(CGLElement* pElement); // clears the priority load and drops the element
    void Clear();
    // The room granted to pAsker for pLoad when fRoom is free: the asker queues and gets the
    // room only in its turn; a query without a load gets none.
    float Grant(CGLElement* pAsker, CGLElement* pLoad, float fRoom, int nStallLimit);

    int m_nStallCounter = 0;
    CElementList m_Queue; // askers in turn order
    // The load the head last asked for. Held here rather than as a named link: every room query
    // reads it, and a link is found by its name. It is not saved; after a reopen the head's next
    // query names it again.
    CGLElement* m_pPriorityLoad = nullptr;
    double m_dPriorityLoadX = 0.0;
};
