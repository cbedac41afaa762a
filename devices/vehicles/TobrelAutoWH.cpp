// The automatic-warehouse base: handing work back.
#include "devices/vehicles/TobrelAutoWH.h"

#include "elements/ElementDocServices.h"
#include "kernel/Message.h"

#include <algorithm>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CTobrelAutoWH, CGLElement, 2)

namespace
{
bool IsWorkCommand(const std::string& strCommand)
{
    return strCommand == "SHIP_PALLET" || strCommand == "SHIP_BYCODE" ||
           strCommand == "SHIPPING_FROM_RACK";
}
} // namespace

int CTobrelAutoWH::IsWorkPeer(CGLElement* pElement) const
{
    return pElement != nullptr &&
           (pElement == this ||
            std::find(m_WorkPeers.begin(), m_WorkPeers.end(), pElement) != m_WorkPeers.end());
}

void CTobrelAutoWH::AddWorkPeer(CGLElement* pElement)
{
    if (pElement != nullptr && IsWorkPeer(pElement) == 0)
        m_WorkPeers.push_back(pElement);
}

void CTobrelAutoWH::OnElementDeleted(CGLElement* pGone)
{
    std::erase(m_WorkPeers, pGone);
    CGLElement::OnElementDeleted(pGone);
}

void CTobrelAutoWH::ReturnWorkToSender(CMessage*& pWork)
{
    CMessage* p = pWork;
    pWork = nullptr;
    if (p == nullptr)
        return;
    CGLElement* pSender =
        m_pDocument != nullptr ? m_pDocument->FindElementByName(p->GetSenderName()) : nullptr;
    // Work goes back only to an element the warehouse works for, never to any element that a
    // message happens to name.
    if (pSender != nullptr && pSender != this && IsWorkCommand(p->GetCommand()) &&
        IsWorkPeer(pSender) != 0)
    {
        pSender->ExecuteCommand(p);
        return;
    }
    if (pSender != nullptr && pSender != this && m_pDocument != nullptr)
        m_pDocument->TraceEvent(" Work not returned to " + p->GetSenderName() + ". ", 1, 12, this);
    delete p;
}
