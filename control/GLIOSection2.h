#pragma once

#include "elements/GLElement.h"

#include <string>

// An input or output section that a stacker crane serves: the crane asks it for its direction
// (0 input, 1 output), its mode (2 automatic), its sort order and destination key, the load
// places it picks from, and hands retrievals over through its handshake. The section's own
// step, states and timers belong to the section class; this declaration holds the values the
// crane reads and answers the handshake neutrally.
class CGLIOSection2 : public CGLElement
{
    DECLARE_DYNAMIC(CGLIOSection2)
public:
    virtual int GetDirection() { return m_nDirection; }
    virtual void SetDirection(int n) { m_nDirection = n; }
    virtual int GetMode() { return m_nMode; }
    virtual void SetMode(int n) { m_nMode = n; }
    virtual int GetSortOrder() { return m_nSortOrder; }
    virtual void SetSortOrder(int n) { m_nSortOrder = n; }
    virtual std::string GetDestinationKey() { return m_strDestinationKey; }
    virtual void SetDestinationKey(const std::string& str) { m_strDestinationKey = str; }
    virtual int IsRetrievalPending() { return m_bRetrievalPending; }
    virtual void SetRetrievalPending(int b) { m_bRetrievalPending = b; }
    // The direction timer runs with the section's step, which the IO section class brings.
    virtual void StartDirectionTimer() {}
    // The automatic handshake answers with the section's states: until then no retrieval is
    // taken through it.
    virtual int CanTakeRetrieval(int* pReady)
    {
        if (pReady)
            *pReady = 0;
        return 0;
    }
    // Offset along the aisle of a load place for the serving crane, and its X; 0 until the IO
    // section class places its loads.
    virtual float GetPickOffset(int /*nPlace*/, double /*dLoadLength*/) { return 0.0f; }
    virtual float GetPickPositionX(int /*nPlace*/) { return m_fPositionX; }
    // The point of a load place in the reference frame: the section's own position.
    virtual void GetSectionWorldPoint(int /*nPlace*/, double* pX, double* pZ, double* pY)
    {
        *pX = m_fPositionX;
        *pZ = m_fPositionZ + m_fHeight;
        *pY = m_fPositionY;
    }

protected:
    int m_nDirection = 0;
    int m_nMode = 0;
    int m_nSortOrder = 0;
    int m_bRetrievalPending = 0;
    std::string m_strDestinationKey;
};
