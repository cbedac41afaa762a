// The form post over libcurl.
#include "platform/HttpPost.h"

#include <curl/curl.h>
#include <mutex>

#include "platform/Safeguards.h"

namespace
{
void GlobalInit()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The answer is not looked at: its bytes are taken and dropped.
std::size_t DropAnswer(char*, std::size_t nSize, std::size_t nCount, void*)
{
    return nSize * nCount;
}

bool IsLabelChar(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           ch == '-';
}

bool IsHostName(const std::string& str)
{
    if (str.empty() || str.size() > 253)
        return false;
    std::size_t nLabel = 0;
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

bool SplitHttpHost(const std::string& strText, int nDefaultPort, std::string& strHost, int& nPort)
{
    std::string strName = strText;
    int nValue = nDefaultPort;
    const std::size_t nColon = strText.find(':');
    if (nColon != std::string::npos)
    {
        strName = strText.substr(0, nColon);
        const std::string strPort = strText.substr(nColon + 1);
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
    for (unsigned char ch : strBytes)
    {
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
            ch == '-' || ch == '.' || ch == '_' || ch == '~')
        {
            strOut += static_cast<char>(ch);
            continue;
        }
        strOut += '%';
        strOut += kHex[ch >> 4];
        strOut += kHex[ch & 15];
    }
    return strOut;
}

bool HttpPostForm(const std::string& strHost, int nPort, const std::string& strPath,
                  const std::string& strBody, long nConnectTimeoutMs, long nTotalTimeoutMs,
                  SHttpPostResult& result)
{
    result = SHttpPostResult();
    std::string strName;
    int nCheckedPort = 0;
    if (!SplitHttpHost(strHost, nPort, strName, nCheckedPort) || strPath.empty() ||
        strPath[0] != '/')
    {
        result.m_nPhase = SHttpPostResult::PHASE_REQUEST;
        result.m_strError = "not a host or path of a request";
        return false;
    }
    GlobalInit();
    CURL* pCurl = curl_easy_init();
    if (pCurl == nullptr)
    {
        result.m_nPhase = SHttpPostResult::PHASE_REQUEST;
        result.m_strError = "no transfer could be made";
        return false;
    }
    const std::string strUrl = "http://" + strName + ":" + std::to_string(nCheckedPort) + strPath;
    curl_slist* pHeaders =
        curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    char szError[CURL_ERROR_SIZE] = {};
    bool bSetUp = pHeaders != nullptr;
    bSetUp = bSetUp && curl_easy_setopt(pCurl, CURLOPT_URL, strUrl.c_str()) == CURLE_OK;
    bSetUp = bSetUp && curl_easy_setopt(pCurl, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK;
    bSetUp = bSetUp && curl_easy_setopt(pCurl, CURLOPT_NOPROXY, "*") == CURLE_OK;
    bSetUp = bSetUp && curl_easy_setopt(pCurl, CURLOPT_HTTPHEADER, pHeaders) == CURLE_OK;
    bSetUp = bSetUp && curl_easy_setopt(pCurl, CURLOPT_POSTFIELDS, strBody.data()) == CURLE_OK;
    bSetUp = bSetUp && curl_easy_setopt(pCurl, CURLOPT_POSTFIELDSIZE_LARGE,
                                        static_cast<curl_off_t>(strBody.size())) == CURLE_OK;
    bSetUp =
        bSetUp && curl_easy_setopt(pCurl, CURLOPT_CONNECTTIMEOUT_MS, nConnectTimeoutMs) == CURLE_OK;
    bSetUp = bSetUp && curl_easy_setopt(pCurl, CURLOPT_TIMEOUT_MS, nTotalTimeoutMs) == CURLE_OK;
    bSetUp = bSetUp && curl_easy_setopt(pCurl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    bSetUp = bSetUp && curl_easy_setopt(pCurl, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
    bSetUp = bSetUp && curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, DropAnswer) == CURLE_OK;
    bSetUp = bSetUp && curl_easy_setopt(pCurl, CURLOPT_ERRORBUFFER, szError) == CURLE_OK;
    bool bSent = false;
    if (!bSetUp)
    {
        result.m_nPhase = SHttpPostResult::PHASE_REQUEST;
        result.m_strError = "the request could not be prepared";
    }
    else
    {
        const CURLcode code = curl_easy_perform(pCurl);
        if (code == CURLE_OK)
        {
            curl_easy_getinfo(pCurl, CURLINFO_RESPONSE_CODE, &result.m_nStatus);
            bSent = true;
        }
        else
        {
            curl_off_t nConnected = 0;
            // A time-out before the connection stood is a connection failure.
            curl_easy_getinfo(pCurl, CURLINFO_CONNECT_TIME_T, &nConnected);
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
            result.m_strError = szError[0] != '\0' ? szError : curl_easy_strerror(code);
        }
    }
    curl_slist_free_all(pHeaders);
    curl_easy_cleanup(pCurl);
    return bSent;
}
