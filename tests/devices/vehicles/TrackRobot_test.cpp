#include "RobotTestKit.h"
#include "control/service/GLTimerCounter.h"
#include "devices/vehicles/GLTrackRobot.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// A track robot at Y = 0, fed from the element ending at (0.5, 2) and placing at (0.5, -1).
struct CTrackCell
{
    CTrackCell()
    {
        robot.m_strName = "TRACK_ROBOT_00001";
        robot.m_pNextDevice = &sink;
        robot.SetArmSpeed(100.0f);
        robot.m_fSpeed = 1.0f;
    }
    int Run(int nState)
    {
        return StepUntil(robot, 0.01f, [&] { return robot.GetState() == nState; });
    }
    CGLTrackRobot robot;
    CTestFeeder feeder{0.5f, 2.0f};
    CPlacedSink sink{"SINK", 0.5f, -1.0f, 0.0f, 2.0f};
    CTestLoad load{"BOX", 0.4f};
};

// The robot's record as version 3 wrote it: the fields up to the destination mode.
std::vector<std::uint8_t> TrackRobotRecordOfVersion3(CGLTrackRobot& robot)
{
    const std::vector<std::uint8_t> aBytes = StoreRecord(robot);
    CArchive head;
    robot.CGLElement::Serialize(head);
    const std::size_t nAt = head.GetBuffer().size();
    std::vector<std::uint8_t> aOld(aBytes.begin(), aBytes.begin() + nAt);
    aOld.insert(aOld.end(), {3, 0, 0, 0});
    aOld.insert(aOld.end(), aBytes.begin() + nAt + 4, aBytes.begin() + nAt + 4 + 4 * 9);
    return aOld;
}

// The moves a robot can be saved in, and the state that follows each.
struct SMidMove
{
    int nSavedIn, nNext;
    bool bLoaded;
};
constexpr SMidMove kMidMoves[] = {
    {CGLTrackRobot::STATE_TRAVEL_TO_PICK, CGLTrackRobot::STATE_LOWERING_TO_PICK, false},
    {CGLTrackRobot::STATE_LOWERING_TO_PICK, CGLTrackRobot::STATE_WAITING_FOR_LOAD, false},
    {CGLTrackRobot::STATE_TRAVEL_TO_PLACE, CGLTrackRobot::STATE_LOWERING_TO_PLACE, true},
    // Lowered, it hands the load over in the same sub-step.
    {CGLTrackRobot::STATE_LOWERING_TO_PLACE, CGLTrackRobot::STATE_LIFTING_EMPTY, true},
};

// Runs the cell's robot (with a longer way to the place point) well into the move; false when it
// does not get there.
bool RunIntoMove(CTrackCell& cell, const SMidMove& c)
{
    cell.sink.m_afStart[1] = -3.0f;
    cell.robot.GetFreeRoom(&cell.feeder, &cell.load);
    if (c.bLoaded)
    {
        cell.Run(CGLTrackRobot::STATE_WAITING_FOR_LOAD);
        if (cell.robot.AddBox(&cell.load) != 1)
            return false;
    }
    cell.Run(c.nSavedIn);
    StepUntil(
        cell.robot, 0.01f, [] { return false; }, 5);
    return cell.robot.GetState() == c.nSavedIn;
}
} // namespace

