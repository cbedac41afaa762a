#include "control/controllers/GLCageStation.h"
#include "control/controllers/GLMasterBatchController.h"
#include "control/controllers/GLShootShiwake.h"
#include "control/controllers/TobrelBatchController.h"
#include "customer/TobrelPallet.h"
#include "data/BatchDataFile.h"
#include "devices/conveyors/GLShootConveyer.h"
#include "devices/loads/TobrelBox.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "tests/support/NameLists.h"
#include "tests/support/TestDocServices.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// The plan files a test program wrote, removed when it ends.
struct SPlanFiles
{
    ~SPlanFiles()
    {
        std::error_code ec;
        for (const std::filesystem::path& path : files)
            std::filesystem::remove(path, ec);
    }
    std::vector<std::filesystem::path> files;
};

// Tests of this file run side by side in processes of their own: each writes its own files.
std::string WritePlanFile(const std::string& strName, const std::string& strText)
{
    static SPlanFiles written;
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "_" + strName);
    written.files.push_back(path);
    std::ofstream(path, std::ios::binary) << strText;
    return path.string();
}

// A batch controller that records what the station tells it.
class CChuteBatch : public CTobrelBatchController
{
public:
    void OnChuteProgress(CGLElement* pStation) override { m_Completed.push_back(pStation); }
    const std::string& GetHighestNextBatch() override { return m_strDownstream; }
    int GetShootCount() override { return m_nPending; }
    void SetShootCount(int n) override { m_nPending = n; }
    void CountDownFinish() override { ++m_nCountDowns; }
    std::vector<CGLElement*> m_Completed;
    std::string m_strDownstream;
    int m_nPending = 5, m_nCountDowns = 0;
};

struct CPlanned
{
    // Batch 001: shooter 5 (area A5) with stations 2 (store S2, planned 10) and 3 (store S3,
    // planned 0); the sorter plan puts store S1 of area A1 at outlet 150.
    CPlanned()
    {
        station.m_strName = "SHIWAKE";
        station.m_pDocument = &doc;
        SharedBatchData().Clear();
        SharedBatchData().ReadFile(WritePlanFile("qoremu_plan_data.txt",
                                                 "001\tA5\tT52\tS2\t\t\t6\n"
                                                 "001\tA5\tT52b\tS2\t\t\t4\n"
                                                 "001\tA1\tT11\tS1\t\t\t2\n"));
        paths = {"", WritePlanFile("qoremu_plan_batch.txt", "001\t5\tA5\n"),
                 WritePlanFile("qoremu_plan_shooter.txt", "001\t5\tS2\t2\n001\t5\tS3\t3\n"),
                 WritePlanFile("qoremu_plan_sorter.txt", "001\t150\tS1\tA1\n")};
    }
    ~CPlanned() { SharedBatchData().Clear(); }
    CTobrelBox* Box(int nQuantity, const std::string& strStore = "S2")
    {
        boxes.push_back(std::make_unique<CTobrelBox>());
        CTobrelBox* p = boxes.back().get();
        p->m_strName = "BOX" + std::to_string(boxes.size());
        p->GetItem().m_strBatch = "001";
        p->GetItem().m_strArea = strStore == "S1" ? "A1" : "A5";
        p->GetItem().m_strStore = strStore;
        p->GetItem().m_nQuantity = nQuantity;
        return p;
    }

    CTestDocServices doc;
    CGLShootShiwake station;
    CChuteBatch batch;
    std::vector<std::string> paths;
    std::vector<std::unique_ptr<CTobrelBox>> boxes;
};
} // namespace

TEST(CGLShootShiwakePlans, BatchRecordsFollowTheLinesAndLookUpsFindTheLastRead)
{
    CGLShootShiwake s;
    ASSERT_TRUE(s.ReadBatchPlan(WritePlanFile("qoremu_bp.txt", "\t9\tX\n001\t1\tA\n001\t2\tB\n"
                                                               "002\t3\tC\n001\t4\tD\n")));
    ASSERT_EQ(s.GetPlan().size(), 3u); // the leading empty batch number is skipped
    EXPECT_EQ(s.GetPlan()[0]->m_Shooters.size(), 2u);
    EXPECT_EQ(s.FindBatch("001"), s.GetPlan()[2].get());
    EXPECT_EQ(s.FindShooterNumber("001", "D"), 4);
    EXPECT_EQ(s.FindShooterNumber("001", "A"), 1); // every 001 record is searched, last first
    EXPECT_EQ(s.FindShooterNumber("009", "A"), -1);
    // An empty line after a batch line starts a record with an empty batch number.
    CGLShootShiwake t;
    ASSERT_TRUE(t.ReadBatchPlan(WritePlanFile("qoremu_bp_gap.txt", "001\t1\tA\n\n001\t2\tB\n")));
    ASSERT_EQ(t.GetPlan().size(), 3u);
    EXPECT_EQ(t.GetPlan()[1]->m_strBatch, "");
    EXPECT_EQ(t.GetPlan()[1]->m_Shooters.size(), 1u);
    EXPECT_FALSE(s.ReadBatchPlan(""));
    EXPECT_FALSE(s.ReadBatchPlan("/nonexistent/qoremu/bp.txt"));
}

