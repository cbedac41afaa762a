// The picking-and-replenishment job manager: creation defaults, record, properties, its tables
// and data files, the job data of a batch file and the time questions of its workers.
#include "control/jobs/GLPickingHojyuuJM.h"

#include "data/JobRecords.h"
#include "data/LabelRecords.h"
#include "data/PickingRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/cranes/GLCrane.h"
#include "devices/storage/GLKarioki.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementProperty.h"
#include "kernel/TextFunctions.h"
#include "platform/Archive.h"
#include "platform/ObList.h"
#include "platform/Text.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "platform/Safeguards.h"

// Sets up the manager, stores and loads its record, and answers questions from the tables it
// holds: job rows by key, times by kind, areas by station. A batch file comes in through
// ReadJobDataFile, which goes by the pattern or, without one, by the batch kind, and fills
// m_rdJobData and the key lists that belong to it. Record fields are found through the column map
// m_anColumn, so the map must fit the batch before its file is read. Serialize both reads and
// writes, and the order of its calls is the layout of the record.
IMPLEMENT_SERIAL(CGLPickingHojyuuJM, CGLJobManager, VERSIONABLE_SCHEMA | 1)

namespace
{
const std::string kPickingHojyuuJMEmpty;
constexpr double kPickingHojyuuJMHandOutLimit = 10.0; // s

// Serialize compares the record's version with these, and a group is read or written only from its
// version on. A number must keep its value, and a new field needs a new number, or stored records
// are read out of step.
enum : int
{
    // Groups of the record by the version that brought them.
    V2_AREA_KEYS = 2,
    V3_KEY_TABLES = 3,
    V4_WAITING = 4,
    V5_EIGHT_SECTIONS = 5,
    V6_ARRIVING_KEY = 6,
    V7_TIME_TABLES = 7,
    V8_CONTINUOUS = 8,
    V9_SORTER = 9,
    V10_SHORTAGE = 10,
    V11_WAIT_SORTER = 11,
    V12_PACK = 12,
    V13_LOCATION_FILE = 13,
    V14_LOCATION_LOADED = 14,
    V15_SPARE = 15,
    V16_ALL_SECTIONS = 16,
    V17_PATTERN = 17,
    V18_SECTION_FLAGS = 18,
    V19_COLUMNS = 19,
    // Records below this version get every section flag set after reading.
    V21_KEEPS_FLAGS = 21,
};

// A regular file the manager can read; a missing or unreadable one changes nothing. Asked
// without opening it: opening a pipe would wait for a writer.
bool CanOpenForReading(const std::string& strPath)
{
    std::error_code ec;
    // With an error code is_regular_file answers false instead of throwing. It follows symbolic
    // links, so a link to a regular file passes.
    return std::filesystem::is_regular_file(strPath, ec) && ::access(strPath.c_str(), R_OK) == 0;
}
} // namespace

void RegisterPickingHojyuuClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLPickingHojyuuJM>();
    RegisterPickingHojyuuCommands();
}

// ---- Pattern settings ----

int CGLPickingHojyuuJM::OrderMode(const CPickingPatternInfo& p)
{
    // The functions from here to GroupColumn give slots 0 to 5 of m_nPatternMode a name. They take
    // a reference, so the caller first makes sure that there is a pattern, as PatternConsolidates
    // does.
    return p.m_nPatternMode[0];
}

int CGLPickingHojyuuJM::RequestKind(const CPickingPatternInfo& p)
{
    return p.m_nPatternMode[1];
}

int CGLPickingHojyuuJM::AreaFilter1(const CPickingPatternInfo& p)
{
    return p.m_nPatternMode[2];
}

int CGLPickingHojyuuJM::AreaFilter2(const CPickingPatternInfo& p)
{
    return p.m_nPatternMode[3];
}

int CGLPickingHojyuuJM::GroupFilter(const CPickingPatternInfo& p)
{
    return p.m_nPatternMode[4];
}

int CGLPickingHojyuuJM::GroupColumn(const CPickingPatternInfo& p)
{
    return p.m_nPatternMode[5];
}

int CGLPickingHojyuuJM::MultiJob(const CPickingPatternInfo& p)
{
    return p.m_bPatternFlag;
}

int CGLPickingHojyuuJM::TracksArrivals(const CPickingPatternInfo& p)
{
    return p.m_bPatternFlag2;
}

