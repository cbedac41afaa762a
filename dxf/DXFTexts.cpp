/*
 * Measures a drawing's single-line and multi-line texts and draws them with OpenGL.
 * PrepareDXFTexts walks the texts of the drawing, its blocks and its block references, and works
 * out the factors that stretch a text between two points; DrawDXFTexts then uses these factors, so
 * it has to come later. Both lay a text out afresh, with the font ChooseTextFont picks from the
 * style. A multi-line text goes through one parser twice: the first pass collects the line sizes,
 * the second places the characters by them. The drawing's x, y, z become x, z, -y in OpenGL.
 */
#include "dxf/DXFTexts.h"

#include "dxf/DXFAnnotationRecords.h"
#include "dxf/DXFDataEntry.h"
#include "dxf/DXFTableRecords.h"
#include "geometry/GLFontCache.h"
#include "platform/Cp932.h"
#include "platform/ObList.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <GL/gl.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <fontconfig/fontconfig.h>
#include <map>

#include "platform/Safeguards.h"

namespace
{
constexpr double DXF_TEXTS_PI = 3.141592653589793;
// A TrueType file larger than this is not read for its name.
constexpr std::size_t MAX_FONT_FILE = 64u << 20;
// The stroke fonts of the drawing program stand taller in their em square.
constexpr const char* STROKE_FONTS[] = {"BIGFONT", "bigfont", "extfont", "EXTFONT",
                                        "txt",     "monotxt", "TXT",     "MONOTXT"};
constexpr const char* FALLBACK_FACE = "MS UI Gothic";
// The vertical Japanese font a vertical text is written in.
constexpr const char* VERTICAL_FACE = "@MS \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";

// The byte length of the UTF-8 character at i (1 for a stray byte).
std::size_t CharLength(std::string_view s, std::size_t i)
{
    // The length is cut to the bytes that are left: a three-byte lead with one byte behind it
    // gives 2. It is at least 1 for a valid position, so loops that step by it come to an end.
    const auto b = static_cast<std::uint8_t>(s[i]);
    std::size_t n = 1;
    if (b >= 0xF0)
        n = 4;
    else if (b >= 0xE0)
        n = 3;
    else if (b >= 0xC0)
        n = 2;
    return std::min(n, s.size() - i);
}

char32_t DecodeChar(std::string_view s, std::size_t i, std::size_t n)
{
    const auto b = static_cast<std::uint8_t>(s[i]);
    if (n == 1)
        return b;
    // The mask drops the length bits of the lead byte, and each following byte adds six bits. C2
    // B0 gives 2 from the lead, then 2 * 64 + 0x30 = 0xB0. The length must come from CharLength,
    // which keeps the reads inside the string.
    char32_t c = b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k)
        c = (c << 6) | (static_cast<std::uint8_t>(s[i + k]) & 0x3F);
    return c;
}

// Code page 932 writes ASCII, the half-width katakana and the bytes kept as escapes in one byte.
bool IsDoubleByte(char32_t c)
{
    if (c < 0x80)
        return false;
    if (c >= 0xFF61 && c <= 0xFF9F)
        return false;
    if (c >= CP932_ESCAPE_BASE + 0x80 && c <= CP932_ESCAPE_BASE + 0xFF)
        return false;
    // Whatever is not listed above counts as two bytes, even a character the code page lacks, such
    // as U+00E9.
    return true;
}

// A style's font file resolved once per name: the installed fonts are listed only the first
// time. The drawing keeps the name it read; only the face drawn with changes.
const std::string& CachedFontName(const std::string& strFontFile)
{
    // Nothing is erased and map nodes do not move, so the returned reference stays valid. A name
    // that could not be resolved is kept too and not looked up again. The map has no lock, so
    // callers have to share one thread.
    static std::map<std::string, std::string, std::less<>> s_Resolved;
    auto it = s_Resolved.find(strFontFile);
    if (it == s_Resolved.end())
        it = s_Resolved.emplace(strFontFile, ResolveFontName(strFontFile)).first;
    return it->second;
}

const CStyleEntry* StyleAt(const CDXFDataEntry& data, int nIndex)
{
    const auto& a = data.m_arrStyles.m_aObjects;
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= a.size())
        return nullptr;
    // Gives null for an empty slot as well as for a record of another class, so callers have one
    // case to test.
    return dynamic_cast<const CStyleEntry*>(a[static_cast<std::size_t>(nIndex)]);
}

