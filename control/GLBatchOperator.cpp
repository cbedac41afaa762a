// The batch operator: its batch records, starting batches by their keys, the announcement of
// batch files, reports to the schedule manager, and the batch file name functions.
#include "control/GLBatchOperator.h"

#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "kernel/LogText.h"
#include "kernel/PathFunctions.h"
#include "kernel/TextFunctions.h"
#include "platform/Archive.h"
#include "platform/DateTime.h"
#include "platform/Messages.h"
#include "platform/ObList.h"

#include <GL/gl.h>
#include <algorithm>

#include "platform/Safeguards.h"

// Keeps a list of batch records and moves each through its status: an edit or AddBatchRecord gives
// 1, the announcement of its file path turns 1 into 2, and a start by matching keys turns 2 into
// 3. Announcements also collect requester names in the record, and a start is normally held back
// while names remain there. A start stamps the record, reports it with the schedule row of the
// same index, and on the four-key path notifies the connected elements. Records and rows are
// matched by position alone, so both lists must keep the same order. ResetForRun puts the records
// back to their kept reset state.
IMPLEMENT_SERIAL(CGLBatchOperator, CGLElement, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL(CGLBatchOperatorInfo, CObject, VERSIONABLE_SCHEMA | 2)

namespace
{
// Each number is the version that first carried the fields named beside it. Records are normally
// written as version 5; version 6 is used only when the reset state differs from the current one.
enum : int
{
    INFO_V2_TEXTS = 2,   // + reserved text list
    INFO_V3_START = 3,   // + start time, reserved integer
    INFO_V4_STAMP = 4,   // + reserved text, start-time switch, started-at stamp
    INFO_V5_PENDING = 5, // + pending requesters
    INFO_V6_RESET = 6,   // + the state a reset returns to (saved mid-run only)
    INFO_VERSION = INFO_V5_PENDING,
    INFO_NEWEST_READ = INFO_V6_RESET,
    OPERATOR_V3_ROWS = 3, // + rows and the reserved list
    OPERATOR_V4_TEXT = 4, // + reserved text
    OPERATOR_VERSION = OPERATOR_V4_TEXT,
};
const char* const SECTION = "CGLBatchOperator";
// Checked once the list has been read, as a limit on what a loaded model may bring.
constexpr std::size_t MAX_RECORDS = 100000;

// The title of a path: between the last separator and the last dot.
std::string TitleOf(const std::string& strName)
{
    std::string strFolder, strFile;
    SplitDirAndFileName(strName, strFolder, strFile);
    const std::size_t nDot = strFile.rfind('.');
    // Only the last dot counts: "a.b.txt" gives "a.b", and a name without a dot is returned whole.
    return nDot == std::string::npos ? strFile : strFile.substr(0, nDot);
}

// The first object schema, whose records these classes read in their older form.
constexpr unsigned int BATCH_OPERATOR_SCHEMA_V1 = 1;

// False whenever the archive is storing, so everything written takes the path with version
// numbers.
bool ReadSchemaOne(CArchive& ar)
{
    return ar.IsLoading() && ar.GetObjectSchema() == BATCH_OPERATOR_SCHEMA_V1;
}
} // namespace

void RegisterBatchOperatorClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLBatchOperatorInfo>();
    reg.Add<CGLBatchOperator>();
}

// ---- Free functions ----

void CopyRowList(std::vector<CStringArray*>& target,
                 const std::vector<std::vector<std::string>>& rows)
{
    // The target owns its rows, so they are freed before the pointers are dropped.
    for (CStringArray* p : target)
        delete p;
    target.clear();
    for (const std::vector<std::string>& row : rows)
    {
        auto* p = new CStringArray;
        p->m_aTexts = row;
        target.push_back(p);
    }
}

void SplitFolderAndFileName(const std::string& strPath, std::string& strFolder,
                            std::string& strName)
{
    SplitDirAndFileName(strPath, strFolder, strName);
}

