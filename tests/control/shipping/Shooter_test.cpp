#include "control/shipping/GLShooter.h"
#include "control/shipping/HomeNo.h"
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "tests/devices/conveyors/ConveyerTestKit.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/TelegramCarrier.h"
#include "tests/support/TestDocServices.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
// A carton with a content count per product.
class CProductBox : public CBASEWork
{
public:
    CProductBox(const std::string& strBarCode, const std::string& strBatch, int nP)
    {
        m_strBarCode = strBarCode;
        SetBatchID(strBatch);
        m_nP = nP;
    }
    int CountItems(const std::string& strKey, const std::string&) override
    {
        return strKey == "P" ? m_nP : 0;
    }
    int m_nP = 0;
};

std::string ReadFile(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    std::stringstream s;
    s << file.rdbuf();
    return s.str();
}

// Order file "F": its sorter section's SORTER_TABLE puts B1 and B2 in group (3, A) and B5 alone
// in group (5, X); PRODUCT_TABLE plans 2 P for B1 (two lines), 1 P for B2 and 1 P for B5.
class ShooterTables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto pOrders = std::make_unique<COrderFileDB>();
        const std::string strPath = qpath::CreateTempFolder("shooter") + "/order.xml";
        std::ofstream(strPath)
            << "<VemtoMind-DataFile><GeneralInfo Version=\"1\"/>"
               "<OrderFileInfo ID=\"F\" Purpose=\"Shipment\"/><SorterSection>"
               "<OrderInfo OrderMasterDevice=\"M\"/><OrderList ID=\"SORTER_TABLE\">"
               "<Order BarCode=\"B1\" Destination=\"3\" Option=\"A\"/>"
               "<Order BarCode=\"B2\" Destination=\"3\" Option=\"A\"/>"
               "<Order BarCode=\"B5\" Destination=\"5\" Option=\"X\"/>"
               "<Order BarCode=\"B5\" Destination=\"6\" Option=\"X\"/>"
               "</OrderList><OrderList ID=\"PRODUCT_TABLE\">"
               "<Order BarCode=\"B1\" ProductID=\"P\" Quantity=\"1\"/>"
               "<Order BarCode=\"B1\" ProductID=\"P\" Quantity=\"1\"/>"
               "<Order BarCode=\"B2\" ProductID=\"P\" Quantity=\"1\"/>"
               "<Order BarCode=\"B5\" ProductID=\"P\" Quantity=\"1\"/>"
               "</OrderList></SorterSection></VemtoMind-DataFile>";
        ASSERT_TRUE(pOrders->ReadOrderFile(strPath));
        m_strKey = strPath;
        m_pOrders = pOrders.get();
        m_doc.GetRecord().m_pOrderFileDB = std::move(pOrders);
        m_shooter.m_pDocument = &m_doc;
        m_shooter.SetNextDevice(&m_sink);
    }

    CQoremuDoc m_doc;
    CGLShooter m_shooter;
    CTestSink m_sink;
    std::string m_strKey;
    COrderFileDB* m_pOrders = nullptr; // the document's
};
} // namespace

// Command 33157 places a shooter named "SORTER_..." that knows it was placed, with its own look
// (0.3 by 0.2 by 0.3, red and green 0.6, blue 0.1) and 39 home records.
TEST(CGLShooter, TheCreationCommandPlacesAShooterThatKnowsItWasPlaced)
{
    CScopedMessageRecorder messages;
    const std::string strProfile = GetProfileFileName();
    SetProfileFileName(""); // no type defaults: the shooter keeps its own look
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnCreationCommand(33157));
    doc.ExecutePlacement();
    SetProfileFileName(strProfile);
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* pShooter = dynamic_cast<CGLShooter*>(doc.GetElements().front());
    ASSERT_NE(pShooter, nullptr);
    EXPECT_EQ(pShooter->GetName().rfind("SORTER_", 0), 0u);
    EXPECT_EQ(pShooter->IsPlaced(), 1);
    EXPECT_FLOAT_EQ(pShooter->m_fLength, 0.3f);
    EXPECT_FLOAT_EQ(pShooter->m_fHeight, 0.2f);
    EXPECT_FLOAT_EQ(pShooter->m_fWidth, 0.3f);
    EXPECT_FLOAT_EQ(pShooter->m_fColor1G, 0.6f);
    EXPECT_FLOAT_EQ(pShooter->m_fColor1B, 0.1f);
    EXPECT_EQ(pShooter->GetHomes().size(), 39u);
    EXPECT_EQ(CGLShooter().IsPlaced(), 0); // made from its class alone: not placed
}

// A load passing the shooter carries its chute as a branch code with a "1" at the chute's
// position, for chutes 1 to 29; any other chute, or a barcode without a row, gives "0".
TEST(CGLShooter, BranchCodeMarksTheChutePosition)
{
    struct
    {
        const char* pszChute;
        std::string strCode;
    } const aCases[] = {
        {"1", "1"},    {"5", "00001"}, {"29", std::string(28, '0') + "1"}, {"30", "0"}, {"0", "0"},
        {"9999", "0"}, {"-3", "0"},
    };
    std::string strRows;
    for (const auto& c : aCases)
        strRows += std::string("<Order BarCode=\"C") + c.pszChute + "\" Destination=\"" +
                   c.pszChute + "\" Option=\"K\"/>";
    auto pOrders = std::make_unique<COrderFileDB>();
    const std::string strPath = qpath::CreateTempFolder("shooter") + "/chutes.xml";
    std::ofstream(strPath) << "<VemtoMind-DataFile><GeneralInfo Version=\"1\"/>"
                              "<OrderFileInfo ID=\"F\" Purpose=\"Shipment\"/><SorterSection>"
                              "<OrderInfo OrderMasterDevice=\"M\"/><OrderList ID=\"SORTER_TABLE\">"
                           << strRows << "</OrderList></SorterSection></VemtoMind-DataFile>";
    ASSERT_TRUE(pOrders->ReadOrderFile(strPath));
    CQoremuDoc doc;
    doc.GetRecord().m_pOrderFileDB = std::move(pOrders);
    CGLShooter shooter;
    CTestSink sink;
    shooter.m_pDocument = &doc;
    shooter.SetNextDevice(&sink);
    ASSERT_EQ(shooter.GetBatchNo(strPath), -1);
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszChute);
        CProductBox box(std::string("C") + c.pszChute, "F", 1);
        ASSERT_EQ(shooter.AddBox(&box), 1);
        EXPECT_EQ(box.GetBranchCode(), c.strCode);
        EXPECT_EQ(box.GetShiwakeCode(), "K");
        box.m_pParentDevice = nullptr;
    }
}

