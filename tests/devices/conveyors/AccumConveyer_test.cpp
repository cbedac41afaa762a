#include "ConveyerTestKit.h"
#include "CurveTestKit.h"
#include "devices/conveyors/GLAccumConveyer.h"
#include "elements/NamedConnections.h"
#include "platform/Messages.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace
{
constexpr float kTol = 1e-4f;

CGLAccumConveyer* AddAccum(CConveyerModel& model, float fLength, int nZones = 3)
{
    auto* p = model.Add(new CGLAccumConveyer);
    p->m_strName = "ACCUM";
    p->SetDocument(&model.m_doc);
    p->m_fLength = fLength;
    p->m_nBoxCountDef = nZones;
    return p;
}

float Front(CGLElement* p)
{
    return p->GetLocalX() + p->GetLength() / 2.0f;
}

float Rear(CGLElement* p)
{
    return p->GetLocalX() - p->GetLength() / 2.0f;
}

// Offers a new load whenever the conveyor's room lets its front pass the entry by half its
// length; checks the zone rule after every sub-step.
void FeedAndCheckZones(CConveyerModel& model, CGLConveyer& conv, int nSteps, int& nMade)
{
    const float z = AccumZones::ZoneLength(conv);
    CTestLoad* pPending = nullptr;
    for (int i = 0; i < nSteps; ++i)
    {
        if (pPending == nullptr)
            pPending = model.AddLoad("L" + std::to_string(nMade + 1));
        if (conv.GetFreeRoom(nullptr, pPending) >= pPending->GetLength() / 2.0f &&
            conv.AddBox(pPending))
        {
            ++nMade;
            pPending = nullptr;
        }
        model.Step(1);
        for (std::size_t k = 1; k < conv.m_WorkList.size(); ++k)
            ASSERT_GE(Front(conv.m_WorkList[k - 1]) - Front(conv.m_WorkList[k]), z - kTol)
                << "step " << i << ", load " << k;
    }
}
} // namespace

TEST(CGLAccumConveyer, EmptyPoweredConveyorOffersOneZoneHoweverLong)
{
    CConveyerModel model;
    for (float fLength : {2.0f, 10.0f})
    {
        CGLAccumConveyer* pConv = AddAccum(model, fLength);
        EXPECT_FLOAT_EQ(pConv->GetFreeRoom(nullptr, nullptr), fLength / 3.0f);
    }
}

TEST(CGLAccumConveyer, FollowerFrontStaysAZoneBehindWhateverTheMargin)
{
    for (float fMargin : {0.0f, 0.03f, 0.5f})
    {
        SCOPED_TRACE(fMargin);
        CConveyerModel model;
        CGLAccumConveyer* pConv = AddAccum(model, 3.0f);
        pConv->m_fWorkMargin = fMargin;
        auto* pSink = model.Add(new CTestSink("SINK", 0.0f)); // blocked
        CConveyerModel::Link(pConv, pSink);
        int nMade = 0;
        FeedAndCheckZones(model, *pConv, 400, nMade);
        EXPECT_GE(nMade, 3);
        EXPECT_TRUE(pSink->m_Arrived.empty());
        EXPECT_NEAR(Front(pConv->m_WorkList.front()), 3.0f - fMargin, kTol);
    }
}

