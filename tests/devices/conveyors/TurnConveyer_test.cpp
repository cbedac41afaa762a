#include "../../support/TestElements.h"
#include "ConveyerTestKit.h"
#include "CurveTestKit.h"
#include "data/PLCDeviceInterface.h"
#include "devices/conveyors/GLTurnConveyer.h"
#include "document/QoremuDoc.h"
#include "elements/ElementRegistryServices.h"
#include "elements/SharedFunctions.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
constexpr float kTurnTol = 1e-4f;

// A right turn conveyor of the default legs in PLC drive mode with its belt running.
CGLTurnConveyer* AddDrivenTurn(CConveyerModel& model)
{
    auto* p = model.Add(new CGLRightTurnConveyer(0.0f, 0.0f, 0.0f, "TURN", 0, &model.m_doc));
    p->m_nControlWord |= CONVEYER_STATE_SIGNAL_DRIVEN;
    EXPECT_EQ(p->ReadPLCPoint(1000006, 1), 1);
    EXPECT_EQ(p->ReadPLCPoint(1000002, 1), 1);
    return p;
}
} // namespace

// Made by the document's creation commands, both turns carry the turn's own defaults over the
// straight conveyor's: the legs and their sum, the stop and hold at the turn point, and a PLC
// table of the five points of the turn.
TEST(CGLTurnConveyer, ACreatedTurnTakesTheTurnsDefaultsAndItsFivePlcPoints)
{
    CTempProfile profile;
    for (unsigned nCommand : {32814u, 32815u})
    {
        SCOPED_TRACE(nCommand);
        CQoremuDoc doc;
        doc.SetFixedPlacePoint(true, 2.0, 0.0, 1.0);
        ASSERT_TRUE(doc.OnCreationCommand(nCommand));
        doc.ExecutePlacement();
        ASSERT_EQ(doc.GetElementCount(), 1u);
        auto* p = dynamic_cast<CGLTurnConveyer*>(doc.GetElements().front());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetShapeKind(), nCommand == 32815u ? 3 : 2);
        EXPECT_FLOAT_EQ(p->GetStartLength(), 1.0f);
        EXPECT_FLOAT_EQ(p->GetEndLength(), 0.5f);
        EXPECT_FLOAT_EQ(p->GetLength(), 1.5f);
        EXPECT_FLOAT_EQ(p->GetWidth(), 0.4f);
        EXPECT_FLOAT_EQ(p->GetHeight(), 0.7f);
        EXPECT_FLOAT_EQ(p->GetSpeed(), 0.8f);
        // A colour goes through the type defaults in steps of 1/255: the second turn reads the
        // section the first one wrote.
        constexpr float kColourStep = 1.0f / 255.0f;
        EXPECT_NEAR(p->GetColor1R(), 0.8f, kColourStep);
        EXPECT_NEAR(p->GetColor1G(), 0.6f, kColourStep);
        EXPECT_NEAR(p->GetColor1B(), 0.3f, kColourStep);
        EXPECT_NEAR(p->GetColor2R(), 0.4f, kColourStep);
        EXPECT_NEAR(p->GetColor2G(), 0.4f, kColourStep);
        EXPECT_NEAR(p->GetColor2B(), 0.9f, kColourStep);
        EXPECT_EQ(p->GetForm(), 0);
        EXPECT_EQ(p->GetForm2(), 0);
        EXPECT_EQ(p->GetForm3(), 0);
        EXPECT_FLOAT_EQ(p->GetCycleTime(), 1.0f); // the hold time at the turn point
        EXPECT_FLOAT_EQ(p->m_fStopPosition, 1.0f);
        EXPECT_EQ(p->m_bStopPoint, 1);
        EXPECT_EQ(p->m_nStopTurnMode, 1);
        EXPECT_EQ(p->GetStopHoldEnabled(), 0);
        EXPECT_EQ(p->m_fHoldTime, 0.0f);
        EXPECT_EQ(p->m_bBoxCountFlg, 0);
        EXPECT_EQ(p->m_nBoxCountDef, 0);
        EXPECT_FLOAT_EQ(p->m_fWorkMargin, 0.03f);
        EXPECT_EQ(p->GetStopPointParam(), 0);
        EXPECT_EQ(p->m_fStopRotationAngle, 0.0f);
        EXPECT_EQ(p->m_fPusherPosition, 0.0f);
        EXPECT_FLOAT_EQ(p->m_fPusherStrokeTime, 0.5f);
        EXPECT_EQ(p->IsConveyorElement(), 0);
        std::vector<std::string> points;
        EXPECT_EQ(p->GetPLCPoints(points), 5);
        EXPECT_EQ(points, (std::vector<std::string>{
                              "1000006,1,モータ駆動,,1", "1000002,1,コンベア発進,,1",
                              "1000013,1,プッシャー,,1", "1000014,0,プッシャー出端,,1",
                              "1000015,0,プッシャー戻り端,,1"}));
    }
}

