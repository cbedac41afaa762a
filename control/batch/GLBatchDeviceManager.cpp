// The batch device manager: the schedule file, handing its rows out, and the result file.
#include "control/batch/GLBatchDeviceManager.h"

#include "control/batch/GLBatchDevice.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "kernel/LogText.h"
#include "kernel/PathFunctions.h"
#include "platform/Archive.h"
#include "platform/Cp932.h"
#include "platform/DateTimeText.h"
#include "platform/FileListing.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/TextLine.h"

#include <GL/gl.h>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLBatchDeviceManager, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
// More rows than this is not a schedule someone wrote.
constexpr std::uint32_t MAX_ROWS = 100000;
constexpr std::size_t MAX_LINE = 64 * 1024;
// A schedule of MAX_ROWS rows of some hundred bytes; a larger file is not a schedule.
constexpr std::uint64_t MAX_SCHEDULE_BYTES = std::uint64_t{16} << 20;

// "yy/mm/dd HH:MM" of the file becomes the full "%m/%d/%Y %H:%M:%S"; a two-digit year above 83
// is 19yy, any other 20yy.
std::string NormaliseTime(const std::string& strText)
{
    const int nYear = qtext::Atoi(std::string_view(strText).substr(0, 2));
    const std::string strFull = (nYear > 83 ? "19" : "20") + strText;
    CDateTime dt;
    if (!ReadFixedDateTime(strFull, dt))
        return strText;
    return dt.Format("%m/%d/%Y %H:%M:%S");
}
} // namespace

std::string ShortScheduleTime(const std::string& strTime)
{
    CDateTime dt;
    if (!ReadFixedDateTime(strTime, dt))
        return strTime;
    return dt.Format("%Y/%m/%d %H:%M").substr(2);
}

CGLBatchDeviceManager::CGLBatchDeviceManager()
{
    CGLBatchDeviceManager::InitializeElement();
}

CGLBatchDeviceManager::~CGLBatchDeviceManager()
{
    CloseResultFile();
    DeleteRows();
    // A manager placed on a device leaves its parent's children with it.
    if (m_pDocument != nullptr && !m_pDocument->IsClosing() && m_pParentDevice != nullptr)
        m_pParentDevice->OnElementDeleted(this);
}

void CGLBatchDeviceManager::DeleteRows()
{
    for (CStringArray* p : m_RowList)
        delete p;
    m_RowList.clear();
}

void CGLBatchDeviceManager::InitializeElement()
{
    CGLElement::InitializeElement();
    m_fLength = 0.8f;
    m_fWidth = 0.6f;
    m_fHeight = 0.3f;
    SetColor1(0.5f, 0.6f, 0.2f);
}

void CGLBatchDeviceManager::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // The version word is written but never looked at: every stored version holds just the rows.
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CGLBatchDeviceManager");
    if (ar.IsStoring())
    {
        ar.WriteObjectList(m_RowList);
        return;
    }
    DeleteRows();
    ar.ReadOwnedObjectList(m_RowList);
    std::erase(m_RowList, nullptr);
    if (m_RowList.size() > MAX_ROWS)
        throw CArchiveException(CArchiveException::badIndex, "too many schedule rows");
    if (ar.m_pElementDocument)
        m_pDocument = ar.m_pElementDocument;
}

void CGLBatchDeviceManager::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    RemoveFormProperty(list);
    RemovePowerProperty(list);
    using M = CGLBatchDeviceManager;
    AddStringProperty(list, "DataFileName", static_cast<std::string (M::*)()>(&M::GetDataFileName),
                      &M::SetDataFileName);
}

void CGLBatchDeviceManager::SetRows(const std::vector<std::vector<std::string>>& rows)
{
    DeleteRows();
    for (const std::vector<std::string>& row : rows)
    {
        auto* p = new CStringArray;
        p->m_aTexts = row;
        p->m_aTexts.resize(FIELD_COUNT);
        m_RowList.push_back(p);
    }
}

std::vector<std::vector<std::string>> CGLBatchDeviceManager::GetRowTexts() const
{
    std::vector<std::vector<std::string>> rows;
    rows.reserve(m_RowList.size());
    for (const CStringArray* p : m_RowList)
        rows.push_back(p->m_aTexts);
    return rows;
}

