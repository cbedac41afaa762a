#include "ConveyerTestKit.h"
#include "CurveTestKit.h"
#include "control/BranchLogic.h"
#include "data/PLCDeviceInterface.h"
#include "devices/conveyors/GLCrossConveyer.h"
#include "devices/conveyors/GLCurveConveyer.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "devices/conveyors/GLLRMergeConveyer2.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "devices/conveyors/GLStopperDevice.h"
#include "devices/conveyors/GLTurnConveyer.h"
#include "devices/conveyors/GLTurnCurveConveyer.h"
#include "elements/SharedFunctions.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A conveyor of length 2 with a stopper at its middle, attached as the document's command does.
struct CStopperLine
{
    CStopperLine()
    {
        pConv = model.AddConveyer("C1");
        pStopper = model.Add(new CGLStopperDevice);
        pStopper->SetPosition(1.0f, pConv->GetHeight(), 0.0f);
        pStopper->SetParentDevice(pConv);
        pConv->OnChildAdded(pStopper);
    }
    void SetUp(const char* pszValue)
    {
        CMessageParam param;
        param.SetString(pszValue);
        EXPECT_EQ(pStopper->SetValue("StopperUp", param), 1);
    }
    std::string Value(const char* pszName)
    {
        CMessageParam param;
        EXPECT_EQ(pStopper->GetValue(pszName, param), 1);
        return param.GetString();
    }
    bool Timer(const char* pszOperator, const char* pszValue)
    {
        const std::vector<std::string> row = {"", "", LoadResourceString(850), pszOperator,
                                              pszValue};
        return pStopper->MatchesLoadRule(nullptr, row, 0);
    }
    static bool Held(CGLElement* p) { return (p->GetFlagWord(0) & ELEMENT_FLAG_NO_MOVE) != 0; }

    CConveyerModel model;
    CGLConveyer* pConv = nullptr;
    CGLStopperDevice* pStopper = nullptr;
};
} // namespace

TEST(CGLStopperDevice, HoldsTheLoadBeforeTheBladeUntilStopperUpDrops)
{
    CStopperLine line;
    CTestLoad* pA = line.model.AddLoad("A");
    ASSERT_TRUE(line.pConv->AddBox(pA));
    line.model.Step(100); // 5 s
    // Held as soon as its front covers the point 0.05 before the blade.
    EXPECT_TRUE(CStopperLine::Held(pA));
    EXPECT_GE(pA->GetLocalX() + 0.2f, 0.95f);
    EXPECT_LT(pA->GetLocalX() + 0.2f, 0.95f + 0.8f * 0.05f + 1e-4f);
    const float fHeldAt = pA->GetLocalX();

    // The timer condition: false during the first 5 s of the hold, true afterwards.
    EXPECT_FALSE(line.Timer(">=", "5"));
    EXPECT_TRUE(line.Timer("<", "5"));
    EXPECT_TRUE(line.Timer("  <", "5")); // leading blanks of the operator are dropped
    line.model.Step(40);
    EXPECT_FLOAT_EQ(pA->GetLocalX(), fHeldAt);
    EXPECT_TRUE(line.Timer(">=", "5"));
    EXPECT_FALSE(line.Timer("> ", "5")); // a trailing blank is no operator
    EXPECT_FALSE(line.Timer("=>", "5"));
    EXPECT_EQ(line.Value("StopperLSUp"), "TRUE");

    // Lowered: the blade drops and the load is released in the same step.
    line.SetUp("FALSE");
    line.model.Step();
    EXPECT_FALSE(CStopperLine::Held(pA));
    EXPECT_EQ(line.Value("StopperLSDown"), "TRUE");
    line.model.Step(5);
    EXPECT_GT(pA->GetLocalX(), fHeldAt);

    // A raised blade stays down while a load covers it, and rises once it has passed.
    line.SetUp("TRUE");
    line.model.Step();
    EXPECT_EQ(line.pStopper->GetStopperPosition(), 0.0f);
    line.model.Step(30);
    EXPECT_EQ(line.pStopper->GetStopperPosition(), 1.0f);
    EXPECT_FALSE(CStopperLine::Held(pA));

    // The next load starts a new hold: the timer restarts.
    CTestLoad* pB = line.model.AddLoad("B");
    ASSERT_TRUE(line.pConv->AddBox(pB));
    line.model.Step(100);
    EXPECT_TRUE(CStopperLine::Held(pB));
    EXPECT_FALSE(line.Timer(">=", "5"));
}

