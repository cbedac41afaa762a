#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

// Solid text in the 3-D scene: glyph outlines of the installed faces (found through fontconfig,
// read with FreeType) tessellated into filled polygons extruded 0.1 deep, one display list per
// glyph, in em units (the em square is 1.0). Each list ends with a translation by the glyph's
// advance, so calling the lists of a text one after another lays it out.
//
// Texts are UTF-8. The code points 0-255 of a font form its block of 256 lists (compiled at once
// on the first use of the font) followed by a scratch list; any other character is compiled on
// its own the first time it is measured and kept; such single glyphs are never slanted (an
// italic font takes them from its upright face). Once its glyphs exist a text is measured and
// drawn without allocating and without reading a font file.
//
// A font key names a face with a style word: the face name when the style is 0, else
// "face;style". Style bits: 0-7 pitch and family, 8-15 character set, 24 italic, 25 bold.
// A face name with a leading "@" is the face's vertical form: its wide East Asian characters are
// turned a quarter left, so that a text the caller turns a quarter right reads as a column.
//
// The operations that build or call lists need a current GL context. The cache deletes its lists
// when it is destroyed, in the context current then (the views' contexts share their lists).
struct FT_FaceRec_;

class CGLFontCache
{
public:
    // Character sets of the face table
    enum : int
    {
        CHARSET_ANSI = 0,
        CHARSET_DEFAULT = 1,
        CHARSET_SHIFTJIS = 128,
        CHARSET_GB2312 = 134,
    };
    enum : int
    {
        STYLE_ITALIC = 1 << 24,
        STYLE_BOLD = 1 << 25,
    };

    CGLFontCache();
    ~CGLFontCache();
    CGLFontCache(const CGLFontCache&) = delete;
    CGLFontCache& operator=(const CGLFontCache&) = delete;

    static std::string FontKey(std::string_view strFace, int nStyle);

    // Measures the advance of the text; both outs are 0 for an empty text or a font that cannot
    // be built.
    void MeasureText(const std::string& strFace, int nStyle, std::string_view strText,
                     float* pAdvanceX, float* pAdvanceY);
    // Measures and draws the text moved by the alignment: 0 centred on the origin, -1 left
    // and 1 right in a box of width dBoxWidth centred on the origin, any other value from the
    // origin.
    // In select mode the text is drawn as its box: its advance by the em square.
    void DrawText(const std::string& strFace, std::string_view strText, int nStyle,
                  float* pAdvanceX, float* pAdvanceY, double dBoxWidth, int nAlignment);
    // DrawText with style 0, every GL attribute saved and restored around it.
    void DrawTextInBox(const std::string& strFace, std::string_view strText, float* pAdvanceX,
                       float* pAdvanceY, double dBoxWidth, int nAlignment);
    // DrawText centred (box width 0, alignment 0), every GL attribute saved and restored.
    void DrawStyledText(const std::string& strFace, std::string_view strText, int nStyle,
                        float* pAdvanceX, float* pAdvanceY);

    // Refills the face table with the installed outline faces.
    void EnumerateFaces();
    bool GetFaceCharset(const std::string& strFace, unsigned char& nCharset) const;
    bool IsFaceKnown(const std::string& strFace) const;
    // Whether the face of the key (before its first ';' or ':') has the Shift-JIS set. Texts are
    // UTF-8, so half-width katakana lie outside the block and are always single glyphs: drawing
    // needs no such test, and only callers outside a run ask it (as GetFaceCharset).
    bool IsShiftJisFace(std::string_view strFontKey) const;

    // The first list of the font's block (building it when it is missing), or 0 when the
    // font cannot be built; a font that failed is tried again at its next use.
    unsigned BuildFontLists(const std::string& strFontKey, int nStyle);

private:
    struct SGlyph
    {
        unsigned m_nList = 0;
        float m_fAdvanceX = 0.0f;
        float m_fAdvanceY = 0.0f;
    };
    struct SFont; // the face opened for the key, its block of lists and single glyphs

    SFont* FindFont(const std::string& strFace, int nStyle);
    // Sums the advances of the text (building what is missing); the font, or null.
    SFont* Measure(const std::string& strFace, int nStyle, std::string_view strText, float& sx,
                   float& sy);
    const SGlyph* MeasureSingleGlyph(SFont& font, char32_t c);
    // The face single glyphs (outside the block) are made from: the font's, upright. With bMake
    // an upright face not open yet is opened (reporting a failure).
    FT_FaceRec_* SingleGlyphFace(SFont& font, bool bMake);
    void CallGlyph(SFont& font, char32_t c);

    std::map<std::string, std::unique_ptr<SFont>, std::less<>> m_Fonts;
    std::map<std::string, int, std::less<>> m_Faces; // face name -> character set
    std::string m_strKey;                            // reused to form font keys
    std::set<std::string, std::less<>> m_FailedKeys; // fonts whose failure was logged
    void* m_pLibrary = nullptr;                      // the FreeType library handle
    void* m_pTess = nullptr;                         // the GLU tessellator, made when needed
};
