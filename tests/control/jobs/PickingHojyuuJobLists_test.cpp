#include "PickingHojyuuTestKit.h"
#include "devices/loads/Box.h"
#include "devices/loads/PickingCart.h"
#include "platform/Text.h"
#include "tests/support/OpenedModel.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
// Section n of the manager holds the one line "WAIT,n".
void NumberSections(CGLPickingHojyuuJM& m, int nCount)
{
    for (int n = 0; n < nCount; ++n)
        m.GetSection(n) = {qtext::Format("WAIT,%d", n)};
}

std::vector<std::string>& ListOne(CGLPickingHojyuuJM& m)
{
    return *m.GetCommandList(1);
}

struct SFixture
{
    CQoremuDoc doc;
    CGLPickingHojyuuJM* m = AddHojyuu(doc);
    CGLInstructionListMan* w = AddWorker(doc, m, "W1");
    CJobInfo job;
};

// The worker waits at the manager, two picking jobs are requested, and the document runs one
// step of dStep seconds in sub-steps of 0.5 s.
void RunOneStepWithTwoPickingJobs(SFixture& f, double dStep)
{
    f.m->JoinWorker(f.w);
    for (const char* psz : {"A", "B"})
    {
        CJobInfo* pJob = MakeJob(psz, "");
        pJob->m_nDetailType = 1;
        f.m->RequestJob(pJob, false);
    }
    f.doc.SetStartDate(CDateTime(2026, 1, 5, 8, 0, 0));
    f.doc.ResetClock();
    f.doc.SetFixedStep(dStep);
    f.doc.SetMaxSubStep(0.5);
    f.doc.StartSimulation();
    f.doc.SimulationStep();
}
} // namespace

TEST(CGLPickingHojyuuJM, AreaF1TakesPendingKeysInOrderAndAnswersFalseWithoutOne)
{
    SFixture f;
    f.m->SetBatchKind("F1");
    SetJobData(*f.m,
               {Record({{0, "C1"}, {4, "K1"}}), Record({{0, "C2"}, {4, "K1"}}),
                Record({{0, "C3"}, {4, "K2"}})},
               4);
    f.m->GetPendingJobKeys() = {"K1", "K2"};
    NumberSections(*f.m, 4);

    // Section 0 once, 1 and 2 per record, 3 once.
    ASSERT_TRUE(f.m->BuildPickingJobText(f.w, "", f.job));
    EXPECT_EQ(ListOne(*f.m), (std::vector<std::string>{"WAIT,0", "WAIT,1", "WAIT,1", "WAIT,2",
                                                       "WAIT,2", "WAIT,3"}));
    EXPECT_EQ(f.m->GetStepNo(), 6);
    EXPECT_EQ(f.m->GetPendingJobKeys(), std::vector<std::string>{"K2"});
    ListOne(*f.m).clear();
    ASSERT_TRUE(f.m->BuildPickingJobText(f.w, "", f.job));
    EXPECT_EQ(ListOne(*f.m).size(), 4u);
    // No pending key left: the hand-out tries its next job.
    EXPECT_FALSE(f.m->BuildPickingJobText(f.w, "", f.job));

    // Taking the arriving key: only a listed key works.
    f.m->SetTakeArrivingKey(1);
    f.m->GetPendingJobKeys() = {"K1", "K2"};
    EXPECT_FALSE(f.m->BuildPickingJobText(f.w, "K9", f.job));
    EXPECT_TRUE(f.m->BuildPickingJobText(f.w, "K2", f.job));
    EXPECT_EQ(f.m->GetPendingJobKeys(), std::vector<std::string>{"K1"});
}

