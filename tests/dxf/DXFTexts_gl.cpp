#include "dxf/DXFAnnotationRecords.h"
#include "dxf/DXFDataEntry.h"
#include "dxf/DXFDrawing.h"
#include "dxf/DXFGraphics.h"
#include "dxf/DXFTableRecords.h"
#include "dxf/DXFTexts.h"
#include "geometry/GLFontCache.h"
#include "platform/Archive.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"
#include "tests/support/PngWriter.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

namespace
{
using Lines = std::vector<std::string>;

constexpr double TEXTS_SCALE = 0.02;

CGLFontCache& Fonts()
{
    static CGLFontCache* pCache = []
    {
        auto* p = new CGLFontCache;
        p->EnumerateFaces();
        return p;
    }();
    return *pCache;
}

// A style table: DEJA writes in the installed DejaVu Sans (named by its file), TXT in the
// stroke font "txt", JP in DejaVu with a Japanese big font.
const Lines STYLES = {"0",  "TABLE",
                      "2",  "STYLE",
                      "0",  "STYLE",
                      "2",  "DEJA",
                      "3",  "DejaVuSans.ttf",
                      "41", "1",
                      "0",  "STYLE",
                      "2",  "TXT",
                      "3",  "txt",
                      "41", "1",
                      "0",  "STYLE",
                      "2",  "JP",
                      "3",  "DejaVuSans.ttf",
                      "4",  "Noto Sans CJK JP",
                      "41", "1",
                      "0",  "STYLE",
                      "2",  "VERT",
                      "3",  "DejaVuSans.ttf",
                      "70", "4",
                      "41", "1",
                      "0",  "ENDTAB"};

void ReadWithStyles(CDXFDataEntry& data, const Lines& aEntities, const Lines& aBlocks = {})
{
    std::string str = "0\nSECTION\n2\nTABLES\n";
    for (const std::string& s : STYLES)
        str += s + "\n";
    if (!aBlocks.empty())
    {
        str += "0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n";
        for (const std::string& s : aBlocks)
            str += s + "\n";
    }
    str += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (const std::string& s : aEntities)
        str += s + "\n";
    str += "0\nENDSEC\n0\nEOF\n";
    CDXFFileEntry file;
    bool bFlat = true;
    ASSERT_TRUE(ReadDXFPairs(str, file, bFlat));
    BuildDXFDrawing(data, file, bFlat);
    data.m_fDrawColour[0] = data.m_fDrawColour[1] = data.m_fDrawColour[2] = 1.0f;
}

// What the list draws, in drawing coordinates seen from above.
std::vector<SFeedbackPrim> DrawWithFonts(CDXFDataEntry& data)
{
    auto aPrims = CGlFeedback::Capture(
        [&]
        {
            glRotated(90, 1, 0, 0);
            glScaled(TEXTS_SCALE, TEXTS_SCALE, TEXTS_SCALE);
            BuildDXFDisplayList(data, nullptr, &Fonts());
            glCallList(data.m_nDisplayList);
        },
        true);
    for (SFeedbackPrim& prim : aPrims)
        for (SFeedbackVertex& v : prim.m_aVertices)
            v.p = {v.p[0] / TEXTS_SCALE, v.p[1] / TEXTS_SCALE, v.p[2] / TEXTS_SCALE};
    return aPrims;
}

struct SExtent
{
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    int nPolygons = 0;
    double Width() const { return x1 - x0; }
    double Height() const { return y1 - y0; }
};

// The extent of the glyphs (polygons) drawn, optionally only those of one colour.
SExtent Glyphs(const std::vector<SFeedbackPrim>& aPrims, const float* pColour = nullptr)
{
    SExtent e;
    for (const SFeedbackPrim& prim : aPrims)
    {
        if (prim.m_kind != SFeedbackPrim::polygon)
            continue;
        if (pColour && (std::fabs(prim.m_aVertices[0].c[0] - pColour[0]) > 0.02 ||
                        std::fabs(prim.m_aVertices[0].c[1] - pColour[1]) > 0.02 ||
                        std::fabs(prim.m_aVertices[0].c[2] - pColour[2]) > 0.02))
            continue;
        ++e.nPolygons;
        for (const SFeedbackVertex& v : prim.m_aVertices)
        {
            e.x0 = std::min(e.x0, v.p[0]);
            e.x1 = std::max(e.x1, v.p[0]);
            e.y0 = std::min(e.y0, v.p[1]);
            e.y1 = std::max(e.y1, v.p[1]);
        }
    }
    return e;
}

Lines Text(const char* pszText, const char* pszStyle = "DEJA", Lines aMore = {})
{
    Lines a = {"0", "TEXT", "8", "0",  "7",  pszStyle, "10",
               "0", "20",   "0", "40", "20", "1",      pszText};
    a.insert(a.end(), aMore.begin(), aMore.end());
    return a;
}
} // namespace

