#include "control/BatchFileReader.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Text.h"
#include "tests/support/TestDocServices.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using Fields = std::vector<std::string>;

std::string WriteDataFile(const std::string& strName, const std::string& strText)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / strName;
    std::ofstream(path, std::ios::binary) << strText;
    return path.string();
}

std::vector<Fields> Rows(const CBatchFileReader& reader)
{
    std::vector<Fields> rows;
    for (const CStringArray* p : reader.m_listRows)
        rows.push_back(p->m_aTexts);
    return rows;
}

class CAreaElement : public CGLElement
{
public:
    CAreaElement(const std::string& strName, const std::string& strArea) : m_strArea(strArea)
    {
        m_strName = strName;
    }
    std::string GetWorkArea() override { return m_strArea; }
    std::string m_strArea;
};
} // namespace

TEST(CBatchFileReader, SplitsLinesIntoFields)
{
    struct
    {
        const char* pszLine;
        Fields fields;
    } const aCases[] = {
        {"a,,b", {"a", "", "b"}},
        {"a, b ,c", {"a", "b", "c"}},
        {"a,b,", {"a", "b"}},
        {"a,b,,", {"a", "b", ""}},
        {",a", {"", "a"}},
        {"   ", {""}},
        {"\"x\",y", {"x", "y"}},
        {"\"x,y\"", {"\"x", "y\""}},
        {"\"", {""}},
        {"\xEF\xBB\xBFkey,b", {"key", "b"}}, // a byte-order mark in front of the file
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszLine);
        CBatchFileReader reader;
        ASSERT_EQ(reader.ReadFile(WriteDataFile("qoremu_reader_split.csv", c.pszLine), 0), 1);
        EXPECT_EQ(Rows(reader), std::vector<Fields>{c.fields});
    }
}

TEST(CBatchFileReader, GroupsByKeyAndRefusesUnevenRows)
{
    CScopedMessageRecorder messages;
    CBatchFileReader reader;
    ASSERT_EQ(reader.ReadFile(
                  WriteDataFile("qoremu_reader_keys.csv", "1,B\r\n\n2,A\n3,\"B\"\n4,b\n5"), 1),
              0); // the last row has one field
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_EQ(messages.GetMessages()[0].m_strText, "记录所对应的数据有散货。\n停止执行\n");
    EXPECT_TRUE(reader.m_listRows.empty());
    ASSERT_EQ(
        reader.ReadFile(WriteDataFile("qoremu_reader_keys.csv", "1,B\r\n\n2,A\n3,\"B\"\n4,b"), 1),
        1);
    EXPECT_EQ(reader.m_listKeys, (Fields{"B", "A", "b"}));
    ASSERT_EQ(reader.m_mapGroups["B"].size(), 2u);
    EXPECT_EQ(reader.m_mapGroups["B"][1]->m_aTexts[0], "3");
    reader.Clear();
    ASSERT_EQ(reader.ReadFile(WriteDataFile("qoremu_reader_keys.csv", "x,y\nz,w"), 5), 1);
    EXPECT_EQ(reader.m_listRows.size(), 2u); // too short for the key: kept, not grouped
    EXPECT_TRUE(reader.m_listKeys.empty());
    // Only a CR LF pair is a newline: a last line of a lone CR is no blank line but a row of one
    // empty field, which a file of two-field rows refuses.
    ASSERT_EQ(reader.ReadFile(WriteDataFile("qoremu_reader_keys.csv", "x,y\r\nz,w\r\n\r"), 0), 0);
    EXPECT_EQ(messages.GetCount(), 2u);
    EXPECT_TRUE(reader.m_listRows.empty());
    ASSERT_EQ(reader.ReadFile(WriteDataFile("qoremu_reader_keys.csv", "x,y\r\nz,w\r"), 0), 1);
    EXPECT_EQ(Rows(reader), (std::vector<Fields>{{"x", "y"}, {"z", "w"}}));
    reader.Clear();
    EXPECT_EQ(reader.ReadFile("/nonexistent/qoremu.csv", 0), 0);
    EXPECT_EQ(messages.GetCount(), 3u);
    EXPECT_EQ(messages.GetMessages()[2].m_strText, "不能打开批处理文件\n停止执行\n");
}

// A trailing comma ends a row one field short, and a line of blanks is a row of one empty field:
// each is accepted among rows as wide and refused among wider ones.
TEST(CBatchFileReader, ShortRowsFitOnlyAmongRowsAsShort)
{
    struct
    {
        const char* pszText;
        int nResult;
    } const aCases[] = {
        {"x,y\na,b,\n", 1}, {"x,y,z\na,b,\n", 0}, {"x\n   \ny\n", 1},
        {"x,y\n   \n", 0},  {"x,,z\na,b,c\n", 1},
    };
    CScopedMessageRecorder messages;
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszText);
        const std::size_t nBefore = messages.GetCount();
        CBatchFileReader reader;
        EXPECT_EQ(reader.ReadFile(WriteDataFile("qoremu_reader_short.csv", c.pszText), 0),
                  c.nResult);
        if (c.nResult == 0)
        {
            ASSERT_EQ(messages.GetCount(), nBefore + 1);
            EXPECT_EQ(messages.GetMessages().back().m_strText,
                      "记录所对应的数据有散货。\n停止执行\n");
            EXPECT_TRUE(reader.m_listRows.empty());
        }
        else
        {
            EXPECT_EQ(messages.GetCount(), nBefore);
        }
    }
}

