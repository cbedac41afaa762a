// Feeds arbitrary bytes to the serial robot's record reader, split into reads at every LF as a
// line may deliver them. Whatever the bytes, it neither crashes nor hangs; every record taken
// starts with STX and ends with its only CR, and every byte is either taken, dropped or left.
#include "devices/vehicles/SerialRobotLink.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    const std::string_view input(reinterpret_cast<const char*>(pData), nSize);
    std::string strBuffer, strRecord, strReply;
    std::size_t nDropped = 0, nTaken = 0;
    for (std::size_t nPos = 0; nPos < input.size();)
    {
        std::size_t nEnd = input.find('\n', nPos);
        nEnd = nEnd == std::string_view::npos ? input.size() : nEnd + 1;
        strBuffer.append(input.substr(nPos, nEnd - nPos));
        nPos = nEnd;
        while (robotlink::TakeRecord(strBuffer, strRecord, nDropped) == robotlink::ETake::Record)
        {
            if (strRecord.front() != robotlink::STX || strRecord.back() != robotlink::CR ||
                strRecord.find(robotlink::CR) != strRecord.size() - 1)
                std::abort();
            nTaken += strRecord.size();
            const robotlink::SPositionRecord position = robotlink::ReadPositionRecord(strRecord);
            robotlink::BuildStatus(strReply, position.m_chJobType);
            robotlink::BuildValue(strReply, static_cast<int>(position.m_adAxis[0] > 0 ? 1 : -1),
                                  robotlink::CommandOf(strRecord));
        }
    }
    if (nTaken + nDropped + strBuffer.size() != input.size())
        std::abort();
    return 0;
}