TEST(CGLTurnConveyer, PusherCarriesLoadsAcrossTheCornerInPlcDriveMode)
{
    struct
    {
        float fLength;
        float fWait;  // where the load waits for the pusher
        float fTouch; // the pusher position from which the load moves on
        float fAtEnd; // where the full stroke leaves it
    } const aCases[] = {
        {0.4f, 1.03f, 0.0f, 1.4f},
        {0.2f, 1.0f, 0.07f / 0.37f, 1.3f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.fLength);
        CConveyerModel model; // 0.05 s sub-steps: the pusher moves 0.1 of its stroke in each
        CGLTurnConveyer* pTurn = AddDrivenTurn(model);
        CConveyerModel::Link(pTurn, model.Add(new CTestSink));
        CTestLoad* pLoad = model.AddLoad("A", c.fLength);
        ASSERT_TRUE(pTurn->AddBox(pLoad));
        pLoad->SetLocalX(0.7f);
        model.Step(40);
        EXPECT_NEAR(pLoad->GetLocalX(), c.fWait, kTurnTol);

        EXPECT_EQ(pTurn->ReadPLCPoint(1000013, 1), 1); // pusher out
        for (int i = 0; i < 10; ++i)
        {
            model.Step(1);
            if (pTurn->m_fPusherPosition < c.fTouch)
            {
                EXPECT_NEAR(pLoad->GetLocalX(), c.fWait, kTurnTol);
            }
        }
        EXPECT_FLOAT_EQ(pTurn->m_fPusherPosition, 1.0f);
        EXPECT_NEAR(pLoad->GetLocalX(), c.fAtEnd, kTurnTol);
        model.Step(1); // the belt takes it on along the side leg
        EXPECT_GT(pLoad->GetLocalX(), c.fAtEnd + 0.01f);
    }
}

// A short load waits at the turn point for the pusher. It is turned there by the rotation at the
// stop point once (a model file may store one), and with the delay on it waits the hold time once:
// it is not held and turned again in every sub-step it stands there, and it follows the stroke as
// soon as the pusher goes out.
TEST(CGLTurnConveyer, ALoadWaitingAtTheTurnPointIsTurnedAndDelayedOnce)
{
    for (const int bDelay : {0, 1})
    {
        SCOPED_TRACE(bDelay);
        CConveyerModel model; // 0.05 s sub-steps: the belt moves a load 0.04 in each
        CGLTurnConveyer* pTurn = AddDrivenTurn(model);
        pTurn->m_fStopRotationAngle = 90.0f;
        pTurn->SetStopHoldEnabled(bDelay);
        CConveyerModel::Link(pTurn, model.Add(new CTestSink));
        CTestLoad* pLoad = model.AddLoad("A", 0.2f);
        ASSERT_TRUE(pTurn->AddBox(pLoad));
        pLoad->SetLocalX(0.7f);
        model.Step(8 + 20 * bDelay); // at the turn point, the hold time over
        ASSERT_NEAR(pLoad->GetLocalX(), 1.0f, kTurnTol);
        for (int i = 0; i < 60; ++i)
        {
            model.Step(1);
            ASSERT_NEAR(pLoad->GetLocalX(), 1.0f, kTurnTol) << i;
            ASSERT_FLOAT_EQ(pLoad->GetLocalRotationZ(), 90.0f) << i;
        }
        ASSERT_EQ(pTurn->ReadPLCPoint(1000013, 1), 1); // pusher out
        model.Step(2); // p 0.2: the face has reached the load (at p 0.189) and carries it
        EXPECT_NEAR(pLoad->GetLocalX(), 1.0f + 0.1f + 0.37f * 0.2f - 0.2f + 0.03f, kTurnTol);
        model.Step(8);
        EXPECT_NEAR(pLoad->GetLocalX(), 1.3f, kTurnTol);
        EXPECT_FLOAT_EQ(pLoad->GetLocalRotationZ(), 90.0f);
    }
}

// Saved while the pusher is partly out with a load against it, the model opens with the pusher
// where it was. The drive state is the outside controller's, not the model's: once the controller
// drives the reopened copy's points as before, it runs on as the unsaved one does, the stroke
// ending at the same sub-step and the load leaving the corner at the same place.
TEST(CGLTurnConveyer, SavedMidStrokeThePusherRunsOnAsTheUnsavedOne)
{
    CConveyerModel model;
    CGLTurnConveyer* pTurn = AddDrivenTurn(model);
    CConveyerModel::Link(pTurn, model.Add(new CTestSink));
    CTestLoad* pLoad = model.AddLoad("A", 0.4f);
    ASSERT_TRUE(pTurn->AddBox(pLoad));
    pLoad->SetLocalX(0.7f);
    model.Step(40);
    ASSERT_EQ(pTurn->ReadPLCPoint(1000013, 1), 1); // pusher out
    model.Step(4);
    ASSERT_NEAR(pTurn->m_fPusherPosition, 0.4f, kTurnTol);

    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(model.ReadBackRunning(again, strError)) << strError;
    again.StartSimulation();
    auto* pBack = dynamic_cast<CGLTurnConveyer*>(again.FindElementByName("TURN"));
    ASSERT_NE(pBack, nullptr);
    EXPECT_FLOAT_EQ(pBack->m_fPusherPosition, pTurn->m_fPusherPosition);
    pBack->m_nControlWord |= CONVEYER_STATE_SIGNAL_DRIVEN;
    for (int nPoint : {1000006, 1000002, 1000013})
        ASSERT_EQ(pBack->ReadPLCPoint(nPoint, 1), 1) << nPoint;
    CGLElement* pBackLoad = again.FindElementByName("A");
    ASSERT_NE(pBackLoad, nullptr);
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        model.m_doc.SimulationStep();
        again.SimulationStep();
        EXPECT_FLOAT_EQ(pBack->m_fPusherPosition, pTurn->m_fPusherPosition);
        EXPECT_NEAR(pBackLoad->GetLocalX(), pLoad->GetLocalX(), kTurnTol);
    }
    EXPECT_FLOAT_EQ(pTurn->m_fPusherPosition, 1.0f);
}

