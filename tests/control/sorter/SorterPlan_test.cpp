/*
 * Checks how the sorter controller turns plan text, plan files and orders into chute, sorter, box
 * and summary rows, and how it drops, saves and reloads them. Plan lines and files go in through
 * the parse, read and load calls, while an order goes in through ApplyOrderSection for its
 * sections and then BuildOrderPlan. Chute rows have to be known before sorter rows, because a
 * sorter row takes its chute and priority from them by sorting class. Whole rows are compared as
 * text: Params writes a row out and Sorted puts its words into one fixed order, so the order of
 * parameters does not matter. Each case that loads or builds rows starts from a new SSorter, so no
 * rows carry over between cases.
 */
#include "../../support/LoadedObjects.h"
#include "control/sorter/GLQUVSorterController.h"
#include "data/OrderRecords.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/control/sorter/SorterTestKit.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The words of a row text after the command, sorted: parameters keep no order.
std::string Sorted(const std::string& strText)
{
    std::vector<std::string> words;
    std::string strWord;
    // The added space closes the last word, which would otherwise still sit in strWord when the
    // loop ends.
    for (char c : strText + " ")
        if (c == ' ')
        {
            // Two spaces in a row, or one at the end of the text, give an empty word; skipping it
            // lets expected rows be glued together from pieces without care for spacing.
            if (!strWord.empty())
                words.push_back(strWord);
            strWord.clear();
        }
        else
            strWord += c;
    // The first word is the command and stays in front, so only the words after it are sorted. The
    // size check also keeps begin() + 1 from pointing past the end of an empty list.
    if (words.size() > 1)
        std::sort(words.begin() + 1, words.end());
    std::string str;
    for (const std::string& w : words)
        str += (str.empty() ? "" : " ") + w;
    return str;
}

// Writes a row as its command followed by name=value words, sorted, for example "ChuteData
// BatchNo=1 ChuteNo=05 ShiwakeKubun=K1". Two rows compare equal only if they have the same
// command, the same parameter names and the same values.
std::string Params(const CMessage* p)
{
    // A line refused by a parser gives a null row, and the word "none" lets the case tables expect
    // that like any other result.
    if (p == nullptr)
        return "none";
    std::string str = p->GetCommand();
    MessagePos pos = p->GetFirstParamPosition();
    // GetNextParam moves pos on and fills in the name; a position of 0 ends the walk.
    while (pos != 0)
    {
        std::string strName;
        CMessageParam* pParam = nullptr;
        p->GetNextParam(pos, strName, pParam);
        str += " " + strName + "=" + p->GetStringParam(strName);
        // A parameter whose text reads as empty is shown by its number instead: Suryou set as the
        // integer 4 first gives "Suryou=" and then gets "4" added.
        if (p->GetStringParam(strName).empty())
            str += std::to_string(p->GetIntParam(strName));
    }
    return Sorted(str);
}
} // namespace

