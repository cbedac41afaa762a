// The task master: order files handed over by an order scheduler become one job per order
// list; the order lines of a job's list become its @@PickingList.
#include "control/jobs/GLTaskMaster.h"

#include "control/GLInTrack.h"
#include "control/GLOrderScheduler.h"
#include "data/DataRecords.h"
#include "data/JobRecords.h"
#include "data/OrderRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/SourceOrders.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "kernel/LogText.h"
#include "platform/Archive.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"

#include <type_traits>

#include "platform/Safeguards.h"

// Class tests see a task master as a job manager of its own kind, not as a bypass picking
// manager: whoever looks for bypass managers by class (the picking router) passes it by, as
// stored models expect. The C++ base gives it the bypass manager's behaviour all the same.
IMPLEMENT_SERIAL(CGLTaskMaster, CGLJobManager, VERSIONABLE_SCHEMA | 1)
static_assert(std::is_base_of_v<CGLJobManager, CGLTaskMaster>,
              "the runtime base of a class must be one of its C++ bases");

namespace
{
// Versions of the task master's own record.
enum : int
{
    TASK_MASTER_V1 = 1,               // log code, direct batch mode
    TASK_MASTER_V2_NO_BATCH_MODE = 2, // direct batch mode left to the picking manager's record
    TASK_MASTER_V3_PROCESS_CODE = 3,  // + process code
    TASK_MASTER_V4_LOG_NUMBER = 4,    // + log number
    TASK_MASTER_V5_ORDER_MAPS = 5,    // + order list and line maps
};
// Ties the newest entry of this list to the constant in the header, which Serialize uses. Adding a
// record version means changing both, or the build stops here.
static_assert(static_cast<int>(TASK_MASTER_V5_ORDER_MAPS) ==
              static_cast<int>(CGLTaskMaster::TASK_MASTER_VERSION));

// Section names are the keys of stored defaults; a changed name leaves what was saved under the
// old one unread.
const char* const TASK_MASTER_SECTION = "XML TM";
const char* const TASK_MASTER_WORKER_SECTION = "XML TM Worker";
const std::string kTaskMasterEmpty;

// Style 1 gives "Inner"; a number outside 0 to 2 gives the shared empty text instead of reading
// past the array. Both results are static, so the returned reference stays valid.
const std::string& StyleText(int nStyle)
{
    static const std::string kStyles[] = {"Bara", "Inner", "Outer"};
    return nStyle >= 0 && nStyle <= 2 ? kStyles[nStyle] : kTaskMasterEmpty;
}

// A deep copy of a section's map: every value tree copied, so the task master owns all it
// refers to.
CMapStringToOb* CopyAttrMap(const CMapStringToOb& from)
{
    auto* pMap = new CMapStringToOb;
    // Values of another class are left out of the copy together with their keys.
    for (const auto& [strKey, pObject] : from)
        if (const auto* pAttr = dynamic_cast<const COrderListAttr*>(pObject))
        {
            // The fields are copied one by one, so a field added to COrderListAttr must be added
            // here too, or it is lost from the copies and from the record.
            auto* pCopy = new COrderListAttr;
            pCopy->m_nVersion = pAttr->m_nVersion;
            pCopy->m_strID = pAttr->m_strID;
            pCopy->m_strTo = pAttr->m_strTo;
            pCopy->m_strFrom = pAttr->m_strFrom;
            pCopy->m_strGroup = pAttr->m_strGroup;
            pCopy->m_strOption = pAttr->m_strOption;
            pMap->SetAt(strKey, pCopy);
        }
    return pMap;
}

// Copies each list with its lines in order. A list without lines keeps its key, so an empty order
// list stays distinguishable from an unknown one.
CMapStringToOb* CopyLineMap(const CMapStringToOb& from)
{
    auto* pMap = new CMapStringToOb;
    for (const auto& [strKey, pObject] : from)
        if (const auto* pList = dynamic_cast<const CObList*>(pObject))
        {
            auto* pCopy = new CObList;
            for (const CObject* pLine : *pList)
                if (const auto* pOrder = dynamic_cast<const COrderData*>(pLine))
                {
                    // The record holds the line as the database has it, BranchIn too.
                    auto* pLineCopy = new COrderData(*pOrder);
                    // These two are set explicitly, so the copy carries them whatever the copy
                    // constructor does with them.
                    pLineCopy->m_strBranchIn = pOrder->m_strBranchIn;
                    pLineCopy->m_nVersion = pOrder->m_nVersion;
                    pCopy->AddTail(pLineCopy);
                }
            pMap->SetAt(strKey, pCopy);
        }
    return pMap;
}

// Deletes the values before the map that refers to them. The pointer is taken by reference and set
// to null, so a second call does nothing.
void DeleteMap(CMapStringToOb*& pMap)
{
    if (pMap == nullptr)
        return;
    DeleteMapObjectTrees(*pMap);
    delete pMap;
    pMap = nullptr;
}

// A map read back: every value must be of the class the task master looks for.
CMapStringToOb* ReadMap(CArchive& ar, bool bLines)
{
    CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CMapStringToOb));
    // A null map is a legal record: it is how a task master without a section is stored.
    if (pObject == nullptr)
        return nullptr;
    auto* pMap = static_cast<CMapStringToOb*>(pObject);
    // From here on the map and its values are treated as this function's own, which is what allows
    // DeleteMap to free them on a failed check.
    ClaimObjectTree(ar, pMap);
    // Once false it stays false, and the short circuit keeps later values from being tested. The
    // cast to CObList below is reached only after the class test has passed.
    bool bOk = true;
    for (const auto& [strKey, pValue] : *pMap)
    {
        if (!bLines)
        {
            bOk = bOk && pValue != nullptr && pValue->IsKindOf(RUNTIME_CLASS(COrderListAttr));
            continue;
        }
        bOk = bOk && pValue != nullptr && pValue->IsKindOf(RUNTIME_CLASS(CObList));
        if (bOk)
            for (const CObject* pLine : *static_cast<const CObList*>(pValue))
                bOk = bOk && pLine != nullptr && pLine->IsKindOf(RUNTIME_CLASS(COrderData));
    }
    if (!bOk)
    {
        // Freed before the throw, since the caller receives no pointer it could delete.
        DeleteMap(pMap);
        throw CArchiveException(CArchiveException::badClass,
                                "a task master's order map holds a record of another kind.");
    }
    return pMap;
}
} // namespace

void RegisterTaskMasterClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLTaskMaster>();
}

CGLTaskMaster::CGLTaskMaster()
{
    CGLTaskMaster::InitializeElement();
}

CGLTaskMaster::~CGLTaskMaster()
{
    ClearSection();
}

void CGLTaskMaster::InitializeElement()
{
    // The bypass manager's defaults were set by its constructor and are not set again here.
    m_nTaskMasterVersion = TASK_MASTER_VERSION;
    // Members are set again on every call, so an element initialised anew does not keep values
    // from its earlier use.
    m_bDirectBatchMode = 0;
    SetColor1(0.1f, 0.5f, 0.1f);
    SetSize(0.6f, 0.6f, 0.8f); // length, width, height
    m_strLogCode = "LOGCD000";
    m_strProcessCode = "00";
    m_nLogNumber = 1;
    // The maps are owned through plain pointers, so they are released here and not merely
    // overwritten.
    ClearSection();
    m_strBatchKind.clear();
    // Runs last so that stored type defaults win over the built-in values above.
    LoadTypeDefaults(this);
}

int CGLTaskMaster::ResetForRun()
{
    // The base is reset first; dropping the section afterwards makes the next row lookup search
    // the order database again.
    CGLBypassPickingJM::ResetForRun();
    ClearSection();
    return 1;
}

