#include "../../support/LoadedObjects.h"
#include "../../support/OpenedModel.h"
#include "ConveyerTestKit.h"
#include "data/PLCDeviceInterface.h"
#include "devices/conveyors/GLCrossConveyer.h"
#include "devices/conveyors/GLLRMergeConveyer.h"
#include "devices/conveyors/GLLRMergeConveyer2.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "devices/conveyors/GLSectionConveyer.h"
#include "devices/loads/Pallet.h"
#include "document/UndoCommands.h"
#include "document/UndoManager.h"
#include "elements/ElementMenu.h"
#include "instructions/CommandSignatures.h"
#include "kernel/MessageParam.h"
#include "kernel/PathFinder.h"
#include "platform/Archive.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A merge of the defaults (main 1, outlet 1, branch 1, width 0.4, 90 degrees) that hands its
// loads to a sink, fed by a main feeder and a branch feeder.
struct CMergeModel : CMergeModelOf<CGLMergeConveyer>
{
    explicit CMergeModel(int nSide = 1)
    {
        m_pMerge = Add(new CGLMergeConveyer(0.0f, 0.0f, 0.0f, "M", 0, nSide, &m_doc));
        m_pSink = Add(new CTestSink("SINK"));
        m_pMainFeeder = Add(new CTestSink("MAIN_FEEDER"));
        m_pBranchFeeder = Add(new CTestSink("BRANCH_FEEDER"));
        m_pMerge->m_pNextDevice = m_pSink;
        m_pMerge->AddFeeder(m_pBranchFeeder, 0, 1);
    }
    // A load handed over by the feeder of inlet k (0 main, 1 branch).
    CTestLoad* Offer(int k, const std::string& strName, float fLength = 0.4f, bool bAccept = true)
    {
        CTestLoad* p = AddLoad(strName, fLength);
        p->m_pParentDevice = k == 0 ? m_pMainFeeder : m_pBranchFeeder;
        EXPECT_EQ(m_pMerge->AddBox(p), bAccept ? 1 : 0) << strName;
        return p;
    }
    CTestSink* m_pMainFeeder = nullptr;
};

CMessage* NewPartnerMessage(const std::string& strCommand, const std::string& strEvent = "")
{
    auto* p = new CMessage;
    p->SetCommand(strCommand);
    p->SetOriginName("PARTNER");
    p->SetEventName(strEvent);
    return p;
}
} // namespace

TEST(CGLMergeConveyer, StopAndSensorPointsFollowWidthAngleAndSettings)
{
    struct Case
    {
        float fAngle, fStop, fSensor, fWantStop, fWantSensor;
    };
    for (const Case& c :
         {Case{90.0f, 0.0f, -0.2f, -0.2f, -0.4f}, Case{90.0f, 0.5f, -0.2f, -0.2f, -0.2f},
          Case{45.0f, 0.0f, -0.2f, -0.2f - 0.2f - 0.2f * 1.41421356f + 0.2f,
               -0.2f - 0.2f * 1.41421356f - 0.2f}})
    {
        CGLMergeConveyer merge;
        merge.SetBranchAngle2(c.fAngle);
        merge.SetMainStopPosition(c.fStop);
        merge.SetMainSensorPosition(c.fSensor);
        merge.UpdateGeometry();
        const float d = merge.EdgeOffset();
        EXPECT_NEAR(merge.StopPoint(0) - merge.MergeX(0),
                    c.fAngle == 90.0f ? c.fWantStop : d + c.fStop, 1e-5);
        EXPECT_NEAR(merge.SensorPoint(0) - merge.MergeX(0),
                    c.fAngle == 90.0f ? c.fWantSensor : d + c.fSensor, 1e-5);
    }
    CGLMergeConveyer merge;
    merge.SetBranchAngle2(0.0f); // refused: the geometry divides by its sine
    EXPECT_FLOAT_EQ(merge.GetBranchAngle2(), 90.0f);
    merge.SetLength(3.0f);
    EXPECT_FLOAT_EQ(merge.GetMainLength(), 1.5f);
    EXPECT_FLOAT_EQ(merge.m_fLength, 3.0f);
}

// The branch may meet the main line at any angle short of running along it: set by its property
// and read back from the model file, 120 degrees puts the stop points where the branch's edge
// leaves the main belt, 0.2 / sin 60 - 0.2 / tan 60 before the merge point.
TEST(CGLMergeConveyer, ABranchAngleBeyondARightAngleIsKeptAndLaysOutItsStopPoints)
{
    const float fEdge = 0.2f / std::sin(1.04719755f) - 0.2f / std::tan(1.04719755f);
    auto value = [](CGLElement& e, const char* pszName, float f)
    {
        CMessageParam param;
        param.SetFloat(f);
        e.SetValue(pszName, param);
    };
    CMergeModel model;
    value(*model.m_pMerge, "BranchAngle", 120.0f);
    value(*model.m_pMerge, "BranchAngle", 180.0f); // along the main line: refused
    value(*model.m_pMerge, "BranchAngle", 0.0f);
    EXPECT_FLOAT_EQ(model.m_pMerge->GetBranchAngle2(), 120.0f);
    model.m_pMerge->OnParametersChanged();

    // The main load goes first; the branch load waits with its front on its stop point.
    model.Offer(0, "A");
    CTestLoad* pB = model.Offer(1, "B");
    float fWaitedAt = 0.0f;
    for (int i = 0; i < 120 && model.m_pSink->m_Arrived.size() < 2; ++i)
    {
        model.Step();
        if (!model.m_pMerge->m_ChildList.empty() && !model.m_pMerge->m_WorkList.empty())
            fWaitedAt = std::max(fWaitedAt, pB->GetLocalX() + 0.2f);
    }
    EXPECT_NEAR(fWaitedAt, 1.0f - fEdge, 1e-4f);
    EXPECT_EQ(model.Arrivals(), (std::vector<std::string>{"A", "B"}));

    CConveyerModel saved;
    auto* pMerge = saved.Add(new CGLMergeConveyer(0.0f, 0.0f, 0.0f, "M", 0, 1, &saved.m_doc));
    value(*pMerge, "BranchAngle", 120.0f);
    CArchive out;
    saved.m_doc.WriteModel(out);
    CQoremuDoc read;
    CArchive in(out.GetBuffer());
    ASSERT_TRUE(read.ReadModel(in));
    auto* pRead = dynamic_cast<CGLMergeConveyer*>(read.FindElementByName("M"));
    ASSERT_NE(pRead, nullptr);
    EXPECT_FLOAT_EQ(pRead->GetBranchAngle2(), 120.0f);
    EXPECT_NEAR(pRead->StopPoint(1), 1.0f - fEdge, 1e-5f);
    EXPECT_NEAR(pRead->SensorPoint(1), 1.0f - fEdge - 0.2f, 1e-5f);
    read.CloseDocument();
}

// A stopper holds a load by its hold bits: the merge leaves such a load where it is, on an inlet
// and on the outlet, and the loads behind it close up.
TEST(CGLMergeConveyer, ALoadHeldByAStoppersBitsStaysWhereItIs)
{
    ExpectHeldLoadsStay<CMergeModel>(
        [](CGLMergeConveyer& m) -> CElementList& { return m.m_WorkList2; }, 1.4f);
}

