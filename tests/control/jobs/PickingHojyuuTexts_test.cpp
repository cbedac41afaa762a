#include "PickingHojyuuTestKit.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/PickingCart.h"
#include "platform/Text.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
using CRowList = CGLPickingHojyuuJM::CRowList;

// Default pattern columns (row indexes): ID 0, job key 4, location A 3, location B 14, location
// A order 16.
enum : int
{
    ID = 0,
    LOC_A = 3,
    JOB_KEY = 4,
    LOC_B = 14,
    ORDER_A = 16,
};

CPickingPatternSectionInfo Section(int nKey1, int nKey2, int nFilter, int nThin, int nGroup)
{
    CPickingPatternSectionInfo d;
    d.m_nPrimaryKey = nKey1;
    d.m_nSecondaryKey = nKey2;
    d.m_nStage2 = nFilter;
    d.m_nStage3 = nThin;
    d.m_nStage4 = nGroup;
    return d;
}

// Rows kept alive by a reader, and the list of them.
struct SRows
{
    CBatchFileReader owner;
    CRowList list;
    void Add(std::initializer_list<std::pair<int, std::string>> fields)
    {
        owner.AddRow(Record(fields));
        list.assign(owner.m_listRows.begin(), owner.m_listRows.end());
    }
};

std::vector<std::string> Ids(const CRowList& rows)
{
    return ColumnOfRows(rows, ID);
}

std::vector<std::vector<std::string>> Ids(const CGLPickingHojyuuJM::CRowGroups& groups)
{
    std::vector<std::vector<std::string>> out;
    for (const auto& g : groups)
        out.push_back(Ids(g));
    return out;
}

struct STextsFixture
{
    CQoremuDoc doc;
    CGLPickingHojyuuJM* m = AddHojyuu(doc);
    CGLInstructionListMan* w = AddWorker(doc, m, "W1");
    CPickingPatternInfo pattern;
    CJobInfo job;
    // The worker joins the manager, which is asked for a job of detail type 3; the run starts at
    // 8:00 on 5 January 2026 in sub-steps of half a second and takes its first one.
    void RunTheFirstStepOfAJob()
    {
        m->JoinWorker(w);
        CJobInfo* pJob = MakeJob("A", "");
        pJob->m_nDetailType = 3;
        m->RequestJob(pJob, false);
        doc.SetStartDate(CDateTime(2026, 1, 5, 8, 0, 0));
        doc.ResetClock();
        doc.SetFixedStep(0.5);
        doc.SetMaxSubStep(0.5);
        doc.StartSimulation();
        doc.SimulationStep();
    }
};
} // namespace

TEST(CGLPickingHojyuuJM, PatternSortIsStableNumericOrTextByKeyCode)
{
    SRows rows;
    const char* const aValues[] = {"10", "9", "10", "2"};
    const char* const aIds[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i)
        rows.Add({{ID, aIds[i]}, {LOC_A, aValues[i]}, {ORDER_A, aValues[i]}});
    // A record too short for the key sorts as an empty key.
    rows.owner.AddRow({"e"});
    CRowList withShort(rows.owner.m_listRows.begin(), rows.owner.m_listRows.end());
    CQoremuDoc doc;
    CGLPickingHojyuuJM& m = *AddHojyuu(doc);
    const CPickingPatternInfo P;
    struct
    {
        int nKey1, nKey2;
        bool bShort;
        std::vector<std::string> ids;
    } const aCases[] = {
        {3, 0, false, {"d", "b", "a", "c"}},     // location A order, numeric: tens keep order
        {5, 0, false, {"a", "c", "d", "b"}},     // location A, text
        {5, 1, false, {"a", "c", "d", "b"}},     // equal keys 1 ordered by the ID
        {3, 0, true, {"e", "d", "b", "a", "c"}}, // empty reads 0
        {5, 0, true, {"e", "a", "c", "d", "b"}}, // empty text first
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nKey1 << "/" << c.nKey2 << " short " << c.bShort);
        const auto d = Section(c.nKey1, c.nKey2, 0, 0, 0);
        CRowList out;
        ASSERT_TRUE(m.SortRecordsByKeys(c.bShort ? withShort : rows.list, d,
                                        CGLPickingHojyuuJM::SectionKeysOf(d, P), out));
        EXPECT_EQ(Ids(out), c.ids);
    }
}

