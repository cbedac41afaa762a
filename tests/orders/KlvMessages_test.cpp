/*
 * Checks how progress and end messages of a simulation run leave as HTTP form posts, using small
 * local web servers that record what arrives. The first tests drive CKlvMessageSender directly and
 * pin the form fields, the error texts and the use of a proxy; one more covers the host splitting
 * and percent encoding. The rest go through CKlvServerWnd, which reads its host from settings
 * files in a temporary folder, queues messages and sends them while Poll is called. A test
 * therefore starts the server, sends, polls until the queue is empty, and then compares the
 * recorded requests. A message recorder watches alongside for boxes, which posting must not raise.
 */
#include "data/KlvMessageSender.h"
#include "data/KlvServerWnd.h"
#include "document/QoremuDoc.h"
#include "platform/HttpPost.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "tests/support/PlanningHost.h"
#include "tests/support/ServerFrame.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
// The settings file of a server whose messages go to strHost.
struct SMessageServer
{
    // The extra settings are appended as they stand after the host line, so each of them needs its
    // own line end, as in "postqueue=10\n". The frame gets pointers to the members beside it, so
    // an object of this type must stay where it was built; a copy's frame would still point into
    // the original.
    explicit SMessageServer(const std::string& strHost, const std::string& strSettings = "")
    {
        m_strFolder = qpath::CreateTempFolder("qoremu_klvmsg_");
        const std::string strPath = m_strFolder + "/klvserver.cfg";
        // The temporary stream is closed at the end of this statement, so the whole file is on
        // disk before a later Start reads it.
        std::ofstream(strPath) << "port=0\nhost=" << strHost << "\n" << strSettings;
        m_Server.SetSettingsPath(strPath);
        m_Frame.m_pDoc = &m_Doc;
        m_Frame.m_pServer = &m_Server;
    }
    ~SMessageServer() { std::filesystem::remove_all(m_strFolder); }
    // Polls the server as the tick would until every queued message went out, at most twenty
    // seconds.
    void DrainMessages()
    {
        // A timeout is not reported here: the loop just ends with messages still queued, and the
        // caller's comparison of requests or log lines then fails. The steady clock keeps the
        // limit unaffected by changes to the system time.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_Server.GetQueuedMessages() > 0 && std::chrono::steady_clock::now() < end)
        {
            m_Server.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The order of these members matters. They are destroyed from the last to the first, so the
    // server goes while the frame and the document it works with still exist.
    CQoremuDoc m_Doc;
    CServerFrame m_Frame; // the server's host, and the document's shell where a test sets it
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
    // The 41 characters are the complete request line with its "\r\n", so the comparison covers
    // method, path and version at once.
    EXPECT_EQ(aRequests[0].first.substr(0, 41), "POST /servlets/KluvVemtoMsgSet HTTP/1.1\r\n");
    EXPECT_NE(aRequests[0].first.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"),
              std::string::npos);
    std::vector<std::string> aKeys;
    // The third value holds "&", "=", a space and quotes on purpose: without escaping, "a&b=c"
    // would split into two fields and both lists below would differ.
    const std::vector<std::string> aValues = FormValues(aRequests[0].second, aKeys);
    EXPECT_EQ(aKeys, (std::vector<std::string>{"userid", "simcode", "sokcode", "MSGCODE", "MSG"}));
    EXPECT_EQ(aValues,
              (std::vector<std::string>{"未定義名称", "{0A1B}", "a&b=c 'x'", "MSG01", "arrival"}));
    // The decoded values alone would not show which encoding was used. The first character, 未, is
    // the bytes 96 A2 in code page 932, while UTF-8 would give %E6%9C%AA.
    EXPECT_NE(aRequests[0].second.find("userid=%96%A2"), std::string::npos); // CP932 bytes
    EXPECT_EQ(messages.GetCount(), 0u);
}

TEST(CKlvMessageSender, AnEmptyHostSendsNothingAndAnUnreachableOneSays516)
{
    CScopedMessageRecorder messages;
    // Starting from "old" shows that Post clears the error text even when the host is empty and it
    // has nothing to send.
    std::string strError = "old";
    EXPECT_TRUE(CKlvMessageSender("").Post("u", "s", "m", "MSG02", "0000", strError));
    EXPECT_TRUE(strError.empty());

    const std::string strHost = UnreachableHost();
    EXPECT_FALSE(CKlvMessageSender(strHost).Post("u", "s", "m", "MSG02", "0000", strError));
    // rfind with position 0 tests for a prefix. What follows it in the error text is left open and
    // is printed if the check fails.
    EXPECT_EQ(strError.rfind("Session Error:GetHttpConnection(" + strHost + ")失败了。", 0), 0u)
        << strError;
    EXPECT_EQ(messages.GetCount(), 0u); // the caller decides what to show
}

TEST(CKlvMessageSender, ARequestThatCannotBeMadeSays520AndABrokenSendSays521)
{
    CScopedMessageRecorder messages;
    std::string strError;
    // The space makes this no valid host, so the failure comes from building the request and not
    // from connecting, which the different text shows.
    EXPECT_FALSE(CKlvMessageSender("no such host!").Post("u", "s", "m", "MSG02", "0000", strError));
    EXPECT_EQ(strError.rfind("Session Error:OpenRequest(no such host!)失败了。", 0), 0u)
        << strError;

    // The host takes the connection, then drops it before any answer.
    CSilentHost host;
    // This fatal check has to come before the thread starts: it returns from the test, and
    // destroying a thread that was not joined ends the program.
    ASSERT_TRUE(host.IsBound());
    // The pause gives Post time to connect and send before the host closes, so the failure falls
    // in the send step and not in the connection step.
    std::thread closer(
        [&host]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            host.Close();
        });
    const bool bSent =
        CKlvMessageSender(host.GetHost()).Post("u", "s", "m", "MSG02", "0000", strError);
    // The thread uses host by reference, so it is joined before host can go out of scope, and
    // before the checks.
    closer.join();
    EXPECT_FALSE(bSent);
    EXPECT_EQ(strError.rfind("Session Error:SendRequest(" + host.GetHost() + ")失败了。", 0), 0u)
        << strError;
    EXPECT_EQ(messages.GetCount(), 0u);
}

TEST(CKlvMessageSender, ThePostGoesThroughTheSystemsProxy)
{
    // The proxy settings of the system: on this platform the environment's http_proxy.
    CFormServer proxy;
    // bHad tells a variable that was unset from one that was set but empty, so that each can be
    // put back exactly. The old value is copied because the pointer from getenv may become invalid
    // once the environment changes.
    struct SEnv
    {
        const char* pszName;
        bool bHad;
        std::string strOld;
    } aEnv[] = {{"http_proxy", false, {}}, {"no_proxy", false, {}}, {"NO_PROXY", false, {}}};
    for (SEnv& env : aEnv)
    {
        const char* pszOld = std::getenv(env.pszName);
        env.bHad = pszOld != nullptr;
        env.strOld = pszOld != nullptr ? pszOld : "";
        // The two no_proxy spellings are cleared too; an exclusion list from the developer's
        // machine could otherwise send the post past the proxy.
        unsetenv(env.pszName);
    }
    setenv("http_proxy", ("http://" + proxy.GetHost()).c_str(), 1);
    std::string strError;
    // The name "planner" need not resolve on this machine, as the connection goes to the proxy.
    const bool bSent = CKlvMessageSender("planner").Post("u", "s", "m", "MSG02", "0000", strError);
    // This machine's own addresses are never asked through the proxy.
    CFormServer local;
    std::string strLocalError;
    const bool bLocalSent =
        CKlvMessageSender(local.GetHost()).Post("u", "s", "m", "MSG02", "0000", strLocalError);
    // The environment is restored before the checks, because the ASSERT below can leave the test
    // early and later tests would then inherit the proxy.
    for (const SEnv& env : aEnv)
    {
        if (env.bHad)
            setenv(env.pszName, env.strOld.c_str(), 1);
        else
            unsetenv(env.pszName);
    }
    EXPECT_TRUE(bSent) << strError;
    EXPECT_TRUE(bLocalSent) << strLocalError;
    EXPECT_EQ(local.GetRequests().size(), 1u);
    const auto aRequests = proxy.GetRequests();
    ASSERT_EQ(aRequests.size(), 1u);
    // A client names the full URL in the request line when it talks to a proxy; a direct request,
    // as in the first test, carries just the path.
    EXPECT_EQ(
        aRequests[0].first.rfind("POST http://planner/servlets/KluvVemtoMsgSet HTTP/1.1\r\n", 0),
        0u)
        << aRequests[0].first;
    EXPECT_EQ(aRequests[0].second, "userid=u&simcode=s&sokcode=m&MSGCODE=MSG02&MSG=0000");
}

TEST(HttpPost, HostsAreNamesOrAddressesWithAnOptionalPort)
{
    // The port is compared for accepted hosts only, so the zeros in the refused rows are
    // placeholders. The rows "x:0" and "x:65536" sit just outside the valid range of 1 to 65535.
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
        // The 80 is the default for a text without a port: "planner" gives 80, "planner:8080"
        // gives 8080.
        EXPECT_EQ(SplitHttpHost(c.pszText, 80, strHost, nPort), c.bOk) << c.pszText;
        if (c.bOk)
        {
            EXPECT_EQ(nPort, c.nPort) << c.pszText;
        }
    }
    // A space becomes %20 and not "+", "~" stays as it is, and a byte above 127 is encoded as a
    // single byte with capital hex digits.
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
    ASSERT_TRUE(s.m_Server.Start(&s.m_Frame, 0));
    EXPECT_EQ(s.m_Server.GetHostText(), web.GetHost());
    // Kinds 0, 1 and 2 become "arrival", "shipment" and "inventory". The unknown kind 7 is still
    // posted, with an empty MSG.
    for (int nKind : {0, 1, 2, 7})
        s.m_Server.SendProgressMessage("u", "s", "m", nKind);
    s.m_Doc.StartSimulation();
    ASSERT_TRUE(s.m_Doc.IsRunning());
    // The run has to stop at the call itself; the queue is drained further down.
    s.m_Server.SendEndMessage(s.m_Doc, "u", "s", "m");
    EXPECT_FALSE(s.m_Doc.IsRunning());
    s.m_Server.Stop();
    s.m_Server.SendProgressMessage("u", "s", "m", 0); // still posted after the stop
    s.DrainMessages();
    std::vector<std::string> aMessages;
    for (const auto& request : web.GetRequests())
    {
        std::vector<std::string> aKeys;
        const std::vector<std::string> aValues = FormValues(request.second, aKeys);
        // Positions 3 and 4 are MSGCODE and MSG in the fixed field order userid, simcode, sokcode,
        // MSGCODE, MSG.
        aMessages.push_back(aValues[3] + ":" + aValues[4]);
    }
    // Four progress messages, the end and the one after the stop make six, in the order they were
    // sent. The message from before the first start is absent, so it was not kept for later
    // either.
    EXPECT_EQ(aMessages,
              (std::vector<std::string>{"MSG01:arrival", "MSG01:shipment", "MSG01:inventory",
                                        "MSG01:", "MSG02:0000", "MSG01:arrival"}));
    EXPECT_EQ(messages.GetCount(), 0u);
}