bool SplitELocationCode(const std::string& strName, std::string& strBatch, std::string& strArea,
                        std::string& strPicking, std::string& strTerminal)
{
    const std::string strTitle = TitleOf(strName);
    // The limits follow from the key lengths: "E", a batch of 1 to 3 characters and three keys of
    // 2 make 8 to 10. A title that fails here leaves the four output strings untouched.
    if (strTitle.size() < 8 || strTitle.size() > 10 || strTitle[0] != 'E')
        return false;
    // The full name goes on, not the title, and only an answer of exactly 1 counts as a match.
    return SplitEFileTitle(strName, strBatch, strArea, strPicking, strTerminal) == 1;
}

std::string StripCodePrefix(const std::string& strName)
{
    return EFileNameTail(strName);
}

// ---- Records ----

void CGLBatchOperatorInfo::Serialize(CArchive& ar)
{
    const bool bSchemaOne = ReadSchemaOne(ar);
    // Only a run moves a record on from what the reset returns to: a model whose clock stands at
    // its start has not run, and what it holds is what it brings.
    const CElementDocServices* pDoc = ar.m_pElementDocument;
    // Tests exactly the three members that KeepStateForReset copies. A record read with status 1
    // that stands at 2 after the clock has left the start date is stored as version 6. Without a
    // document it is stored as version 5.
    const bool bMoved = ar.IsStoring() && pDoc != nullptr &&
                        !(pDoc->GetSimulationTime() == pDoc->GetStartDate()) &&
                        (m_nStatus != m_nResetStatus || m_strStartedAt != m_strResetStartedAt ||
                         m_PendingRequesters != m_ResetPending);
    const int nVer = ar.SerializeVersion(bMoved ? INFO_V6_RESET : INFO_VERSION, INFO_NEWEST_READ,
                                         "CGLBatchOperatorInfo");
    // These six fields are in every version, and their order is the archive format: it must stay
    // the same for storing and loading.
    ar.Field(m_strFilePath);
    ar.Field(m_strBatchNo);
    ar.Field(m_strAreaNo);
    ar.Field(m_strPicking);
    ar.Field(m_strTerminal);
    ar.Field(m_nStatus);
    // The member takes the current version; the branches below go by nVer, the version of the
    // record in the archive.
    m_nVersion = INFO_VERSION;
    // A schema 1 record ends after the six fields whatever nVer says, so reading on would take
    // data of the next object. Its state must be kept before leaving, or a reset would return it
    // to status 0.
    if (bSchemaOne)
    {
        if (ar.IsLoading())
            KeepStateForReset();
        return;
    }
    if (nVer >= INFO_V2_TEXTS)
    {
        if (ar.IsLoading())
            m_ReservedTexts.clear();
        ar.StringList(m_ReservedTexts);
    }
    ar.Field(nVer, INFO_V3_START, m_strStartTime);
    ar.Field(nVer, INFO_V3_START, m_nReserved);
    ar.Field(nVer, INFO_V4_STAMP, m_strReserved);
    ar.Field(nVer, INFO_V4_STAMP, m_bStartTimeEnabled);
    ar.Field(nVer, INFO_V4_STAMP, m_strStartedAt);
    if (nVer >= INFO_V5_PENDING)
    {
        if (ar.IsLoading())
            m_PendingRequesters.clear();
        ar.StringList(m_PendingRequesters);
    }
    // Up to version 5 the record holds no separate reset state, so the state just read becomes the
    // one to return to.
    if (nVer < INFO_V6_RESET)
    {
        if (ar.IsLoading())
            KeepStateForReset();
        return;
    }
    // The current state and the reset state differ here: a record read with status 1 and saved
    // when started loads as 3, and the next reset gives 1 again.
    ar.Field(m_nResetStatus);
    ar.Field(m_strResetStartedAt);
    if (ar.IsLoading())
        m_ResetPending.clear();
    ar.StringList(m_ResetPending);
}

// ResetForRun copies these three back and Serialize compares them. A further member that a run
// changes has to be added in all three places.
void CGLBatchOperatorInfo::KeepStateForReset()
{
    m_nResetStatus = m_nStatus;
    m_strResetStartedAt = m_strStartedAt;
    m_ResetPending = m_PendingRequesters;
}

