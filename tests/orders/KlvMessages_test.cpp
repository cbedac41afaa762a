#include "data/KlvMessageSender.h"
#include "data/KlvServerWnd.h"
#include "document/DocumentSettings.h"
#include "document/QoremuDoc.h"
#include "platform/Cp932.h"
#include "platform/HttpPost.h"
#include "platform/Messages.h"
#include "platform/Paths.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// A planning system's web server on a loopback port: it keeps each request (head and body) and
// answers every one with the status the test chose.
class CFormServer
{
public:
    explicit CFormServer(int nStatus = 200) : m_nStatus(nStatus)
    {
        m_nListen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
        EXPECT_EQ(bind(m_nListen, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
        socklen_t n = sizeof addr;
        getsockname(m_nListen, reinterpret_cast<sockaddr*>(&addr), &n);
        m_nPort = ntohs(addr.sin_port);
        listen(m_nListen, 8);
        m_Thread = std::thread([this] { Serve(); });
    }
    ~CFormServer()
    {
        m_bStop = true;
        m_Thread.join();
        close(m_nListen);
    }
    CFormServer(const CFormServer&) = delete;
    CFormServer& operator=(const CFormServer&) = delete;

    int GetPort() const { return m_nPort; }
    std::string GetHost() const { return "127.0.0.1:" + std::to_string(m_nPort); }
    std::vector<std::pair<std::string, std::string>> GetRequests()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_aRequests;
    }

private:
    void Serve()
    {
        while (!m_bStop)
        {
            pollfd fd{m_nListen, POLLIN, 0};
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
                if (nHead == std::string::npos &&
                    (nHead = str.find("\r\n\r\n")) != std::string::npos)
                {
                    const std::size_t nAt = str.find("Content-Length: ");
                    nLength = nAt < nHead ? std::stoul(str.substr(nAt + 16)) : 0;
                }
                if (nHead != std::string::npos && str.size() >= nHead + 4 + nLength)
                    break;
            }
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_aRequests.emplace_back(str.substr(0, nHead), str.substr(nHead + 4));
            }
            const std::string strAnswer = "HTTP/1.1 " + std::to_string(m_nStatus) +
                                          " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nno";
            send(nClient, strAnswer.data(), strAnswer.size(), MSG_NOSIGNAL);
            close(nClient);
        }
    }

    int m_nStatus;
    int m_nListen = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::mutex m_Mutex;
    std::vector<std::pair<std::string, std::string>> m_aRequests;
    std::thread m_Thread;
};

// The form's values decoded back: percent escapes to bytes, bytes from code page 932.
std::vector<std::string> FormValues(const std::string& strBody, std::vector<std::string>& aKeys)
{
    std::vector<std::string> aValues;
    std::size_t nAt = 0;
    while (nAt <= strBody.size())
    {
        std::size_t nEnd = strBody.find('&', nAt);
        if (nEnd == std::string::npos)
            nEnd = strBody.size();
        const std::string strPair = strBody.substr(nAt, nEnd - nAt);
        const std::size_t nEq = strPair.find('=');
        aKeys.push_back(strPair.substr(0, nEq));
        std::string strBytes;
        for (std::size_t i = nEq + 1; i < strPair.size(); ++i)
        {
            if (strPair[i] == '%')
            {
                strBytes += static_cast<char>(std::stoi(strPair.substr(i + 1, 2), nullptr, 16));
                i += 2;
            }
            else
                strBytes += strPair[i];
        }
        aValues.push_back(Cp932ToUtf8(strBytes));
        nAt = nEnd + 1;
    }
    return aValues;
}