// A plan file that does not open is traced with its path (kind 5); one that opens but cannot be
// read is traced with its file name alone (kind 7). Both answer FALSE.
TEST(CGLShootShiwakePlans, UnreadableFilesAreTracedByPathOrByFileName)
{
    CTestDocServices doc;
    CGLShootShiwake s;
    s.m_strName = "SHIWAKE";
    s.m_pDocument = &doc;
    EXPECT_FALSE(s.ReadBatchPlan("/nonexistent/qoremu/bp.txt"));
    ASSERT_EQ(doc.m_Trace.size(), 1u);
    EXPECT_EQ(doc.m_Trace[0].m_strText, " Error : /nonexistent/qoremu/bp.txt Not File Open. ");
    EXPECT_EQ(doc.m_Trace[0].m_nSeverity * 10 + doc.m_Trace[0].m_nKind, 15);

    // Larger than a controller file may be: it opens but is not read.
    const std::string strBig = WritePlanFile("qoremu_big_timetable.txt", "");
    std::filesystem::resize_file(strBig, (std::uintmax_t{16} << 20) + 1);
    EXPECT_FALSE(s.ReadTimetable(strBig));
    ASSERT_EQ(doc.m_Trace.size(), 2u);
    EXPECT_EQ(doc.m_Trace[1].m_strText,
              std::filesystem::path(strBig).filename().string() + " file read error occurred.");
    EXPECT_EQ(doc.m_Trace[1].m_nSeverity * 10 + doc.m_Trace[1].m_nKind, 17);
    EXPECT_EQ(doc.m_Trace[1].m_pElement, &s);
}

TEST(CGLShootShiwakePlans, ShooterPlanStopsAtAnUnknownShooterAndKeepsWhatItRead)
{
    CPlanned p;
    ASSERT_TRUE(p.station.ReadBatchPlan(p.paths[1]));
    EXPECT_FALSE(p.station.ReadShooterPlan(WritePlanFile(
        "qoremu_sp.txt", "001\t5\tS2\t2\n001\t5\tS3\t3\n001\t7\tS2\t1\n001\t5\tS9\t4\n")));
    CShiwakeShooter* pShooter = p.station.FindShooter("001", 5);
    ASSERT_NE(pShooter, nullptr);
    ASSERT_EQ(pShooter->m_Stations.size(), 2u);
    EXPECT_EQ(pShooter->m_Stations[0].m_nPlan, 10);
    EXPECT_EQ(pShooter->m_Stations[1].m_nPlan, 0);
    EXPECT_EQ(pShooter->m_nOpenStations, 1); // a station planned 0 is not open
    EXPECT_EQ(pShooter->m_nPlan, 10);
    // The station read last decides the track code: S3 has no item in the table.
    EXPECT_EQ(pShooter->m_strTrackCode, "");
    EXPECT_EQ(SharedBatchData().GetMarkOf("T52"), 5);
    EXPECT_EQ(p.station.FindStation(pShooter, 3), &pShooter->m_Stations[1]);
    EXPECT_EQ(p.station.GetShootDestination("001", "A5", "S2"), "Shoot_005;Shoot_005_002In;");
    EXPECT_EQ(p.station.GetShootDestination("001", "A5", "S7"), "UNKNOWN;UNKNOWN;");
}

// One report per batch record, last first, each shooter and station last first; the sorter plan
// has replaced the batch's count with its total in the data table.
TEST(CGLShootShiwakePlans, ThePlanReportListsShootersStationsAndSorterEntriesLastFirst)
{
    CPlanned p;
    ASSERT_TRUE(p.station.ReadBatchPlan(p.paths[1]));
    ASSERT_TRUE(p.station.ReadShooterPlan(p.paths[2]));
    ASSERT_TRUE(p.station.ReadSorterPlan(p.paths[3]));
    ASSERT_TRUE(p.station.ReadBatchPlan(WritePlanFile("qoremu_bp_second.txt", "002\t6\tA6\n")));
    p.doc.m_Trace.clear();
    p.station.TracePlanReport();
    ASSERT_EQ(p.doc.m_Trace.size(), 2u);
    const std::string strHead = "--------------------------------------------------\n"
                                "SHIWAKE Shooter_Batch_info:\n";
    EXPECT_EQ(p.doc.m_Trace[0].m_strText, strHead + "BatchNo=002\n"
                                                    "\tShooter_info:\n"
                                                    "\tShooterNo=6\n\tAreaCode=A6\n"
                                                    "\tTrackCode=\n\tCountPlan=000\n");
    EXPECT_EQ(p.doc.m_Trace[1].m_strText,
              strHead + "BatchNo=001\n"
                        "\tShooter_info:\n"
                        "\tShooterNo=5\n\tAreaCode=A5\n\tTrackCode=\n\tCountPlan=010\n"
                        "\t\tShiwake_info:\n"
                        "\t\tStationNo=3\n\t\tStoreCode=S3\n\t\tCountPlan=000\n\n"
                        "\t\tStationNo=2\n\t\tStoreCode=S2\n\t\tCountPlan=010\n\n"
                        "\tQUV_info:\n"
                        "\tShooterNo=150\n\tAreaCode=A1\n\tStoreCode=S1\n\tCountPlan=012\n\n");
    EXPECT_EQ(p.doc.m_Trace[1].m_nSeverity * 100 + p.doc.m_Trace[1].m_nKind, 14);
    EXPECT_EQ(p.station.FindBatch("001")->m_nPlan, 12);
}

