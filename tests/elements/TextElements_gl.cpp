#include "elements/ElementViewServices.h"
#include "elements/GL3DDimension.h"
#include "elements/GL3DText.h"
#include "elements/NamedConnections.h"
#include "elements/SharedFunctions.h"
#include "geometry/GLFontCache.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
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
        std::array<float, 4> colour; // the GL colour the text is drawn in
        double dBoxWidth;            // the box the text is aligned in, and how
        int nAlignment;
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
        *pAdvanceX = Advance(strText);
        *pAdvanceY = 0.0f;
    }
    void DrawGLText(const std::string& strFace, const std::string& strText, float* pAdvanceX,
                    float* pAdvanceY, double dBoxWidth, int nAlignment) override
    {
        if (m_pCache != nullptr)
            return m_pCache->DrawTextInBox(strFace, strText, pAdvanceX, pAdvanceY, dBoxWidth,
                                           nAlignment);
        SText text{strText, {}, {}, dBoxWidth, nAlignment};
        glGetDoublev(GL_MODELVIEW_MATRIX, text.m.data());
        glGetFloatv(GL_CURRENT_COLOR, text.colour.data());
        m_Texts.push_back(text);
        *pAdvanceX = Advance(strText);
        *pAdvanceY = 0.0f;
    }
    void DrawStyledGLText(const std::string&, const std::string&, int, float*, float*) override {}
    bool IsFontFaceAvailable(const std::string&) override { return true; }

    CQoremuView* AsView() { return reinterpret_cast<CQoremuView*>(this); }
    float Advance(const std::string& strText) const
    {
        return m_fAdvancePerChar > 0.0f ? m_fAdvancePerChar * static_cast<float>(strText.size())
                                        : m_fAdvance;
    }

    CGLFontCache* m_pCache = nullptr;
    float m_fAdvance = 2.0f;
    float m_fAdvancePerChar = 0.0f; // when set, a text's advance grows with its length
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

// A measured length halfway between two labels reads as the document's display value, a float,
// rounds: 501.5 mm shows 502, and 0.15 and 0.35 cm, which a float holds a little above and below,
// show 0.2 and 0.3.
TEST_F(TextElementsTest, AMeasuredLengthHalfwayBetweenTwoLabelsReadsAsTheDocumentShowsIt)
{
    CTestDocServices doc;
    struct SCase
    {
        int nUnit;
        float fLength;
        const char* pszLabel;
    };
    for (const SCase& c : {SCase{0, 0.5015f, "502"}, SCase{1, 0.0015f, "0.2"},
                           SCase{1, 0.0035f, "0.3"}, SCase{0, 2.5f, "2500"}})
    {
        doc.m_nLengthUnit = c.nUnit;
        CGLElement target;
        CGL3DDimension dim;
        dim.SetDocument(&doc);
        AddNamedConnectionPair("DimensionConnect", &dim, &target);
        GetSetShapeValue(1, 1, c.fLength, &target);
        m_View.m_Texts.clear();
        dim.Draw(m_View.AsView());
        ASSERT_EQ(m_View.m_Texts.size(), 1u) << c.fLength;
        EXPECT_EQ(m_View.m_Texts[0].strText, c.pszLabel) << c.fLength << " in unit " << c.nUnit;
        RemoveNamedConnectionPair("DimensionConnect", &dim, &target);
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

// Where each style puts the label (the text's origin, with the view's label advance of 2): the
// length figure from the origin (anchor 1), the angle figure from angle 0 (anchor 2). The label
// stands 0.08 of its size above the figure's plane. The straight figures reach from the
// extension lines at 0 and L, or to the outside tails at -T and L + T.
TEST_F(TextElementsTest, EachStylePutsTheLabelWhereItsFigureLeavesRoom)
{
    const double L = 1.0, S = 0.3, T = 0.5, Ld = 0.2, w = 2.0, H = 0.025;
    const double kDeg = 3.141592653589793 / 180.0;
    const double a1 = 70.0 * kDeg, A2 = 22.5 * kDeg; // leader angle, half the angle of 45
    // The leader's label beyond the landing (landing angle 0): along and across the leader's base.
    const double dAlong = T * std::cos(a1) + Ld + w * S / 2, dAcross = -T * std::sin(a1);
    // The angle figure's frames: the bisector, and the leader's frame turned by A/2 - 90.
    const double bx = std::cos(A2), bz = -std::sin(A2);
    const double xx = std::cos(A2 - 90.0 * kDeg), xz = -std::sin(A2 - 90.0 * kDeg);
    const double zx = -bx, zz = -bz; // the turned z axis points back along the bisector
    const double dNone = std::numeric_limits<double>::quiet_NaN();
    struct SCase
    {
        int nValueKind, nStyle;
        double x, z;          // the label's place
        double dLeft, dRight; // x extent of the figure (straight styles)
    };
    const double r = L - 0.3 * S; // the mid-arc label's radius before its offset
    for (const SCase& c : {
             SCase{1, 0, L / 2, 0.3 * S, -H / 2, L + H / 2},
             SCase{1, 1, L / 2, -0.1, -H / 2, L + H / 2},
             SCase{1, 2, L / 2, 0.3 * S, -T, L + T},
             SCase{1, 3, L / 2 + dAlong, 0.1 + dAcross, dNone, dNone},
             SCase{10, 0, (r - 0.1 * S) * bx, (r - 0.1 * S) * bz, dNone, dNone},
             SCase{10, 1, (r + 0.5 * S) * bx, (r + 0.5 * S) * bz, dNone, dNone},
             SCase{10, 2, (r - 0.1 * S) * bx, (r - 0.1 * S) * bz, dNone, dNone},
             SCase{10, 3, (L - 0.1) * bx + dAlong * xx + dAcross * zx,
                   (L - 0.1) * bz + dAlong * xz + dAcross * zz, dNone, dNone},
         })
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.nValueKind << ", style " << c.nStyle);
        CGL3DDimension dim;
        dim.SetValueKind(c.nValueKind);
        dim.SetTextAnchor(c.nValueKind == 1 ? 1 : 2);
        dim.SetStyle(c.nStyle);
        m_View.m_Texts.clear();
        const auto v = Vertices(CGlFeedback::Capture([&] { dim.Draw(m_View.AsView()); }));
        ASSERT_FALSE(m_View.m_Texts.empty()); // one label a drawing
        const Matrix& m = m_View.m_Texts.back().m;
        EXPECT_NEAR(m[12], c.x, 1e-4);
        EXPECT_NEAR(m[13], 0.08 * S, 1e-4);
        EXPECT_NEAR(m[14], c.z, 1e-4);
        if (!std::isnan(c.dLeft))
        {
            double dLow = 1e9, dHigh = -1e9;
            for (const auto& p : v)
                dLow = std::min(dLow, p[0]), dHigh = std::max(dHigh, p[0]);
            EXPECT_NEAR(dLow, c.dLeft, 1e-4);
            EXPECT_NEAR(dHigh, c.dRight, 1e-4);
        }
    }
}

