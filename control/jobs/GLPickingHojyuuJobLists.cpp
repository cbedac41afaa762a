// The picking-and-replenishment manager's picking job lists: how the records of a picking job
// are found (by job key, by station cart, from the job's own rows), in which order they are
// taken, which sub-command sections are expanded for them per batch kind, and the fixed lines
// of the folding-container tour.
#include "control/jobs/GLBypassPickingJM.h"
#include "control/jobs/GLPickingHojyuuJM.h"
#include "data/JobRecords.h"
#include "data/PickingRecords.h"
#include "kernel/TextFunctions.h"
#include "platform/ObList.h"
#include "platform/Text.h"

#include <algorithm>
#include <memory>

#include "platform/Safeguards.h"

namespace
{
// Raw columns of the folding-container tour's rows (no column map).
enum : int
{
    TOUR_CONTAINER = 0,
    TOUR_LOCATION = 3,
    TOUR_PREPARATION = 5,
    TOUR_PICK_TIME = 6,
    TOUR_CLOSING = 7,
};

const char* const kPickingHojyuuJobListsPickStart =
    "SET_LOG_AT_START_AND_ARRIVED,3,PICKUP_TO_STOCK,4,PICKUP_PRODUCT";

// Removes the first match only, so a key listed twice stays available for one more request. False
// means the text was not there and the list is unchanged.
bool RemoveText(CGLPickingHojyuuJM::CTextList& list, const std::string& strText)
{
    const auto it = std::find(list.begin(), list.end(), strText);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

// Copies of the rows of an object list of rows, owned by the caller, and their view.
void CopyRows(const CObList* pList, std::vector<std::unique_ptr<CStringArray>>& owned,
              CGLPickingHojyuuJM::CRowList& rows)
{
    if (pList == nullptr)
        return;
    for (CObject* p : *pList)
        if (auto* pRow = dynamic_cast<CStringArray*>(p))
        {
            // Each copy sits on the heap behind its own pointer, so the raw pointers put in rows
            // stay valid when owned grows. They last only as long as owned does.
            owned.push_back(std::make_unique<CStringArray>());
            owned.back()->m_aTexts = pRow->m_aTexts;
            rows.push_back(owned.back().get());
        }
}

// The rows of an object list of rows themselves.
void ViewRows(const CObList* pList, CGLPickingHojyuuJM::CRowList& rows)
{
    if (pList == nullptr)
        return;
    // Entries that are not CStringArray are skipped. The pointers still belong to the list, so a
    // change made through them changes the list's own rows.
    for (CObject* p : *pList)
        if (auto* pRow = dynamic_cast<CStringArray*>(p))
            rows.push_back(pRow);
}
} // namespace

// ---- Choosing the records of a job ----

bool CGLPickingHojyuuJM::BuildPickingJobText(CGLElement* pWorker, const std::string& strKey,
                                             CJobInfo& job)
{
    // The order of the tests decides the source: rows sent with the request, then the batch kind's
    // own road when no pattern is loaded, then the job's record rows, and the pattern last. False
    // makes AssignJobToWorker refuse the job.
    const std::string& B = m_strBatchKind;
    const bool bPattern = m_pPickingPattern != nullptr;
    if (job.m_bHasRecordList != 0)
    {
        // The rows that came with the request: built from a copy, the request keeps its own.
        std::vector<std::unique_ptr<CStringArray>> owned;
        CRowList rows;
        CopyRows(job.m_pRecordList, owned, rows);
        // The copies die at the end of this block, so no pointer to them may be kept past the
        // call.
        BuildRecordJobText(pWorker, rows, strKey, job);
        return true;
    }
    if ((B == "F1" || B == "F2") && !bPattern)
    {
        if (m_lstPendingJobKeys.empty())
            return false;
        std::string strJobKey;
        // With pending keys K1, K2, K3 and an arriving K2, the first branch takes K2 and leaves
        // K1, K3; the other ignores strKey and takes K1.
        if (B == "F1" && m_bTakeArrivingKey != 0)
        {
            if (!RemoveText(m_lstPendingJobKeys, strKey))
                return false;
            strJobKey = strKey;
        }
        else
        {
            strJobKey = m_lstPendingJobKeys.front();
            m_lstPendingJobKeys.erase(m_lstPendingJobKeys.begin());
        }
        CRowList rows;
        // The key has already left the pending list and is not put back here, so a key without
        // rows is not tried again.
        if (!GetJobRows(rows, strJobKey))
            return false;
        BuildRecordJobText(pWorker, rows, strJobKey, job);
        return true;
    }
    // Taking the key is the whole work here, and a second request for the same key is refused.
    // TransferStep holds back the batch end while m_lstAreaKeys still has keys.
    if (B == "F3" && !bPattern)
        // The command list as read from the command file stays the job's list.
        return RemoveText(m_lstAreaKeys, strKey);
    if ((B == "F4" || B == "F5") && !bPattern)
    {
        // strKey is not used on this road: DistributeJobRequest writes the completed job key into
        // the tag of the job's copy.
        const std::string strJobKey = job.m_strTag; // set when the last container arrived
        CRowList rows;
        if (!GetJobRows(rows, strJobKey))
            return false;
        BuildRecordJobText(pWorker, rows, strJobKey, job);
        return true;
    }
    if (B == "D6" && !bPattern)
    {
        CGLElement* pCart = FindNamedElement(job.m_strLoadName);
        if (pCart == nullptr)
            return false;
        CRowList rows;
        CTextList containers;
        if (!SelectStationRows(strKey, pCart->GetMarkText(), rows, containers))
            return false;
        // Only the rows are reordered. The containers keep the order in which they were found, so
        // equal indexes no longer belong together after this.
        if (m_bSortRows != 0)
            SortRowsByLocation(rows);
        BuildOriconJobText(pWorker, rows, containers, job);
        return true;
    }
    // A record list with no row gives nothing to build: the job goes on to its record row, the
    // pattern or a refusal rather than go out with no lines.
    if (job.m_pRecordList != nullptr && !job.m_pRecordList->IsEmpty() && m_bPatternMultiJob == 0)
    {
        // These are views, not copies. In multi-job mode the rows are passed over here because
        // TakeNextJobKey pairs them with pending keys instead.
        CRowList rows;
        ViewRows(job.m_pRecordList, rows);
        BuildRecordJobText(pWorker, rows, std::string(), job);
        return true;
    }
    if (job.m_pRecordData != nullptr && m_bPatternMultiJob == 0)
    {
        const CRowList rows = {job.m_pRecordData};
        BuildRecordJobText(pWorker, rows, std::string(), job);
        return true;
    }
    if (bPattern)
        return BuildPatternJobText(pWorker, strKey, job);
    return false;
}

bool CGLPickingHojyuuJM::SelectStationRows(const std::string& strJobKey,
                                           const std::string& strSlots, CRowList& rows,
                                           CTextList& containers)
{
    bool bFound = false;
    for (CStringArray* pRow : m_rdJobData.m_listRows)
    {
        if (pRow == nullptr || Field(*pRow, FIELD_JOB_KEY) != strJobKey)
            continue;
        // The first two characters of the location are read as an area number. Only the length of
        // strSlots matters: with four characters, areas 1 to 4 pass and "05" is dropped. IsOwnArea
        // then tests the text itself, not the number.
        const std::string strArea = Field(*pRow, FIELD_LOCATION).substr(0, 2);
        const int n = qtext::Atoi(strArea);
        if (n <= 0 || static_cast<std::size_t>(n) > strSlots.size() || !IsOwnArea(strArea))
            continue;
        rows.push_back(pRow);
        // One entry is added per row, so a container with several rows appears several times.
        containers.push_back(Field(*pRow, FIELD_CONTAINER));
        bFound = true;
    }
    return bFound;
}

// The key is compared with the raw container column, and "*" takes every row. For rows C1 1.5, C2
// 2.0 and C1 0.5, key C1 gives 2.0 and "*" gives 4.0; a key with no row gives 0.
double CGLPickingHojyuuJM::SumColumnForKey(const CRowList& rows, int nColumn,
                                           const std::string& strKey)
{
    double dSum = 0.0;
    for (const CStringArray* pRow : rows)
        if (pRow != nullptr && (strKey == "*" || Column(*pRow, TOUR_CONTAINER) == strKey))
            dSum += qtext::Atof(Column(*pRow, nColumn));
    return dSum;
}

// Locations compare as text, so "10" comes before "9". Rows of equal location may change places:
// B(first), B(second), A becomes A, B(second), B(first). A library sort could therefore give
// another order. No row pointer may be null.
void CGLPickingHojyuuJM::SortRowsByLocation(CRowList& rows)
{
    // Pairwise exchange by the raw location column, as the hall's lists have always come out.
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = i + 1; j < rows.size(); ++j)
            if (Column(*rows[i], TOUR_LOCATION) > Column(*rows[j], TOUR_LOCATION))
                std::swap(rows[i], rows[j]);
}