TEST(CGLShootShiwakePlans, ShooterPlanLeavesOutALineWhoseQuantityLeavesTheCountRangeWithATrace)
{
    CPlanned p;
    ASSERT_TRUE(p.station.ReadBatchPlan(p.paths[1]));
    // Each store's records in the data table, and whether its line of the shooter plan counts:
    // a sum past the 32-bit range either way, or one that the shooter's total so far would
    // leave, is refused; the lines around it still count.
    struct SCase
    {
        const char* pszStore;
        std::vector<const char*> values;
        bool bKept;
    };
    const SCase aCases[] = {
        {"S2", {"6", "4"}, true},
        {"S3", {"2147483647", "1"}, false},
        {"S4", {"-2147483648", "-1"}, false},
        {"S5", {"2147483640"}, false}, // fits alone; with S2's 10 the shooter's total does not
        {"S6", {"7"}, true},
        {"S7", {"2147483647", "-2147483648"}, true}, // the sum, -1, fits
    };
    std::string strData, strPlan;
    int nStation = 1;
    for (const SCase& c : aCases)
    {
        for (const char* pszValue : c.values)
            strData += std::string("001\tA5\tT\t") + c.pszStore + "\t\t\t" + pszValue + "\n";
        strPlan += std::string("001\t5\t") + c.pszStore + "\t" + std::to_string(++nStation) + "\n";
    }
    SharedBatchData().Clear();
    ASSERT_TRUE(SharedBatchData().ReadFile(WritePlanFile("qoremu_range_data.txt", strData)));
    const std::string strPath = WritePlanFile("qoremu_range_sp.txt", strPlan);
    EXPECT_FALSE(p.station.ReadShooterPlan(strPath));

    CShiwakeShooter* pShooter = p.station.FindShooter("001", 5);
    ASSERT_NE(pShooter, nullptr);
    std::vector<std::string> kept;
    for (const CShiwakeStation& station : pShooter->m_Stations)
        kept.push_back(station.m_strStoreCode);
    EXPECT_EQ(kept, (std::vector<std::string>{"S2", "S6", "S7"}));
    EXPECT_EQ(pShooter->m_nPlan, 10 + 7 - 1);
    EXPECT_EQ(p.station.FindBatch("001")->m_nPlan, 10 + 7 - 1);
    EXPECT_EQ(pShooter->m_nOpenStations, 2);
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszStore);
        const std::string strTrace = " Error : " + strPath +
                                     " Batch=001 Shooter=5 Store=" + c.pszStore +
                                     " planned quantity is out of range. ";
        std::size_t nTraced = 0;
        for (const auto& trace : p.doc.m_Trace)
            nTraced += trace.m_strText == strTrace ? 1 : 0;
        EXPECT_EQ(nTraced, c.bKept ? 0u : 1u);
    }
}

TEST(CGLShootShiwakePlans, SorterPlanLeavesOutABatchWhoseTotalLeavesTheCountRange)
{
    CPlanned p;
    SharedBatchData().Clear();
    ASSERT_TRUE(SharedBatchData().ReadFile(WritePlanFile("qoremu_sorter_range_data.txt",
                                                         "001\tA1\tT\tS1\t\t\t5\n"
                                                         "002\tA1\tT\tS1\t\t\t2147483647\n"
                                                         "002\tA1\tT\tS2\t\t\t1\n")));
    const std::string strPath =
        WritePlanFile("qoremu_sorter_range.txt", "002\t150\tS1\tA1\n001\t151\tS1\tA1\n");
    EXPECT_FALSE(p.station.ReadSorterPlan(strPath));
    EXPECT_EQ(p.station.FindBatch("002"), nullptr);
    ASSERT_NE(p.station.FindBatch("001"), nullptr);
    EXPECT_EQ(p.station.FindBatch("001")->m_nPlan, 5);
    const std::string strTrace =
        " Error : " + strPath +
        " Batch=002 Shooter=150 Store=S1 planned quantity is out of range. ";
    EXPECT_TRUE(std::any_of(p.doc.m_Trace.begin(), p.doc.m_Trace.end(),
                            [&](const auto& trace) { return trace.m_strText == strTrace; }));
}

TEST(CGLShootShiwakePlans, SorterOutletsSidesAndTimetable)
{
    CGLShootShiwake s;
    ASSERT_TRUE(s.ReadSorterPlan(WritePlanFile(
        "qoremu_sorter.txt", "001\t102\ta\tx\n001\t103\tb\tx\n001\t205\tc\tx\n001\t204\td\tx\n")));
    struct SCase
    {
        const char* pszStore;
        int bStyle;
        const char* pszOutlet;
    };
    const SCase cases[] = {{"a", 1, "AS1S102"}, {"b", 1, "AS2S1"}, {"c", 1, ""},
                           {"d", 1, "AS2S102"}, {"b", 0, "103"},   {"z", 1, ""}};
    for (const SCase& c : cases)
        EXPECT_EQ(s.GetSorterOutlet("001", c.pszStore, "x", c.bStyle), c.pszOutlet) << c.pszStore;
    for (const auto& [pszBatch, nSide] :
         std::vector<std::pair<const char*, int>>{{"4", 1}, {"5", 2}, {"6", 2}, {"7", 1}})
    {
        s.SetCurrentBatch(pszBatch);
        EXPECT_EQ(s.GetSideOfBatch(), nSide) << pszBatch;
    }
    s.SetShooterNumber(2);
    ASSERT_TRUE(s.ReadTimetable(
        WritePlanFile("qoremu_tt.txt", "1\t9:00:00\t3\t2\n1\t9:30:00\t4\t1\n7\t10:00:05\t5\t2\n")));
    ASSERT_EQ(s.GetTimetable().size(), 2u);
    EXPECT_EQ(s.GetTimetable()[0].m_nTime, 32400);
    EXPECT_EQ(s.GetTimetable()[1].m_nBatch, 5);
}

