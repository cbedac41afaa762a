// Reading the controllers' text files and their clock times.
#include "control/controllers/ControllerFiles.h"

#include "elements/ElementDocServices.h"
#include "elements/GLElement.h"
#include "kernel/LogText.h"
#include "platform/Cp932.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "platform/Safeguards.h"

// Turns the controllers' text files into decoded lines, and those lines into clock times or file
// paths. ReadBatchFileList builds on ReadControllerFile and passes its result on, and both clear
// the caller's vector first, so a failed read leaves it empty rather than holding an earlier
// file's content. The readers report a problem only through their result; putting it in the
// document's trace is a separate call that the caller makes with the element concerned.
EControllerFile ReadControllerFile(const std::string& strPath, std::vector<std::string>& lines)
{
    lines.clear();
    if (strPath.empty())
        return EControllerFile::NOT_OPENED;
    // Only a regular file within the limit is read; a pipe or a device is refused unopened. A
    // regular file that cannot be read whole (too large, failing part way) is a read error.
    const std::string strNative = qpath::ToNativePath(strPath);
    std::string strBytes;
    if (!qpath::ReadWholeFile(strNative, strBytes, nullptr, kMaxControllerFileBytes))
    {
        // With an error code the file test answers false on a file system failure instead of
        // throwing, and the result is then NOT_OPENED.
        std::error_code ec;
        return std::filesystem::is_regular_file(strNative, ec) ? EControllerFile::READ_ERROR
                                                               : EControllerFile::NOT_OPENED;
    }
    const std::string strText = DecodeFileText(strBytes);
    std::size_t nAt = 0;
    while (nAt < strText.size())
    {
        // The text "a\r\nb" gives the lines "a" and "b", so a last line needs no line end; "a\n"
        // gives "a" alone, with no empty line after it.
        std::size_t nEnd = strText.find('\n', nAt);
        if (nEnd == std::string::npos)
            nEnd = strText.size();
        std::string strLine = strText.substr(nAt, nEnd - nAt);
        // A CR LF pair ends the line; a CR alone at the end of the text stays in it.
        if (nEnd < strText.size() && !strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        lines.push_back(std::move(strLine));
        nAt = nEnd + 1;
    }
    return EControllerFile::READ;
}

// Works by fixed positions once the hour has two digits: "8:05:30" becomes "08:05:30" and gives 8
// * 3600 + 5 * 60 + 30 = 29130. Ranges are not checked, so "25:00:00" gives 90000.
int ParseClockTime(const std::string& strTime)
{
    std::string str = strTime;
    if (str.size() > 1 && str[1] == ':')
        str.insert(str.begin(), '0');
    // Characters 1-2, 4-5 and 7-8; a part that is not a number counts 0.
    auto part = [&str](std::size_t nAt) -> int
    {
        if (nAt >= str.size())
            return 0;
        const std::string strPart = str.substr(nAt, 2);
        if (strPart.empty() || strPart[0] < '0' || strPart[0] > '9')
            return 0;
        return qtext::Atoi(strPart);
    };
    return part(0) * 3600 + part(3) * 60 + part(6);
}

void TraceFileNotOpened(CGLElement* pElement, const std::string& strPath)
{
    if (pElement != nullptr && pElement->m_pDocument != nullptr)
        pElement->m_pDocument->TraceEvent(LogTextNotFileOpen(strPath), 1, 5, pElement);
}

void TraceFileReadError(CGLElement* pElement, const std::string& strPath)
{
    if (pElement != nullptr && pElement->m_pDocument != nullptr)
        pElement->m_pDocument->TraceEvent(strPath + " file read error occurred.", 1, 7, pElement);
}

namespace
{
// Tests whole parts between separators of either kind: "plans\..\x.txt" has the part ".." and is
// caught, while "a..b.txt" is an ordinary name.
bool LeavesFolder(const std::string& strName)
{
    if (strName.empty())
        return false;
    if (strName[0] == '\\' || strName[0] == '/' || strName.find(':') != std::string::npos)
        return true;
    std::size_t nAt = 0;
    while (nAt <= strName.size())
    {
        std::size_t nEnd = strName.find_first_of("\\/", nAt);
        if (nEnd == std::string::npos)
            nEnd = strName.size();
        if (strName.compare(nAt, nEnd - nAt, "..") == 0)
            return true;
        nAt = nEnd + 1;
    }
    return false;
}
} // namespace

EControllerFile ReadBatchFileList(const std::string& strList, std::vector<std::string>& paths)
{
    paths.clear();
    std::vector<std::string> lines;
    const EControllerFile result = ReadControllerFile(strList, lines);
    if (result == EControllerFile::NOT_OPENED)
        return result;
    const std::size_t nSlash = strList.find_last_of("\\/");
    const std::string strFolder =
        nSlash == std::string::npos ? std::string() : strList.substr(0, nSlash + 1);
    for (const std::string& strLine : lines)
    {
        if (IsCommentLine(strLine))
            continue;
        const std::string strName = strLine.substr(0, strLine.find(';'));
        // The empty entry keeps later names at their positions in the list, so an index into paths
        // still counts the lines that are not comments.
        paths.push_back(LeavesFolder(strName) ? std::string() : strFolder + strName);
    }
    return result;
}
