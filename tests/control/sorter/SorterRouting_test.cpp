#include "tests/control/sorter/SorterTestKit.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
struct SRouted
{
    SRouted(const std::string& strMode)
    {
        s.ctrl.m_strRouteMode = strMode;
        s.ctrl.m_pNextDevice = &next;
    }
    SSorter s;
    CSorterNext next;
};
} // namespace

// Which sorter row a product takes: the best priority first, or the smallest counter first.
TEST(SorterRouting, ChoosesTheSorterRowByTheMode)
{
    struct SCase
    {
        const char* pszMode;
        int nCounter5, nCounter1; // counters of the rows of chute 05 (priority 3) and 01 (1)
        const char* pszChute;
    };
    const SCase cases[] = {
        {"", 0, 1, "01"},  // the better priority, whatever the counters
        {"2", 0, 1, "05"}, // the smaller counter, whatever the priorities
        {"2", 1, 1, "01"}, // equal counters: the better priority
    };
    for (const SCase& c : cases)
    {
        SRouted r(c.pszMode);
        r.s.Chute("1,05,K5,3");
        r.s.Chute("1,01,K1,1");
        r.s.Sorter("1,ID,0,3,A,K5,4,1,1");
        r.s.Sorter("1,ID,0,3,A,K1,4,1,1");
        r.s.ctrl.m_SorterRows[0]->SetIntParam("Counter", c.nCounter5);
        r.s.ctrl.m_SorterRows[1]->SetIntParam("Counter", c.nCounter1);
        std::unique_ptr<CGLBoxOfCarton> pCarton(NewCarton("A"));
        EXPECT_EQ(r.s.ctrl.AddBox(pCarton.get()), 1);
        EXPECT_EQ(pCarton->GetDestination(), c.pszChute) << c.pszMode << c.nCounter5;
    }
}

TEST(SorterRouting, EqualPrioritiesTakeTheFirstRowAndMatomeCountMustMatch)
{
    SRouted r("");
    r.s.Chute("1,05,K5,1");
    r.s.Chute("1,06,K6,1");
    r.s.Sorter("1,ID,0,3,A,K5,4,1,6");
    r.s.Sorter("1,ID,0,3,A,K6,4,1,1");
    r.s.Sorter("1,ID,0,3,A,K5,4,1,1");
    std::unique_ptr<CGLBoxOfCarton> pCarton(NewCarton("A"));
    r.s.ctrl.AddBox(pCarton.get());
    EXPECT_EQ(pCarton->GetDestination(), "06");
    EXPECT_EQ(r.s.ctrl.GetSorterRows()[0]->GetIntParam("Counter"), 0); // MatomeCount 6
    std::unique_ptr<CGLBoxOfCarton> pUnknown(NewCarton("Z", "LOST"));
    pUnknown->SetDestination("KEEP");
    EXPECT_EQ(r.s.ctrl.AddBox(pUnknown.get()), 1);
    EXPECT_EQ(pUnknown->GetDestination(), "KEEP");
    EXPECT_TRUE(r.s.Traced(" Unknown LOST."));
}

// A container of 5 pieces into a box of 4 that holds 2: both modes mark the line; only
// counter-first carries the excess into the chute's next box.
TEST(SorterRouting, FillsBoxesAndCarriesTheExcessInCounterFirstMode)
{
    for (const char* pszMode : {"", "2"})
    {
        SRouted r(pszMode);
        r.s.Chute("1,05,K1,1");
        r.s.Sorter("1,ID,0,3,A,K1,20,9,5");
        r.s.Box("1,B1,05,K1,1,4,3");
        r.s.Box("1,B2,05,K1,1,4");
        r.s.ctrl.m_BatchRows[0]->SetIntParam("Counter", 2);
        std::unique_ptr<CGLOricon> pBox(NewContainer("A", 5));
        EXPECT_EQ(r.s.ctrl.AddBox(pBox.get()), 1);
        EXPECT_EQ(r.s.ctrl.GetBatchRows()[0]->GetIntParam("Counter"), 7);
        EXPECT_EQ(r.s.ctrl.GetBatchRows()[1]->GetIntParam("Counter"), *pszMode ? 3 : 0);
        EXPECT_EQ(pBox->IsLoadMark2(), 1) << pszMode;
        EXPECT_EQ(pBox->IsLoadMark1(), 0);
        EXPECT_EQ(pBox->GetDestination(), "05");
        EXPECT_EQ(pBox->GetShiwakeCode(), "K1");
        EXPECT_EQ(pBox->GetRecordID(), "B1");
        EXPECT_EQ(pBox->GetKubun(2), "9");
        EXPECT_EQ(pBox->GetAttributeText(2), "3");
    }
}

