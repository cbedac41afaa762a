// The picking-and-replenishment manager between the requests it receives and the jobs it
// queues: the picking pattern and its column map, the job data read under a pattern, the sorter
// data of a batch and the allocation of arriving goods against it, the pack requests that wait
// for room at their station, the shortage-picking locations and the release of held requests.
#include "control/jobs/GLPickingHojyuuJM.h"
#include "data/JobRecords.h"
#include "data/LabelRecords.h"
#include "data/PickingRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/storage/GLKarioki.h"
#include "elements/ElementDocServices.h"
#include "elements/NamedConnections.h"
#include "elements/SharedFunctions.h"
#include "kernel/Message.h"
#include "kernel/TextFunctions.h"
#include "platform/ObList.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>

#include "platform/Safeguards.h"

namespace
{
// Columns of a sorter row.
enum : int
{
    SORTER_BATCH = 0,
    SORTER_PRODUCT = 1,
    SORTER_REQUIRED = 2,
    SORTER_UNIT = 3, // MatomeCount: 1 a single row, 2 or more pieces per consolidation unit
    SORTER_ALLOCATED = 4,
    SORTER_POSITION = 5, // pieces already in the open consolidation unit
    SORTER_COLUMNS = 6,
};

// A record row never grows beyond this many fields, whatever a column map says.
constexpr int kMaxRecordFields = 4096;

const std::string kTargetConnect[9] = {
    "",
    "TargetDeviceConnect1",
    "TargetDeviceConnect2",
    "TargetDeviceConnect3",
    "TargetDeviceConnect4",
    "TargetDeviceConnect5",
    "TargetDeviceConnect6",
    "TargetDeviceConnect7",
    "TargetDeviceConnect8",
};

int SorterValue(const CStringArray& row, int nColumn)
{
    return qtext::Atoi(CGLPickingHojyuuJM::Column(row, nColumn));
}

void SetSorterValue(CStringArray& row, int nColumn, int nValue)
{
    if (row.m_aTexts.size() < SORTER_COLUMNS)
        row.m_aTexts.resize(SORTER_COLUMNS);
    row.m_aTexts[static_cast<std::size_t>(nColumn)] = qtext::Format("%d", nValue);
}
} // namespace

// ---- Picking pattern ----

void CGLPickingHojyuuJM::SetPickingPattern(const CPickingPatternInfo& pattern)
{
    std::string strReason;
    if (!IsPickingPatternUsable(pattern, strReason))
    {
        // A pattern that would read or write outside its record rows is not taken; the manager
        // keeps its own.
        TraceText("Picking pattern " + pattern.m_strPatternName + " refused: " + strReason, 1, 6);
        return;
    }
    if (m_pPickingPattern == nullptr)
        m_pPickingPattern = std::make_unique<CPickingPatternInfo>();
    m_pPickingPattern->CopyFrom(pattern);
    m_anColumn = BuildPickingColumnMap(m_pPickingPattern.get());
}

void CGLPickingHojyuuJM::PassPendingLinesWithPattern(CGLElement* pWorker)
{
    if (auto* pMan = dynamic_cast<CGLInstructionListMan*>(pWorker))
        pMan->SetPickingPattern(
            m_pPickingPattern != nullptr ? new CPickingPatternInfo(*m_pPickingPattern) : nullptr);
    PassPendingLines(pWorker, false);
}

