#include "ConveyerTestKit.h"
#include "data/PLCDeviceInterface.h"
#include "geometry/Vect3f.h"
#include "platform/Messages.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

TEST(CGLConveyerSignals, PushOutDrivesThePusherToItsFrontLimit)
{
    CConveyerModel model(0.05);
    CGLConveyer* pConv = model.AddConveyer("C");
    pConv->SetStateWord(CONVEYER_STATE_SIGNAL_DRIVEN);
    EXPECT_EQ(pConv->ReadPLCPoint(1000013, 1), 1); // push-out at its active level
    model.Step(1);
    EXPECT_EQ(pConv->GetPLCSignalBit(1000014), 0); // not yet at the front end
    EXPECT_EQ(pConv->GetPLCSignalBit(1000015), 0); // left the return end
    model.Step(9);                                 // 0.5 s in all: a full stroke
    EXPECT_FLOAT_EQ(pConv->m_fPusherStroke, 1.0f);
    EXPECT_EQ(pConv->GetPLCSignalBit(1000014), 1);
    // Taking push-out away (any other level) retracts it again.
    EXPECT_EQ(pConv->ReadPLCPoint(1000013, 0), 0);
    model.Step(10);
    EXPECT_FLOAT_EQ(pConv->m_fPusherStroke, 0.0f);
    EXPECT_EQ(pConv->GetPLCSignalBit(1000015), 1);
    EXPECT_EQ(pConv->GetPLCSignalBit(1000014), 0);
}

TEST(CGLConveyerSignals, ActiveLowPointsAndWrongDirectionsAnswerAsTheyShould)
{
    CConveyerModel model(0.05);
    CGLConveyer* pConv = model.AddConveyer("C");
    pConv->SetStateWord(CONVEYER_STATE_SIGNAL_DRIVEN);
    pConv->SetPlcPoint(1000018, "lower limit", "", 0); // active low
    model.Step(1); // the pusher is down: the lower limit is reached
    EXPECT_EQ(pConv->GetPLCSignalBit(1000018), 0);
    pConv->SetPlcPoint(1000016, "up", "", 0);      // an active-low output
    EXPECT_EQ(pConv->ReadPLCPoint(1000016, 0), 0); // level 0 switches it on
    EXPECT_NE(pConv->GetStateWord() & CONVEYER_STATE_PUSHER_UP, 0u);
    model.Step(20);
    EXPECT_EQ(pConv->GetPLCSignalBit(1000018), 1); // left the lower limit
    EXPECT_EQ(pConv->GetPLCSignalBit(1000019), 1); // reached the upper one
    struct
    {
        int nId;
        bool bWrite;
    } const aWrong[] = {{1000014, true},  {1000019, true}, {1000006, false},
                        {1000013, false}, {4242, true},    {4242, false}};
    for (const auto& c : aWrong)
    {
        SCOPED_TRACE(c.nId);
        EXPECT_EQ(c.bWrite ? pConv->ReadPLCPoint(c.nId, 1) : pConv->GetPLCSignalBit(c.nId), -1);
    }
}

TEST(CGLConveyerSignals, SignalDrivenConveyorMovesOnlyWithMotorAndStart)
{
    CConveyerModel model(0.05);
    CGLConveyer* pConv = model.AddConveyer("C");
    CTestLoad* pA = model.AddLoad("A");
    pConv->AddBox(pA);
    pA->SetLocalX(1.0f);
    pConv->SetStateWord(CONVEYER_STATE_SIGNAL_DRIVEN);
    model.Step(5);
    // Without the drive the head load stays beyond its own length plus margin from the entry.
    EXPECT_FLOAT_EQ(pA->GetLocalX(), 1.0f);
    pConv->ReadPLCPoint(1000006, 1);
    pConv->ReadPLCPoint(1000002, 1);
    model.Step(5);
    EXPECT_NEAR(pA->GetLocalX(), 1.2f, 1e-4);
}

