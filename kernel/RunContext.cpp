/*
 * Holds the process-wide pointer through which kernel code reaches elements; it is borrowed and
 * never deleted here.
 */
#include "kernel/RunContext.h"

#include "platform/Safeguards.h"

namespace
{
const CElementAccess* g_pElementAccess = nullptr; // installed once at start-up
}

void SetElementAccess(const CElementAccess* pAccess)
{
    g_pElementAccess = pAccess;
}

const CElementAccess* GetElementAccess()
{
    return g_pElementAccess;
}
