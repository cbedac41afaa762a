/*
 * Compiles a pattern into a byte program of linked nodes and runs that program over a subject by
 * backtracking. Compile parses the pattern twice through Reg, RegBranch, RegPiece and RegAtom:
 * once to count bytes, once to write them, with m_bEmitting telling the emit and link helpers
 * which pass is running. A node is an opcode byte, a two-byte relative link to the next node, then
 * its operand, if it has one. Find uses hints left by Compile to skip hopeless work, then calls
 * Try at candidate positions, and Try runs MatchNodes from node 0. The input pointer, step budget
 * and group entries are members shared by the recursive calls, so a pattern must compile before a
 * find can succeed.
 */
#include "kernel/RegexMatcher.h"

#include <cstring>

#include "platform/Safeguards.h"

namespace
{
// Opcodes of the compiled program.
enum : std::uint8_t
{
    OP_END = 0,
    OP_ATSTART = 1,
    OP_ATEND = 2,
    OP_ANYCHAR = 3,
    OP_INSET = 4,
    OP_NOTINSET = 5,
    OP_BRANCH = 6,
    OP_BACK = 7,
    OP_LITERAL = 8,
    OP_EMPTY = 9,
    // The operand of Star and Plus is one complete simple node placed right after their own three
    // bytes; CountRepeat reads it there.
    OP_STAR = 10,
    OP_PLUS = 11,
    // Groups 1 to 9 take opcodes 21 to 29 for Open and 31 to 39 for Close, so the two ranges must
    // stay clear of each other and of the codes above.
    OP_OPEN = 20,  // + group number 1..9
    OP_CLOSE = 30, // + group number 1..9
};

// Flags each parsed piece reports.
enum
{
    // These flags travel upwards from RegAtom to Compile. F_WIDTH decides whether "*" and "+" are
    // allowed, F_SIMPLE selects the compact Star and Plus nodes, and F_REPEATSTART makes Compile
    // look for a required literal.
    F_WIDTH = 1,       // never matches the empty text
    F_SIMPLE = 2,      // always matches exactly one byte
    F_REPEATSTART = 4, // begins with a repetition
};

// The three markers must differ from each other and from real positions. The sizing pass gets SINK
// for each node, so tests such as "no chain yet" take the same path as in the emitting pass.
constexpr std::size_t NO_NODE = static_cast<std::size_t>(-1);
constexpr std::size_t FAILED = static_cast<std::size_t>(-2);
constexpr std::size_t SINK = static_cast<std::size_t>(-3); // the program while sizing

// Bounds of one find: deep enough for element names and short texts, small enough that a
// pathological pattern fails fast instead of exhausting the stack or the user's patience.
constexpr int MAX_DEPTH = 2000;
constexpr long MAX_STEPS = 1000000;

// These bytes end a literal run. They match the bytes that have their own case in RegAtom, so the
// default case has at least one byte to emit. "]" is absent, so outside a set it is an ordinary
// byte.
constexpr char SPECIAL[] = "^$.[()|?+*\\";

bool IsRepeatOp(char c)
{
    return c == '*' || c == '+' || c == '?';
}

// A set is a zero-terminated list of bytes, so byte 0 is never found in one. Callers must test for
// the end of the subject themselves, or a negated set would step over the terminator.
bool SetHas(const std::uint8_t* pSet, std::uint8_t c)
{
    for (; *pSet; ++pSet)
        if (*pSet == c)
            return true;
    return false;
}
} // namespace

CRegexMatcher::CRegexMatcher()
{
    for (int i = 0; i < GROUP_COUNT; ++i)
        m_apGroupStart[i] = m_apGroupEnd[i] = nullptr;
}

CRegexMatcher::~CRegexMatcher() = default;

// Compiling ---------------------------------------------------------------------------------------

