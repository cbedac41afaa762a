#include "kernel/Random.h"
#include "platform/Object.h"

// The serializable classes of the kernel's utilities.
void RegisterKernelUtilClasses(CRuntimeRegistry& reg)
{
    reg.Add<CRandom>();
}
