#pragma once

#include "elements/GLElement.h"

#include <cstddef>
#include <string>
#include <vector>

// Hands order files to the devices connected to it as "ControlConnect1" (pallet sources, the
// task master, the shipping controller); each device works off its own orders one after the
// other. A device takes an order file through GetBatchNo (0 refused, 1 started, -1 started and
// finished at once) and, when it has finished the file, tells its schedulers through
// AdvanceSchedule, which makes its next order current. Orders are served as soon as they are
// added; start times come with the in-track schedule (CGLInTrack).
class CGLOrderScheduler : public CGLElement
{
    DECLARE_DYNAMIC(CGLOrderScheduler)
public:
    enum : int
    {
        ORDER_WAITING = 0,
        ORDER_STARTED = 1,
        ORDER_DONE = 2,
        ORDER_FAILED = 3,
    };
    struct SOrder
    {
        std::string strPath; // folder, "\" and file name
        int nState = ORDER_WAITING;
    };

    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    bool TakesSteps() override { return true; }
    int ResetForRun() override; // the schedule is emptied
    void OnElementDeleted(CGLElement* pGone) override;

    // Adds the order file for the connected device of that name, or a copy for every connected
    // device when the name is empty. A name no element of the model has is reported (480).
    virtual void AddOrder(const std::string& strPath, const std::string& strTarget);
    // The device finished its current order (started or refused): it is done and the device's
    // next order becomes current.
    virtual void AdvanceSchedule(CGLElement* pTarget);
    // The device's orders in the order they were added; null when it has none.
    const std::vector<SOrder>* GetOrders(const CGLElement* pTarget) const;

private:
    struct STarget
    {
        CGLElement* pElement = nullptr;
        std::vector<SOrder> orders;
        std::size_t nCurrent = 0;
    };
    STarget* FindTarget(const CGLElement* pTarget);
    void ReleaseOrder(STarget& target);

    std::vector<STarget> m_Targets;
};
