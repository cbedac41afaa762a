/*
 * Pins the text helpers, which work on UTF-8 strings by byte position: formatting, searching,
 * cutting, trimming, case, replacing, comparing, reading numbers and splitting. Several tests run
 * a table of inputs through one or two functions and name the failing row with SCOPED_TRACE.
 * Searches answer -1 when nothing is found, and positions out of range give a clamped or empty
 * result instead of an exception. The editing calls change their argument in place, so later lines
 * of a test work on what earlier ones left.
 */
#include "platform/Text.h"

#include <climits>
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>

TEST(QText, FormatGrowsPastTheSmallBufferAndIgnoresTheProcessLocale)
{
    EXPECT_EQ(qtext::Format("%s-%02d-%02d-%02d", "RACK", 1, 2, 3), "RACK-01-02-03");
    EXPECT_EQ(qtext::Format("%.3f", 1.5), "1.500");
    // With its two brackets the result is 1002 bytes long and must come back uncut.
    const std::string strLong(1000, 'x');
    EXPECT_EQ(qtext::Format("<%s>", strLong.c_str()), "<" + strLong + ">");
    EXPECT_EQ(qtext::Format("%s", ""), "");
    // A decimal-comma locale (when the machine has one) must not change written numbers.
    const char* pszOld = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because the next setlocale call may overwrite the text that the returned pointer
    // leads to.
    const std::string strOld = pszOld ? pszOld : "C";
    // Null means that the machine lacks this locale; the block is then skipped and the test still
    // passes. The setting is process-wide, so it is put back for the tests that follow.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr)
    {
        EXPECT_EQ(qtext::Format("%.2f", 2.25), "2.25");
        EXPECT_DOUBLE_EQ(qtext::Atof("2.25"), 2.25);
        std::setlocale(LC_NUMERIC, strOld.c_str());
    }
}

TEST(QText, FindGivesMinusOneWhenAbsentAndHonoursTheStart)
{
    // An empty search text is found at the start position itself, but not at the end of the text:
    // "abc" from 3 gives -1, where std::string::find would give 3.
    struct
    {
        const char* psz;
        const char* pszSub;
        int nStart;
        int nExpected;
    } const aCases[] = {
        {"abcabc", "bc", 0, 1}, {"abcabc", "bc", 2, 4},  {"abcabc", "bc", 5, -1},
        {"abcabc", "x", 0, -1}, {"abcabc", "bc", -3, 1}, // a negative start counts as 0
        {"abc", "c", 99, -1},                            // a start past the end finds nothing
        {"abc", "", 1, 1},      {"abc", "", 3, -1},      {"", "a", 0, -1},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::string(c.psz) + "/" + c.pszSub + "/" + std::to_string(c.nStart));
        EXPECT_EQ(qtext::Find(c.psz, c.pszSub, c.nStart), c.nExpected);
        // One-byte rows also go through the overload that takes a char, which must give the same
        // answers.
        if (std::string(c.pszSub).size() == 1)
        {
            EXPECT_EQ(qtext::Find(c.psz, c.pszSub[0], c.nStart), c.nExpected);
        }
    }
    EXPECT_EQ(qtext::ReverseFind("a\\b\\c", '\\'), 3);
    EXPECT_EQ(qtext::ReverseFind("abc", '\\'), -1);
    // The earliest byte of the set counts: '=' at 4 comes before ';' at 10.
    EXPECT_EQ(qtext::FindOneOf("name=value;x", "=;"), 4);
    EXPECT_EQ(qtext::FindOneOf("name", "=;"), -1);
}

TEST(QText, MidLeftRightClampToTheText)
{
    // A negative first position becomes 0 without shortening the count: -2 with count 2 gives
    // "ab", not an empty text. A negative count gives nothing.
    struct
    {
        int nFirst;
        int nCount;
        const char* pszMid;
    } const aMid[] = {
        {1, 2, "bc"}, {-2, 2, "ab"}, {3, 10, "de"}, {5, 1, ""}, {9, 1, ""}, {1, 0, ""}, {1, -4, ""},
    };
    for (const auto& c : aMid)
    {
        SCOPED_TRACE(c.nFirst);
        EXPECT_EQ(qtext::Mid("abcde", c.nFirst, c.nCount), c.pszMid);
    }
    EXPECT_EQ(qtext::Mid("abcde", 2), "cde");
    EXPECT_EQ(qtext::Mid("abcde", 7), "");
    EXPECT_EQ(qtext::Left("abcde", 2), "ab");
    EXPECT_EQ(qtext::Left("abcde", 9), "abcde");
    EXPECT_EQ(qtext::Left("abcde", -1), "");
    EXPECT_EQ(qtext::Right("abcde", 2), "de");
    EXPECT_EQ(qtext::Right("abcde", 9), "abcde");
    EXPECT_EQ(qtext::Right("abcde", -1), "");
}

