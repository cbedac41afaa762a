#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <vector>

// One HTTP form post with bounded waits; the answer is not read.
struct SHttpPostResult
{
    enum EPhase : int
    {
        PHASE_NONE = 0,    // sent (whatever the status code)
        PHASE_CONNECT = 1, // the host could not be resolved or reached
        PHASE_REQUEST = 2, // the request could not be prepared
        PHASE_SEND = 3,    // the connection broke while sending or waiting for the answer
    };
    int m_nPhase = PHASE_NONE;
    long m_nStatus = 0;     // the HTTP status of the answer, 0 without one
    std::string m_strError; // the transfer's own error text
};

// Posts strBody as "application/x-www-form-urlencoded" to http://strHost:nPort/strPath.
// strHost is a host name or IPv4 address (checked with IsValidHttpHost); strPath starts with
// '/'. The environment's proxy settings (http_proxy, no_proxy) apply, never to this machine's own
// addresses; no redirect is followed.
// Returns true when the request was sent and an answer came back.
bool HttpPostForm(const std::string& strHost, int nPort, const std::string& strPath,
                  const std::string& strBody, long nConnectTimeoutMs, long nTotalTimeoutMs,
                  SHttpPostResult& result);

// A host name (letters, digits, '-' and '.' labels) or a dotted IPv4 address, optionally
// followed by ":port" (1-65535). On success splits it into the host and the port (nDefaultPort
// when none is given).
bool SplitHttpHost(const std::string& strText, int nDefaultPort, std::string& strHost, int& nPort);

// Percent-encodes every byte that is not an unreserved character (RFC 3986).
std::string PercentEncode(const std::string& strBytes);

// A finished post of a CHttpPostQueue, with the tag it was added with.
struct SHttpPostDone
{
    long m_nTag = 0;
    bool m_bSent = false;
    SHttpPostResult m_Result;
};

// Form posts that never block the caller: Add queues a post, and Poll, called once per tick,
// moves the transfer on without waiting and reports the posts that finished. The posts go out
// one at a time in the order they were added, with the waits of HttpPostForm. The queue holds
// at most its limit (the post under way included): Add refuses a post beyond it.
class CHttpPostQueue
{
public:
    static constexpr std::size_t DEFAULT_LIMIT = 1000;

    CHttpPostQueue();
    ~CHttpPostQueue();
    CHttpPostQueue(const CHttpPostQueue&) = delete;
    CHttpPostQueue& operator=(const CHttpPostQueue&) = delete;

    void SetLimit(std::size_t nLimit) { m_nLimit = nLimit; }
    std::size_t GetLimit() const { return m_nLimit; }
    // False when the queue is full: the post is dropped.
    bool Add(const std::string& strHost, int nPort, const std::string& strPath,
             const std::string& strBody, long nConnectTimeoutMs, long nTotalTimeoutMs,
             long nTag = 0);
    // The posts not finished yet, the one under way included.
    std::size_t GetQueued() const;
    // Moves the posts on; aDone is filled with those that finished (sent or failed).
    void Poll(std::vector<SHttpPostDone>& aDone);
    // Drops every post not finished yet.
    void Clear();

private:
    struct SPending;
    struct SActive;
    bool StartNext(std::vector<SHttpPostDone>& aDone);

    void* m_pMulti = nullptr;       // the transfer engine's multi handle, made at the first post
    std::list<SPending> m_aPending; // a list: its element type is complete only in the source
    std::unique_ptr<SActive> m_pActive;
    std::size_t m_nLimit = DEFAULT_LIMIT;
};
