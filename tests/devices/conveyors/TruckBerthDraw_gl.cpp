#include "ConveyerTestKit.h"
#include "TopViewKit.h"
#include "control/BranchLogic.h"
#include "control/DepalRule.h"
#include "devices/conveyors/GLTruckBerthControler.h"
#include "devices/conveyors/GLTruckBerthSection.h"

#include <gtest/gtest.h>

namespace
{
using CBerth = CGLTruckBerthPalDepalSectionConveyer;

class CGreenPallet : public CTestLoad
{
public:
    CGreenPallet() : CTestLoad("PALLET", 1.0f) { m_fWidth = 0.8f; }
    bool IsPallet() override { return true; }
};
} // namespace

// A berth 2.4 m long with its spur 2.5 m deep (no deck drawn), seen from above after a pallet of
// 1 m parked: the pallet stands at the spur's end on the berth's side (Form 6: -Z, screen +y;
// Form 7: +Z), its centre 2 m from the line's centre line.
TEST(TruckBerthDraw, TheParkedPalletStandsAtTheEndOfTheSpurOnTheBerthsSide)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    for (int nForm : {6, 7})
    {
        CConveyerModel model;
        auto* pBerth = model.Add(new CBerth);
        pBerth->m_strName = "BERTH";
        pBerth->SetForm(nForm);
        pBerth->m_fLength = 2.4f;
        pBerth->m_fWidth = 1.0f;
        pBerth->m_fBerthDepth = 2.5f;
        pBerth->m_nModeFlags = CBerth::MODE_PASS;
        pBerth->SetForm3(1); // no deck under the spur: the pallet shows alone
        pBerth->SetColor1(1.0f, 1.0f, 0.0f);
        pBerth->SetColor2(0.0f, 0.0f, 1.0f);
        pBerth->SetColor3(1.0f, 0.0f, 0.0f);
        auto* pGroup = new CDepalRule;
        pGroup->m_nMode = 0; // an AND of no rows: every pallet turns in
        pBerth->GetBranchLogic().GetRules(1).push_back(pGroup);
        pBerth->GetBranchLogic().SetFirstInUse(true);
        model.Link(pBerth, model.Add(new CTestSink("SINK")));
        model.Start();
        auto* pPallet = model.Add(new CGreenPallet);
        ASSERT_TRUE(pBerth->AddBox(pPallet));
        const double s = nForm == 6 ? 1.0 : -1.0; // toward the spur on the screen
        // On its way into the spur it is drawn there, not running on past the section's end.
        for (int i = 0; i < 400 && pPallet->GetLocalX() < 2.4f; ++i)
            model.Step();
        ASSERT_EQ(pBerth->GetParkedPallet(), nullptr) << nForm;
        {
            CTopView view(4.0);
            view.Render(*pBerth);
            const double d = pPallet->GetLocalX() - 1.2; // into the spur
            EXPECT_NE(view.At(0.0, d * s), 'K') << nForm;
            EXPECT_EQ(view.At(d, 0.0), 'K') << nForm; // not ahead on the line
        }
        for (int i = 0; i < 400 && pBerth->GetParkedPallet() == nullptr; ++i)
            model.Step();
        ASSERT_EQ(pBerth->GetParkedPallet(), pPallet) << nForm;
        CTopView view(4.0);
        view.Render(*pBerth);
        const double ySide = nForm == 6 ? 2.0 : -2.0;
        EXPECT_NE(view.At(0.0, ySide), 'K') << nForm;
        EXPECT_NE(view.At(0.0, ySide + 0.4 * s), 'K') << nForm;
        EXPECT_NE(view.At(0.3, ySide - 0.4 * s), 'K') << nForm;
        EXPECT_EQ(view.At(0.0, ySide + 0.7 * s), 'K') << nForm; // past the spur's end
        EXPECT_EQ(view.At(0.0, 1.2 * s), 'K') << nForm;         // between line and pallet
        EXPECT_EQ(view.At(0.0, -ySide), 'K') << nForm;          // the other side is empty
    }
}

