/*
 * Checks CDateTime, a count of days from 30 December 1899 with the time of day as its fraction,
 * together with CDateTimeSpan. The tests go from parts to number and back, then through refused
 * parts, formatting, sums and differences, and the current time. Dates before the epoch get rows
 * of their own, because there the fraction does not run in the same direction as time.
 */
#include "platform/Clock.h"
#include "platform/DateTime.h"

#include <gtest/gtest.h>

TEST(CDateTime, WorkedValues)
{
    // The fraction 0.354166... of 24 hours is 8.5 hours, so 08:30.
    const CDateTime dtClock(39115.354166666664);
    EXPECT_EQ(dtClock.Format("%Y-%m-%d %H:%M:%S"), "2007-02-02 08:30:00");
    EXPECT_NEAR(CDateTime(2007, 2, 2, 8, 30, 0).m_dt, 39115.3541666667, 1e-9);
    EXPECT_EQ(CDateTime(1998, 1, 1, 0, 0, 0).m_dt, 35796.0);
    EXPECT_EQ(CDateTime(35796.0).Format("%m/%d/%Y %H:%M:%S"), "01/01/1998 00:00:00");
}

TEST(CDateTime, ConstructionAndParts)
{
    struct
    {
        int y, m, d, h, mi, s;
        // A negative value holds the day in its whole part and the time in the size of its
        // fraction: -1.25 is day -1, 29 December, at 0.25 of a day, 06:00, and not 30 hours before
        // the epoch.
        double dt;
        // Days of the week run from 1 for Sunday to 7 for Saturday; days of the year start at 1.
        int nDow, nDoy;
    } const aCases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0, 7, 364},
        {1899, 12, 31, 12, 0, 0, 1.5, 1, 365},
        {1899, 12, 29, 6, 0, 0, -1.25, 6, 363}, // before the epoch: the time stays positive
        {1800, 1, 1, 18, 0, 0, -36522.75, 4, 1},
        {1900, 3, 1, 0, 0, 0, 61.0, 5, 60}, // 1900 has no 29 February
        {2000, 2, 29, 23, 59, 59, 36585.99998842592, 3, 60},
        {100, 1, 1, 0, 0, 0, -657434.0, 6, 1},
        {9999, 12, 31, 0, 0, 0, 2958465.0, 6, 365},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.dt);
        const CDateTime dt(c.y, c.m, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(dt.GetStatus(), CDateTime::valid);
        // 1e-9 of a day is under a tenth of a millisecond, far finer than the one-second parts.
        EXPECT_NEAR(dt.m_dt, c.dt, 1e-9);
        const CDateTime back(c.dt);
        EXPECT_EQ(back.GetYear(), c.y);
        EXPECT_EQ(back.GetMonth(), c.m);
        EXPECT_EQ(back.GetDay(), c.d);
        EXPECT_EQ(back.GetHour(), c.h);
        EXPECT_EQ(back.GetMinute(), c.mi);
        // Seconds must be rounded, not cut off: 36585.99998842592 lies a fraction of a microsecond
        // short of 23:59:59, and truncation would give 58.
        EXPECT_EQ(back.GetSecond(), c.s);
        EXPECT_EQ(back.GetDayOfWeek(), c.nDow);
        EXPECT_EQ(back.GetDayOfYear(), c.nDoy);
    }
}

// Each row breaks one limit: years run from 100 to 9999, months and days must exist in the
// calendar (2007 has no 29 February), and hours, minutes and seconds must not reach 24, 60 and 60
// or be negative.
TEST(CDateTime, OutOfRangePartsAreInvalid)
{
    struct
    {
        int y, m, d, h, mi, s;
    } const aCases[] = {
        {99, 12, 31, 0, 0, 0},  {10000, 1, 1, 0, 0, 0}, {2007, 0, 1, 0, 0, 0},
        {2007, 13, 1, 0, 0, 0}, {2007, 2, 29, 0, 0, 0}, {2007, 4, 31, 0, 0, 0},
        {2007, 1, 0, 0, 0, 0},  {2007, 1, 1, 24, 0, 0}, {2007, 1, 1, -1, 0, 0},
        {2007, 1, 1, 0, 60, 0}, {2007, 1, 1, 0, 0, 60}, {2007, 1, 1, 0, 0, -1},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.y << "-" << c.m << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s);
        CDateTime dt(c.y, c.m, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(dt.GetStatus(), CDateTime::invalid);
        EXPECT_EQ(dt.Format("%Y"), "");
        EXPECT_EQ(dt.GetYear(), -1);
        // SetDateTime reports refused parts by a result other than 0.
        EXPECT_NE(dt.SetDateTime(c.y, c.m, c.d, c.h, c.mi, c.s), 0);
    }
    CDateTime dtNull(5.0);
    // The null status alone empties the text, although the number 5.0 is a good date.
    dtNull.SetStatus(CDateTime::null);
    EXPECT_EQ(dtNull.Format("%H"), "");
    EXPECT_EQ(CDateTime(1e9).Format("%Y"), ""); // beyond year 9999
}

