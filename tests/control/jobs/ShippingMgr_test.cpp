#include "../../support/LoadedObjects.h"
#include "JobManagerTestKit.h"
#include "control/jobs/GLShippingMgr.h"
#include "data/DataRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/PartSink.h"
#include "devices/storage/GLKarioki.h"
#include "elements/ElementProperty.h"
#include "elements/GL3DText.h"
#include "elements/ManagerNotices.h"
#include "elements/TypeDefaults.h"
#include "platform/Archive.h"
#include "platform/KeyState.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <filesystem>
#include <fstream>
#include <functional>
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
    // Truck R1, due at 8:00 for two pieces of product A, read from a schedule file, and a
    // product master that knows A.
    void ReadTruckForTwoPiecesOfA()
    {
        m_strFolder = qpath::CreateTempFolder("shipping_mgr");
        const std::string strPath = m_strFolder + "/ships.xml";
        std::ofstream(strPath, std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ShipSchedule>\n"
               "<ShipData ID=\"S1\"><ShipTime>01/05/2026 08:00:00</ShipTime><Route>R1</Route>"
               "<ShipmentInfo><ProductData ProductID=\"A\" Quantity=\"2\"/></ShipmentInfo>"
               "</ShipData>\n</ShipSchedule>\n";
        ASSERT_TRUE(pSchedule->ReadShipScheduleFile(strPath, CDateTime(2026, 1, 5, 12, 0, 0)));
        auto pMaster = std::make_unique<CProductMasterDB>();
        pMaster->SetDocument(&doc);
        pMaster->AddProduct("A", new CProductMaster);
        doc.GetRecord().m_pProductMasterDB = std::move(pMaster);
    }
    ~SShippingLine()
    {
        if (!m_strFolder.empty())
            std::filesystem::remove_all(m_strFolder);
    }
    std::string m_strFolder;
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
            EXPECT_EQ(line.pManager->GetBerthOfRoute(c.pszK1), "K1");
        }
        EXPECT_EQ(line.pSchedule->HasDueSchedule(), c.bStillDue);
    }
}