// The last open box of a chute (priority-first) or the last open row of a sorting class
// (counter-first) gives both marks; loads of other kinds pass unmarked.
TEST(SorterRouting, MarksTheGroupCompleteAndPassesOtherLoadsUnmarked)
{
    for (const char* pszMode : {"", "2"})
    {
        SRouted r(pszMode);
        r.s.Chute("1,05,K1,1");
        r.s.Sorter("1,ID,0,3,A,K1,2,1,1");
        r.s.Box("1,B1,05,K1,1,1");
        r.s.Box("1,B2,05,K1,1,1");
        std::unique_ptr<CGLBoxOfCarton> p1(NewCarton("A", "C1")), p2(NewCarton("A", "C2"));
        r.s.ctrl.AddBox(p1.get());
        r.s.ctrl.AddBox(p2.get());
        EXPECT_EQ(p1->IsLoadMark2() * 10 + p1->IsLoadMark1(), 10) << pszMode;
        EXPECT_EQ(p2->IsLoadMark2() * 10 + p2->IsLoadMark1(), 11) << pszMode;
        // Counter-first, the load that completes its sorting class names its product in the
        // assignment trace.
        EXPECT_TRUE(r.s.Traced(" Assign ID C1.")) << pszMode;
        EXPECT_TRUE(r.s.Traced(*pszMode ? " Assign ID C2 (A)." : " Assign ID C2.")) << pszMode;
        CGLElement other;
        other.m_fLength = 0.4f;
        EXPECT_EQ(r.s.ctrl.AddBox(&other), 1);
        EXPECT_EQ(other.IsLoadMark1() + other.IsLoadMark2(), 0);
        EXPECT_EQ(r.next.m_Taken.size(), 3u);
    }
}

// A refused hand-over takes back what its routing counted, the carry included; the next offer
// counts the load once.
TEST(SorterRouting, ARefusedHandOverCountsNothing)
{
    SRouted r("2");
    r.s.Chute("1,05,K1,1");
    r.s.Sorter("1,ID,0,3,A,K1,20,9,5");
    r.s.Box("1,B1,05,K1,1,4");
    r.s.Box("1,B2,05,K1,1,4");
    r.s.ctrl.m_BatchRows[0]->SetIntParam("Counter", 2);
    std::unique_ptr<CGLOricon> pBox(NewContainer("A", 5));
    r.next.m_bAccept = false;
    EXPECT_EQ(r.s.ctrl.AddBox(pBox.get()), 0);
    EXPECT_EQ(r.s.ctrl.GetSorterRows()[0]->GetIntParam("Counter"), 0);
    EXPECT_EQ(r.s.ctrl.GetBatchRows()[0]->GetIntParam("Counter"), 2);
    EXPECT_EQ(r.s.ctrl.GetBatchRows()[1]->GetIntParam("Counter"), 0);
    r.next.m_bAccept = true;
    r.next.m_fRoom = 0.2f; // half the load does not fit
    EXPECT_EQ(r.s.ctrl.AddBox(pBox.get()), 0);
    r.next.m_fRoom = 10.0f;
    EXPECT_EQ(r.s.ctrl.AddBox(pBox.get()), 1);
    EXPECT_EQ(r.s.ctrl.GetSorterRows()[0]->GetIntParam("Counter"), 5);
    EXPECT_EQ(r.s.ctrl.GetBatchRows()[1]->GetIntParam("Counter"), 3);
}

