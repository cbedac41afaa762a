/*
 * Runs small order XML files through COrderFileDB::ReadOrderFile and compares three results: the
 * return value, the messages recorded on the way and the tree of file, sections, lists and lines
 * that the database then holds. Input comes from fixture files or from text written to a temporary
 * folder, and the path used for reading is also the key for looking the file up afterwards. The
 * message recorder is created before the read, because the expected texts are compared as a
 * complete, ordered list. Pointers taken from the tree belong to the database and last only as
 * long as it keeps that file.
 */
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "platform/Text.h"
#include "tests/support/MessageTexts.h"
#include "tests/support/TestEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// The name is appended as it stands, so callers pass a bare file name with its extension.
std::string Fixture(const char* pszName)
{
    return TestDataDir() + "/orders/" + pszName;
}

// The file is always called order.xml, and the XML error rows below expect that name in their
// message. Binary mode keeps a line feed as one byte on every platform, so the text on disk is
// exactly the text passed in.
std::string WriteTemp(const std::string& strText)
{
    const std::string strPath = qpath::CreateTempFolder("orderfile") + "/order.xml";
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before the reader opens it.
    std::ofstream(strPath, std::ios::binary) << strText;
    return strPath;
}

// Returns null for an empty list, so a caller can stop with ASSERT_NE instead of taking the head
// of nothing. The cast is unchecked and relies on section lists holding only COrderSection
// objects.
const COrderSection* FirstSection(const COrderInfo& info, int nKind)
{
    const CObList& list = info.GetSectionList(nKind);
    return list.IsEmpty() ? nullptr : static_cast<const COrderSection*>(list.GetHead());
}
} // namespace

