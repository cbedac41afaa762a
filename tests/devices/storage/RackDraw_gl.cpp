#include "devices/loads/Pallet.h"
#include "elements/ElementProperty.h"
#include "tests/devices/storage/RackTestKit.h"
#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <string>

namespace
{
constexpr int kRackViewSize = 160;
constexpr double kHalf = 2.5; // the view shows -2.5..2.5 on both axes

// A rack of 2 bays of 1 m and 3 levels (bases 0.275, 1.125, 1.975), seen from its front face:
// screen x = 1 - the distance along the bays, screen y = height - 1.2.
class RackDraw : public RackTest
{
protected:
    void SetUp() override
    {
        RackTest::SetUp();
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kRackViewSize, kRackViewSize));
        m_pRack->SetBayCount(2);
        m_pRack->SetSpanCount(1);
        m_pRack->SetSpanCellCount(2);
        m_pRack->SetCellLength(1.0f);
        m_pRack->SetCellHeight(0.8f);
        m_pRack->SetCellWidth(0.6f);
        m_pRack->RebuildCells();
        m_pRack->RebuildGeometry();
        m_pRack->UpdatePlateGeometry();
        m_pRack->SetAllCellColors(0.0f, 0.0f, 0.0f);
    }
    void Render()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-kHalf, kHalf, -kHalf, kHalf, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(1.0f, -1.2f, 0.0f);
        glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_pRack->Draw(nullptr);
        glFinish();
    }
    // Pixels of a colour class ('R' red, 'G' green, 'B' blue) in a box of model coordinates
    // (along the bays, height).
    int Count(char c, double z0, double z1, double h0, double h1)
    {
        int n = 0;
        for (double z = z0; z <= z1; z += 2 * kHalf / kRackViewSize / 2)
            for (double h = h0; h <= h1; h += 2 * kHalf / kRackViewSize / 2)
            {
                const int px = static_cast<int>((1.0 - z + kHalf) / (2 * kHalf) * kRackViewSize);
                const int py = static_cast<int>((h - 1.2 + kHalf) / (2 * kHalf) * kRackViewSize);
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
    // Red marker pixels in the band under a level's base, away from the end plates.
    int MarkerPixels(int nLevel)
    {
        const double dBase = m_pRack->GetLevelHeights()[nLevel - 1];
        return Count('R', 0.15, 1.85, dBase - 0.07, dBase + 0.01);
    }
};
} // namespace

TEST_F(RackDraw, SecondFormPicksTheMarkedLevels)
{
    for (int nBay : {1, 2})
        for (int nLevel : {1, 2, 3})
            m_pRack->SetCellColor(nBay, nLevel, 1.0f, 0.0f, 0.0f);
    struct SCase
    {
        int nForm2;
        bool aMarked[3];
    };
    for (const SCase& c : {SCase{0, {false, false, false}}, SCase{1, {false, true, false}},
                           SCase{2, {true, true, true}}})
    {
        m_pRack->SetForm2(c.nForm2);
        Render();
        for (int nLevel = 1; nLevel <= 3; ++nLevel)
            EXPECT_EQ(MarkerPixels(nLevel) > 0, c.aMarked[nLevel - 1])
                << "Form2 " << c.nForm2 << " level " << nLevel;
    }
    // The rack's frame in its first colour (blue) whatever the form.
    EXPECT_GT(Count('B', -0.1, 2.1, 0.0, 2.0), 0);
}

// More bays set in the property window: the cells the new count adds show the empty-cell colour
// at the next redraw, not the colour of the last cell before them.
TEST_F(RackDraw, CellsAddedByTheBayCountShowTheEmptyCellColour)
{
    m_pRack->SetAllCellColors(0.0f, 1.0f, 0.0f);
    m_pRack->SetForm2(2);
    m_pRack->SetCellColor(2, 3, 1.0f, 0.0f, 0.0f); // the last of the six cells
    CGLElementParamProperty* pBays = FindPropertyByName(m_pRack, "BayCount");
    ASSERT_NE(pBays, nullptr);
    pBays->FromString(m_pRack, "3", "");
    ASSERT_EQ(m_pRack->GetBayCount(), 3);
    Render();
    // Level 3 now holds cells 6 to 8, beyond the six the rack had.
    const double dBase = m_pRack->GetLevelHeights()[2];
    EXPECT_EQ(Count('R', 0.15, 1.85, dBase - 0.07, dBase + 0.01), 0);
    EXPECT_GT(Count('G', 0.15, 1.85, dBase - 0.07, dBase + 0.01), 0);
}

TEST_F(RackDraw, HeldLoadsStandInTheirCells)
{
    int bMerged = 0;
    CGLBox* pBox = Box(0.3f);
    pBox->SetColor1(0.0f, 1.0f, 0.0f);
    ASSERT_EQ(m_pRack->AddBoxToCell(pBox, 2, 1, &bMerged), 1);
    Render();
    EXPECT_GT(Count('G', 1.2, 1.8, 0.3, 0.55), 0);
    EXPECT_EQ(Count('G', 0.1, 0.9, 0.0, 2.2), 0);
    EXPECT_EQ(Count('G', 1.2, 1.8, 1.0, 2.2), 0);
    // Hidden (mode 0), and no drawing mode at all (a mode a record may carry beyond 3, or
    // below 0): nothing of the load shows.
    for (int nMode : {0, 4, -1})
    {
        m_pRack->SetLoadDrawMode(nMode);
        Render();
        EXPECT_EQ(Count('G', 0.0, 2.0, 0.0, 2.2), 0) << "mode " << nMode;
    }
}

