#include "kernel/TimeFunctions.h"

#include "kernel/RunContext.h"
#include "kernel/TextFunctions.h"
#include "platform/DateTime.h"

#include <cmath>

#include "platform/Safeguards.h"

bool ParseTimeText(const std::string& strText, int& nHours, int& nMinutes, int& nSeconds)
{
    const std::string str = TrimBlanks(strText);
    if (str.size() != 8)
        return false;
    const std::size_t nColon1 = str.find(':');
    if (nColon1 != 2)
        return false;
    // The seconds are the two characters after the minutes' separator, whatever they hold:
    // each part counts only by its leading digits.
    if (str.find(':', 3) != 5)
        return false;
    nHours = LeadingInt(str.substr(0, 2));
    nMinutes = LeadingInt(str.substr(3, 2));
    nSeconds = LeadingInt(str.substr(6, 2));
    return true;
}

bool TimeTextToDateTime(const std::string& strText, CDateTime& result, const CRunContext* pDoc)
{
    int nHours = 0, nMinutes = 0, nSeconds = 0;
    if (!pDoc || !ParseTimeText(strText, nHours, nMinutes, nSeconds))
        return false;
    // A field out of range is no time of day: it is refused rather than reported as read with
    // an invalid date-time. No schedule file writes 24:00:00 for the end of a day.
    if (nHours < 0 || nHours > 23 || nMinutes < 0 || nMinutes > 59 || nSeconds < 0 || nSeconds > 59)
        return false;
    const CDateTime start = pDoc->GetStartDate();
    if (start.GetStatus() != CDateTime::valid)
        return false;
    const CDateTime dt(start.GetYear(), start.GetMonth(), start.GetDay(), nHours, nMinutes,
                       nSeconds);
    if (dt.GetStatus() != CDateTime::valid)
        return false;
    result = dt;
    return true;
}

bool TimeTextToSeconds(const std::string& strText, float& fSeconds, const CRunContext* pDoc)
{
    CDateTime dt;
    if (!TimeTextToDateTime(strText, dt, pDoc))
        return false;
    // Rounded to the nearest second: the span in days carries a tiny representation error
    // either way, and truncating it would turn one hour before the start into -3599 seconds.
    const double dSeconds = (dt - pDoc->GetStartDate()).GetTotalSeconds();
    fSeconds = static_cast<float>(std::round(dSeconds));
    return true;
}

bool ParseTimeRangeLine(const std::string& strLine, std::string& strStart, std::string& strEnd,
                        int& nNumber, const CRunContext* pDoc)
{
    CDateTime dt;
    const std::size_t nComma1 = strLine.find(',');
    strStart = TrimBlanks(strLine.substr(0, nComma1));
    if (!TimeTextToDateTime(strStart, dt, pDoc))
        return false;
    const std::string strRest =
        nComma1 == std::string::npos ? std::string() : strLine.substr(nComma1 + 1);
    const std::size_t nComma2 = strRest.find(',');
    strEnd = TrimBlanks(strRest.substr(0, nComma2));
    if (!TimeTextToDateTime(strEnd, dt, pDoc))
        return false;
    nNumber = nComma2 == std::string::npos ? 0 : LeadingInt(strRest.substr(nComma2 + 1));
    return true;
}

bool ParseTimedLine(const std::string& strLine, int nWant1, int nWant2, int nWant3,
                    std::string& strText1, float& fSeconds, std::string& strText3,
                    const CRunContext* pDoc)
{
    std::array<std::string, 8> aFields;
    if (!SplitCsvFields(strLine, {nWant1, nWant2, nWant3, 0, 0, 0, 0, 0}, aFields))
        return false;
    if (nWant1 == 1)
        strText1 = aFields[0];
    if (nWant2 == 1)
    {
        float f = 0.0f;
        if (!TimeTextToSeconds(aFields[1], f, pDoc))
            return false;
        fSeconds = f;
    }
    if (nWant3 == 1)
        strText3 = aFields[2];
    return true;
}
