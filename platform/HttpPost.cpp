// The form post over libcurl.
#include "platform/HttpPost.h"

#include <cstdlib>
#include <curl/curl.h>
#include <memory>
#include <mutex>

#include "platform/Safeguards.h"

namespace
{
// The blocking post and the queue both come through here before their first handle; call_once
// keeps the set-up single even when threads arrive together.
void GlobalInit()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The answer is not looked at: its bytes are taken and dropped.
std::size_t DropAnswer(char*, std::size_t nSize, std::size_t nCount, void*)
{
    // libcurl compares this with the number of bytes it handed over; a smaller count would end the
    // transfer with a write error.
    return nSize * nCount;
}

bool IsLabelChar(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           ch == '-';
}

// Counts the length of the current label and judges the label when a dot or the end of the text is
// reached. A dotted IPv4 address passes as four labels of digits, and a dot at the very end is
// refused because an empty label follows it.
bool IsHostName(const std::string& str)
{
    if (str.empty() || str.size() > 253)
        return false;
    std::size_t nLabel = 0;
    // Runs one step past the last character, so that the last label gets the same check as those
    // closed by a dot.
    for (std::size_t i = 0; i <= str.size(); ++i)
    {
        if (i == str.size() || str[i] == '.')
        {
            // No empty label, and no label that starts or ends with '-'.
            if (nLabel == 0 || nLabel > 63 || str[i - 1] == '-' || str[i - nLabel] == '-')
                return false;
            nLabel = 0;
            continue;
        }
        if (!IsLabelChar(str[i]))
            return false;
        ++nLabel;
    }
    return true;
}
} // namespace

// Both results are written only after every check has passed, so a refused text leaves the
// caller's host and port as they were.
bool SplitHttpHost(const std::string& strText, int nDefaultPort, std::string& strHost, int& nPort)
{
    std::string strName = strText;
    int nValue = nDefaultPort;
    const std::size_t nColon = strText.find(':');
    if (nColon != std::string::npos)
    {
        strName = strText.substr(0, nColon);
        const std::string strPort = strText.substr(nColon + 1);
        // At most five digits keeps nValue at 99999 or less, so the sum below cannot overflow
        // before the range check. A second colon lands in this part and is refused as a non-digit.
        if (strPort.empty() || strPort.size() > 5)
            return false;
        nValue = 0;
        for (char ch : strPort)
        {
            if (ch < '0' || ch > '9')
                return false;
            nValue = nValue * 10 + (ch - '0');
        }
        if (nValue < 1 || nValue > 65535)
            return false;
    }
    if (!IsHostName(strName))
        return false;
    strHost = strName;
    nPort = nValue;
    return true;
}

std::string PercentEncode(const std::string& strBytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string strOut;
    strOut.reserve(strBytes.size() * 3);
    // The bytes are read as unsigned: a negative char from 128 up would give an index outside kHex
    // after the shift.
    for (unsigned char ch : strBytes)
    {
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
            ch == '-' || ch == '.' || ch == '_' || ch == '~')
        {
            strOut += static_cast<char>(ch);
            continue;
        }
        strOut += '%';
        // High half first, then low half: a space (0x20) becomes "%20" and the byte 0xE9 becomes
        // "%E9".
        strOut += kHex[ch >> 4];
        strOut += kHex[ch & 15];
    }
    return strOut;
}

namespace
{
// One prepared transfer: the handle and the memory it points into, which must outlive it.
struct SHttpTransfer
{
    CURL* m_pCurl = nullptr;
    curl_slist* m_pHeaders = nullptr;
    std::string m_strUrl;
    // libcurl keeps only a pointer to the body, so this string must not change or move until the
    // transfer is over.
    std::string m_strBody;
    std::string m_strNoProxy;
    // libcurl writes its message here during the transfer; FinishHttpTransfer reads it afterwards.
    char m_szError[CURL_ERROR_SIZE] = {};

