#include "control/controllers/GLMasterBatchController.h"
#include "control/controllers/GLShippingController2.h"
#include "control/controllers/GLShootShiwake.h"
#include "control/controllers/TobrelBatchController.h"
#include "control/controllers/TobrelFamily.h"
#include "data/BatchDataFile.h"
#include "devices/loads/StockProductSource.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/Object.h"
#include "tests/support/TestDocServices.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Every test starts from the program's start and has a folder of its own for the data files.
class TobrelBatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CTobrelController::ResetSharedSettings();
        SharedBatchData().Clear();
        m_folder = fs::temp_directory_path() /
                   ("qoremu_tobrel_" +
                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(m_folder);
    }
    void TearDown() override
    {
        CTobrelController::ResetSharedSettings();
        SharedBatchData().Clear();
        fs::remove_all(m_folder);
    }
    std::string Write(const std::string& strName, const std::string& strText)
    {
        const fs::path path = m_folder / strName;
        std::ofstream(path, std::ios::binary) << strText;
        return path.string();
    }
    // A batch list of n names (with a comment line); names 5 and 6 are the given files.
    std::string WriteList(int n, const std::string& strQuantity = "q.txt",
                          const std::string& strRoute = "r.txt")
    {
        std::string str = "// batch files\n";
        for (int i = 1; i <= n; ++i)
            str += (i == 5   ? strQuantity
                    : i == 6 ? strRoute
                             : "f" + std::to_string(i) + ".txt") +
                   ";comment\n";
        return Write("list.txt", str);
    }
    fs::path m_folder;
};

// A chute sorting controller whose answers the test sets; it keeps the messages it is sent.
class CChute : public CGLShootShiwake
{
public:
    ~CChute() override
    {
        for (CMessage* p : m_Received)
            delete p;
    }
    int LoadPlans(const std::vector<std::string>& paths) override
    {
        m_Paths = paths;
        return m_bAccept;
    }
    int GetStageStyle() override { return m_bPass; }
    int GetRemainingCount() override { return m_nRemaining; }
    int GetPendingCount() override { return m_nPending; }
    void ReceiveTransportInstruction(CMessage* p) override { m_Received.push_back(p); }
    // Only keeps the batch: the station's own progress report is not under test here.
    void SetCurrentBatch(const std::string& str) override { m_strBatch = str; }
    std::string GetCurrentBatch() override { return m_strBatch; }
    std::string LastCommand() const
    {
        return m_Received.empty() ? std::string() : m_Received.back()->GetCommand();
    }
    int m_bAccept = 1, m_bPass = 0, m_nRemaining = 0, m_nPending = 0;
    std::string m_strBatch;
    std::vector<std::string> m_Paths;
    std::vector<CMessage*> m_Received;
};

std::vector<std::uint8_t> Stored(CGLElement& element)
{
    CArchive ar;
    element.Serialize(ar);
    return ar.GetBuffer();
}
} // namespace

TEST_F(TobrelBatchTest, BatchListNeedsSixNamesEachInTheListsFolder)
{
    CTestDocServices doc;
    CChute chute;
    // Declared last, the controller goes first: its chutes and picking still stand then.
    CTobrelBatchController c;
    c.m_pDocument = &doc;
    c.AddNeighbour2("CHUTE", &chute);
    std::vector<std::string> paths;
    c.SetBatchData(WriteList(5));
    EXPECT_FALSE(c.ReadBatchList(paths));
    EXPECT_FALSE(c.StartEmulation(nullptr));
    c.SetBatchData(WriteList(6));
    ASSERT_TRUE(c.ReadBatchList(paths));
    ASSERT_EQ(paths.size(), 6u);
    EXPECT_EQ(paths[0], (m_folder / "f1.txt").string()); // "name;rest" gives folder + name
    // Either separator ends the folder; a name that leaves the folder opens nothing.
    const std::string strList = Write("list2.txt", "a\nb\n..\\up.txt\n/abs.txt\nc:x\nsub/d\n");
    for (const std::string& strName :
         {strList, m_folder.string() + "\\list2.txt", m_folder.string() + "/list2.txt"})
    {
        c.SetBatchData(strName);
        if (strName.find('\\') != std::string::npos)
            continue; // only a Windows path holds "\": the file is not here
        ASSERT_TRUE(c.ReadBatchList(paths));
        EXPECT_EQ(paths,
                  (std::vector<std::string>{(m_folder / "a").string(), (m_folder / "b").string(),
                                            "", "", "", (m_folder / "sub/d").string()}));
    }
    c.SetBatchData((m_folder / "missing.txt").string());
    EXPECT_FALSE(c.ReadBatchList(paths));
    EXPECT_EQ(doc.m_Trace.back().m_strText,
              " Error : " + (m_folder / "missing.txt").string() + " Not File Open. ");
    EXPECT_EQ(doc.m_Trace.back().m_nKind, 5);
}

