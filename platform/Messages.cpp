/*
 * Sends message boxes to the installed host, or to a shared recorder while none is installed. The
 * recorder shows nothing: it answers from queues filled beforehand or from defaults, and keeps
 * each message so that Contains can search the texts. The ShowMessageBox functions get their text
 * from the caller or from a table of resource strings and pass it to whichever host is current.
 */
#include "platform/Messages.h"

#include <algorithm>

#include "platform/Safeguards.h"

int CMessageRecorder::MessageBox(const std::string& strText, const std::string& strCaption,
                                 unsigned nType)
{
    int nAnswer = m_nDefaultAnswer;
    if (!m_aAnswers.empty())
    {
        nAnswer = m_aAnswers.front();
        m_aAnswers.pop_front();
    }
    // 0 stands for no particular answer, whether it came from the queue or the default. The mask
    // drops the icon bits, so a Yes/No box with an icon still gets IDYES.
    if (nAnswer == 0)
    {
        const unsigned nButtons = nType & MB_BUTTONMASK;
        nAnswer = nButtons == MB_YESNO || nButtons == MB_YESNOCANCEL ? IDYES : IDOK;
    }
    m_aMessages.push_back({SRecordedMessage::box, strText, strCaption, nType, nAnswer});
    return nAnswer;
}

bool CMessageRecorder::Prompt(const std::string& strText, const std::string& strCaption,
                              std::string& strValue)
{
    // With no answer queued the prompt counts as accepted, and strValue keeps what the caller put
    // in; a refusal leaves it alone too.
    bool bOk = true;
    if (!m_aPromptAnswers.empty())
    {
        bOk = m_aPromptAnswers.front().m_bOk;
        if (bOk)
            strValue = m_aPromptAnswers.front().m_strValue;
        m_aPromptAnswers.pop_front();
    }
    m_aMessages.push_back(
        {SRecordedMessage::prompt, strText, strCaption, MB_OKCANCEL, bOk ? IDOK : IDCANCEL});
    return bOk;
}

void CMessageRecorder::QueuePromptAnswer(bool bOk, std::string strValue)
{
    m_aPromptAnswers.push_back({bOk, std::move(strValue)});
}

bool CMessageRecorder::Contains(std::string_view strFragment) const
{
    return std::any_of(m_aMessages.begin(), m_aMessages.end(),
                       [&](const SRecordedMessage& m)
                       { return m.m_strText.find(strFragment) != std::string::npos; });
}

namespace
{
// Borrowed, not owned: nothing here deletes the host, so it must live until another one, or null,
// is installed.
IMessageHost* g_pMessageHost = nullptr;
} // namespace

CMessageRecorder& GetDefaultMessageRecorder()
{
    static CMessageRecorder recorder;
    return recorder;
}

IMessageHost& GetMessageHost()
{
    return g_pMessageHost != nullptr ? *g_pMessageHost : GetDefaultMessageRecorder();
}

IMessageHost* SetMessageHost(IMessageHost* pHost)
{
    IMessageHost* pPrevious = g_pMessageHost;
    g_pMessageHost = pHost;
    return pPrevious;
}

int ShowMessageBox(const std::string& strText, unsigned nType, const std::string& strCaption)
{
    return GetMessageHost().MessageBox(strText, strCaption, nType);
}

int ShowMessageBox(unsigned nIdString, unsigned nType)
{
    return GetMessageHost().MessageBox(LoadResourceString(nIdString), std::string(), nType);
}

int ShowMessageBoxWith(unsigned nIdString, const std::string& strInsert, unsigned nType)
{
    std::string strText = LoadResourceString(nIdString);
    // Only the first marker is replaced: "Cannot open %s" with "a.txt" gives "Cannot open a.txt",
    // and so does "Cannot open" without a marker.
    const std::size_t nAt = strText.find("%s");
    if (nAt != std::string::npos)
        strText.replace(nAt, 2, strInsert);
    else
        strText += " " + strInsert;
    return GetMessageHost().MessageBox(strText, std::string(), nType);
}

std::string LoadResourceString(unsigned nId)
{
    const SResourceStringTable table = GetResourceStringTable();
    const SResourceString* pEnd = table.m_pEntries + table.m_nCount;
    // The binary search needs the table sorted by rising id. It stops at the first id not below
    // nId: with ids 10 and 20, a search for 15 lands on 20, which the id test below turns into an
    // empty string.
    const SResourceString* p =
        std::lower_bound(table.m_pEntries, pEnd, nId,
                         [](const SResourceString& entry, unsigned n) { return entry.m_nId < n; });
    if (p == pEnd || p->m_nId != nId || p->m_pszText == nullptr)
        return std::string();
    return p->m_pszText;
}
