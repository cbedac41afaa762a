#include "../../support/LoadedObjects.h"
#include "../../support/ModelFixtures.h"
#include "../../support/NameLists.h"
#include "../../support/OpenedModel.h"
#include "ConveyerTestKit.h"
#include "control/BranchLogic.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLCrossConveyer.h"
#include "document/UndoCommands.h"
#include "elements/BASEWork.h"
#include "elements/ElementMenu.h"
#include "elements/FlowLinks.h"
#include "elements/SharedFunctions.h"
#include "kernel/PathFinder.h"
#include "platform/Archive.h"
#include "platform/KeyState.h"
#include "platform/Messages.h"
#include "platform/Profile.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A cross conveyor of the defaults (main lane 2.0, branch lane 2.0, width 0.4: every lane 1.0
// long, the square from 0.8 on) whose outlets run to two sinks; a main and a branch-side feeder.
template <class T> struct CCrossModelOf : CConveyerModel
{
    explicit CCrossModelOf(double dt = 0.05) : CConveyerModel(dt)
    {
        m_pCross = Add(new T);
        m_pCross->m_strName = "X";
        m_pCross->SetDocument(&m_doc);
        m_pMain = Add(new CTestSink("MAIN"));
        m_pBranch = Add(new CTestSink("BRANCH"));
        m_pMainFeeder = Add(new CTestSink("MAIN_FEEDER"));
        m_pBranchFeeder = Add(new CTestSink("BRANCH_FEEDER"));
        m_pCross->m_pNextDevice = m_pMain;
        m_pCross->m_pBranchNextDevice = m_pBranch;
        m_pCross->m_pPreviousDevice = m_pMainFeeder;
        m_pCross->AddFeeder(m_pBranchFeeder, 0, 1);
    }
    // Offers a new load as if it came from the feeder.
    CTestLoad* Offer(const std::string& strName, bool bBranchSide, float fLength = 0.4f)
    {
        CTestLoad* p = AddLoad(strName, fLength);
        p->m_pParentDevice = bBranchSide ? m_pBranchFeeder : m_pMainFeeder;
        EXPECT_EQ(m_pCross->AddBox(p), 1) << strName;
        return p;
    }
    CTestLoad* Place(int nLane, const std::string& strName, float x, float fLength = 0.4f)
    {
        CTestLoad* p = AddLoad(strName, fLength);
        p->SetLocalX(x);
        p->m_pParentDevice = m_pCross;
        m_pCross->Lane(nLane).push_back(p);
        return p;
    }
    // The loads in the crossing square: inlet loads with their front past the square's edge,
    // outlet loads whose rear has not left it.
    int LoadsInSquare()
    {
        const float W = m_pCross->m_fWidth;
        int n = 0;
        for (int k = 0; k < 4; ++k)
        {
            const bool bInlet = k == 0 || k == m_pCross->BranchInlet();
            for (CGLElement* p : m_pCross->Lane(k))
            {
                const float fFront = p->GetLocalX() + p->m_fLength / 2.0f;
                const float fRear = p->GetLocalX() - p->m_fLength / 2.0f;
                if (bInlet ? fFront > m_pCross->LaneLength(k) - W / 2.0f : fRear < W / 2.0f)
                    ++n;
            }
        }
        return n;
    }
    // The first branch rule group: loads whose barcode is strBarCode take the branch outlet.
    void BranchBarCode(const std::string& strBarCode)
    {
        auto* pGroup = new CDepalRule;
        pGroup->m_strName = "G";
        pGroup->AddRow(
            {"Rule1", "", LoadResourceString(877), LoadResourceString(12076), strBarCode, "false"});
        m_pCross->BranchLogic().GetRules(1).push_back(pGroup);
        m_pCross->BranchLogic().SetFirstInUse(true);
    }
    T* m_pCross;
    CTestSink* m_pMain;
    CTestSink* m_pBranch;
    CTestSink* m_pMainFeeder;
    CTestSink* m_pBranchFeeder;
};
using CCrossModel = CCrossModelOf<CGLCrossConveyer>;

std::string Names(const CElementList& list)
{
    std::string s;
    for (CGLElement* p : list)
        s += (s.empty() ? "" : ",") + p->m_strName;
    return s;
}
} // namespace

TEST(CGLCrossConveyer, RoomAndAcceptanceByMode)
{
    {
        CCrossModel model;
        CGLCrossConveyer& x = *model.m_pCross;
        x.SetBranchLength(3.0f);
        EXPECT_FLOAT_EQ(x.GetFreeRoom(model.m_pMainFeeder, nullptr), 1.0f);
        EXPECT_FLOAT_EQ(x.GetFreeRoom(model.m_pBranchFeeder, nullptr), 1.5f);
        EXPECT_FLOAT_EQ(x.CrossingStart(0), 0.8f);
        EXPECT_FLOAT_EQ(x.CrossingStart(2), 1.3f);
        model.Place(0, "A", 0.7f); // rear 0.5
        model.Offer("B", false, 0.8f);
        EXPECT_EQ(Names(x.Lane(0)), "A,B");
        CTestLoad* pLong = model.AddLoad("LONG", 3.0f);
        pLong->m_pParentDevice = model.m_pBranchFeeder;
        EXPECT_EQ(x.AddBox(pLong), 0); // half its length is not less than the empty lane
        // A feeder that is both a previous device and a branch feeder feeds the branch inlet.
        x.m_pPreviousDevice2 = model.m_pBranchFeeder;
        x.m_nPriorityInlet = 2;
        model.Offer("C", true);
        EXPECT_EQ(Names(x.Lane(2)), "C");
        EXPECT_EQ(Names(x.GetCrossingQueue()), "C");
        EXPECT_EQ(x.GetTrailingWork(model.m_pMainFeeder), x.Lane(0).back());
        // A limit of three loads over the four lanes.
        x.m_nMaxLoadCount = 3;
        EXPECT_FLOAT_EQ(x.GetFreeRoom(model.m_pBranchFeeder, nullptr), 0.0f);
        CTestLoad* pFourth = model.AddLoad("D");
        EXPECT_EQ(x.AddBox(pFourth), 0);
        EXPECT_EQ(x.GetWorkCount(), 3);
    }
    {
        // One load per inlet: half the lane or nothing, and the square starts earlier.
        CCrossModel model;
        CGLCrossConveyer& x = *model.m_pCross;
        x.m_bOneLoadPerInlet = 1;
        x.RecalculateGeometry();
        EXPECT_FLOAT_EQ(x.CrossingStart(0), 0.4f);
        model.Offer("LONG", false, 3.0f); // any length on an empty lane
        EXPECT_FLOAT_EQ(x.GetFreeRoom(model.m_pMainFeeder, nullptr), 0.0f);
        EXPECT_FLOAT_EQ(x.GetFreeRoom(model.m_pBranchFeeder, nullptr), 1.0f);
    }
}

TEST(CGLCrossConveyer, OneLoadInTheSquareAtATime)
{
    CCrossModel model;
    CGLCrossConveyer& x = *model.m_pCross;
    // Both fronts reach the square in the same step: the one further along enters.
    CTestLoad* pA = model.Place(0, "A", 0.58f); // front 0.78
    CTestLoad* pB = model.Place(2, "B", 0.57f); // front 0.77
    model.Step();
    EXPECT_GT(pA->GetLocalX() + 0.2f, 0.8f);
    EXPECT_NEAR(pB->GetLocalX() + 0.2f, 0.8f - 0.000001f, 2e-7f);
    int nMax = 0;
    for (int i = 0; i < 200; ++i)
    {
        model.Step();
        nMax = std::max(nMax, model.LoadsInSquare());
    }
    EXPECT_EQ(nMax, 1);
    // Without rules the main load goes straight on and the branch load turns to the main outlet.
    EXPECT_EQ(Names(model.m_pMain->m_Arrived), "A,B");
    EXPECT_EQ(x.GetWorkCount(), 0);

    // Two loads already inside: the nearer to the centre moves, the other waits.
    CCrossModel inside;
    CTestLoad* pFar = inside.Place(0, "FAR", 0.65f);   // 0.35 from the centre
    CTestLoad* pNear = inside.Place(2, "NEAR", 0.70f); // 0.30 from the centre
    inside.Step();
    EXPECT_FLOAT_EQ(pFar->GetLocalX(), 0.65f);
    EXPECT_FLOAT_EQ(pNear->GetLocalX(), 0.74f);
}

TEST(CGLCrossConveyer, APriorityInletsLoadsQueueOnArrival)
{
    // One load near the square, one just accepted at its inlet end; both bound for the main
    // outlet. Without a priority the near one enters first; a priority inlet's load was queued
    // when it was accepted and goes first, however far it still is from the square.
    struct Case
    {
        int nPriority;
        bool bMainNear;
        const char* pszOrder;
    };
    const Case cases[] = {
        {0, false, "B,M"},
        {1, false, "M,B"},
        {0, true, "M,B"},
        {2, true, "B,M"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.nPriority << " " << c.bMainNear);
        CCrossModel model;
        CGLCrossConveyer& x = *model.m_pCross;
        x.m_nPriorityInlet = c.nPriority;
        CTestLoad* pM = model.Offer("M", false);
        CTestLoad* pB = model.Offer("B", true);
        (c.bMainNear ? pM : pB)->SetLocalX(0.58f); // front 0.78, the square from 0.8
        model.Step(200);
        EXPECT_EQ(Names(model.m_pMain->m_Arrived), c.pszOrder);
    }
}

TEST(CGLCrossConveyer, AWaitingLoadIsTestedAgainstItsOutletAsItIsNow)
{
    // The main outlet stands full; a load bound for it waits before the square. Once its data
    // sends it to the branch, it is let in and leaves by the branch outlet.
    CCrossModel model;
    CGLCrossConveyer& x = *model.m_pCross;
    x.m_pNextDevice = nullptr;
    model.BranchBarCode("BC_TURN");
    model.Place(1, "BLOCK", 0.75f, 0.5f); // front at the outlet end, rear 0.5
    CTestLoad* pLoad = model.Place(0, "L", 0.3f);
    model.Step(40);
    EXPECT_NEAR(pLoad->GetLocalX() + 0.2f, 0.8f - 0.000001f, 1e-5f);
    pLoad->SetBarCode("BC_TURN");
    model.Step(60);
    EXPECT_EQ(Names(model.m_pBranch->m_Arrived), "L");
    EXPECT_EQ(Names(x.Lane(1)), "BLOCK");
}

TEST(CGLCrossConveyer, TurnHoldRulesAndBlockedOutlets)
{
    {
        // A turning load rests at the centre for the cycle time; a straight one passes.
        CCrossModel model;
        CGLCrossConveyer& x = *model.m_pCross;
        x.m_bTurnHold = 1;
        model.BranchBarCode("BC_T");
        model.Place(0, "T", 0.5f);
        model.Place(0, "S", 0.0f);
        int nHeldT = 0, nHeldS = 0;
        for (int i = 0; i < 200; ++i)
        {
            model.Step();
            for (CGLElement* p : x.Lane(0))
                if (p->GetLocalX() == x.LaneLength(0))
                    ++(p->m_strName == "T" ? nHeldT : nHeldS);
        }
        EXPECT_GE(nHeldT, 20); // 1.0 s in steps of 0.05 s
        EXPECT_LE(nHeldT, 22);
        EXPECT_EQ(nHeldS, 0);
        EXPECT_EQ(Names(model.m_pBranch->m_Arrived), "T");
        EXPECT_EQ(Names(model.m_pMain->m_Arrived), "S");
    }
    for (int nMode : {0, 2})
    {
        // The main outlet stands full: mode 2 sends a main-bound load to the branch outlet.
        CCrossModel model;
        CGLCrossConveyer& x = *model.m_pCross;
        x.m_pNextDevice = nullptr;
        x.m_nBlockedOutletMode = nMode;
        model.Place(1, "BLOCK", 0.75f, 0.5f); // front at the outlet end, rear 0.5
        CTestLoad* pM = model.Place(0, "M", 0.3f);
        model.Step(60);
        if (nMode == 2)
        {
            EXPECT_EQ(Names(model.m_pBranch->m_Arrived), "M");
        }
        else
        {
            EXPECT_EQ(Names(x.Lane(0)), "M");
            EXPECT_NEAR(pM->GetLocalX() + 0.2f, 0.8f, 1e-5f);
        }
    }
}

