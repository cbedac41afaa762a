#include "ConveyerTestKit.h"
#include "control/BranchLogic.h"
#include "control/service/GLBarcodeInfoConverter.h"
#include "devices/loads/Box.h"
#include "document/ElementSlotList.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "workers/GLInstructionListMan.h"
#include "workers/intelligent/GLIntelligentPoint.h"
#include "workers/walking/GLMan.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
constexpr float kTransportTol = 1e-4f;

// Makes a load every interval and offers it to its next element once the room there is at
// least half the load.
class CTestSource : public CGLElement
{
public:
    CTestSource(CConveyerModel& model, float fInterval) : m_model(model), m_fInterval(fInterval)
    {
        m_strName = "SOURCE";
    }
    bool TakesSteps() override { return true; }
    int TransferStep(float fDt, int, CGLElement*) override
    {
        m_fElapsed += fDt;
        if (m_fElapsed < m_fInterval || m_pNextDevice == nullptr)
            return 1;
        if (m_pPending == nullptr)
            m_pPending = m_model.AddLoad("LOAD_" + std::to_string(++m_nMade));
        if (m_pNextDevice->GetFreeRoom(this, m_pPending) < m_pPending->GetLength() / 2.0f)
            return 1;
        if (m_pNextDevice->AddBox(m_pPending))
        {
            m_Made.push_back(m_pPending);
            m_pPending = nullptr;
            m_fElapsed = 0.0f;
        }
        return 1;
    }
    CConveyerModel& m_model;
    float m_fInterval;
    float m_fElapsed = 0.0f;
    int m_nMade = 0;
    CGLElement* m_pPending = nullptr;
    CElementList m_Made;
};
// Hands its one load to its next element as a conveyor hands over a load it has moved in the
// same sub-step: with an overshoot of 0.01 and, where the load had waited for room, its no-room
// mark.
class CMovedLoadSender : public CGLElement
{
public:
    CMovedLoadSender(CGLElement* pLoad, bool bWaited) : m_pLoad(pLoad), m_bWaited(bWaited)
    {
        m_strName = "SENDER";
    }
    bool TakesSteps() override { return true; }
    int TransferStep(float, int, CGLElement*) override
    {
        if (m_pLoad == nullptr || m_pNextDevice == nullptr)
            return 1;
        m_pLoad->MarkStepDone();
        m_pLoad->SetBit(LOAD_FLAG_NO_ROOM, m_bWaited);
        m_pLoad->SetBit(LOAD_FLAG_OVERSHOOT, true);
        m_pLoad->SetLocalX(0.01f);
        if (m_pNextDevice->AddBox(m_pLoad))
            m_pLoad = nullptr;
        return 1;
    }
    CGLElement* m_pLoad;
    bool m_bWaited;
};
// Branch rules in use on the conveyor, whose one rule holds for a load with bar code "BC_A".
void UseBarcodeRule(CGLConveyer* pConv)
{
    CBranchLogic& rules = pConv->GetBranchLogic();
    rules.SetFirstInUse(true);
    auto* pGroup = new CDepalRule;
    pGroup->AddRow({"Rule1", "", LoadResourceString(877), LoadResourceString(12076), "BC_A"});
    rules.GetRules(1).push_back(pGroup);
}
} // namespace

TEST(CGLConveyer, TwoLoadsWithoutNextElementKeepTheirMargins)
{
    CConveyerModel model;
    CGLConveyer* pConv = model.AddConveyer("C1");
    CTestLoad* pA = model.AddLoad("A");
    CTestLoad* pB = model.AddLoad("B");
    ASSERT_TRUE(pConv->AddBox(pA));
    model.Step(20); // A has left room for B
    ASSERT_TRUE(pConv->AddBox(pB));
    model.Step(200);
    ASSERT_EQ(pConv->m_WorkList.size(), 2u);
    EXPECT_EQ(pConv->m_WorkList.front(), pA);
    // The head stops with its front edge exactly at the end; the next one 0.03 behind it.
    EXPECT_NEAR(pA->GetLocalX() + 0.2f, 2.0f, kTransportTol);
    EXPECT_NEAR(pB->GetLocalX() + 0.2f, pA->GetLocalX() - 0.2f - 0.03f, kTransportTol);
}

TEST(CGLConveyer, OvershootIsScaledToTheNextSpeedAndTheLoadMovesOncePerSubStep)
{
    CConveyerModel model(0.05); // 0.8 m/s moves 0.04 per sub-step
    CGLConveyer* pFast = model.AddConveyer("FAST", 2.0f, 0.8f);
    CGLConveyer* pSlow = model.AddConveyer("SLOW", 2.0f, 0.4f);
    CConveyerModel::Link(pFast, pSlow);
    CTestLoad* pLoad = model.AddLoad("L");
    ASSERT_TRUE(pFast->AddBox(pLoad));
    pLoad->SetLocalX(1.98f); // centre passes the end by 0.02 in the next sub-step
    model.Step(1);
    ASSERT_EQ(pSlow->m_WorkList.size(), 1u);
    EXPECT_TRUE(pFast->m_WorkList.empty());
    // 0.02 at 0.8 m/s continues as 0.01 at 0.4 m/s, and the slow conveyor, stepped after the
    // fast one, does not move the load again in the same sub-step.
    EXPECT_NEAR(pLoad->GetLocalX(), 0.01f, kTransportTol);
    EXPECT_EQ(pLoad->m_pParentDevice, pSlow);
    EXPECT_EQ(pLoad->m_Flags[0] & (LOAD_FLAG_OVERSHOOT | LOAD_FLAG_NO_ROOM), 0u);
    model.Step(1);
    EXPECT_NEAR(pLoad->GetLocalX(), 0.01f + 0.02f, kTransportTol); // then 0.4 m/s x 0.05 s
}

// A load handed over in a sub-step in which it has moved already is not moved again by the
// conveyor that takes it, stepped after the sender, unless it had been held back for room: then
// it rides on from its overshoot in that sub-step too.
TEST(CGLConveyer, AHandedOverLoadMovesAgainInItsSubStepOnlyWhereItWaitedForRoom)
{
    for (const bool bWaited : {false, true})
    {
        SCOPED_TRACE(bWaited);
        CConveyerModel model(0.05); // 0.8 m/s moves 0.04 per sub-step
        CTestLoad* pLoad = model.AddLoad("L");
        auto* pSender = model.Add(new CMovedLoadSender(pLoad, bWaited));
        CGLConveyer* pConv = model.AddConveyer("C"); // stepped after the sender
        CConveyerModel::Link(pSender, pConv);
        model.Step(1);
        ASSERT_EQ(pLoad->m_pParentDevice, pConv);
        EXPECT_NEAR(pLoad->GetLocalX(), bWaited ? 0.01f + 0.04f : 0.01f, kTransportTol);
        EXPECT_EQ(pLoad->m_Flags[0] & (LOAD_FLAG_OVERSHOOT | LOAD_FLAG_NO_ROOM), 0u);
        model.Step(1);
        EXPECT_NEAR(pLoad->GetLocalX(), (bWaited ? 0.05f : 0.01f) + 0.04f, kTransportTol);
    }
}