TEST(CKlvServerWnd, WithoutAHostLineTheMessagesGoToTheHostOfTheInstallationsKlvCfg)
{
    CScopedMessageRecorder messages;
    CFormServer web;
    const std::string strFolder = qpath::CreateTempFolder("qoremu_klvcfg_");
    const std::string strSettings = strFolder + "/klvserver.cfg";
    // The server is told the path of klvserver.cfg alone, so klv.cfg has to lie in the same folder
    // to be found.
    const std::string strKlv = strFolder + "/klv.cfg";
    CServerFrame frame;
    CQoremuDoc doc;
    frame.m_pDoc = &doc;
    // A missing klv.cfg and one without a host are separate cases: the first falls back to
    // "localhost", the second leaves the host empty and the start still succeeds.
    struct
    {
        const char* m_pszSettings;
        std::string m_strKlv; // "-": no klv.cfg
        bool m_bStarts;
        std::string m_strHost;
    } const aCases[] = {
        {"port=0\n", "-", true, "localhost"},                       // neither: the local machine
        {"port=0\n", web.GetHost(), true, web.GetHost()},           // the file holds the host only
        {"port=0\n", web.GetHost() + "\r\n", true, web.GetHost()},  // an editor's line end
        {"port=0\nhost=planner\n", web.GetHost(), true, "planner"}, // the host line wins
        {"port=0\n", "planner host\n", false, "localhost"}, // no host: refused with the file
        {"port=0\n", "\n", true, ""}, // a file without a host: nothing is posted
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_pszSettings + c.m_strKlv);
        messages.Clear();
        std::ofstream(strSettings) << c.m_pszSettings;
        // Removing the file first keeps the klv.cfg of one row from reaching a following row that
        // expects none.
        std::filesystem::remove(strKlv);
        if (c.m_strKlv != "-")
            std::ofstream(strKlv, std::ios::binary) << c.m_strKlv;
        // Each row gets a new server, since a server keeps its host text from one start to the
        // next.
        CKlvServerWnd server;
        server.SetSettingsPath(strSettings);
        EXPECT_EQ(server.Start(&frame, 0), c.m_bStarts);
        EXPECT_EQ(server.GetHostText(), c.m_strHost);
        // The space in "planner host" makes it no valid host. The start is then refused with a
        // message that names the path of klv.cfg, so the user knows which file to mend.
        if (!c.m_bStarts)
        {
            EXPECT_TRUE(messages.Contains("Start Up Error"));
            EXPECT_TRUE(messages.Contains(strKlv));
        }
        else
            EXPECT_EQ(messages.GetCount(), 0u);
    }

    // A message of a run goes out to the host the klv.cfg named.
    std::ofstream(strSettings) << "port=0\n";
    std::ofstream(strKlv, std::ios::binary) << web.GetHost() << "\n";
    CKlvServerWnd server;
    server.SetSettingsPath(strSettings);
    ASSERT_TRUE(server.Start(&frame, 0));
    server.SendProgressMessage("u", "s", "m", 1);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server.GetQueuedMessages() > 0 && std::chrono::steady_clock::now() < end)
    {
        server.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // This check is fatal because the next lines read request 0, which would not exist if the
    // message had not arrived.
    ASSERT_EQ(web.GetRequests().size(), 1u);
    std::vector<std::string> aKeys;
    EXPECT_EQ(FormValues(web.GetRequests()[0].second, aKeys)[4], "shipment");
    std::filesystem::remove_all(strFolder);
}