TEST(SorterPlan, ParsesPlanLinesIntoRows)
{
    SSorter s;
    // The one chute row that the sorter lines below can join: class K1 goes to chute 05 with
    // priority 2. Class K9 has no chute row, so its sorter row is still made but carries neither
    // ChuteNo nor YusenBangou.
    s.Chute("1,05,K1,2");
    struct SCase
    {
        int nKind; // 0 chute, 1 sorter, 2 batch
        const char* pszLine;
        const char* pszRow;
    };
    // The priority of a sorter row depends on its chute mode. Mode 3 takes the chute row's own
    // priority, here 2, while mode 1 takes the chute number, so "05" gives 5. MatomeCount appears
    // only when the line has a ninth field. Quotes are taken off only as a pair, so the unclosed
    // one before K1 stays in the value. An empty field among those tested, a leading // or a box
    // line without its piece count gives no row.
    const SCase cases[] = {
        {0, "1,05,K1", "ChuteData BatchNo=1 ChuteNo=05 ShiwakeKubun=K1"},
        {0, "1,05,K1,3", "ChuteData BatchNo=1 ChuteNo=05 ShiwakeKubun=K1 YusenBangou=3"},
        {0, "\"1\",\"05\",\"K1", "ChuteData BatchNo=1 ChuteNo=05 ShiwakeKubun=\"K1"},
        {0, "1,,05,K1", "none"},
        {0, "//1,05,K1", "none"},
        {0, ",05,K1", "none"},
        {1, "1,ID,0,3,A,K1,4,1,1",
         "SorterData BatchNo=1 ID=ID UntenMode=0 ChuteMode=3 SyouhinCode=A ShiwakeKubun=K1 "
         "Suryou=4 KenpinKonpouKubun=1 Counter=0 MatomeCount=1 ChuteNo=05 YusenBangou=2"},
        {1, "1,ID,0,1,A,K1,4,1",
         "SorterData BatchNo=1 ID=ID UntenMode=0 ChuteMode=1 SyouhinCode=A ShiwakeKubun=K1 "
         "Suryou=4 KenpinKonpouKubun=1 Counter=0 ChuteNo=05 YusenBangou=5"},
        {1, "1,ID,0,1,A,K9,4,1",
         "SorterData BatchNo=1 ID=ID UntenMode=0 ChuteMode=1 "
         "SyouhinCode=A ShiwakeKubun=K9 Suryou=4 KenpinKonpouKubun=1 "
         "Counter=0"},
        {1, "1,ID,0,1,A,,4,1", "none"},
        {2, "1,B1,05,K1,1,4,7",
         "ChuteData BatchNo=1 ID=B1 ChuteNo=05 ShiwakeKubun=K1 "
         "HakoBunkatsuBangou=1 Suryou=4 Counter=0 SagyoKubun=7"},
        {2, "1,B1,05,K1,1", "none"},
    };
    for (const SCase& c : cases)
    {
        // The parsers hand the new row over to the caller, so the unique_ptr frees it and a null
        // result needs no extra handling.
        std::unique_ptr<CMessage> p(c.nKind == 0   ? s.ctrl.ParseChuteRow(c.pszLine)
                                    : c.nKind == 1 ? s.ctrl.ParseSorterRow(c.pszLine)
                                                   : s.ctrl.ParseBatchRow(c.pszLine));
        EXPECT_EQ(Params(p.get()), Sorted(c.pszRow)) << c.pszLine;
    }
}

// A plan from its entry-code file: the three files beside it, the batch summaries per chute,
// and entry codes the controller refuses. A title of 8, 9 or 10 characters cuts its batch (1, 2
// or 3 characters) and then the area, pick and terminal parts, and names its plan files by the
// rest of its name.
TEST(SorterPlan, LoadsThePlanFilesOfAnEntryCode)
{
    CTempFolder folder;
    std::string strEntry;
    for (const char* pszCode : {"1A2P1T1", "01B3P2T4", "001C5P3T6"})
    {
        const std::string strCode = pszCode;
        // Q holds the chutes, P the sorter rows and R the boxes. They share the code after the
        // first letter, which is how the entry file E leads to them.
        folder.Write("Q" + strCode + ".csv", "1,05,K1\n1,06,K2\n");
        folder.Write("P" + strCode + ".csv", "1,ID,0,1,A,K1,2,1,1\n1,ID,0,1,B,K2,1,1,1\n");
        // Two boxes of batch 1 and one of batch 2 go to the same chute, so the summaries must be
        // split by batch as well as by chute.
        folder.Write("R" + strCode + ".csv", "1,B1,05,K1,1,1\n1,B2,05,K1,1,1\n2,B3,05,K1,1,1\n");
        // The entry file is empty: its name alone carries the code, and the rows come from the
        // other three files.
        const std::string strPath = folder.Write("E" + strCode + ".csv", "");
        if (strEntry.empty())
            strEntry = strPath;
    }
    struct SCase
    {
        std::string strPath;
        int nAnswer;
        std::size_t nRows;
        const char* pszCut = ""; // batch, area, pick and terminal of the code
    };
    // Cuts the 12 characters of "E1A2P1T1.csv" off the first path, which leaves the folder with
    // its separator at the end.
    const std::string strDir = strEntry.substr(0, strEntry.size() - 12);
    const SCase cases[] = {
        {strDir + "E1A2P1.csv", 0, 0},   // 7 characters
        {strDir + "E1A2P1T1XYZ", 0, 0},  // 11 characters
        {strDir + "X1A2P1T1.csv", 0, 0}, // no E
        {strEntry, 1, 3, "1 A2 P1 T1"},
        {strDir + "E01B3P2T4.csv", 1, 3, "01 B3 P2 T4"},
        {strDir + "E001C5P3T6.csv", 1, 3, "001 C5 P3 T6"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.strPath);
        SSorter s;
        // The pick and terminal arguments stay P1 and T1 in every case, while the codes go up to
        // P3 and T6; the summaries below must show the parts of the code, not the arguments.
        EXPECT_EQ(s.ctrl.LoadBatchFile("1", c.strPath, "P1", "T1"), c.nAnswer);
        EXPECT_EQ(s.ctrl.GetBatchRows().size(), c.nRows);
        // A refused code leaves no rows behind, so there is nothing to index below.
        if (c.nRows == 0)
            continue;
        std::istringstream cut(c.pszCut);
        std::string strBatch, strArea, strPick, strTerm;
        cut >> strBatch >> strArea >> strPick >> strTerm;
        EXPECT_TRUE(s.ctrl.GetChuteRows().empty()); // the file's chute rows only join
        // The second sorter line has class K2, which the chute file sends to chute 06; this shows
        // that the chutes were read before the sorter rows were joined.
        EXPECT_EQ(s.ctrl.GetSorterRows()[1]->GetStringParam("ChuteNo"), "06");
        const auto& sums = s.ctrl.GetBatchSummaries();
        ASSERT_EQ(sums.size(), 2u);
        // BatchNo comes from the box rows and stays 1 even where the code's batch is 01 or 001.
        // Suryou is 2 because batch 1 has two boxes for chute 05.
        EXPECT_EQ(Params(sums[0]),
                  Sorted("BatchData BatchNo=1 AreaNo=" + strArea + " Pick=" + strPick +
                         " Term=" + strTerm + " ChuteNo=05 Suryou=2 Counter=0"));
        EXPECT_EQ(sums[1]->GetStringParam("BatchNo"), "2");
        // The trace, unlike the rows, names the batch as the code spells it, leading zeros
        // included.
        EXPECT_TRUE(s.Traced(" Start " + strBatch + " 1 0"));
    }
}