// The parked pallet is one of the berth's loads: it shows whenever the loads do, also when the
// berth is drawn in a bare style (deck and arrows only, no frame or spur) and when the berth is
// translucent, whose body waits for the translucent pass while its loads are drawn at once.
TEST(TruckBerthDraw, TheParkedPalletShowsWheneverTheBerthsLoadsDo)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CConveyerModel model;
    auto* pBerth = model.Add(new CBerth);
    pBerth->m_strName = "BERTH";
    pBerth->SetForm(6);
    pBerth->m_fLength = 2.4f;
    pBerth->m_fWidth = 1.0f;
    pBerth->m_fBerthDepth = 2.5f;
    pBerth->m_nModeFlags = CBerth::MODE_PASS;
    pBerth->SetForm3(1); // no deck under the spur: the pallet shows alone
    pBerth->SetColor1(1.0f, 1.0f, 0.0f);
    auto* pGroup = new CDepalRule;
    pGroup->m_nMode = 0; // an AND of no rows: every pallet turns in
    pBerth->GetBranchLogic().GetRules(1).push_back(pGroup);
    pBerth->GetBranchLogic().SetFirstInUse(true);
    model.Link(pBerth, model.Add(new CTestSink("SINK")));
    model.Start();
    auto* pPallet = model.Add(new CGreenPallet);
    ASSERT_TRUE(pBerth->AddBox(pPallet));
    for (int i = 0; i < 400 && pBerth->GetParkedPallet() == nullptr; ++i)
        model.Step();
    ASSERT_EQ(pBerth->GetParkedPallet(), pPallet);
    CTopView view(4.0);
    for (const int nStyle : {0, 2, 1})
    {
        pBerth->SetForm2(nStyle);
        view.Render(*pBerth);
        EXPECT_NE(view.At(0.0, 2.0), 'K') << "style " << nStyle;
        EXPECT_EQ(view.At(0.0, 2.7), 'K') << "style " << nStyle;
    }
    pBerth->SetForm2(0);
    pBerth->SetTranslucent(true);
    view.Render(*pBerth);
    EXPECT_NE(view.At(0.0, 2.0), 'K') << "the pallet is drawn with the loads";
    EXPECT_EQ(view.At(0.53, 1.5), 'K') << "the spur's frame waits for the translucent pass";
}

// The spur has a frame on each side, from the line's centre line to the berth depth, and one
// across its end (Form 6: the spur on the -Z side, screen +y).
TEST(TruckBerthDraw, TheSpurIsFramedAlongBothSidesAndAcrossItsEnd)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CBerth berth;
    berth.SetForm(6);
    berth.m_fLength = 2.4f;
    berth.m_fWidth = 1.0f;
    berth.m_fBerthDepth = 2.5f;
    berth.SetForm3(1);                 // no deck: the frames show alone
    berth.SetColor1(1.0f, 1.0f, 0.0f); // lit, it is drawn in shades of it
    berth.SetColor2(0.0f, 0.0f, 0.0f);
    berth.SetColor3(0.0f, 0.0f, 0.0f);
    CTopView view(4.0);
    view.Render(berth);
    const double fRail = 0.5 + 1.0 / 30.0; // half the width and half a frame bar out
    for (const double y : {1.5, 2.2})
    {
        EXPECT_GT(view.CountIn('?', fRail - 0.04, fRail + 0.04, y - 0.05, y + 0.05), 0) << y;
        EXPECT_GT(view.CountIn('?', -fRail - 0.04, -fRail + 0.04, y - 0.05, y + 0.05), 0) << y;
        EXPECT_EQ(view.At(0.25, y), 'K') << y;
    }
    EXPECT_GT(view.CountIn('?', -0.2, 0.2, 2.49, 2.58), 0) << "the frame across the end";
    EXPECT_EQ(view.At(0.25, 2.75), 'K');
    EXPECT_EQ(view.CountIn('?', -0.6, 0.6, -2.5, -1.5), 0) << "the other side has no spur";
}

// The controller: a box of its size on the floor with a smaller one turned by 45 degrees above.
TEST(TruckBerthDraw, TheControllerIsABoxWithATurnedSignAbove)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CGLTruckBerthControler controler;
    controler.SetColor1(0.0f, 1.0f, 0.0f);
    CTopView view(1.0);
    view.Render(controler);
    EXPECT_EQ(view.At(0.0, 0.0), 'G');
    EXPECT_EQ(view.At(0.3, 0.3), 'G'); // a corner of the 0.7 m box
    EXPECT_EQ(view.At(0.5, 0.0), 'K');
    // From the front the sign floats above the box: green at 1.2 to 1.55 times its height.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.0, 1.0, -0.2, 1.8, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    controler.Draw(nullptr);
    glFinish();
    auto green = [](double y)
    {
        const int py = static_cast<int>((y + 0.2) / 2.0 * kTopViewSize);
        unsigned char rgb[3];
        CTestGlContext::ReadPixel(kTopViewSize / 2, py, rgb);
        return rgb[1] > 150 && rgb[0] < 100;
    };
    EXPECT_TRUE(green(0.35));  // the box
    EXPECT_FALSE(green(0.77)); // the gap between box and sign
    EXPECT_TRUE(green(0.95));  // the sign
    EXPECT_FALSE(green(1.3));
}