// Brings the section state back to empty: both owned copies, the link to the live section and the
// rows made from them. They must go together, because cached rows of an old section would
// otherwise answer for a list of the same key in a new one.
void CGLTaskMaster::ClearSection()
{
    DeleteMap(m_pOrderListMap);
    DeleteMap(m_pOrderLineMap);
    m_LiveSection.Set(nullptr);
    m_RowCache.clear();
}

// Makes a section the current one. The database keeps owning the section itself; the task master
// holds deep copies for its record and a link for reading changes made in the meantime. The
// argument must not lie in the maps that ClearSection deletes.
void CGLTaskMaster::TakeSection(const COrderSection& section)
{
    ClearSection();
    m_pOrderListMap = CopyAttrMap(section.m_Attrs);
    m_pOrderLineMap = CopyLineMap(section.m_Lists);
    m_LiveSection.Set(&section);
}

// Brings the copies up to the state of the live section just before they are stored. Without a
// live section, as after a load, the copies are the only source and must be left alone.
void CGLTaskMaster::RefreshSectionCopies()
{
    const COrderSection* pLive = m_LiveSection.Get();
    if (pLive == nullptr)
        return;
    DeleteMap(m_pOrderListMap);
    DeleteMap(m_pOrderLineMap);
    m_pOrderListMap = CopyAttrMap(pLive->m_Attrs);
    m_pOrderLineMap = CopyLineMap(pLive->m_Lists);
}

// Prefers the live lines, so changes made by workers are seen at once, and falls back to the owned
// copy. The result may be null and belongs to the section or to the task master, not to the
// caller.
const CMapStringToOb* CGLTaskMaster::CurrentLineMap() const
{
    if (const COrderSection* pLive = m_LiveSection.Get())
        return &pLive->m_Lists;
    return m_pOrderLineMap;
}

// Reads from the same source as CurrentLineMap, live before copy, so the attributes and lines of a
// list come from one state. Null stands for no section, an unknown key or a value of another
// class.
const COrderListAttr* CGLTaskMaster::FindListAttr(const std::string& strKey) const
{
    const COrderSection* pLive = m_LiveSection.Get();
    const CMapStringToOb* pMap = pLive != nullptr ? &pLive->m_Attrs : m_pOrderListMap;
    if (pMap == nullptr)
        return nullptr;
    CObject* const* pp = pMap->Find(strKey);
    return pp != nullptr ? dynamic_cast<const COrderListAttr*>(*pp) : nullptr;
}

std::string CGLTaskMaster::GetExtraNumberText() const
{
    return qtext::Format("%d", m_nLogNumber);
}

void CGLTaskMaster::SetExtraNumberText(const std::string& s)
{
    m_nLogNumber = qtext::Atoi(s);
}

// ---- Record ----

void CGLTaskMaster::Serialize(CArchive& ar)
{
    // The base's record precedes this one, and the fields below must keep their order, since each
    // is read by position.
    CGLBypassPickingJM::Serialize(ar);
    const bool bLoading = ar.IsLoading();
    const int nVer = ar.SerializeVersion(
        bLoading ? TASK_MASTER_VERSION : m_nTaskMasterRecordVersion, "CGLTaskMaster");
    ar.Field(m_strLogCode);
    // Version 1 records carry the flag at this place. It has to be read even though newer records
    // lack it, or the process code and all that follows would be read from the wrong position.
    if (bLoading && nVer < TASK_MASTER_V2_NO_BATCH_MODE)
        ar.Field(m_bDirectBatchMode);
    // A record older than a field leaves that field at the value it had before loading. A version
    // 2 record, for example, changes neither process code nor log number.
    if (nVer >= TASK_MASTER_V3_PROCESS_CODE)
        ar.Field(m_strProcessCode);
    if (nVer >= TASK_MASTER_V4_LOG_NUMBER)
        ar.Field(m_nLogNumber);
    if (nVer >= TASK_MASTER_V5_ORDER_MAPS)
    {
        if (bLoading)
        {
            // Also drops the live link, so after a load all lookups are answered by the copies
            // read here.
            ClearSection();
            // The list attributes come first and the lines second, matching the two writes below.
            m_pOrderListMap = ReadMap(ar, false);
            m_pOrderLineMap = ReadMap(ar, true);
            if (m_pOrderListMap == nullptr || m_pOrderLineMap == nullptr)
                ClearSection(); // half a section is none
        }
        else
        {
            RefreshSectionCopies(); // what a worker changed in the section since it was taken
            ar.WriteObject(m_pOrderListMap);
            ar.WriteObject(m_pOrderLineMap);
        }
    }
    // The batch kind is not part of the record, so it is emptied after a load and after a store
    // alike.
    m_strBatchKind.clear();
    m_nTaskMasterVersion = TASK_MASTER_VERSION;
}

