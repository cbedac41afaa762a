/*
 * Pins down how text is taken apart and put together: records of the form "*A:B:", location names,
 * file titles, flag strings, sorted lists and comma lines. Most tests give a function a literal
 * and compare its return value and its output arguments. Outputs are often preset to a marker such
 * as -9 or "keep", which tells a value that was written from one that was left alone. Where a
 * parser reports bad input as a message, a recorder created just before the call counts what it
 * raised.
 */
#include "kernel/TextFunctions.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

TEST(TextFunctions, RecordTextReadsRecordsAndFields)
{
    std::vector<std::string> a;
    // Records and fields are counted from 1: record 2 begins after the second "*", and its two
    // fields end at their colons, giving C and D.
    EXPECT_TRUE(StringArrayFromText("*A:B:*C:D:", 2, a, 2));
    EXPECT_EQ(a, (std::vector<std::string>{"C", "D"}));
    EXPECT_FALSE(StringArrayFromText("*A:B:*C:D:", 3, a, 2));
    EXPECT_EQ(a, (std::vector<std::string>{"C", "D"})); // a missing record touches nothing

    // A short record takes its further fields across the next "*".
    EXPECT_TRUE(StringArrayFromText("*A:B:*C:D:", 1, a, 3));
    EXPECT_EQ(a, (std::vector<std::string>{"A", "B", "*C"}));

    // A field without ":" fails after storing what was read.
    a.clear();
    EXPECT_FALSE(StringArrayFromText("*A:B", 1, a, 2));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0], "A");

    EXPECT_FALSE(StringArrayFromText("NULL", 1, a, 1));
    // Record numbers below 1 start after the first character.
    EXPECT_TRUE(StringArrayFromText("*X:", 0, a, 1));
    EXPECT_EQ(a[0], "X");
}

TEST(TextFunctions, RecordTextWritesPaddedRecordsAndCollectsDistinctFields)
{
    std::string str = "*P:";
    // The width 4 is a field count: A and B are followed by two empty fields, so the record ends
    // in three colons. The text is appended after the "*P:" already there.
    StringArrayToText(str, {{"A", "B"}}, 4);
    EXPECT_EQ(str, "*P:*A:B:::");

    std::string strRecords;
    StringArrayToText(strRecords, {{"x", "1"}, {"y", "1"}, {"z", "2"}}, 15);
    std::string strResult;
    // Field 2 of the three records is 1, 1 and 2. The repeated 1 is dropped, so the answer is 2,
    // the number of distinct values written.
    EXPECT_EQ(StringListFromText(strRecords, 2, strResult), 2);
    EXPECT_EQ(strResult, "*1:*2:");

    // Values keep the order they were first met in and compare exactly; the result is appended to.
    strRecords.clear();
    StringArrayToText(strRecords, {{"p", "b"}, {"q", "a"}, {"r", "b"}, {"s", "A"}}, 15);
    strResult = "*x:";
    EXPECT_EQ(StringListFromText(strRecords, 2, strResult), 3);
    EXPECT_EQ(strResult, "*x:*b:*a:*A:");

    strResult = "keep";
    EXPECT_EQ(StringListFromText("NULL", 1, strResult), 0);
    EXPECT_EQ(strResult, "keep");
    // Field numbers start at 1, so field 0 collects nothing even from records that are well
    // formed.
    EXPECT_EQ(StringListFromText(strRecords, 0, strResult), 0);
}

