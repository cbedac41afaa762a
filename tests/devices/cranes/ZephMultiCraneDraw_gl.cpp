#include "devices/cranes/GLZephMultiCrane.h"
#include "tests/devices/cranes/CraneDrawView.h"

#include <GL/gl.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// A double-carriage crane of 1.1 m cells: body blue, platform red, racks white, forks green.
class ZephCraneDraw : public CCraneDrawView<CGLZephMultiCrane>
{
protected:
    void SetUp() override
    {
        MakeCrane("ZEPH_");
        std::fill(std::begin(m_pCrane->m_Color5), std::end(m_pCrane->m_Color5), 0.0f);
        m_pCrane->m_Color5[1] = 1.0f;
        m_pCrane->m_fCraneArmHeight = 0.3f;
    }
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
        EXPECT_EQ(Count('R', 3.6, kViewHigh, kViewLow, kViewHigh), 0);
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

TEST_F(ZephCraneDraw, BothForksFollowTheTrackModeOnTheDoublePlatform)
{
    m_pCrane->m_bRack1Visible = m_pCrane->m_bRack2Visible = 0;
    m_pCrane->m_fCranePlatformLength = 1.5f;
    m_pCrane->SetDoubleFork(1);
    m_pCrane->SetPositions(2.0f, 1.0f);
    m_pCrane->m_nCarriageOrder = 1;
    // Without a fork neither place shows an arm; a lifting fork shows one at each place.
    for (int nTrackMode : {0, 1})
    {
        SCOPED_TRACE(nTrackMode);
        m_pCrane->SetTrackMode(nTrackMode);
        Render(false);
        for (double dFork : {1.25, 2.75})
        {
            const int n = Count('G', dFork - 0.15, dFork + 0.15, 1.15, 1.4);
            if (nTrackMode == 0)
            {
                EXPECT_EQ(n, 0) << dFork;
            }
            else
            {
                EXPECT_GT(n, 0) << dFork;
            }
        }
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
    EXPECT_EQ(Count('G', 1.6, kViewHigh, kViewLow, kViewHigh), 0);
    EXPECT_GT(Count('R', 0.6, 1.9, 0.9, 1.1), 0);
    EXPECT_EQ(Count('R', 2.2, kViewHigh, 0.9, 1.1), 0);
}

// Without the double fork the crane is drawn pixel for pixel as a single crane of its geometry,
// whatever the second carriage's fork and job are doing and whichever carriage order it has.
TEST_F(ZephCraneDraw, WithoutTheDoubleForkItDrawsPixelForPixelAsTheSingleCrane)
{
    auto frame = [this]()
    {
        std::vector<unsigned char> pixels;
        for (int y = 0; y < kViewSize; ++y)
            for (int x = 0; x < kViewSize; ++x)
            {
                unsigned char rgb[3];
                CTestGlContext::ReadPixel(x, y, rgb);
                pixels.insert(pixels.end(), rgb, rgb + 3);
            }
        return pixels;
    };
    auto* pSingle = new CGLCrane;
    pSingle->m_strName = "SINGLE";
    pSingle->SetDocument(&m_doc);
    m_doc.AddElement(pSingle, true);
    CGLZephMultiCrane* pZeph = m_pCrane;
    pZeph->m_fCranePlatformLength = 1.5f;
    pZeph->Copy(pSingle);
    for (CGLCrane* p : {static_cast<CGLCrane*>(pZeph), pSingle})
    {
        p->m_bRack1Visible = p->m_bRack2Visible = 0;
        p->SetTrackMode(1);
        p->SetPositions(2.0f, 1.0f);
        std::copy(std::begin(pZeph->m_Color5), std::end(pZeph->m_Color5), p->m_Color5);
        p->m_fCraneArmHeight = pZeph->m_fCraneArmHeight;
        p->m_fCraneArmWidth = pZeph->m_fCraneArmWidth;
        p->m_fCraneArmDepth = pZeph->m_fCraneArmDepth;
        p->m_fForkPosition = 0.3f;
        p->m_fForkLift = 0.1f;
    }
    Render(false, nullptr, pSingle);
    const std::vector<unsigned char> single = frame();
    ASSERT_GT(Count('G', kViewLow, kViewHigh, kViewLow, kViewHigh), 0); // the fork is in view
    for (int nOrder : {0, 1})
    {
        SCOPED_TRACE(nOrder);
        pZeph->m_nCarriageOrder = nOrder;
        pZeph->m_fForkLift2 = 0.5f;
        pZeph->m_fForkPosition2 = 0.6f;
        pZeph->SetForkState2(2);
        pZeph->m_nCraneMode2 = 13;
        Render(false);
        EXPECT_TRUE(frame() == single);
    }
    pZeph->SetDoubleFork(1);
    Render(false);
    EXPECT_FALSE(frame() == single);
}

TEST_F(ZephCraneDraw, FourBanksStandWithADoubleDeepRack)
{
    m_pCrane->SetDoubleRack(1);
    m_pCrane->RebuildBaySections();
    Render(true);
    for (double x : {-2.25, -1.15, 1.15, 2.25})
        EXPECT_GT(Count('W', x - 0.3, x + 0.3, 0.0, 4.5), 0) << x;
}
