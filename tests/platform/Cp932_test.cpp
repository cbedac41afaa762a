#include "platform/Archive.h"
#include "platform/Cp932.h"
#include "platform/Random.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
std::string RoundTrip(const std::string& strBytes, bool* pbAll = nullptr)
{
    std::string strBack;
    const bool bAll = Utf8ToCp932(Cp932ToUtf8(strBytes), strBack);
    if (pbAll != nullptr)
        *pbAll = bAll;
    return strBack;
}

// Whether a UTF-8 text holds one of the escape code points U+F780..U+F7FF (EF 9E 80 .. EF 9F BF).
bool HasEscape(const std::string& str)
{
    for (std::size_t i = 0; i + 1 < str.size(); ++i)
    {
        if (static_cast<unsigned char>(str[i]) == 0xEF &&
            (static_cast<unsigned char>(str[i + 1]) == 0x9E ||
             static_cast<unsigned char>(str[i + 1]) == 0x9F))
            return true;
    }
    return false;
}
} // namespace

TEST(Cp932, EverySingleByteAndDoubleByteCodeRoundTrips)
{
    for (int b = 0; b < 0x100; ++b)
    {
        const std::string str(1, static_cast<char>(b));
        bool bAll = false;
        EXPECT_EQ(RoundTrip(str, &bAll), str) << "byte " << b;
        EXPECT_TRUE(bAll);
    }
    int nDecoded = 0;
    for (int nLead = 0x81; nLead <= 0xFC; ++nLead)
    {
        if (!IsCp932LeadByte(static_cast<std::uint8_t>(nLead)))
            continue;
        for (int nTrail = 0x40; nTrail <= 0xFC; ++nTrail)
        {
            if (!IsCp932TrailByte(static_cast<std::uint8_t>(nTrail)))
                continue;
            const std::string str = {static_cast<char>(nLead), static_cast<char>(nTrail)};
            ASSERT_EQ(RoundTrip(str), str) << std::hex << nLead << nTrail;
            if (!HasEscape(Cp932ToUtf8(str)))
                ++nDecoded;
        }
    }
    // The assigned codes decode to real characters (JIS levels 1 and 2 alone are over 6,000).
    EXPECT_GT(nDecoded, 7000);
}

TEST(Cp932, DecodesKnownCharacters)
{
    struct
    {
        const char* pszBytes;
        const char* pszUtf8;
    } const aCases[] = {
        {"\x82\xA0", "あ"},           {"\x96\xA2\x92\xE8\x8B\x60", "未定義"},
        {"\xB6\xC0", "ｶﾀ"},                              // half-width katakana are single bytes
        {"\x5C\x7E", "\\~"},                             // ASCII stays ASCII
        {"\x81\x5F", "＼"},           {"\x87\x40", "①"}, // NEC special characters
        {"\xF0\x40", "\xEE\x80\x80"},                    // user-defined area: U+E000
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszUtf8);
        EXPECT_EQ(Cp932ToUtf8(c.pszBytes), c.pszUtf8);
        std::string strBytes;
        EXPECT_TRUE(Utf8ToCp932(c.pszUtf8, strBytes));
        EXPECT_EQ(strBytes, c.pszBytes);
    }
}

TEST(Cp932, UndecodableBytesSurviveARoundTrip)
{
    const std::string aFixed[] = {
        std::string("\x80\xA0\xFD\xFE\xFF", 5), // bytes with no character
        std::string("abc\x82", 4),              // a lead byte at the end
        std::string("\x82\x20x", 3),            // a lead byte before a byte that cannot trail
        std::string("\x85\x40", 2),             // an unassigned pair
        std::string("\xED\x40\x87\x90", 4),     // duplicates that encode elsewhere by default
        std::string("\0\x01\x7F", 3),
    };
    for (const std::string& str : aFixed)
        EXPECT_EQ(RoundTrip(str), str);

    qrand::Seed(7);
    for (int i = 0; i < 2000; ++i)
    {
        std::string str(static_cast<std::size_t>(qrand::Next() % 24), '\0');
        for (char& c : str)
            c = static_cast<char>(qrand::Next() & 0xFF);
        ASSERT_EQ(RoundTrip(str), str);
    }
}