// What happens to the stations between two steps counts from the next step: the stations are
// those linked then, in link order, by the names they have then, each name once. A first step
// with a truck waiting for K9 (not linked) walks the stations; then the model changes, two
// trucks without berths fall due, and the next step gives them out.
TEST(CGLShippingMgr, StationsLinkedOrDeletedBetweenStepsCountFromTheNextStep)
{
    struct SStations
    {
        SShippingLine& line;
        CGLKarioki* pK3;
        CGLKarioki* pK9 = nullptr;
    };
    struct
    {
        const char* pszCase;
        std::function<void(SStations&)> change;
        const char* pszR1;
        const char* pszR2;
        bool bK9Dispatched;
    } const aCases[] = {
        {"nothing changed", [](SStations&) {}, "K1", "K3", false},
        {"K1 deleted", [](SStations& s) { s.line.doc.RemoveElement(s.line.pK1, 1); }, "K3", "",
         false},
        {"K1 unlinked",
         [](SStations& s)
         { RemoveNamedConnectionPair("ControlConnect2", s.line.pManager, s.line.pK1); },
         "K3", "", false},
        {"K1 unlinked and linked again, now after K3",
         [](SStations& s)
         {
             RemoveNamedConnectionPair("ControlConnect2", s.line.pManager, s.line.pK1);
             AddNamedConnectionPair("ControlConnect2", s.line.pManager, s.line.pK1);
         },
         "K3", "K1", false},
        {"K1 renamed", [](SStations& s) { s.line.pK1->Rename("K0", 0); }, "K0", "K3", false},
        {"K3 given K1's name: one station", [](SStations& s) { s.pK3->Rename("K1", 0); }, "K1", "",
         false},
        {"K2 freed", [](SStations& s) { s.line.pK2->ClearIndicator(); }, "K1", "K2", false},
        {"K9 linked: the waiting truck takes it",
         [](SStations& s)
         {
             s.pK9 = AddNamedElement<CGLKarioki>(s.line.doc, "K9");
             AddNamedConnectionPair("ControlConnect2", s.line.pManager, s.pK9);
         },
         "K1", "K3", true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        SShippingLine line;
        SStations stations{line, AddNamedElement<CGLKarioki>(line.doc, "K3")};
        AddNamedConnectionPair("ControlConnect2", line.pManager, stations.pK3);
        line.AddShipment("R0", "K9", 7);
        EXPECT_EQ(line.pManager->TransferStep(0.1f, 0, nullptr), 1);
        ASSERT_TRUE(line.pSchedule->HasDueSchedule()) << "R0 waits for K9";
        c.change(stations);
        line.AddShipment("R1", "", 8);
        line.AddShipment("R2", "", 8);
        EXPECT_EQ(line.pManager->TransferStep(0.1f, 0, nullptr), 1);
        EXPECT_EQ(line.pManager->GetBerthOfRoute("R1"), c.pszR1);
        EXPECT_EQ(line.pManager->GetBerthOfRoute("R2"), c.pszR2);
        EXPECT_EQ(stations.pK9 != nullptr && stations.pK9->HasIndicatorText(), c.bK9Dispatched);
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

// A shipment due at 8:00 takes the free station K1 in the step; the station shows its lamp. A
// sink the manager names on ControlConnect1 takes the shipment's last carton: the station is
// freed and its lamp goes out. A sink nobody names frees nothing.
TEST(CGLShippingMgr, TheLastCartonAtAWatchedSinkFreesTheShipmentsStation)
{
    SShippingLine line;
    // A carton names the products the master knows: A is one of them.
    line.ReadTruckForTwoPiecesOfA();
    auto* pLamp = AddNamedElement<CGLElement>(line.doc, "LAMP");
    pLamp->SetVisible(0);
    AddNamedConnectionPair("ControlConnect2", line.pK1, pLamp);
    // Its text boards show the shipment's route; another element named there is no board.
    auto* pBoard = AddNamedElement<CGL3DText>(line.doc, "BOARD");
    pBoard->SetText("OLD");
    auto* pNoBoard = AddNamedElement<CGLElement>(line.doc, "NO_BOARD");
    pNoBoard->SetVisible(0);
    AddNamedConnectionPair("ControlConnect1", line.pK1, pNoBoard);
    AddNamedConnectionPair("ControlConnect1", line.pK1, pBoard);
    auto* pWatched = AddNamedElement<CGLPartSink>(line.doc, "SINK");
    auto* pOther = AddNamedElement<CGLPartSink>(line.doc, "OTHER_SINK");
    AddNamedConnectionPair("ControlConnect1", line.pManager, pWatched);

    EXPECT_EQ(line.pManager->TransferStep(0.1f, 0, nullptr), 1);
    ASSERT_EQ(line.pManager->GetBerthOfRoute("R1"), "K1");
    ASSERT_TRUE(line.pK1->HasIndicatorText());
    EXPECT_TRUE(pLamp->IsVisible());
    EXPECT_EQ(pBoard->GetText(), "R1");
    EXPECT_FALSE(pNoBoard->IsVisible());
    int nCarton = 0;
    auto carton = [&line, &nCarton](int nQuantity)
    {
        // A load of the model: the sink that takes it holds it, the model owns it.
        auto* p = AddNamedElement<CGLBoxOfCarton>(line.doc, "CARTON_" + std::to_string(++nCarton));
        p->SetProductCode("A");
        p->SetRoute("R1");
        p->SetQuantity(nQuantity);
        return p;
    };
    ASSERT_EQ(pOther->AddBox(carton(2)), 1);
    EXPECT_TRUE(line.pK1->HasIndicatorText()) << "a sink no manager names";
    ASSERT_EQ(pWatched->AddBox(carton(1)), 1);
    EXPECT_TRUE(line.pK1->HasIndicatorText()) << "one of the two still to come";
    ASSERT_EQ(pWatched->AddBox(carton(1)), 1);
    EXPECT_FALSE(line.pK1->HasIndicatorText());
    EXPECT_FALSE(pLamp->IsVisible());
    EXPECT_EQ(pBoard->GetText(), "        "); // eight blanks
    // A run reset puts the station's indicator out as well.
    line.pK1->SetIndicatorText("R2");
    ASSERT_EQ(pBoard->GetText(), "R2");
    line.pK1->ResetForRun();
    EXPECT_FALSE(line.pK1->HasIndicatorText());
    EXPECT_EQ(pBoard->GetText(), "        ");
    EXPECT_FALSE(pLamp->IsVisible());
}

TEST(CGLShippingMgr, TwoManagersWatchingOneSinkBookEachCartonOnce)
{
    // Both managers book on the document's one schedule: a truck of two pieces of A is complete
    // after two cartons of one piece, not after the first.
    SShippingLine line;
    line.ReadTruckForTwoPiecesOfA();
    auto* pSink = AddNamedElement<CGLPartSink>(line.doc, "SINK");
    auto* pSecond = AddNamedElement<CGLShippingMgr>(line.doc, "SHIP2");
    AddNamedConnectionPair("ControlConnect1", line.pManager, pSink);
    AddNamedConnectionPair("ControlConnect1", pSecond, pSink);
    ASSERT_EQ(line.pManager->TransferStep(0.1f, 0, nullptr), 1);
    ASSERT_TRUE(line.pK1->HasIndicatorText());
    for (int i = 1; i <= 2; ++i)
    {
        auto* p = AddNamedElement<CGLBoxOfCarton>(line.doc, "CARTON_" + std::to_string(i));
        p->SetProductCode("A");
        p->SetRoute("R1");
        p->SetQuantity(1);
        ASSERT_EQ(pSink->AddBox(p), 1);
        EXPECT_EQ(line.pK1->HasIndicatorText(), i == 1) << "after carton " << i;
    }
}

// Placed by its command: half a metre each way, dark red, the standard properties without the
// seven that mean nothing for it; a run reset answers done.
TEST(CGLShippingMgr, APlacedManagerHasItsDefaultsAndProperties)
{
    RegisterShippingMgrClasses(CRuntimeRegistry::Global());
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnCreationCommand(33760));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* p = dynamic_cast<CGLShippingMgr*>(doc.GetElements().front());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetName().rfind("SHIPPING_MGR_", 0), 0u);
    EXPECT_FLOAT_EQ(p->GetLength(), 0.5f);
    EXPECT_FLOAT_EQ(p->GetWidth(), 0.5f);
    EXPECT_FLOAT_EQ(p->GetHeight(), 0.5f);
    EXPECT_FLOAT_EQ(p->GetColor1R(), 0.7f);
    EXPECT_FLOAT_EQ(p->GetColor1G(), 0.1f);
    EXPECT_FLOAT_EQ(p->GetColor1B(), 0.1f);
    EXPECT_EQ(p->ResetForRun(), 1);
    CPropertyList list;
    p->GetStandardProperties(list);
    for (const char* psz : {"Visible", "Speed", "BarCode", "Form", "Color1", "Color2", "Color3"})
        EXPECT_EQ(list.Find(psz), -1) << psz;
    for (const char* psz : {"Dimention", "Position", "Rotate", "Power", "Lock"})
        EXPECT_NE(list.Find(psz), -1) << psz;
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

// A placed manager fills a new profile file with its size under "Shipping Mgr" and takes the
// size found there afterwards (an absent "-1" keeps its own); with Ctrl held it keeps its own.
TEST(CGLShippingMgr, ItsSizeComesFromTheShippingMgrSection)
{
    RegisterShippingMgrClasses(CRuntimeRegistry::Global());
    const std::string strDir = qpath::CreateTempFolder("shipping_mgr_profile");
    const std::string strFile = strDir + "/types.ini";
    FlushProfileCache();
    SetProfileFileName(strFile);
    CQoremuDoc doc;
    auto place = [&doc]
    {
        EXPECT_TRUE(doc.OnCreationCommand(33760));
        doc.ExecutePlacement();
        return dynamic_cast<CGLShippingMgr*>(doc.GetElements().back());
    };
    ASSERT_NE(place(), nullptr);
    for (const char* pszKey : {"Length", "Height", "Width"})
        EXPECT_EQ(GetProfileString(strFile, "Shipping Mgr", pszKey, ""), "0.500000") << pszKey;
    EXPECT_EQ(GetProfileString(strFile, "Shipping Mgr", "Color_1_Red", "none"), "none");
    WriteProfileString(strFile, "Shipping Mgr", "Length", "2.5");
    WriteProfileString(strFile, "Shipping Mgr", "Height", "-1");
    WriteProfileString(strFile, "Shipping Mgr", "Width", "0.75");
    const CGLShippingMgr* p = place();
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->GetLength(), 2.5f);
    EXPECT_FLOAT_EQ(p->GetHeight(), 0.5f);
    EXPECT_FLOAT_EQ(p->GetWidth(), 0.75f);
    const auto previous = SetCtrlKeyStateProvider([] { return true; });
    p = place();
    SetCtrlKeyStateProvider(previous);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->GetLength(), 0.5f);
    EXPECT_FLOAT_EQ(p->GetWidth(), 0.5f);
    SetProfileFileName({});
    FlushProfileCache();
    std::filesystem::remove_all(strDir);
}
