#include "geometry/GLFontCache.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "platform/Messages.h"

#include <array>
#include <charconv>
#include <cmath>
#include <deque>
#include <iostream>
#include <vector>

#include "platform/Safeguards.h"

namespace
{
constexpr int kBlockSize = 256;            // code points 0-255
constexpr int kRangeSize = kBlockSize + 1; // and the scratch list
constexpr double kExtrusion = 0.1;
constexpr int kCurveSteps = 8; // straight pieces per curved piece of an outline

using Point = std::array<double, 3>;

// One UTF-8 character of the text at i; i moves past it. A byte that does not start a valid
// sequence stands for itself (0-255), so that no text stops the walk.
char32_t NextChar(std::string_view str, std::size_t& i)
{
    const auto b0 = static_cast<unsigned char>(str[i]);
    int nMore = 0;
    char32_t c = b0;
    char32_t nMin = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF)
        nMore = 1, c = b0 & 0x1F, nMin = 0x80;
    else if (b0 >= 0xE0 && b0 <= 0xEF)
        nMore = 2, c = b0 & 0x0F, nMin = 0x800;
    else if (b0 >= 0xF0 && b0 <= 0xF4)
        nMore = 3, c = b0 & 0x07, nMin = 0x10000;
    if (nMore > 0 && i + nMore < str.size())
    {
        for (int k = 1; k <= nMore; ++k)
        {
            const auto b = static_cast<unsigned char>(str[i + k]);
            if ((b & 0xC0) != 0x80)
            {
                ++i;
                return b0;
            }
            c = (c << 6) | (b & 0x3F);
        }
        if (c >= nMin && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF))
        {
            i += nMore + 1;
            return c;
        }
    }
    ++i;
    return b0;
}

// The outline of one glyph as closed contours of points in em units, z = 0.
struct SOutline
{
    std::vector<std::vector<Point>> contours;
    double dScale = 1.0; // em units per font unit
    Point last{};
};

void AddPoint(SOutline& o, const FT_Vector* p)
{
    o.last = {p->x * o.dScale, p->y * o.dScale, 0.0};
    o.contours.back().push_back(o.last);
}

int OutlineMoveTo(const FT_Vector* to, void* user)
{
    auto& o = *static_cast<SOutline*>(user);
    o.contours.emplace_back();
    AddPoint(o, to);
    return 0;
}

int OutlineLineTo(const FT_Vector* to, void* user)
{
    AddPoint(*static_cast<SOutline*>(user), to);
    return 0;
}

int OutlineConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto& o = *static_cast<SOutline*>(user);
    const Point p0 = o.last;
    const double cx = control->x * o.dScale, cy = control->y * o.dScale;
    const double x1 = to->x * o.dScale, y1 = to->y * o.dScale;
    for (int k = 1; k <= kCurveSteps; ++k)
    {
        const double t = static_cast<double>(k) / kCurveSteps, u = 1.0 - t;
        o.contours.back().push_back({u * u * p0[0] + 2 * u * t * cx + t * t * x1,
                                     u * u * p0[1] + 2 * u * t * cy + t * t * y1, 0.0});
    }
    o.last = o.contours.back().back();
    return 0;
}

int OutlineCubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto& o = *static_cast<SOutline*>(user);
    const Point p0 = o.last;
    const double ax = c1->x * o.dScale, ay = c1->y * o.dScale;
    const double bx = c2->x * o.dScale, by = c2->y * o.dScale;
    const double x1 = to->x * o.dScale, y1 = to->y * o.dScale;
    for (int k = 1; k <= kCurveSteps; ++k)
    {
        const double t = static_cast<double>(k) / kCurveSteps, u = 1.0 - t;
        const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
        o.contours.back().push_back({w0 * p0[0] + w1 * ax + w2 * bx + w3 * x1,
                                     w0 * p0[1] + w1 * ay + w2 * by + w3 * y1, 0.0});
    }
    o.last = o.contours.back().back();
    return 0;
}

// A glyph being compiled: the vertices the tessellator makes where contours cross (they live
// until the glyph is compiled) and the kind of the last primitive begun.
struct STessGlyph
{
    std::deque<Point> extra;
    GLenum eLastMode = GL_POINTS;
    bool bBegun = false;
};

