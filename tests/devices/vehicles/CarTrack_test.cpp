#include "CarTestKit.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/support/OpenedModel.h"

#include <gtest/gtest.h>
#include <set>

namespace
{
using T = CGLCarTrackBase;

TEST(CarTrack, FreeLengthAtBothEnds)
{
    CCarModel model;
    T* pTrack = model.AddTrack("T", 1.2f);
    EXPECT_FLOAT_EQ(pTrack->GetFreeRoom(nullptr, nullptr), 1.2f);
    EXPECT_FLOAT_EQ(pTrack->GetFreeRoomForCar(nullptr, nullptr), 1.2f);
    EXPECT_FLOAT_EQ(pTrack->GetFreeRoomForCar2(nullptr, nullptr), 1.2f);
    CGLCar* pCar = model.AddCar("C", pTrack, 0.8f);
    pCar->SetLength(1.2f);
    EXPECT_NEAR(pTrack->GetFreeRoom(nullptr, nullptr), 0.2f, 1e-6);
    EXPECT_NEAR(pTrack->GetFreeRoomForCar2(nullptr, nullptr), 1.2f - 1.4f, 1e-6);
}

TEST(CarTrack, AutoReverseAtAnEndWithoutNextTrackButNotWhenMixed)
{
    CCarModel model(0.5);
    T* pTrack = model.AddTrack("T", 2.0f);
    CGLCar* pCar = model.AddCar("C", pTrack, 0.5f);
    model.Step(3); // 0.5 -> 1.0 -> 1.5 -> 2.0
    EXPECT_FLOAT_EQ(pCar->GetLocalX(), 2.0f);
    EXPECT_EQ(pTrack->GetOccupancyState(), T::OCC_ONE_FORWARD);
    model.Step(); // turns without moving
    EXPECT_FLOAT_EQ(pCar->GetLocalX(), 2.0f);
    EXPECT_EQ(pTrack->GetOccupancyState(), T::OCC_ONE_BACKWARD);
    model.Step();
    EXPECT_FLOAT_EQ(pCar->GetLocalX(), 1.5f);

    // Mixed: a forward car at the end stays there.
    CCarModel mixed(0.5);
    T* pMixed = mixed.AddTrack("M", 4.0f);
    CGLCar* pFront = mixed.AddCar("F", pMixed, 3.0f);
    CGLCar* pBack = mixed.AddCar("B", pMixed, 1.0f);
    pBack->SetFlag(CGLCar::CAR_START_BACKWARD, true);
    mixed.Reset();
    mixed.Step(4);
    EXPECT_EQ(pMixed->GetOccupancyState(), T::OCC_MIXED);
    EXPECT_FLOAT_EQ(pFront->GetLocalX(), 4.0f);
    EXPECT_EQ(pFront->IsForward(), 1);
    EXPECT_FLOAT_EQ(pBack->GetLocalX(), 0.0f);
}

TEST(CarTrack, FollowerKeepsATenthOfItsLengthBehindTheLeader)
{
    CCarModel model(0.1);
    T* pTrack = model.AddTrack("T", 10.0f);
    CGLCar* pLeader = model.AddCar("L", pTrack, 5.0f);
    CGLCar* pFollower = model.AddCar("F", pTrack, 1.0f);
    model.Start();
    pLeader->SetPower(0);
    model.Step(60);
    // Front + 0.12 meets the leader's rear at 4.4.
    EXPECT_NEAR(pFollower->GetLocalX() + 0.6f + 0.12f, 4.4f, 1e-4);
    EXPECT_FLOAT_EQ(pLeader->GetLocalX(), 5.0f);
}

TEST(CarTrack, CarWaitsForRoomOnTheNextTrackThenIsHandedOver)
{
    CCarModel model(0.1);
    T* pA = model.AddTrack("A", 2.0f);
    T* pB = model.AddTrack("B", 5.0f);
    CCarModel::Chain(pA, pB);
    CGLCar* pCar = model.AddCar("C", pA, 0.2f);
    CGLCar* pAhead = model.AddCar("D", pB, 0.9f); // rear 0.3 from B's start
    model.Start();
    pAhead->SetPower(0);
    model.Step(30);
    EXPECT_NEAR(pCar->GetLocalX(), 2.0f - 0.42f, 1e-4);
    EXPECT_EQ(pCar->GetParentDevice(), pA);

    pAhead->SetLocalX(1.1f); // room 0.5 ahead: still short of the end
    model.Step(10);
    EXPECT_NEAR(pCar->GetLocalX(), 2.0f - 0.22f, 1e-4);
    EXPECT_EQ(pCar->GetParentDevice(), pA);
    pAhead->SetLocalX(1.35f); // room 0.75: past the end and more than half the car
    model.Step(3);
    EXPECT_EQ(pCar->GetParentDevice(), pB);
    EXPECT_LT(pCar->GetLocalX(), 0.1f);
    EXPECT_EQ(pA->GetOccupancyState(), T::OCC_EMPTY);
    EXPECT_EQ(pB->GetOccupancyState(), T::OCC_ALL_FORWARD);
    EXPECT_EQ(pB->GetWorkList().back(), pCar);
}

// An element of another kind ahead of a track: it has no room and counts being asked.
class CFullElement : public CGLElement
{
public:
    float GetFreeRoomForCar(CGLElement* /*pFrom*/, CGLElement* /*pLoad*/) override
    {
        ++m_nAsked;
        return 0.0f;
    }
    int m_nAsked = 0;
};

TEST(CarTrack, TheRoomAheadFollowsTheNeighbourWhenTheLinkChanges)
{
    CCarModel model(0.1);
    T* pA = model.AddTrack("A", 3.0f);
    T* pB = model.AddTrack("B", 5.0f);
    auto* pFull = model.Add(new CFullElement());
    CCarModel::Chain(pA, pB);
    CGLCar* pCar = model.AddCar("C", pA, 0.5f);
    model.Step(5);
    EXPECT_NEAR(pCar->GetLocalX(), 1.0f, 1e-5);

    // Linked on to a full element of another kind: the car stops short of the end, its margin
    // (0.72) before it.
    pA->m_pNextDevice = pFull;
    model.Step(30);
    EXPECT_NEAR(pCar->GetLocalX(), 3.0f - 0.72f, 1e-4);
    EXPECT_EQ(pCar->GetParentDevice(), pA);
    EXPECT_GE(pFull->m_nAsked, 30);

    // Back to the car track: the car runs on and is handed over.
    pA->m_pNextDevice = pB;
    model.Step(10);
    EXPECT_EQ(pCar->GetParentDevice(), pB);
}

TEST(CarTrack, RoomAtStartAddsEmptyTracksAndStopsAtARing)
{
    CCarModel model;
    T* pAsker = model.AddTrack("ASK", 2.0f);
    T* p1 = model.AddTrack("T1", 2.0f);
    T* p2 = model.AddTrack("T2", 2.0f);
    T* p3 = model.AddTrack("T3", 2.0f);
    T* p4 = model.AddTrack("T4", 2.0f);
    CCarModel::Chain(pAsker, p1);
    CCarModel::Chain(p1, p2);
    CCarModel::Chain(p2, p3);
    CCarModel::Chain(p3, p4);
    model.AddCar("BLOCK", p4, 0.6f); // rear at 0
    CGLCar* pCar = model.AddCar("C", pAsker, 1.0f);
    pCar->SetLength(20.0f); // margin 12
    int nDepth = 0;
    EXPECT_FLOAT_EQ(p1->GetRoomAtStart(pAsker, pCar, 0.0f, nDepth), 6.0f);

    // A ring of empty tracks back to the asker ends there, at the rear of its rearmost car
    // (1.0 - 10 = -9 from its start).
    CCarModel::Chain(p3, pAsker);
    nDepth = 0;
    EXPECT_FLOAT_EQ(p1->GetRoomAtStart(pAsker, pCar, 0.0f, nDepth), 6.0f - 9.0f);
    // A ring of empty tracks that does not lead back to the asker stops at the twelfth track.
    CCarModel::Chain(p3, p1);
    pCar->SetLength(100.0f); // margin 60: the room never exceeds it
    nDepth = 0;
    EXPECT_FLOAT_EQ(p1->GetRoomAtStart(pAsker, pCar, 0.0f, nDepth), 2.0f * 12.0f);
}

TEST(CarTrack, StopBeyondTheReachOfTheLastStepIsClamped)
{
    CCarModel model(0.25);
    T* pTrack = model.AddTrack("T", 3.0f);
    CGLCar* pCar = model.AddCar("C", pTrack, 0.5f);
    model.Start();
    pCar->FireJob(0); // to a pickup
    pCar->SetStopPosition(2.9f);
    pCar->SetStopOnTrack(1);
    model.Step(20);
    EXPECT_NEAR(pCar->GetLocalX(), 3.0f - 0.25f - 0.001f, 1e-5);
    EXPECT_TRUE(pCar->IsArrived());
}

TEST(CarTrack, DeletedCarsChangeTheOccupancy)
{
    struct SCase
    {
        int nCars;
        int nDelete; // index in the list, front-most first
        int nState;
        int nCount;
    };
    for (const SCase& c : {SCase{3, 0, T::OCC_ALL_FORWARD, 2}, SCase{2, 1, T::OCC_ONE_FORWARD, 1},
                           SCase{3, 1, T::OCC_ALL_FORWARD, 2}, SCase{1, 0, T::OCC_EMPTY, 0}})
    {
        CCarModel model;
        T* pTrack = model.AddTrack("T", 20.0f);
        for (int i = 0; i < c.nCars; ++i)
            model.AddCar("C" + std::to_string(i), pTrack, 2.0f + 3.0f * i);
        pTrack->OnElementDeleted(pTrack->GetWorkList()[c.nDelete]);
        EXPECT_EQ(pTrack->GetOccupancyState(), c.nState) << c.nCars << " " << c.nDelete;
        EXPECT_EQ(pTrack->GetCarCount(), c.nCount);
    }
}

TEST(CarTrack, RecordsOfVersionOneAndFive)
{
    CCarModel model;
    T* pSource = model.AddTrack("T", 3.0f);
    pSource->m_fWidth = 0.4f;
    pSource->m_fPositionY = 1.0f;
    pSource->SetObeyTrackSpeed(1);
    pSource->SetTrackSpeed(0.5f);
    pSource->AddCall("IN1");
    CArchive out;
    pSource->Serialize(out);
    CArchive in(out.GetBuffer());
    T copy;
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(copy.GetObeyTrackSpeed(), 1);
    EXPECT_FLOAT_EQ(copy.GetTrackSpeed(), 0.5f);
    EXPECT_EQ(copy.GetCalls(), std::vector<std::string>{"IN1"});
    EXPECT_FLOAT_EQ(copy.m_fPositionY, 1.0f);

    // Version 1: no state is stored; an old track was placed by its edge.
    T edge;
    edge.m_fWidth = 0.4f;
    edge.m_fPositionY = 1.0f;
    CGLCar a, b;
    edge.GetWorkList() = {&a, &b};
    CArchive old;
    edge.CGLElement::Serialize(old);
    edge.GetWorkList().clear();
    old << std::int32_t(1) << 2.0f;
    old.WriteObject(nullptr);
    old.WriteObject(nullptr);
    CArchive oldIn(old.GetBuffer());
    T older;
    older.Serialize(oldIn);
    ASSERT_EQ(older.GetWorkList().size(), 2u);
    EXPECT_EQ(oldIn.GetBytesLeft(), 0u);
    EXPECT_EQ(older.GetOccupancyState(), T::OCC_ALL_FORWARD);
    EXPECT_FLOAT_EQ(older.m_fPositionY, 1.2f);
    for (CGLElement* p : older.GetWorkList())
        delete p;
    older.GetWorkList().clear();
}

// A damaged model file whose track names an occupancy of one car that is not on it: the run,
// started without a reset, leaves the track as it is instead of going astray.
TEST(CarTrack, AStoredStateOfOneCarWithoutTheCarRunsSafely)
{
    for (const int nState : {T::OCC_ONE_FORWARD, T::OCC_ONE_BACKWARD})
    {
        SCOPED_TRACE(nState);
        T empty;
        empty.m_strName = "T";
        CArchive out;
        empty.CGLElement::Serialize(out);
        out << std::int32_t(5) << 2.0f;
        out.WriteObject(nullptr);
        out.WriteObject(nullptr);
        out << std::int32_t(1) << std::int32_t(nState) << std::int32_t(0) << 1.0f;
        std::vector<std::string> calls;
        out.StringList(calls);
        CArchive in(out.GetBuffer());
        CCarModel model;
        auto* pTrack = new T;
        pTrack->Serialize(in);
        model.Add(pTrack);
        ASSERT_EQ(pTrack->GetOccupancyState(), nState);
        model.Step(3);
        EXPECT_EQ(pTrack->GetWorkCount(), 0);
    }
}

TEST(CarTrack, TypeDefaultsSection)
{
    CTempProfile profile;
    T track;
    track.m_fLength = 2.5f;
    track.SetArrowShown(0);
    track.ExchangeProfileDefaults(1);
    const std::string strText = profile.Read();
    EXPECT_NE(strText.find("[CarTrackBase]"), std::string::npos);
    EXPECT_NE(strText.find("Length=2.500000"), std::string::npos);
    EXPECT_NE(strText.find("Color_1_Red=204"), std::string::npos);
    EXPECT_NE(strText.find("Arrow=FALSE"), std::string::npos);
    // A track the user places takes the saved defaults.
    CQoremuDoc doc;
    CGLElement* pPlaced = doc.PlaceElementOfClass("CGLCarTrackBase", "CARTRACK_BASE_");
    ASSERT_NE(pPlaced, nullptr);
    EXPECT_FLOAT_EQ(pPlaced->m_fLength, 2.5f);
    EXPECT_EQ(static_cast<T*>(pPlaced)->GetArrowShown(), 0);
}
} // namespace