TEST(CGLAccumConveyer, TheCurveKeepsTheSameZonesOnItsArc)
{
    // Both classes, snapping off and on: one zone of room when empty, followers a zone behind
    // the front of the load ahead, the head at the end less the margin (snapping off) or a zone
    // and the margin before it when the next element has no room at all.
    for (const int bSnap : {0, 1})
    {
        for (const bool bCurve : {false, true})
        {
            SCOPED_TRACE(testing::Message() << bSnap << " " << bCurve);
            CConveyerModel model;
            CGLConveyer* pConv = nullptr;
            if (bCurve)
            {
                auto* pCurve = model.Add(new CGLAccumCurveConveyer);
                pCurve->m_strName = "ACCUM_CURVE";
                pCurve->SetDocument(&model.m_doc);
                pCurve->m_bZoneSnap = bSnap;
                pConv = pCurve;
            }
            else
            {
                CGLAccumConveyer* pStraight = AddAccum(model, 3.0f);
                pStraight->m_bZoneSnap = bSnap;
                pConv = pStraight;
            }
            const float L = pConv->m_fLength;
            const float z = L / 3.0f;
            EXPECT_NEAR(pConv->GetFreeRoom(nullptr, nullptr), z, kTol);
            auto* pSink = model.Add(new CTestSink("SINK", bSnap ? -0.1f : 0.0f)); // blocked
            CConveyerModel::Link(pConv, pSink);
            int nMade = 0;
            FeedAndCheckZones(model, *pConv, 600, nMade);
            EXPECT_GE(nMade, 2);
            EXPECT_TRUE(pSink->m_Arrived.empty());
            const float fHead = bSnap ? L - z - pConv->m_fWorkMargin : L - pConv->m_fWorkMargin;
            EXPECT_NEAR(Front(pConv->m_WorkList.front()), fHead, kTol);
        }
    }
}

TEST(CGLAccumConveyer, ZoneSnappingHoldsTheFirstZoneAndTheHeadAZoneBeforeTheExit)
{
    CConveyerModel model;
    CGLAccumConveyer* pConv = AddAccum(model, 3.0f); // zones of 1 m
    CTestLoad* pLoad = model.AddLoad("A");
    ASSERT_TRUE(pConv->AddBox(pLoad));
    struct
    {
        int bSnap;
        float fRear;
        float fRoom; // NAN: negative
    } const aCases[] = {
        {1, 0.5f, 0.0f},
        {1, 1.5f, 0.9f}, // past the first zone: a zone behind the load's front
        {1, -0.1f, NAN},
        {0, -0.1f, NAN},
    };
    for (const auto& c : aCases)
    {
        pConv->m_bZoneSnap = c.bSnap;
        pLoad->SetLocalX(c.fRear + 0.2f);
        const float fRoom = pConv->GetFreeRoom(nullptr, nullptr);
        if (std::isnan(c.fRoom))
        {
            EXPECT_LT(fRoom, 0.0f) << c.bSnap << " " << c.fRear;
        }
        else
        {
            EXPECT_NEAR(fRoom, c.fRoom, kTol) << c.bSnap << " " << c.fRear;
        }
    }

    // A next element that offers a negative room: the head waits z + gap before the exit.
    pConv->m_bZoneSnap = 1;
    pLoad->SetLocalX(0.2f);
    auto* pSink = model.Add(new CTestSink("SINK", -0.1f));
    CConveyerModel::Link(pConv, pSink);
    model.Step(200);
    EXPECT_NEAR(Front(pLoad), 3.0f - 1.0f - pConv->m_fWorkMargin, kTol);
}

TEST(CGLAccumConveyer, TheRoomCountsTheGapOfTheElementHoldingTheOfferedLoad)
{
    // Zones of 1 m; the last load's front at 1.6: a zone behind it is 0.6 m, and a feeder that
    // keeps a gap of g between its loads is offered the front plus g, at least g, a zone off.
    CConveyerModel model;
    CGLAccumConveyer* pConv = AddAccum(model, 3.0f);
    CTestLoad* pLast = model.AddLoad("A");
    ASSERT_TRUE(pConv->AddBox(pLast));
    pLast->SetLocalX(1.4f); // rear 1.2, front 1.6
    CGLConveyer* pFeeder = model.AddConveyer("FEEDER");
    CTestLoad* pOffered = model.AddLoad("B");
    ASSERT_TRUE(pFeeder->AddBox(pOffered));
    struct
    {
        float fGap, fRoom;
    } const aCases[] = {{0.0f, 0.6f}, {0.3f, 0.9f}, {0.5f, 1.0f}}; // at most the zone
    for (const auto& c : aCases)
    {
        pFeeder->m_fWorkMargin = c.fGap;
        EXPECT_NEAR(pConv->GetFreeRoom(pFeeder, pOffered), c.fRoom, kTol) << c.fGap;
    }
    EXPECT_NEAR(pConv->GetFreeRoom(pFeeder, model.AddLoad("C")), 0.6f, kTol); // held by nothing
}

