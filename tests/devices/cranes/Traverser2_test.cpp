#include "control/GLIOSection2.h"
#include "data/PLCDeviceInterface.h"
#include "devices/cranes/GLElevator5.h"
#include "devices/cranes/GLTraverser2.h"
#include "devices/loads/Box.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "elements/TypeDefaults.h"
#include "kernel/Message.h"
#include "kernel/TimerManager.h"
#include "platform/Profile.h"
#include "tests/devices/conveyors/ConveyerTestKit.h"
#include "tests/devices/conveyors/CurveTestKit.h"
#include "tests/support/FindElements.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestDocServices.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A station beside the car: one load place, room while empty, a key and a side.
class CTraverserStation : public CGLIOSection2
{
public:
    CTraverserStation(const std::string& strName, int nSide, const std::string& strKey = {})
    {
        m_strName = strName;
        m_nDirection = nSide;
        m_strDestinationKey = strKey;
        m_fLength = 1.0f;
        m_fHeight = 0.5f;
        m_fRotationZ = 0.0f;
    }
    float GetFreeRoom(CGLElement*, CGLElement*) override
    {
        return m_WorkList.empty() ? m_fLength : 0.0f;
    }
    int AddBox(CGLElement* pLoad) override
    {
        if (!m_bAccept)
            return 0;
        pLoad->m_pParentDevice = this;
        m_WorkList.push_back(pLoad);
        m_Arrived.push_back(pLoad);
        return 1;
    }
    int GetWorkCount() const override { return static_cast<int>(m_WorkList.size()); }
    CElementList* GetPositionList() override { return &m_WorkList; }
    bool m_bAccept = true;
    CElementList m_Arrived;
};

// Opens the protected choice of requests to the tests.
class CProbeCar : public CGLTraverser2
{
public:
    using CGLTraverser2::CGLTraverser2;
    using CGLTraverser2::FindTargetSection;
    using CGLTraverser2::GetRoundRobinStart;
    using CGLTraverser2::SelectNextRequest;
};

// A transport request of a station, with its place in the model's frame.
CMessage* RequestTo(CGLElement* pStation, const std::string& strWorkDestination = {})
{
    float x = 0.0f, z = 0.0f, y = 0.0f;
    pStation->GetPlacedPosition(&x, &z, &y);
    auto* p = new CMessage;
    p->SetStringParam("m_strDestinationElementName", pStation->GetName());
    p->SetStringParam("m_strWorkDestination", strWorkDestination);
    p->SetFloatParam("m_fXDestination", x);
    p->SetFloatParam("m_fYDestination", z); // height, as stations send it
    p->SetFloatParam("m_fZDestination", y);
    return p;
}

template <class TDoc = CQoremuDoc> struct CLineOf
{
    explicit CLineOf(int nCapacity = 1)
    {
        pCar = model.Add(new CProbeCar(1.0f, 0.0f, 2.0f, "TRAVERSER_00001", 0, &model.m_doc));
        pCar->SetCapacity(nCapacity);
        pIn = Station("IN", 0, 2.0f);
        pOut = Station("OUT", 1, 7.0f);
    }
    CTraverserStation* Station(const std::string& strName, int nSide, float x,
                               const std::string& strKey = {})
    {
        auto* p = model.Add(new CTraverserStation(strName, nSide, strKey));
        pCar->AttachIOSection(p);
        p->SetLocalX(x);
        return p;
    }
    CTestLoad* Load(const std::string& strName, const std::string& strDestination)
    {
        CTestLoad* p = model.AddLoad(strName, 0.4f);
        p->SetDestination(strDestination);
        return p;
    }
    template <class F> bool RunUntil(F done, int nSteps = 4000)
    {
        for (int i = 0; i < nSteps; ++i)
        {
            if (done())
                return true;
            pCar->TransferStep(0.05f, 0, nullptr);
        }
        return done();
    }
    CConveyerModelOf<TDoc> model;
    CProbeCar* pCar = nullptr;
    CTraverserStation *pIn = nullptr, *pOut = nullptr;
};
using CLine = CLineOf<>;

// A document that keeps the trace lines it is given.
class CTraceDoc : public CQoremuDoc
{
public:
    bool IsTraceListening() const override { return true; }
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        m_Trace.push_back({strText, nSeverity, nKind, pElement});
    }
    std::vector<CTestDocServices::STrace> m_Trace;
};
} // namespace

TEST(CGLTraverser2, DefaultsPointsAndStationsBesideTheTrack)
{
    CLine t;
    CGLTraverser2& car = *t.pCar;
    EXPECT_EQ(car.GetCapacity(), 1);
    EXPECT_EQ(car.GetRequestMode(), 0);
    EXPECT_FLOAT_EQ(car.GetLoadTransferTime(), 5.0f);
    EXPECT_FLOAT_EQ(car.GetDepartureTime(), 30.0f);
    std::vector<std::uint32_t> ids, kinds, values;
    std::vector<std::string> names, tags;
    ASSERT_EQ(car.GetPLCInterface()->GetPLCPoints(0, ids, kinds, names, tags, values), 2);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{1000004, 1000005}));
    EXPECT_EQ(names[0], "リミットスイッチ下限");
    EXPECT_EQ(names[1], "リミットスイッチ上限");
    EXPECT_EQ(kinds, (std::vector<std::uint32_t>{0, 0}));

    // (Length 1.0 + platform width 0.9) / 2 + bar 0.1 across the track, the taking side turned.
    EXPECT_FLOAT_EQ(t.pOut->m_fPositionY, 1.05f);
    EXPECT_FLOAT_EQ(t.pOut->m_fRotationZ, 180.0f);
    EXPECT_FLOAT_EQ(t.pIn->m_fPositionY, -1.05f);
    EXPECT_FLOAT_EQ(t.pIn->m_fRotationZ, 0.0f);
    EXPECT_EQ(car.AttachIOSection(t.pIn), 0) << "attached twice";
    CTestSink* pPlain = t.model.Add(new CTestSink("PLAIN"));
    EXPECT_EQ(car.AttachIOSection(pPlain), 0) << "not a station";
    EXPECT_EQ(pPlain->m_pParentDevice, &car);
    EXPECT_EQ(car.FindIOSection("OUT"), t.pOut);
    float h = 0.0f;
    EXPECT_TRUE(car.GetStationHeight("OUT", &h));
    EXPECT_FLOAT_EQ(h, 0.5f + 0.026666667f);
    EXPECT_FALSE(car.GetStationX("NONE", &h));
    EXPECT_FLOAT_EQ(h, 0.0f);
    EXPECT_EQ(car.TakeQueuedDestination(), nullptr);
    EXPECT_EQ(car.GetDestination(), "UNKNOWN") << "an empty car leaves Destination alone";
    CScopedMenuRecorder menus;
    car.ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    EXPECT_GT(menus.GetTracked()[0].m_pMenu->GetItemCount(), 0);
    EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetSource().m_nMenuId, 448u);
    EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetSource().m_nPosition, 1);
}

TEST(CGLTraverser2, FetchesTransfersAndDeliversEachLoadOnItsOwnTrip)
{
    CLine t;
    t.pCar->ReceiveTransportInstruction(RequestTo(t.pIn, "OUT"));
    ASSERT_TRUE(t.RunUntil([&] { return t.pCar->IsReadyForLoad() == 1; }));
    EXPECT_EQ(t.pCar->GetPhase(), 5);
    EXPECT_NEAR(t.pCar->GetCarPosition(), 2.0f, 1e-4) << "the request's point in the car's frame";
    EXPECT_FLOAT_EQ(t.pCar->GetTransferPosition(), -1.05f) << "reaching to the station's side";
    CTestLoad* pLoad = t.Load("L1", "OUT");
    ASSERT_EQ(t.pCar->AddBoxFrom(pLoad, t.pIn), 1);
    EXPECT_TRUE(t.pIn->HasBit(CGLTraverser2::STATION_TAKING_BIT));
    EXPECT_EQ(t.pCar->AddBoxFrom(t.Load("L2", "OUT"), t.pIn), 0) << "one transfer at a time";
    EXPECT_EQ(t.pCar->GetTransferState(), CGLTraverser2::TRANSFER_LOADING);
    // 1.05 m in 5 s: the load is on the car after 100 sub-steps and the full car leaves.
    ASSERT_TRUE(t.RunUntil([&] { return t.pCar->GetTraverserState() == 2; }, 102));
    EXPECT_FALSE(t.pIn->HasBit(CGLTraverser2::STATION_TAKING_BIT));
    EXPECT_EQ(t.pCar->GetLoadsOnCar().size(), 1u);
    ASSERT_TRUE(t.RunUntil([&] { return t.pCar->GetTransferState() == 2; }));
    EXPECT_NEAR(t.pCar->GetCarPosition(), 7.0f, 1e-4);
    EXPECT_EQ(t.pCar->GetHeldWork(), pLoad);
    EXPECT_TRUE(t.pCar->HasBit(CGLTraverser2::CAR_UNLOADING_BIT));
    ASSERT_TRUE(t.RunUntil([&] { return t.pOut->m_Arrived.size() == 1u; }));
    EXPECT_EQ(t.pOut->m_Arrived[0], pLoad);
    EXPECT_EQ(t.pCar->GetWorkCount(), 0);
    EXPECT_EQ(t.pCar->GetTraverserState(), 0) << "no home station: it stays where it delivered";
    EXPECT_NEAR(t.pCar->GetCarPosition(), 7.0f, 1e-4);
}

