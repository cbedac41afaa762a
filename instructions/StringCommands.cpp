// Text comparisons and cuts. Texts are byte strings of the code page the model's files use:
// lengths and positions count those bytes (a double-byte character counts two), and ordering
// compares unsigned bytes with no case folding.
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "kernel/RegexMatcher.h"
#include "kernel/TextFunctions.h"
#include "platform/Cp932.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>

#include "platform/Safeguards.h"

namespace
{
// A lead byte of the code page's double-byte characters followed by a trail byte.
bool HoldsDoubleByteCharacter(const std::string& str)
{
    for (std::size_t i = 0; i + 1 < str.size(); ++i)
    {
        const auto lead = static_cast<unsigned char>(str[i]);
        const auto trail = static_cast<unsigned char>(str[i + 1]);
        const bool bLead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
        const bool bTrail = trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
        if (bLead && bTrail)
            return true;
    }
    return false;
}

// Searches the pattern anywhere in the text; a match must take at least one byte.
bool MatchesPattern(const std::string& strText, const std::string& strPattern)
{
    if (HoldsDoubleByteCharacter(strPattern))
        return strText == strPattern;
    CRegexMatcher matcher;
    return matcher.Compile(strPattern.c_str()) != nullptr &&
           matcher.FindNonEmpty(strText.c_str()) >= 0;
}

void Compare(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strText = CodePageBytes(worker.GetArgString(line, "Varname"));
    if (strKeyword == "STRING_REGEX_EQUAL")
    {
        // A "@" pattern is the variable's text; any other, "%" included, is used as written.
        std::string strPattern = line.GetStringParam("RegexValue");
        if (strPattern.starts_with('@'))
            strPattern = worker.GetVariables().GetString(strPattern);
        worker.SetConditionResult(MatchesPattern(strText, CodePageBytes(strPattern)));
        return;
    }
    const int n = strText.compare(CodePageBytes(worker.GetArgString(line, "Value")));
    bool bResult = false;
    if (strKeyword == "STRING_EQUAL")
        bResult = n == 0;
    else if (strKeyword == "STRING_NOT_EQUAL")
        bResult = n != 0;
    else if (strKeyword == "STRING_LESS_THAN")
        bResult = n < 0;
    else if (strKeyword == "STRING_LESS_THAN_OR_EQUAL")
        bResult = n <= 0;
    else if (strKeyword == "STRING_GREATER_THAN")
        bResult = n > 0;
    else if (strKeyword == "STRING_GREATER_THAN_OR_EQUAL")
        bResult = n >= 0;
    worker.SetConditionResult(bResult);
}

void Build(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    if (strKeyword == "PLUS_OF_STRING")
    {
        worker.SetStringVariable(line, "VarOut",
                                 worker.GetArgString(line, "VarIn1") +
                                     worker.GetArgString(line, "VarIn2"));
        return;
    }
    // Cut in the code page's bytes; half a double-byte character stays its byte, and a text the
    // code page holds decodes back from its cut.
    bool bCodePage = false;
    const std::string strText = CodePageBytes(worker.GetArgString(line, "VarIn1"), &bCodePage);
    const std::size_t nLength = strText.size();
    const auto nCount = static_cast<std::size_t>(std::max(worker.GetArgInt(line, "VarIn2"), 0));
    bool bCut = false;
    std::string strResult = strText;
    if (strKeyword == "LEFT_STRING" || strKeyword == "RIGHT_STRING")
    {
        bCut = nLength >= nCount;
        if (bCut)
            strResult = strKeyword == "LEFT_STRING" ? strText.substr(0, nCount)
                                                    : strText.substr(nLength - nCount);
    }
    else if (strKeyword == "MID_STRING")
    {
        const std::size_t nStart = nCount;
        const auto nMidCount =
            static_cast<std::size_t>(std::max(worker.GetArgInt(line, "VarIn3"), 0));
        bCut = nLength >= nStart && (nMidCount == 0 || nLength >= nStart + nMidCount);
        if (bCut)
            strResult = nMidCount == 0 ? strText.substr(nStart) : strText.substr(nStart, nMidCount);
    }
    worker.SetStringVariable(line, "VarOut", bCodePage ? Cp932ToUtf8(strResult) : strResult);
    worker.SetConditionResult(bCut);
}
} // namespace

void RegisterStringCommands(CCommandHandlerMap& map)
{
    for (const char* psz :
         {"STRING_EQUAL", "STRING_REGEX_EQUAL", "STRING_NOT_EQUAL", "STRING_LESS_THAN",
          "STRING_LESS_THAN_OR_EQUAL", "STRING_GREATER_THAN", "STRING_GREATER_THAN_OR_EQUAL"})
        map.emplace(psz, &Compare);
    for (const char* psz : {"PLUS_OF_STRING", "MID_STRING", "LEFT_STRING", "RIGHT_STRING"})
        map.emplace(psz, &Build);
}
