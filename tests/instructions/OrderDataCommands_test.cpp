/*
 * Runs instruction lines such as GET_ORDERLIST and CALC_PICKCOUNT_FROM_PRODUCT through a worker
 * and checks the variables they leave behind. Two outcomes are kept apart: RunAll tells whether
 * the lines could be carried out, while GetConditionResult tells whether a line that did run found
 * something. A missing product fails the run, for example, while a picking text of NULL runs and
 * only turns the condition false. Variables live as long as the job, so later lines read what
 * earlier ones wrote, and some checks rely on an old value still being there. Each test builds its
 * own job and extends the fixture's product P1 or order file J1 through the live objects.
 */
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "document/QoremuDoc.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "tests/instructions/InstructionJob.h"
#include "tests/support/MessageTexts.h"

#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// A worker in a model whose product master holds P1 (inner cases of 12) and whose order file
// J1 has a picking section of master M, sub-device S and kubun 01 with the lists L1 (open) and
// L2 (picked).
struct SOrderJob : SJob
{
    // The body uses EXPECT rather than ASSERT because ASSERT returns from the function, which a
    // constructor does not allow. A failed registration is therefore reported, but the test
    // carries on.
    SOrderJob()
    {
        doc.SetBatchRun(1);
        auto* pProduct = new CProductMaster;
        // Unit 1 is the one the lines call "inner". Its count of 12 is both what the count row
        // gives back and the size of a whole container when picks are calculated.
        pProduct->SetUnitCount(1, 12);
        pProduct->SetUnitSizeAndVolume(1, 0.4f, 0.3f, 0.2f, 0.024f);
        pProduct->SetUnitTime(1, 0, 1.5f);
        pProduct->SetCategory("food");
        Products().AddProduct("P1", pProduct);

        auto* pInfo = new COrderInfo("J1", CDateTime(), "Picking", "", "PC1");
        pInfo->m_strFilePath = "j1.xml";
        auto* pSection = new COrderSection;
        pSection->m_strOrderMasterDevice = "M";
        pSection->m_strOrderSubDevice = "S";
        pSection->m_strOrderKubun = "01";
        // Each list gets a single line, so the status of that line alone decides whether the list
        // is open: 0 leaves L1 open, 1 makes L2 picked.
        for (const auto& [pszList, nStatus] : {std::pair{"L1", 0}, std::pair{"L2", 1}})
        {
            auto* pLines = new CObList;
            auto* pLine = new COrderData;
            pLine->m_nStatus = nStatus;
            pLine->SetLinks(pInfo, pSection, nullptr);
            pLines->AddTail(pLine);
            pSection->AddOrderList(pszList, pLines, new COrderListAttr);
        }
        // Sections may also be added after the file is registered. Later tests do so through
        // FindOrderInfoByID, and GET_ORDERLIST still finds them.
        pInfo->GetSectionList(COrderInfo::Picking).AddTail(pSection);
        EXPECT_TRUE(Orders().RegisterOrderFile(pInfo));
    }

    // The result of the cast is dereferenced at once, so the document must already hold a database
    // of this type when the constructor body runs. The same goes for Orders().
    CProductMasterDB& Products()
    {
        return *dynamic_cast<CProductMasterDB*>(doc.GetRecord().m_pProductMasterDB.get());
    }
    COrderFileDB& Orders()
    {
        return *dynamic_cast<COrderFileDB*>(doc.GetRecord().m_pOrderFileDB.get());
    }

    // As a member it is built before the constructor body runs, so it also records what the setup
    // shows. Tests that care about one line's messages call Clear first.
    CScopedMessageRecorder messages;
};
} // namespace

