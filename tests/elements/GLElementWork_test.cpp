// Load hand-over, step marks, work lists, removal clean-up and access points of the element base.
#include "elements/GLElement.h"
#include "tests/support/TestDocServices.h"
#include "tests/support/TestElements.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Counts the step calls it gets and takes forwarded steps when told to.
class CStepCounter : public CGLElement
{
public:
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override
    {
        ++m_nSteps;
        m_pLastOrigin = pOrigin;
        return CGLElement::TransferStep(fDt, nFlag, pOrigin);
    }
    void PrepareTransfer() override { ++m_nPrepared; }
    int CanAcceptTransfer() override { return m_bAccept; }

    int m_nSteps = 0;
    int m_nPrepared = 0;
    int m_bAccept = 1;
    CGLElement* m_pLastOrigin = nullptr;
};

// A load that can stand for several boxes.
class CTestLoad : public CGLElement
{
public:
    bool IsDummy() override { return m_bDummy; }
    std::string GetShiwakeCode() override { return m_strSortCode; }
    bool m_bDummy = false;
    std::string m_strSortCode;
};

// A line element that advances the loads it holds once per sub-step and hands them over to
// its next element: the step mark keeps a handed-over load from moving twice.
class CLine : public CGLElement
{
public:
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override
    {
        if (!CGLElement::TransferStep(fDt, nFlag, pOrigin))
            return 0;
        const int nParity = m_pDocument->GetStepParity();
        for (CGLElement* pLoad : CElementList(m_WorkList))
        {
            if (pLoad->GetStepMark() != nParity)
                continue; // already moved in this sub-step
            pLoad->SetPositionX(pLoad->GetPositionX() + 1.0f);
            pLoad->MarkStepDone();
            if (m_pNextDevice)
            {
                m_WorkList.erase(std::find(m_WorkList.begin(), m_WorkList.end(), pLoad));
                m_pNextDevice->m_WorkList.push_back(pLoad);
            }
        }
        return 1;
    }
};
} // namespace

TEST(CGLElementHandOver, TransferStepRunsOnlyWhenPowered)
{
    CStepCounter e;
    EXPECT_EQ(e.TransferStep(0.1f, 0, nullptr), 1);
    EXPECT_EQ(e.m_nPrepared, 1);
    e.SetPowerValue(0);
    EXPECT_TRUE(e.IsPowerOff());
    EXPECT_EQ(e.TransferStep(0.1f, 0, nullptr), 0);
    EXPECT_EQ(e.m_nPrepared, 1); // a switched-off element does nothing
}