// A plan loaded while an earlier batch is still open adds its rows to the earlier ones; the
// earlier plan's chute rows are gone by then, so a sorting class that both plans name joins the
// chute of the later plan's own chute file.
TEST(SorterPlan, ALaterPlanAddsItsRowsAndJoinsItsOwnChutes)
{
    CTempFolder folder;
    SSorter s;
    const std::string strFirst =
        WritePlan(folder, "E1A2P1T1", "1,05,K1\n", "1,ID,0,1,A,K1,2,1,1\n", "1,B1,05,K1,1,2\n");
    const std::string strSecond =
        WritePlan(folder, "E2A3P2T2", "2,07,K1\n", "2,ID,0,1,A,K1,3,1,1\n", "2,B2,07,K1,1,3\n");
    // The first plan loads at once and answers 1. Batch 1 stays open, since none of its pieces are
    // counted as sorted.
    ASSERT_EQ(s.ctrl.LoadBatchFile("1", strFirst, "P1", "T1"), 1);
    EXPECT_EQ(s.ctrl.LoadBatchFile("2", strSecond, "P2", "T2"), 0); // waits for the first
    // The start of the first batch is what lets the waiting plan load; from then on the second
    // path is the active plan.
    s.ctrl.OnBatchStarted(strFirst);
    ASSERT_EQ(s.ctrl.m_strActivePlan, strSecond);

    EXPECT_TRUE(s.ctrl.GetChuteRows().empty());
    const auto& sorter = s.ctrl.GetSorterRows();
    ASSERT_EQ(sorter.size(), 2u);
    EXPECT_EQ(sorter[0]->GetStringParam("ChuteNo"), "05");
    EXPECT_EQ(sorter[1]->GetStringParam("BatchNo"), "2");
    // Both plans use class K1, so 05 here would mean that a chute row of the first plan was still
    // being used for the join.
    EXPECT_EQ(sorter[1]->GetStringParam("ChuteNo"), "07");
    // Chute mode 1 again takes the priority from the chute number: "07" gives 7.
    EXPECT_EQ(sorter[1]->GetIntParam("YusenBangou"), 7);
    EXPECT_EQ(s.ctrl.GetBatchRows().size(), 2u);
    const auto& sums = s.ctrl.GetBatchSummaries();
    ASSERT_EQ(sums.size(), 2u);
    // Suryou is 1 although the box holds 3 pieces, because a summary counts boxes.
    EXPECT_EQ(Params(sums[1]), Sorted("BatchData BatchNo=2 AreaNo=A3 Pick=P2 Term=T2 ChuteNo=07 "
                                      "Suryou=1 Counter=0"));
}

