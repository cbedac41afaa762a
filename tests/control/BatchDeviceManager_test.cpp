#include "control/batch/GLBatchDevice.h"
#include "control/batch/GLBatchDeviceManager.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "platform/Paths.h"
#include "tests/support/NameLists.h"
#include "tests/support/TestDocServices.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Touch(const fs::path& path, int nSecondsAgo)
{
    std::ofstream(path) << "x\n";
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(nSecondsAgo));
}
} // namespace

TEST(CGLBatchDeviceManager, ReadsNineFieldRowsNormalisesTheirDatesAndWritesNumberedResults)
{
    const fs::path folder = qpath::CreateTempFolder("batchschedule");
    const fs::path file = folder / "ScheduleData.csv";
    std::ofstream(file) << "ID,DEVICE,X,START,END,A,B,C,D\n"
                           " B1 , IP2_1 ,x, 99/12/31 23:00 ,00/01/01 01:00, a , b ,,\n"
                           "B2,IP2_1,x,84/01/01 00:00,84/01/01 02:00,a,b,c\n"
                           "B3,IP2_1,x,84/01/01 00:00,84/01/01 02:00,a,b,c,d,e\n"
                           "B4,IP2_2,x,83/01/01 00:00,83/01/01 02:00,a,b,c,d\n";
    CTestDocServices doc;
    CGLBatchDeviceManager manager;
    manager.m_pDocument = &doc;
    manager.SetDataFileName(file.string());
    manager.ReadScheduleFile();
    const std::vector<std::vector<std::string>> rows = manager.GetRowTexts();
    ASSERT_EQ(rows.size(), 2u); // the header and the 8- and 10-field lines are dropped
    EXPECT_EQ(rows[0], (std::vector<std::string>{"B1", "IP2_1", "x", "12/31/1999 23:00:00",
                                                 "01/01/2000 01:00:00", "a", "b", "", ""}));
    EXPECT_EQ(rows[1][3], "01/01/2083 00:00:00");

    // A device takes the rows that name it.
    CGLBatchDevice device;
    device.m_strName = "IP2_1";
    device.LoadSchedule(rows);
    EXPECT_EQ(device.GetScheduleList().size(), 1u);

    // Results: the next number after the file written last; after 99 comes 01.
    Touch(folder / "ScheduleData12.csv", 100);
    Touch(folder / "ScheduleData07.csv", 10);
    EXPECT_EQ(fs::path(manager.MakeResultFileName()).filename(), "ScheduleData08.csv");
    Touch(folder / "ScheduleData99.csv", 1);
    EXPECT_EQ(fs::path(manager.MakeResultFileName()).filename(), "ScheduleData01.csv");
    fs::remove(folder / "ScheduleData99.csv");

    // Two reports share a file; after the run reset a new one is made. Unknown batches are not
    // written.
    manager.UpdateBatchResult("B1", "01/02/2000 08:00", "01/02/2000 09:30");
    manager.UpdateBatchResult("NONE", "", "");
    manager.UpdateBatchResult("B4", "01/03/2083 08:00", "01/03/2083 09:00");
    EXPECT_TRUE(manager.IsResultOpen());
    manager.ResetForRun();
    EXPECT_FALSE(manager.IsResultOpen());
    EXPECT_EQ(ReadAll(folder / "ScheduleData08.csv"),
              "B1,IP2_1,x,99/12/31 23:00,00/01/01 01:00,a,b,,\n"
              "B4,IP2_2,x,83/01/01 00:00,83/01/01 02:00,a,b,c,d\n"
              "B1,IP2_1,,00/01/02 08:00,00/01/02 09:30,a,b,99/12/31 23:00,00/01/01 01:00\n"
              "B4,IP2_2,,83/01/03 08:00,83/01/03 09:00,a,b,83/01/01 00:00,83/01/01 02:00\n");
    manager.UpdateBatchResult("B1", "01/02/2000 08:00", "01/02/2000 09:30");
    manager.CloseResultFile();
    EXPECT_TRUE(fs::exists(folder / "ScheduleData09.csv"));

    // A name without a title gives no result file; the failure is traced and nothing written.
    manager.SetDataFileName(folder.string() + "/");
    EXPECT_EQ(manager.MakeResultFileName(), "");
    manager.UpdateBatchResult("B1", "", "");
    ASSERT_FALSE(doc.m_Trace.empty());
    EXPECT_EQ(doc.m_Trace.back().m_strText, " Error :  Not File Open. ");

    // A line of 9 fields too long for any schedule row is dropped; the rows after it still
    // come.
    {
        std::ofstream(file) << "L1,IP2_1,x,00/01/01 00:00,00/01/01 01:00,a,b,c,"
                            << std::string(70000, 'd') << "\n"
                            << "L2,IP2_1,x,00/01/01 00:00,00/01/01 01:00,a,b,c,d\n";
    }
    manager.SetDataFileName(file.string());
    manager.ReadScheduleFile();
    ASSERT_EQ(manager.GetRows().size(), 1u);
    EXPECT_EQ(manager.GetRowTexts()[0][0], "L2");

    // A file saved with a byte-order mark in front still has its header dropped.
    std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBFID,DEVICE,X,START,END,A,B,C,D\r\n"
                                             "M1,IP2_1,x,00/01/01 00:00,00/01/01 01:00,a,b,c,d\r\n";
    manager.ReadScheduleFile();
    ASSERT_EQ(manager.GetRows().size(), 1u);
    EXPECT_EQ(manager.GetRowTexts()[0][0], "M1");

    // A missing file leaves no rows.
    manager.SetDataFileName((folder / "missing.csv").string());
    manager.ReadScheduleFile();
    EXPECT_TRUE(manager.GetRows().empty());
    fs::remove_all(folder);
}

