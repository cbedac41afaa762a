#include "geometry/GLFontCache.h"
#include "platform/Messages.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"

#include <GL/gl.h>
#include <algorithm>
#include <array>
#include <filesystem>
#include <fontconfig/fontconfig.h>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <unistd.h>

namespace
{
const std::string kLatinFace = "DejaVu Sans";
const std::string kCjkFace = "Noto Sans CJK SC";

// The smallest x of what the drawing produced (infinity when it drew nothing).
double MinX(const std::vector<SFeedbackPrim>& prims)
{
    double d = std::numeric_limits<double>::infinity();
    for (const SFeedbackPrim& prim : prims)
        for (const SFeedbackVertex& v : prim.m_aVertices)
            d = std::min(d, v.p[0]);
    return d;
}

// Draws into a cleared 64 x 64 frame that shows -2..2 in x and y and counts the pixels drawn.
int CountDrawnPixels(const std::function<void()>& fnDraw)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glColor3f(1, 1, 1);
    fnDraw();
    glFinish();
    int n = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            unsigned char ab[3];
            CTestGlContext::ReadPixel(x, y, ab);
            n += ab[0] > 128 ? 1 : 0;
        }
    return n;
}

class GLFontCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
        m_Cache.EnumerateFaces();
    }

    CGLFontCache m_Cache;
};
} // namespace

TEST_F(GLFontCacheTest, StyleWordsMakeTheirOwnKeysAndRanges)
{
    EXPECT_EQ(CGLFontCache::FontKey("X", 0), "X");
    EXPECT_EQ(CGLFontCache::FontKey("X", CGLFontCache::STYLE_BOLD), "X;33554432");

    const unsigned nPlain = m_Cache.BuildFontLists("X", 0);
    const unsigned nBold = m_Cache.BuildFontLists("X;33554432", CGLFontCache::STYLE_BOLD);
    EXPECT_NE(nPlain, 0u);
    EXPECT_NE(nBold, 0u);
    EXPECT_NE(nPlain, nBold);
    EXPECT_EQ(m_Cache.BuildFontLists("X", 0), nPlain) << "a range is built once";
    EXPECT_TRUE(glIsList(nPlain + 256)) << "the scratch list follows the block";
}

TEST_F(GLFontCacheTest, EmptyTextMeasuresZeroAndDrawsNothing)
{
    float w = -1.0f, h = -1.0f;
    m_Cache.MeasureText(kLatinFace, 0, "", &w, &h);
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(h, 0.0f);
    // Measuring the empty text was the font's first use: its range exists from then on.
    const unsigned nNext = glGenLists(1);
    glDeleteLists(nNext, 1);
    const unsigned nBase = m_Cache.BuildFontLists(kLatinFace, 0);
    EXPECT_NE(nBase, 0u);
    EXPECT_LT(nBase, nNext) << "the range was built by the empty text, not now";
    const auto prims =
        CGlFeedback::Capture([&] { m_Cache.DrawTextInBox(kLatinFace, "", &w, &h, 4.0, -1); });
    EXPECT_TRUE(prims.empty());
}

TEST_F(GLFontCacheTest, AlignmentMovesTheStartOfTheText)
{
    float w = 0.0f, h = 0.0f;
    m_Cache.MeasureText(kLatinFace, 0, "HI", &w, &h);
    ASSERT_GT(w, 0.5f);
    EXPECT_EQ(h, 0.0f) << "horizontal text advances along x only";
    const double dAtOrigin = MinX(
        CGlFeedback::Capture([&] { m_Cache.DrawTextInBox(kLatinFace, "HI", &w, &h, 4.0, 7); }));
    ASSERT_LT(dAtOrigin, 1.0) << "the glyphs were drawn";

    struct SCase
    {
        int nMode;
        double dShift; // where the text starts, box width 4
    };
    for (const SCase& c : {SCase{-1, -2.0}, SCase{1, 2.0 - w}, SCase{0, -w / 2.0}})
    {
        const double d = MinX(CGlFeedback::Capture(
            [&] { m_Cache.DrawTextInBox(kLatinFace, "HI", nullptr, nullptr, 4.0, c.nMode); }));
        EXPECT_NEAR(d - dAtOrigin, c.dShift, 1e-3) << "mode " << c.nMode;
    }
}