// The overshoot of a hand-over is scaled by the next speed over this conveyor's own, whatever its
// sign; a stopped conveyor hands it over unscaled. A box goes the plain line's own way.
TEST(CGLConveyer, OvershootOfAStoppedOrBackwardConveyorGoesOverAsItsSpeedsGive)
{
    struct
    {
        float fSpeed;
        bool bBox;
        float fArrivedX;
    } const aCases[] = {
        {0.0f, false, 0.1f},           // centre 0.1 past the end, no step
        {0.0f, true, 0.1f},            //
        {-0.4f, false, 0.08f * -2.0f}, // back by 0.02, 0.08 past the end, at 0.8 / -0.4
        {-0.4f, true, 0.08f * -2.0f},  //
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.fSpeed << (c.bBox ? " box" : " load"));
        CConveyerModel model(0.05);
        CGLConveyer* pConv = model.AddConveyer("C", 2.0f, c.fSpeed);
        CGLConveyer* pNext = model.AddConveyer("NEXT", 2.0f, 0.8f);
        CConveyerModel::Link(pConv, pNext);
        CGLElement* pLoad = c.bBox ? static_cast<CGLElement*>(model.Add(
                                         new CGLBox(0.0f, 0.0f, 0.0f, "B", "BC_B", 0, 0.4f, 0.3f,
                                                    0.3f, 0.5f, 0.5f, 0.5f, nullptr)))
                                   : model.AddLoad("L");
        ASSERT_TRUE(pConv->AddBox(pLoad));
        pLoad->SetLocalX(2.1f);
        model.Step(1);
        ASSERT_EQ(pNext->m_WorkList.size(), 1u);
        EXPECT_TRUE(pConv->m_WorkList.empty());
        EXPECT_NEAR(pLoad->GetLocalX(), c.fArrivedX, kTransportTol);
    }
}

// The overshoot goes over as overshoot x next speed / own speed, in that order: a scale worked
// out first would round once more and put the load a last digit off. The same on the plain line's
// own way (a box to a plain conveyor) and the general one.
TEST(CGLConveyer, OvershootIsMultipliedByTheNextSpeedBeforeItIsDivided)
{
    struct
    {
        float fSpeed, fNextSpeed, fX;
    } const aCases[] = {
        {0.7f, 0.3f, 1.98f},
        {0.9f, 0.5f, 1.99f},
        {1.1f, 0.9f, 1.98f},
    };
    for (const auto& c : aCases)
        for (const bool bBoxToConveyor : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.fSpeed << " to " << c.fNextSpeed
                                            << (bBoxToConveyor ? " box" : " load"));
            CConveyerModel model(0.05);
            CGLConveyer* pConv = model.AddConveyer("C", 2.0f, c.fSpeed);
            CGLElement* pNext = nullptr;
            CGLElement* pLoad = nullptr;
            if (bBoxToConveyor)
            {
                pNext = model.AddConveyer("NEXT", 2.0f, c.fNextSpeed);
                pLoad = model.Add(new CGLBox(0.0f, 0.0f, 0.0f, "B", "BC_B", 0, 0.4f, 0.3f, 0.3f,
                                             0.5f, 0.5f, 0.5f, nullptr));
            }
            else
            {
                auto* pSink = model.Add(new CTestSink("NEXT"));
                pSink->m_fSpeed = c.fNextSpeed;
                pNext = pSink;
                pLoad = model.AddLoad("L");
            }
            CConveyerModel::Link(pConv, pNext);
            ASSERT_TRUE(pConv->AddBox(pLoad));
            pLoad->SetLocalX(c.fX);
            model.Step(1);
            ASSERT_EQ(pLoad->m_pParentDevice, pNext);
            const float fOvershoot = 0.05f * c.fSpeed + c.fX - 2.0f;
            EXPECT_EQ(pLoad->GetLocalX(), static_cast<float>(static_cast<double>(fOvershoot) *
                                                             c.fNextSpeed / c.fSpeed));
        }
}

// A load put on from the side goes into the line by its place, turned a quarter and then by the
// input rotation twice (once while it is placed, once as it arrives); it is refused where half of
// it does not fit before the tail's rear edge, or on an empty conveyor, before its end.
TEST(CGLConveyer, SideLoadingPlacesTheLoadByPositionAndTurnsIt)
{
    CConveyerModel model;
    CGLConveyer* pConv = model.AddConveyer("C", 3.0f);
    pConv->SetInputRotation(1);
    pConv->SetInputRotationAngle(30.0f);
    CTestLoad* pLong = model.AddLoad("LONG", 6.0f);
    EXPECT_EQ(pConv->AddBoxAtPosition(pLong, 1.0), 0); // half of it is the whole length
    CTestLoad* pA = model.AddLoad("A");
    CTestLoad* pB = model.AddLoad("B");
    ASSERT_EQ(pConv->AddBoxAtPosition(pA, 2.5), 1);
    ASSERT_EQ(pConv->AddBoxAtPosition(pB, 0.5), 1);
    CTestLoad* pWide = model.AddLoad("WIDE", 0.7f);
    EXPECT_EQ(pConv->AddBoxAtPosition(pWide, 1.5), 0); // 0.35 is not before B's rear edge 0.3
    CTestLoad* pMid = model.AddLoad("MID");
    ASSERT_EQ(pConv->AddBoxAtPosition(pMid, 1.5), 1);
    ASSERT_EQ(pConv->m_WorkList.size(), 3u);
    EXPECT_EQ(pConv->m_WorkList[0], pA);
    EXPECT_EQ(pConv->m_WorkList[1], pMid);
    EXPECT_EQ(pConv->m_WorkList[2], pB);
    EXPECT_FLOAT_EQ(pMid->GetLocalX(), 1.5f);
    EXPECT_FLOAT_EQ(pMid->GetLocalRotationZ(), 90.0f + 30.0f + 30.0f);
    EXPECT_EQ(pMid->GetParentDevice(), pConv);
}

