#include "ConveyerTestKit.h"
#include "CurveTestKit.h"
#include "devices/conveyors/GLShootConveyer.h"
#include "devices/loads/Box.h"

#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace
{
CGLShootConveyer* AddChute(CConveyerModel& model, const std::string& strName = "A1")
{
    return model.Add(new CGLShootConveyer(0.0f, 0.0f, 0.0f, strName, 0, &model.m_doc));
}

void Fill(CConveyerModel& model, CGLShootConveyer* pChute, int n)
{
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(pChute->AddBox(model.AddLoad("L" + std::to_string(i))));
}
} // namespace

TEST(CGLShootConveyer, CapacityRefusesAtTheLimitAndTheRoomFollowsTheCount)
{
    CConveyerModel model;
    CGLShootConveyer* pChute = AddChute(model);
    CTestLoad* pLoad = model.AddLoad("X");
    EXPECT_FLOAT_EQ(pChute->GetFreeRoom(nullptr, pLoad), 2.0f);
    Fill(model, pChute, 9);
    EXPECT_FLOAT_EQ(pChute->GetFreeRoom(nullptr, pLoad), 0.5f);
    ASSERT_TRUE(pChute->AddBox(pLoad));
    CTestLoad* pMore = model.AddLoad("Y");
    EXPECT_EQ(pChute->AddBox(pMore), 0);
    EXPECT_FLOAT_EQ(pChute->GetFreeRoom(nullptr, pMore), 0.0f);
    EXPECT_EQ(pChute->IsFull(), 1);
    // A capacity lowered below the count still refuses.
    pChute->SetCapacity(5);
    EXPECT_EQ(pChute->AddBox(pMore), 0);
    EXPECT_EQ(pChute->GetRoomCount(1), -5);
}

TEST(CGLShootConveyer, LoadsRunToTheOutletAndQueueATenthOfTheirLengthApart)
{
    CConveyerModel model;
    CGLShootConveyer* pChute = AddChute(model);
    Fill(model, pChute, 1);
    const double dStart = pChute->GetTravel();
    model.Step(45); // 2.25 s
    EXPECT_NEAR(pChute->GetWorkList().front()->GetLocalX(), 1.8f, 1e-4f);
    // Without a next element every step of the head counts as travel, resting at the end too.
    const double dTravel = pChute->GetTravel();
    EXPECT_NEAR(dTravel - dStart, 45 * 0.05 * 0.8, 1e-4);
    model.Step(20);
    EXPECT_NEAR(pChute->GetWorkList().front()->GetLocalX(), 1.8f, 1e-4f);
    EXPECT_NEAR(pChute->GetTravel() - dTravel, 20 * 0.05 * 0.8, 1e-4);
    Fill(model, pChute, 1);
    model.Step(60);
    CGLElement* pA = pChute->GetWorkList()[0];
    CGLElement* pB = pChute->GetWorkList()[1];
    EXPECT_NEAR((pA->GetLocalX() - 0.2f) - (pB->GetLocalX() + 0.2f), 0.04f, 1e-4f);
    EXPECT_GT(pChute->GetTravel(), dTravel);
}

TEST(CGLShootConveyer, EveryAcceptedLoadPostsOneJobRequest)
{
    CConveyerModel model;
    CGLShootConveyer* pChute = AddChute(model);
    auto* pManager = model.Add(new CTestJobManager);
    AddNamedConnectionPair("JobRequestConnect1", pChute, pManager);
    Fill(model, pChute, 2);
    pChute->SetCapacity(2);
    EXPECT_EQ(pChute->AddBox(model.AddLoad("REFUSED")), 0);
    EXPECT_EQ(pManager->m_Loads, (std::vector<std::string>{"L0", "L1"}));
}

