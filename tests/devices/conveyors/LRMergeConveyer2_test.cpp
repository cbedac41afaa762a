#include "../../support/LoadedObjects.h"
#include "../../support/ModelFixtures.h"
#include "../../support/NameLists.h"
#include "../../support/OpenedModel.h"
#include "../../support/TestEnvironment.h"
#include "ConveyerTestKit.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLLRMergeConveyer2.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "kernel/MessageParam.h"
#include "kernel/PathFinder.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A Y-shaped merge of the defaults (inlets and outlet 1 m, width 0.4) that hands its loads to a
// sink; MAIN feeds the main inlet, BRANCH (a kind-0 branch feeder) the branch inlet.
struct CLR2Model : CConveyerModel
{
    CLR2Model()
    {
        m_pMerge = Add(new CGLLRMergeConveyer2);
        m_pMerge->m_strName = "LR2";
        m_pMerge->SetDocument(&m_doc);
        m_pSink = Add(new CTestSink("SINK"));
        m_pMain = Add(new CTestSink("MAIN"));
        m_pBranch = Add(new CTestSink("BRANCH"));
        m_pMerge->m_pNextDevice = m_pSink;
        m_pMerge->AddFeeder(m_pBranch, 0, 1);
    }
    CTestLoad* From(CGLElement* pSender, const std::string& strName, float fLength = 0.2f)
    {
        CTestLoad* p = AddLoad(strName, fLength);
        p->m_pParentDevice = pSender;
        return p;
    }
    CGLLRMergeConveyer2* m_pMerge;
    CTestSink* m_pSink;
    CTestSink* m_pMain;
    CTestSink* m_pBranch;
};
// The text of a key in a section of the profile file, or "(absent)".
std::string ProfileText(const CTempProfile& profile, const char* pszSection, const char* pszKey)
{
    std::string strText;
    double dValue = 0.0;
    return ReadProfileValue(pszSection, profile.m_strPath, pszKey, strText, dValue) ? strText
                                                                                    : "(absent)";
}
} // namespace

TEST(CGLLRMergeConveyer2, YGeometryAndKinds)
{
    struct Case
    {
        float fAngle;
        float fClearance;
    };
    for (const Case& c : {Case{90.0f, -0.2f}, Case{45.0f, -0.28284f}})
    {
        CGLLRMergeConveyer2 merge;
        merge.SetBranchAngle2(c.fAngle);
        merge.UpdateGeometry();
        for (int k = 0; k < 2; ++k)
        {
            EXPECT_NEAR(merge.Clearance(k), c.fClearance, 1e-5f) << c.fAngle;
            EXPECT_NEAR(merge.StopPoint(k), 1.0f + c.fClearance, 1e-5f);
            EXPECT_NEAR(merge.SensorPoint(k), 0.8f + c.fClearance, 1e-5f);
        }
    }
    CGLLRMergeConveyer2 merge;
    EXPECT_EQ(merge.m_nKind, 28);
    EXPECT_EQ(merge.GetShapeKind(), 12);
    // The outlet's end and its frame: rotation order, tilt, heading (straight back), elevation.
    float x = 0, z = 0, y = 1, aTurn[4] = {1, 1, 1, 1};
    merge.GetOutletGeometry(&x, &z, &y, aTurn);
    EXPECT_FLOAT_EQ(x, -1.0f);
    EXPECT_FLOAT_EQ(y, 0.0f);
    EXPECT_FLOAT_EQ(aTurn[0], 0.0f);
    EXPECT_FLOAT_EQ(aTurn[1], 0.0f);
    EXPECT_FLOAT_EQ(aTurn[2], 180.0f);
    EXPECT_FLOAT_EQ(aTurn[3], 0.0f);
    // By kind, as the view's touch asks: the one outlet, and each inlet facing its own way; both
    // merges answer no other kind.
    {
        CGLLRMergeConveyer lr;
        lr.SetBranchAngle2(60.0f);
        struct Frame
        {
            CGLLRMergeConveyer* pMerge;
            bool bOutlet;
            int nKind;
            int nAnswer;
            float x, y, fHeading;
        };
        const double a = 60.0 * 3.14159265358979 / 180.0;
        for (const Frame& f :
             {Frame{&merge, true, 0, 1, -1.0f, 0.0f, 180.0f}, Frame{&merge, true, 1, 0, 0, 0, 0},
              Frame{&merge, false, 0, 1, 0.0f, -1.0f, 90.0f},
              Frame{&merge, false, 1, 1, 0.0f, 1.0f, -90.0f}, Frame{&merge, false, 2, 0, 0, 0, 0},
              Frame{&lr, true, 0, 1, static_cast<float>(-std::cos(a)),
                    static_cast<float>(std::sin(a)), -120.0f},
              Frame{&lr, true, 1, 0, 0, 0, 0}, Frame{&lr, false, 0, 1, -1.0f, 0.0f, 180.0f},
              Frame{&lr, false, 1, 1, 1.0f, 0.0f, 0.0f}, Frame{&lr, false, 2, 0, 0, 0, 0}})
        {
            SCOPED_TRACE(testing::Message()
                         << f.pMerge->GetShapeKind() << " " << f.bOutlet << " " << f.nKind);
            float fx = 9, fh = 9, fy = 9, afTurn[4] = {9, 9, 9, 9};
            const int n = f.bOutlet
                              ? f.pMerge->GetOutletGeometryOfKind(f.nKind, &fx, &fh, &fy, afTurn)
                              : f.pMerge->GetInletGeometryOfKind(f.nKind, &fx, &fh, &fy, afTurn);
            ASSERT_EQ(n, f.nAnswer);
            if (n == 0)
                continue;
            EXPECT_NEAR(fx, f.x, 1e-5f);
            EXPECT_NEAR(fy, f.y, 1e-5f);
            EXPECT_FLOAT_EQ(fh, 0.7f);
            EXPECT_FLOAT_EQ(afTurn[0], 0.0f);
            EXPECT_FLOAT_EQ(afTurn[2], f.fHeading);
        }
    }
    // The property Length is the branch inlet length; there is no ConveyerForm.
    CMessageParam value;
    value.SetFloat(1.75f);
    EXPECT_TRUE(SetClassPropertyValue(&merge, "Length", value));
    EXPECT_FLOAT_EQ(merge.GetBranchInletLength(), 1.75f);
    EXPECT_FALSE(GetClassPropertyValue(&merge, "ConveyerForm", value));
    // The element's Length, as a copy or a size command sets it: the outlet and the main inlet
    // each get half of it; the branch inlet keeps its length.
    merge.SetLength(3.0f);
    EXPECT_FLOAT_EQ(merge.GetLength(), 3.0f);
    EXPECT_FLOAT_EQ(merge.GetOutletLength(), 1.5f);
    EXPECT_FLOAT_EQ(merge.GetMainInletLength(), 1.5f);
    EXPECT_FLOAT_EQ(merge.GetBranchInletLength(), 1.75f);
    EXPECT_NEAR(merge.StopPoint(0), 1.5f - 0.2f, 1e-5f);
    // The length still ahead of a load that is not the main inlet's head, even on an empty main
    // inlet, is the whole Length.
    CTestLoad other("O", 0.4f);
    other.SetLocalX(1.0f);
    EXPECT_FLOAT_EQ(merge.GetDistanceToEnd(&other), 3.0f);
}

TEST(CGLLRMergeConveyer2, AnUnqueuedLoadIsHeldAtItsStopPoint)
{
    // A load placed past its sensor never queued: the Y merge holds it, the T merge lets it go.
    for (bool bY : {true, false})
    {
        CLR2Model model;
        CGLLRMergeConveyer* pMerge = model.m_pMerge;
        if (!bY)
        {
            pMerge = model.Add(new CGLLRMergeConveyer);
            pMerge->SetDocument(&model.m_doc);
            pMerge->m_pNextDevice = model.m_pSink;
        }
        CTestLoad* pA = model.AddLoad("A", 0.2f);
        pA->SetLocalX(0.65f);
        pA->m_pParentDevice = pMerge;
        pMerge->m_WorkList.push_back(pA);
        model.Step(60);
        if (bY)
        {
            EXPECT_NEAR(pA->GetLocalX(), 0.7f, 1e-5f);
        }
        else
        {
            EXPECT_TRUE(pMerge->m_WorkList.empty());
        }
    }
}

