#include "CarTestKit.h"
#include "devices/conveyors/GLInputSection.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/loads/Box.h"
#include "devices/loads/DePalletizingStation2.h"
#include "devices/vehicles/GLAGVcontroller.h"
#include "devices/vehicles/GLCarTrackCurve.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "elements/SharedFunctions.h"
#include "geometry/Vect3f.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace
{
using C = CGLCar;

// A track with an output section attached as its out-station at x.
CGLOutputSection* AddOutStation(CCarModel& model, CGLCarTrackBase* pTrack, float x)
{
    auto* p = model.Add(new CGLOutputSection(x, 0.0f, 0.0f, "OUT", 0, &model.m_doc, pTrack));
    pTrack->AttachOutStation(p);
    return p;
}

// Brings the car to its pickup: it waits there for a load.
void WaitAtPickup(CGLCar* pCar)
{
    pCar->FireJob(0);
    pCar->FireJob(4);
}

// Brings the car to its pickup and has it arrive at the input section "IN", which then hands it
// its load.
void ArriveAtTheInput(CGLCar* pCar)
{
    WaitAtPickup(pCar);
    pCar->m_strDestination = "IN";
    pCar->SetArrived(1);
}

// The unloading platform the track's creation command (33894) makes on it, the one of the model.
void MakeUnloadingPlatform(CCarModel& model, CGLCarTrackBase* pTrack, CGLElement*& pStation)
{
    model.m_doc.ClearSelection();
    model.m_doc.SelectElement(pTrack);
    ASSERT_TRUE(model.m_doc.OnCreationCommand(33894));
    CElementList stations;
    model.m_doc.GetElementsOfClass(stations, RUNTIME_CLASS(CGLDePalletizingStation2));
    ASSERT_EQ(stations.size(), 1u);
    pStation = stations.front();
}

// A car "C" 1 m along a 6 m track "T" with the output section "OUT" 3 m along it, and the load
// "BOX" bound for that section.
struct SCarWithALoad
{
    CGLCar* pCar;
    CGLOutputSection* pOut;
    CTestLoad* pLoad;
};
SCarWithALoad AddCarWithALoadForOut(CCarModel& model)
{
    CGLCarTrackBase* pTrack = model.AddTrack("T", 6.0f);
    CGLCar* pCar = model.AddCar("C", pTrack, 1.0f);
    CGLOutputSection* pOut = AddOutStation(model, pTrack, 3.0f);
    CTestLoad* pLoad = model.AddLoad("BOX");
    pLoad->m_strDestination = "OUT";
    return {pCar, pOut, pLoad};
}

// Starts the run, hands the car waiting at its pick-up the load and steps (at most 40 times)
// until the car unloads it at its station: whether it does.
bool CarryToItsStation(CCarModel& model, CGLCar* pCar, CGLElement* pLoad)
{
    model.Start();
    WaitAtPickup(pCar);
    if (pCar->TakeLoad(pLoad) != 1)
        return false;
    for (int i = 0; i < 40 && pCar->GetJobState() != CGLCar::JOB_UNLOADING; ++i)
        model.Step();
    return pCar->GetJobState() == CGLCar::JOB_UNLOADING;
}

TEST(Car, SpeedIsSignedByDirectionAndZeroWithoutPower)
{
    struct SCase
    {
        bool bForward;
        int bPower;
        float fSpeed;
    };
    for (const SCase& c : {SCase{true, 1, 1.5f}, SCase{false, 1, -1.5f}, SCase{true, 0, 0.0f}})
    {
        C car;
        car.SetSpeedProperty(1.5f);
        c.bForward ? car.SetForward() : car.SetBackward();
        car.m_bPower = c.bPower;
        EXPECT_FLOAT_EQ(car.GetSpeed(), c.fSpeed);
    }
}

TEST(Car, RunResetReturnsHomeUnlessTheHomeTrackIsGone)
{
    CScopedMessageRecorder messages;
    CCarModel model;
    CGLCarTrackBase* pHome = model.AddTrack("HOME", 6.0f);
    CGLCarTrackBase* pOther = model.AddTrack("OTHER", 6.0f);
    C* pCar = model.AddCar("C1", pHome, 2.0f);
    pCar->CaptureHome();
    C* pLost = model.AddCar("C2", pOther, 4.0f);
    pLost->SetHomeTrack("GONE");
    pCar->SetLocalX(5.0f);
    model.Reset();
    EXPECT_FLOAT_EQ(pCar->GetLocalX(), 2.0f);
    EXPECT_EQ(pCar->GetParentDevice(), pHome);
    EXPECT_FLOAT_EQ(pLost->GetLocalX(), 4.0f);
    EXPECT_EQ(pLost->GetParentDevice(), pOther);
    // No dispatcher is linked to either car: each reset asks for one, naming the car.
    EXPECT_TRUE(messages.Contains("请连接上与平板车(C1)相对应的转车轨道控制器"));
    EXPECT_TRUE(messages.Contains("请连接上与平板车(C2)相对应的转车轨道控制器"));

    // A home on another track: the car moves over to it.
    pCar->SetParentLink(pOther);
    pHome->RemoveCar(pCar);
    pOther->GetWorkList().push_back(pCar);
    pOther->SortCarsByPosition();
    pCar->SetLocalX(0.5f);
    pCar->ResetForRun();
    EXPECT_EQ(pCar->GetParentDevice(), pHome);
    EXPECT_FLOAT_EQ(pCar->GetLocalX(), 2.0f);
    EXPECT_EQ(pOther->GetWorkCount(), 1);
    EXPECT_EQ(pHome->GetWorkCount(), 1);

    // A plain home track takes the car whatever lane the car kept (one of a forking track that
    // had the name before): it has only the one.
    C* pForked = model.AddCar("C3", pOther, 3.0f);
    pForked->SetHomeTrack("HOME");
    pForked->SetHomeLane(1);
    pForked->SetHomePosition(5.0f, 0.0f, 0.0f);
    pForked->ResetForRun();
    EXPECT_EQ(pForked->GetParentDevice(), pHome);
    EXPECT_FLOAT_EQ(pForked->GetLocalX(), 5.0f);
    EXPECT_EQ(pHome->GetWorkCount(), 2);
}

// The command that stores the start pose, given to a selected car, makes where the car stands
// its home: its track and its X there, to which each run reset brings it back.
TEST(Car, TheStartPoseCommandMakesWhereTheCarStandsItsHome)
{
    CScopedMessageRecorder messages;
    CCarModel model;
    CGLCarTrackBase* pFirst = model.AddTrack("FIRST", 6.0f);
    CGLCarTrackBase* pSecond = model.AddTrack("SECOND", 6.0f);
    C* pCar = model.AddCar("C1", pFirst, 2.0f);
    pCar->CaptureHome();
    CQoremuDoc& doc = model.m_doc;
    auto storeStartPose = [&doc, pCar]
    {
        doc.ClearSelection();
        doc.SelectElement(pCar);
        ASSERT_TRUE(doc.OnCreationCommand(33152));
    };
    pCar->SetLocalX(3.5f);
    storeStartPose();
    pCar->SetLocalX(5.0f);
    model.Reset();
    EXPECT_EQ(pCar->GetParentDevice(), pFirst);
    EXPECT_FLOAT_EQ(pCar->GetLocalX(), 3.5f);

    // Stored on another track, that track is its home.
    pFirst->RemoveCar(pCar);
    pCar->SetParentLink(pSecond);
    pSecond->GetWorkList().push_back(pCar);
    pSecond->RecomputeOccupancy();
    pCar->SetLocalX(1.5f);
    storeStartPose();
    EXPECT_EQ(pCar->GetHomeTrack(), "SECOND");
    pCar->SetLocalX(4.0f);
    model.Reset();
    EXPECT_EQ(pCar->GetParentDevice(), pSecond);
    EXPECT_FLOAT_EQ(pCar->GetLocalX(), 1.5f);
    EXPECT_EQ(pSecond->GetWorkCount(), 1);
    EXPECT_EQ(pFirst->GetWorkCount(), 0);
}

TEST(Car, LoadReachesThePutPointAfterThePutTimeAndIsOfferedNext)
{
    CScopedMessageRecorder messages;
    CCarModel model(0.25);
    auto [pCar, pOut, pLoad] = AddCarWithALoadForOut(model);
    ASSERT_TRUE(CarryToItsStation(model, pCar, pLoad));
    EXPECT_NEAR(pCar->GetLocalX(), 3.0f - 0.001f, 1e-5);
    float afPut[3];
    pOut->GetCarHandOverPoint(&afPut[0], &afPut[1], &afPut[2]);
    model.Step(4);
    EXPECT_EQ(pCar->GetHeldObject1(), pLoad);
    EXPECT_NEAR(pLoad->GetLocalX(), afPut[0], 1e-4);
    EXPECT_NEAR(pLoad->m_fPositionZ, afPut[1], 1e-4);
    EXPECT_NEAR(pLoad->m_fPositionY, afPut[2], 1e-4);
    model.Step();
    EXPECT_EQ(pOut->GetHeldObject1(), pLoad);
    EXPECT_EQ(pCar->GetHeldObject1(), nullptr);
    EXPECT_EQ(pCar->GetJobState(), C::JOB_IDLE);
    EXPECT_EQ(pCar->m_strDestination, "BASE");
}

// A station that goes away while the car hands it the load: the car keeps the load, leaves the
// hand-over and says why, instead of standing unloading on its track for ever.
TEST(Car, AStationGoneDuringTheHandOverLeavesTheCarWithItsLoadAndAMessage)
{
    CScopedMessageRecorder messages;
    CCarModel model(0.25);
    auto [pCar, pOut, pLoad] = AddCarWithALoadForOut(model);
    ASSERT_TRUE(CarryToItsStation(model, pCar, pLoad));
    model.Step();
    messages.Clear();
    model.m_doc.RemoveElement(pOut, 1);
    model.Step();
    EXPECT_EQ(pCar->GetHeldObject1(), pLoad);
    EXPECT_NE(pCar->GetJobState(), C::JOB_UNLOADING);
    EXPECT_TRUE(messages.Contains(LoadResourceString(749)));
    EXPECT_EQ(pCar->IsArrived(), 0);
    EXPECT_FALSE(pCar->IsStopOnTrack());
}

// A station deleted while the car drives its load there, or while the car hands the load over,
// leaves the car standing with the load; an output section the user then places under that
// name takes it: the car drives on to it and delivers.
TEST(Car, AStationPlacedAgainUnderTheGoneOnesNameTakesTheLoadTheCarKept)
{
    for (const bool bDuringHandOver : {false, true})
    {
        SCOPED_TRACE(bDuringHandOver ? "gone during the hand-over" : "gone on the way");
        CScopedMessageRecorder messages;
        CCarModel model(0.25);
        CGLCarTrackBase* pTrack = model.AddTrack("T", 8.0f);
        C* pCar = model.AddCar("C", pTrack, 1.0f);
        CGLOutputSection* pOut = AddOutStation(model, pTrack, 6.0f);
        CTestLoad* pLoad = model.AddLoad("BOX");
        pLoad->m_strDestination = "OUT";
        if (bDuringHandOver)
        {
            ASSERT_TRUE(CarryToItsStation(model, pCar, pLoad));
            model.Step();
        }
        else
        {
            model.Start();
            WaitAtPickup(pCar);
            ASSERT_EQ(pCar->TakeLoad(pLoad), 1);
            model.Step(2);
            ASSERT_EQ(pCar->GetJobState(), C::JOB_TO_DELIVERY);
        }
        model.m_doc.RemoveElement(pOut, 1); // as a deletion while the model runs: for good
        model.Step(8);
        ASSERT_EQ(pCar->GetJobState(), C::JOB_IDLE);
        ASSERT_EQ(pCar->GetHeldObject1(), pLoad) << "nothing to take it: the car keeps the load";
        const float xStanding = pCar->GetLocalX();

        CGLOutputSection* pNew =
            model.Add(new CGLOutputSection(7.5f, 0.0f, 0.0f, "OUT", 0, &model.m_doc, pTrack));
        ASSERT_EQ(pTrack->AttachOutStation(pNew), 1);
        if (!model.m_doc.IsRunning()) // the message of the lost station stopped the run
            model.m_doc.StartSimulation();
        for (int i = 0; i < 80 && pNew->GetHeldObject1() == nullptr; ++i)
            model.Step();
        EXPECT_EQ(pNew->GetHeldObject1(), pLoad);
        EXPECT_EQ(pCar->GetHeldObject1(), nullptr);
        EXPECT_EQ(pCar->GetJobState(), C::JOB_IDLE);
        EXPECT_EQ(pCar->m_strDestination, "BASE");
        EXPECT_NE(pCar->GetLocalX(), xStanding) << "it drove back to the new station";
    }
}

// On a bar-form section the car puts its load on the carriage where it rests, at the deck top:
// at the end of the bar the carriage starts out from, on a turned track as on a straight one.
TEST(Car, OnABarSectionTheLoadIsPutOnTheCarriageAtRest)
{
    for (const float fTrackTurn : {0.0f, 30.0f})
    {
        SCOPED_TRACE(fTrackTurn);
        CScopedMessageRecorder messages;
        CCarModel model(0.25);
        CGLCarTrackBase* pTrack = model.AddTrack("T", 6.0f);
        pTrack->m_fRotationZ = fTrackTurn;
        C* pCar = model.AddCar("C", pTrack, 1.0f);
        CGLOutputSection* pOut = AddOutStation(model, pTrack, 3.0f);
        pOut->SetAction(CInOutputSectionCommon::ACTION_BAR);
        pOut->SetBarLength(3.0f);
        pOut->SetBarDiameter(0.1f);
        pOut->ResetForRun();
        CTestLoad* pLoad = model.AddLoad("BOX");
        pLoad->m_strDestination = "OUT";
        ASSERT_TRUE(CarryToItsStation(model, pCar, pLoad));
        model.Step(4);
        ASSERT_EQ(pCar->GetHeldObject1(), pLoad);
        // The carriage rests at the start of its travel: half the bar less half its own length
        // back from the section's centre.
        CVect3f rest(-(3.0f - pOut->GetLength()) / 2.0f, 0.1f + pOut->GetHeight(), 0.0f);
        pOut->LocalToWorld(rest);
        EXPECT_NEAR(pLoad->GetLocalX(), rest.x, 1e-4);
        EXPECT_NEAR(pLoad->m_fPositionZ, rest.y, 1e-4);
        EXPECT_NEAR(pLoad->m_fPositionY, rest.z, 1e-4);
        model.Step();
        EXPECT_EQ(pOut->GetHeldObject1(), pLoad);
    }
}

// What a car does once its load is handed over: return home or park only when its dispatcher
// assigns in mode 1, returning home winning over parking; otherwise it is idle again.
TEST(Car, AfterADeliveryTheFlagsAndTheDispatchersModeDecideWhereTheCarGoes)
{
    struct SCase
    {
        int nFlags;
        int nAssignMode; // -1: no dispatcher linked
        int nState;
    };
    for (const SCase& c : {SCase{0, 1, C::JOB_IDLE}, SCase{C::CAR_RETURN_HOME, 1, C::JOB_RETURNING},
                           SCase{C::CAR_RETURN_HOME, 0, C::JOB_IDLE},
                           SCase{C::CAR_PARK, 1, C::JOB_PARKED}, SCase{C::CAR_PARK, 0, C::JOB_IDLE},
                           SCase{C::CAR_PARK | C::CAR_RETURN_HOME, 1, C::JOB_RETURNING},
                           SCase{C::CAR_PARK, -1, C::JOB_IDLE}})
    {
        SCOPED_TRACE(c.nFlags * 10 + c.nAssignMode);
        CScopedMessageRecorder messages;
        CCarModel model(0.25);
        CGLCarTrackBase* pTrack = model.AddTrack("T", 6.0f);
        C* pCar = model.AddCar("C", pTrack, 1.0f);
        pCar->CaptureHome();
        pCar->SetFlags(C::CAR_FORWARD_ROUTES | C::CAR_BACKWARD_ROUTES | c.nFlags);
        if (c.nAssignMode >= 0)
        {
            auto* pDispatcher =
                model.Add(new CGLAGVcontroller(0.0f, 0.0f, 0.0f, "DISPATCH", 0, &model.m_doc));
            pDispatcher->SetAssignMode(c.nAssignMode);
            AddNamedConnectionPair(ControlConnectName(3), pDispatcher, pCar);
        }
        CGLOutputSection* pOut = AddOutStation(model, pTrack, 3.0f);
        CTestLoad* pLoad = model.AddLoad("BOX");
        pLoad->m_strDestination = "OUT";
        model.Start();
        WaitAtPickup(pCar);
        ASSERT_EQ(pCar->TakeLoad(pLoad), 1);
        for (int i = 0; i < 80 && pOut->GetHeldObject1() != pLoad; ++i)
            model.Step();
        ASSERT_EQ(pOut->GetHeldObject1(), pLoad);
        EXPECT_EQ(pCar->GetJobState(), c.nState);
        EXPECT_EQ(pCar->m_strDestination, "BASE");
        if (c.nState == C::JOB_RETURNING)
        {
            // Back at its home place it is done.
            for (int i = 0; i < 80 && pCar->GetJobState() == C::JOB_RETURNING; ++i)
                model.Step();
            EXPECT_NEAR(pCar->GetLocalX(), 1.0f, 0.01f);
            EXPECT_EQ(pCar->GetJobState(), c.nFlags & C::CAR_PARK ? C::JOB_PARKED : C::JOB_IDLE);
        }
    }
}

TEST(Car, RouteDirectionFollowsTheFlagsAndTheShorterWay)
{
    struct SCase
    {
        int nFlags;
        float fTargetX;
        bool bFound;
        int bForward;
    };
    // A ring of two tracks of 2 m; the car stands at 1.0 on the first.
    for (const SCase& c : {SCase{3, 1.0f, true, 1}, SCase{3, 1.5f, true, 0},
                           SCase{1, 1.5f, true, 1}, SCase{2, 0.5f, true, 0}})
    {
        CCarModel model;
        CGLCarTrackBase* p1 = model.AddTrack("T1", 2.0f);
        CGLCarTrackBase* p2 = model.AddTrack("T2", 2.0f);
        CCarModel::Chain(p1, p2);
        CCarModel::Chain(p2, p1);
        C* pCar = model.AddCar("C", p1, 1.0f);
        model.Add(new CGLOutputSection(c.fTargetX, 0.0f, 0.0f, "OUT", 0, &model.m_doc, p2));
        pCar->SetFlags(c.nFlags);
        c.bForward ? pCar->SetBackward() : pCar->SetForward();
        double dLength = 0.0;
        bool bSame = false;
        EXPECT_EQ(pCar->PlanRouteTo("OUT", &dLength, &bSame, 0), c.bFound);
        EXPECT_EQ(pCar->IsForward(), c.bForward) << c.nFlags << " " << c.fTargetX;
        EXPECT_EQ(pCar->GetRouteTracks(), CElementList{p2});
        EXPECT_FALSE(bSame);
    }
}

// A target on the car's own track lies the way between the two places one way, and the rest of
// the ring the other way, whichever side of the car it stands.
TEST(Car, ATargetOnTheCarsOwnTrackIsTheWayBetweenOneWayAndRoundTheRingTheOther)
{
    struct SCase
    {
        float fTargetX;
        int nDirection;
        double dLength;
    };
    // A ring of two tracks of 3 m; the car stands at 1.0 on the first.
    for (const SCase& c : {SCase{2.5f, 1, 1.5}, SCase{2.5f, -1, 1.0 + 3.0 + 0.5},
                           SCase{0.5f, 1, 2.0 + 3.0 + 0.5}, SCase{0.5f, -1, 0.5}})
    {
        SCOPED_TRACE(c.fTargetX * 10 + c.nDirection);
        CCarModel model;
        CGLCarTrackBase* p1 = model.AddTrack("T1", 3.0f);
        CGLCarTrackBase* p2 = model.AddTrack("T2", 3.0f);
        CCarModel::Chain(p1, p2);
        CCarModel::Chain(p2, p1);
        C* pCar = model.AddCar("C", p1, 1.0f);
        model.Add(new CGLOutputSection(c.fTargetX, 0.0f, 0.0f, "OUT", 0, &model.m_doc, p1));
        pCar->SetFlags(C::CAR_FORWARD_ROUTES | C::CAR_BACKWARD_ROUTES);
        EXPECT_NEAR(pCar->RouteLengthTo("OUT", c.nDirection), c.dLength, 1e-5);
        // Planned, the shorter way is the one taken, and the car stays on its track.
        double dLength = 0.0;
        bool bSame = false;
        ASSERT_TRUE(pCar->PlanRouteTo("OUT", &dLength, &bSame, 0));
        EXPECT_NEAR(dLength, c.fTargetX > 1.0f ? 1.5 : 0.5, 1e-5);
        EXPECT_TRUE(bSame);
    }
}

TEST(Car, APlanningThatFindsNoRouteOrMayNotDriveLeavesNoOldRoute)
{
    struct SCase
    {
        int nFlags;
        const char* pszTarget;
        bool bFound;
    };
    // The ring of two tracks; a third track "FAR" is linked to neither.
    for (const SCase& c : {SCase{0, "OUT", true}, SCase{1, "AWAY", false}})
    {
        CCarModel model;
        CGLCarTrackBase* p1 = model.AddTrack("T1", 2.0f);
        CGLCarTrackBase* p2 = model.AddTrack("T2", 2.0f);
        CGLCarTrackBase* pFar = model.AddTrack("FAR", 2.0f);
        CCarModel::Chain(p1, p2);
        CCarModel::Chain(p2, p1);
        C* pCar = model.AddCar("C", p1, 1.0f);
        model.Add(new CGLOutputSection(1.0f, 0.0f, 0.0f, "OUT", 0, &model.m_doc, p2));
        model.Add(new CGLOutputSection(1.0f, 0.0f, 0.0f, "AWAY", 0, &model.m_doc, pFar));
        pCar->SetFlags(3);
        double dLength = 0.0;
        bool bSame = false;
        ASSERT_TRUE(pCar->PlanRouteTo("OUT", &dLength, &bSame, 0));
        ASSERT_EQ(pCar->GetRouteTracks(), CElementList{p2});
        pCar->SetFlags(c.nFlags);
        EXPECT_EQ(pCar->PlanRouteTo(c.pszTarget, &dLength, &bSame, 0), c.bFound);
        EXPECT_TRUE(pCar->GetRouteTracks().empty()) << c.nFlags << " " << c.pszTarget;
    }
}

// A car sent to a section it finds no route to yet keeps the job while the section is in the
// model (it re-plans on its way) and drops it once the section is gone.
TEST(Car, ASentCarWithoutARouteKeepsItsJobUntilTheSectionIsGone)
{
    CScopedMessageRecorder messages;
    CCarModel model;
    CGLCarTrackBase* p1 = model.AddTrack("T1", 4.0f);
    CGLCarTrackBase* pFar = model.AddTrack("FAR", 4.0f);
    C* pCar = model.AddCar("C", p1, 1.0f);
    auto* pIn = model.Add(new CGLInputSection(2.0f, 0.0f, 0.0f, "IN", 0, &model.m_doc, pFar));
    pCar->SetFlags(C::CAR_FORWARD_ROUTES | C::CAR_BACKWARD_ROUTES);
    model.Start();
    pCar->StartJobTo("IN");
    model.Step(3);
    EXPECT_EQ(pCar->GetJobState(), C::JOB_TO_PICKUP);
    EXPECT_EQ(pCar->m_strDestination, "IN");
    pCar->OnElementDeleted(pIn);
    model.Step();
    EXPECT_EQ(pCar->GetJobState(), C::JOB_IDLE);
    EXPECT_EQ(pCar->m_strDestination, "BASE");
}

// A Destination set in the car's properties during its job is the car's target from then on:
// a name the model does not hold ends the job in the next sub-step, an element's name keeps it.
TEST(Car, ADestinationSetDuringTheJobIsWhatTheCarLooksFor)
{
    for (const char* pszDestination : {"NOWHERE", "OUT"})
    {
        SCOPED_TRACE(pszDestination);
        CScopedMessageRecorder messages;
        CCarModel model;
        CGLCarTrackBase* pTrack = model.AddTrack("T", 8.0f);
        C* pCar = model.AddCar("C", pTrack, 1.0f);
        auto* pIn = model.Add(new CGLInputSection(6.0f, 0.0f, 0.0f, "IN", 0, &model.m_doc, pTrack));
        ASSERT_EQ(pTrack->AttachInputSection(pIn), 1);
        AddOutStation(model, pTrack, 7.0f);
        model.Start();
        pCar->StartJobTo("IN");
        model.Step(2);
        ASSERT_EQ(pCar->GetJobState(), C::JOB_TO_PICKUP);
        CGLElementParamProperty* pProperty = FindPropertyByName(pCar, "Destination");
        ASSERT_NE(pProperty, nullptr);
        pProperty->FromString(pCar, pszDestination, "");
        model.Step();
        const bool bKnown = std::string(pszDestination) == "OUT";
        EXPECT_EQ(pCar->GetJobState(), bKnown ? C::JOB_TO_PICKUP : C::JOB_IDLE);
        EXPECT_EQ(pCar->m_strDestination, bKnown ? "OUT" : "BASE");
    }
}

// What a car says when it cannot go on: no dispatcher linked (at the run reset, with the car's
// name), no way home after a delivery, no way to the place it would make way to.
TEST(Car, SaysWhyItCannotGoOn)
{
    {
        CScopedMessageRecorder messages;
        CCarModel model;
        CGLCarTrackBase* pTrack = model.AddTrack("T", 6.0f);
        model.AddCar("CAR_7", pTrack, 1.0f);
        model.Reset();
        EXPECT_TRUE(messages.Contains("请连接上与平板车(CAR_7)相对应的转车轨道控制器"));
    }
    {
        // Home lies on a track no route reaches.
        CScopedMessageRecorder messages;
        CCarModel model(0.25);
        CGLCarTrackBase* pTrack = model.AddTrack("T", 6.0f);
        model.AddTrack("FAR", 6.0f);
        C* pCar = model.AddCar("C", pTrack, 1.0f);
        pCar->SetFlags(C::CAR_FORWARD_ROUTES | C::CAR_RETURN_HOME);
        pCar->SetHomeTrack("FAR");
        pCar->SetHomeLane(0);
        auto* pDispatcher =
            model.Add(new CGLAGVcontroller(0.0f, 0.0f, 0.0f, "DISPATCH", 0, &model.m_doc));
        pDispatcher->SetAssignMode(1);
        AddNamedConnectionPair(ControlConnectName(3), pDispatcher, pCar);
        CGLOutputSection* pOut = AddOutStation(model, pTrack, 3.0f);
        CTestLoad* pLoad = model.AddLoad("BOX");
        pLoad->m_strDestination = "OUT";
        ASSERT_TRUE(CarryToItsStation(model, pCar, pLoad));
        messages.Clear();
        for (int i = 0; i < 20 && pOut->GetHeldObject1() != pLoad; ++i)
            model.Step();
        ASSERT_EQ(pOut->GetHeldObject1(), pLoad);
        EXPECT_EQ(pCar->GetJobState(), C::JOB_RETURNING);
        EXPECT_TRUE(messages.Contains("找不到去初始位置的路径"));
    }
    {
        // Parked, it would make way to its home, which no route reaches.
        CScopedMessageRecorder messages;
        CCarModel model(0.1);
        CGLCarTrackBase* pTrack = model.AddTrack("T", 12.0f);
        model.AddTrack("FAR", 6.0f);
        C* pParked = model.AddCar("P", pTrack, 3.0f);
        pParked->SetFlags(C::CAR_FORWARD_ROUTES | C::CAR_PARK | C::CAR_EVADE);
        model.AddCar("A", pTrack, 0.0f);
        model.Reset();
        pParked->SetEvadeMode(1);
        pParked->SetHomeTrack("FAR");
        pParked->SetHomeLane(0);
        messages.Clear();
        for (int i = 0; i < 20 && !messages.Contains("没有通向目的地的路径"); ++i)
            model.Step();
        EXPECT_TRUE(messages.Contains("没有通向目的地的路径"));
        EXPECT_EQ(pParked->GetJobState(), C::JOB_PARKED);
    }
}

TEST(Car, RefusesALoadItCannotTakeToItsDestination)
{
    CScopedMessageRecorder messages;
    CCarModel model;
    CGLCarTrackBase* p1 = model.AddTrack("T1", 4.0f);
    CGLCarTrackBase* p2 = model.AddTrack("T2", 4.0f);
    CCarModel::Chain(p1, p2);
    C* pCar = model.AddCar("C", p1, 1.0f);
    model.Add(new CGLOutputSection(2.0f, 0.0f, 0.0f, "OUT", 0, &model.m_doc, p2));
    CTestLoad* pLoad = model.AddLoad("BOX");
    pLoad->m_strDestination = "OUT";
    CTestLoad* pSecond = model.AddLoad("BOX2");
    pSecond->m_strDestination = "OUT";
    model.Start();

    EXPECT_EQ(pCar->TakeLoad(pLoad), 0) << "not waiting at a pickup";
    pCar->SetFlags(C::CAR_BACKWARD_ROUTES);
    WaitAtPickup(pCar);
    messages.Clear();
    EXPECT_EQ(pCar->TakeLoad(pLoad), 0);
    EXPECT_EQ(pCar->GetJobState(), C::JOB_IDLE);
    EXPECT_EQ(pCar->m_strDestination, "BASE");
    EXPECT_TRUE(messages.Contains(LoadResourceString(749)));

    pCar->SetFlags(C::CAR_FORWARD_ROUTES);
    WaitAtPickup(pCar);
    EXPECT_EQ(pCar->TakeLoad(pLoad), 1);
    EXPECT_EQ(pCar->GetJobState(), C::JOB_AT_PICKUP);
    EXPECT_EQ(pCar->TakeLoad(pSecond), 0) << "one load at a time";
}

TEST(Car, ParkedCarMakesWayForAnApproachingCarAndParksAgain)
{
    CScopedMessageRecorder messages;
    CCarModel model(0.1);
    CGLCarTrackBase* pTrack = model.AddTrack("T", 12.0f);
    C* pParked = model.AddCar("P", pTrack, 3.0f);
    pParked->SetFlags(C::CAR_FORWARD_ROUTES | C::CAR_PARK | C::CAR_RETURNING_AVAILABLE |
                      C::CAR_EVADE);
    C* pComing = model.AddCar("A", pTrack, 0.0f);
    model.Reset();
    ASSERT_EQ(pParked->GetJobState(), C::JOB_PARKED);
    // Gap 2.4 - 0.6 = 1.8 at the start: noticed once it is 1.0.
    for (int i = 0; i < 20 && pParked->GetJobState() == C::JOB_PARKED; ++i)
        model.Step();
    ASSERT_EQ(pParked->GetJobState(), C::JOB_EVADING);
    EXPECT_NEAR((pParked->GetLocalX() - 0.6f) - (pComing->GetLocalX() + 0.6f), 1.0f, 0.11f);
    EXPECT_NEAR(pParked->GetEvadeX(), 3.0 + 2.0, 1e-4);
    pComing->SetPower(0);
    model.Step(40);
    EXPECT_EQ(pParked->GetJobState(), C::JOB_PARKED);
    EXPECT_NEAR(pParked->GetLocalX(), 5.0f - 0.001f, 1e-4);
}

// A car still coming up behind when the evading car reaches its place makes it move on a
// further 2 m instead of parking there; once nothing comes, it parks where it stopped.
TEST(Car, AnEvadingCarMovesOnWhileTheCarBehindStillComes)
{
    CScopedMessageRecorder messages;
    CCarModel model(0.1);
    CGLCarTrackBase* pTrack = model.AddTrack("T", 20.0f);
    C* pParked = model.AddCar("P", pTrack, 3.0f);
    pParked->SetFlags(C::CAR_FORWARD_ROUTES | C::CAR_PARK | C::CAR_RETURNING_AVAILABLE |
                      C::CAR_EVADE);
    C* pComing = model.AddCar("A", pTrack, 0.0f);
    pComing->SetSpeedProperty(1.5f);
    model.Reset();
    for (int i = 0; i < 20 && pParked->GetJobState() == C::JOB_PARKED; ++i)
        model.Step();
    ASSERT_EQ(pParked->GetJobState(), C::JOB_EVADING);
    ASSERT_NEAR(pParked->GetEvadeX(), 5.0, 1e-4);
    // The car behind is faster and closes up: the evading car passes its place without a stop.
    bool bStopped = false;
    for (int i = 0; i < 40 && pParked->GetLocalX() < 5.5f; ++i)
    {
        model.Step();
        bStopped = bStopped || pParked->GetJobState() != C::JOB_EVADING;
    }
    EXPECT_FALSE(bStopped);
    EXPECT_GT(pParked->GetLocalX(), 5.0f);
    EXPECT_NEAR(pParked->GetEvadeX(), 7.0, 2e-3);
    pComing->SetPower(0);
    model.Step(40);
    EXPECT_EQ(pParked->GetJobState(), C::JOB_PARKED);
    EXPECT_NEAR(pParked->GetLocalX(), 7.0f - 0.001f, 1e-3);
    EXPECT_FALSE(messages.Contains(LoadResourceString(801)));
}

// Away from the approaching car it moves to its home place, or to the input section of its
// dispatcher that is nearest that way (not the first one linked), and parks there.
TEST(Car, AParkedCarEvadesToItsHomeOrToTheNearestInputSection)
{
    struct SCase
    {
        int nMode;
        const char* pszTrack;
        double dX;
    };
    for (const SCase& c : {SCase{1, "T2", 2.0}, SCase{2, "T", 7.0}})
    {
        SCOPED_TRACE(c.nMode);
        CScopedMessageRecorder messages;
        CCarModel model(0.1);
        CGLCarTrackBase* pTrack = model.AddTrack("T", 12.0f);
        CGLCarTrackBase* pNext = model.AddTrack("T2", 6.0f);
        CCarModel::Chain(pTrack, pNext);
        C* pParked = model.AddCar("P", pTrack, 3.0f);
        pParked->SetFlags(C::CAR_FORWARD_ROUTES | C::CAR_PARK | C::CAR_RETURNING_AVAILABLE |
                          C::CAR_EVADE);
        pParked->SetEvadeMode(c.nMode);
        C* pComing = model.AddCar("A", pTrack, 0.0f);
        auto* pDispatcher =
            model.Add(new CGLAGVcontroller(0.0f, 0.0f, 0.0f, "DISPATCH", 0, &model.m_doc));
        AddNamedConnectionPair(ControlConnectName(3), pDispatcher, pParked);
        AddNamedConnectionPair(ControlConnectName(3), pDispatcher, pComing);
        auto* pFar =
            model.Add(new CGLInputSection(1.0f, 0.0f, 0.0f, "IN_FAR", 0, &model.m_doc, pNext));
        auto* pNear =
            model.Add(new CGLInputSection(7.0f, 0.0f, 0.0f, "IN_NEAR", 0, &model.m_doc, pTrack));
        ASSERT_EQ(pNext->AttachInputSection(pFar), 1);
        ASSERT_EQ(pTrack->AttachInputSection(pNear), 1);
        AddNamedConnectionPair(ControlConnectName(1), pDispatcher, pFar);
        AddNamedConnectionPair(ControlConnectName(1), pDispatcher, pNear);
        model.Reset();
        // Its home, set after the reset that would have taken it there.
        pParked->SetHomeTrack("T2");
        pParked->SetHomePosition(2.0f, 0.0f, 0.0f);
        pParked->SetHomeLane(0);
        ASSERT_EQ(pParked->GetJobState(), C::JOB_PARKED);
        for (int i = 0; i < 20 && pParked->GetJobState() == C::JOB_PARKED; ++i)
            model.Step();
        ASSERT_EQ(pParked->GetJobState(), C::JOB_EVADING);
        EXPECT_EQ(pParked->GetEvadeTrack(), c.pszTrack);
        EXPECT_NEAR(pParked->GetEvadeX(), c.dX, 1e-4);
        pComing->SetPower(0);
        for (int i = 0; i < 200 && pParked->GetJobState() == C::JOB_EVADING; ++i)
            model.Step();
        EXPECT_EQ(pParked->GetJobState(), C::JOB_PARKED);
        EXPECT_EQ(pParked->m_pParentDevice->m_strName, c.pszTrack);
        EXPECT_NEAR(pParked->GetLocalX(), c.dX, 0.01);
        EXPECT_EQ(messages.GetCount(), 0u);
    }
}

// A car its track no longer holds after the run reset (its home track is gone, so it is not
// put back) leaves the model; one the track holds stays.
TEST(Car, ACarItsTrackNoLongerHoldsLeavesTheModelAtTheRunReset)
{
    CScopedMessageRecorder messages;
    CCarModel model;
    CGLCarTrackBase* pTrack = model.AddTrack("T", 6.0f);
    C* pHeld = model.AddCar("C1", pTrack, 1.0f);
    C* pLost = model.AddCar("C2", pTrack, 4.0f);
    for (C* p : {pHeld, pLost})
        p->SetHomeTrack("GONE");
    std::erase(pTrack->GetWorkList(), pLost);
    model.Reset();
    EXPECT_TRUE(model.m_doc.IsInElementList(pHeld));
    EXPECT_FALSE(model.m_doc.IsInElementList(pLost));
    EXPECT_EQ(pTrack->GetWorkCount(), 1);
}

// A mesh is read from exactly one file; any other number of names answers that number less one
// and leaves the car as it was.
TEST(Car, AMeshIsReadFromExactlyOneFile)
{
    C car;
    CArchive before;
    car.Serialize(before);
    for (const std::vector<std::string>& names :
         {std::vector<std::string>{}, std::vector<std::string>{"a.3ds", "b.3ds"}})
    {
        SCOPED_TRACE(names.size());
        CGLElement* pCar = &car;
        EXPECT_EQ(pCar->ReadDataFile(static_cast<int>(names.size()), names),
                  static_cast<int>(names.size()) - 1);
        CArchive after;
        car.Serialize(after);
        EXPECT_EQ(after.GetBuffer(), before.GetBuffer()) << "no mesh, the same mesh file";
    }
}

// A model saved while a loaded car drives to its destination goes on as the unsaved one: the
// reopened car plans its route again (the route is not saved), crosses onto the next track and
// delivers its load in the same step.
TEST(Car, ACarSavedOnItsWayDeliversAsTheUnsavedOne)
{
    CScopedMessageRecorder messages;
    CCarModel model(0.25);
    CGLCarTrackBase* pFirst = model.AddTrack("T1", 4.0f);
    CGLCarTrackBase* pSecond = model.AddTrack("T2", 6.0f);
    CCarModel::Chain(pFirst, pSecond);
    C* pCar = model.AddCar("C", pFirst, 1.0f);
    AddOutStation(model, pSecond, 3.0f);
    auto* pLoad =
        model.Add(new CGLBox(0, 0, 0, "BOX_1", "B1", 0, 0.4f, 0.2f, 0.4f, 1, 0, 0, nullptr));
    pLoad->SetDocument(&model.m_doc);
    pLoad->m_strDestination = "OUT";
    model.Start();
    WaitAtPickup(pCar);
    ASSERT_EQ(pCar->TakeLoad(pLoad), 1);
    model.Step(4);
    ASSERT_EQ(pCar->GetJobState(), C::JOB_TO_DELIVERY);
    ASSERT_EQ(pCar->GetParentDevice(), pFirst);
    ASSERT_EQ(pCar->GetRouteTracks(), CElementList{pSecond});

    CCarModel reopened(0.25);
    std::string strError;
    ASSERT_TRUE(ReadBackModel(model.m_doc, reopened.m_doc, strError)) << strError;
    auto* pRead = dynamic_cast<C*>(reopened.m_doc.FindElementByName("C"));
    ASSERT_NE(pRead, nullptr);
    ASSERT_EQ(pRead->GetJobState(), C::JOB_TO_DELIVERY);
    ASSERT_NE(pRead->GetHeldObject1(), nullptr);
    ASSERT_EQ(pRead->GetRouteTracks().size(), 1u);
    EXPECT_EQ(pRead->GetRouteTracks().front()->m_strName, "T2");
    CGLElement* pReadOut = reopened.m_doc.FindElementByName("OUT");
    ASSERT_NE(pReadOut, nullptr);
    int nStep = 0;
    for (; nStep < 200 && pCar->GetHeldObject1() != nullptr; ++nStep)
    {
        model.Step();
        reopened.Step();
        ASSERT_EQ(pRead->GetJobState(), pCar->GetJobState()) << nStep;
        ASSERT_EQ(pRead->GetParentDevice()->m_strName, pCar->GetParentDevice()->m_strName) << nStep;
        ASSERT_NEAR(pRead->GetLocalX(), pCar->GetLocalX(), 1e-4) << nStep;
    }
    ASSERT_EQ(pCar->GetHeldObject1(), nullptr);
    EXPECT_EQ(pRead->GetHeldObject1(), nullptr);
    ASSERT_NE(pReadOut->GetHeldObject1(), nullptr);
    EXPECT_EQ(pReadOut->GetHeldObject1()->m_strName, "BOX_1");
    EXPECT_EQ(pRead->GetJobState(), C::JOB_IDLE);
}

// A model saved while the car hands its load over goes on as the unsaved one: the load rides on
// to the station's put point in the rest of the put time and is taken there.
TEST(Car, ACarSavedDuringTheHandOverMovesTheLoadOnAsTheUnsavedOne)
{
    CScopedMessageRecorder messages;
    CCarModel model(0.25);
    CGLCarTrackBase* pTrack = model.AddTrack("T", 6.0f);
    C* pCar = model.AddCar("C", pTrack, 1.0f);
    pCar->SetBoxXPosition(-0.4f); // the load rides 0.4 m behind the middle, 0.2 m up
    pCar->SetBoxYPosition(0.2f);
    CGLOutputSection* pOut = AddOutStation(model, pTrack, 3.0f);
    auto* pLoad =
        model.Add(new CGLBox(0, 0, 0, "BOX_1", "B1", 0, 0.4f, 0.2f, 0.4f, 1, 0, 0, nullptr));
    pLoad->SetDocument(&model.m_doc);
    pLoad->m_strDestination = "OUT";
    ASSERT_TRUE(CarryToItsStation(model, pCar, pLoad));
    model.Step(2);
    float afPut[3];
    pOut->GetCarHandOverPoint(&afPut[0], &afPut[1], &afPut[2]);
    // Half way: 0.1 m down and 0.2 m forward still to go.
    ASSERT_NEAR(pLoad->m_fPositionZ - afPut[1], 0.1f, 1e-4);
    ASSERT_NEAR(afPut[0] - pLoad->GetLocalX(), 0.2f, 1e-3);

    CCarModel reopened(0.25);
    std::string strError;
    ASSERT_TRUE(ReadBackModel(model.m_doc, reopened.m_doc, strError)) << strError;
    auto* pRead = dynamic_cast<C*>(reopened.m_doc.FindElementByName("C"));
    ASSERT_NE(pRead, nullptr);
    ASSERT_EQ(pRead->GetJobState(), C::JOB_UNLOADING);
    CGLElement* pReadLoad = pRead->GetHeldObject1();
    ASSERT_NE(pReadLoad, nullptr);
    for (int nStep = 0; nStep < 3; ++nStep)
    {
        model.Step();
        reopened.Step();
        SCOPED_TRACE(nStep);
        ASSERT_EQ(pRead->GetHeldObject1() != nullptr, pCar->GetHeldObject1() != nullptr);
        if (pCar->GetHeldObject1() == nullptr)
            break;
        EXPECT_NEAR(pReadLoad->GetLocalX(), pLoad->GetLocalX(), 1e-4);
        EXPECT_NEAR(pReadLoad->m_fPositionZ, pLoad->m_fPositionZ, 1e-4);
        EXPECT_NEAR(pReadLoad->m_fPositionY, pLoad->m_fPositionY, 1e-4);
    }
    EXPECT_EQ(pCar->GetHeldObject1(), nullptr);
    EXPECT_EQ(pRead->GetHeldObject1(), nullptr);
    EXPECT_EQ(pRead->GetJobState(), C::JOB_IDLE);
}

TEST(Car, RecordsOfVersionThreeAndFourteen)
{
    C source;
    source.SetFlags(C::CAR_BACKWARD_ROUTES | C::CAR_EVADE);
    source.SetPutTime(2.5f);
    source.SetHomeTrack("HOME");
    source.SetJobRequestGroup("G");
    source.FireJob(0);
    CArchive out;
    source.Serialize(out);
    CArchive in(out.GetBuffer());
    C copy;
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(copy.GetFlags(), source.GetFlags());
    EXPECT_FLOAT_EQ(copy.GetPutTime(), 2.5f);
    EXPECT_EQ(copy.GetHomeTrack(), "HOME");
    EXPECT_EQ(copy.GetJobRequestGroup(), "G");
    EXPECT_EQ(copy.GetJobState(), C::JOB_TO_PICKUP);
    CArchive again;
    copy.Serialize(again);
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());

    CArchive old;
    source.CGLElement::Serialize(old);
    old << std::int32_t(3) << std::int32_t(2) << 1.0f << 0.1f << 0.2f << 0.3f;
    old << 1.5f << std::int32_t(0) << 0.0f << 0.0f;
    CArchive oldIn(old.GetBuffer());
    C older;
    older.SetBackward();
    older.Serialize(oldIn);
    EXPECT_EQ(oldIn.GetBytesLeft(), 0u);
    EXPECT_EQ(older.GetForm(), 2);
    EXPECT_FLOAT_EQ(older.GetPutTime(), 1.5f);
    EXPECT_EQ(older.IsForward(), 1);
    EXPECT_EQ(older.GetAutoReverse(), 1);
    EXPECT_EQ(older.GetJobState(), C::JOB_IDLE);
}

