/*
 * Builds, copies, stores and frees a job request together with the rows, picking records and
 * pattern it carries. Reset copies names and codes out of the requesting element and the load as
 * texts, so storing a request does not store those elements. The setters either copy what they are
 * given or take it over, and in both cases the request deletes it later. Serialize runs through
 * the fields in one fixed order for both directions, with the version word deciding how far an
 * older record reaches. NewJobRequest builds on the six-argument constructor and adds the batch
 * ID.
 */
#include "data/JobRecords.h"

#include "data/PickingRecords.h"
#include "elements/GLElement.h"
#include "elements/NamedConnections.h"
#include "platform/Archive.h"

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CJobInfo, CObject, 1)

void RegisterJobRecordClasses(CRuntimeRegistry& reg)
{
    reg.Add<CJobInfo>();
    SetJobRequestMaker(&NewJobRequest);
}

namespace
{
// Each number is the version in which the named fields joined the record. A version 7 record, for
// example, is read up to the quantity and has no row list, targets or anything listed after them.
// A new field needs a new number at the end, and JOB_VERSION must move to it.
enum : int
{
    JOB_V1_LOAD_OBJECT = 1, // requester, location, kind, list number, note, items, the load itself
    JOB_V2_LOAD_NAME = 2,   // the load's name in place of the load
    JOB_V3_RESERVE = 3,     // + reserve device
    JOB_V4_TAG = 4,         // + tag
    JOB_V5_PICKING = 5,     // + extra text, detail type, picking records
    JOB_V6_ROW = 6,         // + record row
    JOB_V7_QUANTITY = 7,    // + quantity
    JOB_V8_ROWS = 8,        // + row list
    JOB_V9_TARGETS = 9,     // + eight target devices
    JOB_V10_GROUP = 10,     // + job-request group
    JOB_V11_BATCH = 11,     // + batch ID
    JOB_V12_PATTERN = 12,   // + picking pattern
    JOB_V13_HAS_LIST = 13,  // + has-list flag
    JOB_V14_BARCODES = 14,  // + parent bar code and bar code
    JOB_V15_CODES = 15,     // + sorting code and destination
    JOB_VERSION = JOB_V15_CODES,
};

// A null row gives an empty one, not null, so a copied row list keeps its length and the position
// of each row. The cast is unchecked: callers must pass CStringArray objects.
CStringArray* CopyRow(const CObject* pRow)
{
    auto* pCopy = new CStringArray;
    if (pRow != nullptr)
        pCopy->m_aTexts = static_cast<const CStringArray*>(pRow)->m_aTexts;
    return pCopy;
}
} // namespace

CJobInfo::CJobInfo(CGLElement* pRequester, CGLElement* pLoad, const std::string& strLocation,
                   int nJobKind, int nPriority, const std::string& strJobRequestGroup)
    : m_strLocation(strLocation), m_nJobKind(nJobKind), m_nPriority(nPriority),
      m_strJobRequestGroup(strJobRequestGroup)
{
    // Runs after the member initialisers, so it must leave location, job kind, priority and group
    // alone; clearing one of them in Reset would lose the argument given here.
    Reset(pRequester, pLoad);
}