// The leader form of an angle draws the full arc with arrowheads of no length: at each arc end
// only the arrowhead's base shows, 4 x Height wide across the arc and Height high.
TEST_F(TextElementsTest, AnAngleLeaderEndsItsArcWithArrowheadBasesOnly)
{
    const double R = 1.0, H = 0.025, kDeg = 3.141592653589793 / 180.0;
    CGL3DDimension dim;
    dim.SetValueKind(10);
    dim.SetTextAnchor(2); // the arc from angle 0 to 45
    dim.SetStyle(CGL3DDimension::STYLE_LEADER);
    const auto prims = CGlFeedback::Capture([&] { dim.Draw(m_View.AsView()); });
    for (double dEnd : {0.0, 45.0})
    {
        SCOPED_TRACE(testing::Message() << "arc end at " << dEnd);
        const double c = std::cos(dEnd * kDeg), s = std::sin(dEnd * kDeg);
        // Polygons of some area lying in the radial plane of the arc's end, near the arc.
        int nFaces = 0;
        double dInner = 1e9, dOuter = -1e9, dTop = -1e9;
        for (const SFeedbackPrim& prim : prims)
        {
            if (prim.m_kind != SFeedbackPrim::polygon)
                continue;
            bool bInPlane = true;
            double dLo = 1e9, dHi = -1e9, dHigh = -1e9, dLowY = 1e9;
            for (const SFeedbackVertex& x : prim.m_aVertices)
            {
                const double dRadius = x.p[0] * c - x.p[2] * s;
                bInPlane &= std::abs(x.p[0] * s + x.p[2] * c) < 1e-5 && std::abs(dRadius - R) < 0.1;
                dLo = std::min(dLo, dRadius), dHi = std::max(dHi, dRadius);
                dHigh = std::max(dHigh, x.p[1]), dLowY = std::min(dLowY, x.p[1]);
            }
            if (!bInPlane || dHi - dLo < 1e-6 || dHigh - dLowY < 1e-6)
                continue; // not in that plane, or of no area
            ++nFaces;
            dInner = std::min(dInner, dLo), dOuter = std::max(dOuter, dHi);
            dTop = std::max(dTop, dHigh);
        }
        EXPECT_GT(nFaces, 0);
        EXPECT_NEAR(dInner, R - 2 * H, 1e-4);
        EXPECT_NEAR(dOuter, R + 2 * H, 1e-4);
        EXPECT_NEAR(dTop, H, 1e-4);
    }
}

