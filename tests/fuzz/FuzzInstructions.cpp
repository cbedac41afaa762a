// Feeds arbitrary bytes as instruction lines, one a text line, through splitting, the keyword
// look-up, argument binding and the line's text. Whatever the bytes, a line binds no more
// parameters than it has arguments, only under declared names, and its text begins with its
// keyword.
#include "instructions/CommandSignatures.h"
#include "kernel/Message.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace
{
bool IsBoundName(const CCommandSignature& signature, std::string_view strName)
{
    const std::vector<std::string>& names = signature.GetNames();
    return strName.starts_with("varParm") ||
           std::find(names.begin(), names.end(), strName) != names.end();
}

void FeedLine(const std::string& strText)
{
    std::string strKeyword;
    std::vector<std::string> args;
    if (!SplitCommandAndArgs(strText, ",", strKeyword, args))
        return;
    if (strKeyword.empty() ||
        std::any_of(args.begin(), args.end(), [](const std::string& s) { return s.empty(); }))
        std::abort();
    const CCommandSignature* pSignature = FindCommandSignature(strKeyword);
    if (pSignature == nullptr)
        return;
    CMessage line;
    line.SetCommand(strKeyword);
    pSignature->BindArgsToMessage(line, args);
    if (line.GetParamCount() > static_cast<int>(args.size()))
        std::abort();
    MessagePos pos = line.GetFirstParamPosition();
    while (pos)
    {
        std::string strName;
        CMessageParam* pParam = nullptr;
        line.GetNextParam(pos, strName, pParam);
        if (!IsBoundName(*pSignature, strName))
            std::abort();
    }
    if (!CommandTextFromMessage(line).starts_with(strKeyword))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    const std::string_view bytes(reinterpret_cast<const char*>(pData), nSize);
    std::size_t nStart = 0;
    while (nStart <= bytes.size())
    {
        const std::size_t nEnd = std::min(bytes.find('\n', nStart), bytes.size());
        FeedLine(std::string(bytes.substr(nStart, nEnd - nStart)));
        nStart = nEnd + 1;
    }
    return 0;
}
