/*
 * Converts between calendar parts and a day count from 30 December 1899, formats dates and does
 * arithmetic on them. SetDateTime checks the parts and builds the stored value; the getters and
 * Format all go back through Split, which rounds to whole seconds. Stored values before the zero
 * date are not linear in time, so sums and differences pass through ToContinuous, and sums return
 * through FromContinuous. The current time comes from the installed platform clock, so a test
 * clock governs it too.
 */
#include "platform/DateTime.h"

#include "platform/Clock.h"

#include <cmath>

#include "platform/Safeguards.h"

namespace
{
// The model format's range of dates: 1 January 100 to 31 December 9999.
constexpr double MIN_DATE = -657434.0;
constexpr double MAX_DATE = 2958466.0; // exclusive
constexpr long long SECONDS_PER_DAY = 86400;

// Days from 30 December 1899 to a civil date (proleptic Gregorian calendar).
long long DaysFromCivil(long long y, int m, int d)
{
    // Years are counted from March here, so January and February belong to the year before and the
    // leap day falls at the end.
    y -= m <= 2;
    // Rounds toward minus infinity for negative years; plain division would truncate toward zero
    // and make yoe negative.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // The term with 153 gives the days before a month counted from March: April (1) gives 155 / 5
    // = 31, May (2) gives 308 / 5 = 61.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 25569; // 25569: 1 January 1970 in the format's days
}

// The inverse of DaysFromCivil, using the same 400-year eras of 146097 days and the same years
// starting in March.
void CivilFromDays(long long nDays, int& y, int& m, int& d)
{
    const long long z = nDays - 25569 + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // Takes out the leap days accumulated within the era before dividing by 365, so the last day
    // of a leap year is not counted into the next one.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Months 1 and 2 close the March-based year, so their civil year is one higher.
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

bool IsLeapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, since it indexes the table directly.
int DaysInMonth(int y, int m)
{
    static const int aDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : aDays[m - 1];
}

// The stored value counts days before 30 December 1899 as negative with the time of day still
// a positive fraction (-1.25 is 29 December 1899 06:00). Arithmetic works on the continuous
// value (-0.75 for that instant) and converts back.
double ToContinuous(double dt)
{
    // Between -1 and 0 the day is zero and only the time counts: -0.25 becomes 0.25, so both mean
    // 06:00 on 30 December 1899.
    if (dt >= 0.0)
        return dt;
    const double dDays = std::ceil(dt); // the day, toward zero
    return dDays - (dt - dDays);        // plus the positive time of day
}

double FromContinuous(double d)
{
    if (d >= 0.0)
        return d;
    const double dDays = std::floor(d); // the day (negative)
    return dDays - (d - dDays);         // minus the time of day as a positive fraction
}

struct CParts
{
    int y, m, d, h, mi, s, dow, doy;
};

// Splits a valid stored value, rounded to the nearest second.
bool Split(const CDateTime& dt, CParts& p)
{
    // Written as a negated range test so that a NaN, which fails every comparison, is rejected
    // too.
    if (dt.m_status != CDateTime::valid || !(dt.m_dt >= MIN_DATE && dt.m_dt < MAX_DATE))
        return false;
    // Rounding the whole value before splitting lets the carry reach every part: 23:59:59.7
    // becomes 00:00:00 of the next day, never a second of 60.
    const long long nSeconds = std::llround(ToContinuous(dt.m_dt) * SECONDS_PER_DAY);
    long long nDays = nSeconds / SECONDS_PER_DAY;
    long long nRest = nSeconds % SECONDS_PER_DAY;
    // Division truncates toward zero, so times before the zero date leave a negative rest. For
    // -0.75 days, -64800 s gives day 0 and rest -64800, corrected to day -1 and 21600 s, which is
    // 06:00.
    if (nRest < 0)
    {
        nRest += SECONDS_PER_DAY;
        --nDays;
    }
    CivilFromDays(nDays, p.y, p.m, p.d);
    p.h = static_cast<int>(nRest / 3600);
    p.mi = static_cast<int>(nRest / 60 % 60);
    p.s = static_cast<int>(nRest % 60);
    // 30 December 1899 was a Saturday (7).
    p.dow = static_cast<int>(((nDays % 7) + 7 + 6) % 7) + 1;
    // Counts from 1 January of the same year, which is day 1.
    p.doy = static_cast<int>(nDays - DaysFromCivil(p.y, 1, 1)) + 1;
    return true;
}

const char* const g_aMonths[12] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};
const char* const g_aDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                "Thursday", "Friday", "Saturday"};