TEST(CGLLRMergeConveyer2, AnnouncedLoadsPassInTheOrderOfAnnouncement)
{
    // A is at its stop point; B is still on its way. Announced alone, A passes; announced after
    // B, A waits for B.
    for (bool bBFirst : {false, true})
    {
        CLR2Model model;
        CTestLoad* pA = model.AddLoad("A", 0.2f);
        CTestLoad* pB = model.AddLoad("B", 0.2f);
        pA->SetLocalX(0.65f);
        pA->m_pParentDevice = model.m_pMerge;
        model.m_pMerge->m_WorkList.push_back(pA);
        if (bBFirst)
            model.m_pMerge->AppendToWaitingQueue(pB);
        model.m_pMerge->AppendToWaitingQueue(pA);
        model.m_pMerge->AppendToWaitingQueue(pA); // once only
        EXPECT_EQ(model.m_pMerge->GetMergeQueue().size(), bBFirst ? 2u : 1u);
        model.Step(60);
        if (bBFirst)
        {
            EXPECT_NEAR(pA->GetLocalX(), 0.7f, 1e-5f);
        }
        else
        {
            EXPECT_TRUE(model.m_pMerge->m_WorkList.empty());
        }
    }
}

TEST(CGLLRMergeConveyer2, ControlModeGivesRoomInTurn)
{
    CLR2Model model;
    CGLLRMergeConveyer2& m = *model.m_pMerge;
    m.m_bControlMode = 1;
    m.m_nMaxLoadCount = 3;
    CTestLoad* pF = model.From(model.m_pMain, "F");
    CTestLoad* pS = model.From(model.m_pBranch, "S");
    EXPECT_GT(m.GetFreeRoom(model.m_pMain, pF), 0.0f);
    // The head's load stands still: the fourth unchanged query in a row hands the turn on.
    int nRefused = 0;
    while (m.GetFreeRoom(model.m_pBranch, pS) == 0.0f && nRefused < 10)
        ++nRefused;
    EXPECT_EQ(nRefused, 2);
    EXPECT_EQ(m.GetFreeRoom(model.m_pMain, pF), 0.0f);

    // Accepting a load drops its sender from the queue: the other asker's turn comes at once.
    m.m_Requests.Clear();
    EXPECT_GT(m.GetFreeRoom(model.m_pMain, pF), 0.0f);
    EXPECT_EQ(m.GetFreeRoom(model.m_pBranch, pS), 0.0f);
    EXPECT_EQ(m.AddBox(pF), 1);
    EXPECT_EQ(m.GetRequestQueue().size(), 1u);
    EXPECT_GT(m.GetFreeRoom(model.m_pBranch, pS), 0.0f);
    // A deleted asker leaves the queue as well.
    m.OnElementDeleted(model.m_pBranch);
    EXPECT_TRUE(m.GetRequestQueue().empty());
}

// A Y merge saved while the head asker's load stands reopens waiting for that same load: when the
// load then moves, the head keeps its turn and the stall count starts again.
TEST(CGLLRMergeConveyer2, SavedMidRunItWaitsForTheSamePriorityLoad)
{
    CLR2Model model;
    CGLLRMergeConveyer2& m = *model.m_pMerge;
    m.m_bControlMode = 1;
    m.m_nMaxLoadCount = 3;
    CTestLoad* pFirst = model.From(model.m_pMain, "FIRST");
    pFirst->SetLocalX(0.5f);
    CTestLoad* pSecond = model.From(model.m_pBranch, "SECOND");
    EXPECT_GT(m.GetFreeRoom(model.m_pMain, pFirst), 0.0f);
    EXPECT_EQ(m.GetFreeRoom(model.m_pBranch, pSecond), 0.0f);
    EXPECT_GT(m.GetFreeRoom(model.m_pMain, pFirst), 0.0f); // three still checks

    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(model.m_doc, again, strError)) << strError;
    auto* pBack = dynamic_cast<CGLLRMergeConveyer2*>(again.FindElementByName("LR2"));
    CGLElement* pMain = again.FindElementByName("MAIN");
    CGLElement* pLoad = again.FindElementByName("FIRST");
    ASSERT_NE(pBack, nullptr);
    ASSERT_NE(pLoad, nullptr);
    EXPECT_EQ(pBack->m_Requests.m_pPriorityLoad, pLoad);
    pLoad->SetLocalX(0.7f); // it moves on
    EXPECT_GT(pBack->GetFreeRoom(pMain, pLoad), 0.0f);
    EXPECT_EQ(pBack->GetRequestQueue().front(), pMain);
    EXPECT_EQ(pBack->m_Requests.m_nStallCounter, 0);

    // The run reset lets the load go: a model saved then carries no link to it.
    again.OnSimulationReset();
    CQoremuDoc third;
    ASSERT_TRUE(ReadBackModel(again, third, strError)) << strError;
    auto* pThird = dynamic_cast<CGLLRMergeConveyer2*>(third.FindElementByName("LR2"));
    ASSERT_NE(pThird, nullptr);
    EXPECT_EQ(pThird->m_Requests.m_pPriorityLoad, nullptr);
    third.CloseDocument();
    again.CloseDocument();
}

// The document's run reset empties the waiting queue and the request queue; the loads stay.
TEST(CGLLRMergeConveyer2, TheRunResetEmptiesBothQueues)
{
    CLR2Model model;
    CGLLRMergeConveyer2& m = *model.m_pMerge;
    m.m_bControlMode = 1;
    m.m_nMaxLoadCount = 3;
    ASSERT_EQ(m.AddBox(model.From(model.m_pMain, "A", 0.4f)), 1);
    ASSERT_GT(m.GetFreeRoom(model.m_pBranch, model.From(model.m_pBranch, "S")), 0.0f);
    m.AppendToWaitingQueue(m.m_WorkList.front());
    ASSERT_EQ(m.GetMergeQueue().size(), 1u);
    ASSERT_FALSE(m.GetRequestQueue().empty());
    model.m_doc.OnSimulationReset();
    EXPECT_TRUE(m.GetMergeQueue().empty());
    EXPECT_TRUE(m.GetRequestQueue().empty());
    EXPECT_EQ(m.m_WorkList.size(), 1u);
}

// Each load the Y merge accepts is announced once to the job managers connected under
// "JobRequestConnect1"; a refused load is not.
TEST(CGLLRMergeConveyer2, AnAcceptedLoadIsAnnouncedToItsJobManagers)
{
    CLR2Model model;
    CGLLRMergeConveyer2& m = *model.m_pMerge;
    m.SetJobRequestGrp("G7");
    auto* pFirst = model.Add(new CTestJobManager);
    auto* pSecond = model.Add(new CTestJobManager);
    for (CTestJobManager* p : {pFirst, pSecond})
        AddNamedConnectionPair("JobRequestConnect1", &m, p);
    EXPECT_EQ(m.AddBox(model.From(model.m_pMain, "A", 0.2f)), 1);
    EXPECT_EQ(m.AddBox(model.From(model.m_pMain, "B", 2.5f)), 0); // longer than the inlet
    EXPECT_EQ(m.AddBox(model.From(model.m_pBranch, "C", 0.2f)), 1);
    for (CTestJobManager* p : {pFirst, pSecond})
        EXPECT_EQ(p->m_Loads, (std::vector<std::string>{"A", "C"}));
}

