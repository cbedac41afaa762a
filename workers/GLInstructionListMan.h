#pragma once

#include "elements/GLElement.h"

#include <string>

// The instruction-list worker. Devices that halt a worker (a stock waiting for a report or for an
// empty pallet to leave) wake it through these two operations.
class CGLInstructionListMan : public CGLElement
{
public:
    // Ends the worker's current activity and makes it idle; 1.
    virtual int ReturnToIdle();
    // Wakes a worker halted for a report with the report's text; 1.
    virtual int ResumeFromReport(const std::string& strReport);
};
