/*
 * Checks the arm robot from its pose arithmetic up to its life inside a document. The pose table
 * and the facing angle are called as plain functions with worked values. The cycle tests hand a
 * load to a robot with AddBox and then drive it by TransferStep, through carrying, waiting at the
 * place pose, returning and ready, with the sink's room deciding when the load may leave. Undo,
 * placement, tracing and deletion run in a real document, because there the document's own calls
 * change the robot. The record test edits stored bytes to stand for an older class version.
 */
#include "RobotTestKit.h"
#include "devices/vehicles/GLRobot.h"
#include "devices/vehicles/GLRobotPose.h"
#include "document/QoremuDoc.h"
#include "document/UndoCommands.h"
#include "tests/support/NameLists.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

// The sample points lie inside the table's steps, not on their borders, so that rounding of p
// cannot pick the neighbouring row. Up to p = 1 the turn is a share of the swing that rises to 1
// and falls again; past 1 the rows give the base turn or a fixed angle.
TEST(RobotArmPose, FollowsTheTableIncludingItsUnevenRows)
{
    // What fTurn means depends on nKind: a share of the whole swing for ARM_TURN_FRACTION, degrees
    // for ARM_TURN_FIXED, and an unused 0 for ARM_TURN_BASE.
    struct Case
    {
        float p;
        float fShoulder, fElbow;
        int nKind;
        float fTurn;
    };
    // The shares are counted in elevenths of the swing: with a swing of -220 degrees one step is
    // -20 degrees.
    const float k = 1.0f / 11.0f;
    const float inf = std::numeric_limits<float>::infinity();
    // Input outside the table must still give a pose. A negative p and NaN give the starting pose
    // with no turn, while 2.5 and infinity give the same resting pose as 1.99. NaN needs its own
    // care in a lookup, since every ordered comparison with it is false.
    for (const Case& c : {
             Case{-1.0f, -30, -100, ARM_TURN_FRACTION, 0},
             Case{std::nanf(""), -30, -100, ARM_TURN_FRACTION, 0},
             Case{0.0875f, -24, -70, ARM_TURN_FRACTION, 1 * k},
             Case{0.25f, -24, -30, ARM_TURN_FRACTION, 7 * k},
             Case{0.4625f, -30, -80, ARM_TURN_FRACTION, 1},
             Case{0.6375f, -24, -50, ARM_TURN_FRACTION, 7 * k}, // the one -24 of the return
             Case{0.7375f, -30, -30, ARM_TURN_FRACTION, 3 * k},
             Case{0.7625f, -30, -40, ARM_TURN_FRACTION, 1 * k}, // no 2/11 step
             Case{1.0125f, -24, -75, ARM_TURN_BASE, 0},
             Case{1.4375f, -41, -41, ARM_TURN_FIXED, -140},
             Case{1.7375f, -24, -31, ARM_TURN_FIXED, -101},
             Case{1.7625f, -24, -31, ARM_TURN_FIXED, -81},
             Case{1.99f, -24, -75, ARM_TURN_BASE, 0},
             Case{2.5f, -24, -75, ARM_TURN_BASE, 0},
             Case{inf, -24, -75, ARM_TURN_BASE, 0},
         })
    {
        const SArmPose pose = ArmPoseAt(c.p);
        // The joint angles are whole table values and must match exactly; the turn is computed
        // from k, so it is compared with a float tolerance.
        EXPECT_EQ(pose.m_fShoulder, c.fShoulder) << c.p;
        EXPECT_EQ(pose.m_fElbow, c.fElbow) << c.p;
        EXPECT_EQ(pose.m_nTurnKind, c.nKind) << c.p;
        EXPECT_FLOAT_EQ(pose.m_fTurn, c.fTurn) << c.p;
    }
    // ArmPoseTurn resolves the three kinds in turn. The share 7/11 of the swing -220 gives -140;
    // the fixed row at 1.5 gives its own -140 whatever the swing; the base row at 3.0 gives the
    // last argument, -44.
    EXPECT_FLOAT_EQ(ArmPoseTurn(ArmPoseAt(0.25f), -220.0f, 0.0f), -140.0f);
    EXPECT_FLOAT_EQ(ArmPoseTurn(ArmPoseAt(1.5f), -220.0f, -44.0f), -140.0f);
    EXPECT_FLOAT_EQ(ArmPoseTurn(ArmPoseAt(3.0f), -220.0f, -44.0f), -44.0f);
}

