#include "devices/storage/DestinationTable.h"

#include "elements/ElementDocServices.h"
#include "elements/GLElement.h"
#include "kernel/LogText.h"
#include "platform/Cp932.h"
#include "platform/Messages.h"
#include "platform/Paths.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/Safeguards.h"

namespace
{
constexpr std::size_t kMaxTableBytes = 64u << 20; // a table is a few thousand lines

bool CanOpenForReading(const std::string& strNative)
{
    return std::ifstream(strNative, std::ios::binary).is_open();
}
} // namespace

namespace destinations
{
int ReadTable(std::string_view bytes, std::map<std::string, std::string>& table)
{
    const std::string strText = DecodeFileText(bytes);
    const std::string_view text(strText);
    int nLine = 0;
    for (std::size_t nPos = 0; nPos < text.size();)
    {
        ++nLine;
        std::size_t nEnd = text.find('\n', nPos);
        if (nEnd == std::string_view::npos)
            nEnd = text.size();
        std::string_view line = text.substr(nPos, nEnd - nPos);
        nPos = nEnd + 1;
        // A CR LF pair ends the line; a CR alone at the end of the text stays in it.
        if (nEnd < text.size() && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::size_t nComma = line.find(',');
        if (nComma == std::string_view::npos)
            return nLine;
        const std::size_t nSecond = line.find(',', nComma + 1);
        const std::string_view value =
            line.substr(nComma + 1, nSecond == std::string_view::npos ? std::string_view::npos
                                                                      : nSecond - nComma - 1);
        table[std::string(line.substr(0, nComma))] = std::string(value);
    }
    return 0;
}

int ReadTableFile(CGLElement* pOwner, const std::string& strPath,
                  std::map<std::string, std::string>& table)
{
    CElementDocServices* pDoc = pOwner != nullptr ? pOwner->GetDocument() : nullptr;
    // Only a regular file within the limit is read; a pipe or a device is refused unopened. A
    // regular file that opens but cannot be read whole (too large, failing part way) is a read
    // error; one that cannot be opened (no read permission) is told as such.
    const std::string strNative = qpath::ToNativePath(strPath);
    std::string strBytes;
    if (!qpath::ReadWholeFile(strNative, strBytes, nullptr, kMaxTableBytes))
    {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(strNative, ec) || !CanOpenForReading(strNative))
            ShowMessageBoxWith(440, strPath); // "cannot open <file>"
        else if (pDoc != nullptr)
            pDoc->TraceEvent(strPath + " file read error occurred.", 1, 7, pOwner);
        return 0;
    }
    const int nBadLine = ReadTable(strBytes, table);
    if (nBadLine != 0 && pDoc != nullptr)
        pDoc->TraceEvent(LogTextIllegalFormatAtLine(nBadLine, strPath), 1, 12, pOwner);
    return 1;
}
} // namespace destinations
