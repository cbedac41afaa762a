#include "CarTestKit.h"
#include "devices/conveyors/GLInputSection.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/vehicles/GLAGVcontroller.h"
#include "devices/vehicles/GLCarTrackCurve.h"
#include "devices/vehicles/GLDecisionPointCarTrack.h"
#include "elements/ElementProperty.h"
#include "tests/devices/conveyors/TopViewKit.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace
{
class CarTrackDraw : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize)); }
    static void PaintTrack(CGLCarTrackBase& track)
    {
        track.SetColor1(1.0f, 1.0f, 0.0f);
        track.SetArrowShown(0);
        track.m_fWidth = 0.4f;
    }
    static void PaintRed(CGLElement& element)
    {
        element.SetColor1(1.0f, 0.0f, 0.0f);
        element.SetColor2(1.0f, 0.0f, 0.0f);
        element.SetColor3(1.0f, 0.0f, 0.0f);
    }
    static CGLCar* PutCar(CGLCarTrackBase& track, float x, int nForm)
    {
        auto* pCar = new CGLCar;
        for (auto set : {&CGLElement::SetColor1, &CGLElement::SetColor2, &CGLElement::SetColor3})
            (pCar->*set)(0.0f, 0.0f, 1.0f);
        pCar->SetArmRed(0.0f);
        pCar->SetArmGreen(0.0f);
        pCar->SetArmBlue(1.0f);
        pCar->m_fWidth = 1.0f;
        pCar->SetForm(nForm);
        pCar->SetParentLink(&track);
        pCar->SetLocalX(x);
        track.GetWorkList().push_back(pCar);
        return pCar;
    }
    static void Clear(CGLCarTrackBase& track)
    {
        for (CGLElement* p : track.GetWorkList())
        {
            p->m_pHeldObject1 = nullptr;
            p->SetParentLink(nullptr);
            delete p;
        }
        track.GetWorkList().clear();
    }
};

TEST_F(CarTrackDraw, StraightTrackWithACarAndItsLoad)
{
    CGLCarTrackBase track;
    PaintTrack(track);
    track.m_fLength = 4.0f;
    const CTopView view(3.0);
    view.Render(track);
    EXPECT_EQ(view.At(2.0, 0.0), 'Y');
    EXPECT_EQ(view.At(2.0, 0.5), 'K') << "the body is its width wide";
    EXPECT_EQ(view.At(-0.3, 0.0), 'K');
    EXPECT_EQ(view.At(4.3, 0.0), 'K');

    CGLCar* pCar = PutCar(track, 2.0f, 0);
    CTestLoad load("BOX");
    load.m_bPlacedDevice = 0; // carried, not put down on its own
    pCar->m_pHeldObject1 = &load;
    view.Render(track);
    EXPECT_EQ(view.At(2.0, 0.0), 'G') << "the load rides on top";
    EXPECT_EQ(view.At(2.0, 0.4), 'B') << "the car is wider than the track";
    EXPECT_EQ(view.At(0.8, 0.0), 'Y') << "the track behind the car";
    Clear(track);
}

TEST_F(CarTrackDraw, EveryFormShowsACarAndItsLoad)
{
    for (int nForm = 0; nForm <= 4; ++nForm)
    {
        SCOPED_TRACE(nForm);
        CGLCarTrackBase track;
        PaintTrack(track);
        track.m_fLength = 4.0f;
        track.SetBodyShown(0);
        CGLCar* pCar = PutCar(track, 2.0f, nForm);
        CTestLoad load("BOX");
        load.m_bPlacedDevice = 0; // carried, not put down on its own
        pCar->m_pHeldObject1 = &load;
        const CTopView view(3.0);
        view.Render(track);
        EXPECT_GT(view.CountIn('?', 1.0, 3.0, -1.0, 1.0) + view.CountIn('B', 1.0, 3.0, -1.0, 1.0),
                  20);
        EXPECT_GT(view.CountIn('G', 1.5, 2.5, -0.5, 0.5), 0);
        EXPECT_EQ(view.CountIn('B', -3.0, 0.0, -3.0, 3.0), 0) << "nothing far from the car";
        Clear(track);
    }
}

