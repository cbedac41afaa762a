#pragma once

class CRuntimeRegistry;

// Registers the geometry layer's serializable classes.
void RegisterGeometryClasses(CRuntimeRegistry& reg);