// A heading of 0 faces along negative x, so a point at (1, 0) needs 180 and one at (0, 1) needs
// 90. The heading is subtracted and the result wrapped: for (-1, 0) at heading 270 that is 0 - 270
// = -270, which becomes 90. A point on the robot itself has no direction and answers 0.
TEST(RobotFacingAngle, TurnsTowardsAPointWithinAHalfTurn)
{
    struct Case
    {
        float px, py, fHeading, fExpected;
    };
    for (const Case& c :
         {Case{1, 0, 0, 180}, Case{-1, 0, 0, 0}, Case{0, 1, 0, 90}, Case{0, -1, 0, -90},
          Case{0, 0, 0, 0}, Case{1, 1, 0, 135}, Case{-1, 0, 270, 90}, Case{1, 0, -90, -90}})
        EXPECT_FLOAT_EQ(FacingAngle(0.0f, 0.0f, c.fHeading, c.px, c.py), c.fExpected)
            << c.px << "," << c.py << " heading " << c.fHeading;
    // One full turn is added or taken off: 190 - 360 = -170 and -190 + 360 = 170.
    EXPECT_FLOAT_EQ(NormalizeTurn(190.0f), -170.0f);
    EXPECT_FLOAT_EQ(NormalizeTurn(-190.0f), 170.0f);
}

namespace
{
// The smallest line that runs a cycle: a robot linked straight to a sink, with no document set.
// The constructor's room replaces the sink's initial 1.0, and tests change m_fRoom later to open
// or close the way. The load is 0.4 long, the length the room is measured against.
struct CArmLine
{
    explicit CArmLine(float fRoom)
    {
        robot.m_strName = "ROBOT_00001";
        sink.m_fRoom = fRoom;
        robot.m_pNextDevice = &sink;
    }
    CGLRobot robot;
    CTestSink sink{"SINK", 1.0f};
    CTestLoad load{"BOX", 0.4f};
};
} // namespace

TEST(CGLRobot, PassesOnItsNextElementsRoomWhileReady)
{
    CArmLine line(0.0f);
    EXPECT_FLOAT_EQ(line.robot.GetFreeRoom(nullptr, &line.load), 0.0f); // the feeder keeps it
    line.sink.m_fRoom = 0.7f;
    EXPECT_FLOAT_EQ(line.robot.GetFreeRoom(nullptr, &line.load), 0.7f);
    line.robot.m_pNextDevice = nullptr;
    EXPECT_FLOAT_EQ(line.robot.GetFreeRoom(nullptr, &line.load), 0.0f);
    line.robot.m_pNextDevice = &line.sink;
    // From here the robot holds the load, so it answers no room although the sink still has 0.7,
    // and AddBox refuses a second load with 0. The hand has place for one.
    ASSERT_EQ(line.robot.AddBox(&line.load), 1);
    EXPECT_FLOAT_EQ(line.robot.GetFreeRoom(nullptr, &line.load), 0.0f); // loaded
    CTestLoad other("OTHER");
    EXPECT_EQ(line.robot.AddBox(&other), 0);
}

TEST(CGLRobot, SwingsOverHandsOverAndSwingsBackInOneCycle)
{
    // Room equal to the length must be enough, so this also fixes the comparison at its border.
    CArmLine line(0.4f); // exactly the load's length
    line.robot.SetCycleTime(2.0f);
    ASSERT_EQ(line.robot.AddBox(&line.load), 1);
    EXPECT_EQ(line.load.GetParentDevice(), &line.robot);
    EXPECT_EQ(line.load.IsPlacedDevice(), 0);
    const float dt = 0.1f;
    // Half of the 2 s cycle is 1 s, which is ten sub-steps of 0.1 s. StepUntil tests its condition
    // before each step, so the answer is the number of steps run.
    const int nOver = StepUntil(line.robot, dt, [&] { return !line.sink.m_Arrived.empty(); });
    EXPECT_EQ(nOver, 10); // half the cycle, then the hand-over in the same sub-step
    EXPECT_EQ(line.robot.GetState(), CGLRobot::STATE_RETURNING);
    EXPECT_EQ(line.robot.GetHeldLoad(), nullptr);
    // The way back is the other half, again ten sub-steps, but the first of them already ran with
    // the hand-over and was counted in nOver.
    const int nBack =
        StepUntil(line.robot, dt, [&] { return line.robot.GetState() == CGLRobot::STATE_READY; });
    EXPECT_EQ(nBack, 9); // the swing back starts in the sub-step of the hand-over
    // The time returns to zero with the ready state, so the next load starts a full cycle.
    EXPECT_FLOAT_EQ(line.robot.GetElapsed(), 0.0f);
}

