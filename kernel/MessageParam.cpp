#include "kernel/MessageParam.h"

#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/Cp932.h"
#include "platform/Text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/Safeguards.h"

namespace
{
// Nesting deeper than this in a stored record or a text is treated as damage.
constexpr int MAX_NESTING = 64;

// The least bytes one inline record takes: version, two empty texts, flag and count.
constexpr std::size_t MIN_RECORD_BYTES = 4 + 1 + 1 + 4 + 4;

struct CTypeCode
{
    int nCode;
    const char* pszType;
};
constexpr std::array<CTypeCode, 8> kTypeCodes = {{
    {1, CMessageParam::TYPE_BOOL},
    {2, CMessageParam::TYPE_INTEGER},
    {3, CMessageParam::TYPE_FLOAT},
    {4, CMessageParam::TYPE_DOUBLE},
    {5, CMessageParam::TYPE_STRING},
    {6, CMessageParam::TYPE_VARIABLE},
    {7, CMessageParam::TYPE_LIST},
    {8, CMessageParam::TYPE_SUBMESSAGE},
}};

int TypeCodeOf(std::string_view strType)
{
    for (const CTypeCode& tc : kTypeCodes)
        if (strType == tc.pszType)
            return tc.nCode;
    return 0;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Formats with the C locale whatever the process locale is: peers and stored texts use '.'.
std::string FormatFixed(double d, int nDecimals)
{
    char aBuf[400]; // "%f" of the largest double needs 309 digits before the point
    auto res = std::to_chars(aBuf, aBuf + sizeof aBuf, d, std::chars_format::fixed, nDecimals);
    return std::string(aBuf, res.ptr);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Text-form fields

namespace msgtext
{
bool AppendField(std::string& strOut, long long nValue, int nWidth)
{
    char aBuf[24];
    auto res = std::to_chars(aBuf, aBuf + sizeof aBuf, nValue);
    const int nLen = static_cast<int>(res.ptr - aBuf);
    if (nLen > nWidth)
        return false;
    strOut.append(static_cast<std::size_t>(nWidth - nLen), ' ');
    strOut.append(aBuf, res.ptr);
    return true;
}

std::size_t ReserveField(std::string& strOut, int nWidth)
{
    const std::size_t nAt = strOut.size();
    strOut.append(static_cast<std::size_t>(nWidth), ' ');
    return nAt;
}

bool FillField(std::string& strOut, std::size_t nAt, long long nValue, int nWidth)
{
    std::string strField;
    if (!AppendField(strField, nValue, nWidth))
        return false;
    strOut.replace(nAt, static_cast<std::size_t>(nWidth), strField);
    return true;
}

long long ReadField(std::string_view strText, std::size_t nAt, int nWidth)
{
    if (nAt >= strText.size())
        return 0;
    std::string_view f = strText.substr(nAt, static_cast<std::size_t>(nWidth));
    std::size_t i = 0;
    while (i < f.size() && IsSpace(f[i]))
        ++i;
    bool bNegative = false;
    if (i < f.size() && (f[i] == '+' || f[i] == '-'))
        bNegative = f[i++] == '-';
    long long n = 0;
    for (; i < f.size() && f[i] >= '0' && f[i] <= '9'; ++i)
        n = n * 10 + (f[i] - '0'); // at most six digits: no overflow
    return bNegative ? -n : n;
}

bool InCodePage(std::string_view strText, std::string& strBytes)
{
    bool bAscii = true;
    for (char c : strText)
        bAscii = bAscii && static_cast<unsigned char>(c) < 0x80;
    if (bAscii)
        return false; // the same bytes either way
    // Exactly: a text that would not come back the same keeps its own bytes, losing nothing.
    return Utf8ToCp932(strText, strBytes) && Cp932ToUtf8(strBytes) == strText;
}

void AssignPiece(std::string& strField, std::string_view piece, bool bCodePage)
{
    if (bCodePage)
        strField = Cp932ToUtf8(piece); // half a character cut off stays its byte
    else
        strField.assign(piece);
}

void AppendBytes(std::string& strOut, std::string_view strText, bool bCodePage)
{
    if (!bCodePage)
    {
        strOut += strText;
        return;
    }
    std::string strBytes;
    Utf8ToCp932(strText, strBytes);
    strOut += strBytes;
}

void ReplaceFromCodePage(std::string& strOut, std::size_t nAt, const std::string& strForm)
{
    strOut.resize(nAt);
    strOut += Cp932ToUtf8(strForm);
}
} // namespace msgtext

// ---------------------------------------------------------------------------------------------
// Life

CMessageParam::CMessageParam()
{
    Init();
}

CMessageParam::~CMessageParam() = default;

void CMessageParam::Init()
{
    m_nVersion = 1;
}

int CMessageParam::SetType(std::string_view strType)
{
    if (TypeCodeOf(strType) == 0)
        return 0;
    m_strType = strType;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Typed access

int CMessageParam::GetBool() const
{
    return m_strValue == "TRUE" ? 1 : 0;
}

int CMessageParam::GetInt() const
{
    // Lenient decimal reading: blanks, a sign, digits up to the first other character.
    const std::string& s = m_strValue;
    std::size_t i = 0;
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    bool bNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        bNegative = s[i++] == '-';
    constexpr long long kCap = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    long long n = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        if (n < kCap)
            n = n * 10 + (s[i] - '0');
    if (n > kCap)
        n = kCap; // out of range saturates instead of being undefined
    n = bNegative ? -n : n;
    if (n > std::numeric_limits<int>::max())
        n = std::numeric_limits<int>::max();
    return static_cast<int>(n);
}

double CMessageParam::GetDouble() const
{
    // Sign, digits, point and exponent up to the first character that does not fit; a value too
    // small to hold reads as 0 and one too large as infinity, as atof gives them.
    return qtext::Atof(m_strValue);
}

void CMessageParam::AssignText(std::string_view strNew)
{
    m_bChanged = (m_strValue != strNew) ? 1 : 0;
    if (m_bChanged)
        m_strValue.assign(strNew);
}

void CMessageParam::SetInt(int n)
{
    m_strType = TYPE_INTEGER;
    char aBuf[16];
    auto res = std::to_chars(aBuf, aBuf + sizeof aBuf, n);
    AssignText(std::string_view(aBuf, static_cast<std::size_t>(res.ptr - aBuf)));
}

void CMessageParam::SetFloat(float f)
{
    m_strType = TYPE_FLOAT;
    // A float times 10^6 is exact in a double (24 + 20 bits): rounded to a whole number (ties to
    // even) it is the text's millionths, written as two integers, without the general fixed
    // formatting (values read every sub-step are set every sub-step). No finite float of 10^12
    // or more, no infinity and no NaN takes this way.
    const double dMillionths = static_cast<double>(f) * 1e6;
    if (!(std::fabs(dMillionths) < 1e18))
    {
        AssignText(FormatFixed(static_cast<double>(f), 6));
        return;
    }
    const auto n = static_cast<std::uint64_t>(std::fabs(std::nearbyint(dMillionths)));
    char aBuf[32];
    char* p = aBuf;
    if (std::signbit(f)) // "-0.000000" too
        *p++ = '-';
    p = std::to_chars(p, aBuf + sizeof aBuf, n / 1000000u).ptr;
    *p++ = '.';
    std::uint64_t nFraction = n % 1000000u;
    for (int i = 5; i >= 0; --i, nFraction /= 10u)
        p[i] = static_cast<char>('0' + nFraction % 10u);
    p += 6;
    AssignText(std::string_view(aBuf, static_cast<std::size_t>(p - aBuf)));
}

float CMessageParam::FloatAsRead(float f)
{
    // The text of an infinity or a NaN holds no digit, which reads as 0.
    if (!std::isfinite(f))
        return 0.0f;
    // A float times 10^6 is exact in a double (24 + 20 bits), so the rounding to a whole number
    // of millionths is the text's; the quotient is the nearest double to those millionths, as
    // the reading of the text is.
    return static_cast<float>(std::nearbyint(static_cast<double>(f) * 1e6) / 1e6);
}

void CMessageParam::SetDouble(double d)
{
    m_strType = TYPE_DOUBLE;
    AssignText(FormatFixed(d, 10));
}

void CMessageParam::SetString(std::string_view str)
{
    m_strType = TYPE_STRING;
    AssignText(str);
}

void CMessageParam::SetBool(int b)
{
    m_strType = TYPE_BOOL;
    m_strValue = b ? "TRUE" : "FALSE";
}

void CMessageParam::SetVariable()
{
    m_strType = TYPE_VARIABLE;
}

// ---------------------------------------------------------------------------------------------
// Lists and sub-messages

int CMessageParam::AddListItem(std::string_view strItemName, CMessageParam* pItem)
{
    std::unique_ptr<CMessageParam> pOwned(pItem);
    m_strType = TYPE_LIST;
    if (!pOwned)
        return 1;
    pOwned->m_strItemName = strItemName;
    m_aItems.push_back(std::move(pOwned));
    return 1;
}

CMessageParam* CMessageParam::GetNextItem(MessagePos& pos) const
{
    if (pos == 0 || pos > m_aItems.size())
    {
        pos = 0;
        return nullptr;
    }
    CMessageParam* pItem = m_aItems[pos - 1].get();
    pos = pos < m_aItems.size() ? pos + 1 : 0;
    return pItem;
}

bool CMessageParam::SetSubMessage(const CMessage* pMessage)
{
    m_strType = TYPE_SUBMESSAGE;
    if (!pMessage)
        return true;
    std::string strText;
    const bool bOk = pMessage->ToText(strText);
    m_strValue = std::move(strText); // empty when the message does not fit its text form
    return bOk;
}

std::unique_ptr<CMessage> CMessageParam::GetSubMessage() const
{
    if (m_strType != TYPE_SUBMESSAGE)
        return nullptr;
    auto pMessage = std::make_unique<CMessage>();
    pMessage->FromText(m_strValue); // a malformed text still gives the fields read
    return pMessage;
}

void CMessageParam::CopyFrom(const CMessageParam& source)
{
    if (&source == this)
        return;
    m_strValue = source.m_strValue;
    m_strItemName = source.m_strItemName;
    m_strType = source.m_strType;
    for (const auto& pItem : source.m_aItems)
    {
        auto pCopy = std::make_unique<CMessageParam>();
        pCopy->CopyFrom(*pItem);
        m_aItems.push_back(std::move(pCopy));
    }
}

// ---------------------------------------------------------------------------------------------
// Archive

void CMessageParam::Serialize(CArchive& ar)
{
    SerializeAt(ar, 0);
}

void CMessageParam::SerializeAt(CArchive& ar, int nDepth)
{
    if (ar.IsLoading() && nDepth > MAX_NESTING)
        throw CArchiveException(CArchiveException::generic,
                                "A message parameter is nested too deeply.");
    // The record has one layout whatever its version word says: the word is not looked at.
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CMessageParam");
    ar.Field(m_strValue);
    ar.Field(m_strType);
    ar.Field<std::int32_t>(m_bChanged);
    if (ar.IsStoring())
    {
        ar << static_cast<std::int32_t>(m_aItems.size());
        for (const auto& pItem : m_aItems)
            pItem->SerializeAt(ar, nDepth + 1);
        return;
    }
    std::int32_t nCount = 0;
    ar >> nCount;
    if (nCount < 0)
        throw CArchiveException(CArchiveException::generic,
                                "A message parameter has a negative item count.");
    ar.CheckCount(static_cast<std::uint64_t>(nCount), MIN_RECORD_BYTES);
    for (std::int32_t i = 0; i < nCount; ++i)
    {
        auto pItem = std::make_unique<CMessageParam>();
        pItem->SerializeAt(ar, nDepth + 1);
        m_aItems.push_back(std::move(pItem));
    }
}

// ---------------------------------------------------------------------------------------------
// Text form

std::string CMessageParam::ToText() const
{
    std::string str;
    if (!AppendText(str))
        str.clear();
    return str;
}

bool CMessageParam::AppendText(std::string& strOut) const
{
    return msgtext::WriteForm(strOut, [this](std::string& strForm, bool bCodePage)
                              { return AppendTextIn(strForm, bCodePage); });
}

bool CMessageParam::AppendTextIn(std::string& strOut, bool bCodePage) const
{
    const int nCode = TypeCodeOf(m_strType);
    if (nCode == 0)
        return true; // an unknown or empty type has an empty value text
    msgtext::AppendField(strOut, nCode, 2);
    if (nCode != 7)
    {
        msgtext::AppendBytes(strOut, m_strValue, bCodePage);
        return true;
    }
    if (!msgtext::AppendField(strOut, static_cast<long long>(m_aItems.size()), 6))
        return false;
    std::string strName;
    for (const auto& pItem : m_aItems)
    {
        strName.clear();
        msgtext::AppendBytes(strName, pItem->m_strItemName, bCodePage);
        if (!msgtext::AppendField(strOut, static_cast<long long>(strName.size()), 6))
            return false;
        strOut += strName;
        const std::size_t nAt = msgtext::ReserveField(strOut, 6);
        if (!pItem->AppendTextIn(strOut, bCodePage))
            return false;
        if (!msgtext::FillField(strOut, nAt, static_cast<long long>(strOut.size() - nAt - 6), 6))
            return false;
    }
    return true;
}

int CMessageParam::FromText(std::string_view strText)
{
    return msgtext::ReadForm(strText, [this](std::string_view strForm, bool bCodePage)
                             { return FromTextIn(strForm, bCodePage); });
}

int CMessageParam::FromTextIn(std::string_view strText, bool bCodePage)
{
    return FromTextAt(strText, 0, bCodePage);
}

int CMessageParam::FromTextAt(std::string_view strText, int nDepth, bool bCodePage)
{
    const long long nCode = msgtext::ReadField(strText, 0, 2);
    if (nCode < 1 || nCode > 8)
        return 0;
    m_strType = kTypeCodes[static_cast<std::size_t>(nCode - 1)].pszType;
    if (nCode == 6)
        return 1; // a variable keeps the value it had
    const std::size_t L = strText.size();
    if (nCode != 7)
    {
        msgtext::AssignPiece(m_strValue, L > 2 ? strText.substr(2) : std::string_view(), bCodePage);
        return 1;
    }
    const long long nCount = msgtext::ReadField(strText, 2, 6);
    if (nCount < 1)
        return 1;
    if (nDepth >= MAX_NESTING)
        return 0; // deeper lists are damage, not data
    // Pieces past the end of the text read as empty; items stop where the text ends, so a
    // count from outside cannot make empty items without bound.
    auto piece = [&](std::size_t nAt, long long nLen)
    {
        if (nAt >= L || nLen <= 0)
            return std::string_view();
        return strText.substr(nAt, static_cast<std::size_t>(nLen));
    };
    std::size_t p = 8;
    for (long long i = 0; i < nCount && p < L; ++i)
    {
        const long long n = msgtext::ReadField(strText, p, 6);
        auto pItem = std::make_unique<CMessageParam>();
        msgtext::AssignPiece(pItem->m_strItemName, piece(p + 6, n), bCodePage);
        p += 6 + static_cast<std::size_t>(n > 0 ? n : 0);
        const long long m = msgtext::ReadField(strText, p, 6);
        p += 6;
        pItem->FromTextAt(piece(p, m), nDepth + 1, bCodePage);
        m_aItems.push_back(std::move(pItem));
        p += static_cast<std::size_t>(m > 0 ? m : 0);
    }
    return 1;
}