// The keys an F1 or F3 job file leaves to hand out stay with a model saved between two jobs: the
// model opened again takes the next key (F1) or refuses the key already used (F3) as the unsaved
// one does.
TEST(CGLPickingHojyuuJM, KeysLeftToHandOutRunOnInAModelSavedBetweenTwoJobs)
{
    for (const bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen ? "opened again" : "unsaved");
        SFixture f;
        const std::string strFile = (std::filesystem::temp_directory_path() /
                                     ("qoremu_ph_keys_" + std::to_string(::getpid()) + ".csv"))
                                        .string();
        {
            std::ofstream file(strFile, std::ios::binary);
            for (const char* pszKey : {"K1", "K2"})
            {
                std::vector<std::string> row(28, "-");
                row[0] = std::string("C") + pszKey;
                row[3] = "01-01-01-01";
                row[4] = pszKey;
                for (std::size_t i = 0; i < row.size(); ++i)
                    file << (i == 0 ? "" : ",") << row[i];
                file << "\n";
            }
        }
        ASSERT_EQ(f.m->StartBatch("7", strFile, "F1", ""), 1);
        std::filesystem::remove(strFile);
        ASSERT_EQ(f.m->GetPendingJobKeys(), (std::vector<std::string>{"K1", "K2"}));
        f.m->GetAreaKeys() = {"A1", "A2"};
        NumberSections(*f.m, 4);
        ASSERT_TRUE(f.m->BuildPickingJobText(f.w, "", f.job));
        ListOne(*f.m).clear();
        f.m->SetBatchKind("F3");
        ASSERT_TRUE(f.m->BuildPickingJobText(f.w, "A1", f.job));

        CQoremuDoc opened;
        std::string strError;
        CQoremuDoc* pRun = RunOnAsSavedOrNot(f.doc, opened, bReopen, strError);
        ASSERT_NE(pRun, nullptr) << strError;
        auto* pM = dynamic_cast<CGLPickingHojyuuJM*>(pRun->FindElementByName("PH"));
        auto* pW = pRun->FindElementByName("W1");
        ASSERT_NE(pM, nullptr);
        ASSERT_NE(pW, nullptr);
        EXPECT_FALSE(pM->BuildPickingJobText(pW, "A1", f.job)) << "used before the save";
        EXPECT_TRUE(pM->BuildPickingJobText(pW, "A2", f.job));
        pM->SetBatchKind("F1");
        ListOne(*pM).clear();
        ASSERT_TRUE(pM->BuildPickingJobText(pW, "", f.job));
        EXPECT_EQ(ListOne(*pM), (std::vector<std::string>{"WAIT,0", "WAIT,1", "WAIT,2", "WAIT,3"}))
            << "K2's one record";
        EXPECT_FALSE(pM->BuildPickingJobText(pW, "", f.job));
    }
}

// Continuous jobs are built into one list record by record: the load each record names gives
// that record's lines its codes, destination and sizes, not the load of the record before.
TEST(CGLPickingHojyuuJM, ContinuousRecordLinesTakeTheTextsOfTheirOwnLoads)
{
    SFixture f;
    f.m->SetBatchKind("F1");
    f.m->SetContinuousCount(2);
    auto* pHolder = AddNamedElement<CGLBox>(f.doc, "HOLDER");
    pHolder->SetBarCode("PB");
    auto* pOther = AddNamedElement<CGLBox>(f.doc, "OTHER");
    pOther->SetBarCode("PO");
    struct SLoad
    {
        const char* pszName;
        CGLBox* pHolder;
        const char* pszCodes[3]; // bar code, sorting code, destination
        float fLength;
    };
    for (const SLoad& l : {SLoad{"BOX_A", pHolder, {"BA", "SA", "DA"}, 0.5f},
                           SLoad{"BOX_B", pOther, {"BB", "SB", "DB"}, 0.2f}})
    {
        auto* p = AddNamedElement<CGLBox>(f.doc, l.pszName);
        p->SetBarCode(l.pszCodes[0]);
        p->SetShiwakeCode(l.pszCodes[1]);
        p->SetDestination(l.pszCodes[2]);
        p->SetSize(l.fLength, 0.4f, 0.3f);
        p->SetParentLink(l.pHolder);
    }
    SetJobData(*f.m,
               {Record({{0, "C1"}, {4, "K1"}, {20, "BOX_A"}}),
                Record({{0, "C2"}, {4, "K1"}, {20, "BOX_B"}})},
               4);
    f.m->GetPendingJobKeys() = {"K1"};
    f.m->GetSection(1) = {"SET_VALUE,@codes,@@BarCode", "SET_VALUE,@codes,@@ParentBarCode",
                          "SET_VALUE,@codes,@@ShiwakeCode", "SET_VALUE,@codes,@@Destination",
                          "SET_VALUE,@size,@@BoxLength"};
    // Two queued picking jobs make the hand-out continuous.
    for (const char* psz : {"A", "B"})
    {
        CJobInfo* pJob = MakeJob(psz, "");
        pJob->m_nDetailType = 1;
        f.m->RequestJob(pJob, false);
    }
    ASSERT_EQ(f.m->CountReadyJobs(""), 2);
    ASSERT_EQ(f.m->IsContinuousMode(), 1);
    ASSERT_TRUE(f.m->BuildPickingJobText(f.w, "", f.job));
    std::vector<std::string> values;
    for (const auto& pLine : f.m->GetPendingLines())
        values.push_back(pLine->GetStringParam("Value"));
    const std::vector<std::string> expected = {
        "BA", "PB", "SA", "DA", "0.500000", // the first record's load
        "BB", "PO", "SB", "DB", "0.200000", // the second's
    };
    EXPECT_EQ(values, expected);
    for (const char* psz : {"BOX_A", "BOX_B"})
        f.doc.FindElement(psz)->SetParentLink(nullptr);
}