std::uint32_t Be32(std::string_view s, std::size_t at)
{
    // TrueType numbers are stored highest byte first. The bytes go through an unsigned type, as a
    // negative char would spread its sign over the higher bits. The caller checks with Fits that
    // the bytes are there.
    return (std::uint32_t(std::uint8_t(s[at])) << 24) |
           (std::uint32_t(std::uint8_t(s[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(s[at + 2])) << 8) | std::uint32_t(std::uint8_t(s[at + 3]));
}
std::uint16_t Be16(std::string_view s, std::size_t at)
{
    return static_cast<std::uint16_t>((std::uint8_t(s[at]) << 8) | std::uint8_t(s[at + 1]));
}
bool Fits(std::string_view s, std::uint64_t at, std::uint64_t n)
{
    // The second test subtracts instead of adding, so a huge length cannot wrap round; the first
    // test makes sure the difference is not negative.
    return at <= s.size() && n <= s.size() - at;
}

// The shear that adds tan(angle) times y to x.
void Shear(double dDegrees)
{
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // OpenGL matrices are stored by columns, so element 4 is the share of y in x. At 45 degrees it
    // is 1, and the point (0, 1) moves to (1, 1).
    m[4] = std::tan(dDegrees * DXF_TEXTS_PI / 180.0);
    glMultMatrixd(m);
}

void Line(double x0, double y0, double x1, double y1)
{
    glBegin(GL_LINES);
    glVertex3d(x0, y0, 0.0);
    glVertex3d(x1, y1, 0.0);
    glEnd();
}

float Advance(CGLFontCache& fonts, const SDXFTextFont& font, std::string_view strChar)
{
    float ax = 0.0f, ay = 0.0f;
    fonts.MeasureText(font.m_strFace, font.m_nKey, strChar, &ax, &ay);
    return ax;
}

// A width factor of 0 (a style that gave none) would draw nothing: such texts keep their width.
double WidthFactor(const CTextEntry& text)
{
    return text.m_fWidthFactor > 0.0f ? text.m_fWidthFactor : 1.0;
}

// What a single-line text shows and in which font.
struct STextLayout
{
    SDXFTextFont m_Font;
    std::string m_strShown;
    // Byte positions in m_strShown at which the line is switched on or off; an odd number of them
    // leaves it on to the end.
    std::vector<int> m_aUnder, m_aOver;
    double m_dWidth = 0.0; // em units
};

// Adds up the advance of each character alone, as DrawTextString moves its pen, so the width found
// here is the length drawn. Height, width factor and height factor are not yet in it.
STextLayout LayOutText(CGLFontCache& fonts, const CDXFDataEntry& data, const CTextEntry& text)
{
    STextLayout layout;
    layout.m_Font = ChooseTextFont(fonts, data, text.m_nStyleIndex, text.m_strText);
    layout.m_strShown = ExpandTextCodes(text.m_strText, layout.m_aUnder, layout.m_aOver);
    // A face whose name begins with @ is already a vertical one and is kept.
    if (text.m_bVertical != 0 && layout.m_Font.m_strFace.rfind('@', 0) != 0)
        layout.m_Font.m_strFace = VERTICAL_FACE;
    const std::string_view s = layout.m_strShown;
    for (std::size_t i = 0; i < s.size();)
    {
        const std::size_t n = CharLength(s, i);
        layout.m_dWidth += Advance(fonts, layout.m_Font, s.substr(i, n));
        i += n;
    }
    return layout;
}

// Whether position nAt of the shown string lies in a marked stretch (pairs of positions).
bool Marked(const std::vector<int>& a, std::size_t nAt)
{
    // An odd number of switches at or before the position means the line is on. "%%uAB%%uC" shows
    // ABC with switches at 0 and 2, so A and B are marked and C is not.
    std::size_t nBefore = 0;
    for (int n : a)
        if (static_cast<std::size_t>(n) <= nAt)
            ++nBefore;
    return nBefore % 2 == 1;
}

void DrawTextString(CGLFontCache& fonts, const STextLayout& layout, int nGeneration,
                    double dOblique)
{
    // Bit 2 mirrors the text left to right, bit 4 top to bottom. The scale comes before the first
    // character, so the whole string is mirrored about its start.
    if (nGeneration & 6)
        glScaled((nGeneration & 2) ? -1.0 : 1.0, (nGeneration & 4) ? -1.0 : 1.0, 1.0);
    const std::string_view s = layout.m_strShown;
    double x = 0.0;
    for (std::size_t i = 0; i < s.size();)
    {
        const std::size_t n = CharLength(s, i);
        const std::string_view c = s.substr(i, n);
        const double wc = Advance(fonts, layout.m_Font, c);
        // The glyph is drawn from its own start, where a centred one would stand at its middle;
        // the under- and overline then span the very character they mark, not half a character
        // beyond it.
        glPushMatrix();
        glTranslated(x, 0.0, 0.0);
        const bool bUnder = Marked(layout.m_aUnder, i), bOver = Marked(layout.m_aOver, i);
        if (bUnder || bOver)
        {
            // Lines would otherwise take on the dash pattern in force. The enable bits pushed by
            // DrawDXFTexts bring the stipple back after the text.
            glDisable(GL_LINE_STIPPLE);
            if (bUnder)
                Line(0.0, -0.2, wc, -0.2);
            if (bOver)
                Line(0.0, 1.0, wc, 1.0);
        }
        // The slant follows the under- and overline, so these stay straight above and below the
        // character while only the glyph leans.
        if (dOblique != 0.0)
            Shear(dOblique);
        float ax = 0.0f, ay = 0.0f;
        fonts.DrawText(layout.m_Font.m_strFace, c, layout.m_Font.m_nKey, &ax, &ay, 0.0, 2);
        x += ax;
        glPopMatrix();
        i += n;
    }
}

// Hands each list to the function with a flag that is true for multi-line entries, since the lists
// hold plain CObject pointers and the function has to pick the cast. The texts of a block are
// visited once per block, not once per reference.
template <class Fn> void ForEachTextList(CDXFDataEntry& data, Fn&& fn)
{
    auto Attributes = [&](const CObList& inserts)
    {
        for (CObject* p : inserts)
            if (auto* pInsert = static_cast<CInsertEntry*>(p); pInsert->m_pAttributes)
                fn(*pInsert->m_pAttributes, false);
    };
    fn(data.m_listTexts, false);
    fn(data.m_listMTexts, true);
    Attributes(data.m_listInserts);
    if (data.m_pBlockMap)
        for (const auto& entry : *data.m_pBlockMap)
            if (auto* pBlock = dynamic_cast<CBlockEntry*>(entry.second))
            {
                if (pBlock->m_pTexts)
                    fn(*pBlock->m_pTexts, false);
                if (pBlock->m_pMTexts)
                    fn(*pBlock->m_pMTexts, true);
                if (pBlock->m_pInserts)
                    Attributes(*pBlock->m_pInserts);
            }
}

// ---- multi-line texts ----

struct SMTextState
{
    // The settings a group in braces may change. The height is in drawing units, width and
    // tracking are factors with 1 meaning no change, and the slant is in degrees.
    SDXFTextFont m_Font;
    int m_nColour = 0;
    double m_dHeight = 1.0, m_dWidth = 1.0, m_dTracking = 1.0, m_dOblique = 0.0;
    int m_nAlignment = 0;
    bool m_bUnder = false, m_bOver = false;
};

struct SMTextLine
{
    double m_dWidth = 0.0, m_dHeight = 0.0;
};

// Lays a multi-line text out (first pass) and draws it (second pass).
class CMTextRun
{
public:
    // Keeps references to the font cache and the text, which must outlive the run. The colour
    // function may be null when the text is only measured.
    CMTextRun(CGLFontCache& fonts, const CMTextEntry& text, const SMTextState& start,
              const DXFTextColourFn* pColour)
        : m_Fonts(fonts), m_Text(text), m_Start(start), m_pColour(pColour)
    {
    }

    // Has to run before Draw, which places the text by the line sizes found here and draws nothing
    // without them.
    void Layout() { Run(false); }
    void Draw();

private:
    void Run(bool bDraw);
    // One character or special text: measured, wrapped, drawn on the draw pass.
    void Put(std::string_view c, const SMTextState& s);
    void PutStack(std::string_view top, std::string_view bottom, const SMTextState& s);
    void EndLine();
    void StartLine();
    double Width(std::string_view c, const SMTextState& s) const;
    void Glyph(std::string_view c, const SMTextState& s, double cx, double z) const;

    CGLFontCache& m_Fonts;
    const CMTextEntry& m_Text;
    SMTextState m_Start;
    const DXFTextColourFn* m_pColour;
    bool m_bDraw = false;
    std::vector<SMTextLine> m_aLines;
    std::size_t m_nLine = 0;
    // The pen position, the baseline, the x at which the line starts, the gap still to be put
    // before the next character, and the tallest height so far in the line. z grows downwards on
    // the page, as it is the drawing's -y.
    double m_x = 0.0, m_z = 0.0, m_dLineStart = 0.0, m_dTrack = 0.0, m_dLineHeight = 0.0;
};

double CMTextRun::Width(std::string_view c, const SMTextState& s) const
{
    // The advance in em units becomes drawing units. Glyph scales by the same product, so the two
    // must change together or the characters would drift apart.
    const double f = TextHeightFactor(s.m_Font.m_strFace);
    return Advance(m_Fonts, s.m_Font, c) * s.m_dWidth * s.m_dHeight * f;
}

void CMTextRun::Glyph(std::string_view c, const SMTextState& s, double cx, double z) const
{
    const double f = TextHeightFactor(s.m_Font.m_strFace);
    glPushMatrix();
    glTranslated(cx, 0.0, z);
    // Lays the upright glyph into the drawing plane: its upward direction becomes -z, which is the
    // drawing's +y.
    glRotated(-90.0, 1.0, 0.0, 0.0);
    // a multi-line text's characters stand a tenth as deep as a single-line text's
    glScaled(f * s.m_dWidth * s.m_dHeight, f * s.m_dHeight, 0.1);
    if (s.m_dOblique != 0.0)
        Shear(s.m_dOblique);
    float wd = 0.0f, ay = 0.0f;
    m_Fonts.DrawText(s.m_Font.m_strFace, c, 0, &wd, &ay, 0.0, 0);
    // Drawn after the shear and centred like the glyph, so the line leans with the text and spans
    // one character, without the tracking gap.
    if (s.m_bUnder || s.m_bOver)
    {
        glDisable(GL_LINE_STIPPLE);
        if (s.m_bUnder)
            Line(-wd / 2.0, 0.0, wd / 2.0, 0.0);
        if (s.m_bOver)
            Line(-wd / 2.0, 1.0, wd / 2.0, 1.0);
    }
    glPopMatrix();
}

void CMTextRun::StartLine()
{
    m_dTrack = 0.0;
    m_dLineHeight = 0.0;
    // While measuring, the line's width is not known yet, so it starts at 0; the draw pass shifts
    // the start by the width found then.
    if (!m_bDraw)
    {
        m_x = m_dLineStart = 0.0;
        return;
    }
    const double w = m_nLine < m_aLines.size() ? m_aLines[m_nLine].m_dWidth : 0.0;
    int nColumn = (m_Text.m_nAttachment - 1) % 3;
    if (m_Text.m_nAttachment < 1 || m_Text.m_nAttachment > 9)
        nColumn = 0;
    m_dLineStart = nColumn == 1 ? -w / 2.0 : nColumn == 2 ? -w : 0.0;
    m_x = m_dLineStart;
}

void CMTextRun::EndLine()
{
    if (!m_bDraw)
    {
        // an empty line still takes the height of its font
        const double h = m_dLineHeight > 0.0
                             ? m_dLineHeight
                             : TextHeightFactor(m_Start.m_Font.m_strFace) * m_Start.m_dHeight;
        m_aLines.push_back({m_x - m_dLineStart, h});
        m_z += h;
    }
    else
    {
        ++m_nLine;
        // The baseline moves by the height of the line about to be drawn, not of the one just
        // finished, so a tall line gets its room above it.
        if (m_nLine < m_aLines.size())
            m_z += m_aLines[m_nLine].m_dHeight;
    }
    StartLine();
}

void CMTextRun::Put(std::string_view c, const SMTextState& s)
{
    const double f = TextHeightFactor(s.m_Font.m_strFace);
    // A character goes to the next line once its middle passes the reference width, so it may
    // stick out by up to half its width. With the width 10 and the pen at 9, a character 1.5 wide
    // stays (9.75) and one 3 wide wraps (10.5). Breaks fall between any two characters, and a
    // reference width of 0 turns wrapping off.
    const double w = Width(c, s);
    // the first character of a line never wraps: a character wider than the reference width
    // would otherwise leave an empty line above it
    if (m_Text.m_fRefWidth != 0.0f && m_x > m_dLineStart &&
        m_x + w / 2.0 - m_dLineStart > m_Text.m_fRefWidth)
        EndLine();
    // Must follow the wrap: EndLine resets the height, and the character counts for the line it
    // lands on.
    m_dLineHeight = std::max(m_dLineHeight, f * s.m_dHeight);
    if (m_bDraw)
        Glyph(c, s, m_x + m_dTrack + w / 2.0, m_z);
    m_x += w + m_dTrack;
    // The gap is kept for the next character, so none hangs on the end of a line. Tracking 1.5 at
    // height 2 and factor 1.2 gives 1.2 * 0.5 * 2 = 1.2 units.
    m_dTrack = f * (s.m_dTracking - 1.0) * s.m_dHeight;
}

void CMTextRun::PutStack(std::string_view top, std::string_view bottom, const SMTextState& s)
{
    auto Part = [&](std::string_view part, double z, double& dHeight)
    {
        double x = m_x;
        for (std::size_t i = 0; i < part.size();)
        {
            const std::size_t n = CharLength(part, i);
            const double w = Width(part.substr(i, n), s);
            if (m_bDraw)
                Glyph(part.substr(i, n), s, x + w / 2.0, z);
            x += w;
            dHeight = std::max(dHeight, TextHeightFactor(s.m_Font.m_strFace) * s.m_dHeight);
            i += n;
        }
        return x - m_x;
    };
    double hb = 0.0, ht = 0.0;
    // The lower part comes first, because its height tells how far the upper part must be raised.
    // Both start at the same x, and the pen then moves by the wider one. A stack is not wrapped.
    const double wb = Part(bottom, m_z, hb);
    const double wt = Part(top, m_z - hb, ht);
    m_x += std::max(wb, wt);
    m_dLineHeight = std::max(m_dLineHeight, hb + ht);
}

void CMTextRun::Draw()
{
    if (m_aLines.empty())
        return;
    const double h1 = m_aLines.front().m_dHeight;
    double T = 0.0;
    for (const SMTextLine& line : m_aLines)
        T += line.m_dHeight;
    switch (m_Text.m_nAttachment)
    {
    case 4:
    case 5:
    case 6:
        // all three middle points centre the block on the point; (h1 - T) / 2 for middle left and
        // right would lift their block half a first line above a middle-centred one
        m_z = h1 - T / 2.0;
        break;
    case 7:
    case 8:
    case 9:
        m_z = h1 - T;
        break;
    default:
        m_z = h1;
        break;
    }
    Run(true);
}

// Reads the text and its codes for both passes, so measuring and drawing break the lines alike.
// The draw pass keeps the baseline that Draw has set, while the measuring pass clears the lines of
// an earlier run.
void CMTextRun::Run(bool bDraw)
{
    m_bDraw = bDraw;
    m_nLine = 0;
    if (!bDraw)
    {
        m_aLines.clear();
        m_z = 0.0;
    }
    StartLine();
    std::vector<SMTextState> aStack{m_Start};
    const std::string_view t = m_Text.m_strText;
    auto Value = [&](std::size_t& i, std::string_view& v)
    {
        // Without a closing semicolon the position stays where it was, and the caller then drops
        // just the backslash and the letter and shows the rest as text.
        const std::size_t e = t.find(';', i);
        if (e == std::string_view::npos)
            return false;
        v = t.substr(i, e - i);
        i = e + 1;
        return true;
    };
    for (std::size_t i = 0; i < t.size();)
    {
        SMTextState& s = aStack.back();
        const char c = t[i];
        if (c == '{')
        {
            // Adding to the vector may move its elements, so s must not be used after this; the
            // next turn of the loop fetches it anew.
            aStack.push_back(s);
            ++i;
            continue;
        }
        if (c == '}')
        {
            ++i;
            // The starting state is not popped, so a closing brace too many is skipped and the
            // stack never becomes empty.
            if (aStack.size() > 1)
            {
                const int nColour = aStack.back().m_nColour;
                aStack.pop_back();
                // set again from the outer colour number: inside a display list being compiled
                // the colour in force cannot be read back
                if (m_bDraw && m_pColour && nColour != aStack.back().m_nColour)
                    (*m_pColour)(aStack.back().m_nColour, m_Text.m_nLayerIndex);
            }
            continue;
        }
        if (c != '\\' || i + 1 >= t.size())
        {
            const std::size_t n = CharLength(t, i);
            Put(t.substr(i, n), s);
            i += n;
            continue;
        }
        const char code = t[i + 1];
        std::size_t j = i + 2;
        std::string_view v;
        switch (code)
        {
        case 'A':
        case 'C':
        case 'F':
        case 'f':
        case 'H':
        case 'Q':
        case 'T':
        case 'W':
            if (!Value(j, v))
            {
                i += 2;
                break;
            }
            i = j;
            if (code == 'A')
                s.m_nAlignment = qtext::Atoi(v);
            else if (code == 'C')
            {
                s.m_nColour = qtext::Atoi(v);
                if (m_bDraw && m_pColour)
                    (*m_pColour)(s.m_nColour, m_Text.m_nLayerIndex);
            }
            else if (code == 'F' || code == 'f')
                // The face ends before the style options ("|b0|i0|c0|p34") that common writers
                // add: the whole text names no font, and the text would lose its face.
                s.m_Font.m_strFace = CachedFontName(std::string(v.substr(0, v.find('|'))));
            else
            {
                const std::string strValue(v);
                // A height ending in x is a multiple of the text's own height, not of the height
                // in force: 0.5x in a text 4 high gives 2, even after another height code.
                const double d = qtext::Atof(strValue);
                if (code == 'H')
                    s.m_dHeight =
                        strValue.find('x') != std::string::npos ? d * m_Text.m_fHeight : d;
                else if (code == 'Q')
                    s.m_dOblique = d;
                else if (code == 'T')
                    s.m_dTracking = d;
                else
                    s.m_dWidth = d;
            }
            break;
        case 'L':
        case 'l':
            s.m_bUnder = code == 'L';
            i += 2;
            break;
        case 'O':
        case 'o':
            s.m_bOver = code == 'O';
            i += 2;
            break;
        case 'P':
            EndLine();
            i += 2;
            break;
        case 'S':
        {
            const std::size_t nCaret = t.find('^', j);
            const std::size_t nEnd = t.find(';', j);
            // The caret has to stand before the closing semicolon, or it belongs to later text. In
            // "\S1^ 2;" the upper part is 1 and the lower part 2, as one blank after the caret is
            // dropped.
            if (nCaret == std::string_view::npos || nEnd == std::string_view::npos || nCaret > nEnd)
            {
                i += 2;
                break;
            }
            std::size_t nBottom = nCaret + 1;
            if (nBottom < nEnd && t[nBottom] == ' ')
                ++nBottom;
            PutStack(t.substr(j, nCaret - j), t.substr(nBottom, nEnd - nBottom), s);
            i = nEnd + 1;
            break;
        }
        case 'U':
        {
            // A code follows the backslash, so j is at most the text's length and substr cannot
            // throw; near the end it gives a shorter piece that matches nothing. The signs are
            // those of ExpandTextCodes without its leading blank.
            const std::string_view rest = t.substr(j, 5);
            const char* pszSpecial = rest == "+00B0"   ? "\xC2\xB0"
                                     : rest == "+2205" ? "\xCF\x86"
                                     : rest == "+00B1" ? "\xC2\xB1"
                                                       : nullptr;
            if (pszSpecial)
            {
                Put(pszSpecial, s);
                i = j + 5;
            }
            else
                i += 2;
            break;
        }
        case '\\':
        case '{':
        case '}':
            Put(t.substr(i + 1, 1), s);
            i += 2;
            break;
        case '~':
            Put(" ", s);
            i += 2;
            break;
        default:
            // the whole character after the backslash: a double-byte one left half read would
            // draw its remaining bytes as stray signs
            i += 1 + CharLength(t, i + 1);
            break;
        }
    }
    // The last line has no break of its own, so it is recorded here. Even an empty text thus has
    // one line when Draw looks.
    if (!bDraw)
        EndLine();
}

SMTextState StartState(CGLFontCache& fonts, const CDXFDataEntry& data, const CMTextEntry& text)
{
    SMTextState s;
    s.m_Font = ChooseTextFont(fonts, data, text.m_nStyleIndex, text.m_strText);
    // Glyph draws with key 0, so the width must be measured with key 0 too.
    s.m_Font.m_nKey = 0;
    s.m_nColour = text.m_nColour;
    s.m_dHeight = text.m_fHeight;
    return s;
}
} // namespace

bool HoldsDoubleByteCharacter(std::string_view strUtf8)
{
    for (std::size_t i = 0; i < strUtf8.size();)
    {
        const std::size_t n = CharLength(strUtf8, i);
        if (IsDoubleByte(DecodeChar(strUtf8, i, n)))
            return true;
        i += n;
    }
    return false;
}

SDXFTextFont ChooseTextFont(const CGLFontCache& fonts, const CDXFDataEntry& data, int nStyleIndex,
                            std::string_view strText)
{
    SDXFTextFont font;
    std::string strBig;
    if (const CStyleEntry* pStyle = StyleAt(data, nStyleIndex))
    {
        font.m_strFace = CachedFontName(pStyle->m_strFontFile);
        strBig = CachedFontName(pStyle->m_strBigFontFile);
        font.m_nKey = pStyle->m_nExtendedValue;
    }
    // The big font takes the whole text as soon as one character needs two bytes; the two fonts
    // are not mixed within a text.
    if (!strBig.empty() && HoldsDoubleByteCharacter(strText))
        font.m_strFace = strBig;
    // Also covers a missing style, which leaves the face empty. The key from the style stays even
    // when the face is replaced.
    if (!fonts.IsFaceKnown(font.m_strFace))
        font.m_strFace = FALLBACK_FACE;
    return font;
}

std::string ExpandTextCodes(std::string_view strText, std::vector<int>& aUnderline,
                            std::vector<int>& aOverline)
{
    std::string s;
    s.reserve(strText.size());
    for (std::size_t i = 0; i < strText.size(); ++i)
    {
        // A code needs three characters, so percent signs at the very end are copied as they are.
        if (strText[i] != '%' || i + 2 >= strText.size() || strText[i + 1] != '%')
        {
            s += strText[i];
            continue;
        }
        switch (strText[i + 2])
        {
        case 'd':
        case 'D':
            s += " \xC2\xB0";
            break;
        case 'c':
        case 'C':
            s += " \xCF\x86";
            break;
        case 'p':
        case 'P':
            s += " \xC2\xB1";
            break;
        case 'u':
        case 'U':
            // The position counts bytes of the expanded text, not of the source: "A%%uB" gives 1.
            // The lists are added to and not cleared, so they should come in empty.
            aUnderline.push_back(static_cast<int>(s.size()));
            break;
        case 'o':
        case 'O':
            aOverline.push_back(static_cast<int>(s.size()));
            break;
        case '%':
            s += '%';
            break;
        default:
            // An unknown code is shown unchanged: one percent sign is written here, and the loop
            // goes on with the second, so "%%x" stays "%%x".
            s += '%';
            continue;
        }
        i += 2;
    }
    return s;
}

double TextHeightFactor(std::string_view strFace)
{
    // Measuring and drawing both use this factor, so a change here moves wraps and alignments as
    // well. A text 2.5 high is scaled by 3.375 in a listed font and by 3 in others.
    for (const char* psz : STROKE_FONTS)
        if (strFace == psz)
            return 1.35;
    return 1.2;
}

std::string FindInstalledFontFile(std::string_view strBaseName)
{
    if (strBaseName.empty() || strBaseName.find_first_of("/\\") != std::string_view::npos ||
        strBaseName.find("..") != std::string_view::npos)
        return {};
    auto Lower = [](std::string_view s)
    {
        std::string r(s);
        std::transform(r.begin(), r.end(), r.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return r;
    };
    const std::string strWanted = Lower(strBaseName);
    std::string strFound;
    // An empty pattern matches all installed fonts. The first file whose name matches without
    // regard to case is taken.
    FcPattern* pPattern = FcPatternCreate();
    FcObjectSet* pObjects = FcObjectSetBuild(FC_FILE, nullptr);
    if (FcFontSet* pSet = FcFontList(nullptr, pPattern, pObjects))
    {
        for (int i = 0; i < pSet->nfont && strFound.empty(); ++i)
        {
            FcChar8* pFile = nullptr;
            if (FcPatternGetString(pSet->fonts[i], FC_FILE, 0, &pFile) != FcResultMatch)
                continue;
            const std::string_view strPath(reinterpret_cast<const char*>(pFile));
            const std::size_t nSlash = strPath.rfind('/');
            const std::string_view strBase =
                nSlash == std::string_view::npos ? strPath : strPath.substr(nSlash + 1);
            // The path belongs to the font set, so it is copied before the set is destroyed.
            if (Lower(strBase) == strWanted)
                strFound = strPath;
        }
        FcFontSetDestroy(pSet);
    }
    FcObjectSetDestroy(pObjects);
    FcPatternDestroy(pPattern);
    return strFound;
}

std::string ResolveFontName(const std::string& strFontFile)
{
    const std::size_t nDot = strFontFile.rfind('.');
    // Names without an extension, or with one other than ttf or TTF, come back unchanged, and so
    // does a font that is not installed or whose name cannot be read. The result is thus empty
    // only for an empty input.
    if (nDot == std::string::npos || nDot == 0 || nDot + 1 >= strFontFile.size())
        return strFontFile;
    const std::string_view strExt = std::string_view(strFontFile).substr(nDot + 1);
    if (strExt != "ttf" && strExt != "TTF")
        return strFontFile;
    // only the file's own name: a drawing names no folder to read from
    const std::size_t nSep = strFontFile.find_last_of("/\\");
    const std::string_view strBase = nSep == std::string::npos
                                         ? std::string_view(strFontFile)
                                         : std::string_view(strFontFile).substr(nSep + 1);
    const std::string strPath = FindInstalledFontFile(strBase);
    if (strPath.empty())
        return strFontFile;
    std::string strFamily = ReadTrueTypeFamilyNameFromFile(strPath);
    return strFamily.empty() ? strFontFile : strFamily;
}

std::string ReadTrueTypeFamilyName(std::string_view s)
{
    // Accepts files that start with version 1.0, so font collections and fonts with another
    // signature give an empty name. Each position below is checked before it is read, as offsets
    // and counts come from the file.
    if (!Fits(s, 0, 12) || Be16(s, 0) != 1 || Be16(s, 2) != 0)
        return {};
    const std::uint16_t nTables = Be16(s, 4);
    for (std::uint32_t t = 0; t < nTables; ++t)
    {
        const std::uint64_t at = 12 + 16ull * t;
        if (!Fits(s, at, 16))
            return {};
        std::string strTag(s.substr(at, 4));
        std::transform(strTag.begin(), strTag.end(), strTag.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (strTag != "name")
            continue;
        const std::uint64_t nTable = Be32(s, at + 8);
        if (!Fits(s, nTable, 6))
            return {};
        const std::uint16_t nCount = Be16(s, nTable + 2);
        const std::uint64_t nStrings = nTable + Be16(s, nTable + 4);
        for (std::uint32_t r = 0; r < nCount; ++r)
        {
            const std::uint64_t rec = nTable + 6 + 12ull * r;
            if (!Fits(s, rec, 12))
                return {};
            // Name number 1 is the font family; the other names of the table are passed over.
            if (Be16(s, rec + 6) != 1)
                continue;
            const std::uint64_t nLength = Be16(s, rec + 8);
            const std::uint64_t nOffset = nStrings + Be16(s, rec + 10);
            if (nLength == 0 || !Fits(s, nOffset, nLength))
                continue;
            std::string_view strName = s.substr(nOffset, nLength);
            // A Latin name in two-byte characters starts with a zero byte, such as 00 41 for A, so
            // it is cut to nothing here and the search goes on to a record in single bytes.
            strName = strName.substr(0, strName.find('\0'));
            if (!strName.empty())
                return std::string(strName);
        }
        return {};
    }
    return {};
}

std::string ReadTrueTypeFamilyNameFromFile(const std::string& strPath)
{
    // Only a regular file within the limit is read; a pipe or a device is refused unopened.
    std::string strBytes;
    if (!qpath::ReadWholeFile(strPath, strBytes, nullptr, MAX_FONT_FILE))
        return {};
    return ReadTrueTypeFamilyName(strBytes);
}

bool ComputeTextStretch(int nHJustify, double dBaseline, double dDistance, float& fScale1,
                        float& fScale2)
{
    if (nHJustify < 2 || nHJustify > 5 || dBaseline == 0.0)
        return false;
    // With a baseline of 10 and a distance of 15 the factor is 1.5; for justification 4 the
    // distance counts twice, giving 3. The second factor is left alone for 2 and 5. A distance of
    // 0 gives a factor of 0, which DrawDXFTexts takes as 1.
    const double r = (nHJustify == 4 ? 2.0 * dDistance : dDistance) / dBaseline;
    fScale1 = static_cast<float>(r);
    if (nHJustify == 3 || nHJustify == 4)
        fScale2 = static_cast<float>(r);
    return true;
}

void PrepareDXFTexts(CGLFontCache& fonts, CDXFDataEntry& data)
{
    ForEachTextList(
        data,
        [&](const CObList& list, bool bMulti)
        {
            for (CObject* p : list)
            {
                if (bMulti)
                {
                    const auto& text = *static_cast<CMTextEntry*>(p);
                    // The line sizes are thrown away; what stays is whatever the measuring leaves
                    // in the font cache. No colour function is needed, as nothing is drawn.
                    CMTextRun(fonts, text, StartState(fonts, data, text), nullptr).Layout();
                    continue;
                }
                auto& text = *static_cast<CTextEntry*>(p);
                const STextLayout layout = LayOutText(fonts, data, text);
                if (text.m_nHJustify < 2 || text.m_nHJustify > 5)
                    continue;
                // A factor already worked out is kept unless m_bCompiling is set, when it is
                // worked out again.
                if (data.m_bCompiling == 0 && text.m_fScale1 != 0.0f)
                    continue;
                const double f = TextHeightFactor(layout.m_Font.m_strFace);
                // the baseline's length in drawing units: a vertical text is turned a quarter
                // before it is scaled, so its baseline runs across the width factor. It is taken
                // in the text's own frame, not under a block reference's scale, so a text in a
                // block that several references show at different scales meets its alignment
                // points in every one of them.
                const double dAlong = text.m_bVertical != 0 ? 1.0 : WidthFactor(text);
                // For example, 4 em at width factor 0.8, height 2.5 and height factor 1.2 make 9.6
                // units; alignment points 12 apart then give a stretch of 1.25.
                const double w = layout.m_dWidth * dAlong * text.m_fHeight * f;
                const double d = std::hypot(text.m_fAlignX - text.m_fX, text.m_fAlignY - text.m_fY);
                ComputeTextStretch(text.m_nHJustify, w, d, text.m_fScale1, text.m_fScale2);
            }
        });
}

void DrawDXFTexts(CGLFontCache& fonts, const CDXFDataEntry& data, const CObList& texts,
                  const DXFTextColourFn& fnColour)
{
    for (const CObject* p : texts)
    {
        const auto& text = *static_cast<const CTextEntry*>(p);
        const STextLayout layout = LayOutText(fonts, data, text);
        const double h = text.m_fHeight, f = TextHeightFactor(layout.m_Font.m_strFace);
        glPushMatrix();
        // Saves the enable flags, among them the line stipple that an underline turns off. The
        // current colour is not among them, so the one set below stays in force afterwards.
        glPushAttrib(GL_ENABLE_BIT);
        glTranslated(text.m_fX, text.m_fZ, -text.m_fY);
        glRotated(text.m_fRotation, 0.0, 1.0, 0.0);
        // OpenGL applies the last call first, so the glyphs are stretched, turned upright or
        // vertical, laid into the plane, and only then scaled, rotated and moved. Here x runs
        // along the line and z along the height.
        glScaled(WidthFactor(text) * h * f, 1.0, h * f);
        glRotated(-90.0, 1.0, 0.0, 0.0);
        if (text.m_bVertical != 0)
            glRotated(-90.0, 0.0, 0.0, 1.0);
        // a factor never worked out (no font when it was measured) leaves the text unstretched
        const double s1 = text.m_fScale1 != 0.0f ? text.m_fScale1 : 1.0;
        const double s2 = text.m_fScale2 != 0.0f ? text.m_fScale2 : 1.0;
        if (text.m_nHJustify == 2 || text.m_nHJustify == 5)
            glScaled(s1, 1.0, 1.0);
        else if (text.m_nHJustify == 3 || text.m_nHJustify == 4)
            glScaled(s1, s2, 1.0); // the height with the length: an aligned text keeps its shape
        fnColour(text.m_nColour, text.m_nLayerIndex);
        glScaled(1.0, 1.0, 0.1); // the letters lie thin on the drawing plane
        DrawTextString(fonts, layout, text.m_nGenerationFlags, text.m_fOblique);
        glPopAttrib();
        glPopMatrix();
    }
}

void DrawDXFMTexts(CGLFontCache& fonts, const CDXFDataEntry& data, const CObList& mtexts,
                   bool bKeepZ, const DXFTextColourFn& fnColour)
{
    for (const CObject* p : mtexts)
    {
        const auto& text = *static_cast<const CMTextEntry*>(p);
        glPushMatrix();
        glPushAttrib(GL_ENABLE_BIT);
        glTranslated(text.m_fPoint[0], bKeepZ ? text.m_fPoint[2] : 0.0, -text.m_fPoint[1]);
        // This rotation is in radians, while that of a single-line text is in degrees. A direction
        // such as (0, 1) turns by a further 90 degrees; both turn about the same axis, so they add
        // up.
        if (text.m_fRotation != 0.0f)
            glRotated(text.m_fRotation * 180.0 / DXF_TEXTS_PI, 0.0, 1.0, 0.0);
        if (text.m_fDirection[0] != 0.0f || text.m_fDirection[1] != 0.0f)
            glRotated(std::atan2(text.m_fDirection[1], text.m_fDirection[0]) * 180.0 / DXF_TEXTS_PI,
                      0.0, 1.0, 0.0);
        // Sets the starting colour, as the run calls the function only where a code or a closing
        // brace changes it.
        fnColour(text.m_nColour, text.m_nLayerIndex);
        CMTextRun run(fonts, text, StartState(fonts, data, text), &fnColour);
        run.Layout();
        run.Draw();
        glPopAttrib();
        glPopMatrix();
    }
}