// The width is a minimum: shorter numbers get leading zeros, longer ones are never cut.
void AppendNumber(std::string& str, int n, int nWidth, bool bNoPad)
{
    std::string strDigits = std::to_string(n);
    if (!bNoPad)
    {
        while (static_cast<int>(strDigits.size()) < nWidth)
            strDigits.insert(strDigits.begin(), '0');
    }
    str += strDigits;
}

void FormatParts(std::string& str, const char* pszFormat, const CParts& p)
{
    for (const char* pc = pszFormat; *pc != '\0'; ++pc)
    {
        if (*pc != '%')
        {
            str += *pc;
            continue;
        }
        const char* pStart = pc;
        bool bAlt = false;
        if (pc[1] == '#')
        {
            bAlt = true;
            // Stepping onto the "#" puts the code letter at pc[1] with or without the flag.
            ++pc;
        }
        const char c = pc[1];
        // A format ending in "%" or "%#" keeps that tail as written. Returning here also stops the
        // loop from stepping past the terminator.
        if (c == '\0')
        {
            str.append(pStart);
            return;
        }
        ++pc;
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        const int nHour12 = p.h % 12 == 0 ? 12 : p.h % 12;
        switch (c)
        {
        case 'Y':
            AppendNumber(str, p.y, 4, bAlt);
            break;
        case 'y':
            AppendNumber(str, p.y % 100, 2, bAlt);
            break;
        case 'm':
            AppendNumber(str, p.m, 2, bAlt);
            break;
        case 'd':
            AppendNumber(str, p.d, 2, bAlt);
            break;
        case 'H':
            AppendNumber(str, p.h, 2, bAlt);
            break;
        case 'I':
            AppendNumber(str, nHour12, 2, bAlt);
            break;
        case 'M':
            AppendNumber(str, p.mi, 2, bAlt);
            break;
        case 'S':
            AppendNumber(str, p.s, 2, bAlt);
            break;
        case 'j':
            AppendNumber(str, p.doy, 3, bAlt);
            break;
        case 'w':
            AppendNumber(str, p.dow - 1, 1, bAlt);
            break;
        case 'p':
            str += p.h < 12 ? "AM" : "PM";
            break;
        case 'b':
            // The abbreviations are the first three letters of the full English names, whatever
            // the locale.
            str.append(g_aMonths[p.m - 1], 3);
            break;
        case 'B':
            str += g_aMonths[p.m - 1];
            break;
        case 'a':
            str.append(g_aDays[p.dow - 1], 3);
            break;
        case 'A':
            str += g_aDays[p.dow - 1];
            break;
        // "#" on the date forms gives the long date.
        case 'x':
            // The nested formats hold none of the codes x, X and c, so the recursion goes only one
            // level deep.
            FormatParts(str, bAlt ? "%A, %B %#d, %Y" : "%m/%d/%y", p);
            break;
        case 'X':
            FormatParts(str, "%H:%M:%S", p);
            break;
        case 'c':
            FormatParts(str, bAlt ? "%A, %B %#d, %Y %H:%M:%S" : "%m/%d/%y %H:%M:%S", p);
            break;
        case '%':
            str += '%';
            break;
        default:
            str.append(pStart, pc + 1);
            break; // unknown codes stand as written
        }
    }
}
} // namespace