TEST(CGLTurnConveyer, PusherStrokeDrivesItsLimitsAndTheOutputsAnswerByTheirValue)
{
    CConveyerModel model;
    CGLTurnConveyer* pTurn = AddDrivenTurn(model);
    EXPECT_EQ(pTurn->GetPlcInterface()->GetCount(), 5);
    EXPECT_EQ(pTurn->ReadPLCPoint(1000013, 1), 1);
    model.Step(5);
    EXPECT_NEAR(pTurn->m_fPusherPosition, 0.5f, kTurnTol);
    EXPECT_EQ(pTurn->GetPLCSignalBit(1000014), 0);
    EXPECT_EQ(pTurn->GetPLCSignalBit(1000015), 0);
    model.Step(5); // 0.5 s from home to out
    EXPECT_FLOAT_EQ(pTurn->m_fPusherPosition, 1.0f);
    EXPECT_EQ(pTurn->GetPLCSignalBit(1000014), 1);
    EXPECT_EQ(pTurn->GetPLCSignalBit(1000015), 0);
    EXPECT_EQ(pTurn->ReadPLCPoint(1000013, 0), 0);
    model.Step(10);
    EXPECT_FLOAT_EQ(pTurn->m_fPusherPosition, 0.0f);
    EXPECT_EQ(pTurn->GetPLCSignalBit(1000015), 1);
    EXPECT_EQ(pTurn->ReadPLCPoint(1000016, 1), -1); // the straight conveyor's points are absent
    EXPECT_EQ(pTurn->GetPLCSignalBit(1000019), -1);

    // A stroke time of 0: the end in the first sub-step with a positive time; a sub-step of no
    // time moves nothing (and leaves no NaN).
    pTurn->m_fPusherStrokeTime = 0.0f;
    pTurn->ReadPLCPoint(1000013, 1);
    pTurn->AnimateDevice(0.0f);
    EXPECT_FLOAT_EQ(pTurn->m_fPusherPosition, 0.0f);
    pTurn->AnimateDevice(0.05f);
    EXPECT_FLOAT_EQ(pTurn->m_fPusherPosition, 1.0f);
    pTurn->ReadPLCPoint(1000013, 0);
    pTurn->AnimateDevice(0.0f);
    EXPECT_FLOAT_EQ(pTurn->m_fPusherPosition, 1.0f);
    pTurn->AnimateDevice(0.05f);
    EXPECT_FLOAT_EQ(pTurn->m_fPusherPosition, 0.0f);
}

// A new run starts with the pusher home, wherever the last one left it; the outside controller's
// output stays as it drove it, so the next stroke starts from home.
TEST(CGLTurnConveyer, ANewRunStartsWithThePusherHome)
{
    CConveyerModel model;
    CGLTurnConveyer* pTurn = AddDrivenTurn(model);
    ASSERT_EQ(pTurn->ReadPLCPoint(1000013, 1), 1);
    model.Step(3);
    ASSERT_NEAR(pTurn->m_fPusherPosition, 0.3f, kTurnTol);
    model.m_doc.OnSimulationReset();
    EXPECT_EQ(pTurn->m_fPusherPosition, 0.0f);
    model.Step(1);
    EXPECT_NEAR(pTurn->m_fPusherPosition, 0.1f, kTurnTol);
    EXPECT_EQ(pTurn->GetPLCSignalBit(1000015), 0); // left home again
}

// Outside PLC drive mode the pusher stays home whatever its output says, and a load runs through
// the corner at the belt speed; only the delay at the stop point (1.0, the turn point of the
// default legs) makes it wait there, for the hold time.
TEST(CGLTurnConveyer, OutsidePlcDriveModeLoadsRunThroughTheCornerUnlessTheDelayHoldsThem)
{
    for (int bHold : {0, 1})
    {
        SCOPED_TRACE(bHold);
        CConveyerModel model; // 0.05 s sub-steps: the belt moves a load 0.04 in each
        auto* pTurn =
            model.Add(new CGLRightTurnConveyer(0.0f, 0.0f, 0.0f, "TURN", 0, &model.m_doc));
        pTurn->m_bStopHold = bHold;
        EXPECT_EQ(pTurn->ReadPLCPoint(1000013, 1), 1); // the pusher's output on, unheeded
        CConveyerModel::Link(pTurn, model.Add(new CTestSink));
        CTestLoad* pLoad = model.AddLoad("A");
        ASSERT_TRUE(pTurn->AddBox(pLoad));
        pLoad->SetLocalX(0.7f);
        int nStill = 0;
        float fStill = -1.0f;
        for (int i = 0; i < 60 && pLoad->GetParentDevice() == pTurn; ++i)
        {
            const float fBefore = pLoad->GetLocalX();
            model.Step(1);
            EXPECT_EQ(pTurn->m_fPusherPosition, 0.0f);
            if (pLoad->GetParentDevice() == pTurn && pLoad->GetLocalX() == fBefore)
            {
                ++nStill;
                fStill = fBefore;
            }
        }
        EXPECT_NE(pLoad->GetParentDevice(), pTurn) << "handed on at the outlet";
        if (bHold)
        {
            EXPECT_NEAR(fStill, 1.0f, kTurnTol);
            EXPECT_NEAR(nStill * 0.05, 1.0, 0.101); // the hold time, to the sub-step
        }
        else
        {
            EXPECT_EQ(nStill, 0);
        }
    }
}

