#include "devices/loads/Box.h"
#include "devices/vehicles/GLLinearTrack.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "kernel/Message.h"
#include "tests/devices/conveyors/TopViewKit.h"
#include "tests/support/GlContext.h"

#include <gtest/gtest.h>

namespace
{
// A shuttle with the default sizes, its rails yellow, its carriage green and its platforms red.
class LinearTrackDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
        m_Track.SetColor1(1.0f, 1.0f, 0.0f);
        m_Track.SetColor2(0.0f, 1.0f, 0.0f);
        m_Track.SetColor3(1.0f, 0.0f, 0.0f);
    }
    CGLLinearTrack m_Track;
};
} // namespace

// From above (screen y is -z): the rails run from RailPosition - RailLength to RailPosition,
// RailWidth apart; the carriage's plate and uprights stand around the carriage position and the
// platform's end and fork bars, a little wider than the carriage, lie between the uprights.
TEST_F(LinearTrackDraw, RailsCarriageAndPlatformStandWhereTheirSizesPutThem)
{
    m_Track.SetRailLength(3.0f); // z -2 .. 1
    const CTopView view(2.5);
    view.Render(m_Track);
    for (const double x : {-0.45, 0.45})
    {
        EXPECT_EQ(view.At(x, 1.9), 'Y') << "rail near its start, x " << x;
        EXPECT_EQ(view.At(x, -0.9), 'Y') << "rail near its end, x " << x;
        EXPECT_EQ(view.At(x, 2.1), 'K') << "before the rail's start";
        EXPECT_EQ(view.At(x, -1.1), 'K') << "beyond RailPosition";
    }
    EXPECT_EQ(view.At(0.0, 1.9), 'K') << "between the rails";
    EXPECT_EQ(view.At(-0.55, 1.9), 'K') << "outside the rail bars";

    // Carriage at 0: plate z -0.75 .. 0.45, platform z -0.3 .. 0.3.
    EXPECT_EQ(view.At(0.0, 0.6), 'G') << "rear upright";
    EXPECT_EQ(view.At(0.0, 0.0), 'G') << "the plate between the platform's bars";
    EXPECT_EQ(view.At(0.0, -0.4), 'G') << "front upright";
    EXPECT_EQ(view.At(0.0, 0.8), 'K') << "behind the plate";
    EXPECT_EQ(view.At(0.0, -0.5), 'K') << "ahead of the plate";
    for (const double y : {0.27, -0.27})
    {
        EXPECT_EQ(view.At(0.0, y), 'R') << "the platform's bars at " << y;
        EXPECT_EQ(view.At(0.58, y), 'R') << "wider than the carriage";
        EXPECT_EQ(view.At(0.7, y), 'K');
    }

    // The carriage moved along the rail takes its platform along.
    m_Track.SetCarriagePosition(-1.0f);
    view.Render(m_Track);
    EXPECT_EQ(view.At(0.58, 1.27), 'R');
    EXPECT_EQ(view.At(0.58, 0.27), 'K');
}

// From the side (screen y is the height): the second platform stands a cell higher, and only in
// double mode.
TEST_F(LinearTrackDraw, TheSecondPlatformIsDrawnACellHigherInDoubleModeOnly)
{
    const CTopView view(2.5);
    for (const int bDouble : {0, 1})
    {
        SCOPED_TRACE(bDouble);
        m_Track.SetDoubleMode(bDouble);
        view.RenderSide(m_Track);
        // Platform 1 from 0.15 up by a third of the 0.5 m cell; platform 2 a cell higher.
        EXPECT_EQ(view.At(0.58, 0.25), 'R');
        EXPECT_EQ(view.At(0.58, 0.45), 'K');
        EXPECT_EQ(view.At(0.58, 0.75), bDouble ? 'R' : 'K');
        EXPECT_EQ(view.At(0.58, 0.9), 'K');
    }
}