// A new dimension draws its lines and arrowheads in green (0, 0.8, 0) and its label in white, in
// either form.
TEST_F(TextElementsTest, ANewDimensionDrawsGreenLinesAndAWhiteLabel)
{
    for (int nKind : {1, 10})
    {
        SCOPED_TRACE(testing::Message() << "kind " << nKind);
        CGL3DDimension dim;
        dim.SetValueKind(nKind);
        m_View.m_Texts.clear();
        // Drawn once and unlit: the vertices carry the colour set.
        const auto prims = CGlFeedback::Capture([&] { dim.Draw(m_View.AsView()); }, true);
        ASSERT_FALSE(prims.empty());
        int nOtherColour = 0;
        for (const SFeedbackPrim& prim : prims)
            for (const SFeedbackVertex& v : prim.m_aVertices)
                if (std::abs(v.c[0]) > 1e-3 || std::abs(v.c[1] - 0.8) > 1e-3 ||
                    std::abs(v.c[2]) > 1e-3)
                    ++nOtherColour;
        EXPECT_EQ(nOtherColour, 0);
        ASSERT_EQ(m_View.m_Texts.size(), 1u);
        EXPECT_EQ(m_View.m_Texts[0].colour, (std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f}));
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

// An angle's label turned to face the viewer stands upright towards the camera whatever its
// anchor turned the figure by, and follows the camera's azimuth.
TEST_F(TextElementsTest, AnAngleLabelFacesTheViewerWhateverItsAnchor)
{
    const double S = 0.3, dAzimuth = 30.0 * 3.141592653589793 / 180.0;
    m_View.m_fAzimuth = 30.0f;
    for (int nAnchor : {0, 1, 2})
        for (int nStyle : {0, 3})
        {
            SCOPED_TRACE(testing::Message() << "anchor " << nAnchor << ", style " << nStyle);
            CGL3DDimension dim;
            dim.SetValueKind(10);
            dim.SetAngle(60.0f);
            dim.SetTextAnchor(nAnchor);
            dim.SetStyle(nStyle);
            dim.SetLabelFacesViewer(1);
            m_View.m_Texts.clear();
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            dim.Draw(m_View.AsView());
            ASSERT_EQ(m_View.m_Texts.size(), 1u);
            const Matrix& m = m_View.m_Texts[0].m; // column-major: m[8] is row 0 of the z column
            EXPECT_NEAR(m[0], S * std::cos(dAzimuth), 1e-4);
            EXPECT_NEAR(m[5], S, 1e-4);
            EXPECT_NEAR(m[8], S * std::sin(dAzimuth), 1e-4);
            EXPECT_NEAR(m[10], S * std::cos(dAzimuth), 1e-4);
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

// Each line is aligned in the width of the widest line, left, centred or right as the dialog's
// alignment says, in the text colour; a clock is one text of its own width, centred. The board
// then takes the width the text had.
TEST_F(TextElementsTest, LinesAlignInTheWidestLineAndAClockInItsOwnWidth)
{
    CScopedTestClock clock(39115.0 + (8 * 3600 + 5 * 60 + 9) / 86400.0); // 08:05:09
    m_View.m_fAdvancePerChar = 0.5f;
    struct SCase
    {
        std::vector<std::string> lines;
        int nAlignment;                 // as the dialog sets it: 0 left, 1 centred, 2 right
        std::vector<std::string> drawn; // lowest first
        double dBoxWidth;               // the box each text is aligned in
        int nMode;                      // the view's alignment: -1 left, 0 centred, 1 right
        double dBoardWidth;             // the width the board takes for the next frame
    };
    for (const SCase& c : {SCase{{"AAAA", "B"}, 0, {"B", "AAAA"}, 2.0, -1, 2.0},
                           SCase{{"AAAA", "B"}, 1, {"B", "AAAA"}, 2.0, 0, 2.0},
                           SCase{{"B", "AAAA"}, 2, {"AAAA", "B"}, 2.0, 1, 2.0},
                           SCase{{"hh:mm:ss"}, 2, {"08:05:09"}, 0.0, 0, 4.0}})
    {
        SCOPED_TRACE(c.nAlignment);
        CGL3DText text;
        text.SetLines(c.lines, c.nAlignment);
        m_View.m_Texts.clear();
        text.Draw(m_View.AsView());
        ASSERT_EQ(m_View.m_Texts.size(), c.drawn.size());
        for (std::size_t i = 0; i < c.drawn.size(); ++i)
        {
            const CTextView::SText& drawn = m_View.m_Texts[i];
            EXPECT_EQ(drawn.strText, c.drawn[i]);
            EXPECT_DOUBLE_EQ(drawn.dBoxWidth, c.dBoxWidth);
            EXPECT_EQ(drawn.nAlignment, c.nMode);
            EXPECT_NEAR(drawn.colour[0], 0.1f, 1e-6);
            EXPECT_NEAR(drawn.colour[1], 0.8f, 1e-6);
            EXPECT_NEAR(drawn.colour[2], 0.5f, 1e-6);
        }
        EXPECT_FLOAT_EQ(text.GetBoardWidth(), static_cast<float>(c.dBoardWidth));
    }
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
