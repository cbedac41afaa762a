#include "elements/ElementViewServices.h"
#include "elements/GL3DDimension.h"
#include "elements/GL3DText.h"
#include "geometry/GLFontCache.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"
#include "tests/support/PngWriter.h"
#include "tests/support/TestDocServices.h"
#include "tests/support/TestElements.h"

#include <GL/gl.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Matrix = std::array<double, 16>;

// The view as the elements see it. With a font cache it draws real text; without one every
// text measures the fixed advance and only the place of each text drawn is recorded.
class CTextView : public CElementViewServices
{
public:
    struct SText
    {
        std::string strText;
        Matrix m;
    };

    bool IsCompletionPass() const override { return false; }
    bool IsTranslucentPass() const override { return false; }
    bool IsShowingHiddenDevices() const override { return false; }
    CGLElement* GetCameraElement() const override { return nullptr; }
    float GetCameraAzimuth() const override { return m_fAzimuth; }
    float GetCameraElevation() const override { return m_fElevation; }
    void MeasureGLText(const std::string& strFace, int nStyle, const std::string& strText,
                       float* pAdvanceX, float* pAdvanceY) override
    {
        if (m_pCache != nullptr)
            return m_pCache->MeasureText(strFace, nStyle, strText, pAdvanceX, pAdvanceY);
        *pAdvanceX = m_fAdvance;
        *pAdvanceY = 0.0f;
    }
    void DrawGLText(const std::string& strFace, const std::string& strText, float* pAdvanceX,
                    float* pAdvanceY, double dBoxWidth, int nAlignment) override
    {
        if (m_pCache != nullptr)
            return m_pCache->DrawTextInBox(strFace, strText, pAdvanceX, pAdvanceY, dBoxWidth,
                                           nAlignment);
        SText text{strText, {}};
        glGetDoublev(GL_MODELVIEW_MATRIX, text.m.data());
        m_Texts.push_back(text);
        *pAdvanceX = m_fAdvance;
        *pAdvanceY = 0.0f;
    }
    void DrawStyledGLText(const std::string&, const std::string&, int, float*, float*) override {}
    bool IsFontFaceAvailable(const std::string&) override { return true; }

    CQoremuView* AsView() { return reinterpret_cast<CQoremuView*>(this); }

    CGLFontCache* m_pCache = nullptr;
    float m_fAdvance = 2.0f;
    float m_fAzimuth = 0.0f;
    float m_fElevation = 0.0f;
    std::vector<SText> m_Texts;
};

CElementViewServices* ResolveTextView(CQoremuView* pView)
{
    return reinterpret_cast<CTextView*>(pView);
}

std::vector<std::array<double, 3>> Vertices(const std::vector<SFeedbackPrim>& prims)
{
    std::vector<std::array<double, 3>> v;
    for (const SFeedbackPrim& prim : prims)
        for (const SFeedbackVertex& x : prim.m_aVertices)
            v.push_back(x.p);
    return v;
}

class TextElementsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
        SetElementViewServicesResolver(&ResolveTextView);
    }
    void TearDown() override { SetElementViewServicesResolver(nullptr); }

    CTextView m_View;
};

} // namespace

TEST_F(TextElementsTest, SplitLineLeavesTheLabelItsGap)
{
    struct SCase
    {
        float fAdvance;
        double g; // inner end of the shafts
    };
    for (const SCase& c : {SCase{2.0f, 0.19}, SCase{10.0f, 0.1}})
    {
        CGL3DDimension dim;
        dim.SetTextAnchor(1); // the figure from the origin
        m_View.m_fAdvance = c.fAdvance;
        const auto v = Vertices(CGlFeedback::Capture([&] { dim.Draw(m_View.AsView()); }));
        bool bInnerEnd = false, bInGap = false;
        for (const auto& p : v)
        {
            bInnerEnd |= std::abs(p[0] - c.g) < 1e-4 || std::abs(p[0] - (1.0 - c.g)) < 1e-4;
            bInGap |= p[0] > c.g + 1e-3 && p[0] < 1.0 - c.g - 1e-3;
        }
        EXPECT_TRUE(bInnerEnd) << "advance " << c.fAdvance;
        EXPECT_FALSE(bInGap) << "advance " << c.fAdvance;
        ASSERT_FALSE(m_View.m_Texts.empty());
        EXPECT_EQ(m_View.m_Texts.back().strText, "1000");
        EXPECT_NEAR(m_View.m_Texts.back().m[12], 0.5, 1e-4) << "the label in the middle";
    }
}

