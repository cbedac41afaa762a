// The job manager's archive record: every item by the version it first appears in, with the
// repairs older records need.
#include "control/jobs/GLJobManager.h"
#include "data/JobRecords.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementChildList.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementRecord.h"
#include "elements/GL3DSGraphic.h"
#include "platform/Archive.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>

#include "platform/Safeguards.h"

namespace
{
// These numbers are stored in saved records, so an existing value must keep its meaning for good.
// A new item gets the next number and a matching gate in Serialize. A record of version 10, for
// instance, stops short of the kago type, because 10 is below 11.
enum : int
{
    JM_V1 = 1,                // area, type, process, employee code, file names; lists, queue
    JM_V2_BATCH = 2,          // + batch path, number, started, kind
    JM_V4_LABELS = 4,         // + label records
    JM_V5_ARRIVING = 5,       // + with-cart-man, arriving workers
    JM_V6_MAN_FORM = 6,       // + man form
    JM_V7_CART_FORM = 7,      // + cart form
    JM_V8_MARK0 = 8,          // + low mark
    JM_V9_CONTINUOUS = 9,     // + continuous count, picking option, batch ID
    JM_V10_BUSY = 10,         // + busy workers
    JM_V11_KAGO = 11,         // + kago type
    JM_V12_WORK_TEXT = 12,    // + work text
    JM_V13_CART_CODES = 13,   // cart forms 0 and 1 mean the codes 4 and 5 below it
    JM_V14_CART_KIND = 14,    // + cart kind
    JM_V15_MARKS = 15,        // + marks 1 to 3
    JM_V16_BATCH_ID = 16,     // + current batch ID
    JM_V17_BATCH_QUEUE = 17,  // + batch file queue
    JM_V18_BATCH_FILE = 18,   // + current batch file
    JM_V19_PARAMETERS = 19,   // + parameter tables
    JM_V20_WORKER_COUNT = 20, // + old worker count
    JM_V21_NEXT_MODE = 21,    // + next-job mode
    JM_V22_EXTRA_LINES = 22,  // + extra lines
    JM_V23_GROUP = 23,        // + job-request group
    JM_V24_LIMIT_TEXTS = 24,  // + worker-limit texts
    JM_V25_REST = 25,         // + rest
    JM_V26_OWNERS = 26,       // + parameter owners
    JM_V27_SELECT = 27,       // + selection mode and options, release group mode
    JM_V28_RELEASE = 28,      // + release control, options 3 and 4
    JM_V29_AREA_TEXT = 29,
    JM_V30_TARGET_CHECK = 30,
    JM_V31_FILTER = 31,
    JM_V32_CHECK_FLAGS = 32,
    JM_V33_KEY_MAP = 33,
    JM_V34_INDEX2 = 34,
    JM_V35_HELP_DEPTH = 35,
    JM_V36_CARRIER = 36,
    JM_V37_GROUP_REF = 37,
    JM_V38_BATCH_END = 38,
    JM_V39_AUTO = 39,
    JM_V40_TEMPLATE = 40,
    JM_V41_WORKER_STYLE = 41,
    JM_V42_STREET = 42,
    JM_V43_CART_KIND_KEPT = 43, // from here the cart kind is no longer folded into the form
    JM_V44_LIMITS = 44,
    JM_V45_RELEASE_TIMER = 45,
    JM_V46_ALIASES_CLEARED = 46,
    JM_V47_WORKER_COUNT = 47,
    JM_V48_RELATIVE_PATHS = 48,
    JM_V49_ALIAS_MAP = 49,
    JM_V50_LIMIT1 = 50,
    JM_V51_LIMIT2 = 51,
    JM_V52_PARAMS = 52,
    JM_V53_COMMAND_TEXT = 53,
    JM_V54_LIST_VERSIONS = 54,
    JM_V55_FILTER_MODE = 55,
};
// Ties the newest constant here to the version the class announces: raising one without the other
// stops the build, so no record can claim a version whose items Serialize does not know.
static_assert(static_cast<int>(JM_V55_FILTER_MODE) ==
              static_cast<int>(CGLJobManager::JOB_MANAGER_VERSION));

// Maps of texts: count, then key and value per entry.
void SerializeTextPairs(CArchive& ar, std::map<std::string, std::string>& map)
{
    // Storing follows the order of the std::map, by key, so equal maps give equal records. Key and
    // value alternate, and the reader depends on that order.
    if (ar.IsStoring())
    {
        ar.WriteCount(static_cast<std::uint32_t>(map.size()));
        for (const auto& [strKey, strValue] : map)
            ar << strKey << strValue;
        return;
    }
    const std::uint32_t nCount = ar.ReadCount();
    ar.CheckCount(nCount, 2);
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        std::string strKey, strValue;
        ar >> strKey >> strValue;
        // Entries are merged into what the map already holds: a key read again replaces its value,
        // and other keys stay. A caller that wants exactly the stored contents has to clear the
        // map first, as Serialize does for its member maps.
        map[strKey] = strValue;
    }
}