TEST(CGLMergeConveyer, MainHeadGoesFirstAndTheOtherWaitsBeforeTheMergePoint)
{
    CMergeModel model;
    model.Offer(0, "A");
    CTestLoad* pB = model.Offer(1, "B");
    model.Offer(0, "FULL", 0.4f, false); // the main inlet's last load is at its start
    bool bWaited = false;
    for (int i = 0; i < 120 && model.m_pSink->m_Arrived.size() < 2; ++i)
    {
        model.Step();
        if (!model.m_pMerge->m_ChildList.empty() && !model.m_pMerge->m_WorkList.empty())
        {
            EXPECT_LE(pB->GetLocalX() + 0.2f, 0.8f + 1e-5f);
            bWaited = bWaited || std::abs(pB->GetLocalX() + 0.2f - 0.8f) < 1e-4f;
        }
    }
    EXPECT_TRUE(bWaited);
    EXPECT_EQ(model.Arrivals(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(model.m_pMerge->GetWorkCount(), 0);
    EXPECT_TRUE(model.m_pMerge->GetWaitingQueue().empty());
}

TEST(CGLMergeConveyer, MergePriorityOrdersTheQueueAtTheSensor)
{
    struct Case
    {
        int nPriority;
        std::vector<std::string> order;
    };
    for (const Case& c : {Case{0, {"A", "A2", "B"}}, Case{2, {"A", "B", "A2"}}})
    {
        CMergeModel model;
        model.m_pMerge->SetMergePriority(c.nPriority);
        CTestLoad* pA = model.Place(0, "A", 0.68f, 0.08f);
        CTestLoad* pA2 = model.Place(0, "A2", 0.57f, 0.08f);
        model.m_pMerge->EnqueueAtSensor(pA);
        model.m_pMerge->EnqueueAtSensor(pA2);
        CTestLoad* pB = model.Place(1, "B", 0.51f, 0.08f);
        model.Step(2);
        ASSERT_EQ(model.m_pMerge->GetWaitingQueue().size(), 3u);
        EXPECT_EQ(model.m_pMerge->GetWaitingQueue().front() == pB, c.nPriority == 2);
        model.Step(80);
        EXPECT_EQ(model.Arrivals(), c.order) << c.nPriority;
    }
}

TEST(CGLMergeConveyer, MergeDelayHoldsABranchLoadAtItsMergePointForTheCycleTime)
{
    CMergeModel model;
    model.m_pMerge->m_bMergeDelay = 1;
    CTestLoad* pB = model.Offer(1, "B");
    int nHeld = 0;
    for (int i = 0; i < 100 && model.m_pSink->m_Arrived.empty(); ++i)
    {
        model.Step();
        if (!model.m_pMerge->m_ChildList.empty() && pB->GetLocalX() >= 1.0f - 1e-6f)
            ++nHeld;
    }
    EXPECT_NEAR(nHeld * 0.05, 1.0, 0.051); // the timer grows by dt until it exceeds 1.0
    EXPECT_FLOAT_EQ(model.m_pMerge->m_fMergeDelayTimer, 0.0f);
    EXPECT_EQ(model.Arrivals(), (std::vector<std::string>{"B"}));
}

TEST(CGLMergeConveyer, CountsFourListsAndForgetsADeletedQueuedLoad)
{
    CMergeModel model(3);
    CTestLoad* pA = model.Place(0, "A", 0.7f, 0.2f);
    model.Place(1, "B", 0.1f, 0.2f);
    model.Place(2, "C", 0.1f, 0.2f);
    CTestLoad* pOut = model.AddLoad("O");
    model.m_pMerge->m_WorkList2.push_back(pOut);
    model.m_pMerge->EnqueueAtSensor(pA);
    EXPECT_EQ(model.m_pMerge->GetWorkCount(), 4);
    model.m_doc.RemoveElement(pA, 1);
    EXPECT_EQ(model.m_pMerge->GetWorkCount(), 3);
    EXPECT_TRUE(model.m_pMerge->GetWaitingQueue().empty());
    EXPECT_TRUE(model.m_pMerge->m_WorkList.empty());
}

// A queued load that a worker takes off the main inlet by its bar code leaves the waiting queue
// with its pass permission, as a deleted one does: the branch load queued behind it passes, and
// the taken load carries no permission to the next element it is put on.
TEST(CGLMergeConveyer, ALoadTakenOffItsInletLeavesTheQueueAndTheNextPasses)
{
    CMergeModel model;
    CGLMergeConveyer& m = *model.m_pMerge;
    CTestLoad* pA = model.Place(0, "A", 0.7f, 0.2f);
    pA->SetBarCode("BA");
    CTestLoad* pB = model.Place(1, "B", 0.7f, 0.2f);
    m.EnqueueAtSensor(pA);
    m.EnqueueAtSensor(pB);
    model.Step(); // A heads the queue at its stop point and is let through
    ASSERT_TRUE(pA->HasBit(MERGE_LOAD_MAY_PASS));
    CGLElement* pTaken = nullptr;
    ASSERT_EQ(m.FindWorkByBarCode(&pTaken, "BA"), 1);
    EXPECT_EQ(pTaken, pA);
    EXPECT_EQ(m.GetWaitingQueue(), CElementList{pB});
    EXPECT_FALSE(pA->HasBit(MERGE_LOAD_MAY_PASS));
    model.Step(40);
    EXPECT_EQ(model.Arrivals(), (std::vector<std::string>{"B"}));
    EXPECT_TRUE(m.GetWaitingQueue().empty());
}

// A worker with a full carrier takes a queued main-inlet load by its bar code and puts it back
// where it stood, again in every sub-step. A model saved meanwhile keeps the load queued with its
// pass permission: reopened, it crosses once the worker has gone, instead of waiting at its stop
// point for good. (A left/right merge lets an unqueued load pass; it keeps its queue as well.)
TEST(MergeFiles, AMergeSavedWhileAWorkerPutsALoadBackKeepsItQueued)
{
    struct Case
    {
        const char* pszName;
        std::function<CGLElement*()> make;
        std::function<void(CGLElement&, CGLElement*)> join; // the waiting queue at the sensor
    };
    const Case cases[] = {
        {"merge", [] { return new CGLMergeConveyer(0.0f, 0.0f, 0.0f, "M", 0, 1, nullptr); },
         [](CGLElement& m, CGLElement* p)
         { static_cast<CGLMergeConveyer&>(m).EnqueueAtSensor(p); }},
        {"left/right merge", [] { return new CGLLRMergeConveyer; },
         [](CGLElement& m, CGLElement* p)
         { static_cast<CGLLRMergeConveyer&>(m).JoinMergeQueue(0, p); }},
        {"Y merge", [] { return new CGLLRMergeConveyer2; },
         [](CGLElement& m, CGLElement* p)
         { static_cast<CGLLRMergeConveyer2&>(m).JoinMergeQueue(0, p); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CConveyerModel model;
        CGLElement* pMerge = c.make();
        pMerge->m_strName = "M"; // named before it joins the document, as the reader does
        CGLElement& m = *model.Add(pMerge);
        m.SetDocument(&model.m_doc);
        m.m_pNextDevice = model.Add(new CTestSink("SINK"));
        CTestLoad* pA = model.AddLoad("A", 0.2f);
        pA->SetBarCode("BA");
        pA->SetLocalX(0.69f); // its front 0.01 short of the stop point
        pA->m_pParentDevice = &m;
        m.m_WorkList.push_back(pA);
        c.join(m, pA);
        model.Step(); // at the head of the queue it is let through its stop point
        ASSERT_TRUE(pA->HasBit(MERGE_LOAD_MAY_PASS));
        m.m_bPower = 0; // the merge stands while the worker comes

        using W = CGLInstructionListMan;
        auto* pWorker = model.Add(new W(0.0f, 0.0f, 0.0f, "MAN", 0, &model.m_doc));
        pWorker->SetForm(0);
        pWorker->SetSpeed(1.0f);
        pWorker->SetTurnTime(0.0f);
        pWorker->ResetForRun();
        CTestSink* pCart = model.Add(new CTestSink("CART")); // a carrier with no room
        pCart->m_bAccept = false;
        pWorker->GiveLoad(pCart, 1);
        auto pLine = std::make_unique<CMessage>();
        pLine->SetCommand("PICKUP_BY_BARCODE");
        const CCommandSignature* pSignature = FindCommandSignature("PICKUP_BY_BARCODE");
        ASSERT_NE(pSignature, nullptr);
        pSignature->BindArgsToMessage(*pLine, {"M", "BA"});
        pWorker->ReceiveTransportInstruction(std::move(pLine));
        for (int i = 0; i < 400 && pWorker->GetState() != W::ILM_STATE_ARRIVED; ++i)
            model.Step();
        model.Step(3);
        ASSERT_EQ(pWorker->GetState(), W::ILM_STATE_ARRIVED);
        ASSERT_EQ(m.m_WorkList, CElementList{pA});

        CQoremuDoc again;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(model.m_doc, again, strError)) << strError;
        CGLElement* pBack = again.FindElementByName("M");
        ASSERT_NE(pBack, nullptr);
        again.SetFixedStepMode(true);
        again.SetFixedStep(0.05);
        again.SetMaxSubStep(0.05);
        again.SelectElement(again.FindElementByName("MAN"));
        again.OnDelete(); // the worker gives up
        pBack->m_bPower = 1;
        ASSERT_EQ(pBack->m_WorkList.size(), 1u);
        again.StartSimulation();
        for (int i = 0; i < 20; ++i)
            again.SimulationStep();
        EXPECT_TRUE(pBack->m_WorkList.empty()); // it crossed the merge point
        again.CloseDocument();
    }
}

TEST(CGLMergeConveyer, UndoOfADeletedQueuedLoadRestoresItsInletAndQueuePlaces)
{
    CMergeModel model(3);
    CGLMergeConveyer& merge = *model.m_pMerge;
    CTestLoad* pMain = model.Place(0, "A", 0.7f, 0.2f);
    model.Place(1, "B", 0.6f, 0.2f);
    CTestLoad* pB2 = model.Place(1, "B2", 0.2f, 0.2f);
    CTestLoad* pC = model.Place(2, "C", 0.7f, 0.2f);
    for (CGLElement* p : {static_cast<CGLElement*>(pMain), static_cast<CGLElement*>(pC)})
        merge.EnqueueAtSensor(p);
    int nKind = 0, nIndex = 0;
    ASSERT_EQ(merge.FindChildPlace(pC, &nKind, &nIndex), 1);
    EXPECT_EQ(nKind, 6 + 2 * 10); // second branch, second in the queue
    ASSERT_EQ(merge.FindChildPlace(pB2, &nKind, &nIndex), 1);
    EXPECT_EQ(nKind, 4); // the branch inlet's list, not queued
    EXPECT_EQ(nIndex, 1);
    for (CTestLoad* pGone : {pC, pMain, pB2})
    {
        SCOPED_TRACE(pGone->m_strName);
        const CElementList queue = merge.GetWaitingQueue();
        const int nCount = merge.GetWorkCount();
        model.m_doc.BeginUndoGroup();
        model.m_doc.RecordUndoCommand(pGone, UNDO_DELETE);
        model.m_doc.RemoveElement(pGone, 1);
        model.m_doc.CommitUndoGroup();
        EXPECT_EQ(merge.GetWorkCount(), nCount - 1);
        ASSERT_TRUE(model.m_doc.Undo());
        EXPECT_EQ(merge.GetWaitingQueue(), queue);
        EXPECT_EQ(merge.GetWorkCount(), nCount);
        EXPECT_EQ(pGone->GetParentDevice(), &merge);
        EXPECT_EQ(merge.InsertChildAt(pGone, 0, 0), 0); // held already
    }
    EXPECT_EQ(merge.m_ChildList.back(), pB2);
}

// The edit menu's delete of the merge takes the loads of every inlet in the same step; its undo
// gives each back to its inlet and the queued one to its place in the queue.
TEST(CGLMergeConveyer, ItsDeleteTakesTheLoadsOfEveryInletAndTheUndoGivesThemBack)
{
    CMergeModel model(3);
    CGLMergeConveyer& merge = *model.m_pMerge;
    model.Place(0, "A", 0.7f, 0.2f);
    model.Place(1, "B", 0.6f, 0.2f);
    CTestLoad* pC = model.Place(2, "C", 0.7f, 0.2f);
    merge.EnqueueAtSensor(pC);
    const std::size_t nBefore = model.m_doc.GetElementCount();
    const CElementList inlets[] = {merge.InletList(0), merge.InletList(1), merge.InletList(2)};
    model.m_doc.SelectElement(&merge);
    model.m_doc.OnDelete();
    EXPECT_EQ(model.m_doc.GetElementCount(), nBefore - 4);
    EXPECT_EQ(model.m_doc.GetUndoManager()->GetUndoList().size(), 1u);
    ASSERT_TRUE(model.m_doc.Undo());
    EXPECT_EQ(model.m_doc.GetElementCount(), nBefore);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(merge.InletList(k), inlets[k]) << k;
    EXPECT_EQ(merge.GetWaitingQueue(), CElementList{pC});
    ASSERT_TRUE(model.m_doc.Redo());
    EXPECT_EQ(model.m_doc.GetElementCount(), nBefore - 4);
}

TEST(CGLMergeConveyer, CommandsAndReports)
{
    CMergeModel model;
    auto* pPartner = model.Add(new CTestPartner("PARTNER"));
    model.m_pMerge->AddNeighbour("PARTNER", pPartner);

    // An arrival subscription, then ResetMessage: nothing is reported.
    model.m_pMerge->ExecuteCommand(NewPartnerMessage("SetReportEvent", "ArrivedBox"));
    model.m_pMerge->ExecuteCommand(NewPartnerMessage("ResetMessage"));
    model.Offer(0, "A", 0.2f);
    EXPECT_TRUE(pPartner->m_Received.empty());
    // Every arrival subscription is answered, with the load's attributes.
    model.m_pMerge->ExecuteCommand(NewPartnerMessage("SetReportEvent", "ArrivedBox"));
    model.m_pMerge->ExecuteCommand(NewPartnerMessage("SetReportEvent", "ArrivedBox"));
    CTestLoad arrived("X", 0.2f);
    EXPECT_EQ(model.m_pMerge->ReportEvent("ArrivedBox", &arrived), 1);
    ASSERT_EQ(pPartner->m_Received.size(), 2u);
    EXPECT_EQ(pPartner->m_Received[1]->GetStringParam("ArrivedElementName"), "X");
    model.m_pMerge->ExecuteCommand(NewPartnerMessage("ResetMessage"));
    for (CMessage* p : pPartner->m_Received)
        delete p;
    pPartner->m_Received.clear();

    // True and false change on one condition: one answers the first evaluation, then only a
    // change, by the matching one.
    for (const char* psz : {"ConditionTrueChange", "ConditionFalseChange"})
    {
        CMessage* p = NewPartnerMessage("SetReportEvent", psz);
        p->AddFloatReportCondition("ChildCount", ">=", 2.0f);
        p->SetVariableParam("ChildCount");
        model.m_pMerge->ExecuteCommand(p);
    }
    model.m_pMerge->ReportEvent("ConditionChange", nullptr); // one load: false
    ASSERT_EQ(pPartner->m_Received.size(), 1u);
    EXPECT_EQ(pPartner->m_Received[0]->GetEventName(), "ConditionFalseChange");
    model.m_pMerge->ReportEvent("ConditionChange", nullptr); // no change
    EXPECT_EQ(pPartner->m_Received.size(), 1u);
    model.m_pMerge->m_WorkList.front()->SetLocalX(0.5f);
    model.Offer(0, "A2", 0.2f); // two loads: true
    ASSERT_EQ(pPartner->m_Received.size(), 2u);
    EXPECT_EQ(pPartner->m_Received[1]->GetEventName(), "ConditionTrueChange");

    CMessage* pAsk = NewPartnerMessage("GetValue");
    pAsk->SetVariableParam("ChildCount");
    model.m_pMerge->ExecuteCommand(pAsk);
    ASSERT_EQ(pPartner->m_Received.size(), 3u);
    const CMessageParam* pCount = pPartner->m_Received[2]->FindParam("ChildCount");
    ASSERT_NE(pCount, nullptr);
    EXPECT_EQ(pCount->GetType(), CMessageParam::TYPE_FLOAT);
    EXPECT_DOUBLE_EQ(pPartner->m_Received[2]->GetFloatParam("ChildCount"), 2.0);

    // A "ConditionChange" subscription is answered at the first arrival after it came, though
    // its condition does not hold; a later arrival that leaves the result as it was is not.
    model.m_pMerge->ExecuteCommand(NewPartnerMessage("ResetMessage"));
    CMessage* pWatch = NewPartnerMessage("SetReportEvent", "ConditionChange");
    pWatch->AddFloatReportCondition("ChildCount", ">=", 10.0f);
    pWatch->SetVariableParam("ChildCount");
    model.m_pMerge->ExecuteCommand(pWatch);
    model.Offer(1, "B1", 0.2f);
    ASSERT_EQ(pPartner->m_Received.size(), 4u);
    EXPECT_EQ(pPartner->m_Received[3]->GetCommand(), "ReportEvent");
    EXPECT_EQ(pPartner->m_Received[3]->GetEventName(), "ConditionChange");
    EXPECT_EQ(pPartner->m_Received[3]->GetBoolParam("ConditionValue"), 0);
    EXPECT_DOUBLE_EQ(pPartner->m_Received[3]->GetFloatParam("ChildCount"), 3.0);
    model.m_pMerge->InletList(1).back()->SetLocalX(0.8f);
    model.Offer(1, "B2", 0.2f);
    EXPECT_EQ(pPartner->m_Received.size(), 4u);
    model.m_pMerge->ExecuteCommand(NewPartnerMessage("ResetMessage"));

    // AddBox on a full main inlet: the box is refused and gone at the end of the step.
    model.m_pMerge->m_WorkList.back()->SetLocalX(0.0f);
    const std::size_t nBefore = model.m_doc.GetElementCount();
    CMessage* pAdd = NewPartnerMessage("AddBox");
    pAdd->SetFloatParam("BoxLength", 0.5f);
    model.m_pMerge->ExecuteCommand(pAdd);
    EXPECT_EQ(model.m_pMerge->m_WorkList.size(), 2u);
    model.Step();
    EXPECT_EQ(model.m_doc.GetElementCount(), nBefore);
}

TEST(CGLMergeConveyer, ControlModeLimitsRoomAndTakesAskersInTurn)
{
    CMergeModel model;
    CGLMergeConveyer& m = *model.m_pMerge;
    m.m_bControlMode = 1;
    m.m_nCapacity = 3;
    CTestLoad probe("P", 0.2f);
    model.Place(0, "A", 0.8f, 0.2f);
    model.Place(1, "B", 0.8f, 0.2f);
    m.m_WorkList2.push_back(model.AddLoad("O", 0.2f));
    EXPECT_EQ(m.GetRoomForLoad(model.m_pMainFeeder, &probe), 0.0f);
    m.m_WorkList2.clear();
    EXPECT_GT(m.GetRoomForLoad(model.m_pMainFeeder, &probe), 0.0f);

    // Capacity 0: one load per inlet, room only to the edge point while the inlet is empty.
    m.m_nCapacity = 0;
    EXPECT_EQ(m.GetRoomForLoad(model.m_pMainFeeder, &probe), 0.0f);
    m.m_ChildList.clear();
    EXPECT_FLOAT_EQ(m.GetRoomForLoad(model.m_pBranchFeeder, &probe), 0.8f);
    model.Offer(1, "B2", 0.2f);
    model.Offer(1, "B3", 0.2f, false);

    // Two askers in turn: the second gets room once the first one's load stood still four checks.
    m.m_WorkList.clear();
    m.m_ChildList.clear();
    m.ClearRequests();
    CTestLoad first("F", 0.2f), second("S", 0.2f);
    EXPECT_GT(m.GetFreeRoom(model.m_pMainFeeder, &first), 0.0f);
    int nChecks = 0;
    while (m.GetFreeRoom(model.m_pBranchFeeder, &second) == 0.0f && nChecks < 10)
        ++nChecks;
    EXPECT_EQ(nChecks, 2); // the fourth check in a row of a still load hands the turn on

    // An asker that asks without a load joins the queue all the same: it is ahead of a later
    // asker, which gets no room until the turn passes on.
    m.ClearRequests();
    EXPECT_EQ(m.GetFreeRoom(model.m_pBranchFeeder, nullptr), 0.0f);
    EXPECT_EQ(m.GetFreeRoom(model.m_pMainFeeder, &first), 0.0f);
}

// The asker that waits behind another gets room as soon as the first asker's load arrives: taking
// the load sends its feeder out of the turn order, without four still checks first.
TEST(CGLMergeConveyer, ControlModeTheNextAskerGetsRoomOnceTheFirstOnesLoadArrives)
{
    CMergeModel model;
    CGLMergeConveyer& m = *model.m_pMerge;
    m.m_bControlMode = 1;
    m.m_nCapacity = 3;
    CTestLoad* pFirst = model.AddLoad("FIRST", 0.2f);
    pFirst->m_pParentDevice = model.m_pMainFeeder;
    CTestLoad* pSecond = model.AddLoad("SECOND", 0.2f);
    pSecond->m_pParentDevice = model.m_pBranchFeeder;
    EXPECT_GT(m.GetFreeRoom(model.m_pMainFeeder, pFirst), 0.0f);
    EXPECT_EQ(m.GetFreeRoom(model.m_pBranchFeeder, pSecond), 0.0f);
    ASSERT_EQ(m.AddBox(pFirst), 1);
    EXPECT_EQ(m.GetRequestQueue(), CElementList{model.m_pBranchFeeder});
    EXPECT_EQ(m.m_Requests.m_pPriorityLoad, nullptr);
    EXPECT_GT(m.GetFreeRoom(model.m_pBranchFeeder, pSecond), 0.0f);
    EXPECT_EQ(m.m_Requests.m_pPriorityLoad, pSecond);
}

// On a two-sided merge in the control mode the turn of an asker whose load stands still passes on
// after six checks; with capacity 3 the room query counts the second branch's loads, the
// accept-load test does not.
TEST(CGLMergeConveyer, ControlModeOnATwoSidedMerge)
{
    CMergeModel model(3);
    CGLMergeConveyer& m = *model.m_pMerge;
    CTestSink* pSecondFeeder = model.Add(new CTestSink("SECOND_FEEDER"));
    m.AddFeeder(pSecondFeeder, 0, 2);
    m.m_bControlMode = 1;
    m.m_nCapacity = 3;
    CTestLoad first("F", 0.2f), second("S", 0.2f);
    EXPECT_GT(m.GetFreeRoom(model.m_pMainFeeder, &first), 0.0f);
    int nChecks = 0;
    while (m.GetFreeRoom(model.m_pBranchFeeder, &second) == 0.0f && nChecks < 10)
        ++nChecks;
    EXPECT_EQ(nChecks, 4); // the sixth check in a row of a still load hands the turn on

    m.ClearRequests();
    model.Place(2, "C1", 0.7f, 0.2f);
    model.Place(2, "C2", 0.45f, 0.2f);
    model.Place(2, "C3", 0.2f, 0.2f);
    CTestLoad probe("P", 0.2f);
    EXPECT_EQ(m.GetFreeRoom(model.m_pMainFeeder, &probe), 0.0f);
    CTestLoad* pMain = model.Offer(0, "MAIN", 0.2f);
    EXPECT_EQ(m.InletList(0), CElementList{pMain});
    EXPECT_EQ(m.GetWorkCount(), 4);
}

// The control mode's state goes with the model: a merge saved in the middle of a run and opened
// again keeps its mode, capacity, merge delay with its timer, the askers in their turn with the
// stall count and the priority load's place, and the values of its PLC points.
TEST(CGLMergeConveyer, TheControlModesStateIsSavedWithTheModel)
{
    CConveyerModel model;
    auto* pMerge = model.Add(new CGLMergeConveyer(0.0f, 0.0f, 0.0f, "M", 0, 1, &model.m_doc));
    CGLConveyer* pFeeder = model.AddConveyer("FEEDER");
    ASSERT_TRUE(ConnectElementsSimple(pFeeder, pMerge, 0, 0));
    pMerge->m_bControlMode = 1;
    pMerge->m_nCapacity = 0;
    pMerge->m_bMergeDelay = 1;
    pMerge->m_fMergeDelayTimer = 0.7f;
    ASSERT_EQ(pMerge->WritePLCPoint("1000006", 0), 1);
    CTestLoad probe("P", 0.2f);
    probe.SetLocalX(0.6f);
    EXPECT_GT(pMerge->GetFreeRoom(pFeeder, &probe), 0.0f);
    EXPECT_GT(pMerge->GetFreeRoom(pFeeder, &probe), 0.0f); // the load stood still twice

    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(model.m_doc, again, strError)) << strError;
    auto* pBack = dynamic_cast<CGLMergeConveyer*>(again.FindElementByName("M"));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->m_bControlMode, 1);
    EXPECT_EQ(pBack->m_nCapacity, 0);
    EXPECT_EQ(pBack->m_bMergeDelay, 1);
    EXPECT_FLOAT_EQ(pBack->m_fMergeDelayTimer, 0.7f);
    EXPECT_EQ(pBack->m_Requests.m_nStallCounter, 2);
    EXPECT_DOUBLE_EQ(pBack->m_Requests.m_dPriorityLoadX, static_cast<double>(0.6f));
    EXPECT_EQ(pBack->m_Requests.m_Queue, CElementList{again.FindElementByName("FEEDER")});
    EXPECT_EQ(pBack->ReadPLCPoint(1000006, 0), 0); // its value is still 0: level 0 drives it
    EXPECT_EQ(pBack->m_nControlWord & 0x10000u, 0x10000u);
    again.CloseDocument();
}

// A merge saved while the head asker's load stands reopens waiting for that same load: when the
// load then moves, the head keeps its turn. Forgetting the load, the reopened merge counted that
// check as one more still check and handed the turn on.
TEST(CGLMergeConveyer, AMergeSavedMidRunWaitsForTheSamePriorityLoad)
{
    CMergeModel model;
    CGLMergeConveyer& m = *model.m_pMerge;
    m.m_bControlMode = 1;
    m.m_nCapacity = 3;
    CTestLoad* pFirst = model.AddLoad("FIRST", 0.2f);
    pFirst->SetLocalX(0.5f);
    CTestLoad* pSecond = model.AddLoad("SECOND", 0.2f);
    EXPECT_GT(m.GetFreeRoom(model.m_pMainFeeder, pFirst), 0.0f);
    EXPECT_EQ(m.GetFreeRoom(model.m_pBranchFeeder, pSecond), 0.0f);
    EXPECT_GT(m.GetFreeRoom(model.m_pMainFeeder, pFirst), 0.0f); // three still checks

    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(model.m_doc, again, strError)) << strError;
    auto* pBack = dynamic_cast<CGLMergeConveyer*>(again.FindElementByName("M"));
    CGLElement* pMain = again.FindElementByName("MAIN_FEEDER");
    CGLElement* pLoad = again.FindElementByName("FIRST");
    ASSERT_NE(pBack, nullptr);
    ASSERT_NE(pLoad, nullptr);
    pLoad->SetLocalX(0.7f); // it moves on
    EXPECT_GT(pBack->GetFreeRoom(pMain, pLoad), 0.0f);
    EXPECT_EQ(pBack->GetRequestQueue().front(), pMain);
    EXPECT_EQ(pBack->m_Requests.m_nStallCounter, 0);

    // The run reset lets the load go: a model saved then carries no link to it.
    pBack->ClearRequests();
    CQoremuDoc third;
    ASSERT_TRUE(ReadBackModel(again, third, strError)) << strError;
    auto* pThird = dynamic_cast<CGLMergeConveyer*>(third.FindElementByName("M"));
    ASSERT_NE(pThird, nullptr);
    EXPECT_EQ(pThird->m_Requests.m_pPriorityLoad, nullptr);
    third.CloseDocument();
    again.CloseDocument();
}

