// Command files and job data files of a job manager, the directive lines of command files
// (job parameters and connection names), comment keeping, clearing a command list, batch
// files handed on by the batch operator, and opening the first command file.
#include "control/GLBatchOperator.h"
#include "control/jobs/GLJobManager.h"
#include "data/JobRecords.h"
#include "elements/ElementDocServices.h"
#include "instructions/CommandSignatures.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "platform/Cp932.h"
#include "platform/DesktopOpen.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "platform/Safeguards.h"

namespace
{
// A command or job data file larger than this is refused as a read error.
constexpr std::uintmax_t MAX_TEXT_FILE_BYTES = 64u * 1024u * 1024u;

enum class EReadResult
{
    ok,
    cannotOpen,
    readError,
};

EReadResult ReadWholeFile(const std::string& strPath, std::string& strText)
{
    if (qpath::ReadWholeFile(strPath, strText, nullptr, MAX_TEXT_FILE_BYTES))
    {
        // A byte-order mark that an editor put in front of the text is no part of its first
        // command or record: kept, it made the first keyword one that no command has.
        DropByteOrderMark(strText);
        return EReadResult::ok;
    }
    // A regular file that cannot be read whole (too large, failing part way) is a read error;
    // anything else (missing, a folder, a pipe, a device) cannot be opened, and is never waited on.
    std::error_code ec;
    return std::filesystem::is_regular_file(strPath, ec) ? EReadResult::readError
                                                         : EReadResult::cannotOpen;
}

// The lines of a text: "\n" ends a line and a "\r" before it goes with it; a last line without
// an end is a line too.
std::vector<std::string> SplitLines(const std::string& strText)
{
    std::vector<std::string> lines;
    std::size_t nStart = 0;
    while (nStart < strText.size())
    {
        std::size_t nEnd = strText.find('\n', nStart);
        const bool bLast = nEnd == std::string::npos;
        if (bLast)
            nEnd = strText.size();
        std::string strLine = strText.substr(nStart, nEnd - nStart);
        if (!bLast && !strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        lines.push_back(std::move(strLine));
        nStart = nEnd + 1;
    }
    return lines;
}

// Links are resolved too: a file reached under another name is the same file, so an include
// loop through a link is refused like any other.
std::string FullPath(const std::string& strName)
{
    std::error_code ec;
    std::filesystem::path path = std::filesystem::weakly_canonical(strName, ec);
    if (ec || path.empty())
    {
        path = std::filesystem::absolute(strName, ec);
        if (ec)
            return strName;
    }
    return path.string();
}

bool IsBlank(const std::string& str)
{
    return str.find_first_not_of(" \t") == std::string::npos;
}
} // namespace

// ---- Command files ----

bool CGLJobManager::ReadCommandFileInto(int n)
{
    if (n < 1 || n > 4)
        return false;
    const auto u = static_cast<std::size_t>(n - 1);
    CFileSet reading;
    return ReadCommandFile(m_strJobFileName[u], m_CommandList[u], m_CommandExtraLines[u], n,
                           reading);
}

bool CGLJobManager::ReadCommandFile(const std::string& strFile, std::vector<std::string>& commands,
                                    std::vector<std::string>& extra, int n, CFileSet& reading)
{
    const std::string strPath = FullPath(strFile);
    if (reading.count(strPath) != 0)
    {
        TraceText(LogTextError(qtext::Format(LoadResourceString(111).c_str(), strFile.c_str())), 1,
                  5);
        return false;
    }
    reading.insert(strPath);
    std::string strText;
    const EReadResult result =
        strFile.empty() ? EReadResult::cannotOpen : ReadWholeFile(strPath, strText);
    if (result == EReadResult::cannotOpen)
    {
        TraceText(LogTextNotSpecified(strFile), 1, 5);
        reading.erase(strPath);
        return false;
    }
    if (result == EReadResult::readError)
    {
        // The file that failed is the one opened: its full path.
        TraceText(qtext::Format("%s file read error occurred.", strPath.c_str()), 1, 7);
        reading.erase(strPath);
        return false;
    }
    m_nCommentLineMark = 0;
    std::string& strRaw = m_strCommandText[static_cast<std::size_t>(n >= 1 && n <= 4 ? n - 1 : 0)];
    bool bOk = true;
    for (std::string strLine : SplitLines(strText))
    {
        // The raw text of list n, not that of an included file's own list.
        strRaw += strLine + "\r\n";
        const int nInclude = ReadIncludeLine(strLine, commands, extra, n, reading);
        if (nInclude == 1)
            continue;
        if (nInclude == -1)
        {
            bOk = false;
            break;
        }
        std::string strComment;
        if (SplitLineComment(strLine, commands, extra, strComment))
            continue;
        if (IsBlank(strLine))
            continue;
        if (HandleDefineParameterProperty(strLine, extra, n) ||
            HandleDefineConnectionName(strLine, extra, n))
            continue;
        std::string strKeyword;
        std::vector<std::string> args;
        if (!SplitCommandAndArgs(strLine, ",", strKeyword, args))
        {
            bOk = false;
            break;
        }
        if (FindCommandSignature(strKeyword) == nullptr)
        {
            const std::string strMessage = LogTextCommandError(strLine);
            TraceText(strMessage, 1, 10);
            ShowMessageBox(strMessage);
            bOk = false;
            break;
        }
        CheckLineVariables(args);
        commands.push_back(strLine);
        if (!strComment.empty())
            RecordTrailingComment(strComment, commands, extra);
    }
    reading.erase(strPath);
    return bOk;
}

int CGLJobManager::ReadIncludeLine(const std::string& strLine, std::vector<std::string>& commands,
                                   std::vector<std::string>& extra, int n, CFileSet& reading)
{
    std::string strKeyword;
    std::vector<std::string> args;
    if (!SplitCommandAndArgs(strLine, ",", strKeyword, args) || strKeyword != "INCLUDE")
        return 0;
    // An include without a file name is reported like a file that cannot be opened.
    const std::string strFile = args.empty() ? std::string() : args[0];
    return ReadCommandFile(strFile, commands, extra, n, reading) ? 1 : -1;
}

// ---- Job data files ----

std::vector<std::string> CGLJobManager::SplitJobDataRecord(const std::string& strRecord)
{
    std::vector<std::string> fields;
    std::string strRest = strRecord;
    std::string strField = GetNextToken(strRest, ",");
    fields.push_back(strField);
    while (true)
    {
        strField = GetNextToken(strRest, ",");
        if (strField.empty())
            break;
        fields.push_back(strField);
    }
    for (std::string& s : fields)
        if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
            s = s.substr(1, s.size() - 2);
    return fields;
}

bool CGLJobManager::ReadJobDataFile(const std::string& strPath)
{
    std::string strText;
    const EReadResult result = ReadWholeFile(strPath, strText);
    if (result == EReadResult::cannotOpen)
    {
        TraceText(LogTextNotSpecified(strPath), 1, 5);
        return false;
    }
    delete m_pLabelHome;
    delete m_pLabelProduct;
    m_pLabelHome = m_pLabelProduct = nullptr;
    if (result == EReadResult::readError)
    {
        // The file is read whole before any record is made, so a read error queues nothing.
        TraceText(qtext::Format("%s file read error occurred.", strPath.c_str()), 1, 7);
        return false;
    }
    // Read as text: a CR LF line end is one character of the record.
    std::string strLines;
    strLines.reserve(strText.size());
    for (std::size_t i = 0; i < strText.size(); ++i)
        if (strText[i] != '\r' || i + 1 >= strText.size() || strText[i + 1] != '\n')
            strLines += strText[i];
    strText.swap(strLines);
    std::string strWorkText;
    CJobInfo* pPrevious = nullptr;
    std::size_t nAt = 0;
    while (nAt < strText.size())
    {
        // A record is at most 1023 characters with its line break; the rest of a longer line
        // is the next record.
        std::size_t nEnd = strText.find('\n', nAt);
        std::size_t nTake = nEnd == std::string::npos ? strText.size() - nAt : nEnd - nAt + 1;
        nTake = std::min<std::size_t>(nTake, 1023);
        std::string strRecord = strText.substr(nAt, nTake);
        nAt += nTake;
        if (!strRecord.empty() && strRecord.back() == '\n')
            strRecord.pop_back();
        // A stray carriage return left at the end (a CR CR LF end) is no value of the last field.
        if (!strRecord.empty() && strRecord.back() == '\r')
            strRecord.pop_back();
        const std::vector<std::string> fields = SplitJobDataRecord(strRecord);
        CJobInfo* pJob = MakeJobFromRecord(pPrevious, fields, strWorkText);
        if (pJob != nullptr && pJob != pPrevious)
        {
            QueueJob(JobPtr(pJob), false);
            pPrevious = pJob;
        }
    }
    // The label records belong to the reading: a record handler's last ones go with it.
    delete m_pLabelHome;
    delete m_pLabelProduct;
    m_pLabelHome = m_pLabelProduct = nullptr;
    return false;
}

CJobInfo* CGLJobManager::MakeJobFromRecord(CJobInfo* /*pPrevious*/,
                                           const std::vector<std::string>& /*fields*/,
                                           std::string& /*strWorkText*/)
{
    return nullptr; // the base manager makes no job from a record
}

// ---- Directives ----

bool CGLJobManager::HandleDefineParameterProperty(const std::string& strLine,
                                                  std::vector<std::string>& extra, int nOwner)
{
    std::string strKeyword;
    std::vector<std::string> values;
    if (!SplitCommandAndArgs(strLine, ",", strKeyword, values))
        return false;
    if (strKeyword == "DEFINE_PARAMETER_PROPERTY1")
        DefineParameter(values, strLine, nOwner);
    else if (strKeyword == "DEFINE_PARAMETER_PROPERTY2")
        DefineListParameter(values, strLine, nOwner);
    else
        return false;
    extra.push_back(strLine);
    return true;
}

bool CGLJobManager::HandleDefineConnectionName(const std::string& strLine,
                                               std::vector<std::string>& extra, int nOwner)
{
    std::string strKeyword;
    std::vector<std::string> values;
    if (!SplitCommandAndArgs(strLine, ",", strKeyword, values) ||
        strKeyword != "DEFINE_CONNECTION_NAME")
        return false;
    DefineConnectionName(values, strLine, nOwner);
    extra.push_back(strLine);
    return true;
}

namespace
{
void ShowLineMessage(unsigned nId, const std::string& strLine)
{
    ShowMessageBox(qtext::Format(LoadResourceString(nId).c_str(), strLine.c_str()));
}
} // namespace

void CGLJobManager::DefineParameter(const std::vector<std::string>& values,
                                    const std::string& strLine, int nOwner)
{
    if (values.size() < 3)
    {
        ShowLineMessage(12330, strLine);
        return;
    }
    const std::string& strName = values[0];
    for (const SListParameterRow& row : m_ListParameterRows)
        if (row.nInUse && row.strName == strName)
        {
            ShowLineMessage(12331, strLine);
            return;
        }
    for (SParameterRow& row : m_ParameterRows)
    {
        if (row.nInUse)
        {
            if (row.strName == strName)
            {
                ShowLineMessage(12331, strLine);
                return;
            }
            continue;
        }
        row.nInUse = 1;
        row.strName = strName;
        row.strText1 = values[1];
        row.strText2 = values[2];
        row.nOwner = nOwner;
        return;
    }
    ShowMessageBox(qtext::Format(LoadResourceString(12332).c_str(), LARGE_PARAMETER_ROWS));
}

void CGLJobManager::DefineListParameter(const std::vector<std::string>& values,
                                        const std::string& strLine, int nOwner)
{
    if (values.size() < 5)
    {
        ShowLineMessage(12330, strLine);
        return;
    }
    const std::string& strName = values[0];
    for (const SParameterRow& row : m_ParameterRows)
        if (row.nInUse && row.strName == strName)
        {
            ShowLineMessage(12331, strLine);
            return;
        }
    for (SListParameterRow& row : m_ListParameterRows)
    {
        if (row.nInUse)
        {
            if (row.strName == strName)
            {
                ShowLineMessage(12331, strLine);
                return;
            }
            continue;
        }
        row.nInUse = 1;
        row.strName = strName;
        row.strText1 = values[1];
        row.nOwner = nOwner;
        const int nInitial = std::atoi(values[2].c_str());
        row.nSelection = nInitial - 1;
        if (nInitial < 1 || nInitial > 6)
            ShowLineMessage(12333, strLine); // the row is kept as written
        // A free row's option list is empty (clearing a row empties it); assigning keeps
        // options a damaged record left on a free row out of the new row.
        row.options.assign(values.begin() + 3, values.end());
        return;
    }
    ShowMessageBox(qtext::Format(LoadResourceString(12334).c_str(), SMALL_PARAMETER_ROWS));
}

void CGLJobManager::DefineConnectionName(const std::vector<std::string>& values,
                                         const std::string& strLine, int nOwner)
{
    if (values.size() < 2)
    {
        ShowLineMessage(12330, strLine);
        return;
    }
    std::string strConnection;
    if (!MapTargetDeviceVariable(values[0], strConnection))
    {
        ShowMessageBox(
            qtext::Format(LoadResourceString(12335).c_str(), strLine.c_str(), values[0].c_str()));
        return;
    }
    if (m_ConnectionNameMap.count(strConnection) != 0)
    {
        ShowMessageBox(
            qtext::Format(LoadResourceString(12269).c_str(), m_strName.c_str(), values[0].c_str()));
        return;
    }
    SetAttribute(strConnection, values[1]);
    m_ConnectionNameMap[strConnection] = std::to_string(nOwner);
}

void CGLJobManager::ClearParameterRows(int nOwner)
{
    for (SParameterRow& row : m_ParameterRows)
        if (row.nOwner == nOwner || row.nOwner == 0)
        {
            row.strName.clear();
            row.strText1.clear();
            row.strText2.clear();
            row.nInUse = 0;
        }
}

void CGLJobManager::ClearListParameterRows(int nOwner)
{
    for (SListParameterRow& row : m_ListParameterRows)
        if (row.nOwner == nOwner || row.nOwner == 0)
        {
            row.nSelection = 0;
            row.options.clear();
            row.strName.clear();
            row.strText1.clear();
            row.nInUse = 0;
        }
}

void CGLJobManager::AppendParameterSetLines()
{
    for (const SParameterRow& row : m_ParameterRows)
    {
        if (!row.nInUse)
            continue;
        std::string strValue = row.strText2;
        if (strValue.size() >= 2 && strValue[0] == '@' && strValue[1] == '@')
            if (const auto it = m_SystemVariables.find(strValue); it != m_SystemVariables.end())
                strValue = it->second;
        // Name and value are bound as arguments of their own: a value with commas or quotes
        // stays one value. They pass the line builder's check: an unknown @@ name gives no line.
        std::vector<std::string> args = {row.strName, strValue};
        if (auto pLine = MakeLineFromArgs("SET_VALUE", args, true))
            m_PendingLines.push_back(std::move(pLine));
    }
}

void CGLJobManager::AppendListParameterSetLines()
{
    for (const SListParameterRow& row : m_ListParameterRows)
    {
        if (!row.nInUse)
            continue;
        std::vector<std::string> args = {row.strName,
                                         GetListParameterValue(row.options, row.nSelection)};
        if (auto pLine = MakeLineFromArgs("SET_VALUE", args, true))
            m_PendingLines.push_back(std::move(pLine));
    }
}

std::string CGLJobManager::GetListParameterValue(const std::vector<std::string>& options,
                                                 int nIndex)
{
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= options.size())
        return {};
    return options[static_cast<std::size_t>(nIndex)];
}

