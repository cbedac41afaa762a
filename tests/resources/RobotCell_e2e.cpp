// The robot cell, run for thirty simulated minutes with the headless runner's settings: every
// box the source makes is picked off the feeding conveyor by the robot, one at a time, and set
// down on the second conveyor; none is lost, the model reads back byte-identical and two runs end
// alike.
#include "devices/vehicles/GLRobot2.h"
#include "devices/vehicles/GLTelescopicRobot.h"
#include "devices/vehicles/GLTrackRobot.h"
#include "platform/Text.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/CarrierLine.h"
#include "tests/support/ModelTrace.h"

#include <algorithm>
#include <gtest/gtest.h>

TEST(RobotCell, TheRobotPicksEveryBoxInTurnAndNoneIsLost)
{
    ExpectTheCarrierTakesEveryBoxOnce<CGLRobot2>(BuildRobotCellModel);
}

// The cell with the telescopic robot in the jointed one's place: it too takes every box once,
// queueing each as it comes and reaching to the conveyors' ends.
TEST(RobotCell, TheTelescopicRobotPicksEveryBoxInTurnAndNoneIsLost)
{
    ExpectTheCarrierTakesEveryBoxOnce<CGLRobot3>(
        [](CQoremuDoc& doc) { BuildRobotCellModelWith(doc, "CGLRobot3", "ROBOT3_"); });
}

namespace
{
// The robot cell's line with a robot of the named class, its cycle time set when it has one (a
// track robot moves at its speeds), and nBoxes boxes.
void BuildCell(CQoremuDoc& doc, const char* pszClass, double dCycleTime, int nBoxes = 1)
{
    CModelBuilder b(doc, 14.0, 10.0);
    CGLElement* pBoxes = AddBoxSource(b, -5.8f, 0.0f, 5.0);
    LimitGeneration(b, pBoxes, nBoxes);
    CGLElement* pIn = AddStraightConveyor(b, -3.5f, 0.0f, 3.0, 0.0, 0.5);
    b.Connect(pBoxes, pIn);
    CGLElement* pRobot = b.Create(pszClass, "ROBOT_", -1.0f, 0.0f);
    if (dCycleTime > 0.0)
        b.Set(pRobot, "CycleTime", dCycleTime);
    b.Connect(pIn, pRobot);
    CGLElement* pOut = AddStraightConveyor(b, -1.0f, 2.0f, 2.0, 90.0, 0.5);
    b.Connect(pRobot, pOut);
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", -1.0f, 3.8f);
    b.Connect(pOut, pSink);
    b.FinishModel();
}

CHandRobot* FindRobot(CQoremuDoc& doc)
{
    for (CGLElement* p : doc.GetElements())
        if (auto* pRobot = dynamic_cast<CHandRobot*>(p))
            return pRobot;
    return nullptr;
}

// Per step: the robot's state, time into its cycle, load, turns and pose, and every load on the
// conveyors.
void AppendRobotTrace(CQoremuDoc& doc, int nStep, std::vector<std::string>& trace)
{
    const CHandRobot* pRobot = FindRobot(doc);
    const CGLElement* pLoad = pRobot->GetHeldLoad();
    trace.push_back(std::to_string(nStep) + " state " + std::to_string(pRobot->GetState()) + " " +
                    std::to_string(pRobot->GetElapsed()) + " " +
                    (pLoad != nullptr ? pLoad->GetName() : std::string("-")));
    if (const auto* pQueued = dynamic_cast<const CPickQueueRobot*>(pRobot))
        trace.push_back(qtext::Format("%d turn %.4f %+.4f queued %d", nStep,
                                      static_cast<double>(pQueued->GetCurrentTurn()),
                                      static_cast<double>(pQueued->GetMovement()),
                                      static_cast<int>(pQueued->GetPickQueue().Size())));
    if (const auto* pTrack = dynamic_cast<const CGLTrackRobot*>(pRobot))
        trace.push_back(qtext::Format(
            "%d arm %.4f %.4f at %.4f", nStep, static_cast<double>(pTrack->GetElbow()),
            static_cast<double>(pTrack->GetShoulder()), static_cast<double>(pTrack->m_fPositionY)));
    if (const auto* pFork = dynamic_cast<const CGLRobot3*>(pRobot))
    {
        const CGLRobot3::SPose pose = pFork->GetPose();
        trace.push_back(
            qtext::Format("%d pose %.4f %.4f %.4f", nStep, static_cast<double>(pose.m_fTurn),
                          static_cast<double>(pose.m_fLift), static_cast<double>(pose.m_fReach)));
    }
    AppendLoadTrace(doc, nStep, trace);
}
} // namespace