// One load at a time (control mode, capacity 0): an inlet load waits with its centre midway to
// its edge point while the outlet holds a load, even at the head of the waiting queue; the
// outlet load waits midway along the outlet while the next element has no more room than its
// length.
TEST(CGLMergeConveyer, OneAtATimeLoadsWaitMidwayUntilTheOutletIsFree)
{
    CMergeModel model; // main 1, outlet 1, width 0.4, 90 degrees: edge point at 0.8
    CGLMergeConveyer& m = *model.m_pMerge;
    m.m_bControlMode = 1;
    m.m_nCapacity = 0;
    model.m_pSink->m_fRoom = 0.2f; // not more than the outlet load's length
    CTestLoad* pOut = model.AddLoad("O", 0.2f);
    pOut->SetLocalX(1.1f);
    pOut->m_pParentDevice = &m;
    m.m_WorkList2.push_back(pOut);
    CTestLoad* pA = model.Offer(0, "A", 0.2f);
    ASSERT_FALSE(m.GetWaitingQueue().empty());
    EXPECT_EQ(m.GetWaitingQueue().front(), pA); // queued as it was accepted

    model.Step(40);
    EXPECT_NEAR(pOut->GetLocalX(), 1.5f, 1e-5f); // 1 + (2 - 1) / 2
    EXPECT_NEAR(pA->GetLocalX(), 0.4f, 1e-5f);   // (1 - 0.2) / 2
    EXPECT_EQ(m.GetWaitingQueue().front(), pA);

    model.m_pSink->m_fRoom = 100.0f;
    model.Step(80);
    EXPECT_EQ(model.Arrivals(), (std::vector<std::string>{"O", "A"}));
    EXPECT_TRUE(m.GetWaitingQueue().empty());
}

TEST(CGLMergeConveyer, PlcDriveAndOutputs)
{
    CMergeModel model;
    CGLMergeConveyer& m = *model.m_pMerge;
    EXPECT_EQ(m.ReadPLCPoint(1000006, 1), 1);
    EXPECT_EQ(m.m_nControlWord & 0x10000u, 0x10000u);
    EXPECT_EQ(m.ReadPLCPoint(1000006, 0), 0);
    EXPECT_EQ(m.m_nControlWord & 0x10000u, 0u);
    EXPECT_EQ(m.ReadPLCPoint(42, 1), -1);
    // A point's value set through the element: the drive now answers to level 0.
    EXPECT_EQ(m.WritePLCPoint("1000006", 0), 1);
    EXPECT_EQ(m.ReadPLCPoint(1000006, 0), 0);
    EXPECT_EQ(m.m_nControlWord & 0x10000u, 0x10000u);
    EXPECT_EQ(m.ReadPLCPoint(1000006, 1), 1);
    EXPECT_EQ(m.m_nControlWord & 0x10000u, 0u);
    EXPECT_EQ(m.WritePLCPoint("1000006", 1), 1);

    m.m_nControlWord = 1u | 0x10000u; // PLC drive, motor on, start off
    CTestLoad* pA = model.Offer(0, "A", 0.5f);
    CTestLoad* pB = model.Offer(1, "B", 0.2f);
    model.Step(60);
    EXPECT_NEAR(pA->GetLocalX(), 0.28f, 1e-5f);
    ASSERT_EQ(m.m_WorkList2.size(), 1u);
    EXPECT_EQ(m.m_WorkList2.front(), pB);
    EXPECT_TRUE(model.m_pSink->m_Arrived.empty()); // the outlet stands
}

// With the PLC drive on, the inlet heads are served in passes, each with the outlet's room as
// it stands: a load that follows one across the merge point in the same step is held behind it.
TEST(CGLMergeConveyer, PlcDriveServesEachPassWithTheOutletRoomAsItIsThen)
{
    CMergeModel model;
    CGLMergeConveyer& m = *model.m_pMerge;
    m.m_nControlWord = 1u | 0x100u | 0x10000u; // PLC drive, start and motor on
    m.m_fSpeed = 400.0f;                       // far beyond the merge point in one step
    CTestLoad* pFirst = model.Place(0, "A", 0.9f, 0.2f);
    CTestLoad* pSecond = model.Place(0, "A2", 0.6f, 0.2f);
    model.Step();
    ASSERT_EQ(m.m_WorkList2.size(), 1u);
    EXPECT_EQ(m.m_WorkList2.front(), pFirst);
    ASSERT_EQ(m.m_WorkList.size(), 1u);
    // Its front stops a gap short of the rear of the load now on the outlet (0.8).
    EXPECT_NEAR(pSecond->GetLocalX(), 0.8f - 0.03f - 0.1f, 1e-5f);
}

// With the PLC drive, no load crosses onto one already on the outlet: neither a branch load that
// reaches its merge point in the pass in which the main inlet's load crossed, nor a main-inlet
// load that the closing-up with the conveyor start off pushes towards a standing outlet.
TEST(CGLMergeConveyer, PlcDriveLandsNoLoadOnAnotherOnTheOutlet)
{
    auto expectApart = [](CGLMergeConveyer& m, int nStep)
    {
        const CElementList& out = m.m_WorkList2;
        for (std::size_t i = 1; i < out.size(); ++i)
            EXPECT_GE(out[i - 1]->GetLocalX() - out[i - 1]->m_fLength / 2.0f,
                      out[i]->GetLocalX() + out[i]->m_fLength / 2.0f - 1e-4f)
                << out[i]->m_strName << " on " << out[i - 1]->m_strName << " at step " << nStep;
        if (!out.empty() && !m.m_WorkList.empty())
        {
            EXPECT_GE(out.back()->GetLocalX() - out.back()->m_fLength / 2.0f,
                      m.m_WorkList.front()->GetLocalX() + m.m_WorkList.front()->m_fLength / 2.0f -
                          1e-4f)
                << "the main inlet's head runs into the outlet at step " << nStep;
        }
    };
    {
        SCOPED_TRACE("both inlets' loads reach their merge points in the same pass");
        CMergeModel model;
        CGLMergeConveyer& m = *model.m_pMerge;
        m.m_nControlWord = 1u | 0x100u | 0x10000u; // PLC drive, start and motor on
        model.Offer(0, "MAIN", 0.4f);
        model.Offer(1, "BRANCH", 0.4f);
        for (int i = 0; i < 120; ++i)
        {
            model.Step();
            expectApart(m, i);
        }
        EXPECT_EQ(model.Arrivals(), (std::vector<std::string>{"MAIN", "BRANCH"}));
    }
    {
        SCOPED_TRACE("the conveyor start goes off with the main inlet full behind the outlet");
        CMergeModel model;
        CGLMergeConveyer& m = *model.m_pMerge;
        m.m_nControlWord = 1u | 0x100u | 0x10000u;
        model.m_pSink->m_fRoom = 0.0f; // the outlet's load stops at its end
        model.Offer(0, "OUT", 0.5f);
        model.Step(60);
        CTestLoad* pHead = model.Offer(0, "HEAD", 1.0f);
        model.Step(60);
        EXPECT_NEAR(pHead->GetLocalX(), 1.47f - 0.03f - 0.5f, 1e-4f); // a gap behind the outlet's
        model.Offer(0, "TAIL", 0.8f);
        model.Step(40);
        EXPECT_EQ(m.ReadPLCPoint(1000002, 0), 0); // conveyor start off: the outlet stands
        for (int i = 0; i < 60; ++i)
        {
            model.Step();
            expectApart(m, i);
        }
        EXPECT_EQ(m.m_WorkList2.size(), 1u);
        EXPECT_EQ(m.ReadPLCPoint(1000002, 1), 1);
        model.m_pSink->m_fRoom = 100.0f;
        for (int i = 0; i < 200 && model.Arrivals().size() < 3; ++i)
        {
            model.Step();
            expectApart(m, i);
        }
        EXPECT_EQ(model.Arrivals(), (std::vector<std::string>{"OUT", "HEAD", "TAIL"}));
    }
}

