#include "PickingHojyuuTestKit.h"
#include "control/GLPickingPatternCatalogue.h"
#include "data/LabelRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/storage/GLKarioki.h"
#include "elements/NamedConnections.h"
#include "kernel/Message.h"
#include "tests/support/OpenedModel.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
using JobPtr = CGLPickingHojyuuJM::JobPtr;

struct SSorterRows
{
    std::vector<std::unique_ptr<CMessage>> owned;
    std::vector<CMessage*> rows;
    void Add(const std::string& strBatch, const std::string& strCode, const std::string& strCount,
             const std::string& strUnit)
    {
        owned.push_back(std::make_unique<CMessage>());
        owned.back()->SetStringParam("BatchNo", strBatch);
        owned.back()->SetStringParam("SyouhinCode", strCode);
        owned.back()->SetStringParam("Suryou", strCount);
        owned.back()->SetStringParam("MatomeCount", strUnit);
        rows.push_back(owned.back().get());
    }
};

CGLBoxOfCarton* Carton(CQoremuDoc& doc, const std::string& strName, const std::string& strCode,
                       int nPieces)
{
    auto* p = AddNamedElement<CGLBoxOfCarton>(doc, strName);
    p->SetProductCode(strCode);
    p->SetQuantity(nPieces);
    p->m_strBarCode = strName;
    return p;
}

// A container holding the given cartons (or containers) directly.
CGLOricon* Container(CQoremuDoc& doc, const std::string& strName,
                     std::initializer_list<CGLElement*> cartons,
                     std::initializer_list<CGLElement*> containers = {})
{
    auto* p = AddNamedElement<CGLOricon>(doc, strName);
    p->m_strBarCode = strName;
    for (CGLElement* c : cartons)
        p->GetWorkList2().push_back(c);
    for (CGLElement* c : containers)
        p->GetWorkList().push_back(c);
    return p;
}

struct SSorterFixture
{
    CTraceDoc doc;
    CGLPickingHojyuuJM* m = AddHojyuu(doc);
    SSorterRows sorter;

    // The request of an arriving load, as the conveyor sends it.
    JobPtr Request(const std::string& strLoad, int nDetailType = 0)
    {
        auto p = std::make_shared<CJobInfo>();
        p->m_strRequesterName = "CV";
        p->m_strLocation = "L";
        p->m_strLoadName = strLoad;
        p->m_strReserveDeviceName = "R";
        p->m_nDetailType = nDetailType;
        return p;
    }
    // The request of an arriving load handed to the manager, as the conveyor hands it.
    void Arrive(const std::string& strLoad, int nDetailType = 0)
    {
        m->RequestJob(new CJobInfo(*Request(strLoad, nDetailType)), false);
    }
    // A pack station on TargetDeviceConnect1 that may reserve nLimit places, holding one box.
    CGLKarioki* PackStation(int nLimit)
    {
        m->SetSorterSettings(0, 1, 2);
        auto* pStation = new CGLKarioki(0.0f, 0.0f, 0.0f, "KARIOKI", 900, &doc);
        doc.AddElement(pStation, true);
        AddNamedConnectionPair("TargetDeviceConnect1", m, pStation);
        pStation->SetReserveLimit(nLimit);
        pStation->AddBox(Carton(doc, "FULL", "X", 1));
        return pStation;
    }
    std::string Sorter(std::size_t nRow, int nColumn)
    {
        return CGLPickingHojyuuJM::Column(*m->GetSorterData().m_listRows.at(nRow), nColumn);
    }
    static std::string Field(const CStringArray* p, int n)
    {
        return CGLPickingHojyuuJM::Column(*p, n);
    }
    static const CStringArray* ListRow(const JobPtr& p, std::size_t i)
    {
        return static_cast<const CStringArray*>(p->m_pRecordList->m_aObjects.at(i));
    }
};
} // namespace

TEST(CGLPickingHojyuuJM, SorterDataOfTheBatchMergeTheirSingleRows)
{
    SSorterFixture f;
    f.sorter.Add("007", "P1", "3", "1");
    f.sorter.Add("7", "P1", "4", "1");
    f.sorter.Add("8", "P1", "9", "1"); // another batch
    f.sorter.Add("7", "P1", "25", "10");
    f.sorter.Add("7", "P2", "5", "1");
    f.m->SetSorterData(f.sorter.rows, "7");
    EXPECT_TRUE(f.m->IsSorterDataPresent());
    const CBatchFileReader& data = f.m->GetSorterData();
    ASSERT_EQ(data.m_listRows.size(), 3u);
    EXPECT_EQ(data.m_listRows[0]->m_aTexts,
              (std::vector<std::string>{"007", "P1", "7", "1", "0", "0"}));
    EXPECT_EQ(f.Sorter(1, 2), "25");
    EXPECT_EQ(data.m_mapGroups.at("P1").size(), 2u);

    // No records: the data of the batch stay.
    f.m->SetSorterData({}, "9");
    EXPECT_EQ(f.m->GetSorterData().m_listRows.size(), 3u);
    f.m->ClearSorterData();
    EXPECT_FALSE(f.m->IsSorterDataPresent());
}