TEST(Car, TheArmColourIsAColor4GroupAfterColor3)
{
    C car;
    CPropertyList standard;
    car.GetStandardProperties(standard);
    const int nColor3 = standard.Find("Color3");
    ASSERT_GE(nColor3, 0);
    ASSERT_EQ(standard.Find("Color4"), nColor3 + 1);
    EXPECT_LT(standard.Find("R"), 0);
    const CPropertyList& arm =
        static_cast<CGLElementParamPropertyGroup*>(standard.GetAt(nColor3 + 1))->GetChildren();
    ASSERT_EQ(arm.Find("R"), 0);
    ASSERT_EQ(arm.Find("G"), 1);
    ASSERT_EQ(arm.Find("B"), 2);
    EXPECT_GE(standard.Find("BoxXPosn"), 0);
    EXPECT_GE(standard.Find("DestinationElementName"), 0);
    EXPECT_LT(standard.Find("BarCode"), 0);
}

TEST(Car, TypeDefaultsKeepTheSetSpeedWhateverTheDirection)
{
    CTempProfile profile;
    C car;
    car.SetSpeedProperty(1.0f);
    car.SetBackward();
    car.m_bPower = 0;
    car.ExchangeProfileDefaults(1);
    const std::string strText = profile.Read();
    EXPECT_NE(strText.find("[Car]"), std::string::npos);
    EXPECT_NE(strText.find("Speed=60.000000"), std::string::npos);
    EXPECT_NE(strText.find("Color_4_Red=127"), std::string::npos);
    EXPECT_NE(strText.find("AutoReverse=TRUE"), std::string::npos);

    // A new car takes the saved defaults, also one made by class name as the model builder
    // makes it.
    C saved;
    saved.SetSpeedProperty(2.0f);
    saved.m_fLength = 1.5f;
    saved.SetAutoReverse(0);
    saved.ExchangeProfileDefaults(1);
    CQoremuDoc doc;
    const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find("CGLCar");
    ASSERT_NE(pClass, nullptr);
    std::unique_ptr<CGLElement> pByName(
        CreateElementByClassName(pClass, 0.0f, 0.0f, 0.0f, "CAR_00001", 1, &doc));
    auto* pNew = dynamic_cast<C*>(pByName.get());
    ASSERT_NE(pNew, nullptr);
    EXPECT_FLOAT_EQ(pNew->GetSpeedProperty(), 2.0f);
    EXPECT_FLOAT_EQ(pNew->GetOwnSpeed(), 2.0f);
    EXPECT_FLOAT_EQ(pNew->m_fLength, 1.5f);
    EXPECT_EQ(pNew->GetAutoReverse(), 0);
    pByName.reset();
    doc.CloseDocument();
}

