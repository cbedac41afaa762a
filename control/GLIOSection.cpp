// The elevators' floor station: the room and hand-over the elevators call.
#include "control/GLIOSection.h"

#include "platform/Safeguards.h"

IMPLEMENT_DYNAMIC(CGLIOSection, CGLElement)