CRegexMatcher* CRegexMatcher::Compile(const char* pszPattern)
{
    if (!pszPattern)
        return nullptr;
    m_bCompiled = 1;

    // Sizing pass: count the program without writing it.
    m_bEmitting = 0;
    // Both passes must start from the same parse position and group number, because the second has
    // to reproduce exactly the size the first counted.
    m_pParse = pszPattern;
    m_nNextGroup = 1;
    m_nEmit = SINK;
    m_nSize = 0;
    int nFlags = 0;
    if (Reg(false, nFlags) == FAILED)
        return nullptr;
    // Links are 16-bit offsets: a larger program could not be linked.
    if (m_nSize > MAX_PROGRAM)
        return nullptr;

    // Emitting pass.
    m_aProgram.assign(m_nSize, 0);
    m_bEmitting = 1;
    m_pParse = pszPattern;
    m_nNextGroup = 1;
    m_nEmit = 0;
    // The program was allocated at the counted size, so a different final position means the
    // passes disagreed. The old program is already overwritten by now; clearing it makes Find
    // return -1.
    if (Reg(false, nFlags) == FAILED || m_nEmit != m_nSize)
    {
        m_aProgram.clear();
        return nullptr;
    }

    // Hints for the find.
    m_chFirst = 0;
    m_bAnchored = 0;
    m_nMust = 0;
    m_nMustLength = 0;
    const std::size_t nFirst = 0; // always a Branch
    const std::size_t nNext = NextNode(nFirst);
    // The hints hold only for a pattern with a single top-level alternative, where the node after
    // the first Branch is End. With "a|b" neither first byte is shared by every match, so no hint
    // is set.
    if (nNext != NO_NODE && m_aProgram[nNext] == OP_END)
    {
        std::size_t nScan = nFirst + 3;
        if (m_aProgram[nScan] == OP_LITERAL)
            m_chFirst = m_aProgram[nScan + 3];
        else if (m_aProgram[nScan] == OP_ATSTART)
            m_bAnchored = 1;
        if (nFlags & F_REPEATSTART)
        {
            // Following the links visits the pieces each match must pass through; optional parts
            // sit inside operands and are not reached. For "x*ab.cd" the literals "ab" and "cd"
            // are both met, the tie goes to "cd", and a subject without "cd" is later rejected by
            // one strstr.
            for (; nScan != NO_NODE; nScan = NextNode(nScan))
            {
                if (m_aProgram[nScan] != OP_LITERAL)
                    continue;
                const int nLen = static_cast<int>(
                    std::strlen(reinterpret_cast<const char*>(&m_aProgram[nScan + 3])));
                if (nLen >= m_nMustLength) // a later literal wins a tie
                {
                    m_nMust = nScan + 3;
                    m_nMustLength = nLen;
                }
            }
        }
    }
    return this;
}

// Parses alternatives up to the closing ")" or the end of the pattern, and chains their Branch
// nodes to one ender. "a|b" becomes Branch at 0, Literal "a" at 3, Branch at 8, Literal "b" at 11
// and End at 16, 19 bytes in all. The Branches link 0 to 8 to 16, and both literals link to 16.
std::size_t CRegexMatcher::Reg(bool bParen, int& nFlags)
{
    nFlags = F_WIDTH;
    std::size_t nRet = NO_NODE;
    int nGroup = 0;
    if (bParen)
    {
        if (m_nNextGroup >= GROUP_COUNT)
            return FAILED; // a tenth group
        nGroup = m_nNextGroup++;
        nRet = EmitNode(static_cast<std::uint8_t>(OP_OPEN + nGroup));
    }

    int nBranchFlags = 0;
    std::size_t nBranch = RegBranch(nBranchFlags);
    if (nBranch == FAILED)
        return FAILED;
    if (nRet != NO_NODE)
        TailLink(nRet, nBranch);
    else
        nRet = nBranch;
    // The whole has width only if every alternative does: one that can be empty, as in "a|", is
    // enough to clear the flag.
    if (!(nBranchFlags & F_WIDTH))
        nFlags &= ~F_WIDTH;
    nFlags |= nBranchFlags & F_REPEATSTART;

    while (*m_pParse == '|')
    {
        ++m_pParse;
        nBranch = RegBranch(nBranchFlags);
        if (nBranch == FAILED)
            return FAILED;
        TailLink(nRet, nBranch);
        if (!(nBranchFlags & F_WIDTH))
            nFlags &= ~F_WIDTH;
        nFlags |= nBranchFlags & F_REPEATSTART;
    }

    const std::size_t nEnder =
        EmitNode(static_cast<std::uint8_t>(bParen ? OP_CLOSE + nGroup : int{OP_END}));
    TailLink(nRet, nEnder);
    // Each alternative's last piece must also lead to the ender, so matching goes on after the
    // group whichever alternative was taken. OperandTailLink ignores the nodes in this chain that
    // are not Branches.
    if (m_bEmitting)
        for (std::size_t n = nRet; n != NO_NODE; n = NextNode(n))
            OperandTailLink(n, nEnder);

    if (bParen)
    {
        if (*m_pParse != ')')
            return FAILED; // unmatched "("
        ++m_pParse;
    }
    else if (*m_pParse != '\0')
        return FAILED; // a stray ")"
    return nRet;
}

