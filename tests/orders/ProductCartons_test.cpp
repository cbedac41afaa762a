/*
 * Checks how cartons are made from product master data, singly, for the lines of an order and off
 * a pallet, along with the check times and CSV tables drawn from the same data. The fixture gives
 * each test a new document whose record owns both databases, and the tests reach the product
 * database through m_pMaster. A pallet from PalletWithApples is the stock an order draws on, and a
 * call that returns false can still leave cartons in the vector. CScopedMessageRecorder must exist
 * before the calls it watches, since the recorded message number tells why a call stopped.
 */
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/PalletOfBara.h"
#include "document/QoremuDoc.h"
#include "elements/GL3DSGraphic.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "tests/support/TestEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A document with two products (apple: 1, 10 and 100 pieces; pear without a category) and the
// order list "L" of file "F": 30 apples in inner boxes, a line of 0 pieces, and 3 pears loose.
class ProductCartons : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto pMaster = std::make_unique<CProductMasterDB>();
        // The raw pointer is taken before the move further down. Moving a unique_ptr hands over
        // the same object, so m_pMaster stays valid once the document's record owns the database.
        m_pMaster = pMaster.get();
        m_pMaster->SetDocument(&m_doc);
        auto* pApple = new CProductMaster;
        const int aCounts[3] = {1, 10, 100};
        // Length, red and check time differ at each level, so a value taken from the wrong level
        // shows: level 2 has length 0.3, red 0.3 and 3 s.
        for (int nLevel = 0; nLevel < 3; ++nLevel)
        {
            pApple->SetUnitSize(nLevel, 0.1f * static_cast<float>(nLevel + 1), 0.2f, 0.3f);
            pApple->SetUnitCount(nLevel, aCounts[nLevel]);
            pApple->SetUnitColor(nLevel, 0.1f * static_cast<float>(nLevel + 1), 0.5f, 0.5f);
            pApple->SetUnitTime(nLevel, 1, static_cast<float>(nLevel + 1)); // check 1, 2, 3 s
            pApple->SetUnitTime(nLevel, 2, 0.5f);                           // penalty
        }
        pApple->SetCategory("Fruit, red");
        m_pMaster->AddProduct("APPLE", pApple);
        // The pear sets nothing but the size of its first level. It gets no category, and the CSV
        // tables list it under "default".
        auto* pPear = new CProductMaster;
        pPear->SetUnitSize(0, 0.1f, 0.1f, 0.1f);
        m_pMaster->AddProduct("PEAR", pPear);
        m_doc.GetRecord().m_pProductMasterDB = std::move(pMaster);

        auto pOrders = std::make_unique<COrderFileDB>();
        const std::string strPath = qpath::CreateTempFolder("cartons") + "/order.xml";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before ReadOrderFile opens it.
        std::ofstream(strPath)
            << "<VemtoMind-DataFile><GeneralInfo Version=\"1\"/>"
               "<OrderFileInfo ID=\"F\" Purpose=\"Shipment\"/><DepalletizeSection>"
               "<OrderInfo OrderMasterDevice=\"M\"/><OrderList ID=\"L\">"
               "<Order ProductID=\"APPLE\" ProductIDExt=\"x1\" Quantity=\"30\" Style=\"inner\" "
               "BarCode=\"B\" Destination=\"D\" Route=\"R\" AssortCode=\"S\"/>"
               "<Order ProductID=\"APPLE\" Quantity=\"0\"/>"
               "<Order ProductID=\"PEAR\" Quantity=\"3\"/>"
               "</OrderList></DepalletizeSection></VemtoMind-DataFile>";
        ASSERT_TRUE(pOrders->ReadOrderFile(strPath));
        m_doc.GetRecord().m_pOrderFileDB = std::move(pOrders);
    }

    // A pallet of loose goods holding n apples in one carton.
    std::unique_ptr<CGLPalletOfBara> PalletWithApples(int n)
    {
        auto pPallet = std::make_unique<CGLPalletOfBara>(0.0f, 0.0f, 0.0f, "P", 1, &m_doc, nullptr);
        auto* pCarton = static_cast<CGLBoxOfCarton*>(m_pMaster->CreateBoxOfCarton("APPLE"));
        pCarton->SetQuantity(n);
        // The same text as ProductIDExt in the first order line, which the cartons made for that
        // line carry as their key text.
        pCarton->SetKeyText("x1");
        pPallet->AddCarton(pCarton);
        return pPallet;
    }

    CQoremuDoc m_doc;
    CProductMasterDB* m_pMaster = nullptr;
};

