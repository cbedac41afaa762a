#include "control/GLIOSection2.h"
#include "devices/cranes/GLCrane.h"
#include "devices/loads/Pallet.h"
#include "document/QoremuDoc.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "tests/support/TestDocServices.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
CMessage* Job(int nPriority, const std::string& strTag)
{
    auto* p = new CMessage;
    p->SetIntParam("m_nPriority", nPriority);
    p->SetCommand(strTag);
    return p;
}

std::vector<std::string> Commands(const CGLCrane& crane)
{
    std::vector<std::string> out;
    for (const CMessage* p : crane.GetJobQueue())
        out.push_back(p->GetCommand());
    return out;
}
} // namespace

TEST(CraneJobs, QueueServesAscendingPriorityAndDropsTheHeadWhenFull)
{
    CGLCrane crane;
    for (auto [nPriority, strTag] :
         std::vector<std::pair<int, std::string>>{{5, "a"}, {1, "b"}, {5, "c"}, {3, "d"}})
        crane.ReceiveTransportInstruction(Job(nPriority, strTag));
    EXPECT_EQ(Commands(crane), (std::vector<std::string>{"b", "d", "a", "c"}));

    CGLCrane full;
    for (int i = 0; i < 10001; ++i)
        full.ReceiveTransportInstruction(Job(i == 0 ? 0 : 1, i == 0 ? "head" : "x"));
    ASSERT_EQ(full.GetJobQueue().size(), 10001u);
    EXPECT_EQ(full.GetJobQueue().front()->GetCommand(), "head");
    full.ReceiveTransportInstruction(Job(2, "last"));
    EXPECT_EQ(full.GetJobQueue().size(), 10001u);
    EXPECT_EQ(full.GetJobQueue().front()->GetCommand(), "x");
    EXPECT_EQ(full.GetJobQueue().back()->GetCommand(), "last");
    full.ResetForRun();
    EXPECT_TRUE(full.GetJobQueue().empty());
}

TEST(CraneJobs, OnlyIOSectionsAttachAndTheyMoveByTheirKind)
{
    CQoremuDoc doc;
    CGLCrane crane;
    crane.SetDocument(&doc);
    CGLElement other;
    EXPECT_FALSE(crane.AttachIOSection(&other));
    EXPECT_TRUE(crane.GetIOSectionList().empty());

    // An input section moves 1.3 along the aisle, an output one 1.3 back, both 0.8 across and
    // up to the first floor, turned round; each then stands relative to the crane.
    doc.SetFloorElevations({0.5, 2.0});
    CGLIOSection2 input, output;
    output.SetDirection(1);
    output.SetSortOrder(-1);
    for (CGLIOSection2* p : {&input, &output})
    {
        SCOPED_TRACE(p->GetDirection());
        const float fTurnBefore = p->GetRotationZ();
        p->SetPlacedDevice(1);
        EXPECT_TRUE(crane.AttachIOSection(p));
        EXPECT_FLOAT_EQ(p->GetLocalX(), p == &input ? 1.3f : -1.3f);
        EXPECT_FLOAT_EQ(p->m_fPositionZ, 0.5f);
        EXPECT_FLOAT_EQ(p->m_fPositionY, 0.8f);
        EXPECT_FLOAT_EQ(std::fabs(p->GetRotationZ() - fTurnBefore), 180.0f);
        EXPECT_EQ(p->IsPlacedDevice(), 0);
        EXPECT_EQ(p->GetParentDevice(), &crane);
    }
    EXPECT_EQ(crane.FindIOSectionOfKind(1), &output);
    EXPECT_TRUE(crane.IsBusy());
    input.m_strName = output.m_strName = "IO";
    EXPECT_EQ(crane.FindIOSection("IO", 0), &input);
    EXPECT_EQ(crane.FindIOSection("IO", 2), &output);
    crane.OnElementDeleted(&output);
    EXPECT_EQ(crane.GetIOSectionList().size(), 1u);
    EXPECT_FALSE(crane.IsBusy());
    // The sections are not the crane's to delete here.
    crane.OnElementDeleted(&input);
    input.SetParentLink(nullptr);
    output.SetParentLink(nullptr);
    crane.SetDocument(nullptr);
}

namespace
{
// Runs sub-steps of dt until the crane is idle, at most n; answers the steps taken.
int RunUntilIdle(CGLCrane& crane, float fDt, int nMax)
{
    for (int i = 0; i < nMax; ++i)
    {
        crane.TransferStep(fDt, 0, nullptr);
        if (crane.GetCraneMode() == 0)
            return i + 1;
    }
    return nMax;
}
} // namespace