TEST(CGLConveyerSignals, SideOutputAnswersItsCentreForLinksAndTheSidePointAsOutput)
{
    CGLConveyer conv;
    conv.SetPosition(10.0f, 0.0f, 5.0f);
    struct
    {
        int nForm;
        float fLinkY, fOutY, fOutX;
    } const aCases[] = {
        {0, 5.0f, 5.0f, 11.0f},
        {1, 5.0f, 5.0f + 0.4f * 0.53333336f, 11.0f - 0.4f * 0.53333336f},
        {2, 5.0f, 5.0f - 0.4f * 0.53333336f, 11.0f - 0.4f * 0.53333336f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nForm);
        conv.m_nOutputForm = c.nForm;
        float x = 0, z = 0, y = 0;
        ASSERT_TRUE(conv.GetPosition(0, &x, &z, &y));
        EXPECT_NEAR(x, 11.0f, 1e-5);
        EXPECT_NEAR(y, c.fLinkY, 1e-5);
        EXPECT_NEAR(z, 0.7f, 1e-5);
        // The placed point that neighbours ask for is that same exit point.
        EXPECT_NEAR(conv.GetPlacedPositionX(), 11.0f, 1e-5);
        EXPECT_NEAR(conv.GetPlacedPositionY(), c.fLinkY, 1e-5);
        EXPECT_NEAR(conv.GetPlacedPositionZ(), 0.7f, 1e-5);
        ASSERT_TRUE(conv.GetOutletEnd(0, &x, &z, &y));
        EXPECT_NEAR(x, c.fOutX, 1e-5);
        EXPECT_NEAR(y, c.fOutY, 1e-5);
        EXPECT_FALSE(conv.GetPosition(1, &x, &z, &y));
    }
}

// A side entry (input forms 1 and 2) takes loads in one end-offset from the entry end, to
// either side: links still meet the entry end's centre, the input point is the side point, and
// the turn points lie on the centre line where the side path turns onto the conveyor. A straight
// exit answers the input turn point for its turn point.
TEST(CGLConveyerSignals, SideInputAnswersItsCentreForLinksAndTheTurnPointsStandAtTheTurns)
{
    CGLConveyer conv;
    conv.SetPosition(10.0f, 0.0f, 5.0f);
    const float b = conv.GetWidth() * 0.53333336f;
    ASSERT_FLOAT_EQ(conv.GetLength(), 2.0f);
    ASSERT_FLOAT_EQ(conv.GetHeight(), 0.7f);
    struct
    {
        int nInputForm, nOutputForm;
        float afInput[3], afInputTurn[3], afOutputTurn[3]; // X, height, Y
    } const aCases[] = {
        {0, 0, {9.0f, 0.7f, 5.0f}, {10.0f, 0.0f, 5.0f}, {10.0f, 0.0f, 5.0f}},
        {1, 1, {9.0f + b, 0.7f, 5.0f - b}, {9.0f + b, 0.7f, 5.0f}, {11.0f - b, 0.7f, 5.0f}},
        {2, 2, {9.0f + b, 0.7f, 5.0f + b}, {9.0f + b, 0.7f, 5.0f}, {11.0f - b, 0.7f, 5.0f}},
        {1, 0, {9.0f + b, 0.7f, 5.0f - b}, {9.0f + b, 0.7f, 5.0f}, {9.0f + b, 0.7f, 5.0f}},
    };
    auto expectAt = [](const float* af, float x, float z, float y)
    {
        EXPECT_NEAR(x, af[0], 1e-5);
        EXPECT_NEAR(z, af[1], 1e-5);
        EXPECT_NEAR(y, af[2], 1e-5);
    };
    const float afEntry[3] = {9.0f, 0.7f, 5.0f};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nInputForm << "/" << c.nOutputForm);
        conv.m_nInputForm = c.nInputForm;
        conv.m_nOutputForm = c.nOutputForm;
        float x = 0, z = 0, y = 0;
        ASSERT_TRUE(conv.GetEndPosition(0, &x, &z, &y));
        expectAt(afEntry, x, z, y);
        ASSERT_TRUE(conv.GetInletEnd(0, &x, &z, &y));
        expectAt(c.afInput, x, z, y);
        conv.GetInputTurnPoint(x, z, y);
        expectAt(c.afInputTurn, x, z, y);
        conv.GetOutputTurnPoint(x, z, y);
        expectAt(c.afOutputTurn, x, z, y);
        x = 77.0f;
        EXPECT_FALSE(conv.GetEndPosition(1, &x, &z, &y));
        EXPECT_FALSE(conv.GetInletEnd(1, &x, &z, &y));
        EXPECT_EQ(x, 77.0f) << "a refused kind writes nothing";
    }
}

