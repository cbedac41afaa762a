#include "RobotTestKit.h"
#include "devices/vehicles/GLTelescopicRobot.h"

#include <gtest/gtest.h>

namespace
{
struct CForkCell
{
    CForkCell()
    {
        robot.m_strName = "ROBOT3_00001";
        robot.m_pNextDevice = &sink;
        robot.SetCycleTime(1.2f);
    }
    CGLRobot3 robot;
    CTestFeeder feeder{1.0f, 0.0f, 1.0f}; // reach 0.95, lift 0.3
    CPlacedSink sink{"SINK", 0.0f, 1.4f, 0.5f};
    CTestLoad first{"A"};
    CTestLoad second{"B"};
};
} // namespace

// The feeder's end point is the pick point: the robot, 0.2 above the floor, reaches out to it
// less 0.05 and lifts to it less 0.7, each held within the arm's range (1.5 out, 0.85 up).
TEST(CGLRobot3, APickIsReachedAndLiftedToWithinTheArmsRange)
{
    struct Case
    {
        const char* pszWhat;
        float x, z;
        float fReach, fLift;
    };
    for (const Case& c : {Case{"far and low", 2.0f, 0.5f, 1.5f, 0.0f},
                          Case{"close and high", 0.03f, 3.0f, 0.0f, 0.85f},
                          Case{"within range", 1.0f, 1.3f, 0.95f, 0.4f}})
    {
        SCOPED_TRACE(c.pszWhat);
        CForkCell cell;
        cell.robot.m_fPositionZ = 0.2f;
        cell.feeder.m_afEnd[0] = c.x;
        cell.feeder.m_afEnd[2] = c.z;
        cell.robot.GetFreeRoom(&cell.feeder, &cell.first);
        StepUntil(cell.robot, 0.01f,
                  [&] { return cell.robot.GetState() == CGLRobot3::STATE_AT_PICK; });
        ASSERT_EQ(cell.robot.GetState(), CGLRobot3::STATE_AT_PICK);
        const CGLRobot3::SPose pose = cell.robot.GetPose();
        EXPECT_NEAR(pose.m_fReach, c.fReach, 1e-5f);
        EXPECT_NEAR(pose.m_fLift, c.fLift, 1e-5f);
    }
    // The column and the arm draw these in their stages.
    float a = 0.0f, b = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
    CGLRobot3::SplitLift(0.6f, &a, &b);
    EXPECT_FLOAT_EQ(a, 0.4f);
    EXPECT_NEAR(b, 0.2f, 1e-6f);
    CGLRobot3::SplitReach(1.2f, &s1, &s2, &s3);
    EXPECT_FLOAT_EQ(s1, 0.5f);
    EXPECT_NEAR(s2, 0.4f, 1e-6f);
    EXPECT_NEAR(s3, 0.3f, 1e-6f);
}

TEST(CGLRobot3, QueuesOnlyWhileItsDestinationHasRoomAndItHoldsNothing)
{
    CForkCell cell;
    cell.sink.m_fRoom = 0.0f;
    cell.robot.GetFreeRoom(&cell.feeder, &cell.first);
    EXPECT_TRUE(cell.robot.GetPickQueue().Empty());
    cell.sink.m_fRoom = 2.0f;
    cell.robot.GetFreeRoom(&cell.feeder, &cell.first);
    EXPECT_EQ(cell.robot.GetPickQueue().Size(), 1u);

    StepUntil(cell.robot, 0.01f, [&] { return cell.robot.GetState() == CGLRobot3::STATE_AT_PICK; });
    EXPECT_FLOAT_EQ(cell.robot.GetFreeRoom(&cell.feeder, &cell.first), 2.0f);
    ASSERT_EQ(cell.robot.AddBox(&cell.first), 1);
    EXPECT_FLOAT_EQ(cell.robot.GetFreeRoom(&cell.feeder, &cell.second), 0.0f);
    EXPECT_TRUE(cell.robot.GetPickQueue().Empty());
}

