#pragma once

class CRuntimeRegistry;

// The shipping controller, the shooter and the shooter's home records, and the shooter's
// commands on the selected element (33764, 33765).
void RegisterShippingClasses(CRuntimeRegistry& reg);
