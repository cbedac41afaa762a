#include "data/KlvServerWnd.h"

#include "data/KlvMessageSender.h"
#include "document/QoremuDoc.h"
#include "platform/Clock.h"
#include "platform/HttpPost.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/ScopedFlag.h"
#include "platform/Text.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <string_view>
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

bool ReadKlvCount(const std::string& str, int nMin, int nMax, int& n)
{
    if (str.empty() || str.size() > 6 || str.find_first_not_of("0123456789") != std::string::npos)
        return false;
    n = std::atoi(str.c_str());
    return n >= nMin && n <= nMax;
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

bool IsKlvWouldBlock(int nError)
{
    return nError == EAGAIN || nError == EWOULDBLOCK || nError == EINTR;
}

// What one client may hold and do: bounded, so that no peer can grow the memory or the tick.
constexpr std::size_t kKlvReadChunk = 4096;         // bytes read per receive
constexpr std::size_t kKlvReplyBacklog = 64 * 1024; // answers not taken yet before reading stops
constexpr int kKlvCommandsPerClient = 32;           // commands of one client per tick
constexpr std::size_t kKlvCommandsPerTick = 1024;   // commands of all clients per tick
constexpr int kKlvAcceptsPerTick = 64;
// A client quiet for less than this is taken to be in a conversation: at the limit it keeps its
// place and the newcomer is refused (a burst of connections does not close those just served).
constexpr double kKlvQuietToYield = 1.0; // s
const char kKlvReplyPrefix[] = "Vemto :";
const char kKlvRefused[] = "Parse Error";
} // namespace

// One connected client: what it sent and what it has not taken yet.
struct SKlvClient
{
    int m_nSocket = -1;
    std::string m_strPeer;
    std::string m_strIn; // received bytes; those before m_nInPos are handled
    std::size_t m_nInPos = 0;
    std::string m_strOut; // answers; those before m_nOutPos are sent
    std::size_t m_nOutPos = 0;
    bool m_bDiscarding = false; // a command too long is being dropped until it ends
    std::size_t m_nDiscarded = 0;
    bool m_bEof = false;        // the peer sends no more
    bool m_bClosed = false;     // to be closed at the end of the tick
    double m_dLastByte = 0.0;   // when the last bytes came (elapsed seconds)
    double m_dLastActive = 0.0; // when bytes last came or went (elapsed seconds)

    std::size_t Unhandled() const { return m_strIn.size() - m_nInPos; }
    std::size_t Unsent() const { return m_strOut.size() - m_nOutPos; }
    bool WantsInput() const
    {
        return !m_bEof && !m_bClosed && Unhandled() < kKlvReadChunk && Unsent() < kKlvReplyBacklog;
    }
};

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
            read.m_bHostGiven = true;
        }
        else if (strKey == "clients")
            bOk = ReadKlvCount(strValue, 1, 4096, read.m_nMaxClients);
        else if (strKey == "linewait")
            bOk = ReadKlvCount(strValue, 0, 60000, read.m_nLineWaitMs);
        else if (strKey == "idle")
            bOk = ReadKlvCount(strValue, 0, 86400, read.m_nIdleSeconds);
        else if (strKey == "postqueue")
            bOk = ReadKlvCount(strValue, 1, 100000, read.m_nPostQueue);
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