// With the turn hold and the cycle time of 1.0 s, in sub-steps of 0.25 s, a turning load rests
// at the centre for five sub-steps (held 0, 0.25, 0.5, 0.75 and 1.0 s: not yet more than the cycle
// time) and leaves in the sixth; a straight load passes the centre at once.
TEST(CGLCrossConveyer, ATurningLoadRestsAtTheCentreUntilItsHeldTimeExceedsTheCycleTime)
{
    CCrossModel model(0.25);
    CGLCrossConveyer& x = *model.m_pCross;
    x.m_bTurnHold = 1;
    x.m_pNextDevice = nullptr;
    x.m_pBranchNextDevice = nullptr; // both loads stay on their outlets to be looked at
    model.BranchBarCode("BC_T");
    CTestLoad* pTurn = model.Place(0, "T", 0.9f); // its front already in the square
    for (int n = 1; n <= 5; ++n)
    {
        model.Step();
        ASSERT_EQ(Names(x.Lane(0)), "T") << "sub-step " << n;
        EXPECT_FLOAT_EQ(pTurn->GetLocalX(), 1.0f);
    }
    model.Step();
    EXPECT_EQ(Names(x.Lane(3)), "T");
    EXPECT_FLOAT_EQ(pTurn->GetLocalX(), 0.0f);
    EXPECT_FLOAT_EQ(x.m_fTurnHoldElapsed, 0.0f);

    CTestLoad* pStraight = model.Place(0, "S", 0.9f);
    model.Step();
    EXPECT_EQ(Names(x.Lane(1)), "S");
    EXPECT_FLOAT_EQ(pStraight->GetLocalX(), 0.0f);
}

// A turning load held at the centre keeps the square to itself: a load behind it on the same
// inlet, bound for the other outlet, waits short of the square while the hold lasts, and goes in
// only once the turned load has left the square, so that it never runs through it. Loads shorter
// than the lane is wide, in both forms (the second form turns every load).
TEST(CGLCrossConveyer, ALoadBehindATurningLoadHeldAtTheCentreWaitsOutsideTheSquare)
{
    struct Case
    {
        bool bSecondForm;
        const char* pszFirstBarCode; // the held load's; the one behind it goes the other way
        const char* pszSecondBarCode;
    };
    for (const Case& c : {Case{false, "BC_T", "BC_S"}, Case{true, "BC_S", "BC_T"}})
    {
        SCOPED_TRACE(c.bSecondForm);
        auto run = [&](auto& model)
        {
            auto& x = *model.m_pCross;
            x.m_bTurnHold = 1;
            model.BranchBarCode("BC_T");
            CTestLoad* pFirst = model.Place(0, "FIRST", 0.5f, 0.3f);
            pFirst->SetBarCode(c.pszFirstBarCode);
            CTestLoad* pSecond = model.Place(0, "SECOND", 0.1f, 0.3f);
            pSecond->SetBarCode(c.pszSecondBarCode);
            int nHeld = 0;
            for (int i = 0; i < 200; ++i)
            {
                model.Step();
                ASSERT_LE(model.LoadsInSquare(), 1) << "step " << i;
                if (pFirst->GetParentDevice() == &x && x.Lane(0).front() == pFirst &&
                    pFirst->GetLocalX() == x.LaneLength(0))
                {
                    ++nHeld;
                    EXPECT_LT(pSecond->GetLocalX() + 0.15f, x.CrossingStart(0)) << "step " << i;
                }
            }
            EXPECT_GE(nHeld, 20); // held for the cycle time, 1.0 s in steps of 0.05 s
            EXPECT_EQ(x.GetWorkCount(), 0);
            EXPECT_EQ(model.m_pMain->m_Arrived.size() + model.m_pBranch->m_Arrived.size(), 2u);
        };
        if (c.bSecondForm)
        {
            CCrossModelOf<CGLCrossConveyer2> model;
            run(model);
        }
        else
        {
            CCrossModel model;
            run(model);
        }
    }
}

// An outlet load runs up to the next element's room beyond the outlet end, less the gap, and is
// handed over once it would pass the end; a next element that refuses it leaves it where it is,
// and it is offered again in the next step.
TEST(CGLCrossConveyer, AnOutletLoadWaitsForTheNextElementsRoomAndAcceptance)
{
    CCrossModel model;
    CGLCrossConveyer& x = *model.m_pCross;
    model.m_pMain->m_fRoom = 0.1f;
    CTestLoad* pLoad = model.Place(1, "L", 0.6f); // front 0.8
    model.Step(10);
    // Its front plus the gap stops at the outlet end plus the room: 1.0 + 0.1.
    EXPECT_NEAR(pLoad->GetLocalX() + 0.2f + 0.03f, 1.1f, 1e-5f);
    EXPECT_TRUE(model.m_pMain->m_Arrived.empty());
    model.m_pMain->m_fRoom = 100.0f;
    model.m_pMain->m_bAccept = false;
    model.Step(10);
    const float fWaiting = pLoad->GetLocalX(); // the last step before the end: 0.99
    EXPECT_NEAR(fWaiting, 0.99f, 1e-5f);
    model.Step(3);
    EXPECT_EQ(Names(x.Lane(1)), "L");
    EXPECT_FLOAT_EQ(pLoad->GetLocalX(), fWaiting);
    model.m_pMain->m_bAccept = true;
    model.Step();
    EXPECT_TRUE(x.Lane(1).empty());
    EXPECT_EQ(Names(model.m_pMain->m_Arrived), "L");
}

// With trace texts on, each load taken onto an inlet is traced by its name and barcode.
TEST(CGLCrossConveyer, ALoadTakenOnIsTracedWithItsBarcode)
{
    const bool bWas = CGLConveyer::s_bTraceTexts;
    CGLConveyer::s_bTraceTexts = true;
    {
        CConveyerModelOf<CTraceKeepingDoc> model;
        auto* pCross = model.Add(new CGLCrossConveyer);
        pCross->SetDocument(&model.m_doc);
        CTestLoad* pLoad = model.AddLoad("BOX_7");
        pLoad->SetBarCode("4901234");
        ASSERT_EQ(pCross->AddBox(pLoad), 1);
        ASSERT_EQ(model.m_doc.m_Lines.size(), 1u);
        EXPECT_EQ(model.m_doc.m_Lines[0].strText, "BOX_7 arrived at here. Barcode is 4901234.");
        EXPECT_EQ(model.m_doc.m_Lines[0].nKind, 1);
    }
    CGLConveyer::s_bTraceTexts = bWas;
}

TEST(CGLCrossConveyer2, EveryLoadTurnsToTheNextSideUnlessTheRulesHold)
{
    CCrossModelOf<CGLCrossConveyer2> model;
    CGLCrossConveyer2& x = *model.m_pCross;
    EXPECT_EQ(x.GetShapeKind(), 15);
    EXPECT_EQ(CGLCrossConveyer().GetShapeKind(), 14);
    x.SetBranchLength(3.0f);
    EXPECT_FLOAT_EQ(x.GetFreeRoom(model.m_pBranchFeeder, nullptr), 1.0f); // half the main lane
    model.BranchBarCode("BC_R");
    model.Offer("A", false);
    model.Offer("B", true);
    model.Step(20);
    model.Offer("R", true);
    model.Step(200);
    EXPECT_EQ(Names(model.m_pMain->m_Arrived), "A,B");
    EXPECT_EQ(Names(model.m_pBranch->m_Arrived), "R");
    EXPECT_FLOAT_EQ(x.m_fBranchRotationAngle, 90.0f);
}

// The second form's inlets are lanes 0 and 1 and its outlets lanes 2 (next side) and 3 (branch).
TEST(CGLCrossConveyer2, BothInletsShareTheSquareOneLoadAtATime)
{
    // Both fronts reach the square in the same step: the one further along enters.
    CCrossModelOf<CGLCrossConveyer2> model;
    CTestLoad* pA = model.Place(1, "A", 0.58f); // front 0.78, the square from 0.8
    CTestLoad* pB = model.Place(0, "B", 0.57f); // front 0.77
    model.Step();
    EXPECT_GT(pA->GetLocalX() + 0.2f, 0.8f);
    EXPECT_NEAR(pB->GetLocalX() + 0.2f, 0.8f - 0.000001f, 2e-7f);
    int nMax = 0;
    for (int i = 0; i < 200; ++i)
    {
        model.Step();
        nMax = std::max(nMax, model.LoadsInSquare());
    }
    EXPECT_EQ(nMax, 1);
    EXPECT_EQ(Names(model.m_pMain->m_Arrived), "A,B");

    // Two loads already inside: the nearer to the centre moves, the other waits.
    CCrossModelOf<CGLCrossConveyer2> inside;
    CTestLoad* pFar = inside.Place(1, "FAR", 0.65f);   // 0.35 from the centre
    CTestLoad* pNear = inside.Place(0, "NEAR", 0.70f); // 0.30 from the centre
    inside.Step();
    EXPECT_FLOAT_EQ(pFar->GetLocalX(), 0.65f);
    EXPECT_FLOAT_EQ(pNear->GetLocalX(), 0.74f);
}