bool CGLJobManager::ClearCommandList(int n)
{
    if (ShowMessageBox(qtext::Format(LoadResourceString(12340).c_str(), n), MB_OKCANCEL) ==
        IDCANCEL)
        return false;
    if (n < 1 || n > 4)
        return false;
    ClearParameterRows(n);
    ClearListParameterRows(n);
    RemoveListConnectionNames(n);
    const auto u = static_cast<std::size_t>(n - 1);
    m_CommandList[u].clear();
    m_CommandExtraLines[u].clear();
    m_strCommandText[u].clear();
    m_strJobFileName[u] = "Job" + std::to_string(n) + ".dat";
    return true;
}

// ---- Comments ----

bool StripLineComment(std::string& strLine)
{
    const std::size_t nFirst = strLine.find_first_not_of(" \t");
    strLine.erase(0, nFirst == std::string::npos ? strLine.size() : nFirst);
    if (strLine.compare(0, 2, "//") == 0)
        return true;
    const std::size_t nAt = strLine.find("//");
    if (nAt != std::string::npos)
        strLine.erase(nAt);
    return false;
}

bool CGLJobManager::SplitLineComment(std::string& strLine, std::vector<std::string>& commands,
                                     std::vector<std::string>& extra, std::string& strComment)
{
    const std::size_t nFirst = strLine.find_first_not_of(" \t");
    strLine.erase(0, nFirst == std::string::npos ? strLine.size() : nFirst);
    strComment.clear();
    if (strLine.compare(0, 2, "//") == 0)
    {
        const int nLines = static_cast<int>(commands.size());
        if (m_nCommentLineMark < nLines)
        {
            m_nCommentLineMark = nLines;
            extra.push_back(std::to_string(nLines));
        }
        extra.push_back(strLine);
        return true;
    }
    const std::size_t nAt = strLine.find("//");
    if (nAt != std::string::npos)
    {
        strComment = strLine.substr(nAt);
        strLine.erase(nAt); // the blanks before the comment stay with the command
    }
    return false;
}

