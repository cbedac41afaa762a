#include "data/DataRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "document/QoremuDoc.h"
#include "dxf/DXFDataEntry.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRecord.h"
#include "platform/Messages.h"
#include "platform/Text.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/NameLists.h"
#include "tests/support/RecordBytes.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{
class CartonTest : public ::testing::Test
{
protected:
    // A listed carton of the document with its three unit entries set.
    CGLBoxOfCarton* Carton(const std::string& strProduct, int nQuantity,
                           const std::string& strExt = "")
    {
        auto* p = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
        p->SetProductCode(strProduct);
        p->SetKeyText(strExt);
        p->SetQuantity(nQuantity);
        p->SetBaraSize(0.1f, 0.1f, 0.1f);
        p->SetInnerSize(0.2f, 0.2f, 0.2f);
        p->SetOuterSize(0.4f, 0.3f, 0.5f);
        p->SetUnitForm(2, 3, 12);
        p->SetBaraPieces(4);
        p->SetInnerPieces(6);
        p->SetOuterPieces(12);
        return p;
    }
    CQoremuDoc m_doc;
};

// Writes a load record under the carton's class name, then the fields the test gives.
class CCartonRecordWriter : public CBASEWork
{
public:
    const CRuntimeClass* GetRuntimeClass() const override { return RUNTIME_CLASS(CGLBoxOfCarton); }
    void Serialize(CArchive& ar) override
    {
        CBASEWork::Serialize(ar);
        m_fields(ar);
    }
    std::function<void(CArchive&)> m_fields;
};

std::unique_ptr<CGLBoxOfCarton> ReadCarton(const std::vector<std::uint8_t>& aBytes)
{
    CArchive in(aBytes);
    return std::unique_ptr<CGLBoxOfCarton>(
        static_cast<CGLBoxOfCarton*>(in.ReadObject(RUNTIME_CLASS(CGLBoxOfCarton))));
}
} // namespace

TEST_F(CartonTest, PackUnitShowsThatUnitsEntry)
{
    struct Row
    {
        const char* pszUnit;
        const char* pszStored;
        int nIndex;
        float fLength, fWidth, fHeight;
        int nForm, nDivision;
    };
    const Row rows[] = {
        {"outer", "OUTER", 2, 0.4f, 0.3f, 0.5f, 3, 12},
        // Units that give no division show the carton's default six facets.
        {"Inner", "INNER", 1, 0.2f, 0.2f, 0.2f, 0, 6},
        {"case", "BARA", 0, 0.1f, 0.1f, 0.1f, 0, 6},
    };
    CGLBoxOfCarton* p = Carton("A", 7);
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.pszUnit);
        p->SetPackUnit(r.pszUnit);
        EXPECT_EQ(p->GetPackUnit(), r.pszStored);
        EXPECT_EQ(p->GetPackUnitIndex(), r.nIndex);
        EXPECT_FLOAT_EQ(p->m_fLength, r.fLength);
        EXPECT_FLOAT_EQ(p->m_fWidth, r.fWidth);
        EXPECT_FLOAT_EQ(p->m_fHeight, r.fHeight);
        EXPECT_EQ(p->GetForm(), r.nForm);
        EXPECT_EQ(p->GetDivision(), r.nDivision);
    }
    p->SetPackUnitKind(5); // unknown: nothing changes
    EXPECT_EQ(p->GetPackUnit(), "BARA");
    EXPECT_FLOAT_EQ(p->m_fLength, 0.1f);
    p->SetDivision(2);
    EXPECT_EQ(p->GetDivision(), 3);
    p->SetDivision(30);
    EXPECT_EQ(p->GetDivision(), 24);
}