TEST(CGLMergeConveyer, RecordsAtEveryVersion)
{
    // The newest record round trips.
    CMergeModel model(3);
    CGLMergeConveyer& m = *model.m_pMerge;
    m.SetMergePriority(2);
    m.m_fBranchLength2 = 1.5f;
    m.m_strJobRequestGroup = "G";
    CArchive out;
    m.Serialize(out);
    CGLMergeConveyer back;
    CArchive in(out.GetBuffer());
    back.Serialize(in);
    LeaveLoadedToTest(in);
    EXPECT_EQ(back.GetRightLeft(), 3);
    EXPECT_EQ(back.GetMergePriority(), 2);
    EXPECT_FLOAT_EQ(back.m_fBranchLength2, 1.5f);
    EXPECT_EQ(back.m_strJobRequestGroup, "G");
    ASSERT_EQ(back.GetBranchFeeders().size(), 1u);

    // Older versions written by hand after the element's own record.
    struct Case
    {
        int nVersion;
        float fWantMain, fWantY;
        int nWantForm, nWantForm2;
    };
    for (const Case& c :
         {Case{1, 1.5f, 0.2f, 0, 2}, Case{4, 1.5f, 0.2f, 0, 0}, Case{5, 1.5f, 0.0f, 0, 0}})
    {
        CGLElement plain;
        plain.m_fLength = 3.0f;
        plain.m_fWidth = 0.4f;
        CArchive ar;
        plain.Serialize(ar);
        ar << static_cast<std::int32_t>(c.nVersion);
        if (c.nVersion == 1)
            ar << 0.5f << static_cast<std::int32_t>(5);
        ar << static_cast<std::int32_t>(1) << std::int32_t(0) << std::int32_t(0);
        ar << std::int32_t(0) << 0.0f << std::int32_t(0) << 0.0f;
        ar << 0.0f << 0.0f << -0.2f << -0.2f << std::int32_t(0) << std::int32_t(0) << 90.0f;
        ar << 1.0f << 90.0f << std::int32_t(1) << std::int32_t(0) << 0.4f;
        for (int i = 0; i < 4; ++i)
            ar.WriteObjectList(CElementList{});
        if (c.nVersion >= 2)
            ar << std::int32_t(0) << std::int32_t(0) << 0.0f << std::int32_t(0) << std::int32_t(0)
               << std::int32_t(0) << 0.03f << std::int32_t(0);
        if (c.nVersion >= 3)
            ar.WriteObjectList(CElementList{});
        if (c.nVersion >= 4)
            ar << 0.9f << 0.4f << 0.4f;
        CGLMergeConveyer old;
        CArchive rd(ar.GetBuffer());
        old.Serialize(rd);
        LeaveLoadedToTest(rd);
        EXPECT_FLOAT_EQ(old.GetMainLength(), c.fWantMain) << c.nVersion;
        EXPECT_FLOAT_EQ(old.GetOutletLength(), c.fWantMain) << c.nVersion;
        EXPECT_FLOAT_EQ(old.m_fPositionY, c.fWantY) << c.nVersion;
        EXPECT_EQ(old.GetForm2(), c.nWantForm2) << c.nVersion;
        if (c.nVersion == 1)
        {
            EXPECT_FLOAT_EQ(old.m_fSpeed, 0.5f);
        }
    }

    // A newer version is refused as an archive error.
    CGLElement plain;
    CArchive ar;
    plain.Serialize(ar);
    ar << static_cast<std::int32_t>(13);
    CGLMergeConveyer newer;
    CArchive rd(ar.GetBuffer());
    EXPECT_ANY_THROW(newer.Serialize(rd));
    LeaveLoadedToTest(rd);
}

// A two-sided merge's record written value by value in the order of the model file: each value
// lands in its own setting, and the merge writes the same bytes back. Every value differs from
// its neighbours and from the merge's initial one, so a value read from another's place shows.
TEST(CGLMergeConveyer, ARecordOfEveryValueReadsIntoItsSettingsAndIsWrittenTheSame)
{
    CGLMergeConveyer shape; // the element's own record, as a two-sided merge of that size has it
    shape.SetRightLeft(3);
    CArchive ar;
    shape.CGLElement::Serialize(ar);
    ar << std::int32_t(12);                                      // version
    ar << std::int32_t(0) << std::int32_t(0) << std::int32_t(0); // legs, no subscriptions
    ar << std::int32_t(1) << 15.5f << std::int32_t(1) << 25.5f;  // the two turns on arrival
    ar << -0.11f << -0.12f << -0.33f << -0.34f; // branch stop, main stop, main and branch sensor
    ar << std::int32_t(7) << std::int32_t(1) << 45.5f;          // reserved, merge-point turn
    ar << 1.35f << 70.0f << std::int32_t(3) << std::int32_t(3); // branch, angle, side, priority
    ar << 0.45f;                                                // spacing
    for (int i = 0; i < 4; ++i)
        ar.WriteObjectList(CElementList{});   // queue and the three feeder lists
    ar << std::int32_t(2) << std::int32_t(1); // Form2, Form3
    ar << 0.35f << std::int32_t(1) << std::int32_t(4) << std::int32_t(1); // delay, capacity, mode
    ar << 0.05f << std::int32_t(8);                                       // gap, reserved
    ar.WriteObjectList(CElementList{});                                   // second branch loads
    ar << 0.1f << 0.2f << 0.3f;                                           // Color4
    ar << 1.25f << 0.75f << 1.55f;             // main and outlet length, BranchLength2
    ar << -0.13f << -0.36f << std::int32_t(1); // second branch stop and sensor, no sensor queue
    CPLCDeviceInterface plc;
    CGLMergeConveyer::AddMergePlcPoints(plc);
    plc.Serialize(ar);
    ar << 2.5f << std::int32_t(9) << std::int32_t(2) << 0.625; // reserved, stall, priority X
    ar.WriteObjectList(CElementList{});                        // request queue
    ar << std::string("JOB_G");

    CGLMergeConveyer m;
    CArchive in(ar.GetBuffer());
    m.Serialize(in);
    LeaveLoadedToTest(in);
    EXPECT_EQ(m.GetLegs(), 0);
    EXPECT_EQ(m.GetInputRotation(), 1);
    EXPECT_FLOAT_EQ(m.GetInputRotationAngle(), 15.5f);
    EXPECT_EQ(m.GetBranchInputRotation(), 1);
    EXPECT_FLOAT_EQ(m.GetBranchInputRotationAngle(), 25.5f);
    EXPECT_FLOAT_EQ(m.GetBranchStopPosition(), -0.11f);
    EXPECT_FLOAT_EQ(m.GetMainStopPosition(), -0.12f);
    EXPECT_FLOAT_EQ(m.GetMainSensorPosition(), -0.33f);
    EXPECT_FLOAT_EQ(m.GetBranchSensorPosition(), -0.34f);
    EXPECT_EQ(m.GetMergePointRotation(), 1);
    EXPECT_FLOAT_EQ(m.GetMergePointRotationAngle(), 45.5f);
    EXPECT_FLOAT_EQ(m.GetBranchLength(), 1.35f);
    EXPECT_FLOAT_EQ(m.GetBranchAngle2(), 70.0f);
    EXPECT_EQ(m.GetRightLeft(), 3);
    EXPECT_EQ(m.GetShapeKind(), 13);
    EXPECT_EQ(m.GetMergePriority(), 3);
    EXPECT_FLOAT_EQ(m.m_fSpacing, 0.45f);
    EXPECT_EQ(m.GetForm2(), 2);
    EXPECT_EQ(m.GetForm3(), 1);
    EXPECT_FLOAT_EQ(m.m_fMergeDelayTimer, 0.35f);
    EXPECT_EQ(m.m_bMergeDelay, 1);
    EXPECT_EQ(m.m_nCapacity, 4);
    EXPECT_EQ(m.m_bControlMode, 1);
    EXPECT_FLOAT_EQ(m.m_fGap, 0.05f);
    EXPECT_FLOAT_EQ(m.GetColor4R(), 0.1f);
    EXPECT_FLOAT_EQ(m.GetColor4G(), 0.2f);
    EXPECT_FLOAT_EQ(m.GetColor4B(), 0.3f);
    EXPECT_FLOAT_EQ(m.GetMainLength(), 1.25f);
    EXPECT_FLOAT_EQ(m.GetOutletLength(), 0.75f);
    EXPECT_FLOAT_EQ(m.m_fLength, 2.0f);
    EXPECT_FLOAT_EQ(m.GetBranchLength2(), 1.55f);
    EXPECT_FLOAT_EQ(m.GetBranchStopPosition2(), -0.13f);
    EXPECT_FLOAT_EQ(m.GetBranchSensorPosition2(), -0.36f);
    EXPECT_EQ(m.m_bNoSensorQueueing, 1);
    EXPECT_EQ(m.m_Requests.m_nStallCounter, 2);
    EXPECT_DOUBLE_EQ(m.m_Requests.m_dPriorityLoadX, 0.625);
    EXPECT_EQ(m.GetJobRequestGroup(), "JOB_G");
    // The merge points follow the lengths read: the merge ran its geometry after the read.
    EXPECT_FLOAT_EQ(m.MergeX(0), 1.25f);
    EXPECT_FLOAT_EQ(m.MergeX(1), 1.35f);
    EXPECT_FLOAT_EQ(m.MergeX(2), 1.55f);

    CArchive out;
    m.Serialize(out);
    EXPECT_EQ(out.GetBuffer(), ar.GetBuffer());
}

// A first-version record's form code set the frame form and, for the codes 4 and 5, the belt:
// 0 to 3 are the frame form, 4 no belt, 5 rollers, both on the flat frame; any other code leaves
// the frame form of the element's own record and the belt as they were.
TEST(CGLMergeConveyer, AFirstVersionFormCodeSetsTheFrameAndTheBelt)
{
    struct SFormCode
    {
        std::int32_t nCode;
        int nWantForm, nWantForm2;
    };
    for (const SFormCode& c :
         {SFormCode{0, 0, 0}, SFormCode{2, 2, 0}, SFormCode{3, 3, 0}, SFormCode{4, 0, 1},
          SFormCode{5, 0, 2}, SFormCode{6, 1, 0}, SFormCode{-1, 1, 0}})
    {
        SCOPED_TRACE(c.nCode);
        CGLElement plain;
        plain.m_nForm = 1;
        CArchive ar;
        plain.Serialize(ar);
        ar << std::int32_t(1) << 0.5f << c.nCode; // version, speed, form code
        ar << std::int32_t(1) << std::int32_t(0) << std::int32_t(0);
        ar << std::int32_t(0) << 0.0f << std::int32_t(0) << 0.0f;
        ar << 0.0f << 0.0f << -0.2f << -0.2f << std::int32_t(0) << std::int32_t(0) << 90.0f;
        ar << 1.0f << 90.0f << std::int32_t(1) << std::int32_t(0) << 0.4f;
        for (int i = 0; i < 4; ++i)
            ar.WriteObjectList(CElementList{});
        CGLMergeConveyer old;
        CArchive rd(ar.GetBuffer());
        old.Serialize(rd);
        LeaveLoadedToTest(rd);
        EXPECT_EQ(old.m_nForm, c.nWantForm);
        EXPECT_EQ(old.GetForm2(), c.nWantForm2);
        EXPECT_FLOAT_EQ(old.m_fSpeed, 0.5f);
    }
}

TEST(CGLMergeConveyer, TypeDefaultsBySideSection)
{
    CTempProfile profile;
    std::ofstream(profile.m_strPath) << "[R_MergeConveyer]\n";
    CGLMergeConveyer merge; // side 1 reads its section and fills it
    merge.SetRightLeft(2);
    merge.m_nForm = 2;
    merge.ExchangeProfileDefaults(1);
    const std::string strText = profile.Read();
    const std::size_t nLeft = strText.find("[L_MergeConveyer]");
    ASSERT_NE(nLeft, std::string::npos);
    ASSERT_NE(strText.find("[R_MergeConveyer]"), std::string::npos);
    const std::string strLeft = strText.substr(nLeft);
    EXPECT_NE(strLeft.find("Form_1=3"), std::string::npos);
    EXPECT_NE(strLeft.find("Branch_StopPosition="), std::string::npos);
    for (const char* psz : {"BranchLength2", "R_StopPosition", "Color_3_Red", "Color_4_Red"})
        EXPECT_EQ(strText.find(psz), std::string::npos) << psz;
    // Read back by another merge of that side: it takes the form and adds none of those keys.
    CGLMergeConveyer left;
    left.SetRightLeft(2);
    left.ExchangeProfileDefaults(0);
    EXPECT_EQ(left.m_nForm, 2);
    for (const char* psz : {"BranchLength2", "R_StopPosition", "Color_3_Red", "Color_4_Red"})
        EXPECT_EQ(profile.Read().find(psz), std::string::npos) << psz;

    // A new merge takes the file's angle through the angle's setter: one at which the branch runs
    // along the main line is refused as a typed one is, and the merge keeps its 90.
    for (const auto& [pszAngle, fWant] :
         {std::pair{"45", 45.0f}, std::pair{"120", 120.0f}, std::pair{"5", 5.0f},
          std::pair{"180", 90.0f}, std::pair{"0", 90.0f}})
    {
        std::ofstream(profile.m_strPath) << "[R_MergeConveyer]\nBranchAngle=" << pszAngle << "\n";
        CGLMergeConveyer read;
        EXPECT_FLOAT_EQ(read.GetBranchAngle2(), fWant) << pszAngle;
    }
}