TEST(CraneTravel, MovesChooseBandsAndOverheadPhases)
{
    CGLCrane crane;
    crane.SetPositions(5.0f, 2.0f);
    crane.SetTargets(5.05f, 2.09f);
    crane.StartTravel();
    EXPECT_TRUE(crane.HasArrived());

    // Bands with limits 0, 2, 100: a move of 5 takes band 1, one of 1 band 0.
    crane.SetMotionBandCount(2, 1);
    crane.SetProfileCount(2);
    crane.SetBandLimits({0.0f, 2.0f, 100.0f});
    crane.MoveTo(10.0f, 2.0f);
    EXPECT_EQ(crane.m_TravelMotion.m_nProfile, 1);
    crane.MoveTo(6.0f, 2.0f);
    EXPECT_EQ(crane.m_TravelMotion.m_nProfile, 0);

    // Overhead: up, along at the top, down; bit 2 alone at the end.
    crane.SetTravelModeBits(2);
    crane.SetTargets(9.0f, 1.0f);
    crane.StartTravel();
    std::vector<int> phases = {crane.GetTravelModeBits()};
    for (int i = 0; i < 2000 && !crane.HasArrived(); ++i)
    {
        float dt = 0.05f;
        crane.AdvanceMotion(dt);
        if (crane.GetTravelModeBits() != phases.back())
            phases.push_back(crane.GetTravelModeBits());
    }
    EXPECT_EQ(phases, (std::vector<int>{2 | 4, 2 | 8, 2 | 16, 2}));
    EXPECT_NEAR(crane.GetTravelPosition(), 9.0f, 1e-3);
    EXPECT_NEAR(crane.GetLiftPosition(), 1.0f, 1e-3);

    // Overhead with only 0.1 to travel: the lift alone moves, the travel has arrived at once.
    crane.SetTargets(9.1f, 4.0f);
    crane.StartTravel();
    EXPECT_EQ(crane.GetTravelModeBits(), 2 | 16);
    EXPECT_EQ(crane.m_bTravelArrived, 1);
    EXPECT_EQ(crane.m_bLiftArrived, 0);
    for (int i = 0; i < 2000 && !crane.HasArrived(); ++i)
    {
        float dt = 0.05f;
        crane.AdvanceMotion(dt);
    }
    EXPECT_EQ(crane.GetTravelModeBits(), 2);
    EXPECT_NEAR(crane.GetTravelPosition(), 9.0f, 1e-3);
    EXPECT_NEAR(crane.GetLiftPosition(), 4.0f, 1e-3);

    // A mode word with neither way set still moves.
    crane.SetTravelModeBits(0);
    crane.SetTargets(3.0f, 1.0f);
    crane.StartTravel();
    EXPECT_FALSE(crane.HasArrived());
}

// A crane less than 0.1 from both targets is there; exactly 0.1 away it moves. Overhead, less
// than 0.15 to travel lifts straight to the target; exactly 0.15 goes over the top.
TEST(CraneTravel, TheArrivalAndOverheadThresholdsAreStrict)
{
    struct Case
    {
        int nModeBits;
        float fTravel, fLift; // targets, from travel 0 and lift 0
        int bArrived, nBitsAfter;
    };
    const std::vector<Case> cases = {
        {1, 0.1f, 0.0f, 0, 1},      {1, 0.0f, 0.1f, 0, 1},        {1, 0.099f, 0.099f, 1, 1},
        {2, 0.15f, 2.0f, 0, 2 | 4}, {2, 0.149f, 2.0f, 0, 2 | 16}, {2, -0.15f, 2.0f, 0, 2 | 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.nModeBits << " " << c.fTravel << " " << c.fLift);
        CGLCrane crane;
        crane.SetPositions(0.0f, 0.0f);
        crane.SetTravelModeBits(c.nModeBits);
        crane.SetTargets(c.fTravel, c.fLift);
        crane.StartTravel();
        EXPECT_EQ(crane.HasArrived(), c.bArrived != 0);
        EXPECT_EQ(crane.GetTravelModeBits(), c.nBitsAfter);
    }
}

