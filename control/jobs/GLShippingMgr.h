#pragma once

#include "elements/GLElement.h"
#include "elements/ManagerNotices.h"

#include <cstdint>
#include <string>
#include <vector>

// Ties the document's ship schedule to the temporary-placement stations it names on
// "ControlConnect2": every step in which a shipment is due, the due shipments take free
// stations. A load reaching a sink the manager names on "ControlConnect1" books against its
// shipment; the shipment's station is freed when that completes the shipment.
class CGLKarioki;

class CGLShippingMgr : public CGLElement, public CShippingNoticeReceiver
{
    DECLARE_SERIAL(CGLShippingMgr)
public:
    enum : int
    {
        SHIPPING_MGR_VERSION = 2,
    };

    CGLShippingMgr();

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    CGLElement* Create() override { return nullptr; } // not duplicated
    int IsConcreteClass() override { return 1; }
    bool TakesSteps() override { return true; }
    int ResetForRun() override { return 1; } // the schedule lives in the document
    void ShowContextMenu() override;
    // The step: due shipments take the free stations.
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }

    virtual std::string FormatFloat(float fValue);
    virtual void WriteProfileDefaults(const std::string& strSection, const std::string& strFile);
    virtual void SyncProfileDefaults(const std::string& strSection, const std::string& strFile);

    void ReleaseShipmentStation(CGLElement* pSink, CGLElement* pLoad) override;
    // The berth (station) of the route's shipment; empty when it has none.
    std::string GetBerthOfRoute(const std::string& strRoute);
    void SetRecordVersion(int nVersion) { m_nRecordVersion = nVersion; }

private:
    void KeepStations();

    int m_nVersion = SHIPPING_MGR_VERSION;
    int m_nRecordVersion = SHIPPING_MGR_VERSION; // not stored
    // The stations on ControlConnect2 in connection order, kept until a link changes or one of
    // them is deleted.
    std::vector<CGLKarioki*> m_Stations;
    std::uint32_t m_nStationLinks = 0;
    bool m_bStationsKnown = false;
    std::vector<const std::string*> m_FreeStations; // scratch of the step: the free ones' names
};