TEST(CGLStopperDevice, ARuleRowMarkedFalseHoldsTheLoadUntilItsTestHolds)
{
    // The stopper's first rule set, switched on, with one timer row whose seventh cell is
    // "false": the blade stays up while the load has been held less than 2 s, then drops.
    CStopperLine line;
    CBranchLogic& rules = line.pStopper->GetBranchLogic();
    auto* pGroup = new CDepalRule;
    pGroup->AddRow({"Rule1", "", LoadResourceString(850), ">=", "2", "", "false"});
    rules.GetRules(1).push_back(pGroup);
    rules.SetFirstInUse(true);
    CTestLoad* pA = line.model.AddLoad("A");
    ASSERT_TRUE(line.pConv->AddBox(pA));
    line.model.Step(40); // 2 s: the load reaches the blade after about 1 s
    EXPECT_TRUE(CStopperLine::Held(pA));
    EXPECT_EQ(rules.GetCurrentLoad(), pA);
    const float fHeldAt = pA->GetLocalX();
    line.model.Step(10);
    EXPECT_FLOAT_EQ(pA->GetLocalX(), fHeldAt);
    line.model.Step(30); // held 2 s and more: the row's test holds, so the row does not
    EXPECT_FALSE(CStopperLine::Held(pA));
    EXPECT_GT(pA->GetLocalX(), fHeldAt);

    // The rules forget a deleted load, and the load they tested at a run reset.
    CTestLoad* pB = line.model.AddLoad("B");
    ASSERT_TRUE(line.pConv->AddBox(pB));
    line.model.Step(60);
    ASSERT_EQ(rules.GetCurrentLoad(), pB);
    line.pStopper->OnElementDeleted(pB);
    EXPECT_EQ(rules.GetCurrentLoad(), nullptr);
    line.model.Step(2); // held again, and tested
    EXPECT_EQ(rules.GetCurrentLoad(), pB);
    line.pStopper->ResetForRun();
    EXPECT_EQ(rules.GetCurrentLoad(), nullptr);
}

TEST(CGLStopperDevice, StrokeTimeLowersGraduallyAndHoldsUntilTheBottom)
{
    CStopperLine line;
    line.pStopper->SetSpeed(2.0f);
    CTestLoad* pA = line.model.AddLoad("A");
    ASSERT_TRUE(line.pConv->AddBox(pA));
    line.model.Step(60);
    ASSERT_TRUE(CStopperLine::Held(pA));
    line.SetUp("FALSE");
    line.model.Step(20); // 1 s
    EXPECT_NEAR(line.pStopper->GetStopperPosition(), 0.5f, 1e-4f);
    EXPECT_EQ(line.Value("StopperLSUp"), "FALSE");
    EXPECT_EQ(line.Value("StopperLSDown"), "FALSE");
    EXPECT_TRUE(CStopperLine::Held(pA));
    line.model.Step(21); // the float sum of forty steps falls short of 1 by a rounding
    EXPECT_EQ(line.pStopper->GetStopperPosition(), 0.0f);
    EXPECT_FALSE(CStopperLine::Held(pA));
    EXPECT_EQ(line.pStopper->GetPLCSignalBit(1000025), 1);
}

TEST(CGLStopperDevice, DeletedHeldLoadLeavesTheHeldList)
{
    CStopperLine line;
    CTestLoad* pA = line.model.AddLoad("A");
    ASSERT_TRUE(line.pConv->AddBox(pA));
    line.model.Step(60);
    ASSERT_EQ(line.pStopper->GetWorkList().size(), 1u);
    ASSERT_TRUE(CStopperLine::Held(pA));
    // Deleted from the model in the run (the user's delete), the held load leaves the stopper's
    // list, and the run goes on without it.
    line.model.m_doc.RemoveElement(pA, 0);
    EXPECT_TRUE(line.pStopper->GetWorkList().empty());
    line.model.Step(20);
    EXPECT_TRUE(line.pStopper->GetWorkList().empty());
}

// A stopper at the start of its conveyor holds the load still leaving the conveyor before it:
// that conveyor's leading load, the last of its list when it runs reversed.
TEST(CGLStopperDevice, HoldsTheLeadingLoadOfAReversedConveyorBeforeIt)
{
    CStopperLine line;
    CGLConveyer* pPrev = line.model.AddConveyer("C0");
    CConveyerModel::Link(pPrev, line.pConv);
    line.pStopper->SetLocalX(0.02f);
    pPrev->SetReverseSwitch(1);
    CTestLoad* pRear = line.model.AddLoad("REAR");
    CTestLoad* pLeading = line.model.AddLoad("LEADING");
    for (auto [p, x] : {std::pair{pRear, 0.5f}, std::pair{pLeading, 1.9f}})
    {
        p->SetLocalX(x); // LEADING's front passes C0's end by 0.1
        p->m_pParentDevice = pPrev;
        pPrev->GetWorkList().push_back(p);
    }
    line.pStopper->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(line.pStopper->GetWorkList().size(), 1u);
    EXPECT_EQ(line.pStopper->GetWorkList().front(), pLeading);
}

