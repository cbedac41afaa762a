#include "devices/conveyors/GLShootConveyer.h"
#include "devices/cranes/GLGyrdCrane.h"
#include "devices/cranes/GLGyrdCrane2.h"
#include "devices/cranes/GLPlonCrane.h"
#include "document/QoremuDoc.h"
#include "tests/devices/cranes/CraneDrawView.h"
#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace
{
constexpr int kSize = 200;
constexpr double kLow = -4.0, kHigh = 4.0; // the view shows kLow..kHigh on both axes
constexpr double kPixel = (kHigh - kLow) / kSize;

enum class EView
{
    Top,   // screen x = x (across the aisle), screen y = -z (along it)
    Front, // screen x = x, screen y = height: looking down the aisle
};

void Render(CGLElement& element, EView view)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(kLow, kHigh, kLow, kHigh, -30.0, 30.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (view == EView::Top)
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    element.Draw(nullptr);
    glFinish();
}

bool IsColour(char c, double x, double y)
{
    const int px = static_cast<int>((x - kLow) / (kHigh - kLow) * kSize);
    const int py = static_cast<int>((y - kLow) / (kHigh - kLow) * kSize);
    if (px < 0 || py < 0 || px >= kSize || py >= kSize)
        return false;
    unsigned char rgb[3];
    CTestGlContext::ReadPixel(px, py, rgb);
    // The chutes' own drawing may leave lighting on for the ones after the first, which then show
    // dimmed: green is any colour that is green alone.
    if (c == 'G')
        return rgb[1] > 30 && rgb[0] < 20 && rgb[2] < 20;
    return rgb[0] > 150 && rgb[1] > 150 && rgb[2] > 150;
}

// Pixels of a colour in a box of screen coordinates (metres).
int Count(char c, double x0, double x1, double y0, double y1)
{
    int n = 0;
    for (double x = x0; x <= x1; x += kPixel)
        for (double y = y0; y <= y1; y += kPixel)
            n += IsColour(c, x, y) ? 1 : 0;
    return n;
}

// The highest screen y of a colour in the column at x; kLow when there is none.
double TopOf(char c, double x)
{
    for (double y = kHigh; y >= kLow; y -= kPixel)
        if (IsColour(c, x, y))
            return y;
    return kLow;
}

void PaintCraneDark(CGLCrane& crane)
{
    crane.SetColor1(0.0f, 0.0f, 1.0f);
    crane.SetColor3(0.0f, 0.0f, 1.0f);
    std::fill(std::begin(crane.m_Color4), std::end(crane.m_Color4), 1.0f);
    std::fill(std::begin(crane.m_Color5), std::end(crane.m_Color5), 0.0f);
}

// A storage-system crane of 2 x 10 x 5 cells of 1.1 m, flow racks on level 1 only: every chute
// 3.0 long, green; the rack frames white, the crane blue.
class GyrdCraneDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
        m_pCrane = new CGLGyrdCrane;
        m_pCrane->m_strName = "GYRD_1";
        m_pCrane->SetDocument(&m_doc);
        m_doc.AddElement(m_pCrane, true);
        PaintCraneDark(*m_pCrane);
        m_pCrane->SetFlowRackMode(1);
        m_pCrane->SetFlowRackLevels(1);
        ASSERT_EQ(m_pCrane->BuildFlowRacks(), 1);
        for (CElementList* pList : {&m_pCrane->m_WorkList, &m_pCrane->m_WorkList2})
            for (CGLElement* p : *pList)
            {
                ASSERT_NE(dynamic_cast<CGLShootConveyer*>(p), nullptr);
                p->SetColor1(0.0f, 1.0f, 0.0f);
                p->SetColor2(0.0f, 1.0f, 0.0f);
                p->SetColor3(0.0f, 1.0f, 0.0f);
            }
    }
    CQoremuDoc m_doc;
    CGLGyrdCrane* m_pCrane = nullptr;
};
} // namespace

TEST_F(GyrdCraneDraw, ChutesReachFromTheAisleFaceOfTheirCellsOutward)
{
    m_pCrane->SetForm(2); // no frames over the chutes
    Render(*m_pCrane, EView::Top);
    // Rack side 1 is centred at x = -1.15 and its cells reach from -1.7 to -0.6; a chute runs
    // from the aisle face at -0.6 outward to -3.6 (side 2 mirrored), along all ten bays.
    EXPECT_GT(Count('G', -3.4, -1.9, 0.2, 3.8), 500);
    EXPECT_GT(Count('G', 1.9, 3.4, 0.2, 3.8), 500);
    EXPECT_EQ(Count('G', -0.5, 0.5, kLow, kHigh), 0);   // nothing in the aisle
    EXPECT_EQ(Count('G', kLow, kHigh, kLow, -0.25), 0); // nothing before bay 1
    // Each chute slopes down from the aisle toward its far end.
    Render(*m_pCrane, EView::Front);
    const double dNear = TopOf('G', -0.8), dFar = TopOf('G', -3.3);
    ASSERT_GT(dNear, kLow);
    ASSERT_GT(dFar, kLow);
    EXPECT_GT(dNear - dFar, 0.12); // 2.5 m at 5 degrees: about 0.22
}