TEST_F(CartonTest, ATurnedCartonTakesTheFootprintItCovers)
{
    // A carton 0.6 long and 0.2 wide: turned about the height axis, what a conveyor measures
    // along and across it is |L cos a + W sin a| and |W cos a + L sin a|.
    struct Row
    {
        float fTurn;
        int bOwnAxes;
        float fLength, fWidth;
    };
    const Row rows[] = {
        {0.0f, 0, 0.6f, 0.2f},
        {90.0f, 0, 0.2f, 0.6f},
        {30.0f, 0, 0.6f * 0.8660254f + 0.1f, 0.2f * 0.8660254f + 0.3f},
        {-90.0f, 0, 0.2f, 0.6f},
        {90.0f, 1, 0.6f, 0.2f}, // a carton that keeps its own axes answers its plain size
    };
    CGLBoxOfCarton* p = Carton("A", 1);
    p->SetSize(0.6f, 0.2f, 0.3f);
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.fTurn);
        p->SetRotationZ(r.fTurn);
        p->SetPlacedDevice(r.bOwnAxes);
        EXPECT_NEAR(p->GetLength(), r.fLength, 1e-5f);
        EXPECT_NEAR(p->GetWidth(), r.fWidth, 1e-5f);
        EXPECT_FLOAT_EQ(p->m_fLength, 0.6f); // its own size stays
    }
}

TEST_F(CartonTest, CountAndTakeProduct)
{
    struct Row
    {
        int nQuantity;
        const char *pszProduct, *pszExt;
        int nCount, nTake, nTaken, nLeft;
    };
    const Row rows[] = {
        {7, "", "", 7, 3, 0, 7},     // empty code counts any carton, takes nothing
        {7, "A", "", 7, 3, 3, 4},    // empty extension matches
        {7, "A", "X", 7, 9, 7, 0},   // more than held: all of it
        {7, "A", "Y", 0, 3, 0, 7},   // other extension
        {7, "B", "", 0, 3, 0, 7},    // other product
        {-1, "A", "", -1, 5, 5, -1}, // unlimited stays unlimited
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(::testing::Message()
                     << r.pszProduct << "/" << r.pszExt << " q" << r.nQuantity);
        CGLBoxOfCarton* p = Carton("A", r.nQuantity, "X");
        EXPECT_EQ(p->CountProduct(r.pszProduct, r.pszExt), r.nCount);
        EXPECT_EQ(p->TakeProductQuantity(r.pszProduct, r.pszExt, r.nTake), r.nTaken);
        EXPECT_EQ(p->GetQuantity(), r.nLeft);
    }
    CGLBoxOfCarton* a = Carton("A", 5);
    CGLBoxOfCarton* b = Carton("A", 7);
    EXPECT_EQ(CGLBoxOfCarton::SumCartonQuantities({a, b}), 12);
    EXPECT_TRUE(a->IsSameCarton(b));
    b->SetKeyText("X");
    EXPECT_FALSE(a->IsSameCarton(b));
}

TEST_F(CartonTest, SplitOffAnswersItselfNothingOrANewCarton)
{
    CGLBoxOfCarton* p = Carton("A", 7);
    p->SetPackUnit("inner");
    EXPECT_EQ(p->SplitOff(7), p);
    EXPECT_EQ(p->SplitOff(0), nullptr);
    auto* pNew = dynamic_cast<CGLBoxOfCarton*>(p->SplitOff(3));
    ASSERT_NE(pNew, nullptr);
    ASSERT_NE(pNew, p);
    EXPECT_EQ(pNew->GetQuantity(), 3);
    EXPECT_EQ(p->GetQuantity(), 4);
    EXPECT_EQ(pNew->GetProductCode(), "A");
    EXPECT_EQ(pNew->GetPackUnit(), "INNER");
    EXPECT_FLOAT_EQ(pNew->m_fLength, 0.2f); // the copy shows the source's unit size
    EXPECT_TRUE(m_doc.IsInElementList(pNew));
    EXPECT_EQ(pNew->GetName().rfind("BOX_OF_CARTON_", 0), 0u);
}