TEST_F(TobrelBatchTest, StartLinksDevicesAndFailsOnAnyRefusal)
{
    CTestDocServices doc;
    CChute a, b;
    CTobrelPickingController2 picking;
    CTobrelBatchController c;
    c.m_pDocument = &doc;
    c.SetBatchData(WriteList(6));
    EXPECT_FALSE(c.StartEmulation(nullptr)); // nothing connected
    EXPECT_EQ(doc.m_Trace.back().m_strText,
              " Error! ピッキングコントローラ２ または 出荷コントローラ または "
              "シュート仕分コントローラ が接続されていません.");
    EXPECT_EQ(doc.m_Trace.back().m_nSeverity, 1);
    EXPECT_EQ(doc.m_Trace.back().m_nKind, 12);

    c.AddNeighbour2("A", &a);
    c.AddNeighbour2("B", &b);
    c.AddNeighbour2("P", &picking);
    c.SetBatch("007", 0);
    ASSERT_TRUE(c.StartEmulation(nullptr));
    EXPECT_EQ(c.GetChuteCount(), 2);
    EXPECT_EQ(picking.GetBatchController(), &c);
    EXPECT_EQ(a.GetCurrentBatch(), "007");
    EXPECT_EQ(b.m_Paths.size(), 6u);
    b.m_bAccept = 0;
    EXPECT_FALSE(c.StartEmulation(nullptr));
    b.m_bAccept = 1;
    // A shipping controller without its stock controller refuses, and so the start fails.
    CGLShippingController2 shipping;
    c.AddNeighbour2("S", &shipping);
    EXPECT_FALSE(c.StartEmulation(nullptr));
    CTobrelStockController stock;
    shipping.AddNeighbour2("STOCK", &stock);
    Write("q.txt", "3\t1\t2\t3\n");
    Write("r.txt", "");
    EXPECT_TRUE(c.StartEmulation(nullptr));
    EXPECT_EQ(shipping.GetBatchController(), &c);
}

TEST_F(TobrelBatchTest, BatchStartsOnTheStepWhereTheIntervalIsReached)
{
    CTestDocServices doc;
    CTobrelPickingController2 picking;
    CTobrelBatchController c;
    c.m_pDocument = &doc;
    c.SetArea(2);
    c.AddNeighbour2("P", &picking);
    c.SetBatchData(WriteList(6));
    c.SetBatch("005", 10);
    ASSERT_TRUE(c.StartEmulation(nullptr));
    for (int i = 1; i <= 9; ++i)
        c.TransferStep(1.0f, 0, nullptr);
    EXPECT_EQ(c.GetState(), 1);
    EXPECT_EQ(c.GetActiveBatch(), "");
    c.TransferStep(1.0f, 0, nullptr);
    EXPECT_EQ(c.GetState(), 3);
    EXPECT_EQ(c.GetActiveBatch(), "005");
    EXPECT_EQ(c.GetActiveBatchValue(), 5);
    // Told through the element's batch text, as any caller reads it.
    EXPECT_EQ(static_cast<CGLElement&>(picking).GetLoadInfo4(), "005");
    EXPECT_EQ(doc.m_Trace.back().m_strText, " Area = 2 Batch = 005 Start. ShootCount 0");
    EXPECT_EQ(doc.m_Trace.back().m_nKind, 14);
    // Without chutes the area is busy until a device says it is done.
    c.TransferStep(1.0f, 0, nullptr);
    EXPECT_EQ(c.GetReady(), 0);
    c.SetDone(1);
    c.TransferStep(1.0f, 0, nullptr);
    EXPECT_EQ(c.GetReady(), 1);
    c.SetPower(0);
    EXPECT_EQ(c.TransferStep(1.0f, 0, nullptr), 0);
}

TEST_F(TobrelBatchTest, NeighbourAreasCompareTheirActiveBatches)
{
    CTobrelBatchController self, later, later2, earlier;
    self.SetArea(2);
    EXPECT_EQ(self.GetHighestNextBatch(), ""); // alone: its own
    self.SetActiveBatch("004");
    EXPECT_EQ(self.GetHighestNextBatch(), "004");
    EXPECT_EQ(self.GetLowestPreviousBatch(), "004");
    later.SetArea(3);
    later.SetActiveBatch("006");
    later2.SetArea(4);
    later2.SetActiveBatch("003");
    earlier.SetArea(1);
    earlier.SetActiveBatch("002");
    for (auto* p : {&later, &later2, &earlier})
        self.AddNeighbour2(std::to_string(p->GetArea()), p);
    EXPECT_EQ(self.GetHighestNextBatch(), "006");
    EXPECT_EQ(self.GetHighestNextBatchValue(), 6);
    EXPECT_EQ(self.GetLowestPreviousBatch(), "002");
    self.SetState(3);
    self.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(self.GetCaughtUp(), 1);
    later.SetActiveBatch("");
    self.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(self.GetCaughtUp(), 0); // "003" is behind "004"
}

