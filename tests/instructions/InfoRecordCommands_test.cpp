/*
 * Runs instruction lines through a worker and checks what they do to the records and lists kept in
 * that worker's variables. A test puts records in with NEW_INFO or directly through SetList, runs
 * the lines, then reads results back as text with Var or as typed objects with Held. Variables
 * outlive a single RunAll, so later lines in a test work on what earlier ones left, and the order
 * of the calls matters. Failing lines are checked as well, including what they leave stored or
 * removed. Records are made with new and handed to a variable or a list; no test deletes them.
 */
#include "control/DepalRule.h"
#include "data/DataRecords.h"
#include "data/LabelRecords.h"
#include "data/OrderRecords.h"
#include "data/PickingRecords.h"
#include "platform/ObList.h"
#include "tests/instructions/InstructionJob.h"
#include "workers/ParametersOfILM.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Adds typed access to the worker's variables, so a test can look at the very object a command
// works on and not just at its text.
struct SRecordJob : SJob
{
    CParametersOfILM& Vars() { return worker.GetVariables(); }
    // Gives null both when the variable holds nothing and when it holds an object of another type,
    // so one null check covers presence and kind together.
    template <class T> T* Held(const char* pszName)
    {
        return dynamic_cast<T*>(Vars().GetList(pszName));
    }
    // The list is stored before it is filled. The returned reference is the object the variable
    // holds, so records added through it are seen by the commands, and removals by the commands
    // are seen through it.
    CObList& NewList(const char* pszName)
    {
        auto* pList = new CObList;
        Vars().SetList(pszName, pList);
        return *pList;
    }
};

// Builds the contents of a pallet from pairs of product and count, such as {"A", 10}, {"B", 4}.
// The caller has to hand the new object on; the tests here give it to SetList at once.
CPalletProductsLinkInfo* Amounts(std::initializer_list<std::pair<const char*, int>> amounts)
{
    auto* pInfo = new CPalletProductsLinkInfo;
    for (const auto& [pszProduct, n] : amounts)
        pInfo->AddProduct(pszProduct, n);
    return pInfo;
}
} // namespace

// A name without "@" is refused. The second run starts with a plain list in @x, for which
// Held<CPickingInfo> would give null, so a non-null result shows that the record took the list's
// place.
TEST(InfoRecordCommands, NewInfoNeedsAVariableAndReplacesWhatItHeld)
{
    SRecordJob job;
    EXPECT_FALSE(job.RunAll({"NEW_INFO, PICKING, x"}));
    job.Vars().SetList("@x", new CObList);
    ASSERT_TRUE(job.RunAll({"NEW_INFO, PICKING, @x"}));
    const auto* pInfo = job.Held<CPickingInfo>("@x");
    ASSERT_NE(pInfo, nullptr);
    EXPECT_EQ(pInfo->m_nVersion, 4);
    EXPECT_EQ(pInfo->m_nPickingCount, 0);
    EXPECT_TRUE(pInfo->m_strLocation.empty());
}

// Fields go in and come out through variables, and a failed match of the name, the record or the
// value variable makes the line fail.
TEST(InfoRecordCommands, PickingFieldsAreReadAndWrittenByTheirExactNames)
{
    SRecordJob job;
    // PICKING_TIME is read before anything writes it, so it shows the starting value of a new
    // record. The texts FOOD and 12 are first put in variables because the set command does not
    // take a literal value.
    ASSERT_TRUE(job.RunAll({"NEW_INFO, PICKING, @x", "GET_PICKING_INFO_VALUE, @x, PICKING_TIME, @t",
                            "SET_VALUE, @k, FOOD", "SET_PICKING_INFO_VALUE, @x, KUBUN2, @k",
                            "SET_VALUE, @n, 12", "SET_PICKING_INFO_VALUE, @x, STOCK_COUNT, @n",
                            "GET_PICKING_INFO_VALUE, @x, KUBUN2, @k2",
                            "GET_PICKING_INFO_VALUE, @x, STOCK_COUNT, @s"}));
    // Compared as a number, so the check does not depend on how many decimals the text carries.
    EXPECT_FLOAT_EQ(std::stof(job.Var("@t")), 0.0f);
    EXPECT_EQ(job.Var("@k2"), "FOOD");
    EXPECT_EQ(job.Var("@s"), "12");
    const auto* pInfo = job.Held<CPickingInfo>("@x");
    ASSERT_NE(pInfo, nullptr);
    EXPECT_EQ(pInfo->m_nPickingCount, 0) << "only the named field changes";
    EXPECT_EQ(pInfo->m_nVersion, 4);

    // In turn: an attribute in lower case, a record name without "@", a literal where a variable
    // is needed, and a variable that was never set. Each runs on its own, as a failure would keep
    // the lines after it from being reached.
    for (const char* pszLine :
         {"GET_PICKING_INFO_VALUE, @x, kubun2, @v", "GET_PICKING_INFO_VALUE, x, KUBUN2, @v",
          "SET_PICKING_INFO_VALUE, @x, STOCK_COUNT, 12",
          "GET_PICKING_INFO_VALUE, @nothing, KUBUN2, @v"})
        EXPECT_FALSE(job.RunAll({pszLine})) << pszLine;
}

