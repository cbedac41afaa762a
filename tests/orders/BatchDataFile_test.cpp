#include "data/BatchDataFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace
{
std::string WriteFile(const std::string& strName, const std::string& strText)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / strName;
    std::ofstream(path, std::ios::binary) << strText;
    return path.string();
}
} // namespace

TEST(CBatchDataFile, CommentsOnlyReadNothingAndAnswerOne)
{
    CBatchDataFile table;
    EXPECT_EQ(table.ReadFile(WriteFile("qoremu_bdf_comments.txt", "// a\n//b\n")), 1);
    EXPECT_EQ(table.GetRecordCount(), 0);
    EXPECT_EQ(table.GetRecord("A", 0), nullptr);
    EXPECT_EQ(table.SumGroup("A"), 0);
    EXPECT_EQ(table.ReadFile(""), 0);
    EXPECT_EQ(table.ReadFile("/nonexistent/qoremu/none.txt"), 0);
}

// Read as text: a CR LF pair ends a line, but a CR alone at the end of the file is a character
// of the last line's last column, which therefore differs from the same column before it.
TEST(CBatchDataFile, OnlyACrLfPairEndsALine)
{
    CBatchDataFile table;
    ASSERT_EQ(table.ReadFile(WriteFile("qoremu_bdf_cr.txt", "C\tq\r\nC\tq\r\n")), 1);
    EXPECT_EQ(table.GetDistinctCount("C"), 1);
    ASSERT_EQ(table.ReadFile(WriteFile("qoremu_bdf_cr.txt", "D\tq\r\nD\tq\r")), 1);
    EXPECT_EQ(table.GetDistinctCount("D"), 2);
}

TEST(CBatchDataFile, GroupsCountDistinctSecondColumnsAndAnswerLookUps)
{
    CBatchDataFile table;
    const std::string strPath = WriteFile("qoremu_bdf_groups.txt",
                                          "A\tx\tT1\ts1\t\t\t3\r\n"
                                          "A\tx\tT2\ts2\t\t\t4\n"
                                          "B\tz\tT9\ts1\n" // missing columns: value 0
                                          "A\ty\tT3\ts1\t5\t6\t7\textra\n");
    ASSERT_EQ(table.ReadFile(strPath), 1);
    // The second A block is a group of its own: look-ups find the first one.
    EXPECT_EQ(table.GetGroupCount(), 3);
    EXPECT_EQ(table.GetDistinctCount("A"), 1);
    CBatchDataFile grown;
    grown.ReadFile(WriteFile("qoremu_bdf_grown.txt", "A\tx\nA\tx\n"));
    EXPECT_EQ(grown.GetDistinctCount("A"), 1);
    // A second reading's first line starts a group even under the same name; the look-ups keep
    // answering the first group.
    grown.ReadFile(WriteFile("qoremu_bdf_more.txt", "A\ty\nA\ty\n"));
    EXPECT_EQ(grown.GetGroupCount(), 2);
    ASSERT_NE(grown.GetRecord("A", 1), nullptr);
    EXPECT_EQ(grown.GetRecord("A", 2), nullptr);
    EXPECT_EQ(grown.GetDistinctCount("A"), 1);
    EXPECT_EQ(grown.SumGroup("A"), 0);
    // A reading whose first line has an empty name joins the group read last.
    grown.ReadFile(WriteFile("qoremu_bdf_noname.txt", "\tw\t\t\t\t\t5\n"));
    EXPECT_EQ(grown.GetGroupCount(), 2);
    EXPECT_EQ(grown.SumGroup("A"), 5);
    CBatchDataFile nameless;
    EXPECT_EQ(nameless.ReadFile(WriteFile("qoremu_bdf_noname.txt", "\tw\t\t\t\t\t5\n")), 1);
    EXPECT_EQ(nameless.SumGroup(""), 5);

    ASSERT_NE(table.GetRecord("A", 1), nullptr);
    EXPECT_EQ(table.GetRecord("A", 1)->m_strCol3, "T2");
    EXPECT_EQ(table.GetRecord("A", 2), nullptr); // index equal to the count
    EXPECT_EQ(table.GetRecord("A", -1), nullptr);
    EXPECT_EQ(table.GetRecord("B", 0)->m_nValue, 0);
    EXPECT_EQ(table.SumValue("A", "x", "s1"), 3);
    EXPECT_EQ(table.SumValue("A", "y", "s1"), 7);
    EXPECT_EQ(table.SumGroup("A"), 14);
    EXPECT_EQ(table.FindAndMark("A", "y", "s1", 42), "T3");
    EXPECT_EQ(table.GetMarkOf("T3"), 42);
    EXPECT_EQ(table.GetMarkOf("T1"), 0);
    EXPECT_EQ(table.FindAndMark("A", "q", "s1", 1), "");
    table.Clear();
    EXPECT_EQ(table.GetRecordCount(), 0);
}

// A group's distinct count is the number of different column-2 texts among its own lines: a
// name that comes back later starts a group that counts its lines for itself, and the first
// group, the one the look-ups answer, keeps the count of what it holds.
TEST(CBatchDataFile, EachGroupCountsTheDifferentSecondColumnsOfItsOwnLines)
{
    struct Case
    {
        const char* pszText;
        int nDistinct; // of the first group named A
        int nGroups;
    };
    for (const Case& c :
         {Case{"A\tx\nA\tx\n", 1, 1}, Case{"A\tx\nA\tx\nA\ty\n", 2, 1},
          Case{"A\tx\n // not a comment\nA\tx\n", 1, 3}, Case{"A\tx\nB\tz\nA\tx\n", 1, 3},
          Case{"A\tx\nB\tz\nA\ty\nA\tw\n", 1, 3}, Case{"A\tx\nA\ty\nB\tz\nA\tx\n", 2, 3}})
    {
        SCOPED_TRACE(c.pszText);
        CBatchDataFile table;
        ASSERT_EQ(table.ReadFile(WriteFile("qoremu_bdf_distinct.txt", c.pszText)), 1);
        EXPECT_EQ(table.GetDistinctCount("A"), c.nDistinct);
        EXPECT_EQ(table.GetGroupCount(), c.nGroups);
    }
    // A nameless first line of a second reading joins the group read last and counts there.
    CBatchDataFile joined;
    ASSERT_EQ(joined.ReadFile(WriteFile("qoremu_bdf_distinct.txt", "A\tx\n")), 1);
    ASSERT_EQ(joined.ReadFile(WriteFile("qoremu_bdf_joined.txt", "\ty\n\tx\n")), 1);
    EXPECT_EQ(joined.GetGroupCount(), 1);
    EXPECT_EQ(joined.GetDistinctCount("A"), 2);
}