TEST(CGLLRMergeConveyer2, OneAtATimeOutletLoadWaitsMidwayForRoom)
{
    CLR2Model model;
    CGLLRMergeConveyer2& m = *model.m_pMerge;
    m.m_bControlMode = 1;
    m.m_nMaxLoadCount = 0;
    CTestLoad* pA = model.AddLoad("A", 0.3f);
    pA->SetLocalX(0.1f);
    pA->m_pParentDevice = &m;
    m.m_ChildList.push_back(pA);
    model.m_pSink->m_fRoom = 0.3f; // not more than the load's length
    model.Step(40);
    EXPECT_NEAR(pA->GetLocalX(), 0.5f, 1e-5f);
    model.m_pSink->m_fRoom = 0.31f;
    model.Step(40);
    EXPECT_TRUE(m.m_ChildList.empty());
    EXPECT_EQ(model.m_pSink->m_Arrived.size(), 1u);
}

TEST(CGLLRMergeConveyer2, RecordsOfBothSchemas)
{
    CLR2Model model;
    CGLLRMergeConveyer2& m = *model.m_pMerge;
    m.SetBranchAngle2(45.0f);
    m.SetMergePriority(2);
    m.m_fMainInletLength = 1.5f;
    m.SetJobRequestGrp("GROUP");
    m.m_fDelayElapsed[1] = 0.25f;
    CArchive out;
    m.Serialize(out);
    CGLLRMergeConveyer2 back;
    CArchive in(out.GetBuffer());
    back.Serialize(in);
    LeaveLoadedToTest(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_FLOAT_EQ(back.GetBranchAngle2(), 45.0f);
    EXPECT_EQ(back.GetMergePriority(), 2);
    EXPECT_FLOAT_EQ(back.GetMainInletLength(), 1.5f);
    EXPECT_EQ(back.GetJobRequestGroup(), "GROUP");
    EXPECT_FLOAT_EQ(back.m_fDelayElapsed[1], 0.25f);
    EXPECT_NEAR(back.Clearance(0), -0.28284f, 1e-5f);
    ASSERT_EQ(back.m_BranchFeeders[0].size(), 1u);

    // A version below 5 and the old block: after the base record in the first schema, after
    // the merging conveyor's record in the second (the block's values have the last word).
    auto writeOldBlock = [](CFixtureWriter& w)
    {
        CArchive& ar = w.m_ar;
        ar << std::int32_t(4) << std::int32_t(0);                  // version, legs
        ar << std::int32_t(0) << std::int32_t(0);                  // no messages
        ar << std::int32_t(1) << 90.0f << std::int32_t(0) << 0.0f; // input rotations
        ar << 0.0f << 0.0f << -0.2f << -0.2f << std::int32_t(0);   // stops, sensors, reserved
        ar << std::int32_t(0) << 90.0f << 1.25f << 60.0f;          // rotation, L2, angle
        ar << std::int32_t(1) << 0.0f;                             // priority, freed length
        for (int i = 0; i < 4; ++i)
            w.EmptyList();
        ar << std::int32_t(2) << std::int32_t(3) << 0.0f << 0.0f;    // forms, delays
        ar << std::int32_t(1) << std::int32_t(3) << std::int32_t(1); // delay, capacity, control
        ar << 0.05f << std::int32_t(1);                              // gap, old format
        w.EmptyList();                                               // second-branch loads
        ar << 2.0f << 0.75f;                                         // L3, L1
        ar << std::int32_t(0) << std::int32_t(2) << 0.0;             // switch, requests
        w.EmptyList();
        ar << std::string("OLD");
    };
    for (const unsigned nSchema : {1u, 2u})
    {
        SCOPED_TRACE(nSchema);
        CFixtureWriter w;
        w.BeginObject("CGLLRMergeConveyer2", nSchema);
        if (nSchema == 1)
        {
            CGLElement plain;
            plain.m_fWidth = 0.4f;
            plain.Serialize(w.m_ar);
        }
        else
        {
            CGLMergeConveyer merge;
            merge.m_fWidth = 0.4f;
            merge.SetMergePriority(2);
            merge.m_fBranchLength = 3.0f;
            merge.SetJobRequestGrp("NEW");
            merge.Serialize(w.m_ar);
        }
        writeOldBlock(w);
        CArchive rd(w.Bytes());
        std::unique_ptr<CObject> pObject(rd.ReadObject(RUNTIME_CLASS(CGLLRMergeConveyer2)));
        LeaveLoadedToTest(rd, {pObject.get()});
        auto* pOld = dynamic_cast<CGLLRMergeConveyer2*>(pObject.get());
        ASSERT_NE(pOld, nullptr);
        EXPECT_EQ(pOld->GetInputRotation(), 1);
        EXPECT_EQ(pOld->GetMergePriority(), 1);
        EXPECT_FLOAT_EQ(pOld->GetBranchInletLength(), 1.25f);
        EXPECT_FLOAT_EQ(pOld->GetMainInletLength(), 0.75f);
        EXPECT_FLOAT_EQ(pOld->GetOutletLength(), 2.0f);
        EXPECT_FLOAT_EQ(pOld->GetBranchAngle2(), 60.0f);
        EXPECT_EQ(pOld->m_nForm3, 3);
        EXPECT_EQ(pOld->m_nMaxLoadCount, 3);
        EXPECT_FLOAT_EQ(pOld->m_fLoadGap, 0.05f);
        EXPECT_EQ(pOld->GetJobRequestGroup(), "OLD");
        EXPECT_NEAR(pOld->Clearance(1), -0.2f / std::sin(1.0471976f), 1e-5f);
        EXPECT_EQ(rd.GetBytesLeft(), 0u);
    }
}

TEST(LRMerge2Dimensions, KindsSevenToNineAreOutletMainAndBranchLengths)
{
    CGLLRMergeConveyer2 merge;
    merge.GetDimensionOffset2(1, 7, 2.5f);
    merge.GetDimensionOffset2(1, 8, 1.5f);
    merge.GetDimensionOffset2(1, 9, 1.25f);
    EXPECT_FLOAT_EQ(merge.m_fOutletLength, 2.5f);
    EXPECT_FLOAT_EQ(merge.m_fMainInletLength, 1.5f);
    EXPECT_FLOAT_EQ(merge.m_fBranchInletLength, 1.25f);
    EXPECT_FLOAT_EQ(merge.GetDimensionOffset2(0, 7, 0.0f), 2.5f);
    merge.GetDimensionOffset2(1, 7, 0.0f); // below the limit: clamped to the width
    EXPECT_FLOAT_EQ(merge.m_fOutletLength, merge.GetWidth());
    CGLLRMergeConveyer lr;
    lr.GetDimensionOffset2(1, 7, 1.5f);
    EXPECT_FLOAT_EQ(lr.m_fMainInletLength, 1.5f);
}

// Copied without its feeder, the merge's record lists no feeder; copied with it, the feeder.
TEST(CGLLRMergeConveyer2, ACopyWritesOnlyTheFeedersCopiedWithIt)
{
    CLR2Model model;
    CGLLRMergeConveyer2& m = *model.m_pMerge;
    const auto feedersWritten = [&m](const CElementList& copied)
    {
        m.UpdateChildList(copied);
        CArchive out;
        m.Serialize(out);
        m.DeleteChildList();
        CGLLRMergeConveyer2 back;
        CArchive in(out.GetBuffer());
        back.Serialize(in);
        LeaveLoadedToTest(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        return back.m_BranchFeeders[0].size();
    };
    EXPECT_EQ(feedersWritten({&m}), 0u);
    EXPECT_EQ(feedersWritten({&m, model.m_pBranch}), 1u);
    EXPECT_EQ(m.m_BranchFeeders[0].size(), 1u);
}

// The inlets' ports at 45 degrees, the popup (396, 4), the feeders' highlight and the route node
// over the three lengths.
TEST(CGLLRMergeConveyer2, PortsMenuHighlightAndRouteNode)
{
    CLR2Model model;
    CGLLRMergeConveyer2& m = *model.m_pMerge;
    m.SetBranchAngle2(45.0f);
    m.m_fMainInletLength = 2.0f;
    m.m_fBranchInletLength = 1.0f;
    m.m_fOutletLength = 0.5f;
    m.m_fHeight = 0.7f;
    struct
    {
        int k;
        float x, z, fTurn;
    } const aPorts[] = {{0, 1.41421f, -1.41421f, 45.0f}, {1, 0.70711f, 0.70711f, -45.0f}};
    for (const auto& c : aPorts)
    {
        float x = 0, y = 0, z = 0, fTurn = 0;
        ASSERT_TRUE(m.GetInputPort(c.k, x, y, z, fTurn));
        EXPECT_NEAR(x, c.x, 1e-4f) << c.k;
        EXPECT_FLOAT_EQ(y, 0.7f);
        EXPECT_NEAR(z, c.z, 1e-4f) << c.k;
        EXPECT_FLOAT_EQ(fTurn, c.fTurn) << c.k;
    }
    float x = 0, y = 0, z = 0, fTurn = 0;
    EXPECT_FALSE(m.GetInputPort(2, x, y, z, fTurn));

    CScopedMenuRecorder menus;
    m.ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetItemText(0),
              LoadElementMenu(396)->GetSubMenu(4)->GetItemText(0));
    EXPECT_TRUE(ShowsConnectionPopup(m, 130, 4)); // not the left/right merge's 433/0

    m.HighlightLinks(1);
    EXPECT_EQ(model.m_pBranch->GetHighlight(), 3);
    m.HighlightLinks(0);
    EXPECT_EQ(model.m_pBranch->GetHighlight(), 0);

    m.m_pPreviousDevice = model.m_pMain;
    CPathFinder finder;
    CPathFinderNodeList& list = finder.GetNodeList(&m);
    ASSERT_TRUE(m.CanRouteThrough(list));
    ASSERT_EQ(list.size(), 1u);
    double d = 0.0;
    EXPECT_TRUE(list[0]->FindNextLink(model.m_pSink, d));
    EXPECT_DOUBLE_EQ(d, 0.5);
    EXPECT_TRUE(list[0]->FindPreviousLink(model.m_pMain, d));
    EXPECT_DOUBLE_EQ(d, 2.0);
    EXPECT_TRUE(list[0]->FindPreviousLink(model.m_pBranch, d));
    EXPECT_DOUBLE_EQ(d, 1.0);
    m.m_pPreviousDevice = nullptr;
}

namespace
{
// The settings the fixture model's Y merge "Y1" was saved with.
void SetFixtureSettings(CGLLRMergeConveyer2& m)
{
    m.SetBranchAngle2(60.0f);
    m.SetMergePriority(2);
    m.m_fMainInletLength = 1.5f;
    m.m_fBranchInletLength = 1.25f;
    m.m_fOutletLength = 0.8f;
    m.SetJobRequestGrp("GROUP");
    m.m_bControlMode = 1;
    m.m_nMaxLoadCount = 3;
    m.m_fLoadGap = 0.05f;
    m.m_nForm2 = 1;
    m.m_nForm3 = 2;
    m.SetInputRotation(1);
    m.m_fInputRotationAngle = 45.0f;
    m.SetMainStopPosition(-0.1f);
    m.SetMainSensorPosition(-0.3f);
    m.SetBranchStopPosition(-0.05f);
    m.SetBranchSensorPosition(-0.25f);
    m.SetLegs(0);
    m.m_fDelayElapsed[0] = 0.125f;
    m.m_fDelayElapsed[1] = 0.25f;
    m.m_bMergeDelay = 1;
    m.m_fBranchFreedLength = 0.375f;
    m.UpdateGeometry();
}

void ExpectFixtureSettings(CGLLRMergeConveyer2& m)
{
    EXPECT_FLOAT_EQ(m.GetBranchAngle2(), 60.0f);
    EXPECT_EQ(m.GetMergePriority(), 2);
    EXPECT_FLOAT_EQ(m.GetMainInletLength(), 1.5f);
    EXPECT_FLOAT_EQ(m.GetBranchInletLength(), 1.25f);
    EXPECT_FLOAT_EQ(m.GetOutletLength(), 0.8f);
    EXPECT_EQ(m.GetJobRequestGroup(), "GROUP");
    EXPECT_EQ(m.m_bControlMode, 1);
    EXPECT_EQ(m.m_nMaxLoadCount, 3);
    EXPECT_FLOAT_EQ(m.m_fLoadGap, 0.05f);
    EXPECT_EQ(m.m_nForm2, 1);
    EXPECT_EQ(m.m_nForm3, 2);
    EXPECT_EQ(m.GetInputRotation(), 1);
    EXPECT_FLOAT_EQ(m.m_fInputRotationAngle, 45.0f);
    EXPECT_FLOAT_EQ(m.GetMainStopPosition(), -0.1f);
    EXPECT_FLOAT_EQ(m.GetMainSensorPosition(), -0.3f);
    EXPECT_FLOAT_EQ(m.GetBranchStopPosition(), -0.05f);
    EXPECT_FLOAT_EQ(m.GetBranchSensorPosition(), -0.25f);
    EXPECT_EQ(m.GetLegs(), 0);
    EXPECT_FLOAT_EQ(m.m_fDelayElapsed[0], 0.125f);
    EXPECT_FLOAT_EQ(m.m_fDelayElapsed[1], 0.25f);
    EXPECT_EQ(m.m_bMergeDelay, 1);
    EXPECT_FLOAT_EQ(m.m_fBranchFreedLength, 0.375f);
    EXPECT_FLOAT_EQ(m.GetPositionX(), 3.0f);
    EXPECT_FLOAT_EQ(m.GetPositionY(), 2.0f); // not moved by half the width
    ASSERT_EQ(m.m_BranchFeeders[0].size(), 1u);
    EXPECT_EQ(m.m_BranchFeeders[0][0]->GetName(), "FEED");
    ASSERT_NE(m.GetNextDevice(), nullptr);
    EXPECT_EQ(m.GetNextDevice()->GetName(), "OUT");
}
} // namespace

// The record is the merging conveyor's, read here by the merging conveyor itself with the Y
// merge's fields in its places, followed by the version 5 and the eleven items of the Y merge.
TEST(CGLLRMergeConveyer2, ItsRecordIsTheMergingConveyorsFollowedByItsElevenItems)
{
    CConveyerModel model;
    CGLLRMergeConveyer2& m = *model.Add(new CGLLRMergeConveyer2);
    m.SetDocument(&model.m_doc);
    SetFixtureSettings(m);
    CArchive out;
    m.Serialize(out);

    CGLMergeConveyer merge;
    CArchive in(out.GetBuffer());
    merge.Serialize(in);
    EXPECT_FLOAT_EQ(merge.m_fBranchLength, 1.25f); // the branch inlet
    EXPECT_FLOAT_EQ(merge.m_fBranchAngle, 60.0f);
    EXPECT_FLOAT_EQ(merge.m_fMainLength, 0.8f);   // the outlet
    EXPECT_FLOAT_EQ(merge.m_fOutletLength, 1.5f); // the main inlet
    EXPECT_FLOAT_EQ(merge.m_fSpacing, 0.375f);    // the freed branch length
    EXPECT_EQ(merge.GetMergePriority(), 2);
    EXPECT_EQ(merge.m_nForm2, 1);
    EXPECT_EQ(merge.m_nForm3, 2);
    EXPECT_EQ(merge.m_bMergeDelay, 1);
    EXPECT_EQ(merge.m_nCapacity, 3);
    EXPECT_EQ(merge.m_bControlMode, 1);
    EXPECT_FLOAT_EQ(merge.m_fGap, 0.05f);
    EXPECT_EQ(merge.GetInputRotation(), 1);
    EXPECT_FLOAT_EQ(merge.GetMainSensorPosition(), -0.3f);
    EXPECT_EQ(merge.GetLegs(), 0);
    EXPECT_EQ(merge.GetJobRequestGroup(), "GROUP");
    std::vector<std::string> points;
    merge.GetPLCPoints(points);
    EXPECT_EQ(points.size(), 2u); // a new merging conveyor's table

    std::int32_t nVersion = 0;
    in >> nVersion;
    EXPECT_EQ(nVersion, 5);
    float items[10] = {};
    for (float& f : items)
        in >> f;
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    // The elapsed delays, the branch inlet's clearance, stop and sensor offsets, the main
    // inlet's, and both inlet lengths.
    const float c = -0.2f / std::sin(60.0f * 3.14159265f / 180.0f);
    const float expected[10] = {0.125f, 0.25f,    c,        c - 0.05f, c - 0.25f,
                                c,      c - 0.1f, c - 0.3f, 1.5f,      1.25f};
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(items[i], expected[i], 1e-5f) << i;
}

// The Y merge keeps the merging conveyor's side and fourth colour: a new one has those of a new
// merging conveyor (side 1, one-sided, colour 0.9, 0.4, 0.4), and what its record gives is kept
// through a save and a reopen, with the test whether the side is 3.
TEST(CGLLRMergeConveyer2, TheSideAndFourthColourOfItsRecordAreKept)
{
    {
        CGLLRMergeConveyer2 fresh;
        EXPECT_EQ(fresh.GetRightLeft(), 1);
        EXPECT_EQ(fresh.IsBothSidesMerge(0), 0);
        CArchive out;
        fresh.Serialize(out);
        CGLMergeConveyer merge;
        CArchive in(out.GetBuffer());
        merge.Serialize(in);
        EXPECT_EQ(merge.GetRightLeft(), 1);
        EXPECT_EQ((std::vector<float>{merge.GetColor4R(), merge.GetColor4G(), merge.GetColor4B()}),
                  (std::vector<float>{0.9f, 0.4f, 0.4f}));
    }
    for (const int nSide : {2, 3})
    {
        SCOPED_TRACE(nSide);
        CLR2Model model;
        model.m_pMerge->m_nSide = nSide;
        const float afColor[3] = {0.25f, 0.5f, 0.75f};
        std::copy(std::begin(afColor), std::end(afColor), model.m_pMerge->m_afColor4);
        CQoremuDoc again;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(model.m_doc, again, strError)) << strError;
        auto* pBack = dynamic_cast<CGLLRMergeConveyer2*>(again.FindElementByName("LR2"));
        ASSERT_NE(pBack, nullptr);
        EXPECT_EQ(pBack->GetRightLeft(), nSide);
        EXPECT_EQ(pBack->IsBothSidesMerge(0), nSide == 3 ? 1 : 0);
        EXPECT_EQ(pBack->GetShapeKind(), 12) << "its kind code does not follow the side";
        EXPECT_TRUE(std::equal(std::begin(afColor), std::end(afColor), pBack->m_afColor4));
        again.CloseDocument();
    }
}

