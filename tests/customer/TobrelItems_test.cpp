#include "customer/TobrelPallet.h"
#include "customer/TobrelProducts.h"
#include "customer/TobrelWorkers.h"
#include "devices/loads/TobrelBox.h"
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "tests/support/TestDocServices.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
template <class T> std::unique_ptr<T> RoundTripItem(T& object)
{
    CArchive out;
    out.WriteObject(&object);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> p(in.ReadObject(nullptr));
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    return std::unique_ptr<T>(dynamic_cast<T*>(p.release()));
}

CTobrelDummyBox* Dummy(float fLength = 0.3f, int nQuantity = 1, const std::string& strCode = "P1")
{
    auto* p = new CTobrelDummyBox(0, 0, 0, "BOX2_", fLength, 0.2f, 0.3f, 0.5f, 0.5f, 0.5f);
    p->SetProductCode(strCode);
    p->SetQuantity(nQuantity);
    return p;
}

// A pallet of the document with one "SET_BARDEST" instruction (or none for an empty code).
struct SPallets
{
    explicit SPallets(const std::string& strCode = {})
    {
        source.m_pDocument = target.m_pDocument = &doc;
        source.SetProductCode("SRC");
        source.SetProductName("Source");
        if (!strCode.empty())
        {
            auto* p = new CMessage;
            p->SetCommand("SET_BARDEST");
            p->SetStringParam("Code", strCode);
            p->SetStringParam("BatchNo", "B7");
            p->SetStringParam("StoreCode", "S3");
            source.ReceiveTransportInstruction(p);
        }
    }
    CTestDocServices doc;
    CTobrelPallet source, target;
};
} // namespace

TEST(TobrelItems, RecordsKeepWhatTheyStore)
{
    CTobrelBox box;
    box.InitializeElement();
    EXPECT_EQ(box.GetProductCode(), "UNKNOWN");
    EXPECT_EQ(box.GetPiecesPerBox(), 1);
    box.SetProductCode("P1");
    box.SetProductName("N1");
    box.SetQuantity(7);
    box.SetPackCount(3);
    box.SetSpareCount(2);
    box.SetPiecesPerBox(4);
    box.GetItem().m_strStore = "S2";
    box.SetBarCode("BC1");
    box.SetDestination("D1");
    EXPECT_TRUE(box.IsKindOf(RUNTIME_CLASS(CGLBox)));
    auto pBox = RoundTripItem(box);
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->GetProductName(), "N1");
    EXPECT_EQ(pBox->GetQuantity() * 100 + pBox->GetPackCount() * 10 + pBox->GetSpareCount(), 732);
    // Pieces per box and the codes are the run's; the element's texts stay.
    EXPECT_EQ(pBox->GetPiecesPerBox(), 1);
    EXPECT_EQ(pBox->GetItem().m_strStore, "UNKNOWN");
    EXPECT_EQ(pBox->GetBarCode(), "BC1");
    EXPECT_EQ(pBox->GetDestination(), "D1");
    EXPECT_EQ(box.Create(), nullptr); // no document
    {
        // The version word is read and ignored: a record that says 2 reads the same fields.
        CArchive out;
        box.CGLElement::Serialize(out);
        out << std::int32_t{2} << std::string("P2") << std::string("N2") << std::int32_t{5}
            << std::int32_t{6} << std::int32_t{7};
        CArchive in(out.GetBuffer());
        CTobrelBox newer;
        newer.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(newer.GetProductCode(), "P2");
        EXPECT_EQ(newer.GetProductName(), "N2");
        EXPECT_EQ(newer.GetQuantity(), 5);
        EXPECT_EQ(newer.GetPackCount(), 6);
        EXPECT_EQ(newer.GetSpareCount(), 7);
    }

    // A dummy box keeps its pieces per box and loses the spare count and the codes.
    std::unique_ptr<CTobrelDummyBox> pDummy(Dummy());
    pDummy->SetPiecesPerBox(6);
    pDummy->SetSpareCount(5);
    pDummy->SetStoreCode("S1");
    auto pRead = RoundTripItem(*pDummy);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetPiecesPerBox(), 6);
    EXPECT_EQ(pRead->GetSpareCount(), 1);
    EXPECT_EQ(pRead->GetStoreCode(), "UNKNOWN");
    EXPECT_FLOAT_EQ(pRead->GetHeight(), 0.2f); // length, height, width in that order
    std::unique_ptr<CTobrelDummyBox> pClone(pDummy->Clone());
    EXPECT_EQ(pClone->GetQuantity(), 0);
    EXPECT_EQ(pClone->GetProductCode(), "UNKNOWN");

    // A dummy pallet keeps its items, stacking values and note.
    CTobrelDummyPallet pallet(0, 0, 0, "DP", 1.0f, 1.0f, 1.0f, 1, 0, 0);
    pallet.m_Stacking.m_fCursorX = 0.4f;
    pallet.m_Stacking.m_strNote = "n";
    pallet.m_Items.push_back(Dummy());
    pallet.SetText15("BC");
    auto pPallet = RoundTripItem(pallet);
    ASSERT_NE(pPallet, nullptr);
    EXPECT_EQ(pPallet->m_Items.size(), 1u);
    EXPECT_FLOAT_EQ(pPallet->m_Stacking.m_fCursorX, 0.4f);
    EXPECT_EQ(pPallet->m_Stacking.m_strNote, "n");
    EXPECT_EQ(pPallet->GetText15(), "BC");
    {
        // A record of the first layout (no barcode and destination) still reads whole, and a
        // dummy pallet without them is written as that record.
        CArchive out;
        pallet.CTobrelDummyBox::Serialize(out);
        out << std::int32_t{1};
        pallet.m_Stacking.Serialize(out);
        std::vector<CGLDummyElement*> none;
        out.WriteObjectList(none);
        CArchive in(out.GetBuffer());
        CTobrelDummyPallet older;
        older.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_FLOAT_EQ(older.m_Stacking.m_fCursorX, 0.4f);
        EXPECT_EQ(older.GetText15(), "");
        CArchive again;
        older.Serialize(again);
        EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
    }
    {
        // A record newer than the one with barcode and destination is refused.
        CArchive out;
        pallet.CTobrelDummyBox::Serialize(out);
        out << std::int32_t{3};
        CArchive in(out.GetBuffer());
        CTobrelDummyPallet newer;
        EXPECT_THROW(newer.Serialize(in), CArchiveException);
    }

    // A multi-pallet adds its text and named objects to the pallet's record.
    CTobrelMultiPallet multi;
    multi.InitializeElement();
    multi.SetText("T");
    multi.Objects().emplace("A", new CMessage);
    // Entries as short as the archive writes them (a one-letter name, no object) still read
    // when they are the record's last bytes: none is taken for a damaged count.
    for (int i = 0; i < 300; ++i)
        multi.Objects().emplace("b", nullptr);
    ASSERT_TRUE(multi.AddItem(Dummy()));
    auto pMulti = RoundTripItem(multi);
    ASSERT_NE(pMulti, nullptr);
    EXPECT_EQ(pMulti->GetText(), "T");
    EXPECT_EQ(pMulti->Objects().count("A"), 1u);
    EXPECT_EQ(pMulti->GetItemCount(), 1);
}