// The code points 0-255 are the font's block: measuring them reserves no list. A byte that does
// not begin a whole character (a lone byte above 0x7F, or the start of a character the text
// cuts off at its end) stands for the code point of its own value.
TEST_F(GLFontCacheTest, CodePointsUpTo255AndStrayBytesIndexTheBlock)
{
    const auto measure = [&](const std::string& strText)
    {
        float w = -1.0f;
        m_Cache.MeasureText(kLatinFace, 0, strText, &w, nullptr);
        return w;
    };
    const float wA = measure("A");
    ASSERT_GT(wA, 0.0f);
    const unsigned nBefore = glGenLists(1);
    struct SCase
    {
        const char* pszText;
        const char* pszSame; // the same advance
    };
    for (const SCase& c : {SCase{"\xE9", "\xC3\xA9"}, SCase{"\xFF", "\xC3\xBF"},
                           SCase{"\xA9", "\xC2\xA9"}, SCase{"A\xE5", "A\xC3\xA5"},
                           SCase{"A\xC3", "A\xC3\x83"}, SCase{"\xE5\xAD", "\xC3\xA5\xC2\xAD"}})
    {
        EXPECT_GT(measure(c.pszSame), 0.0f) << c.pszSame;
        EXPECT_FLOAT_EQ(measure(c.pszText), measure(c.pszSame)) << c.pszText;
    }
    EXPECT_FLOAT_EQ(measure("A\xC3\xA5"), wA + measure("\xC3\xA5"));
    const unsigned nAfter = glGenLists(1);
    EXPECT_EQ(nAfter, nBefore + 1) << "no character of the block made a list of its own";
    glDeleteLists(nBefore, 2);
}

// The two drawing entries save every attribute and restore it: the glyphs' own normals do not
// stay current for what is drawn after the text. The styled one draws centred.
TEST_F(GLFontCacheTest, TheDrawingEntriesLeaveTheAttributesAsTheyFoundThem)
{
    float w = 0.0f;
    m_Cache.MeasureText(kLatinFace, CGLFontCache::STYLE_BOLD, "HI", &w, nullptr);
    ASSERT_GT(w, 0.5f);
    const double dAtOrigin = MinX(CGlFeedback::Capture(
        [&]
        { m_Cache.DrawText(kLatinFace, "HI", CGLFontCache::STYLE_BOLD, nullptr, nullptr, 0, 7); }));
    const double dStyled = MinX(CGlFeedback::Capture(
        [&]
        { m_Cache.DrawStyledText(kLatinFace, "HI", CGLFontCache::STYLE_BOLD, nullptr, nullptr); }));
    EXPECT_NEAR(dStyled - dAtOrigin, -w / 2.0, 1e-3) << "centred on the origin";

    const std::function<void()> draws[] = {
        [&] { m_Cache.DrawTextInBox(kLatinFace, "HI", nullptr, nullptr, 4.0, -1); }, [&]
        { m_Cache.DrawStyledText(kLatinFace, "HI", CGLFontCache::STYLE_BOLD, nullptr, nullptr); }};
    for (const auto& draw : draws)
    {
        glNormal3f(0.0f, 1.0f, 0.0f);
        glColor3f(0.25f, 0.5f, 0.75f);
        draw();
        GLfloat afNormal[4] = {}, afColour[4] = {};
        glGetFloatv(GL_CURRENT_NORMAL, afNormal);
        glGetFloatv(GL_CURRENT_COLOR, afColour);
        EXPECT_FLOAT_EQ(afNormal[0], 0.0f);
        EXPECT_FLOAT_EQ(afNormal[1], 1.0f);
        EXPECT_FLOAT_EQ(afNormal[2], 0.0f);
        EXPECT_FLOAT_EQ(afColour[2], 0.75f);
    }
}

// A cache that goes frees the lists it made, its fonts' blocks and their single glyphs.
TEST_F(GLFontCacheTest, ADestroyedCacheFreesItsLists)
{
    const unsigned nFirst = glGenLists(1);
    glDeleteLists(nFirst, 1);
    unsigned nEnd = 0;
    {
        CGLFontCache cache;
        cache.EnumerateFaces();
        float w = 0.0f;
        cache.MeasureText(kLatinFace, 0, "A\xCE\xA9", &w, nullptr); // A and a Greek omega
        cache.MeasureText(kLatinFace, CGLFontCache::STYLE_BOLD, "B", &w, nullptr);
        nEnd = glGenLists(1);
        glDeleteLists(nEnd, 1);
        unsigned nLists = 0;
        for (unsigned n = nFirst; n < nEnd; ++n)
            nLists += glIsList(n) ? 1 : 0;
        ASSERT_EQ(nLists, 2u * 257u + 1u) << "two blocks and a single glyph";
    }
    for (unsigned n = nFirst; n < nEnd; ++n)
        ASSERT_FALSE(glIsList(n)) << "list " << n - nFirst << " of the cache";
}