// Each of the fourteen names reaches its own field of the record, written from a variable and
// read back into one.
TEST(InfoRecordCommands, EveryPickingFieldIsReachedByItsOwnName)
{
    // The values all differ, so a name that reached a neighbour's field would show up as a wrong
    // value.
    const struct
    {
        const char* pszAttribute;
        const char* pszValue;
    } fields[] = {
        {"LOCATION", "01020304"}, {"SYOUHIN_CODE", "P77"},   {"PICKING_COUNT", "3"},
        {"STOCK_COUNT", "40"},    {"OUTER_COUNT", "6"},      {"CASE_ID", "CASE9"},
        {"DEST_BARCODE", "BC5"},  {"DEST_DEVICE", "CONV_2"}, {"DEST_LOCATION", "01-02-03"},
        {"PICKING_TIME", "7"},    {"KUBUN1", "K1"},          {"KUBUN2", "K2"},
        {"KUBUN3", "K3"},         {"SHIWAKE_CODE", "S8"},
    };
    SRecordJob job;
    Texts lines = {"NEW_INFO, PICKING, @x"};
    // All fields are written before the first is read. A write landing in another field would
    // therefore still be visible at the end. @in is reused, which works because each write follows
    // its own SET_VALUE.
    for (const auto& f : fields)
    {
        lines.push_back(std::string("SET_VALUE, @in, ") + f.pszValue);
        lines.push_back(std::string("SET_PICKING_INFO_VALUE, @x, ") + f.pszAttribute + ", @in");
    }
    // Each value is read into a variable named after its attribute, so KUBUN1 ends up in @KUBUN1
    // and no read overwrites another.
    for (const auto& f : fields)
        lines.push_back(std::string("GET_PICKING_INFO_VALUE, @x, ") + f.pszAttribute + ", @" +
                        f.pszAttribute);
    ASSERT_TRUE(job.RunAll(lines));
    for (const auto& f : fields)
    {
        const std::string strRead = job.Var((std::string("@") + f.pszAttribute).c_str());
        if (std::string(f.pszAttribute) == "PICKING_TIME")
            EXPECT_FLOAT_EQ(std::stof(strRead), 7.0f);
        else
            EXPECT_EQ(strRead, f.pszValue) << f.pszAttribute;
    }
    // The record itself holds each value in its own place, for the picking logic that reads it.
    const auto* pInfo = job.Held<CPickingInfo>("@x");
    ASSERT_NE(pInfo, nullptr);
    // The slashes keep the borders between the ten texts visible, so a value that slipped into the
    // next field cannot give the same joined text.
    EXPECT_EQ(pInfo->m_strLocation + "/" + pInfo->m_strProductCode + "/" + pInfo->m_strCaseID +
                  "/" + pInfo->m_strDestBarCode + "/" + pInfo->m_strDestDevice + "/" +
                  pInfo->m_strDestLocation + "/" + pInfo->m_strKubun1 + "/" + pInfo->m_strKubun2 +
                  "/" + pInfo->m_strKubun3 + "/" + pInfo->m_strShiwakeCode,
              "01020304/P77/CASE9/BC5/CONV_2/01-02-03/K1/K2/K3/S8");
    EXPECT_EQ(pInfo->m_nPickingCount, 3);
    EXPECT_EQ(pInfo->m_nStockCount, 40);
    EXPECT_EQ(pInfo->m_nOuterCount, 6);
    EXPECT_EQ(pInfo->m_nPickingTime, 7);
    EXPECT_EQ(pInfo->m_nVersion, 4);
}

