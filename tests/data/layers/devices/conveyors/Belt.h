#pragma once

#include "devices/conveyors/Step.h"
#include "devices/cranes/Hoist.h" // base class
#include "elements/GLElement.h"
