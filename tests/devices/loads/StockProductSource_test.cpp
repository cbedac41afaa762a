#include "control/controllers/GLShippingController2.h"
#include "customer/TobrelPallet.h"
#include "customer/TobrelProducts.h"
#include "devices/loads/StockProductSource.h"
#include "devices/loads/TobrelBox.h"
#include "document/QoremuDoc.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/devices/loads/LoadsTestUtil.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <vector>

namespace
{
// A shipping controller whose batch number the test sets.
class CTestShippingController : public CGLShippingController2
{
public:
    int GetNextBatch() override { return m_nBatch; }
    int m_nBatch = 0;
};

struct SStockSource
{
    explicit SStockSource(double dSubStep = 0.5)
    {
        PrepareRun(doc, dSubStep, dSubStep);
        pSource = AddTo<CGLStockProductSource>(doc, "STOCK_PRODUCT_SOURCE_");
        pNext = AddTo<CRoomElement>(doc, "ROOM_", 2.0f);
        pSource->SetNextDevice(pNext);
        CTobrelProduct product;
        product.m_strCode = "ABCDEFGH";
        product.m_strName = "Product";
        product.m_nPiecesPerBox = 10;
        AddTobrelProduct(product);
    }
    ~SStockSource() { ClearTobrelProducts(); }
    CTobrelBox* HoldBox(const std::string& strBatch)
    {
        auto* pBox = AddTo<CTobrelBox>(doc, "BOX2_");
        pBox->GetItem().m_strBatch = strBatch;
        pBox->m_fLength = 0.3f;
        pSource->m_WorkList.push_back(pBox);
        return pBox;
    }
    // The simulated seconds at which loads reached the next device, up to nSeconds.
    std::vector<double> ReleaseTimes(double nSeconds, double dSubStep = 0.5)
    {
        std::vector<double> times;
        std::size_t nSeen = pNext->m_WorkList.size();
        for (double t = dSubStep; t <= nSeconds + 1e-9; t += dSubStep)
        {
            doc.SimulationStep();
            for (; nSeen < pNext->m_WorkList.size(); ++nSeen)
                times.push_back(t);
        }
        return times;
    }

    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    CGLStockProductSource* pSource = nullptr;
    CRoomElement* pNext = nullptr;
};
} // namespace

TEST(CGLStockProductSource, ReleasesAtTheRateAndAPalletHoldsBackByItsCases)
{
    {
        SStockSource s;
        for (int i = 0; i < 3; ++i)
            s.HoldBox("1");
        EXPECT_EQ(s.ReleaseTimes(40.0), (std::vector<double>{12.0, 24.0, 36.0}));
    }
    SStockSource s;
    auto* pPallet = AddTo<CTobrelPallet>(s.doc, "PALLET2_");
    for (int i = 0; i < 5; ++i)
    {
        auto pBox = std::make_unique<CTobrelDummyBox>();
        pBox->m_Item.m_nQuantity = 1;
        pPallet->AddDummyBox(std::move(pBox));
    }
    s.pSource->m_WorkList.push_back(pPallet);
    s.HoldBox("1");
    EXPECT_EQ(s.ReleaseTimes(80.0), (std::vector<double>{12.0, 72.0}));
}

// A load waiting for room is offered again at the first sub-step with room once its count has
// run down: a box at once, a pallet of 5 cases only after its 5 intervals from the first offer.
TEST(CGLStockProductSource, ALoadWaitingForRoomKeepsTheCountItWasGiven)
{
    struct SCase
    {
        int nPalletCases;          // 0: a box
        std::vector<double> times; // seconds after the room appears at 20 s
    };
    for (const SCase& c : {SCase{0, {0.5, 12.5}}, SCase{5, {40.5, 100.5}}})
    {
        SCOPED_TRACE(c.nPalletCases);
        SStockSource s;
        if (c.nPalletCases == 0)
            s.HoldBox("1");
        else
        {
            auto* pPallet = AddTo<CTobrelPallet>(s.doc, "PALLET2_");
            pPallet->m_fLength = 0.5f;
            for (int i = 0; i < c.nPalletCases; ++i)
            {
                auto pBox = std::make_unique<CTobrelDummyBox>();
                pBox->m_Item.m_nQuantity = 1;
                pPallet->AddDummyBox(std::move(pBox));
            }
            s.pSource->m_WorkList.push_back(pPallet);
        }
        s.HoldBox("1");
        s.pNext->m_fRoom = 0.0f;
        EXPECT_TRUE(s.ReleaseTimes(20.0).empty());
        s.pNext->m_fRoom = 10.0f;
        EXPECT_EQ(s.ReleaseTimes(110.0), c.times);
    }
}