TEST_F(CartonTest, ACartonFillsAPalletsCapacityByTheMastersVolumeOfItsPackUnit)
{
    // The master knows A: a loose piece of 0.001 m3, an inner case of 0.01 m3.
    auto pMaster = std::make_unique<CProductMasterDB>();
    auto* pProduct = new CProductMaster;
    pProduct->SetUnitVolume(0, 0.001f);
    pProduct->SetUnitVolume(1, 0.01f);
    pMaster->m_Products.SetAt("A", pProduct);
    m_doc.GetRecord().m_pProductMasterDB = std::move(pMaster);
    struct
    {
        const char* pszProduct;
        int nQuantity;
        const char* pszUnit;
        int nAlternateMode;
        bool bFull; // on a pallet of capacity 0.05 m3
    } const aCases[] = {
        {"A", 4, "inner", 0, false},    {"A", 6, "inner", 0, true},     {"A", 40, "bara", 0, false},
        {"A", 60, "bara", 0, true},     {"B", 1000, "inner", 0, false}, // unknown: no volume
        {"A", 1000, "inner", 1, false}, // alternate mode: its own size, 0.2 x 0.2 x 0.2
        {"A", 1, "outer", 1, true},     // 0.4 x 0.3 x 0.5
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::string(c.pszProduct) + " " + std::to_string(c.nQuantity) + " " +
                     c.pszUnit + " mode " + std::to_string(c.nAlternateMode));
        m_doc.SetAlternateMode(c.nAlternateMode);
        auto* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
        pPallet->SetMaxCount(-1);
        pPallet->SetCapacity(0.05);
        CGLBoxOfCarton* pCarton = Carton(c.pszProduct, c.nQuantity);
        pCarton->SetPackUnit(c.pszUnit);
        ASSERT_EQ(pPallet->AddBox(pCarton), 1);
        EXPECT_EQ(pPallet->IsFull() != 0, c.bFull);
    }
}

TEST_F(CartonTest, RepackByUnitMakesUnitsOrReportsBadCounts)
{
    CScopedMessageRecorder recorder;
    struct Row
    {
        int nQuantity, nBaraPieces;
        const char* pszUnit;
        std::vector<int> expected;
        unsigned nMessages;
    };
    const Row rows[] = {
        {10, 4, "bara", {4, 4, 2}, 0},
        {10, 4, "outer", {10}, 0}, // 12 per outer
        {-1, 4, "inner", {-1}, 0},
        {10, 0, "bara", {}, 1},  // a unit of no pieces would never end
        {0, 0, "bara", {}, 0},   // an empty carton makes no unit and is no fault
        {0, -2, "bara", {}, 1},  // a negative count is reported all the same
        {10, -2, "bara", {}, 1}, // a negative count
        {-3, 4, "bara", {}, 1},  // a quantity below unlimited
        {10, 4, "BARA", {}, 0},  // the unit text is compared exactly
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(::testing::Message() << r.pszUnit << " q" << r.nQuantity);
        const unsigned nBefore = recorder.GetCount();
        CGLBoxOfCarton* p = Carton("A", r.nQuantity);
        p->SetBaraPieces(r.nBaraPieces);
        std::vector<CGLElement*> out;
        p->RepackByUnit(r.pszUnit, out);
        std::vector<int> got;
        for (CGLElement* e : out)
        {
            auto* c = dynamic_cast<CGLBoxOfCarton*>(e);
            got.push_back(c->GetQuantity());
            EXPECT_EQ(c->GetPackUnit(), qtext::ToUpper(r.pszUnit));
            EXPECT_TRUE(m_doc.IsInElementList(c));
        }
        EXPECT_EQ(got, r.expected);
        EXPECT_EQ(p->GetQuantity(), r.nQuantity);
        EXPECT_EQ(recorder.GetCount() - nBefore, r.nMessages);
    }
}

// Each bad count is reported with the text of its own unit, a quantity below unlimited with its
// own text whatever the unit.
TEST_F(CartonTest, RepackByUnitReportsTheTextOfTheBadCount)
{
    CScopedMessageRecorder recorder;
    struct Row
    {
        int nQuantity;
        const char* pszUnit;
        int nNegativeUnit; // the unit whose piece count is -2 (-1 none)
        unsigned nText;
    };
    const Row rows[] = {
        {10, "bara", 0, 442},
        {10, "inner", 1, 443},
        {10, "outer", 2, 444},
        {-3, "outer", -1, 441},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.pszUnit);
        recorder.Clear();
        CGLBoxOfCarton* p = Carton("A", r.nQuantity);
        if (r.nNegativeUnit == 0)
            p->SetBaraPieces(-2);
        else if (r.nNegativeUnit == 1)
            p->SetInnerPieces(-2);
        else if (r.nNegativeUnit == 2)
            p->SetOuterPieces(-2);
        std::vector<CGLElement*> out;
        p->RepackByUnit(r.pszUnit, out);
        EXPECT_TRUE(out.empty());
        ASSERT_EQ(recorder.GetCount(), 1u);
        EXPECT_TRUE(recorder.Contains(LoadResourceString(r.nText)));
    }
}