// The records as a model file holds them: the dummy box's product, name, quantity, pack count
// and pieces per box after its base part, and the fourteen stacking values and the note in turn.
TEST(TobrelItems, DummyRecordsReadTheirFieldsInOrder)
{
    CTobrelDummyBox shape(0, 0, 0, "D", 0.3f, 0.2f, 0.4f, 0.5f, 0.5f, 0.5f);
    CArchive out;
    shape.CGLDummyElement::Serialize(out);
    out << std::int32_t{1} << std::string("P3") << std::string("N3") << std::int32_t{8}
        << std::int32_t{9} << std::int32_t{4};
    CArchive in(out.GetBuffer());
    CTobrelDummyBox box;
    box.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(box.GetProductCode(), "P3");
    EXPECT_EQ(box.GetProductName(), "N3");
    EXPECT_EQ(box.GetQuantity(), 8);
    EXPECT_EQ(box.GetPackCount(), 9);
    EXPECT_EQ(box.GetPiecesPerBox(), 4);
    EXPECT_EQ(box.GetSpareCount(), 1);

    CArchive values;
    for (int i = 1; i <= 12; ++i)
        values << static_cast<float>(i) / 10.0f;
    values << std::int32_t{13} << std::int32_t{14} << std::string("NOTE");
    CArchive read(values.GetBuffer());
    CTobrelStacking st;
    st.Serialize(read);
    EXPECT_EQ(read.GetBytesLeft(), 0u);
    const float got[12] = {
        st.m_fLayerHeight,    st.m_fRowDepth, st.m_fRowRemaining, st.m_fHeightRemaining,
        st.m_fWidthRemaining, st.m_fCursorX,  st.m_fCursorY,      st.m_fCursorZ,
        st.m_fGapX,           st.m_fGapZ,     st.m_fMarginX,      st.m_fMarginZ};
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(got[i], static_cast<float>(i + 1) / 10.0f) << i;
    EXPECT_EQ(st.m_bLimit, 13);
    EXPECT_EQ(st.m_nMark, 14);
    EXPECT_EQ(st.m_strNote, "NOTE");
}

// A duplicated box is a "BOX2_" box with this box's barcode, sizes and colour, given the
// product, name, quantity, pack count and pieces per box; a dummy box's copy also carries the
// batch, a dummy pallet's only its stacking values and note.
TEST(TobrelItems, CopiesCarryTheirOwnFields)
{
    CTestDocServices doc;
    CTobrelBox box(1.0f, 2.0f, 3.0f, "B", "BC9", 4, 0.5f, 0.25f, 0.4f, 0.1f, 0.2f, 0.3f, nullptr);
    box.SetDocument(&doc);
    box.SetProductCode("P1");
    box.SetProductName("N1");
    box.SetQuantity(7);
    box.SetPackCount(3);
    box.SetSpareCount(2);
    box.SetPiecesPerBox(4);
    box.GetItem().m_strStore = "S2";
    std::unique_ptr<CGLElement> pMade(box.Create());
    ASSERT_NE(pMade, nullptr);
    auto* pCopy = dynamic_cast<CTobrelBox*>(pMade.get());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->m_strName.rfind("BOX2_", 0), 0u) << pCopy->m_strName;
    EXPECT_EQ(pCopy->GetBarCode(), "BC9");
    EXPECT_FLOAT_EQ(pCopy->m_fLength, 0.5f);
    EXPECT_FLOAT_EQ(pCopy->m_fHeight, 0.25f);
    EXPECT_FLOAT_EQ(pCopy->m_fWidth, 0.4f);
    EXPECT_FLOAT_EQ(pCopy->m_fColor1B, 0.3f);
    EXPECT_EQ(pCopy->GetQuantity(), 0); // defaults until the copy
    box.Copy(pCopy);
    EXPECT_EQ(pCopy->GetProductCode(), "P1");
    EXPECT_EQ(pCopy->GetProductName(), "N1");
    EXPECT_EQ(pCopy->GetQuantity(), 7);
    EXPECT_EQ(pCopy->GetPackCount(), 3);
    EXPECT_EQ(pCopy->GetPiecesPerBox(), 4);
    EXPECT_EQ(pCopy->GetSpareCount(), 1);
    EXPECT_EQ(pCopy->GetItem().m_strStore, "UNKNOWN");

    std::unique_ptr<CTobrelDummyBox> pFrom(Dummy(0.3f, 5, "P2"));
    pFrom->SetProductName("N2");
    pFrom->SetPackCount(6);
    pFrom->SetPiecesPerBox(8);
    pFrom->SetBatchNo("B1");
    pFrom->SetSpareCount(9);
    pFrom->SetStoreCode("S1");
    CTobrelDummyBox to;
    pFrom->CopyTo(&to);
    EXPECT_EQ(to.GetProductCode(), "P2");
    EXPECT_EQ(to.GetProductName(), "N2");
    EXPECT_EQ(to.GetQuantity(), 5);
    EXPECT_EQ(to.GetPackCount(), 6);
    EXPECT_EQ(to.GetPiecesPerBox(), 8);
    EXPECT_EQ(to.GetBatchNo(), "B1");
    EXPECT_EQ(to.GetSpareCount(), 1);
    EXPECT_EQ(to.GetStoreCode(), "UNKNOWN");

    CTobrelDummyPallet pallet(0, 0, 0, "DP", 1.0f, 1.0f, 1.0f, 1, 0, 0);
    pallet.SetProductCode("P5");
    pallet.m_Stacking.m_fGapZ = 0.05f;
    pallet.m_Stacking.m_nMark = 3;
    pallet.m_Stacking.m_strNote = "n";
    CTobrelDummyPallet other;
    pallet.CopyTo(&other);
    EXPECT_FLOAT_EQ(other.m_Stacking.m_fGapZ, 0.05f);
    EXPECT_EQ(other.m_Stacking.m_nMark, 3);
    EXPECT_EQ(other.m_Stacking.m_strNote, "n");
    EXPECT_EQ(other.GetProductCode(), "UNKNOWN");
    EXPECT_NE(other.m_strName, "DP");
}

