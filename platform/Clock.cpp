#include "platform/Clock.h"

#include <cmath>
#include <ctime>
#include <time.h>

#include "platform/Safeguards.h"

namespace
{
// Days from 30 December 1899 to 1 January 1970.
constexpr double kUnixEpochDays = 25569.0;
// 100-ns units from 1 January 1601 to 1 January 1970.
constexpr std::uint64_t kUnixEpochFileTime = 116444736000000000ull;

IClock* g_pClock = nullptr;

CSystemClock& SystemClock()
{
    static CSystemClock clock;
    return clock;
}
} // namespace

double CSystemClock::GetLocalTime() const
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // The local offset includes daylight saving as the C library knows it. It changes only on a
    // whole second, and a fast run reads the clock thousands of times a second: it is worked out
    // once a second (per thread: any thread may read the clock).
    thread_local time_t s_tOffsetSecond = -1;
    thread_local long s_nOffset = 0;
    if (ts.tv_sec != s_tOffsetSecond)
    {
        tm local{};
        const time_t t = ts.tv_sec;
        localtime_r(&t, &local);
        s_nOffset = local.tm_gmtoff;
        s_tOffsetSecond = t;
    }
    const double dLocalSeconds =
        static_cast<double>(ts.tv_sec + s_nOffset) + static_cast<double>(ts.tv_nsec) * 1e-9;
    return kUnixEpochDays + dLocalSeconds / 86400.0;
}

double CSystemClock::GetElapsedSeconds() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::uint64_t CSystemClock::GetSystemFileTime() const
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return kUnixEpochFileTime + static_cast<std::uint64_t>(ts.tv_sec) * 10000000ull +
           static_cast<std::uint64_t>(ts.tv_nsec) / 100u;
}

CTestClock::CTestClock(double dLocalTime, double dElapsedSeconds)
    : m_dLocalTime(dLocalTime), m_dElapsed(dElapsedSeconds)
{
    const double dUnixSeconds = (dLocalTime - kUnixEpochDays) * 86400.0;
    const double dFileTime = static_cast<double>(kUnixEpochFileTime) + dUnixSeconds * 1e7;
    m_nFileTime = dFileTime > 0.0 ? static_cast<std::uint64_t>(std::llround(dFileTime)) : 0u;
}

void CTestClock::Advance(double dSeconds)
{
    m_dLocalTime += dSeconds / 86400.0;
    m_dElapsed += dSeconds;
    m_nFileTime += static_cast<std::uint64_t>(std::llround(dSeconds * 1e7));
}

IClock& GetClock()
{
    return g_pClock != nullptr ? *g_pClock : SystemClock();
}

IClock* SetClock(IClock* pClock)
{
    IClock* pPrevious = g_pClock;
    g_pClock = pClock;
    return pPrevious;
}
