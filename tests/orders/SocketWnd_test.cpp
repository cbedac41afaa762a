#include "data/SocketWnd.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// The owner's side: every note as "code" or "code:length".
struct SOwner
{
    void Attach(CSocketWndBase& wnd)
    {
        wnd.SetOwner([this](const SSocketNote& note) { m_aNotes.push_back(note); });
    }
    std::vector<int> Codes() const
    {
        std::vector<int> a;
        for (const SSocketNote& note : m_aNotes)
            a.push_back(note.m_nCode);
        return a;
    }
    std::vector<SSocketNote> m_aNotes;
};

sockaddr_in Loopback(int nPort)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(nPort));
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    return addr;
}

// Polls until the predicate holds, at most ten seconds (generous: a busy test machine runs
// many tests at once, and a predicate that holds ends the wait at once).
template <class F> bool PollUntil(CSocketWndBase& wnd, F done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end)
    {
        wnd.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// A connected pair: the window on one end, a plain socket (the far system) on the other.
struct SStreamPair
{
    // nReceiveBuffer: the far end's receive buffer, small to make sends go out in parts.
    explicit SStreamPair(int nReceiveBuffer = 0)
    {
        owner.Attach(listener);
        EXPECT_TRUE(listener.Listen("127.0.0.1", 0));
        nPeer = socket(AF_INET, SOCK_STREAM, 0);
        if (nReceiveBuffer > 0)
            setsockopt(nPeer, SOL_SOCKET, SO_RCVBUF, &nReceiveBuffer, sizeof nReceiveBuffer);
        const sockaddr_in addr = Loopback(listener.GetLocalPort());
        EXPECT_EQ(connect(nPeer, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_TRUE(PollUntil(listener, [this] { return !owner.m_aNotes.empty(); }));
        EXPECT_EQ(owner.Codes(), (std::vector<int>{5}));
        owner.m_aNotes.clear();
        EXPECT_TRUE(listener.AcceptInto(connection));
        connection.SetConnectionNumber(2);
        owner.Attach(connection);
    }
    ~SStreamPair() { close(nPeer); }
    SOwner owner;
    CStreamSocketWnd listener;
    CStreamSocketWnd connection;
    int nPeer = -1;
};
} // namespace

TEST(CStreamSocketWnd, APartlySentBlockIsReportedOnceWhenItsLastPartIsOut)
{
    SStreamPair s(4096);
    const std::string strBlock(4000000, 'q');
    s.connection.Send(strBlock);
    s.connection.Send("tail");
    std::string strReceived;
    EXPECT_TRUE(PollUntil(s.connection,
                          [&]
                          {
                              char buffer[65536];
                              const ssize_t n = recv(s.nPeer, buffer, sizeof buffer, MSG_DONTWAIT);
                              if (n > 0)
                                  strReceived.append(buffer, static_cast<std::size_t>(n));
                              return strReceived.size() == strBlock.size() + 4;
                          }));
    EXPECT_GE(s.connection.GetSendCalls(), 3);
    ASSERT_EQ(s.owner.Codes(), (std::vector<int>{2 * 256 + 1, 2 * 256 + 1}));
    EXPECT_EQ(s.owner.m_aNotes[0].m_strData.size(), strBlock.size()); // the block goes back
    EXPECT_EQ(s.owner.m_aNotes[1].m_strData, "tail");
}

TEST(CStreamSocketWnd, ACloseWithUnreadDataReportsTheBlocksFirst)
{
    SStreamPair s;
    const std::string strData(2500, 'd');
    ASSERT_EQ(send(s.nPeer, strData.data(), strData.size(), 0), 2500);
    shutdown(s.nPeer, SHUT_WR);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(PollUntil(s.connection, [&] { return s.owner.m_aNotes.size() >= 4; }));
    for (int i = 0; i < 10; ++i)
        s.connection.Poll(); // reported once
    EXPECT_EQ(s.owner.Codes(), (std::vector<int>{515, 515, 515, 519}));
    EXPECT_EQ(s.owner.m_aNotes[2].m_nQueued, 3u);
    std::string strJoined;
    for (const std::string& str : s.connection.GetReceiveQueue())
        strJoined += str;
    EXPECT_EQ(strJoined, strData);
}

TEST(CStreamSocketWnd, TimerOneFailsTheBlocksStillQueued)
{
    SStreamPair s;
    s.connection.Send("a");
    s.connection.Send("b");
    s.connection.SetTimer(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    s.connection.Poll(); // the timer is due before the queued sends run
    EXPECT_EQ(s.owner.Codes(), (std::vector<int>{514, 514}));
    EXPECT_EQ(s.connection.GetSendQueueLength(), 0u);
    s.owner.m_aNotes.clear();
    s.connection.Send("c");
    s.connection.Poll();
    EXPECT_EQ(s.owner.Codes(), (std::vector<int>{513}));
}

TEST(CStreamSocketWnd, AConnectionIsReportedMadeOrFailed)
{
    CStreamSocketWnd listener;
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
    const int nPort = listener.GetLocalPort();
    SOwner owner;
    CStreamSocketWnd client;
    owner.Attach(client);
    ASSERT_TRUE(client.Connect("127.0.0.1", nPort));
    EXPECT_TRUE(PollUntil(client, [&] { return !owner.m_aNotes.empty(); }));
    EXPECT_EQ(owner.Codes(), (std::vector<int>{6}));
    listener.Close();
    owner.m_aNotes.clear();
    CStreamSocketWnd refused;
    owner.Attach(refused);
    if (refused.Connect("127.0.0.1", nPort))
    {
        EXPECT_TRUE(PollUntil(refused, [&] { return !owner.m_aNotes.empty(); }));
        EXPECT_EQ(owner.Codes(), (std::vector<int>{7}));
    }
    EXPECT_FALSE(refused.Connect("not an address", 1));
}

TEST(CDatagramSocketWnd, DatagramsAreQueuedSentAndTooLongOnesFail)
{
    SOwner owner;
    CDatagramSocketWnd wnd;
    owner.Attach(wnd);
    ASSERT_TRUE(wnd.Open("127.0.0.1", 0));
    const sockaddr_in to = Loopback(wnd.GetLocalPort());
    const int nPeer = socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in from = Loopback(0);
    bind(nPeer, reinterpret_cast<const sockaddr*>(&from), sizeof from);
    sockaddr_in peer{};
    socklen_t nLength = sizeof peer;
    getsockname(nPeer, reinterpret_cast<sockaddr*>(&peer), &nLength);
    const int nPeerPort = ntohs(peer.sin_port);

    for (const std::size_t n : {std::size_t{1000}, std::size_t{1001}, std::size_t{5}})
    {
        const std::string str(n, 'u');
        sendto(nPeer, str.data(), n, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    EXPECT_TRUE(PollUntil(wnd, [&] { return owner.m_aNotes.size() >= 3; }));
    EXPECT_EQ(owner.Codes(), (std::vector<int>{3, 4, 3}));
    ASSERT_EQ(wnd.GetReceiveQueue().size(), 2u);
    EXPECT_EQ(wnd.GetReceiveQueue()[0].m_strData.size(), 1000u);
    EXPECT_EQ(ntohs(wnd.GetReceiveQueue()[1].m_Address.sin_port), nPeerPort);

    // With a partner set, datagrams of others are dropped.
    owner.m_aNotes.clear();
    ASSERT_TRUE(wnd.SetPartner("127.0.0.1", nPeerPort + 1 == 65536 ? 1 : nPeerPort + 1));
    sendto(nPeer, "x", 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (int i = 0; i < 3; ++i)
        wnd.Poll();
    EXPECT_TRUE(owner.m_aNotes.empty());

    ASSERT_TRUE(wnd.Send("hello", "127.0.0.1", nPeerPort));
    ASSERT_TRUE(wnd.Send("again", "127.0.0.1", nPeerPort));
    EXPECT_TRUE(PollUntil(wnd, [&] { return owner.m_aNotes.size() >= 2; }));
    EXPECT_EQ(owner.Codes(), (std::vector<int>{1, 1}));
    EXPECT_EQ(owner.m_aNotes[1].m_strData, "again");
    char buffer[16] = {};
    EXPECT_EQ(recv(nPeer, buffer, sizeof buffer, MSG_DONTWAIT), 5);
    EXPECT_FALSE(wnd.Send("x", "256.0.0.1", 1));
    close(nPeer);
}

TEST(CDatagramSocketWnd, AFullReceiveQueueDropsTheNewestAndSaysSoOnceUntilThereIsRoom)
{
    SOwner owner;
    CDatagramSocketWnd wnd;
    owner.Attach(wnd);
    wnd.SetReceiveLimit(4);
    ASSERT_TRUE(wnd.Open("127.0.0.1", 0));
    const sockaddr_in to = Loopback(wnd.GetLocalPort());
    const int nPeer = socket(AF_INET, SOCK_DGRAM, 0);
    const auto Flood = [&](const std::string& strFirst, int nCount)
    {
        for (int i = 0; i < nCount; ++i)
        {
            const std::string str = strFirst + std::to_string(i);
            sendto(nPeer, str.data(), str.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                   sizeof to);
        }
    };
    Flood("a", 10);
    EXPECT_TRUE(PollUntil(wnd, [&] { return wnd.GetDroppedCount() == 6; }));
    EXPECT_EQ(owner.Codes(), (std::vector<int>{3, 3, 3, 3, 4}));
    EXPECT_EQ(wnd.GetLastError(), ENOBUFS);
    ASSERT_EQ(wnd.GetReceiveQueue().size(), 4u);
    EXPECT_EQ(wnd.GetReceiveQueue().back().m_strData, "a3"); // the oldest are kept

    // The owner takes two: two more fit, the next is dropped and said again.
    owner.m_aNotes.clear();
    wnd.GetReceiveQueue().pop_front();
    wnd.GetReceiveQueue().pop_front();
    Flood("b", 3);
    EXPECT_TRUE(PollUntil(wnd, [&] { return wnd.GetDroppedCount() == 7; }));
    EXPECT_EQ(owner.Codes(), (std::vector<int>{3, 3, 4}));
    EXPECT_EQ(wnd.GetReceiveQueue().back().m_strData, "b1");
    close(nPeer);
}

TEST(CStreamSocketWnd, AFullReceiveQueueHoldsAFloodingPeerBackAndLosesNoByte)
{
    SStreamPair s;
    s.connection.SetReceiveLimit(8);
    std::string strData(300000, '\0');
    for (std::size_t i = 0; i < strData.size(); ++i)
        strData[i] = static_cast<char>('a' + i % 23);
    std::thread flood(
        [&]
        {
            send(s.nPeer, strData.data(), strData.size(), MSG_NOSIGNAL);
            shutdown(s.nPeer, SHUT_WR);
        });
    // The owner is slow: it takes the blocks only every tenth tick.
    std::string strReceived;
    std::size_t nMost = 0;
    int nTick = 0;
    const bool bClosed = PollUntil(s.connection,
                                   [&]
                                   {
                                       auto& aQueue = s.connection.GetReceiveQueue();
                                       nMost = std::max(nMost, aQueue.size());
                                       if (++nTick % 10 == 0)
                                           for (; !aQueue.empty(); aQueue.pop_front())
                                               strReceived += aQueue.front();
                                       return !s.owner.m_aNotes.empty() &&
                                              s.owner.m_aNotes.back().m_nCode == 2 * 256 + 7;
                                   });
    flood.join();
    EXPECT_TRUE(bClosed);
    for (auto& aQueue = s.connection.GetReceiveQueue(); !aQueue.empty(); aQueue.pop_front())
        strReceived += aQueue.front();
    EXPECT_EQ(nMost, 8u);
    EXPECT_TRUE(strReceived == strData) << strReceived.size() << " of " << strData.size();
    std::size_t nFull = 0, nBlocks = 0;
    for (const SSocketNote& note : s.owner.m_aNotes)
    {
        nFull += note.m_nCode == 2 * 256 + 4 ? 1 : 0;
        nBlocks += note.m_nCode == 2 * 256 + 3 ? 1 : 0;
    }
    // Said when the queue filled, once each time it filled.
    EXPECT_GE(nFull, 1u);
    EXPECT_LE(nFull, (nBlocks + 7) / 8);
}

TEST(CStreamSocketWnd, TimerOneDropsAPartlySentBlockAndTheNextBlockGoesOutWhole)
{
    SStreamPair s(4096);
    const std::string strBlock(4000000, 'q');
    s.connection.Send(strBlock);
    // Sends until the far end's buffer is full and the block is only partly out.
    EXPECT_TRUE(PollUntil(s.connection, [&] { return s.connection.GetSendCalls() >= 2; }));
    ASSERT_TRUE(s.owner.m_aNotes.empty());
    s.connection.OnTimer(1);
    ASSERT_EQ(s.owner.Codes(), (std::vector<int>{2 * 256 + 2}));
    EXPECT_EQ(s.owner.m_aNotes[0].m_strData.size(), strBlock.size());
    s.owner.m_aNotes.clear();

    // The far end reads what came of the dropped block, then the next block from its start.
    s.connection.Send("next");
    std::string strReceived;
    EXPECT_TRUE(PollUntil(s.connection,
                          [&]
                          {
                              char buffer[65536];
                              const ssize_t n = recv(s.nPeer, buffer, sizeof buffer, MSG_DONTWAIT);
                              if (n > 0)
                                  strReceived.append(buffer, static_cast<std::size_t>(n));
                              return strReceived.size() >= 4 &&
                                     strReceived.compare(strReceived.size() - 4, 4, "next") == 0 &&
                                     !s.owner.m_aNotes.empty();
                          }));
    EXPECT_EQ(strReceived.find_first_not_of('q'), strReceived.size() - 4);
    EXPECT_LT(strReceived.size(), strBlock.size());
    EXPECT_EQ(s.owner.Codes(), (std::vector<int>{2 * 256 + 1}));
    EXPECT_EQ(s.owner.m_aNotes[0].m_strData, "next");
}

TEST(CDatagramSocketWnd, ADatagramTheSocketRefusesFailsAndTheNextOneStillGoesOut)
{
    SOwner owner;
    CDatagramSocketWnd wnd;
    owner.Attach(wnd);
    ASSERT_TRUE(wnd.Open("127.0.0.1", 0));
    const int nPort = wnd.GetLocalPort();
    const std::string strTooLong(70000, 'z'); // more than a datagram can hold
    ASSERT_TRUE(wnd.Send(strTooLong, "127.0.0.1", nPort));
    ASSERT_TRUE(wnd.Send("fine", "127.0.0.1", nPort));
    EXPECT_TRUE(PollUntil(wnd, [&] { return owner.m_aNotes.size() >= 3; }));
    ASSERT_EQ(owner.Codes(), (std::vector<int>{2, 1, 3})); // the second one reaches itself
    EXPECT_EQ(owner.m_aNotes[0].m_strData.size(), strTooLong.size());
    EXPECT_EQ(wnd.GetLastError(), EMSGSIZE);
    EXPECT_EQ(owner.m_aNotes[1].m_strData, "fine");
    EXPECT_EQ(wnd.GetSendQueueLength(), 0u);
    ASSERT_EQ(wnd.GetReceiveQueue().size(), 1u);
    EXPECT_EQ(wnd.GetReceiveQueue()[0].m_strData, "fine");
}
