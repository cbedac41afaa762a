#include "devices/storage/GLDanDumi.h"
#include "document/QoremuDoc.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"
#include "tests/support/RecordingViewServices.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int kDanDumiViewSize = 160;
constexpr double kDanDumiViewHalf = 1.2; // the view shows -1.2..1.2 of x and z

// A stacking device at the origin (deck 1.6 x 1.0, 0.7 high) seen from above: screen x = x,
// screen y = -z. Deck blue, frame green, side bars red.
class DanDumiDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kDanDumiViewSize, kDanDumiViewSize));
        m_pDevice = AddTo<CGLDanDumi>(m_doc, "DANDUMI_");
        m_pDevice->SetLength(1.6f);
        m_pDevice->SetColor1(0.0f, 1.0f, 0.0f);
        m_pDevice->SetColor2(0.0f, 0.0f, 1.0f);
        m_pDevice->SetColor3(1.0f, 0.0f, 0.0f);
        m_pDevice->SetArrow(0);
    }
    char At(double x, double z)
    {
        const int px =
            static_cast<int>((x + kDanDumiViewHalf) / (2 * kDanDumiViewHalf) * kDanDumiViewSize);
        const int py =
            static_cast<int>((-z + kDanDumiViewHalf) / (2 * kDanDumiViewHalf) * kDanDumiViewSize);
        unsigned char rgb[3];
        CTestGlContext::ReadPixel(px, py, rgb);
        const bool r = rgb[0] > 150, g = rgb[1] > 150, b = rgb[2] > 150;
        return r && !g && !b   ? 'R'
               : !r && g && !b ? 'G'
               : !r && !g && b ? 'B'
               : r && g && b   ? 'W'
               : r || g || b   ? '+'
                               : '-';
    }
    // The deck's middle near the input end, a side bar, outside the device.
    std::string Render(CQoremuView* pView = nullptr)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-kDanDumiViewHalf, kDanDumiViewHalf, -kDanDumiViewHalf, kDanDumiViewHalf, -10.0,
                10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_pDevice->Draw(pView);
        glFinish();
        return {At(-0.55, 0.2), At(0.0, 0.55), At(0.0, 1.1)};
    }
    CQoremuDoc m_doc;
    CGLDanDumi* m_pDevice = nullptr;
};
} // namespace

TEST_F(DanDumiDraw, DeckRollersSideBarsAndArrow)
{
    EXPECT_EQ(Render(), "BR-");
    // Without a deck the frame's beams and the floor show through between the side bars.
    m_pDevice->SetForm2(1);
    EXPECT_NE(Render()[0], 'B');
    // Rollers: deck colour again over much of the deck.
    m_pDevice->SetForm2(2);
    int nBlue = 0;
    const std::string strPlate = Render();
    for (double x = -0.7; x < 0.7; x += 0.05)
        nBlue += At(x, 0.2) == 'B' ? 1 : 0;
    EXPECT_GT(nBlue, 5);
    EXPECT_EQ(strPlate[1], 'R');
    // The arrow is a red line along the deck's centre line.
    m_pDevice->SetForm2(0);
    auto redOnCentre = [this]
    {
        Render();
        int n = 0;
        for (double x = 0.1; x < 0.4; x += 0.03)
            for (double z = -0.03; z <= 0.03; z += 0.01)
                n += At(x, z) == 'R' ? 1 : 0;
        return n;
    };
    EXPECT_EQ(redOnCentre(), 0);
    m_pDevice->SetArrow(1);
    EXPECT_GT(redOnCentre(), 5);
}

// With its Arrow flag off the device still shows its direction while the view shows hidden
// elements, and only then.
TEST_F(DanDumiDraw, TheArrowShowsWhileTheViewShowsHiddenElements)
{
    CRecordingViewServices view;
    SetElementViewServicesResolver(&ResolveRecordingView);
    const auto redOnCentre = [&](bool bShowHidden)
    {
        view.m_bShowHidden = bShowHidden;
        Render(view.AsView());
        int n = 0;
        for (double x = 0.1; x < 0.4; x += 0.03)
            for (double z = -0.03; z <= 0.03; z += 0.01)
                n += At(x, z) == 'R' ? 1 : 0;
        return n;
    };
    m_pDevice->SetArrow(0);
    EXPECT_EQ(redOnCentre(false), 0);
    EXPECT_GT(redOnCentre(true), 5);
    SetElementViewServicesResolver(nullptr);
}

// Whatever part of the device is hit, the pick names the device: nothing of it is drawn under
// the name loaded before it.
TEST_F(DanDumiDraw, EveryPartIsPickedByTheDevicesNumber)
{
    m_pDevice->SetArrow(1);
    const std::set<unsigned> names = CapturePickNames([this] { Render(); });
    EXPECT_EQ(names, std::set<unsigned>{static_cast<unsigned>(m_pDevice->m_nId)});
}