TEST(CGLBatchDeviceManager, RowsRoundTripWhateverTheirVersionWord)
{
    CGLBatchDeviceManager manager;
    manager.SetRows({{"B1", "D", "", "01/01/2000 00:00:00", "01/01/2000 01:00:00"}});
    CArchive out;
    manager.Serialize(out);
    CArchive in(out.GetBuffer());
    CGLBatchDeviceManager copy;
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(copy.GetRowTexts(), manager.GetRowTexts());

    // The version word is skipped on reading: a record marked 2 (or any other) gives its rows.
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    CArchive base;
    CGLElement().Serialize(base);
    for (const std::uint8_t nVersion : {std::uint8_t{0}, std::uint8_t{2}, std::uint8_t{9}})
    {
        bytes[base.GetBuffer().size()] = nVersion; // the version word after the element record
        CArchive other(bytes);
        CGLBatchDeviceManager read;
        read.Serialize(other);
        EXPECT_EQ(other.GetBytesLeft(), 0u);
        EXPECT_EQ(read.GetRowTexts(), manager.GetRowTexts());
    }
}

TEST(CGLBatchDeviceManager, AClosedWindowOfADeviceIsReportedOverTheScheduleConnection)
{
    const fs::path folder = qpath::CreateTempFolder("batchreport");
    CTestDocServices doc;
    doc.m_SimulationTime = CDateTime(2004, 1, 15, 8, 45, 0);
    CGLBatchDeviceManager manager;
    manager.m_pDocument = &doc;
    manager.SetDataFileName((folder / "Plan.csv").string());
    manager.SetRows({{"B1", "IP2_1", "x", "01/15/2004 08:00:00", "01/15/2004 09:00:00"}});
    CGLBatchDevice device;
    device.m_pDocument = &doc;
    device.m_strName = "IP2_1";
    AddNamedConnectionPair("BatchScheduleControl", &manager, &device);
    manager.DistributeRows("BatchScheduleControl");
    ASSERT_EQ(device.GetScheduleList().size(), 1u);
    device.SetStartStopFlag(1);
    doc.m_SimulationTime = CDateTime(2004, 1, 15, 9, 30, 0);
    device.SetStartStopFlag(0);
    manager.CloseResultFile();
    EXPECT_EQ(ReadAll(folder / "Plan01.csv"),
              "B1,IP2_1,x,04/01/15 08:00,04/01/15 09:00,,,,\n"
              "B1,IP2_1,,04/01/15 08:45,04/01/15 09:30,,,04/01/15 08:00,04/01/15 09:00\n");
    RemoveNamedConnectionPair("BatchScheduleControl", &manager, &device);
    fs::remove_all(folder);
}

