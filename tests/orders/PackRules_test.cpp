#include "data/PackRules.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "document/QoremuDoc.h"
#include "platform/ObList.h"
#include "tests/devices/loads/LoadsTestUtil.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

namespace
{
// A worker that keeps what it takes and records its state calls.
class CWorkerStandIn : public CGLElement, public CPackRuleWorker
{
public:
    // The rows are separate heap objects, so they are deleted before the list that points at them.
    // The pointer may already be null, because a rule can clear it through MissingList().
    ~CWorkerStandIn() override
    {
        if (m_pMissing != nullptr)
        {
            DeleteObListObjects(*m_pMissing);
            delete m_pMissing;
        }
    }
    int AddBox(CGLElement* pLoad) override
    {
        // The parent link is what the tests read back through GetParentDevice() to see who holds a
        // load. The answer is 1 for every load, so this worker never refuses one.
        pLoad->SetParentLink(this);
        m_WorkList.push_back(pLoad);
        return 1;
    }
    // Returns the pointer itself by reference, so a rule can drop the list and leave m_pMissing
    // null for the tests to see.
    CObList*& MissingList() override { return m_pMissing; }
    // The carried load is the oldest one still held. A test that carries a second load must
    // release the first, or the rule would be given the old one.
    CGLElement* GetCarriedLoad() override { return m_WorkList.empty() ? nullptr : m_WorkList[0]; }
    int TakeCarrier(CGLElement* pLoad, int nMode) override
    {
        // Only the last mode is kept. The load then goes through AddBox, so a carrier ends up in
        // the same work list as loose cartons.
        m_nCarrierMode = nMode;
        return AddBox(pLoad);
    }
    void ReleaseCarriedLoad(CGLElement* pLoad) override
    {
        // A load that is not held leaves the list unchanged, but its parent link is cleared all
        // the same. The load is not deleted.
        m_WorkList.erase(std::remove(m_WorkList.begin(), m_WorkList.end(), pLoad),
                         m_WorkList.end());
        pLoad->SetParentLink(nullptr);
    }
    // Both state calls write to one vector, so a test sees their arguments in call order but not
    // which of the two was called.
    void SetCompletedState(int n) override { m_States.push_back(n); }
    void SetWaitingState(int n) override { m_States.push_back(n); }

    CObList* m_pMissing = nullptr;
    int m_nCarrierMode = 0;
    std::vector<int> m_States;
};

// Google Test builds a fresh fixture for every TEST_F, so nothing carries over between tests.
// Inside one test the worker and its lists live on, and loops have to reset what they check.
class PackRulesTest : public ::testing::Test
{
protected:
    PackRulesTest()
    {
        m_pWorker = AddTo<CWorkerStandIn>(m_doc, "WORKER_");
        m_columns = BuildPickingColumnMap(nullptr);
    }
    // The worker's missing list, in place of one it still holds.
    void Missing(std::initializer_list<std::pair<const char*, int>> rows)
    {
        if (m_pWorker->m_pMissing != nullptr)
        {
            DeleteObListObjects(*m_pWorker->m_pMissing);
            delete m_pWorker->m_pMissing;
        }
        // A new list is made even when no rows are given, so an empty list and a null pointer
        // remain different states.
        m_pWorker->m_pMissing = new CObList;
        for (const auto& [pszProduct, n] : rows)
        {
            auto* pRow = new CStringArray;
            // 28 texts make index 25 valid. Product at 8 and count at 25 are the places the rules
            // read through m_columns, so these indexes must agree with that table.
            pRow->m_aTexts.resize(28);
            pRow->m_aTexts[8] = pszProduct;
            pRow->m_aTexts[25] = std::to_string(n);
            m_pWorker->m_pMissing->AddTail(pRow);
        }
    }
    // Gives each row as product:count in list order. A null list and an empty one both give an
    // empty vector, so tests that care about the difference check m_pMissing as well.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        if (m_pWorker->m_pMissing != nullptr)
            for (CObject* p : *m_pWorker->m_pMissing)
            {
                auto* pRow = static_cast<CStringArray*>(p);
                rows.push_back(pRow->m_aTexts[8] + ":" + pRow->m_aTexts[25]);
            }
        return rows;
    }
    // A count of -1 makes an unlimited carton. The carton is created by the document but lies on
    // no carrier until the caller adds it.
    CGLBoxOfCarton* Carton(const std::string& strProduct, int n)
    {
        auto* p = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
        p->SetProductCode(strProduct);
        p->SetQuantity(n);
        p->SetInnerPieces(6);
        p->SetInnersPerOuter(2);
        p->SetDestination("");
        return p;
    }
    template <class T> T* Carrier(std::initializer_list<std::pair<const char*, int>> cartons)
    {
        T* p = AddTo<T>(m_doc, "CARRIER_");
        p->SetSize(1.2f, 1.0f, 1.0f);
        for (const auto& [pszProduct, n] : cartons)
            p->AddBox(Carton(pszProduct, n));
        return p;
    }
    CQoremuDoc m_doc;
    CWorkerStandIn* m_pWorker = nullptr;
    CPickingPatternInfo::ColumnTable m_columns{};
};
} // namespace

