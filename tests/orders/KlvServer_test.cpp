#include "data/KlvServerWnd.h"
#include "document/QoremuDoc.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/Paths.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
class CDocHost : public CKlvServerHost
{
public:
    CQoremuDoc* GetActiveDocument() override { return m_pDoc; }
    void RunRemoteCommand(const std::string& strText, std::string& strReply) override
    {
        ++m_nRuns;
        if (strText == "LONG")
            strReply.assign(2000, 'x');
        else if (strText == "STOP SERVER" && m_pServer != nullptr)
            m_pServer->Stop(); // as the user's stop command from a box's own event loop
        else
            CKlvServerHost::RunRemoteCommand(strText, strReply);
    }
    CQoremuDoc* m_pDoc = nullptr;
    CKlvServerWnd* m_pServer = nullptr;
    int m_nRuns = 0;
};

// A server on an ephemeral loopback port with its own settings file.
struct SServer
{
    explicit SServer(const std::string& strSettings = std::string())
    {
        m_strFolder = qpath::CreateTempFolder("qoremu_klv_");
        const std::string strPath = m_strFolder + "/klvserver.cfg";
        std::ofstream(strPath) << "port=0\n" << strSettings;
        m_Server.SetSettingsPath(strPath);
        m_Host.m_pDoc = &m_Doc;
    }
    ~SServer() { std::filesystem::remove_all(m_strFolder); }
    CQoremuDoc m_Doc;
    CDocHost m_Host;
    CKlvServerWnd m_Server;
    std::string m_strFolder;
};

int Connect(int nPort, const char* pszFrom = "127.0.0.1")
{
    const int n = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, pszFrom, &from.sin_addr);
    bind(n, reinterpret_cast<const sockaddr*>(&from), sizeof from);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(nPort));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (connect(n, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0)
    {
        close(n);
        return -1;
    }
    return n;
}

// Polls the server as the frame's tick would until the client has an answer (or the peer
// closed: then "<closed>"), at most two seconds.
std::string Await(CKlvServerWnd& server, int nClient)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end)
    {
        server.Poll();
        pollfd fd{nClient, POLLIN, 0};
        if (poll(&fd, 1, 1) > 0)
        {
            char buffer[4096];
            const ssize_t n = recv(nClient, buffer, sizeof buffer, 0);
            return n <= 0 ? "<closed>" : std::string(buffer, static_cast<std::size_t>(n));
        }
    }
    return "<nothing>";
}

std::string Exchange(CKlvServerWnd& server, int nClient, const std::string& strText)
{
    send(nClient, strText.data(), strText.size(), MSG_NOSIGNAL);
    return Await(server, nClient);
}
} // namespace

TEST(KlvServerSettings, ReadsItsKeysAndRefusesALineItCannotRead)
{
    const std::string strFolder = qpath::CreateTempFolder("qoremu_klvcfg_");
    const std::string strPath = strFolder + "/klvserver.cfg";
    SKlvServerSettings settings;
    std::string strError;
    ASSERT_TRUE(settings.Read(strFolder + "/none.cfg", strError)); // no file: the defaults
    EXPECT_EQ(settings.m_strAddress, "127.0.0.1");
    EXPECT_EQ(settings.m_nPort, -1);
    EXPECT_TRUE(settings.IsAllowed("127.0.0.1"));
    EXPECT_FALSE(settings.IsAllowed("10.0.0.1"));

    EXPECT_EQ(settings.m_nMaxClients, 256);
    EXPECT_EQ(settings.m_nLineWaitMs, 200);
    EXPECT_EQ(settings.m_nPostQueue, 1000);
    EXPECT_EQ(settings.m_nIdleSeconds, 300);

    std::ofstream(strPath) << "# planner link\n address = 0.0.0.0 \nport=7000\n\nallow=10.0.0.1\n"
                              "allow=10.0.0.2\nhost=planner\nclients=4\nlinewait=0\npostqueue=7\n"
                              "idle=0\n";
    ASSERT_TRUE(settings.Read(strPath, strError));
    EXPECT_EQ(settings.m_nMaxClients, 4);
    EXPECT_EQ(settings.m_nLineWaitMs, 0);
    EXPECT_EQ(settings.m_nPostQueue, 7);
    EXPECT_EQ(settings.m_nIdleSeconds, 0);
    EXPECT_EQ(settings.m_strAddress, "0.0.0.0");
    EXPECT_EQ(settings.m_nPort, 7000);
    EXPECT_EQ(settings.m_strHost, "planner");
    EXPECT_TRUE(settings.IsAllowed("10.0.0.2"));
    EXPECT_FALSE(settings.IsAllowed("127.0.0.1")); // the list replaces the loopback default

    const char* bad[] = {"port=70000\n",   "port=-1\n",     "address=planner\n", "allow=*\n",
                         "allow\n",        "user=x\n",      "host=\n",           "clients=0\n",
                         "clients=4097\n", "linewait=-1\n", "linewait=1e3\n",    "postqueue=0\n",
                         "postqueue=\n",   "idle=86401\n",  "idle=-1\n",         "idle=5m\n"};
    for (const char* psz : bad)
    {
        SCOPED_TRACE(psz);
        std::ofstream(strPath) << "port=1\n" << psz;
        strError.clear();
        EXPECT_FALSE(settings.Read(strPath, strError));
        EXPECT_NE(strError.find("line 2"), std::string::npos) << strError;
        EXPECT_EQ(settings.m_nPort, -1); // nothing half read
    }
    std::filesystem::remove_all(strFolder);
}