    SHttpTransfer() = default;
    // A copy would free the same handle and header list twice, and its handle would still point
    // into the first object's buffers.
    SHttpTransfer(const SHttpTransfer&) = delete;
    SHttpTransfer& operator=(const SHttpTransfer&) = delete;
    // Also runs for a half-prepared transfer, hence the null tests. The strings and the error
    // buffer are destroyed after this body, so they still exist while the handle is cleaned up.
    ~SHttpTransfer()
    {
        if (m_pHeaders != nullptr)
            curl_slist_free_all(m_pHeaders);
        if (m_pCurl != nullptr)
            curl_easy_cleanup(m_pCurl);
    }
};

// Checks the request and prepares the transfer; false (with the result's phase and text set)
// when it cannot be made.
bool PrepareHttpTransfer(SHttpTransfer& transfer, const std::string& strHost, int nPort,
                         const std::string& strPath, std::string strBody, long nConnectTimeoutMs,
                         long nTotalTimeoutMs, SHttpPostResult& result)
{
    // Clears what an earlier post left, so that PHASE_NONE after this call means no step in here
    // has failed.
    result = SHttpPostResult();
    std::string strName;
    int nCheckedPort = 0;
    // A port inside strHost wins over nPort: "example:8080" with nPort 80 goes to 8080.
    if (!SplitHttpHost(strHost, nPort, strName, nCheckedPort) || strPath.empty() ||
        strPath[0] != '/')
    {
        result.m_nPhase = SHttpPostResult::PHASE_REQUEST;
        result.m_strError = "not a host or path of a request";
        return false;
    }
    GlobalInit();
    transfer.m_pCurl = curl_easy_init();
    if (transfer.m_pCurl == nullptr)
    {
        result.m_nPhase = SHttpPostResult::PHASE_REQUEST;
        result.m_strError = "no transfer could be made";
        return false;
    }
    CURL* pCurl = transfer.m_pCurl;
    transfer.m_strUrl = "http://" + strName + ":" + std::to_string(nCheckedPort) + strPath;
    transfer.m_strBody = std::move(strBody);
    transfer.m_pHeaders =
        curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    // Each step below runs only if those before it succeeded, so one test at the end covers them
    // all.
    bool bSetUp = transfer.m_pHeaders != nullptr;
    bSetUp = bSetUp && curl_easy_setopt(pCurl, CURLOPT_URL, transfer.m_strUrl.c_str()) == CURLE_OK;
    bSetUp = bSetUp && curl_easy_setopt(pCurl, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK;
    // The proxy is the system's own setting (http_proxy and no_proxy of the environment); this
    // machine's own addresses are never asked through it.
    const char* pszNoProxy = std::getenv("no_proxy");
    if (pszNoProxy == nullptr)
        pszNoProxy = std::getenv("NO_PROXY");
    transfer.m_strNoProxy = "localhost,127.0.0.1";
    if (pszNoProxy != nullptr && *pszNoProxy != '\0')
        transfer.m_strNoProxy += std::string(",") + pszNoProxy;
    bSetUp = bSetUp &&
             curl_easy_setopt(pCurl, CURLOPT_NOPROXY, transfer.m_strNoProxy.c_str()) == CURLE_OK;
    bSetUp = bSetUp && curl_easy_setopt(pCurl, CURLOPT_HTTPHEADER, transfer.m_pHeaders) == CURLE_OK;
    bSetUp = bSetUp &&
             curl_easy_setopt(pCurl, CURLOPT_POSTFIELDS, transfer.m_strBody.data()) == CURLE_OK;
    // With the size given, libcurl does not measure the body as a C string, so a zero byte inside
    // it does not cut it short.
    bSetUp =
        bSetUp && curl_easy_setopt(pCurl, CURLOPT_POSTFIELDSIZE_LARGE,
                                   static_cast<curl_off_t>(transfer.m_strBody.size())) == CURLE_OK;
    bSetUp =
        bSetUp && curl_easy_setopt(pCurl, CURLOPT_CONNECTTIMEOUT_MS, nConnectTimeoutMs) == CURLE_OK;
    // This limit spans the whole transfer, the time spent connecting included.
    bSetUp = bSetUp && curl_easy_setopt(pCurl, CURLOPT_TIMEOUT_MS, nTotalTimeoutMs) == CURLE_OK;
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    bSetUp = bSetUp && curl_easy_setopt(pCurl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    bSetUp = bSetUp && curl_easy_setopt(pCurl, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
    bSetUp = bSetUp && curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, DropAnswer) == CURLE_OK;
    bSetUp = bSetUp && curl_easy_setopt(pCurl, CURLOPT_ERRORBUFFER, transfer.m_szError) == CURLE_OK;
    if (!bSetUp)
    {
        result.m_nPhase = SHttpPostResult::PHASE_REQUEST;
        result.m_strError = "the request could not be prepared";
        return false;
    }
    return true;
}

// What a finished transfer's code means for the caller.
bool FinishHttpTransfer(SHttpTransfer& transfer, CURLcode code, SHttpPostResult& result)
{
    // Any HTTP status counts as sent: a 404 answer returns true, with 404 in m_nStatus and the
    // phase left at PHASE_NONE.
    if (code == CURLE_OK)
    {
        curl_easy_getinfo(transfer.m_pCurl, CURLINFO_RESPONSE_CODE, &result.m_nStatus);
        return true;
    }
    // Stays 0 when no connection was made. A time-out with 12000 microseconds here is therefore
    // PHASE_SEND, and one with 0 is PHASE_CONNECT.
    curl_off_t nConnected = 0;
    // A time-out before the connection stood is a connection failure.
    curl_easy_getinfo(transfer.m_pCurl, CURLINFO_CONNECT_TIME_T, &nConnected);
    switch (code)
    {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        result.m_nPhase = SHttpPostResult::PHASE_CONNECT;
        break;
    case CURLE_OPERATION_TIMEDOUT:
        result.m_nPhase =
            nConnected > 0 ? SHttpPostResult::PHASE_SEND : SHttpPostResult::PHASE_CONNECT;
        break;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_OUT_OF_MEMORY:
        result.m_nPhase = SHttpPostResult::PHASE_REQUEST;
        break;
    default:
        result.m_nPhase = SHttpPostResult::PHASE_SEND;
        break;
    }
    // The buffer holds the more exact text when libcurl wrote one; otherwise the general text for
    // the code is used.
    result.m_strError =
        transfer.m_szError[0] != '\0' ? transfer.m_szError : curl_easy_strerror(code);
    return false;
}
} // namespace

bool HttpPostForm(const std::string& strHost, int nPort, const std::string& strPath,
                  const std::string& strBody, long nConnectTimeoutMs, long nTotalTimeoutMs,
                  SHttpPostResult& result)
{
    SHttpTransfer transfer;
    if (!PrepareHttpTransfer(transfer, strHost, nPort, strPath, strBody, nConnectTimeoutMs,
                             nTotalTimeoutMs, result))
        return false;
    // Blocks until the transfer ends or a time-out strikes; the transfer's destructor then
    // releases the handle, as it does after a failed preparation.
    return FinishHttpTransfer(transfer, curl_easy_perform(transfer.m_pCurl), result);
}

// ---- Posts that do not block ----

struct CHttpPostQueue::SPending
{
    std::string m_strHost;
    int m_nPort = 0;
    std::string m_strPath;
    std::string m_strBody;
    long m_nConnectTimeoutMs = 0;
    long m_nTotalTimeoutMs = 0;
    long m_nTag = 0;
};

// Lives on the heap behind a unique_ptr, so handing it from StartNext to m_pActive moves only the
// pointer; the buffers libcurl points into stay at their address.
struct CHttpPostQueue::SActive
{
    SHttpTransfer m_Transfer;
    long m_nTag = 0;
};

// Defined here, like the destructor, because the list and the unique_ptr need SPending and SActive
// as complete types.
CHttpPostQueue::CHttpPostQueue() = default;

CHttpPostQueue::~CHttpPostQueue()
{
    // The transfer under way has to leave the multi handle before that handle is cleaned up.
    Clear();
    if (m_pMulti != nullptr)
        curl_multi_cleanup(static_cast<CURLM*>(m_pMulti));
}

void CHttpPostQueue::Clear()
{
    if (m_pActive != nullptr)
    {
        // Detach first: reset() cleans up the easy handle, which must not happen while the multi
        // handle still holds it. An active post implies that m_pMulti exists.
        curl_multi_remove_handle(static_cast<CURLM*>(m_pMulti), m_pActive->m_Transfer.m_pCurl);
        m_pActive.reset();
    }
    // Posts dropped here are not reported by a later Poll.
    m_aPending.clear();
}

bool CHttpPostQueue::Add(const std::string& strHost, int nPort, const std::string& strPath,
                         const std::string& strBody, long nConnectTimeoutMs, long nTotalTimeoutMs,
                         long nTag)
{
    // The post under way counts too: with a limit of 1, a second post is refused until the first
    // has finished.
    if (GetQueued() >= m_nLimit)
        return false;
    // Host and path are not checked yet; a bad one is reported by a later Poll as PHASE_REQUEST.
    SPending post;
    post.m_strHost = strHost;
    post.m_nPort = nPort;
    post.m_strPath = strPath;
    post.m_strBody = strBody;
    post.m_nConnectTimeoutMs = nConnectTimeoutMs;
    post.m_nTotalTimeoutMs = nTotalTimeoutMs;
    post.m_nTag = nTag;
    m_aPending.push_back(std::move(post));
    return true;
}

std::size_t CHttpPostQueue::GetQueued() const
{
    return m_aPending.size() + (m_pActive != nullptr ? 1 : 0);
}

void CHttpPostQueue::Poll(std::vector<SHttpPostDone>& aDone)
{
    aDone.clear();
    // Posts go out one after another, in the order they were added; a transfer that finishes
    // at once lets the next one start in the same poll, a few at most.
    for (int nRound = 0; nRound < 4; ++nRound)
    {
        // False means the queue has run empty, though aDone may by then hold posts that failed
        // before they could start.
        if (m_pActive == nullptr && !StartNext(aDone))
            return;
        int nRunning = 0;
        curl_multi_perform(static_cast<CURLM*>(m_pMulti), &nRunning);
        int nLeft = 0;
        bool bFinished = false;
        while (CURLMsg* pMsg = curl_multi_info_read(static_cast<CURLM*>(m_pMulti), &nLeft))
        {
            if (pMsg->msg != CURLMSG_DONE || m_pActive == nullptr ||
                pMsg->easy_handle != m_pActive->m_Transfer.m_pCurl)
                continue;
            SHttpPostDone done;
            done.m_nTag = m_pActive->m_nTag;
            // Has to come before the removal and the reset: the message's data does not outlive
            // curl_multi_remove_handle, and the status and error text belong to the transfer.
            done.m_bSent =
                FinishHttpTransfer(m_pActive->m_Transfer, pMsg->data.result, done.m_Result);
            curl_multi_remove_handle(static_cast<CURLM*>(m_pMulti), m_pActive->m_Transfer.m_pCurl);
            m_pActive.reset();
            aDone.push_back(std::move(done));
            bFinished = true;
            break;
        }
        // The transfer is still under way and stays in m_pActive for the next poll.
        if (!bFinished)
            return;
    }
}

bool CHttpPostQueue::StartNext(std::vector<SHttpPostDone>& aDone)
{
    // A post that cannot be started is reported as done and the next one is tried, so one bad host
    // does not hold up the queue.
    while (!m_aPending.empty())
    {
        SPending post = std::move(m_aPending.front());
        m_aPending.pop_front();
        // Made once and kept for later posts; if that fails, the next post tries again.
        if (m_pMulti == nullptr)
        {
            GlobalInit();
            m_pMulti = curl_multi_init();
        }
        auto pActive = std::make_unique<SActive>();
        pActive->m_nTag = post.m_nTag;
        SHttpPostDone done;
        done.m_nTag = post.m_nTag;
        if (m_pMulti != nullptr &&
            PrepareHttpTransfer(pActive->m_Transfer, post.m_strHost, post.m_nPort, post.m_strPath,
                                std::move(post.m_strBody), post.m_nConnectTimeoutMs,
                                post.m_nTotalTimeoutMs, done.m_Result) &&
            curl_multi_add_handle(static_cast<CURLM*>(m_pMulti), pActive->m_Transfer.m_pCurl) ==
                CURLM_OK)
        {
            m_pActive = std::move(pActive);
            return true;
        }
        // PrepareHttpTransfer sets a phase for its own failures. PHASE_NONE here means that the
        // multi handle is missing or refused the transfer, and without a phase the failure would
        // read as sent.
        if (done.m_Result.m_nPhase == SHttpPostResult::PHASE_NONE)
        {
            done.m_Result.m_nPhase = SHttpPostResult::PHASE_REQUEST;
            done.m_Result.m_strError = "no transfer could be made";
        }
        aDone.push_back(std::move(done));
    }
    return false;
}