TEST(DXFTexts, FontsOfTheStyles)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CDXFDataEntry data;
    ReadWithStyles(data, {});
    auto Style = [&](const char* pszName)
    {
        CObject* const* pp = data.m_pStyleMap->Find(pszName);
        return pp ? static_cast<CStyleEntry*>(*pp)->m_nStyleIndex : -1;
    };
    // the style's font file is drawn in the family stored in that file
    EXPECT_EQ(ChooseTextFont(Fonts(), data, Style("DEJA"), "ab").m_strFace, "DejaVu Sans");
    // a stroke font the system lacks falls back, and with it the height factor
    const SDXFTextFont txt = ChooseTextFont(Fonts(), data, Style("TXT"), "ab");
    EXPECT_EQ(txt.m_strFace, "MS UI Gothic");
    EXPECT_DOUBLE_EQ(TextHeightFactor(txt.m_strFace), 1.2);
    // the big font for a text with a double-byte character, when the system knows it
    EXPECT_EQ(ChooseTextFont(Fonts(), data, Style("JP"), "a\xE3\x81\x82").m_strFace,
              "Noto Sans CJK JP");
    EXPECT_EQ(ChooseTextFont(Fonts(), data, Style("JP"), "ab").m_strFace, "DejaVu Sans");
    EXPECT_EQ(ChooseTextFont(Fonts(), data, 99, "ab").m_strFace, "MS UI Gothic");
}

TEST(DXFTexts, AFittedTextIsStretchedAlongItsBaselineAndKeepsItsFactor)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    // the plain text's baseline in drawing units: advance x height x factor
    float fAdvance = 0.0f, fY = 0.0f;
    Fonts().MeasureText("DejaVu Sans", 0, "HIH", &fAdvance, &fY);
    ASSERT_GT(fAdvance, 0.0f);
    const double w = fAdvance * 20.0 * 1.2;
    CDXFDataEntry plain;
    ReadWithStyles(plain, Text("HIH"));
    const SExtent plainExtent = Glyphs(DrawWithFonts(plain));
    ASSERT_GT(plainExtent.nPolygons, 0);

    // j = 5 with the points 1.25 baselines apart
    CDXFDataEntry fitted;
    ReadWithStyles(fitted,
                   Text("HIH", "DEJA", {"72", "5", "11", std::to_string(1.25 * w), "21", "0"}));
    const SExtent fittedExtent = Glyphs(DrawWithFonts(fitted));
    auto* pText = static_cast<CTextEntry*>(fitted.m_listTexts.GetHead());
    EXPECT_NEAR(pText->m_fScale1, 1.25, 1e-4);
    EXPECT_NEAR(fittedExtent.Width() / plainExtent.Width(), 1.25, 0.01);
    EXPECT_NEAR(fittedExtent.Height(), plainExtent.Height(), 0.01) << "the height stays";

    // the model keeps the factor; the copy draws with it
    CArchive out;
    out.WriteObject(&fitted);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CDXFDataEntry> pCopy(
        static_cast<CDXFDataEntry*>(in.ReadObject(RUNTIME_CLASS(CDXFDataEntry))));
    ASSERT_TRUE(pCopy);
    auto* pCopied = static_cast<CTextEntry*>(pCopy->m_listTexts.GetHead());
    EXPECT_NEAR(pCopied->m_fScale1, 1.25, 1e-4);
    EXPECT_NEAR(Glyphs(DrawWithFonts(*pCopy)).Width(), fittedExtent.Width(), 0.01);
    EXPECT_NEAR(pCopied->m_fScale1, 1.25, 1e-4);
    // every build measures again: points moved to three baselines apart stretch it threefold
    pCopied->m_fAlignX = static_cast<float>(3.0 * w);
    EXPECT_NEAR(Glyphs(DrawWithFonts(*pCopy)).Width(), 3.0 * plainExtent.Width(), 0.05);
    EXPECT_NEAR(pCopied->m_fScale1, 3.0, 1e-4);

    // A vertical text runs down the drawing: its width factor (2) widens the characters across
    // the column, not along it, and does not count in the stretch.
    float fColumn = 0.0f;
    Fonts().MeasureText("@MS \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", 0, "HIH", &fColumn,
                        &fY);
    ASSERT_GT(fColumn, 0.0f);
    const double dColumn = fColumn * 20.0 * 1.2;
    CDXFDataEntry vertical;
    ReadWithStyles(vertical,
                   Text("HIH", "VERT",
                        {"41", "2", "72", "5", "11", "0", "21", std::to_string(-1.25 * dColumn)}));
    DrawWithFonts(vertical);
    const auto* pVertical = static_cast<CTextEntry*>(vertical.m_listTexts.GetHead());
    ASSERT_NE(pVertical->m_bVertical, 0);
    EXPECT_NEAR(pVertical->m_fScale1, 1.25, 1e-4);
}