// A box the user duplicates in the model is replaced by a new box numbered "BOX2_" that stands
// where it stood with its barcode, sizes and colour and carries its product, name, quantity,
// pack count and pieces per box; its spare count and codes are a new box's.
TEST(TobrelItems, ADuplicatedBoxCarriesItsProductIntoTheModel)
{
    CQoremuDoc doc;
    std::string strName;
    const int nId = doc.NewElementName("BOX2_", strName);
    auto* pBox = new CTobrelBox(1.0f, 0.0f, 3.0f, strName, "BC9", nId, 0.5f, 0.25f, 0.4f, 0.1f,
                                0.2f, 0.3f, nullptr);
    pBox->SetDocument(&doc);
    doc.AddElement(pBox, true);
    pBox->SetProductCode("P1");
    pBox->SetProductName("N1");
    pBox->SetQuantity(7);
    pBox->SetPackCount(3);
    pBox->SetSpareCount(2);
    pBox->SetPiecesPerBox(4);
    pBox->GetItem().m_strStore = "S2";
    const std::size_t nElements = doc.GetElementCount();
    doc.ReplaceByCopy(pBox);
    ASSERT_EQ(doc.GetElementCount(), nElements + 1);
    auto* pCopy = dynamic_cast<CTobrelBox*>(doc.GetSelectedElement());
    ASSERT_NE(pCopy, nullptr);
    ASSERT_NE(pCopy, pBox);
    EXPECT_EQ(pCopy->m_strName.rfind("BOX2_", 0), 0u) << pCopy->m_strName;
    EXPECT_NE(pCopy->m_strName, strName);
    EXPECT_EQ(doc.FindElement(pCopy->m_strName), pCopy);
    EXPECT_EQ(pCopy->GetBarCode(), "BC9");
    EXPECT_EQ(std::make_tuple(pCopy->m_fLength, pCopy->m_fHeight, pCopy->m_fWidth),
              std::make_tuple(0.5f, 0.25f, 0.4f));
    EXPECT_FLOAT_EQ(pCopy->GetPositionX(), 1.0f);
    EXPECT_FLOAT_EQ(pCopy->m_fColor1B, 0.3f);
    EXPECT_EQ(std::make_tuple(pCopy->GetProductCode(), pCopy->GetProductName(),
                              pCopy->GetQuantity(), pCopy->GetPackCount(),
                              pCopy->GetPiecesPerBox()),
              std::make_tuple(std::string("P1"), std::string("N1"), 7, 3, 4));
    EXPECT_EQ(pCopy->GetSpareCount(), 1);
    EXPECT_EQ(pCopy->GetItem().m_strStore, "UNKNOWN");
}

TEST(TobrelItems, PalletStacksRowsLayersAndStopsAtItsLimit)
{
    CTobrelPallet p;
    p.InitializeElement();
    std::vector<float> xs, zs;
    for (int i = 0; i < 4; ++i)
    {
        CTobrelDummyBox* pBox = Dummy();
        ASSERT_TRUE(p.AddItem(pBox));
        float af[3];
        pBox->GetPosition(af);
        xs.push_back(af[0]);
        zs.push_back(af[2]);
        if (i == 2)
        {
            EXPECT_NEAR(p.Stacking().m_fRowRemaining, 0.01f, 1e-5f);
        }
    }
    EXPECT_NEAR(xs[0], -0.32f, 1e-5f);
    EXPECT_NEAR(xs[3], xs[0], 1e-5f); // the fourth starts a row
    EXPECT_NEAR(zs[3] - zs[0], 0.31f, 1e-5f);
    EXPECT_EQ(p.GetTotalQuantity(), 4);
    // The element's work count is the number of items.
    EXPECT_EQ(static_cast<CGLElement&>(p).GetWorkCount(), 4);
    EXPECT_FLOAT_EQ(p.GetLoadableHeight(), 10.0f);
    // Without the limit items go on above the height.
    CTobrelPallet tall;
    tall.InitializeElement();
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(tall.AddItem(Dummy()));
    EXPECT_GT(tall.Stacking().m_fCursorY, 1.0f);
    // With it the pallet is full: action time -1 and the item stays the caller's.
    CTobrelPallet limited;
    limited.InitializeElement();
    limited.SetLimit(1);
    int nPlaced = 0;
    std::unique_ptr<CTobrelDummyBox> pRefused;
    for (int i = 0; i < 60 && pRefused == nullptr; ++i)
    {
        std::unique_ptr<CTobrelDummyBox> pBox(Dummy());
        if (limited.AddItem(pBox.get()))
        {
            pBox.release();
            ++nPlaced;
        }
        else
            pRefused = std::move(pBox);
    }
    EXPECT_EQ(nPlaced, 45); // 3 x 3 a layer, five layers of 0.2 up to 1.0
    EXPECT_FLOAT_EQ(limited.m_fRoomLength, -1.0f);
    EXPECT_LT(limited.GetLoadableHeight(), 0.3f);
    // A changed size lays the items out again.
    limited.SetLength(2.0f);
    EXPECT_EQ(limited.GetItemCount(), 45);
    EXPECT_LT(limited.Stacking().m_fCursorY, 0.6f);
}

// A run's reset empties the pallet, and the next item goes to the first place again, on the
// deck, whether the pallet was filled to its limit or only part way.
TEST(TobrelItems, APalletEmptiedByTheRunsResetStacksFromItsFirstPlace)
{
    for (const int nItems : {7, 60})
    {
        SCOPED_TRACE(nItems);
        CTestDocServices doc;
        CTobrelPallet p;
        p.m_pDocument = &doc;
        p.SetLimit(1);
        for (int i = 0; i < nItems; ++i)
        {
            std::unique_ptr<CTobrelDummyBox> pBox(Dummy());
            if (p.AddItem(pBox.get()))
                pBox.release();
        }
        ASSERT_GT(p.GetItemCount(), 0);
        p.ResetForRun();
        EXPECT_EQ(p.GetItemCount(), 0);
        EXPECT_FLOAT_EQ(p.GetLoadableHeight(), 1.0f);
        CTobrelDummyBox* pFirst = Dummy();
        ASSERT_TRUE(p.AddItem(pFirst));
        float af[3];
        pFirst->GetPosition(af);
        EXPECT_NEAR(af[0], -0.32f, 1e-5f);
        EXPECT_NEAR(af[1], 0.0f, 1e-5f);
    }
}