// The order of the arguments of Set is device, location, bar code, product, picking count, return
// count. The reads confirm it: 5 comes back as PICKING_COUNT and 2 as RETURN_COUNT.
TEST(InfoRecordCommands, ReturnRecordFields)
{
    SRecordJob job;
    auto* pReturn = new CPickingReturnInfo;
    pReturn->Set("DEV", "01-02-03", "BC", "P1", 5, 2);
    job.Vars().SetList("@r", pReturn);
    ASSERT_TRUE(job.RunAll({"GET_RETURN_INFO_VALUE, @r, RETURN_DEVICE, @d",
                            "GET_RETURN_INFO_VALUE, @r, SYOUHIN_CODE, @p",
                            "GET_RETURN_INFO_VALUE, @r, RETURN_COUNT, @c"}));
    // DEV, P1 and 2 joined without separators.
    EXPECT_EQ(job.Var("@d") + job.Var("@p") + job.Var("@c"), "DEVP12");
    // The other three fields, each by its own name.
    ASSERT_TRUE(job.RunAll({"GET_RETURN_INFO_VALUE, @r, RETURN_LOCATION, @l",
                            "GET_RETURN_INFO_VALUE, @r, RETURN_BARCODE, @b",
                            "GET_RETURN_INFO_VALUE, @r, PICKING_COUNT, @n"}));
    EXPECT_EQ(job.Var("@l") + "/" + job.Var("@b") + "/" + job.Var("@n"), "01-02-03/BC/5");
    // STOCK_COUNT is a name of the picking record; the return record does not know it.
    EXPECT_FALSE(job.RunAll({"GET_RETURN_INFO_VALUE, @r, STOCK_COUNT, @c"}));
}

// Adding to a list must copy, because scripts reuse one variable for record after record.
TEST(InfoRecordCommands, AddedCopiesStayIndependentOfTheirRecord)
{
    SRecordJob job;
    // The count is 1 at the first add, 2 at the second and 3 at the end. With copies put at the
    // head the list reads 2, 1; if it held the record itself, both places would read 3.
    ASSERT_TRUE(job.RunAll({"NEW_LIST, @L", "NEW_INFO, PICKING, @x", "SET_VALUE, @n, 1",
                            "SET_PICKING_INFO_VALUE, @x, PICKING_COUNT, @n",
                            "ADD_HEAD_TO_PICKING_INFO_LIST, @L, @x", "SET_VALUE, @n, 2",
                            "SET_PICKING_INFO_VALUE, @x, PICKING_COUNT, @n",
                            "ADD_HEAD_TO_PICKING_INFO_LIST, @L, @x", "SET_VALUE, @n, 3",
                            "SET_PICKING_INFO_VALUE, @x, PICKING_COUNT, @n"}));
    const auto* pList = job.Held<CObList>("@L");
    ASSERT_NE(pList, nullptr);
    ASSERT_EQ(pList->GetCount(), 2u);
    EXPECT_EQ(dynamic_cast<CPickingInfo*>(pList->GetAt(0))->m_nPickingCount, 2);
    EXPECT_EQ(dynamic_cast<CPickingInfo*>(pList->GetAt(1))->m_nPickingCount, 1);
    EXPECT_NE(pList->GetAt(0), job.Vars().GetList("@x"));

    // Home and product label records go to the tail as copies.
    auto* pProduct = new CLabelInfoOfOneProduct;
    pProduct->m_strProduct = "P1";
    pProduct->AddLabel("S1", "C1", 4);
    job.Vars().SetList("@prod", pProduct);
    job.Vars().SetList("@home", new CLabelInfoOfOneHome);
    // The product is copied into the home and the home into the list, so the copy of a home has to
    // bring its products along.
    ASSERT_TRUE(job.RunAll(
        {"NEW_LIST, @H",
         "ADD_LABEL_INFO_OF_ONE_HOME_ONE_PRODUCT_TO_LABEL_INFO_OF_ONE_HOME, @home, @prod",
         "ADD_LABEL_INFO_OF_ONE_HOME_TO_LABEL_INFO_LIST, @H, @home"}));
    // Changes the original after both adds. The product reached through @H must still read P1.
    pProduct->m_strProduct = "CHANGED";
    const auto* pHomes = job.Held<CObList>("@H");
    ASSERT_EQ(pHomes->GetCount(), 1u);
    const auto* pHome = dynamic_cast<CLabelInfoOfOneHome*>(pHomes->GetAt(0));
    ASSERT_EQ(pHome->m_Products.GetCount(), 1u);
    EXPECT_EQ(dynamic_cast<CLabelInfoOfOneProduct*>(pHome->m_Products.GetAt(0))->m_strProduct,
              "P1");
    // @home holds a home label record, not a picking record, so the add is refused.
    EXPECT_FALSE(job.RunAll({"ADD_HEAD_TO_PICKING_INFO_LIST, @L, @home"}));
}