TEST(CGLRobot3, LiftsAndReachesToThePickAndThePlacePoint)
{
    CForkCell cell;
    cell.robot.GetFreeRoom(&cell.feeder, &cell.first);
    StepUntil(cell.robot, 0.01f, [&] { return cell.robot.GetState() == CGLRobot3::STATE_AT_PICK; });
    CGLRobot3::SPose pose = cell.robot.GetPose();
    EXPECT_NEAR(pose.m_fLift, 0.3f, 1e-5f);
    EXPECT_NEAR(pose.m_fReach, 0.95f, 1e-5f);
    EXPECT_NEAR(pose.m_fTurn, 180.0f - 40.0f, 1e-4f);
    ASSERT_EQ(cell.robot.AddBox(&cell.first), 1);
    EXPECT_NEAR(cell.robot.GetTargetReach(), 1.35f, 1e-5f); // 1.4 away
    EXPECT_FLOAT_EQ(cell.robot.GetTargetLift(), 0.0f);      // below 0.7
    cell.sink.m_fRoom = 0.0f;
    const int n = StepUntil(cell.robot, 0.01f,
                            [&] { return cell.robot.GetState() == CGLRobot3::STATE_AT_PLACE; });
    // Reaching back from the pick (CT/3 to CT/2), then turning and reaching out (0 to CT/3).
    EXPECT_NEAR(n * 0.01f, 1.2f * (1.0f / 6.0f + 1.0f / 3.0f), 0.03f);
    pose = cell.robot.GetPose();
    EXPECT_NEAR(pose.m_fTurn, 90.0f - 40.0f, 1e-4f);
    EXPECT_NEAR(pose.m_fReach, 1.35f, 1e-5f);
    EXPECT_NEAR(pose.m_fLift, 0.0f, 1e-6f);
    cell.sink.m_fRoom = 2.0f;
    cell.robot.TransferStep(0.01f, 0, nullptr);
    EXPECT_EQ(cell.sink.m_Arrived.size(), 1u);
    EXPECT_EQ(cell.robot.GetState(), CGLRobot3::STATE_REACHING_BACK_EMPTY);
}

// A reset in the middle of a cycle puts the arm home: facing the home rotation with nothing left
// to turn, drawn in and lowered, with no targets, an empty queue and an empty hand.
TEST(CGLRobot3, AResetMidCyclePutsTheArmHomeWithNothingQueuedOrHeld)
{
    CForkCell cell;
    cell.robot.SetHomeRotation(15.0f);
    cell.robot.GetFreeRoom(&cell.feeder, &cell.first);
    StepUntil(cell.robot, 0.01f, [&] { return cell.robot.GetState() == CGLRobot3::STATE_AT_PICK; });
    ASSERT_EQ(cell.robot.AddBox(&cell.first), 1);
    cell.robot.TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(cell.robot.GetState(), CGLRobot3::STATE_REACHING_BACK_LOADED);
    ASSERT_GT(cell.robot.GetPose().m_fReach, 0.5f);
    cell.robot.GetFreeRoom(&cell.feeder, &cell.second);

    EXPECT_EQ(cell.robot.ResetForRun(), 1);
    EXPECT_EQ(cell.robot.GetState(), CGLRobot3::STATE_IDLE);
    EXPECT_FLOAT_EQ(cell.robot.GetCurrentTurn(), 15.0f);
    EXPECT_FLOAT_EQ(cell.robot.GetMovement(), 0.0f);
    EXPECT_FLOAT_EQ(cell.robot.GetTargetReach(), 0.0f);
    EXPECT_FLOAT_EQ(cell.robot.GetTargetLift(), 0.0f);
    const CGLRobot3::SPose pose = cell.robot.GetPose();
    EXPECT_FLOAT_EQ(pose.m_fReach, 0.0f);
    EXPECT_FLOAT_EQ(pose.m_fLift, 0.0f);
    EXPECT_TRUE(cell.robot.GetPickQueue().Empty());
    EXPECT_EQ(cell.robot.GetHeldLoad(), nullptr);
}

