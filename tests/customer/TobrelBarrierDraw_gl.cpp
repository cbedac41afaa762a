#include "customer/TobrelDummy.h"
#include "document/QoremuDoc.h"
#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace
{
constexpr int kBarrierViewSize = 160;
// Seen from above: screen x = model X from -1 to 4, screen y = -Z from -3 to 1.
constexpr double kLowX = -1.0, kHighX = 4.0, kLowY = -3.0, kHighY = 1.0;

void RenderFromAbove(CGLElement& element)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(kLowX, kHighX, kLowY, kHighY, -40.0, 40.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    element.Draw(nullptr);
    glFinish();
}

// Whether a pixel within two of the model point (x, z) on the floor is drawn red.
bool RedNear(double x, double z)
{
    const int px = static_cast<int>((x - kLowX) / (kHighX - kLowX) * kBarrierViewSize);
    const int py = static_cast<int>((-z - kLowY) / (kHighY - kLowY) * kBarrierViewSize);
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
        {
            unsigned char rgb[3];
            CTestGlContext::ReadPixel(px + dx, py + dy, rgb);
            if (rgb[0] > 200 && rgb[1] < 60 && rgb[2] < 60)
                return true;
        }
    return false;
}

void ColourAt(double x, double z, unsigned char rgb[3])
{
    const int px = static_cast<int>((x - kLowX) / (kHighX - kLowX) * kBarrierViewSize);
    const int py = static_cast<int>((-z - kLowY) / (kHighY - kLowY) * kBarrierViewSize);
    CTestGlContext::ReadPixel(px, py, rgb);
}
} // namespace

// A block of 3 by 2 shows its passing marks while it is selected: the line along its length at
// mid-width for modes 1 to 3 (and for the one-way flag), the arrow head at its start for mode 3
// and the two arrow marks for mode 2; mode 0 without one-way and an unselected block show none.
TEST(CTobrelBarrierDraw, ASelectedBlockShowsThePassingMarksOfItsMode)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kBarrierViewSize, kBarrierViewSize));
    struct SCase
    {
        int nMode, nOneWay;
        bool bSelected, bLine, bArrowHead, bMarks;
    };
    const SCase cases[] = {
        {0, 0, true, false, false, false},  {0, 1, true, true, false, false},
        {1, 0, true, true, false, false},   {2, 0, true, true, false, true},
        {3, 0, true, true, true, false},    {1, 0, false, false, false, false},
        {3, 1, false, false, false, false},
    };
    for (const SCase& t : cases)
    {
        SCOPED_TRACE(t.nMode * 100 + t.nOneWay * 10 + (t.bSelected ? 1 : 0));
        CQoremuDoc doc;
        auto* p = new CTobrelDummy;
        int nId = 0;
        p->m_strName = doc.NewElementName("BARRIER_", &nId);
        p->m_nId = nId;
        p->SetDocument(&doc);
        doc.AddElement(p, true);
        p->SetMode(t.nMode);
        p->SetOneWay(t.nOneWay);
        if (t.bSelected)
            doc.SelectElement(p);
        RenderFromAbove(*p);
        EXPECT_EQ(RedNear(1.5, 1.0), t.bLine);
        // the arrow head's arm from (0.2, 1.2) to the line's start (0, 1)
        EXPECT_EQ(RedNear(0.1, 1.1), t.bArrowHead);
        // the mark at a quarter of the length, from (0.75, 0.5) to (0.95, 1)
        EXPECT_EQ(RedNear(0.85, 0.75), t.bMarks);
        EXPECT_FALSE(RedNear(1.5, 0.3)); // the plate itself is not red
    }
}

// The plate is drawn in colour 1, and in colour 2 while the block is active.
TEST(CTobrelBarrierDraw, AnActiveBlockIsDrawnInItsSecondColour)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kBarrierViewSize, kBarrierViewSize));
    CTobrelDummy block;
    block.SetColor1(0.0f, 1.0f, 0.0f);
    block.SetColor2(0.0f, 0.0f, 1.0f);
    unsigned char rgb[3];
    RenderFromAbove(block);
    ColourAt(1.5, 0.5, rgb);
    EXPECT_GT(rgb[1], 200);
    EXPECT_LT(rgb[2], 60);
    block.SetActive(1, 7);
    RenderFromAbove(block);
    ColourAt(1.5, 0.5, rgb);
    EXPECT_LT(rgb[1], 60);
    EXPECT_GT(rgb[2], 200);
    ColourAt(3.5, 0.5, rgb); // beyond its length: nothing
    EXPECT_LT(rgb[0] + rgb[1] + rgb[2], 30);
}