// ---- The operator ----

CGLBatchOperator::CGLBatchOperator()
{
    // During construction no override of a derived class is reached, so a derived class has to set
    // its own values.
    CGLBatchOperator::InitializeElement();
}

CGLBatchOperator::~CGLBatchOperator()
{
    // Frees the records and the reserved objects; the schedule rows are not part of it and follow
    // separately.
    DeleteRecords();
    for (CStringArray* p : m_RowList)
        delete p;
}

// Empties the reserved list as well, but not the schedule rows. Pointers and references to records
// are invalid afterwards.
void CGLBatchOperator::DeleteRecords()
{
    for (CGLBatchOperatorInfo* p : m_BatchInfoList)
        delete p;
    m_BatchInfoList.clear();
    DeleteReservedObjects();
}

void CGLBatchOperator::DeleteReservedObjects()
{
    for (CObject* p : m_ReservedList)
        delete p;
    m_ReservedList.clear();
}

void CGLBatchOperator::InitializeElement()
{
    CGLElement::InitializeElement();
    m_nVersion = OPERATOR_VERSION;
    DeleteRecords();
    m_strReserved.clear();
    // Comes last so that stored type defaults are applied over the values set above.
    LoadTypeDefaults(this);
}

// Replaces only a size of exactly zero; any other value stays as it was read.
void CGLBatchOperator::ApplyDefaultSizes()
{
    if (m_fHeight == 0.0f)
        m_fHeight = 1.0f;
    if (m_fLength == 0.0f)
        m_fLength = 0.8f;
    if (m_fWidth == 0.0f)
        m_fWidth = 1.0f;
}

void CGLBatchOperator::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // A record of schema 1 has no version word and carries every field.
    const bool bSchemaOne = ReadSchemaOne(ar);
    const int nVer =
        bSchemaOne ? OPERATOR_VERSION : ar.SerializeVersion(OPERATOR_VERSION, "CGLBatchOperator");
    if (ar.IsStoring())
        ar.WriteObjectList(m_BatchInfoList);
    else
    {
        // This also empties the reserved list, which is why that list is read further down without
        // a deletion of its own.
        DeleteRecords();
        ar.ReadOwnedObjectList(m_BatchInfoList);
        // Info and the loops over the list dereference every entry without a test, so no null may
        // stay in it.
        std::erase(m_BatchInfoList, nullptr);
        // The records already read belong to the list when this throws, so the destructor still
        // frees them.
        if (m_BatchInfoList.size() > MAX_RECORDS)
            throw CArchiveException(CArchiveException::badIndex, "too many batch records");
    }
    if (nVer >= OPERATOR_V3_ROWS)
    {
        if (ar.IsStoring())
        {
            ar.WriteObjectList(m_RowList);
            ar.WriteObjectList(m_ReservedList);
        }
        else
        {
            // DeleteRecords leaves the rows alone, so the old ones are freed here before the new
            // ones are read.
            for (CStringArray* p : m_RowList)
                delete p;
            m_RowList.clear();
            ar.ReadOwnedObjectList(m_RowList);
            std::erase(m_RowList, nullptr);
            ar.ReadOwnedObjectList(m_ReservedList);
            std::erase(m_ReservedList, nullptr);
        }
    }
    ar.Field(nVer, OPERATOR_V4_TEXT, m_strReserved);
    // An archive without a document leaves the present pointer; TraceRecord writes nothing while
    // it is null.
    if (ar.IsLoading() && ar.m_pElementDocument)
        m_pDocument = ar.m_pElementDocument;
    m_nVersion = OPERATOR_VERSION;
    ApplyDefaultSizes();
}