TEST(CGLTraverser2, ARefusedBusyOrCrampedStationKeepsTheLoadOnTheCar)
{
    struct Case
    {
        const char* pszWhy;
        bool bAccept;
        bool bOccupied;
    };
    for (const Case& c : {Case{"refused", false, false}, Case{"occupied", true, true}})
    {
        CLine t;
        CTestLoad* pLoad = t.Load("L1", "OUT");
        t.pCar->ReceiveTransportInstruction(RequestTo(t.pIn, "OUT"));
        ASSERT_TRUE(t.RunUntil([&] { return t.pCar->IsReadyForLoad() == 1; })) << c.pszWhy;
        ASSERT_EQ(t.pCar->AddBoxFrom(pLoad, t.pIn), 1);
        // Once the car has its load, its target fills up or turns loads away.
        if (c.bOccupied)
            t.pOut->m_WorkList.push_back(t.Load("B", "X"));
        t.pOut->m_bAccept = c.bAccept;
        t.RunUntil([] { return false; }, 600);
        EXPECT_EQ(t.pCar->GetWorkCount(), 1) << c.pszWhy;
        EXPECT_TRUE(t.pOut->m_Arrived.empty()) << c.pszWhy;
        EXPECT_EQ(t.pCar->GetTraverserState(), 2) << c.pszWhy;
        t.pOut->m_WorkList.clear();
        t.pOut->m_bAccept = true;
        ASSERT_TRUE(t.RunUntil([&] { return t.pOut->m_Arrived.size() == 1u; })) << c.pszWhy;
        EXPECT_EQ(t.pOut->m_Arrived[0], pLoad) << c.pszWhy;
        EXPECT_EQ(t.pCar->GetWorkCount(), 0) << c.pszWhy;
    }
}

TEST(CGLTraverser2, ALoadDeletedWhileMovingOntoTheCarLeavesItIdleForTheNextRequest)
{
    CLine t;
    CTraverserStation* pIn2 = t.Station("IN2", 0, 5.0f);
    t.pCar->ReceiveTransportInstruction(RequestTo(t.pIn, "OUT"));
    ASSERT_TRUE(t.RunUntil([&] { return t.pCar->IsReadyForLoad() == 1; }));
    t.pCar->ReceiveTransportInstruction(RequestTo(pIn2, "OUT"));
    CTestLoad* pLoad = t.Load("L1", "OUT");
    ASSERT_EQ(t.pCar->AddBoxFrom(pLoad, t.pIn), 1);
    t.RunUntil([] { return false; }, 10);
    ASSERT_EQ(t.pCar->GetTransferState(), CGLTraverser2::TRANSFER_LOADING);
    t.model.m_doc.RemoveElement(pLoad, 1);
    EXPECT_EQ(t.pCar->GetHeldWork(), nullptr);
    EXPECT_EQ(t.pCar->GetTraverserState(), 0);
    EXPECT_EQ(t.pCar->GetTransferState(), CGLTraverser2::TRANSFER_NONE);
    // Idle again, it takes the queued request and runs to that station.
    ASSERT_TRUE(t.RunUntil([&] { return t.pCar->GetPhase() == 5; }));
    EXPECT_EQ(t.pCar->GetDestination(), "IN2");
    EXPECT_NEAR(t.pCar->GetCarPosition(), 5.0f, 1e-4);
}

TEST(CGLTraverser2, RequestModesChooseRequestsAndTargets)
{
    // Mode 0: the request whose work destination is empty goes first; the other stays.
    {
        CLine t;
        CTraverserStation* pFull = t.Station("FULL", 1, 5.0f);
        pFull->m_WorkList.push_back(t.Load("B", "X"));
        CTraverserStation* pIn2 = t.Station("IN2", 0, 3.0f);
        t.pCar->ReceiveTransportInstruction(RequestTo(t.pIn, "FULL"));
        t.pCar->ReceiveTransportInstruction(RequestTo(pIn2, "OUT"));
        ASSERT_TRUE(t.pCar->SelectNextRequest());
        EXPECT_EQ(t.pCar->GetPickupSection(), "IN2");
        ASSERT_EQ(t.pCar->GetRequests().size(), 1u);
        EXPECT_EQ(t.pCar->GetRequests()[0]->GetStringParam("m_strWorkDestination"), "FULL");
        EXPECT_FALSE(t.pCar->SelectNextRequest()) << "a full target keeps the request queued";
        EXPECT_EQ(t.pCar->GetRequests().size(), 1u);
    }
    // Mode 1: a head request naming no station is dropped and nothing is served.
    {
        CLine t;
        t.pCar->SetRequestMode(1);
        t.pCar->ReceiveTransportInstruction(RequestTo(t.pIn, "NOWHERE"));
        t.pCar->ReceiveTransportInstruction(RequestTo(t.pIn, "OUT"));
        EXPECT_FALSE(t.pCar->SelectNextRequest());
        EXPECT_EQ(t.pCar->GetRequests().size(), 1u);
        EXPECT_TRUE(t.pCar->SelectNextRequest());
    }
    // Modes 2 and 3: matching empty stations in list order, wrapping; each car its own cursor.
    for (int nMode : {2, 3})
    {
        CLine t;
        t.pCar->SetRequestMode(nMode);
        // Attached at the head: list order C, B, A after the first two stations.
        CTraverserStation* pA = t.Station("A", 1, 4.0f, "K");
        CTraverserStation* pB = t.Station("B", 1, 5.0f, "K");
        t.Station("C", 1, 6.0f, "K");
        t.Station("OTHER", 1, 8.0f, "Z");
        CTraverserStation* pSource = t.Station("SRC", 0, 1.0f, "K");
        pSource->m_WorkList.push_back(t.Load("S", "K"));
        std::vector<std::string> chosen;
        for (int i = 0; i < 4; ++i)
        {
            t.pCar->ReceiveTransportInstruction(RequestTo(pSource));
            ASSERT_TRUE(t.pCar->SelectNextRequest()) << nMode;
            chosen.push_back(t.pCar->GetDeliveryTarget());
        }
        EXPECT_EQ(chosen, (std::vector<std::string>{"C", "B", "A", "C"})) << nMode;
        pB->m_WorkList.push_back(t.Load("BB", "X"));
        CGLElement* pTarget = nullptr;
        ASSERT_TRUE(t.pCar->FindTargetSection(nMode, "K", pTarget));
        EXPECT_EQ(pTarget, pA) << "the full station is passed over";
        CProbeCar other(0.0f, 0.0f, 0.0f, "TRAVERSER_00002", 9, nullptr);
        EXPECT_TRUE(other.GetRoundRobin().empty());
    }
}

// By key, the load the car takes is sent to the target chosen for its request, whatever
// destination it came with; a load the busy car turns away keeps its own.
TEST(CGLTraverser2, ByKeyATakenLoadGoesToTheTargetChosenForItsRequest)
{
    for (int nMode : {2, 3})
    {
        SCOPED_TRACE(nMode);
        CLine t;
        t.pCar->SetRequestMode(nMode);
        CTraverserStation* pTarget = t.Station("T", 1, 5.0f, "K");
        CTraverserStation* pSource = t.Station("SRC", 0, 1.0f, "K");
        CTestLoad* pLoad = t.Load("L1", "K");
        pSource->m_WorkList.push_back(pLoad); // by load destination the key is this load's
        t.pCar->ReceiveTransportInstruction(RequestTo(pSource));
        ASSERT_TRUE(t.RunUntil([&] { return t.pCar->GetPhase() == 5; }));
        ASSERT_EQ(t.pCar->GetDeliveryTarget(), "T");
        ASSERT_EQ(t.pCar->AddBoxFrom(pLoad, pSource), 1);
        pSource->m_WorkList.clear();
        EXPECT_EQ(pLoad->GetDestination(), "T");
        CTestLoad* pOther = t.Load("L2", "K");
        EXPECT_EQ(t.pCar->AddBoxFrom(pOther, pSource), 0);
        EXPECT_EQ(pOther->GetDestination(), "K");
        ASSERT_TRUE(t.RunUntil([&] { return !pTarget->m_Arrived.empty(); }));
        EXPECT_EQ(pTarget->m_Arrived[0], pLoad);
        EXPECT_NEAR(t.pCar->GetCarPosition(), 5.0f, 1e-4);
    }
}

TEST(CGLTraverser2, ReservationsPairStationsUntilCancelledOrDeleted)
{
    CLine t;
    t.pCar->SetRequestMode(2);
    CTraverserStation* pT1 = t.Station("T1", 1, 4.0f, "K");
    CTraverserStation* pT2 = t.Station("T2", 1, 5.0f, "K");
    CTraverserStation* pR1 = t.Station("R1", 0, 1.0f, "K");
    CTraverserStation* pR2 = t.Station("R2", 0, 2.0f, "K");
    CTestLoad* pLoad = t.Load("L", "K");
    ASSERT_EQ(t.pCar->AddRequest(pR1, pLoad), 1);
    EXPECT_EQ(t.pCar->AddRequest(pR1, pLoad), 0) << "one reservation per requesting station";
    ASSERT_EQ(t.pCar->AddRequest(pR2, pLoad), 1);
    ASSERT_EQ(t.pCar->GetReservedTargets().size(), 2u);
    CGLElement* pFirstTarget = t.pCar->GetReservedTargets()[0];
    CGLElement* pSecondTarget = t.pCar->GetReservedTargets()[1];
    EXPECT_NE(pFirstTarget, pSecondTarget);
    EXPECT_TRUE(t.pCar->IsReserved(pT1) && t.pCar->IsReserved(pT2));
    EXPECT_EQ(t.pCar->AddRequest(t.Station("R3", 0, 3.0f, "K"), pLoad), 0) << "no target left";
    // A station on the taking side that asks is no target of its own load, empty and
    // matching as it is; another one is.
    {
        CLine u;
        u.pCar->SetRequestMode(2);
        CTraverserStation* pSelf = u.Station("SELF", 1, 4.0f, "K");
        EXPECT_EQ(u.pCar->AddRequest(pSelf, pLoad), 0) << "the only match is the asker";
        CTraverserStation* pOther = u.Station("OTHER", 1, 5.0f, "K");
        ASSERT_EQ(u.pCar->AddRequest(pSelf, pLoad), 1);
        EXPECT_EQ(u.pCar->GetReservedTargets(), CElementList{pOther});
    }

    t.pCar->CancelRequest(pR1); // a requesting station, not a target
    EXPECT_EQ(t.pCar->GetReservedTargets().size(), 2u);

    t.pCar->OnElementDeleted(pR1);
    ASSERT_EQ(t.pCar->GetReservedTargets().size(), 1u);
    EXPECT_EQ(t.pCar->GetReservingSections()[0], pR2);
    EXPECT_EQ(t.pCar->GetReservedTargets()[0], pSecondTarget) << "later pairs keep partners";
    EXPECT_EQ(t.pCar->FindIOSection("R1"), nullptr);

    // The reserved target is the one served for the requesting station.
    pR2->m_WorkList.push_back(pLoad);
    t.pCar->ReceiveTransportInstruction(RequestTo(pR2));
    ASSERT_TRUE(t.pCar->SelectNextRequest());
    EXPECT_EQ(t.pCar->GetDeliveryTarget(), pSecondTarget->GetName());
    t.pCar->CancelRequest(pSecondTarget);
    EXPECT_TRUE(t.pCar->GetReservedTargets().empty());
    EXPECT_TRUE(t.pCar->GetReservingSections().empty());
}

