#include "devices/storage/GLIntelligentCartRack.h"
#include "tests/devices/storage/RackTestKit.h"
#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <functional>
#include <gtest/gtest.h>

namespace
{
constexpr int kCartRackViewSize = 160;
constexpr double kCartRackViewLow = -0.25, kCartRackViewHigh = 1.75; // both ways

enum EView
{
    SIDE,  // screen x across the rack, screen y up
    TOP,   // looking down: screen x across, screen y along the positions
    BELOW, // looking up from under the rack, the same way round
};

// A cart rack of one span (three positions of 0.6 m): flaps red on top and blue below, frame in
// its grey post colour, its pallets green.
class CartRackDraw : public RackTest
{
protected:
    void SetUp() override
    {
        RackTest::SetUp();
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kCartRackViewSize, kCartRackViewSize));
        m_pCart = new CGLIntelligentCartRack;
        m_pCart->m_strName = "INTELLIGENT_CART_RACK_D";
        m_pCart->SetDocument(&m_doc);
        m_doc.AddElement(m_pCart, true);
        m_pCart->SetSpanCount(1);
        m_pCart->SetCellLength(0.6f);
        m_pCart->SetBarrier(0);
        m_pCart->UpdateSpans();
        m_pCart->RebuildCells();
        m_pCart->RebuildGeometry();
        m_pCart->SetColor1(1.0f, 0.0f, 0.0f);
        m_pCart->SetColor2(0.0f, 0.0f, 1.0f);
    }
    // Draws in the view and counts the pixels of a colour class ('R', 'G', 'B', grey '+') in the
    // rectangle of view coordinates.
    int Count(EView view, const std::function<void()>& draw, char cClass, double x0, double y0,
              double x1, double y1)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(kCartRackViewLow, kCartRackViewHigh, kCartRackViewLow, kCartRackViewHigh, -10.0,
                10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Seen from the top or from below, the screen y runs along the positions.
        if (view == TOP)
        {
            glScaled(1.0, -1.0, 1.0);
            glRotated(90.0, 1.0, 0.0, 0.0);
        }
        else if (view == BELOW)
            glRotated(-90.0, 1.0, 0.0, 0.0);
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw();
        glFinish();
        int n = 0;
        const auto px = [](double v)
        {
            return static_cast<int>((v - kCartRackViewLow) /
                                    (kCartRackViewHigh - kCartRackViewLow) * kCartRackViewSize);
        };
        for (int y = px(y0); y < px(y1); ++y)
            for (int x = px(x0); x < px(x1); ++x)
            {
                unsigned char rgb[3];
                CTestGlContext::ReadPixel(x, y, rgb);
                const bool r = rgb[0] > 150, g = rgb[1] > 150, b = rgb[2] > 150;
                const bool grey =
                    rgb[0] > 60 && rgb[0] < 200 && rgb[0] == rgb[1] && rgb[1] == rgb[2];
                const char c = r && !g && !b   ? 'R'
                               : !r && g && !b ? 'G'
                               : !r && !g && b ? 'B'
                               : grey          ? '+'
                                               : '-';
                n += c == cClass ? 1 : 0;
            }
        return n;
    }
    CGLIntelligentCartRack* m_pCart = nullptr;
};
} // namespace

// Seen from the side the frame stands at the near edge; the loads show only with the load
// display on.
TEST_F(CartRackDraw, FrameAndPalletsShowFromTheSide)
{
    m_pCart->ResetForRun();
    ASSERT_EQ(m_pCart->GetWorkList().size(), 9u);
    for (CGLElement* p : m_pCart->GetWorkList())
        p->SetColor1(0.0f, 1.0f, 0.0f);
    const auto draw = [this] { m_pCart->Draw(nullptr); };
    // The straight upright of 1.13 m at x 0..0.05.
    EXPECT_GT(Count(SIDE, draw, '+', 0.0, 0.3, 0.05, 1.0), 20);
    // The pallets lie on the shelves, the lowest one beyond x 0.8.
    EXPECT_GT(Count(SIDE, draw, 'G', 0.8, 0.0, 1.3, 0.5), 20);
    m_pCart->SetShowMark1(0);
    EXPECT_EQ(Count(SIDE, draw, 'G', -0.25, -0.25, 1.75, 1.75), 0);
}

// The flaps lie on their shelves with colour 1 on top and colour 2 below; only the flap opened
// swings away.
TEST_F(CartRackDraw, FlapsShowTheirTwoColoursAndSwingOpen)
{
    const auto flaps = [this] { m_pCart->DrawFlaps(); };
    // The lowest shelf's flap runs from its hinge at x 0.56 to 0.86; the upper flaps end before
    // x 0.7. The first position is 0..0.6 along the rack.
    EXPECT_GT(Count(TOP, flaps, 'R', 0.72, 0.1, 0.84, 0.5), 50);
    EXPECT_EQ(Count(TOP, flaps, 'B', 0.72, 0.1, 0.84, 0.5), 0);
    EXPECT_GT(Count(BELOW, flaps, 'B', 0.72, 0.1, 0.84, 0.5), 50);
    EXPECT_EQ(Count(BELOW, flaps, 'R', 0.72, 0.1, 0.84, 0.5), 0);

    m_pCart->OpenFlap(1, 1);
    EXPECT_EQ(Count(TOP, flaps, 'R', 0.72, 0.1, 0.84, 0.5), 0);
    // Positions 2 and 3 keep their closed flaps.
    EXPECT_GT(Count(TOP, flaps, 'R', 0.72, 0.7, 0.84, 1.7), 200);
    m_pCart->CloseAllFlaps();
    EXPECT_GT(Count(TOP, flaps, 'R', 0.72, 0.1, 0.84, 0.5), 50);
}

// The lowest shelf is a board 0.1 m thick; the middle shelf's board, sloped by 30° from 0.615 m,
// is 0.05 m thick, so a column of the side view crosses it over about 0.058 m.
TEST_F(CartRackDraw, TheMiddleShelfIsAThinBoard)
{
    const auto draw = [this] { m_pCart->DrawFrame(); };
    // A column 0.1 m wide, 8 pixels: about 4.6 rows of the thin board each, 9 for a 0.1 m board.
    const int n = Count(SIDE, draw, '+', 0.2, 0.4, 0.3, 0.75);
    EXPECT_GT(n, 25);
    EXPECT_LT(n, 55);
}
