#include "kernel/MessageReportCondition.h"

#include "kernel/TextFunctions.h"
#include "platform/Archive.h"

#include <cstdint>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CMessageReportCondition, CObject, 1)

namespace
{
enum class EOp
{
    Equal,
    NotEqual,
    LessEqual,
    Less,
    Greater,
    GreaterEqual,
    EveryChange,
    Unknown,
};

EOp OperatorOf(std::string_view str)
{
    if (str == "==")
        return EOp::Equal;
    if (str == "!=")
        return EOp::NotEqual;
    if (str == "<=")
        return EOp::LessEqual;
    if (str == "<")
        return EOp::Less;
    if (str == ">")
        return EOp::Greater;
    if (str == ">=")
        return EOp::GreaterEqual;
    if (str == "EveryChange")
        return EOp::EveryChange;
    return EOp::Unknown;
}

template <class T> int Compare(EOp op, const T& watched, const T& value)
{
    switch (op)
    {
    case EOp::Equal:
        return watched == value;
    case EOp::NotEqual:
        return watched != value;
    case EOp::LessEqual:
        return watched <= value;
    case EOp::Less:
        return watched < value;
    case EOp::Greater:
        return watched > value;
    case EOp::GreaterEqual:
        return watched >= value;
    default:
        return 0;
    }
}
} // namespace

CMessageReportCondition::CMessageReportCondition()
{
    Init();
}

void CMessageReportCondition::Init()
{
    m_nVersion = 1;
}

int CMessageReportCondition::SetParamName(std::string_view strName)
{
    m_strParamName = strName;
    return 1;
}

int CMessageReportCondition::SetOperator(std::string_view strOperator)
{
    m_strOperator = strOperator;
    return OperatorOf(strOperator) != EOp::Unknown ? 1 : 0;
}

int CMessageReportCondition::SetValue(const CMessageParam& value)
{
    m_Value.CopyFrom(value);
    return 1;
}

int CMessageReportCondition::SetWatchedValue(CMessageParam* pWatched)
{
    m_pWatched = pWatched;
    return 1;
}

CMessageReportCondition* CMessageReportCondition::CopyFrom(const CMessageReportCondition& other)
{
    if (&other == this)
        return this;
    m_strParamName = other.m_strParamName;
    m_strOperator = other.m_strOperator;
    m_Value.CopyFrom(other.m_Value);
    return this;
}

int CMessageReportCondition::Evaluate() const
{
    if (!m_pWatched)
        return 0; // an unbound condition has nothing to test
    const EOp op = OperatorOf(m_strOperator);
    const std::string& strType = m_pWatched->GetType();
    const bool bKnownType =
        strType == CMessageParam::TYPE_INTEGER || strType == CMessageParam::TYPE_FLOAT ||
        strType == CMessageParam::TYPE_DOUBLE || strType == CMessageParam::TYPE_STRING ||
        strType == CMessageParam::TYPE_BOOL;
    if (!bKnownType || op == EOp::Unknown)
        return 0;
    if (op == EOp::EveryChange)
        return m_pWatched->IsChanged() ? 1 : 0;
    if (strType == CMessageParam::TYPE_INTEGER)
        return Compare(op, m_pWatched->GetInt(), m_Value.GetInt());
    if (strType == CMessageParam::TYPE_FLOAT)
        return Compare(op, static_cast<float>(m_pWatched->GetDouble()),
                       static_cast<float>(m_Value.GetDouble()));
    if (strType == CMessageParam::TYPE_DOUBLE)
        return Compare(op, m_pWatched->GetDouble(), m_Value.GetDouble());
    if (strType == CMessageParam::TYPE_STRING)
        return Compare(op, CompareCodePageBytes(m_pWatched->GetString(), m_Value.GetString()), 0);
    return Compare(op, m_pWatched->GetBool(), m_Value.GetBool());
}

void CMessageReportCondition::Serialize(CArchive& ar)
{
    // The record has one layout whatever its version word says: the word is not looked at.
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CMessageReportCondition");
    ar.Field(m_strValueType);
    ar.Field(m_strParamName);
    ar.Field(m_strOperator);
    m_Value.Serialize(ar);
}

std::string CMessageReportCondition::ToText() const
{
    std::string str;
    if (!AppendText(str))
        str.clear();
    return str;
}

bool CMessageReportCondition::AppendText(std::string& strOut) const
{
    return msgtext::WriteForm(strOut, [this](std::string& strForm, bool bCodePage)
                              { return AppendTextIn(strForm, bCodePage); });
}

bool CMessageReportCondition::AppendTextIn(std::string& strOut, bool bCodePage) const
{
    for (const std::string* pText : {&m_strParamName, &m_strOperator})
    {
        const std::size_t nAt = msgtext::ReserveField(strOut, 3);
        msgtext::AppendBytes(strOut, *pText, bCodePage);
        if (!msgtext::FillField(strOut, nAt, static_cast<long long>(strOut.size() - nAt - 3), 3))
            return false;
    }
    const std::size_t nAt = msgtext::ReserveField(strOut, 3);
    if (!m_Value.AppendTextIn(strOut, bCodePage))
        return false;
    return msgtext::FillField(strOut, nAt, static_cast<long long>(strOut.size() - nAt - 3), 3);
}

int CMessageReportCondition::FromText(std::string_view strText)
{
    return msgtext::ReadForm(strText, [this](std::string_view strForm, bool bCodePage)
                             { return FromTextIn(strForm, bCodePage); });
}

int CMessageReportCondition::FromTextIn(std::string_view strText, bool bCodePage)
{
    const long long L = static_cast<long long>(strText.size());
    if (L < 3)
        return 0;
    const long long a = msgtext::ReadField(strText, 0, 3);
    if (a < 0 || L < 3 + a)
        return 0;
    msgtext::AssignPiece(m_strParamName, strText.substr(3, static_cast<std::size_t>(a)), bCodePage);
    if (L < a + 6)
        return 0;
    const long long b = msgtext::ReadField(strText, static_cast<std::size_t>(a + 3), 3);
    if (b < 0)
        return 0;
    // The operator is taken as far as the text reaches.
    msgtext::AssignPiece(
        m_strOperator, strText.substr(static_cast<std::size_t>(a + 6), static_cast<std::size_t>(b)),
        bCodePage);
    if (L < a + b + 9)
        return 0;
    const long long c = msgtext::ReadField(strText, static_cast<std::size_t>(a + b + 6), 3);
    if (c < 0 || L < a + b + 9 + c)
        return 0;
    m_Value.FromTextIn(
        strText.substr(static_cast<std::size_t>(a + b + 9), static_cast<std::size_t>(c)),
        bCodePage);
    m_strValueType = m_Value.GetType();
    return 1;
}
