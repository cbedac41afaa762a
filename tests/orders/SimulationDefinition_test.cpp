#include "control/GLOrderScheduler.h"
#include "control/sorter/GLQUVSorterController.h"
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "data/SimulationDefinition.h"
#include "devices/storage/GLStockPalletManager.h"
#include "document/QoremuDoc.h"
#include "document/UndoManager.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "tests/support/MessageTexts.h"
#include "tests/support/ServerFrame.h"
#include "tests/support/TestEnvironment.h"

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// An order scheduler that notes the sub devices it is given files for.
class CRecordingScheduler : public CGLOrderScheduler
{
public:
    void AddOrder(const CDateTime& /*start*/, bool /*bNow*/, const std::string& strPath,
                  const std::string& strTarget, const std::string& /*strOrderId*/) override
    {
        m_aTargets.push_back(strTarget);
        m_aPaths.push_back(strPath);
    }
    std::vector<std::string> m_aTargets, m_aPaths;
};

// A stock manager that notes the lists it is handed and whether a progress window came along.
class CRecordingStockManager : public CGLStockPalletManager
{
public:
    void ApplyInitializeSection(const COrderSection& section, CProgressWindow* pProgress) override
    {
        m_aLists.insert(m_aLists.end(), section.m_ListIDs.begin(), section.m_ListIDs.end());
        m_bProgress = m_bProgress && pProgress != nullptr;
    }
    std::vector<std::string> m_aLists;
    bool m_bProgress = true;
};

// The frame, with the progress windows it is asked to open noted.
class CProgressFrame : public CServerFrame
{
public:
    // The frame's progress window shows nothing here: the tests read what it was opened with.
    class CNoProgress : public CProgressWindow
    {
    public:
        void Step(int) override {}
    };
    std::unique_ptr<CProgressWindow> OpenProgress(const std::string& strTitle,
                                                  const std::string& strText, int nRange) override
    {
        m_aOpened.push_back(strTitle + "|" + strText + "|" + std::to_string(nRange));
        return std::make_unique<CNoProgress>();
    }
    std::vector<std::string> m_aOpened;
};

std::string Data(const char* pszName)
{
    return TestDataDir() + "/" + pszName;
}

class SimulationDefinition : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pScheduler = new CRecordingScheduler;
        m_pScheduler->m_strName = "SCHED";
        m_pScheduler->SetDocument(&m_doc);
        m_doc.AddElement(m_pScheduler, true);
        m_doc.SetStartDate(CDateTime(2026, 12, 1, 6, 0, 0));
        m_doc.ResetClock();
        m_doc.SetStartDate(CDateTime(2026, 12, 2, 6, 0, 0)); // the clock shows whether a reset ran
        m_strFolder = qpath::CreateTempFolder("definition");
    }

    // A definition of the given body in the temporary folder.
    std::string Write(const std::string& strBody)
    {
        const std::string strPath = m_strFolder + "/definition.xml";
        std::ofstream(strPath) << "<?xml version=\"1.0\"?><SimulationMasterInfo>" << strBody
                               << "</SimulationMasterInfo>";
        return strPath;
    }
    COrderFileDB& Orders()
    {
        return *dynamic_cast<COrderFileDB*>(m_doc.GetRecord().m_pOrderFileDB.get());
    }
    CProductMasterDB& Products()
    {
        return *dynamic_cast<CProductMasterDB*>(m_doc.GetRecord().m_pProductMasterDB.get());
    }
    bool ClockWasReset() const { return m_doc.GetSimulationTime() == m_doc.GetStartDate(); }

    CQoremuDoc m_doc;
    CRecordingScheduler* m_pScheduler = nullptr;
    std::string m_strFolder;
};
} // namespace

