#include "devices/cranes/GLHoistCrane.h"
#include "kernel/SimError.h"
#include "tests/instructions/InstructionJob.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// A worker beside the hoist crane HOIST_1, a plain element OTHER and a load L1.
struct SHoistJob : SJob
{
    SHoistJob()
    {
        doc.SetBatchRun(1);
        pCrane = new CGLHoistCrane(0.0f, 0.0f, 0.0f, "HOIST_1", 1, &doc);
        doc.AddElement(pCrane, true);
        pOther = new CGLElement;
        pOther->m_strName = "OTHER";
        pOther->m_nId = 2;
        doc.AddElement(pOther, true);
        pLoad = new CGLElement;
        pLoad->m_strName = "L1";
        pLoad->m_nId = 3;
        doc.AddElement(pLoad, true);
    }
    // True when every line ran without a failure.
    bool RunAll(const Texts& lines)
    {
        try
        {
            Run(lines);
            return true;
        }
        catch (const SIM_ERR&)
        {
            worker.GetPendingLines().clear();
            return false;
        }
    }
    CGLHoistCrane* pCrane = nullptr;
    CGLElement* pOther = nullptr;
    CGLElement* pLoad = nullptr;
};
} // namespace

// Device2 names no element ("ME"): the worker is the device served.
TEST(HoistCraneCommands, PositionsReachTheCraneAndOtherElementsIgnoreThem)
{
    SHoistJob job;
    ASSERT_TRUE(job.RunAll({"SET_DELIVER_POSITION,HOIST_1,ME,L1,1.0,0.5,0.8,OffSet"}));
    ASSERT_EQ(job.pCrane->GetJobs().size(), 1u) << "a pick-up of L1 queued";
    EXPECT_EQ(job.pCrane->GetJobs()[0]->GetStringParam("ElementName"), "L1");
    ASSERT_TRUE(job.RunAll({"SET_PICKUP_POSITION,HOIST_1,OTHER,2.0,0.5,0.8"}));
    EXPECT_EQ(job.pCrane->GetTempChildDevice(), job.pOther);
    ASSERT_TRUE(job.RunAll({"SET_DELIVER_POSITION,OTHER,ME,L1,1.0,0.5,0.8",
                            "SET_PICKUP_POSITION,OTHER,ME,1.0,0.5,0.8"}))
        << "an element that is no hoist crane ignores them";
    struct Case
    {
        const char* pszLine;
    };
    for (const Case& c : {Case{"SET_DELIVER_POSITION,NOBODY,ME,L1,1.0,0.5,0.8"},
                          Case{"SET_DELIVER_POSITION,HOIST_1,,NOLOAD,1.0,0.5,0.8,"},
                          Case{"SET_PICKUP_POSITION,NOBODY,ME,1.0,0.5,0.8"}})
        EXPECT_FALSE(job.RunAll({c.pszLine})) << c.pszLine;
}

TEST(HoistCraneCommands, CommandsHomeAndStateTest)
{
    SHoistJob job;
    ASSERT_TRUE(job.RunAll({"SEND_STARTING_COMMAND,HOIST_1", "SEND_COMPLETION_COMMAND,HOIST_1"}));
    ASSERT_EQ(job.pCrane->GetCommands().size(), 2u);
    EXPECT_EQ(job.pCrane->GetCommands()[0]->GetCommand(), "SEND_STARTING_COMMAND");
    EXPECT_EQ(job.pCrane->GetCommands()[1]->GetCommand(), "SEND_COMPLETION_COMMAND");
    EXPECT_FALSE(job.RunAll({"SEND_CONVEYANCE_COMMAND,OTHER"})) << "not a hoist crane";

    // X, then Y (the depth), then Z (the height).
    ASSERT_TRUE(job.RunAll({"SET_HOIST_CRANE_HOME_POS,HOIST_1,0.5,0.7,0.2"}));
    EXPECT_FLOAT_EQ(job.pCrane->GetHomeX(), 0.5f);
    EXPECT_FLOAT_EQ(job.pCrane->GetHomeDepth(), 0.7f);
    EXPECT_FLOAT_EQ(job.pCrane->GetHomeZ(), 0.2f);
    // A home beyond the 10 m x 6 m gantry is kept on it; the depth is taken as given.
    ASSERT_TRUE(job.RunAll({"SET_HOIST_CRANE_HOME_POS,HOIST_1,8,4.5,-4"}));
    EXPECT_FLOAT_EQ(job.pCrane->GetHomeX(), 5.0f);
    EXPECT_FLOAT_EQ(job.pCrane->GetHomeDepth(), 4.5f);
    EXPECT_FLOAT_EQ(job.pCrane->GetHomeZ(), -3.0f);
    EXPECT_FALSE(job.RunAll({"SET_HOIST_CRANE_HOME_POS,OTHER,0.5,0.7,0.2"})) << "no hoist crane";

    ASSERT_TRUE(job.RunAll({"IS_HOIST_CRANE_STATUS,HOIST_1,STOP"}));
    EXPECT_FALSE(job.worker.GetConditionResult()) << "in the named state: FALSE";
    ASSERT_TRUE(job.RunAll({"IS_HOIST_CRANE_STATUS,HOIST_1,GO"}));
    EXPECT_TRUE(job.worker.GetConditionResult());
    EXPECT_FALSE(job.RunAll({"IS_HOIST_CRANE_STATUS,HOIST_1,FLYING"}));
}