// An accepted load is traced, stands at the inlet on the chute's floor, flat and loose on the
// chute, and is asked for under the chute's name, job group and the load's batch.
TEST(CGLShootConveyer, AnArrivingLoadIsTracedPlacedAtTheInletAndAskedFor)
{
    const bool bWas = CGLConveyer::s_bTraceTexts;
    CGLConveyer::s_bTraceTexts = true;
    CConveyerModelOf<CTraceKeepingDoc> model;
    auto* pChute = model.Add(new CGLShootConveyer(0.0f, 0.0f, 0.0f, "A1", 0, &model.m_doc));
    pChute->SetFloorField(2);
    pChute->SetJobRequestGrp("G7");
    auto* pManager = model.Add(new CTestJobManager);
    AddNamedConnectionPair("JobRequestConnect1", pChute, pManager);
    auto* pLoad = model.Add(new CGLBox);
    pLoad->m_strName = "L1";
    pLoad->m_strBarCode = "BC_L1";
    pLoad->SetLocalPosition(1.5f, 0.0f, 0.3f);
    pLoad->SetLocalRotationY(30.0f);
    pLoad->SetBatchID("B9");
    pLoad->SetPlacedDevice(1);
    model.m_doc.m_Lines.clear();
    const int nAccepted = pChute->AddBox(pLoad);
    CGLConveyer::s_bTraceTexts = bWas;
    ASSERT_EQ(nAccepted, 1);

    ASSERT_EQ(model.m_doc.m_Lines.size(), 1u);
    EXPECT_EQ(model.m_doc.m_Lines[0].strText, "L1 arrived at here. Barcode is BC_L1.");
    EXPECT_EQ(model.m_doc.m_Lines[0].nSeverity, 0);
    EXPECT_EQ(model.m_doc.m_Lines[0].nKind, 1);
    EXPECT_EQ(pLoad->GetLocalX(), 0.0f);
    EXPECT_EQ(pLoad->GetLocalY(), 0.0f);
    EXPECT_EQ(pLoad->m_fRotationY, 0.0f);
    EXPECT_EQ(pLoad->GetParentDevice(), pChute);
    EXPECT_EQ(pLoad->IsPlacedDevice(), 0);
    EXPECT_EQ(pLoad->GetFloorField(), 2);
    EXPECT_EQ(pChute->GetWorkList().back(), pLoad);
    EXPECT_EQ(pManager->m_Requesters, std::vector<std::string>{"A1"});
    EXPECT_EQ(pManager->m_Loads, std::vector<std::string>{"L1"});
    EXPECT_EQ(pManager->m_Batches, std::vector<std::string>{"B9"});
    EXPECT_EQ(pManager->m_Groups, std::vector<std::string>{"G7"});
}

// A subscriber to the chute's condition hears of it when a load arrives and from the chute's
// steps, the first time and then only when the result changes.
TEST(CGLShootConveyer, ConditionReportsComeWithArrivalsAndStepsOnlyWhenTheResultChanges)
{
    CConveyerModel model;
    CGLShootConveyer* pChute = AddChute(model);
    auto* pPartner = model.Add(new CTestPartner("PARTNER"));
    pChute->AddNeighbour("PARTNER", pPartner);
    auto* pSubscribe = new CMessage;
    pSubscribe->SetCommand("SetReportEvent");
    pSubscribe->SetOriginName("PARTNER");
    pSubscribe->SetEventName("ConditionChange");
    pSubscribe->AddIntReportCondition("ChildCount", ">=", 2);
    pSubscribe->SetVariableParam("ChildCount");
    pChute->ExecuteCommand(pSubscribe);

    Fill(model, pChute, 2);
    model.Step(10);
    CGLElement* pHead = pChute->GetWorkList().front();
    model.m_doc.RemoveElement(pHead, 1);
    EXPECT_EQ(pPartner->m_Received.size(), 2u) << "a deleted load is no report of its own";
    model.Step(10);
    struct
    {
        int nCount;
        bool bValue;
    } const aExpected[] = {{1, false}, {2, true}, {1, false}};
    ASSERT_EQ(pPartner->m_Received.size(), std::size(aExpected));
    for (std::size_t i = 0; i < std::size(aExpected); ++i)
    {
        SCOPED_TRACE(i);
        const CMessage* p = pPartner->m_Received[i];
        EXPECT_EQ(p->GetEventName(), "ConditionChange");
        EXPECT_EQ(p->GetIntParam("ChildCount"), aExpected[i].nCount);
        EXPECT_EQ(p->GetBoolParam("ConditionValue") != 0, aExpected[i].bValue);
    }
}

TEST(CGLShootConveyer, HeadIsHandedOverOnlyWhenTheNextRoomExceedsHalfItsLength)
{
    struct Case
    {
        float fRoom;
        bool bHanded;
    };
    for (const Case& c : {Case{0.1f, false}, Case{0.3f, true}})
    {
        CConveyerModel model;
        CGLShootConveyer* pChute = AddChute(model);
        auto* pSink = model.Add(new CTestSink("SINK", c.fRoom));
        CConveyerModel::Link(pChute, pSink);
        Fill(model, pChute, 1);
        CGLElement* pLoad = pChute->GetWorkList().front();
        model.Step(100);
        EXPECT_EQ(pSink->m_Arrived.size(), c.bHanded ? 1u : 0u) << c.fRoom;
        if (!c.bHanded) // its front margin stops at the room beyond the outlet
            EXPECT_NEAR(pLoad->GetLocalX() + 0.2f + 0.04f, 2.1f, 1e-4f);
        else
        {
            EXPECT_GT(pSink->m_ArrivedX[0], 2.0f - 0.001f);
        }
    }
}

