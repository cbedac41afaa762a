#pragma once

#include "customer/TobrelPallet.h"
#include "elements/GLElement.h"

#include <memory>

// The customer's worker as the controllers see it: whether it is powered and how many objects
// it has on hand. Declared least until the customer's worker is built.
class CTobrelMan : public CGLElement
{
    DECLARE_DYNAMIC(CTobrelMan)
public:
    // The objects the worker carries or is to handle.
    virtual int GetObjectCount() { return static_cast<int>(m_WorkList.size()); }
};

// The customer's record maker: turns a box or a pallet put into a customer cage into its record.
// Declared least until the customer's device set is built: it makes no record, so a customer
// cage takes nothing; the test stand-ins derive from it.
class CTobrelDummyMaker
{
public:
    virtual ~CTobrelDummyMaker() = default;
    // The record of the item (a customer box or pallet), or null when none can be made.
    virtual std::unique_ptr<CTobrelDummyPallet> MakeRecord(CGLElement& /*item*/) { return {}; }
    // Empties the table of named entries (every controller does so when it goes).
    virtual void ClearEntries() {}
};

// The program's one record maker. A replacement (a test's stand-in) stays the caller's; null puts
// the program's own back.
CTobrelDummyMaker& TobrelDummyMaker();
void SetTobrelDummyMaker(CTobrelDummyMaker* pMaker);
