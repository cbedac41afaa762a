#include "control/jobs/GLJobManager.h"
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockPalletManager.h"
#include "document/QoremuDoc.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "tests/instructions/InstructionJob.h"
#include "tests/support/OpenedModel.h"
#include "workers/ParametersOfILM.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct SJobLineShape
{
    const char* pszProduct;
    int nQuantity;
    int nStyle;
    const char* pszDestination;
    const char* pszData1;
};

// A worker in a model with the order file J1: a picking section of sub-device TM and kubun "3"
// whose list L1 holds the lines given.
struct SXmlJob : SJob
{
    explicit SXmlJob(const std::vector<SJobLineShape>& shapes)
    {
        doc.SetBatchRun(1);
        auto* pInfo = new COrderInfo("J1", CDateTime(), "Picking", "", "PC1");
        pInfo->m_strFilePath = "j1.xml";
        pSection = new COrderSection;
        pSection->m_strOrderSubDevice = "TM";
        pSection->m_strOrderKubun = "3";
        auto* pAttr = new COrderListAttr;
        pAttr->m_strGroup = "G1";
        auto* pLines = new CObList;
        for (const SJobLineShape& shape : shapes)
        {
            auto* pLine = new COrderData;
            pLine->m_strProductID = shape.pszProduct;
            pLine->m_nQuantity = shape.nQuantity;
            pLine->m_nStyle = shape.nStyle;
            pLine->m_strDestination = shape.pszDestination;
            pLine->m_strLocation = "A1-01-01-01";
            pLine->m_strListID = "L1";
            pLine->m_nLineNo = static_cast<int>(lines.size()) + 1;
            pLine->SetData(shape.pszData1, 0);
            pLine->SetLinks(pInfo, pSection, pAttr);
            pLines->AddTail(pLine);
            lines.push_back(pLine);
        }
        pSection->AddOrderList("L1", pLines, pAttr);
        pInfo->GetSectionList(COrderInfo::Picking).AddTail(pSection);
        EXPECT_TRUE(Orders().RegisterOrderFile(pInfo));
    }

    COrderFileDB& Orders()
    {
        return *dynamic_cast<COrderFileDB*>(doc.GetRecord().m_pOrderFileDB.get());
    }
    const CObList* List(const char* pszName)
    {
        return dynamic_cast<const CObList*>(worker.GetVariables().GetList(pszName));
    }
    // The field of every line of a list variable, joined with ",".
    std::string Fields(const char* pszList, const char* pszField)
    {
        std::string str;
        if (const CObList* pList = List(pszList))
            for (const CObject* p : *pList)
                str += (str.empty() ? "" : ",") +
                       static_cast<const COrderData*>(p)->GetFieldByName(pszField);
        return str;
    }

    COrderSection* pSection = nullptr;
    std::vector<COrderData*> lines; // the database's own lines
    CScopedMessageRecorder messages;
};
struct SPlannedLine
{
    const char* pszProduct;
    int nQuantity;
    const char* pszDestination;
    const char* pszRoute;
};

// The order file J2 beside J1: an assort section of the kubun given whose list A1 (of group G2)
// plans the lines given.
void AddAssortFile(SXmlJob& job, const char* pszKubun, const std::vector<SPlannedLine>& planned)
{
    auto* pInfo = new COrderInfo("J2", CDateTime(), "Assort", "", "");
    pInfo->m_strFilePath = "j2.xml";
    auto* pSection = new COrderSection;
    pSection->m_strOrderKubun = pszKubun;
    auto* pAttr = new COrderListAttr;
    pAttr->m_strGroup = "G2";
    auto* pLines = new CObList;
    for (const SPlannedLine& p : planned)
    {
        auto* pLine = new COrderData;
        pLine->m_strProductID = p.pszProduct;
        pLine->m_nQuantity = p.nQuantity;
        pLine->m_strDestination = p.pszDestination;
        pLine->m_strRoute = p.pszRoute;
        pLine->m_strListID = "A1";
        pLine->m_nLineNo = static_cast<int>(pLines->GetCount()) + 1;
        pLine->SetLinks(pInfo, pSection, pAttr);
        pLines->AddTail(pLine);
    }
    pSection->AddOrderList("A1", pLines, pAttr);
    pInfo->GetSectionList(COrderInfo::Assort).AddTail(pSection);
    EXPECT_TRUE(job.Orders().RegisterOrderFile(pInfo));
}

// The stock of that name and location prefix in the job's model: a rack of bank 1 with 4 bays.
CGLStock* AddXmlTestStock(SXmlJob& job, const char* pszName, const char* pszPrefix)
{
    std::string strName;
    auto* pStock = new CGLStock(0.0f, 0.0f, 0.0f, pszName,
                                job.doc.NewElementName("STOCK_", strName), &job.doc);
    pStock->SetRackBayCount(4);
    pStock->SetRackSpanCount(1);
    pStock->SetRackSpanCellCount(4);
    pStock->SetLocationPrefix(pszPrefix);
    job.doc.AddElement(pStock, true);
    AddRackToStock(pStock);
    return pStock;
}
} // namespace

