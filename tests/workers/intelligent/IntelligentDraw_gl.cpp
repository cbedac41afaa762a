#include "control/batch/GLIntelligentDevice2.h"
#include "tests/support/GlContext.h"
#include "tests/support/TestDocServices.h"
#include "workers/intelligent/GLIntelligentPoint.h"

#include <GL/gl.h>
#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
constexpr int kSize = 64;

// Draws an element from the front (x right, height up; the view shows -0.5..0.5 across and 0..1
// up) and reads the colour at a point.
void ColourAt(CGLElement& element, double x, double y, unsigned char* pRgb)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.5, 0.5, 0.0, 1.0, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    element.Draw(nullptr);
    glFinish();
    CTestGlContext::ReadPixel(static_cast<int>((x + 0.5) * kSize), static_cast<int>(y * kSize),
                              pRgb);
}

bool Near(const unsigned char* pRgb, int r, int g, int b)
{
    return std::abs(pRgb[0] - r) < 30 && std::abs(pRgb[1] - g) < 30 && std::abs(pRgb[2] - b) < 30;
}
} // namespace

// The point is a three-sided pyramid on its base: wide low down, narrow near its tip.
TEST(IntelligentDraw, ThePointIsAPyramidInColourOne)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CTestDocServices doc;
    CGLIntelligentPoint point;
    point.m_pDocument = &doc;
    point.m_fLength = 0.4f;
    point.m_fHeight = 0.8f;
    point.SetColor1(1.0f, 0.0f, 0.0f);
    unsigned char rgb[3];
    ColourAt(point, 0.0, 0.05, rgb);
    EXPECT_TRUE(Near(rgb, 255, 0, 0));
    ColourAt(point, 0.0, 0.95, rgb);
    EXPECT_TRUE(Near(rgb, 0, 0, 0));
    ColourAt(point, 0.3, 0.7, rgb); // the slope leaves the upper corners empty
    EXPECT_TRUE(Near(rgb, 0, 0, 0));
}

// The device's box shows its fill: colour 2 up to the fill fraction, colour 1 above.
TEST(IntelligentDraw, TheDeviceShowsItsFillInColourTwo)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CTestDocServices doc;
    CGLIntelligentDevice2 device;
    device.m_pDocument = &doc;
    device.m_fLength = 0.6f;
    device.m_fWidth = 0.6f;
    device.m_fHeight = 0.8f;
    device.m_nForm = 0;
    device.SetColor1(1.0f, 0.0f, 0.0f);
    device.SetColor2(0.0f, 0.0f, 1.0f);
    unsigned char rgb[3];
    ColourAt(device, 0.0, 0.2, rgb);
    EXPECT_TRUE(Near(rgb, 255, 0, 0)); // no fill shown without a limit
    device.SetHoldH(4.0);
    device.SetNetHold(2.0); // half full
    ColourAt(device, 0.0, 0.2, rgb);
    EXPECT_TRUE(Near(rgb, 0, 0, 255));
    ColourAt(device, 0.0, 0.6, rgb);
    EXPECT_TRUE(Near(rgb, 255, 0, 0));
    ColourAt(device, 0.0, 0.9, rgb);
    EXPECT_TRUE(Near(rgb, 0, 0, 0));
}

// The sphere and the cone show their fill too: colour 2 below the fill level, colour 1 above.
TEST(IntelligentDraw, TheSphereAndTheConeShowTheirFill)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    struct Case
    {
        int nForm;
        double dNet; // of a limit of 4
        double x, y; // sampled point
        int r, g, b; // expected colour
    };
    const Case cases[] = {
        {1, 2.0, 0.0, 0.2, 0, 0, 255}, {1, 2.0, 0.0, 0.6, 255, 0, 0}, {1, 3.0, 0.0, 0.5, 0, 0, 255},
        {1, 0.0, 0.0, 0.2, 255, 0, 0}, {2, 2.0, 0.0, 0.2, 0, 0, 255}, {2, 2.0, 0.0, 0.6, 255, 0, 0},
        {2, 2.0, 0.3, 0.7, 0, 0, 0},   {2, 0.0, 0.0, 0.2, 255, 0, 0},
    };
    for (const Case& c : cases)
    {
        CTestDocServices doc;
        CGLIntelligentDevice2 device;
        device.m_pDocument = &doc;
        device.m_fLength = 0.4f;
        device.m_fWidth = 0.4f;
        device.m_fHeight = 0.8f;
        device.m_nForm = c.nForm;
        device.SetColor1(1.0f, 0.0f, 0.0f);
        device.SetColor2(0.0f, 0.0f, 1.0f);
        device.SetHoldH(4.0);
        device.SetNetHold(c.dNet);
        unsigned char rgb[3];
        ColourAt(device, c.x, c.y, rgb);
        EXPECT_TRUE(Near(rgb, c.r, c.g, c.b))
            << "form " << c.nForm << " at " << c.x << "," << c.y << ": " << int(rgb[0]) << " "
            << int(rgb[1]) << " " << int(rgb[2]);
    }
}