TEST(OrderDataCommands, ProductMasterValuesAndPicksOfWholeContainers)
{
    SOrderJob job;
    // The row word is written COUNT here and count in later tests, and both are accepted, so its
    // case does not matter.
    ASSERT_TRUE(job.RunAll({"GET_CATEGORY_BY_PRODUCT_ID, P1, @c",
                            "GET_PRODUCT_MASTER_INFO, P1, inner, COUNT, @d1, @d2, @d3, @d4"}));
    EXPECT_EQ(job.Var("@c"), "food");
    EXPECT_EQ(job.Var("@d1"), "12");
    ASSERT_TRUE(job.RunAll({"GET_PRODUCT_MASTER_INFO, P1, inner, size, @d1, @d2, @d3, @d4",
                            "GET_PRODUCT_MASTER_INFO, P1, inner, time, @t1, @t2, @t3, @t4"}));
    // The size row gives the three lengths and then the volume, which is why the fourth output is
    // 0.024. The texts are compared as floats so that their number of decimals plays no part.
    EXPECT_FLOAT_EQ(std::stof(job.Var("@d1")), 0.4f);
    EXPECT_FLOAT_EQ(std::stof(job.Var("@d4")), 0.024f);
    EXPECT_FLOAT_EQ(std::stof(job.Var("@t1")), 1.5f);
    // An unknown row word and an unknown product both fail the run itself instead of just clearing
    // the condition. The product fails because no default product is set in this job.
    EXPECT_FALSE(job.RunAll({"GET_PRODUCT_MASTER_INFO, P1, inner, weight, @d1, @d2, @d3, @d4"}));
    EXPECT_FALSE(job.RunAll({"GET_CATEGORY_BY_PRODUCT_ID, NOPRODUCT, @c"}));

    // 30 pieces in inner cases of 12: 12, 12, then 6, then nothing.
    ASSERT_TRUE(job.RunAll({"SET_VALUE, @n, 30"}));
    // @n is input and output at once: the line takes the pick off it, so each round starts from
    // what the last one left. From 30 it picks 12 and leaves 18, then 12 and 6, then 6 and 0.
    for (const char* pszExpected : {"12/18", "12/6", "6/0"})
    {
        ASSERT_TRUE(job.RunAll({"CALC_PICKCOUNT_FROM_PRODUCT, @n, P1, Inner, @pick"}));
        EXPECT_TRUE(job.worker.GetConditionResult());
        EXPECT_EQ(job.Var("@pick") + "/" + job.Var("@n"), pszExpected);
    }
    // @n is now 0. The line still runs, but the condition turns false and @pick keeps the 6 of the
    // round before.
    ASSERT_TRUE(job.RunAll({"CALC_PICKCOUNT_FROM_PRODUCT, @n, P1, Inner, @pick"}));
    EXPECT_FALSE(job.worker.GetConditionResult());
    EXPECT_EQ(job.Var("@pick"), "6") << "nothing written";
    ASSERT_TRUE(job.RunAll({"SET_VALUE, @n, 5", "CALC_PICKCOUNT_FROM_PRODUCT, @n, P1, case, @p"}));
    EXPECT_FALSE(job.worker.GetConditionResult()) << "no container of that style";
}

TEST(OrderDataCommands, CartonsAndTheLoadsOfADeviceInOrder)
{
    SOrderJob job;
    auto* pCarton = new CGLBoxOfCarton;
    pCarton->m_strName = "CARTON1";
    pCarton->SetProductCode("P1");
    pCarton->SetKeyText("X");
    // Kind 2 comes back as the word "outer" in the third output.
    pCarton->SetPackUnitKind(2);
    job.doc.AddElement(pCarton, true);
    ASSERT_TRUE(job.RunAll({"GET_PRODUCT_ID_BY_NAME, CARTON1, @p, @e, @s"}));
    EXPECT_EQ(job.Var("@p") + job.Var("@e") + job.Var("@s"), "P1Xouter");

    auto* pConveyor = new CGLConveyer;
    pConveyor->m_strName = "CONV1";
    job.doc.AddElement(pConveyor, true);
    // CONV1 does exist in the document, so this failure comes from its type and not from an
    // unknown name.
    EXPECT_FALSE(job.RunAll({"GET_PRODUCT_ID_BY_NAME, CONV1, @p, @e, @s"})) << "not a carton";
    for (const char* pszName : {"B1", "B2"})
    {
        auto* pBox = new CGLBox;
        pBox->m_strName = pszName;
        job.doc.AddElement(pBox, true);
        // The order of the pushes is what the test reads back: B1 is position 1 and B2 position 2.
        pConveyor->GetWorkList().push_back(pBox);
    }
    // The index counts from the front in both directions; the direction only decides which index
    // is written back. Position 2 in reverse is therefore B2 with 1 as the next index. Position 3
    // lies past the two boxes: the name is emptied, although it held B2 from the row before, and
    // the index becomes -1.
    const struct
    {
        const char* pszIndex;
        const char* pszDirection;
        bool bFound;
        const char* pszName;
        const char* pszNext;
    } cases[] = {
        {"1", "forward", true, "B1", "2"},
        {"2", "Reverse", true, "B2", "1"},
        {"3", "forward", false, "", "-1"},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(job.RunAll(
            {std::string("SET_VALUE, @i, ") + c.pszIndex,
             std::string("GET_DEVICE_NAME_IN_ORDER, CONV1, @i, @name, ") + c.pszDirection}));
        EXPECT_EQ(job.worker.GetConditionResult(), c.bFound) << c.pszIndex;
        EXPECT_EQ(job.Var("@name"), c.pszName) << c.pszIndex;
        EXPECT_EQ(job.Var("@i"), c.pszNext) << c.pszIndex;
    }
    // The boxes belong to the document's elements as well, so the list is emptied to keep the
    // conveyor from pointing at them while the job is torn down.
    pConveyor->GetWorkList().clear();
}