// The reload takes a relative schedule name from the model's folder (the program's folder for a
// model never saved), never from the working folder; a double click starts the connect mode.
TEST(CGLBatchDeviceManager, ReloadReadsTheScheduleBesideTheModel)
{
    struct CViewDoc : CTestDocServices
    {
        bool StartConnectionInActiveView(const std::string& strName) override
        {
            m_Started.push_back(strName);
            return true;
        }
        std::vector<std::string> m_Started;
    } doc;
    const fs::path folder = qpath::CreateTempFolder("batchreload");
    std::ofstream(folder / "ScheduleData.csv") << "B1,IP2_1,x,04/01/15 08:00,04/01/15 09:00,,,,\n";
    doc.m_strPathName = (folder / "model.emu").string();
    CGLBatchDeviceManager manager;
    manager.m_pDocument = &doc;
    doc.AddElement(&manager);
    CGLBatchDevice device;
    device.m_strName = "IP2_1";
    AddNamedConnectionPair("BatchScheduleControl", &manager, &device);
    EXPECT_EQ(manager.InitializeDeviceLink(), 1);
    EXPECT_EQ(fs::path(manager.GetDataFileName()), folder / "ScheduleData.csv");
    EXPECT_EQ(manager.GetRows().size(), 1u);
    EXPECT_EQ(device.GetScheduleList().size(), 1u);

    CTestDocServices noFile; // outlives the element that points at it
    CGLBatchDeviceManager unsaved;
    unsaved.m_pDocument = &noFile;
    noFile.AddElement(&unsaved);
    unsaved.InitializeDeviceLink();
    EXPECT_EQ(fs::path(unsaved.GetDataFileName()),
              fs::path(qpath::GetProgramFolder()) / "ScheduleData.csv");

    manager.OnDoubleClick();
    EXPECT_EQ(doc.m_Started, std::vector<std::string>{"BatchScheduleControl"});
    RemoveNamedConnectionPair("BatchScheduleControl", &manager, &device);
    fs::remove_all(folder);
}

// A manager whose schedule name is relative (as every new manager's is) and whose rows came with
// the model writes its results beside the model, where its schedule is read from, never into
// whatever folder the program happens to run in.
TEST(CGLBatchDeviceManager, ARelativeScheduleNameWritesItsResultsBesideTheModel)
{
    const fs::path folder = qpath::CreateTempFolder("batchbeside");
    const fs::path stray = fs::current_path() / "ScheduleData01.csv";
    fs::remove(stray); // one that a build before this one left in the folder the tests run in
    CTestDocServices doc;
    doc.m_strPathName = (folder / "model.emu").string();
    doc.m_SimulationTime = CDateTime(2004, 1, 15, 8, 45, 0);
    CGLBatchDeviceManager manager;
    manager.m_pDocument = &doc;
    ASSERT_EQ(manager.GetDataFileName(), "ScheduleData.csv");
    manager.SetRows({{"B1", "IP2_1", "x", "01/15/2004 08:00:00", "01/15/2004 09:00:00"}});
    manager.UpdateBatchResult("B1", "01/15/2004 08:00", "01/15/2004 08:45");
    manager.CloseResultFile();
    EXPECT_FALSE(fs::exists(stray));
    fs::remove(stray);
    EXPECT_EQ(ReadAll(folder / "ScheduleData01.csv"),
              "B1,IP2_1,x,04/01/15 08:00,04/01/15 09:00,,,,\n"
              "B1,IP2_1,,04/01/15 08:00,04/01/15 08:45,,,04/01/15 08:00,04/01/15 09:00\n");
    EXPECT_EQ(manager.GetDataFileName(), "ScheduleData.csv"); // the name stays as given
    fs::remove_all(folder);
}