TEST(OrderFileReader, DataFileWithoutTimeRegistersAtMidnightWithEveryLineField)
{
    CScopedMessageRecorder rec;
    COrderFileDB db;
    const std::string strPath = Fixture("datafile_without_time.xml");
    ASSERT_TRUE(db.ReadOrderFile(strPath)) << ::testing::PrintToString(RecordedTexts(rec));
    // A clean read is silent. This also makes the two messages checked at the end of the test come
    // from the second read alone.
    EXPECT_EQ(rec.GetCount(), 0u);
    const COrderInfo* pInfo = db.FindOrderInfo(strPath);
    ASSERT_NE(pInfo, nullptr);
    EXPECT_EQ(pInfo->m_strID, "ARR1");
    // A missing time is accepted and stored as 0.0, while a time that cannot be read, such as
    // "soon" in FailureRows, refuses the whole file.
    EXPECT_EQ(pInfo->m_Time.m_dt, 0.0);
    EXPECT_EQ(pInfo->m_strPurpose, "Arrival");
    EXPECT_EQ(pInfo->m_strSubOrderID, "S1");
    EXPECT_EQ(pInfo->m_strProcessCode, "P7");
    EXPECT_EQ(pInfo->m_strFilePath, strPath);

    const COrderSection* pSection = FirstSection(*pInfo, COrderInfo::Arrival);
    ASSERT_NE(pSection, nullptr);
    EXPECT_EQ(pSection->m_strOrderMasterDevice, "Scheduler");
    EXPECT_EQ(pSection->m_strOrderSubDevice, "Dock");
    EXPECT_EQ(pSection->m_strOrderKubun, "01");
    EXPECT_EQ(pSection->m_ListIDs, std::vector<std::string>{"L1"}); // the empty list is skipped
    const COrderListAttr* pAttr = pSection->FindListAttr("L1");
    ASSERT_NE(pAttr, nullptr);
    EXPECT_EQ(pAttr->m_strTo, "Rack1"); // from the upper-case attribute
    EXPECT_EQ(pAttr->m_strFrom, "Dock");

    // Line numbers start at 0, so index 1 is the second line, which also carries m_nLineNo 1. Data
    // slots, read by GetData further down, start at 1 instead.
    const COrderData* pFirst = pSection->FindOrder("L1", 0);
    const COrderData* pSecond = pSection->FindOrder("L1", 1);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pFirst->m_strProductID, "A100");
    EXPECT_EQ(pFirst->m_nQuantity, 12);
    EXPECT_EQ(pFirst->m_nStyle, 1);
    EXPECT_EQ(pFirst->m_strDestination, "D1");
    EXPECT_EQ(pFirst->m_strRoute, "R1");
    EXPECT_EQ(pFirst->GetData(1), "x");
    EXPECT_EQ(pFirst->m_strGroup, "G"); // an empty Grp takes Group
    EXPECT_EQ(pFirst->m_nPriority, 4);
    float r = 0, g = 0, b = 0, t = 0;
    ASSERT_TRUE(pFirst->GetColor(r, g, b));
    // Exact comparison works here because 0.5, 0.25, 1.0 and 3.5 have exact binary forms.
    EXPECT_EQ(r, 0.5f);
    EXPECT_EQ(g, 0.25f);
    EXPECT_EQ(b, 1.0f); // out of range
    ASSERT_TRUE(pFirst->GetTimerCount(t));
    EXPECT_EQ(t, 3.5f);
    // The links are compared as addresses: a line must point to the very file, section and
    // attribute objects in the tree, not to equal copies.
    EXPECT_EQ(pFirst->GetOrderInfo(), pInfo);
    EXPECT_EQ(pFirst->GetSection(), pSection);
    EXPECT_EQ(pFirst->GetListAttr(), pAttr);
    EXPECT_EQ(pFirst->m_strListID, "L1");
    // A quantity that is not a number becomes 0 without a message and the line stays, unlike a bad
    // style or timer count, which costs the line its whole list.
    EXPECT_EQ(pSecond->m_nQuantity, 0); // not a number
    EXPECT_EQ(pSecond->m_nStyle, 0);
    EXPECT_EQ(pSecond->m_nLineNo, 1);

    // The same file again fails on its ID and leaves the database as it was.
    EXPECT_FALSE(db.ReadOrderFile(strPath));
    // There are two entries, not three: the texts of 514 and 620 are joined into one message, and
    // 593 follows as the file is given up.
    EXPECT_EQ(RecordedTexts(rec),
              (std::vector<std::string>{ResourceMessage(514) + ResourceMessage(620, "ARR1"),
                                        ResourceMessage(593)}));
    // The same pointer must come back, since a refused read may neither delete nor rebuild the
    // tree already registered. A different ID under the same path would replace it, as a later
    // test shows.
    EXPECT_EQ(db.FindOrderInfo(strPath), pInfo);
}

// The expected order is worked out with the same generator instead of being written down, so the
// test checks the insertion rule and not one particular drawn number.
TEST(OrderFileReader, ShuffleKeyOrdersListsByTheKeysFirstDraw)
{
    qrand::Seed(7);
    const int r = qrand::Next();
    std::vector<std::string> aExpected{"A"};
    // Adding 1 keeps A in front, since nothing is inserted at index 0. The minimum keeps the
    // iterator inside the vector: with an odd r, r % 2 + 1 is 2 while only one element exists, so
    // B goes to the end.
    aExpected.insert(aExpected.begin() + std::min(r % 2 + 1, 1), "B");
    // The same r is used again instead of a second draw, because the generator restarts from the
    // key for each list.
    aExpected.insert(aExpected.begin() + std::min(r % 3 + 1, 2), "C");

    CScopedMessageRecorder rec;
    COrderFileDB db;
    const std::string strPath = Fixture("shuffled_lists.xml");
    ASSERT_TRUE(db.ReadOrderFile(strPath));
    const COrderInfo* pInfo = db.FindOrderInfo(strPath);
    ASSERT_NE(pInfo, nullptr);
    EXPECT_EQ(pInfo->m_Time.Format("%Y-%m-%d %H:%M:%S"), "2026-12-14 08:30:00");
    const COrderSection* pSection = FirstSection(*pInfo, COrderInfo::Picking);
    ASSERT_NE(pSection, nullptr);
    EXPECT_EQ(pSection->m_ListIDs, aExpected);
}

