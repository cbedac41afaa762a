#include "devices/storage/RackLocationArray.h"
#include "elements/ElementRegistryServices.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "tests/support/TestDocServices.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// Loads and an owner for the arrays: plain elements with a name, an address and a length.
class RackLocationArrayTest : public ::testing::Test
{
protected:
    RackLocationArrayTest()
    {
        m_Owner.m_strName = "STOCK_1";
        m_Owner.SetDocument(&m_doc);
    }
    CGLElement* Load(int nBank = 0, int nBay = 0, int nLevel = 0, float fLength = 1.0f)
    {
        auto p = std::make_unique<CGLElement>();
        p->m_strName = "LOAD_" + std::to_string(m_Loads.size() + 1);
        p->SetBank(nBank);
        p->SetBay(nBay);
        p->SetLevel(nLevel);
        p->m_fLength = fLength;
        m_Loads.push_back(std::move(p));
        return m_Loads.back().get();
    }
    static std::tuple<int, int, int> Cell(CGLElement* p)
    {
        return {p->GetBank(), p->GetBay(), p->GetLevel()};
    }
    CTestDocServices m_doc;
    CGLElement m_Owner;
    std::vector<std::unique_ptr<CGLElement>> m_Loads;
};

using Cells = std::vector<std::tuple<int, int, int>>;
} // namespace

TEST_F(RackLocationArrayTest, SimpleArrayFillsInSearchOrderAndWrapsFromTheStartCell)
{
    CSimpleRackLocationArray a(&m_Owner, 2, 3, 2, 1.5f);
    Cells got;
    for (int i = 0; i < 4; ++i)
    {
        CGLElement* p = Load();
        ASSERT_TRUE(a.StoreLoad(p));
        got.push_back(Cell(p));
    }
    EXPECT_EQ(got, (Cells{{1, 1, 1}, {1, 1, 2}, {1, 2, 1}, {1, 2, 2}}));
    a.ClearAll();
    a.SetStartCell(2, 3, 2);
    ASSERT_TRUE(a.StoreLoad(Load(2, 3, 2)));
    CGLElement* p = Load();
    ASSERT_TRUE(a.StoreLoad(p));
    EXPECT_EQ(Cell(p), std::make_tuple(1, 1, 1));
    // Level outermost: the next cell of (1, 1, 1) is (2, 1, 1).
    a.SetSearchOrder(2, 1, 0);
    a.SetStartCell(1, 1, 1);
    CGLElement* q = Load();
    ASSERT_TRUE(a.StoreLoad(q));
    EXPECT_EQ(Cell(q), std::make_tuple(2, 1, 1));
    EXPECT_FLOAT_EQ(a.GetCellPosition(1, 2, 1), 2.25f);
}

TEST_F(RackLocationArrayTest, SimpleArrayKeepsAReservedOwnCellAndConfinesAGivenBank)
{
    CSimpleRackLocationArray a(&m_Owner, 2, 2, 1, 1.0f);
    a.ReserveCell(1, 2, 1);
    CGLElement* own = Load(1, 2, 1);
    ASSERT_TRUE(a.StoreLoad(own));
    EXPECT_EQ(a.GetLoadAt(1, 2, 1), own);
    // Storing released the reservation: after removal the cell is found by a search again.
    a.RemoveLoad(own);
    a.SetStartCell(1, 2, 1);
    CGLElement* next = Load();
    ASSERT_TRUE(a.StoreLoad(next));
    EXPECT_EQ(Cell(next), std::make_tuple(1, 2, 1));

    // Bank 2 only: two cells, then a silent refusal and, through StoreAll, a traced removal.
    std::vector<CGLElement*> bank2 = {Load(2, 0, 0), Load(2, 0, 0), Load(2, 0, 0)};
    int b = 0, y = 0, l = 0;
    a.StoreAll({bank2[0], bank2[1]});
    EXPECT_EQ(bank2[0]->GetBank(), 2);
    EXPECT_EQ(bank2[1]->GetBank(), 2);
    EXPECT_FALSE(a.ChooseCell(bank2[2], &b, &y, &l));
    EXPECT_TRUE(m_doc.m_Trace.empty());
    a.StoreAll({bank2[2]});
    ASSERT_EQ(m_doc.m_Trace.size(), 1u);
    EXPECT_EQ(m_doc.m_Trace[0].m_strText, "STOCK_1 : PalletLocation ERROR! LOAD_5");
    EXPECT_EQ(m_doc.m_RemovedLater, std::vector<CGLElement*>{bank2[2]});
}

TEST_F(RackLocationArrayTest, SimpleArrayRefusesAnAddressOutsideOrTakenWithATrace)
{
    CSimpleRackLocationArray a(&m_Owner, 1, 2, 2, 1.0f);
    ASSERT_TRUE(a.StoreLoad(Load(1, 1, 1)));
    for (CGLElement* p : {Load(1, 1, 1), Load(1, 3, 1), Load(-1, 0, 0)})
        EXPECT_FALSE(a.StoreLoad(p));
    ASSERT_EQ(m_doc.m_Trace.size(), 3u);
    EXPECT_EQ(m_doc.m_Trace[0].m_strText, "STOCK_1 AddPallet : LOAD_2 BANK=1 BAY=1 LEVEL=1 .");
    EXPECT_EQ(m_doc.m_Trace[0].m_nSeverity, 1);
    EXPECT_EQ(m_doc.m_Trace[0].m_nKind, 12);
    // Without an owner nothing is traced, and nothing breaks.
    CSimpleRackLocationArray orphan(nullptr, 1, 1, 1, 1.0f);
    EXPECT_FALSE(orphan.StoreLoad(Load(1, 2, 1)));
    EXPECT_EQ(m_doc.m_Trace.size(), 3u);
    EXPECT_EQ(orphan.GetLoadAt(0, 1, 1), nullptr);
    orphan.ReserveCell(9, 9, 9);
}