TEST(CGLStockProductSource, ABatchWaitsForTheShippingController)
{
    SStockSource s;
    auto* pController = AddTo<CTestShippingController>(s.doc, "SHIPPING_CONTROLLER_");
    s.pSource->AddNeighbour2(pController->GetName(), pController);
    pController->m_nBatch = 2;
    s.HoldBox("3");
    EXPECT_TRUE(s.ReleaseTimes(30.0).empty());
    EXPECT_EQ(s.pSource->GetBatchText(), "3");
    pController->m_nBatch = 3;
    EXPECT_EQ(s.ReleaseTimes(12.0).size(), 1u);
    // Without a controller a batch leaves at once.
    SStockSource t;
    t.HoldBox("9");
    EXPECT_EQ(t.ReleaseTimes(12.0), (std::vector<double>{12.0}));
    EXPECT_EQ(t.pSource->GetBatchText(), "9");
    t.ReleaseTimes(0.5);
    EXPECT_EQ(t.pSource->GetBatchText(), "0"); // nothing held
}

TEST(CGLStockProductSource, ARefusedLoadStaysAndARateOfZeroReleasesNothing)
{
    SStockSource s;
    CTobrelBox* pBox = s.HoldBox("1");
    s.pNext->m_bAccept = false;
    EXPECT_TRUE(s.ReleaseTimes(12.0).empty());
    EXPECT_EQ(s.pSource->m_WorkList.front(), pBox);
    EXPECT_TRUE(s.doc.IsInElementList(pBox));
    s.pNext->m_bAccept = true;
    EXPECT_EQ(s.ReleaseTimes(12.0).size(), 1u);
    s.HoldBox("1");
    s.pSource->SetRate(0);
    EXPECT_FLOAT_EQ(s.pSource->GetInterval(), 12.0f);
    EXPECT_TRUE(s.ReleaseTimes(60.0).empty());
}

TEST(CGLStockProductSource, EntriesBecomeBoxesOrPalletsOfDummyBoxes)
{
    SStockSource s;
    CStockProductEntry entry{"1", "A", "T", "S1", "N", 25};
    s.pSource->SetMode(0);
    EXPECT_EQ(s.pSource->AddEntry("ABCDEFGH", entry), 0);
    ASSERT_EQ(s.pSource->m_WorkList.size(), 3u);
    std::vector<int> quantities;
    for (CGLElement* p : s.pSource->m_WorkList)
        quantities.push_back(static_cast<CTobrelBox*>(p)->GetItem().m_nQuantity);
    EXPECT_EQ(quantities, (std::vector<int>{10, 10, 5}));
    EXPECT_EQ(s.pSource->m_WorkList[0]->GetName().rfind("BOX2_ABC_EFGH_", 0), 0u);
    for (CGLElement* p : s.pSource->m_WorkList)
        EXPECT_EQ(p->IsPlacedDevice(), 0); // boxes turn with what carries them
    const std::string& strTrace = s.pSource->GetLastEntryTrace();
    EXPECT_EQ(strTrace.substr(strTrace.size() - 8), ", Box=05");
    EXPECT_NE(strTrace.find(" created box, Code=ABCDEFGH"), std::string::npos);
    EXPECT_EQ(s.pSource->AddEntry("UNKNOWN1", entry), -1);

    SStockSource p;
    p.pSource->SetMode(2);
    p.pSource->SetPalletCapacity(12);
    entry.m_nCases = 30;
    EXPECT_EQ(p.pSource->AddEntry("ABCDEFGH", entry), 6);
    ASSERT_EQ(p.pSource->m_WorkList.size(), 2u);
    for (CGLElement* q : p.pSource->m_WorkList)
    {
        EXPECT_EQ(static_cast<CTobrelPallet*>(q)->GetCaseTotal(), 12);
        EXPECT_EQ(q->IsPlacedDevice(), 0);
    }
    ASSERT_NE(p.pSource->GetOpenPallet(), nullptr);
    EXPECT_EQ(p.pSource->GetOpenPallet()->GetCaseTotal(), 6);
    EXPECT_EQ(p.pSource->GetOpenPallet()->GetBatch(), "1");
    // Each dummy box is named as a box is, with its own number.
    std::set<std::string> names;
    for (const CGLDummyElement* pItem : p.pSource->GetOpenPallet()->GetItems())
    {
        EXPECT_EQ(pItem->m_strName.rfind("BOX2_ABC_EFGH_", 0), 0u);
        EXPECT_GT(pItem->m_strName.size(), 14u);
        names.insert(pItem->m_strName);
    }
    EXPECT_EQ(names.size(), 6u);
    // Another store on floor 1 closes the open pallet first.
    entry.m_strStore = "S2";
    entry.m_nCases = 1;
    EXPECT_EQ(p.pSource->AddEntry("ABCDEFGH", entry), 11);
    EXPECT_EQ(p.pSource->m_WorkList.size(), 3u);
}