TEST_F(CartonTest, StockRowAndRoutes)
{
    CGLBoxOfCarton* p = Carton("A", 7, "X");
    p->SetPackUnit("outer");
    p->SetBarCode("BC");
    std::vector<std::vector<std::string>> rows;
    EXPECT_TRUE(p->CollectStockRecords(rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"A", "X", "7", "", "", "", "", "", "BC", "UNKNOWN",
                                                 "UNKNOWN", "", "1", "2"}));
    std::vector<std::string> routes;
    p->CollectRoutes(routes); // no route and no holder: nothing
    EXPECT_TRUE(routes.empty());
    p->SetRoute("R1");
    p->CollectRoutes(routes);
    p->CollectRoutes(routes);
    EXPECT_EQ(routes, std::vector<std::string>{"R1"});
}

// A location code gives the carton its bank, bay and level: four two-character fields without a
// dash, else the last three numbers of name-bank-bay-level; the code itself is kept as given.
TEST_F(CartonTest, ALocationCodeSetsBankBayAndLevel)
{
    const struct
    {
        const char* pszCode;
        int nBank, nBay, nLevel;
    } aCases[] = {
        {"LC010203", 1, 2, 3},
        {"RACK-4-15-6", 4, 15, 6},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCode);
        CGLBoxOfCarton* p = Carton("A", 1);
        p->SetLocationCode(c.pszCode);
        EXPECT_EQ(p->GetLocationCode(), c.pszCode);
        EXPECT_EQ(std::vector<int>({p->GetBank(), p->GetBay(), p->GetLevel()}),
                  std::vector<int>({c.nBank, c.nBay, c.nLevel}));
    }
}

TEST_F(CartonTest, DuplicateTakesANameOfTheDocument)
{
    CGLBoxOfCarton* p = Carton("A", 7);
    std::unique_ptr<CGLBoxOfCarton> pDup(p->Create());
    ASSERT_NE(pDup, nullptr);
    EXPECT_EQ(pDup->GetName().rfind("Box_Of_Carton_", 0), 0u);
    EXPECT_NE(pDup->m_nId, p->m_nId);
    EXPECT_EQ(pDup->GetBarCode(), "barcode001");
    EXPECT_FLOAT_EQ(pDup->m_fLength, p->m_fLength);
}

TEST_F(CartonTest, RecordRoundTripKeepsEveryEntryAndThePillowForm)
{
    CGLBoxOfCarton* p = Carton("A", 7, "X");
    p->SetUnitForm(0, 5, 9);
    p->SetPackUnit("bara");
    p->SetSubCode("S");
    p->SetAttributeText(2, "t2");
    p->SetKubun(3, "k3");
    p->SetReleaseMark(4);
    p->SetInnersPerOuter(2);
    CArchive out;
    out.WriteObject(p);
    EXPECT_TRUE(HoldsInt32(out.GetBuffer(), 1001));
    EXPECT_EQ(p->GetForm(), 5);
    auto pCopy = ReadCarton(out.GetBuffer());
    EXPECT_EQ(pCopy->GetForm(), 5);
    EXPECT_EQ(pCopy->GetQuantity(), 7);
    EXPECT_EQ(pCopy->GetKeyText(), "X");
    EXPECT_EQ(pCopy->GetSubCode(), "S");
    EXPECT_EQ(pCopy->GetAttributeText(2), "t2");
    EXPECT_EQ(pCopy->GetKubun(3), "k3");
    EXPECT_EQ(pCopy->GetReleaseMark(), 4);
    EXPECT_EQ(pCopy->GetBaraPieces(), 4);
    EXPECT_EQ(pCopy->GetOuterPieces(), 12);
    EXPECT_EQ(pCopy->GetInnersPerOuter(), 2);
    pCopy->SetPackUnit("outer");
    EXPECT_FLOAT_EQ(pCopy->m_fHeight, 0.5f);
    EXPECT_EQ(pCopy->GetForm(), 3);
    EXPECT_EQ(pCopy->GetDivision(), 12);
    pCopy->SetPackUnit("bara");
    CArchive out2;
    out2.WriteObject(pCopy.get());
    EXPECT_EQ(out2.GetBuffer(), out.GetBuffer());
}