namespace
{
// A document with the trace entry that names its category, as the program's document has.
class CCategoryTraceDoc : public CTestDocServices, public CElementRegistryServices
{
public:
    bool IsInElementList(const CGLElement*) const override { return false; }
    void AddElementQuiet(CGLElement*, bool) override {}
    void RemoveElement(CGLElement*, int) override {}
    void RemoveElementLater(CGLElement* p) override { CTestDocServices::RemoveElementLater(p); }
    void UnregisterElement(CGLElement*) override {}
    void ReleaseElementName(int, const std::string&) override {}
    // The number of the last name given, kept as the document keeps it.
    int GetElementIdCounter() const override { return m_nIdCounter; }
    void SetElementIdCounter(int n) override { m_nIdCounter = n; }
    int GetCurrentFloor() const override { return 0; }
    CGLElement* CreateBox() override { return nullptr; }
    void SetModifiedFlag(bool) override {}
    void AddPostLoadFixup(CGLElement*) override {}
    bool ListBackAfterRead(CGLElement*, CGLElement*) override { return false; }
    CElementList& GetSelectionList() override { return m_Selection; }
    void SelectElement(CGLElement*) override {}
    bool IsGroupMembersMode() const override { return false; }
    bool IsRunning() const override { return false; }
    void BeginUndoGroup() override {}
    void CommitUndoGroup() override {}
    void RecordElementCommand(CGLElement*, int) override {}
    void TraceText(int nSeverity, int nKind, const std::string& strCategory,
                   const std::string& strText) override
    {
        m_Lines.push_back(std::to_string(nSeverity) + " " + std::to_string(nKind) + " " +
                          strCategory + " " + strText);
    }
    CElementList m_Selection;
    std::vector<std::string> m_Lines;
    int m_nIdCounter = 0;
};
} // namespace

// Both refusals go to the document's trace without an element, under its own category.
TEST(RackLocationArrayTrace, RefusalsAreTracedUnderTheDocumentsCategory)
{
    CCategoryTraceDoc doc;
    CGLElement owner;
    owner.m_strName = "STOCK_1";
    owner.SetDocument(&doc);
    CGLElement taken, refused, lost;
    for (CGLElement* p : {&taken, &refused, &lost})
    {
        p->SetBank(1);
        p->SetBay(1);
        p->SetLevel(1);
    }
    refused.m_strName = "LOAD_2";
    lost.m_strName = "LOAD_3";
    CSimpleRackLocationArray a(&owner, 1, 1, 1, 1.0f);
    ASSERT_TRUE(a.StoreLoad(&taken));
    EXPECT_FALSE(a.StoreLoad(&refused));
    a.StoreAll({&lost});
    EXPECT_EQ(doc.m_Lines,
              (std::vector<std::string>{
                  "1 12 DOCUMENT_CLASS STOCK_1 AddPallet : LOAD_2 BANK=1 BAY=1 LEVEL=1 .",
                  "1 12 DOCUMENT_CLASS STOCK_1 AddPallet : LOAD_3 BANK=1 BAY=1 LEVEL=1 .",
                  "1 12 DOCUMENT_CLASS STOCK_1 : PalletLocation ERROR! LOAD_3"}));
    EXPECT_TRUE(doc.m_Trace.empty());
}

TEST_F(RackLocationArrayTest, SimpleArrayFillRateNearestCellAndStartCellMoves)
{
    CSimpleRackLocationArray none(&m_Owner, 0, 3, 2, 1.0f);
    EXPECT_FLOAT_EQ(none.GetFillRate(), 100.0f);
    CSimpleRackLocationArray a(&m_Owner, 2, 4, 2, 1.0f);
    EXPECT_FLOAT_EQ(a.GetFillRate(), 0.0f);
    a.StoreLoad(Load());
    a.StoreLoad(Load());
    EXPECT_FLOAT_EQ(a.GetFillRate(), 12.5f);
    // Banks 1 and 2 are equally near (3, 2): the lower bank wins.
    int b = 0, y = 3, l = 2;
    ASSERT_TRUE(a.NearestFreeCell(nullptr, &b, &y, &l));
    EXPECT_EQ(std::make_tuple(b, y, l), std::make_tuple(1, 3, 2));
    struct Case
    {
        int b, y, l;
        std::tuple<int, int, int> start;
    };
    for (const Case& c : {Case{1, 1, 1, {1, 1, 2}}, Case{1, 1, 2, {1, 2, 1}},
                          Case{1, 4, 2, {2, 1, 1}}, Case{2, 4, 2, {1, 1, 1}}})
    {
        a.AdvanceStartCell(c.b, c.y, c.l);
        int sb = 0, sy = 0, sl = 0;
        a.GetStartCell(&sb, &sy, &sl);
        EXPECT_EQ(std::make_tuple(sb, sy, sl), c.start) << c.b << c.y << c.l;
    }
}

