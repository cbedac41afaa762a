#include "devices/storage/GLKarioki.h"
#include "tests/devices/storage/RackTestKit.h"
#include "tests/support/GlContext.h"
#include "tests/support/RecordingViewServices.h"

#include <GL/gl.h>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace
{
constexpr int kKariokiViewSize = 140;
constexpr double kKariokiViewHalf = 3.5; // the view shows -3.5..3.5 of x and z

// A red placement station of 3 x 6 with its blue end strip, seen from above: screen x = x,
// screen y = -z.
class KariokiDraw : public RackTest
{
protected:
    void SetUp() override
    {
        RackTest::SetUp();
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kKariokiViewSize, kKariokiViewSize));
        m_pStation = new CGLKarioki(0.0f, 0.0f, 0.0f, "KARIOKI_D", 60, &m_doc);
        m_doc.AddElement(m_pStation, true);
        m_pStation->SetColor1(1.0f, 0.0f, 0.0f);
        m_pStation->SetColor2(0.0f, 0.0f, 1.0f);
    }
    // The colour class at a floor point: red, green, blue, yellow or '-'.
    char At(double x, double z)
    {
        const int px =
            static_cast<int>((x + kKariokiViewHalf) / (2 * kKariokiViewHalf) * kKariokiViewSize);
        const int py =
            static_cast<int>((-z + kKariokiViewHalf) / (2 * kKariokiViewHalf) * kKariokiViewSize);
        unsigned char rgb[3];
        CTestGlContext::ReadPixel(px, py, rgb);
        const bool r = rgb[0] > 150, g = rgb[1] > 150, b = rgb[2] > 150;
        return r && g && !b    ? 'Y'
               : r && !g && !b ? 'R'
               : !r && g && !b ? 'G'
               : !r && !g && b ? 'B'
                               : '-';
    }
    // Whether anything is drawn at a floor point (the selection colour is none of the classes).
    bool Lit(double x, double z)
    {
        const int px =
            static_cast<int>((x + kKariokiViewHalf) / (2 * kKariokiViewHalf) * kKariokiViewSize);
        const int py =
            static_cast<int>((-z + kKariokiViewHalf) / (2 * kKariokiViewHalf) * kKariokiViewSize);
        unsigned char rgb[3];
        CTestGlContext::ReadPixel(px, py, rgb);
        return rgb[0] + rgb[1] + rgb[2] > 60;
    }
    void Render(CQoremuView* pView = nullptr)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-kKariokiViewHalf, kKariokiViewHalf, -kKariokiViewHalf, kKariokiViewHalf, -10.0,
                10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_pStation->Draw(pView);
        glFinish();
    }
    CGLKarioki* m_pStation = nullptr;
};
} // namespace

TEST_F(KariokiDraw, PlateEndStripLoadsAndTheArrangementMarker)
{
    CGLBox* pBox = Box();
    pBox->SetColor1(0.0f, 1.0f, 0.0f);
    ASSERT_EQ(m_pStation->AddBox(pBox), 1);
    Render();
    // The plate, the +x end strip, the box where the grid put it, and outside the station.
    EXPECT_EQ(std::string({At(0.0, 1.0), At(1.47, 1.0),
                           At(pBox->GetPositionX(), pBox->GetPositionY()), At(2.5, 0.0)}),
              "RBG-");
    // The marker shows where placing starts: two red arrowheads over a yellow plate, in mode 0
    // at the -x, -y corner 0.15 in from the side, pointing along +x.
    m_pStation->RemoveAllLoads();
    m_pStation->SetColor1(1.0f, 1.0f, 0.0f);
    m_pStation->SetShowArrangement(1);
    Render();
    EXPECT_EQ(std::string({At(-1.1, -2.85), At(-1.36, -2.85), At(-0.8, -2.85), At(-1.2, -2.4)}),
              "RRYY");
    // Mode 4 starts at the +x, +y corner and points along -x.
    for (int i = 0; i < 4; ++i)
        m_pStation->RotateArrangement();
    Render();
    EXPECT_EQ(std::string({At(-1.1, -2.85), At(1.1, 2.85)}), "YR");
    m_pStation->SetShowArrangement(0);
    Render();
    EXPECT_EQ(At(1.1, 2.85), 'Y');
}