TEST(CGLShootConveyer, BlockedHandOverGathersLoadsAndTheCountIsRecorded)
{
    CConveyerModel model;
    CGLShootConveyer* pChute = AddChute(model);
    auto* pSink = model.Add(new CTestSink("SINK", 1.0f));
    CConveyerModel::Link(pChute, pSink);
    pChute->SetHandOverBlocked(1);
    Fill(model, pChute, 3);
    model.Step(200);
    EXPECT_TRUE(pSink->m_Arrived.empty());
    EXPECT_EQ(pChute->GetWorkList().size(), 3u);
    // Nothing is written unless the chute logs its count; then each recording step carries it.
    model.m_doc.SetRecord(1, 0.05f);
    model.Step();
    EXPECT_EQ(model.m_doc.GetRecordLine().find("A1_BOX_COUNT"), std::string::npos);
    pChute->SetLogChildElementCount(1);
    model.Step();
    EXPECT_NE(model.m_doc.GetRecordLine().find("A1_BOX_COUNT,3"), std::string::npos)
        << model.m_doc.GetRecordLine();
    model.m_doc.SetRecord(0, 0.05f);
    pChute->SetHandOverBlocked(0);
    model.Step(200);
    EXPECT_EQ(pSink->m_Arrived.size(), 3u);
}

TEST(CGLShootConveyer, PackingPutsTheHeadAtTheOutletAndEachFollowerATenthBehind)
{
    CConveyerModel model;
    CGLShootConveyer* pChute = AddChute(model);
    Fill(model, pChute, 2);
    pChute->PackLoads();
    EXPECT_FLOAT_EQ(pChute->GetWorkList()[0]->GetLocalX(), 1.8f);
    EXPECT_FLOAT_EQ(pChute->GetWorkList()[1]->GetLocalX(), 1.8f - 0.2f - 0.04f - 0.2f);
    EXPECT_EQ(pChute->DecrementBoxCount(), 0);
}

TEST(CGLShootConveyer, RecordsReadAtEveryVersion)
{
    CGLShootConveyer chute;
    chute.SetCapacity(7);
    chute.IncrementBoxCount();
    chute.IncrementBoxCount();
    const std::vector<std::uint8_t> aBytes = StoreRecord(chute);
    CGLShootConveyer copy;
    EXPECT_EQ(LoadRecord(copy, aBytes), 0u);
    EXPECT_EQ(copy.GetCapacity(), 7);
    EXPECT_EQ(copy.GetBoxCount(), 2);
    EXPECT_EQ(StoreRecord(copy), aBytes);

    struct Case
    {
        int nVersion;
        std::vector<std::int32_t> words; // after the version word
        int nBoxCount;
    };
    for (const Case& c :
         {Case{1, {6}, 0}, Case{2, {6, 99}, 0}, Case{3, {6, 99, 4}, 4}, Case{4, {6, 4}, 4}})
    {
        CArchive ar;
        CGLConveyer plain;
        plain.Serialize(ar);
        ar << static_cast<std::int32_t>(c.nVersion);
        for (std::int32_t n : c.words)
            ar << n;
        CGLShootConveyer old;
        EXPECT_EQ(LoadRecord(old, ar.GetBuffer()), 0u) << c.nVersion;
        EXPECT_EQ(old.GetCapacity(), 6) << c.nVersion;
        EXPECT_EQ(old.GetBoxCount(), c.nBoxCount) << c.nVersion;
    }
    CArchive newer;
    CGLConveyer plain;
    plain.Serialize(newer);
    newer << static_cast<std::int32_t>(5) << static_cast<std::int32_t>(6);
    CGLShootConveyer refused;
    EXPECT_THROW(LoadRecord(refused, newer.GetBuffer()), CArchiveException);
}

