/*
 * Runs non-blocking IPv4 sockets for datagrams and streams from the owner's calls to Poll. Each
 * poll checks the timer, handles the events posted earlier and then asks the system, without
 * waiting, what the socket is ready for. Send only queues a block and posts a write event, so the
 * actual sending happens in later polls. Results reach the owner as numbered notes through Notify.
 * Received blocks collect in m_aReceived up to m_nReceiveLimit, and the owner has to take them out
 * to keep data flowing.
 */
#include "data/SocketWnd.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Safeguards.h"

namespace
{
// Takes a numeric IPv4 address, not a host name. The port is checked before the cast, which would
// turn 70000 into 4464. Port 0 is allowed and lets the system choose one when binding.
bool MakeAddress(const std::string& strAddress, int nPort, sockaddr_in& addr)
{
    addr = sockaddr_in{};
    addr.sin_family = AF_INET;
    if (nPort < 0 || nPort > 65535)
        return false;
    addr.sin_port = htons(static_cast<std::uint16_t>(nPort));
    return inet_pton(AF_INET, strAddress.c_str(), &addr.sin_addr) == 1;
}

// An interrupted call counts as "try again" too, so a signal is not reported as a fault.
bool IsWouldBlock(int nError)
{
    return nError == EAGAIN || nError == EWOULDBLOCK || nError == EINTR;
}

// Non-blocking so that a poll cannot stall in a socket call, and closed on exec so that programs
// started by this one do not inherit it.
int NewSocket(int nType)
{
    return socket(AF_INET, nType | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}
} // namespace

// ---- Common ----

CSocketWndBase::~CSocketWndBase()
{
    Close();
}

// May be called repeatedly: -1 marks the socket as closed, and the second call finds nothing to
// do.
void CSocketWndBase::Close()
{
    if (m_nSocket < 0)
        return;
    close(m_nSocket);
    m_nSocket = -1;
}

// Tells which port the system chose after binding to port 0; -1 without a socket.
int CSocketWndBase::GetLocalPort() const
{
    sockaddr_in addr{};
    socklen_t nLength = sizeof addr;
    if (m_nSocket < 0 || getsockname(m_nSocket, reinterpret_cast<sockaddr*>(&addr), &nLength) != 0)
        return -1;
    return ntohs(addr.sin_port);
}

// The codes added to the class's base: 1 block sent, 2 block not sent, 3 block received, 4 receive
// fault or full queue, 5 connection waiting, 6 connected, 7 closed or failed. Codes 1 and 2 hand
// the block's data back.
void CSocketWndBase::Notify(int nCode, std::string strData, std::size_t nQueued)
{
    if (!m_Owner)
        return;
    SSocketNote note;
    note.m_nCode = NotifyBase() + nCode;
    note.m_strData = std::move(strData);
    note.m_nQueued = nQueued;
    m_Owner(note);
}

// Reports a full queue once for each time it fills: m_bFullSaid silences further calls until one
// finds room again.
bool CSocketWndBase::HasReceiveRoom(std::size_t nQueued)
{
    if (nQueued < m_nReceiveLimit)
    {
        m_bFullSaid = false;
        return true;
    }
    if (!m_bFullSaid)
    {
        m_bFullSaid = true;
        m_nLastError = ENOBUFS;
        Notify(4);
    }
    return false;
}

void CSocketWndBase::Poll()
{
    // Timers and posted events run even without a socket, so they come before the test for one.
    // That test must follow the events, as handling one may close the socket.
    CheckTimers();
    // Only the events queued before this poll: what they queue again waits for the next one.
    for (std::size_t n = m_aPosted.size(); n > 0 && !m_aPosted.empty(); --n)
    {
        const int nEvent = m_aPosted.front();
        m_aPosted.pop_front();
        OnSocketMessage(nEvent, 0);
    }
    if (m_nSocket < 0)
        return;
    pollfd fd{m_nSocket, PollEvents(), 0};
    if (fd.events == 0 || poll(&fd, 1, 0) <= 0)
        return;
    OnPollResult(fd.revents);
}

// ---- Datagrams ----

bool CDatagramSocketWnd::Open(const std::string& strAddress, int nPort)
{
    Close();
    sockaddr_in addr{};
    if (!MakeAddress(strAddress, nPort, addr))
        return false;
    m_nSocket = NewSocket(SOCK_DGRAM);
    if (m_nSocket < 0 ||
        bind(m_nSocket, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
    {
        // errno is saved before Close, whose own system call may change it.
        m_nLastError = errno;
        Close();
        return false;
    }
    return true;
}

bool CDatagramSocketWnd::SetPartner(const std::string& strAddress, int nPort)
{
    // A bad address also clears m_bPartner, so the earlier partner is not kept.
    m_bPartner = MakeAddress(strAddress, nPort, m_Partner);
    return m_bPartner;
}

// The address is checked now and stored with the block, so each queued datagram keeps its own
// destination.
bool CDatagramSocketWnd::Send(const std::string& strData, const std::string& strAddress, int nPort)
{
    SBlock block;
    if (!MakeAddress(strAddress, nPort, block.m_Address))
        return false;
    block.m_strData = strData;
    m_aSend.push_back(std::move(block));
    m_nSendQueued = m_aSend.size();
    PostEvent(FD_WRITE);
    return true;
}

short CDatagramSocketWnd::PollEvents() const
{
    // Readiness to write is not asked for: sending is driven by the posted write events.
    return POLLIN;
}

void CDatagramSocketWnd::OnPollResult(short nRevents)
{
    // A pending error is read as well, so that recvfrom fetches it and it is reported as a failed
    // receive.
    if ((nRevents & (POLLIN | POLLERR)) != 0)
        OnSocketMessage(FD_READ, 0);
}

void CDatagramSocketWnd::OnSocketMessage(int nEvent, int nError)
{
    if (nError != 0)
        return;
    if (nEvent == FD_READ)
        ReceiveDatagram();
    else if (nEvent == FD_WRITE)
        SendNextDatagram();
}

void CDatagramSocketWnd::ReceiveDatagram()
{
    if (m_nSocket < 0)
        return;
    SBlock block;
    block.m_strData.resize(MAX_BLOCK);
    socklen_t nLength = sizeof block.m_Address;
    // MSG_TRUNC answers the datagram's real length: a longer one is a failed receive, not a
    // silently cut block.
    const ssize_t n = recvfrom(m_nSocket, block.m_strData.data(), MAX_BLOCK, MSG_TRUNC,
                               reinterpret_cast<sockaddr*>(&block.m_Address), &nLength);
    if (n < 0)
    {
        if (IsWouldBlock(errno))
        {
            m_nLastError = 0;
            return;
        }
        m_nLastError = errno;
        Notify(4);
        return;
    }
    if (static_cast<std::size_t>(n) > MAX_BLOCK)
    {
        m_nLastError = EMSGSIZE;
        Notify(4);
        return;
    }
    // Tested before the room in the queue, so datagrams from others neither count as dropped nor
    // set off the full notice.
    if (m_bPartner && (block.m_Address.sin_addr.s_addr != m_Partner.sin_addr.s_addr ||
                       block.m_Address.sin_port != m_Partner.sin_port))
        return; // not from the partner: dropped unseen
    if (!HasReceiveRoom(m_aReceived.size()))
    {
        ++m_nDropped; // a datagram link loses datagrams anyway: the newest one goes
        return;
    }
    // Cut from the full buffer to the bytes received. An empty datagram is valid and is queued as
    // an empty block.
    block.m_strData.resize(static_cast<std::size_t>(n));
    m_aReceived.push_back(std::move(block));
    Notify(3, std::string(), m_aReceived.size());
}

void CDatagramSocketWnd::SendNextDatagram()
{
    if (m_aSend.empty() || m_nSocket < 0)
        return;
    SBlock& block = m_aSend.front();
    const ssize_t n =
        sendto(m_nSocket, block.m_strData.data(), block.m_strData.size(), MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&block.m_Address), sizeof block.m_Address);
    // The block stays at the front and is tried again in the next poll; nothing is reported yet.
    if (n < 0 && IsWouldBlock(errno))
    {
        m_nLastError = 0;
        PostEvent(FD_WRITE);
        return;
    }
    if (n < 0)
        m_nLastError = errno;
    // Worked out before the data is moved into the note. A failed or short datagram is reported
    // with 2 and dropped, not sent again.
    const bool bWhole = n >= 0 && static_cast<std::size_t>(n) == block.m_strData.size();
    Notify(bWhole ? 1 : 2, std::move(block.m_strData));
    m_aSend.pop_front();
    m_nSendQueued = m_aSend.size();
    if (!m_aSend.empty())
        PostEvent(FD_WRITE);
}

// ---- Stream ----

bool CStreamSocketWnd::Listen(const std::string& strAddress, int nPort)
{
    Close();
    sockaddr_in addr{};
    if (!MakeAddress(strAddress, nPort, addr))
        return false;
    m_nSocket = NewSocket(SOCK_STREAM);
    const int nOn = 1;
    // Allows binding to the port again while old connections on it are still winding down.
    if (m_nSocket >= 0)
        setsockopt(m_nSocket, SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof nOn);
    if (m_nSocket < 0 ||
        bind(m_nSocket, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(m_nSocket, 5) != 0)
    {
        m_nLastError = errno;
        Close();
        return false;
    }
    m_bListening = true;
    return true;
}

bool CStreamSocketWnd::AcceptInto(CStreamSocketWnd& connection)
{
    if (!m_bListening)
        return false;
    const int n = accept4(m_nSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (n < 0)
    {
        // No connection waiting is not an error: the result is false with the last error at 0.
        m_nLastError = IsWouldBlock(errno) ? 0 : errno;
        return false;
    }
    // The target's old socket is closed only after an accept has succeeded. Clearing m_bClosed
    // makes its PollEvents ask for data again.
    connection.Close();
    connection.m_nSocket = n;
    connection.m_bClosed = false;
    return true;
}

bool CStreamSocketWnd::Connect(const std::string& strAddress, int nPort)
{
    Close();
    sockaddr_in addr{};
    if (!MakeAddress(strAddress, nPort, addr))
        return false;
    m_nSocket = NewSocket(SOCK_STREAM);
    if (m_nSocket < 0)
    {
        m_nLastError = errno;
        return false;
    }
    m_bClosed = false;
    if (connect(m_nSocket, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0)
    {
        // Even an immediate connection is reported from the next poll, so the owner gets code 6
        // the same way in both cases.
        PostEvent(FD_CONNECT);
        return true;
    }
    // EINPROGRESS is the normal start of a non-blocking connect; the outcome shows once the socket
    // becomes writable. Any other error ends in false without a note.
    if (errno != EINPROGRESS)
    {
        m_nLastError = errno;
        Close();
        return false;
    }
    m_bConnecting = true;
    return true;
}

void CStreamSocketWnd::Send(const std::string& strData)
{
    m_aSend.push_back(strData);
    m_nSendQueued = m_aSend.size();
    PostEvent(FD_WRITE);
}

void CStreamSocketWnd::SetTimer(int nMilliseconds)
{
    // Zero or a negative period turns the timer off.
    m_bTimer = nMilliseconds > 0;
    m_TimerPeriod = std::chrono::milliseconds(nMilliseconds);
    m_TimerDue = std::chrono::steady_clock::now() + m_TimerPeriod;
}

void CStreamSocketWnd::KillTimer()
{
    m_bTimer = false;
}

void CStreamSocketWnd::OnTimer(int nId)
{
    if (nId != 1)
        return;
    // When the time runs out, all queued blocks are given up, including one already partly sent,
    // and each is reported with 2.
    while (!m_aSend.empty())
    {
        Notify(2, std::move(m_aSend.front()));
        m_aSend.pop_front();
    }
    m_nSendQueued = 0;
    m_nSendPos = 0;
    m_bSending = false;
}

short CStreamSocketWnd::PollEvents() const
{
    if (m_bListening)
        return POLLIN;
    if (m_bConnecting)
        return POLLOUT;
    if (m_bClosed)
        return 0;
    // A full receive queue reads nothing more (the end too waits for room): the peer is held
    // back by the connection's own window until the owner takes blocks.
    if (m_aReceived.size() >= m_nReceiveLimit)
        return 0;
    return POLLIN | POLLRDHUP;
}

void CStreamSocketWnd::OnPollResult(short nRevents)
{
    if (m_bListening)
    {
        if ((nRevents & POLLIN) != 0)
            OnSocketMessage(FD_ACCEPT, 0);
        return;
    }
    if (m_bConnecting)
    {
        // Cleared first, so that the next poll waits for data. The socket becomes writable on
        // failure too; SO_ERROR tells the two apart, and a failed connect is reported with 7.
        m_bConnecting = false;
        int nError = 0;
        socklen_t nLength = sizeof nError;
        getsockopt(m_nSocket, SOL_SOCKET, SO_ERROR, &nError, &nLength);
        OnSocketMessage(FD_CONNECT, nError);
        return;
    }
    if ((nRevents & POLLERR) != 0)
    {
        int nError = 0;
        socklen_t nLength = sizeof nError;
        getsockopt(m_nSocket, SOL_SOCKET, SO_ERROR, &nError, &nLength);
        // The error must not be 0, which OnSocketMessage would take for an orderly close; EIO
        // stands in when the system names none.
        OnSocketMessage(FD_CLOSE, nError != 0 ? nError : EIO);
        return;
    }
    // The close goes before the read when both are flagged; its handling receives what is left, so
    // no data is lost.
    if ((nRevents & (POLLRDHUP | POLLHUP)) != 0)
        OnSocketMessage(FD_CLOSE, 0);
    else if ((nRevents & POLLIN) != 0)
        OnSocketMessage(FD_READ, 0);
}

void CStreamSocketWnd::CheckTimers()
{
    if (m_bTimer && std::chrono::steady_clock::now() >= m_TimerDue)
    {
        // The next due time is set before the handler runs and counts from now, so missed periods
        // are not made up.
        m_TimerDue = std::chrono::steady_clock::now() + m_TimerPeriod;
        OnTimer(1);
    }
}

void CStreamSocketWnd::OnSocketMessage(int nEvent, int nError)
{
    if (nError != 0)
    {
        m_nLastError = nError;
        m_bClosed = true;
        Notify(7);
        return;
    }
    switch (nEvent)
    {
    case FD_READ:
        ReceiveData();
        break;
    case FD_WRITE:
        SendNextData();
        break;
    case FD_ACCEPT:
        Notify(5);
        break;
    case FD_CONNECT:
        Notify(6);
        break;
    case FD_CLOSE:
        // What is left is received first; the close is reported after the last block. A full
        // queue takes nothing: the close waits for room.
        if (!m_bClosed && (m_aReceived.size() >= m_nReceiveLimit || ReceiveData()))
            PostEvent(FD_CLOSE);
        else if (!m_bClosed)
        {
            m_bClosed = true;
            Notify(7);
        }
        break;
    default:
        break;
    }
}

// True only when a block was queued, which FD_CLOSE uses to see whether more may follow.
bool CStreamSocketWnd::ReceiveData()
{
    if (m_nSocket < 0 || !HasReceiveRoom(m_aReceived.size()))
        return false;
    std::string strBlock(MAX_BLOCK, '\0');
    const ssize_t n = recv(m_nSocket, strBlock.data(), MAX_BLOCK, 0);
    if (n < 0)
    {
        if (IsWouldBlock(errno))
        {
            m_nLastError = 0;
            return false;
        }
        m_nLastError = errno;
        Notify(4);
        return false;
    }
    if (n == 0)
        return false; // the peer closed: nothing queued
    strBlock.resize(static_cast<std::size_t>(n));
    m_aReceived.push_back(std::move(strBlock));
    Notify(3, std::string(), m_aReceived.size());
    HasReceiveRoom(m_aReceived.size()); // says so when this block filled the queue
    return true;
}

void CStreamSocketWnd::SendNextData()
{
    if (m_aSend.empty() || m_nSocket < 0)
        return;
    // A block may need several calls. If the first send takes 4096 of 10000 bytes, m_nSendPos
    // becomes 4096 and the next poll sends from there.
    if (!m_bSending)
    {
        m_bSending = true;
        m_nSendPos = 0;
    }
    const std::string& strBlock = m_aSend.front();
    ++m_nSendCalls;
    // MSG_NOSIGNAL turns writing to a closed connection into an error instead of a signal that
    // would end the program.
    const ssize_t n =
        send(m_nSocket, strBlock.data() + m_nSendPos, strBlock.size() - m_nSendPos, MSG_NOSIGNAL);
    if (n < 0 && IsWouldBlock(errno))
        m_nLastError = 0;
    else if (n < 0 || m_nSendPos + static_cast<std::size_t>(n) >= strBlock.size())
    {
        if (n < 0)
            m_nLastError = errno;
        const int nCode = n < 0 ? 2 : 1;
        Notify(nCode, std::move(m_aSend.front()));
        m_aSend.pop_front();
        m_nSendQueued = m_aSend.size();
        m_bSending = false;
        m_nSendPos = 0;
        // The timer covers one block: it stops when the block is sent or has failed, and has to be
        // set again for the next.
        KillTimer();
    }
    else
        m_nSendPos += static_cast<std::size_t>(n);
    // Posted for a remainder, a retry or the next block alike; without it the queue would stand
    // still until another Send.
    if (!m_aSend.empty())
        PostEvent(FD_WRITE);
}
