#pragma once

#include <string>

class CGLElement;

// What a conveyor asks of the things it carries beyond the element interface. The worker and
// load classes implement these.

// A walking worker that rides a conveyor to its end and steps off there.
class CConveyerRider
{
public:
    virtual ~CConveyerRider() = default;
    // The worker leaves the conveyor at the given world point (X, height Z, depth Y).
    virtual void StepOffConveyor(CGLElement* pConveyer, float x, float z, float y) = 0;
};

// A load that carries a product code: a carton its own, a folding container the first entry
// of its product list. Answers false when it has none to give.
class CProductCodeCarrier
{
public:
    virtual ~CProductCodeCarrier() = default;
    virtual bool GetProductCodeForConveyer(std::string& strCode) = 0;
};