TEST_F(SimulationDefinition, OneArrivalOrderFileClearsTheMasterResetsAndOffersItsKindsInOrder)
{
    CScopedMessageRecorder rec;
    Products().AddProduct("OLD", new CProductMaster);
    const std::string strPath =
        Write("<file type=\"ORDER\" path=\"" + Data("definition/arrival_kinds.xml") + "\"/>");
    ASSERT_TRUE(m_doc.ReadSimulationDefinition(strPath))
        << ::testing::PrintToString(RecordedTexts(rec));
    EXPECT_EQ(rec.GetCount(), 0u);
    EXPECT_FALSE(Products().Contains("OLD"));
    EXPECT_TRUE(ClockWasReset());
    ASSERT_EQ(Orders().m_ArrivalFiles.GetCount(), 1u); // kept over the definition's own reset
    EXPECT_EQ(m_pScheduler->m_aTargets,
              (std::vector<std::string>{"in", "option", "arrival", "quv"}));

    // The document's own reset clears the three databases.
    m_doc.OnSimulationReset();
    EXPECT_EQ(Orders().m_Files.GetCount(), 0u);
}

// The ship schedules a definition names give a truck without a ship time the definition's start
// time; they are kept over the definition's own reset, read afresh by its next reading (not
// added twice) and cleared by the document's reset.
TEST_F(SimulationDefinition, ShipSchedulesTakeItsStartTimeAndLastUntilTheDocumentsReset)
{
    CScopedMessageRecorder rec;
    const std::string strPath =
        Write("<initialize time=\"12/14/2026 07:30:00\"/><file type=\"Ship_Schedule\" path=\"" +
              Data("ships/equal_times_and_defaults.xml") + "\"/>");
    auto& ships = *dynamic_cast<CTrackInfoDB*>(m_doc.GetRecord().m_pTrackInfoDB.get());
    auto trucks = [&ships]
    {
        std::vector<std::string> a;
        for (const CTrackScheduleData* p : ships.m_Schedules)
            a.push_back(p->m_strId);
        return a;
    };
    for (int nRead = 1; nRead <= 2; ++nRead)
    {
        SCOPED_TRACE(nRead);
        ASSERT_TRUE(m_doc.ReadSimulationDefinition(strPath))
            << ::testing::PrintToString(RecordedTexts(rec));
        EXPECT_TRUE(ClockWasReset());
        // S4 has no ship time and S5 none that reads: both leave at the start, in file order.
        EXPECT_EQ(trucks(), (std::vector<std::string>{"S4", "S5", "S3", "S1", "S2"}));
        EXPECT_EQ(ships.FindScheduleByRoute("R4")->m_ShipTime, CDateTime(2026, 12, 14, 7, 30, 0));
        EXPECT_TRUE(ships.HasDueSchedule());
    }
    EXPECT_EQ(rec.GetCount(), 0u);

    m_doc.OnSimulationReset();
    EXPECT_TRUE(ships.m_Schedules.empty());
    EXPECT_FALSE(ships.HasDueSchedule());
}

// The product master a definition names is read afresh by each reading (its repeated product
// reported once a reading, not every product twice), kept over the definition's own reset, and
// emptied by the document's reset: no product, no default product, loaded flag 0, and look-ups
// answer nothing without a message.
TEST_F(SimulationDefinition, TheProductMasterItNamesLastsUntilTheDocumentsReset)
{
    CScopedMessageRecorder rec;
    const std::string strPath = Write("<file type=\"master\" path=\"" +
                                      Data("products/lone_inner_and_container.xml") + "\"/>");
    CProductMasterDB& products = Products();
    for (int nRead = 1; nRead <= 2; ++nRead)
    {
        SCOPED_TRACE(nRead);
        ASSERT_TRUE(m_doc.ReadSimulationDefinition(strPath));
        EXPECT_TRUE(ClockWasReset());
        EXPECT_EQ(products.m_Products.GetCount(), 2u);
        EXPECT_EQ(products.m_bLoaded, 1);
        EXPECT_EQ(products.FindProductMaster("Pear"), products.FindProductMaster("Apple"));
    }
    EXPECT_EQ(RecordedTexts(rec), std::vector<std::string>(2, ResourceMessage(568, "Apple")));

    m_doc.OnSimulationReset();
    EXPECT_EQ(products.m_Products.GetCount(), 0u);
    EXPECT_EQ(products.m_pDefault, nullptr);
    EXPECT_EQ(products.m_bLoaded, 0);
    EXPECT_EQ(products.FindProductMaster("Apple"), nullptr);
    EXPECT_EQ(products.GetUnitCount("Apple", 0), 0);
    EXPECT_EQ(rec.GetCount(), 2u);
}