TEST(CGLPickingHojyuuJM, PatternFilterKeepsGivenLocationsOrDropsDuplicates)
{
    SRows rows;
    rows.Add({{ID, "a"}, {LOC_A, "01"}});
    rows.Add({{ID, "b"}, {LOC_A, "   "}, {LOC_B, "09"}});
    rows.Add({{ID, "a"}, {LOC_A, "01"}});
    rows.owner.AddRow({"c"}); // too short for either location
    rows.list.assign(rows.owner.m_listRows.begin(), rows.owner.m_listRows.end());
    const CPickingPatternInfo P;
    struct
    {
        int nMode;
        std::vector<std::string> ids;
    } const aCases[] = {
        {1, {"a", "a"}},
        {2, {"b"}},
        {3, {"a", "b", "c"}},
        {4, {}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nMode);
        CRowList out;
        CGLPickingHojyuuJM::FilterRecords(rows.list, c.nMode, P, out);
        EXPECT_EQ(Ids(out), c.ids);
    }
}

TEST(CGLPickingHojyuuJM, PatternThinningComparesWithThePreviousRecord)
{
    SRows rows;
    const char* const aKeys[] = {"A", "A", "B", "A"};
    const char* const aLocations[] = {"1", "2", "2", "2"};
    for (int i = 0; i < 4; ++i)
        rows.Add({{ID, std::to_string(i + 1)}, {JOB_KEY, aKeys[i]}, {LOC_A, aLocations[i]}});
    const CPickingPatternInfo P;
    struct
    {
        int nMode, nKey1, nKey2;
        bool bApplied;
        std::vector<std::string> ids;
    } const aCases[] = {
        {1, 0, 0, true, {"1"}},
        {2, 2, 0, true, {"1", "3", "4"}},
        {3, 2, 5, true, {"1", "2", "3", "4"}},
        {3, 5, 2, true, {"1", "2", "3", "4"}},
        {5, 2, 0, true, {}},
        // Keys that name no column: the thinning is left out.
        {2, 0, 0, false, {}},
        {3, 2, 0, false, {}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nMode << " " << c.nKey1 << "/" << c.nKey2);
        const auto d = Section(c.nKey1, c.nKey2, 0, c.nMode, 0);
        CRowList out;
        EXPECT_EQ(CGLPickingHojyuuJM::ThinRecords(rows.list, c.nMode,
                                                  CGLPickingHojyuuJM::SectionKeysOf(d, P), out),
                  c.bApplied);
        if (c.bApplied)
        {
            EXPECT_EQ(Ids(out), c.ids);
        }
    }
}

TEST(CGLPickingHojyuuJM, PatternGroupingRestartsWhenTheKeysChange)
{
    SRows rows;
    const char* const aLocations[] = {"L1", "L2", "L1", "L1", "L2"};
    const char* const aKeys[] = {"A", "A", "A", "B", "B"};
    for (int i = 0; i < 5; ++i)
        rows.Add({{ID, std::to_string(i + 1)}, {LOC_A, aLocations[i]}, {JOB_KEY, aKeys[i]}});
    const CPickingPatternInfo P;
    using G = std::vector<std::vector<std::string>>;
    struct
    {
        int nMode, nKey1, nKey2;
        bool bApplied;
        G groups;
    } const aCases[] = {
        {2, 0, 0, true, G{{"1", "3", "4"}, {"2", "5"}}},
        {2, 2, 0, true, G{{"1", "3"}, {"2"}, {"4"}, {"5"}}},   // new groups when key 1 changes
        {2, 2, 1, true, G{{"1"}, {"2"}, {"3"}, {"4"}, {"5"}}}, // or key 2 (the ID) changes
        {1, 0, 0, true, G{{"1"}, {"2"}, {"3"}, {"4"}, {"5"}}},
        {7, 0, 0, true, G{}},
        {2, 2, 9, false, G{}}, // a second key that names no column
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nMode << " " << c.nKey1 << "/" << c.nKey2);
        const auto d = Section(c.nKey1, c.nKey2, 0, 0, c.nMode);
        CGLPickingHojyuuJM::CRowGroups groups;
        EXPECT_EQ(CGLPickingHojyuuJM::GroupRecords(
                      rows.list, d, CGLPickingHojyuuJM::SectionKeysOf(d, P), P, groups),
                  c.bApplied);
        if (c.bApplied)
        {
            EXPECT_EQ(Ids(groups), c.groups);
        }
    }
}