TEST(CGLPickingHojyuuJM, ACartonFillsASingleRowAndTheRestStaysUnallocated)
{
    SSorterFixture f;
    f.sorter.Add("7", "P1", "6", "1");
    f.m->SetSorterData(f.sorter.rows, "7");
    Carton(f.doc, "BOX1", "P1", 10);
    f.Arrive("BOX1");
    ASSERT_EQ(f.m->GetJobQueue().size(), 1u);
    const JobPtr& pJob = f.m->GetJobQueue().front();
    EXPECT_EQ(pJob->m_strExtraText, "P1");
    EXPECT_EQ(pJob->m_nQuantity, 6);
    ASSERT_NE(pJob->m_pRecordData, nullptr);
    const CStringArray* pRow = pJob->m_pRecordData;
    EXPECT_EQ(pRow->m_aTexts.size(), 28u);
    const std::pair<int, std::string> aFields[] = {{0, "BOX1_P1"}, {8, "P1"}, {9, "6"},
                                                   {18, "CV"},     {19, "L"}, {20, "BOX1"},
                                                   {21, "R"},      {27, "0"}};
    for (const auto& [n, s] : aFields)
        EXPECT_EQ(f.Field(pRow, n), s) << n;
    // The full row left the table; 4 pieces found no row.
    EXPECT_TRUE(f.m->GetSorterData().m_listRows.empty());
    f.Arrive("BOX1");
    EXPECT_EQ(f.m->GetJobQueue().size(), 1u);
}

TEST(CGLPickingHojyuuJM, AConsolidatedRowFilesFullUnitsAndKeepsTheOpenOne)
{
    SSorterFixture f;
    f.sorter.Add("7", "P1", "25", "10");
    f.m->SetSorterData(f.sorter.rows, "7");
    Carton(f.doc, "BOX1", "P1", 12);
    f.Arrive("BOX1");
    ASSERT_EQ(f.m->GetJobQueue().size(), 1u);
    const JobPtr pFull = f.m->GetJobQueue().front();
    EXPECT_EQ(pFull->m_nDetailType, 4);
    ASSERT_EQ(pFull->m_pRecordList->GetCount(), 1u);
    EXPECT_EQ(f.Field(f.ListRow(pFull, 0), 9), "10");
    ASSERT_EQ(f.m->GetShortageRecords().size(), 1u);
    const JobPtr pOpen = f.m->GetShortageRecords().front();
    EXPECT_EQ(f.Field(f.ListRow(pOpen, 0), 9), "2");
    EXPECT_EQ(f.Field(f.ListRow(pOpen, 0), 0), "BOX1_P2");
    EXPECT_EQ(f.Sorter(0, 4), "12");
    EXPECT_EQ(f.Sorter(0, 5), "2");

    // 8 more complete the open unit in the same job.
    Carton(f.doc, "BOX2", "P1", 8);
    f.Arrive("BOX2");
    EXPECT_TRUE(f.m->GetShortageRecords().empty());
    ASSERT_EQ(f.m->GetJobQueue().size(), 2u);
    EXPECT_EQ(f.m->GetJobQueue().back(), pOpen);
    ASSERT_EQ(pOpen->m_pRecordList->GetCount(), 2u);
    EXPECT_EQ(f.Field(f.ListRow(pOpen, 1), 9), "8");
    EXPECT_EQ(f.Sorter(0, 4), "20");
    EXPECT_EQ(f.Sorter(0, 5), "0");
}

TEST(CGLPickingHojyuuJM, TheSorterOrderChoosesSingleOrConsolidatedRowsFirst)
{
    for (int nOrder : {0, 1})
    {
        SCOPED_TRACE(nOrder);
        SSorterFixture f;
        f.m->SetSorterSettings(nOrder, 0, 2);
        f.sorter.Add("7", "P1", "5", "1");
        f.sorter.Add("7", "P1", "25", "10");
        f.m->SetSorterData(f.sorter.rows, "7");
        Carton(f.doc, "BOX1", "P1", 3);
        f.Arrive("BOX1");
        EXPECT_EQ(f.m->GetJobQueue().size(), nOrder == 0 ? 1u : 0u);
        EXPECT_EQ(f.m->GetShortageRecords().size(), nOrder == 0 ? 0u : 1u);
    }
}

TEST(CGLPickingHojyuuJM, AnOpenUnitWithoutItsJobOpensANewUnitJob)
{
    SSorterFixture f;
    f.sorter.Add("7", "P1", "25", "10");
    f.m->SetSorterData(f.sorter.rows, "7");
    // The unit position says 4 pieces are in an open unit, but no job holds them.
    f.m->GetSorterData().m_listRows[0]->m_aTexts[5] = "4";
    Carton(f.doc, "BOX1", "P1", 6);
    f.Arrive("BOX1");
    ASSERT_EQ(f.m->GetJobQueue().size(), 1u);
    const JobPtr& pJob = f.m->GetJobQueue().front();
    EXPECT_EQ(pJob->m_nDetailType, 4);
    ASSERT_EQ(pJob->m_pRecordList->GetCount(), 1u);
    EXPECT_EQ(f.Field(f.ListRow(pJob, 0), 9), "6");
    EXPECT_EQ(f.Sorter(0, 5), "0");
}

