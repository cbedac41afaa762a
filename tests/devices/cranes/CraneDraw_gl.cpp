#include "devices/cranes/GLCrane.h"
#include "document/QoremuDoc.h"
#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace
{
constexpr int kCraneViewSize = 200;
constexpr double kCraneViewLow = -3.0, kCraneViewHigh = 5.0; // on both axes

// A crane of 2 x 10 x 5 cells of 1.1 m: body blue, platform red, racks white, pallets green.
class CraneDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kCraneViewSize, kCraneViewSize));
        m_pCrane = new CGLCrane;
        int nId = 0;
        m_pCrane->m_strName = m_doc.NewElementName("CRANE_", &nId);
        m_pCrane->m_nId = nId;
        m_pCrane->SetDocument(&m_doc);
        m_doc.AddElement(m_pCrane, true);
        m_pCrane->SetTrackMode(0);
        m_pCrane->SetColor1(0.0f, 0.0f, 1.0f);
        m_pCrane->SetColor3(1.0f, 0.0f, 0.0f);
        std::fill(std::begin(m_pCrane->m_Color4), std::end(m_pCrane->m_Color4), 1.0f);
        m_pCrane->m_fCranePlatformHeight = 0.3f; // thick enough to be seen from the side
        m_pCrane->m_nPalletDrawMode = 2;
    }
    CGLElement* Pallet(int nBank, int nBay, int nLevel)
    {
        CGLElement* p = m_doc.CreatePallet();
        p->m_nBank = nBank;
        p->m_nBay = nBay;
        p->m_nLevel = nLevel;
        p->SetColor1(0.0f, 1.0f, 0.0f);
        EXPECT_TRUE(nBank == 1 ? m_pCrane->AddRackPallet1(p) : m_pCrane->AddRackPallet2(p));
        return p;
    }
    // Side view: screen x = -z (along the aisle, away from the origin), screen y = height. Top
    // view: screen x = x (across the aisle), screen y = -z.
    void Render(bool bTop)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(kCraneViewLow, kCraneViewHigh, kCraneViewLow, kCraneViewHigh, -20.0, 20.0);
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
        const double dStep = (kCraneViewHigh - kCraneViewLow) / kCraneViewSize;
        for (double x = x0; x <= x1; x += dStep)
            for (double y = y0; y <= y1; y += dStep)
            {
                const int px = static_cast<int>((x - kCraneViewLow) /
                                                (kCraneViewHigh - kCraneViewLow) * kCraneViewSize);
                const int py = static_cast<int>((y - kCraneViewLow) /
                                                (kCraneViewHigh - kCraneViewLow) * kCraneViewSize);
                if (px < 0 || py < 0 || px >= kCraneViewSize || py >= kCraneViewSize)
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
    CGLCrane* m_pCrane = nullptr;
};
} // namespace

TEST_F(CraneDraw, PlatformStandsAtTheTravelAndLiftPositions)
{
    m_pCrane->m_bRack1Visible = m_pCrane->m_bRack2Visible = 0;
    m_pCrane->SetPositions(3.0f, 2.0f);
    Render(false);
    // The platform reaches 1.2 from the carriage at 3.0 toward the origin; its top is at
    // lift + base height = 2.13.
    EXPECT_GT(Count('R', 1.9, 2.9, 1.9, 2.1), 100);
    EXPECT_EQ(Count('R', kCraneViewLow, 1.7, kCraneViewLow, kCraneViewHigh), 0);
    EXPECT_EQ(Count('R', 3.1, kCraneViewHigh, kCraneViewLow, kCraneViewHigh), 0);
    EXPECT_EQ(Count('R', kCraneViewLow, kCraneViewHigh, kCraneViewLow, 1.75), 0);
    EXPECT_EQ(Count('R', kCraneViewLow, kCraneViewHigh, 2.2, kCraneViewHigh), 0);
    // The masts (blue) stand at either end of it.
    EXPECT_GT(Count('B', 3.02, 3.13, 0.5, 1.5), 0);
    EXPECT_GT(Count('B', 1.67, 1.78, 0.5, 1.5), 0);
    m_pCrane->SetPositions(0.5f, 0.5f);
    Render(false);
    EXPECT_EQ(Count('R', 1.9, 2.9, 1.9, 2.1), 0);
    EXPECT_GT(Count('R', -0.6, 0.4, 0.4, 0.6), 0);
}