TEST_F(TobrelBatchTest, SetBatchCountsByTheChutesState)
{
    SharedBatchData().ReadFile(Write("data.txt", "009\tA\tT\tS1\t\t\t1\n"
                                                 "009\tB\tT\tS2\t\t\t1\n"
                                                 "009\tC\tT\tS3\t\t\t1\n"));
    ASSERT_EQ(SharedBatchData().GetDistinctCount("009"), 3);
    struct SCase
    {
        int bPass, nRemaining, nPending;
        int nShoot, nFinishCounter;
    };
    // Two chutes; the batch has three distinct entries.
    const SCase cases[] = {
        {1, 5, 5, 2, 0}, // pass mode: the chute count
        {0, 4, 5, 3, 3}, // work remaining: the batch's count, which the finish counter waits for
        {0, 0, 2, 2, 1}, // cages pending
        {0, 0, 0, 0, 1}, // nothing left
    };
    for (const SCase& t : cases)
    {
        SCOPED_TRACE(t.nRemaining * 10 + t.bPass);
        CTobrelBatchController c;
        CChute a, b;
        c.AddNeighbour2("A", &a);
        c.AddNeighbour2("B", &b);
        c.SetBatchData(WriteList(6));
        ASSERT_TRUE(c.StartEmulation(nullptr));
        for (CChute* p : {&a, &b})
        {
            p->m_bPass = t.bPass;
            p->m_nRemaining = t.nRemaining;
            p->m_nPending = t.nPending;
        }
        c.SetBatch("009", 0);
        EXPECT_EQ(c.GetShootCount(), t.nShoot);
        if (!t.bPass)
        {
            EXPECT_EQ(c.GetFinishCounter(), t.nFinishCounter);
        }
        EXPECT_EQ(c.GetFinishSent(), 0);
        EXPECT_EQ(a.GetCurrentBatch(), "009");
        EXPECT_EQ(b.GetCurrentBatch(), "009");
    }
}

TEST_F(TobrelBatchTest, ChutesGetFinishMessagesAndTheMasterTheReport)
{
    CTestDocServices doc;
    CChute a, b;
    CTobrelBatchController c;
    c.m_pDocument = &doc;
    c.SetArea(1);
    c.AddNeighbour2("A", &a);
    c.AddNeighbour2("B", &b);
    c.SetBatchData(WriteList(6));
    ASSERT_TRUE(c.StartEmulation(nullptr));
    c.SetBatch("001", 0);
    c.TransferStep(0.5f, 0, nullptr);
    ASSERT_EQ(c.GetState(), 3);
    // Shoot mode, nothing left: FINISH_BATCH once, then the finish counter decides.
    c.TransferStep(0.5f, 0, nullptr);
    for (CChute* p : {&a, &b})
    {
        ASSERT_EQ(p->m_Received.size(), 1u);
        EXPECT_EQ(p->LastCommand(), "FINISH_BATCH");
        EXPECT_EQ(p->m_Received.back()->GetStringParam("NextBatch"), "001");
        EXPECT_EQ(p->m_Received.back()->GetSenderName(), c.GetName());
    }
    c.TransferStep(0.5f, 0, nullptr);
    EXPECT_EQ(a.m_Received.size(), 1u);
    EXPECT_EQ(c.GetReady(), 0);
    c.CountDownFinish();
    c.TransferStep(0.5f, 0, nullptr);
    EXPECT_EQ(c.GetReady(), 1);
    // A chute in pass mode with work left: progress empties the shoot count at once.
    c.SetShootCount(2);
    a.m_nRemaining = 3;
    c.OnChuteProgress(&a);
    EXPECT_EQ(c.GetShootCount(), 1);
    a.m_bPass = 1;
    c.OnChuteProgress(&a);
    EXPECT_EQ(c.GetShootCount(), 0);
    c.ResetForRun();
    EXPECT_EQ(a.LastCommand(), "FINISH_BATCH_FORCE");
    EXPECT_EQ(b.LastCommand(), "FINISH_BATCH_FORCE");
    EXPECT_EQ(c.GetState(), 3); // the run's reset leaves the controller's own state
    c.FinishAll();
    c.TransferStep(0.5f, 0, nullptr);
    EXPECT_EQ(c.GetState(), 4);
    EXPECT_FLOAT_EQ(c.m_fColor1R, 0.25f);
    EXPECT_EQ(c.GetBatchNumber(), "");
    auto* pMessage = new CMessage;
    c.ReceiveTransportInstruction(pMessage);
    EXPECT_EQ(c.GetMessageCount(), 1u);
}