// Parses one alternative, linking each piece to the one before it. One piece with width gives the
// whole sequence width, while F_REPEATSTART is taken from the first piece alone.
std::size_t CRegexMatcher::RegBranch(int& nFlags)
{
    nFlags = 0;
    const std::size_t nRet = EmitNode(OP_BRANCH);
    std::size_t nChain = NO_NODE;
    while (*m_pParse != '\0' && *m_pParse != '|' && *m_pParse != ')')
    {
        int nPieceFlags = 0;
        const std::size_t nLatest = RegPiece(nPieceFlags);
        if (nLatest == FAILED)
            return FAILED;
        nFlags |= nPieceFlags & F_WIDTH;
        if (nChain == NO_NODE)
            nFlags |= nPieceFlags & F_REPEATSTART;
        else
            TailLink(nChain, nLatest);
        nChain = nLatest;
    }
    // An empty alternative still needs a node after its Branch, because the matcher steps into the
    // operand without checking that one exists.
    if (nChain == NO_NODE)
        EmitNode(OP_EMPTY);
    return nRet;
}

// Parses an atom and an optional operator. A simple atom gets one Star or Plus node, which
// MatchNodes handles by counting; other repetitions are built from Branch and Back nodes and
// recurse for each round.
std::size_t CRegexMatcher::RegPiece(int& nFlags)
{
    int nAtomFlags = 0;
    const std::size_t nRet = RegAtom(nAtomFlags);
    if (nRet == FAILED)
        return FAILED;

    const char op = *m_pParse;
    if (!IsRepeatOp(op))
    {
        nFlags = nAtomFlags;
        return nRet;
    }
    // Such a loop could go round without consuming input until the budget ran out. "(a*)*" is
    // refused here, since the group inside has no width.
    if (!(nAtomFlags & F_WIDTH) && op != '?')
        return FAILED; // "*" or "+" over something that can match the empty text
    nFlags = op == '*' ? F_REPEATSTART : op == '+' ? (F_WIDTH | F_REPEATSTART) : 0;

    if (op == '*' && (nAtomFlags & F_SIMPLE))
        InsertNode(OP_STAR, nRet);
    else if (op == '*')
    {
        // Branch(atom Back-to-choice) or Branch(Empty).
        InsertNode(OP_BRANCH, nRet);
        // The emit order fixes the layout: Back follows the atom and then gets the link back to
        // the Branch, so each round chooses again between another atom and leaving. The final
        // Empty keeps a Branch that starts the next piece from being taken as a further
        // alternative of this one.
        OperandTailLink(nRet, EmitNode(OP_BACK));
        OperandTailLink(nRet, nRet);
        TailLink(nRet, EmitNode(OP_BRANCH));
        TailLink(nRet, EmitNode(OP_EMPTY));
    }
    else if (op == '+' && (nAtomFlags & F_SIMPLE))
        InsertNode(OP_PLUS, nRet);
    else if (op == '+')
    {
        // atom, then Branch(Back-to-atom) or Branch(Empty).
        const std::size_t nNext = EmitNode(OP_BRANCH);
        TailLink(nRet, nNext);
        // Back is emitted directly behind the Branch, which makes it that Branch's operand. The
        // atom therefore runs once before the first choice to repeat it.
        TailLink(EmitNode(OP_BACK), nRet);
        TailLink(nNext, EmitNode(OP_BRANCH));
        TailLink(nRet, EmitNode(OP_EMPTY));
    }
    else
    {
        // Branch(atom) or Branch(Empty).
        InsertNode(OP_BRANCH, nRet);
        TailLink(nRet, EmitNode(OP_BRANCH));
        const std::size_t nEmpty = EmitNode(OP_EMPTY);
        TailLink(nRet, nEmpty);
        OperandTailLink(nRet, nEmpty);
    }
    ++m_pParse;
    if (IsRepeatOp(*m_pParse))
        return FAILED; // two operators in a row
    return nRet;
}

