/*
 * Builds cartons of counted pieces inside a real document, places them alone, on pallets or on a
 * conveyor, and checks how many pieces a holder gives up and what stays behind. The fixture enters
 * one product in the document's product master, and the helper makes cartons through that same
 * document, so sources and results share one model. Each test then calls a split, gather or take
 * method on the holder and compares quantities, the model's element count and lookups by name. Two
 * further tests follow a marked last carton into a rack cell and a carton's own drawing into its
 * split-off copy.
 */
#include "data/DataRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLRack.h"
#include "document/QoremuDoc.h"
#include "dxf/DXFGraphics.h"
#include "tests/devices/loads/LoadsTestUtil.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Splitting pieces of a product off cartons, pallets, pallets of loose goods and any holder of
// cartons (a conveyor's pick), with the product master making the new carton.
class CartonSplitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The document's own product master: it names the cartons it makes through the document.
        auto* pMaster = dynamic_cast<CProductMasterDB*>(m_doc.GetRecord().m_pProductMasterDB.get());
        // A fatal failure in SetUp keeps the test body from running, so no test starts without a
        // master.
        ASSERT_NE(pMaster, nullptr);
        auto* pProduct = new CProductMaster;
        for (CProductMaster::CLevel& level : pProduct->m_Levels)
        {
            level.m_nPieces = 1;
            level.m_fLength = level.m_fWidth = level.m_fHeight = 0.2f;
        }
        // P is the one product entered here; a test that needs a product unknown to the master
        // uses Q.
        pMaster->m_Products.SetAt("P", pProduct);
    }
    // The carton is made through the document and so already counts as one of its elements; take
    // an element count to compare with only after the cartons exist.
    CGLBoxOfCarton* Carton(const std::string& strProduct, int nQuantity)
    {
        auto* p = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
        p->SetProductCode(strProduct);
        p->SetQuantity(nQuantity);
        p->SetSize(0.2f, 0.2f, 0.2f);
        return p;
    }
    // Each test gets a fresh document, but the rows of a table test share one, so their element
    // counts are compared with a count taken in the same row.
    CQoremuDoc m_doc;
};

