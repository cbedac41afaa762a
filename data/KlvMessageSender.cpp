/*
 * Builds the form body of a planning-system message and either posts it directly or hands it to a
 * queue. Both routes share MakeBody, so they send the same bytes. Post words its own failure
 * through FailureText, while a queued post's failure shows up later, when the queue's owner polls
 * it and calls FailureText itself.
 */
#include "data/KlvMessageSender.h"

#include "platform/Cp932.h"
#include "platform/HttpPost.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include "platform/Safeguards.h"

namespace
{
// The planning system reads the form in code page 932.
std::string EncodeValue(const std::string& strUtf8)
{
    std::string strBytes;
    Utf8ToCp932(strUtf8, strBytes);
    // Escaping must come after the conversion, because it works on the code page 932 bytes the
    // receiver will decode.
    return PercentEncode(strBytes);
}
} // namespace

std::string CKlvMessageSender::MakeBody(const std::string& strUser, const std::string& strSimCode,
                                        const std::string& strModelCode,
                                        const std::string& strMsgCode, const std::string& strMsg)
{
    return "userid=" + EncodeValue(strUser) + "&simcode=" + EncodeValue(strSimCode) +
           "&sokcode=" + EncodeValue(strModelCode) + "&MSGCODE=" + EncodeValue(strMsgCode) +
           "&MSG=" + EncodeValue(strMsg);
}

bool CKlvMessageSender::Post(const std::string& strUser, const std::string& strSimCode,
                             const std::string& strModelCode, const std::string& strMsgCode,
                             const std::string& strMsg, std::string& strError) const
{
    // Cleared first, so a caller reusing the string sees no earlier failure after a success.
    strError.clear();
    if (m_strHost.empty())
        return true;
    SHttpPostResult result;
    if (HttpPostForm(m_strHost, DEFAULT_PORT, PATH,
                     MakeBody(strUser, strSimCode, strModelCode, strMsgCode, strMsg),
                     CONNECT_TIMEOUT_MS, TOTAL_TIMEOUT_MS, result))
        return true;
    strError = FailureText(m_strHost, result);
    return false;
}

bool CKlvMessageSender::Queue(CHttpPostQueue& queue, const std::string& strUser,
                              const std::string& strSimCode, const std::string& strModelCode,
                              const std::string& strMsgCode, const std::string& strMsg,
                              long nTag) const
{
    // True here keeps CKlvServerWnd::PostMessage from counting a dropped message.
    if (m_strHost.empty())
        return true;
    return queue.Add(m_strHost, DEFAULT_PORT, PATH,
                     MakeBody(strUser, strSimCode, strModelCode, strMsgCode, strMsg),
                     CONNECT_TIMEOUT_MS, TOTAL_TIMEOUT_MS, nTag);
}

std::string CKlvMessageSender::FailureText(const std::string& strHost,
                                           const SHttpPostResult& result)
{
    // 521 stays for a failure in any phase other than the two tested below.
    unsigned nId = 521;
    if (result.m_nPhase == SHttpPostResult::PHASE_CONNECT)
        nId = 516;
    else if (result.m_nPhase == SHttpPostResult::PHASE_REQUEST)
        nId = 520;
    std::string strError = LoadResourceString(nId);
    // The host goes in before the reason is appended, so a "%s" within the reason stays untouched.
    qtext::Replace(strError, "%s", strHost);
    if (!result.m_strError.empty())
        strError += "\n" + result.m_strError;
    return strError;
}
