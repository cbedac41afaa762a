#include "control/Logic.h"
#include "workers/ParametersOfILM.h"
#include "document/QoremuDoc.h"