TEST_F(CartonSplitTest, EachHolderSplitsOffACartonOfTheProductFromTheMaster)
{
    struct SCase
    {
        const char* pszHolder;
        std::vector<int> aHeld; // cartons of product P (-1 unlimited)
        const char* pszProduct;
        int nAsk, nTaken, nLeft; // nLeft: what the holder counts of P afterwards
    };
    // A request larger than the stock is met in part: 7 held and 9 asked gives 7 and leaves 0.
    // Several cartons are summed: 5 + 7 held less 9 taken leaves 3. One unlimited carton makes the
    // whole holder count as -1, before and after the split.
    const SCase aCases[] = {
        {"carton", {7}, "P", 5, 5, 2},
        {"carton", {7}, "P", 9, 7, 0},
        {"carton", {-1}, "P", 4, 4, -1},
        {"carton", {7}, "Q", 2, 0, 7}, // the master does not know Q
        {"carton", {0}, "P", 2, 0, 0}, // nothing held
        {"pallet", {5, 7}, "P", 9, 9, 3},
        {"pallet", {5, -1}, "P", 9, 9, -1},
        // A pallet carrying a pallet of cartons: the pieces come from the cartons below.
        {"nested", {5, 7}, "P", 9, 9, 3},
        {"nested", {4}, "P", 9, 4, 0},
        {"bara", {3, 4}, "P", 5, 5, 2},
        {"bara", {3}, "P", 8, 3, 0},
        // A negative request takes nothing and makes no carton, however much is held.
        {"carton", {7}, "P", -3, 0, 7},
        {"carton", {-1}, "P", -3, 0, -1},
        {"pallet", {5, 7}, "P", -3, 0, 12},
        {"bara", {3, 4}, "P", -2, 0, 7},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(std::string(c.pszHolder) + " asked " + std::to_string(c.nAsk));
        CBASEWork* pHolder = nullptr;
        // Asks the holder anew at each call, so it gives the count after the split when called
        // there. It refers to the current row and must not outlive this pass of the loop.
        std::function<int()> count;
        if (std::string(c.pszHolder) == "carton")
        {
            // In the Q row the carton really holds 7 of Q, so taking nothing is due to the master
            // and not to an empty holder.
            CGLBoxOfCarton* p = Carton(c.pszProduct == std::string("Q") ? "Q" : "P", c.aHeld[0]);
            pHolder = p;
            count = [p, &c] { return p->CountProduct(c.pszProduct, ""); };
        }
        else if (std::string(c.pszHolder) == "pallet")
        {
            auto* p = AddTo<CGLPallet>(m_doc, "PALLET_");
            p->SetSize(1.2f, 1.0f, 0.15f);
            for (int n : c.aHeld)
                ASSERT_EQ(p->AddBox(Carton("P", n)), 1);
            pHolder = p;
            count = [p, &c] { return p->CountProduct(c.pszProduct, ""); };
        }
        else if (std::string(c.pszHolder) == "nested")
        {
            auto* p = AddTo<CGLPallet>(m_doc, "PALLET_");
            p->SetSize(1.2f, 1.0f, 0.15f);
            auto* pInner = AddTo<CGLPallet>(m_doc, "PALLET_");
            pInner->SetSize(1.0f, 0.8f, 0.15f);
            for (int n : c.aHeld)
                ASSERT_EQ(pInner->AddBox(Carton("P", n)), 1);
            ASSERT_EQ(p->AddBox(pInner), 1);
            pHolder = p;
            // The outer pallet has no cartons of its own, so its count has to equal the inner
            // one's, also after pieces were taken through the outer pallet.
            count = [p, pInner, &c]
            {
                EXPECT_EQ(pInner->CountProduct(c.pszProduct, ""),
                          p->CountProduct(c.pszProduct, ""));
                return p->CountProduct(c.pszProduct, "");
            };
        }
        else
        {
            auto* p = AddTo<CGLPalletOfBara>(m_doc, "PALLET_");
            p->SetSize(1.2f, 1.0f, 1.0f);
            for (int n : c.aHeld)
                ASSERT_EQ(p->AddBox(Carton("P", n)), 1);
            pHolder = p;
            count = [p, &c] { return p->CountProduct(c.pszProduct, ""); };
        }
        pHolder->SetBatchID("B7");
        pHolder->SetRoute("R2");
        const std::size_t nElements = m_doc.GetElementCount();

        // No row expects -5, so a split that leaves the count unset fails even where 0 is
        // expected.
        int nTaken = -5;
        CGLElement* pOut = pHolder->SplitOffCarton(c.pszProduct, "", 1, c.nAsk, nTaken);
        EXPECT_EQ(nTaken, c.nTaken);
        EXPECT_EQ(count(), c.nLeft);
        // With nothing taken there must be no new element either, and the checks on a new carton
        // are skipped.
        if (c.nTaken == 0)
        {
            EXPECT_EQ(pOut, nullptr);
            EXPECT_EQ(m_doc.GetElementCount(), nElements);
            continue;
        }
        auto* pNew = dynamic_cast<CGLBoxOfCarton*>(pOut);
        ASSERT_NE(pNew, nullptr);
        // Even a carton emptied by the request (9 asked of 7) is not handed out itself; the pieces
        // travel in a new one.
        EXPECT_NE(pNew, pHolder);
        EXPECT_EQ(pNew->GetProductCode(), "P");
        EXPECT_EQ(pNew->GetQuantity(), c.nTaken);
        EXPECT_EQ(pNew->GetPackUnit(), "INNER");
        EXPECT_EQ(pNew->GetBatchID(), "B7");
        EXPECT_EQ(pNew->GetRoute(), "R2");
        EXPECT_EQ(m_doc.FindElement(pNew->GetName()), pNew);
    }
}

