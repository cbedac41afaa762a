// The customer's batch controller as the master and the sorting stations see it.
#include "control/controllers/TobrelBatchController.h"

#include "platform/Safeguards.h"

IMPLEMENT_DYNAMIC(CTobrelBatchController, CGLElement)