TEST(OrderFileReader, BadStyleDropsOnlyItsOwnList)
{
    CScopedMessageRecorder rec;
    COrderFileDB db;
    const std::string strPath = Fixture("bad_style_second_list.xml");
    // The read still succeeds: a bad line is reported and costs its list, but not the section or
    // the file.
    ASSERT_TRUE(db.ReadOrderFile(strPath));
    EXPECT_EQ(RecordedTexts(rec), std::vector<std::string>{ResourceMessage(592, "Pallet")});
    const COrderSection* pSection =
        FirstSection(*db.FindOrderInfo(strPath), COrderInfo::Initialize);
    ASSERT_NE(pSection, nullptr);
    EXPECT_EQ(pSection->m_ListIDs, (std::vector<std::string>{"First", "Third"}));
    // The list after the dropped one must arrive with its fields intact, which shows that reading
    // went on normally past the bad list.
    EXPECT_EQ(pSection->FindOrder("Third", 0)->m_nStyle, 2);
}

// A timer count too large for a float would make a timer that never runs out: its line is bad,
// with the attribute's message, and only its own list is dropped.
TEST(OrderFileReader, ATimerCountBeyondAFloatDropsItsList)
{
    CScopedMessageRecorder rec;
    COrderFileDB db;
    // The largest float is about 3.4e38, so 1e39 is an ordinary double that has no finite float
    // value. The good list with 5 stands beside it to show that only the list called Broken goes.
    const std::string strPath = WriteTemp(
        "<?xml version=\"1.0\"?>\n<KLUV-VemtoMind-OrderFile><GeneralInfo Version=\"1.0\"/>"
        "<OrderFileInfo ID=\"T\" Purpose=\"Initialize\"/><InitializeSection>"
        "<OrderInfo OrderMasterDevice=\"Manager\"/>"
        "<OrderList ID=\"First\"><Order ProductID=\"a\" TimerCount=\"5\"/></OrderList>"
        "<OrderList ID=\"Broken\"><Order ProductID=\"b\" TimerCount=\"1e39\"/></OrderList>"
        "</InitializeSection></KLUV-VemtoMind-OrderFile>");
    ASSERT_TRUE(db.ReadOrderFile(strPath));
    // An unusable value gives the same message, 589 with the attribute's name, as an attribute
    // that is absent, as in the rows for Version and ID below.
    EXPECT_EQ(RecordedTexts(rec), std::vector<std::string>{ResourceMessage(589, "TimerCount")});
    const COrderSection* pSection =
        FirstSection(*db.FindOrderInfo(strPath), COrderInfo::Initialize);
    ASSERT_NE(pSection, nullptr);
    EXPECT_EQ(pSection->m_ListIDs, (std::vector<std::string>{"First"}));
    float fTimer = 0.0f;
    ASSERT_TRUE(pSection->FindOrder("First", 0)->GetTimerCount(fTimer));
    EXPECT_FLOAT_EQ(fTimer, 5.0f);
}

