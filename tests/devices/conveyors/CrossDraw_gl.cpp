#include "ConveyerTestKit.h"
#include "TopViewKit.h"
#include "devices/conveyors/GLCrossConveyer.h"
#include "tests/support/GlFeedback.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// A cross conveyor seen from above: main lane along x from -1 to 1, branch lane along screen y
// (model +Z at screen y -1); inlet surfaces blue, outlet surfaces red, frames yellow, loads green.
template <class T> class CrossDrawOf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
        m_cross.SetColor1(1.0f, 1.0f, 0.0f);
        m_cross.SetColor2(0.0f, 0.0f, 1.0f);
        m_cross.SetColor3(0.0f, 0.0f, 1.0f);
        for (float* p : {m_cross.m_Color4, m_cross.m_Color5})
            p[0] = 1.0f, p[1] = 0.0f, p[2] = 0.0f;
        m_cross.m_nShowMark1 = 0;
        m_cross.m_bLegs = 0;
        m_load.SetLocalX(0.3f);
        m_branchLoad.SetLocalX(0.3f);
        m_cross.Lane(0).push_back(&m_load);
        m_cross.Lane(m_cross.BranchInlet()).push_back(&m_branchLoad);
    }
    void TearDown() override
    {
        for (int k = 0; k < 4; ++k)
            m_cross.Lane(k).clear();
    }
    CTestLoad m_load{"L", 0.2f};
    CTestLoad m_branchLoad{"B", 0.2f};
    T m_cross;
    CTopView m_view{1.5};
};
using CrossDraw = CrossDrawOf<CGLCrossConveyer>;
using CrossDraw2 = CrossDrawOf<CGLCrossConveyer2>;
} // namespace

TEST_F(CrossDraw, FormsChooseWhatIsDrawn)
{
    struct Case
    {
        int nForm, nForm2;
        char load, inlet, outlet, branchIn, branchOut;
        bool bRails;
    };
    const Case cases[] = {
        {0, 0, 'G', 'B', 'R', 'B', 'R', true},  // everything
        {7, 0, 'K', 'K', 'K', 'K', 'K', false}, // nothing
        {6, 0, 'G', 'K', 'K', 'K', 'K', false}, // loads only
        {2, 0, 'G', 'B', 'R', 'B', 'R', false}, // surfaces and loads, no frames
        {0, 1, 'G', 'K', 'K', 'K', 'K', true},  // no surfaces
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "Form " << c.nForm << " Form2 " << c.nForm2);
        m_cross.m_nForm = c.nForm;
        m_cross.SetForm2(c.nForm2);
        m_view.Render(m_cross);
        EXPECT_EQ(m_view.At(-0.7, 0.0), c.load);
        EXPECT_EQ(m_view.At(0.0, -0.7), c.load); // the branch inlet's load at model z 0.7
        EXPECT_EQ(m_view.At(-0.45, 0.05), c.inlet);
        EXPECT_EQ(m_view.At(0.6, 0.05), c.outlet);
        EXPECT_EQ(m_view.At(0.05, -0.45), c.branchIn);
        EXPECT_EQ(m_view.At(0.05, 0.6), c.branchOut);
        EXPECT_EQ(m_view.CountIn('Y', -0.7, -0.5, 0.17, 0.23) > 0, c.bRails);
        EXPECT_EQ(m_view.At(1.3, 1.3), 'K');
    }
}

TEST_F(CrossDraw, MirrorTurnsLoadsAndSurfacesNotFrames)
{
    m_cross.m_bReverse = 1;
    m_view.Render(m_cross);
    EXPECT_EQ(m_view.At(0.7, 0.0), 'G');
    EXPECT_EQ(m_view.At(0.45, 0.05), 'B');
    EXPECT_EQ(m_view.At(-0.6, 0.05), 'R');
    EXPECT_GT(m_view.CountIn('Y', -0.7, -0.5, 0.17, 0.23), 0);
    EXPECT_FLOAT_EQ(m_load.GetLocalX(), 0.3f); // drawing changes nothing
}

TEST_F(CrossDraw2, BothInletsOnTheMainLaneOutletsSideways)
{
    m_view.Render(m_cross);
    EXPECT_EQ(m_view.At(-0.7, 0.0), 'G'); // first inlet from -x
    EXPECT_EQ(m_view.At(0.7, 0.0), 'G');  // second inlet from +x
    EXPECT_EQ(m_view.At(-0.45, 0.05), 'B');
    EXPECT_EQ(m_view.At(0.45, 0.05), 'B');
    EXPECT_EQ(m_view.At(0.05, -0.6), 'R'); // next-side outlet at model +z
    EXPECT_EQ(m_view.At(0.05, 0.6), 'R');
}

// Its colours take the element's state: highlighted as a neighbour, its surfaces and frames show
// the highlight colour; selected, the selection's grey.
TEST_F(CrossDraw, SurfacesAndFramesTakeTheHighlightAndSelection)
{
    m_cross.SetHighlight(2); // yellow
    m_view.Render(m_cross);
    EXPECT_EQ(m_view.At(-0.45, 0.05), 'Y');
    EXPECT_EQ(m_view.At(0.6, 0.05), 'Y');
    m_cross.SetHighlight(0);
    m_cross.SetSelected(1);
    m_view.Render(m_cross);
    EXPECT_EQ(m_view.At(-0.45, 0.05), '?');
    EXPECT_EQ(m_view.At(0.05, 0.6), '?');
    m_cross.SetSelected(0);
    m_view.Render(m_cross);
    EXPECT_EQ(m_view.At(-0.45, 0.05), 'B');
}

// With legs and braces, the crossing square has its own braces at a fifth of the height, Width/15
// thick; Form 1 draws none.
TEST_F(CrossDraw, TheCrossingSquareHasItsOwnBraces)
{
    m_cross.m_bLegs = 1;
    const double H = m_cross.GetHeight(), W = m_cross.GetWidth(), t = W / 15.0;
    auto squareBraceCorners = [this, H, W, t]
    {
        int n = 0;
        for (const SFeedbackPrim& prim : CGlFeedback::Capture([this] { m_cross.Draw(nullptr); }))
            for (const SFeedbackVertex& v : prim.m_aVertices)
                n += prim.m_kind == SFeedbackPrim::polygon &&
                             std::abs(std::abs(v.p[1] - 0.2 * H) - t / 2.0) < 1e-4 &&
                             std::abs(v.p[0]) < W / 2.0 + t && std::abs(v.p[2]) < W / 2.0 + t
                         ? 1
                         : 0;
        return n;
    };
    EXPECT_GT(squareBraceCorners(), 0);
    m_cross.m_nForm = 1;
    EXPECT_EQ(squareBraceCorners(), 0);
}
