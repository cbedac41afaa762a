#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "devices/MasterDataExports.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/cranes/GLCrane.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockPalletManager.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "document/DocumentRecord.h"
#include "document/QoremuDoc.h"
#include "elements/SharedFunctions.h"
#include "platform/Cp932.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "tests/support/ServerFrame.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace
{
const char* const kNow = "12:34:56 2026/12/14";

CGLElement* Add(CQoremuDoc& doc, const char* pszClass, const char* pszPrefix)
{
    const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find(pszClass);
    if (pClass == nullptr || pClass->m_pfnCreateObject == nullptr)
        return nullptr;
    std::string strName;
    const int nId = doc.NewElementName(pszPrefix, strName);
    CGLElement* p = CreateElementByClassName(pClass, 0.0f, 0.0f, 0.0f, strName, nId, &doc);
    if (p != nullptr)
        doc.AddNewElement(p);
    return p;
}

// The stock pallet manager MANAGER, whose devices the location master writes.
CGLStockPalletManager* AddManager(CQoremuDoc& doc)
{
    auto* pManager = new CGLStockPalletManager;
    pManager->m_strName = "MANAGER";
    pManager->SetDocument(&doc);
    doc.AddElement(pManager, true);
    return pManager;
}

std::vector<std::string> Lines(const std::string& str)
{
    std::vector<std::string> lines = qtext::Split(str, '\n');
    EXPECT_EQ(lines.back(), ""); // every line ends with a line break
    lines.pop_back();
    return lines;
}
} // namespace

TEST(MasterDataExports, DeviceMasterNumbersTheDevicesInElementOrder)
{
    CQoremuDoc doc;
    CGLElement* pCrane1 = Add(doc, "CGLCrane", "CRANE_");
    Add(doc, "CGLConveyer", "STRAIGHT_CONVEYER_"); // no device kind
    CGLElement* pCrane2 = Add(doc, "CGLCrane", "CRANE_");
    CGLElement* pSorter = Add(doc, "CGLQUVSorterController", "SORTER_");
    ASSERT_NE(pCrane1, nullptr);
    const std::vector<std::string> lines = Lines(ExportDeviceMaster(doc, kNow));
    ASSERT_EQ(lines[0], "SOK_COD,DVC_COD,DVC_KBN,DVC_MEI,SUBDVC_MEI,DVCCOD_MEI,BNKFRM_FLG,"
                        "BNKTOX_FLG,BNKFRM_NUM,BNKTOX_NUM,LOC_CAP,TRK_DAT,KSN_DAT");
    std::vector<std::string> expected = {
        doc.GetModelCode() + ",0001,01," + pCrane1->m_strName + "," + pCrane1->m_strName + "," +
            pCrane1->m_strName + ",,,,,," + kNow + "," + kNow,
        doc.GetModelCode() + ",0002,01," + pCrane2->m_strName + "," + pCrane2->m_strName + "," +
            pCrane2->m_strName + ",,,,,," + kNow + "," + kNow,
    };
    // The sorter controller has its kind once its class is there.
    if (pSorter != nullptr)
        expected.push_back(doc.GetModelCode() + ",0003,05," + pSorter->m_strName + "," +
                           pSorter->m_strName + "," + pSorter->m_strName + ",,,,,," + kNow + "," +
                           kNow);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), expected);

    CQoremuDoc empty;
    EXPECT_EQ(Lines(ExportDeviceMaster(empty, kNow)).size(), 1u); // the header alone
}