// Appends to out without clearing it and keeps the row order. ExpandByLocation relies on it to
// leave out records that have no location.
void CGLPickingHojyuuJM::FilterRowsWithColumn(const CRowList& rows, int nColumn, CRowList& out)
{
    for (CStringArray* pRow : rows)
        if (pRow != nullptr && !Column(*pRow, nColumn).empty())
            out.push_back(pRow);
}

// ---- Keys of the pattern builder ----

void CGLPickingHojyuuJM::TakeKeyFromHead(CTextList& pending, std::string& strKey)
{
    // The list must not be empty; the callers below test that first. The key is copied before the
    // erase destroys it.
    strKey = pending.front();
    pending.erase(pending.begin());
    if (!PatternTracksArrivals())
        return;
    m_lstTakenKeys.push_back(strKey);
    // Called only when the last key has gone, and after that key was noted, so m_lstTakenKeys is
    // complete by then.
    if (pending.empty())
        CopyTakenKeys(pending);
    if (RequestKind(*m_pPickingPattern) == 1)
        RequestOwnJob();
}

bool CGLPickingHojyuuJM::TakeNextJobKey(CRowList& rows, const std::string& strKey,
                                        CTextList& pending, bool bTakeHead, int /*nUnused*/,
                                        CJobInfo& job)
{
    if (m_bPatternMultiJob != 0)
    {
        CRowList records, paired;
        CTextList keys;
        ViewRows(job.m_pRecordList, records);
        CollectKeysForWorker(pending, bTakeHead, 0, records, keys, paired);
        // The highest column the request texts need, or negative when the column map lacks it;
        // then no row is widened. With nLast 12, a row of 9 texts grows to 13.
        const int nLast = ColumnOf(FIELD_LOAD_SECOND_TEXT);
        bool bAppended = false;
        for (std::size_t i = 0; i < keys.size(); ++i)
        {
            // A key without a group is skipped and the others go on, although it has already been
            // taken. The result is false only if no key gave a row.
            const auto it = m_rdJobData.m_mapGroups.find(keys[i]);
            if (it == m_rdJobData.m_mapGroups.end())
                continue;
            for (CStringArray* pRow : it->second)
            {
                if (pRow == nullptr)
                    continue;
                // The table's own rows carry the request texts of the container they serve.
                if (nLast >= 0 && pRow->m_aTexts.size() < static_cast<std::size_t>(nLast) + 1)
                    pRow->m_aTexts.resize(static_cast<std::size_t>(nLast) + 1);
                // The loop counts through the enumerators, so the fields from requester to second
                // load text must stay consecutive. Unmapped fields are skipped. The texts are
                // written into the shared table rows and remain there after this job.
                for (int nField = FIELD_REQUESTER; nField <= FIELD_LOAD_SECOND_TEXT; ++nField)
                {
                    const int nColumn = ColumnOf(nField);
                    if (nColumn >= 0 && static_cast<std::size_t>(nColumn) < pRow->m_aTexts.size())
                        pRow->m_aTexts[static_cast<std::size_t>(nColumn)] =
                            Field(*paired[i], nField);
                }
                rows.push_back(pRow);
                bAppended = true;
            }
        }
        return bAppended;
    }
    if (bTakeHead)
    {
        if (pending.empty())
            return false;
        std::string strTaken;
        TakeKeyFromHead(pending, strTaken);
        return GetJobRows(rows, strTaken);
    }
    const auto it = std::find(pending.begin(), pending.end(), strKey);
    if (it == pending.end())
        return false;
    // While arrivals are tracked the key stays pending, so a later request can find it again.
    // Otherwise it serves one request.
    if (!PatternTracksArrivals())
        pending.erase(it);
    return GetJobRows(rows, strKey);
}

