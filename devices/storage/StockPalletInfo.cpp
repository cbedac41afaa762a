/*
 * Keeps one inventory line as text fields and derives the location parts, product code and numbers
 * from them on request. A list is fed column by column through the virtual SetField, so the crane
 * record reroutes columns while sharing the same loop. The location loses its separators as it is
 * stored, and the bank, bay and level getters depend on that, since they cut the code by position.
 */
#include "devices/storage/StockPalletInfo.h"

#include "kernel/TextFunctions.h"
#include "platform/Text.h"

#include <cfloat>
#include <cmath>

#include "platform/Safeguards.h"

IMPLEMENT_DYNAMIC(CGLStockPalletInfo, CObject)
IMPLEMENT_DYNAMIC(CGLCranePalletInfo, CGLStockPalletInfo)

void CGLStockPalletInfo::Reset()
{
    m_aText[0] = NormalizeLocation(std::string());
    for (int i = 1; i <= 12; ++i)
        m_aText[static_cast<std::size_t>(i)].clear();
}

void CGLStockPalletInfo::SetFromList(const std::vector<std::string>& fields)
{
    // A list shorter than the record leaves the remaining fields as they were; surplus columns are
    // dropped by SetField.
    for (std::size_t i = 0; i < fields.size(); ++i)
        SetField(static_cast<int>(i), fields[i]);
}

void CGLStockPalletInfo::SetField(int nIndex, const std::string& strText)
{
    if (nIndex == 0)
        SetLocation(strText);
    else if (nIndex > 0 && nIndex < TEXT_FIELD_COUNT)
        m_aText[static_cast<std::size_t>(nIndex)] = strText;
}

std::string CGLStockPalletInfo::NormalizeLocation(const std::string& strText) const
{
    std::string strOut;
    strOut.reserve(strText.size());
    std::size_t nAt = 0;
    for (int nRemoved = 0; nRemoved < 3; ++nRemoved)
    {
        const std::size_t nDash = strText.find('-', nAt);
        if (nDash == std::string::npos)
            break;
        strOut.append(strText, nAt, nDash - nAt);
        nAt = nDash + 1;
    }
    // Text after the third dash is copied unchanged. A trailing dash leaves nAt equal to the size,
    // which append accepts as an empty tail.
    strOut.append(strText, nAt, std::string::npos);
    return strOut;
}

// With 01-02-03-04 stored as 01020304, n = 1 cuts at offset 2 and yields 02, which GetBank turns
// into 2.
std::string CGLStockPalletInfo::LocationPart(int n) const
{
    // Eight bytes and two each as the data file holds the code: an area of one double-byte
    // character is its first two.
    return CodePageLength(m_aText[0]) == 8
               ? CodePageMid(m_aText[0], static_cast<std::size_t>(n) * 2, 2)
               : std::string();
}

std::string CGLStockPalletInfo::GetProductCode() const
{
    std::string str;
    for (std::size_t i = 3; i <= 8; ++i)
        str += m_aText[i];
    return str;
}

int CGLStockPalletInfo::GetBank() const
{
    return qtext::Atoi(GetBankCode());
}

int CGLStockPalletInfo::GetBay() const
{
    return qtext::Atoi(GetBayCode());
}

int CGLStockPalletInfo::GetLevel() const
{
    return qtext::Atoi(GetLevelCode());
}

void CGLCranePalletInfo::SetField(int nIndex, const std::string& strText)
{
    if (nIndex <= 8)
    {
        CGLStockPalletInfo::SetField(nIndex, strText);
        return;
    }
    // Column 21 becomes field 9 and column 27 field 15; from 28 on the base class receives 16 or
    // more and ignores it.
    if (nIndex >= 21)
    {
        CGLStockPalletInfo::SetField(nIndex - 12, strText);
        return;
    }
    // Lenient like the C library's conversions (0 for text without a leading number), but an
    // out-of-range count is clamped and an out-of-range size taken as 0 instead of undefined.
    const double d = qtext::Atof(strText);
    const float f = std::isfinite(d) && std::fabs(d) <= static_cast<double>(FLT_MAX)
                        ? static_cast<float>(d)
                        : 0.0f;
    const int n = qtext::Atoi(strText);
    switch (nIndex)
    {
    case 9:
        m_fOuterLength = f;
        break;
    case 10:
        m_fOuterWidth = f;
        break;
    case 11:
        m_fOuterHeight = f;
        break;
    case 12:
        m_nPiecesPerOuter = n;
        break;
    case 13:
        m_nOuterKind = n;
        break;
    case 14:
        m_fInnerLength = f;
        break;
    case 15:
        m_fInnerWidth = f;
        break;
    case 16:
        m_fInnerHeight = f;
        break;
    case 17:
        m_nPiecesPerInner = n;
        break;
    case 18:
        m_nInnerKind = n;
        break;
    case 19:
        m_nLooseKind = n;
        break;
    // Only column 20 gets here: 9 to 19 have their own cases and the rest returned above.
    default:
        m_nOuterCount = n;
        break;
    }
}