TEST_F(CarTrackDraw, ACarOfForm2IsTheLiftTruckUnderATwoMetreMast)
{
    CGLCar car;
    car.SetForm(2);
    const std::vector<SFeedbackPrim> aPrims = CGlFeedback::Capture([&] { car.Draw(nullptr); });
    ASSERT_FALSE(aPrims.empty());
    std::array<double, 3> lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    for (const SFeedbackPrim& prim : aPrims)
        for (const SFeedbackVertex& v : prim.m_aVertices)
            for (int k = 0; k < 3; ++k)
            {
                lo[k] = std::min(lo[k], v.p[k]);
                hi[k] = std::max(hi[k], v.p[k]);
            }
    // Raised 0.05 and 1/15: the mast's head bar, 0.1 deep, sits at the mast height 2.
    EXPECT_NEAR(hi[1], 0.05 + 1.0 / 15.0 + 2.0 + 0.1, 1e-3);
    // The truck starts 1 behind the car's centre, its counterweight 0.2 further, 1.2 across.
    EXPECT_NEAR(lo[0], -1.2, 1e-3);
    EXPECT_NEAR(lo[2], -0.6, 1e-3);
    EXPECT_NEAR(hi[2], 0.6, 1e-3);
}

// Form 3's end plates narrow from the body's full width at its ends to the middle third of the
// width one eighth of the length further out, at either end.
TEST_F(CarTrackDraw, ACarOfForm3HasEndPlatesNarrowingToTheMiddleThird)
{
    CGLCar car;
    car.SetForm(3);
    car.SetColor1(0.0f, 0.0f, 1.0f);
    car.SetColor2(0.0f, 1.0f, 0.0f);
    car.m_fLength = 1.2f;
    car.m_fWidth = 1.2f;
    const CTopView view(1.0);
    view.Render(car);
    for (const double s : {-1.0, 1.0})
    {
        SCOPED_TRACE(s);
        EXPECT_EQ(view.At(s * 0.62, 0.45), 'B') << "near the body the plate is almost as wide";
        EXPECT_EQ(view.At(s * 0.62, -0.45), 'B');
        EXPECT_EQ(view.At(s * 0.73, 0.15), 'B') << "its tip spans the middle third";
        EXPECT_EQ(view.At(s * 0.73, 0.35), 'K') << "and no more";
        EXPECT_EQ(view.At(s * 0.77, 0.0), 'K') << "one eighth of the length deep";
    }
    EXPECT_EQ(view.At(0.0, 0.0), 'G') << "the platform on top";
}

TEST_F(CarTrackDraw, RightCurveBandAndACarOnTheArc)
{
    CGLRightCurveCarTrackBase curve;
    PaintTrack(curve);
    const CTopView view(2.5);
    view.Render(curve);
    // Screen y is the negative of the floor's Y; the right curve bends toward +Y.
    EXPECT_EQ(view.At(1.4142, -0.5858), 'Y');
    EXPECT_EQ(view.At(2.0, -2.0 + 0.05), 'Y');
    EXPECT_EQ(view.At(0.0, -2.0), 'K') << "the arc's centre stays free";
    EXPECT_EQ(view.At(1.0, 0.5), 'K');

    curve.SetBodyShown(0);
    PutCar(curve, 3.14159265f / 2.0f, 0);
    view.Render(curve);
    EXPECT_EQ(view.At(1.4142, -0.5858), 'B');
    EXPECT_EQ(view.At(0.3, 0.0), 'K');
    Clear(curve);
}

TEST_F(CarTrackDraw, TheCurvesArrowRunsAThirdOfTheArcFromItsStart)
{
    CGLLeftCurveCarTrackBase curve;
    PaintTrack(curve);
    curve.SetBodyShown(0);
    curve.SetArrowShown(1);
    const CTopView view(2.5);
    view.Render(curve);
    // The arc is pi long: the arrow runs from 0 to pi / 3 along X.
    EXPECT_GT(view.CountIn('R', 0.02, 0.3, -0.06, 0.06), 0);
    EXPECT_EQ(view.CountIn('R', 1.15, 1.7, -0.15, 0.15), 0);
}

// The straight track's arrow is a third of the track long and starts at the track's start.
TEST_F(CarTrackDraw, TheStraightTracksArrowRunsAThirdOfTheTrackFromItsStart)
{
    CGLCarTrackBase track;
    PaintTrack(track);
    track.m_fLength = 4.0f;
    track.SetBodyShown(0);
    track.SetArrowShown(1);
    const CTopView view(3.0);
    view.Render(track);
    EXPECT_GT(view.CountIn('Y', 0.05, 1.1, -0.05, 0.05), 0);
    EXPECT_EQ(view.CountIn('Y', 1.45, 2.9, -0.2, 0.2), 0) << "nothing past 4 x 0.333";
}