// A pick-up for the worker with the offset option meets the load at the worker's hand: the
// worker is asked from the height the line gives, so every line gives the same hook height, on
// whichever floor the worker stands; a delivery to the worker goes down to its hand as well.
// Without the option the crane goes to the point as given: X, then the height (ZPos), then the
// depth (YPos).
TEST(HoistCraneCommands, AnOffsetPickUpMeetsTheWorkersHandWhateverHeightTheLineGives)
{
    SHoistJob job;
    for (const char* pszName : {"L2", "L3", "L4"})
    {
        auto* pLoad = new CGLElement;
        pLoad->m_strName = pszName;
        pLoad->m_nId = pszName[1] - '0' + 2;
        job.doc.AddElement(pLoad, true);
    }
    ASSERT_TRUE(job.RunAll({"SET_DELIVER_POSITION,HOIST_1,ME,L1,1.0,0.5,0.8,OffSet",
                            "SET_DELIVER_POSITION,HOIST_1,ME,L2,1.0,0.5,1.6,offset",
                            "SET_DELIVER_POSITION,HOIST_1,ME,L3,1.0,0.5,0.8"}));
    ASSERT_EQ(job.pCrane->GetJobs().size(), 3u);
    float fX = 0.0f, fHand = 0.0f, fDepth = 0.0f;
    job.worker.GetCarryPoint(fX, fHand, fDepth); // from the floor itself: the hand's height
    const double dLoad = CGLHoistCrane::GetLoadHeight(job.pLoad);
    struct Case
    {
        double dX, dHeight, dDepth;
    };
    const Case cases[] = {{1.0 + fX, fHand + dLoad, 0.5 + fDepth},
                          {1.0 + fX, fHand + dLoad, 0.5 + fDepth},
                          {1.0, 0.8 + dLoad, 0.5}};
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const CMessage& pick = *job.pCrane->GetJobs()[i];
        EXPECT_NEAR(pick.GetFloatParam("InputXpos"), cases[i].dX, 1e-5);
        EXPECT_NEAR(pick.GetFloatParam("InputYpos"), cases[i].dHeight, 1e-5);
        EXPECT_NEAR(pick.GetFloatParam("InputZpos"), cases[i].dDepth, 1e-5);
    }

    // The same worker standing on the second floor (3 m up): the hand is 3 m higher.
    job.worker.m_nFloor = 1;
    job.worker.m_fPositionZ = 3.0f;
    ASSERT_TRUE(job.RunAll({"SET_DELIVER_POSITION,HOIST_1,ME,L4,1.0,0.5,0.8,OffSet"}));
    ASSERT_EQ(job.pCrane->GetJobs().size(), 4u);
    EXPECT_NEAR(job.pCrane->GetJobs()[3]->GetFloatParam("InputYpos"), 3.0 + fHand + dLoad, 1e-5);
    // Delivering to it there, the hook goes down to its hand too, with the load below the hook.
    ASSERT_TRUE(job.RunAll({"SET_PICKUP_POSITION,HOIST_1,ME,2.0,0.5,1.2"}));
    float x = 0.0f, h = 0.0f, z = 0.0f;
    job.pCrane->GetTarget(&x, &h, &z);
    EXPECT_NEAR(h, 3.0 + fHand + dLoad, 1e-5);
    EXPECT_NEAR(x, 2.0 + fX, 1e-5);
    EXPECT_NEAR(z, 0.5 + fDepth, 1e-5);
}