TEST(CGLShootConveyer, PortsPointSidewaysAndTheLayoutSetsTheInputRotation)
{
    CConveyerModel model;
    CGLShootConveyer* pChute = AddChute(model);
    pChute->SetOutputElevationAngle(5.0f);
    float x = 0, h = 0, z = 0, aTurn[4] = {-1, -1, -1, -1};
    ASSERT_EQ(pChute->GetOutletGeometry(&x, &h, &z, aTurn), 1);
    EXPECT_EQ(std::vector<float>({x, h, z, aTurn[0], aTurn[1], aTurn[2], aTurn[3]}),
              std::vector<float>({1.0f, pChute->GetHeight(), 0.0f, 0.0f, 0.0f, 90.0f, 5.0f}));
    ASSERT_EQ(pChute->GetInletGeometry(&x, &h, &z, aTurn), 1);
    EXPECT_EQ(std::vector<float>({x, aTurn[2], aTurn[3]}),
              std::vector<float>({-1.0f, -90.0f, 0.0f}));

    // The layout asks every element it placed to take up its settings: the chute's
    // InputRotation picks the angle its arriving loads turn by (an unknown value leaves it).
    pChute->SetInputRotationAngle(33.0f);
    CGLElement& placed = *pChute;
    for (auto [nRotation, fExpected] : {std::pair{1, -90.0f}, {2, 90.0f}, {3, 90.0f}, {0, 0.0f}})
    {
        pChute->SetInputRotation(nRotation);
        EXPECT_EQ(placed.InitializeDeviceLink(), 1);
        EXPECT_FLOAT_EQ(pChute->GetInputRotationAngle(), fExpected) << nRotation;
    }
    pChute->SetInputRotation(1);
    placed.InitializeDeviceLink();
    CTestLoad* pLoad = model.AddLoad("TURNED");
    pLoad->SetLocalRotationZ(30.0f);
    ASSERT_TRUE(pChute->AddBox(pLoad));
    EXPECT_FLOAT_EQ(pLoad->GetLocalRotationZ(), -60.0f);
}

// By name the chute offers its speed, legs, arrow and visibility, but neither a third colour nor
// its capacity, box counter or hand-over block: those follow the storage crane that feeds it.
TEST(CGLShootConveyer, NamedSettingsLeaveTheCapacityToItsCrane)
{
    CGLShootConveyer chute;
    CPropertyList list;
    chute.AddClassProperties(list);
    for (const char* psz : {"Speed", "Legs", "Arrow", "Visible"})
        EXPECT_GE(list.Find(psz), 0) << psz;
    for (const char* psz : {"Color3R", "Color3G", "Color3B", "Capacity", "BoxCount"})
        EXPECT_EQ(list.Find(psz), -1) << psz;
    EXPECT_TRUE(SetFloatProperty(&chute, "Speed", 1.5f));
    EXPECT_FLOAT_EQ(chute.GetSpeed(), 1.5f);
    EXPECT_EQ(chute.GetCapacity(), 10);
}

// A load turns once as it passes the stop point, and only when TurningPointRotation is above 0;
// resting at the outlet afterwards it is not turned again.
TEST(CGLShootConveyer, ALoadPassingTheStopPointTurnsOnceWhenTurningIsOn)
{
    for (auto [nTurning, fExpected] : {std::pair{1, 90.0f}, {0, 0.0f}})
    {
        CConveyerModel model;
        CGLShootConveyer* pChute = AddChute(model);
        pChute->m_bStopPoint = 1;
        pChute->m_fStopPosition = 1.0f;
        pChute->m_fStopRotationAngle = 90.0f;
        pChute->SetStopPointParam(nTurning);
        Fill(model, pChute, 1);
        CGLElement* pLoad = pChute->GetWorkList().front();
        model.Step(100);
        EXPECT_NEAR(pLoad->GetLocalX(), 1.8f, 1e-4f);
        EXPECT_FLOAT_EQ(pLoad->GetLocalRotationZ(), fExpected) << nTurning;
    }
}

// A deleted load leaves the chute; only the last one's length counts as travel.
TEST(CGLShootConveyer, ADeletedLastLoadAddsItsLengthToTheTravel)
{
    CConveyerModel model;
    CGLShootConveyer* pChute = AddChute(model);
    Fill(model, pChute, 3);
    CGLElement* pHead = pChute->GetWorkList().front();
    CGLElement* pLast = pChute->GetWorkList().back();
    const double dStart = pChute->GetTravel();
    model.m_doc.RemoveElement(pHead, 1);
    EXPECT_EQ(pChute->GetWorkList().size(), 2u);
    EXPECT_EQ(pChute->GetTravel(), dStart);
    model.m_doc.RemoveElement(pLast, 1);
    EXPECT_EQ(pChute->GetWorkList().size(), 1u);
    EXPECT_NEAR(pChute->GetTravel() - dStart, 0.4, 1e-6);
}