// The owned lists, row and pattern are duplicated rather than shared, because both requests delete
// their own in the destructor. The pointers start as null through their initialisers in the class,
// so the setters called below find nothing to free.
CJobInfo::CJobInfo(const CJobInfo& other)
    : CObject(), m_strTag(other.m_strTag), m_strRequesterName(other.m_strRequesterName),
      m_strLocation(other.m_strLocation), m_nJobKind(other.m_nJobKind),
      m_nWorkValue(other.m_nWorkValue), m_strListNo(other.m_strListNo), m_strNote(other.m_strNote),
      m_nPriority(other.m_nPriority), m_strLoadName(other.m_strLoadName),
      m_strReserveDeviceName(other.m_strReserveDeviceName), m_strExtraText(other.m_strExtraText),
      m_strJobRequestGroup(other.m_strJobRequestGroup), m_nQuantity(other.m_nQuantity),
      m_nDetailType(other.m_nDetailType), m_strParentBarCode(other.m_strParentBarCode),
      m_strDestination(other.m_strDestination), m_strShiwakeCode(other.m_strShiwakeCode),
      m_strBarCode(other.m_strBarCode)
{
    std::copy(std::begin(other.m_strTargetDeviceName), std::end(other.m_strTargetDeviceName),
              std::begin(m_strTargetDeviceName));
    if (other.m_pPickingInfoList != nullptr)
        SetPickingInfoList(*other.m_pPickingInfoList);
    if (other.m_pRecordData != nullptr)
        m_pRecordData = CopyRow(other.m_pRecordData);
    if (other.m_pRecordList != nullptr)
        SetRecordListCopy(*other.m_pRecordList);
    if (other.m_pPickingPattern != nullptr)
        m_pPickingPattern = new CPickingPatternInfo(*other.m_pPickingPattern);
}

CJobInfo::~CJobInfo()
{
    // Deletes the objects in the list; the list itself is a member and goes with the request.
    DeleteObListObjects(m_listItems);
    FreePickingInfoList();
    FreeRecordList();
    delete m_pRecordData;
    delete m_pPickingPattern;
}

// Meant for construction alone: the owned pointers are set to null and the item list is emptied
// without deleting anything, so calling this on a filled request would leak what it holds.
void CJobInfo::Reset(CGLElement* pRequester, CGLElement* pLoad)
{
    m_nVersion = JOB_VERSION;
    m_nWorkValue = 0;
    m_strListNo.clear();
    m_strNote.clear();
    m_strTag.clear();
    m_strReserveDeviceName.clear();
    m_strExtraText.clear();
    m_strBatchID.clear();
    m_listItems.RemoveAll();
    m_nQuantity = m_nDetailType = 0;
    m_pPickingInfoList = nullptr;
    m_pRecordData = nullptr;
    m_pRecordList = nullptr;
    m_pPickingPattern = nullptr;
    m_bHasRecordList = 0;
    m_strRequesterName = pRequester != nullptr ? pRequester->GetName() : std::string();
    m_strBarCode = pLoad != nullptr ? pLoad->GetBarCode() : std::string();
    m_strDestination = pLoad != nullptr ? pLoad->GetDestination() : std::string();
    m_strShiwakeCode = pLoad != nullptr ? pLoad->GetShiwakeCode() : std::string();
    m_strLoadName = pLoad != nullptr ? pLoad->GetName() : std::string();
    // The parent's bar code is taken as it is at this moment; moving the load to another parent
    // later does not change the request.
    CGLElement* pParent = pLoad != nullptr ? pLoad->GetParentDevice() : nullptr;
    m_strParentBarCode = pParent != nullptr ? pParent->GetBarCode() : std::string();
}

void CJobInfo::SetRecordData(CStringArray* pRow)
{
    // Setting the row already held must do nothing, since the delete below would leave the member
    // pointing at a freed row.
    if (pRow == m_pRecordData)
        return;
    delete m_pRecordData;
    m_pRecordData = pRow;
}

void CJobInfo::CopyRecordData(const CStringArray& row)
{
    if (m_pRecordData == nullptr)
        m_pRecordData = new CStringArray;
    // Text by text: a longer row held keeps its further columns; a shorter one grows.
    std::vector<std::string>& aTexts = m_pRecordData->m_aTexts;
    // Grows and never shrinks: with 5 columns held and a row of 3, columns 0 to 2 are overwritten
    // and 3 and 4 stay; with 2 held, the row first grows to 3.
    if (aTexts.size() < row.m_aTexts.size())
        aTexts.resize(row.m_aTexts.size());
    std::copy(row.m_aTexts.begin(), row.m_aTexts.end(), aTexts.begin());
}