bool CGLPickingHojyuuJM::ReadPatternJobFile(const std::string& strPath)
{
    if (m_pPickingPattern == nullptr)
        return false;
    const CPickingPatternInfo& P = *m_pPickingPattern;
    const int nOrder = OrderMode(P);
    const int nKind = RequestKind(P);
    const int c1 = P.m_nColumnPos[0] - 1;
    const int c4 = P.m_nColumnPos[3] - 1;
    if (nOrder == 1)
    {
        ReadPatternRows(strPath, c1);
        m_lstAreaKeys = m_rdJobData.m_listKeys;
        if (nKind == 1)
            for (std::size_t i = 0, n = m_lstAreaKeys.size(); i < n; ++i)
                RequestOwnJob();
        return true;
    }
    if (nOrder == 2)
    {
        ReadPatternRows(strPath, c1);
        return true;
    }
    if (nOrder != 0)
        return true; // nothing is read
    ReadPatternRows(strPath, c4);
    if (nKind == 1)
    {
        m_lstPendingJobKeys = m_rdJobData.m_listKeys;
        for (std::size_t i = 0, n = m_lstPendingJobKeys.size(); i < n; ++i)
            RequestOwnJob();
    }
    else if (nKind == 2)
    {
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
                const std::string& C = Column(*pRow, c1);
                m_tblKeyToJobs->AddValue(C, K);
                m_tblJobToKeys->AddValue(K, C);
                m_tblKeyToJobsDone->AddValue(C, K);
            }
            std::vector<std::string> containers;
            if (m_tblJobToKeys->Lookup(K, containers))
                m_lstPendingJobKeys.push_back(K);
        }
    }
    else
        m_lstPendingJobKeys = m_rdJobData.m_listKeys;
    return true;
}

bool CGLPickingHojyuuJM::ReadPatternRows(const std::string& strPath, int nKeyColumn)
{
    if (m_pPickingPattern == nullptr)
        return false;
    CPickingPatternInfo& P = *m_pPickingPattern;
    CTextList areas;
    if (AreaFilter1(P) != 0 || AreaFilter2(P) != 0)
    {
        GetPickingAreaNumbers(areas);
        // Without areas to filter by, the pattern itself stops filtering by area.
        if (areas.empty() || std::find(areas.begin(), areas.end(), std::string()) != areas.end())
            SetAreaFilters(P, 0);
    }
    if (m_strJobRequestGroup.empty())
        SetGroupFilter(P, 0);
    m_rdJobData.Clear();
    return m_rdJobData.ReadFileFiltered(
               strPath, nKeyColumn, AreaFilter1(P) != 0, P.m_nColumnPos[4] - 1, AreaFilter2(P) != 0,
               P.m_nColumnPos[5] - 1, areas, GroupFilter(P) != 0, GroupColumn(P) - 1,
               m_strJobRequestGroup, m_pDocument, P.m_nDataColumnCount) != 0;
}

void CGLPickingHojyuuJM::SetAreaFilters(CPickingPatternInfo& p, int nOn)
{
    p.m_nPatternMode[2] = nOn;
    p.m_nPatternMode[3] = nOn;
}

void CGLPickingHojyuuJM::SetGroupFilter(CPickingPatternInfo& p, int nOn)
{
    p.m_nPatternMode[4] = nOn;
}

void CGLPickingHojyuuJM::CopyTakenKeys(CTextList& keys)
{
    // One pass of the handed-out keys comes back. Keeping them as well would hand every key
    // out twice as often at each refill, and the list would double without end.
    keys.insert(keys.end(), m_lstTakenKeys.begin(), m_lstTakenKeys.end());
    m_lstTakenKeys.clear();
}

// ---- Sorter data ----

void CGLPickingHojyuuJM::SetSorterData(const std::vector<CMessage*>& rows,
                                       const std::string& strBatch)
{
    if (rows.empty())
        return; // the sorter data of the last batch stay
    m_rdSorterData.Clear();
    const int nBatch = qtext::Atoi(strBatch);
    for (const CMessage* pRecord : rows)
    {
        if (pRecord == nullptr)
            continue;
        // "007" and "7" are the same batch.
        const std::string strRecordBatch = pRecord->GetStringParam("BatchNo");
        if (qtext::Atoi(strRecordBatch) != nBatch)
            continue;
        m_rdSorterData.AddRow({strRecordBatch, pRecord->GetStringParam("SyouhinCode"),
                               pRecord->GetStringParam("Suryou"),
                               pRecord->GetStringParam("MatomeCount"), "0", "0"});
    }
    m_rdSorterData.GroupRows(SORTER_PRODUCT);
    m_rdSorterData.m_nKeyColumn = SORTER_PRODUCT; // a reopened model groups them the same way
    MergeSingleRows();
    m_bSorterDataPresent = 1;
    CJobList waiting;
    waiting.swap(m_lstWaitingRequests);
    for (const JobPtr& pJob : waiting)
        DistributeJobRequest(pJob, false);
}