TEST(QText, TrimRemovesWhiteSpaceOrTheGivenBytes)
{
    std::string s = " \t a b \r\n";
    EXPECT_EQ(qtext::TrimLeft(s), "a b \r\n");
    // Works on s as the call above left it, so the blanks are now gone at both ends.
    EXPECT_EQ(qtext::TrimRight(s), "a b");
    s = "   ";
    EXPECT_EQ(qtext::Trim(s), "");
    s = "\"quoted\"";
    EXPECT_EQ(qtext::Trim(s, "\""), "quoted");
    s = "xxabxx";
    EXPECT_EQ(qtext::TrimLeft(s, "x"), "abxx");
    EXPECT_EQ(qtext::Trimmed("  日本 "), "日本");
}

TEST(QText, CaseChangesTouchAsciiOnly)
{
    // Every byte of a non-ASCII character in UTF-8 lies above 0x7F, so a change limited to the
    // ASCII letters cannot damage one.
    std::string s = "Abc-ÄÖ-日本-xyz";
    EXPECT_EQ(qtext::ToUpper(s), "ABC-ÄÖ-日本-XYZ");
    EXPECT_EQ(qtext::MakeLower(s), "abc-ÄÖ-日本-xyz");
    EXPECT_EQ(qtext::CompareNoCase("ÄB", "Äb"), 0);
    EXPECT_NE(qtext::CompareNoCase("Ä", "ä"), 0); // not an ASCII letter
}

TEST(QText, ReplaceAndRemoveCountEveryOccurrence)
{
    // The search goes on behind the inserted text, so turning "ab" into "abab" ends after one
    // replacement. An empty search text changes nothing instead of matching everywhere.
    struct
    {
        const char* psz;
        const char* pszOld;
        const char* pszNew;
        int nCount;
        const char* pszResult;
    } const aCases[] = {
        {"a\\b\\c", "\\", "/", 2, "a/b/c"},
        {"aaaa", "aa", "a", 2, "aa"}, // no re-scan of replaced text
        {"abc", "x", "y", 0, "abc"},
        {"abc", "", "y", 0, "abc"},
        {"abcabc", "bc", "", 2, "aa"},
        {"ab", "ab", "abab", 1, "abab"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.psz);
        std::string s = c.psz;
        EXPECT_EQ(qtext::Replace(s, c.pszOld, c.pszNew), c.nCount);
        EXPECT_EQ(s, c.pszResult);
    }
    std::string s = "a,b,,c";
    EXPECT_EQ(qtext::Replace(s, ',', ';'), 3);
    EXPECT_EQ(s, "a;b;;c");
    EXPECT_EQ(qtext::Remove(s, ';'), 3);
    EXPECT_EQ(s, "abc");
    // Insert and Delete return the new length, not a count of changes: "abc" with two bytes added
    // gives 5. A position past the end appends, and a deletion stops at the end of the text.
    EXPECT_EQ(qtext::Insert(s, 1, "XY"), 5);
    EXPECT_EQ(s, "aXYbc");
    EXPECT_EQ(qtext::Insert(s, 99, "!"), 6);
    EXPECT_EQ(s, "aXYbc!");
    EXPECT_EQ(qtext::Delete(s, 1, 2), 4);
    EXPECT_EQ(s, "abc!");
    EXPECT_EQ(qtext::Delete(s, 3, 99), 3);
    EXPECT_EQ(s, "abc");
}

