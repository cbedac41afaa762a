#pragma once

#include <vector>

struct CRuntimeClass;

// Every element class the program can make by name, in registration order (the classes are
// registered first): what the sweeps over all element classes walk.
std::vector<const CRuntimeClass*> RegisteredElementClasses();