// The type defaults hold each key once, in the order the profile section has always had: sizes
// and load place as decimals, colour components as whole 255ths (cut, not rounded), the form
// counted from 1, AutoReverse as a word; lines end as the profile file always had them.
TEST(Car, TypeDefaultsAreWrittenKeyByKeyInTheirOrder)
{
    CTempProfile profile;
    C car; // a fresh file gets the new car's values
    car.SetForm(2);
    car.SetBoxZPosition(0.25f);
    car.SetArmGreen(1.0f);
    car.ExchangeProfileDefaults(1);
    EXPECT_EQ(profile.Read(), "[Car]\r\n"
                              "Speed=60.000000\r\n"
                              "Length=1.200000\r\n"
                              "Height=0.300000\r\n"
                              "Width=1.200000\r\n"
                              "BoxXPosn=0.000000\r\n"
                              "BoxYPosn=0.000000\r\n"
                              "BoxZPosn=0.250000\r\n"
                              "Color_1_Red=102\r\n"
                              "Color_1_Green=102\r\n"
                              "Color_1_Blue=229\r\n"
                              "Color_2_Red=178\r\n"
                              "Color_2_Green=127\r\n"
                              "Color_2_Blue=127\r\n"
                              "Color_3_Red=51\r\n"
                              "Color_3_Green=76\r\n"
                              "Color_3_Blue=76\r\n"
                              "Color_4_Red=127\r\n"
                              "Color_4_Green=255\r\n"
                              "Color_4_Blue=127\r\n"
                              "Form_1=3\r\n"
                              "AutoReverse=TRUE\r\n");
    C next; // reads them back
    EXPECT_EQ(next.GetForm(), 2);
    EXPECT_FLOAT_EQ(next.GetBoxZPosition(), 0.25f);
    EXPECT_FLOAT_EQ(next.GetArmGreen(), 1.0f);
    EXPECT_NEAR(next.m_fColor1B, 229.0f / 255.0f, 1e-6f);
}