void CGLBatchOperator::AddBatchRecord(const std::string& strPath, const std::string& strStartTime)
{
    auto* p = new CGLBatchOperatorInfo;
    p->m_strFilePath = strPath;
    std::string strFolder, strName;
    SplitFolderAndFileName(strPath, strFolder, strName);
    // The answer is not needed: a title refused for its length or first letter leaves the keys
    // empty, and the record is added all the same.
    SplitELocationCode(strName, p->m_strBatchNo, p->m_strAreaNo, p->m_strPicking, p->m_strTerminal);
    p->m_strStartTime = strStartTime;
    p->m_nStatus = 1;
    // Has to follow the status, or a reset would return the new record to 0 instead of 1.
    p->KeepStateForReset();
    m_BatchInfoList.push_back(p);
}

void CGLBatchOperator::CopyScheduleRows(const std::vector<std::vector<std::string>>& rows)
{
    CopyRowList(m_RowList, rows);
}

void CGLBatchOperator::SetStatus(int i, int nStatus)
{
    // Examples: 0 to 1 and 1 to 0 are taken, 0 to 2 is ignored, and a record at 2 or 3 ignores
    // every value. Statuses 2 and 3 are reached only through announcing and starting.
    const int nNow = In(i) ? Info(i).m_nStatus : 0;
    if (!In(i) || nNow == 2 || nNow == 3 || nStatus > 1)
        return;
    Info(i).m_nStatus = nStatus;
    // An edit made after loading is what the next reset returns to.
    Info(i).m_nResetStatus = nStatus;
}

void CGLBatchOperator::TraceRecord(const CGLBatchOperatorInfo& info, const std::string& strTime,
                                   int nKind, CGLElement* pRequester)
{
    if (m_pDocument == nullptr)
        return;
    std::string strFolder, strName;
    SplitFolderAndFileName(info.m_strFilePath, strFolder, strName);
    // The kind is 19 for an announcement and 20 for a start.
    m_pDocument->TraceEvent(LogTextJoin4(strFolder, strName, m_strName, strTime), 0, nKind,
                            pRequester);
}

void CGLBatchOperator::StampAndReport(CGLBatchOperatorInfo& info, int nIndex)
{
    // The stamp is set before the tests below, so a record is stamped even when there is no
    // manager or row to report.
    info.m_strStartedAt = FormatScheduleStamp(m_pDocument);
    // The cast gives null both when no manager is found and when the one found does not receive
    // batch results.
    auto* pManager = dynamic_cast<CBatchResultReceiver*>(FindScheduleManager(this));
    if (pManager == nullptr || nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_RowList.size())
        return;
    const CStringArray* pRow = m_RowList[static_cast<std::size_t>(nIndex)];
    if (pRow == nullptr || pRow->m_aTexts.empty())
        return;
    // The first text of the row identifies the batch to the manager: the record at index 2 is
    // reported with text 0 of row 2.
    pManager->UpdateBatchResult(pRow->m_aTexts[0], info.m_strStartTime, info.m_strStartedAt);
}

// Takes the requester off the pending names and starts the record once none remain. A held-back
// record keeps status 2, so a later request can find it again.
void CGLBatchOperator::StartRecord(CGLBatchOperatorInfo& info, int nIndex, CGLElement* pRequester,
                                   bool bByNumber)
{
    // With "A" and "B" pending, a request from A leaves "B" and starts nothing; the request from B
    // then empties the list and starts the record.
    if (pRequester != nullptr)
        std::erase(info.m_PendingRequesters, pRequester->m_strName);
    // A requester of the router class starts the record despite pending names. A null requester
    // removes no name and is held back while any is left.
    if (!info.m_PendingRequesters.empty() &&
        !(pRequester != nullptr && IsKindOfClassName(pRequester, "CGLPickingJobRequestRouter")))
        return; // held back until every announcing manager asked
    // Set before anything is sent out: a notice that leads back into a start function finds status
    // 3 and does not start the record twice.
    info.m_nStatus = 3;
    if (bByNumber)
    {
        // The trace carries the stamp the record had before this start.
        TraceRecord(info, info.m_strStartedAt, 20, pRequester);
        StampAndReport(info, nIndex);
        // A start by number ends here, without a notice to the connected elements.
        return;
    }
    // On this path the stamp comes first, so the trace below carries the new time.
    StampAndReport(info, nIndex);
    TraceRecord(info, info.m_strStartedAt, 20, pRequester);
    // A copy, since a notified element may change the list and with it the record behind the
    // reference.
    const std::string strPath = info.m_strFilePath;
    for (const char* pszName : {"ControlConnect1", "ControlConnect2"})
    {
        // An element held under both names is notified once for each.
        CConnectionPos pos = FindConnection(this, pszName);
        while (CGLElement* p = GetNextConnection(pszName, pos))
            p->OnBatchStarted(strPath);
    }
}

