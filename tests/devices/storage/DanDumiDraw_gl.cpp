#include "devices/storage/GLDanDumi.h"
#include "document/QoremuDoc.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"
#include "tests/support/RecordingViewServices.h"

#include <GL/gl.h>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int kDanDumiViewSize = 160;
constexpr double kDanDumiViewHalf = 1.2; // the view shows -1.2..1.2 of x and z

// A stacking device at the origin (deck 1.6 x 1.0, 0.7 high) seen from above: screen x = x,
// screen y = -z. Deck blue, frame green, side bars red.
class DanDumiDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kDanDumiViewSize, kDanDumiViewSize));
        m_pDevice = AddTo<CGLDanDumi>(m_doc, "DANDUMI_");
        m_pDevice->SetLength(1.6f);
        m_pDevice->SetColor1(0.0f, 1.0f, 0.0f);
        m_pDevice->SetColor2(0.0f, 0.0f, 1.0f);
        m_pDevice->SetColor3(1.0f, 0.0f, 0.0f);
        m_pDevice->SetArrow(0);
    }
    char At(double x, double z)
    {
        const int px =
            static_cast<int>((x + kDanDumiViewHalf) / (2 * kDanDumiViewHalf) * kDanDumiViewSize);
        const int py =
            static_cast<int>((-z + kDanDumiViewHalf) / (2 * kDanDumiViewHalf) * kDanDumiViewSize);
        unsigned char rgb[3];
        CTestGlContext::ReadPixel(px, py, rgb);
        const bool r = rgb[0] > 150, g = rgb[1] > 150, b = rgb[2] > 150;
        return r && !g && !b   ? 'R'
               : !r && g && !b ? 'G'
               : !r && !g && b ? 'B'
               : r && g && b   ? 'W'
               : r || g || b   ? '+'
                               : '-';
    }
    // The deck's middle near the input end, a side bar, outside the device.
    std::string Render(CQoremuView* pView = nullptr)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-kDanDumiViewHalf, kDanDumiViewHalf, -kDanDumiViewHalf, kDanDumiViewHalf, -10.0,
                10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_pDevice->Draw(pView);
        glFinish();
        return {At(-0.55, 0.2), At(0.0, 0.55), At(0.0, 1.1)};
    }
    CQoremuDoc m_doc;
    CGLDanDumi* m_pDevice = nullptr;
};
} // namespace

TEST_F(DanDumiDraw, DeckRollersSideBarsAndArrow)
{
    EXPECT_EQ(Render(), "BR-");
    // Without a deck the frame's beams and the floor show through between the side bars.
    m_pDevice->SetForm2(1);
    EXPECT_NE(Render()[0], 'B');
    // Rollers: deck colour again over much of the deck.
    m_pDevice->SetForm2(2);
    int nBlue = 0;
    const std::string strPlate = Render();
    for (double x = -0.7; x < 0.7; x += 0.05)
        nBlue += At(x, 0.2) == 'B' ? 1 : 0;
    EXPECT_GT(nBlue, 5);
    EXPECT_EQ(strPlate[1], 'R');
    // The arrow is a red line along the deck's centre line.
    m_pDevice->SetForm2(0);
    auto redOnCentre = [this]
    {
        Render();
        int n = 0;
        for (double x = 0.1; x < 0.4; x += 0.03)
            for (double z = -0.03; z <= 0.03; z += 0.01)
                n += At(x, z) == 'R' ? 1 : 0;
        return n;
    };
    EXPECT_EQ(redOnCentre(), 0);
    m_pDevice->SetArrow(1);
    EXPECT_GT(redOnCentre(), 5);
}

// With its Arrow flag off the device still shows its direction while the view shows hidden
// elements, and only then.
TEST_F(DanDumiDraw, TheArrowShowsWhileTheViewShowsHiddenElements)
{
    CRecordingViewServices view;
    SetElementViewServicesResolver(&ResolveRecordingView);
    const auto redOnCentre = [&](bool bShowHidden)
    {
        view.m_bShowHidden = bShowHidden;
        Render(view.AsView());
        int n = 0;
        for (double x = 0.1; x < 0.4; x += 0.03)
            for (double z = -0.03; z <= 0.03; z += 0.01)
                n += At(x, z) == 'R' ? 1 : 0;
        return n;
    };
    m_pDevice->SetArrow(0);
    EXPECT_EQ(redOnCentre(false), 0);
    EXPECT_GT(redOnCentre(true), 5);
    SetElementViewServicesResolver(nullptr);
}

// Whatever part of the device is hit, the pick names the device: nothing of it is drawn under
// the name loaded before it.
TEST_F(DanDumiDraw, EveryPartIsPickedByTheDevicesNumber)
{
    m_pDevice->SetArrow(1);
    const std::set<unsigned> names = CapturePickNames([this] { Render(); });
    EXPECT_EQ(names, std::set<unsigned>{static_cast<unsigned>(m_pDevice->m_nId)});
}