// Asked for 5, the conveyor takes all 3 pieces of the first carton and 2 of the second's 4. Both
// emptied and reduced sources stay in the model, so the net gain is one carton.
TEST_F(CartonSplitTest, AHolderGathersThePiecesOfItsLoadsIntoTheFirstCarton)
{
    CRoomElement* pConveyor = AddTo<CRoomElement>(m_doc, "CONVEYER_");
    CGLBoxOfCarton* a = Carton("P", 3);
    CGLBoxOfCarton* b = Carton("P", 4);
    pConveyor->AddBox(a);
    pConveyor->AddBox(b);
    const std::size_t nElements = m_doc.GetElementCount();

    int nTaken = 0;
    auto* pOut = dynamic_cast<CGLBoxOfCarton*>(pConveyor->SplitOffCarton("P", "", 0, 5, nTaken));
    ASSERT_NE(pOut, nullptr);
    EXPECT_EQ(nTaken, 5);
    EXPECT_EQ(pOut->GetQuantity(), 5); // the first carton given up stands for the total
    EXPECT_EQ(a->GetQuantity(), 0);
    EXPECT_EQ(b->GetQuantity(), 2);
    EXPECT_EQ(m_doc.GetElementCount(), nElements + 1); // the second one made left the model

    // The count still holds 5 from the call before, so this also shows that a failed split resets
    // it to 0.
    EXPECT_EQ(pConveyor->SplitOffCarton("Q", "", 0, 5, nTaken), nullptr);
    EXPECT_EQ(nTaken, 0);
}

TEST_F(CartonSplitTest, APalletGathersItsCartonsOfAProductIntoTheFirst)
{
    auto* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
    pPallet->SetSize(1.2f, 1.0f, 0.15f);
    CGLBoxOfCarton* a = Carton("P", 3);
    CGLBoxOfCarton* q = Carton("Q", 2);
    CGLBoxOfCarton* b = Carton("P", 4);
    CGLBoxOfCarton* c = Carton("P", 5);
    for (CGLBoxOfCarton* p : {a, q, b, c})
        ASSERT_EQ(pPallet->AddBox(p), 1);
    // The merge takes b out of the model, so its name is kept now rather than read through the
    // pointer later.
    const std::string strB = b->GetName();

    int nTotal = 0;
    // Whole cartons are merged until the request is covered: 3 + 4 = 7 reaches 6, so c is left
    // alone and the answer is 7, not 6. The Q carton in between is passed over.
    EXPECT_EQ(pPallet->TakeProductFromCartons("P", "", 6, nTotal), a);
    EXPECT_EQ(nTotal, 7);
    EXPECT_EQ(a->GetQuantity(), 7);
    EXPECT_EQ(m_doc.FindElement(strB), nullptr); // merged into the first and gone
    EXPECT_EQ(pPallet->GetWorkList().size(), 3u);
    EXPECT_EQ(c->GetQuantity(), 5);

    // Too few pieces: nothing is answered, the merges made stay.
    EXPECT_EQ(pPallet->TakeProductFromCartons("P", "", 100, nTotal), nullptr);
    EXPECT_EQ(nTotal, 0);
    // The failed request still merged c: 7 + 5 = 12, leaving a and q on the pallet.
    EXPECT_EQ(a->GetQuantity(), 12);
    EXPECT_EQ(pPallet->GetWorkList().size(), 2u);
}

