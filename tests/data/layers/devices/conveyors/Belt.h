#pragma once

#include "devices/conveyors/Step.h"
#include "elements/GLElement.h"