TEST(XmlCommands, OrderListsIntoVariablesAndFieldsOfALine)
{
    SXmlJob job({{"P1", 12, 1, "A", "0101"}, {"P2", 5, 0, "B", "0010"}});
    ASSERT_TRUE(job.RunAll({"GET_XML_DATA, J1, L1, @list"}));
    EXPECT_EQ(job.Fields("@list", "productid"), "P1,P2");
    EXPECT_NE(job.List("@list")->GetHead(), job.lines[0]) << "copies, not the database's lines";
    for (COrderData* p : job.lines)
        p->m_nStatus = 1;
    ASSERT_TRUE(job.RunAll({"GET_XML_DATA, J1, L1, @list"}));
    EXPECT_TRUE(job.List("@list")->IsEmpty()) << "every line picked";
    for (const char* pszLine :
         {"GET_XML_DATA, @none, L1, @list, FORCEREAD", "GET_XML_DATA, J1, L1, @list, forceread"})
    {
        ASSERT_TRUE(job.RunAll({pszLine}));
        EXPECT_EQ(job.List("@list")->GetCount(), 2u) << pszLine;
    }
    EXPECT_FALSE(job.RunAll({"GET_XML_DATA, J1, L9, @list"}));
    EXPECT_EQ(job.List("@list")->GetCount(), 2u) << "a list not found leaves the variable";
    EXPECT_FALSE(job.RunAll({"GET_XML_DATA, J1, L1, list"})) << "not a variable";

    // The first line of the list as a line variable.
    job.worker.GetVariables().SetList("@line", new COrderData(*job.lines[0]));
    ASSERT_TRUE(job.RunAll({"GET_PRODUCT_INFO_FROM_XML, @line, @p, @e, @s, @n",
                            "GET_LOCATION_INFO_FROM_XML, @line, @fd, @fl, @td, @tl",
                            "GET_GROUP_INFO_FROM_XML, @line, @f, @t, @g, @o"}));
    EXPECT_EQ(job.Var("@p") + "/" + job.Var("@s") + "/" + job.Var("@n"), "P1/inner/12");
    EXPECT_EQ(job.Var("@fl"), "A1-01-01-01") << "kubun 3 is not the pallet case";
    EXPECT_EQ(job.Var("@g"), "G1");
    ASSERT_TRUE(job.RunAll({"SET_PRODUCT_INFO_TO_XML, @line, @none, X, outer, @none",
                            "SET_SPECIAL_INFO_TO_XML, @line, OPT, @none",
                            "SET_INFO_TO_XML, @line, Destination, Z",
                            "GET_INFO_FROM_XML, @line, data1, @d"}));
    const auto* pLine = dynamic_cast<const COrderData*>(job.worker.GetVariables().GetList("@line"));
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(pLine->m_strProductID, "") << "an empty ProductID is stored";
    EXPECT_EQ(pLine->m_nQuantity, 12) << "an empty Count keeps the quantity";
    EXPECT_EQ(pLine->m_nStyle, 2);
    EXPECT_EQ(pLine->m_strOption, "OPT");
    EXPECT_EQ(pLine->m_strDestination, "Z");
    EXPECT_EQ(job.Var("@d"), "0101");
    ASSERT_TRUE(job.RunAll({"SET_INFO_TO_XML, @line, OPTION, @none"}));
    EXPECT_EQ(pLine->m_strOption, "") << "one field by name is stored even when empty";
    EXPECT_FALSE(job.RunAll({"GET_INFO_FROM_XML, @line, colour, @d"})) << "no such field";
    EXPECT_FALSE(job.RunAll({"GET_INFO_FROM_XML, @list, data1, @d"})) << "a list, not a line";
}

