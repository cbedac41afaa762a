#include "elements/ElementViewServices.h"

#include "platform/Safeguards.h"

namespace
{
// Set once by the view layer at start-up; read while the views draw (user-interface thread).
PFN_ELEMENT_VIEW_SERVICES g_pfnResolver = nullptr;
} // namespace

void SetElementViewServicesResolver(PFN_ELEMENT_VIEW_SERVICES pfnResolver)
{
    g_pfnResolver = pfnResolver;
}

CElementViewServices* GetElementViewServices(CQoremuView* pView)
{
    if (pView == nullptr || g_pfnResolver == nullptr)
        return nullptr;
    return g_pfnResolver(pView);
}
