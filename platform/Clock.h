#pragma once

#include <cstdint>

// The clocks the system reads: the local wall-clock time, a monotonic elapsed time and the
// system file time. The program uses the real clocks; a test installs a CTestClock and moves it.
class IClock
{
public:
    virtual ~IClock() = default;

    // Local wall-clock time as days since 30 December 1899 00:00 (the time of day is the
    // fraction), the form CDateTime holds.
    virtual double GetLocalTime() const = 0;
    // Seconds since an arbitrary fixed point; never goes back.
    virtual double GetElapsedSeconds() const = 0;
    // The system file time: 100-ns units since 1 January 1601 UTC.
    virtual std::uint64_t GetSystemFileTime() const = 0;
};

// The machine's clocks.
class CSystemClock : public IClock
{
public:
    double GetLocalTime() const override;
    double GetElapsedSeconds() const override;
    std::uint64_t GetSystemFileTime() const override;
};

// A clock that moves only when the test moves it. Advance moves all three readings together;
// the file time starts at the file time of the local time (taken as UTC).
class CTestClock : public IClock
{
public:
    explicit CTestClock(double dLocalTime = 39115.0, double dElapsedSeconds = 0.0);

    double GetLocalTime() const override { return m_dLocalTime; }
    double GetElapsedSeconds() const override { return m_dElapsed; }
    std::uint64_t GetSystemFileTime() const override { return m_nFileTime; }

    void SetLocalTime(double dDays) { m_dLocalTime = dDays; }
    void SetSystemFileTime(std::uint64_t nFileTime) { m_nFileTime = nFileTime; }
    void Advance(double dSeconds);

private:
    double m_dLocalTime;       // days since 30 December 1899
    double m_dElapsed;         // s
    std::uint64_t m_nFileTime; // 100 ns since 1601
};

// The current clock; by default a process-wide CSystemClock.
IClock& GetClock();
// Installs a clock (null restores the system clock) and returns the one it replaces; the caller
// keeps it alive while it is installed.
IClock* SetClock(IClock* pClock);

// Installs a test clock for the lifetime of the object, then restores the previous clock.
class CScopedTestClock : public CTestClock
{
public:
    explicit CScopedTestClock(double dLocalTime = 39115.0)
        : CTestClock(dLocalTime), m_pPrevious(SetClock(this))
    {
    }
    ~CScopedTestClock() override { SetClock(m_pPrevious); }
    CScopedTestClock(const CScopedTestClock&) = delete;
    CScopedTestClock& operator=(const CScopedTestClock&) = delete;

private:
    IClock* m_pPrevious;
};
