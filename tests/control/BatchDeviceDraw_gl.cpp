#include "control/GLPowerControler.h"
#include "control/batch/GLBatchDevice.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"
#include "tests/support/TestDocServices.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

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
    // Form 2 is a cone of radius Length up to Height (three quarters up it is a quarter as
    // wide), Form 3 a tube as wide at every height.
    m_Device.m_nForm = 2;
    EXPECT_TRUE(IsRedAt(0.0, 0.15));
    EXPECT_FALSE(IsRedAt(0.3, 0.15));
    EXPECT_TRUE(IsRedAt(0.3, 0.03));
    m_Device.m_nForm = 3;
    EXPECT_TRUE(IsRedAt(0.3, 0.15));
    m_Device.m_nForm = 9; // no such form: nothing
    EXPECT_FALSE(IsRedAt(0.0, 0.1));
    m_Doc.m_nMode = 0; // the simplified three-sided pyramids: low, whatever the form
    m_Device.m_nForm = 1;
    EXPECT_TRUE(IsRedAt(0.0, 0.15));
    EXPECT_FALSE(IsRedAt(0.3, 0.15)); // pointed: narrow near its top
    EXPECT_FALSE(IsRedAt(0.0, 0.7));
}

// The batch device's Form 1 and the power controller's middle ball are smooth balls of 24 slices
// about their polar axis, which is z, and 10 stacks: 24 meridians and 9 rings between the poles,
// every corner's normal pointing out of the centre.
TEST(ControllerBalls, AreSmoothBallsOf24SlicesAnd10Stacks)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CModeDoc doc;
    doc.m_nMode = 1;
    CGLBatchDevice device;
    device.m_pDocument = &doc;
    device.m_nForm = 1;
    device.m_fLength = 0.5f;
    CGLPowerControler power;
    power.m_fLength = 0.2f;
    power.m_fHeight = 1.2f;
    struct SCase
    {
        const char* pszName;
        const CGLElement* pElement;
        double dCentreY, dRadius;
    } const aCases[] = {{"batch device", &device, 0.5, 0.5},
                        {"power controller", &power, 0.8, 0.4}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        std::vector<double> aMeridians, aRings;
        auto AddOnce = [](std::vector<double>& a, double d)
        {
            if (std::none_of(a.begin(), a.end(), [d](double e) { return std::fabs(e - d) < 1e-4; }))
                a.push_back(d);
        };
        double dWorstNormal = 0.0;
        int nCorners = 0;
        for (const SFeedbackPrim& prim : CGlFeedback::Capture([&] { c.pElement->Draw(nullptr); }))
            for (const SFeedbackVertex& v : prim.m_aVertices)
            {
                const double p[3] = {v.p[0], v.p[1] - c.dCentreY, v.p[2]};
                // the ball's corners; the centre of a tube's end lies on the ball's equator
                if (std::fabs(std::hypot(p[0], p[1], p[2]) - c.dRadius) > 1e-4 ||
                    (std::fabs(p[0]) < 1e-4 && std::fabs(p[2]) < 1e-4))
                    continue;
                ++nCorners;
                if (std::fabs(p[2]) < c.dRadius - 1e-4)
                {
                    AddOnce(aMeridians, std::atan2(p[1], p[0]));
                    AddOnce(aRings, p[2]);
                }
                for (int k = 0; k < 3; ++k)
                    dWorstNormal = std::max(dWorstNormal, std::fabs(v.n[k] - p[k] / c.dRadius));
            }
        EXPECT_GT(nCorners, 0);
        EXPECT_EQ(aMeridians.size(), 24u);
        EXPECT_EQ(aRings.size(), 9u);
        EXPECT_LT(dWorstNormal, 0.02);
    }
}