// Keys and recordsOut grow together: entry i of one belongs to entry i of the other, and
// TakeNextJobKey depends on it. Taken from the head, three records and two pending keys give two
// pairs and the third record is left out.
bool CGLPickingHojyuuJM::CollectKeysForWorker(CTextList& pending, bool bTakeHead, int /*nUnused*/,
                                              const CRowList& records, CTextList& keys,
                                              CRowList& recordsOut)
{
    bool bPaired = false;
    for (CStringArray* pRecord : records)
    {
        if (pending.empty())
            break;
        if (pRecord == nullptr)
            continue;
        std::string strKey;
        if (bTakeHead)
            TakeKeyFromHead(pending, strKey);
        else
        {
            // Here the record chooses its key through the bar code of its load. A record whose
            // load is unknown, or whose code is not pending, is passed over without ending the
            // search.
            CGLElement* pLoad = FindNamedElement(Field(*pRecord, FIELD_LOAD));
            if (pLoad == nullptr)
                continue;
            strKey = pLoad->GetBarCode();
            const auto it = std::find(pending.begin(), pending.end(), strKey);
            if (it == pending.end())
                continue;
            if (!PatternTracksArrivals())
                pending.erase(it);
        }
        keys.push_back(strKey);
        recordsOut.push_back(pRecord);
        bPaired = true;
    }
    return bPaired;
}