TEST_F(ShooterTables, CodesLoadsAndMarksTheLoadThatCompletesItsGroup)
{
    CScopedMessageRecorder messages;
    EXPECT_EQ(m_shooter.GetBatchNo(m_strKey), -1);
    // B5 listed again with another chute: box 506, the first row stays.
    EXPECT_TRUE(messages.Contains("B5"));
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_EQ(messages.GetMessages()[0].m_strText, "同一条形码(B5)不能设定相同的滑梯口、分配站。");

    struct
    {
        const char* pszBarCode;
        const char* pszBatch;
        int nP;
        const char* pszBranch;
        const char* pszShiwake;
        int bMark;
    } const aLoads[] = {
        {"B1", "F", 1, "001", "A", 0},  // half of B1
        {"B2", "F", 1, "001", "A", 0},  // B2 done, B1 still open in (3, A)
        {"B1", "F", 1, "001", "A", 1},  // completes (3, A)
        {"B5", "", 1, "00001", "X", 0}, // empty batch: coded from F's table, counted nowhere
        {"B5", "F", 1, "00001", "X", 1}, {"B9", "F", 1, "0", "9999", 0}, // no row
        {"B1", "G", 1, "0", "9999", 0},                                  // no table for G
    };
    std::vector<std::unique_ptr<CProductBox>> boxes;
    for (const auto& c : aLoads)
    {
        SCOPED_TRACE(c.pszBarCode);
        boxes.push_back(std::make_unique<CProductBox>(c.pszBarCode, c.pszBatch, c.nP));
        EXPECT_EQ(m_shooter.AddBox(boxes.back().get()), 1);
        EXPECT_EQ(boxes.back()->GetBranchCode(), c.pszBranch);
        EXPECT_EQ(boxes.back()->GetShiwakeCode(), c.pszShiwake);
        EXPECT_EQ(boxes.back()->IsLoadMark2(), c.bMark);
    }
    EXPECT_EQ(m_sink.m_Arrived.size(), std::size(aLoads));

    // An order file nobody loaded changes nothing and answers 0.
    EXPECT_EQ(m_shooter.GetBatchNo("NO_SUCH_FILE"), 0);
    EXPECT_EQ(m_shooter.GetSorterTable().GetCount(), 1u);
    // The run reset empties the tables and rebuilds 39 homes.
    m_shooter.ResetForRun();
    EXPECT_TRUE(m_shooter.GetSorterTable().IsEmpty());
    EXPECT_EQ(m_shooter.GetHomes().size(), 39u);
    for (auto& p : boxes)
        p->m_pParentDevice = nullptr;
}

TEST_F(ShooterTables, ARefusedLoadIsCountedOnlyWhenItIsTaken)
{
    m_shooter.GetBatchNo(m_strKey);
    CProductBox box("B5", "F", 1);
    m_sink.m_bAccept = false;
    EXPECT_EQ(m_shooter.AddBox(&box), 0);
    EXPECT_EQ(box.IsLoadMark2(), 0);
    EXPECT_EQ(m_shooter.AddBox(&box), 0);
    m_sink.m_bAccept = true;
    EXPECT_EQ(m_shooter.AddBox(&box), 1);
    EXPECT_EQ(box.IsLoadMark2(), 1); // its group (5, X) was still whole
    box.m_pParentDevice = nullptr;

    // A further B5 once the group has ended: refused and offered again, it ends nothing anew.
    CProductBox again("B5", "F", 1);
    m_sink.m_bAccept = false;
    EXPECT_EQ(m_shooter.AddBox(&again), 0);
    m_sink.m_bAccept = true;
    EXPECT_EQ(m_shooter.AddBox(&again), 1);
    EXPECT_EQ(again.IsLoadMark2(), 0);
    again.m_pParentDevice = nullptr;

    // No next device: refused before anything is counted.
    CGLShooter alone;
    EXPECT_EQ(alone.AddBox(&box), 0);
}

// A model saved while a barcode is half counted reopens with its counts and groups: the copy and
// the unsaved model go on alike, and the load that completes the group is marked in both.
TEST_F(ShooterTables, AModelSavedMidOrderGoesOnCountingInTheReopenedCopy)
{
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    auto* pShooter = new CGLShooter;
    pShooter->m_strName = "SORTER_00001";
    pShooter->SetDocument(&m_doc);
    m_doc.AddElement(pShooter, true);
    ASSERT_EQ(pShooter->GetBatchNo(m_strKey), -1);
    CProductBox first("B1", "F", 1);
    pShooter->SetNextDevice(&m_sink);
    ASSERT_EQ(pShooter->AddBox(&first), 1);
    EXPECT_EQ(first.IsLoadMark2(), 0);

    CArchive out;
    m_doc.WriteModel(out);
    CQoremuDoc copy;
    CArchive in(out.GetBuffer());
    std::string strError;
    ASSERT_TRUE(copy.ReadModel(in, &strError)) << strError;
    CGLShooter* pCopy = nullptr;
    for (CGLElement* p : copy.GetElements())
        if (auto* pFound = dynamic_cast<CGLShooter*>(p))
            pCopy = pFound;
    ASSERT_NE(pCopy, nullptr);

    for (CGLShooter* pAt : {pShooter, pCopy})
    {
        SCOPED_TRACE(pAt == pCopy ? "reopened" : "unsaved");
        CTestSink sink;
        pAt->SetNextDevice(&sink);
        // B1's second P completes B1, but B2 still holds group (3, A) open; B2 then ends it.
        CProductBox rest("B1", "F", 1);
        CProductBox other("B2", "F", 1);
        EXPECT_EQ(pAt->AddBox(&rest), 1);
        EXPECT_EQ(rest.IsLoadMark2(), 0);
        EXPECT_EQ(pAt->AddBox(&other), 1);
        EXPECT_EQ(other.GetBranchCode(), "001");
        EXPECT_EQ(other.GetShiwakeCode(), "A");
        EXPECT_EQ(other.IsLoadMark2(), 1);
        rest.m_pParentDevice = nullptr;
        other.m_pParentDevice = nullptr;
        pAt->SetNextDevice(nullptr);
    }
    first.m_pParentDevice = nullptr;
}

// A second order file adds its own tables beside the first one's; a load with no BatchID takes
// the first table that holds its barcode, one with a BatchID its own order's row. A SORTER_TABLE
// line repeated unchanged is no conflict and puts its barcode into the group only once.
TEST_F(ShooterTables, OrderFilesAddTablesAndAnUnchangedRepeatIsNoConflict)
{
    const std::string strPath = qpath::CreateTempFolder("shooter") + "/order2.xml";
    std::ofstream(strPath) << "<VemtoMind-DataFile><GeneralInfo Version=\"1\"/>"
                              "<OrderFileInfo ID=\"G\" Purpose=\"Shipment\"/><SorterSection>"
                              "<OrderInfo OrderMasterDevice=\"M\"/><OrderList ID=\"SORTER_TABLE\">"
                              "<Order BarCode=\"B1\" Destination=\"7\" Option=\"Z\"/>"
                              "<Order BarCode=\"B1\" Destination=\"7\" Option=\"Z\"/>"
                              "</OrderList><OrderList ID=\"PRODUCT_TABLE\">"
                              "<Order BarCode=\"B1\" ProductID=\"P\" Quantity=\"1\"/>"
                              "</OrderList></SorterSection></VemtoMind-DataFile>";
    ASSERT_TRUE(m_pOrders->ReadOrderFile(strPath));
    CScopedMessageRecorder messages;
    ASSERT_EQ(m_shooter.GetBatchNo(m_strKey), -1);
    messages.Clear();
    ASSERT_EQ(m_shooter.GetBatchNo(strPath), -1);
    EXPECT_EQ(messages.GetCount(), 0u);
    EXPECT_EQ(m_shooter.GetSorterTable().GetCount(), 2u);

    struct
    {
        const char* pszBatch;
        const char* pszBranch;
        const char* pszShiwake;
        int bMark;
    } const aLoads[] = {
        {"", "001", "A", 0},      // F was loaded first
        {"G", "0000001", "Z", 1}, // G's only barcode of (7, Z), listed twice, ends the group
        {"F", "001", "A", 0},     // F's B1 counts on its own
    };
    std::vector<std::unique_ptr<CProductBox>> boxes;
    for (const auto& c : aLoads)
    {
        SCOPED_TRACE(c.pszBatch);
        boxes.push_back(std::make_unique<CProductBox>("B1", c.pszBatch, 1));
        EXPECT_EQ(m_shooter.AddBox(boxes.back().get()), 1);
        EXPECT_EQ(boxes.back()->GetBranchCode(), c.pszBranch);
        EXPECT_EQ(boxes.back()->GetShiwakeCode(), c.pszShiwake);
        EXPECT_EQ(boxes.back()->IsLoadMark2(), c.bMark);
    }
    for (auto& p : boxes)
        p->m_pParentDevice = nullptr;
}