TEST(CGLStopperDevice, PlcPointsDriveTheBladeAndReportItsLimits)
{
    CStopperLine line;
    CGLStopperDevice& s = *line.pStopper;
    std::vector<std::string> points;
    ASSERT_EQ(s.GetPLCPoints(points), 4);
    EXPECT_EQ(points[0].substr(0, 10), "1000024,1,");
    EXPECT_EQ(points[3].substr(0, 10), "1000057,0,");
    for (int nId : {1000002, 1000025})
        EXPECT_EQ(s.ReadPLCPoint(nId, 1), -1) << nId;
    for (int nId : {1000020, 1000024})
        EXPECT_EQ(s.GetPLCSignalBit(nId), -1) << nId;

    // PLC drive mode, control mode 0: the lower output drops the blade, then no sensing.
    s.SetStateWord(s.GetStateWord() | STOPPER_STATE_PLC_DRIVEN);
    line.model.Step();
    EXPECT_EQ(s.GetPLCSignalBit(1000057), 1);
    EXPECT_EQ(s.GetPLCSignalBit(1000025), 0);
    EXPECT_EQ(s.ReadPLCPoint(1000024, 1), 1);
    line.model.Step();
    EXPECT_EQ(s.GetStopperPosition(), 0.0f);
    EXPECT_EQ(s.GetPLCSignalBit(1000025), 1);
    // Control mode 1: the raise output raises it; a level other than the value clears the bit.
    s.SetControlMode(1);
    EXPECT_EQ(s.ReadPLCPoint(1000024, 0), 0);
    EXPECT_EQ(s.ReadPLCPoint(1000020, 1), 1);
    line.model.Step();
    EXPECT_EQ(s.GetStopperPosition(), 1.0f);
}

// In PLC drive mode a blade the lower output has taken to the bottom senses nothing: the load
// it held rides on and its hold timer stays as it stood, neither counting on nor cleared.
// Control mode 1 raises and then lowers in one step when both outputs are on; any other control
// mode moves the blade not at all.
TEST(CGLStopperDevice, APlcLoweredBladeSensesNothingAndItsTimerStaysAsItStood)
{
    CStopperLine line;
    CGLStopperDevice& s = *line.pStopper;
    CTestLoad* pA = line.model.AddLoad("A");
    ASSERT_TRUE(line.pConv->AddBox(pA));
    line.model.Step(60);
    ASSERT_TRUE(CStopperLine::Held(pA));
    line.model.Step(20); // held for a second at least
    const double dHeld = s.GetHoldTimer().GetElapsed();
    ASSERT_GE(dHeld, 1.0);

    s.SetStateWord(s.GetStateWord() | STOPPER_STATE_PLC_DRIVEN);
    ASSERT_EQ(s.ReadPLCPoint(1000024, 1), 1); // the lower output
    line.model.Step();
    EXPECT_EQ(s.GetStopperPosition(), 0.0f);
    EXPECT_FALSE(CStopperLine::Held(pA));
    const float fReleasedAt = pA->GetLocalX();
    line.model.Step(10);
    EXPECT_GT(pA->GetLocalX(), fReleasedAt);
    EXPECT_FALSE(CStopperLine::Held(pA));
    EXPECT_TRUE(s.GetHoldTimer().IsRunning());
    EXPECT_DOUBLE_EQ(s.GetHoldTimer().GetElapsed(), dHeld);

    // Both outputs on, control mode 1: raised, then lowered again in the same step.
    s.SetControlMode(1);
    ASSERT_EQ(s.ReadPLCPoint(1000020, 1), 1);
    line.model.Step();
    EXPECT_EQ(s.GetStopperPosition(), 0.0f);
    // Any other control mode: the outputs move the blade not at all.
    s.SetControlMode(2);
    ASSERT_EQ(s.ReadPLCPoint(1000024, 0), 0); // the lower output off, the raise output on
    line.model.Step(5);
    EXPECT_EQ(s.GetStopperPosition(), 0.0f);
    s.SetControlMode(1);
    line.model.Step();
    EXPECT_EQ(s.GetStopperPosition(), 1.0f);
}

TEST(CGLStopperDevice, TurnConveyorSwitchesAnAttachedStopperToTheSegmentAndACurveBack)
{
    CConveyerModel model;
    auto* pTurn = model.Add(new CGLRightTurnConveyer(0.0f, 0.0f, 0.0f, "TURN", 0, &model.m_doc));
    auto* pCurve = model.Add(new CGLLeftTurnCurveConveyer);
    CGLStopperDevice stopper;
    pTurn->OnChildAdded(&stopper);
    EXPECT_EQ(stopper.GetDetectMode(), 1);
    pCurve->OnChildAdded(&stopper);
    EXPECT_EQ(stopper.GetDetectMode(), 0);
    // The curve of a set angle and radius switches it back alike.
    auto* pArc = model.Add(new CGLTurnCurveConveyer(0.0f, 0.0f, 0.0f, "ARC", 0, &model.m_doc, 1));
    pTurn->OnChildAdded(&stopper);
    ASSERT_EQ(stopper.GetDetectMode(), 1);
    pArc->OnChildAdded(&stopper);
    EXPECT_EQ(stopper.GetDetectMode(), 0);
    pTurn->m_TargetList.clear();
    pCurve->m_TargetList.clear();
    pArc->m_TargetList.clear();
}

