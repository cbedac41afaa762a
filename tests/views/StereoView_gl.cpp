// The stereo view (rows of two eyes through the stencil buffer) and anti-aliasing (jittered
// passes averaged), drawn into a real GL context and read back.
#include "document/QoremuDoc.h"
#include "document/ViewStateRecord.h"
#include "elements/GLElement.h"
#include "tests/support/GlContext.h"
#include "views/QoremuStereoView.h"

#include <GL/gl.h>
#include <bit>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr int kSize = 64;

// A flat unlit square of the element's first colour, centred on its position, turned by its
// rotation about the vertical.
class CColourPlate : public CGLElement
{
public:
    CColourPlate() { m_nId = ++s_nNextId; }
    CGLElement* Create() override { return new CColourPlate; }
    void Draw(CQoremuView*) const override
    {
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glLoadName(static_cast<GLuint>(m_nId));
        glColor3f(m_fColor1R, m_fColor1G, m_fColor1B);
        glPushMatrix();
        glTranslatef(GetPositionX(), GetPositionZ(), GetPositionY());
        glRotatef(m_fRotationZ, 0.0f, 1.0f, 0.0f);
        const float h = m_fHalfSize;
        glBegin(GL_QUADS);
        glVertex3f(-h, 0.0f, -h);
        glVertex3f(-h, 0.0f, h);
        glVertex3f(h, 0.0f, h);
        glVertex3f(h, 0.0f, -h);
        glEnd();
        glPopMatrix();
        glPopAttrib();
    }
    float m_fHalfSize = 0.5f;
    static inline int s_nNextId = 500;
};

CColourPlate* AddPlate(CQoremuDoc& doc, double x, double y, float r, float g, float b)
{
    auto* p = new CColourPlate;
    p->SetPositionXY(static_cast<float>(x), static_cast<float>(y));
    p->SetColor1(r, g, b);
    doc.AddElement(p, true);
    return p;
}

// The plan view of 64 x 64 pixels looks down at the origin from 25 m (a field of view of about
// 1.2 m there); no floor plate, no grid, a blue background.
class StereoView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
        m_Doc.GetFloorRecord(0)->m_bPlate = 0;
        m_View.OnSize(kSize, kSize);
        m_View.OnCommand(32804); // grid off
        m_View.SetBackground(0.0f, 0.0f, 1.0f);
    }

    // The colour of the centre column, row by row from the top.
    std::vector<char> CentreColumn()
    {
        std::vector<char> rows;
        for (int nTop = 0; nTop < kSize; ++nTop)
        {
            unsigned char abRgb[3] = {};
            CTestGlContext::ReadPixel(kSize / 2, kSize - 1 - nTop, abRgb);
            rows.push_back(abRgb[0] > 200   ? 'R'
                           : abRgb[1] > 200 ? 'G'
                           : abRgb[2] > 200 ? 'B'
                                            : '?');
        }
        return rows;
    }

    // A red plate where the left eye looks and a green one where the right eye looks, each
    // outside the other eye's sight.
    void PlacePlatesUnderTheEyes()
    {
        m_View.SetStereoSettings(0.065f, 0.4f, 5.0f);
        const double adEye[3] = {0.0, 25.0, 0.0}, adUp[3] = {0.0, 0.0, -1.0};
        const float afTarget[3] = {0.0f, 0.0f, 0.0f};
        const auto eyes = m_View.ComputeEyes(adEye, afTarget, adUp, 25.0);
        m_pLeft = AddPlate(m_Doc, eyes.m_adTarget[0][0], eyes.m_adTarget[0][2], 1, 0, 0);
        m_pRight = AddPlate(m_Doc, eyes.m_adTarget[1][0], eyes.m_adTarget[1][2], 0, 1, 0);
        m_pLeft->m_fHalfSize = m_pRight->m_fHalfSize = 1.0f; // filling each eye's picture
    }

    CQoremuDoc m_Doc;
    CQoremuStereoView m_View{&m_Doc};
    CColourPlate* m_pLeft = nullptr;
    CColourPlate* m_pRight = nullptr;
};
} // namespace