// The pieces of a long line count as lines of their own in a filtered read's messages.
TEST(CBatchFileReader, ThePiecesOfALongLineCountAsLines)
{
    CScopedMessageRecorder messages;
    CBatchFileReader reader;
    const std::string strLong(1500, 'x');
    EXPECT_EQ(reader.ReadFileFiltered(
                  WriteDataFile("qoremu_reader_long_count.csv", strLong + "\n" + "a,b\n"), 0, false,
                  0, false, 0, {}, false, 0, "", nullptr, 0),
              0);
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_EQ(messages.GetMessages()[0].m_strText,
              "第3 行的记录所对应的数据存在散货。\n停止执行\n");
}

TEST(CBatchFileReader, AFileThatFailsWhileReadIsTracedAndLeavesTheReaderEmpty)
{
    // A power attribute of a device without runtime power management opens as a regular file of
    // 4096 bytes and fails at its first read.
    const char* const pszFailing = "/sys/devices/software/power/autosuspend_delay_ms";
    if (!std::filesystem::exists(pszFailing))
        GTEST_SKIP() << pszFailing << " is not on this machine";
    const std::string strGood = WriteDataFile("qoremu_reader_before_error.csv", "a,1\nb,2\n");
    CScopedMessageRecorder messages;
    CTestDocServices doc;
    CBatchFileReader reader;
    // Each read starts from a full reader, as a user reading a second file after a first.
    for (int nFiltered = 0; nFiltered < 2; ++nFiltered)
    {
        SCOPED_TRACE(nFiltered != 0 ? "filtered" : "plain");
        ASSERT_EQ(reader.ReadFile(strGood, 0, &doc), 1);
        ASSERT_EQ(reader.m_listRows.size(), 2u);
        doc.m_Trace.clear();
        const int nRead = nFiltered != 0 ? reader.ReadFileFiltered(pszFailing, 0, false, 0, false,
                                                                   0, {}, false, 0, "", &doc, 5)
                                         : reader.ReadFile(pszFailing, 0, &doc);
        EXPECT_EQ(nRead, 0);
        ASSERT_EQ(doc.m_Trace.size(), 1u);
        EXPECT_EQ(doc.m_Trace[0].m_strText, std::string(pszFailing) + " file read error occurred.");
        EXPECT_EQ(doc.m_Trace[0].m_nSeverity, 1);
        EXPECT_EQ(doc.m_Trace[0].m_nKind, 7);
        EXPECT_TRUE(reader.m_listRows.empty());
        EXPECT_TRUE(reader.m_listKeys.empty());
        EXPECT_TRUE(reader.m_mapGroups.empty());
    }
    EXPECT_EQ(messages.GetCount(), 0u);
}

TEST(CBatchFileReader, LongLinesArriveInPiecesOf1023Bytes)
{
    const std::string strLong(1500, 'x');
    CBatchFileReader reader;
    ASSERT_EQ(reader.ReadFile(WriteDataFile("qoremu_reader_long.csv", strLong + "\n"), 0), 1);
    ASSERT_EQ(reader.m_listRows.size(), 2u);
    EXPECT_EQ(reader.m_listRows[0]->m_aTexts[0].size(), 1023u);
    EXPECT_EQ(reader.m_listRows[1]->m_aTexts[0].size(), 477u);
}