// An aligned text (j = 3) between points 1.25 baselines apart, and a middle one (j = 4) whose
// middle point lies 0.625 baselines on, grow by 1.25 along the baseline and in height alike:
// the letters keep their shape and stay as thin on the drawing plane as a plain text's.
TEST(DXFTexts, AnAlignedTextGrowsInLengthAndHeightAlikeAndStaysThin)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    float fAdvance = 0.0f, fY = 0.0f;
    Fonts().MeasureText("DejaVu Sans", 0, "HIH", &fAdvance, &fY);
    ASSERT_GT(fAdvance, 0.0f);
    const double w = fAdvance * 20.0 * 1.2;
    auto Thickness = [](const std::vector<SFeedbackPrim>& aPrims)
    {
        double z0 = 1e9, z1 = -1e9;
        for (const SFeedbackPrim& prim : aPrims)
            for (const SFeedbackVertex& v : prim.m_aVertices)
            {
                z0 = std::min(z0, v.p[2]);
                z1 = std::max(z1, v.p[2]);
            }
        return z1 - z0;
    };
    CDXFDataEntry plain;
    ReadWithStyles(plain, Text("HIH"));
    const auto aPlain = DrawWithFonts(plain);
    const SExtent plainExtent = Glyphs(aPlain);
    const double dPlainThickness = Thickness(aPlain);
    ASSERT_GT(plainExtent.nPolygons, 0);
    ASSERT_GT(dPlainThickness, 0.0);

    struct SCase
    {
        const char* pszJustify;
        double dPoint; // the second alignment point along x, in baselines
    };
    for (const SCase& c : {SCase{"3", 1.25}, SCase{"4", 0.625}})
    {
        CDXFDataEntry data;
        ReadWithStyles(data,
                       Text("HIH", "DEJA",
                            {"72", c.pszJustify, "11", std::to_string(c.dPoint * w), "21", "0"}));
        const auto aPrims = DrawWithFonts(data);
        const SExtent e = Glyphs(aPrims);
        const auto* pText = static_cast<const CTextEntry*>(data.m_listTexts.GetHead());
        EXPECT_NEAR(pText->m_fScale1, 1.25, 1e-4) << c.pszJustify;
        EXPECT_NEAR(pText->m_fScale2, 1.25, 1e-4) << c.pszJustify;
        EXPECT_NEAR(e.Width() / plainExtent.Width(), 1.25, 0.01) << c.pszJustify;
        EXPECT_NEAR(e.Height() / plainExtent.Height(), 1.25, 0.01) << c.pszJustify;
        EXPECT_NEAR(Thickness(aPrims), dPlainThickness, 1e-4) << c.pszJustify;
    }
}

TEST(DXFTexts, UnderlinesRotationAndCodes)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    // %%u before and after the first two characters: two underline pieces under them
    CDXFDataEntry under;
    ReadWithStyles(under, Text("%%uHI%%uH"));
    const auto aUnder = LineSegments(DrawWithFonts(under));
    ASSERT_EQ(aUnder.size(), 2u);
    float fHI = 0.0f, fY = 0.0f;
    Fonts().MeasureText("DejaVu Sans", 0, "HI", &fHI, &fY);
    for (const auto& s : aUnder)
    {
        EXPECT_NEAR(s[0][1], -0.2 * 24.0, 0.01) << "0.2 em below the baseline";
        EXPECT_NEAR(s[1][1], -0.2 * 24.0, 0.01);
    }
    EXPECT_NEAR(aUnder[0][0][0], 0.0, 0.01);
    EXPECT_NEAR(aUnder[1][1][0], fHI * 24.0, 0.01);
    // an odd count underlines to the end
    CDXFDataEntry odd;
    ReadWithStyles(odd, Text("H%%uIH"));
    EXPECT_EQ(LineSegments(DrawWithFonts(odd)).size(), 2u);

    // rotated 90 degrees at (100, 50): the text runs up the drawing from there
    CDXFDataEntry turned;
    ReadWithStyles(turned, {"0", "TEXT", "7", "DEJA", "10", "100", "20", "50", "40", "20", "50",
                            "90", "1", "HHHH"});
    const SExtent e = Glyphs(DrawWithFonts(turned));
    EXPECT_GT(e.Height(), 2.0 * e.Width());
    EXPECT_GT(e.y0, 49.0);
    EXPECT_LT(e.x1, 101.0);
}