// Each load put on from the side, onto an empty conveyor or between loads, is traced as inserted
// (kind 3, severity 2) before its arrival; a refused one is not.
TEST(CGLConveyer, SideLoadingTracesEachInsertionBeforeTheArrival)
{
    const bool bWas = CGLConveyer::s_bTraceTexts;
    CGLConveyer::s_bTraceTexts = true;
    CConveyerModelOf<CTraceKeepingDoc> model;
    CGLConveyer* pConv = model.AddConveyer("C", 3.0f);
    auto& lines = model.m_doc.m_Lines;
    struct
    {
        const char* pName;
        float fLength;
        double x;
        int nAnswer;
    } const aCases[] = {
        {"LONG", 6.0f, 1.0, 0}, // does not fit on the empty conveyor
        {"A", 0.4f, 2.5, 1},    // onto the empty conveyor
        {"B", 0.4f, 0.5, 1},    // behind A
        {"MID", 0.4f, 1.5, 1},  // between A and B
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        lines.clear();
        CTestLoad* pLoad = model.AddLoad(c.pName, c.fLength);
        ASSERT_EQ(pConv->AddBoxAtPosition(pLoad, c.x), c.nAnswer);
        if (c.nAnswer == 0)
        {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].strText,
                  std::string(c.pName) + " Insert. Barcode is BC_" + c.pName + ".");
        EXPECT_EQ(lines[0].nSeverity, 2);
        EXPECT_EQ(lines[0].nKind, 3);
        EXPECT_EQ(lines[1].strText,
                  std::string(c.pName) + " arrived at here. Barcode is BC_" + c.pName + ".");
    }
    CGLConveyer::s_bTraceTexts = bWas;
}

TEST(CGLConveyer, RefusedHandOverLeavesTheLoadWhereItWas)
{
    CConveyerModel model(0.05);
    CGLConveyer* pConv = model.AddConveyer("C");
    auto* pSink = model.Add(new CTestSink("SINK", 10.0f));
    pSink->m_bAccept = false;
    pSink->m_fSpeed = 0.4f;
    CConveyerModel::Link(pConv, pSink);
    CTestLoad* pLoad = model.AddLoad("L");
    ASSERT_TRUE(pConv->AddBox(pLoad));
    pLoad->SetLocalX(1.98f);
    model.Step(1);
    ASSERT_EQ(pConv->m_WorkList.size(), 1u);
    EXPECT_EQ(pConv->m_WorkList.front(), pLoad);
    EXPECT_FLOAT_EQ(pLoad->GetLocalX(), 1.98f); // not the converted position
    model.Step(3);
    EXPECT_FLOAT_EQ(pLoad->GetLocalX(), 1.98f); // offered again, refused again
    pSink->m_bAccept = true;
    model.Step(1);
    EXPECT_TRUE(pConv->m_WorkList.empty());
    ASSERT_EQ(pSink->m_Arrived.size(), 1u);
}

TEST(CGLConveyer, HeadWithoutRoomAheadMovesBackToTheMarginFollowersNever)
{
    CConveyerModel model(0.05);
    CGLConveyer* pConv = model.AddConveyer("C");
    auto* pSink = model.Add(new CTestSink("SINK", 0.0f));
    CConveyerModel::Link(pConv, pSink);
    CTestLoad* pA = model.AddLoad("A");
    CTestLoad* pB = model.AddLoad("B");
    pConv->AddBox(pA);
    pA->SetLocalX(1.8f); // front edge at the end, inside the margin
    pConv->AddBox(pB);
    pB->SetLocalX(1.38f); // front edge 0.02 behind A's rear edge: inside the margin too
    model.Step(1);
    EXPECT_NEAR(pA->GetLocalX() + 0.2f, 2.0f - 0.03f, kTransportTol);
    EXPECT_FLOAT_EQ(pB->GetLocalX(), 1.38f);
    EXPECT_EQ(pA->m_Flags[0] & LOAD_FLAG_NO_ROOM, LOAD_FLAG_NO_ROOM);
}

// Only a worker that walks by its instruction list steps off a conveyor's open end and is sized
// by its width; any other walking figure put on a conveyor rides and waits there as a load.
TEST(CGLConveyer, OnlyAnInstructionListWorkerIsTreatedAsAWalkingWorker)
{
    CConveyerModel model(0.05);
    CGLConveyer* pConv = model.AddConveyer("C", 3.0f);
    auto* pFigure = model.Add(new CGLMan);
    pFigure->SetPower(0); // the figure does nothing of its own: the conveyor carries it
    const float h = pFigure->GetLength() / 2.0f;
    ASSERT_TRUE(pConv->AddBox(pFigure));
    model.Step(300);
    ASSERT_EQ(pConv->m_WorkList.size(), 1u) << "it is not dropped at the end";
    EXPECT_EQ(pConv->m_WorkList.front(), pFigure);
    EXPECT_EQ(pFigure->GetParentDevice(), pConv);
    EXPECT_NEAR(pFigure->GetLocalX() + h, 3.0f, kTransportTol); // front edge at the end

    // The room at 1.0 in front of a load (length 0.4, width 0.3) at 2.0 for a second one: the
    // gap ahead plus 0.6 of the offered size, counted in widths for the worker only.
    CGLConveyer* pSide = model.AddConveyer("SIDE", 3.0f);
    CTestLoad* pAhead = model.AddLoad("AHEAD");
    ASSERT_TRUE(pSide->AddBox(pAhead));
    pAhead->SetLocalX(2.0f);
    CTestLoad* pOffered = model.AddLoad("OFFERED");
    auto* pWorker = model.Add(new CGLInstructionListMan(0.0f, 0.0f, 0.0f, "MAN", 0, &model.m_doc));
    struct
    {
        CGLElement* pRequester;
        float fRoom;
    } const aCases[] = {
        {pFigure, (2.0f - 0.2f - 1.0f) + 0.6f * 0.4f},
        {pWorker, (2.0f - 0.15f - 1.0f) + 0.6f * 0.3f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pRequester->m_strName);
        EXPECT_NEAR(pSide->GetRoomAt(c.pRequester, pOffered, 1.0f), c.fRoom, kTransportTol);
    }
}

// A worker stepping off the open end of a conveyor that watches its count: the full-line check
// counts that sub-step once, like every other, and the box behind, now the head, rides on to
// the end and stops with its front edge there.
TEST(CGLConveyer, AWorkerSteppingOffCountsItsSubStepOnceForTheFullLineCheck)
{
    CConveyerModel model(0.05);
    CGLConveyer* pConv = model.AddConveyer("C", 3.0f);
    pConv->SetFullCountCheck(1);
    pConv->SetConveyerBoxCount(1);      // full with one load: the worker, then the box
    pConv->GetFullCountTimer().Start(); // as a model file stores it running, without a limit
    auto* pWorker = model.Add(new CGLInstructionListMan(0.0f, 0.0f, 0.0f, "MAN", 0, &model.m_doc));
    pWorker->SetPower(0); // carried, stepping nothing of its own
    ASSERT_TRUE(pConv->AddBox(pWorker));
    model.Step(40);
    CTestLoad* pBox = model.AddLoad("BOX");
    ASSERT_TRUE(pConv->AddBox(pBox));
    model.Step(160);
    ASSERT_EQ(pConv->m_WorkList.size(), 1u) << "the worker has stepped off";
    EXPECT_EQ(pWorker->GetParentDevice(), nullptr);
    EXPECT_NEAR(pBox->GetLocalX() + 0.2f, 3.0f, kTransportTol);
    // 200 sub-steps of 0.05 s, each with a full line.
    EXPECT_NEAR(pConv->GetFullCountTimer().GetElapsed(), 200 * 0.05, 1e-3);
}

