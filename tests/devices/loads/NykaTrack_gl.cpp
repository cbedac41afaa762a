// The receiving truck drawn into a real GL context (under Xvfb).
#include "devices/loads/NykaTrack.h"
#include "tests/support/GlContext.h"
#include "tests/support/PngWriter.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace
{
constexpr int kSize = 128;

// An orthographic side view 16 m wide centred on the origin, looking along the width axis.
void BeginSideView()
{
    glViewport(0, 0, kSize, kSize);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-8.0, 8.0, -4.0, 12.0, -50, 50);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The horizontal extent (in pixels) of the pixels bright in red only in the rows of colour one.
int LitColumns(int nChannel)
{
    const auto a = ReadBackBufferRgb(kSize, kSize);
    int nMin = kSize, nMax = -1;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const std::size_t i = (static_cast<std::size_t>(y) * kSize + x) * 3;
            if (a[i + nChannel] > 120 && a[i + (nChannel + 1) % 3] < 60 &&
                a[i + (nChannel + 2) % 3] < 60)
            {
                nMin = std::min(nMin, x);
                nMax = std::max(nMax, x);
            }
        }
    return nMax < nMin ? 0 : nMax - nMin + 1;
}

int DrawnCargoLength(CGLNykaTrack& truck)
{
    BeginSideView();
    truck.Draw(nullptr);
    glFinish();
    return LitColumns(0);
}
} // namespace

TEST(NykaTrackDrawing, CargoBoxFollowsTheDisplayLengthAndTheScale)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CGLNykaTrack truck;
    truck.SetColor1(1.0f, 0.0f, 0.0f); // cargo box
    truck.SetColor2(0.0f, 0.0f, 1.0f); // chassis
    truck.SetColor3(0.0f, 1.0f, 0.0f); // cab
    const int nPlain = DrawnCargoLength(truck);
    // The cargo box is 2 length units: 4 m at a Length of 2, i.e. 32 pixels of 128 over 16 m.
    EXPECT_NEAR(nPlain, 32, 2);
    EXPECT_GT(LitColumns(2), 0);
    EXPECT_GT(LitColumns(1), 0);
    truck.SetTruckLength(10.72f); // Length 4.0
    EXPECT_NEAR(DrawnCargoLength(truck), 2 * nPlain, 3);
    truck.SetTruckLength(5.36f);
    truck.SetScale(2.0f);
    EXPECT_NEAR(DrawnCargoLength(truck), 2 * nPlain, 3);
}