// A fork reaching for a load of bank 1 goes out toward -x and is drawn where it has got to.
TEST_F(LinearTrackDraw, TheForkIsDrawnWhereItHasGotTo)
{
    CGLLinearTrackSystem system;
    CGLElement pallet;
    pallet.m_strName = "P";
    pallet.SetBank(1);
    pallet.SetBay(2);
    pallet.SetLevel(1);
    ASSERT_TRUE(system.StoreInRack(&pallet));
    m_Track.SetParentLink(&system);
    auto* pJob = new CMessage;
    pJob->SetCommand("SHIPPING_FROM_RACK");
    pJob->SetIntParam("m_nMessageType", 3);
    pJob->SetIntParam("m_nLevel", 1);
    pJob->SetStringParam("m_strInOutElementName", "POINT");
    pJob->SetStringParam("m_strDestinationElementName", "P");
    pJob->SetFloatParam("m_fZDestination", 0.0f);
    m_Track.ReceiveTransportInstruction(pJob);

    const CTopView view(2.5);
    view.Render(m_Track);
    EXPECT_EQ(view.At(-1.2, 0.26), 'K') << "the fork at home";
    const CGLLinearTrack::SPlatform& p = m_Track.GetPlatform(0);
    for (int i = 0; i < 200 && p.fForkPosition > -0.9f; ++i)
        m_Track.TransferStep(0.01f, 0, nullptr);
    ASSERT_LE(p.fForkPosition, -0.9f);
    view.Render(m_Track);
    EXPECT_EQ(view.At(-1.2, 0.26), 'R') << "fork bar out toward the bank";
    EXPECT_EQ(view.At(-1.2, -0.26), 'R');
    EXPECT_EQ(view.At(1.2, 0.26), 'K');

    m_Track.ResetForRun();
    m_Track.SetParentLink(nullptr);
    system.ClearRacks(1);
    pallet.SetParentLink(nullptr);
}

// A load fetched from its cell is drawn on the platform a quarter turn round, its own length along
// the rail, and standing on the platform: a 1.0 x 0.3 box, 0.3 high, over z -0.5 .. 0.5 and up to
// 0.15 + 0.3 (rail level -0.1, rail 0.2, plate 0.05).
TEST_F(LinearTrackDraw, AFetchedLoadLiesAQuarterTurnRoundOnThePlatform)
{
    CGLLinearTrackSystem system;
    CGLBox box;
    box.m_strName = "B";
    box.SetSize(1.0f, 0.3f, 0.3f);
    box.SetColor1(0.0f, 0.0f, 1.0f);
    box.SetBank(1);
    box.SetBay(2);
    box.SetLevel(1);
    ASSERT_TRUE(system.StoreInRack(&box));
    m_Track.SetParentLink(&system);
    auto* pJob = new CMessage;
    pJob->SetCommand("SHIPPING_FROM_RACK");
    pJob->SetIntParam("m_nMessageType", 3);
    pJob->SetIntParam("m_nLevel", 1);
    pJob->SetStringParam("m_strInOutElementName", "POINT");
    pJob->SetStringParam("m_strDestinationElementName", "B");
    pJob->SetFloatParam("m_fZDestination", 0.0f);
    m_Track.ReceiveTransportInstruction(pJob);
    const CGLLinearTrack::SPlatform& p = m_Track.GetPlatform(0);
    for (int i = 0; i < 500 && p.nState != CGLLinearTrack::PLATFORM_TO_DELIVERY; ++i)
        m_Track.TransferStep(0.01f, 0, nullptr);
    ASSERT_EQ(p.nState, CGLLinearTrack::PLATFORM_TO_DELIVERY);
    ASSERT_EQ(m_Track.GetCarriedLoad(0), &box);

    const CTopView view(2.5);
    view.Render(m_Track);
    EXPECT_EQ(view.At(0.0, 0.45), 'B') << "along the rail";
    EXPECT_EQ(view.At(0.0, -0.45), 'B');
    EXPECT_EQ(view.At(0.1, 0.0), 'B');
    EXPECT_NE(view.At(0.3, 0.0), 'B') << "only 0.3 wide across it";
    view.RenderSide(m_Track);
    EXPECT_EQ(view.At(0.0, 0.4), 'B');
    EXPECT_EQ(view.At(0.0, 0.5), 'K');

    m_Track.OnElementDeleted(&box);
    m_Track.SetParentLink(nullptr);
    box.SetParentLink(nullptr);
}