// The car's own rows of its property table follow the common ones in this order. PutTime is
// shown and typed in the length unit, as users have always entered it.
TEST(Car, ItsPropertiesFollowTheCommonOnesAndPutTimeUsesTheLengthUnit)
{
    C car;
    const std::vector<std::string> names = PropertyNames(car);
    const std::vector<std::string> own = {
        "Speed",   "Destination", "BoxXPosition", "BoxYPosition", "BoxZPosition",
        "PutTime", "AutoReverse", "Arm",          "ArmRed",       "ArmGreen",
        "ArmBlue", "ForkLength",  "ForkHeight",
    };
    ASSERT_GE(names.size(), own.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - static_cast<std::ptrdiff_t>(own.size()),
                                       names.end()),
              own);
    struct SRow
    {
        const char* pszName;
        const char* pszText; // as shown, lengths in millimetres
    };
    for (const SRow& r : {SRow{"Destination", "BASE"}, SRow{"PutTime", "1000"},
                          SRow{"BoxXPosition", "0"}, SRow{"Arm", "1.2"}, SRow{"ArmRed", "0.5"},
                          SRow{"ForkLength", "0.8"}, SRow{"ForkHeight", "1"}})
    {
        SCOPED_TRACE(r.pszName);
        CGLElementParamProperty* p = FindPropertyByName(&car, r.pszName);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->ToString(&car, 0), r.pszText);
    }
    FindPropertyByName(&car, "PutTime")->FromString(&car, "2500", "mm");
    EXPECT_FLOAT_EQ(car.GetPutTime(), 2.5f);
}