TEST(CGLStopperDevice, WorldPositionFollowsTheConveyorAndRulesMayAskItsCondition)
{
    CStopperLine line;
    EXPECT_EQ(line.pStopper->AcceptsRouteQuery(), 1);
    EXPECT_EQ(line.pStopper->AcceptsRouteQuery2(), 1);
    // The conveyor centred at (5, 0, 2) running along -Y: its middle is the stopper's place.
    line.pConv->SetPosition(5.0f, 0.0f, 2.0f);
    line.pConv->m_fRotationZ = 90.0f;
    EXPECT_NEAR(line.pStopper->GetWorldPositionX(), 5.0f, 1e-4f);
    EXPECT_NEAR(line.pStopper->GetWorldPositionZ(), line.pConv->GetHeight(), 1e-4f);
    EXPECT_NEAR(line.pStopper->GetWorldPositionY(), 2.0f, 1e-4f);
    line.pStopper->SetPosition(1.5f, line.pConv->GetHeight(), 0.0f); // 0.5 further on
    EXPECT_NEAR(line.pStopper->GetWorldPositionX(), 5.0f, 1e-4f);
    EXPECT_NEAR(line.pStopper->GetWorldPositionY(), 1.5f, 1e-4f);
}

// On a turn conveyor or a curve the stopper is reported where its conveyor draws it: on the turn
// from the inlet end of the inlet leg, on its centre line; on the curve on the arc at its place.
TEST(CGLStopperDevice, OnATurnOrACurveItsWorldPlaceIsWhereItsConveyorDrawsIt)
{
    CConveyerModel model;
    auto* pTurn = model.Add(new CGLRightTurnConveyer(0.0f, 0.0f, 0.0f, "TURN", 0, &model.m_doc));
    auto* pCurve =
        model.Add(new CGLTurnCurveConveyer(0.0f, 0.0f, 0.0f, "CURVE", 1, &model.m_doc, 0));
    struct
    {
        CGLConveyer* pConv;
        float fX;                      // the stopper's place along its conveyor
        double dWantX, dWantH, dWantY; // where it is drawn, in the world
    } const aCases[] = {
        // T 1, W 0.4, H 0.7: 0.5 before the turn point, W/2 across.
        {pTurn, 0.5f, 3.0 - 0.5, 0.7, 1.0 + 0.2},
        // R 2, W 0.4, A 90: half-way round the centre line of radius 1.8, at 45 degrees.
        {pCurve, 0.0f, 3.0 + 1.8 * std::cos(M_PI / 4), 0.7, 1.0 - 1.8 * std::sin(M_PI / 4)},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pConv->m_strName);
        c.pConv->SetPosition(3.0f, 0.0f, 1.0f);
        CGLStopperDevice stopper;
        const float fX = c.pConv == pCurve ? pCurve->GetLength() / 2.0f : c.fX;
        stopper.SetPosition(fX, c.pConv->GetHeight(), 0.0f);
        stopper.SetParentDevice(c.pConv);
        c.pConv->OnChildAdded(&stopper);
        EXPECT_NEAR(stopper.GetWorldPositionX(), c.dWantX, 1e-4);
        EXPECT_NEAR(stopper.GetWorldPositionZ(), c.dWantH, 1e-4);
        EXPECT_NEAR(stopper.GetWorldPositionY(), c.dWantY, 1e-4);
        c.pConv->m_TargetList.clear();
    }
}

// Placed by the document's command on a merging conveyor or a decision point, the stopper stands
// at the merge or branch point, where the element draws it, and is reported there.
TEST(CGLStopperDevice, OnAMergeOrADecisionPointItIsReportedAtTheMergeOrBranchPoint)
{
    const std::vector<std::pair<const char*, CGLElement* (*)()>> cases = {
        {"merge", []() -> CGLElement* { return new CGLMergeConveyer; }},
        {"decision point", []() -> CGLElement* { return new CGLDecisionPointConveyer; }},
    };
    for (const auto& [pszCase, make] : cases)
    {
        SCOPED_TRACE(pszCase);
        CConveyerModel model;
        CGLElement* pElement = model.Add(make());
        pElement->SetPosition(3.0f, 0.0f, 1.0f);
        model.m_doc.SelectElement(pElement);
        model.m_doc.OnAddStopper();
        CGLElement* pStopper = nullptr;
        for (CGLElement* p : model.m_doc.GetElements())
            if (p->GetParentDevice() == pElement)
                pStopper = p;
        ASSERT_NE(pStopper, nullptr);
        EXPECT_NEAR(pStopper->GetWorldPositionX(), 3.0, 1e-4);
        EXPECT_NEAR(pStopper->GetWorldPositionZ(), pElement->GetHeight(), 1e-4);
        EXPECT_NEAR(pStopper->GetWorldPositionY(), 1.0, 1e-4);
    }
}