// Mode 2 draws every held load as a block of 0.9 of the cell (0.54 x 0.72 x 0.9 here, standing
// on the level) in the load's first colour; mode 3 only the loads that hold loads, the others
// draw themselves.
TEST_F(RackDraw, LoadDrawModesTwoAndThreeShowBlocks)
{
    int bMerged = 0;
    auto* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
    pPallet->SetColor1(1.0f, 0.0f, 0.0f);
    ASSERT_NE(pPallet->AddBox(Box(0.1f)), 0);
    ASSERT_EQ(m_pRack->AddBoxToCell(pPallet, 1, 1, &bMerged), 1);
    CGLBox* pBox = Box(0.3f);
    pBox->SetColor1(0.0f, 1.0f, 0.0f);
    ASSERT_EQ(m_pRack->AddBoxToCell(pBox, 2, 1, &bMerged), 1);
    struct SCase
    {
        int nMode;
        bool bPalletBlock, bBoxBlock;
    };
    for (const SCase& c : {SCase{1, false, false}, SCase{2, true, true}, SCase{3, true, false}})
    {
        m_pRack->SetLoadDrawMode(c.nMode);
        Render();
        // Above what either load reaches by itself, below the block's top (0.275 + 0.72).
        EXPECT_EQ(Count('R', 0.2, 0.8, 0.75, 0.95) > 0, c.bPalletBlock) << "mode " << c.nMode;
        EXPECT_EQ(Count('G', 1.2, 1.8, 0.75, 0.95) > 0, c.bBoxBlock) << "mode " << c.nMode;
        // No block beyond 0.9 of the cell.
        EXPECT_EQ(Count('R', 0.2, 0.8, 1.02, 1.1), 0) << "mode " << c.nMode;
        EXPECT_EQ(Count('G', 1.2, 1.8, 1.02, 1.1), 0) << "mode " << c.nMode;
    }
    // The plain box draws itself in mode 3: 0.3 high on the level.
    EXPECT_GT(Count('G', 1.3, 1.7, 0.35, 0.5), 0);
}

// Seen along the bays from beyond the far end: screen x = across, screen y = height - 1.2.
TEST_F(RackDraw, UprightSignsStandOnTheEndPanelsByHeight)
{
    m_pRack->SetColor1(0.0f, 0.0f, 1.0f);
    m_pRack->SetPostColor(1.0f, 0.0f, 0.0f, 1);
    m_pRack->SetPostColor(0.0f, 1.0f, 0.0f, 2);
    m_pRack->SetPostColor(1.0f, 1.0f, 1.0f, 3); // no such post colour
    const auto colourAt = [](double dHeight)
    {
        const int px = static_cast<int>((0.3 + kHalf) / (2 * kHalf) * kRackViewSize);
        const int py = static_cast<int>((dHeight - 1.2 + kHalf) / (2 * kHalf) * kRackViewSize);
        unsigned char rgb[3];
        CTestGlContext::ReadPixel(px, py, rgb);
        return std::string{rgb[0] > 150 ? 'R' : '-', rgb[1] > 150 ? 'G' : '-',
                           rgb[2] > 150 ? 'B' : '-'};
    };
    struct SCase
    {
        int nLevels;        // panel heights 0.275, 1.075, 1.875
        const char* aAt[4]; // at 0.2, 0.9, 1.12, 1.7
    };
    for (const SCase& c :
         {SCase{1, {"--B", "---", "---", "---"}}, SCase{2, {"--B", "--B", "---", "---"}},
          SCase{3, {"--B", "--B", "R--", "-G-"}}})
    {
        m_pRack->SetLevelCount(c.nLevels);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-kHalf, kHalf, -kHalf, kHalf, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0.0f, -1.2f, 0.0f);
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_pRack->DrawUprightSigns(1);
        glFinish();
        const double aHeights[4] = {0.2, 0.9, 1.12, 1.7};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(colourAt(aHeights[i]), c.aAt[i]) << c.nLevels << " levels at " << aHeights[i];
    }
}

// The two end plates in the marker colour, 0.15 wide (a quarter of the 0.6 cell depth) from
// 1.075 up: one centred 0.02 before the rack, the other at the rack's end (2 bays of 1 m and the
// 0.05 bar), not beyond it.
TEST_F(RackDraw, EndPlatesStandBeforeTheRackAndAtItsEnd)
{
    m_pRack->SetAllCellColors(0.0f, 1.0f, 0.0f);
    m_pRack->SetCellColor(1, 1, 1.0f, 0.0f, 0.0f); // the marker colour with it
    m_pRack->SetForm2(2);
    ASSERT_NEAR(m_pRack->GetPlateElevation(), 1.075, 1e-6);
    Render();
    const double h0 = 1.075, h1 = 1.075 + 0.6 / 16;
    EXPECT_GT(Count('R', -0.09, -0.02, h0, h1), 0);
    EXPECT_GT(Count('R', 2.06, 2.12, h0, h1), 0);
    EXPECT_EQ(Count('R', 2.14, 2.3, h0 - 0.05, h1 + 0.05), 0);
    EXPECT_EQ(Count('R', -0.3, -0.11, h0 - 0.05, h1 + 0.05), 0);
}
