/*
 * Plays the far end of HTTP posts with plain loopback sockets. The constructor of CFormServer
 * starts a thread that takes one connection at a time, reads a request to its end, stores it under
 * the mutex and sends the same short answer each time; the test's thread fetches copies of the
 * store through the same mutex. FormValues takes such a stored body apart. The other hosts reuse
 * the same bind step but leave out accepting, or listening as well.
 */
#include "tests/support/PlanningHost.h"

#include "platform/Cp932.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// A TCP socket bound to an ephemeral loopback port; the port into nPort, whether the bind took
// into bBound.
int BindLoopback(int& nPort, bool& bBound)
{
    const int n = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    bBound = bind(n, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    socklen_t nLength = sizeof addr;
    // The port was left 0, so the kernel picks a free one; getsockname writes it into addr, in
    // network byte order.
    getsockname(n, reinterpret_cast<sockaddr*>(&addr), &nLength);
    nPort = ntohs(addr.sin_port);
    return n;
}
} // namespace

CFormServer::CFormServer(int nStatus) : m_nStatus(nStatus)
{
    bool bBound = false;
    m_nListen = BindLoopback(m_nPort, bBound);
    EXPECT_TRUE(bBound);
    listen(m_nListen, 8);
    // Started last, since Serve reads m_nListen at once. A client may connect before the thread
    // runs: the kernel queues it from listen on.
    m_Thread = std::thread([this] { Serve(); });
}

CFormServer::~CFormServer()
{
    // The flag must be set before the join, or Serve would loop on; the socket is closed only once
    // no thread polls it.
    m_bStop = true;
    m_Thread.join();
    close(m_nListen);
}

std::vector<std::pair<std::string, std::string>> CFormServer::GetRequests()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_aRequests;
}

std::vector<std::string> CFormServer::GetBodies()
{
    std::vector<std::string> aBodies;
    for (const auto& request : GetRequests())
        aBodies.push_back(request.second);
    return aBodies;
}

void CFormServer::Serve()
{
    while (!m_bStop)
    {
        pollfd fd{m_nListen, POLLIN, 0};
        // Waits 20 ms at most, so that m_bStop is looked at again even when nobody connects; a
        // bare accept would block the destructor's join.
        if (poll(&fd, 1, 20) <= 0)
            continue;
        const int nClient = accept(m_nListen, nullptr, nullptr);
        if (nClient < 0)
            continue;
        std::string str;
        char buffer[4096];
        std::size_t nHead = std::string::npos, nLength = 0;
        for (ssize_t n; (n = recv(nClient, buffer, sizeof buffer, 0)) > 0;)
        {
            str.append(buffer, static_cast<std::size_t>(n));
            // The blank line can arrive split over two reads, so the whole text so far is
            // searched.
            if (nHead == std::string::npos && (nHead = str.find("\r\n\r\n")) != std::string::npos)
            {
                const std::size_t nAt = str.find("Content-Length: ");
                // Without the header nAt is npos, which is never below nHead, and the body counts
                // as empty. 16 is the length of the searched text.
                nLength = nAt < nHead ? std::stoul(str.substr(nAt + 16)) : 0;
            }
            // A head of 100 bytes with a length of 20 is complete at 124. Waiting for the client
            // to close instead could hang both sides, as it waits for the answer.
            if (nHead != std::string::npos && str.size() >= nHead + 4 + nLength)
                break;
        }
        if (nHead != std::string::npos)
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // Stored before the answer goes out, so a test whose post has been answered finds the
            // request here.
            m_aRequests.emplace_back(str.substr(0, nHead), str.substr(nHead + 4));
        }
        const std::string strAnswer = "HTTP/1.1 " + std::to_string(m_nStatus) +
                                      " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nno";
        // MSG_NOSIGNAL: a client that has already gone must not end the test process with SIGPIPE.
        send(nClient, strAnswer.data(), strAnswer.size(), MSG_NOSIGNAL);
        close(nClient);
    }
}

std::vector<std::string> FormValues(const std::string& strBody, std::vector<std::string>& aKeys)
{
    std::vector<std::string> aValues;
    std::size_t nAt = 0;
    // With <= an empty body still gives one empty pair, and "a=1&" gives a second, empty one.
    while (nAt <= strBody.size())
    {
        std::size_t nEnd = strBody.find('&', nAt);
        if (nEnd == std::string::npos)
            nEnd = strBody.size();
        const std::string strPair = strBody.substr(nAt, nEnd - nAt);
        const std::size_t nEq = strPair.find('=');
        // Without '=' nEq is npos: the whole pair becomes the key and the value stays empty.
        aKeys.push_back(strPair.substr(0, nEq));
        std::string strBytes;
        for (std::size_t i = nEq == std::string::npos ? strPair.size() : nEq + 1;
             i < strPair.size(); ++i)
            if (strPair[i] == '%' && i + 2 < strPair.size())
            {
                strBytes += static_cast<char>(std::stoi(strPair.substr(i + 1, 2), nullptr, 16));
                i += 2;
            }
            else
                strBytes += strPair[i];
        // Converted only after all escapes are decoded, since one character may take two bytes:
        // %82%A0 is a single one.
        aValues.push_back(Cp932ToUtf8(strBytes));
        nAt = nEnd + 1;
    }
    return aValues;
}

std::vector<std::string> FormValues(const std::string& strBody)
{
    std::vector<std::string> aKeys;
    return FormValues(strBody, aKeys);
}

CSilentHost::CSilentHost()
{
    m_nSocket = BindLoopback(m_nPort, m_bBound);
    listen(m_nSocket, 64);
}

CSilentHost::~CSilentHost()
{
    Close();
}

void CSilentHost::Close()
{
    if (m_nSocket >= 0)
        close(m_nSocket);
    // Makes a second Close, such as the destructor's after the test's own, do nothing.
    m_nSocket = -1;
}

std::string UnreachableHost()
{
    int nPort = 0;
    bool bBound = false;
    close(BindLoopback(nPort, bBound));
    return "127.0.0.1:" + std::to_string(nPort);
}