void CGLTaskMaster::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, TASK_MASTER_SECTION,
        [this](const std::string& s, const std::string& f)
        {
            WriteTypeDefaults(s, f);
            // Worker defaults go to their own section of the same file; the reading branch must
            // use the same pair of sections.
            WriteProfile(TASK_MASTER_WORKER_SECTION, f);
        },
        [this](const std::string& s, const std::string& f)
        {
            ReadTypeDefaults(s, f);
            ReadProfile(TASK_MASTER_WORKER_SECTION, f);
        });
}

// ---- Order files ----

std::shared_ptr<CJobInfo> CGLTaskMaster::MakeOrderJob(const std::string& strID,
                                                      const std::string& strKey)
{
    // Builds the job without queueing it, so callers can still add a destination or a priority.
    auto pJob = std::make_shared<CJobInfo>(this, nullptr);
    pJob->m_strRequesterName = m_strName;
    pJob->m_strLocation.clear();
    // Kind 1 makes AssignJobToWorker set the picking list variable from the job before it collects
    // the command lines.
    pJob->m_nJobKind = 1;
    pJob->m_strBatchID = strID;
    pJob->m_strListNo = strKey;
    return pJob;
}

// Loads the order file known under strPath, and returns 1 when it has a section this task master
// may use, else 0. Man-out, picking and replenishing sections are handled in that order, and each
// one taken replaces the one before. With a picking and a replenishing section present, the
// replenishing section is the current one at the end.
int CGLTaskMaster::GetBatchNo(const std::string& strPath)
{
    // Done before the lookup, so the batch state is reset even when the path turns out to be
    // unknown.
    ResetBatchState();
    CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    const auto* pOrders =
        pDoc != nullptr ? dynamic_cast<const COrderFileDB*>(pDoc->GetRecord().m_pOrderFileDB.get())
                        : nullptr;
    const COrderInfo* pOrder = pOrders != nullptr ? pOrders->FindOrderInfo(strPath) : nullptr;
    if (pOrder == nullptr)
        return 0;
    const std::string strID = pOrder->m_strID;
    // A section without a device name is open to every task master; a named one belongs to the
    // element of exactly that name.
    auto isMine = [this](const COrderSection& s)
    { return s.m_strOrderSubDevice.empty() || s.m_strOrderSubDevice == m_strName; };
    auto sections = [pOrder](int nKind)
    {
        std::vector<const COrderSection*> list;
        // Entries of another class are dropped here, so the code below can use the sections
        // without further tests.
        for (const CObject* p : pOrder->GetSectionList(nKind))
            if (const auto* pSection = dynamic_cast<const COrderSection*>(p))
                list.push_back(pSection);
        return list;
    };
    auto firstMine = [&](const std::vector<const COrderSection*>& list) -> const COrderSection*
    {
        for (const COrderSection* p : list)
            if (isMine(*p))
                return p;
        return nullptr;
    };
    auto queueKeys = [&](const COrderSection& s, bool bDestination)
    {
        std::vector<std::string> keys;
        // One job is made per open order list, in the order the section reports the keys.
        s.CollectOpenOrderLists(keys);
        for (const std::string& k : keys)
        {
            auto pJob = MakeOrderJob(strID, k);
            // Destinations are looked up in the current section, which is why the man-out section
            // is taken before its jobs are queued.
            if (bDestination)
                if (const COrderListAttr* pAttr = FindListAttr(k))
                    pJob->m_strDestination = pAttr->m_strTo;
            // False queues at the tail, so the lists are worked in the order of their keys.
            QueueJob(pJob, false);
        }
    };
    bool bFound = false;
    const auto manOut = sections(COrderInfo::ManOutOrder);
    const auto picking = sections(COrderInfo::Picking);
    const auto replenish = sections(COrderInfo::Replenish);
    const COrderSection* pManOut = firstMine(manOut);
    const COrderSection* pPicking = firstMine(picking);
    const COrderSection* pReplenish = firstMine(replenish);
    // Tested before any TakeSection call, because that call would already have deleted the section
    // held so far.
    if (pManOut == nullptr && pPicking == nullptr && pReplenish == nullptr)
        return 0; // the current section stays as it was
    if (pManOut != nullptr)
    {
        TakeSection(*pManOut);
        bFound = true;
    }
    // Jobs are made in direct batch mode only; otherwise the call just sets the current section.
    // Here an unaddressed section counts too, so one with "01" and no device name gives jobs.
    if (m_bDirectBatchMode)
        for (const COrderSection* p : manOut)
            if (isMine(*p) && p->m_strOrderKubun == "01")
                queueKeys(*p, true);
    // Sections of the picking and replenishing lists make jobs only when they name this
    // task master; an unaddressed one is only the current section.
    auto namedLists = [&](const std::vector<const COrderSection*>& list)
    {
        if (!m_bDirectBatchMode)
            return;
        for (const COrderSection* p : list)
            if (p->m_strOrderSubDevice == m_strName &&
                (p->m_strOrderKubun == "01" || p->m_strOrderKubun == "03"))
                queueKeys(*p, false);
    };
    if (pPicking != nullptr)
    {
        // Takes the first usable section of the kind, whereas namedLists below goes through all of
        // them.
        TakeSection(*pPicking);
        bFound = true;
    }
    namedLists(picking);
    if (pReplenish != nullptr)
        TakeSection(*pReplenish);
    else if (!bFound)
        return 0;
    // Called after the section is taken, so jobs are queued with the replenishing section already
    // current.
    namedLists(replenish);
    return 1;
}