TEST(MasterDataExports, LocationMasterWalksTheManagersRacksBayByBay)
{
    CQoremuDoc doc;
    CGLStockPalletManager* pManager = AddManager(doc);
    std::string strName;
    const int nId = doc.NewElementName("STOCK_", strName);
    auto* pStock = new CGLStock(0.0f, 0.0f, 0.0f, strName, nId, &doc);
    doc.AddElement(pStock, true);
    CGLRack* pRack = AddRackToStock(pStock);
    ASSERT_NE(pRack, nullptr);
    pStock->SetLocationPrefix("A1");
    pRack->m_nBank = 3;
    pRack->SetStartBayNumber(1);
    pRack->SetBayCount(2);
    pRack->SetLevelCount(2);
    pRack->SetCsvCode(2);
    pRack->SetCsvFlags(0x11);
    pManager->AddConnection("ControlConnect1", pStock);

    const std::vector<std::string> csv = Lines(ExportLocationMaster(doc, true, kNow));
    ASSERT_EQ(csv.size(), 5u);
    const std::string strTail = ",MANAGER,,02,1,0,0,0,1," + std::string(kNow) + "," + kNow;
    EXPECT_EQ(csv[1], doc.GetModelCode() + ",A1-03-01-01" + strTail);
    EXPECT_EQ(csv[2], doc.GetModelCode() + ",A1-03-01-02" + strTail);
    EXPECT_EQ(csv[3], doc.GetModelCode() + ",A1-03-02-01" + strTail);
    EXPECT_EQ(csv[4], doc.GetModelCode() + ",A1-03-02-02" + strTail);

    const std::vector<std::string> text = Lines(ExportLocationMaster(doc, false, kNow));
    ASSERT_EQ(text.size(), 4u);
    EXPECT_EQ(text[0], "A1-03-01-01, MANAGER");
    EXPECT_EQ(text[3], "A1-03-02-02, MANAGER");
    // A rack that numbers its bays with a step: the first bay plus the index times the step.
    pRack->SetStartBayNumber(5);
    pRack->SetBayStepMode(1);
    pRack->SetBayStep(3);
    EXPECT_EQ(Lines(ExportLocationMaster(doc, false, kNow)),
              (std::vector<std::string>{"A1-03-05-01, MANAGER", "A1-03-05-02, MANAGER",
                                        "A1-03-08-01, MANAGER", "A1-03-08-02, MANAGER"}));
    pRack->SetStartBayNumber(1);
    pRack->SetBayStepMode(0);

    // A crane under the manager writes its banks, bays and levels after the rack.
    auto* pCrane = static_cast<CGLCrane*>(Add(doc, "CGLCrane", "CRANE_"));
    pCrane->SetBankCount(2);
    pCrane->SetBayCount(1);
    pCrane->SetLevelCount(1);
    pCrane->SetFirstBank(1);
    pCrane->SetJobArea("C1");
    pManager->AddConnection("ControlConnect1", pCrane);
    const std::vector<std::string> more = Lines(ExportLocationMaster(doc, false, kNow));
    ASSERT_EQ(more.size(), 6u);
    EXPECT_EQ(more[4], "C1-01-01-01, MANAGER");
    EXPECT_EQ(more[5], "C1-02-01-01, MANAGER");

    // A linear track system under the manager: its lines carry the export's one time stamp.
    auto* pTracks =
        static_cast<CGLLinearTrackSystem*>(Add(doc, "CGLLinearTrackSystem", "LINEAR_TRACK_"));
    ASSERT_NE(pTracks, nullptr);
    pTracks->SetJobArea("L1");
    pTracks->SetSpanCount(1);
    pTracks->SetSpanCellCount(1);
    pTracks->SetLevelCount(1);
    pTracks->OnParametersChanged();
    pManager->AddConnection("ControlConnect1", pTracks);
    const std::vector<std::string> all = Lines(ExportLocationMaster(doc, true, kNow));
    ASSERT_EQ(all.size(), 9u);
    const std::string strStamp = "," + std::string(kNow) + "," + kNow;
    for (const std::string& strLine : std::vector<std::string>(all.begin() + 1, all.end()))
        EXPECT_EQ(strLine.substr(strLine.size() - strStamp.size()), strStamp) << strLine;
    EXPECT_EQ(all[7].rfind(doc.GetModelCode() + ",L1-01-01-01,MANAGER,", 0), 0u) << all[7];

    // Its area is its job manager's name, written whole however long it is.
    CGLElement* pJobs = Add(doc, "CGLJobManager", "JOB_MANAGER_");
    ASSERT_NE(pJobs, nullptr);
    const std::string strArea(300, 'J');
    pJobs->Rename(strArea, 0);
    pTracks->AddConnection("ControlConnect8", pJobs);
    const std::vector<std::string> named = Lines(ExportLocationMaster(doc, true, kNow));
    ASSERT_EQ(named.size(), 9u);
    EXPECT_EQ(named[7],
              doc.GetModelCode() + ",L1-01-01-01,MANAGER," + strArea + ",01,1,0,0,0,1" + strStamp);

    // A crane linked to job managers writes one line per manager for each cell, in link order;
    // an element of that link that is no job manager names none.
    CGLElement* pJobsA = Add(doc, "CGLJobManager", "JOB_MANAGER_");
    CGLElement* pJobsB = Add(doc, "CGLJobManager", "JOB_MANAGER_");
    ASSERT_TRUE(pJobsA != nullptr && pJobsB != nullptr);
    pCrane->AddConnection("ControlConnect8", pJobsB);
    pCrane->AddConnection("ControlConnect8", pStock);
    pCrane->AddConnection("ControlConnect8", pJobsA);
    std::vector<std::string> crane;
    for (const std::string& strLine : Lines(ExportLocationMaster(doc, true, kNow)))
        if (strLine.find(",C1-") != std::string::npos)
            crane.push_back(strLine);
    const std::string strCrane = doc.GetModelCode() + ",C1-0";
    EXPECT_EQ(crane,
              (std::vector<std::string>{
                  strCrane + "1-01-01,MANAGER," + pJobsB->m_strName + ",01,1,0,0,0,1" + strStamp,
                  strCrane + "1-01-01,MANAGER," + pJobsA->m_strName + ",01,1,0,0,0,1" + strStamp,
                  strCrane + "2-01-01,MANAGER," + pJobsB->m_strName + ",01,1,0,0,0,1" + strStamp,
                  strCrane + "2-01-01,MANAGER," + pJobsA->m_strName + ",01,1,0,0,0,1" + strStamp}));
}