int CGLBatchOperator::StartMatchingBatches(const std::string& strBatchNo,
                                           const std::string& strAreaNo,
                                           const std::string& strPicking,
                                           const std::string& strTerminal, CGLElement* pRequester)
{
    // The keys are the asker's: its batch ends here and the notice starts its next one, which
    // gives it new keys. Only the records of the batch that ended start, not the next one too.
    const std::string strBatch = strBatchNo, strArea = strAreaNo, strPick = strPicking,
                      strTerm = strTerminal;
    // By index: a notice may reach elements that change the list, so no iterator is kept.
    for (int i = 0; i < GetBatchInfoCount(); ++i)
    {
        // Fetched anew on each turn and not used after StartRecord, as the list may have changed
        // by then. The search goes on after a match, so several records with equal keys all start.
        CGLBatchOperatorInfo& info = Info(i);
        if (info.m_nStatus == 2 && info.m_strBatchNo == strBatch && info.m_strAreaNo == strArea &&
            info.m_strPicking == strPick && info.m_strTerminal == strTerm)
            StartRecord(info, i, pRequester, false);
    }
    return 1;
}

int CGLBatchOperator::StartBatchesByNumber(const std::string& strBatchNo,
                                           const std::string& strAreaNo, CGLElement* pRequester)
{
    // The keys are used without copies here, as this path sends no notice to the connected
    // elements.
    for (int i = 0; i < GetBatchInfoCount(); ++i)
    {
        CGLBatchOperatorInfo& info = Info(i);
        // With batch "12" and an empty area, waiting records of areas "01" and "02" both start;
        // with area "01" only the first does.
        if (info.m_nStatus == 2 && info.m_strBatchNo == strBatchNo &&
            (strAreaNo.empty() || info.m_strAreaNo == strAreaNo))
            StartRecord(info, i, pRequester, true);
    }
    return 1;
}

void CGLBatchOperator::AnnounceBatchFile(const std::string& strPath, CGLElement* pRequester)
{
    for (CGLBatchOperatorInfo* p : m_BatchInfoList)
    {
        // The paths must agree character for character; every record with this path is handled.
        if (p->m_strFilePath != strPath)
            continue;
        // Adds the name whatever the status is, so a second manager that announces after the
        // record went to 2 is waited for too. Each name is held once, as StartRecord counts on one
        // request per manager. Requesters of other classes hold nothing back.
        if (pRequester != nullptr && IsKindOfClassName(pRequester, "CGLPickingHojyuuJM") &&
            std::find(p->m_PendingRequesters.begin(), p->m_PendingRequesters.end(),
                      pRequester->m_strName) == p->m_PendingRequesters.end())
            p->m_PendingRequesters.push_back(pRequester->m_strName);
        // Only a ready record moves on, so a repeated announcement writes no second trace.
        if (p->m_nStatus == 1)
        {
            TraceRecord(*p, p->m_strStartTime, 19, pRequester);
            p->m_nStatus = 2;
        }
    }
}

