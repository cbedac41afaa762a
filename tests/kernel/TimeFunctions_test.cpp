/*
 * Tests the reading of clock texts such as "08:30:05" and their conversion to seconds relative to
 * a run's start. The checks build on each other: first the bare shape of the text, then the range
 * of hours, minutes and seconds, then whole comma lines that contain times. Conversions need a run
 * context with a valid start, because that supplies the date and the zero point. Results of
 * refused input are compared with preset values to show that nothing was written.
 */
#include "KernelTestContext.h"
#include "kernel/TimeFunctions.h"

#include <gtest/gtest.h>

namespace
{
// The date is fixed so that tests can check it in converted times; the clock part is the zero
// point for seconds.
CTestRunContext StartingAt(int nHour, int nMinute, int nSecond)
{
    CTestRunContext doc;
    doc.m_start = CDateTime(2026, 1, 10, nHour, nMinute, nSecond);
    return doc;
}
} // namespace

TEST(TimeFunctions, TimeTextsAreEightCharactersInTwoDigitParts)
{
    // The shape is eight characters after trimming, with colons at index 2 and 5. "08:3:005" has
    // the right length but its second colon is at index 4, so it fails. The range is left to the
    // conversions, which is why "25:99:99" is read here.
    struct
    {
        const char* pszText;
        bool bRead;
        int h, m, s;
    } const aCases[] = {
        {" 08:30:05 ", true, 8, 30, 5},
        {"12:34:5x", true, 12, 34, 5},
        {"25:99:99", true, 25, 99, 99}, // not range-checked here
        {"8:30:05", false, 0, 0, 0},
        {"08-30-05", false, 0, 0, 0},
        {"08:3:005", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        // the seconds are the last two characters, read by their leading digits
        {"08:30:0:", true, 8, 30, 0},
        {"08:30::5", true, 8, 30, 0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszText);
        int h = -1, m = -1, s = -1;
        ASSERT_EQ(ParseTimeText(c.pszText, h, m, s), c.bRead);
        if (c.bRead)
        {
            EXPECT_EQ(h, c.h);
            EXPECT_EQ(m, c.m);
            EXPECT_EQ(s, c.s);
        }
    }
}

TEST(TimeFunctions, SecondsCountFromTheStartRoundedToWholeSeconds)
{
    // With a start at 06:00:00, "23:59:59" is 17 * 3600 + 59 * 60 + 59 = 64799 seconds later, and
    // midnight is 21600 seconds earlier. It belongs to the same day and does not roll over to the
    // next.
    const CTestRunContext doc = StartingAt(6, 0, 0);
    struct
    {
        const char* pszText;
        float fSeconds;
    } const aCases[] =
        {
            {"07:00:00", 3600.0f},  {"06:00:00", 0.0f},
            {"05:00:00", -3600.0f}, // a whole hour before the start, not -3599
            {"06:00:01", 1.0f},     {"05:59:59", -1.0f},
            {"23:59:59", 64799.0f}, {"00:00:00", -21600.0f},
        };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszText);
        float f = 12345.0f;
        ASSERT_TRUE(TimeTextToSeconds(c.pszText, f, &doc));
        EXPECT_EQ(f, c.fSeconds);
    }
}

TEST(TimeFunctions, OutOfRangeTimesAreRefused)
{
    const CTestRunContext doc = StartingAt(8, 30, 0);
    // "-1:00:00" is eight characters long with its colons in place, so the shape check cannot stop
    // it; the range check has to.
    for (const char* psz : {"25:00:00", "24:00:00", "10:60:00", "10:00:60", "-1:00:00"})
    {
        SCOPED_TRACE(psz);
        // Odd presets make any write visible: both outputs must still hold them after the refusal.
        CDateTime dt(1.5);
        float f = 7.0f;
        EXPECT_FALSE(TimeTextToDateTime(psz, dt, &doc));
        EXPECT_EQ(dt.m_dt, 1.5);
        EXPECT_FALSE(TimeTextToSeconds(psz, f, &doc));
        EXPECT_EQ(f, 7.0f);
    }

    CDateTime dt;
    // The day comes from the start of the run and the clock from the text, so the start's own
    // 08:30 does not show in the result.
    ASSERT_TRUE(TimeTextToDateTime("17:45:30", dt, &doc));
    EXPECT_EQ(dt.GetYear(), 2026);
    EXPECT_EQ(dt.GetDay(), 10);
    EXPECT_EQ(dt.GetHour(), 17);
    EXPECT_EQ(dt.GetMinute(), 45);
    EXPECT_EQ(dt.GetSecond(), 30);

    // Without a context, or with a start marked invalid, there is no day to put the time on, and
    // even a good text is refused.
    EXPECT_FALSE(TimeTextToDateTime("17:45:30", dt, nullptr));
    CTestRunContext noStart;
    noStart.m_start.SetStatus(CDateTime::invalid);
    EXPECT_FALSE(TimeTextToDateTime("17:45:30", dt, &noStart));
}

TEST(TimeFunctions, TimeRangeAndTimedLines)
{
    const CTestRunContext doc = StartingAt(8, 0, 0);
    // Blanks after the commas must make no difference to the times or to the number.
    for (const char* pszLine : {"08:00:00,09:00:00,5", "08:00:00, 09:00:00, 5"})
    {
        std::string strStart, strEnd;
        int n = -1;
        ASSERT_TRUE(ParseTimeRangeLine(pszLine, strStart, strEnd, n, &doc)) << pszLine;
        EXPECT_EQ(strStart, "08:00:00");
        EXPECT_EQ(strEnd, "09:00:00");
        EXPECT_EQ(n, 5);
    }
    std::string strStart, strEnd;
    int n = -1;
    // Both times are required and must have the full eight-character shape: "9:00" fails, and so
    // does a missing end.
    EXPECT_FALSE(ParseTimeRangeLine("08:00:00,9:00,5", strStart, strEnd, n, &doc));
    EXPECT_FALSE(ParseTimeRangeLine("08:00:00", strStart, strEnd, n, &doc));
    ASSERT_TRUE(ParseTimeRangeLine("08:00:00,09:00:00", strStart, strEnd, n, &doc));
    // The number is optional and reads as 0 when the line stops after the two times.
    EXPECT_EQ(n, 0);

    std::string str1 = "old1", str3 = "old3";
    float f = -1.0f;
    // The time is stored as seconds from the start: 08:00:10 less 08:00:00 is 10.
    ASSERT_TRUE(ParseTimedLine("b001, 08:00:10 ,DEST", 1, 1, 1, str1, f, str3, &doc));
    EXPECT_EQ(str1, "b001");
    EXPECT_EQ(f, 10.0f);
    EXPECT_EQ(str3, "DEST");

    // Barcode column off: the line's first text is taken as the time.
    EXPECT_FALSE(ParseTimedLine("b001,08:00:10,DEST", 0, 1, 1, str1, f, str3, &doc));
    // The line ends before a required column.
    EXPECT_FALSE(ParseTimedLine("b001", 1, 1, 0, str1, f, str3, &doc));
    // Columns read but not stored (entry 2) and optional columns that are missing.
    str1 = "keep";
    // One minute before the start gives -60; times ahead of the start are valid here.
    ASSERT_TRUE(ParseTimedLine("b9,07:59:00", 2, 1, 2, str1, f, str3, &doc));
    EXPECT_EQ(str1, "keep");
    EXPECT_EQ(f, -60.0f);
}
