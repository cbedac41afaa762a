#include "data/KlvServerWnd.h"
#include "document/QoremuDoc.h"
#include "platform/Messages.h"
#include "platform/Paths.h"

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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
        else
            CKlvServerHost::RunRemoteCommand(strText, strReply);
    }
    CQoremuDoc* m_pDoc = nullptr;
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

    std::ofstream(strPath) << "# planner link\n address = 0.0.0.0 \nport=7000\n\nallow=10.0.0.1\n"
                              "allow=10.0.0.2\nhost=planner\n";
    ASSERT_TRUE(settings.Read(strPath, strError));
    EXPECT_EQ(settings.m_strAddress, "0.0.0.0");
    EXPECT_EQ(settings.m_nPort, 7000);
    EXPECT_EQ(settings.m_strHost, "planner");
    EXPECT_TRUE(settings.IsAllowed("10.0.0.2"));
    EXPECT_FALSE(settings.IsAllowed("127.0.0.1")); // the list replaces the loopback default

    const char* bad[] = {"port=70000\n", "port=-1\n", "address=planner\n", "allow=*\n", "allow\n",
                         "user=x\n",     "host=\n"};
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
}