TEST(KlvServer, AnswersCommandsOverLoopbackInOrderAndCutsLongReplies)
{
    CScopedMessageRecorder messages;
    SServer s;
    ASSERT_TRUE(s.m_Server.Start(&s.m_Host, CKlvServerWnd::DEFAULT_PORT));
    EXPECT_TRUE(s.m_Server.IsRunning());
    const int nPort = s.m_Server.GetListeningPort();
    ASSERT_GT(nPort, 0);
    const int nClient = Connect(nPort);
    ASSERT_GE(nClient, 0);

    const std::string strCreate = Exchange(s.m_Server, nClient, "CREATE,CONVEYER,1.5,2,0\n");
    EXPECT_EQ(strCreate.rfind("Vemto :STRAIGHT_CONVEYER_", 0), 0u) << strCreate;
    EXPECT_EQ(strCreate.back(), '\n'); // the answer ends as its command did
    EXPECT_EQ(s.m_Doc.GetElementCount(), 1u);
    EXPECT_EQ(Exchange(s.m_Server, nClient, "NEW\n"), "Vemto :New document\n");
    EXPECT_EQ(Exchange(s.m_Server, nClient, "NEW\r\n"), "Vemto :New document\r\n");
    EXPECT_EQ(Exchange(s.m_Server, nClient, "NEW \n"), "Vemto :\n"); // not "NEW"
    // A zero byte ends a command as a line end does.
    EXPECT_EQ(Exchange(s.m_Server, nClient, std::string("NEW\0", 4)),
              std::string("Vemto :New document\0", 20));
    const std::string strLong = Exchange(s.m_Server, nClient, "LONG\n");
    EXPECT_EQ(strLong.size(), 1024u);
    EXPECT_EQ(strLong, "Vemto :" + std::string(1016, 'x') + "\n");

    // Without an active model window the reply is empty.
    s.m_Host.m_pDoc = nullptr;
    EXPECT_EQ(Exchange(s.m_Server, nClient, "START\n"), "Vemto :\n");
    s.m_Host.m_pDoc = &s.m_Doc;

    for (int i = 0; i < 1000; ++i)
    {
        const std::string strWanted = i % 2 ? "Vemto :MOVE\n" : "Vemto :START Simulation\n";
        const std::string strLine =
            i % 2 ? "MOVE," + s.m_Doc.GetLastElement()->GetName() + ",0.001,0,0\n" : "START\n";
        ASSERT_EQ(Exchange(s.m_Server, nClient, strLine), strWanted) << i;
    }
    EXPECT_NEAR(s.m_Doc.GetLastElement()->GetPositionX(), 2.0f, 1e-3f);
    EXPECT_EQ(messages.GetCount(), 0u);

    // A second client is served beside the first.
    const int nSecond = Connect(nPort);
    ASSERT_GE(nSecond, 0);
    EXPECT_EQ(Exchange(s.m_Server, nSecond, "NEW\n"), "Vemto :New document\n");
    EXPECT_EQ(Exchange(s.m_Server, nClient, "STOP\n"), "Vemto :STOP Simulation\n");
    EXPECT_EQ(s.m_Server.GetClientCount(), 2u);
    close(nClient);

    EXPECT_TRUE(s.m_Server.Stop());
    EXPECT_FALSE(s.m_Server.IsRunning());
    EXPECT_EQ(s.m_Server.GetListeningPort(), -1);
    EXPECT_EQ(Await(s.m_Server, nSecond), "<closed>");
    close(nSecond);
    EXPECT_LT(Connect(nPort), 0);
}