// The shooter's properties and pages are the element's without the second and third colours, then
// BarCode, DestinationElementName and GetSiwakeCode; its type defaults are its size and first
// colour in section "Shooter Controller", which a new shooter takes.
TEST(CGLShooter, PropertiesAndTypeDefaults)
{
    CGLShooter shooter;
    CPropertyList& list = GetClassProperties(&shooter);
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.push_back(list.GetAt(i)->GetName());
    for (const char* psz : {"Color2R", "Color2G", "Color2B", "Color3R", "Color3G", "Color3B"})
        EXPECT_EQ(std::count(names.begin(), names.end(), psz), 0) << psz;
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              (std::vector<std::string>{"BarCode", "DestinationElementName", "GetSiwakeCode"}));
    CPropertyList pages;
    shooter.GetStandardProperties(pages);
    std::vector<std::string> groups;
    for (const auto& p : pages)
        groups.push_back(p->GetName());
    for (const char* psz : {"Color2", "Color3"})
        EXPECT_EQ(std::count(groups.begin(), groups.end(), psz), 0) << psz;
    EXPECT_EQ(std::count(groups.begin(), groups.end(), "Color1"), 1);

    CMessageParam param;
    param.SetString("CHUTE_2");
    ASSERT_TRUE(SetClassPropertyValue(&shooter, "DestinationElementName", param));
    EXPECT_EQ(shooter.GetDestinationElementName(), "CHUTE_2");
    param.SetInt(4);
    ASSERT_TRUE(SetClassPropertyValue(&shooter, "GetSiwakeCode", param));
    ASSERT_TRUE(GetClassPropertyValue(&shooter, "GetSiwakeCode", param));
    EXPECT_EQ(param.GetInt(), 4);

    const std::string strProfile = GetProfileFileName();
    const std::string strFile = qpath::CreateTempFolder("shooterprofile") + "/types.ini";
    SetProfileFileName(strFile);
    FlushProfileCache();
    shooter.ExchangeProfileDefaults(1);
    struct
    {
        const char* pszKey;
        const char* pszText;
    } const aKeys[] = {{"Length", "0.300000"}, {"Height", "0.200000"},   {"Width", "0.300000"},
                       {"Color_1_Red", "153"}, {"Color_1_Green", "153"}, {"Color_1_Blue", "25"}};
    for (const auto& k : aKeys)
    {
        SCOPED_TRACE(k.pszKey);
        std::string strText;
        double d = 0;
        ASSERT_TRUE(ReadProfileValue("Shooter Controller", strFile, k.pszKey, strText, d));
        EXPECT_EQ(strText, k.pszText);
    }
    shooter.SetLength(0.5f);
    shooter.ExchangeProfileDefaults(1);
    CGLShooter made;
    EXPECT_FLOAT_EQ(made.m_fLength, 0.5f);
    SetProfileFileName(strProfile);
    FlushProfileCache();
}

// The shooter takes no room or time of its own: the device before it is answered by the one
// after it, and with none after it there is nothing to give.
TEST(CGLShooter, AnswersForTheRoomOfTheNextDevice)
{
    CGLElement before;
    CTestSink after("AFTER", 2.5f);
    CGLShooter shooter;
    CProductBox box("B1", "F", 1);
    EXPECT_FLOAT_EQ(shooter.GetFreeRoom(&before, &box), 0.0f);
    EXPECT_FLOAT_EQ(shooter.PeekFreeRoom(&before), 0.0f);
    shooter.SetNextDevice(&after);
    EXPECT_FLOAT_EQ(shooter.GetFreeRoom(&before, &box), 2.5f);
    EXPECT_FLOAT_EQ(shooter.PeekFreeRoom(&before), 2.5f);
}

// Only what a load carries counts: a load without any of its barcode's products completes
// nothing, even where the plan asks for none of them.
TEST(CGLShooter, ALoadWithoutThePlannedProductsCompletesNothing)
{
    auto pOrders = std::make_unique<COrderFileDB>();
    const std::string strPath = qpath::CreateTempFolder("shooter") + "/order0.xml";
    std::ofstream(strPath) << "<VemtoMind-DataFile><GeneralInfo Version=\"1\"/>"
                              "<OrderFileInfo ID=\"F\" Purpose=\"Shipment\"/><SorterSection>"
                              "<OrderInfo OrderMasterDevice=\"M\"/><OrderList ID=\"SORTER_TABLE\">"
                              "<Order BarCode=\"B7\" Destination=\"7\" Option=\"Z\"/>"
                              "</OrderList><OrderList ID=\"PRODUCT_TABLE\">"
                              "<Order BarCode=\"B7\" ProductID=\"P\" Quantity=\"0\"/>"
                              "</OrderList></SorterSection></VemtoMind-DataFile>";
    ASSERT_TRUE(pOrders->ReadOrderFile(strPath));
    CQoremuDoc doc;
    doc.GetRecord().m_pOrderFileDB = std::move(pOrders);
    CGLShooter shooter;
    CTestSink sink;
    shooter.m_pDocument = &doc;
    shooter.SetNextDevice(&sink);
    ASSERT_EQ(shooter.GetBatchNo(strPath), -1);

    CProductBox empty("B7", "F", 0);
    EXPECT_EQ(shooter.AddBox(&empty), 1);
    EXPECT_EQ(empty.GetBranchCode(), "0000001");
    EXPECT_EQ(empty.IsLoadMark2(), 0);
    CProductBox carrying("B7", "F", 1);
    EXPECT_EQ(shooter.AddBox(&carrying), 1);
    EXPECT_EQ(carrying.IsLoadMark2(), 1);
    empty.m_pParentDevice = nullptr;
    carrying.m_pParentDevice = nullptr;
}

// 33764 on the selected shooter numbers the decision points of its ControlConnect1 links in
// order (a three-way point takes two numbers, any other link uses up one); 33765 drops the links.
TEST(CGLShooter, NumbersTheDecisionPointsOfItsControlLinks)
{
    RegisterShippingClasses(CRuntimeRegistry::Global());
    CQoremuDoc doc;
    auto add = [&doc](CGLElement* p, const char* pszName)
    {
        p->m_strName = pszName;
        p->SetDocument(&doc);
        doc.AddElement(p, true);
        return p;
    };
    auto* pShooter = static_cast<CGLShooter*>(add(new CGLShooter, "SORTER_00001"));
    auto* pPoint = static_cast<CGLDecisionPointConveyer*>(add(new CGLDecisionPointConveyer, "D1"));
    CGLElement* pPlain = add(new CGLConveyer, "C1");
    auto* pThreeWay =
        static_cast<CGLDecisionPointConveyer*>(add(new CGLDecisionPointConveyer3, "D3"));
    for (CGLElement* p : std::vector<CGLElement*>{pPoint, pPlain, pThreeWay})
        AddNamedConnectionPair("ControlConnect1", pShooter, p);
    doc.ClearSelection();
    doc.SelectElement(pShooter);
    ASSERT_TRUE(doc.OnCreationCommand(33764));
    EXPECT_EQ(pPoint->GetStationNumber(), 0);
    EXPECT_EQ(pPoint->m_nOldRuleMode, 3);
    EXPECT_EQ(pThreeWay->GetStationNumber(), 2);
    EXPECT_EQ(pThreeWay->m_nStationNumber2, 3);
    EXPECT_EQ(pThreeWay->m_nOldRuleMode, 3);
    ASSERT_TRUE(doc.OnCreationCommand(33765));
    EXPECT_EQ(CountConnections(pShooter, "ControlConnect1"), 0);
    EXPECT_TRUE(pThreeWay->GetIncomingConnectionList().empty());
}

