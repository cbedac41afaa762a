#include "RobotTestKit.h"
#include "devices/vehicles/GLRobot2.h"
#include "kernel/Message.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"

#include <gtest/gtest.h>

namespace
{
// A robot at the origin fed from (1, 0) (facing angle 180) with its next element at (0, 1)
// (facing angle 90), in a test document so that destinations are found by name.
struct CPickCell
{
    CPickCell()
    {
        robot.m_strName = "ROBOT_00001";
        robot.m_pDocument = &doc;
        robot.m_pNextDevice = &sink;
        robot.SetCycleTime(2.0f);
        doc.AddElement(&sink);
        doc.AddElement(&other);
    }
    ~CPickCell() { robot.m_pDocument = nullptr; }
    CTestLoad* Load(const std::string& strName)
    {
        loads.push_back(std::make_unique<CTestLoad>(strName));
        return loads.back().get();
    }
    // Runs sub-steps until the robot reaches the state.
    int RunTo(int nState)
    {
        return StepUntil(
            robot, 0.1f, [&] { return robot.GetState() == nState; }, 200);
    }

    CTestDocServices doc;
    CGLRobot2 robot;
    CTestFeeder feeder{1.0f, 0.0f};
    CPlacedSink sink{"SINK", 0.0f, 1.0f};
    CPlacedSink other{"OTHER", 0.0f, -1.0f};
    std::vector<std::unique_ptr<CTestLoad>> loads;
};
} // namespace

TEST(CGLRobot2, TheSensorPositionDecidesWhenALoadIsQueued)
{
    struct Case
    {
        float fSensor, fDistance;
        bool bQueued;
    };
    for (const Case& c : {Case{-1.0f, 5.0f, true}, Case{0.5f, 0.6f, false}, Case{0.5f, 0.5f, true},
                          Case{0.5f, 0.1f, true}})
    {
        CPickCell cell;
        cell.robot.SetSensorPosition(c.fSensor);
        cell.feeder.m_fDistance = c.fDistance;
        CTestLoad* pLoad = cell.Load("BOX_1");
        EXPECT_FLOAT_EQ(cell.robot.GetFreeRoom(&cell.feeder, pLoad), 0.0f);
        EXPECT_EQ(cell.robot.GetPickQueue().Size(), c.bQueued ? 1u : 0u)
            << c.fSensor << " at " << c.fDistance;
    }
}

TEST(CGLRobot2, QueuesALoadOnceAndNeverItsTarget)
{
    CPickCell cell;
    CTestLoad* pLoad = cell.Load("BOX_1");
    for (int i = 0; i < 5; ++i)
        cell.robot.GetFreeRoom(&cell.feeder, pLoad);
    EXPECT_EQ(cell.robot.GetPickQueue().Size(), 1u);
    cell.RunTo(CGLRobot2::STATE_AT_PICK);
    EXPECT_EQ(cell.robot.GetTargetName(), "BOX_1");
    EXPECT_FLOAT_EQ(cell.robot.GetCurrentTurn(), 180.0f);
    // Now the room query answers the destination's room for the target and queues nothing.
    EXPECT_FLOAT_EQ(cell.robot.GetFreeRoom(&cell.feeder, pLoad), 10.0f);
    EXPECT_TRUE(cell.robot.GetPickQueue().Empty());
    // A load offered on by its conveyor is not queued either.
    CTestLoad* pOffered = cell.Load("BOX_2");
    pOffered->SetBit(0x400u, true);
    EXPECT_FLOAT_EQ(cell.robot.GetFreeRoom(&cell.feeder, pOffered), 0.0f);
    EXPECT_TRUE(cell.robot.GetPickQueue().Empty());
}

TEST(CGLRobot2, PicksInTheOrderSeenAndTurnsStraightToTheNext)
{
    CPickCell fresh;
    CTestLoad* a = fresh.Load("A");
    CTestLoad* b = fresh.Load("B");
    fresh.robot.GetFreeRoom(&fresh.feeder, a);
    fresh.robot.GetFreeRoom(&fresh.feeder, b);
    ASSERT_LT(fresh.RunTo(CGLRobot2::STATE_AT_PICK), 200);
    EXPECT_EQ(fresh.robot.GetTargetName(), "A");
    ASSERT_EQ(fresh.robot.AddBox(a), 1);
    EXPECT_EQ(a->GetParentDevice(), &fresh.robot);
    EXPECT_FLOAT_EQ(fresh.robot.GetMovement(), -90.0f); // from 180 to the sink at 90
    ASSERT_LT(StepUntil(
                  fresh.robot, 0.1f, [&] { return !fresh.sink.m_Arrived.empty(); }, 200),
              200);
    // Straight on to the second pick: no way home in between.
    EXPECT_EQ(fresh.robot.GetState(), CGLRobot2::STATE_TURNING_TO_PICK);
    EXPECT_EQ(fresh.robot.GetTargetName(), "B");
    EXPECT_FLOAT_EQ(fresh.robot.GetCurrentTurn(), 90.0f);
    EXPECT_FLOAT_EQ(fresh.robot.GetMovement(), 90.0f);
}

