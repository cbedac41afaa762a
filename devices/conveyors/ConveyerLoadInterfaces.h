#pragma once

#include <string>

class CGLElement;

// What a conveyor asks of the things it carries beyond the element interface. The worker
// classes implement it.

// A walking worker that rides a conveyor to its end and steps off there.
class CConveyerRider
{
public:
    virtual ~CConveyerRider() = default;
    // The worker leaves the conveyor at the given world point (X, height Z, depth Y).
    virtual void SetPositionAndActivate(CGLElement* pConveyer, float x, float z, float y) = 0;
};