TEST(CGLStopperDevice, ReadsItsLimitsAndSetsItsStrokeTimeByName)
{
    CStopperLine line;
    std::vector<std::string> list;
    line.pStopper->GetValueList(list);
    EXPECT_EQ(list, (std::vector<std::string>{"Power,BOOL", "StopperUp,BOOL", "StopperLSUp,BOOL",
                                              "StopperLSDown,BOOL"}));
    line.pStopper->GetSetValueList(list);
    EXPECT_EQ(list, (std::vector<std::string>{"Power,BOOL", "Speed,FLOAT", "StopperUp,BOOL"}));
    EXPECT_EQ(line.Value("StopperUp"), "TRUE");
    EXPECT_EQ(line.Value("StopperLSDown"), "FALSE");
}

// Power and Speed are listed, but the stopper's own value operations answer only its own names:
// any other leaves the parameter and the stopper as they were; its condition is the timer keyword
// with no object text.
TEST(CGLStopperDevice, AnswersNoValueButItsOwnAndNoConditionButItsTimer)
{
    CStopperLine line;
    line.pStopper->SetSpeed(2.0f);
    for (const char* pszName : {"Power", "Speed", "StopperLS", "stopperup"})
    {
        CMessageParam param;
        param.SetString("UNTOUCHED");
        EXPECT_EQ(line.pStopper->GetValue(pszName, param), 0) << pszName;
        EXPECT_EQ(param.GetString(), "UNTOUCHED") << pszName;
        param.SetString("FALSE");
        EXPECT_EQ(line.pStopper->SetValue(pszName, param), 0) << pszName;
    }
    EXPECT_EQ(line.Value("StopperUp"), "TRUE");
    EXPECT_FLOAT_EQ(line.pStopper->GetSpeed(), 2.0f);
    line.SetUp("true"); // only the exact text TRUE raises
    EXPECT_EQ(line.Value("StopperUp"), "FALSE");

    const std::string strTimer = LoadResourceString(850);
    EXPECT_EQ(strTimer, "限制通过计时器");
    const std::vector<std::vector<std::string>> rows = {
        {"", "C1", strTimer, "<", "5"},     // an object text
        {"", "", "Timer", "<", "5"},        // another keyword
        {"", "", strTimer, "<", "5", "x"}}; // the timer itself, held 0 s
    EXPECT_FALSE(line.pStopper->MatchesLoadRule(nullptr, rows[0], 0));
    EXPECT_FALSE(line.pStopper->MatchesLoadRule(nullptr, rows[1], 0));
    EXPECT_TRUE(line.pStopper->MatchesLoadRule(nullptr, rows[2], 0));
}

TEST(CGLStopperDevice, MovesAlongItsConveyorInTheWorldsAxes)
{
    // The conveyor centred at (5, 0, 2) running along -Y; the stopper at its middle, carried by
    // the conveyor as the add-stopper command makes it. With its placed-device flag set it moves
    // in its own axes, unturned.
    struct
    {
        int nMode;
        int bOwnAxes;
        float dx, dz, dy;       // the move asked, in the world's axes
        float fX;               // the stopper's place along the conveyor after it
        float fWorldX, fWorldY; // and in the world
    } const aCases[] = {
        {0, 0, 0.0f, 0.0f, -0.5f, 1.5f, 5.0f, 1.5f}, // along the conveyor
        {0, 0, 0.3f, 0.1f, 0.0f, 1.0f, 5.0f, 2.0f},  // across it and up: it stays on its line
        {0, 0, 0.0f, 0.0f, -5.0f, 2.0f, 5.0f, 1.0f}, // not past the conveyor's end
        {2, 0, 0.2f, 0.1f, -0.5f, 1.5f, 5.2f, 1.5f}, // a segment stopper goes where it is moved
        {0, 1, 0.3f, 0.0f, -0.5f, 1.3f, 5.0f, 1.7f}, // its own x is the conveyor's
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.nMode << " " << c.bOwnAxes << " " << c.dx << " " << c.dy);
        CStopperLine line;
        line.pConv->SetPosition(5.0f, 0.0f, 2.0f);
        line.pConv->m_fRotationZ = 90.0f;
        line.pStopper->SetPlacedDevice(c.bOwnAxes);
        line.pStopper->SetDetectMode(c.nMode);
        const float fHeight = line.pStopper->m_fPositionZ;
        line.pStopper->MoveBy(c.dx, c.dz, c.dy);
        EXPECT_NEAR(line.pStopper->GetLocalX(), c.fX, 1e-4f);
        EXPECT_NEAR(line.pStopper->GetWorldPositionX(), c.fWorldX, 1e-4f);
        EXPECT_NEAR(line.pStopper->GetWorldPositionY(), c.fWorldY, 1e-4f);
        EXPECT_NEAR(line.pStopper->m_fPositionZ, fHeight + (c.nMode == 0 ? 0.0f : c.dz), 1e-4f);
    }
}

