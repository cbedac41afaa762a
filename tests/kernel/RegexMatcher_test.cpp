#include "kernel/RegexMatcher.h"

#include <gtest/gtest.h>

namespace
{
// The offset of the match and the matched text, or -1 and "".
std::pair<int, std::string> FindIn(const char* pszPattern, const char* pszSubject)
{
    CRegexMatcher re;
    EXPECT_EQ(re.Compile(pszPattern), &re) << pszPattern;
    const int n = re.Find(pszSubject);
    return {n, re.GetMatchedText() ? re.GetMatchedText() : ""};
}

std::string Group(const CRegexMatcher& re, int n)
{
    return re.m_apGroupStart[n] && re.m_apGroupEnd[n]
               ? std::string(re.m_apGroupStart[n], re.m_apGroupEnd[n])
               : std::string("<unset>");
}
} // namespace

TEST(CRegexMatcher, FindsTheLeftmostMatch)
{
    struct
    {
        const char* pszPattern;
        const char* pszSubject;
        int nOffset;
        const char* pszMatched;
    } const aCases[] = {
        {"^AB.*$", "ABC", 0, "ABC"},
        {"^AB.*$", "XABC", -1, ""},
        {"B", "ABC", 1, "B"},
        {"a|b|c", "cab", 0, "c"}, // leftmost wins over alternative order
        {"ab|a", "xab", 1, "ab"}, // alternatives tried in order
        {"a|ab", "xab", 1, "a"},
        {"x*", "abc", 0, ""},    // an empty match at the start
        {"abc*", "ab", 0, "ab"}, // the operator binds to "c" only
        {"abc*", "xabccc", 1, "abccc"},
        {"\\.", "a.b", 1, "."},
        {"\\.", "ab", -1, ""},
        {".", "ab", 0, "a"},
        {"[]a]+", "x]a]y", 1, "]a]"},
        {"[a-]+", "b-a-", 1, "-a-"},
        {"[^-]", "--x", 2, "x"},
        {"[^-]", "--", -1, ""},
        {"[a-c]+", "xxbcaz", 2, "bca"},
        {"a.*b", "aXbYb", 0, "aXbYb"}, // greedy, backs off to the last b
        {"a.*bc", "abcbd", 0, "abc"},  // backs off past the later b
        {"a+b", "caaab", 1, "aaab"},
        {"colou?r", "my color", 3, "color"},
        {"(ab)*c", "ababc", 0, "ababc"},
        {"$", "abc", 3, ""},
        {"CONVEYER_0*1$", "CONVEYER_0001", 0, "CONVEYER_0001"},
        {"棚.", "A棚B", 1,
         "\xE6\xA3\x9A"
         "B"},
        {"(a|b)*abb", "ababb", 0, "ababb"},
        // "^" and "$" are the subject's ends wherever they stand; "\\" makes them bytes.
        {"a^b", "a^b", -1, ""},
        {"a$b", "a$b", -1, ""},
        {"x|^a", "ba", -1, ""},
        {"x|^a", "ab", 0, "a"},
        {"\\^a\\$", "x^a$", 1, "^a$"},
        // A literal every match must contain, and the first byte every match begins with.
        {"a*bcd", "aabcbcd", 4, "bcd"},
        {"a*bcd", "xaabcd", 1, "aabcd"},
        {"a*bcd", "aabcbc", -1, ""},
        {"ab+c", "abbabbbc", 3, "abbbc"},
        {"a+", "bbb", -1, ""},
        {"ba*", "xb", 1, "b"},
        // Set ranges compare bytes as signed values: from 0xE0 up to "a" holds "A" and 0xF0.
        {"[\xE0-a]+",
         "\xD0"
         "A\xF0"
         "a",
         1,
         "A\xF0"
         "a"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::string(c.pszPattern) + " in " + c.pszSubject);
        const auto [n, str] = FindIn(c.pszPattern, c.pszSubject);
        EXPECT_EQ(n, c.nOffset);
        EXPECT_EQ(str, c.pszMatched);
    }
}

