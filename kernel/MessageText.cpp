// The flat text form of a message: every piece preceded by its length in a fixed-width
// decimal field ("%6d" for messages, parameter tables and list items, "%3d" inside a
// condition, "%2d" for a value's type code). No separators, terminator or escaping. The lengths
// count code-page bytes (see msgtext::InCodePage).
#include "kernel/Message.h"

#include "platform/Safeguards.h"

namespace
{
constexpr int W = 6;

// Takes the length-prefixed piece at p; false when the text ends first.
bool TakePiece(std::string_view strText, std::size_t& p, std::string_view& piece)
{
    const std::size_t L = strText.size();
    if (L < p + W)
        return false;
    const long long n = msgtext::ReadField(strText, p, W);
    if (n < 0 || L < p + W + static_cast<std::size_t>(n))
        return false;
    piece = strText.substr(p + W, static_cast<std::size_t>(n));
    p += W + static_cast<std::size_t>(n);
    return true;
}

bool AppendPiece(std::string& strOut, std::string_view piece, bool bCodePage)
{
    const std::size_t nAt = msgtext::ReserveField(strOut, W);
    msgtext::AppendBytes(strOut, piece, bCodePage);
    return msgtext::FillField(strOut, nAt, static_cast<long long>(strOut.size() - nAt - W), W);
}
} // namespace

bool CMessage::ToText(std::string& strText) const
{
    strText.clear();
    const bool bOk = msgtext::WriteForm(strText, [this](std::string& strForm, bool bCodePage)
                                        { return ToTextIn(strForm, bCodePage); });
    // A piece too long for its field would give a text that does not read back: none at all.
    if (!bOk)
        strText.clear();
    return bOk;
}

bool CMessage::ToTextIn(std::string& strText, bool bCodePage) const
{
    for (const std::string* pName : {&m_strOriginName, &m_strSenderName, &m_strText3, &m_strCommand,
                                     &m_strEventName, &m_strText6})
        if (!AppendPiece(strText, *pName, bCodePage))
            return false;
    std::size_t nAt = msgtext::ReserveField(strText, W);
    if (!ParamsToTextIn(strText, bCodePage) ||
        !msgtext::FillField(strText, nAt, static_cast<long long>(strText.size() - nAt - W), W))
        return false;
    nAt = msgtext::ReserveField(strText, W);
    return ConditionsToTextIn(strText, bCodePage) &&
           msgtext::FillField(strText, nAt, static_cast<long long>(strText.size() - nAt - W), W);
}

std::string CMessage::ToText() const
{
    std::string str;
    ToText(str);
    return str;
}

bool CMessage::ParamsToText(std::string& strOut) const
{
    return msgtext::WriteForm(strOut, [this](std::string& strForm, bool bCodePage)
                              { return ParamsToTextIn(strForm, bCodePage); });
}

bool CMessage::ParamsToTextIn(std::string& strOut, bool bCodePage) const
{
    if (!msgtext::AppendField(strOut, static_cast<long long>(m_Params.GetCount()), W))
        return false;
    for (const auto& entry : m_Params)
    {
        if (!AppendPiece(strOut, entry.strName, bCodePage))
            return false;
        const std::size_t nAt = msgtext::ReserveField(strOut, W);
        if (!entry.value->AppendTextIn(strOut, bCodePage) ||
            !msgtext::FillField(strOut, nAt, static_cast<long long>(strOut.size() - nAt - W), W))
            return false;
    }
    return true;
}

bool CMessage::ConditionsToText(std::string& strOut) const
{
    return msgtext::WriteForm(strOut, [this](std::string& strForm, bool bCodePage)
                              { return ConditionsToTextIn(strForm, bCodePage); });
}

bool CMessage::ConditionsToTextIn(std::string& strOut, bool bCodePage) const
{
    if (!msgtext::AppendField(strOut, m_nConditionCount, W))
        return false;
    for (const auto& entry : m_Conditions)
        for (const auto& pCondition : entry.value)
        {
            const std::size_t nAt = msgtext::ReserveField(strOut, W);
            if (!pCondition->AppendTextIn(strOut, bCodePage) ||
                !msgtext::FillField(strOut, nAt, static_cast<long long>(strOut.size() - nAt - W),
                                    W))
                return false;
        }
    return true;
}

int CMessage::FromText(std::string_view strText)
{
    return msgtext::ReadForm(strText, [this](std::string_view strForm, bool bCodePage)
                             { return FromTextIn(strForm, bCodePage); });
}

int CMessage::FromTextIn(std::string_view strText, bool bCodePage)
{
    // Every field read before a failure stays in the message.
    std::size_t p = 0;
    std::string_view piece;
    std::string* const apNames[] = {&m_strOriginName, &m_strSenderName, &m_strText3,
                                    &m_strCommand,    &m_strEventName,  &m_strText6};
    for (std::string* pName : apNames)
    {
        if (!TakePiece(strText, p, piece))
            return 0;
        msgtext::AssignPiece(*pName, piece, bCodePage);
    }
    if (!TakePiece(strText, p, piece))
        return 0;
    ParamsFromTextIn(piece, bCodePage);
    if (!TakePiece(strText, p, piece))
        return 0;
    ConditionsFromTextIn(piece, bCodePage);
    return 1;
}

int CMessage::ParamsFromText(std::string_view strBlock)
{
    return msgtext::ReadForm(strBlock, [this](std::string_view strForm, bool bCodePage)
                             { return ParamsFromTextIn(strForm, bCodePage); });
}

int CMessage::ParamsFromTextIn(std::string_view strBlock, bool bCodePage)
{
    if (strBlock.size() < W)
        return 0;
    const long long nCount = msgtext::ReadField(strBlock, 0, W);
    if (nCount < 1)
        return 1;
    std::size_t p = W;
    std::string strName;
    for (long long nRead = 0;;)
    {
        std::string_view name, value;
        if (!TakePiece(strBlock, p, name) || !TakePiece(strBlock, p, value))
            return 0;
        msgtext::AssignPiece(strName, name, bCodePage);
        ParamFor(strName).FromTextIn(value, bCodePage);
        if (++nRead >= nCount)
            return 1;
    }
}

int CMessage::ConditionsFromText(std::string_view strBlock)
{
    return msgtext::ReadForm(strBlock, [this](std::string_view strForm, bool bCodePage)
                             { return ConditionsFromTextIn(strForm, bCodePage); });
}

int CMessage::ConditionsFromTextIn(std::string_view strBlock, bool bCodePage)
{
    if (strBlock.size() < W)
        return 0;
    const long long nCount = msgtext::ReadField(strBlock, 0, W);
    if (nCount < 1)
        return 1;
    std::size_t p = W;
    for (long long nRead = 0;;)
    {
        std::string_view text;
        if (!TakePiece(strBlock, p, text))
            return 0;
        auto pCondition = std::make_unique<CMessageReportCondition>();
        pCondition->FromTextIn(text, bCodePage); // added even when its text was incomplete
        const std::string strType = pCondition->GetValue().GetType();
        AddBoundCondition(std::move(pCondition), strType);
        if (++nRead >= nCount)
            return 1;
    }
}