TEST(CGLRobot, WaitsAtThePlacePoseWhileTheNextElementHasNoRoom)
{
    CArmLine line(0.3f); // shorter than the load
    line.robot.SetCycleTime(1.0f);
    ASSERT_EQ(line.robot.AddBox(&line.load), 1);
    // The condition never holds, so all 30 sub-steps run: 3 s against a carry of 0.5 s. The robot
    // must neither drop the load nor start back while it waits.
    StepUntil(
        line.robot, 0.1f, [] { return false; }, 30);
    EXPECT_EQ(line.robot.GetState(), CGLRobot::STATE_AT_PLACE);
    EXPECT_TRUE(line.sink.m_Arrived.empty());
    line.sink.m_fRoom = 1.0f;
    // One sub-step is enough once there is room; the carry is not run again.
    line.robot.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(line.sink.m_Arrived.size(), 1u);
}

TEST(CGLRobot, DeletingTheHeldLoadMakesItReady)
{
    CArmLine line(0.0f);
    ASSERT_EQ(line.robot.AddBox(&line.load), 1);
    // Moves the cycle off its start first, otherwise the zero time checked below would prove
    // nothing.
    line.robot.TransferStep(0.5f, 0, nullptr);
    line.robot.OnElementDeleted(&line.load);
    EXPECT_EQ(line.robot.GetState(), CGLRobot::STATE_READY);
    EXPECT_EQ(line.robot.GetHeldLoad(), nullptr);
    EXPECT_FLOAT_EQ(line.robot.GetElapsed(), 0.0f);
}

// A held load deleted and brought back by undo goes back into the hand where the cycle was: the
// robot carries on from the same state and time, not from the start of the carry.
TEST(CGLRobot, UndoingTheDeletionOfTheHeldLoadResumesTheCycle)
{
    struct Case
    {
        float fRun; // s of the 4 s cycle run before the deletion
        int nState;
    };
    // The carry takes 2 s of the 4 s cycle, so 1 s stops in the middle of it and 2.5 s is past it,
    // waiting at the place pose.
    for (const Case& c :
         {Case{1.0f, CGLRobot::STATE_CARRYING}, Case{2.5f, CGLRobot::STATE_AT_PLACE}})
    {
        SCOPED_TRACE(c.fRun);
        CConveyerModel model;
        auto* pRobot = model.Add(new CGLRobot);
        pRobot->m_strName = "ROBOT_00001";
        auto* pSink = model.Add(new CTestSink("SINK", 0.0f)); // no room: it waits at the place
        pRobot->m_pNextDevice = pSink;
        CTestLoad* pLoad = model.AddLoad("BOX");
        ASSERT_EQ(pRobot->AddBox(pLoad), 1);
        // 0.25 is exact in binary, so the divisions give exactly 4 and 10 steps and the cast cuts
        // nothing off.
        StepUntil(
            *pRobot, 0.25f, [] { return false; }, static_cast<int>(c.fRun / 0.25f));
        ASSERT_EQ(pRobot->GetState(), c.nState);
        const float fElapsed = pRobot->GetElapsed();
        // The command is recorded before the removal, while the robot still holds the load;
        // afterwards its state and time are already reset, as the check for ready shows.
        model.m_doc.BeginUndoGroup();
        model.m_doc.RecordUndoCommand(pLoad, UNDO_DELETE);
        model.m_doc.RemoveElement(pLoad, 1);
        model.m_doc.CommitUndoGroup();
        ASSERT_EQ(pRobot->GetState(), CGLRobot::STATE_READY);
        ASSERT_TRUE(model.m_doc.Undo());
        // The same load object comes back, not a copy, so pointers to it stay usable.
        EXPECT_EQ(pRobot->GetHeldLoad(), pLoad);
        EXPECT_EQ(pRobot->GetState(), c.nState);
        EXPECT_FLOAT_EQ(pRobot->GetElapsed(), fElapsed);
    }
}