TEST(CGLPickingHojyuuJM, AFoldingContainerMakesOneMergedJobAndNestedOnesOneJobEach)
{
    SSorterFixture f;
    for (const char* psz : {"P1", "P2", "P3"})
        f.sorter.Add("7", psz, "10", "1");
    f.m->SetSorterData(f.sorter.rows, "7");
    Container(
        f.doc, "OC1",
        {Carton(f.doc, "A", "P1", 2), Carton(f.doc, "B", "P2", 3), Carton(f.doc, "C", "P3", 4)});
    f.Arrive("OC1");
    ASSERT_EQ(f.m->GetJobQueue().size(), 1u);
    const JobPtr pMerged = f.m->GetJobQueue().front();
    EXPECT_EQ(pMerged->m_nDetailType, 5);
    EXPECT_EQ(f.Field(pMerged->m_pRecordData, 8), "P1");
    EXPECT_EQ(f.Field(pMerged->m_pRecordData, 9), "9");
    EXPECT_EQ(f.Field(pMerged->m_pRecordData, 27), "1");

    auto* pInner1 = Container(f.doc, "IN1", {Carton(f.doc, "D", "P1", 2)});
    auto* pInner2 = Container(f.doc, "IN2", {Carton(f.doc, "E", "P2", 3)});
    Container(f.doc, "OUT", {}, {pInner1, pInner2});
    f.Arrive("OUT", 1);
    ASSERT_EQ(f.m->GetJobQueue().size(), 3u);
    for (std::size_t i = 1; i < 3; ++i)
    {
        const JobPtr& p = f.m->GetJobQueue()[i];
        EXPECT_EQ(p->m_nDetailType, 1);
        EXPECT_EQ(f.Field(p->m_pRecordData, 27), "2");
        EXPECT_EQ(f.Field(p->m_pRecordData, 9), i == 1 ? "2" : "3");
        EXPECT_EQ(f.Field(p->m_pRecordData, 0), i == 1 ? "OUT_P1" : "OUT_P2");
    }
}

// A container whose goods reach a consolidated row keeps its jobs apart: the unit job is filed
// as it completes and the single row's job keeps the request's detail type. A container of one
// product gives one job of detail type 5.
TEST(CGLPickingHojyuuJM, AFoldingContainerWithAConsolidatedRowIsNotMerged)
{
    SSorterFixture f;
    f.sorter.Add("7", "P1", "10", "1");
    f.sorter.Add("7", "P2", "20", "5");
    f.m->SetSorterData(f.sorter.rows, "7");
    Container(f.doc, "OC1", {Carton(f.doc, "A", "P1", 2), Carton(f.doc, "B", "P2", 5)});
    f.Arrive("OC1");
    const CGLJobManager::CJobList& queue = f.m->GetJobQueue();
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0]->m_nDetailType, 4);
    ASSERT_EQ(queue[0]->m_pRecordList->GetCount(), 1u);
    EXPECT_EQ(f.Field(f.ListRow(queue[0], 0), 0), "OC1_P2");
    EXPECT_EQ(f.Field(f.ListRow(queue[0], 0), 9), "5");
    EXPECT_EQ(queue[1]->m_nDetailType, 0);
    EXPECT_EQ(f.Field(queue[1]->m_pRecordData, 0), "OC1_P1");
    EXPECT_EQ(f.Field(queue[1]->m_pRecordData, 8), "P1");
    EXPECT_EQ(f.Field(queue[1]->m_pRecordData, 9), "2");

    Container(f.doc, "OC2", {Carton(f.doc, "C", "P1", 3)});
    f.Arrive("OC2");
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue[2]->m_nDetailType, 5);
    EXPECT_EQ(f.Field(queue[2]->m_pRecordData, 9), "3");
    EXPECT_EQ(f.Field(queue[2]->m_pRecordData, 27), "1");
}

// A batch whose kind names a picking pattern moves the record fields to the pattern's columns:
// its fifteen 1-based column numbers place fields 0 to 4 and 8 to 17 in the pattern's order, its
// column count n places field 18 and the nine after it at n to n + 9, and fields 5 to 7 stay.
// The jobs of arriving goods are written through that map.
TEST(CGLPickingHojyuuJM, APatternsColumnsPlaceTheFieldsOfAllocatedRecords)
{
    SSorterFixture f;
    auto* pCatalogue = AddNamedElement<CGLPickingPatternCatalogue>(f.doc, "CAT");
    auto pPattern = std::make_unique<CPickingPatternInfo>();
    pPattern->m_strPatternName = "PT";
    pPattern->m_nPatternMode[0] = 3; // an order mode that reads no job data
    for (int i = 0; i < 15; ++i)
        pPattern->m_nColumnPos[i] = 21 + i;
    pPattern->m_nDataColumnCount = 40;
    pCatalogue->AddPattern(std::move(pPattern));
    ASSERT_EQ(f.m->StartBatch("1", "unread.csv", "PT", ""), 1);
    ASSERT_NE(f.m->GetPickingPattern(), nullptr);
    const CGLPickingHojyuuJM::CColumnMap expected = {20, 21, 22, 24, 23, 5,  6,  7,  31, 32,
                                                     33, 26, 27, 28, 25, 34, 29, 30, 40, 41,
                                                     42, 43, 44, 45, 46, 47, 48, 49};
    EXPECT_EQ(f.m->GetColumnMap(), expected);

    f.sorter.Add("7", "P1", "6", "1");
    f.m->SetSorterData(f.sorter.rows, "7");
    Carton(f.doc, "BOX1", "P1", 10);
    f.Arrive("BOX1");
    ASSERT_EQ(f.m->GetJobQueue().size(), 1u);
    const CStringArray* pRow = f.m->GetJobQueue().front()->m_pRecordData;
    ASSERT_NE(pRow, nullptr);
    EXPECT_EQ(pRow->m_aTexts.size(), 50u);
    const std::pair<int, std::string> aColumns[] = {{20, "BOX1_P1"}, {31, "P1"}, {32, "6"},
                                                    {40, "CV"},      {41, "L"},  {42, "BOX1"},
                                                    {43, "R"},       {49, "0"}};
    for (const auto& [n, s] : aColumns)
        EXPECT_EQ(f.Field(pRow, n), s) << n;
}

