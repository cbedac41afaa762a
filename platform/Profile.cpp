#include "platform/Profile.h"

#include "platform/Text.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/Safeguards.h"

namespace
{
constexpr std::string_view kBlanks = " \t";

// One line of the file as its bytes, without and with its end-of-line bytes.
struct SProfileLine
{
    std::string m_strText;
    std::string m_strEol; // "\r\n", "\n", "\r" or "" (a last line without one)
};

struct SProfileFile
{
    bool m_bExists = false;
    long long m_nMtimeNs = 0;
    long long m_nSize = -1;
    std::vector<SProfileLine> m_aLines;
};

std::map<std::string, SProfileFile>& Cache()
{
    static std::map<std::string, SProfileFile> cache;
    return cache;
}

bool StatFile(const std::string& strPath, long long& nMtimeNs, long long& nSize)
{
    struct stat st
    {
    };
    if (::stat(strPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    nMtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    nSize = static_cast<long long>(st.st_size);
    return true;
}

std::vector<SProfileLine> SplitLines(const std::string& strBytes)
{
    std::vector<SProfileLine> aLines;
    std::size_t nPos = 0;
    while (nPos < strBytes.size())
    {
        const std::size_t nEnd = strBytes.find_first_of("\r\n", nPos);
        if (nEnd == std::string::npos)
        {
            aLines.push_back({strBytes.substr(nPos), ""});
            break;
        }
        std::size_t nNext = nEnd + 1;
        if (strBytes[nEnd] == '\r' && nNext < strBytes.size() && strBytes[nNext] == '\n')
            ++nNext;
        aLines.push_back({strBytes.substr(nPos, nEnd - nPos), strBytes.substr(nEnd, nNext - nEnd)});
        nPos = nNext;
    }
    return aLines;
}

// The file as it is on disk now, read again only when its time or size changed.
SProfileFile& LoadFile(const std::string& strPath)
{
    SProfileFile& file = Cache()[strPath];
    long long nMtime = 0;
    long long nSize = 0;
    if (!StatFile(strPath, nMtime, nSize))
    {
        file = SProfileFile();
        return file;
    }
    if (file.m_bExists && file.m_nMtimeNs == nMtime && file.m_nSize == nSize)
        return file;
    std::ifstream in(strPath, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    file.m_bExists = in.good() || in.eof();
    file.m_aLines = SplitLines(ss.str());
    // Stat again after reading, so a change during the read is picked up next time.
    if (!StatFile(strPath, file.m_nMtimeNs, file.m_nSize))
        file = SProfileFile();
    return file;
}

std::string_view Stripped(std::string_view str)
{
    const std::size_t nFrom = str.find_first_not_of(kBlanks);
    if (nFrom == std::string_view::npos)
        return {};
    const std::size_t nTo = str.find_last_not_of(kBlanks);
    return str.substr(nFrom, nTo - nFrom + 1);
}

// The text of a line for parsing: without a UTF-8 byte-order mark on the first line.
std::string_view LineText(const SProfileFile& file, std::size_t nLine)
{
    std::string_view str = file.m_aLines[nLine].m_strText;
    if (nLine == 0 && str.substr(0, 3) == "\xEF\xBB\xBF")
        str.remove_prefix(3);
    return str;
}

// A section header gives its name; other lines give false.
bool ParseSection(std::string_view strLine, std::string_view& strName)
{
    strLine = Stripped(strLine);
    if (strLine.empty() || strLine.front() != '[')
        return false;
    strLine.remove_prefix(1);
    const std::size_t nClose = strLine.find(']');
    strName = Stripped(strLine.substr(0, nClose));
    return true;
}

// A key line gives its key and value; other lines give false.
bool ParseKey(std::string_view strLine, std::string_view& strKey, std::string_view& strValue)
{
    const std::size_t nEq = strLine.find('=');
    if (nEq == std::string_view::npos)
        return false;
    strKey = Stripped(strLine.substr(0, nEq));
    strValue = Stripped(strLine.substr(nEq + 1));
    if (strValue.size() >= 2 && (strValue.front() == '"' || strValue.front() == '\'') &&
        strValue.back() == strValue.front())
        strValue = strValue.substr(1, strValue.size() - 2);
    return !strKey.empty();
}

// The line range [nFirst, nEnd) of the first section named strSection after its header, or
// false when there is none.
bool FindSection(const SProfileFile& file, std::string_view strSection, std::size_t& nHeader,
                 std::size_t& nEnd)
{
    std::size_t i = 0;
    for (; i < file.m_aLines.size(); ++i)
    {
        std::string_view strName;
        if (ParseSection(LineText(file, i), strName) && qtext::EqualsNoCase(strName, strSection))
            break;
    }
    if (i == file.m_aLines.size())
        return false;
    nHeader = i;
    for (nEnd = i + 1; nEnd < file.m_aLines.size(); ++nEnd)
    {
        std::string_view strName;
        if (ParseSection(LineText(file, nEnd), strName))
            break;
    }
    return true;
}

bool FindKey(const SProfileFile& file, std::string_view strSection, std::string_view strKey,
             std::size_t& nLine, std::string_view& strValue)
{
    std::size_t nHeader = 0;
    std::size_t nEnd = 0;
    if (!FindSection(file, strSection, nHeader, nEnd))
        return false;
    for (std::size_t i = nHeader + 1; i < nEnd; ++i)
    {
        std::string_view strName;
        if (ParseKey(LineText(file, i), strName, strValue) && qtext::EqualsNoCase(strName, strKey))
        {
            nLine = i;
            return true;
        }
    }
    return false;
}

std::string FileEol(const SProfileFile& file)
{
    for (const SProfileLine& line : file.m_aLines)
        if (!line.m_strEol.empty())
            return line.m_strEol;
    return "\r\n"; // new files get the system's own line ends
}

// Writes the whole file through a temporary file in the same folder, so that a failed write
// never leaves a half-written profile behind.
bool SaveFile(const std::string& strPath, const SProfileFile& file)
{
    std::string strBytes;
    for (const SProfileLine& line : file.m_aLines)
        strBytes += line.m_strText + line.m_strEol;

    // Write through a symbolic link to the file it names.
    std::string strTarget = strPath;
    if (char* pszReal = ::realpath(strPath.c_str(), nullptr))
    {
        strTarget = pszReal;
        std::free(pszReal);
    }
    mode_t mode = 0644;
    struct stat st
    {
    };
    if (::stat(strTarget.c_str(), &st) == 0)
        mode = st.st_mode & 07777;

    std::string strTemp = strTarget + ".XXXXXX";
    const int fd = ::mkstemp(strTemp.data());
    if (fd < 0)
        return false;
    bool bOk = ::fchmod(fd, mode) == 0;
    std::size_t nDone = 0;
    while (bOk && nDone < strBytes.size())
    {
        const ssize_t n = ::write(fd, strBytes.data() + nDone, strBytes.size() - nDone);
        if (n <= 0)
            bOk = false;
        else
            nDone += static_cast<std::size_t>(n);
    }
    bOk = ::close(fd) == 0 && bOk;
    if (bOk)
        bOk = ::rename(strTemp.c_str(), strTarget.c_str()) == 0;
    if (!bOk)
        ::unlink(strTemp.c_str());
    return bOk;
}

bool HasLineBreak(std::string_view str)
{
    return str.find_first_of("\r\n") != std::string_view::npos;
}
} // namespace

std::string GetProfileString(const std::string& strPath, const std::string& strSection,
                             const std::string& strKey, const std::string& strDefault)
{
    if (strPath.empty())
        return strDefault;
    const SProfileFile& file = LoadFile(strPath);
    std::size_t nLine = 0;
    std::string_view strValue;
    if (!FindKey(file, Stripped(strSection), Stripped(strKey), nLine, strValue))
        return strDefault;
    return std::string(strValue);
}

int GetProfileInt(const std::string& strPath, const std::string& strSection,
                  const std::string& strKey, int nDefault)
{
    if (strPath.empty())
        return nDefault;
    const SProfileFile& file = LoadFile(strPath);
    std::size_t nLine = 0;
    std::string_view strValue;
    if (!FindKey(file, Stripped(strSection), Stripped(strKey), nLine, strValue))
        return nDefault;
    return qtext::Atoi(strValue);
}

bool WriteProfileString(const std::string& strPath, const std::string& strSection,
                        const std::string& strKey, const std::string& strValue)
{
    const std::string_view strSec = Stripped(strSection);
    const std::string_view strName = Stripped(strKey);
    // Names that cannot stand on one line of their own kind are refused; a value with a line
    // break is cut there, so that it cannot add lines (sections, keys) to the file.
    if (strPath.empty() || strSec.empty() || strName.empty() || HasLineBreak(strSec) ||
        strSec.find(']') != std::string_view::npos || HasLineBreak(strName) ||
        strName.find('=') != std::string_view::npos)
        return false;
    std::string_view strVal = strValue;
    strVal = strVal.substr(0, strVal.find_first_of("\r\n"));

    SProfileFile file = LoadFile(strPath); // a copy: the cache changes only when the write succeeds
    const std::string strEol = FileEol(file);
    std::size_t nLine = 0;
    std::string_view strOld;
    std::size_t nHeader = 0;
    std::size_t nEnd = 0;
    if (FindKey(file, strSec, strName, nLine, strOld))
    {
        std::string_view strStored;
        std::string_view strDummy;
        ParseKey(LineText(file, nLine), strStored, strDummy);
        std::string strNew = std::string(strStored) + "=" + std::string(strVal);
        if (nLine == 0 && file.m_aLines[0].m_strText.size() != LineText(file, 0).size())
            strNew = "\xEF\xBB\xBF" + strNew;
        file.m_aLines[nLine].m_strText = std::move(strNew);
    }
    else
    {
        SProfileLine keyLine{std::string(strName) + "=" + std::string(strVal), strEol};
        std::size_t nAt = file.m_aLines.size();
        if (FindSection(file, strSec, nHeader, nEnd))
        {
            // After the section's last line that is not blank.
            nAt = nEnd;
            while (nAt > nHeader + 1 && Stripped(file.m_aLines[nAt - 1].m_strText).empty())
                --nAt;
            if (nAt == file.m_aLines.size())
                keyLine.m_strEol = file.m_aLines.empty() ? strEol : file.m_aLines.back().m_strEol;
        }
        else
        {
            if (!file.m_aLines.empty() && file.m_aLines.back().m_strEol.empty())
                file.m_aLines.back().m_strEol = strEol;
            file.m_aLines.push_back({"[" + std::string(strSec) + "]", strEol});
            nAt = file.m_aLines.size();
        }
        if (nAt > 0 && file.m_aLines[nAt - 1].m_strEol.empty())
        {
            file.m_aLines[nAt - 1].m_strEol = strEol;
            if (nAt == file.m_aLines.size())
                keyLine.m_strEol.clear(); // the file kept its missing last line end
        }
        file.m_aLines.insert(file.m_aLines.begin() + static_cast<std::ptrdiff_t>(nAt), keyLine);
    }
    if (!SaveFile(strPath, file))
        return false;
    if (!StatFile(strPath, file.m_nMtimeNs, file.m_nSize))
        return false;
    file.m_bExists = true;
    Cache()[strPath] = std::move(file);
    return true;
}

void FlushProfileCache()
{
    Cache().clear();
}