void CGLBatchDeviceManager::ReadScheduleFile()
{
    DeleteRows();
    if (!m_strDataFileName.empty())
        ReadScheduleRows();
    if (!m_RowList.empty() && m_RowList.front()->m_aTexts[0] == "ID")
    {
        delete m_RowList.front();
        m_RowList.erase(m_RowList.begin());
    }
    std::string strEarliest;
    CDateTime earliest;
    bool bAny = false;
    for (CStringArray* p : m_RowList)
    {
        p->m_aTexts[3] = NormaliseTime(p->m_aTexts[3]);
        p->m_aTexts[4] = NormaliseTime(p->m_aTexts[4]);
        CDateTime start;
        // A start that reads as no date is bad input: it neither moves nor resets the run.
        if (!ReadFixedDateTime(p->m_aTexts[3], start))
            continue;
        if (!bAny || start < earliest)
            earliest = start;
        bAny = true;
    }
    if (bAny && m_pDocument != nullptr)
        if (CQoremuDoc* pDoc = DocumentOf(m_pDocument))
        {
            pDoc->SetStartDate(earliest);
            pDoc->OnSimulationReset();
        }
}

void CGLBatchDeviceManager::ReadScheduleRows()
{
    // Only a regular file within the limit is read; a pipe or a device is refused unopened with a
    // trace that says why, a regular file that cannot be opened (too large, not readable) with a
    // read error. A missing file leaves the schedule empty. A file that fails part way keeps the
    // rows read before the failure.
    const auto readError = [this]
    {
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(
                qtext::Format("%s file read error occurred.", m_strDataFileName.c_str()), 1, 7,
                this);
    };
    std::string strReason;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        qpath::OpenRegularFile(m_strDataFileName, MAX_SCHEDULE_BYTES, &strReason), &std::fclose);
    if (file == nullptr)
    {
        std::error_code ec;
        if (!std::filesystem::exists(m_strDataFileName, ec))
            return;
        if (std::filesystem::is_regular_file(m_strDataFileName, ec))
            readError();
        else if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(strReason, 1, 7, this);
        return;
    }
    CFileLineReader reader(file.get());
    std::string strLine;
    bool bFirst = true;
    while (m_RowList.size() < MAX_ROWS && reader.Read(strLine))
    {
        // A byte-order mark in front of the text is no part of the first field: kept, it hid
        // the header's "ID", and the header became a batch.
        if (std::exchange(bFirst, false))
            DropByteOrderMark(strLine);
        // A line longer than any schedule row is dropped as any line of other than 9 fields.
        if (strLine.size() > MAX_LINE)
            continue;
        qtext::Trim(strLine);
        std::vector<std::string> fields = qtext::Split(strLine, ',');
        if (fields.size() != FIELD_COUNT)
            continue;
        for (std::string& str : fields)
            qtext::Trim(str);
        auto* pRow = new CStringArray;
        pRow->m_aTexts = std::move(fields);
        m_RowList.push_back(pRow);
    }
    if (reader.Failed())
        readError();
}

std::string CGLBatchDeviceManager::RelativeBase() const
{
    const std::string strModel =
        m_pDocument != nullptr ? m_pDocument->GetPathName() : std::string();
    return strModel.empty() ? qpath::GetProgramFolder() + "/" : strModel;
}

std::string CGLBatchDeviceManager::MakeResultFileName()
{
    // The results go beside the schedule: a relative name, as the rows of a model bring it,
    // is the model's neighbour too, never a file of the folder the program runs in.
    std::string strSchedule = m_strDataFileName;
    if (!strSchedule.empty())
        MakeAbsolutePath(strSchedule, RelativeBase());
    std::string strFolder, strTitle, strExtension;
    SplitPathParts(strSchedule, strFolder, strTitle, strExtension);
    if (strTitle.empty())
        return {};
    int nNumber = 0;
    bool bFound = false;
    std::int64_t nLatest = 0;
    for (const SListedFile& f : ListFilesWithTwoCharacters(strFolder, strTitle, strExtension))
    {
        if (bFound && f.nWriteTime <= nLatest)
            continue;
        bFound = true;
        nLatest = f.nWriteTime;
        const std::string strTail = f.strTitle.substr(f.strTitle.size() - 2);
        nNumber = (strTail[0] >= '0' && strTail[0] <= '9' && strTail[1] >= '0' && strTail[1] <= '9')
                      ? qtext::Atoi(strTail)
                      : 0;
    }
    ++nNumber;
    if (nNumber > 99)
        nNumber = 1;
    return strFolder + strTitle + qtext::Format("%02d", nNumber) + strExtension;
}

bool CGLBatchDeviceManager::WriteLine(const std::vector<std::string>& row)
{
    std::string strLine;
    for (std::size_t i = 0; i < row.size(); ++i)
    {
        if (i > 0)
            strLine += ',';
        strLine += (i == 3 || i == 4) ? ShortScheduleTime(row[i]) : row[i];
    }
    strLine += '\n';
    return std::fwrite(strLine.data(), 1, strLine.size(), m_pResultFile) == strLine.size() &&
           std::fflush(m_pResultFile) == 0;
}