// Reads a chute line that is too long for one piece, then files that cannot be opened or read. A
// failed read answers 0 and leaves a trace, and the kind of the trace tells the two failures
// apart: 5 for opening, 7 for reading.
TEST(SorterPlan, ReadsLongLinesInPiecesAndReportsMissingFiles)
{
    CTempFolder folder;
    // The first piece is "1,05,A" and 248 x, 254 characters in all; the remaining 46 start with
    // "2,06,B". Each piece is a complete chute line of its own, so a cut at another place would
    // change the number of rows or the second class.
    const std::string strLine = "1,05,A" + std::string(248, 'x') + "2,06,B" + std::string(40, 'y');
    ASSERT_EQ(strLine.size(), 300u);
    SSorter s;
    EXPECT_EQ(s.ctrl.ReadChuteFile(folder.Write("Q.csv", strLine + "\r\n")), 1);
    ASSERT_EQ(s.ctrl.GetChuteRows().size(), 2u);
    // The second class ends with its last y, so the line ending must not become part of the value.
    EXPECT_EQ(s.ctrl.GetChuteRows()[1]->GetStringParam("ShiwakeKubun"), "B" + std::string(40, 'y'));
    EXPECT_EQ(s.ctrl.ReadSorterFile(folder.Write("none/P.csv", "")), 0);
    EXPECT_TRUE(s.Traced(" Open Error. "));
    // The failed read took away none of the rows that were already there.
    EXPECT_EQ(s.ctrl.GetChuteRows().size(), 2u);
    // A plan file that cannot be read whole is named by its file name alone.
    const std::string strBig = folder.Write("QBIG.csv", "");
    // Makes the file one byte larger than 128 MiB without writing the content. It can still be
    // opened, so the failure is a read error and not an open error.
    std::filesystem::resize_file(strBig, (std::uintmax_t{128} << 20) + 1);
    EXPECT_EQ(s.ctrl.ReadChuteFile(strBig), 0);
    // back() on an empty trace would be undefined, so the test stops here if nothing was traced.
    ASSERT_FALSE(s.doc.m_Trace.empty());
    EXPECT_EQ(s.doc.m_Trace.back().m_strText, "QBIG.csv file read error occurred.");
    EXPECT_EQ(s.doc.m_Trace.back().m_nKind, 7);
    // A folder, and a file the program may not read, cannot be opened: an open error.
    const std::string strFolderPath = strBig + ".d";
    std::filesystem::create_directories(strFolderPath);
    const std::string strLocked = folder.Write("QLOCKED.csv", "1,05,K1\n");
    std::filesystem::permissions(strLocked, std::filesystem::perms::none);
    const bool bReadable = std::ifstream(strLocked).good(); // the super-user reads it anyway
    for (const std::string& strPath : {strFolderPath, strLocked})
    {
        if (strPath == strLocked && bReadable)
            continue;
        EXPECT_EQ(s.ctrl.ReadChuteFile(strPath), 0) << strPath;
        ASSERT_FALSE(s.doc.m_Trace.empty());
        // An open error names the whole path, unlike the read error above, which gives only the
        // file name.
        EXPECT_EQ(s.doc.m_Trace.back().m_strText, strPath + " Open Error. ");
        EXPECT_EQ(s.doc.m_Trace.back().m_nKind, 5);
    }
    std::filesystem::permissions(strLocked, std::filesystem::perms::owner_all);
}

namespace
{
// Makes one line of an order list on the heap. The option means something different in each list:
// the chute number in CHUTE_TABLE, the piece count in ORICON_COUNT and the mode in QUV_CHUTE_MODE.
// Route and bar code are built from the destination, so K1 gives RK1 and IDK1, and a box row can
// be traced back to the line it came from.
COrderData* OrderLine(const std::string& strOption, const std::string& strDestination,
                      const std::string& strProduct = "", int nQuantity = 0)
{
    auto* p = new COrderData;
    p->m_strOption = strOption;
    p->m_strDestination = strDestination;
    p->m_strProductID = strProduct;
    p->m_nQuantity = nQuantity;
    p->m_strRoute = "R" + strDestination;
    p->m_strBarCode = "ID" + strDestination;
    return p;
}

// Puts the lines into a new list and attaches it to the section under its name. The list keeps the
// pointers themselves and not copies, and their order is the order in which the lines are given.
void AddList(COrderSection& section, const std::string& strList, std::vector<COrderData*> lines)
{
    auto* pList = new CObList;
    for (COrderData* p : lines)
        pList->AddTail(p);
    section.AddOrderList(strList, pList, nullptr);
}
} // namespace

