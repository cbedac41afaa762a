#include "devices/storage/GLMovableRack.h"
#include "devices/storage/GLMovableStock.h"
#include "tests/devices/storage/RackTestKit.h"
#include "tests/support/GlContext.h"
#include "tests/support/RecordingViewServices.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace
{
constexpr int kMovableRackViewSize = 120;

// Lit pixels of a movable rack of 12 bays and 3 levels seen from its end, 8 m square.
int DrawnPixels(CGLMovableRack& rack, CQoremuView* pView = nullptr)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4.0, 4.0, -1.0, 7.0, -20.0, 20.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    rack.Draw(pView);
    glFinish();
    int n = 0;
    for (int y = 0; y < kMovableRackViewSize; ++y)
        for (int x = 0; x < kMovableRackViewSize; ++x)
        {
            unsigned char rgb[3];
            CTestGlContext::ReadPixel(x, y, rgb);
            n += rgb[0] + rgb[1] + rgb[2] > 60 ? 1 : 0;
        }
    return n;
}
} // namespace

TEST(MovableRackDraw, AVisibleRackDrawsItsFrameAHiddenOneNothing)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kMovableRackViewSize, kMovableRackViewSize));
    CQoremuDoc doc;
    CGLMovableRack rack(0.0f, 0.0f, 0.0f, "MS_0", 1, &doc, nullptr);
    rack.SetColor1(0.9f, 0.9f, 0.9f);
    rack.SetVisible(1);
    EXPECT_GT(DrawnPixels(rack), 50);
    rack.SetVisible(0);
    EXPECT_EQ(DrawnPixels(rack), 0);
}

TEST(MovableRackDraw, AHiddenRackShowsOnlyWhileTheViewShowsHiddenElements)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kMovableRackViewSize, kMovableRackViewSize));
    CRecordingViewServices view;
    SetElementViewServicesResolver(&ResolveRecordingView);
    CQoremuDoc doc;
    CGLMovableRack rack(0.0f, 0.0f, 0.0f, "MS_0", 1, &doc, nullptr);
    rack.SetColor1(0.9f, 0.9f, 0.9f);
    rack.SetVisible(0);
    struct SCase
    {
        bool bShowHidden, bSelected, bDrawn;
    };
    for (const SCase& c : {SCase{false, false, false}, SCase{false, true, false},
                           SCase{true, false, true}, SCase{true, true, true}})
    {
        view.m_bShowHidden = c.bShowHidden;
        rack.m_bSelected = c.bSelected ? 1 : 0;
        EXPECT_EQ(DrawnPixels(rack, view.AsView()) > 50, c.bDrawn)
            << "show hidden " << c.bShowHidden << ", selected " << c.bSelected;
    }
    SetElementViewServicesResolver(nullptr);
}

namespace
{
// Pixels of the stock's colour (walls) and lit pixels of anything, seen along the bays from the
// front end (bFront) or from the back end.
struct SStockPixels
{
    int nWall = 0, nLit = 0;
};

SStockPixels DrawStockFromEnd(CGLMovableStock& stock, bool bFront)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-10.0, 10.0, -2.0, 18.0, -40.0, 40.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (bFront)
        glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    stock.Draw(nullptr);
    glFinish();
    SStockPixels c;
    for (int y = 0; y < kMovableRackViewSize; ++y)
        for (int x = 0; x < kMovableRackViewSize; ++x)
        {
            unsigned char rgb[3];
            CTestGlContext::ReadPixel(x, y, rgb);
            c.nLit += rgb[0] + rgb[1] + rgb[2] > 60 ? 1 : 0;
            c.nWall += rgb[0] > 200 && rgb[1] < 60 && rgb[2] < 60 ? 1 : 0;
        }
    return c;
}
} // namespace

// The movable stock draws its racks and, when set, its end walls in its own colour; a wall adds
// pixels of that colour and the racks stay drawn.
TEST(MovableRackDraw, AMovableStockDrawsItsRacksAndItsWalls)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kMovableRackViewSize, kMovableRackViewSize));
    CQoremuDoc doc;
    CGLMovableStock stock(0.0f, 0.0f, 0.0f, "MS", 1, &doc);
    stock.SetColor1(1.0f, 0.0f, 0.0f);
    stock.SetRackCount(3.0f);
    stock.Revalidate();
    for (CGLElement* p : stock.GetWorkList())
        p->SetColor1(0.9f, 0.9f, 0.9f);
    for (bool bFront : {true, false})
    {
        const SStockPixels none = DrawStockFromEnd(stock, bFront);
        EXPECT_GT(none.nLit, 50) << "the racks";
        EXPECT_EQ(none.nWall, 0);
    }
    stock.SetWall(1);
    EXPECT_GT(DrawStockFromEnd(stock, true).nWall, 100) << "the front wall";
    stock.SetWall(2);
    EXPECT_GT(DrawStockFromEnd(stock, false).nWall, 100) << "the back wall";
}