// A text written backwards mirrors about its insertion point, one upside down flips below its
// baseline, an oblique one leans its tops to the right, and an overline runs one em above the
// baseline; a text keeps its height on a floor too.
TEST(DXFTexts, GenerationFlagsObliqueAngleOverlineAndHeight)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CDXFDataEntry plainData;
    ReadWithStyles(plainData, Text("HIH"));
    const SExtent plain = Glyphs(DrawWithFonts(plainData));
    ASSERT_GT(plain.nPolygons, 0);
    const double dLean = std::tan(30.0 * 3.141592653589793 / 180.0) * plain.y1;
    struct SCase
    {
        const char* pszWhat;
        Lines aGroups;
        double x0, x1, y0, y1;
    };
    const SCase aCases[] = {
        {"backwards", {"71", "2"}, -plain.x1, -plain.x0, plain.y0, plain.y1},
        {"upside down", {"71", "4"}, plain.x0, plain.x1, -plain.y1, -plain.y0},
        {"both", {"71", "6"}, -plain.x1, -plain.x0, -plain.y1, -plain.y0},
        {"oblique 30 degrees", {"51", "30"}, plain.x0, plain.x1 + dLean, plain.y0, plain.y1},
    };
    for (const SCase& c : aCases)
    {
        CDXFDataEntry data;
        ReadWithStyles(data, Text("HIH", "DEJA", c.aGroups));
        const SExtent e = Glyphs(DrawWithFonts(data));
        EXPECT_NEAR(e.x0, c.x0, 0.05) << c.pszWhat;
        EXPECT_NEAR(e.x1, c.x1, 0.05) << c.pszWhat;
        EXPECT_NEAR(e.y0, c.y0, 0.05) << c.pszWhat;
        EXPECT_NEAR(e.y1, c.y1, 0.05) << c.pszWhat;
    }

    CDXFDataEntry over;
    ReadWithStyles(over, Text("%%oHIH"));
    const auto aOver = LineSegments(DrawWithFonts(over));
    ASSERT_EQ(aOver.size(), 3u);
    for (const auto& line : aOver)
        EXPECT_NEAR(line[0][1], 1.0 * 24.0, 0.01) << "one em (height 20 x factor 1.2) up";

    CDXFDataEntry raised;
    ReadWithStyles(raised, Text("HIH", "DEJA", {"30", "30"}));
    double z0 = 1e9;
    for (const SFeedbackPrim& prim : DrawWithFonts(raised))
        for (const SFeedbackVertex& v : prim.m_aVertices)
            z0 = std::min(z0, v.p[2]);
    EXPECT_NEAR(z0, 30.0, 0.05);
}

// A red text on a floor, seen from above, lies where its insertion point puts it.
TEST(DXFTexts, ScreenshotOfTextsOnAFloor)
{
    const int nW = 200, nH = 100;
    ASSERT_TRUE(CTestGlContext::MakeCurrent(nW, nH));
    CDXFDataEntry data;
    Lines a = Text("Qoremu 90%%d", "DEJA", {"62", "1"});
    const Lines m = {"0",  "MTEXT", "7", "DEJA", "10", "0",  "20", "-40", "40",
                     "15", "41",    "0", "71",   "1",  "62", "3",  "1",   "{\\C5;Blue} green"};
    a.insert(a.end(), m.begin(), m.end());
    ReadWithStyles(data, a);
    BuildDXFDisplayList(data, nullptr, &Fonts());

    DrawListOnFloor(data.m_nDisplayList, -10, 190, -70, 30);
    const auto aRgb = ReadBackBufferRgb(nW, nH);
    std::filesystem::create_directories("screenshots");
    EXPECT_TRUE(WritePngRgb("screenshots/dxf_texts.png", nW, nH, aRgb));

    int nRedInside = 0, nRedOutside = 0, nBlue = 0, nGreen = 0;
    for (int y = 0; y < nH; ++y)
        for (int x = 0; x < nW; ++x)
        {
            const std::uint8_t* p = &aRgb[3 * (y * nW + x)];
            const double dx = x - 10.0, dy = (nH - 1 - y) - 70.0; // drawing units, rows top first
            if (p[0] > 150 && p[1] < 80 && p[2] < 80)
                (dx >= -1 && dy >= -6 && dy <= 26 ? nRedInside : nRedOutside) += 1;
            if (p[2] > 150 && p[0] < 80 && p[1] < 80)
                nBlue += 1;
            if (p[1] > 150 && p[0] < 80 && p[2] < 80)
                nGreen += 1;
        }
    EXPECT_GT(nRedInside, 150);
    EXPECT_EQ(nRedOutside, 0);
    EXPECT_GT(nBlue, 40) << "the group's colour";
    EXPECT_GT(nGreen, 40) << "the record's colour after the group";
}