// A model saved while the Y merge wrote the left/right merge's record in place of the merging
// conveyor's opens with every setting; saved again, it reads back the same.
TEST(CGLLRMergeConveyer2, AModelSavedWithTheFormerRecordOpensAndSavesInTheNewOne)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(TestDataDir() + "/fuzz/model/lrmerge2-own-record.emu"));
    auto* pOld = dynamic_cast<CGLLRMergeConveyer2*>(doc.FindElementByName("Y1"));
    ASSERT_NE(pOld, nullptr);
    ExpectFixtureSettings(*pOld);
    EXPECT_NEAR(pOld->Clearance(0), -0.2f / std::sin(60.0f * 3.14159265f / 180.0f), 1e-5f);

    CArchive out;
    doc.WriteModel(out);
    CQoremuDoc again;
    CArchive in(out.GetBuffer());
    ASSERT_TRUE(again.ReadModel(in));
    auto* pNew = dynamic_cast<CGLLRMergeConveyer2*>(again.FindElementByName("Y1"));
    ASSERT_NE(pNew, nullptr);
    ExpectFixtureSettings(*pNew);
    again.CloseDocument();
    doc.CloseDocument();
}

// The merging conveyor's no-sensor-queueing switch, kept by the record: with it set a load that
// passes its sensor point does not queue and stays at its stop point.
TEST(CGLLRMergeConveyer2, TheNoSensorQueueingSwitchOfItsRecordKeepsLoadsFromQueueing)
{
    for (int bNoQueueing : {0, 1})
    {
        SCOPED_TRACE(bNoQueueing);
        CLR2Model model;
        CGLLRMergeConveyer2& m = *model.m_pMerge;
        {
            CGLLRMergeConveyer2 written;
            written.m_bNoSensorQueueing = bNoQueueing;
            CArchive out;
            written.Serialize(out);
            CArchive in(out.GetBuffer());
            m.Serialize(in);
            LeaveLoadedToTest(in);
        }
        m.m_pNextDevice = model.m_pSink;
        CTestLoad* pA = model.From(model.m_pMain, "A");
        ASSERT_GT(m.GetFreeRoom(model.m_pMain, pA), 0.0f);
        ASSERT_EQ(m.AddBox(pA), 1);
        model.Step(100);
        if (bNoQueueing)
        {
            EXPECT_NEAR(pA->GetLocalX() + 0.1f, m.StopPoint(0), 1e-4f);
        }
        else
        {
            EXPECT_EQ(model.m_pSink->m_Arrived.size(), 1u);
        }
    }
}