TEST_F(StereoView, TheEyesSitApartAndTheirTargetsMoveTheOtherWay)
{
    // Defaults: each eye 0.065 off the centre, each target 0.08125 x distance - 0.065 the
    // other way, along the horizontal right vector.
    const double adEye[3] = {0.0, 0.0, 10.0}, adUp[3] = {0.0, 1.0, 0.0};
    const float afTarget[3] = {0.0f, 0.0f, 0.0f};
    const auto eyes = m_View.ComputeEyes(adEye, afTarget, adUp, 10.0);
    EXPECT_NEAR(eyes.m_adEye[0][0], -0.065, 1e-6) << "the left eye";
    EXPECT_NEAR(eyes.m_adEye[1][0], 0.065, 1e-6);
    EXPECT_NEAR(eyes.m_adTarget[0][0], 0.08125 * 10.0 - 0.065, 1e-6);
    EXPECT_NEAR(eyes.m_adTarget[1][0], -(0.08125 * 10.0 - 0.065), 1e-6);
    EXPECT_DOUBLE_EQ(eyes.m_adEye[0][1], 0.0);
    EXPECT_DOUBLE_EQ(eyes.m_adTarget[0][2], 0.0);

    // A preset row (by default 0.065, 0.4, 0.24, 0.065 and an angle) gives separation, convergence
    // and eye offset; rows outside 0..9 nothing.
    m_View.SetStereoSettings(0.1f, 0.5f, 0.02f);
    m_View.SelectStereoPreset(10);
    EXPECT_FLOAT_EQ(m_View.GetSeparation(), 0.1f);
    m_View.OnKeyDown(VIEW_KEY_PAD3);
    EXPECT_FLOAT_EQ(m_View.GetSeparation(), 0.065f);
    EXPECT_FLOAT_EQ(m_View.GetConvergence(), 0.4f);
    EXPECT_FLOAT_EQ(m_View.GetEyeOffset(), 0.065f);
}

// A viewpoint taken in the stereo view (command 32889) carries its separation, convergence and
// eye offset in the viewpoint's three stereo fields; going to it leaves the view's own settings.
TEST_F(StereoView, AViewpointCarriesTheStereoSettings)
{
    m_View.SetStereoSettings(0.1f, 0.5f, 0.02f);
    ASSERT_TRUE(m_View.OnCommand(32889));
    ASSERT_FALSE(m_View.GetViewPoints().empty());
    const CViewPoint point = m_View.GetViewPoints().front();
    EXPECT_FLOAT_EQ(point.m_fReserved1, 0.1f);
    EXPECT_FLOAT_EQ(point.m_fReserved2, 0.5f);
    EXPECT_FLOAT_EQ(std::bit_cast<float>(point.m_nReserved3), 0.02f);
    EXPECT_FLOAT_EQ(point.m_fDistance, m_View.GetDistance()) << "and the pose as ever";

    m_View.SetStereoSettings(0.065f, 0.4f, 0.065f);
    m_View.GoToViewPoint(point);
    EXPECT_FLOAT_EQ(m_View.GetSeparation(), 0.065f);
    EXPECT_FLOAT_EQ(m_View.GetEyeOffset(), 0.065f);
}

TEST_F(StereoView, EvenAndOddRowsShowOneEyeEachAndSwappingExchangesThem)
{
    PlacePlatesUnderTheEyes();
    m_View.PaintFrame();
    EXPECT_EQ(std::vector<char>(kSize, 'B'), CentreColumn()) << "mono: the centre eye sees neither";

    const auto Alternating = [](char cEven, char cOdd)
    {
        std::vector<char> rows;
        for (int i = 0; i < kSize; ++i)
            rows.push_back(i % 2 == 0 ? cEven : cOdd);
        return rows;
    };
    EXPECT_EQ(m_View.ToggleStereo(), 1);
    SCommandState state = m_View.GetCommandState(33270);
    EXPECT_EQ(state.m_nCheck, 1);
    m_View.PaintFrame();
    EXPECT_EQ(Alternating('G', 'R'), CentreColumn()) << "the left eye on the odd rows";

    m_View.OnKeyDown(VIEW_KEY_DECIMAL);
    m_View.PaintFrame();
    EXPECT_EQ(Alternating('R', 'G'), CentreColumn());

    // With anti-aliasing every pass draws both eyes.
    m_View.OnCommand(32936);
    m_View.PaintFrame();
    EXPECT_EQ(Alternating('R', 'G'), CentreColumn());
}