TEST_F(TextElementsTest, AStyleOutsideTheFourDrawsOnlyTheFrame)
{
    CGL3DDimension dim;
    dim.SetStyle(4);
    EXPECT_TRUE(CGlFeedback::Capture([&] { dim.Draw(m_View.AsView()); }).empty());
    EXPECT_TRUE(m_View.m_Texts.empty());
}

TEST_F(TextElementsTest, AnAngleDimensionOfAbsurdValuesFromADamagedRecordStillDraws)
{
    // Angles of many turns and tails far longer than the arc, as a damaged file can hold them.
    struct SCase
    {
        const char* pszName;
        float fAngle;
        float fRadius;
    };
    for (const SCase& c : {SCase{"angle 1e9", 1e9f, 1.0f}, SCase{"angle -1e9", -1e9f, 1.0f},
                           SCase{"tails of a tiny radius", 45.0f, 1e-6f},
                           SCase{"angle NaN", std::numeric_limits<float>::quiet_NaN(), 1.0f}})
        for (int nStyle = 0; nStyle < 4; ++nStyle)
        {
            CGL3DDimension source;
            source.SetValueKind(10);
            source.SetStyle(nStyle);
            source.SetAngle(c.fAngle);
            source.SetLength(c.fRadius);
            CArchive out;
            source.Serialize(out);
            CArchive in(out.GetBuffer());
            CGL3DDimension dim;
            dim.Serialize(in);
            m_View.m_Texts.clear();
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            dim.Draw(m_View.AsView());
            glFinish();
            EXPECT_EQ(m_View.m_Texts.size(), 1u) << c.pszName << ", style " << nStyle;
        }
}

TEST_F(TextElementsTest, LabelInARotatedGroupFacesTheCamera)
{
    for (int bFacing : {0, 1})
    {
        CPlainGroup group;
        group.m_fRotationZ = 90.0f; // about the vertical
        group.m_fRotationX = 30.0f;
        CGL3DDimension dim;
        dim.m_bAttached = 1;
        dim.m_pAttachedTo = &group;
        dim.m_fRotationZ = 40.0f;
        dim.SetLabelFacesViewer(bFacing);
        m_View.m_Texts.clear();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        RotateInOrder(0, group.m_fRotationX, group.m_fRotationZ, group.m_fRotationY);
        dim.Draw(m_View.AsView());
        glLoadIdentity();
        ASSERT_EQ(m_View.m_Texts.size(), 1u);
        const Matrix& m = m_View.m_Texts[0].m;
        const bool bUpright = std::abs(m[0] - 0.3) < 1e-4 && std::abs(m[5] - 0.3) < 1e-4 &&
                              std::abs(m[10] - 0.3) < 1e-4;
        EXPECT_EQ(bUpright, bFacing != 0);
    }
}

TEST_F(TextElementsTest, BoardTakesTheWidthOfItsTextAfterTheFirstFrame)
{
    struct SCase
    {
        int bAuto;
        double dWidth;
    };
    for (const SCase& c : {SCase{1, 2.4}, SCase{0, 3.0}})
    {
        CGL3DText text;
        text.SetAutoBoardWidth(c.bAuto);
        text.SetText("A\\nB");
        text.SetLines({"A"}, 1);
        m_View.m_fAdvance = 2.4f;
        text.Draw(m_View.AsView());
        const auto v = Vertices(CGlFeedback::Capture([&] { text.Draw(m_View.AsView()); }));
        double x0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (const auto& p : v)
            x0 = std::min(x0, p[0]), x1 = std::max(x1, p[0]), y1 = std::max(y1, p[1]);
        EXPECT_NEAR(x1 - x0, c.dWidth, 1e-4);
        EXPECT_NEAR(x0, -c.dWidth / 2, 1e-4);
        EXPECT_NEAR(y1, 1.0, 1e-4);
    }
}