TEST(KlvServer, APeerNotOnTheAllowListIsClosedBeforeAnyCommandRuns)
{
    CScopedMessageRecorder messages;
    // Listening on every loopback address, allowing one of them only.
    SServer s("address=0.0.0.0\nallow=127.0.0.2\n");
    ASSERT_TRUE(s.m_Server.Start(&s.m_Host, 0));
    const int nPort = s.m_Server.GetListeningPort();
    const int nRefused = Connect(nPort, "127.0.0.1");
    ASSERT_GE(nRefused, 0);
    send(nRefused, "CREATE,CONVEYER,0,0,0\n", 22, MSG_NOSIGNAL);
    EXPECT_EQ(Await(s.m_Server, nRefused), "<closed>");
    close(nRefused);
    EXPECT_EQ(s.m_Host.m_nRuns, 0);
    EXPECT_EQ(s.m_Doc.GetElementCount(), 0u);
    ASSERT_FALSE(s.m_Server.GetLog().empty());
    EXPECT_NE(s.m_Server.GetLog().back().find("refused a connection from 127.0.0.1"),
              std::string::npos);

    const int nAllowed = Connect(nPort, "127.0.0.2");
    ASSERT_GE(nAllowed, 0);
    EXPECT_EQ(Exchange(s.m_Server, nAllowed, "STOP\n"), "Vemto :STOP Simulation\n");
    EXPECT_EQ(s.m_Host.m_nRuns, 1);
    close(nAllowed);
    EXPECT_EQ(messages.GetCount(), 0u);
}

TEST(KlvServer, StartFailuresShowTheirMessageAndStopClosesWhatIsLeft)
{
    CScopedMessageRecorder messages;
    SServer first;
    ASSERT_TRUE(first.m_Server.Start(&first.m_Host, 0));
    const int nPort = first.m_Server.GetListeningPort();

    // The port is taken: "Bind Error"; the server stays marked running until stopped.
    SServer second("port=" + std::to_string(nPort) + "\n");
    EXPECT_FALSE(second.m_Server.Start(&second.m_Host, CKlvServerWnd::DEFAULT_PORT));
    EXPECT_TRUE(messages.Contains("Bind Error"));
    EXPECT_TRUE(second.m_Server.IsRunning());
    EXPECT_TRUE(second.m_Server.Stop());
    EXPECT_FALSE(second.m_Server.IsRunning());

    // A settings line it cannot read: no socket at all, and the message names the line.
    messages.Clear();
    SServer third("allow=everyone\n");
    EXPECT_FALSE(third.m_Server.Start(&third.m_Host, 0));
    EXPECT_TRUE(messages.Contains("Start Up Error"));
    EXPECT_TRUE(messages.Contains("line 2"));
    EXPECT_EQ(third.m_Server.GetListeningPort(), -1);
    third.m_Server.Poll(); // nothing to poll

    // No socket can be made (every descriptor in use): "WSAAsyncSelect Error".
    messages.Clear();
    SServer fourth;
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit few = old;
    few.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
    std::vector<int> aHeld;
    for (int fd = dup(0); fd >= 0; fd = dup(0))
        aHeld.push_back(fd);
    const bool bStarted = fourth.m_Server.Start(&fourth.m_Host, 0);
    for (int fd : aHeld)
        close(fd);
    setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_FALSE(bStarted);
    EXPECT_TRUE(messages.Contains("WSAAsyncSelect Error"));
    EXPECT_FALSE(messages.Contains("Start Up Error"));
    EXPECT_TRUE(fourth.m_Server.IsRunning());
    EXPECT_EQ(fourth.m_Server.GetListeningPort(), -1);
    EXPECT_TRUE(fourth.m_Server.Stop());
}