TEST(CGLCrossConveyer2, ALoadEntersOnlyWithRoomOnItsOutletAndTheOtherOutletClear)
{
    // A load of length 0.4 whose front is just short of the square (0.8); the outlets do not
    // hand on, so what stands on them stays. Room on an outlet: the load is shorter than the
    // rear of its last load less Width/2; clear: that rear has left the square (0.2).
    struct Case
    {
        const char* pszName;
        int nInlet;
        bool bToBranch;           // the rules send the load to the branch outlet (lane 3)
        float fNextSide, fBranch; // x of a load on lane 2 and on lane 3, 0 for none
        bool bEnters;
    };
    const Case cases[] = {
        {"empty outlets", 0, false, 0.0f, 0.0f, true},
        {"room on the next side", 1, false, 0.9f, 0.0f, true},
        {"no room on the next side", 0, false, 0.7f, 0.0f, false},
        {"branch outlet's last load in the square", 1, false, 0.0f, 0.3f, false},
        {"branch outlet's last load out of the square", 0, false, 0.0f, 0.5f, true},
        {"branch-bound, empty outlets", 1, true, 0.0f, 0.0f, true},
        {"branch-bound, no room on the branch", 0, true, 0.0f, 0.7f, false},
        {"branch-bound, next side in the square", 1, true, 0.3f, 0.0f, false},
        {"branch-bound, next side out of the square", 0, true, 0.5f, 0.9f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CCrossModelOf<CGLCrossConveyer2> model;
        CGLCrossConveyer2& x = *model.m_pCross;
        x.m_pNextDevice = nullptr;
        x.m_pBranchNextDevice = nullptr;
        model.BranchBarCode("BC_R");
        if (c.fNextSide > 0.0f)
            model.Place(2, "NEXT_SIDE", c.fNextSide);
        if (c.fBranch > 0.0f)
            model.Place(3, "BRANCH", c.fBranch);
        CTestLoad* pLoad = model.Place(c.nInlet, "L", 0.58f);
        if (c.bToBranch)
            pLoad->SetBarCode("BC_R");
        model.Step();
        if (c.bEnters)
        {
            EXPECT_GT(pLoad->GetLocalX() + 0.2f, 0.8f);
        }
        else
        {
            EXPECT_NEAR(pLoad->GetLocalX() + 0.2f, 0.8f - 0.000001f, 2e-7f);
        }
    }
}

namespace
{
// A cross conveyor of form T whose untaken outlet (the main outlet; the next-side outlet of the
// second form) has no next element and stands full, set to divert to the branch outlet (mode 2).
// Its rules send loads of barcode "BC_NONE" pending at station 5 to the branch. Answers whether a
// load pending there that took the diversion is still pending at station 5 once it arrived.
template <class T> bool DivertedLoadStillPendsAtStation5()
{
    CCrossModelOf<T> model;
    T& x = *model.m_pCross;
    x.m_pNextDevice = nullptr;
    x.m_nBlockedOutletMode = 2;
    auto* pGroup = new CDepalRule;
    pGroup->m_strName = "G";
    pGroup->m_nMode = 0; // every row must hold
    pGroup->AddRow(
        {"Rule1", "", LoadResourceString(877), LoadResourceString(12076), "BC_NONE", "false"});
    pGroup->AddRow({"Rule2", "", LoadResourceString(877), LoadResourceString(873), "5", ""});
    x.BranchLogic().GetRules(1).push_back(pGroup);
    x.BranchLogic().SetFirstInUse(true);
    model.Place(x.MainOutlet(), "BLOCK", 0.75f, 0.5f); // front at the outlet end, rear 0.5
    auto* pWork = model.Add(new CBASEWork);
    pWork->m_strName = "W";
    pWork->SetBarCode("BC_W");
    pWork->SetBranchCode("000001");
    pWork->m_fLength = 0.4f;
    pWork->SetLocalX(0.3f);
    pWork->m_pParentDevice = &x;
    x.Lane(0).push_back(pWork);
    model.Step(60);
    EXPECT_EQ(Names(model.m_pBranch->m_Arrived), "W");
    return pWork->IsMarkSet(5) != 0;
}
} // namespace

// Every load of the second form turns, so with the turn hold each one rests at the centre for
// the cycle time (1.0 s: 20 steps of 0.05 s), whichever inlet it came from.
TEST(CGLCrossConveyer2, EveryLoadIsHeldAtTheCentreAndADiversionTakesTheRules)
{
    CCrossModelOf<CGLCrossConveyer2> model;
    CGLCrossConveyer2& x = *model.m_pCross;
    x.m_bTurnHold = 1;
    model.Place(0, "A", 0.5f);
    model.Place(1, "B", 0.0f);
    int nHeldA = 0, nHeldB = 0;
    for (int i = 0; i < 200; ++i)
    {
        model.Step();
        for (int k : {0, 1})
            for (CGLElement* p : x.Lane(k))
                if (p->GetLocalX() == x.LaneLength(k))
                    ++(p->m_strName == "A" ? nHeldA : nHeldB);
    }
    EXPECT_GE(nHeldA, 20);
    EXPECT_LE(nHeldA, 22);
    EXPECT_GE(nHeldB, 20);
    EXPECT_LE(nHeldB, 22);
    EXPECT_EQ(Names(model.m_pMain->m_Arrived), "A,B");

    // Diverted from its blocked outlet, a load of the second form gets the branch rules'
    // assignments (its station is done); the first form diverts it without them.
    EXPECT_FALSE(DivertedLoadStillPendsAtStation5<CGLCrossConveyer2>());
    EXPECT_TRUE(DivertedLoadStillPendsAtStation5<CGLCrossConveyer>());
}

// Initialising an element again: the first form starts over, mirror flag and last connection
// point included; the second form keeps both and its rule owner, and turns its loads by 90.
TEST(CGLCrossConveyer2, InitialisationAgainKeepsWhatEachFormKeeps)
{
    CTempProfile profile;
    CGLCrossConveyer first;
    CGLCrossConveyer2 second;
    for (CGLCrossConveyer* p : {&first, static_cast<CGLCrossConveyer*>(&second)})
    {
        p->m_bReverse = 1;
        p->SetLastConnectionPoint(2);
        p->m_fBranchRotationAngle = 30.0f;
        p->m_fLength = 3.0f;
        p->InitializeElement();
        EXPECT_FLOAT_EQ(p->m_fLength, 2.0f);
    }
    EXPECT_EQ(first.m_bReverse, 0);
    EXPECT_EQ(first.GetLastConnectionPoint(), 0);
    EXPECT_FLOAT_EQ(first.m_fBranchRotationAngle, 0.0f);
    EXPECT_EQ(second.m_bReverse, 1);
    EXPECT_EQ(second.GetLastConnectionPoint(), 2);
    EXPECT_FLOAT_EQ(second.m_fBranchRotationAngle, 90.0f);
    EXPECT_EQ(second.m_nVersion2, 4);
}

namespace
{
// The record of the first form from the version word on, as version nVer wrote it.
void WriteOldCrossRecord(CFixtureWriter& w, int nVer, int nFinishMode, bool bSchema1Second)
{
    CArchive& ar = w.m_ar;
    ar << std::int32_t(nVer) << std::int32_t(0) << std::int32_t(0);      // version, no messages
    ar << std::int32_t(1) << 2.0f << std::int32_t(0) << std::int32_t(0); // legs, length, forms
    ar << std::int32_t(0) << 0.0f << std::int32_t(0) << std::int32_t(0) << 0.03f;
    ar << std::int32_t(0) << 0.0f << std::int32_t(0) << 0.0f << std::int32_t(0) << 45.0f;
    ar << std::int32_t(0);
    w.EmptyList(); // crossing queue
    ar << std::int32_t(0) << std::int32_t(nFinishMode) << std::int32_t(98);
    ar << std::string("OLD_BC") << std::int32_t(1) << std::string("DEST") << std::int32_t(0);
    w.EmptyList(); // branch feeders
    if (bSchema1Second || nVer >= 2)
    {
        ar << std::int32_t(7) << std::int32_t(98);
        for (int i = 0; i < 6; ++i)
            ar << 0.5f;
    }
    if (bSchema1Second)
        return;
    if (nVer >= 3)
        w.EmptyList();
    if (nVer >= 5)
    {
        CBranchLogic rules;
        rules.Serialize(ar);
    }
    if (nVer >= 6)
        ar << std::int32_t(1);
}

std::unique_ptr<CGLCrossConveyer> ReadOld(const char* pszClass, std::uint16_t nSchema, int nVer,
                                          int nFinishMode = 0)
{
    CFixtureWriter w;
    w.BeginObject(pszClass, nSchema);
    CGLElement plain;
    plain.m_fWidth = 0.4f;
    plain.Serialize(w.m_ar);
    WriteOldCrossRecord(w, nVer, nFinishMode, nSchema == 1 && std::string(pszClass).back() == '2');
    CArchive rd(w.Bytes());
    std::unique_ptr<CObject> p(rd.ReadObject(RUNTIME_CLASS(CObject)));
    EXPECT_EQ(rd.GetBytesLeft(), 0u) << pszClass << " " << nVer;
    return std::unique_ptr<CGLCrossConveyer>(dynamic_cast<CGLCrossConveyer*>(p.release()));
}
} // namespace

TEST(CGLCrossConveyer, RecordsAtEveryVersion)
{
    // The newest record keeps the settings and the whole load state.
    CCrossModel model;
    CGLCrossConveyer& x = *model.m_pCross;
    x.m_nBlockedOutletMode = 2;
    x.m_bReverse = 1;
    x.m_fTurnHoldElapsed = 0.3f;
    x.m_Color5[1] = 0.25f;
    for (int k = 0; k < 4; ++k)
        for (const char* psz : {"1", "2"})
            model.Place(k, "L" + std::to_string(k) + "_" + psz, 0.2f);
    x.m_CrossingQueue.push_back(x.Lane(2).front());
    CArchive out;
    x.Serialize(out);
    CGLCrossConveyer back;
    CArchive in(out.GetBuffer());
    back.Serialize(in);
    LeaveLoadedToTest(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Names(back.Lane(k)), Names(x.Lane(k))) << k;
    EXPECT_EQ(Names(back.GetCrossingQueue()), "L2_1");
    EXPECT_FLOAT_EQ(back.m_fTurnHoldElapsed, 0.3f);
    EXPECT_EQ(back.m_nBlockedOutletMode, 2);
    EXPECT_EQ(back.m_bReverse, 1);
    EXPECT_FLOAT_EQ(back.m_Color5[1], 0.25f);
    EXPECT_EQ(Names(back.GetBranchFeeders()), "BRANCH_FEEDER");
    for (int k = 0; k < 4; ++k)
        back.Lane(k).clear(); // the read copies are not owned by a document
    back.m_CrossingQueue.clear();

    // Old layouts: the origin moved to the lane centre at 4, plain conditions became rules at 5.
    struct Case
    {
        const char* pszClass;
        std::uint16_t nSchema;
        int nVer, nFinishMode;
        float fWantY, fWantAngle;
        int nWantRows, bWantReverse;
        float fWantColor4R;
    };
    const Case cases[] = {
        {"CGLCrossConveyer", 1, 1, 0, 0.2f, 45.0f, 3, 0, 0.4f},
        {"CGLCrossConveyer", 1, 3, 0, 0.2f, 45.0f, 3, 0,
         0.5f}, // the last version placed on the edge
        {"CGLCrossConveyer", 1, 4, 1, 0.0f, 45.0f, 4, 0, 0.5f},
        {"CGLCrossConveyer", 1, 4, 3, 0.0f, 45.0f, 3, 0, 0.5f},
        {"CGLCrossConveyer", 1, 5, 0, 0.0f, 45.0f, 0, 0, 0.5f},
        {"CGLCrossConveyer", 1, 6, 0, 0.0f, 45.0f, 0, 1, 0.5f},
        {"CGLCrossConveyer2", 1, 1, 0, 0.2f, 90.0f, 3, 0, 0.5f},
        {"CGLCrossConveyer2", 1, 2, 0, 0.2f, 45.0f, 3, 0, 0.5f}, // its angle kept, still moved
        {"CGLCrossConveyer2", 1, 3, 2, 0.0f, 45.0f, 4, 0, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.pszClass << " v" << c.nVer);
        std::unique_ptr<CGLCrossConveyer> pOld =
            ReadOld(c.pszClass, c.nSchema, c.nVer, c.nFinishMode);
        ASSERT_NE(pOld, nullptr);
        EXPECT_FLOAT_EQ(pOld->m_fPositionY, c.fWantY);
        EXPECT_FLOAT_EQ(pOld->m_fBranchRotationAngle, c.fWantAngle);
        EXPECT_EQ(pOld->m_bReverse, c.bWantReverse);
        EXPECT_FLOAT_EQ(pOld->m_Color4[0], c.fWantColor4R);
        EXPECT_TRUE(pOld->Lane(3).empty());
        std::vector<CDepalRule*>& rules = pOld->BranchLogic().GetRules(1);
        if (c.nWantRows == 0)
        {
            EXPECT_TRUE(rules.empty());
            continue;
        }
        ASSERT_EQ(rules.size(), 1u);
        EXPECT_TRUE(pOld->BranchLogic().IsFirstInUse());
        EXPECT_EQ(rules[0]->m_strName, "Set1_1");
        ASSERT_EQ(rules[0]->GetRowCount(), c.nWantRows);
        const std::vector<std::string> row1 = {
            "Rule1", "", LoadResourceString(877), LoadResourceString(12076), "OLD_BC", "true"};
        EXPECT_EQ(rules[0]->GetRowTexts(0), row1);
        const std::vector<std::string> row2 = {
            "Rule2", "", LoadResourceString(877), LoadResourceString(11487), "DEST", "false"};
        EXPECT_EQ(rules[0]->GetRowTexts(1), row2);
        const bool bSecond = std::string(c.pszClass) == "CGLCrossConveyer2";
        const std::vector<std::string> row3 = {"Rule3",
                                               "",
                                               LoadResourceString(877),
                                               LoadResourceString(873),
                                               c.nVer >= 2 || bSecond ? "7" : "98",
                                               ""};
        EXPECT_EQ(rules[0]->GetRowTexts(2), row3);
        if (c.nWantRows == 4)
        {
            const std::vector<std::string> row4 = {
                "RuleBunkiKan1",
                "",
                LoadResourceString(867),
                LoadResourceString(c.nFinishMode == 1 ? 865 : 866),
                "",
                "false"};
            EXPECT_EQ(rules[0]->GetRowTexts(3), row4);
        }
    }

    // A newer version is refused as an archive error.
    CGLElement plain;
    CArchive ar;
    plain.Serialize(ar);
    ar << std::int32_t(7);
    CGLCrossConveyer newer;
    CArchive rd(ar.GetBuffer());
    EXPECT_ANY_THROW(newer.Serialize(rd));
    LeaveLoadedToTest(rd);
}

namespace
{
// A newest-version cross record field by field, each setting given a value of its own so that two
// fields read in each other's place show.
void WriteDistinctCrossRecord(CFixtureWriter& w)
{
    CArchive& ar = w.m_ar;
    ar << std::int32_t(6) << std::int32_t(0) << std::int32_t(0);          // version, no messages
    ar << std::int32_t(0) << 3.5f << std::int32_t(2) << std::int32_t(1);  // legs, length, forms
    ar << std::int32_t(1) << 0.25f << std::int32_t(1) << std::int32_t(5); // hold, held, one, max
    ar << 0.07f << std::int32_t(1) << 30.0f << std::int32_t(1) << 60.0f;  // gap, inlet turns
    ar << std::int32_t(1) << 45.0f << std::int32_t(2);                    // centre turn, priority
    w.EmptyList();                                                        // crossing queue
    ar << std::int32_t(1) << std::int32_t(2) << std::int32_t(77);         // blocked, finish, word
    ar << std::string("BC9") << std::int32_t(1) << std::string("D7") << std::int32_t(1);
    w.EmptyList();                                       // branch feeders
    ar << std::int32_t(12) << std::int32_t(66);          // station number, word
    for (float f : {0.1f, 0.2f, 0.3f, 0.6f, 0.5f, 0.4f}) // Color4, Color5
        ar << f;
    w.EmptyList(); // branch outlet lane
    CBranchLogic rules;
    auto* pGroup = new CDepalRule;
    pGroup->m_strName = "OWN";
    pGroup->AddRow({"Rule1", "", LoadResourceString(877), LoadResourceString(12076), "X*", "true"});
    rules.GetRules(1).push_back(pGroup);
    rules.SetFirstInUse(true);
    rules.Serialize(ar);
    ar << std::int32_t(1); // mirrored
}
} // namespace

// Every setting of the newest record lands in its own field, the rules are its own (no old-rule
// row for its finish mode), and the record is written back as it was read.
TEST(CGLCrossConveyer, TheNewestRecordReadsEachFieldInItsPlaceAndWritesItBackUnchanged)
{
    for (const char* pszClass : {"CGLCrossConveyer", "CGLCrossConveyer2"})
    {
        SCOPED_TRACE(pszClass);
        const bool bSecond = std::string(pszClass) == "CGLCrossConveyer2";
        CFixtureWriter w;
        w.BeginObject(pszClass, bSecond ? 2 : 1);
        CGLElement plain;
        plain.m_fWidth = 0.4f;
        plain.Serialize(w.m_ar);
        WriteDistinctCrossRecord(w);
        if (bSecond)
            w.m_ar << std::int32_t(4); // the second form's own version word
        CArchive rd(w.Bytes());
        std::unique_ptr<CObject> pObject(rd.ReadObject(RUNTIME_CLASS(CObject)));
        EXPECT_EQ(rd.GetBytesLeft(), 0u);
        auto* p = dynamic_cast<CGLCrossConveyer*>(pObject.get());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::vector<int>(
                      {p->m_bLegs, p->m_nForm2, p->m_nForm3, p->m_bTurnHold, p->m_bOneLoadPerInlet,
                       p->m_nMaxLoadCount, p->m_bRotateMainInlet, p->m_bRotateBranchInlet,
                       p->m_bBranchRotation, p->m_nPriorityInlet, p->m_nBlockedOutletMode,
                       p->m_nFinishBranchMode, p->m_nReserved1, p->m_bBarCodeFlag,
                       p->m_bDestinationFlag, p->m_nStationNumber, p->m_nReserved2, p->m_bReverse}),
                  std::vector<int>({0, 2, 1, 1, 1, 5, 1, 1, 1, 2, 1, 2, 77, 1, 1, 12, 66, 1}));
        EXPECT_EQ(std::vector<float>({p->m_fBranchLength, p->m_fTurnHoldElapsed, p->m_fLoadGap,
                                      p->m_fMainInletAngle, p->m_fBranchInletAngle,
                                      p->m_fBranchRotationAngle}),
                  std::vector<float>({3.5f, 0.25f, 0.07f, 30.0f, 60.0f, 45.0f}));
        EXPECT_EQ(std::vector<float>({p->m_Color4[0], p->m_Color4[1], p->m_Color4[2],
                                      p->m_Color5[0], p->m_Color5[1], p->m_Color5[2]}),
                  std::vector<float>({0.1f, 0.2f, 0.3f, 0.6f, 0.5f, 0.4f}));
        EXPECT_EQ(p->m_strBarCode, "BC9");
        EXPECT_EQ(p->m_strDestination, "D7");
        EXPECT_FLOAT_EQ(p->m_fPositionY, 0.0f); // the newest origin is not moved
        std::vector<CDepalRule*>& rules = p->BranchLogic().GetRules(1);
        ASSERT_EQ(rules.size(), 1u);
        EXPECT_EQ(rules[0]->m_strName, "OWN");
        EXPECT_EQ(rules[0]->GetRowCount(), 1);
        EXPECT_TRUE(p->BranchLogic().IsFirstInUse());

        CArchive out;
        out.WriteObject(p);
        EXPECT_EQ(out.GetBuffer(), w.Bytes());
    }
}

