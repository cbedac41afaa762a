#pragma once

#include <string>

// A span of simulated or calendar time, in days.
class CDateTimeSpan
{
public:
    CDateTimeSpan() = default;
    explicit CDateTimeSpan(double dDays) : m_dSpan(dDays) {}
    CDateTimeSpan(long nDays, int nHours, int nMinutes, int nSeconds);

    double GetTotalDays() const { return m_dSpan; }
    double GetTotalHours() const { return m_dSpan * 24.0; }
    double GetTotalMinutes() const { return m_dSpan * 1440.0; }
    double GetTotalSeconds() const { return m_dSpan * 86400.0; }

    CDateTimeSpan operator+(const CDateTimeSpan& other) const
    {
        return CDateTimeSpan(m_dSpan + other.m_dSpan);
    }
    CDateTimeSpan operator-(const CDateTimeSpan& other) const
    {
        return CDateTimeSpan(m_dSpan - other.m_dSpan);
    }
    auto operator<=>(const CDateTimeSpan&) const = default;

    double m_dSpan = 0.0;
};

// A date and time as days since 30 December 1899 (the model format's clock), with a status.
// 39115.3541666... is 2 February 2007 08:30:00; 35796.0 is 1 January 1998.
class CDateTime
{
public:
    enum Status
    {
        valid = 0,
        invalid = 1,
        null = 2,
    };

    CDateTime() = default; // 0.0, valid (30 December 1899 00:00:00)
    explicit CDateTime(double dDays) : m_dt(dDays) {}
    // Out-of-range parts give an invalid date-time.
    CDateTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond);

    static CDateTime GetCurrentTime(); // local wall-clock time, through the platform clock

    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMinute,
                    int nSecond); // 0 when valid
    Status GetStatus() const { return m_status; }
    void SetStatus(Status status) { m_status = status; }

    int GetYear() const;
    int GetMonth() const; // 1..12
    int GetDay() const;   // 1..31
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const; // 1 = Sunday .. 7 = Saturday
    int GetDayOfYear() const; // 1 = 1 January

    // strftime codes (%Y %m %d %H %M %S %y %b %B %a %A %j %p %I %c %x %X %%), with the "#" flag
    // removing leading zeros ("%#m/%#d"). An invalid or null date-time formats as "".
    std::string Format(const char* pszFormat) const;

    CDateTime operator+(const CDateTimeSpan& span) const;
    CDateTime operator-(const CDateTimeSpan& span) const;
    CDateTimeSpan operator-(const CDateTime& other) const;
    CDateTime& operator+=(const CDateTimeSpan& span) { return *this = *this + span; }
    CDateTime& operator-=(const CDateTimeSpan& span) { return *this = *this - span; }
    bool operator==(const CDateTime& other) const
    {
        return m_dt == other.m_dt && m_status == other.m_status;
    }
    bool operator<(const CDateTime& other) const { return m_dt < other.m_dt; }
    bool operator>(const CDateTime& other) const { return m_dt > other.m_dt; }
    bool operator<=(const CDateTime& other) const { return m_dt <= other.m_dt; }
    bool operator>=(const CDateTime& other) const { return m_dt >= other.m_dt; }

    double m_dt = 0.0;
    Status m_status = valid;
};