// A cell saved while its robot carries a load over, waits to hand it on or swings back, and
// opened again, goes on as the unsaved one: the same states at the same times, the same loads in
// the hand and on the conveyors.
TEST(RobotCell, ACellSavedMidCycleGoesOnAsTheUnsavedOne)
{
    RegisterAllClasses();
    struct
    {
        const char* pszClass;
        double dCycleTime;
        int nLastSave, nSaveEvery; // the saves run from step 50; each run goes on for nRun steps
        int nRun;
        std::vector<int> aStates;
    } const aCases[] = {{"CGLRobot", 4.0, 130, 3, 100, {0, 1, 2}},
                        {"CGLRobot2", 4.0, 130, 3, 100, {0, 2, 4, 5}},
                        {"CGLRobot3", 4.0, 130, 3, 100, {0, 2, 4, 5, 6, 7, 8, 9}},
                        // Its arm turns at 10 degrees a second: a cycle of about 30 s.
                        {"CGLTrackRobot", 0.0, 400, 7, 300, {0, 3, 4, 6, 11, 12}}};
    for (const auto& c : aCases)
    {
        const char* pszClass = c.pszClass;
        CQoremuDoc built;
        BuildCell(built, pszClass, c.dCycleTime);
        const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
        std::vector<int> aSavedIn; // the states the saves fell in
        for (int nSaveAt = 50; nSaveAt < c.nLastSave; nSaveAt += c.nSaveEvery)
        {
            SCOPED_TRACE(std::string(pszClass) + " saved at step " + std::to_string(nSaveAt));
            CQoremuDoc doc;
            ASSERT_TRUE(ReadModelBytes(doc, bytes));
            doc.ResetClock();
            StartFixedStepRun(doc, 0.1, 0.1);
            for (int i = 0; i < nSaveAt; ++i)
                doc.SimulationStep();
            aSavedIn.push_back(FindRobot(doc)->GetState());
            CQoremuDoc copy;
            std::string strError;
            ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc), &strError)) << strError;
            StartFixedStepRun(copy, 0.1, 0.1);
            std::vector<std::string> aRun[2];
            for (int i = 0; i < c.nRun; ++i)
            {
                doc.SimulationStep();
                copy.SimulationStep();
                AppendRobotTrace(doc, i, aRun[0]);
                AppendRobotTrace(copy, i, aRun[1]);
            }
            const auto diff =
                std::mismatch(aRun[0].begin(), aRun[0].end(), aRun[1].begin(), aRun[1].end());
            if (diff.first != aRun[0].end() || diff.second != aRun[1].end())
                ADD_FAILURE() << "unsaved: " << (diff.first != aRun[0].end() ? *diff.first : "-")
                              << "\nopened:  "
                              << (diff.second != aRun[1].end() ? *diff.second : "-");
        }
        // The saves met the robot in each state of its cycle.
        std::sort(aSavedIn.begin(), aSavedIn.end());
        aSavedIn.erase(std::unique(aSavedIn.begin(), aSavedIn.end()), aSavedIn.end());
        EXPECT_EQ(aSavedIn, c.aStates) << c.pszClass;
    }
}