// Frees cartons the caller owns. The vector is emptied too, so no dangling pointers are left in it
// when a test passes it to the next call.
void DeleteAll(std::vector<CGLElement*>& a)
{
    for (CGLElement* p : a)
        delete p;
    a.clear();
}
} // namespace

TEST_F(ProductCartons, CartonOfAnUnknownProductTakesTheDefaultsLevelsAndKeepsItsCode)
{
    CScopedMessageRecorder rec;
    EXPECT_EQ(m_pMaster->CreateBoxOfCarton("PLUM"), nullptr);
    EXPECT_EQ(rec.GetCount(), 1u); // 571: no default product yet

    // With a default set, the same unknown code gives a carton with the apple's counts and sizes
    // but its own product code. The message count stays at 1 to the end, so falling back is
    // silent.
    m_pMaster->m_pDefault = m_pMaster->FindProductMaster("APPLE");
    std::unique_ptr<CGLElement> pLoad(m_pMaster->CreateBoxOfCarton("PLUM"));
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad.get());
    ASSERT_NE(pCarton, nullptr);
    EXPECT_EQ(pCarton->GetProductCode(), "PLUM");
    EXPECT_EQ(pCarton->GetBarCode(), "UnKnown");
    // rfind with start position 0 can match only at the front of the name, so a result of 0 means
    // the name starts with this prefix.
    EXPECT_EQ(pCarton->m_strName.rfind("BOX_OF_CARTON_", 0), 0u);
    EXPECT_EQ(pCarton->GetInnerPieces(), 10);
    EXPECT_EQ(pCarton->GetOuterPieces(), 100);
    float l = 0, w = 0, h = 0;
    pCarton->GetOuterSize(l, w, h);
    EXPECT_FLOAT_EQ(l, 0.3f);
    EXPECT_EQ(rec.GetCount(), 1u);
}

TEST_F(ProductCartons, ACartonKeepsTheColourOfEachLevelAndTheMeshOfItsOwn)
{
    CProductMaster* pApple = m_pMaster->FindProductMaster("APPLE");
    ASSERT_NE(pApple, nullptr);
    // Index 1 comes back below as m_fShapeY (0.2) and index 4 as m_fShapeRotY (90).
    const float aPlacement[9] = {0.1f, 0.2f, 0.3f, 0.0f, 90.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    pApple->SetFormFilePath(0, TestDataDir() + "/fuzz/3ds/cube.3ds");
    pApple->SetFormOffsets(0, aPlacement);
    std::unique_ptr<CGLElement> pLoad(m_pMaster->CreateBoxOfCarton("APPLE"));
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad.get());
    ASSERT_NE(pCarton, nullptr);
    // BARA, INNER and OUTER keep their own colours: a level change shows the level's colour.
    EXPECT_FLOAT_EQ(pCarton->GetColor1R(), 0.1f);
    EXPECT_FLOAT_EQ(pCarton->GetColor2R(), 0.2f);
    EXPECT_FLOAT_EQ(pCarton->GetColor3R(), 0.3f);
    ASSERT_NE(pCarton->GetShape(), nullptr);
    EXPECT_TRUE(pCarton->GetShape()->HasMesh());

    // A file that does not exist leaves the carton its pack form.
    pApple->SetFormFilePath(0, TestDataDir() + "/fuzz/3ds/missing.3ds");
    // A new carton is made because the changed path is looked at on creation. The missing mesh
    // costs the carton its shape, not its existence.
    std::unique_ptr<CGLElement> pPlain(m_pMaster->CreateBoxOfCarton("APPLE"));
    EXPECT_EQ(static_cast<CGLBoxOfCarton*>(pPlain.get())->GetShape(), nullptr);
    // It still keeps the product's placement of the mesh, and the model saves it.
    EXPECT_FLOAT_EQ(static_cast<CGLBoxOfCarton*>(pPlain.get())->m_fShapeY, 0.2f);
    EXPECT_FLOAT_EQ(static_cast<CGLBoxOfCarton*>(pPlain.get())->m_fShapeRotY, 90.0f);
}

