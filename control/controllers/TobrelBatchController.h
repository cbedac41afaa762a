#pragma once

#include "control/controllers/TobrelController.h"

#include <string>

// The customer's batch controller, as the master and the sorting stations call it. Declared
// least until the customer's batch controller is built: it belongs to no group, holds no batch
// and answers 0; the tests derive stand-ins from it. Not registered.
class CTobrelBatchController : public CTobrelController
{
    DECLARE_DYNAMIC(CTobrelBatchController)
public:
    // ---- Called by the master ----
    virtual int GetGroupNumber() { return 0; }
    virtual void AssignBatch(const std::string& /*strBatch*/, int /*nStartSecond*/) {}
    virtual std::string GetCurrentBatch() { return {}; }
    virtual std::string GetAssignedBatch() { return {}; }
    virtual void Finish() {}
    virtual int GetOrderNumber() { return 0; }

    // ---- Called by a sorting station ----
    virtual void OnShooterComplete(CGLElement* /*pStation*/) {}
    virtual int GetPendingCount() { return 0; }
    virtual void SetPendingCount(int /*n*/) {}
    virtual std::string GetLatestDownstreamBatch() { return {}; }
    virtual std::string GetEarliestUpstreamBatch() { return {}; }
    virtual void CountDownStations() {}
};