TEST(CGLTurnConveyer, StopHoldPutsALoadPlacedPastTheTurnPointBackToIt)
{
    for (int bHold : {1, 0})
    {
        CConveyerModel model;
        auto* pTurn = model.Add(new CGLTurnConveyer);
        pTurn->m_bStopHold = bHold;
        CTestLoad* pLoad = model.AddLoad("A");
        pLoad->SetBit(LOAD_FLAG_OVERSHOOT, true);
        pLoad->SetLocalX(1.3f);
        ASSERT_TRUE(pTurn->AddBox(pLoad));
        EXPECT_FLOAT_EQ(pLoad->GetLocalX(), bHold ? 1.0f : 1.3f);
    }
}

TEST(CGLTurnConveyer, DimensionEditingAloneKeepsTheLengthTheSumOfTheLegs)
{
    CGLTurnConveyer turn;
    EXPECT_FLOAT_EQ(turn.GetDimensionOffset2(1, 7, 2.0f), 0.0f);
    EXPECT_FLOAT_EQ(turn.GetStartLength(), 2.0f);
    EXPECT_FLOAT_EQ(turn.m_fLength, 2.5f);
    EXPECT_FLOAT_EQ(turn.GetDimensionOffset2(0, 8, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(turn.GetDimensionOffset(7, 0), turn.m_fWidth);
    EXPECT_FLOAT_EQ(turn.GetDimensionOffset(2, 1), 2.0f);

    CMessageParam value;
    value.SetFloat(3.0f);
    ASSERT_TRUE(SetClassPropertyValue(&turn, "StartLength", value));
    EXPECT_FLOAT_EQ(turn.GetStartLength(), 3.0f);
    EXPECT_FLOAT_EQ(turn.m_fLength, 2.5f);

    // The side leg through the shape-value path of the dimension handles: the sum again.
    EXPECT_FLOAT_EQ(GetSetShapeValue(1, 8, 0.8f, &turn), 0.0f);
    EXPECT_FLOAT_EQ(turn.GetEndLength(), 0.8f);
    EXPECT_FLOAT_EQ(turn.m_fLength, 3.8f);
    EXPECT_FLOAT_EQ(GetSetShapeValue(0, 7, 0.0f, &turn), 3.0f);
    // The handles' limits: the width up to the inlet leg, each leg from the width up to 50;
    // other kinds keep the element's none.
    struct
    {
        int nKind;
        float fLower, fUpper;
    } const aLimits[] = {{2, 0.1f, 3.0f},  {3, 0.1f, 10.0f}, {7, 0.4f, 50.0f},
                         {8, 0.4f, 50.0f}, {1, 0.0f, -1.0f}, {9, 0.0f, -1.0f}};
    for (const auto& c : aLimits)
    {
        EXPECT_FLOAT_EQ(turn.GetDimensionOffset(c.nKind, 0), c.fLower) << c.nKind;
        EXPECT_FLOAT_EQ(turn.GetDimensionOffset(c.nKind, 1), c.fUpper) << c.nKind;
    }
}

TEST(CGLTurnConveyer, HandedTurnsMirrorTheSideLegTheirPortsAndTheirLoads)
{
    CGLLeftTurnConveyer left;
    CGLRightTurnConveyer right;
    EXPECT_EQ(left.m_nKind, 13);
    EXPECT_EQ(right.m_nKind, 12);
    EXPECT_EQ(left.GetShapeKind(), 3);
    EXPECT_EQ(right.GetShapeKind(), 2);
    const float W = 0.4f, E = 0.5f, H = 0.7f;
    struct
    {
        CGLTurnConveyer* pTurn;
        float fOutZ, fYaw, fSide, fLift;
    } const aCases[] = {{&right, W / 2 + E, -90.0f, 1.0f, 0.013333334f},
                        {&left, W / 2 - E, 90.0f, -1.0f, 0.013333333f}};
    for (const auto& c : aCases)
    {
        float x = 0, h = 0, z = 0, aTurn[4] = {};
        c.pTurn->GetPosition(0, &x, &h, &z);
        EXPECT_NEAR(x, 0.0f, kTurnTol);
        EXPECT_NEAR(h, H, kTurnTol);
        EXPECT_NEAR(z, c.fOutZ, kTurnTol);
        c.pTurn->GetOutletGeometry(&x, &h, &z, aTurn);
        EXPECT_FLOAT_EQ(aTurn[2], c.fYaw);
        c.pTurn->GetInletGeometry(&x, &h, &z, aTurn);
        EXPECT_FLOAT_EQ(x, -1.0f);
        EXPECT_FLOAT_EQ(aTurn[2], 180.0f);
        // Port 0 by number is the same end; any other port is refused with the status word 0.
        EXPECT_EQ(c.pTurn->GetOutletGeometryOfKind(0, &x, &h, &z, aTurn), 1);
        EXPECT_FLOAT_EQ(z, c.fOutZ);
        EXPECT_FLOAT_EQ(aTurn[2], c.fYaw);
        for (int nPort : {1, 2})
        {
            float afOther[4] = {7.0f, 7.0f, 7.0f, 7.0f};
            EXPECT_EQ(c.pTurn->GetOutletGeometryOfKind(nPort, &x, &h, &z, afOther), 0) << nPort;
            EXPECT_EQ(afOther[0], 0.0f);
            afOther[0] = 7.0f;
            EXPECT_EQ(c.pTurn->GetInletGeometryOfKind(nPort, &x, &h, &z, afOther), 0) << nPort;
            EXPECT_EQ(afOther[0], 0.0f);
        }

        // A load at exactly StartLength is on the first leg; further on it is on the side leg,
        // for the left turn too (a load past the corner stays on the belt), 0.0133 above it.
        CTestLoad load("A");
        load.SetLocalX(1.0f);
        c.pTurn->m_WorkList = {&load};
        CVect3f p = CarriedPoint(*c.pTurn, load, 0.0);
        EXPECT_NEAR(p.x, 0.0, kTurnTol);
        EXPECT_NEAR(p.y, H + c.fLift, kTurnTol);
        EXPECT_NEAR(p.z, W / 2, kTurnTol);
        load.SetLocalX(1.2f);
        p = CarriedPoint(*c.pTurn, load, 0.0);
        EXPECT_NEAR(p.x, 0.0, kTurnTol);
        EXPECT_NEAR(p.z, W / 2 + c.fSide * 0.2f, kTurnTol);
        c.pTurn->m_WorkList.clear();
    }

    // An object neither carries: no point on the L; the right turn answers it in its own frame,
    // the left one leaves it as the straight conveyor does.
    for (CGLTurnConveyer* pTurn :
         {static_cast<CGLTurnConveyer*>(&right), static_cast<CGLTurnConveyer*>(&left)})
    {
        pTurn->SetPosition(5.0f, 0.0f, 0.0f);
        CTestLoad other("B");
        CVect3f q(1.0f, 0.0f, 0.0f);
        EXPECT_EQ(pTurn->LocalToWorldFrom(q, &other), 0);
        EXPECT_NEAR(q.x, pTurn == &right ? 6.0f : 1.0f, kTurnTol);
    }
}

TEST(CGLTurnConveyer, ARightTurnInsideAnotherElementTakesItsLoadPointsThroughIt)
{
    // The holder stands at (10, 0, 3), unturned: a carried load's point on the L moves with it,
    // on the inlet leg and past the corner alike.
    CTestElement holder("HOLDER");
    holder.SetPosition(10.0f, 0.0f, 3.0f);
    CGLRightTurnConveyer right;
    right.SetParentLink(&holder);
    const float W = 0.4f, H = 0.7f;
    CTestLoad load("A");
    right.m_WorkList = {&load};
    for (const float fX : {0.6f, 1.2f})
    {
        SCOPED_TRACE(fX);
        load.SetLocalX(fX);
        const CVect3f p = CarriedPoint(right, load, 0.0);
        EXPECT_NEAR(p.x, 10.0f + (fX > 1.0f ? 0.0f : fX - 1.0f), kTurnTol);
        EXPECT_NEAR(p.y, H + 0.013333334f, kTurnTol);
        EXPECT_NEAR(p.z, 3.0f + W / 2 + (fX > 1.0f ? fX - 1.0f : 0.0f), kTurnTol);
    }
    right.m_WorkList.clear();

    // A conveyor as the holder converts the point from its own frame too, though it does not
    // carry the turn as one of its loads.
    CGLConveyer conveyorHolder;
    conveyorHolder.SetPosition(-4.0f, 0.5f, 2.0f);
    right.SetParentLink(&conveyorHolder);
    right.m_WorkList = {&load};
    load.SetLocalX(0.6f);
    const CVect3f p = CarriedPoint(right, load, 0.0);
    EXPECT_NEAR(p.x, -4.0f + 0.6f - 1.0f, kTurnTol);
    EXPECT_NEAR(p.y, 0.5f + H + 0.013333334f, kTurnTol);
    EXPECT_NEAR(p.z, 2.0f + W / 2, kTurnTol);
    right.m_WorkList.clear();
    right.SetParentLink(nullptr);
}

TEST(CGLTurnConveyer, RecordsRoundTripAndOldFormsReadTheirFields)
{
    CGLTurnConveyer turn;
    turn.SetStartLength(1.5f);
    turn.SetEndLength(0.8f);
    turn.m_fPusherPosition = 0.25f;
    turn.m_fPusherStrokeTime = 0.7f;
    turn.SetPlcPoint(1000013, "PUSH", "D10", 0);
    const std::vector<std::uint8_t> aBytes = StoreRecord(turn);
    CGLTurnConveyer copy;
    EXPECT_EQ(LoadRecord(copy, aBytes), 0u);
    EXPECT_FLOAT_EQ(copy.GetStartLength(), 1.5f);
    EXPECT_FLOAT_EQ(copy.GetEndLength(), 0.8f);
    EXPECT_FLOAT_EQ(copy.m_fPusherPosition, 0.25f);
    EXPECT_FLOAT_EQ(copy.m_fPusherStrokeTime, 0.7f);
    EXPECT_EQ(copy.GetPlcInterface()->GetPLCValue(1000013), 0u);
    EXPECT_EQ(StoreRecord(copy), aBytes);

    // The straight conveyor's record, then the turn's version word alone (1), or a newer one.
    CGLConveyer plain;
    for (int nVersion : {1, 3})
    {
        CArchive ar;
        plain.Serialize(ar);
        ar << static_cast<std::int32_t>(nVersion);
        CGLTurnConveyer old;
        if (nVersion == 1)
        {
            EXPECT_EQ(LoadRecord(old, ar.GetBuffer()), 0u);
            EXPECT_FLOAT_EQ(old.GetStartLength(), 1.0f);
            EXPECT_FLOAT_EQ(old.GetEndLength(), 0.5f);
        }
        else
        {
            EXPECT_THROW(LoadRecord(old, ar.GetBuffer()), CArchiveException);
        }
    }
}

TEST(CGLTurnConveyer, RecordHoldsTheSecondLegBeforeTheFirstThenThePlcTableAndThePusher)
{
    CGLTurnConveyer turn;
    turn.SetStartLength(1.5f);
    turn.SetEndLength(0.8f);
    turn.m_fPusherPosition = 0.25f;
    turn.m_fPusherStrokeTime = 0.7f;
    turn.SetPlcPoint(1000013, "PUSH", "D10", 0);
    // Laid out field by field: the straight conveyor's record, version 2, EndLength,
    // StartLength, the PLC table's record, pusher position, stroke time.
    CArchive expected;
    turn.CGLConveyer::Serialize(expected);
    expected << static_cast<std::int32_t>(2) << 0.8f << 1.5f;
    turn.GetPlcInterface()->Serialize(expected);
    expected << 0.25f << 0.7f;
    EXPECT_EQ(StoreRecord(turn), expected.GetBuffer());

    // A hand-made record with other values reads them into the fields they name.
    CArchive other;
    turn.CGLConveyer::Serialize(other);
    other << static_cast<std::int32_t>(2) << 0.6f << 2.25f;
    turn.GetPlcInterface()->Serialize(other);
    other << 0.5f << 1.25f;
    CGLTurnConveyer copy;
    EXPECT_EQ(LoadRecord(copy, other.GetBuffer()), 0u);
    EXPECT_FLOAT_EQ(copy.GetEndLength(), 0.6f);
    EXPECT_FLOAT_EQ(copy.GetStartLength(), 2.25f);
    EXPECT_FLOAT_EQ(copy.m_fPusherPosition, 0.5f);
    EXPECT_FLOAT_EQ(copy.m_fPusherStrokeTime, 1.25f);
    std::vector<std::string> aRead, aWritten;
    copy.GetPlcInterface()->GetPointTexts(aRead);
    turn.GetPlcInterface()->GetPointTexts(aWritten);
    EXPECT_EQ(aRead, aWritten);
}

TEST(CGLTurnConveyer, TheRightTurnsClassRecordNamesTheStraightConveyorAsItsBase)
{
    // Both are made by class name as every device; the left turn's record names the turn
    // conveyor, the right turn's the straight conveyor, though both are built on the turn.
    struct
    {
        const char* pszClass;
        const char* pszBase;
        bool bTurnByName;
    } const aCases[] = {
        {"CGLLeftTurnConveyer", "CGLTurnConveyer", true},
        {"CGLRightTurnConveyer", "CGLConveyer", false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszClass);
        const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find(c.pszClass);
        ASSERT_NE(pClass, nullptr);
        EXPECT_EQ(pClass->m_nSchema, static_cast<unsigned int>(VERSIONABLE_SCHEMA | 2));
        EXPECT_STREQ(pClass->m_pBaseClass->m_lpszClassName, c.pszBase);
        std::unique_ptr<CObject> pObject(pClass->CreateObject());
        EXPECT_NE(dynamic_cast<CGLTurnConveyer*>(pObject.get()), nullptr);
        EXPECT_TRUE(IsKindOfClassName(pObject.get(), "CGLConveyer"));
        EXPECT_EQ(IsKindOfClassName(pObject.get(), "CGLTurnConveyer"), c.bTurnByName);
    }
}

TEST(CGLTurnConveyer, RightTurnStoredBeforeTheTurnRecordRebuildsItsPlcTable)
{
    // An object record of schema 1: the straight conveyor's record, then version 3 with the legs,
    // the PLC table and the pusher.
    CArchive ar;
    const std::string strName = "CGLRightTurnConveyer";
    ar << static_cast<std::uint16_t>(0xFFFF) << static_cast<std::uint16_t>(1)
       << static_cast<std::uint16_t>(strName.size());
    for (char ch : strName)
        ar << static_cast<std::uint8_t>(ch);
    CGLConveyer plain;
    plain.Serialize(ar);
    ar << static_cast<std::int32_t>(3) << 0.8f << 1.2f;
    CPLCDeviceInterface table;
    table.AddPLCPoint(1000013, 1, "PUSH", "D5", 0);
    table.Serialize(ar);
    ar << 0.5f << 0.9f;

    CArchive in(ar.GetBuffer());
    std::unique_ptr<CObject> pObject(in.ReadObject(RUNTIME_CLASS(CGLRightTurnConveyer)));
    auto* pTurn = dynamic_cast<CGLRightTurnConveyer*>(pObject.get());
    ASSERT_NE(pTurn, nullptr);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_FLOAT_EQ(pTurn->GetEndLength(), 0.8f);
    EXPECT_FLOAT_EQ(pTurn->GetStartLength(), 1.2f);
    EXPECT_FLOAT_EQ(pTurn->m_fPusherPosition, 0.5f);
    EXPECT_FLOAT_EQ(pTurn->m_fPusherStrokeTime, 0.9f);
    EXPECT_EQ(pTurn->GetPlcInterface()->GetPLCValue(1000013), 0u);

    // Written back in the current form: the turn record, then version 4 alone.
    const std::vector<std::uint8_t> aNow = StoreRecord(*pTurn);
    CGLRightTurnConveyer again;
    EXPECT_EQ(LoadRecord(again, aNow), 0u);
    EXPECT_FLOAT_EQ(again.GetStartLength(), 1.2f);
    EXPECT_EQ(aNow[aNow.size() - 4], 4);
}

TEST(CGLTurnConveyer, TurningPointRotationIsKeptOneHigherInTheProfile)
{
    CCurveTestProfile profile;
    {
        CGLTurnConveyer fresh;
        std::filesystem::remove(profile.m_strPath);
        // Asked to read with no file there: the file is made and gets every value, in order.
        fresh.ExchangeProfileDefaults(0);
        const auto lines = profile.Section("RightTurnConveyer");
        std::vector<std::string> keys;
        for (const std::string& line : lines)
            keys.push_back(line.substr(0, line.find('=')));
        EXPECT_EQ(keys, (std::vector<std::string>{"Speed", "Length_1", "Length_2", "Height",
                                                  "Width", "TurningPointRotation", "Color_1_Red",
                                                  "Color_1_Green", "Color_1_Blue", "Color_2_Red",
                                                  "Color_2_Green", "Color_2_Blue", "Form_1",
                                                  "Form_2", "Form_3", "Arrow", "Legs"}));
        ASSERT_GE(lines.size(), 7u);
        EXPECT_EQ(lines[0], "Speed=48.000000");
        EXPECT_EQ(lines[1], "Length_1=1.000000");
        EXPECT_EQ(lines[5], "TurningPointRotation=1");
        EXPECT_EQ(lines[6], "Color_1_Red=204");
    }
    struct
    {
        const char* pszValue;
        int nExpected;
    } const aCases[] = {{"3", 2}, {"2.7", 1}, {"-1", 0}};
    for (const auto& c : aCases)
    {
        profile.Write(std::string("[RightTurnConveyer]\nTurningPointRotation=") + c.pszValue +
                      "\n");
        CGLLeftTurnConveyer turn; // the left turn keeps the same section
        EXPECT_EQ(turn.GetStopPointParam(), c.nExpected) << c.pszValue;
    }
    const auto lines = profile.Section("RightTurnConveyer");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "TurningPointRotation=1"), lines.end());
}