// Command 33270 and the F5 key switch stereo on and off; the command's check mark follows.
TEST_F(StereoView, TheStereoCommandAndF5SwitchStereoAndTheCheckMarkFollows)
{
    EXPECT_FALSE(m_View.IsStereo()) << "a new view is mono";
    EXPECT_EQ(m_View.GetCommandState(33270).m_nCheck, 0);
    struct
    {
        bool bCommand; // else the key
        bool bStereo;  // afterwards
    } const aCases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& c : aCases)
    {
        if (c.bCommand)
        {
            EXPECT_TRUE(m_View.OnCommand(33270));
        }
        else
        {
            m_View.OnKeyDown(VIEW_KEY_F5);
        }
        EXPECT_EQ(m_View.IsStereo(), c.bStereo) << (c.bCommand ? "command" : "F5");
        EXPECT_EQ(m_View.GetCommandState(33270).m_nCheck, c.bStereo ? 1 : 0);
    }
}

TEST_F(StereoView, APickCountsTheHitsOfEitherEye)
{
    PlacePlatesUnderTheEyes();
    m_View.PaintFrame();
    m_View.OnLButtonDown(kSize / 2, kSize / 2, 0);
    m_View.OnLButtonUp(kSize / 2, kSize / 2, 0);
    EXPECT_EQ(m_View.GetHitObject(), nullptr) << "mono: nothing under the cursor";

    m_View.OnKeyDown(VIEW_KEY_F5);
    m_View.OnLButtonDown(kSize / 2, kSize / 2, 0);
    m_View.OnLButtonUp(kSize / 2, kSize / 2, 0);
    const CGLElement* pHit = m_View.GetHitObject();
    EXPECT_TRUE(pHit == m_pLeft || pHit == m_pRight);
}

// The frame that carries a pick shows the two eyes on their own rows as every other frame does.
TEST_F(StereoView, TheFrameOfAPickKeepsEachEyeOnItsOwnRows)
{
    PlacePlatesUnderTheEyes();
    m_View.OnKeyDown(VIEW_KEY_F5);
    std::vector<char> alternating;
    for (int i = 0; i < kSize; ++i)
        alternating.push_back(i % 2 == 0 ? 'G' : 'R');
    m_View.OnLButtonDown(kSize / 2, kSize / 2, 0); // draws the frame with its pick
    EXPECT_NE(m_View.GetHitObject(), nullptr);
    EXPECT_EQ(alternating, CentreColumn());
    m_View.OnLButtonUp(kSize / 2, kSize / 2, 0);
}

TEST_F(StereoView, AntiAliasingBlendsEdgesWhileStoppedAndIsOffWhileRunning)
{
    // A red plate turned by 30 degrees fills the centre; its edges cross pixels at a slant.
    CColourPlate* pPlate = AddPlate(m_Doc, 0.0, 0.0, 1, 0, 0);
    pPlate->m_fRotationZ = 30.0f;
    pPlate->m_fHalfSize = 0.3f;

    const auto CountMixed = []
    {
        std::vector<unsigned char> pixels(kSize * kSize * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        int nMixed = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 3)
            if (pixels[i] > 20 && pixels[i] < 235) // neither background nor plate
                ++nMixed;
        return nMixed;
    };
    m_View.PaintFrame();
    EXPECT_EQ(CountMixed(), 0) << "without anti-aliasing every pixel is pure";

    m_View.OnCommand(32936);
    EXPECT_TRUE(m_View.IsAntiAliasing());
    EXPECT_EQ(m_View.GetCommandState(32936).m_nCheck, 1);
    m_View.PaintFrame();
    EXPECT_GT(CountMixed(), 10) << "edge pixels are blended";

    // The orthographic box is not jittered: its passes are alike and the edges stay pure.
    ASSERT_TRUE(m_View.OnCommand(32878));
    ASSERT_TRUE(m_View.IsOrthographic());
    m_View.PaintFrame();
    EXPECT_EQ(CountMixed(), 0) << "orthographic passes are not shifted";
    // Nor are they scaled apart by a zoom that goes on: the passes share the frame's one box.
    ASSERT_TRUE(m_View.OnCommand(32919));
    m_View.PaintFrame();
    EXPECT_EQ(CountMixed(), 0) << "every orthographic pass zoomed alike";
    ASSERT_TRUE(m_View.OnCommand(32919));
    ASSERT_TRUE(m_View.OnCommand(32878));
    m_View.PaintFrame();
    EXPECT_GT(CountMixed(), 10);

    // A running simulation switches it off with the first frame, and the command is disabled.
    m_Doc.StartSimulation();
    EXPECT_FALSE(m_View.GetCommandState(32936).m_bEnabled);
    m_View.PaintFrame();
    EXPECT_EQ(CountMixed(), 0);
    EXPECT_FALSE(m_View.IsAntiAliasing());
    m_Doc.StopSimulation(1, 0);
}