// A carton saved before the record held its unit index shows what its element record holds: the
// size and form it was saved with, under the unit its text names.
TEST(CGLBoxOfCarton, VersionTwentyThreeRecordFillsTheLoadAttributes)
{
    CCartonRecordWriter writer;
    writer.SetSize(0.3f, 0.2f, 0.1f);
    writer.SetForm(2);
    writer.m_fields = [](CArchive& ar)
    {
        using I = std::int32_t;
        ar << I(23) << std::string("P") << std::string("INNER") << I(5) << I(6) << I(2);
        ar << 0.3f << 0.1f << 0.2f << 0.6f << 0.4f << 0.5f; // INNER, OUTER: height, length, width
        ar << I(0) << I(0) << I(0);                         // three spare integers
        ar << std::string("ST010203") << std::string("H") << I(0) << I(1); // pallet-last mark
        ar << I(7) << std::string("R") << std::string("K") << std::string("AS") << I(1);
        ar << I(8) << I(0) << std::string("k1") << std::string("k3") << std::string("SK");
        ar << std::string("a") << std::string("b") << std::string("c") << std::string("B");
        ar << std::string("G") << std::string("X") << 0.1f << 0.1f << 0.1f;
        ar.WriteObject(nullptr);
        ar.WriteObject(nullptr);
        ar << I(3) << std::string("RT") << std::string("0101") << I(5);
        ar << I(3) << I(0) << I(6) << I(2) << I(8) << I(5) << I(10);
        ar << I(9);
    };
    CArchive out;
    out.WriteObject(&writer);
    auto p = ReadCarton(out.GetBuffer());
    EXPECT_EQ(p->GetProductCode(), "P");
    EXPECT_EQ(p->GetPackUnit(), "INNER");
    EXPECT_EQ(p->GetPackUnitIndex(), 1);
    EXPECT_EQ(p->GetQuantity(), 5);
    float l, w, h;
    p->GetOuterSize(l, w, h);
    EXPECT_FLOAT_EQ(l, 0.4f);
    EXPECT_FLOAT_EQ(w, 0.5f);
    EXPECT_FLOAT_EQ(h, 0.6f);
    EXPECT_EQ(p->IsLoadMark2(), 1);
    EXPECT_EQ(p->IsLoadMark1(), 1);
    int nSource = 0;
    p->GetSourceNumber(nSource);
    EXPECT_EQ(nSource, 7);
    EXPECT_EQ(p->GetAssortCode(), "AS");
    EXPECT_EQ(p->GetDivision(), 8);
    EXPECT_EQ(p->GetDestBarCode(), "SK");
    EXPECT_EQ(p->GetAttributeText(0), "a");
    EXPECT_EQ(p->GetBatchID(), "B");
    EXPECT_EQ(p->GetLoadText2(), "G");
    EXPECT_EQ(p->GetKeyText(), "X");
    EXPECT_EQ(p->GetReleaseMark(), 3);
    EXPECT_EQ(p->GetRoute(), "RT");
    EXPECT_EQ(p->GetBranchCode(), "0101");
    EXPECT_EQ(p->m_nPurpose, 5);
    EXPECT_EQ(p->m_nAuxNumber, 9);
    EXPECT_EQ(p->GetLocationCode(), "ST010203");
    EXPECT_EQ((std::vector<float>{p->m_fLength, p->m_fWidth, p->m_fHeight}),
              (std::vector<float>{0.3f, 0.2f, 0.1f}));
    EXPECT_EQ(p->GetForm(), 2);
    // Written again, it keeps that size and its unit.
    CArchive again;
    again.WriteObject(p.get());
    auto pAgain = ReadCarton(again.GetBuffer());
    EXPECT_FLOAT_EQ(pAgain->m_fLength, 0.3f);
    EXPECT_EQ(pAgain->GetPackUnitIndex(), 1);
    EXPECT_EQ(pAgain->GetPackUnit(), "INNER");
    p->SetPackUnit("outer");
    EXPECT_EQ(p->GetForm(), 5);
    EXPECT_EQ(p->GetDivision(), 10);
}