TEST_F(TobrelBatchTest, AControllerAheadOfItsGroupWaitsForTheEarlierBatchToFinish)
{
    // One group of two controllers takes the schedule's batches in turn; the one that finishes
    // the later batch first waits until the earlier one is done, then the group moves on.
    CTestDocServices doc;
    CTobrelPickingController2 picking1, picking2;
    CTobrelBatchController first, second;
    CGLMasterBatchController master; // goes first, while its controllers still stand
    master.m_pDocument = &doc;
    for (auto [pController, pPicking, nOrder] :
         {std::tuple{&first, &picking1, 1}, std::tuple{&second, &picking2, 2}})
    {
        pController->m_pDocument = &doc;
        pController->SetArea(1);
        pController->SetOptionWord(nOrder);
        pController->AddNeighbour2("P", pPicking);
    }
    master.AddNeighbour2("C1", &first);
    master.AddNeighbour2("C2", &second);
    master.SetBatchData(WriteList(6));
    Write("f1.txt", "001\t0:00:00\n002\t0:00:00\n003\t0:00:00\n");
    master.SetHotenSyuko(Write("hoten.txt", ""));
    ASSERT_TRUE(master.StartEmulation(&master));
    ASSERT_EQ(first.GetBatchNumber(), "001");
    ASSERT_EQ(second.GetBatchNumber(), "002");
    auto step = [&](int nSteps)
    {
        for (int i = 0; i < nSteps; ++i)
            for (CTobrelBatchController* p : {&first, &second})
                p->TransferStep(0.5f, 0, nullptr);
    };
    step(2);
    ASSERT_EQ(first.GetState(), 3);
    ASSERT_EQ(second.GetState(), 3);

    second.SetDone(1);
    step(5);
    EXPECT_EQ(second.GetState(), 3); // 002 is ahead of 001: it waits
    EXPECT_EQ(second.GetBatchNumber(), "002");
    EXPECT_EQ(first.GetBatchNumber(), "001");

    first.SetDone(1);
    step(1);
    // The first takes the batch after the group's latest; then 002 is the earliest and ends, and
    // with no batch left its controller finishes.
    EXPECT_EQ(first.GetBatchNumber(), "003");
    EXPECT_EQ(second.GetState(), 4);
    EXPECT_EQ(master.GetActiveCount(), 1);
}

TEST_F(TobrelBatchTest, RecordsOfEveryVersionRead)
{
    CTobrelBatchController c;
    c.SetArea(3);
    c.SetOptionWord(2);
    CGLElement linked;
    linked.m_strName = "LINKED";
    c.AddNeighbour2("LINKED", &linked);
    const auto out = Stored(c);
    CTobrelBatchController copy;
    CArchive in(out);
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(copy.GetArea(), 3);
    EXPECT_EQ(copy.GetOptionWord(), 2);
    ASSERT_EQ(copy.GetNeighbourMap2().size(), 1u);
    delete copy.GetNeighbourMap2().begin()->second;
    for (int nVersion : {1, 2, 3, 4})
    {
        SCOPED_TRACE(nVersion);
        CArchive ar;
        CGLElement plain;
        plain.Serialize(ar);
        ar << static_cast<std::int32_t>(nVersion) << static_cast<std::int32_t>(0);
        if (nVersion >= 2)
            ar << static_cast<std::int32_t>(7);
        if (nVersion >= 3)
            ar << static_cast<std::int32_t>(9);
        CTobrelBatchController read;
        CArchive ar2(ar.GetBuffer());
        if (nVersion == 4)
        {
            EXPECT_THROW(read.Serialize(ar2), CArchiveException);
            continue;
        }
        read.Serialize(ar2);
        EXPECT_EQ(ar2.GetBytesLeft(), 0u);
        EXPECT_EQ(read.GetArea(), nVersion >= 2 ? 7 : 0);
        EXPECT_EQ(read.GetOptionWord(), nVersion >= 3 ? 9 : 1);
    }
}