TEST_F(CartonSplitTest, APalletGivesUpItsFirstCartonOfAProductWhole)
{
    auto* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
    pPallet->SetSize(1.2f, 1.0f, 0.15f);
    pPallet->SetMaxCount(3);
    CGLBoxOfCarton* a = Carton("P", 3);
    CGLBoxOfCarton* q = Carton("Q", 4);
    CGLBoxOfCarton* q2 = Carton("Q", 6);
    for (CGLBoxOfCarton* p : {a, q, q2})
        ASSERT_EQ(pPallet->AddBox(p), 1);
    ASSERT_TRUE(pPallet->IsFullMark());

    // Asked as any holder is asked: the count asked for is not looked at.
    CGLElement* pElement = pPallet;
    // The carton comes off whole with its 4 pieces although 1 was asked, and q2, also of Q, stays.
    // Losing one of three loads also clears the full mark.
    EXPECT_EQ(pElement->TakeCartonOfProduct("Q", 1), q);
    EXPECT_EQ(q->GetQuantity(), 4);
    EXPECT_EQ(q->GetParentDevice(), nullptr);
    EXPECT_FALSE(pPallet->IsFullMark());
    EXPECT_EQ(pPallet->GetWorkList().size(), 2u);
    EXPECT_EQ(pElement->TakeCartonOfProduct("R", 1), nullptr);
    EXPECT_EQ(pElement->TakeCartonOfProduct("", 0), a); // no product: the first child
    EXPECT_EQ(pPallet->GetWorkList().size(), 1u);
    for (CGLBoxOfCarton* p : {a, q})
        m_doc.RemoveElement(p, 1);
}

TEST_F(CartonSplitTest, APalletLastCartonClosesAPalletInARackAndMarksItsCell)
{
    auto* pRack = AddTo<CGLRack>(m_doc, "RACK_");
    auto* pPallet = AddTo<CGLPalletOfBara>(m_doc, "PALLET_");
    pPallet->SetParentDevice(pRack);
    CGLBoxOfCarton* pLast = Carton("P", 2);
    // Bay, level and second mark are set before AddBox, because the closing of the pallet and the
    // flag on the cell are expected from that call alone.
    pLast->SetBay(2);
    pLast->SetLevel(1);
    pLast->SetLoadMark2(1);
    ASSERT_EQ(pPallet->AddBox(pLast), 1);
    EXPECT_TRUE(pPallet->IsClosed());
    EXPECT_NE(pRack->GetCellFlags(2, 1) & RACK_CELL_MARKED_CARTON, 0);
    // A neighbouring cell stays unmarked, so the flag follows the carton's own bay and level.
    EXPECT_EQ(pRack->GetCellFlags(1, 1) & RACK_CELL_MARKED_CARTON, 0);
}
} // namespace

TEST_F(CartonSplitTest, ACartonWithADrawingOfItsOwnPassesACopyOnWithItsSize)
{
    const std::string strPath = ::testing::TempDir() + "qoremu_carton_drawing.dxf";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is loaded. It holds a single line, 400 units long in X.
    std::ofstream(strPath, std::ios::binary)
        << "0\nSECTION\n2\nENTITIES\n"
           "0\nLINE\n10\n0\n20\n0\n30\n0\n11\n400\n21\n0\n31\n0\n"
           "0\nENDSEC\n0\nEOF\n";
    CGLBoxOfCarton* pSource = Carton("P", 6);
    ASSERT_EQ(LoadElementDXFFile(nullptr, strPath, pSource), 1);
    std::remove(strPath.c_str());
    // These sizes differ from the master's 0.2, so the checks below can tell the source's size
    // from the product's.
    pSource->SetSize(0.4f, 0.3f, 0.25f);
    pSource->SetDXFOffsetZ(0.1f);

    int nTaken = 0;
    auto* pNew = dynamic_cast<CGLBoxOfCarton*>(pSource->SplitOffCarton("P", "", 0, 2, nTaken));
    ASSERT_NE(pNew, nullptr);
    EXPECT_TRUE(DrawingDataHoldsData(pNew->m_pDXFData));
    EXPECT_NE(pNew->m_pDXFData, pSource->m_pDXFData); // a copy the new carton owns
    EXPECT_FLOAT_EQ(pNew->GetDXFPositionX(), pSource->GetDXFPositionX());
    EXPECT_FLOAT_EQ(pNew->GetDXFOffsetZ(), 0.1f);
    EXPECT_FLOAT_EQ(pNew->GetLength(), 0.4f);
    EXPECT_FLOAT_EQ(pNew->GetHeight(), 0.25f);
}