// The start cell moves to the successor of a cell in the array's own search order, here level
// outermost and bank innermost, and the next search starts there; the nearest-cell search passes
// over reserved cells until they are released.
TEST_F(RackLocationArrayTest, SimpleArrayStartCellFollowsTheSearchOrderAndNearestSkipsReserved)
{
    CSimpleRackLocationArray a(&m_Owner, 2, 3, 2, 1.0f);
    a.SetSearchOrder(2, 1, 0);
    struct SAdvance
    {
        int b, y, l;
        std::tuple<int, int, int> start;
    };
    for (const SAdvance& c : {SAdvance{1, 1, 1, {2, 1, 1}}, SAdvance{2, 1, 1, {1, 2, 1}},
                              SAdvance{2, 3, 1, {1, 1, 2}}, SAdvance{2, 3, 2, {1, 1, 1}}})
    {
        a.AdvanceStartCell(c.b, c.y, c.l);
        int sb = 0, sy = 0, sl = 0;
        a.GetStartCell(&sb, &sy, &sl);
        EXPECT_EQ(std::make_tuple(sb, sy, sl), c.start) << c.b << c.y << c.l;
    }
    a.AdvanceStartCell(2, 1, 1);
    CGLElement* p = Load();
    ASSERT_TRUE(a.StoreLoad(p));
    EXPECT_EQ(Cell(p), std::make_tuple(1, 2, 1));

    // Reference (1, 2, 1) is now taken: bank 2 at the same bay and level is as near.
    auto nearest = [&a]
    {
        int b = 1, y = 2, l = 1;
        return a.NearestFreeCell(nullptr, &b, &y, &l) ? std::make_tuple(b, y, l)
                                                      : std::make_tuple(0, 0, 0);
    };
    EXPECT_EQ(nearest(), std::make_tuple(2, 2, 1));
    a.ReserveCell(2, 2, 1);
    EXPECT_EQ(nearest(), std::make_tuple(1, 1, 1)); // one bay away, the first of those
    a.ReleaseCell(2, 2, 1);
    EXPECT_EQ(nearest(), std::make_tuple(2, 2, 1));
}

// Each start coordinate is 1 + r mod its count, r being the first draw of the classic generator
// seeded with the wall clock's seconds since 1970; it is seeded anew for every axis, so all three
// take the same r.
TEST_F(RackLocationArrayTest, SimpleArrayRandomStartCellTakesTheDrawSeededWithTheClocksSecond)
{
    struct Case
    {
        double dDays;    // the local time the clock shows
        long long nSecs; // the same time in seconds since 1970
        std::tuple<int, int, int> start;
    };
    for (const Case& c :
         {Case{39115.0, 1170374400, {4, 4, 1}}, Case{39115.5, 1170417600, {1, 3, 2}},
          Case{45000.25, 1678860000, {3, 5, 2}}})
    {
        CScopedTestClock clock(c.dDays);
        qrand::Seed(static_cast<unsigned int>(c.nSecs));
        const int r = qrand::Next();
        EXPECT_EQ(std::make_tuple(1 + r % 4, 1 + r % 6, 1 + r % 5), c.start) << c.dDays;
        CSimpleRackLocationArray a(&m_Owner, 4, 6, 5, 1.0f);
        qrand::Seed(99u); // what the generator held before makes no difference
        qrand::Next();
        a.RandomizeStartCell();
        int sb = 0, sy = 0, sl = 0;
        a.GetStartCell(&sb, &sy, &sl);
        EXPECT_EQ(std::make_tuple(sb, sy, sl), c.start) << c.dDays;
        // The search then starts there.
        int b = 0, y = 0, l = 0;
        ASSERT_TRUE(a.FindFreeCell(nullptr, &b, &y, &l));
        EXPECT_EQ(std::make_tuple(b, y, l), c.start) << c.dDays;
    }
}

// The search order takes three different axis numbers, a number other than 1 (bay) or 2 (level)
// naming the bank; an order naming a number twice is not taken. Emptying the array keeps its
// reservations, and a position asked for no load is 0.
TEST_F(RackLocationArrayTest, SimpleArraySearchOrderNumbersReservationsAfterClearingAndPositions)
{
    struct SCase
    {
        int aOrder[3];
        Cells first3;
    };
    const SCase aCases[] = {
        {{1, 2, 7}, {{1, 1, 1}, {2, 1, 1}, {1, 1, 2}}},  // bank innermost
        {{2, 0, 1}, {{1, 1, 1}, {1, 2, 1}, {2, 1, 1}}},  // level outermost, bay innermost
        {{1, 1, 0}, {{1, 1, 1}, {1, 1, 2}, {1, 2, 1}}},  // not taken: (0, 1, 2) stays
        {{-3, 1, 2}, {{1, 1, 1}, {1, 1, 2}, {1, 2, 1}}}, // -3 names the bank
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.aOrder[0] << c.aOrder[1] << c.aOrder[2]);
        CSimpleRackLocationArray a(&m_Owner, 2, 2, 2, 1.0f);
        a.SetSearchOrder(c.aOrder[0], c.aOrder[1], c.aOrder[2]);
        Cells got;
        for (int i = 0; i < 3; ++i)
        {
            CGLElement* p = Load();
            ASSERT_TRUE(a.StoreLoad(p));
            got.push_back(Cell(p));
        }
        EXPECT_EQ(got, c.first3);
    }
    CSimpleRackLocationArray a(&m_Owner, 1, 3, 1, 2.0f);
    a.ReserveCell(1, 1, 1);
    ASSERT_TRUE(a.StoreLoad(Load()));
    a.ClearAll();
    EXPECT_EQ(a.GetLoadAt(1, 2, 1), nullptr);
    CGLElement* p = Load();
    ASSERT_TRUE(a.StoreLoad(p));
    EXPECT_EQ(Cell(p), std::make_tuple(1, 2, 1)); // (1, 1, 1) is still reserved
    EXPECT_FLOAT_EQ(a.GetCellPositionFor(p, 1, 3, 1), 5.0f);
    EXPECT_FLOAT_EQ(a.GetCellPositionFor(nullptr, 1, 3, 1), 0.0f);
    int b = 0, y = 0, l = 0;
    EXPECT_FALSE(a.ChooseCell(nullptr, &b, &y, &l));
}