// A merge for both sides placed by its command takes the keys of its own section in their file
// forms (metres per minute, colours of 255, forms from 1, switches in any letter case) and lays
// out its merge, stop and sensor points from the sizes read. A key holding -1 counts as missing
// and is written back, with the others missing, from the merge's own value.
TEST(CGLMergeConveyer, APlacedTwoSidedMergeTakesItsSectionAndLaysOutItsPointsFromIt)
{
    CTempProfile profile;
    std::ofstream(profile.m_strPath) << "[MergeConveyer]\n"
                                        "Speed=30.000000\n"
                                        "StartLength=1.5\n"
                                        "EndLength=0.5\n"
                                        "Height=-1\n"
                                        "Width=0.6\n"
                                        "BranchLength=1.25\n"
                                        "BranchLength2=1.75\n"
                                        "Main_StopPosition=-0.1\n"
                                        "R_StopPosition=-0.15\n"
                                        "L_StopPosition=-0.05\n"
                                        "Main_SensorPosition=-0.3\n"
                                        "R_SensorPosition=-0.35\n"
                                        "L_SensorPosition=-0.25\n"
                                        "BranchAngle=60\n"
                                        "MergePointRotation=True\n"
                                        "Color_3_Red=255\n"
                                        "Color_4_Red=51\n"
                                        "Color_4_Green=102\n"
                                        "Color_4_Blue=153\n"
                                        "Form_1=2\n"
                                        "Form_2=3\n"
                                        "Arrow=FALSE\n"
                                        "Legs=false\n";
    CQoremuDoc doc;
    doc.SetFixedPlacePoint(true);
    ASSERT_TRUE(doc.OnCreationCommand(33655));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* pMerge = dynamic_cast<CGLMergeConveyer*>(doc.GetElements().front());
    ASSERT_NE(pMerge, nullptr);
    const CGLMergeConveyer& m = *pMerge;
    EXPECT_FLOAT_EQ(m.m_fSpeed, 0.5f);
    EXPECT_FLOAT_EQ(m.m_fLength, 2.0f); // main and outlet length as read
    EXPECT_FLOAT_EQ(m.m_fHeight, 0.7f);
    EXPECT_FLOAT_EQ(m.m_fWidth, 0.6f);
    EXPECT_FLOAT_EQ(m.m_fBranchAngle, 60.0f);
    EXPECT_EQ(m.m_bMergePointRotation, 1);
    EXPECT_NEAR(m.m_fColor3R, 1.0f, 1e-6f);
    EXPECT_NEAR(m.m_fColor4R, 0.2f, 1e-6f);
    EXPECT_NEAR(m.m_fColor4G, 0.4f, 1e-6f);
    EXPECT_NEAR(m.m_fColor4B, 0.6f, 1e-6f);
    EXPECT_EQ(m.m_nForm, 1);
    EXPECT_EQ(m.m_nForm2, 2);
    EXPECT_EQ(m.m_nShowMark1, 0);
    EXPECT_EQ(m.m_bLegs, 0);
    // Width 0.6 at 60 degrees puts the edge of the merge area 0.5196 before each merge point;
    // the stop and sensor points lie that much further back.
    EXPECT_FLOAT_EQ(m.MergeX(0), 1.5f);
    EXPECT_FLOAT_EQ(m.MergeX(1), 1.25f);
    EXPECT_FLOAT_EQ(m.MergeX(2), 1.75f);
    EXPECT_NEAR(m.StopPoint(0), 1.5f - 0.619615f, 1e-5f);
    EXPECT_NEAR(m.SensorPoint(0), 1.5f - 0.819615f, 1e-5f);
    EXPECT_NEAR(m.StopPoint(1), 1.25f - 0.669615f, 1e-5f);
    EXPECT_NEAR(m.SensorPoint(1), 1.25f - 0.869615f, 1e-5f);
    EXPECT_NEAR(m.StopPoint(2), 1.75f - 0.569615f, 1e-5f);
    EXPECT_NEAR(m.SensorPoint(2), 1.75f - 0.769615f, 1e-5f);
    const std::string strText = profile.Read();
    const std::string strSection = strText.substr(strText.find("[MergeConveyer]"));
    for (const char* psz : {"Height=0.700000", "Color_1_Red=204", "Color_3_Green=229", "Form_3=1"})
        EXPECT_NE(strSection.find(psz), std::string::npos) << psz;
    doc.CloseDocument();
}

// A feeding conveyor asks for the last (most upstream) load of the inlet it feeds, none when that
// inlet is empty; the distance to the end is the total length less the head's X for the main
// inlet's head, the total length for any other load.
TEST(CGLMergeConveyer, FeedersSeeTheLastLoadOfTheirInletAndTheHeadItsDistanceToTheEnd)
{
    CMergeModel model(3);
    CGLMergeConveyer& m = *model.m_pMerge;
    auto* pMainConveyor = model.Add(new CGLConveyer);
    auto* pBranchConveyor = model.Add(new CGLConveyer);
    auto* pSecondConveyor = model.Add(new CGLConveyer);
    pMainConveyor->m_strName = "MAIN";
    pBranchConveyor->m_strName = "BRANCH";
    pSecondConveyor->m_strName = "SECOND";
    m.AddFeeder(pBranchConveyor, 0, 1);
    m.AddFeeder(pSecondConveyor, 0, 2);
    CTestLoad* pHead = model.Place(0, "HEAD", 1.0f, 0.4f);
    CTestLoad* pTail = model.Place(0, "TAIL", 0.2f, 0.4f);
    CTestLoad* pBranch = model.Place(1, "BRANCH", 0.3f, 0.4f);
    struct
    {
        CGLElement* pAsker;
        CGLElement* pWant;
    } const aCases[] = {
        {pMainConveyor, pTail},
        {pBranchConveyor, pBranch},
        {pSecondConveyor, nullptr}, // its inlet is empty
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pAsker->m_strName);
        EXPECT_EQ(m.GetTrailingWork(c.pAsker), c.pWant);
    }
    EXPECT_FLOAT_EQ(m.GetDistanceToEnd(pHead), m.m_fLength - 1.0f);
    EXPECT_FLOAT_EQ(m.GetDistanceToEnd(pTail), m.m_fLength);
    EXPECT_FLOAT_EQ(m.GetDistanceToEnd(pBranch), m.m_fLength);
}

TEST(CGLMergeConveyer, InputPortsAndFeederLinks)
{
    struct Case
    {
        int nSide, k;
        float x, z, fTurn;
        bool bPort;
    };
    for (const Case& c :
         {Case{1, 0, -1.0f, 0.0f, 180.0f, true}, Case{1, 1, 0.0f, 1.0f, -90.0f, true},
          Case{2, 1, 0.0f, -1.0f, 90.0f, true}, Case{1, 2, 0, 0, 0, false},
          Case{3, 2, 0.0f, -1.0f, 90.0f, true}})
    {
        CGLMergeConveyer merge;
        merge.SetRightLeft(c.nSide);
        float x = 0, y = 0, z = 0, fTurn = 0;
        ASSERT_EQ(merge.GetInputPort(c.k, x, y, z, fTurn), c.bPort) << c.nSide << " " << c.k;
        if (!c.bPort)
            continue;
        EXPECT_NEAR(x, c.x, 1e-5f);
        EXPECT_FLOAT_EQ(y, 0.7f);
        EXPECT_NEAR(z, c.z, 1e-5f);
        EXPECT_FLOAT_EQ(fTurn, c.fTurn);
    }

    CMergeModel model(3);
    CGLMergeConveyer& m = *model.m_pMerge;
    EXPECT_EQ(m.IsInputOf(model.m_pBranchFeeder), 1);
    m.AddFeeder(model.m_pMainFeeder, 0, 2); // side 3: any other inlet is the second branch
    EXPECT_EQ(m.IsInputOf(model.m_pMainFeeder), 2);
    // Linking a feeder that is already there changes nothing: the last one linked stays.
    CTestSink other("OTHER");
    m.AddFeeder(&other, 0, 1);
    EXPECT_EQ(m.m_pPreviousBranchDevice, &other);
    m.AddFeeder(model.m_pBranchFeeder, 0, 1);
    EXPECT_EQ(m.m_pPreviousBranchDevice, &other);
    EXPECT_EQ(m.GetBranchFeeders().size(), 2u);
    EXPECT_TRUE(m.UnlinkFeeder(&other));
    // Setting a branch link makes the element a feeder of that inlet.
    m.SetPreviousBranchDevice2(&other);
    EXPECT_EQ(m.IsInputOf(&other), 2);
    EXPECT_EQ(m.m_pPreviousBranchDevice2, &other);
    EXPECT_TRUE(m.UnlinkFeeder(&other));
    CTestSink stranger("STRANGER");
    stranger.SetHighlight(3);
    EXPECT_FALSE(m.UnlinkFeeder(&stranger));
    EXPECT_EQ(stranger.GetHighlight(), 3); // left as it was
    EXPECT_TRUE(m.UnlinkFeeder(model.m_pMainFeeder));
    EXPECT_EQ(m.IsInputOf(model.m_pMainFeeder), 0);
    EXPECT_EQ(m.m_pPreviousBranchDevice2, nullptr);
}

// The end frames the view lines a joined element up with: the outlet alone as output end, and
// each inlet's own input end and heading, the branches' along the branch angle.
TEST(CGLMergeConveyer, EndFramesOfEachInletAndOfTheOutlet)
{
    struct Case
    {
        int nSide;
        float fAngle;
        bool bOutlet;
        int nKind;
        int nAnswer;
        float x, z, fHeading;
    };
    const float c60 = std::cos(120.0f * 3.14159265f / 180.0f);
    const float s60 = std::sin(120.0f * 3.14159265f / 180.0f);
    for (const Case& c :
         {Case{1, 90.0f, true, 0, 1, 1.0f, 0.0f, 0.0f}, Case{1, 90.0f, true, 1, 0, 0, 0, 0},
          Case{1, 90.0f, false, 0, 1, -1.0f, 0.0f, 180.0f},
          Case{1, 90.0f, false, 1, 1, 0.0f, 1.0f, -90.0f},
          Case{1, 60.0f, false, 1, 1, c60, s60, -120.0f},
          Case{2, 60.0f, false, 1, 1, c60, -s60, 120.0f}, Case{1, 90.0f, false, 2, 0, 0, 0, 0},
          Case{3, 90.0f, false, 1, 1, 0.0f, 1.0f, -90.0f},
          Case{3, 90.0f, false, 2, 1, 0.0f, -1.0f, 90.0f}, Case{3, 90.0f, false, 3, 0, 0, 0, 0}})
    {
        SCOPED_TRACE(testing::Message()
                     << c.nSide << " " << c.fAngle << " " << c.bOutlet << " " << c.nKind);
        CGLMergeConveyer merge;
        merge.SetRightLeft(c.nSide);
        merge.SetBranchAngle2(c.fAngle);
        CGLElement& e = merge;
        float fx = 9, fh = 9, fy = 9, afTurn[4] = {9, 9, 9, 9};
        const int n = c.bOutlet ? e.GetOutletGeometryOfKind(c.nKind, &fx, &fh, &fy, afTurn)
                                : e.GetInletGeometryOfKind(c.nKind, &fx, &fh, &fy, afTurn);
        ASSERT_EQ(n, c.nAnswer);
        if (n == 0)
            continue;
        EXPECT_NEAR(fx, c.x, 1e-5f);
        EXPECT_NEAR(fy, c.z, 1e-5f);
        EXPECT_FLOAT_EQ(fh, 0.7f);
        EXPECT_FLOAT_EQ(afTurn[0], 0.0f);
        EXPECT_NEAR(afTurn[2], c.fHeading, 1e-4f);
    }
}

// A copy writes only the feeders and queued loads copied with the merge.
TEST(CGLMergeConveyer, ACopyWritesOnlyFeedersAndQueuedLoadsCopiedWithIt)
{
    CMergeModel model(3);
    CGLMergeConveyer& m = *model.m_pMerge;
    CTestLoad* pLoad = model.Offer(0, "A");
    m.AppendToWaitingQueue(pLoad);
    const auto written = [&m](const CElementList& copied)
    {
        m.UpdateChildList(copied);
        CArchive out;
        m.Serialize(out);
        m.DeleteChildList();
        CGLMergeConveyer back;
        CArchive in(out.GetBuffer());
        back.Serialize(in);
        LeaveLoadedToTest(in);
        const std::size_t nFeeders = back.GetBranchFeeders().size();
        const std::size_t nQueued = back.GetWaitingQueue().size();
        back.m_WorkList.clear(); // the read copies are not owned by a document
        back.m_WaitingQueue.clear();
        return std::to_string(nFeeders) + "," + std::to_string(nQueued);
    };
    EXPECT_EQ(written({&m, model.m_pBranchFeeder}), "1,0");
    EXPECT_EQ(written({&m, pLoad}), "0,1");
    EXPECT_EQ(m.GetBranchFeeders().size(), 1u); // the live lists are kept
}

// The editor's view of a merge: its popup by side, the highlight of every feeder list, and one
// route node at the merge point reached over the main and branch inlets.
TEST(CGLMergeConveyer, MenusHighlightAndRouteNode)
{
    struct
    {
        int nSide;
        unsigned int nMenuId;
        int nPosition;
    } const aMenus[] = {{1, 439, 0}, {2, 396, 13}, {3, 433, 1}};
    for (const auto& c : aMenus)
    {
        SCOPED_TRACE(c.nSide);
        CMergeModel model(c.nSide);
        CScopedMenuRecorder menus;
        model.m_pMerge->ShowContextMenu();
        ASSERT_EQ(menus.GetTracked().size(), 1u);
        EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetItemText(0),
                  LoadElementMenu(c.nMenuId)->GetSubMenu(c.nPosition)->GetItemText(0));
        // The connection names go into 433's popup 1 for side 3, else 439's popup 0.
        EXPECT_TRUE(c.nSide == 3 ? ShowsConnectionPopup(*model.m_pMerge, 433, 1)
                                 : ShowsConnectionPopup(*model.m_pMerge, 439, 0));
    }

    CMergeModel model(3);
    CGLMergeConveyer& m = *model.m_pMerge;
    CTestSink second("SECOND");
    m.m_BranchFeeders2.push_back(&second);
    m.m_pPreviousDevice = model.m_pMainFeeder;
    m.m_fMainLength = 1.5f;
    m.m_fOutletLength = 1.0f;
    m.m_fBranchLength = 1.25f;
    m.m_fBranchLength2 = 0.75f;
    m.HighlightLinks(1);
    EXPECT_EQ(model.m_pBranchFeeder->GetHighlight(), 3);
    EXPECT_EQ(second.GetHighlight(), 3);
    EXPECT_EQ(model.m_pSink->GetHighlight(), 2);
    m.HighlightLinks(0);
    EXPECT_EQ(second.GetHighlight(), 0);

    CPathFinder finder;
    CPathFinderNodeList& list = finder.GetNodeList(&m);
    ASSERT_TRUE(m.CanRouteThrough(list));
    ASSERT_EQ(list.size(), 1u);
    struct
    {
        CGLElement* pElement;
        bool bNext;
        double dWant;
    } const aLinks[] = {{model.m_pSink, true, 1.0},
                        {model.m_pMainFeeder, false, 1.5},
                        {model.m_pBranchFeeder, false, 1.25},
                        {&second, false, 0.75}};
    for (const auto& link : aLinks)
    {
        double d = 0.0;
        EXPECT_TRUE(link.bNext ? list[0]->FindNextLink(link.pElement, d)
                               : list[0]->FindPreviousLink(link.pElement, d))
            << link.pElement->GetName();
        EXPECT_DOUBLE_EQ(d, link.dWant) << link.pElement->GetName();
    }
    // The node takes the feeders' links before the previous devices': a branch feeder that is a
    // previous device too is reached over the branch.
    m.m_pPreviousDevice2 = model.m_pBranchFeeder;
    CPathFinder finder2;
    CPathFinderNodeList& list2 = finder2.GetNodeList(&m);
    ASSERT_TRUE(m.CanRouteThrough(list2));
    double dBoth = 0.0;
    ASSERT_TRUE(list2[0]->FindPreviousLink(model.m_pBranchFeeder, dBoth));
    EXPECT_DOUBLE_EQ(dBoth, 1.25);
    m.m_pPreviousDevice2 = nullptr;
    m.m_BranchFeeders2.clear();
    m.m_pPreviousDevice = nullptr;
}