// The reading rules shared by the plan files: "//" lines are comments that do not part two lines
// of one batch, a missing field is empty, a number that is not one counts 0; a timetable line
// keeps its first value and its time of two-digit hours.
TEST(CGLShootShiwakePlans, CommentsMissingFieldsAndNumbersFollowTheReadingRules)
{
    CGLShootShiwake s;
    ASSERT_TRUE(s.ReadBatchPlan(WritePlanFile("qoremu_bp_rules.txt", "// batch\tshooter\tarea\n"
                                                                     "001\t1\tA\n"
                                                                     "// 001 goes on\n"
                                                                     "001\tx\n"
                                                                     "002\t3\tC\n")));
    ASSERT_EQ(s.GetPlan().size(), 2u);
    const auto& shooters = s.GetPlan()[0]->m_Shooters;
    ASSERT_EQ(shooters.size(), 2u);
    EXPECT_EQ(shooters[1].m_nNumber, 0);
    EXPECT_EQ(shooters[1].m_strAreaCode, "");
    EXPECT_EQ(s.FindShooterNumber("001", ""), 0);

    s.SetShooterNumber(2);
    ASSERT_TRUE(s.ReadTimetable(WritePlanFile("qoremu_tt_rules.txt", "// first\ttime\n"
                                                                     "7\t10:00:05\t5\t2\n"
                                                                     "8\t23:59:59\t6\t2\n")));
    ASSERT_EQ(s.GetTimetable().size(), 2u);
    EXPECT_EQ(s.GetTimetable()[0].m_nFirst, 7);
    EXPECT_EQ(s.GetTimetable()[0].m_nTime, 36005);
    EXPECT_EQ(s.GetTimetable()[1].m_nTime, 86399);
    EXPECT_EQ(s.GetTimetable()[1].m_nBatch, 6);
}

TEST(CGLShootShiwake, LoadsCountIntoThePlanUntilTheStationIsFull)
{
    CPlanned p;
    p.station.SetBatchController(&p.batch);
    ASSERT_TRUE(p.station.LoadPlans(p.paths));
    const int aExpected[] = {1, 1, -2};
    for (int nExpected : aExpected)
        EXPECT_EQ(p.station.CountIntoPlan(p.Box(4), nullptr), nExpected);
    CTobrelBox* pThird = p.Box(4);
    p.station.AssignDestination(pThird, nullptr);
    EXPECT_EQ(pThird->GetBarCode(), "UNKNOWN");
    EXPECT_EQ(pThird->GetDestination(), "UNKNOWN");
    EXPECT_EQ(p.station.FindShooter("001", 5)->m_nDone, 8);
    EXPECT_NE(p.doc.m_Trace.back().m_strText.find(" irregal destination error Batch=001"),
              std::string::npos);
    // The last two pieces complete the shooter: the batch controller is told.
    CTobrelBox* pLast = p.Box(2);
    p.station.AssignDestination(pLast, nullptr);
    EXPECT_EQ(pLast->GetBarCode(), "Shoot_005");
    EXPECT_EQ(pLast->GetDestination(), "Shoot_005_002In");
    ASSERT_EQ(p.batch.m_Completed.size(), 1u);
    EXPECT_EQ(p.batch.m_Completed[0], &p.station);
    EXPECT_EQ(p.doc.m_Trace.back().m_strText, "SHIWAKE ,Cage_02[010/010],Shoot_05[0010/0010]");
}

TEST(CGLShootShiwake, SorterModeNamesOutletsAndHoldsTheShootUntilItsBatchIsDownstream)
{
    CPlanned p;
    p.station.SetStageStyle(1);
    p.station.SetBatchController(&p.batch);
    CGLShootConveyer shoot;
    p.station.AddNeighbour2("SHOOT", &shoot);
    p.station.SetCurrentBatch("001");
    ASSERT_TRUE(p.station.LoadPlans(p.paths));
    EXPECT_EQ(p.station.GetNextCount(), 12); // the batch's whole total in the table
    CTobrelBox* pBox = p.Box(1, "S1");
    pBox->SetDestination("CONVEYOR");
    p.station.AssignDestination(pBox, nullptr);
    EXPECT_EQ(pBox->GetBarCode(), "AS2S48");
    EXPECT_EQ(pBox->GetDestination(), "CONVEYOR"); // the outlet is named by the barcode alone

    CTobrelPallet pallet;
    shoot.GetWorkList().push_back(&pallet);
    p.batch.m_strDownstream = "000";
    p.station.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(shoot.IsHandOverBlocked(), 1);
    p.batch.m_strDownstream = ""; // the pallet's batch: empty
    p.station.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(shoot.IsHandOverBlocked(), 0);
    shoot.GetWorkList().clear();
    p.station.RemoveNeighbour2("SHOOT");
}

