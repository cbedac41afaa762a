#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CMessage;

// Instruction lines are written as text, a keyword followed by positional arguments separated
// by commas; the commands read their arguments by name. A command signature names a keyword's
// arguments in order, and binding turns the positional arguments of a line into named STRING
// parameters of an instruction line (a CMessage whose command word is the keyword).

// The declarations: "KEYWORD, Name1, Name2, ..." texts, an empty text last.
extern const char* const CommandSignatureTable[];
// Keywords the command tables know under another spelling than the declared one: pairs of
// {spelling, declared keyword}, read with the declared keyword's names; a null pair last.
struct SCommandSpelling
{
    const char* pszSpelling;
    const char* pszDeclared;
};
extern const SCommandSpelling CommandSpellings[];

// The next token of a comma- (or other delimiter-) separated text, double quotes keeping
// delimiters inside a token; the text loses the token and its delimiter.
std::string GetNextToken(std::string& strText, std::string_view strDelimiters);
// True for an empty token and for one that begins with "//" (a comment).
bool IsSkippedToken(std::string_view strToken);
// False for an empty or comment line, leaving the tokens as they were; else every token up to
// the first empty one.
bool SplitTokens(const std::string& strLine, std::string_view strDelimiters,
                 std::vector<std::string>& tokens);
// As SplitTokens, the first token going to the keyword and the rest to the arguments.
bool SplitCommandAndArgs(const std::string& strLine, std::string_view strDelimiters,
                         std::string& strKeyword, std::vector<std::string>& args);

class CCommandSignature
{
public:
    CCommandSignature(std::string strKeyword, std::vector<std::string> names)
        : m_strKeyword(std::move(strKeyword)), m_Names(std::move(names))
    {
    }

    const std::string& GetKeyword() const { return m_strKeyword; }
    const std::vector<std::string>& GetNames() const { return m_Names; }

    // Binds the i-th argument to the i-th name; the name "..." takes the remaining arguments
    // as varParm0, varParm1, ... . Surplus arguments are dropped. Always true.
    bool BindArgsToMessage(CMessage& line, const std::vector<std::string>& args) const;
    // The command word, then for each name a comma and the line's text for that name.
    std::string ToText(const CMessage& line) const;

private:
    std::string m_strKeyword;
    std::vector<std::string> m_Names;
};

struct SKeywordHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view str) const
    {
        return std::hash<std::string_view>{}(str);
    }
};
using CCommandSignatureMap =
    std::unordered_map<std::string, CCommandSignature, SKeywordHash, std::equal_to<>>;

// Fills the map from the declarations; a later declaration of a keyword replaces an earlier one.
void BuildCommandSignatureMap(CCommandSignatureMap& map);
void DestroyCommandSignatureMap(CCommandSignatureMap& map);
// The signature of the keyword (exact, case-sensitive), or null when it is not declared.
const CCommandSignature* FindCommandSignature(std::string_view strKeyword);
// The text of the line through its keyword's signature; "" for an undeclared keyword.
std::string CommandTextFromMessage(const CMessage& line);

// Makes the declarations the element layer's signature table, so that command scripts read by
// elements bind their arguments the same way.
void InstallCommandSignatures();