// A car that makes way along the tracks aims at the point its evasion distance away: on its own
// track, over the next or previous tracks, at the last track's end, and round a ring back onto
// its own track from where it stands.
TEST(CarTrack, EvasionPointAlongTheTracks)
{
    struct Case
    {
        const char* pszWhy;
        int nDirection;
        double dDistance;
        bool bRing;
        const char* pszTrack;
        double dX;
    };
    for (const Case& c : {Case{"forward on its own track", 1, 2.0, false, "B", 3.0},
                          Case{"forward onto the next track", 1, 4.0, false, "C", 1.0},
                          Case{"forward past the last track", 1, 30.0, false, "C", 4.0},
                          Case{"backward on its own track", -1, 0.5, false, "B", 0.5},
                          Case{"backward onto the previous track", -1, 2.0, false, "A", 3.0},
                          Case{"backward past the first track", -1, 30.0, false, "A", 0.0},
                          Case{"forward round the ring", 1, 13.0, true, "B", 3.0}})
    {
        SCOPED_TRACE(c.pszWhy);
        CCarModel model;
        T* pA = model.AddTrack("A", 4.0f);
        T* pB = model.AddTrack("B", 4.0f);
        T* pC = model.AddTrack("C", 4.0f);
        CCarModel::Chain(pA, pB);
        CCarModel::Chain(pB, pC);
        if (c.bRing)
            CCarModel::Chain(pC, pA);
        CGLCar* pCar = model.AddCar("CAR", pB, 1.0f);
        pCar->SetEvadeMode(0);
        pCar->SetEvadeDistance(c.dDistance);
        ASSERT_TRUE(pCar->ChooseEvasionTarget(c.nDirection));
        EXPECT_EQ(pCar->GetEvadeTrack(), c.pszTrack);
        EXPECT_NEAR(pCar->GetEvadeX(), c.dX, 1e-6);
        EXPECT_EQ(pCar->GetEvadeLane(), 0);
    }
}