TEST(CGLShootShiwake, OneMessageAStepCagesFollowAndFewPathsFail)
{
    CPlanned p;
    EXPECT_FALSE(p.station.LoadPlans({"a", "b", "c"}));
    CGLCageStation active, standby;
    active.SetStatus(1);
    standby.SetStatus(2);
    p.station.AddNeighbour2("C1", &active);
    p.station.AddNeighbour2("C2", &standby);
    p.station.ResolveLinks();
    EXPECT_EQ(active.GetSortingStation(), &p.station);
    EXPECT_EQ(standby.GetSortingStation(), &p.station);
    p.station.SetBatchController(&p.batch);
    ASSERT_TRUE(p.station.LoadPlans(p.paths));
    p.station.SetCurrentBatch("001");
    EXPECT_EQ(p.batch.m_Completed.size(), 1u); // a station of whole batches starts complete
    EXPECT_EQ(p.station.GetActiveCageCount(), 1);
    EXPECT_EQ(p.station.FindFreeCage(), &active);
    for (int i = 0; i < 2; ++i)
    {
        auto* pMessage = new CMessage;
        pMessage->SetCommand("REQUEST_MAN_LOAD");
        pMessage->SetSenderName("CAGE" + std::to_string(i));
        p.station.ReceiveTransportInstruction(pMessage);
    }
    p.station.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(p.station.GetQueuedCount(), 1u);
    EXPECT_EQ(p.doc.m_Trace.back().m_strText, " Request Man Load From Device CAGE0");
    // The downstream batch differs from the current one: the active cages are held.
    EXPECT_EQ(active.GetHoldMark(), 1);
    EXPECT_EQ(standby.GetHoldMark(), 0);
    auto* pFinish = new CMessage;
    pFinish->SetCommand("FINISH_BATCH");
    p.station.ReceiveTransportInstruction(pFinish);
    p.station.TransferStep(0.1f, 0, nullptr);
    p.station.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(p.station.GetCagesToFinish(), 1);
    // The last cage of the batch finishing counts the stations down.
    EXPECT_EQ(p.station.CageFinished(), 1); // the shooter number 0 starts the count again
    EXPECT_EQ(p.batch.m_nCountDowns, 1);
    p.station.RemoveNeighbour2("C1");
    p.station.RemoveNeighbour2("C2");
    active.SetSortingStation(nullptr);
    standby.SetSortingStation(nullptr);
}

// A finished batch sets the cages to finish to the active cages. A station of whole batches
// (shooter 0) counts the batch controller's stations down when its last cage is finished and
// awaits its cages again; a station of a planned shooter counts down at every cage from then on
// and starts no new count; one whose shooter the batch does not plan counts nothing down.
TEST(CGLShootShiwake, TheLastCageOfABatchCountsTheStationsDownByTheStationsShooter)
{
    struct
    {
        int nShooter;
        int aAnswers[2];
        int aFinishCounters[2];
    } const aCases[] = {
        {0, {1, 1}, {-1, -2}},
        {5, {0, -1}, {-1, -2}},
        {7, {0, -1}, {0, 0}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nShooter);
        CPlanned p;
        CTobrelBatchController controller;
        CGLCageStation cage;
        cage.SetStatus(1);
        p.station.AddNeighbour2("C1", &cage);
        p.station.SetShooterNumber(c.nShooter);
        p.station.SetBatchController(&controller);
        p.station.SetCurrentBatch("001");
        ASSERT_TRUE(p.station.LoadPlans(p.paths));
        auto* pFinish = new CMessage;
        pFinish->SetCommand("FINISH_BATCH");
        p.station.ReceiveTransportInstruction(pFinish);
        p.station.TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(p.station.GetCagesToFinish(), 1);
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(p.station.CageFinished(), c.aAnswers[i]) << i;
            EXPECT_EQ(controller.GetFinishCounter(), c.aFinishCounters[i]) << i;
        }
        p.station.RemoveNeighbour2("C1");
    }
}

// Setting the batch of a shoot-mode station of whole batches without cage fill reports the
// station's progress to its batch controller at once (the controller's shoot count drops to 0
// for a station with nothing left to count); batch "0", a station of a shooter of its own, one
// with a cage fill or one in sorter-outlet mode reports nothing.
TEST(CGLShootShiwake, SettingTheBatchReportsProgressOnlyForAShootStationOfWholeBatches)
{
    struct
    {
        const char* pszBatch;
        int nStageStyle, nShooter, nBatchesPerFill;
        int nShootCount; // after the batch is set; 5 before
    } const aCases[] = {
        {"001", 0, 0, 0, 0}, {"0", 0, 0, 0, 5},   {"001", 0, 3, 0, 5},
        {"001", 0, 0, 2, 5}, {"001", 1, 0, 0, 5}, {"001", 0, -1, 0, 0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.pszBatch << " mode " << c.nStageStyle << " shooter "
                                        << c.nShooter << " fill " << c.nBatchesPerFill);
        CGLShootShiwake station;
        CTobrelBatchController controller;
        station.SetStageStyle(c.nStageStyle);
        station.SetShooterNumber(c.nShooter);
        station.SetBatchesPerCageFill(c.nBatchesPerFill);
        station.SetBatchController(&controller);
        controller.SetShootCount(5);
        station.SetCurrentBatch(c.pszBatch);
        EXPECT_EQ(station.GetCurrentBatch(), c.pszBatch);
        EXPECT_EQ(controller.GetShootCount(), c.nShootCount);
    }
}

