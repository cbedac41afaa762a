#include "../../support/LoadedObjects.h"
#include "../../support/OpenedModel.h"
#include "../../support/TestPartner.h"
#include "ConveyerTestKit.h"
#include "devices/conveyors/GLLRMergeConveyer.h"
#include "devices/conveyors/GLLRMergeConveyer2.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "devices/conveyors/GLStopperDevice.h"
#include "devices/loads/Pallet.h"
#include "elements/ElementProperty.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// A left/right merge of the defaults (inlets and outlet 1 m, width 0.4, 90 degrees) that hands
// its loads to a sink; the branch feeder is linked to the branch inlet.
struct CLRModel : CMergeModelOf<CGLLRMergeConveyer>
{
    CLRModel()
    {
        m_pMerge = Add(new CGLLRMergeConveyer);
        m_pMerge->m_strName = "LR";
        m_pMerge->SetDocument(&m_doc);
        m_pSink = Add(new CTestSink("SINK"));
        m_pBranchFeeder = Add(new CTestSink("BRANCH_FEEDER"));
        m_pMerge->m_pNextDevice = m_pSink;
        m_pMerge->AddFeeder(m_pBranchFeeder, 0, 1);
    }
};

// A pallet of the given length along its feeder and width, which it takes along the merge once
// turned by 90 degrees on arrival.
CGLPallet* AddLRTestPallet(CConveyerModel& model, const std::string& strName, float fLength,
                           float fWidth)
{
    auto* p = model.Add(new CGLPallet(0.0f, 0.0f, 0.0f, strName, 0, &model.m_doc, nullptr));
    p->SetSize(fLength, fWidth, 0.2f);
    return p;
}

// A merge of either form, fed on its main inlet by a conveyor, turning its main-inlet loads by
// 90 degrees, and handing its loads to a sink.
template <class TMerge> struct CLRTurningLine
{
    explicit CLRTurningLine(CConveyerModel& model)
    {
        m_pFeed = model.AddConveyer("FEED", 2.0f);
        m_pMerge = model.Add(new TMerge);
        m_pMerge->m_strName = "LR";
        m_pMerge->SetDocument(&model.m_doc);
        m_pSink = model.Add(new CTestSink("SINK"));
        m_pBranchFeeder = model.Add(new CTestSink("BRANCH_FEEDER"));
        CConveyerModel::Link(m_pFeed, m_pMerge);
        m_pMerge->m_pNextDevice = m_pSink;
        m_pMerge->AddFeeder(m_pBranchFeeder, 0, 1);
        m_pMerge->SetInputRotation(1);
        m_pMerge->m_fInputRotationAngle = 90.0f;
    }
    CGLConveyer* m_pFeed;
    TMerge* m_pMerge;
    CTestSink* m_pSink;
    CTestSink* m_pBranchFeeder;
};

// A line of pallets turned on arrival keeps the gap between their turned sides on the main inlet
// and the outlet while the next element refuses; all of them go on in order once it takes them.
template <class TMerge> void ExpectTurnedPalletsKeepTheirGap()
{
    CConveyerModel model;
    CLRTurningLine<TMerge> line(model);
    line.m_pSink->m_bAccept = false;
    std::vector<CGLPallet*> pallets;
    for (int i = 0; i < 3; ++i)
        pallets.push_back(AddLRTestPallet(model, "P" + std::to_string(i), 0.3f, 0.6f));
    std::size_t nFed = 0;
    for (int i = 0; i < 400; ++i)
    {
        if (nFed < pallets.size() && line.m_pFeed->m_WorkList.empty() &&
            line.m_pFeed->AddBox(pallets[nFed]))
            ++nFed;
        model.Step();
    }
    ASSERT_EQ(nFed, pallets.size());
    TMerge& m = *line.m_pMerge;
    ASSERT_EQ(m.GetWorkCount(), 3);
    // Head first along the line through the merge point, the outlet's loads measured from the
    // main inlet's start.
    std::vector<std::pair<CGLElement*, float>> along;
    for (CGLElement* p : m.m_ChildList)
        along.emplace_back(p, m.m_fMainInletLength + p->GetLocalX());
    for (CGLElement* p : m.m_WorkList)
        along.emplace_back(p, p->GetLocalX());
    ASSERT_EQ(along.size(), 3u);
    for (std::size_t i = 1; i < along.size(); ++i)
    {
        CGLElement* p = along[i].first;
        EXPECT_FLOAT_EQ(p->GetLength(), 0.6f);
        const float fRear = along[i - 1].second - along[i - 1].first->GetLength() / 2.0f;
        const float fFront = along[i].second + p->GetLength() / 2.0f;
        EXPECT_NEAR(fRear - fFront, 0.03f, 1e-4f) << p->m_strName;
    }
    line.m_pSink->m_bAccept = true;
    model.Step(200);
    ASSERT_EQ(line.m_pSink->m_Arrived.size(), 3u);
    for (std::size_t i = 0; i < pallets.size(); ++i)
        EXPECT_EQ(line.m_pSink->m_Arrived[i], pallets[i]);
}

// Whether a pallet turned on arrival has reached its sensor and stop points is judged by its
// turned footprint: one that reaches past the sensor point once turned is queued as it arrives,
// ahead of a branch load that reaches its sensor point in the first step; a shorter one, queued
// behind that branch load, waits with its turned front at the stop point (1 - 0.2) while the
// branch load is held at the merge point.
template <class TMerge> void ExpectTurnedPalletsQueueAndStopByTheirFootprint()
{
    struct Case
    {
        const char* pszCase;
        float fWidth;          // the pallet's length once turned
        bool bQueuedOnArrival; // the pallet is the merge queue's only load once accepted
        bool bDelay;           // the branch load waits out the merge delay at the merge point
        const char* pszFirst;  // the load the sink takes first
    };
    for (const Case& c : {Case{"past the sensor on arrival", 1.4f, true, false, "P"},
                          Case{"held at the stop point", 0.6f, false, true, "A"}})
    {
        SCOPED_TRACE(c.pszCase);
        CConveyerModel model;
        CLRTurningLine<TMerge> line(model);
        TMerge& m = *line.m_pMerge;
        m.m_bMergeDelay = c.bDelay ? 1 : 0;
        CTestLoad* pA = model.AddLoad("A", 0.2f);
        pA->m_pParentDevice = line.m_pBranchFeeder;
        ASSERT_EQ(m.AddBox(pA), 1);
        pA->SetLocalX(0.47f); // its front 0.03 short of the sensor point
        CGLPallet* pPallet = AddLRTestPallet(model, "P", 0.3f, c.fWidth);
        pPallet->m_pParentDevice = line.m_pFeed;
        ASSERT_EQ(m.AddBox(pPallet), 1);
        EXPECT_EQ(m.GetMergeQueue(), c.bQueuedOnArrival ? CElementList{pPallet} : CElementList{});
        if (c.bDelay)
        {
            model.Step(30); // the branch load waits at the merge point from the 14th step on
            ASSERT_EQ(m.InletList(1), CElementList{pA});
            EXPECT_NEAR(pPallet->GetLocalX() + pPallet->GetLength() / 2.0f, m.StopPoint(0), 1e-4f);
        }
        model.Step(200);
        ASSERT_EQ(line.m_pSink->m_Arrived.size(), 2u);
        EXPECT_EQ(line.m_pSink->m_Arrived[0]->m_strName, c.pszFirst);
    }
}

// One load at a time, a pallet turned on arrival waits in the middle of the outlet while the next
// element's room is no longer than its turned length (0.6), though longer than its length along
// the feeder; given more, it goes on.
template <class TMerge> void ExpectATurnedPalletWaitsMidOutletForItsFootprint()
{
    CConveyerModel model;
    CLRTurningLine<TMerge> line(model);
    TMerge& m = *line.m_pMerge;
    m.m_bControlMode = 1;
    m.m_nMaxLoadCount = 0;
    line.m_pSink->m_fRoom = 0.6f;
    CGLPallet* pPallet = AddLRTestPallet(model, "P", 0.3f, 0.6f);
    pPallet->m_pParentDevice = line.m_pFeed;
    ASSERT_EQ(m.AddBox(pPallet), 1);
    model.Step(80);
    ASSERT_EQ(m.m_ChildList, CElementList{pPallet});
    EXPECT_NEAR(pPallet->GetLocalX(), m.m_fOutletLength / 2.0f, 1e-5f);
    line.m_pSink->m_fRoom = 0.61f;
    model.Step(40);
    EXPECT_TRUE(m.m_ChildList.empty());
    EXPECT_EQ(line.m_pSink->m_Arrived, CElementList{pPallet});
}
} // namespace

