// The linear track system as a vertical buffer sees it.
#include "devices/vehicles/GLLinearTrackSystem.h"

#include "platform/Safeguards.h"

IMPLEMENT_DYNAMIC(CGLLinearTrackSystem, CGLElement)