// Each remove command takes the first record off its list and spreads its fields over the named
// variables. The kind of the head is checked before it is taken.
TEST(InfoRecordCommands, RemoveOneTakesTheHeadAndStoresItsValues)
{
    SRecordJob job;
    auto* pDelivery = new CDeliveryInfo;
    pDelivery->m_strHomeNo = "H7";
    pDelivery->m_strProductInfo = "P1";
    pDelivery->m_nShippingCount = 10;
    pDelivery->m_nExistCount = 3;
    job.NewList("@D").AddTail(pDelivery);
    // A literal HomeNo stores nothing, but the head is still taken.
    ASSERT_TRUE(job.RunAll({"REMOVE_ONE_ELEMENT_FROM_DELIVERY_INFO_LIST, @D, home, @p, @s, @e"}));
    EXPECT_EQ(job.Var("@p") + "/" + job.Var("@s") + "/" + job.Var("@e"), "P1/10/3");
    EXPECT_EQ(job.Var("home"), "");
    EXPECT_TRUE(job.Held<CObList>("@D")->IsEmpty());

    // An empty list, or a head of another kind, fails and removes nothing.
    EXPECT_FALSE(job.RunAll({"REMOVE_ONE_ELEMENT_FROM_DELIVERY_INFO_LIST, @D, @h, @p, @s, @e"}));
    // The list was emptied above, so this picking record is the head that the delivery command
    // meets; the count of 1 afterwards shows it was left in place.
    job.Held<CObList>("@D")->AddTail(new CPickingInfo);
    EXPECT_FALSE(job.RunAll({"REMOVE_ONE_ELEMENT_FROM_DELIVERY_INFO_LIST, @D, @h, @p, @s, @e"}));
    EXPECT_EQ(job.Held<CObList>("@D")->GetCount(), 1u);

    // A home without products gives an empty list of its products.
    auto* pHome = new CLabelInfoOfOneHome;
    pHome->m_strHome = "H1";
    job.NewList("@H").AddTail(pHome);
    ASSERT_TRUE(
        job.RunAll({"REMOVE_ONE_HOME_LABEL_INFO_ELEMENT_FROM_LABEL_INFO_LIST, @H, @h, @plist"}));
    EXPECT_EQ(job.Var("@h"), "H1");
    ASSERT_NE(job.Held<CObList>("@plist"), nullptr);
    EXPECT_TRUE(job.Held<CObList>("@plist")->IsEmpty());
    // The home's results go in under the names as written, a name without "@" too; its products
    // come as copies, in order.
    auto* pFull = new CLabelInfoOfOneHome;
    pFull->m_strHome = "H2";
    for (const char* pszProduct : {"PA", "PB"})
    {
        auto* p = new CLabelInfoOfOneProduct;
        p->m_strProduct = pszProduct;
        pFull->m_Products.AddTail(p);
    }
    // The earlier removal emptied @H, so this home becomes its head.
    job.Held<CObList>("@H")->AddTail(pFull);
    ASSERT_TRUE(
        job.RunAll({"REMOVE_ONE_HOME_LABEL_INFO_ELEMENT_FROM_LABEL_INFO_LIST, @H, homeno, plist"}));
    EXPECT_EQ(job.Var("homeno"), "H2");
    ASSERT_NE(job.Held<CObList>("plist"), nullptr);
    std::string strProducts;
    // The cast to a reference throws on an element of another type, so a wrong kind in the list
    // fails the test.
    for (const CObject* p : *job.Held<CObList>("plist"))
        strProducts += dynamic_cast<const CLabelInfoOfOneProduct&>(*p).m_strProduct + ";";
    EXPECT_EQ(strProducts, "PA;PB;");

    auto* pProduct = new CLabelInfoOfOneProduct;
    pProduct->m_strProduct = "P2";
    pProduct->AddLabel("S1", "C1", 4);
    pProduct->AddLabel("S2", "C2", 6);
    job.NewList("@P").AddTail(pProduct);
    // The first line puts the labels of P2 into @L, and the two lines after it take S1 and S2 from
    // there. @L is then empty, which is why a third removal fails.
    ASSERT_TRUE(job.RunAll({"REMOVE_ONE_PRODUCT_LABEL_INFO_FROM_HOME_LABEL_INFO_LIST, @P, @pi, @L",
                            "REMOVE_ONE_LABEL_INFO_FROM_PRODUCT_LABEL_INFO_LIST, @L, @no, @ct, @sc",
                            "REMOVE_ONE_LABEL_INFO_FROM_PRODUCT_LABEL_INFO_LIST, @L, @no2, @ct2, "
                            "@sc2"}));
    EXPECT_EQ(job.Var("@pi"), "P2");
    EXPECT_EQ(job.Var("@no") + job.Var("@ct") + job.Var("@sc"), "S1C14");
    EXPECT_EQ(job.Var("@no2") + job.Var("@sc2"), "S26");
    EXPECT_FALSE(
        job.RunAll({"REMOVE_ONE_LABEL_INFO_FROM_PRODUCT_LABEL_INFO_LIST, @L, @a, @b, @c"}));
}