TEST(CGLTraverser2, ALargerCarWaitsItsDepartureTimeAndReturnsHome)
{
    CLine t(3);
    t.pCar->SetStartDepartureTimer(1);
    t.pCar->SetDepartureTime(4.0f);
    t.pCar->SetHomeSection("IN");
    t.pCar->ReceiveTransportInstruction(RequestTo(t.pIn, "OUT"));
    ASSERT_TRUE(t.RunUntil([&] { return t.pCar->IsReadyForLoad() == 1; }));
    ASSERT_EQ(t.pCar->AddBoxFrom(t.Load("L1", "OUT"), t.pIn), 1);
    ASSERT_TRUE(t.RunUntil([&] { return t.pCar->GetPhase() == 5; }));
    int nSteps = 0;
    t.RunUntil(
        [&]
        {
            ++nSteps;
            return t.pCar->GetTraverserState() == 2;
        });
    // Ready again in the sub-step its load came on; it leaves in the 80th sub-step after.
    EXPECT_EQ(nSteps - 1, 80) << "it left its departure time after becoming ready";
    ASSERT_TRUE(t.RunUntil([&] { return t.pOut->m_Arrived.size() == 1u; }));
    ASSERT_TRUE(t.RunUntil([&] { return t.pCar->GetTraverserState() == 6; }));
    EXPECT_NEAR(t.pCar->GetCarPosition(), 2.0f, 1e-4);
}

TEST(CGLTraverser2, ALoadMarkSendsAPartlyLoadedCarOffAndItDeliversNewestFirst)
{
    for (int nMark : {1, 2})
    {
        CLine t(3);
        CTraverserStation* pOut2 = t.Station("OUT2", 1, 5.0f);
        if (nMark == 1)
            t.pCar->SetDepartOnLoadMark1(1);
        else
            t.pCar->SetDepartOnLoadMark2(1);
        t.pCar->ReceiveTransportInstruction(RequestTo(t.pIn, "OUT"));
        ASSERT_TRUE(t.RunUntil([&] { return t.pCar->IsReadyForLoad() == 1; })) << nMark;
        CTestLoad* pFirst = t.Load("L1", "OUT");
        ASSERT_EQ(t.pCar->AddBoxFrom(pFirst, t.pIn), 1);
        ASSERT_TRUE(t.RunUntil([&] { return t.pCar->GetPhase() == 5; })) << nMark;
        t.RunUntil([] { return false; }, 100);
        EXPECT_EQ(t.pCar->GetTraverserState(), 1) << "no timer and no mark: the car waits";
        // The station asks again while the car is still there.
        t.pCar->ReceiveTransportInstruction(RequestTo(t.pIn, "OUT"));
        auto* pMarked = t.model.Add(new CGLBox(0.0f, 0.0f, 0.0f, "L2", "BC_L2", 0, 0.4f, 0.3f, 0.3f,
                                               0.5f, 0.5f, 0.5f, nullptr));
        pMarked->SetDestination("OUT2");
        if (nMark == 1)
            pMarked->SetLoadMark1(1);
        else
            pMarked->SetLoadMark2(1);
        ASSERT_EQ(t.pCar->AddBoxFrom(pMarked, t.pIn), 1);
        ASSERT_TRUE(t.RunUntil([&] { return t.pCar->GetTraverserState() == 2; })) << nMark;
        EXPECT_EQ(t.pCar->GetLoadsOnCar().size(), 2u) << nMark;
        ASSERT_TRUE(t.RunUntil([&] { return !pOut2->m_Arrived.empty(); })) << nMark;
        EXPECT_EQ(pOut2->m_Arrived[0], pMarked) << "the newest load goes first";
        EXPECT_TRUE(t.pOut->m_Arrived.empty()) << nMark;
        EXPECT_TRUE(t.pCar->GetRequests().empty()) << "the pick-up station's request is served";
        ASSERT_TRUE(t.RunUntil([&] { return !t.pOut->m_Arrived.empty(); })) << nMark;
        EXPECT_EQ(t.pOut->m_Arrived[0], pFirst) << nMark;
        EXPECT_EQ(t.pCar->GetWorkCount(), 0) << nMark;
        EXPECT_NEAR(t.pCar->GetCarPosition(), 7.0f, 1e-4) << nMark;
    }
}

TEST(CGLTraverser2, ALiftRunsToStationHeightsAndAZeroTransferEndsAtOnce)
{
    CConveyerModel model;
    auto* pLift =
        model.Add(new CGLTraverser2(0.0f, 0.0f, 0.0f, "TRAVERSER_00001", 0, &model.m_doc));
    pLift->SetForm(1);
    pLift->InitializeDeviceLink();
    ASSERT_EQ(pLift->GetTripForm(), 1);
    auto* pIn = model.Add(new CTraverserStation("IN", 0));
    auto* pOut = model.Add(new CTraverserStation("OUT", 1));
    pLift->AttachIOSection(pIn);
    pLift->AttachIOSection(pOut);
    pOut->m_fPositionZ = 3.0f;
    pOut->m_fPositionY = 0.0f; // no distance to move across
    CTestLoad* pLoad = model.AddLoad("L1", 0.4f);
    pLoad->SetDestination("OUT");
    ASSERT_EQ(pLift->AddBoxFrom(pLoad, pIn), 1);
    for (int i = 0; i < 2000 && pLift->GetTransferState() != 2; ++i)
        pLift->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(pLift->GetTransferState(), 2);
    EXPECT_NEAR(pLift->GetCarPosition(), 3.0f + 0.5f + 0.026666667f - 0.3f, 1e-4);
    pLift->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(pOut->m_Arrived.size(), 1u) << "the transfer ended and the load went over at once";
    // The car keeps (and saves) the speed of that transfer: the smallest positive float.
    EXPECT_EQ(pLift->GetTransferSpeed(), FLT_MIN);
}

TEST(CGLTraverser2, RecordRoundTripOldVersionsAndDamage)
{
    CGLTraverser2 car;
    car.SetCapacity(3);
    car.SetRequestMode(2);
    car.SetDepartureTime(12.0f);
    car.SetDepartOnLoadMark1(1);
    car.SetHomeSection("HOME");
    car.ReceiveTransportInstruction(new CMessage);
    const std::vector<std::uint8_t> bytes = StoreRecord(car);
    CGLTraverser2 copy;
    EXPECT_EQ(LoadRecord(copy, bytes), 0u);
    EXPECT_EQ(copy.GetCapacity(), 3);
    EXPECT_EQ(copy.GetRequestMode(), 2);
    EXPECT_FLOAT_EQ(copy.GetDepartureTime(), 12.0f);
    EXPECT_EQ(copy.GetDepartOnLoadMark1(), 1);
    EXPECT_EQ(copy.GetHomeSection(), "HOME");
    EXPECT_EQ(copy.GetPLCInterface()->GetCount(), 2);
    EXPECT_EQ(copy.GetRequests().size(), 1u);

    CArchive base;
    car.CGLTraverser::Serialize(base);
    const std::size_t nAt = base.GetBuffer().size();
    // Version 1: capacity and mode only; the rest keeps its defaults.
    std::vector<std::uint8_t> v1(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(nAt));
    for (std::int32_t n : {1, 2, 1})
        for (int i = 0; i < 4; ++i)
            v1.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    CGLTraverser2 old;
    EXPECT_EQ(LoadRecord(old, v1), 0u);
    EXPECT_EQ(old.GetCapacity(), 2);
    EXPECT_EQ(old.GetRequestMode(), 1);
    EXPECT_FLOAT_EQ(old.GetDepartureTime(), 30.0f);
    EXPECT_EQ(old.GetHomeSection(), "HOME"); // the element's own text, before the class's part

    struct Case
    {
        const char* pszWhy;
        std::size_t nOffset;
        std::uint8_t nByte;
    };
    for (const Case& c :
         {Case{"newer version", 0, 11}, Case{"capacity 0", 4, 0}, Case{"request mode 7", 8, 7}})
    {
        std::vector<std::uint8_t> bad = bytes;
        bad[nAt + c.nOffset] = c.nByte;
        CGLTraverser2 read;
        EXPECT_THROW(LoadRecord(read, bad), CArchiveException) << c.pszWhy;
    }
}

// A version-2 record holds one word before the delivery target, dropped when read; the target
// and everything before it are read, the later items keep their defaults.
TEST(CGLTraverser2, AVersionTwoRecordDropsTheWordBeforeTheDeliveryTarget)
{
    CGLTraverser2 car;
    CArchive base;
    car.CGLTraverser::Serialize(base);
    std::vector<std::uint8_t> v2 = base.GetBuffer();
    for (std::int32_t n : {2, 3, 2, 77})
        for (int i = 0; i < 4; ++i)
            v2.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    CArchive text;
    text << std::string("STATION_7");
    v2.insert(v2.end(), text.GetBuffer().begin(), text.GetBuffer().end());
    CGLTraverser2 old;
    EXPECT_EQ(LoadRecord(old, v2), 0u) << "every byte read";
    EXPECT_EQ(old.GetCapacity(), 3);
    EXPECT_EQ(old.GetRequestMode(), 2);
    EXPECT_EQ(old.GetDeliveryTarget(), "STATION_7");
    EXPECT_FLOAT_EQ(old.GetLoadTransferTime(), 5.0f);
    EXPECT_FLOAT_EQ(old.GetDepartureTime(), 30.0f);
}