TEST_F(ProductCartons, OrderBeyondThePalletStopsKeepingTheCartonsMade)
{
    CScopedMessageRecorder rec;
    auto pPallet = PalletWithApples(25);
    std::vector<CGLElement*> aCartons;
    // The 30 apples ordered as inner boxes need three cartons of 10. After two, 5 of the 25 pieces
    // are left, too few for the third, so the call fails with message 574 while the vector keeps
    // the two full cartons.
    EXPECT_FALSE(m_pMaster->CreateCartonsForOrder(pPallet.get(), "F", "L", aCartons));
    EXPECT_EQ(rec.GetMessages().back().m_strText, LoadResourceString(574));
    ASSERT_EQ(aCartons.size(), 2u); // 10 + 10 of 25; the third 10 is short
    auto* pFirst = static_cast<CGLBoxOfCarton*>(aCartons[0]);
    EXPECT_EQ(pFirst->GetQuantity(), 10);
    EXPECT_EQ(pFirst->GetKeyText(), "x1");
    EXPECT_EQ(pFirst->GetPackUnitKind(), 1);
    EXPECT_EQ(pFirst->GetBarCode(), "B");
    EXPECT_EQ(pFirst->GetDestination(), "D");
    EXPECT_EQ(pFirst->GetRoute(), "R");
    EXPECT_EQ(pFirst->GetAssortCode(), "S");
    DeleteAll(aCartons);

    rec.Clear();
    auto pFull = PalletWithApples(30); // no pears on it: the pear line stops at 574
    // Three apple cartons use up the 30 pieces, and the line of 0 pieces adds no carton.
    EXPECT_FALSE(m_pMaster->CreateCartonsForOrder(pFull.get(), "F", "L", aCartons));
    EXPECT_EQ(aCartons.size(), 3u);
    DeleteAll(aCartons);

    // A pallet that holds the product without limit (a carton of -1 pieces) gives every carton
    // of the line, however many are made.
    rec.Clear();
    auto pUnlimited = PalletWithApples(-1);
    // Still false: the unlimited carton holds apples only, so the pear line stops the order here
    // as well.
    EXPECT_FALSE(m_pMaster->CreateCartonsForOrder(pUnlimited.get(), "F", "L", aCartons));
    ASSERT_EQ(aCartons.size(), 3u);
    for (CGLElement* p : aCartons)
        EXPECT_EQ(static_cast<CGLBoxOfCarton*>(p)->GetQuantity(), 10);
    DeleteAll(aCartons);

    rec.Clear();
    // An unknown order list is told apart from short stock by its own message, 575, and gives no
    // cartons.
    EXPECT_FALSE(m_pMaster->CreateCartonsForOrder(pFull.get(), "F", "NONE", aCartons));
    EXPECT_EQ(rec.GetMessages().back().m_strText, LoadResourceString(575));
    EXPECT_TRUE(aCartons.empty());
}

TEST_F(ProductCartons, TakingCartonsOffAPalletOfLooseGoods)
{
    CScopedMessageRecorder rec;
    auto pPallet = PalletWithApples(30);
    std::vector<CGLElement*> aCartons;
    EXPECT_FALSE(m_pMaster->TakeCartonsForOrder(pPallet.get(), "F", "L", aCartons));
    ASSERT_EQ(aCartons.size(), 3u); // three inner boxes of apples, then no pears: 574
    EXPECT_EQ(rec.GetMessages().back().m_strText, LoadResourceString(574));
    auto* pFirst = static_cast<CGLBoxOfCarton*>(aCartons[0]);
    EXPECT_EQ(pFirst->GetProductCode(), "APPLE");
    EXPECT_EQ(pFirst->GetDestination(), "D");
    // The pallet's cartons belong to the document.
}