void CGLJobManager::RecordTrailingComment(const std::string& strComment,
                                          const std::vector<std::string>& commands,
                                          std::vector<std::string>& extra)
{
    m_nCommentLineMark = static_cast<int>(commands.size());
    extra.push_back("AFTER" + std::to_string(m_nCommentLineMark) + strComment);
    extra.push_back(std::to_string(m_nCommentLineMark));
}

// ---- Batch files and the job-request filter ----

int CGLJobManager::ReleaseBatchFile(const std::string& strPath)
{
    if (strPath != m_strCurrentBatchFile)
        return 1;
    m_strCurrentBatchFile.clear();
    m_strCurrentBatchID.clear();
    if (!m_BatchFileQueue.empty())
    {
        const std::string strNext = m_BatchFileQueue.front();
        m_BatchFileQueue.erase(m_BatchFileQueue.begin());
        std::string strFolder, strName, strBatch, strArea, strPicking, strTerminal;
        SplitFolderAndFileName(strNext, strFolder, strName);
        SplitELocationCode(strName, strBatch, strArea, strPicking, strTerminal);
        StartBatch(strBatch, strNext, strPicking, strTerminal);
    }
    return 0;
}

void CGLJobManager::AddJobRequestFilter(int nMode, const std::string& strValue)
{
    if (std::find(m_JobRequestFilterList.begin(), m_JobRequestFilterList.end(), strValue) !=
        m_JobRequestFilterList.end())
        return;
    m_nJobRequestFilterMode = nMode;
    m_JobRequestFilterList.push_back(strValue);
}

// ---- Opening the first command file ----

void CGLJobManager::OpenFile()
{
    // The name comes from the model: it is opened only as an existing regular file that is
    // not executable, by the desktop's opener without a shell.
    const std::string& strName = m_strJobFileName[0];
    struct stat info = {};
    if (strName.empty() || ::stat(strName.c_str(), &info) != 0)
    {
        // A name whose folder is missing is a wrong path; one in an existing folder (or with
        // no folder) names a missing file.
        struct stat folder = {};
        const std::string strFolder = qpath::SplitPath(strName).m_strDir;
        TraceText(strName.empty() || strFolder.empty() || ::stat(strFolder.c_str(), &folder) == 0
                      ? "The specified file was not found."
                      : "The specified path was not found.",
                  1, 15);
        return;
    }
    if (!S_ISREG(info.st_mode) || (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0)
    {
        TraceText("The .exe file is invalid", 1, 15);
        return;
    }
    const int nError = OpenWithDesktop(strName);
    if (nError == ENOMEM)
        TraceText("Out of memory!", 1, 15);
    else if (nError != 0) // an opener that cannot be started is traced, not taken as opened
        TraceText("The specified path was not found.", 1, 15);
}
