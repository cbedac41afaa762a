#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockIOpoint.h"
#include "devices/storage/GLStockPalletManager.h"
#include "document/QoremuDoc.h"
#include "tests/devices/storage/RackTestKit.h"
#include "tests/support/GlContext.h"
#include "tests/support/RecordingViewServices.h"

#include <GL/gl.h>
#include <array>
#include <gtest/gtest.h>
#include <string>

namespace
{
constexpr int kStockViewSize = 140;
constexpr double kStockViewHalf = 3.5; // the view shows -3.5..3.5 of x and z

// A red stock plate of 6 x 6 at the origin with one rack of 4 bays at its low x and z corner,
// holding a green box drawn as a block in (bay 2, level 3); seen from above: screen x = x,
// screen y = -z.
class StockDraw : public RackTest
{
protected:
    void SetUp() override
    {
        RackTest::SetUp();
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kStockViewSize, kStockViewSize));
        m_pStock = new CGLStock(0.0f, 0.0f, 0.0f, "STOCK_D", 50, &m_doc);
        m_doc.AddElement(m_pStock, true);
        m_pStock->SetStockLength(6.0f);
        m_pStock->SetStockWidth(6.0f);
        m_pStock->m_fColor1R = 1.0f;
        m_pStock->m_fColor1G = m_pStock->m_fColor1B = 0.0f;
        m_pStock->SetRackBayCount(4);
        m_pStock->SetRackSpanCount(1);
        m_pStock->SetRackSpanCellCount(4);
        m_pRack = AddRackToStock(m_pStock);
        ASSERT_NE(m_pRack, nullptr);
        m_pRack->SetLoadDrawMode(2);
        CGLBox* pBox = Box();
        pBox->m_fColor1R = pBox->m_fColor1B = 0.0f;
        pBox->m_fColor1G = 1.0f;
        pBox->SetLocation(1, 2, 3);
        ASSERT_EQ(m_pStock->AddBox(pBox), 1);
        float y = 0;
        ASSERT_TRUE(m_pStock->GetCellWorldPosition(1, 2, 3, &m_fCellX, &y, &m_fCellZ));
    }
    // The colour class at a floor point: 'R' red, 'G' green, '-' anything else.
    char At(double x, double z)
    {
        const int px =
            static_cast<int>((x + kStockViewHalf) / (2 * kStockViewHalf) * kStockViewSize);
        const int py =
            static_cast<int>((-z + kStockViewHalf) / (2 * kStockViewHalf) * kStockViewSize);
        unsigned char rgb[3];
        CTestGlContext::ReadPixel(px, py, rgb);
        const bool r = rgb[0] > 150, g = rgb[1] > 150, b = rgb[2] > 150;
        return r && !g && !b ? 'R' : !r && g && !b ? 'G' : '-';
    }
    std::string Render(CQoremuView* pView = nullptr)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-kStockViewHalf, kStockViewHalf, -kStockViewHalf, kStockViewHalf, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_pStock->Draw(pView);
        glFinish();
        // The plate away from the rack, the stored box, and outside the stock.
        return {At(1.5, 1.5), At(m_fCellX, m_fCellZ), At(3.3, 0.0)};
    }
    CGLStock* m_pStock = nullptr;
    float m_fCellX = 0, m_fCellZ = 0;
};
} // namespace

TEST_F(StockDraw, PlateAndRacksByFormAndLock)
{
    EXPECT_EQ(Render(), "RG-");
    m_pStock->SetForm(1); // the plate as an outline: its inside stays dark
    EXPECT_EQ(Render(), "-G-");
    m_pStock->SetForm(2); // no plate, the racks still
    EXPECT_EQ(Render(), "-G-");
    m_pStock->SetForm(0);
    m_pRack->SetLock(1); // locked against moving, the rack still shows
    EXPECT_EQ(Render(), "RG-");
    m_pRack->SetLock(0);
}

TEST_F(StockDraw, AHiddenStockShowsOnlyWhileTheViewShowsHiddenElements)
{
    CRecordingViewServices view;
    SetElementViewServicesResolver(&ResolveRecordingView);
    m_pStock->SetVisible(0);
    struct SCase
    {
        bool bShowHidden, bSelected;
        const char* pszSeen;
    };
    for (const SCase& c : {SCase{false, false, "---"}, SCase{false, true, "---"},
                           SCase{true, false, "RG-"}, SCase{true, true, "RG-"}})
    {
        view.m_bShowHidden = c.bShowHidden;
        m_pStock->m_bSelected = c.bSelected ? 1 : 0;
        EXPECT_EQ(Render(view.AsView()), c.pszSeen)
            << "show hidden " << c.bShowHidden << ", selected " << c.bSelected;
    }
    m_pStock->m_bSelected = 0;
    SetElementViewServicesResolver(nullptr);
}

