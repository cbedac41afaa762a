#include "devices/loads/Pallet.h"
#include "devices/storage/GLFlowRack.h"
#include "tests/devices/storage/RackTestKit.h"
#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace
{
constexpr int kFlowRackViewSize = 160;
constexpr double kFlowRackViewLow = -0.5, kFlowRackViewHigh = 4.5; // of x and of height

// A flow rack of one bay and one level, lanes of 3 slots of 1.1 m rising 1.0 m to the back,
// seen from its side (screen x = lane direction, screen y = height), with three green boxes
// drawn as blocks in its lane.
class FlowRackDraw : public RackTest
{
protected:
    void SetUp() override
    {
        RackTest::SetUp();
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kFlowRackViewSize, kFlowRackViewSize));
        m_pFlow = new CGLFlowRack;
        m_pFlow->m_strName = "FLOW_RACK_D";
        m_pFlow->SetDocument(&m_doc);
        m_doc.AddElement(m_pFlow, true);
        m_pFlow->SetRackDepthCount(3);
        m_pFlow->SetRackSlopeHeight(1.0f);
        m_pFlow->SetBayCount(1);
        m_pFlow->SetLevelCount(1);
        m_pFlow->SetSpanCount(1);
        m_pFlow->SetSpanCellCount(1);
        m_pFlow->SetLoadDrawMode(2);
        m_pFlow->SetColor1(0.0f, 0.0f, 1.0f);
        m_pFlow->SetColor2(0.0f, 0.0f, 1.0f);
        m_pFlow->ValidateDimensions();
        m_pFlow->RebuildCells();
        m_pFlow->RebuildGeometry();
        m_pFlow->ValidateDimensions();
        for (int i = 0; i < 3; ++i)
        {
            CGLBox* pBox = Box(0.5f);
            pBox->m_fColor1R = pBox->m_fColor1B = 0.0f;
            pBox->m_fColor1G = 1.0f;
            ASSERT_EQ(m_pFlow->StoreLoadInLane(pBox, 1, 1), 1);
        }
    }
    char At(double x, double y)
    {
        const int px = static_cast<int>((x - kFlowRackViewLow) /
                                        (kFlowRackViewHigh - kFlowRackViewLow) * kFlowRackViewSize);
        const int py = static_cast<int>((y - kFlowRackViewLow) /
                                        (kFlowRackViewHigh - kFlowRackViewLow) * kFlowRackViewSize);
        unsigned char rgb[3];
        CTestGlContext::ReadPixel(px, py, rgb);
        const bool r = rgb[0] > 150, g = rgb[1] > 150, b = rgb[2] > 150;
        return !r && g && !b ? 'G' : !r && !g && b ? 'B' : r || g || b ? '+' : '-';
    }
    // The classes at the tilted centre of the back slot's block, where a level block would
    // stand, and above the rack.
    std::string Render()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(kFlowRackViewLow, kFlowRackViewHigh, kFlowRackViewLow, kFlowRackViewHigh, -10.0,
                10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_pFlow->Draw(nullptr);
        glFinish();
        const double a = m_pFlow->GetSlopeAngle() * M_PI / 180.0;
        const double s = m_pFlow->SlotCentre(2), h = 0.45 * 1.1;
        const double base = m_pFlow->GetLevelBase(1);
        return {At(s * std::cos(a) - h * std::sin(a), base + s * std::sin(a) + h * std::cos(a)),
                At(s, base + h), At(0.2, 4.2)};
    }
    CGLFlowRack* m_pFlow = nullptr;
};
} // namespace

TEST_F(FlowRackDraw, LoadsLieOnTheTiltedLaneAndTheFlatTopLevelIsLevel)
{
    const std::string strTilted = Render();
    EXPECT_EQ(strTilted[0], 'G');
    EXPECT_NE(strTilted[1], 'G');
    EXPECT_EQ(strTilted[2], '-');
    // Drawing changes nothing of the model.
    EXPECT_NEAR(m_pFlow->GetCellList(1, 1)->back()->GetLocalX(), m_pFlow->SlotCentre(2), 1e-6);

    // The only level is the top one: with the flat top it is drawn level.
    m_pFlow->SetFlatTopLevel(1);
    const std::string strFlat = Render();
    EXPECT_NE(strFlat[0], 'G');
    EXPECT_EQ(strFlat[1], 'G');
}

// The back posts stand the slope higher than the top level; with the flat top level they end
// at its height, as its lanes are drawn level. A load draw mode other than 1 to 3 draws no
// loads.
TEST_F(FlowRackDraw, TheBackPostsRiseWithTheSlopeUnlessTheTopLevelIsFlat)
{
    const double fDepth = 3 * 1.1, fPost = 0.05;
    const double base = m_pFlow->GetLevelBase(1);
    m_pFlow->SetLoadDrawMode(0); // the loads are not drawn
    for (const auto& [bFlat, cPost] : {std::pair{0, 'B'}, std::pair{1, '-'}})
    {
        m_pFlow->SetFlatTopLevel(bFlat);
        EXPECT_NE(Render()[bFlat], 'G') << bFlat; // no load where it would stand
        // Just inside the back post, half the slope above the top level's height.
        EXPECT_EQ(At(fDepth - fPost / 2.0 + 0.02, base + 0.5), cPost) << bFlat;
    }
}

// Modes 1 and 3 let the loads draw themselves on the tilted lane (a box 0.5 high), mode 2 draws
// each as a block 0.9 of the cell high; in mode 3 only a load that carries loads is a block.
TEST_F(FlowRackDraw, ModesOneAndThreeDrawTheLoadsThemselvesUnlessTheyCarryLoads)
{
    // The point dUp above the lane at a load's place, on the lane's incline.
    const auto above = [this](const CGLElement* pLoad, double dUp)
    {
        const double a = m_pFlow->GetSlopeAngle() * M_PI / 180.0;
        const double s = pLoad->GetLocalX();
        return At(s * std::cos(a) - dUp * std::sin(a),
                  m_pFlow->GetLevelBase(1) + s * std::sin(a) + dUp * std::cos(a));
    };
    const CGLElement* pBack = m_pFlow->GetCellList(1, 1)->back();
    struct SModeCase
    {
        int nMode;
        bool bBlock;
    };
    for (const SModeCase& c : {SModeCase{1, false}, SModeCase{2, true}, SModeCase{3, false}})
    {
        m_pFlow->SetLoadDrawMode(c.nMode);
        Render();
        EXPECT_EQ(above(pBack, 0.25), 'G') << "mode " << c.nMode;
        EXPECT_EQ(above(pBack, 0.8) == 'G', c.bBlock) << "mode " << c.nMode;
    }

    // A pallet carrying a box, alone in the emptied lane: a block in mode 3.
    m_doc.OnSimulationReset();
    ASSERT_EQ(m_pFlow->GetWorkList().size(), 0u);
    auto* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
    pPallet->SetColor1(0.0f, 1.0f, 0.0f);
    ASSERT_NE(pPallet->AddBox(Box(0.1f)), 0);
    ASSERT_EQ(m_pFlow->StoreLoadInLane(pPallet, 1, 1), 1);
    m_pFlow->SetLoadDrawMode(3);
    Render();
    EXPECT_EQ(above(pPallet, 0.8), 'G');
}
