#include "devices/cranes/GLZephMultiCrane.h"
#include "document/QoremuDoc.h"
#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <algorithm>
#include <gtest/gtest.h>

namespace
{
constexpr int kZephCraneViewSize = 200;
constexpr double kZephCraneViewLow = -3.0, kZephCraneViewHigh = 5.0; // on both axes

// A double-carriage crane of 1.1 m cells: body blue, platform red, racks white, forks green.
class ZephCraneDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kZephCraneViewSize, kZephCraneViewSize));
        m_pCrane = new CGLZephMultiCrane;
        int nId = 0;
        m_pCrane->m_strName = m_doc.NewElementName("ZEPH_", &nId);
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
        glOrtho(kZephCraneViewLow, kZephCraneViewHigh, kZephCraneViewLow, kZephCraneViewHigh, -20.0,
                20.0);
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
        const double dStep = (kZephCraneViewHigh - kZephCraneViewLow) / kZephCraneViewSize;
        for (double x = x0; x <= x1; x += dStep)
            for (double y = y0; y <= y1; y += dStep)
            {
                const int px =
                    static_cast<int>((x - kZephCraneViewLow) /
                                     (kZephCraneViewHigh - kZephCraneViewLow) * kZephCraneViewSize);
                const int py =
                    static_cast<int>((y - kZephCraneViewLow) /
                                     (kZephCraneViewHigh - kZephCraneViewLow) * kZephCraneViewSize);
                if (px < 0 || py < 0 || px >= kZephCraneViewSize || py >= kZephCraneViewSize)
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
    CGLZephMultiCrane* m_pCrane = nullptr;
};
} // namespace

TEST_F(ZephCraneDraw, BothForksStandSideBySideOnOnePlatform)
{
    m_pCrane->m_bRack1Visible = m_pCrane->m_bRack2Visible = 0;
    m_pCrane->m_fCranePlatformLength = 1.5f;
    m_pCrane->m_fCraneColumnDiameter = 0.2f;
    m_pCrane->SetTrackMode(1);
    m_pCrane->SetDoubleFork(1);
    m_pCrane->SetPositions(2.0f, 1.0f);
    m_pCrane->m_fForkLift2 = 0.5f; // carriage 2's fork stands higher
    for (int nOrder : {1, 0})
    {
        SCOPED_TRACE(nOrder);
        m_pCrane->m_nCarriageOrder = nOrder;
        Render(false);
        // One platform of two places around the carriage, 2 x 1.5 long.
        EXPECT_GT(Count('R', 0.6, 3.4, 0.9, 1.1), 0);
        EXPECT_EQ(Count('R', 3.6, kZephCraneViewHigh, kZephCraneViewLow, kZephCraneViewHigh), 0);
        // Order 1: carriage 2's fork at the front place, carriage 1's one platform length on.
        const double dFork2 = nOrder == 1 ? 1.25 : 2.75, dFork1 = nOrder == 1 ? 2.75 : 1.25;
        EXPECT_GT(Count('G', dFork2 - 0.15, dFork2 + 0.15, 1.65, 1.9), 0);
        EXPECT_EQ(Count('G', dFork2 - 0.15, dFork2 + 0.15, 1.15, 1.4), 0);
        EXPECT_GT(Count('G', dFork1 - 0.15, dFork1 + 0.15, 1.15, 1.4), 0);
        EXPECT_EQ(Count('G', dFork1 - 0.15, dFork1 + 0.15, 1.65, 1.9), 0);
        // Two masts.
        EXPECT_GT(Count('B', 3.55, 3.65, 2.0, 3.0), 0);
    }
}

TEST_F(ZephCraneDraw, WithoutTheDoubleForkItDrawsAsASingleCrane)
{
    m_pCrane->m_bRack1Visible = m_pCrane->m_bRack2Visible = 0;
    m_pCrane->m_fCranePlatformLength = 1.5f;
    m_pCrane->SetTrackMode(1);
    m_pCrane->SetPositions(2.0f, 1.0f);
    m_pCrane->m_nCarriageOrder = 0;
    m_pCrane->m_fForkLift2 = 0.5f;
    Render(false);
    // One fork on a platform of one place: nothing of a second place or fork.
    EXPECT_GT(Count('G', 1.1, 1.4, 1.15, 1.4), 0);
    EXPECT_EQ(Count('G', 1.6, kZephCraneViewHigh, kZephCraneViewLow, kZephCraneViewHigh), 0);
    EXPECT_GT(Count('R', 0.6, 1.9, 0.9, 1.1), 0);
    EXPECT_EQ(Count('R', 2.2, kZephCraneViewHigh, 0.9, 1.1), 0);
}

TEST_F(ZephCraneDraw, FourBanksStandWithADoubleDeepRack)
{
    m_pCrane->SetDoubleRack(1);
    m_pCrane->RebuildBaySections();
    Render(true);
    for (double x : {-2.25, -1.15, 1.15, 2.25})
        EXPECT_GT(Count('W', x - 0.3, x + 0.3, 0.0, 4.5), 0) << x;
}