// The timetable comes from the class-wide HotenSyuko file when the plans load. Its first entry
// goes once the run has passed its time, its batch has come and the cages have had the release
// delay since the station was attached; one entry a step.
TEST(CGLShootShiwake, TheTimetableLetsItsFirstEntryGoOnceItsTimeAndBatchHaveCome)
{
    CPlanned p;
    const std::string strHeld = CTobrelController::GetFile(CTobrelController::FILE_HOTEN_SYUKO);
    // Lines of another shooter are not this station's.
    CTobrelController::SetFile(CTobrelController::FILE_HOTEN_SYUKO,
                               WritePlanFile("qoremu_tt_step.txt", "1\t0:00:02\t1\t0\n"
                                                                   "2\t0:00:01\t3\t0\n"
                                                                   "3\t0:00:00\t0\t4\n"));
    ASSERT_TRUE(p.station.LoadPlans(p.paths));
    CTobrelController::SetFile(CTobrelController::FILE_HOTEN_SYUKO, strHeld);
    ASSERT_EQ(p.station.GetTimetable().size(), 2u);
    p.station.SetCurrentBatch("001");
    // Not attached yet: the cage time starts at 0 and has not passed the 30 s release delay.
    for (int i = 0; i < 10; ++i)
        p.station.TransferStep(0.5f, 0, nullptr);
    EXPECT_EQ(p.station.GetTimetable().size(), 2u);

    p.station.ResolveLinks(); // running time 0, cage time 30
    p.station.TransferStep(1.0f, 0, nullptr);
    p.station.TransferStep(1.0f, 0, nullptr);
    EXPECT_EQ(p.station.GetTimetable().size(), 2u); // 2 s is not below the running time yet
    p.station.TransferStep(0.5f, 0, nullptr);
    ASSERT_EQ(p.station.GetTimetable().size(), 1u);
    EXPECT_EQ(p.station.GetTimetable()[0].m_nFirst, 2);
    // The next entry's time has passed, but its batch 3 is beyond the current one.
    p.station.TransferStep(0.5f, 0, nullptr);
    EXPECT_EQ(p.station.GetTimetable().size(), 1u);
    p.station.SetCurrentBatch("003");
    p.station.TransferStep(0.5f, 0, nullptr);
    EXPECT_TRUE(p.station.GetTimetable().empty());
}

// Creation asks every element to set up its device link; the station, unlike the other
// controllers of its family, answers that it has none.
TEST(CGLShootShiwake, AnswersThatItHasNoDeviceLinkToSetUp)
{
    CGLShootShiwake station;
    CTobrelController family;
    CGLElement& asCreated = station;
    EXPECT_EQ(asCreated.InitializeDeviceLink(), 0);
    EXPECT_EQ(static_cast<CGLElement&>(family).InitializeDeviceLink(), 1);
    EXPECT_EQ(asCreated.IsConcreteClass(), 1);
}

TEST(CGLShootShiwake, RecordsOfEveryVersion)
{
    CGLShootShiwake s;
    s.SetShooterNumber(3);
    s.SetStageStyle(1);
    s.SetBatchesPerCageFill(2);
    CArchive out;
    s.Serialize(out);
    CGLShootShiwake copy;
    CArchive in(out.GetBuffer());
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(copy.GetShooterNumber(), 3);
    EXPECT_EQ(copy.GetStageStyle(), 1);
    EXPECT_EQ(copy.GetBatchesPerCageFill(), 2);
    for (int nVersion : {1, 2, 3, 4, 5})
    {
        SCOPED_TRACE(nVersion);
        CArchive ar;
        CGLElement plain;
        plain.Serialize(ar);
        ar << static_cast<std::int32_t>(nVersion) << static_cast<std::int32_t>(6);
        ar << static_cast<std::int32_t>(0); // no linked elements
        if (nVersion > 1)
            ar << static_cast<std::int32_t>(1);
        if (nVersion > 2)
            ar << static_cast<std::int32_t>(50) << static_cast<std::int32_t>(90);
        if (nVersion > 3)
            ar << static_cast<std::int32_t>(4) << static_cast<std::int32_t>(1);
        CGLShootShiwake old;
        CArchive read(ar.GetBuffer());
        if (nVersion == 5)
        {
            EXPECT_THROW(old.Serialize(read), CArchiveException);
            continue;
        }
        old.Serialize(read);
        EXPECT_EQ(read.GetBytesLeft(), 0u);
        EXPECT_EQ(old.GetShooterNumber(), 6);
        EXPECT_EQ(old.GetStageStyle(), nVersion > 1 ? 1 : 0);
        EXPECT_EQ(old.GetSorter1LastOutlet(), nVersion > 2 ? 50 : 102);
        EXPECT_EQ(old.GetBatchesPerCageFill(), nVersion > 3 ? 4 : 0);
    }
}

