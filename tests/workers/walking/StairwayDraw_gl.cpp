#include "tests/devices/conveyors/TopViewKit.h"
#include "workers/walking/GLStraightStairway.h"

#include <gtest/gtest.h>

// A yellow flight of 4 m with landings of 1.2 m seen from above: screen x = model x, screen
// y = -z; the view shows -4..4.
TEST(StairwayDraw, TheFlightAndItsLandingsAreDrawnWhereTheyStand)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CGLStraightStairway s;
    s.SetColor1(1.0f, 1.0f, 0.0f);
    s.SetLowerMode(0);
    s.SetUpperMode(0);
    s.ValidateParameters();
    CTopView view(4.0);
    struct SCase
    {
        int bLower, bUpper, nForm;
        char slope, lower, upper;
    };
    const SCase aCases[] = {
        {1, 1, 0, 'Y', 'Y', 'Y'},
        {0, 1, 0, 'Y', 'K', 'Y'},
        {1, 0, 0, 'Y', 'Y', 'K'},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(::testing::Message() << c.bLower << c.bUpper << c.nForm);
        s.SetLowerLanding(c.bLower);
        s.SetUpperLanding(c.bUpper);
        s.SetForm(c.nForm);
        s.ValidateParameters();
        view.Render(s);
        EXPECT_EQ(view.At(0.0, 0.0), c.slope);
        EXPECT_EQ(view.At(-2.6, 0.0), c.lower);
        EXPECT_EQ(view.At(2.6, 0.0), c.upper);
        // Nothing beside the flight, nor beyond the landings.
        EXPECT_EQ(view.At(0.0, 1.5), 'K');
        EXPECT_EQ(view.At(-3.6, 0.0), 'K');
        EXPECT_EQ(view.At(3.6, 0.0), 'K');
    }
    // The vertical form is an upright frame: its rungs span the front, the middle stays open.
    s.SetForm(1);
    view.Render(s);
    EXPECT_EQ(view.At(-2.0, 0.0), 'Y');
    EXPECT_EQ(view.At(0.0, 0.0), 'K');
}