TEST(CGLCrossConveyer, TypeDefaultsAndFeederLinks)
{
    {
        // Absent keys are written, the flags with fixed texts, while the element keeps its
        // values; "-1" counts as absent.
        CTempProfile profile;
        std::ofstream(profile.m_strPath) << "[CrossConveyer]\nLength=-1\nForm_2=3\n";
        CGLCrossConveyer x;
        EXPECT_FLOAT_EQ(x.m_fLength, 2.0f);
        EXPECT_EQ(x.m_nForm2, 2);
        std::ofstream(profile.m_strPath) << "[CrossConveyer]\n";
        x.m_bLegs = 0;
        x.m_bBranchRotation = 1;
        x.m_nShowMark1 = 0;
        x.ExchangeProfileDefaults(0);
        EXPECT_EQ(x.m_bLegs, 0);
        EXPECT_EQ(x.m_bBranchRotation, 1);
        std::string strText = profile.Read();
        for (const char* psz : {"Speed=48.000000", "Length=2.000000", "BranchRotation=FALSE",
                                "Legs=TRUE", "Arrow=TRUE", "Color_5_Green=229", "Form_2=3"})
            EXPECT_NE(strText.find(psz), std::string::npos) << psz;
        CGLCrossConveyer2 second; // reads "CrossConveyer", then fills "CrossConveyer2"
        strText = profile.Read();
        const std::size_t nSecond = strText.find("[CrossConveyer2]");
        ASSERT_NE(nSecond, std::string::npos);
        EXPECT_NE(strText.find("Form_2=1", nSecond), std::string::npos); // its own defaults
        EXPECT_EQ(second.m_nForm2, 0);
    }
    {
        // Branch-mode links list a feeder once; a plain relink takes it out again.
        CConveyerModel model;
        auto* pCross = model.Add(new CGLCrossConveyer);
        CGLConveyer* pFeeder = model.AddConveyer("F");
        ASSERT_TRUE(ConnectElements(pFeeder, pCross, false, 1, 0, true));
        ASSERT_TRUE(ConnectElements(pFeeder, pCross, false, 1, 0, true));
        EXPECT_EQ(Names(pCross->GetBranchFeeders()), "F");
        EXPECT_EQ(pFeeder->m_pNextDevice, pCross);
        EXPECT_EQ(pCross->IsInputOf(pFeeder), 1);
        pFeeder->ClearNextLinkTo(pCross);
        EXPECT_TRUE(pCross->GetBranchFeeders().empty());
        ASSERT_TRUE(ConnectElements(pFeeder, pCross, false, 1, 0, true));
        ConnectElementsSimple(pFeeder, pCross, 0, 0);
        EXPECT_TRUE(pCross->GetBranchFeeders().empty());
        EXPECT_EQ(pCross->m_pPreviousDevice, pFeeder);
    }
}

TEST(CGLCrossConveyer, BranchFeederDeletionIsUndoneAndDisconnectLetsGo)
{
    CConveyerModel model;
    auto* pCross = model.Add(new CGLCrossConveyer);
    pCross->m_strName = "X";
    CGLConveyer* pFeeder = model.AddConveyer("F");
    CGLConveyer* pOther = model.AddConveyer("G");
    ASSERT_TRUE(ConnectElements(pFeeder, pCross, false, 1, 0, true));
    ASSERT_TRUE(ConnectElements(pOther, pCross, false, 1, 0, true));
    model.m_doc.SelectElement(pFeeder);
    model.m_doc.OnDelete();
    EXPECT_FALSE(model.m_doc.IsInElementList(pFeeder));
    EXPECT_EQ(Names(pCross->GetBranchFeeders()), "G");
    ASSERT_TRUE(model.m_doc.Undo()); // in its place again
    EXPECT_EQ(Names(pCross->GetBranchFeeders()), "F,G");
    EXPECT_EQ(pFeeder->m_pNextDevice, pCross);
    ASSERT_TRUE(model.m_doc.Redo());
    EXPECT_EQ(Names(pCross->GetBranchFeeders()), "G");
    ASSERT_TRUE(model.m_doc.Undo());

    // Letting go of one feeder clears its link here; null lets go of all of them.
    EXPECT_TRUE(pCross->DisconnectPrevious(pOther));
    EXPECT_EQ(pOther->m_pNextDevice, nullptr);
    EXPECT_EQ(Names(pCross->GetBranchFeeders()), "F");
    EXPECT_TRUE(pCross->DisconnectPrevious(nullptr));
    EXPECT_EQ(pFeeder->m_pNextDevice, nullptr);
    EXPECT_TRUE(pCross->GetBranchFeeders().empty());
}