// An order: its chute table and pieces per key become chute, sorter and box rows; the pieces of a
// key are cut into boxes of the container count.
TEST(SorterPlan, BuildsTheRowsOfAnOrder)
{
    struct SCase
    {
        const char* pszCount; // null: no ORICON_COUNT list
        int nPieces;
        std::vector<int> boxes;
        bool bMessage;
    };
    // Pieces are cut into full boxes with the rest in a last one: 11 pieces at 5 to a box give 5,
    // 5 and 1. A count that is absent, zero or negative is replaced by 1 and reported by a
    // message, so 2 pieces become two boxes of 1.
    const SCase cases[] = {
        {"5", 10, {5, 5}, false}, {"5", 11, {5, 5, 1}, false}, {nullptr, 2, {1, 1}, true},
        {"0", 2, {1, 1}, true},   {"-3", 2, {1, 1}, true},
    };
    for (const SCase& c : cases)
    {
        // Has to exist before the section is applied, as that is when the message about the count
        // appears. A new recorder per case keeps an earlier message out of the next check.
        CScopedMessageRecorder messages;
        SSorter s;
        COrderInfo order;
        order.m_strID = "77";
        auto* pSection = new COrderSection;
        AddList(*pSection, "QUV_CHUTE_MODE", {OrderLine("2", "")});
        if (c.pszCount != nullptr)
            AddList(*pSection, "ORICON_COUNT", {OrderLine(c.pszCount, "")});
        AddList(*pSection, "CHUTE_TABLE", {OrderLine("07", "K1")});
        // Product A is split over two lines with the same key, for example 9 and 1 pieces for a
        // total of 10; they must come out as one sorter row holding the sum.
        AddList(*pSection, "PRODUCT_TABLE",
                {OrderLine("", "K1", "A", c.nPieces - 1), OrderLine("", "K1", "A", 1)});
        order.GetSectionList(COrderInfo::Quv).AddTail(pSection);
        // Applying the section takes in its count and tables; only BuildOrderPlan below turns them
        // into rows, so the order of the two calls matters.
        s.ctrl.ApplyOrderSection("", *pSection);
        EXPECT_EQ(messages.Contains("ORICON_COUNT"), c.bMessage);
        s.ctrl.BuildOrderPlan(order);
        ASSERT_EQ(s.ctrl.GetSorterRows().size(), 1u);
        EXPECT_EQ(s.ctrl.GetSorterRows()[0]->GetIntParam("Suryou"), c.nPieces);
        EXPECT_EQ(s.ctrl.GetSorterRows()[0]->GetStringParam("ChuteNo"), "07");
        std::vector<int> boxes;
        for (const CMessage* p : s.ctrl.GetBatchRows())
        {
            boxes.push_back(p->GetIntParam("Suryou"));
            // Route and ID come from the order line of the key, so every box cut from that key
            // carries the same two values.
            EXPECT_EQ(p->GetStringParam("Route"), "RK1");
            EXPECT_EQ(p->GetStringParam("ID"), "IDK1");
        }
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(s.ctrl.GetBatchSummaries()[0]->GetIntParam("Suryou"),
                  static_cast<int>(c.boxes.size()));
        // Progress is kept under the order's ID, and its first number is the total of pieces, not
        // of boxes.
        EXPECT_EQ(s.ctrl.m_Progress["77"][0], static_cast<unsigned>(c.nPieces));
    }
}

