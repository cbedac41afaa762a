#pragma once

class CGLElement;

// Notices of arriving loads to the managers that watch a device. The managers live in a higher
// layer and answer through these interfaces; a device that no manager watches tells nobody.

// Shipping managers free the temporary-placement station of a load's shipment once the load
// reaches a sink they name under "ControlConnect1".
class CShippingNoticeReceiver
{
public:
    virtual ~CShippingNoticeReceiver() = default;
    virtual void ReleaseShipmentStation(CGLElement* pSink, CGLElement* pLoad) = 0;
};

// Delivery-slip managers count the loads put onto pallets held by a device they name under
// "ControlConnect1".
class CSlipNoticeReceiver
{
public:
    virtual ~CSlipNoticeReceiver() = default;
    virtual void CountLoad(CGLElement* pLoad) = 0;
};

// Every element that names the sink under "ControlConnect1" and is a shipping manager is told.
void NotifyShippingManagers(CGLElement* pSink, CGLElement* pLoad);
// Every element that names the device under "ControlConnect1" and is a slip manager is told; a
// null device tells nobody.
void NotifyDeliverySlipManagers(CGLElement* pDevice, CGLElement* pLoad);