// The walls are drawn back by RackCount gaps from where the last rack left the drawing: at the
// stock's x origin for a whole count, half a gap along for 2.5 racks (which are three), the back
// wall at the same x as the front one.
TEST(MovableRackDraw, TheWallsStepBackByRackCountGaps)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kMovableRackViewSize, kMovableRackViewSize));
    CQoremuDoc doc;
    CGLMovableStock stock(0.0f, 0.0f, 0.0f, "MS", 1, &doc);
    stock.SetColor1(1.0f, 0.0f, 0.0f);
    stock.SetSpace(1.0f);
    // The x of the leftmost wall pixel, in metres: 6 pixels a metre from x = -1.
    const auto LeftEdge = [&]
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1.0, 19.0, -2.0, 18.0, -40.0, 40.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        stock.Draw(nullptr);
        glFinish();
        for (int x = 0; x < kMovableRackViewSize; ++x)
            for (int y = 0; y < kMovableRackViewSize; ++y)
            {
                unsigned char rgb[3];
                CTestGlContext::ReadPixel(x, y, rgb);
                if (rgb[0] > 200 && rgb[1] < 60 && rgb[2] < 60)
                    return -1.0 + (x + 0.5) / 6.0;
            }
        return 100.0;
    };
    struct SCase
    {
        float fRackCount;
        int bFront, bBack;
        double dEdge;
    };
    const SCase cases[] = {
        {3.0f, 1, 0, 0.0}, {3.0f, 0, 1, 0.0}, {2.5f, 1, 0, 0.5},
        {2.5f, 0, 1, 0.5}, {2.5f, 1, 1, 0.5},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fRackCount << " racks, walls " << c.bFront << c.bBack);
        stock.SetRackCount(c.fRackCount);
        stock.Revalidate();
        for (CGLElement* p : stock.GetWorkList())
            p->SetVisible(0); // only the walls are drawn
        stock.SetFrontWall(c.bFront);
        stock.SetBackWall(c.bBack);
        EXPECT_NEAR(LeftEdge(), c.dEdge, 0.2);
    }
}

// A selected stock shows its racks selected, also the racks it makes anew when a count is
// edited while it stays selected (a parameter file read into the model: the document then
// refreshes every element).
TEST(MovableRackDraw, RacksShowTheSelectionOfTheirStockAfterARebuild)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kMovableRackViewSize, kMovableRackViewSize));
    CQoremuDoc doc;
    auto* pStock = new CGLMovableStock(0.0f, 0.0f, 0.0f, "MS", 1, &doc);
    doc.AddElement(pStock, true);
    pStock->SetColor1(0.0f, 0.0f, 1.0f); // the racks take it; the stock draws no wall here
    pStock->SetRackCount(2.0f);
    pStock->Revalidate();
    // Rack pixels drawn plain (blue) and drawn selected (paled: red rises).
    const auto Count = [&]
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-10.0, 10.0, -2.0, 18.0, -40.0, 40.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        pStock->Draw(nullptr);
        glFinish();
        std::pair<int, int> n{0, 0}; // plain, selected
        for (int y = 0; y < kMovableRackViewSize; ++y)
            for (int x = 0; x < kMovableRackViewSize; ++x)
            {
                unsigned char rgb[3];
                CTestGlContext::ReadPixel(x, y, rgb);
                n.first += rgb[2] > 200 && rgb[0] < 40 ? 1 : 0;
                n.second += rgb[2] > 200 && rgb[0] > 60 ? 1 : 0;
            }
        return n;
    };
    const std::pair<int, int> plain = Count();
    ASSERT_GT(plain.first, 20);
    EXPECT_EQ(plain.second, 0);
    doc.SelectElement(pStock);
    const std::pair<int, int> selected = Count();
    EXPECT_EQ(selected.first, 0);
    EXPECT_GT(selected.second, 20);
    pStock->SetRackCount(3.0f);
    doc.RefreshAllElements();
    const std::pair<int, int> rebuilt = Count();
    EXPECT_EQ(rebuilt.first, 0) << "a new rack drawn as not selected";
    EXPECT_GT(rebuilt.second, selected.second);
}

// The racks a movable stock makes show its empty-cell colour (Color3) on their cell markers
// (Form2 1: the middle level), also after a rebuild: the cells are made anew with the colour
// given them, not black.
TEST(MovableRackDraw, TheCellMarkersOfNewRacksShowTheStocksCellColour)
{
    constexpr int kW = 480, kH = 240;
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kW, kH));
    CQoremuDoc doc;
    auto* pStock = new CGLMovableStock(0.0f, 0.0f, 0.0f, "MS", 1, &doc);
    doc.AddElement(pStock, true);
    pStock->SetColor1(0.0f, 0.0f, 1.0f);
    pStock->SetColor3(0.0f, 1.0f, 0.0f);
    pStock->SetRackCount(1.0f);
    pStock->SetForm2(1);
    for (int nWhich : {1, 2})
        for (int i = 0; i < 3; ++i)
            pStock->SetPostColor(nWhich, i, 0.0f); // black posts
    doc.RefreshAllElements();
    // Seen along x, over the middle bays only (the end plates stand beyond them), as green pixels.
    const auto Green = [&]
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(3.0, 9.0, -0.5, 2.5, -40.0, 40.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(90.0f, 0.0f, 1.0f, 0.0f); // along the bays to the right, the aisle face nearest
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        pStock->Draw(nullptr);
        glFinish();
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
            {
                unsigned char rgb[3];
                CTestGlContext::ReadPixel(x, y, rgb);
                n += rgb[1] > 200 && rgb[0] < 60 && rgb[2] < 60 ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT(Green(), 20) << "markers of the racks first built";
    pStock->SetRackCount(2.0f);
    doc.RefreshAllElements(); // the racks made anew
    EXPECT_GT(Green(), 20) << "markers of the racks made anew";
}