void CGLPickingHojyuuJM::MergeSingleRows()
{
    for (const std::string& strCode : m_rdSorterData.m_listKeys)
    {
        const auto it = m_rdSorterData.m_mapGroups.find(strCode);
        if (it == m_rdSorterData.m_mapGroups.end())
            continue;
        CRowList& group = it->second;
        CStringArray* pKept = nullptr;
        for (std::size_t i = 0; i < group.size();)
        {
            CStringArray* pRow = group[i];
            if (SorterValue(*pRow, SORTER_UNIT) > 1)
            {
                ++i;
                continue;
            }
            if (pKept == nullptr)
            {
                pKept = pRow;
                ++i;
                continue;
            }
            SetSorterValue(*pKept, SORTER_REQUIRED,
                           SorterValue(*pKept, SORTER_REQUIRED) +
                               SorterValue(*pRow, SORTER_REQUIRED));
            group.erase(group.begin() + static_cast<std::ptrdiff_t>(i));
            m_rdSorterData.RemoveRow(pRow);
            delete pRow;
        }
    }
}

// ---- Allocation of arriving goods ----

void CGLPickingHojyuuJM::AllocateArrivingLoad(const JobPtr& pRequest)
{
    if (!pRequest)
        return;
    SAllocation a;
    a.pRequest = pRequest.get();
    CGLElement* pLoad = FindNamedElement(pRequest->m_strLoadName);
    if (pLoad == nullptr)
        return; // the load is gone: no job
    a.strBarCode = pLoad->GetBarCode();
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
        AllocateProduct(a, 0, pCarton->GetProductCode(), pCarton->GetPieceCount());
    else if (auto* pContainer = dynamic_cast<CGLOricon*>(pLoad))
    {
        if (pContainer->HasOriconChild())
        {
            // The goods lie in the containers inside: one job each, not merged.
            for (CGLElement* pChild : pContainer->GetWorkList())
                if (auto* pInner = dynamic_cast<CGLOricon*>(pChild))
                    AllocateContainer(a, 2, *pInner);
        }
        else
        {
            AllocateContainer(a, 1, *pContainer);
            if (!a.bConsolidated && !a.jobs.empty())
                MergeOriconJobs(a.jobs);
        }
    }
    DispatchNewJobs(a.jobs);
}

void CGLPickingHojyuuJM::AllocateContainer(SAllocation& a, int nForm, CGLPalletOfBara& container)
{
    std::vector<std::string> codes;
    container.GetProductNameList(codes);
    for (const std::string& strCode : codes)
        AllocateProduct(a, nForm, strCode, container.GetProductQuantity(strCode));
}

void CGLPickingHojyuuJM::AllocateProduct(SAllocation& a, int nForm, const std::string& strCode,
                                         int nPieces)
{
    const auto it = m_rdSorterData.m_mapGroups.find(strCode);
    if (it == m_rdSorterData.m_mapGroups.end())
        return;
    // An unlimited quantity (-1) has no number of pieces to hand out.
    int r = std::max(nPieces, 0);
    if (m_nSorterOrder == 0)
    {
        AllocateSingleRows(a, nForm, strCode, r);
        if (r > 0)
            AllocateConsolidatedRows(a, nForm, strCode, r);
    }
    else
    {
        AllocateConsolidatedRows(a, nForm, strCode, r);
        if (r > 0)
            AllocateSingleRows(a, nForm, strCode, r);
    }
}

