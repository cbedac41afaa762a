#pragma once

#include "elements/GLElement.h"

#include <string>

class CMessage;

// An automatic warehouse as other devices see it: its stock can be read from a stock file, it
// reports how full it is and how many pieces of an item it can ship, and it hands work it cannot
// do back to the element that sent it. A warehouse without racks answers as an empty one that
// is full: nothing read, 100 percent, no pieces.
class CTobrelAutoWH : public CGLElement
{
    DECLARE_SERIAL(CTobrelAutoWH)
public:
    CTobrelAutoWH() = default;
    ~CTobrelAutoWH() override = default;

    // 1 when the file was read to its end. Nothing in a run asks for it yet: warehouses are
    // filled through their stores and the stock pallet manager, and the customer controllers
    // that would load one from a stock file keep only their settings.
    virtual int ReadStockFile(const std::string& /*strPath*/) { return 0; }
    virtual float GetFillPercent() { return 100.0f; }
    // The pieces of the pallet of the item the warehouse would ship for at least nLeast pieces;
    // 0 when it has none.
    virtual int GetStockCount(const std::string& /*strCode*/, int /*nLeast*/) { return 0; }
    // Hands shipping work ("SHIP_PALLET", "SHIP_BYCODE", "SHIPPING_FROM_RACK") back to the
    // element of the model that its sender names, which owns it from then on; any other message,
    // or one whose sender is no other element of the model, is deleted. The reference is emptied
    // either way.
    void ReturnWorkToSender(CMessage*& pWork);
    // Whether a command word is shipping work that goes back to its sender.
    static bool IsShippingWork(const std::string& strCommand);
};