TEST(CGLPickingHojyuuJM, ShortageLocationsComeFromTheLocationTable)
{
    SSorterFixture f;
    CBatchFileReader& table = f.m->GetPickingLocationTable();
    table.AddRow({"12345678", "", "", "P1"});
    table.AddRow({"1234567", "", "", "P2"});
    table.GroupRows(3);
    struct
    {
        std::string strCode, strLocation;
        bool bTrace;
    } const aCases[] = {
        {"P1", "12-34-56-78", false},
        {"P2", "1234567", false},
        {"P3", "old", true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.strCode);
        CJobInfo job;
        job.SetRecordData(new CStringArray);
        job.m_pRecordData->m_aTexts = Record({{3, "old"}, {8, c.strCode}});
        job.AddRecordRowCopy(*job.m_pRecordData);
        f.doc.m_Traces.clear();
        f.m->FillShortageLocations(job);
        EXPECT_EQ(f.Field(job.m_pRecordData, 3), c.strLocation);
        EXPECT_EQ(f.Field(static_cast<CStringArray*>(job.m_pRecordList->GetHead()), 3),
                  c.strLocation);
        EXPECT_EQ(f.doc.m_Traces.size(), c.bTrace ? 2u : 0u);
        if (c.bTrace)
        {
            EXPECT_EQ(f.doc.m_Traces.front().first, 15);
            EXPECT_TRUE(f.doc.HasTrace(15, "商品コード　P3　の不足ピッキングのピッキング"
                                           "ロケーションが見つかりません"));
        }
    }
}

TEST(CGLPickingHojyuuJM, APackRequestRefusedByItsStationIsOfferedAgainNextStep)
{
    SSorterFixture f;
    CGLKarioki* pStation = f.PackStation(1);
    f.sorter.Add("7", "P1", "6", "1");
    f.m->SetSorterData(f.sorter.rows, "7");
    Carton(f.doc, "BOX1", "P1", 6);
    f.Arrive("BOX1");
    ASSERT_EQ(f.m->GetPackRequests().size(), 1u);
    EXPECT_TRUE(f.m->GetJobQueue().empty());
    f.m->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(f.m->GetPackRequests().size(), 1u);
    EXPECT_TRUE(f.m->GetJobQueue().empty());
    pStation->SetReserveLimit(0);
    f.m->TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(f.m->GetPackRequests().empty());
    EXPECT_EQ(f.m->GetJobQueue().size(), 1u);
}

// A waiting request keeps its station and load between steps; a deleted one is forgotten, the
// request waits, and the station connected later or the load made later under the name is found.
TEST(CGLPickingHojyuuJM, AWaitingPackRequestForgetsADeletedStationOrLoad)
{
    SSorterFixture f;
    f.m->SetSorterSettings(0, 1, 2);
    auto addStation = [&f](const char* pszName, int nLimit)
    {
        auto* p = new CGLKarioki(0.0f, 0.0f, 0.0f, pszName, 900, &f.doc);
        f.doc.AddElement(p, true);
        AddNamedConnectionPair("TargetDeviceConnect1", f.m, p);
        p->SetReserveLimit(nLimit);
        return p;
    };
    CGLKarioki* pFirst = addStation("KARIOKI_1", 1);
    pFirst->AddBox(Carton(f.doc, "FULL", "X", 1));
    f.sorter.Add("7", "P1", "6", "1");
    f.m->SetSorterData(f.sorter.rows, "7");
    CGLBoxOfCarton* pBox = Carton(f.doc, "BOX1", "P1", 6);
    f.Arrive("BOX1");
    ASSERT_EQ(f.m->GetPackRequests().size(), 1u);
    f.m->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(f.m->GetPackRequests().size(), 1u) << "refused by the full station";

    f.doc.RemoveElement(pFirst, 1);
    f.doc.RemoveElement(pBox, 1);
    f.m->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(f.m->GetPackRequests().size(), 1u) << "no station and no load";
    addStation("KARIOKI_2", 0);
    f.m->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(f.m->GetPackRequests().size(), 1u) << "the load is still missing";
    EXPECT_TRUE(f.m->GetJobQueue().empty());
    Carton(f.doc, "BOX1", "P1", 6);
    f.m->TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(f.m->GetPackRequests().empty());
    EXPECT_EQ(f.m->GetJobQueue().size(), 1u);
}