// The document's step hands the queued picking jobs out: together and record by record, each
// record's lines holding its own load, once the continuous count is reached or the hand-out time
// is up; one by one, their lines still naming the job's values, with no continuous count.
TEST(CGLPickingHojyuuJM, TheStepHandsContinuousJobsOutRecordByRecord)
{
    struct
    {
        int nContinuous;
        double dStep; // s, one step of the document
        std::size_t nQueued;
        const char* pszDone; // what the worker's first record line has set
        std::vector<std::string> pending;
    } const aCases[] = {
        {2, 0.5, 0, "BOX_A", {"SET_VALUE,@codes,BOX_B", "WAIT,100,,,,"}},
        {3, 0.5, 2, "", {}},                                               // waits for a third
        {3, 10.5, 0, "BOX_A", {"SET_VALUE,@codes,BOX_B", "WAIT,100,,,,"}}, // the time is up
        {1, 0.5, 1, "", {"SET_VALUE,@codes,@@TrueRequestDeviceName", "WAIT,100,,,,"}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nContinuous << " in " << c.dStep << " s");
        SFixture f;
        f.m->SetBatchKind("F1");
        f.m->SetContinuousCount(c.nContinuous);
        SetJobData(*f.m,
                   {Record({{0, "C1"}, {4, "K1"}, {20, "BOX_A"}}),
                    Record({{0, "C2"}, {4, "K1"}, {20, "BOX_B"}})},
                   4);
        f.m->GetPendingJobKeys() = {"K1"};
        f.m->GetSection(1) = {"SET_VALUE,@codes,@@TrueRequestDeviceName", "WAIT,100"};
        RunOneStepWithTwoPickingJobs(f, c.dStep);
        EXPECT_EQ(f.m->GetJobQueue().size(), c.nQueued);
        EXPECT_EQ(f.w->GetVariables().GetString("@codes"), c.pszDone);
        EXPECT_EQ(LinesOf(*f.w), c.pending);
    }
}

// Without sub-command sections nothing is built record by record: the merged continuous job
// gives its worker the command list, as a single job would.
TEST(CGLPickingHojyuuJM, AContinuousHandOutWithoutSectionsGivesTheCommandList)
{
    SFixture f;
    f.m->SetBatchKind("A1");
    f.m->SetContinuousCount(2);
    f.m->GetCommandList(1)->assign({"WAIT,100"});
    RunOneStepWithTwoPickingJobs(f, 0.5);
    EXPECT_TRUE(f.m->GetJobQueue().empty());
    ASSERT_EQ(f.m->GetBusyWorkers().size(), 1u);
    EXPECT_EQ(f.w->GetLinesStarted(), 1u) << "the worker waits on the list's line";
}

