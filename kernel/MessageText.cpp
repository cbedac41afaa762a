// The flat text form of a message: every piece preceded by its length in a fixed-width
// decimal field ("%6d" for messages, parameter tables and list items, "%3d" inside a
// condition, "%2d" for a value's type code). No separators, terminator or escaping.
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

bool AppendPiece(std::string& strOut, std::string_view piece)
{
    if (!msgtext::AppendField(strOut, static_cast<long long>(piece.size()), W))
        return false;
    strOut += piece;
    return true;
}
} // namespace

bool CMessage::ToText(std::string& strText) const
{
    strText.clear();
    bool bOk = AppendPiece(strText, m_strOriginName) && AppendPiece(strText, m_strSenderName) &&
               AppendPiece(strText, m_strText3) && AppendPiece(strText, m_strCommand) &&
               AppendPiece(strText, m_strEventName) && AppendPiece(strText, m_strText6);
    if (bOk)
    {
        const std::size_t nAt = msgtext::ReserveField(strText, W);
        bOk = ParamsToText(strText) &&
              msgtext::FillField(strText, nAt, static_cast<long long>(strText.size() - nAt - W), W);
    }
    if (bOk)
    {
        const std::size_t nAt = msgtext::ReserveField(strText, W);
        bOk = ConditionsToText(strText) &&
              msgtext::FillField(strText, nAt, static_cast<long long>(strText.size() - nAt - W), W);
    }
    // A piece too long for its field would give a text that does not read back: none at all.
    if (!bOk)
        strText.clear();
    return bOk;
}

std::string CMessage::ToText() const
{
    std::string str;
    ToText(str);
    return str;
}

bool CMessage::ParamsToText(std::string& strOut) const
{
    if (!msgtext::AppendField(strOut, static_cast<long long>(m_Params.GetCount()), W))
        return false;
    for (const auto& entry : m_Params)
    {
        if (!AppendPiece(strOut, entry.strName))
            return false;
        const std::size_t nAt = msgtext::ReserveField(strOut, W);
        if (!entry.value->AppendText(strOut) ||
            !msgtext::FillField(strOut, nAt, static_cast<long long>(strOut.size() - nAt - W), W))
            return false;
    }
    return true;
}

bool CMessage::ConditionsToText(std::string& strOut) const
{
    if (!msgtext::AppendField(strOut, m_nConditionCount, W))
        return false;
    for (const auto& entry : m_Conditions)
        for (const auto& pCondition : entry.value)
        {
            const std::size_t nAt = msgtext::ReserveField(strOut, W);
            if (!pCondition->AppendText(strOut) ||
                !msgtext::FillField(strOut, nAt, static_cast<long long>(strOut.size() - nAt - W),
                                    W))
                return false;
        }
    return true;
}

int CMessage::FromText(std::string_view strText)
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
        pName->assign(piece);
    }
    if (!TakePiece(strText, p, piece))
        return 0;
    ParamsFromText(piece);
    if (!TakePiece(strText, p, piece))
        return 0;
    ConditionsFromText(piece);
    return 1;
}

int CMessage::ParamsFromText(std::string_view strBlock)
{
    if (strBlock.size() < W)
        return 0;
    const long long nCount = msgtext::ReadField(strBlock, 0, W);
    if (nCount < 1)
        return 1;
    std::size_t p = W;
    for (long long nRead = 0;;)
    {
        std::string_view name, value;
        if (!TakePiece(strBlock, p, name) || !TakePiece(strBlock, p, value))
            return 0;
        ParamFor(name).FromText(value);
        if (++nRead >= nCount)
            return 1;
    }
}

int CMessage::ConditionsFromText(std::string_view strBlock)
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
        pCondition->FromText(text); // added even when its text was incomplete
        const std::string strType = pCondition->GetValue().GetType();
        AddBoundCondition(std::move(pCondition), strType);
        if (++nRead >= nCount)
            return 1;
    }
}