// A record laid out item by item as the file format has it, every field its own value: each is
// read into its own field (this program writes the same layout as version 10, its version 9
// having kept the home station at the end).
TEST(CGLTraverser2, ARecordIsReadItemByItemInItsStoredOrder)
{
    CGLTraverser2 plain;
    CArchive ar;
    plain.CGLTraverser::Serialize(ar);
    ar << std::int32_t{10} << std::int32_t{3} << std::int32_t{2}; // version, capacity, mode
    ar << std::string("TARGET");
    ar.WriteCount(1); // the round-robin starts
    ar << std::string("KEY") << std::string("4");
    ar << 0.25f << std::int32_t{1} << 0.3f << 4.0f << 6.0f; // transfer: place, state, speed, times
    ar << std::string("CURRENT");
    ar << std::int32_t{1} << 12.0f; // departure timer started, departure time
    CTimer timer;
    timer.Serialize(ar);
    plain.GetPLCInterface()->Serialize(ar);
    ar.WriteCount(0); // reserved targets
    ar.WriteCount(0); // reserving sections
    ar << std::string("PICKUP");
    ar << std::int32_t{1} << std::int32_t{0}; // depart on load mark 2, on load mark 1

    CProbeCar read;
    EXPECT_EQ(LoadRecord(read, ar.GetBuffer()), 0u) << "every byte read";
    EXPECT_EQ(read.GetCapacity(), 3);
    EXPECT_EQ(read.GetRequestMode(), 2);
    EXPECT_EQ(read.GetDeliveryTarget(), "TARGET");
    EXPECT_EQ(read.GetRoundRobinStart("KEY"), 4);
    EXPECT_FLOAT_EQ(read.GetTransferPosition(), 0.25f);
    EXPECT_EQ(read.GetTransferState(), 1);
    EXPECT_FLOAT_EQ(read.GetLoadTransferTime(), 4.0f);
    EXPECT_FLOAT_EQ(read.GetUnloadTransferTime(), 6.0f);
    EXPECT_EQ(read.GetCurrentSection(), "CURRENT");
    EXPECT_EQ(read.GetStartDepartureTimer(), 1);
    EXPECT_FLOAT_EQ(read.GetDepartureTime(), 12.0f);
    EXPECT_EQ(read.GetPickupSection(), "PICKUP");
    EXPECT_EQ(read.GetDepartOnLoadMark2(), 1);
    EXPECT_EQ(read.GetDepartOnLoadMark1(), 0);
}

class Traverser2TypeDefaults : public CTypeDefaultsFileTest
{
};

// A new car writes its whole section in order: the speed per minute, the track and car sizes,
// the three colours as 0..255 and the form counted from 1. Read back, a key given as -1 counts
// as absent and is written with the car's own value.
TEST_F(Traverser2TypeDefaults, TheSectionHoldsEveryKeyInOrderAndAMinusOneKeyIsRewritten)
{
    CGLTraverser2 fresh;
    const char* const aFresh[] = {
        "[Traverser2]",
        "TraverserSpeed=42.000000",
        "TraverserPlatformLength=10.000000",
        "TraverserPlatformHeight=0.100000",
        "TraverserPlatformWidth=0.900000",
        "TraverserLength=1.100000",
        "TraverserHeight=0.300000",
        "TraverserWidth=1.100000",
        "TraverserBarDiameter=0.100000",
        "Color_1_Red=127",
        "Color_1_Green=25",
        "Color_1_Blue=127",
        "Color_2_Red=76",
        "Color_2_Green=76",
        "Color_2_Blue=204",
        "Color_3_Red=153",
        "Color_3_Green=153",
        "Color_3_Blue=51",
        "Form_1=1",
    };
    EXPECT_EQ(JoinLines(FileLines()), JoinLines(aFresh));

    WriteFile("[Traverser2]\r\n"
              "TraverserSpeed=30\r\n"
              "TraverserPlatformWidth=1.5\r\n"
              "TraverserLength=-1\r\n"
              "TraverserBarDiameter=0.2\r\n"
              "Color_3_Blue=255\r\n"
              "Form_1=2\r\n");
    CGLTraverser2 read;
    EXPECT_FLOAT_EQ(read.GetSpeedValue(), 0.5f);
    EXPECT_FLOAT_EQ(read.GetTraverserPlatformWidth(), 1.5f);
    EXPECT_FLOAT_EQ(read.GetTraverserLength(), 1.1f);
    EXPECT_FLOAT_EQ(read.GetTraverserBarDiameter(), 0.2f);
    EXPECT_FLOAT_EQ(read.GetColor3B(), 1.0f);
    EXPECT_EQ(read.GetForm(), 1);
    const std::vector<std::string> lines = FileLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "TraverserLength=1.100000"), lines.end())
        << JoinLines(lines);
}

// The property page's groups: the car's sizes under "Dimention", the track's under "Platform".
TEST(CGLTraverser2, ThePropertyPageGroupsTheCarAndTheTrackSizes)
{
    CGLTraverser2 car;
    CPropertyList list;
    car.GetStandardProperties(list);
    std::vector<std::string> shown;
    for (CGLElementParamProperty* p : list)
    {
        auto* pGroup = dynamic_cast<CGLElementParamPropertyGroup*>(p);
        if (pGroup == nullptr)
        {
            if (p->GetName() == "Speed")
                shown.push_back(std::string("Speed ") + PropertyKindName(p));
            continue;
        }
        for (CGLElementParamProperty* c : pGroup->GetChildren())
            shown.push_back(p->GetName() + "/" + c->GetName() + " " + PropertyKindName(c));
    }
    const std::vector<std::string> expected = {
        "Dimention/Length length", "Dimention/Height length",
        "Dimention/Width length",  "Dimention/BarDiameter length",
        "Platform/Length length",  "Platform/Height length",
        "Platform/Width length",   "Speed speed"};
    for (const std::string& str : expected)
        EXPECT_NE(std::find(shown.begin(), shown.end(), str), shown.end()) << str << "\n"
                                                                           << JoinLines(shown);
    // Each row edits its own size.
    struct Case
    {
        const char* pszGroup;
        const char* pszName;
        float (CGLTraverser::*pGet)() const;
    };
    const Case aCases[] = {
        {"Dimention", "Length", &CGLTraverser::GetTraverserLength},
        {"Dimention", "Height", &CGLTraverser::GetTraverserHeight},
        {"Dimention", "Width", &CGLTraverser::GetTraverserWidth},
        {"Dimention", "BarDiameter", &CGLTraverser::GetTraverserBarDiameter},
        {"Platform", "Length", &CGLTraverser::GetTraverserPlatformLength},
        {"Platform", "Height", &CGLTraverser::GetTraverserPlatformHeight},
        {"Platform", "Width", &CGLTraverser::GetTraverserPlatformWidth},
    };
    double d = 2.0;
    for (const Case& c : aCases)
    {
        for (CGLElementParamProperty* p : list)
            if (auto* pGroup = dynamic_cast<CGLElementParamPropertyGroup*>(p);
                pGroup != nullptr && p->GetName() == c.pszGroup)
                for (CGLElementParamProperty* child : pGroup->GetChildren())
                    if (child->GetName() == c.pszName)
                        child->SetNumber(&car, d);
        EXPECT_FLOAT_EQ((car.*c.pGet)(), static_cast<float>(d)) << c.pszGroup << "/" << c.pszName;
        d += 0.5;
    }
    DeletePropertyList(list);
}

TEST(CGLTraverser2, TypeDefaultsAreCreatedEvenOnAReadAndHoldTheSpeedPerMinute)
{
    CTempProfile profile;
    CGLTraverser2 car; // reads its type defaults: the missing file is made with the defaults
    std::string text = profile.Read();
    EXPECT_NE(text.find("[Traverser2]"), std::string::npos);
    for (const char* psz : {"TraverserSpeed=42", "TraverserPlatformLength=10.000000",
                            "TraverserBarDiameter=0.100000", "Color_3_Red=153", "Form_1=1"})
        EXPECT_NE(text.find(psz), std::string::npos) << psz << "\n" << text;
    car.SetSpeedValue(0.5f);
    car.ExchangeProfileDefaults(1);
    text = profile.Read();
    EXPECT_NE(text.find("TraverserSpeed=30"), std::string::npos) << text;
    CGLTraverser2 other;
    EXPECT_FLOAT_EQ(other.GetSpeedValue(), 0.5f);
    CPropertyList list;
    car.GetStandardProperties(list);
    std::vector<std::string> names;
    for (CGLElementParamProperty* p : list)
        names.push_back(p->GetName());
    for (const char* psz : {"Dimention", "Platform", "Speed"})
        EXPECT_NE(std::find(names.begin(), names.end(), psz), names.end()) << psz;
    EXPECT_EQ(std::find(names.begin(), names.end(), "BarCode"), names.end());
    DeletePropertyList(list);
}

// The car's named values are the traverser's own: capacity, request mode, transfer times,
// departure and home station are no named values a command or sheet could set.
TEST(CGLTraverser2, NamedValuesAreThoseOfTheTraverser)
{
    CGLTraverser plain;
    CGLTraverser2 car;
    CGLElevator5 lift;
    std::vector<std::string> names, expected;
    for (const CGLElementParamProperty* p : GetClassProperties(&plain))
        expected.push_back(p->GetName());
    for (const CGLElementParamProperty* p : GetClassProperties(&car))
        names.push_back(p->GetName());
    EXPECT_EQ(names, expected);
    CMessageParam param;
    for (const char* psz : {"Capacity", "RequestMode", "DepartureTime", "HomeSection"})
    {
        EXPECT_FALSE(GetClassPropertyValue(&car, psz, param)) << psz;
        EXPECT_FALSE(GetClassPropertyValue(&lift, psz, param)) << psz;
    }
    ASSERT_TRUE(GetClassPropertyValue(&car, "TraverserBarDiameter", param));
    EXPECT_FLOAT_EQ(static_cast<float>(param.GetDouble()), car.GetTraverserBarDiameter());
}