// An owned object: written by class and contents, read and claimed.
void SerializeOwnedObject(CArchive& ar, CObject*& pObject)
{
    if (ar.IsStoring())
    {
        ar.WriteObject(pObject);
        return;
    }
    // The new object is read before the old one is deleted. If the read throws, pObject still
    // points at the old, valid object. The pointer is a reference parameter, so the member itself
    // is replaced.
    CObject* p = ar.ReadObject(RUNTIME_CLASS(CObject));
    ar.ClaimOwnership(p);
    delete pObject;
    pObject = p;
}

// Both bounds are inclusive. A value outside them ends the load with an exception; items read
// before it have already been put into their members.
void CheckIndex(int nValue, int nLow, int nHigh, const char* pszName)
{
    if (nValue < nLow || nValue > nHigh)
        throw CArchiveException(CArchiveException::badIndex,
                                std::string("The model file is damaged: the job manager's ") +
                                    pszName + " is out of range.");
}
} // namespace

// The number selects which list ListToWrite is asked for: Serialize passes 0 for arriving, 1 for
// waiting and 2 for busy workers. The same numbers must stay with the same lists. Nothing is
// claimed here on reading, in contrast to SerializeOwnedObject, as these lists refer to workers
// without taking ownership.
void CGLJobManager::SerializeWorkerList(CArchive& ar, CWorkerList& list, std::size_t nCopyList)
{
    if (ar.IsStoring())
    {
        ar.WriteObjectList(ListToWrite(*this, nCopyList, list));
        return;
    }
    // Reading goes through a temporary list so that null entries and repeats can be dropped. The
    // first appearance of a worker decides its place, which keeps the stored order: a, b, null, a
    // becomes a, b.
    CWorkerList read;
    ar.ReadObjectList(read);
    list.clear();
    for (CGLElement* p : read)
        if (p != nullptr && !Contains(list, p))
            list.push_back(p);
}

void CGLJobManager::SerializeJobQueue(CArchive& ar)
{
    if (ar.IsStoring())
    {
        // Jobs shared with another manager are written once; the other record refers back.
        ar.WriteCount(static_cast<std::uint32_t>(m_JobQueue.size()));
        for (const JobPtr& p : m_JobQueue)
            ar.WriteObject(p.get());
        return;
    }
    const std::uint32_t nCount = ar.ReadCount();
    ar.CheckCount(nCount, 2);
    m_JobQueue.clear();
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        auto* pJob = static_cast<CJobInfo*>(ar.ReadObject(RUNTIME_CLASS(CJobInfo)));
        if (pJob == nullptr)
            continue;
        // The same record can come back twice from the archive as one pointer. A second entry
        // would let a job be handed out twice, so the repeat is passed over, as QueueJob does at
        // run time.
        if (std::any_of(m_JobQueue.begin(), m_JobQueue.end(),
                        [pJob](const JobPtr& q) { return q.get() == pJob; }))
            continue;
        // An unclaimed job is met here for the first time: this queue claims it from the archive
        // and makes its first JobPtr. A claimed one already has an owner and must not be wrapped
        // from its raw pointer again.
        if (!ar.IsClaimed(pJob))
        {
            ar.ClaimOwnership(pJob);
            m_JobQueue.push_back(JobPtr(pJob));
            continue;
        }
        // Read before by another manager's queue: the two queues share it.
        JobPtr pShared;
        for (CObject* pObject : ar.GetLoadedObjects())
            if (auto* pOther = dynamic_cast<CGLJobManager*>(pObject); pOther && pOther != this)
                for (const JobPtr& q : pOther->m_JobQueue)
                    if (q.get() == pJob)
                        pShared = q;
        // The job has an owner, but no loaded manager has it queued, so there is no JobPtr to
        // copy. Going on would need a second owner for the record; the load is ended instead.
        if (!pShared)
            throw CArchiveException(CArchiveException::badIndex,
                                    "The model file is damaged: a queued job belongs elsewhere.");
        m_JobQueue.push_back(pShared);
    }
}