// The run reset puts a pick-queue robot back at rest at its home rotation: no load in its hand
// (the one it carried is gone from the model), nothing queued, no move under way and, for the
// telescopic robot, arm and column drawn in.
TEST(RobotCell, TheRunResetSendsThePickQueueRobotsHomeEmptyHanded)
{
    RegisterAllClasses();
    for (const char* pszClass : {"CGLRobot2", "CGLRobot3"})
    {
        SCOPED_TRACE(pszClass);
        CQoremuDoc built;
        BuildCell(built, pszClass, 4.0);
        CQoremuDoc doc;
        ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
        auto* pRobot = dynamic_cast<CPickQueueRobot*>(FindRobot(doc));
        ASSERT_NE(pRobot, nullptr);
        pRobot->SetHomeRotation(30.0f);
        doc.ResetClock();
        StartFixedStepRun(doc, 0.1, 0.1);
        for (int i = 0; i < 300 && pRobot->GetHeldLoad() == nullptr; ++i)
            doc.SimulationStep();
        ASSERT_NE(pRobot->GetHeldLoad(), nullptr);
        doc.SimulationStep(); // well into the carry
        const std::string strLoad = pRobot->GetHeldLoad()->GetName();
        doc.OnSimulationReset();
        EXPECT_EQ(pRobot->GetState(), 0);
        EXPECT_EQ(pRobot->GetHeldLoad(), nullptr);
        EXPECT_FLOAT_EQ(pRobot->GetElapsed(), 0.0f);
        EXPECT_FLOAT_EQ(pRobot->GetMovement(), 0.0f);
        EXPECT_FLOAT_EQ(pRobot->GetCurrentTurn(), 30.0f);
        EXPECT_TRUE(pRobot->GetPickQueue().Empty());
        for (CGLElement* p : doc.GetElements())
            EXPECT_NE(p->GetName(), strLoad) << "the carried load left the model";
        if (const auto* pFork = dynamic_cast<const CGLRobot3*>(pRobot))
        {
            const CGLRobot3::SPose pose = pFork->GetPose();
            EXPECT_FLOAT_EQ(pose.m_fTurn, 30.0f - 40.0f);
            EXPECT_FLOAT_EQ(pose.m_fLift, 0.0f);
            EXPECT_FLOAT_EQ(pose.m_fReach, 0.0f);
        }
        doc.CloseDocument();
    }
}

// A box the user deletes from the robot's hand mid-carry is gone from the model; the robot stands
// idle with an empty hand and picks the next box as if the first had never come.
TEST(RobotCell, ABoxDeletedFromTheHandLeavesTheRobotIdleAndPickingOn)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildCell(built, "CGLRobot2", 4.0, 2);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
    auto* pRobot = dynamic_cast<CGLRobot2*>(FindRobot(doc));
    ASSERT_NE(pRobot, nullptr);
    CGLPartSink* pSink = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pK = dynamic_cast<CGLPartSink*>(p))
            pSink = pK;
    ASSERT_NE(pSink, nullptr);
    doc.ResetClock();
    StartFixedStepRun(doc, 0.1, 0.1);
    for (int i = 0; i < 300 && pRobot->GetHeldLoad() == nullptr; ++i)
        doc.SimulationStep();
    CGLElement* pHeld = pRobot->GetHeldLoad();
    ASSERT_NE(pHeld, nullptr);
    doc.SimulationStep(); // into the carry
    ASSERT_EQ(pRobot->GetState(), CGLRobot2::STATE_CARRYING);
    const std::string strHeld = pHeld->GetName();
    doc.RemoveElement(pHeld, 1);
    EXPECT_EQ(pRobot->GetHeldLoad(), nullptr);
    EXPECT_EQ(pRobot->GetState(), CGLRobot2::STATE_IDLE);
    EXPECT_FLOAT_EQ(pRobot->GetElapsed(), 0.0f);
    for (int i = 0; i < 600; ++i)
        doc.SimulationStep();
    EXPECT_EQ(pSink->GetAcceptedCount(), 1);
    for (CGLElement* p : doc.GetElements())
        EXPECT_NE(p->GetName(), strHeld) << "the deleted box is back";
    doc.CloseDocument();
}