TEST_F(TobrelBatchTest, ShippingControllerReadsQuantitiesAndRoutes)
{
    CTestDocServices doc;
    CGLShippingController2 s;
    s.m_pDocument = &doc;
    CTobrelBatchController batch;
    CTobrelStockController stock;
    s.AddNeighbour2("STOCK", &stock);
    EXPECT_FALSE(s.StartWithBatchController(&stock)); // not a batch controller
    s.SetBatchData(WriteList(5));
    EXPECT_FALSE(s.StartWithBatchController(&batch));
    Write("q.txt", "// quantity\n7\t2\n4\t1\t2\t3\n");
    CGLElement route1, route2;
    route1.m_strName = "LANE005-010";
    route2.m_strName = "LANE";
    doc.m_Elements = {&route1, &route2};
    Write("r.txt", "LANE005-010\tX\t\t1\t1\t1\nUNKNOWN\t\t\t2\t2\t2\n");
    s.SetBatchData(WriteList(6));
    ASSERT_TRUE(s.StartWithBatchController(&batch));
    ASSERT_EQ(s.GetQuantities().size(), 2u);
    EXPECT_EQ(s.GetQuantity(2, 0, 0), 7);
    EXPECT_EQ(s.GetQuantity(1, 2, 3), 4);
    EXPECT_EQ(s.GetQuantity(9, 9, 9), 1);
    ASSERT_EQ(s.GetRoutes().size(), 2u);
    EXPECT_EQ(s.GetRoutes()[0].m_apElements[0], &route1);
    EXPECT_EQ(s.GetRoutes()[1].m_apElements[0], nullptr);
    // Without a chute every matching route answers; an unknown first element always does.
    EXPECT_NE(s.FindShippingRoute(1, 1, 1, "", "", ""), nullptr);
    EXPECT_EQ(s.FindShippingRoute(3, 3, 3, "", "", ""), nullptr);
    EXPECT_EQ(s.GetNextBatch(), 0);
    batch.SetActiveBatch("012");
    EXPECT_EQ(s.GetNextBatch(), 12);
    s.SetActiveBatch("012");
    EXPECT_EQ(s.GetActiveBatch(), "012");
    EXPECT_EQ(s.GetBatchSet(), 1);
    EXPECT_EQ(s.GetRunWord(), 0);
    // A quantity file that cannot be opened refuses the start.
    s.SetBatchData(WriteList(6, "none.txt"));
    EXPECT_FALSE(s.StartWithBatchController(&batch));
    EXPECT_EQ(doc.m_Trace.back().m_nKind, 5);
}

namespace
{
// A chute whose outlet answer the test sets.
class COutletChute : public CGLShootShiwake
{
public:
    std::string GetSorterOutlet(const std::string&, const std::string&, const std::string&,
                                int) override
    {
        return m_strOutlet;
    }
    std::string m_strOutlet;
};
} // namespace

TEST_F(TobrelBatchTest, RouteRangeInTheFirstElementsName)
{
    CTestDocServices doc;
    CGLShippingController2 s;
    s.m_pDocument = &doc;
    CGLElement lane;
    lane.m_strName = "LANE005-010";
    doc.m_Elements = {&lane};
    COutletChute chute;
    CTobrelStockController stock;
    s.AddNeighbour2("STOCK", &stock);
    s.AddNeighbour2("CHUTE", &chute);
    ASSERT_TRUE(s.ConnectControllers(1));
    ASSERT_TRUE(s.ReadRouteFile(Write("r.txt", "LANE005-010\t\t\t1\t2\t3\n")));
    const struct
    {
        const char* pszOutlet;
        bool bFound;
    } cases[] = {{"4", false}, {"5", true}, {"10", true}, {"11", false}, {"0", true}, {"", false}};
    for (const auto& t : cases)
    {
        SCOPED_TRACE(t.pszOutlet);
        chute.m_strOutlet = t.pszOutlet;
        EXPECT_EQ(s.FindShippingRoute(1, 2, 3, "a", "b", "c") != nullptr, t.bFound);
    }
    // The range is the lane's name as it is at the look-up.
    lane.m_strName = "LANE011-020";
    chute.m_strOutlet = "5";
    EXPECT_EQ(s.FindShippingRoute(1, 2, 3, "a", "b", "c"), nullptr);
    chute.m_strOutlet = "12";
    EXPECT_NE(s.FindShippingRoute(1, 2, 3, "a", "b", "c"), nullptr);
    // A chute disconnected before the next start is not asked any more: every route of the keys
    // answers, as without a chute.
    s.RemoveNeighbour2("CHUTE");
    ASSERT_TRUE(s.ConnectControllers(1));
    EXPECT_EQ(s.GetChuteController(), nullptr);
    chute.m_strOutlet = "";
    EXPECT_NE(s.FindShippingRoute(1, 2, 3, "a", "b", "c"), nullptr);
}

TEST_F(TobrelBatchTest, ShippingControllerDrivesItsSourcesAndKeepsItsRecord)
{
    CTestDocServices doc;
    CGLShippingController2 s;
    s.m_pDocument = &doc;
    s.m_strName = "SHIP";
    CGLStockProductSource a, b;
    a.SetNumbers(1, 2, 3, 4);
    b.SetNumbers(1, 2, 3, 5);
    s.AddNeighbour2("A", &a);
    s.AddNeighbour2("B", &b);
    EXPECT_EQ(s.FindStockProductSource(1, 2, 3, 5), &b);
    EXPECT_EQ(s.FindStockProductSource(1, 2, 3, 6), nullptr);
    ASSERT_TRUE(s.ReadQuantityFile(Write("q.txt", "8\t1\t2\t3\n")));
    s.ApplyQuantities();
    EXPECT_EQ(a.GetMode(), 8);
    EXPECT_EQ(b.GetMode(), 8);
    CGLElement head;
    head.m_strName = "HEAD";
    a.GetWorkList().push_back(&head);
    s.RestartSources();
    EXPECT_EQ(a.GetWatchedLoad(), "HEAD");
    a.GetWorkList().clear();
    EXPECT_FALSE(s.ReadQuantityFile(""));

    s.SetActiveBatch("003");
    const auto out = Stored(s);
    CGLShippingController2 copy;
    CArchive in(out);
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(copy.GetActiveBatch(), "003");
    EXPECT_EQ(copy.GetBatchSet(), 1);
    ASSERT_EQ(copy.GetNeighbourMap2().size(), 2u);
    for (const auto& [strName, p] : copy.GetNeighbourMap2())
    {
        EXPECT_EQ(p->GetNeighbourMap2().count("SHIP"), 1u);
        delete p;
    }
    // A newer class version is refused.
    CArchive ar;
    CTobrelController base;
    base.Serialize(ar);
    ar << static_cast<std::int32_t>(2);
    CArchive newer(ar.GetBuffer());
    CGLShippingController2 refused;
    EXPECT_THROW(refused.Serialize(newer), CArchiveException);
}