// Each row is one document with its exact messages and result. Rows that expect true together with
// messages mark problems the reader reports but reads past, such as a missing GeneralInfo or
// Version.
TEST(OrderFileReader, FailureRows)
{
    const std::string strHead = "<?xml version=\"1.0\"?>\n";
    // A complete, valid pair of header elements. Rows about sections start from it, so the only
    // thing wrong is what the row names.
    const std::string strInfo =
        "<GeneralInfo Version=\"1\"/><OrderFileInfo ID=\"F\" Purpose=\"Option\"/>";
    // One valid list. The row about repeated IDs writes it twice in a section and expects the
    // second copy to be skipped with message 557.
    const std::string strList = "<OrderList ID=\"L\"><Order ProductID=\"p\"/></OrderList>";
    struct SRow
    {
        const char* pszWhat;
        std::string strXml;
        // Compared as a whole, so an extra message, a missing one or a changed order fails the
        // row.
        std::vector<std::string> aMessages;
        bool bResult;
    };
    // In these rows 588 names a missing element and 589 a missing attribute. Message 593 comes
    // last when a file is refused after its root was accepted; a wrong root gives 594 alone, and
    // broken XML gives only the parser's text. An OrderInfo without OrderMasterDevice refuses the
    // file, yet the row with skipped lists has no OrderInfo at all and is accepted.
    const SRow aRows[] = {
        {"other root", "<OrderFile>" + strInfo + "</OrderFile>", {ResourceMessage(594)}, false},
        {"no GeneralInfo, no sections",
         "<VemtoMind-DataFile><OrderFileInfo ID=\"F\" Purpose=\"Option\"/></VemtoMind-DataFile>",
         {ResourceMessage(588, "GeneralInfo")},
         true},
        {"no Version",
         "<VemtoMind-DataFile><GeneralInfo/><OrderFileInfo ID=\"F\" Purpose=\"x\"/>"
         "</VemtoMind-DataFile>",
         {ResourceMessage(589, "Version")},
         true},
        {"no OrderFileInfo",
         "<VemtoMind-DataFile><GeneralInfo Version=\"1\"/></VemtoMind-DataFile>",
         {ResourceMessage(588, "OrderFileInfo"), ResourceMessage(595, ""), ResourceMessage(593)},
         false},
        {"no ID",
         "<VemtoMind-DataFile><GeneralInfo Version=\"1\"/><OrderFileInfo Purpose=\"x\"/>"
         "</VemtoMind-DataFile>",
         {ResourceMessage(589, "ID"), ResourceMessage(593)},
         false},
        {"no Purpose",
         "<VemtoMind-DataFile><GeneralInfo Version=\"1\"/><OrderFileInfo ID=\"F\"/>"
         "</VemtoMind-DataFile>",
         {ResourceMessage(589, "Purpose"), ResourceMessage(593)},
         false},
        {"bad time",
         "<VemtoMind-DataFile><GeneralInfo Version=\"1\"/>"
         "<OrderFileInfo ID=\"F\" Time=\"soon\" Purpose=\"x\"/></VemtoMind-DataFile>",
         {ResourceMessage(595, "soon"), ResourceMessage(593)},
         false},
        {"no OrderMasterDevice",
         "<VemtoMind-DataFile>" + strInfo + "<OptionSection><OrderInfo/>" + strList +
             "</OptionSection></VemtoMind-DataFile>",
         {ResourceMessage(589, "OrderMasterDevice"), ResourceMessage(593)},
         false},
        {"no OrderList",
         "<VemtoMind-DataFile>" + strInfo +
             "<OptionSection><OrderInfo OrderMasterDevice=\"M\"/></OptionSection>"
             "</VemtoMind-DataFile>",
         {ResourceMessage(588, "OrderList"), ResourceMessage(593)},
         false},
        {"list without ID and a repeated list ID are skipped",
         "<VemtoMind-DataFile>" + strInfo + "<OptionSection>" + "<OrderList><Order/></OrderList>" +
             strList + strList + "</OptionSection></VemtoMind-DataFile>",
         {ResourceMessage(589, "ID"), ResourceMessage(557, "L")},
         true},
        {"not XML",
         "<VemtoMind-DataFile>",
         {"XML Read Error!\n\nFileName: order.xml\nLine: 2"},
         false},
        // Two files run together: the second would be dropped unseen.
        {"a second root element",
         "<VemtoMind-DataFile>" + strInfo + "</VemtoMind-DataFile>\n<VemtoMind-DataFile>" +
             strInfo + "</VemtoMind-DataFile>",
         {"XML Read Error!\n\nFileName: order.xml\nLine: 3"},
         false},
        {"a line that gives its quantity twice",
         "<VemtoMind-DataFile>" + strInfo +
             "<OptionSection><OrderInfo OrderMasterDevice=\"M\"/><OrderList ID=\"L\">\n"
             "<Order ProductID=\"p\" Quantity=\"2\" Quantity=\"20\"/></OrderList>"
             "</OptionSection></VemtoMind-DataFile>",
         {"XML Read Error!\n\nFileName: order.xml\nLine: 3"},
         false},
    };
    for (const SRow& row : aRows)
    {
        // A new recorder and database per row keep messages apart. They also matter because the
        // rows reuse the ID "F", which a shared database would refuse as already registered.
        CScopedMessageRecorder rec;
        COrderFileDB db;
        const std::string strPath = WriteTemp(strHead + row.strXml);
        // EXPECT with the row's label, not ASSERT, so one failing row does not hide the ones after
        // it.
        EXPECT_EQ(db.ReadOrderFile(strPath), row.bResult) << row.pszWhat;
        EXPECT_EQ(RecordedTexts(rec), row.aMessages) << row.pszWhat;
        // Lookup must agree with the result: a refused file leaves no half-built entry behind, and
        // an accepted one is registered even if it gave messages.
        EXPECT_EQ(db.FindOrderInfo(strPath) != nullptr, row.bResult) << row.pszWhat;
    }
}