// An order in full: chute rows from its chute table (keyed by Destination, else Option, a later
// line of a key replacing an earlier one), pieces summed per key (by Group in an option section,
// by Destination in a sorter section), and every column of the sorter rows, boxes and summaries.
TEST(SorterPlan, AnOrdersRowsCarryEveryColumnOfItsTables)
{
    CScopedMessageRecorder messages;
    SSorter s;
    s.ctrl.m_strUntenMode = "3"; // as an order's plan start sets it
    COrderInfo order;
    order.m_strID = "77";
    auto* pOption = new COrderSection;
    AddList(*pOption, "ORICON_COUNT", {OrderLine("3", "")});
    // K1 is given twice, so chute 07 replaces 09. The last line has no destination, so its option
    // 08 serves both as the key and as the chute number.
    AddList(*pOption, "CHUTE_TABLE",
            {OrderLine("09", "K1"), OrderLine("07", "K1"), OrderLine("08", "")});
    // Destination X and group K1 differ on purpose: in an option section the 4 pieces must count
    // for K1, and a key X in the rows would show that the wrong field was read.
    COrderData* pByGroup = OrderLine("", "X", "A", 4);
    pByGroup->m_strGroup = "K1";
    AddList(*pOption, "PRODUCT_TABLE", {pByGroup});
    order.GetSectionList(COrderInfo::Option).AddTail(pOption);
    auto* pQuv = new COrderSection;
    AddList(*pQuv, "QUV_CHUTE_MODE", {OrderLine("1", "")});
    // The reverse case: in a sorter section the destination K1 counts and the group Z must not
    // appear.
    COrderData* pByDestination = OrderLine("", "K1", "B", 2);
    pByDestination->m_strGroup = "Z";
    AddList(*pQuv, "PRODUCT_TABLE", {pByDestination, OrderLine("", "08", "A", 1)});
    order.GetSectionList(COrderInfo::Quv).AddTail(pQuv);
    // The option section goes first, since its count of 3 has to be in place when the sorter
    // section, which has none, is applied.
    for (const COrderSection* pSection : {pOption, pQuv})
        s.ctrl.ApplyOrderSection("SORTER", *pSection);
    // The sorter section sets no count: the option section's 3 holds, without a message.
    EXPECT_FALSE(messages.Contains("ORICON_COUNT"));
    s.ctrl.BuildOrderPlan(order);

    const auto rows = [](const std::vector<CMessage*>& list)
    {
        std::vector<std::string> out;
        for (const CMessage* p : list)
            out.push_back(Params(p));
        return out;
    };
    // Takes the lines by value and sorts the words inside each one, not the lines themselves, so
    // the order of the rows is still checked: by product, then by key.
    const auto sorted = [](std::vector<std::string> lines)
    {
        for (std::string& str : lines)
            str = Sorted(str);
        return lines;
    };
    EXPECT_EQ(rows(s.ctrl.GetChuteRows()),
              sorted({"ChuteData BatchNo=77 ShiwakeKubun=08 ChuteNo=08",
                      "ChuteData BatchNo=77 ShiwakeKubun=K1 ChuteNo=07"}));
    // The shared start of the rows ends with a space, because the rest is joined on directly and
    // would otherwise run into the last word.
    const char* const pszSorter = "SorterData BatchNo=77 ID=hogehoge UntenMode=3 ChuteMode=1 "
                                  "KenpinKonpouKubun=1 MatomeCount=1 Counter=0 ";
    EXPECT_EQ(rows(s.ctrl.GetSorterRows()),
              sorted({std::string(pszSorter) +
                          "SyouhinCode=A ShiwakeKubun=08 Suryou=1 ChuteNo=08 YusenBangou=8",
                      std::string(pszSorter) +
                          "SyouhinCode=A ShiwakeKubun=K1 Suryou=4 ChuteNo=07 YusenBangou=7",
                      std::string(pszSorter) +
                          "SyouhinCode=B ShiwakeKubun=K1 Suryou=2 ChuteNo=07 YusenBangou=7"}));
    const char* const pszBox = "ChuteData BatchNo=77 HakoBunkatsuBangou=1 SagyoKubun=1 ";
    // Key K1 has 4 pieces of A and 2 of B. They are summed before the cut, so 6 pieces at 3 to a
    // box give two full boxes that do not keep the products apart. Key 08 has one piece and one
    // box; its line has no destination, so its ID and Route are the bare prefixes.
    EXPECT_EQ(
        rows(s.ctrl.GetBatchRows()),
        sorted({std::string(pszBox) + "ID=ID ChuteNo=08 ShiwakeKubun=08 Suryou=1 Route=R",
                std::string(pszBox) + "ID=IDK1 ChuteNo=07 ShiwakeKubun=K1 Suryou=3 Route=RK1",
                std::string(pszBox) + "ID=IDK1 ChuteNo=07 ShiwakeKubun=K1 Suryou=3 Route=RK1"}));
    const char* const pszSummary = "BatchData BatchNo=77 AreaNo=00 Pick=P1 Term=A2 Counter=0 ";
    EXPECT_EQ(rows(s.ctrl.GetBatchSummaries()),
              sorted({std::string(pszSummary) + "ChuteNo=08 Suryou=1",
                      std::string(pszSummary) + "ChuteNo=07 Suryou=2"}));
    // 4 and 2 pieces for K1 and 1 for 08 make 7; the other two counters are still 0.
    EXPECT_EQ(s.ctrl.m_Progress["77"], (std::array<std::uint32_t, 3>{7, 0, 0}));
}