// A manager placed on a device leaves the device's children when it goes, unless the whole model
// is closing.
TEST(CGLBatchDeviceManager, AManagerThatGoesLeavesItsParentUnlessTheModelCloses)
{
    // A parent that notes what it is told; a closing model's services, which a real document
    // only are inside its own close.
    struct CParent : CGLElement
    {
        void OnElementDeleted(CGLElement* p) override { m_Told.push_back(p); }
        std::vector<CGLElement*> m_Told;
    };
    struct CClosingDoc : CTestDocServices
    {
        bool IsClosing() const override { return true; }
    };
    CTestDocServices open;
    CClosingDoc closing;
    for (CTestDocServices* pDoc :
         {static_cast<CTestDocServices*>(&open), static_cast<CTestDocServices*>(&closing)})
    {
        CParent parent;
        auto* pManager = new CGLBatchDeviceManager;
        pManager->m_pDocument = pDoc;
        pManager->SetParentDevice(&parent);
        const CGLElement* pGone = pManager;
        delete pManager;
        EXPECT_EQ(parent.m_Told.size(), pDoc == &open ? 1u : 0u);
        if (!parent.m_Told.empty())
        {
            EXPECT_EQ(parent.m_Told.front(), pGone);
        }
    }
}

// A new manager's size and colour, the properties it shows (no second or third colour, no form,
// no power, then its schedule file) and the two operations it does not offer, each of which
// says so in a box with one OK button and gives nothing.
TEST(CGLBatchDeviceManager, ItsSetUpItsPropertiesAndWhatItDoesNotOffer)
{
    CGLBatchDeviceManager manager;
    EXPECT_FLOAT_EQ(manager.m_fLength, 0.8f);
    EXPECT_FLOAT_EQ(manager.m_fWidth, 0.6f);
    EXPECT_FLOAT_EQ(manager.m_fHeight, 0.3f);
    EXPECT_FLOAT_EQ(manager.m_fColor1R, 0.5f);
    EXPECT_FLOAT_EQ(manager.m_fColor1G, 0.6f);
    EXPECT_FLOAT_EQ(manager.m_fColor1B, 0.2f);
    const char* const aNames[] = {
        "PositionX", "PositionY", "PositionZ", "RotationX",    "RotationY", "RotationZ",
        "Length",    "Height",    "Width",     "Lock",         "Visible",   "Color1R",
        "Color1G",   "Color1B",   "Layer",     "DataFileName",
    };
    EXPECT_EQ(JoinLines(PropertyNames(manager)), JoinLines(aNames));

    CScopedMessageRecorder messages;
    EXPECT_EQ(manager.Create(), nullptr);
    CGLBatchDeviceManager target;
    manager.Copy(&target);
    ASSERT_EQ(messages.GetCount(), 2u);
    EXPECT_EQ(messages.GetMessages()[0].m_strText,
              "CGLBatchDeviceManager::Create() not implemented!");
    EXPECT_EQ(messages.GetMessages()[1].m_strText,
              "CGLBatchDeviceManager::Copy() not implemented!");
    for (const SRecordedMessage& m : messages.GetMessages())
        EXPECT_EQ(m.m_nType & 0xFu, static_cast<unsigned>(MB_OK));
}

// A schedule name that is a folder, however its separator is written, gives no result file.
TEST(CGLBatchDeviceManager, AFolderNameGivesNoResultFile)
{
    const fs::path folder = qpath::CreateTempFolder("batchnotitle");
    CGLBatchDeviceManager manager;
    for (const std::string& strName : {folder.string() + "/", folder.string() + "\\"})
    {
        SCOPED_TRACE(strName);
        manager.SetDataFileName(strName);
        EXPECT_EQ(manager.MakeResultFileName(), "");
        EXPECT_FALSE(manager.OpenResultFile());
    }
    EXPECT_TRUE(fs::is_empty(folder));
    fs::remove_all(folder);
}

