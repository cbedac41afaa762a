#include "devices/cranes/GLWemb.h"
#include "document/QoremuDoc.h"
#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace
{
constexpr int kWembViewSize = 200;
constexpr double kWembViewLow = -1.0, kWembViewHigh = 15.0; // on both axes

// Front view of the rack: screen x = distance along the bays, screen y = height.
void RenderWemb(CGLElement& element)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(kWembViewLow, kWembViewHigh, kWembViewLow, kWembViewHigh, -40.0, 40.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    element.Draw(nullptr);
    glFinish();
}

// Pixels of one colour class (red, green or any lit) in a box of screen metres.
int CountWembPixels(char c, double x0, double x1, double y0, double y1)
{
    int n = 0;
    const double dStep = (kWembViewHigh - kWembViewLow) / kWembViewSize;
    for (double x = x0; x <= x1; x += dStep)
        for (double y = y0; y <= y1; y += dStep)
        {
            const int px = static_cast<int>((x - kWembViewLow) / (kWembViewHigh - kWembViewLow) *
                                            kWembViewSize);
            const int py = static_cast<int>((y - kWembViewLow) / (kWembViewHigh - kWembViewLow) *
                                            kWembViewSize);
            if (px < 0 || py < 0 || px >= kWembViewSize || py >= kWembViewSize)
                continue;
            unsigned char rgb[3];
            CTestGlContext::ReadPixel(px, py, rgb);
            const bool r = rgb[0] > 150, g = rgb[1] > 150, b = rgb[2] > 150;
            n += (c == 'R' && r && !g && !b) || (c == 'G' && !r && g && !b) ||
                         (c == '*' && (rgb[0] + rgb[1] + rgb[2]) > 30)
                     ? 1
                     : 0;
        }
    return n;
}
} // namespace