TEST(CGLConveyer, CutLengthLongerThanTheRoomAheadHoldsTheHeadAtTheEnd)
{
    CConveyerModel model(0.05);
    CGLConveyer* pConv = model.AddConveyer("C");
    pConv->SetCutLength(0.5f);
    auto* pSink = model.Add(new CTestSink("SINK", 0.3f));
    CConveyerModel::Link(pConv, pSink);
    CTestLoad* pLoad = model.AddLoad("L");
    pConv->AddBox(pLoad);
    model.Step(200);
    ASSERT_EQ(pConv->m_WorkList.size(), 1u);
    EXPECT_NEAR(pLoad->GetLocalX() + 0.2f, 2.0f, kTransportTol);
    EXPECT_EQ(pConv->m_bCutWaiting, 1);
    EXPECT_TRUE(pSink->m_Arrived.empty());
}

// A joining element that already carries a load at its entry: a load held back for the cut
// length is put that far behind it when it comes.
TEST(CGLConveyer, ALoadHeldForTheCutLengthIsPutThatFarBehindTheEntryLoadAhead)
{
    class CJoin : public CTestSink
    {
    public:
        using CTestSink::CTestSink;
        bool GetConnectionCounts(int*, int*) override { return true; }
        CGLElement* GetTrailingWork(CGLElement*) override { return m_pEntry; }
        CGLElement* m_pEntry = nullptr;
    };
    struct Case
    {
        int nMode;
        float fCut;
        float fExpectedX; // the entry load at 1.0, 0.4 long; the load 0.4 long
    };
    for (const Case& c :
         {Case{0, 0.5f, 1.0f - 0.2f - 0.5f - 0.2f}, Case{1, 0.8f, 1.0f + 0.2f - 0.8f - 0.2f}})
    {
        CConveyerModel model(0.05);
        CGLConveyer* pConv = model.AddConveyer("C");
        pConv->SetCutLength(c.fCut);
        pConv->SetCutLengthMode(c.nMode);
        auto* pJoin = model.Add(new CJoin("JOIN", 0.3f));
        pJoin->m_pEntry = model.AddLoad("ENTRY");
        pJoin->m_pEntry->SetLocalX(1.0f);
        CConveyerModel::Link(pConv, pJoin);
        CTestLoad* pLoad = model.AddLoad("L");
        pConv->AddBox(pLoad);
        model.Step(100);
        // Held with its front at the end while the room ahead (0.3, and 0.3 beside the entry
        // load's 0.4 in the second mode) is short of the cut length.
        ASSERT_EQ(pConv->m_WorkList.size(), 1u) << c.nMode;
        EXPECT_NEAR(pLoad->GetLocalX() + 0.2f, 2.0f, kTransportTol) << c.nMode;
        EXPECT_EQ(pConv->m_bCutWaiting, 1) << c.nMode;
        pJoin->m_fRoom = 1.0f;
        model.Step(10);
        ASSERT_EQ(pJoin->m_Arrived.size(), 1u) << c.nMode;
        EXPECT_NEAR(pLoad->GetLocalX(), c.fExpectedX, kTransportTol) << c.nMode;
        EXPECT_EQ(pConv->m_bCutWaiting, 0) << c.nMode;
    }
}

TEST(CGLConveyer, ChainRoomAddsEmptyConveyorsButStopsAfterElevenAndNeverLoops)
{
    struct
    {
        int nConveyors;
        bool bRing;
        float fRoom;
    } const aCases[] = {
        {1, false, 2.0f},   {5, false, 10.0f}, {12, false, 24.0f}, // the first and eleven after it
        {20, false, 24.0f}, {3, true, 6.0f}, // a ring counts each conveyor once, the asking one
                                             // included
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nConveyors);
        CConveyerModel model;
        std::vector<CGLConveyer*> line;
        for (int i = 0; i < c.nConveyors; ++i)
        {
            line.push_back(model.AddConveyer("C" + std::to_string(i)));
            if (i > 0)
                CConveyerModel::Link(line[i - 1], line[i]);
        }
        if (c.bRing)
            CConveyerModel::Link(line.back(), line.front());
        EXPECT_FLOAT_EQ(line.front()->GetFreeRoom(nullptr, nullptr), c.fRoom);
    }
}

// A camera gate in the line passes the room of what stands after it on, but no further than the
// walk reaches through conveyors: the first conveyor and eleven after it.
TEST(CGLConveyer, ChainRoomThroughACameraGateEndsWhereTheWalkThroughConveyorsEnds)
{
    struct
    {
        int nConveyors;
        float fRoom;
    } const aCases[] = {
        {3, 16.0f},  // three conveyors of 2 m, then the sink's 10 m behind the gate
        {12, 24.0f}, // the gate comes after the last conveyor the walk reaches: nothing of it
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nConveyors);
        CConveyerModel model;
        std::vector<CGLConveyer*> line;
        for (int i = 0; i < c.nConveyors; ++i)
        {
            line.push_back(model.AddConveyer("C" + std::to_string(i)));
            if (i > 0)
                CConveyerModel::Link(line[i - 1], line[i]);
        }
        CGLElement* pGate = model.m_doc.PlaceElementOfClass("CGLCameraGate", "CAMERA_GATE_");
        ASSERT_NE(pGate, nullptr);
        auto* pSink = model.Add(new CTestSink("SINK", 10.0f));
        CConveyerModel::Link(line.back(), pGate);
        CConveyerModel::Link(pGate, pSink);
        EXPECT_FLOAT_EQ(line.front()->GetFreeRoom(nullptr, nullptr), c.fRoom);
        EXPECT_FLOAT_EQ(line.front()->PeekFreeRoom(nullptr), c.fRoom) << "as the line is drawn";
    }
}

// An element that passes the room query on to the conveyor after it asks that conveyor afresh: in
// a ring of empty conveyors through one, the question a source asks still ends, and the ring
// carries the load it took.
TEST(CGLConveyer, RoomQueryRoundARingThroughAnElementThatPassesItOnEnds)
{
    CConveyerModel model;
    CGLConveyer* pA = model.AddConveyer("A");
    auto* pPass = model.Add(new CGLBarcodeInfoConverter);
    CGLConveyer* pB = model.AddConveyer("B");
    // A full line that feeds the ring asks the same room when it is drawn.
    CGLConveyer* pFeed = model.AddConveyer("FEED");
    pFeed->m_nConveyerBoxCount = 1;
    CConveyerModel::Link(pFeed, pA);
    CConveyerModel::Link(pA, pPass);
    CConveyerModel::Link(pPass, pB);
    CConveyerModel::Link(pB, pA);
    model.Start();
    CGLElement* pLoad = model.AddLoad("BOX");
    const float fRoom = pA->GetFreeRoom(pB, pLoad);
    EXPECT_TRUE(std::isfinite(fRoom));
    EXPECT_GE(fRoom, pA->m_fLength + pB->m_fLength);
    ASSERT_EQ(pFeed->AddBox(model.AddLoad("FED")), 1);
    EXPECT_FALSE(pFeed->PeekLineFull());
    ASSERT_EQ(pA->AddBox(pLoad), 1);
    model.Step(200);
    const auto held = [pLoad](CGLConveyer* p)
    { return std::count(p->m_WorkList.begin(), p->m_WorkList.end(), pLoad); };
    EXPECT_EQ(held(pA) + held(pB), 1);
}