TEST(CGLConveyerSignals, EndFramesAreAnsweredForTheMainEndsOnly)
{
    CConveyerModel model(0.05);
    CGLConveyer* pConv = model.AddConveyer("C");
    pConv->SetInputElevationAngle(4.0f);
    pConv->SetOutputElevationAngle(-4.0f);
    const float L = pConv->GetLength(), H = pConv->GetHeight();
    struct
    {
        bool bExit;
        float fAlong, fHeading, fElevation;
    } const aEnds[] = {{true, L / 2.0f, 0.0f, -4.0f}, {false, -L / 2.0f, 180.0f, 4.0f}};
    for (const auto& c : aEnds)
    {
        SCOPED_TRACE(c.bExit);
        auto frame = [&](int nKind, float* pX, float* pZ, float* pY, float* pTurn)
        {
            return c.bExit ? pConv->GetOutletGeometryOfKind(nKind, pX, pZ, pY, pTurn)
                           : pConv->GetInletGeometryOfKind(nKind, pX, pZ, pY, pTurn);
        };
        float x = 9, z = 9, y = 9, afTurn[4] = {5, 5, 5, 5};
        ASSERT_EQ(frame(0, &x, &z, &y, afTurn), 1);
        EXPECT_FLOAT_EQ(x, c.fAlong);
        EXPECT_FLOAT_EQ(z, H);
        EXPECT_FLOAT_EQ(y, 0.0f);
        EXPECT_EQ(afTurn[0], 0.0f); // about the along axis, the vertical axis, the across axis
        EXPECT_EQ(afTurn[1], 0.0f);
        EXPECT_EQ(afTurn[2], c.fHeading);
        EXPECT_EQ(afTurn[3], c.fElevation);
        // Another kind is refused, its order still set to 0 and nothing else written.
        float afOther[4] = {5, 5, 5, 5};
        x = 9;
        EXPECT_EQ(frame(1, &x, &z, &y, afOther), 0);
        EXPECT_EQ(afOther[0], 0.0f);
        EXPECT_EQ(afOther[3], 5.0f);
        EXPECT_EQ(x, 9.0f);
    }
}

