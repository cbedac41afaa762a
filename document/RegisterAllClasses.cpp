#include "platform/Object.h"

// Each folder registers its serializable classes in one explicit table; this is the one place
// that calls them all, in layer order.
void RegisterPlatformClasses(CRuntimeRegistry& reg);
void RegisterKernelClasses(CRuntimeRegistry& reg);
void RegisterGeometryClasses(CRuntimeRegistry& reg);
void RegisterElementClasses(CRuntimeRegistry& reg);
void RegisterKernelUtilClasses(CRuntimeRegistry& reg);
void RegisterDocumentClasses(CRuntimeRegistry& reg);

void RegisterAllClasses()
{
    CRuntimeRegistry& reg = CRuntimeRegistry::Global();
    RegisterPlatformClasses(reg);
    RegisterKernelClasses(reg);
    RegisterGeometryClasses(reg);
    RegisterElementClasses(reg);
    RegisterKernelUtilClasses(reg);
    RegisterDocumentClasses(reg);
}