// Calls the counting step directly, without a worker taking loads. The answer is 1 only when all
// the available pieces found a row: 7 takes 5 from the first A row and 2 from the second, while 12
// uses up 5 + 4 and has 3 over, giving 0 although both rows are gone.
TEST_F(PackRulesTest, ConsumeMissingServesRowsOfTheProduct)
{
    struct Row
    {
        const char* pszMode;
        int nAvailable;
        int nAnswer;
        std::vector<std::string> left;
    };
    const Row rows[] = {
        {"BARA", 3, 1, {"B:2", "A:2", "A:4"}},     // fewer than needed: the row shrinks
        {"BARA", 5, 1, {"B:2", "A:4"}},            // as many as needed: the row goes
        {"ORICON_AND_BARA", 7, 1, {"B:2", "A:2"}}, // more: the next row of A is served
        {"BARA", 12, 0, {"B:2"}},                  // pieces remain after every row
        {"BARA", -1, 0, {"B:2"}},                  // an unlimited carton: the same
        {"ORICON_AND_BARA_INTO_PALLET", 5, 0, {"B:2", "A:5", "A:4"}}, // not a served mode
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(::testing::Message() << r.pszMode << " " << r.nAvailable);
        // The call shrinks and removes rows in place, so each case needs the full list again. B
        // stands first to show that rows of another product are stepped over and left alone.
        Missing({{"B", 2}, {"A", 5}, {"A", 4}});
        EXPECT_EQ(CMissingPackRule::ConsumeMissing(r.pszMode, "A", r.nAvailable,
                                                   *m_pWorker->m_pMissing, m_columns),
                  r.nAnswer);
        EXPECT_EQ(Rows(), r.left);
        DeleteObListObjects(*m_pWorker->m_pMissing);
        delete m_pWorker->m_pMissing;
        // Without this, the next Missing() or the destructor would delete the same list a second
        // time.
        m_pWorker->m_pMissing = nullptr;
    }
    // A row too short for the columns is passed over.
    CObList shortRows;
    shortRows.AddTail(new CStringArray);
    EXPECT_EQ(CMissingPackRule::ConsumeMissing("BARA", "A", 1, shortRows, m_columns), 0);
    DeleteObListObjects(shortRows);
}

TEST_F(PackRulesTest, BaraHandsCountedCartonsToTheWorkerAndRemovesTheEmptyPallet)
{
    Missing({{"A", 3}, {"B", 4}});
    auto* pPallet = Carrier<CGLPalletOfBara>({{"A", 3}, {"B", 4}});
    CMissingPackRule rule;
    rule.Init(&m_doc, m_pWorker);
    EXPECT_EQ(rule.Run("BARA", pPallet, m_columns), 1);
    // The pallet has left the document, so only its pointer is looked up here and nothing is read
    // through it.
    EXPECT_FALSE(m_doc.IsInElementList(pPallet));
    ASSERT_EQ(m_pWorker->GetWorkList().size(), 2u);
    EXPECT_EQ(m_pWorker->m_pMissing, nullptr); // used up: the list is gone
    EXPECT_EQ(m_pWorker->m_States, (std::vector<int>{1, 0}));

    // A carton that is not missing goes back and nothing is answered.
    Missing({{"A", 3}});
    auto* pOther = Carrier<CGLPalletOfBara>({{"C", 1}});
    EXPECT_EQ(rule.Run("BARA", pOther, m_columns), 0);
    EXPECT_EQ(pOther->GetProductQuantity("C"), 1);
    EXPECT_EQ(Rows(), std::vector<std::string>{"A:3"});

    // An unlimited carton in hand serves every row of its product; pieces remain, so the
    // worker does not take it, and what is missing never grows.
    Missing({{"A", 3}, {"B", 1}, {"A", 2}});
    CGLBoxOfCarton* pUnlimited = Carton("A", -1);
    EXPECT_EQ(rule.Run("BARA", pUnlimited, m_columns), 0);
    EXPECT_EQ(Rows(), std::vector<std::string>{"B:1"});
    // Counted by pointer, because the worker still holds the two cartons from the first part of
    // this test.
    EXPECT_EQ(
        std::count(m_pWorker->GetWorkList().begin(), m_pWorker->GetWorkList().end(), pUnlimited),
        0);
}

