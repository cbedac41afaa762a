/*
 * Checks that inventory rows saved through CXmlParameterFile become an order file that
 * COrderFileDB can load again. The first test follows four rows along the whole path: grouping by
 * device and area, the raw bytes on disk, the records read back, and finally the document still
 * held by the saving object. The second test covers the two empty inputs, no rows and no path.
 * Both write into a folder obtained from CreateTempFolder.
 */
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "data/ParameterFile.h"
#include "platform/Cp932.h"
#include "platform/Messages.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Only the texts the test varies are parameters. The quantity stays "12" and two location parts
// stay "01", so area "B" with bay "01" comes back as location "B-01-01-01". The initializer is
// positional, so the order of the texts matters.
CInventoryRow Row(const char* pszProduct, const char* pszArea, const char* pszBay,
                  const char* pszDevice, const char* pszBarCode, const char* pszOption,
                  const char* pszStyle)
{
    return {pszProduct, "",         "12", pszArea, "01", pszBay,    "01",
            pszDevice,  pszBarCode, "",   "",      "",   pszOption, pszStyle};
}
} // namespace

TEST(InitializeFile, SectionsByManagerListsByAreaAndReadBackAsAnInitializeFile)
{
    CScopedMessageRecorder messages;
    const std::vector<CInventoryRow> rows = {
        Row("APPLE", "B", "01", "STOCK_2", "BC1", "1", "1"),
        Row("PEAR", "A", "02", "STOCK_2", "", "0", "0"),
        Row("PLUM", "B", "03", "STOCK_2", "BC3", "2", "2"),
        Row("棚卸", "A", "01", "STOCK_1", "", "", ""),
    };
    // STOCK_2 comes first in the rows and three times, yet the result starts with STOCK_1 and
    // names each device once. The area keys behave alike: B is met before A, but A is listed
    // first.
    EXPECT_EQ(CXmlParameterFile::CollectDeviceNames(rows),
              (std::vector<std::string>{"STOCK_1", "STOCK_2"}));
    EXPECT_EQ(CXmlParameterFile::CollectGroupKeys("STOCK_2", rows),
              (std::vector<std::string>{"A", "B"}));

    const std::string strPath = qpath::CreateTempFolder("initialize") + "/Initialize.xml";
    CXmlParameterFile file;
    ASSERT_TRUE(file.SaveInitializeFile(rows, strPath));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(qpath::ReadWholeFile(strPath, bytes));
    const std::string strBytes(bytes.begin(), bytes.end());
    std::string strSjis;
    Utf8ToCp932("棚卸", strSjis);
    EXPECT_NE(strBytes.find(strSjis), std::string::npos); // written in the declared encoding
    EXPECT_NE(strBytes.find("encoding=\"Shift-JIS\""), std::string::npos);
    // One element a line, each Order after a tab, its attributes in the order of the row's texts.
    for (const char* psz :
         {"<VemtoMind-DataFile>\n<GeneralInfo Version=\"0.1\" />\n<OrderFileInfo ",
          "\n<InitializeSection>\n<OrderInfo OrderMasterDevice=\"STOCK_1\" />\n<OrderList "
          "ID=\"ID_A\">\n\t<Order ",
          "\n\t<Order ProductID=\"APPLE\" Quantity=\"12\" Location=\"B-01-01-01\" "
          "BarCode=\"BC1\" Option=\"direct\" Style=\"Inner\" />\n\t<Order ",
          " />\n</OrderList>\n</InitializeSection>\n</VemtoMind-DataFile>"})
        EXPECT_NE(strBytes.find(psz), std::string::npos) << psz;

    COrderFileDB db;
    ASSERT_TRUE(db.ReadOrderFile(strPath));
    const COrderInfo* pInfo = db.FindOrderInfo(strPath);
    ASSERT_NE(pInfo, nullptr);
    EXPECT_EQ(pInfo->m_strID, "INITIALIZE_ID");
    EXPECT_EQ(pInfo->m_strPurpose, "Initialize");
    const CObList& sections = pInfo->GetSectionList(COrderInfo::Initialize);
    ASSERT_EQ(sections.GetCount(), 2u);
    const auto* pFirst = static_cast<const COrderSection*>(sections.GetAt(0));
    const auto* pSecond = static_cast<const COrderSection*>(sections.GetAt(1));
    EXPECT_EQ(pFirst->m_strOrderMasterDevice, "STOCK_1");
    EXPECT_EQ(pSecond->m_ListIDs, (std::vector<std::string>{"ID_A", "ID_B"}));

    // Area "B" becomes list "ID_B", which keeps the row order: APPLE at index 0, PLUM at index 1.
    // The codes change on the way: option "1" reads back as "direct" and "2" as "normal", while
    // style "1" is written as "Inner" and read back as the number 1.
    const COrderData* pApple = pSecond->FindOrder("ID_B", 0);
    ASSERT_NE(pApple, nullptr);
    EXPECT_EQ(pApple->m_strProductID, "APPLE");
    EXPECT_EQ(pApple->m_nQuantity, 12);
    EXPECT_EQ(pApple->m_strLocation, "B-01-01-01");
    EXPECT_EQ(pApple->m_strBarCode, "BC1");
    EXPECT_EQ(pApple->m_strOption, "direct");
    EXPECT_EQ(pApple->m_nStyle, 1);
    EXPECT_EQ(pSecond->FindOrder("ID_B", 1)->m_strOption, "normal");
    EXPECT_EQ(pSecond->FindOrder("ID_B", 1)->m_nStyle, 2);
    EXPECT_EQ(
        static_cast<const COrderSection*>(sections.GetAt(0))->FindOrder("ID_A", 0)->m_strProductID,
        "棚卸");

    // Empty codes and option "0" give no attribute at all.
    const CXmlElement pear = file.GetDocument().GetRoot().GetElementsByTagName("Order")[1];
    std::string strValue;
    // Index 1 is PEAR because orders are counted through the whole document: the single STOCK_1
    // order comes first, then list A of STOCK_2. Its style "0" is left out just as its option is.
    EXPECT_FALSE(pear.HasAttribute("BarCode"));
    EXPECT_FALSE(pear.HasAttribute("Option"));
    EXPECT_FALSE(pear.HasAttribute("Style"));
    EXPECT_FALSE(pear.HasAttribute("ProductIDExt"));
    EXPECT_TRUE(pear.GetAttribute("ProductID", strValue));
    EXPECT_EQ(messages.GetCount(), 0u);
}

TEST(InitializeFile, NoStockWritesOnlyTheHeader)
{
    const std::string strPath = qpath::CreateTempFolder("initialize") + "/Initialize.xml";
    CXmlParameterFile file;
    ASSERT_TRUE(file.SaveInitializeFile({}, strPath));
    // FindFirst answers a missing element with a null element, so IsNull tells the absent section
    // from the header that is still written.
    EXPECT_TRUE(file.GetDocument().GetRoot().FindFirst("InitializeSection").IsNull());
    EXPECT_FALSE(file.GetDocument().GetRoot().FindFirst("OrderFileInfo").IsNull());
    EXPECT_FALSE(file.SaveInitializeFile({}, "")); // a cancelled choice writes nothing
}