TEST(OrderDataCommands, PickingListTextsAndOpenOrderLists)
{
    SOrderJob job;
    // A record starts with an asterisk and each of its fields ends with a colon, so this text
    // holds three records. Grouping by field 1 meets A, B and A again; the repeated A is dropped
    // and the first-seen order stays, giving *A:*B: and a count of 2.
    ASSERT_TRUE(job.RunAll(
        {"SET_VALUE, @text, *A:X:*B:Y:*A:Z:", "GET_GRPLIST_FROM_PICKINGLIST, @text, 1, @grp, @n"}));
    EXPECT_EQ(job.Var("@grp"), "*A:*B:");
    EXPECT_EQ(job.Var("@n"), "2");
    // Record 2 has just the fields B and Y, so @s is empty and the joined text is BY.
    ASSERT_TRUE(job.RunAll({"GET_PICKING_LIST, @text, 2, @o, @b, @s"}));
    EXPECT_TRUE(job.worker.GetConditionResult());
    EXPECT_EQ(job.Var("@o") + job.Var("@b") + job.Var("@s"), "BY");
    ASSERT_TRUE(job.RunAll({"GET_PICKING_LIST, @text, 0, @o, @b, @s"})); // 0 reads the first
    EXPECT_EQ(job.Var("@o") + job.Var("@b") + job.Var("@s"), "AX");
    // One output is enough: the line does not insist on a variable for every field.
    ASSERT_TRUE(job.RunAll({"GET_PICKING_LIST, NULL, 1, @o"}));
    EXPECT_FALSE(job.worker.GetConditionResult());
    // Unlike the record lookup above, this line does write its outputs for NULL: the old *A:*B:
    // and 2 are replaced by an empty text and 0.
    ASSERT_TRUE(job.RunAll({"GET_GRPLIST_FROM_PICKINGLIST, NULL, 1, @grp, @n"}));
    EXPECT_EQ(job.Var("@grp") + "/" + job.Var("@n"), "/0");

    ASSERT_TRUE(job.RunAll({"GET_ORDERLIST, J1, PickingSection, M, S, 01, @lists, @n"}));
    EXPECT_EQ(job.Var("@n"), "1") << "only the list with a line still to pick";
    auto* pLists = dynamic_cast<CStringList*>(job.worker.GetVariables().GetList("@lists"));
    ASSERT_NE(pLists, nullptr);
    EXPECT_EQ(pLists->m_aTexts, std::vector<std::string>{"L1"});
    // The section word must match in case, unlike the row and style words of the product lines.
    // The next line fails because no order file J9 is registered.
    EXPECT_FALSE(job.RunAll({"GET_ORDERLIST, J1, pickingsection, M, S, 01, @lists, @n"}));
    EXPECT_FALSE(job.RunAll({"GET_ORDERLIST, J9, PickingSection, M, S, 01, @lists, @n"}));
    EXPECT_FALSE(job.RunAll({"GET_ORDERLIST, J1, PickingSection, M, S, 01, lists, @n"}))
        << "the list must be a variable";
}

