/*
 * Checks computed figure positions and one line drawing against values worked out by hand. The
 * position tests start from a nonzero point and expect each function to add its offset to the
 * coordinates passed in, so a function that overwrote them would fail. The drawing test captures
 * the primitives through CGlFeedback, then draws again directly and reads the GL state left
 * behind. Only that last test needs a current GL context; the first two are plain arithmetic.
 */
#include "geometry/FigureGeometry.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"

#include <GL/gl.h>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

TEST(FigureGeometry, HandPositionAddsTheLoadPointOfTheArm)
{
    // The carrying pose shows the chain of angles, measured from straight up towards +z with the
    // shoulder at y 1.5, z 0.06. The upper arm at 130 degrees leads to (1.320, 0.274). The forearm
    // at 130 - 50 = 80 degrees leads to (1.367, 0.540). The thumb, 0.05 at right angles to the
    // forearm, ends at (1.416, 0.532).
    struct
    {
        float fShoulder, fElbow;
        double dy, dz;
    } const aCases[] = {
        {130.0f, -50.0f, 1.416, 0.532}, // the carrying pose
        {0.0f, 0.0f, 2.05, 0.01},       // straight up: 1.5 + 0.28 + 0.27, the thumb 0.05 back
        {90.0f, 0.0f, 1.55, 0.61},      // straight forward: the thumb 0.05 above the hand
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.fShoulder);
        double x = 7.0, y = 1.0, z = -2.0;
        GetWorkerHandPosition(&x, &y, &z, c.fShoulder, c.fElbow);
        // The arm moves in the y-z plane, so x must come back exactly as it went in, without a
        // tolerance.
        EXPECT_EQ(x, 7.0);
        // The table is rounded to three decimals, and 5e-4 is half a unit of the last one.
        EXPECT_NEAR(y, 1.0 + c.dy, 5e-4);
        EXPECT_NEAR(z, -2.0 + c.dz, 5e-4);
    }
}