// A finished batch takes its rows out of every list; the rows of another batch stay.
TEST(SorterPlan, AFinishedBatchRemovesItsRowsFromEveryList)
{
    SSorter s;
    // The row of batch 2 stands between two rows of batch 1 in each list, so the removal has to
    // take out the first and the last row and keep the middle one.
    for (const char* psz : {"1,05,K1", "2,07,K3", "1,06,K2"})
        s.Chute(psz);
    for (const char* psz : {"1,ID,0,1,A,K1,1,1,1", "2,ID,0,1,C,K3,1,1,1", "1,ID,0,1,B,K2,1,1,1"})
        s.Sorter(psz);
    for (const char* psz : {"1,B1,05,K1,1,1", "2,B3,07,K3,1,1", "1,B2,06,K2,1,1"})
        s.Box(psz);
    // Closes chute 05 only. Batch 1 still has a box for chute 06, so no row may go yet.
    s.ctrl.ReportPackingComplete("05", 0);
    ASSERT_EQ(s.ctrl.GetSorterRows().size(), 3u) << "batch 1 still open at chute 06";
    s.ctrl.ReportPackingComplete("06", 0);
    EXPECT_TRUE(s.Traced(" Finished Batch No 1."));
    for (const std::vector<CMessage*>* pList :
         {&s.ctrl.GetChuteRows(), &s.ctrl.GetSorterRows(), &s.ctrl.GetBatchRows(),
          &s.ctrl.GetBatchSummaries()})
    {
        ASSERT_EQ(pList->size(), 1u);
        EXPECT_EQ(pList->front()->GetStringParam("BatchNo"), "2");
    }
}

// The record: everything written comes back; a newer version, a damaged record and an older one
// are read as their versions say.
TEST(SorterPlan, RecordsRoundTripAndNewerOrDamagedOnesAreRefused)
{
    SSorter s;
    s.Chute("1,05,K1,3");
    s.Sorter("1,ID,0,3,A,K1,2,1,1");
    s.Box("1,B1,05,K1,1,2");
    s.ctrl.m_strJobArea = "A2";
    s.ctrl.m_nStopperType = 1;
    s.ctrl.m_PlanQueue = {"X\\E2A2P1T1.csv"};
    s.ctrl.m_fDelay = 5.0f;
    s.ctrl.m_ChuteRequests.SetAt("05", "JOB_REQUESTED");
    s.ctrl.m_ConveyorFull.SetAt("06", "FULL");
    s.ctrl.m_nOriconCount = 4;
    s.ctrl.m_ChuteTable["K1"] = new CStringArray;
    s.ctrl.m_ChuteTable["K1"]->m_aTexts = {"05", "R", "I"};
    s.ctrl.m_Progress["1"] = {3, 2, 1};
    s.ctrl.m_nState = 3;
    // A second copy of the record, kept as plain bytes so that it can be cut short further down.
    CArchive out;
    out.WriteObject(&s.ctrl);
    std::unique_ptr<CGLQUVSorterController> p(
        RoundTrip<CGLQUVSorterController>(&s.ctrl, &s.doc, true));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_strJobArea, "A2");
    EXPECT_EQ(p->m_nStopperType, 1);
    EXPECT_EQ(p->m_PlanQueue, s.ctrl.m_PlanQueue);
    EXPECT_EQ(p->m_fDelay, 5.0f);
    EXPECT_NE(p->m_ChuteRequests.Find("05"), nullptr);
    EXPECT_NE(p->m_ConveyorFull.Find("06"), nullptr);
    EXPECT_EQ(p->m_nOriconCount, 4);
    EXPECT_EQ(p->m_ChuteTable["K1"]->m_aTexts[1], "R");
    EXPECT_EQ(p->m_Progress["1"][1], 2u);
    EXPECT_EQ(p->m_nState, 3);
    // Compares every parameter of the sorter row, including the chute and priority it got by the
    // join.
    EXPECT_EQ(Params(p->GetSorterRows()[0]), Params(s.ctrl.GetSorterRows()[0]));
    EXPECT_EQ(p->GetBatchSummaries().size(), 1u);
    EXPECT_EQ(p->GetChuteRows().size(), 1u);
    EXPECT_EQ(p->GetBatchRows().size(), 1u);

    // Damaged: cut short anywhere inside the controller's own part.
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    // Cuts the record 3 and 40 bytes before its end and in the middle, so that reading breaks off
    // at different fields; each time it must throw instead of returning a half-filled controller.
    for (std::size_t nCut : {bytes.size() - 3, bytes.size() - 40, bytes.size() / 2})
    {
        CArchive in(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + nCut));
        // The archive needs the document before the first object is read, as the full record above
        // was also read with one.
        in.m_pElementDocument = &s.doc;
        EXPECT_THROW(in.ReadObject(RUNTIME_CLASS(CGLQUVSorterController)), CArchiveException);
        LeaveLoadedToTest(in);
    }
}