TEST(XmlCommands, SearchSelectSortAndKindsOfLists)
{
    SXmlJob job({{"P1", 1, 0, "A", "0101"},
                 {"P2", 2, 0, "B", "0010"},
                 {"P3", 3, 0, "A", "0000"},
                 {"P4", 4, 0, "", "0100"}});
    ASSERT_TRUE(job.RunAll({"GET_XML_DATA, J1, L1, @list",
                            "GET_ITEM_KIND_LIST_FROM_XML, Destination, @list, @kinds",
                            "SEARCH_XML, @list, destination, A, ProductID, @found"}));
    const auto* pKinds =
        dynamic_cast<const CStringList*>(job.worker.GetVariables().GetList("@kinds"));
    ASSERT_NE(pKinds, nullptr);
    EXPECT_EQ(pKinds->m_aTexts, (std::vector<std::string>{"A", "B", ""}));
    EXPECT_TRUE(job.worker.GetConditionResult());
    EXPECT_EQ(job.Var("@found"), "P1") << "the first match";
    ASSERT_TRUE(job.RunAll({"SEARCH_XML, @list, destination, C, productid, @found"}));
    EXPECT_FALSE(job.worker.GetConditionResult());
    EXPECT_EQ(job.Var("@found"), "P1") << "no match writes nothing";
    ASSERT_TRUE(job.RunAll({"SERACH_XML, @list, destination, B, productid, @found"}));
    EXPECT_TRUE(job.worker.GetConditionResult());
    EXPECT_EQ(job.Var("@found"), "P2") << "the second spelling searches the same way";

    const struct
    {
        const char* pszLine;
        bool bAny;
        const char* pszProducts;
    } selections[] = {
        {"SELECT_XML, @list, data1, 0100, @sel, bit_and", true, "P1,P4"},
        {"SELECT_XML, @list, data1, 0000, @sel, bit_and", false, ""},
        {"SELECT_XML, @list, data1, 0100, @sel, BIT_OR", true, "P1,P2,P3,P4"},
        {"SELECT_XML, @list, data1, 0000, @sel, bit_or", true, "P1,P2,P4"},
        {"SELECT_XML, @list, destination, A, @sel", true, "P1,P3"},
    };
    for (const auto& c : selections)
    {
        ASSERT_TRUE(job.RunAll({c.pszLine})) << c.pszLine;
        EXPECT_EQ(job.worker.GetConditionResult(), c.bAny) << c.pszLine;
        EXPECT_EQ(job.Fields("@sel", "productid"), c.pszProducts) << c.pszLine;
    }
    // A bit far to the left of a long text counts like any other.
    const std::string strHighBit = "1" + std::string(69, '0');
    job.lines[2]->SetData(strHighBit, 0);
    ASSERT_TRUE(job.RunAll({"GET_XML_DATA, J1, L1, @list",
                            "SELECT_XML, @list, data1, " + strHighBit + ", @sel, bit_and"}));
    EXPECT_TRUE(job.worker.GetConditionResult());
    EXPECT_EQ(job.Fields("@sel", "productid"), "P3");
    EXPECT_FALSE(job.RunAll({"SELECT_XML, @list, data1, @none, @sel"})) << "an empty value";
    // A list holding something other than an order line fails when that element is reached,
    // and the list or kind list being built is dropped: the variables keep what they held.
    auto* pMixed = new CObList;
    pMixed->AddTail(new COrderData(*job.lines[0]));
    pMixed->AddTail(new COrderListAttr);
    job.worker.GetVariables().SetList("@mixed", pMixed);
    EXPECT_FALSE(job.RunAll({"SELECT_XML, @mixed, data1, 0100, @sel, bit_and"}));
    EXPECT_EQ(job.Fields("@sel", "productid"), "P3");
    EXPECT_FALSE(job.RunAll({"GET_ITEM_KIND_LIST_FROM_XML, destination, @mixed, @kinds"}));
    EXPECT_EQ(pKinds,
              dynamic_cast<const CStringList*>(job.worker.GetVariables().GetList("@kinds")));
    EXPECT_EQ(pKinds->m_aTexts, (std::vector<std::string>{"A", "B", ""}));

    for (COrderData* p : job.lines)
        p->SetData(std::to_string(10 * p->m_nQuantity % 31), 0); // 10, 20, 30, 9
    ASSERT_TRUE(job.RunAll({"GET_XML_DATA, J1, L1, @list", "SORT_XMLLIST, @list, DATA1"}));
    EXPECT_EQ(job.Fields("@list", "data1"), "10,20,30,9") << "text order";
    ASSERT_TRUE(job.RunAll({"SORT_XMLLIST, @list, data1, Reverse"}));
    EXPECT_EQ(job.Fields("@list", "data1"), "9,30,20,10");

    // Numbers written as text sort as texts (the fourth line, picked, is not read).
    const char* const numbers[] = {"10", "9", "100"};
    for (std::size_t i = 0; i < 3; ++i)
        job.lines[i]->SetData(numbers[i], 0);
    job.lines[3]->m_nStatus = 1;
    ASSERT_TRUE(job.RunAll({"GET_XML_DATA, J1, L1, @list", "SORT_XMLLIST, @list, data1"}));
    EXPECT_EQ(job.Fields("@list", "data1"), "10,100,9");
    ASSERT_TRUE(job.RunAll({"SORT_XMLLIST, @list, data1, reverse"}));
    EXPECT_EQ(job.Fields("@list", "data1"), "9,100,10");
    job.lines[3]->m_nStatus = 0;

    // Equal texts: the exchange sort moves them as it meets them, and "reverse" swaps them.
    const char* const ties[] = {"B", "A", "B", "A"};
    for (std::size_t i = 0; i < job.lines.size(); ++i)
        job.lines[i]->SetData(ties[i], 0);
    ASSERT_TRUE(job.RunAll({"GET_XML_DATA, J1, L1, @list", "SORT_XMLLIST, @list, data1"}));
    EXPECT_EQ(job.Fields("@list", "productid"), "P2,P4,P3,P1");
    ASSERT_TRUE(job.RunAll({"GET_XML_DATA, J1, L1, @list", "SORT_XMLLIST, @list, data1, reverse"}));
    EXPECT_EQ(job.Fields("@list", "productid"), "P3,P1,P4,P2");

    // Double-byte texts sort in the order of the code page the order files are written in:
    // full-width letters before kana before kanji.
    const char* const japanese[] = {"亜", "Ａ", "ア", "ｱ"};
    for (std::size_t i = 0; i < job.lines.size(); ++i)
        job.lines[i]->SetData(japanese[i], 0);
    ASSERT_TRUE(job.RunAll({"GET_XML_DATA, J1, L1, @list", "SORT_XMLLIST, @list, data1"}));
    EXPECT_EQ(job.Fields("@list", "data1"), "Ａ,ア,亜,ｱ");
}