bool SKlvServerSettings::ReadHostFile(const std::string& strPath, std::string& strHost,
                                      std::string& strError)
{
    std::ifstream file(strPath, std::ios::binary);
    if (!file)
        return true;
    char buffer[1024] = {};
    file.read(buffer, sizeof buffer);
    std::string strText(buffer, static_cast<std::size_t>(file.gcount()));
    strText.resize(std::min(strText.size(), strText.find('\0')));
    // A host name holds no blank, so the line end an editor leaves is dropped rather than posted
    // to a host that cannot exist.
    qtext::Trim(strText);
    if (strText.empty())
    {
        strHost.clear(); // a file without a host: no message is posted
        return true;
    }
    std::string strName;
    int nPort = 0;
    if (!SplitHttpHost(strText, CKlvMessageSender::DEFAULT_PORT, strName, nPort))
    {
        strError = strPath + ": \"" + strText.substr(0, 80) +
                   "\" is no host name or IPv4 address with an optional port";
        return false;
    }
    strHost = strText;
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

CKlvServerWnd::CKlvServerWnd() = default;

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
    CloseClients();
    CloseSocket(m_nListenSocket);
    m_pFrame = pFrame;
    m_nPort = nPort;
    m_nLastError = 0;
    m_bRunning = true;

    std::string strError;
    const std::string strPath =
        m_strSettingsPath.empty() ? DefaultSettingsPath() : m_strSettingsPath;
    bool bRead = m_Settings.Read(strPath, strError);
    if (bRead && !m_Settings.m_bHostGiven)
    {
        const std::size_t nSlash = strPath.find_last_of('/');
        const std::string strFolder =
            nSlash == std::string::npos ? std::string(".") : strPath.substr(0, nSlash);
        bRead = SKlvServerSettings::ReadHostFile(strFolder + "/klv.cfg", m_Settings.m_strHost,
                                                 strError);
        if (bRead && m_Settings.m_strHost.empty())
            Log(strFolder + "/klv.cfg names no host: no message goes to the planning system");
    }
    // The messages go to the host of these settings from now on, even when the server stops.
    m_strMessageHost = m_Settings.m_strHost;
    ++m_nRun; // its first failed message is logged again
    m_Posts.SetLimit(static_cast<std::size_t>(m_Settings.m_nPostQueue));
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
        // A socket that cannot be made, or made to report without blocking, is the failure of
        // asking for the socket's events.
        m_nLastError = errno;
        CloseSocket(m_nListenSocket);
        ShowMessageBox("WSAAsyncSelect Error", MB_OK | MB_ICONERROR, kErrorCaption);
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
    // Room for every client of the limit connecting at once; the system caps it at its own most.
    if (listen(m_nListenSocket, std::max(5, m_Settings.m_nMaxClients)) != 0)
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
    CloseClients();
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

void CKlvServerWnd::CloseClients()
{
    for (const std::unique_ptr<SKlvClient>& pClient : m_aClients)
    {
        CloseSocket(pClient->m_nSocket);
        pClient->m_bClosed = true;
    }
    // A stop from inside a command (a box's own event loop lets the user stop the server) must
    // not free the client whose command is running: the poll removes them when it ends.
    if (m_bPolling)
        return;
    m_aClients.clear();
    m_nNextClient = 0;
}

void CKlvServerWnd::Poll()
{
    PollPosts();
    if (m_nListenSocket < 0 || m_bPolling)
        return;
    const CScopedFlag polling(m_bPolling);
    const double dNow = GetClock().GetElapsedSeconds();
    for (int n = 0; n < kKlvAcceptsPerTick && m_nListenSocket >= 0; ++n)
        if (!Accept(dNow))
            break;
    ServeClients(dNow);
}

bool CKlvServerWnd::Accept(double dNow)
{
    sockaddr_in peer{};
    socklen_t nLength = sizeof peer;
    const int nSocket = accept4(m_nListenSocket, reinterpret_cast<sockaddr*>(&peer), &nLength,
                                SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (nSocket < 0)
    {
        // Nothing waiting is no failure, nor a peer that gave up before it was accepted.
        if (IsKlvWouldBlock(errno))
            return false;
        if (errno == ECONNABORTED)
            return true;
        // Out of descriptors, say: logged once, not at every tick while it lasts.
        m_nLastError = errno;
        if (m_nLastError != m_nLastAcceptError)
            Log("socket accept ERROR " + std::to_string(m_nLastError) + " (" +
                std::strerror(m_nLastError) + ")");
        m_nLastAcceptError = m_nLastError;
        return false;
    }
    m_nLastAcceptError = 0;
    char szPeer[INET_ADDRSTRLEN] = {};
    const bool bIPv4 = nLength >= sizeof(sockaddr_in) && peer.sin_family == AF_INET &&
                       inet_ntop(AF_INET, &peer.sin_addr, szPeer, sizeof szPeer) != nullptr;
    int nRefused = nSocket;
    if (!bIPv4 || !m_Settings.IsAllowed(szPeer))
    {
        Log(std::string("refused a connection from ") + (bIPv4 ? szPeer : "an unknown address"));
        CloseSocket(nRefused);
        return true;
    }
    auto pClient = std::make_unique<SKlvClient>();
    pClient->m_nSocket = nSocket;
    pClient->m_strPeer = szPeer;
    pClient->m_dLastByte = dNow;
    pClient->m_dLastActive = dNow;
    if (m_aClients.size() < static_cast<std::size_t>(m_Settings.m_nMaxClients))
    {
        m_aClients.push_back(std::move(pClient));
        return true;
    }
    // At the limit the newcomer replaces the quietest client, so unused connections cannot lock a
    // working one out.
    const auto itQuietest = std::min_element(
        m_aClients.begin(), m_aClients.end(),
        [](const std::unique_ptr<SKlvClient>& p1, const std::unique_ptr<SKlvClient>& p2)
        { return p1->m_dLastActive < p2->m_dLastActive; });
    const double dQuiet = dNow - (*itQuietest)->m_dLastActive;
    if (dQuiet < kKlvQuietToYield)
    {
        Log(std::string("refused a connection from ") + szPeer + ": " +
            std::to_string(m_aClients.size()) +
            " clients are connected, the most allowed, and none has been quiet for a second");
        CloseSocket(nRefused);
        return true;
    }
    Log("closed the connection from " + (*itQuietest)->m_strPeer + ", quiet for " +
        std::to_string(static_cast<long>(dQuiet)) + " s, to admit one from " + szPeer + ": " +
        std::to_string(m_aClients.size()) + " clients are connected, the most allowed");
    CloseSocket((*itQuietest)->m_nSocket);
    *itQuietest = std::move(pClient);
    return true;
}

void CKlvServerWnd::ServeClients(double dNow)
{
    const std::size_t nClients = m_aClients.size();
    m_aPollFds.resize(nClients);
    for (std::size_t i = 0; i < nClients; ++i)
    {
        const SKlvClient& client = *m_aClients[i];
        short nEvents = client.WantsInput() ? POLLIN : 0;
        if (client.Unsent() > 0)
            nEvents |= POLLOUT;
        m_aPollFds[i] = pollfd{client.m_nSocket, nEvents, 0};
    }
    if (nClients > 0 && poll(m_aPollFds.data(), nClients, 0) < 0)
        for (pollfd& fd : m_aPollFds)
            fd.revents = 0;
    for (std::size_t i = 0; i < nClients; ++i)
    {
        SKlvClient& client = *m_aClients[i];
        const short nRevents = m_aPollFds[i].revents;
        // An error is read at once (it closes the client); data and the peer's end only while
        // the client has room for them.
        if ((nRevents & POLLERR) != 0 ||
            ((nRevents & (POLLIN | POLLHUP)) != 0 && client.WantsInput()))
            ReceiveCommand(client, dNow);
        if ((nRevents & POLLNVAL) != 0)
            client.m_bClosed = true;
    }
    // The clients take turns at being first, so that a busy one cannot starve the others.
    std::size_t nBudget = kKlvCommandsPerTick;
    for (std::size_t k = 0; k < nClients; ++k)
    {
        SKlvClient& client = *m_aClients[(m_nNextClient + k) % nClients];
        RunCommands(client, dNow, nBudget);
        SendReplies(client, dNow);
        // A client that ended its side is closed once all it sent is answered.
        if (client.m_bEof && client.Unhandled() == 0 && !client.m_bDiscarding &&
            client.Unsent() == 0)
            client.m_bClosed = true;
        if (!client.m_bClosed && m_Settings.m_nIdleSeconds > 0 &&
            dNow - client.m_dLastActive >= m_Settings.m_nIdleSeconds)
        {
            Log("closed the connection from " + client.m_strPeer + ": nothing came or went for " +
                std::to_string(m_Settings.m_nIdleSeconds) + " s");
            client.m_bClosed = true;
        }
    }
    m_nNextClient = nClients > 0 ? (m_nNextClient + 1) % nClients : 0;
    const std::size_t nBefore = m_aClients.size();
    std::erase_if(m_aClients,
                  [this](std::unique_ptr<SKlvClient>& pClient)
                  {
                      if (!pClient->m_bClosed)
                          return false;
                      CloseSocket(pClient->m_nSocket);
                      return true;
                  });
    if (m_aClients.size() != nBefore)
        m_nNextClient = 0;
}

void CKlvServerWnd::ReceiveCommand(SKlvClient& client, double dNow)
{
    if (client.m_bClosed)
        return;
    if (client.m_nInPos > 0)
    {
        client.m_strIn.erase(0, client.m_nInPos);
        client.m_nInPos = 0;
    }
    const std::size_t nOld = client.m_strIn.size();
    client.m_strIn.resize(nOld + kKlvReadChunk);
    const ssize_t nRead = recv(client.m_nSocket, client.m_strIn.data() + nOld, kKlvReadChunk, 0);
    const int nError = errno;
    client.m_strIn.resize(nOld + (nRead > 0 ? static_cast<std::size_t>(nRead) : 0));
    if (nRead < 0)
    {
        if (IsKlvWouldBlock(nError))
            return;
        // A reset or a broken connection is the peer's business: logged, and this client is
        // closed; the run and the other clients go on.
        m_nLastError = nError;
        Log("the connection from " + client.m_strPeer +
            (nError == ECONNRESET ? " was reset" : " failed") + " (socket recv ERROR " +
            std::to_string(nError) + ", " + std::strerror(nError) + "); it is closed");
        client.m_bClosed = true;
        return;
    }
    if (nRead == 0)
    {
        client.m_bEof = true; // what came before is still answered
        return;
    }
    client.m_dLastByte = dNow;
    client.m_dLastActive = dNow;
}

void CKlvServerWnd::RunCommands(SKlvClient& client, double dNow, std::size_t& nBudget)
{
    static const char kEnds[] = {'\n', '\0'};
    const bool bWaited =
        client.m_bEof || (m_Settings.m_nLineWaitMs > 0 &&
                          (dNow - client.m_dLastByte) * 1000.0 >= m_Settings.m_nLineWaitMs);
    for (int nRun = 0; nRun < kKlvCommandsPerClient && nBudget > 0 && !client.m_bClosed &&
                       client.Unsent() < kKlvReplyBacklog;)
    {
        const std::string_view strLeft(client.m_strIn.data() + client.m_nInPos, client.Unhandled());
        const std::size_t nEnd = strLeft.find_first_of(std::string_view(kEnds, 2));
        std::size_t nLine = 0;
        std::string_view strEnd; // the command's end, given back after its answer
        if (nEnd != std::string_view::npos)
        {
            nLine = nEnd;
            if (strLeft[nEnd] == '\0')
                strEnd = std::string_view("\0", 1);
            else if (nLine > 0 && strLeft[nLine - 1] == '\r')
            {
                --nLine;
                strEnd = "\r\n";
            }
            else
                strEnd = "\n";
            client.m_nInPos += nEnd + 1;
        }
        else if (strLeft.size() > MAX_TEXT + 1)
        {
            // Too long already, whatever follows: dropped as it comes, answered at its end.
            client.m_bDiscarding = true;
            client.m_nDiscarded += strLeft.size();
            client.m_nInPos += strLeft.size();
            continue;
        }
        else if (bWaited && (!strLeft.empty() || client.m_bDiscarding))
        {
            nLine = strLeft.size(); // a command without an end
            client.m_nInPos += nLine;
        }
        else
            return; // the rest of the command has not come yet
        if (client.m_bDiscarding || nLine > MAX_TEXT)
        {
            Log("refused a command of " + std::to_string(client.m_nDiscarded + nLine) +
                " bytes from " + client.m_strPeer + ": longer than " + std::to_string(MAX_TEXT));
            client.m_bDiscarding = false;
            client.m_nDiscarded = 0;
            AddReply(client, kKlvRefused, strEnd);
        }
        else if (nLine == 0)
            continue; // a blank line: nothing to answer
        else
            RunCommand(client, std::string(strLeft.substr(0, nLine)), strEnd);
        ++nRun;
        --nBudget;
    }
}
void CKlvServerWnd::RunCommand(SKlvClient& client, const std::string& strText,
                               std::string_view strEnd)
{
    std::string strReply;
    if (strText == "NEW")
        strReply = "New document";
    else
    {
        // Only a stop from inside an earlier command gets here; logged, not boxed: a peer's
        // text must never open a modal box that holds up the model window.
        if (!m_bRunning)
        {
            Log("a command came while the server does not run: not answered");
            return;
        }
        RunOnActiveDocument(strText, strReply);
    }
    AddReply(client, strReply, strEnd);
}

void CKlvServerWnd::AddReply(SKlvClient& client, std::string_view strReply, std::string_view strEnd)
{
    const std::size_t nText = std::min(MAX_TEXT, sizeof kKlvReplyPrefix - 1 + strReply.size());
    client.m_strOut += kKlvReplyPrefix;
    client.m_strOut.append(strReply.substr(0, nText - (sizeof kKlvReplyPrefix - 1)));
    client.m_strOut.append(strEnd);
}

void CKlvServerWnd::SendReplies(SKlvClient& client, double dNow)
{
    if (client.m_bClosed || client.Unsent() == 0)
        return;
    const ssize_t nSent = send(client.m_nSocket, client.m_strOut.data() + client.m_nOutPos,
                               client.Unsent(), MSG_NOSIGNAL);
    if (nSent < 0)
    {
        if (IsKlvWouldBlock(errno))
            return;
        m_nLastError = errno;
        Log("the answers to " + client.m_strPeer + " could not be sent (error " +
            std::to_string(m_nLastError) + ", " + std::strerror(m_nLastError) +
            "); the connection is closed");
        client.m_bClosed = true;
        return;
    }
    client.m_nOutPos += static_cast<std::size_t>(nSent);
    if (nSent > 0)
        client.m_dLastActive = dNow; // the peer takes its answers
    if (client.Unsent() == 0)
    {
        client.m_strOut.clear();
        client.m_nOutPos = 0;
    }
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
    // The post is queued: it goes out from the tick's poll, never inside the simulation step,
    // so a host that is slow or down costs the run nothing.
    if (CKlvMessageSender(m_strMessageHost)
            .Queue(m_Posts, strUser, strSimCode, strModelCode, pszCode, pszMsg, m_nRun))
        return;
    ++m_nDroppedPosts;
    if (m_nDropSaidRun == m_nRun)
        return;
    m_nDropSaidRun = m_nRun;
    Log("a message to " + m_strMessageHost +
        " was dropped: " + std::to_string(m_Posts.GetQueued()) +
        " messages wait to be sent, the most queued (further drops of this run are not logged)");
}

void CKlvServerWnd::PollPosts()
{
    if (m_Posts.GetQueued() == 0)
        return;
    m_Posts.Poll(m_aPostsDone);
    for (const SHttpPostDone& done : m_aPostsDone)
    {
        if (done.m_bSent || done.m_nTag == m_nFailureSaidRun)
            continue;
        m_nFailureSaidRun = done.m_nTag;
        // Logged rather than boxed: the post ends after the step that sent it, and a box for
        // every message to a host that is down would stop the run at each progress point.
        Log(CKlvMessageSender::FailureText(m_strMessageHost, done.m_Result) +
            "\n(further failures of this run are not logged)");
    }
}

void CKlvServerWnd::SendProgressMessage(const std::string& strUser, const std::string& strSimCode,
                                        const std::string& strModelCode, int nKind)
{
    static const char* const s_apszKinds[] = {"arrival", "shipment", "inventory"};
    PostMessage(strUser, strSimCode, strModelCode, "MSG01",
                nKind >= 0 && nKind <= 2 ? s_apszKinds[nKind] : "");
}

void CKlvServerWnd::SendEndMessage(CQoremuDoc& ended, const std::string& strUser,
                                   const std::string& strSimCode, const std::string& strModelCode)
{
    PostMessage(strUser, strSimCode, strModelCode, "MSG02", "0000");
    ++m_nRun; // the next run logs its first failure again
    if (m_bRunning)
        ended.StopSimulation(1, 0);
}