TEST(CGLElementHandOver, ForwardToNextStepsOnlyAWillingPoweredNextThatIsNotTheOrigin)
{
    struct
    {
        const char* pszName;
        bool bNull;   // next is null
        bool bOrigin; // origin set (the document's own call has none)
        bool bNextIsOrigin;
        int bPower;
        int bAccept;
        int nSteps;
    } const aCases[] = {
        {"forwards", false, true, false, 1, 1, 1},
        {"document's call", false, false, false, 1, 1, 0},
        {"next is origin", false, true, true, 1, 1, 0},
        {"next off", false, true, false, 0, 1, 0},
        {"next refuses", false, true, false, 1, 0, 0},
        {"no next", true, true, false, 1, 1, 0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CPlainElement self, origin;
        CStepCounter next;
        next.SetPowerValue(c.bPower);
        next.m_bAccept = c.bAccept;
        CGLElement* pOrigin = nullptr;
        if (c.bNextIsOrigin)
            pOrigin = &next;
        else if (c.bOrigin)
            pOrigin = &origin;
        self.ForwardToNext(0.1f, 0, c.bNull ? nullptr : &next, pOrigin);
        EXPECT_EQ(next.m_nSteps, c.nSteps);
        if (c.nSteps)
        {
            EXPECT_EQ(next.m_pLastOrigin, pOrigin);
        }
    }
    // A ring of willing elements does not step forever: the step comes back to its origin.
    CStepCounter a, b;
    a.SetNextDevice(&b);
    b.SetNextDevice(&a);
    a.TransferStep(0.1f, 0, &a);
    EXPECT_EQ(a.m_nSteps, 1);
    EXPECT_EQ(b.m_nSteps, 1);
}

TEST(CGLElementHandOver, StepMarkLetsALoadMoveOncePerSubStep)
{
    CTestDocServices doc;
    CLine first, second;
    CTestLoad load;
    for (CGLElement* p : {static_cast<CGLElement*>(&first), static_cast<CGLElement*>(&second),
                          static_cast<CGLElement*>(&load)})
        p->SetDocument(&doc);
    first.SetNextDevice(&second);
    first.m_WorkList.push_back(&load);
    EXPECT_EQ(load.ResetStepMark(), 0);

    // Sub-step 1: the first line moves the load over; the second skips it.
    first.TransferStep(0.1f, 0, nullptr);
    second.TransferStep(0.1f, 0, nullptr);
    EXPECT_FLOAT_EQ(load.GetPositionX(), 1.0f);
    ASSERT_EQ(second.m_WorkList.size(), 1u);
    EXPECT_EQ(load.GetStepMark(), 1);

    // The document toggles its parity: the load is free to move again, once.
    doc.m_nStepParity = 1;
    second.TransferStep(0.1f, 0, nullptr);
    second.TransferStep(0.1f, 0, nullptr);
    EXPECT_FLOAT_EQ(load.GetPositionX(), 2.0f);
    EXPECT_EQ(load.GetStepMark(), 0);

    // Without a document the mark stays as it is.
    CTestLoad loose;
    loose.m_nStepMark = 1;
    loose.MarkStepDone();
    EXPECT_EQ(loose.GetStepMark(), 1);
    EXPECT_EQ(loose.ResetStepMark(), 0);
}

TEST(CGLElementWorkLists, CountsCollectsAndFindsLoads)
{
    CPlainElement e;
    CTestLoad a, b, dummy, c;
    a.m_strBarCode = "A";
    a.m_nId = 7;
    b.m_strBarCode = "B";
    b.m_nId = 7;
    dummy.m_bDummy = true;
    c.m_nId = 9;
    e.m_WorkList = {&a, &dummy, &b};
    e.m_WorkList2 = {&c};

    EXPECT_EQ(e.GetWorkCount(), 3); // the dummy counts for nothing
    CElementList out{&c};
    EXPECT_TRUE(e.CollectWorks(out, 1));
    EXPECT_EQ(out, (CElementList{&a, &b}));
    EXPECT_TRUE(e.CollectWorks(out, 2));
    EXPECT_EQ(out, (CElementList{&c}));
    EXPECT_FALSE(e.CollectWorks(out, 3));
    EXPECT_TRUE(out.empty());

    EXPECT_EQ(e.FindWorkByNumber(7), &b); // searched from the tail
    EXPECT_EQ(e.FindWorkByNumber(9), &c);
    EXPECT_EQ(e.FindWorkByNumber(5), nullptr);
    EXPECT_EQ(e.FindWork(0, "none", 1, 0), &e); // depth 0 is the element itself
    EXPECT_EQ(e.FindWork(1, "B", 0, 0), &b);

    // By name from the tail; flagged from the head of the first list, then the second; by
    // barcode in the second list only when asked for list 2.
    a.m_strName = b.m_strName = "SAME";
    EXPECT_EQ(e.FindWorkByName("SAME"), &b);
    EXPECT_EQ(e.FindWorkByName("SAM"), nullptr);
    EXPECT_EQ(e.FindFlaggedWork(), nullptr);
    c.SetLinkWord(1);
    EXPECT_EQ(e.FindFlaggedWork(), &c);
    b.SetLinkWord(1);
    EXPECT_EQ(e.FindFlaggedWork(), &b);
    c.m_strBarCode = "C";
    EXPECT_EQ(e.FindLocationByBarCode("C", 1), nullptr);
    EXPECT_EQ(e.FindLocationByBarCode("C", 0), nullptr); // any value but 2 is the first list
    EXPECT_EQ(e.FindLocationByBarCode("C", 2), &c);
    EXPECT_EQ(e.FindLocationByBarCode("", 1), &a);

    CGLElement* pFound = nullptr;
    EXPECT_EQ(e.FindWorkByBarCode(&pFound, ""), 1); // empty code: the first load, removed
    EXPECT_EQ(pFound, &a);
    EXPECT_EQ(e.m_WorkList, (CElementList{&dummy, &b}));
    EXPECT_EQ(e.FindWorkByBarCode(&pFound, "X"), 0);
    EXPECT_EQ(e.PopLastWork(), &b);
    EXPECT_EQ(e.m_WorkList, (CElementList{&dummy}));
    EXPECT_EQ(e.PopLastWork(), &dummy);
    EXPECT_EQ(e.PopLastWork(), nullptr);
}

TEST(CGLElementWorkLists, FindWorkAtXIncludesBothEndsOfALoad)
{
    CPlainElement e;
    CTestLoad a;
    a.SetLength(1.0f);
    a.SetPositionX(5.0f);
    e.m_WorkList = {&a};
    EXPECT_EQ(e.FindWorkAtX(4.5), &a);
    EXPECT_EQ(e.FindWorkAtX(5.5), &a);
    EXPECT_EQ(e.FindWorkAtX(5.6), nullptr);
}

TEST(CGLElementWorkLists, FindWorkSearchesNestedLoadsAndRemovesOnRequest)
{
    CPlainElement e;
    CTestLoad pallet, box1, box2;
    box1.m_strSortCode = "S1";
    box2.m_strSortCode = "S2";
    pallet.m_WorkList = {&box1, &box2};
    e.m_WorkList = {&pallet};
    EXPECT_EQ(e.FindWork(2, "S2", 0, 1), &box2);
    EXPECT_EQ(pallet.m_WorkList.size(), 2u);
    EXPECT_EQ(e.FindWork(2, "S2", 0x100, 1), &box2); // only the low byte of remove counts
    EXPECT_EQ(pallet.m_WorkList.size(), 2u);
    EXPECT_EQ(e.FindWork(2, "S2", 0x101, 1), &box2);
    EXPECT_EQ(pallet.m_WorkList, (CElementList{&box1}));
    EXPECT_EQ(e.FindWork(2, "S2", 1, 1), nullptr);
}

TEST(CGLElementRemoval, DeletedElementLeavesNoPointerBehind)
{
    CTestDocServices doc;
    CPlainElement e, gone, other;
    e.SetDocument(&doc);
    e.m_WorkList = {&gone, &other};
    e.m_WorkList2 = {&gone};
    e.SetAttachedTo(&gone);
    e.SetAttached(1);
    e.SetMaxOfAccess(1);
    int full = 0, busy = 0;
    // "P": gone holds, other waits. "Q": other holds, gone waits. "R": only gone holds.
    ASSERT_EQ(e.RequestAccess(&gone, "P", &full, &busy, 1), 1);
    ASSERT_EQ(e.RequestAccess(&other, "P", &full, &busy, 1), 0);
    ASSERT_EQ(e.RequestAccess(&other, "Q", &full, &busy, 1), 1);
    ASSERT_EQ(e.RequestAccess(&gone, "Q", &full, &busy, 1), 0);
    ASSERT_EQ(e.RequestAccess(&gone, "R", &full, &busy, 1), 1);

    e.OnElementDeleted(&gone);

    EXPECT_EQ(e.m_WorkList, (CElementList{&other}));
    EXPECT_TRUE(e.m_WorkList2.empty());
    EXPECT_EQ(e.GetAttachedTo(), nullptr);
    EXPECT_EQ(e.IsAttached(), 0);
    EXPECT_EQ(e.GetAccessEntryCount(), 2); // "R" had only gone and is gone with it
    for (const char* pszKey : {"P", "Q"})
    {
        SCOPED_TRACE(pszKey);
        const CAccessEntry* pEntry = e.FindAccessEntry(pszKey);
        ASSERT_NE(pEntry, nullptr);
        for (const CGLElement* p : pEntry->m_Holders)
            EXPECT_NE(p, &gone);
        for (const CGLElement* p : pEntry->m_Waiters)
            EXPECT_NE(p, &gone);
        EXPECT_EQ(pEntry->m_Holders.size(), pEntry->m_HolderPriorities.size());
        EXPECT_EQ(pEntry->m_Waiters.size(), pEntry->m_WaiterPriorities.size());
        EXPECT_EQ(pEntry->m_nHolders, static_cast<int>(pEntry->m_Holders.size()));
    }
    EXPECT_EQ(e.FindAccessEntry("R"), nullptr);
    // The waiter of "P" now gets the point.
    EXPECT_EQ(e.RequestAccess(&other, "P", &full, &busy, 1), 1);
}

namespace
{
// A parent device that notes what it is told to forget.
class CForgettingParent : public CGLElement
{
public:
    void ForgetHeldObject(CGLElement* pObject) override { m_Forgotten.push_back(pObject); }
    CElementList m_Forgotten;
};
} // namespace

// The parent is told to forget a deleted element only while the document reports removals to
// parents and the parent holds something.
TEST(CGLElementRemoval, ParentForgetsTheDeletedElementOnlyWhenReportedAndHolding)
{
    struct
    {
        const char* pszName;
        bool bReport;
        bool bParentHolds;
        bool bForgotten;
    } const aCases[] = {
        {"reported, holding", true, true, true},
        {"not reported", false, true, false},
        {"parent holds nothing", true, false, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CTestDocServices doc;
        doc.m_bReportRemovals = c.bReport;
        CPlainElement e, gone, load;
        CForgettingParent parent;
        e.SetDocument(&doc);
        e.SetParentLink(&parent);
        if (c.bParentHolds)
            parent.m_WorkList.push_back(&load);
        e.OnElementDeleted(&gone);
        EXPECT_EQ(parent.m_Forgotten, c.bForgotten ? CElementList{&gone} : CElementList{});
    }
}

TEST(CGLElementAccess, HigherPriorityIsGrantedAboveTheLimitAndLowerWaits)
{
    CPlainElement point, h5, h3, r4, r2;
    point.SetMaxOfAccess(2);
    int full = 0, busy = 0;
    EXPECT_EQ(point.RequestAccess(&h5, "K", &full, &busy, 5), 1);
    EXPECT_EQ(full, 0);
    EXPECT_EQ(point.RequestAccess(&h3, "K", &full, &busy, 3), 1);
    EXPECT_EQ(full, 1);
    EXPECT_EQ(busy, 1);

    EXPECT_EQ(point.RequestAccess(&r4, "K", &full, &busy, 4), 1);
    const CAccessEntry* pEntry = point.FindAccessEntry("K");
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pEntry->m_Holders, (CElementList{&h5, &r4, &h3}));
    EXPECT_EQ(pEntry->m_HolderPriorities, (std::vector<int>{5, 4, 3}));
    EXPECT_EQ(pEntry->m_nHolders, 3);
    EXPECT_EQ(full, 1);

    EXPECT_EQ(point.RequestAccess(&r2, "K", &full, &busy, 2), 0);
    EXPECT_EQ(full, 1);
    EXPECT_EQ(pEntry->m_Waiters, (CElementList{&r2}));

    // A waiter that gives up leaves the queue and the holders as they were.
    point.ReleaseAccess(&r2, "K", &full, &busy);
    EXPECT_TRUE(pEntry->m_Waiters.empty());
    EXPECT_EQ(pEntry->m_nHolders, 3);
}

TEST(CGLElementAccess, EqualWaitersAreServedInTheOrderTheyAsked)
{
    CPlainElement point, holder, w1, w2, w3;
    point.SetMaxOfAccess(1);
    int full = 0, busy = 0;
    ASSERT_EQ(point.RequestAccess(&holder, "K", &full, &busy, 1), 1);
    EXPECT_EQ(point.RequestAccess(&w1, "K", &full, &busy, 1), 0);
    EXPECT_EQ(point.RequestAccess(&w2, "K", &full, &busy, 1), 0);
    EXPECT_EQ(point.RequestAccess(&w3, "K", &full, &busy, 3), 0); // higher goes first
    const CAccessEntry* pEntry = point.FindAccessEntry("K");
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pEntry->m_Waiters, (CElementList{&w3, &w1, &w2}));
    // Waiters ask again every sub-step; asking again keeps their place and adds no copy.
    EXPECT_EQ(point.RequestAccess(&w1, "K", &full, &busy, 1), 0);
    EXPECT_EQ(point.RequestAccess(&w2, "K", &full, &busy, 1), 0);
    EXPECT_EQ(pEntry->m_Waiters, (CElementList{&w3, &w1, &w2}));
    EXPECT_EQ(pEntry->m_WaiterPriorities, (std::vector<int>{3, 1, 1}));

    point.ReleaseAccess(&holder, "K", &full, &busy);
    // Only the first waiter may take the point; the others stay queued behind it.
    EXPECT_EQ(point.RequestAccess(&w1, "K", &full, &busy, 1), 0);
    EXPECT_EQ(point.RequestAccess(&w3, "K", &full, &busy, 3), 1);
    pEntry = point.FindAccessEntry("K");
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pEntry->m_Waiters, (CElementList{&w1, &w2}));
}

