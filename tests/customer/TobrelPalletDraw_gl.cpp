#include "customer/TobrelPallet.h"
#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace
{
constexpr int kPalletViewSize = 160;
constexpr double kPalletViewLow = -1.0, kPalletViewHigh = 15.0; // on both axes

// Front view: screen x = model X, screen y = height; cleared and ready to draw.
void PreparePalletView()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(kPalletViewLow, kPalletViewHigh, kPalletViewLow, kPalletViewHigh, -40.0, 40.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RenderPallet(CGLElement& element)
{
    PreparePalletView();
    element.Draw(nullptr);
    glFinish();
}

// Whether the pixel at the model point (x, height) is lit.
bool Lit(double x, double y)
{
    const int px = static_cast<int>((x - kPalletViewLow) / (kPalletViewHigh - kPalletViewLow) *
                                    kPalletViewSize);
    const int py = static_cast<int>((y - kPalletViewLow) / (kPalletViewHigh - kPalletViewLow) *
                                    kPalletViewSize);
    unsigned char rgb[3];
    CTestGlContext::ReadPixel(px, py, rgb);
    return rgb[0] + rgb[1] + rgb[2] > 30;
}
} // namespace

TEST(CTobrelPalletDraw, EachFormShowsItsWallsAndTheMarkItsTag)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kPalletViewSize, kPalletViewSize));
    // A pallet of 10 m from X 2 to 12, 10 m high; looked at from the front.
    struct SCase
    {
        int nForm, nMark;
        bool bLow, bMiddle, bHighCentre, bCornerMiddle, bTag;
    };
    const SCase cases[] = {
        // form, mark: lit at 2 m, at 5 m and 9 m in the middle, 5 m at an end, the tag
        {0, 0, false, false, false, false, false}, {1, 0, false, false, false, false, false},
        {2, 0, false, false, false, true, false},  {3, 0, true, true, true, true, true},
        {4, 0, true, true, true, true, true},      {5, 0, true, false, false, false, false},
        {6, 0, false, false, false, false, false}, {0, 1, false, false, false, false, true},
        {2, 1, false, false, false, true, true}, // a marked roll cage shows its tag too
    };
    for (const SCase& t : cases)
    {
        SCOPED_TRACE(t.nForm * 10 + t.nMark);
        CTobrelPallet pallet;
        pallet.InitializeElement();
        pallet.SetPosition(7.0f, 0.0f, 0.0f);
        pallet.SetLength(10.0f);
        pallet.SetWidth(10.0f);
        pallet.SetHeight(10.0f);
        pallet.SetColor1(1.0f, 1.0f, 1.0f);
        pallet.SetForm(t.nForm);
        pallet.SetTagMark(t.nMark);
        RenderPallet(pallet);
        EXPECT_TRUE(Lit(7.0, 0.6));   // every form's deck
        EXPECT_FALSE(Lit(7.0, 13.0)); // nothing above the pallet
        EXPECT_EQ(Lit(7.0, 2.0), t.bLow);
        EXPECT_EQ(Lit(9.0, 5.0), t.bMiddle);
        EXPECT_EQ(Lit(9.0, 9.0), t.bHighCentre);
        EXPECT_EQ(Lit(2.05, 5.0), t.bCornerMiddle);
        EXPECT_EQ(Lit(6.0, 8.0), t.bTag);
    }
}

// A dummy pallet draws its top layer item by item and the layers below as one block of the last
// item's colour, as a stacked pallet does: an item below the top layer is not drawn by itself.
TEST(CTobrelPalletDraw, ADummyPalletDrawsItsLowerLayersAsOneBlock)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kPalletViewSize, kPalletViewSize));
    // A pallet 10 m long from X 2 to 12 but only 1.5 m high, so that its items stand above it.
    CTobrelDummyPallet pallet(7.0f, 0.0f, 0.0f, "DP", 10.0f, 1.5f, 10.0f, 0.3f, 0.3f, 0.3f);
    pallet.m_Stacking.m_fCursorY = 6.0f; // the top layer's base
    pallet.m_Stacking.m_fMarginX = 3.0f; // the block: X 5 to 9
    pallet.m_Stacking.m_fMarginZ = 1.0f;
    // Below the top layer, outside the block; then one of the top layer at the same X.
    pallet.m_Items.push_back(
        new CTobrelDummyBox(4.0f, 3.0f, 0.0f, "LOW", 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f));
    pallet.m_Items.push_back(
        new CTobrelDummyBox(4.0f, 6.0f, 0.0f, "TOP", 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f));
    PreparePalletView();
    pallet.Draw(1, 1, 0);
    glFinish();
    const double dLift = 1.5 / 15.0;
    EXPECT_TRUE(Lit(11.0, 6.5 + dLift));       // the top layer's item
    EXPECT_FALSE(Lit(11.0, 3.5 + dLift));      // the one below is in the block, not drawn by itself
    EXPECT_TRUE(Lit(7.0, 4.0));                // the block, up to the top layer's base
    EXPECT_FALSE(Lit(4.0, 4.0));               // the margin beside the block
    EXPECT_FALSE(Lit(7.0, 6.0 + dLift + 0.5)); // above the block, under no item
}