TEST_F(GLFontCacheTest, GlyphsAreSolidsExtrudedOneTenthDeep)
{
    const auto prims = CGlFeedback::Capture(
        [&] { m_Cache.DrawTextInBox(kLatinFace, "H", nullptr, nullptr, 0, 7); });
    double dMinZ = 1.0, dMaxZ = -1.0, dMaxY = 0.0;
    for (const SFeedbackPrim& prim : prims)
        for (const SFeedbackVertex& v : prim.m_aVertices)
        {
            dMinZ = std::min(dMinZ, v.p[2]);
            dMaxZ = std::max(dMaxZ, v.p[2]);
            dMaxY = std::max(dMaxY, v.p[1]);
        }
    EXPECT_NEAR(dMaxZ, 0.0, 1e-3);
    EXPECT_NEAR(dMinZ, -0.1, 1e-3);
    EXPECT_GT(dMaxY, 0.5) << "an H is most of an em high";
    EXPECT_LT(dMaxY, 1.0);
}

TEST_F(GLFontCacheTest, ACjkCharacterIsCompiledOnce)
{
    float w = 0.0f;
    m_Cache.DrawTextInBox("SimSun", "字符串", &w, nullptr, 0.0, 0);
    EXPECT_NEAR(w, 3.0f, 0.05f) << "a face the system lacks writes the Chinese text (full width)";
    // Lists reserved around the second draw are consecutive when it reserved none itself.
    const unsigned nBefore = glGenLists(1);
    const int nPixels =
        CountDrawnPixels([&] { m_Cache.DrawTextInBox("SimSun", "字符串", &w, nullptr, 0.0, 0); });
    EXPECT_GT(nPixels, 100) << "the glyphs are filled";
    EXPECT_LT(nPixels, 64 * 64 / 2);
    const unsigned nAfter = glGenLists(1);
    EXPECT_EQ(nAfter, nBefore + 1) << "the second draw made no list";
    glDeleteLists(nBefore, 2);
}

TEST_F(GLFontCacheTest, AFontThatCannotBeBuiltGivesZeroAndIsTriedAgain)
{
    // Lists cannot be reserved between glBegin and glEnd: the range fails to build.
    float w = -1.0f, h = -1.0f;
    glBegin(GL_POINTS);
    m_Cache.MeasureText(kLatinFace, 0, "AB", &w, &h);
    glEnd();
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(h, 0.0f);
    m_Cache.MeasureText(kLatinFace, 0, "AB", &w, &h);
    EXPECT_GT(w, 1.0f) << "built at the next use";
}

TEST_F(GLFontCacheTest, TheFaceTableKnowsTheInstalledFacesAndTheirSets)
{
    unsigned char nSet = 0;
    ASSERT_TRUE(m_Cache.GetFaceCharset(kCjkFace, nSet));
    EXPECT_EQ(nSet, CGLFontCache::CHARSET_SHIFTJIS);
    ASSERT_TRUE(m_Cache.GetFaceCharset(kLatinFace, nSet));
    EXPECT_EQ(nSet, CGLFontCache::CHARSET_ANSI);
    EXPECT_FALSE(m_Cache.IsFaceKnown("System"));

    struct SCase
    {
        const char* pszKey;
        bool bShiftJis;
    };
    for (const SCase& c :
         {SCase{"Noto Sans CJK SC", true}, SCase{"Noto Sans CJK SC;5", true},
          SCase{"Noto Sans CJK SC:xy", true}, SCase{"DejaVu Sans", false}, SCase{"System", false}})
        EXPECT_EQ(m_Cache.IsShiftJisFace(c.pszKey), c.bShiftJis) << c.pszKey;
}

// The vertical form of a face turns its wide characters a quarter left and leaves Latin ones as
// they are: the horizontal stroke "一" stands as a vertical one, "-" stays flat.
TEST_F(GLFontCacheTest, AVerticalFaceTurnsWideCharactersAQuarterLeft)
{
    struct SExtent
    {
        double dWidth = 0.0, dHeight = 0.0;
    };
    const auto extent = [&](const std::string& strFace, const std::string& strText)
    {
        const auto prims = CGlFeedback::Capture(
            [&] { m_Cache.DrawTextInBox(strFace, strText, nullptr, nullptr, 0, 7); });
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
        for (const SFeedbackPrim& prim : prims)
            for (const SFeedbackVertex& v : prim.m_aVertices)
            {
                x0 = std::min(x0, v.p[0]);
                x1 = std::max(x1, v.p[0]);
                y0 = std::min(y0, v.p[1]);
                y1 = std::max(y1, v.p[1]);
            }
        return SExtent{x1 - x0, y1 - y0};
    };
    const SExtent flat = extent(kCjkFace, "一");
    const SExtent upright = extent("@" + kCjkFace, "一");
    EXPECT_GT(flat.dWidth, 4 * flat.dHeight);
    EXPECT_GT(upright.dHeight, 4 * upright.dWidth);
    EXPECT_NEAR(upright.dHeight, flat.dWidth, 0.01);
    const SExtent dash = extent("@" + kCjkFace, "-");
    EXPECT_GT(dash.dWidth, dash.dHeight) << "a Latin character is not turned";
    float w = 0.0f, wVertical = 0.0f;
    m_Cache.MeasureText(kCjkFace, 0, "一二", &w, nullptr);
    m_Cache.MeasureText("@" + kCjkFace, 0, "一二", &wVertical, nullptr);
    EXPECT_FLOAT_EQ(wVertical, w) << "the advances stay those of the face";
}