TEST(XmlCommands, PickedFlagsProgressAndStockTests)
{
    SXmlJob job({{"P1", 1, 0, "A", ""}, {"P2", 2, 0, "B", ""}});
    ASSERT_TRUE(job.RunAll({"GET_XML_DATA, J1, L1, @list", "IS_ALL_XML_DATA_NOT_PICKED, @list"}));
    EXPECT_TRUE(job.worker.GetConditionResult());
    ASSERT_TRUE(job.RunAll(
        {"SET_XML_STATUS, J1, L1, TRUE, productid, P1", "IS_ALL_XML_DATA_NOT_PICKED, @list"}));
    EXPECT_EQ(job.lines[0]->m_nStatus & 1, 1);
    EXPECT_EQ(job.lines[1]->m_nStatus & 1, 0);
    EXPECT_TRUE(job.worker.GetConditionResult()) << "the last line is still open";
    ASSERT_TRUE(job.RunAll({"IS_THERE_VALID_XML_DATA, J1, TM, PickingSection"}));
    EXPECT_TRUE(job.worker.GetConditionResult());
    ASSERT_TRUE(job.RunAll({"SET_XML_STATUS, J1, L1, TRUE, @none, @none",
                            "IS_ALL_XML_DATA_NOT_PICKED, @list",
                            "IS_THERE_VALID_XML_DATA, J1, TM, pickingsection"}));
    EXPECT_EQ(job.lines[1]->m_nStatus & 1, 1) << "an empty tag marks every line";
    EXPECT_FALSE(job.worker.GetConditionResult());
    for (const char* pszLine : {"IS_THERE_VALID_XML_DATA, J1, NOBODY, pickingsection",
                                "IS_THERE_VALID_XML_DATA, J9, TM, pickingsection",
                                "IS_THERE_VALID_XML_DATA, J1, TM, assortsection"})
        EXPECT_FALSE(job.RunAll({pszLine})) << pszLine;
    EXPECT_FALSE(job.RunAll({"SET_XML_STATUS, J1, L9, TRUE, @none, @none"}));

    // Nothing planned for the destination: it counts as finished.
    job.worker.GetVariables().SetList("@line", new COrderData(*job.lines[0]));
    ASSERT_TRUE(job.RunAll({"REPORT_ASSORT_XML, @line, @fa, @fr"}));
    EXPECT_EQ(job.Var("@fa") + job.Var("@fr"), "TRUETRUE");

    job.worker.GetVariables().SetList("@empty", new CObList);
    ASSERT_TRUE(job.RunAll({"IS_THERE_WORK_XML, @empty"}));
    EXPECT_TRUE(job.worker.GetConditionResult()) << "an empty list can always be served";

    auto* pManager = new CGLJobManager;
    pManager->m_strName = "JM_1";
    job.doc.AddElement(pManager, true);
    job.worker.SetConditionResult(true);
    ASSERT_TRUE(job.RunAll({"SET_XML_STATUS_IN_TM, JM_1, productid, P1, FALSE"}));
    EXPECT_FALSE(job.worker.GetConditionResult()) << "an empty queue matches nothing";
    // A queued job names its order by its first and second key: its lines of the tag's value
    // are marked, the others stay as they were, and a match is the line's condition.
    auto pQueued = std::make_shared<CJobInfo>();
    pQueued->m_strBatchID = "J1";
    pQueued->m_strListNo = "L1";
    pManager->QueueJob(pQueued, false);
    ASSERT_TRUE(job.RunAll({"SET_XML_STATUS_IN_TM, JM_1, productid, P2, FALSE"}));
    EXPECT_TRUE(job.worker.GetConditionResult());
    EXPECT_EQ(job.lines[0]->m_nStatus & 1, 1);
    EXPECT_EQ(job.lines[1]->m_nStatus & 1, 0);
    EXPECT_FALSE(job.RunAll({"SET_XML_STATUS_IN_TM, @none, productid, P1, FALSE"}));
}

// Quantities and pack levels given as text read as C numbers do, but a number past the int
// range is the largest one (not what is left of its low bits); a pack-level word marks the lines
// of that level, and any other text, blanks before it included, is a number.
TEST(XmlCommands, NumbersInOrderFieldsReadAsNumbersAndPackWordsAsTheirLevel)
{
    SXmlJob job({{"P1", 1, 2, "A", ""}, {"P2", 2, 0, "B", ""}, {"P3", 3, 1, "C", ""}});
    job.worker.GetVariables().SetList("@line", new COrderData(*job.lines[0]));
    ASSERT_TRUE(job.RunAll({"SET_INFO_TO_XML, @line, Quantity, 99999999999",
                            "GET_INFO_FROM_XML, @line, quantity, @q"}));
    EXPECT_EQ(job.Var("@q"), "2147483647");
    ASSERT_TRUE(job.RunAll({"SET_INFO_TO_XML, @line, Quantity, -99999999999",
                            "GET_INFO_FROM_XML, @line, quantity, @q"}));
    EXPECT_EQ(job.Var("@q"), "-2147483648");

    struct
    {
        const char* pszTag;
        const char* pszValue;
        const char* pszMarked; // the products of the lines marked done
    } const aCases[] = {
        {"style", " 2", "P1"},          {"style", "2x", "P1"},      {"Style", "Outer", "P1"},
        {"style", "inner", "P3"},       {"style", "unknown", "P2"}, {"quantity", " 3", "P3"},
        {"quantity", "4294967298", ""}, // not 2
    };
    for (const auto& c : aCases)
    {
        for (COrderData* p : job.lines)
            p->m_nStatus = 0;
        job.worker.GetVariables().SetString("@v", c.pszValue);
        ASSERT_TRUE(job.RunAll({std::string("SET_XML_STATUS, J1, L1, TRUE, ") + c.pszTag + ", @v"}))
            << c.pszTag << "=" << c.pszValue;
        std::string strMarked;
        for (const COrderData* p : job.lines)
            if ((p->m_nStatus & 1) != 0)
                strMarked += (strMarked.empty() ? "" : ",") + p->m_strProductID;
        EXPECT_EQ(strMarked, c.pszMarked) << c.pszTag << "=[" << c.pszValue << "]";
    }
}

