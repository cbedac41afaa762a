#pragma once

#include "platform/HttpPost.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CQoremuDoc;
struct pollfd;
struct SKlvClient;

// What the command server needs of the main frame: the document of the active view, null when
// no model window is active.
class CKlvServerHost
{
public:
    virtual ~CKlvServerHost() = default;
    virtual CQoremuDoc* GetActiveDocument() = 0;
    // Runs a command line on the active document and fills the reply (empty on entry); the
    // reply stays empty without an active document.
    virtual void RunRemoteCommand(const std::string& strText, std::string& strReply);
};

// The server's settings, read from a file beside the program (never from the current folder):
// lines "key=value", blank lines and lines starting with '#' ignored.
//   address=127.0.0.1     the local IPv4 address to listen on (loopback when absent)
//   port=700              the listening port (the frame's port when absent)
//   allow=192.168.0.10    a peer address allowed to connect; one line each; when no line
//                         names one, only the loopback address may connect
//   host=planner:8080     the planning system's host for progress messages, a host name or
//                         IPv4 address with an optional port; when absent, the host the file
//                         "klv.cfg" in the same folder holds (the installation's older file),
//                         else the local machine, port 80
//   clients=256           the most clients served at once (1-4096); at the limit a newcomer
//                         takes the place of the client quiet the longest (see the server)
//   idle=300              seconds a client may send nothing and take no answer before it is
//                         closed (0-86400; 0: never)
//   linewait=200          milliseconds a command without a line end waits for more bytes
//                         before it is taken as a whole command (0-60000; 0: never)
//   postqueue=1000        the most messages waiting for the planning system (1-100000)
struct SKlvServerSettings
{
    static constexpr int DEFAULT_CLIENTS = 256;
    static constexpr int DEFAULT_LINE_WAIT_MS = 200;
    static constexpr int DEFAULT_IDLE_SECONDS = 300;

    std::string m_strAddress = "127.0.0.1";
    int m_nPort = -1; // -1: the port the frame passes
    std::vector<std::string> m_aAllowed;
    std::string m_strHost = "localhost";
    bool m_bHostGiven = false; // a host= line set m_strHost
    int m_nMaxClients = DEFAULT_CLIENTS;
    int m_nLineWaitMs = DEFAULT_LINE_WAIT_MS;
    int m_nIdleSeconds = DEFAULT_IDLE_SECONDS;
    int m_nPostQueue = static_cast<int>(CHttpPostQueue::DEFAULT_LIMIT);

    // Reads the file; a missing file gives the defaults. A line it cannot read fails with a
    // message naming the file and line; the settings are then the defaults.
    bool Read(const std::string& strPath, std::string& strError);
    bool IsAllowed(const std::string& strPeer) const;
    // Reads the host of the installation's "klv.cfg": the file's text (its first 1024 bytes, up
    // to a zero byte) is the host and nothing else. A missing file leaves strHost unchanged; an
    // empty one empties it (no message is posted then); a text that is no host name or IPv4
    // address with an optional port fails with a message naming the file, and leaves strHost
    // unchanged.
    static bool ReadHostFile(const std::string& strPath, std::string& strHost,
                             std::string& strError);
};

// The TCP command server of the main frame: outside planning systems connect and send one-line
// commands; each is run by the active view's document and answered with its reply. Its sockets
// do not block: the frame polls them once per tick on the user-interface thread, so a command
// runs between two simulation steps. Every accepted client is served, up to the settings' limit.
// A client that sends nothing and takes no answer for the settings' idle time is closed and
// logged. At the limit a newcomer takes the place of the client quiet the longest, once that one
// has been quiet for a second (until then the newcomer is refused), so that peers holding
// connections they do not use cannot lock a working client out.
//
// Wire format. TCP keeps no message boundaries, so a receive cannot be taken as one command (that
// splits a command sent in parts and joins those sent together): a command ends at a line end ("\n"
// or "\r\n") or a zero byte; bytes of a command that has not ended yet are kept for the next
// receive, so commands may be sent together or in parts. A command without any end (a peer that
// sends one command and waits for its answer) is taken whole once no byte has come for the
// settings' line wait, or when the peer closes. A command of more than 1023 characters is refused
// whole and answered "Parse Error"; blank lines are skipped. "NEW" is answered "New document". Each
// answer is "Vemto :" and the reply text, cut to 1023 characters, followed by the end its command
// had (so a client reading lines gets its answer whole). A peer that is not on the allow-list is
// closed at accept and logged; it never reaches a document. A connection that fails or is reset is
// logged and closed; the others go on.
//
// The messages to the planning system are queued and sent by the poll without blocking it.
class CKlvServerWnd
{
public:
    static constexpr int DEFAULT_PORT = 700;
    static constexpr std::size_t MAX_TEXT = 1023;

