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

    // 1 when the file was read to its end.
    virtual int ReadStockFile(const std::string& /*strPath*/) { return 0; }
    virtual float GetFillPercent() { return 100.0f; }
    // The pieces of the pallet of the item the warehouse would ship for at least nLeast pieces;
    // 0 when it has none.
    virtual int GetStockCount(const std::string& /*strCode*/, int /*nLeast*/) { return 0; }
    // Whether work may be handed back to that element: the warehouse itself and the elements
    // whose work it took (AddWorkPeer).
    int IsWorkPeer(CGLElement* pElement) const;
    // An element whose work the warehouse may hand back (a shipping controller); not saved.
    void AddWorkPeer(CGLElement* pElement);
    void OnElementDeleted(CGLElement* pGone) override;

    // Hands shipping work back to its sender when that is a peer (IsWorkPeer), else deletes it
    // (traced when the sender exists); the reference is emptied either way.
    void ReturnWorkToSender(CMessage*& pWork);

private:
    CElementList m_WorkPeers; // not saved
};