TEST(TobrelItems, PickupMovesPiecesAndAppliesTheInstruction)
{
    struct SCase
    {
        const char* pszCode;
        int nRequest;
        int nMoved, nLeft;
        const char* pszBarCode;
    };
    // Items of 5, 5 and 3 pieces, the last one on top.
    const SCase cases[] = {
        {"", 100, 13, 0, ""},            // more than there is: everything, codes kept
        {"BC;DEST;rest", 4, 4, 9, "BC"}, // the top item is split
        {"BC;DEST;rest", 8, 8, 5, "BC"}, // the top item and part of the next
    };
    for (const SCase& t : cases)
    {
        SCOPED_TRACE(t.nRequest);
        SPallets s(t.pszCode);
        for (int n : {5, 5, 3})
            ASSERT_TRUE(s.source.AddItem(Dummy(0.3f, n)));
        s.source.SetTagMark(1);
        EXPECT_EQ(s.source.PickupPallet(&s.target, t.nRequest), t.nMoved);
        EXPECT_EQ(s.source.GetTotalQuantity(), t.nLeft);
        EXPECT_EQ(s.target.GetTotalQuantity(), t.nMoved);
        EXPECT_EQ(s.source.GetTagMark(), 0);
        auto* pMoved = dynamic_cast<CTobrelDummyBox*>(s.target.GetItems().front());
        ASSERT_NE(pMoved, nullptr);
        EXPECT_EQ(pMoved->GetText15(), t.pszBarCode);
        if (*t.pszCode != '\0')
        {
            EXPECT_EQ(pMoved->GetText16(), "DEST");
            EXPECT_EQ(pMoved->GetBatchNo(), "B7");
            EXPECT_EQ(pMoved->GetStoreCode(), "S3");
        }
        else
        {
            EXPECT_EQ(pMoved->GetBatchNo(), "UNKNOWN");
        }
    }
    SPallets none("X;Y");
    ASSERT_TRUE(none.source.AddItem(Dummy()));
    EXPECT_EQ(none.source.PickupPallet(nullptr, 1), 0);
    EXPECT_EQ(none.doc.m_Trace.back().m_strText, " CTobrelPallet::PickupPallet() ERROR! ");
}

// The pieces a pickup counts are those the item held here, not the count the target gives an
// item of unknown product; a count of none or below moves nothing and reports nothing moved.
TEST(TobrelItems, APickupCountsThePiecesEachItemHeldBeforeTheMove)
{
    const struct
    {
        int nRequest;
        int nMoved;
        int nItemsLeft;
    } cases[] = {
        {2, 2, 1},
        {0, 0, 3},
        {-2, 0, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nRequest);
        SPallets s;
        s.target.SetPiecesPerBox(4); // an unknown product's item gets four pieces there
        for (int i = 0; i < 3; ++i)
            s.source.Items().push_back(Dummy(0.3f, 1, "UNKNOWN"));
        EXPECT_EQ(s.source.PickupPallet(&s.target, c.nRequest), c.nMoved);
        EXPECT_EQ(s.source.GetItemCount(), c.nItemsLeft);
        EXPECT_EQ(s.target.GetItemCount(), 3 - c.nItemsLeft);
    }
}

TEST(TobrelItems, ApplyBarDestNeedsItemsOnTheOtherPallet)
{
    SPallets s("BC;DEST;");
    EXPECT_EQ(s.source.ApplyBarDest(&s.target, 1), 0);
    EXPECT_EQ(s.target.GetProductCode(), "UNKNOWN");
    ASSERT_TRUE(s.target.AddItem(Dummy(0.3f, 1, "OTHER")));
    ASSERT_TRUE(s.target.AddItem(Dummy(0.3f, 1, "OTHER")));
    EXPECT_EQ(s.source.ApplyBarDest(&s.target, 1), 1);
    EXPECT_EQ(s.target.GetProductCode(), "SRC");
    EXPECT_EQ(s.target.GetBarCode(), "BC");
    EXPECT_EQ(s.target.GetDestination(), "DEST");
    EXPECT_EQ(s.target.GetItem().m_strBatch, "B7");
    auto* pFirst = static_cast<CTobrelDummyBox*>(s.target.GetItems()[0]);
    auto* pSecond = static_cast<CTobrelDummyBox*>(s.target.GetItems()[1]);
    EXPECT_EQ(pFirst->GetProductCode(), "SRC");
    EXPECT_EQ(pSecond->GetProductCode(), "OTHER"); // only the first n

    // Without the instruction only the product passes; barcodes and codes stay.
    SPallets plain;
    CTobrelDummyBox* pKept = Dummy(0.3f, 1, "OTHER");
    pKept->SetText15("OLD");
    pKept->SetBatchNo("B1");
    ASSERT_TRUE(plain.target.AddItem(pKept));
    plain.target.SetBarCode("PALLET");
    plain.target.SetLoadInfo4("B1");
    EXPECT_EQ(plain.source.ApplyBarDest(&plain.target, 1), 1);
    EXPECT_EQ(pKept->GetProductCode(), "SRC");
    EXPECT_EQ(pKept->GetText15(), "OLD");
    EXPECT_EQ(pKept->GetBatchNo(), "B1");
    EXPECT_EQ(plain.target.GetProductCode(), "SRC");
    EXPECT_EQ(plain.target.GetBarCode(), "PALLET");
    EXPECT_EQ(plain.target.GetBatch(), "B1");
}

TEST(TobrelItems, BatchNumberIsTheElementsBatchText)
{
    // A box and a pallet made from records lying on a pallet answer their batch to anyone
    // asking the element for its batch text, and take one set that way.
    CTestDocServices doc;
    CTobrelPallet holder;
    holder.m_pDocument = &doc;
    auto* pDummyPallet = new CTobrelDummyPallet(0, 0, 0, "DP", 0.3f, 0.2f, 0.3f, 1, 1, 1);
    pDummyPallet->SetBatchNo("P7");
    ASSERT_TRUE(holder.AddItem(pDummyPallet));
    CTobrelDummyBox* pDummyBox = Dummy();
    pDummyBox->SetBatchNo("B3");
    ASSERT_TRUE(holder.AddItem(pDummyBox));
    CGLElement* pBox = holder.TakeTopItem();
    CGLElement* pPallet = holder.TakeTopItem();
    ASSERT_NE(pBox, nullptr);
    ASSERT_NE(pPallet, nullptr);
    EXPECT_EQ(pBox->GetLoadInfo4(), "B3");
    EXPECT_EQ(pPallet->GetLoadInfo4(), "P7");
    pBox->SetLoadInfo4("B4");
    pPallet->SetLoadInfo4("P8");
    EXPECT_EQ(static_cast<CTobrelBox*>(pBox)->GetBatch(), "B4");
    EXPECT_EQ(static_cast<CTobrelPallet*>(pPallet)->GetBatch(), "P8");
    for (CGLElement* p : doc.m_Elements)
        delete p;
}