// The capacity rule stores a negative length or count as 0 and raises the maximum to the
// minimum; a load counts with 0.1 m beside it, and a load of no length as 0.1 m long.
TEST(SpanCapacityRule, SettingsAreMendedAndEachLoadGetsItsCount)
{
    struct SCase
    {
        float fSpan;
        int nMin, nMax;
        float fLoad;
        int nCapacity;
    };
    const SCase aCases[] = {
        {6.0f, 0, 5, 1.1f, 5},   // 6 / 1.2
        {6.0f, 0, 9, 1.9f, 3},   // 6 / 2.0
        {6.0f, 0, 2, 1.1f, 2},   // the maximum
        {6.0f, 3, 1, 2.5f, 3},   // 6 / 2.6 = 2, raised to the minimum 3
        {-4.0f, 0, 5, 1.0f, 0},  // no length
        {-4.0f, 2, 5, 1.0f, 2},  // still the minimum
        {6.0f, -2, -1, 1.0f, 0}, // counts of 0
        {1.0f, 0, 20, 0.0f, 5},  // 1 / 0.2
        {1.0f, 0, 20, -1.0f, 5}, // the same
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.fSpan << " " << c.nMin << " " << c.nMax << " " << c.fLoad);
        CSpanCapacityRule rule(c.fSpan, c.nMin, c.nMax);
        CGLElement load;
        load.m_fLength = c.fLoad;
        EXPECT_EQ(rule.CapacityFor(&load), c.nCapacity);
        EXPECT_EQ(rule.CapacityFor(nullptr), 0);
    }
}

// A span array whose first span starts 0.5 m along the row: each span divides its 2 m among the
// positions the load size allows; addresses outside the block read as nothing, and a load whose
// own place is taken is refused with a trace.
TEST_F(RackLocationArrayTest, SpanPositionsRangesAndRefusals)
{
    CSpanCapacityRule rule(2.0f, 0, 2);
    CRackSpanArray a(&m_Owner, 1, 2, 1, 2, 0.5f, 2.0f, &rule);
    a.SetLevelFlag(1, 1);
    CGLElement* p = Load(0, 0, 0, 0.9f);
    // Bay 3 is span 2's first position: 0.5 + 2 + 1.0 x 0.5 for a load of two to a span.
    EXPECT_FLOAT_EQ(a.GetCellPositionFor(p, 1, 3, 1), 3.0f);
    EXPECT_FLOAT_EQ(a.GetCellPositionFor(nullptr, 1, 3, 1), 0.0f);
    EXPECT_FLOAT_EQ(a.GetCellPosition(1, 3, 1), 2.5f); // an empty span: its start
    EXPECT_FLOAT_EQ(a.GetCellPosition(2, 3, 1), 0.0f); // no such span
    CGLElement* own = Load(1, 4, 1, 0.9f);
    ASSERT_TRUE(a.StoreLoad(own));
    EXPECT_EQ(a.GetLoadAt(1, 4, 1), own);
    EXPECT_FLOAT_EQ(a.GetCellPosition(1, 4, 1), 4.0f);
    EXPECT_EQ(a.GetLoadAt(1, 5, 1), nullptr);
    EXPECT_EQ(a.GetLoadAt(1, 4, 2), nullptr);
    EXPECT_FLOAT_EQ(a.GetFillRate(), 25.0f); // spans at 0 and 50 percent
    for (CGLElement* q : {Load(1, 4, 1, 0.9f), Load(1, 5, 1, 0.9f)})
        EXPECT_FALSE(a.StoreLoad(q));
    ASSERT_EQ(m_doc.m_Trace.size(), 2u);
    EXPECT_EQ(m_doc.m_Trace[0].m_strText, "STOCK_1 AddPallet : LOAD_3 BANK=1 BAY=4 LEVEL=1 .");
    EXPECT_EQ(m_doc.m_Trace[1].m_strText, "STOCK_1 AddPallet : LOAD_4 BANK=1 BAY=5 LEVEL=1 .");
    // The nearest-cell search and the start cell are the simple array's only.
    int b = 1, y = 1, l = 1;
    EXPECT_FALSE(a.NearestFreeCell(Load(0, 0, 0, 0.9f), &b, &y, &l));
    CRackSpanArray none(&m_Owner, 0, 2, 1, 2, 0.0f, 2.0f, &rule);
    EXPECT_FLOAT_EQ(none.GetFillRate(), 100.0f);
}