TEST(CGLPickingHojyuuJM, ReleasingHeldRequestsStartsTheNextCycleOfTheJobKey)
{
    SSorterFixture f;
    f.m->GetArrivedKeys().AddValue("K", "C1");
    f.m->GetArrivedKeys().AddValue("K", "C2");
    for (const char* psz : {"C2", "C3"})
    {
        auto* p = AddNamedElement<CGLOricon>(f.doc, std::string("OC_") + psz);
        p->m_strBarCode = psz;
        f.m->GetHeldRequests().push_back(f.Request(p->GetName()));
    }
    f.m->ReleaseHeldRequests("K");
    std::vector<std::string> missing, arrived;
    ASSERT_TRUE(f.m->GetJobToKeys().Lookup("K", missing));
    EXPECT_EQ(missing, std::vector<std::string>{"C1"});
    ASSERT_EQ(f.m->GetHeldRequests().size(), 1u);
    EXPECT_EQ(f.m->GetHeldRequests().front()->m_strLoadName, "OC_C3");
    // The released container counts as arrived in the new cycle, so it is missing again after.
    ASSERT_TRUE(f.m->GetArrivedKeys().Lookup("K", arrived));
    EXPECT_EQ(arrived, std::vector<std::string>{"C2"});
    // A key without arrivals releases nothing.
    f.m->ReleaseHeldRequests("OTHER");
    EXPECT_EQ(f.m->GetHeldRequests().size(), 1u);
}

TEST(CGLPickingHojyuuJM, PatternsWhoseColumnsLieOutsideTheRowAreRefused)
{
    struct
    {
        int nIndex, nColumn, nCount;
        bool bUsable;
    } const aCases[] = {
        {0, 1, 18, true},  {0, 28, 18, true}, {0, 29, 18, false},
        {3, 0, 18, false}, {3, 40, 40, true}, {0, 1, -1, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nIndex << " " << c.nColumn << " " << c.nCount);
        CPickingPatternInfo pattern;
        pattern.m_strPatternName = "P";
        pattern.m_nColumnPos[c.nIndex] = c.nColumn;
        pattern.m_nDataColumnCount = c.nCount;
        std::string strReason;
        EXPECT_EQ(IsPickingPatternUsable(pattern, strReason), c.bUsable);
        SSorterFixture f;
        f.m->SetPickingPattern(pattern);
        EXPECT_EQ(f.m->GetPickingPattern() != nullptr, c.bUsable);
        EXPECT_EQ(f.doc.HasTrace(6, "Picking pattern P refused: " + strReason), !c.bUsable);
    }
}

TEST(CGLPickingHojyuuJM, AllocationWritesOnlyWhereTheColumnMapPointsIntoTheRow)
{
    SSorterFixture f;
    CGLPickingHojyuuJM::CColumnMap map{};
    for (int i = 0; i < 28; ++i)
        map[static_cast<std::size_t>(i)] = i;
    map[27] = 2000000000; // a damaged record's map
    map[9] = -3;
    f.m->SetColumnMap(map);
    f.sorter.Add("7", "P1", "6", "1");
    f.m->SetSorterData(f.sorter.rows, "7");
    Carton(f.doc, "BOX1", "P1", 6);
    f.Arrive("BOX1");
    ASSERT_EQ(f.m->GetJobQueue().size(), 1u);
    const CStringArray* pRow = f.m->GetJobQueue().front()->m_pRecordData;
    ASSERT_EQ(pRow->m_aTexts.size(), 28u);
    EXPECT_EQ(f.Field(pRow, 8), "P1");
    EXPECT_EQ(f.Field(pRow, 0), "BOX1_P1");
}

// A model saved while a consolidation unit is open reopens with the unit still open: the next
// pieces of the product complete it in the same job, as in the run that went on.
TEST(CGLPickingHojyuuJM, AModelSavedWithAnOpenUnitCompletesItAfterReopening)
{
    SSorterFixture f;
    f.sorter.Add("7", "P1", "25", "10");
    f.m->SetSorterData(f.sorter.rows, "7");
    Carton(f.doc, "BOX1", "P1", 12);
    f.Arrive("BOX1");
    ASSERT_EQ(f.m->GetShortageRecords().size(), 1u);
    CQoremuDoc loaded;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(f.doc, loaded, strError)) << strError;
    auto* m = dynamic_cast<CGLPickingHojyuuJM*>(loaded.FindElement(f.m->GetName()));
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->IsSorterDataPresent());
    ASSERT_EQ(m->GetShortageRecords().size(), 1u);
    const JobPtr pOpen = m->GetShortageRecords().front();
    Carton(loaded, "BOX2", "P1", 8);
    m->RequestJob(new CJobInfo(*f.Request("BOX2")), false);
    EXPECT_TRUE(m->GetShortageRecords().empty());
    ASSERT_FALSE(m->GetJobQueue().empty());
    EXPECT_EQ(m->GetJobQueue().back(), pOpen);
    ASSERT_EQ(pOpen->m_pRecordList->GetCount(), 2u);
    EXPECT_EQ(f.Field(f.ListRow(pOpen, 1), 9), "8");
    EXPECT_EQ(CGLPickingHojyuuJM::Column(*m->GetSorterData().m_listRows.at(0), 4), "20");
    EXPECT_EQ(CGLPickingHojyuuJM::Column(*m->GetSorterData().m_listRows.at(0), 5), "0");
    loaded.CloseDocument();
}

