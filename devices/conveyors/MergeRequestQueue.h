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
    // Keeps the priority load also as pOwner's link of that key, so that it is saved with the
    // model; ReadLink takes it back after a read.
    void HoldAsLink(CGLElement* pOwner, const char* pszKey);
    void ReadLink();

    int m_nStallCounter = 0;
    CElementList m_Queue; // askers in turn order
    // The load the head last asked for. Every room query reads it, so it is read from here; the
    // owner's link (written only when the load changes) carries it through a save.
    CGLElement* m_pPriorityLoad = nullptr;
    double m_dPriorityLoadX = 0.0;

private:
    void SetPriorityLoad(CGLElement* pLoad);

    CGLElement* m_pOwner = nullptr;
    const char* m_pszLinkKey = nullptr;
};