TEST(QText, ComparisonsUseUnsignedBytes)
{
    // The results are exactly -1, 0 or 1, which lets the swapped call below be checked by negating
    // the expected value. In the row of '[' (0x5B) and 'a' (0x61), folding to upper case would
    // make 'a' 0x41 and turn the answer round.
    struct
    {
        const char* a;
        const char* b;
        int nCmp;
        int nNoCase;
    } const aCases[] = {
        {"abc", "abc", 0, 0},        {"abc", "ABC", 1, 0}, {"ab", "abc", -1, -1},
        {"\xE6\x97\xA5", "z", 1, 1},                     // a lead byte above 0x7F sorts after ASCII
        {"a", "\x81", -1, -1},       {"[", "a", -1, -1}, // '[' lies between 'Z' and 'a': folding to
                                                         // lower case
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(qtext::Compare(c.a, c.b), c.nCmp);
        EXPECT_EQ(qtext::CompareNoCase(c.a, c.b), c.nNoCase);
        EXPECT_EQ(qtext::Compare(c.b, c.a), -c.nCmp);
    }
    EXPECT_TRUE(qtext::EqualsNoCase("Conveyer", "CONVEYER"));
    EXPECT_FALSE(qtext::EqualsNoCase("Conveyer", "Conveyers"));
}

TEST(QText, AtoiAndAtofReadLeniently)
{
    // Both functions skip leading blanks, take one sign and read as far as the number goes;
    // without a number they give 0. For "1.5e3m" Atoi stops at the point and gives 1, while Atof
    // reads the exponent, stops at 'm' and gives 1500. Integers out of range are held at INT_MIN
    // or INT_MAX.
    struct
    {
        const char* psz;
        int n;
        double d;
    } const aCases[] = {
        {"42", 42, 42.0},
        {"  -17xyz", -17, -17.0},
        {"+8", 8, 8.0},
        {"\t 3.75", 3, 3.75},
        {"abc", 0, 0.0},
        {"", 0, 0.0},
        {"-", 0, 0.0},
        {"- 5", 0, 0.0},
        {".5", 0, 0.5},
        {"-.25e1", 0, -2.5},
        {"1.5e3m", 1, 1500.0},
        {"2e", 2, 2.0}, // an exponent without digits is not read
        {"1e+2", 1, 100.0},
        {"0x1A", 0, 0.0}, // no hex
        {"inf", 0, 0.0},
        {"1,5", 1, 1.0},
        {"99999999999", INT_MAX, 99999999999.0},
        {"-99999999999", INT_MIN, -99999999999.0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.psz);
        EXPECT_EQ(qtext::Atoi(c.psz), c.n);
        EXPECT_DOUBLE_EQ(qtext::Atof(c.psz), c.d);
    }
    EXPECT_EQ(qtext::Atoll("-9223372036854775808"), LLONG_MIN);
    EXPECT_EQ(qtext::Atoll("99999999999999999999"), LLONG_MAX);
    // Atof does not hold at a limit as the integer functions do: too large a number becomes
    // infinity, too small a one zero.
    EXPECT_TRUE(std::isinf(qtext::Atof("1e999")));
    EXPECT_EQ(qtext::Atof("1e-999"), 0.0);
}

TEST(QText, TokenizeSkipsDelimiterRunsAndSplitKeepsEmptyFields)
{
    const std::string str = ",,a, b,,c,";
    // Carries the place from call to call. Tokenize makes it negative once no token is left, which
    // ends the loop before an empty result is stored.
    int nPos = 0;
    std::vector<std::string> aSeen;
    for (std::string t = qtext::Tokenize(str, ",", nPos); nPos >= 0;
         t = qtext::Tokenize(str, ",", nPos))
        aSeen.push_back(t);
    EXPECT_EQ(aSeen, (std::vector<std::string>{"a", " b", "c"}));
    EXPECT_EQ(qtext::Tokens("  x  y z ", " "), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_TRUE(qtext::Tokens(",,,", ",").empty());
    EXPECT_EQ(qtext::Tokens("last", ","), (std::vector<std::string>{"last"}));

    // The number of fields is one more than the number of separators, so an empty text still gives
    // one empty field.
    EXPECT_EQ(qtext::Split("a,,b", ','), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(qtext::Split("", ','), (std::vector<std::string>{""}));
    EXPECT_EQ(qtext::Split("a,", ','), (std::vector<std::string>{"a", ""}));
}