int CGLPickingHojyuuJM::TakePieces(int p, int& nAllocated, int& r)
{
    // A row cannot need less than nothing, whatever its texts say.
    const int need = std::max(p - nAllocated, 0);
    if (need < r)
    {
        nAllocated = p;
        r -= need;
        return need;
    }
    nAllocated += r;
    const int nTaken = r;
    r = 0;
    return nTaken;
}

bool CGLPickingHojyuuJM::RemoveSorterRow(const std::string& strCode, CStringArray* pRow)
{
    bool bGroupGone = true;
    const auto it = m_rdSorterData.m_mapGroups.find(strCode);
    if (it != m_rdSorterData.m_mapGroups.end())
    {
        CRowList& group = it->second;
        group.erase(std::remove(group.begin(), group.end(), pRow), group.end());
        bGroupGone = group.empty();
        if (bGroupGone)
            m_rdSorterData.RemoveGroup(strCode);
    }
    m_rdSorterData.RemoveRow(pRow);
    delete pRow;
    return bGroupGone;
}

void CGLPickingHojyuuJM::AllocateSingleRows(SAllocation& a, int nForm, const std::string& strCode,
                                            int& r)
{
    for (std::size_t i = 0;;)
    {
        const auto it = m_rdSorterData.m_mapGroups.find(strCode);
        if (it == m_rdSorterData.m_mapGroups.end() || i >= it->second.size())
            return;
        CStringArray* pRow = it->second[i];
        // A row not marked for consolidation (a count below 2, or none) is a single row, as the
        // merge takes it: else it, and the single rows merged into it, would never be filled.
        if (Column(*pRow, SORTER_PRODUCT) != strCode || SorterValue(*pRow, SORTER_UNIT) > 1)
        {
            ++i;
            continue;
        }
        const int p = SorterValue(*pRow, SORTER_REQUIRED);
        int nAllocated = SorterValue(*pRow, SORTER_ALLOCATED);
        const int nTaken = TakePieces(p, nAllocated, r);
        MakeSingleJob(a, nForm, strCode, nTaken);
        if (nAllocated == p)
        {
            if (RemoveSorterRow(strCode, pRow))
                return; // the product has no row left
        }
        else
        {
            SetSorterValue(*pRow, SORTER_ALLOCATED, nAllocated);
            ++i;
        }
        if (r == 0)
            return;
    }
}

void CGLPickingHojyuuJM::AllocateConsolidatedRows(SAllocation& a, int nForm,
                                                  const std::string& strCode, int& r)
{
    for (std::size_t i = 0;;)
    {
        const auto it = m_rdSorterData.m_mapGroups.find(strCode);
        if (it == m_rdSorterData.m_mapGroups.end() || i >= it->second.size())
            return;
        CStringArray* pRow = it->second[i];
        const int m = SorterValue(*pRow, SORTER_UNIT);
        if (Column(*pRow, SORTER_PRODUCT) != strCode || m < 2)
        {
            ++i;
            continue;
        }
        const int p = SorterValue(*pRow, SORTER_REQUIRED);
        int nAllocated = SorterValue(*pRow, SORTER_ALLOCATED);
        // A position outside the unit cannot come from this table; read it as a fresh unit.
        int k = SorterValue(*pRow, SORTER_POSITION);
        if (k < 0 || k >= m)
            k = 0;
        const int t = TakePieces(p, nAllocated, r);
        MakeConsolidatedJobs(a, nForm, strCode, t, k, m);
        a.bConsolidated = true;
        if (nAllocated == p)
        {
            if (RemoveSorterRow(strCode, pRow))
                return;
        }
        else
        {
            SetSorterValue(*pRow, SORTER_ALLOCATED, nAllocated);
            SetSorterValue(*pRow, SORTER_POSITION, (k + t) % m);
            ++i;
        }
        if (r == 0)
            return;
    }
}