// A parked car that just entered its track (its rear before the start) on a ring whose other
// piece is shorter than that overhang: the look for approaching cars goes round the ring only
// as far as eleven tracks, finds none, and the car stays parked (the question grew with every
// round and never ended).
TEST(CarTrack, TheLookForApproachingCarsEndsOnARing)
{
    for (int nFlag : {CGLCar::CAR_FORWARD_ROUTES, CGLCar::CAR_BACKWARD_ROUTES})
    {
        SCOPED_TRACE(nFlag);
        CCarModel model(0.1);
        T* pA = model.AddTrack("A", 8.0f);
        T* pB = model.AddTrack("B", 0.1f);
        CCarModel::Chain(pA, pB);
        CCarModel::Chain(pB, pA);
        // Just entered forward at the start, or backward at the end.
        const bool bBehind = nFlag == CGLCar::CAR_FORWARD_ROUTES;
        CGLCar* pCar = model.AddCar("P", pA, bBehind ? 0.3f : 7.7f);
        pCar->SetFlags(nFlag | CGLCar::CAR_PARK | CGLCar::CAR_EVADE);
        model.Reset();
        ASSERT_EQ(pCar->GetJobState(), CGLCar::JOB_PARKED);
        model.Step(3);
        EXPECT_EQ(pCar->GetJobState(), CGLCar::JOB_PARKED);
        EXPECT_FLOAT_EQ(pCar->GetLocalX(), bBehind ? 0.3f : 7.7f);
    }
}