TEST(CGLRobot, RecordOfVersionOneTurnsTheRobotBack)
{
    CGLRobot robot;
    // Values unlike the defaults, so that a field missed by the record shows up in the copy.
    robot.m_fRotationZ = 10.0f;
    robot.SetMovementRotation(-90.0f);
    robot.SetFormWord(3);
    std::vector<std::uint8_t> aBytes = StoreRecord(robot);
    CGLRobot copy;
    EXPECT_EQ(LoadRecord(copy, aBytes), 0u);
    EXPECT_FLOAT_EQ(copy.GetMovementRotation(), -90.0f);
    EXPECT_EQ(copy.GetFormWord(), 3);
    EXPECT_FLOAT_EQ(copy.m_fRotationZ, 10.0f);
    EXPECT_EQ(StoreRecord(copy), aBytes);

    // The class version is the first word after the element's own fields.
    const std::size_t nVersion = aBytes.size() - 4 * 5;
    ASSERT_EQ(aBytes[nVersion], 2);
    aBytes[nVersion] = 1;
    CGLRobot old;
    EXPECT_EQ(LoadRecord(old, aBytes), 0u);
    // Reading version 1 takes 220 degrees off the stored rotation: 10 - 220 = -210. The version 2
    // copy above keeps its 10.
    EXPECT_FLOAT_EQ(old.m_fRotationZ, -210.0f);
}

// A robot placed by its command has its own defaults, and its property page shows the element's
// settings but the sizes and the third colour, then Form, CycleTime, Scale and MovementRotation.
TEST(CGLRobot, APlacedRobotHasItsDefaultsAndShowsItsFourOwnSettings)
{
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnCreationCommand(32857));
    doc.ExecutePlacement();
    ASSERT_FALSE(doc.GetElements().empty());
    auto* pRobot = dynamic_cast<CGLRobot*>(doc.GetElements().front());
    ASSERT_NE(pRobot, nullptr);
    EXPECT_EQ(pRobot->GetName().rfind("ROBOT_", 0), 0u);
    EXPECT_FLOAT_EQ(pRobot->GetScale(), 1.0f);
    EXPECT_EQ((std::vector<float>{pRobot->m_fColor1R, pRobot->m_fColor1G, pRobot->m_fColor1B,
                                  pRobot->m_fColor2R, pRobot->m_fColor2G, pRobot->m_fColor2B}),
              (std::vector<float>{0.8f, 0.8f, 0.0f, 0.2f, 0.2f, 0.2f}));
    EXPECT_FLOAT_EQ(pRobot->GetLength(), 1.3f);
    EXPECT_FLOAT_EQ(pRobot->GetWidth(), 1.2f);
    EXPECT_FLOAT_EQ(pRobot->GetHeight(), 0.3f);
    EXPECT_FLOAT_EQ(pRobot->GetCycleTime(), 4.0f);
    EXPECT_FLOAT_EQ(pRobot->GetMovementRotation(), -180.0f);
    EXPECT_EQ(pRobot->GetFormWord(), 0);
    EXPECT_EQ(pRobot->GetState(), CGLRobot::STATE_READY);
    EXPECT_FLOAT_EQ(pRobot->GetElapsed(), 0.0f);

    // The form word takes the place of the element's Form; the other three follow the list.
    CGLElement plain;
    // The expected names are built from a plain element, so a setting added to the element is
    // expected of the robot too.
    std::vector<std::string> expected;
    for (const std::string& strName : PropertyNames(plain))
        if (strName != "Length" && strName != "Width" && strName != "Height" &&
            strName.rfind("Color3", 0) != 0)
            expected.push_back(strName);
    for (const char* psz : {"CycleTime", "Scale", "MovementRotation"})
        expected.push_back(psz);
    EXPECT_EQ(JoinLines(PropertyNames(*pRobot)), JoinLines(expected));
    // Walking the robot's own list and keeping just these four names checks their order as well as
    // their kinds.
    std::vector<std::string> own;
    for (CGLElementParamProperty* p : GetClassProperties(pRobot))
        for (const char* psz : {"Form", "CycleTime", "Scale", "MovementRotation"})
            if (p->GetName() == psz)
                own.push_back(p->GetName() + " " + PropertyKindName(p));
    const char* const aOwn[] = {"Form int", "CycleTime time", "Scale float",
                                "MovementRotation float"};
    EXPECT_EQ(JoinLines(own), JoinLines(aOwn));
    CMessageParam param;
    param.SetInt(2);
    ASSERT_TRUE(SetClassPropertyValue(pRobot, "Form", param));
    // The property named Form writes the form word; the element's own form must stay 0.
    EXPECT_EQ(pRobot->GetFormWord(), 2);
    EXPECT_EQ(pRobot->GetForm(), 0);
    param.SetFloat(-90.0f);
    ASSERT_TRUE(SetClassPropertyValue(pRobot, "MovementRotation", param));
    EXPECT_FLOAT_EQ(pRobot->GetMovementRotation(), -90.0f);

    // The copy takes the element's settings and the form word along.
    pRobot->SetFormWord(3);
    pRobot->SetColor1(0.1f, 0.2f, 0.3f);
    CGLRobot copy;
    pRobot->Copy(&copy);
    EXPECT_EQ(copy.GetFormWord(), 3);
    EXPECT_FLOAT_EQ(copy.m_fColor1B, 0.3f);
    doc.CloseDocument();
}

