/*
 * Checks how drawing text is made ready to show: control codes become characters and line marks,
 * font names give height factors or installed faces, and fitted texts get stretch factors. Most
 * tests run a table of inputs against expected results and print the failing input. The font
 * reader is fed small files built in memory, so it needs nothing installed, while the font lookup
 * test reads the fonts of the machine it runs on.
 */
#include "dxf/DXFTexts.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A TrueType file's bytes: the offset table, one table record and a naming table whose name
// records each give (name id, text).
std::string TrueTypeBytes(const std::vector<std::pair<int, std::string>>& aNames,
                          const char* pszTag = "name", int nMajor = 1)
{
    std::string s;
    auto U16 = [&](unsigned n)
    {
        // TrueType numbers are stored high byte first, whatever the machine's own order.
        s += static_cast<char>((n >> 8) & 0xFF);
        s += static_cast<char>(n & 0xFF);
    };
    auto U32 = [&](std::uint32_t n)
    {
        U16(n >> 16);
        U16(n & 0xFFFF);
    };
    U16(static_cast<unsigned>(nMajor));
    U16(0);
    U16(1); // one table
    U16(0);
    U16(0);
    U16(0);
    // The tag must be exactly four characters, or the fixed offset 28 (12 for the offset table, 16
    // for the record) would miss the naming table.
    s += pszTag;
    U32(0);
    U32(28); // the naming table follows the one record
    // The table length stays zero, yet the good files below must still give their names, so the
    // reader can't rely on this field.
    U32(0);
    const std::size_t nRecords = aNames.size();
    U16(0);
    U16(static_cast<unsigned>(nRecords));
    // Where the texts start, counted from the naming table: a 6-byte header and 12 bytes a record,
    // so 30 for two records.
    U16(static_cast<unsigned>(6 + 12 * nRecords));
    std::string strStorage;
    for (const auto& [nId, strText] : aNames)
    {
        U16(3);
        U16(1);
        U16(0x409);
        U16(static_cast<unsigned>(nId));
        U16(static_cast<unsigned>(strText.size()));
        // Taken before the text is appended, so it is the offset of this text's first byte within
        // the storage.
        U16(static_cast<unsigned>(strStorage.size()));
        strStorage += strText;
    }
    return s + strStorage;
}
} // namespace

TEST(DXFTexts, ControlCodesOfASingleLineText)
{
    struct SCase
    {
        const char* pszText;
        const char* pszShown;
        // Positions in the shown text, codes removed, where the line is switched on or off in
        // turn. In "xabcd", 1, 3 and 4 mean on at a, off at c and on again at d, with no closing
        // mark.
        std::vector<int> aUnder, aOver;
    };
    // Literals are split after some hex escapes because an escape swallows every hex digit that
    // follows: "\x86" directly before "20" would be read as one number.
    const SCase aCases[] = {
        {"90%%d", "90 \xC2\xB0", {}, {}},
        {"%%C20 %%p0.1",
         " \xCF\x86"
         "20  \xC2\xB1"
         "0.1",
         {},
         {}},
        {"%%%", "%", {}, {}},
        {"50%", "50%", {}, {}},
        {"a%b%%", "a%b%%", {}, {}},
        {"%%uabc%%udef", "abcdef", {0, 3}, {}},
        {"x%%uab%%uc%%ud", "xabcd", {1, 3, 4}, {}},
        {"%%Otop", "top", {}, {0}},
    };
    for (const SCase& c : aCases)
    {
        std::vector<int> aUnder, aOver;
        EXPECT_EQ(ExpandTextCodes(c.pszText, aUnder, aOver), c.pszShown) << c.pszText;
        EXPECT_EQ(aUnder, c.aUnder) << c.pszText;
        EXPECT_EQ(aOver, c.aOver) << c.pszText;
    }
}

// Font names match only in all lower or all upper case, so "Txt" gets the ordinary factor. The
// double-byte answer doesn't follow the UTF-8 length: a three-byte katakana says no, the two-byte
// degree sign yes.
TEST(DXFTexts, HeightFactorsAndDoubleByteCharacters)
{
    for (const char* psz : {"txt", "TXT", "monotxt", "MONOTXT", "bigfont", "BIGFONT", "extfont"})
        EXPECT_DOUBLE_EQ(TextHeightFactor(psz), 1.35) << psz;
    for (const char* psz : {"Txt", "MS UI Gothic", "", "txt.shx"})
        EXPECT_DOUBLE_EQ(TextHeightFactor(psz), 1.2) << psz;

    EXPECT_FALSE(HoldsDoubleByteCharacter("ABC 123"));
    EXPECT_FALSE(HoldsDoubleByteCharacter("\xEF\xBD\xB1")) << "half-width katakana: one byte";
    EXPECT_TRUE(HoldsDoubleByteCharacter("A\xE3\x81\x82")) << "hiragana";
    EXPECT_TRUE(HoldsDoubleByteCharacter("\xC2\xB0")) << "the degree sign";
}