namespace
{
// Polls the server as the tick would until the client has nAnswers answers ending in chEnd (or
// it closed), at most ten seconds; the answers in the order they came.
std::vector<std::string> AwaitKlvAnswers(CKlvServerWnd& server, int nClient, std::size_t nAnswers,
                                         char chEnd = '\n')
{
    std::vector<std::string> aAnswers;
    std::string strPart;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (aAnswers.size() < nAnswers && std::chrono::steady_clock::now() < end)
    {
        server.Poll();
        pollfd fd{nClient, POLLIN, 0};
        if (poll(&fd, 1, 1) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = recv(nClient, buffer, sizeof buffer, 0);
        if (n <= 0)
        {
            aAnswers.push_back("<closed>");
            break;
        }
        for (ssize_t i = 0; i < n; ++i)
        {
            strPart += buffer[i];
            if (buffer[i] == chEnd)
            {
                aAnswers.push_back(strPart);
                strPart.clear();
            }
        }
    }
    return aAnswers;
}

// Polls the server a few ticks' worth without waiting for anything.
void PollKlvTicks(CKlvServerWnd& server, int nTicks = 5)
{
    for (int i = 0; i < nTicks; ++i)
    {
        server.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
} // namespace

TEST(KlvServer, CommandsAreFramedByLineEndsWhateverTheSendsAndOverLongOnesAreRefusedWhole)
{
    CScopedMessageRecorder messages;
    CScopedTestClock clock; // the time stands: no command is taken whole for want of bytes
    SServer s;
    ASSERT_TRUE(s.m_Server.Start(&s.m_Host, 0));
    const int nPort = s.m_Server.GetListeningPort();
    const int nFirst = Connect(nPort);
    ASSERT_EQ(Exchange(s.m_Server, nFirst, "CREATE,CONVEYER,0,0,0\n").rfind("Vemto :STRAIGHT", 0),
              0u);
    close(nFirst);
    const std::string strName = s.m_Doc.GetLastElement()->GetName();
    const std::string strMove = "MOVE," + strName + ",1,0,0";
    // An over-long line that holds creations where a cut into blocks would have found them.
    std::string strFlood;
    while (strFlood.size() < 2000)
        strFlood += "CREATE,CONVEYER,1,2,0";

    struct
    {
        const char* pszCase;
        std::vector<std::string> aSends; // sent with a few ticks between them
        std::vector<std::string> aAnswers;
    } const aCases[] = {
        {"pipelined",
         {"NEW\nSTART\n" + strMove + "\nSTOP\nNEW\n"},
         {"Vemto :New document\n", "Vemto :START Simulation\n", "Vemto :MOVE\n",
          "Vemto :STOP Simulation\n", "Vemto :New document\n"}},
        {"split anywhere",
         {"NE", "W\nST", "OP", "\n"},
         {"Vemto :New document\n", "Vemto :STOP Simulation\n"}},
        {"blank lines and CR LF", {"\r\n\nNEW\r\n\n\n"}, {"Vemto :New document\r\n"}},
        {"1023 characters",
         {strMove + std::string(1023 - strMove.size(), ' ') + "\n"},
         {"Vemto :MOVE\n"}},
        {"1024 characters",
         {strMove + std::string(1024 - strMove.size(), ' ') + "\nNEW\n"},
         {"Vemto :Parse Error\n", "Vemto :New document\n"}},
        {"over-long in parts",
         {strFlood.substr(0, 700), strFlood.substr(700), "\n" + strMove + "\n"},
         {"Vemto :Parse Error\n", "Vemto :MOVE\n"}},
    };
    int nMoves = 0;
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        const int nClient = Connect(nPort);
        ASSERT_GE(nClient, 0);
        for (const std::string& str : c.aSends)
        {
            ASSERT_EQ(send(nClient, str.data(), str.size(), MSG_NOSIGNAL), ssize_t(str.size()));
            PollKlvTicks(s.m_Server);
        }
        EXPECT_EQ(AwaitKlvAnswers(s.m_Server, nClient, c.aAnswers.size()), c.aAnswers);
        for (const std::string& str : c.aAnswers)
            nMoves += str == "Vemto :MOVE\n" ? 1 : 0;
        close(nClient);
    }

    // A megabyte without a line end, sent as fast as the connection takes it, is one refused
    // command; what follows its end is a command again.
    std::string strMegabyte;
    while (strMegabyte.size() < 1000000)
        strMegabyte += strFlood;
    strMegabyte += "\nNEW\n";
    const int nClient = Connect(nPort);
    std::thread sender([&]
                       { send(nClient, strMegabyte.data(), strMegabyte.size(), MSG_NOSIGNAL); });
    EXPECT_EQ(AwaitKlvAnswers(s.m_Server, nClient, 2),
              (std::vector<std::string>{"Vemto :Parse Error\n", "Vemto :New document\n"}));
    sender.join();
    close(nClient);

    EXPECT_EQ(s.m_Doc.GetElementCount(), 1u); // no creation slipped through
    EXPECT_FLOAT_EQ(s.m_Doc.GetLastElement()->GetPositionX(), float(nMoves));
    EXPECT_EQ(nMoves, 3);
    EXPECT_EQ(messages.GetCount(), 0u);
    const auto& aLog = s.m_Server.GetLog();
    ASSERT_FALSE(aLog.empty());
    EXPECT_NE(aLog.back().find("refused a command of " + std::to_string(strMegabyte.size() - 5) +
                               " bytes"),
              std::string::npos)
        << aLog.back();
}

TEST(KlvServer, ACommandWithoutAnEndIsTakenWholeWhenThePeerPausesOrCloses)
{
    CScopedMessageRecorder messages;
    CScopedTestClock clock;
    SServer s("linewait=200\n");
    ASSERT_TRUE(s.m_Server.Start(&s.m_Host, 0));
    const int nClient = Connect(s.m_Server.GetListeningPort());
    PollKlvTicks(s.m_Server);
    send(nClient, "NE", 2, MSG_NOSIGNAL);
    PollKlvTicks(s.m_Server);
    clock.Advance(0.15); // a pause shorter than the wait: the command goes on
    send(nClient, "W", 1, MSG_NOSIGNAL);
    PollKlvTicks(s.m_Server);
    clock.Advance(0.15);
    PollKlvTicks(s.m_Server);
    pollfd fd{nClient, POLLIN, 0};
    EXPECT_EQ(poll(&fd, 1, 0), 0); // no answer yet
    clock.Advance(0.1);
    EXPECT_EQ(Await(s.m_Server, nClient), "Vemto :New document"); // as it came: without an end

    // The peer's end of sending ends its last command too; the server closes after answering.
    send(nClient, "START", 5, MSG_NOSIGNAL);
    shutdown(nClient, SHUT_WR);
    EXPECT_EQ(Await(s.m_Server, nClient), "Vemto :START Simulation");
    EXPECT_EQ(Await(s.m_Server, nClient), "<closed>");
    close(nClient);
    EXPECT_EQ(s.m_Server.GetClientCount(), 0u);
    EXPECT_EQ(messages.GetCount(), 0u);
}

// The address sanitizer keeps freed memory aside for a while: the resident memory then says
// nothing about what the server keeps.
#if defined(__SANITIZE_ADDRESS__)
#define QOREMU_KLV_RSS_MEANINGFUL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QOREMU_KLV_RSS_MEANINGFUL 0
#endif
#endif
#ifndef QOREMU_KLV_RSS_MEANINGFUL
#define QOREMU_KLV_RSS_MEANINGFUL 1
#endif

namespace
{
// The resident memory of this process in kilobytes.
long ResidentKlvKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    long nPages = 0, nResident = 0;
    statm >> nPages >> nResident;
    return nResident * (sysconf(_SC_PAGESIZE) / 1024);
}

// nClients peers on loopback connect at once, each sends nCommands commands in one go (MOVE by
// one metre and NEW by turns) and reads its answers; the server is polled at the frame's tick
// of 20 ms meanwhile. True when every peer got every answer, in order.
bool RunKlvLoad(CKlvServerWnd& server, const std::string& strElement, int nClients, int nCommands,
                std::string& strFault)
{
    const int nPort = server.GetListeningPort();
    std::atomic<bool> bDone{false};
    std::string strClientFault;
    std::thread peers(
        [&]
        {
            struct SPeer
            {
                int m_nSocket = -1;
                std::string m_strOut;
                std::size_t m_nSent = 0;
                std::string m_strIn;
                int m_nAnswers = 0;
            };
            std::vector<SPeer> aPeers(static_cast<std::size_t>(nClients));
            std::string strCommands;
            for (int i = 0; i < nCommands; ++i)
                strCommands += i % 2 == 0 ? "MOVE," + strElement + ",1,0,0\n" : "NEW\n";
            for (SPeer& peer : aPeers)
            {
                peer.m_nSocket = Connect(nPort);
                if (peer.m_nSocket < 0)
                {
                    strClientFault = "a peer could not connect";
                    bDone = true;
                    return;
                }
                fcntl(peer.m_nSocket, F_SETFL, O_NONBLOCK);
                peer.m_strOut = strCommands;
            }
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            std::vector<pollfd> aFds(aPeers.size());
            int nFinished = 0;
            char buffer[8192];
            while (nFinished < nClients && std::chrono::steady_clock::now() < end)
            {
                for (std::size_t i = 0; i < aPeers.size(); ++i)
                    aFds[i] = pollfd{
                        aPeers[i].m_nSocket,
                        static_cast<short>(
                            POLLIN | (aPeers[i].m_nSent < aPeers[i].m_strOut.size() ? POLLOUT : 0)),
                        0};
                if (poll(aFds.data(), aFds.size(), 10) <= 0)
                    continue;
                for (std::size_t i = 0; i < aPeers.size(); ++i)
                {
                    SPeer& peer = aPeers[i];
                    if ((aFds[i].revents & POLLOUT) != 0)
                    {
                        const ssize_t n = send(peer.m_nSocket, peer.m_strOut.data() + peer.m_nSent,
                                               peer.m_strOut.size() - peer.m_nSent, MSG_NOSIGNAL);
                        if (n > 0)
                            peer.m_nSent += static_cast<std::size_t>(n);
                    }
                    if ((aFds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                        continue;
                    const ssize_t n = recv(peer.m_nSocket, buffer, sizeof buffer, 0);
                    if (n <= 0)
                    {
                        strClientFault = "the server closed a peer";
                        nFinished = nClients;
                        break;
                    }
                    peer.m_strIn.append(buffer, static_cast<std::size_t>(n));
                    std::size_t nEnd;
                    while ((nEnd = peer.m_strIn.find('\n')) != std::string::npos)
                    {
                        const std::string strWanted =
                            peer.m_nAnswers % 2 == 0 ? "Vemto :MOVE" : "Vemto :New document";
                        if (peer.m_strIn.compare(0, nEnd, strWanted) != 0 && strClientFault.empty())
                            strClientFault = "answer " + std::to_string(peer.m_nAnswers) + " was " +
                                             peer.m_strIn.substr(0, nEnd);
                        peer.m_strIn.erase(0, nEnd + 1);
                        if (++peer.m_nAnswers == nCommands)
                            ++nFinished;
                    }
                }
            }
            int nAnswered = 0;
            for (SPeer& peer : aPeers)
            {
                nAnswered += peer.m_nAnswers;
                close(peer.m_nSocket);
            }
            if (strClientFault.empty() && nAnswered != nClients * nCommands)
                strClientFault = std::to_string(nAnswered) + " of " +
                                 std::to_string(nClients * nCommands) + " commands answered";
            bDone = true;
        });
    while (!bDone)
    {
        server.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    peers.join();
    // The closed peers leave.
    for (int i = 0; i < 50 && server.GetClientCount() > 0; ++i)
    {
        server.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    strFault = strClientFault;
    return strFault.empty();
}
} // namespace

TEST(KlvServer, TwoHundredClientsSendingAHundredCommandsEachAtOnceAreAllAnswered)
{
    CScopedMessageRecorder messages;
    SServer s;
    ASSERT_TRUE(s.m_Server.Start(&s.m_Host, CKlvServerWnd::DEFAULT_PORT));
    const int nFirst = Connect(s.m_Server.GetListeningPort());
    ASSERT_EQ(Exchange(s.m_Server, nFirst, "CREATE,CONVEYER,0,0,0\n").rfind("Vemto :STRAIGHT", 0),
              0u);
    close(nFirst);
    const std::string strName = s.m_Doc.GetLastElement()->GetName();

    // Two rounds: the second one must not grow the memory the first one left.
    std::string strFault;
    ASSERT_TRUE(RunKlvLoad(s.m_Server, strName, 200, 100, strFault)) << strFault;
    const long nAfterFirst = ResidentKlvKilobytes();
    ASSERT_TRUE(RunKlvLoad(s.m_Server, strName, 200, 100, strFault)) << strFault;
    const long nAfterSecond = ResidentKlvKilobytes();
    if (QOREMU_KLV_RSS_MEANINGFUL)
    {
        EXPECT_LT(nAfterSecond - nAfterFirst, 4096) << nAfterFirst << " kB, then " << nAfterSecond;
    }
    // Every MOVE ran exactly once: 2 rounds x 200 clients x 50 moves of one metre.
    EXPECT_FLOAT_EQ(s.m_Doc.GetLastElement()->GetPositionX(), 20000.0f);
    EXPECT_EQ(s.m_Server.GetClientCount(), 0u);
    EXPECT_EQ(messages.GetCount(), 0u);
}

TEST(KlvServer, AClientThatResetsIsLoggedAndClosedWhileTheOthersAreServed)
{
    CScopedMessageRecorder messages;
    SServer s;
    ASSERT_TRUE(s.m_Server.Start(&s.m_Host, 0));
    const int nPort = s.m_Server.GetListeningPort();
    const int nStaying = Connect(nPort);
    EXPECT_EQ(Exchange(s.m_Server, nStaying, "START\n"), "Vemto :START Simulation\n");
    const int nResetting = Connect(nPort);
    for (int i = 0; i < 100 && s.m_Server.GetClientCount() < 2; ++i)
        PollKlvTicks(s.m_Server, 1);
    ASSERT_EQ(s.m_Server.GetClientCount(), 2u);
    // Half a command, then a close that resets the connection.
    send(nResetting, "CREATE,CONV", 11, MSG_NOSIGNAL);
    const linger reset{1, 0};
    setsockopt(nResetting, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(nResetting);
    for (int i = 0; i < 100 && s.m_Server.GetClientCount() > 1; ++i)
        PollKlvTicks(s.m_Server, 1);
    EXPECT_EQ(s.m_Server.GetClientCount(), 1u);
    EXPECT_EQ(messages.GetCount(), 0u); // no box stops the tick
    ASSERT_FALSE(s.m_Server.GetLog().empty());
    EXPECT_NE(s.m_Server.GetLog().back().find("the connection from 127.0.0.1 was reset"),
              std::string::npos)
        << s.m_Server.GetLog().back();
    EXPECT_EQ(Exchange(s.m_Server, nStaying, "STOP\n"), "Vemto :STOP Simulation\n");
    EXPECT_EQ(s.m_Doc.GetElementCount(), 0u);
    close(nStaying);
}

namespace
{
// Whether the server still holds the connection: the peer has read no end of it.
bool IsKlvOpen(int nClient)
{
    pollfd fd{nClient, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0)
        return true;
    char ch = 0;
    return recv(nClient, &ch, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

bool KlvLogHas(const CKlvServerWnd& server, const std::string& strText)
{
    for (const std::string& strLine : server.GetLog())
        if (strLine.find(strText) != std::string::npos)
            return true;
    return false;
}
} // namespace

TEST(KlvServer, IdleConnectionsAtTheLimitMakeWayForWorkingClients)
{
    CScopedMessageRecorder messages;
    CScopedTestClock clock;
    SServer s; // the default settings
    ASSERT_TRUE(s.m_Server.Start(&s.m_Host, 0));
    const int nPort = s.m_Server.GetListeningPort();
    const auto nLimit = static_cast<std::size_t>(SKlvServerSettings::DEFAULT_CLIENTS);
    std::vector<int> aIdle;
    for (std::size_t i = 0; i < nLimit; ++i)
    {
        aIdle.push_back(Connect(nPort));
        ASSERT_GE(aIdle.back(), 0) << i;
    }
    for (int i = 0; i < 1000 && s.m_Server.GetClientCount() < nLimit; ++i)
        PollKlvTicks(s.m_Server, 1);
    ASSERT_EQ(s.m_Server.GetClientCount(), nLimit);

    // They all came just now: a newcomer is refused rather than close one of them.
    const int nEarly = Connect(nPort);
    ASSERT_GE(nEarly, 0);
    EXPECT_EQ(Exchange(s.m_Server, nEarly, "NEW\n"), "<closed>");
    close(nEarly);
    EXPECT_TRUE(KlvLogHas(s.m_Server, "none has been quiet for a second"));

    // A minute later, still short of the idle time: a working client takes the place of the
    // client quiet the longest and gets its answers.
    clock.Advance(60.0);
    const int nWorking = Connect(nPort);
    ASSERT_GE(nWorking, 0);
    const std::string strCreate = Exchange(s.m_Server, nWorking, "CREATE,CONVEYER,0,0,0\n");
    ASSERT_EQ(strCreate.rfind("Vemto :STRAIGHT_CONVEYER_", 0), 0u) << strCreate;
    const std::string strName = s.m_Doc.GetLastElement()->GetName();
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(Exchange(s.m_Server, nWorking, "MOVE," + strName + ",1,0,0\n"), "Vemto :MOVE\n");
    EXPECT_FLOAT_EQ(s.m_Doc.GetLastElement()->GetPositionX(), 20.0f);
    EXPECT_TRUE(KlvLogHas(s.m_Server, "closed the connection from 127.0.0.1, quiet for 60 s, to "
                                      "admit one from 127.0.0.1"));

    // A second one takes the place of another idle client, not of the working one.
    clock.Advance(2.0);
    const int nSecond = Connect(nPort);
    ASSERT_GE(nSecond, 0);
    EXPECT_EQ(Exchange(s.m_Server, nSecond, "NEW\n"), "Vemto :New document\n");
    EXPECT_EQ(Exchange(s.m_Server, nWorking, "STOP\n"), "Vemto :STOP Simulation\n");
    EXPECT_EQ(s.m_Server.GetClientCount(), nLimit);
    PollKlvTicks(s.m_Server);
    std::size_t nClosed = 0;
    for (const int nIdle : aIdle)
        nClosed += IsKlvOpen(nIdle) ? 0 : 1;
    EXPECT_EQ(nClosed, 2u);
    EXPECT_EQ(messages.GetCount(), 0u);
    for (const int nIdle : aIdle)
        close(nIdle);
    close(nWorking);
    close(nSecond);
}

TEST(KlvServer, AClientQuietForTheIdleTimeIsClosedWhileOneSendingNowAndThenStaysOpen)
{
    const struct
    {
        const char* m_pszSettings;
        double m_dIdle; // s; 0: never closed for being quiet
    } cases[] = {{"", 300.0}, {"idle=45\n", 45.0}, {"idle=0\n", 0.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pszSettings);
        CScopedMessageRecorder messages;
        CScopedTestClock clock;
        SServer s(c.m_pszSettings);
        ASSERT_TRUE(s.m_Server.Start(&s.m_Host, 0));
        const int nPort = s.m_Server.GetListeningPort();
        const int nSilent = Connect(nPort); // never sends
        const int nDone = Connect(nPort);   // sends once, then nothing
        const int nTalker = Connect(nPort); // sends now and then
        ASSERT_EQ(Exchange(s.m_Server, nDone, "NEW\n"), "Vemto :New document\n");
        ASSERT_EQ(Exchange(s.m_Server, nTalker, "NEW\n"), "Vemto :New document\n");
        ASSERT_EQ(s.m_Server.GetClientCount(), 3u);

        // The talker sends every tenth of the idle time, for three idle times.
        const double dStep = (c.m_dIdle > 0.0 ? c.m_dIdle : 3600.0) / 10.0;
        for (int i = 1; i <= 30; ++i)
        {
            if (i == 10)
            {
                // Just short of the idle time the quiet ones are open still; at it they close.
                clock.Advance(dStep - 0.5);
                PollKlvTicks(s.m_Server);
                EXPECT_TRUE(IsKlvOpen(nSilent));
                EXPECT_TRUE(IsKlvOpen(nDone));
                clock.Advance(0.5);
            }
            else
                clock.Advance(dStep);
            ASSERT_EQ(Exchange(s.m_Server, nTalker, "NEW\n"), "Vemto :New document\n") << i;
            if (i == 10)
            {
                PollKlvTicks(s.m_Server);
                EXPECT_EQ(IsKlvOpen(nSilent), c.m_dIdle == 0.0);
                EXPECT_EQ(IsKlvOpen(nDone), c.m_dIdle == 0.0);
            }
        }
        EXPECT_TRUE(IsKlvOpen(nTalker));
        EXPECT_EQ(s.m_Server.GetClientCount(), c.m_dIdle > 0.0 ? 1u : 3u);
        EXPECT_EQ(KlvLogHas(s.m_Server, "closed the connection from 127.0.0.1: nothing came or "
                                        "went for " +
                                            std::to_string(static_cast<int>(c.m_dIdle)) + " s"),
                  c.m_dIdle > 0.0);
        EXPECT_EQ(messages.GetCount(), 0u);
        close(nSilent);
        close(nDone);
        close(nTalker);
    }
}

TEST(KlvServer, AStopWhileACommandRunsClosesEveryClientOnceThatCommandIsDone)
{
    CScopedMessageRecorder messages;
    SServer s;
    s.m_Host.m_pServer = &s.m_Server;
    ASSERT_TRUE(s.m_Server.Start(&s.m_Host, 0));
    const int nOther = Connect(s.m_Server.GetListeningPort());
    EXPECT_EQ(Exchange(s.m_Server, nOther, "NEW\n"), "Vemto :New document\n");
    const int nClient = Connect(s.m_Server.GetListeningPort());
    // The commands after the stop are not run.
    send(nClient, "STOP SERVER\nSTART\n", 18, MSG_NOSIGNAL);
    EXPECT_EQ(Await(s.m_Server, nClient), "<closed>");
    EXPECT_EQ(Await(s.m_Server, nOther), "<closed>");
    EXPECT_FALSE(s.m_Server.IsRunning());
    EXPECT_EQ(s.m_Server.GetClientCount(), 0u);
    EXPECT_FALSE(s.m_Doc.IsRunning());
    EXPECT_EQ(s.m_Host.m_nRuns, 1);
    close(nClient);
    close(nOther);
    EXPECT_EQ(messages.GetCount(), 0u);
}
