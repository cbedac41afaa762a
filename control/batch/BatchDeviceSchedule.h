#pragma once

#include "platform/DateTime.h"
#include "platform/Object.h"

#include <string>
#include <vector>

class CArchive;
class CElementDocServices;
class CGLElement;
class CStringArray;

// A planned time read once from its text: a date-time, or a time of day alone (the zero date).
struct SScheduleTime
{
    bool bRead = false;  // the text was read
    bool bValid = false; // it reads as a date-time
    CDateTime time;
};

// One work window of a batch device's timetable, made from a row of its schedule manager's file:
// planned start and end, the stamps of the moments it opened and closed, and its state.
class CBatchDeviceSchedInfo : public CObject
{
    DECLARE_SERIAL(CBatchDeviceSchedInfo)
public:
    enum : int
    {
        STATE_EMPTY = 0,
        STATE_PLANNED = 1,
        STATE_OPEN = 2,
        STATE_CLOSED = 3,
    };
    CBatchDeviceSchedInfo() = default;
    // A row of 5 fields or more gives a planned record (planned start column 3, end column 4).
    explicit CBatchDeviceSchedInfo(const std::vector<std::string>* pRow);
    ~CBatchDeviceSchedInfo() override;
    CBatchDeviceSchedInfo(const CBatchDeviceSchedInfo&) = delete;
    CBatchDeviceSchedInfo& operator=(const CBatchDeviceSchedInfo&) = delete;

    void Serialize(CArchive& ar) override;

    virtual std::string GetValue1() { return m_strPlannedStart; }
    virtual void SetValue1(const std::string& s)
    {
        m_strPlannedStart = s;
        ForgetPlannedTimes();
    }
    virtual std::string GetValue2() { return m_strPlannedEnd; }
    virtual void SetValue2(const std::string& s)
    {
        m_strPlannedEnd = s;
        ForgetPlannedTimes();
    }
    virtual std::string GetValue3() { return m_strActualStart; }
    virtual void SetValue3(const std::string& s) { m_strActualStart = s; }
    virtual std::string GetValue4() { return m_strActualEnd; }
    virtual void SetValue4(const std::string& s) { m_strActualEnd = s; }
    virtual int GetState() { return m_nState; }
    virtual void SetState(int n) { m_nState = n; }
    // Whether the simulated clock has passed the planned start (bEnd false) or end, as
    // IsScheduleTimeReached; each text is read once, so that the step reads no text.
    bool IsPlannedTimeReached(bool bEnd, CElementDocServices* pDocument);
    // The moment of the simulated clock (days) of the planned start (bEnd false) or end; before
    // it the time is not reached. Infinity for a text that reads as no date-time.
    double PlannedMoment(bool bEnd, CElementDocServices* pDocument);
    // After the planned texts were edited: they are read again at the next test.
    void ForgetPlannedTimes() { m_PlannedStart.bRead = m_PlannedEnd.bRead = false; }

    CStringArray* m_pRow = nullptr; // owned copy of the row, may be null
    std::string m_strPlannedStart;
    std::string m_strPlannedEnd;
    std::string m_strActualStart;
    std::string m_strActualEnd;
    int m_nState = STATE_EMPTY;
    int m_nVersion = 1;

private:
    SScheduleTime m_PlannedStart; // read from m_strPlannedStart (a cache)
    SScheduleTime m_PlannedEnd;   // read from m_strPlannedEnd (a cache)
};

// A schedule manager takes the actual times of a closed window for its result file.
class CBatchResultReceiver
{
public:
    virtual ~CBatchResultReceiver() = default;
    virtual void UpdateBatchResult(const std::string& strBatchId, const std::string& strStart,
                                   const std::string& strEnd) = 0;
};

// A batch operator keeps a copy of every schedule row.
class CBatchRowReceiver
{
public:
    virtual ~CBatchRowReceiver() = default;
    virtual void CopyScheduleRows(const std::vector<std::vector<std::string>>& rows) = 0;
};

// The document's simulated date and time as "%m/%d/%Y %H:%M" ("" without a document).
std::string FormatScheduleStamp(CElementDocServices* pDocument);
// Whether the simulated clock has passed the time of the text by at least a second: a text with
// a date against the simulated date-time, a time of day against the time run since the start.
// A text that does not read as a date-time is never reached.
bool IsScheduleTimeReached(const std::string& strTime, CElementDocServices* pDocument);
// The same test for a time read before.
bool IsScheduleTimeReached(const SScheduleTime& time, CElementDocServices* pDocument);
// Reads the text into time (bValid false when it is no date-time).
void ReadScheduleTime(const std::string& strTime, SScheduleTime& time);
// The schedule manager holding the element on "BatchScheduleControl", or null.
CGLElement* FindScheduleManager(CGLElement* pElement);
