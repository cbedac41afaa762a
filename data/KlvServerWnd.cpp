#include "data/KlvServerWnd.h"

#include "data/KlvMessageSender.h"
#include "document/QoremuDoc.h"
#include "platform/HttpPost.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
const char kErrorCaption[] = "Error";

bool ReadPort(const std::string& str, int& nPort)
{
    if (str.empty() || str.size() > 5 || str.find_first_not_of("0123456789") != std::string::npos)
        return false;
    nPort = std::atoi(str.c_str());
    return nPort <= 65535;
}

bool IsIPv4(const std::string& str)
{
    in_addr addr{};
    return inet_pton(AF_INET, str.c_str(), &addr) == 1;
}

bool SetNonBlocking(int nSocket)
{
    const int nFlags = fcntl(nSocket, F_GETFL, 0);
    return nFlags >= 0 && fcntl(nSocket, F_SETFL, nFlags | O_NONBLOCK) == 0;
}

bool IsReadable(int nSocket)
{
    pollfd fd{nSocket, POLLIN, 0};
    return poll(&fd, 1, 0) > 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}
} // namespace

bool SKlvServerSettings::Read(const std::string& strPath, std::string& strError)
{
    *this = SKlvServerSettings();
    std::ifstream file(strPath, std::ios::binary);
    if (!file)
        return true;
    SKlvServerSettings read;
    std::string strLine;
    int nLine = 0;
    while (std::getline(file, strLine))
    {
        ++nLine;
        qtext::Trim(strLine);
        if (strLine.empty() || strLine[0] == '#')
            continue;
        const std::size_t nAt = strLine.find('=');
        const std::string strKey = qtext::Trimmed(strLine.substr(0, nAt));
        const std::string strValue =
            nAt == std::string::npos ? std::string() : qtext::Trimmed(strLine.substr(nAt + 1));
        // A line without '=' has an empty value, which no key accepts.
        bool bOk = false;
        if (strKey == "address")
        {
            bOk = IsIPv4(strValue);
            read.m_strAddress = strValue;
        }
        else if (strKey == "port")
            bOk = ReadPort(strValue, read.m_nPort);
        else if (strKey == "allow")
        {
            bOk = IsIPv4(strValue);
            read.m_aAllowed.push_back(strValue);
        }
        else if (strKey == "host")
        {
            std::string strName;
            int nHostPort = 0;
            bOk = SplitHttpHost(strValue, CKlvMessageSender::DEFAULT_PORT, strName, nHostPort);
            read.m_strHost = strValue;
        }
        if (!bOk)
        {
            strError = strPath + ": line " + std::to_string(nLine) +
                       " cannot be read: " + strLine.substr(0, 80);
            return false;
        }
    }
    *this = std::move(read);
    return true;
}

bool SKlvServerSettings::IsAllowed(const std::string& strPeer) const
{
    if (m_aAllowed.empty())
        return strPeer == "127.0.0.1";
    for (const std::string& str : m_aAllowed)
        if (str == strPeer)
            return true;
    return false;
}

CKlvServerWnd::~CKlvServerWnd()
{
    Stop();
}

std::string CKlvServerWnd::DefaultSettingsPath()
{
    return qpath::GetProgramFolder() + "/klvserver.cfg";
}

