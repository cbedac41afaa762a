// The passing gates and service devices, registered for creation by class name.
#include "control/service/RegisterServiceClasses.h"

#include "control/service/GLPassingSwitch.h"
#include "control/service/GLPassingTerminal.h"
#include "platform/Object.h"

#include "platform/Safeguards.h"

void RegisterServiceClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLPassingTerminal>();
    reg.Add<CGLPassingSwitch>();
}