// The first two characters of the code name the device and the other six the location in pairs:
// 01020304 gives STOCK01 and 02-03-04.
TEST(InfoRecordCommands, RemovePickingInfoConvertsTheLocation)
{
    SRecordJob job;
    CObList& list = job.NewList("@L");
    for (const char* pszCode : {"01020304", "00000000"})
    {
        auto* pInfo = new CPickingInfo;
        pInfo->m_strLocation = pszCode;
        list.AddTail(pInfo);
    }
    ASSERT_TRUE(job.RunAll({"REMOVE_ONE_PICKING_INFO_FROM_PICKING_INFO_LIST, @L, @n, @d, @l, @p"}));
    EXPECT_EQ(job.Var("@n") + " " + job.Var("@d") + " " + job.Var("@l"),
              "01020304 STOCK01 02-03-04");
    ASSERT_NE(job.Held<CPickingInfo>("@p"), nullptr);
    EXPECT_EQ(job.Held<CPickingInfo>("@p")->m_strLocation, "01020304");

    // The code of zeros converts to nothing: the record is off the list and NLocation is set.
    EXPECT_FALSE(
        job.RunAll({"REMOVE_ONE_PICKING_INFO_FROM_PICKING_INFO_LIST, @L, @n, @d, @l, @p"}));
    EXPECT_EQ(job.Var("@n"), "00000000");
    // Still the value from the first removal: the failed line did not touch the device variable.
    EXPECT_EQ(job.Var("@d"), "STOCK01");
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(job.RunAll({"REMOVE_ONE_PICKING_INFO_FROM_PICKING_INFO_LIST, @L, @n, @d, @l, @p"}))
        << "an empty list";
}

// Only an eight-character code converts, and not the three codes that stand for no cell.
TEST(InfoRecordCommands, PickingLocationsThatNameNoStockCellFail)
{
    const struct
    {
        const char* pszCode;
        const char* pszDeviceAndLocation; // null: the line fails
    } cases[] = {{"A1B2C3D4", "STOCKA1 B2-C3-D4"},
                 {"10000000", nullptr},
                 {"01000000", nullptr},
                 {"0102030", nullptr},
                 {"010203040", nullptr},
                 {"", nullptr}};
    for (const auto& c : cases)
    {
        // A new job for each case, so @p starts out unset and no result of the case before can
        // pass for a new one.
        SRecordJob job;
        auto* pInfo = new CPickingInfo;
        pInfo->m_strLocation = c.pszCode;
        job.NewList("@L").AddTail(pInfo);
        // Markers that tell a variable left alone from one that was cleared: after a failing line
        // both must still read none.
        ASSERT_TRUE(job.RunAll({"SET_VALUE, @d, none", "SET_VALUE, @l, none"}));
        EXPECT_EQ(
            job.RunAll({"REMOVE_ONE_PICKING_INFO_FROM_PICKING_INFO_LIST, @L, @n, @d, @l, @p"}),
            c.pszDeviceAndLocation != nullptr)
            << c.pszCode;
        // The raw code is stored even when it cannot be converted, while @d, @l and @p are set
        // only on success.
        EXPECT_EQ(job.Var("@n"), c.pszCode);
        EXPECT_EQ(job.Var("@d") + " " + job.Var("@l"),
                  c.pszDeviceAndLocation ? c.pszDeviceAndLocation : "none none")
            << c.pszCode;
        EXPECT_EQ(job.Held<CPickingInfo>("@p") != nullptr, c.pszDeviceAndLocation != nullptr)
            << c.pszCode;
        // The record is used up in either case, so running a failed line again would not meet the
        // same record.
        EXPECT_TRUE(job.Held<CObList>("@L")->IsEmpty()) << c.pszCode;
    }
}