TEST(CGLConveyer, RoomQueryOfALoadedPoweredOffOrSectionConveyor)
{
    CConveyerModel model;
    CGLConveyer* pConv = model.AddConveyer("C");
    CGLConveyer* pNext = model.AddConveyer("N");
    CConveyerModel::Link(pConv, pNext);
    CTestLoad* pLoad = model.AddLoad("L");
    pConv->AddBox(pLoad);
    pLoad->SetLocalX(1.0f);
    EXPECT_FLOAT_EQ(pConv->GetFreeRoom(nullptr, nullptr), 0.8f); // the tail's rear edge
    pConv->SetBoxCountFlg(1);                                    // one load at a time
    EXPECT_FLOAT_EQ(pConv->GetFreeRoom(nullptr, nullptr), 0.0f);
    pConv->SetBoxCountFlg(0);
    pConv->SetPower(0);
    EXPECT_FLOAT_EQ(pConv->GetFreeRoom(nullptr, nullptr), 0.0f);
    // A full conveyor refuses a load that does not fit behind its tail.
    pConv->SetPower(1);
    pLoad->SetLocalX(0.3f);
    CTestLoad* pBig = model.AddLoad("BIG", 0.6f);
    EXPECT_EQ(pConv->AddBox(pBig), 0);
}

// In section mode the count typed in the properties rules the room the conveyor behind is
// offered: 0 takes one load at a time, a count above 0 fills up to it, and a count below 0
// limits nothing (the room is the rear of the tail, as without section mode).
TEST(CGLConveyer, SectionCountTypedInRulesTheRoomOffered)
{
    struct SCase
    {
        int nCount;
        int nLoads;
        float fRoom;
    };
    // Loads of 0.4 at 1.6 and 1.1: tail rears at 1.4 and 0.9.
    const SCase cases[] = {{0, 1, 0.0f}, {2, 1, 1.4f}, {2, 2, 0.0f}, {-1, 1, 1.4f}, {-1, 2, 0.9f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nCount << " " << c.nLoads);
        CConveyerModel model;
        CGLConveyer* pConv = model.AddConveyer("C");
        CGLConveyer* pBehind = model.AddConveyer("B");
        CConveyerModel::Link(pBehind, pConv);
        CMessageParam param;
        param.SetBool(1);
        ASSERT_TRUE(SetClassPropertyValue(pConv, "BoxCountFlg", param));
        param.SetInt(c.nCount);
        ASSERT_TRUE(SetClassPropertyValue(pConv, "BoxCountDef", param));
        for (int i = 0; i < c.nLoads; ++i)
        {
            CTestLoad* pLoad = model.AddLoad("L" + std::to_string(i));
            ASSERT_TRUE(pConv->AddBox(pLoad));
            pLoad->SetLocalX(1.6f - 0.5f * static_cast<float>(i));
        }
        CTestLoad* pOffered = model.AddLoad("OFFERED");
        EXPECT_NEAR(pConv->GetFreeRoom(pBehind, pOffered), c.fRoom, kTransportTol);
    }
}

TEST(CGLConveyer, StopPointHoldsForTheProcessTimeAndTurnsTheLoadOnce)
{
    CConveyerModel model(0.05);
    CGLConveyer* pConv = model.AddConveyer("C");
    pConv->m_nStopTurnMode = 1;
    pConv->m_bStopHold = 1;
    pConv->m_fStopPosition = 1.0f;
    pConv->m_fStopRotationAngle = 90.0f;
    pConv->m_fCycleTime = 1.0f; // ProcessTimeLength
    CTestLoad* pLoad = model.AddLoad("L");
    pConv->AddBox(pLoad);
    int nStepsAtStop = 0;
    for (int i = 0; i < 200; ++i)
    {
        model.Step(1);
        if (pLoad->GetLocalX() == 1.0f)
            ++nStepsAtStop;
    }
    // Held at the stop point until the accumulated hold time passed 1 s (21 sub-steps of
    // 0.05 s, give or take the float sum), then released, turned once, and carried to the end.
    EXPECT_GE(nStepsAtStop, 19);
    EXPECT_LE(nStepsAtStop, 21);
    EXPECT_FLOAT_EQ(pLoad->m_fRotationZ, 90.0f);
    EXPECT_NEAR(pLoad->GetLocalX() + 0.2f, 2.0f, kTransportTol);
}

TEST(CGLConveyer, SourceThroughALineToASinkDeliversEveryLoadInOrder)
{
    CConveyerModel model(0.05);
    auto* pSource = model.Add(new CTestSource(model, 0.5f));
    std::vector<CGLConveyer*> line;
    for (int i = 0; i < 3; ++i)
        line.push_back(model.AddConveyer("C" + std::to_string(i), 2.0f, i == 1 ? 0.4f : 0.8f));
    auto* pSink = model.Add(new CTestSink());
    CConveyerModel::Link(pSource, line[0]);
    CConveyerModel::Link(line[0], line[1]);
    CConveyerModel::Link(line[1], line[2]);
    CConveyerModel::Link(line[2], pSink);
    model.Step(1200); // one minute
    ASSERT_GT(pSink->m_Arrived.size(), 10u);
    for (std::size_t i = 0; i < pSink->m_Arrived.size(); ++i)
        EXPECT_EQ(pSink->m_Arrived[i], pSource->m_Made[i]);
    // Every load made is exactly in one place; loads on a conveyor keep their order and gaps.
    std::size_t nCarried = 0;
    for (CGLConveyer* p : line)
    {
        nCarried += p->m_WorkList.size();
        for (std::size_t i = 1; i < p->m_WorkList.size(); ++i)
        {
            CGLElement* pAhead = p->m_WorkList[i - 1];
            CGLElement* pLoad = p->m_WorkList[i];
            EXPECT_EQ(pLoad->m_pParentDevice, p);
            EXPECT_LE(pLoad->GetLocalX() + 0.2f, pAhead->GetLocalX() - 0.2f + kTransportTol);
        }
    }
    EXPECT_EQ(nCarried + pSink->m_Arrived.size(), pSource->m_Made.size());
}

TEST(CGLConveyer, DeletedLoadLeavesTheConveyorAndTheConveyorTakesItsLoadsAlong)
{
    CConveyerModel model;
    CGLConveyer* pConv = model.AddConveyer("C");
    CTestLoad* pA = model.AddLoad("A");
    CTestLoad* pB = model.AddLoad("B");
    pConv->AddBox(pA);
    pA->SetLocalX(1.0f);
    pConv->AddBox(pB);
    model.m_doc.RemoveElement(pA, 1);
    ASSERT_EQ(pConv->m_WorkList.size(), 1u);
    EXPECT_EQ(pConv->m_WorkList.front(), pB);
    model.m_doc.RemoveElement(pConv, 1);
    EXPECT_EQ(model.m_doc.GetElementCount(), 0u); // B went with its conveyor
}

