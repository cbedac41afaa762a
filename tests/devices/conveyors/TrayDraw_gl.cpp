#include "ConveyerTestKit.h"
#include "TopViewKit.h"
#include "devices/conveyors/GLConveyer2.h"
#include "geometry/GLSolids.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// A tray conveyor 2 m long (x -1 to 1) with trays of 0.5 m seen from above: trays red, the load
// green; every tray but the ones a test places lies off the conveyor.
class TrayDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
        m_pTrays = m_model.Add(new CGLConveyer2(0.0f, 0.0f, 0.0f, "TRAYS", 0, &m_model.m_doc));
        m_pTrays->SetLength(2.0f);
        m_pTrays->SetTrayLength(0.5f);
        std::vector<std::string> names;
        m_pTrays->GetCreatedNames(names);
        m_pTrays->SetColor2(0.0f, 0.0f, 0.0f);
        m_pTrays->SetColor1(0.0f, 0.0f, 0.0f);
        m_pTrays->m_nShowMark1 = 0;
        for (CGLConveyerBlock* p : m_pTrays->GetTrays())
        {
            p->SetColor1(1.0f, 0.0f, 0.0f);
            p->SetLocalX(-5.0f);
        }
    }
    CConveyerModel m_model;
    CGLConveyer2* m_pTrays = nullptr;
    CTopView m_view{1.5};
};
} // namespace

TEST_F(TrayDraw, TraysAreDrawnOnlyWhereTheyLieOnTheConveyor)
{
    ASSERT_GE(m_pTrays->GetTrays().size(), 2u);
    CGLConveyerBlock* pWhole = m_pTrays->GetTrays()[0];
    CGLConveyerBlock* pEnd = m_pTrays->GetTrays()[1];
    pWhole->SetLocalX(0.5f); // centre at x -0.25
    pEnd->SetLocalX(1.75f);  // centre at x 1.0: only its rear half is on the conveyor
    CTestLoad* pLoad = m_model.AddLoad("L", 0.2f);
    ASSERT_EQ(pWhole->AddBox(pLoad), 1);
    // The trays draw their plates lit: a full ambient light shows their own colours.
    const GLfloat full[4] = {1.0f, 1.0f, 1.0f, 1.0f}, usual[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, full);
    m_view.Render(*m_pTrays);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, usual);
    EXPECT_EQ(m_view.At(-0.25, 0.0), 'G'); // the load rides its tray
    EXPECT_EQ(m_view.At(-0.42, 0.0), 'R');
    EXPECT_EQ(m_view.At(-0.08, 0.0), 'R');
    EXPECT_EQ(m_view.At(0.85, 0.0), 'R');
    EXPECT_NE(m_view.At(1.1, 0.0), 'R');
    EXPECT_NE(m_view.At(-0.7, 0.0), 'R'); // no tray there
}

TEST_F(TrayDraw, TheChainIsDrawnWhateverTheConveyorsForm)
{
    CGLConveyerBlock* pTray = m_pTrays->GetTrays()[0];
    pTray->SetLocalX(0.5f); // centre at x -0.25
    const GLfloat full[4] = {1.0f, 1.0f, 1.0f, 1.0f}, usual[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, full);
    for (int nForm : {0, 2, 6, 7})
    {
        SCOPED_TRACE(nForm);
        m_pTrays->SetForm(nForm);
        m_view.Render(*m_pTrays);
        EXPECT_EQ(m_view.At(-0.25, 0.0), 'R');
    }
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, usual);
}

TEST_F(TrayDraw, WithOnlyFramesShownTheTraysGoAndTheirLoadsStay)
{
    CGLConveyerBlock* pTray = m_pTrays->GetTrays()[0];
    pTray->SetLocalX(0.5f); // covers x -0.5 to 0
    ASSERT_EQ(pTray->AddBox(m_model.AddLoad("L", 0.2f)), 1);
    const GLfloat full[4] = {1.0f, 1.0f, 1.0f, 1.0f}, usual[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, full);
    auto onTray = [this](char c) { return m_view.CountIn(c, -0.52, 0.02, -0.22, 0.22); };
    m_view.Render(*m_pTrays);
    EXPECT_GT(onTray('R'), 0);
    EXPECT_GT(onTray('Y'), 0); // the plate's edge lines
    SetOutlineDisplay(true);
    m_view.Render(*m_pTrays);
    SetOutlineDisplay(false);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, usual);
    EXPECT_EQ(onTray('R'), 0);
    EXPECT_EQ(onTray('Y'), 0);
    EXPECT_GT(onTray('G'), 0);
}