// Requests that waited for the sorter data are allocated when the data arrive, in their order;
// a request made afterwards is allocated at once. Neither request is queued itself.
TEST(CGLPickingHojyuuJM, RequestsWaitingForTheSorterDataAreAllocatedWhenTheyArrive)
{
    SSorterFixture f;
    f.m->SetWaitForSorterData(1);
    Carton(f.doc, "BOX1", "P1", 6);
    Carton(f.doc, "BOX2", "P1", 6);
    f.m->RequestJob(new CJobInfo(*f.Request("BOX1")), false);
    ASSERT_EQ(f.m->GetWaitingRequests().size(), 1u);
    EXPECT_TRUE(f.m->GetJobQueue().empty());

    f.sorter.Add("7", "P1", "10", "1");
    f.m->SetSorterData(f.sorter.rows, "7");
    EXPECT_TRUE(f.m->GetWaitingRequests().empty());
    f.m->RequestJob(new CJobInfo(*f.Request("BOX2")), false);
    const CGLJobManager::CJobList& queue = f.m->GetJobQueue();
    ASSERT_EQ(queue.size(), 2u);
    const struct
    {
        const char* pszId;
        int nPieces;
    } aJobs[] = {{"BOX1_P1", 6}, {"BOX2_P1", 4}};
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(queue[i]->m_strExtraText, "P1");
        EXPECT_EQ(queue[i]->m_nQuantity, aJobs[i].nPieces);
        ASSERT_NE(queue[i]->m_pRecordData, nullptr);
        EXPECT_EQ(f.Field(queue[i]->m_pRecordData, 0), aJobs[i].pszId);
        EXPECT_EQ(f.Field(queue[i]->m_pRecordData, 9), std::to_string(aJobs[i].nPieces));
    }
    EXPECT_TRUE(f.m->GetSorterData().m_listRows.empty());
}

// The pack station is the first station of the connection whose group the requester's group
// fits: no group on either side, the same group, or the station's group as a pattern. A job
// without a fitting station goes straight into the queue.
TEST(CGLPickingHojyuuJM, APackRequestWaitsForTheFirstStationItsRequestersGroupFits)
{
    struct
    {
        const char* pszRequesterGroup;
        const char* pszSecondStationGroup;
        bool bWaits;  // the job is a pack request after the allocation
        bool bQueued; // queued after one step (the first station is full, the second free)
    } const aCases[] = {
        {"", "A", true, false},    {"A", "A", true, true},  {"A", "", true, true},
        {"AB", "A.*", true, true}, {"A", "C", false, true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.pszRequesterGroup << "/" << c.pszSecondStationGroup);
        SSorterFixture f;
        AddNamedElement<CGroupElement>(f.doc, "CV")->m_strGroup = c.pszRequesterGroup;
        f.m->SetSorterSettings(0, 1, 2);
        const std::pair<const char*, const char*> aStations[] = {
            {"KARIOKI_1", "X"}, {"KARIOKI_2", c.pszSecondStationGroup}};
        for (const auto& [pszName, pszGroup] : aStations)
        {
            auto* p = new CGLKarioki(0.0f, 0.0f, 0.0f, pszName, 900, &f.doc);
            f.doc.AddElement(p, true);
            AddNamedConnectionPair("TargetDeviceConnect1", f.m, p);
            p->SetJobRequestGrp(pszGroup);
            if (std::string(pszName) == "KARIOKI_1")
            {
                p->SetReserveLimit(1);
                p->AddBox(Carton(f.doc, "FULL", "X", 1));
            }
        }
        f.sorter.Add("7", "P1", "6", "1");
        f.m->SetSorterData(f.sorter.rows, "7");
        Carton(f.doc, "BOX1", "P1", 6);
        f.m->RequestJob(new CJobInfo(*f.Request("BOX1")), false);
        EXPECT_EQ(f.m->GetPackRequests().size(), c.bWaits ? 1u : 0u);
        f.m->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(f.m->GetJobQueue().size(), c.bQueued ? 1u : 0u);
        EXPECT_EQ(f.m->GetPackRequests().size(), c.bQueued ? 0u : 1u);
    }
}

// A complete consolidation unit waits until its pack station can reserve room for a box of
// the unit station's size; the unit station is TargetDeviceConnect3 with the default unit 2.
TEST(CGLPickingHojyuuJM, ACompleteUnitWaitsForRoomForABoxOfItsUnitStationsSize)
{
    SSorterFixture f;
    CGLKarioki* pStation = f.PackStation(2);
    f.sorter.Add("7", "P1", "10", "10");
    f.m->SetSorterData(f.sorter.rows, "7");
    Carton(f.doc, "BOX1", "P1", 10);
    f.m->RequestJob(new CJobInfo(*f.Request("BOX1")), false);
    ASSERT_EQ(f.m->GetPackRequests().size(), 1u);
    EXPECT_EQ(f.m->GetPackRequests().front()->m_nDetailType, 4);
    f.m->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(f.m->GetPackRequests().size(), 1u) << "no unit station";

    auto* pUnit = AddNamedElement<CGroupElement>(f.doc, "UNIT");
    pUnit->SetLength(0.3f);
    pUnit->SetWidth(0.2f);
    pUnit->SetHeight(0.1f);
    AddNamedConnectionPair("TargetDeviceConnect3", f.m, pUnit);
    f.m->TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(f.m->GetPackRequests().empty());
    ASSERT_EQ(f.m->GetJobQueue().size(), 1u);
    ASSERT_EQ(pStation->CountMarkedDummyBoxes(), 1);
    for (CGLElement* pHeld : pStation->GetWorkList())
        if (pHeld->GetName() != "FULL")
        {
            EXPECT_FLOAT_EQ(pHeld->GetLength(), 0.3f);
            EXPECT_FLOAT_EQ(pHeld->GetWidth(), 0.2f);
            EXPECT_FLOAT_EQ(pHeld->GetHeight(), 0.1f);
        }
}