TEST_F(CraneDraw, RackSidesAndPalletsFollowBankCountAndDrawMode)
{
    Pallet(1, 2, 1);
    Pallet(2, 4, 1);
    struct SCase
    {
        int nBanks;
        int nDrawMode;
        bool bSide1, bSide2, bPallets;
    };
    for (const SCase& c : {SCase{2, 2, true, true, true}, SCase{1, 2, true, false, true},
                           SCase{2, 0, true, true, false}})
    {
        SCOPED_TRACE(c.nBanks * 10 + c.nDrawMode);
        m_pCrane->SetBankCount(c.nBanks);
        m_pCrane->m_nPalletDrawMode = c.nDrawMode;
        Render(true);
        // Side 1 at x = -1.15 and side 2 at +1.15, 11 m along the aisle.
        EXPECT_EQ(Count('W', -1.8, -0.6, 0.0, 4.5) > 0, c.bSide1);
        EXPECT_EQ(Count('W', 0.6, 1.8, 0.0, 4.5) > 0, c.bSide2);
        // Bay 2 of side 1 is centred 1.65 along the aisle, bay 4 of side 2 at 3.85.
        EXPECT_EQ(Count('G', -1.5, -0.8, 1.3, 2.0) > 0, c.bPallets);
        EXPECT_EQ(Count('G', 0.8, 1.5, 3.5, 4.2) > 0, c.bPallets && c.nBanks == 2);
        EXPECT_EQ(Count('G', -1.5, -0.8, 2.3, 4.5), 0);
    }
}

TEST_F(CraneDraw, PickNamesAreTheElementIds)
{
    CGLElement* pPallet = Pallet(1, 1, 1);
    m_pCrane->m_nPalletDrawMode = 1; // the pallet draws itself
    std::vector<GLuint> buffer(4096, 0);
    glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    Render(true);
    const GLint nHits = glRenderMode(GL_RENDER);
    ASSERT_GT(nHits, 0);
    std::set<GLuint> names;
    for (GLint i = 0, k = 0; i < nHits && k + 3 < static_cast<GLint>(buffer.size()); ++i)
    {
        const GLuint nNames = buffer[static_cast<std::size_t>(k)];
        for (GLuint j = 0; j < nNames; ++j)
            names.insert(buffer[static_cast<std::size_t>(k) + 3 + j]);
        k += 3 + static_cast<GLint>(nNames);
    }
    EXPECT_TRUE(names.count(static_cast<GLuint>(m_pCrane->m_nId)));
    for (GLuint n : names)
        EXPECT_TRUE(n == static_cast<GLuint>(m_pCrane->m_nId) ||
                    n == static_cast<GLuint>(pPallet->m_nId))
            << n;
}

// Drawing reads the model only: a crane drawn after every sub-step stores the same pallets the
// same way as one that is never drawn.
TEST_F(CraneDraw, DrawnAndUndrawnCranesRunAlike)
{
    struct SState
    {
        float fTravel, fLift, fFork;
        int nMode, nForkState, nStored;
        bool operator==(const SState&) const = default;
    };
    auto run = [this](bool bDraw)
    {
        CGLCrane& crane = *m_pCrane;
        crane.SetTrackMode(1);
        crane.SetPositions(1.0f, 1.0f);
        crane.m_nPalletDrawMode = 1;
        std::vector<SState> states;
        for (int nBay : {3, 7, 9})
        {
            CGLElement* p = m_doc.CreatePallet();
            p->SetLocation(2, nBay, nBay % 5 + 1);
            EXPECT_TRUE(crane.AddBox(p));
            for (int i = 0; i < 3000 && !crane.IsIdle(); ++i)
            {
                crane.TransferStep(0.05f, 0, nullptr);
                if (bDraw)
                    Render(i % 2 == 0);
                states.push_back({crane.GetTravelPosition(), crane.GetLiftPosition(),
                                  crane.GetForkPosition(), crane.GetCraneMode(),
                                  crane.GetForkState(), crane.CountRackPallets(2)});
            }
        }
        EXPECT_EQ(crane.CountRackPallets(2), 3);
        crane.ClearRack();
        return states;
    };
    const std::vector<SState> undrawn = run(false);
    const std::vector<SState> drawn = run(true);
    ASSERT_GT(undrawn.size(), 100u);
    EXPECT_TRUE(drawn == undrawn);
}
