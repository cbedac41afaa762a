#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CQoremuDoc;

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
//                         IPv4 address with an optional port (local machine, port 80)
struct SKlvServerSettings
{
    std::string m_strAddress = "127.0.0.1";
    int m_nPort = -1; // -1: the port the frame passes
    std::vector<std::string> m_aAllowed;
    std::string m_strHost = "localhost";

    // Reads the file; a missing file gives the defaults. A line it cannot read fails with a
    // message naming the file and line; the settings are then the defaults.
    bool Read(const std::string& strPath, std::string& strError);
    bool IsAllowed(const std::string& strPeer) const;
};

// The TCP command server of the main frame: an outside planning system connects and sends
// one-line commands; each is run by the active view's document and answered with its reply.
// Its sockets do not block: the frame polls them once per tick on the user-interface thread, so
// a command runs between two simulation steps.
//
// Wire format, both ways: raw bytes, no length, no terminator. One receive is one command (at
// most 1023 characters, up to a zero byte); "NEW" is answered "New document". Replies are
// "Vemto :" and the reply text, cut to 1023 characters, in one send. A peer that is not on the
// allow-list is closed at accept and logged; it never reaches a document.
class CKlvServerWnd
{
public:
    static constexpr int DEFAULT_PORT = 700;
    static constexpr std::size_t MAX_TEXT = 1023;

    CKlvServerWnd() = default;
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

    // One tick: accepts a waiting connection and answers one command of the client. Nothing
    // when not listening.
    void Poll();
    void Accept();
    void ReceiveCommand(int nSocket);

    const SKlvServerSettings& GetSettings() const { return m_Settings; }
    // The planning system's host of the messages, read at Start: empty before the first Start
    // (nothing is posted then), kept after Stop.
    const std::string& GetHostText() const { return m_strMessageHost; }

    // The document's messages to the planning system. Progress kinds: 0 "arrival", 1
    // "shipment", 2 "inventory" (any other posts an empty MSG). The end message then stops the
    // active document's run, with continuation, while the server runs. A failed post shows its
    // message once per run (until the next end message or Start); later failures are logged.
    void SendProgressMessage(const std::string& strUser, const std::string& strSimCode,
                             const std::string& strModelCode, int nKind);
    void SendEndMessage(const std::string& strUser, const std::string& strSimCode,
                        const std::string& strModelCode);
    int GetLastError() const { return m_nLastError; }
    // What it logged (refused peers, closed connections), oldest first, the last 100 lines.
    const std::vector<std::string>& GetLog() const { return m_aLog; }

private:
    void Log(const std::string& strLine);
    void CloseSocket(int& nSocket);
    void RunOnActiveDocument(const std::string& strText, std::string& strReply);
    void PostMessage(const std::string& strUser, const std::string& strSimCode,
                     const std::string& strModelCode, const char* pszCode, const char* pszMsg);

    CKlvServerHost* m_pFrame = nullptr;
    int m_nPort = DEFAULT_PORT;
    int m_nListenSocket = -1;
    int m_nClientSocket = -1;
    int m_nLastError = 0;
    bool m_bRunning = false;
    std::string m_strSettingsPath;
    SKlvServerSettings m_Settings;
    std::string m_strMessageHost;
    bool m_bPostFailureShown = false;
    std::vector<std::string> m_aLog;
};