namespace
{
// A model saved while two cars run over two tracks, the first turning at the far end of the
// line toward the second (where both then stand, face to face), runs on when opened again as
// the unsaved one: every car's track, X and direction and every track's occupancy in every
// sub-step.
TEST(CarTrack, SavedWhileCarsRunToAndFroItRunsOnAsTheUnsavedOne)
{
    std::set<int> states;
    for (const int nSavedAfter : {5, 18, 33, 39, 41})
    {
        SCOPED_TRACE(nSavedAfter);
        CCarModel model(0.1);
        T* pA = model.AddTrack("A", 4.0f);
        T* pB = model.AddTrack("B", 3.0f);
        CCarModel::Chain(pA, pB);
        CGLCar* apCar[] = {model.AddCar("FIRST", pA, 3.0f), model.AddCar("SECOND", pA, 1.0f)};
        for (CGLCar* p : apCar)
            p->SetAutoReverse(1);
        model.Step(nSavedAfter);
        CQoremuDoc copy;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(model.m_doc, copy, strError)) << strError;
        T* apTrack[] = {pA, pB};
        T* apCopyTrack[2] = {};
        CGLCar* apCopy[2] = {};
        for (int i = 0; i < 2; ++i)
        {
            apCopyTrack[i] = dynamic_cast<T*>(copy.FindElementByName(apTrack[i]->GetName()));
            apCopy[i] = dynamic_cast<CGLCar*>(copy.FindElementByName(apCar[i]->GetName()));
            ASSERT_NE(apCopyTrack[i], nullptr);
            ASSERT_NE(apCopy[i], nullptr);
        }
        copy.SetFixedStepMode(true);
        copy.SetFixedStep(0.1);
        copy.SetMaxSubStep(0.1);
        copy.SetEndTime(0);
        copy.StartSimulation();
        const float fSavedAt = apCar[1]->GetLocalX();
        bool bMoved = false;
        for (int nStep = 0; nStep < 120; ++nStep)
        {
            model.Step();
            copy.SimulationStep();
            for (int i = 0; i < 2; ++i)
            {
                ASSERT_NE(apCopy[i]->m_pParentDevice, nullptr) << nStep;
                ASSERT_EQ(apCopy[i]->m_pParentDevice->GetName(),
                          apCar[i]->m_pParentDevice->GetName())
                    << nStep << " " << i;
                ASSERT_FLOAT_EQ(apCopy[i]->GetLocalX(), apCar[i]->GetLocalX()) << nStep << " " << i;
                ASSERT_EQ(apCopy[i]->IsForward(), apCar[i]->IsForward()) << nStep << " " << i;
                ASSERT_EQ(apCopyTrack[i]->GetOccupancyState(), apTrack[i]->GetOccupancyState())
                    << nStep << " " << i;
                ASSERT_EQ(apCopyTrack[i]->GetCarCount(), apTrack[i]->GetCarCount()) << nStep;
                states.insert(apTrack[i]->GetOccupancyState());
            }
            bMoved |= apCar[1]->GetLocalX() != fSavedAt;
        }
        EXPECT_TRUE(bMoved);
        copy.StopSimulation(1, 0);
        copy.CloseDocument();
    }
    EXPECT_GE(states.size(), 4u) << "the runs pass through the track states";
}