// Loads passed count in an order's progress only in the second phase.
TEST(SorterRouting, CountsProgressOnlyInTheSecondPhase)
{
    SRouted r("");
    r.s.ctrl.m_strBatchNo = "9";
    r.s.ctrl.m_Progress["9"] = {2, 0, 0};
    CGLElement load;
    for (int nState : {2, 3, 3})
    {
        r.s.ctrl.m_nState = nState;
        r.s.ctrl.AddBox(&load);
    }
    EXPECT_EQ(r.s.ctrl.m_Progress["9"][1], 2u);
    EXPECT_EQ(r.s.ctrl.m_Progress["9"][2], 2u);
}

// A worker's held loads are routed in list order, without room check or hand-over.
TEST(SorterRouting, RoutesHeldLoadsWithoutHandingThemOver)
{
    SRouted r("");
    r.s.Chute("1,05,K1,1");
    r.s.Sorter("1,ID,0,3,A,K1,2,1,1");
    r.s.Box("1,B1,05,K1,1,2");
    r.next.m_fRoom = 0.0f;
    std::unique_ptr<CGLBoxOfCarton> p1(NewCarton("A")), p2(NewCarton("A"));
    r.s.ctrl.RouteHeldLoads({p1.get(), p2.get()});
    EXPECT_EQ(p1->GetDestination() + p2->GetDestination(), "0505");
    EXPECT_EQ(p2->IsLoadMark2(), 1);
    EXPECT_TRUE(r.next.m_Taken.empty());
}

// A chute whose boxes are all full still takes the load, without the line-complete mark:
// priority-first empties the box texts and closes the group, counter-first writes the texts of
// the chute's last box and leaves the group open while its sorting class has pieces to sort.
TEST(SorterRouting, AChuteWithEveryBoxFullTakesTheLoadWithoutALineMark)
{
    struct SCase
    {
        const char* pszMode;
        const char *pszId, *pszRoute, *pszClass, *pszSagyo;
        int nGroup;
    };
    for (const SCase& c : {SCase{"", "", "", "", "", 1}, SCase{"2", "B2", "R2", "K1", "4", 0}})
    {
        SCOPED_TRACE(c.pszMode);
        SRouted r(c.pszMode);
        r.s.Chute("1,05,K1,1");
        r.s.Sorter("1,ID,0,3,A,K1,20,9,1");
        r.s.Box("1,B1,05,K1,1,2,3");
        r.s.Box("1,B2,05,K1,1,2,4");
        for (std::size_t i = 0; i < 2; ++i)
        {
            r.s.ctrl.m_BatchRows[i]->SetIntParam("Counter", 2);
            r.s.ctrl.m_BatchRows[i]->SetStringParam("Route", i == 0 ? "R1" : "R2");
        }
        std::unique_ptr<CGLBoxOfCarton> pCarton(NewCarton("A"));
        pCarton->SetRecordID("OLD");
        pCarton->SetRoute("OLD");
        pCarton->SetShiwakeCode("OLD");
        pCarton->SetLoadMark2(1);
        EXPECT_EQ(r.s.ctrl.AddBox(pCarton.get()), 1);
        EXPECT_EQ(pCarton->GetDestination(), "05");
        EXPECT_EQ(pCarton->IsLoadMark2(), 0);
        EXPECT_EQ(pCarton->IsLoadMark1(), c.nGroup);
        EXPECT_EQ(pCarton->GetRecordID(), c.pszId);
        EXPECT_EQ(pCarton->GetRoute(), c.pszRoute);
        EXPECT_EQ(pCarton->GetShiwakeCode(), c.pszClass);
        EXPECT_EQ(pCarton->GetAttributeText(2), c.pszSagyo);
        EXPECT_EQ(pCarton->GetPackKubun(), "9");
        EXPECT_EQ(r.s.ctrl.GetSorterRows()[0]->GetIntParam("Counter"), 1);
        EXPECT_EQ(r.s.ctrl.GetBatchRows()[1]->GetIntParam("Counter"), 2) << "no box counts it";
    }
}