TEST(CGLPickingHojyuuJM, TheSectionBuilderExpandsTheFirstTenSectionsPerRecordOrGroup)
{
    STextsFixture f;
    SRows rows;
    rows.Add({{ID, "a"}, {LOC_A, "2"}});
    rows.Add({{ID, "b"}, {LOC_A, "1"}});
    rows.Add({{ID, "a"}, {LOC_A, "3"}});
    f.pattern.m_Sections[0] = Section(5, 0, 0, 0, 0); // sorted by location A, per record
    f.pattern.m_Sections[1] = Section(0, 0, 0, 0, 1); // per ID
    f.pattern.m_Sections[2] = Section(0, 0, 0, 1, 0); // the first record only
    f.pattern.m_Sections[3] = Section(9, 0, 0, 0, 0); // an unknown key code: no record
    f.pattern.m_Sections[4] = Section(5, 7, 0, 0, 0); // an unknown second key code: no record
    f.pattern.m_Sections[5] = Section(0, 5, 0, 0, 0); // no first key: left unsorted
    f.m->GetSection(0) = {"PICK,@@BFPOS_LOCATION_A"};
    f.m->GetSection(1) = {"WAIT,1"};
    f.m->GetSection(2) = {"WAIT,2"};
    f.m->GetSection(3) = {"WAIT,3"};
    f.m->GetSection(4) = {"WAIT,4"};
    f.m->GetSection(5) = {"PICK5,@@BFPOS_LOCATION_A"};
    f.m->GetSection(10) = {"WAIT,10"};
    f.m->BuildSectionTexts(f.w, rows.list, "", f.pattern);
    EXPECT_EQ(*f.m->GetCommandList(1),
              (std::vector<std::string>{"PICK,3", "PICK,3", "PICK,3", "WAIT,1", "WAIT,1", "WAIT,2",
                                        "PICK5,3", "PICK5,3", "PICK5,3"}));
    // One step per expansion: 3 + 2 + 1, none for sections 3 and 4, then 3 for each of
    // sections 5 to 9.
    EXPECT_EQ(f.m->GetStepNo(), 1 + 3 + 2 + 1 + 5 * 3);
}

