#include "elements/ManagerNotices.h"

#include "elements/GLElement.h"
#include "elements/NamedConnections.h"

#include "platform/Safeguards.h"

namespace
{
template <class TReceiver, class FCall> void ForEachWatcher(CGLElement* pElement, FCall call)
{
    // Asked for every load a sink takes, which mostly has no incoming connections at all.
    if (pElement == nullptr || pElement->m_IncomingConnectionList.empty())
        return;
    const std::string& strName = ControlConnectName(1);
    for (CConnectionPos pos = FindIncomingConnection(pElement, strName); pos;)
        if (auto* pReceiver = dynamic_cast<TReceiver*>(GetNextConnection(strName, pos)))
            call(*pReceiver);
}
} // namespace

void NotifyShippingManagers(CGLElement* pSink, CGLElement* pLoad)
{
    ForEachWatcher<CShippingNoticeReceiver>(pSink, [&](CShippingNoticeReceiver& r)
                                            { r.ReleaseShipmentStation(pSink, pLoad); });
}

void NotifyDeliverySlipManagers(CGLElement* pDevice, CGLElement* pLoad)
{
    ForEachWatcher<CSlipNoticeReceiver>(pDevice,
                                        [&](CSlipNoticeReceiver& r) { r.CountLoad(pLoad); });
}