TEST(CGLConveyer, SectionModeHoldsTheLoadAtTheMiddleUntilTheNextElementHasRoomForIt)
{
    CConveyerModel model(0.05);
    CGLConveyer* pConv = model.AddConveyer("C");
    pConv->SetBoxCountFlg(1); // one load at a time
    pConv->m_bStopPoint = 1;
    auto* pSink = model.Add(new CTestSink("SINK", 0.42f)); // less than 0.4 + 0.03
    CConveyerModel::Link(pConv, pSink);
    CTestLoad* pLoad = model.AddLoad("L");
    pConv->AddBox(pLoad);
    model.Step(60);
    EXPECT_FLOAT_EQ(pLoad->GetLocalX(), 1.0f); // waiting at the middle
    EXPECT_FLOAT_EQ(pConv->GetFreeRoom(nullptr, nullptr), 0.0f);
    pSink->m_fRoom = 0.43f;
    model.Step(40);
    EXPECT_TRUE(pConv->m_WorkList.empty());
    ASSERT_EQ(pSink->m_Arrived.size(), 1u);
}

// A conveyor whose branch rules are in use hands a load on only while they hold.
TEST(CGLConveyer, ConveyorWithBranchRulesInUsePassesOnlyLoadsTheyAccept)
{
    CConveyerModel model(0.05);
    CGLConveyer* pConv = model.AddConveyer("C");
    auto* pSink = model.Add(new CTestSink("SINK", 10.0f));
    CConveyerModel::Link(pConv, pSink);
    UseBarcodeRule(pConv);
    CTestLoad* pB = model.AddLoad("B");
    ASSERT_TRUE(pConv->AddBox(pB));
    pB->SetLocalX(1.98f);
    model.Step(200);
    EXPECT_TRUE(pSink->m_Arrived.empty()); // waits at the end
    pB->m_strBarCode = "BC_A";
    model.Step(200);
    EXPECT_EQ(pSink->m_Arrived.size(), 1u);
}

