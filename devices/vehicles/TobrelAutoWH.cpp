// The automatic-warehouse base: handing work back.
#include "devices/vehicles/TobrelAutoWH.h"

#include "elements/ElementDocServices.h"
#include "kernel/Message.h"

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CTobrelAutoWH, CGLElement, 2)

bool CTobrelAutoWH::IsShippingWork(const std::string& strCommand)
{
    return strCommand == "SHIP_PALLET" || strCommand == "SHIP_BYCODE" ||
           strCommand == "SHIPPING_FROM_RACK";
}

void CTobrelAutoWH::ReturnWorkToSender(CMessage*& pWork)
{
    CMessage* p = pWork;
    pWork = nullptr;
    if (p == nullptr)
        return;
    CGLElement* pSender =
        m_pDocument != nullptr ? m_pDocument->FindElementByName(p->GetSenderName()) : nullptr;
    // Only shipping work goes back, and only to another element of the model: the sender's own
    // command handling decides what becomes of it. The warehouse itself would only answer its
    // own work as an unknown command.
    if (pSender != nullptr && pSender != this && IsShippingWork(p->GetCommand()))
    {
        pSender->ExecuteCommand(p);
        return;
    }
    delete p;
}