bool CGLPickingHojyuuJM::PatternConsolidates() const
{
    // Both settings are needed: order mode 0 with request kind 2 gives true, order mode 0 with
    // request kind 1 gives false.
    return m_pPickingPattern != nullptr && OrderMode(*m_pPickingPattern) == 0 &&
           RequestKind(*m_pPickingPattern) == 2;
}

bool CGLPickingHojyuuJM::PatternTracksArrivals() const
{
    // The flag is compared with 1, so any other value counts as not tracking.
    return m_pPickingPattern != nullptr && TracksArrivals(*m_pPickingPattern) == 1;
}

bool CGLPickingHojyuuJM::UsesConsolidation() const
{
    // The batch kind is asked only when there is no pattern. With a pattern of request kind 1 the
    // answer is false even for batch kind F4.
    if (m_pPickingPattern == nullptr)
        return m_strBatchKind == "F4" || m_strBatchKind == "F5";
    return PatternConsolidates();
}

// ---- Record fields ----

int CGLPickingHojyuuJM::ColumnOf(int nField) const
{
    // A field outside the map gives -1, which Column turns into the empty text, so Field needs no
    // check of its own.
    if (nField < 0 || nField >= FIELD_COUNT)
        return -1;
    return m_anColumn[static_cast<std::size_t>(nField)];
}

const std::string& CGLPickingHojyuuJM::Column(const CStringArray& row, int nColumn)
{
    // The result refers to the row's own text or to the one shared empty string, so it must not be
    // kept longer than the row. A row of four texts asked for column 4 gives the empty text
    // instead of a read past its end.
    if (nColumn < 0 || static_cast<std::size_t>(nColumn) >= row.m_aTexts.size())
        return kPickingHojyuuJMEmpty;
    return row.m_aTexts[static_cast<std::size_t>(nColumn)];
}

const std::string& CGLPickingHojyuuJM::Field(const CStringArray& row, int nField) const
{
    return Column(row, ColumnOf(nField));
}

CGLElement* CGLPickingHojyuuJM::FindNamedElement(const std::string& strName)
{
    if (strName.empty() || m_pDocument == nullptr)
        return nullptr;
    return m_pDocument->FindElementByName(strName);
}

// ---- Defaults ----

CGLPickingHojyuuJM::CGLPickingHojyuuJM()
    : m_tblArrivedKeys(std::make_unique<CStringToStringListJMTable>()),
      m_tblKeyToJobs(std::make_unique<CStringToStringListJMTable>()),
      m_tblJobToKeys(std::make_unique<CStringToStringListJMTable>()),
      m_tblKeyToJobsDone(std::make_unique<CStringToStringListJMTable>())
{
    // The initializer list has made the four tables by now, and this call clears them with the
    // rest. The class name in the call keeps it to this class's version.
    CGLPickingHojyuuJM::InitializeElement();
}

CGLPickingHojyuuJM::~CGLPickingHojyuuJM()
{
    DropOwnedLists();
    m_lstHeldRequests.clear();
    m_pPickingPattern.reset();
}

// The jobs are held by shared pointers: a current job left set would live on after its list was
// emptied. Jobs are compared by pointer, so another job with the same contents does not count as
// the current one.
void CGLPickingHojyuuJM::DropOwnedLists()
{
    // A job the manager still names as its current one goes with its list.
    auto drop = [this](CJobList& list)
    {
        if (m_pCurrentJob && std::find(list.begin(), list.end(), m_pCurrentJob) != list.end())
            m_pCurrentJob.reset();
        list.clear();
    };
    drop(m_lstShortageRecords);
    drop(m_lstPackRequests);
    // The targets are emptied together with the pack requests here, in InitializeElement and on
    // loading; keep the two in step.
    m_PackTargets.clear();
    drop(m_lstWaitingRequests);
}