// A definition clears the order files before it reads them, so it reads again; one that names
// the same order file twice fails on the file's repeated ID and applies nothing.
TEST_F(SimulationDefinition, ReadsAgainButNotTheSameOrderFileTwice)
{
    CScopedMessageRecorder rec;
    const std::string strOrder = Data("definition/arrival_kinds.xml");
    const std::string strFile = "<file type=\"order\" path=\"" + strOrder + "\"/>";
    const std::string strPath = Write(strFile);
    ASSERT_TRUE(m_doc.ReadSimulationDefinition(strPath));
    ASSERT_TRUE(m_doc.ReadSimulationDefinition(strPath))
        << ::testing::PrintToString(RecordedTexts(rec));
    EXPECT_EQ(rec.GetCount(), 0u);
    EXPECT_EQ(Orders().m_Files.GetCount(), 1u);
    EXPECT_EQ(Orders().m_ArrivalFiles.GetCount(), 1u);
    EXPECT_EQ(m_pScheduler->m_aTargets.size(), 8u);

    m_pScheduler->m_aTargets.clear();
    m_doc.SetStartDate(CDateTime(2026, 12, 3, 6, 0, 0));
    EXPECT_FALSE(m_doc.ReadSimulationDefinition(Write(strFile + strFile)));
    EXPECT_EQ(
        RecordedTexts(rec),
        (std::vector<std::string>{ResourceMessage(514) + ResourceMessage(620, "ARR"),
                                  ResourceMessage(593), ResourceMessage(556, strOrder.c_str())}));
    EXPECT_FALSE(ClockWasReset());
    EXPECT_TRUE(m_pScheduler->m_aTargets.empty());
}

TEST_F(SimulationDefinition, UnreadableOrderFileAppliesNothing)
{
    CScopedMessageRecorder rec;
    const std::string strMissing = m_strFolder + "/missing.xml";
    const std::string strPath =
        Write("<initialize steptime=\"2\"/><file type=\"order\" path=\"missing.xml\"/>");
    EXPECT_FALSE(m_doc.ReadSimulationDefinition(strPath));
    ASSERT_FALSE(rec.GetMessages().empty());
    EXPECT_EQ(RecordedTexts(rec).back(),
              qtext::Format(LoadResourceString(556).c_str(), strMissing.c_str()));
    EXPECT_FALSE(ClockWasReset());
    EXPECT_NE(m_doc.GetFixedStep(), 2.0);
    EXPECT_TRUE(m_pScheduler->m_aTargets.empty());
}

TEST_F(SimulationDefinition, RunSettings)
{
    struct SCase
    {
        const char* pszInitialize;
        double dStep; // expected fixed step, or -1 when none is set
        bool bReset;  // whether the document was reset
        bool bKeepStart;
    };
    const SCase aCases[] = {
        {"steptime=\"-3\"", 0.1, true, false},  {"steptime=\"25\"", 10.0, true, false},
        {"steptime=\"abc\"", 0.0, true, false}, {"steptime=\"0\"", 0.0, true, false},
        {"steptime=\"2.5\"", 2.5, true, false}, {"reset=\"NONE\"", -1.0, false, false},
        {"time=\"null\"", -1.0, true, true},    {"time=\"\"", -1.0, true, true},
    };
    for (const SCase& c : aCases)
    {
        CScopedMessageRecorder rec;
        SetUp();
        const CDateTime start = m_doc.GetStartDate();
        const std::string strPath = Write(std::string("<initialize ") + c.pszInitialize +
                                          " user_name=\"U\" sim_code=\"S\" model_code=\"M\"/>"
                                          "<file type=\"other\" path=\"x\"/>");
        ASSERT_TRUE(m_doc.ReadSimulationDefinition(strPath)) << c.pszInitialize;
        if (c.dStep >= 0.0)
        {
            EXPECT_DOUBLE_EQ(m_doc.GetFixedStep(), c.dStep) << c.pszInitialize;
            EXPECT_TRUE(m_doc.IsFixedStepMode()) << c.pszInitialize;
        }
        EXPECT_EQ(ClockWasReset(), c.bReset) << c.pszInitialize;
        if (c.bKeepStart)
        {
            EXPECT_EQ(m_doc.GetStartDate(), start);
        }
        EXPECT_EQ(m_doc.GetModelName(), "U");
        EXPECT_EQ(m_doc.GetModelCodeText(), "S"); // the simulation code
        EXPECT_EQ(m_doc.GetModelCode(), "M");
        EXPECT_EQ(rec.GetCount(), 0u) << c.pszInitialize;
        m_doc.RemoveElement(m_pScheduler, 1);
    }
}

