// The crane's input and output section: the values its crane reads.
#include "control/GLIOSection2.h"

#include "platform/Safeguards.h"

IMPLEMENT_DYNAMIC(CGLIOSection2, CGLElement)