TEST(TextFunctions, LocationNumbersReadTheLastThreeNumbers)
{
    // The name is read from its end: the last "-" precedes the level, the one before it the bay,
    // and the bank comes ahead of that, after a further "-" if there is one. A part without
    // leading digits reads as 0. That alone raises no message, as "RACK-A1-02-03" shows, whereas
    // an empty part or too few dashes does.
    struct
    {
        const char* pszName;
        int nBank, nBay, nLevel;
        bool bMessage;
    } const aCases[] = {
        {"STOCK01-01-02-03", 1, 2, 3, false},
        {"R-7-8-9", 7, 8, 9, false},
        {"RACK-A1-02-03", 0, 2, 3, false}, // no leading digits
        {"01-02-03", 1, 2, 3, false},
        {"ABC", 0, 0, 0, true},
        {"12", 12, 0, 0, true},
        {"-02-03", 0, 2, 3, true}, // second-last "-" is the first character
        {"R-1--3", 1, 0, 3, true},
        {"R-1-2-", 1, 2, 0, true},
        {"01-02", 0, 1, 2, true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        // A fresh recorder for each case keeps the count at 0 or 1; one shared by the loop would
        // add up the messages of earlier cases.
        CScopedMessageRecorder recorder;
        // No case expects -9, so these presets prove that all three numbers are written even when
        // a message is raised: "12" gives 12, 0, 0.
        int nBank = -9, nBay = -9, nLevel = -9;
        ParseLocationNumbers(c.pszName, nBank, nBay, nLevel);
        EXPECT_EQ(nBank, c.nBank);
        EXPECT_EQ(nBay, c.nBay);
        EXPECT_EQ(nLevel, c.nLevel);
        ASSERT_EQ(recorder.GetCount(), c.bMessage ? 1u : 0u);
        if (c.bMessage)
        {
            EXPECT_EQ(recorder.GetMessages()[0].m_strText,
                      std::string("正在试图改变00-00-00格式以外的位置 (") + c.pszName + ")。");
        }
    }

    CScopedMessageRecorder recorder;
    int nBank = -9, nBay = -9, nLevel = -9;
    // An empty name is the exception: it returns without a message and leaves the outputs as they
    // were.
    ParseLocationNumbers("", nBank, nBay, nLevel);
    EXPECT_EQ(nBank, -9);
    EXPECT_EQ(recorder.GetCount(), 0u);
}

TEST(TextFunctions, LocationCodesReadFixedAndDashedForms)
{
    // Two forms are read. Without dashes, "ST010203" is a two-character prefix and three pairs of
    // digits; with dashes, the last three parts are the numbers and the part before them is the
    // prefix, so "AREA-ST-01-02-03" gives ST. A prefix of "*" comes back empty. A dashless code
    // that is too short fails silently, while a broken dashed one raises a message.
    struct
    {
        const char* pszCode;
        bool bRead;
        const char* pszPrefix;
        int n1, n2, n3;
        bool bMessage;
    } const aCases[] = {
        {"ST010203", true, "ST", 1, 2, 3, false},
        {"*-01-02-03", true, "", 1, 2, 3, false},
        {"AREA-ST-01-02-03", true, "ST", 1, 2, 3, false},
        {"ST-1-2-3", true, "ST", 1, 2, 3, false},
        {"ST0102", false, "", 0, 0, 0, false},
        {"", false, "", 0, 0, 0, false},
        {"01-02", false, "", 0, 0, 0, true},
        {"-01-02-03", false, "", 0, 0, 0, true},
        {"ST-01--03", false, "", 0, 0, 0, true},
        {"ST-01-02-", false, "", 0, 0, 0, true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCode);
        CScopedMessageRecorder recorder;
        std::string strPrefix = "old";
        int n1 = -9, n2 = -9, n3 = -9;
        ParseLocationCode(c.pszCode, strPrefix, n1, n2, n3);
        if (c.bRead)
        {
            EXPECT_EQ(strPrefix, c.pszPrefix);
            EXPECT_EQ(n1, c.n1);
            EXPECT_EQ(n2, c.n2);
            EXPECT_EQ(n3, c.n3);
        }
        else
        {
            // A refused code must not leave a half-written result: the caller's old prefix and
            // first number are still in place.
            EXPECT_EQ(strPrefix, "old");
            EXPECT_EQ(n1, -9);
        }
        EXPECT_EQ(recorder.GetCount(), c.bMessage ? 1u : 0u);
    }
}

TEST(TextFunctions, EFileTitlesSplitAfterTheE)
{
    std::string g = "g", a = "a", b = "b", c = "c";
    // The last six digits form three pairs and the one to three digits before them form the group:
    // 1020304 splits into 1, 02, 03 and 04. Folder and extension are ignored.
    EXPECT_EQ(SplitEFileTitle("C:\\data\\E1020304.txt", g, a, b, c), 1);
    EXPECT_EQ(g + "|" + a + "|" + b + "|" + c, "1|02|03|04");
    EXPECT_EQ(SplitEFileTitle("E123020304", g, a, b, c), 1); // a bare title works
    EXPECT_EQ(g + "|" + a + "|" + b + "|" + c, "123|02|03|04");
    EXPECT_EQ(SplitEFileTitle("/tmp/E12020304.dat", g, a, b, c), 1);
    EXPECT_EQ(g, "12");

    // The refused titles have, in turn, no leading E, five digits and ten digits. None of them may
    // change the outputs.
    g = "keep";
    EXPECT_EQ(SplitEFileTitle("C:\\X1020304.txt", g, a, b, c), 0);
    EXPECT_EQ(SplitEFileTitle("C:\\E10203.txt", g, a, b, c), 0);
    EXPECT_EQ(SplitEFileTitle("C:\\E1234020304.txt", g, a, b, c), 0);
    EXPECT_EQ(g, "keep");

    // The tail keeps the extension and starts right after the E, whether the group has one, two or
    // three digits. A name that does not fit comes back whole.
    EXPECT_EQ(EFileNameTail("C:\\data\\E1020304.txt"), "1020304.txt");
    EXPECT_EQ(EFileNameTail("C:\\data\\E12020304.txt"), "12020304.txt");
    EXPECT_EQ(EFileNameTail("C:\\data\\E123020304.txt"), "123020304.txt");
    EXPECT_EQ(EFileNameTail("a.txt"), "a.txt");
}

TEST(TextFunctions, WordsAndFlags)
{
    // Surrounding blanks and letter case do not matter, and an unknown word gives 0.
    EXPECT_EQ(GetPackUnitCode("  Inner "), 1);
    EXPECT_EQ(GetPackUnitCode("OUTER"), 2);
    EXPECT_EQ(GetPackUnitCode("bara"), 0);
    EXPECT_EQ(GetPackUnitCode("case"), 0);
    EXPECT_EQ(GetPackUnitText(1), "inner");
    // The way back is not symmetric: 7 is no code that the words above produce, yet it still
    // yields "outer".
    EXPECT_EQ(GetPackUnitText(7), "outer");
    EXPECT_EQ(NormalizeWord("\t AbC棚 \r\n"), "abc棚");

    EXPECT_FALSE(HasDoubleByteChar("ABC"));
    // The explicit length states how many bytes count. 0x82 opens a two-byte character, but with
    // no byte after it there is no pair to report.
    EXPECT_FALSE(HasDoubleByteChar(std::string("AB\x82", 3))); // a lead byte at the end
    EXPECT_TRUE(HasDoubleByteChar(std::string("A\x82\xA0", 3)));
    EXPECT_TRUE(HasDoubleByteChar(std::string("\xE0\x40", 2)));
    // Neither 0x80 nor 0xA0 opens a pair in the Japanese code page, so high bytes alone do not
    // make a text double-byte.
    EXPECT_FALSE(HasDoubleByteChar(std::string("\x80\x40\xA0\xA0", 4)));
    EXPECT_TRUE(HasDoubleByteChar("棚"));
    // The test is on the bytes the code page writes: half-width katakana are one byte there,
    // Greek letters and full-width forms two; a character it cannot hold counts as wide.
    EXPECT_FALSE(HasDoubleByteChar("ｶｰﾄ01"));
    EXPECT_TRUE(HasDoubleByteChar("Aα"));
    EXPECT_TRUE(HasDoubleByteChar("ＡＢ"));
    EXPECT_TRUE(HasDoubleByteChar("这"));
    EXPECT_FALSE(HasDoubleByteChar(""));

    int n = -1;
    // The leftmost character is the highest bit: "101" is 4 + 1 = 5.
    EXPECT_TRUE(FlagTextToBits("101", n));
    EXPECT_EQ(n, 5);
    EXPECT_FALSE(FlagTextToBits("102", n));
    EXPECT_TRUE(FlagTextToBits("", n));
    EXPECT_EQ(n, 0);
    // An int has room for 32 flags, so 33 characters are refused even though all of them are
    // zeros.
    EXPECT_FALSE(FlagTextToBits(std::string(33, '0'), n));
    EXPECT_EQ(n, 0);
    // With exactly 32 characters the first one lands in the sign bit. The int is then negative,
    // hence the unsigned comparison below.
    EXPECT_TRUE(FlagTextToBits("1" + std::string(31, '0'), n));
    EXPECT_EQ(static_cast<unsigned>(n), 0x80000000u);
    // The text is 32 characters wide whatever the value, so 5 gets 29 leading zeros.
    EXPECT_EQ(BitsToFlagText(5), std::string(29, '0') + "101");
    EXPECT_EQ(BitsToFlagText(-1), std::string(32, '1'));
    EXPECT_TRUE(FlagTextToBits(BitsToFlagText(0x12345678), n));
    EXPECT_EQ(n, 0x12345678);
}

TEST(TextFunctions, ListsSortAndRotate)
{
    // The second entry is UTF-8 starting with 0xE6. Compared as signed char it would be negative
    // and sort before "B" (0x42); as an unsigned byte it comes last.
    std::vector<std::string> a = {"b", "\xE6\xA3\x9A", "a", "B"};
    SortStringList(a, 0);
    EXPECT_EQ(a, (std::vector<std::string>{"B", "a", "b", "\xE6\xA3\x9A"})); // bytes unsigned
    SortStringList(a, 1);
    EXPECT_EQ(a, (std::vector<std::string>{"\xE6\xA3\x9A", "b", "a", "B"}));

    // The list is split at the key K into a, b before it and c, d after it, and the part after
    // moves ahead of the part before. Mode 0 puts K first, mode 1 puts it last, mode 2 is mode 0
    // with the front part reversed, and mode 3 sets K between the two parts, again with the front
    // reversed.
    struct
    {
        int nMode;
        std::vector<std::string> aResult;
    } const aCases[] = {
        {0, {"K", "c", "d", "a", "b"}},
        {1, {"c", "d", "a", "b", "K"}},
        {2, {"K", "c", "d", "b", "a"}},
        {3, {"c", "d", "K", "b", "a"}},
    };
    for (const auto& c : aCases)
    {
        std::vector<std::string> aList = {"a", "b", "K", "c", "d"};
        RotateStringList(aList, "K", c.nMode);
        EXPECT_EQ(aList, c.aResult) << c.nMode;
    }
    std::vector<std::string> aList = {"a", "b"};
    // The key is matched exactly and "k" is not in the list, so even a mode that reorders leaves
    // everything in place.
    RotateStringList(aList, "k", 3);
    EXPECT_EQ(aList, (std::vector<std::string>{"a", "b"}));
    AppendToStringList(aList, "c");
    EXPECT_EQ(aList.back(), "c");
}

TEST(TextFunctions, CommaFieldsHonourRequiredAndOptionalColumns)
{
    std::array<std::string, 8> a;
    // In the wanted list 1 is a required column, 2 an optional one and 0 an absent one. Three
    // required columns against two texts fail; making the third optional lets the same line pass.
    EXPECT_FALSE(SplitCsvFields("a, b", {1, 1, 1, 0, 0, 0, 0, 0}, a));
    a = {};
    EXPECT_TRUE(SplitCsvFields("a, b", {1, 1, 2, 0, 0, 0, 0, 0}, a));
    EXPECT_EQ(a[0], "a");
    EXPECT_EQ(a[1], "b");
    EXPECT_EQ(a[2], "");

    // A column whose wanted entry is 0 is not in the line: the next wanted one takes its text.
    a = {};
    // The text "extra" is left over once the wanted columns are filled, and it does not make the
    // line fail.
    EXPECT_TRUE(SplitCsvFields(" x , 08:00:00 ,extra", {0, 1, 1, 0, 0, 0, 0, 0}, a));
    EXPECT_EQ(a[0], "");
    EXPECT_EQ(a[1], "x");
    EXPECT_EQ(a[2], "08:00:00");

    // The second argument selects the expected size: 0 accepts this line of four fields, 1 wants
    // the longer one of seven.
    EXPECT_TRUE(CheckCsvFieldCount("b,1,2,3", 0));
    EXPECT_FALSE(CheckCsvFieldCount("b,1,2", 0));
    EXPECT_FALSE(CheckCsvFieldCount("b,1,2,3", 1));
    EXPECT_TRUE(CheckCsvFieldCount("b,1,2,3,0.1,0.2,0.3", 1));

    std::vector<std::string> aPieces = {"old"};
    // Each comma separates two pieces, so three commas give four, the last one empty. The previous
    // content of the list is replaced, not extended.
    EXPECT_TRUE(SplitCommaList("a,,b,", aPieces));
    EXPECT_EQ(aPieces, (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_TRUE(SplitCommaList("", aPieces));
    EXPECT_EQ(aPieces, (std::vector<std::string>{""}));
    EXPECT_TRUE(SplitCommaList(" a , b ", aPieces));
    EXPECT_EQ(aPieces, (std::vector<std::string>{"a", "b"}));
}