namespace
{
// A multi-line text at the origin, 10 high, in DejaVu Sans (height factor 1.2).
Lines MText(const std::string& strText, const char* pszWidth = "0", const char* pszAttach = "1",
            const char* pszColour = "3")
{
    return {"0",  "MTEXT", "7",      "DEJA", "10",      "0",  "20",      "0", "40",
            "10", "41",    pszWidth, "71",   pszAttach, "62", pszColour, "1", strText};
}

SExtent DrawMText(const std::string& strText, const char* pszWidth = "0",
                  const char* pszAttach = "1")
{
    CDXFDataEntry data;
    ReadWithStyles(data, MText(strText, pszWidth, pszAttach));
    return Glyphs(DrawWithFonts(data));
}

// The inked pixels of a multi-line text drawn from above, as an extent in drawing units: the
// software GL replays some glyph lists wrongly in feedback mode, so these are read as pixels.
SExtent Inked(const std::string& strText)
{
    const int nW = 200, nH = 160; // 0.5 drawing units a pixel
    SExtent e;
    if (!CTestGlContext::MakeCurrent(nW, nH))
        return e;
    CDXFDataEntry data;
    ReadWithStyles(data, MText(strText));
    BuildDXFDisplayList(data, nullptr, &Fonts());
    DrawListOnFloor(data.m_nDisplayList, -20, 80, -40, 40);
    glDeleteLists(data.m_nDisplayList, 1);
    const auto aRgb = ReadBackBufferRgb(nW, nH);
    for (int y = 0; y < nH; ++y)
        for (int x = 0; x < nW; ++x)
            if (aRgb[3 * (y * nW + x) + 1] > 100)
            {
                ++e.nPolygons;
                const double dx = -20.0 + 0.5 * x, dy = 40.0 - 0.5 * y;
                e.x0 = std::min(e.x0, dx);
                e.x1 = std::max(e.x1, dx + 0.5);
                e.y0 = std::min(e.y0, dy - 0.5);
                e.y1 = std::max(e.y1, dy);
            }
    return e;
}

double Em(const char* pszText)
{
    float x = 0.0f, y = 0.0f;
    Fonts().MeasureText("DejaVu Sans", 0, pszText, &x, &y);
    return x;
}
} // namespace

TEST(DXFMTexts, HeightsColoursAndSpecialCharacters)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    const SExtent plain = DrawMText("H");
    ASSERT_GT(plain.nPolygons, 0);
    EXPECT_NEAR(DrawMText("\\H2x;H").Height() / plain.Height(), 2.0, 0.01) << "x: of the record's";
    EXPECT_NEAR(DrawMText("\\H2.5;H").Height() / plain.Height(), 0.25, 0.01) << "absolute";

    // a group's colour ends with the group
    CDXFDataEntry data;
    ReadWithStyles(data, MText("{\\C1;HH}H"));
    const auto aPrims = DrawWithFonts(data);
    const float afRed[3] = {1, 0, 0}, afGreen[3] = {0, 1, 0};
    const SExtent red = Glyphs(aPrims, afRed), green = Glyphs(aPrims, afGreen);
    ASSERT_GT(red.nPolygons, 0);
    ASSERT_GT(green.nPolygons, 0);
    EXPECT_LT(red.x1, green.x0);
    EXPECT_NEAR(red.Width(), Em("HH") * 12.0 - (Em("H") * 12.0 - plain.Width()), 0.05);

    // \U+00B0 is the degree sign; with a small u the code is dropped and the rest drawn
    const SExtent degree = Inked("\\U+00B0"), code = Inked("+00B0");
    EXPECT_GT(degree.nPolygons, 0);
    EXPECT_LT(degree.Width(), code.Width() / 3.0) << "one small sign";
    const SExtent sign = Inked("\x81\x8B"); // the degree sign as the file writes it
    EXPECT_NEAR(degree.y1, sign.y1, 0.6);
    EXPECT_NEAR(degree.Width(), sign.Width(), 0.6);
    EXPECT_NEAR(Inked("\\u+00B0").Width(), code.Width(), 0.6);
    // \S1^ 2; stacks 1 over 2: the top part one line (12) above the bottom part, and the line
    // as high as both, so the bottom part stands one line lower than a plain text's
    const SExtent one = Inked("1"), two = Inked("2"), stack = Inked("\\S1^ 2;");
    EXPECT_NEAR(stack.y1, one.y1, 0.6);
    EXPECT_NEAR(stack.y0, two.y0 - 12.0, 0.6);
    EXPECT_LT(stack.Width(), std::max(one.Width(), two.Width()) + 1.0);
}

// Texts' characters are drawn a hundredth of a unit deep at any height, single-line and
// multi-line alike.
TEST(DXFMTexts, CharactersAreThinWhateverTheirHeight)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    for (const char* pszText : {"H", "\\H3x;H", "TEXT"})
    {
        CDXFDataEntry data;
        ReadWithStyles(data, std::string(pszText) == "TEXT" ? Text("H") : MText(pszText));
        double z0 = 1e9, z1 = -1e9;
        for (const SFeedbackPrim& prim : DrawWithFonts(data))
            for (const SFeedbackVertex& v : prim.m_aVertices)
            {
                z0 = std::min(z0, v.p[2]);
                z1 = std::max(z1, v.p[2]);
            }
        ASSERT_LT(z0, z1) << pszText;
        EXPECT_NEAR(z1 - z0, 0.01, 1e-4) << pszText;
    }
}