// A merge destroyed while its model stays open leaves no feeder pointing at it: off side 3 the
// second list's feeders reach it through their branch outlets.
TEST(CGLMergeConveyer, DestroyedInAnOpenModelItCutsEveryFeedersLinkToIt)
{
    for (int nSide : {1, 3})
    {
        SCOPED_TRACE(nSide);
        CConveyerModel model;
        CTestSink branch("BRANCH");
        CTestSink second("SECOND");
        auto* pMerge = new CGLMergeConveyer(0.0f, 0.0f, 0.0f, "M", 1, nSide, &model.m_doc);
        pMerge->SetPreviousBranchDevice(&branch);
        pMerge->SetPreviousBranchDevice2(&second);
        branch.m_pNextDevice = pMerge;
        CGLElement*& rSecondLink = nSide == 3 ? second.m_pNextDevice : second.m_pBranchNextDevice;
        rSecondLink = pMerge;
        branch.SetHighlight(3);
        second.SetHighlight(3);
        delete pMerge;
        EXPECT_EQ(branch.m_pNextDevice, nullptr);
        EXPECT_EQ(rSecondLink, nullptr);
        EXPECT_EQ(branch.GetHighlight(), 0);
        EXPECT_EQ(second.GetHighlight(), 0);
    }
}

// The connect-with-conveyor command joins a conveyor to a merge's branch inlet at that inlet's
// start and a conveyor out of a merge at its outlet's end (the merges answered their own place).
// Each merge stands at (5, 7) at the defaults: inlets and outlet 1 m, angle 90, height 0.7.
TEST(MergeConnectionPoints, JoiningConveyorsMeetTheBranchInletAndTheOutletEnd)
{
    struct Case
    {
        const char* pszName;
        float fInX, fInY;   // the branch inlet's start
        float fOutX, fOutY; // the outlet's end
        int nKeptIndex;     // the index the input-point query keeps (-1: none kept)
    };
    for (const Case& c : {Case{"CGLMergeConveyer", 5.0f, 8.0f, 6.0f, 7.0f, -1},
                          Case{"CGLLRMergeConveyer", 6.0f, 7.0f, 5.0f, 8.0f, 1},
                          Case{"CGLLRMergeConveyer2", 5.0f, 8.0f, 4.0f, 7.0f, -1}})
    {
        SCOPED_TRACE(c.pszName);
        CConveyerModel model(0.05);
        CGLElement* pMerge = nullptr;
        if (std::string(c.pszName) == "CGLMergeConveyer")
        {
            auto* p = model.Add(new CGLMergeConveyer);
            p->SetRightLeft(1);
            pMerge = p;
        }
        else if (std::string(c.pszName) == "CGLLRMergeConveyer")
            pMerge = model.Add(new CGLLRMergeConveyer);
        else
            pMerge = model.Add(new CGLLRMergeConveyer2);
        pMerge->SetDocument(&model.m_doc);
        pMerge->SetPosition(5.0f, 0.0f, 7.0f);
        pMerge->SetConnectionIndex(-1);
        CGLConveyer* pFeeder = model.AddConveyer("FEEDER");
        CGLConveyer* pSink = model.AddConveyer("SINK");
        pSink->SetPositionX(12.0f);

        auto* pIn = dynamic_cast<CGLConveyer*>(pFeeder->ConnectWithConveyor(pMerge, 0, 1));
        ASSERT_NE(pIn, nullptr);
        float x = 0, z = 0, y = 0;
        ASSERT_TRUE(pIn->GetOutletEnd(0, &x, &z, &y));
        EXPECT_NEAR(x, c.fInX, 1e-4f);
        EXPECT_NEAR(y, c.fInY, 1e-4f);
        EXPECT_NEAR(z, 0.7f, 1e-4f);
        EXPECT_EQ(pMerge->GetConnectionIndex(), c.nKeptIndex);

        auto* pOut = dynamic_cast<CGLConveyer*>(pMerge->ConnectWithConveyor(pSink, 0, 0));
        ASSERT_NE(pOut, nullptr);
        ASSERT_TRUE(pOut->GetInletEnd(0, &x, &z, &y));
        EXPECT_NEAR(x, c.fOutX, 1e-4f);
        EXPECT_NEAR(y, c.fOutY, 1e-4f);
        EXPECT_NEAR(z, 0.7f, 1e-4f);
        // No third inlet on a one-sided merge.
        EXPECT_EQ(pMerge->GetEndPosition(2, &x, &z, &y), 0);
    }
}

// A feeder linked into a numbered inlet and then disconnected (by the view's disconnect or a
// worker's DISCONNECT_DEVICE line) is no feeder of that inlet any more: the conveyor must not go
// on taking or asking it for loads.
TEST(CGLMergeConveyer, AFeederDisconnectedFromANumberedInletLeavesItsRecords)
{
    for (const char* pszKind : {"merge", "cross", "section"})
    {
        CConveyerModel model;
        const std::string strKind = pszKind;
        CGLElement* pConv =
            strKind == "merge"
                ? static_cast<CGLElement*>(
                      model.Add(new CGLMergeConveyer(0.0f, 0.0f, 0.0f, "M", 0, 1, &model.m_doc)))
            : strKind == "cross" ? static_cast<CGLElement*>(model.Add(new CGLCrossConveyer))
                                 : static_cast<CGLElement*>(model.Add(new CGLSectionConveyer));
        CTestSink* pFeeder = model.Add(new CTestSink("FEEDER"));
        ASSERT_TRUE(ConnectElementsSimple(pFeeder, pConv, 0, 1)) << pszKind;
        ASSERT_NE(pConv->IsInputOf(pFeeder), 0) << pszKind;
        EXPECT_TRUE(DisconnectElements(pFeeder, pConv)) << pszKind;
        EXPECT_EQ(pFeeder->GetNextDevice(), nullptr) << pszKind;
        EXPECT_EQ(pConv->IsInputOf(pFeeder), 0) << pszKind;
        EXPECT_FALSE(DisconnectElements(pFeeder, pConv)) << pszKind; // nothing is left to cut
    }
}

// Which head crosses first when every head may pass: on a two-sided merge the branch head
// nearest its merge point goes first when all three inlets hold a load; with one branch empty
// the main head goes first however near the branch head is. The other waits behind it.
TEST(CGLMergeConveyer, TheMainHeadGoesFirstUnlessAllThreeInletsHoldALoad)
{
    struct Case
    {
        int nSide;
        bool bSecondBranchLoad;
        std::string strFirst;
    };
    for (const Case& c : {Case{3, true, "B"}, Case{3, false, "A"}, Case{1, false, "A"}})
    {
        CMergeModel model(c.nSide);
        CGLMergeConveyer& m = *model.m_pMerge;
        std::vector<CTestLoad*> loads{model.Place(0, "A", 0.97f, 0.2f),
                                      model.Place(1, "B", 0.98f, 0.2f)};
        if (c.bSecondBranchLoad)
            loads.push_back(model.Place(2, "C", 0.5f, 0.2f));
        for (CTestLoad* p : loads)
            p->SetBit(MERGE_LOAD_MAY_PASS, true);
        model.Step();
        ASSERT_EQ(m.m_WorkList2.size(), 1u) << c.nSide << c.bSecondBranchLoad;
        EXPECT_EQ(m.m_WorkList2.front()->m_strName, c.strFirst) << c.nSide << c.bSecondBranchLoad;
    }
}

// A load that crosses the merge point in a sub-step lets the next load of its inlet move on as
// the inlet's head in the same sub-step, up to the gap behind the load that crossed.
TEST(CGLMergeConveyer, TheLoadBehindACrossingLoadMovesInTheSameSubStep)
{
    CMergeModel model;
    CGLMergeConveyer& m = *model.m_pMerge;
    CTestLoad* pA = model.Place(0, "A", 0.98f, 0.2f);
    pA->SetBit(MERGE_LOAD_MAY_PASS, true);
    CTestLoad* pB = model.Place(0, "B", 0.5f, 0.2f);
    CTestLoad* pC = model.Place(0, "C", 0.2f, 0.2f);
    model.Step();
    ASSERT_EQ(m.m_WorkList2, CElementList{pA});
    EXPECT_NEAR(pB->GetLocalX(), 0.54f, 1e-5f);
    EXPECT_NEAR(pC->GetLocalX(), 0.24f, 1e-5f);
}

// A load long enough that its front lies past the sensor point on arrival joins the waiting
// queue at once; a shorter one joins when its front reaches the sensor point.
TEST(CGLMergeConveyer, ALoadArrivingPastTheSensorPointIsQueuedAtOnce)
{
    CMergeModel model;
    CGLMergeConveyer& m = *model.m_pMerge;
    CTestLoad* pLong = model.Offer(1, "LONG", 1.4f);
    EXPECT_EQ(m.GetWaitingQueue(), CElementList{pLong});
    CTestLoad* pShort = model.Offer(0, "SHORT", 0.4f);
    EXPECT_EQ(m.GetWaitingQueue(), CElementList{pLong});
    for (int i = 0; i < 40 && !CGLMergeConveyer::Contains(m.GetWaitingQueue(), pShort); ++i)
        model.Step();
    EXPECT_TRUE(CGLMergeConveyer::Contains(m.GetWaitingQueue(), pShort));
}

// A refused load stays at the outlet end, the load behind it closes up to the gap; once the next
// element takes it, it leaves.
TEST(CGLMergeConveyer, ALoadRefusedAtTheOutletEndStaysAndTheOthersCloseUp)
{
    CMergeModel model;
    CGLMergeConveyer& m = *model.m_pMerge;
    model.m_pSink->m_bAccept = false;
    CTestLoad* pA = model.AddLoad("A", 0.2f);
    CTestLoad* pB = model.AddLoad("B", 0.2f);
    pA->SetLocalX(1.9f);
    pB->SetLocalX(1.2f);
    m.m_WorkList2 = {pA, pB};
    model.Step(40);
    EXPECT_NEAR(pA->GetLocalX(), 1.98f, 1e-4f);
    EXPECT_NEAR(pB->GetLocalX(), 1.98f - 0.2f - 0.03f, 1e-4f);
    model.m_pSink->m_bAccept = true;
    model.Step();
    EXPECT_EQ(model.Arrivals(), (std::vector<std::string>{"A"}));
}

// With no next element a load runs over the empty outlet and stops with its front on the
// outlet's end; the next one crosses behind it and closes up to the gap.
TEST(CGLMergeConveyer, WithoutANextElementTheHeadStopsWithItsFrontOnTheOutletEnd)
{
    CMergeModel model;
    CGLMergeConveyer& m = *model.m_pMerge;
    m.m_pNextDevice = nullptr;
    EXPECT_FLOAT_EQ(m.GetOutletRoom(nullptr), 1.0f);
    CTestLoad* pA = model.Offer(0, "A");
    CTestLoad* pB = model.Offer(1, "B");
    model.Step(120);
    EXPECT_EQ(m.m_WorkList2, (CElementList{pA, pB}));
    EXPECT_NEAR(pA->GetLocalX() + 0.2f, 2.0f, 1e-4f);
    EXPECT_NEAR(pB->GetLocalX() + 0.2f, 2.0f - 0.4f - 0.03f, 1e-4f);
    EXPECT_TRUE(m.GetWaitingQueue().empty());
}

namespace
{
// A next element that notes, for every room query, whether the load came marked as looked
// ahead for.
class CLookAheadSink : public CTestSink
{
public:
    using CTestSink::CTestSink;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override
    {
        if (pLoad)
            m_Marked.push_back(pLoad->HasBit(MERGE_LOAD_LOOK_AHEAD));
        return CTestSink::GetFreeRoom(pFrom, pLoad);
    }
    std::vector<bool> m_Marked;
};
} // namespace

// An inlet load asks the next element for room through the empty outlet marked as looked ahead
// for, and loses the mark afterwards; a load on the outlet asks unmarked.
TEST(CGLMergeConveyer, TheNextElementIsAskedOnBehalfOfAnInletLoadWithTheLookAheadMark)
{
    CMergeModel model;
    CGLMergeConveyer& m = *model.m_pMerge;
    auto* pNext = model.Add(new CLookAheadSink("NEXT"));
    m.m_pNextDevice = pNext;
    CTestLoad* pA = model.Place(0, "A", 0.3f, 0.2f);
    model.Step();
    EXPECT_EQ(pNext->m_Marked, std::vector<bool>{true});
    EXPECT_FALSE(pA->HasBit(MERGE_LOAD_LOOK_AHEAD));
    pNext->m_Marked.clear();
    CTestLoad* pOut = model.AddLoad("O", 0.2f);
    pOut->SetLocalX(1.5f);
    m.m_WorkList2.push_back(pOut);
    model.Step();
    EXPECT_EQ(pNext->m_Marked, std::vector<bool>{false}); // the outlet's head; A sees the outlet
}

// With LogChildElementCount set, a recording step writes the number of loads on the main inlet.
TEST(CGLMergeConveyer, TheRecordLineCountsTheMainInletsLoads)
{
    CMergeModel model;
    CGLMergeConveyer& m = *model.m_pMerge;
    model.Place(0, "A", 0.3f, 0.2f);
    model.Place(0, "A2", 0.05f, 0.1f);
    model.Place(1, "B", 0.3f, 0.2f);
    model.m_doc.SetRecord(1, 0.05f);
    model.Step();
    EXPECT_EQ(model.m_doc.GetRecordLine().find("M_BOX_COUNT"), std::string::npos);
    m.SetLogChildElementCount(1);
    model.Step();
    EXPECT_NE(model.m_doc.GetRecordLine().find("M_BOX_COUNT,2"), std::string::npos)
        << model.m_doc.GetRecordLine();
    model.m_doc.SetRecord(0, 0.05f);
}

