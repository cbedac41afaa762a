#pragma once

#include <string>

// One HTTP form post, sent synchronously with bounded waits; the answer is not read.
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
// '/'. No proxy from the environment is used and no redirect is followed. Returns true when the
// request was sent and an answer came back.
bool HttpPostForm(const std::string& strHost, int nPort, const std::string& strPath,
                  const std::string& strBody, long nConnectTimeoutMs, long nTotalTimeoutMs,
                  SHttpPostResult& result);

// A host name (letters, digits, '-' and '.' labels) or a dotted IPv4 address, optionally
// followed by ":port" (1-65535). On success splits it into the host and the port (nDefaultPort
// when none is given).
bool SplitHttpHost(const std::string& strText, int nDefaultPort, std::string& strHost, int& nPort);

// Percent-encodes every byte that is not an unreserved character (RFC 3986).
std::string PercentEncode(const std::string& strBytes);