void CJobInfo::SetPickingInfoList(const CObList& list)
{
    // The copies are made before the old list is freed, so the request's own list may be passed
    // in. Null entries are left out here, while SetRecordListCopy turns them into empty rows.
    std::vector<CObject*> aCopies;
    for (const CObject* p : list)
        if (p != nullptr)
            aCopies.push_back(new CPickingInfo(*static_cast<const CPickingInfo*>(p)));
    FreePickingInfoList();
    m_pPickingInfoList = new CObList;
    m_pPickingInfoList->m_aObjects = std::move(aCopies);
}

void CJobInfo::SetRecordListCopy(const CObList& list)
{
    std::vector<CObject*> aCopies;
    for (const CObject* p : list)
        aCopies.push_back(CopyRow(p));
    FreeRecordList();
    m_pRecordList = new CObList;
    m_pRecordList->m_aObjects = std::move(aCopies);
}

void CJobInfo::ShareRecordList(const CObList& list)
{
    // Sharing the list with itself would free the rows first and then read their pointers.
    if (&list == m_pRecordList)
        return;
    FreeRecordList();
    m_pRecordList = new CObList;
    // Copies pointers, so both lists now name the same rows. This request deletes them, and the
    // caller's list has to let go of them without deleting.
    m_pRecordList->m_aObjects = list.m_aObjects;
}

void CJobInfo::AddRecordRowCopy(const CStringArray& row)
{
    AddRecordRow(CopyRow(&row));
}

void CJobInfo::AddRecordRow(CStringArray* pRow)
{
    if (m_pRecordList == nullptr)
        m_pRecordList = new CObList;
    m_pRecordList->AddTail(pRow);
}

void CJobInfo::FreePickingInfoList()
{
    if (m_pPickingInfoList != nullptr)
        DeleteObListObjects(*m_pPickingInfoList);
    delete m_pPickingInfoList;
    m_pPickingInfoList = nullptr;
}

void CJobInfo::FreeRecordList()
{
    if (m_pRecordList != nullptr)
        DeleteObListObjects(*m_pRecordList);
    delete m_pRecordList;
    m_pRecordList = nullptr;
}

void CJobInfo::FillRecordRow(const std::array<int, 28>& anColumns)
{
    if (m_pRecordData == nullptr)
        return;
    std::vector<std::string>& aTexts = m_pRecordData->m_aTexts;
    const std::string* aValues[4] = {&m_strRequesterName, &m_strLocation, &m_strLoadName,
                                     &m_strReserveDeviceName};
    for (int i = 0; i < 4; ++i)
    {
        // The table maps a logical column to a real one: if entry 19 holds 4, the location goes
        // into text 4 of the row. A negative entry or one past the end is skipped, and the row is
        // not grown for it.
        const int nColumn = anColumns[static_cast<std::size_t>(18 + i)];
        if (nColumn >= 0 && static_cast<std::size_t>(nColumn) < aTexts.size())
            aTexts[static_cast<std::size_t>(nColumn)] = *aValues[i];
    }
}

namespace
{
// An owned list stored in the object-list form; an absent list is stored empty. Loading makes
// a new list of pRequired objects.
void SerializeOwnedListPointer(CArchive& ar, CObList*& pList, const CRuntimeClass* pRequired)
{
    if (ar.IsStoring())
    {
        if (pList != nullptr)
            pList->Serialize(ar);
        else
            ar.WriteCount(0);
        return;
    }
    // After loading the pointer is therefore not null, even when the stored list was empty; a
    // caller that wants null for "none" has to restore it itself.
    if (pList == nullptr)
        pList = new CObList;
    SerializeOwnedObList(ar, *pList, pRequired);
}
} // namespace

