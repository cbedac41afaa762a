#include "ConveyerTestKit.h"
#include "TopViewKit.h"
#include "devices/conveyors/GLShootConveyer.h"
#include "tests/support/GlContext.h"

#include <gtest/gtest.h>

namespace
{
class ShootDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
        m_chute.m_fLength = 2.0f;
        m_chute.m_fWidth = 1.5f; // legs and braces a tenth of a metre thick
        m_chute.m_fHeight = 2.0f;
        m_chute.SetColor1(1.0f, 1.0f, 0.0f); // rails, legs and braces: yellow
        m_chute.SetColor2(0.0f, 0.0f, 1.0f); // the plate: blue
        m_chute.m_nShowMark1 = 0;            // no arrow
    }
    CGLShootConveyer m_chute{0.0f, 0.0f, 0.0f, "SHOOT_1", 1, nullptr};
};
} // namespace

// Seen from the side, a chute 2 high: its rails are a tenth of the Height tall about the top
// (1.9 to 2.1), its braces run 0.2 Height below the top (1.6), its legs stand at the ends and,
// but in Form 1, at the quarters; Form 2 is the plate alone, 0.05 Height thick (1.95 to 2.05).
TEST_F(ShootDraw, PlateRailsLegsAndBracesAreSizedByTheHeightAndFollowTheForm)
{
    const CTopView side(2.5);
    struct SCase
    {
        int nForm;
        char cRailTop, cBrace, cEndLeg, cMiddleLeg, cPlateTop;
    };
    const SCase cases[] = {
        {0, 'Y', 'Y', 'Y', 'Y', 'Y'},
        {1, 'Y', 'K', 'Y', 'K', 'Y'},
        {2, 'K', 'K', 'K', 'K', 'B'},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.nForm);
        m_chute.SetForm(c.nForm);
        side.RenderSide(m_chute);
        EXPECT_EQ(side.At(0.25, 2.08), c.cRailTop) << "rail";
        EXPECT_EQ(side.At(0.25, 2.04), c.cPlateTop) << "the plate's top, in front: the rail";
        EXPECT_EQ(side.At(0.25, 1.6), c.cBrace) << "brace below the top";
        EXPECT_EQ(side.At(0.25, 0.4), 'K') << "nothing 0.2 Height above the floor";
        EXPECT_EQ(side.At(-0.98, 1.0), c.cEndLeg) << "leg at the inlet";
        EXPECT_EQ(side.At(0.0, 1.0), c.cMiddleLeg) << "leg at the middle";
        EXPECT_EQ(side.At(0.25, 2.2), 'K');
    }
}

// A chute 2 long packed with six loads of 0.4 (a tenth apart, the head at the outlet): seen from
// above, the loads are drawn from the head while their running length (starting at the head's
// length) stays within the chute, so the fifth, which passes it, is the last drawn.
TEST(ShootDrawLoads, LoadsAreDrawnFromTheHeadUntilTheirRunningLengthPassesTheChute)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CConveyerModel model;
    auto* pChute = model.Add(new CGLShootConveyer(0.0f, 0.0f, 0.0f, "A1", 0, &model.m_doc));
    pChute->m_nShowMark1 = 0;
    pChute->SetForm(2); // the plate alone
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(pChute->AddBox(model.AddLoad("L" + std::to_string(i))));
    pChute->PackLoads();
    const CTopView view(1.6);
    view.Render(*pChute);
    // Centres 1.8, 1.36, 0.92, 0.48, 0.04 and -0.4 from the inlet, which lies at -1.
    for (double x : {0.8, 0.36, -0.08, -0.52, -0.96})
        EXPECT_EQ(view.At(x, 0.0), 'G') << x;
    EXPECT_NE(view.At(-1.4, 0.0), 'G') << "the sixth load";
}

// From above, the red arrow runs from the middle a third of the Length towards the outlet: shown
// when Arrow is switched on through the chute's named setting or while the chute is selected.
TEST_F(ShootDraw, TheArrowShowsWhenSwitchedOnOrSelected)
{
    const CTopView view(1.2);
    m_chute.SetForm(2); // the plate alone: the arrow shows red on blue
    auto arrowPixels = [&](double x0, double x1) { return view.CountIn('R', x0, x1, -0.02, 0.02); };
    view.Render(m_chute);
    EXPECT_EQ(arrowPixels(-1.0, 1.0), 0);

    CMessageParam on;
    on.SetBool(1);
    ASSERT_TRUE(SetClassPropertyValue(&m_chute, "Arrow", on));
    EXPECT_EQ(m_chute.m_nShowMark1, 1);
    view.Render(m_chute);
    EXPECT_GT(arrowPixels(0.05, 0.6), 20) << "the shaft from the middle to L/3";
    EXPECT_EQ(arrowPixels(0.72, 1.0), 0) << "nothing beyond L/3";
    EXPECT_EQ(arrowPixels(-1.0, -0.05), 0) << "nothing behind the middle";

    m_chute.m_nShowMark1 = 0;
    m_chute.SetSelected(1);
    view.Render(m_chute);
    EXPECT_GT(arrowPixels(0.05, 0.6), 20);
}