bool CGLBatchDeviceManager::OpenResultFile()
{
    if (m_bResultOpen)
        return true;
    const std::string strName = MakeResultFileName();
    m_pResultFile = strName.empty() ? nullptr : std::fopen(strName.c_str(), "w");
    if (m_pResultFile == nullptr)
    {
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(LogTextNotFileOpen(strName), 1, 12, this);
        return false;
    }
    for (const CStringArray* p : m_RowList)
        if (!WriteLine(p->m_aTexts))
        {
            if (m_pDocument != nullptr)
                m_pDocument->TraceEvent(LogTextFileError(), 1, 12, this);
            std::fclose(m_pResultFile);
            m_pResultFile = nullptr;
            return false;
        }
    m_bResultOpen = 1;
    return true;
}

void CGLBatchDeviceManager::CloseResultFile()
{
    if (m_pResultFile != nullptr)
        std::fclose(m_pResultFile);
    m_pResultFile = nullptr;
    m_bResultOpen = 0;
}

void CGLBatchDeviceManager::UpdateBatchResult(const std::string& strBatchId,
                                              const std::string& strStart,
                                              const std::string& strEnd)
{
    const CStringArray* pRow = nullptr;
    for (const CStringArray* p : m_RowList)
        if (!p->m_aTexts.empty() && p->m_aTexts[0] == strBatchId)
        {
            pRow = p;
            break;
        }
    if (pRow == nullptr)
        return;
    std::vector<std::string> copy = pRow->m_aTexts;
    if (copy.size() < FIELD_COUNT)
        copy.resize(FIELD_COUNT);
    const std::string strPlannedStart = copy[3], strPlannedEnd = copy[4];
    copy[3] = ShortScheduleTime(strStart);
    copy[4] = ShortScheduleTime(strEnd);
    copy[7] = ShortScheduleTime(strPlannedStart);
    copy[8] = ShortScheduleTime(strPlannedEnd);
    copy[2].clear();
    if (!OpenResultFile())
        return;
    if (!WriteLine(copy))
    {
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(LogTextFileError(), 1, 12, this);
        CloseResultFile();
    }
}

void CGLBatchDeviceManager::DistributeRows(const std::string& strConnection)
{
    const std::vector<std::vector<std::string>> rows = GetRowTexts();
    CConnectionPos pos = FindConnection(this, strConnection);
    while (CGLElement* p = GetNextConnection(strConnection, pos))
    {
        if (auto* pReceiver = dynamic_cast<CBatchRowReceiver*>(p))
            pReceiver->CopyScheduleRows(rows);
        else if (auto* pDevice = dynamic_cast<CGLBatchDevice*>(p))
            pDevice->LoadSchedule(rows);
    }
}

int CGLBatchDeviceManager::InitializeDeviceLink()
{
    // Creation runs this set-up before the manager joins the model; only a reload of a manager
    // in the model reads the schedule, so placing one neither reads a file lying beside the
    // model nor moves the simulation's start date, and its file name stays as given.
    if (m_pDocument == nullptr || !m_pDocument->IsInElementList(this))
        return 1;
    // A relative name is the model's neighbour (for a model never saved, the program's), as the
    // user sees it in the model's folder; never a file of whatever folder the program runs in.
    MakeAbsolutePath(m_strDataFileName, RelativeBase());
    ReadScheduleFile();
    DistributeRows("BatchScheduleControl");
    CloseResultFile();
    return 1;
}

int CGLBatchDeviceManager::ResetForRun()
{
    CloseResultFile();
    return 0;
}

void CGLBatchDeviceManager::OnDoubleClick()
{
    if (m_pDocument != nullptr)
        m_pDocument->StartConnectionInActiveView("BatchScheduleControl");
}

CGLElement* CGLBatchDeviceManager::Create()
{
    ShowMessageBox("CGLBatchDeviceManager::Create() not implemented!");
    return nullptr;
}

void CGLBatchDeviceManager::Copy(CGLElement* /*pTarget*/)
{
    ShowMessageBox("CGLBatchDeviceManager::Copy() not implemented!");
}

void CGLBatchDeviceManager::ShowContextMenu()
{
    TrackElementMenu(6, 435, this);
}

void CGLBatchDeviceManager::Draw(CQoremuView* pView) const
{
    // A hidden one shows only while the view shows hidden elements, also where the device it
    // sits on draws it.
    if (!m_bVisible && !IsShowingHiddenElements(pView))
        return;
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        DrawSolidBox(m_fWidth, m_fLength, m_fHeight, 1);
    }
    glPopMatrix();
}