TEST_F(ProductCartons, CheckTimeOfACartonAndOfAPallet)
{
    std::unique_ptr<CGLElement> pLoad(m_pMaster->CreateBoxOfCarton("APPLE"));
    auto* pCarton = static_cast<CGLBoxOfCarton*>(pLoad.get());
    // Kind 2 selects the outer level with its check time of 3 s. A last argument of 1 adds the 0.5
    // s penalty, giving 3.5.
    pCarton->SetPackUnitKind(2);
    EXPECT_FLOAT_EQ(m_pMaster->GetLoadCheckTime(pCarton, "", 0), 3.0f);
    EXPECT_FLOAT_EQ(m_pMaster->GetLoadCheckTime(pCarton, "", 1), 3.5f);

    // The loose quantity is split into the largest units first: 234 = 2 * 100 + 3 * 10 + 4.
    // Without the penalty that takes 6 + 6 + 4 = 16 s, and with it on each unit 7 + 7.5 + 6 = 20.5
    // s.
    auto pPallet = PalletWithApples(234); // 2 outer, 3 inner, 4 loose
    EXPECT_FLOAT_EQ(m_pMaster->GetLoadCheckTime(pPallet.get(), "", 0), 2 * 3.0f + 3 * 2.0f + 4);
    EXPECT_FLOAT_EQ(m_pMaster->GetLoadCheckTime(pPallet.get(), "APPLE", 1),
                    2 * 3.5f + 3 * 2.5f + 4 * 1.5f);
    // The pallet holds no pears, so the sum is exactly 0 and needs no float tolerance.
    EXPECT_EQ(m_pMaster->GetLoadCheckTime(pPallet.get(), "PEAR", 0), 0.0f);
}

TEST_F(ProductCartons, MasterTablesAreExactAndSorted)
{
    const std::string strNow = "08:30:00 2026/12/14";
    // Each row fills the first 5 of 39 columns. The 33 commas after them pass over 32 empty
    // columns, which puts the two times in columns 38 and 39. The category needs its quotes
    // because it contains a comma.
    EXPECT_EQ(m_pMaster->ExportProductMasterCsv("W1", strNow),
              "SOK_COD,SHN_COD,SHN_MEI,NNS_COD,SHNBRI_COD,SHNBRI_MEI,NSG_KBN,NSG_COD,NSG_MEI,"
              "SETSHN_COD,KKK_COD,IPN_CAP,SHN_DPH,SHN_WDH,SHN_HGT,SKI_SRY,KPO_SRY,KPOBAL_SRY,"
              "UNT_KBN,KKN_KBN,WET_TNI,CAP_TNI,KPO_CAP,IPN_WET,HJNPLT_COD,IRI_SRY,IRO_COD,IRO_MEI,"
              "SIZ_COD,ISM_COD,SOKSYU_KBN,SHNKNR_KBN,UNTSYU_KBN,UNT_COD,PLTKSI_FLG,UNTMAX_SRY,"
              "SHN_BKO,TRK_DAT,KSN_DAT\n"
              "W1,APPLE,APPLE,荷主,\"Fruit, red\"" +
                  std::string(33, ',') + strNow + "," + strNow +
                  "\n"
                  "W1,PEAR,PEAR,荷主,default" +
                  std::string(33, ',') + strNow + "," + strNow + "\n");
    // One row per category, with its text as both code and name. "Fruit, red" comes before
    // "default" because upper-case letters sort before lower-case ones in byte order.
    EXPECT_EQ(m_pMaster->ExportCategoryMasterCsv("W1", strNow),
              "SOK_COD,SHNBRI_COD,SHNBRI_MEI,UNTNYKMAX_SRY,UNTSYKMAX_SRY,TRK_DAT,KSN_DAT\n"
              "W1,\"Fruit, red\",\"Fruit, red\",,," +
                  strNow + "," + strNow + "\nW1,default,default,,," + strNow + "," + strNow + "\n");
}
