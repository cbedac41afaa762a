#include "devices/storage/VirtualZaikoInfo.h"

#include "platform/Archive.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CVirtualZaikoInfo, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CZaikoTable, CObject, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    ZAIKO_INFO_V2_FOURTH_VALUE = 2, // + the fourth value (older: a name and three values)
    ZAIKO_INFO_VERSION = ZAIKO_INFO_V2_FOURTH_VALUE,
};
} // namespace

void CVirtualZaikoInfo::Init()
{
    m_nVersion = ZAIKO_INFO_VERSION;
    m_strName.clear();
    std::fill_n(m_nValues, 4, 0);
}

void CVirtualZaikoInfo::SetInfo(const std::string& strName, int a, int b, int c, int d)
{
    m_strName = strName;
    m_nValues[0] = a;
    m_nValues[1] = b;
    m_nValues[2] = c;
    m_nValues[3] = d;
}

void CVirtualZaikoInfo::GetInfo(std::string& strName, int* pA, int* pB, int* pC, int* pD) const
{
    strName = m_strName;
    *pA = m_nValues[0];
    *pB = m_nValues[1];
    *pC = m_nValues[2];
    *pD = m_nValues[3];
}

void CVirtualZaikoInfo::Serialize(CArchive& ar)
{
    // A newer version is refused, not read as the older form: its layout is unknown and the rest
    // of the model would be misread.
    const int nVer = ar.SerializeVersion(ZAIKO_INFO_VERSION, "CVirtualZaikoInfo");
    ar.Field(m_strName);
    ar.Field(m_nValues[0]);
    ar.Field(m_nValues[1]);
    ar.Field(m_nValues[2]);
    ar.Field(nVer, ZAIKO_INFO_V2_FOURTH_VALUE, m_nValues[3]);
}

void CZaikoTable::Serialize(CArchive& ar)
{
    // The version word is written as the table's and not looked at when read.
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CZaikoTable");
    ar.Field(m_strText1);
    ar.Field(m_nNumber1);
    ar.Field(m_strText2);
    ar.Field(m_nNumber2);
}

namespace
{
constexpr std::uint64_t kMaxRecordLength = 1u << 20;

// The field count of a layout, or -1 when the layout has fewer than n + 2 entries or widths
// beyond any record (telegrams bring their layouts).
int FieldCount(std::span<const unsigned> layout)
{
    if (layout.empty() || layout[0] > layout.size() || layout.size() < layout[0] + 2u)
        return -1;
    std::uint64_t nSum = 0;
    for (unsigned i = 1; i <= layout[0]; ++i)
        nSum += layout[i];
    if (nSum > kMaxRecordLength || layout[layout[0] + 1] > kMaxRecordLength)
        return -1;
    return static_cast<int>(layout[0]);
}
} // namespace

bool SplitFixedWidth(const std::string& strText, std::span<const unsigned> layout,
                     std::vector<std::string>& fields, bool bClearOnly)
{
    fields.clear();
    if (bClearOnly)
        return true;
    const int n = FieldCount(layout);
    if (n < 0 || strText.size() != layout[n + 1])
        return false;
    fields.resize(n + 2);
    fields[0] = std::to_string(strText.size());
    std::size_t nOffset = 0;
    for (int i = 1; i <= n; ++i)
    {
        fields[i] = nOffset < strText.size() ? strText.substr(nOffset, layout[i]) : std::string();
        nOffset += layout[i];
    }
    return true;
}

bool JoinFixedWidth(const std::vector<std::string>& fields, std::span<const unsigned> layout,
                    std::string& strOut)
{
    const int n = FieldCount(layout);
    if (n < 0 || fields.size() != static_cast<std::size_t>(n) + 2)
        return false;
    strOut.clear();
    for (int i = 1; i <= n; ++i)
        strOut += fields[i];
    return true;
}

bool MakeFixedWidthArray(std::span<const unsigned> layout, std::vector<std::string>& fields,
                         bool bBlanks)
{
    const int n = FieldCount(layout);
    if (n < 0)
        return false;
    // Resized, not emptied: entries that fit keep their texts unless blanks are asked for.
    fields.resize(static_cast<std::size_t>(n) + 2);
    fields[0] = std::to_string(n);
    fields[n + 1] = std::to_string(layout[n + 1]);
    if (bBlanks)
        for (int i = 1; i <= n; ++i)
            fields[i] = RepeatText(static_cast<int>(layout[i]), " ");
    return true;
}

std::string RepeatText(int nCount, const std::string& strText)
{
    std::string str;
    for (int i = 0; i < nCount; ++i)
        str += strText;
    return str;
}