namespace
{
std::string Padded(const std::string& str, std::size_t n)
{
    return str + std::string(n - str.size(), ' ');
}

// A shooter linked over loopback to a test host, with its link settings in a temporary folder.
class ShooterLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_strFolder = qpath::CreateTempFolder("shooterlink");
        WriteSettings("");
        m_shooter.m_pDocument = &m_doc;
        AddNamedConnectionPair("SocketDeviceConnect", &m_shooter, &m_carrier);
    }
    void TearDown() override
    {
        CGLShooter::SetSettingsPath("");
        std::filesystem::remove_all(m_strFolder);
    }
    void WriteSettings(const std::string& strExtra)
    {
        const std::string strPath = m_strFolder + "/link" + std::to_string(++m_nSettings) + ".ini";
        std::ofstream(strPath) << "[HostLink]\nHostAddress=192.0.2.7\nFtpUser=turfo\n"
                               << "FtpPassword=turfo\nScriptFolder=" << m_strFolder
                               << "\nAssignmentFolder=" << m_strFolder << "\n"
                               << strExtra;
        CGLShooter::SetSettingsPath(strPath);
    }
    // A host telegram from the configured host to the shooter, carried over the link.
    int Host(const std::string& strType, const std::string& strData,
             const std::string& strFrom = "WCS100000")
    {
        m_carrier.HostSendHost({"WMS010000", strFrom, "F3", "F4", "KIND    ", " ", "  ", strType},
                               strData);
        const std::vector<int> r = m_carrier.Deliver(&m_shooter);
        return r.size() == 1 ? r[0] : -2;
    }
    int Socket(const std::string& strType, const std::string& strData)
    {
        m_carrier.HostSendSocket({"A", "B", "S3", "S4", strType}, strData);
        const std::vector<int> r = m_carrier.Deliver(&m_shooter);
        return r.size() == 1 ? r[0] : -2;
    }
    // An executable batch file in the script folder that writes its argument count to "ran".
    void WriteRunMarker(const std::string& strName)
    {
        const std::string strPath = m_strFolder + "/" + strName;
        std::ofstream(strPath) << "#!/bin/sh\necho $# > '" << m_strFolder << "/ran'\n";
        ::chmod(strPath.c_str(), 0700);
    }
    // What the batch file wrote, waiting a few seconds for it; empty when it did not run.
    std::string WaitForRunMarker(int nTenths = 50)
    {
        const std::string strPath = m_strFolder + "/ran";
        for (int i = 0; i < nTenths; ++i)
        {
            const std::string str = ReadFile(strPath);
            if (!str.empty())
                return str;
            ::usleep(100000);
        }
        return "";
    }
    // Assignment, batch start and batch end for station 001; the DCALLEND result.
    int RunBatch(CGLShooter& shooter, CLoopbackTelegramCarrier& carrier)
    {
        std::ofstream(m_strFolder + "/a.txt") << "xxx051234000000000000\n";
        int nResult = 1;
        for (const auto& [strType, strData] : std::vector<std::pair<std::string, std::string>>{
                 {"DCASSORT", "001" + Padded("a.txt", 30)},
                 {"DCALLGO ", "001"},
                 {"DCALLEND", "001"}})
        {
            carrier.HostSendHost(
                {"WMS010000", "WCS100000", "F3", "F4", "KIND    ", " ", "  ", strType}, strData);
            const std::vector<int> r = carrier.Deliver(&shooter);
            nResult = r.size() == 1 ? r[0] : -2;
            if (strType != "DCALLEND")
            {
                EXPECT_EQ(nResult, 1) << strType;
            }
        }
        return nResult;
    }
    CHomeNoInfo* Home(const std::string& strNo)
    {
        for (CHomeNoInfo* p : m_shooter.GetHomes())
            if (p->m_strHomeNo == strNo)
                return p;
        return nullptr;
    }
    static std::vector<std::string> Codes(const CHomeNoInfo* p)
    {
        std::vector<std::string> codes;
        for (const CHomeNo* c : p->m_listCodes)
            codes.push_back(c->m_strCode);
        return codes;
    }

    std::string m_strFolder;
    int m_nSettings = 0;
    CTestDocServices m_doc;
    CGLShooter m_shooter;
    CLoopbackTelegramCarrier m_carrier;
};
} // namespace