TEST(CGLRobot2, AfterTheLastLoadStaysWhereItPlacedOrGoesHomeOnLongSteps)
{
    for (const float fDt : {0.1f, 1.5f})
    {
        CPickCell cell;
        cell.robot.SetHomeRotation(-45.0f);
        CTestLoad* pLoad = cell.Load("BOX_1");
        cell.robot.GetFreeRoom(&cell.feeder, pLoad);
        StepUntil(cell.robot, fDt,
                  [&] { return cell.robot.GetState() == CGLRobot2::STATE_AT_PICK; });
        ASSERT_EQ(cell.robot.AddBox(pLoad), 1);
        StepUntil(cell.robot, fDt, [&] { return !cell.sink.m_Arrived.empty(); });
        StepUntil(cell.robot, fDt, [&] { return cell.robot.GetState() == CGLRobot2::STATE_IDLE; });
        EXPECT_FLOAT_EQ(cell.robot.GetCurrentTurn(), fDt < 1.0f ? 90.0f : -45.0f) << fDt;
    }
}

// Switched off at the pick, the robot offers no room for its target and refuses it, and its step
// does nothing; its sensor still queues what comes. Switched on again it takes the target.
TEST(CGLRobot2, WhileSwitchedOffItTakesNothingButStillSeesLoadsComing)
{
    CPickCell cell;
    CTestLoad* pLoad = cell.Load("BOX_1");
    cell.robot.GetFreeRoom(&cell.feeder, pLoad);
    ASSERT_LT(cell.RunTo(CGLRobot2::STATE_AT_PICK), 200);
    cell.robot.SetPower(0);
    EXPECT_FLOAT_EQ(cell.robot.GetFreeRoom(&cell.feeder, pLoad), 0.0f);
    EXPECT_EQ(cell.robot.AddBox(pLoad), 0);
    EXPECT_EQ(cell.robot.GetHeldLoad(), nullptr);
    cell.robot.GetFreeRoom(&cell.feeder, cell.Load("BOX_2"));
    EXPECT_EQ(cell.robot.GetPickQueue().Size(), 1u);
    EXPECT_EQ(cell.robot.TransferStep(0.1f, 0, nullptr), 0);
    EXPECT_EQ(cell.robot.GetState(), CGLRobot2::STATE_AT_PICK);
    cell.robot.SetPower(1);
    EXPECT_FLOAT_EQ(cell.robot.GetFreeRoom(&cell.feeder, pLoad), 10.0f);
    EXPECT_EQ(cell.robot.AddBox(pLoad), 1);
    EXPECT_EQ(cell.robot.GetState(), CGLRobot2::STATE_CARRYING);
}

TEST(CGLRobot2, DestinationModeOneRelinksToTheNamedElement)
{
    CPickCell cell;
    cell.robot.SetDestinationMode(1);
    CTestLoad* pLoad = cell.Load("BOX_1");
    pLoad->SetDestination("OTHER");
    cell.robot.GetFreeRoom(&cell.feeder, pLoad);
    cell.RunTo(CGLRobot2::STATE_AT_PICK);
    ASSERT_EQ(cell.robot.AddBox(pLoad), 1);
    EXPECT_EQ(cell.robot.GetNextDevice(), &cell.other);
    EXPECT_EQ(cell.other.GetPreviousDevice(), &cell.robot);
    EXPECT_FLOAT_EQ(cell.robot.GetMovement(), 90.0f); // from 180 to -90
}