// GL's select and feedback modes (the views' picking) fault on a list in which fans share one
// run of primitives with primitives of another kind: a pass-through token, which draws
// nothing, ends the run when the kind changes.
void KeepRunApart(STessGlyph& glyph, GLenum eMode)
{
    if (glyph.bBegun && glyph.eLastMode != eMode)
        glPassThrough(0.0f);
    glyph.eLastMode = eMode;
    glyph.bBegun = true;
}

void GLAPIENTRY TessCombine(const GLdouble coords[3], void* /*data*/[4], const GLfloat /*w*/[4],
                            void** ppOut, void* pPolygon)
{
    auto& extra = static_cast<STessGlyph*>(pPolygon)->extra;
    extra.push_back({coords[0], coords[1], coords[2]});
    *ppOut = extra.back().data();
}

void GLAPIENTRY TessVertex(void* pVertex)
{
    glVertex3dv(static_cast<const GLdouble*>(pVertex));
}

void GLAPIENTRY TessBegin(GLenum nMode, void* pPolygon)
{
    KeepRunApart(*static_cast<STessGlyph*>(pPolygon), nMode);
    glBegin(nMode);
}

void GLAPIENTRY TessEnd()
{
    glEnd();
}

// Fills the contours as one face at height z, facing +z (nFacing 1) or -z (-1).
void TessellateFace(GLUtesselator* pTess, std::vector<std::vector<Point>>& contours, double z,
                    int nFacing, STessGlyph& glyph)
{
    for (auto& contour : contours)
        for (Point& p : contour)
            p[2] = z;
    gluTessNormal(pTess, 0.0, 0.0, nFacing);
    glNormal3d(0.0, 0.0, nFacing);
    gluTessBeginPolygon(pTess, &glyph);
    for (auto& contour : contours)
    {
        gluTessBeginContour(pTess);
        for (Point& p : contour)
            gluTessVertex(pTess, p.data(), p.data());
        gluTessEndContour(pTess);
    }
    gluTessEndPolygon(pTess);
}

// The walls between the two faces; the normal of each wall points away from the filled side.
void DrawWalls(const std::vector<std::vector<Point>>& contours, double dSide)
{
    glBegin(GL_QUADS);
    for (const auto& contour : contours)
        for (std::size_t k = 0; k < contour.size(); ++k)
        {
            const Point& a = contour[k];
            const Point& b = contour[(k + 1) % contour.size()];
            const double dx = b[0] - a[0], dy = b[1] - a[1];
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d == 0.0)
                continue;
            glNormal3d(-dy / d * dSide, dx / d * dSide, 0.0);
            glVertex3d(a[0], a[1], 0.0);
            glVertex3d(a[0], a[1], -kExtrusion);
            glVertex3d(b[0], b[1], -kExtrusion);
            glVertex3d(b[0], b[1], 0.0);
        }
    glEnd();
}