// A stopper made by its class name (as a model script or a copy makes one) takes its moves in its
// conveyor's axes without being told: its placed-device flag starts at 0.
TEST(CGLStopperDevice, AStopperMadeByClassNameMovesAlongItsConveyor)
{
    CConveyerModel model;
    CGLConveyer* pConv = model.AddConveyer("C1");
    pConv->SetPosition(5.0f, 0.0f, 2.0f);
    pConv->m_fRotationZ = 90.0f; // runs along -Y
    std::string strName;
    const int nId = model.m_doc.NewElementName("STOPPER_", strName);
    CGLElement* pMade =
        CreateElementByClassName(CRuntimeRegistry::Global().Find("CGLStopperDevice"), 0.0f, 0.0f,
                                 0.0f, strName, nId, &model.m_doc);
    auto* pStopper = dynamic_cast<CGLStopperDevice*>(pMade);
    ASSERT_NE(pStopper, nullptr);
    EXPECT_EQ(pStopper->IsPlacedDevice(), 0);
    pStopper->SetPosition(1.0f, pConv->GetHeight(), 0.0f);
    pStopper->SetParentDevice(pConv);
    model.m_doc.AddElement(pStopper, true);
    pConv->OnChildAdded(pStopper);
    pStopper->MoveBy(0.0f, 0.0f, -0.5f);
    EXPECT_NEAR(pStopper->GetLocalX(), 1.5f, 1e-4f);
    EXPECT_NEAR(pStopper->GetWorldPositionX(), 5.0f, 1e-4f);
    EXPECT_NEAR(pStopper->GetWorldPositionY(), 1.5f, 1e-4f);
}

TEST(CGLStopperDevice, ABladeOnTheSegmentStaysDownUnderALoadToo)
{
    CStopperLine line;
    line.pStopper->SetDetectMode(1); // as on a turn conveyor
    CTestLoad* pA = line.model.AddLoad("A");
    ASSERT_TRUE(line.pConv->AddBox(pA));
    pA->SetLocalX(1.0f); // over the blade
    line.SetUp("FALSE");
    line.pStopper->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(line.pStopper->GetStopperPosition(), 0.0f);
    line.SetUp("TRUE");
    line.pStopper->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(line.pStopper->GetStopperPosition(), 0.0f);
    pA->SetLocalX(1.5f); // passed
    line.pStopper->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(line.pStopper->GetStopperPosition(), 1.0f);
}

TEST(CGLStopperDevice, TheConveyorAnswersWhereAPlacedStopperAndACarriedLoadStand)
{
    CStopperLine line;
    line.pConv->SetPosition(5.0f, 0.0f, 2.0f); // length 2 along -Y, its entry end at Y 3
    line.pConv->m_fRotationZ = 90.0f;
    CTestLoad* pLoad = line.model.AddLoad("L");
    line.pConv->AddBox(pLoad);
    pLoad->SetLocalX(1.5f);
    const float H = line.pConv->GetHeight();
    struct Case
    {
        CGLElement* pElement;
        double x, h, y;
    };
    // The stopper's height counts from the conveyor's floor; a load stands on the surface.
    for (const Case& c : {Case{line.pStopper, 5.0, H, 2.0}, Case{pLoad, 5.0, H + 0.013333, 1.5}})
    {
        double x = 0.0, h = 0.0, y = 0.0;
        line.pConv->GetPositionAsDouble(c.pElement, &x, &h, &y);
        EXPECT_NEAR(x, c.x, 1e-4) << c.pElement->m_strName;
        EXPECT_NEAR(h, c.h, 1e-4) << c.pElement->m_strName;
        EXPECT_NEAR(y, c.y, 1e-4) << c.pElement->m_strName;
    }
}

TEST(CGLStopperDevice, RecordsRoundTripAndAVersionOneRecordReadsModeAndPosition)
{
    CGLStopperDevice stopper;
    stopper.SetDetectMode(2);
    stopper.SetDetectOffset(0.2f);
    stopper.SetControlMode(1);
    stopper.SetStopperUp(0);
    const std::vector<std::uint8_t> aBytes = StoreRecord(stopper);
    CGLStopperDevice copy;
    EXPECT_EQ(LoadRecord(copy, aBytes), 0u);
    EXPECT_EQ(copy.GetDetectMode(), 2);
    EXPECT_FLOAT_EQ(copy.GetDetectOffset(), 0.2f);
    EXPECT_EQ(copy.GetControlMode(), 1);
    EXPECT_EQ(StoreRecord(copy), aBytes);

    for (int nVersion : {1, 6})
    {
        CArchive ar;
        CGLElement plain;
        plain.Serialize(ar);
        ar << static_cast<std::int32_t>(nVersion);
        CPLCDeviceInterface table;
        table.Serialize(ar);
        ar << static_cast<std::int32_t>(3) << 0.5f;
        CGLStopperDevice old;
        if (nVersion == 6)
        {
            EXPECT_THROW(LoadRecord(old, ar.GetBuffer()), CArchiveException);
            continue;
        }
        EXPECT_EQ(LoadRecord(old, ar.GetBuffer()), 0u);
        EXPECT_EQ(old.GetDetectMode(), 3);
        EXPECT_FLOAT_EQ(old.GetStopperPosition(), 0.5f);
        EXPECT_FLOAT_EQ(old.GetDetectOffset(), 0.05f);
        EXPECT_EQ(old.GetControlMode(), 0);
    }
}