TEST(TobrelItems, FactoryMakesBoxesAndPalletsAndTurnsThemIntoRecordsAndBack)
{
    CTobrelDummyMaker maker;
    CTobrelProduct product;
    product.m_strCode = "P9";
    product.m_nPiecesPerBox = 10;
    for (const auto& [nQuantity, expected] :
         std::vector<std::pair<int, std::vector<int>>>{{25, {10, 10, 5}}, {20, {10, 10}}, {0, {}}})
    {
        std::vector<CTobrelDummyBox*> boxes;
        maker.MakeBoxes(product, nQuantity, boxes);
        std::vector<int> got;
        for (CTobrelDummyBox* p : boxes)
        {
            got.push_back(p->GetQuantity());
            EXPECT_EQ(p->GetProductCode(), "P9");
            delete p;
        }
        EXPECT_EQ(got, expected);
    }
    CTestDocServices doc;
    std::vector<CTobrelPallet*> pallets;
    product.m_nBoxesPerPallet = 0;
    EXPECT_EQ(maker.MakePalletsForProduct(&doc, product, 25, pallets), 3);
    product.m_nBoxesPerPallet = 2;
    EXPECT_EQ(maker.MakePalletsForProduct(&doc, product, 25, pallets), 2);
    EXPECT_EQ(maker.MakeLoadsForProduct(&doc, "NONE", 25, pallets), 0);
    ASSERT_EQ(pallets.size(), 5u);
    CTobrelPallet* pPallet = pallets[3];
    EXPECT_EQ(pPallet->GetItemCount(), 2);
    EXPECT_EQ(pPallet->GetTotalQuantity(), 20);
    EXPECT_EQ(pPallet->m_nForm, 3);
    pPallet->GetItemFields().m_strStore = "S5";
    const float fCursor = pPallet->Stacking().m_fCursorX;
    const std::string strOld = pPallet->GetName();

    // Pallet -> dummy pallet -> pallet keeps items, stacking and codes under a new name.
    CTobrelDummyPallet* pDummy = maker.MakeDummyPalletFromPallet(pPallet);
    EXPECT_EQ(doc.m_RemovedLater.back(), pPallet);
    EXPECT_EQ(pDummy->m_Items.size(), 2u);
    CTobrelPallet* pBack = maker.MakePalletFromDummyPallet(pDummy, &doc);
    ASSERT_NE(pBack, nullptr);
    EXPECT_NE(pBack->GetName(), strOld);
    EXPECT_EQ(pBack->GetItemCount(), 2);
    EXPECT_EQ(pBack->GetTotalQuantity(), 20);
    EXPECT_FLOAT_EQ(pBack->Stacking().m_fCursorX, fCursor);
    EXPECT_EQ(pBack->GetItem().m_strStore, "S5");
    EXPECT_EQ(pBack->GetBarCode(), "P9");

    // The top item leaves as a real element: a dummy pallet as a pallet of Form 3.
    CTobrelPallet holder;
    holder.m_pDocument = &doc;
    ASSERT_TRUE(holder.AddItem(new CTobrelDummyPallet(0, 0, 0, "DP", 0.3f, 0.2f, 0.3f, 1, 1, 1)));
    CTobrelDummyBox* pDummyBox = Dummy();
    pDummyBox->m_Item.m_nQuantity = 7;
    pDummyBox->m_Item.m_strSlipNo = "D1";
    pDummyBox->m_Item.m_aCounts[1] = 5; // the spare count is not among what a box takes over
    ASSERT_TRUE(holder.AddItem(pDummyBox));
    auto* pBox = dynamic_cast<CTobrelBox*>(holder.TakeTopItem());
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->GetBarCode(), "P1");
    EXPECT_EQ(pBox->GetItem().m_nQuantity, 7);
    EXPECT_EQ(pBox->GetItem().m_strSlipNo, "D1");
    EXPECT_EQ(pBox->GetItem().m_aCounts[1], 1); // a new box's own
    auto* pMade = dynamic_cast<CTobrelPallet*>(holder.TakeTopItem());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_nForm, 3);
    EXPECT_EQ(holder.TakeTopItem(), nullptr);
    std::unique_ptr<CTobrelDummyBox> pAgain(maker.MakeDummyBoxFromBox(pBox));
    EXPECT_EQ(pAgain->GetProductCode(), "P1");
    for (CGLElement* p : doc.m_Elements)
        delete p;
}