TEST(CGLShootShiwake, SorterModeReleasesOnePendingCountOnceTheBatchsLastUnitIsFinished)
{
    CPlanned p;
    p.station.SetStageStyle(1);
    p.station.SetBatchController(&p.batch);
    CGLShootConveyer shoot;
    p.station.AddNeighbour2("SHOOT", &shoot);
    p.station.SetCurrentBatch("001");
    ASSERT_TRUE(p.station.LoadPlans(p.paths));
    CTobrelPallet pallet; // of batch "" at the head of the shoot
    shoot.GetWorkList().push_back(&pallet);
    p.batch.m_strDownstream = "000";
    // A unit finished before the plan count is taken: the step moves the batch's 12 in.
    EXPECT_EQ(p.station.CageFinished(), -1);
    p.station.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(p.station.GetRemainingCount(), 11);
    EXPECT_EQ(p.station.GetNextCount(), 0);
    for (int n = 10; n >= 0; --n)
        EXPECT_EQ(p.station.CageFinished(), n);
    // The pallet's batch is not downstream yet: the shoot holds and the pending count waits.
    p.station.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(shoot.IsHandOverBlocked(), 1);
    EXPECT_EQ(p.batch.m_nPending, 5);
    p.batch.m_strDownstream = "";
    p.station.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(shoot.IsHandOverBlocked(), 0);
    EXPECT_EQ(p.batch.m_nPending, 4);
    p.station.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(p.batch.m_nPending, 4); // once
    // The batch messages name the next batch; a forced finish names none and keeps the count.
    struct
    {
        const char* pszCommand;
        const char* pszNext;
        const char* pszBatch;
        int nNextCount;
    } const aCases[] = {
        {"FINISH_BATCH", "001", "001", 12},
        {"FINISH_BATCH_FORCE", nullptr, "", 12},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCommand);
        p.station.SetCurrentBatch("999");
        auto* pMessage = new CMessage;
        pMessage->SetCommand(c.pszCommand);
        if (c.pszNext != nullptr)
            pMessage->SetStringParam("NextBatch", c.pszNext);
        p.station.ReceiveTransportInstruction(pMessage);
        p.station.TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(p.station.GetCurrentBatch(), c.pszBatch);
        EXPECT_EQ(p.station.GetNextCount(), c.nNextCount);
    }
    shoot.GetWorkList().clear();
    p.station.RemoveNeighbour2("SHOOT");
}

TEST(CGLShootShiwake, ACageFillIsReportedOnceTheActiveCagesHoldItsPlan)
{
    CPlanned p;
    CGLCageStation cage;
    cage.SetStatus(1);
    p.station.AddNeighbour2("C1", &cage);
    p.station.SetBatchesPerCageFill(2);
    p.station.SetBatchController(&p.batch);
    p.station.ResolveLinks();
    p.station.SetCurrentBatch("001");
    EXPECT_TRUE(p.batch.m_Completed.empty()); // a cage fill is reported by its pieces instead
    ASSERT_TRUE(p.station.LoadPlans(p.paths));
    CTobrelPallet pallet;
    ASSERT_EQ(cage.AddBox(&pallet), 1);
    p.station.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(p.batch.m_nPending, 5); // batch 001 plans 12, the cages hold none
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(pallet.AddItem(new CTobrelDummyBox(0, 0, 0, "BOX2_", 0.1f, 0.1f, 0.1f, 1, 1, 1)),
                  1);
    EXPECT_EQ(p.station.SumCageCounts(), 12);
    p.station.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(p.batch.m_nPending, 0);
    EXPECT_EQ(p.doc.m_Trace.back().m_strText, " (QUV to Karioki Area) Batch 001 Plan 12 Cage 12");
    EXPECT_EQ(p.doc.m_Trace.back().m_nSeverity, 3);
    EXPECT_EQ(p.doc.m_Trace.back().m_nKind, 12);
    // The batch is planned once: no second report.
    p.batch.m_nPending = 5;
    p.station.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(p.batch.m_nPending, 5);
    cage.OnElementDeleted(&pallet);
    cage.SetSortingStation(nullptr);
    p.station.RemoveNeighbour2("C1");
}