TEST(CGLAccumConveyer, PowerOffMovesNothingAndOffersNoPositiveRoom)
{
    CConveyerModel model;
    CGLAccumConveyer* pConv = AddAccum(model, 3.0f);
    pConv->SetPower(0);
    EXPECT_EQ(pConv->GetFreeRoom(nullptr, nullptr), 0.0f);
    CTestLoad* pLoad = model.AddLoad("A");
    ASSERT_TRUE(pConv->AddBox(pLoad));
    pLoad->SetLocalX(1.0f);
    model.Step(20);
    EXPECT_FLOAT_EQ(pLoad->GetLocalX(), 1.0f);
    EXPECT_EQ(pConv->GetFreeRoom(nullptr, nullptr), 0.0f);
    pLoad->SetLocalX(0.1f); // over the entry: the overhang
    EXPECT_NEAR(pConv->GetFreeRoom(nullptr, nullptr), Rear(pLoad), kTol);
}

TEST(CGLAccumConveyer, ZoneCountBelowOneIsCorrectedByTheLayoutAndHarmlessInTheStep)
{
    CConveyerModel model;
    CGLAccumConveyer* pConv = AddAccum(model, 3.0f);
    pConv->SetBoxCountDef(0); // as the property sets it during a run
    EXPECT_FLOAT_EQ(pConv->GetFreeRoom(nullptr, nullptr), 3.0f);
    CTestLoad* pA = model.AddLoad("A");
    CTestLoad* pB = model.AddLoad("B");
    ASSERT_TRUE(pConv->AddBox(pA));
    pA->SetLocalX(1.0f);
    ASSERT_TRUE(pConv->AddBox(pB));
    model.Step(10);
    EXPECT_TRUE(std::isfinite(pB->GetLocalX()));
    EXPECT_EQ(pConv->GetBoxCountDef(), 0); // the stored value stays as set

    CScopedMessageRecorder messages;
    EXPECT_TRUE(pConv->InitializeDeviceLink());
    EXPECT_TRUE(messages.Contains("请将局部限制数指定为正整数"));
    EXPECT_EQ(pConv->GetBoxCountDef(), 1);
}

TEST(CGLAccumConveyer, RecordsReadEachVersionAndRefuseNewerOnes)
{
    CGLAccumConveyer conv;
    conv.m_bShowZoneMarks = 0;
    conv.m_bZoneSnap = 1;
    const std::vector<std::uint8_t> aBytes = StoreRecord(conv);
    CGLAccumConveyer copy;
    EXPECT_EQ(LoadRecord(copy, aBytes), 0u);
    EXPECT_EQ(copy.m_bShowZoneMarks, 0);
    EXPECT_EQ(copy.m_bZoneSnap, 1);

    // Version 1 holds its version word only; version 4 is not this program's.
    for (int nVersion : {1, 4})
    {
        std::vector<std::uint8_t> aOld(aBytes.begin(), aBytes.end() - 8);
        aOld[aOld.size() - 4] = static_cast<std::uint8_t>(nVersion);
        CGLAccumConveyer old;
        if (nVersion == 1)
        {
            EXPECT_EQ(LoadRecord(old, aOld), 0u);
            EXPECT_EQ(old.m_bShowZoneMarks, 1);
            EXPECT_EQ(old.m_bZoneSnap, 0);
        }
        else
        {
            EXPECT_THROW(LoadRecord(old, aOld), CArchiveException);
        }
    }

    CGLAccumCurveConveyer curve;
    EXPECT_EQ(curve.m_nBoxCountDef, 3);
    curve.m_bZoneSnap = 1;
    curve.SetRightTurn(1);
    CGLAccumCurveConveyer curveCopy;
    EXPECT_EQ(LoadRecord(curveCopy, StoreRecord(curve)), 0u);
    EXPECT_TRUE(curveCopy.IsRightTurn());
    EXPECT_EQ(curveCopy.m_bZoneSnap, 1);
}

