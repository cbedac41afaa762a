#include "control/batch/GLBatchDevice.h"
#include "tests/support/GlContext.h"
#include "tests/support/TestDocServices.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace
{
constexpr int kSize = 64;

// A model whose display mode the test sets.
class CModeDoc : public CTestDocServices
{
public:
    int GetDisplayMode() const override { return m_nMode; }
    int m_nMode = 0;
};

// Draws the device from the front (x right, height up; the view shows -0.5..0.5 across and 0..1
// up) and tells whether the point is lit in the device's colour 1 (red).
class BatchDeviceDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
        m_Device.m_pDocument = &m_Doc;
        m_Device.m_fLength = 0.4f;
        m_Device.m_fHeight = 0.2f;
        m_Device.m_fWidth = 0.4f;
    }
    bool IsRedAt(double x, double y)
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
        m_Device.Draw(nullptr);
        glFinish();
        unsigned char rgb[3];
        CTestGlContext::ReadPixel(static_cast<int>((x + 0.5) * kSize), static_cast<int>(y * kSize),
                                  rgb);
        return rgb[0] > 200 && rgb[1] < 30 && rgb[2] < 30;
    }
    CModeDoc m_Doc;
    CGLBatchDevice m_Device;
};
} // namespace

// Display mode 1 draws the device's Form scaled by Scale; any other mode the two discs.
TEST_F(BatchDeviceDraw, TheDetailedModeDrawsTheFormScaled)
{
    m_Doc.m_nMode = 1;
    m_Device.m_nForm = 0; // a box standing on its base
    EXPECT_TRUE(IsRedAt(0.0, 0.1));
    EXPECT_FALSE(IsRedAt(0.0, 0.3));
    m_Device.SetScaleValue(2.0f);
    EXPECT_TRUE(IsRedAt(0.0, 0.3));
    m_Device.SetScaleValue(1.0f);
    m_Device.m_nForm = 1; // a sphere of radius Length resting on the floor
    EXPECT_TRUE(IsRedAt(0.0, 0.7));
    m_Device.m_nForm = 9; // no such form: nothing
    EXPECT_FALSE(IsRedAt(0.0, 0.1));
    m_Doc.m_nMode = 0; // the simplified discs: low, whatever the form
    m_Device.m_nForm = 1;
    EXPECT_TRUE(IsRedAt(0.0, 0.15));
    EXPECT_FALSE(IsRedAt(0.0, 0.7));
}
