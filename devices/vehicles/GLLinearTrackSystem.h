#pragma once

#include "elements/GLElement.h"

#include <string>

// A linear track system: rail shuttles on the levels of a block of rack rows carry loads
// between the rows and the in/out points of each level. A vertical buffer whose sections feed
// one asks it which of its levels is to receive a load; a shuttle (CGLLinearTrack, a child of
// the system) asks it for the rack and point bookkeeping of its jobs. The rack bookkeeping, the
// points and the system's step belong to the track-system class; this declaration answers that
// no level is chosen, no load is found and no place is free, so a shuttle's jobs wait.
class CGLLinearTrackSystem : public CGLElement
{
    DECLARE_DYNAMIC(CGLLinearTrackSystem)
public:
    // The level of the buffer's other side that is to take the load; -1 for none.
    virtual int AssignCellForReserver(CGLElement* /*pReserver*/, CGLElement* /*pLoad*/)
    {
        return -1;
    }

    // ---- Services of the shuttles (levels from 1) ----
    // A stored or shipping load by name; null when none.
    virtual CGLElement* FindPalletByName(const std::string& /*strName*/) { return nullptr; }
    // The load of that name waiting in the in/out point of the level.
    virtual CGLElement* FindLoadInPointSection(int /*nLevel*/, const std::string& /*strPoint*/,
                                               const std::string& /*strLoad*/)
    {
        return nullptr;
    }
    // A free cell for the load on the level: 1 with bank and bay, 0 when none.
    virtual int FindPlaceForLoad(CGLElement* /*pLoad*/, int /*nLevel*/, int* /*pBank*/,
                                 int* /*pBay*/)
    {
        return 0;
    }
    virtual int IsPointSectionLoaded(int /*nLevel*/, const std::string& /*strPoint*/) { return 0; }
    // Takes the front load of the point; null when it holds none.
    virtual CGLElement* TakeFromPointSection(int /*nLevel*/, const std::string& /*strPoint*/)
    {
        return nullptr;
    }
    // Takes a stored load out of its rack; null when it is not stored.
    virtual CGLElement* TakeFromRack(CGLElement* /*pLoad*/) { return nullptr; }
    // Rail position of a load in its cell.
    virtual float GetLoadOffset(CGLElement* /*pLoad*/, int /*nBank*/, int /*nBay*/, int /*nLevel*/)
    {
        return 0.0f;
    }
    // Rail position of the point and, through pSide, the rack side (1 or 2) it stands on.
    virtual float GetPointSectionPosition(int /*nLevel*/, const std::string& /*strPoint*/,
                                          int* pSide)
    {
        if (pSide != nullptr)
            *pSide = 1;
        return 0.0f;
    }
    virtual float GetPointRoom(CGLElement* /*pLoad*/, int /*nLevel*/,
                               const std::string& /*strPoint*/)
    {
        return 0.0f;
    }
    // 1 when the point took the load.
    virtual int PutToPointSection(CGLElement* /*pLoad*/, int /*nLevel*/,
                                  const std::string& /*strPoint*/)
    {
        return 0;
    }
    // 1 when the load was stored at its own cell.
    virtual int StoreInRack(CGLElement* /*pLoad*/) { return 0; }
    // Puts back into the racks the loads a shuttle of the level had taken for shipping.
    virtual void ReturnTakenPallets(int /*nLevel*/) {}
    // A shuttle with two platforms now serves the level: another shuttle of that level goes.
    virtual void RemoveDisplacedTrack(int /*nLevel*/, CGLElement* /*pTrack*/) {}
    // The level lost its second-platform shuttle.
    virtual void OnTrackModeChanged(int /*nLevel*/) {}
    // Whether a job may be handed back to that element: the system itself, and the shipping
    // controllers it works for.
    virtual int IsWorkPeer(CGLElement* pElement) { return pElement == this; }
};