// A stopper placed on a conveyor with the document's command, deleted and the deletion undone, is
// the conveyor's attached object again at its place among the others: drawn with it, and removed
// with it.
TEST(CGLStopperDevice, DeletionUndoneAttachesItToItsConveyorAgain)
{
    CConveyerModel model;
    CGLConveyer* pConv = model.AddConveyer("C1");
    for (int n = 0; n < 2; ++n)
    {
        model.m_doc.ClearSelection();
        model.m_doc.SelectElement(pConv);
        model.m_doc.OnAddStopper();
    }
    ASSERT_EQ(pConv->m_TargetList.size(), 2u);
    CGLElement* pFirst = pConv->m_TargetList[0];
    CGLElement* pSecond = pConv->m_TargetList[1];
    const std::string strFirst = pFirst->GetName();
    model.m_doc.ClearSelection();
    model.m_doc.SelectElement(pFirst);
    model.m_doc.OnDelete();
    EXPECT_EQ(pConv->m_TargetList, CElementList{pSecond});
    ASSERT_TRUE(model.m_doc.Undo());
    EXPECT_EQ(pConv->m_TargetList, (CElementList{pFirst, pSecond}));
    EXPECT_EQ(model.m_doc.FindElementByName(strFirst), pFirst);
    // Redone, it leaves the list again; undone once more, it is back.
    ASSERT_TRUE(model.m_doc.Redo());
    EXPECT_EQ(pConv->m_TargetList, CElementList{pSecond});
    ASSERT_TRUE(model.m_doc.Undo());
    EXPECT_EQ(pConv->m_TargetList, (CElementList{pFirst, pSecond}));
}

// Deleting a conveyor deletes the stoppers and sensors attached to it; undone, all are back, the
// attached ones in their order on it.
TEST(CGLStopperDevice, GoesWithItsConveyorAndComesBackWithIt)
{
    CConveyerModel model;
    CGLConveyer* pConv = model.AddConveyer("C1");
    model.m_doc.ClearSelection();
    model.m_doc.SelectElement(pConv);
    model.m_doc.OnAddStopper();
    model.m_doc.ClearSelection();
    model.m_doc.SelectElement(pConv);
    model.m_doc.OnAddSensor();
    ASSERT_EQ(pConv->m_TargetList.size(), 2u);
    const CElementList attached = pConv->m_TargetList;
    const std::string strStopper = attached[0]->GetName();
    const std::string strSensor = attached[1]->GetName();
    model.m_doc.ClearSelection();
    model.m_doc.SelectElement(pConv);
    model.m_doc.OnDelete();
    EXPECT_EQ(model.m_doc.FindElementByName("C1"), nullptr);
    EXPECT_EQ(model.m_doc.FindElementByName(strStopper), nullptr);
    EXPECT_EQ(model.m_doc.FindElementByName(strSensor), nullptr);
    ASSERT_TRUE(model.m_doc.Undo());
    EXPECT_EQ(model.m_doc.FindElementByName("C1"), pConv);
    EXPECT_EQ(model.m_doc.FindElementByName(strStopper), attached[0]);
    EXPECT_EQ(model.m_doc.FindElementByName(strSensor), attached[1]);
    EXPECT_EQ(pConv->m_TargetList, attached);
}