// A carried load's reported place and its points one length ahead and behind are worked out and
// handed on in double precision: far from the origin a float would move them by a tenth of a
// millimetre.
TEST(CGLConveyerSignals, ReportedLoadPointsKeepDoublePrecisionFarFromTheOrigin)
{
    const float X = 1234.567f, Hgt = 3.25f, Y = -2345.678f;
    CGLConveyer conv;
    conv.SetPosition(X, Hgt, Y);
    conv.SetRotationZ(30.0f);
    CTestLoad load("A");
    load.m_fLength = 0.25f;
    load.SetLocalX(conv.GetLength() / 3.0f);
    load.SetPosition(load.GetLocalX(), 0.0f, 0.05f);
    conv.m_WorkList.push_back(&load);
    const double a = 30.0 * std::numbers::pi / 180.0, l = load.GetLength();
    const double along = static_cast<double>(load.GetLocalX()) - conv.GetLength() / 2.0;
    const double up = static_cast<double>(conv.GetHeight()) + 0.013333334;
    // Turned about the height axis: along runs to (cos a, -sin a) in (X, Y).
    auto expectAt = [&](double dAlong, double dAcross, double x, double h, double y)
    {
        EXPECT_NEAR(x, X + dAlong * std::cos(a) + dAcross * std::sin(a), 1e-9);
        EXPECT_NEAR(h, Hgt + up, 1e-9);
        EXPECT_NEAR(y, Y - dAlong * std::sin(a) + dAcross * std::cos(a), 1e-9);
    };
    struct
    {
        int nForm;
        double dAheadAlong, dAheadAcross;
    } const aForms[] = {{0, l, 0.0}, {1, 0.0, l}, {2, 0.0, -l}};
    for (const auto& c : aForms)
    {
        SCOPED_TRACE(c.nForm);
        conv.m_nOutputForm = c.nForm;
        double x = 0, h = 0, y = 0;
        conv.GetPositionAsDouble(&load, &x, &h, &y);
        expectAt(along, 0.05, x, h, y);
        conv.GetInletPointFor(&load, &x, &h, &y);
        expectAt(along + c.dAheadAlong, 0.05 + c.dAheadAcross, x, h, y);
        conv.GetOutletPointFor(&load, &x, &h, &y);
        expectAt(along - c.dAheadAlong, 0.05 - c.dAheadAcross, x, h, y);
    }
    conv.m_WorkList.clear();
}

TEST(CGLConveyerSignals, CarriedLoadsAreFoundAndConvertedOnTheCarryingSurface)
{
    CGLConveyer conv;
    conv.SetPosition(10.0f, 0.0f, 5.0f);
    conv.SetRotationZ(90.0f);
    CTestLoad load("L"), stranger("S");
    conv.m_WorkList.push_back(&load);
    load.m_pParentDevice = &conv;
    load.SetPlacedDevice(0);
    load.SetPosition(0.25f, 0.0f, 0.0f);
    int nIndex = 7;
    EXPECT_EQ(conv.FindChildIndex(&load, &nIndex), 1);
    EXPECT_EQ(nIndex, 0);
    EXPECT_EQ(conv.FindChildIndex(&stranger, &nIndex), 0);
    EXPECT_EQ(nIndex, -1);

    // The conveyor's own frame: along its heading (turned to -Y).
    CVect3f p(1.0, 0.0, 0.0);
    EXPECT_EQ(conv.LocalToWorldFrom(p, nullptr), 1);
    EXPECT_NEAR(p.x, 10.0, 1e-5);
    EXPECT_NEAR(p.z, 4.0, 1e-5);
    // A carried load's point: measured from the entry end, on top of the carrying surface.
    float x = 0, z = 0, y = 0;
    load.GetPlacedPosition(&x, &z, &y);
    EXPECT_NEAR(x, 10.0f, 1e-5);
    EXPECT_NEAR(z, conv.GetHeight() + 0.013333333f, 1e-5);
    EXPECT_NEAR(y, 5.0f + conv.GetLength() / 2.0f - 0.25f, 1e-5);
    CVect3f q(0.0, 0.0, 0.0);
    EXPECT_EQ(conv.LocalToWorldFrom(q, &stranger), 0); // not carried: not converted
    EXPECT_EQ(q.x, 0.0);
}

TEST(CGLConveyerSignals, PassingTimerRowsAreAnsweredForTheBranchRules)
{
    CGLConveyer conv; // the timer has not run: 0 s elapsed
    const std::string strTimer = LoadResourceString(850);
    struct
    {
        std::vector<std::string> row;
        bool bHolds;
    } const aCases[] = {
        {{"0", "", strTimer, " <", "1"}, true},
        {{"0", "", strTimer, ">", "1"}, false},
        {{"0", "", strTimer, "==", "0"}, true},
        {{"0", "", strTimer, "<=", "-1"}, false},
        {{"0", "", strTimer, "=>", "0"}, false},      // not an operator
        {{"0", "DEVICE", strTimer, "<", "1"}, false}, // a device row
        {{"0", "", "OTHER", "<", "1"}, false},        // another category
        {{"0", ""}, false},                           // a short row
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.row.size() > 3 ? c.row[3] : "short");
        EXPECT_EQ(conv.MatchesLoadRule(nullptr, c.row, 0), c.bHolds);
    }
}

