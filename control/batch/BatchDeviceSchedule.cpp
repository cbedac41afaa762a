// The schedule records of batch devices and the time functions they share with the operator.
#include "control/batch/BatchDeviceSchedule.h"

#include "elements/ElementDocServices.h"
#include "elements/ElementRegistryServices.h"
#include "elements/GLElement.h"
#include "elements/NamedConnections.h"
#include "platform/Archive.h"
#include "platform/DateTimeText.h"
#include "platform/ObList.h"

#include <cmath>
#include <limits>

#include "platform/Safeguards.h"

// Keeps one work window of a batch device and answers whether its planned times have come. A
// planned text is parsed on first use into a cached SScheduleTime, and one test then serves cached
// times and loose texts alike. Serialize drops the caches, and code that writes the planned texts
// directly must do the same. A record starts as planned only when its row is long enough; after
// that the device moves its state on.
IMPLEMENT_SERIAL(CBatchDeviceSchedInfo, CObject, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    SCHED_VERSION = 1,
};
constexpr std::size_t MAX_ROW_FIELDS = 4096;
} // namespace

CBatchDeviceSchedInfo::CBatchDeviceSchedInfo(const std::vector<std::string>* pRow)
{
    // A null or short row leaves STATE_EMPTY and no row copy, and the device's step passes over
    // such a record.
    if (pRow == nullptr || pRow->size() < 5)
        return;
    m_pRow = new CStringArray;
    m_pRow->m_aTexts = *pRow;
    m_strPlannedStart = (*pRow)[3];
    m_strPlannedEnd = (*pRow)[4];
    m_nState = STATE_PLANNED;
}

CBatchDeviceSchedInfo::~CBatchDeviceSchedInfo()
{
    delete m_pRow;
}

void CBatchDeviceSchedInfo::Serialize(CArchive& ar)
{
    // The version word is written but never looked at: the fields are the same in every version.
    ar.SerializeVersion(SCHED_VERSION, CArchive::EVERY_VERSION, "CBatchDeviceSchedInfo");
    ar.Field(m_nState);
    ar.Field(m_strPlannedStart);
    ar.Field(m_strPlannedEnd);
    ar.Field(m_strActualStart);
    ar.Field(m_strActualEnd);
    ForgetPlannedTimes();
    if (ar.IsStoring())
    {
        ar.WriteObject(m_pRow);
        return;
    }
    // The old row goes before the new one is read, and the pointer is nulled at once so that an
    // exception from the read cannot make the destructor delete it twice.
    delete m_pRow;
    m_pRow = nullptr;
    CStringArray* pRow = nullptr;
    ar >> pRow;
    ar.ClaimOwnership(pRow);
    m_pRow = pRow;
    // Tested after the row has become a member, so the destructor still frees it when this throws.
    if (m_pRow != nullptr && m_pRow->m_aTexts.size() > MAX_ROW_FIELDS)
        throw CArchiveException(CArchiveException::badIndex, "schedule row too long");
    m_nVersion = SCHED_VERSION;
}

std::string FormatScheduleStamp(CElementDocServices* pDocument)
{
    return pDocument != nullptr ? pDocument->GetSimulationTime().Format("%m/%d/%Y %H:%M")
                                : std::string();
}

void ReadScheduleTime(const std::string& strTime, SScheduleTime& time)
{
    // Set even when the text turns out unreadable, so a bad text is parsed once and not at every
    // step.
    time.bRead = true;
    time.bValid = ReadFixedDateTime(strTime, time.time);
}

bool IsScheduleTimeReached(const std::string& strTime, CElementDocServices* pDocument)
{
    SScheduleTime time;
    ReadScheduleTime(strTime, time);
    return IsScheduleTimeReached(time, pDocument);
}

bool CBatchDeviceSchedInfo::IsPlannedTimeReached(bool bEnd, CElementDocServices* pDocument)
{
    SScheduleTime& time = bEnd ? m_PlannedEnd : m_PlannedStart;
    if (!time.bRead)
        ReadScheduleTime(bEnd ? m_strPlannedEnd : m_strPlannedStart, time);
    return IsScheduleTimeReached(time, pDocument);
}

double CBatchDeviceSchedInfo::PlannedMoment(bool bEnd, CElementDocServices* pDocument)
{
    SScheduleTime& time = bEnd ? m_PlannedEnd : m_PlannedStart;
    if (!time.bRead)
        ReadScheduleTime(bEnd ? m_strPlannedEnd : m_strPlannedStart, time);
    if (pDocument == nullptr || !time.bValid)
        return std::numeric_limits<double>::infinity();
    // As IsScheduleTimeReached reads it: the zero date is a time of day after the start date.
    const double dTarget = time.time.m_dt;
    // With a start date of day 45000, a time of 0.25 gives 45000.25, while a target of 45001.5 is
    // returned as it is.
    return dTarget >= 0.0 && dTarget < 1.0 ? pDocument->GetStartDate().m_dt + dTarget : dTarget;
}

bool IsScheduleTimeReached(const SScheduleTime& time, CElementDocServices* pDocument)
{
    if (pDocument == nullptr || !time.bValid)
        return false;
    const CDateTime& target = time.time;
    // Read once, no text made: the zero date (days 0 up to 1) is a time of day alone.
    const bool bHasDate = !(target.m_dt >= 0.0 && target.m_dt < 1.0);
    double dDays;
    if (bHasDate)
        dDays = (target - pDocument->GetSimulationTime()).GetTotalDays();
    else
        dDays = target.m_dt -
                (pDocument->GetSimulationTime() - pDocument->GetStartDate()).GetTotalDays();
    // Truncation goes toward zero, so a target half a second behind gives 0 and is not reached,
    // while one two seconds behind gives -1 and is.
    const double dSeconds = std::trunc(dDays * 86400.0 + 5.787037037037037e-6);
    return dSeconds < 0.0;
}

CGLElement* FindScheduleManager(CGLElement* pElement)
{
    if (pElement == nullptr)
        return nullptr;
    const std::string strName = "BatchScheduleControl";
    CConnectionPos pos = FindIncomingConnection(pElement, strName);
    while (CGLElement* p = GetNextConnection(strName, pos))
        if (IsKindOfClassName(p, "CGLBatchDeviceManager"))
            return p;
    return nullptr;
}