// The sorter-controller sections of an order file are its "QuvSection" kind; "DozSection" is
// no kind of the order file.
TEST(OrderDataCommands, OpenOrderListsOfTheSorterControllerSections)
{
    SOrderJob job;
    // Master, sub-device and kubun are the same as in the fixture's picking section, so the
    // section kind alone keeps Q1 apart from L1.
    auto* pSection = new COrderSection;
    pSection->m_strOrderMasterDevice = "M";
    pSection->m_strOrderSubDevice = "S";
    pSection->m_strOrderKubun = "01";
    auto* pLines = new CObList;
    auto* pLine = new COrderData;
    // No status is set on this line, and it still counts as one left to pick.
    pLine->SetLinks(job.Orders().FindOrderInfoByID("J1"), pSection, nullptr);
    pLines->AddTail(pLine);
    pSection->AddOrderList("Q1", pLines, new COrderListAttr);
    job.Orders().FindOrderInfoByID("J1")->GetSectionList(COrderInfo::Quv).AddTail(pSection);

    ASSERT_TRUE(job.RunAll({"GET_ORDERLIST, J1, QuvSection, M, S, 01, @lists, @n"}));
    EXPECT_EQ(job.Var("@n"), "1");
    auto* pLists = dynamic_cast<CStringList*>(job.worker.GetVariables().GetList("@lists"));
    ASSERT_NE(pLists, nullptr);
    EXPECT_EQ(pLists->m_aTexts, std::vector<std::string>{"Q1"});
    // Without this, a message recorded earlier could satisfy the check for GET_ORDERLIST below.
    job.messages.Clear();
    EXPECT_FALSE(job.RunAll({"GET_ORDERLIST, J1, DozSection, M, S, 01, @lists2, @n2"}));
    EXPECT_TRUE(job.messages.Contains("GET_ORDERLIST"));
    // The failing line gets a variable name not used before, so a null list here proves that it
    // created nothing.
    EXPECT_EQ(job.worker.GetVariables().GetList("@lists2"), nullptr);
    EXPECT_FALSE(job.RunAll({"GET_ORDERLIST, J1, Man-InOrderSection, M, S, 01, @lists2, @n2"}))
        << "the sections of men and devices bringing goods in hold no order lists to pick";
}

// The time row gives pick, assort, check and penalty time in this order; the colour row ends in
// an integer 0; a style word that is no pack unit reads the loose pieces' values.
TEST(OrderDataCommands, ProductMasterRowsOfTimesColoursAndLoosePieces)
{
    SOrderJob job;
    CProductMaster* pProduct = job.Products().FindProductMaster("P1");
    ASSERT_NE(pProduct, nullptr);
    // Every kind gets a value of its own so that a swapped column shows. The expected "1 4 2 3"
    // means the row reads the kinds in the order 0, 3, 1, 2.
    for (int nKind = 0; nKind < 4; ++nKind)
        pProduct->SetUnitTime(
            1, nKind, 1.0f + static_cast<float>(nKind)); // pick 1 check 2 penalty 3 assort 4
    pProduct->SetUnitColor(0, 0.25f, 0.5f, 0.75f);
    pProduct->SetUnitCount(0, 1);
    ASSERT_TRUE(job.RunAll({"GET_PRODUCT_MASTER_INFO, P1, inner, time, @t1, @t2, @t3, @t4",
                            "GET_PRODUCT_MASTER_INFO, P1, Case, color, @c1, @c2, @c3, @c4",
                            "GET_PRODUCT_MASTER_INFO, P1, Case, count, @n1, @n2, @n3, @n4"}));
    std::string strTimes;
    for (const char* pszName : {"@t1", "@t2", "@t3", "@t4"})
        strTimes += std::to_string(static_cast<int>(std::stof(job.Var(pszName)))) + " ";
    EXPECT_EQ(strTimes, "1 4 2 3 ");
    EXPECT_FLOAT_EQ(std::stof(job.Var("@c1")), 0.25f);
    EXPECT_FLOAT_EQ(std::stof(job.Var("@c3")), 0.75f);
    // Compared as text on purpose: a colour row ending in a float would not read as a plain 0.
    EXPECT_EQ(job.Var("@c4"), "0");
    EXPECT_EQ(job.Var("@n1"), "1") << "the loose pieces' count, not the inner case's 12";
}

