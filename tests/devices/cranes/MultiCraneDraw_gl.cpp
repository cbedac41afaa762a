#include "devices/cranes/GLMultiCrane.h"
#include "document/QoremuDoc.h"
#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <algorithm>
#include <gtest/gtest.h>

namespace
{
constexpr int kMultiCraneViewSize = 200;
constexpr double kMultiCraneViewLow = -3.0, kMultiCraneViewHigh = 5.0; // on both axes

// A two-carriage crane of 1.1 m cells: body blue, platform red, racks white, forks green.
class MultiCraneDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kMultiCraneViewSize, kMultiCraneViewSize));
        m_pCrane = new CGLMultiCrane;
        int nId = 0;
        m_pCrane->m_strName = m_doc.NewElementName("MULTI_", &nId);
        m_pCrane->m_nId = nId;
        m_pCrane->SetDocument(&m_doc);
        m_doc.AddElement(m_pCrane, true);
        m_pCrane->SetColor1(0.0f, 0.0f, 1.0f);
        m_pCrane->SetColor3(1.0f, 0.0f, 0.0f);
        std::fill(std::begin(m_pCrane->m_Color4), std::end(m_pCrane->m_Color4), 1.0f);
        std::fill(std::begin(m_pCrane->m_Color5), std::end(m_pCrane->m_Color5), 0.0f);
        m_pCrane->m_Color5[1] = 1.0f;
        m_pCrane->m_fCranePlatformHeight = 0.3f;
        m_pCrane->m_fCraneArmHeight = 0.3f;
    }
    // Side view: screen x = -z (along the aisle), screen y = height. Top view: screen x = x
    // (across the aisle), screen y = -z.
    void Render(bool bTop)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(kMultiCraneViewLow, kMultiCraneViewHigh, kMultiCraneViewLow, kMultiCraneViewHigh,
                -20.0, 20.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (bTop)
            glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        else
            glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_pCrane->Draw(nullptr);
        glFinish();
    }
    // Pixels of a colour class in a box of screen coordinates (metres).
    static int Count(char c, double x0, double x1, double y0, double y1)
    {
        int n = 0;
        const double dStep = (kMultiCraneViewHigh - kMultiCraneViewLow) / kMultiCraneViewSize;
        for (double x = x0; x <= x1; x += dStep)
            for (double y = y0; y <= y1; y += dStep)
            {
                const int px = static_cast<int>((x - kMultiCraneViewLow) /
                                                (kMultiCraneViewHigh - kMultiCraneViewLow) *
                                                kMultiCraneViewSize);
                const int py = static_cast<int>((y - kMultiCraneViewLow) /
                                                (kMultiCraneViewHigh - kMultiCraneViewLow) *
                                                kMultiCraneViewSize);
                if (px < 0 || py < 0 || px >= kMultiCraneViewSize || py >= kMultiCraneViewSize)
                    continue;
                unsigned char rgb[3];
                CTestGlContext::ReadPixel(px, py, rgb);
                const bool r = rgb[0] > 150, g = rgb[1] > 150, b = rgb[2] > 150;
                n += (c == 'R' && r && !g && !b) || (c == 'G' && !r && g && !b) ||
                             (c == 'B' && !r && !g && b) || (c == 'W' && r && g && b)
                         ? 1
                         : 0;
            }
        return n;
    }
    CQoremuDoc m_doc;
    CGLMultiCrane* m_pCrane = nullptr;
};
} // namespace

TEST_F(MultiCraneDraw, RackFramesStandForTheBanksOfTheRack)
{
    struct SCase
    {
        int bDouble, nForm, bVisible;
        bool bBanks12, bBanks34;
    };
    for (const SCase& c :
         {SCase{0, 0, 1, true, false}, SCase{1, 0, 1, true, true}, SCase{1, 1, 0, true, true},
          SCase{1, 0, 0, false, false}, SCase{0, 1, 0, false, false}})
    {
        SCOPED_TRACE(c.bDouble * 100 + c.nForm * 10 + c.bVisible);
        m_pCrane->SetDoubleRack(c.bDouble);
        m_pCrane->m_nForm = c.nForm;
        m_pCrane->m_bRack1Visible = m_pCrane->m_bRack2Visible = c.bVisible;
        m_pCrane->RebuildBaySections();
        Render(true);
        // Banks 1 and 2 at x = -/+1.15, banks 3 and 4 one cell width further out.
        EXPECT_EQ(Count('W', -1.5, -0.8, 0.0, 4.5) > 0, c.bBanks12);
        EXPECT_EQ(Count('W', 0.8, 1.5, 0.0, 4.5) > 0, c.bBanks12);
        EXPECT_EQ(Count('W', -2.6, -1.9, 0.0, 4.5) > 0, c.bBanks34);
        EXPECT_EQ(Count('W', 1.9, 2.6, 0.0, 4.5) > 0, c.bBanks34);
    }
}

TEST_F(MultiCraneDraw, TwoMastsAndTwoForksOnAPlatformOfTwoPlaces)
{
    m_pCrane->m_bRack1Visible = m_pCrane->m_bRack2Visible = 0;
    m_pCrane->m_fCranePlatformLength = 1.5f;
    m_pCrane->m_fCraneColumnDiameter = 0.2f;
    m_pCrane->SetTrackMode(1);
    m_pCrane->SetPositions(2.0f, 1.0f);
    Render(false);
    // Masts at Z = -1.6 and +1.6 from the carriage: screen x 3.6 and 0.4.
    EXPECT_GT(Count('B', 3.55, 3.65, 2.0, 3.0), 0);
    EXPECT_GT(Count('B', 0.35, 0.45, 2.0, 3.0), 0);
    EXPECT_EQ(Count('B', 0.6, 3.4, 2.0, 3.0), 0);
    // The platform spans both places, 2 x 1.5 around the carriage; its top at lift + base.
    EXPECT_GT(Count('R', 0.6, 3.4, 0.9, 1.1), 0);
    EXPECT_EQ(Count('R', kMultiCraneViewLow, 0.4, kMultiCraneViewLow, kMultiCraneViewHigh), 0);
    EXPECT_EQ(Count('R', 3.6, kMultiCraneViewHigh, kMultiCraneViewLow, kMultiCraneViewHigh), 0);
    // Fork 1 on the first place, fork 2 one platform length behind it.
    EXPECT_GT(Count('G', 1.1, 1.4, 1.15, 1.4), 0);
    EXPECT_GT(Count('G', 2.6, 2.9, 1.15, 1.4), 0);
    EXPECT_EQ(Count('G', 1.6, 2.4, kMultiCraneViewLow, kMultiCraneViewHigh), 0);
    // The second fork moves with its own extension: out of the side view's plane it stays.
    m_pCrane->m_fForkLift2 = 0.5f;
    Render(false);
    EXPECT_EQ(Count('G', 2.6, 2.9, 1.15, 1.4), 0);
    EXPECT_GT(Count('G', 2.6, 2.9, 1.65, 1.9), 0);
}