// A load with no destination and no next element is still taken: a trace says so, and the robot
// carries it without a new move (its time into the cycle and its turn stay as they were).
TEST(CGLRobot2, TakesALoadWithoutADestinationAndTracesTheDeviceError)
{
    CPickCell cell;
    cell.robot.m_pNextDevice = nullptr;
    cell.robot.SetDestinationMode(1);
    CTestLoad* pLoad = cell.Load("BOX_1");
    pLoad->SetDestination("NOWHERE");
    cell.robot.GetFreeRoom(&cell.feeder, pLoad);
    cell.RunTo(CGLRobot2::STATE_AT_PICK);
    const float fMovement = cell.robot.GetMovement();
    cell.robot.TransferStep(0.3f, 0, nullptr); // waiting at the pick: the time is not counted
    const float fElapsed = cell.robot.GetElapsed();
    cell.doc.m_Trace.clear();
    ASSERT_EQ(cell.robot.AddBox(pLoad), 1);
    EXPECT_EQ(cell.robot.GetHeldLoad(), pLoad);
    EXPECT_EQ(cell.robot.GetState(), CGLRobot2::STATE_CARRYING);
    EXPECT_FLOAT_EQ(cell.robot.GetMovement(), fMovement);
    EXPECT_FLOAT_EQ(cell.robot.GetElapsed(), fElapsed);
    ASSERT_FALSE(cell.doc.m_Trace.empty());
    const auto& trace = cell.doc.m_Trace.back();
    EXPECT_EQ(trace.m_strText, " Device Error. ");
    EXPECT_EQ(trace.m_nSeverity, 1);
    EXPECT_EQ(trace.m_nKind, 1);
    // Without a next element it stays at the place pose with the load.
    StepUntil(
        cell.robot, 0.1f, [] { return false; }, 50);
    EXPECT_EQ(cell.robot.GetState(), CGLRobot2::STATE_AT_PLACE);
    EXPECT_EQ(cell.robot.GetHeldLoad(), pLoad);
}

TEST(CGLRobot2, ResetForRunEmptiesTheQueueWithATraceEach)
{
    CPickCell cell;
    cell.robot.SetHomeRotation(30.0f);
    cell.robot.GetFreeRoom(&cell.feeder, cell.Load("A"));
    auto* pMessage = new CMessage;
    pMessage->SetStringParam("ElementName", "B");
    pMessage->SetFloatParam("YRotation", 10.0f);
    cell.robot.ReceiveTransportInstruction(pMessage);
    EXPECT_EQ(cell.robot.GetPickQueue().Size(), 2u);
    cell.robot.ResetForRun();
    EXPECT_TRUE(cell.robot.GetPickQueue().Empty());
    EXPECT_FLOAT_EQ(cell.robot.GetCurrentTurn(), 30.0f);
    // Nothing is left to turn, not even the -180 degrees a new robot starts with.
    EXPECT_FLOAT_EQ(cell.robot.GetMovement(), 0.0f);
    EXPECT_EQ(cell.robot.GetState(), CGLRobot2::STATE_IDLE);
    ASSERT_EQ(cell.doc.m_Trace.size(), 2u);
    for (const auto& trace : cell.doc.m_Trace)
    {
        EXPECT_EQ(trace.m_strText, " This Device Reset. ");
        EXPECT_EQ(trace.m_nSeverity, 3);
        EXPECT_EQ(trace.m_nKind, 11);
    }
}

TEST(CGLRobot2, RecordKeepsThePickQueueAndReadsVersionOneWithoutTheMode)
{
    CPickCell cell;
    cell.robot.SetDestinationMode(2);
    cell.robot.SetSensorPosition(0.25f);
    cell.robot.GetFreeRoom(&cell.feeder, cell.Load("A"));
    cell.robot.GetFreeRoom(&cell.feeder, cell.Load("B"));
    const std::vector<std::uint8_t> aBytes = StoreRecord(cell.robot);
    CGLRobot2 copy;
    EXPECT_EQ(LoadRecord(copy, aBytes, true), 0u);
    EXPECT_EQ(copy.GetPickQueue().Size(), 2u);
    EXPECT_EQ(copy.GetDestinationMode(), 2);
    EXPECT_FLOAT_EQ(copy.GetSensorPosition(), 0.25f);
    EXPECT_EQ(StoreRecord(copy), aBytes);

    // Version 1: the same record without the trailing destination mode.
    std::vector<std::uint8_t> aOld(aBytes.begin(), aBytes.end() - 4);
    CArchive head;
    cell.robot.CGLElement::Serialize(head);
    aOld[head.GetBuffer().size()] = 1;
    CGLRobot2 old;
    EXPECT_EQ(LoadRecord(old, aOld, true), 0u);
    EXPECT_EQ(old.GetDestinationMode(), 0);
    EXPECT_EQ(old.GetPickQueue().Size(), 2u);
}

TEST(CGLRobot2, ProfileSectionHoldsTheTypeDefaults)
{
    CTempProfile profile;
    CGLRobot2 first; // creates the file with the defaults
    const std::string strText = profile.Read();
    for (const char* psz : {"[Robot2]", "Cycletime=4.000000", "Scale=1.000000", "Color_1_Red=204",
                            "Color_2_Blue=51", "Color_3_Red=255", "Form_1=1"})
        EXPECT_NE(strText.find(psz), std::string::npos) << psz;
    std::ofstream(profile.m_strPath) << "[Robot2]\nCycletime=6.5\nColor_1_Green=0\n";
    CGLRobot2 second;
    EXPECT_FLOAT_EQ(second.GetCycleTime(), 6.5f);
    EXPECT_FLOAT_EQ(second.m_fColor1G, 0.0f);
}

