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
    float GetCameraElevation() const override { return 0.0f; }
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

// The label carries no unit text: a new dimension's 1 m reads in the document's length unit with
// that unit's decimals, and its angle of 45 degrees with one decimal.
TEST_F(TextElementsTest, ANewDimensionsLabelIsItsLengthInTheDocumentsUnit)
{
    CTestDocServices doc;
    struct SCase
    {
        int nUnit;
        int nValueKind;
        const char* pszLabel;
    };
    for (const SCase& c : {SCase{0, 1, "1000"}, SCase{1, 1, "100.0"}, SCase{2, 1, "1.000"},
                           SCase{3, 1, "39.37"}, SCase{4, 1, "3.279"}, SCase{0, 10, "45.0"}})
    {
        doc.m_nLengthUnit = c.nUnit;
        CGL3DDimension dim;
        dim.SetDocument(&doc);
        dim.SetValueKind(c.nValueKind);
        m_View.m_Texts.clear();
        dim.Draw(m_View.AsView());
        ASSERT_EQ(m_View.m_Texts.size(), 1u) << "unit " << c.nUnit;
        EXPECT_EQ(m_View.m_Texts[0].strText, c.pszLabel) << "unit " << c.nUnit;
    }
}

// The text anchor sets where the figure sits against the element's origin: a length from -L/2
// to L/2, from -L to 0 or from 0 to L; an angle from -A/2 to A/2, from 90 - A to 90 degrees or
// from 0 to A (about the vertical, angles counted from x towards -z).
TEST_F(TextElementsTest, TheTextAnchorPlacesTheFigureAgainstTheOrigin)
{
    struct SCase
    {
        int nValueKind;
        int nAnchor;
        double dFrom, dTo; // x extent of the line, or angles in degrees
    };
    const double dHalfBar = 0.025 / 2; // the extension lines' half thickness
    for (const SCase& c : {SCase{1, 0, -0.5, 0.5}, SCase{1, 2, -1.0, 0.0}, SCase{1, 1, 0.0, 1.0},
                           SCase{1, 3, 0.0, 1.0}, SCase{10, 0, -22.5, 22.5},
                           SCase{10, 1, 45.0, 90.0}, SCase{10, 2, 0.0, 45.0}})
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.nValueKind << ", anchor " << c.nAnchor);
        CGL3DDimension dim;
        dim.SetValueKind(c.nValueKind);
        dim.SetTextAnchor(c.nAnchor);
        const auto v = Vertices(CGlFeedback::Capture([&] { dim.Draw(m_View.AsView()); }));
        ASSERT_FALSE(v.empty());
        double dLow = 1e9, dHigh = -1e9;
        for (const auto& p : v)
        {
            const double d =
                c.nValueKind == 1 ? p[0] : std::atan2(-p[2], p[0]) * 180.0 / 3.141592653589793;
            dLow = std::min(dLow, d);
            dHigh = std::max(dHigh, d);
        }
        if (c.nValueKind == 1)
        {
            EXPECT_NEAR(dLow, c.dFrom - dHalfBar, 1e-4);
            EXPECT_NEAR(dHigh, c.dTo + dHalfBar, 1e-4);
        }
        else // the arms' thickness reaches about one degree beyond them
        {
            EXPECT_NEAR(dLow, c.dFrom, 1.5);
            EXPECT_NEAR(dHigh, c.dTo, 1.5);
        }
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
