// Feeds arbitrary bytes to the placement station's sorting-table reader. Whatever the bytes, it
// neither crashes nor hangs, and it stops at a line number no larger than the text has lines.
#include "devices/storage/DestinationTable.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    const std::string_view input(reinterpret_cast<const char*>(pData), nSize);
    std::map<std::string, std::string> table;
    const int nStop = destinations::ReadTable(input, table);
    const auto nLines = std::count(input.begin(), input.end(), '\n') + 1;
    if (nStop < 0 || nStop > nLines)
        std::abort();
    return 0;
}