    CKlvServerWnd();
    ~CKlvServerWnd();
    CKlvServerWnd(const CKlvServerWnd&) = delete;
    CKlvServerWnd& operator=(const CKlvServerWnd&) = delete;

    // The settings file: by default "klvserver.cfg" in the program's folder.
    static std::string DefaultSettingsPath();
    void SetSettingsPath(const std::string& strPath) { m_strSettingsPath = strPath; }

    // Starts listening; true when it listens. A failure shows "Start Up Error" (settings),
    // "Bind Error" or "Listen Error" (caption "Error") and leaves the server marked running,
    // so that the frame's stop command closes it.
    bool Start(CKlvServerHost* pFrame, int nPort);
    // Closes the client and the listening socket and clears the running mark. Returns true.
    bool Stop();
    bool IsRunning() const { return m_bRunning; }
    // The port it listens on (the one the system chose for port 0), -1 when not listening.
    int GetListeningPort() const;

    // One tick: moves the messages to the planning system on; then, while listening, accepts
    // the waiting connections, reads what the clients sent, runs their complete commands (a
    // bounded number per tick, the clients taking turns) and sends the answers.
    void Poll();
    // The clients connected now.
    std::size_t GetClientCount() const { return m_aClients.size(); }

    const SKlvServerSettings& GetSettings() const { return m_Settings; }
    // The planning system's host of the messages, read at Start: empty before the first Start
    // (nothing is posted then), kept after Stop.
    const std::string& GetHostText() const { return m_strMessageHost; }

    // The document's messages to the planning system. Progress kinds: 0 "arrival", 1
    // "shipment", 2 "inventory" (any other posts an empty MSG). The end message then stops the
    // run of the document that sent it (ended), with continuation, while the server runs: with
    // several models open, the one that reached its targets, whichever window is active. The
    // messages are queued and go out one after another from Poll, so a slow or dead host never
    // holds up a step. A failed post is logged once per run (a run ends with its end message or a
    // Start), and so is a message dropped because the queue is full; no message box is shown.
    void SendProgressMessage(const std::string& strUser, const std::string& strSimCode,
                             const std::string& strModelCode, int nKind);
    void SendEndMessage(CQoremuDoc& ended, const std::string& strUser,
                        const std::string& strSimCode, const std::string& strModelCode);
    // The messages not sent yet, and those dropped because the queue was full.
    std::size_t GetQueuedMessages() const { return m_Posts.GetQueued(); }
    std::size_t GetDroppedMessages() const { return m_nDroppedPosts; }
    int GetLastError() const { return m_nLastError; }
    // What it logged (refused peers, closed connections), oldest first, the last 100 lines.
    const std::vector<std::string>& GetLog() const { return m_aLog; }

private:
    void Log(const std::string& strLine);
    void CloseSocket(int& nSocket);
    bool Accept(double dNow);
    void ServeClients(double dNow);
    void ReceiveCommand(SKlvClient& client, double dNow);
    void RunCommands(SKlvClient& client, double dNow, std::size_t& nBudget);
    void RunCommand(SKlvClient& client, const std::string& strText, std::string_view strEnd);
    void AddReply(SKlvClient& client, std::string_view strReply, std::string_view strEnd);
    void SendReplies(SKlvClient& client, double dNow);
    void CloseClients();
    void PollPosts();
    void RunOnActiveDocument(const std::string& strText, std::string& strReply);
    void PostMessage(const std::string& strUser, const std::string& strSimCode,
                     const std::string& strModelCode, const char* pszCode, const char* pszMsg);

    CKlvServerHost* m_pFrame = nullptr;
    int m_nPort = DEFAULT_PORT;
    int m_nListenSocket = -1;
    std::vector<std::unique_ptr<SKlvClient>> m_aClients;
    std::vector<pollfd> m_aPollFds;
    std::size_t m_nNextClient = 0; // the client whose commands run first in the next tick
    bool m_bPolling = false;
    int m_nLastError = 0;
    int m_nLastAcceptError = 0;
    bool m_bRunning = false;
    std::string m_strSettingsPath;
    SKlvServerSettings m_Settings;
    std::string m_strMessageHost;
    CHttpPostQueue m_Posts;
    std::vector<SHttpPostDone> m_aPostsDone;
    long m_nRun = 0;             // counts the runs of the messages; the posts carry it
    long m_nFailureSaidRun = -1; // the run whose failed post was logged
    long m_nDropSaidRun = -1;    // the run whose dropped message was logged
    std::size_t m_nDroppedPosts = 0;
    std::vector<std::string> m_aLog;
};