// Gives the settings their creation values and empties the tables. The data files are only named
// here; their rows come in through ReadDataFile or with a stored record.
void CGLPickingHojyuuJM::InitializeElement()
{
    // The base manager's constructor has set its defaults; they are not set again here.
    m_nClassVersion = PICKING_HOJYUU_VERSION;
    m_strBatchKind.clear();
    m_strJobArea.clear();
    m_strJobType.clear();
    m_strJobProcess.clear();
    m_nManForm = 0;
    m_nSortByLocation = 0;
    m_bSortRows = 0;
    m_bPatternMultiJob = 0;
    m_bUsePickingAreaTable = 0;
    m_nJobKeySource = 0;
    m_nMultiJobCount = 3;
    m_bTimeOut = 1;
    m_fCollectTime = 10.0f;
    m_tmHandOut.SetLimit(kPickingHojyuuJMHandOutLimit);
    m_strPickingAreaFile = "PickingArea.dat";
    m_strSubcommandFile = "JobSubcommands.dat";
    m_strPickingTimeFile = "pickingtime.dat";
    m_strKenpinKonpouTimeFile = "kenpinkonpoutime.dat";
    m_strHojyuuTimeFile = "hojyuutime.dat";
    m_strPickingLocationFile = "pickinglocation.dat";
    SetSize(0.8f, 1.0f, 1.3f); // length, width, height
    m_bTakeArrivingKey = 0;
    m_bShortagePicking = 0;
    m_bSorterDataPresent = 0;
    m_bWaitForSorterData = 0;
    m_nSorterOrder = 0;
    m_nSorterMode = 0;
    m_nContinuousCount = 1;
    m_nSorterUnit = 2;
    m_pPickingPattern.reset();
    // The pattern has just been dropped, so the map is built without one. From here on ColumnOf
    // has a full map to read, even before a batch starts.
    m_anColumn = BuildPickingColumnMap(nullptr);
    m_nSaveMultiAreaEnable = 0;
    m_bContinuousMode = 0;
    m_nStepNo = 0;
    m_bDetailType4 = 0;
    for (CBatchFileReader* p :
         {&m_rdJobData, &m_rdPickingArea, &m_rdPickingTime, &m_rdKenpinKonpouTime, &m_rdHojyuuTime,
          &m_rdSorterData, &m_rdPickingLocation})
        p->Clear();
    for (auto* p : {m_tblArrivedKeys.get(), m_tblKeyToJobs.get(), m_tblJobToKeys.get(),
                    m_tblKeyToJobsDone.get()})
        if (p != nullptr)
            p->Clear();
    for (CTextList& section : m_alstSubcommand)
        section.clear();
    for (std::string& strName : m_astrSubcommandName)
        strName.clear();
    m_lstShortageRecords.clear();
    m_lstPackRequests.clear();
    m_PackTargets.clear();
}

// Drops what the last run gathered: job rows, container tables, sorter data, job lists and the
// pattern. The time, location and area tables and the file names are not touched here, so they
// serve the next run too.
int CGLPickingHojyuuJM::ResetForRun()
{
    CGLJobManager::ResetForRun();
    m_nJobKeySource = 0;
    m_rdJobData.Clear();
    m_tblKeyToJobs->Clear();
    m_tblJobToKeys->Clear();
    m_tblKeyToJobsDone->Clear();
    ClearSorterData();
    m_bStarted = 0;
    // DropOwnedLists is used instead of clearing the lists one by one, because it also lets go of
    // a current job that stands in one of them.
    DropOwnedLists();
    m_pPickingPattern.reset();
    m_tblArrivedKeys->Clear();
    m_lstTakenKeys.clear();
    m_lstHeldRequests.clear();
    return 1;
}

// The smaller reset: beyond the base manager's part only the job rows and the key source go. The
// container tables, the sorter data and the pattern are left alone here, unlike in ResetForRun.
void CGLPickingHojyuuJM::ResetBatchState()
{
    CGLJobManager::ResetBatchState();
    m_rdJobData.Clear();
    m_nJobKeySource = 0;
}

void CGLPickingHojyuuJM::ClearSorterData()
{
    // The mark and the rows go together, so the mark does not speak for rows that are no longer
    // there.
    m_bSorterDataPresent = 0;
    m_rdSorterData.Clear();
}

// ---- Record ----