void CGLTaskMaster::RescheduleRequest(const std::string& strFirstKey,
                                      const std::string& strSecondKey, int nPriority)
{
    auto pJob = MakeOrderJob(strFirstKey, strSecondKey);
    // The second key is the order list and the first the batch ID. A list the current section does
    // not know still gives a job, but without a destination from here.
    if (const COrderListAttr* pAttr = FindListAttr(strSecondKey))
        pJob->m_strDestination = pAttr->m_strTo;
    pJob->m_nPriority = nPriority;
    QueueJob(pJob, false);
}

// ---- Rows of an order list ----

const std::vector<CGLBypassPickingJM::CRow>* CGLTaskMaster::FindOrderRows(const std::string& k)
{
    // The database is searched only while no section is held, as after a reset. Once one is held,
    // a key it lacks gives null, and no other section is tried.
    if (m_pOrderListMap == nullptr)
    {
        CQoremuDoc* pDoc = DocumentOf(m_pDocument);
        const auto* pOrders =
            pDoc != nullptr
                ? dynamic_cast<const COrderFileDB*>(pDoc->GetRecord().m_pOrderFileDB.get())
                : nullptr;
        const COrderSection* pSection =
            pOrders != nullptr ? pOrders->FindOrderSection(std::string(), k) : nullptr;
        if (pSection == nullptr)
            return nullptr;
        // Must come before the cache entry is taken below, since it empties the cache and would
        // leave the reference dangling.
        TakeSection(*pSection);
    }
    const COrderListAttr* pAttr = FindListAttr(k);
    const CMapStringToOb* pLineMap = CurrentLineMap();
    if (pAttr == nullptr || pLineMap == nullptr)
        return nullptr;
    CObject* const* ppLines = pLineMap->Find(k);
    const auto* pLines = ppLines != nullptr ? dynamic_cast<const CObList*>(*ppLines) : nullptr;
    if (pLines == nullptr)
        return nullptr;
    // Creates an empty entry for a new key; bMade tells it from a list whose rows were made and
    // happen to be none.
    SOrderRows& made = m_RowCache[k];
    const std::uint64_t nChanges = OrderListChanges();
    // The rows are reused while the change counter stands still and the list's own from and to are
    // the same. These two are compared directly because they are copied into every row, so a
    // changed value must rebuild them all.
    if (made.bMade && made.nListChanges == nChanges && made.strFrom == pAttr->m_strFrom &&
        made.strTo == pAttr->m_strTo)
        return &made.rows;
    made.bMade = true;
    made.nListChanges = nChanges;
    made.strFrom = pAttr->m_strFrom;
    made.strTo = pAttr->m_strTo;
    made.rows.clear();
    // The order of the values is the column order of a row, and the empty texts hold places that
    // an order line does not fill. For a line with quantity 12 and style 1, those two columns read
    // "12" and "Inner".
    for (const CObject* p : *pLines)
        if (const auto* pLine = dynamic_cast<const COrderData*>(p))
            made.rows.push_back({k, pAttr->m_strFrom, pAttr->m_strTo, std::string(),
                                 pLine->m_strFrom, pLine->m_strTo, pLine->m_strProductID,
                                 pLine->m_strProductIDExt, pLine->m_strLocation,
                                 qtext::Format("%d", pLine->m_nQuantity),
                                 StyleText(pLine->m_nStyle), pLine->m_strGroup, std::string(),
                                 std::string(), pLine->m_strTraceCode});
    // Points into the cache: valid until the section is cleared or the rows of this list are made
    // again.
    return &made.rows;
}

