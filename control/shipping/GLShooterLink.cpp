// The shooter's home numbers and its host link: host telegrams (assignment file, batch start and
// end with the result file, the upload script and the reply) and socket telegrams.
#include "control/shipping/GLShooter.h"
#include "control/shipping/HomeNo.h"
#include "devices/storage/VirtualZaikoInfo.h"
#include "elements/ElementDocServices.h"
#include "elements/NamedConnections.h"
#include "platform/Cp932.h"
#include "platform/DesktopOpen.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Safeguards.h"

namespace
{
const char* const SOCKET_LINK = "SocketDeviceConnect";
constexpr std::size_t HOME_RECORDS = 20;
constexpr std::size_t MAX_LINE = 1023;
// An assignment holds one short line per home, HOME_RECORDS at most; a larger file is not one.
constexpr std::uint64_t MAX_ASSIGNMENT_FILE_BYTES = std::uint64_t{1} << 20;

bool CutFixed(const std::string& strData, std::initializer_list<std::size_t> widths,
              std::vector<std::string>& fields)
{
    std::string strBytes;
    if (!Utf8ToCp932(strData, strBytes))
        return false;
    // The fields are cut in the telegram's own bytes: the count, the widths, the total.
    std::vector<unsigned> layout{static_cast<unsigned>(widths.size())};
    unsigned nTotal = 0;
    for (std::size_t n : widths)
    {
        layout.push_back(static_cast<unsigned>(n));
        nTotal += static_cast<unsigned>(n);
    }
    layout.push_back(nTotal);
    std::vector<std::string> raw;
    if (!SplitFixedWidth(strBytes, layout, raw))
        return false;
    fields.clear();
    for (std::size_t i = 1; i + 1 < raw.size(); ++i)
        fields.push_back(Cp932ToUtf8(raw[i]));
    return true;
}

int Cp932Length(const std::string& strText)
{
    std::string strBytes;
    return Utf8ToCp932(strText, strBytes) ? static_cast<int>(strBytes.size())
                                          : static_cast<int>(strText.size());
}

// A file name that stays inside its folder: no separators, no "..", no control characters.
bool IsPlainFileName(const std::string& strName)
{
    if (strName.empty())
        return false;
    for (unsigned char c : strName)
        if (c < 0x20 || c == '/' || c == '\\' || c == ':')
            return false;
    return strName.find("..") == std::string::npos;
}

std::string FolderOr(const std::string& strFolder)
{
    return strFolder.empty() ? qpath::GetProgramFolder() : qpath::ToNativePath(strFolder);
}

// Writes a whole file readable and writable by its owner only (created, or emptied and its
// permissions narrowed). False when it cannot be written.
bool WritePrivateFile(const std::string& strPath, const std::string& strBytes)
{
    const int fd = ::open(strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    bool bOk = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    std::size_t nDone = 0;
    while (bOk && nDone < strBytes.size())
    {
        const ssize_t n = ::write(fd, strBytes.data() + nDone, strBytes.size() - nDone);
        if (n < 0 && errno == EINTR)
            continue;
        bOk = n > 0;
        if (bOk)
            nDone += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 && bOk;
}

std::string ToFileBytes(const std::string& strText)
{
    std::string strBytes;
    return Utf8ToCp932(strText, strBytes) ? strBytes : strText;
}
} // namespace

// ---- Home numbers ----

CHomeNoInfo* CGLShooter::FindHome(const std::string& strHomeNo, std::size_t nFrom, std::size_t* pAt)
{
    for (std::size_t i = nFrom; i < m_listHomeNo.size(); ++i)
    {
        if (m_listHomeNo[i] != nullptr && m_listHomeNo[i]->m_strHomeNo == strHomeNo)
        {
            if (pAt != nullptr)
                *pAt = i;
            return m_listHomeNo[i];
        }
    }
    return nullptr;
}

std::string CGLShooter::GetActiveHomeNoOfCode(const std::string& strCode)
{
    if (!m_bBatchActive)
        return "99";
    for (const CHomeNoInfo* pHome : m_listHomeNo)
        if (pHome != nullptr && pHome->HoldsCode(strCode))
            return pHome->m_bActive ? pHome->m_strHomeNo : std::string();
    return "99";
}

std::string CGLShooter::GetHomeNoOfCode(const std::string& strCode)
{
    if (!m_bBatchActive)
        return "99";
    for (const CHomeNoInfo* pHome : m_listHomeNo)
        if (pHome != nullptr && pHome->HoldsCode(strCode))
            return pHome->m_strHomeNo;
    return "99";
}

std::string CGLShooter::GetStoredHomeNoOfCode(const std::string& strCode)
{
    if (strCode.empty())
        return "00";
    for (const CHomeNoInfo* pHome : m_listHomeNo2)
        if (pHome != nullptr && pHome->HoldsCode(strCode))
            return pHome->m_strHomeNo;
    return "00";
}

// ---- Sending ----

int CGLShooter::SendSocketMessage(const std::vector<std::string>& texts, int nLength, int nValue,
                                  const std::string& strData)
{
    CConnectionPos pos;
    CGLElement* pCarrier = FindFirstConnection(this, SOCKET_LINK, pos);
    return pCarrier != nullptr ? pCarrier->SendSocketMessage(texts, nLength, nValue, strData) : 0;
}

int CGLShooter::SendSocketMessage2(const std::vector<std::string>& texts, int nValue,
                                   const std::string& strData)
{
    CConnectionPos pos;
    CGLElement* pCarrier = FindFirstConnection(this, SOCKET_LINK, pos);
    return pCarrier != nullptr ? pCarrier->SendSocketMessage2(texts, nValue, strData) : 0;
}

// ---- Host telegrams ----

int CGLShooter::HandleHostTelegram(const std::vector<std::string>& texts, int /*nLength*/,
                                   int /*nValue*/, const std::string& strData)
{
    ReapBatchFiles();
    if (texts.size() < 8)
    {
        Trace(qtext::Format("host telegram with %d of its 8 text fields refused",
                            static_cast<int>(texts.size())),
              7);
        return 0;
    }
    const SShooterLinkSettings settings = LoadSettings();
    if (texts[0] != settings.m_strOwnID || texts[1] != settings.m_strHostID)
    {
        Trace(qtext::Format("host telegram %s from %s to %s refused: not the configured link",
                            texts[7].c_str(), texts[1].c_str(), texts[0].c_str()),
              7);
        return 0;
    }
    m_strTelegramField3 = texts[2];
    m_strTelegramField4 = texts[3];
    const std::string& strType = texts[7];
    std::vector<std::string> fields;
    if (strType == "DCASSORT")
    {
        ResetForRun();
        if (!CutFixed(strData, {3, 30}, fields))
        {
            // Bad host data is traced so that a refused telegram says why.
            Trace("DCASSORT data is not 33 characters: " + strData, 7);
            return 0;
        }
        m_strStationNo = fields[0];
        if (!ReceiveAssignment(qtext::Trimmed(fields[1])))
            return 0;
        const std::string strReply = qtext::Format("%-3s", m_strStationNo.c_str());
        SendSocketMessage(
            {texts[1], texts[0], texts[2], texts[3], "REPLY   ", "A", "  ", "DCASSORT"},
            Cp932Length(strReply), 1, strReply);
        return 1;
    }
    if (strType == "DCALLGO ")
    {
        if (!CutFixed(strData, {3}, fields) || fields[0] != m_strStationNo)
            return 0;
        if (m_pDocument != nullptr)
            m_timeBatchStart = m_pDocument->GetSimulationTime();
        m_bBatchActive = 1;
        for (CHomeNoInfo* pHome : m_listHomeNo)
            if (pHome != nullptr)
                pHome->m_bActive = 1;
        return 1;
    }
    if (strType == "DCALLEND")
    {
        if (!CutFixed(strData, {3}, fields) || fields[0] != m_strStationNo || !m_bBatchActive)
            return 0;
        m_bBatchActive = 0;
        ReportBatchEnd();
        return 1;
    }
    return 0;
}

int CGLShooter::ReceiveAssignment(const std::string& strName)
{
    const SShooterLinkSettings settings = LoadSettings();
    // Only a plain name inside the assignment folder is opened: the telegram never picks a path.
    // Only a regular file within the limit is read; a pipe or a device is refused unopened, and
    // the trace says which file and why, as the message does not.
    std::string strReason;
    std::FILE* pFile =
        IsPlainFileName(strName)
            ? qpath::OpenRegularFile(FolderOr(settings.m_strAssignmentFolder) + "/" + strName,
                                     MAX_ASSIGNMENT_FILE_BYTES, &strReason)
            : nullptr;
    if (pFile == nullptr)
    {
        if (!strReason.empty())
            Trace(strReason, 7);
        ShowMessageBox(505);
        ResetForRun();
        return 0;
    }
    char szLine[MAX_LINE + 1];
    int nLine = 0;
    std::vector<std::string> fields;
    while (std::fgets(szLine, sizeof szLine, pFile) != nullptr)
    {
        std::string strLine(szLine);
        ++nLine;
        // Text mode: a CR LF pair is one newline; a CR alone stays a character of the line.
        if (!strLine.empty() && strLine.back() == '\n')
        {
            strLine.pop_back();
            if (!strLine.empty() && strLine.back() == '\r')
                strLine.pop_back();
        }
        if (strLine.empty())
            continue;
        if (!CutFixed(Cp932ToUtf8(strLine), {3, 2, 4, 12}, fields))
        {
            Trace(qtext::Format("%s line %d is not an assignment line of 21 characters",
                                strName.c_str(), nLine),
                  7);
            continue;
        }
        const int nHome = std::atoi(fields[1].c_str());
        if (nHome < 1 || nHome > 20)
            continue;
        if (CHomeNoInfo* pHome = FindHome(fields[1], 0, nullptr))
        {
            pHome->m_bActive = 0;
            pHome->TakeCode(fields[2]);
        }
    }
    // A read error ends the file as its end would: what was read stays assigned and is answered.
    if (std::ferror(pFile))
        Trace(qtext::Format("%s file read error occurred.", strName.c_str()), 7);
    std::fclose(pFile);
    return 1;
}

std::string CGLShooter::WriteResultFile()
{
    const std::string strName =
        qtext::Format("%s%s%03d", "DCALLEND", "CSB111100", std::atoi(m_strStationNo.c_str()));
    std::string strText;
    for (const auto& [strKey, pObject] : m_mapResults)
    {
        if (const auto* pRecord = dynamic_cast<const CStringArray*>(pObject))
            for (const std::string& strField : pRecord->m_aTexts)
                strText += strField;
        strText += '\n';
    }
    const std::string strPath = FolderOr(LoadSettings().m_strScriptFolder) + "/" + strName;
    if (!WritePrivateFile(strPath, ToFileBytes(strText)))
        Trace(strName + " could not be written", 7);
    return strName;
}

void CGLShooter::ReportBatchEnd()
{
    const SShooterLinkSettings settings = LoadSettings();
    const std::string strResult = WriteResultFile();
    const std::string strFolder = FolderOr(settings.m_strScriptFolder);
    // Without a fresh script the batch file would upload with whatever script is left, so it
    // runs only after this batch's script has been written.
    bool bScript = false;
    if (settings.m_strHostAddress.empty())
        Trace("no host address configured for the upload script", 7);
    else if (settings.m_strFtpUser.empty() || settings.m_strFtpPassword.empty())
        Trace("no upload account configured for the upload script", 7);
    else if (!m_strHostAddress.empty() && m_strHostAddress != settings.m_strHostAddress)
        Trace("the model's host address " + m_strHostAddress +
                  " is not the configured host: no upload script",
              7);
    else
    {
        const std::string strScript = "open " + settings.m_strHostAddress + "\nuser " +
                                      settings.m_strFtpUser + "\n" + settings.m_strFtpPassword +
                                      "\nprompt\nput " + strResult + "\nclose\nbye\n";
        if (!WritePrivateFile(strFolder + "/FTPShooter.ini", ToFileBytes(strScript)))
        {
            ShowMessageBox(519);
            return;
        }
        bScript = true;
    }
    // The model names the batch file; only a plain name beside the script runs, started
    // directly with no parameters (no shell reads the name), and nothing waits for it. It runs
    // in that folder, where the result file lies: the script's "put" names the file alone.
    if (!bScript)
        Trace("no upload script: " + m_strBatchFile + " is not run", 7);
    else if (!IsPlainFileName(m_strBatchFile))
        Trace("batch file " + m_strBatchFile + " refused: not a plain file name", 7);
    else
    {
        int nError = 0;
        const int nPid = StartProgram({"./" + m_strBatchFile}, &nError, strFolder);
        if (nPid < 0)
            Trace(
                qtext::Format("%s could not be started (error %d)", m_strBatchFile.c_str(), nError),
                7);
        else
            m_aStartedBatchFiles.push_back(nPid);
    }
    const std::string strReply = qtext::Format("%-3s%-30s", m_strStationNo.substr(0, 3).c_str(),
                                               strResult.substr(0, 30).c_str());
    SendSocketMessage({settings.m_strHostID, settings.m_strOwnID, m_strTelegramField3, "CSB111100",
                       "REPLY   ", " ", "  ", "DCALLEND"},
                      Cp932Length(strReply), 1, strReply);
}

void CGLShooter::ReapBatchFiles()
{
    for (std::size_t i = 0; i < m_aStartedBatchFiles.size();)
    {
        int nStatus = 0;
        if (PollProgram(m_aStartedBatchFiles[i], nStatus))
        {
            Trace(qtext::Format("the batch file ended with status %d", nStatus), 7);
            m_aStartedBatchFiles.erase(m_aStartedBatchFiles.begin() +
                                       static_cast<std::ptrdiff_t>(i));
        }
        else
            ++i;
    }
}

// ---- Socket telegrams ----

int CGLShooter::HandleHostTelegram2(const std::vector<std::string>& texts, int /*nValue*/,
                                    const std::string& strData)
{
    if (texts.size() < 5)
    {
        Trace(qtext::Format("socket telegram with %d of its 5 text fields refused",
                            static_cast<int>(texts.size())),
              7);
        return 0;
    }
    m_strTelegramField3 = texts[2];
    m_strTelegramField4 = texts[3];
    const std::string& strType = texts[4];
    std::string strBytes;
    const bool bPeerBytes = Utf8ToCp932(strData, strBytes);
    if (!bPeerBytes)
        strBytes = strData;
    // Positions count the peer's bytes; each field cut from them is kept as text, so a station
    // or home number compares and saves like the ones the host telegrams give.
    auto text = [&](const std::string& strPart)
    { return bPeerBytes ? Cp932ToUtf8(strPart) : strPart; };
    auto field = [&](std::size_t nAt, std::size_t n) { return text(strBytes.substr(nAt, n)); };
    auto badLength = [&](std::size_t nWant)
    {
        if (strBytes.size() == nWant)
            return false;
        Trace(qtext::Format("%s data of %d characters refused (%d expected)", strType.c_str(),
                            static_cast<int>(strBytes.size()), static_cast<int>(nWant)),
              7);
        return true;
    };
    if (strType == "SYTWARI1")
    {
        if (badLength(HOME_RECORDS * 62))
            return 0;
        std::size_t nPos = 0;
        for (std::size_t r = 0; r < HOME_RECORDS && nPos < m_listHomeNo.size(); ++r)
        {
            const std::string strRecord = strBytes.substr(r * 62, 62);
            std::size_t nAt = 0;
            CHomeNoInfo* pHome = FindHome(text(strRecord.substr(0, 2)), nPos, &nAt);
            if (pHome == nullptr)
                break;
            for (std::size_t i = 0; i < pHome->m_listCodes.size() && i < 15; ++i)
                if (pHome->m_listCodes[i] != nullptr)
                    pHome->m_listCodes[i]->m_strCode = text(strRecord.substr(2 + 4 * i, 4));
            nPos = nAt + 1;
        }
        return 1;
    }
    if (strType == "BATKAISI")
    {
        if (badLength(44))
            return 0;
        m_strStationNo = field(2, 2);
        if (m_pDocument != nullptr)
            m_timeBatchStart = m_pDocument->GetSimulationTime();
        m_bBatchActive = 1;
        std::size_t nPos = 0;
        for (std::size_t i = 0; i < 20; ++i)
        {
            const std::string strHome = field(4 + 2 * i, 2);
            if (strHome == "00")
                continue;
            std::size_t nAt = 0;
            // Each search goes on after the last home found; one that finds nothing leaves the
            // position there, so a home listed out of order does not stop the later ones.
            if (CHomeNoInfo* pHome = FindHome(strHome, nPos, &nAt))
            {
                pHome->m_bActive = 1;
                nPos = nAt + 1;
            }
        }
        return 1;
    }
    if (strType == "SYTKANRY")
    {
        if (badLength(6) || field(2, 2) != m_strStationNo)
            return 0;
        if (CHomeNoInfo* pHome = FindHome(field(4, 2), 0, nullptr))
            pHome->m_bActive = 0;
        return 1;
    }
    if (strType == "BATOWARI")
    {
        if (badLength(4) || field(2, 2) != m_strStationNo)
            return 0;
        m_bBatchActive = 0;
        return 1;
    }
    return 0;
}
