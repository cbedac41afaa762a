/*
 * Parses and builds the small text formats of the model's data: star-and-colon records, dashed
 * locations, file titles, flag texts and comma lines. The parsers search UTF-8 text byte by byte
 * for ASCII characters, which cannot occur inside a multi-byte character. Where widths or sort
 * order must follow the code page, the work goes through CodePageBytes, with a shortcut for plain
 * ASCII. Numbers are read by LeadingInt, which cannot report bad input, so format checks belong to
 * its callers. The functions share no state, and a failing call may leave the caller's results
 * partly filled.
 */
#include "kernel/TextFunctions.h"

#include "kernel/KernelMessages.h"
#include "platform/Cp932.h"
#include "platform/Text.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/Safeguards.h"

namespace
{
constexpr char BLANKS[] = " \t\r\n\v\f";

// Positions of '-' from the end: [0] the last, [1] the second-last, ...; npos when absent.
std::vector<std::size_t> DashesFromEnd(const std::string& str, std::size_t nWanted)
{
    std::vector<std::size_t> aPos;
    // The test comes before the decrement, so the unsigned index still visits 0 and then stops.
    for (std::size_t i = str.size(); i-- > 0 && aPos.size() < nWanted;)
        if (str[i] == '-')
            aPos.push_back(i);
    // Padding up to nWanted lets callers index every position they asked for without checking the
    // size.
    while (aPos.size() < nWanted)
        aPos.push_back(std::string::npos);
    return aPos;
}

// The text after position nAfter (npos: from the start) up to nTo (npos: to the end).
std::string Between(const std::string& str, std::size_t nAfter, std::size_t nTo)
{
    const std::size_t nFrom = nAfter == std::string::npos ? 0 : nAfter + 1;
    const std::size_t nEnd = nTo == std::string::npos ? str.size() : nTo;
    // Two adjacent dashes, or a dash at the very end, give nEnd equal to nFrom and so an empty
    // text; the test also keeps the unsigned difference from wrapping.
    return nEnd > nFrom ? str.substr(nFrom, nEnd - nFrom) : std::string();
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}
} // namespace

std::string FileTitle(const std::string& strPath)
{
    std::size_t nSep = std::string::npos;
    for (std::size_t i = strPath.size(); i-- > 0;)
        if (IsSeparator(strPath[i]))
        {
            nSep = i;
            break;
        }
    const std::size_t nDot = strPath.rfind('.');
    const std::size_t nFrom = nSep == std::string::npos ? 0 : nSep + 1;
    if (nDot == std::string::npos)
        return strPath.substr(nFrom);
    // The last dot belongs to a folder, as in "a.b/c"; without this exit, nDot - nFrom would wrap
    // and the whole last part would come back.
    if (nSep != std::string::npos && nDot < nSep)
        return std::string();
    return strPath.substr(nFrom, nDot - nFrom);
}

std::string TrimBlanks(const std::string& strText)
{
    // Only the ASCII blanks count, so a full-width space stays. Once a first non-blank is found, a
    // last one must exist as well, and nLast needs no test.
    const std::size_t nFirst = strText.find_first_not_of(BLANKS);
    if (nFirst == std::string::npos)
        return std::string();
    const std::size_t nLast = strText.find_last_not_of(BLANKS);
    return strText.substr(nFirst, nLast - nFirst + 1);
}

