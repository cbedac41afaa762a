#include "devices/storage/GLDandumiStock.h"
#include "document/QoremuDoc.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <string>

namespace
{
constexpr int kSize = 170;
constexpr double kLow = -0.5, kHigh = 8.0; // the view shows this range of x and z

// A stacking stock with one virtual rack of one lane (Depth 6 places of 1.1 m, stacks of 3) seen
// from above: screen x = x, screen y = -z. The lane marks red, the end strip blue, the pallets
// drawn as green blocks.
class DandumiStockDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
        m_pStock = AddTo<CGLDandumiStock>(m_doc, "DANDUMI_STOCK_");
        m_pStock->SetRackBayCount(1);
        m_pRack = dynamic_cast<CGLDandumiVirtualRack*>(AddRackToStock(m_pStock));
        ASSERT_NE(m_pRack, nullptr);
        m_pRack->SetRotation(0.0f, 0.0f, 0.0f);
        m_pRack->SetPosition(0.0f, 0.0f, 0.0f);
        m_pRack->SetBayCount(1);
        m_pRack->ApplyParameterChanges();
        m_pRack->SetColor1(1.0f, 0.0f, 0.0f);
        m_pRack->SetColor2(0.0f, 0.0f, 1.0f);
        m_pRack->SetLoadDrawMode(2);
        for (int i = 0; i < 4; ++i)
        {
            CGLElement* p = m_doc.CreatePallet();
            p->SetColor1(0.0f, 1.0f, 0.0f);
            ASSERT_EQ(m_pRack->AddBoxToCell(p, 1, 1, nullptr), 1);
        }
    }
    char At(double x, double z)
    {
        const int px = static_cast<int>((x - kLow) / (kHigh - kLow) * kSize);
        const int py = static_cast<int>((-z - kLow) / (kHigh - kLow) * kSize);
        unsigned char rgb[3];
        CTestGlContext::ReadPixel(px, py, rgb);
        const bool r = rgb[0] > 150, g = rgb[1] > 150, b = rgb[2] > 150;
        return r && !g && !b ? 'R' : !r && g && !b ? 'G' : !r && !g && b ? 'B' : '-';
    }
    // Places 0, 1 and 3 of the lane, the end strip, beside the lane.
    std::string Render()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(kLow, kHigh, kLow, kHigh, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_pRack->Draw(nullptr);
        glFinish();
        return {At(0.55, 0.0), At(1.65, 0.0), At(3.85, 0.0), At(6.71, 0.0), At(3.85, -1.5)};
    }
    CQoremuDoc m_doc;
    CGLDandumiStock* m_pStock = nullptr;
    CGLDandumiVirtualRack* m_pRack = nullptr;
};
} // namespace

TEST_F(DandumiStockDraw, LaneMarksAndStacksWithTheLastPalletAlone)
{
    // Three pallets stacked in place 0, the last one alone in place 1.
    EXPECT_EQ(Render(), "GGRB-");
    // Without FrontOfLocation the fourth pallet starts the second stack: the same places.
    m_pStock->SetFrontOfLocation(0);
    EXPECT_EQ(Render(), "GGRB-");
    // Drawn without its stock the rack shows nothing.
    m_pRack->SetParentLink(nullptr);
    EXPECT_EQ(Render(), "-----");
}

TEST_F(DandumiStockDraw, FormOneFramesEveryPalletPlace)
{
    // Seen from the side (screen x = x, screen y = height), pallets not drawn: a corner post of
    // place 0 stands at x = 0 above the lane marks only with Form 1.
    m_pRack->SetLoadDrawMode(0);
    m_pRack->SetRackBarDiameter(0.3f);
    float x = 0, h = 0, z = 0;
    ASSERT_TRUE(m_pRack->GetCellPosition(1, 1, 1, &x, &h, &z));
    const double y = h + m_pStock->GetStockHeight() * 0.3 + 0.5 * m_pRack->GetLevelClearHeight(1);
    const auto side = [&](int nForm)
    {
        m_pRack->SetForm(nForm);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(kLow, kHigh, kLow, kHigh, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_pRack->Draw(nullptr);
        glFinish();
        std::string s;
        for (const double px : {x - 0.55, static_cast<double>(x), x + 0.55})
        {
            unsigned char rgb[3];
            CTestGlContext::ReadPixel(static_cast<int>((px - kLow) / (kHigh - kLow) * kSize),
                                      static_cast<int>((y - kLow) / (kHigh - kLow) * kSize), rgb);
            s += rgb[0] > 150 && rgb[1] < 100 && rgb[2] < 100 ? 'R' : '-';
        }
        return s;
    };
    // Posts at both ends of place 0, its middle open.
    EXPECT_EQ(side(1), "R-R");
    EXPECT_EQ(side(0), "---");
}