TEST(CDateTime, Format)
{
    const CDateTime dt(2007, 2, 3, 8, 5, 9); // a Saturday
    struct
    {
        // The # flag drops leading zeros from numbers and turns %x into the long date. An unknown
        // code, or a lone % at the end, is copied as it stands. %j gives 034 here, 31 days of
        // January plus 3.
        const char* pszFormat;
        const char* pszText;
    } const aCases[] = {
        {"%H:%M:%S", "08:05:09"},
        {"%m/%d/%Y", "02/03/2007"},
        {"%#m/%#d/%Y %#H:%#M:%#S", "2/3/2007 8:5:9"},
        {"%y %j %#j", "07 034 34"},
        {"%a %A %b %B", "Sat Saturday Feb February"},
        {"%I %p", "08 AM"},
        {"%x %X", "02/03/07 08:05:09"},
        {"%#x", "Saturday, February 3, 2007"},
        {"%c", "02/03/07 08:05:09"},
        {"100%% %q", "100% %q"},
        {"trailing %", "trailing %"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszFormat);
        EXPECT_EQ(dt.Format(c.pszFormat), c.pszText);
    }
    // Noon and midnight both show as 12 on the twelve-hour clock; only %p tells them apart.
    EXPECT_EQ(CDateTime(2007, 2, 3, 12, 0, 0).Format("%I %p"), "12 PM");
    EXPECT_EQ(CDateTime(2007, 2, 3, 0, 30, 0).Format("%I %p"), "12 AM");
}

TEST(CDateTime, Arithmetic)
{
    EXPECT_DOUBLE_EQ(CDateTimeSpan(1, 12, 0, 0).GetTotalDays(), 1.5);
    EXPECT_DOUBLE_EQ(CDateTimeSpan(0, 0, 1, 30).GetTotalSeconds(), 90.0);

    struct
    {
        CDateTime dt;
        double dSpan;
        const char* pszResult;
    } const aCases[] = {
        {CDateTime(2007, 2, 2, 8, 30, 0), 1.0 / 24, "2007-02-02 09:30:00"},
        {CDateTime(2007, 2, 28, 23, 0, 0), 2.0 / 24, "2007-03-01 01:00:00"},
        {CDateTime(1899, 12, 30, 3, 0, 0), -0.25, "1899-12-29 21:00:00"}, // across the epoch
        {CDateTime(1899, 12, 29, 18, 0, 0), 0.5, "1899-12-30 06:00:00"},
        {CDateTime(1899, 12, 28, 6, 0, 0), 1.0, "1899-12-29 06:00:00"}, // both sides negative
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszResult);
        // The sum cannot simply add the stored numbers across the epoch. 30 December 03:00 is
        // 0.125, and adding -0.25 gives -0.125, which would read as 03:00 on the same day; the
        // right answer, 29 December 21:00, is stored as -1.875.
        const CDateTime dtSum = c.dt + CDateTimeSpan(c.dSpan);
        EXPECT_EQ(dtSum.Format("%Y-%m-%d %H:%M:%S"), c.pszResult);
        // Differences need the same care: -1.875 minus 0.125 is -2, yet the two times are only a
        // quarter of a day apart.
        EXPECT_NEAR((dtSum - c.dt).GetTotalDays(), c.dSpan, 1e-9);
        EXPECT_EQ((dtSum - CDateTimeSpan(c.dSpan)).Format("%Y-%m-%d %H:%M:%S"),
                  c.dt.Format("%Y-%m-%d %H:%M:%S"));
    }

    CDateTime dt(2007, 2, 2, 8, 30, 0);
    dt += CDateTimeSpan(0, 0, 0, 30);
    EXPECT_EQ(dt.Format("%H:%M:%S"), "08:30:30");
    EXPECT_TRUE(CDateTime(2007, 1, 1, 0, 0, 0) < dt);

    // Month 13 makes the operand invalid, and the sum must keep that status instead of yielding a
    // plausible date.
    const CDateTime dtInvalid(2007, 13, 1, 0, 0, 0);
    EXPECT_EQ((dtInvalid + CDateTimeSpan(1.0)).GetStatus(), CDateTime::invalid);
}

TEST(CDateTime, CurrentTimeIsValid)
{
    // Reads the machine's own clock when no test clock is installed, so the machine must be set to
    // 2020 or later.
    const CDateTime dt = CDateTime::GetCurrentTime();
    EXPECT_EQ(dt.GetStatus(), CDateTime::valid);
    EXPECT_GE(dt.GetYear(), 2020);
}

TEST(CDateTime, CurrentTimeComesFromThePlatformClock)
{
    CScopedTestClock clock(39115.354166666664);
    EXPECT_EQ(CDateTime::GetCurrentTime().Format("%m/%d/%Y %H:%M:%S"), "02/02/2007 08:30:00");
}