// The decision point's arrows: one from the entry a third of the piece long, one from the
// junction half way into each curve's turn, a third of its arc long.
TEST_F(CarTrackDraw, DecisionPointArrowsStartAtTheEntryAndAtTheJunction)
{
    CGLRightDecisionPointCarTrack fork; // junction at 2, branch curve of radius 1 over 90
    PaintTrack(fork);
    fork.m_fLength = 4.0f;
    fork.SetBodyShown(0);
    fork.SetArrowShown(1);
    const CTopView view(2.5);
    view.Render(fork);
    EXPECT_GT(view.CountIn('R', 0.05, 0.5, -0.05, 0.05), 0) << "from the entry";
    EXPECT_EQ(view.CountIn('R', 1.45, 1.95, -0.05, 0.05), 0) << "nothing past 4 x 0.333";
    // The branch arrow leaves the junction turned 45 toward the branch (screen -y), 0.518 long.
    EXPECT_GT(view.CountIn('R', 2.02, 2.15, -0.15, -0.02), 0) << "from the junction";
    EXPECT_EQ(view.CountIn('R', 2.42, 2.6, -0.6, -0.42), 0) << "nothing past a third of the arc";
    EXPECT_EQ(view.CountIn('R', 2.02, 2.6, 0.02, 0.6), 0) << "the right form has no main curve";
}

TEST_F(CarTrackDraw, DecisionPointLanesAndACarOnTheBranch)
{
    CGLDecisionPointCarTrack fork;
    PaintTrack(fork);
    const CTopView view(2.5);
    view.Render(fork);
    // The branch bends toward +Y (screen -y), the main curve toward -Y.
    EXPECT_EQ(view.At(0.25, 0.0), 'Y');
    EXPECT_EQ(view.At(1.2071, -0.2929), 'Y');
    EXPECT_EQ(view.At(1.2071, 0.2929), 'Y');
    EXPECT_EQ(view.At(1.5, 0.0), 'K') << "no straight piece past the junction";

    fork.SetBodyShown(0);
    auto* pCar = new CGLCar;
    for (auto set : {&CGLElement::SetColor1, &CGLElement::SetColor2, &CGLElement::SetColor3})
        (pCar->*set)(0.0f, 0.0f, 1.0f);
    pCar->m_fWidth = 0.3f;
    pCar->SetLength(0.3f);
    ASSERT_TRUE(fork.PlaceCarOnLane(pCar, 1));
    pCar->SetLocalX(fork.GetBranchArc() / 2.0f);
    view.Render(fork);
    EXPECT_GT(view.CountIn('B', 1.0, 1.4, -0.5, -0.1), 0) << "the car stands on the branch";
    EXPECT_EQ(view.CountIn('B', 1.0, 1.4, 0.1, 0.5), 0);
    fork.RemoveCar(pCar);
    pCar->SetParentLink(nullptr);
    delete pCar;
}
} // namespace

// A track's stations stand at their place along the track: drawn in the track's frame, they
// move and turn with it.
TEST_F(CarTrackDraw, StationsAreDrawnInTheTracksFrame)
{
    CGLCarTrackBase track;
    PaintTrack(track);
    track.m_fLength = 4.0f;
    track.SetBodyShown(0);
    track.SetLocalX(-2.0f);
    track.m_fPositionY = 1.0f;
    CGLOutputSection station(3.0f, 0.0f, 0.0f, "OUT", 0, nullptr, &track);
    PaintRed(station);
    ASSERT_TRUE(track.AttachOutStation(&station));
    const CTopView view(3.0);
    view.Render(track);
    // At 3 along the track from its start at (-2, 1): around (1, 1), screen y -1.
    EXPECT_GT(view.CountIn('R', 0.5, 1.5, -1.5, -0.5), 0);
    EXPECT_EQ(view.CountIn('R', 2.5, 3.0, -0.5, 0.5), 0) << "not at its own X in the model's frame";
}