// Before a move every band's values are repaired, for both axes and both load conditions: a
// speed, acceleration or braking value not above 0 takes its default, a negative slow-start
// value becomes 0, a negative slow-end length 0.05 and a negative slow-end time 1.0; values of
// 0 that may be 0 stay.
TEST(CraneTravel, BadProfileValuesAreRepairedBeforeAMove)
{
    struct Case
    {
        float fBad;
        float empty[7], loaded[7]; // speed, acceleration, slow-start length and time, braking,
                                   // slow-end length and time
    };
    const std::vector<Case> cases = {
        {-1.0f,
         {0.7f, 0.4f, 0.0f, 0.0f, 0.4f, 0.05f, 1.0f},
         {0.5f, 0.2f, 0.0f, 0.0f, 0.2f, 0.05f, 1.0f}},
        {0.0f,
         {0.7f, 0.4f, 0.0f, 0.0f, 0.4f, 0.0f, 0.0f},
         {0.5f, 0.2f, 0.0f, 0.0f, 0.2f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fBad);
        CGLCrane crane;
        crane.SetMotionBandCount(2, 1);
        crane.SetProfileCount(2);
        for (int nAxis = 0; nAxis < 2; ++nAxis)
            for (int nLoad = 0; nLoad < 2; ++nLoad)
                for (int k = 0; k < 7; ++k)
                    crane.ProfileArray(nAxis, nLoad, k)[1] = c.fBad;
        crane.SetTargets(6.0f, 3.0f);
        crane.StartTravel();
        for (int nAxis = 0; nAxis < 2; ++nAxis)
            for (int nLoad = 0; nLoad < 2; ++nLoad)
                for (int k = 0; k < 7; ++k)
                {
                    SCOPED_TRACE(std::to_string(nAxis) + std::to_string(nLoad) + std::to_string(k));
                    EXPECT_FLOAT_EQ(crane.ProfileArray(nAxis, nLoad, k)[1],
                                    nLoad ? c.loaded[k] : c.empty[k]);
                }
    }
}

// A move with a load on the platform runs on the loaded values of its band, one without on the
// empty values.
TEST(CraneTravel, LoadedMovesUseTheLoadedProfiles)
{
    CQoremuDoc doc;
    auto* pCrane = new CGLCrane;
    pCrane->SetDocument(&doc);
    doc.AddElement(pCrane, true);
    pCrane->SetTrackMode(0);
    pCrane->ProfileArray(1, 0, 0)[0] = 1.5f;  // travel speed, empty
    pCrane->ProfileArray(1, 1, 0)[0] = 0.25f; // travel speed, loaded
    pCrane->ProfileArray(0, 0, 0)[0] = 1.2f;  // lift speed, empty
    pCrane->ProfileArray(0, 1, 0)[0] = 0.3f;  // lift speed, loaded
    CGLElement* p = doc.CreatePallet();
    p->SetLocation(1, 8, 4);
    ASSERT_TRUE(pCrane->AddBox(p));
    EXPECT_DOUBLE_EQ(pCrane->m_TravelMotion.m_Profiles.GetMaxSpeed(0), 0.25);
    EXPECT_FLOAT_EQ(static_cast<float>(pCrane->m_LiftMotion.m_Profiles.GetMaxSpeed(0)), 0.3f);
    RunUntilIdle(*pCrane, 0.1f, 1000);
    ASSERT_EQ(pCrane->GetPlatformLoad(), nullptr);
    pCrane->MoveTo(1.0f, 1.0f);
    EXPECT_DOUBLE_EQ(pCrane->m_TravelMotion.m_Profiles.GetMaxSpeed(0), 1.5);
    EXPECT_FLOAT_EQ(static_cast<float>(pCrane->m_LiftMotion.m_Profiles.GetMaxSpeed(0)), 1.2f);
}

TEST(CraneTravel, TrackModeZeroStoresOnArrivalAndDoubleModeWaitsForTheSecond)
{
    CQoremuDoc doc;
    auto* pCrane = new CGLCrane;
    pCrane->SetDocument(&doc);
    doc.AddElement(pCrane, true);
    pCrane->SetTrackMode(0);
    CGLElement* p = doc.CreatePallet();
    p->SetLocation(2, 6, 3);
    ASSERT_TRUE(pCrane->AddBox(p));
    EXPECT_EQ(pCrane->GetCraneMode(), 6);
    EXPECT_FALSE(pCrane->AddBox(doc.CreatePallet())); // the platform is taken
    EXPECT_LT(RunUntilIdle(*pCrane, 0.1f, 1000), 1000);
    EXPECT_EQ(pCrane->GetCell(2, 6, 3), p);
    EXPECT_NEAR(pCrane->GetTravelPosition(), 6 * 1.1f - 0.55f + 0.6f, 1e-3);
    EXPECT_EQ(pCrane->GetPlatformLoad(), nullptr);

    pCrane->SetDoubleMode(1);
    CGLElement* pA = doc.CreatePallet();
    CGLElement* pB = doc.CreatePallet();
    pA->SetLocation(1, 1, 1);
    pB->SetLocation(1, 2, 1);
    ASSERT_TRUE(pCrane->AddBox(pA));
    EXPECT_EQ(pCrane->GetCraneMode(), 0);
    ASSERT_TRUE(pCrane->AddBox(pB));
    EXPECT_EQ(pCrane->GetCraneMode(), 6);
    EXPECT_NEAR(pCrane->GetTravelTarget(), 2 * 1.1f - 0.55f + 0.6f, 1e-5);
    RunUntilIdle(*pCrane, 0.1f, 1000);
    EXPECT_EQ(pCrane->GetCell(1, 1, 1), pA);
    EXPECT_EQ(pCrane->GetCell(1, 2, 1), pB);
}

// One of two loads on the platform is deleted on the way to the rack: the other is still stored
// in its own cell and the job ends; with both deleted the crane is idle at once. Either load
// may be the one that goes, with a fork or without.
TEST(CraneTravel, AStoringJobGoesOnWithTheLoadLeftWhenTheOtherIsDeleted)
{
    struct SCase
    {
        int nTrackMode;
        bool bDeleteFirst, bDeleteSecond;
    };
    for (const SCase& c : {SCase{0, true, false}, SCase{0, false, true}, SCase{1, true, false},
                           SCase{1, false, true}, SCase{0, true, true}})
    {
        SCOPED_TRACE(testing::Message() << "track mode " << c.nTrackMode << ", first "
                                        << c.bDeleteFirst << ", second " << c.bDeleteSecond);
        CQoremuDoc doc;
        auto* pCrane = new CGLCrane;
        pCrane->SetDocument(&doc);
        doc.AddElement(pCrane, true);
        pCrane->SetTrackMode(c.nTrackMode);
        pCrane->SetDoubleMode(1);
        CGLElement* pA = doc.CreatePallet();
        CGLElement* pB = doc.CreatePallet();
        pA->SetLocation(1, 3, 2);
        pB->SetLocation(2, 7, 4);
        ASSERT_TRUE(pCrane->AddBox(pA));
        ASSERT_TRUE(pCrane->AddBox(pB));
        ASSERT_EQ(pCrane->GetCraneMode(), 6);
        for (int i = 0; i < 5; ++i)
            pCrane->TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(pCrane->GetCraneMode(), 6);

        if (c.bDeleteFirst)
            doc.RemoveElement(pA, 1);
        if (c.bDeleteSecond)
            doc.RemoveElement(pB, 1);
        if (c.bDeleteFirst && c.bDeleteSecond)
        {
            EXPECT_EQ(pCrane->GetCraneMode(), 0);
            EXPECT_FALSE(pCrane->HasPlatformLoad());
            continue;
        }
        EXPECT_EQ(pCrane->GetCraneMode(), 6);
        EXPECT_LT(RunUntilIdle(*pCrane, 0.1f, 2000), 2000);
        EXPECT_FALSE(pCrane->HasPlatformLoad());
        EXPECT_EQ(pCrane->GetWorkCount(), 1);
        if (c.bDeleteFirst)
            EXPECT_EQ(pCrane->GetCell(2, 7, 4), pB);
        else
            EXPECT_EQ(pCrane->GetCell(1, 3, 2), pA);
    }
}

namespace
{
// The travel and lift positions of every sub-step of a move, from its start until it ends.
struct SCranePath
{
    std::vector<std::pair<float, float>> points; // (travel, lift)
    void Run(CGLCrane& crane)
    {
        points.assign(1, {crane.GetTravelPosition(), crane.GetLiftPosition()});
        for (int i = 0; i < 4000 && !crane.HasArrived(); ++i)
        {
            float dt = 0.05f;
            crane.AdvanceMotion(dt);
            points.emplace_back(crane.GetTravelPosition(), crane.GetLiftPosition());
        }
    }
};
} // namespace

// A storing job cut short in the middle of an overhead move (its load deleted from the model)
// leaves the crane where it stood, and the moves after it go as any overhead move: one with
// little to travel lifts straight to its height, a long one travels only at the top of the rack.
TEST(CraneTravel, AnOverheadMoveCutShortLeavesItsPhaseToNoLaterMove)
{
    for (const int nCutInPhase : {4, 8})
    {
        SCOPED_TRACE(nCutInPhase);
        CQoremuDoc doc;
        auto* pCrane = new CGLCrane;
        pCrane->SetDocument(&doc);
        doc.AddElement(pCrane, true);
        pCrane->SetTrackMode(0);
        pCrane->SetTravelModeBits(2);
        const float fTop = pCrane->RackTopHeight();
        CGLElement* pPallet = doc.CreatePallet();
        pPallet->SetLocation(1, 9, 2);
        ASSERT_TRUE(pCrane->AddBox(pPallet));
        for (int i = 0; i < 4000 && (pCrane->GetTravelModeBits() & nCutInPhase) == 0; ++i)
            pCrane->TransferStep(0.05f, 0, nullptr);
        pCrane->TransferStep(0.05f, 0, nullptr);
        ASSERT_NE(pCrane->GetTravelModeBits() & nCutInPhase, 0);
        doc.RemoveElement(pPallet, 1);
        ASSERT_EQ(pCrane->GetCraneMode(), 0);

        // 0.1 to travel and down to 0.5: the lift alone moves, and only down.
        const float fFrom = pCrane->GetLiftPosition();
        pCrane->SetTargets(pCrane->GetTravelPosition() + 0.1f, 0.5f);
        pCrane->StartTravel();
        SCranePath near;
        near.Run(*pCrane);
        ASSERT_TRUE(pCrane->HasArrived());
        for (const auto& [fTravel, fLift] : near.points)
        {
            EXPECT_FLOAT_EQ(fTravel, near.points.front().first);
            EXPECT_LE(fLift, fFrom + 1e-4f);
        }
        EXPECT_NEAR(pCrane->GetLiftPosition(), 0.5f, 1e-3);

        // 4 to travel: up to the top, along it, down to 1.0.
        const float fStart = pCrane->GetTravelPosition();
        pCrane->SetTargets(fStart + 4.0f, 1.0f);
        pCrane->StartTravel();
        SCranePath far;
        far.Run(*pCrane);
        ASSERT_TRUE(pCrane->HasArrived());
        for (const auto& [fTravel, fLift] : far.points)
        {
            if (fTravel > fStart + 1e-4f && fTravel < fStart + 4.0f - 1e-4f)
            {
                EXPECT_NEAR(fLift, fTop, 1e-3) << "travelling at " << fTravel;
            }
        }
        EXPECT_NEAR(pCrane->GetTravelPosition(), fStart + 4.0f, 1e-3);
        EXPECT_NEAR(pCrane->GetLiftPosition(), 1.0f, 1e-3);
        EXPECT_EQ(pCrane->GetTravelModeBits(), 2);
    }
}

TEST(CraneTravel, PowerOffMessageHoldsTheCraneStill)
{
    CGLCrane crane;
    CMessage message;
    message.SetFloatParam("m_fPowerOffTimer", 30.0f);
    ASSERT_TRUE(crane.ApplyPowerOffMessage(&message));
    EXPECT_EQ(message.GetFloatParam("m_fPowerOffTimer"), 0.0);
    EXPECT_FALSE(crane.ApplyPowerOffMessage(&message)); // acts once
    int nStill = 0;
    while (crane.TransferStep(0.5f, 0, nullptr) == 0 && nStill < 1000)
        ++nStill;
    EXPECT_EQ(nStill, 59); // the sixtieth half second ends the 30 s and runs again
    EXPECT_EQ(crane.m_bPower, 1);
}

// A queued message with a power-off time switches the crane off from its step; saved and
// reopened halfway, the crane still comes back on when the time is up, then runs the message.
TEST(CraneTravel, PowerOffTimeOutlastsSavingAndReopening)
{
    CGLCrane crane;
    auto* pOff = new CMessage;
    pOff->SetIntParam("m_nMessageType", 3);
    pOff->SetFloatParam("m_fPowerOffTimer", 30.0f);
    crane.ReceiveTransportInstruction(pOff);
    EXPECT_EQ(crane.TransferStep(0.5f, 0, nullptr), 0);
    EXPECT_EQ(crane.m_bPower, 0);
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(crane.TransferStep(0.5f, 0, nullptr), 0);
    // The timer started in the first step; 15 s of the 30 have passed.
    CArchive out;
    crane.Serialize(out);
    CArchive in(out.GetBuffer());
    CGLCrane reopened;
    reopened.Serialize(in);
    EXPECT_EQ(reopened.m_bPower, 0);
    int nStill = 0;
    for (; reopened.m_bPower == 0 && nStill < 1000; ++nStill)
        reopened.TransferStep(0.5f, 0, nullptr);
    EXPECT_EQ(nStill, 30); // the remaining 15 s
    ASSERT_EQ(reopened.GetJobQueue().size(), 1u);
    EXPECT_EQ(reopened.GetJobQueue()[0]->GetFloatParam("m_fPowerOffTimer"), 0.0);
    // A run reset leaves the timer stopped.
    crane.ResetForRun();
    EXPECT_FALSE(crane.m_Timer.IsRunning());
}

// The run reset reports the job cell it clears as device data, for information.
TEST(CraneJobs, RunResetTracesTheJobCellItClears)
{
    CTestDocServices doc;
    CGLCrane crane;
    crane.SetDocument(&doc);
    crane.m_nJobBank = 2;
    crane.m_nJobBay = 14;
    crane.m_nJobLevel = 3;
    crane.ResetForRun();
    int nCell = 0;
    for (const CTestDocServices::STrace& t : doc.m_Trace)
        if (t.m_nKind == 14)
        {
            ++nCell;
            EXPECT_EQ(
                t.m_strText,
                " CraneBankDestination 2 CraneBayDestination 14 CraneLevekDestination 3 Reset ");
            EXPECT_EQ(t.m_nSeverity, 0);
            EXPECT_EQ(t.m_pElement, &crane);
        }
    EXPECT_EQ(nCell, 1);
    EXPECT_EQ(crane.m_nJobBank + crane.m_nJobBay + crane.m_nJobLevel, 0);
}

// The run reset puts the crane at its home positions, or, with a home mode, where its home query
// sends it: it stays in the aisle and lifts to the home height when bit 4 asks for that.
TEST(CraneTravel, RunResetStartsAtTheHomeTheHomeModeGives)
{
    struct Case
    {
        int nHomeMode;
        float fTravel, fLift;
    };
    for (const Case& c : {Case{0, 2.5f, 0.7f}, Case{1, 1.0f, 1.0f}, Case{2, 1.0f, 1.0f},
                          Case{1 | 4, 4.0f, 0.7f}, Case{2 | 4, 4.0f, 0.7f}})
    {
        SCOPED_TRACE(c.nHomeMode);
        CGLCrane crane;
        crane.m_fHomeTravel = 2.5f;
        crane.m_fHomeLift = 0.7f;
        crane.SetHomeMode(c.nHomeMode);
        crane.SetPositions(4.0f, 2.0f);
        crane.m_Timer.SetLimit(30.0);
        crane.m_Timer.SetRunning(true);
        crane.m_Timer.SetElapsed(12.5);
        crane.ResetForRun();
        EXPECT_FLOAT_EQ(crane.GetTravelPosition(), c.fTravel);
        EXPECT_FLOAT_EQ(crane.GetLiftPosition(), c.fLift);
        // A power-off under way ends with the reset: the timer stands stopped at 0.
        EXPECT_EQ(crane.m_Timer.GetElapsed(), 0.0);
        EXPECT_EQ(crane.m_Timer.IsRunning(), 0);
    }
}

// Retrievals take the free output sections in turn, from where the last one left off; the
// model keeps that place, and a run reset starts again at the first section.
TEST(CraneJobs, OutputSectionsServeInTurnAndTheModelKeepsTheTurn)
{
    CQoremuDoc doc;
    CGLCrane crane;
    crane.SetDocument(&doc);
    CGLIOSection2 aOut[3];
    const char* const apszNames[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i)
    {
        aOut[i].m_strName = apszNames[i];
        aOut[i].SetDirection(1);
        aOut[i].SetMode(1);
        aOut[i].m_bPower = 1;
        ASSERT_TRUE(crane.AttachIOSection(&aOut[i]));
    }
    EXPECT_EQ(crane.NextFreeOutputSection(), &aOut[0]);
    EXPECT_EQ(crane.NextFreeOutputSection(), &aOut[1]);

    CArchive out;
    crane.Serialize(out);
    {
        CArchive in(out.GetBuffer());
        CGLCrane read;
        read.Serialize(in);
        std::vector<std::unique_ptr<CObject>> loaded;
        for (CObject* o : in.GetLoadedObjects())
            if (!in.IsClaimed(o))
                loaded.emplace_back(o);
        ASSERT_EQ(read.GetIOSectionList().size(), 3u);
        CGLElement* pNext = read.NextFreeOutputSection();
        ASSERT_NE(pNext, nullptr);
        EXPECT_EQ(pNext->m_strName, "C");
        pNext = read.NextFreeOutputSection();
        ASSERT_NE(pNext, nullptr);
        EXPECT_EQ(pNext->m_strName, "A"); // wrapped
    }

    // A section switched off is passed over; the one after it comes next.
    aOut[2].m_bPower = 0;
    EXPECT_EQ(crane.NextFreeOutputSection(), &aOut[0]);
    EXPECT_EQ(crane.NextFreeOutputSection(), &aOut[1]);
    EXPECT_EQ(crane.NextFreeOutputSection(), &aOut[0]);

    crane.ResetForRun();
    aOut[2].m_bPower = 1;
    EXPECT_EQ(crane.NextFreeOutputSection(), &aOut[0]);

    for (CGLIOSection2& s : aOut)
    {
        crane.OnElementDeleted(&s);
        s.SetParentLink(nullptr);
    }
    crane.SetDocument(nullptr);
}

// A pallet entered into the rack is traced as put down; one the rack refuses is traced by name
// as not added, unless the storing search alone found no cell for it.
TEST(CraneRack, EnteringAPalletTracesItsPutDownOrItsRefusal)
{
    struct SCase
    {
        const char* pszName;
        int nBank, nBay, nLevel;
        int bRelocate;
        bool bAdded;
        std::vector<std::string> trace; // "severity kind text"
    };
    const SCase aCases[] = {
        {"P1", 1, 2, 1, 0, true, {"0 17  Put down P1"}},
        {"P2", 0, 0, 0, 0, true, {"0 17  Put down P2"}},
        {"P3", 1, 11, 1, 1, false, {"1 2 P3 Not Add Element. "}},
        {"P4", -1, 1, 1, 1, false, {"1 2 P4 Not Add Element. "}},
        {"P5", 1, 1, 1, 0, false, {"1 2 P5 Not Add Element. "}}, // a disabled cell
        {"P6", 1, 1, 1, 1, true, {"0 17  Put down P6"}},         // moved to a free cell
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CTestDocServices doc;
        CGLCrane crane;
        crane.SetDocument(&doc);
        crane.SetCellMarks(1, 1, 1, CRANE_CELL_DISABLED);
        crane.SetRelocateIfBlocked(c.bRelocate);
        CGLPallet pallet;
        pallet.m_strName = c.pszName;
        pallet.SetLocation(c.nBank, c.nBay, c.nLevel);
        EXPECT_EQ(crane.AddRackPallet1(&pallet), c.bAdded);
        std::vector<std::string> trace;
        for (const CTestDocServices::STrace& t : doc.m_Trace)
            if (t.m_pElement == &crane)
                trace.push_back(std::to_string(t.m_nSeverity) + " " + std::to_string(t.m_nKind) +
                                " " + t.m_strText);
        EXPECT_EQ(trace, c.trace);
        EXPECT_EQ(crane.GetWorkCount(), c.bAdded ? 1 : 0);
        if (c.bAdded)
            crane.TakeOutOfRack(&pallet);
    }
    // A full rack: a pallet without a location is refused without a trace.
    CTestDocServices doc;
    CGLCrane crane;
    crane.SetDocument(&doc);
    crane.SetBankCount(1);
    crane.SetBayCount(1);
    crane.SetLevelCount(1);
    crane.RebuildCells();
    crane.RestoreDisabledCells();
    CGLPallet first, second;
    ASSERT_TRUE(crane.AddRackPallet1(&first));
    doc.m_Trace.clear();
    EXPECT_FALSE(crane.AddRackPallet1(&second));
    EXPECT_TRUE(doc.m_Trace.empty());
    crane.TakeOutOfRack(&first);
}

// A model whose crane lists an IO section twice reopens with each section listed once, in the
// place it had first.
TEST(CraneRack, ARepeatedIOSectionIsListedOnceWhenReopened)
{
    CGLCrane crane;
    CGLIOSection2 first, second;
    first.m_strName = "FIRST";
    second.m_strName = "SECOND";
    ASSERT_TRUE(crane.AttachIOSection(&first));
    ASSERT_TRUE(crane.AttachIOSection(&second));
    crane.m_IOSectionList.push_back(&first);
    CArchive out;
    crane.Serialize(out);
    CArchive in(out.GetBuffer());
    CGLCrane reopened;
    reopened.Serialize(in);
    std::vector<std::unique_ptr<CObject>> loaded;
    for (CObject* o : in.GetLoadedObjects())
        if (!in.IsClaimed(o))
            loaded.emplace_back(o);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    std::vector<std::string> names;
    for (const CGLElement* p : reopened.GetIOSectionList())
        names.push_back(p->m_strName);
    EXPECT_EQ(names, (std::vector<std::string>{"FIRST", "SECOND"}));
    for (CGLIOSection2* p : {&first, &second})
        p->SetParentLink(nullptr);
    for (const std::unique_ptr<CObject>& o : loaded)
        if (auto* p = dynamic_cast<CGLElement*>(o.get()))
            p->SetParentLink(nullptr);
}

namespace
{
// Stores a pallet into cell (1, 3, 2) by a load handed onto the platform; answers the sub-steps
// until idle and the farthest the fork reached.
std::pair<int, float> StoreOneAndWatchFork(CQoremuDoc& doc, CGLCrane& crane)
{
    CGLElement* p = doc.CreatePallet();
    p->SetLocation(1, 3, 2);
    if (!crane.AddBox(p))
        return {0, 0.0f};
    float fReach = 0.0f;
    int i = 0;
    for (; i < 5000 && crane.GetCraneMode() != 0; ++i)
    {
        crane.TransferStep(0.05f, 0, nullptr);
        fReach = std::max(fReach, std::fabs(crane.GetForkPosition()));
    }
    return {i, fReach};
}
} // namespace

// A run reset while the fork is out (its extension done, the put-down under way) leaves the fork
// retracted and ready to go out: the next run's first put-down makes the full stroke into the
// rack and takes as long as a crane's that never ran.
TEST(CraneTravel, ARunResetWhileTheForkIsOutStartsTheNextRunWithAFullStroke)
{
    CQoremuDoc doc;
    auto* pFresh = new CGLCrane;
    auto* pReset = new CGLCrane;
    for (CGLCrane* p : {pFresh, pReset})
    {
        p->SetDocument(&doc);
        doc.AddElement(p, true);
        p->SetTrackMode(1);
    }
    CGLElement* pFirst = doc.CreatePallet();
    pFirst->SetLocation(2, 5, 3);
    ASSERT_TRUE(pReset->AddBox(pFirst));
    int i = 0;
    for (; i < 5000 && pReset->GetForkPosition() < 1.0f; ++i)
        pReset->TransferStep(0.05f, 0, nullptr);
    ASSERT_LT(i, 5000);
    for (; i < 5000 && pReset->m_bForkExtended != 0; ++i)
        pReset->TransferStep(0.05f, 0, nullptr);
    ASSERT_LT(i, 5000);
    pReset->ResetForRun();
    EXPECT_EQ(pReset->GetForkPosition(), 0.0f);

    const auto fresh = StoreOneAndWatchFork(doc, *pFresh);
    const auto reset = StoreOneAndWatchFork(doc, *pReset);
    EXPECT_NEAR(fresh.second, 1.15f, 1e-5); // half the rack separation
    EXPECT_NEAR(reset.second, fresh.second, 1e-5);
    EXPECT_EQ(reset.first, fresh.first);
}

namespace
{
// A crane "SC1" with the output sections "OUT" and "OUT2" and a pallet "R" in cell (1, 4, 2).
struct SRetrievalAisle
{
    CQoremuDoc doc;
    CGLCrane* pCrane = new CGLCrane;
    CGLIOSection2* apOut[2] = {new CGLIOSection2, new CGLIOSection2};
    CGLElement* pPallet = nullptr;
    explicit SRetrievalAisle(int nTrackMode)
    {
        pCrane->m_strName = "SC1";
        pCrane->SetDocument(&doc);
        doc.AddElement(pCrane, true);
        pCrane->SetTrackMode(nTrackMode);
        for (int i = 0; i < 2; ++i)
        {
            CGLIOSection2* p = apOut[i];
            p->m_strName = i == 0 ? "OUT" : "OUT2";
            p->SetDirection(1);
            p->SetMode(1);
            p->m_bPower = 1;
            p->SetDocument(&doc);
            doc.AddElement(p, true);
            pCrane->AttachIOSection(p);
        }
        pPallet = doc.CreatePallet();
        pPallet->m_strName = "R";
        EXPECT_TRUE(pCrane->AddRackPallet(pPallet, 1, 4, 2));
    }
    static CMessage* Retrieval()
    {
        auto* p = new CMessage;
        p->SetIntParam("m_nMessageType", 3);
        p->SetIntParam("m_nCraneBankDestination", 1);
        p->SetIntParam("m_nCraneBayDestination", 4);
        p->SetIntParam("m_nCraneLevelDestination", 2);
        return p;
    }
    // After the first exit was deleted: the job ends with the pallet in its cell and the fork
    // home, and the next retrieval carries the pallet to the other exit.
    void ExpectPalletInItsCellAndNextRetrievalToTheOtherExit()
    {
        CGLCrane& crane = *pCrane;
        EXPECT_LT(RunUntilIdle(crane, 0.05f, 3000), 3000);
        EXPECT_EQ(crane.GetPlatformLoad(), nullptr);
        EXPECT_EQ(crane.GetCell(1, 4, 2), pPallet);
        EXPECT_EQ(pPallet->GetParentDevice(), &crane);
        EXPECT_EQ(crane.GetForkState(), 0);
        EXPECT_NEAR(crane.GetForkPosition(), 0.0, 1e-6);

        crane.ReceiveTransportInstruction(Retrieval());
        crane.TransferStep(0.05f, 0, nullptr);
        ASSERT_NE(crane.GetCraneMode(), 0);
        EXPECT_LT(RunUntilIdle(crane, 0.05f, 3000), 3000);
        EXPECT_EQ(crane.GetCell(1, 4, 2), nullptr);
        EXPECT_EQ(pPallet->GetParentDevice(), apOut[1]);
    }
};
} // namespace

// The exit a retrieval heads for is deleted from the model before the pallet is taken: the pallet
// stays in its cell and the job ends (a fork already out draws back empty), and the next
// retrieval carries the same pallet to the other exit.
TEST(CraneJobs, ARetrievalWhoseExitIsDeletedLeavesThePalletInItsCellAndTheNextJobRuns)
{
    struct SCase
    {
        int nTrackMode, nForkState; // the fork state when the exit goes, at the cell
        bool bAtCell;               // else while travelling
    };
    for (const SCase& c : {SCase{0, 0, false}, SCase{1, 0, false}, SCase{1, 2, true},
                           SCase{2, 0, false}, SCase{2, 9, true}})
    {
        SCOPED_TRACE(testing::Message() << "track mode " << c.nTrackMode << ", fork "
                                        << c.nForkState << (c.bAtCell ? " at the cell" : ""));
        SRetrievalAisle a(c.nTrackMode);
        CGLCrane& crane = *a.pCrane;
        crane.ReceiveTransportInstruction(SRetrievalAisle::Retrieval());
        crane.TransferStep(0.05f, 0, nullptr);
        ASSERT_EQ(crane.GetCraneMode(), 13);
        for (int i = 0; i < 3000 && c.bAtCell && crane.GetForkState() != c.nForkState; ++i)
            crane.TransferStep(0.05f, 0, nullptr);
        ASSERT_EQ(crane.GetForkState(), c.nForkState);
        ASSERT_EQ(crane.GetCraneMode(), 13);
        ASSERT_EQ(crane.HasArrived() != 0, c.bAtCell);
        a.doc.SelectElement(a.apOut[0]);
        a.doc.OnDelete();
        ASSERT_EQ(crane.GetIOSectionList().size(), 1u);

        a.ExpectPalletInItsCellAndNextRetrievalToTheOtherExit();
    }
}

// The exit a retrieval heads for is deleted while the crane carries the pallet there: the
// pallet goes back into the cell it came from (a fork out at the exit draws back with it first)
// and the crane takes its next job, which carries the pallet to the other exit.
TEST(CraneJobs, APalletWhoseExitIsDeletedOnTheWayGoesBackIntoItsCell)
{
    struct SCase
    {
        int nTrackMode, nForkState; // the fork state when the exit goes
        bool bAtExit;               // else on the way there
    };
    for (const SCase& c : {SCase{0, 0, false}, SCase{1, 1, false}, SCase{1, 2, true},
                           SCase{2, 1, false}, SCase{2, 2, true}})
    {
        SCOPED_TRACE(testing::Message() << "track mode " << c.nTrackMode << ", fork "
                                        << c.nForkState << (c.bAtExit ? " at the exit" : ""));
        SRetrievalAisle a(c.nTrackMode);
        CGLCrane& crane = *a.pCrane;
        crane.SetPositions(9.0f, 4.0f); // far from the cell and the exits
        crane.ReceiveTransportInstruction(SRetrievalAisle::Retrieval());
        for (int i = 0;
             i < 3000 && !(crane.GetCraneMode() == 14 && crane.GetForkState() == c.nForkState &&
                           (crane.HasArrived() != 0) == c.bAtExit);
             ++i)
            crane.TransferStep(0.05f, 0, nullptr);
        ASSERT_EQ(crane.GetCraneMode(), 14);
        ASSERT_EQ(crane.GetForkState(), c.nForkState);
        ASSERT_EQ(crane.GetPlatformLoad(), a.pPallet);
        a.doc.SelectElement(a.apOut[0]);
        a.doc.OnDelete();

        a.ExpectPalletInItsCellAndNextRetrievalToTheOtherExit();
    }
}

// The entry a storing job waits at is deleted before the load comes (the fork resting, or going
// out for a load offered too early): the job ends, the fork draws back, and the crane takes its
// next job.
TEST(CraneJobs, AStoringJobWhoseEntryIsDeletedEndsAndTheNextJobRuns)
{
    struct SCase
    {
        int nTrackMode;
        bool bOffered; // a load was offered once: the fork goes out for it
    };
    for (const SCase& c : {SCase{0, false}, SCase{1, false}, SCase{1, true}, SCase{2, true}})
    {
        SCOPED_TRACE(testing::Message()
                     << "track mode " << c.nTrackMode << ", offered " << c.bOffered);
        SRetrievalAisle a(c.nTrackMode);
        CGLCrane& crane = *a.pCrane;
        auto* pIn = new CGLIOSection2;
        pIn->m_strName = "IN";
        pIn->SetDirection(0);
        pIn->SetMode(1);
        pIn->m_bPower = 1;
        pIn->SetDocument(&a.doc);
        a.doc.AddElement(pIn, true);
        ASSERT_TRUE(crane.AttachIOSection(pIn));
        CGLElement* pLoad = a.doc.CreatePallet();
        pLoad->m_strName = "L";
        auto* pStoring = new CMessage;
        pStoring->SetIntParam("m_nMessageType", 2);
        pStoring->SetStringParam("m_strDestinationElementName", "IN");
        pStoring->SetStringParam("m_strPalletName", "L");
        pStoring->SetFloatParam("m_fYDestination", 1.0f);
        crane.ReceiveTransportInstruction(pStoring);
        for (int i = 0; i < 3000 && !crane.IsReadyForLoad(); ++i)
            crane.TransferStep(0.05f, 0, nullptr);
        ASSERT_TRUE(crane.IsReadyForLoad());
        if (c.bOffered)
        {
            EXPECT_EQ(crane.TakeLoadAt(pLoad), 0);
            crane.TransferStep(0.05f, 0, nullptr);
            ASSERT_NE(crane.GetForkState(), 0);
            ASSERT_NE(crane.GetForkState(), 10);
        }
        crane.ReceiveTransportInstruction(SRetrievalAisle::Retrieval());
        a.doc.SelectElement(pIn);
        a.doc.OnDelete();

        EXPECT_LT(RunUntilIdle(crane, 0.05f, 3000), 3000);
        EXPECT_EQ(crane.GetPlatformLoad(), nullptr);
        EXPECT_EQ(crane.GetForkState(), 0);
        EXPECT_NEAR(crane.GetForkPosition(), 0.0, 1e-6);
        // The retrieval queued behind it runs.
        for (int i = 0; i < 3000 && a.pPallet->GetParentDevice() != a.apOut[0]; ++i)
            crane.TransferStep(0.05f, 0, nullptr);
        EXPECT_EQ(a.pPallet->GetParentDevice(), a.apOut[0]);
        EXPECT_EQ(crane.GetCell(1, 4, 2), nullptr);
    }
}