// An arriving load turns by the input rotation: the chute keeps its turn within -180..180, at
// the inlet and at the stop point alike; a straight conveyor adds the angle as it is.
TEST(CGLShootConveyer, TheChuteKeepsItsTurnsWithinAHalfCircleWhereAConveyorDoesNot)
{
    CConveyerModel model;
    CGLShootConveyer* pChute = AddChute(model);
    pChute->SetInputRotation(2);
    pChute->InitializeDeviceLink(); // 90
    pChute->m_bStopPoint = 1;
    pChute->m_fStopPosition = 1.0f;
    pChute->m_fStopRotationAngle = -150.0f;
    pChute->SetStopPointParam(1);
    CTestLoad* pLoad = model.AddLoad("C");
    pLoad->SetLocalRotationZ(170.0f);
    ASSERT_TRUE(pChute->AddBox(pLoad));
    EXPECT_FLOAT_EQ(pLoad->GetLocalRotationZ(), -100.0f);
    model.Step(100); // past the stop point: -100 - 150
    EXPECT_FLOAT_EQ(pLoad->GetLocalRotationZ(), 110.0f);

    CGLConveyer* pConveyer = model.AddConveyer("PLAIN");
    pConveyer->SetInputRotation(1);
    pConveyer->SetInputRotationAngle(90.0f);
    CTestLoad* pOther = model.AddLoad("P");
    pOther->SetLocalRotationZ(170.0f);
    ASSERT_TRUE(pConveyer->AddBox(pOther));
    EXPECT_FLOAT_EQ(pOther->GetLocalRotationZ(), 260.0f);
}

// The head leaves level once it stands at the outlet. In the step it leaves, the loads behind
// do not move, not even one with room ahead of it; in the step before they still moved.
TEST(CGLShootConveyer, TheLoadsBehindWaitInTheStepTheHeadIsHandedOn)
{
    CConveyerModel model;
    CGLShootConveyer* pChute = AddChute(model);
    auto* pSink = model.Add(new CTestSink("SINK", 1.0f));
    CConveyerModel::Link(pChute, pSink);
    Fill(model, pChute, 3);
    pChute->PackLoads();
    CGLElement* pHead = pChute->GetWorkList()[0];
    CGLElement* pSecond = pChute->GetWorkList()[1];
    CGLElement* pThird = pChute->GetWorkList()[2];
    pThird->SetLocalX(pThird->GetLocalX() - 0.3f); // a gap the step can close
    pHead->SetLocalRotationY(15.0f);
    float afBefore[2] = {}, afMoved[2] = {};
    for (int i = 0; i < 20 && pSink->m_Arrived.empty(); ++i)
    {
        afBefore[0] = pSecond->GetLocalX();
        afBefore[1] = pThird->GetLocalX();
        model.Step();
        if (pSink->m_Arrived.empty())
        {
            afMoved[0] = pSecond->GetLocalX() - afBefore[0];
            afMoved[1] = pThird->GetLocalX() - afBefore[1];
        }
    }
    ASSERT_EQ(pSink->m_Arrived.size(), 1u);
    EXPECT_EQ(pSink->m_Arrived[0], pHead);
    EXPECT_EQ(pHead->m_fRotationY, 0.0f);
    EXPECT_NEAR(afMoved[0], 0.05f * 0.8f, 1e-5f);
    EXPECT_NEAR(afMoved[1], 0.05f * 0.8f, 1e-5f);
    EXPECT_EQ(pSecond->GetLocalX(), afBefore[0]);
    EXPECT_EQ(pThird->GetLocalX(), afBefore[1]);
    ASSERT_EQ(pChute->GetWorkList().size(), 2u);
    // Without a crane above it the chute orders no replacement.
    EXPECT_EQ(pChute->GetBoxCount(), 0);
    model.Step();
    EXPECT_GT(pSecond->GetLocalX(), afBefore[0]);
    EXPECT_GT(pThird->GetLocalX(), afBefore[1]);
}

// A chute switched off carries nothing, counts no travel and records nothing.
TEST(CGLShootConveyer, AChuteSwitchedOffStandsStill)
{
    CConveyerModel model;
    CGLShootConveyer* pChute = AddChute(model);
    auto* pSink = model.Add(new CTestSink("SINK", 1.0f));
    CConveyerModel::Link(pChute, pSink);
    Fill(model, pChute, 1);
    pChute->SetLogChildElementCount(1);
    pChute->SetPower(0);
    model.m_doc.SetRecord(1, 0.05f);
    const double dTravel = pChute->GetTravel();
    model.Step(60);
    EXPECT_EQ(pChute->GetWorkList().front()->GetLocalX(), 0.0f);
    EXPECT_EQ(pChute->GetTravel(), dTravel);
    EXPECT_TRUE(pSink->m_Arrived.empty());
    EXPECT_EQ(model.m_doc.GetRecordLine().find("A1_BOX_COUNT"), std::string::npos);
    pChute->SetPower(1);
    model.Step(60);
    EXPECT_EQ(pSink->m_Arrived.size(), 1u);
}
