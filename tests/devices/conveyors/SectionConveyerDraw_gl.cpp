#include "ConveyerTestKit.h"
#include "TopViewKit.h"
#include "control/BranchLogic.h"
#include "devices/conveyors/GLPalDepalSectionConveyer.h"
#include "devices/conveyors/GLSectionConveyer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A section 2 m long and 0.4 m wide seen from above: back and -Z arms blue, front and +Z arms
// red (model +Z at screen y -0.6), frames yellow, the load green.
class SectionConveyerDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
        m_section.m_fLength = 2.0f;
        m_section.m_fWidth = 0.4f;
        m_section.SetColor1(1.0f, 1.0f, 0.0f);
        m_section.SetColor2(0.0f, 0.0f, 1.0f);
        m_section.SetColor3(1.0f, 0.0f, 0.0f);
        m_section.m_Color4[0] = 1.0f, m_section.m_Color4[1] = 0.0f, m_section.m_Color4[2] = 0.0f;
        m_section.m_Color5[0] = 0.0f, m_section.m_Color5[1] = 0.0f, m_section.m_Color5[2] = 1.0f;
        m_section.m_nShowMark1 = 0;
        m_section.m_bLegs = 0;
        m_load.SetLocalX(0.3f);
    }
    void TearDown() override { m_section.m_WorkList.clear(); }
    void Hold(int nEntry, int nExit)
    {
        m_section.m_WorkList = {&m_load};
        m_section.m_nEntrySide = nEntry;
        m_section.m_nExitSide = nExit;
    }
    CTestLoad m_load{"L", 0.2f};
    CGLSectionConveyer m_section;
    CTopView m_view{1.5};
};
} // namespace

TEST_F(SectionConveyerDraw, TheArmsOfTheFormAreDrawnInTheirColours)
{
    struct Case
    {
        int nForm;
        char back, front, plusZ, minusZ;
    };
    for (const Case& c : {Case{0, 'B', 'R', 'R', 'B'}, Case{3, 'B', 'R', 'K', 'B'},
                          Case{4, 'B', 'R', 'B', 'K'}, Case{8, 'B', 'K', 'B', 'R'}})
    {
        SCOPED_TRACE(c.nForm);
        m_section.m_nForm = c.nForm;
        m_section.ApplyForm();
        m_view.Render(m_section);
        EXPECT_EQ(m_view.At(0.0, 0.0), 'B'); // the centre square
        EXPECT_EQ(m_view.At(-0.6, 0.0), c.back);
        EXPECT_EQ(m_view.At(0.6, 0.0), c.front);
        EXPECT_EQ(m_view.At(0.0, -0.6), c.plusZ);
        EXPECT_EQ(m_view.At(0.0, 0.6), c.minusZ);
    }
}

TEST_F(SectionConveyerDraw, ANewFormIsDrawnAtOnce)
{
    m_section.m_nForm = 6; // no +Z arm
    m_section.ApplyForm();
    m_view.Render(m_section);
    EXPECT_EQ(m_view.At(0.0, -0.6), 'K');
    m_section.m_nForm = 5; // set without applying it
    m_view.Render(m_section);
    EXPECT_EQ(m_view.At(0.0, -0.6), 'R');
    EXPECT_EQ(m_view.At(0.0, 0.6), 'B');
}

TEST_F(SectionConveyerDraw, Form2ChoosesWhatIsDrawn)
{
    Hold(0, 1);
    struct Case
    {
        int nForm2;
        char load, deck;
        bool bRails;
    };
    for (const Case& c :
         {Case{0, 'G', 'B', true}, Case{7, 'K', 'K', false}, Case{2, 'G', 'B', false}})
    {
        SCOPED_TRACE(c.nForm2);
        m_section.SetForm2(c.nForm2);
        m_view.Render(m_section);
        EXPECT_EQ(m_view.At(-0.7, 0.0), c.load);
        EXPECT_EQ(m_view.At(-0.45, 0.05), c.deck);
        EXPECT_EQ(m_view.CountIn('Y', -0.7, -0.5, 0.2, 0.23) > 0, c.bRails);
    }
}

TEST_F(SectionConveyerDraw, TheLoadIsDrawnOnItsPath)
{
    struct Case
    {
        int nForm, nEntry, nExit;
        float x;
        double sx, sy; // where the load is seen
    };
    // Form 1 from the front: it comes from +X. Past the centre it heads for its exit.
    for (const Case& c : {Case{1, 1, 2, 0.3f, 0.7, 0.0}, Case{0, 0, 1, 0.3f, -0.7, 0.0},
                          Case{0, 2, 1, 0.3f, 0.0, -0.7}, Case{0, 0, 3, 1.7f, 0.0, 0.7},
                          Case{8, 0, 1, 1.7f, 0.0, 0.7}})
    {
        SCOPED_TRACE(::testing::Message() << c.nForm << " " << c.nEntry << " " << c.nExit);
        m_section.m_nForm = c.nForm;
        m_section.ApplyForm();
        Hold(c.nEntry, c.nExit);
        m_load.SetLocalX(c.x);
        m_view.Render(m_section);
        EXPECT_EQ(m_view.At(c.sx, c.sy), 'G');
        EXPECT_NE(m_view.At(-c.sx, -c.sy), 'G');
    }
}