TEST(CGLBoxOfCarton, AnOlderRecordsDrawingIsTheOneItShows)
{
    // Up to version 23 the carton record held the carton's drawing pair itself.
    auto* pFile = new CDXFFileEntry;
    auto* pData = new CDXFDataEntry;
    pData->m_bActive = 1;
    CCartonRecordWriter writer;
    writer.m_fields = [&](CArchive& ar)
    {
        using I = std::int32_t;
        const std::string e;
        ar << I(17) << std::string("P") << std::string("BARA") << I(5) << I(6) << I(2);
        ar << 0.3f << 0.1f << 0.2f << 0.6f << 0.4f << 0.5f << I(0) << I(0) << I(0);
        ar << e << e << I(0) << I(0);                // location, handling, spare, pallet-last
        ar << I(7) << e << e << e << I(0);           // source, record, PackKubun, assort, mark
        ar << I(8) << I(0) << e << e << e << e << e; // division, reserved, Kubun, sort key, a0, a1
        ar << e << e << e << e << 0.1f << 0.1f << 0.1f; // a2, batch, group, extension, BARA
        ar.WriteObject(pFile);
        ar.WriteObject(pData);
    };
    CArchive out;
    out.WriteObject(&writer);
    delete pFile;
    delete pData;
    CArchive in(out.GetBuffer());
    std::unique_ptr<CGLBoxOfCarton> p(
        static_cast<CGLBoxOfCarton*>(in.ReadObject(RUNTIME_CLASS(CGLBoxOfCarton))));
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    ASSERT_NE(p->m_pDXFData, nullptr);
    EXPECT_EQ(p->m_pDXFData->m_bActive, 1);
    EXPECT_NE(p->m_pDXFFile, nullptr);
    EXPECT_EQ(p->m_pSavedDXFData, nullptr);
    EXPECT_EQ(p->GetDivision(), 8);
    // What the element record held goes to the archive's unowned records, as a model's do.
    for (CObject* pObject : in.GetLoadedObjects())
        if (pObject != p.get() && !in.IsClaimed(pObject) && pObject != AsObject(p->m_pDXFData) &&
            pObject != AsObject(p->m_pDXFFile))
            delete pObject;
}

TEST(CGLBoxOfCarton, DamagedOrNewerRecordsAreRefused)
{
    const std::vector<std::function<void(CArchive&)>> cases = {
        [](CArchive& ar) { ar << std::int32_t(28); },                     // newer than this program
        [](CArchive& ar) { ar << std::int32_t(27) << std::string("P"); }, // cut short
    };
    for (const auto& fields : cases)
    {
        CCartonRecordWriter writer;
        writer.m_fields = fields;
        CArchive out;
        out.WriteObject(&writer);
        CArchive in(out.GetBuffer());
        EXPECT_THROW(in.ReadObject(RUNTIME_CLASS(CGLBoxOfCarton)), CArchiveException);
        for (CObject* p : in.GetLoadedObjects()) // the reader deletes what it does not keep
            delete p;
    }
}

