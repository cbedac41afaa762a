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
    // Every manager books on the document's one ship schedule: the first watcher books the load
    // and frees its station; a second one would book the same products again.
    bool bBooked = false;
    ForEachWatcher<CShippingNoticeReceiver>(pSink,
                                            [&](CShippingNoticeReceiver& r)
                                            {
                                                if (!bBooked)
                                                    r.ReleaseShipmentStation(pSink, pLoad);
                                                bBooked = true;
                                            });
}

void NotifyDeliverySlipManagers(CGLElement* pDevice, CGLElement* pLoad)
{
    ForEachWatcher<CSlipNoticeReceiver>(pDevice,
                                        [&](CSlipNoticeReceiver& r) { r.CountLoad(pLoad); });
}
