#include "CarTestKit.h"
#include "devices/conveyors/GLInputSection.h"
#include "devices/conveyors/GLOutputSection.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/support/OpenedModel.h"

#include <algorithm>
#include <fstream>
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

// A car deleted from a track whose cars run both ways: the track keeps Mixed while both
// directions remain, else runs on as the direction left (one car left: that one's state).
TEST(CarTrack, ACarDeletedFromAMixedTrackLeavesTheDirectionsThatRemain)
{
    struct SCase
    {
        const char* pszCars; // front-most first: F forward, B backward
        int nDelete;         // index in that order
        int nState;
        int nCount;
    };
    for (const SCase& c :
         {SCase{"FBF", 1, T::OCC_ALL_FORWARD, 2}, SCase{"BFF", 2, T::OCC_MIXED, 2},
          SCase{"BBF", 2, T::OCC_ALL_BACKWARD, 2}, SCase{"BF", 0, T::OCC_ONE_FORWARD, 1},
          SCase{"FB", 0, T::OCC_ONE_BACKWARD, 1}})
    {
        SCOPED_TRACE(std::string(c.pszCars) + " without " + std::to_string(c.nDelete));
        CCarModel model;
        T* pTrack = model.AddTrack("T", 20.0f);
        const std::string strCars = c.pszCars;
        const int n = static_cast<int>(strCars.size());
        for (int i = 0; i < n; ++i)
        {
            CGLCar* pCar = model.AddCar("C" + std::to_string(i), pTrack, 2.0f + 3.0f * (n - 1 - i));
            if (strCars[i] == 'B')
                pCar->SetBackward();
        }
        pTrack->RecomputeOccupancy();
        ASSERT_EQ(pTrack->GetOccupancyState(), T::OCC_MIXED);
        const CGLElement* const pGone = pTrack->GetWorkList()[c.nDelete];
        model.m_doc.RemoveElement(pTrack->GetWorkList()[c.nDelete], 1);
        // Only the address is compared: the car is gone.
        const CElementList& cars = pTrack->GetWorkList();
        EXPECT_EQ(std::count(cars.begin(), cars.end(), pGone), 0);
        EXPECT_EQ(pTrack->GetOccupancyState(), c.nState);
        EXPECT_EQ(pTrack->GetCarCount(), c.nCount);
    }
}

// Two cars run toward a dead end with AutoReverse set: the leading one (the front-most running
// forward, the rearmost running backward) turns at the end in the sub-step after it got there,
// stands still in that sub-step while the other car closes up, and the track goes Mixed.
TEST(CarTrack, TheLeadingCarTurnsAtADeadEndAndTheTrackGoesMixed)
{
    for (const bool bBackward : {false, true})
    {
        SCOPED_TRACE(bBackward ? "backward" : "forward");
        CCarModel model(0.5);
        T* pTrack = model.AddTrack("T", 4.0f);
        CGLCar* pLead = model.AddCar("LEAD", pTrack, bBackward ? 1.0f : 3.0f);
        CGLCar* pOther = model.AddCar("OTHER", pTrack, bBackward ? 3.0f : 1.0f);
        for (CGLCar* p : {pLead, pOther})
        {
            p->SetAutoReverse(1);
            if (bBackward)
                p->SetBackward();
        }
        pTrack->RecomputeOccupancy();
        const int nAll = bBackward ? T::OCC_ALL_BACKWARD : T::OCC_ALL_FORWARD;
        ASSERT_EQ(pTrack->GetOccupancyState(), nAll);
        const float fSign = bBackward ? -1.0f : 1.0f;
        model.Step(2); // the leader reaches the end, the other car runs freely behind it
        EXPECT_FLOAT_EQ(pLead->GetLocalX(), bBackward ? 0.0f : 4.0f);
        EXPECT_FLOAT_EQ(pOther->GetLocalX(), (bBackward ? 3.0f : 1.0f) + fSign * 1.0f);
        EXPECT_EQ(pTrack->GetOccupancyState(), nAll);
        model.Step();
        EXPECT_EQ(pTrack->GetOccupancyState(), T::OCC_MIXED);
        EXPECT_EQ(pLead->IsForward(), bBackward ? 1 : 0);
        EXPECT_FLOAT_EQ(pLead->GetLocalX(), bBackward ? 0.0f : 4.0f) << "turned, not moved";
        EXPECT_FLOAT_EQ(pOther->GetLocalX(), (bBackward ? 3.0f : 1.0f) + fSign * 1.5f);
        EXPECT_EQ(pTrack->GetCarCount(), 2);
    }
}

