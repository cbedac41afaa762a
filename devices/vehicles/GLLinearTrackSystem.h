#pragma once

#include "elements/GLElement.h"

// A linear track system: cars on a straight track that carry loads between stations. A vertical
// buffer whose sections feed one asks it which of its levels is to receive a load. The system's
// cars, stations and step belong to the track-system class; this declaration answers that no
// level is chosen.
class CGLLinearTrackSystem : public CGLElement
{
    DECLARE_DYNAMIC(CGLLinearTrackSystem)
public:
    // The level of the buffer's other side that is to take the load; -1 for none.
    virtual int AssignCellForReserver(CGLElement* /*pReserver*/, CGLElement* /*pLoad*/)
    {
        return -1;
    }
};
