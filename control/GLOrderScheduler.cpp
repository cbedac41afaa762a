#include "control/GLOrderScheduler.h"

#include "elements/ElementDocServices.h"
#include "elements/ElementMenu.h"
#include "elements/NamedConnections.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <algorithm>

#include "platform/Safeguards.h"

IMPLEMENT_DYNAMIC(CGLOrderScheduler, CGLElement)

CGLOrderScheduler::STarget* CGLOrderScheduler::FindTarget(const CGLElement* pTarget)
{
    const auto it = std::find_if(m_Targets.begin(), m_Targets.end(),
                                 [pTarget](const STarget& t) { return t.pElement == pTarget; });
    return it != m_Targets.end() ? &*it : nullptr;
}

const std::vector<CGLOrderScheduler::SOrder>*
CGLOrderScheduler::GetOrders(const CGLElement* pTarget) const
{
    for (const STarget& t : m_Targets)
        if (t.pElement == pTarget)
            return &t.orders;
    return nullptr;
}

void CGLOrderScheduler::AddOrder(const std::string& strPath, const std::string& strTarget)
{
    if (!strTarget.empty() &&
        (m_pDocument == nullptr || m_pDocument->FindElementByName(strTarget) == nullptr))
    {
        ShowElementMessage(m_pDocument,
                           qtext::Format(LoadResourceString(480).c_str(), strTarget.c_str()));
        return;
    }
    CElementList connected;
    CollectConnectionTargets(this, ControlConnectName(1), connected);
    for (CGLElement* p : connected)
    {
        if (p == nullptr || p->m_strName.empty() ||
            (!strTarget.empty() && p->m_strName != strTarget))
            continue;
        STarget* pTarget = FindTarget(p);
        if (pTarget == nullptr)
        {
            m_Targets.push_back(STarget{p, {}, 0});
            pTarget = &m_Targets.back();
        }
        pTarget->orders.push_back(SOrder{strPath, ORDER_WAITING});
    }
}

int CGLOrderScheduler::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    for (std::size_t i = 0; i < m_Targets.size(); ++i)
    {
        STarget& target = m_Targets[i];
        if (target.nCurrent < target.orders.size() &&
            target.orders[target.nCurrent].nState == ORDER_WAITING)
            ReleaseOrder(target);
    }
    return 1;
}

void CGLOrderScheduler::ReleaseOrder(STarget& target)
{
    SOrder& order = target.orders[target.nCurrent];
    switch (target.pElement->GetBatchNo(order.strPath))
    {
    case 0:
        order.nState = ORDER_FAILED;
        break;
    case 1:
        order.nState = ORDER_STARTED;
        break;
    case -1:
        order.nState = ORDER_STARTED;
        AdvanceSchedule(target.pElement);
        break;
    default: // the device cannot take it yet: offered again at the next step
        break;
    }
}

void CGLOrderScheduler::AdvanceSchedule(CGLElement* pTarget)
{
    STarget* p = FindTarget(pTarget);
    if (p == nullptr || p->nCurrent >= p->orders.size())
        return;
    SOrder& order = p->orders[p->nCurrent];
    if (order.nState != ORDER_STARTED && order.nState != ORDER_FAILED)
        return;
    order.nState = ORDER_DONE;
    ++p->nCurrent;
}

int CGLOrderScheduler::ResetForRun()
{
    CGLElement::ResetForRun();
    m_Targets.clear();
    return 1;
}

void CGLOrderScheduler::OnElementDeleted(CGLElement* pGone)
{
    std::erase_if(m_Targets, [pGone](const STarget& t) { return t.pElement == pGone; });
    CGLElement::OnElementDeleted(pGone);
}