void CJobInfo::Serialize(CArchive& ar)
{
    const bool bStoring = ar.IsStoring();
    // A newer word is refused: versions add fields, and a later layout read as this one would
    // misread what follows the request in the model. The stored word is not kept.
    const int nVer = ar.SerializeVersion(m_nVersion, "CJobInfo");
    // The order of the calls from here on is the stored layout, shared by saving and loading.
    // Moving one of them would make existing records unreadable.
    ar.Field(m_strRequesterName);
    ar.Field(m_strLocation);
    ar.Field(m_nJobKind);
    ar.Field(m_strListNo);
    ar.Field(m_strNote);
    SerializeOwnedObList(ar, m_listItems);
    if (!bStoring && nVer == JOB_V1_LOAD_OBJECT)
    {
        // The oldest records hold the load itself; only its name is kept.
        CObject* pLoad = ar.ReadObject(nullptr);
        m_strLoadName = pLoad != nullptr && pLoad->IsKindOf(RUNTIME_CLASS(CGLElement))
                            ? static_cast<CGLElement*>(pLoad)->GetName()
                            : std::string();
        // A version 1 record ends with the load, so reading on would consume bytes that belong to
        // the next object.
        return;
    }
    ar.Field(nVer, JOB_V2_LOAD_NAME, m_strLoadName);
    ar.Field(nVer, JOB_V3_RESERVE, m_strReserveDeviceName);
    ar.Field(nVer, JOB_V4_TAG, m_strTag);
    if (nVer >= JOB_V5_PICKING)
    {
        ar.Field(m_strExtraText);
        ar.Field(m_nDetailType);
        // Frees the records held before loading, so that those read replace them instead of
        // joining them.
        if (!bStoring)
            FreePickingInfoList();
        SerializeOwnedListPointer(ar, m_pPickingInfoList, RUNTIME_CLASS(CPickingInfo));
    }
    if (nVer >= JOB_V6_ROW)
    {
        if (bStoring)
            ar.WriteObject(m_pRecordData);
        else
        {
            CStringArray* pRow = nullptr;
            ar >> pRow;
            // SetRecordData makes the request the owner of the row, so the archive has to give up
            // its claim first; otherwise two owners would answer for one object.
            ar.ClaimOwnership(pRow);
            SetRecordData(pRow);
        }
    }
    ar.Field(nVer, JOB_V7_QUANTITY, m_nQuantity);
    if (nVer >= JOB_V8_ROWS)
    {
        if (!bStoring)
            FreeRecordList();
        SerializeOwnedListPointer(ar, m_pRecordList, RUNTIME_CLASS(CStringArray));
        // An absent list was stored as a count of 0, so an empty one is turned back into null. The
        // picking list above is not treated this way and stays as an empty list.
        if (!bStoring && m_pRecordList->IsEmpty())
            FreeRecordList();
    }
    for (std::string& strTarget : m_strTargetDeviceName)
        ar.Field(nVer, JOB_V9_TARGETS, strTarget);
    ar.Field(nVer, JOB_V10_GROUP, m_strJobRequestGroup);
    ar.Field(nVer, JOB_V11_BATCH, m_strBatchID);
    if (nVer >= JOB_V12_PATTERN)
    {
        // When storing, this flag tells the reader whether a pattern follows; when loading, the
        // stored value replaces it before it is tested.
        std::int32_t bPattern = m_pPickingPattern != nullptr ? 1 : 0;
        ar.Field(bPattern);
        if (bPattern != 0)
        {
            if (m_pPickingPattern == nullptr)
                m_pPickingPattern = new CPickingPatternInfo;
            m_pPickingPattern->Serialize(ar);
        }
    }
    ar.Field(nVer, JOB_V13_HAS_LIST, m_bHasRecordList);
    ar.Field(nVer, JOB_V14_BARCODES, m_strParentBarCode);
    ar.Field(nVer, JOB_V14_BARCODES, m_strBarCode);
    ar.Field(nVer, JOB_V15_CODES, m_strShiwakeCode);
    ar.Field(nVer, JOB_V15_CODES, m_strDestination);
}

CJobInfo* NewJobRequest(CGLElement* pRequester, CGLElement* pLoad, int nPriority,
                        const std::string& strGroup)
{
    auto* pJob = new CJobInfo(pRequester, pLoad, std::string(), 1, nPriority, strGroup);
    // Has to follow the constructor, because Reset clears the batch ID.
    pJob->m_strBatchID = pLoad != nullptr ? pLoad->GetBatchID() : std::string();
    return pJob;
}
