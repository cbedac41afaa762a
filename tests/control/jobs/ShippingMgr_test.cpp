#include "../../support/LoadedObjects.h"
#include "JobManagerTestKit.h"
#include "control/jobs/GLShippingMgr.h"
#include "data/DataRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/storage/GLKarioki.h"
#include "elements/ManagerNotices.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
class CClockDoc : public CQoremuDoc
{
public:
    CDateTime GetSimulationTime() const override { return m_Clock; }
    CDateTime m_Clock{CDateTime(2026, 1, 5, 9, 0, 0)};
};

// A shipping manager naming stations K1 and K2; K2 already holds a shipment.
struct SShippingLine
{
    CClockDoc doc;
    CGLShippingMgr* pManager = nullptr;
    CGLKarioki* pK1 = nullptr;
    CGLKarioki* pK2 = nullptr;
    CTrackInfoDB* pSchedule = nullptr;

    SShippingLine()
    {
        RegisterShippingMgrClasses(CRuntimeRegistry::Global());
        pManager = AddNamedElement<CGLShippingMgr>(doc, "SHIP");
        pK1 = AddNamedElement<CGLKarioki>(doc, "K1");
        pK2 = AddNamedElement<CGLKarioki>(doc, "K2");
        pK2->SetIndicatorText("BUSY");
        AddNamedConnectionPair("ControlConnect2", pManager, pK1);
        AddNamedConnectionPair("ControlConnect2", pManager, pK2);
        auto pDB = std::make_unique<CTrackInfoDB>();
        pSchedule = pDB.get();
        pSchedule->SetDocument(&doc);
        doc.GetRecord().m_pTrackInfoDB = std::move(pDB);
    }
    void AddShipment(const std::string& strRoute, const std::string& strBerth, int nHour)
    {
        auto* p = new CTrackScheduleData;
        p->m_strRoute = strRoute;
        p->m_strId = strRoute;
        p->m_strBerth = strBerth;
        p->m_ShipTime = CDateTime(2026, 1, 5, nHour, 0, 0);
        pSchedule->AddSchedule(p);
    }
};
} // namespace

TEST(CGLShippingMgr, DueShipmentsTakeFreeStationsInScheduleOrder)
{
    struct
    {
        const char* pszCase;
        std::vector<std::pair<std::string, std::string>> shipments; // route, own berth
        const char* pszK1;
        bool bStillDue;
    } const aCases[] = {
        {"two without berths, one free station", {{"R1", ""}, {"R2", ""}}, "R1", true},
        {"a named busy station waits", {{"R1", "K2"}, {"R2", ""}}, "R2", true},
        {"nothing due yet", {{"R9", ""}}, "", false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        SShippingLine line;
        for (const auto& [strRoute, strBerth] : c.shipments)
            line.AddShipment(strRoute, strBerth, strRoute == "R9" ? 10 : 8);
        EXPECT_EQ(line.pManager->TransferStep(0.1f, 0, nullptr), 1);
        EXPECT_EQ(line.pK1->HasIndicatorText(), *c.pszK1 != '\0');
        if (*c.pszK1 != '\0')
        {
            EXPECT_EQ(line.pManager->QueryBerth(c.pszK1), "K1");
        }
        EXPECT_EQ(line.pSchedule->HasDueSchedule(), c.bStillDue);
    }
}

TEST(CGLShippingMgr, OnlyWatchedSinksReleaseStations)
{
    SShippingLine line;
    line.AddShipment("R1", "", 8);
    line.pManager->TransferStep(0.1f, 0, nullptr);
    ASSERT_TRUE(line.pK1->HasIndicatorText());
    auto* pSink = AddNamedElement<CGLElement>(line.doc, "SINK");
    auto* pOther = AddNamedElement<CGLElement>(line.doc, "OTHER");
    auto* pLoad = AddNamedElement<CGLElement>(line.doc, "LOAD");
    AddNamedConnectionPair("ControlConnect1", line.pManager, pSink);
    NotifyShippingManagers(pOther, pLoad); // nobody watches it
    NotifyShippingManagers(pSink, pLoad);  // a load of no shipment books nothing
    EXPECT_TRUE(line.pK1->HasIndicatorText());
}

TEST(CGLShippingMgr, RecordKeepsItsVersionAndRefusesNewer)
{
    for (int nVersion : {1, 2, 3})
    {
        SCOPED_TRACE(nVersion);
        SShippingLine line;
        line.pManager->SetRecordVersion(nVersion);
        CArchive out;
        out.WriteObject(line.pManager);
        CArchive in(out.GetBuffer());
        if (nVersion > CGLShippingMgr::SHIPPING_MGR_VERSION)
        {
            EXPECT_THROW(in.ReadObject(RUNTIME_CLASS(CGLShippingMgr)), CArchiveException);
            LeaveLoadedToTest(in);
            continue;
        }
        std::unique_ptr<CObject> pCopy(in.ReadObject(RUNTIME_CLASS(CGLShippingMgr)));
        LeaveLoadedToTest(in, {pCopy.get()});
        EXPECT_NE(dynamic_cast<CGLShippingMgr*>(pCopy.get()), nullptr);
    }
}
