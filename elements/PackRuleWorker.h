#pragma once

class CGLElement;
class CObList;

// What the missing-pick and repacking procedures need of the worker that runs them; the worker
// element takes loads through its AddBox.
class CPackRuleWorker
{
public:
    virtual ~CPackRuleWorker() = default;
    // The rows of missing pieces (owned CStringArray rows), or none.
    virtual CObList*& MissingList() = 0;
    virtual CGLElement* GetCarriedLoad() = 0;
    // Takes a carrier of loose goods in hand: mode 1 as it is, mode 2 with its item containers.
    virtual int TakeCarrier(CGLElement* pLoad, int nMode) = 0;
    // Lets go of the load it carries (the load goes on elsewhere).
    virtual void ReleaseCarriedLoad(CGLElement* pLoad) = 0;
    // Called once the missing list is used up: completed with 1, then waiting with 0.
    virtual void SetCompletedState(int n) = 0;
    virtual void SetWaitingState(int n) = 0;
};