// The pose moves in eighths of each phase of the cycle (1.2 s here, a 48th is 0.025 s): turn and
// lift over the first sixth, reach over the next two sixths, and holds the reach at the start of
// a reach back. The pick point lies at 180 degrees, 0.95 out and 0.3 up.
TEST(CGLRobot3, ThePoseMovesInEighthsOfEachPhase)
{
    struct Case
    {
        const char* pszWhat;
        int nState;   // reached by the cycle before fTime is run
        float fTime;  // s of the state's clock at which the pose is read
        float fCycle; // the cycle time then set
        float fTurn, fLift, fReach;
    };
    for (const Case& c : {
             // (2/48, 3/48]: k = 2, f = 2/8.
             Case{"turning to the pick", CGLRobot3::STATE_TURNING_TO_PICK, 0.06f, 1.2f, 5.0f,
                  0.075f, 0.0f},
             // (1/6, 1/6 + 1/48]: j = 1; the turn and lift are done.
             Case{"first eighth out", CGLRobot3::STATE_REACHING_TO_PICK, 0.21f, 1.2f, 140.0f, 0.3f,
                  0.95f / 8.0f},
             // (1/6 + 6/48, 1/6 + 7/48]: j = 7.
             Case{"seventh eighth out", CGLRobot3::STATE_REACHING_TO_PICK, 0.36f, 1.2f, 140.0f,
                  0.3f, 0.95f * 7.0f / 8.0f},
             // Back from the pick with the load, (1/3 + 3/48, 1/3 + 4/48]: j = 4 of -0.95.
             Case{"half way back", CGLRobot3::STATE_REACHING_BACK_LOADED, 0.48f, 1.2f, 140.0f, 0.3f,
                  0.95f / 2.0f},
             // A longer cycle puts p into (5/16, 1/3] on the way back: the reach holds.
             Case{"held at the start of the way back", CGLRobot3::STATE_REACHING_BACK_LOADED, 0.0f,
                  1.25f, 140.0f, 0.3f, 0.95f},
         })
    {
        SCOPED_TRACE(c.pszWhat);
        CForkCell cell;
        cell.robot.GetFreeRoom(&cell.feeder, &cell.first);
        const float dt = 0.005f;
        if (c.nState == CGLRobot3::STATE_REACHING_BACK_LOADED)
        {
            StepUntil(cell.robot, dt,
                      [&] { return cell.robot.GetState() == CGLRobot3::STATE_AT_PICK; });
            ASSERT_EQ(cell.robot.AddBox(&cell.first), 1);
        }
        else
            StepUntil(cell.robot, dt, [&] { return cell.robot.GetState() == c.nState; });
        ASSERT_EQ(cell.robot.GetState(), c.nState);
        // Run the state's own clock on to fTime.
        StepUntil(cell.robot, dt, [&] { return cell.robot.GetElapsed() >= c.fTime - dt / 2; });
        ASSERT_EQ(cell.robot.GetState(), c.nState);
        cell.robot.SetCycleTime(c.fCycle);
        const CGLRobot3::SPose pose = cell.robot.GetPose();
        EXPECT_NEAR(pose.m_fTurn, c.fTurn, 1e-3f);
        EXPECT_NEAR(pose.m_fLift, c.fLift, 1e-5f);
        EXPECT_NEAR(pose.m_fReach, c.fReach, 1e-5f);
    }
}

