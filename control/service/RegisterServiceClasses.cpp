// The passing gates and service devices, registered for creation by class name.
#include "control/service/RegisterServiceClasses.h"

#include "control/service/BuiltInCommand.h"
#include "control/service/GLBarcodeInfoConverter.h"
#include "control/service/GLDenpyouKanriMgr.h"
#include "control/service/GLPassingSwitch.h"
#include "control/service/GLPassingTerminal.h"
#include "control/service/GLPickupCheckDevice.h"
#include "control/service/GLPositionMover.h"
#include "control/service/GLRecipeManager.h"
#include "control/service/GLRoundRobinDeliveryDevice.h"
#include "control/service/GLTimerCounter.h"
#include "control/service/ServiceCommands.h"
#include "devices/storage/GLReservationAgent.h"
#include "platform/Object.h"

#include "platform/Safeguards.h"

// Fills the registry passed in and then registers the commands of the recipe manager and of the
// service devices, which take no registry. A new service class needs its line here before it can
// be created by name through this registry. The reservation agent is added here too, although its
// header lies with the storage devices.
void RegisterServiceClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLPassingTerminal>();
    reg.Add<CGLPassingSwitch>();
    reg.Add<CGLTimerCounter>();
    reg.Add<CGLPositionMover>();
    reg.Add<CGLRoundRobinDeliveryDevice>();
    reg.Add<CGLPickupCheckDevice>();
    reg.Add<CGLBarcodeInfoConverter>();
    reg.Add<CGLReservationAgent>();
    reg.Add<CBuiltInCommandData>();
    reg.Add<CBuiltInCommand>();
    reg.Add<CGLRecipeManager>();
    reg.Add<CGLDenpyouKanriMgr>();
    RegisterRecipeManagerCommands();
    RegisterServiceCommands();
}