TEST(Cp932, TextsCp932CannotHoldAreSixteenBit)
{
    std::string strBytes;
    EXPECT_FALSE(Utf8ToCp932("简体中文", strBytes));
    EXPECT_FALSE(Utf8ToCp932("\U0001F600", strBytes));
    EXPECT_TRUE(Utf8ToCp932("設備庫", strBytes));

    // Through the archive: mixed texts keep every character, lone surrogates included.
    const std::string aTexts[] = {"简体中文 and 日本語", "设备库", "\U0001F600",
                                  Utf16ToUtf8(u"\xD800x")};
    CArchive out;
    for (const std::string& str : aTexts)
        out << str;
    CArchive in(out.GetBuffer());
    for (const std::string& str : aTexts)
    {
        std::string strRead;
        in >> strRead;
        EXPECT_EQ(strRead, str);
    }
    EXPECT_EQ(Utf8ToUtf16(aTexts[3]), u"\xD800x");
}

TEST(Cp932, ArchiveTextsReadAndWriteByteIdentical)
{
    // A text with undecodable bytes in the archive comes back as the same bytes.
    const std::vector<std::uint8_t> bytes = {6, 0x82, 0xA0, 0x80, 0xED, 0x40, 0xFF};
    CArchive in(bytes);
    std::string str;
    in >> str;
    CArchive out;
    out << str;
    EXPECT_EQ(out.GetBuffer(), bytes);
}

TEST(Cp932, LeadAndTrailBytes)
{
    struct
    {
        int b;
        bool bLead;
        bool bTrail;
    } const aCases[] = {
        {0x40, false, true}, {0x7E, false, true}, {0x7F, false, false}, {0x80, false, true},
        {0x81, true, true},  {0x9F, true, true},  {0xA0, false, true},  {0xA1, false, true},
        {0xDF, false, true}, {0xE0, true, true},  {0xFC, true, true},   {0xFD, false, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.b);
        EXPECT_EQ(IsCp932LeadByte(static_cast<std::uint8_t>(c.b)), c.bLead);
        EXPECT_EQ(IsCp932TrailByte(static_cast<std::uint8_t>(c.b)), c.bTrail);
    }
}

TEST(Cp932, FileTextHonoursTheByteOrderMark)
{
    EXPECT_EQ(DecodeFileText("\xEF\xBB\xBF\xE8\xA8\xAD\xE5\x82\x99"), "設備");
    EXPECT_EQ(DecodeFileText("\x90\xDD\x94\xF5"), "設備");
    EXPECT_EQ(DecodeFileText(""), "");
}

// A UTF-8 file's bytes become UTF-8 text whatever they hold: each byte that is no part of a
// well-formed character (a lone lead or trail byte, an overlong form, an encoded surrogate)
// becomes its escape, which writes back as that byte, and the text around it is kept.
TEST(Cp932, Utf8FileBytesBecomeWellFormedText)
{
    const struct
    {
        const char* pszBytes;
        const char* pszText;
    } aCases[] = {
        {"plain", "plain"},
        {"\xE8\xA8\xAD\xF0\x9F\x98\x80", "\xE8\xA8\xAD\xF0\x9F\x98\x80"},
        {"A\xFF", "A\xEF\x9F\xBF"},
        {"\x80"
         "B",
         "\xEF\x9E\x80"
         "B"},
        {"\xE8\xA8", "\xEF\x9F\xA8\xEF\x9E\xA8"},                 // cut short
        {"\xC0\xAF", "\xEF\x9F\x80\xEF\x9E\xAF"},                 // overlong '/'
        {"\xED\xA0\x80", "\xEF\x9F\xAD\xEF\x9E\xA0\xEF\x9E\x80"}, // a surrogate
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszText);
        EXPECT_EQ(Utf8FromFile(c.pszBytes), c.pszText);
        EXPECT_EQ(DecodeFileText(std::string("\xEF\xBB\xBF") + c.pszBytes), c.pszText);
    }
}