// Placed by their commands, the two left/right merges read the section they share each by its
// own key names: the Y merge its lengths by their ports, the left/right merge along its line. A
// Y merge on an empty section fills it with its own names only.
TEST(CGLLRMergeConveyer2, PlacedByItsCommandItReadsItsOwnTypeDefaultKeys)
{
    RegisterAllClasses();
    CTempProfile profile;
    std::ofstream(profile.m_strPath)
        << "[LR_MergeConveyer]\n"
           "StartLength=2.5\nEndLength=3.5\nBranchLength=4.5\n"
           "Output_Length=1.25\nInput_Length=1.5\nInput_Length2=1.75\n";
    struct Case
    {
        unsigned nCommand;
        float fOutlet, fMain, fBranch;
    };
    for (const Case& c : {Case{33204, 1.25f, 1.5f, 1.75f}, Case{33843, 4.5f, 2.5f, 3.5f}})
    {
        SCOPED_TRACE(c.nCommand);
        CQoremuDoc doc;
        ASSERT_TRUE(doc.OnCreationCommand(c.nCommand));
        doc.ExecutePlacement();
        ASSERT_EQ(doc.GetElementCount(), 1u);
        auto* pMerge = dynamic_cast<CGLLRMergeConveyer*>(doc.GetElements().front());
        ASSERT_NE(pMerge, nullptr);
        EXPECT_FLOAT_EQ(pMerge->GetOutletLength(), c.fOutlet);
        EXPECT_FLOAT_EQ(pMerge->GetMainInletLength(), c.fMain);
        EXPECT_FLOAT_EQ(pMerge->GetBranchInletLength(), c.fBranch);
        EXPECT_FLOAT_EQ(pMerge->m_fLength, c.fMain + c.fBranch);
        doc.CloseDocument();
    }

    std::ofstream(profile.m_strPath) << "[LR_MergeConveyer]\n";
    {
        CQoremuDoc doc;
        ASSERT_TRUE(doc.OnCreationCommand(33204));
        doc.ExecutePlacement();
        ASSERT_EQ(doc.GetElementCount(), 1u);
        auto* pMerge = dynamic_cast<CGLLRMergeConveyer2*>(doc.GetElements().front());
        ASSERT_NE(pMerge, nullptr);
        // As a new merging conveyor has them: the stored action-time and spacing values and its
        // third colour.
        EXPECT_FLOAT_EQ(pMerge->m_fRoomLength, 0.4f);
        EXPECT_FLOAT_EQ(pMerge->m_fBranchFreedLength, 0.4f);
        EXPECT_FLOAT_EQ(pMerge->m_fColor3R, 0.4f);
        EXPECT_FLOAT_EQ(pMerge->m_fColor3G, 0.9f);
        EXPECT_FLOAT_EQ(pMerge->m_fColor3B, 0.4f);
        doc.CloseDocument();
    }
    for (const char* psz : {"Output_Length=1.000000", "Input_Length=1.000000",
                            "Input_Length2=1.000000", "Width=0.400000", "Legs=TRUE"})
        EXPECT_NE(profile.Read().find(psz), std::string::npos) << psz;
    for (const char* psz : {"StartLength", "EndLength", "BranchLength"})
        EXPECT_EQ(ProfileText(profile, "LR_MergeConveyer", psz), "(absent)") << psz;
}