// Older records: the base, then the fields of their version only; a version above the newest is
// refused. A record of version 12 or 13 is written back byte for byte: a controller without a
// chute mode writes version 12 as before, one with a chute mode version 13.
TEST(SorterPlan, OlderRecordsReadTheirOwnFields)
{
    // Each "nVer > n" block below writes the fields that came with version n + 1, so a record of
    // version 8 has the blocks up to "nVer > 7". The order of the blocks is the order in the
    // record and must not change.
    for (int nVer : {1, 4, 8, 11, 12, 13, 14})
    {
        SSorter s;
        CArchive out;
        // The qualified call skips the controller's own Serialize and writes just the base part,
        // so that the version number and fields can follow by hand.
        static_cast<CGLElement&>(s.ctrl).CGLElement::Serialize(out);
        // These fields are in every version. The last text, "2", is the route mode, which is why
        // it is expected for all versions below.
        out << static_cast<std::int32_t>(nVer) << std::string("A2") << std::string("P1")
            << static_cast<std::int32_t>(1) << std::string("2");
        if (nVer > 1)
        {
            out << std::string("0");
            out.WriteCount(0);
        }
        if (nVer > 2)
            out << static_cast<std::int32_t>(0) << std::string("7") << std::string("K")
                << std::string("P1");
        if (nVer > 3)
            out.WriteStringList({"X\\E7A2P1T1.csv"});
        if (nVer > 4)
            out << std::string("X\\E6A2P1T1.csv");
        if (nVer > 5)
            out << std::string("T1");
        if (nVer > 6)
        {
            // Six numbers of which only the last is 1, followed by the delay of 2.5.
            for (int i = 0; i < 6; ++i)
                out << static_cast<std::int32_t>(i == 5 ? 1 : 0);
            out << 2.5f;
            out.WriteCount(0);
            out << static_cast<std::int32_t>(1) << 1.5f;
        }
        if (nVer > 7)
        {
            out.WriteCount(0);
            // The second number, 4, is the state that is checked below.
            out << static_cast<std::int32_t>(2) << static_cast<std::int32_t>(4);
        }
        if (nVer > 8)
        {
            out << static_cast<std::int32_t>(1);
            out.WriteCount(0);
        }
        if (nVer > 9)
            out.WriteCount(0);
        if (nVer > 10)
            out << static_cast<std::int32_t>(1);
        if (nVer > 11)
        {
            out << static_cast<std::int32_t>(3);
            out.WriteCount(0);
            out << static_cast<std::int32_t>(0);
        }
        if (nVer > 12)
            out << std::string("2");
        // Three empty lists end the record in every version, after the fields that depend on it.
        for (int i = 0; i < 3; ++i)
            out.WriteCount(0);
        // A new controller for each version, so that a field absent from the record must still
        // show its starting value: empty text or 0.
        CGLQUVSorterController read;
        CArchive in(out.GetBuffer());
        in.m_pElementDocument = &s.doc;
        // A version above the newest is refused with an exception, so none of the field checks
        // apply to it.
        if (nVer > CGLQUVSorterController::CLASS_VERSION)
        {
            EXPECT_THROW(read.Serialize(in), CArchiveException);
            continue;
        }
        read.Serialize(in);
        // Bytes left over would mean that a field of this version was not read; reading too many
        // would run past the end of the record.
        EXPECT_EQ(in.GetBytesLeft(), 0u) << nVer;
        EXPECT_EQ(read.m_strRouteMode, "2");
        EXPECT_EQ(read.m_strBatchNo, nVer > 2 ? "7" : "");
        EXPECT_EQ(read.m_PlanQueue.size(), nVer > 3 ? 1u : 0u);
        EXPECT_EQ(read.m_strTermFilter, nVer > 5 ? "T1" : "");
        EXPECT_EQ(read.m_fDelay, nVer > 6 ? 2.5f : 0.0f);
        EXPECT_EQ(read.m_nState, nVer > 7 ? 4 : 0);
        EXPECT_EQ(read.m_nFullMode, nVer > 8 ? 1 : 0);
        EXPECT_EQ(read.m_bActivateAllChutes, nVer > 10 ? 1 : 0);
        EXPECT_EQ(read.m_nOriconCount, nVer > 11 ? 3 : 0);
        EXPECT_EQ(read.m_strChuteMode, nVer > 12 ? "2" : "");
        if (nVer >= 12)
        {
            // The version written depends on the chute mode: empty after reading version 12, so 12
            // is written again, and "2" after reading version 13, so 13 is. Older versions are
            // left out because they are not written back in their own form.
            CArchive again;
            read.Serialize(again);
            EXPECT_EQ(again.GetBuffer(), out.GetBuffer()) << nVer;
        }
    }
}