TEST(CGLTurnConveyer, LegsReadFromTheProfileLeaveTheLengthAsItWas)
{
    CCurveTestProfile profile;
    profile.Write("[RightTurnConveyer]\nSpeed=30\nLength_1=2.000000\nLength_2=1.000000\n");
    CGLTurnConveyer turn;
    EXPECT_FLOAT_EQ(turn.GetStartLength(), 2.0f);
    EXPECT_FLOAT_EQ(turn.GetEndLength(), 1.0f);
    EXPECT_FLOAT_EQ(turn.GetConveyerSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(turn.GetLength(), 1.5f);
}

TEST(CGLTurnConveyer, ReportedLoadPlacesFollowTheLegOfTheLoadsCentreInDoublePrecision)
{
    // Far from the origin, where a float would round the answer by some micrometres.
    CGLRightTurnConveyer turn;
    turn.SetLocalX(100.1f);
    const double X0 = 100.1f, T = 1.0, W = 0.4f, H = 0.7f, kLift = 0.013333334;
    CTestLoad load("A", 0.4f);
    const double l = load.GetLength();
    turn.m_WorkList = {&load};
    struct
    {
        float fX;   // the load's transport coordinate
        int nWhich; // 0 centre, 1 front (X + l), 2 rear (X - l)
    } const aCases[] = {{0.3f, 0}, {0.3f, 1}, {0.9f, 1}, {1.2f, 2}, {1.2f, 0}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.fX << " " << c.nWhich);
        load.SetLocalX(c.fX);
        const double X = c.fX;
        const double s = c.nWhich == 0 ? X : c.nWhich == 1 ? X + l : X - l;
        // The leg is chosen by the centre X, not by s: a front past the corner stays on x.
        const double dWantX = X <= T ? X0 + (s - T) : X0;
        const double dWantY = X <= T ? W / 2 : W / 2 + (s - T);
        double x = 0.0, h = 0.0, y = 0.0;
        if (c.nWhich == 0)
            turn.GetPositionAsDouble(&load, &x, &h, &y);
        else if (c.nWhich == 1)
            turn.GetInletPointFor(&load, &x, &h, &y);
        else
            turn.GetOutletPointFor(&load, &x, &h, &y);
        EXPECT_NEAR(x, dWantX, 1e-9);
        EXPECT_NEAR(h, H + kLift, 1e-9);
        EXPECT_NEAR(y, dWantY, 1e-9);
    }
    turn.m_WorkList.clear();
}