TEST(CGLPickingHojyuuJM, ThePatternBuilderTakesKeysByOrderModeAndRequestKind)
{
    struct
    {
        int nOrder, nKind;
        std::string strKey, strTag;
        bool bResult;
        std::vector<std::string> pending, area;
    } const aCases[] = {
        {0, 2, "", "K1", true, {"K1", "K2"}, {"K1", "K2"}},  // the job's own key
        {0, 2, "", "K9", false, {"K1", "K2"}, {"K1", "K2"}}, // a key without rows
        {0, 3, "K2", "", true, {"K1"}, {"K1", "K2"}},        // the arriving key, taken
        {0, 3, "K9", "", false, {"K1", "K2"}, {"K1", "K2"}},
        {0, 0, "", "", true, {"K2"}, {"K1", "K2"}}, // the first pending key
        {1, 1, "", "", true, {"K1", "K2"}, {"K2"}}, // the first area key
        {1, 2, "K2", "", true, {"K1", "K2"}, {"K1"}},
        {3, 0, "K1", "K1", false, {"K1", "K2"}, {"K1", "K2"}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nOrder << "/" << c.nKind << " " << c.strKey);
        STextsFixture f;
        f.pattern.m_nPatternMode[0] = c.nOrder;
        f.pattern.m_nPatternMode[1] = c.nKind;
        f.m->SetPickingPattern(f.pattern);
        SetJobData(*f.m,
                   {Record({{ID, "C1"}, {JOB_KEY, "K1"}}), Record({{ID, "C2"}, {JOB_KEY, "K2"}})},
                   JOB_KEY);
        f.m->GetPendingJobKeys() = {"K1", "K2"};
        f.m->GetAreaKeys() = {"K1", "K2"};
        f.m->GetSection(0) = {"WAIT,0"};
        f.job.m_strTag = c.strTag;
        f.job.m_nDetailType = 3;
        EXPECT_EQ(f.m->BuildPatternJobText(f.w, c.strKey, f.job), c.bResult);
        EXPECT_EQ(f.m->GetPendingJobKeys(), c.pending);
        EXPECT_EQ(f.m->GetAreaKeys(), c.area);
        EXPECT_EQ(f.m->GetCommandList(1)->size(), c.bResult ? 1u : 0u);
    }
}

TEST(CGLPickingHojyuuJM, ARepeatingPatternHandsEveryKeyOutOncePerPass)
{
    STextsFixture f;
    f.pattern.m_nPatternMode[1] = 1; // a request per job key
    f.pattern.m_bPatternFlag2 = 1;   // keeps arrivals: the keys come round again
    f.m->SetPickingPattern(f.pattern);
    SetJobData(*f.m, {Record({{ID, "C1"}, {JOB_KEY, "K1"}}), Record({{ID, "C2"}, {JOB_KEY, "K2"}})},
               JOB_KEY);
    f.m->GetPendingJobKeys() = {"K1", "K2"};
    const std::size_t nQueued = f.m->GetJobQueue().size() + f.m->GetWaitingRequests().size();
    for (int i = 0; i < 4; ++i)
    {
        CRowList rows;
        ASSERT_TRUE(f.m->TakeNextJobKey(rows, "", f.m->GetPendingJobKeys(), true, 0, f.job));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(CGLPickingHojyuuJM::Column(*rows.front(), JOB_KEY), i % 2 == 0 ? "K1" : "K2");
    }
    EXPECT_EQ(f.m->GetPendingJobKeys(), (std::vector<std::string>{"K1", "K2"}));
    // Each key taken asked the manager for one more job.
    EXPECT_EQ(f.m->GetJobQueue().size() + f.m->GetWaitingRequests().size(), nQueued + 4);
}

TEST(CGLPickingHojyuuJM, AMultiJobPairsRecordsWithKeysByTheirContainersBarCode)
{
    STextsFixture f;
    f.pattern.m_bPatternFlag = 1; // multi-job hand-outs
    f.m->SetPickingPattern(f.pattern);
    f.m->CountReadyJobs("");
    ASSERT_TRUE(f.m->IsPatternMultiJob());
    SetJobData(*f.m,
               {Record({{ID, "C1"}, {JOB_KEY, "K1"}}), Record({{ID, "C2"}, {JOB_KEY, "K2"}}),
                Record({{ID, "C3"}, {JOB_KEY, "K2"}})},
               JOB_KEY);
    auto* pBox = AddNamedElement<CGLBoxOfCarton>(f.doc, "BOX1");
    pBox->m_strBarCode = "K2";
    f.job.AddRecordRow(new CStringArray);
    static_cast<CStringArray*>(f.job.m_pRecordList->GetHead())->m_aTexts =
        Record({{18, "CV1"}, {19, "LOC"}, {20, "BOX1"}, {21, "R1"}});
    f.job.AddRecordRow(new CStringArray); // names no load: passed over
    f.m->GetPendingJobKeys() = {"K1", "K2"};
    CRowList rows;
    ASSERT_TRUE(f.m->TakeNextJobKey(rows, "", f.m->GetPendingJobKeys(), false, 0, f.job));
    EXPECT_EQ(Ids(rows), (std::vector<std::string>{"C2", "C3"}));
    for (const CStringArray* p : rows)
    {
        EXPECT_EQ(CGLPickingHojyuuJM::Column(*p, 18), "CV1");
        EXPECT_EQ(CGLPickingHojyuuJM::Column(*p, 21), "R1");
    }
    EXPECT_EQ(f.m->GetPendingJobKeys(), std::vector<std::string>{"K1"});
}