// A whole job as the trace shows it: the dispatcher sends the car, the car stops at the input
// section, takes the box, drives on, stops at the output section, delivers the box and is free
// again; each line with its kind.
TEST(Car, AJobIsTracedFromItsDispatchToTheDelivery)
{
    CScopedMessageRecorder messages;
    CCarModelOf<CTraceKeepingDoc> model(0.25);
    CGLCarTrackBase* pTrack = model.AddTrack("T", 8.0f);
    C* pCar = model.AddCar("C", pTrack, 1.0f);
    auto* pIn = model.Add(new CGLInputSection(4.0f, 0.0f, 0.0f, "IN", 0, &model.m_doc, pTrack));
    ASSERT_EQ(pTrack->AttachInputSection(pIn), 1);
    auto* pOut = model.Add(new CGLOutputSection(7.0f, 0.0f, 0.0f, "OUT", 0, &model.m_doc, pTrack));
    ASSERT_EQ(pTrack->AttachOutStation(pOut), 1);
    auto* pDispatcher =
        model.Add(new CGLAGVcontroller(0.0f, 0.0f, 0.0f, "DISPATCH", 0, &model.m_doc));
    pDispatcher->SetAssignMode(1);
    AddNamedConnectionPair(ControlConnectName(1), pDispatcher, pIn);
    AddNamedConnectionPair(ControlConnectName(2), pDispatcher, pOut);
    AddNamedConnectionPair(ControlConnectName(3), pDispatcher, pCar);
    CTestLoad* pLoad = model.AddLoad("BOX");
    pLoad->m_strDestination = "OUT";
    model.Start();
    model.m_doc.m_Lines.clear();
    ASSERT_EQ(pIn->AddBox(pLoad), 1);
    for (int i = 0; i < 200 && pOut->GetHeldObject1() != pLoad; ++i)
        model.Step();
    ASSERT_EQ(pOut->GetHeldObject1(), pLoad);
    EXPECT_EQ(pCar->GetJobState(), C::JOB_IDLE);

    std::vector<std::pair<int, std::string>> carLines;
    for (const auto& line : model.m_doc.m_Lines)
        if (line.nKind >= 38 && line.nKind <= 43)
        {
            EXPECT_EQ(line.nSeverity, 0);
            carLines.emplace_back(line.nKind, line.strText);
        }
    const std::vector<std::pair<int, std::string>> wanted = {
        {42, "Dispatch Job."}, {38, " Car Start."}, {39, " Car Stop."},  {40, "Pickup BOX"},
        {38, " Car Start."},   {39, " Car Stop."},  {41, "Deliver BOX"}, {38, " Car Start."}};
    EXPECT_EQ(carLines, wanted);
}

