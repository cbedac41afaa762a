#include "control/Logic.h"

#include "document/QoremuDoc.h"
#include "workers/ParametersOfILM.h"