TEST(CGLPickingHojyuuJM, AreaF3KeyWorksOnceAndWritesNoLine)
{
    SFixture f;
    f.m->SetBatchKind("F3");
    f.m->GetAreaKeys() = {"C1"};
    NumberSections(*f.m, 4);
    ListOne(*f.m) = {"FROM_THE_COMMAND_FILE"};
    EXPECT_TRUE(f.m->BuildPickingJobText(f.w, "C1", f.job));
    EXPECT_EQ(ListOne(*f.m), std::vector<std::string>{"FROM_THE_COMMAND_FILE"});
    EXPECT_FALSE(f.m->BuildPickingJobText(f.w, "C1", f.job));
}

TEST(CGLPickingHojyuuJM, AreaF4ExpandsByLocationThenByContainer)
{
    SFixture f;
    f.m->SetBatchKind("F4");
    SetJobData(*f.m,
               {Record({{0, "C1"}, {3, "01-01-01-02"}, {4, "K1"}, {16, "2"}}),
                Record({{0, "C2"}, {3, "01-01-01-01"}, {4, "K1"}, {16, "1"}}),
                Record({{0, "C1"}, {3, "01-01-01-02"}, {4, "K1"}, {16, "2"}}),
                Record({{0, "C3"}, {4, "K1"}})},
               4);
    f.m->GetSection(0) = {"WAIT,0"};
    f.m->GetSection(1) = {"PICK,@@BFPOS_LOCATION_A"};
    f.m->GetSection(2) = {"WAIT,2"};
    f.m->GetSection(3) = {"WAIT,3"};
    f.job.m_strTag = "K1";
    f.m->SetSortRows(1);
    ASSERT_TRUE(f.m->BuildPickingJobText(f.w, "", f.job));
    // Three located records (the fourth has no location), two locations; three containers.
    const std::vector<std::string> expected = {"WAIT,0", "PICK,3", "PICK,3", "PICK,3",
                                               "WAIT,2", "WAIT,2", "WAIT,2", "WAIT,3"};
    EXPECT_EQ(ListOne(*f.m), expected);
    EXPECT_EQ(f.m->GetStepNo(), 1 + 3 + 3 + 1);

    // A job key without rows builds nothing.
    f.job.m_strTag = "K9";
    EXPECT_FALSE(f.m->BuildPickingJobText(f.w, "", f.job));
}

// F4 takes the located records group by group, the groups in order of first appearance or, with
// the rows sorted, by their first record's sort column; each record's lines read its own row.
TEST(CGLPickingHojyuuJM, AreaF4LocationGroupsFollowTheSortColumnWhenRowsAreSorted)
{
    struct
    {
        int bSort;
        std::vector<std::string> lines;
    } const aCases[] = {
        {0,
         {"SET_VALUE,@_BFRecordDataX_2,C1", "SET_VALUE,@_BFRecordDataX_3,C3",
          "SET_VALUE,@_BFRecordDataX_4,C2"}},
        {1,
         {"SET_VALUE,@_BFRecordDataX_2,C2", "SET_VALUE,@_BFRecordDataX_3,C1",
          "SET_VALUE,@_BFRecordDataX_4,C3"}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.bSort);
        SFixture f;
        f.m->RefreshSystemVariables(f.w);
        f.m->SetBatchKind("F4");
        SetJobData(*f.m,
                   {Record({{0, "C1"}, {3, "01-01-01-02"}, {4, "K1"}, {16, "2"}}),
                    Record({{0, "C2"}, {3, "01-01-01-01"}, {4, "K1"}, {16, "1"}}),
                    Record({{0, "C3"}, {3, "01-01-01-02"}, {4, "K1"}, {16, "2"}})},
                   4);
        f.m->GetSection(1) = {"GET_BATCH_RECORD_DATA,@@BFRecord,0,STRING,@@BFRecordDataX"};
        f.m->SetSortRows(c.bSort);
        f.job.m_strTag = "K1";
        ASSERT_TRUE(f.m->BuildPickingJobText(f.w, "", f.job));
        EXPECT_EQ(ListOne(*f.m), c.lines);
    }
}

