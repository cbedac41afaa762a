// Registration of the transfer cars and the turntable with the runtime classes.
#include "devices/RegisterAllClasses.h"
#include "devices/cranes/GLElevator5.h"
#include "devices/cranes/GLHoistCrane.h"
#include "devices/cranes/GLTraverser.h"
#include "devices/cranes/GLTraverser2.h"
#include "devices/cranes/GLTurnTable.h"
#include "platform/ObList.h"

#include "platform/Safeguards.h"

void RegisterTransferCarClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLTraverser>();
    reg.Add<CGLTurnTable>();
    RegisterHoistCraneClasses(reg);
    reg.Add<CGLTraverser2>();
    reg.Add<CGLElevator5>();
}