TEST(DXFTexts, StretchOfFittedAndAlignedTexts)
{
    struct SCase
    {
        int j;
        double w, d;
        bool bDone;
        float f1, f2;
    };
    // The base factor is d / w, here 200 / 160 = 1.25. Case 3 gives it to both factors, and case 4
    // gives both twice that. A zero width is refused, as it can't be divided by.
    const SCase aCases[] = {
        {5, 160, 200, true, 1.25f, 0.0f},  {2, 160, 200, true, 1.25f, 0.0f},
        {3, 160, 200, true, 1.25f, 1.25f}, {4, 160, 200, true, 2.5f, 2.5f},
        {1, 160, 200, false, 0.0f, 0.0f},  {5, 0, 200, false, 0.0f, 0.0f},
    };
    for (const SCase& c : aCases)
    {
        float f1 = 0.0f, f2 = 0.0f;
        EXPECT_EQ(ComputeTextStretch(c.j, c.w, c.d, f1, f2), c.bDone) << c.j;
        EXPECT_FLOAT_EQ(f1, c.f1) << c.j;
        EXPECT_FLOAT_EQ(f2, c.f2) << c.j;
    }
}

// Texts holding zero bytes are built with explicit lengths, since a plain literal would end at its
// first zero.
TEST(DXFTexts, TrueTypeFamilyNameReader)
{
    // a two-byte name (starting with a zero byte) is passed over; a name stops at its zero byte
    EXPECT_EQ(
        ReadTrueTypeFamilyName(TrueTypeBytes(
            {{4, "Full"}, {1, std::string("\0W\0i", 4)}, {1, std::string("Plain Face\0xx", 13)}})),
        "Plain Face");
    EXPECT_EQ(ReadTrueTypeFamilyName(TrueTypeBytes({{1, "Upper Tag"}}, "NAME")), "Upper Tag");
    EXPECT_EQ(ReadTrueTypeFamilyName(TrueTypeBytes({{1, "Wrong Version"}}, "name", 2)), "");
    EXPECT_EQ(ReadTrueTypeFamilyName(TrueTypeBytes({{1, "No Table"}}, "cmap")), "");
    EXPECT_EQ(ReadTrueTypeFamilyName(TrueTypeBytes({{2, "Regular"}})), "");
    EXPECT_EQ(ReadTrueTypeFamilyName(""), "");
    // every cut of a good file reads nothing or the name, never past the end
    const std::string strGood = TrueTypeBytes({{1, "Cut"}});
    // Even the last cut, which lacks only the final letter, must give nothing rather than a
    // shortened name.
    for (std::size_t n = 0; n < strGood.size(); ++n)
        EXPECT_EQ(ReadTrueTypeFamilyName(strGood.substr(0, n)), "") << n;
    // a record whose text lies past the end is passed over
    std::string strPast = strGood;
    // The low byte of the record's text offset. The texts start at 46 in a 49-byte file, so an
    // offset of 127 points well outside it.
    strPast[28 + 6 + 11] = 0x7F;
    EXPECT_EQ(ReadTrueTypeFamilyName(strPast), "");
}

TEST(DXFTexts, StyleFontFilesResolveThroughTheInstalledFonts)
{
    ASSERT_FALSE(FindInstalledFontFile("DejaVuSans.ttf").empty()) << "fonts-dejavu-core";
    struct SCase
    {
        const char* pszFile;
        const char* pszFace;
    };
    // Names that can't be resolved come back unchanged. The extension counts in all lower or all
    // upper case only, so "DejaVuSans.Ttf" stays as it is.
    const SCase aCases[] = {
        {"DejaVuSans.ttf", "DejaVu Sans"},
        {"DEJAVUSANS.TTF", "DejaVu Sans"},
        {"C:\\WINDOWS\\Fonts\\DejaVuSans.TTF", "DejaVu Sans"}, // the folder is not looked at
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVu Sans"},
        {"DejaVuSans.Ttf", "DejaVuSans.Ttf"},
        {"..\\DejaVuSans.ttf", "DejaVu Sans"},
        {"nosuchfont.ttf", "nosuchfont.ttf"},
        {".ttf", ".ttf"},
        {"txt", "txt"},
        {"romans.shx", "romans.shx"},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(ResolveFontName(c.pszFile), c.pszFace) << c.pszFile;
    // The lookup itself takes a bare file name and finds nothing for one with a folder in it.
    EXPECT_EQ(FindInstalledFontFile("../DejaVuSans.ttf"), "");
    EXPECT_EQ(FindInstalledFontFile(".."), "");
}