// With Rearrange off a load taken leaves its placeholder where it stood, drawn blue over the
// red plate; the load that stays is drawn where it was.
TEST_F(KariokiDraw, APlaceholderShowsBlueWhereTheTakenLoadStood)
{
    m_pStation->SetRearrange(0);
    CGLBox* pFirst = Box();
    CGLBox* pSecond = Box();
    for (CGLBox* p : {pFirst, pSecond})
    {
        p->SetColor1(0.0f, 1.0f, 0.0f);
        ASSERT_EQ(m_pStation->AddBox(p), 1);
    }
    const double x = pSecond->GetPositionX(), z = pSecond->GetPositionY();
    ASSERT_GT(std::abs(x - pFirst->GetPositionX()) + std::abs(z - pFirst->GetPositionY()), 0.3);
    ASSERT_EQ(m_pStation->TakeLoad(pSecond), 1);
    pSecond->SetParentLink(nullptr);
    Render();
    EXPECT_EQ(std::string({At(x, z), At(pFirst->GetPositionX(), pFirst->GetPositionY())}), "BG");
}

// Each of the eight placement directions puts its pair of arrowheads at its own corner of the
// 3 x 6 station, 0.15 in from one side, pointing along the length or the width: the first head
// 0.45 from the corner, the second 0.2, nothing beyond the tip at 0.7.
TEST_F(KariokiDraw, EachPlacementDirectionDrawsItsArrowsAtItsCorner)
{
    struct SArrow
    {
        double x, z;   // the corner
        double dx, dz; // the way the arrows point
        double ox, oz; // the shift off the side
    };
    const SArrow aArrows[8] = {
        {-1.5, -3.0, 1, 0, 0, 0.15}, {-1.5, -3.0, 0, 1, 0.15, 0}, {-1.5, 3.0, 0, -1, 0.15, 0},
        {-1.5, 3.0, 1, 0, 0, -0.15}, {1.5, 3.0, -1, 0, 0, -0.15}, {1.5, 3.0, 0, -1, -0.15, 0},
        {1.5, -3.0, 0, 1, -0.15, 0}, {1.5, -3.0, -1, 0, 0, 0.15},
    };
    auto along = [&aArrows](int nMode, double d, char axis)
    {
        const SArrow& a = aArrows[nMode];
        return axis == 'x' ? a.x + a.ox + d * a.dx : a.z + a.oz + d * a.dz;
    };
    m_pStation->SetColor1(1.0f, 1.0f, 0.0f);
    m_pStation->SetColor2(1.0f, 1.0f, 0.0f); // the end strip too
    m_pStation->SetShowArrangement(1);
    for (int nMode = 0; nMode < 8; ++nMode)
    {
        SCOPED_TRACE(nMode);
        Render();
        std::string strMarks;
        for (double d : {0.45, 0.2, 0.7})
            strMarks += At(along(nMode, d, 'x'), along(nMode, d, 'z'));
        EXPECT_EQ(strMarks, "RRY");
        for (int nOther = 0; nOther < 8; ++nOther)
        {
            if (nOther != nMode)
            {
                EXPECT_EQ(At(along(nOther, 0.45, 'x'), along(nOther, 0.45, 'z')), 'Y') << nOther;
            }
        }
        m_pStation->RotateArrangement();
    }
    // A station showing a state draws its marker in the state's colour, as its plate.
    m_pStation->SetHighlight(6);
    Render();
    EXPECT_EQ(std::string({At(along(0, 0.45, 'x'), along(0, 0.45, 'z')), At(0.0, 1.0)}), "GG");
    m_pStation->SetHighlight(0);
}

// A station switched invisible shows only while the view shows hidden elements; being selected
// does not bring it back.
TEST_F(KariokiDraw, AHiddenStationShowsOnlyWhileTheViewShowsHiddenElements)
{
    CRecordingViewServices view;
    SetElementViewServicesResolver(&ResolveRecordingView);
    m_pStation->SetVisible(0);
    struct SCase
    {
        bool bShowHidden, bSelected, bDrawn;
    };
    for (const SCase& c : {SCase{false, false, false}, SCase{false, true, false},
                           SCase{true, false, true}, SCase{true, true, true}})
    {
        view.m_bShowHidden = c.bShowHidden;
        m_pStation->m_bSelected = c.bSelected ? 1 : 0;
        Render(view.AsView());
        EXPECT_EQ(Lit(0.0, 1.0), c.bDrawn)
            << "show hidden " << c.bShowHidden << ", selected " << c.bSelected;
    }
    m_pStation->m_bSelected = 0;
    SetElementViewServicesResolver(nullptr);
}