// A model saved while a pack request waits for its station reopens with it waiting: offered in
// the next step, it is queued once the station has room, as in the run that went on.
TEST(CGLPickingHojyuuJM, AModelSavedWithAWaitingPackRequestQueuesItWhenTheStationHasRoom)
{
    SSorterFixture f;
    f.PackStation(1);
    f.sorter.Add("7", "P1", "6", "1");
    f.m->SetSorterData(f.sorter.rows, "7");
    Carton(f.doc, "BOX1", "P1", 6);
    f.m->RequestJob(new CJobInfo(*f.Request("BOX1")), false);
    f.m->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(f.m->GetPackRequests().size(), 1u);

    CQoremuDoc loaded;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(f.doc, loaded, strError)) << strError;
    auto* m = dynamic_cast<CGLPickingHojyuuJM*>(loaded.FindElement(f.m->GetName()));
    auto* pLoadedStation = dynamic_cast<CGLKarioki*>(loaded.FindElement("KARIOKI"));
    ASSERT_NE(m, nullptr);
    ASSERT_NE(pLoadedStation, nullptr);
    ASSERT_EQ(m->GetPackRequests().size(), 1u);
    EXPECT_EQ(m->GetPackRequests().front()->m_strExtraText, "P1");
    m->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(m->GetPackRequests().size(), 1u) << "the station is still full";
    pLoadedStation->SetReserveLimit(0);
    m->TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(m->GetPackRequests().empty());
    ASSERT_EQ(m->GetJobQueue().size(), 1u);
    EXPECT_EQ(m->GetJobQueue().front()->m_nQuantity, 6);
    loaded.CloseDocument();
}

// The sorter's rows need not carry a MatomeCount: a row without one, or with 0, is no
// consolidation row and is merged with the product's single rows; the merged row is then filled
// like any single row, so neither its pieces nor those merged into it are left unallocated.
TEST(CGLPickingHojyuuJM, SingleRowsMergedIntoARowWithoutAUnitCountAreAllocated)
{
    // MatomeCount of the first row; nullptr: the row has none.
    for (const char* pszFirstUnit : {static_cast<const char*>(nullptr), "0", "1"})
    {
        SCOPED_TRACE(pszFirstUnit != nullptr ? pszFirstUnit : "none");
        SSorterFixture f;
        f.sorter.Add("7", "P1", "3", pszFirstUnit != nullptr ? pszFirstUnit : "");
        if (pszFirstUnit == nullptr)
        {
            CMessage& first = *f.sorter.owned.back();
            auto pRow = std::make_unique<CMessage>();
            for (const char* pszName : {"BatchNo", "SyouhinCode", "Suryou"})
                pRow->SetStringParam(pszName, first.GetStringParam(pszName));
            f.sorter.owned.back() = std::move(pRow);
            f.sorter.rows.back() = f.sorter.owned.back().get();
        }
        f.sorter.Add("7", "P1", "4", "1");
        f.m->SetSorterData(f.sorter.rows, "7");
        ASSERT_EQ(f.m->GetSorterData().m_listRows.size(), 1u);
        EXPECT_EQ(f.Sorter(0, 2), "7");
        Carton(f.doc, "BOX1", "P1", 10);
        f.m->RequestJob(new CJobInfo(*f.Request("BOX1")), false);
        ASSERT_EQ(f.m->GetJobQueue().size(), 1u);
        EXPECT_EQ(f.m->GetJobQueue().front()->m_nQuantity, 7);
        EXPECT_TRUE(f.m->GetSorterData().m_listRows.empty());
    }
}

// A picking job (detail type 1) handed to a worker takes its batch ID from its record, and with
// shortage picking its record's location from the location table, as the worker's lines read.
TEST(CGLPickingHojyuuJM, APickingJobsWorkerReadsItsBatchIdAndShortageLocation)
{
    // A location of eight code-page bytes is cut in pairs of them: an area of one double-byte
    // character is the first pair.
    struct SCase
    {
        int bShortage;
        const char* pszTable;
        const char* pszRead;
    };
    for (const SCase& c : {SCase{1, "12345678", "12-34-56-78"}, SCase{0, "12345678", "OLD"},
                           SCase{1, "東345678", "東-34-56-78"}})
    {
        SCOPED_TRACE(c.pszTable);
        SCOPED_TRACE(c.bShortage);
        SSorterFixture f;
        CGLInstructionListMan* pWorker = AddWorker(f.doc, f.m, "W1");
        f.m->SetBatchKind("A1");
        f.m->SetShortagePicking(c.bShortage);
        CBatchFileReader& table = f.m->GetPickingLocationTable();
        table.AddRow({c.pszTable, "", "", "P1"});
        table.GroupRows(3);
        f.m->GetSection(1) = {"SET_VALUE,@batch,@@BatchID",
                              "GET_BATCH_RECORD_DATA,@@BFRecord,3,STRING,@@BFRecordDataLoc"};
        f.m->JoinWorker(pWorker);
        CJobInfo* pJob = MakeJob("A", "");
        pJob->m_nDetailType = 1;
        pJob->SetRecordData(new CStringArray);
        pJob->m_pRecordData->m_aTexts = Record({{3, "OLD"}, {8, "P1"}, {23, "B-77"}});
        f.m->RequestJob(pJob, false);
        f.doc.SetStartDate(CDateTime(2026, 1, 5, 8, 0, 0));
        f.doc.ResetClock();
        f.doc.SetFixedStep(0.5);
        f.doc.SetMaxSubStep(0.5);
        f.doc.StartSimulation();
        f.doc.SimulationStep();
        EXPECT_EQ(pWorker->GetVariables().GetString("@batch"), "B-77");
        // Section 1 is the second step of the job's lines.
        EXPECT_EQ(pWorker->GetVariables().GetString("@_BFRecordDataLoc_2"), c.pszRead);
    }
}