// What the factory gives each load it makes: boxes of the product's size, colour and counts;
// pallets named "PALLET2_" of the product's form, sized and coloured by the factory's own record;
// a box from a record named "BOX2_" with the record's size, colour and destination; a pallet's
// record named "DUMMY_PALLET_" with its barcode and destination.
TEST(TobrelItems, FactoryGivesMadeLoadsTheirNamesSizesAndCounts)
{
    CTobrelDummyMaker maker;
    CTobrelProduct product;
    product.m_strCode = "P4";
    product.m_strName = "N4";
    product.m_nBoxesPerPallet = 6;
    product.m_nPiecesPerBox = 3;
    product.m_fBoxHeight = 0.1f;
    product.m_fBoxLength = 0.4f;
    product.m_fBoxWidth = 0.25f;
    product.m_fRed = 0.9f;
    std::vector<CTobrelDummyBox*> boxes;
    maker.MakeBoxes(product, 3, boxes);
    ASSERT_EQ(boxes.size(), 1u);
    std::unique_ptr<CTobrelDummyBox> pBox(boxes[0]);
    EXPECT_EQ(pBox->m_strName, "BOX2_");
    EXPECT_FLOAT_EQ(pBox->GetLength(), 0.4f);
    EXPECT_FLOAT_EQ(pBox->GetHeight(), 0.1f);
    EXPECT_FLOAT_EQ(pBox->GetWidth(), 0.25f);
    EXPECT_FLOAT_EQ(pBox->m_fColor[0], 0.9f);
    EXPECT_EQ(pBox->GetProductName(), "N4");
    EXPECT_EQ(pBox->GetPackCount(), 6);
    EXPECT_EQ(pBox->GetPiecesPerBox(), 3);
    EXPECT_EQ(pBox->GetQuantity(), 3);

    CTestDocServices doc;
    CTobrelPallet* pPlain = maker.MakePallet(&doc, product);
    ASSERT_NE(pPlain, nullptr);
    EXPECT_EQ(pPlain->GetName().rfind("PALLET2_", 0), 0u) << pPlain->GetName();
    EXPECT_EQ(pPlain->m_nForm, 3); // the factory's default form
    EXPECT_EQ(pPlain->GetProductCode(), "P4");
    EXPECT_EQ(pPlain->GetTotalQuantity(), 0);
    EXPECT_EQ(pPlain->GetPackCount(), 6);
    EXPECT_EQ(pPlain->GetPiecesPerBox(), 3);
    EXPECT_EQ(doc.m_Elements.back(), pPlain);
    const CTobrelPallet fresh;
    EXPECT_FLOAT_EQ(pPlain->m_fLength, fresh.m_fLength); // the factory's length 0 keeps the size
    EXPECT_FLOAT_EQ(pPlain->m_fColor1R, 0.0f);           // its colour (0, 0, 0) is set
    product.m_nPalletForm = 2;
    maker.DefaultRecord().m_fPalletLength = 1.2f;
    maker.DefaultRecord().m_fPalletWidth = 1.0f;
    maker.DefaultRecord().m_fPalletHeight = 0.15f;
    maker.DefaultRecord().m_fPalletRed = -1.0f;
    CTobrelPallet* pSized = maker.MakePallet(&doc, product);
    ASSERT_NE(pSized, nullptr);
    EXPECT_EQ(pSized->m_nForm, 2);
    EXPECT_FLOAT_EQ(pSized->m_fLength, 1.2f);
    EXPECT_FLOAT_EQ(pSized->m_fWidth, 1.0f);
    EXPECT_FLOAT_EQ(pSized->m_fHeight, 0.15f);
    EXPECT_FLOAT_EQ(pSized->m_fColor1R, fresh.m_fColor1R);

    auto* pRecord = new CTobrelDummyBox(0, 0, 0, "R", 0.35f, 0.15f, 0.45f, 0.2f, 0.3f, 0.4f);
    pRecord->SetProductCode("P6");
    pRecord->SetText15("BC6");
    pRecord->SetText16("DEST6");
    CTobrelBox* pMade = maker.MakeBoxFromDummy(pRecord, &doc);
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->GetName().rfind("BOX2_", 0), 0u) << pMade->GetName();
    EXPECT_NE(pMade->GetName(), "BOX2_");
    EXPECT_FLOAT_EQ(pMade->m_fLength, 0.35f);
    EXPECT_FLOAT_EQ(pMade->m_fHeight, 0.15f);
    EXPECT_FLOAT_EQ(pMade->m_fWidth, 0.45f);
    EXPECT_FLOAT_EQ(pMade->m_fColor1B, 0.4f);
    EXPECT_EQ(pMade->GetDestination(), "DEST6");
    EXPECT_EQ(pMade->GetBarCode(), "P6");
    EXPECT_EQ(doc.m_Elements.back(), pMade);

    pSized->SetBarCode("BC7");
    pSized->SetDestinationElementName("DEST7");
    std::unique_ptr<CTobrelDummyPallet> pDummy(maker.MakeDummyPalletFromPallet(pSized));
    EXPECT_EQ(pDummy->m_strName, "DUMMY_PALLET_");
    EXPECT_EQ(pDummy->GetText15(), "BC7");
    EXPECT_EQ(pDummy->GetText16(), "DEST7");
    EXPECT_FLOAT_EQ(pDummy->GetLength(), 1.2f);
    EXPECT_EQ(pDummy->GetPackCount(), 6);
    EXPECT_EQ(doc.m_RemovedLater.back(), pSized);
    for (CGLElement* p : doc.m_Elements)
        delete p;
}

TEST(TobrelItems, PalletHoldsOneLoadAndTakesItOutOfTheModel)
{
    CTestDocServices doc;
    CTobrelPallet pallet;
    pallet.m_pDocument = &doc;
    pallet.m_strName = "PAL";
    CTobrelBox first, second;
    first.m_strName = "FIRST";
    first.SetPosition(2.0f, 1.0f, 3.0f);
    first.SetPlacedDevice(1);
    pallet.SetPower(0);
    EXPECT_EQ(pallet.AddBox(&first), 0); // off
    pallet.SetPower(1);
    ASSERT_EQ(pallet.AddBox(&first), 1);
    EXPECT_EQ(pallet.GetHeldObject1(), &first);
    EXPECT_EQ(first.GetParentDevice(), &pallet);
    EXPECT_FLOAT_EQ(first.GetPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(first.GetPositionY(), 0.0f);
    EXPECT_FLOAT_EQ(first.GetPositionZ(), 0.0f);
    EXPECT_EQ(first.IsPlacedDevice(), 0);
    ASSERT_EQ(doc.m_RemovedLater.size(), 1u);
    EXPECT_EQ(doc.m_RemovedLater[0], &first);
    EXPECT_EQ(doc.m_Trace.back().m_strText, "FIRST arrived at here.");
    EXPECT_EQ(doc.m_Trace.back().m_nSeverity, 0);
    EXPECT_EQ(doc.m_Trace.back().m_nKind, 1);
    EXPECT_EQ(pallet.AddBox(&second), 0); // one load at a time
    EXPECT_EQ(pallet.GetItemCount(), 0);  // a held load is no item
    pallet.OnElementDeleted(&first);
    EXPECT_EQ(pallet.GetHeldObject1(), nullptr);
    first.SetParentLink(nullptr);
}

// The pallet's list for dialogs and outside systems: the element's own set without the second
// and third colours and the power, then the stacking switches, the rack place and the
// destination, which is the element's destination text.
TEST(TobrelItems, PalletListsItsStackingSwitchesPlaceAndDestination)
{
    CTobrelPallet pallet;
    pallet.InitializeElement();
    CPropertyList& list = GetClassProperties(&pallet);
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.push_back(list.GetAt(i)->GetName());
    for (const char* psz :
         {"Color2R", "Color2G", "Color2B", "Color3R", "Color3G", "Color3B", "Power"})
        EXPECT_EQ(std::count(names.begin(), names.end(), psz), 0) << psz;
    EXPECT_NE(std::find(names.begin(), names.end(), "Color1R"), names.end());
    ASSERT_GE(names.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 6, names.end()),
              (std::vector<std::string>{"Limit", "Select", "Bank", "Bay", "Level",
                                        "DestinationElementName"}));
    CMessageParam param;
    ASSERT_TRUE(GetClassPropertyValue(&pallet, "Select", param));
    EXPECT_EQ(param.GetBool(), 1); // items above the height are hidden by default
    ASSERT_TRUE(GetClassPropertyValue(&pallet, "Bay", param));
    EXPECT_EQ(param.GetInt(), 3);
    param.SetBool(1);
    ASSERT_TRUE(SetClassPropertyValue(&pallet, "Limit", param));
    EXPECT_EQ(pallet.GetLimit(), 1);
    param.SetString("SHIP_3");
    ASSERT_TRUE(SetClassPropertyValue(&pallet, "DestinationElementName", param));
    EXPECT_EQ(pallet.GetDestination(), "SHIP_3");
}

