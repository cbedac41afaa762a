#include "devices/loads/Box.h"
#include "devices/storage/GLCarrousel.h"
#include "tests/devices/storage/RackTestKit.h"
#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <string>

namespace
{
constexpr int kCarrouselViewSize = 200;
constexpr double kCarrouselViewHalf = 3.5;
constexpr double kCentreX = 2.0, kCentreZ = 3.1;

// A carrousel of 8 bins (loop 10, straights about 2.17) seen from above: screen x is the
// element's x, screen y its z.
class CarrouselDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kCarrouselViewSize, kCarrouselViewSize));
        int nId = 0;
        const std::string strName = m_doc.NewElementName("ROTATE_RACK_", &nId);
        m_pCar = new CGLCarrousel(0.0f, 0.0f, 0.0f, strName, nId, &m_doc, nullptr);
        m_doc.AddElement(m_pCar, true);
        m_pCar->SetSpanCount(8);
        m_pCar->Revalidate();
        m_pCar->SetColor1(0.0f, 1.0f, 0.0f);
        m_pCar->SetColor2(1.0f, 0.0f, 0.0f);
    }
    // Without the depth test what is drawn last shows: the arrows, under the bins seen from
    // above, come last.
    void Render(bool bDepth = true)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-kCarrouselViewHalf, kCarrouselViewHalf, -kCarrouselViewHalf, kCarrouselViewHalf,
                -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        glTranslated(-kCentreX, 0.0, -kCentreZ);
        glDisable(GL_LIGHTING);
        if (bDepth)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_pCar->Draw(nullptr);
        glFinish();
    }
    // Pixels of a colour class in a box of the element's floor plan (x, z).
    int Count(char c, double x0, double x1, double z0, double z1)
    {
        int n = 0;
        const double dStep = kCarrouselViewHalf / kCarrouselViewSize;
        for (double x = x0; x <= x1; x += dStep)
            for (double z = z0; z <= z1; z += dStep)
            {
                const int px = static_cast<int>((x - kCentreX + kCarrouselViewHalf) /
                                                (2 * kCarrouselViewHalf) * kCarrouselViewSize);
                // Rotating +90 about x sends +z to screen -y.
                const int py = static_cast<int>((kCentreZ - z + kCarrouselViewHalf) /
                                                (2 * kCarrouselViewHalf) * kCarrouselViewSize);
                unsigned char rgb[3];
                CTestGlContext::ReadPixel(px, py, rgb);
                const bool r = rgb[0] > 150, g = rgb[1] > 150, b = rgb[2] > 150;
                n += (c == 'R' && r && !g && !b) || (c == 'G' && !r && g && !b) ||
                             (c == 'B' && !r && !g && b)
                         ? 1
                         : 0;
            }
        return n;
    }
    CQoremuDoc m_doc;
    CGLCarrousel* m_pCar = nullptr;
};
} // namespace

TEST_F(CarrouselDraw, BinsRideTheStraightsAndTheCurvesAroundThePlinth)
{
    m_pCar->SetVisible(1);
    Render();
    const float S = m_pCar->GetFirstStraightEnd();
    ASSERT_GT(S, 2.0f);
    // Bins along both straights and over the far curve's outer edge.
    EXPECT_GT(Count('G', 0.1, 1.0, 2.2, 2.0 + S - 0.2), 100);
    EXPECT_GT(Count('G', 3.0, 3.9, 2.2, 2.0 + S - 0.2), 100);
    EXPECT_GT(Count('G', 1.7, 2.3, 2.0 + S + 1.2, 2.0 + S + 1.9), 20);
    // The middle of the stadium shows the plinth only; nothing is drawn outside the outline.
    EXPECT_GT(Count('R', 1.7, 2.3, 2.2, 2.0 + S - 0.2), 100);
    EXPECT_EQ(Count('G', -0.5, -0.1, 0.5, 5.5) + Count('R', -0.5, -0.1, 0.5, 5.5), 0);
    EXPECT_EQ(Count('G', 1.7, 2.3, -0.45, -0.1), 0);
}

TEST_F(CarrouselDraw, ArrowsShowBlueInAndRedOutAndMirrorWithTheTrack)
{
    m_pCar->SetColor2(0.5f, 0.5f, 0.5f);
    m_pCar->SetVisible(1);
    for (int bReverse : {0, 1})
    {
        SCOPED_TRACE(bReverse);
        m_pCar->SetReverseCellOrder(bReverse);
        for (auto [pArrow, u] :
             {std::pair{m_pCar->GetInArrow(1), 1.0f}, std::pair{m_pCar->GetOutArrow(1), 6.0f}})
        {
            float x = 0, z = 0;
            m_pCar->GetTrackPoint(u, &x, &z, nullptr, nullptr);
            pArrow->SetLocalX(x);
            pArrow->SetLocalY(z);
        }
        m_pCar->ArrangeLoads();
        m_pCar->SetArrow(0);
        Render(false);
        EXPECT_EQ(Count('B', 0.0, 4.0, 0.0, 7.0), 0);
        m_pCar->SetArrow(1);
        Render(false);
        // The in arrow's tip stands on the first straight (x = 1.1, or 2.9 mirrored) at z = 3,
        // its shaft over the bins; the out arrow on the other straight.
        const double xIn = bReverse ? 2.9 : 1.1, xOut = bReverse ? 1.1 : 2.9;
        const double dOutward = bReverse ? 1.0 : -1.0;
        EXPECT_GT(Count('B', std::min(xIn, xIn + dOutward * 0.7),
                        std::max(xIn, xIn + dOutward * 0.7), 2.6, 3.4),
                  20);
        EXPECT_EQ(Count('B', std::min(xOut, xOut - dOutward * 0.7),
                        std::max(xOut, xOut - dOutward * 0.7), 0.0, 7.0),
                  0);
        EXPECT_GT(Count('R', std::min(xOut, xOut - dOutward * 0.7),
                        std::max(xOut, xOut - dOutward * 0.7), 0.0, 7.0),
                  20);
    }
}

