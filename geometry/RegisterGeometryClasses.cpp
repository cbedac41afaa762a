/*
 * Hands the registry three geometry classes, passed only as template arguments to Add.
 */
#include "geometry/RegisterGeometryClasses.h"

#include "geometry/Dib.h"
#include "geometry/LocalMatrixCalculator.h"
#include "geometry/Vect3f.h"

void RegisterGeometryClasses(CRuntimeRegistry& reg)
{
    reg.Add<CVect3f>();
    reg.Add<CLocalMatrixCalculator>();
    reg.Add<CDib>();
}
