/*
 * Converts text between code page 932, UTF-8 and UTF-16, and chooses the encoding of data files.
 * The first conversion to or from CP932 that meets a non-ASCII byte builds one shared set of
 * lookup tables through iconv; later ones only read them. A code enters the tables only after a
 * round trip reproduces its bytes, and a byte without such a code travels through memory as a
 * private-use escape. The UTF-8 readers share one strict decoder, which consumes a single byte on
 * malformed input so that the caller can resume at the next one.
 */
#include "platform/Cp932.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <memory>

#include "platform/Safeguards.h"

namespace
{
constexpr std::uint16_t NONE = 0xFFFF; // no mapping (U+FFFF is no character; 0xFFFF no code)

// Both directions of code page 932, restricted to the codes that survive a round trip. Built once
// from the C library's converter.
struct CCp932Tables
{
    std::array<std::uint16_t, 256> aSingle;   // byte -> code point
    std::array<std::uint16_t, 65536> aDouble; // lead << 8 | trail -> code point
    std::array<std::uint16_t, 65536> aEncode; // code point -> byte, or lead << 8 | trail

    CCp932Tables()
    {
        aSingle.fill(NONE);
        aDouble.fill(NONE);
        aEncode.fill(NONE);
        iconv_t cdDecode = iconv_open("UTF-32LE", "CP932");
        // The explicit little-endian form fixes the byte order and adds no byte-order mark, so one
        // character is exactly four bytes in either direction.
        iconv_t cdEncode = iconv_open("CP932", "UTF-32LE");
        if (cdDecode == reinterpret_cast<iconv_t>(-1) || cdEncode == reinterpret_cast<iconv_t>(-1))
        {
            // Without the converter only ASCII is known; everything else is kept as escapes.
            for (int b = 0; b < 0x80; ++b)
                Accept(static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(b));
        }
        else
        {
            for (int b = 0; b < 0x100; ++b)
            {
                const char ab[1] = {static_cast<char>(b)};
                Try(cdDecode, cdEncode, ab, 1, static_cast<std::uint16_t>(b));
            }
            for (int nLead = 0x81; nLead <= 0xFC; ++nLead)
            {
                // The loop spans the gap 0xA0 to 0xDF between the two lead ranges; those bytes
                // were already tried as single-byte codes.
                if (!IsCp932LeadByte(static_cast<std::uint8_t>(nLead)))
                    continue;
                for (int nTrail = 0x40; nTrail <= 0xFC; ++nTrail)
                {
                    if (!IsCp932TrailByte(static_cast<std::uint8_t>(nTrail)))
                        continue;
                    const char ab[2] = {static_cast<char>(nLead), static_cast<char>(nTrail)};
                    Try(cdDecode, cdEncode, ab, 2, static_cast<std::uint16_t>(nLead << 8 | nTrail));
                }
            }
        }
        if (cdDecode != reinterpret_cast<iconv_t>(-1))
            iconv_close(cdDecode);
        if (cdEncode != reinterpret_cast<iconv_t>(-1))
            iconv_close(cdEncode);
    }

    void Accept(std::uint16_t nCode, std::uint16_t nChar)
    {
        // The size of the code tells the two kinds apart: the smallest double-byte code is 0x8140,
        // far above the largest single byte.
        if (nCode < 0x100)
            aSingle[nCode] = nChar;
        else
            aDouble[nCode] = nChar;
        aEncode[nChar] = nCode;
    }

    // Keeps a code only when it decodes to one BMP character outside the escape range and that
    // character encodes back to exactly the same bytes.
    void Try(iconv_t cdDecode, iconv_t cdEncode, const char* pBytes, std::size_t nBytes,
             std::uint16_t nCode)
    {
        unsigned char abOut[16];
        char* pIn = const_cast<char*>(pBytes);
        std::size_t nIn = nBytes;
        char* pOut = reinterpret_cast<char*>(abOut);
        std::size_t nOut = sizeof abOut;
        // The null call returns the converter to its initial state, so an earlier rejected code
        // cannot influence this one.
        iconv(cdDecode, nullptr, nullptr, nullptr, nullptr);
        // Exactly four output bytes means one character; a code that decodes to a sequence of
        // several would not fit a table entry.
        if (iconv(cdDecode, &pIn, &nIn, &pOut, &nOut) == static_cast<std::size_t>(-1) || nIn != 0 ||
            sizeof abOut - nOut != 4)
            return;
        const char32_t ch =
            static_cast<char32_t>(abOut[0] | abOut[1] << 8 | abOut[2] << 16 | abOut[3] << 24);
        // The first test drops characters beyond 16 bits and also U+FFFF, which the tables use as
        // NONE. The escape range must stay free, or a real character would be written back as a
        // raw byte.
        if (ch >= 0xFFFF || (ch >= CP932_ESCAPE_BASE + 0x80 && ch <= CP932_ESCAPE_BASE + 0xFF) ||
            (ch >= 0xD800 && ch <= 0xDFFF))
            return;

        char abBack[8];
        pIn = reinterpret_cast<char*>(abOut);
        nIn = 4;
        pOut = abBack;
        nOut = sizeof abBack;
        iconv(cdEncode, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cdEncode, &pIn, &nIn, &pOut, &nOut) == static_cast<std::size_t>(-1) ||
            sizeof abBack - nOut != nBytes)
            return;
        // When two codes decode to the same character, only the one the encoder prefers passes
        // here. This leaves aEncode with a single answer per character, independent of the order
        // of the loops.
        for (std::size_t i = 0; i < nBytes; ++i)
        {
            if (abBack[i] != pBytes[i])
                return;
        }
        Accept(nCode, static_cast<std::uint16_t>(ch));
    }
};

