/*
 * Checks that crane aisle parameters turn into a fixed XML text and come back from it unchanged.
 * One test compares the writer's output with a literal, the next sends values through a temporary
 * file to the reader. The last two hand XML to the reader from memory, to pin how the counts
 * govern the lists and which input is refused. The reader reports through its return value, with
 * the result in m_Values and the reason for a refusal in m_strError.
 */
#include "document/CraneAisleParameters.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace
{
// The exact text for one crane and two levels: doubles carry six decimals, nesting is by tabs, and
// the last line ends in a newline. Any change to attribute order or spacing breaks the comparison.
const char* const kExample = "<combinationAutoWare CraneNum=\"1\" IOSectionNum=\"2\" "
                             "LevelCount=\"5\" BayCount=\"10\" BranchNum=\"1\" "
                             "CraneSpace=\"0.800000\" IOLength=\"0.000000\" "
                             "ConveyerDistance=\"5.000000\" IOWidth=\"1.100000\" "
                             "BranchLength=\"1.100000\" Turn=\"1\">\n"
                             "\t<AutoWareHouse Num=\"1\">\n"
                             "\t\t<CraneNo>1</CraneNo>\n"
                             "\t\t<BankStart>1</BankStart>\n"
                             "\t</AutoWareHouse>\n"
                             "\t<IOSection>\n"
                             "\t\t<Height>0.500000</Height>\n"
                             "\t</IOSection>\n"
                             "\t<IOSection>\n"
                             "\t\t<Height>1.000000</Height>\n"
                             "\t</IOSection>\n"
                             "</combinationAutoWare>\n";

// Builds a path without creating the file. The process id keeps test processes running at the same
// time from overwriting each other's files.
std::string TempPath(const char* pszName)
{
    return (std::filesystem::temp_directory_path() /
            (std::string("qoremu_aisle_") + std::to_string(::getpid()) + "_" + pszName))
        .string();
}
} // namespace