TEST(CGLLRMergeConveyer, ClearancesStopAndSensorPoints)
{
    CGLLRMergeConveyer merge;
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_NEAR(merge.Clearance(k), -0.2f, 1e-6f);
        EXPECT_NEAR(merge.StopPoint(k), 0.8f, 1e-6f);
        EXPECT_NEAR(merge.SensorPoint(k), 0.6f, 1e-6f);
    }
    merge.SetBranchAngle2(60.0f);
    merge.SetMainStopPosition(0.5f); // beyond the clearance: the clearance point itself
    merge.UpdateGeometry();
    EXPECT_NEAR(merge.Clearance(0), -0.2f / std::tan(1.0471976f) - 0.2f / std::sin(1.0471976f),
                1e-5f);
    EXPECT_FLOAT_EQ(merge.StopPoint(0), 1.0f + merge.Clearance(0));
    EXPECT_FLOAT_EQ(merge.SensorPoint(0), merge.StopPoint(0));
    merge.SetBranchAngle2(180.0f); // refused
    EXPECT_FLOAT_EQ(merge.GetBranchAngle2(), 60.0f);
}

TEST(CGLLRMergeConveyer, AnAngleSetByNameLaysOutTheInletsAnywhereBetweenTheInletLine)
{
    struct Case
    {
        float fAngle; // set through the property "Angle"
        float fKept;  // what the merge keeps
    };
    for (const Case& c : {Case{5.0f, 5.0f}, Case{175.0f, 175.0f}, Case{120.0f, 120.0f},
                          Case{0.0f, 90.0f}, Case{180.0f, 90.0f}, Case{-30.0f, 90.0f}})
    {
        SCOPED_TRACE(c.fAngle);
        CGLLRMergeConveyer merge;
        CMessageParam value;
        value.SetFloat(c.fAngle);
        SetClassPropertyValue(&merge, "Angle", value);
        EXPECT_FLOAT_EQ(merge.GetBranchAngle2(), c.fKept);
        merge.UpdateGeometry();
        // Width 0.4, inlets 1 m, stops 0 and sensors -0.2: the clearances from the angle, the
        // stop points on them and the sensor points 0.2 before.
        const double a = c.fKept * 3.141592653589793 / 180.0;
        const float c1 = static_cast<float>(-0.2 / std::tan(a) - 0.2 / std::sin(a));
        const float c2 = static_cast<float>(0.2 / std::tan(a) - 0.2 / std::sin(a));
        EXPECT_NEAR(merge.Clearance(0), c1, 1e-5f);
        EXPECT_NEAR(merge.Clearance(1), c2, 1e-5f);
        EXPECT_NEAR(merge.StopPoint(0), 1.0f + c1, 1e-5f);
        EXPECT_NEAR(merge.SensorPoint(0), 0.8f + c1, 1e-5f);
        EXPECT_NEAR(merge.StopPoint(1), 1.0f + c2, 1e-5f);
        EXPECT_NEAR(merge.SensorPoint(1), 0.8f + c2, 1e-5f);
    }
}

TEST(CGLLRMergeConveyer, PriorityInletPassesFirstFromItsSensorOn)
{
    struct Case
    {
        int nPriority;
        std::vector<std::string> order;
    };
    for (const Case& c : {Case{0, {"B", "A"}}, Case{1, {"A", "B"}}})
    {
        CLRModel model;
        model.m_pMerge->SetMergePriority(c.nPriority);
        CTestLoad* pB = model.Place(1, "B", 0.55f, 0.2f);
        model.m_pMerge->JoinMergeQueue(1, pB);
        model.Place(0, "A", 0.45f, 0.2f);
        model.Step(80);
        EXPECT_EQ(model.Arrivals(), c.order) << c.nPriority;
        EXPECT_TRUE(model.m_pMerge->GetMergeQueue().empty());
        EXPECT_EQ(model.m_pMerge->GetWorkCount(), 0);
    }
}

// Two short loads following each other on one inlet and a load on the other inlet that crosses
// its sensor point just before them, all three well short of their stop points (sensor points at
// 0.3, stop points at 0.8): with no priority they pass in sensor order; when their inlet is the
// favoured one, the second of them queues right behind the first, ahead of the other inlet's
// load, so both pass first in their own order (queued before the first, it would wait behind it
// for good).
TEST(CGLLRMergeConveyer, APriorityInletsFollowingLoadQueuesRightBehindItsLeader)
{
    struct Case
    {
        int nPair; // the inlet of the two following loads
        int nPriority;
        std::vector<std::string> order;
    };
    for (const Case& c : {Case{1, 0, {"O", "P1", "P2"}}, Case{1, 2, {"P1", "P2", "O"}},
                          Case{0, 0, {"O", "P1", "P2"}}, Case{0, 1, {"P1", "P2", "O"}}})
    {
        SCOPED_TRACE(testing::Message() << "pair on " << c.nPair << ", priority " << c.nPriority);
        CLRModel model;
        CGLLRMergeConveyer& m = *model.m_pMerge;
        m.SetMergePriority(c.nPriority);
        m.SetMainSensorPosition(-0.5f);
        m.SetBranchSensorPosition(-0.5f);
        m.OnParametersChanged();
        ASSERT_NEAR(m.SensorPoint(c.nPair), 0.3f, 1e-5f);
        model.Place(1 - c.nPair, "O", 0.22f, 0.1f); // its front crosses in the first step
        model.Place(c.nPair, "P1", 0.2f, 0.1f);     // in the second
        model.Place(c.nPair, "P2", 0.07f, 0.1f);    // in the fifth, P1 still short of its stop
        model.Step(200);
        EXPECT_EQ(model.Arrivals(), c.order);
        EXPECT_TRUE(m.GetMergeQueue().empty());
    }
}

// Two loads that cross their sensor points in the same step queue in the order their heads are
// handled: the one nearer the merge point first, the main inlet's on a tie. A branch load that
// already holds its pass permission passes before a main-inlet load of priority 1 queued after it.
TEST(CGLLRMergeConveyer, TiesAndAPassPermissionDecideWhoPassesFirst)
{
    struct Case
    {
        const char* pszCase;
        int nPriority;
        float fMainX, fBranchX;
        bool bBranchMayPass; // the branch load stands at its stop point, queued and let through
        std::vector<std::string> order;
    };
    for (const Case& c : {Case{"tie", 0, 0.3f, 0.3f, false, {"A", "B"}},
                          Case{"branch nearer", 0, 0.3f, 0.31f, false, {"B", "A"}},
                          Case{"main nearer", 0, 0.31f, 0.3f, false, {"A", "B"}},
                          Case{"priority, let through", 1, 0.45f, 0.7f, true, {"B", "A"}}})
    {
        SCOPED_TRACE(c.pszCase);
        CLRModel model;
        CGLLRMergeConveyer& m = *model.m_pMerge;
        m.SetMergePriority(c.nPriority);
        model.Place(0, "A", c.fMainX, 0.2f);
        CTestLoad* pB = model.Place(1, "B", c.fBranchX, 0.2f);
        if (c.bBranchMayPass)
        {
            m.JoinMergeQueue(1, pB);
            pB->SetBit(MERGE_LOAD_MAY_PASS, true);
        }
        model.Step(80);
        EXPECT_EQ(model.Arrivals(), c.order);
        EXPECT_TRUE(m.GetMergeQueue().empty());
    }
}

TEST(CGLLRMergeConveyer, AcceptingByInletAndControlMode)
{
    CLRModel model;
    CGLLRMergeConveyer& m = *model.m_pMerge;
    // A load without a sender (the AddBox command's) enters the main inlet; a kind-0 branch
    // feeder's load the branch inlet.
    m.ExecuteCommand(
        []
        {
            auto* p = new CMessage;
            p->SetCommand("AddBox");
            return p;
        }());
    EXPECT_EQ(m.m_WorkList.size(), 1u);
    CTestLoad* pB = model.AddLoad("B", 0.4f);
    pB->m_pParentDevice = model.m_pBranchFeeder;
    EXPECT_EQ(m.AddBox(pB), 1);
    EXPECT_EQ(m.m_WorkList2.size(), 1u);

    m.m_bControlMode = 1;
    m.m_nMaxLoadCount = 0; // one load per inlet
    CTestLoad* pB2 = model.AddLoad("B2", 0.1f);
    pB2->m_pParentDevice = model.m_pBranchFeeder;
    EXPECT_EQ(m.AddBox(pB2), 0);
    EXPECT_EQ(m.GetFreeRoom(model.m_pBranchFeeder, pB2), 0.0f);

    m.m_nMaxLoadCount = 3; // no room test while fewer than three are held
    EXPECT_EQ(m.AddBox(pB2), 1);
    CTestLoad* pB3 = model.AddLoad("B3", 0.1f);
    pB3->m_pParentDevice = model.m_pBranchFeeder;
    EXPECT_EQ(m.AddBox(pB3), 0);
}