CStringArray* CGLPickingHojyuuJM::MakeAllocationRow(SAllocation& a, int nForm,
                                                    const std::string& strCode, int nPieces)
{
    auto* pRow = new CStringArray;
    const int nLast = ColumnOf(FIELD_ARRIVAL_FORM);
    pRow->m_aTexts.resize(nLast >= 0 && nLast < kMaxRecordFields
                              ? static_cast<std::size_t>(nLast) + 1
                              : static_cast<std::size_t>(FIELD_COUNT));
    const CJobInfo& R = *a.pRequest;
    SetRecordField(*pRow, FIELD_REQUESTER, R.m_strRequesterName);
    SetRecordField(*pRow, FIELD_SECOND_TEXT, R.m_strLocation);
    SetRecordField(*pRow, FIELD_LOAD, R.m_strLoadName);
    SetRecordField(*pRow, FIELD_LOAD_SECOND_TEXT, R.m_strReserveDeviceName);
    SetRecordField(*pRow, FIELD_PRODUCT, strCode);
    SetRecordField(*pRow, FIELD_PIECES, qtext::Format("%d", nPieces));
    SetRecordField(*pRow, FIELD_ARRIVAL_FORM, qtext::Format("%d", nForm));
    SetRecordField(*pRow, FIELD_CONTAINER,
                   qtext::Format("%s_P%d", a.strBarCode.c_str(), a.nSequence));
    ++a.nSequence;
    return pRow;
}

void CGLPickingHojyuuJM::SetRecordField(CStringArray& row, int nField, const std::string& strText)
{
    // Fields are written only where the row has them: a column map from a record cannot send
    // a text outside the row.
    const int nColumn = ColumnOf(nField);
    if (nColumn >= 0 && static_cast<std::size_t>(nColumn) < row.m_aTexts.size())
        row.m_aTexts[static_cast<std::size_t>(nColumn)] = strText;
}

void CGLPickingHojyuuJM::MakeSingleJob(SAllocation& a, int nForm, const std::string& strCode,
                                       int nPieces)
{
    auto pJob = std::make_shared<CJobInfo>(*a.pRequest);
    pJob->m_strExtraText = strCode;
    pJob->m_nQuantity = nPieces;
    pJob->SetRecordData(MakeAllocationRow(a, nForm, strCode, nPieces));
    a.jobs.push_back(std::move(pJob));
}

CGLPickingHojyuuJM::JobPtr CGLPickingHojyuuJM::FindOpenConsolidatedJob(const std::string& strCode)
{
    for (const JobPtr& pJob : m_lstShortageRecords)
        if (pJob && pJob->m_strExtraText == strCode)
            return pJob;
    return nullptr;
}

void CGLPickingHojyuuJM::MakeConsolidatedJobs(SAllocation& a, int nForm, const std::string& strCode,
                                              int t, int k, int m)
{
    int d = m - k; // pieces missing in the open unit
    while (t > 0)
    {
        CStringArray* pRow = MakeAllocationRow(a, nForm, strCode, std::min(d, t));
        JobPtr pJob;
        bool bWasOpen = false;
        if (k != 0)
        {
            pJob = FindOpenConsolidatedJob(strCode);
            bWasOpen = pJob != nullptr;
        }
        if (!pJob)
        {
            // A new unit, or an open unit whose job is no longer there (the unit position
            // outlived its job): the pieces open a unit job of their own rather than being lost.
            pJob = std::make_shared<CJobInfo>(*a.pRequest);
            pJob->m_strExtraText = strCode;
            pJob->m_nQuantity = t;
            pJob->m_nDetailType = 4;
        }
        pJob->AddRecordRow(pRow);
        if (t < d)
        {
            if (!bWasOpen)
                m_lstShortageRecords.push_back(pJob);
            t = 0;
        }
        else
        {
            if (bWasOpen)
                m_lstShortageRecords.erase(
                    std::remove(m_lstShortageRecords.begin(), m_lstShortageRecords.end(), pJob),
                    m_lstShortageRecords.end());
            t -= d;
            FileAllocatedJob(pJob);
            k = 0;
            d = m;
        }
    }
}