// A car put onto its home track at a run reset enters it forward at X 0 (its caller then sets the
// home X); on a track holding cars it is refused while it stands behind the rearmost of them.
TEST(CarTrack, APlacedCarEntersForwardUnlessItStandsBehindTheRearmostCar)
{
    struct SCase
    {
        const char* pszWhy;
        float fHeld;    // X of the car already there, < 0 none
        bool bBackward; // that car's direction
        float fNew;     // the placed car's X at the call
        bool bPlaced;
        int nState, nCount;
    };
    for (const SCase& c : {
             SCase{"empty track", -1.0f, false, 7.0f, true, T::OCC_ONE_FORWARD, 1},
             SCase{"ahead of a forward car", 3.0f, false, 5.0f, true, T::OCC_ALL_FORWARD, 2},
             SCase{"level with it", 3.0f, false, 3.0f, true, T::OCC_ALL_FORWARD, 2},
             SCase{"behind it", 3.0f, false, 1.0f, false, T::OCC_ONE_FORWARD, 1},
             SCase{"ahead of a backward car", 3.0f, true, 5.0f, true, T::OCC_MIXED, 2},
         })
    {
        SCOPED_TRACE(c.pszWhy);
        CCarModel model;
        T* pTrack = model.AddTrack("T", 10.0f);
        T* pElsewhere = model.AddTrack("ELSEWHERE", 10.0f);
        if (c.fHeld >= 0.0f)
        {
            CGLCar* pHeld = model.AddCar("HELD", pTrack, c.fHeld);
            if (c.bBackward)
                pHeld->SetBackward();
            pTrack->RecomputeOccupancy();
        }
        CGLCar* pCar = model.AddCar("NEW", pElsewhere, c.fNew);
        pCar->SetBackward();
        pElsewhere->RemoveCar(pCar);
        EXPECT_EQ(pTrack->PlaceCar(pCar) != 0, c.bPlaced);
        EXPECT_EQ(pTrack->GetOccupancyState(), c.nState);
        EXPECT_EQ(pTrack->GetCarCount(), c.nCount);
        EXPECT_EQ(pTrack->GetCarLane(pCar), c.bPlaced ? 0 : -1);
        if (c.bPlaced)
        {
            EXPECT_EQ(pCar->IsForward(), 1);
            EXPECT_FLOAT_EQ(pCar->GetLocalX(), 0.0f);
            EXPECT_EQ(pCar->m_pParentDevice, pTrack);
        }
    }
}
} // namespace