// The page's list: the legs' lengths under "Dimention", the turning point's rotation right after
// InputRotation and the hold at the turn point as "DelayTime"; none of the straight conveyor's
// belt settings. The named list offers the legs and no Length or third colour.
TEST(CGLTurnConveyer, PropertyListsShowTheLegsTheTurnPointAndTheDelay)
{
    CGLTurnConveyer turn;
    CPropertyList list;
    turn.GetStandardProperties(list);
    const std::vector<std::string> names = PropertyNames(list);
    for (const char* psz : {"ElevationAngle", "Color3", "CutLength", "FullCountCheck", "BeltType",
                            "IOMarkVisible", "BarCode"})
        EXPECT_EQ(list.Find(psz), -1) << psz;
    const int nDim = list.Find("Dimention");
    ASSERT_GE(nDim, 0);
    ASSERT_NE(GetChildProperties(list.GetAt(nDim)), nullptr);
    EXPECT_EQ(PropertyNames(*GetChildProperties(list.GetAt(nDim))),
              (std::vector<std::string>{"Length", "Length_2", "Height", "Width"}));
    const int nInput = list.Find("InputRotation");
    ASSERT_GE(nInput, 0);
    EXPECT_EQ(list.Find("TurningPointRotation"), nInput + 1);
    const int nDelay = list.Find("DelayTime");
    ASSERT_GE(nDelay, 0);
    ASSERT_NE(GetChildProperties(list.GetAt(nDelay)), nullptr);
    EXPECT_EQ(PropertyNames(*GetChildProperties(list.GetAt(nDelay))),
              (std::vector<std::string>{"Enable", "Time"}));

    CPropertyList named;
    turn.AddClassProperties(named);
    EXPECT_EQ(named.Find("Length"), -1);
    EXPECT_EQ(named.Find("Color3R"), -1);
    for (const char* psz : {"StartLength", "EndLength", "Legs", "Arrow", "InputRotation"})
        EXPECT_GE(named.Find(psz), 0) << psz;
    EXPECT_GT(named.Find("EndLength"), named.Find("StartLength"));
}