std::size_t CRegexMatcher::RegAtom(int& nFlags)
{
    nFlags = 0;
    std::size_t nRet = NO_NODE;
    const char c = *m_pParse++;
    switch (c)
    {
    case '^':
        nRet = EmitNode(OP_ATSTART);
        break;
    case '$':
        nRet = EmitNode(OP_ATEND);
        break;
    case '.':
        nRet = EmitNode(OP_ANYCHAR);
        nFlags |= F_WIDTH | F_SIMPLE;
        break;
    case '[':
    {
        if (*m_pParse == '^')
        {
            nRet = EmitNode(OP_NOTINSET);
            ++m_pParse;
        }
        else
            nRet = EmitNode(OP_INSET);
        // A "]" or "-" in first place is an ordinary member, so "[]a]" holds "]" and "a".
        if (*m_pParse == ']' || *m_pParse == '-')
            EmitByte(static_cast<std::uint8_t>(*m_pParse++));
        while (*m_pParse != '\0' && *m_pParse != ']')
        {
            if (*m_pParse == '-')
            {
                ++m_pParse;
                // A "-" just before the closing "]" stands for itself, as in "[a-]".
                if (*m_pParse == ']' || *m_pParse == '\0')
                    EmitByte('-');
                else
                {
                    // Bytes compare as signed 8-bit values.
                    int nFrom = static_cast<signed char>(m_pParse[-2]) + 1;
                    const int nTo = static_cast<signed char>(m_pParse[0]);
                    // The start byte was already emitted as an ordinary member, so the loop begins
                    // one above it. For "a-c" nFrom is 98 and nTo 99, adding "b" and "c". For
                    // "a-a" nFrom is 98 and nTo 97, which adds nothing and is accepted, while
                    // "b-a" gives 99 against 97 and is refused.
                    if (nFrom > nTo + 1)
                        return FAILED; // a range whose end is below its start
                    for (; nFrom <= nTo; ++nFrom)
                        if (nFrom != 0) // byte 0 ends the subject: it never matches a set
                            EmitByte(static_cast<std::uint8_t>(nFrom));
                    ++m_pParse;
                }
            }
            else
                EmitByte(static_cast<std::uint8_t>(*m_pParse++));
        }
        EmitByte(0);
        if (*m_pParse != ']')
            return FAILED; // a set without its closing "]"
        ++m_pParse;
        nFlags |= F_WIDTH | F_SIMPLE;
        break;
    }
    case '(':
    {
        int nGroupFlags = 0;
        nRet = Reg(true, nGroupFlags);
        if (nRet == FAILED)
            return FAILED;
        // F_SIMPLE is not passed up even for a group of one byte: the Open and Close nodes have to
        // run for the group to be recorded, which counting would skip.
        nFlags |= nGroupFlags & (F_WIDTH | F_REPEATSTART);
        break;
    }
    case '\0':
    case '|':
    case ')':
    case '?':
    case '+':
    case '*':
        return FAILED; // nothing before an operator, or an empty group or pattern end here
    case '\\':
        if (*m_pParse == '\0')
            return FAILED; // "\" at the end
        // An escaped byte is a literal of its own, so it counts as simple and an operator after it
        // applies to it alone.
        nRet = EmitNode(OP_LITERAL);
        EmitByte(static_cast<std::uint8_t>(*m_pParse++));
        EmitByte(0);
        nFlags |= F_WIDTH | F_SIMPLE;
        break;
    default:
    {
        --m_pParse;
        // For "abc*" the run is three bytes long and is cut to "ab". The next call then reads "c"
        // as a simple atom of its own, which the "*" turns into a Star.
        std::size_t nLen = std::strcspn(m_pParse, SPECIAL);
        // An operator after a run applies to its last byte only.
        if (nLen > 1 && IsRepeatOp(m_pParse[nLen]))
            --nLen;
        nFlags |= F_WIDTH;
        if (nLen == 1)
            nFlags |= F_SIMPLE;
        nRet = EmitNode(OP_LITERAL);
        for (std::size_t i = 0; i < nLen; ++i)
            EmitByte(static_cast<std::uint8_t>(*m_pParse++));
        EmitByte(0);
        break;
    }
    }
    return nRet;
}