// Sections are read kind by kind in the reader's order, so a failing initialize section is met
// before a failing picking section written above it; sections of one kind keep document order;
// a path read again with another ID replaces its file, its progress counts going with it.
TEST(OrderFileReader, SectionsGoKindByKindAndAPathReadAgainReplacesItsFile)
{
    // The head leaves the root element open and strTail closes it, so the text between them must
    // be complete elements.
    const std::string strHead =
        "<?xml version=\"1.0\"?>\n<KLUV-VemtoMind-OrderFile><GeneralInfo Version=\"1\"/>";
    const std::string strTail = "</KLUV-VemtoMind-OrderFile>";
    {
        CScopedMessageRecorder rec;
        COrderFileDB db;
        // Both sections are faulty in different ways: the picking section has no OrderList, which
        // would give 588, and the initialize section has no OrderMasterDevice, which gives 589.
        // Only the 589 is expected, so the message tells which section was read first and that
        // reading stopped there.
        const std::string strPath =
            WriteTemp(strHead + "<OrderFileInfo ID=\"F\" Purpose=\"Arrival\"/>" +
                      "<PickingSection><OrderInfo OrderMasterDevice=\"M\"/></PickingSection>"
                      "<InitializeSection><OrderInfo/><OrderList ID=\"L\"><Order/></OrderList>"
                      "</InitializeSection>" +
                      strTail);
        EXPECT_FALSE(db.ReadOrderFile(strPath));
        EXPECT_EQ(RecordedTexts(rec),
                  (std::vector<std::string>{ResourceMessage(589, "OrderMasterDevice"),
                                            ResourceMessage(593)}));
    }

    CScopedMessageRecorder rec;
    COrderFileDB db;
    // Builds the same document under a given ID. Both sections use the list ID "L", which is
    // allowed because a repeated ID is refused only within one section. R1 needs 2 of P1 and R2
    // needs 1 of P2.
    auto file = [&](const char* pszID)
    {
        return strHead + "<OrderFileInfo ID=\"" + pszID + "\" Purpose=\"Arrival\"/>" +
               "<AssortSection><OrderInfo OrderMasterDevice=\"First\"/>"
               "<OrderList ID=\"L\"><Order ProductID=\"P1\" Quantity=\"2\" Route=\"R1\"/>"
               "</OrderList></AssortSection>"
               "<AssortSection><OrderInfo OrderMasterDevice=\"Second\"/>"
               "<OrderList ID=\"L\"><Order ProductID=\"P2\" Quantity=\"1\" Route=\"R2\"/>"
               "</OrderList></AssortSection>" +
               strTail;
    };
    const std::string strPath = WriteTemp(file("A"));
    ASSERT_TRUE(db.ReadOrderFile(strPath)) << ::testing::PrintToString(RecordedTexts(rec));
    // This reference points into the tree of file "A". Reading the path again replaces that tree,
    // so it must not be used after that.
    const CObList& sections = db.FindOrderInfo(strPath)->GetSectionList(COrderInfo::Assort);
    ASSERT_EQ(sections.GetCount(), 2u);
    EXPECT_EQ(static_cast<const COrderSection*>(sections.GetAt(0))->m_strOrderMasterDevice,
              "First");
    EXPECT_EQ(static_cast<const COrderSection*>(sections.GetAt(1))->m_strOrderMasterDevice,
              "Second");
    // 0 means that something is still lacking: nothing has been recorded yet toward the 2 of P1.
    EXPECT_EQ(db.IsRouteComplete("A", "R1"), 0);

    std::ofstream(strPath, std::ios::binary | std::ios::trunc) << file("B");
    ASSERT_TRUE(db.ReadOrderFile(strPath)) << ::testing::PrintToString(RecordedTexts(rec));
    EXPECT_EQ(rec.GetCount(), 0u);
    // One entry, not two: the new file takes the place of the old one under the same path.
    EXPECT_EQ(db.m_Files.GetCount(), 1u);
    ASSERT_NE(db.FindOrderInfo(strPath), nullptr);
    EXPECT_EQ(db.FindOrderInfo(strPath)->m_strID, "B");
    EXPECT_EQ(db.FindOrderInfoByID("A"), nullptr);
    // A file the database does not know counts as complete, so 1 here shows that the counts of "A"
    // are gone, not that its goods were delivered.
    EXPECT_EQ(db.IsRouteComplete("A", "R1"), 1); // its counts went with it
    EXPECT_EQ(db.IsRouteComplete("B", "R1"), 0);
    db.RecordProgress("B", "", "R1", "P1", 2);
    EXPECT_EQ(db.IsRouteComplete("B", "R1"), 1);
}