// Appends to rows without clearing it. False means the list is unknown; a known list without lines
// gives true and adds nothing.
bool CGLTaskMaster::GetJobRows(CRowList& rows, const std::string& strKey)
{
    const std::vector<CRow>* pRows = FindOrderRows(strKey);
    if (pRows == nullptr)
        return false;
    // Only pointers are handed on, so the caller must be done with them before the section
    // changes.
    for (const CRow& row : *pRows)
        rows.push_back(&row);
    return true;
}

std::string CGLTaskMaster::FormatRowsText(const CRowList& rows)
{
    return FormatRows(rows, FORMATTED_COLUMNS);
}

std::string CGLTaskMaster::BuildPickingListText(const std::string& strKey)
{
    CRowList rows;
    // An unknown list gives an empty text instead of a formatted one.
    if (!GetJobRows(rows, strKey))
        return std::string();
    return FormatRowsText(rows);
}

// ---- Intake and the step ----

void CGLTaskMaster::RequestSharedJob(const JobPtr& p, bool bAtHead)
{
    // The job is read at once, so p must not be null.
    TraceText(&LogTextReceiveJobRequest, p->m_strRequesterName, 0, 13);
    // A job a taker handed straight to one of its workers is not queued here too: it would
    // be carried out twice.
    if (!PassJobToTakers(p, bAtHead))
        QueueJob(p, bAtHead);
}