TEST(CGLTurnConveyer, NamedSettingsKeepTheStraightConveyorsPlacesAndAppendTheLegs)
{
    CGLConveyer plain;
    CPropertyList straight;
    plain.AddClassProperties(straight);
    CGLTurnConveyer turn;
    CPropertyList named;
    turn.AddClassProperties(named);
    std::vector<std::string> expected;
    for (const std::string& str : PropertyNames(straight))
        if (str != "Length" && str.rfind("Color3", 0) != 0)
            expected.push_back(str);
    expected.push_back("StartLength");
    expected.push_back("EndLength");
    EXPECT_EQ(PropertyNames(named), expected);
}

// Saved while a load waits at the turn point for the pusher, turned by the stop rotation and past
// its delay, the model opens with the load released there: the reopened copy neither turns it
// again nor holds it for another delay, and it leaves with the pusher as the unsaved one does.
TEST(CGLTurnConveyer, SavedWhileALoadWaitsAtTheTurnPointItRunsOnAsTheUnsavedOne)
{
    for (const int bDelay : {0, 1})
    {
        SCOPED_TRACE(bDelay);
        CConveyerModel model;
        CGLTurnConveyer* pTurn = AddDrivenTurn(model);
        pTurn->m_fStopRotationAngle = 90.0f;
        pTurn->SetStopHoldEnabled(bDelay);
        CConveyerModel::Link(pTurn, model.Add(new CTestSink));
        CTestLoad* pLoad = model.AddLoad("A", 0.2f);
        ASSERT_TRUE(pTurn->AddBox(pLoad));
        pLoad->SetLocalX(0.7f);
        model.Step(8 + 20 * bDelay + 5); // waiting at the turn point, the hold time over
        ASSERT_NEAR(pLoad->GetLocalX(), 1.0f, kTurnTol);
        ASSERT_FLOAT_EQ(pLoad->GetLocalRotationZ(), 90.0f);

        CQoremuDoc again;
        std::string strError;
        ASSERT_TRUE(model.ReadBackRunning(again, strError)) << strError;
        again.StartSimulation();
        auto* pBack = dynamic_cast<CGLTurnConveyer*>(again.FindElementByName("TURN"));
        ASSERT_NE(pBack, nullptr);
        pBack->m_nControlWord |= CONVEYER_STATE_SIGNAL_DRIVEN;
        for (int nPoint : {1000006, 1000002})
            ASSERT_EQ(pBack->ReadPLCPoint(nPoint, 1), 1) << nPoint;
        CGLElement* pBackLoad = again.FindElementByName("A");
        ASSERT_NE(pBackLoad, nullptr);
        for (int i = 0; i < 30; ++i)
        {
            SCOPED_TRACE(i);
            if (i == 20) // the pusher goes out in both
            {
                for (CGLTurnConveyer* p : {pTurn, pBack})
                    ASSERT_EQ(p->ReadPLCPoint(1000013, 1), 1);
            }
            model.m_doc.SimulationStep();
            again.SimulationStep();
            ASSERT_NEAR(pBackLoad->GetLocalX(), pLoad->GetLocalX(), kTurnTol);
            ASSERT_FLOAT_EQ(pBackLoad->GetLocalRotationZ(), 90.0f);
        }
        EXPECT_NEAR(pLoad->GetLocalX(), 1.3f, kTurnTol); // carried across by the pusher
        again.CloseDocument();
    }
}