const CCp932Tables& Tables()
{
    // Initialisation of a local static runs once even when threads race for it. The object lives
    // on the heap because its arrays take about 256 KB.
    static const std::unique_ptr<CCp932Tables> s_pTables = std::make_unique<CCp932Tables>();
    return *s_pTables;
}

// Lies above U+10FFFF, so it cannot be confused with a decoded character.
constexpr char32_t BAD = 0xFFFFFFFF;

// The next code point of a UTF-8 text; BAD (one byte consumed) when malformed. Surrogates in
// their three-byte form are accepted: they stand for the lone surrogates of 16-bit texts.
char32_t NextUtf8(std::string_view str, std::size_t& i)
{
    // The caller guarantees i < str.size(). The first byte is consumed here, so each BAD return
    // below leaves i exactly one byte further and the loops always progress.
    const auto b0 = static_cast<unsigned char>(str[i++]);
    if (b0 < 0x80)
        return b0;
    int nMore;
    char32_t ch;
    char32_t chMin;
    // The lead bytes 0xC0 and 0xC1 are left out because they could only begin overlong forms of
    // ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF)
        nMore = 1, ch = b0 & 0x1F, chMin = 0x80;
    else if (b0 >= 0xE0 && b0 <= 0xEF)
        nMore = 2, ch = b0 & 0x0F, chMin = 0x800;
    else if (b0 >= 0xF0 && b0 <= 0xF4)
        nMore = 3, ch = b0 & 0x07, chMin = 0x10000;
    else
        return BAD;
    if (str.size() - i < static_cast<std::size_t>(nMore))
        return BAD;
    for (int k = 0; k < nMore; ++k)
    {
        const auto b = static_cast<unsigned char>(str[i + k]);
        if ((b & 0xC0) != 0x80)
            return BAD;
        // Each continuation byte adds six bits: E3 81 82 starts as 0x3, becomes 0xC1, then 0x3042.
        ch = ch << 6 | (b & 0x3F);
    }
    // The minimum rejects overlong forms: E0 80 80 decodes to 0, which is below 0x800.
    if (ch < chMin || ch > 0x10FFFF)
        return BAD;
    i += nMore;
    return ch;
}

bool IsAscii(std::string_view str)
{
    for (char c : str)
    {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}
} // namespace

