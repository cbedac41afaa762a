#pragma once

#include "workers/ParametersOfILM.h"