// Prepares the worker lists for a step; false ends the step before any job is looked at.
bool CGLTaskMaster::PrepareStep(float /*fDt*/)
{
    m_bLighten = 0;
    ClearWaitingWorkerTexts();
    if (!m_ArrivingWorkerList.empty())
    {
        // Arrivals join behind those already waiting. This happens before the return below, so
        // workers who come before the start are in line when it is given.
        m_WaitingWorkerList.insert(m_WaitingWorkerList.end(), m_ArrivingWorkerList.begin(),
                                   m_ArrivingWorkerList.end());
        m_ArrivingWorkerList.clear();
    }
    // Whether an order scheduler feeds this task master is asked again only when its
    // connections change, not in every step.
    if (m_bStarted == 0 && m_HasScheduler.Get(*this,
                                              [this]
                                              {
                                                  CConnectionPos pos;
                                                  return HasIncomingConnectionFromClass(
                                                      this, RUNTIME_CLASS(CGLOrderScheduler),
                                                      ControlConnectName(1), pos);
                                              }))
        return false;
    // Reached only when the batch has started or no order scheduler feeds this task master.
    ResumeRestedWorkers();
    return true;
}

// Does one of two things per step: serves a worker while jobs are ready, or does the closing work.
// A task master held back by PrepareStep returns 0 before either.
int CGLTaskMaster::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (!BeginStep(fDt, nFlag, pOrigin))
        return 0;
    if (!PrepareStep(fDt))
        return 0;
    // Time spent waiting for the start is not counted, because PrepareStep has returned before
    // this line.
    m_ReleaseTimer.AddTime(fDt);
    if (CountReadyJobs(kTaskMasterEmpty) > 0)
    {
        m_bLighten = 1;
        // At most one worker is served per step; further ready jobs wait for the next one. A
        // worker who could not be served is given back instead of being lost from the lists.
        if (CGLElement* pWorker = FindWorkerForStep())
            if (!ServeWorker(pWorker))
                ReturnWorker(pWorker, false);
        // Leaving here keeps the end notice and the retiring of workers out of steps in which a
        // job is ready.
        return 1;
    }
    // The queue itself is tested, not the number of ready jobs: a job that is queued but not ready
    // yet still holds back the end of the batch.
    if (m_bStarted != 0 && m_bBatchEndReported == 0 && m_JobQueue.empty())
    {
        // The order is finished for the schedulers once every job has left the queue. Marked
        // before the notice, so that an order file started from within it is reported in turn.
        m_bBatchEndReported = 1;
        m_bLighten = 0;
        // Only order schedulers hear of a finished order file; a plain in-track's entries wait
        // for the work they released.
        NotifyConnectedOrderSchedulers(this);
    }
    RetireMarkedWorkers();
    return 1;
}

bool CGLTaskMaster::AssignJobToWorker(CGLElement* pWorker, const JobPtr& pJob)
{
    // Refused before anything is changed, so false leaves the worker lists and the current job as
    // they were.
    if (pWorker == nullptr || !pJob)
        return false;
    // A worker can receive another job while still listed as busy and must not be entered twice.
    if (!Contains(m_BusyWorkerList, pWorker))
        m_BusyWorkerList.push_back(pWorker);
    // The current job and the texts copied from it are set before the collecting calls below,
    // which work on this manager's members.
    m_pCurrentJob = pJob;
    m_strJobRequestDeviceName = pJob->m_strRequesterName;
    m_strLocation = pJob->m_strLocation;
    m_strCollectLabelNo = pJob->m_strListNo;
    m_strReserveDeviceName1 = pJob->m_strReserveDeviceName;
    std::string strGroup;
    // The group stays empty when the job names no requester or the requester is not in the
    // document.
    if (!pJob->m_strRequesterName.empty() && m_pDocument != nullptr)
        if (CGLElement* p = m_pDocument->FindElementByName(pJob->m_strRequesterName))
            strGroup = p->GetJobRequestGroup();
    CollectTargetDevices(strGroup);
    TakeLoadTextsFromJob();
    CollectCommunicationManager();
    TakeBoxMeasuresFromJob();
    TakeTrueRequestDeviceName();
    // Workers of other classes get the job too; they just have no manager name or status text to
    // set.
    auto* pMan = dynamic_cast<CGLInstructionListMan*>(pWorker);
    if (pMan != nullptr)
        pMan->SetManagerName(m_strName);
    const int nList = pJob->m_nJobKind;
    if (nList == 1)
    {
        // The picking list variable must be in place before the system variables are refreshed and
        // the command lines appended.
        const std::string strKey = GetJobPickingListNo(*pJob);
        SetPickingListVariable(strKey);
        if (pMan != nullptr)
            pMan->SetStatusText(CGLInstructionListMan::TEXT_ORDER_ID, pJob->m_strBatchID);
    }
    // The job kind is also the number of the command list. Another kind, such as 0 or 4, still
    // makes the worker busy and returns true, but gives him no lines.
    if (nList >= 1 && nList <= 3)
    {
        RefreshSystemVariables(pWorker);
        // Lines are passed on only if the list yielded something to pass.
        if (AppendCommandLines(nList, true, true))
            PassPendingLines(pWorker, true);
    }
    return true;
}