// A Y merge is made as a merging conveyor first: placed by its command it reads that conveyor's
// section (its main length is the outlet, its outlet length the main inlet), then sets its own
// size, speed, colours and points, and then reads the section it shares with the left/right merge.
// What that shared section lacks keeps the merging conveyor's value and is written there.
TEST(CGLLRMergeConveyer2, PlacedByItsCommandItReadsTheMergingConveyorsTypeDefaultsFirst)
{
    RegisterAllClasses();
    CTempProfile profile;
    std::ofstream(profile.m_strPath)
        << "[R_MergeConveyer]\n"
           "Speed=30\nStartLength=2.5\nEndLength=3.5\nWidth=0.9\nBranchLength=4.5\n"
           "Main_StopPosition=0.1\nBranchAngle=60\nMergePointRotation=TRUE\nForm_1=3\n"
           "Form_2=3\nForm_3=2\nArrow=FALSE\nLegs=FALSE\n"
           "[LR_MergeConveyer]\n"
           "Input_Length2=1.75\n";
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnCreationCommand(33204));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* pMerge = dynamic_cast<CGLLRMergeConveyer2*>(doc.GetElements().front());
    ASSERT_NE(pMerge, nullptr);
    EXPECT_FLOAT_EQ(pMerge->GetOutletLength(), 2.5f);
    EXPECT_FLOAT_EQ(pMerge->GetMainInletLength(), 3.5f);
    EXPECT_FLOAT_EQ(pMerge->GetBranchInletLength(), 1.75f); // the shared section's
    EXPECT_FLOAT_EQ(pMerge->m_fLength, 3.5f + 1.75f);
    EXPECT_FLOAT_EQ(pMerge->GetBranchAngle2(), 60.0f);
    EXPECT_EQ(pMerge->GetMergePointRotation(), 1);
    EXPECT_EQ(pMerge->GetForm2(), 2);
    EXPECT_EQ(pMerge->GetForm3(), 1);
    EXPECT_EQ(pMerge->GetShowMark1(), 0);
    EXPECT_EQ(pMerge->GetLegs(), 0);
    // Its own initial values replace the merging conveyor's size, speed, form and points.
    EXPECT_FLOAT_EQ(pMerge->m_fSpeed, 0.8f);
    EXPECT_FLOAT_EQ(pMerge->m_fWidth, 0.4f);
    EXPECT_EQ(pMerge->GetForm(), 0);
    EXPECT_FLOAT_EQ(pMerge->GetMainStopPosition(), 0.0f);
    doc.CloseDocument();
    EXPECT_EQ(ProfileText(profile, "LR_MergeConveyer", "Output_Length"), "2.500000");
    EXPECT_EQ(ProfileText(profile, "LR_MergeConveyer", "Input_Length"), "3.500000");
    EXPECT_EQ(ProfileText(profile, "LR_MergeConveyer", "BranchAngle"), "60.000000");
    EXPECT_EQ(ProfileText(profile, "LR_MergeConveyer", "Speed"), "48.000000");
    // Keys the merging conveyor's section lacked are written there from the values it had.
    EXPECT_EQ(ProfileText(profile, "R_MergeConveyer", "Height"), "0.700000");
    EXPECT_EQ(ProfileText(profile, "R_MergeConveyer", "Branch_StopPosition"), "0.000000");
    EXPECT_EQ(ProfileText(profile, "R_MergeConveyer", "Color_1_Red"), "204");
}

// The two left/right merges share their section: what one writes under a shared key, the other
// reads when it is made.
TEST(CGLLRMergeConveyer2, TheSharedSectionCarriesSharedKeysBetweenBothMerges)
{
    CTempProfile profile;
    {
        CGLLRMergeConveyer lr;
        lr.m_fSpeed = 1.0f;
        lr.SetMainStopPosition(0.3f);
        lr.SetBranchSensorPosition(-0.35f);
        lr.SetBranchAngle2(60.0f);
        lr.ExchangeProfileDefaults(1);
    }
    CGLLRMergeConveyer2 y;
    EXPECT_FLOAT_EQ(y.m_fSpeed, 1.0f);
    EXPECT_FLOAT_EQ(y.GetMainStopPosition(), 0.3f);
    EXPECT_FLOAT_EQ(y.GetBranchSensorPosition(), -0.35f);
    EXPECT_FLOAT_EQ(y.GetBranchAngle2(), 60.0f);
    EXPECT_NE(profile.Read().find("Speed=60.000000"), std::string::npos);

    y.SetMainSensorPosition(-0.5f);
    y.ExchangeProfileDefaults(1);
    CGLLRMergeConveyer lr;
    EXPECT_FLOAT_EQ(lr.GetMainSensorPosition(), -0.5f);
}

// The Y merge holds every load at its stop point that does not head the merge queue, so a load
// must not miss the queue at its sensor point. A 1.2 m pallet handed to either inlet of a merge
// of the defaults arrives with its front just on the sensor point (0.6): it joins the queue at
// once and passes, instead of waiting at its stop point for a turn that never comes.
TEST(CGLLRMergeConveyer2, ALoadArrivingWithItsFrontOnTheSensorPointPasses)
{
    for (int k : {0, 1})
    {
        SCOPED_TRACE(k);
        CLR2Model model;
        CGLLRMergeConveyer2& m = *model.m_pMerge;
        ASSERT_FLOAT_EQ(m.SensorPoint(k), 0.6f);
        CTestLoad* p = model.From(k == 0 ? model.m_pMain : model.m_pBranch, "PALLET", 1.2f);
        ASSERT_EQ(m.AddBox(p), 1);
        EXPECT_EQ(m.GetMergeQueue(), CElementList{p});
        model.Step(200);
        EXPECT_EQ(model.m_pSink->m_Arrived, CElementList{p});
    }
}

// A load that closes up behind one waiting at its stop point can come to rest with its front just
// on the sensor point (the gap and the load ahead fill the distance between the two points). It
// joins the merge queue there and passes in its turn instead of waiting at its stop point for
// ever; a table of sensor positions, lengths and places.
TEST(CGLLRMergeConveyer2, ALoadComingToRestOnTheSensorPointJoinsTheQueue)
{
    int nCases = 0;
    for (const SSensorRestCase& c : SensorRestCases())
    {
        SCOPED_TRACE(c.strTrace);
        CLR2Model model;
        CGLLRMergeConveyer2& m = *model.m_pMerge;
        m.SetMainSensorPosition(c.fSensor);
        m.UpdateGeometry();
        // The branch load heads the queue and waits out a merge delay on its merge point.
        m.m_bMergeDelay = 1;
        m.m_fCycleTime = 1.0f;
        CTestLoad* pB = model.From(m.m_pNextDevice, "B", 0.2f);
        pB->SetLocalX(1.0f);
        pB->m_pParentDevice = &m;
        pB->SetBit(MERGE_LOAD_MAY_PASS, true);
        m.m_WorkList2.push_back(pB);
        m.AppendToWaitingQueue(pB);
        CTestLoad* pA = model.From(&m, "A", c.fAheadLength);
        pA->SetLocalX(m.StopPoint(0) - c.fAheadLength / 2.0f);
        m.m_WorkList.push_back(pA);
        m.AppendToWaitingQueue(pA);
        CTestLoad* pA2 = model.From(&m, "A2", c.fLength);
        pA2->SetLocalX(c.fStart);
        m.m_WorkList.push_back(pA2);
        model.Step(400);
        ASSERT_EQ(model.m_pSink->m_Arrived, (CElementList{pB, pA, pA2}));
        ++nCases;
    }
    EXPECT_EQ(nCases, 96);
}

