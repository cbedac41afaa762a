#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CDXFDataEntry;
class CGLFontCache;
class CMTextEntry;
class CObList;
class CTextEntry;

// Texts, attributes and multi-line texts of a drawing, drawn as solid outline text lying in the
// drawing plane. Texts are UTF-8 in memory; a "double-byte" character is one that code page 932
// writes in two bytes.

// The face and the font key (the style's group 1071 value, the cache's style word) of a text.
struct SDXFTextFont
{
    std::string m_strFace;
    int m_nKey = 0;
};

// The style's font (its big font for a text with a double-byte character, when it has one);
// a face the cache does not know becomes "MS UI Gothic".
SDXFTextFont ChooseTextFont(const CGLFontCache& fonts, const CDXFDataEntry& data, int nStyleIndex,
                            std::string_view strText);
// The displayed string of a single-line text: %%d, %%c and %%p become " °", " φ" and " ±", %%%
// one "%"; each %%u (%%o) appends the displayed length so far to the underline (overline) list.
std::string ExpandTextCodes(std::string_view strText, std::vector<int>& aUnderline,
                            std::vector<int>& aOverline);
// The height factor of a font: 1.35 for the drawing program's own stroke fonts, 1.2 otherwise.
double TextHeightFactor(std::string_view strFace);
// Whether code page 932 writes the text with a two-byte character in it.
bool HoldsDoubleByteCharacter(std::string_view strUtf8);

// A style's font file name to a face name: a name ending in ".ttf" or ".TTF" is looked up by
// its base name alone (either separator; never a path from the drawing) among the installed
// font files, and answers the family name stored in that file; any other name, or one whose
// file is not found or holds no family name, stays as it is.
std::string ResolveFontName(const std::string& strFontFile);
// The installed font file whose base name equals the given one without regard to case, or
// empty. Names with a separator or ".." find nothing.
std::string FindInstalledFontFile(std::string_view strBaseName);
// The first non-empty family name (name id 1, single-byte encoded) of a TrueType font's bytes,
// or empty for anything else; every offset and length is checked.
std::string ReadTrueTypeFamilyName(std::string_view strBytes);
std::string ReadTrueTypeFamilyNameFromFile(const std::string& strPath);

// The stretch of a fitted or aligned text (justification 2 to 5) whose baseline is dBaseline
// long and whose alignment points are dDistance apart: the factors along the baseline and the
// height. False (factors unchanged) for other justifications or a zero baseline.
bool ComputeTextStretch(int nHJustify, double dBaseline, double dDistance, float& fScale1,
                        float& fScale2);

// Sets a record's colour (colour number, layer index) the way the drawing sets every colour.
using DXFTextColourFn = std::function<void(int nColour, int nLayer)>;

// Builds the glyphs the drawing's texts need (outside any list being compiled) and works out
// the stretch factors of fitted and aligned texts that have none yet, or all of them while the
// entry is measuring (m_bCompiling). Needs a current GL context.
void PrepareDXFTexts(CGLFontCache& fonts, CDXFDataEntry& data);
// Draws single-line texts or attributes (a list of CTextEntry) into the list being compiled.
// bKeepZ: z of the insertion point is kept (always for texts).
void DrawDXFTexts(CGLFontCache& fonts, const CDXFDataEntry& data, const CObList& texts,
                  const DXFTextColourFn& fnColour);
// Draws multi-line texts (a list of CMTextEntry); z is kept with bKeepZ (on an element).
void DrawDXFMTexts(CGLFontCache& fonts, const CDXFDataEntry& data, const CObList& mtexts,
                   bool bKeepZ, const DXFTextColourFn& fnColour);