std::size_t CRegexMatcher::EmitNode(std::uint8_t op)
{
    if (!m_bEmitting)
    {
        m_nSize += 3;
        return SINK;
    }
    const std::size_t nRet = m_nEmit;
    if (m_nEmit + 3 > m_aProgram.size())
    {
        m_nEmit += 3; // the length check after the pass refuses the program
        return nRet;
    }
    m_aProgram[m_nEmit++] = op;
    m_aProgram[m_nEmit++] = 0;
    m_aProgram[m_nEmit++] = 0;
    return nRet;
}

void CRegexMatcher::EmitByte(std::uint8_t b)
{
    if (!m_bEmitting)
    {
        ++m_nSize;
        return;
    }
    if (m_nEmit < m_aProgram.size())
        m_aProgram[m_nEmit] = b;
    ++m_nEmit;
}

// Puts a node in front of an atom already written by moving the atom up three bytes. Links inside
// the atom are relative and move with it, so they stay valid. No link from outside points at it
// yet, because RegBranch links a piece only after RegPiece returns.
void CRegexMatcher::InsertNode(std::uint8_t op, std::size_t nOperand)
{
    if (!m_bEmitting)
    {
        m_nSize += 3;
        return;
    }
    if (nOperand > m_nEmit || m_nEmit + 3 > m_aProgram.size())
    {
        m_nEmit += 3;
        return;
    }
    std::memmove(&m_aProgram[nOperand + 3], &m_aProgram[nOperand], m_nEmit - nOperand);
    m_aProgram[nOperand] = op;
    m_aProgram[nOperand + 1] = 0;
    m_aProgram[nOperand + 2] = 0;
    m_nEmit += 3;
}

// The link is stored low byte first as a distance from the node itself, and 0 means no link. Back
// nodes store their distance as a positive number too, so it is subtracted for them and added for
// the others.
std::size_t CRegexMatcher::NextNode(std::size_t nNode) const
{
    if (nNode + 3 > m_aProgram.size())
        return NO_NODE;
    const auto nOffset = static_cast<std::int16_t>(
        static_cast<std::uint16_t>(m_aProgram[nNode + 1] | (m_aProgram[nNode + 2] << 8)));
    if (nOffset == 0)
        return NO_NODE;
    const long nNext = m_aProgram[nNode] == OP_BACK ? static_cast<long>(nNode) - nOffset
                                                    : static_cast<long>(nNode) + nOffset;
    if (nNext < 0 || static_cast<std::size_t>(nNext) + 3 > m_aProgram.size())
        return NO_NODE;
    return static_cast<std::size_t>(nNext);
}

// Follows the links from nNode to the last node of the chain and points that one at nTarget.
// Calling it repeatedly with the same first node therefore appends to the chain.
void CRegexMatcher::TailLink(std::size_t nNode, std::size_t nTarget)
{
    // The pass test has to come first: SINK + 3 wraps round to 0, which would get past the size
    // check.
    if (!m_bEmitting || nNode + 3 > m_aProgram.size())
        return;
    std::size_t nScan = nNode;
    for (std::size_t nNext = NextNode(nScan); nNext != NO_NODE; nNext = NextNode(nScan))
        nScan = nNext;
    const long nOffset = m_aProgram[nScan] == OP_BACK
                             ? static_cast<long>(nScan) - static_cast<long>(nTarget)
                             : static_cast<long>(nTarget) - static_cast<long>(nScan);
    const auto w = static_cast<std::uint16_t>(static_cast<std::int16_t>(nOffset));
    m_aProgram[nScan + 1] = static_cast<std::uint8_t>(w & 0xFF);
    m_aProgram[nScan + 2] = static_cast<std::uint8_t>(w >> 8);
}

void CRegexMatcher::OperandTailLink(std::size_t nNode, std::size_t nTarget)
{
    if (!m_bEmitting || nNode + 3 > m_aProgram.size() || m_aProgram[nNode] != OP_BRANCH)
        return;
    TailLink(nNode + 3, nTarget);
}

// Finding -----------------------------------------------------------------------------------------