// A scaled board is lit as brightly as an unscaled one: the faces reach the light with unit
// normals whatever the three scales are, equal or not.
TEST_F(TextElementsTest, AScaledBoardIsLitLikeAnUnscaledOne)
{
    for (const std::array<float, 3>& scale :
         {std::array<float, 3>{1, 1, 1}, std::array<float, 3>{2, 2, 2},
          std::array<float, 3>{0.5f, 0.5f, 0.5f}, std::array<float, 3>{2, 1, 1}})
    {
        SCOPED_TRACE(testing::Message() << scale[0] << " " << scale[1] << " " << scale[2]);
        CGL3DText text;
        text.SetAutoBoardWidth(0);
        text.SetXScale(scale[0]);
        text.SetYScale(scale[1]);
        text.SetZScale(scale[2]);
        const std::vector<SFace> faces =
            GroupFaces(CGlFeedback::Capture([&] { text.Draw(m_View.AsView()); }));
        ASSERT_FALSE(faces.empty());
        for (const SFace& face : faces)
        {
            const double dLength =
                std::sqrt(face.n[0] * face.n[0] + face.n[1] * face.n[1] + face.n[2] * face.n[2]);
            EXPECT_NEAR(dLength, 1.0, 0.02);
        }
    }
}

TEST_F(TextElementsTest, TheFirstLineIsDrawnHighest)
{
    CGL3DText text;
    text.SetText("A\\nB");
    text.Draw(m_View.AsView());
    ASSERT_EQ(m_View.m_Texts.size(), 2u);
    EXPECT_EQ(m_View.m_Texts[0].strText, "B");
    EXPECT_EQ(m_View.m_Texts[1].strText, "A");
    EXPECT_NEAR(m_View.m_Texts[1].m[13] - m_View.m_Texts[0].m[13], 1.0, 1e-4) << "one Height";
}

// Form 1 turns the board to the viewer wherever it stands: the turns of the groups that hold it
// are undone, then the camera's azimuth and elevation and the board's own turns are applied, and
// the text lies 0.15 up and 0.1 in front in the scaled frame. Any other form keeps the groups'
// turns and its own, and does not follow the camera.
TEST_F(TextElementsTest, FormOneFacesTheViewerThroughTheGroupsThatHoldIt)
{
    m_View.m_fAzimuth = 35.0f;
    m_View.m_fElevation = 20.0f;
    for (int nForm : {1, 0})
    {
        CPlainGroup outer;
        outer.m_fRotationZ = 90.0f;
        outer.m_fRotationX = 30.0f;
        CPlainGroup inner;
        inner.m_bAttached = 1;
        inner.m_pAttachedTo = &outer;
        inner.m_fRotationY = 15.0f;
        CGL3DText text;
        text.m_bAttached = 1;
        text.m_pAttachedTo = &inner;
        text.SetForm(nForm);
        text.SetBoardVisible(0);
        text.m_fRotationX = 10.0f;
        text.m_fRotationZ = 40.0f;
        text.m_fRotationY = 5.0f;
        text.SetXScale(2.0f);
        text.SetYScale(1.5f);
        text.SetZScale(0.5f);
        text.SetText("A");

        Matrix expected{};
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (nForm == 1)
        {
            glRotatef(35.0f, 0.0f, 1.0f, 0.0f);
            glRotatef(-20.0f, 1.0f, 0.0f, 0.0f);
        }
        else
        {
            RotateInOrder(0, 30.0f, 90.0f, 0.0f);
            RotateInOrder(0, 0.0f, 0.0f, 15.0f);
        }
        glRotatef(10.0f, 1.0f, 0.0f, 0.0f);
        glRotatef(40.0f, 0.0f, 1.0f, 0.0f);
        glRotatef(5.0f, 0.0f, 0.0f, 1.0f);
        glScalef(2.0f, 1.5f, 0.5f);
        glTranslatef(0.0f, 0.15f, 0.1f);
        glGetDoublev(GL_MODELVIEW_MATRIX, expected.data());

        // The groups' turns as drawing the groups applies them, outer first.
        glLoadIdentity();
        RotateInOrder(0, 30.0f, 90.0f, 0.0f);
        RotateInOrder(0, 0.0f, 0.0f, 15.0f);
        m_View.m_Texts.clear();
        text.Draw(m_View.AsView());
        glLoadIdentity();
        ASSERT_EQ(m_View.m_Texts.size(), 1u);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(m_View.m_Texts[0].m[i], expected[i], 1e-5) << "form " << nForm << ", " << i;
    }
}