void CGLPickingHojyuuJM::MergeOriconJobs(CJobList& jobs)
{
    if (jobs.empty())
        return;
    JobPtr pFirst = jobs.front();
    if (jobs.size() > 1)
    {
        int nSum = 0;
        for (std::size_t i = 1; i < jobs.size(); ++i)
            if (jobs[i] && jobs[i]->m_pRecordData != nullptr)
                nSum += qtext::Atoi(Field(*jobs[i]->m_pRecordData, FIELD_PIECES));
        jobs.clear();
        if (pFirst->m_pRecordData != nullptr)
        {
            nSum += qtext::Atoi(Field(*pFirst->m_pRecordData, FIELD_PIECES));
            SetRecordField(*pFirst->m_pRecordData, FIELD_PIECES, qtext::Format("%d", nSum));
        }
        jobs.push_back(pFirst);
    }
    pFirst->m_nDetailType = 5;
}

void CGLPickingHojyuuJM::DispatchNewJobs(CJobList& jobs)
{
    for (const JobPtr& pJob : jobs)
        FileAllocatedJob(pJob);
    jobs.clear();
}

void CGLPickingHojyuuJM::FileAllocatedJob(const JobPtr& pJob)
{
    if (m_nSorterMode > 0 && FindPackStation(*pJob) != nullptr)
        m_lstPackRequests.push_back(pJob);
    else
        QueueJob(pJob, false);
}

// ---- Pack stations ----

CGLElement* CGLPickingHojyuuJM::FindTargetForJob(int nConnection, const CJobInfo& job)
{
    if (nConnection < 1 || nConnection > 8)
        return nullptr;
    CGLElement* pRequester = FindNamedElement(job.m_strRequesterName);
    const std::string G = pRequester != nullptr ? pRequester->GetJobRequestGroup() : std::string();
    const std::string& strName = kTargetConnect[nConnection];
    CConnectionPos pos = FindConnection(this, strName);
    while (pos)
    {
        CGLElement* pTarget = GetNextConnection(strName, pos);
        if (pTarget == nullptr)
            continue;
        if (G.empty())
            return pTarget;
        const std::string strGroup = pTarget->GetJobRequestGroup();
        if (strGroup.empty() || strGroup == G || MatchName(G, strGroup))
            return pTarget;
    }
    return nullptr;
}

CGLElement* CGLPickingHojyuuJM::FindPackStation(const CJobInfo& job)
{
    return m_nSorterMode >= 1 && m_nSorterMode <= 5 ? FindTargetForJob(m_nSorterMode, job)
                                                    : nullptr;
}

CGLElement* CGLPickingHojyuuJM::FindPackUnitStation(const CJobInfo& job)
{
    if (m_nSorterUnit >= 0 && m_nSorterUnit <= 2)
        return FindTargetForJob(m_nSorterUnit + 1, job);
    if (m_nSorterUnit >= 3 && m_nSorterUnit <= 5)
        return FindTargetForJob(m_nSorterUnit + 2, job);
    return nullptr;
}