// The pallet is handed over whole instead of carton by carton. The row drops from 5 to 2, and
// since something is still missing the list stays and no state call is made.
TEST_F(PackRulesTest, OriconAndBaraCountsOffAndHandsThePalletOver)
{
    Missing({{"A", 5}});
    auto* pPallet = Carrier<CGLPalletOfBara>({{"A", 3}});
    CMissingPackRule rule;
    rule.Init(&m_doc, m_pWorker);
    EXPECT_EQ(rule.Run("ORICON_AND_BARA", pPallet, m_columns), 1);
    EXPECT_EQ(pPallet->GetProductQuantity("A"), 3); // the cartons went back
    EXPECT_EQ(m_pWorker->m_nCarrierMode, 1);
    EXPECT_EQ(pPallet->GetParentDevice(), m_pWorker);
    EXPECT_EQ(Rows(), std::vector<std::string>{"A:2"});
    EXPECT_TRUE(m_pWorker->m_States.empty());
}

// Here the pallet carries a container with A 2 and a loose carton of B 1. Both rows reach zero, so
// the list goes and the state calls follow. Mode 2 tells this handover from the plain pallet's
// mode 1.
TEST_F(PackRulesTest, IntoItemOriconCountsOffEachContainerAndLooseCartonThenHandsThePalletOver)
{
    Missing({{"A", 2}, {"B", 1}});
    auto* pContainer = Carrier<CGLOricon>({{"A", 2}});
    auto* pPallet = Carrier<CGLPalletOfBara>({});
    ASSERT_EQ(pPallet->AddBox(pContainer), 1);
    ASSERT_EQ(pPallet->AddBox(Carton("B", 1)), 1);
    CMissingPackRule rule;
    rule.Init(&m_doc, m_pWorker);
    EXPECT_EQ(rule.Run("ORICON_AND_BARA_INTO_ITEM_ORICON", pPallet, m_columns), 1);
    EXPECT_EQ(pContainer->GetProductQuantity("A"), 2); // its cartons went back into it
    EXPECT_EQ(m_pWorker->m_nCarrierMode, 2);
    EXPECT_EQ(pPallet->GetParentDevice(), m_pWorker);
    EXPECT_EQ(m_pWorker->m_pMissing, nullptr);
    EXPECT_EQ(m_pWorker->m_States, (std::vector<int>{1, 0}));
}

TEST_F(PackRulesTest, SplitQuantity)
{
    // Columns are the count wanted, the count held, the pieces left over and the pieces still
    // wanted. Holding 3 of 5 leaves 2 wanted; holding 8 for 5 leaves 3 over. At least one result
    // is 0 in each case.
    const int rows[][4] = {{5, 3, 0, 2}, {5, 5, 0, 0}, {5, 8, 3, 0}};
    for (const auto& r : rows)
    {
        // Starting at -1, which no case expects, shows that both results are written even when
        // they are 0.
        int nLeft = -1, nStill = -1;
        CKowakePackRule::SplitQuantity(r[0], r[1], nLeft, nStill);
        EXPECT_EQ(nLeft, r[2]);
        EXPECT_EQ(nStill, r[3]);
    }
}