TEST(Car, WaitingCarTakesTheLoadOfItsInputSectionAndDrivesOff)
{
    CScopedMessageRecorder messages;
    CCarModel model(0.25);
    CGLCarTrackBase* pTrack = model.AddTrack("T", 8.0f);
    C* pCar = model.AddCar("C", pTrack, 2.0f - 0.001f);
    auto* pIn = model.Add(new CGLInputSection(2.0f, 0.0f, 0.0f, "IN", 0, &model.m_doc, pTrack));
    ASSERT_EQ(pTrack->AttachInputSection(pIn), 1);
    CGLOutputSection* pOut = AddOutStation(model, pTrack, 6.0f);
    CTestLoad* pLoad = model.AddLoad("BOX");
    pLoad->m_strDestination = pOut->m_strName;
    model.Start();
    ASSERT_EQ(pIn->AddBox(pLoad), 1);
    EXPECT_EQ(pTrack->IsReadyForLoad(), 0);
    ArriveAtTheInput(pCar);
    EXPECT_EQ(pTrack->IsReadyForLoad(), 1);
    EXPECT_EQ(pTrack->GetDestination(), "IN");
    for (int i = 0; i < 20 && pCar->GetHeldObject1() == nullptr; ++i)
        model.Step();
    EXPECT_EQ(pCar->GetHeldObject1(), pLoad);
    EXPECT_EQ(pIn->GetHeldObject1(), nullptr);
    model.Step(2);
    EXPECT_EQ(pCar->GetJobState(), C::JOB_TO_DELIVERY);
    EXPECT_GT(pCar->GetLocalX(), 2.0f);
}