TEST(CAutoWareHouseWriter, WritesTheLayoutAsOneElementWithCranesAndLevels)
{
    SCraneAisleParameters v;
    v.m_nIOSectionNum = 2;
    // Called once the count is set, so that the lists match it: the expected text has two heights,
    // 0.5 and 1.0.
    v.ResetLists();
    EXPECT_EQ(CAutoWareHouseWriter::Format(v), kExample);

    const std::string strPath = TempPath("write.xml");
    ASSERT_TRUE(CAutoWareHouseWriter(strPath).Write(v));
    // Binary mode keeps line ends untranslated, so the comparison is byte for byte.
    std::ifstream file(strPath, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them this line would
    // declare a function instead of a string.
    const std::string strText((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    EXPECT_EQ(strText, kExample);
    std::filesystem::remove(strPath);
    EXPECT_FALSE(CAutoWareHouseWriter("/nonexistent-folder/x.xml").Write(v));
}

TEST(CAutoWareHouseReader, ReadsBackEveryValueItWrote)
{
    SCraneAisleParameters v;
    v.m_nCraneNum = 3;
    v.m_nIOSectionNum = 2;
    v.m_nBayCount = 40;
    v.m_nLevelCount = 12;
    v.m_nBranchNum = 2;
    v.m_dCraneSpace = 1.25;
    v.m_dIOLength = 0.5;
    v.m_dConveyerDistance = 4.0;
    v.m_dIOWidth = 0.9;
    v.m_dBranchLength = 2.0;
    v.m_nTurn = 0;
    // The lists are filled by hand to the lengths the counts give, three cranes and two levels.
    // Their values differ from the defaults 1, 2, 3 and 0.5, 1.0, so a reader that fell back on
    // defaults would fail here.
    v.m_CraneNo = {11, 12, 13};
    v.m_BankStart = {1, 3, 5};
    v.m_Heights = {0.75, 2.5};
    const std::string strPath = TempPath("round.xml");
    ASSERT_TRUE(CAutoWareHouseWriter(strPath).Write(v));
    CAutoWareHouseReader reader(strPath);
    ASSERT_TRUE(reader.Read()) << reader.m_strError;
    std::filesystem::remove(strPath);
    const SCraneAisleParameters& r = reader.m_Values;
    EXPECT_EQ(r.m_nCraneNum, 3);
    EXPECT_EQ(r.m_nIOSectionNum, 2);
    EXPECT_EQ(r.m_nBayCount, 40);
    EXPECT_EQ(r.m_nLevelCount, 12);
    EXPECT_EQ(r.m_nBranchNum, 2);
    EXPECT_DOUBLE_EQ(r.m_dCraneSpace, 1.25);
    EXPECT_DOUBLE_EQ(r.m_dIOLength, 0.5);
    EXPECT_DOUBLE_EQ(r.m_dConveyerDistance, 4.0);
    EXPECT_DOUBLE_EQ(r.m_dIOWidth, 0.9);
    EXPECT_DOUBLE_EQ(r.m_dBranchLength, 2.0);
    EXPECT_EQ(r.m_nTurn, 0);
    EXPECT_EQ(r.m_CraneNo, v.m_CraneNo);
    EXPECT_EQ(r.m_BankStart, v.m_BankStart);
    EXPECT_EQ(r.m_Heights, v.m_Heights);
}

TEST(CAutoWareHouseReader, ListsFollowTheCountsWhateverTheFileHolds)
{
    // Two cranes and two levels announced; the file brings three crane entries (the third is
    // read as a level holder by position), and five heights.
    const std::string strBytes =
        "<r CraneNum='2' IOSectionNum='2' LevelCount='5' BayCount='10' BranchNum='1' "
        "CraneSpace='0.8' IOLength='0' ConveyerDistance='5' IOWidth='1.1' BranchLength='1.1' "
        "Turn='true'>"
        "<a><c>4</c><b>9</b></a><a><c>5</c><b>10</b></a>"
        "<x><h>0.3</h><h>0.6</h><h>0.9</h></x><x><h>1.2</h><h>1.5</h></x></r>";
    // The path stays empty because ReadBytes gets the document as an argument.
    CAutoWareHouseReader reader("");
    ASSERT_TRUE(reader.ReadBytes(strBytes)) << reader.m_strError;
    EXPECT_EQ(reader.m_Values.m_CraneNo, (std::vector<int>{4, 5}));
    EXPECT_EQ(reader.m_Values.m_BankStart, (std::vector<int>{9, 10}));
    // Heights are taken in order across the holders: the first holder alone gives 0.3 and 0.6,
    // which fills the count of two. One height per holder would have given 0.3 and 1.2.
    EXPECT_EQ(reader.m_Values.m_Heights, (std::vector<double>{0.3, 0.6}));
    EXPECT_EQ(reader.m_Values.m_nTurn, 1);

    // Fewer entries than the counts: the missing ones take their defaults.
    const std::string strShort =
        "<r CraneNum='3' IOSectionNum='3' LevelCount='5' BayCount='10' BranchNum='1' "
        "CraneSpace='0.8' IOLength='0' ConveyerDistance='5' IOWidth='1.1' BranchLength='1.1' "
        "Turn='0'><a><c>7</c><b>8</b></a></r>";
    // The same reader is used again, and nothing of the first result stays: crane 2 gets its
    // default 2, not the 5 read before.
    ASSERT_TRUE(reader.ReadBytes(strShort)) << reader.m_strError;
    EXPECT_EQ(reader.m_Values.m_CraneNo, (std::vector<int>{7, 2, 3}));
    EXPECT_EQ(reader.m_Values.m_BankStart, (std::vector<int>{8, 2, 3}));
    // A missing height defaults to 0.5 times the level's number, so level 3 gets 1.5.
    EXPECT_EQ(reader.m_Values.m_Heights, (std::vector<double>{0.5, 1.0, 1.5}));
}

TEST(CAutoWareHouseReader, RefusesWhatItCannotTakeAndKeepsItsValues)
{
    // Valid attributes except Turn, which each case using this string adds for itself or leaves
    // out.
    const std::string strGood =
        "CraneNum='1' IOSectionNum='1' LevelCount='5' BayCount='10' BranchNum='1' "
        "CraneSpace='0.8' IOLength='0' ConveyerDistance='5' IOWidth='1.1' BranchLength='1.1' ";
    // Each case has one defect, so a refusal points to it. A crane entry that is absent takes
    // defaults, but one that is present without its bank is refused.
    struct
    {
        const char* pszName;
        std::string strBytes;
    } const aCases[] = {
        {"not xml", "<r"},
        {"missing Turn", "<r " + strGood + "/>"},
        {"count too large",
         "<r CraneNum='2000000000' IOSectionNum='1' LevelCount='5' BayCount='10' BranchNum='1' "
         "CraneSpace='0.8' IOLength='0' ConveyerDistance='5' IOWidth='1.1' BranchLength='1.1' "
         "Turn='1'/>"},
        {"no branches",
         "<r CraneNum='1' IOSectionNum='1' LevelCount='5' BayCount='10' BranchNum='0' "
         "CraneSpace='0.8' IOLength='0' ConveyerDistance='5' IOWidth='1.1' BranchLength='1.1' "
         "Turn='1'/>"},
        {"double not a number",
         "<r CraneNum='1' IOSectionNum='1' LevelCount='5' BayCount='10' BranchNum='1' "
         "CraneSpace='wide' IOLength='0' ConveyerDistance='5' IOWidth='1.1' BranchLength='1.1' "
         "Turn='1'/>"},
        {"turn not a truth value", "<r " + strGood + "Turn='maybe'/>"},
        {"crane entry without bank", "<r " + strGood + "Turn='1'><a><c>1</c></a></r>"},
        {"height not a number",
         "<r " + strGood + "Turn='1'><a><c>1</c><b>1</b></a><x><h>high</h></x></r>"},
        {"external entity",
         "<!DOCTYPE r [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><r " + strGood + "Turn='&e;'/>"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CAutoWareHouseReader reader("");
        // 77 differs from the 10 bays in the inputs, so a reader that stored attributes before
        // finding the defect would be caught.
        reader.m_Values.m_nBayCount = 77;
        EXPECT_FALSE(reader.ReadBytes(c.strBytes));
        EXPECT_FALSE(reader.m_strError.empty());
        EXPECT_EQ(reader.m_Values.m_nBayCount, 77);
    }
    CAutoWareHouseReader missing(TempPath("absent.xml"));
    EXPECT_FALSE(missing.Read());
}
