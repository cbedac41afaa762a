// The answers of the document's services that follow from the others.
#include "elements/ElementDocServices.h"

#include "platform/DateTime.h"

#include "platform/Safeguards.h"

bool CElementDocServices::IsTimeReached(const CDateTime& when) const
{
    return !(GetSimulationTime() < when);
}