TEST(CGLTrackRobot, TravelsToThePickLowersItsArmAndOnlyThenTakesTheLoad)
{
    CTrackCell cell;
    EXPECT_FLOAT_EQ(cell.robot.GetFreeRoom(&cell.feeder, &cell.load), 0.0f);
    EXPECT_EQ(cell.robot.GetState(), CGLTrackRobot::STATE_TRAVEL_TO_PICK);
    // Off the track's line the travel is slowed by dy / d.
    EXPECT_NEAR(cell.robot.GetTravelVelocityY(), 2.0f / std::sqrt(4.25f), 1e-6f);
    EXPECT_FLOAT_EQ(cell.robot.GetFreeRoom(&cell.feeder, &cell.load), 0.0f);
    cell.Run(CGLTrackRobot::STATE_LOWERING_TO_PICK);
    EXPECT_FLOAT_EQ(cell.robot.m_fPositionY, 2.0f);
    EXPECT_FLOAT_EQ(cell.robot.GetLocalX(), 0.0f);
    EXPECT_FLOAT_EQ(cell.robot.GetFreeRoom(&cell.feeder, &cell.load), 0.0f);
    cell.Run(CGLTrackRobot::STATE_WAITING_FOR_LOAD);
    EXPECT_FLOAT_EQ(cell.robot.GetElbow(), 130.0f);
    EXPECT_FLOAT_EQ(cell.robot.GetFreeRoom(&cell.feeder, &cell.load), 1.3f);
    ASSERT_EQ(cell.robot.AddBox(&cell.load), 1);
    EXPECT_EQ(cell.load.GetParentDevice(), &cell.robot);
    cell.Run(CGLTrackRobot::STATE_OFFERING);
    EXPECT_FLOAT_EQ(cell.robot.m_fPositionY, -1.0f);
    EXPECT_EQ(cell.sink.m_Arrived.size(), 1u);
    cell.Run(CGLTrackRobot::STATE_IDLE);
    EXPECT_FLOAT_EQ(cell.robot.GetElbow(), 50.0f);
    EXPECT_FLOAT_EQ(cell.robot.m_fPositionY, -1.0f); // it waits where it placed the load
}

TEST(CGLTrackRobot, HandsOverOnlyWhenTheLoadIsShorterThanTheRoom)
{
    for (const float fRoom : {0.4f, 0.41f})
    {
        CTrackCell cell;
        cell.sink.m_fRoom = fRoom;
        cell.robot.GetFreeRoom(&cell.feeder, &cell.load);
        cell.Run(CGLTrackRobot::STATE_WAITING_FOR_LOAD);
        ASSERT_EQ(cell.robot.AddBox(&cell.load), 1);
        cell.Run(CGLTrackRobot::STATE_OFFERING);
        StepUntil(
            cell.robot, 0.01f, [] { return false; }, 20);
        EXPECT_EQ(cell.sink.m_Arrived.size(), fRoom > 0.4f ? 1u : 0u) << fRoom;
    }
}

// The destination of a taken load: the element its data names by the destination mode, or the
// next element for a mode that names none. A load whose name finds no element, or taken without a
// next element, stays in the hand at the home pose: nothing else is tried.
TEST(CGLTrackRobot, CarriesALoadToTheElementItsDataNamesOrKeepsItWhenNoneHasTheName)
{
    struct Case
    {
        int nMode;
        const char* pszDestination;
        bool bNext;
        const char* pszPlacedOn; // "" when the robot keeps the load
    };
    for (const Case& c : {
             Case{1, "OTHER", true, "OTHER"},
             Case{1, "NOWHERE", true, ""},
             Case{0, "OTHER", true, "SINK"},
             Case{0, "", false, ""},
         })
    {
        SCOPED_TRACE(std::to_string(c.nMode) + " " + c.pszDestination);
        CTestDocServices doc;
        CTrackCell cell;
        CPlacedSink other("OTHER", 0.5f, 1.0f);
        doc.AddElement(&cell.sink);
        doc.AddElement(&other);
        cell.robot.m_pDocument = &doc;
        cell.robot.SetDestinationMode(c.nMode);
        if (!c.bNext)
            cell.robot.m_pNextDevice = nullptr;
        cell.load.SetDestination(c.pszDestination);
        cell.robot.GetFreeRoom(&cell.feeder, &cell.load);
        cell.Run(CGLTrackRobot::STATE_WAITING_FOR_LOAD);
        ASSERT_EQ(cell.robot.AddBox(&cell.load), 1);
        StepUntil(
            cell.robot, 0.01f, [] { return false; }, 1000);
        const std::string strPlacedOn = !cell.sink.m_Arrived.empty() ? "SINK"
                                        : !other.m_Arrived.empty()   ? "OTHER"
                                                                     : "";
        EXPECT_EQ(strPlacedOn, c.pszPlacedOn);
        if (*c.pszPlacedOn == '\0')
        {
            EXPECT_EQ(cell.robot.GetState(), CGLTrackRobot::STATE_HOLDING);
            EXPECT_EQ(cell.robot.GetHeldLoad(), &cell.load);
            EXPECT_FLOAT_EQ(cell.robot.m_fPositionY, 2.0f); // where it picked
        }
        cell.robot.m_pDocument = nullptr;
    }
}

