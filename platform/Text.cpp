/*
 * Byte-wise text helpers whose results do not follow the process locale. The search, cut and edit
 * functions take int positions, clamp or reject those out of range before calling the string
 * library, and the searches report a missing match as -1. Numbers are read from the longest
 * numeric prefix, so trailing text is ignored, while FormatV switches the calling thread to the
 * "C" locale around its work. Tokenize carries its position from call to call, and Tokens drives
 * it to the end of the text.
 */
#include "platform/Text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale.h>

#include "platform/Safeguards.h"

namespace qtext
{
namespace
{
constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

bool IsSpace(unsigned char c)
{
    // The range from '\t' to '\r' is 9 to 13 and so takes in '\n', '\v' and '\f'.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Folds A to Z only; bytes from 0x80 up come back unchanged.
unsigned char FoldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Formatting always uses the "C" numeric conventions: the GUI toolkit sets the process locale
// from the environment, and a decimal comma would corrupt every number the system writes.
locale_t ClassicLocale()
{
    // Created once and kept for the life of the process, since each formatting call uses it.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Brings an index into 0..size, so that substr and insert cannot throw: for "abc", -2 gives 0 and
// 7 gives 3.
std::size_t ClampIndex(std::string_view str, int nIndex)
{
    if (nIndex <= 0)
        return 0;
    return std::min(static_cast<std::size_t>(nIndex), str.size());
}
} // namespace

std::string Format(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    std::string str = FormatV(pszFormat, args);
    va_end(args);
    return str;
}

std::string FormatV(const char* pszFormat, va_list args)
{
    if (pszFormat == nullptr)
        return std::string();
    // uselocale affects the calling thread only. Each path from here must reach the call that
    // restores the old locale.
    const locale_t old = uselocale(ClassicLocale());
    char buf[256];
    // The first pass uses up its argument list, so it gets a copy and args stays fresh for a
    // second pass.
    va_list copy;
    va_copy(copy, args);
    const int nLen = std::vsnprintf(buf, sizeof buf, pszFormat, copy);
    va_end(copy);
    std::string str;
    // A negative length means a formatting error; it gives an empty text, as a length of 0 does.
    if (nLen > 0)
    {
        // The length leaves out the closing zero: 255 characters still fit in buf, 256 need the
        // second pass.
        if (static_cast<std::size_t>(nLen) < sizeof buf)
            str.assign(buf, static_cast<std::size_t>(nLen));
        else
        {
            // vsnprintf needs room for its closing zero; the last resize drops that byte again.
            str.resize(static_cast<std::size_t>(nLen) + 1);
            std::vsnprintf(str.data(), str.size(), pszFormat, args);
            str.resize(static_cast<std::size_t>(nLen));
        }
    }
    uselocale(old);
    return str;
}

int Find(std::string_view str, char ch, int nStart)
{
    if (nStart < 0)
        nStart = 0;
    if (static_cast<std::size_t>(nStart) >= str.size())
        return -1;
    const std::size_t n = str.find(ch, static_cast<std::size_t>(nStart));
    return n == std::string_view::npos ? -1 : static_cast<int>(n);
}

int Find(std::string_view str, std::string_view strSub, int nStart)
{
    if (nStart < 0)
        nStart = 0;
    // An empty strSub matches at nStart, except at the very end: in "abc" a start of 1 gives 1, a
    // start of 3 gives -1.
    if (static_cast<std::size_t>(nStart) > str.size() ||
        (strSub.empty() && static_cast<std::size_t>(nStart) == str.size()))
        return -1;
    const std::size_t n = str.find(strSub, static_cast<std::size_t>(nStart));
    return n == std::string_view::npos ? -1 : static_cast<int>(n);
}

int ReverseFind(std::string_view str, char ch)
{
    const std::size_t n = str.rfind(ch);
    return n == std::string_view::npos ? -1 : static_cast<int>(n);
}

int FindOneOf(std::string_view str, std::string_view strChars)
{
    if (strChars.empty())
        return -1;
    const std::size_t n = str.find_first_of(strChars);
    return n == std::string_view::npos ? -1 : static_cast<int>(n);
}

std::string Mid(std::string_view str, int nFirst)
{
    return std::string(str.substr(ClampIndex(str, nFirst)));
}

std::string Mid(std::string_view str, int nFirst, int nCount)
{
    if (nCount <= 0)
        return std::string();
    // A negative nFirst moves to 0 without shortening nCount, so Mid("abcd", -2, 3) gives "abc". A
    // count past the end is cut by substr.
    const std::size_t nFrom = ClampIndex(str, nFirst);
    return std::string(str.substr(nFrom, static_cast<std::size_t>(nCount)));
}

std::string Left(std::string_view str, int nCount)
{
    return std::string(str.substr(0, ClampIndex(str, nCount)));
}

std::string Right(std::string_view str, int nCount)
{
    // A count larger than the text gives the whole text, and one of zero or less gives an empty
    // text.
    const std::size_t n = ClampIndex(str, nCount);
    return std::string(str.substr(str.size() - n));
}

std::string& TrimLeft(std::string& str)
{
    return TrimLeft(str, kWhiteSpace);
}

std::string& TrimRight(std::string& str)
{
    return TrimRight(str, kWhiteSpace);
}

std::string& Trim(std::string& str)
{
    return Trim(str, kWhiteSpace);
}

std::string& TrimLeft(std::string& str, std::string_view strChars)
{
    const std::size_t n = str.find_first_not_of(strChars);
    // When no other character is found, the whole text consists of strChars and is erased.
    str.erase(0, n == std::string::npos ? str.size() : n);
    return str;
}

std::string& TrimRight(std::string& str, std::string_view strChars)
{
    const std::size_t n = str.find_last_not_of(strChars);
    str.erase(n == std::string::npos ? 0 : n + 1);
    return str;
}

std::string& Trim(std::string& str, std::string_view strChars)
{
    // The right end goes first, so that erasing at the front has fewer bytes to move.
    TrimRight(str, strChars);
    return TrimLeft(str, strChars);
}

std::string Trimmed(std::string_view str)
{
    std::string s(str);
    return Trim(s);
}

std::string& MakeUpper(std::string& str)
{
    for (char& c : str)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - ('a' - 'A'));
    return str;
}

std::string& MakeLower(std::string& str)
{
    for (char& c : str)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    return str;
}

std::string ToUpper(std::string_view str)
{
    std::string s(str);
    return MakeUpper(s);
}

std::string ToLower(std::string_view str)
{
    std::string s(str);
    return MakeLower(s);
}

int Replace(std::string& str, std::string_view strOld, std::string_view strNew)
{
    // An empty strOld would match at nPos again and again without moving on, and the loop would
    // not end.
    if (strOld.empty())
        return 0;
    int nCount = 0;
    // The result is built apart and str is only read until the swap, so strOld and strNew may
    // point into str.
    std::string out;
    std::size_t nPos = 0;
    for (;;)
    {
        const std::size_t n = str.find(strOld, nPos);
        if (n == std::string::npos)
            break;
        out.append(str, nPos, n - nPos);
        out.append(strNew);
        // The search goes on behind the match in the old text, so inserted text is not searched
        // again: "aaa" with "aa" replaced by "a" gives "aa" and a count of 1.
        nPos = n + strOld.size();
        ++nCount;
    }
    if (nCount > 0)
    {
        out.append(str, nPos, std::string::npos);
        str.swap(out);
    }
    return nCount;
}

int Replace(std::string& str, char chOld, char chNew)
{
    int nCount = 0;
    for (char& c : str)
        if (c == chOld)
        {
            c = chNew;
            ++nCount;
        }
    return nCount;
}

int Remove(std::string& str, char ch)
{
    const std::size_t nBefore = str.size();
    // std::remove moves the kept bytes forward and leaves the size alone; erase then cuts off the
    // rest.
    str.erase(std::remove(str.begin(), str.end(), ch), str.end());
    return static_cast<int>(nBefore - str.size());
}

int Insert(std::string& str, int nIndex, std::string_view strText)
{
    // A negative index inserts at the front and one past the end appends.
    str.insert(ClampIndex(str, nIndex), strText);
    return static_cast<int>(str.size());
}

int Delete(std::string& str, int nIndex, int nCount)
{
    // Unlike Insert, a negative index is not moved to 0: nothing is deleted. A count past the end
    // deletes up to the end.
    if (nCount > 0 && nIndex >= 0)
    {
        const std::size_t nFrom = ClampIndex(str, nIndex);
        str.erase(nFrom, static_cast<std::size_t>(nCount));
    }
    return static_cast<int>(str.size());
}

int Compare(std::string_view a, std::string_view b)
{
    // std::string_view compares through char_traits<char>, which compares as unsigned char.
    const int n = a.compare(b);
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

int CompareNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        // Folding to lower case also fixes the order against punctuation: '_' (0x5F) sorts before
        // letters of either case (from 0x61).
        const unsigned char ca = FoldAscii(static_cast<unsigned char>(a[i]));
        const unsigned char cb = FoldAscii(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // With an equal common part the shorter text comes first, so "ab" is less than "ABC".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

long long Atoll(std::string_view str)
{
    std::size_t i = 0;
    while (i < str.size() && IsSpace(static_cast<unsigned char>(str[i])))
        ++i;
    bool bNegative = false;
    if (i < str.size() && (str[i] == '+' || str[i] == '-'))
        bNegative = str[i++] == '-';
    // Accumulate negatively so that the most negative value fits; saturate on overflow.
    long long nValue = 0;
    // Stays set once a digit did not fit. Later digits may still change nValue, but it is then no
    // longer used.
    bool bOverflow = false;
    for (; i < str.size() && IsDigit(static_cast<unsigned char>(str[i])); ++i)
    {
        const int nDigit = str[i] - '0';
        // Tests before multiplying, because signed overflow is undefined. At -922337203685477580
        // the limit for digit 8 is that same number, so 8 still fits and gives LLONG_MIN; for
        // digit 9 the limit is ...579, so it overflows.
        if (nValue < (LLONG_MIN + nDigit) / 10)
            bOverflow = true;
        else
            nValue = nValue * 10 - nDigit;
    }
    if (bOverflow)
        return bNegative ? LLONG_MIN : LLONG_MAX;
    // LLONG_MIN has no positive counterpart, so "9223372036854775808" gives LLONG_MAX instead of
    // an overflowing negation.
    if (!bNegative)
        return nValue == LLONG_MIN ? LLONG_MAX : -nValue;
    return nValue;
}

int Atoi(std::string_view str)
{
    // Reads in the wider type and then clamps, so "3000000000" gives 2147483647 and not a wrapped
    // value.
    const long long n = Atoll(str);
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return static_cast<int>(n);
}

double Atof(std::string_view str)
{
    std::size_t i = 0;
    while (i < str.size() && IsSpace(static_cast<unsigned char>(str[i])))
        ++i;
    // The scan from here finds where the number ends, and from_chars sees only that part. Words
    // such as "inf" or "nan" have no digits and give 0, and "0x10" stops at the x and gives 0.
    const std::size_t nStart = i;
    if (i < str.size() && (str[i] == '+' || str[i] == '-'))
        ++i;
    std::size_t nDigits = 0;
    while (i < str.size() && IsDigit(static_cast<unsigned char>(str[i])))
        ++i, ++nDigits;
    if (i < str.size() && str[i] == '.')
    {
        ++i;
        while (i < str.size() && IsDigit(static_cast<unsigned char>(str[i])))
            ++i, ++nDigits;
    }
    // Digits on either side of the point are enough: "5." and ".5" are numbers, while "-" and "."
    // give 0. Past this check str is not empty, so str[nFrom] below is valid.
    if (nDigits == 0)
        return 0.0;
    // An exponent counts only when digits follow it ("1e" reads as 1).
    if (i < str.size() && (str[i] == 'e' || str[i] == 'E'))
    {
        std::size_t j = i + 1;
        if (j < str.size() && (str[j] == '+' || str[j] == '-'))
            ++j;
        if (j < str.size() && IsDigit(static_cast<unsigned char>(str[j])))
        {
            while (j < str.size() && IsDigit(static_cast<unsigned char>(str[j])))
                ++j;
            i = j;
        }
    }
    // from_chars takes no leading '+' and ignores the process locale.
    std::size_t nFrom = nStart;
    if (str[nFrom] == '+')
        ++nFrom;
    double dValue = 0.0;
    const auto res = std::from_chars(str.data() + nFrom, str.data() + i, dValue);
    // from_chars leaves dValue untouched in this case, so returning it would turn "1e999" into 0.
    if (res.ec == std::errc::result_out_of_range)
    {
        // Too large saturates to infinity, too small to zero, as strtod does.
        const bool bNeg = str[nFrom] == '-';
        const std::size_t nE = str.substr(nFrom, i - nFrom).find_first_of("eE");
        const bool bTiny = nE != std::string_view::npos && str[nFrom + nE + 1] == '-';
        if (bTiny)
            return bNeg ? -0.0 : 0.0;
        return bNeg ? -HUGE_VAL : HUGE_VAL;
    }
    return dValue;
}

std::string Tokenize(std::string_view str, std::string_view strDelimiters, int& nStart)
{
    if (nStart < 0 || static_cast<std::size_t>(nStart) >= str.size())
    {
        nStart = -1;
        return std::string();
    }
    // Skips leading delimiters, so a run of them yields no empty tokens. With "a,,b" and ",", the
    // first call returns "a" and sets nStart to 2, the second returns "b" and sets it to 4, and
    // the third sets it to -1.
    const std::size_t nFrom =
        str.find_first_not_of(strDelimiters, static_cast<std::size_t>(nStart));
    if (nFrom == std::string_view::npos)
    {
        nStart = -1;
        return std::string();
    }
    std::size_t nEnd = str.find_first_of(strDelimiters, nFrom);
    if (nEnd == std::string_view::npos)
        nEnd = str.size();
    // The last token leaves nStart at the size, not at -1, so the caller can still tell it from
    // the end of the text.
    nStart = static_cast<int>(std::min(nEnd + 1, str.size()));
    return std::string(str.substr(nFrom, nEnd - nFrom));
}

std::vector<std::string> Tokens(std::string_view str, std::string_view strDelimiters)
{
    std::vector<std::string> aTokens;
    int nPos = 0;
    for (;;)
    {
        std::string strToken = Tokenize(str, strDelimiters, nPos);
        // Only a negative position marks the end, so it is tested before the token is stored.
        if (nPos < 0)
            break;
        aTokens.push_back(std::move(strToken));
    }
    return aTokens;
}

std::vector<std::string> Split(std::string_view str, char chDelimiter)
{
    std::vector<std::string> aFields;
    std::size_t nFrom = 0;
    for (;;)
    {
        const std::size_t n = str.find(chDelimiter, nFrom);
        if (n == std::string_view::npos)
        {
            // The rest after the last delimiter is a field even when empty. Unlike Tokens, "a,,b"
            // gives three fields, "a," gives "a" and an empty one, and an empty text gives one
            // empty field.
            aFields.emplace_back(str.substr(nFrom));
            break;
        }
        aFields.emplace_back(str.substr(nFrom, n - nFrom));
        nFrom = n + 1;
    }
    return aFields;
}
} // namespace qtext