// A rule row naming a conveyor on the ruled conveyor's first control connection reads that
// conveyor's load count, power and fullness; a conveyor not connected there leaves the row to
// the ruled conveyor, which has no answer of its own for it.
TEST(CGLConveyer, ARuleOnAWatchedConveyorReadsItsLoadsPowerAndFullness)
{
    const auto S = [](unsigned nId) { return LoadResourceString(nId); };
    struct
    {
        const char* pszCase;
        std::vector<std::string> row;
        int nWatchedLoads;
        bool bConnected;
        int nWatchedPower;
        bool bPasses;
    } const aCases[] = {
        {"more than 3 of 4", {"Rule1", "WATCHED", S(824), ">", "3"}, 4, true, 1, true},
        {"more than 3 of 3", {"Rule1", "WATCHED", S(824), ">", "3"}, 3, true, 1, false},
        {"operator outside the six", {"Rule1", "WATCHED", S(824), "<>", "3"}, 4, true, 1, false},
        {"not connected", {"Rule1", "WATCHED", S(824), ">", "3"}, 4, false, 1, false},
        {"power on, on", {"Rule1", "WATCHED", S(875), S(872)}, 0, true, 1, true},
        {"power off, on", {"Rule1", "WATCHED", S(875), S(871)}, 0, true, 1, false},
        {"power off, off", {"Rule1", "WATCHED", S(875), S(871)}, 0, true, 0, true},
        {"full, not full", {"Rule1", "WATCHED", S(861), S(860)}, 4, true, 1, false},
        {"not full, not full", {"Rule1", "WATCHED", S(861), S(859)}, 4, true, 1, true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CConveyerModel model(0.05);
        CGLConveyer* pRuled = model.AddConveyer("RULED");
        auto* pSink = model.Add(new CTestSink("SINK", 10.0f));
        CConveyerModel::Link(pRuled, pSink);
        CGLConveyer* pWatched = model.AddConveyer("WATCHED", 4.0f);
        if (c.bConnected)
            AddNamedConnectionPair("ControlConnect1", pRuled, pWatched);
        for (int i = 0; i < c.nWatchedLoads; ++i)
        {
            ASSERT_TRUE(pWatched->AddBox(model.AddLoad("W" + std::to_string(i))));
            model.Step(20);
        }
        pWatched->SetPower(c.nWatchedPower);
        auto* pGroup = new CDepalRule;
        pGroup->AddRow(c.row);
        pRuled->GetBranchLogic().GetRules(1).push_back(pGroup);
        pRuled->GetBranchLogic().SetFirstInUse(true);
        CTestLoad* pLoad = model.AddLoad("L");
        ASSERT_TRUE(pRuled->AddBox(pLoad));
        pLoad->SetLocalX(1.98f);
        model.Step(100);
        EXPECT_EQ(pWatched->GetWorkCount(), c.nWatchedLoads);
        EXPECT_EQ(pSink->m_Arrived.size(), c.bPasses ? 1u : 0u);
        if (c.bConnected)
            RemoveNamedConnectionPair("ControlConnect1", pRuled, pWatched);
    }
}

TEST(CGLConveyer, BeltWalkPassesAnElementWithoutNextDeviceThroughItsOutputList)
{
    CConveyerModel model;
    CGLConveyer* pBelt = model.AddConveyer("BELT");
    pBelt->SetSyncMove(1);
    // An intelligent point keeps its next elements in its own list, not as its next device.
    auto* pBetween = model.Add(new CGLIntelligentPoint);
    pBetween->m_strName = "BETWEEN";
    pBelt->SetNextDevice(pBetween);
    CGLConveyer* pFollowed = model.AddConveyer("FOLLOWED");
    pFollowed->SetSyncMove(1);
    ASSERT_TRUE(pFollowed->AddBox(model.AddLoad("A")));
    pFollowed->SetCarriedOverDistance(0.01f);
    EXPECT_FLOAT_EQ(pBelt->LimitStepToBelt(0.04f), 0.04f); // an empty output list: no limit
    pBetween->SetNextDevice(pFollowed);
    ASSERT_EQ(pBetween->GetNextDevice(), nullptr);
    EXPECT_FLOAT_EQ(pBelt->LimitStepToBelt(0.04f), 0.01f);
}

TEST(CGLConveyer, OnABeltEveryLoadMovesByTheHeadsStepAndABeltFollowsTheBeltAhead)
{
    // One sub-step moves a load 0.04 (0.8 m/s for 0.05 s).
    CConveyerModel model;
    CGLConveyer* pBelt = model.AddConveyer("BELT");
    pBelt->SetSyncMove(1);
    pBelt->m_fWorkMargin = 0.03f;
    CTestLoad* pHead = model.AddLoad("HEAD");
    CTestLoad* pBehind = model.AddLoad("BEHIND");
    ASSERT_TRUE(pBelt->AddBox(pHead));
    pHead->SetLocalX(1.78f);
    ASSERT_TRUE(pBelt->AddBox(pBehind));
    pBehind->SetLocalX(0.5f);
    model.Step();
    // The head has room for 0.02 before its front edge keeps the margin to the end; the load
    // behind, which had room for the full step, moves by the head's step too.
    EXPECT_NEAR(pHead->GetLocalX(), 1.80f, kTransportTol);
    EXPECT_NEAR(pBehind->GetLocalX(), 0.52f, kTransportTol);
    EXPECT_NEAR(pBelt->GetCarriedOverDistance(), 0.02f, kTransportTol);
    model.Step(10);
    EXPECT_NEAR(pHead->GetLocalX(), 1.80f, kTransportTol);
    EXPECT_NEAR(pBehind->GetLocalX(), 0.52f, kTransportTol);

    // A belt before a belt of its speed whose load stands moves no further than that belt.
    CConveyerModel line;
    CGLConveyer* pFirst = line.AddConveyer("FIRST");
    CGLConveyer* pSecond = line.AddConveyer("SECOND");
    CConveyerModel::Link(pFirst, pSecond);
    pFirst->SetSyncMove(1);
    pSecond->SetSyncMove(1);
    CTestLoad* pStanding = line.AddLoad("STANDING");
    ASSERT_TRUE(pSecond->AddBox(pStanding));
    pStanding->SetLocalX(1.8f); // front edge at the end
    CTestLoad* pComing = line.AddLoad("COMING");
    ASSERT_TRUE(pFirst->AddBox(pComing));
    pComing->SetLocalX(0.5f);
    line.Step(); // the first belt steps before the second has stepped once
    EXPECT_NEAR(pComing->GetLocalX(), 0.54f, kTransportTol);
    line.Step(10);
    EXPECT_NEAR(pComing->GetLocalX(), 0.54f, kTransportTol);
    EXPECT_NEAR(pStanding->GetLocalX(), 1.8f, kTransportTol);
    // The belt directly ahead is followed whatever its speed; once it is empty, not at all.
    pSecond->m_fSpeed = 0.4f;
    line.Step(5);
    EXPECT_NEAR(pComing->GetLocalX(), 0.54f, kTransportTol);
    pSecond->OnElementDeleted(pStanding);
    line.Step(5);
    EXPECT_NEAR(pComing->GetLocalX(), 0.74f, kTransportTol);
}

TEST(CGLConveyer, RunOfPlainConveyorsStepsEachOnceAndEndsWhereTheWalkGoesOn)
{
    const float dt = 0.05f;
    CConveyerModel model(dt);
    std::vector<CGLConveyer*> conveyors;
    std::vector<CTestLoad*> loads;
    for (int i = 0; i < 5; ++i)
    {
        conveyors.push_back(model.AddConveyer("C" + std::to_string(i)));
        loads.push_back(model.AddLoad("L" + std::to_string(i)));
        ASSERT_TRUE(conveyors.back()->AddBox(loads.back()));
    }
    auto* pOther = model.Add(new CTestSink("OTHER"));
    // As a walk would see it: C0 C1 OTHER C2 (C4 gone: a hole) C3.
    CElementSlotList list;
    for (CGLElement* p :
         {static_cast<CGLElement*>(conveyors[0]), static_cast<CGLElement*>(conveyors[1]),
          static_cast<CGLElement*>(pOther), static_cast<CGLElement*>(conveyors[2]),
          static_cast<CGLElement*>(conveyors[4]), static_cast<CGLElement*>(conveyors[3])})
        list.Append(p);
    list.Remove(conveyors[4]);
    model.Start();
    for (const bool bPrefetch : {false, true})
    {
        SCOPED_TRACE(bPrefetch);
        std::vector<float> before;
        for (CTestLoad* p : loads)
            before.push_back(p->GetLocalX());
        EXPECT_EQ(conveyors[0]->TransferStepRun(list, 0, dt, 0, bPrefetch), 1u); // up to OTHER
        EXPECT_EQ(conveyors[2]->TransferStepRun(list, 3, dt, 0, bPrefetch), 0u); // up to the hole
        EXPECT_EQ(conveyors[3]->TransferStepRun(list, 5, dt, 0, bPrefetch), 0u); // the list's end
        // Each conveyor of a run stepped its load once; the one off the list not at all.
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(loads[static_cast<std::size_t>(i)]->GetLocalX(),
                            before[static_cast<std::size_t>(i)] + 0.8f * dt)
                << i;
        EXPECT_EQ(loads[4]->GetLocalX(), before[4]);
        // A conveyor that led no run takes the walk's plain call from then on; a leader keeps
        // its run.
        EXPECT_TRUE(conveyors[0]->m_bStepsInRuns);
        EXPECT_FALSE(conveyors[2]->m_bStepsInRuns);
        EXPECT_FALSE(conveyors[3]->m_bStepsInRuns);
        model.m_doc.SimulationStep(); // the next sub-step's marks (the loads step there too)
        for (CGLConveyer* p : conveyors)
            p->m_bStepsInRuns = true;
    }
}

// Driven by signals, a conveyor with a pusher sets a load that would pass its end down exactly
// at the end; without a pusher and without the drive a head load far from the entry stays.
TEST(CGLConveyer, APusherConveyorSetsTheLoadDownExactlyAtItsEnd)
{
    for (const float fReach : {0.3f, 0.0f})
    {
        SCOPED_TRACE(fReach);
        CConveyerModel model(0.05);
        CGLConveyer* pConv = model.AddConveyer("C");
        auto* pSink = model.Add(new CTestSink("SINK", 100.0f));
        CConveyerModel::Link(pConv, pSink);
        pConv->SetStateWord(CONVEYER_STATE_SIGNAL_DRIVEN);
        pConv->m_fPusherReach = fReach;
        CTestLoad* pA = model.AddLoad("A");
        ASSERT_TRUE(pConv->AddBox(pA));
        pA->SetLocalX(1.79f); // 0.04 a sub-step would take its front edge 0.03 past the end
        model.Step(3);
        EXPECT_NEAR(pA->GetLocalX(), fReach > 0.0f ? 1.8f : 1.79f, kTransportTol);
        EXPECT_TRUE(pSink->m_Arrived.empty());
    }
}

// With the full-line check on, a line holding its count of loads sends one job request without
// a load each time the check's timer runs out, as the model file stored that timer: a full line
// starts none, so one stored stopped, or without a limit as a new conveyor's, never runs out.
TEST(CGLConveyer, AFullLineAsksForAJobEachTimeItsStoredCheckTimerRunsOut)
{
    struct
    {
        const char* pszTimer;
        bool bLimit, bRunning;
        std::size_t nRequests;
    } const aCases[] = {
        {"stored running with a limit", true, true, 2u},
        {"stored stopped with a limit", true, false, 0u},
        {"a new conveyor's", false, false, 0u},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszTimer);
        CGLConveyer stored;
        stored.m_strName = "C";
        stored.SetFullCountCheck(1);
        stored.SetConveyerBoxCount(2);
        if (c.bLimit)
            stored.GetFullCountTimer().SetLimit(0.5);
        if (c.bRunning)
            stored.GetFullCountTimer().Start();
        CArchive out;
        stored.Serialize(out);
        CConveyerModel model(0.05);
        auto* pConv = new CGLConveyer;
        CArchive in(out.GetBuffer());
        pConv->Serialize(in);
        model.Add(pConv);
        auto* pManager = model.Add(new CTestJobManager);
        AddNamedConnectionPair("JobRequestConnect2", pConv, pManager);
        ASSERT_TRUE(pConv->AddBox(model.AddLoad("A")));
        model.Step(20);
        EXPECT_TRUE(pManager->m_Loads.empty()); // one load: not full
        ASSERT_TRUE(pConv->AddBox(model.AddLoad("B")));
        model.Step(21);
        ASSERT_EQ(pManager->m_Loads.size(), c.nRequests);
        for (const std::string& strLoad : pManager->m_Loads)
            EXPECT_EQ(strLoad, "");
    }
}