TEST(DXFMTexts, WrappingAndAttachment)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    const double w = Em("H") * 12.0; // one H, drawn 10 high
    const SExtent one = DrawMText("HHHH");
    // the fourth H's centre passes 2.6 H widths: it starts the second line, 12 lower
    const SExtent wrapped = DrawMText("HHHH", std::to_string(2.6 * w).c_str());
    EXPECT_NEAR(wrapped.Width(), one.Width() - w, 0.05);
    EXPECT_NEAR(wrapped.y0, one.y0 - 12.0, 0.05);
    const SExtent unwrapped = DrawMText("HHHH", "0");
    EXPECT_NEAR(unwrapped.Width(), one.Width(), 1e-6);

    // attachment 1 hangs the first line below the point (baseline one line height down)
    const SExtent top = DrawMText("HH\\PHH");
    EXPECT_NEAR(top.y0, -24.0, 0.05);
    // 5: centred both ways
    const SExtent middle = DrawMText("HH\\PHH", "0", "5");
    EXPECT_NEAR(middle.x0 + middle.x1, 0.0, 0.05);
    EXPECT_NEAR(middle.y0, -12.0, 0.05);
    // 4 and 6 stand at the same height as 5, the lines starting or ending at the point
    for (const char* pszAttach : {"4", "6"})
    {
        const SExtent side = DrawMText("HH\\PHH", "0", pszAttach);
        EXPECT_NEAR(side.y0, middle.y0, 0.05) << pszAttach;
        EXPECT_NEAR(pszAttach[0] == '4' ? side.x0 - top.x0 : side.x1 - top.x1 + 2.0 * w, 0.0, 0.05)
            << pszAttach;
    }
    // 9: the last line's baseline at the point, the lines ending there
    const SExtent bottom = DrawMText("HH\\PHH", "0", "9");
    EXPECT_NEAR(bottom.y0, 0.0, 0.05);
    EXPECT_NEAR(bottom.x1, top.x1 - 2.0 * w, 0.05);
}

// The attachment's column shifts each line by that line's own width: a short red last line under
// a long one is centred on the point with 2, 5 and 8 and ends there with 3, 6 and 9.
TEST(DXFMTexts, EachLineIsShiftedByItsOwnWidth)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    const double w = Em("H") * 12.0;
    const float afRed[3] = {1, 0, 0};
    for (const char* pszAttach : {"1", "2", "3", "5", "6", "8", "9"})
    {
        CDXFDataEntry data;
        ReadWithStyles(data, MText("HHHH\\P{\\C1;H}", "0", pszAttach));
        const SExtent red = Glyphs(DrawWithFonts(data), afRed);
        ASSERT_GT(red.nPolygons, 0) << pszAttach;
        const int nColumn = (pszAttach[0] - '1') % 3;
        const double dCentre = nColumn == 0 ? w / 2.0 : nColumn == 1 ? 0.0 : -w / 2.0;
        EXPECT_NEAR((red.x0 + red.x1) / 2.0, dCentre, 0.3) << pszAttach;
    }
}

// Escaped signs draw as the sign itself and \~ as a space, each taking its own advance before
// the H that follows; a brace alone only groups, and \A changes nothing that is drawn.
TEST(DXFMTexts, EscapedSignsDrawAndGroupingAlonePassesOver)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    const double dPlain = DrawMText("H").x1;
    const struct
    {
        const char* pszText;
        const char* pszSign; // what stands before the H, or none
    } aCases[] = {{"\\{H", "{"},   {"\\}H", "}"},   {"\\\\H", "\\"},    {"\\~H", " "},
                  {"{H", nullptr}, {"}H", nullptr}, {"\\A1;H", nullptr}};
    for (const auto& c : aCases)
    {
        const double dSign = c.pszSign != nullptr ? Em(c.pszSign) * 12.0 : 0.0;
        EXPECT_NEAR(DrawMText(c.pszText).x1 - dPlain, dSign, 0.05) << c.pszText;
    }
}

// \F and \f set the font to the name before the style options ("|...") and the ";": a TrueType
// file of the installed fonts draws in the family it holds, and the height factor follows the
// name exactly as written.
TEST(DXFMTexts, FontCodesTakeTheNameBeforeTheStyleOptions)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    // one more H adds one advance: its width in the font times the height 10 times 1.2
    auto Advance = [](const std::string& strCode)
    { return DrawMText(strCode + "HH").x1 - DrawMText(strCode + "H").x1; };
    float fMono = 0.0f, fY = 0.0f;
    Fonts().MeasureText("DejaVu Sans Mono", 0, "H", &fMono, &fY);
    ASSERT_GT(std::fabs(fMono - Em("H")), 0.01);
    for (const char* pszCode :
         {"\\FDejaVuSansMono.ttf;", "\\fDejaVuSansMono.ttf;", "\\FDejaVuSansMono.ttf|b0|i0|c0;"})
        EXPECT_NEAR(Advance(pszCode), fMono * 12.0, 0.05) << pszCode;

    // the stroke fonts stand 1.35 / 1.2 as high as any other name, all drawn in the same face
    const double dOther = DrawMText("\\Fzz;H").Height();
    ASSERT_GT(dOther, 0.0);
    const struct
    {
        const char* pszCode;
        double dFactor;
    } aCases[] = {{"\\Ftxt;H", 1.35},
                  {"\\fTXT;H", 1.35},
                  {"\\FTxt;H", 1.2},
                  {"\\Ftxt|c0;H", 1.35}, // the style options are no part of the name
                  {"\\FDejaVuSansMono.ttf|b0|i0;H", 1.2}};
    for (const auto& c : aCases)
        EXPECT_NEAR(DrawMText(c.pszCode).Height() / dOther, c.dFactor / 1.2, 0.01) << c.pszCode;
}

