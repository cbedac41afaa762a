/*
 * Text lines are split into a keyword and its arguments here, and the arguments are tied to names
 * through one map of signatures shared by the whole process. The map is built from the declaration
 * tables with the same splitter that reads instruction lines, so declarations and lines follow the
 * same quoting and trimming. Look-ups by keyword then serve both directions: binding arguments to
 * a message and writing a message back as text. An adapter object offers these functions to the
 * element layer once it has been installed.
 */
#include "instructions/CommandSignatures.h"

#include "devices/RegisterAllClasses.h"
#include "elements/MessageValues.h"
#include "kernel/Message.h"
#include "platform/Text.h"

#include "platform/Safeguards.h"

namespace
{
constexpr std::string_view VARIABLE_ARGUMENTS = "...";

// The process-wide map: filled from the declarations when first asked, emptied at process exit.
class CProcessSignatureMap
{
public:
    CProcessSignatureMap() { BuildCommandSignatureMap(m_Map); }
    ~CProcessSignatureMap() { DestroyCommandSignatureMap(m_Map); }
    CProcessSignatureMap(const CProcessSignatureMap&) = delete;
    CProcessSignatureMap& operator=(const CProcessSignatureMap&) = delete;
    const CCommandSignatureMap& Get() const { return m_Map; }

private:
    CCommandSignatureMap m_Map;
};

const CCommandSignatureMap& CommandSignatureMap()
{
    // Built on the first call and const afterwards, so signature pointers handed out by the
    // look-up stay valid until the map is destroyed at process exit.
    static const CProcessSignatureMap map;
    return map.Get();
}

// Built during start-up, before any run step can be the first to look a keyword up.
[[maybe_unused]] const CCommandSignatureMap& g_SignaturesAtStart = CommandSignatureMap();

// The element layer's view of the declarations.
class CDeclaredSignatures : public CCommandSignatureTable
{
public:
    bool SplitLine(const std::string& strLine, std::string& strCommand,
                   std::vector<std::string>& args) override
    {
        return SplitCommandAndArgs(strLine, ",", strCommand, args);
    }
    bool BindArgsToMessage(const std::string& strCommand, const std::vector<std::string>& args,
                           CMessage& message) override
    {
        const CCommandSignature* pSignature = FindCommandSignature(strCommand);
        // False only for an undeclared keyword, in which case the message is left untouched. The
        // message's command word is not set here.
        return pSignature && pSignature->BindArgsToMessage(message, args);
    }
    std::string CommandText(const CMessage& message) override
    {
        return CommandTextFromMessage(message);
    }
};
} // namespace

std::string GetNextToken(std::string& strText, std::string_view strDelimiters)
{
    qtext::Trim(strText);
    const std::size_t nQuote = strText.find('"');
    const std::size_t nDelimiter = strText.find_first_of(strDelimiters);
    std::string strToken;
    // A quote counts only when it comes before the first delimiter; with no delimiter, npos is the
    // largest value and the quote still wins. An unclosed quote falls through to the plain split
    // and stays in the token.
    const std::size_t nClose = nQuote != std::string::npos && nQuote < nDelimiter
                                   ? strText.find('"', nQuote + 1)
                                   : std::string::npos;
    if (nClose != std::string::npos)
    {
        // Text before the opening quote and between the closing quote and the next delimiter
        // is dropped.
        strToken = strText.substr(nQuote + 1, nClose - nQuote - 1);
        // The search starts behind the closing quote, so delimiters inside the quotes are passed
        // over: from "x,y" z, B the token is x,y and B is left for the next call.
        const std::size_t nNext = strText.find_first_of(strDelimiters, nClose + 1);
        strText.erase(0, nNext == std::string::npos ? strText.size() : nNext + 1);
    }
    else if (nDelimiter != std::string::npos)
    {
        strToken = strText.substr(0, nDelimiter);
        strText.erase(0, nDelimiter + 1);
    }
    else
    {
        // The swap leaves the text empty, so the next call returns an empty token and the callers'
        // loops end.
        strToken.swap(strText);
    }
    qtext::Trim(strToken);
    return strToken;
}

bool IsSkippedToken(std::string_view strToken)
{
    return strToken.empty() || strToken.starts_with("//");
}

