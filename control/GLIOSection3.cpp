// The tiered storage system's IO section: the values its crane reads.
#include "control/GLIOSection3.h"

#include "platform/Safeguards.h"

IMPLEMENT_DYNAMIC(CGLIOSection3, CGLIOSection2)