TEST_F(GyrdCraneDraw, ChutesFollowTheRackSideVisibilityButNotThePalletBoxes)
{
    struct SCase
    {
        int nBanks, nRack1, nDrawMode;
        bool bSide1, bSide2;
    };
    for (const SCase& c : {SCase{2, 1, 2, true, true}, SCase{1, 1, 1, true, false},
                           SCase{2, 0, 3, false, true}, SCase{2, 1, 0, false, false}})
    {
        SCOPED_TRACE(c.nBanks * 100 + c.nRack1 * 10 + c.nDrawMode);
        m_pCrane->SetBankCount(c.nBanks);
        m_pCrane->m_bRack1Visible = c.nRack1;
        m_pCrane->m_nPalletDrawMode = c.nDrawMode;
        Render(*m_pCrane, EView::Top);
        EXPECT_EQ(Count('G', -3.4, -1.9, 0.2, 3.8) > 500, c.bSide1);
        EXPECT_EQ(Count('G', 1.9, 3.4, 0.2, 3.8) > 500, c.bSide2);
    }
}

namespace
{
// A storage-system crane with flow racks on level 1 of both sides, seen as the plain crane's
// drawing tests see theirs.
class GyrdCranePicking : public CCraneDrawView<CGLGyrdCrane>
{
protected:
    void SetUp() override
    {
        MakeCrane("GYRD_");
        m_pCrane->SetFlowRackMode(1);
        m_pCrane->SetFlowRackLevels(1);
        ASSERT_EQ(m_pCrane->BuildFlowRacks(), 1);
    }
    CGLElement* RackPallet(int nBay, int nLevel)
    {
        CGLElement* p = m_doc.CreatePallet();
        p->SetLocation(1, nBay, nLevel);
        EXPECT_TRUE(m_pCrane->AddRackPallet1(p));
        return p;
    }
};
} // namespace

// The boxes standing for rack pallets pick as the crane, also behind the chutes of its flow racks
// and behind a pallet drawn in full; the pallet drawn in full picks as itself.
TEST_F(GyrdCranePicking, PalletBoxesPickAsTheCraneAfterChutesAndFullPallets)
{
    CGLElement* pFull = RackPallet(2, 3);
    RackPallet(4, 3);
    m_doc.SelectElement(pFull); // draw mode 3 draws the selected pallet in full
    const unsigned nCrane = static_cast<unsigned>(m_pCrane->GetId());
    const unsigned nFull = static_cast<unsigned>(pFull->GetId());
    const float fCell = m_pCrane->m_fRackCellLength;
    // Side view: along the aisle to the middle of a bay, up into level 3.
    const double dHeight = m_pCrane->LevelPosition(3) + 0.05;
    struct SCase
    {
        const char* pszWhat;
        int nDrawMode, nBay;
        unsigned nName;
    };
    for (const SCase& c : {SCase{"a box after the chutes", 2, 4, nCrane},
                           SCase{"a box after a pallet drawn in full", 3, 4, nCrane},
                           SCase{"the pallet drawn in full", 3, 2, nFull}})
    {
        SCOPED_TRACE(c.pszWhat);
        m_pCrane->m_nPalletDrawMode = c.nDrawMode;
        EXPECT_EQ(PickNamesAt(false, (c.nBay - 0.5) * fCell, dHeight), std::set<unsigned>{c.nName});
    }
}