TEST(CGLPickingHojyuuJM, AStationCartTakesTheRowsOfItsSlots)
{
    SFixture f;
    f.m->SetBatchKind("D6");
    f.m->SetJobArea("01");
    f.m->SetUsePickingAreaTable(1);
    f.m->SetShowMark0(1);
    f.m->GetPickingAreaTable().AddRow({"01", "01", "02", "03", "04", "05", "00"});
    f.m->GetPickingAreaTable().GroupRows(0);
    SetJobData(*f.m,
               {Record({{0, "A"}, {3, "01-01-01-01"}, {4, "J"}}),
                Record({{0, "B"}, {3, "04-01-01-01"}, {4, "J"}}),
                Record({{0, "C"}, {3, "05-01-01-01"}, {4, "J"}}),
                Record({{0, "D"}, {3, "00-01-01-01"}, {4, "J"}}),
                Record({{0, "E"}, {3, "02-01-01-01"}, {4, "X"}}),
                Record({{0, "F"}, {3, "03-01-01-01"}, {4, "J"}})},
               4);
    auto* pCart = AddNamedElement<CGLPickingCart>(f.doc, "CART");
    pCart->SetMarkText("1111");

    CGLPickingHojyuuJM::CRowList rows;
    CGLPickingHojyuuJM::CTextList keys;
    ASSERT_TRUE(f.m->SelectStationRows("J", pCart->GetMarkText(), rows, keys));
    EXPECT_EQ(keys, (std::vector<std::string>{"A", "B", "F"}));

    // The cart of the job decides; sorted by location, sections 0 to 6 of the cart tour.
    f.m->SetSortRows(1);
    NumberSections(*f.m, 7);
    f.job.m_strLoadName = "CART";
    ASSERT_TRUE(f.m->BuildPickingJobText(f.w, "J", f.job));
    EXPECT_EQ(ListOne(*f.m).size(), 1u + 3u + 1u + 3u + 1u + 3u + 1u);
    f.job.m_strLoadName = "NO_SUCH_CART";
    EXPECT_FALSE(f.m->BuildPickingJobText(f.w, "J", f.job));
}

// A picking job for a station cart, handed out by the document's step: the cart the job names
// gives the job key (its bar code) and the slots; the worker gets the cart tour of its rows.
TEST(CGLPickingHojyuuJM, AStationCartJobHandedOutGivesTheWorkerTheCartTour)
{
    SFixture f;
    f.m->SetBatchKind("D6");
    f.m->SetJobArea("01");
    f.m->SetUsePickingAreaTable(1);
    f.m->SetShowMark0(1);
    f.m->GetPickingAreaTable().AddRow({"01", "01", "02", "03"});
    f.m->GetPickingAreaTable().GroupRows(0);
    SetJobData(*f.m,
               {Record({{0, "A"}, {3, "02-01-01-01"}, {4, "CART1"}}),
                Record({{0, "B"}, {3, "03-01-01-01"}, {4, "CART1"}}),
                Record({{0, "C"}, {3, "01-01-01-01"}, {4, "CART1"}}),
                Record({{0, "D"}, {3, "01-01-01-02"}, {4, "OTHER"}})},
               4);
    auto* pCart = AddNamedElement<CGLPickingCart>(f.doc, "CART");
    pCart->SetBarCode("CART1");
    pCart->SetMarkText("12"); // two slots: areas 01 and 02
    // Even sections wait, odd ones name each record's container.
    for (int n = 0; n < 7; ++n)
        f.m->GetSection(n) = {
            n % 2 == 0 ? qtext::Format("WAIT,100,%d", n)
                       : std::string("GET_BATCH_RECORD_DATA,@@BFRecord,0,STRING,@@BFRecordDataX")};
    f.m->SetSortRows(1);
    f.m->JoinWorker(f.w);
    CJobInfo* pJob = MakeJob("CART", "");
    pJob->m_strLoadName = "CART";
    pJob->m_nDetailType = 1;
    f.m->RequestJob(pJob, false);
    f.doc.SetStartDate(CDateTime(2026, 1, 5, 8, 0, 0));
    f.doc.ResetClock();
    f.doc.SetFixedStep(0.5);
    f.doc.SetMaxSubStep(0.5);
    f.doc.StartSimulation();
    f.doc.SimulationStep();
    ASSERT_EQ(f.m->GetBusyWorkers(), CGLJobManager::CWorkerList{f.w});
    // Rows of areas 01 and 02 only, sorted by location (C before A), each record at its own
    // step; the worker waits on the first line.
    EXPECT_EQ(
        LinesOf(*f.w),
        (std::vector<std::string>{
            "SET_VALUE,@_BFRecordDataX_2,C", "SET_VALUE,@_BFRecordDataX_3,A", "WAIT,100,2,,,",
            "SET_VALUE,@_BFRecordDataX_5,C", "SET_VALUE,@_BFRecordDataX_6,A", "WAIT,100,4,,,",
            "SET_VALUE,@_BFRecordDataX_8,C", "SET_VALUE,@_BFRecordDataX_9,A", "WAIT,100,6,,,"}));
}