// A picking record's first field is a stock location: the device is STOCK and its first two
// characters, the location its last eight; count and time are fields 10 and 7. The worker must
// have its home device.
TEST(OrderDataCommands, PickingDataComesFromTheFirstRecordOnceTheHomeDeviceIsThere)
{
    SOrderJob job;
    const std::string strLine =
        "GET_PICKING_DATA, *0712345678:b:c:d:e:f:90:h:i:24:*99000000:, @dev, @loc, @n, @t";
    // The name is set before any element JM1 exists and is not set again, yet the same line
    // succeeds once the element is added. The home device is thus looked up when the line runs.
    job.worker.SetWorkerLinkName("JM1");
    EXPECT_FALSE(job.RunAll({strLine})) << "no home device";
    auto* pHome = new CGLConveyer;
    pHome->m_strName = "JM1";
    job.doc.AddElement(pHome, true);
    ASSERT_TRUE(job.RunAll({strLine}));
    EXPECT_TRUE(job.worker.GetConditionResult());
    EXPECT_EQ(job.Var("@dev") + "/" + job.Var("@loc") + "/" + job.Var("@n") + "/" + job.Var("@t"),
              "STOCK07/12345678/24/90");
    // Characters of the code page: an area of one double-byte character is the first two.
    ASSERT_TRUE(
        job.RunAll({"GET_PICKING_DATA, *東12345678:b:c:d:e:f:90:h:i:24:, @dev, @loc, @n, @t"}));
    EXPECT_EQ(job.Var("@dev") + "/" + job.Var("@loc"), "STOCK東/12345678");
    ASSERT_TRUE(job.RunAll({"GET_PICKING_DATA, NULL, @dev, @loc, @n, @t"}));
    EXPECT_FALSE(job.worker.GetConditionResult());
}

// A product the master does not hold reads the default product when one is set; without one the
// line shows the message naming the product and fails before writing anything.
TEST(OrderDataCommands, AnUnknownProductReadsTheDefaultProductOrFailsWithTheMessage)
{
    SOrderJob job;
    // A marker value: if the failing line wrote any count before giving up, "kept" would be gone.
    ASSERT_TRUE(job.RunAll({"SET_VALUE, @d1, kept"}));
    EXPECT_FALSE(job.RunAll({"GET_PRODUCT_MASTER_INFO, P9, inner, count, @d1, @d2, @d3, @d4"}));
    EXPECT_EQ(job.Var("@d1"), "kept");
    // ASSERT stops the test here, since calling front() on an empty list is undefined.
    ASSERT_FALSE(RecordedTexts(job.messages).empty());
    EXPECT_EQ(RecordedTexts(job.messages).front(), ResourceMessage(571, "P9"));

    // The default is the P1 object itself, so P9 now answers with P1's values: category food,
    // count 12, and a pick of 12 out of 30.
    job.Products().m_pDefault = job.Products().FindProductMaster("P1");
    ASSERT_TRUE(
        job.RunAll({"GET_CATEGORY_BY_PRODUCT_ID, P9, @c",
                    "GET_PRODUCT_MASTER_INFO, P9, inner, count, @d1, @d2, @d3, @d4",
                    "SET_VALUE, @n, 30", "CALC_PICKCOUNT_FROM_PRODUCT, @n, P9, inner, @p"}));
    EXPECT_EQ(job.Var("@c") + "/" + job.Var("@d1") + "/" + job.Var("@p"), "food/12/12");
}