// The double-carriage storage-system crane draws the same chutes at its flow-rack cells.
TEST(GyrdCrane2Draw, ItsChutesReachFromTheAisleOutwardOnBothSides)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CQoremuDoc doc;
    auto* pCrane = new CGLGyrdCrane2;
    pCrane->m_strName = "GYRD2_1";
    pCrane->SetDocument(&doc);
    doc.AddElement(pCrane, true);
    PaintCraneDark(*pCrane);
    pCrane->SetFlowRackMode(1);
    pCrane->m_FlowRacks.m_nFlowRackLevels = 1;
    ASSERT_EQ(pCrane->BuildFlowRacks(), 1);
    int nChutes = 0;
    for (CElementList* pList : {&pCrane->m_WorkList, &pCrane->m_WorkList2})
        for (CGLElement* p : *pList)
        {
            ASSERT_NE(dynamic_cast<CGLShootConveyer*>(p), nullptr);
            p->SetColor1(0.0f, 1.0f, 0.0f);
            p->SetColor2(0.0f, 1.0f, 0.0f);
            p->SetColor3(0.0f, 1.0f, 0.0f);
            ++nChutes;
        }
    EXPECT_EQ(nChutes, 2 * pCrane->GetBayCount());
    Render(*pCrane, EView::Top);
    EXPECT_GT(Count('G', -3.4, -1.9, 0.2, 3.8), 500);
    EXPECT_GT(Count('G', 1.9, 3.4, 0.2, 3.8), 500);
    EXPECT_EQ(Count('G', -0.5, 0.5, kLow, kHigh), 0); // nothing in the aisle
    // Without the flow racks no chute is left to draw.
    pCrane->RemoveFlowRacks();
    Render(*pCrane, EView::Top);
    EXPECT_EQ(Count('G', kLow, kHigh, kLow, kHigh), 0);
}

TEST(PlonCraneDraw, TheTierCraneLeavesTheFramesToItsSystemAndShowsPalletsByPalletVisible)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CQoremuDoc doc;
    auto* pCrane = new CGLPlonCrane;
    pCrane->m_strName = "PLON_Crane_1";
    pCrane->SetDocument(&doc);
    doc.AddElement(pCrane, true);
    PaintCraneDark(*pCrane);
    pCrane->m_nPalletDrawMode = 2;
    CGLElement* pPallet = doc.CreatePallet();
    pPallet->SetLocation(1, 2, 1);
    pPallet->SetColor1(0.0f, 1.0f, 0.0f);
    ASSERT_TRUE(pCrane->AddRackPallet1(pPallet));
    // Rack side 1 at x = -0.86, 0.695 deep; bay 2 centred 0.82 along the aisle.
    Render(*pCrane, EView::Top);
    EXPECT_EQ(Count('W', kLow, kHigh, kLow, kHigh), 0);
    EXPECT_GT(Count('G', -1.1, -0.6, 0.6, 1.05), 50);
    pCrane->m_nShowMark1 = 0; // PalletVisible off
    Render(*pCrane, EView::Top);
    EXPECT_EQ(Count('G', kLow, kHigh, kLow, kHigh), 0);
    // The plain crane of the same layout draws its frames itself.
    CGLCrane plain;
    PaintCraneDark(plain);
    plain.m_fRackSeperation = 1.72f;
    Render(plain, EView::Top);
    EXPECT_GT(Count('W', -1.3, -0.4, 0.0, 3.0), 0);
}

// The system draws each tier's rack frames on top of the frames of the tier below: with three
// tiers of one level each, the frames of rack side 1 reach the top of the stack.
TEST(PlonSystemDraw, EachTiersRackFramesStandOnTheTierBelow)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CQoremuDoc doc;
    auto* pSystem = new CGLPlonSystem;
    pSystem->m_strName = "PLON_1";
    pSystem->SetDocument(&doc);
    doc.AddElement(pSystem, true);
    for (int i = 0; i < 3; ++i)
    {
        auto* pCrane = new CGLPlonCrane;
        pCrane->m_strName = "PLON_Crane_" + std::to_string(i + 1);
        pCrane->SetDocument(&doc);
        PaintCraneDark(*pCrane);
        pCrane->SetLevelCount(1);
        pCrane->RebuildLevelTable();
        doc.AddElement(pCrane, true);
        ASSERT_TRUE(pSystem->AddCrane(pCrane));
    }
    const float fTier = pSystem->GetTier(0)->m_fHeight;
    ASSERT_NEAR(pSystem->m_fHeight, 3.0f * fTier, 1e-5f);
    ASSERT_LT(pSystem->m_fHeight, kHigh - 0.5);
    Render(*pSystem, EView::Front);
    // Rack side 1 at x = -0.86, rack side 2 at +0.86.
    EXPECT_NEAR(TopOf('W', -0.86), pSystem->m_fHeight, 3 * kPixel);
    EXPECT_NEAR(TopOf('W', 0.86), pSystem->m_fHeight, 3 * kPixel);
    EXPECT_GT(Count('W', -1.1, -0.6, 2.2 * fTier, 2.8 * fTier), 0);
    // Without the top tier's frames the stack ends at the top of the second tier.
    pSystem->GetTier(2)->m_bRack1Visible = 0;
    Render(*pSystem, EView::Front);
    EXPECT_NEAR(TopOf('W', -0.86), 2.0f * fTier, 3 * kPixel);
    EXPECT_NEAR(TopOf('W', 0.86), pSystem->m_fHeight, 3 * kPixel);
}