namespace
{
// A document that keeps what its elements trace: the text, the kind and the log code.
class CRobotTraceDoc : public CQoremuDoc
{
public:
    bool IsTraceListening() const override { return true; }
    void TraceEvent(const std::string& strText, int nKind, int nCode, const CGLElement*) override
    {
        m_Texts.push_back(strText + " " + std::to_string(nKind) + " " + std::to_string(nCode));
    }
    std::vector<std::string> m_Texts;
};
} // namespace

// A load taken into the hand is traced as arriving, as a normal event of log code 1.
TEST(CGLRobot, TracesTheLoadItTakesAsArriving)
{
    // The flag is static and shared with other tests, so its value is kept here and put back after
    // the model is gone.
    const bool bWas = CGLConveyer::s_bTraceTexts;
    CGLConveyer::s_bTraceTexts = true;
    {
        CConveyerModelOf<CRobotTraceDoc> model;
        auto* pRobot = model.Add(new CGLRobot);
        pRobot->m_strName = "ROBOT_00001";
        pRobot->m_pNextDevice = model.Add(new CTestSink("SINK", 1.0f));
        CTestLoad* pLoad = model.AddLoad("BOX");
        // Drops whatever building the model traced, so that the one line below is all AddBox
        // wrote.
        model.m_doc.m_Texts.clear();
        ASSERT_EQ(pRobot->AddBox(pLoad), 1);
        EXPECT_EQ(JoinLines(model.m_doc.m_Texts), "BOX arrived at here. 0 1\n");
        CTestLoad other("OTHER");
        EXPECT_EQ(pRobot->AddBox(&other), 0); // a refused load is not traced
        EXPECT_EQ(model.m_doc.m_Texts.size(), 1u);
    }
    CGLConveyer::s_bTraceTexts = bWas;
}

// A robot deleted from an open model takes the load in its hand out of the model with it.
TEST(CGLRobot, DeletedWithALoadInItsHandTakesTheLoadOutOfTheModel)
{
    CConveyerModel model;
    auto* pRobot = model.Add(new CGLRobot);
    pRobot->m_strName = "ROBOT_00001";
    // Without room the load cannot leave the hand before the robot is deleted.
    pRobot->m_pNextDevice = model.Add(new CTestSink("SINK", 0.0f));
    CTestLoad* pLoad = model.AddLoad("BOX");
    ASSERT_EQ(pRobot->AddBox(pLoad), 1);
    pRobot->TransferStep(0.5f, 0, nullptr);
    // Just the robot is removed by call; that the sink alone remains shows the load went with it.
    model.m_doc.RemoveElement(pRobot, 1);
    std::vector<std::string> names;
    for (CGLElement* p : model.m_doc.GetElements())
        names.push_back(p->GetName());
    EXPECT_EQ(JoinLines(names), "SINK\n");
}