// A definition's start time is the run's start, and its day at midnight the start day.
TEST_F(SimulationDefinition, TheStartTimeAlsoSetsTheStartDay)
{
    CScopedMessageRecorder rec;
    ASSERT_TRUE(m_doc.ReadSimulationDefinition(
        Write("<initialize time=\"12/24/2026 08:30:15\"/><file type=\"other\" path=\"x\"/>")))
        << ::testing::PrintToString(RecordedTexts(rec));
    EXPECT_EQ(m_doc.GetStartDate().Format("%Y-%m-%d %H:%M:%S"), "2026-12-24 08:30:15");
    EXPECT_EQ(m_doc.GetStartDay().Format("%Y-%m-%d %H:%M:%S"), "2026-12-24 00:00:00");
    EXPECT_TRUE(ClockWasReset());
}

// Each report element sets the progress channel of its kind (0 arrival, 1 shipment,
// 2 inventory) to its count and ratio; the type is taken in any case, a later one of a kind wins.
TEST_F(SimulationDefinition, ReportsSetTheProgressChannelOfTheirKind)
{
    CScopedMessageRecorder rec;
    const std::string strPath = Write("<report type=\"SHIPMENT\" count=\"200\" ratio=\"10\"/>"
                                      "<report type=\"arrival\" count=\"3\" ratio=\"4\"/>"
                                      "<report type=\"Inventory\" count=\"1\" ratio=\"1\"/>"
                                      "<report type=\"inventory\" count=\"5x\" ratio=\"six\"/>"
                                      "<file type=\"other\" path=\"x\"/>");
    ASSERT_TRUE(m_doc.ReadSimulationDefinition(strPath))
        << ::testing::PrintToString(RecordedTexts(rec));
    const int aExpected[3][2] = {{3, 4}, {200, 10}, {5, 0}}; // target, step percentage
    for (int nKind = 0; nKind < 3; ++nKind)
    {
        EXPECT_EQ(m_doc.GetSmallTable(nKind, 2), aExpected[nKind][0]) << nKind;
        EXPECT_EQ(m_doc.GetSmallTable(nKind, 1), aExpected[nKind][1]) << nKind;
    }
}

// The read command asks for the file with the definition's usual name offered, then reads it.
TEST_F(SimulationDefinition, TheReadCommandOffersTheDefinitionsFileNameAndReadsThePick)
{
    CScopedMessageRecorder rec;
    CServerFrame frame;
    frame.m_pDoc = &m_doc;
    frame.m_strOpenFile =
        Write("<initialize user_name=\"PICKED\"/><file type=\"other\" path=\"x\"/>");
    m_doc.SetShell(&frame);
    m_doc.OnReadSimulationDefinition();
    m_doc.SetShell(nullptr);
    EXPECT_EQ(frame.m_strOfferedFile, "SimulationMasterFile.xml");
    EXPECT_EQ(m_doc.GetModelName(), "PICKED");
}

// A read definition, whether it succeeds or fails, leaves no step to undo: what it loaded and
// reset is not what the recorded steps would give back.
TEST_F(SimulationDefinition, AReadForgetsTheUndoHistory)
{
    CScopedMessageRecorder rec;
    for (const char* pszBody : {"<file type=\"other\" path=\"x\"/>", "<initialize/>"})
    {
        SCOPED_TRACE(pszBody);
        m_doc.GetUndoManager()->RecordMoveStep(m_pScheduler);
        ASSERT_TRUE(m_doc.CanUndo());
        const bool bRead = m_doc.ReadSimulationDefinition(Write(pszBody));
        EXPECT_EQ(bRead, std::string(pszBody).find("file") != std::string::npos);
        EXPECT_FALSE(m_doc.CanUndo());
    }
}