TEST(FigureGeometry, HoldPositionsOfEveryVehicleModel)
{
    using Fn = std::function<void(double*, double*, double*)>;
    const float a = 0.9f, b = 0.5f, S = 0.6f;
    // Each lambda fixes one function's arguments, so that functions with different signatures run
    // through one loop. The offsets are written with a, b and S where the result follows them. In
    // forms 3, 7 and 101 the last argument decides whether a is added to z, and turning by 90
    // either way moves the hold point towards -x.
    struct
    {
        const char* pName;
        Fn fn;
        double dx, dy, dz;
    } const aCases[] = {
        {"1", [&](double* x, double* y, double* z) { GetForm1HoldPosition(x, y, z, a, b, 2); }, 0,
         b + 0.1667, a + 0.3},
        {"2", [&](double* x, double* y, double* z) { GetForm2HoldPosition(x, y, z, a, b, 2); }, 0,
         b + 0.1667, a - 0.3},
        {"4", [&](double* x, double* y, double* z) { GetForm4HoldPosition(x, y, z, a, b, 2); }, 0,
         b + 0.1667, a + 0.255},
        {"8", [&](double* x, double* y, double* z) { GetForm8HoldPosition(x, y, z, a, b, 2); }, 0,
         b + 0.1367, a + 0.3},
        {"animated", [](double* x, double* y, double* z) { GetAnimatedTruckHoldPosition(x, y, z); },
         0, 0.1667, 0.5},
        {"3 straight, reaching",
         [&](double* x, double* y, double* z) { GetForm3HoldPosition(x, y, z, a, b, 2, 0, S, 1); },
         -S, b + 0.1667, 0.5 + a},
        {"3 straight, not reaching",
         [&](double* x, double* y, double* z) { GetForm3HoldPosition(x, y, z, a, b, 2, 0, S, 0); },
         -S, b + 0.1667, 0.5},
        {"3 turned",
         [&](double* x, double* y, double* z)
         { GetForm3HoldPosition(x, y, z, a, b, 2, -90, S, 1); },
         -S - 0.22, b + 0.1667, 0.52 + a},
        {"3 turned the other way",
         [&](double* x, double* y, double* z) { GetForm3HoldPosition(x, y, z, a, b, 2, 90, S, 1); },
         -S - 0.22, b + 0.1667, 0.52 + a},
        {"7 straight",
         [&](double* x, double* y, double* z) { GetForm7HoldPosition(x, y, z, a, b, 2, 0, S, 1); },
         -S, 0.1367, 0.6 + a},
        {"7 turned",
         [&](double* x, double* y, double* z) { GetForm7HoldPosition(x, y, z, a, b, 2, 90, S, 0); },
         -S - 0.1667, 0.1367, 0.4333},
        {"7 turned the other way",
         [&](double* x, double* y, double* z)
         { GetForm7HoldPosition(x, y, z, a, b, 2, -90, S, 0); },
         -S - 0.1667, 0.1367, 0.4333},
        {"5",
         [](double* x, double* y, double* z) { GetForm5HoldPosition(x, y, z, 1.2f, 0.7f, 0.6f); },
         0, 0.15, 0.72},
        {"6",
         [](double* x, double* y, double* z) { GetForm6HoldPosition(x, y, z, 1.2f, 0.5f, 0.6f); },
         0, 0.2, 0.6933},
        {"9", [](double* x, double* y, double* z) { GetForm9HoldPosition(x, y, z, 3, 2, 1); }, 0,
         0.7, -0.2},
        {"100", [&](double* x, double* y, double* z) { GetForm100HoldPosition(x, y, z, a, b, 2); },
         0, b + 0.299, a - 0.406},
        {"102", [&](double* x, double* y, double* z) { GetForm102HoldPosition(x, y, z, a, b, 2); },
         0, b + 0.044, a + 0.418},
        {"103", [&](double* x, double* y, double* z) { GetForm103HoldPosition(x, y, z, a, b, 2); },
         0, b + 0.052, a + 0.416},
        {"104", [&](double* x, double* y, double* z) { GetForm104HoldPosition(x, y, z, a, b, 2); },
         0, b + 0.105, a + 0.4136},
        {"101 straight",
         [&](double* x, double* y, double* z)
         { GetForm101HoldPosition(x, y, z, a, b, 2, 0, S, 1); },
         -S, b + 0.0598, 0.4955 + a},
        {"101 turned, not reaching",
         [&](double* x, double* y, double* z)
         { GetForm101HoldPosition(x, y, z, a, b, 2, 90, S, 0); },
         -S - 0.081, b + 0.0598, 0.4145},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        double x = 1.0, y = 2.0, z = 3.0;
        c.fn(&x, &y, &z);
        EXPECT_NEAR(x, 1.0 + c.dx, 1e-4);
        EXPECT_NEAR(y, 2.0 + c.dy, 1e-4);
        EXPECT_NEAR(z, 3.0 + c.dz, 1e-4);
    }
}

TEST(FigureGeometry, SegmentedCircleDrawsItsSegmentsAndResetsWidthAndLighting)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    // Zero and a negative count are valid input: both draw no line, yet must still leave the width
    // and lighting reset below.
    for (int nCount : {32, 4, 0, -3})
    {
        SCOPED_TRACE(nCount);
        const auto aPrims = CGlFeedback::Capture([&] { DrawSegmentedCircle(2.0, 3.0, nCount, 0); });
        ASSERT_EQ(aPrims.size(), static_cast<size_t>(std::max(nCount, 0)));
        for (const auto& prim : aPrims)
        {
            ASSERT_EQ(prim.m_kind, SFeedbackPrim::line);
            for (const auto& v : prim.m_aVertices)
            {
                // The circle lies flat in the plane y = 0, so its radius is measured in x and z.
                EXPECT_NEAR(std::hypot(v.p[0], v.p[2]), 2.0, 1e-4);
                EXPECT_NEAR(v.p[1], 0.0, 1e-6);
                EXPECT_EQ(v.n, (std::array<double, 3>{0, 0, 0})) << "drawn unlit";
            }
        }
        // Starting with lighting off and a width of 5 makes sure that the values read afterwards
        // were set by the call.
        glDisable(GL_LIGHTING);
        glLineWidth(5.0f);
        DrawSegmentedCircle(2.0, 3.0, nCount, 0);
        GLfloat fWidth = 0.0f;
        glGetFloatv(GL_LINE_WIDTH, &fWidth);
        EXPECT_EQ(fWidth, 1.0f);
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    }
    // The function leaves lighting on, so it is switched off again before the test ends.
    glDisable(GL_LIGHTING);
}
