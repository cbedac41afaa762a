#pragma once

#include <string>

class CHttpPostQueue;
struct SHttpPostResult;

// One message of the planning-system link, posted as an HTML form to the planning system's
// servlet: progress ("MSG01" with "arrival", "shipment" or "inventory") and the end of a run
// ("MSG02" with "0000"). The post is fire-and-forget: the answer's status is not reported.
// Post sends at once and waits; Queue hands the post to a queue that sends it without blocking.
//
// The values are sent in the planning system's code page (932) and percent-encoded, so a value
// holding '&' or '=' stays one value.
class CKlvMessageSender
{
public:
    static constexpr const char* PATH = "/servlets/KluvVemtoMsgSet";
    static constexpr int DEFAULT_PORT = 80;
    static constexpr long CONNECT_TIMEOUT_MS = 3000;
    static constexpr long TOTAL_TIMEOUT_MS = 5000;

    // strHost: a host name or address with an optional ":port"; empty sends nothing.
    explicit CKlvMessageSender(const std::string& strHost) : m_strHost(strHost) {}

    // The form body of one message (no line end).
    static std::string MakeBody(const std::string& strUser, const std::string& strSimCode,
                                const std::string& strModelCode, const std::string& strMsgCode,
                                const std::string& strMsg);

    // Posts one message. False when the post failed; strError is then the text to show: 516
    // (the host could not be reached), 520 (the request could not be made) or 521 (sending
    // failed) with the host, followed by the transfer's own reason. An empty host is no failure.
    bool Post(const std::string& strUser, const std::string& strSimCode,
              const std::string& strModelCode, const std::string& strMsgCode,
              const std::string& strMsg, std::string& strError) const;

    // Queues one message; false when the queue is full (the message is dropped). An empty host
    // queues nothing and is no failure. nTag comes back with the finished post.
    bool Queue(CHttpPostQueue& queue, const std::string& strUser, const std::string& strSimCode,
               const std::string& strModelCode, const std::string& strMsgCode,
               const std::string& strMsg, long nTag) const;
    // The text to show for a failed post to strHost (the ids of Post's failures).
    static std::string FailureText(const std::string& strHost, const SHttpPostResult& result);

    const std::string& GetHost() const { return m_strHost; }

private:
    std::string m_strHost;
};