CGLPickingHojyuuJM::SPackTargets& CGLPickingHojyuuJM::PackTargetsOf(const JobPtr& pJob)
{
    auto it = std::find_if(m_PackTargets.begin(), m_PackTargets.end(),
                           [&pJob](const SPackTargets& t) { return t.pJob == pJob; });
    if (it == m_PackTargets.end())
    {
        m_PackTargets.push_back(SPackTargets{pJob, nullptr, nullptr, nullptr});
        it = m_PackTargets.end() - 1;
    }
    const CJobInfo& job = *pJob;
    // The stations are connected to the manager, which hears of their deletion; the load is
    // not, so it is checked to be still in the model under its name before it is used.
    SPackTargets& t = *it;
    if (t.pLoad != nullptr && (m_pDocument == nullptr || !m_pDocument->IsInElementList(t.pLoad) ||
                               t.pLoad->GetName() != job.m_strLoadName))
        t.pLoad = nullptr;
    if (t.pStation == nullptr)
        t.pStation = FindPackStation(job);
    if (job.m_nDetailType == 4)
    {
        if (t.pUnitStation == nullptr)
            t.pUnitStation = FindPackUnitStation(job);
    }
    else if (t.pLoad == nullptr)
        t.pLoad = FindNamedElement(job.m_strLoadName);
    return t;
}

void CGLPickingHojyuuJM::ForgetPackTargets(const JobPtr& pJob)
{
    m_PackTargets.erase(std::remove_if(m_PackTargets.begin(), m_PackTargets.end(),
                                       [&pJob](const SPackTargets& t) { return t.pJob == pJob; }),
                        m_PackTargets.end());
}

void CGLPickingHojyuuJM::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr)
        for (SPackTargets& t : m_PackTargets)
            for (CGLElement** pp : {&t.pStation, &t.pUnitStation, &t.pLoad})
                if (*pp == pGone)
                    *pp = nullptr;
    CGLJobManager::OnElementDeleted(pGone);
}

bool CGLPickingHojyuuJM::OfferPackRequest(const JobPtr& pJob)
{
    const SPackTargets& t = PackTargetsOf(pJob);
    const CJobInfo& job = *pJob;
    auto* pStation = dynamic_cast<CGLKarioki*>(t.pStation);
    if (pStation == nullptr)
        return false;
    if (job.m_nDetailType == 4)
    {
        // A consolidation unit needs room for a box of its unit station's size.
        CGLElement* pUnit = t.pUnitStation;
        return pUnit != nullptr &&
               pStation->ReserveSpot(nullptr, 1, 0, pUnit->GetLength(), pUnit->GetWidth(),
                                     pUnit->GetHeight()) == 1;
    }
    if (t.pLoad == nullptr)
        return false;
    static const CStringArray kNoRow;
    const CStringArray& row = job.m_pRecordData != nullptr ? *job.m_pRecordData : kNoRow;
    return pStation->ReserveSpotsForProduct(t.pLoad, 1, 0, Field(row, FIELD_PRODUCT),
                                            qtext::Atoi(Field(row, FIELD_PIECES))) == 1;
}

void CGLPickingHojyuuJM::DispatchPackRequests()
{
    // Requests that left the list some other way take their kept targets with them.
    if (m_PackTargets.size() > m_lstPackRequests.size())
        m_PackTargets.erase(std::remove_if(m_PackTargets.begin(), m_PackTargets.end(),
                                           [this](const SPackTargets& t)
                                           {
                                               return std::none_of(m_lstPackRequests.begin(),
                                                                   m_lstPackRequests.end(),
                                                                   [&t](const JobPtr& p)
                                                                   { return p == t.pJob; });
                                           }),
                            m_PackTargets.end());
    for (std::size_t i = 0; i < m_lstPackRequests.size();)
    {
        const JobPtr pJob = m_lstPackRequests[i];
        if (pJob && OfferPackRequest(pJob))
        {
            ForgetPackTargets(pJob);
            m_lstPackRequests.erase(m_lstPackRequests.begin() + static_cast<std::ptrdiff_t>(i));
            QueueJob(pJob, false);
        }
        else
            ++i; // offered again next step, in its place
    }
}

// ---- Shortage picking locations ----