TEST_F(RackLocationArrayTest, SpanCapacityFollowsTheFirstLoadUntilTheSpanIsEmpty)
{
    CSpanCapacityRule rule(6.0f, 0, 5);
    CRackSpanArray a(&m_Owner, 1, 1, 1, 6, 0.0f, 6.0f, &rule);
    a.SetLevelFlag(1, 1);
    std::vector<CGLElement*> shorts;
    for (int i = 0; i < 6; ++i)
    {
        shorts.push_back(Load(0, 0, 0, 1.1f));
        EXPECT_EQ(a.StoreLoad(shorts.back()), i < 5 ? 1 : 0) << i;
    }
    EXPECT_EQ(shorts[4]->GetBay(), 5);
    EXPECT_FLOAT_EQ(a.GetCellPosition(1, 1, 1), 0.6f);
    EXPECT_FLOAT_EQ(a.GetFillRate(), 100.0f);
    a.RemoveLoad(shorts[0]);
    CGLElement* longer = Load(0, 0, 0, 1.9f);
    EXPECT_FALSE(a.StoreLoad(longer));
    for (int i = 1; i < 5; ++i)
        a.RemoveLoad(shorts[static_cast<std::size_t>(i)]);
    ASSERT_TRUE(a.StoreLoad(longer));
    EXPECT_EQ(Cell(longer), std::make_tuple(1, 1, 1));
    EXPECT_FLOAT_EQ(a.GetCellPosition(1, 1, 1), 1.0f);
    EXPECT_NEAR(a.GetFillRate(), 100.0f / 3.0f, 1e-4);
    // A load longer than the span fits nowhere.
    CRackSpanArray b(&m_Owner, 1, 1, 1, 6, 0.0f, 6.0f, &rule);
    b.SetLevelFlag(1, 1);
    EXPECT_FALSE(b.StoreLoad(Load(0, 0, 0, 7.0f)));
}

// The loads of a span array are collected span by span in the array's order (bank innermost,
// then span, then level) and position by position. Emptying it frees every span for a load of
// any size and keeps the reservations, which a span then still keeps from its own choice.
TEST_F(RackLocationArrayTest, SpanArrayCollectsInSpanOrderAndEmptyingKeepsReservations)
{
    CSpanCapacityRule rule(2.0f, 0, 2);
    CRackSpanArray a(&m_Owner, 2, 2, 2, 2, 0.0f, 2.0f, &rule);
    a.SetSearchMode(4);
    a.SetLevelFlag(1, 1);
    a.SetLevelFlag(2, 1);
    // Stored in another order than the array's.
    const std::vector<CGLElement*> loads = {Load(2, 3, 2, 0.9f), Load(1, 2, 1, 0.9f),
                                            Load(1, 1, 1, 0.9f), Load(2, 1, 1, 0.9f),
                                            Load(1, 4, 2, 0.9f), Load(1, 3, 1, 0.9f)};
    for (CGLElement* p : loads)
        ASSERT_TRUE(a.StoreLoad(p)) << p->m_strName;
    CElementList all;
    a.CollectLoads(all);
    EXPECT_EQ(all, (CElementList{loads[2], loads[1], loads[3], loads[5], loads[4], loads[0]}));

    a.ReserveCell(1, 2, 1);
    a.ClearAll();
    all.clear();
    a.CollectLoads(all);
    EXPECT_TRUE(all.empty());
    EXPECT_FLOAT_EQ(a.GetFillRate(), 0.0f);
    EXPECT_EQ(a.GetLoadAt(1, 1, 1), nullptr);
    // The span held loads of two to a span; empty, it takes a load that fills it alone.
    CGLElement* pLong = Load(1, 1, 1, 1.9f);
    ASSERT_TRUE(a.StoreLoad(pLong));
    EXPECT_FLOAT_EQ(a.GetCellPosition(1, 1, 1), 1.0f);
    a.RemoveLoad(pLong);
    CGLElement* x = Load(0, 0, 0, 0.9f);
    CGLElement* y = Load(0, 0, 0, 0.9f);
    ASSERT_TRUE(a.StoreLoad(x));
    ASSERT_TRUE(a.StoreLoad(y));
    EXPECT_EQ(Cell(x), std::make_tuple(1, 1, 1));
    EXPECT_EQ(Cell(y), std::make_tuple(1, 1, 2)); // bay 2 of level 1 is still reserved
}