TEST(CGLConveyerSignals, ConnectWithConveyorJoinsTwoEndsWithANewStraightConveyor)
{
    // B level with A, B raised by 0.4, and B moved 3 to either side: the joining conveyor runs
    // from A's exit end (x 1, height 0.7) to B's entry end (x 4, y as B), rising with it, as high
    // as A and as fast; turned to either side, its ends still meet the two ends.
    struct
    {
        float fRaise, fSide;
    } const aCases[] = {{0.0f, 0.0f}, {0.4f, 0.0f}, {0.0f, 3.0f}, {0.4f, -3.0f}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.fRaise << ", " << c.fSide);
        CConveyerModel model(0.05);
        CGLConveyer* pA = model.AddConveyer("A");
        CGLConveyer* pB = model.AddConveyer("B");
        pB->SetPositionX(5.0f);
        pB->SetPositionZ(c.fRaise);
        pB->SetPositionY(c.fSide);
        pA->SetConveyerSpeed(0.6f);
        pA->SetWidth(0.55f);
        const std::size_t nBefore = model.m_doc.GetElementCount();
        auto* pJoin = dynamic_cast<CGLConveyer*>(pA->ConnectWithConveyor(pB, 0, 0));
        ASSERT_NE(pJoin, nullptr);
        EXPECT_EQ(model.m_doc.GetElementCount(), nBefore + 1);
        EXPECT_EQ(pJoin->GetName().rfind("STRAIGHT_CONVEYER_", 0), 0u);
        EXPECT_EQ(pA->GetNextDevice(), pJoin);
        EXPECT_EQ(pJoin->GetPreviousDevice(), pA);
        EXPECT_EQ(pJoin->GetNextDevice(), pB);
        EXPECT_EQ(pB->GetPreviousDevice(), pJoin);
        const double dRise = c.fRaise;
        const double dDistance = std::sqrt(9.0 + c.fSide * c.fSide + dRise * dRise);
        const double dAngle = std::asin(dRise / dDistance) * 180.0 / M_PI;
        EXPECT_NEAR(pJoin->GetLength(), dDistance, 1e-5);
        EXPECT_NEAR(pJoin->GetRotationY(), dAngle, 1e-3);
        EXPECT_NEAR(pJoin->GetHeight(), pA->GetHeight(), 1e-5);
        EXPECT_NEAR(pJoin->GetWidth(), 0.55f, 1e-6);
        EXPECT_NEAR(pJoin->GetConveyerSpeed(), 0.6f, 1e-6);
        EXPECT_NEAR(pJoin->GetInputElevationAngle(), dAngle, 1e-3);
        EXPECT_NEAR(pJoin->GetOutputElevationAngle(), -dAngle, 1e-3);
        float x = 0, z = 0, y = 0;
        ASSERT_TRUE(pJoin->GetInletEnd(0, &x, &z, &y));
        EXPECT_NEAR(x, 1.0f, 1e-4);
        EXPECT_NEAR(z, 0.7f, 1e-4);
        EXPECT_NEAR(y, 0.0f, 1e-4);
        ASSERT_TRUE(pJoin->GetOutletEnd(0, &x, &z, &y));
        EXPECT_NEAR(x, 4.0f, 1e-4);
        EXPECT_NEAR(z, 0.7f + c.fRaise, 1e-4);
        EXPECT_NEAR(y, c.fSide, 1e-4);

        // The join is one undo step: undone, the conveyor is gone and neither end points at it.
        ASSERT_TRUE(model.m_doc.CanUndo());
        model.m_doc.Undo();
        EXPECT_EQ(model.m_doc.GetElementCount(), nBefore);
        EXPECT_EQ(pA->GetNextDevice(), nullptr);
        EXPECT_EQ(pB->GetPreviousDevice(), nullptr);
        EXPECT_FALSE(model.m_doc.CanUndo());
    }
}