// ---- Log codes ----

const std::vector<std::pair<std::string, std::string>>& CGLTaskMaster::LogCodeTable()
{
    // Built on the first call and kept, so callers may hold the reference. It has 53 entries: the
    // undefined code, 37 grouped codes, 5 from 801 and 10 from 901.
    static const std::vector<std::pair<std::string, std::string>> s_Table = []
    {
        std::vector<std::pair<std::string, std::string>> t;
        t.emplace_back("LOGCD000", "未定義ログ(LOGCD000)");
        // Codes whose activity has a fixed wording; the others show their category and code.
        const std::pair<const char*, const char*> named[] = {
            {"LOGCD101", "(入荷搬送)パレットから荷物搬送"},
            {"LOGCD219", "(仕分け)種まき"},
            {"LOGCD215", "(ピッキング)パレットによるピッキング"},
            {"LOGCD206", "(ピッキング)カートによるピッキング"},
            {"LOGCD214", "(ピッキング)オリコンによるピッキング"},
        };
        const std::pair<const char*, std::vector<int>> groups[] = {
            {"入荷搬送", {103, 113, 112, 102, 110, 111, 109, 108, 107, 105, 101}},
            {"入荷荷物", {106, 104}},
            {"搬送", {203, 207, 208, 220, 209, 201, 211}},
            {"仕分け", {210, 212, 219}},
            {"荷物", {213, 222, 202, 205}},
            {"ピッキング", {215, 206, 214}},
            {"操作", {216}},
            {"検査", {204}},
            {"QUV", {221, 217, 218}},
            {"DAS", {223, 224}},
        };
        // The entries follow the order written above, not the order of the numbers: LOGCD103 comes
        // first in its group and LOGCD101 last.
        for (const auto& [pszCategory, codes] : groups)
            for (int n : codes)
            {
                const std::string strCode = qtext::Format("LOGCD%03d", n);
                // The general wording is set first and replaced when the code is in the named
                // list. So 103 becomes "(入荷搬送)LOGCD103", while 101 takes its fixed text. A code
                // added to the named list alone would not appear in the table.
                std::string strText = std::string("(") + pszCategory + ")" + strCode;
                for (const auto& [pszCode, pszText] : named)
                    if (strCode == pszCode)
                        strText = pszText;
                t.emplace_back(strCode, strText);
            }
        // These two runs number their texts along with the codes: i = 3 gives LOGCD803 here and
        // LOGCD903 in the next loop.
        for (int i = 1; i <= 5; ++i)
            t.emplace_back(qtext::Format("LOGCD%03d", 800 + i),
                           qtext::Format("(事務）事務作業%d", i));
        for (int i = 1; i <= 10; ++i)
            t.emplace_back(qtext::Format("LOGCD%03d", 900 + i),
                           qtext::Format("(その他）その他%d", i));
        return t;
    }();
    return s_Table;
}