TEST_F(RackLocationArrayTest, SpanSearchModesWalkTheirOrderAndSkipDisabledSpansAndLevels)
{
    CSpanCapacityRule rule(2.0f, 0, 2);
    // 2 banks, 2 spans of 2 bays, 2 levels; only level flags that are set take part.
    auto make = [&](int nMode)
    {
        auto p = std::make_unique<CRackSpanArray>(&m_Owner, 2, 2, 2, 2, 0.0f, 2.0f, &rule);
        p->SetSearchMode(nMode);
        p->SetLevelFlag(1, 1);
        p->SetLevelFlag(2, 1);
        p->SetLevelFlag(9, 1);
        return p;
    };
    struct Case
    {
        int nMode;
        Cells first3;
    };
    for (const Case& c :
         {Case{0, {{1, 1, 1}, {1, 2, 1}, {1, 3, 1}}}, Case{1, {{1, 1, 1}, {1, 1, 2}, {1, 2, 1}}},
          Case{2, {{1, 1, 1}, {2, 1, 1}, {1, 1, 2}}}})
    {
        auto a = make(c.nMode);
        Cells got;
        for (int i = 0; i < 3; ++i)
        {
            CGLElement* p = Load(0, 0, 0, 0.9f);
            a->StoreLoad(p);
            got.push_back(Cell(p));
        }
        EXPECT_EQ(got, c.first3) << c.nMode;
    }
    auto a = make(0);
    a->SetLevelFlag(1, 0);
    CGLElement* p = Load(0, 0, 0, 0.9f);
    ASSERT_TRUE(a->StoreLoad(p));
    EXPECT_EQ(Cell(p), std::make_tuple(1, 1, 2));
    a->SetSpanEnabled(1, 1, 0);
    EXPECT_EQ(a->GetLoadAt(1, 1, 2), nullptr);
    CGLElement* q = Load(0, 0, 0, 0.9f);
    ASSERT_TRUE(a->StoreLoad(q));
    EXPECT_EQ(Cell(q), std::make_tuple(1, 3, 2));
    a->SetSpanEnabled(1, 1, 1);
    EXPECT_EQ(a->GetLoadAt(1, 1, 2), nullptr);
    CElementList all;
    a->CollectLoads(all);
    EXPECT_EQ(all, CElementList{q});
    // The random mode with one candidate always answers it; an unknown mode answers nothing.
    auto r = make(3);
    r->SetLevelFlag(2, 0);
    for (int s = 1; s <= 2; ++s)
        for (int bank = 1; bank <= 2; ++bank)
            if (s != 2 || bank != 2)
                r->SetSpanEnabled(bank, s, 0);
    for (int i = 0; i < 2; ++i)
    {
        CGLElement* x = Load(0, 0, 0, 0.9f);
        ASSERT_TRUE(r->StoreLoad(x));
        EXPECT_EQ(std::make_tuple(x->GetBank(), x->GetLevel()), std::make_tuple(2, 1));
        EXPECT_EQ(x->GetBay(), 3 + i);
    }
    auto odd = make(7);
    int b = 0, y = 0, l = 0;
    EXPECT_FALSE(odd->FindFreeCell(Load(0, 0, 0, 0.9f), &b, &y, &l));
}

TEST_F(RackLocationArrayTest, SpanNearestModeSteersToTheLevelsPreferredPositions)
{
    CSpanCapacityRule rule(4.0f, 0, 4);
    CRackSpanArray a(&m_Owner, 1, 3, 1, 4, 0.0f, 4.0f, &rule);
    a.SetSearchMode(4);
    a.SetLevelFlag(1, 1);
    // Without preferred positions the first candidate is taken.
    CGLElement* p = Load(0, 0, 0, 0.9f);
    ASSERT_TRUE(a.StoreLoad(p));
    EXPECT_EQ(p->GetBay(), 1);
    a.RemoveLoad(p);
    a.AddPreferredPosition(1, 7.9f);
    a.AddPreferredPosition(5, 1.0f);
    EXPECT_EQ(a.GetPreferredCount(1), 1);
    EXPECT_EQ(a.GetPreferredCount(5), 0);
    // Span 2 (4..8 m) ends nearest 7.9: its last free bay, bay 8 at 7.5 m.
    CGLElement* q = Load(0, 0, 0, 0.9f);
    ASSERT_TRUE(a.StoreLoad(q));
    EXPECT_EQ(q->GetBay(), 8);
    EXPECT_EQ(a.GetLoadAt(1, 8, 1), q);
    EXPECT_FLOAT_EQ(a.GetCellPosition(1, 8, 1), 7.5f);
    a.ResetPreferredPositions();
    EXPECT_EQ(a.GetPreferredCount(1), 0);
    // A reservation keeps a position of a span in use from the span's own choice.
    CGLElement* r1 = Load(0, 0, 0, 0.9f);
    ASSERT_TRUE(a.StoreLoad(r1));
    EXPECT_EQ(r1->GetBay(), 1);
    a.ReserveCell(1, 2, 1);
    CGLElement* r2 = Load(0, 0, 0, 0.9f);
    ASSERT_TRUE(a.StoreLoad(r2));
    EXPECT_EQ(r2->GetBay(), 3);
}

// A load whose own bay is given takes the first span and level that can hold it at that bay,
// however near the ends of the rows lie the places the levels prefer.
TEST_F(RackLocationArrayTest, SpanNearestModeTakesAGivenBayAtOnce)
{
    CSpanCapacityRule rule(4.0f, 0, 4);
    CRackSpanArray a(&m_Owner, 1, 3, 2, 4, 0.0f, 4.0f, &rule);
    a.SetSearchMode(4);
    a.SetLevelFlag(1, 1);
    a.SetLevelFlag(2, 1);
    a.AddPreferredPosition(1, 11.9f);
    a.AddPreferredPosition(2, 3.9f);
    CGLElement* p = Load(0, 2, 0, 0.9f);
    ASSERT_TRUE(a.StoreLoad(p));
    EXPECT_EQ(Cell(p), std::make_tuple(1, 2, 1));
    // Without a bay the level's preferred place steers: the end of span 1 on level 2.
    CGLElement* q = Load(0, 0, 2, 0.9f);
    ASSERT_TRUE(a.StoreLoad(q));
    EXPECT_EQ(Cell(q), std::make_tuple(1, 4, 2));
}

