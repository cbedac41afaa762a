#pragma once

#include "elements/GLElement.h"

// An in/out section serving as a floor station of an elevator: it holds at most one load, tells
// the elevator how much room it has for a load, and takes the load the elevator brings. The
// section's own step, timers and hand-over onward belong to the section class; this declaration
// holds the load and the dwell time the elevators read and answers neutrally otherwise. It is
// not created by name until the section class fills it in.
class CGLIOSection : public CGLElement
{
    DECLARE_DYNAMIC(CGLIOSection)
public:
    // Room for the load: none while the section holds a load, else its length.
    virtual float GetOutputRoom(CGLElement* /*pRequester*/, CGLElement* /*pLoad*/)
    {
        return m_pHeldObject1 != nullptr ? 0.0f : m_fLength;
    }
    // Takes the load onto its place; false while it holds one.
    virtual int AcceptOutputLoad(CGLElement* pLoad)
    {
        if (pLoad == nullptr || m_pHeldObject1 != nullptr)
            return 0;
        m_pHeldObject1 = pLoad;
        pLoad->SetParentDevice(this);
        pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
        pLoad->SetPlacedDevice(0);
        m_fHoldingTime = 0.0f;
        return 1;
    }
    // Empties the place and the dwell time.
    virtual void ResetHolding()
    {
        m_pHeldObject1 = nullptr;
        m_fHoldingTime = 0.0f;
    }
    // Asked by a circulating lift: 0 while the section has a load waiting for the lift, else its
    // length. Loads reach this section only from a lift until the section class gives it an
    // inflow, so none waits.
    virtual float GetActionTime(CGLElement* /*pLift*/, CGLElement* /*pLoad*/) { return m_fLength; }
    CGLElement* GetHeldLoad() const { return m_pHeldObject1; }
    float GetHoldingTime() const { return m_fHoldingTime; }
    void SetHoldingTime(float f) { m_fHoldingTime = f; }
    // The section's processing time, the time a load stays before it may leave.
    float GetProcessTimeLength() const { return m_fCycleTime; }

protected:
    float m_fHoldingTime = 0.0f; // s the held load has stayed
};
