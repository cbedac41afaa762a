#pragma once

class CGLElement;

// A walking worker that rides a conveyor to its end and steps off there (the workers'
// instruction-list element implements it).
class CConveyerRider
{
public:
    virtual ~CConveyerRider() = default;
    // The worker leaves the conveyor at the given world point (X, height Z, depth Y).
    virtual void StepOffConveyor(CGLElement* pConveyer, float x, float z, float y) = 0;
};