namespace
{
// Counts log lines, not occurrences: a line that holds the fragment twice adds one.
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
    ASSERT_TRUE(s.m_Server.Start(&s.m_Frame, 0));
    // The text is built after Start because the host text is empty before it.
    const std::string strFailure = "Session Error:GetHttpConnection(" + s.m_Server.GetHostText();
    for (int i = 0; i < 3; ++i)
        s.m_Server.SendProgressMessage("u", "s", "m", 0);
    s.DrainMessages();
    EXPECT_EQ(CountKlvLogLines(s.m_Server, strFailure), 1u);
    // The end message's own failed post still belongs to the old run and adds no line. The
    // progress message after it opens a new run, which raises the count to 2.
    s.m_Server.SendEndMessage(s.m_Doc, "u", "s", "m"); // still the same run
    s.DrainMessages();
    EXPECT_EQ(CountKlvLogLines(s.m_Server, strFailure), 1u);
    s.m_Server.SendProgressMessage("u", "s", "m", 0); // the next run says its first again
    s.DrainMessages();
    EXPECT_EQ(CountKlvLogLines(s.m_Server, strFailure), 2u);
    EXPECT_EQ(messages.GetCount(), 0u); // the poll runs in the tick: no box stops the run
}

TEST(CKlvServerWnd, ARunThatReachesItsTargetPostsEachPercentThenTheEndAndStops)
{
    CScopedMessageRecorder messages;
    CFormServer web;
    SMessageServer s(web.GetHost());
    s.m_Doc.SetShell(&s.m_Frame);
    ASSERT_TRUE(s.m_Server.Start(&s.m_Frame, 0));
    // With a target of 250, one percent is 2.5, so each step of 10 below yields four messages.
    // After 25 steps that makes 100 progress messages, and the end is the 101st.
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
        // Indexes 0 to 99 are the progress messages and index 100 is the end, so the end must not
        // overtake a progress message still in the queue.
        EXPECT_EQ(aValues[3] + ":" + aValues[4], i < 100 ? "MSG01:shipment" : "MSG02:0000");
        EXPECT_EQ(aValues[0], s.m_Doc.GetModelName());
    }
    EXPECT_EQ(messages.GetCount(), 0u);
    // The document is destroyed after the frame, so it must let go of its pointer to the frame
    // first.
    s.m_Doc.SetShell(nullptr);
}