// The pallet's record after the element's: version 5, the limit, the eight stacking values, the
// product and counts, the gaps and margins, the five codes, the instructions, the select switch
// and the items. A version-4 record has no select switch and keeps the default.
TEST(TobrelItems, PalletRecordFollowsItsLayoutAndReadsTheOlderOne)
{
    CTobrelPallet pallet;
    pallet.InitializeElement();
    pallet.SetLimit(1);
    pallet.SetSelect(0);
    pallet.SetProductCode("P1");
    pallet.SetProductName("N1");
    pallet.SetPackCount(4);
    pallet.SetPiecesPerBox(6);
    pallet.GetItemFields().m_strBatch = "B1";
    pallet.GetItemFields().m_strSlipNo = "D1";
    auto* pMessage = new CMessage;
    pMessage->SetCommand("SET_BARDEST");
    pallet.ReceiveTransportInstruction(pMessage);
    ASSERT_TRUE(pallet.AddItem(Dummy()));
    const CTobrelStacking& st = pallet.Stacking();

    auto layout = [&](int nVersion)
    {
        CArchive out;
        pallet.CGLElement::Serialize(out);
        out << std::int32_t{nVersion} << std::int32_t{1};
        for (float f :
             {st.m_fCursorX, st.m_fCursorY, st.m_fCursorZ, st.m_fRowRemaining,
              st.m_fHeightRemaining, st.m_fWidthRemaining, st.m_fRowDepth, st.m_fLayerHeight})
            out << f;
        out << std::string("P1") << std::string("N1") << std::int32_t{pallet.GetTotalQuantity()}
            << std::int32_t{4} << std::int32_t{6};
        for (float f : {0.01f, 0.01f, 0.03f, 0.03f})
            out << f;
        for (const char* psz : {"B1", "", "", "", "D1"})
            out << std::string(psz);
        out.WriteObjectList(pallet.GetInstructions());
        if (nVersion >= 5)
            out << std::int32_t{0};
        out.WriteObjectList(pallet.GetItems());
        return out.GetBuffer();
    };
    CArchive written;
    pallet.Serialize(written);
    EXPECT_EQ(written.GetBuffer(), layout(5));

    CArchive in(layout(4));
    CTobrelPallet older;
    older.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(older.GetLimit(), 1);
    EXPECT_EQ(older.GetSelect(), 1);
    EXPECT_EQ(older.GetPiecesPerBox(), 6);
    EXPECT_EQ(older.GetItem().m_strSlipNo, "D1");
    EXPECT_EQ(older.GetInstructionCount(), 1u);
    EXPECT_EQ(older.GetItemCount(), 1);
}

// A new pallet's values; an item of unknown product takes the pallet's product and counts; the
// recount counts an item that is no dummy box as one piece; the run's reset drops the
// instructions, so a later pickup passes the items on with their own codes.
TEST(TobrelItems, APalletGivesItsProductToUnknownItemsAndCountsOtherItemsAsOne)
{
    CTestDocServices doc;
    CTobrelPallet p;
    p.InitializeElement();
    EXPECT_FLOAT_EQ(p.m_fLength, 1.0f);
    EXPECT_FLOAT_EQ(p.m_fWidth, 1.0f);
    EXPECT_FLOAT_EQ(p.m_fHeight, 1.0f);
    EXPECT_FLOAT_EQ(p.m_fColor1R, 0.8f);
    EXPECT_FLOAT_EQ(p.m_fColor1G, 0.2f);
    EXPECT_FLOAT_EQ(p.m_fColor1B, 0.4f);
    EXPECT_FLOAT_EQ(p.m_fRoomLength, 10.0f);
    EXPECT_EQ(p.m_nBank * 100 + p.m_nBay * 10 + p.m_nLevel, 133);
    EXPECT_EQ(p.IsPlacedDevice(), 1);
    EXPECT_EQ(p.GetProductCode(), "UNKNOWN");
    EXPECT_EQ(p.GetProductName(), "UNKNOWN");
    EXPECT_EQ(p.GetTotalQuantity(), 0);
    EXPECT_EQ(p.GetPackCount(), 1);
    EXPECT_EQ(p.GetPiecesPerBox(), 1);
    EXPECT_EQ(p.GetLimit(), 0);
    for (const std::string* pstr :
         {&p.GetItem().m_strBatch, &p.GetItem().m_strArea, &p.GetItem().m_strTruck,
          &p.GetItem().m_strStore, &p.GetItem().m_strSlipNo})
        EXPECT_EQ(*pstr, "");
    EXPECT_EQ(p.Stacking().m_strNote, "UNKNOWN");

    p.SetProductCode("PAL");
    p.SetPackCount(4);
    p.SetPiecesPerBox(6);
    CTobrelDummyBox* pUnknown = Dummy(0.3f, 1, "UNKNOWN");
    ASSERT_TRUE(p.AddItem(pUnknown));
    EXPECT_EQ(pUnknown->GetProductCode(), "PAL");
    EXPECT_EQ(pUnknown->GetQuantity(), 6);
    EXPECT_EQ(pUnknown->GetPiecesPerBox(), 6);
    EXPECT_EQ(pUnknown->GetPackCount(), 4);
    CTobrelDummyBox* pKnown = Dummy(0.3f, 2, "OWN");
    ASSERT_TRUE(p.AddItem(pKnown));
    EXPECT_EQ(pKnown->GetProductCode(), "OWN");
    EXPECT_EQ(pKnown->GetQuantity(), 2);
    EXPECT_EQ(p.GetTotalQuantity(), 8);
    // An item that is no dummy box adds nothing as it comes, and one piece when recounted.
    ASSERT_TRUE(p.AddItem(new CGLDummyElement));
    EXPECT_EQ(p.GetTotalQuantity(), 8);
    p.RecountQuantity();
    EXPECT_EQ(p.GetTotalQuantity(), 9);

    p.m_pDocument = &doc;
    auto* pInstruction = new CMessage;
    pInstruction->SetCommand("SET_BARDEST");
    pInstruction->SetStringParam("Code", "BC;DEST");
    pInstruction->SetStringParam("BatchNo", "B7");
    p.ReceiveTransportInstruction(pInstruction);
    EXPECT_EQ(p.GetInstructionCount(), 1u);
    p.ResetForRun();
    EXPECT_EQ(p.GetInstructionCount(), 0u);
    EXPECT_EQ(p.GetItemCount(), 0);
    EXPECT_EQ(p.GetTotalQuantity(), 0);
    CTobrelPallet target;
    target.InitializeElement();
    CTobrelDummyBox* pLater = Dummy(0.3f, 3, "OWN");
    pLater->SetBatchNo("B1");
    ASSERT_TRUE(p.AddItem(pLater));
    EXPECT_EQ(p.PickupPallet(&target, 3), 3);
    ASSERT_EQ(target.GetItemCount(), 1);
    EXPECT_EQ(pLater->GetBatchNo(), "B1");
    EXPECT_EQ(pLater->GetText15(), "");
}