void CGLPickingHojyuuJM::FillShortageLocations(CJobInfo& job)
{
    if (job.m_pRecordData != nullptr)
        FillShortageLocation(*job.m_pRecordData);
    if (job.m_pRecordList != nullptr)
        for (CObject* p : *job.m_pRecordList)
            if (auto* pRow = dynamic_cast<CStringArray*>(p))
                FillShortageLocation(*pRow);
}

void CGLPickingHojyuuJM::FillShortageLocation(CStringArray& row)
{
    const std::string strCode = Field(row, FIELD_PRODUCT);
    const auto it = m_rdPickingLocation.m_mapGroups.find(strCode);
    if (it == m_rdPickingLocation.m_mapGroups.end() || it->second.empty() ||
        it->second.front() == nullptr)
    {
        TraceText(qtext::Format(
                      "商品コード　%s　の不足ピッキングのピッキングロケーションが見つかりません",
                      strCode.c_str()),
                  1, 15);
        return;
    }
    std::string strLocation = Column(*it->second.front(), 0);
    // Eight code-page bytes in pairs: an area of one double-byte character is the first pair.
    if (CodePageLength(strLocation) == 8)
        strLocation = CodePageMid(strLocation, 0, 2) + "-" + CodePageMid(strLocation, 2, 2) + "-" +
                      CodePageMid(strLocation, 4, 2) + "-" + CodePageMid(strLocation, 6, 2);
    const int nColumn = ColumnOf(FIELD_LOCATION);
    if (nColumn >= 0 && nColumn < kMaxRecordFields &&
        row.m_aTexts.size() < static_cast<std::size_t>(nColumn) + 1)
        row.m_aTexts.resize(static_cast<std::size_t>(nColumn) + 1);
    SetRecordField(row, FIELD_LOCATION, strLocation);
}

// ---- Held requests and the batch ID ----

void CGLPickingHojyuuJM::ReleaseHeldRequests(const std::string& strJobKey)
{
    std::vector<std::string> arrived;
    if (!m_tblArrivedKeys->Lookup(strJobKey, arrived))
        return;
    // The containers of the cycle just completed are missing again for the next cycle, each as
    // often as it arrived: a container on two rows of the key is listed twice, as the job file
    // listed it, and its next arrival counts both off again.
    for (const std::string& C : arrived)
        m_tblJobToKeys->AddValue(strJobKey, C);
    std::vector<std::string> released;
    for (std::size_t i = 0; i < m_lstHeldRequests.size();)
    {
        const JobPtr& pHeld = m_lstHeldRequests[i];
        CGLElement* pLoad = pHeld ? FindNamedElement(pHeld->m_strLoadName) : nullptr;
        const std::string B = pLoad != nullptr ? pLoad->GetBarCode() : std::string();
        if (std::find(arrived.begin(), arrived.end(), B) == arrived.end())
        {
            ++i;
            continue;
        }
        // The container is not missing at all in the next cycle, however many rows it stands on.
        while (m_tblJobToKeys->RemoveValue(strJobKey, B) != 0)
            released.push_back(B);
        m_lstHeldRequests.erase(m_lstHeldRequests.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The released containers are the first arrivals of the next cycle: the next release makes
    // them missing again, so no container is left out of a later cycle.
    m_tblArrivedKeys->RemoveName(strJobKey);
    for (const std::string& B : released)
        m_tblArrivedKeys->AddValue(strJobKey, B);
}

bool CGLPickingHojyuuJM::TakeBatchIDFromRecord()
{
    if (!m_pCurrentJob || m_pCurrentJob->m_pRecordData == nullptr)
        return false;
    const int nColumn = ColumnOf(FIELD_BATCH_ID);
    if (nColumn < 0 ||
        m_pCurrentJob->m_pRecordData->m_aTexts.size() <= static_cast<std::size_t>(nColumn))
        return false;
    m_strBatchIDVar = m_pCurrentJob->m_pRecordData->m_aTexts[static_cast<std::size_t>(nColumn)];
    return true;
}