TEST(CGLAccumConveyer, BeltModeNeitherSlowsItsLoadsNorHoldsTheBeltFeedingIt)
{
    // The zones alone space the loads: a slower belt ahead does not slow the head down.
    {
        CConveyerModel model; // sub-steps of 0.05 s
        CGLAccumConveyer* pAccum = AddAccum(model, 3.0f);
        pAccum->m_fSpeed = 1.0f;
        pAccum->SetSyncMove(1);
        CGLConveyer* pBelt = model.AddConveyer("BELT", 10.0f, 0.5f);
        pBelt->SetSyncMove(1);
        CConveyerModel::Link(pAccum, pBelt);
        CTestLoad* pAhead = model.AddLoad("AHEAD");
        ASSERT_TRUE(pBelt->AddBox(pAhead));
        pAhead->SetLocalX(2.0f);
        CTestLoad* pHead = model.AddLoad("HEAD");
        ASSERT_TRUE(pAccum->AddBox(pHead));
        pHead->SetLocalX(0.5f);
        model.Step(10);
        EXPECT_NEAR(pHead->GetLocalX(), 0.5f + 10 * 0.05f * 1.0f, kTol);
    }
    // Nor does a belt feeding it wait on its zones' standstill while its first zone is free.
    {
        CConveyerModel model;
        CGLConveyer* pFeed = model.AddConveyer("FEED", 2.0f, 1.0f);
        pFeed->SetSyncMove(1);
        CGLAccumConveyer* pAccum = AddAccum(model, 3.0f); // no next: its head stops at the end
        pAccum->m_fSpeed = 1.0f;
        pAccum->SetSyncMove(1);
        CConveyerModel::Link(pFeed, pAccum);
        CTestLoad* pWaiting = model.AddLoad("WAITING");
        ASSERT_TRUE(pAccum->AddBox(pWaiting));
        pWaiting->SetLocalX(2.5f);
        CTestLoad* pFed = model.AddLoad("FED");
        ASSERT_TRUE(pFeed->AddBox(pFed));
        pFed->SetLocalX(1.0f);
        model.Step(100);
        EXPECT_TRUE(pFeed->m_WorkList.empty());
        ASSERT_EQ(pAccum->m_WorkList.size(), 2u);
        EXPECT_EQ(pAccum->m_WorkList.back(), pFed);
    }
}

TEST(CGLAccumConveyer, OnlyTheStraightOneSendsTheFullLineJobRequest)
{
    for (const bool bCurve : {false, true})
    {
        SCOPED_TRACE(bCurve);
        CConveyerModel model;
        CGLConveyer* pConv = nullptr;
        if (bCurve)
        {
            pConv = model.Add(new CGLAccumCurveConveyer);
            pConv->m_strName = "ACCUM_CURVE";
            pConv->SetDocument(&model.m_doc);
        }
        else
        {
            pConv = AddAccum(model, 3.0f);
        }
        pConv->SetFullCountCheck(1);
        pConv->SetConveyerBoxCount(1);
        pConv->GetFullCountTimer().SetLimit(0.5); // a limit as a stored record may carry
        pConv->GetFullCountTimer().Start();       // and running, as it may store it
        auto* pManager = model.Add(new CTestJobManager);
        AddNamedConnectionPair("JobRequestConnect2", pConv, pManager);
        ASSERT_TRUE(pConv->AddBox(model.AddLoad("A")));
        model.Step(40); // 2 s with the line full
        EXPECT_EQ(pManager->m_Loads.empty(), bCurve);
    }
}