TEST(CKlvServerWnd, ADeadHostHoldsUpNoStepAndWhatTheQueueCannotHoldIsDroppedAndSaidOnce)
{
    CScopedMessageRecorder messages;
    // Each post to a host that never answers would wait its whole five seconds.
    CSilentHost dead;
    ASSERT_TRUE(dead.IsBound());
    SMessageServer s(dead.GetHost(), "postqueue=10\n");
    s.m_Doc.SetShell(&s.m_Frame);
    ASSERT_TRUE(s.m_Server.Start(&s.m_Frame, 0));
    s.m_Doc.SetProgressChannel(1, 250, 1); // a message per 2.5 shipped
    s.m_Doc.StartSimulation();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 25 && s.m_Doc.IsRunning(); ++i)
    {
        s.m_Doc.AddProgress(1, 10);
        s.m_Server.Poll();
    }
    // The limit of two seconds below is shorter than one post's five-second wait, so even a single
    // post that blocked a step would break it.
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(s.m_Doc.IsRunning()); // the end came as without any host
    // 101 posts, each of which would have waited up to five seconds inside the step.
    EXPECT_LT(elapsed, std::chrono::seconds(2));
    // The queue holds its limit of 10 and the other 101 - 10 = 91 messages are dropped. The two
    // counts add up to the total, so none was lost without being counted.
    EXPECT_EQ(s.m_Server.GetQueuedMessages(), 10u);
    EXPECT_EQ(s.m_Server.GetDroppedMessages(), 91u);
    EXPECT_EQ(CountKlvLogLines(s.m_Server, "was dropped"), 1u);
    EXPECT_EQ(messages.GetCount(), 0u);
    s.m_Doc.SetShell(nullptr);
    // The server object is destroyed before the silent host, so the host is closed by hand here; a
    // post still waiting then sees its connection end.
    dead.Close();
}