// A car reaching the end of its track with a dead-end piece of 0.5 beyond: running forward it may
// run to that piece's very end and is handed on; running backward the piece offers only its own
// length, so the car stops on its track where its margin (0.72) meets that room, at X 0.22.
TEST(CarTrack, ADeadEndPieceTakesAForwardCarButNotABackwardOne)
{
    for (const bool bBackward : {false, true})
    {
        SCOPED_TRACE(bBackward ? "backward" : "forward");
        CCarModel model(0.1);
        T* pStub = model.AddTrack("STUB", 0.5f);
        T* pTrack = model.AddTrack("T", 3.0f);
        if (bBackward)
            CCarModel::Chain(pStub, pTrack);
        else
            CCarModel::Chain(pTrack, pStub);
        CGLCar* pCar = model.AddCar("C", pTrack, bBackward ? 2.0f : 1.0f);
        pCar->SetAutoReverse(0); // stays at the stub's end
        if (bBackward)
            pCar->SetBackward();
        pTrack->RecomputeOccupancy();
        model.Step(40);
        if (bBackward)
        {
            EXPECT_EQ(pCar->m_pParentDevice, pTrack);
            EXPECT_NEAR(pCar->GetLocalX(), 0.22f, 1e-4);
            EXPECT_EQ(pTrack->GetOccupancyState(), T::OCC_ONE_BACKWARD);
            continue;
        }
        EXPECT_EQ(pCar->m_pParentDevice, pStub);
        EXPECT_FLOAT_EQ(pCar->GetLocalX(), 0.5f);
        EXPECT_EQ(pTrack->GetOccupancyState(), T::OCC_EMPTY);
        EXPECT_EQ(pStub->GetOccupancyState(), T::OCC_ONE_FORWARD);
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

// Records of the versions between: each reads its stored count and state and only the fields its
// version holds (the speed switch from 3, the calls from 4), the others keep a new track's
// defaults; all of them were placed by the edge, so the centre line moves by half the width.
TEST(CarTrack, RecordsOfTheVersionsBetweenReadWhatTheyHold)
{
    for (const int nVersion : {2, 3, 4})
    {
        SCOPED_TRACE(nVersion);
        T source;
        source.m_fWidth = 0.4f;
        source.m_fPositionY = 1.0f;
        CArchive out;
        source.CGLElement::Serialize(out);
        out << std::int32_t(nVersion) << 2.0f;
        out.WriteObject(nullptr);
        out.WriteObject(nullptr);
        out << std::int32_t(2) << std::int32_t(T::OCC_MIXED);
        if (nVersion >= 3)
            out << std::int32_t(1) << 0.5f;
        std::vector<std::string> calls{"IN1", "IN2"};
        if (nVersion >= 4)
            out.StringList(calls);
        CArchive in(out.GetBuffer());
        T copy;
        copy.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(copy.GetCarCount(), 2);
        EXPECT_EQ(copy.GetOccupancyState(), T::OCC_MIXED);
        EXPECT_EQ(copy.GetObeyTrackSpeed(), nVersion >= 3 ? 1 : 0);
        EXPECT_FLOAT_EQ(copy.GetTrackSpeed(), nVersion >= 3 ? 0.5f : 1.0f);
        EXPECT_EQ(copy.GetCalls(), nVersion >= 4 ? calls : std::vector<std::string>{});
        EXPECT_FLOAT_EQ(copy.m_fPositionY, 1.2f);
    }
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

// A model file whose track names an occupancy state outside the six: the track keeps the state it
// had (a new track's Empty) and runs without going astray.
TEST(CarTrack, AStoredStateOutsideTheSixLeavesTheTrackAsItWas)
{
    for (const int nState : {6, -1, 1000})
    {
        SCOPED_TRACE(nState);
        T empty;
        empty.m_strName = "T";
        CArchive out;
        empty.CGLElement::Serialize(out);
        out << std::int32_t(5) << 2.0f;
        out.WriteObject(nullptr);
        out.WriteObject(nullptr);
        out << std::int32_t(0) << std::int32_t(nState) << std::int32_t(0) << 1.0f;
        std::vector<std::string> calls{"IN"};
        out.StringList(calls);
        CArchive in(out.GetBuffer());
        CCarModel model;
        auto* pTrack = new T;
        pTrack->Serialize(in);
        model.Add(pTrack);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(pTrack->GetOccupancyState(), T::OCC_EMPTY);
        EXPECT_EQ(pTrack->GetCalls(), calls) << "the fields after it still read";
        model.Step(3);
        EXPECT_EQ(pTrack->GetWorkCount(), 0);
    }
}

// Saved type defaults that lack a key: reading them leaves the track's own value; a size is
// written back from the track, a missing switch with its fixed default (the arrow shown).
TEST(CarTrack, AKeyMissingFromTheSavedDefaultsIsWrittenBack)
{
    CTempProfile profile;
    T track;
    {
        std::ofstream file(profile.m_strPath);
        file << "[CarTrackBase]\nLength=3.000000\n";
    }
    track.m_fWidth = 0.25f;
    track.SetArrowShown(0);
    track.ExchangeProfileDefaults(0);
    EXPECT_FLOAT_EQ(track.m_fLength, 3.0f);
    EXPECT_FLOAT_EQ(track.m_fWidth, 0.25f);
    EXPECT_EQ(track.GetArrowShown(), 0);
    const std::string strText = profile.Read();
    EXPECT_NE(strText.find("Width=0.250000"), std::string::npos) << strText;
    EXPECT_NE(strText.find("Arrow=TRUE"), std::string::npos) << strText;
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

namespace
{
// A car asks its track, the way its look for approaching cars does, for the nearest car within
// a distance ahead of its front or behind its rear: on its own track, over the gap to the track's
// end and on past empty tracks. Car X stands on B at 2.0 (rear 1.4, front 2.6); the line is
// A0 - A - B - C - D, every track 4 long.
TEST(CarTrack, TheNearestCarWithinTheDistanceAheadAndBehind)
{
    struct SCase
    {
        const char* pszWhy;
        int nDirection;
        const char* pszTrack; // where the other car stands
        float fX;
        double dReach; // the distance at which it is just seen
    };
    for (const SCase& c : {
             SCase{"ahead on its own track", 1, "B", 3.5f, 0.3},  // rear 2.9 - front 2.6
             SCase{"ahead on the next track", 1, "C", 1.0f, 1.8}, // 1.4 to the end + rear 0.4
             SCase{"ahead past an empty track", 1, "D", 1.0f, 5.8},
             SCase{"behind on its own track", -1, "B", 0.5f, 0.3},      // rear 1.4 - front 1.1
             SCase{"behind on the previous track", -1, "A", 2.0f, 2.8}, // 1.4 + 4 - front 2.6
             SCase{"behind past an empty track", -1, "A0", 2.0f, 6.8},
         })
    {
        SCOPED_TRACE(c.pszWhy);
        CCarModel model;
        T* apTrack[] = {model.AddTrack("A0", 4.0f), model.AddTrack("A", 4.0f),
                        model.AddTrack("B", 4.0f), model.AddTrack("C", 4.0f),
                        model.AddTrack("D", 4.0f)};
        for (int i = 0; i + 1 < 5; ++i)
            CCarModel::Chain(apTrack[i], apTrack[i + 1]);
        T* pOwn = apTrack[2];
        CGLCar* pCar = model.AddCar("X", pOwn, 2.0f);
        EXPECT_EQ(pOwn->FindCarInDirection(pCar, 20.0, c.nDirection, nullptr), nullptr)
            << "no other car on the line";
        T* pOther = dynamic_cast<T*>(model.m_doc.FindElementByName(c.pszTrack));
        ASSERT_NE(pOther, nullptr);
        CGLCar* pSeen = model.AddCar("Y", pOther, c.fX);
        EXPECT_EQ(pOwn->FindCarInDirection(pCar, c.dReach + 0.01, c.nDirection, nullptr), pSeen);
        EXPECT_EQ(pOwn->FindCarInDirection(pCar, c.dReach - 0.01, c.nDirection, nullptr), nullptr);
        EXPECT_EQ(pOwn->FindCarInDirection(pCar, 20.0, 0, nullptr), nullptr) << "no direction";
    }
}

// A car running backward leaves its track at the start onto the end of the previous one, at its
// head, and runs on there; with a car standing 0.5 from the end of the previous track it stops
// where its rear margin (0.72) meets that room, at X 0.22, and stays on its own track.
TEST(CarTrack, ABackwardCarIsHandedToTheEndOfThePreviousTrack)
{
    for (const bool bBlocked : {false, true})
    {
        SCOPED_TRACE(bBlocked);
        CCarModel model(0.1);
        T* pA = model.AddTrack("A", 4.0f);
        T* pB = model.AddTrack("B", 3.0f);
        CCarModel::Chain(pA, pB);
        CGLCar* pCar = model.AddCar("C", pB, 0.5f);
        pCar->SetFlag(CGLCar::CAR_START_BACKWARD, true);
        CGLCar* pStanding = bBlocked ? model.AddCar("S", pA, 2.9f) : nullptr; // front at 3.5
        model.Reset();
        ASSERT_EQ(pB->GetOccupancyState(), T::OCC_ONE_BACKWARD);
        if (pStanding)
            pStanding->SetPower(0);
        model.Step(8);
        if (bBlocked)
        {
            EXPECT_EQ(pCar->m_pParentDevice, pB);
            EXPECT_NEAR(pCar->GetLocalX(), 0.22f, 1e-4);
            EXPECT_EQ(pB->GetOccupancyState(), T::OCC_ONE_BACKWARD);
            continue;
        }
        EXPECT_EQ(pCar->m_pParentDevice, pA);
        EXPECT_EQ(pA->GetWorkList().front(), pCar);
        EXPECT_EQ(pA->GetOccupancyState(), T::OCC_ONE_BACKWARD);
        EXPECT_EQ(pA->GetCarCount(), 1);
        EXPECT_EQ(pB->GetOccupancyState(), T::OCC_EMPTY);
        EXPECT_EQ(pB->GetCarCount(), 0);
        EXPECT_EQ(pCar->IsForward(), 0);
        // Entered at 4.0 in the fifth or sixth sub-step, then 0.1 back in each one after.
        EXPECT_GT(pCar->GetLocalX(), 3.65f);
        EXPECT_LT(pCar->GetLocalX(), 3.95f);
    }
}

// A track that imposes its speed gives it to every car that enters; the next one, which does not,
// gives the car back its own speed, also in a model saved while the car ran at the imposed one.
TEST(CarTrack, ATrackSpeedHoldsWhileTheCarIsOnThatTrack)
{
    for (const bool bSaved : {false, true})
    {
        SCOPED_TRACE(bSaved);
        CCarModel model(0.1);
        T* pP = model.AddTrack("P", 2.0f);
        T* pSlow = model.AddTrack("SLOW", 2.0f);
        T* pB = model.AddTrack("B", 20.0f);
        CCarModel::Chain(pP, pSlow);
        CCarModel::Chain(pSlow, pB);
        pSlow->SetObeyTrackSpeed(1);
        pSlow->SetTrackSpeed(0.5f);
        CGLCar* pCar = model.AddCar("C", pP, 1.4f);
        model.Step(8); // on SLOW from the seventh sub-step
        ASSERT_EQ(pCar->m_pParentDevice, pSlow);
        EXPECT_FLOAT_EQ(pCar->GetSpeed(), 0.5f);
        CQoremuDoc copy;
        CQoremuDoc* pRun = &model.m_doc;
        if (bSaved)
        {
            std::string strError;
            ASSERT_TRUE(ReadBackModel(model.m_doc, copy, strError)) << strError;
            copy.SetFixedStepMode(true);
            copy.SetFixedStep(0.1);
            copy.SetMaxSubStep(0.1);
            copy.SetEndTime(0);
            copy.StartSimulation();
            pRun = &copy;
            pCar = dynamic_cast<CGLCar*>(copy.FindElementByName("C"));
            ASSERT_NE(pCar, nullptr);
            EXPECT_FLOAT_EQ(pCar->GetSpeed(), 0.5f);
        }
        for (int i = 0; i < 60 && pCar->m_pParentDevice->GetName() != "B"; ++i)
            pRun->SimulationStep();
        ASSERT_EQ(pCar->m_pParentDevice->GetName(), "B");
        EXPECT_FLOAT_EQ(pCar->GetSpeed(), 1.0f);
        if (bSaved)
        {
            copy.StopSimulation(1, 0);
            copy.CloseDocument();
        }
    }
}

// The straight track's property lists, dimension bounds and context menu.
TEST(CarTrack, PropertiesBoundsAndMenu)
{
    CCarModel model;
    T* pTrack = model.AddTrack("T", 3.0f);
    pTrack->m_fWidth = 0.4f;
    pTrack->SetObeyTrackSpeed(0);
    CPropertyList list;
    pTrack->AddClassProperties(list);
    for (const char* psz : {"Color2", "Color3", "Form", "TrackSpeed"})
        EXPECT_LT(list.Find(psz), 0) << psz;
    pTrack->SetObeyTrackSpeed(1);
    CPropertyList withSpeed;
    pTrack->AddClassProperties(withSpeed);
    EXPECT_GE(withSpeed.Find("TrackSpeed"), 0);
    struct SSwitch
    {
        bool bStandard;
        const char* pszName;
        bool bBody; // the body flag, else the arrow flag
    };
    for (const SSwitch& s : {SSwitch{false, "Arrow", true}, SSwitch{false, "TrackVisible", false},
                             SSwitch{true, "Track", true}, SSwitch{true, "Arrow", false}})
    {
        SCOPED_TRACE(std::string(s.pszName) + (s.bStandard ? " standard" : " class"));
        CPropertyList names;
        if (s.bStandard)
            pTrack->GetStandardProperties(names);
        else
            pTrack->AddClassProperties(names);
        const int n = names.Find(s.pszName);
        ASSERT_GE(n, 0);
        pTrack->SetBodyShown(1);
        pTrack->SetArrowShown(1);
        names.GetAt(n)->SetNumber(pTrack, 0.0);
        EXPECT_EQ(pTrack->GetBodyShown(), s.bBody ? 0 : 1);
        EXPECT_EQ(pTrack->GetArrowShown(), s.bBody ? 1 : 0);
    }
    CPropertyList standard;
    pTrack->GetStandardProperties(standard);
    for (const char* psz : {"Speed", "BarCode", "Form", "Color2", "Color3"})
        EXPECT_LT(standard.Find(psz), 0) << psz;

    struct SBound
    {
        int nKind;
        float fLower, fUpper;
    };
    for (const SBound& b : {SBound{1, 0.4f, 50.0f}, SBound{9, 0.4f, 50.0f}, SBound{2, 0.05f, 3.0f},
                            SBound{3, 0.05f, 10.0f}, SBound{10, 10.0f, 180.0f}})
    {
        EXPECT_FLOAT_EQ(pTrack->GetDimensionOffset(b.nKind, 0), b.fLower) << b.nKind;
        EXPECT_FLOAT_EQ(pTrack->GetDimensionOffset(b.nKind, 1), b.fUpper) << b.nKind;
    }
    CScopedMenuRecorder menus;
    pTrack->ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetSource().m_nMenuId, 434u);
    EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetSource().m_nPosition, 4);
}
} // namespace

namespace
{
// A car is told to stop at a station of its track at the station's X, unless the station is the
// track's out-station while that is occupied, or an input section other than the track's own.
TEST(CarTrack, ACarStopsAtAStationOfItsTrackUnlessItIsBusyOrNotTheTracks)
{
    struct SCase
    {
        const char* pszWhy;
        const char* pszStation;
        bool bOutBusy;
        bool bStops;
    };
    for (const SCase& c :
         {SCase{"free out-station", "OUT", false, true},
          SCase{"busy out-station", "OUT", true, false}, SCase{"the in-station", "IN", false, true},
          SCase{"an input section of another track", "OTHER_IN", false, false}})
    {
        SCOPED_TRACE(c.pszWhy);
        CCarModel model;
        T* pTrack = model.AddTrack("T", 6.0f);
        T* pOther = model.AddTrack("OTHER", 6.0f);
        auto* pIn = model.Add(new CGLInputSection(1.5f, 0.0f, 0.0f, "IN", 0, &model.m_doc, pTrack));
        auto* pOut =
            model.Add(new CGLOutputSection(4.5f, 0.0f, 0.0f, "OUT", 0, &model.m_doc, pTrack));
        auto* pOtherIn =
            model.Add(new CGLInputSection(2.5f, 0.0f, 0.0f, "OTHER_IN", 0, &model.m_doc, pOther));
        ASSERT_TRUE(pTrack->AttachInStation(pIn));
        ASSERT_TRUE(pTrack->AttachOutStation(pOut));
        ASSERT_TRUE(pOther->AttachInStation(pOtherIn));
        EXPECT_FALSE(pTrack->AttachOutStation(pOtherIn)) << "one out-station";
        pOut->SetLoadExpected(c.bOutBusy ? 1 : 0);
        CGLCar* pCar = model.AddCar("C", pTrack, 0.7f);
        CGLElement* pStation = model.m_doc.FindElementByName(c.pszStation);
        EXPECT_EQ(pTrack->SetCarStopAt(pCar, pStation) != 0, c.bStops);
        EXPECT_EQ(pCar->IsStopOnTrackFlag() != 0, c.bStops);
        if (c.bStops)
        {
            EXPECT_FLOAT_EQ(pCar->GetStopPosition(), pStation->GetLocalX());
        }
    }
}
} // namespace

namespace
{
// Laying a track at a start point along an angle: the end point lies Length along it, and the
// track moves to the start and turns to the angle, unless it is locked against moving; without
// an angle the end is the start.
TEST(CarTrack, PlacedAtAStartAlongAnAngle)
{
    struct SCase
    {
        bool bHasAngle, bLocked;
        float fEndX, fEndY;
    };
    for (const SCase& c : {SCase{true, false, 1.0f, -1.0f}, SCase{true, true, 1.0f, -1.0f},
                           SCase{false, false, 1.0f, 1.0f}})
    {
        SCOPED_TRACE(std::to_string(c.bHasAngle) + std::to_string(c.bLocked));
        CCarModel model;
        T* pTrack = model.AddTrack("T", 2.0f);
        pTrack->SetLocalX(5.0f);
        pTrack->m_fPositionY = 6.0f;
        pTrack->SetBit(ELEMENT_FLAG_NO_MOVE, c.bLocked);
        float fEndX = 0.0f, fEndY = 0.0f;
        pTrack->PlaceAtEndOf(c.bHasAngle, 90.0f, &fEndX, &fEndY, 1.0f, 1.0f);
        EXPECT_NEAR(fEndX, c.fEndX, 1e-6);
        EXPECT_NEAR(fEndY, c.fEndY, 1e-6);
        EXPECT_FLOAT_EQ(pTrack->GetLocalX(), c.bLocked ? 5.0f : 1.0f);
        EXPECT_FLOAT_EQ(pTrack->m_fPositionY, c.bLocked ? 6.0f : 1.0f);
        EXPECT_FLOAT_EQ(pTrack->m_fRotationZ, c.bLocked ? 0.0f : 90.0f);
    }
}
} // namespace

namespace
{
// Deleting a track takes its stations and what they hold; one undo puts the load back on its
// station and the station back on the track.
TEST(CarTrack, DeletedWithItsStationsAndOneUndoPutsAStationsLoadBackOnIt)
{
    CCarModel model;
    CGLCarTrackBase* pTrack = model.AddTrack("T", 6.0f);
    auto* pIn = model.Add(new CGLInputSection(1.5f, 0.0f, 0.0f, "IN", 0, &model.m_doc, pTrack));
    ASSERT_TRUE(pTrack->AttachInStation(pIn));
    CTestLoad* pLoad = model.AddLoad("LOAD");
    ASSERT_TRUE(pIn->AddBox(pLoad));
    ASSERT_EQ(pLoad->GetParentDevice(), pIn);

    model.m_doc.SelectElement(pTrack);
    model.m_doc.OnDelete();
    EXPECT_FALSE(model.m_doc.IsInElementList(pTrack));
    EXPECT_FALSE(model.m_doc.IsInElementList(pIn));
    EXPECT_FALSE(model.m_doc.IsInElementList(pLoad));

    ASSERT_TRUE(model.m_doc.Undo());
    EXPECT_TRUE(model.m_doc.IsInElementList(pLoad));
    EXPECT_EQ(pTrack->GetInStation(), pIn);
    EXPECT_EQ(pLoad->GetParentDevice(), pIn);
}
} // namespace