TEST(CGLElementAccess, LimitsByKeyAndUnlimitedPointsRecordNothing)
{
    CPlainElement point, a, b;
    int full = 7, busy = 7;
    // MaxOfAccess 0: every request is granted and nothing is recorded.
    EXPECT_EQ(point.RequestAccess(&a, "K", &full, &busy, 1), 1);
    EXPECT_EQ(point.RequestAccess(&b, "K", &full, &busy, 1), 1);
    EXPECT_EQ(full, 0);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(point.GetAccessEntryCount(), 0);

    // An input or output end takes one requester whatever MaxOfAccess says.
    point.SetMaxOfAccess(3);
    EXPECT_EQ(point.GetAccessLimit("INPUT|1", &a), 1);
    EXPECT_EQ(point.GetAccessLimit("OUTPUT|x", &a), 1);
    EXPECT_EQ(point.GetAccessLimit("OTHER", &a), 3);
    EXPECT_EQ(point.RequestAccess(&a, "INPUT|1", &full, &busy, 1), 1);
    EXPECT_EQ(point.RequestAccess(&b, "INPUT|1", &full, &busy, 1), 0);
    EXPECT_EQ(point.RequestAccess(&b, "INPUT|1", &full, &busy, 1),
              0); // first waiter, point still full
    point.ReleaseAccess(&a, "INPUT|1", &full, &busy);
    EXPECT_EQ(point.RequestAccess(&b, "INPUT|1", &full, &busy, 1), 1);
    point.ReleaseAccess(&b, "INPUT|1", &full, &busy);
    EXPECT_EQ(point.GetAccessEntryCount(), 0); // the last holder leaves, nobody waits
}