// A load deleted from the hand before the robot set off with it leaves no destination behind: the
// next load, whose data names no element, stays in the hand (it was carried to where the deleted
// one was going).
TEST(CGLTrackRobot, ALoadDeletedFromTheHandLeavesNoDestinationForTheNext)
{
    CTestDocServices doc;
    CTrackCell cell;
    CPlacedSink other("OTHER", 0.5f, 1.0f);
    doc.AddElement(&cell.sink);
    doc.AddElement(&other);
    cell.robot.m_pDocument = &doc;
    cell.robot.SetDestinationMode(1);
    cell.load.SetDestination("OTHER");
    cell.robot.GetFreeRoom(&cell.feeder, &cell.load);
    cell.Run(CGLTrackRobot::STATE_WAITING_FOR_LOAD);
    ASSERT_EQ(cell.robot.AddBox(&cell.load), 1);
    cell.robot.OnElementDeleted(&cell.load);
    ASSERT_EQ(cell.robot.GetState(), CGLTrackRobot::STATE_IDLE);

    CTestLoad next{"NEXT", 0.4f};
    next.SetDestination("NOWHERE");
    cell.robot.GetFreeRoom(&cell.feeder, &next);
    cell.Run(CGLTrackRobot::STATE_WAITING_FOR_LOAD);
    ASSERT_EQ(cell.robot.AddBox(&next), 1);
    StepUntil(
        cell.robot, 0.01f, [] { return false; }, 1000);
    EXPECT_TRUE(other.m_Arrived.empty());
    EXPECT_TRUE(cell.sink.m_Arrived.empty());
    EXPECT_EQ(cell.robot.GetState(), CGLTrackRobot::STATE_HOLDING);
    EXPECT_EQ(cell.robot.GetHeldLoad(), &next);
    cell.robot.OnElementDeleted(&next);
    cell.robot.m_pDocument = nullptr;
}

TEST(CGLTrackRobot, APickPointStraightAcrossEndsTheTravelAtOnce)
{
    for (const float x : {1.0f, 0.0f}) // across the track, and right where the robot stands
    {
        CTrackCell cell;
        CTestFeeder feeder(x, 0.0f);
        cell.robot.GetFreeRoom(&feeder, &cell.load);
        EXPECT_FALSE(std::isnan(cell.robot.GetTravelVelocityY())) << x;
        cell.robot.TransferStep(0.01f, 0, nullptr);
        EXPECT_EQ(cell.robot.GetState(), CGLTrackRobot::STATE_LOWERING_TO_PICK) << x;
        EXPECT_FLOAT_EQ(cell.robot.m_fPositionY, 0.0f) << x;
    }
}