// A pattern's section whose sort names an unknown key code gives no line: the worker a picking
// job goes to in the document's step gets only the lines of the sections that are sound.
TEST(CGLPickingHojyuuJM, AnUnknownSortKeyCodeGivesTheWorkerNoLineOfThatSection)
{
    for (const int nKey : {5, 9})
    {
        SCOPED_TRACE(testing::Message() << "key code " << nKey);
        STextsFixture f;
        f.pattern.m_Sections[0] = Section(nKey, 0, 0, 0, 0);
        f.m->SetPickingPattern(f.pattern);
        SetJobData(*f.m,
                   {Record({{ID, "C1"}, {JOB_KEY, "K1"}}), Record({{ID, "C2"}, {JOB_KEY, "K1"}})},
                   JOB_KEY);
        f.m->GetPendingJobKeys() = {"K1"};
        f.m->GetSection(0) = {"WAIT,50"};
        f.m->GetSection(1) = {"WAIT,60"};
        f.RunTheFirstStepOfAJob();
        ASSERT_EQ(f.m->GetBusyWorkers().size(), 1u);
        std::vector<std::string> lines = LinesOf(*f.w);
        const auto count = [&](const char* psz)
        {
            return std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& s) { return s.rfind(psz, 0) == 0; });
        };
        // The worker has started its first line; the others wait.
        EXPECT_EQ(count("WAIT,50") + count("WAIT,60") + 1, nKey == 5 ? 4 : 2);
        EXPECT_EQ(count("WAIT,50"), nKey == 5 ? 1 : 0) << testing::PrintToString(lines);
    }
}

// A pattern of order mode 2 takes the rows of the job key that lie in the slots of the picking
// cart the job names, one expansion each; a job naming no cart builds nothing.
TEST(CGLPickingHojyuuJM, APatternOfOrderModeTwoTakesTheRowsOfTheCartsSlots)
{
    STextsFixture f;
    f.pattern.m_nPatternMode[0] = 2;
    f.m->SetPickingPattern(f.pattern);
    f.m->SetJobArea("01");
    SetJobData(*f.m,
               {Record({{ID, "C1"}, {LOC_A, "01-01-01-01"}, {JOB_KEY, "K1"}}),
                Record({{ID, "C2"}, {LOC_A, "02-01-01-01"}, {JOB_KEY, "K1"}}),
                Record({{ID, "C3"}, {LOC_A, "01-02-01-01"}, {JOB_KEY, "K2"}}),
                Record({{ID, "C4"}, {LOC_A, "01-03-01-01"}, {JOB_KEY, "K1"}})},
               JOB_KEY);
    auto* pCart = AddNamedElement<CGLPickingCart>(f.doc, "CART");
    pCart->SetMarkText("11");
    f.m->GetSection(0) = {"WAIT,1"};
    f.job.m_nDetailType = 3;
    f.job.m_strLoadName = "CART";
    ASSERT_TRUE(f.m->BuildPatternJobText(f.w, "K1", f.job));
    // Rows C1 and C4: key K1 in the manager's own area 01.
    EXPECT_EQ(f.m->GetCommandList(1)->size(), 2u);
    EXPECT_EQ(f.m->GetStepNo(), 1 + 2 + 9 * 2);

    f.m->GetCommandList(1)->clear();
    f.job.m_strLoadName = "NO_SUCH_CART";
    EXPECT_FALSE(f.m->BuildPatternJobText(f.w, "K1", f.job));
    EXPECT_TRUE(f.m->GetCommandList(1)->empty());
}