// With a fixed key the C runtime's generator is seeded again for every list, so each list of
// every section draws the same first value r (61 for the key 7, 48 for 3): the list after the
// first n goes after position r mod (n + 1). Without a key the lists keep document order.
TEST(OrderFileReader, AFixedShuffleKeyGivesEverySectionTheSameOrder)
{
    // For key 3 the drawn value is 48. B goes to index 48 mod 2 + 1 = 1, C to 48 mod 3 + 1 = 1, D
    // to 48 mod 4 + 1 = 1 and E to 48 mod 5 + 1 = 4, which gives A, D, C, B, E. For key 7 the
    // value is 61: B goes to the end, then C, D and E each go to index 2.
    const struct
    {
        const char* pszKey;
        std::vector<std::string> order;
    } aCases[] = {{"7", {"A", "B", "E", "D", "C"}},
                  {"3", {"A", "D", "C", "B", "E"}},
                  {"", {"A", "B", "C", "D", "E"}}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszKey);
        std::string strLists;
        for (const char* psz : {"A", "B", "C", "D", "E"})
            strLists += std::string("<OrderList ID=\"") + psz + "\"><Order ProductID=\"p\"/>" +
                        "</OrderList>";
        // The same section text is written twice into the file. If the generator ran on from one
        // section to the next instead of restarting, the second would come out in another order.
        const std::string strSection = std::string("<PickingSection><OrderInfo ") +
                                       "OrderMasterDevice=\"M\" ShuffleKey=\"" + c.pszKey + "\"/>" +
                                       strLists + "</PickingSection>";
        CScopedMessageRecorder rec;
        COrderFileDB db;
        const std::string strPath = WriteTemp(
            "<?xml version=\"1.0\"?>\n<KLUV-VemtoMind-OrderFile><GeneralInfo Version=\"1\"/>"
            "<OrderFileInfo ID=\"S\" Purpose=\"Shipment\"/>" +
            strSection + strSection + "</KLUV-VemtoMind-OrderFile>");
        ASSERT_TRUE(db.ReadOrderFile(strPath)) << ::testing::PrintToString(RecordedTexts(rec));
        const CObList& sections = db.FindOrderInfo(strPath)->GetSectionList(COrderInfo::Picking);
        ASSERT_EQ(sections.GetCount(), 2u);
        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_EQ(static_cast<const COrderSection*>(sections.GetAt(i))->m_ListIDs, c.order)
                << i;
    }
}