TEST_F(ShooterLink, AssignmentBatchStartAndEndOverTheHostLink)
{
    std::ofstream(m_strFolder + "/assign.txt")
        << "xxx051234000000000000\n\nxxx055678000000000000\r\nxxx259999000000000000\nshort\n";
    EXPECT_EQ(Host("DCASSORT", "007" + Padded("assign.txt", 30)), 1);
    EXPECT_EQ(Codes(Home("05"))[0], "1234");
    EXPECT_EQ(Codes(Home("05"))[1], "5678");
    EXPECT_EQ(Codes(Home("05"))[2], "0000");
    EXPECT_EQ(Codes(Home("25"))[0], "0000"); // above 20: ignored
    EXPECT_EQ(m_carrier.HostReceive(),
              (std::vector<std::string>{"H", "WCS100000", "WMS010000", "F3", "F4", "REPLY   ", "A",
                                        "  ", "DCASSORT", "3", "1", "007"}));
    // Outside a batch every code answers "99".
    EXPECT_EQ(m_shooter.GetActiveHomeNoOfCode("1234"), "99");
    EXPECT_EQ(Host("DCALLGO ", "008"), 0); // another station
    EXPECT_EQ(Host("DCALLGO ", "007"), 1);
    int nActive = 0;
    for (const CHomeNoInfo* p : m_shooter.GetHomes())
        nActive += p->m_bActive;
    EXPECT_EQ(nActive, 39);
    EXPECT_EQ(m_shooter.GetActiveHomeNoOfCode("1234"), "05");
    Home("05")->m_bActive = 0;
    EXPECT_EQ(m_shooter.GetActiveHomeNoOfCode("1234"), "");
    EXPECT_EQ(m_shooter.GetHomeNoOfCode("1234"), "05");
    EXPECT_EQ(m_shooter.GetActiveHomeNoOfCode("4321"), "99");

    // The batch end: result file and upload script (owner only), the reply with the name.
    auto* pRecord = new CStringArray;
    pRecord->m_aTexts = {"007", "05", "1234", Padded("X", 15), "000000001"};
    m_shooter.GetResults().SetAt("R1", pRecord);
    EXPECT_EQ(Host("DCALLEND", "007"), 1);
    EXPECT_EQ(m_shooter.IsBatchActive(), 0);
    EXPECT_EQ(ReadFile(m_strFolder + "/DCALLENDCSB111100007"),
              "007051234X              000000001\n");
    const std::string strScript = m_strFolder + "/FTPShooter.ini";
    EXPECT_EQ(ReadFile(strScript), "open 192.0.2.7\nuser turfo\nturfo\nprompt\n"
                                   "put DCALLENDCSB111100007\nclose\nbye\n");
    struct stat st
    {
    };
    ASSERT_EQ(::stat(strScript.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(m_carrier.HostReceive(),
              (std::vector<std::string>{"H", "WCS100000", "WMS010000", "F3", "CSB111100",
                                        "REPLY   ", " ", "  ", "DCALLEND", "33", "1",
                                        "007" + Padded("DCALLENDCSB111100007", 30)}));
    EXPECT_EQ(Host("DCALLEND", "007"), 0); // no batch running

    // Widths count the peer's bytes: a name of two double-byte characters and ".txt" takes
    // 8 of the 30 places.
    std::ofstream(m_strFolder + "/\u5272\u5f53.txt") << "xxx071111000000000000\n";
    EXPECT_EQ(Host("DCASSORT", "009\u5272\u5f53.txt" + std::string(22, ' ')), 1);
    EXPECT_EQ(Codes(Home("07"))[0], "1111");
    EXPECT_EQ(Host("DCASSORT", "009\u5272\u5f53.txt" + std::string(20, ' ')), 0);
    // The name loses every white space at its ends, vertical tabs and form feeds too.
    EXPECT_EQ(Host("DCASSORT", "009" + Padded(" assign.txt\v\f", 30)), 1);
    EXPECT_EQ(Codes(Home("05"))[0], "1234");
}

TEST_F(ShooterLink, RefusesWhatTheHostMustNotDecide)
{
    CScopedMessageRecorder messages;
    // Another sender: traced, 0.
    EXPECT_EQ(Host("DCALLGO ", "007", "INTRUDER"), 0);
    EXPECT_FALSE(m_doc.m_Trace.empty());
    // An assignment file outside the folder cannot be opened: box 505, 0.
    for (const char* pszName : {"../assign.txt", "/etc/passwd", "a\\b", ""})
    {
        SCOPED_TRACE(pszName);
        EXPECT_EQ(Host("DCASSORT", "007" + Padded(pszName, 30)), 0);
    }
    EXPECT_EQ(messages.GetCount(), 4u);
    EXPECT_EQ(Host("DCASSORT", "007short"), 0); // not 33 characters
    EXPECT_EQ(Host("UNKNOWN ", "007"), 0);

    // A model naming another host gets no script, and so its batch file does not run.
    WriteRunMarker("SHOOTER.BAT");
    std::ofstream(m_strFolder + "/a.txt") << "xxx051234000000000000\n";
    ASSERT_EQ(Host("DCASSORT", "001" + Padded("a.txt", 30)), 1);
    ASSERT_EQ(Host("DCALLGO ", "001"), 1);
    m_shooter.SetHostAddress("198.51.100.1");
    m_doc.m_Trace.clear();
    EXPECT_EQ(Host("DCALLEND", "001"), 1);
    EXPECT_FALSE(std::filesystem::exists(m_strFolder + "/FTPShooter.ini"));
    EXPECT_TRUE(std::filesystem::exists(m_strFolder + "/DCALLENDCSB111100001"));
    bool bTraced = false;
    for (const auto& t : m_doc.m_Trace)
        bTraced = bTraced || t.m_strText.find("198.51.100.1") != std::string::npos;
    EXPECT_TRUE(bTraced);
    EXPECT_EQ(WaitForRunMarker(10), "");
}

// An assignment refused for its data has already reset the homes (39, free and inactive), while
// the running batch and its station stay: the batch still ends for that station.
TEST_F(ShooterLink, ARefusedAssignmentHasResetTheHomesAndKeepsTheBatch)
{
    std::ofstream(m_strFolder + "/a.txt") << "xxx051234000000000000\n";
    ASSERT_EQ(Host("DCASSORT", "007" + Padded("a.txt", 30)), 1);
    ASSERT_EQ(Host("DCALLGO ", "007"), 1);
    ASSERT_EQ(m_shooter.GetActiveHomeNoOfCode("1234"), "05");
    EXPECT_EQ(Host("DCASSORT", "007" + Padded("a.txt", 29)), 0);
    ASSERT_EQ(m_shooter.GetHomes().size(), 39u);
    EXPECT_EQ(Codes(Home("05"))[0], "0000");
    EXPECT_EQ(Home("05")->m_bActive, 0);
    EXPECT_EQ(m_shooter.GetHomeNoOfCode("1234"), "99"); // the batch runs, no home holds it
    EXPECT_EQ(m_shooter.IsBatchActive(), 1);
    EXPECT_EQ(m_shooter.GetStationNo(), "007");
    EXPECT_EQ(Host("DCALLEND", "007"), 1);
}

// The batch end runs the model's batch file (by default SHOOTER.BAT) from the script folder,
// with no parameters, after writing the upload script.
TEST_F(ShooterLink, TheBatchEndRunsTheBatchFile)
{
    WriteRunMarker("SHOOTER.BAT");
    EXPECT_EQ(RunBatch(m_shooter, m_carrier), 1);
    EXPECT_TRUE(std::filesystem::exists(m_strFolder + "/FTPShooter.ini"));
    EXPECT_EQ(WaitForRunMarker(), "0\n");
}

// The batch file runs in the folder where the result file was written, so the upload script's
// "put", which names the file alone, finds it there, wherever the program itself runs.
TEST_F(ShooterLink, TheBatchFileRunsWhereTheResultFileLies)
{
    const std::string strBatch = m_strFolder + "/SHOOTER.BAT";
    std::ofstream(strBatch) << "#!/bin/sh\nif [ -f DCALLENDCSB111100001 ]; then echo found; "
                               "else echo missing; fi > '"
                            << m_strFolder << "/ran'\n";
    ::chmod(strBatch.c_str(), 0700);
    ASSERT_NE(std::filesystem::current_path(), std::filesystem::path(m_strFolder));
    EXPECT_EQ(RunBatch(m_shooter, m_carrier), 1);
    EXPECT_EQ(WaitForRunMarker(), "found\n");
}

// A model record names its batch file: a plain name runs, one with a path does not, and the
// batch end is answered either way.
TEST_F(ShooterLink, OnlyABatchFileBesideTheScriptRuns)
{
    WriteRunMarker("upload.sh");
    std::filesystem::create_directory(m_strFolder + "/sub"); // so "sub/../upload.sh" names it
    for (const std::string& strName :
         {std::string("upload.sh"),
          "../" + std::filesystem::path(m_strFolder).filename().string() + "/upload.sh",
          m_strFolder + "/upload.sh", std::string("sub/../upload.sh")})
    {
        SCOPED_TRACE(strName);
        std::filesystem::remove(m_strFolder + "/ran");
        // A version 6 shooter record that names the batch file.
        CFixtureWriter w;
        CGLElement plain;
        plain.Serialize(w.m_ar);
        w.Int(6);
        w.Int(0);
        w.m_ar << CDateTime();
        for (const char* psz : {"", "", ""})
            w.Text(psz);
        w.Int(1);
        w.Int(0);
        w.EmptyList();
        w.Text(strName);
        w.Text("");
        w.EmptyList();
        w.EmptyList();
        CGLShooter loaded;
        CArchive in(w.Bytes());
        loaded.Serialize(in);
        ASSERT_EQ(in.GetBytesLeft(), 0u);
        loaded.m_pDocument = &m_doc;
        CLoopbackTelegramCarrier carrier;
        AddNamedConnectionPair("SocketDeviceConnect", &loaded, &carrier);
        EXPECT_EQ(RunBatch(loaded, carrier), 1);
        carrier.HostReceive(); // the DCASSORT reply
        const std::vector<std::string> reply = carrier.HostReceive();
        ASSERT_GE(reply.size(), 9u);
        EXPECT_EQ(reply[8], "DCALLEND");
        EXPECT_EQ(WaitForRunMarker(strName == "upload.sh" ? 50 : 10),
                  strName == "upload.sh" ? "0\n" : "");
    }
}

// Link settings that leave the upload account empty get no script and the batch file does not
// run; the batch end is still answered.
TEST_F(ShooterLink, NoUploadScriptWithoutAConfiguredAccount)
{
    const std::string strSettings = m_strFolder + "/noaccount.ini";
    std::ofstream(strSettings) << "[HostLink]\nHostAddress=192.0.2.7\nFtpUser=\nScriptFolder="
                               << m_strFolder << "\nAssignmentFolder=" << m_strFolder << "\n";
    CGLShooter::SetSettingsPath(strSettings);
    WriteRunMarker("SHOOTER.BAT");
    m_doc.m_Trace.clear();
    EXPECT_EQ(RunBatch(m_shooter, m_carrier), 1);
    EXPECT_FALSE(std::filesystem::exists(m_strFolder + "/FTPShooter.ini"));
    bool bTraced = false;
    for (const auto& t : m_doc.m_Trace)
        bTraced = bTraced || t.m_strText == "no upload account configured for the upload script";
    EXPECT_TRUE(bTraced);
    m_carrier.HostReceive(); // the DCASSORT reply
    const std::vector<std::string> reply = m_carrier.HostReceive();
    ASSERT_GE(reply.size(), 9u);
    EXPECT_EQ(reply[8], "DCALLEND");
    EXPECT_EQ(WaitForRunMarker(10), "");
}

TEST_F(ShooterLink, AnAssignmentFileThatFailsWhileReadIsTracedAndStillAnswered)
{
    // The process's own memory file opens as a regular file and fails at its first read.
    const std::string strSettings = m_strFolder + "/proc.ini";
    std::ofstream(strSettings) << "[HostLink]\nHostAddress=192.0.2.7\nScriptFolder=" << m_strFolder
                               << "\nAssignmentFolder=/proc/self\n";
    CGLShooter::SetSettingsPath(strSettings);
    CScopedMessageRecorder messages;
    EXPECT_EQ(Host("DCASSORT", "007" + Padded("mem", 30)), 1);
    EXPECT_EQ(messages.GetCount(), 0u);
    bool bTraced = false;
    for (const auto& t : m_doc.m_Trace)
        bTraced = bTraced || t.m_strText == "mem file read error occurred.";
    EXPECT_TRUE(bTraced);
    EXPECT_EQ(m_carrier.HostReceive(),
              (std::vector<std::string>{"H", "WCS100000", "WMS010000", "F3", "F4", "REPLY   ", "A",
                                        "  ", "DCASSORT", "3", "1", "007"}));
}

TEST_F(ShooterLink, OnlyACrLfPairEndsAnAssignmentLine)
{
    // The file is read in text mode: a CR LF pair is one newline, a CR alone a character of its
    // line, so a last line ended by a lone CR is 22 characters, no assignment line.
    std::ofstream(m_strFolder + "/cr.txt", std::ios::binary)
        << "xxx051234000000000000\r\nxxx065678000000000000\r";
    EXPECT_EQ(Host("DCASSORT", "007" + Padded("cr.txt", 30)), 1);
    EXPECT_EQ(Codes(Home("05"))[0], "1234");
    EXPECT_EQ(Codes(Home("06"))[0], "0000");
}

TEST_F(ShooterLink, SocketTelegramsSetCodesAndActiveHomes)
{
    std::string strTable = "03" + std::string(60, '7') + "01" + std::string(60, '8');
    for (int i = 2; i < 20; ++i)
        strTable += "00" + std::string(60, '0');
    EXPECT_EQ(Socket("SYTWARI1", strTable), 1);
    EXPECT_EQ(Codes(Home("03"))[14], "7777");
    EXPECT_EQ(Codes(Home("01"))[0], "0000");  // listed after 03: not found any more
    EXPECT_EQ(Socket("SYTWARI1", "0301"), 0); // short data
    EXPECT_EQ(Socket("BATKAISI", "xx07020004" + std::string(34, '0')), 1);
    EXPECT_EQ(Home("02")->m_bActive, 1);
    EXPECT_EQ(Home("03")->m_bActive, 0);
    EXPECT_EQ(Home("04")->m_bActive, 1);
    EXPECT_EQ(Socket("SYTKANRY", "xx0802"), 0); // another station
    EXPECT_EQ(Home("02")->m_bActive, 1);
    EXPECT_EQ(Socket("SYTKANRY", "xx0702"), 1);
    EXPECT_EQ(Home("02")->m_bActive, 0);
    EXPECT_EQ(Socket("BATOWARI", "xx07"), 1);
    EXPECT_EQ(m_shooter.IsBatchActive(), 0);
    // Homes 05, 03 and 06: the search for 03 goes on after 05 and finds nothing; the one for 06
    // goes on after 05 again.
    EXPECT_EQ(Socket("BATKAISI", "xx07050306" + std::string(34, '0')), 1);
    EXPECT_EQ(Home("05")->m_bActive, 1);
    EXPECT_EQ(Home("03")->m_bActive, 0);
    EXPECT_EQ(Home("06")->m_bActive, 1);
}

TEST(CGLShooter, RecordRoundTripAndOlderVersions)
{
    CGLShooter shooter;
    shooter.AddSorterRow("F", "B1", "3", "A");
    shooter.AddSorterGroupRow("F", "B1", "3", "A");
    shooter.AddProductRow("F", "B1", "P", 2);
    shooter.GetHomes()[4]->m_listCodes[0]->m_strCode = "1234";
    shooter.GetStoredHomes().push_back(new CHomeNoInfo);
    shooter.GetStoredHomes().back()->m_strHomeNo = "07";
    shooter.GetStoredHomes().back()->m_listCodes.push_back(new CHomeNo("4321"));
    CArchive out;
    shooter.Serialize(out);
    CGLShooter copy;
    CArchive in(out.GetBuffer());
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(copy.GetHomes().size(), 39u);
    EXPECT_EQ(copy.GetHomes()[4]->m_listCodes[0]->m_strCode, "1234");
    EXPECT_EQ(copy.GetStoredHomeNoOfCode("4321"), "07");
    EXPECT_EQ(copy.GetStoredHomeNoOfCode(""), "00");
    CArchive again;
    copy.Serialize(again);
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());

    // Version 4: no tables, no link texts; the old unit-cube look converts.
    CFixtureWriter w;
    CGLElement plain;
    plain.SetSize(1.0f, 1.0f, 1.0f);
    plain.SetColor1(1.0f, 1.0f, 0.0f);
    plain.Serialize(w.m_ar);
    w.Int(4);
    w.Int(1);
    w.m_ar << CDateTime();
    for (const char* psz : {"f4", "007", "f3"})
        w.Text(psz);
    w.Int(1);      // placed
    w.Int(5);      // GetSiwakeCode
    w.EmptyList(); // second homes
    w.EmptyList(); // spare
    w.m_ar.WriteCount(1);
    w.BeginObject("CHomeNoInfo", 2);
    w.Int(2);
    w.Int(1);
    w.Text("01");
    w.Text("");
    w.m_ar.WriteCount(1);
    w.BeginObject("CHomeNo", 2);
    w.Int(2);
    w.Text("5555");
    w.Int(0);
    CGLShooter old;
    CArchive read(w.Bytes());
    old.Serialize(read);
    EXPECT_EQ(read.GetBytesLeft(), 0u);
    EXPECT_FLOAT_EQ(old.m_fLength, 0.3f);
    EXPECT_FLOAT_EQ(old.m_fHeight, 0.2f);
    EXPECT_FLOAT_EQ(old.m_fColor1B, 0.1f);
    EXPECT_EQ(old.GetSiwakeCode(), 5);
    EXPECT_EQ(old.GetStationNo(), "007");
    ASSERT_EQ(old.GetHomes().size(), 1u);
    EXPECT_EQ(old.GetHomes()[0]->m_listCodes[0]->m_strCode, "5555");

    // A newer record and a cut one are archive errors.
    for (bool bNewer : {true, false})
    {
        CArchive bad;
        CGLElement base;
        base.Serialize(bad);
        if (bNewer)
            bad << static_cast<std::int32_t>(8);
        else
            bad << static_cast<std::int32_t>(7) << static_cast<std::int32_t>(1);
        CGLShooter refused;
        CArchive r(bad.GetBuffer());
        EXPECT_THROW(refused.Serialize(r), CArchiveException);
    }
}

TEST(CHomeNoInfo, SchemaOneRecordsHoldNothing)
{
    CFixtureWriter w1;
    w1.BeginObject("CHomeNoInfo", 1);
    CArchive in1(w1.Bytes());
    std::unique_ptr<CObject> p1(in1.ReadObject(RUNTIME_CLASS(CHomeNoInfo)));
    EXPECT_EQ(in1.GetBytesLeft(), 0u);
    CFixtureWriter w2;
    w2.BeginObject("CHomeNoInfo", 2);
    w2.Int(1); // version 1: no fields, but the list
    w2.m_ar.WriteCount(0);
    CArchive in2(w2.Bytes());
    std::unique_ptr<CObject> p2(in2.ReadObject(RUNTIME_CLASS(CHomeNoInfo)));
    EXPECT_EQ(in2.GetBytesLeft(), 0u);
    EXPECT_TRUE(static_cast<CHomeNoInfo*>(p2.get())->m_strHomeNo.empty());
}

// The upload script that cannot be written is reported by its box; the batch end then neither
// runs the batch file nor answers the host, yet the telegram counts as handled and the batch
// has ended. Assignment data of the wrong length still resets the homes first.
TEST_F(ShooterLink, AScriptThatCannotBeWrittenEndsTheReportAtItsBox)
{
    CScopedMessageRecorder messages;
    std::ofstream(m_strFolder + "/a.txt") << "xxx051234000000000000\n";
    ASSERT_EQ(Host("DCASSORT", "001" + Padded("a.txt", 30)), 1);
    ASSERT_EQ(Codes(Home("05"))[0], "1234");
    EXPECT_EQ(Host("DCASSORT", "001a.txt"), 0);
    EXPECT_EQ(Codes(Home("05"))[0], "0000");
    ASSERT_EQ(Host("DCASSORT", "001" + Padded("a.txt", 30)), 1);
    ASSERT_EQ(Host("DCALLGO ", "001"), 1);
    m_carrier.HostReceive(); // the first DCASSORT reply
    m_carrier.HostReceive(); // the second one
    WriteRunMarker("SHOOTER.BAT");
    std::filesystem::create_directory(m_strFolder + "/FTPShooter.ini");
    messages.Clear();
    EXPECT_EQ(Host("DCALLEND", "001"), 1);
    EXPECT_EQ(m_shooter.IsBatchActive(), 0);
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_EQ(messages.GetMessages()[0].m_strText, "FTP 报告 ini 文件制作失误。");
    EXPECT_TRUE(std::filesystem::exists(m_strFolder + "/DCALLENDCSB111100001"));
    EXPECT_TRUE(m_carrier.HostReceive().empty()); // no reply
    EXPECT_EQ(WaitForRunMarker(10), "");
}

// A shooter saved while its batch runs goes on in the reopened copy as it would have: the
// assigned codes answer by their active homes and the batch end is reported for its station.
TEST_F(ShooterLink, ABatchSavedWhileItRunsEndsInTheReopenedCopy)
{
    std::ofstream(m_strFolder + "/a.txt") << "xxx051234000000000000\n";
    // Telegrams handed straight to a shooter with no link (its replies go nowhere), so that its
    // record holds no connection to an element outside it.
    CGLShooter running;
    running.m_pDocument = &m_doc;
    const std::vector<std::string> texts = {"WMS010000", "WCS100000", "F3", "F4",
                                            "KIND    ",  " ",         "  "};
    std::vector<std::string> assort = texts, go = texts;
    assort.push_back("DCASSORT");
    go.push_back("DCALLGO ");
    ASSERT_EQ(running.HandleHostTelegram(assort, 33, 1, "007" + Padded("a.txt", 30)), 1);
    ASSERT_EQ(running.HandleHostTelegram(go, 3, 1, "007"), 1);
    CArchive saved;
    running.Serialize(saved);

    CGLShooter copy;
    CArchive in(saved.GetBuffer());
    copy.Serialize(in);
    ASSERT_EQ(in.GetBytesLeft(), 0u);
    copy.m_pDocument = &m_doc;
    CLoopbackTelegramCarrier carrier;
    AddNamedConnectionPair("SocketDeviceConnect", &copy, &carrier);
    EXPECT_EQ(copy.IsBatchActive(), 1);
    EXPECT_EQ(copy.GetActiveHomeNoOfCode("1234"), "05");
    carrier.HostSendHost({"WMS010000", "WCS100000", "F3", "F4", "KIND    ", " ", "  ", "DCALLEND"},
                         "007");
    EXPECT_EQ(carrier.Deliver(&copy), std::vector<int>{1});
    EXPECT_EQ(copy.IsBatchActive(), 0);
    EXPECT_TRUE(std::filesystem::exists(m_strFolder + "/DCALLENDCSB111100007"));
    EXPECT_EQ(carrier.HostReceive(),
              (std::vector<std::string>{"H", "WCS100000", "WMS010000", "F3", "CSB111100",
                                        "REPLY   ", " ", "  ", "DCALLEND", "33", "1",
                                        "007" + Padded("DCALLENDCSB111100007", 30)}));
}

// A home takes codes into its fifteen places only; a code held by several homes answers by the
// first of them in home order, active or not, and a batch start takes the simulated time.
TEST_F(ShooterLink, AHomeTakesFifteenCodesAndTheFirstHomeHoldingACodeAnswers)
{
    {
        std::ofstream file(m_strFolder + "/full.txt");
        // Homes 1 to 20 take codes; 00 and 21 are no such homes, though a home 21 exists.
        file << "xxx032000000000000000\nxxx042000000000000000\nxxx203000000000000000\n"
             << "xxx213100000000000000\nxxx003200000000000000\n";
        for (int n = 1001; n <= 1016; ++n)
            file << "xxx05" << n << "000000000000\n";
    }
    ASSERT_EQ(Host("DCASSORT", "007" + Padded("full.txt", 30)), 1);
    std::vector<std::string> fifteen;
    for (int n = 1001; n <= 1015; ++n)
        fifteen.push_back(std::to_string(n));
    EXPECT_EQ(Codes(Home("05")), fifteen);
    EXPECT_EQ(Codes(Home("20"))[0], "3000");
    EXPECT_EQ(Codes(Home("21"))[0], "0000");

    // A socket batch start for home 04 alone: home 03, the first to hold 2000, stays inactive.
    m_doc.m_SimulationTime = CDateTime(1.25);
    ASSERT_EQ(Socket("BATKAISI", "xx0704" + std::string(38, '0')), 1);
    EXPECT_EQ(m_shooter.GetBatchStart(), CDateTime(1.25));
    EXPECT_EQ(m_shooter.GetActiveHomeNoOfCode("2000"), "");
    EXPECT_EQ(m_shooter.GetHomeNoOfCode("2000"), "03");
    EXPECT_EQ(m_shooter.GetHomeNoOfCode("1016"), "99"); // the sixteenth code found no place
    EXPECT_EQ(m_shooter.GetHomeNoOfCode("3200"), "99");
    // The socket batch start made the station "07": the host's batch start for 007 is refused.
    EXPECT_EQ(m_shooter.GetStationNo(), "07");
    EXPECT_EQ(Host("DCALLGO ", "007"), 0);
    EXPECT_EQ(m_shooter.GetActiveHomeNoOfCode("2000"), "");
}

// The run reset, as the document calls it before a run, rebuilds 39 free inactive homes and
// empties the results and the stored homes, while the running batch, its station and its start
// stay: the batch still ends for that station, now with no result lines.
TEST_F(ShooterLink, TheRunResetRebuildsTheHomesAndKeepsTheBatch)
{
    std::ofstream(m_strFolder + "/a.txt") << "xxx051234000000000000\n";
    ASSERT_EQ(Host("DCASSORT", "007" + Padded("a.txt", 30)), 1);
    m_doc.m_SimulationTime = CDateTime(2.5);
    ASSERT_EQ(Host("DCALLGO ", "007"), 1);
    auto* pRecord = new CStringArray;
    pRecord->m_aTexts = {"007", "05", "1234", Padded("X", 15), "000000001"};
    m_shooter.GetResults().SetAt("R1", pRecord);
    m_shooter.GetStoredHomes().push_back(new CHomeNoInfo);
    m_shooter.GetStoredHomes().back()->m_strHomeNo = "07";
    m_shooter.GetStoredHomes().back()->m_listCodes.push_back(new CHomeNo("4321"));
    ASSERT_EQ(m_shooter.GetStoredHomeNoOfCode("4321"), "07");

    m_doc.m_SimulationTime = CDateTime(3.0);
    EXPECT_EQ(m_shooter.ResetForRun(), 1);
    ASSERT_EQ(m_shooter.GetHomes().size(), 39u);
    for (std::size_t i = 0; i < m_shooter.GetHomes().size(); ++i)
    {
        const CHomeNoInfo* pHome = m_shooter.GetHomes()[i];
        SCOPED_TRACE(pHome->m_strHomeNo);
        EXPECT_EQ(pHome->m_strHomeNo, (i < 9 ? "0" : "") + std::to_string(i + 1));
        EXPECT_EQ(pHome->m_bActive, 0);
        EXPECT_TRUE(pHome->m_strText.empty());
        EXPECT_EQ(Codes(pHome), std::vector<std::string>(15, "0000"));
        for (const CHomeNo* pCode : pHome->m_listCodes)
            EXPECT_EQ(pCode->m_nStatus, 0);
    }
    EXPECT_EQ(m_shooter.GetStoredHomeNoOfCode("4321"), "00");
    EXPECT_TRUE(m_shooter.GetResults().IsEmpty());
    EXPECT_EQ(m_shooter.IsBatchActive(), 1);
    EXPECT_EQ(m_shooter.GetStationNo(), "007");
    EXPECT_EQ(m_shooter.GetBatchStart(), CDateTime(2.5));

    m_carrier.HostReceive(); // the DCASSORT reply
    EXPECT_EQ(Host("DCALLEND", "007"), 1);
    EXPECT_TRUE(std::filesystem::exists(m_strFolder + "/DCALLENDCSB111100007"));
    EXPECT_EQ(ReadFile(m_strFolder + "/DCALLENDCSB111100007"), "");
    const std::vector<std::string> reply = m_carrier.HostReceive();
    ASSERT_GE(reply.size(), 9u);
    EXPECT_EQ(reply[8], "DCALLEND");
}

// A socket batch started for a station of one double-byte character (its two places in the
// peer's bytes) is saved with its station as text: the reopened copy closes a home and ends the
// batch for that station.
TEST_F(ShooterLink, ASocketBatchStationReadsBackAfterASave)
{
    const std::string strStation = "\u65e5";
    const std::vector<std::string> texts = {"A", "B", "S3", "S4"};
    auto socketTexts = [&](const char* pszType)
    {
        std::vector<std::string> v = texts;
        v.push_back(pszType);
        return v;
    };
    CGLShooter running;
    running.m_pDocument = &m_doc;
    ASSERT_EQ(running.HandleHostTelegram2(socketTexts("BATKAISI"), 0,
                                          "xx" + strStation + "05" + std::string(38, '0')),
              1);
    EXPECT_EQ(running.GetStationNo(), strStation);
    CArchive saved;
    running.Serialize(saved);

    CGLShooter copy;
    CArchive in(saved.GetBuffer());
    copy.Serialize(in);
    ASSERT_EQ(in.GetBytesLeft(), 0u);
    copy.m_pDocument = &m_doc;
    EXPECT_EQ(copy.GetStationNo(), strStation);
    ASSERT_EQ(copy.GetHomes().size(), 39u);
    ASSERT_EQ(copy.GetHomes()[4]->m_bActive, 1);
    EXPECT_EQ(copy.HandleHostTelegram2(socketTexts("SYTKANRY"), 0, "xx" + strStation + "05"), 1);
    EXPECT_EQ(copy.GetHomes()[4]->m_bActive, 0);
    EXPECT_EQ(copy.HandleHostTelegram2(socketTexts("BATOWARI"), 0, "xx" + strStation), 1);
    EXPECT_EQ(copy.IsBatchActive(), 0);
}

// A result file that cannot be written does not stop the report: the upload script names it,
// the batch file runs and the host gets the reply with its name.
TEST_F(ShooterLink, AResultFileThatCannotBeWrittenStillEndsTheBatch)
{
    std::filesystem::create_directory(m_strFolder + "/DCALLENDCSB111100001");
    WriteRunMarker("SHOOTER.BAT");
    EXPECT_EQ(RunBatch(m_shooter, m_carrier), 1);
    EXPECT_EQ(m_shooter.IsBatchActive(), 0);
    EXPECT_EQ(ReadFile(m_strFolder + "/FTPShooter.ini"),
              "open 192.0.2.7\nuser turfo\nturfo\nprompt\n"
              "put DCALLENDCSB111100001\nclose\nbye\n");
    EXPECT_EQ(WaitForRunMarker(), "0\n");
    m_carrier.HostReceive(); // the DCASSORT reply
    EXPECT_EQ(m_carrier.HostReceive(),
              (std::vector<std::string>{"H", "WCS100000", "WMS010000", "F3", "CSB111100",
                                        "REPLY   ", " ", "  ", "DCALLEND", "33", "1",
                                        "001" + Padded("DCALLENDCSB111100001", 30)}));
}

// Both send operations hand every field to the element on SocketDeviceConnect and give its
// answer; a shooter with nothing on that link sends nothing and gives 0.
TEST_F(ShooterLink, SendingGoesToTheElementOnTheSocketLink)
{
    EXPECT_EQ(m_shooter.SendSocketMessage2({"R", "S", "T3", "T4", "TYPE5"}, 5, "data"), 1);
    EXPECT_EQ(m_carrier.HostReceive(),
              (std::vector<std::string>{"S", "R", "S", "T3", "T4", "TYPE5", "5", "data"}));
    EXPECT_EQ(m_shooter.SendSocketMessage({"1", "2", "3", "4", "5", "6", "7", "8"}, 4, 1, "text"),
              1);
    EXPECT_EQ(m_carrier.HostReceive(), (std::vector<std::string>{"H", "1", "2", "3", "4", "5", "6",
                                                                 "7", "8", "4", "1", "text"}));
    CGLShooter unlinked;
    EXPECT_EQ(unlinked.SendSocketMessage2({"R", "S", "T3", "T4", "TYPE5"}, 5, "data"), 0);
    EXPECT_EQ(unlinked.SendSocketMessage({"1", "2", "3", "4", "5", "6", "7", "8"}, 4, 1, "text"),
              0);
}
