#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A small byte-wise regular-expression engine for element names and short texts written in the
// model: alternatives "|", groups "( )" (up to nine), "^", "$", ".", bracket sets "[ ]" and
// "[^ ]", the operators "*", "+" and "?", and "\" to take the next byte literally. The leftmost
// match wins, alternatives are tried in pattern order and repetitions take as much as they can
// first. Patterns come from models, so the work of one find is bounded: a find that would
// recurse too deep or take too many steps fails instead of hanging.
class CRegexMatcher
{
public:
    static constexpr int GROUP_COUNT = 10;            // entry 0 is the whole match
    static constexpr std::size_t MAX_PROGRAM = 32767; // node links are 16-bit offsets

    CRegexMatcher();
    ~CRegexMatcher();
    CRegexMatcher(const CRegexMatcher&) = delete;
    CRegexMatcher& operator=(const CRegexMatcher&) = delete;

    // Compiles a zero-terminated pattern; this matcher on success, null on a syntax error or a
    // program too large to link. A failure found while sizing keeps the previous program.
    CRegexMatcher* Compile(const char* pszPattern);

    // The offset of the leftmost match in a zero-terminated subject, or -1 (also when the work
    // bound is exceeded). On success the group entries and the matched text are set.
    int Find(const char* pszSubject);

    // As Find, for the leftmost match that takes at least one byte: an empty match ("B*" before
    // the "B" of "AB") is passed over, at its place and after it.
    int FindNonEmpty(const char* pszSubject);

    // The text of the last successful find, or null.
    const char* GetMatchedText() const { return m_bMatched ? m_strMatched.c_str() : nullptr; }

    // Start and end (one past the last byte) of the whole match (0) and of groups 1 to 9, as
    // pointers into the subject of the last find; null when unset.
    const char* m_apGroupStart[GROUP_COUNT];
    const char* m_apGroupEnd[GROUP_COUNT];

private:
    // Compiling
    std::size_t Reg(bool bParen, int& nFlags);
    std::size_t RegBranch(int& nFlags);
    std::size_t RegPiece(int& nFlags);
    std::size_t RegAtom(int& nFlags);
    std::size_t EmitNode(std::uint8_t op);
    void EmitByte(std::uint8_t b);
    void InsertNode(std::uint8_t op, std::size_t nOperand);
    void TailLink(std::size_t nNode, std::size_t nTarget);
    void OperandTailLink(std::size_t nNode, std::size_t nTarget);
    std::size_t NextNode(std::size_t nNode) const; // NO_NODE when there is none

    // Matching
    bool Try(const char* pszAt);
    bool MatchNodes(std::size_t nNode, int nDepth);
    std::size_t CountRepeat(std::size_t nNode) const;

    int m_bEmitting = 0;
    int m_bCompiled = 0;
    std::string m_strMatched;
    bool m_bMatched = false;
    std::uint8_t m_chFirst = 0;   // every match begins with it; 0 when unknown
    std::uint8_t m_bAnchored = 0; // every match begins at the subject start
    std::size_t m_nMust = 0;      // operand position of a literal every match contains
    int m_nMustLength = 0;        // 0: no such literal
    std::vector<std::uint8_t> m_aProgram;

    // Working state of a compile
    const char* m_pParse = nullptr;
    int m_nNextGroup = 1;
    std::size_t m_nEmit = 0;
    std::size_t m_nSize = 0;

    // Working state of a find
    const char* m_pInput = nullptr;
    const char* m_pSubject = nullptr;
    const char* m_pTryStart = nullptr; // where the match being tried begins
    bool m_bNonEmpty = false;          // an empty match is no match
    long m_nStepsLeft = 0;
    bool m_bOverBudget = false;
};

// Makes a pattern text whole-subject: "^" in front and "$" at the end unless already there.
// An empty text stays empty.
void AnchorPattern(std::string& strPattern);