void CGLPickingHojyuuJM::SerializeJobList(CArchive& ar, CJobList& list)
{
    if (ar.IsStoring())
    {
        ar.WriteCount(static_cast<std::uint32_t>(list.size()));
        for (const JobPtr& p : list)
            ar.WriteObject(p.get());
        return;
    }
    const std::uint32_t nCount = ar.ReadCount();
    // The count comes from the record, so it is checked before the loop relies on it.
    ar.CheckCount(nCount, 2);
    list.clear();
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        // The object is read before it is judged, so a skipped entry still moves the archive on.
        // The list can end up shorter than the count: entries naming jobs A, A and B give a list
        // of A and B.
        auto* pJob = static_cast<CJobInfo*>(ar.ReadObject(RUNTIME_CLASS(CJobInfo)));
        // A record that names one job twice, or a job another list already owns, gives no
        // second owner.
        if (pJob == nullptr || ar.IsClaimed(pJob))
            continue;
        // From the next line on the shared pointer owns the job. A second shared pointer made from
        // the same raw pointer would keep its own count and delete the job twice, which is why the
        // claim is noted for later lists.
        ar.ClaimOwnership(pJob);
        list.push_back(JobPtr(pJob));
    }
}

void CGLPickingHojyuuJM::Serialize(CArchive& ar)
{
    CGLJobManager::Serialize(ar);
    const bool bLoading = ar.IsLoading();
    // Writing uses the version kept in m_nPickingRecordVersion, not always the newest, so a record
    // can be written in an older layout. The version checks below therefore hold for both
    // directions.
    const int nVer = ar.SerializeVersion(
        bLoading ? PICKING_HOJYUU_VERSION : m_nPickingRecordVersion, "CGLPickingHojyuuJM");
    m_tmHandOut.Serialize(ar);
    ar.Field(m_bSortRows);
    ar.Field(m_nSortByLocation);
    ar.Field(m_fCollectTime);
    ar.Field(m_bTimeOut);
    ar.Field(m_nMultiJobCount);
    ar.Field(m_bPatternMultiJob);
    ar.Field(m_strPickingAreaFile);
    ar.Field(m_nJobKeySource);
    ar.Field(m_bUsePickingAreaTable);
    // The readers are emptied first, so that no earlier rows stay beside the loaded ones.
    if (bLoading)
    {
        m_rdPickingArea.Clear();
        m_rdJobData.Clear();
    }
    m_rdPickingArea.Serialize(ar);
    m_rdJobData.Serialize(ar);
    ar.Field(m_strSubcommandFile);
    // A record of version 4 has 4 sections, versions 5 to 15 have 8, and from 16 on all
    // SECTION_COUNT are stored.
    const std::size_t nSections = nVer < V5_EIGHT_SECTIONS  ? 4
                                  : nVer < V16_ALL_SECTIONS ? 8
                                                            : SECTION_COUNT;
    for (std::size_t n = 0; n < nSections; ++n)
        ar.StringList(m_alstSubcommand[n]);
    // The names follow after all the section lists, not each beside its list, so the two loops
    // cannot be joined without changing the layout.
    for (std::size_t n = 0; n < nSections; ++n)
        ar.Field(m_astrSubcommandName[n]);
    ar.StringList(m_lstPendingJobKeys);
    ar.Field(m_strPickingTimeFile);
    ar.Field(m_strKenpinKonpouTimeFile);
    ar.Field(m_strHojyuuTimeFile);
    if (nVer >= V2_AREA_KEYS)
        ar.StringList(m_lstAreaKeys);
    if (nVer >= V3_KEY_TABLES)
    {
        m_tblKeyToJobs->Serialize(ar);
        m_tblJobToKeys->Serialize(ar);
        m_tblKeyToJobsDone->Serialize(ar);
    }
    if (nVer >= V4_WAITING)
        SerializeJobList(ar, m_lstWaitingRequests);
    ar.Field(nVer, V6_ARRIVING_KEY, m_bTakeArrivingKey);
    if (nVer >= V7_TIME_TABLES)
    {
        for (CBatchFileReader* p : {&m_rdPickingTime, &m_rdKenpinKonpouTime, &m_rdHojyuuTime})
        {
            if (bLoading)
                p->Clear();
            p->Serialize(ar);
        }
        // The three names already stand earlier in the record; from version 7 on they come a
        // second time, and on loading the later ones win. Both places must stay for the layout to
        // hold.
        ar.Field(m_strPickingTimeFile);
        ar.Field(m_strKenpinKonpouTimeFile);
        ar.Field(m_strHojyuuTimeFile);
    }
    ar.Field(nVer, V8_CONTINUOUS, m_nContinuousCount);
    if (nVer >= V9_SORTER)
    {
        if (bLoading)
            m_rdSorterData.Clear();
        m_rdSorterData.Serialize(ar);
        if (bLoading && !m_rdSorterData.m_listRows.empty() && m_rdSorterData.m_nKeyColumn != 1)
        {
            // Sorter rows group by their product column; older files stored another key column.
            m_rdSorterData.m_mapGroups.clear();
            // Groups and keys are both emptied before the new grouping, so that no key of the old
            // column stays among the product keys.
            m_rdSorterData.m_listKeys.clear();
            m_rdSorterData.GroupRows(1);
            m_rdSorterData.m_nKeyColumn = 1;
        }
        ar.Field(m_bSorterDataPresent);
        if (bLoading)
            m_rdPickingLocation.Clear();
        m_rdPickingLocation.Serialize(ar);
        ar.Field(m_bShortagePicking);
    }
    if (nVer >= V10_SHORTAGE)
    {
        // Ownership runs across the lists: a job named in several of them stays with the one read
        // first, in the order waiting, shortage, pack.
        SerializeJobList(ar, m_lstShortageRecords);
        ar.Field(m_nSorterOrder);
    }
    ar.Field(nVer, V11_WAIT_SORTER, m_bWaitForSorterData);
    if (nVer >= V12_PACK)
    {
        if (ar.IsLoading())
            m_PackTargets.clear();
        SerializeJobList(ar, m_lstPackRequests);
        ar.Field(m_nSorterMode);
        ar.Field(m_nSorterUnit);
    }
    ar.Field(nVer, V13_LOCATION_FILE, m_strPickingLocationFile);
    ar.Field(nVer, V14_LOCATION_LOADED, m_bPickingLocationLoaded);
    if (nVer >= V15_SPARE)
        ar.StringList(m_lstSubcommandSpare);
    if (nVer >= V17_PATTERN)
    {
        // A mark of fixed width tells whether a pattern follows. Writing takes it from the
        // pointer; loading replaces it with the value in the record.
        std::int32_t bPattern = m_pPickingPattern != nullptr ? 1 : 0;
        ar.Field(bPattern);
        if (bPattern != 0)
        {
            // Only loading can get here without a pattern, since writing sets the mark to 1 only
            // when there is one.
            if (m_pPickingPattern == nullptr)
                m_pPickingPattern = std::make_unique<CPickingPatternInfo>();
            m_pPickingPattern->Serialize(ar);
        }
        else if (bLoading)
            m_pPickingPattern.reset(); // a record without a pattern leaves the manager none
    }
    if (nVer >= V18_SECTION_FLAGS)
        for (std::size_t n = 0; n < SECTION_COUNT; ++n)
            for (auto* pFlags : {&m_abUsesPickingInfo, &m_abUsesDeliverInfo, &m_abUsesRecordList})
            {
                // A record before version 21 is read with every flag set, so it holds them set:
                // what is written reads back the same.
                auto bFlag = (*pFlags)[n];
                // The flag is changed in a local copy, so saving in an older layout leaves the
                // manager's own flags as they are.
                if (!bLoading && nVer < V21_KEEPS_FLAGS)
                    bFlag = 1;
                ar.Field(bFlag);
                if (bLoading)
                    (*pFlags)[n] = bFlag;
            }
    // A record below version 19 leaves the map as it was before loading; the check further down
    // looks at it all the same.
    if (nVer >= V19_COLUMNS)
        for (int& nColumn : m_anColumn)
            ar.Field(nColumn);
    // What follows adjusts the values just read; saving ends here.
    if (!bLoading)
        return;
    // Versions 18 to 20 do store flags. They are read above to keep the archive in step, and are
    // replaced here.
    if (nVer < V21_KEEPS_FLAGS)
    {
        m_abUsesPickingInfo.fill(1);
        m_abUsesDeliverInfo.fill(1);
        m_abUsesRecordList.fill(1);
    }
    if (ar.m_pElementDocument != nullptr)
        m_pDocument = ar.m_pElementDocument;
    // A column beyond every record row would make the rows built with it grow without bound;
    // the map is built again from what the record holds, as a batch start builds it.
    if (!IsPickingColumnMapUsable(m_anColumn))
    {
        std::string strReason;
        // A pattern that cannot be used counts as none for the map only; m_pPickingPattern itself
        // stays as loaded.
        const bool bPattern =
            m_pPickingPattern != nullptr && IsPickingPatternUsable(*m_pPickingPattern, strReason);
        m_anColumn = BuildPickingColumnMap(bPattern ? m_pPickingPattern.get() : nullptr);
        TraceText("The stored record columns of " + m_strName +
                      " lie outside its record rows; they are built again.",
                  1, 6);
    }
    m_nClassVersion = PICKING_HOJYUU_VERSION;
}