// Width factor, tracking and oblique codes, the rotation (in radians) and the direction vector
// of a multi-line text, and its under- and overlines.
TEST(DXFMTexts, WidthTrackingObliqueTurnAndLines)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    const SExtent plain = DrawMText("HH");
    ASSERT_GT(plain.nPolygons, 0);
    const double dLean = std::tan(30.0 * 3.141592653589793 / 180.0) * (plain.y1 + 12.0);
    struct SCase
    {
        const char* pszText;
        Lines aMore;
        double x0, x1, y0, y1;
    };
    const SCase aCases[] = {
        {"\\W2;HH", {}, 2 * plain.x0, 2 * plain.x1, plain.y0, plain.y1},
        // the tracking space after the first H: 1.2 x (2 - 1) x 10
        {"\\T2;HH", {}, plain.x0, plain.x1 + 12.0, plain.y0, plain.y1},
        {"\\Q30;HH", {}, plain.x0, plain.x1 + dLean, plain.y0, plain.y1},
        // a quarter turn, once by the rotation and once by the direction: the text runs up
        {"HH", {"50", "1.5707963"}, -plain.y1, -plain.y0, plain.x0, plain.x1},
        {"HH", {"11", "0", "21", "1"}, -plain.y1, -plain.y0, plain.x0, plain.x1},
    };
    for (const SCase& c : aCases)
    {
        Lines aLines = MText(c.pszText);
        aLines.insert(aLines.end(), c.aMore.begin(), c.aMore.end());
        CDXFDataEntry data;
        ReadWithStyles(data, aLines);
        const SExtent e = Glyphs(DrawWithFonts(data));
        EXPECT_NEAR(e.x0, c.x0, 0.05) << c.pszText << c.aMore.size();
        EXPECT_NEAR(e.x1, c.x1, 0.05) << c.pszText << c.aMore.size();
        EXPECT_NEAR(e.y0, c.y0, 0.05) << c.pszText << c.aMore.size();
        EXPECT_NEAR(e.y1, c.y1, 0.05) << c.pszText << c.aMore.size();
    }

    // an underline on the baseline (one line, 12, below the point) under each character while
    // it is on; an overline one em above it
    const double w = Em("H") * 12.0;
    for (const auto& [pszText, nLines, dY] :
         {std::tuple{"\\LH\\lH", 1u, -12.0}, std::tuple{"H\\OHH", 2u, 0.0}})
    {
        CDXFDataEntry data;
        ReadWithStyles(data, MText(pszText));
        const auto aLines = LineSegments(DrawWithFonts(data));
        ASSERT_EQ(aLines.size(), nLines) << pszText;
        for (const auto& line : aLines)
        {
            EXPECT_NEAR(line[0][1], dY, 0.01) << pszText;
            EXPECT_NEAR(std::fabs(line[1][0] - line[0][0]), w, 0.05) << pszText;
        }
    }

    // a code whose value is not exactly one of the three specials: only the backslash and U go
    EXPECT_NEAR(Inked("\\U+00b0").Width(), Inked("+00b0").Width(), 0.6);
}

TEST(DXFTexts, AttributesOfANestedReferenceTakeTheBlockColourOfTheEnclosingReference)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    // OUTER holds a green reference to INNER whose attribute is coloured by block; OUTER itself
    // is referenced in red. A reference of INNER in the entities, in blue, shows its own colour.
    const Lines aBlocks = {
        "0",  "BLOCK", "2",  "INNER", "10", "0", "20", "0",      "0", "ENDBLK", "0",  "BLOCK",
        "2",  "OUTER", "10", "0",     "20", "0", "0",  "INSERT", "2", "INNER",  "66", "1",
        "62", "3",     "10", "0",     "20", "0", "0",  "ATTRIB", "7", "DEJA",   "10", "0",
        "20", "0",     "40", "20",    "62", "0", "1",  "HH",     "0", "SEQEND", "0",  "ENDBLK"};
    const Lines aEntities = {"0",  "INSERT", "2",  "OUTER",  "62", "1",     "10", "0",
                             "20", "0",      "0",  "INSERT", "2",  "INNER", "66", "1",
                             "62", "5",      "10", "100",    "20", "0",     "0",  "ATTRIB",
                             "7",  "DEJA",   "10", "100",    "20", "0",     "40", "20",
                             "62", "0",      "1",  "HH",     "0",  "SEQEND"};
    CDXFDataEntry data;
    ReadWithStyles(data, aEntities, aBlocks);
    const auto aPrims = DrawWithFonts(data);
    const float afRed[3] = {1, 0, 0}, afGreen[3] = {0, 1, 0}, afBlue[3] = {0, 0, 1};
    const SExtent red = Glyphs(aPrims, afRed), blue = Glyphs(aPrims, afBlue);
    ASSERT_GT(red.nPolygons, 0) << "the nested attribute in the enclosing reference's colour";
    EXPECT_LT(red.x1, 50.0);
    EXPECT_EQ(Glyphs(aPrims, afGreen).nPolygons, 0);
    ASSERT_GT(blue.nPolygons, 0) << "a top-level attribute in its own reference's colour";
    EXPECT_GT(blue.x0, 90.0);
}