TEST(CGLWembDraw, TheRackShowsItsLoadsAndTheCarsOfAShownBank)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kWembViewSize, kWembViewSize));
    CQoremuDoc doc;
    auto* pRack = new CGLWemb;
    pRack->m_strName = "WEMB_1";
    pRack->m_pDocument = &doc;
    doc.AddElement(pRack, true);
    pRack->SetBayCount(10);
    pRack->SetLevelCount(4);
    pRack->NormaliseRackCounts();
    auto* pShuttle = new CGLWembDory;
    pShuttle->m_strName = "WEMB_DORY_1";
    pShuttle->m_pDocument = &doc;
    pShuttle->m_nBank = 1;
    pShuttle->m_nLevel = 1;
    pShuttle->SetColor1(0.0f, 1.0f, 0.0f);
    pShuttle->SetColor2(0.0f, 1.0f, 0.0f);
    pShuttle->SetRotation(0.0f, -90.0f, 0.0f);
    pShuttle->SetPosition(0.0f, 0.5f, 0.0f);
    doc.AddElement(pShuttle, true);
    pRack->AttachCar(pShuttle);
    CGLElement* pLoad = doc.CreateBox();
    pLoad->SetSize(0.3f, 0.3f, 0.3f);
    pLoad->SetColor1(1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(pRack->AddRackPallet(pLoad, 2, 6, 2));
    CGLElement* pBank1Load = doc.CreateBox();
    pBank1Load->SetSize(0.3f, 0.3f, 0.3f);
    pBank1Load->SetColor1(1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(pRack->AddRackPallet(pBank1Load, 1, 9, 3));
    RenderWemb(*pRack);
    EXPECT_GT(CountWembPixels('R', 4.16, 4.76, 2.5, 3.0), 4) << "bank 1, bay 9, level 3";
    // The frame spans the 10 bays (5.2 m) up to the top level (3.75 m); the load stands in bay
    // 6 (2.6..3.12 m) on level 2 (from 1.95 m); the shuttle runs low along the row.
    EXPECT_GT(CountWembPixels('*', 0.0, 5.2, 0.0, 3.75), 50);
    EXPECT_EQ(CountWembPixels('*', 6.0, 15.0, 0.3, 15.0), 0);
    EXPECT_EQ(CountWembPixels('*', -1.0, 15.0, 4.2, 15.0), 0);
    EXPECT_GT(CountWembPixels('R', 2.6, 3.2, 1.9, 2.4), 4);
    EXPECT_EQ(CountWembPixels('R', 0.0, 2.3, -1.0, 15.0), 0);
    EXPECT_GT(CountWembPixels('G', -1.0, 6.0, 0.3, 0.8), 4);
    // Bank 1 hidden: its shuttle goes with it; the rack and the loads stored in either bank
    // stay.
    pRack->SetShowBank(1, 0);
    RenderWemb(*pRack);
    EXPECT_EQ(CountWembPixels('G', -1.0, 15.0, -1.0, 15.0), 0);
    EXPECT_GT(CountWembPixels('R', 2.6, 3.2, 1.9, 2.4), 4);
    EXPECT_GT(CountWembPixels('R', 4.16, 4.76, 2.5, 3.0), 4) << "bank 1's stored load";
    pRack->SetShowBank(2, 0);
    RenderWemb(*pRack);
    EXPECT_GT(CountWembPixels('*', 0.0, 2.3, 1.0, 3.75), 10) << "the frame, both banks hidden";
}

// A level's transfer car carries its batch: once full it runs to the far end of its level, and
// the loads go with the carriage instead of staying where the lift put them.
TEST(CGLWembDraw, ATransferCarCarriesItsBatchToTheFarEnd)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kWembViewSize, kWembViewSize));
    CQoremuDoc doc;
    auto* pCar = new CGLWembReserverOutput;
    pCar->m_strName = "WEMB_CAR_1";
    pCar->m_pDocument = &doc;
    doc.AddElement(pCar, true);
    for (int i = 0; i < 5; ++i)
    {
        CGLElement* pLoad = doc.CreateBox();
        pLoad->SetSize(0.3f, 0.3f, 0.3f);
        pLoad->SetColor1(1.0f, 0.0f, 0.0f);
        ASSERT_TRUE(pCar->AddBox(pLoad));
        pLoad->SetLocalX(1.0f + 0.4f * static_cast<float>(i)); // 0.85 .. 2.75 m along the car
    }
    // Seen from the front (screen x = along the level, screen y = height) before it starts.
    const auto render = [&]
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(kWembViewLow, kWembViewHigh, kWembViewLow, kWembViewHigh, -40.0, 40.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        pCar->Draw(nullptr);
        glFinish();
    };
    render();
    EXPECT_GT(CountWembPixels('R', 0.9, 2.7, 0.0, 0.4), 20);
    EXPECT_EQ(CountWembPixels('R', 3.0, 15.0, -1.0, 15.0), 0);
    for (int i = 0; i < 600; ++i)
        pCar->TransferStep(0.05f, 0, nullptr);
    ASSERT_NEAR(pCar->GetCarPosition(), 6.81f - 2.88f / 2.0f, 1e-3);
    // The carriage went 3.93 m: so did its loads (4.78 .. 6.68 m).
    render();
    EXPECT_GT(CountWembPixels('R', 4.9, 6.6, 0.0, 0.4), 20);
    EXPECT_EQ(CountWembPixels('R', -1.0, 4.6, -1.0, 15.0), 0);
}

// A translucent rack keeps its frame for the translucent pass and still shows its stored loads
// in the opaque one.
TEST(CGLWembDraw, ATranslucentRackStillShowsItsLoads)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kWembViewSize, kWembViewSize));
    CQoremuDoc doc;
    auto* pRack = new CGLWemb;
    pRack->m_strName = "WEMB_1";
    pRack->m_pDocument = &doc;
    doc.AddElement(pRack, true);
    pRack->SetBayCount(10);
    pRack->SetLevelCount(4);
    pRack->NormaliseRackCounts();
    CGLElement* pLoad = doc.CreateBox();
    pLoad->SetSize(0.3f, 0.3f, 0.3f);
    pLoad->SetColor1(1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(pRack->AddRackPallet(pLoad, 2, 6, 2));
    RenderWemb(*pRack);
    ASSERT_GT(CountWembPixels('*', 0.0, 2.3, 1.0, 3.75), 10) << "the frame, beside the load";
    pRack->SetTranslucent(true);
    RenderWemb(*pRack);
    EXPECT_GT(CountWembPixels('R', 2.6, 3.2, 1.9, 2.4), 4) << "the load in bay 6 on level 2";
    EXPECT_EQ(CountWembPixels('*', 0.0, 2.3, 1.0, 3.75), 0) << "the frame waits";
}