// The report has a row for each product of the first pallet. m_nAmount carries the count after and
// m_nRemainder the difference: A goes from 10 to 7, giving 7 and 3; B is absent after, giving 0
// and 4.
TEST(InfoRecordCommands, DeliveryReportComparesTwoStatesOfAPallet)
{
    SRecordJob job;
    job.Vars().SetList("@before", Amounts({{"A", 10}, {"B", 4}}));
    job.Vars().SetList("@after", Amounts({{"A", 7}}));
    ASSERT_TRUE(job.RunAll({"MAKE_DELIVERY_REPORT_INFO, @before, @after, @report"}));
    const auto* pReport = job.Held<CObList>("@report");
    ASSERT_NE(pReport, nullptr);
    ASSERT_EQ(pReport->GetCount(), 2u);
    std::string strText;
    for (const CObject* p : *pReport)
    {
        const auto* pAmount = dynamic_cast<const CProductAmountInfo*>(p);
        strText += pAmount->m_strProduct + " " + std::to_string(pAmount->m_nAmount) + " " +
                   std::to_string(pAmount->m_nRemainder) + ";";
    }
    EXPECT_EQ(strText, "A 7 3;B 0 4;");

    // Without the record of the contents after, the report fails.
    EXPECT_FALSE(job.RunAll({"MAKE_DELIVERY_REPORT_INFO, @before, @missing, @report2"}));
    // A failed report leaves its result variable unset.
    EXPECT_EQ(job.Vars().GetList("@report2"), nullptr);
    EXPECT_FALSE(job.RunAll({"MAKE_DELIVERY_REPORT_INFO, @missing, @after, @report2"}));
}

// Product texts compare and are reported in their first 32 characters, a double-byte character
// counting two: sixteen Japanese characters.
TEST(InfoRecordCommands, DeliveryReportCutsProductTextsAtThirtyTwoCodePageBytes)
{
    const struct
    {
        const char* pszBefore;
        const char* pszAfter;
        const char* pszReported;
        // The count expected in m_nAmount. The pallet holds 10 before, so m_nRemainder must be 10
        // less this: 6 gives 4, and 0 gives 10.
        int nAfter;
    } cases[] = {
        // The first sixteen characters agree, the rest differs: the same product.
        {"商品名称あいうえおかきくけこさしすせそたちつてと", "商品名称あいうえおかきくけこさしXYZ",
         "商品名称あいうえおかきくけこさし", 6},
        // The twelfth character differs: another product, nothing of it is left after.
        {"商品名称あいうえおかきくけこさしすせそ", "商品名称あいうえおかきXけこさしすせそ",
         "商品名称あいうえおかきくけこさし", 0},
        // Forty ASCII letters: 32 of them.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345-",
         "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 6},
    };
    for (const auto& c : cases)
    {
        SRecordJob job;
        job.Vars().SetList("@before", Amounts({{c.pszBefore, 10}}));
        job.Vars().SetList("@after", Amounts({{c.pszAfter, 6}}));
        ASSERT_TRUE(job.RunAll({"MAKE_DELIVERY_REPORT_INFO, @before, @after, @report"}));
        const auto* pReport = job.Held<CObList>("@report");
        ASSERT_NE(pReport, nullptr);
        // One row in the second case too, although the pallet after holds a product unknown
        // before: such a product gets no row of its own.
        ASSERT_EQ(pReport->GetCount(), 1u);
        const auto* pAmount = dynamic_cast<const CProductAmountInfo*>(pReport->GetHead());
        ASSERT_NE(pAmount, nullptr);
        EXPECT_EQ(pAmount->m_strProduct, c.pszReported) << c.pszBefore;
        EXPECT_EQ(pAmount->m_nAmount, c.nAfter) << c.pszBefore;
        EXPECT_EQ(pAmount->m_nRemainder, 10 - c.nAfter) << c.pszBefore;
    }
}
