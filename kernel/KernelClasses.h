#pragma once

class CRuntimeRegistry;

// Registers the kernel's serializable classes.
void RegisterKernelClasses(CRuntimeRegistry& reg);