// The open pallet lies in the model, where its height limit can be switched on: once it is
// stacked that high, the entry fails and what was stacked stays, with no case counted that is
// not on the pallet.
TEST(CGLStockProductSource, AnEntryThatOutgrowsTheOpenPalletsHeightFails)
{
    SStockSource s;
    s.pSource->SetMode(2);
    s.pSource->SetPalletCapacity(500);
    CStockProductEntry entry{"1", "A", "T", "S1", "N", 1};
    ASSERT_EQ(s.pSource->AddEntry("ABCDEFGH", entry), 499);
    CTobrelPallet* pOpen = s.pSource->GetOpenPallet();
    ASSERT_NE(pOpen, nullptr);
    pOpen->SetLimit(1);
    entry.m_nCases = 400;
    EXPECT_EQ(s.pSource->AddEntry("ABCDEFGH", entry), -1);
    EXPECT_EQ(s.pSource->GetOpenPallet(), pOpen);
    EXPECT_TRUE(s.pSource->m_WorkList.empty());
    EXPECT_GT(pOpen->GetCaseTotal(), 1);
    EXPECT_LT(pOpen->GetCaseTotal(), 401);
    EXPECT_EQ(pOpen->GetCaseTotal(), pOpen->GetDummyBoxCount());
}

TEST(CGLStockProductSource, AnOpenPalletTheResetTakesOutIsForgotten)
{
    SStockSource s;
    s.pSource->SetMode(2);
    s.pSource->SetPalletCapacity(12);
    CStockProductEntry entry{"1", "A", "T", "S1", "N", 3};
    EXPECT_EQ(s.pSource->AddEntry("ABCDEFGH", entry), 9);
    CTobrelPallet* pOpen = s.pSource->GetOpenPallet();
    ASSERT_NE(pOpen, nullptr);
    // The run reset takes every held customer pallet out of the model, the open one as well.
    s.doc.OnSimulationReset();
    ASSERT_EQ(s.pSource->GetOpenPallet(), nullptr);
    // The next entry starts a pallet of its own, and the model saves.
    entry.m_nCases = 2;
    EXPECT_EQ(s.pSource->AddEntry("ABCDEFGH", entry), 10);
    ASSERT_NE(s.pSource->GetOpenPallet(), nullptr);
    EXPECT_EQ(s.pSource->GetOpenPallet()->GetCaseTotal(), 2);
    CArchive out;
    s.doc.WriteModel(out);
    EXPECT_GT(out.GetBuffer().size(), 0u);
}

TEST(CGLStockProductSource, BatchColours)
{
    SStockSource s;
    struct SCase
    {
        const char* pszBatch;
        float r, g, b;
    };
    for (const SCase& c :
         {SCase{"9", 0, 1, 1}, SCase{"14", 1, 0, 0}, SCase{"7", 1, 0, 0},
          SCase{"0", 0.1f, 0.6f, 0.5f}, SCase{"", 0.1f, 0.6f, 0.5f}, SCase{"1", 0, 0, 1}})
    {
        s.pSource->SetBatchText(c.pszBatch);
        float r = 0, g = 0, b = 0;
        s.pSource->GetDrawColor(r, g, b);
        EXPECT_FLOAT_EQ(r, c.r) << c.pszBatch;
        EXPECT_FLOAT_EQ(g, c.g) << c.pszBatch;
        EXPECT_FLOAT_EQ(b, c.b) << c.pszBatch;
    }
}