void CGLPickingHojyuuJM::RequestOwnJob()
{
    // The same form as the requests an F2 job file makes: this manager asks itself.
    RequestJob(new CJobInfo(this, this, std::string(), 1, 0, std::string()), false);
}

// ---- Sections per batch kind ----

void CGLPickingHojyuuJM::ExpandByLocation(int n, const CRowList& records, CGLElement* pWorker)
{
    CRowList located;
    FilterRowsWithColumn(records, ColumnOf(FIELD_LOCATION), located);
    // The batch file reader serves only to group rows already in memory; no file is read.
    CBatchFileReader groups;
    groups.SetRows(located, ColumnOf(FIELD_LOCATION));
    if (m_bSortRows != 0)
        groups.SortGroupsByColumn(ColumnOf(FIELD_SORT));
    for (const std::string& strKey : groups.m_listKeys)
    {
        const auto it = groups.m_mapGroups.find(strKey);
        if (it == groups.m_mapGroups.end())
            continue;
        const CRowList& group = it->second;
        // The section is expanded for each record, yet the picking and deliver lists cover the
        // whole location group. Locations A, A, B give three expansions, the first two with the
        // lists of both A records.
        for (CStringArray* pRecord : group)
        {
            ++m_nStepNo;
            CObList picking, deliver;
            CollectPickingInfo(group, picking);
            CollectDeliverInfo(group, deliver);
            ExpandSubcommandSectionWith(n, records, pRecord, picking, deliver, pWorker);
        }
    }
}

void CGLPickingHojyuuJM::ExpandByContainer(int n, const CRowList& records, bool bQuiet,
                                           CGLElement* pWorker)
{
    CBatchFileReader groups;
    groups.SetRows(records, ColumnOf(FIELD_CONTAINER));
    for (const std::string& strKey : groups.m_listKeys)
    {
        const auto it = groups.m_mapGroups.find(strKey);
        if (it == groups.m_mapGroups.end() || it->second.empty())
            continue;
        const CRowList& group = it->second;
        // One step and one expansion per container, with the group's first record standing for
        // all. Containers C1, C1, C2 give two expansions.
        ++m_nStepNo;
        CObList picking, deliver;
        CollectPickingInfo(group, picking);
        CollectDeliverInfo(group, deliver);
        if (bQuiet)
            ExpandSubcommandSectionQuiet(n, records, group.front(), picking, deliver, pWorker);
        else
            ExpandSubcommandSectionWith(n, records, group.front(), picking, deliver, pWorker);
    }
}

void CGLPickingHojyuuJM::BuildRecordJobText(CGLElement* pWorker, const CRowList& records,
                                            const std::string& strKey, CJobInfo& job)
{
    // Nothing is reported back: BuildPickingJobText still returns true, while AssignJobsToWorker
    // notices by the empty command list.
    if (records.empty())
        return;
    // A loaded pattern replaces the fixed sections below, except for detail type 1, which keeps
    // the batch kind's sections.
    if (m_pPickingPattern != nullptr && job.m_nDetailType != 1)
    {
        BuildSectionTexts(pWorker, records, strKey, *m_pPickingPattern);
        return;
    }
    const CStringArray* R = records.front();
    auto once = [&](int n) { ExpandSubcommandSection(n, records, R, pWorker); };
    const std::string& B = m_strBatchKind;
    // Numbering restarts for each job. The location and container loops count up before they
    // expand, so the opening section keeps step 1.
    m_nStepNo = 1;
    if (B == "F1" || B == "F2")
    {
        once(0);
        ExpandSectionForEachRecord(records, 1, pWorker);
        ExpandSectionForEachRecordQuiet(records, 2, pWorker);
        ++m_nStepNo;
        once(3);
    }
    else if (B == "F4")
    {
        once(0);
        ExpandByLocation(1, records, pWorker);
        ExpandByContainer(2, records, true, pWorker);
        ++m_nStepNo;
        once(3);
    }
    else if (B == "F5")
    {
        once(0);
        once(1);
        ExpandByLocation(2, records, pWorker);
        once(3);
        ExpandByContainer(4, records, false, pWorker);
        once(5);
        ExpandByContainer(6, records, true, pWorker);
        ++m_nStepNo;
        once(7);
    }
    else
    {
        // Even sections are expanded once and odd ones per record, with the step raised after each
        // odd section so that the next even one starts a new step.
        for (int n = 0; n < SECTION_COUNT; ++n)
        {
            if (n % 2 == 0)
                once(n);
            else
            {
                ExpandSectionForEachRecord(records, n, pWorker);
                ++m_nStepNo;
            }
        }
    }
}