TEST(CGLRobot3, RecordReadsTheFieldsOfItsVersion)
{
    CForkCell cell;
    cell.robot.SetHomeRotation(12.0f);
    cell.robot.GetFreeRoom(&cell.feeder, &cell.first);
    cell.robot.TransferStep(0.05f, 0, nullptr);
    const std::vector<std::uint8_t> aBytes = StoreRecord(cell.robot);
    CGLRobot3 copy;
    EXPECT_EQ(LoadRecord(copy, aBytes, true), 0u);
    EXPECT_EQ(copy.GetState(), CGLRobot3::STATE_TURNING_TO_PICK);
    EXPECT_FLOAT_EQ(copy.GetHomeRotation(), 12.0f);
    EXPECT_EQ(StoreRecord(copy), aBytes);

    CArchive head;
    cell.robot.CGLElement::Serialize(head);
    for (const int nVersion : {1, 2})
    {
        std::vector<std::uint8_t> aOld(aBytes.begin(), aBytes.end() - (nVersion == 1 ? 8 : 4));
        aOld[head.GetBuffer().size()] = static_cast<std::uint8_t>(nVersion);
        CGLRobot3 old;
        EXPECT_EQ(LoadRecord(old, aOld, true), 0u) << nVersion;
        EXPECT_EQ(old.GetPickQueue().Size(), 0u) << nVersion; // taken by the step already
    }
}

TEST(CGLRobot3, ProfileSectionHasTwoColoursAndNoForm)
{
    CTempProfile profile;
    CGLRobot3 robot;
    const std::string strText = profile.Read();
    EXPECT_NE(strText.find("[Robot3]"), std::string::npos);
    EXPECT_NE(strText.find("Color_2_Green=51"), std::string::npos);
    EXPECT_EQ(strText.find("Color_3"), std::string::npos);
    EXPECT_EQ(strText.find("Form_1"), std::string::npos);
}

// A robot saved while it waits at one pick with a second queued by its sensor opens with that
// pick's reach and lift (held to the arm's range: 1.5 out, 0.85 up) and goes on to it as the
// unsaved one does.
TEST(CGLRobot3, ASavedQueuedPickKeepsItsReachAndLift)
{
    CForkCell cell;
    cell.robot.GetFreeRoom(&cell.feeder, &cell.first);
    cell.feeder.m_afEnd[0] = 0.0f;
    cell.feeder.m_afEnd[1] = -2.0f;
    cell.feeder.m_afEnd[2] = 2.0f;
    StepUntil(cell.robot, 0.01f, [&] { return cell.robot.GetState() == CGLRobot3::STATE_AT_PICK; });
    cell.robot.GetFreeRoom(&cell.feeder, &cell.second);
    ASSERT_EQ(cell.robot.GetPickQueue().Size(), 1u);
    cell.robot.TransferStep(0.01f, 0, nullptr);

    CGLRobot3 copy;
    ASSERT_EQ(LoadRecord(copy, StoreRecord(cell.robot), true), 0u);
    copy.m_pNextDevice = &cell.sink;
    EXPECT_EQ(copy.GetTargetName(), "A");
    ASSERT_EQ(copy.GetPickQueue().Size(), 1u);
    CTestLoad firstCopy{"A"};
    CGLRobot3* aRobots[2] = {&cell.robot, &copy};
    CTestLoad* aLoads[2] = {&cell.first, &firstCopy};
    for (int i = 0; i < 2; ++i)
    {
        CGLRobot3& robot = *aRobots[i];
        ASSERT_EQ(robot.AddBox(aLoads[i]), 1) << i;
        StepUntil(robot, 0.01f, [&] { return robot.GetState() == CGLRobot3::STATE_AT_PICK; });
        EXPECT_EQ(robot.GetTargetName(), "B") << i;
        EXPECT_NEAR(robot.GetTargetReach(), 1.5f, 1e-6f) << i;
        EXPECT_NEAR(robot.GetTargetLift(), 0.85f, 1e-6f) << i;
    }
    const CGLRobot3::SPose a = cell.robot.GetPose(), b = copy.GetPose();
    EXPECT_FLOAT_EQ(a.m_fTurn, b.m_fTurn);
    EXPECT_NEAR(b.m_fReach, 1.5f, 1e-6f);
    EXPECT_NEAR(b.m_fLift, 0.85f, 1e-6f);
    EXPECT_EQ(cell.sink.m_Arrived.size(), 2u);
}