// A refused start keeps the batch controller and the stock controller it found; the record
// holds them, after the controller base's part, in the order the model file gives them.
TEST_F(TobrelBatchTest, ShippingRecordFieldsInTheirOrder)
{
    CTestDocServices doc;
    CGLShippingController2 s;
    s.m_pDocument = &doc;
    s.m_strName = "SHIP";
    CTobrelBatchController batch;
    EXPECT_FALSE(s.StartWithBatchController(&batch)); // no stock controller connected
    EXPECT_EQ(doc.m_Trace.back().m_strText,
              "SHIP Error! ストックコントローラに接続されていません.");
    EXPECT_EQ(doc.m_Trace.back().m_nSeverity, 1);
    EXPECT_EQ(doc.m_Trace.back().m_nKind, 12);
    CTobrelStockController stock;
    s.AddNeighbour2("STOCK", &stock);
    s.SetBatchData(WriteList(5));
    EXPECT_FALSE(s.StartWithBatchController(&batch)); // refused at the batch list
    EXPECT_EQ(s.GetBatchController(), &batch);
    EXPECT_EQ(s.GetStockController(), &stock);
    s.SetActiveBatch("003");

    CArchive expected;
    s.CTobrelController::Serialize(expected);
    expected << static_cast<std::int32_t>(1) << static_cast<std::int32_t>(0) << std::string("003")
             << std::string();
    expected.WriteObject(nullptr); // the spare link
    expected.WriteObject(nullptr); // no chute sorting controller
    expected.WriteObject(&batch);
    expected.WriteObject(&stock);
    expected << static_cast<std::int32_t>(1) << static_cast<std::int32_t>(1)
             << std::string("STOCK");
    expected.WriteObject(&stock);
    EXPECT_EQ(Stored(s), expected.GetBuffer());
}

TEST_F(TobrelBatchTest, FamilyDefaultsAndOlderRecords)
{
    CTobrelFloorController floor;
    EXPECT_FLOAT_EQ(floor.GetCycleTime(), 5.0f);
    EXPECT_EQ(floor.Numbers(), (std::array<std::int32_t, 4>{1, 0, 12, 30}));
    CTobrelPickingController picking;
    EXPECT_EQ(picking.GetPickingCount(), 40);
    EXPECT_FLOAT_EQ(picking.GetRate(), 0.7f);
    CTobrelTrackController track;
    EXPECT_EQ(track.GetFlag(), 1);
    EXPECT_FLOAT_EQ(track.GetTime(), 30.0f);
    EXPECT_FLOAT_EQ(track.GetLimit(), 9999.0f);
    CTobrelFactoryController factory;
    EXPECT_EQ(factory.GetModeWord(), 3);
    EXPECT_EQ(factory.GetFlag(), 0);
    CTobrelAutoWHController wh;
    EXPECT_EQ(wh.GetModeWord(), 4);
    CGLShippingController2 shipping;
    EXPECT_FLOAT_EQ(shipping.m_fColor1G, 0.6f);
    for (CGLElement* p : std::initializer_list<CGLElement*>{&floor, &picking, &track, &factory})
    {
        EXPECT_FLOAT_EQ(p->m_fColor1R, 0.8f);
        EXPECT_FLOAT_EQ(p->m_fLength, 0.6f);
        EXPECT_FLOAT_EQ(p->m_fHeight, 0.3f);
    }

    // A floor controller of version 1 holds its first number only.
    CArchive ar;
    CGLElement plain;
    plain.Serialize(ar);
    ar << static_cast<std::int32_t>(1) << static_cast<std::int32_t>(5)
       << static_cast<std::int32_t>(0);
    CTobrelFloorController oldFloor;
    CArchive in(ar.GetBuffer());
    oldFloor.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(oldFloor.Numbers(), (std::array<std::int32_t, 4>{5, 0, 12, 30}));
    // A track controller of version 2 keeps the default time.
    CArchive ar2;
    plain.Serialize(ar2);
    ar2 << static_cast<std::int32_t>(2) << static_cast<std::int32_t>(0)
        << static_cast<std::int32_t>(0);
    CTobrelTrackController oldTrack;
    CArchive in2(ar2.GetBuffer());
    oldTrack.Serialize(in2);
    EXPECT_EQ(in2.GetBytesLeft(), 0u);
    EXPECT_EQ(oldTrack.GetFlag(), 0);
    EXPECT_FLOAT_EQ(oldTrack.GetTime(), 30.0f);

    // Tables A and C are written entry by entry, side by side.
    wh.TableA()[0] = {"a0", 1};
    wh.TableC()[0] = {"c0", 2};
    wh.TableA()[1] = {"a1", 3};
    const auto out = Stored(wh);
    CArchive check(out);
    CGLElement skip;
    skip.Serialize(check);
    std::int32_t nVer = 0, nMap = 0, n1 = 0, n2 = 0;
    std::string s1, s2, s3;
    check >> nVer >> nMap >> s1 >> s2 >> n1 >> n2 >> s3;
    EXPECT_EQ(nVer, 2);
    EXPECT_EQ(s1 + s2 + s3, "a0c0a1");
    EXPECT_EQ(n1 * 10 + n2, 12);
    CTobrelAutoWHController whCopy;
    CArchive in3(out);
    whCopy.Serialize(in3);
    EXPECT_EQ(in3.GetBytesLeft(), 0u);
    EXPECT_EQ(whCopy.TableC()[0].m_strText, "c0");
    EXPECT_EQ(whCopy.TableA()[1].m_nNumber, 3);
    for (CGLElement* p : std::initializer_list<CGLElement*>{
             new CTobrelHiraokiController, new CTobrelStockController, new CTobrelTrackController2,
             new CTobrelPickingController2, new CTobrelFactoryController,
             new CTobrelControllerBase})
    {
        const auto o = Stored(*p);
        std::unique_ptr<CGLElement> pCopy(
            static_cast<CGLElement*>(p->GetRuntimeClass()->CreateObject()));
        CArchive i(o);
        pCopy->Serialize(i);
        EXPECT_EQ(i.GetBytesLeft(), 0u) << p->GetRuntimeClass()->m_lpszClassName;
        delete p;
    }
}

