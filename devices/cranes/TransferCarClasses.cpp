// Registration of the transfer cars and the turntable with the runtime classes.
#include "devices/cranes/GLHoistCrane.h"
#include "devices/cranes/GLTraverser.h"
#include "devices/cranes/GLTurnTable.h"
#include "platform/ObList.h"

#include "platform/Safeguards.h"

void RegisterTransferCarClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLTraverser>();
    reg.Add<CGLTurnTable>();
    RegisterHoistCraneClasses(reg);
}