// A cross conveyor destroyed while its model stays open leaves none of its branch-side feeders
// pointing at it, however many there are.
TEST(CGLCrossConveyer, DestroyedInAnOpenModelItCutsEveryBranchFeedersLinkToIt)
{
    for (int nFeeders : {1, 2, 3, 4})
    {
        CConveyerModel model;
        auto* pCross = new CGLCrossConveyer;
        pCross->SetDocument(&model.m_doc);
        std::vector<CGLConveyer*> feeders;
        for (int i = 0; i < nFeeders; ++i)
        {
            feeders.push_back(model.AddConveyer("F" + std::to_string(i)));
            ASSERT_TRUE(ConnectElements(feeders.back(), pCross, false, 1, 0, true));
        }
        ASSERT_EQ(pCross->GetBranchFeeders().size(), feeders.size());
        delete pCross;
        for (CGLConveyer* p : feeders)
        {
            EXPECT_EQ(p->m_pNextDevice, nullptr) << p->GetName() << " of " << nFeeders;
            EXPECT_EQ(p->GetHighlight(), 0) << p->GetName() << " of " << nFeeders;
        }
    }
}

TEST(CGLCrossConveyer, PlacesPointsRouteNodeAndMenu)
{
    CCrossModel model;
    CGLCrossConveyer& x = *model.m_pCross;
    // A load of the branch outlet lane keeps its place through a removal and a put-back.
    CTestLoad* pA = model.Place(CGLCrossConveyer::LANE_BRANCH_OUT, "A", 0.5f);
    CTestLoad* pB = model.Place(CGLCrossConveyer::LANE_BRANCH_OUT, "B", 0.1f);
    int nKind = -1, nIndex = -1;
    ASSERT_EQ(x.FindChildPlace(pB, &nKind, &nIndex), 1);
    EXPECT_EQ(nIndex, 1);
    x.m_BranchOutList.erase(x.m_BranchOutList.begin());
    ASSERT_EQ(x.InsertChildAt(pA, nKind, 0), 1);
    EXPECT_EQ(x.InsertChildAt(pA, nKind, 0), 0); // held already
    EXPECT_EQ(Names(x.m_BranchOutList), "A,B");
    x.m_BranchOutList.clear();

    // Reference-frame points at the ports, the element turned a quarter to the left.
    x.SetLocalX(5.0f);
    x.m_fRotationZ = 90.0f;
    float px = 0.0f, ph = 0.0f, pz = 0.0f;
    ASSERT_EQ(x.GetPosition(0, &px, &ph, &pz), 1); // main outlet: +1.0 along, now towards -z
    EXPECT_NEAR(px, 5.0f, 1e-5f);
    EXPECT_NEAR(pz, -1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(ph, x.m_fHeight);
    ASSERT_EQ(x.GetPosition(1, &px, &ph, &pz), 1); // branch outlet: -1.0 across, now -x
    EXPECT_NEAR(px, 4.0f, 1e-5f);
    EXPECT_NEAR(x.GetWorldPositionX(0), 4.0f, 1e-5f);
    EXPECT_EQ(x.GetPosition(2, &px, &ph, &pz), 0);
    EXPECT_EQ(x.GetLastConnectionPoint(), 2);
    // The connection index that linking sets and reads is that same index.
    CGLElement& element = x;
    EXPECT_EQ(element.GetConnectionIndex(), 2);
    element.SetConnectionIndex(1);
    EXPECT_EQ(x.GetLastConnectionPoint(), 1);
    ASSERT_EQ(element.GetEndPosition(0, &px, &ph, &pz), 1);
    EXPECT_EQ(element.GetConnectionIndex(), 0);
    ASSERT_EQ(x.GetEndPosition(1, &px, &ph, &pz), 1); // branch inlet: +1.0 across, now +x
    EXPECT_NEAR(px, 6.0f, 1e-5f);

    // The route node leads on to both outlets and back to every feeder.
    CPathFinder finder;
    CPathFinderNodeList& list = finder.GetNodeList(&x);
    ASSERT_TRUE(x.CanRouteThrough(list));
    ASSERT_EQ(list.size(), 1u);
    double d = 0.0;
    EXPECT_TRUE(list[0]->FindNextLink(model.m_pBranch, d));
    EXPECT_DOUBLE_EQ(d, 1.0);
    EXPECT_TRUE(list[0]->FindPreviousLink(model.m_pBranchFeeder, d));
    EXPECT_TRUE(list[0]->FindPreviousLink(model.m_pMainFeeder, d));
    // A route starting or ending on it finds the same standing node (kind 3).
    for (int nKind : {1, 2})
    {
        CPathFinderNode* pNode = nullptr;
        ASSERT_TRUE(x.FindRouteStep(nKind, finder, &x, 1.0, 0, pNode));
        EXPECT_EQ(pNode->m_nKind, 3);
    }

    CScopedMenuRecorder menus;
    x.ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    EXPECT_GT(menus.GetTracked()[0].m_pMenu->GetItemCount(), 0);
    EXPECT_TRUE(ShowsConnectionPopup(x, 433, 6));
}

// A copy writes only the branch feeders and branch-outlet loads copied with the element.
TEST(CGLCrossConveyer, ACopyWritesOnlyFeedersAndOutletLoadsCopiedWithIt)
{
    CCrossModel model;
    CGLCrossConveyer& x = *model.m_pCross;
    CGLElement* pLoad = model.Place(3, "OUT", 0.5f, 0.2f);
    CTestSink* pOther = model.Add(new CTestSink("OTHER_FEEDER"));
    x.AddFeeder(pOther, 0, 1);
    const auto written = [&x](const CElementList& copied)
    {
        x.UpdateChildList(copied);
        CArchive out;
        x.Serialize(out);
        x.DeleteChildList();
        CGLCrossConveyer back;
        CArchive in(out.GetBuffer());
        back.Serialize(in);
        LeaveLoadedToTest(in);
        const std::string strText = Names(back.GetBranchFeeders()) + "|" + Names(back.Lane(3));
        for (int k = 0; k < 4; ++k)
            back.Lane(k).clear(); // the read copies are not owned by a document
        return strText;
    };
    // Copied with one of its two branch-side feeders, it keeps only that one.
    EXPECT_EQ(written({&x, model.m_pBranchFeeder}), "BRANCH_FEEDER|");
    EXPECT_EQ(written({&x, pOther}), "OTHER_FEEDER|");
    EXPECT_EQ(written({&x, pLoad}), "|OUT");
    EXPECT_EQ(Names(x.GetBranchFeeders()), "BRANCH_FEEDER,OTHER_FEEDER"); // the live lists stay
}

// The dimension handles' limits of both forms, and the branch lane's length as the dimension
// editing reads and writes it (kind 9).
TEST(CGLCrossConveyer, DimensionLimitsAndTheBranchLengthHandle)
{
    CGLCrossConveyer first;
    CGLCrossConveyer2 second;
    for (CGLCrossConveyer* p : {&first, static_cast<CGLCrossConveyer*>(&second)})
    {
        SCOPED_TRACE(p->GetShapeKind());
        p->SetLength(3.0f);
        p->SetWidth(0.5f);
        struct SLimit
        {
            int nKind, nSide;
            float fWanted;
        };
        const SLimit aLimits[] = {{1, 0, 0.5f}, {1, 1, 50.0f}, {2, 0, 0.1f}, {2, 1, 3.0f},
                                  {3, 0, 0.1f}, {3, 1, 10.0f}, {9, 0, 0.5f}, {9, 1, 50.0f}};
        for (const SLimit& l : aLimits)
        {
            EXPECT_FLOAT_EQ(p->GetDimensionOffset(l.nKind, l.nSide), l.fWanted)
                << "kind " << l.nKind << " side " << l.nSide;
        }
        EXPECT_FLOAT_EQ(GetSetShapeValue(0, 9, 0.0f, p), p->m_fBranchLength);
        EXPECT_FLOAT_EQ(GetSetShapeValue(1, 9, 3.5f, p), 0.0f);
        EXPECT_FLOAT_EQ(p->m_fBranchLength, 3.5f);
        EXPECT_FLOAT_EQ(GetSetShapeValue(0, 9, 0.0f, p), 3.5f);
    }
}

// The poses neighbours snap to, in the element's frame at its height: (along, across, turn) of
// each outlet and inlet, for both forms and the mirrored first form; no third port.
TEST(CGLCrossConveyer, ConnectionPosesOfBothFormsAndTheMirror)
{
    struct SPose
    {
        float x, z, fTurn;
    };
    struct SCase
    {
        const char* pszCase;
        bool bSecond, bMirrored;
        SPose out0, out1, in0, in1;
    };
    // Length 2 and branch length 2 (the defaults): the ends lie 1 from the centre.
    const SCase cases[] = {
        {"first", false, false, {1, 0, 0}, {0, -1, 90}, {-1, 0, 180}, {0, 1, -90}},
        {"first mirrored", false, true, {-1, 0, 180}, {0, -1, 90}, {1, 0, 0}, {0, 1, -90}},
        {"second", true, false, {0, 1, -90}, {0, -1, 90}, {-1, 0, 180}, {1, 0, 0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszCase);
        std::unique_ptr<CGLCrossConveyer> pCross(c.bSecond ? new CGLCrossConveyer2
                                                           : new CGLCrossConveyer);
        pCross->m_bReverse = c.bMirrored ? 1 : 0;
        auto expect = [&pCross](bool bOut, int k, const SPose& want)
        {
            float x = 9, y = 9, z = 9, fTurn = 9;
            ASSERT_TRUE(bOut ? pCross->GetOutputPort(k, x, y, z, fTurn)
                             : pCross->GetInputPort(k, x, y, z, fTurn))
                << bOut << k;
            EXPECT_FLOAT_EQ(x, want.x) << bOut << k;
            EXPECT_FLOAT_EQ(y, pCross->GetHeight()) << bOut << k;
            EXPECT_FLOAT_EQ(z, want.z) << bOut << k;
            EXPECT_FLOAT_EQ(fTurn, want.fTurn) << bOut << k;
        };
        expect(true, 0, c.out0);
        expect(true, 1, c.out1);
        expect(false, 0, c.in0);
        expect(false, 1, c.in1);
        float x = 0, y = 0, z = 0, fTurn = 0;
        EXPECT_FALSE(pCross->GetOutputPort(2, x, y, z, fTurn));
        EXPECT_FALSE(pCross->GetInputPort(2, x, y, z, fTurn));
    }
}

// Both forms list their editable values alike: the four lengths first in "Dimention", the fourth
// and fifth colours after the third, the second and third forms after the form, and BarCode,
// BarCodeFlag, Arrow and Legs at the end; each edits its own field.
TEST(CGLCrossConveyer, BothFormsListTheirPropertiesInTheirOrder)
{
    CGLCrossConveyer first;
    CGLCrossConveyer2 second;
    for (CGLCrossConveyer* pCross : {&first, static_cast<CGLCrossConveyer*>(&second)})
    {
        SCOPED_TRACE(pCross->GetRuntimeClass()->m_lpszClassName);
        CPropertyList& list = GetClassProperties(pCross);
        std::vector<std::string> names;
        for (CGLElementParamProperty* p : list)
            names.push_back(p->GetName());
        auto at = [&](const char* pszName)
        {
            EXPECT_EQ(std::count(names.begin(), names.end(), pszName), 1) << pszName;
            return std::find(names.begin(), names.end(), pszName) - names.begin();
        };
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.front(), "Dimention");
        const CPropertyList* pDim = GetChildProperties(list.GetAt(0));
        ASSERT_NE(pDim, nullptr);
        std::vector<std::string> dim;
        for (CGLElementParamProperty* p : *pDim)
            dim.push_back(std::string(PropertyKindName(p)) + " " + p->GetName());
        EXPECT_EQ(dim, (std::vector<std::string>{"length Length", "length Length_2",
                                                 "length Height", "length Width"}));
        EXPECT_EQ(at("Color4"), at("Color3") + 1);
        EXPECT_EQ(at("Color5"), at("Color4") + 1);
        EXPECT_EQ(at("Form2"), at("Form") + 1);
        EXPECT_EQ(at("Form3"), at("Form2") + 1);
        ASSERT_GE(names.size(), 4u);
        std::vector<std::string> tail;
        for (std::size_t i = names.size() - 4; i < names.size(); ++i)
            tail.push_back(std::string(PropertyKindName(list.GetAt(static_cast<int>(i)))) + " " +
                           names[i]);
        EXPECT_EQ(tail, (std::vector<std::string>{"text BarCode", "bool BarCodeFlag", "bool Arrow",
                                                  "bool Legs"}));
        ASSERT_TRUE(pDim->GetAt(1)->SetNumber(pCross, 0.7));
        EXPECT_FLOAT_EQ(pCross->m_fBranchLength, 0.7f);
        // The value is taken as written, also one shorter than the lane's width, and the lanes
        // follow it.
        ASSERT_TRUE(pDim->GetAt(1)->SetNumber(pCross, 0.3));
        EXPECT_FLOAT_EQ(pCross->m_fBranchLength, 0.3f);
        EXPECT_FLOAT_EQ(pCross->LaneLength(3), 0.15f);
        const CPropertyList* pColor5 =
            GetChildProperties(list.GetAt(static_cast<int>(at("Color5"))));
        ASSERT_NE(pColor5, nullptr);
        ASSERT_TRUE(pColor5->GetAt(2)->SetNumber(pCross, 0.25));
        EXPECT_FLOAT_EQ(pCross->m_Color5[2], 0.25f);
    }
}

TEST(CGLCrossConveyer, LoadsTurnOnTheirInletAndAtTheCentreAsSet)
{
    // Each inlet's turn applies to what that inlet takes; the centre's turn to every load that
    // passes it. Angles are kept within -180..180.
    struct Case
    {
        bool bBranchSide;
        int bRotateMain, bRotateBranch, bAtCentre;
        float fStart, fAccepted, fOnOutlet;
    };
    const Case cases[] = {
        {false, 1, 0, 0, 170.0f, -90.0f, -90.0f}, // main inlet +100
        {false, 0, 1, 0, 170.0f, 170.0f, 170.0f}, // the branch inlet's turn is not the main's
        {true, 0, 1, 0, 10.0f, -20.0f, -20.0f},   // branch inlet -30
        {true, 1, 0, 0, 10.0f, 10.0f, 10.0f},
        {false, 0, 0, 1, 120.0f, 120.0f, -150.0f}, // centre +90
        {true, 1, 1, 1, 0.0f, -30.0f, 60.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.bBranchSide << c.bRotateMain << c.bRotateBranch
                                          << c.bAtCentre << " " << c.fStart);
        CCrossModel model;
        CGLCrossConveyer& x = *model.m_pCross;
        x.m_nPriorityInlet = 0;
        x.m_bRotateMainInlet = c.bRotateMain;
        x.m_fMainInletAngle = 100.0f;
        x.m_bRotateBranchInlet = c.bRotateBranch;
        x.m_fBranchInletAngle = -30.0f;
        x.m_bBranchRotation = c.bAtCentre;
        x.m_fBranchRotationAngle = 90.0f;
        x.m_pNextDevice = nullptr; // the load stays on the main outlet to be looked at
        CTestLoad* p = model.AddLoad("L");
        p->SetLocalRotationZ(c.fStart);
        p->m_pParentDevice = c.bBranchSide ? model.m_pBranchFeeder : model.m_pMainFeeder;
        ASSERT_EQ(x.AddBox(p), 1);
        EXPECT_FLOAT_EQ(p->GetLocalRotationZ(), c.fAccepted);
        model.Step(60);
        ASSERT_EQ(Names(x.Lane(1)), "L");
        EXPECT_FLOAT_EQ(p->GetLocalRotationZ(), c.fOnOutlet);
    }
}

TEST(CGLCrossConveyer, AnUpstreamElementKeepsItsGapToTheLastLoadOfItsLane)
{
    // A conveyor feeder sees only its own inlet lane; any other feeder sees its inlet lane and,
    // with that empty, the outlet lane that the loads from it leave by in a straight line.
    CCrossModel model;
    CGLCrossConveyer& x = *model.m_pCross;
    CGLConveyer* pConveyer = model.AddConveyer("C");
    CTestSink* pStranger = model.Add(new CTestSink("STRANGER"));
    const std::string none;
    auto last = [&](CGLElement* pAsker)
    {
        CGLElement* p = x.GetTrailingWork(pAsker);
        return p ? p->m_strName : none;
    };
    model.Place(1, "MO", 0.5f);
    model.Place(3, "BO", 0.5f);
    EXPECT_EQ(last(nullptr), none);
    EXPECT_EQ(last(model.m_pMainFeeder), "MO");
    EXPECT_EQ(last(model.m_pBranchFeeder), "BO");
    EXPECT_EQ(last(pStranger), none);
    x.m_pPreviousDevice2 = pConveyer;
    EXPECT_EQ(last(pConveyer), none); // a conveyor is not given the outlet's loads
    x.AddFeeder(pConveyer, 0, 1);
    EXPECT_EQ(last(pConveyer), none);
    model.Place(0, "MI1", 0.5f);
    model.Place(0, "MI2", 0.1f);
    model.Place(2, "BI1", 0.3f);
    EXPECT_EQ(last(model.m_pMainFeeder), "MI2");
    EXPECT_EQ(last(model.m_pBranchFeeder), "BI1");
    EXPECT_EQ(last(pConveyer), "BI1");
    // Both a previous device and a branch-side feeder: the main lanes decide for it.
    x.m_pPreviousDevice3 = model.m_pBranchFeeder;
    EXPECT_EQ(last(model.m_pBranchFeeder), "MI2");
}

TEST(CGLCrossConveyer, SwitchedOffItMovesNothing)
{
    CCrossModel model;
    CGLCrossConveyer& x = *model.m_pCross;
    CTestLoad* pIn = model.Place(0, "IN", 0.2f);
    CTestLoad* pOut = model.Place(1, "OUT", 0.2f);
    x.SetPower(0);
    EXPECT_EQ(x.TransferStep(0.05f, 0, nullptr), 0);
    model.Step(5);
    EXPECT_FLOAT_EQ(pIn->GetLocalX(), 0.2f);
    EXPECT_FLOAT_EQ(pOut->GetLocalX(), 0.2f);
    x.SetPower(1);
    model.Step();
    EXPECT_FLOAT_EQ(pIn->GetLocalX(), 0.24f);
    EXPECT_FLOAT_EQ(pOut->GetLocalX(), 0.24f);
}

// Two loads already inside the square at the same distance from the centre: an equal distance
// does not stop the one moved first in the step (the main inlet's on equal X); moved, it is the
// nearer one, and the other waits for it. On a longer branch lane the branch load is further
// along at the same distance and goes first.
TEST(CGLCrossConveyer, OfTwoLoadsInsideTheSquareAtTheSameDistanceTheFirstMovedGoesOn)
{
    struct Case
    {
        float fBranchLength;
        float fMainX, fBranchX; // both 0.35 from the centre, fronts inside the square
        float fMainAfter, fBranchAfter;
    };
    for (const Case& c :
         {Case{2.0f, 0.65f, 0.65f, 0.69f, 0.65f}, Case{3.0f, 0.65f, 1.15f, 0.65f, 1.19f}})
    {
        SCOPED_TRACE(c.fBranchLength);
        CCrossModel model;
        model.m_pCross->SetBranchLength(c.fBranchLength);
        CTestLoad* pA = model.Place(0, "A", c.fMainX);
        CTestLoad* pB = model.Place(2, "B", c.fBranchX);
        model.Step();
        EXPECT_FLOAT_EQ(pA->GetLocalX(), c.fMainAfter);
        EXPECT_FLOAT_EQ(pB->GetLocalX(), c.fBranchAfter);
    }
}

// With the main inlet first (priority 1), a branch load bound for the branch outlet waits at the
// square for the main load accepted before it, however far back that one still is, unless the
// main load cannot enter then (its outlet stands full): the branch load goes in and leaves first.
TEST(CGLCrossConveyer, APriorityLoadThatCannotEnterLetsTheOtherInletsLoadGo)
{
    for (const bool bMainOutletFull : {false, true})
    {
        SCOPED_TRACE(bMainOutletFull);
        CCrossModel model;
        CGLCrossConveyer& x = *model.m_pCross;
        x.m_nPriorityInlet = 1;
        model.BranchBarCode("BC_B");
        if (bMainOutletFull)
        {
            x.m_pNextDevice = nullptr;
            model.Place(1, "BLOCK", 0.75f, 0.5f); // front at the outlet end, rear 0.5
        }
        CTestLoad* pM = model.Offer("M", false);
        CTestLoad* pB = model.Offer("B", true);
        pB->SetLocalX(0.58f); // front 0.78, the square from 0.8
        for (int i = 0; i < 200 && model.m_pBranch->m_Arrived.empty(); ++i)
            model.Step();
        ASSERT_EQ(Names(model.m_pBranch->m_Arrived), "B");
        if (bMainOutletFull)
        {
            EXPECT_EQ(Names(x.Lane(0)), "M");
            EXPECT_NEAR(pM->GetLocalX() + 0.2f, 0.8f - 0.000001f, 1e-5f);
        }
        else
        {
            EXPECT_TRUE(x.Lane(0).empty()); // M went in before it
        }
    }
}

// A cross conveyor saved mid-run, with a turning load resting at the centre under the turn hold,
// a straight load behind it and a branch-inlet load queued on arrival, runs on in the reopened
// model as in the one left open: the same loads on the same lanes at the same places, step by
// step, and the same loads onto each next conveyor.
namespace
{
// A cross conveyor of form T saved while a load rests at its centre under the turn hold and a
// branch-side load (on lane nBranchSide) is queued runs on, reopened, as the unsaved one does.
template <class T> void RunsOnAsTheUnsavedOneAfterASaveMidRun(int nBranchSide)
{
    CConveyerModel model;
    auto* pCross = model.Add(new T);
    pCross->SetDocument(&model.m_doc);
    pCross->m_bTurnHold = 1;
    pCross->m_nPriorityInlet = 2;
    CGLConveyer* pMainOut = model.AddConveyer("MAIN_OUT", 3.0f);
    CGLConveyer* pBranchOut = model.AddConveyer("BRANCH_OUT", 3.0f);
    CGLConveyer* pBranchFeeder = model.AddConveyer("BRANCH_FEEDER", 1.0f);
    pCross->m_pNextDevice = pMainOut;
    pCross->m_pBranchNextDevice = pBranchOut;
    pCross->AddFeeder(pBranchFeeder, 0, 1);
    auto* pGroup = new CDepalRule;
    pGroup->m_strName = "G";
    pGroup->AddRow(
        {"Rule1", "", LoadResourceString(877), LoadResourceString(12076), "BC_T", "false"});
    pCross->BranchLogic().GetRules(1).push_back(pGroup);
    pCross->BranchLogic().SetFirstInUse(true);
    const std::vector<std::string> names = {"T", "S", "B"};
    for (auto [nLane, pszName, x] :
         {std::tuple{0, "T", 0.9f}, std::tuple{0, "S", 0.0f}, std::tuple{nBranchSide, "B", 0.2f}})
    {
        CTestLoad* p = model.AddLoad(pszName, 0.4f);
        p->SetLocalX(x);
        p->m_pParentDevice = pCross;
        pCross->Lane(nLane).push_back(p);
    }
    pCross->m_CrossingQueue.push_back(pCross->Lane(nBranchSide).front()); // priority 2
    model.Step(12); // T rests at the centre with about half the cycle time gone, B at the square
    CGLElement* pT = pCross->Lane(0).front();
    ASSERT_EQ(pT->m_strName, "T");
    ASSERT_FLOAT_EQ(pT->GetLocalX(), 1.0f);
    ASSERT_GT(pCross->m_fTurnHoldElapsed, 0.3f);
    ASSERT_EQ(Names(pCross->GetCrossingQueue()), "B");

    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(model.ReadBackRunning(again, strError)) << strError;
    again.StartSimulation();
    T* pBack = nullptr;
    for (CGLElement* p : again.GetElements())
        if (auto* pFound = dynamic_cast<T*>(p))
            pBack = pFound;
    ASSERT_NE(pBack, nullptr);
    EXPECT_FLOAT_EQ(pBack->m_fTurnHoldElapsed, pCross->m_fTurnHoldElapsed);
    EXPECT_EQ(Names(pBack->GetCrossingQueue()), "B");

    // Where each load is: its lane (0-3, 4 off the cross) and X.
    auto where = [&](CGLCrossConveyer* pX)
    {
        std::vector<std::pair<int, float>> at;
        for (const std::string& strName : names)
        {
            int nLane = 4;
            float x = 0.0f;
            for (int k = 0; k < 4; ++k)
                for (CGLElement* p : pX->Lane(k))
                    if (p->m_strName == strName)
                        nLane = k, x = p->GetLocalX();
            at.emplace_back(nLane, x);
        }
        return at;
    };
    for (int i = 0; i < 160; ++i)
    {
        SCOPED_TRACE(i);
        model.m_doc.SimulationStep();
        again.SimulationStep();
        const auto a = where(pCross), b = where(pBack);
        for (std::size_t n = 0; n < names.size(); ++n)
        {
            EXPECT_EQ(a[n].first, b[n].first) << names[n];
            EXPECT_NEAR(a[n].second, b[n].second, 1e-5f) << names[n];
        }
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_EQ(Names(pMainOut->m_WorkList), "B,S");
    EXPECT_EQ(Names(pBranchOut->m_WorkList), "T");
    again.CloseDocument();
}
} // namespace

// The first form's branch-side inlet is lane 2, the second form's lane 1; in the second form
// every load turns, and its branch-side inlet's load and the straight one leave by the next side.
TEST(CGLCrossConveyer, SavedMidRunItRunsOnAsTheUnsavedModelDoes)
{
    {
        SCOPED_TRACE("first form");
        RunsOnAsTheUnsavedOneAfterASaveMidRun<CGLCrossConveyer>(2);
    }
    {
        SCOPED_TRACE("second form");
        RunsOnAsTheUnsavedOneAfterASaveMidRun<CGLCrossConveyer2>(1);
    }
}

// The second form's feeders keep their gap to their own inlet lane only: lane 0 for a main
// feeder, lane 1 for a branch-side one, none when that lane is empty whatever the outlets hold.
// With the centre's turn switched on, its default angle of 90 turns every load a quarter as it
// leaves sideways, from either inlet.
TEST(CGLCrossConveyer2, FeedersSeeTheirOwnInletAndEveryLoadLeavesTurnedAQuarter)
{
    CCrossModelOf<CGLCrossConveyer2> model;
    CGLCrossConveyer2& x = *model.m_pCross;
    CGLConveyer* pMainConveyer = model.AddConveyer("MAIN_CONVEYER");
    CGLConveyer* pSideConveyer = model.AddConveyer("SIDE_CONVEYER");
    x.m_pPreviousDevice2 = pMainConveyer;
    x.AddFeeder(pSideConveyer, 0, 1);
    const std::string none;
    auto last = [&](CGLElement* pAsker)
    {
        CGLElement* p = x.GetTrailingWork(pAsker);
        return p ? p->m_strName : none;
    };
    model.Place(2, "NEXT_SIDE", 0.5f);
    model.Place(3, "BRANCH", 0.5f);
    for (CGLElement* p :
         {static_cast<CGLElement*>(pMainConveyer), static_cast<CGLElement*>(pSideConveyer)})
        EXPECT_EQ(last(p), none) << p->m_strName;
    model.Place(0, "FIRST1", 0.5f);
    model.Place(0, "FIRST2", 0.1f);
    EXPECT_EQ(last(pMainConveyer), "FIRST2");
    EXPECT_EQ(last(pSideConveyer), none);
    model.Place(1, "SECOND1", 0.3f);
    EXPECT_EQ(last(pSideConveyer), "SECOND1");
    EXPECT_EQ(last(pMainConveyer), "FIRST2");

    CCrossModelOf<CGLCrossConveyer2> turning;
    CGLCrossConveyer2& t = *turning.m_pCross;
    t.m_bBranchRotation = 1;
    t.m_pNextDevice = nullptr; // the loads stay on the next-side outlet to be looked at
    CTestLoad* pA = turning.Offer("A", false, 0.2f);
    pA->SetLocalRotationZ(120.0f);
    turning.Step(60);
    CTestLoad* pB = turning.Offer("B", true, 0.2f);
    pB->SetLocalRotationZ(0.0f);
    turning.Step(60);
    EXPECT_EQ(Names(t.Lane(2)), "A,B");
    EXPECT_FLOAT_EQ(pA->GetLocalRotationZ(), -150.0f);
    EXPECT_FLOAT_EQ(pB->GetLocalRotationZ(), 90.0f);
}

// Each form keeps its type defaults in its own section. Placed by its command into a model
// without a profile file, it writes every key in the file's order (its switches with their fixed
// texts); the save-defaults command writes its settings, and the next one placed by its command
// starts with all of them, unless Ctrl is held while it is placed.
TEST(CGLCrossConveyer, SavedTypeDefaultsGiveTheNextPlacedCrossEverySetting)
{
    RegisterAllClasses();
    const std::vector<std::string> keys = {"Speed",       "Length",        "Height",
                                           "Width",       "BranchLength",  "BranchRotation",
                                           "Color_1_Red", "Color_1_Green", "Color_1_Blue",
                                           "Color_2_Red", "Color_2_Green", "Color_2_Blue",
                                           "Color_3_Red", "Color_3_Green", "Color_3_Blue",
                                           "Color_4_Red", "Color_4_Green", "Color_4_Blue",
                                           "Color_5_Red", "Color_5_Green", "Color_5_Blue",
                                           "Form_1",      "Form_2",        "Form_3",
                                           "Arrow",       "Legs"};
    struct SCase
    {
        unsigned nCommand;
        const char* pszSection;
    };
    for (const SCase& c : {SCase{33627, "CrossConveyer"}, SCase{33635, "CrossConveyer2"}})
    {
        SCOPED_TRACE(c.pszSection);
        CTempProfile profile; // no file yet
        CQoremuDoc doc;
        auto place = [&doc, &c]
        {
            EXPECT_TRUE(doc.OnCreationCommand(c.nCommand));
            doc.ExecutePlacement();
            return dynamic_cast<CGLCrossConveyer*>(doc.GetLastElement());
        };
        CGLCrossConveyer* pFirst = place();
        ASSERT_NE(pFirst, nullptr);
        FlushProfileCache();
        const std::string strFile = profile.Read();
        const std::size_t nSection = strFile.find(std::string("[") + c.pszSection + "]");
        ASSERT_NE(nSection, std::string::npos);
        std::size_t nAt = nSection;
        for (const std::string& strKey : keys)
        {
            const std::size_t nKey = strFile.find("\n" + strKey + "=", nSection);
            ASSERT_NE(nKey, std::string::npos) << strKey;
            EXPECT_GT(nKey, nAt) << strKey;
            nAt = nKey;
        }
        for (const char* psz :
             {"BranchRotation=FALSE", "Arrow=TRUE", "Legs=TRUE", "Color_1_Green=153", "Form_1=1"})
            EXPECT_NE(strFile.find(std::string("\n") + psz, nSection), std::string::npos) << psz;

        pFirst->m_fSpeed = 0.5f;
        pFirst->SetLength(3.0f);
        pFirst->m_fHeight = 0.9f;
        pFirst->SetWidth(0.6f);
        pFirst->SetBranchLength(2.5f);
        pFirst->SetBranchRotation(1);
        pFirst->SetColor1(0.2f, 0.4f, 1.0f);
        pFirst->SetColor2(0.6f, 0.0f, 0.2f);
        pFirst->SetColor3(1.0f, 0.2f, 0.4f);
        pFirst->SetColor4G(0.2f);
        pFirst->SetColor5B(0.0f);
        pFirst->SetForm(3);
        pFirst->SetForm2(2);
        pFirst->SetForm3(1);
        pFirst->SetShowMark1(0);
        pFirst->SetLegs(0);
        doc.ClearSelection();
        doc.SelectElement(pFirst);
        EXPECT_TRUE(doc.OnCreationCommand(32769));

        CGLCrossConveyer* pNext = place();
        ASSERT_NE(pNext, nullptr);
        ASSERT_NE(pNext, pFirst);
        EXPECT_FLOAT_EQ(pNext->m_fSpeed, 0.5f);
        EXPECT_FLOAT_EQ(pNext->m_fLength, 3.0f);
        EXPECT_FLOAT_EQ(pNext->m_fHeight, 0.9f);
        EXPECT_FLOAT_EQ(pNext->m_fWidth, 0.6f);
        EXPECT_FLOAT_EQ(pNext->GetBranchLength(), 2.5f);
        EXPECT_FLOAT_EQ(pNext->LaneLength(0), 1.5f); // its lanes follow what it read
        EXPECT_FLOAT_EQ(pNext->LaneLength(3), 1.25f);
        EXPECT_EQ(pNext->GetBranchRotation(), 1);
        for (const auto& [f, fWant] :
             {std::pair{pNext->m_fColor1R, 0.2f}, std::pair{pNext->m_fColor1G, 0.4f},
              std::pair{pNext->m_fColor1B, 1.0f}, std::pair{pNext->m_fColor2R, 0.6f},
              std::pair{pNext->m_fColor2G, 0.0f}, std::pair{pNext->m_fColor2B, 0.2f},
              std::pair{pNext->m_fColor3R, 1.0f}, std::pair{pNext->m_fColor3G, 0.2f},
              std::pair{pNext->m_fColor3B, 0.4f}, std::pair{pNext->GetColor4G(), 0.2f},
              std::pair{pNext->GetColor5B(), 0.0f}})
            EXPECT_FLOAT_EQ(f, fWant);
        EXPECT_EQ(pNext->GetForm(), 3);
        EXPECT_EQ(pNext->GetForm2(), 2);
        EXPECT_EQ(pNext->GetForm3(), 1);
        EXPECT_EQ(pNext->GetShowMark1(), 0);
        EXPECT_EQ(pNext->GetLegs(), 0);

        SetCtrlKeyStateProvider([] { return true; });
        CGLCrossConveyer* pPlain = place();
        SetCtrlKeyStateProvider({});
        ASSERT_NE(pPlain, nullptr);
        EXPECT_FLOAT_EQ(pPlain->m_fSpeed, 0.8f);
        EXPECT_FLOAT_EQ(pPlain->m_fLength, 2.0f);
        EXPECT_EQ(pPlain->GetForm2(), 0);
        EXPECT_EQ(pPlain->GetLegs(), 1);
        doc.CloseDocument();
    }
}

// A branch-side feeder linked again as a plain previous device or as the previous branch device
// leaves the branch-side list: its loads take the first inlet again, in both forms.
TEST(CGLCrossConveyer, ABranchFeederLinkedAgainOtherwiseFeedsTheFirstInlet)
{
    struct SCase
    {
        const char* pszForm;
        int nKind; // 0 the feeder's next link, 1 its branch link to the cross
    };
    for (const SCase& c :
         {SCase{"first", 0}, SCase{"first", 1}, SCase{"second", 0}, SCase{"second", 1}})
    {
        SCOPED_TRACE(::testing::Message() << c.pszForm << " form, link kind " << c.nKind);
        CConveyerModel model;
        CGLCrossConveyer* pCross = model.Add(
            std::string(c.pszForm) == "first" ? new CGLCrossConveyer : new CGLCrossConveyer2);
        CGLConveyer* pFeeder = model.AddConveyer("F");
        ASSERT_TRUE(ConnectElements(pFeeder, pCross, false, 1, 0, true));
        ASSERT_EQ(pCross->IsInputOf(pFeeder), 1);
        ConnectElementsSimple(pFeeder, pCross, c.nKind, 0);
        EXPECT_EQ(pCross->IsInputOf(pFeeder), 0);
        EXPECT_TRUE(pCross->GetBranchFeeders().empty());
        CTestLoad* pLoad = model.AddLoad("L", 0.2f);
        pLoad->m_pParentDevice = pFeeder;
        ASSERT_EQ(pCross->AddBox(pLoad), 1);
        EXPECT_EQ(Names(pCross->Lane(0)), "L");
        // Set as the previous branch device (first or second) by any caller, it leaves as well.
        for (auto set :
             {&CGLElement::SetPreviousBranchDevice, &CGLElement::SetPreviousBranchDevice2})
        {
            pCross->AddFeeder(pFeeder, 0, 1);
            ASSERT_EQ(pCross->IsInputOf(pFeeder), 1);
            (pCross->*set)(pFeeder);
            EXPECT_EQ(pCross->IsInputOf(pFeeder), 0);
        }
    }
}

// The second form's blocked-outlet modes. Mode 2: a load for the next side (lane 2) enters when
// lane 2's last load has left the square and the branch outlet has room, and leaves by the branch
// outlet while lane 2 has no room for it. Mode 1 the other way round for a branch-bound load.
// The outlets hand on nothing: their loads stop with their fronts at the outlet ends.
TEST(CGLCrossConveyer2, BlockedOutletModesLetALoadInAndDivertIt)
{
    struct Case
    {
        const char* pszName;
        int nMode;
        bool bToBranch;
        float fNextSide, fBranch; // x of a 0.4 load on lane 2 and on lane 3, 0 for none
        bool bEnters;             // its front is in the square after one step
        int nLane;                // its lane after 30 more steps (0 still waiting, -1 any)
    };
    const Case cases[] = {
        {"mode 2, next side without room but clear: diverted", 2, false, 0.7f, 0.0f, true, 3},
        {"mode 2, next side not clear", 2, false, 0.3f, 0.0f, false, -1},
        {"mode 2, no room on the branch", 2, false, 0.0f, 0.7f, false, 0},
        {"mode 2, room on the next side", 2, false, 0.9f, 0.0f, true, 2},
        {"mode 1, branch without room but clear: diverted", 1, true, 0.0f, 0.7f, true, 2},
        {"mode 1, branch not clear", 1, true, 0.0f, 0.3f, false, -1},
        {"mode 1, no room on the next side", 1, true, 0.7f, 0.0f, false, 0},
        {"mode 1, room on the branch", 1, true, 0.0f, 0.9f, true, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CCrossModelOf<CGLCrossConveyer2> model;
        CGLCrossConveyer2& x = *model.m_pCross;
        x.m_pNextDevice = nullptr;
        x.m_pBranchNextDevice = nullptr;
        x.m_nBlockedOutletMode = c.nMode;
        model.BranchBarCode("BC_R");
        if (c.fNextSide > 0.0f)
            model.Place(2, "NEXT_SIDE", c.fNextSide);
        if (c.fBranch > 0.0f)
            model.Place(3, "BRANCH", c.fBranch);
        CTestLoad* pLoad = model.Place(0, "L", 0.58f); // front just short of the square
        if (c.bToBranch)
            pLoad->SetBarCode("BC_R");
        model.Step();
        if (c.bEnters)
        {
            EXPECT_GT(pLoad->GetLocalX() + 0.2f, 0.8f);
        }
        else
        {
            EXPECT_NEAR(pLoad->GetLocalX() + 0.2f, 0.8f - 0.000001f, 2e-7f);
        }
        if (c.nLane < 0)
            continue;
        model.Step(30);
        int nLane = -1;
        for (int k = 0; k < 4; ++k)
            for (CGLElement* p : x.Lane(k))
                if (p == pLoad)
                    nLane = k;
        EXPECT_EQ(nLane, c.nLane);
    }
}

// Selected alone, a cross conveyor of either form shows every branch-side feeder as an upstream
// element (highlight 3), as its plain previous device; deselected, none.
TEST(CGLCrossConveyer, SelectedItHighlightsEveryBranchSideFeeder)
{
    for (bool bSecond : {false, true})
    {
        SCOPED_TRACE(bSecond ? "second form" : "first form");
        CConveyerModel model;
        CGLCrossConveyer* pCross =
            model.Add(bSecond ? new CGLCrossConveyer2 : new CGLCrossConveyer);
        CGLConveyer* pMain = model.AddConveyer("M");
        CGLConveyer* pSideA = model.AddConveyer("A");
        CGLConveyer* pSideB = model.AddConveyer("B");
        ASSERT_TRUE(ConnectElementsSimple(pMain, pCross, 0, 0));
        ASSERT_TRUE(ConnectElements(pSideA, pCross, false, 1, 0, true));
        ASSERT_TRUE(ConnectElements(pSideB, pCross, false, 1, 0, true));
        ASSERT_EQ(Names(pCross->GetBranchFeeders()), "A,B");
        model.m_doc.ClearSelection();
        model.m_doc.SelectElement(pCross);
        for (CGLConveyer* p : {pMain, pSideA, pSideB})
            EXPECT_EQ(p->GetHighlight(), 3) << p->GetName();
        model.m_doc.ClearSelection();
        for (CGLConveyer* p : {pMain, pSideA, pSideB})
            EXPECT_EQ(p->GetHighlight(), 0) << p->GetName();
    }
}

// Deleted with two branch-side feeders, the cross conveyor cuts their links to it; undone, it
// comes back with both feeders on its branch inlet again, and a redo cuts them once more. A
// feeder disconnected from it as the view's disconnection does it comes back the same way.
TEST(CGLCrossConveyer, UndoingItsDeletionOrADisconnectionGivesBackItsBranchFeeders)
{
    CConveyerModel model;
    auto* pCross = model.Add(new CGLCrossConveyer);
    pCross->m_strName = "X";
    CGLConveyer* pF = model.AddConveyer("F");
    CGLConveyer* pG = model.AddConveyer("G");
    ASSERT_TRUE(ConnectElements(pF, pCross, false, 1, 0, true));
    ASSERT_TRUE(ConnectElements(pG, pCross, true, 1, 0, true)); // by G's branch outlet
    model.m_doc.ClearSelection();
    model.m_doc.SelectElement(pCross);
    model.m_doc.OnDelete();
    ASSERT_FALSE(model.m_doc.IsInElementList(pCross));
    EXPECT_EQ(pF->m_pNextDevice, nullptr);
    EXPECT_EQ(pG->m_pBranchNextDevice, nullptr);
    for (bool bRedo : {false, true, false})
    {
        SCOPED_TRACE(bRedo ? "redo" : "undo");
        ASSERT_TRUE(bRedo ? model.m_doc.Redo() : model.m_doc.Undo());
        EXPECT_EQ(Names(pCross->GetBranchFeeders()), bRedo ? "" : "F,G");
        EXPECT_EQ(pF->m_pNextDevice, bRedo ? nullptr : pCross);
        EXPECT_EQ(pG->m_pBranchNextDevice, bRedo ? nullptr : pCross);
    }

    model.m_doc.BeginUndoGroup();
    model.m_doc.RecordUndoCommand(pF, UNDO_DISCONNECT);
    model.m_doc.RecordUndoCommand(pCross, UNDO_DISCONNECT);
    ASSERT_TRUE(DisconnectElements(pF, pCross));
    model.m_doc.CommitUndoGroup();
    EXPECT_EQ(Names(pCross->GetBranchFeeders()), "G");
    EXPECT_EQ(pF->m_pNextDevice, nullptr);
    ASSERT_TRUE(model.m_doc.Undo());
    EXPECT_EQ(Names(pCross->GetBranchFeeders()), "F,G");
    EXPECT_EQ(pF->m_pNextDevice, pCross);
    ASSERT_TRUE(model.m_doc.Redo());
    EXPECT_EQ(Names(pCross->GetBranchFeeders()), "G");
}

// A size edit undone gives back the branch length the element had, also one the property page set
// shorter than the width or longer than the handle's 50, and a redo the edited length.
TEST(CGLCrossConveyer, ASizeEditUndoneGivesBackTheBranchLengthItHad)
{
    for (float fBranch : {0.3f, 60.0f, 3.5f})
    {
        SCOPED_TRACE(fBranch);
        CConveyerModel model;
        auto* pCross = model.Add(new CGLCrossConveyer);
        pCross->SetWidth(0.4f);
        CPropertyList& list = GetClassProperties(pCross);
        const CPropertyList* pDim = GetChildProperties(list.GetAt(0));
        ASSERT_NE(pDim, nullptr);
        ASSERT_EQ(pDim->GetAt(1)->GetName(), "Length_2");
        ASSERT_TRUE(pDim->GetAt(1)->SetNumber(pCross, fBranch));
        model.m_doc.BeginUndoGroup();
        model.m_doc.RecordUndoCommand(pCross, UNDO_SIZE);
        GetSetShapeValue(1, 1, 3.0f, pCross); // the length, as the size dialog sets it
        model.m_doc.CommitUndoGroup();
        ASSERT_TRUE(model.m_doc.Undo());
        EXPECT_FLOAT_EQ(pCross->m_fLength, 2.0f);
        EXPECT_FLOAT_EQ(pCross->m_fBranchLength, fBranch);
        EXPECT_FLOAT_EQ(pCross->LaneLength(3), fBranch / 2.0f);
        ASSERT_TRUE(model.m_doc.Redo());
        EXPECT_FLOAT_EQ(pCross->m_fLength, 3.0f);
        EXPECT_FLOAT_EQ(pCross->m_fBranchLength, fBranch);
    }
}

// A load deleted from the front of the branch outlet lane comes back on undo at its place in that
// lane, before the load that was behind it, and goes again on redo.
TEST(CGLCrossConveyer, ALoadDeletedFromTheBranchOutletComesBackInItsPlace)
{
    CCrossModel model;
    CGLCrossConveyer& x = *model.m_pCross;
    CTestLoad* pA = model.Place(CGLCrossConveyer::LANE_BRANCH_OUT, "A", 0.7f);
    model.Place(CGLCrossConveyer::LANE_BRANCH_OUT, "B", 0.3f);
    model.m_doc.ClearSelection();
    model.m_doc.SelectElement(pA);
    model.m_doc.OnDelete();
    EXPECT_EQ(Names(x.m_BranchOutList), "B");
    for (bool bRedo : {false, true, false})
    {
        SCOPED_TRACE(bRedo ? "redo" : "undo");
        ASSERT_TRUE(bRedo ? model.m_doc.Redo() : model.m_doc.Undo());
        EXPECT_EQ(Names(x.m_BranchOutList), bRedo ? "B" : "A,B");
    }
    EXPECT_EQ(pA->m_pParentDevice, &x);
    EXPECT_TRUE(x.Lane(CGLCrossConveyer::LANE_MAIN_OUT).empty());
}