// The file (and face index) fontconfig gives for the face with the weight and slant; a face the
// system lacks is replaced by one that writes the texts of its character set. Empty when none.
std::string MatchFontFile(const std::string& strFace, int nCharset, bool bBold, bool bItalic,
                          int& nIndex)
{
    FcPattern* pPattern = FcPatternCreate();
    FcPatternAddString(pPattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(strFace.c_str()));
    FcPatternAddBool(pPattern, FC_OUTLINE, FcTrue);
    FcPatternAddInteger(pPattern, FC_WEIGHT, bBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pPattern, FC_SLANT, bItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (nCharset == CGLFontCache::CHARSET_SHIFTJIS)
        FcPatternAddString(pPattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    else if (nCharset == CGLFontCache::CHARSET_GB2312)
        FcPatternAddString(pPattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcConfigSubstitute(nullptr, pPattern, FcMatchPattern);
    FcDefaultSubstitute(pPattern);
    FcResult result = FcResultNoMatch;
    std::string strFile;
    nIndex = 0;
    if (FcPattern* pMatch = FcFontMatch(nullptr, pPattern, &result))
    {
        FcChar8* pFile = nullptr;
        if (FcPatternGetString(pMatch, FC_FILE, 0, &pFile) == FcResultMatch)
            strFile = reinterpret_cast<const char*>(pFile);
        if (FcPatternGetInteger(pMatch, FC_INDEX, 0, &nIndex) != FcResultMatch)
            nIndex = 0;
        FcPatternDestroy(pMatch);
    }
    FcPatternDestroy(pPattern);
    return strFile;
}

// The face of the font's file for a code point the font itself lacks, through fontconfig.
std::string FindFallbackFile(const std::string& strFamily, char32_t c, int& nIndex)
{
    std::string strFile;
    FcPattern* pPattern = FcPatternCreate();
    FcCharSet* pSet = FcCharSetCreate();
    FcCharSetAddChar(pSet, c);
    FcPatternAddString(pPattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(strFamily.c_str()));
    FcPatternAddCharSet(pPattern, FC_CHARSET, pSet);
    FcPatternAddBool(pPattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(nullptr, pPattern, FcMatchPattern);
    FcDefaultSubstitute(pPattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* pMatch = FcFontMatch(nullptr, pPattern, &result))
    {
        FcChar8* pFile = nullptr;
        FcCharSet* pHas = nullptr;
        if (FcPatternGetString(pMatch, FC_FILE, 0, &pFile) == FcResultMatch &&
            FcPatternGetCharSet(pMatch, FC_CHARSET, 0, &pHas) == FcResultMatch &&
            FcCharSetHasChar(pHas, c))
        {
            strFile = reinterpret_cast<const char*>(pFile);
            if (FcPatternGetInteger(pMatch, FC_INDEX, 0, &nIndex) != FcResultMatch)
                nIndex = 0;
        }
        FcPatternDestroy(pMatch);
    }
    FcCharSetDestroy(pSet);
    FcPatternDestroy(pPattern);
    return strFile;
}
} // namespace

// The face opened for a font key, its block of lists and its single glyphs.
struct CGLFontCache::SFont
{
    std::string m_strFamily;
    std::string m_strKey;     // the font key
    bool m_bVertical = false; // wide characters stand upright in a column
    FT_Face m_pFace = nullptr;
    FT_Face m_pFallback = nullptr; // a face for characters the font lacks, opened when needed
    std::string m_strFallbackFile;
    // Single glyphs are never slanted: an italic font opens its upright face for them.
    FT_Face m_pUpright = nullptr;
    int m_nCharset = 0;
    bool m_bBold = false;
    bool m_bItalic = false;
    unsigned m_nBase = 0;
    std::array<SGlyph, kBlockSize> m_Block{};
    std::unordered_map<char32_t, SGlyph> m_Glyphs;

    ~SFont()
    {
        if (m_pFallback != nullptr)
            FT_Done_Face(m_pFallback);
        if (m_pUpright != nullptr)
            FT_Done_Face(m_pUpright);
        if (m_pFace != nullptr)
            FT_Done_Face(m_pFace);
    }
};

namespace
{
// Whether a vertical face stands the character upright in a column: the wide characters of
// East Asian scripts and the full-width forms. Latin letters and digits lie on their side, as a
// vertical line written with them does.
bool IsUprightInColumn(char32_t c)
{
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Compiles the glyph of c from the face into the list; the advances are those of the glyph in
// em units, 0 when the face has no outline for it (the list then only keeps its place). With
// bTurn the outline is turned a quarter left about the middle of its em box: a vertical face's
// texts are turned a quarter right as a whole, and these glyphs then stand upright again.
void CompileGlyph(FT_Face pFace, GLUtesselator* pTess, char32_t c, unsigned nList, float& fAdvanceX,
                  float& fAdvanceY, bool bTurn = false)
{
    fAdvanceX = fAdvanceY = 0.0f;
    SOutline outline;
    const FT_UInt nGlyph = pFace != nullptr ? FT_Get_Char_Index(pFace, c) : 0;
    bool bOutline = false;
    if (nGlyph != 0 && FT_Load_Glyph(pFace, nGlyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0)
    {
        outline.dScale = 1.0 / (pFace->units_per_EM != 0 ? pFace->units_per_EM : 1000);
        fAdvanceX = static_cast<float>(pFace->glyph->advance.x * outline.dScale);
        if (pFace->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
        {
            static const FT_Outline_Funcs funcs = {
                &OutlineMoveTo, &OutlineLineTo, &OutlineConicTo, &OutlineCubicTo, 0, 0};
            bOutline = FT_Outline_Decompose(&pFace->glyph->outline, &funcs, &outline) == 0;
        }
    }
    // A closing point equal to the first would make a wall of length 0 and a doubled vertex.
    for (auto& contour : outline.contours)
        if (contour.size() > 1 && contour.front() == contour.back())
            contour.pop_back();
    std::erase_if(outline.contours, [](const auto& contour) { return contour.size() < 3; });
    if (bTurn && bOutline)
    {
        const double cx = fAdvanceX / 2.0;
        const double cy = (pFace->ascender + pFace->descender) * outline.dScale / 2.0;
        for (auto& contour : outline.contours)
            for (Point& p : contour)
                p = {cx - (p[1] - cy), cy + (p[0] - cx), p[2]};
    }
    const double dSide =
        bOutline && FT_Outline_Get_Orientation(&pFace->glyph->outline) == FT_ORIENTATION_TRUETYPE
            ? 1.0
            : -1.0;

    glNewList(nList, GL_COMPILE);
    if (bOutline && !outline.contours.empty())
    {
        STessGlyph glyph;
        TessellateFace(pTess, outline.contours, 0.0, 1, glyph);
        TessellateFace(pTess, outline.contours, -kExtrusion, -1, glyph);
        KeepRunApart(glyph, GL_QUADS);
        DrawWalls(outline.contours, dSide);
    }
    glTranslatef(fAdvanceX, fAdvanceY, 0.0f);
    glEndList();
}
} // namespace

CGLFontCache::CGLFontCache() = default;

CGLFontCache::~CGLFontCache()
{
    // The lists are freed in whatever context is current: the views' contexts all share one
    // set of lists, which outlives a closed model's views. With no context current nothing is
    // a list, and nothing is freed.
    for (const auto& [strKey, pFont] : m_Fonts)
    {
        if (glIsList(pFont->m_nBase))
            glDeleteLists(pFont->m_nBase, kRangeSize);
        for (const auto& [c, glyph] : pFont->m_Glyphs)
            if (glIsList(glyph.m_nList))
                glDeleteLists(glyph.m_nList, 1);
    }
    m_Fonts.clear(); // closes the faces before the library
    if (m_pTess != nullptr)
        gluDeleteTess(static_cast<GLUtesselator*>(m_pTess));
    if (m_pLibrary != nullptr)
        FT_Done_FreeType(static_cast<FT_Library>(m_pLibrary));
}

std::string CGLFontCache::FontKey(std::string_view strFace, int nStyle)
{
    std::string strKey(strFace);
    if (nStyle != 0)
        strKey += ';' + std::to_string(nStyle);
    return strKey;
}

// ---- Face table ----

void CGLFontCache::EnumerateFaces()
{
    m_Faces.clear();
    FcPattern* pPattern = FcPatternCreate();
    FcPatternAddBool(pPattern, FC_OUTLINE, FcTrue);
    FcObjectSet* pObjects = FcObjectSetBuild(FC_FAMILY, FC_LANG, nullptr);
    FcFontSet* pSet = FcFontList(nullptr, pPattern, pObjects);
    if (pSet != nullptr)
    {
        for (int i = 0; i < pSet->nfont; ++i)
        {
            FcLangSet* pLangs = nullptr;
            int nCharset = CHARSET_DEFAULT;
            if (FcPatternGetLangSet(pSet->fonts[i], FC_LANG, 0, &pLangs) == FcResultMatch)
            {
                if (FcLangSetHasLang(pLangs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual)
                    nCharset = CHARSET_SHIFTJIS;
                else if (FcLangSetHasLang(pLangs, reinterpret_cast<const FcChar8*>("en")) ==
                         FcLangEqual)
                    nCharset = CHARSET_ANSI;
            }
            FcChar8* pFamily = nullptr;
            for (int n = 0;
                 FcPatternGetString(pSet->fonts[i], FC_FAMILY, n, &pFamily) == FcResultMatch; ++n)
            {
                // A face listed for several sets keeps the first of 128, 0, 1.
                auto [it, bNew] = m_Faces.emplace(reinterpret_cast<const char*>(pFamily), nCharset);
                if (!bNew && nCharset == CHARSET_SHIFTJIS)
                    it->second = nCharset;
                else if (!bNew && nCharset == CHARSET_ANSI && it->second == CHARSET_DEFAULT)
                    it->second = nCharset;
            }
        }
        FcFontSetDestroy(pSet);
    }
    FcObjectSetDestroy(pObjects);
    FcPatternDestroy(pPattern);
}

bool CGLFontCache::GetFaceCharset(const std::string& strFace, unsigned char& nCharset) const
{
    const auto it = m_Faces.find(strFace);
    if (it == m_Faces.end())
        return false;
    nCharset = static_cast<unsigned char>(it->second);
    return true;
}

bool CGLFontCache::IsFaceKnown(const std::string& strFace) const
{
    return m_Faces.find(strFace) != m_Faces.end();
}

bool CGLFontCache::IsShiftJisFace(std::string_view strFontKey) const
{
    const std::string_view strFace = strFontKey.substr(0, strFontKey.find_first_of(";:"));
    const auto it = m_Faces.find(strFace);
    return it != m_Faces.end() && it->second == CHARSET_SHIFTJIS;
}

// ---- Fonts ----

unsigned CGLFontCache::BuildFontLists(const std::string& strFontKey, int nStyle)
{
    if (const auto it = m_Fonts.find(strFontKey); it != m_Fonts.end())
        return it->second->m_nBase;
    // FreeType starts with the first font: a document that is never drawn does not need it.
    if (m_pLibrary == nullptr)
    {
        FT_Library pLibrary = nullptr;
        if (FT_Init_FreeType(&pLibrary) != 0)
            return 0;
        m_pLibrary = pLibrary;
    }
    const unsigned nBase = glGenLists(kRangeSize);
    if (nBase == 0)
        return 0;

    // The description: the face's set from the table (GB2312 for a face the system lacks), then
    // the style word.
    // A face named with a leading "@" is the vertical form of the face after it.
    std::string strFace = strFontKey.substr(0, strFontKey.find(';'));
    const bool bVertical = strFace.size() > 1 && strFace.front() == '@';
    if (bVertical)
        strFace.erase(0, 1);
    int nCharset = CHARSET_GB2312;
    if (const auto it = m_Faces.find(strFace); it != m_Faces.end())
        nCharset = it->second;
    if (((nStyle >> 8) & 0xFF) != 0)
        nCharset = (nStyle >> 8) & 0xFF;

    // Pitch and family (bits 0-7) only steer the choice of a face the system lacks, and every
    // caller that sets them passes a face the table knows, so they are not matched on.
    int nIndex = 0;
    const std::string strFile = MatchFontFile(strFace, nCharset, (nStyle & STYLE_BOLD) != 0,
                                              (nStyle & STYLE_ITALIC) != 0, nIndex);

    auto pFont = std::make_unique<SFont>();
    pFont->m_strFamily = strFace;
    pFont->m_strKey = strFontKey;
    pFont->m_bVertical = bVertical;
    pFont->m_nCharset = nCharset;
    pFont->m_bBold = (nStyle & STYLE_BOLD) != 0;
    pFont->m_bItalic = (nStyle & STYLE_ITALIC) != 0;
    if (strFile.empty() || FT_New_Face(static_cast<FT_Library>(m_pLibrary), strFile.c_str(), nIndex,
                                       &pFont->m_pFace) != 0)
    {
        pFont->m_pFace = nullptr;
        glDeleteLists(nBase, kRangeSize);
        // Said once per key; the font is tried again at each use, quietly.
        if (m_FailedKeys.insert(strFontKey).second)
            std::cerr << "qoremu: no outline font for the face \"" << strFace << "\"\n";
        return 0;
    }

    if (m_pTess == nullptr)
    {
        GLUtesselator* pTess = gluNewTess();
        gluTessCallback(pTess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&TessBegin));
        gluTessCallback(pTess, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(&TessVertex));
        gluTessCallback(pTess, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(&TessEnd));
        gluTessCallback(pTess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&TessCombine));
        gluTessProperty(pTess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
        m_pTess = pTess;
    }
    pFont->m_nBase = nBase;
    for (int c = 0; c < kBlockSize; ++c)
    {
        SGlyph& glyph = pFont->m_Block[c];
        glyph.m_nList = nBase + c;
        CompileGlyph(pFont->m_pFace, static_cast<GLUtesselator*>(m_pTess), static_cast<char32_t>(c),
                     glyph.m_nList, glyph.m_fAdvanceX, glyph.m_fAdvanceY);
    }
    m_Fonts.emplace(strFontKey, std::move(pFont));
    return nBase;
}

CGLFontCache::SFont* CGLFontCache::FindFont(const std::string& strFace, int nStyle)
{
    // The key is formed in a kept buffer: measuring a known font allocates nothing.
    m_strKey.assign(strFace);
    if (nStyle != 0)
    {
        char acDigits[16];
        const auto result = std::to_chars(acDigits, acDigits + sizeof acDigits, nStyle);
        m_strKey += ';';
        m_strKey.append(acDigits, result.ptr);
    }
    auto it = m_Fonts.find(m_strKey);
    if (it == m_Fonts.end())
    {
        const std::string strKey = m_strKey;
        if (BuildFontLists(strKey, nStyle) == 0)
            return nullptr;
        it = m_Fonts.find(strKey);
    }
    return it->second.get();
}

FT_FaceRec_* CGLFontCache::SingleGlyphFace(SFont& font, bool bMake)
{
    if (!font.m_bItalic)
        return font.m_pFace;
    if (bMake && font.m_pUpright == nullptr)
    {
        // Tried again for every new glyph, and the user told each time it fails; the glyph is
        // then made from the font's own face, and kept.
        int nIndex = 0;
        const std::string strFile =
            MatchFontFile(font.m_strFamily, font.m_nCharset, font.m_bBold, false, nIndex);
        if (strFile.empty() || FT_New_Face(static_cast<FT_Library>(m_pLibrary), strFile.c_str(),
                                           nIndex, &font.m_pUpright) != 0)
        {
            font.m_pUpright = nullptr;
            ShowMessageBox("フォント生成エラー" + font.m_strKey, MB_OK);
        }
    }
    return font.m_pUpright != nullptr ? font.m_pUpright : font.m_pFace;
}

const CGLFontCache::SGlyph* CGLFontCache::MeasureSingleGlyph(SFont& font, char32_t c)
{
    if (const auto it = font.m_Glyphs.find(c); it != font.m_Glyphs.end())
        return &it->second;
    SGlyph glyph;
    glyph.m_nList = glGenLists(1);
    if (glyph.m_nList == 0)
        return nullptr;
    FT_Face pFace = SingleGlyphFace(font, true);
    if (FT_Get_Char_Index(pFace, c) == 0)
    {
        // The character comes from another installed face that has it; the font's own
        // description is not changed by that.
        int nIndex = 0;
        const std::string strFile = FindFallbackFile(font.m_strFamily, c, nIndex);
        if (!strFile.empty() && strFile != font.m_strFallbackFile)
        {
            FT_Face pOther = nullptr;
            if (FT_New_Face(static_cast<FT_Library>(m_pLibrary), strFile.c_str(), nIndex,
                            &pOther) == 0)
            {
                if (font.m_pFallback != nullptr)
                    FT_Done_Face(font.m_pFallback);
                font.m_pFallback = pOther;
                font.m_strFallbackFile = strFile;
            }
        }
        if (!strFile.empty() && strFile == font.m_strFallbackFile)
            pFace = font.m_pFallback;
    }
    CompileGlyph(pFace, static_cast<GLUtesselator*>(m_pTess), c, glyph.m_nList, glyph.m_fAdvanceX,
                 glyph.m_fAdvanceY, font.m_bVertical && IsUprightInColumn(c));
    return &font.m_Glyphs.emplace(c, glyph).first->second;
}

void CGLFontCache::CallGlyph(SFont& font, char32_t c)
{
    if (c < kBlockSize)
    {
        glCallList(font.m_nBase + c);
        return;
    }
    if (const auto it = font.m_Glyphs.find(c); it != font.m_Glyphs.end())
    {
        glCallList(it->second.m_nList);
        return;
    }
    // Not measured before (measuring makes every glyph of a text): compiled into the scratch list.
    const unsigned nScratch = font.m_nBase + kBlockSize;
    float fAdvanceX = 0.0f, fAdvanceY = 0.0f;
    CompileGlyph(SingleGlyphFace(font, false), static_cast<GLUtesselator*>(m_pTess), c, nScratch,
                 fAdvanceX, fAdvanceY);
    glCallList(nScratch);
}

// ---- Measuring and drawing ----

CGLFontCache::SFont* CGLFontCache::Measure(const std::string& strFace, int nStyle,
                                           std::string_view strText, float& sx, float& sy)
{
    sx = sy = 0.0f;
    // The font is built at its first use, an empty text included.
    SFont* pFont = FindFont(strFace, nStyle);
    if (pFont != nullptr)
        for (std::size_t i = 0; i < strText.size();)
        {
            const char32_t c = NextChar(strText, i);
            const SGlyph* pGlyph =
                c < kBlockSize ? &pFont->m_Block[c] : MeasureSingleGlyph(*pFont, c);
            if (pGlyph != nullptr)
            {
                sx += pGlyph->m_fAdvanceX;
                sy += pGlyph->m_fAdvanceY;
            }
        }
    return pFont;
}

void CGLFontCache::MeasureText(const std::string& strFace, int nStyle, std::string_view strText,
                               float* pAdvanceX, float* pAdvanceY)
{
    float sx = 0.0f, sy = 0.0f;
    Measure(strFace, nStyle, strText, sx, sy);
    if (pAdvanceX != nullptr)
        *pAdvanceX = sx;
    if (pAdvanceY != nullptr)
        *pAdvanceY = sy;
}

void CGLFontCache::DrawText(const std::string& strFace, std::string_view strText, int nStyle,
                            float* pAdvanceX, float* pAdvanceY, double dBoxWidth, int nAlignment)
{
    float w = 0.0f, h = 0.0f;
    // A font that cannot be built draws nothing.
    SFont* pFont = Measure(strFace, nStyle, strText, w, h);
    if (pAdvanceX != nullptr)
        *pAdvanceX = w;
    if (pAdvanceY != nullptr)
        *pAdvanceY = h;
    glPushMatrix();
    switch (nAlignment)
    {
    case 0:
        glTranslated(-w / 2.0, -h / 2.0, 0.0);
        break;
    case -1:
        glTranslated(-dBoxWidth / 2.0, -h / 2.0, 0.0);
        break;
    case 1:
        glTranslated(dBoxWidth / 2.0 - w, -h / 2.0, 0.0);
        break;
    default:
        break;
    }
    GLint nRenderMode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &nRenderMode);
    if (pFont != nullptr && nRenderMode == GL_SELECT)
    {
        // The software GL faults when it replays large display lists in select mode; a pick
        // needs only where the text is, so the text stands as its em box there.
        if (w > 0.0f)
            glRectf(0.0f, 0.0f, w, 1.0f);
    }
    else if (pFont != nullptr)
        for (std::size_t i = 0; i < strText.size();)
            CallGlyph(*pFont, NextChar(strText, i));
    glPopMatrix();
}

void CGLFontCache::DrawTextInBox(const std::string& strFace, std::string_view strText,
                                 float* pAdvanceX, float* pAdvanceY, double dBoxWidth,
                                 int nAlignment)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    DrawText(strFace, strText, 0, pAdvanceX, pAdvanceY, dBoxWidth, nAlignment);
    glPopAttrib();
}

void CGLFontCache::DrawStyledText(const std::string& strFace, std::string_view strText, int nStyle,
                                  float* pAdvanceX, float* pAdvanceY)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    DrawText(strFace, strText, nStyle, pAdvanceX, pAdvanceY, 0.0, 0);
    glPopAttrib();
}