int CGLBatchOperator::ResetForRun()
{
    m_strReserved.clear();
    // The reserved list goes: nothing reads it, so no run needs it.
    DeleteReservedObjects();
    // The records come only with the model: the reset puts each back as it was read, so that a
    // reset and a save lose none of them, and a second run has its batches.
    for (CGLBatchOperatorInfo* p : m_BatchInfoList)
    {
        // Reverses KeepStateForReset: a record loaded with status 1 and started to 3 is at 1
        // again, with its earlier stamp and pending names.
        p->m_nStatus = p->m_nResetStatus;
        p->m_strStartedAt = p->m_strResetStartedAt;
        p->m_PendingRequesters = p->m_ResetPending;
    }
    // The reset is passed on through "ControlConnect1" only. The operator skips itself, since a
    // connection to itself would call this method without end.
    CConnectionPos pos = FindConnection(this, "ControlConnect1");
    while (CGLElement* p = GetNextConnection("ControlConnect1", pos))
        if (p != this)
            p->ResetForRun();
    return 1;
}

// ---- Properties, type defaults, drawing ----

void CGLBatchOperator::AddClassProperties(CPropertyList& list)
{
    // The base adds its properties first; the removals below work on what it put in the list.
    CGLElement::AddClassProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    RemoveFormProperty(list);
    RemovePowerProperty(list);
    using O = CGLBatchOperator;
    AddStringProperty(list, "BarCode", &CGLElement::GetBarCode, &CGLElement::SetBarCode);
    AddFloatProperty(list, "XworldPosition", &O::GetXworldPosition, &O::SetXworldPosition);
    AddFloatProperty(list, "YworldPosition", &O::GetYworldPosition, &O::SetYworldPosition);
    AddFloatProperty(list, "ZworldPosition", &O::GetZworldPosition, &O::SetZworldPosition);
    AddStringProperty(list, "Destination", &CGLElement::GetDestination,
                      &CGLElement::SetDestination);
    // The group takes its length from the record count, so it follows the list.
    CGLElementParamPropertyGroupArray* pInfo =
        AddPropertyGroupArray(list, "BatchInfo", &O::GetBatchInfoCount);
    CPropertyList& m = pInfo->GetMembers();
    AddIntArrayProperty(m, "Status", &O::GetBatchInfoCount, &O::GetStatus, &O::SetStatus);
    // The cast picks the indexed overload over the one brought in from CGLElement. The four keys
    // get no setter, so they are read-only here.
    AddStringArrayProperty(m, "BatchNo", &O::GetBatchInfoCount,
                           static_cast<std::string (O::*)(int)>(&O::GetBatchNo), nullptr);
    AddStringArrayProperty(m, "AreaNo", &O::GetBatchInfoCount, &O::GetAreaNo, nullptr);
    AddStringArrayProperty(m, "Picking", &O::GetBatchInfoCount, &O::GetPicking, nullptr);
    AddStringArrayProperty(m, "Terminal", &O::GetBatchInfoCount, &O::GetTerminal, nullptr);
    AddStringArrayProperty(m, "StartTime", &O::GetBatchInfoCount, &O::GetStartTime,
                           &O::SetStartTime);
    AddBoolArrayProperty(m, "StartTimeEnabled", &O::GetBatchInfoCount, &O::GetStartTimeEnabled,
                         &O::SetStartTimeEnabled);
}

void CGLBatchOperator::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Power", "Speed", "BarCode", "Color2", "Color3", "Form"})
        RemovePropertyByName(list, psz);
}

void CGLBatchOperator::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileBox(bWrite, SECTION, this);
}

CGLElement* CGLBatchOperator::Create()
{
    // Duplicating is not supported: the user gets a message and the caller a null pointer.
    ShowMessageBox("CGLBatchOperator::Create() not implemented!");
    return nullptr;
}

void CGLBatchOperator::ShowContextMenu()
{
    TrackElementMenu(8, 455, this);
}

void CGLBatchOperator::Draw(CQoremuView* pView) const
{
    // The view skips a hidden operator, but the device it sits on draws it as a child.
    if (!m_bVisible && !IsShowingHiddenElements(pView))
        return;
    // Pushed only after the early return, so each push meets its pop below and the placement does
    // not reach elements drawn later.
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        // In OpenGL selection mode this name ties a hit to the element's id.
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        // The box has a fifth of the element's height: 0.2 for a height of 1.
        DrawBoxShape(m_fWidth, m_fLength, 0.2f * m_fHeight, 1);
    }
    glPopMatrix();
}