// The record for A 6 takes 4 from the first container and 2 from the second, which keeps 9 - 2 =
// 7. Both B pieces are expected in the first new container, so with EACH the container made for
// the B record is empty.
TEST_F(PackRulesTest, RepackingMakesOneContainerPerRecordOrOneForAll)
{
    for (const auto& [pszMode, bBara] : {std::pair{"ALL_IN_ONE", true}, std::pair{"EACH", true},
                                         std::pair{"ALL_IN_ONE", false}, std::pair{"EACH", false}})
    {
        SCOPED_TRACE(::testing::Message()
                     << pszMode << (bBara ? " loose-goods pallet" : " pallet"));
        // The carried pallet holds two open containers: A 4 + B 2, and A 9.
        CGLElement* pCarried =
            bBara ? static_cast<CGLElement*>(Carrier<CGLPalletOfBara>({})) : Carrier<CGLPallet>({});
        auto* o1 = Carrier<CGLOricon>({{"A", 4}, {"B", 2}});
        auto* o2 = Carrier<CGLOricon>({{"A", 9}});
        const std::string strO1 = o1->GetName(); // its place may serve a new element once it goes
        for (CGLOricon* o : {o1, o2})
        {
            o->SetSize(0.5f, 0.4f, 0.3f);
            pCarried->AddBox(o);
        }
        // Puts the pallet in the worker's hand, where GetCarriedLoad() finds it. It is released at
        // the end of the round so that the next pallet becomes the first load.
        m_pWorker->AddBox(pCarried);
        CObList pickings;
        for (const auto& [pszProduct, n] : {std::pair{"A", 6}, std::pair{"B", 1}})
        {
            auto* p = new CPickingInfo;
            p->m_strProductCode = pszProduct;
            p->m_nPickingCount = n;
            pickings.AddTail(p);
        }
        auto* pTarget = AddTo<CRoomElement>(m_doc, "TARGET_");
        CKowakePackRule::CRequest request;
        request.strMode = pszMode;
        request.strDestination = "D1";
        request.strSecondDestination = "BACK";
        // The request only points at the list, which stays with the test and is deleted after Run.
        request.pPickings = &pickings;
        CKowakePackRule rule;
        rule.Init(&m_doc, m_pWorker);
        int bLeftOver = -1;
        EXPECT_EQ(rule.Run(pTarget, request, bLeftOver), 1);
        EXPECT_EQ(bLeftOver, 1);
        const bool bAll = std::string(pszMode) == "ALL_IN_ONE";
        // The new containers, then the source with pieces left (A 9 less 2).
        std::vector<std::string> got;
        for (CGLElement* p : pTarget->GetWorkList())
        {
            auto* o = dynamic_cast<CGLOricon*>(p);
            ASSERT_NE(o, nullptr);
            got.push_back(o->GetDestination() + " A" + std::to_string(o->GetProductQuantity("A")) +
                          " B" + std::to_string(o->GetProductQuantity("B")));
        }
        // The order matters: new containers come first, in record order, and the source with
        // pieces left comes last with the second destination.
        const std::vector<std::string> expected =
            bAll ? std::vector<std::string>{"D1 A6 B2", "BACK A7 B0"}
                 : std::vector<std::string>{"D1 A6 B2", "D1 A0 B0", "BACK A7 B0"};
        EXPECT_EQ(got, expected);
        EXPECT_EQ(m_doc.FindElement(strO1), nullptr); // used up and removed
        const CElementList& left = pCarried->GetWorkList();
        EXPECT_EQ(std::count(left.begin(), left.end(), o2), 0); // taken off: it went on
        DeleteObListObjects(pickings);
        m_pWorker->ReleaseCarriedLoad(pCarried);
    }
}