// The chutes may report more finished cages than the batch awaited within one step: a finish
// counter gone below 0 lets the batch finish as 0 does. The chute counts down once for every
// cage that finishes while it has no shooter; the controller's own count-down is the same call.
// The current records as a model file holds them: a track controller's flag and time before
// its connections, a floor controller's first number before them and the others after, a picking
// controller's count and rate after them, and a warehouse's three numbers, sixteen lists and
// last number after its tables.
TEST_F(TobrelBatchTest, FamilyRecordsReadTheirFieldsInOrder)
{
    CGLElement plain;
    auto start = [&plain](CArchive& ar, std::int32_t nVersion)
    {
        plain.Serialize(ar);
        ar << nVersion;
    };
    {
        CArchive ar;
        start(ar, 3);
        ar << std::int32_t{0} << 12.5f << std::int32_t{0};
        CArchive in(ar.GetBuffer());
        CTobrelTrackController track;
        track.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(track.GetFlag(), 0);
        EXPECT_FLOAT_EQ(track.GetTime(), 12.5f);
        EXPECT_FLOAT_EQ(track.GetLimit(), 9999.0f);
    }
    {
        CArchive ar;
        start(ar, 4);
        ar << std::int32_t{7} << std::int32_t{0} << std::int32_t{8} << std::int32_t{9}
           << std::int32_t{10};
        CArchive in(ar.GetBuffer());
        CTobrelFloorController floor;
        floor.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(floor.Numbers(), (std::array<std::int32_t, 4>{7, 8, 9, 10}));
    }
    {
        CArchive ar;
        start(ar, 3);
        ar << std::int32_t{0} << std::int32_t{25} << 0.5f;
        CArchive in(ar.GetBuffer());
        CTobrelPickingController picking;
        picking.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(picking.GetPickingCount(), 25);
        EXPECT_FLOAT_EQ(picking.GetRate(), 0.5f);
    }
    {
        CArchive ar;
        start(ar, 2);
        ar << std::int32_t{0};
        for (int i = 0; i < 32; ++i)
            ar << std::string() << std::string() << std::int32_t{0} << std::int32_t{0};
        for (int j = 0; j < 128; ++j)
            ar << std::string() << std::int32_t{0};
        ar << std::int32_t{1} << std::int32_t{2} << std::int32_t{3};
        std::vector<CObject*> none;
        for (int k = 0; k < 16; ++k)
            ar.WriteObjectList(none);
        ar << std::int32_t{4};
        CArchive in(ar.GetBuffer());
        CTobrelAutoWHController wh;
        wh.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(wh.Numbers(), (std::array<std::int32_t, 4>{1, 2, 3, 4}));
        // A new warehouse's tables start empty.
        wh.TableB()[5] = {"b5", 5};
        wh.InitializeElement();
        EXPECT_EQ(wh.TableB()[5].m_strText, "");
        EXPECT_EQ(wh.Numbers(), (std::array<std::int32_t, 4>{}));
    }
}