namespace
{
// The highest point of everything drawn.
double DanDumiDrawnTop(const std::function<void()>& fnDraw)
{
    double dTop = -1e9;
    for (const SFeedbackPrim& prim : CGlFeedback::Capture(fnDraw))
        for (const SFeedbackVertex& v : prim.m_aVertices)
            dTop = std::max(dTop, v.p[1]);
    return dTop;
}
} // namespace

// The pallet the arm holds is drawn at the arm's height while the arm lifts it, and at the
// height of the coming lift while the arm goes down onto the next pallet.
TEST_F(DanDumiDraw, AHeldPalletIsDrawnAtTheArmWhileLiftingAndAtTheLiftsHeightWhileLowering)
{
    // A low deck and short side bars: the held pallet is the highest thing drawn.
    m_pDevice->SetHeight(0.15f);
    m_pDevice->SetSideBarHeight(0.02f);
    m_pDevice->SetStackCount(2);
    CRoomElement* pNext = AddTo<CRoomElement>(m_doc, "NEXT_", 2.0f);
    m_pDevice->m_pNextDevice = pNext;
    CGLElement* pHeld = m_doc.CreatePallet();
    pHeld->SetLength(0.8f);
    const double dPallet = DanDumiDrawnTop([&] { pHeld->Draw(nullptr); });
    const double h = pHeld->GetStackHeight();
    ASSERT_GT(h, 0.0);
    const auto stepUntil = [&](auto done)
    {
        for (int i = 0; i < 2000 && !done(); ++i)
            m_pDevice->TransferStep(0.01f, 0, nullptr);
        return done();
    };
    using D = CGLDanDumi;
    ASSERT_EQ(m_pDevice->AddBox(pHeld), 1);
    // Lifting: half way up.
    ASSERT_TRUE(stepUntil(
        [&]
        {
            return m_pDevice->GetState() == D::STATE_RAISING &&
                   m_pDevice->GetArmHeight() >= 0.5f * static_cast<float>(h);
        }));
    const double dArm = m_pDevice->GetArmHeight();
    ASSERT_LT(dArm, h);
    EXPECT_NEAR(DanDumiDrawnTop([&] { m_pDevice->Draw(nullptr); }), 0.15 + dArm + dPallet, 1e-4);
    // Lowering onto the second pallet: the held one is drawn a lift's height up, not at the arm.
    ASSERT_TRUE(stepUntil([&] { return m_pDevice->GetState() == D::STATE_ARM_UP; }));
    CGLElement* pSecond = m_doc.CreatePallet();
    pSecond->SetLength(0.8f);
    ASSERT_EQ(m_pDevice->AddBox(pSecond), 1);
    ASSERT_TRUE(stepUntil(
        [&]
        {
            return m_pDevice->GetState() == D::STATE_LOWERING &&
                   m_pDevice->GetArmHeight() <= 0.5f * static_cast<float>(h);
        }));
    ASSERT_EQ(m_pDevice->GetWorkList2(), (CElementList{pHeld}));
    EXPECT_GT(m_pDevice->GetArmHeight(), 0.0f);
    EXPECT_NEAR(DanDumiDrawnTop([&] { m_pDevice->Draw(nullptr); }), 0.15 + h + dPallet, 1e-4);
}

// Buffering, the held pallet is drawn at the arm while the arm sets it down for the way ahead,
// and a lift's height up while the arm goes down onto a pallet that stops under it.
TEST_F(DanDumiDraw, ABufferedPalletIsDrawnAtTheArmWhileSetDownAndUpWhileThePalletBelowComes)
{
    m_pDevice->SetHeight(0.15f);
    m_pDevice->SetSideBarHeight(0.02f);
    m_pDevice->SetStackMode(CGLDanDumi::MODE_BUFFER);
    m_pDevice->SetStackCount(3);
    CRoomElement* pNext = AddTo<CRoomElement>(m_doc, "NEXT_", 2.0f);
    m_pDevice->m_pNextDevice = pNext;
    const auto newPallet = [&]
    {
        CGLElement* p = m_doc.CreatePallet();
        p->SetLength(0.8f);
        return p;
    };
    const auto stepUntil = [&](auto done)
    {
        for (int i = 0; i < 2000 && !done(); ++i)
            m_pDevice->TransferStep(0.01f, 0, nullptr);
        return done();
    };
    using D = CGLDanDumi;
    struct SCase
    {
        const char* pszWhat;
        bool bSecondPallet; // else the way ahead frees
        int nState;         // the arm's move the drawing is looked at in
        bool bAtArm;        // drawn at the arm, else a lift's height up
    };
    for (const SCase& c :
         {SCase{"set down for the way ahead", false, D::STATE_LOWERING_STACK, true},
          SCase{"a pallet stops below", true, D::STATE_LOWERING, false}})
    {
        SCOPED_TRACE(c.pszWhat);
        m_pDevice->ResetForRun();
        pNext->m_fRoom = 0.0f;
        CGLElement* pHeld = newPallet();
        const double dPallet = DanDumiDrawnTop([&] { pHeld->Draw(nullptr); });
        const double h = pHeld->GetStackHeight();
        ASSERT_EQ(m_pDevice->AddBox(pHeld), 1);
        ASSERT_TRUE(stepUntil(
            [&] {
                return m_pDevice->GetState() == D::STATE_ARM_UP &&
                       m_pDevice->GetWorkList2().size() == 1u;
            }));
        if (c.bSecondPallet)
        {
            ASSERT_EQ(m_pDevice->AddBox(newPallet()), 1);
        }
        else
            pNext->m_fRoom = 3.0f;
        ASSERT_TRUE(stepUntil(
            [&]
            {
                return m_pDevice->GetState() == c.nState &&
                       m_pDevice->GetArmHeight() <= 0.5f * static_cast<float>(h);
            }));
        ASSERT_EQ(m_pDevice->GetWorkList2(), (CElementList{pHeld}));
        const double dArm = m_pDevice->GetArmHeight();
        ASSERT_GT(dArm, 0.0);
        EXPECT_NEAR(DanDumiDrawnTop([&] { m_pDevice->Draw(nullptr); }),
                    0.15 + (c.bAtArm ? dArm : h) + dPallet, 1e-4);
    }
}

