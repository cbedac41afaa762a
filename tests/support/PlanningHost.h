#pragma once

// The planning system's side of the command server's messages, run by a test on this machine:
// its web server on a loopback port, the form a message posts, and hosts that never answer.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A web server on a loopback port: it keeps each request (head and body) and answers every one
// with the status the test chose.
class CFormServer
{
public:
    explicit CFormServer(int nStatus = 200);
    ~CFormServer();
    CFormServer(const CFormServer&) = delete;
    CFormServer& operator=(const CFormServer&) = delete;

    int GetPort() const { return m_nPort; }
    std::string GetHost() const { return "127.0.0.1:" + std::to_string(m_nPort); }
    // The requests so far: head and body of each.
    std::vector<std::pair<std::string, std::string>> GetRequests();
    std::vector<std::string> GetBodies();

private:
    void Serve();

    int m_nStatus;
    int m_nListen = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::mutex m_Mutex;
    std::vector<std::pair<std::string, std::string>> m_aRequests;
    std::thread m_Thread;
};

// The values of a form body, in order (their keys into aKeys): percent escapes decoded to bytes,
// the bytes read as code page 932.
std::vector<std::string> FormValues(const std::string& strBody, std::vector<std::string>& aKeys);
std::vector<std::string> FormValues(const std::string& strBody);

// A host that takes the connection and never answers: a loopback port that listens and never
// accepts, so a post to it would wait its whole time out.
class CSilentHost
{
public:
    CSilentHost();
    ~CSilentHost();
    CSilentHost(const CSilentHost&) = delete;
    CSilentHost& operator=(const CSilentHost&) = delete;

    bool IsBound() const { return m_bBound; } // the port could be had
    std::string GetHost() const { return "127.0.0.1:" + std::to_string(m_nPort); }
    // Closes the port: the connections waiting on it are reset.
    void Close();

private:
    int m_nSocket = -1;
    int m_nPort = 0;
    bool m_bBound = false;
};

// A closed loopback port: nothing listens there.
std::string UnreachableHost();