// ---- The folding-container and cart tours ----

void CGLPickingHojyuuJM::BuildOriconJobText(CGLElement* pWorker, const CRowList& records,
                                            const CTextList& containers, CJobInfo& /*job*/)
{
    if (records.empty() || pWorker == nullptr)
        return;
    // D6 takes its sections from the records alone and does not read containers.
    if (m_strBatchKind == "D6")
    {
        const CStringArray* R = records.front();
        auto once = [&](int n) { ExpandSubcommandSection(n, records, R, pWorker); };
        m_nStepNo = 1;
        once(0);
        ExpandSectionForEachRecord(records, 1, pWorker);
        ++m_nStepNo;
        once(2);
        ExpandSectionForEachRecord(records, 3, pWorker);
        ++m_nStepNo;
        once(4);
        ExpandSectionForEachRecord(records, 5, pWorker);
        ++m_nStepNo;
        once(6);
        return;
    }
    // Other kinds get no lines.
    if (m_strBatchKind != "D5")
        return;
    // Every text taken from the rows is one argument whatever it holds.
    auto quote = [](const std::string& s) { return CGLBypassPickingJM::QuoteField(s); };
    // Lines are appended, so the caller must have cleared the list. The tour fetches all
    // containers, picks all rows, waits once, delivers the containers and asks for the next job.
    std::vector<std::string>& out = m_CommandList[0];
    const double dPickTime = pWorker->GetPickTime();
    for (const std::string& k : containers)
    {
        out.emplace_back("SET_LOG_AT_STARTPOINT,1,GOTO_ORICON");
        // Preparation times of 1.5 and 0.5 with a worker pick time of 2 are written as 4.000000.
        // The quoted temporaries live until the statement ends, which keeps their c_str() pointers
        // valid.
        out.push_back(qtext::Format("PICKUP_BY_BARCODE_WITH_TIME_LOG,@@JobRequestDeviceName,%s,"
                                    "@@Null,%f,2,GET_ORICON_ID",
                                    quote(k).c_str(),
                                    SumColumnForKey(records, TOUR_PREPARATION, k) + dPickTime));
    }
    for (const CStringArray* pRow : records)
    {
        const std::string& strLocation = Column(*pRow, TOUR_LOCATION);
        // Characters of the code page: an area of one double-byte character is the first two.
        const std::string strStock = "STOCK" + CodePageLeft(strLocation, 2);
        // Location "01-02-03-04" gives stock "STOCK01" and place "02-03-04".
        const std::string strPlace = CodePageRight(strLocation, 8);
        // The time passes through float, which shows in large values: 123456.789 is written as
        // 123456.789062.
        const float t = static_cast<float>(qtext::Atof(Column(*pRow, TOUR_PICK_TIME)));
        out.emplace_back(kPickingHojyuuJobListsPickStart);
        out.push_back(qtext::Format("PICKUP_LOCATION_WITH_TIME_LOG,%s,%s,%d,%s,%f, @@Null, @@Null",
                                    quote(strStock).c_str(), quote(strPlace).c_str(), 1,
                                    quote(Column(*pRow, TOUR_CONTAINER)).c_str(),
                                    static_cast<double>(t)));
    }
    double dClosing = 0.0;
    // All closing times go into a single wait. A container listed twice would add its rows twice.
    for (const std::string& k : containers)
        dClosing += SumColumnForKey(records, TOUR_CLOSING, k);
    out.push_back(qtext::Format("WAIT,%f,%s,%s", static_cast<double>(static_cast<float>(dClosing)),
                                "6", "PIKUP_ORICON"));
    for (const std::string& k : containers)
    {
        out.emplace_back("SET_LOG_AT_START_AND_ARRIVED,7,DELIVER_TO_CONVEYER,8-1,DELIVER_ORICON");
        out.push_back(qtext::Format("DELIVER_CONTENTS_BY_BARCODE_WITH_TIME_LOG,@@TargetDeviceName1,"
                                    "@@TargetDeviceName2,%s,0.0,8-2,DELIVER_ORICON",
                                    quote(k).c_str()));
    }
    // Comes last, so that the request for more work follows the deliveries.
    out.emplace_back("REQUEST_NEXT_JOB, @@ThisDeviceName");
}