// ---- Properties ----

void CGLPickingHojyuuJM::AddClassProperties(CPropertyList& list)
{
    // The list starts from CGLElement and passes over the base manager's own version, so the
    // manager's properties are named here one by one. A property added to CGLJobManager's list
    // does not appear here by itself.
    CGLElement::AddClassProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    using P = CGLPickingHojyuuJM;
    using M = CGLJobManager;
    AddStringProperty2(list, "EmplyeeID", &M::GetEmployeeCode, &M::SetEmployeeCode);
    AddStringProperty2(list, "JobFileName1", &M::GetJobFileName1, &M::SetJobFileName1);
    AddStringProperty2(list, "JobFileName2", &M::GetJobFileName2, &M::SetJobFileName2);
    AddStringProperty2(list, "JobFileName3", &M::GetJobFileName3, &M::SetJobFileName3);
    AddStringProperty(list, "JobArea", &M::GetJobAreaText, &M::SetJobArea);
    AddStringProperty(list, "JobType", &M::GetJobType, &M::SetJobType);
    AddStringProperty(list, "JobProcess", &M::GetJobProcess, &M::SetJobProcess);
    AddIntProperty(list, "ContinuousJobCount", &M::GetContinuousJobCount,
                   &M::SetContinuousJobCount);
    AddIntProperty(list, "CartForm", &M::GetCartForm, &M::SetCartForm);
    AddStringProperty2(list, "BatchID", &M::GetBatchIDText, &M::SetBatchIDText);
    AddIntProperty(list, "MultiJobCount", &P::GetMultiJobCount, &P::SetMultiJobCount);
    AddBoolProperty(list, "TimeOut", &P::GetTimeOut, &P::SetTimeOut);
    AddIntProperty(list, "SortByLocation", &P::GetSortByLocation, &P::SetSortByLocation);
    AddIntProperty(list, "SaveMultiAreaEnable", &P::GetSaveMultiAreaEnable,
                   &P::SetSaveMultiAreaEnable);
}