// A list ID that sections of several kinds hold is taken from the first kind in the look-up
// order, where the automatic warehouse comes before replenishment (the file's own order has it
// after assortment).
TEST(XmlCommands, AListHeldBySeveralKindsOfSectionIsReadFromTheFirstKindLookedAt)
{
    SXmlJob job({});
    COrderInfo* pInfo = job.Orders().FindOrderInfoByID("J1");
    ASSERT_NE(pInfo, nullptr);
    for (const auto& [nKind, pszProduct] :
         {std::pair{COrderInfo::Assort, "ASSORT"}, std::pair{COrderInfo::Replenish, "REPLENISH"},
          std::pair{COrderInfo::AWH, "AWH"}, std::pair{COrderInfo::Arrival, "ARRIVAL"}})
    {
        auto* pSection = new COrderSection;
        auto* pLine = new COrderData;
        pLine->m_strProductID = pszProduct;
        pLine->m_strListID = "L2";
        pLine->SetLinks(pInfo, pSection, nullptr);
        auto* pLines = new CObList;
        pLines->AddTail(pLine);
        pSection->AddOrderList("L2", pLines, new COrderListAttr);
        pInfo->GetSectionList(nKind).AddTail(pSection);
    }
    ASSERT_TRUE(job.RunAll({"GET_XML_DATA, J1, L2, @list"}));
    EXPECT_EQ(job.Fields("@list", "productid"), "AWH");
}

// The stock test reads the line's cell first: a malformed location is shown even when the
// line's "from" names no stock, and then the command fails.
TEST(XmlCommands, StockTestShowsABadLocationBeforeItRefusesAnElementThatIsNoStock)
{
    SXmlJob job({{"P1", 1, 0, "A", ""}});
    auto* pManager = new CGLJobManager;
    pManager->m_strName = "JM_1";
    job.doc.AddElement(pManager, true);
    job.lines[0]->m_strFrom = "JM_1";
    job.lines[0]->m_strLocation = "BAD";
    ASSERT_TRUE(job.RunAll({"GET_XML_DATA, J1, L1, @list"}));
    CScopedMessageRecorder boxes;
    EXPECT_FALSE(job.RunAll({"IS_THERE_WORK_XML, @list"}));
    EXPECT_TRUE(boxes.Contains("格式以外的位置 (BAD)"));
}

// A container keeps its cartons in its second list: each carton it holds, whichever list, gives
// a new line with the carton's fields and the manager's name; "sort_by_location" orders them.
TEST(XmlCommands, AssortListHasALinePerCartonTheDeviceHolds)
{
    SXmlJob job({});
    auto* pManager = new CGLJobManager;
    pManager->m_strName = "JM_1";
    job.doc.AddElement(pManager, true);
    auto* pBox = new CGLOricon;
    pBox->m_strName = "ORI1";
    job.doc.AddElement(pBox, true);
    const auto carton = [&](const char* pszName, const char* pszLevel)
    {
        auto* p = new CGLBoxOfCarton;
        p->m_strName = pszName;
        job.doc.AddElement(p, true);
        p->SetProductCode(std::string("P") + pszName);
        p->SetKeyText(std::string("E") + pszName);
        p->SetQuantity(3);
        p->SetPackUnitIndex(1);
        p->SetLocationCode(std::string("ORI1-01-01-") + pszLevel);
        p->SetDestination("D");
        p->SetBarCode(std::string("B") + pszName);
        p->SetRoute("R");
        return p;
    };
    pBox->GetWorkList().push_back(carton("1", "03"));
    pBox->GetWorkList2().push_back(carton("2", "01"));
    pBox->GetWorkList2().push_back(carton("3", "02"));

    ASSERT_TRUE(job.RunAll({"MAKE_ASSORT_LIST, ORI1, @assort, JM_1, @none"}));
    EXPECT_EQ(job.Fields("@assort", "productid"), "P1,P2,P3");
    EXPECT_EQ(job.Fields("@assort", "productidext"), "E1,E2,E3");
    EXPECT_EQ(job.Fields("@assort", "barcode"), "B1,B2,B3");
    EXPECT_EQ(job.Fields("@assort", "quantity") + "/" + job.Fields("@assort", "style"),
              "3,3,3/inner,inner,inner");
    EXPECT_EQ(job.Fields("@assort", "to") + "/" + job.Fields("@assort", "destination") + "/" +
                  job.Fields("@assort", "route"),
              "JM_1,JM_1,JM_1/D,D,D/R,R,R");
    ASSERT_TRUE(job.RunAll({"MAKE_ASSORT_LIST, ORI1, @assort, JM_1, Sort_By_Location"}));
    EXPECT_EQ(job.Fields("@assort", "location2"), "ORI1-01-01-01,ORI1-01-01-02,ORI1-01-01-03");
    // Such a line belongs to no order file: reporting it sorted finds nothing planned, so its
    // destination and route count as finished and the job goes on.
    ASSERT_TRUE(
        job.RunAll({"REMOVE_LIST_HEAD, @assort, @line", "REPORT_ASSORT_XML, @line, @fa, @fr"}));
    EXPECT_EQ(job.Var("@fa") + job.Var("@fr"), "TRUETRUE");
    EXPECT_FALSE(job.RunAll({"MAKE_ASSORT_LIST, ORI1, @assort, NOBODY, @none"}));
}