TEST_F(SimulationDefinition, ShipmentFilesGoByTimeAndOneSectionPerSubDevice)
{
    CScopedMessageRecorder rec;
    const std::string strPath = Write(
        "<file type=\"order\" path=\"" + Data("definition/shipment_1000.xml") +
        "\"/><file type=\"order\" path=\"" + Data("definition/shipment_0900_two_pickings.xml") +
        "\"/><file type=\"option\" path=\"missing_option.xml\"/>");
    ASSERT_TRUE(m_doc.ReadSimulationDefinition(strPath));
    EXPECT_EQ(m_pScheduler->m_aTargets, (std::vector<std::string>{"pick09", "pick10"}));
    EXPECT_EQ(RecordedTexts(rec).back(), qtext::Format(LoadResourceString(598).c_str(), "MISSING"));
}

// Arrival files are applied before shipment files. A shipment file schedules its initialize
// sections first, each one, then its kinds in their order, only the first section of a sub
// device within a kind (also when that one had no scheduler), and reports a missing master only
// by name; an arrival file reports it also without a name.
TEST_F(SimulationDefinition, ShipmentKindsInOrderWithTheFirstSectionOfEachSubDevice)
{
    const auto Section = [](const char* pszKind, const char* pszMaster, const char* pszSub)
    {
        return std::string("<") + pszKind + "><OrderInfo OrderMasterDevice=\"" + pszMaster +
               "\" OrderSubDevice=\"" + pszSub + "\"/><OrderList ID=\"1\"><Order/></OrderList></" +
               pszKind + ">";
    };
    const auto WriteOrderFile =
        [&](const char* pszName, const char* pszPurpose, const std::string& strSections)
    {
        std::ofstream(m_strFolder + "/" + pszName)
            << "<?xml version=\"1.0\"?><VemtoMind-DataFile><GeneralInfo Version=\"1\"/>"
               "<OrderFileInfo ID=\""
            << pszName << "\" Time=\"12/14/2026 07:00:00\" Purpose=\"" << pszPurpose << "\"/>"
            << strSections << "</VemtoMind-DataFile>";
    };
    WriteOrderFile(
        "ship.xml", "Shipment",
        Section("ReplenishSection", "SCHED", "rep") + Section("SorterSection", "SCHED", "sorter") +
            Section("QuvSection", "SCHED", "quv") +
            Section("DeviceGenerateSection", "SCHED", "gen") +
            Section("OptionSection", "SCHED", "opt") + Section("AWHSection", "SCHED", "awh") +
            Section("PickingSection", "", "p") + Section("PickingSection", "SCHED", "p") +
            Section("PickingSection", "SCHED", "pick") + Section("PickingSection", "NOPE", "x") +
            Section("Device-OutOrderSection", "SCHED", "pick") +
            Section("Man-OutOrderSection", "SCHED", "mout") +
            Section("Man-OutOrderSection", "SCHED", "mout") +
            Section("Device-InOrderSection", "SCHED", "din") +
            Section("ArrivalSection", "SCHED", "arr") +
            Section("InitializeSection", "SCHED", "init") +
            Section("InitializeSection", "", "init2") +
            Section("InitializeSection", "SCHED", "init"));
    WriteOrderFile("arrive.xml", "Arrival",
                   Section("ArrivalSection", "", "a") + Section("SorterSection", "SCHED", "asort") +
                       Section("PickingSection", "SCHED", "apick"));
    CScopedMessageRecorder rec;
    ASSERT_TRUE(
        m_doc.ReadSimulationDefinition(Write("<file type=\"order\" path=\"ship.xml\"/>"
                                             "<file type=\"order\" path=\"arrive.xml\"/>")));
    EXPECT_EQ(m_pScheduler->m_aTargets,
              (std::vector<std::string>{"asort", "init", "init", "mout", "pick", "pick", "awh",
                                        "opt", "gen", "quv", "sorter", "rep"}));
    EXPECT_EQ(RecordedTexts(rec),
              (std::vector<std::string>{ResourceMessage(598, ""), ResourceMessage(598, ""),
                                        ResourceMessage(598, "NOPE")}));
}

