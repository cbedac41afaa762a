// The robot cell, run for thirty simulated minutes with the headless runner's settings: every
// box the source makes is picked off the feeding conveyor by the robot, one at a time, and set
// down on the second conveyor; none is lost, the model reads back byte-identical and two runs end
// alike.
#include "devices/RegisterAllClasses.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "devices/vehicles/GLRobot2.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct SRobotRun
{
    long long nMade = 0, nAbsorbed = 0, nCarried = 0;
    int nPicks = 0; // times the robot took a box
    std::string strEnd;
};

SRobotRun RunRobotCell(const std::vector<std::uint8_t>& bytes, int nSeconds)
{
    CQoremuDoc doc;
    std::string strError;
    EXPECT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    CGLRobot2* pRobot = nullptr;
    CGLPartSource* pSource = nullptr;
    CGLPartSink* pSink = nullptr;
    for (CGLElement* p : doc.GetElements())
    {
        if (auto* pR = dynamic_cast<CGLRobot2*>(p))
            pRobot = pR;
        else if (auto* pS = dynamic_cast<CGLPartSource*>(p))
            pSource = pS;
        else if (auto* pK = dynamic_cast<CGLPartSink*>(p))
            pSink = pK;
    }
    SRobotRun run;
    if (!pRobot || !pSource || !pSink)
    {
        ADD_FAILURE() << "the cell is not as built";
        return run;
    }
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
    CGLElement* pHeld = nullptr;
    for (int i = 0; i < nSeconds; ++i)
    {
        doc.SimulationStep();
        CGLElement* p = pRobot->GetHeldLoad();
        if (p != nullptr && p != pHeld)
            ++run.nPicks;
        pHeld = p;
    }
    run.nMade = pSource->GetCurrentGenerationCount();
    run.nAbsorbed = pSink->GetAcceptedCount();
    run.nCarried = pSource->GetWorkCount() + (pRobot->GetHeldLoad() ? 1 : 0);
    for (CGLElement* p : doc.GetElements())
        if (p != pSink && p != pSource && !p->IsPallet())
            for (CGLElement* pLoad : p->m_WorkList)
                if (pLoad->GetParentDevice() == p)
                {
                    ++run.nCarried;
                    run.strEnd += p->m_strName + " " + pLoad->GetName() + " " +
                                  std::to_string(pLoad->GetLocalX()) + "\n";
                }
    return run;
}
} // namespace

TEST(RobotCell, TheRobotPicksEveryBoxInTurnAndNoneIsLost)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildRobotCellModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    {
        CQoremuDoc again;
        ASSERT_TRUE(ReadModelBytes(again, bytes));
        EXPECT_EQ(WriteModelBytes(again), bytes); // reads back byte-identical
    }
    const SRobotRun first = RunRobotCell(bytes, 1800);
    EXPECT_GE(first.nMade, 170);
    EXPECT_GE(first.nAbsorbed, first.nMade - 4);
    EXPECT_EQ(first.nMade, first.nAbsorbed + first.nCarried);
    // One pick per box: a box absorbed was picked once, one in the hand may be on its way.
    EXPECT_GE(first.nPicks, first.nAbsorbed);
    EXPECT_LE(first.nPicks, first.nAbsorbed + 1);
    const SRobotRun second = RunRobotCell(bytes, 1800);
    EXPECT_EQ(second.nAbsorbed, first.nAbsorbed);
    EXPECT_EQ(second.strEnd, first.strEnd);
}