// A branch load the merge delay held on its merge point stands in the merge area: once past the
// delay it crosses only when the outlet has room for it, never onto the load that crossed ahead of
// it. Two cases: a load of the other branch crosses in the sub-step in which the delay is passed,
// and a load of the favoured main inlet crosses while the branch load waits out the delay.
TEST(CGLMergeConveyer, ABranchLoadPastTheMergeDelayCrossesOnlyOnceTheOutletHasRoom)
{
    struct Case
    {
        const char* pszCase;
        int nFirstInlet;
        float fFirstX;
        float fTimer;
        float fCycleTime;
        int nPriority;
    };
    for (const Case& c :
         {Case{"the other branch's load crossed first", 1, 0.98f, 1.5f, 0.3f, 0},
          Case{"the favoured main inlet's load crossed first", 0, 0.97f, 0.0f, 0.1f, 1}})
    {
        SCOPED_TRACE(c.pszCase);
        CMergeModel model(3);
        CGLMergeConveyer& m = *model.m_pMerge;
        m.m_bMergeDelay = 1;
        m.m_fCycleTime = c.fCycleTime;
        m.m_fMergeDelayTimer = c.fTimer;
        m.SetMergePriority(c.nPriority);
        CTestLoad* pFirst = model.Place(c.nFirstInlet, "FIRST", c.fFirstX, 0.2f);
        CTestLoad* pHeld = model.Place(2, "HELD", 1.0f, 0.2f); // on its merge point
        for (CTestLoad* p : {pFirst, pHeld})
            p->SetBit(MERGE_LOAD_MAY_PASS, true);
        model.Step();
        ASSERT_EQ(m.m_WorkList2, CElementList{pFirst});
        EXPECT_EQ(m.InletList(2), CElementList{pHeld});
        EXPECT_FLOAT_EQ(pHeld->GetLocalX(), 1.0f);
        for (int i = 0; i < 60 && m.m_WorkList2.size() < 2 && !m.InletList(2).empty(); ++i)
            model.Step();
        ASSERT_EQ(m.m_WorkList2, (CElementList{pFirst, pHeld}));
        EXPECT_GE(pFirst->GetLocalX() - 0.1f - (pHeld->GetLocalX() + 0.1f), 0.03f - 1e-4f);
        model.Step(80);
        EXPECT_EQ(model.Arrivals(), (std::vector<std::string>{"FIRST", "HELD"}));
    }
}

// One load at a time with the merge delay on: a branch load the delay holds on its merge point
// crosses only once the outlet is free, not onto a load that crossed meanwhile, whether that one
// came from the favoured main inlet or from the other branch in the same sub-step.
TEST(CGLMergeConveyer, OneAtATimeABranchLoadPastTheMergeDelayWaitsForTheFreeOutlet)
{
    struct Case
    {
        const char* pszCase;
        int nSide;
        int nPriority;
        int nOtherInlet; // the favoured inlet of the load offered while the first one is held
        float fLength;
        std::vector<std::string> arrivals;
    };
    for (const Case& c :
         {Case{
              "the favoured main inlet's load crossed meanwhile", 1, 1, 0, 0.6f, {"OTHER", "HELD"}},
          Case{"the favoured second branch's load was held beside it",
               3,
               3,
               2,
               0.2f,
               {"HELD", "OTHER"}}})
    {
        SCOPED_TRACE(c.pszCase);
        CMergeModel model(c.nSide);
        CGLMergeConveyer& m = *model.m_pMerge;
        CTestSink* pSecondFeeder = model.Add(new CTestSink("SECOND_FEEDER"));
        if (c.nSide == 3)
            m.AddFeeder(pSecondFeeder, 0, 2);
        m.m_bControlMode = 1;
        m.m_nCapacity = 0;
        m.m_bMergeDelay = 1;
        m.m_fCycleTime = 2.0f;
        m.SetMergePriority(c.nPriority);
        model.m_pSink->m_fRoom = 0.0f; // the outlet's load waits midway along it
        CTestLoad* pHeld = model.Offer(1, "HELD", c.fLength);
        for (int i = 0; i < 60 && pHeld->GetLocalX() < 1.0f; ++i)
            model.Step();
        ASSERT_FLOAT_EQ(pHeld->GetLocalX(), 1.0f); // on its merge point, the delay running
        CTestLoad* pOther = model.AddLoad("OTHER", c.fLength);
        pOther->m_pParentDevice = c.nOtherInlet == 0 ? model.m_pMainFeeder : pSecondFeeder;
        ASSERT_EQ(m.AddBox(pOther), 1);

        auto expectApart = [&m]
        {
            const CElementList& out = m.m_WorkList2;
            for (std::size_t i = 1; i < out.size(); ++i)
                EXPECT_GE(out[i - 1]->GetLocalX() - out[i - 1]->m_fLength / 2.0f,
                          out[i]->GetLocalX() + out[i]->m_fLength / 2.0f - 1e-4f);
        };
        for (int i = 0; i < 120; ++i)
        {
            model.Step();
            expectApart();
            if (m.m_WorkList2.size() > 1u)
            {
                ADD_FAILURE() << "two loads on the outlet at step " << i;
                break;
            }
        }
        EXPECT_EQ(m.GetWorkCount(), 2);
        model.m_pSink->m_fRoom = 100.0f;
        for (int i = 0; i < 200 && model.Arrivals().size() < 2; ++i)
        {
            model.Step();
            expectApart();
        }
        EXPECT_EQ(model.Arrivals(), c.arrivals);
        EXPECT_TRUE(m.GetWaitingQueue().empty());
    }
}

// The favoured inlet's loads go to the front of the waiting queue in their own order: its head
// first, a load behind a queued one right after it, and a load behind one not yet queued together
// with that one, the one ahead first. Loads of the other inlets queue at the end.
TEST(CGLMergeConveyer, TheFavouredInletsLoadsQueueAheadInTheirOwnOrder)
{
    struct Case
    {
        int nPriority;
        std::vector<std::string> enqueued; // after B, which is queued first
        std::vector<std::string> queue;
    };
    for (const Case& c :
         {Case{1, {"A", "A2"}, {"A", "A2", "B"}}, Case{1, {"A2"}, {"A", "A2", "B"}},
          Case{0, {"A2", "A"}, {"B", "A2", "A"}}, Case{3, {"C", "A"}, {"C", "B", "A"}},
          Case{2, {"A", "C"}, {"B", "A", "C"}}})
    {
        CMergeModel model(3);
        CGLMergeConveyer& m = *model.m_pMerge;
        m.SetMergePriority(c.nPriority);
        std::map<std::string, CTestLoad*> loads{{"A", model.Place(0, "A", 0.7f, 0.2f)},
                                                {"A2", model.Place(0, "A2", 0.4f, 0.2f)},
                                                {"B", model.Place(1, "B", 0.7f, 0.2f)},
                                                {"C", model.Place(2, "C", 0.7f, 0.2f)}};
        m.EnqueueAtSensor(loads["B"]);
        for (const std::string& str : c.enqueued)
            m.EnqueueAtSensor(loads[str]);
        std::vector<std::string> queue;
        for (CGLElement* p : m.GetWaitingQueue())
            queue.push_back(p->m_strName);
        EXPECT_EQ(queue, c.queue) << c.nPriority;
    }
}

// A load that closes up behind one waiting at its stop point can come to rest with its front just
// on the sensor point (the gap and the load ahead fill the distance between the two points). It
// joins the waiting queue there, so it passes in its turn instead of waiting at its stop point for
// ever; a table of sensor positions, lengths and places.
TEST(CGLMergeConveyer, ALoadComingToRestOnTheSensorPointJoinsTheQueue)
{
    int nCases = 0;
    for (const SSensorRestCase& c : SensorRestCases())
    {
        SCOPED_TRACE(c.strTrace);
        CMergeModel model;
        CGLMergeConveyer& m = *model.m_pMerge;
        m.SetMainSensorPosition(c.fSensor);
        m.UpdateGeometry();
        // The branch load heads the queue and waits out a merge delay on its merge point.
        m.m_bMergeDelay = 1;
        m.m_fCycleTime = 1.0f;
        CTestLoad* pB = model.Place(1, "B", 1.0f, 0.2f);
        pB->SetBit(MERGE_LOAD_MAY_PASS, true);
        m.AppendToWaitingQueue(pB);
        CTestLoad* pA = model.Place(0, "A", m.StopPoint(0) - c.fAheadLength / 2.0f, c.fAheadLength);
        m.AppendToWaitingQueue(pA);
        model.Place(0, "A2", c.fStart, c.fLength);
        model.Step(400);
        ASSERT_EQ(model.Arrivals(), (std::vector<std::string>{"B", "A", "A2"}));
        ++nCases;
    }
    EXPECT_EQ(nCases, 96);
}

// A 1.2 m pallet handed to either inlet of a merge of the defaults arrives with its front just on
// the sensor point (0.6): it joins the waiting queue at once and passes, instead of waiting at its
// stop point for a turn that never comes.
TEST(CGLMergeConveyer, ALoadArrivingWithItsFrontOnTheSensorPointPasses)
{
    for (int k : {0, 1})
    {
        SCOPED_TRACE(k);
        CMergeModel model;
        CTestLoad* p = model.Offer(k, "PALLET", 1.2f);
        EXPECT_EQ(model.m_pMerge->GetWaitingQueue(), CElementList{p});
        model.Step(200);
        EXPECT_EQ(model.Arrivals(), (std::vector<std::string>{"PALLET"}));
    }
}

// Turns: a main-inlet load turns by InputRotationAngle on arrival and a branch load by
// BranchInputRotationAngle, each kept within -180..180; crossing the merge point turns branch
// loads by MergePointRotationAngle, never main-inlet loads; with the switches off nothing turns.
TEST(CGLMergeConveyer, LoadsTurnOnArrivalAndBranchLoadsAtTheMergePoint)
{
    for (bool bOn : {true, false})
    {
        SCOPED_TRACE(bOn);
        CMergeModel model;
        CGLMergeConveyer& m = *model.m_pMerge;
        m.SetInputRotation(bOn);
        m.SetInputRotationAngle(200.0f);
        m.SetBranchInputRotation(bOn);
        m.SetBranchInputRotationAngle(-100.0f);
        m.SetMergePointRotation(bOn);
        EXPECT_FLOAT_EQ(m.GetMergePointRotationAngle(), 90.0f); // a right-hand merge's
        CTestLoad* pA = model.AddLoad("A");
        pA->SetLocalRotationZ(10.0f);
        pA->m_pParentDevice = model.m_pMainFeeder;
        ASSERT_EQ(m.AddBox(pA), 1);
        CTestLoad* pB = model.AddLoad("B");
        pB->SetLocalRotationZ(-150.0f);
        pB->m_pParentDevice = model.m_pBranchFeeder;
        ASSERT_EQ(m.AddBox(pB), 1);
        EXPECT_FLOAT_EQ(pA->GetLocalRotationZ(), bOn ? -150.0f : 10.0f);
        EXPECT_FLOAT_EQ(pB->GetLocalRotationZ(), bOn ? 110.0f : -150.0f);
        for (int i = 0; i < 200 && m.m_WorkList2.size() + model.m_pSink->m_Arrived.size() < 2; ++i)
            model.Step();
        ASSERT_EQ(m.m_WorkList2.size() + model.m_pSink->m_Arrived.size(), 2u);
        EXPECT_FLOAT_EQ(pA->GetLocalRotationZ(), bOn ? -150.0f : 10.0f);
        EXPECT_FLOAT_EQ(pB->GetLocalRotationZ(), bOn ? -160.0f : -150.0f);
    }
}

// A pallet turned on arrival takes its turned footprint along the inlet: a line of them fed by a
// conveyor keeps the gap between their turned sides on the inlet and on the outlet while the next
// element refuses, and all of them go on once it takes them.
TEST(CGLMergeConveyer, TurnedPalletsKeepTheGapByTheirFootprint)
{
    CConveyerModel model;
    CGLConveyer* pFeed = model.AddConveyer("FEED", 2.0f);
    auto* pMerge = model.Add(new CGLMergeConveyer(0.0f, 0.0f, 0.0f, "M", 0, 1, &model.m_doc));
    auto* pSink = model.Add(new CTestSink("SINK"));
    CConveyerModel::Link(pFeed, pMerge);
    pMerge->m_pNextDevice = pSink;
    pMerge->SetInputRotation(1);
    pMerge->SetInputRotationAngle(90.0f);
    pSink->m_bAccept = false;
    std::vector<CGLPallet*> pallets;
    for (int i = 0; i < 3; ++i)
    {
        auto* p = model.Add(
            new CGLPallet(0.0f, 0.0f, 0.0f, "P" + std::to_string(i), 0, &model.m_doc, nullptr));
        p->SetSize(0.3f, 0.6f, 0.2f); // 0.3 along the feeder, 0.6 once turned
        pallets.push_back(p);
    }
    std::size_t nFed = 0;
    for (int i = 0; i < 300; ++i)
    {
        if (nFed < pallets.size() && pFeed->m_WorkList.empty() && pFeed->AddBox(pallets[nFed]))
            ++nFed;
        model.Step();
    }
    ASSERT_EQ(nFed, pallets.size());
    ASSERT_EQ(pMerge->GetWorkCount(), 3);
    // Along the main axis, head first: the outlet's loads, then the main inlet's.
    std::vector<CGLElement*> line(pMerge->m_WorkList2.begin(), pMerge->m_WorkList2.end());
    line.insert(line.end(), pMerge->m_WorkList.begin(), pMerge->m_WorkList.end());
    ASSERT_EQ(line.size(), 3u);
    EXPECT_NEAR(line[0]->GetLocalX(), 2.0f, 0.04f) << "the refused head at the outlet end";
    for (std::size_t i = 1; i < line.size(); ++i)
    {
        EXPECT_FLOAT_EQ(line[i]->GetLength(), 0.6f);
        const float fRear = line[i - 1]->GetLocalX() - line[i - 1]->GetLength() / 2.0f;
        const float fFront = line[i]->GetLocalX() + line[i]->GetLength() / 2.0f;
        EXPECT_NEAR(fRear - fFront, 0.03f, 1e-4f) << line[i]->m_strName;
    }
    pSink->m_bAccept = true;
    model.Step(200);
    ASSERT_EQ(pSink->m_Arrived.size(), 3u);
    for (std::size_t i = 0; i < pallets.size(); ++i)
        EXPECT_EQ(pSink->m_Arrived[i], pallets[i]);
}