// Placed by its command with no type defaults, a Y merge has the settings every new one starts
// from: its sizes and speed, three 1 m segments at 90 degrees, its points, gap, kind numbers, one
// inlet beside the main one and no extra outlet.
TEST(CGLLRMergeConveyer2, APlacedYMergeStartsWithItsSettings)
{
    RegisterAllClasses();
    CTempProfile profile;
    CQoremuDoc doc;
    doc.SetFixedPlacePoint(true);
    ASSERT_TRUE(doc.OnCreationCommand(33204));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* pMerge = dynamic_cast<CGLLRMergeConveyer2*>(doc.GetElements().front());
    ASSERT_NE(pMerge, nullptr);
    CGLLRMergeConveyer2& m = *pMerge;
    const std::vector<std::pair<const char*, float>> values = {
        {"Width", m.m_fWidth},
        {"Height", m.m_fHeight},
        {"Length", m.m_fLength},
        {"Speed", m.m_fSpeed},
        {"cycle time", m.m_fCycleTime},
        {"outlet L3", m.GetOutletLength()},
        {"main inlet L1", m.GetMainInletLength()},
        {"branch inlet L2", m.GetBranchInletLength()},
        {"Angle", m.GetBranchAngle2()},
        {"merge-point turn", m.m_fMergePointRotationAngle},
        {"main stop", m.GetMainStopPosition()},
        {"branch stop", m.GetBranchStopPosition()},
        {"main sensor", m.GetMainSensorPosition()},
        {"branch sensor", m.GetBranchSensorPosition()},
        {"gap", m.m_fLoadGap},
        {"spacing", m.m_fBranchFreedLength},
        {"action time", m.m_fRoomLength},
    };
    const std::vector<float> want = {0.4f,  0.7f, 2.0f, 0.8f,  1.0f,  1.0f,  1.0f, 1.0f, 90.0f,
                                     90.0f, 0.0f, 0.0f, -0.2f, -0.2f, 0.03f, 0.4f, 0.4f};
    ASSERT_EQ(values.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(values[i].second, want[i], 1e-6f) << values[i].first;
    EXPECT_EQ(m.m_nForm, 0);
    EXPECT_EQ(m.GetLegs(), 1);
    EXPECT_EQ(m.GetMergePriority(), 0);
    EXPECT_EQ(m.m_nVersion, 5);
    EXPECT_EQ(m.m_nKind, 28);
    EXPECT_EQ(m.GetShapeKind(), 12);
    EXPECT_EQ(m.m_bNoSensorQueueing, 0);
    EXPECT_EQ(m.GetJobRequestGroup(), "");
    int nInlets = -1, nOutlets = -1;
    EXPECT_TRUE(m.GetConnectionCounts(&nInlets, &nOutlets));
    EXPECT_EQ(nInlets, 1);
    EXPECT_EQ(nOutlets, 0);
    for (const auto& [fR, fG, fB, fWantR, fWantG, fWantB] :
         {std::tuple{m.m_fColor1R, m.m_fColor1G, m.m_fColor1B, 0.8f, 0.6f, 0.3f},
          std::tuple{m.m_fColor2R, m.m_fColor2G, m.m_fColor2B, 0.4f, 0.4f, 0.9f}})
    {
        EXPECT_NEAR(fR, fWantR, 0.5f / 255.0f);
        EXPECT_NEAR(fG, fWantG, 0.5f / 255.0f);
        EXPECT_NEAR(fB, fWantB, 0.5f / 255.0f);
    }
    doc.CloseDocument();
}

// A Y merge saved while a load waits out the merge delay on its merge point, the other inlet's
// loads queued behind it and one holding its pass permission, runs on, opened again, as the
// unsaved one does: the same loads move the same way in every sub-step.
TEST(CGLLRMergeConveyer2, SavedMidMergeItRunsOnAsTheUnsavedOne)
{
    CLR2Model model;
    CGLLRMergeConveyer2& m = *model.m_pMerge;
    CGLConveyer* pOut = model.AddConveyer("OUT", 20.0f);
    m.m_pNextDevice = pOut;
    CConveyerModel::Link(&m, pOut);
    m.m_bMergeDelay = 1;
    m.m_fCycleTime = 1.0f;
    m.SetMergePriority(2);
    for (const auto& [pszName, k] :
         {std::pair{"A", 0}, std::pair{"B", 1}, std::pair{"A2", 0}, std::pair{"B2", 1}})
    {
        CTestLoad* p = model.From(k == 0 ? model.m_pMain : model.m_pBranch, pszName, 0.25f);
        ASSERT_EQ(m.AddBox(p), 1) << pszName;
        model.Step(8);
    }
    int nSteps = 0;
    for (; nSteps < 200 && !(m.m_fDelayElapsed[0] + m.m_fDelayElapsed[1] > 0.3f); ++nSteps)
        model.Step();
    ASSERT_GT(m.m_fDelayElapsed[0] + m.m_fDelayElapsed[1], 0.3f);
    ASSERT_GE(m.GetMergeQueue().size(), 2u);

    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(model.ReadBackRunning(again, strError)) << strError;
    auto state = [](CQoremuDoc& doc)
    {
        std::string str;
        for (const char* psz : {"A", "B", "A2", "B2"})
        {
            CGLElement* p = doc.FindElementByName(psz);
            char sz[96];
            std::snprintf(sz, sizeof sz, "%s:%s@%.4f/%d ", psz,
                          p && p->GetParentDevice() ? p->GetParentDevice()->m_strName.c_str() : "-",
                          p ? p->GetLocalX() : 0.0f, p ? p->HasBit(MERGE_LOAD_MAY_PASS) : 0);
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
    for (const char* psz : {"A", "B", "A2", "B2"})
        EXPECT_EQ(model.m_doc.FindElementByName(psz)->GetParentDevice(), pOut) << psz;
    again.CloseDocument();
}

// Both left/right merges keep their type defaults in one section: placed into a model without a
// profile file, a merge writes every key of its scheme in the file's order; the save-defaults
// command then writes its settings, and the next merge placed by its command starts with all of
// them.
TEST(CGLLRMergeConveyer2, SavedTypeDefaultsGiveTheNextPlacedMergeEverySetting)
{
    RegisterAllClasses();
    struct SCase
    {
        unsigned nCommand;
        std::vector<std::string> keys;
    };
    const std::vector<std::string> tail = {"R_StopPosition",
                                           "L_StopPosition",
                                           "R_SensorPosition",
                                           "L_SensorPosition",
                                           "BranchAngle",
                                           "MergePointRotation",
                                           "Color_1_Red",
                                           "Color_1_Green",
                                           "Color_1_Blue",
                                           "Color_2_Red",
                                           "Color_2_Green",
                                           "Color_2_Blue",
                                           "Form_1",
                                           "Form_2",
                                           "Form_3",
                                           "Arrow",
                                           "Legs"};
    auto keys = [&](std::vector<std::string> head)
    {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const SCase aCases[] = {
        {33843, keys({"Speed", "StartLength", "EndLength", "Height", "Width", "BranchLength"})},
        {33204,
         keys({"Speed", "Output_Length", "Input_Length", "Height", "Width", "Input_Length2"})}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.nCommand);
        CTempProfile profile; // no file yet
        CQoremuDoc doc;
        auto place = [&doc, &c]
        {
            EXPECT_TRUE(doc.OnCreationCommand(c.nCommand));
            doc.ExecutePlacement();
            return dynamic_cast<CGLLRMergeConveyer*>(doc.GetLastElement());
        };
        CGLLRMergeConveyer* pFirst = place();
        ASSERT_NE(pFirst, nullptr);
        FlushProfileCache();
        const std::string strFile = profile.Read();
        const std::size_t nSection = strFile.find("[LR_MergeConveyer]");
        ASSERT_NE(nSection, std::string::npos);
        std::size_t nAt = nSection;
        for (const std::string& strKey : c.keys)
        {
            const std::size_t nKey = strFile.find("\n" + strKey + "=", nSection);
            ASSERT_NE(nKey, std::string::npos) << strKey;
            EXPECT_GT(nKey, nAt) << strKey;
            nAt = nKey;
        }

        pFirst->m_fSpeed = 0.5f;
        pFirst->SetOutletLength(1.25f);
        pFirst->SetMainInletLength(1.5f);
        pFirst->SetBranchInletLength(1.75f);
        pFirst->m_fHeight = 0.9f;
        pFirst->m_fWidth = 0.6f;
        pFirst->SetMainStopPosition(-0.1f);
        pFirst->SetBranchStopPosition(-0.15f);
        pFirst->SetMainSensorPosition(-0.3f);
        pFirst->SetBranchSensorPosition(-0.35f);
        pFirst->SetBranchAngle2(60.0f);
        pFirst->SetMergePointRotation(1);
        pFirst->SetColor1(0.2f, 0.4f, 1.0f);
        pFirst->SetColor2(0.6f, 0.0f, 0.2f);
        pFirst->SetForm(3);
        pFirst->SetForm2(2);
        pFirst->SetForm3(1);
        pFirst->SetShowMark1(pFirst->GetShowMark1() == 0 ? 1 : 0);
        pFirst->SetLegs(0);
        doc.ClearSelection();
        doc.SelectElement(pFirst);
        EXPECT_TRUE(doc.OnCreationCommand(32769));
        FlushProfileCache();
        EXPECT_EQ(ProfileText(profile, "LR_MergeConveyer", "Speed"), "30.000000");
        EXPECT_EQ(ProfileText(profile, "LR_MergeConveyer", "Color_1_Green"), "102");
        EXPECT_EQ(ProfileText(profile, "LR_MergeConveyer", "Form_1"), "4");

        CGLLRMergeConveyer* pNext = place();
        ASSERT_NE(pNext, nullptr);
        ASSERT_NE(pNext, pFirst);
        EXPECT_FLOAT_EQ(pNext->m_fSpeed, 0.5f);
        EXPECT_FLOAT_EQ(pNext->GetOutletLength(), 1.25f);
        EXPECT_FLOAT_EQ(pNext->GetMainInletLength(), 1.5f);
        EXPECT_FLOAT_EQ(pNext->GetBranchInletLength(), 1.75f);
        EXPECT_FLOAT_EQ(pNext->m_fLength, 3.25f);
        EXPECT_FLOAT_EQ(pNext->m_fHeight, 0.9f);
        EXPECT_FLOAT_EQ(pNext->m_fWidth, 0.6f);
        EXPECT_FLOAT_EQ(pNext->GetMainStopPosition(), -0.1f);
        EXPECT_FLOAT_EQ(pNext->GetBranchStopPosition(), -0.15f);
        EXPECT_FLOAT_EQ(pNext->GetMainSensorPosition(), -0.3f);
        EXPECT_FLOAT_EQ(pNext->GetBranchSensorPosition(), -0.35f);
        EXPECT_FLOAT_EQ(pNext->GetBranchAngle2(), 60.0f);
        EXPECT_EQ(pNext->GetMergePointRotation(), 1);
        EXPECT_FLOAT_EQ(pNext->m_fColor1R, 0.2f);
        EXPECT_FLOAT_EQ(pNext->m_fColor1G, 0.4f);
        EXPECT_FLOAT_EQ(pNext->m_fColor1B, 1.0f);
        EXPECT_FLOAT_EQ(pNext->m_fColor2R, 0.6f);
        EXPECT_FLOAT_EQ(pNext->m_fColor2G, 0.0f);
        EXPECT_FLOAT_EQ(pNext->m_fColor2B, 0.2f);
        EXPECT_EQ(pNext->GetForm(), 3);
        EXPECT_EQ(pNext->GetForm2(), 2);
        EXPECT_EQ(pNext->GetForm3(), 1);
        EXPECT_EQ(pNext->GetShowMark1(), pFirst->GetShowMark1());
        EXPECT_EQ(pNext->GetLegs(), 0);
        doc.CloseDocument();
    }
}

// The names both left/right merges answer to: the element's own list without its third colour,
// then the merge's rows in their order and kinds (the Y merge without ConveyerForm). Their Length
// (the outlet; the Y merge's branch inlet) takes the place of the element's own Length, as a row
// of a name the list holds already does. Each row reaches its own field.
TEST(CGLLRMergeConveyer2, BothMergesListTheirNamedValuesInTheirOrder)
{
    CGLElement plain;
    std::vector<std::string> base;
    for (CGLElementParamProperty* p : GetClassProperties(&plain))
        if (p->GetName().rfind("Color3", 0) != 0)
            base.push_back(p->GetName());
    const std::vector<std::string> rows = {"bool Legs",
                                           "bool Arrow",
                                           "speed Speed",
                                           "float Angle",
                                           "bool InputRotation",
                                           "bool BranchInputRotation",
                                           "int MergePriority",
                                           "float MergeMainStopPointPosition",
                                           "float MergeBranchStopPointPosition",
                                           "float MergeMainSensorPointPosition",
                                           "float MergeBranchSensorPointPosition",
                                           "bool MergePointRotation",
                                           "bool LogChildElementCount"};
    CGLLRMergeConveyer lr;
    CGLLRMergeConveyer2 y;
    for (CGLLRMergeConveyer* pMerge : {&lr, static_cast<CGLLRMergeConveyer*>(&y)})
    {
        SCOPED_TRACE(pMerge->GetRuntimeClass()->m_lpszClassName);
        std::vector<std::string> names, own;
        for (CGLElementParamProperty* p : GetClassProperties(pMerge))
        {
            if (names.size() < base.size())
                names.push_back(p->GetName());
            else
                own.push_back(std::string(PropertyKindName(p)) + " " + p->GetName());
        }
        EXPECT_EQ(names, base);
        CGLElementParamProperty* pLength = FindPropertyByName(pMerge, "Length");
        ASSERT_NE(pLength, nullptr);
        EXPECT_STREQ(PropertyKindName(pLength), "float");
        std::vector<std::string> want = rows;
        if (pMerge == &lr)
            want.insert(want.begin(), "int ConveyerForm");
        EXPECT_EQ(own, want);

        // Each number set by name lands in its own field (Angle within the outlet's range).
        for (const auto& [pszName, fValue] : {std::pair{"Length", 1.25f}, std::pair{"Angle", 75.0f},
                                              std::pair{"MergeMainStopPointPosition", -0.11f},
                                              std::pair{"MergeBranchStopPointPosition", -0.12f},
                                              std::pair{"MergeMainSensorPointPosition", -0.13f},
                                              std::pair{"MergeBranchSensorPointPosition", -0.14f}})
        {
            CMessageParam value;
            value.SetFloat(fValue);
            EXPECT_TRUE(SetClassPropertyValue(pMerge, pszName, value)) << pszName;
        }
        EXPECT_FLOAT_EQ(pMerge == &lr ? pMerge->GetOutletLength() : pMerge->GetBranchInletLength(),
                        1.25f);
        EXPECT_FLOAT_EQ(pMerge->GetBranchAngle2(), 75.0f);
        EXPECT_FLOAT_EQ(pMerge->GetMainStopPosition(), -0.11f);
        EXPECT_FLOAT_EQ(pMerge->GetBranchStopPosition(), -0.12f);
        EXPECT_FLOAT_EQ(pMerge->GetMainSensorPosition(), -0.13f);
        EXPECT_FLOAT_EQ(pMerge->GetBranchSensorPosition(), -0.14f);
    }
}