TEST(CGLPickingHojyuuJM, AFoldingContainerTourWritesItsFixedLines)
{
    SFixture f;
    f.m->SetBatchKind("D5");
    // Raw columns: container, -, -, location, -, preparation, pick time, closing.
    CBatchFileReader rows;
    rows.AddRow({"C1", "", "", "01-02-03-04", "", "1.5", "2", "0.5"});
    rows.AddRow({"C2", "", "", "02-02-03-05", "", "1", "3", "1"});
    rows.AddRow({"C1", "", "", "01-02-03-06", "", "2", "4", "0.25"});
    const CGLPickingHojyuuJM::CRowList records(rows.m_listRows.begin(), rows.m_listRows.end());
    f.m->BuildOriconJobText(f.w, records, {"C1", "C2"}, f.job);
    const auto& lines = ListOne(*f.m);
    ASSERT_EQ(lines.size(), 16u);
    const double dPick = f.w->GetPickTime();
    EXPECT_EQ(lines[1], qtext::Format("PICKUP_BY_BARCODE_WITH_TIME_LOG,@@JobRequestDeviceName,C1,"
                                      "@@Null,%f,2,GET_ORICON_ID",
                                      3.5 + dPick));
    EXPECT_EQ(lines[5], "PICKUP_LOCATION_WITH_TIME_LOG,STOCK01,02-03-04,1,C1,2.000000, @@Null, "
                        "@@Null");
    EXPECT_EQ(lines[10], "WAIT,1.750000,6,PIKUP_ORICON");
    EXPECT_EQ(lines[12], "DELIVER_CONTENTS_BY_BARCODE_WITH_TIME_LOG,@@TargetDeviceName1,"
                         "@@TargetDeviceName2,C1,0.0,8-2,DELIVER_ORICON");
    EXPECT_EQ(lines.back(), "REQUEST_NEXT_JOB, @@ThisDeviceName");

    // Characters of the code page: an area of one double-byte character is the first two.
    CBatchFileReader wide;
    wide.AddRow({"C1", "", "", "東-02-03-04", "", "1.5", "2", "0.5"});
    const CGLPickingHojyuuJM::CRowList one(wide.m_listRows.begin(), wide.m_listRows.end());
    f.m->BuildOriconJobText(f.w, one, {"C1"}, f.job);
    const auto& again = ListOne(*f.m);
    EXPECT_NE(std::find(again.begin(), again.end(),
                        "PICKUP_LOCATION_WITH_TIME_LOG,STOCK東,02-03-04,1,C1,2.000000, @@Null, "
                        "@@Null"),
              again.end());

    // "*" sums every row; a key sums its own rows.
    EXPECT_DOUBLE_EQ(CGLPickingHojyuuJM::SumColumnForKey(records, 5, "*"), 4.5);
    EXPECT_DOUBLE_EQ(CGLPickingHojyuuJM::SumColumnForKey(records, 5, "C2"), 1.0);
}

TEST(CGLPickingHojyuuJM, TourTextsFromRowsStayOneArgument)
{
    SFixture f;
    f.m->SetBatchKind("D5");
    CBatchFileReader rows;
    rows.AddRow({"C,1", "", "", "01-02-03-04", "", "0", "1", "0"});
    const CGLPickingHojyuuJM::CRowList records(rows.m_listRows.begin(), rows.m_listRows.end());
    f.m->BuildOriconJobText(f.w, records, {"C,1"}, f.job);
    const auto& lines = ListOne(*f.m);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_NE(lines[1].find(",\"C,1\",@@Null,"), std::string::npos) << lines[1];
    std::string strKeyword;
    std::vector<std::string> args;
    ASSERT_TRUE(SplitCommandAndArgs(lines[3], ",", strKeyword, args));
    ASSERT_EQ(args.size(), 7u);
    EXPECT_EQ(args[3], "C,1");
}