TEST(CGLStockProductSource, RecordKeepsItsSettingsLoadsAndRelations)
{
    SStockSource s;
    s.pSource->SetMode(2);
    s.pSource->SetNumbers(1, 2, 3, 4);
    s.pSource->SetRate(100);
    s.pSource->AddEntry("ABCDEFGH", CStockProductEntry{"1", "A", "T", "S1", "N", 3});
    auto* pRelated = AddTo<CTobrelPallet>(s.doc, "PALLET2_");
    s.pSource->AddNeighbour2("RELATED", pRelated);
    EXPECT_EQ(s.pSource->Create(), nullptr);
    EXPECT_TRUE(s.messages.Contains("CGLStockProductSource::Create() not implemented!"));

    CArchive out;
    out.WriteObject(s.pSource);
    CArchive in(out.GetBuffer());
    // The related element and the open pallet come back with the source (as new objects of
    // this archive); the pallet keeps its dummy boxes.
    std::unique_ptr<CGLStockProductSource> pRead(
        static_cast<CGLStockProductSource*>(in.ReadObject(RUNTIME_CLASS(CGLStockProductSource))));
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetMode(), 2);
    EXPECT_EQ(pRead->GetEntryNo(), 4);
    EXPECT_FLOAT_EQ(pRead->GetInterval(), 36.0f);
    ASSERT_NE(pRead->GetOpenPallet(), nullptr);
    EXPECT_EQ(pRead->GetOpenPallet()->GetCaseTotal(), 3);
    EXPECT_EQ(pRead->GetOpenPallet()->GetDummyBoxCount(), 3);
    ASSERT_EQ(pRead->GetNeighbourMap2().size(), 1u);
    CGLElement* pReadRelated = pRead->GetNeighbourMap2().begin()->second;
    ASSERT_NE(pReadRelated, nullptr);
    EXPECT_EQ(pReadRelated->GetNeighbourMap2().count(pRead->GetName()), 1u); // told of the source
    // The elements the archive made, unlinked from one another first; the pallets own their
    // dummy boxes.
    std::vector<CGLElement*> elements;
    for (CObject* p : in.GetLoadedObjects())
        if (auto* pElement = dynamic_cast<CGLElement*>(p))
            elements.push_back(pElement);
    for (CGLElement* p : elements)
    {
        p->DetachFromNeighbours2();
        p->m_WorkList.clear();
        p->SetParentLink(nullptr);
    }
    pRead.release();
    for (CGLElement* p : elements)
        delete p;
}

// A model saved with another version of the source's record opens with the source's settings:
// every version holds the same fields in the same order, and the source writes its own version.
TEST(CGLStockProductSource, RecordsOfEveryVersionReadAlike)
{
    SStockSource s;
    s.pSource->SetReservedSetting(77);
    s.pSource->SetMode(2);
    s.pSource->SetPalletCapacity(13);
    s.pSource->SetNumbers(1, 2, 3, 4);
    s.pSource->SetRate(100);
    CArchive out;
    out.WriteObject(s.pSource);
    const std::vector<std::uint8_t> aRecord = out.GetBuffer();
    // The own record begins with the version word and the reserved setting, mode and capacity.
    const std::uint8_t aHead[] = {1, 0, 0, 0, 77, 0, 0, 0, 2, 0, 0, 0, 13, 0, 0, 0};
    const auto it = std::search(aRecord.begin(), aRecord.end(), std::begin(aHead), std::end(aHead));
    ASSERT_NE(it, aRecord.end());
    const std::size_t nVersionAt = static_cast<std::size_t>(it - aRecord.begin());
    for (std::uint8_t nVersion : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{9}})
    {
        SCOPED_TRACE(int(nVersion));
        std::vector<std::uint8_t> aBytes = aRecord;
        aBytes[nVersionAt] = nVersion;
        CArchive in(aBytes);
        std::unique_ptr<CGLStockProductSource> pRead(static_cast<CGLStockProductSource*>(
            in.ReadObject(RUNTIME_CLASS(CGLStockProductSource))));
        ASSERT_NE(pRead, nullptr);
        // The next device comes with the record as an object of its own, the test's to delete.
        std::unique_ptr<CGLElement> pReadNext(pRead->m_pNextDevice);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(pRead->GetReservedSetting(), 77);
        EXPECT_EQ(pRead->GetMode(), 2);
        EXPECT_EQ(pRead->GetEntryNo(), 4);
        EXPECT_FLOAT_EQ(pRead->GetInterval(), 36.0f);
        CArchive again;
        again.WriteObject(pRead.get());
        EXPECT_EQ(again.GetBuffer(), aRecord) << "written back in its own version";
    }
}