TEST_F(SimulationDefinition, FailureRows)
{
    const std::string strFile = "<file type=\"other\" path=\"x\"/>";
    struct SRow
    {
        const char* pszWhat;
        std::string strXml; // a body, or a whole file when it starts with "<?xml"
        std::vector<std::string> aMessages;
        std::vector<std::string> aBatchMessages; // what a batch run shows
    };
    const std::string s594 = LoadResourceString(594);
    const std::string sDamaged = "XML Read Error!\n\nFileName: row.xml\nLine: 1";
    const SRow aRows[] = {
        {"other root", "<?xml version=\"1.0\"?><Definition/>", {s594}, {s594}},
        {"damaged file",
         "<?xml version=\"1.0\"?><SimulationMasterInfo><file type=\"order\"",
         {sDamaged},
         {sDamaged}},
        {"bad time", "<initialize time=\"later\"/>" + strFile, {LoadResourceString(600)}, {}},
        // Only the lower-case word stands for the document's own start.
        {"upper-case null time",
         "<initialize time=\"NULL\"/>" + strFile,
         {LoadResourceString(600)},
         {}},
        {"report without ratio",
         "<report type=\"arrival\" count=\"1\"/>" + strFile,
         {qtext::Format(LoadResourceString(589).c_str(), "ratio")},
         {qtext::Format(LoadResourceString(589).c_str(), "ratio")}},
        {"unknown report",
         "<report type=\"daily\" count=\"1\" ratio=\"2\"/>" + strFile,
         {LoadResourceString(603)},
         {}},
        {"no file",
         "<initialize/>",
         {qtext::Format(LoadResourceString(588).c_str(), "file")},
         {qtext::Format(LoadResourceString(588).c_str(), "file")}},
        {"file without path",
         "<file type=\"master\"/>",
         {qtext::Format(LoadResourceString(589).c_str(), "path")},
         {qtext::Format(LoadResourceString(589).c_str(), "path")}},
    };
    for (const SRow& row : aRows)
        for (int bBatch : {0, 1})
        {
            CScopedMessageRecorder rec;
            m_doc.SetBatchRun(bBatch);
            std::string strPath = m_strFolder + "/row.xml";
            if (row.strXml.rfind("<?xml", 0) == 0)
                std::ofstream(strPath) << row.strXml;
            else
                strPath = Write(row.strXml);
            EXPECT_FALSE(m_doc.ReadSimulationDefinition(strPath)) << row.pszWhat;
            EXPECT_EQ(RecordedTexts(rec), bBatch ? row.aBatchMessages : row.aMessages)
                << row.pszWhat << " batch " << bBatch;
            EXPECT_FALSE(ClockWasReset()) << row.pszWhat;
        }
}