// A stock without a rack holds nothing in any cell: the first line it cannot serve sets the
// condition FALSE and ends the command, so the line after it, from no stock, is never looked at.
TEST(XmlCommands, StockTestEndsAtTheFirstLineTheStockCannotServe)
{
    SXmlJob job({{"P1", 1, 0, "A", ""}, {"P2", 1, 0, "A", ""}});
    auto* pStock = new CGLStock;
    pStock->m_strName = "ST_1";
    job.doc.AddElement(pStock, true);
    auto* pManager = new CGLJobManager;
    pManager->m_strName = "JM_1";
    job.doc.AddElement(pManager, true);
    job.lines[0]->m_strFrom = "ST_1";
    job.lines[0]->m_strLocation = "";
    job.lines[1]->m_strFrom = "JM_1";
    job.lines[1]->m_strLocation = "";
    ASSERT_TRUE(job.RunAll({"GET_XML_DATA, J1, L1, @list"}));
    job.worker.SetConditionResult(true);
    ASSERT_TRUE(job.RunAll({"IS_THERE_WORK_XML, @list"}));
    EXPECT_FALSE(job.worker.GetConditionResult());
    job.lines[0]->m_nQuantity = 0; // nothing wanted: the next line is reached, and it is no stock
    ASSERT_TRUE(job.RunAll({"GET_XML_DATA, J1, L1, @list"}));
    EXPECT_FALSE(job.RunAll({"IS_THERE_WORK_XML, @list"}));
}

// Each line is served from the cell its location names (bank-bay-level of the stock in "from"),
// counting the cartons of its product and extension there: all lines served gives TRUE, one
// line wanting more than its cell holds gives FALSE.
TEST(XmlCommands, StockTestCountsTheLinesProductInTheCellItsLocationNames)
{
    SXmlJob job({{"P1", 5, 0, "A", ""}, {"P2", 3, 0, "A", ""}});
    CGLStock* pStock = AddXmlTestStock(job, "ST_1", "");
    CGLRack* pRack = pStock->FindRackOfBank(1, 1);
    ASSERT_NE(pRack, nullptr);
    const auto store =
        [&](const char* pszProduct, const char* pszExt, int nCount, int nBay, int nLevel)
    {
        auto* p = new CGLBoxOfCarton;
        p->m_strName = std::string("C_") + pszProduct + "_" + std::to_string(nBay);
        p->SetDocument(&job.doc);
        job.doc.AddElement(p, true);
        p->SetProductCode(pszProduct);
        p->SetKeyText(pszExt);
        p->SetQuantity(nCount);
        int bMerged = 0;
        EXPECT_EQ(pRack->AddBoxToCell(p, nBay, nLevel, &bMerged), 1);
    };
    store("P1", "E1", 5, 2, 1);
    store("P2", "E2", 2, 3, 2);
    store("P2", "E2", 1, 3, 2);
    store("P2", "E2", 9, 2, 3); // another cell
    for (COrderData* p : job.lines)
        p->m_strFrom = "ST_1";
    job.lines[0]->m_strLocation = "01-02-01";
    job.lines[1]->m_strLocation = "ST_1-01-03-02";
    const struct
    {
        const char* pszExt2; // the second line's extension
        int nQuantity2;      // and quantity
        bool bServed;
    } cases[] = {{"", 3, true}, {"E2", 3, true}, {"E2", 4, false}, {"E9", 1, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.pszExt2 << " " << c.nQuantity2);
        job.lines[1]->m_strProductIDExt = c.pszExt2;
        job.lines[1]->m_nQuantity = c.nQuantity2;
        job.worker.SetConditionResult(!c.bServed);
        ASSERT_TRUE(job.RunAll({"GET_XML_DATA, J1, L1, @list", "IS_THERE_WORK_XML, @list"}));
        EXPECT_EQ(job.worker.GetConditionResult(), c.bServed);
    }
}