TEST(CBatchFileReader, FilteredReadsCountLinesAndTestAreasAndPatterns)
{
    CScopedMessageRecorder messages;
    CTestDocServices doc;
    CAreaElement shelf("SHELF", "02");
    doc.AddElement(&shelf);
    const std::vector<std::string> areas = {"01", "02"};
    const std::string strPath = WriteDataFile(
        "qoremu_reader_filter.csv",
        "K1,01-02-03-04,P1\nK2,SHELF,P2\nK3,NOBODY,P3\nK4,03-02-03-04,P4\nK5,SHELF,Q5\n");
    CBatchFileReader reader;
    ASSERT_EQ(reader.ReadFileFiltered(strPath, 0, true, 1, false, 0, areas, false, 0, "", &doc, 0),
              1);
    EXPECT_EQ(reader.m_listKeys, (Fields{"K1", "K2", "K5"}));
    reader.Clear();
    ASSERT_EQ(reader.ReadFileFiltered(strPath, 0, true, 1, false, 0, areas, true, 2, "^P", &doc, 0),
              1);
    EXPECT_EQ(reader.m_listKeys, (Fields{"K1", "K2"}));
    // The location code's eleven characters are counted as the code page counts them: an area
    // of one double-byte character is the first two.
    const std::vector<std::string> wideAreas = {"東"};
    reader.Clear();
    ASSERT_EQ(reader.ReadFileFiltered(
                  WriteDataFile("qoremu_reader_area.csv", "K1,東-02-03-04,P1\nK2,西-02-03-04,P2\n"),
                  0, true, 1, false, 0, wideAreas, false, 0, "", &doc, 0),
              1);
    EXPECT_EQ(reader.m_listKeys, (Fields{"K1"}));

    const std::string strWide =
        WriteDataFile("qoremu_reader_wide.csv", "1,2,3,4,5,6\n\n\n1,2,3,4,5,6\n1,2\n");
    EXPECT_EQ(reader.ReadFileFiltered(strWide, 0, false, 0, false, 0, areas, false, 0, "", &doc, 5),
              0);
    EXPECT_EQ(messages.GetMessages().back().m_strText,
              "第1行的记录项目数已超过最大项目数5。\n停止执行\n");
    // Blank lines before the wide one count as lines too.
    EXPECT_EQ(reader.ReadFileFiltered(
                  WriteDataFile("qoremu_reader_wide_late.csv", "1,2,3,4,5\n\n\n1,2,3,4,5,6\n"), 0,
                  false, 0, false, 0, areas, false, 0, "", &doc, 5),
              0);
    EXPECT_EQ(messages.GetMessages().back().m_strText,
              "第4 行的记录所对应的数据存在散货。\n停止执行\n");
    EXPECT_EQ(
        reader.ReadFileFiltered(WriteDataFile("qoremu_reader_wide_late.csv", "\n\n1,2,3,4,5,6\n"),
                                0, false, 0, false, 0, areas, false, 0, "", &doc, 5),
        0);
    EXPECT_EQ(messages.GetMessages().back().m_strText,
              "第3行的记录项目数已超过最大项目数5。\n停止执行\n");
    EXPECT_EQ(reader.ReadFileFiltered(strWide, 0, false, 0, false, 0, areas, false, 0, "", &doc, 0),
              0);
    EXPECT_EQ(messages.GetMessages().back().m_strText,
              "第5 行的记录所对应的数据存在散货。\n停止执行\n"); // blank lines counted
    EXPECT_TRUE(reader.m_listRows.empty());
}

TEST(CBatchFileReader, SortsKeysStablyAndKeepsItsRecord)
{
    CBatchFileReader reader;
    const std::vector<Fields> rows = {{"K1", "B"}, {"K2", "A"}, {"K3", "B"}, {"K4", "C"}, {"K5"}};
    std::vector<CStringArray*> given;
    for (const Fields& f : rows)
    {
        given.push_back(new CStringArray);
        given.back()->m_aTexts = f;
    }
    EXPECT_EQ(reader.SetRows(given, 0), 1);
    for (CStringArray* p : given)
        delete p;
    reader.SortGroupsByColumn(1);
    EXPECT_EQ(reader.m_listKeys, (Fields{"K2", "K1", "K3", "K4"}));

    reader.m_nKeyColumn = 1;
    CArchive out;
    reader.Serialize(out);
    CArchive in(out.GetBuffer());
    CBatchFileReader copy;
    copy.Serialize(in);
    EXPECT_EQ(Rows(copy), rows);
    EXPECT_EQ(copy.m_listKeys, (Fields{"B", "A", "C"}));

    // A version-2 record keeps the reader's key column.
    CArchive old;
    old << std::int32_t{2};
    old.WriteObjectList(reader.m_listRows);
    CArchive inOld(old.GetBuffer());
    CBatchFileReader fromOld;
    fromOld.Serialize(inOld);
    EXPECT_EQ(fromOld.m_nKeyColumn, 0);
    EXPECT_EQ(fromOld.m_listKeys.size(), 5u);
}

TEST(GetNextField, CutsFieldsAndKeepsEdgeTabsAsEmptyFields)
{
    struct
    {
        const char* pszText;
        const char* pszSeparators;
        const char* pszFields; // the fields taken, each followed by "|"
    } const aCases[] = {
        {" A , B ,C ", ",", "A|B|C|"},
        {"\tA\t\tB\t", "\t", "|A||B|"},
        {" \tA ", ",", "A|"}, // other separators: all white space trimmed
        {"", ",", ""},
        {"A,", ",", "A|"},        // nothing after the last separator: no further field
        {"A\tB\r", "\t", "A|B|"}, // the last field loses a carriage return too
        {"A\t\r", "\t", "A||"},   // a carriage return after the last tab is an empty field
        {"A,\r", ",", "A|"},      // with commas it is trimmed away with the rest
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszText);
        std::string strRest = c.pszText, strField, strTaken;
        while (GetNextField(strRest, strField, c.pszSeparators))
            strTaken += strField + "|";
        EXPECT_EQ(strTaken, c.pszFields);
    }
}