void AppendUtf8(std::string& str, char32_t ch)
{
    if (ch < 0x80)
        str += static_cast<char>(ch);
    else if (ch < 0x800)
    {
        str += static_cast<char>(0xC0 | ch >> 6);
        str += static_cast<char>(0x80 | (ch & 0x3F));
    }
    else if (ch < 0x10000)
    {
        str += static_cast<char>(0xE0 | ch >> 12);
        str += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
        str += static_cast<char>(0x80 | (ch & 0x3F));
    }
    else
    {
        str += static_cast<char>(0xF0 | ch >> 18);
        str += static_cast<char>(0x80 | (ch >> 12 & 0x3F));
        str += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
        str += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

std::string Cp932ToUtf8(std::string_view strBytes)
{
    if (IsAscii(strBytes))
        return std::string(strBytes);
    const CCp932Tables& t = Tables();
    std::string str;
    // A double-byte character usually grows from two bytes to three. Single bytes that become
    // three-byte characters or escapes may exceed this estimate, and the string then grows by
    // itself.
    str.reserve(strBytes.size() * 3 / 2);
    const std::size_t n = strBytes.size();
    for (std::size_t i = 0; i < n;)
    {
        const auto b = static_cast<std::uint8_t>(strBytes[i]);
        // A lead byte at the very end has no partner and falls through to the single-byte path: a
        // final 0x81 becomes U+F781.
        if (IsCp932LeadByte(b) && i + 1 < n)
        {
            const std::uint16_t ch = t.aDouble[b << 8 | static_cast<std::uint8_t>(strBytes[i + 1])];
            if (ch != NONE)
            {
                AppendUtf8(str, ch);
                i += 2;
                continue;
            }
            // An unassigned or non-reversible pair: the lead byte is kept as an escape and the
            // next byte read on its own, so each piece still writes back as the bytes it came from.
        }
        const std::uint16_t ch = t.aSingle[b];
        AppendUtf8(str, ch != NONE ? char32_t(ch) : CP932_ESCAPE_BASE + b);
        ++i;
    }
    return str;
}

bool Utf8ToCp932(std::string_view strUtf8, std::string& strBytes)
{
    strBytes.clear();
    if (IsAscii(strUtf8))
    {
        strBytes.assign(strUtf8);
        return true;
    }
    const CCp932Tables& t = Tables();
    strBytes.reserve(strUtf8.size());
    bool bAll = true;
    for (std::size_t i = 0; i < strUtf8.size();)
    {
        const char32_t ch = NextUtf8(strUtf8, i);
        // Escapes are tested before the table, since they have no entry there: U+F781 goes out as
        // the byte 0x81.
        if (ch >= CP932_ESCAPE_BASE + 0x80 && ch <= CP932_ESCAPE_BASE + 0xFF)
        {
            strBytes += static_cast<char>(ch - CP932_ESCAPE_BASE);
            continue;
        }
        // The bound keeps BAD and characters beyond 16 bits from indexing past the 65536 entries.
        const std::uint16_t nCode = ch < 0xFFFF ? t.aEncode[ch] : NONE;
        if (nCode == NONE)
        {
            // Only a real character without a code makes the result false. U+1F600 does so, while
            // a malformed byte leaves bAll as it was.
            bAll = bAll && ch == BAD; // malformed UTF-8 has nothing better in 16 bits either
            strBytes += '?';
        }
        else if (nCode < 0x100)
            strBytes += static_cast<char>(nCode);
        else
        {
            // The lead byte goes first: U+3042 has the code 0x82A0 and is written as 82 A0.
            strBytes += static_cast<char>(nCode >> 8);
            strBytes += static_cast<char>(nCode & 0xFF);
        }
    }
    return bAll;
}

std::u16string Utf8ToUtf16(std::string_view strUtf8)
{
    std::u16string str;
    str.reserve(strUtf8.size());
    for (std::size_t i = 0; i < strUtf8.size();)
    {
        char32_t ch = NextUtf8(strUtf8, i);
        if (ch == BAD)
            ch = 0xFFFD;
        if (ch >= 0x10000)
        {
            // Splits the remaining 20 bits into two halves: U+1F600 leaves 0xF600, whose upper
            // part 0x3D gives D83D and whose lower part 0x200 gives DE00.
            ch -= 0x10000;
            str += static_cast<char16_t>(0xD800 | ch >> 10);
            str += static_cast<char16_t>(0xDC00 | (ch & 0x3FF));
        }
        else
            str += static_cast<char16_t>(ch);
    }
    return str;
}

std::string Utf16ToUtf8(std::u16string_view str16)
{
    std::string str;
    str.reserve(str16.size() * 3);
    for (std::size_t i = 0; i < str16.size(); ++i)
    {
        char32_t ch = str16[i];
        // Only a high surrogate directly followed by a low one is combined. Any other surrogate
        // passes on unchanged as three bytes, which NextUtf8 accepts on the way back.
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < str16.size() && str16[i + 1] >= 0xDC00 &&
            str16[i + 1] <= 0xDFFF)
        {
            ch = 0x10000 + ((ch - 0xD800) << 10) + (str16[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(str, ch);
    }
    return str;
}

std::string Utf8FromFile(std::string_view strBytes)
{
    if (IsAscii(strBytes))
        return std::string(strBytes);
    std::string str;
    str.reserve(strBytes.size());
    for (std::size_t i = 0; i < strBytes.size();)
    {
        const std::size_t nFirst = i;
        const char32_t ch = NextUtf8(strBytes, i);
        if (ch == BAD || (ch >= 0xD800 && ch <= 0xDFFF))
        {
            // NextUtf8 accepts an encoded surrogate and moves past all three bytes, so the
            // position is set back to escape only the first. The others then fail as stray
            // continuation bytes: ED A0 80 becomes U+F7ED, U+F7A0, U+F780.
            i = nFirst + 1;
            AppendUtf8(str, CP932_ESCAPE_BASE + static_cast<std::uint8_t>(strBytes[nFirst]));
        }
        else
            str.append(strBytes.substr(nFirst, i - nFirst));
    }
    return str;
}

std::string DecodeFileText(std::string_view strBytes)
{
    if (strBytes.size() >= 3 && strBytes.substr(0, 3) == "\xEF\xBB\xBF")
        return Utf8FromFile(strBytes.substr(3));
    return Cp932ToUtf8(strBytes);
}

bool DropByteOrderMark(std::string& str)
{
    // A string shorter than three bytes compares unequal, so it needs no length check.
    if (str.compare(0, 3, "\xEF\xBB\xBF") != 0)
        return false;
    str.erase(0, 3);
    return true;
}

std::string EncodeFileText(std::string_view strUtf8)
{
    std::string strBytes;
    if (Utf8ToCp932(strUtf8, strBytes))
        return strBytes;
    // The partial result with its '?' marks is discarded and the whole text goes out as UTF-8; the
    // mark is what makes DecodeFileText choose that branch.
    return "\xEF\xBB\xBF" + std::string(strUtf8);
}