int CRegexMatcher::Find(const char* pszSubject)
{
    m_bMatched = false;
    if (!pszSubject || !m_bCompiled || m_aProgram.empty())
        return -1;
    // A cheap refusal before any matching: each match contains this literal, so a subject without
    // it cannot match anywhere.
    if (m_nMustLength > 0 &&
        !std::strstr(pszSubject, reinterpret_cast<const char*>(&m_aProgram[m_nMust])))
        return -1;

    m_pSubject = pszSubject;
    // The step budget is set once per find, not per start position, so it bounds the work of all
    // tries together.
    m_nStepsLeft = MAX_STEPS;
    m_bOverBudget = false;

    const char* pFound = nullptr;
    // "^" can hold at the subject start alone, so one try settles an anchored pattern.
    if (m_bAnchored)
    {
        if (Try(pszSubject))
            pFound = pszSubject;
    }
    else if (m_chFirst != 0)
    {
        for (const char* p = std::strchr(pszSubject, m_chFirst); p && !m_bOverBudget;
             p = std::strchr(p + 1, m_chFirst))
            if (Try(p))
            {
                pFound = p;
                break;
            }
    }
    else
    {
        const char* p = pszSubject;
        // The terminating zero is tried as a start position too, so "$" finds offset 2 in "ab".
        do
        {
            if (Try(p))
            {
                pFound = p;
                break;
            }
        } while (!m_bOverBudget && *p++ != '\0');
    }
    if (!pFound)
        return -1;

    // The text keeps its capacity from find to find: repeated finds do not allocate.
    m_strMatched.assign(m_apGroupStart[0], m_apGroupEnd[0]);
    m_bMatched = true;
    return static_cast<int>(pFound - pszSubject);
}

int CRegexMatcher::FindNonEmpty(const char* pszSubject)
{
    // The flag is in force for this one find; left set, it would make later plain finds refuse
    // empty matches.
    m_bNonEmpty = true;
    const int n = Find(pszSubject);
    m_bNonEmpty = false;
    return n;
}

// Attempts a match beginning exactly at pszAt. Group entries are cleared first because MatchNodes
// fills only null ones; a group that takes no part in the match stays null.
bool CRegexMatcher::Try(const char* pszAt)
{
    for (int i = 0; i < GROUP_COUNT; ++i)
        m_apGroupStart[i] = m_apGroupEnd[i] = nullptr;
    m_pInput = pszAt;
    m_pTryStart = pszAt;
    if (!MatchNodes(0, 0))
        return false;
    m_apGroupStart[0] = pszAt;
    // A successful MatchNodes leaves m_pInput where End was reached, so it is the end of the
    // match.
    m_apGroupEnd[0] = m_pInput;
    return true;
}