// A worker asking for a job under a pattern gets, section by section, one expansion per record
// in the section's order, each with its own step number: the location-A orders 10, 9, 10, 2
// sorted as numbers (key code 3) and as texts (key code 5); a section beyond the tenth is
// never expanded.
TEST(CGLPickingHojyuuJM, AWorkerGetsEachSectionsRecordsInTheirSortOrderWithTheirSteps)
{
    STextsFixture f;
    f.pattern.m_Sections[0] = Section(3, 0, 0, 0, 0);
    f.pattern.m_Sections[1] = Section(5, 0, 0, 0, 0);
    f.m->SetPickingPattern(f.pattern);
    const char* const aValues[] = {"10", "9", "10", "2"};
    const char* const aIds[] = {"a", "b", "c", "d"};
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 4; ++i)
        rows.push_back(
            Record({{ID, aIds[i]}, {JOB_KEY, "K1"}, {LOC_A, aValues[i]}, {ORDER_A, aValues[i]}}));
    SetJobData(*f.m, rows, JOB_KEY);
    f.m->GetPendingJobKeys() = {"K1"};
    const char* const pszLine = "GET_BATCH_RECORD_DATA,@@BFRecord,0,STRING,@@BFRecordDataId";
    for (int n : {0, 1, 10})
        f.m->GetSection(n) = {pszLine};
    f.RunTheFirstStepOfAJob();
    // The worker has run the eight lines and none of section 10.
    EXPECT_EQ(f.w->GetLinesStarted(), 8u);
    const char* const aOrder[] = {"d", "b", "a", "c", "a", "c", "d", "b"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(f.w->GetVariables().GetString(qtext::Format("@_BFRecordDataId_%d", i + 1)),
                  aOrder[i])
            << i + 1;
    EXPECT_EQ(f.w->GetVariables().GetString("@_BFRecordDataId_9"), "");
    EXPECT_TRUE(f.m->GetPendingJobKeys().empty());
}

// Grouped sections reach the worker once per group, with the group's first record: per ID the
// IDs a, b, a make two groups; grouped per ID within each location A (key code 5) the sorted
// records a (1), b (2), a (3) make three, since a new location starts new groups.
TEST(CGLPickingHojyuuJM, AWorkerGetsAGroupedSectionOncePerGroupWithItsFirstRecord)
{
    STextsFixture f;
    f.pattern.m_Sections[0] = Section(0, 0, 0, 0, 1);
    f.pattern.m_Sections[1] = Section(5, 0, 0, 0, 1);
    f.m->SetPickingPattern(f.pattern);
    SetJobData(*f.m,
               {Record({{ID, "a"}, {JOB_KEY, "K1"}, {LOC_A, "3"}}),
                Record({{ID, "b"}, {JOB_KEY, "K1"}, {LOC_A, "2"}}),
                Record({{ID, "a"}, {JOB_KEY, "K1"}, {LOC_A, "1"}})},
               JOB_KEY);
    f.m->GetPendingJobKeys() = {"K1"};
    for (int n : {0, 1})
    {
        f.m->GetSection(n) = {"GET_BATCH_RECORD_DATA,@@BFRecord,0,STRING,@@BFRecordDataId",
                              "GET_BATCH_RECORD_DATA,@@BFRecord,3,STRING,@@BFRecordDataLoc"};
    }
    f.RunTheFirstStepOfAJob();
    EXPECT_EQ(f.w->GetLinesStarted(), 10u);
    const char* const aIds[] = {"a", "b", "a", "b", "a"};
    const char* const aLocations[] = {"3", "2", "1", "2", "3"};
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(f.w->GetVariables().GetString(qtext::Format("@_BFRecordDataId_%d", i + 1)),
                  aIds[i]);
        EXPECT_EQ(f.w->GetVariables().GetString(qtext::Format("@_BFRecordDataLoc_%d", i + 1)),
                  aLocations[i]);
    }
    EXPECT_EQ(f.w->GetVariables().GetString("@_BFRecordDataId_6"), "");
}