// A depalletizing section 2 m long and 1.2 m wide, all blue, with its red marker at +Z 1.0
// (screen y -1.0): the bare styles 1 and 2 leave the marker out with the braces.
TEST(PalDepalSectionDraw, TheMarkerIsDrawnWithTheFullFrameStylesOnly)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CConveyerModel model;
    auto* pSection = model.Add(new CGLPalDepalSectionConveyer);
    pSection->m_strName = "MULTI_FUNCTION_ST_1";
    pSection->m_nModeFlags = CGLPalDepalSectionConveyer::MODE_DEPALLETIZE;
    std::vector<std::string> names;
    pSection->GetCreatedNames(names);
    ASSERT_NE(pSection->GetMarker(), nullptr);
    pSection->SetColor1(0.0f, 0.0f, 1.0f);
    pSection->SetColor2(0.0f, 0.0f, 1.0f);
    pSection->SetColor3(0.0f, 0.0f, 1.0f);
    for (float* c : {pSection->m_Color4, pSection->m_Color5})
        c[0] = 0.0f, c[1] = 0.0f, c[2] = 1.0f;
    pSection->m_nShowMark1 = 0;
    const CTopView view(1.5);
    for (int nForm2 : {0, 1, 2, 3})
    {
        SCOPED_TRACE(nForm2);
        pSection->SetForm2(nForm2);
        view.Render(*pSection);
        EXPECT_EQ(view.CountIn('R', -0.4, 0.4, -1.3, -0.7) > 0, nForm2 == 0 || nForm2 == 3);
    }
}

// A pallet that the branch rules send to the branch of a form 7 section (+Z, screen y < 0) is
// drawn on that arm once past the centre, as it is handed to the branch's element there.
TEST(PalDepalSectionDraw, APalletLeavingByTheBranchIsDrawnOnTheBranchArm)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CConveyerModel model;
    auto* pSection = model.Add(new CGLPalDepalSectionConveyer);
    pSection->m_strName = "MULTI_FUNCTION_ST_1";
    pSection->m_nModeFlags = CGLPalDepalSectionConveyer::MODE_PASS;
    pSection->m_fLength = 2.0f;
    pSection->m_fWidth = 0.4f;
    pSection->SetForm(7);
    pSection->SetColor1(0.0f, 0.0f, 1.0f);
    pSection->SetColor2(0.0f, 0.0f, 1.0f);
    pSection->SetColor3(0.0f, 0.0f, 1.0f);
    for (float* c : {pSection->m_Color4, pSection->m_Color5})
        c[0] = 0.0f, c[1] = 0.0f, c[2] = 1.0f;
    pSection->m_nShowMark1 = 0;
    pSection->GetBranchLogic().SetModeFlags(5 | 16); // the second rule list holds for every load
    auto* pMain = model.Add(new CTestSink("MAIN"));
    auto* pBranch = model.Add(new CTestSink("BRANCH"));
    CConveyerModel::Link(pSection, pMain);
    pSection->SetBranchNextDevice(pBranch);
    model.Start();
    CTestLoad* pLoad = model.AddLoad("PALLET", 0.2f);
    ASSERT_EQ(pSection->AddBox(pLoad), 1);
    for (int i = 0; i < 400 && pLoad->GetParentDevice() == pSection && pLoad->GetLocalX() < 1.4f;
         ++i)
        model.Step();
    ASSERT_EQ(pLoad->GetParentDevice(), pSection);
    ASSERT_GE(pLoad->GetLocalX(), 1.4f);
    const double d = pLoad->GetLocalX() - 1.0; // from the centre along its way out
    const CTopView view(1.5);
    view.Render(*pSection);
    EXPECT_EQ(view.At(0.0, -d), 'G');
    EXPECT_NE(view.At(d, 0.0), 'G');
    model.Step(400);
    EXPECT_EQ(pBranch->m_Arrived.size(), 1u);
    EXPECT_TRUE(pMain->m_Arrived.empty());
}

// With the Arrow flag each arm shows a red arrow 0.4 Length long, centred a quarter Length from
// the centre along the arm's axis: on the blue back arm of a 2 m section from x -0.9 to -0.1.
TEST_F(SectionConveyerDraw, ArrowsLieAQuarterLengthOutOnEachArm)
{
    m_section.m_nForm = 6;
    m_section.ApplyForm();
    for (const int bArrow : {0, 1})
    {
        SCOPED_TRACE(bArrow);
        m_section.m_nShowMark1 = bArrow;
        m_view.Render(m_section);
        EXPECT_EQ(m_view.CountIn('R', -0.85, -0.15, -0.03, 0.03) > 0, bArrow == 1);
        EXPECT_EQ(m_view.CountIn('R', -0.99, -0.93, -0.03, 0.03), 0); // past the shaft's end
    }
}

// Seen from the side: with Legs the posts stand under the deck (from 0 to the Height), or above
// it in style 3; braces at a fifth of the Height join them except in styles 1 and 3; style 2 and
// a section without Legs have neither.
TEST_F(SectionConveyerDraw, PostsAndBracesFollowTheStyle)
{
    m_section.m_fWidth = 0.75f; // posts of a fifteenth of it, 0.05 thick
    m_section.m_fHeight = 0.7f;
    struct Case
    {
        int nForm2, bLegs;
        char postBelow, postAbove, brace;
    };
    for (const Case& c :
         {Case{0, 1, 'Y', 'K', 'Y'}, Case{1, 1, 'Y', 'K', 'K'}, Case{3, 1, 'K', 'Y', 'K'},
          Case{2, 1, 'K', 'K', 'K'}, Case{0, 0, 'K', 'K', 'K'}})
    {
        SCOPED_TRACE(::testing::Message() << c.nForm2 << " legs " << c.bLegs);
        m_section.SetForm2(c.nForm2);
        m_section.SetLegs(c.bLegs);
        m_view.RenderSide(m_section);
        EXPECT_EQ(m_view.At(1.0, 0.35), c.postBelow); // the post at the front arm's end
        EXPECT_EQ(m_view.At(1.0, 1.05), c.postAbove);
        EXPECT_EQ(m_view.At(0.7, 0.14), c.brace); // along the front arm
    }
}