TEST(CGLElevator5, FloorsResetRecordAndTrace)
{
    CConveyerModel model;
    model.m_doc.SetFloorElevations({0.0, 3.0});
    auto* pLift = model.Add(new CGLElevator5(0.0f, 0.0f, 0.0f, "ELEVATOR_00001", 0, &model.m_doc));
    EXPECT_FLOAT_EQ(pLift->GetTraverserPlatformLength(), 5.0f);
    EXPECT_FLOAT_EQ(pLift->GetColor1R(), 0.7f);
    pLift->ResetForRun();
    EXPECT_FLOAT_EQ(pLift->GetCarPosition(), 0.05f) << "no home station";
    std::vector<float> heights;
    std::vector<CTraverserStation*> stations;
    for (const char* psz : {"S1", "S2", "S3"})
    {
        stations.push_back(model.Add(new CTraverserStation(psz, 0)));
        ASSERT_EQ(pLift->AttachIOSection(stations.back()), 1);
        heights.push_back(stations.back()->m_fPositionZ);
    }
    EXPECT_EQ(heights, (std::vector<float>{0.0f, 3.0f, 3.0f}));
    EXPECT_FLOAT_EQ(stations[0]->m_fPositionY, -(1.0f + 1.2f) / 2 - 0.15f);
    // The far side counts its own floors: its first station stands at the first floor across
    // the shaft, turned round to face the car.
    auto* pFar = model.Add(new CTraverserStation("N1", 1));
    ASSERT_EQ(pLift->AttachIOSection(pFar), 1);
    EXPECT_FLOAT_EQ(pFar->m_fPositionZ, 0.0f);
    EXPECT_FLOAT_EQ(pFar->m_fPositionY, (1.0f + 1.2f) / 2 + 0.15f);
    EXPECT_FLOAT_EQ(pFar->m_fRotationZ, 180.0f);
    EXPECT_EQ(pFar->m_pParentDevice, pLift);
    EXPECT_EQ(pLift->AttachIOSection(stations[0]), 0) << "already attached";

    CGLElevator5 lift;
    lift.SetForm(0);
    CGLTraverser2 car;
    EXPECT_EQ(StoreRecord(lift).size(), StoreRecord(car).size() + 4);
    CGLElevator5 read;
    read.SetTripForm(0);
    EXPECT_EQ(LoadRecord(read, StoreRecord(lift)), 0u);
    EXPECT_EQ(read.GetTripForm(), 1);

    CTestDocServices doc;
    CGLElevator5 traced(0.0f, 0.0f, 0.0f, "ELEVATOR_00002", 3, &doc);
    traced.TraceStart();
    traced.TraceStop();
    ASSERT_EQ(doc.m_Trace.size(), 2u);
    EXPECT_EQ(doc.m_Trace[0].m_nKind, 33);
    EXPECT_NE(doc.m_Trace[0].m_strText.find("Elevator"), std::string::npos);
    EXPECT_EQ(doc.m_Trace[1].m_nKind, 34);
}

// In a run the lift carries a load from the first floor's station up to the station of the
// second floor it names, and reports its trips as an elevator's: starts of kind 33 and stops of
// kind 34, none of the transfer car's own kinds.
TEST(CGLElevator5, ALiftCarriesALoadUpAFloorAndTracesItsTripsAsAnElevators)
{
    CConveyerModelOf<CTraceDoc> model;
    model.m_doc.SetFloorElevations({0.0, 3.0});
    auto* pLift = model.Add(new CGLElevator5(0.0f, 0.0f, 0.0f, "ELEVATOR_00001", 0, &model.m_doc));
    auto* pLow = model.Add(new CTraverserStation("LOW", 0));
    ASSERT_EQ(pLift->AttachIOSection(pLow), 1);
    ASSERT_EQ(pLift->AttachIOSection(model.Add(new CTraverserStation("FAR_LOW", 1))), 1);
    auto* pHigh = model.Add(new CTraverserStation("HIGH", 1));
    ASSERT_EQ(pLift->AttachIOSection(pHigh), 1);
    ASSERT_FLOAT_EQ(pHigh->m_fPositionZ, 3.0f);
    pLift->ResetForRun();
    pLift->ReceiveTransportInstruction(RequestTo(pLow, "HIGH"));
    const auto runUntil = [pLift](auto done)
    {
        for (int i = 0; i < 4000 && !done(); ++i)
            pLift->TransferStep(0.05f, 0, nullptr);
        return done();
    };
    ASSERT_TRUE(runUntil([&] { return pLift->IsReadyForLoad() == 1; }));
    CTestLoad* pLoad = model.AddLoad("L1", 0.4f);
    pLoad->SetDestination("HIGH");
    ASSERT_EQ(pLift->AddBoxFrom(pLoad, pLow), 1);
    ASSERT_TRUE(runUntil([&] { return !pHigh->m_Arrived.empty(); }));
    EXPECT_EQ(pHigh->m_Arrived.front(), pLoad);
    EXPECT_GT(pLift->GetCarPosition(), 2.5f) << "the car went up to the second floor";
    const std::vector<CTestDocServices::STrace>& trace = model.m_doc.m_Trace;
    ASSERT_GE(trace.size(), 4u) << "two trips, each started and stopped";
    for (std::size_t i = 0; i < trace.size(); ++i)
    {
        EXPECT_EQ(trace[i].m_nKind, i % 2 == 0 ? 33 : 34) << i;
        EXPECT_EQ(trace[i].m_strText, i % 2 == 0 ? " Elevator Start." : " Elevator Stop.") << i;
        EXPECT_EQ(trace[i].m_pElement, pLift) << i;
    }
}

// After a run reset the car floor waits a little below the top of its home station: the top of a
// lifting station is its lifted top.
TEST(CGLElevator5, ARunResetBringsTheCarToItsHomeStationsTop)
{
    class CLiftingStation : public CTraverserStation
    {
    public:
        CLiftingStation() : CTraverserStation("HOME", 1)
        {
            m_nSectionKind = KIND_LIFT;
            m_fLiftUpMax = 0.25f;
        }
    };
    struct Case
    {
        bool bLifting;
        float fCar;
    };
    for (const Case& c : {Case{false, 3.0f + 0.5f - 0.05f - 0.0133333f},
                          Case{true, 3.0f + 0.75f - 0.05f - 0.0133333f}})
    {
        SCOPED_TRACE(c.bLifting);
        CConveyerModel model;
        model.m_doc.SetFloorElevations({0.0, 3.0});
        auto* pLift =
            model.Add(new CGLElevator5(0.0f, 0.0f, 0.0f, "ELEVATOR_00001", 0, &model.m_doc));
        ASSERT_EQ(pLift->AttachIOSection(model.Add(new CTraverserStation("LOW", 1))), 1);
        CTraverserStation* pHome = c.bLifting ? model.Add(new CLiftingStation)
                                              : model.Add(new CTraverserStation("HOME", 1));
        ASSERT_EQ(pLift->AttachIOSection(pHome), 1);
        ASSERT_FLOAT_EQ(pHome->m_fPositionZ, 3.0f);
        pLift->SetHomeSection("HOME");
        EXPECT_EQ(pLift->ResetForRun(), 1);
        EXPECT_NEAR(pLift->GetCarPosition(), c.fCar, 1e-5f);
        pLift->SetHomeSection("NOWHERE");
        pLift->ResetForRun();
        EXPECT_FLOAT_EQ(pLift->GetCarPosition(), 0.05f);
    }
}

// The lift shares the transfer car's type defaults but stands as a lift of its own: a vertical
// form kept there does not turn what is put on the new lift's car.
TEST(CGLElevator5, APlacedLiftKeepsItsOwnFormOverTheCarsTypeDefaults)
{
    const std::string strFile =
        (std::filesystem::temp_directory_path() /
         ("qoremu_elevator5_profile_" + std::to_string(::getpid()) + ".ini"))
            .string();
    std::filesystem::remove(strFile);
    const std::string strOld = GetProfileFileName();
    SetProfileFileName(strFile);
    WriteProfileString(strFile, "Traverser2", "Form_1", "2"); // the vertical form
    FlushProfileCache();
    {
        CQoremuDoc doc;
        ASSERT_TRUE(doc.OnCreationCommand(33949));
        doc.ExecutePlacement();
        ASSERT_EQ(doc.GetElementCount(), 1u);
        auto* pLift = dynamic_cast<CGLElevator5*>(doc.GetElements().front());
        ASSERT_NE(pLift, nullptr);
        EXPECT_EQ(pLift->GetForm(), 0);
        EXPECT_EQ(pLift->GetTripForm(), 1);
        doc.CloseDocument();
    }
    SetProfileFileName(strOld);
    std::filesystem::remove(strFile);
}

// The user places a lift and adds its stations with the input and output commands on a model of
// two floors: each side fills the floors from the first and puts any further station on the
// last floor, beyond the columns; the output side's stations turn round to face the car. With
// no home station a run reset brings the car floor to its own thickness, and the saved model
// opens as a lift with its stations where they stood.
TEST(CGLElevator5, StationsAddedByTheCommandsStandAtTheFloorsAndTheSavedLiftStaysVertical)
{
    CQoremuDoc doc;
    doc.SetFloorElevations({0.0, 3.0});
    ASSERT_TRUE(doc.OnCreationCommand(33949));
    doc.ExecutePlacement();
    auto* pLift = FirstElementOf<CGLElevator5>(doc);
    ASSERT_NE(pLift, nullptr);
    const auto addStation = [&](unsigned nCommand) -> CGLIOSection2*
    {
        doc.SelectElement(pLift);
        const std::size_t nBefore = pLift->GetStations().size();
        if (!doc.OnCreationCommand(nCommand) || pLift->GetStations().size() != nBefore + 1)
            return nullptr;
        return dynamic_cast<CGLIOSection2*>(pLift->GetStations().front());
    };
    struct SStation
    {
        unsigned nCommand;
        float fHeight;
        int nSide;   // -1 the input side, 1 the output side
        float fTurn; // from the way a new station stands
    };
    const SStation aStations[] = {{33332, 0.0f, -1, 0.0f},
                                  {33332, 3.0f, -1, 0.0f},
                                  {33332, 3.0f, -1, 0.0f},
                                  {33590, 0.0f, 1, 180.0f}};
    std::vector<std::string> names;
    float fNewTurn = 0.0f;
    for (const SStation& c : aStations)
    {
        SCOPED_TRACE(names.size());
        CGLIOSection2* pStation = addStation(c.nCommand);
        ASSERT_NE(pStation, nullptr);
        names.push_back(pStation->GetName());
        EXPECT_EQ(pStation->GetParentDevice(), pLift);
        EXPECT_FLOAT_EQ(pStation->GetLocalX(), 0.0f);
        EXPECT_FLOAT_EQ(pStation->m_fPositionZ, c.fHeight);
        const float d = (pStation->m_fLength + 1.2f) / 2.0f + 0.15f;
        EXPECT_FLOAT_EQ(pStation->m_fPositionY, static_cast<float>(c.nSide) * d);
        if (names.size() == 1)
            fNewTurn = pStation->m_fRotationZ;
        EXPECT_FLOAT_EQ(pStation->m_fRotationZ, std::fmod(fNewTurn + c.fTurn, 360.0f));
    }
    pLift->SetCarPosition(2.0f);
    doc.OnSimulationReset();
    EXPECT_FLOAT_EQ(pLift->GetCarPosition(), 0.05f);

    CQoremuDoc opened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, opened, strError)) << strError;
    auto* pRead = FirstElementOf<CGLElevator5>(opened);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetForm(), 0);
    EXPECT_EQ(pRead->GetTripForm(), 1);
    ASSERT_EQ(pRead->GetStations().size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        CGLElement* pStation = pRead->FindIOSection(names[i]);
        ASSERT_NE(pStation, nullptr) << names[i];
        EXPECT_FLOAT_EQ(pStation->m_fPositionZ, aStations[i].fHeight) << names[i];
    }
    doc.CloseDocument();
    opened.CloseDocument();
}