TEST(CGLTrackRobot, ProfileSpeedsAreInUnitsPerMinute)
{
    CTempProfile profile;
    CGLTrackRobot first;
    const std::string strText = profile.Read();
    for (const char* psz : {"[TrackRobot]", "Speed=66", "ArmSpeed=600", "BoxYPosn=-0.050000",
                            "Color_1_Blue=229", "Form_1=1"})
        EXPECT_NE(strText.find(psz), std::string::npos) << psz;
    std::ofstream(profile.m_strPath) << "[TrackRobot]\nSpeed=30\nArmSpeed=1200\n";
    CGLTrackRobot second;
    EXPECT_FLOAT_EQ(second.GetSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(second.GetArmSpeed(), 20.0f);
}

TEST(CGLTrackRobot, RecordReadsTheFieldsOfItsVersion)
{
    CTrackCell cell;
    cell.robot.SetBoxX(0.25f);
    cell.robot.GetFreeRoom(&cell.feeder, &cell.load);
    cell.robot.TransferStep(0.1f, 0, nullptr);
    const std::vector<std::uint8_t> aBytes = StoreRecord(cell.robot);
    CGLTrackRobot copy;
    EXPECT_EQ(LoadRecord(copy, aBytes, true), 0u);
    EXPECT_EQ(copy.GetState(), CGLTrackRobot::STATE_TRAVEL_TO_PICK);
    EXPECT_FLOAT_EQ(copy.GetBoxX(), 0.25f);
    EXPECT_FLOAT_EQ(copy.GetTravelVelocityY(), cell.robot.GetTravelVelocityY());
    EXPECT_EQ(StoreRecord(copy), aBytes);

    // Version 1: the base Form follows the version; nothing from version 3 on.
    CArchive head;
    cell.robot.CGLElement::Serialize(head);
    const std::size_t nAt = head.GetBuffer().size();
    std::vector<std::uint8_t> aOld(aBytes.begin(), aBytes.begin() + nAt);
    const std::int32_t aWords[] = {1, 1}; // version, Form
    for (std::int32_t n : aWords)
        for (int i = 0; i < 4; ++i)
            aOld.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    aOld.insert(aOld.end(), aBytes.begin() + nAt + 4, aBytes.begin() + nAt + 4 + 4 * 8);
    CGLTrackRobot old;
    EXPECT_EQ(LoadRecord(old, aOld, true), 0u);
    EXPECT_EQ(old.GetForm(), 1);
    EXPECT_FLOAT_EQ(old.GetBoxX(), 0.25f);
    EXPECT_FLOAT_EQ(old.GetElbow(), 50.0f);
}

// A timer counter linked to the robot hands it its count, which the robot keeps in its record.
TEST(CGLTrackRobot, KeepsTheCountOfItsTimerCounter)
{
    CGLTimerCounter counter;
    counter.m_strName = "COUNTER";
    counter.SetCountPerSec(10);
    CGLTrackRobot robot;
    robot.m_strName = "TRACK_ROBOT_00001";
    counter.AddNeighbour2(robot.GetName(), &robot);
    robot.AddNeighbour2(counter.GetName(), &counter);
    for (int i = 0; i < 6; ++i)
        counter.TransferStep(0.5f, 0, nullptr);
    EXPECT_EQ(robot.GetCounterValue(), 30);
    CGLTrackRobot copy;
    EXPECT_EQ(LoadRecord(copy, StoreRecord(robot), true), 0u);
    EXPECT_EQ(copy.GetCounterValue(), 30);
}

// A robot saved while it travels to the pick point, lowers its arm, or carries a load to the
// place point, and read again goes on as the running one does: the copy reaches the next state
// in the same sub-step and there stands where the running one stands (the copy had forgotten the
// pose it lowered to, which the record does not hold, and came down at once in its home pose;
// and it had forgotten where it was travelling to and ran on to Y 0).
TEST(CGLTrackRobot, ARobotSavedMidMoveGoesOnAsTheRunningOneDoes)
{
    for (const SMidMove& c : kMidMoves)
    {
        SCOPED_TRACE(c.nSavedIn);
        CTrackCell cell;
        ASSERT_TRUE(RunIntoMove(cell, c));

        CGLTrackRobot copy;
        ASSERT_EQ(LoadRecord(copy, StoreRecord(cell.robot), true), 0u);
        copy.m_pNextDevice = &cell.sink; // the link the model's record gives back
        // The feeder goes on asking for room while its load waits at its end.
        EXPECT_FLOAT_EQ(copy.GetFreeRoom(&cell.feeder, &cell.load), 0.0f);
        const int nSteps = cell.Run(c.nNext);
        ASSERT_EQ(cell.robot.GetState(), c.nNext);
        EXPECT_EQ(StepUntil(copy, 0.01f, [&] { return copy.GetState() == c.nNext; }), nSteps);
        EXPECT_FLOAT_EQ(copy.GetElbow(), cell.robot.GetElbow());
        EXPECT_FLOAT_EQ(copy.m_fPositionY, cell.robot.m_fPositionY);
    }
}

// A model file of version 3 holds no joint rates or travel velocity. A robot read from it in the
// middle of a move starts the move again, from the home pose, and finishes it where the running
// one would (it stood still for ever, lowering its arm by nothing or travelling at no speed).
TEST(CGLTrackRobot, ARobotReadFromAnOlderRecordMidMoveFinishesTheMove)
{
    for (const SMidMove& c : kMidMoves)
    {
        SCOPED_TRACE(c.nSavedIn);
        CTrackCell cell;
        ASSERT_TRUE(RunIntoMove(cell, c));

        CGLTrackRobot copy;
        ASSERT_EQ(LoadRecord(copy, TrackRobotRecordOfVersion3(cell.robot), true), 0u);
        ASSERT_EQ(copy.GetState(), c.nSavedIn);
        copy.m_pNextDevice = &cell.sink;
        copy.GetFreeRoom(&cell.feeder, &cell.load);
        cell.Run(c.nNext);
        const int nMax = 2000;
        EXPECT_LT(StepUntil(
                      copy, 0.01f, [&] { return copy.GetState() == c.nNext; }, nMax),
                  nMax);
        EXPECT_FLOAT_EQ(copy.GetElbow(), cell.robot.GetElbow());
        EXPECT_FLOAT_EQ(copy.GetShoulder(), cell.robot.GetShoulder());
        EXPECT_FLOAT_EQ(copy.m_fPositionY, cell.robot.m_fPositionY);
    }
}

// Nor does that file say whether the load in the hand has a destination. A robot read from it
// while it lifts a load looks for the destination again once the load is at home, as at the
// pick: it carries the load there, or keeps it when its data names no element (it kept every
// load in its hand).
TEST(CGLTrackRobot, ARobotReadFromAnOlderRecordWithALoadFindsItsDestinationAgain)
{
    struct Case
    {
        int nMode;
        const char* pszDestination;
        const char* pszPlacedOn; // "" when the robot keeps the load
    };
    for (const Case& c : {Case{0, "", "SINK"}, Case{1, "OTHER", "OTHER"}, Case{1, "NOWHERE", ""}})
    {
        SCOPED_TRACE(std::to_string(c.nMode) + " " + c.pszDestination);
        CTestDocServices doc;
        CTrackCell cell;
        CPlacedSink other("OTHER", 0.5f, 1.0f);
        doc.AddElement(&cell.sink);
        doc.AddElement(&other);
        cell.robot.m_pDocument = &doc;
        cell.robot.SetDestinationMode(c.nMode);
        cell.load.SetDestination(c.pszDestination);
        cell.robot.GetFreeRoom(&cell.feeder, &cell.load);
        cell.Run(CGLTrackRobot::STATE_WAITING_FOR_LOAD);
        ASSERT_EQ(cell.robot.AddBox(&cell.load), 1);
        cell.robot.TransferStep(0.01f, 0, nullptr);
        ASSERT_EQ(cell.robot.GetState(), CGLTrackRobot::STATE_LIFTING_LOAD);

        CGLTrackRobot copy;
        ASSERT_EQ(LoadRecord(copy, TrackRobotRecordOfVersion3(cell.robot), true), 0u);
        copy.m_pDocument = &doc;
        copy.m_pNextDevice = &cell.sink;        // the link the model's record gives back
        ASSERT_NE(copy.GetHeldLoad(), nullptr); // the load read along with the robot
        StepUntil(
            copy, 0.01f, [] { return false; }, 1000);
        const std::string strPlacedOn = !cell.sink.m_Arrived.empty() ? "SINK"
                                        : !other.m_Arrived.empty()   ? "OTHER"
                                                                     : "";
        EXPECT_EQ(strPlacedOn, c.pszPlacedOn);
        if (*c.pszPlacedOn == '\0')
        {
            EXPECT_EQ(copy.GetState(), CGLTrackRobot::STATE_HOLDING);
            EXPECT_NE(copy.GetHeldLoad(), nullptr);
        }
        copy.m_pDocument = cell.robot.m_pDocument = nullptr;
    }
}
