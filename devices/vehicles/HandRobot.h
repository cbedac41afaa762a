#pragma once

#include "elements/GLElement.h"

// What every robot that carries one load in its hand (the element's first held object) shares:
// the held load's place for undo, forgetting it when it is deleted and leaving the document with
// it at a run reset. The state word is the robot's own; 0 is idle (ready) for every robot.
class CHandRobot : public CGLElement
{
public:
    // A robot deleted while the model stays open takes its held load out with it.
    ~CHandRobot() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    // The state and the time into the cycle go with the load in the hand.
    void FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal) override;
    void RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal) override;

    int GetState() const { return m_nState; }
    CGLElement* GetHeldLoad() const { return m_pHeldObject1; }
    float GetElapsed() const { return m_fSavedFloat; }

protected:
    // The state a load put back into the hand (undo) resumes in.
    virtual int GetCarryingState() const = 0;
    // Takes the held load out of the hand and the document.
    void DropHeldLoad();
    // Takes a load into the hand (carried in the robot's frame from now on) and enters nState.
    void HoldLoad(CGLElement* pLoad, int nState);
    // The element a picked load goes to by the destination mode, made the robot's next; none
    // is traced as a device error.
    CGLElement* LinkLoadDestination(CGLElement* pLoad, int nDestinationMode);
    // Traces a load handed to the robot, only when a trace writer wants arrival texts (as the
    // conveyors do): the step builds no text otherwise.
    void TraceArrival(CGLElement* pLoad);

    int m_nState = 0;
};