// A load taken off a car, by its deletion or by the run reset, leaves the car empty and free.
TEST(Car, ALoadDeletedOrResetAwayLeavesTheCarEmptyAndIdle)
{
    for (const bool bDelete : {true, false})
    {
        CScopedMessageRecorder messages;
        CCarModel model(0.25);
        CGLCarTrackBase* pTrack = model.AddTrack("T", 8.0f);
        C* pCar = model.AddCar("C", pTrack, 2.0f - 0.001f);
        pCar->CaptureHome();
        auto* pIn = model.Add(new CGLInputSection(2.0f, 0.0f, 0.0f, "IN", 0, &model.m_doc, pTrack));
        ASSERT_EQ(pTrack->AttachInputSection(pIn), 1);
        CGLOutputSection* pOut = AddOutStation(model, pTrack, 6.0f);
        CTestLoad* pLoad = model.AddLoad("BOX");
        pLoad->m_strDestination = pOut->m_strName;
        model.Start();
        ASSERT_EQ(pIn->AddBox(pLoad), 1);
        ArriveAtTheInput(pCar);
        for (int i = 0; i < 20 && pCar->GetHeldObject1() == nullptr; ++i)
            model.Step();
        ASSERT_EQ(pCar->GetHeldObject1(), pLoad);
        model.Step(2);
        ASSERT_EQ(pCar->GetJobState(), C::JOB_TO_DELIVERY);
        EXPECT_EQ(pCar->IsOccupied(), 1);
        EXPECT_FLOAT_EQ(pCar->GetFreeRoom(nullptr, nullptr), 0.0f);
        if (bDelete)
            model.m_doc.RemoveElement(pLoad, 1);
        else
            model.Reset();
        EXPECT_EQ(pCar->GetHeldObject1(), nullptr);
        EXPECT_FALSE(model.m_doc.IsInElementList(pLoad));
        EXPECT_EQ(pCar->GetJobState(), C::JOB_IDLE);
        EXPECT_EQ(pCar->IsArrived(), 0);
        EXPECT_FALSE(pCar->IsStopOnTrack());
        EXPECT_EQ(pCar->IsOccupied(), 0);
        EXPECT_EQ(pCar->GetWorkCount(), 0);
        EXPECT_FLOAT_EQ(pCar->GetFreeRoom(nullptr, nullptr), 1.2f);
    }
}
} // namespace

namespace
{
TEST(Car, TheLoadRidesFromTheSectionTopToTheWaitingCarInTheHandOverTime)
{
    CScopedMessageRecorder messages;
    CCarModel model(0.25);
    CGLCarTrackBase* pTrack = model.AddTrack("T", 8.0f);
    C* pCar = model.AddCar("C", pTrack, 3.0f);
    auto* pIn = model.Add(new CGLInputSection(2.0f, 0.0f, 0.0f, "IN", 0, &model.m_doc, pTrack));
    ASSERT_EQ(pTrack->AttachInputSection(pIn), 1);
    pIn->m_fRotationZ = 90.0f;
    CGLOutputSection* pOut = AddOutStation(model, pTrack, 6.0f);
    CTestLoad* pLoad = model.AddLoad("BOX");
    pLoad->m_strDestination = pOut->m_strName;
    model.Start();
    ASSERT_EQ(pIn->AddBox(pLoad), 1);
    ArriveAtTheInput(pCar);
    float afCar[3] = {0.0f, 0.0f, 0.0f};
    pCar->GetStationPoint(&afCar[0], &afCar[1], &afCar[2]);
    const float afTop[3] = {2.0f, pIn->m_fHeight, 0.0f};
    // Cycle time 2 s in sub-steps of 0.25 s: the k-th step places it k/8 of the way.
    int k = 0;
    for (; k < 12 && pCar->GetHeldObject1() == nullptr; ++k)
    {
        model.Step();
        if (pIn->GetHeldObject1() != pLoad)
            break;
        const float f = static_cast<float>(k) / 8.0f;
        EXPECT_EQ(pLoad->IsPlacedDevice(), 1) << k;
        EXPECT_NEAR(pLoad->GetLocalX(), afTop[0] + (afCar[0] - afTop[0]) * f, 1e-4) << k;
        EXPECT_NEAR(pLoad->m_fPositionZ, afTop[1] + (afCar[1] - afTop[1]) * f, 1e-4) << k;
        EXPECT_NEAR(pLoad->m_fRotationZ, 90.0f, 1e-4) << k;
    }
    EXPECT_EQ(k, 8); // the hand-over in the step after the time is over
    ASSERT_EQ(pCar->GetHeldObject1(), pLoad);
    EXPECT_EQ(pLoad->IsPlacedDevice(), 0);
    EXPECT_FLOAT_EQ(pLoad->GetLocalX(), 0.0f);
    // Turned on the car as the section showed it in the world.
    EXPECT_NEAR(pLoad->m_fRotationZ, 90.0f - pTrack->GetCarHeading(pCar), 1e-4);
}
} // namespace

// A loaded car bound for an unloading platform (made on its track with 33894) hands its load over
// only while nothing is on the platform's deck; with a pallet there it waits, loaded.
TEST(Car, ALoadedCarWaitsWhileItsUnloadingPlatformHoldsALoad)
{
    for (const bool bDeckTaken : {false, true})
    {
        SCOPED_TRACE(bDeckTaken ? "deck taken" : "deck free");
        CScopedMessageRecorder messages;
        CCarModel model(0.25);
        CGLCarTrackBase* pTrack = model.AddTrack("T", 6.0f);
        C* pCar = model.AddCar("C", pTrack, 1.0f);
        CGLElement* pStation = nullptr;
        ASSERT_NO_FATAL_FAILURE(MakeUnloadingPlatform(model, pTrack, pStation));
        ASSERT_EQ(pTrack->FindStation(pStation->m_strName), pStation);
        pStation->SetLocalX(3.0f);
        if (bDeckTaken)
        {
            ASSERT_EQ(pStation->AddBox(model.AddLoad("PALLET_ON_DECK")), 1);
        }
        CTestLoad* pLoad = model.AddLoad("BOX");
        pLoad->m_strDestination = pStation->m_strName;
        model.Start();
        WaitAtPickup(pCar);
        ASSERT_EQ(pCar->TakeLoad(pLoad), 1);
        model.Step(80);
        EXPECT_EQ(pCar->GetHeldObject1() == pLoad, bDeckTaken);
        if (bDeckTaken)
        {
            // Waiting at its stop: the hand-over has not begun.
            EXPECT_NE(pCar->GetJobState(), C::JOB_UNLOADING);
        }
    }
}

// A car puts its load down at the middle of an unloading platform's deck. On a track at (5, 0.3, 4)
// turned by 90 degrees, a platform 3 m along it stands in the world at (5, 1); made turned back
// by -90 degrees, its 2 m deck runs along the world's x, so the deck's middle is at (6, 1).
TEST(Car, ALoadIsPutDownAtTheMiddleOfTheUnloadingPlatformsDeck)
{
    CScopedMessageRecorder messages;
    CCarModel model(0.25);
    CGLCarTrackBase* pTrack = model.AddTrack("T", 6.0f);
    pTrack->SetLocalX(5.0f);
    pTrack->m_fPositionZ = 0.3f;
    pTrack->m_fPositionY = 4.0f;
    pTrack->m_fRotationZ = 90.0f;
    C* pCar = model.AddCar("C", pTrack, 1.0f);
    CGLElement* pStation = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeUnloadingPlatform(model, pTrack, pStation));
    pStation->SetLocalX(3.0f);
    pStation->m_fPositionY = 0.0f;
    ASSERT_FLOAT_EQ(pStation->m_fLength, 2.0f);
    CTestLoad* pLoad = model.AddLoad("BOX");
    pLoad->m_strDestination = pStation->m_strName;
    ASSERT_TRUE(CarryToItsStation(model, pCar, pLoad));
    model.Step(4); // the put time of 1 s
    ASSERT_EQ(pCar->GetHeldObject1(), pLoad);
    EXPECT_NEAR(pLoad->GetLocalX(), 6.0f, 1e-4);
    EXPECT_NEAR(pLoad->m_fPositionY, 1.0f, 1e-4);
    EXPECT_NEAR(pLoad->m_fPositionZ, 0.3f + pStation->m_fPositionZ, 1e-4);
    model.Step();
    EXPECT_EQ(pCar->GetHeldObject1(), nullptr);
    EXPECT_TRUE(pStation->HoldsLoad());
}