// The same source, A 9 less 2, is sent on three times with different return settings. The first
// case passes a list with bReturn off, which shows that the list alone has no effect.
TEST_F(PackRulesTest, RepackingSendsASourceWithPiecesLeftWhereItsReturnRecordSays)
{
    struct SCase
    {
        const char* pszName;
        bool bReturn, bList;
        const char *pszDestination, *pszCode;
    };
    // Without returns the source goes to the second destination with no code; with returns
    // only a return record of a product it holds names its destination and code.
    const SCase aCases[] = {
        {"no returns", false, true, "BACK", ""},
        {"returns listed", true, true, "R_A", "C_A"},
        {"returns asked for, none listed", true, false, "OLD", "OLDCODE"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        auto* pCarried = Carrier<CGLPalletOfBara>({});
        auto* pSource = Carrier<CGLOricon>({{"A", 9}});
        // The old destination and code are set so that the last case can show them untouched when
        // no return record is given.
        pSource->SetDestination("OLD");
        pSource->SetKubun(1, "OLDCODE");
        pCarried->AddBox(pSource);
        m_pWorker->AddBox(pCarried);
        CObList pickings, returns;
        auto* pPicking = new CPickingInfo;
        pPicking->m_strProductCode = "A";
        pPicking->m_nPickingCount = 2;
        pickings.AddTail(pPicking);
        // The record for B comes first on purpose: a rule that took the first record without
        // matching the product would answer R_B.
        for (const auto& [pszProduct, pszDest, pszCode] :
             {std::tuple{"B", "R_B", "C_B"}, std::tuple{"A", "R_A", "C_A"}})
        {
            auto* pReturn = new CPickingReturnInfo;
            pReturn->m_strText1 = pszProduct;
            pReturn->m_strText2 = pszDest;
            pReturn->m_strText4 = pszCode;
            returns.AddTail(pReturn);
        }
        auto* pTarget = AddTo<CRoomElement>(m_doc, "TARGET_");
        CKowakePackRule::CRequest request;
        request.strMode = "EACH";
        request.strDestination = "D1";
        request.strSecondDestination = "BACK";
        request.pPickings = &pickings;
        request.bReturn = c.bReturn;
        request.pReturns = c.bList ? &returns : nullptr;
        CKowakePackRule rule;
        rule.Init(&m_doc, m_pWorker);
        int bLeftOver = 0;
        ASSERT_EQ(rule.Run(pTarget, request, bLeftOver), 1);
        EXPECT_EQ(bLeftOver, 1);
        ASSERT_EQ(pTarget->GetWorkList().size(), 2u);
        // The source itself is moved to the target, not a copy, so its quantity and destination
        // can be read through pSource.
        EXPECT_EQ(pTarget->GetWorkList()[1], pSource);
        EXPECT_EQ(pSource->GetProductQuantity("A"), 7);
        EXPECT_EQ(pSource->GetDestination(), c.pszDestination);
        EXPECT_EQ(pSource->GetKubun(1), c.pszCode);
        DeleteObListObjects(pickings);
        DeleteObListObjects(returns);
        m_pWorker->ReleaseCarriedLoad(pCarried);
    }
}

// A carton that no missing row uses up ends the pass with nothing handed over: it and the
// cartons taken before it go back where they lay (the rows they shortened stay shortened).
TEST_F(PackRulesTest, ACartonNotCountedOffPutsBackWhatWasTakenAndHandsNothingOver)
{
    for (const char* pszMode : {"ORICON_AND_BARA", "ORICON_AND_BARA_INTO_ITEM_ORICON"})
    {
        SCOPED_TRACE(pszMode);
        Missing({{"A", 5}});
        auto* pPallet = Carrier<CGLPalletOfBara>({});
        // Points at whatever the cartons lie in: the pallet itself, or the container on it. The
        // checks below can then ask one place whether they came back.
        CGLPalletOfBara* pHolder = pPallet;
        if (std::string(pszMode) == "ORICON_AND_BARA")
            for (const auto& [pszProduct, n] : {std::pair{"A", 3}, std::pair{"C", 1}})
                pPallet->AddBox(Carton(pszProduct, n));
        else
        {
            pHolder = Carrier<CGLOricon>({{"A", 3}, {"C", 1}});
            ASSERT_EQ(pPallet->AddBox(pHolder), 1);
        }
        // Zero is neither handover mode, so finding it unchanged shows that TakeCarrier was not
        // called.
        m_pWorker->m_nCarrierMode = 0;
        CMissingPackRule rule;
        rule.Init(&m_doc, m_pWorker);
        EXPECT_EQ(rule.Run(pszMode, pPallet, m_columns), 0);
        EXPECT_EQ(pHolder->GetProductQuantity("A"), 3);
        EXPECT_EQ(pHolder->GetProductQuantity("C"), 1);
        EXPECT_EQ(m_pWorker->m_nCarrierMode, 0);
        EXPECT_NE(pPallet->GetParentDevice(), m_pWorker);
        // A 3 was counted off before C found no row, so 5 - 3 = 2 remains even though the carton
        // went back.
        EXPECT_EQ(Rows(), std::vector<std::string>{"A:2"});
        EXPECT_TRUE(m_pWorker->m_States.empty());
    }
}

// A single carton in hand is counted off and taken in every served mode; in any other mode
// nothing is counted and the worker does not take it.
TEST_F(PackRulesTest, ASingleCartonIsCountedOffAndTakenInEachServedMode)
{
    struct SCase
    {
        const char* pszMode;
        int nAnswer;
        std::vector<std::string> left;
        std::vector<int> states;
    };
    const SCase aCases[] = {
        {"BARA", 1, {}, {1, 0}},
        {"ORICON_AND_BARA", 1, {}, {1, 0}},
        {"ORICON_AND_BARA_INTO_ITEM_ORICON", 1, {}, {1, 0}},
        {"ORICON_AND_BARA_INTO_PALLET", 0, {"A:3"}, {}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszMode);
        Missing({{"A", 3}});
        // One worker serves all the cases, so state calls from the case before must be dropped.
        m_pWorker->m_States.clear();
        CGLBoxOfCarton* pCarton = Carton("A", 3);
        CMissingPackRule rule;
        rule.Init(&m_doc, m_pWorker);
        EXPECT_EQ(rule.Run(c.pszMode, pCarton, m_columns), c.nAnswer);
        const CElementList& held = m_pWorker->GetWorkList();
        // The expected answer doubles as the expected count: 1 when the worker took this carton, 0
        // when it did not. Cartons from earlier cases are still held, so the list size would not
        // tell.
        EXPECT_EQ(std::count(held.begin(), held.end(), pCarton), c.nAnswer);
        EXPECT_EQ(Rows(), c.left);
        EXPECT_EQ(m_pWorker->m_States, c.states);
    }
}