TEST_F(StockDraw, TurnedStockTurnsItsPlateAndRacks)
{
    m_pStock->SetStockWidth(2.0f);
    m_pStock->SetRotation(0.0f, 90.0f, 0.0f);
    float y = 0;
    ASSERT_TRUE(m_pStock->GetCellWorldPosition(1, 2, 3, &m_fCellX, &y, &m_fCellZ));
    Render();
    // Turned by 90 degrees the 6 x 2 plate covers x -1..1 and z -3..3.
    EXPECT_EQ(At(0.5, 1.0), 'R');
    EXPECT_EQ(At(0.5, -1.0), 'R');
    EXPECT_EQ(At(2.5, 0.0), '-');
    EXPECT_EQ(At(m_fCellX, m_fCellZ), 'G');
}

namespace
{
constexpr int kPointViewSize = 100;

// Pixels of each colour of an in/out point seen from above, 4 m square: [0] its plate (blue),
// [1] its back arrow (green), [2] its front arrow and centre (red), [3] anything lit.
std::array<int, 4> PointColours(CGLStockIOpoint& point, CQoremuView* pView = nullptr)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2.0, 2.0, -2.0, 2.0, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    point.Draw(pView);
    glFinish();
    std::array<int, 4> an{};
    for (int y = 0; y < kPointViewSize; ++y)
        for (int x = 0; x < kPointViewSize; ++x)
        {
            unsigned char rgb[3];
            CTestGlContext::ReadPixel(x, y, rgb);
            const bool r = rgb[0] > 150, g = rgb[1] > 150, b = rgb[2] > 150;
            if (r || g || b)
                ++an[3];
            if (b && !r && !g)
                ++an[0];
            else if (g && !r && !b)
                ++an[1];
            else if (r && !g && !b)
                ++an[2];
        }
    return an;
}
} // namespace

TEST(StockIOpointDraw, EachDirectionShowsItsArrowOverThePlate)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kPointViewSize, kPointViewSize));
    CQoremuDoc doc;
    CGLStockIOpoint point(0.0f, 0.0f, 0.0f, "IO_1", 7, &doc);
    point.SetSize(2.0f, 3.0f, 0.05f);
    point.SetColor1(0.0f, 0.0f, 1.0f);
    point.SetColor2(0.0f, 1.0f, 0.0f);
    point.m_fColor3R = 1.0f;
    point.m_fColor3G = point.m_fColor3B = 0.0f;
    // The arrows stand half a plate high plus 5 mm, as does the centre block: all three show
    // above the plate from above.
    struct SCase
    {
        int nMode;
        bool bBack, bFront;
    };
    for (const SCase& c : {SCase{0, true, true}, SCase{1, false, true}, SCase{2, true, false}})
    {
        point.SetDirectionMode(c.nMode);
        const std::array<int, 4> an = PointColours(point);
        EXPECT_GT(an[0], 500) << "mode " << c.nMode;
        EXPECT_EQ(an[1] > 100, c.bBack) << "mode " << c.nMode << ": " << an[1];
        // The centre block alone is (L/3 x W/3) = 1/9 of the plate; with the front arrow more.
        EXPECT_EQ(an[2] > an[0] / 9 + 100, c.bFront) << "mode " << c.nMode << ": " << an[2];
    }
}

TEST(StockIOpointDraw, AHiddenPointShowsOnlyWhileTheViewShowsHiddenElements)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kPointViewSize, kPointViewSize));
    CRecordingViewServices view;
    SetElementViewServicesResolver(&ResolveRecordingView);
    CQoremuDoc doc;
    CGLStockIOpoint point(0.0f, 0.0f, 0.0f, "IO_2", 8, &doc);
    point.SetSize(2.0f, 3.0f, 0.05f);
    point.SetColor1(0.0f, 0.0f, 1.0f);
    point.SetVisible(0);
    for (const bool bShowHidden : {false, true})
        for (const bool bSelected : {false, true})
        {
            view.m_bShowHidden = bShowHidden;
            point.m_bSelected = bSelected ? 1 : 0;
            EXPECT_EQ(PointColours(point, view.AsView())[3] > 0, bShowHidden)
                << "show hidden " << bShowHidden << ", selected " << bSelected;
        }
    SetElementViewServicesResolver(nullptr);
}