// A right click shows the pallet's own popup of the pallets' menu at the cursor: popup 3 for a
// pallet on its own, popup 4 for one on a device. Duplicating it or copying it into another says
// that it makes no copy and leaves the model as it was. It moves at its speed only while powered
// and on its own.
TEST(TobrelItems, APalletShowsItsOwnPopupMakesNoCopyAndMovesOnlyOnItsOwn)
{
    CQoremuDoc doc;
    std::string strName;
    const int nId = doc.NewElementName("PALLET2_", strName);
    auto* pPallet = new CTobrelPallet(0.0f, 0.0f, 0.0f, strName, nId, &doc);
    doc.AddElement(pPallet, true);
    CTobrelPallet carrier;

    CScopedMenuRecorder menus;
    menus.SetCursorPos(5, 6);
    for (CGLElement* pParent :
         {static_cast<CGLElement*>(nullptr), static_cast<CGLElement*>(&carrier)})
    {
        pPallet->m_pParentDevice = pParent;
        const std::size_t nBefore = menus.GetTracked().size();
        pPallet->ShowContextMenu();
        ASSERT_EQ(menus.GetTracked().size(), nBefore + 1) << (pParent ? "on a device" : "alone");
        const CMenuRecorder::STracked& shown = menus.GetTracked().back();
        EXPECT_EQ(shown.m_pMenu->GetSource().m_nMenuId, 461u);
        EXPECT_EQ(shown.m_pMenu->GetSource().m_nPosition, pParent ? 4 : 3);
        EXPECT_EQ(shown.m_nX, 5);
        EXPECT_EQ(shown.m_nY, 6);
    }

    pPallet->SetSpeed(0.5f);
    EXPECT_FLOAT_EQ(pPallet->GetSpeed(), 0.0f); // on a device
    pPallet->m_pParentDevice = nullptr;
    EXPECT_FLOAT_EQ(pPallet->GetSpeed(), 0.5f);
    pPallet->SetPower(0);
    EXPECT_FLOAT_EQ(pPallet->GetSpeed(), 0.0f);

    CScopedMessageRecorder messages;
    const std::size_t nElements = doc.GetElementCount();
    doc.ReplaceByCopy(pPallet);
    pPallet->Copy(&carrier);
    ASSERT_EQ(messages.GetCount(), 2u);
    EXPECT_EQ(messages.GetMessages()[0].m_strText, "CTobrelPallet::Create() not implemented!");
    EXPECT_EQ(messages.GetMessages()[1].m_strText, "CTobrelPallet::Copy() not implemented!");
    EXPECT_EQ(doc.GetElementCount(), nElements);
    EXPECT_EQ(doc.FindElement(strName), pPallet);
}

// Saved in a model file and opened again, a box keeps its product, name, quantity, pack count and
// spare count while its pieces per box and codes start afresh; a dummy box lying on a pallet
// keeps its pieces per box and loses its spare count and codes.
TEST(TobrelItems, AModelFileKeepsTheArchivedItemFieldsOnly)
{
    CQoremuDoc doc;
    std::string strBoxName;
    const int nBoxId = doc.NewElementName("BOX2_", strBoxName);
    auto* pBox = new CTobrelBox(1.0f, 0.0f, 3.0f, strBoxName, "BC9", nBoxId, 0.5f, 0.25f, 0.4f,
                                0.1f, 0.2f, 0.3f, nullptr);
    pBox->SetDocument(&doc);
    doc.AddElement(pBox, true);
    pBox->SetProductCode("P1");
    pBox->SetProductName("N1");
    pBox->SetQuantity(7);
    pBox->SetPackCount(3);
    pBox->SetSpareCount(2);
    pBox->SetPiecesPerBox(4);
    pBox->GetItem().m_strArea = "A1";
    pBox->GetItem().m_strStore = "S2";
    pBox->GetItem().m_strSlipNo = "D3";

    std::string strPalletName;
    const int nPalletId = doc.NewElementName("PALLET2_", strPalletName);
    auto* pPallet = new CTobrelPallet(4.0f, 0.0f, 2.0f, strPalletName, nPalletId, &doc);
    doc.AddElement(pPallet, true);
    CTobrelDummyBox* pItem = Dummy(0.3f, 6, "P2");
    pItem->SetProductName("N2");
    pItem->SetPackCount(5);
    pItem->SetSpareCount(9);
    pItem->SetPiecesPerBox(8);
    pItem->SetStoreCode("S4");
    pItem->SetDenNo("D5");
    ASSERT_TRUE(pPallet->AddItem(pItem));

    CArchive out;
    doc.WriteModel(out);
    const std::string strPath = qpath::CreateTempFolder("tobrel_items") + "/items.emu";
    std::ofstream(strPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.GetBuffer().data()),
               static_cast<std::streamsize>(out.GetBuffer().size()));
    CQoremuDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(strPath));

    auto* pReadBox = dynamic_cast<CTobrelBox*>(opened.FindElement(strBoxName));
    ASSERT_NE(pReadBox, nullptr);
    EXPECT_EQ(std::make_tuple(pReadBox->GetProductCode(), pReadBox->GetProductName(),
                              pReadBox->GetQuantity(), pReadBox->GetPackCount(),
                              pReadBox->GetSpareCount(), pReadBox->GetPiecesPerBox()),
              std::make_tuple(std::string("P1"), std::string("N1"), 7, 3, 2, 1));
    for (const std::string* p : {&pReadBox->GetItem().m_strArea, &pReadBox->GetItem().m_strStore,
                                 &pReadBox->GetItem().m_strSlipNo, &pReadBox->GetItem().m_strBatch})
        EXPECT_EQ(*p, "UNKNOWN");
    EXPECT_EQ(pReadBox->GetBarCode(), "BC9");

    auto* pReadPallet = dynamic_cast<CTobrelPallet*>(opened.FindElement(strPalletName));
    ASSERT_NE(pReadPallet, nullptr);
    ASSERT_EQ(pReadPallet->GetItemCount(), 1);
    const auto* pReadItem = dynamic_cast<const CTobrelDummyBox*>(pReadPallet->GetItems().front());
    ASSERT_NE(pReadItem, nullptr);
    EXPECT_EQ(std::make_tuple(pReadItem->GetProductCode(), pReadItem->GetProductName(),
                              pReadItem->GetQuantity(), pReadItem->GetPackCount(),
                              pReadItem->GetPiecesPerBox(), pReadItem->GetSpareCount()),
              std::make_tuple(std::string("P2"), std::string("N2"), 6, 5, 8, 1));
    EXPECT_EQ(pReadItem->GetStoreCode(), "UNKNOWN");
    EXPECT_EQ(pReadItem->GetDenNo(), "UNKNOWN");
}