// The passing timer starts when the head first asks for room at the end and stops at the
// hand-over; a load failing the branch rules at the end of a conveyor that stops on them
// switches the conveyor off.
TEST(CGLConveyer, PassingTimerAndStopOnTheBranchRules)
{
    CConveyerModel model(0.05);
    CGLConveyer* pConv = model.AddConveyer("C");
    auto* pSink = model.Add(new CTestSink("SINK", 10.0f));
    CConveyerModel::Link(pConv, pSink);
    pConv->m_dwConveyerFlags = CONVEYER_FLAG_PASS_TIMER;
    CTestLoad* pA = model.AddLoad("A");
    ASSERT_TRUE(pConv->AddBox(pA));
    model.Step(1);
    EXPECT_TRUE(pConv->GetPassTimer().IsRunning());
    model.Step(60);
    ASSERT_EQ(pSink->m_Arrived.size(), 1u);
    EXPECT_FALSE(pConv->GetPassTimer().IsRunning());

    pConv->m_dwConveyerFlags = CONVEYER_FLAG_STOP_ON_RULES;
    UseBarcodeRule(pConv);
    CTestLoad* pB = model.AddLoad("B");
    ASSERT_TRUE(pConv->AddBox(pB));
    model.Step(20);
    EXPECT_EQ(pConv->GetPower(), 1); // far from the end
    model.Step(60);
    EXPECT_EQ(pConv->GetPower(), 0);
    EXPECT_EQ(pSink->m_Arrived.size(), 1u);
    EXPECT_NEAR(pB->GetLocalX() + 0.2f + 0.03f, 2.0f, 0.05f);
}

// The room for a load put on at x between, behind or ahead of the carried loads, as a worker or
// an insert belt asks it before putting a load on from the side.
TEST(CGLConveyer, RoomAtAPositionFollowsTheNearestLoadsOnEitherSide)
{
    CConveyerModel model(0.05);
    CGLConveyer* pConv = model.AddConveyer("C", 3.0f);
    CGLConveyer* pAsker = model.AddConveyer("ASKER", 1.0f);
    EXPECT_FLOAT_EQ(pConv->GetRoomAt(pAsker, nullptr, 1.0f), 3.0f) << "nothing carried";
    CTestLoad* pAhead = model.AddLoad("AHEAD");
    CTestLoad* pBehind = model.AddLoad("BEHIND");
    ASSERT_TRUE(pConv->AddBox(pAhead));
    pAhead->SetLocalX(2.0f);
    ASSERT_TRUE(pConv->AddBox(pBehind));
    pBehind->SetLocalX(0.5f);
    CTestLoad* pOffered = model.AddLoad("OFFERED");
    struct
    {
        const char* pWhere;
        CGLElement* pLoad;
        float x;
        float fRoom;
    } const aCases[] = {
        // Twice the smaller gap (0.3 behind, 0.8 ahead) less a tenth of the offered length.
        {"between", pOffered, 1.0f, 2.0f * 0.3f - 0.1f * 0.4f},
        {"between, nothing offered", nullptr, 1.0f, 2.0f * 0.3f},
        // In front of the head: the gap behind, less a tenth, plus half the offered length.
        {"ahead of the head", pOffered, 2.5f, 0.3f - 0.1f * 0.4f + 0.5f * 0.4f},
        // Behind the tail: the gap ahead plus 0.6 of the offered length.
        {"behind the tail", pOffered, 0.2f, 0.1f + 0.6f * 0.4f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pWhere);
        EXPECT_NEAR(pConv->GetRoomAt(pAsker, c.pLoad, c.x), c.fRoom, kTransportTol);
    }

    // Put on from the side in front of the head, the load is the head from then on.
    ASSERT_EQ(pConv->AddBoxAtPosition(pOffered, 2.6), 1);
    ASSERT_EQ(pConv->m_WorkList.size(), 3u);
    EXPECT_EQ(pConv->m_WorkList[0], pOffered);
    EXPECT_EQ(pConv->m_WorkList[1], pAhead);
    EXPECT_EQ(pConv->m_WorkList[2], pBehind);
}

// A load delivered into a carried load goes into the first one whose bar code is the key, or into
// the head with no key; with no match it stays with the one that delivers it.
TEST(CGLConveyer, ALoadDeliveredIntoACarriedLoadGoesIntoTheOneItsKeyNames)
{
    CConveyerModel model(0.05);
    CGLConveyer* pConv = model.AddConveyer("C", 3.0f);
    CGLElement* pHead = model.m_doc.CreatePallet();
    CGLElement* pTail = model.m_doc.CreatePallet();
    pHead->SetBarCode("P_HEAD");
    pTail->SetBarCode("P_TAIL");
    ASSERT_TRUE(pConv->AddBox(pHead));
    pHead->SetLocalX(2.0f);
    ASSERT_TRUE(pConv->AddBox(pTail));
    struct
    {
        const char* pKey;
        CGLElement* pInto; // null: refused
    } const aCases[] = {{"P_TAIL", pTail}, {"", pHead}, {"P_NONE", nullptr}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pKey);
        CTestLoad* pLoad = model.AddLoad(std::string("FOR_") + c.pKey, 0.2f);
        ASSERT_EQ(pConv->AddBoxAt(pLoad, c.pKey), c.pInto != nullptr ? 1 : 0);
        for (CGLElement* pPallet : {pHead, pTail})
        {
            const auto& carried = pPallet->GetWorkList();
            const bool bIn = std::find(carried.begin(), carried.end(), pLoad) != carried.end();
            EXPECT_EQ(bIn, pPallet == c.pInto) << pPallet->GetBarCode();
        }
    }
    EXPECT_EQ(pConv->m_WorkList.size(), 2u); // the conveyor itself carries the two pallets only
}