// ---- Tables ----

int CGLPickingHojyuuJM::ReadDataFile(int nKind, const std::vector<std::string>& names)
{
    // Holds what differs between the four kinds: reader, file name, key column and loaded mark.
    // The reading after the switch is the same for all of them.
    struct STable
    {
        CBatchFileReader* pReader;
        std::string* pName;
        int nKeyColumn;
        int* pMark;
    };
    STable table{};
    switch (nKind)
    {
    case 1:
        table = {&m_rdPickingTime, &m_strPickingTimeFile, 0, &m_bShowMark1};
        break;
    case 2:
        table = {&m_rdKenpinKonpouTime, &m_strKenpinKonpouTimeFile, 0, &m_bShowMark2};
        break;
    case 3:
        table = {&m_rdHojyuuTime, &m_strHojyuuTimeFile, 0, &m_bShowMark3};
        break;
    case 4:
        // The location table is grouped by its column 3, the three time tables by their first
        // column.
        table = {&m_rdPickingLocation, &m_strPickingLocationFile, 3, &m_bPickingLocationLoaded};
        break;
    default:
        return 0;
    }
    // Only the first name is used. The check comes before anything is cleared, so a file that
    // cannot be read leaves the old rows, name and mark in place.
    if (names.empty() || !CanOpenForReading(names.front()))
        return 0;
    const std::string strPath = names.front();
    table.pReader->Clear();
    *table.pName = strPath;
    const int nRead = table.pReader->ReadFile(strPath, table.nKeyColumn, m_pDocument);
    // The mark goes up only when something was read; LoadRunData sets it back to 0.
    if (nRead != 0)
        *table.pMark = 1;
    return nRead;
}