// An initialize file opens one progress window over all lines of its stock sections, named
// after the file; each section goes to the stock manager its master names, and one that names
// no stock manager is reported (599) and left out. An inventory file schedules its
// Man-OutOrder sections and passes over a missing master without a word.
TEST_F(SimulationDefinition, InitialStockAndInventoryFilesGoToTheirDevices)
{
    auto* pManager = new CRecordingStockManager;
    pManager->m_strName = "STOCKMGR";
    pManager->SetDocument(&m_doc);
    m_doc.AddElement(pManager, true);
    const std::string strInitialize = m_strFolder + "/stock_start.xml";
    std::ofstream(strInitialize)
        << "<?xml version=\"1.0\"?><VemtoMind-DataFile><GeneralInfo "
           "Version=\"1.0\"/><OrderFileInfo ID=\"INIT\" "
           "Time=\"12/14/2026 07:00:00\" Purpose=\"Initialize\"/>"
           "<InitializeSection><OrderInfo OrderMasterDevice=\"STOCKMGR\"/>"
           "<OrderList ID=\"L1\"><Order Location=\"a\"/><Order Location=\"b\"/></OrderList>"
           "<OrderList ID=\"L2\"><Order Location=\"c\"/></OrderList></InitializeSection>"
           "<InitializeSection><OrderInfo OrderMasterDevice=\"NOSUCH\"/>"
           "<OrderList ID=\"L3\"><Order/></OrderList></InitializeSection>"
           "<InitializeSection><OrderInfo OrderMasterDevice=\"SCHED\"/>"
           "<OrderList ID=\"L4\"><Order/></OrderList></InitializeSection>"
           "</VemtoMind-DataFile>";
    std::ofstream(m_strFolder + "/count.xml")
        << "<?xml version=\"1.0\"?><VemtoMind-DataFile><GeneralInfo "
           "Version=\"1.0\"/><OrderFileInfo ID=\"INV\" "
           "Time=\"12/14/2026 07:00:00\" Purpose=\"Inventory\"/>"
           "<Man-OutOrderSection><OrderInfo OrderMasterDevice=\"NOSUCH\" OrderSubDevice=\"x\"/>"
           "<OrderList ID=\"1\"><Order/></OrderList></Man-OutOrderSection>"
           "<Man-OutOrderSection><OrderInfo OrderMasterDevice=\"SCHED\" OrderSubDevice=\"count\"/>"
           "<OrderList ID=\"1\"><Order/></OrderList></Man-OutOrderSection>"
           "<PickingSection><OrderInfo OrderMasterDevice=\"SCHED\" OrderSubDevice=\"pick\"/>"
           "<OrderList ID=\"1\"><Order/></OrderList></PickingSection>"
           "</VemtoMind-DataFile>";
    const std::string strPath = Write("<file type=\"order\" path=\"stock_start.xml\"/>"
                                      "<file type=\"order\" path=\"count.xml\"/>");
    for (int bBatch : {0, 1})
    {
        SCOPED_TRACE(bBatch ? "batch run" : "interactive");
        CScopedMessageRecorder rec;
        CProgressFrame frame;
        frame.m_pDoc = &m_doc;
        m_doc.SetShell(&frame);
        m_doc.SetBatchRun(bBatch);
        pManager->m_aLists.clear();
        m_pScheduler->m_aTargets.clear();
        ASSERT_TRUE(m_doc.ReadSimulationDefinition(strPath));
        m_doc.SetShell(nullptr);
        EXPECT_EQ(frame.m_aOpened, std::vector<std::string>{"初始库存设定中...|"
                                                            "初始化文件： stock_start.xml|5"});
        EXPECT_EQ(pManager->m_aLists, (std::vector<std::string>{"L1", "L2"}));
        EXPECT_TRUE(pManager->m_bProgress);
        EXPECT_EQ(m_pScheduler->m_aTargets, std::vector<std::string>{"count"});
        const std::vector<std::string> aShown = {
            qtext::Format(LoadResourceString(599).c_str(), "NOSUCH"),
            qtext::Format(LoadResourceString(599).c_str(), "SCHED")};
        EXPECT_EQ(RecordedTexts(rec), bBatch ? std::vector<std::string>{} : aShown);
    }
    m_doc.SetBatchRun(0);
}