// What the source tells the trace: the boxes an entry became, once, under code 14 and the document
// class tag, ending in the last box's pieces; and the release of the load the shipping controller
// watches, under kind 14, with the source's four numbers and the batch.
TEST(CGLStockProductSource, EntriesAndTheWatchedLoadsReleaseAreTraced)
{
    class CTracingDoc : public CQoremuDoc
    {
    public:
        bool IsTraceListening() const override { return true; }
        void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                        const CGLElement* pElement) override
        {
            m_Lines.push_back(std::to_string(nKind) + "|" + strText);
            CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
        }
        void TraceText(int nSeverity, int nKind, const std::string& strCategory,
                       const std::string& strText) override
        {
            m_Lines.push_back(std::to_string(nKind) + "|" + strCategory + "|" + strText);
            CQoremuDoc::TraceText(nSeverity, nKind, strCategory, strText);
        }
        std::vector<std::string> m_Lines;
    };
    CScopedMessageRecorder messages;
    CTracingDoc doc;
    PrepareRun(doc, 0.5, 0.5);
    auto* pSource = AddTo<CGLStockProductSource>(doc, "STOCK_PRODUCT_SOURCE_");
    auto* pNext = AddTo<CRoomElement>(doc, "ROOM_", 2.0f);
    pSource->SetNextDevice(pNext);
    pSource->SetNumbers(1, 2, 3, 4);
    CTobrelProduct product;
    product.m_strCode = "ABCDEFGH";
    product.m_strName = "Product";
    product.m_nPiecesPerBox = 10;
    AddTobrelProduct(product);
    for (const int nMode : {0, 1})
    {
        SCOPED_TRACE(nMode);
        pSource->SetMode(nMode);
        doc.m_Lines.clear();
        ASSERT_EQ(pSource->AddEntry("ABCDEFGH", {"1", "A", "T", "S1", "N", 25}), 0);
        ASSERT_EQ(doc.m_Lines.size(), 1u);
        const std::string strLast = pSource->m_WorkList.back()->GetName();
        EXPECT_EQ(doc.m_Lines[0], "14|DOCUMENT_CLASS|" + pSource->GetName() +
                                      (nMode == 1 ? " created case" : " created box") +
                                      ", Code=ABCDEFGH, Name=Product, Batch=1, Area=A, Store=S1, "
                                      "Truck=T, SlipNo=N, Box=05");
    }
    pSource->WatchHeadLoad();
    doc.m_Lines.clear();
    for (int i = 0; i < 24; ++i)
        doc.SimulationStep();
    ASSERT_EQ(pNext->m_WorkList.size(), 1u);
    EXPECT_EQ(std::count(doc.m_Lines.begin(), doc.m_Lines.end(),
                         "14|" + pSource->GetName() +
                             " Floor 1 Area 2 Level 3 Entry 4 : Batch 1 entry finished."),
              1);
    ClearTobrelProducts();
}

// The shipping controller has the source watch its head load; that load's release is the entry
// finished, and the watch ends with it.
TEST(CGLStockProductSource, TheWatchedHeadLoadIsForgottenWhenItLeaves)
{
    SStockSource s;
    auto* pController = AddTo<CTestShippingController>(s.doc, "SHIPPING_CONTROLLER_");
    pController->AddNeighbour2(s.pSource->GetName(), s.pSource);
    pController->m_nBatch = 1;
    CTobrelBox* pFirst = s.HoldBox("1");
    s.HoldBox("1");
    pController->RestartSources();
    EXPECT_EQ(s.pSource->GetWatchedLoad(), pFirst->GetName());
    EXPECT_EQ(s.ReleaseTimes(12.0).size(), 1u);
    EXPECT_TRUE(s.pSource->GetWatchedLoad().empty());
    pController->RestartSources();
    EXPECT_FALSE(s.pSource->GetWatchedLoad().empty());
    EXPECT_EQ(s.ReleaseTimes(12.0).size(), 1u);
    EXPECT_TRUE(s.pSource->GetWatchedLoad().empty());
    // With nothing held a restart changes nothing.
    pController->RestartSources();
    EXPECT_TRUE(s.pSource->GetWatchedLoad().empty());
}