// The robot's settings in the element dialog: the element's own without the size and the third
// colour, its form word in the place of the element's Form, then its four others. Each row set by
// name (as a model file or the dialog does) reaches its own setting; the form word leaves the
// drawing's Form alone.
TEST(CGLRobot2, TheDialogRowsEachReachTheirOwnSetting)
{
    CGLRobot2 robot;
    EXPECT_EQ(JoinLines(PropertyNames(robot)),
              "PositionX\nPositionY\nPositionZ\nRotationX\nRotationY\nRotationZ\nPower\nLock\n"
              "Visible\nColor1R\nColor1G\nColor1B\nColor2R\nColor2G\nColor2B\nForm\nLayer\n"
              "CycleTime\nScale\nPreviousSensorPosition\nHomeRotation\n");
    const std::pair<const char*, const char*> aSettings[] = {
        {"Form", "3"},          {"CycleTime", "6"},
        {"Scale", "1.5"},       {"PreviousSensorPosition", "0.5"},
        {"HomeRotation", "30"},
    };
    for (const auto& [pszName, pszValue] : aSettings)
    {
        CGLElementParamProperty* pProperty = FindPropertyByName(&robot, pszName);
        ASSERT_NE(pProperty, nullptr) << pszName;
        pProperty->FromString(&robot, pszValue, "");
    }
    EXPECT_EQ(robot.GetFormWord(), 3);
    EXPECT_EQ(robot.GetForm(), 0);
    EXPECT_FALSE(robot.GetMeshes().Complete());
    EXPECT_FLOAT_EQ(robot.GetCycleTime(), 6.0f);
    EXPECT_FLOAT_EQ(robot.GetScale(), 1.5f);
    EXPECT_FLOAT_EQ(robot.GetSensorPosition(), 0.5f);
    robot.ResetForRun();
    EXPECT_FLOAT_EQ(robot.GetCurrentTurn(), 30.0f);

    // The standard sheet: the size group holds only the scale; the cycle time is "Time"; the
    // robot has no speed and no bar code there.
    CPropertyList standard;
    robot.GetStandardProperties(standard);
    const auto* pSize =
        dynamic_cast<CGLElementParamPropertyGroup*>(standard.GetAt(standard.Find("Dimention")));
    ASSERT_NE(pSize, nullptr);
    ASSERT_EQ(pSize->GetChildren().GetCount(), 1);
    EXPECT_EQ(pSize->GetChildren().GetAt(0)->GetName(), "Scale");
    EXPECT_GE(standard.Find("Time"), 0);
    EXPECT_LT(standard.Find("Speed"), 0);
    EXPECT_LT(standard.Find("BarCode"), 0);
}

// A model saved while two robots each wait for a load their sensor has seen opens again whole:
// each robot keeps its own pick request (the second robot's was stored as the first one's, and
// the model opened damaged, without the second robot), and the model writes the same bytes.
TEST(CGLRobot2, TwoRobotsSavedWithTheirQueuedPicksOpenWithTheirOwn)
{
    CQoremuDoc doc;
    CTestFeeder feeder{1.0f, 0.0f};
    CTestLoad first("FIRST"), second("SECOND");
    const std::pair<const char*, CTestLoad*> robots[] = {{"ROBOT_1", &first}, {"ROBOT_2", &second}};
    for (const auto& [pszName, pLoad] : robots)
    {
        auto* pRobot = new CGLRobot2;
        pRobot->m_strName = pszName;
        doc.AddNewElement(pRobot);
        pRobot->GetFreeRoom(&feeder, pLoad);
        ASSERT_EQ(pRobot->GetPickQueue().Size(), 1u);
    }
    CScopedMessageRecorder messages;
    CQoremuDoc opened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, opened, strError)) << strError;
    EXPECT_EQ(messages.GetCount(), 0u);
    for (const auto& [pszName, pLoad] : robots)
    {
        auto* pRobot = dynamic_cast<CGLRobot2*>(opened.FindElementByName(pszName));
        ASSERT_NE(pRobot, nullptr) << pszName;
        EXPECT_EQ(pRobot->GetPickQueue().Size(), 1u) << pszName;
        EXPECT_TRUE(pRobot->GetPickQueue().Holds(pLoad->GetName())) << pszName;
    }
    CArchive saved, again;
    doc.WriteModel(saved);
    opened.WriteModel(again);
    EXPECT_EQ(again.GetBuffer(), saved.GetBuffer());
}