// A closed loopback port: nothing listens there.
std::string UnreachableHost()
{
    const int n = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    bind(n, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    socklen_t nLength = sizeof addr;
    getsockname(n, reinterpret_cast<sockaddr*>(&addr), &nLength);
    close(n);
    return "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
}

class CFrameHost : public CKlvServerHost
{
public:
    CQoremuDoc* GetActiveDocument() override { return m_pDoc; }
    CQoremuDoc* m_pDoc = nullptr;
};

// The settings file of a server whose messages go to strHost.
struct SMessageServer
{
    explicit SMessageServer(const std::string& strHost, const std::string& strSettings = "")
    {
        m_strFolder = qpath::CreateTempFolder("qoremu_klvmsg_");
        const std::string strPath = m_strFolder + "/klvserver.cfg";
        std::ofstream(strPath) << "port=0\nhost=" << strHost << "\n" << strSettings;
        m_Server.SetSettingsPath(strPath);
        m_Host.m_pDoc = &m_Doc;
    }
    ~SMessageServer() { std::filesystem::remove_all(m_strFolder); }
    // Polls the server as the tick would until every queued message went out, at most twenty
    // seconds.
    void DrainMessages()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_Server.GetQueuedMessages() > 0 && std::chrono::steady_clock::now() < end)
        {
            m_Server.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    CQoremuDoc m_Doc;
    CFrameHost m_Host;
    CKlvServerWnd m_Server;
    std::string m_strFolder;
};
} // namespace

TEST(CKlvMessageSender, PostsTheFormFieldsInOrderInCodePage932)
{
    CScopedMessageRecorder messages;
    CFormServer web(500); // an error status is not reported
    std::string strError;
    EXPECT_TRUE(CKlvMessageSender(web.GetHost())
                    .Post("未定義名称", "{0A1B}", "a&b=c 'x'", "MSG01", "arrival", strError));
    EXPECT_TRUE(strError.empty());
    const auto aRequests = web.GetRequests();
    ASSERT_EQ(aRequests.size(), 1u);
    EXPECT_EQ(aRequests[0].first.substr(0, 41), "POST /servlets/KluvVemtoMsgSet HTTP/1.1\r\n");
    EXPECT_NE(aRequests[0].first.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"),
              std::string::npos);
    std::vector<std::string> aKeys;
    const std::vector<std::string> aValues = FormValues(aRequests[0].second, aKeys);
    EXPECT_EQ(aKeys, (std::vector<std::string>{"userid", "simcode", "sokcode", "MSGCODE", "MSG"}));
    EXPECT_EQ(aValues,
              (std::vector<std::string>{"未定義名称", "{0A1B}", "a&b=c 'x'", "MSG01", "arrival"}));
    EXPECT_NE(aRequests[0].second.find("userid=%96%A2"), std::string::npos); // CP932 bytes
    EXPECT_EQ(messages.GetCount(), 0u);
}

TEST(CKlvMessageSender, AnEmptyHostSendsNothingAndAnUnreachableOneSays516)
{
    CScopedMessageRecorder messages;
    std::string strError = "old";
    EXPECT_TRUE(CKlvMessageSender("").Post("u", "s", "m", "MSG02", "0000", strError));
    EXPECT_TRUE(strError.empty());

    const std::string strHost = UnreachableHost();
    EXPECT_FALSE(CKlvMessageSender(strHost).Post("u", "s", "m", "MSG02", "0000", strError));
    EXPECT_EQ(strError.rfind("Session Error:GetHttpConnection(" + strHost + ")失败了。", 0), 0u)
        << strError;
    EXPECT_EQ(messages.GetCount(), 0u); // the caller decides what to show
}

TEST(HttpPost, HostsAreNamesOrAddressesWithAnOptionalPort)
{
    struct
    {
        const char* pszText;
        bool bOk;
        int nPort;
    } const aCases[] = {
        {"planner", true, 80},
        {"planner:8080", true, 8080},
        {"10.0.0.1:81", true, 81},
        {"a-b.example", true, 80},
        {"", false, 0},
        {"a b", false, 0},
        {"http://x", false, 0},
        {"x:0", false, 0},
        {"x:65536", false, 0},
        {"-x", false, 0},
        {"x/../y", false, 0},
        {"x..y", false, 0},
        {"x:80:81", false, 0},
        {"x@y", false, 0},
    };
    for (const auto& c : aCases)
    {
        std::string strHost;
        int nPort = 0;
        EXPECT_EQ(SplitHttpHost(c.pszText, 80, strHost, nPort), c.bOk) << c.pszText;
        if (c.bOk)
        {
            EXPECT_EQ(nPort, c.nPort) << c.pszText;
        }
    }
    EXPECT_EQ(PercentEncode("a b&=~\x81"), "a%20b%26%3D~%81");
}