TEST(CGLTraverser2, EachCarArrangesItsLoadsWithItsOwnCursor)
{
    CGLTraverser2 a, b;
    a.SetCapacity(4);
    b.SetCapacity(4);
    b.SetTraverserLength(2.0f); // a cursor shared with this car would start a's rows elsewhere
    CTestLoad l1("L1"), l2("L2"), l3("L3"), m1("M1");
    ASSERT_TRUE(a.ArrangeLoad(&l1));
    a.GetLoadsOnCar().push_back(&l1);
    ASSERT_TRUE(b.ArrangeLoad(&m1));
    b.GetLoadsOnCar().push_back(&m1);
    ASSERT_TRUE(a.ArrangeLoad(&l2));
    a.GetLoadsOnCar().push_back(&l2);
    ASSERT_TRUE(a.ArrangeLoad(&l3)); // no room left in the row: the next row across
    a.GetLoadsOnCar().clear();
    b.GetLoadsOnCar().clear();
    const float x0 = 1.1f / 30.0f;
    EXPECT_NEAR(l1.GetLocalX(), x0 + 0.2f - 0.55f, 1e-5);
    EXPECT_NEAR(l1.m_fPositionY, x0 + 0.15f - 0.55f, 1e-5);
    EXPECT_NEAR(m1.GetLocalX(), 2.0f / 30.0f + 0.2f - 1.0f, 1e-5);
    EXPECT_NEAR(l2.GetLocalX(), x0 + 0.42f + 0.2f - 0.55f, 1e-5);
    EXPECT_NEAR(l3.GetLocalX(), l1.GetLocalX(), 1e-5);
    EXPECT_NEAR(l3.m_fPositionY, x0 + 0.32f + 0.15f - 0.55f, 1e-5);
}

// A load of 1 m x 0.8 m fills a row and the car's width: the second load taken stands on a new
// level, as high as the first load counts. A pallet counts a tenth of its height; a pallet of
// loose goods, like a box, its whole height.
TEST(CGLTraverser2, ASecondLevelStandsOnTheFirstLoadAndAPalletCountsATenthOfItsHeight)
{
    struct SCase
    {
        const char* pszKind;
        float fLevel;
    };
    for (const SCase& c :
         {SCase{"box", 1.0f}, SCase{"pallet", 0.1f}, SCase{"pallet of loose goods", 1.0f}})
    {
        SCOPED_TRACE(c.pszKind);
        CLine t(2);
        t.pCar->SetTraverserLength(1.1f);
        t.pCar->SetTraverserWidth(1.1f);
        CGLElement* pFirst = nullptr;
        if (std::string(c.pszKind) == "pallet")
            pFirst = t.model.Add(new CGLPallet);
        else if (std::string(c.pszKind) == "pallet of loose goods")
            pFirst = t.model.Add(new CGLPalletOfBara);
        else
            pFirst = t.Load("B1", "OUT");
        pFirst->SetDestination("OUT");
        CGLElement* pSecond = t.Load("B2", "OUT");
        for (CGLElement* p : {pFirst, pSecond})
        {
            p->m_fLength = 1.0f;
            p->m_fWidth = 0.8f;
            p->m_fHeight = 1.0f;
        }
        t.pCar->ReceiveTransportInstruction(RequestTo(t.pIn, "OUT"));
        ASSERT_TRUE(t.RunUntil([&] { return t.pCar->GetPhase() == 5; }));
        ASSERT_EQ(t.pCar->AddBoxFrom(pFirst, t.pIn), 1);
        ASSERT_TRUE(t.RunUntil([&] { return t.pCar->GetPhase() == 5; }));
        ASSERT_EQ(t.pCar->GetLoadsOnCar().size(), 1u);
        ASSERT_EQ(t.pCar->AddBoxFrom(pSecond, t.pIn), 1);
        const float x = 1.1f / 30.0f + 0.5f - 0.55f;
        EXPECT_NEAR(pFirst->GetLocalX(), x, 1e-5);
        EXPECT_NEAR(pFirst->m_fPositionZ, 0.0f, 1e-5);
        EXPECT_NEAR(pSecond->GetLocalX(), x, 1e-5);
        EXPECT_NEAR(pSecond->m_fPositionY, 1.1f / 30.0f + 0.4f - 0.55f, 1e-5);
        EXPECT_NEAR(pSecond->m_fPositionZ, c.fLevel, 1e-5);
    }
}

TEST(CGLTraverser2, TheDocumentsStepDrivesTheCar)
{
    CLine t;
    t.pCar->ReceiveTransportInstruction(RequestTo(t.pIn, "OUT"));
    for (int i = 0; i < 2000 && t.pCar->IsReadyForLoad() == 0; ++i)
        t.model.Step();
    ASSERT_EQ(t.pCar->IsReadyForLoad(), 1);
    ASSERT_EQ(t.pCar->AddBoxFrom(t.Load("L1", "OUT"), t.pIn), 1);
    for (int i = 0; i < 4000 && t.pOut->m_Arrived.empty(); ++i)
        t.model.Step();
    EXPECT_EQ(t.pOut->m_Arrived.size(), 1u);
}

TEST(CGLTraverser2, ADroppedRequestLetsTheNextOneBeServedInTheFollowingStep)
{
    // Mode 1 drops a head request whose work destination names no station and serves nothing
    // in that step; the next request is the head in the step after. Modes 2 and 3 drop a
    // request whose station is unknown the same way.
    for (int nMode : {1, 2})
    {
        CLine t;
        t.pCar->SetRequestMode(nMode);
        CTraverserStation* pSource = t.pIn;
        if (nMode == 2)
        {
            t.Station("TARGET", 1, 5.0f, "K");
            pSource = t.Station("SRC", 0, 1.0f, "K");
            auto* pGone = new CMessage;
            pGone->SetStringParam("m_strDestinationElementName", "NO_SUCH_STATION");
            t.pCar->ReceiveTransportInstruction(pGone);
        }
        else
            t.pCar->ReceiveTransportInstruction(RequestTo(pSource, "NOWHERE"));
        t.pCar->ReceiveTransportInstruction(RequestTo(pSource, "OUT"));
        t.model.Step();
        EXPECT_EQ(t.pCar->GetRequests().size(), 1u) << nMode;
        EXPECT_EQ(t.pCar->GetTraverserState(), 0) << nMode << ": nothing served in that step";
        t.model.Step();
        EXPECT_EQ(t.pCar->GetTraverserState(), 1) << nMode << ": the next request is taken";
        EXPECT_TRUE(t.pCar->GetRequests().empty()) << nMode;
        EXPECT_EQ(t.pCar->GetPickupSection(), pSource->GetName()) << nMode;
    }
}

TEST(CGLTraverser2, ARequestsPointIsTakenIntoTheCarsFrameHoweverTheCarIsTurned)
{
    for (float fTurn : {0.0f, 90.0f, -30.0f})
    {
        CLine t;
        t.pCar->SetRotationZ(fTurn);
        t.pCar->ReceiveTransportInstruction(RequestTo(t.pIn, "OUT"));
        ASSERT_TRUE(t.RunUntil([&] { return t.pCar->IsReadyForLoad() == 1; })) << fTurn;
        EXPECT_NEAR(t.pCar->GetCarPosition(), 2.0f, 1e-4) << fTurn;
        t.pCar->SetRotationZ(fTurn + 90.0f); // turned again: the next point follows the turn
        t.pCar->ResetForRun();
        t.pCar->ReceiveTransportInstruction(RequestTo(t.pOut, "IN"));
        ASSERT_TRUE(t.RunUntil([&] { return t.pCar->IsReadyForLoad() == 1; })) << fTurn;
        EXPECT_NEAR(t.pCar->GetCarPosition(), 7.0f, 1e-4) << fTurn;
    }
}

TEST(CGLTraverser2, AStationsRequestSetsTheLiftByItsHeightAndADeletedCarTellsItsParent)
{
    // Stations send their height as the Y destination, their place across as the Z one.
    CLine t;
    float x = 0.0f, z = 0.0f, y = 0.0f;
    t.pIn->GetPlacedPosition(&x, &z, &y);
    auto* p = new CMessage;
    p->SetStringParam("m_strDestinationElementName", "IN");
    p->SetStringParam("m_strWorkDestination", "OUT");
    p->SetFloatParam("m_fXDestination", x);
    p->SetFloatParam("m_fYDestination", 3.0f);
    p->SetFloatParam("m_fZDestination", y);
    t.pCar->ReceiveTransportInstruction(p);
    ASSERT_TRUE(t.pCar->SelectNextRequest());
    EXPECT_NEAR(t.pCar->GetLiftTarget(), 3.0f, 1e-4);

    class CParent : public CTestSink
    {
    public:
        using CTestSink::CTestSink;
        void OnElementDeleted(CGLElement* pGone) override { m_Gone.push_back(pGone); }
        std::vector<CGLElement*> m_Gone;
    };
    CParent* pParent = t.model.Add(new CParent("HOLDER"));
    auto* pCar = new CGLTraverser2(0.0f, 0.0f, 0.0f, "TRAVERSER_00002", 2, &t.model.m_doc);
    pCar->m_pParentDevice = pParent;
    const auto nCar = reinterpret_cast<std::uintptr_t>(pCar);
    delete pCar;
    ASSERT_EQ(pParent->m_Gone.size(), 1u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pParent->m_Gone[0]), nCar);
}

