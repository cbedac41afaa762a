/*
 * Lets the kernel layer work with elements it knows only by pointer, by forwarding each request to
 * the element's own method. The adapter holds no data, so one constant instance serves every
 * element. InstallElementAccess hands its address to the kernel, and requests made through that
 * hook need it to have run first.
 */
#include "elements/ElementDocServices.h"
#include "elements/GLElement.h"
#include "kernel/RunContext.h"
#include "platform/Archive.h"

#include "platform/Safeguards.h"

namespace
{
// How the kernel's device messages and log texts reach an element and its document.
class CGLElementAccess : public CElementAccess
{
public:
    std::string GetName(const CGLElement* pElement) const override
    {
        // The cast is needed because GetName is called here on an element received as const.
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
        CElementDocServices* pDocument = pElement->GetDocument();
        // Null comes back for an element without a document as well as for a document without a
        // run, so callers have to test for it.
        return pDocument != nullptr ? pDocument->GetRunContext() : nullptr;
    }
    int GetValue(CGLElement* pElement, const std::string& strName,
                 CMessageParam& param) const override
    {
        return pElement->GetValue(strName, param);
    }
    int GetPower(CGLElement* pElement) const override { return pElement->GetPower(); }
    CGLElement* GetParentDevice(CGLElement* pElement) const override
    {
        return pElement->GetParentDevice();
    }
    void OnTimerExpired(CGLElement* pElement, int nTimerId, double dGained) const override
    {
        pElement->OnTimerExpired(nTimerId, dGained);
    }
    void WriteElement(CArchive& ar, const CGLElement* pElement) const override
    {
        ar.WriteObject(pElement);
    }
    CGLElement* ReadElement(CArchive& ar) const override
    {
        // Starts as null so that the pointer has a defined value before the archive fills it.
        CGLElement* pElement = nullptr;
        ar >> pElement;
        return pElement;
    }
};

const CGLElementAccess g_Access;
} // namespace

void InstallElementAccess()
{
    SetElementAccess(&g_Access);
}