// Runs the program from nNode and returns true once End accepts, which means the whole rest of the
// pattern has matched. Plain nodes advance in the loop; choices, repetitions and groups recurse
// for what follows them. On failure m_pInput may have moved, so a caller that tries another way
// must restore it first.
bool CRegexMatcher::MatchNodes(std::size_t nNode, int nDepth)
{
    if (nDepth > MAX_DEPTH)
    {
        // Going too deep ends the whole find, not just this path: the flag stops the alternative,
        // repetition and start-position loops above.
        m_bOverBudget = true;
        return false;
    }
    std::size_t nScan = nNode;
    // NO_NODE must be tested first, since NO_NODE + 3 wraps round to 2 and would look like a valid
    // position.
    while (nScan != NO_NODE && nScan + 3 <= m_aProgram.size())
    {
        if (--m_nStepsLeft < 0)
        {
            m_bOverBudget = true;
            return false;
        }
        const std::uint8_t op = m_aProgram[nScan];
        const std::uint8_t* pOperand = &m_aProgram[nScan + 3];
        std::size_t nNext = NextNode(nScan);
        const auto chIn = static_cast<std::uint8_t>(*m_pInput);

        switch (op)
        {
        case OP_END:
            // Refused, an empty match makes the matcher try its other ways from here on.
            return !(m_bNonEmpty && m_pInput == m_pTryStart);
        case OP_ATSTART:
            if (m_pInput != m_pSubject)
                return false;
            break;
        case OP_ATEND:
            if (chIn != 0)
                return false;
            break;
        case OP_ANYCHAR:
            if (chIn == 0)
                return false;
            ++m_pInput;
            break;
        case OP_INSET:
            if (chIn == 0 || !SetHas(pOperand, chIn))
                return false;
            ++m_pInput;
            break;
        case OP_NOTINSET:
            if (chIn == 0 || SetHas(pOperand, chIn))
                return false;
            ++m_pInput;
            break;
        case OP_LITERAL:
        {
            const std::size_t nLen = std::strlen(reinterpret_cast<const char*>(pOperand));
            if (std::strncmp(reinterpret_cast<const char*>(pOperand), m_pInput, nLen) != 0)
                return false;
            m_pInput += nLen;
            break;
        }
        case OP_EMPTY:
        case OP_BACK:
            break;
        case OP_BRANCH:
            // Also taken at the last alternative of a chain, whose link leads to a node that is
            // not a Branch. Continuing in the loop costs no recursion depth.
            if (nNext == NO_NODE || m_aProgram[nNext] != OP_BRANCH)
                nNext = nScan + 3; // a single choice: no need to come back
            else
            {
                do
                {
                    const char* pSave = m_pInput;
                    if (MatchNodes(nScan + 3, nDepth + 1))
                        return true;
                    m_pInput = pSave;
                    nScan = NextNode(nScan);
                } while (!m_bOverBudget && nScan != NO_NODE && m_aProgram[nScan] == OP_BRANCH);
                return false;
            }
            break;
        case OP_STAR:
        case OP_PLUS:
        {
            // When a literal follows, its first byte rules out most repeat counts without a
            // recursive call. For "a*ab" on "aaab" the count starts at 3, where the input is "b"
            // and is skipped; at 2 the input is "a" and "ab" matches.
            const std::uint8_t chHint =
                nNext != NO_NODE && m_aProgram[nNext] == OP_LITERAL ? m_aProgram[nNext + 3] : 0;
            const long nMin = op == OP_STAR ? 0 : 1;
            const char* pSave = m_pInput;
            for (long n = static_cast<long>(CountRepeat(nScan + 3)); n >= nMin && !m_bOverBudget;
                 --n)
            {
                m_pInput = pSave + n;
                if (chHint == 0 || static_cast<std::uint8_t>(*m_pInput) == chHint)
                    if (MatchNodes(nNext, nDepth + 1))
                        return true;
            }
            return false;
        }
        default:
            if (op > OP_OPEN && op < OP_OPEN + GROUP_COUNT)
            {
                const char* pSave = m_pInput;
                // The entry is written only after everything behind it has matched, so abandoned
                // attempts leave no trace. Deeper calls return first and the null test keeps their
                // value, so a repeated group reports its last round: "(a|b)*" on "ab" leaves group
                // 1 on "b". Close nodes work the same way.
                if (!MatchNodes(nNext, nDepth + 1))
                    return false;
                const char*& rStart = m_apGroupStart[op - OP_OPEN];
                if (!rStart)
                    rStart = pSave;
                return true;
            }
            if (op > OP_CLOSE && op < OP_CLOSE + GROUP_COUNT)
            {
                const char* pSave = m_pInput;
                if (!MatchNodes(nNext, nDepth + 1))
                    return false;
                const char*& rEnd = m_apGroupEnd[op - OP_CLOSE];
                if (!rEnd)
                    rEnd = pSave;
                return true;
            }
            return false; // not an opcode
        }
        nScan = nNext;
    }
    return false; // ran out of links without meeting End
}

// Counts how many bytes in a row from m_pInput the simple node at nNode accepts, without moving
// the input; the repetition loop then tries that count and shorter ones.
std::size_t CRegexMatcher::CountRepeat(std::size_t nNode) const
{
    if (nNode + 3 > m_aProgram.size())
        return 0;
    const std::uint8_t* pOperand = &m_aProgram[nNode + 3];
    const char* p = m_pInput;
    switch (m_aProgram[nNode])
    {
    case OP_ANYCHAR:
        return std::strlen(p);
    case OP_LITERAL:
        // Comparing one byte is enough, because a literal is flagged simple only when it is one
        // byte long.
        while (*p != '\0' && static_cast<std::uint8_t>(*p) == pOperand[0])
            ++p;
        break;
    case OP_INSET:
        while (*p != '\0' && SetHas(pOperand, static_cast<std::uint8_t>(*p)))
            ++p;
        break;
    case OP_NOTINSET:
        while (*p != '\0' && !SetHas(pOperand, static_cast<std::uint8_t>(*p)))
            ++p;
        break;
    default:
        break;
    }
    return static_cast<std::size_t>(p - m_pInput);
}

// Each end is tested separately, so "^ab" gains just the "$". Without the early return an empty
// text would become "^$", which matches an empty subject only.
void AnchorPattern(std::string& strPattern)
{
    if (strPattern.empty())
        return;
    if (strPattern.front() != '^')
        strPattern.insert(strPattern.begin(), '^');
    if (strPattern.back() != '$')
        strPattern += '$';
}