// Taking a stack apart, the pallet the arm holds is drawn over the deck's centre: a lift's height
// up while the emptied pallet below leaves, at the arm while the arm sets it down.
TEST_F(DanDumiDraw, APalletTakenOffAStackIsDrawnOverTheCentreAtTheLiftThenAtTheArm)
{
    m_pDevice->SetHeight(0.15f);
    m_pDevice->SetSideBarHeight(0.02f);
    m_pDevice->SetStackMode(CGLDanDumi::MODE_UNSTACK);
    CRoomElement* pNext = AddTo<CRoomElement>(m_doc, "NEXT_", 2.0f);
    m_pDevice->m_pNextDevice = pNext;
    CGLElement* pBottom = m_doc.CreatePallet();
    pBottom->SetLength(0.8f);
    CGLElement* pTop = m_doc.CreatePallet();
    pTop->SetLength(0.8f);
    ASSERT_NE(pBottom->AddBox(pTop), 0);
    const auto stepUntil = [&](auto done)
    {
        for (int i = 0; i < 2000 && !done(); ++i)
            m_pDevice->TransferStep(0.01f, 0, nullptr);
        return done();
    };
    using D = CGLDanDumi;
    ASSERT_EQ(m_pDevice->AddBox(pBottom), 1);
    ASSERT_TRUE(stepUntil([&] { return !m_pDevice->GetWorkList2().empty(); }));
    ASSERT_EQ(m_pDevice->GetWorkList2(), (CElementList{pTop}));
    ASSERT_EQ(m_pDevice->GetOutgoingLoad(), pBottom);
    // The held pallet alone: the arm set it at 0 along the deck and at height 0.
    const double h = pTop->GetStackHeight();
    double dLow = 1e9, dHigh = -1e9, dTop = -1e9;
    for (const SFeedbackPrim& prim : CGlFeedback::Capture([&] { pTop->Draw(nullptr); }))
        for (const SFeedbackVertex& v : prim.m_aVertices)
        {
            dLow = std::min(dLow, v.p[0]);
            dHigh = std::max(dHigh, v.p[0]);
            dTop = std::max(dTop, v.p[1]);
        }
    const auto heldAt = [&](double dOn)
    {
        // The highest points drawn and where they lie along the deck.
        double dMax = -1e9, x0 = 1e9, x1 = -1e9;
        const auto prims = CGlFeedback::Capture([&] { m_pDevice->Draw(nullptr); });
        for (const SFeedbackPrim& prim : prims)
            for (const SFeedbackVertex& v : prim.m_aVertices)
                dMax = std::max(dMax, v.p[1]);
        for (const SFeedbackPrim& prim : prims)
            for (const SFeedbackVertex& v : prim.m_aVertices)
                if (v.p[1] > dMax - 1e-4)
                {
                    x0 = std::min(x0, v.p[0]);
                    x1 = std::max(x1, v.p[0]);
                }
        EXPECT_NEAR(dMax, 0.15 + dOn + dTop, 1e-4);
        // Over the deck's centre, the device's origin: where the pallet alone stands at 0.
        EXPECT_NEAR(x0, dLow, 1e-4);
        EXPECT_NEAR(x1, dHigh, 1e-4);
    };
    ASSERT_TRUE(stepUntil(
        [&]
        {
            return m_pDevice->GetState() == D::STATE_RAISING &&
                   m_pDevice->GetArmHeight() >= 0.25f * static_cast<float>(h);
        }));
    ASSERT_LT(m_pDevice->GetArmHeight(), 0.75f * static_cast<float>(h));
    {
        SCOPED_TRACE("lifting");
        heldAt(h);
    }
    ASSERT_TRUE(stepUntil(
        [&]
        {
            return m_pDevice->GetState() == D::STATE_LOWERING &&
                   m_pDevice->GetArmHeight() <= 0.5f * static_cast<float>(h);
        }));
    ASSERT_EQ(pNext->m_WorkList, (CElementList{pBottom}));
    ASSERT_GT(m_pDevice->GetArmHeight(), 0.0f);
    {
        SCOPED_TRACE("setting down");
        heldAt(m_pDevice->GetArmHeight());
    }
}