// A load riding from an input section to the waiting car is placed in the world: on a track
// moved and turned it is drawn at its world point, where the section stands, and not moved and
// turned by the track once more. An invisible section draws neither.
TEST_F(CarTrackDraw, ALoadRidingFromAnInputSectionToTheCarIsDrawnAtItsWorldPoint)
{
    CCarModel model(0.25);
    CGLCarTrackBase* pTrack = model.AddTrack("T", 8.0f);
    PaintTrack(*pTrack);
    pTrack->SetBodyShown(0);
    pTrack->SetLocalX(-1.0f);
    pTrack->m_fPositionY = 1.0f;
    pTrack->m_fRotationZ = 90.0f;
    CGLCar* pCar = model.AddCar("C", pTrack, 6.0f); // out of the picture
    auto* pIn = model.Add(new CGLInputSection(2.0f, 0.0f, 0.0f, "IN", 0, &model.m_doc, pTrack));
    ASSERT_EQ(pTrack->AttachInputSection(pIn), 1);
    PaintRed(*pIn);
    pIn->SetCycleTime(10.0f);
    CTestLoad* pLoad = model.AddLoad("BOX");
    model.Start();
    ASSERT_EQ(pIn->AddBox(pLoad), 1);
    pCar->FireJob(0);
    pCar->FireJob(4);
    pCar->m_strDestination = "IN";
    pCar->SetArrived(1);
    model.Step(2);
    ASSERT_EQ(pIn->GetHeldObject1(), pLoad) << "still riding";
    ASSERT_EQ(pLoad->IsPlacedDevice(), 1);
    // Two along the track turned a quarter to the left from (-1, 1): the floor point (-1, -1),
    // at screen y 1; it has just begun to ride towards the car, 4 further along.
    EXPECT_NEAR(pLoad->GetLocalX(), -1.0f, 0.01f);
    EXPECT_NEAR(pLoad->m_fPositionY, -1.1f, 0.01f);
    const CTopView view(3.0);
    view.Render(*pTrack);
    // The load is drawn lit, the section red.
    const auto loadIn = [&view](double x0, double x1, double y0, double y1)
    { return view.CountIn('G', x0, x1, y0, y1) + view.CountIn('?', x0, x1, y0, y1); };
    EXPECT_GT(loadIn(-1.3, -0.7, 0.8, 1.4), 20) << "the load where the section stands";
    EXPECT_EQ(loadIn(-3.0, -1.5, -3.0, -1.5), 0) << "not moved and turned by the track twice";
    EXPECT_GT(view.CountIn('R', -1.6, -0.4, 0.4, 1.6), 200) << "the section around it";

    // Switched invisible, the section shows neither itself nor the load it hands over.
    CGLElementParamProperty* pVisible = FindPropertyByName(pIn, "Visible");
    ASSERT_NE(pVisible, nullptr);
    pVisible->FromString(pIn, "0", "");
    view.Render(*pTrack);
    EXPECT_EQ(view.Count('K'), kTopViewSize * kTopViewSize);
}

// On a curve too: a station at a point of the arc is drawn there.
TEST_F(CarTrackDraw, AStationOfACurveStandsOnTheArc)
{
    CGLRightCurveCarTrackBase curve;
    PaintTrack(curve);
    curve.SetBodyShown(0);
    curve.m_fPositionY = 1.0f;
    CGLOutputSection station(1.4142f, 0.0f, 0.5858f, "OUT", 0, nullptr, &curve);
    PaintRed(station);
    ASSERT_TRUE(curve.AttachOutStation(&station));
    const CTopView view(2.5);
    view.Render(curve);
    // Screen y is the negative of the floor's Y: the point (1.41, 1.59) is at screen -1.59.
    EXPECT_GT(view.CountIn('R', 1.0, 1.8, -2.0, -1.2), 0);
    EXPECT_EQ(view.CountIn('R', 1.0, 1.8, -0.9, -0.3), 0) << "not in the model's frame";
}

// The dispatcher is a box of its size standing on its base, with a second box from the middle of
// the first reaching its Length, 0.4 of its Height and its Width along the positive axes.
TEST_F(CarTrackDraw, TheDispatcherIsABoxWithASecondBoxFromItsMiddle)
{
    CGLAGVcontroller dispatcher(0.0f, 0.0f, 0.0f, "D", 0, nullptr);
    dispatcher.SetColor1(1.0f, 0.0f, 0.0f);
    dispatcher.m_fLength = 1.0f;
    dispatcher.m_fWidth = 0.6f;
    dispatcher.m_fHeight = 1.0f;
    const CTopView view(1.5);
    view.Render(dispatcher);
    EXPECT_EQ(view.At(0.0, 0.0), 'R');
    EXPECT_EQ(view.At(-0.45, 0.25), 'R') << "the first box is centred";
    EXPECT_EQ(view.At(0.9, -0.55), 'R') << "the second box reaches Length and Width";
    EXPECT_EQ(view.At(1.1, -0.3), 'K');
    EXPECT_EQ(view.At(0.3, -0.65), 'K');
    EXPECT_EQ(view.At(0.8, 0.2), 'K') << "nothing to the negative side of the middle";
    EXPECT_EQ(view.At(-0.4, -0.45), 'K');
    view.RenderSide(dispatcher);
    EXPECT_EQ(view.At(-0.4, 0.95), 'R') << "the first box is its Height tall on its base";
    EXPECT_EQ(view.At(-0.4, -0.05), 'K');
    EXPECT_EQ(view.At(0.8, 0.55), 'R') << "the second box starts at half the Height";
    EXPECT_EQ(view.At(0.8, 0.85), 'R');
    EXPECT_EQ(view.At(0.8, 0.45), 'K');
    EXPECT_EQ(view.At(0.8, 0.95), 'K') << "and is 0.4 of it tall";
}