// A line of a section of kubun "03" takes its location from the stock-pallet manager named in
// its "from", the cell of the pallet of its bar code: without such a manager, or when the
// manager knows no location for the bar code, the command fails; the device, handled first, is
// already written.
TEST(XmlCommands, KubunZeroThreeTakesTheLocationFromTheStockPalletManager)
{
    SXmlJob job({{"P1", 1, 0, "A", ""}});
    job.pSection->m_strOrderKubun = "03";
    auto* pManager = new CGLStockPalletManager;
    pManager->m_strName = "SPM_1";
    job.doc.AddElement(pManager, true);
    auto* pJobs = new CGLJobManager;
    pJobs->m_strName = "JM_1";
    job.doc.AddElement(pJobs, true);
    job.lines[0]->m_strBarCode = "PAL1";
    for (const char* pszFrom : {"SPM_1", "JM_1", "NOBODY"})
    {
        SCOPED_TRACE(pszFrom);
        job.lines[0]->m_strFrom = pszFrom;
        job.worker.GetVariables().SetList("@line", new COrderData(*job.lines[0]));
        EXPECT_FALSE(job.RunAll({"GET_LOCATION_INFO_FROM_XML, @line, @fd, @fl, @td, @tl"}));
        EXPECT_EQ(job.Var("@fd"), pszFrom);
    }
    // The manager's stock holds the pallet of the line's bar code: its cell is the location.
    CGLStock* pStock = AddXmlTestStock(job, "ST_1", "B7");
    CGLRack* pRack = pStock->FindRackOfBank(1, 1);
    ASSERT_NE(pRack, nullptr);
    pManager->SetDocument(&job.doc);
    pManager->AddConnection("ControlConnect1", pStock);
    auto* pPallet = new CGLBoxOfCarton;
    pPallet->m_strName = "PALLET_1";
    pPallet->SetDocument(&job.doc);
    job.doc.AddElement(pPallet, true);
    pPallet->SetBarCode("PAL1");
    int bMerged = 0;
    ASSERT_EQ(pRack->AddBoxToCell(pPallet, 2, 3, &bMerged), 1);
    job.lines[0]->m_strFrom = "SPM_1";
    job.lines[0]->m_strTo = "DEV2";
    job.lines[0]->m_strLocation2 = "02-02-02";
    job.worker.GetVariables().SetList("@line", new COrderData(*job.lines[0]));
    ASSERT_TRUE(job.RunAll({"GET_LOCATION_INFO_FROM_XML, @line, @fd, @fl, @td, @tl"}));
    EXPECT_EQ(job.Var("@fd") + "/" + job.Var("@fl") + "/" + job.Var("@td") + "/" + job.Var("@tl"),
              "SPM_1/B7-01-02-03/DEV2/02-02-02");
    job.pSection->m_strOrderKubun = "3";
    ASSERT_TRUE(job.RunAll({"GET_LOCATION_INFO_FROM_XML, @line, @fd, @fl, @td, @tl"}));
    EXPECT_EQ(job.Var("@fl"), "A1-01-01-01");
}

// Each GET form writes a line's fields into the variables its arguments name, and each SET form
// writes its arguments' values back, an empty value keeping its field; the group texts belong to
// the line's order list and so reach every line of that list.
TEST(XmlCommands, EachFieldGroupReadsAndWritesItsOwnFields)
{
    SXmlJob job({{"P1", 4, 0, "D1", ""}, {"P2", 5, 0, "D2", ""}});
    COrderData& order = *job.lines[0];
    order.m_strRoute = "R1";
    order.m_strBarCode = "B1";
    order.m_strAssortCode = "S1";
    order.m_strFrom = "DEV1";
    order.m_strTo = "DEV2";
    order.m_strLocation2 = "02-02-02";
    order.m_strOption = "O1";
    order.m_strTraceCode = "T1";
    COrderListAttr* pAttr = order.GetListAttr();
    ASSERT_NE(pAttr, nullptr);
    pAttr->m_strFrom = "LF";
    pAttr->m_strTo = "LT";
    pAttr->m_strOption = "LO";
    job.worker.GetVariables().SetList("@line", new COrderData(order));
    const struct
    {
        const char* pszGet;
        const char* pszRead; // the four variables, joined with "/"
        const char* pszSet;
        const char* pszAfter; // the same fields read again
    } cases[] = {
        {"GET_ASSORT_INFO_FROM_XML, @line, @a, @b, @c, @d", "R1/D1/B1/S1",
         "SET_ASSORT_INFO_TO_XML, @line, R9, @none, B9, @none", "R9/D1/B9/S1"},
        {"GET_LOCATION_INFO_FROM_XML, @line, @a, @b, @c, @d", "DEV1/A1-01-01-01/DEV2/02-02-02",
         "SET_LOCATION_INFO_TO_XML, @line, @none, 09-09-09, DEV9, @none",
         "DEV1/09-09-09/DEV9/02-02-02"},
        {"GET_SPECIAL_INFO_FROM_XML, @line, @a, @b", "O1/T1//",
         "SET_SPECIAL_INFO_TO_XML, @line, @none, T9", "O1/T9//"},
        {"GET_SPECIAL_INFO_FROM_XML, @line, @a, @b", "O1/T9//",
         "SET_SPECIAL_INFO_TO_XML, @line, O9, @none", "O9/T9//"},
        {"GET_GROUP_INFO_FROM_XML, @line, @a, @b, @c, @d", "LF/LT/G1/LO",
         "SET_GROUP_INFO_TO_XML, @line, @none, LT9, G9, @none", "LF/LT9/G9/LO"},
    };
    const auto read = [&]
    {
        std::string str;
        for (const char* pszVar : {"@a", "@b", "@c"})
            str += job.Var(pszVar) + "/";
        return str + job.Var("@d");
    };
    for (const auto& c : cases)
    {
        for (const char* pszVar : {"@a", "@b", "@c", "@d"})
            job.worker.GetVariables().SetString(pszVar, "");
        ASSERT_TRUE(job.RunAll({c.pszGet})) << c.pszGet;
        EXPECT_EQ(read(), c.pszRead) << c.pszGet;
        ASSERT_TRUE(job.RunAll({c.pszSet, c.pszGet})) << c.pszSet;
        EXPECT_EQ(read(), c.pszAfter) << c.pszSet;
    }
    // The group texts are the order list's: the other line of the list reads them too.
    job.worker.GetVariables().SetList("@other", new COrderData(*job.lines[1]));
    ASSERT_TRUE(job.RunAll({"GET_GROUP_INFO_FROM_XML, @other, @a, @b, @c, @d"}));
    EXPECT_EQ(read(), "LF/LT9/G9/LO");
    EXPECT_EQ(job.lines[0]->m_strRoute, "R1") << "the database's line is not the copy";
}