// An exclusive point without a limit: non-exclusive requesters share it, an exclusive one holds it
// alone, and a requester of higher priority than a holder is put before it whatever it needs.
TEST(CGLElementAccess, ExclusivePointIsSharedOnlyByRequestersThatNeedNoExclusiveAccess)
{
    // The base's queueing rule alone: a fork-limited rack answers so (the workers' aisle test
    // walks through one), here the point says so itself.
    struct CExclusivePoint : CPlainElement
    {
        int IsExclusiveAccessPoint() override { return 1; }
    };
    CExclusivePoint point; // MaxOfAccess 0
    // Workers as requesters: a walking figure (Form 0) needs no exclusive access, any other
    // form does.
    CGLInstructionListMan a, b, c, d;
    for (auto [pMan, nForm] : {std::pair{&a, 1}, {&b, 0}, {&c, 0}, {&d, 1}})
        pMan->SetForm(nForm);
    ASSERT_EQ(a.NeedsExclusiveAccess(), 1);
    ASSERT_EQ(b.NeedsExclusiveAccess(), 0);
    struct
    {
        const char* pszStep;
        CGLInstructionListMan* pRequester;
        bool bRelease;
        int nPriority;
        int nAnswer, nFull, nBusy; // answer -1: a release
        CElementList holders, waiters;
    } const aSteps[] = {
        {"exclusive a takes it", &a, false, 1, 1, 1, 1, {&a}, {}},
        {"b waits behind a", &b, false, 1, 0, 1, 1, {&a}, {&b}},
        {"c queues after b", &c, false, 1, 0, 1, 1, {&a}, {&b, &c}},
        {"a leaves, the waiters stay", &a, true, 0, -1, 0, 0, {}, {&b, &c}},
        {"b, the first waiter, takes it", &b, false, 1, 1, 0, 1, {&b}, {&c}},
        {"c shares it with b", &c, false, 1, 1, 0, 1, {&b, &c}, {}},
        {"exclusive a of equal priority waits", &a, false, 1, 0, 1, 1, {&b, &c}, {&a}},
        {"a gives up waiting", &a, true, 0, -1, 0, 0, {&b, &c}, {}},
        {"exclusive d of higher priority goes first", &d, false, 5, 1, 1, 1, {&d, &b, &c}, {}},
        {"d leaves", &d, true, 0, -1, 0, 1, {&b, &c}, {}},
    };
    for (const auto& s : aSteps)
    {
        SCOPED_TRACE(s.pszStep);
        int full = 7, busy = 7;
        if (s.bRelease)
            point.ReleaseAccess(s.pRequester, "K", &full, &busy);
        else
            EXPECT_EQ(point.RequestAccess(s.pRequester, "K", &full, &busy, s.nPriority), s.nAnswer);
        EXPECT_EQ(full, s.nFull);
        EXPECT_EQ(busy, s.nBusy);
        const CAccessEntry* pEntry = point.FindAccessEntry("K");
        ASSERT_NE(pEntry, nullptr);
        EXPECT_EQ(pEntry->m_Holders, s.holders);
        EXPECT_EQ(pEntry->m_Waiters, s.waiters);
        EXPECT_EQ(pEntry->m_nHolders, static_cast<int>(s.holders.size()));
        EXPECT_EQ(pEntry->m_HolderPriorities.size(), s.holders.size());
        EXPECT_EQ(pEntry->m_WaiterPriorities.size(), s.waiters.size());
    }
}
