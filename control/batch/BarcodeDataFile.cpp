// The barcode data file of the intelligent device: parsing and the cached read.
#include "control/batch/BarcodeDataFile.h"

#include "instructions/CommandSignatures.h"
#include "platform/Cp932.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "platform/Safeguards.h"

namespace
{
// A barcode table holds one short line per article, some hundred thousand at most.
constexpr std::uint64_t kMaxBarcodeFileBytes = std::uint64_t{64} << 20;

std::string_view Trim(std::string_view s)
{
    const auto isSpace = [](char c)
    { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}
} // namespace

int CBarcodeDataFile::RequiredFields(const int* pColumns)
{
    int n = 3;
    for (int i = 0; i < COLUMN_COUNT; ++i)
        if (pColumns[i] != 0)
            n += i == 0 ? 3 : 1;
    return n;
}

void CBarcodeDataFile::Parse(std::string_view strText, const int* pColumns)
{
    m_Rows.clear();
    m_Faults.clear();
    std::copy(pColumns, pColumns + COLUMN_COUNT, m_aColumns);
    const int nRequired = RequiredFields(pColumns);
    std::string strBarCode;
    std::vector<std::string> fields;
    // The file's bytes are CP932, or UTF-8 after a byte-order mark; a piece is cut in the bytes
    // and then decoded, so barcodes and destinations compare with the model's texts.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    const bool bUtf8 = strText.substr(0, kByteOrderMark.size()) == kByteOrderMark;
    if (bUtf8)
        strText.remove_prefix(kByteOrderMark.size());
    std::string_view rest; // what is left of a long line after its first pieces
    while (!strText.empty() || !rest.empty())
    {
        if (rest.empty())
        {
            const std::size_t nEnd = strText.find('\n');
            rest = strText.substr(0, nEnd);
            strText =
                nEnd == std::string_view::npos ? std::string_view() : strText.substr(nEnd + 1);
            if (!rest.empty() && rest.back() == '\r')
                rest.remove_suffix(1);
            if (rest.empty())
                continue;
        }
        // A long line is read in pieces of LINE_PIECE bytes, the last byte of each dropped as
        // its line end; every piece is a line of its own. The last piece keeps all its bytes.
        std::string_view line = rest;
        if (rest.size() >= LINE_PIECE)
        {
            line = rest.substr(0, LINE_PIECE - 1);
            rest.remove_prefix(LINE_PIECE);
        }
        else
            rest = std::string_view();
        // Split as a command line: blanks around a field go, double quotes keep a comma in
        // a field, and the fields end at the first empty one; a comment line is no row.
        if (!SplitCommandAndArgs(bUtf8 ? Utf8FromFile(line) : Cp932ToUtf8(line), ",", strBarCode,
                                 fields))
            continue;
        SRow row;
        row.strBarCode = strBarCode;
        const bool bShort = static_cast<int>(fields.size()) < nRequired;
        if (!bShort)
        {
            std::size_t i = 0;
            const auto number = [&] { return qtext::Atof(Trim(fields[i++])); };
            row.fLength = static_cast<float>(number());
            row.fWidth = static_cast<float>(number());
            row.fHeight = static_cast<float>(number());
            if (pColumns[0] != 0)
            {
                row.bColor = true;
                row.r = static_cast<float>(number());
                row.g = static_cast<float>(number());
                row.b = static_cast<float>(number());
            }
            if (pColumns[1] != 0)
            {
                row.bForm = true;
                row.nForm = qtext::Atoi(Trim(fields[i++]));
            }
            if (pColumns[2] != 0)
            {
                row.bDestination = true;
                row.strDestination = std::string(Trim(fields[i++]));
            }
            if (pColumns[3] != 0)
            {
                row.bSides = true;
                row.nSides = std::clamp(qtext::Atoi(Trim(fields[i++])), 3, 24);
            }
            if (pColumns[4] != 0)
            {
                row.bConvertIn = true;
                row.dConvertIn = number();
            }
            if (pColumns[5] != 0)
            {
                row.bConvertOut = true;
                row.dConvertOut = number();
            }
            if (pColumns[6] != 0)
            {
                row.bCapacity = true;
                row.dCapacity = number();
            }
        }
        // A number too large for a float or double reads as infinite: a container of that size
        // would fit nowhere, an amount of it never run out.
        const bool bFinite = std::isfinite(row.fLength) && std::isfinite(row.fWidth) &&
                             std::isfinite(row.fHeight) && std::isfinite(row.r) &&
                             std::isfinite(row.g) && std::isfinite(row.b) &&
                             std::isfinite(row.dConvertIn) && std::isfinite(row.dConvertOut) &&
                             std::isfinite(row.dCapacity);
        m_Rows.push_back(std::move(row));
        m_Faults.push_back(bShort ? EFind::TOO_SHORT : bFinite ? EFind::FOUND : EFind::NOT_FINITE);
    }
}

bool CBarcodeDataFile::Refresh(const std::string& strPath, const int* pColumns)
{
    // The name is the model's, which may write it with backslashes and a drive letter; it is
    // converted when it changes, not at every look-up of a step.
    if (strPath != m_strNamed)
    {
        m_strNamed = strPath;
        m_strNative = qpath::ToNativePath(strPath);
    }
    const std::string& strNative = m_strNative;
    std::error_code ec;
    const std::uintmax_t nSize = std::filesystem::file_size(strNative, ec);
    const bool bExists = !ec;
    long long nTime = 0;
    if (bExists)
    {
        const auto t = std::filesystem::last_write_time(strNative, ec);
        nTime = static_cast<long long>(t.time_since_epoch().count());
    }
    const bool bSameColumns = std::equal(pColumns, pColumns + COLUMN_COUNT, m_aColumns);
    if (m_bRead && bExists && m_bOpened && strPath == m_strPath && nSize == m_nSize &&
        nTime == m_nTime && bSameColumns)
        return true;
    m_bRead = true;
    m_strPath = strPath;
    m_nSize = nSize;
    m_nTime = nTime;
    // Only a regular file within the limit is read; a pipe or a device is refused unopened.
    std::string strBytes;
    m_bOpened = bExists && qpath::ReadWholeFile(strNative, strBytes, nullptr, kMaxBarcodeFileBytes);
    if (!m_bOpened)
    {
        m_Rows.clear();
        m_Faults.clear();
        // A file that opens but cannot be read whole (too large, failing part way) is a read
        // error; one that does not open (missing, not a file, not readable) is not there.
        m_bReadError = false;
        if (bExists)
            if (std::FILE* pOpened =
                    qpath::OpenRegularFile(strNative, std::numeric_limits<std::uint64_t>::max()))
            {
                std::fclose(pOpened);
                m_bReadError = true;
            }
        return false;
    }
    m_bReadError = false;
    Parse(strBytes, pColumns);
    return true;
}

CBarcodeDataFile::EFind CBarcodeDataFile::Find(std::string_view strBarCode,
                                               const SRow** ppRow) const
{
    if (m_bRead && !m_bOpened)
        return EFind::NOT_OPENED;
    const std::string_view strSought = Trim(strBarCode);
    for (std::size_t i = 0; i < m_Rows.size(); ++i)
        if (m_Rows[i].strBarCode == strSought)
        {
            if (m_Faults[i] != EFind::FOUND)
                return m_Faults[i];
            *ppRow = &m_Rows[i];
            return EFind::FOUND;
        }
    return EFind::NOT_FOUND;
}