// A load finds no open sorter row when its product, its pieces or an open counter do not match,
// and priority-first also when the best priority is 9999 or more: it gets the warning trace and
// passes on as it came. Counter-first starts from a counter of 9999, so it takes that row. A
// container without products is not routed at all.
TEST(SorterRouting, ALoadWithoutAnOpenSorterRowPassesOnUnchanged)
{
    struct SCase
    {
        const char* pszMode;
        const char* pszSorter; // the one sorter line
        int nCounter;          // its counter before the load
        int nPieces;           // 0: a carton of product A; else a container of that many of A
        bool bRouted;
    };
    const SCase cases[] = {
        {"", "1,ID,0,3,A,K1,4,1,1", 0, 0, true},  // priority 9998
        {"", "1,ID,0,3,A,K2,4,1,1", 0, 0, false}, // priority 9999
        {"", "1,ID,0,3,A,K3,4,1,1", 0, 0, false}, // priority 10000
        {"2", "1,ID,0,3,A,K2,4,1,1", 0, 0, true}, // counter 0 is below 9999
        {"", "1,ID,0,3,B,K1,4,1,1", 0, 0, false}, // another product
        {"", "1,ID,0,3,A,K1,4,1,1", 4, 0, false}, // its pieces all sorted
        {"2", "1,ID,0,3,A,K1,4,1,1", 4, 0, false},
        {"", "1,ID,0,3,A,K1,9,1,1", 0, 2, false}, // a container of 2 on a row of loads of 1
        {"2", "1,ID,0,3,A,K1,9,1,2", 0, 2, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.pszMode) + "|" + c.pszSorter + "|" + std::to_string(c.nPieces));
        SRouted r(c.pszMode);
        r.s.Chute("1,05,K1,9998");
        r.s.Chute("1,06,K2,9999");
        r.s.Chute("1,07,K3,10000");
        r.s.Box("1,B5,05,K1,1,9");
        r.s.Box("1,B6,06,K2,1,9");
        r.s.Box("1,B7,07,K3,1,9");
        r.s.Sorter(c.pszSorter);
        r.s.ctrl.m_SorterRows[0]->SetIntParam("Counter", c.nCounter);
        std::unique_ptr<CBASEWork> pLoad;
        if (c.nPieces == 0)
            pLoad.reset(NewCarton("A", "L"));
        else
        {
            pLoad.reset(NewContainer("A", c.nPieces));
            pLoad->m_strName = "L";
        }
        pLoad->SetDestination("KEEP");
        EXPECT_EQ(r.s.ctrl.AddBox(pLoad.get()), 1);
        EXPECT_EQ(pLoad->GetDestination() != "KEEP", c.bRouted);
        EXPECT_EQ(r.s.ctrl.GetSorterRows()[0]->GetIntParam("Counter"),
                  c.nCounter + (c.bRouted ? (c.nPieces == 0 ? 1 : c.nPieces) : 0));
        ASSERT_EQ(r.s.doc.m_Trace.size(), 1u);
        const auto& t = r.s.doc.m_Trace[0];
        EXPECT_EQ(t.m_strText, c.bRouted ? " Assign ID L." : " Unknown L.");
        EXPECT_EQ(t.m_nSeverity, c.bRouted ? 3 : 1);
        EXPECT_EQ(t.m_nKind, 12);
    }

    SRouted r("");
    r.s.Chute("1,05,K1,1");
    r.s.Sorter("1,ID,0,3,A,K1,4,1,0");
    std::unique_ptr<CGLOricon> pEmpty(NewContainer("A", 0));
    pEmpty->SetDestination("KEEP");
    EXPECT_EQ(r.s.ctrl.AddBox(pEmpty.get()), 1);
    EXPECT_EQ(pEmpty->GetDestination(), "KEEP");
    EXPECT_TRUE(r.s.doc.m_Trace.empty());
    EXPECT_EQ(r.next.m_Taken.size(), 1u);
}
