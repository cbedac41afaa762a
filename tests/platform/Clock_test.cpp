/*
 * Checks the system clock against the C library's time functions, and the test clock against exact
 * sums. A scoped test clock takes the place of what GetClock returns until its scope ends.
 */
#include "platform/Clock.h"

#include <cmath>
#include <ctime>
#include <gtest/gtest.h>

TEST(CSystemClock, LocalTimeAgreesWithTheCalendarAndTheFileTime)
{
    CSystemClock clock;
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    const double dDays = clock.GetLocalTime();
    // The local calendar fields read as if they were UTC give the local day count.
    const double dExpected = 25569.0 + static_cast<double>(timegm(&local)) / 86400.0;
    EXPECT_NEAR(dDays, dExpected, 120.0 / 86400.0); // same minute or two, whatever the zone

    // File time counts 100-nanosecond ticks from 1601, hence 1e7 to a second; 1601 lies
    // 11644473600 seconds before the Unix epoch.
    const double dFileSeconds = static_cast<double>(clock.GetSystemFileTime()) / 1e7;
    const double dUnixSeconds = dFileSeconds - 11644473600.0;
    EXPECT_NEAR(dUnixSeconds, static_cast<double>(t), 120.0);

    const double dA = clock.GetElapsedSeconds();
    EXPECT_GE(clock.GetElapsedSeconds(), dA);
}

TEST(CTestClock, AdvanceMovesEveryReadingTogether)
{
    CScopedTestClock clock(39115.0); // 2 February 2007
    IClock& c = GetClock();
    ASSERT_EQ(&c, &clock);
    // Unsigned subtraction of the low halves stays right even if they wrap between the readings:
    // 0.02 s is 200000 ticks.
    const std::uint32_t nLow0 = static_cast<std::uint32_t>(c.GetSystemFileTime());
    clock.Advance(0.02);
    EXPECT_EQ(static_cast<std::uint32_t>(c.GetSystemFileTime()) - nLow0, 200000u);
    EXPECT_DOUBLE_EQ(c.GetElapsedSeconds(), 0.02);
    // Brings the total to one hour, 1/24 of a day.
    clock.Advance(3600.0 - 0.02);
    EXPECT_NEAR(c.GetLocalTime(), 39115.0 + 1.0 / 24.0, 1e-9);
    // 2 February 2007 00:00 as a file time.
    EXPECT_EQ(CTestClock(39115.0).GetSystemFileTime(), 128148480000000000ull);
}

TEST(CTestClock, ScopedClocksRestoreTheSystemClock)
{
    IClock* pBefore = &GetClock();
    {
        CScopedTestClock clock;
        EXPECT_NE(&GetClock(), pBefore);
    }
    EXPECT_EQ(&GetClock(), pBefore);
    EXPECT_NE(dynamic_cast<CSystemClock*>(&GetClock()), nullptr);
}