namespace
{
// The program's frame with the save dialog answered by a path (empty: cancelled).
class CExportShell : public CServerFrame
{
public:
    bool ChooseSaveFile(const std::string& strExt, const std::string& strName,
                        const std::string& strFilter, std::string& strPath) override
    {
        m_strExt = strExt;
        m_strOffered = strName;
        m_strFilter = strFilter;
        strPath = m_strPath;
        return !m_strPath.empty();
    }
    std::string m_strPath, m_strExt, m_strOffered, m_strFilter;
};

// A document whose export commands ask the export shell for their files, with a temporary folder
// for them; at the end, also when a test stops early, the shell is taken back and the folder goes.
struct CExportRun
{
    CExportRun() { doc.SetShell(&shell); }
    ~CExportRun()
    {
        doc.SetShell(nullptr);
        std::filesystem::remove_all(strFolder);
    }
    CQoremuDoc doc;
    CExportShell shell;
    std::string strFolder = qpath::CreateTempFolder("masters");
};

std::string ReadBytes(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text of an exported file, read as the warehouse system reads it.
std::string ReadFile(const std::string& strPath)
{
    return DecodeFileText(ReadBytes(strPath));
}
} // namespace

// A linear track system writes its cells by global bank, bay and level (level innermost); the
// detailed form gives each cell one line per job manager it is linked to, in link order, and an
// element of that link that is no job manager names none.
TEST(MasterDataExports, ALinearTrackSystemWritesEachCellOncePerLinkedJobManager)
{
    CQoremuDoc doc;
    CGLStockPalletManager* pManager = AddManager(doc);
    auto* pTracks =
        static_cast<CGLLinearTrackSystem*>(Add(doc, "CGLLinearTrackSystem", "LINEAR_TRACK_"));
    ASSERT_NE(pTracks, nullptr);
    pTracks->SetJobArea("L7");
    pTracks->SetFirstBank(3);
    pTracks->SetSpanCount(1);
    pTracks->SetSpanCellCount(2);
    pTracks->SetLevelCount(2);
    pTracks->OnParametersChanged();
    pManager->AddConnection("ControlConnect1", pTracks);

    const std::vector<std::string> cells = {"03-01-01", "03-01-02", "03-02-01", "03-02-02",
                                            "04-01-01", "04-01-02", "04-02-01", "04-02-02"};
    std::vector<std::string> expected;
    for (const std::string& strCell : cells)
        expected.push_back("L7-" + strCell + ", MANAGER");
    EXPECT_EQ(Lines(ExportLocationMaster(doc, false, kNow)), expected);

    CGLElement* pJobsB = Add(doc, "CGLJobManager", "JOB_MANAGER_");
    CGLElement* pConveyor = Add(doc, "CGLConveyer", "STRAIGHT_CONVEYER_");
    CGLElement* pJobsA = Add(doc, "CGLJobManager", "JOB_MANAGER_");
    ASSERT_TRUE(pJobsA != nullptr && pJobsB != nullptr && pConveyor != nullptr);
    pTracks->AddConnection("ControlConnect8", pJobsB);
    pTracks->AddConnection("ControlConnect8", pConveyor);
    pTracks->AddConnection("ControlConnect8", pJobsA);
    const std::string strStamp = "," + std::string(kNow) + "," + kNow;
    expected.clear();
    for (const std::string& strCell : cells)
        for (const CGLElement* pJobs : {pJobsB, pJobsA})
            expected.push_back(doc.GetModelCode() + ",L7-" + strCell + ",MANAGER," +
                               pJobs->m_strName + ",01,1,0,0,0,1" + strStamp);
    const std::vector<std::string> csv = Lines(ExportLocationMaster(doc, true, kNow));
    ASSERT_FALSE(csv.empty());
    EXPECT_EQ(std::vector<std::string>(csv.begin() + 1, csv.end()), expected);
}

// The two location-master commands as the menu gives them: the file the user picks gets the
// stock's rack, the crane and the linear track system under the manager, every row with the one
// time stamp of the file (the crane's rows too, which also name the crane's job manager).
TEST(MasterDataExports, TheLocationMasterCommandsWriteEachManagersDevicesToTheChosenFile)
{
    CExportRun run;
    auto& [doc, shell, strFolder] = run;
    auto* pManager =
        static_cast<CGLStockPalletManager*>(Add(doc, "CGLStockPalletManager", "STOCK_PALLET_MGR_"));
    ASSERT_NE(pManager, nullptr);
    auto* pStock = static_cast<CGLStock*>(Add(doc, "CGLStock", "STOCK_"));
    ASSERT_NE(pStock, nullptr);
    CGLRack* pRack = AddRackToStock(pStock);
    ASSERT_NE(pRack, nullptr);
    pStock->SetLocationPrefix("A1");
    pRack->m_nBank = 3;
    pRack->SetStartBayNumber(1);
    pRack->SetBayCount(2);
    pRack->SetLevelCount(1);
    auto* pCrane = static_cast<CGLCrane*>(Add(doc, "CGLCrane", "CRANE_"));
    pCrane->SetBankCount(1);
    pCrane->SetBayCount(1);
    pCrane->SetLevelCount(1);
    pCrane->SetFirstBank(2);
    pCrane->SetJobArea("C1");
    CGLElement* pJobs = Add(doc, "CGLJobManager", "JOB_MANAGER_");
    ASSERT_NE(pJobs, nullptr);
    pCrane->AddConnection("ControlConnect8", pJobs);
    pManager->AddConnection("ControlConnect1", pStock);
    pManager->AddConnection("ControlConnect1", pCrane);
    Add(doc, "CGLConveyer", "STRAIGHT_CONVEYER_"); // no manager: writes nothing

    // Cancelled: no file.
    ASSERT_TRUE(doc.OnCreationCommand(33770));
    EXPECT_EQ(shell.m_strOffered, "locationMaster.csv");
    EXPECT_EQ(shell.m_strExt, "txt");
    EXPECT_EQ(shell.m_strFilter, "txt file (*.txt)|*.txt|All Files (*.*)|*.*||");

    shell.m_strPath = strFolder + "/loc.csv";
    ASSERT_TRUE(doc.OnCreationCommand(33770));
    const std::vector<std::string> csv = Lines(ReadFile(shell.m_strPath));
    ASSERT_EQ(csv.size(), 4u);
    EXPECT_EQ(csv[0], "SOK_COD,LOC_COD,DVC_MEI,ARA_MEI,LOC_SBT,PKGSYO_FLG,HOJSYO_FLG,SWKSYO_FLG,"
                      "KROSYO_FLG,NYKSYO_FLG,TRK_DAT,KSN_DAT");
    const std::string strHead = doc.GetModelCode() + ",";
    EXPECT_EQ(csv[1].rfind(strHead + "A1-03-01-01," + pManager->m_strName + ",,", 0), 0u) << csv[1];
    EXPECT_EQ(csv[2].rfind(strHead + "A1-03-02-01," + pManager->m_strName + ",,", 0), 0u) << csv[2];
    EXPECT_EQ(csv[3].rfind(
                  strHead + "C1-02-01-01," + pManager->m_strName + "," + pJobs->m_strName + ",", 0),
              0u)
        << csv[3];
    // One stamp "hh:mm:ss yyyy/mm/dd", twice on every row, the same on all rows.
    const std::string strStamp = csv[1].substr(csv[1].size() - 19);
    ASSERT_EQ(strStamp.size(), 19u);
    EXPECT_EQ(strStamp[2], ':');
    EXPECT_EQ(strStamp[8], ' ');
    EXPECT_EQ(strStamp[13], '/');
    for (std::size_t i = 1; i < csv.size(); ++i)
        EXPECT_EQ(csv[i].substr(csv[i].size() - 39), strStamp + "," + strStamp) << csv[i];

    shell.m_strPath = strFolder + "/loc.txt";
    ASSERT_TRUE(doc.OnCreationCommand(33691));
    EXPECT_EQ(shell.m_strOffered, "locationMaster.txt");
    EXPECT_EQ(Lines(ReadFile(shell.m_strPath)),
              (std::vector<std::string>{"A1-03-01-01, " + pManager->m_strName,
                                        "A1-03-02-01, " + pManager->m_strName,
                                        "C1-02-01-01, " + pManager->m_strName}));
}

// The device master as the menu gives it: a terminal (a station of the same family) is no
// device, a reservation agent is one of kind 12; numbering counts only the devices written.
TEST(MasterDataExports, TheDeviceMasterCommandWritesTheDevicesToTheChosenFile)
{
    CExportRun run;
    // References, not a structured binding: the row lambda captures the document, which older
    // compilers refuse of a structured binding.
    CQoremuDoc& doc = run.doc;
    CExportShell& shell = run.shell;
    const std::string& strFolder = run.strFolder;
    CGLElement* pCrane = Add(doc, "CGLCrane", "CRANE_");
    CGLElement* pTerminal = Add(doc, "CGLQUVTerminal", "QUV_TERMINAL_");
    CGLElement* pAgent = Add(doc, "CGLReservationAgent", "RESERVATION_AGENT_");
    ASSERT_NE(pCrane, nullptr);
    ASSERT_NE(pTerminal, nullptr);
    ASSERT_NE(pAgent, nullptr);

    shell.m_strPath = strFolder + "/devices.csv";
    ASSERT_TRUE(doc.OnCreationCommand(33769));
    EXPECT_EQ(shell.m_strOffered, "DeviceMaster.csv");
    EXPECT_EQ(shell.m_strFilter, "txt file (*.txt)|*.txt|All Files (*.*)|*.*||");
    const std::vector<std::string> lines = Lines(ReadFile(shell.m_strPath));
    ASSERT_EQ(lines.size(), 3u);
    const auto row = [&](const char* pszNumber, const char* pszKind, const CGLElement* p)
    {
        const std::string& n = p->m_strName;
        const std::string strNow = lines[1].substr(lines[1].size() - 19);
        return doc.GetModelCode() + "," + pszNumber + "," + pszKind + "," + n + "," + n + "," + n +
               ",,,,,," + strNow + "," + strNow;
    };
    EXPECT_EQ(lines[1], row("0001", "01", pCrane));
    EXPECT_EQ(lines[2], row("0002", "12", pAgent));
}

// The files are in code page 932: the model code of a new model ("未定義モデルコード") is written
// in its two-byte form; the summary, whose headings code page 932 cannot hold, is UTF-8 with a
// byte-order mark, so that its headings survive.
TEST(MasterDataExports, TheFilesAreWrittenInCodePage932)
{
    CExportRun run;
    auto& [doc, shell, strFolder] = run;
    CGLElement* pCrane = Add(doc, "CGLCrane", "CRANE_");
    ASSERT_NE(pCrane, nullptr);
    shell.m_strPath = strFolder + "/devices.csv";
    ASSERT_TRUE(doc.OnCreationCommand(33769));
    const std::string strBytes = ReadBytes(shell.m_strPath);
    std::string strCode;
    ASSERT_TRUE(Utf8ToCp932("未定義モデルコード,0001,01,", strCode));
    const std::size_t nRow = strBytes.find('\n') + 1;
    EXPECT_EQ(strBytes.substr(nRow, strCode.size()), strCode);
    EXPECT_EQ(strBytes.find("\xEF\xBB\xBF"), std::string::npos);

    auto* pOrders = new COrderFileDB;
    auto* pInfo = new COrderInfo("J", CDateTime(), "shipment", "", "");
    pInfo->m_strFilePath = "orders.xml";
    ASSERT_TRUE(pOrders->RegisterOrderFile(pInfo));
    doc.GetRecord().m_pOrderFileDB.reset(pOrders);
    shell.m_strPath = strFolder + "/summary.csv";
    ASSERT_TRUE(doc.OnCreationCommand(33761));
    const std::string strSummary = ReadBytes(shell.m_strPath);
    EXPECT_EQ(strSummary.rfind("\xEF\xBB\xBF[路径信息单位商品累计表]\nJobID,J\n", 0), 0u)
        << strSummary;
}

namespace
{
struct SOrderLine
{
    const char* pszRoute;
    const char* pszBarCode;
    const char* pszDestination;
    const char* pszProduct;
    int nQuantity;
};

// A section of the order file, of the given line kind, holding one list of these lines.
void AddSection(COrderInfo& info, int nKind, const char* pszKubun,
                std::initializer_list<SOrderLine> lines)
{
    auto* pSection = new COrderSection;
    pSection->m_strOrderKubun = pszKubun;
    auto* pLines = new CObList;
    for (const SOrderLine& l : lines)
    {
        auto* pLine = new COrderData;
        pLine->m_strRoute = l.pszRoute;
        pLine->m_strBarCode = l.pszBarCode;
        pLine->m_strDestination = l.pszDestination;
        pLine->m_strProductID = l.pszProduct;
        pLine->m_nQuantity = l.nQuantity;
        pLine->SetLinks(&info, pSection, nullptr);
        pLines->AddTail(pLine);
    }
    pSection->AddOrderList("L" + std::to_string(info.GetSectionList(nKind).GetCount()), pLines,
                           new COrderListAttr);
    info.GetSectionList(nKind).AddTail(pSection);
}
} // namespace

// The summary and the destination master as the menu gives them: an order file of kind
// "ARRIVAL" counts whatever its case, one of kind "transfer" does not; only lines of kind "01"
// or "03" are summed, per route (first block) and per bar code (second block) and product, a
// line without the key being left out of that block only; destinations are written once each.
TEST(MasterDataExports, TheSummaryAndDestinationMasterSumTheLinesOfArrivalsAndShipments)
{
    CExportRun run;
    auto& [doc, shell, strFolder] = run;
    auto* pOrders = new COrderFileDB;
    auto* pArrival = new COrderInfo("J", CDateTime(), "ARRIVAL", "", "");
    pArrival->m_strFilePath = "j.xml";
    AddSection(*pArrival, COrderInfo::Picking, "01",
               {{"R1", "B1", "D1", "P1", 2},
                {"R1", "B1", "D1", "P1", 3},
                {"R1", "", "", "P2", 1},
                {"", "B2", "D2", "P1", 9}});
    AddSection(*pArrival, COrderInfo::Picking, "02", {{"R1", "B1", "D9", "P1", 100}});
    AddSection(*pArrival, COrderInfo::Assort, "03", {{"R2", "B3", "D1", "P3", 4}});
    auto* pTransfer = new COrderInfo("T", CDateTime(), "transfer", "", "");
    pTransfer->m_strFilePath = "t.xml";
    AddSection(*pTransfer, COrderInfo::Picking, "01", {{"R1", "B1", "D8", "P1", 50}});
    ASSERT_TRUE(pOrders->RegisterOrderFile(pArrival));
    ASSERT_TRUE(pOrders->RegisterOrderFile(pTransfer));
    doc.GetRecord().m_pOrderFileDB.reset(pOrders);

    shell.m_strPath = strFolder + "/summary.csv";
    ASSERT_TRUE(doc.OnCreationCommand(33761));
    EXPECT_EQ(shell.m_strOffered, "Summary.csv");
    EXPECT_EQ(ReadFile(shell.m_strPath), "[路径信息单位商品累计表]\n"
                                         "JobID,J\n"
                                         "SectionName,PickingSection\n"
                                         "R1,P1,5\n"
                                         "R1,P2,1\n"
                                         "SectionName,AssortSection\n"
                                         "R2,P3,4\n"
                                         "SectionName,DepalletizeSection\n"
                                         "[条码信息单位商品累计表]\n"
                                         "JobID,J\n"
                                         "SectionName,PickingSection\n"
                                         "B1,P1,5\n"
                                         "B2,P1,9\n"
                                         "SectionName,AssortSection\n"
                                         "B3,P3,4\n"
                                         "SectionName,DepalletizeSection\n");

    shell.m_strPath = strFolder + "/dest.csv";
    ASSERT_TRUE(doc.OnCreationCommand(33767));
    EXPECT_EQ(shell.m_strOffered, "DestMaster.csv");
    const std::vector<std::string> lines = Lines(ReadFile(shell.m_strPath));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "USR_IDX,NTK_COD,NTK_MEI,NTK_ADR,NTK002_ADR,NTKADR_COD,NTK_KBN,NTK_ZIP,"
                        "NTK_TEL,TRK_DAT,KSN_DAT");
    const std::string strNow = lines[1].substr(lines[1].size() - 19);
    const std::string strTail = ",,,,,,," + strNow + "," + strNow;
    EXPECT_EQ(lines[1], "未定義名称,D1,D1" + strTail);
    EXPECT_EQ(lines[2], "未定義名称,D2,D2" + strTail);
}

