// Feeds arbitrary bytes to the document's remote layout commands, one line per command (as the
// TCP command server hands them over), against a model with a conveyor and a stock. Every
// line either runs, replies "Parse Error" or nothing; never a crash, a hang or a leak.
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterAllClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    CQoremuDoc doc;
    std::string strReply;
    doc.ExecuteRemoteCommand("CREATE,CONVEYER,0,0,0", strReply);
    strReply.clear();
    doc.ExecuteRemoteCommand("CREATE,STOCK2,5,5,0", strReply);
    const std::string_view input(reinterpret_cast<const char*>(pData), nSize);
    std::size_t nFrom = 0;
    // At most 64 commands, each cut to what the server passes on (1023 characters).
    for (int i = 0; i < 64 && nFrom <= input.size(); ++i)
    {
        std::size_t nEnd = input.find('\n', nFrom);
        if (nEnd == std::string_view::npos)
            nEnd = input.size();
        const std::string strLine(input.substr(nFrom, std::min<std::size_t>(nEnd - nFrom, 1023)));
        nFrom = nEnd + 1;
        strReply.clear();
        doc.ExecuteRemoteCommand(strLine, strReply);
    }
    return 0;
}