TEST(CRegexMatcher, GroupsReportTheirLastRepetition)
{
    CRegexMatcher re;
    ASSERT_TRUE(re.Compile("(ab)+"));
    const char* pszSubject = "ababx";
    ASSERT_EQ(re.Find(pszSubject), 0);
    EXPECT_STREQ(re.GetMatchedText(), "abab");
    EXPECT_EQ(re.m_apGroupStart[1] - pszSubject, 2);
    EXPECT_EQ(re.m_apGroupEnd[1] - pszSubject, 4);

    ASSERT_TRUE(re.Compile("^([A-Z]+)_([0-9]+)(x)?$"));
    ASSERT_EQ(re.Find("BOX_100001"), 0);
    EXPECT_EQ(Group(re, 0), "BOX_100001");
    EXPECT_EQ(Group(re, 1), "BOX");
    EXPECT_EQ(Group(re, 2), "100001");
    EXPECT_EQ(Group(re, 3), "<unset>");

    // A group on an alternative that failed stays unset; one on the path taken is set.
    ASSERT_TRUE(re.Compile("(a)x|(b)"));
    ASSERT_EQ(re.Find("ab"), 1);
    EXPECT_EQ(Group(re, 1), "<unset>");
    EXPECT_EQ(Group(re, 2), "b");
}

TEST(CRegexMatcher, RefusesBadPatterns)
{
    for (const char* psz : {"a**", "*a", "(a", "a)", "[abc", "a\\", "(a*)*", "[z-a]", "^*", "a+?",
                            "|*", "()*", "(a|)+", "((((((((((a))))))))))", "[a-\xE0]"})
    {
        CRegexMatcher re;
        EXPECT_EQ(re.Compile(psz), nullptr) << psz;
        EXPECT_EQ(re.Find("a"), -1) << psz; // a new matcher without a program finds nothing
    }
    CRegexMatcher re;
    EXPECT_EQ(re.Compile(nullptr), nullptr);
    EXPECT_EQ(re.Compile("(((((((((a)))))))))"), &re); // nine groups are allowed
    EXPECT_EQ(re.Find("xa"), 1);
    EXPECT_EQ(re.Find(nullptr), -1);

    // A failed compile keeps the previous program.
    ASSERT_TRUE(re.Compile("b+"));
    EXPECT_EQ(re.Compile("(b"), nullptr);
    EXPECT_EQ(re.Find("abbc"), 1);
    EXPECT_STREQ(re.GetMatchedText(), "bb");
}

TEST(CRegexMatcher, BoundsPatternsAndWorkFromModels)
{
    // A program beyond 16-bit links is refused, one just within them works.
    CRegexMatcher re;
    EXPECT_EQ(re.Compile(std::string(40000, 'a').c_str()), nullptr);
    const std::string strLong(32700, 'a');
    ASSERT_EQ(re.Compile(("x|" + strLong).c_str()), &re);
    EXPECT_EQ(re.Find(("b" + strLong).c_str()), 1);
    std::string strMany;
    for (int i = 0; i < 8000; ++i)
        strMany += "[ab]?";
    EXPECT_EQ(re.Compile(strMany.c_str()), nullptr);

    // Exponential backtracking fails the find instead of hanging: the match at the "b" near
    // the end is never reached, since the first position already exhausts the work bound.
    ASSERT_TRUE(re.Compile("(a|aa)*b"));
    EXPECT_EQ(re.Find((std::string(60, 'a') + "cb").c_str()), -1);
    EXPECT_EQ(re.Find("aaacb"), 4);

    // Deep repetition of a group fails instead of overflowing the stack.
    ASSERT_TRUE(re.Compile("^(ab)*$"));
    std::string strDeep;
    for (int i = 0; i < 100000; ++i)
        strDeep += "ab";
    EXPECT_EQ(re.Find(strDeep.c_str()), -1);
    EXPECT_EQ(re.Find("ababab"), 0);
}

TEST(CRegexMatcher, AnchorPatternMakesPatternsWhole)
{
    struct
    {
        const char* pszIn;
        const char* pszOut;
    } const aCases[] = {
        {"AB", "^AB$"}, {"^AB", "^AB$"}, {"AB$", "^AB$"}, {"^AB$", "^AB$"}, {"", ""}, {"$", "^$"},
    };
    for (const auto& c : aCases)
    {
        std::string str = c.pszIn;
        AnchorPattern(str);
        EXPECT_EQ(str, c.pszOut) << c.pszIn;
    }
}
