#include "customer/TobrelPallet.h"
#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace
{
constexpr int kPalletViewSize = 160;
constexpr double kPalletViewLow = -1.0, kPalletViewHigh = 15.0; // on both axes

// Front view: screen x = model X, screen y = height.
void RenderPallet(CGLElement& element)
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