namespace
{
// The cell a search of a span array should answer, found by walking every cell of the mode's
// order; a non-zero bank or level holds that coordinate. The random mode draws from its
// candidates (levels outermost, then spans, then banks) with the array's seed as the array does.
struct SSpanBlock
{
    int nBanks, nSpans, nLevels, nBays;
};

std::tuple<int, int, int> WalkForCell(const CRackSpanArray& a, const SSpanBlock& k,
                                      CSpanCapacityRule& rule, int nMode, CGLElement* pLoad,
                                      int nBank = 0, int nLevel = 0, unsigned nSeed = 0)
{
    const int n = std::min(rule.CapacityFor(pLoad), k.nBays);
    auto outside = [&](int b, int l) { return (nBank && b != nBank) || (nLevel && l != nLevel); };
    auto at = [&](int b, int s, int p, int l)
    { return !outside(b, l) && a.GetLevelFlag(l) && a.GetSpan(b, s, l)->CanPlaceAt(pLoad, p); };
    auto cell = [&](int b, int s, int p, int l)
    { return std::make_tuple(b, (s - 1) * k.nBays + p, l); };
    std::vector<std::tuple<int, int, int>> candidates;
    for (int i = 0; i < k.nBanks * k.nSpans * k.nLevels * k.nBays; ++i)
    {
        // i counts through the mode's order, innermost axis first.
        int r = i, b = 0, s = 0, p = 0, l = 0;
        auto next = [&r](int nCount)
        {
            const int v = r % nCount + 1;
            r /= nCount;
            return v;
        };
        if (nMode == 3 || nMode == 4)
        {
            // The first span, spans outermost, that chooses (without preferred positions), or
            // every span that chooses for the random mode.
            if (i >= k.nBanks * k.nSpans * k.nLevels)
                break;
            if (nMode == 4)
                l = next(k.nLevels), b = next(k.nBanks), s = next(k.nSpans);
            else
                b = next(k.nBanks), s = next(k.nSpans), l = next(k.nLevels);
            int y = 0;
            if (outside(b, l) || !a.GetLevelFlag(l) || !a.GetSpan(b, s, l)->ChooseBay(pLoad, &y))
                continue;
            if (nMode == 4)
                return std::make_tuple(b, y, l);
            candidates.emplace_back(b, y, l);
            continue;
        }
        if (nMode == 0)
            p = next(k.nBays), s = next(k.nSpans), l = next(k.nLevels), b = next(k.nBanks);
        else if (nMode == 1)
            l = next(k.nLevels), p = next(k.nBays), s = next(k.nSpans), b = next(k.nBanks);
        else
            b = next(k.nBanks), l = next(k.nLevels), p = next(k.nBays), s = next(k.nSpans);
        if (p <= n && at(b, s, p, l))
            return cell(b, s, p, l);
    }
    if (candidates.empty())
        return std::make_tuple(0, 0, 0);
    // A draw of the shared classic generator, seeded as the search was, picks the candidate:
    // truncation of draw / 32767 x count, the last one for a draw of 32767.
    qrand::Seed(nSeed);
    const int nCount = static_cast<int>(candidates.size());
    const int nPick = std::min(
        static_cast<int>(static_cast<double>(qrand::Next()) / 32767.0 * nCount), nCount - 1);
    return candidates[static_cast<std::size_t>(nPick)];
}
} // namespace

// Loads of two lengths come and go at random in spans that are switched off and on and levels
// that leave and rejoin the search; after every change each ordered mode (and the nearest mode
// without preferred positions) answers the first cell of its order where a span can place the
// load, as a walk over every cell finds it, for a new load and for a load the array holds
// already.
TEST_F(RackLocationArrayTest, SpanSearchAnswersTheFirstPlaceableCellOfItsOrderAfterEveryChange)
{
    constexpr int kBanks = 2, kSpans = 70, kLevels = 3, kBays = 4;
    const SSpanBlock block{kBanks, kSpans, kLevels, kBays};
    CSpanCapacityRule rule(4.0f, 0, 4);
    auto walk = [&](const CRackSpanArray& a, int nMode, CGLElement* pLoad)
    { return WalkForCell(a, block, rule, nMode, pLoad); };
    for (int nMode : {0, 1, 2, 4})
    {
        SCOPED_TRACE(nMode);
        CRackSpanArray a(&m_Owner, kBanks, kSpans, kLevels, kBays, 0.0f, 4.0f, &rule);
        a.SetSearchMode(nMode);
        for (int l = 1; l <= kLevels; ++l)
            a.SetLevelFlag(l, 1);
        std::mt19937 random(7u + static_cast<unsigned>(nMode));
        std::vector<CGLElement*> stored;
        for (int nChange = 0; nChange < 1500; ++nChange)
        {
            const unsigned nPick = random() % 100;
            if (nPick < 60 || stored.empty())
            {
                CGLElement* p = Load(0, 0, 0, random() % 4 == 0 ? 1.9f : 0.9f);
                if (a.StoreLoad(p))
                    stored.push_back(p);
            }
            else if (nPick < 95)
            {
                const std::size_t i = random() % stored.size();
                a.RemoveLoad(stored[i]);
                stored.erase(stored.begin() + static_cast<std::ptrdiff_t>(i));
            }
            else if (nPick < 98)
            {
                const int nBank = static_cast<int>(random() % kBanks) + 1;
                const int nSpan = static_cast<int>(random() % kSpans) + 1;
                const bool bOff = a.GetSpan(nBank, nSpan, 1)->IsEnabled() != 0;
                a.SetSpanEnabled(nBank, nSpan, bOff ? 0 : 1);
                if (bOff)
                    std::erase_if(stored,
                                  [&](CGLElement* p) {
                                      return p->GetBank() == nBank &&
                                             (p->GetBay() - 1) / kBays + 1 == nSpan;
                                  });
            }
            else
            {
                const int nLevel = static_cast<int>(random() % kLevels) + 1;
                a.SetLevelFlag(nLevel, a.GetLevelFlag(nLevel) ? 0 : 1);
            }
            CGLElement* pNew = Load(0, 0, 0, nChange % 3 == 0 ? 1.9f : 0.9f);
            int b = 0, y = 0, l = 0;
            ASSERT_EQ(a.FindFreeCell(pNew, &b, &y, &l) ? std::make_tuple(b, y, l)
                                                       : std::make_tuple(0, 0, 0),
                      walk(a, nMode, pNew))
                << nChange;
            if (stored.empty())
                continue;
            // A held load may keep its own place: the search counts it as free for the load.
            CGLElement* pHeld = stored[random() % stored.size()];
            b = y = l = 0;
            ASSERT_EQ(a.FindFreeCell(pHeld, &b, &y, &l) ? std::make_tuple(b, y, l)
                                                        : std::make_tuple(0, 0, 0),
                      walk(a, nMode, pHeld))
                << nChange;
        }
    }
}