namespace
{
// A track moved off the origin and turned: what it holds stands in the world at the track's place
// plus (X cos r + Y sin r, height, -X sin r + Y cos r). A load rides from the input section's
// top at that point to the car, and the car hands its load to the output section's point.
TEST(Car, OnAMovedAndTurnedTrackLoadsRideBetweenTheStationsWorldPointsAndTheCar)
{
    CScopedMessageRecorder messages;
    CCarModel model(0.25);
    CGLCarTrackBase* pTrack = model.AddTrack("T", 8.0f);
    pTrack->SetLocalX(5.0f);
    pTrack->m_fPositionZ = 0.3f;
    pTrack->m_fPositionY = 4.0f;
    pTrack->m_fRotationZ = 90.0f;
    C* pCar = model.AddCar("C", pTrack, 3.0f);
    auto* pIn = model.Add(new CGLInputSection(2.0f, 0.0f, 0.5f, "IN", 0, &model.m_doc, pTrack));
    ASSERT_EQ(pTrack->AttachInputSection(pIn), 1);
    pIn->SetLocalX(2.0f);
    pIn->m_fPositionY = 0.5f;
    CGLOutputSection* pOut = AddOutStation(model, pTrack, 6.0f);
    pOut->SetLocalX(6.0f);
    pOut->m_fPositionY = 0.0f;
    // r = 90 degrees: world x = 5 + Y, world y = 4 - X, height = 0.3 + the element's own.
    double x = 0.0, z = 0.0, y = 0.0;
    pTrack->GetPositionAsDouble(pCar, &x, &z, &y);
    EXPECT_NEAR(x, 5.0 + pCar->m_fPositionY, 1e-5);
    EXPECT_NEAR(z, 0.3 + pCar->m_fPositionZ, 1e-5);
    EXPECT_NEAR(y, 4.0 - 3.0, 1e-5);
    pTrack->GetPositionAsDouble(nullptr, &x, &z, &y);
    EXPECT_NEAR(x, 5.0, 1e-5); // asked for nothing held: the track's own place
    EXPECT_NEAR(y, 4.0, 1e-5);

    CTestLoad* pLoad = model.AddLoad("BOX");
    pLoad->m_strDestination = pOut->m_strName;
    model.Start();
    ASSERT_EQ(pIn->AddBox(pLoad), 1);
    ArriveAtTheInput(pCar);
    const float afTop[3] = {5.5f, 0.3f + pIn->m_fPositionZ + pIn->m_fHeight, 2.0f};
    float afCar[3] = {0.0f, 0.0f, 0.0f};
    pCar->GetStationPoint(&afCar[0], &afCar[1], &afCar[2]);
    model.Step(); // the first step places it at the start
    ASSERT_EQ(pIn->GetHeldObject1(), pLoad);
    EXPECT_NEAR(pLoad->GetLocalX(), afTop[0], 1e-4);
    EXPECT_NEAR(pLoad->m_fPositionZ, afTop[1], 1e-4);
    EXPECT_NEAR(pLoad->m_fPositionY, afTop[2], 1e-4);
    model.Step(4); // the cycle time of 2 s half run
    ASSERT_EQ(pIn->GetHeldObject1(), pLoad);
    for (int i : {0, 2})
    {
        const float fStart = i == 0 ? pLoad->GetLocalX() : pLoad->m_fPositionY;
        EXPECT_NEAR(fStart, afTop[i] + (afCar[i] - afTop[i]) * 0.5f, 1e-4) << i;
    }
    for (int i = 0; i < 12 && pCar->GetHeldObject1() == nullptr; ++i)
        model.Step();
    ASSERT_EQ(pCar->GetHeldObject1(), pLoad);

    for (int i = 0; i < 60 && pCar->GetJobState() != C::JOB_UNLOADING; ++i)
        model.Step();
    ASSERT_EQ(pCar->GetJobState(), C::JOB_UNLOADING);
    float afPut[3];
    pOut->GetCarHandOverPoint(&afPut[0], &afPut[1], &afPut[2]);
    EXPECT_NEAR(afPut[0], 5.0f, 1e-4);
    EXPECT_NEAR(afPut[1], 0.3f + pOut->m_fPositionZ + pOut->m_fHeight, 1e-4);
    EXPECT_NEAR(afPut[2], 4.0f - 6.0f, 1e-4);
    model.Step(4);
    EXPECT_NEAR(pLoad->GetLocalX(), afPut[0], 1e-4);
    EXPECT_NEAR(pLoad->m_fPositionZ, afPut[1], 1e-4);
    EXPECT_NEAR(pLoad->m_fPositionY, afPut[2], 1e-4);
    model.Step();
    EXPECT_EQ(pOut->GetHeldObject1(), pLoad);
}
TEST(Car, OnACurvedTrackTheLoadLeavesTheCarFromItsPlaceOnTheArc)
{
    // A right quarter curve of radius 2 about (0, 2); the car stops before a station a quarter
    // of the way round. The load starts its put from the car's point on the arc, raised by the
    // car's body and its box offsets, not from where a straight track would have the car.
    CScopedMessageRecorder messages;
    CCarModel model(0.25);
    auto* pCurve = model.Add(new CGLRightCurveCarTrackBase(0.0f, 0.0f, 0.0f, "R", 0, &model.m_doc));
    pCurve->SetRadius(2.0f);
    pCurve->SetAngle(90.0f);
    C* pCar = model.AddCar("C", pCurve, 0.2f);
    pCar->SetBoxXPosition(0.1f);
    pCar->SetBoxYPosition(0.05f);
    pCar->SetBoxZPosition(-0.2f);
    auto* pOut = model.Add(
        new CGLOutputSection(1.4142136f, 0.0f, 0.5857864f, "OUT", 0, &model.m_doc, pCurve));
    pOut->SetLocalX(1.4142136f);
    pOut->m_fPositionY = 0.5857864f;
    pCurve->AttachOutStation(pOut);
    CTestLoad* pLoad = model.AddLoad("BOX");
    pLoad->m_strDestination = "OUT";
    ASSERT_TRUE(CarryToItsStation(model, pCar, pLoad));
    const double phi = pCar->GetLocalX() / 2.0; // arc length over the radius
    EXPECT_NEAR(pLoad->GetLocalX(), 2.0 * std::sin(phi) + 0.1, 1e-4);
    EXPECT_NEAR(pLoad->m_fPositionY, 2.0 - 2.0 * std::cos(phi) - 0.2, 1e-4);
    EXPECT_NEAR(pLoad->m_fPositionZ, pCar->m_fPositionZ + pCar->m_fHeight + 0.05f, 1e-4);
}

} // namespace

namespace
{
TEST(Car, ItsInputPointIsItsRearAndItsOutputPointItsFrontAsItsTrackTurnsIt)
{
    // Other elements find the car at these points: half its length behind and ahead of its
    // centre along its heading, at its height.
    CCarModel model;
    CGLCarTrackBase* pStraight = model.AddTrack("S", 6.0f);
    pStraight->SetPosition(1.0f, 0.5f, 2.0f);
    pStraight->m_fRotationZ = 90.0f; // the track runs toward -Y
    auto* pCurve = model.Add(new CGLRightCurveCarTrackBase(0.0f, 0.0f, 0.0f, "R", 0, &model.m_doc));
    pCurve->SetRadius(2.0f);
    pCurve->SetAngle(90.0f);
    const float h = 0.70710678f;
    struct SCase
    {
        CGLCarTrackBase* pTrack;
        float x;                       // along the track
        float fCentre[3], fHeading[2]; // world X, height, Y; heading in X and Y
    };
    for (const SCase& c :
         {SCase{pStraight, 2.0f, {1.0f, 0.5f, 0.0f}, {0.0f, -1.0f}},
          SCase{pCurve, 3.14159265f / 2.0f, {1.4142136f, 0.0f, 0.5857864f}, {h, h}}})
    {
        C* pCar = model.AddCar("C", c.pTrack, c.x);
        float afIn[3], afOut[3], afMid[3];
        pCar->GetInletEnd(0, &afIn[0], &afIn[1], &afIn[2]);
        pCar->GetEndFacing(nullptr, &afOut[0], &afOut[1], &afOut[2]);
        pCar->GetLabelPosition(&afMid[0], &afMid[1], &afMid[2]);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(afMid[i], c.fCentre[i], 1e-4) << i;
        EXPECT_NEAR(afIn[0], c.fCentre[0] - 0.6f * c.fHeading[0], 1e-4);
        EXPECT_NEAR(afIn[1], c.fCentre[1], 1e-4);
        EXPECT_NEAR(afIn[2], c.fCentre[2] - 0.6f * c.fHeading[1], 1e-4);
        EXPECT_NEAR(afOut[0], c.fCentre[0] + 0.6f * c.fHeading[0], 1e-4);
        EXPECT_NEAR(afOut[1], c.fCentre[1], 1e-4);
        EXPECT_NEAR(afOut[2], c.fCentre[2] + 0.6f * c.fHeading[1], 1e-4);
    }
}
} // namespace