// Sorting progress counts each reported line's pieces under its destination and its route: a
// destination is finished only when every product planned under it is sorted, and one that was
// never planned is finished at once.
TEST(XmlCommands, ADestinationIsFinishedWhenItsLastPlannedProductIsSorted)
{
    SXmlJob job({});
    AddAssortFile(job, "", {{"P1", 2, "D1", "R1"}, {"P2", 3, "D1", "R2"}, {"P3", 1, "D2", "R2"}});
    ASSERT_TRUE(job.RunAll({"GET_XML_DATA, J2, A1, @list"}));
    const struct
    {
        const char* pszProduct;
        const char* pszQuantity; // what is sorted now
        const char* pszDestination;
        const char* pszFinished; // FinishAssort + FinishRoute
    } reports[] = {
        {"P1", "2", "D1", "FALSETRUE"},  // P2 still lacks under D1; R1 had only P1
        {"P2", "2", "D1", "FALSEFALSE"}, // one piece of P2 short
        {"P2", "1", "D1", "TRUEFALSE"},  // D1 complete; P3 lacks under R2
        {"P3", "1", "D2", "TRUETRUE"},   {"P3", "1", "D9", "TRUETRUE"}, // nothing planned for D9
    };
    for (const auto& r : reports)
    {
        ASSERT_TRUE(job.RunAll(
            {std::string("SEARCH_XML, @list, productid, ") + r.pszProduct + ", productid, @found",
             "SELECT_XML, @list, productid, @found, @one", "REMOVE_LIST_HEAD, @one, @line"}));
        ASSERT_TRUE(
            job.RunAll({std::string("SET_INFO_TO_XML, @line, quantity, ") + r.pszQuantity,
                        std::string("SET_INFO_TO_XML, @line, destination, ") + r.pszDestination,
                        "REPORT_ASSORT_XML, @line, @fa, @fr"}));
        EXPECT_EQ(job.Var("@fa") + job.Var("@fr"), r.pszFinished)
            << r.pszProduct << " " << r.pszQuantity << " to " << r.pszDestination;
    }
}

// A model saved halfway through sorting goes on as the running one does: the pieces sorted so far
// still count, and copied lines still reach their source line, their order list's texts and
// their section's kubun.
TEST(XmlCommands, AModelSavedMidSortGoesOnAsTheRunningOne)
{
    SXmlJob job({});
    AddAssortFile(job, "03", {{"P1", 2, "D1", "R1"}, {"P2", 3, "D1", "R1"}});
    ASSERT_TRUE(
        job.RunAll({"GET_XML_DATA, J2, A1, @list", "REMOVE_LIST_HEAD, @list, @p1",
                    "REPORT_ASSORT_XML, @p1, @fa, @fr", "REMOVE_LIST_HEAD, @list, @p2",
                    "SET_INFO_TO_XML, @p2, quantity, 2", "REPORT_ASSORT_XML, @p2, @fa, @fr"}));
    ASSERT_EQ(job.Var("@fa"), "FALSE") << "one piece of P2 is still to sort";
    SJob reopened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(job.doc, reopened.doc, strError)) << strError;
    for (SJob* pJob : {static_cast<SJob*>(&job), &reopened})
    {
        const char* pszWhich = pJob == &job ? "running" : "reopened";
        ASSERT_TRUE(pJob->RunAll(
            {"GET_XML_DATA, J2, A1, @list", "SELECT_XML, @list, productid, P2, @one",
             "REMOVE_LIST_HEAD, @one, @p2", "SET_INFO_TO_XML, @p2, quantity, 0",
             "REPORT_ASSORT_XML, @p2, @notyet, @fr", "SET_INFO_TO_XML, @p2, quantity, 1",
             "REPORT_ASSORT_XML, @p2, @fa, @fr", "IS_ALL_XML_DATA_NOT_PICKED, @list",
             "GET_GROUP_INFO_FROM_XML, @p2, @f, @t, @g, @o"}))
            << pszWhich;
        EXPECT_EQ(pJob->Var("@notyet"), "FALSE") << pszWhich << ": P2 is still planned";
        EXPECT_EQ(pJob->Var("@fa") + pJob->Var("@fr"), "TRUETRUE") << pszWhich;
        EXPECT_TRUE(pJob->worker.GetConditionResult()) << pszWhich << ": the source lines are open";
        EXPECT_EQ(pJob->Var("@g"), "G2") << pszWhich;
        EXPECT_FALSE(pJob->RunAll({"GET_LOCATION_INFO_FROM_XML, @p2, @fd, @fl, @td, @tl"}))
            << pszWhich << ": kubun 03 asks the pallet manager its \"from\" names";
    }
}
