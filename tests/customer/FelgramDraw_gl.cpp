#include "customer/FelgramFork.h"
#include "customer/FelgramStock.h"
#include "document/QoremuDoc.h"
#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace
{
constexpr int kSize = 200;
constexpr double kLow = -1.0, kHigh = 15.0; // the view shows kLow..kHigh on both axes

// Front view of the model: screen x = model z (along the bays), screen y = height.
void Render(CGLElement& element)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(kLow, kHigh, kLow, kHigh, -40.0, 40.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    element.Draw(nullptr);
    glFinish();
}

// Pixels of one colour class (red, green, blue or any lit) in a box of screen metres.
int Count(char c, double x0, double x1, double y0, double y1)
{
    int n = 0;
    const double dStep = (kHigh - kLow) / kSize;
    for (double x = x0; x <= x1; x += dStep)
        for (double y = y0; y <= y1; y += dStep)
        {
            const int px = static_cast<int>((x - kLow) / (kHigh - kLow) * kSize);
            const int py = static_cast<int>((y - kLow) / (kHigh - kLow) * kSize);
            if (px < 0 || py < 0 || px >= kSize || py >= kSize)
                continue;
            unsigned char rgb[3];
            CTestGlContext::ReadPixel(px, py, rgb);
            const bool r = rgb[0] > 150, g = rgb[1] > 150, b = rgb[2] > 150;
            n += (c == 'R' && r && !g && !b) || (c == 'G' && !r && g && !b) ||
                         (c == 'B' && !r && !g && b) ||
                         (c == '*' && (rgb[0] + rgb[1] + rgb[2]) > 30)
                     ? 1
                     : 0;
        }
    return n;
}
} // namespace

TEST(CFelgramStockDraw, TheRackFrameStandsOverItsBaysAndAStoredLoadShowsInItsCell)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CQoremuDoc doc;
    auto* pStock = new CFelgramStock(0.0f, 0.0f, 0.0f, "SHELF_1", 1, &doc);
    doc.AddElement(pStock, true);
    pStock->SetColor1(0.0f, 0.0f, 1.0f);
    pStock->SetColor2(0.0f, 0.0f, 1.0f);
    Render(*pStock);
    // The frame spans the 12 bays (13.2 m) up to the top level; nothing beyond it.
    EXPECT_GT(Count('*', 0.0, 13.2, 0.0, 2.6), 50);
    EXPECT_EQ(Count('*', 13.6, 15.0, -1.0, 15.0), 0);
    EXPECT_EQ(Count('*', -1.0, 15.0, 3.0, 15.0), 0);
    const int nRedBefore = Count('R', 5.6, 6.5, 1.45, 2.3);
    CGLElement* pLoad = doc.CreateBox();
    pLoad->SetSize(0.8f, 0.8f, 0.8f);
    pLoad->SetColor1(1.0f, 0.0f, 0.0f);
    pLoad->SetLocation(1, 6, 2);
    ASSERT_EQ(pStock->StoreLoad(pLoad), 1);
    Render(*pStock);
    EXPECT_EQ(nRedBefore, 0);
    EXPECT_GT(Count('R', 5.6, 6.5, 1.45, 2.3), 20); // bay 6 level 2: 5.5..6.6 m, from 1.425 m
    EXPECT_EQ(Count('R', 0.0, 5.0, -1.0, 15.0), 0);
}

TEST(CFelgramForkDraw, TheTruckAndItsRaisedForksShowTheirColours)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CQoremuDoc doc;
    auto* pFork = new CFelgramFork(0.0f, 0.0f, 6.0f, "FORK_1", 1, &doc);
    doc.AddElement(pFork, true);
    pFork->SetColor1(0.0f, 0.0f, 1.0f);
    pFork->SetColor2(0.0f, 1.0f, 0.0f);
    pFork->SetColor3(1.0f, 0.0f, 0.0f);
    Render(*pFork);
    // Body (blue) low behind the mast, the mast (green) up to the fork height.
    EXPECT_GT(Count('B', 4.0, 8.0, 0.0, 1.0), 10);
    EXPECT_GT(Count('G', 4.0, 8.0, 1.2, 2.0), 3);
    EXPECT_EQ(Count('*', -1.0, 15.0, 2.3, 15.0), 0);
    EXPECT_EQ(Count('*', 9.0, 15.0, -1.0, 15.0), 0);
}