// An option file hands each of its option sections to the sorter controller its master names,
// with the section's settings; a master that is no sorter controller is reported (598) unless
// its name is empty, and the file's other sections are not handed out.
TEST_F(SimulationDefinition, OptionFileSettingsGoToTheSorterController)
{
    auto* pSorter = new CGLQUVSorterController;
    pSorter->m_strName = "SORTER";
    pSorter->SetDocument(&m_doc);
    m_doc.AddElement(pSorter, true);
    std::ofstream(m_strFolder + "/option.xml")
        << "<?xml version=\"1.0\"?><VemtoMind-DataFile><GeneralInfo Version=\"1.0\"/>"
           "<OrderFileInfo ID=\"OPT\" Time=\"12/14/2026 07:00:00\" Purpose=\"OPTION\"/>"
           "<OptionSection><OrderInfo OrderMasterDevice=\"SORTER\" OrderSubDevice=\"S1\"/>"
           "<OrderList ID=\"QUV_CHUTE_MODE\"><Order Option=\"2\"/></OrderList>"
           "<OrderList ID=\"ORICON_COUNT\"><Order Option=\"3\"/></OrderList></OptionSection>"
           "<OptionSection><OrderInfo OrderMasterDevice=\"SCHED\"/>"
           "<OrderList ID=\"1\"><Order/></OrderList></OptionSection>"
           "<OptionSection><OrderInfo OrderMasterDevice=\"\"/>"
           "<OrderList ID=\"1\"><Order/></OrderList></OptionSection>"
           "<PickingSection><OrderInfo OrderMasterDevice=\"SCHED\" OrderSubDevice=\"pick\"/>"
           "<OrderList ID=\"1\"><Order/></OrderList></PickingSection>"
           "</VemtoMind-DataFile>";
    CScopedMessageRecorder rec;
    ASSERT_TRUE(
        m_doc.ReadSimulationDefinition(Write("<file type=\"Option\" path=\"option.xml\"/>")));
    EXPECT_EQ(pSorter->m_strChuteMode, "2");
    EXPECT_EQ(pSorter->m_nOriconCount, 3);
    EXPECT_TRUE(m_pScheduler->m_aTargets.empty());
    EXPECT_EQ(RecordedTexts(rec),
              std::vector<std::string>{qtext::Format(LoadResourceString(598).c_str(), "SCHED")});
}

// The definition's record: flags, step, start, the three report settings and the texts, in
// that order; its version word is read whatever it says.
TEST(SimulationDefinitionRecord, WritesItsFieldsInOrderAndReadsAnyVersion)
{
    COrderScheduler definition;
    definition.m_ArrivalReport = {1, 11, 12};
    definition.m_InventoryReport = {0, 31, 32};
    definition.m_ShipmentReport = {1, 21, 22};
    definition.m_bDoReset = 0;
    definition.m_bStepTimeGiven = 1;
    definition.m_bStartTimeGiven = 1;
    definition.m_dStepTime = 0.25;
    definition.m_StartTime = CDateTime(2026, 12, 14, 8, 0, 0);
    definition.m_strModelCode = "M";
    definition.m_strSimCode = "S";
    definition.m_strUserName = "U";
    CArchive out;
    definition.Serialize(out);

    CArchive in(out.GetBuffer());
    std::int32_t aInts[6] = {};
    for (std::int32_t& n : aInts)
        in >> n;
    EXPECT_EQ(std::vector<std::int32_t>(aInts, aInts + 6),
              (std::vector<std::int32_t>{1, 1, 0, 1, 0, 1})); // version, arrival, inventory,
                                                              // shipment, reset, step given
    std::int32_t nStartGiven = 0, nStatus = -1;
    double dStep = 0.0, dStart = 0.0;
    in >> nStartGiven >> dStep >> nStatus >> dStart;
    EXPECT_EQ(nStartGiven, 1);
    EXPECT_EQ(dStep, 0.25);
    EXPECT_EQ(nStatus, 0);
    EXPECT_EQ(dStart, CDateTime(2026, 12, 14, 8, 0, 0).m_dt);
    std::int32_t aReports[6] = {};
    for (std::int32_t& n : aReports)
        in >> n;
    EXPECT_EQ(std::vector<std::int32_t>(aReports, aReports + 6),
              (std::vector<std::int32_t>{11, 12, 31, 32, 21, 22})); // arrival, inventory, shipment
    std::string aTexts[3];
    in >> aTexts[0] >> aTexts[1] >> aTexts[2];
    EXPECT_EQ(std::vector<std::string>(aTexts, aTexts + 3),
              (std::vector<std::string>{"M", "S", "U"}));

    // A record of another version word reads the same fields.
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    bytes[0] = 9;
    CArchive other(bytes);
    COrderScheduler back;
    back.Serialize(other);
    EXPECT_EQ(back.m_ShipmentReport.m_nRatio, 22);
    EXPECT_EQ(back.m_strUserName, "U");
    EXPECT_EQ(back.m_StartTime, definition.m_StartTime);
}