int LeadingInt(const std::string& strText)
{
    std::size_t i = 0;
    // strchr also finds the terminating null of BLANKS, so an embedded null character would pass
    // as a blank without the second test.
    while (i < strText.size() && std::strchr(BLANKS, strText[i]) && strText[i] != '\0')
        ++i;
    bool bNegative = false;
    if (i < strText.size() && (strText[i] == '+' || strText[i] == '-'))
        bNegative = strText[i++] == '-';
    long long n = 0;
    // The running value is held at INT_MAX + 1, so a long row of digits cannot overflow. The extra
    // one lets "-2147483648" reach INT_MIN exactly, while "2147483648" is clamped to INT_MAX
    // below.
    for (; i < strText.size() && strText[i] >= '0' && strText[i] <= '9'; ++i)
        n = std::min(n * 10 + (strText[i] - '0'), static_cast<long long>(INT_MAX) + 1);
    n = bNegative ? -n : n;
    return static_cast<int>(
        std::clamp(n, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
}

// Record texts ------------------------------------------------------------------------------------

bool StringArrayFromText(const std::string& strText, int nRecord, std::vector<std::string>& aFields,
                         int nCount)
{
    // This exit and the one for a missing record come before the resize, so aFields keeps whatever
    // the caller had in it.
    if (strText == "NULL")
        return false;
    // A record number below 1 skips one character, the place of the leading star, without looking
    // for it; min keeps the start inside an empty text.
    std::size_t nPos = std::min<std::size_t>(1, strText.size());
    if (nRecord >= 1)
    {
        nPos = 0;
        // Counts stars from the start of the text: for record 2 of "*a:b:*c:d:" the second star is
        // at 5, so the fields are read from 6 as "c" and "d". Nothing is escaped, so a field must
        // not contain a star or a colon itself.
        for (int i = 0; i < nRecord; ++i)
        {
            const std::size_t nStar = strText.find('*', nPos);
            if (nStar == std::string::npos)
                return false;
            nPos = nStar + 1;
        }
    }
    nCount = std::max(nCount, 0);
    // Resizing keeps strings that are already there. If a colon is missing further on, the fields
    // not yet reached still hold the values of an earlier call.
    aFields.resize(static_cast<std::size_t>(nCount));
    for (int i = 0; i < nCount; ++i)
    {
        // Only the colon ends a field; a star does not. Asking for more fields than the record has
        // runs on into the next one: two fields from "*a:*b:" are "a" and "*b".
        const std::size_t nColon = strText.find(':', nPos);
        if (nColon == std::string::npos)
            return false;
        aFields[static_cast<std::size_t>(i)] = strText.substr(nPos, nColon - nPos);
        nPos = nColon + 1;
    }
    return true;
}

void StringArrayToText(std::string& strText, const std::vector<std::vector<std::string>>& aRecords,
                       int nMinimum)
{
    for (const std::vector<std::string>& aFields : aRecords)
    {
        strText += '*';
        for (const std::string& str : aFields)
        {
            strText += str;
            strText += ':';
        }
        // Padding gives readers that ask for a fixed number of fields their colons. With nMinimum
        // 3, the fields "a" and "b" become "*a:b::", and an empty array becomes "*:::".
        for (int i = static_cast<int>(aFields.size()); i < nMinimum; ++i)
            strText += ':';
    }
}

int StringListFromText(const std::string& strText, int nField, std::string& strResult)
{
    if (strText == "NULL")
        return 0;
    std::vector<std::string> aCollected;
    std::vector<std::string> aFields;
    for (int nRecord = 1;; ++nRecord)
    {
        const bool bRead = StringArrayFromText(strText, nRecord, aFields, 15);
        // The field is collected after every read, the failing one included.
        if (nField >= 1 && aFields.size() >= static_cast<std::size_t>(nField))
        {
            const std::string& strValue = aFields[static_cast<std::size_t>(nField - 1)];
            // When the read failed because no record was left, aFields still holds the previous
            // record, and this search keeps its value from being added twice. It also keeps the
            // order of first appearance.
            if (std::find(aCollected.begin(), aCollected.end(), strValue) == aCollected.end())
                aCollected.push_back(strValue);
        }
        if (!bRead)
            break;
    }
    for (const std::string& str : aCollected)
        strResult += "*" + str + ":";
    return static_cast<int>(aCollected.size());
}

// Locations ---------------------------------------------------------------------------------------

void ParseLocationNumbers(const std::string& strName, int& nBank, int& nBay, int& nLevel)
{
    if (strName.empty())
        return;
    const std::vector<std::size_t> aDash = DashesFromEnd(strName, 3);
    const std::size_t nLast = aDash[0], nSecond = aDash[1], nThird = aDash[2];
    // The order of the tests matters: nLast - nSecond means something only once nSecond is known
    // to exist. Two dashes are enough, so "01-02-03" is well formed and its bank is read from the
    // start of the name.
    const bool bWellFormed = nSecond != std::string::npos && nSecond != 0 && nLast - nSecond > 1 &&
                             nLast + 1 < strName.size();
    // Unlike ParseLocationCode, this only reports the format and goes on, so all three numbers are
    // set for any name that is not empty.
    if (!bWellFormed)
        ShowLocationFormatError(strName);

    // Read as far as the name goes. A name without "-" is all bank; otherwise the numbers are
    // taken from the end of the name and a missing one gives 0.
    if (nLast == std::string::npos)
    {
        nBank = LeadingInt(strName);
        nBay = 0;
        nLevel = 0;
        return;
    }
    // In "STOCK01-01-02-03" the last three parts give level 3, bay 2 and bank 1. In "5-7" there is
    // no second dash, so level is 7, bay is 5 and bank is 0.
    nLevel = LeadingInt(Between(strName, nLast, std::string::npos));
    nBay = LeadingInt(Between(strName, nSecond, nLast));
    nBank = nSecond == std::string::npos ? 0 : LeadingInt(Between(strName, nThird, nSecond));
}

void ParseLocationCode(const std::string& strCode, std::string& strPrefix, int& nFirst,
                       int& nSecond, int& nThird)
{
    if (strCode.empty())
        return;
    if (strCode.find('-') == std::string::npos)
    {
        // Eight bytes of the code page, as the files hold the code: a prefix of one double-byte
        // character is its first two.
        if (CodePageLength(strCode) != 8)
            return;
        // The fields are cut by code-page bytes: "ST010203" gives "ST", 1, 2 and 3. Cutting UTF-8
        // bytes would split a double-byte prefix, which takes three bytes there.
        strPrefix = CodePageMid(strCode, 0, 2);
        nFirst = LeadingInt(CodePageMid(strCode, 2, 2));
        nSecond = LeadingInt(CodePageMid(strCode, 4, 2));
        nThird = LeadingInt(CodePageMid(strCode, 6, 2));
        return;
    }
    // The fourth dash from the end only bounds the prefix. "A-B-01-02-03" has one, so its prefix
    // is "B"; "ST-01-02-03" has none, and the prefix runs from the start of the code.
    const std::vector<std::size_t> aDash = DashesFromEnd(strCode, 4);
    const std::size_t nLast = aDash[0], nSecondLast = aDash[1], nThirdLast = aDash[2];
    const bool bWellFormed = nThirdLast != std::string::npos && nThirdLast > 0 &&
                             nSecondLast - nThirdLast > 1 && nLast - nSecondLast > 1 &&
                             nLast + 1 < strCode.size();
    if (!bWellFormed)
    {
        ShowLocationFormatError(strCode);
        // Leaves before any output is written, so the caller's earlier values survive a malformed
        // code.
        return;
    }
    strPrefix = Between(strCode, aDash[3], nThirdLast);
    if (strPrefix == "*")
        strPrefix.clear();
    nFirst = LeadingInt(Between(strCode, nThirdLast, nSecondLast));
    nSecond = LeadingInt(Between(strCode, nSecondLast, nLast));
    nThird = LeadingInt(Between(strCode, nLast, std::string::npos));
}

int SplitEFileTitle(const std::string& strPath, std::string& strGroup, std::string& strFirst,
                    std::string& strSecond, std::string& strThird)
{
    const std::string strTitle = FileTitle(strPath);
    const std::size_t nLen = strTitle.size();
    if (nLen < 8 || nLen > 10 || strTitle[0] != 'E')
        return 0;
    // The "E" and three two-character fields take 7 of the bytes, and the group gets the rest.
    // "E01020304" has 9, so the group is "01" and the fields are "02", "03" and "04".
    const std::size_t nGroup = nLen - 7; // 1, 2 or 3 characters
    strGroup = strTitle.substr(1, nGroup);
    strFirst = strTitle.substr(1 + nGroup, 2);
    strSecond = strTitle.substr(3 + nGroup, 2);
    strThird = strTitle.substr(5 + nGroup, 2);
    return 1;
}

std::string EFileNameTail(const std::string& strPath)
{
    const std::size_t nTitle = FileTitle(strPath).size();
    // The tail is the title without its "E" plus four characters for the dot and extension: a
    // title of 8 gives 7 + 4 = 11. Any length other than 8 or 9 is treated as 10, so the result
    // fits only titles that SplitEFileTitle accepts.
    const std::size_t nTail = nTitle == 8 ? 11 : nTitle == 9 ? 12 : 13;
    return strPath.size() > nTail ? strPath.substr(strPath.size() - nTail) : strPath;
}

// Words and texts ---------------------------------------------------------------------------------

std::string NormalizeWord(const std::string& strText)
{
    std::string str = TrimBlanks(strText);
    // Only A to Z are changed, whatever the locale, so the bytes of multi-byte characters pass
    // through untouched.
    for (char& c : str)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return str;
}

int GetPackUnitCode(const std::string& strWord)
{
    const std::string str = NormalizeWord(strWord);
    if (str == "inner")
        return 1;
    if (str == "outer")
        return 2;
    return 0; // "bara" and every other word
}

std::string GetPackUnitText(int nCode)
{
    return nCode == 0 ? "bara" : nCode == 1 ? "inner" : "outer";
}

bool HasDoubleByteChar(const std::string& strText)
{
    // Texts are UTF-8 in memory: the pairs are looked for in the bytes the code page writes for
    // them, so a half-width katakana (one byte there) is no double-byte character. A character
    // the code page cannot hold is a wide one as well; a byte that is no UTF-8 counts as itself.
    int nPrevious = -1;
    // nPrevious lives outside the loop over characters, so a pair can also form across two of
    // them, for instance from a stray lead byte and the ASCII letter after it. Every byte must
    // therefore pass through here, in order.
    auto pair = [&nPrevious](std::uint8_t b)
    {
        const bool bPair = nPrevious >= 0 &&
                           IsCp932LeadByte(static_cast<std::uint8_t>(nPrevious)) &&
                           IsCp932TrailByte(b);
        nPrevious = b;
        return bPair;
    };
    for (std::size_t i = 0; i < strText.size();)
    {
        const auto b = static_cast<std::uint8_t>(strText[i]);
        std::size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 1;
        if (b >= 0xF5)
            n = 1;
        // Setting n to 1 also ends this loop. A sequence cut off by the end of the text is caught
        // here too, before the substr below relies on its length.
        for (std::size_t k = 1; k < n; ++k)
            if (i + k >= strText.size() ||
                (static_cast<std::uint8_t>(strText[i + k]) & 0xC0) != 0x80)
                n = 1; // not a UTF-8 sequence: the byte stands for itself
        if (n == 1)
        {
            if (pair(b))
                return true;
            ++i;
            continue;
        }
        std::string strBytes;
        if (!Utf8ToCp932(std::string_view(strText).substr(i, n), strBytes))
            return true;
        for (char c : strBytes)
            if (pair(static_cast<std::uint8_t>(c)))
                return true;
        i += n;
    }
    return false;
}

bool FlagTextToBits(const std::string& strText, int& nValue)
{
    nValue = 0;
    if (strText.size() > 32)
        return false;
    std::uint32_t nBits = 0;
    for (std::size_t i = 0; i < strText.size(); ++i)
    {
        // The first character is the highest bit of the given length, not of 32: "101" sets bits 2
        // and 0 and gives 5. A 32-character text beginning with "1" comes out negative.
        if (strText[i] == '1')
            nBits |= 1u << (strText.size() - 1 - i);
        else if (strText[i] != '0')
            return false;
        // Stored on each turn, so after a bad character nValue holds the bits read before it: "1x"
        // returns false with nValue 2.
        nValue = static_cast<int>(nBits);
    }
    return true;
}

std::string BitsToFlagText(int nValue)
{
    // Working on the unsigned value keeps the shifts well defined for negative numbers; -1 gives
    // 32 ones.
    const auto nBits = static_cast<std::uint32_t>(nValue);
    std::string str(32, '0');
    for (int i = 0; i < 32; ++i)
        if (nBits & (1u << (31 - i)))
            str[static_cast<std::size_t>(i)] = '1';
    return str;
}

// Code-page order ---------------------------------------------------------------------------------

namespace
{
bool IsPlainAscii(const std::string& str)
{
    for (char c : str)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}
} // namespace

std::string CodePageBytes(const std::string& strText, bool* pbHeld)
{
    std::string strBytes;
    const bool bHeld = Utf8ToCp932(strText, strBytes);
    if (pbHeld != nullptr)
        *pbHeld = bHeld;
    // The fallback hands back UTF-8 bytes, so a caller that converts a piece back must ask for
    // pbHeld first, as CodePageMid does.
    return bHeld ? strBytes : strText;
}

int CompareCodePageBytes(const std::string& a, const std::string& b)
{
    // std::string compares bytes as unsigned values, as the C string comparison does.
    if (IsPlainAscii(a) && IsPlainAscii(b))
        return a.compare(b);
    return CodePageBytes(a).compare(CodePageBytes(b));
}

std::size_t CodePageLength(const std::string& strText)
{
    return IsPlainAscii(strText) ? strText.size() : CodePageBytes(strText).size();
}

std::string CodePageMid(const std::string& strText, std::size_t nPos, std::size_t nBytes)
{
    // The position is tested because substr throws when it starts beyond the end of the text.
    if (IsPlainAscii(strText))
        return nPos < strText.size() ? strText.substr(nPos, nBytes) : std::string();
    bool bHeld = false;
    const std::string strBytes = CodePageBytes(strText, &bHeld);
    if (nPos >= strBytes.size())
        return std::string();
    // A piece that covers the whole text is returned as it came, which spares the conversion back.
    if (nPos == 0 && strBytes.size() - nPos <= nBytes)
        return strText;
    const std::string_view piece = std::string_view(strBytes).substr(nPos, nBytes);
    // When the text was not held, the piece is already cut from the original bytes and must not be
    // converted.
    return bHeld ? Cp932ToUtf8(piece) : std::string(piece);
}

// Lists -------------------------------------------------------------------------------------------

void SortStringList(std::vector<std::string>& aList, int nOrder)
{
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(aList.size());
    // Each text is converted once here instead of at every comparison. std::move is only a cast,
    // and the string is moved when the pair is built, after CodePageBytes has read it. Texts with
    // equal keys are then ordered by their own bytes.
    for (std::string& str : aList)
        keyed.emplace_back(CodePageBytes(str), std::move(str));
    if (nOrder == 1)
        std::sort(keyed.begin(), keyed.end(), std::greater<>());
    else
        std::sort(keyed.begin(), keyed.end());
    for (std::size_t i = 0; i < keyed.size(); ++i)
        aList[i] = std::move(keyed[i].second);
}

void RotateStringList(std::vector<std::string>& aList, const std::string& strKey, int nMode)
{
    const auto itKey = std::find(aList.begin(), aList.end(), strKey);
    if (itKey == aList.end())
        return;
    // The parts are copied out first because aList is replaced as a whole at the end. For a, b, K,
    // c, d with key K, mode 0 gives K c d a b, mode 1 gives c d a b K, mode 2 gives K c d b a and
    // mode 3 gives c d K b a.
    std::vector<std::string> aBefore(aList.begin(), itKey);
    std::string strFound = *itKey;
    std::vector<std::string> aRest(itKey + 1, aList.end());

    std::vector<std::string> aResult;
    if (!(nMode & 1))
        aResult.push_back(strFound);
    aResult.insert(aResult.end(), aRest.begin(), aRest.end());
    if (nMode & 2)
    {
        if (nMode & 1)
            aResult.push_back(strFound);
        aResult.insert(aResult.end(), aBefore.rbegin(), aBefore.rend());
    }
    else
    {
        aResult.insert(aResult.end(), aBefore.begin(), aBefore.end());
        if (nMode & 1)
            aResult.push_back(strFound);
    }
    aList = std::move(aResult);
}

void AppendToStringList(std::vector<std::string>& aList, const std::string& strText)
{
    aList.push_back(strText);
}

// Comma fields ------------------------------------------------------------------------------------

bool SplitCsvFields(const std::string& strLine, const std::array<int, 8>& anWanted,
                    std::array<std::string, 8>& aFields)
{
    std::size_t nPos = 0;
    for (std::size_t i = 0; i < 8; ++i)
    {
        // An unwanted field uses up no comma, so the next wanted one reads the text at the same
        // position.
        if (anWanted[i] == 0)
            continue; // not in the line at all
        const std::size_t nComma = strLine.find(',', nPos);
        aFields[i] =
            strLine.substr(nPos, nComma == std::string::npos ? std::string::npos : nComma - nPos);
        if (nComma != std::string::npos)
        {
            nPos = nComma + 1;
            continue;
        }
        // The line is used up: a later required field is missing.
        for (std::size_t k = i + 1; k < 8; ++k)
            if (anWanted[k] == 1)
                return false;
        break;
    }
    // Entries that were not read are not cleared, only trimmed, so the caller should pass empty
    // strings if it needs to tell them apart.
    for (std::string& str : aFields)
        str = TrimBlanks(str);
    return true;
}

bool CheckCsvFieldCount(const std::string& strLine, int nOptional)
{
    std::array<std::string, 8> aFields;
    // Only the count matters and the fields are dropped. The last wanted field stops at its comma,
    // so a line with more fields passes as well.
    return SplitCsvFields(strLine, {1, 1, 1, 1, nOptional, nOptional, nOptional, 0}, aFields);
}

bool SplitCommaList(const std::string& strText, std::vector<std::string>& aPieces)
{
    aPieces.clear();
    std::size_t nPos = 0;
    for (;;)
    {
        const std::size_t nComma = strText.find(',', nPos);
        aPieces.push_back(TrimBlanks(
            strText.substr(nPos, nComma == std::string::npos ? std::string::npos : nComma - nPos)));
        // The test follows the push, so the text after the last comma counts as a piece: "a,,b,"
        // gives "a", "", "b" and "", and an empty text gives one empty piece.
        if (nComma == std::string::npos)
            break;
        nPos = nComma + 1;
    }
    return true;
}