// A result file that takes no line is a file error: it is traced and closed, nothing is kept
// open, and the next report opens a result file again.
TEST(CGLBatchDeviceManager, AResultFileThatCannotBeWrittenIsClosedAndTheNextReportTriesAgain)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no device that refuses every write";
    const fs::path folder = qpath::CreateTempFolder("batchfull");
    Touch(folder / "ScheduleData01.csv", 0);
    fs::create_symlink("/dev/full", folder / "ScheduleData02.csv");
    CTestDocServices doc;
    CGLBatchDeviceManager manager;
    manager.m_pDocument = &doc;
    manager.SetDataFileName((folder / "ScheduleData.csv").string());
    manager.SetRows({{"B1", "IP2_1", "x", "01/15/2004 08:00:00", "01/15/2004 09:00:00"}});
    manager.UpdateBatchResult("B1", "01/15/2004 08:00", "01/15/2004 08:45");
    EXPECT_FALSE(manager.IsResultOpen());
    ASSERT_EQ(doc.m_Trace.size(), 1u);
    EXPECT_EQ(doc.m_Trace[0].m_strText, " File Error ");
    EXPECT_EQ(doc.m_Trace[0].m_nSeverity, 1);
    EXPECT_EQ(doc.m_Trace[0].m_nKind, 12);

    fs::remove(folder / "ScheduleData02.csv");
    manager.UpdateBatchResult("B1", "01/15/2004 08:00", "01/15/2004 08:45");
    EXPECT_TRUE(manager.IsResultOpen());
    manager.CloseResultFile();
    EXPECT_EQ(ReadAll(folder / "ScheduleData02.csv"),
              "B1,IP2_1,x,04/01/15 08:00,04/01/15 09:00,,,,\n"
              "B1,IP2_1,,04/01/15 08:00,04/01/15 08:45,,,04/01/15 08:00,04/01/15 09:00\n");
    fs::remove_all(folder);
}

// The reload of a manager in a model reads two-digit years 84 to 99 as 19yy and the others as
// 20yy, and starts the model's simulation at the earliest planned start: the start date moves
// and the run is reset to it.
TEST(CGLBatchDeviceManager, TheReloadStartsTheSimulationAtTheEarliestPlannedStart)
{
    const fs::path folder = qpath::CreateTempFolder("batchearliest");
    std::ofstream(folder / "ScheduleData.csv") << "B1,IP2_1,x,00/01/02 08:00,00/01/02 09:00,,,,\n"
                                                  "B2,IP2_1,x,99/12/31 23:00,00/01/01 01:00,,,,\n"
                                                  "B3,IP2_1,x,84/06/01 06:30,84/06/01 07:00,,,,\n"
                                                  "B4,IP2_1,x,83/01/01 00:00,83/01/01 02:00,,,,\n";
    CQoremuDoc doc;
    doc.SetPathName((folder / "model.emu").string());
    auto* pManager = new CGLBatchDeviceManager;
    pManager->m_strName = "SCHEDULE";
    pManager->m_nId = 1;
    pManager->SetDocument(&doc);
    doc.AddElement(pManager, true);
    EXPECT_EQ(pManager->InitializeDeviceLink(), 1);
    std::vector<std::string> starts;
    for (const std::vector<std::string>& row : pManager->GetRowTexts())
        starts.push_back(row[3]);
    EXPECT_EQ(starts, (std::vector<std::string>{"01/02/2000 08:00:00", "12/31/1999 23:00:00",
                                                "06/01/1984 06:30:00", "01/01/2083 00:00:00"}));
    EXPECT_EQ(doc.GetStartDate(), CDateTime(1984, 6, 1, 6, 30, 0));
    EXPECT_EQ(doc.GetSimulationTime(), CDateTime(1984, 6, 1, 6, 30, 0));
    fs::remove_all(folder);
}