// A reference whose block the drawing lacks shows nothing, not even its attributes; the same
// reference of a block it has shows them.
TEST(DXFTexts, AReferenceOfAMissingBlockDrawsNoAttributes)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    const Lines aBlocks = {"0", "BLOCK", "2", "B", "10", "0", "20", "0", "0", "ENDBLK"};
    for (const char* pszBlock : {"B", "NONE"})
    {
        CDXFDataEntry data;
        ReadWithStyles(data, {"0",  "INSERT", "2",  pszBlock, "66", "1",    "10", "0",
                              "20", "0",      "0",  "ATTRIB", "7",  "DEJA", "10", "0",
                              "20", "0",      "40", "20",     "1",  "HH",   "0",  "SEQEND"},
                       aBlocks);
        EXPECT_EQ(Glyphs(DrawWithFonts(data)).nPolygons > 0, std::string(pszBlock) == "B")
            << pszBlock;
    }
}

// Texts lie under the dimensions and leaders that point at them: the list draws them first.
TEST(DXFTexts, TextsAreDrawnBeforeDimensionsAndLeaders)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    const Lines aBlocks = {"0",  "BLOCK", "2",  "*D0", "0",  "LINE", "10", "0",
                           "20", "0",     "11", "10",  "21", "0",    "0",  "ENDBLK"};
    Lines aEntities = {"0",      "DIMENSION", "2", "*D0", "12", "100", "22", "0",  "0",
                       "LEADER", "10",        "0", "20",  "50", "10",  "40", "20", "50"};
    const Lines aText = Text("HI");
    aEntities.insert(aEntities.end(), aText.begin(), aText.end());
    CDXFDataEntry data;
    ReadWithStyles(data, aEntities, aBlocks);
    const auto aPrims = DrawWithFonts(data);
    std::size_t nLastGlyph = 0, nFirstLine = aPrims.size();
    for (std::size_t i = 0; i < aPrims.size(); ++i)
        if (aPrims[i].m_kind == SFeedbackPrim::polygon)
            nLastGlyph = i;
        else if (nFirstLine == aPrims.size())
            nFirstLine = i;
    ASSERT_LT(nFirstLine, aPrims.size());
    EXPECT_GT(LineSegments(aPrims).size(), 1u) << "the dimension's line and the leader";
    EXPECT_LT(nLastGlyph, nFirstLine);
}
// A drawing's texts and multi-line texts are picked in select mode, as the views draw the scene
// when they look for what the mouse points at.
TEST(DXFTexts, TextsAndMultiLineTextsArePickedInSelectMode)
{
    const Lines aCases[] = {Text("Hello world"), Text("@#&8gB"),
                            MText("\\LHe{\\C1;ll}o\\P wor\\S1^ 2;ld")};
    for (const Lines& aLines : aCases)
    {
        SCOPED_TRACE(aLines.back());
        ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
        CDXFDataEntry data;
        ReadWithStyles(data, aLines);
        BuildDXFDisplayList(data, nullptr, &Fonts());
        EXPECT_EQ(CountPickHits(
                      [&]
                      {
                          LookDownOnFloor(TEXTS_SCALE);
                          glCallList(data.m_nDisplayList);
                      }),
                  1);
    }
}

// A backslash before a character that is no code drops itself and that character, a double-byte
// one whole: what follows is drawn as if they were not there.
TEST(DXFMTexts, ABackslashBeforeNoCodeDropsTheWholeCharacter)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    const SExtent h = Inked("H");
    ASSERT_GT(h.nPolygons, 0);
    for (const char* pszText : {"\\qH", "\\\x8A\xBFH", "\\\x82\xA0H"})
    {
        const SExtent e = Inked(pszText);
        EXPECT_EQ(e.nPolygons, h.nPolygons) << pszText;
        EXPECT_NEAR(e.x0, h.x0, 0.01) << pszText;
        EXPECT_NEAR(e.x1, h.x1, 0.01) << pszText;
    }
}