// A pallet whose turn on arrival makes it long enough to reach past the sensor point joins the
// waiting queue as it arrives, and so passes its stop point and goes on.
TEST(CGLMergeConveyer, APalletLongOnceTurnedOnArrivalJoinsTheQueueAndGoesOn)
{
    CMergeModel model;
    CGLMergeConveyer& m = *model.m_pMerge;
    m.SetInputRotation(1);
    m.SetInputRotationAngle(90.0f);
    auto* pPallet = model.Add(new CGLPallet(0.0f, 0.0f, 0.0f, "P", 0, &model.m_doc, nullptr));
    pPallet->SetSize(0.3f, 1.4f, 0.2f); // its front at 0.7 once turned, the sensor point at 0.6
    pPallet->m_pParentDevice = model.m_pMainFeeder;
    ASSERT_EQ(m.AddBox(pPallet), 1);
    EXPECT_EQ(m.GetWaitingQueue(), CElementList{pPallet});
    model.Step(120);
    EXPECT_EQ(model.Arrivals(), (std::vector<std::string>{"P"}));
}

// Each placing command builds its merge with the kind, turn and settings of its side; every
// merge starts from the same sizes, speeds, points and colours.
TEST(CGLMergeConveyer, APlacedMergeStartsWithTheSettingsOfItsSide)
{
    CTempProfile profile; // no type defaults of an earlier test
    struct Case
    {
        unsigned nCommand;
        int nSide, nKindCode, nShapeKind;
        float fMergePointTurn;
    };
    for (const Case& c : {Case{33020, 1, 26, 10, 90.0f}, Case{33021, 2, 27, 11, -90.0f},
                          Case{33655, 3, 29, 13, 90.0f}})
    {
        SCOPED_TRACE(c.nCommand);
        CQoremuDoc doc;
        doc.SetFixedPlacePoint(true);
        ASSERT_TRUE(doc.OnCreationCommand(c.nCommand));
        doc.ExecutePlacement();
        ASSERT_EQ(doc.GetElementCount(), 1u);
        auto* pMerge = dynamic_cast<CGLMergeConveyer*>(doc.GetElements().front());
        ASSERT_NE(pMerge, nullptr);
        CGLMergeConveyer& m = *pMerge;
        EXPECT_EQ(m.GetRightLeft(), c.nSide);
        EXPECT_EQ(m.m_nKind, c.nKindCode);
        EXPECT_EQ(m.GetShapeKind(), c.nShapeKind);
        EXPECT_EQ(m.IsBothSidesMerge(0), c.nSide == 3 ? 1 : 0);
        EXPECT_FLOAT_EQ(m.GetMergePointRotationAngle(), c.fMergePointTurn);
        EXPECT_EQ(m.GetMergePointRotation(), 0);
        int nInlets = -1, nOutlets = -1;
        EXPECT_TRUE(m.GetConnectionCounts(&nInlets, &nOutlets));
        EXPECT_EQ(nInlets, 2);
        EXPECT_EQ(nOutlets, 0);

        const std::vector<std::pair<const char*, float>> values = {
            {"Width", m.m_fWidth},
            {"Height", m.m_fHeight},
            {"Length", m.m_fLength},
            {"Speed", m.m_fSpeed},
            {"cycle time", m.m_fCycleTime},
            {"base action time", m.m_fRoomLength},
            {"main length", m.GetMainLength()},
            {"outlet length", m.GetOutletLength()},
            {"BranchLength", m.GetBranchLength()},
            {"BranchLength2", m.GetBranchLength2()},
            {"BranchAngle", m.GetBranchAngle2()},
            {"gap", m.m_fGap},
            {"spacing", m.m_fSpacing},
            {"main stop", m.GetMainStopPosition()},
            {"main sensor", m.GetMainSensorPosition()},
            {"branch sensor", m.GetBranchSensorPosition()},
            {"second branch sensor", m.GetBranchSensorPosition2()},
            {"main stop offset", m.StopPoint(0) - m.MergeX(0)},
            {"main sensor offset", m.SensorPoint(0) - m.MergeX(0)},
        };
        const std::vector<float> want = {0.4f,  0.7f,  2.0f,  0.8f,  1.0f,  0.4f, 1.0f,
                                         1.0f,  1.0f,  1.0f,  90.0f, 0.03f, 0.4f, 0.0f,
                                         -0.2f, -0.2f, -0.2f, -0.2f, -0.4f};
        ASSERT_EQ(values.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(values[i].second, want[i], 1e-6f) << values[i].first;
        EXPECT_EQ(m.m_bPower, 1);
        EXPECT_EQ(m.GetLegs(), 1);
        EXPECT_EQ(m.GetMergePriority(), 0);
        EXPECT_EQ(m.m_bMergeDelay, 0);
        EXPECT_EQ(m.m_bControlMode, 0);
        EXPECT_EQ(m.m_nCapacity, 0);
        EXPECT_EQ(m.m_bNoSensorQueueing, 0);
        const float colours[4][3] = {{m.m_fColor1R, m.m_fColor1G, m.m_fColor1B},
                                     {m.m_fColor2R, m.m_fColor2G, m.m_fColor2B},
                                     {m.m_fColor3R, m.m_fColor3G, m.m_fColor3B},
                                     {m.m_fColor4R, m.m_fColor4G, m.m_fColor4B}};
        const float wantColours[4][3] = {
            {0.8f, 0.6f, 0.3f}, {0.4f, 0.4f, 0.9f}, {0.4f, 0.9f, 0.4f}, {0.9f, 0.4f, 0.4f}};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(colours[i][j], wantColours[i][j], 0.5f / 255.0f) << "colour " << i + 1;
        doc.CloseDocument();
    }
}

// With the power off the merge moves nothing, on its inlets or its outlet, yet it still answers
// the room query and accepts a load that fits.
TEST(CGLMergeConveyer, WithThePowerOffNothingMovesButItStillAnswersAndAccepts)
{
    CMergeModel model;
    CGLMergeConveyer& m = *model.m_pMerge;
    CTestLoad* pA = model.Place(0, "A", 0.3f, 0.2f);
    CTestLoad* pB = model.Place(1, "B", 0.45f, 0.2f);
    CTestLoad* pOut = model.AddLoad("O", 0.2f);
    pOut->SetLocalX(1.5f);
    m.m_WorkList2.push_back(pOut);
    m.m_bPower = 0;
    model.Step(20);
    EXPECT_FLOAT_EQ(pA->GetLocalX(), 0.3f);
    EXPECT_FLOAT_EQ(pB->GetLocalX(), 0.45f);
    EXPECT_FLOAT_EQ(pOut->GetLocalX(), 1.5f);
    EXPECT_TRUE(model.m_pSink->m_Arrived.empty());
    CTestLoad* pNew = model.AddLoad("NEW", 0.2f);
    EXPECT_FLOAT_EQ(m.GetFreeRoom(model.m_pBranchFeeder, pNew), 0.35f); // B's rear
    EXPECT_FLOAT_EQ(m.GetFreeRoom(model.m_pMainFeeder, pNew), 0.2f);    // A's rear
    pNew->m_pParentDevice = model.m_pBranchFeeder;
    EXPECT_EQ(m.AddBox(pNew), 1);
    EXPECT_EQ(m.InletList(1), (CElementList{pB, pNew}));
    m.m_bPower = 1;
    model.Step(200);
    // B reaches its sensor point first and so heads the waiting queue.
    EXPECT_EQ(model.Arrivals(), (std::vector<std::string>{"O", "B", "A", "NEW"}));
}

// The run reset empties the waiting queue and the request queue; the loads stay where they stand
// and go on when the run starts again.
TEST(CGLMergeConveyer, TheRunResetEmptiesTheQueuesAndLeavesTheLoadsWhereTheyStand)
{
    CMergeModel model;
    CGLMergeConveyer& m = *model.m_pMerge;
    CTestLoad* pA = model.Place(0, "A", 0.65f, 0.2f);
    CTestLoad* pB = model.Place(1, "B", 0.65f, 0.2f);
    m.EnqueueAtSensor(pA);
    m.EnqueueAtSensor(pB);
    m.RegisterRequest(model.m_pMainFeeder, nullptr, 0);
    ASSERT_EQ(m.GetWaitingQueue().size(), 2u);
    ASSERT_EQ(m.GetRequestQueue().size(), 1u);
    model.m_doc.OnSimulationReset();
    EXPECT_TRUE(m.GetWaitingQueue().empty());
    EXPECT_TRUE(m.GetRequestQueue().empty());
    EXPECT_EQ(m.InletList(0), CElementList{pA});
    EXPECT_EQ(m.InletList(1), CElementList{pB});
    EXPECT_FLOAT_EQ(pA->GetLocalX(), 0.65f);
    EXPECT_FLOAT_EQ(pB->GetLocalX(), 0.65f);
}

// Each load the merge accepts, on any inlet, is announced with the merge's job-request group to
// every job manager connected under "JobRequestConnect1"; a refused load is not.
TEST(CGLMergeConveyer, AnAcceptedLoadIsAnnouncedWithItsGroupToEveryJobManager)
{
    class CGroupJobManager : public CTestJobManager
    {
    public:
        void RequestJob(CJobInfo* pJob, bool bAtHead) override
        {
            m_Groups.push_back(pJob->m_strJobRequestGroup);
            CTestJobManager::RequestJob(pJob, bAtHead);
        }
        std::vector<std::string> m_Groups;
    };
    CMergeModel model;
    CGLMergeConveyer& m = *model.m_pMerge;
    m.SetJobRequestGrp("G3");
    auto* pFirst = model.Add(new CGroupJobManager);
    auto* pSecond = model.Add(new CGroupJobManager);
    for (CGroupJobManager* p : {pFirst, pSecond})
        AddNamedConnectionPair("JobRequestConnect1", &m, p);
    model.Offer(0, "A", 0.2f);
    model.Offer(0, "LONG", 1.4f, false); // longer than twice the room behind A
    model.Offer(1, "B", 0.2f);
    for (CGroupJobManager* p : {pFirst, pSecond})
    {
        EXPECT_EQ(p->m_Loads, (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(p->m_Groups, (std::vector<std::string>{"G3", "G3"}));
    }
}

// A model saved while a branch load waits out the merge delay on its merge point and main-inlet
// loads wait for their turn runs on, opened again, as the unsaved one does: the same loads move
// the same way in every sub-step.
TEST(MergeFiles, AMergeSavedMidMergeRunsOnAsTheUnsavedOne)
{
    CMergeModel model(3);
    CGLMergeConveyer& m = *model.m_pMerge;
    CGLConveyer* pOut = model.AddConveyer("OUT", 20.0f);
    m.m_pNextDevice = pOut;
    CConveyerModel::Link(&m, pOut);
    m.m_bMergeDelay = 1;
    m.m_fCycleTime = 1.0f;
    m.SetMergePriority(2);
    model.Place(0, "A", 0.45f, 0.2f);
    model.Place(0, "A2", 0.15f, 0.2f);
    model.Place(1, "B", 0.45f, 0.2f);
    model.Place(1, "B2", 0.15f, 0.2f);
    model.Place(2, "C", 0.4f, 0.3f);
    int nSteps = 0;
    for (; nSteps < 200 && !(m.m_fMergeDelayTimer > 0.3f); ++nSteps)
        model.Step();
    ASSERT_GT(m.m_fMergeDelayTimer, 0.3f);
    ASSERT_LT(m.m_fMergeDelayTimer, 1.0f);
    ASSERT_GE(m.GetWaitingQueue().size(), 2u);

    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(model.ReadBackRunning(again, strError)) << strError;
    auto* pBack = dynamic_cast<CGLMergeConveyer*>(again.FindElementByName("M"));
    ASSERT_NE(pBack, nullptr);
    EXPECT_FLOAT_EQ(pBack->m_fMergeDelayTimer, m.m_fMergeDelayTimer);
    auto state = [](CQoremuDoc& doc)
    {
        std::string str;
        for (const char* psz : {"A", "A2", "B", "B2", "C"})
        {
            CGLElement* p = doc.FindElementByName(psz);
            char sz[96];
            std::snprintf(sz, sizeof sz, "%s:%s@%.4f ", psz,
                          p && p->GetParentDevice() ? p->GetParentDevice()->m_strName.c_str() : "-",
                          p ? p->GetLocalX() : 0.0f);
            str += sz;
        }
        return str;
    };
    ASSERT_EQ(state(again), state(model.m_doc));
    again.StartSimulation();
    for (int i = 0; i < 200; ++i)
    {
        model.Step();
        again.SimulationStep();
        ASSERT_EQ(state(again), state(model.m_doc)) << "step " << i;
    }
    for (const char* psz : {"A", "A2", "B", "B2", "C"})
        EXPECT_EQ(model.m_doc.FindElementByName(psz)->GetParentDevice(), pOut) << psz;
    again.CloseDocument();
}

// A route from a feeder of either branch of a two-sided merge runs through the merge to its next
// conveyor over that branch's own length; one from the main feeder over the main length.
TEST(CGLMergeConveyer, ARouteFromEachInletsFeederCrossesItsOwnInletLength)
{
    CConveyerModel model;
    auto* pMerge = model.Add(new CGLMergeConveyer(0.0f, 0.0f, 0.0f, "M", 0, 3, &model.m_doc));
    pMerge->m_fMainLength = 1.5f;
    pMerge->m_fBranchLength = 1.25f;
    pMerge->m_fBranchLength2 = 0.75f;
    pMerge->UpdateGeometry();
    CGLConveyer* pMain = model.AddConveyer("MAIN");
    CGLConveyer* pBranch = model.AddConveyer("BRANCH");
    CGLConveyer* pSecond = model.AddConveyer("SECOND");
    CGLConveyer* pOut = model.AddConveyer("OUT");
    ASSERT_TRUE(ConnectElementsSimple(pMain, pMerge, 0, 0));
    ASSERT_TRUE(ConnectElementsSimple(pBranch, pMerge, 0, 1));
    ASSERT_TRUE(ConnectElementsSimple(pSecond, pMerge, 0, 2));
    ASSERT_TRUE(ConnectElementsSimple(pMerge, pOut, 0, 0));
    ASSERT_EQ(pMerge->IsInputOf(pSecond), 2);
    struct
    {
        CGLConveyer* pFrom;
        double dInlet;
    } const aCases[] = {{pMain, 1.5}, {pBranch, 1.25}, {pSecond, 0.75}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pFrom->GetName());
        CPathFinder finder;
        CRouteList route;
        double dDistance = -1.0;
        ASSERT_TRUE(finder.FindRoute(c.pFrom, pOut, false, dDistance, route));
        EXPECT_EQ(route, (CRouteList{c.pFrom, pMerge, pOut}));
        // From the feeder's middle to its end, over the inlet and the outlet (1), to the middle
        // of the next conveyor.
        EXPECT_NEAR(dDistance, 1.0 + c.dInlet + 1.0 + 1.0, 1e-6);
    }
}