TEST(CKlvServerWnd, MessagesGoToTheHostOfTheLastStartAndTheEndStopsTheRun)
{
    CScopedMessageRecorder messages;
    CFormServer web;
    SMessageServer s(web.GetHost());
    // Before the first start nothing is posted.
    s.m_Server.SendProgressMessage("u", "s", "m", 0);
    EXPECT_TRUE(s.m_Server.GetHostText().empty());
    ASSERT_TRUE(s.m_Server.Start(&s.m_Host, 0));
    EXPECT_EQ(s.m_Server.GetHostText(), web.GetHost());
    for (int nKind : {0, 1, 2, 7})
        s.m_Server.SendProgressMessage("u", "s", "m", nKind);
    s.m_Doc.StartSimulation();
    ASSERT_TRUE(s.m_Doc.IsRunning());
    s.m_Server.SendEndMessage("u", "s", "m");
    EXPECT_FALSE(s.m_Doc.IsRunning());
    s.m_Server.Stop();
    s.m_Server.SendProgressMessage("u", "s", "m", 0); // still posted after the stop
    s.DrainMessages();
    std::vector<std::string> aMessages;
    for (const auto& request : web.GetRequests())
    {
        std::vector<std::string> aKeys;
        const std::vector<std::string> aValues = FormValues(request.second, aKeys);
        aMessages.push_back(aValues[3] + ":" + aValues[4]);
    }
    EXPECT_EQ(aMessages,
              (std::vector<std::string>{"MSG01:arrival", "MSG01:shipment", "MSG01:inventory",
                                        "MSG01:", "MSG02:0000", "MSG01:arrival"}));
    EXPECT_EQ(messages.GetCount(), 0u);
}

namespace
{
std::size_t CountKlvLogLines(const CKlvServerWnd& server, const std::string& strFragment)
{
    std::size_t n = 0;
    for (const std::string& str : server.GetLog())
        n += str.find(strFragment) != std::string::npos ? 1 : 0;
    return n;
}
} // namespace

TEST(CKlvServerWnd, AFailingPostIsLoggedOncePerRunAndNeverShowsABox)
{
    CScopedMessageRecorder messages;
    SMessageServer s(UnreachableHost());
    ASSERT_TRUE(s.m_Server.Start(&s.m_Host, 0));
    const std::string strFailure = "Session Error:GetHttpConnection(" + s.m_Server.GetHostText();
    for (int i = 0; i < 3; ++i)
        s.m_Server.SendProgressMessage("u", "s", "m", 0);
    s.DrainMessages();
    EXPECT_EQ(CountKlvLogLines(s.m_Server, strFailure), 1u);
    s.m_Server.SendEndMessage("u", "s", "m"); // still the same run
    s.DrainMessages();
    EXPECT_EQ(CountKlvLogLines(s.m_Server, strFailure), 1u);
    s.m_Server.SendProgressMessage("u", "s", "m", 0); // the next run says its first again
    s.DrainMessages();
    EXPECT_EQ(CountKlvLogLines(s.m_Server, strFailure), 2u);
    EXPECT_EQ(messages.GetCount(), 0u); // the poll runs in the tick: no box stops the run
}