// A reset drops the car's loads, reservations and round-robin starts and stands the car at its
// home station: along the track at the station's place, or as a lift with its floor just below
// the station's top.
TEST(CGLTraverser2, AResetEmptiesTheCarAndStandsItAtItsHomeStation)
{
    for (int nForm : {0, 1})
    {
        CLine t;
        t.pCar->SetForm(nForm);
        t.pCar->InitializeDeviceLink();
        t.pCar->SetRequestMode(2);
        CTraverserStation* pHome = t.Station("HOME", 1, 4.0f, "K");
        pHome->m_fPositionZ = 2.0f;
        CTraverserStation* pSource = t.Station("SRC", 0, 1.0f, "K");
        pSource->m_WorkList.push_back(t.Load("S", "K"));
        ASSERT_EQ(t.pCar->AddRequest(pSource, t.Load("L", "K")), 1) << nForm;
        t.pCar->ReceiveTransportInstruction(RequestTo(pSource));
        ASSERT_TRUE(t.pCar->SelectNextRequest()) << nForm;
        EXPECT_FALSE(t.pCar->GetRoundRobin().empty()) << nForm;
        ASSERT_EQ(t.pCar->GetCurrentSection(), "SRC") << nForm;
        CTestLoad* pCarried = t.Load("C", "HOME");
        ASSERT_EQ(t.pCar->AddBoxFrom(pCarried, pSource), 1) << nForm;
        t.pCar->SetHomeSection("HOME");
        t.pCar->ResetForRun();
        EXPECT_EQ(t.pCar->GetWorkCount(), 0) << nForm;
        EXPECT_EQ(t.model.m_doc.FindElementByName("C"), nullptr) << nForm << ": removed";
        EXPECT_TRUE(t.pCar->GetReservedTargets().empty()) << nForm;
        EXPECT_TRUE(t.pCar->GetReservingSections().empty()) << nForm;
        EXPECT_TRUE(t.pCar->GetRoundRobin().empty()) << nForm;
        EXPECT_TRUE(t.pCar->GetDeliveryTarget().empty()) << nForm;
        EXPECT_TRUE(t.pCar->GetCurrentSection().empty()) << nForm;
        EXPECT_EQ(t.pCar->GetTransferState(), CGLTraverser2::TRANSFER_NONE) << nForm;
        const float fExpected = nForm == 0 ? 4.0f : 2.0f + 0.5f - 0.3f - 0.013333334f;
        EXPECT_NEAR(t.pCar->GetCarPosition(), fExpected, 1e-5) << nForm;
        // Standing there, the car runs nowhere in the next steps.
        t.RunUntil([] { return false; }, 20);
        EXPECT_NEAR(t.pCar->GetCarPosition(), fExpected, 1e-5) << nForm;
    }
}

// A station that goes takes its round-robin key with it when no other station shares it, and
// a station put on the car stands on it, as wide as the car.
TEST(CGLTraverser2, ADeletedStationTakesItsKeyAndObjectsPutOnTheCarStandOnIt)
{
    CLine t;
    t.pCar->SetRequestMode(2);
    CTraverserStation* pA = t.Station("A", 1, 4.0f, "KA");
    t.Station("B", 1, 5.0f, "KB");
    CTraverserStation* pSource = t.Station("SRC", 0, 1.0f, "KA");
    pSource->m_WorkList.push_back(t.Load("S", "X"));
    CGLElement* pTarget = nullptr;
    ASSERT_TRUE(t.pCar->FindTargetSection(2, "KA", pTarget));
    ASSERT_TRUE(t.pCar->FindTargetSection(2, "KB", pTarget));
    ASSERT_EQ(t.pCar->GetRoundRobin().size(), 2u);
    t.model.m_doc.RemoveElement(pA, 1);
    EXPECT_EQ(t.pCar->FindIOSection("A"), nullptr);
    ASSERT_EQ(t.pCar->GetRoundRobin().size(), 2u) << "KA is still the source's, KB is B's";
    t.model.m_doc.RemoveElement(pSource, 1);
    ASSERT_EQ(t.pCar->GetRoundRobin().size(), 1u);
    EXPECT_EQ(t.pCar->GetRoundRobin().begin()->first, "KB");

    // In mode 3 a load's destination that no station matches is asked as a key and kept as
    // "1"; the next deletion of anything, here a load, sweeps it out of what a save would hold.
    {
        CLine u;
        u.pCar->SetRequestMode(3);
        u.Station("T", 1, 4.0f, "K");
        CTraverserStation* pFrom = u.Station("FROM", 0, 1.0f, "K");
        CTestLoad* pLoad = u.Load("L", "NOWHERE");
        pFrom->m_WorkList.push_back(pLoad);
        EXPECT_EQ(u.pCar->RequestTransfer(pFrom, pLoad), 0);
        ASSERT_EQ(u.pCar->GetRoundRobin().count("NOWHERE"), 1u);
        EXPECT_EQ(u.pCar->GetRoundRobin().at("NOWHERE"), "1");
        u.model.m_doc.RemoveElement(u.Load("GONE", "K"), 1);
        EXPECT_EQ(u.pCar->GetRoundRobin().count("NOWHERE"), 0u);
    }

    for (int nForm : {0, 1})
    {
        CGLTraverser2 car;
        car.SetForm(nForm);
        CTestLoad object("OBJ");
        object.SetHeight(0.4f);
        object.SetRotationZ(10.0f);
        car.OnChildAdded(&object);
        ASSERT_EQ(car.GetAttachedObjects().size(), 1u);
        EXPECT_FLOAT_EQ(object.GetWidth(), car.GetTraverserWidth()) << nForm;
        EXPECT_FLOAT_EQ(object.m_fPositionZ, 0.4f + car.GetTraverserHeight()) << nForm;
        EXPECT_FLOAT_EQ(object.m_fRotationZ, nForm == 1 ? 100.0f : 10.0f) << nForm;
        car.OnElementDeleted(&object);
        EXPECT_TRUE(car.GetAttachedObjects().empty()) << nForm;
    }
}

// Each trip starts and stops as the traverser's own trace lines, and runs by the profile whose
// distance bounds hold its length (the last one when none does).
TEST(CGLTraverser2, TripsAreTracedAndRunByTheProfileTheirLengthFallsIn)
{
    struct
    {
        std::vector<float> bounds;
        int nDeliveryProfile; // the trip of 5 m from the input to the output section
    } const aCases[] = {{{0.0f, 3.0f, 6.0f, 9.0f}, 1}, {{0.0f, 3.0f, 4.0f, 4.5f}, 2}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nDeliveryProfile);
        CLineOf<CTraceDoc> t;
        t.pCar->ResizeMotionProfiles(3, 1);
        t.pCar->SetProfileCount(3);
        t.pCar->ProfileDistances() = c.bounds;
        t.pCar->ReceiveTransportInstruction(RequestTo(t.pIn, "OUT"));
        t.pCar->TransferStep(0.05f, 0, nullptr);
        EXPECT_EQ(t.pCar->GetMotion().m_nProfile, 0); // 1.45 m from where a new car stands
        ASSERT_TRUE(t.RunUntil([&] { return t.pCar->IsReadyForLoad() == 1; }));
        const std::vector<CTestDocServices::STrace>& trace = t.model.m_doc.m_Trace;
        ASSERT_EQ(trace.size(), 2u);
        EXPECT_EQ(trace[0].m_strText, " Traverser Start.");
        EXPECT_EQ(trace[0].m_nKind, 36);
        EXPECT_EQ(trace[1].m_strText, " Traverser Stop.");
        EXPECT_EQ(trace[1].m_nKind, 37);
        for (const CTestDocServices::STrace& line : trace)
        {
            EXPECT_EQ(line.m_nSeverity, 0);
            EXPECT_EQ(line.m_pElement, t.pCar);
        }
        ASSERT_EQ(t.pCar->AddBoxFrom(t.Load("L1", "OUT"), t.pIn), 1);
        ASSERT_TRUE(t.RunUntil([&] { return t.pCar->GetTraverserState() == 2; }));
        EXPECT_EQ(t.pCar->GetMotion().m_nProfile, c.nDeliveryProfile);
        EXPECT_EQ(trace.size(), 3u);
    }
}

// The empty car runs to the pick-up station at the empty set's speed (0.7 m/s), the car with its
// load to the destination at the loaded set's (0.5 m/s), and home again empty.
TEST(CGLTraverser2, TheCarRunsEmptyToThePickupAndLoadedToTheDestination)
{
    CLine t;
    t.pCar->SetHomeSection("IN");
    float fTop = 0.0f;
    auto runTo = [&](auto done)
    {
        fTop = 0.0f;
        float fLast = t.pCar->GetCarPosition();
        return t.RunUntil(
            [&]
            {
                fTop = std::max(fTop, std::fabs(t.pCar->GetCarPosition() - fLast) / 0.05f);
                fLast = t.pCar->GetCarPosition();
                return done();
            });
    };
    t.pCar->ReceiveTransportInstruction(RequestTo(t.pIn, "OUT"));
    ASSERT_TRUE(runTo([&] { return t.pCar->IsReadyForLoad() == 1; }));
    EXPECT_NEAR(fTop, 0.7f, 1e-3) << "to the pick-up, empty";
    ASSERT_EQ(t.pCar->AddBoxFrom(t.Load("L1", "OUT"), t.pIn), 1);
    ASSERT_TRUE(runTo([&] { return t.pCar->GetTransferState() == 2; }));
    EXPECT_NEAR(t.pCar->GetCarPosition(), 7.0f, 1e-4);
    EXPECT_NEAR(fTop, 0.5f, 1e-3) << "to the destination, loaded";
    ASSERT_TRUE(runTo([&] { return t.pCar->GetTraverserState() == 6; }));
    EXPECT_NEAR(t.pCar->GetCarPosition(), 2.0f, 1e-4);
    EXPECT_NEAR(fTop, 0.7f, 1e-3) << "home, empty";
}