TEST_F(TobrelBatchTest, AFinishCounterCountedPastZeroLetsTheBatchFinish)
{
    const struct
    {
        int nCountDowns;
        bool bByCages;
    } cases[] = {{1, false}, {2, false}, {3, false}, {2, true}};
    for (const auto& [nCountDowns, bByCages] : cases)
    {
        SCOPED_TRACE(std::to_string(nCountDowns) + (bByCages ? " cages" : " count-downs"));
        CTestDocServices doc;
        CChute a;
        CTobrelBatchController c;
        c.m_pDocument = &doc;
        c.SetArea(1);
        c.AddNeighbour2("A", &a);
        c.SetBatchData(WriteList(6));
        ASSERT_TRUE(c.StartEmulation(nullptr));
        c.SetBatch("001", 0);
        for (int i = 0; i < 3; ++i)
            c.TransferStep(0.5f, 0, nullptr);
        ASSERT_EQ(c.GetFinishCounter(), 1);
        ASSERT_EQ(c.GetReady(), 0);
        for (int i = 0; i < nCountDowns; ++i)
        {
            if (bByCages)
                a.CageFinished();
            else
                c.CountDownFinish();
        }
        c.TransferStep(0.5f, 0, nullptr);
        EXPECT_EQ(c.GetReady(), 1);
    }
}

// Chutes in pass mode: when the master's batch for the area is the active one, the finish is
// traced, the master hands over the next batch and the chutes are told to finish with it; after
// the last batch the chutes' batch is cleared and the controller ends grey.
TEST_F(TobrelBatchTest, PassModeChutesFinishEachBatchWithTheNextOneNamed)
{
    CTestDocServices doc;
    CChute a, b;
    CTobrelBatchController c;
    CGLMasterBatchController master; // goes first, while its controller still stands
    master.m_pDocument = &doc;
    c.m_pDocument = &doc;
    c.SetArea(1);
    for (CChute* p : {&a, &b})
        p->m_bPass = 1;
    c.AddNeighbour2("A", &a);
    c.AddNeighbour2("B", &b);
    master.AddNeighbour2("C", &c);
    master.SetBatchData(WriteList(6));
    Write("f1.txt", "001\t0:00:00\n002\t0:00:00\n");
    master.SetHotenSyuko(Write("hoten.txt", ""));
    ASSERT_TRUE(master.StartEmulation(&master));
    ASSERT_EQ(c.GetBatchNumber(), "001");

    c.TransferStep(0.5f, 0, nullptr); // starts 001: each of the two chutes has its part to do
    EXPECT_EQ(c.GetState(), 3);
    EXPECT_EQ(c.GetShootCount(), 2);
    c.TransferStep(0.5f, 0, nullptr);
    EXPECT_EQ(c.GetState(), 3);
    EXPECT_TRUE(a.m_Received.empty());
    c.OnChuteProgress(&a); // in pass mode one report ends the chutes' part
    c.TransferStep(0.5f, 0, nullptr);
    EXPECT_EQ(doc.m_Trace.back().m_strText, " Batch 001 Finished. ");
    EXPECT_EQ(doc.m_Trace.back().m_nKind, 12);
    EXPECT_EQ(c.GetState(), 0);
    EXPECT_EQ(c.GetReady(), 1);
    for (CChute* p : {&a, &b})
    {
        EXPECT_EQ(p->LastCommand(), "FINISH_BATCH");
        EXPECT_EQ(p->m_Received.back()->GetStringParam("NextBatch"), "002");
        EXPECT_EQ(p->GetCurrentBatch(), "002");
    }

    c.TransferStep(0.5f, 0, nullptr); // starts 002
    EXPECT_EQ(c.GetState(), 3);
    EXPECT_EQ(c.GetActiveBatch(), "002");
    EXPECT_EQ(c.GetShootCount(), 2);
    c.TransferStep(0.5f, 0, nullptr);
    EXPECT_EQ(c.GetState(), 3);
    EXPECT_EQ(a.m_Received.size(), 1u);
    c.OnChuteProgress(&a);
    c.TransferStep(0.5f, 0, nullptr);
    EXPECT_EQ(doc.m_Trace.back().m_strText, " Batch 002 Finished. ");
    EXPECT_EQ(c.GetState(), 4);
    for (CChute* p : {&a, &b})
    {
        ASSERT_EQ(p->m_Received.size(), 2u);
        EXPECT_EQ(p->m_Received.back()->GetStringParam("NextBatch"), "");
        EXPECT_EQ(p->GetCurrentBatch(), "");
    }
    c.TransferStep(0.5f, 0, nullptr);
    EXPECT_FLOAT_EQ(c.m_fColor1R, 0.25f);
}