namespace
{
// The application's side of a document: its progress messages go to the frame's server.
class CServerShell : public CDocumentShell
{
public:
    explicit CServerShell(CKlvServerWnd& server) : m_Server(server) {}
    void OpenEnvironmentSheet(CQoremuDoc&, const CEnvironmentSettings&) override {}
    bool ChooseUnits(int&, int&, int&) override { return false; }
    bool EditMaxSubStep(double&) override { return false; }
    bool EditStartDate(CDateTime&) override { return false; }
    bool ChooseSaveFile(const std::string&, const std::string&, const std::string&,
                        std::string&) override
    {
        return false;
    }
    void OpenLightDialog(CQoremuDoc&) override {}
    void ApplyLightToActiveView(const SLightRecord&) override {}
    void OpenHomePage() override {}
    bool SendProgressMessage(const std::string& strUser, const std::string& strSimCode,
                             const std::string& strModelCode, int nKind) override
    {
        m_Server.SendProgressMessage(strUser, strSimCode, strModelCode, nKind);
        return true;
    }
    bool SendEndMessage(const std::string& strUser, const std::string& strSimCode,
                        const std::string& strModelCode) override
    {
        m_Server.SendEndMessage(strUser, strSimCode, strModelCode);
        return true;
    }

private:
    CKlvServerWnd& m_Server;
};
} // namespace

TEST(CKlvServerWnd, ARunThatReachesItsTargetPostsEachPercentThenTheEndAndStops)
{
    CScopedMessageRecorder messages;
    CFormServer web;
    SMessageServer s(web.GetHost());
    CServerShell shell(s.m_Server);
    s.m_Doc.SetShell(&shell);
    ASSERT_TRUE(s.m_Server.Start(&s.m_Host, 0));
    s.m_Doc.SetProgressChannel(1, 250, 1); // a message per 2.5 shipped
    s.m_Doc.StartSimulation();
    for (int i = 0; i < 25 && s.m_Doc.IsRunning(); ++i)
    {
        s.m_Doc.AddProgress(1, 10);
        s.m_Server.Poll(); // the tick between two steps
    }
    EXPECT_FALSE(s.m_Doc.IsRunning());
    s.DrainMessages();
    const auto aRequests = web.GetRequests();
    ASSERT_EQ(aRequests.size(), 101u);
    for (std::size_t i = 0; i < aRequests.size(); ++i)
    {
        std::vector<std::string> aKeys;
        const std::vector<std::string> aValues = FormValues(aRequests[i].second, aKeys);
        EXPECT_EQ(aValues[3] + ":" + aValues[4], i < 100 ? "MSG01:shipment" : "MSG02:0000");
        EXPECT_EQ(aValues[0], s.m_Doc.GetModelName());
    }
    EXPECT_EQ(messages.GetCount(), 0u);
    s.m_Doc.SetShell(nullptr);
}

TEST(CKlvServerWnd, ADeadHostHoldsUpNoStepAndWhatTheQueueCannotHoldIsDroppedAndSaidOnce)
{
    CScopedMessageRecorder messages;
    // A host that takes the connection and never answers: each post would wait its whole
    // five seconds.
    const int nDead = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    ASSERT_EQ(bind(nDead, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    socklen_t nLength = sizeof addr;
    getsockname(nDead, reinterpret_cast<sockaddr*>(&addr), &nLength);
    listen(nDead, 64);
    SMessageServer s("127.0.0.1:" + std::to_string(ntohs(addr.sin_port)), "postqueue=10\n");
    CServerShell shell(s.m_Server);
    s.m_Doc.SetShell(&shell);
    ASSERT_TRUE(s.m_Server.Start(&s.m_Host, 0));
    s.m_Doc.SetProgressChannel(1, 250, 1); // a message per 2.5 shipped
    s.m_Doc.StartSimulation();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 25 && s.m_Doc.IsRunning(); ++i)
    {
        s.m_Doc.AddProgress(1, 10);
        s.m_Server.Poll();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(s.m_Doc.IsRunning()); // the end came as without any host
    // 101 posts, each of which would have waited up to five seconds inside the step.
    EXPECT_LT(elapsed, std::chrono::seconds(2));
    EXPECT_EQ(s.m_Server.GetQueuedMessages(), 10u);
    EXPECT_EQ(s.m_Server.GetDroppedMessages(), 91u);
    EXPECT_EQ(CountKlvLogLines(s.m_Server, "was dropped"), 1u);
    EXPECT_EQ(messages.GetCount(), 0u);
    s.m_Doc.SetShell(nullptr);
    close(nDead);
}
