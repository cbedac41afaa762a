// The customer's worker and record maker as the controllers and the cage stations see them.
#include "customer/TobrelWorkers.h"

#include "customer/TobrelPallet.h"

#include "platform/Safeguards.h"

IMPLEMENT_DYNAMIC(CTobrelMan, CGLElement)

namespace
{
CTobrelDummyMaker* g_pDummyMaker = nullptr;
} // namespace

CTobrelDummyMaker& TobrelDummyMaker()
{
    static CTobrelDummyMaker s_maker;
    return g_pDummyMaker != nullptr ? *g_pDummyMaker : s_maker;
}

void SetTobrelDummyMaker(CTobrelDummyMaker* pMaker)
{
    g_pDummyMaker = pMaker;
}