// An italic font slants the characters of its block; a character outside it is compiled on its
// own with the italic bit cleared, so it stands upright as in the plain font.
TEST_F(GLFontCacheTest, AnItalicFontsSingleGlyphsStandUpright)
{
    // The pixels lit by the text drawn from the origin, doubled in size.
    const auto pixels = [&](const std::string& strText, int nStyle)
    {
        std::vector<bool> lit;
        CountDrawnPixels(
            [&]
            {
                glScaled(2.0, 2.0, 1.0);
                glTranslated(-0.5, -0.3, 0.0);
                m_Cache.DrawText(kLatinFace, strText, nStyle, nullptr, nullptr, 0.0, 7);
            });
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                unsigned char ab[3];
                CTestGlContext::ReadPixel(x, y, ab);
                lit.push_back(ab[0] > 128);
            }
        return lit;
    };
    EXPECT_NE(pixels("H", CGLFontCache::STYLE_ITALIC), pixels("H", 0))
        << "the block of an italic font is slanted";
    const auto plain = pixels("Ω", 0);
    ASSERT_GT(std::count(plain.begin(), plain.end(), true), 100);
    EXPECT_EQ(pixels("Ω", CGLFontCache::STYLE_ITALIC), plain);
}

// An italic font's single glyphs come from its upright face; when that face cannot be made (here
// its file is gone since the font was built) the user is told "フォント生成エラー" with the font
// key for each new glyph, and the glyph is made from the font's own face and measured all the
// same; a glyph measured before is not made again and tells nothing.
TEST_F(GLFontCacheTest, AnUprightFaceThatCannotBeMadeIsReportedWithTheFontKey)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qoremu-fonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "Vanishing.ttf";
    std::string strInstalled;
    {
        FcPattern* pPattern = FcNameParse(reinterpret_cast<const FcChar8*>(kLatinFace.c_str()));
        FcConfigSubstitute(nullptr, pPattern, FcMatchPattern);
        FcDefaultSubstitute(pPattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* pMatch = FcFontMatch(nullptr, pPattern, &result))
        {
            FcChar8* pFile = nullptr;
            if (FcPatternGetString(pMatch, FC_FILE, 0, &pFile) == FcResultMatch)
                strInstalled = reinterpret_cast<const char*>(pFile);
            FcPatternDestroy(pMatch);
        }
        FcPatternDestroy(pPattern);
    }
    ASSERT_FALSE(strInstalled.empty());
    std::filesystem::copy_file(strInstalled, file,
                               std::filesystem::copy_options::overwrite_existing);
    // The installed faces are only this file while the test runs.
    FcConfig* pPrevious = FcConfigReference(nullptr);
    FcConfig* pConfig = FcConfigCreate();
    ASSERT_TRUE(FcConfigAppFontAddFile(pConfig, reinterpret_cast<const FcChar8*>(file.c_str())));
    ASSERT_TRUE(FcConfigSetCurrent(pConfig));
    FcConfigDestroy(pConfig); // the current configuration holds it

    CScopedMessageRecorder messages;
    CGLFontCache cache;
    const int nItalic = CGLFontCache::STYLE_ITALIC;
    float w = 0.0f, h = 0.0f;
    cache.MeasureText(kLatinFace, nItalic, "H", &w, &h);
    EXPECT_GT(w, 0.0f) << "the italic font is built from the file";
    std::filesystem::remove(file);
    float wOmega = 0.0f, wAgain = 0.0f;
    cache.MeasureText(kLatinFace, nItalic, "Ω", &wOmega, &h);
    cache.MeasureText(kLatinFace, nItalic, "ΩΣ", &wAgain, &h);

    FcConfigSetCurrent(pPrevious);
    FcConfigDestroy(pPrevious);
    std::filesystem::remove_all(dir);

    EXPECT_GT(wOmega, 0.0f) << "the glyph comes from the font's own face";
    EXPECT_GT(wAgain, wOmega);
    ASSERT_EQ(messages.GetMessages().size(), 2u) << "one for Ω, one for Σ";
    for (const auto& message : messages.GetMessages())
    {
        EXPECT_EQ(message.m_strText, "フォント生成エラー" + kLatinFace + ";16777216");
        EXPECT_EQ(message.m_nType, static_cast<unsigned>(MB_OK));
    }
}