// A translucent carrousel waits with its body for the view's translucent pass: the opaque pass
// leaves it out.
TEST_F(CarrouselDraw, ATranslucentBodyIsNotDrawnInTheOpaquePass)
{
    m_pCar->SetVisible(1);
    const float S = m_pCar->GetFirstStraightEnd();
    for (const float fAlpha : {1.0f, 0.5f})
    {
        m_pCar->SetTranslucency(fAlpha < 1.0f ? 1 : 0, fAlpha);
        Render();
        const int nBody =
            Count('G', 0.1, 1.0, 2.2, 2.0 + S - 0.2) + Count('R', 1.7, 2.3, 2.2, 2.0 + S - 0.2);
        if (fAlpha < 1.0f)
            EXPECT_EQ(nBody, 0);
        else
            EXPECT_GT(nBody, 200);
    }
}

// A bin of two cells on the mirrored track: each load is drawn at the mirror image of its plain
// place, the first cell of the bin included (seen with the body left for the translucent pass).
TEST_F(CarrouselDraw, LoadsOfAMirroredBinStandAtTheMirrorImageOfTheirPlainPlaces)
{
    m_pCar->SetSpanCellCount(2);
    m_pCar->Revalidate();
    m_pCar->SetVisible(1);
    m_pCar->SetShowMark1(0);
    m_pCar->SetColor3(0.0f, 0.0f, 1.0f);
    m_pCar->SetTranslucency(1, 0.5f);
    std::string strName;
    const int nId = m_doc.NewElementName("BOX_", strName);
    auto* pBox = new CGLBox(0, 0, 0, strName, "b", nId, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
    m_doc.AddElement(pBox, true);
    pBox->SetBay(1);
    pBox->SetLevel(1);
    m_pCar->GetWorkList().push_back(pBox);
    // Bin 1 stands at the start of the first straight (z = 2), its first cell towards z = 0.
    for (int bReverse : {0, 1})
    {
        SCOPED_TRACE(bReverse);
        m_pCar->SetReverseCellOrder(bReverse);
        Render();
        const double x0 = bReverse ? 3.1 : 0.2, x1 = bReverse ? 3.8 : 0.9;
        EXPECT_GT(Count('B', x0, x1, 1.0, 1.85), 100);
        EXPECT_EQ(Count('B', x0, x1, 2.2, 2.9), 0);
        EXPECT_EQ(Count('B', 4.0 - x1, 4.0 - x0, 0.0, 7.0), 0);
    }
    m_pCar->GetWorkList().clear();
}

// Switched invisible (by name: its sheet has no such entry), a carrousel still shows its loads
// and its arrows (seen with the body left for the translucent pass).
TEST_F(CarrouselDraw, AnInvisibleCarrouselStillShowsItsLoadsAndArrows)
{
    m_pCar->SetShowMark1(0);
    m_pCar->SetColor3(0.0f, 0.0f, 1.0f);
    m_pCar->SetTranslucency(1, 0.5f); // the body waits for the translucent pass
    std::string strName;
    const int nId = m_doc.NewElementName("BOX_", strName);
    auto* pBox = new CGLBox(0, 0, 0, strName, "b", nId, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
    m_doc.AddElement(pBox, true);
    pBox->SetBay(1);
    pBox->SetLevel(1);
    m_pCar->GetWorkList().push_back(pBox);
    CGLEditLocationArrow* pOut = m_pCar->GetOutArrow(1);
    float x = 0, z = 0;
    m_pCar->GetTrackPoint(6.0f, &x, &z, nullptr, nullptr);
    pOut->SetLocalX(x);
    pOut->SetLocalY(z);
    m_pCar->ArrangeLoads();
    m_pCar->SetArrow(1);
    for (int bVisible : {1, 0})
    {
        SCOPED_TRACE(bVisible);
        m_pCar->SetVisible(bVisible);
        Render();
        // The load of bin 1 (blue, at the start of the first straight) and the red out arrow.
        EXPECT_GT(Count('B', 0.2, 0.9, 1.0, 1.85), 100);
        EXPECT_GT(Count('R', 2.2, 3.8, 0.0, 7.0), 20);
    }
    m_pCar->GetWorkList().clear();
}