// The initial-inventory manager draws its box, and a camera's target marker over it, only while
// it is visible or the view shows hidden elements: hidden, it leaves the frame empty.
TEST(StockPalletManagerDraw, AHiddenManagerDrawsNothingUnlessTheViewShowsHiddenElements)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kPointViewSize, kPointViewSize));
    CRecordingViewServices view;
    SetElementViewServicesResolver(&ResolveRecordingView);
    CGLStockPalletManager manager;
    manager.SetFlag20(); // marked as a camera's target: its axes show with their labels
    struct SCase
    {
        int bVisible;
        bool bShowHidden, bSeen;
    };
    for (const SCase& c : {SCase{1, false, true}, SCase{0, false, false}, SCase{0, true, true}})
    {
        manager.SetVisible(c.bVisible);
        view.m_bShowHidden = c.bShowHidden;
        view.m_aLabels.clear();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-2.0, 2.0, -2.0, 2.0, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        glDisable(GL_LIGHTING);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        manager.Draw(view.AsView());
        glFinish();
        int nLit = 0;
        for (int y = 0; y < kPointViewSize; ++y)
            for (int x = 0; x < kPointViewSize; ++x)
            {
                unsigned char rgb[3];
                CTestGlContext::ReadPixel(x, y, rgb);
                nLit += rgb[0] > 100 || rgb[1] > 100 || rgb[2] > 100 ? 1 : 0;
            }
        SCOPED_TRACE("visible " + std::to_string(c.bVisible) + ", show hidden " +
                     std::to_string(c.bShowHidden));
        // The 0.8 x 1.0 box alone covers a twentieth of the 4 x 4 m frame.
        EXPECT_EQ(nLit > kPointViewSize * kPointViewSize / 25, c.bSeen) << nLit;
        EXPECT_EQ(view.m_aLabels.size(), c.bSeen ? 3u : 0u);
    }
    SetElementViewServicesResolver(nullptr);
}

// Hidden, the manager leaves the frame empty, but the pick pass still draws its box under its
// element number, so a hidden manager can be picked.
TEST(StockPalletManagerDraw, AHiddenManagerIsStillDrawnForPicking)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kPointViewSize, kPointViewSize));
    CRecordingViewServices view;
    SetElementViewServicesResolver(&ResolveRecordingView);
    CGLStockPalletManager manager;
    manager.m_nId = 77;
    manager.SetVisible(0);
    GLuint aBuffer[64] = {};
    glSelectBuffer(64, aBuffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2.0, 2.0, -2.0, 2.0, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    manager.Draw(view.AsView());
    const GLint nHits = glRenderMode(GL_RENDER);
    ASSERT_GE(nHits, 1);
    EXPECT_EQ(aBuffer[3], 77u) << "the hit carries the manager's element number";
    SetElementViewServicesResolver(nullptr);
}

// Seen from above, the manager is a box of its length by its width in its first colour where it
// stands, turned with it; its second colour is the pallets' and does not show.
TEST(StockPalletManagerDraw, ItsBoxIsItsLengthByWidthInItsFirstColourWhereItStands)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kPointViewSize, kPointViewSize));
    CRecordingViewServices view;
    SetElementViewServicesResolver(&ResolveRecordingView);
    CGLStockPalletManager manager;
    manager.SetSize(1.6f, 0.6f, 0.4f); // length, width, height
    manager.SetColor1(0.9f, 0.9f, 0.0f);
    manager.SetColor2(0.0f, 0.0f, 1.0f);
    manager.SetPositionX(0.5f);
    // The colour at a floor point: 'Y' the first colour, 'B' the second, '-' none.
    const auto at = [](double x, double z)
    {
        const int px = static_cast<int>((x + 2.0) / 4.0 * kPointViewSize);
        const int py = static_cast<int>((-z + 2.0) / 4.0 * kPointViewSize);
        unsigned char rgb[3];
        CTestGlContext::ReadPixel(px, py, rgb);
        return rgb[0] > 180 && rgb[1] > 180 && rgb[2] < 80 ? 'Y' : rgb[2] > 180 ? 'B' : '-';
    };
    struct SCase
    {
        float fTurn;
        std::string strExpected; // at (1.1, 0), (-0.2, 0), (-0.6, 0), (0.5, 0.6), (0.5, 0)
    };
    for (const SCase& c : {SCase{0.0f, "YY--Y"}, SCase{90.0f, "---YY"}})
    {
        SCOPED_TRACE(c.fTurn);
        manager.SetRotationZ(c.fTurn);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-2.0, 2.0, -2.0, 2.0, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        glDisable(GL_LIGHTING);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        manager.Draw(view.AsView());
        glFinish();
        const std::string strSeen = {at(1.1, 0.0), at(-0.2, 0.0), at(-0.6, 0.0), at(0.5, 0.6),
                                     at(0.5, 0.0)};
        EXPECT_EQ(strSeen, c.strExpected);
    }
    SetElementViewServicesResolver(nullptr);
}
