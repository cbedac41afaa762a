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

// Seen from the upper end along a flight turned by 90 degrees (screen x = across the flight,
// screen y = height): the piece of rail across the far end of the upper landing stands only
// where the next flight leaves the landing sideways; one that leads straight on leaves the far
// end open, as a landing without a neighbour does.
TEST(StairwayDraw, TheUpperLandingIsClosedAcrossOnlyWhereTheNextFlightTurnsAside)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    struct SCase
    {
        const char* pszName;
        int nUpperMode;
        bool bNext;    // a next flight beyond the upper landing
        float fAcross; // its offset across the flight, in the flight's frame
        char across;   // what stands at the far end above the landing's middle
    } const aCases[] = {
        {"straight on", 0, true, 0.0f, 'K'},
        {"turned to the side", 1, true, 1.2f, 'Y'},
        {"no next flight", 0, false, 0.0f, 'K'},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CGLStraightStairway s, next;
        for (CGLStraightStairway* p : {&s, &next})
        {
            p->SetColor1(1.0f, 1.0f, 0.0f);
            p->SetRotationZ(90.0f);
        }
        s.SetUpperMode(c.nUpperMode);
        s.ValidateParameters();
        // The next flight starts just beyond the upper landing, offset across when asked.
        double x = 0, h = 0, y = 0, ax = 0, ah = 0, ay = 0;
        s.LocalToWorld(2.0 + 1.2 + 2.0 + 1.2, 3.0, c.fAcross, x, h, y);
        next.SetPosition(static_cast<float>(x), 3.0f, static_cast<float>(y));
        next.ValidateParameters();
        if (c.bNext)
        {
            s.SetNextDevice(&next);
            next.SetPreviousDevice(&s);
        }
        ASSERT_EQ(s.IsUpperJoined(), c.bNext);
        s.LocalToWorld(0.0, 0.0, 0.0, ax, ah, ay);
        CTopView view(5.0);
        view.RenderSide(s);
        // The middle of the width at rail height above the upper landing (3 m + 1.2 m).
        EXPECT_EQ(view.At(ax, 4.2), c.across);
        // The flight's own rails stand at both sides all the same.
        EXPECT_EQ(view.At(ax + 0.6, 4.2), 'Y');
    }
}
