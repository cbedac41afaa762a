#pragma once

class CRuntimeRegistry;

// Registers the load classes (boxes, pallets, part sources and sinks, the pallet-ID manager).
void RegisterLoadClasses(CRuntimeRegistry& reg);
