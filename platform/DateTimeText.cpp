/*
 * Reads dates and times typed in a few fixed numeric forms, independent of the locale.
 * ReadFixedDateTime trims the text, splits it at the first blank and hands the pieces to ReadDate
 * and ReadTime, both built on ReadParts. Those check the shape of the numbers, and CDateTime then
 * checks the calendar. The caller's result is written only when everything succeeded.
 */
#include "platform/DateTimeText.h"

#include <array>
#include <cstddef>

#include "platform/Safeguards.h"

namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads up to nMaxParts unsigned numbers separated by chSep; answers the count read and the
// digit count of each. False on any other character or an empty or overlong number.
bool ReadParts(std::string_view str, char chSep, std::size_t nMaxParts, std::array<int, 3>& values,
               std::array<int, 3>& digits, std::size_t& nParts)
{
    nParts = 0;
    std::size_t i = 0;
    while (true)
    {
        // Stops before a number beyond the limit is stored; the arrays hold three, so nMaxParts
        // must not exceed 3.
        if (nParts == nMaxParts)
            return false;
        int nValue = 0, nDigits = 0;
        while (i < str.size() && IsDigit(str[i]))
        {
            // Four digits are enough for a year, and the limit also keeps nValue from overflowing.
            if (++nDigits > 4)
                return false;
            nValue = nValue * 10 + (str[i] - '0');
            ++i;
        }
        // Catches an empty text, doubled separators and a trailing one, as in "12:".
        if (nDigits == 0)
            return false;
        values[nParts] = nValue;
        digits[nParts] = nDigits;
        ++nParts;
        if (i == str.size())
            return true;
        if (str[i] != chSep)
            return false;
        ++i;
    }
}

std::string_view Trim(std::string_view str)
{
    while (!str.empty() && (str.front() == ' ' || str.front() == '\t'))
        str.remove_prefix(1);
    while (!str.empty() &&
           (str.back() == ' ' || str.back() == '\t' || str.back() == '\r' || str.back() == '\n'))
        str.remove_suffix(1);
    return str;
}

bool ReadDate(std::string_view str, int& nYear, int& nMonth, int& nDay)
{
    std::array<int, 3> v{}, d{};
    std::size_t n = 0;
    if (!ReadParts(str, '/', 3, v, d, n) || n != 3)
        return false;
    // The position of the four-digit number decides the order: "2007/2/3" is read year first,
    // "2/3/2007" month first, and both mean 3 February.
    if (d[0] == 4)
    {
        nYear = v[0];
        nMonth = v[1];
        nDay = v[2];
    }
    else if (d[2] == 4)
    {
        nMonth = v[0];
        nDay = v[1];
        nYear = v[2];
    }
    else if (d[0] <= 2 && d[1] <= 2 && d[2] <= 2)
    {
        // Two-digit years up to 83 fall in the 2000s and later ones in the 1900s: 83 is 2083, 84
        // is 1984.
        nYear = v[0] <= 83 ? 2000 + v[0] : 1900 + v[0];
        nMonth = v[1];
        nDay = v[2];
    }
    else
        return false;
    return true;
}

bool ReadTime(std::string_view str, int& nHour, int& nMinute, int& nSecond)
{
    std::array<int, 3> v{}, d{};
    std::size_t n = 0;
    if (!ReadParts(str, ':', 3, v, d, n) || n < 2 || d[0] > 2 || d[1] > 2 || (n == 3 && d[2] > 2))
        return false;
    nHour = v[0];
    nMinute = v[1];
    nSecond = n == 3 ? v[2] : 0;
    return nHour < 24 && nMinute < 60 && nSecond < 60;
}
} // namespace

bool ReadFixedDateTime(std::string_view strText, CDateTime& result)
{
    const std::string_view str = Trim(strText);
    if (str.empty())
        return false;
    std::size_t nBlank = str.find_first_of(" \t");
    std::string_view strDate, strTime;
    if (nBlank == std::string_view::npos)
    {
        // Without a blank there is only one part, and a slash marks it as a date.
        if (str.find('/') != std::string_view::npos)
            strDate = str;
        else
            strTime = str;
    }
    else
    {
        strDate = str.substr(0, nBlank);
        strTime = Trim(str.substr(nBlank));
        if (strTime.empty())
            return false;
    }
    // The defaults are the zero date at midnight, so a time alone gives just its day fraction:
    // "06:00" yields 0.25.
    int nYear = 1899, nMonth = 12, nDay = 30, nHour = 0, nMinute = 0, nSecond = 0;
    if (!strDate.empty() && !ReadDate(strDate, nYear, nMonth, nDay))
        return false;
    if (!strTime.empty() && !ReadTime(strTime, nHour, nMinute, nSecond))
        return false;
    CDateTime dt(nYear, nMonth, nDay, nHour, nMinute, nSecond);
    if (dt.GetStatus() != CDateTime::valid)
        return false;
    result = dt;
    return true;
}

// Judges by the value read, not by the text: "1899/12/30 08:00" also counts as having no date.
// Unreadable text answers false.
bool HasDatePart(std::string_view strText)
{
    CDateTime dt;
    if (!ReadFixedDateTime(strText, dt))
        return false;
    // The zero date holds the days 0 up to 1: a time of day alone.
    return !(dt.m_dt >= 0.0 && dt.m_dt < 1.0);
}