// One routine serves both directions, and the order of its calls is the file format. A line moved
// here changes how existing records are read. Conversions of old contents sit directly after the
// items they need and run only while loading, so that storing leaves the manager unchanged.
void CGLJobManager::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const bool bLoading = ar.IsLoading();
    if (bLoading && ar.m_pElementDocument != nullptr)
        m_pDocument = ar.m_pElementDocument;
    // Storing uses m_nRecordVersion, which may be lower than the newest version, so the gates
    // below also decide what is written. That is why the branches for old records ask for bLoading
    // and do not rely on a plain else.
    const int nVer = ar.SerializeVersion(
        ar.IsStoring() ? m_nRecordVersion : static_cast<int>(JOB_MANAGER_VERSION), "CGLJobManager");
    ar.Field(m_strJobArea);
    ar.Field(m_strJobType);
    ar.Field(m_strJobProcess);
    ar.Field(m_strEmployeeCode);
    for (std::string& strName : m_strJobFileName)
    {
        // The way a path is stored changed with version 48: before it the text goes through
        // PlainPathField, from it on through the pair of path functions. Writing tests the same
        // version, so an older record gets the older form.
        if (nVer < JM_V48_RELATIVE_PATHS)
            PlainPathField(ar, strName);
        else if (ar.IsStoring())
            WritePathToArchive(ar, strName);
        else
            strName = ReadPathFromArchive(ar);
    }
    ar.Field(nVer, JM_V2_BATCH, m_strBatchFilePath);
    ar.Field(nVer, JM_V2_BATCH, m_strBatchNo);
    ar.Field(nVer, JM_V2_BATCH, m_bStarted);
    // Version 2 records have the started flag in them, so it must be read to reach the items
    // behind it, but its value is then discarded. From the next version on the stored value
    // counts.
    if (bLoading && nVer == JM_V2_BATCH)
        m_bStarted = 0;
    ar.Field(nVer, JM_V2_BATCH, m_strBatchKind);
    if (nVer >= JM_V4_LABELS)
    {
        SerializeOwnedObject(ar, m_pLabelHome);
        SerializeOwnedObject(ar, m_pLabelProduct);
    }
    ar.Field(nVer, JM_V5_ARRIVING, m_bWithCartMan);
    if (nVer >= JM_V5_ARRIVING)
        SerializeWorkerList(ar, m_ArrivingWorkerList, 0);
    ar.Field(nVer, JM_V6_MAN_FORM, m_nManForm);
    ar.Field(nVer, JM_V7_CART_FORM, m_nCartForm);
    // Records of versions 7 to 12 number the first two forms from 0: form 0 becomes 4 and form 1
    // becomes 5. Other values pass unchanged, and from version 13 on a stored 0 or 1 is left as it
    // is.
    if (bLoading && nVer >= JM_V7_CART_FORM && nVer < JM_V13_CART_CODES &&
        (m_nCartForm == 0 || m_nCartForm == 1))
        m_nCartForm += 4;
    ar.Field(nVer, JM_V8_MARK0, m_bShowMark0);
    ar.Field(nVer, JM_V9_CONTINUOUS, m_nContinuousJobCount);
    // GiveJobsToWorker takes any count not above zero as no limit, and -1 is the one such value
    // kept. A 0 or -3 becomes 1, one job at a time. The test has no version gate, so it also
    // covers the value a record older than version 9 leaves in place.
    if (bLoading && m_nContinuousJobCount < 1 && m_nContinuousJobCount != -1)
        m_nContinuousJobCount = 1;
    ar.Field(nVer, JM_V9_CONTINUOUS, m_nPickingOption);
    ar.Field(nVer, JM_V9_CONTINUOUS, m_strBatchID);
    if (nVer >= JM_V10_BUSY)
        SerializeWorkerList(ar, m_BusyWorkerList, 2);
    ar.Field(nVer, JM_V11_KAGO, m_nKagoType);
    ar.Field(nVer, JM_V12_WORK_TEXT, m_strWorkText);
    ar.Field(nVer, JM_V14_CART_KIND, m_nCartKind);
    // Has to follow the reading of the cart kind. In versions 14 to 42 a form of 5 is combined
    // with it: form 5 with kind 2 becomes form 7. Other forms are not touched, and from version 43
    // the two values stay separate.
    if (bLoading && nVer >= JM_V14_CART_KIND && nVer < JM_V43_CART_KIND_KEPT && m_nCartForm == 5)
        m_nCartForm = 5 + m_nCartKind;
    ar.Field(nVer, JM_V15_MARKS, m_bShowMark1);
    ar.Field(nVer, JM_V15_MARKS, m_bShowMark2);
    ar.Field(nVer, JM_V15_MARKS, m_bShowMark3);
    ar.Field(nVer, JM_V16_BATCH_ID, m_strCurrentBatchID);
    if (nVer >= JM_V17_BATCH_QUEUE)
    {
        if (bLoading)
            m_BatchFileQueue.clear();
        ar.StringList(m_BatchFileQueue);
    }
    ar.Field(nVer, JM_V18_BATCH_FILE, m_strCurrentBatchFile);
    if (nVer >= JM_V19_PARAMETERS)
    {
        // The number of rows is not stored, for this table or the next. Both need as many rows on
        // reading as they had on writing, so a change of their size needs a new version.
        for (SParameterRow& row : m_ParameterRows)
        {
            ar.Field(row.strName);
            ar.Field(row.strText1);
            ar.Field(row.nInUse);
            ar.Field(row.strText2);
        }
        for (SListParameterRow& row : m_ListParameterRows)
        {
            ar.Field(row.nSelection);
            if (bLoading)
                row.options.clear();
            ar.StringList(row.options);
            ar.Field(row.strName);
            ar.Field(row.strText1);
            ar.Field(row.nInUse);
        }
    }
    ar.Field(nVer, JM_V20_WORKER_COUNT, m_nWorkerCountOld);
    ar.Field(nVer, JM_V21_NEXT_MODE, m_nNextJobMode);
    if (nVer >= JM_V22_EXTRA_LINES)
        for (auto& list : m_CommandExtraLines)
        {
            if (bLoading)
                list.clear();
            ar.StringList(list);
        }
    ar.Field(nVer, JM_V23_GROUP, m_strJobRequestGroup);
    if (nVer >= JM_V24_LIMIT_TEXTS)
        for (std::string& str : m_strAuxText)
            ar.Field(str);
    ar.Field(nVer, JM_V25_REST, m_fRestTime);
    ar.Field(nVer, JM_V25_REST, m_bRestEnabled);
    if (nVer >= JM_V26_OWNERS)
    {
        for (SParameterRow& row : m_ParameterRows)
            ar.Field(row.nOwner);
        for (SListParameterRow& row : m_ListParameterRows)
            ar.Field(row.nOwner);
    }
    else if (bLoading)
    {
        // Records before version 26 have no owners: a row in use gets owner 1, an unused one 0.
        // This follows the reading of the tables, since nInUse must already hold the stored value.
        for (SParameterRow& row : m_ParameterRows)
            row.nOwner = row.nInUse != 0 ? 1 : 0;
        for (SListParameterRow& row : m_ListParameterRows)
            row.nOwner = row.nInUse != 0 ? 1 : 0;
    }
    ar.Field(nVer, JM_V27_SELECT, m_nJobSelectMode);
    ar.Field(nVer, JM_V27_SELECT, m_nJobSelectOption1);
    ar.Field(nVer, JM_V27_SELECT, m_nJobSelectOption2);
    ar.Field(nVer, JM_V27_SELECT, m_nReleaseGroupMode);
    ar.Field(nVer, JM_V28_RELEASE, m_bReleaseControl);
    ar.Field(nVer, JM_V28_RELEASE, m_nJobSelectOption3);
    ar.Field(nVer, JM_V28_RELEASE, m_nJobSelectOption4);
    ar.Field(nVer, JM_V29_AREA_TEXT, m_strAreaText);
    ar.Field(nVer, JM_V30_TARGET_CHECK, m_bCheckTargetBeforeAssign);
    ar.Field(nVer, JM_V30_TARGET_CHECK, m_nTargetConnectIndex3);
    ar.Field(nVer, JM_V30_TARGET_CHECK, m_nTargetConnectIndex4);
    ar.Field(nVer, JM_V30_TARGET_CHECK, m_bTargetCheckResult);
    ar.Field(nVer, JM_V31_FILTER, m_bJobRequestFilter);
    ar.Field(nVer, JM_V32_CHECK_FLAGS, m_nTargetCheckFlags);
    ar.Field(nVer, JM_V32_CHECK_FLAGS, m_nTargetConnectIndex1);
    if (nVer >= JM_V33_KEY_MAP)
    {
        if (bLoading)
            m_WorkerJobKeyMap.clear();
        SerializeTextPairs(ar, m_WorkerJobKeyMap);
    }
    ar.Field(nVer, JM_V33_KEY_MAP, m_strLastJobKey);
    ar.Field(nVer, JM_V34_INDEX2, m_nTargetConnectIndex2);
    // Checked after the last of the four has been read, as they come from different versions. The
    // indexes count from 0 and are used with 1 added, so 7 leads to TargetDeviceConnect8 and 8
    // would name no connection at all.
    if (bLoading)
    {
        // The connection indexes name TargetDeviceConnect1..8.
        CheckIndex(m_nTargetConnectIndex1, 0, 7, "first target index");
        CheckIndex(m_nTargetConnectIndex2, 0, 7, "second target index");
        CheckIndex(m_nTargetConnectIndex3, 0, 7, "load-size target index");
        CheckIndex(m_nTargetConnectIndex4, 0, 7, "placement target index");
    }
    ar.Field(nVer, JM_V35_HELP_DEPTH, m_nMaxHelpDepth);
    ar.Field(nVer, JM_V36_CARRIER, m_fCarrierLength);
    ar.Field(nVer, JM_V36_CARRIER, m_fCarrierWidth);
    ar.Field(nVer, JM_V36_CARRIER, m_fCarrierHeight);
    ar.Field(nVer, JM_V37_GROUP_REF, m_strGroupReferenceName);
    ar.Field(nVer, JM_V38_BATCH_END, m_bBatchEndReported);
    ar.Field(nVer, JM_V39_AUTO, m_bManAutoGen);
    ar.Field(nVer, JM_V39_AUTO, m_bManAutoDel);
    ar.Field(nVer, JM_V40_TEMPLATE, m_strWorkerNameTemplate);
    if (nVer >= JM_V41_WORKER_STYLE)
    {
        SWorkerStyle& s = m_WorkerStyle;
        ar.Field(m_bWorkerModel);
        ar.Field(s.fSpeed);
        ar.Field(s.fTurnTime);
        ar.Field(s.nCapacity);
        ar.Field(s.fForkPalletTransferSpeed);
        ar.Field(s.bSmoothing);
        ar.Field(s.fSmoothingLength);
        ar.Field(s.fPickUpTime);
        ar.Field(s.fDeliverTime);
        ar.Field(s.fForkSpeed);
        ar.Field(s.bRunningTurn);
        ar.Field(s.bUsePenaltyTime);
        ar.Field(s.fForkHeight);
        ar.Field(s.fXScale);
        ar.Field(s.fYScale);
        ar.Field(s.fZScale);
        ar.Field(s.fXLength);
        ar.Field(s.fYLength);
        ar.Field(s.fZLength);
        ar.Field(s.fAvoidanceLength); // 32 bits of a float
        for (float& f : m_fWorkerModelOffset)
            ar.Field(f);
        ar.Field(m_strWorkerModelFile);
        if (ar.IsStoring())
            ar.WriteObject(m_pWorkerModel);
        else
        {
            // The pointer is cleared between deleting and reading: if the read throws, the member
            // would otherwise still point at the deleted model and it would be deleted a second
            // time later.
            delete m_pWorkerModel;
            m_pWorkerModel = nullptr;
            m_pWorkerModel = static_cast<CGL3DSGraphic*>(ReadOwnedObject(ar, "CGL3DSGraphic"));
        }
        ar.Field(m_bWorkerHT);
        for (float& f : m_fWorkerColor)
            ar.Field(f);
        ar.Field(m_strWorkerNote);
    }
    ar.Field(nVer, JM_V42_STREET, m_bWorkerEnableStreetGroup);
    // A read worker model needs no further preparation: each worker gets its copy through the
    // model's record when it is made (CopyWorkerModel).
    if (nVer >= JM_V44_LIMITS)
        for (std::size_t i = 0; i < 3; ++i)
        {
            ar.Field(m_nLimitWorkers[i]);
            ar.Field(m_nLimitGroups[i]);
        }
    else if (bLoading)
    {
        // Without stored limit numbers the table comes from the limit texts, which were read above
        // from version 24 on. ParseWorkerLimitTable may show a message and empty part of the
        // table, so loading an old model can ask for the user's attention.
        ParseWorkerLimitTable();
        ConvertOldHelpLinks();
    }
    ar.Field(nVer, JM_V45_RELEASE_TIMER, m_nReleaseJobCount);
    ar.Field(nVer, JM_V45_RELEASE_TIMER, m_bReleaseByCount);
    ar.Field(nVer, JM_V45_RELEASE_TIMER, m_nReleaseValue);
    ar.Field(nVer, JM_V45_RELEASE_TIMER, m_fReleaseTime);
    if (nVer >= JM_V45_RELEASE_TIMER)
        m_ReleaseTimer.Serialize(ar);
    ar.Field(nVer, JM_V45_RELEASE_TIMER, m_nReleaseOption);
    if (nVer >= JM_V49_ALIAS_MAP)
    {
        if (bLoading)
            m_ConnectionNameMap.clear();
        SerializeTextPairs(ar, m_ConnectionNameMap);
    }
    // Three cases, all needing the extra lines read earlier. Before version 46 the map is emptied
    // and built from the directives in those lines. Versions 46 to 48 end with an empty map. From
    // 49 the stored map is kept and the directives are applied over it, replacing entries of the
    // same name.
    if (bLoading)
    {
        if (nVer >= JM_V46_ALIASES_CLEARED && nVer < JM_V49_ALIAS_MAP)
            m_ConnectionNameMap.clear();
        else
        {
            if (nVer < JM_V46_ALIASES_CLEARED)
                m_ConnectionNameMap.clear();
            RebuildConnectionNameMap();
        }
    }
    ar.Field(nVer, JM_V47_WORKER_COUNT, m_nWorkerCount);
    ar.Field(nVer, JM_V47_WORKER_COUNT, m_nWorkerOption);
    // Older records know one worker count, stored from version 20 as the old count. It is copied
    // so that IsWorkerCountReached and GetWorkerLimit start from the same number.
    if (bLoading && nVer < JM_V47_WORKER_COUNT)
        m_nWorkerCount = m_nWorkerCountOld;
    ar.Field(nVer, JM_V50_LIMIT1, m_nTargetLimit1);
    ar.Field(nVer, JM_V51_LIMIT2, m_nTargetLimit2);
    // Version 50 alone has a single limit, which then applies to both target checks: a stored 3
    // gives 3 and 3. From 51 on the second limit has its own item.
    if (bLoading && nVer == JM_V50_LIMIT1)
        m_nTargetLimit2 = m_nTargetLimit1;
    ar.Field(nVer, JM_V52_PARAMS, m_nWorkerParamOption);
    if (nVer >= JM_V52_PARAMS)
    {
        if (ar.IsStoring())
            ar.WriteObjectList(m_WorkerParamList);
        else
        {
            ClearWorkerParamList();
            ar.ReadOwnedObjectList(m_WorkerParamList);
        }
    }
    if (nVer >= JM_V53_COMMAND_TEXT)
        for (std::string& str : m_strCommandText)
            ar.Field(str);
    // Without stored list versions, the four lists get the version of the record they came from: a
    // record of version 40 gives 40 four times.
    if (nVer >= JM_V54_LIST_VERSIONS)
        for (int& n : m_nCommandListVersion)
            ar.Field(n);
    else if (bLoading)
        m_nCommandListVersion = {nVer, nVer, nVer, nVer};
    ar.Field(nVer, JM_V55_FILTER_MODE, m_nJobRequestFilterMode);
    if (nVer >= JM_V55_FILTER_MODE)
    {
        // Per worker the three texts of its last job. Their record has no class of its own
        // here, so each entry is stored as one text, the three joined by a unit separator.
        std::map<std::string, std::string> flat;
        if (ar.IsStoring())
            for (const auto& [strKey, texts] : m_RequesterTextMap)
                flat[strKey] = texts[0] + '\x1f' + texts[1] + '\x1f' + texts[2];
        SerializeTextPairs(ar, flat);
        if (bLoading)
        {
            m_RequesterTextMap.clear();
            for (const auto& [strKey, strJoined] : flat)
            {
                // Cuts the joined text at the separators: "G", separator, "H", separator, "I"
                // gives G, H and I. When separators are missing, the remaining texts become empty.
                // The cut relies on no text containing the separator itself. Entry 0 is the last
                // group that GetWorkerLastGroup answers.
                std::array<std::string, 3>& texts = m_RequesterTextMap[strKey];
                std::size_t nAt = 0;
                for (std::size_t i = 0; i < 3; ++i)
                {
                    const std::size_t nEnd = strJoined.find('\x1f', nAt);
                    texts[i] = strJoined.substr(std::min(nAt, strJoined.size()),
                                                nEnd == std::string::npos ? std::string::npos
                                                                          : nEnd - nAt);
                    nAt = nEnd == std::string::npos ? strJoined.size() : nEnd + 1;
                }
            }
        }
    }
    ar.Field(nVer, JM_V55_FILTER_MODE, m_nReleasedJobCount);
    if (nVer >= JM_V55_FILTER_MODE)
    {
        if (bLoading)
            m_JobRequestFilterList.clear();
        ar.StringList(m_JobRequestFilterList);
    }
    ar.Field(nVer, JM_V55_FILTER_MODE, m_nRunFlags);
    // Always, at the end
    SerializeWorkerList(ar, m_WaitingWorkerList, 1);
    // From the waiting workers down to the job queue there are no version gates; these items are
    // expected in records of every version. A new gated item belongs above this tail, or older
    // records would be read out of step.
    for (auto& list : m_CommandList)
    {
        if (bLoading)
            list.clear();
        ar.StringList(list);
    }
    if (bLoading)
    {
        // Read into a map of its own and then laid over the present variables: a stored value wins
        // over one of the same name, while a variable the record does not mention stays.
        std::map<std::string, std::string> stored;
        SerializeTextPairs(ar, stored);
        for (const auto& [strKey, strValue] : stored)
            m_SystemVariables[strKey] = strValue;
    }
    else
        SerializeTextPairs(ar, m_SystemVariables);
    SerializeJobQueue(ar);
    // Set last, once the conversions have brought the contents to the newest layout. While
    // loading, nVer and not this member tells how the record was written.
    if (bLoading)
        m_nVersion = JOB_MANAGER_VERSION;
}