// A load taken whose destination names no station does not move onto the car: the car waits at
// the pick-up station with it. One whose station went while it rode on the car is left on it when
// the delivery before it ends.
TEST(CGLTraverser2, ALoadForNoStationStaysWhereItIsAndTheCarGoesOn)
{
    {
        CLine t;
        t.pCar->ReceiveTransportInstruction(RequestTo(t.pIn, "OUT"));
        ASSERT_TRUE(t.RunUntil([&] { return t.pCar->IsReadyForLoad() == 1; }));
        CTestLoad* pLoad = t.Load("L1", "NOWHERE");
        ASSERT_EQ(t.pCar->AddBoxFrom(pLoad, t.pIn), 1);
        t.RunUntil([] { return false; }, 200);
        EXPECT_EQ(t.pCar->GetHeldWork(), pLoad);
        EXPECT_EQ(t.pCar->GetTransferState(), CGLTraverser2::TRANSFER_READY);
        EXPECT_EQ(t.pCar->GetTraverserState(), CGLTraverser2::STATE_FETCHING);
        EXPECT_NEAR(t.pCar->GetCarPosition(), 2.0f, 1e-4);
        EXPECT_FALSE(t.pIn->HasBit(CGLTraverser2::STATION_TAKING_BIT));
    }
    CLine t(2);
    CTraverserStation* pOut2 = t.Station("OUT2", 1, 5.0f);
    t.pCar->ReceiveTransportInstruction(RequestTo(t.pIn, "OUT"));
    ASSERT_TRUE(t.RunUntil([&] { return t.pCar->IsReadyForLoad() == 1; }));
    CTestLoad* pFirst = t.Load("L1", "OUT");
    ASSERT_EQ(t.pCar->AddBoxFrom(pFirst, t.pIn), 1);
    ASSERT_TRUE(t.RunUntil([&] { return t.pCar->GetPhase() == 5; }));
    CTestLoad* pSecond = t.Load("L2", "OUT2");
    ASSERT_EQ(t.pCar->AddBoxFrom(pSecond, t.pIn), 1);
    ASSERT_TRUE(t.RunUntil([&] { return t.pCar->GetTraverserState() == 2; }));
    pFirst->SetDestination("NOWHERE");
    ASSERT_TRUE(t.RunUntil([&] { return !pOut2->m_Arrived.empty(); }));
    EXPECT_EQ(pOut2->m_Arrived[0], pSecond);
    EXPECT_EQ(t.pCar->GetTraverserState(), CGLTraverser2::STATE_DELIVERING);
    t.pCar->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(t.pCar->GetTraverserState(), CGLTraverser2::STATE_IDLE);
    ASSERT_EQ(t.pCar->GetLoadsOnCar().size(), 1u);
    EXPECT_EQ(t.pCar->GetLoadsOnCar()[0], pFirst);
    EXPECT_NEAR(t.pCar->GetCarPosition(), 5.0f, 1e-4);
    EXPECT_TRUE(t.pOut->m_Arrived.empty());
}

// A choice that found no target is made again as soon as what it reads changes, even when no
// request, reservation or load count changes: in mode 3 the requesting station's load given a
// destination a station matches, in mode 2 a station's match text set to the requester's key,
// or a station of that key turned to the side that takes loads from the car.
TEST(CGLTraverser2, AChoiceThatFoundNoTargetIsMadeAgainOnceItsKeyMatches)
{
    for (int nCase : {2, 3, 4})
    {
        const int nMode = nCase == 3 ? 3 : 2;
        SCOPED_TRACE(nCase);
        CLine t;
        t.pCar->SetRequestMode(nMode);
        CTraverserStation* pTarget =
            t.Station("TARGET", nCase == 4 ? 0 : 1, 5.0f, nCase == 2 ? "OTHER" : "K");
        CTraverserStation* pSource = t.Station("SRC", 0, 1.0f, "K");
        CTestLoad* pLoad = t.Load("L", "NOWHERE");
        pSource->m_WorkList.push_back(pLoad);
        t.pCar->ReceiveTransportInstruction(RequestTo(pSource));
        for (int i = 0; i < 3; ++i)
            t.model.Step();
        ASSERT_EQ(t.pCar->GetTraverserState(), 0) << "no target yet";
        if (nCase == 3)
            pLoad->SetDestination("K");
        else if (nCase == 2)
            pTarget->SetDestinationKey("K");
        else
            pTarget->SetDirection(1);
        t.model.Step();
        EXPECT_EQ(t.pCar->GetTraverserState(), 1) << "the request is taken in the next step";
        EXPECT_EQ(t.pCar->GetDeliveryTarget(), "TARGET");
    }
}

// A model saved after a car in mode 2 chose a target by round robin and a station reserved one,
// and opened again, keeps the starts and the pairs: the next station to ask reserves the same
// target in the reopened model as in the one never saved, and the first pair's target is still
// the one served for its station.
TEST(CGLTraverser2, AReopenedModelKeepsTheRoundRobinAndTheReservations)
{
    CQoremuDoc doc;
    auto add = [&doc](auto* p, const char* pszName)
    {
        p->m_strName = pszName;
        p->SetDocument(&doc);
        doc.AddElement(p, true);
        return p;
    };
    auto* pCar = add(new CGLTraverser2, "TRAVERSER_00001");
    pCar->SetRequestMode(2);
    pCar->SetCapacity(2);
    std::vector<CGLIOSection2*> stations;
    for (const char* psz : {"A", "B", "C", "D", "SRC", "R1", "R2"})
    {
        auto* p = add(new CGLIOSection2, psz);
        p->SetDirection(std::string(psz).size() == 1 ? 1 : 0);
        p->SetDestinationKey("K");
        ASSERT_TRUE(pCar->AttachIOSection(p));
        stations.push_back(p);
    }
    // List order R2, R1, SRC, D, C, B, A: the first choice is D, the start moves to C.
    pCar->ReceiveTransportInstruction(RequestTo(stations[4]));
    ASSERT_TRUE(pCar->TransferStep(0.1f, 0, nullptr));
    ASSERT_EQ(pCar->GetDeliveryTarget(), "D");
    ASSERT_EQ(pCar->RequestTransfer(stations[5], nullptr), 1);
    ASSERT_EQ(pCar->GetReservedTargets().size(), 1u);
    ASSERT_EQ(pCar->GetReservedTargets()[0]->GetName(), "C");

    CQoremuDoc opened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, opened, strError)) << strError;
    auto* pRead = dynamic_cast<CGLTraverser2*>(opened.FindElementByName("TRAVERSER_00001"));
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetRoundRobin(), pCar->GetRoundRobin());
    EXPECT_EQ(pRead->GetDeliveryTarget(), "D");
    auto names = [](const CElementList& list)
    {
        std::vector<std::string> v;
        for (const CGLElement* p : list)
            v.push_back(p != nullptr ? p->GetName() : "?");
        return v;
    };
    ASSERT_EQ(names(pRead->GetReservingSections()), std::vector<std::string>{"R1"});
    ASSERT_EQ(names(pRead->GetReservedTargets()), std::vector<std::string>{"C"});
    for (CGLTraverser2* p : {pCar, pRead})
    {
        SCOPED_TRACE(p == pCar ? "unsaved" : "reopened");
        ASSERT_EQ(p->RequestTransfer(p->FindIOSection("R2"), nullptr), 1);
        EXPECT_EQ(names(p->GetReservedTargets()), (std::vector<std::string>{"C", "B"}));
    }
}

// A request-queue car deleted by the user while the run stands still, with a load it is taking
// on, one on its car or one it is handing over to a station, and given back by the undo goes on
// with that load: the
// load leaves the car, and the line makes and holds as many loads as the one left alone, where
// before a load given back part way through its hand-over stayed on the idle car for good.
TEST(CGLTraverser2, ACarWhoseDeleteIsUndoneCarriesItsLoadOn)
{
    struct SMoment
    {
        const char* pszName;
        CGLElement* (*load)(CGLTraverser2* pCar); // the car's load at that moment, else null
    };
    const SMoment moments[] = {
        {"taken on",
         [](CGLTraverser2* p) {
             return p->GetTransferState() == CGLTraverser2::TRANSFER_LOADING ? p->GetHeldWork()
                                                                             : nullptr;
         }},
        {"on the car",
         [](CGLTraverser2* p)
         {
             return p->GetTransferState() == CGLTraverser2::TRANSFER_NONE &&
                            !p->GetLoadsOnCar().empty()
                        ? p->GetLoadsOnCar().front()
                        : nullptr;
         }},
        {"handed over",
         [](CGLTraverser2* p)
         {
             return p->GetTransferState() == CGLTraverser2::TRANSFER_UNLOADING &&
                            p->GetTransferPosition() != 0.0f
                        ? p->GetHeldWork()
                        : nullptr;
         }},
    };
    for (const SMoment& moment : moments)
    {
        SCOPED_TRACE(moment.pszName);
        SEditedAndAlone models;
        ASSERT_TRUE(models.OpenSeed("TransferCarSectionLine.emu"));
        CQoremuDoc* pEdited = models.pEdited.get();
        auto* pCar = FirstElementOfClass<CGLTraverser2>(*pEdited);
        ASSERT_NE(pCar, nullptr);
        for (int i = 0; i < 2000 && moment.load(pCar) == nullptr; ++i)
            models.Run(1);
        CGLElement* pLoad = moment.load(pCar);
        ASSERT_NE(pLoad, nullptr) << "the car never came to that";
        const std::string strLoad = pLoad->GetName();
        const int nState = pCar->GetTraverserState();

        pEdited->ClearSelection();
        pEdited->SelectElement(pCar);
        pEdited->OnDelete();
        ASSERT_EQ(pEdited->FindElement(strLoad), nullptr);
        ASSERT_TRUE(pEdited->Undo());
        pEdited->ClearSelection();
        EXPECT_EQ(moment.load(pCar), pLoad);
        EXPECT_EQ(pCar->GetTraverserState(), nState);

        models.Run(600);
        CGLElement* pLeft = pEdited->FindElement(strLoad);
        EXPECT_TRUE(pLeft == nullptr || pLeft->GetParentDevice() != pCar)
            << "the load stays on the car";
        EXPECT_EQ(CountMade(*pEdited), CountMade(*models.pAlone));
        EXPECT_EQ(pEdited->GetElementCount(), models.pAlone->GetElementCount());
    }
}