// What a new carton holds, and the answers that follow its pack unit, kind and holder.
TEST_F(CartonTest, ANewCartonsDefaultsAndTheAnswersOfItsUnitKindAndHolder)
{
    CGLBoxOfCarton built(1.0f, 2.0f, 3.0f, "C", "BC", 77, 0.3f, 0.2f, 0.1f, 0.5f, 0.6f, 0.7f,
                         nullptr);
    float l = 0, w = 0, h = 0;
    built.GetBaraSize(l, w, h);
    EXPECT_EQ((std::vector<float>{l, w, h}), (std::vector<float>{0.3f, 0.1f, 0.2f}));
    EXPECT_EQ(built.GetProductCode(), "none");
    EXPECT_EQ(built.GetPackUnit(), "BARA");
    EXPECT_EQ(built.GetDivision(), 6);
    EXPECT_EQ(built.GetAssortCode(), "UNKNOWN");
    EXPECT_EQ((std::vector<float>{built.GetColor2R(), built.GetColor2G(), built.GetColor2B()}),
              (std::vector<float>{0.1f, 0.2f, 0.8f}));
    EXPECT_EQ((std::vector<float>{built.GetColor3R(), built.GetColor3G(), built.GetColor3B()}),
              (std::vector<float>{0.8f, 0.2f, 0.1f}));
    int nSource = -1;
    built.GetSourceNumber(nSource);
    EXPECT_EQ(nSource, 0);

    // Kind 2 is the pack classification; kinds outside 1..3 hold nothing.
    CGLBoxOfCarton* p = Carton("A", 9);
    for (int nKind : {0, 1, 2, 3, 4})
        p->SetKubun(nKind, "k" + std::to_string(nKind));
    EXPECT_EQ(p->GetPackKubun(), "k2");
    EXPECT_EQ(
        (std::vector<std::string>{p->GetKubun(0), p->GetKubun(1), p->GetKubun(3), p->GetKubun(4)}),
        (std::vector<std::string>{"", "k1", "k3", ""}));

    struct Row
    {
        const char* pszUnit;
        int nInnerPacks, nPackPieces, nAllPieces;
    };
    const Row rows[] = {{"bara", 0, 9, 9}, {"inner", 1, 0, 9}, {"outer", 0, 0, 9}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.pszUnit);
        p->SetPackUnit(r.pszUnit);
        EXPECT_EQ(p->CountInnerPacks(), r.nInnerPacks);
        EXPECT_EQ(p->CountPackPieces(0), r.nPackPieces);
        EXPECT_EQ(p->CountPackPieces(1), r.nAllPieces);
    }

    // A carton without a route of its own answers its holder's, once.
    auto* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
    pPallet->SetSize(1.2f, 1.0f, 0.15f);
    pPallet->SetRoute("R9");
    ASSERT_EQ(pPallet->AddBox(p), 1);
    std::vector<std::string> routes{"R1"};
    p->CollectRoutes(routes);
    p->CollectRoutes(routes);
    EXPECT_EQ(routes, (std::vector<std::string>{"R1", "R9"}));

    EXPECT_TRUE(p->IsEmpty());
    p->SetSelected(1);
    p->ResetForRun();
    EXPECT_FALSE(p->IsSelected());
}

// The carton's sheet is the load's without the second and third colour and without Power, then
// its bar code, destination, pack classification and division; the division it takes through
// the sheet is kept within 3..24.
TEST(CGLBoxOfCarton, PropertiesFollowTheLoadsThenItsOwnFour)
{
    CBASEWork load;
    std::vector<std::string> expected;
    for (CGLElementParamProperty* p : GetClassProperties(&load))
    {
        const std::string str = p->GetName();
        if (str.rfind("Color2", 0) != 0 && str.rfind("Color3", 0) != 0 && str != "Power")
            expected.push_back(str + " " + PropertyKindName(p));
    }
    for (const char* psz : {"BarCode text", "Destination text", "PackKubun text", "Division int"})
        expected.push_back(psz);
    CGLBoxOfCarton carton;
    CPropertyList& list = GetClassProperties(&carton);
    std::vector<std::string> got;
    for (CGLElementParamProperty* p : list)
        got.push_back(p->GetName() + " " + PropertyKindName(p));
    EXPECT_EQ(JoinLines(got), JoinLines(expected));
    ASSERT_TRUE(list.GetAt(list.Find("Division"))->SetNumber(&carton, 2.0));
    EXPECT_EQ(carton.GetDivision(), 3);
    list.GetAt(list.Find("PackKubun"))->FromString(&carton, "PK", "");
    EXPECT_EQ(carton.GetKubun(2), "PK");
}