bool CKlvServerWnd::Start(CKlvServerHost* pFrame, int nPort)
{
    // A second start closes what the first one opened.
    CloseSocket(m_nClientSocket);
    CloseSocket(m_nListenSocket);
    m_pFrame = pFrame;
    m_nPort = nPort;
    m_nLastError = 0;
    m_bRunning = true;

    std::string strError;
    const std::string strPath =
        m_strSettingsPath.empty() ? DefaultSettingsPath() : m_strSettingsPath;
    const bool bRead = m_Settings.Read(strPath, strError);
    // The messages go to the host of these settings from now on, even when the server stops.
    m_strMessageHost = m_Settings.m_strHost;
    m_bPostFailureShown = false;
    if (!bRead)
    {
        Log(strError);
        ShowMessageBox("Start Up Error\n" + strError, MB_OK | MB_ICONERROR, kErrorCaption);
        return false;
    }
    if (m_Settings.m_nPort >= 0)
        m_nPort = m_Settings.m_nPort;

    m_nListenSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_nListenSocket < 0 || !SetNonBlocking(m_nListenSocket))
    {
        CloseSocket(m_nListenSocket);
        ShowMessageBox("Start Up Error", MB_OK | MB_ICONERROR, kErrorCaption);
        return false;
    }
    const int nOn = 1;
    setsockopt(m_nListenSocket, SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof nOn);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(m_nPort));
    inet_pton(AF_INET, m_Settings.m_strAddress.c_str(), &addr.sin_addr);
    if (bind(m_nListenSocket, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
    {
        m_nLastError = errno;
        CloseSocket(m_nListenSocket);
        ShowMessageBox("Bind Error", MB_OK | MB_ICONERROR, kErrorCaption);
        return false;
    }
    if (listen(m_nListenSocket, 5) != 0)
    {
        m_nLastError = errno;
        CloseSocket(m_nListenSocket);
        ShowMessageBox("Listen Error", MB_OK | MB_ICONERROR, kErrorCaption);
        return false;
    }
    return true;
}

bool CKlvServerWnd::Stop()
{
    CloseSocket(m_nClientSocket);
    CloseSocket(m_nListenSocket);
    m_bRunning = false;
    return true;
}

int CKlvServerWnd::GetListeningPort() const
{
    if (m_nListenSocket < 0)
        return -1;
    sockaddr_in addr{};
    socklen_t nLength = sizeof addr;
    if (getsockname(m_nListenSocket, reinterpret_cast<sockaddr*>(&addr), &nLength) != 0)
        return -1;
    return ntohs(addr.sin_port);
}

void CKlvServerWnd::CloseSocket(int& nSocket)
{
    if (nSocket < 0)
        return;
    shutdown(nSocket, SHUT_RDWR);
    close(nSocket);
    nSocket = -1;
}

void CKlvServerWnd::Log(const std::string& strLine)
{
    if (m_aLog.size() >= 100)
        m_aLog.erase(m_aLog.begin());
    m_aLog.push_back(strLine);
    std::fprintf(stderr, "command server: %s\n", strLine.c_str());
}

void CKlvServerWnd::Poll()
{
    if (m_nListenSocket < 0)
        return;
    if (IsReadable(m_nListenSocket))
        Accept();
    if (m_nClientSocket >= 0 && IsReadable(m_nClientSocket))
        ReceiveCommand(m_nClientSocket);
}

void CKlvServerWnd::Accept()
{
    sockaddr_in peer{};
    socklen_t nLength = sizeof peer;
    const int nSocket = accept4(m_nListenSocket, reinterpret_cast<sockaddr*>(&peer), &nLength,
                                SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (nSocket < 0)
    {
        // Nothing waiting (the peer gave up) is no failure.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED || errno == EINTR)
            return;
        m_nLastError = errno;
        char szText[64];
        std::snprintf(szText, sizeof szText, "socket recv ERROR %d", m_nLastError);
        ShowMessageBox(szText, MB_OK | MB_ICONERROR, "ERROR");
        return;
    }
    char szPeer[INET_ADDRSTRLEN] = {};
    const bool bIPv4 = nLength >= sizeof(sockaddr_in) && peer.sin_family == AF_INET &&
                       inet_ntop(AF_INET, &peer.sin_addr, szPeer, sizeof szPeer) != nullptr;
    if (!bIPv4 || !m_Settings.IsAllowed(szPeer))
    {
        Log(std::string("refused a connection from ") + (bIPv4 ? szPeer : "an unknown address"));
        int nRefused = nSocket;
        CloseSocket(nRefused);
        return;
    }
    // Only the last client is served: the one before is closed rather than left open.
    if (m_nClientSocket >= 0)
    {
        Log("a new connection replaces the previous one");
        CloseSocket(m_nClientSocket);
    }
    m_nClientSocket = nSocket;
}

void CKlvServerWnd::ReceiveCommand(int nSocket)
{
    char buffer[MAX_TEXT + 1] = {};
    const ssize_t nRead = recv(nSocket, buffer, sizeof buffer, 0);
    if (nRead < 0)
    {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return;
        m_nLastError = errno;
        if (nSocket == m_nClientSocket)
            CloseSocket(m_nClientSocket);
        char szText[64];
        std::snprintf(szText, sizeof szText, "socket recv ERROR %d", m_nLastError);
        ShowMessageBox(szText, MB_OK | MB_ICONERROR, "ERROR");
        return;
    }
    if (nRead == 0)
    {
        // The peer closed: a polled socket would report this end over and over.
        if (nSocket == m_nClientSocket)
            CloseSocket(m_nClientSocket);
        return;
    }
    std::size_t nText = 0;
    while (nText < static_cast<std::size_t>(nRead) && nText < MAX_TEXT && buffer[nText] != '\0')
        ++nText;
    const std::string strText(buffer, nText);
    std::string strReply;
    if (strText == "NEW")
        strReply = "New document";
    else
    {
        if (!m_bRunning)
        {
            ShowMessageBox("ERROR", MB_OK | MB_ICONERROR, std::string());
            return;
        }
        RunOnActiveDocument(strText, strReply);
    }
    std::string strOut = "Vemto :" + strReply;
    if (strOut.size() > MAX_TEXT)
        strOut.resize(MAX_TEXT);
    // A failed send is not retried; the peer sees no reply.
    send(nSocket, strOut.data(), strOut.size(), MSG_NOSIGNAL);
}

void CKlvServerHost::RunRemoteCommand(const std::string& strText, std::string& strReply)
{
    if (CQoremuDoc* pDoc = GetActiveDocument())
        pDoc->ExecuteRemoteCommand(strText, strReply);
}

void CKlvServerWnd::RunOnActiveDocument(const std::string& strText, std::string& strReply)
{
    strReply.clear();
    if (m_pFrame != nullptr)
        m_pFrame->RunRemoteCommand(strText, strReply);
}

void CKlvServerWnd::PostMessage(const std::string& strUser, const std::string& strSimCode,
                                const std::string& strModelCode, const char* pszCode,
                                const char* pszMsg)
{
    std::string strError;
    if (CKlvMessageSender(m_strMessageHost)
            .Post(strUser, strSimCode, strModelCode, pszCode, pszMsg, strError))
        return;
    // The post runs inside the simulation step, once per percent: a host that is down would
    // otherwise stop the run with a box at every step.
    Log(strError);
    if (m_bPostFailureShown)
        return;
    m_bPostFailureShown = true;
    ShowMessageBox(strError, MB_OK | MB_ICONERROR, kErrorCaption);
}

void CKlvServerWnd::SendProgressMessage(const std::string& strUser, const std::string& strSimCode,
                                        const std::string& strModelCode, int nKind)
{
    static const char* const s_apszKinds[] = {"arrival", "shipment", "inventory"};
    PostMessage(strUser, strSimCode, strModelCode, "MSG01",
                nKind >= 0 && nKind <= 2 ? s_apszKinds[nKind] : "");
}

void CKlvServerWnd::SendEndMessage(const std::string& strUser, const std::string& strSimCode,
                                   const std::string& strModelCode)
{
    PostMessage(strUser, strSimCode, strModelCode, "MSG02", "0000");
    m_bPostFailureShown = false; // the next run shows its first failure again
    if (!m_bRunning || m_pFrame == nullptr)
        return;
    if (CQoremuDoc* pDoc = m_pFrame->GetActiveDocument())
        pDoc->StopSimulation(1, 0);
}