// Each finished batch counts the batches of the cage fill down; the fill's last one empties the
// planned quantity, so the fill waiting for its 12 pieces is reported with an empty plan.
TEST(CGLShootShiwake, TheLastBatchOfACageFillEmptiesItsPlan)
{
    struct SCase
    {
        int nBatchesPerFill;
        bool bReported;
    };
    for (const SCase& c : {SCase{1, true}, SCase{2, false}})
    {
        SCOPED_TRACE(c.nBatchesPerFill);
        CPlanned p;
        CGLCageStation cage;
        cage.SetStatus(1);
        p.station.AddNeighbour2("C1", &cage);
        p.station.SetBatchesPerCageFill(c.nBatchesPerFill);
        p.station.SetBatchController(&p.batch);
        p.station.ResolveLinks();
        p.station.SetCurrentBatch("001");
        ASSERT_TRUE(p.station.LoadPlans(p.paths));
        p.station.TransferStep(0.1f, 0, nullptr); // batch 001 joins the fill: 12 pieces
        EXPECT_EQ(p.batch.m_nPending, 5);
        auto* pFinish = new CMessage;
        pFinish->SetCommand("FINISH_BATCH");
        p.station.ReceiveTransportInstruction(pFinish);
        p.station.TransferStep(0.1f, 0, nullptr);
        const std::size_t nTraces = p.doc.m_Trace.size();
        p.station.TransferStep(0.1f, 0, nullptr);
        if (c.bReported)
        {
            EXPECT_EQ(p.batch.m_nPending, 0);
            ASSERT_EQ(p.doc.m_Trace.size(), nTraces + 1);
            EXPECT_EQ(p.doc.m_Trace.back().m_strText,
                      " (QUV to Karioki Area) Batch 001 Plan 0 Cage 0");
        }
        else
        {
            EXPECT_EQ(p.batch.m_nPending, 5);
            EXPECT_EQ(p.doc.m_Trace.size(), nTraces);
        }
        cage.SetSortingStation(nullptr);
        p.station.RemoveNeighbour2("C1");
    }
}

// A pallet is named like a box, its second destination taking the shoot input; a load the plan
// cannot take, in either mode, is marked UNKNOWN and traced with its batch, codes and quantity.
TEST(CGLShootShiwake, PalletsAndIrregularLoadsAreNamedAndTraced)
{
    struct
    {
        int nStageStyle;
        bool bPallet;
        int nQuantity;
        const char* pszBarCode;
        const char* pszDestination;
        const char* pszTrace; // the last trace, after the station's name
    } const aCases[] = {
        {0, true, 4, "Shoot_005", "Shoot_005_002In", " ,Cage_02[004/010],Shoot_05[0004/0010]"},
        {0, true, 11, "UNKNOWN", "UNKNOWN",
         " irregal destination error Batch=001, Shooter=A5, Cage=S2, Box=11"},
        // Sorter-outlet mode with no count expected at all: a unit finished beyond it.
        {1, false, 1, "UNKNOWN", "UNKNOWN",
         " irregal destination error Batch=001, Shooter=A1, Cage=S1, Box=01"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nQuantity);
        CPlanned p;
        p.station.SetStageStyle(c.nStageStyle);
        p.station.SetBatchController(&p.batch);
        ASSERT_TRUE(p.station.LoadPlans(p.paths));
        if (c.nStageStyle != 0)
        {
            EXPECT_EQ(p.station.CageFinished(), -1); // no current batch: nothing comes next
        }
        CTobrelPallet pallet;
        CGLElement* pLoad = c.bPallet ? static_cast<CGLElement*>(&pallet)
                                      : p.Box(c.nQuantity, c.nStageStyle != 0 ? "S1" : "S2");
        if (c.bPallet)
        {
            pallet.GetItemFields().m_strBatch = "001";
            pallet.GetItemFields().m_strArea = "A5";
            pallet.GetItemFields().m_strStore = "S2";
            pallet.SetTotalQuantity(c.nQuantity);
            p.station.AssignDestination(nullptr, &pallet);
        }
        else
            p.station.AssignDestination(pLoad, nullptr);
        EXPECT_EQ(pLoad->GetBarCode(), c.pszBarCode);
        EXPECT_EQ(pLoad->GetDestination(), c.pszDestination);
        ASSERT_FALSE(p.doc.m_Trace.empty());
        EXPECT_EQ(p.doc.m_Trace.back().m_strText, std::string("SHIWAKE") + c.pszTrace);
        EXPECT_EQ(p.doc.m_Trace.back().m_nSeverity, 0);
        EXPECT_EQ(p.doc.m_Trace.back().m_nKind, 14);
    }
}

// The property page lists the family's file names and ReadyEmulation, then the station's mode
// and speed; its visibility takes the place of the element's own entry of that name. The mode
// set there is the one the station steps in.
TEST(CGLShootShiwake, ThePropertyPageEndsWithModeAndSpeed)
{
    CGLShootShiwake station;
    const std::vector<std::string> names = PropertyNames(station);
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              (std::vector<std::string>{"ReadyEmulation", "StageStyle", "Speed"}));
    for (const char* psz : {"Color2R", "Color3B"})
        EXPECT_EQ(std::find(names.begin(), names.end(), psz), names.end()) << psz;
    EXPECT_EQ(std::count(names.begin(), names.end(), "Visible"), 1);
    std::map<std::string, std::string> kinds;
    for (CGLElementParamProperty* p : GetClassProperties(&station))
        kinds[p->GetName()] = PropertyKindName(p);
    EXPECT_EQ(kinds["StageStyle"], "int");
    EXPECT_EQ(kinds["Speed"], "speed");
    EXPECT_EQ(kinds["Visible"], "bool");
    CMessageParam param;
    param.SetString("1");
    ASSERT_TRUE(SetClassPropertyValue(&station, "StageStyle", param));
    EXPECT_EQ(station.GetStageStyle(), 1);
    param.SetString("FALSE");
    ASSERT_TRUE(SetClassPropertyValue(&station, "Visible", param));
    EXPECT_FALSE(station.IsVisible());
}
