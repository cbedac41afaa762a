#include "devices/loads/Box.h"
#include "tests/devices/conveyors/TopViewKit.h"
#include "workers/walking/GLMan.h"

#include <gtest/gtest.h>

// Seen from above (screen x = model x, screen y = -z): the carrying figure stands at its course
// start with the load it was handed and at its course end while it hands the load over; the
// cart forms carry the load on the cart beside the course.
TEST(ManDraw, TheFigureAndItsLoadStandWhereTheCycleHasThem)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    const CTopView view(5.0);
    for (const int nForm : {0, 1, 3})
    {
        SCOPED_TRACE(nForm);
        CGLMan man;
        man.m_nForm = nForm;
        man.m_fRotationZ = 0.0f;
        man.SetCourseLength(3.0f);
        CGLBox box;
        box.SetColor1(1.0f, 1.0f, 0.0f);
        box.SetLength(0.6f);
        box.SetWidth(0.6f);
        box.SetHeight(0.4f);
        ASSERT_EQ(man.AddBox(&box), 1);
        view.Render(man);
        const int nAtStart = view.CountIn('Y', -2.5, 2.5, -2.2, 1.5);
        EXPECT_GT(nAtStart, 20);
        EXPECT_EQ(view.CountIn('Y', -2.5, 2.5, 2.0, 4.5), 0);
        EXPECT_EQ(view.At(-4.8, -4.8), 'K');

        for (int i = 0; i < 25 && man.GetState() != CGLMan::STATE_HANDING_OVER; ++i)
            man.TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(man.GetState(), CGLMan::STATE_HANDING_OVER);
        view.Render(man);
        EXPECT_GT(view.CountIn('Y', -2.5, 2.5, 1.5, 4.5), 20);
        EXPECT_EQ(view.CountIn('Y', -2.5, 2.5, -2.2, 1.0), 0);
        man.OnElementDeleted(&box);
    }
}

// Seen from the side (screen y = height): the lift truck of form 2 stands under a mast of 2 m,
// whose top bar lies 2.12 to 2.22 m above the floor, above everything else.
TEST(ManDraw, TheLiftTruckFormStandsUnderAMastOfTwoMetres)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    const CTopView view(3.0);
    auto drawn = [&](double y0, double y1)
    {
        int n = 0;
        for (const char c : {'?', 'Y', 'R', 'G', 'B'})
            n += view.CountIn(c, -2.9, 2.9, y0, y1);
        return n;
    };
    CGLMan man;
    man.m_nForm = 2;
    man.m_fRotationZ = 0.0f;
    view.RenderSide(man);
    EXPECT_GT(drawn(2.14, 2.2), 6); // a bar 0.1 m across at the least
    EXPECT_EQ(drawn(2.25, 2.9), 0);
}