float CGLPickingHojyuuJM::GetJobTime(int nKind, int nColumn, const std::string& strKey, int nCount)
{
    const CBatchFileReader* pTable = nKind == 1   ? &m_rdPickingTime
                                     : nKind == 2 ? &m_rdKenpinKonpouTime
                                     : nKind == 3 ? &m_rdHojyuuTime
                                                  : nullptr;
    if (pTable == nullptr || nColumn < 1)
        return 0.0f;
    const auto it = pTable->m_mapGroups.find(strKey);
    // Only the first row of a key is used; further rows with the same key have no effect on the
    // time.
    if (it == pTable->m_mapGroups.end() || it->second.empty() || it->second.front() == nullptr)
        return 0.0f;
    const std::vector<std::string>& row = it->second.front()->m_aTexts;
    // Each column takes two texts after the key: the time at 2n - 1 and its flag at 2n. Column 2
    // reads texts 3 and 4, so the row needs at least five texts. Working in size_t keeps a large
    // column number from overflowing an int.
    const auto nFlag = 2 * static_cast<std::size_t>(nColumn); // any column a script names
    if (row.size() <= nFlag)
        return 0.0f; // a short row has no time
    const double dTime = qtext::Atof(row[nFlag - 1]);
    const std::string& strTable = nKind == 1   ? m_strPickingTimeFile
                                  : nKind == 2 ? m_strKenpinKonpouTimeFile
                                               : m_strHojyuuTimeFile;
    // Flag 0 means a time per piece, any other number a time for the whole job. A time of 2.5 with
    // a count of 4 gives 10 with flag 0, and 2.5 with flag 1.
    return TableTime(qtext::Atoi(row[nFlag]) == 0 ? dTime * nCount : dTime, strTable, strKey);
}

// Rows are added behind whatever the caller's list already holds. The pointers are borrowed from
// m_rdJobData, so they are to be used before the next job data is read. True means that the key is
// known, even if no row was added.
bool CGLPickingHojyuuJM::GetJobRows(CRowList& rows, const std::string& strKey)
{
    const auto it = m_rdJobData.m_mapGroups.find(strKey);
    if (it == m_rdJobData.m_mapGroups.end())
        return false;
    for (CStringArray* pRow : it->second)
        if (pRow != nullptr)
            rows.push_back(pRow);
    return true;
}

std::string CGLPickingHojyuuJM::GetStationArea(const std::string& strElement)
{
    // An unknown name gives null, both casts below then fail, and the answer is the empty text,
    // the same as for an element of another class.
    CGLElement* p = FindNamedElement(strElement);
    if (dynamic_cast<CGLKarioki*>(p) != nullptr)
        return p->GetWorkArea();
    if (dynamic_cast<CGLCrane*>(p) != nullptr)
        return p->GetJobArea();
    return std::string();
}

bool CGLPickingHojyuuJM::IsLocationCode(const std::string& strText)
{
    // Eleven bytes of the code page: an area of one double-byte character fills the first two.
    if (strText.size() < 11)
        return false;
    const std::string strBytes = CodePageBytes(strText);
    // The form is four pairs of bytes with dashes between them: AA-01-02-03 has 4 x 2 + 3 = 11
    // bytes. Only the length and the dashes are checked, so the pairs need not be digits.
    return strBytes.size() == 11 && strBytes[2] == '-' && strBytes[5] == '-' && strBytes[8] == '-';
}

const std::vector<CStringArray*>* CGLPickingHojyuuJM::GetAreaRows()
{
    // Null stands for a job area without rows, so callers test the pointer before they loop.
    const auto it = m_rdPickingArea.m_mapGroups.find(m_strJobArea);
    return it == m_rdPickingArea.m_mapGroups.end() ? nullptr : &it->second;
}

bool CGLPickingHojyuuJM::IsOwnArea(const std::string& strArea)
{
    if (m_bUsePickingAreaTable == 0)
        return strArea == m_strJobArea;
    // With the table in use but not loaded no area is the manager's own, not even m_strJobArea.
    if (m_bShowMark0 == 0)
        return false;
    const std::vector<CStringArray*>* pRows = GetAreaRows();
    if (pRows == nullptr)
        return false;
    // The first text of a row is passed over, as in GetPickingAreaNumbers. A row of A1, B1, C1
    // accepts B1 and C1, while A1 counts only if it stands again in a later column.
    for (const CStringArray* pRow : *pRows)
        if (pRow != nullptr)
            for (std::size_t i = 1; i < pRow->m_aTexts.size(); ++i)
                if (pRow->m_aTexts[i] == strArea)
                    return true;
    return false;
}