bool SplitTokens(const std::string& strLine, std::string_view strDelimiters,
                 std::vector<std::string>& tokens)
{
    std::string strRest = strLine;
    std::string strToken = GetNextToken(strRest, strDelimiters);
    if (IsSkippedToken(strToken))
        return false;
    // Cleared only after the first token is accepted. That token alone is tested for "//"; a later
    // one beginning so is kept as an ordinary token.
    tokens.clear();
    do
    {
        tokens.push_back(std::move(strToken));
        strToken = GetNextToken(strRest, strDelimiters);
    } while (!strToken.empty());
    return true;
}

bool SplitCommandAndArgs(const std::string& strLine, std::string_view strDelimiters,
                         std::string& strKeyword, std::vector<std::string>& args)
{
    std::string strRest = strLine;
    std::string strToken = GetNextToken(strRest, strDelimiters);
    if (IsSkippedToken(strToken))
        return false;
    strKeyword = std::move(strToken);
    args.clear();
    // An empty argument ends the list: "GO, a, , b" gives the keyword GO and the single argument
    // a. A keyword alone gives no arguments.
    for (strToken = GetNextToken(strRest, strDelimiters); !strToken.empty();
         strToken = GetNextToken(strRest, strDelimiters))
        args.push_back(std::move(strToken));
    return true;
}

bool CCommandSignature::BindArgsToMessage(CMessage& line,
                                          const std::vector<std::string>& args) const
{
    std::size_t i = 0;
    // Names beyond the last argument are not set on the line.
    for (; i < m_Names.size() && i < args.size(); ++i)
    {
        if (m_Names[i] == VARIABLE_ARGUMENTS)
            break;
        line.SetStringParam(m_Names[i], args[i]);
    }
    // True only if the loop stopped at a "..." that is the last name; the size test comes first
    // and keeps the index in range. Names A, B, ... with arguments 1, 2, 3, 4 give A=1, B=2,
    // varParm0=3 and varParm1=4.
    if (i + 1 == m_Names.size() && m_Names[i] == VARIABLE_ARGUMENTS)
        for (std::size_t n = 0; i + n < args.size(); ++n)
            line.SetStringParam(qtext::Format("varParm%zu", n), args[i + n]);
    return true;
}

std::string CCommandSignature::ToText(const CMessage& line) const
{
    std::string strText = line.GetCommand();
    for (const std::string& strName : m_Names)
    {
        strText += ',';
        if (strName != VARIABLE_ARGUMENTS)
            strText += line.GetStringParam(strName);
    }
    return strText;
}

void BuildCommandSignatureMap(CCommandSignatureMap& map)
{
    // The end is the empty text, recognised by its first character, not a null pointer.
    for (const char* const* ppsz = CommandSignatureTable; **ppsz; ++ppsz)
    {
        std::string strKeyword;
        std::vector<std::string> names;
        if (SplitCommandAndArgs(*ppsz, ",", strKeyword, names))
            map.insert_or_assign(strKeyword, CCommandSignature(strKeyword, std::move(names)));
    }
    // Runs after the declarations because it copies their names. A spelling whose declared keyword
    // is not in the map is left out, and one equal to an existing keyword replaces that entry.
    for (const SCommandSpelling* p = CommandSpellings; p->pszSpelling; ++p)
    {
        auto it = map.find(std::string_view(p->pszDeclared));
        if (it != map.end())
            map.insert_or_assign(p->pszSpelling,
                                 CCommandSignature(p->pszSpelling, it->second.GetNames()));
    }
}

void DestroyCommandSignatureMap(CCommandSignatureMap& map)
{
    map.clear();
}

const CCommandSignature* FindCommandSignature(std::string_view strKeyword)
{
    const CCommandSignatureMap& map = CommandSignatureMap();
    auto it = map.find(strKeyword);
    return it == map.end() ? nullptr : &it->second;
}

std::string CommandTextFromMessage(const CMessage& line)
{
    const CCommandSignature* pSignature = FindCommandSignature(line.GetCommand());
    return pSignature ? pSignature->ToText(line) : std::string();
}

void InstallCommandSignatures()
{
    // Static because its address is handed over and must stay valid after this function returns; a
    // repeated call passes the same object.
    static CDeclaredSignatures signatures;
    SetCommandSignatureTable(&signatures);
}

void RegisterInstructionClasses(CRuntimeRegistry& /*reg*/)
{
    // The instruction language has no stored class; its part is the signature table.
    InstallCommandSignatures();
}