// The sorter mode numbers the connection "TargetDeviceConnect"N of the pack station, 1 to 5; any
// other mode files the jobs of an arriving load straight into the queue. The station on that
// connection, and only that one, reserves the room of the carton's pieces.
TEST(CGLPickingHojyuuJM, TheSorterModeNumbersTheConnectionOfThePackStation)
{
    for (int nMode : {0, 1, 2, 3, 4, 5, 6})
    {
        SCOPED_TRACE(nMode);
        SSorterFixture f;
        f.m->SetSorterSettings(0, nMode, 2);
        std::vector<CGLKarioki*> stations;
        for (int n = 1; n <= 6; ++n)
        {
            auto* p =
                new CGLKarioki(0.0f, 0.0f, 0.0f, "KARIOKI_" + std::to_string(n), 900 + n, &f.doc);
            f.doc.AddElement(p, true);
            AddNamedConnectionPair("TargetDeviceConnect" + std::to_string(n), f.m, p);
            stations.push_back(p);
        }
        f.sorter.Add("7", "P1", "2", "1");
        f.m->SetSorterData(f.sorter.rows, "7");
        Carton(f.doc, "BOX1", "P1", 2);
        f.m->RequestJob(new CJobInfo(*f.Request("BOX1")), false);
        const bool bPacked = nMode >= 1 && nMode <= 5;
        EXPECT_EQ(f.m->GetPackRequests().size(), bPacked ? 1u : 0u);
        EXPECT_EQ(f.m->GetJobQueue().size(), bPacked ? 0u : 1u);
        f.m->TransferStep(0.1f, 0, nullptr);
        EXPECT_TRUE(f.m->GetPackRequests().empty());
        EXPECT_EQ(f.m->GetJobQueue().size(), 1u);
        for (int n = 1; n <= 6; ++n)
            EXPECT_EQ(stations[static_cast<std::size_t>(n - 1)]->CountMarkedDummyBoxes(),
                      n == nMode && bPacked ? 2 : 0)
                << "station " << n;
    }
}

// A complete consolidation unit needs room for a box of the size of the station its sorter unit
// names: units 0 to 2 name "TargetDeviceConnect"1 to 3, units 3 to 5 name 5 to 7; any other unit
// names none, and the unit waits for its station.
TEST(CGLPickingHojyuuJM, TheSorterUnitNumbersTheConnectionOfTheUnitStation)
{
    struct
    {
        int nUnit, nConnection; // 0: none
    } const aCases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 5}, {4, 6}, {5, 7}, {6, 0}, {-1, 0}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nUnit);
        SSorterFixture f;
        // The pack station stands on connection 4, which no unit names.
        f.m->SetSorterSettings(0, 4, c.nUnit);
        auto* pStation = new CGLKarioki(0.0f, 0.0f, 0.0f, "KARIOKI", 900, &f.doc);
        f.doc.AddElement(pStation, true);
        AddNamedConnectionPair("TargetDeviceConnect4", f.m, pStation);
        for (int n : {1, 2, 3, 5, 6, 7, 8})
        {
            auto* pUnit = AddNamedElement<CGroupElement>(f.doc, "UNIT_" + std::to_string(n));
            pUnit->SetLength(0.1f + 0.01f * static_cast<float>(n));
            pUnit->SetWidth(0.2f);
            pUnit->SetHeight(0.1f);
            AddNamedConnectionPair("TargetDeviceConnect" + std::to_string(n), f.m, pUnit);
        }
        f.sorter.Add("7", "P1", "10", "10");
        f.m->SetSorterData(f.sorter.rows, "7");
        Carton(f.doc, "BOX1", "P1", 10);
        f.m->RequestJob(new CJobInfo(*f.Request("BOX1")), false);
        ASSERT_EQ(f.m->GetPackRequests().size(), 1u);
        f.m->TransferStep(0.1f, 0, nullptr);
        if (c.nConnection == 0)
        {
            EXPECT_EQ(f.m->GetPackRequests().size(), 1u);
            EXPECT_TRUE(f.m->GetJobQueue().empty());
            EXPECT_EQ(pStation->CountMarkedDummyBoxes(), 0);
            continue;
        }
        EXPECT_TRUE(f.m->GetPackRequests().empty());
        EXPECT_EQ(f.m->GetJobQueue().size(), 1u);
        ASSERT_EQ(pStation->GetWorkList().size(), 1u);
        EXPECT_FLOAT_EQ(pStation->GetWorkList().front()->GetLength(),
                        0.1f + 0.01f * static_cast<float>(c.nConnection));
    }
}