// ---- Job data ----

bool CGLPickingHojyuuJM::ReadJobDataFile(const std::string& strPath)
{
    // A pattern goes before the batch kind, and the answer is then true whatever the reading gave.
    if (m_pPickingPattern != nullptr)
    {
        ReadPatternJobFile(strPath);
        return true;
    }
    const std::string& B = m_strBatchKind;
    // F1 to F5 answer TRUE even when the read failed: the batch operator relies on it; the
    // reader has reported the failure.
    if (B == "F1" || B == "F2")
    {
        m_rdJobData.Clear();
        m_rdJobData.ReadFile(strPath, ColumnOf(FIELD_JOB_KEY), m_pDocument);
        // The pending keys are a copy, so taking one from the list leaves the reader's own keys
        // whole.
        m_lstPendingJobKeys = m_rdJobData.m_listKeys;
        if (B == "F2")
        {
            // One request to the manager itself per pending key, at the tail.
            const std::size_t nKeys = m_lstPendingJobKeys.size();
            // The number of keys was taken before the loop, so a change to the pending list while
            // a request is made does not alter how many are made.
            for (std::size_t i = 0; i < nKeys; ++i)
                RequestOwnJob();
        }
        return true;
    }
    if (B == "F3")
    {
        // F3 groups its rows by container instead of job key. The containers go to m_lstAreaKeys,
        // and the pending job keys are not touched.
        m_rdJobData.Clear();
        m_rdJobData.ReadFile(strPath, ColumnOf(FIELD_CONTAINER), m_pDocument);
        m_lstAreaKeys = m_rdJobData.m_listKeys;
        return true;
    }
    // These kinds keep only the jobs that have work in this manager's areas. The tables and
    // pending keys are emptied first, since they are built up row by row below.
    if (B == "F4" || B == "F5")
    {
        m_rdJobData.Clear();
        m_rdJobData.ReadFile(strPath, ColumnOf(FIELD_JOB_KEY), m_pDocument);
        m_lstPendingJobKeys.clear();
        m_tblKeyToJobs->Clear();
        m_tblJobToKeys->Clear();
        m_tblKeyToJobsDone->Clear();
        for (const std::string& K : m_rdJobData.m_listKeys)
        {
            const auto it = m_rdJobData.m_mapGroups.find(K);
            if (it == m_rdJobData.m_mapGroups.end())
                continue;
            for (const CStringArray* pRow : it->second)
            {
                if (pRow == nullptr)
                    continue;
                const std::string& C = Field(*pRow, FIELD_CONTAINER);
                const std::string& L = Field(*pRow, FIELD_LOCATION);
                std::string strArea;
                // A location code carries its area in the first two bytes. Any other text is taken
                // as an element's name, and the row is skipped when that element is not a
                // CGLKarioki.
                if (IsLocationCode(L))
                    strArea = CodePageLeft(L, 2);
                else if (auto* pStation = dynamic_cast<CGLKarioki*>(FindNamedElement(L)))
                    strArea = pStation->GetWorkArea();
                else
                    continue;
                if (!IsOwnArea(strArea))
                    continue;
                // The tables link containers and jobs both ways, each pair once however many rows
                // name it. If K1 has rows for C1 and C2, and K2 one for C1, then C1 leads to K1
                // and K2, and K1 leads to C1 and C2.
                m_tblKeyToJobs->AddUniqueValue(C, K);
                m_tblJobToKeys->AddUniqueValue(K, C);
                // Starts with the same pairs as m_tblKeyToJobs, but as a table of its own, so that
                // the two can change separately.
                m_tblKeyToJobsDone->AddUniqueValue(C, K);
            }
            std::vector<std::string> containers;
            // A job that had no row in an own area is not in the table and does not become
            // pending. The others keep the order of the reader's keys.
            if (m_tblJobToKeys->Lookup(K, containers))
                m_lstPendingJobKeys.push_back(K);
        }
        return true;
    }
    // Any other batch kind groups its rows by the first column and fills no key list here. This is
    // the only branch that can answer false.
    return m_rdJobData.ReadFile(strPath, 0, m_pDocument) != 0;
}
