#include "elements/ElementDocServices.h"
#include "elements/GLElement.h"
#include "kernel/RunContext.h"

#include "platform/Safeguards.h"

namespace
{
// How the kernel's device messages and log texts reach an element and its document.
class CGLElementAccess : public CElementAccess
{
public:
    std::string GetName(const CGLElement* pElement) const override
    {
        return const_cast<CGLElement*>(pElement)->GetName();
    }
    std::string GetBarCode(const CGLElement* pElement) const override
    {
        return const_cast<CGLElement*>(pElement)->GetBarCode();
    }
    void SetSelected(CGLElement* pElement, int bSelected) const override
    {
        pElement->SetSelected(bSelected);
    }
    CRunContext* GetRunContext(const CGLElement* pElement) const override
    {
        // The document implements both interfaces; a test stand-in may implement only one.
        return dynamic_cast<CRunContext*>(pElement->GetDocServices());
    }
};

const CGLElementAccess g_Access;
} // namespace

void InstallElementAccess()
{
    SetElementAccess(&g_Access);
}
