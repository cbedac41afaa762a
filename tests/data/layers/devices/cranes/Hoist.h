#pragma once

#include "geometry/Solids.h"