// One load at a time (control mode, no load limit): while a load stands on the outlet, the next
// load of each inlet waits at its inlet's waiting point, the middle of the inlet's free part
// ((1 - 0.2) / 2 = 0.4); once the outlet is empty they pass, the main inlet's first on a tie.
TEST(CGLLRMergeConveyer, OneAtATimeALoadPassesItsWaitingPointOnlyWhileTheOutletIsEmpty)
{
    CLRModel model;
    CGLLRMergeConveyer& m = *model.m_pMerge;
    m.m_bControlMode = 1;
    m.m_nMaxLoadCount = 0;
    model.m_pSink->m_bAccept = false;
    CTestLoad* pA = model.AddLoad("A", 0.2f);
    ASSERT_EQ(m.AddBox(pA), 1);
    model.Step(60);
    ASSERT_EQ(m.m_ChildList, CElementList{pA}); // refused by the sink: it stays on the outlet

    CTestLoad* pB = model.AddLoad("B", 0.2f);
    CTestLoad* pC = model.AddLoad("C", 0.2f);
    pC->m_pParentDevice = model.m_pBranchFeeder;
    ASSERT_EQ(m.AddBox(pB), 1);
    ASSERT_EQ(m.AddBox(pC), 1);
    model.Step(60);
    EXPECT_EQ(m.m_WorkList, CElementList{pB});
    EXPECT_EQ(m.m_WorkList2, CElementList{pC});
    EXPECT_NEAR(pB->GetLocalX(), 0.4f, 1e-5f);
    EXPECT_NEAR(pC->GetLocalX(), 0.4f, 1e-5f);

    model.m_pSink->m_bAccept = true;
    model.Step(200);
    EXPECT_EQ(model.Arrivals(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(m.GetWorkCount(), 0);
}

// A load accepted with half its length already beyond its inlet's sensor point (1 - 0.4 = 0.6
// from the inlet's start) joins the merge queue at once; a shorter one only when it gets there.
TEST(CGLLRMergeConveyer, ALoadAcceptedBeyondItsSensorPointQueuesAtOnce)
{
    struct Case
    {
        int nInlet;
        float fLength;
        bool bQueued;
    };
    for (const Case& c :
         {Case{0, 1.0f, false}, Case{0, 1.4f, true}, Case{1, 1.0f, false}, Case{1, 1.4f, true}})
    {
        CLRModel model;
        CTestLoad* pLoad = model.AddLoad("L", c.fLength);
        if (c.nInlet == 1)
            pLoad->m_pParentDevice = model.m_pBranchFeeder;
        ASSERT_EQ(model.m_pMerge->AddBox(pLoad), 1) << c.nInlet << " " << c.fLength;
        EXPECT_EQ(model.m_pMerge->InletList(c.nInlet), CElementList{pLoad});
        EXPECT_EQ(model.m_pMerge->GetMergeQueue().size(), c.bQueued ? 1u : 0u)
            << c.nInlet << " " << c.fLength;
    }
}

TEST(CGLLRMergeConveyer, MergeDelayHoldsEachLoadForTheCycleTime)
{
    CLRModel model;
    model.m_pMerge->m_bMergeDelay = 1;
    CTestLoad* pA = model.Place(0, "A", 0.5f, 0.2f);
    int nHeld = 0;
    for (int i = 0; i < 100 && model.m_pSink->m_Arrived.empty(); ++i)
    {
        model.Step();
        if (!model.m_pMerge->m_WorkList.empty() && pA->GetLocalX() >= 1.0f - 1e-6f)
            ++nHeld;
    }
    EXPECT_NEAR(nHeld * 0.05, 1.0, 0.051);
    EXPECT_EQ(model.Arrivals(), (std::vector<std::string>{"A"}));
}

// The outlet's head stops with its front at the outlet's end without a next element, stays
// where it was offered while the next element refuses it, and, one load at a time, waits in
// the middle of the outlet while the next element's room is no longer than it; the load behind
// closes up to it and stops. Given room, both go on in order.
TEST(CGLLRMergeConveyer, TheOutletsHeadWaitsWhereItCannotGoOn)
{
    struct Case
    {
        const char* pszCase;
        bool bNext, bAccept, bOneAtATime;
        float fRoom;
        float fLowX, fHighX; // where the head load waits
    };
    for (const Case& c : {Case{"no next element", false, true, false, 100.0f, 0.9f, 0.9f},
                          Case{"refused", true, false, false, 100.0f, 0.96f, 1.0f},
                          Case{"one at a time", true, true, true, 0.2f, 0.5f, 0.5f}})
    {
        SCOPED_TRACE(c.pszCase);
        CLRModel model;
        CGLLRMergeConveyer& m = *model.m_pMerge;
        m.m_bControlMode = c.bOneAtATime ? 1 : 0;
        if (!c.bNext)
            m.m_pNextDevice = nullptr;
        model.m_pSink->m_bAccept = c.bAccept;
        model.m_pSink->m_fRoom = c.fRoom;
        CTestLoad* pA = model.AddLoad("A", 0.2f);
        CTestLoad* pB = model.AddLoad("B", 0.2f);
        for (auto [p, x] : {std::pair{pA, 0.3f}, std::pair{pB, 0.0f}})
        {
            p->SetLocalX(x);
            p->m_pParentDevice = &m;
            m.m_ChildList.push_back(p);
        }
        model.Step(60);
        EXPECT_EQ(m.m_ChildList, (CElementList{pA, pB}));
        EXPECT_GE(pA->GetLocalX(), c.fLowX - 1e-5f);
        EXPECT_LE(pA->GetLocalX(), c.fHighX + 1e-5f);
        EXPECT_NEAR(pB->GetLocalX(), pA->GetLocalX() - 0.1f - 0.03f - 0.1f, 1e-5f);
        EXPECT_TRUE(model.m_pSink->m_Arrived.empty());
        m.m_pNextDevice = model.m_pSink;
        model.m_pSink->m_bAccept = true;
        model.m_pSink->m_fRoom = 100.0f;
        model.Step(60);
        EXPECT_EQ(model.Arrivals(), (std::vector<std::string>{"A", "B"}));
        EXPECT_TRUE(m.m_ChildList.empty());
    }
}

// With nothing on the outlet, a load longer than the short inlet opposite it still reaches the
// merge point and goes on; the next one, fed in as soon as there is room, follows it.
TEST(CGLLRMergeConveyer, ALongLoadPassesAnEmptyOutletWhateverTheOtherInletsLength)
{
    for (const int k : {0, 1})
    {
        SCOPED_TRACE(k);
        CLRModel model;
        CGLLRMergeConveyer& m = *model.m_pMerge;
        // The inlet the loads come on is long, the one opposite short, as the handles leave them.
        m.GetDimensionOffset2(1, k == 0 ? 7 : 8, 2.0f);
        m.GetDimensionOffset2(1, k == 0 ? 8 : 7, 0.5f);
        m.GetDimensionOffset2(1, 9, 2.0f);
        ASSERT_FLOAT_EQ(m.m_fLength, 2.5f);
        model.m_pSink->m_fRoom = 100.0f;
        std::vector<CTestLoad*> waiting = {model.AddLoad("A", 1.2f), model.AddLoad("B", 1.2f)};
        CGLElement* pFeeder = k == 1 ? model.m_pBranchFeeder : nullptr;
        for (int i = 0; i < 400 && model.m_pSink->m_Arrived.size() < 2; ++i)
        {
            if (!waiting.empty() && m.GetFreeRoom(pFeeder, waiting.front()) > 1.2f)
            {
                waiting.front()->m_pParentDevice = pFeeder;
                ASSERT_EQ(m.AddBox(waiting.front()), 1);
                waiting.erase(waiting.begin());
            }
            model.Step();
        }
        EXPECT_EQ(model.Arrivals(), (std::vector<std::string>{"A", "B"}));
    }
}

// A load that goes while it waits at the merge point under the merge delay (deleted, or taken
// off by a worker) takes its waited time with it: the next load there waits the whole cycle time.
TEST(CGLLRMergeConveyer, TheNextLoadAtTheMergePointWaitsTheWholeDelay)
{
    for (bool bDelete : {true, false})
    {
        SCOPED_TRACE(bDelete);
        CLRModel model;
        CGLLRMergeConveyer& m = *model.m_pMerge;
        m.m_bMergeDelay = 1;
        CTestLoad* pA = model.Place(0, "A", 0.95f, 0.2f);
        pA->SetBarCode("BA");
        model.Step(12); // A has waited at the merge point for about half the cycle time
        ASSERT_EQ(m.m_WorkList, CElementList{pA});
        ASSERT_FLOAT_EQ(pA->GetLocalX(), 1.0f);
        if (bDelete)
        {
            model.m_doc.SelectElement(pA);
            model.m_doc.OnDelete();
        }
        else
        {
            CGLElement* pTaken = nullptr;
            ASSERT_EQ(m.FindWorkByBarCode(&pTaken, "BA"), 1);
        }
        CTestLoad* pB = model.Place(0, "B", 1.0f, 0.2f);
        int nHeld = 0;
        for (int i = 0; i < 100 && model.m_pSink->m_Arrived.empty(); ++i)
        {
            model.Step();
            if (!m.m_WorkList.empty() && pB->GetLocalX() >= 1.0f - 1e-6f)
                ++nHeld;
        }
        EXPECT_NEAR(nHeld * 0.05, 1.0, 0.051);
        EXPECT_EQ(model.Arrivals(), (std::vector<std::string>{"B"}));
    }
}

// A stopper holds a load by its hold bits: the merge leaves such a load where it is, on either
// inlet and on the outlet, and the loads behind it close up; let go, both go on to the sink.
TEST(CGLLRMergeConveyer, ALoadHeldByAStoppersBitsStaysWhereItIs)
{
    ExpectHeldLoadsStay<CLRModel>(
        [](CGLLRMergeConveyer& m) -> CElementList& { return m.m_ChildList; }, 0.4f);
}

// A stopper placed on the merge with the document's command stands at its middle, the main
// inlet's merge point: it holds the load that reaches it until it drops, and the merge keeps it
// there instead of letting it pass onto the outlet.
TEST(CGLLRMergeConveyer, AStopperPlacedOnItHoldsTheMainInletsLoad)
{
    CLRModel model;
    model.m_doc.SelectElement(model.m_pMerge);
    model.m_doc.OnAddStopper();
    CGLStopperDevice* pStopper = nullptr;
    for (CGLElement* p : model.m_doc.GetElements())
        if (auto* pFound = dynamic_cast<CGLStopperDevice*>(p))
            pStopper = pFound;
    ASSERT_NE(pStopper, nullptr);
    ASSERT_EQ(pStopper->GetParentDevice(), model.m_pMerge);
    CTestLoad* pA = model.Place(0, "A", 0.5f, 0.2f);
    model.Step(40);
    EXPECT_TRUE(model.m_pSink->m_Arrived.empty());
    EXPECT_EQ(pA->GetParentDevice(), model.m_pMerge);
    EXPECT_LT(pA->GetLocalX(), 1.0f);
    pStopper->SetStopperUp(0);
    model.Step(60);
    EXPECT_EQ(model.Arrivals(), (std::vector<std::string>{"A"}));
}

TEST(CGLLRMergeConveyer, RecordsAndTheLengthProperty)
{
    CLRModel model;
    CGLLRMergeConveyer& m = *model.m_pMerge;
    m.SetMergePriority(2);
    m.m_fMainInletLength = 1.5f;
    CTestLoad* pA = model.Place(0, "A", 0.7f, 0.2f);
    m.JoinMergeQueue(0, pA);
    CArchive out;
    m.Serialize(out);
    CGLLRMergeConveyer back;
    CArchive in(out.GetBuffer());
    back.Serialize(in);
    LeaveLoadedToTest(in);
    EXPECT_EQ(back.GetMergePriority(), 2);
    EXPECT_FLOAT_EQ(back.GetMainInletLength(), 1.5f);
    EXPECT_EQ(back.GetMergeQueue().size(), 1u);
    ASSERT_EQ(back.m_BranchFeeders[0].size(), 1u);

    // Version 1: speed and form code, old format, half lengths, the side edge moved.
    CGLElement plain;
    plain.m_fLength = 3.0f;
    plain.m_fWidth = 0.4f;
    CArchive ar;
    plain.Serialize(ar);
    ar << std::int32_t(1) << 0.5f << std::int32_t(4);
    ar << std::int32_t(1) << std::int32_t(0) << std::int32_t(0);
    ar << std::int32_t(0) << 0.0f << std::int32_t(0) << 0.0f;
    ar << 0.0f << 0.0f << -0.2f << -0.2f << 0.0f << std::int32_t(0) << 90.0f;
    ar << 1.0f << 90.0f << std::int32_t(0) << 0.0f;
    for (int i = 0; i < 4; ++i)
        ar.WriteObjectList(CElementList{});
    CGLLRMergeConveyer old;
    CArchive rd(ar.GetBuffer());
    old.Serialize(rd);
    LeaveLoadedToTest(rd);
    EXPECT_FLOAT_EQ(old.m_fSpeed, 0.5f);
    EXPECT_EQ(old.m_nForm, 0);
    EXPECT_EQ(old.m_nForm2, 1);
    EXPECT_EQ(old.m_bOldFormat, 1);
    EXPECT_EQ(rd.GetBytesLeft(), 0u); // no second-branch list
    EXPECT_FLOAT_EQ(old.GetMainInletLength(), 1.5f);
    EXPECT_FLOAT_EQ(old.GetBranchInletLength(), 1.5f);
    EXPECT_FLOAT_EQ(old.m_fPositionY, 0.2f);

    // Version 4: its forms and switches are kept, the reference point is the centre already and
    // the inlet lengths are still half the length each.
    CArchive ar4;
    plain.Serialize(ar4);
    ar4 << std::int32_t(4);
    ar4 << std::int32_t(1) << std::int32_t(0) << std::int32_t(0);
    ar4 << std::int32_t(0) << 0.0f << std::int32_t(0) << 0.0f;
    ar4 << 0.0f << 0.0f << -0.2f << -0.2f << 0.0f << std::int32_t(0) << 90.0f;
    ar4 << 1.0f << 90.0f << std::int32_t(0) << 0.0f;
    for (int i = 0; i < 4; ++i)
        ar4.WriteObjectList(CElementList{});
    ar4 << std::int32_t(2) << std::int32_t(3) << 0.0f << 0.0f;             // forms, delays
    ar4 << std::int32_t(1) << std::int32_t(4) << std::int32_t(1) << 0.05f; // delay, count, mode
    ar4 << std::int32_t(0);                                                // old format
    ar4.WriteObjectList(CElementList{});                                   // second branch
    CGLLRMergeConveyer four;
    CArchive rd4(ar4.GetBuffer());
    four.Serialize(rd4);
    LeaveLoadedToTest(rd4);
    EXPECT_EQ(rd4.GetBytesLeft(), 0u);
    EXPECT_EQ(four.m_nForm2, 2);
    EXPECT_EQ(four.m_nForm3, 3);
    EXPECT_EQ(four.m_bMergeDelay, 1);
    EXPECT_EQ(four.m_nMaxLoadCount, 4);
    EXPECT_EQ(four.m_bControlMode, 1);
    EXPECT_FLOAT_EQ(four.m_fLoadGap, 0.05f);
    EXPECT_EQ(four.m_bOldFormat, 0);
    EXPECT_FLOAT_EQ(four.GetMainInletLength(), 1.5f);
    EXPECT_FLOAT_EQ(four.GetBranchInletLength(), 1.5f);
    EXPECT_FLOAT_EQ(four.m_fPositionY, 0.0f);

    // The property Length is the outlet length.
    CMessageParam value;
    value.SetFloat(2.5f);
    EXPECT_TRUE(SetClassPropertyValue(&m, "Length", value));
    EXPECT_FLOAT_EQ(m.GetOutletLength(), 2.5f);
}

// A record of the current version read back holds every setting, both message lists, the merge
// queue and the feeder lists, and writes the same bytes again.
TEST(CGLLRMergeConveyer, ARecordReadBackKeepsEverySettingAndBothMessageLists)
{
    CLRModel model;
    CGLLRMergeConveyer& m = *model.m_pMerge;
    auto* pSubscribe = new CMessage;
    pSubscribe->SetCommand("SetReportEvent");
    pSubscribe->SetOriginName("PARTNER");
    pSubscribe->SetEventName("ArrivedBox");
    m.ExecuteCommand(pSubscribe);
    auto* pSecond = new CMessage;
    pSecond->SetEventName("SECOND");
    m.MessageQueue2().push_back(pSecond);
    m.m_bLegs = 0;
    m.m_bInputRotation = 1;
    m.m_fInputRotationAngle = 45.0f;
    m.m_bBranchInputRotation = 1;
    m.m_fBranchInputRotationAngle = -45.0f;
    m.m_bMergePointRotation = 1;
    m.m_fMergePointRotationAngle = 30.0f;
    m.m_fOutletLength = 2.5f;
    m.SetBranchAngle2(60.0f);
    m.SetMergePriority(2);
    m.m_nForm2 = 2;
    m.m_nForm3 = 1;
    m.m_bMergeDelay = 1;
    m.m_nMaxLoadCount = 3;
    m.m_bControlMode = 1;
    m.m_fLoadGap = 0.05f;
    m.m_fMainInletLength = 1.5f;
    m.m_fBranchInletLength = 1.25f;
    m.JoinMergeQueue(0, model.Place(0, "A", 0.7f, 0.2f));
    CQoremuDoc opened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(model.m_doc, opened, strError)) << strError;
    auto* pBack = dynamic_cast<CGLLRMergeConveyer*>(opened.FindElementByName("LR"));
    ASSERT_NE(pBack, nullptr);
    CGLLRMergeConveyer& back = *pBack;
    ASSERT_EQ(back.m_MessageQueue.size(), 1u);
    EXPECT_EQ(back.m_MessageQueue[0]->GetEventName(), "ArrivedBox");
    ASSERT_EQ(back.GetMessageQueue2().size(), 1u);
    EXPECT_EQ(back.GetMessageQueue2()[0]->GetEventName(), "SECOND");
    struct
    {
        const char* pszField;
        double dBack, dWant;
    } const aCases[] = {
        {"legs", double(back.m_bLegs), 0},
        {"input rotation", double(back.m_bInputRotation), 1},
        {"input rotation angle", back.m_fInputRotationAngle, 45},
        {"branch input rotation", double(back.m_bBranchInputRotation), 1},
        {"branch input rotation angle", back.m_fBranchInputRotationAngle, -45},
        {"merge point rotation", double(back.m_bMergePointRotation), 1},
        {"merge point rotation angle", back.m_fMergePointRotationAngle, 30},
        {"outlet length", back.GetOutletLength(), 2.5},
        {"angle", back.GetBranchAngle2(), 60},
        {"priority", double(back.GetMergePriority()), 2},
        {"form 2", double(back.m_nForm2), 2},
        {"form 3", double(back.m_nForm3), 1},
        {"merge delay", double(back.m_bMergeDelay), 1},
        {"max load count", double(back.m_nMaxLoadCount), 3},
        {"control mode", double(back.m_bControlMode), 1},
        {"load gap", back.m_fLoadGap, 0.05},
        {"main inlet length", back.GetMainInletLength(), 1.5},
        {"branch inlet length", back.GetBranchInletLength(), 1.25},
        {"merge queue", double(back.GetMergeQueue().size()), 1},
        {"kind-0 feeders", double(back.m_BranchFeeders[0].size()), 1},
    };
    for (const auto& c : aCases)
        EXPECT_NEAR(c.dBack, c.dWant, 1e-6) << c.pszField;
    EXPECT_EQ(back.GetMergeQueue().front(), opened.FindElementByName("A"));
    EXPECT_EQ(back.m_BranchFeeders[0].front(), opened.FindElementByName("BRANCH_FEEDER"));
    CArchive first, second;
    model.m_doc.WriteModel(first);
    opened.WriteModel(second);
    EXPECT_EQ(second.GetBuffer(), first.GetBuffer());
}

TEST(CGLLRMergeConveyer, AnEmptyProfileSectionIsFilledWithTheDefaults)
{
    CTempProfile profile;
    std::ofstream(profile.m_strPath) << "[LR_MergeConveyer]\n";
    {
        CGLLRMergeConveyer merge;
    }
    const std::string strText = profile.Read();
    for (const char* psz :
         {"Speed=48.000000", "StartLength=1.000000", "EndLength=1.000000", "BranchLength=1.000000",
          "Height=0.700000", "Width=0.400000", "BranchAngle=90.000000", "MergePointRotation=FALSE",
          "Color_1_Red=204", "Color_1_Green=153", "Color_1_Blue=76", "Form_1=1", "Legs=TRUE"})
        EXPECT_NE(strText.find(psz), std::string::npos) << psz;

    std::ofstream(profile.m_strPath) << "[LR_MergeConveyer]\nBranchLength=2.5\nForm_2=3\n";
    CGLLRMergeConveyer merge;
    EXPECT_FLOAT_EQ(merge.GetOutletLength(), 2.5f);
    EXPECT_EQ(merge.m_nForm2, 2);

    // The file's angle goes through the angle's setter: one the outlet can leave at is taken
    // (the dimension handle's 10..170 do not bound it), 0 or 180 is refused and both merges keep
    // their 90.
    for (const auto& [pszAngle, fWant] :
         {std::pair{"120", 120.0f}, std::pair{"175", 175.0f}, std::pair{"5", 5.0f},
          std::pair{"0", 90.0f}, std::pair{"180", 90.0f}})
    {
        std::ofstream(profile.m_strPath) << "[LR_MergeConveyer]\nBranchAngle=" << pszAngle << "\n";
        CGLLRMergeConveyer lr;
        EXPECT_FLOAT_EQ(lr.GetBranchAngle2(), fWant) << pszAngle;
        CGLLRMergeConveyer2 y;
        EXPECT_FLOAT_EQ(y.GetBranchAngle2(), fWant) << pszAngle;
    }
}

TEST(CGLLRMergeConveyer, ClearingPreviousLinksFallsBackOnTheFeederLists)
{
    CLRModel model;
    CGLLRMergeConveyer& merge = *model.m_pMerge;
    CTestSink* pKind1 = model.Add(new CTestSink("KIND1"));
    CTestSink* pKind2 = model.Add(new CTestSink("KIND2"));
    merge.AddFeeder(pKind1, 1, 1);
    merge.AddFeeder(pKind2, 2, 1);
    merge.m_pPreviousDevice = model.m_pSink;
    // The element's own link goes first and the feeder list keeps its entry.
    EXPECT_TRUE(merge.ClearPreviousLinksTo(model.m_pSink));
    EXPECT_EQ(merge.m_pPreviousDevice, nullptr);
    EXPECT_TRUE(merge.ClearPreviousLinksTo(model.m_pBranchFeeder));
    EXPECT_TRUE(merge.m_BranchFeeders[0].empty());
    EXPECT_FALSE(merge.ClearPreviousLinksTo(model.m_pBranchFeeder));
    // The branch link points to the last feeder added: cleared there, then from its list.
    EXPECT_TRUE(merge.ClearPreviousBranchLinkTo(pKind2));
    EXPECT_EQ(merge.m_BranchFeeders[2].size(), 1u);
    EXPECT_TRUE(merge.ClearPreviousBranch2LinkTo(pKind2));
    EXPECT_TRUE(merge.m_BranchFeeders[2].empty());
    EXPECT_TRUE(merge.ClearPreviousBranchLinkTo(pKind1));
    EXPECT_TRUE(merge.m_BranchFeeders[1].empty());
    EXPECT_FALSE(merge.ClearPreviousBranchLinkTo(pKind1));
    // Setting a branch link takes the element out of that kind's list.
    merge.AddFeeder(pKind1, 1, 1);
    merge.AddFeeder(pKind2, 2, 1);
    merge.SetPreviousBranchDevice(pKind1);
    merge.SetPreviousBranchDevice2(pKind2);
    EXPECT_EQ(merge.m_pPreviousBranchDevice, pKind1);
    EXPECT_EQ(merge.m_pPreviousBranchDevice2, pKind2);
    EXPECT_TRUE(merge.m_BranchFeeders[1].empty());
    EXPECT_TRUE(merge.m_BranchFeeders[2].empty());
}

TEST(CGLLRMergeConveyer, ConnectionNamesGoIntoItsContextPopup)
{
    CGLLRMergeConveyer merge;
    EXPECT_TRUE(ShowsConnectionPopup(merge, 433, 0));
}

// The edit menu's delete of the merge takes the loads of both inlets and of the outlet in the
// same step; its undo gives each back to its place.
TEST(CGLLRMergeConveyer, ItsDeleteTakesTheLoadsOfItsOutletTooAndTheUndoGivesThemBack)
{
    CLRModel model;
    CGLLRMergeConveyer& merge = *model.m_pMerge;
    model.Place(0, "A", 0.7f, 0.2f);
    model.Place(1, "B", 0.6f, 0.2f);
    CTestLoad* pOut = model.AddLoad("OUT", 0.2f);
    pOut->SetLocalX(0.5f);
    pOut->m_pParentDevice = &merge;
    merge.m_ChildList.push_back(pOut);
    const std::size_t nBefore = model.m_doc.GetElementCount();
    const CElementList main = merge.m_WorkList, branch = merge.m_WorkList2;
    model.m_doc.SelectElement(&merge);
    model.m_doc.OnDelete();
    EXPECT_EQ(model.m_doc.GetElementCount(), nBefore - 4);
    EXPECT_EQ(model.m_doc.FindElementByName("OUT"), nullptr);
    ASSERT_TRUE(model.m_doc.Undo());
    EXPECT_EQ(model.m_doc.GetElementCount(), nBefore);
    EXPECT_EQ(merge.m_WorkList, main);
    EXPECT_EQ(merge.m_WorkList2, branch);
    EXPECT_EQ(merge.m_ChildList, CElementList{pOut});
    EXPECT_EQ(pOut->GetParentDevice(), &merge);
}

// A left/right merge destroyed while its model stays open leaves no feeder pointing at it, by the
// output each feeder reaches it through, and no feeder highlighted.
TEST(CGLLRMergeConveyer, DestroyedInAnOpenModelItCutsEveryFeedersLinkToIt)
{
    CConveyerModel model;
    CTestSink feeders[3] = {CTestSink("NEXT"), CTestSink("BRANCH"), CTestSink("BRANCH2")};
    CGLElement* CGLElement::*const aLink[3] = {&CGLElement::m_pNextDevice,
                                               &CGLElement::m_pBranchNextDevice,
                                               &CGLElement::m_pBranchNextDevice2};
    auto* pMerge = new CGLLRMergeConveyer;
    pMerge->SetDocument(&model.m_doc);
    for (int nKind = 0; nKind < 3; ++nKind)
    {
        pMerge->AddFeeder(&feeders[nKind], nKind, 1);
        feeders[nKind].*aLink[nKind] = pMerge;
        feeders[nKind].SetHighlight(3);
    }
    delete pMerge;
    for (int nKind = 0; nKind < 3; ++nKind)
    {
        EXPECT_EQ(feeders[nKind].*aLink[nKind], nullptr) << nKind;
        EXPECT_EQ(feeders[nKind].GetHighlight(), 0) << nKind;
    }
}

// A left/right merge destroyed while its model stays open takes every load it holds out of the
// model, those of its inlets, its outlet and the list a second branch handed in alike, so that
// no load is left naming a parent that is gone.
TEST(CGLLRMergeConveyer, DestroyedInAnOpenModelItTakesEveryLoadItHoldsAlong)
{
    for (const bool bSecondForm : {false, true})
    {
        CConveyerModel model;
        CGLLRMergeConveyer* pMerge = bSecondForm ? new CGLLRMergeConveyer2 : new CGLLRMergeConveyer;
        pMerge->SetDocument(&model.m_doc);
        CElementList* lists[4] = {&pMerge->m_WorkList, &pMerge->m_WorkList2, &pMerge->m_ChildList,
                                  &pMerge->m_SecondBranchLoads};
        std::vector<CGLElement*> loads;
        for (CElementList* pList : lists)
        {
            CTestLoad* p = model.AddLoad("L" + std::to_string(loads.size()), 0.2f);
            p->m_pParentDevice = pMerge;
            pList->push_back(p);
            loads.push_back(p);
        }
        delete pMerge;
        for (std::size_t k = 0; k < loads.size(); ++k)
            EXPECT_FALSE(model.m_doc.IsInElementList(loads[k])) << bSecondForm << " list " << k;
    }
}

// A feeder linked through its branch output (kind 1) is answered with the branch inlet's room
// for a load it holds on its branch, yet the load it hands over rides the main inlet: accepting
// looks only at the kind-0 list.
TEST(CGLLRMergeConveyer, ABranchOutputFeederGetsTheBranchRoomButFeedsTheMainInlet)
{
    CLRModel model;
    CGLLRMergeConveyer& m = *model.m_pMerge;
    CTestSink* pFeeder = model.Add(new CTestSink("KIND1"));
    m.AddFeeder(pFeeder, 1, 1);
    model.Place(1, "B", 0.5f, 0.2f); // the branch inlet's rear at 0.4
    CTestLoad* pLoad = model.AddLoad("L", 0.2f);
    pFeeder->m_WorkList2.push_back(pLoad);
    EXPECT_FLOAT_EQ(m.GetFreeRoom(pFeeder, pLoad), 0.4f);
    EXPECT_FLOAT_EQ(m.GetFreeRoom(nullptr, nullptr), 2.0f); // empty main: Length/2 + outlet
    pFeeder->m_WorkList2.clear();
    pLoad->m_pParentDevice = pFeeder;
    ASSERT_EQ(m.AddBox(pLoad), 1);
    EXPECT_EQ(m.m_WorkList, CElementList{pLoad});
}

// The room query answers a feeder for the inlet its link names: the branch inlet (its last load's
// rear at 0.4) or the empty main inlet (half the Length plus the outlet, 2). Any feeder through
// its branch output is answered for the branch inlet for a load of its branch. Beyond that, a
// feeder that keeps a second-branch list, as another merge does, only for a load of that list
// through its second branch output (or as the second branch device), even when it feeds through
// its next output; any other feeder for a load of its branch as the branch device, and for any
// load through its next output.
TEST(CGLLRMergeConveyer, TheRoomQueryAnswersForTheInletTheFeedersLinkNames)
{
    enum ELoadList
    {
        OWN_LINE,      // the feeder's own line
        BRANCH,        // the feeder's branch (its second load list)
        SECOND_BRANCH, // the feeder's second-branch list
    };
    struct SCase
    {
        const char* pszCase;
        bool bMerge;    // the feeder keeps a second-branch list
        int nListKind;  // the feeder list it is linked in, -1 none
        int nBranchDev; // set as the branch device (1) or the second branch device (2), 0 none
        ELoadList nLoadList;
        float fRoom;
    };
    for (const SCase& c : {
             SCase{"next output", false, 0, 0, OWN_LINE, 0.4f},
             SCase{"branch output", false, 1, 0, BRANCH, 0.4f},
             SCase{"branch device, a branch load", false, -1, 1, BRANCH, 0.4f},
             SCase{"branch device, a load of its line", false, -1, 1, OWN_LINE, 2.0f},
             SCase{"not linked", false, -1, 0, BRANCH, 2.0f},
             SCase{"merge, second branch output", true, 2, 0, SECOND_BRANCH, 0.4f},
             SCase{"merge, second branch device", true, -1, 2, SECOND_BRANCH, 0.4f},
             SCase{"merge, second branch output, a load of its line", true, 2, 0, OWN_LINE, 2.0f},
             SCase{"merge, branch output", true, 1, 0, BRANCH, 0.4f},
             SCase{"merge, next output", true, 0, 0, OWN_LINE, 2.0f},
         })
    {
        SCOPED_TRACE(c.pszCase);
        CLRModel model;
        CGLLRMergeConveyer& m = *model.m_pMerge;
        model.Place(1, "B", 0.5f, 0.2f);
        CGLElement* pFeeder = c.bMerge ? static_cast<CGLElement*>(model.Add(new CGLMergeConveyer))
                                       : model.Add(new CTestSink("FEEDER"));
        if (c.nListKind >= 0)
            m.AddFeeder(pFeeder, c.nListKind, 1);
        if (c.nBranchDev == 1)
            m.SetPreviousBranchDevice(pFeeder);
        else if (c.nBranchDev == 2)
            m.SetPreviousBranchDevice2(pFeeder);
        CTestLoad* pLoad = model.AddLoad("L", 0.2f);
        CElementList& list = c.nLoadList == OWN_LINE ? pFeeder->m_WorkList
                             : c.nLoadList == BRANCH ? pFeeder->m_WorkList2
                                                     : *pFeeder->GetInletList();
        list.push_back(pLoad);
        EXPECT_FLOAT_EQ(m.GetFreeRoom(pFeeder, pLoad), c.fRoom);
        list.clear();
    }
}

// Deleting the queued last load of the main inlet takes it out of the merge queue: the branch
// load queued behind it heads the queue and passes. With LogChildElementCount on, each recorded
// step adds the main inlet's count to the document's record line.
TEST(CGLLRMergeConveyer, ADeletedQueuedLoadLeavesTheQueueAndTheStepRecordsTheMainCount)
{
    CLRModel model;
    CGLLRMergeConveyer& m = *model.m_pMerge;
    CTestLoad* pA = model.Place(0, "A", 0.7f, 0.2f);
    CTestLoad* pB = model.Place(1, "B", 0.7f, 0.2f);
    m.JoinMergeQueue(0, pA);
    m.JoinMergeQueue(1, pB);
    model.m_doc.SelectElement(pA);
    model.m_doc.OnDelete();
    EXPECT_EQ(m.GetMergeQueue(), CElementList{pB});
    EXPECT_TRUE(m.m_WorkList.empty());
    model.Step(40);
    EXPECT_EQ(model.Arrivals(), (std::vector<std::string>{"B"}));

    model.Place(0, "C", 0.2f, 0.2f);
    model.Place(0, "D", 0.1f, 0.05f);
    m.SetLogChildElementCount(1);
    model.m_doc.SetRecord(1, 0.05f);
    model.Step();
    EXPECT_NE(model.m_doc.GetRecordLine().find("LR_BOX_COUNT,2"), std::string::npos)
        << model.m_doc.GetRecordLine();
}

// A queued load that a worker takes off the main inlet by its bar code leaves the merge queue
// with its pass permission, as a deleted one does: the load queued behind it passes, and the
// taken load carries no permission to the next element it is put on.
TEST(CGLLRMergeConveyer, ALoadTakenOffItsInletLeavesTheQueueAndTheNextPasses)
{
    CLRModel model;
    CGLLRMergeConveyer& m = *model.m_pMerge;
    CTestLoad* pA = model.Place(0, "A", 0.7f, 0.2f);
    pA->SetBarCode("BA");
    CTestLoad* pB = model.Place(1, "B", 0.7f, 0.2f);
    m.JoinMergeQueue(0, pA);
    m.JoinMergeQueue(1, pB);
    model.Step(); // A heads the queue at its stop point and is let through
    ASSERT_TRUE(pA->HasBit(MERGE_LOAD_MAY_PASS));
    CGLElement* pTaken = nullptr;
    ASSERT_EQ(m.FindWorkByBarCode(&pTaken, "BA"), 1);
    EXPECT_EQ(pTaken, pA);
    EXPECT_EQ(m.GetMergeQueue(), CElementList{pB});
    EXPECT_FALSE(pA->HasBit(MERGE_LOAD_MAY_PASS));
    model.Step(40);
    EXPECT_EQ(model.Arrivals(), (std::vector<std::string>{"B"}));
    EXPECT_TRUE(m.GetMergeQueue().empty());
}

// Its named values: the entry space is the main inlet's room (half the Length plus the outlet
// on an empty inlet), whatever the branch inlet holds; the child count counts every inlet;
// class properties come first and an unknown name is not filled.
TEST(CGLLRMergeConveyer, ItsNamedValuesAnswerTheMainInletsRoomAndEveryLoad)
{
    CLRModel model;
    CGLLRMergeConveyer& m = *model.m_pMerge;
    m.SetOutletLength(1.5f);
    CMessageParam p;
    ASSERT_EQ(m.GetValue("EntrySpace", p), 1);
    EXPECT_NEAR(p.GetDouble(), 2.5, 1e-6);
    model.Place(1, "B", 0.3f, 0.2f);
    ASSERT_EQ(m.GetValue("ChildCount", p), 1);
    EXPECT_NEAR(p.GetDouble(), 1.0, 1e-6);
    ASSERT_EQ(m.GetValue("EntrySpace", p), 1);
    EXPECT_NEAR(p.GetDouble(), 2.5, 1e-6);
    EXPECT_EQ(m.GetValue("Nothing", p), 0);
    ASSERT_EQ(m.GetValue("Length", p), 1); // the class's Length is the outlet's
    EXPECT_NEAR(p.GetDouble(), 1.5, 1e-6);
}

// Priority 0 lets the loads through in the order their fronts crossed their sensor points, not
// by how near they are: with the main inlet's sensor 0.6 before its stop point (at 0.2 from the
// inlet's start), a main load far back crosses it before a branch load nearer the merge point
// crosses its own (at 0.6); the branch load reaches its stop point first and waits there.
TEST(CGLLRMergeConveyer, TheFirstLoadPastItsSensorPassesFirstThoughTheOtherIsNearer)
{
    CLRModel model;
    CGLLRMergeConveyer& m = *model.m_pMerge;
    m.SetMainSensorPosition(-0.6f);
    m.OnParametersChanged();
    ASSERT_NEAR(m.SensorPoint(0), 0.2f, 1e-5f);
    CTestLoad* pA = model.Place(0, "A", 0.05f, 0.2f); // front 0.15, 0.05 before its sensor
    CTestLoad* pB = model.Place(1, "B", 0.35f, 0.2f); // front 0.45, 0.15 before its sensor
    model.Step(2);
    EXPECT_EQ(m.GetMergeQueue(), CElementList{pA});
    model.Step(10); // B's front reaches its stop point at 0.8 and waits there
    ASSERT_EQ(m.GetMergeQueue(), (CElementList{pA, pB}));
    EXPECT_NEAR(pB->GetLocalX() + 0.1f, 0.8f, 1e-5f);
    EXPECT_LT(pA->GetLocalX() + 0.1f, 0.8f);
    model.Step(80);
    EXPECT_EQ(model.Arrivals(), (std::vector<std::string>{"A", "B"}));
}

// An accepted load stands at the start of its inlet, upright (RotationY 0) on the merge's floor;
// an inlet that turns its loads adds its angle, brought into -180..180. Passing the merge point
// with MergePointRotation on adds that angle as it is, not brought back into the range.
TEST(CGLLRMergeConveyer, LoadsAreTurnedOnTheirInletAndAtTheMergePoint)
{
    struct Case
    {
        const char* pszCase;
        int nInlet;
        float fTurnZ;     // RotationZ the load comes with
        float fAcceptedZ; // after accepting
        float fPassedZ;   // on the outlet
    };
    for (const Case& c : {Case{"main, turned by 90", 0, 170.0f, -100.0f, -10.0f},
                          Case{"branch, not turned", 1, 170.0f, 170.0f, 260.0f}})
    {
        SCOPED_TRACE(c.pszCase);
        CLRModel model;
        CGLLRMergeConveyer& m = *model.m_pMerge;
        m.m_nFloor = 2;
        m.m_bInputRotation = 1;
        m.m_fInputRotationAngle = 90.0f;
        m.m_bBranchInputRotation = 0;
        m.m_fBranchInputRotationAngle = 45.0f;
        m.SetMergePointRotation(1);
        model.m_pSink->m_bAccept = false;
        CTestLoad* pLoad = model.AddLoad("L", 0.2f);
        pLoad->SetPositionXY(0.7f, 0.1f);
        pLoad->SetLocalRotationY(30.0f);
        pLoad->SetLocalRotationZ(c.fTurnZ);
        if (c.nInlet == 1)
            pLoad->m_pParentDevice = model.m_pBranchFeeder;
        ASSERT_EQ(m.AddBox(pLoad), 1);
        EXPECT_EQ(m.InletList(c.nInlet), CElementList{pLoad});
        EXPECT_EQ(pLoad->GetParentDevice(), &m);
        EXPECT_FLOAT_EQ(pLoad->GetLocalX(), 0.0f);
        EXPECT_FLOAT_EQ(pLoad->m_fPositionY, 0.0f);
        EXPECT_FLOAT_EQ(pLoad->m_fRotationY, 0.0f);
        EXPECT_EQ(pLoad->GetFloorField(), 2);
        EXPECT_FLOAT_EQ(pLoad->GetLocalRotationZ(), c.fAcceptedZ);
        model.Step(40);
        ASSERT_EQ(m.m_ChildList, CElementList{pLoad});
        EXPECT_FLOAT_EQ(pLoad->GetLocalRotationZ(), c.fPassedZ);
    }
}

// A merge saved mid-run, with a load let through and waiting out the merge delay at the merge
// point, a branch load queued behind it at its stop point and a load following on the main
// inlet, runs on in the reopened model as it does in the one left open: the same loads on the
// same segments at the same places, step by step, and the same order onto the next conveyor.
TEST(CGLLRMergeConveyer, SavedMidRunItRunsOnAsTheUnsavedModelDoes)
{
    CConveyerModel model;
    auto* pMerge = model.Add(new CGLLRMergeConveyer);
    pMerge->m_strName = "LR";
    pMerge->SetDocument(&model.m_doc);
    pMerge->m_bMergeDelay = 1;
    CGLConveyer* pOut = model.AddConveyer("OUT", 3.0f);
    pMerge->m_pNextDevice = pOut;
    pOut->m_pPreviousDevice = pMerge;
    CGLConveyer* pBranchFeeder = model.AddConveyer("BRANCH_FEEDER", 1.0f);
    pMerge->AddFeeder(pBranchFeeder, 0, 1);
    pBranchFeeder->m_pNextDevice = pMerge;
    const std::vector<std::string> names = {"A", "B", "C"};
    for (auto [k, pszName, x] :
         {std::tuple{0, "A", 0.45f}, std::tuple{1, "B", 0.4f}, std::tuple{0, "C", 0.1f}})
    {
        CTestLoad* p = model.AddLoad(pszName, 0.2f);
        p->SetLocalX(x);
        p->m_pParentDevice = pMerge;
        pMerge->InletList(k).push_back(p);
    }
    model.Step(25); // A waits at the merge point with about half the delay gone
    CGLElement* pA = model.m_doc.FindElementByName("A");
    ASSERT_EQ(pMerge->m_WorkList.front(), pA);
    ASSERT_FLOAT_EQ(pA->GetLocalX(), 1.0f);
    ASSERT_TRUE(pA->HasBit(MERGE_LOAD_MAY_PASS));
    ASSERT_GT(pMerge->m_fDelayElapsed[0], 0.3f);
    ASSERT_EQ(pMerge->GetMergeQueue().size(), 3u);

    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(model.ReadBackRunning(again, strError)) << strError;
    again.StartSimulation();
    auto* pBack = dynamic_cast<CGLLRMergeConveyer*>(again.FindElementByName("LR"));
    ASSERT_NE(pBack, nullptr);
    EXPECT_FLOAT_EQ(pBack->m_fDelayElapsed[0], pMerge->m_fDelayElapsed[0]);
    ASSERT_EQ(pBack->GetMergeQueue().size(), 3u);
    EXPECT_EQ(pBack->GetMergeQueue().front(), again.FindElementByName("A"));
    EXPECT_TRUE(again.FindElementByName("A")->HasBit(MERGE_LOAD_MAY_PASS));

    // Where each load is: its segment (0 main, 1 branch, 2 outlet, 3 the next conveyor) and X.
    auto where = [&](CQoremuDoc& doc, CGLLRMergeConveyer* pLR)
    {
        std::vector<std::pair<int, float>> at;
        for (const std::string& strName : names)
        {
            CGLElement* p = doc.FindElementByName(strName);
            int nSegment = 3;
            for (int k = 0; k < 3; ++k)
            {
                const CElementList& list = k == 2 ? pLR->m_ChildList : pLR->InletList(k);
                if (std::find(list.begin(), list.end(), p) != list.end())
                    nSegment = k;
            }
            at.emplace_back(nSegment, p->GetLocalX());
        }
        return at;
    };
    for (int i = 0; i < 160; ++i)
    {
        SCOPED_TRACE(i);
        model.m_doc.SimulationStep();
        again.SimulationStep();
        const auto a = where(model.m_doc, pMerge), b = where(again, pBack);
        for (std::size_t n = 0; n < names.size(); ++n)
        {
            EXPECT_EQ(a[n].first, b[n].first) << names[n];
            EXPECT_NEAR(a[n].second, b[n].second, 1e-5f) << names[n];
        }
        if (HasFailure())
            break;
    }
    std::vector<std::string> order;
    for (CGLElement* p : pOut->m_WorkList)
        order.push_back(p->m_strName);
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C"}));
    again.CloseDocument();
}

// The room an inlet offers its feeder: one load at a time, the inlet's free part (1 - 0.2) while
// it is empty and none once it holds a load; with a load limit, none once the merge holds that
// many, else the rear of the inlet's last load, or half the Length plus the outlet when empty.
TEST(CGLLRMergeConveyer, TheRoomAnInletOffersFollowsTheControlMode)
{
    struct Case
    {
        const char* pszCase;
        int bControlMode, nMaxLoadCount;
        int nLoadsOnBranch; // each 0.2 long, the last with its centre at 0.5
        float fMainRoom, fBranchRoom;
    };
    for (const Case& c :
         {Case{"free", 0, 0, 1, 2.0f, 0.4f}, Case{"one at a time", 1, 0, 1, 0.8f, 0.0f},
          Case{"below the limit", 1, 3, 2, 2.0f, 0.4f}, Case{"at the limit", 1, 2, 2, 0.0f, 0.0f}})
    {
        SCOPED_TRACE(c.pszCase);
        CLRModel model;
        CGLLRMergeConveyer& m = *model.m_pMerge;
        m.m_bControlMode = c.bControlMode;
        m.m_nMaxLoadCount = c.nMaxLoadCount;
        for (int i = c.nLoadsOnBranch; i > 0; --i)
            model.Place(1, "B" + std::to_string(i), 0.5f + 0.3f * (i - 1), 0.2f);
        CTestLoad* pNext = model.AddLoad("NEXT", 0.2f);
        EXPECT_FLOAT_EQ(m.GetFreeRoom(nullptr, pNext), c.fMainRoom);
        EXPECT_FLOAT_EQ(m.GetFreeRoom(model.m_pBranchFeeder, pNext), c.fBranchRoom);
    }
}

TEST(CGLLRMergeConveyer, TurnedPalletsKeepTheGapByTheirFootprint)
{
    {
        SCOPED_TRACE("T merge");
        ExpectTurnedPalletsKeepTheirGap<CGLLRMergeConveyer>();
    }
    {
        SCOPED_TRACE("Y merge");
        ExpectTurnedPalletsKeepTheirGap<CGLLRMergeConveyer2>();
    }
}

TEST(CGLLRMergeConveyer, TurnedPalletsQueueAndStopByTheirFootprint)
{
    {
        SCOPED_TRACE("T merge");
        ExpectTurnedPalletsQueueAndStopByTheirFootprint<CGLLRMergeConveyer>();
    }
    {
        SCOPED_TRACE("Y merge");
        ExpectTurnedPalletsQueueAndStopByTheirFootprint<CGLLRMergeConveyer2>();
    }
}

TEST(CGLLRMergeConveyer, OneAtATimeATurnedPalletWaitsMidOutletForRoomForItsFootprint)
{
    {
        SCOPED_TRACE("T merge");
        ExpectATurnedPalletWaitsMidOutletForItsFootprint<CGLLRMergeConveyer>();
    }
    {
        SCOPED_TRACE("Y merge");
        ExpectATurnedPalletWaitsMidOutletForItsFootprint<CGLLRMergeConveyer2>();
    }
}

// A partner subscribed to the merge's condition reports hears of each load the merge accepts,
// counted with it (false with one load, true with two), and never of arrivals; the run reset
// ends both subscription lists but keeps the loads where they stand and their queue, so they
// go on in order and a later acceptance that changes the condition's result is not reported.
TEST(CGLLRMergeConveyer, ItsPartnersHearOfEachLoadItTakesUntilTheRunIsReset)
{
    CLRModel model;
    CGLLRMergeConveyer& m = *model.m_pMerge;
    m.m_bControlMode = 1; // one load at a time: each accepted load joins the queue at once
    m.m_nMaxLoadCount = 0;
    auto* pPartner = model.Add(new CTestPartner("PARTNER"));
    m.AddNeighbour("PARTNER", pPartner);
    auto subscription = [](const char* pszEvent)
    {
        auto* p = new CMessage;
        p->SetCommand("SetReportEvent");
        p->SetOriginName("PARTNER");
        p->SetEventName(pszEvent);
        p->AddFloatReportCondition("ChildCount", ">=", 2.0f);
        p->SetVariableParam("ChildCount");
        return p;
    };
    m.ExecuteCommand(subscription("ArrivedBox"));
    m.ExecuteCommand(subscription("ConditionChange"));
    auto* pSecond = new CMessage;
    pSecond->SetEventName("SECOND");
    m.MessageQueue2().push_back(pSecond);

    CTestLoad* pA = model.AddLoad("A", 0.2f);
    CTestLoad* pB = model.AddLoad("B", 0.2f);
    pB->m_pParentDevice = model.m_pBranchFeeder;
    for (const auto& [pLoad, fCount, bValue] : {std::tuple{pA, 1.0, 0}, std::tuple{pB, 2.0, 1}})
    {
        SCOPED_TRACE(pLoad->m_strName);
        const std::size_t nBefore = pPartner->m_Received.size();
        ASSERT_EQ(m.AddBox(pLoad), 1);
        ASSERT_EQ(pPartner->m_Received.size(), nBefore + 1);
        const CMessage& report = *pPartner->m_Received.back();
        EXPECT_EQ(report.GetCommand(), "ReportEvent");
        EXPECT_EQ(report.GetEventName(), "ConditionChange");
        EXPECT_EQ(report.GetSenderName(), "LR");
        EXPECT_DOUBLE_EQ(report.GetFloatParam("ChildCount"), fCount);
        EXPECT_EQ(report.GetBoolParam("ConditionValue"), bValue);
    }

    model.m_doc.OnSimulationReset();
    EXPECT_TRUE(m.m_MessageQueue.empty());
    EXPECT_TRUE(m.GetMessageQueue2().empty());
    EXPECT_EQ(m.m_WorkList, CElementList{pA});
    EXPECT_EQ(m.m_WorkList2, CElementList{pB});
    EXPECT_EQ(m.GetMergeQueue(), (CElementList{pA, pB}));
    model.Step(200);
    EXPECT_EQ(model.Arrivals(), (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(m.AddBox(model.AddLoad("C", 0.2f)), 1); // one load again: the result would change
    EXPECT_EQ(pPartner->m_Received.size(), 2u);
}

// A deleted last load of an inlet leaves its length as freed room, the main inlet's in the
// element's action-time value and the branch inlet's in its own stored value; a load with one
// behind it frees nothing. The branch inlet's value is saved with the model.
TEST(CGLLRMergeConveyer, ADeletedLastLoadOfAnInletLeavesItsLengthAsFreedRoom)
{
    CLRModel model;
    CGLLRMergeConveyer& m = *model.m_pMerge;
    const float fActionTime = m.m_fRoomLength;
    CTestLoad* pMainHead = model.Place(0, "MAIN_HEAD", 0.7f, 0.2f);
    CTestLoad* pMainLast = model.Place(0, "MAIN_LAST", 0.3f, 0.25f);
    CTestLoad* pBranchHead = model.Place(1, "BRANCH_HEAD", 0.7f, 0.3f);
    CTestLoad* pBranchLast = model.Place(1, "BRANCH_LAST", 0.3f, 0.35f);
    struct
    {
        CTestLoad* pLoad;
        float fMainFreed, fBranchFreed; // the totals after its deletion
    } const aCases[] = {
        {pMainHead, 0.0f, 0.0f},
        {pMainLast, 0.25f, 0.0f},
        {pBranchHead, 0.25f, 0.0f},
        {pBranchLast, 0.25f, 0.35f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pLoad->m_strName);
        model.m_doc.SelectElement(c.pLoad);
        model.m_doc.OnDelete();
        EXPECT_NEAR(m.m_fRoomLength - fActionTime, c.fMainFreed, 1e-6f);
        EXPECT_NEAR(m.m_fBranchFreedLength, c.fBranchFreed, 1e-6f);
    }
    EXPECT_EQ(m.GetWorkCount(), 0);
    CQoremuDoc opened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(model.m_doc, opened, strError)) << strError;
    auto* pBack = dynamic_cast<CGLLRMergeConveyer*>(opened.FindElementByName("LR"));
    ASSERT_NE(pBack, nullptr);
    EXPECT_FLOAT_EQ(pBack->m_fBranchFreedLength, 0.35f);
    EXPECT_FLOAT_EQ(pBack->m_fRoomLength, fActionTime + 0.25f);
}
