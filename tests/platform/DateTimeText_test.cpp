/*
 * Runs ReadFixedDateTime and HasDatePart over texts that are read or refused, comparing the result
 * through CDateTime::Format. Two-digit years turn at 84: 83 is read as 2083, 84 as 1984. A time
 * without a date falls on day zero, 1899/12/30.
 */
#include "platform/DateTimeText.h"

#include <gtest/gtest.h>
#include <string>

TEST(ReadFixedDateTime, ReadsTheDateFormsOfDataFilesAndATimeOfDay)
{
    struct
    {
        const char* pszText;
        const char* pszRead; // "%Y/%m/%d %H:%M:%S", or null when refused
        bool bHasDate;
    } const aCases[] = {
        {"12/01/2003 08:00:00", "2003/12/01 08:00:00", true},
        {"2004/01/15 07:05", "2004/01/15 07:05:00", true},
        {" 99/12/31 23:59 ", "1999/12/31 23:59:00", true},
        {"83/01/01 00:00", "2083/01/01 00:00:00", true},
        {"84/01/01", "1984/01/01 00:00:00", true},
        {"08:30", "1899/12/30 08:30:00", false},
        {"8:30:15", "1899/12/30 08:30:15", false},
        {"02/30/2004 08:00", nullptr, false},
        {"2004/13/01", nullptr, false},
        {"24:00", nullptr, false},
        {"12/01/2003 08", nullptr, false},
        {"12-01-2003", nullptr, false},
        {"", nullptr, false},
        {"1/2/3/4", nullptr, false},
        {"12/01/2003 08:00 x", nullptr, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszText);
        // A start value that no row reads as its result, so a refused text that still changed dt
        // would show up below.
        CDateTime dt(1.5);
        const bool bRead = ReadFixedDateTime(c.pszText, dt);
        EXPECT_EQ(bRead, c.pszRead != nullptr);
        EXPECT_EQ(dt.Format("%Y/%m/%d %H:%M:%S"),
                  c.pszRead != nullptr ? c.pszRead : "1899/12/31 12:00:00"); // untouched
        // A refused text counts as having no date, even one shaped like a date such as 2004/13/01.
        EXPECT_EQ(HasDatePart(c.pszText), c.bHasDate);
    }
}
