#include "devices/storage/DestinationTable.h"

#include "platform/Cp932.h"

#include "platform/Safeguards.h"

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
        if (!line.empty() && line.back() == '\r')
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
} // namespace destinations