TEST(CGLPickingHojyuuJM, RowsSortByTheirRawLocation)
{
    CBatchFileReader rows;
    for (const char* psz : {"03", "01", "02", "01"})
        rows.AddRow({psz, "", "", std::string(psz) + "-00-00-00"});
    CGLPickingHojyuuJM::CRowList list(rows.m_listRows.begin(), rows.m_listRows.end());
    CQoremuDoc doc;
    AddHojyuu(doc)->SortRowsByLocation(list);
    EXPECT_EQ(ColumnOfRows(list, 0), (std::vector<std::string>{"01", "01", "02", "03"}));
}

namespace
{
// Section n of the manager holds the one line "S<n>,@@BFRecordDataX", which shows the step.
void StepSections(CGLPickingHojyuuJM& m, int nCount)
{
    for (int n = 0; n < nCount; ++n)
        m.GetSection(n) = {qtext::Format("S%d,@@BFRecordDataX", n)};
}

std::vector<std::string> StepLines(std::initializer_list<std::pair<int, int>> sectionAndStep)
{
    std::vector<std::string> lines;
    for (const auto& [n, nStep] : sectionAndStep)
        lines.push_back(qtext::Format("S%d,@_BFRecordDataX_%d", n, nStep));
    return lines;
}
} // namespace

TEST(CGLPickingHojyuuJM, AreaF5ExpandsItsEightSectionsByLocationAndContainerWithTheirSteps)
{
    SFixture f;
    f.m->RefreshSystemVariables(f.w);
    f.m->SetBatchKind("F5");
    // Three records at two locations (first seen: L2, then L1) in two containers.
    SetJobData(*f.m,
               {Record({{0, "C1"}, {3, "01-01-01-02"}, {4, "K1"}}),
                Record({{0, "C2"}, {3, "01-01-01-01"}, {4, "K1"}}),
                Record({{0, "C1"}, {3, "01-01-01-02"}, {4, "K1"}})},
               4);
    StepSections(*f.m, 8);
    f.job.m_strTag = "K1";
    ASSERT_TRUE(f.m->BuildPickingJobText(f.w, "", f.job));
    EXPECT_EQ(ListOne(*f.m), StepLines({{0, 1},
                                        {1, 1},
                                        {2, 2},
                                        {2, 3},
                                        {2, 4},
                                        {3, 4},
                                        {4, 5},
                                        {4, 6},
                                        {5, 6},
                                        {6, 7},
                                        {6, 8},
                                        {7, 9}}));
}

TEST(CGLPickingHojyuuJM, OtherKindsTakeEvenSectionsOnceAndOddOnesPerRecordOfTheJobsOwnRows)
{
    SFixture f;
    f.m->RefreshSystemVariables(f.w);
    f.m->SetBatchKind("F9");
    StepSections(*f.m, 31);
    CObList records;
    for (const char* psz : {"C1", "C2"})
    {
        auto* pRow = new CStringArray;
        pRow->m_aTexts = Record({{0, psz}, {3, "01-01-01-01"}});
        records.AddTail(pRow);
    }
    f.job.SetRecordListCopy(records);
    DeleteObListObjects(records);
    ASSERT_TRUE(f.m->BuildPickingJobText(f.w, "", f.job));
    // Step 1 for section 0; each odd section raises it once per record and once after.
    std::vector<std::string> expected;
    int nStep = 1;
    for (int n = 0; n <= 30; ++n)
    {
        if (n % 2 == 0)
        {
            expected.push_back(qtext::Format("S%d,@_BFRecordDataX_%d", n, nStep));
            continue;
        }
        for (int r = 0; r < 2; ++r)
            expected.push_back(qtext::Format("S%d,@_BFRecordDataX_%d", n, ++nStep));
        ++nStep;
    }
    EXPECT_EQ(ListOne(*f.m), expected);
    EXPECT_EQ(f.m->GetStepNo(), 46);
}