// A small block of more than 64 levels filled nearly full, so that rows fill up, open again when
// a load leaves and leave and rejoin the search with their level flag or the spans' switch; after
// every change each mode answers as the walk does, for a new load and a held one, with and
// without a given bank or level.
TEST_F(RackLocationArrayTest, SpanSearchSkipsFullRowsAndFindsThemAgainAsTheWalkDoes)
{
    constexpr int kBanks = 2, kSpans = 2, kLevels = 66, kBays = 2;
    const SSpanBlock block{kBanks, kSpans, kLevels, kBays};
    CSpanCapacityRule rule(2.0f, 0, 2);
    for (int nMode : {0, 1, 2, 3, 4})
    {
        SCOPED_TRACE(nMode);
        CRackSpanArray a(&m_Owner, kBanks, kSpans, kLevels, kBays, 0.0f, 2.0f, &rule);
        a.SetSearchMode(nMode);
        for (int l = 1; l <= kLevels; ++l)
            a.SetLevelFlag(l, l != 65 ? 1 : 0);
        std::mt19937 random(11u + static_cast<unsigned>(nMode));
        std::vector<CGLElement*> stored;
        auto check = [&](CGLElement* pLoad, int nBank, int nLevel, int nChange)
        {
            const unsigned nSeed = static_cast<unsigned>(nChange) + 1u;
            qrand::Seed(nSeed);
            int b = nBank, y = 0, l = nLevel;
            const auto got = a.FindFreeCell(pLoad, &b, &y, &l) ? std::make_tuple(b, y, l)
                                                               : std::make_tuple(0, 0, 0);
            EXPECT_EQ(got, WalkForCell(a, block, rule, nMode, pLoad, nBank, nLevel, nSeed))
                << "change " << nChange << " bank " << nBank << " level " << nLevel;
        };
        for (int nChange = 0; nChange < 700; ++nChange)
        {
            const unsigned nPick = random() % 100;
            if (nPick < 75 || stored.empty())
            {
                CGLElement* p = Load(0, 0, 0, random() % 5 == 0 ? 1.9f : 0.9f);
                if (a.StoreLoad(p))
                    stored.push_back(p);
            }
            else if (nPick < 96)
            {
                const std::size_t i = random() % stored.size();
                a.RemoveLoad(stored[i]);
                stored.erase(stored.begin() + static_cast<std::ptrdiff_t>(i));
            }
            else if (nPick < 98)
            {
                // One span of one level switched: its loads stay, out of the search's reach.
                CRackSpan* pSpan = a.GetSpan(static_cast<int>(random() % kBanks) + 1,
                                             static_cast<int>(random() % kSpans) + 1,
                                             static_cast<int>(random() % kLevels) + 1);
                pSpan->SetEnabled(pSpan->IsEnabled() ? 0 : 1);
            }
            else
            {
                const int nLevel = static_cast<int>(random() % kLevels) + 1;
                a.SetLevelFlag(nLevel, a.GetLevelFlag(nLevel) ? 0 : 1);
            }
            CGLElement* pNew = Load(0, 0, 0, nChange % 3 == 0 ? 1.9f : 0.9f);
            const int nBank = static_cast<int>(random() % (kBanks + 1));
            const int nLevel = random() % 2 == 0 ? 0 : static_cast<int>(random() % kLevels) + 1;
            check(pNew, 0, 0, nChange);
            check(pNew, nBank, nLevel, nChange);
            if (!stored.empty())
            {
                // A held load counts its own place as free, in a full row as well.
                CGLElement* pHeld = stored[random() % stored.size()];
                check(pHeld, 0, 0, nChange);
                check(pHeld, pHeld->GetBank(), nLevel, nChange);
            }
            if (HasFailure())
                return;
        }
        // Most rows end full: no span of theirs takes a new load.
        int nFullRows = 0;
        for (int b = 1; b <= kBanks; ++b)
            for (int l = 1; l <= kLevels; ++l)
            {
                bool bFull = true;
                for (int s = 1; s <= kSpans; ++s)
                {
                    const CRackSpan* pSpan = a.GetSpan(b, s, l);
                    bFull = bFull && pSpan->GetCapacityInUse() > 0 &&
                            pSpan->GetOccupied() >= pSpan->GetCapacityInUse();
                }
                nFullRows += bFull ? 1 : 0;
            }
        EXPECT_GT(nFullRows, kBanks * kLevels / 2);
    }
}