// Every field of a picking record goes into its own output, in the order of the line's
// arguments; a field written NULL is empty, and a record shorter than fifteen fields leaves the
// rest empty instead of reading on into the next record.
TEST(OrderDataCommands, APickingRecordFillsEveryFieldInOrderAndShortRecordsStayShort)
{
    SOrderJob job;
    const std::string strOutputs = "@o1, @o2, @o3, @o4, @o5, @o6, @o7, @o8, @o9, @o10, @o11, @o12, "
                                   "@o13, @o14, @o15";
    const struct
    {
        const char* pszIndex;
        std::vector<std::string> aFields; // the outputs from the first; the rest are empty
    } cases[] = {
        {"1",
         {"ORD", "BR", "SH", "0712345678", "G", "1.5", "2.5", "3.5", "C9", "24", "2", "K1", "NULL2",
          "K3", "LOC2"}},
        {"2", {"X", ""}}, // NULL is an empty field
        {"3", {"Y", "Z"}},
    };
    // NULL2 in field 13 shows that a field is emptied only when it is exactly NULL and not when it
    // merely begins that way.
    ASSERT_TRUE(job.RunAll({"SET_VALUE, @text, "
                            "*ORD:BR:SH:0712345678:G:1.5:2.5:3.5:C9:24:2:K1:NULL2:K3:LOC2:"
                            "*X:NULL:*Y:Z:"}));
    // The outputs still hold the previous record's fields, so the short records 2 and 3 pass only
    // if the line overwrites the remaining outputs with empty texts.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszIndex);
        ASSERT_TRUE(job.RunAll(
            {std::string("GET_PICKING_LIST, @text, ") + c.pszIndex + ", " + strOutputs}));
        EXPECT_TRUE(job.worker.GetConditionResult());
        std::vector<std::string> aExpected = c.aFields, aGot;
        // Pads the expected fields with empty texts up to the fifteen outputs; record 3 becomes Y,
        // Z and thirteen empty ones.
        aExpected.resize(15);
        for (int i = 1; i <= 15; ++i)
            aGot.push_back(job.Var(("@o" + std::to_string(i)).c_str()));
        EXPECT_EQ(aGot, aExpected);
    }
    ASSERT_TRUE(job.RunAll({"GET_PICKING_LIST, @text, 4, " + strOutputs}));
    EXPECT_FALSE(job.worker.GetConditionResult()) << "no fourth record";
    EXPECT_EQ(job.Var("@o1"), "Y") << "nothing written";
}

// Only the sections of the line's scheduler, sub-device and kubun give their open lists; a
// scheduler no section names gives an empty list, and the line still succeeds.
TEST(OrderDataCommands, OpenOrderListsComeOnlyFromTheSectionsOfTheLinesDevicesAndKubun)
{
    SOrderJob job;
    COrderInfo* pInfo = job.Orders().FindOrderInfoByID("J1");
    ASSERT_NE(pInfo, nullptr);
    // L3 differs from the fixture's section in the kubun and L4 in the sub-device. L5 matches it
    // fully but sits in a second section, so its list must be joined to L1 in section order.
    for (const auto& [pszSub, pszKubun, pszList] :
         {std::tuple{"S", "02", "L3"}, std::tuple{"T", "01", "L4"}, std::tuple{"S", "01", "L5"}})
    {
        auto* pSection = new COrderSection;
        pSection->m_strOrderMasterDevice = "M";
        pSection->m_strOrderSubDevice = pszSub;
        pSection->m_strOrderKubun = pszKubun;
        auto* pLines = new CObList;
        auto* pLine = new COrderData;
        pLine->SetLinks(pInfo, pSection, nullptr);
        pLines->AddTail(pLine);
        pSection->AddOrderList(pszList, pLines, new COrderListAttr);
        pInfo->GetSectionList(COrderInfo::Picking).AddTail(pSection);
    }
    const struct
    {
        const char* pszDevices; // scheduler, sub-device, kubun
        std::vector<std::string> aLists;
    } cases[] = {
        {"M, S, 01", {"L1", "L5"}},
        {"M, S, 02", {"L3"}},
        {"M, T, 01", {"L4"}},
        {"X, S, 01", {}},
    };
    // @lists is reused by all rows, so each run must replace the old contents; otherwise L1 and L5
    // would still be there when L3 is expected.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszDevices);
        ASSERT_TRUE(job.RunAll(
            {std::string("GET_ORDERLIST, J1, PickingSection, ") + c.pszDevices + ", @lists, @n"}));
        EXPECT_EQ(job.Var("@n"), std::to_string(c.aLists.size()));
        auto* pLists = dynamic_cast<CStringList*>(job.worker.GetVariables().GetList("@lists"));
        // This also holds for scheduler X, which no section names: the variable then contains a
        // list without texts, not a null pointer.
        ASSERT_NE(pLists, nullptr);
        EXPECT_EQ(pLists->m_aTexts, c.aLists);
    }
}