// The parts are summed without range checks, so 36 hours simply make 1.5 days, and negative parts
// shorten the span.
CDateTimeSpan::CDateTimeSpan(long nDays, int nHours, int nMinutes, int nSeconds)
    : m_dSpan(static_cast<double>(nDays) + nHours / 24.0 + nMinutes / 1440.0 + nSeconds / 86400.0)
{
}

CDateTime::CDateTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond)
{
    SetDateTime(nYear, nMonth, nDay, nHour, nMinute, nSecond);
}

int CDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond)
{
    // The month is tested before the day because DaysInMonth would otherwise index outside its
    // table.
    if (nYear < 100 || nYear > 9999 || nMonth < 1 || nMonth > 12 || nDay < 1 ||
        nDay > DaysInMonth(nYear, nMonth) || nHour < 0 || nHour > 23 || nMinute < 0 ||
        nMinute > 59 || nSecond < 0 || nSecond > 59)
    {
        m_dt = 0.0;
        m_status = invalid;
        return 1;
    }
    const double dDays = static_cast<double>(DaysFromCivil(nYear, nMonth, nDay));
    const double dTime = (nHour * 3600 + nMinute * 60 + nSecond) / 86400.0;
    // Before the zero date the time is subtracted to fit the stored form: 29 December 1899 06:00
    // is -1 - 0.25 = -1.25.
    m_dt = dDays >= 0.0 ? dDays + dTime : dDays - dTime;
    m_status = valid;
    return 0;
}

CDateTime CDateTime::GetCurrentTime()
{
    return CDateTime(GetClock().GetLocalTime());
}

int CDateTime::GetYear() const
{
    CParts p;
    // Like the other getters, answers -1 when the status is not valid or the value lies outside
    // the date range.
    return Split(*this, p) ? p.y : -1;
}

int CDateTime::GetMonth() const
{
    CParts p;
    return Split(*this, p) ? p.m : -1;
}

int CDateTime::GetDay() const
{
    CParts p;
    return Split(*this, p) ? p.d : -1;
}

int CDateTime::GetHour() const
{
    CParts p;
    return Split(*this, p) ? p.h : -1;
}

int CDateTime::GetMinute() const
{
    CParts p;
    return Split(*this, p) ? p.mi : -1;
}

int CDateTime::GetSecond() const
{
    CParts p;
    return Split(*this, p) ? p.s : -1;
}

int CDateTime::GetDayOfWeek() const
{
    CParts p;
    return Split(*this, p) ? p.dow : -1;
}

int CDateTime::GetDayOfYear() const
{
    CParts p;
    return Split(*this, p) ? p.doy : -1;
}

std::string CDateTime::Format(const char* pszFormat) const
{
    std::string str;
    CParts p;
    if (pszFormat == nullptr || !Split(*this, p))
        return str;
    FormatParts(str, pszFormat, p);
    return str;
}

CDateTime CDateTime::operator+(const CDateTimeSpan& span) const
{
    // An invalid or null date-time passes through unchanged and keeps its status.
    if (m_status != valid)
        return *this;
    CDateTime dt(FromContinuous(ToContinuous(m_dt) + span.m_dSpan));
    // A result outside the range keeps its value and is only marked invalid.
    if (!(dt.m_dt >= MIN_DATE && dt.m_dt < MAX_DATE))
        dt.m_status = invalid;
    return dt;
}

CDateTime CDateTime::operator-(const CDateTimeSpan& span) const
{
    return *this + CDateTimeSpan(-span.m_dSpan);
}

CDateTimeSpan CDateTime::operator-(const CDateTime& other) const
{
    // Without two valid ends the difference is a zero span, which a caller cannot tell from equal
    // times.
    if (m_status != valid || other.m_status != valid)
        return CDateTimeSpan();
    // Subtracting the stored values would be wrong across the zero date: from -1.25 to 0.25 they
    // differ by 1.5, while the real distance is 0.25 - (-0.75) = 1 day.
    return CDateTimeSpan(ToContinuous(m_dt) - ToContinuous(other.m_dt));
}