// A face named with a leading at sign writes downwards: the board and the text turn a quarter
// right about the board's top, so that the board stands from x 0 to one line's height and from
// y 0 to its width, and the text starts 0.15 to the right of the board's middle.
TEST_F(TextElementsTest, AVerticalFaceTurnsTheBoardAndTheTextAQuarterRight)
{
    struct SCase
    {
        int bAuto;
        double dWidth; // the board's width: the text's (2.0) after the first frame, or Width
    };
    for (const SCase& c : {SCase{1, 2.0}, SCase{0, 3.0}})
    {
        CGL3DText text;
        text.SetForm(0);
        text.SetFontName("@SimSun");
        text.SetAutoBoardWidth(c.bAuto);
        text.SetText("A");
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        text.Draw(m_View.AsView());
        const auto v = Vertices(CGlFeedback::Capture([&] { text.Draw(m_View.AsView()); }));
        ASSERT_FALSE(v.empty());
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9, z0 = 1e9, z1 = -1e9;
        for (const auto& p : v)
        {
            x0 = std::min(x0, p[0]), x1 = std::max(x1, p[0]);
            y0 = std::min(y0, p[1]), y1 = std::max(y1, p[1]);
            z0 = std::min(z0, p[2]), z1 = std::max(z1, p[2]);
        }
        SCOPED_TRACE(c.bAuto ? "automatic width" : "width 3");
        EXPECT_NEAR(x0, 0.0, 1e-4);
        EXPECT_NEAR(x1, 1.0, 1e-4) << "one line of height 1";
        EXPECT_NEAR(y0, 0.0, 1e-4);
        EXPECT_NEAR(y1, c.dWidth, 1e-4);
        EXPECT_NEAR(z0, -0.1, 1e-4);
        EXPECT_NEAR(z1, 0.0, 1e-4);

        glLoadIdentity();
        m_View.m_Texts.clear();
        text.Draw(m_View.AsView());
        ASSERT_EQ(m_View.m_Texts.size(), 1u);
        const Matrix& m = m_View.m_Texts[0].m;
        EXPECT_NEAR(m[12], 0.15, 1e-5);
        EXPECT_NEAR(m[13], c.dWidth / 2.0, 1e-5);
        EXPECT_NEAR(m[14], 0.1, 1e-5);
        EXPECT_NEAR(m[0], 0.0, 1e-5) << "the text's x runs down";
        EXPECT_NEAR(m[1], -1.0, 1e-5);
    }
}

// A board with the default text and a length and an angle dimension, drawn with real glyphs.
TEST_F(TextElementsTest, ScreenshotOfABoardAndTwoDimensions)
{
    const int nW = 320, nH = 240;
    ASSERT_TRUE(CTestGlContext::MakeCurrent(nW, nH));
    CGLFontCache cache;
    cache.EnumerateFaces();
    m_View.m_pCache = &cache;
    CTestDocServices doc;

    CGL3DText board;
    board.SetPosition(0.0f, 0.3f, 0.0f);
    CGL3DDimension length;
    length.SetDocument(&doc);
    length.SetPosition(-1.0f, 0.0f, 1.2f);
    length.SetLength(2.0f);
    CGL3DDimension angle;
    angle.SetDocument(&doc);
    angle.SetValueKind(10);
    angle.SetPosition(0.6f, 0.0f, 1.4f);

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2.4, 2.4, -1.0, 2.6, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(30, 1, 0, 0);
    for (int nFrame = 0; nFrame < 2; ++nFrame) // the board takes its width at the first frame
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        board.Draw(m_View.AsView());
        length.Draw(m_View.AsView());
        angle.Draw(m_View.AsView());
    }
    glFinish();
    glDisable(GL_DEPTH_TEST);
    glLoadIdentity();
    const auto aRgb = ReadBackBufferRgb(nW, nH);
    std::filesystem::create_directories("screenshots");
    EXPECT_TRUE(WritePngRgb("screenshots/text_and_dimensions.png", nW, nH, aRgb));

    // Board pixels (blue) and glyph pixels on it (the text's green), and the dimensions' green.
    int nBoard = 0, nGlyph = 0, nLines = 0;
    for (std::size_t i = 0; i < aRgb.size(); i += 3)
    {
        const int r = aRgb[i], g = aRgb[i + 1], b = aRgb[i + 2];
        nBoard += b > 180 && g < 60 ? 1 : 0;
        nGlyph += g > 180 && b > 100 && b < 150 && r < 60 ? 1 : 0;
        nLines += g > 180 && b < 30 && r < 30 ? 1 : 0;
    }
    EXPECT_GT(nBoard, 500);
    EXPECT_GT(nGlyph, 100);
    EXPECT_GT(nLines, 50);
    EXPECT_NEAR(board.GetBoardWidth(), 3.0f, 0.1f) << "three full-width characters";
}
