// The robot cell, run for thirty simulated minutes with the headless runner's settings: every
// box the source makes is picked off the feeding conveyor by the robot, one at a time, and set
// down on the second conveyor; none is lost, the model reads back byte-identical and two runs end
// alike.
#include "devices/vehicles/GLRobot2.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/CarrierLine.h"

#include <gtest/gtest.h>

TEST(RobotCell, TheRobotPicksEveryBoxInTurnAndNoneIsLost)
{
    ExpectTheCarrierTakesEveryBoxOnce<CGLRobot2>(BuildRobotCellModel);
}