// The product and category masters as the menu gives them, from the products of a product-master
// file the user gives: one row per product with its category (or "default"), one row per
// category, each ending with the file's one time stamp twice; the rows' order is free.
TEST(MasterDataExports, TheProductAndCategoryMasterCommandsWriteTheProductsOfTheMasterFile)
{
    CExportRun run;
    auto& [doc, shell, strFolder] = run;
    const std::string strMaster = strFolder + "/master.xml";
    auto product = [](const char* pszAttributes)
    {
        return std::string("<productMaster><product ") + pszAttributes +
               "/><data style=\"bara\"><size length=\"1\" width=\"1\" height=\"1\"/><simulation/>"
               "</data></productMaster>";
    };
    std::ofstream(strMaster, std::ios::binary)
        << "<ProductMasterList>" + product("name=\"Pear\" category=\" Fruit \"") +
               product("name=\"Apple\" category=\"Fruit\"") + product("name=\"Bolt\"") +
               "</ProductMasterList>";
    auto* pProducts = dynamic_cast<CProductMasterDB*>(doc.GetRecord().m_pProductMasterDB.get());
    ASSERT_NE(pProducts, nullptr);
    ASSERT_TRUE(pProducts->ReadProductMasterFile(strMaster));

    shell.m_strPath = strFolder + "/products.csv";
    ASSERT_TRUE(doc.OnCreationCommand(33766));
    EXPECT_EQ(shell.m_strOffered, "ProductMaster.csv");
    std::vector<std::string> lines = Lines(ReadFile(shell.m_strPath));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0],
              "SOK_COD,SHN_COD,SHN_MEI,NNS_COD,SHNBRI_COD,SHNBRI_MEI,NSG_KBN,NSG_COD,NSG_MEI,"
              "SETSHN_COD,KKK_COD,IPN_CAP,SHN_DPH,SHN_WDH,SHN_HGT,SKI_SRY,KPO_SRY,KPOBAL_SRY,"
              "UNT_KBN,KKN_KBN,WET_TNI,CAP_TNI,KPO_CAP,IPN_WET,HJNPLT_COD,IRI_SRY,IRO_COD,IRO_MEI,"
              "SIZ_COD,ISM_COD,SOKSYU_KBN,SHNKNR_KBN,UNTSYU_KBN,UNT_COD,PLTKSI_FLG,UNTMAX_SRY,"
              "SHN_BKO,TRK_DAT,KSN_DAT");
    const std::string strNow = lines[1].substr(lines[1].rfind(',') + 1);
    EXPECT_EQ(strNow.size(), 19u) << strNow; // "hh:mm:ss yyyy/mm/dd"
    const std::string strEmpty(32, ',');     // columns 6 to 37
    const std::string strCode = doc.GetModelCode();
    auto productRow = [&](const std::string& strName, const std::string& strCategory)
    {
        return strCode + "," + strName + "," + strName + ",荷主," + strCategory + strEmpty + "," +
               strNow + "," + strNow;
    };
    std::vector<std::string> rows(lines.begin() + 1, lines.end());
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> expected = {productRow("Pear", "Fruit"), productRow("Apple", "Fruit"),
                                         productRow("Bolt", "default")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(qtext::Split(lines[1], ',').size(), 39u);

    shell.m_strPath = strFolder + "/categories.csv";
    ASSERT_TRUE(doc.OnCreationCommand(33768));
    EXPECT_EQ(shell.m_strOffered, "CategoryMaster.csv");
    lines = Lines(ReadFile(shell.m_strPath));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "SOK_COD,SHNBRI_COD,SHNBRI_MEI,UNTNYKMAX_SRY,UNTSYKMAX_SRY,TRK_DAT,KSN_DAT");
    const std::string strCategoryNow = lines[1].substr(lines[1].rfind(',') + 1);
    rows.assign(lines.begin() + 1, lines.end());
    std::sort(rows.begin(), rows.end());
    expected = {strCode + ",Fruit,Fruit,,," + strCategoryNow + "," + strCategoryNow,
                strCode + ",default,default,,," + strCategoryNow + "," + strCategoryNow};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);
}

// A file that cannot be created (its folder is missing): every export command tells the user,
// writes nothing and leaves the model as it was.
TEST(MasterDataExports, AFileThatCannotBeCreatedIsReportedAndNothingIsWritten)
{
    CScopedMessageRecorder messages;
    CExportRun run;
    auto& [doc, shell, strFolder] = run;
    ASSERT_NE(Add(doc, "CGLCrane", "CRANE_"), nullptr);
    doc.SetModifiedFlag(false);
    const std::size_t nElements = doc.GetElementCount();
    shell.m_strPath = strFolder + "/missing/master.csv";
    for (const unsigned nCommand : {33761u, 33766u, 33767u, 33768u, 33769u, 33770u, 33691u})
    {
        SCOPED_TRACE(nCommand);
        const std::size_t nBefore = messages.GetCount();
        ASSERT_TRUE(doc.OnCreationCommand(nCommand));
        EXPECT_EQ(messages.GetCount(), nBefore + 1);
        EXPECT_TRUE(messages.Contains(shell.m_strPath));
    }
    EXPECT_FALSE(std::filesystem::exists(strFolder + "/missing"));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetElementCount(), nElements);
}