// The merges, decision points and cross conveyors keep no list of what is placed on them: a
// stopper and a sensor placed by the document's commands still go with the element's deletion
// and come back on it with the undo.
TEST(CGLStopperDevice, GoesWithTheBranchingElementsItIsPlacedOn)
{
    const std::vector<std::pair<const char*, CGLElement* (*)()>> cases = {
        {"merge", []() -> CGLElement* { return new CGLMergeConveyer; }},
        {"left/right merge", []() -> CGLElement* { return new CGLLRMergeConveyer; }},
        {"left/right merge 2", []() -> CGLElement* { return new CGLLRMergeConveyer2; }},
        {"decision point", []() -> CGLElement* { return new CGLDecisionPointConveyer; }},
        {"left decision point", []() -> CGLElement* { return new CGLLeftDecisionPointConveyer; }},
        {"T decision point", []() -> CGLElement* { return new CGLTDecisionPointConveyer; }},
        {"decision point 3", []() -> CGLElement* { return new CGLDecisionPointConveyer3; }},
        {"cross conveyor", []() -> CGLElement* { return new CGLCrossConveyer; }},
        {"cross conveyor 2", []() -> CGLElement* { return new CGLCrossConveyer2; }},
    };
    for (const auto& [pszCase, make] : cases)
    {
        SCOPED_TRACE(pszCase);
        CConveyerModel model;
        CGLElement* pElement = model.Add(make());
        pElement->m_strName = "E1";
        CGLConveyer* pOther = model.AddConveyer("C1");
        auto place = [&model, pElement](void (CQoremuDoc::*command)())
        {
            model.m_doc.ClearSelection();
            model.m_doc.SelectElement(pElement);
            (model.m_doc.*command)();
        };
        place(&CQoremuDoc::OnAddStopper);
        place(&CQoremuDoc::OnAddSensor);
        // One on another element stays when this one goes.
        model.m_doc.ClearSelection();
        model.m_doc.SelectElement(pOther);
        model.m_doc.OnAddStopper();
        CElementList placed;
        for (CGLElement* p : model.m_doc.GetElements())
            if (p->GetParentDevice() == pElement)
                placed.push_back(p);
        ASSERT_EQ(placed.size(), 2u);
        const std::string strStopper = placed[0]->GetName(), strSensor = placed[1]->GetName();
        ASSERT_EQ(pOther->m_TargetList.size(), 1u);
        CGLElement* pOtherStopper = pOther->m_TargetList[0];

        model.m_doc.ClearSelection();
        model.m_doc.SelectElement(pElement);
        model.m_doc.OnDelete();
        EXPECT_EQ(model.m_doc.FindElementByName("E1"), nullptr);
        EXPECT_EQ(model.m_doc.FindElementByName(strStopper), nullptr);
        EXPECT_EQ(model.m_doc.FindElementByName(strSensor), nullptr);
        EXPECT_EQ(model.m_doc.FindElementByName(pOtherStopper->GetName()), pOtherStopper);

        ASSERT_TRUE(model.m_doc.Undo());
        EXPECT_EQ(model.m_doc.FindElementByName("E1"), pElement);
        EXPECT_EQ(model.m_doc.FindElementByName(strStopper), placed[0]);
        EXPECT_EQ(model.m_doc.FindElementByName(strSensor), placed[1]);
        EXPECT_EQ(placed[0]->GetParentDevice(), pElement);
        EXPECT_EQ(placed[1]->GetParentDevice(), pElement);
    }
}

// Placed by the document's command, a stopper moves to the element's attaching place: the merge
// point of a merging conveyor (X and Y 0, the detect mode kept), X 0 of a decision point with
// the segment detect mode; on a cross conveyor it stays where the command put it.
TEST(CGLStopperDevice, TakesThePlaceTheBranchingElementAttachesItAt)
{
    struct SCase
    {
        const char* pszCase;
        CGLElement* (*make)();
        float fX;
        int nDetectMode;
    };
    const SCase cases[] = {
        {"merge", []() -> CGLElement* { return new CGLMergeConveyer; }, 0.0f, 0},
        {"decision point", []() -> CGLElement* { return new CGLDecisionPointConveyer; }, 0.0f, 1},
        {"cross conveyor", []() -> CGLElement* { return new CGLCrossConveyer; }, 1.0f, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszCase);
        CConveyerModel model;
        CGLElement* pElement = model.Add(c.make());
        model.m_doc.SelectElement(pElement);
        model.m_doc.OnAddStopper();
        CGLStopperDevice* pStopper = nullptr;
        for (CGLElement* p : model.m_doc.GetElements())
            if (p->GetParentDevice() == pElement)
                pStopper = dynamic_cast<CGLStopperDevice*>(p);
        ASSERT_NE(pStopper, nullptr);
        EXPECT_FLOAT_EQ(pStopper->GetLocalX(), c.fX);
        EXPECT_FLOAT_EQ(pStopper->m_fPositionY, 0.0f);
        EXPECT_FLOAT_EQ(pStopper->m_fPositionZ, pElement->GetHeight());
        EXPECT_EQ(pStopper->GetDetectMode(), c.nDetectMode);
    }
}

// In a model read from its file, deleting a conveyor still deletes the stopper placed on it, in
// the same undo step, and the undo brings it back on it.
TEST(CGLStopperDevice, GoesWithItsConveyorInAModelReadFromItsFile)
{
    CConveyerModel model;
    CGLConveyer* pConv = model.AddConveyer("C1");
    model.m_doc.SelectElement(pConv);
    model.m_doc.OnAddStopper();
    const std::string strStopper = pConv->m_TargetList.at(0)->GetName();
    CArchive out;
    model.m_doc.WriteModel(out);
    CQoremuDoc read;
    CArchive in(out.GetBuffer());
    ASSERT_TRUE(read.ReadModel(in));
    CGLElement* pReadConv = read.FindElementByName("C1");
    CGLElement* pReadStopper = read.FindElementByName(strStopper);
    ASSERT_NE(pReadConv, nullptr);
    ASSERT_NE(pReadStopper, nullptr);
    read.SelectElement(pReadConv);
    read.OnDelete();
    EXPECT_EQ(read.FindElementByName("C1"), nullptr);
    EXPECT_EQ(read.FindElementByName(strStopper), nullptr);
    ASSERT_TRUE(read.Undo());
    EXPECT_EQ(read.FindElementByName(strStopper), pReadStopper);
    EXPECT_EQ(pReadStopper->GetParentDevice(), pReadConv);
    read.CloseDocument();
}
