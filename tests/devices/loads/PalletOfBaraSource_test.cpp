#include "control/GLInTrack.h"
#include "control/GLOrderScheduler.h"
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "devices/loads/OriconSource.h"
#include "devices/loads/PalletIDManager.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/loads/PalletOfBaraSource.h"
#include "devices/loads/PalletSource.h"
#include "devices/loads/SourceOrders.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "platform/Messages.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/devices/loads/StationTestKit.h"
#include "tests/support/MessageTexts.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestElements.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <string>

namespace
{
// A source of pallets of loose goods feeding a next device that takes everything, one sub-step
// of dStep seconds a step.
CGLPalletOfBaraSource* BaraLine(CQoremuDoc& doc, double dStep, CRoomElement** ppNext)
{
    PrepareRun(doc, dStep, dStep);
    auto* pSource = AddTo<CGLPalletOfBaraSource>(doc, "PALLET_OF_BARA_SOUECE_");
    *ppNext = AddTo<CRoomElement>(doc, "ROOM_", 3.0f);
    pSource->SetNextDevice(*ppNext);
    return pSource;
}

COrderData* NewOrder(const std::string& strBarcode, const std::string& strProduct, int nStyle)
{
    auto* pOrder = new COrderData;
    pOrder->m_strBarCode = strBarcode;
    pOrder->m_strProductID = strProduct;
    pOrder->m_nStyle = nStyle;
    pOrder->m_strDestination = "D-" + strBarcode;
    pOrder->m_strRoute = "R-" + strBarcode;
    pOrder->m_strAssortCode = "S-" + strBarcode;
    pOrder->m_strTraceCode = "T-" + strBarcode;
    pOrder->m_strOption = "O-" + strBarcode;
    return pOrder;
}

// An order file of ID strID stored under strPath, with one section for each (sub device, kind)
// pair, each holding one list of the given orders (the same orders are copied into each).
void AddOrderFile(CQoremuDoc& doc, const std::string& strPath, const std::string& strID,
                  const std::vector<std::pair<std::string, std::string>>& sections,
                  const std::vector<COrderData*>& orders)
{
    auto& pRecord = doc.GetRecord().m_pOrderFileDB;
    if (pRecord == nullptr)
        pRecord = std::make_unique<COrderFileDB>();
    auto* pInfo = new COrderInfo(strID, CDateTime(2026, 1, 5, 8, 0, 0), "Shipment", "S", "P");
    pInfo->m_strFilePath = strPath;
    for (const auto& [strSub, strKubun] : sections)
    {
        auto* pSection = new COrderSection;
        pSection->m_strOrderSubDevice = strSub;
        pSection->m_strOrderKubun = strKubun;
        auto* pLines = new CObList;
        for (COrderData* pOrder : orders)
            pLines->AddTail(new COrderData(*pOrder));
        pSection->AddOrderList("L-" + strID, pLines, new COrderListAttr);
        pInfo->GetSectionList(COrderInfo::Picking).AddTail(pSection);
    }
    for (COrderData* pOrder : orders)
        delete pOrder;
    ASSERT_TRUE(static_cast<COrderFileDB&>(*pRecord).RegisterOrderFile(pInfo));
}
} // namespace

TEST(CGLPalletOfBaraSource, PalletsFollowTheIntervalAndWaitForHalfTheirLengthOfRoom)
{
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLPalletOfBaraSource* pSource = BaraLine(doc, 0.3, &pNext);
    std::vector<std::size_t> aCounts;
    for (int i = 0; i < 8; ++i)
    {
        doc.SimulationStep();
        aCounts.push_back(pNext->m_WorkList.size());
    }
    // Elapsed 1.2 at the fourth sub-step, then again 1.2 s after the hand-over.
    EXPECT_EQ(aCounts, (std::vector<std::size_t>{0, 0, 0, 1, 1, 1, 1, 2}));
    CGLElement* p = pNext->m_WorkList.front();
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CGLPalletOfBara)));
    EXPECT_TRUE(std::regex_match(p->GetName(), std::regex("PALLET_OF_BARA_[0-9]{5}")));
    EXPECT_EQ(doc.FindElement(p->GetName()), p);
    EXPECT_EQ(p->GetBarCode(), "barcode001");
    EXPECT_FLOAT_EQ(p->GetLength(), 1.0f);
    EXPECT_EQ(pSource->GetPendingLoad(), nullptr);

    // A 1.2 m pallet waits for 0.6 m of room; the elapsed time goes on meanwhile.
    pSource->SetLength(1.2f);
    pNext->m_fRoom = 0.59f;
    for (int i = 0; i < 6; ++i)
        doc.SimulationStep();
    EXPECT_EQ(pNext->m_WorkList.size(), 2u);
    ASSERT_NE(pSource->GetPendingLoad(), nullptr);
    EXPECT_EQ(doc.FindElement(pSource->GetPendingLoad()->GetName()), nullptr); // not registered
    pNext->m_fRoom = 0.6f;
    doc.SimulationStep();
    EXPECT_EQ(pNext->m_WorkList.size(), 3u);

    // A refused pallet stays pending; a run reset gives its name back.
    pNext->m_bAccept = false;
    for (int i = 0; i < 5; ++i)
        doc.SimulationStep();
    ASSERT_NE(pSource->GetPendingLoad(), nullptr);
    const std::string strName = pSource->GetPendingLoad()->GetName();
    EXPECT_EQ(pSource->ResetForRun(), 1);
    EXPECT_EQ(pSource->GetPendingLoad(), nullptr);
    EXPECT_FLOAT_EQ(pSource->GetElapsedTime(), 0.0f);
    int nId = 0;
    EXPECT_EQ(doc.NewElementName("PALLET_OF_BARA_", &nId), strName);
}

TEST(CGLPalletOfBaraSource, PalletIDsAndTheLoadsTakenBeforeTheirTurn)
{
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLPalletOfBaraSource* pSource = BaraLine(doc, 0.5, &pNext);
    auto* pManager = AddTo<CGLPalletIDManager>(doc, "ID_MANAGER_");
    AddNamedConnectionPair("IDManagerConnect", pSource, pManager);
    for (int i = 0; i < 2; ++i)
        doc.SimulationStep();
    ASSERT_EQ(pNext->m_WorkList.size(), 1u);
    EXPECT_EQ(pNext->m_WorkList.front()->GetBarCode(), "000001");

    CGLElement* pTaken = nullptr;
    ASSERT_EQ(pSource->TakePendingLoad(&pTaken), 1);
    ASSERT_NE(pTaken, nullptr);
    EXPECT_EQ(pTaken->GetBarCode(), "000003"); // made with 000002, then a second ID
    EXPECT_EQ(doc.FindElement(pTaken->GetName()), pTaken);

    CGLElement* pFound = nullptr;
    ASSERT_EQ(pSource->FindWorkByBarCode(&pFound, "whatever"), 1);
    EXPECT_EQ(pFound->GetBarCode(), "000004"); // no second ID here
    EXPECT_EQ(doc.FindElement(pFound->GetName()), pFound);
    EXPECT_EQ(pSource->GetPendingLoad(), nullptr);

    CGLElement* pCreated = pSource->CreatePallet();
    ASSERT_NE(pCreated, nullptr);
    EXPECT_EQ(doc.FindElement(pCreated->GetName()), pCreated);
    EXPECT_EQ(pSource->GetPendingLoad(), nullptr);
}

TEST(CGLPalletOfBaraSource, OrderFilesBecomeOrderLinesOfTheSourcesSectionsOnly)
{
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLPalletOfBaraSource* pSource = BaraLine(doc, 0.5, &pNext);
    const std::string strName = pSource->GetName();
    AddOrderFile(doc, "orders\\a.xml", "A", {{strName, "01"}, {strName, "03"}, {"OTHER", "01"}},
                 {NewOrder("B1", "APPLE", 1), NewOrder("B2", "", 0)});
    EXPECT_EQ(pSource->GetBatchNo("orders\\missing.xml"), 1);
    EXPECT_TRUE(pSource->GetOrderLines().IsEmpty());
    ASSERT_EQ(pSource->GetBatchNo("orders\\a.xml"), 1);
    const CObList& lines = pSource->GetOrderLines();
    ASSERT_EQ(lines.GetCount(), 2u);
    const auto& t = static_cast<const CStringArray*>(lines.GetHead())->m_aTexts;
    ASSERT_EQ(t.size(), 20u);
    EXPECT_EQ(t[0], "A");
    EXPECT_EQ(t[1], "L-A");
    EXPECT_EQ(t[2], "B1");
    EXPECT_EQ(t[3], "D-B1");
    EXPECT_EQ(t[6], "O-B1");
    EXPECT_EQ(t[8], "APPLE");
    EXPECT_EQ(t[9], "inner");

    // With no order scheduler the source keeps its own interval and leaves the lines queued.
    for (int i = 0; i < 2; ++i)
        doc.SimulationStep();
    ASSERT_EQ(pNext->m_WorkList.size(), 1u);
    EXPECT_EQ(pNext->m_WorkList.front()->GetBarCode(), "barcode001");
    EXPECT_EQ(lines.GetCount(), 2u);
    std::unique_ptr<CGLPalletOfBaraSource> pCopy(
        RoundTrip<CGLPalletOfBaraSource>(pSource, &doc, true));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetOrderLines().GetCount(), 2u);
    pSource->ResetForRun();
    EXPECT_TRUE(lines.IsEmpty());
}

TEST(CGLPalletOfBaraSource, AppliedOrderLinesDressThePalletAndEndTheirBatch)
{
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLPalletOfBaraSource* pSource = BaraLine(doc, 0.5, &pNext);
    auto pMaster = std::make_unique<CProductMasterDB>();
    auto* pApple = new CProductMaster;
    CProductMaster::CLevel& inner = pApple->m_Levels[1];
    inner.m_fLength = 0.4f;
    inner.m_fWidth = 0.3f;
    inner.m_fHeight = 0.2f;
    inner.m_fRed = 1.0f;
    pMaster->m_Products.SetAt("APPLE", pApple);
    doc.GetRecord().m_pProductMasterDB = std::move(pMaster);
    auto* pWithData = NewOrder("B2", "PEAR", 0); // the master lacks it: size and colour stay
    pWithData->SetData("", 2);
    pWithData->SetData("fifth", 4);
    AddOrderFile(doc, "a", "A", {{pSource->GetName(), "01"}},
                 {NewOrder("B1", "APPLE", 1), pWithData});
    AddOrderFile(doc, "b", "B", {{pSource->GetName(), "01"}}, {NewOrder("B3", "", 0)});
    ASSERT_EQ(pSource->GetBatchNo("a"), 1);
    ASSERT_EQ(pSource->GetBatchNo("b"), 1);

    CObList lines;
    ASSERT_EQ(LoadOrderLines(pSource, "a", lines), 1);
    ASSERT_EQ(LoadOrderLines(pSource, "b", lines), 1);
    std::vector<bool> aEnds;
    std::vector<std::unique_ptr<CGLElement>> pallets;
    while (!lines.IsEmpty())
    {
        pallets.emplace_back(pSource->MakeLoad());
        PeekOrderLineBarCode(lines, pallets.back().get());
        EXPECT_EQ(lines.GetCount(), 3u - aEnds.size());
        aEnds.push_back(ApplyOrderLine(pallets.back().get(), lines, pSource));
    }
    EXPECT_EQ(aEnds, (std::vector<bool>{false, true, true})); // batch texts A, A, B

    CGLElement& first = *pallets[0];
    EXPECT_EQ(first.GetBatchID(), "A");
    EXPECT_EQ(first.GetBarCode(), "B1");
    EXPECT_EQ(first.GetDestination(), "D-B1");
    EXPECT_EQ(first.GetShiwakeCode(), "S-B1");
    EXPECT_EQ(first.GetAttributesText(), "T-B1;");
    EXPECT_EQ(first.GetBranchCode(), "O-B1");
    EXPECT_EQ(first.GetRoute(), "R-B1");
    EXPECT_FLOAT_EQ(first.GetLength(), 0.4f); // the inner unit of APPLE
    EXPECT_FLOAT_EQ(first.GetWidth(), 0.3f);
    EXPECT_FLOAT_EQ(first.GetHeight(), 0.2f);
    EXPECT_FLOAT_EQ(first.m_fColor1R, 1.0f);

    CGLElement& second = *pallets[1];
    EXPECT_FLOAT_EQ(second.GetLength(), 1.0f);
    EXPECT_FLOAT_EQ(second.m_fColor1R, 0.2f);
    std::string strValue;
    EXPECT_TRUE(second.GetAttributeValue(0, "Data5", strValue));
    EXPECT_EQ(strValue, "fifth");
    EXPECT_FALSE(second.GetAttributeValue(0, "Data3", strValue));
    EXPECT_FALSE(second.GetAttributeValue(0, "Data1", strValue));
    for (auto& p : pallets)
        p->SetParentLink(nullptr);
}

// A pallet whose product the product master cannot supply keeps the source's size and colour: an
// empty master says nothing, even with a default product; a master without the product and
// without a default says so first; a default product lends its unit.
TEST(CGLPalletOfBaraSource, APalletTheProductMasterCannotSupplyKeepsTheSourcesLook)
{
    struct Case
    {
        const char* pszName;
        bool bHoldApple, bDefault;
        float fLength, fRed;
        std::size_t nMessages;
    } const aCases[] = {
        {"empty master, default set", false, true, 1.0f, 0.2f, 0u},
        {"PEAR not held, no default", true, false, 1.0f, 0.2f, 1u},
        {"PEAR not held, default APPLE", true, true, 0.4f, 1.0f, 0u},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CScopedMessageRecorder rec;
        CQoremuDoc doc;
        CRoomElement* pNext = nullptr;
        CGLPalletOfBaraSource* pSource = BaraLine(doc, 0.5, &pNext);
        auto pMaster = std::make_unique<CProductMasterDB>();
        auto* pApple = new CProductMaster;
        pApple->m_Levels[0].m_fLength = 0.4f;
        pApple->m_Levels[0].m_fRed = 1.0f;
        if (c.bHoldApple)
            pMaster->m_Products.SetAt("APPLE", pApple);
        std::unique_ptr<CProductMaster> pLoose(c.bHoldApple ? nullptr : pApple);
        if (c.bDefault)
            pMaster->m_pDefault = pApple;
        doc.GetRecord().m_pProductMasterDB = std::move(pMaster);
        AddOrderFile(doc, "a", "A", {{pSource->GetName(), "01"}}, {NewOrder("B1", "PEAR", 0)});
        CObList lines;
        ASSERT_EQ(LoadOrderLines(pSource, "a", lines), 1);
        std::unique_ptr<CGLElement> pPallet(pSource->MakeLoad());
        EXPECT_TRUE(ApplyOrderLine(pPallet.get(), lines, pSource));
        EXPECT_EQ(pPallet->GetBarCode(), "B1"); // the rest of the line still applies
        EXPECT_FLOAT_EQ(pPallet->GetLength(), c.fLength);
        EXPECT_FLOAT_EQ(pPallet->m_fColor1R, c.fRed);
        ASSERT_EQ(rec.GetCount(), c.nMessages);
        if (c.nMessages != 0)
        {
            EXPECT_EQ(RecordedTexts(rec).back(), ResourceMessage(571, "PEAR"));
        }
        pPallet->SetParentLink(nullptr);
    }
}

// None connected the source follows its interval; an order scheduler that holds it makes it
// work off the order files the scheduler releases and hears when each file's lines are done.
TEST(CGLPalletOfBaraSource, AnOrderSchedulerDrivesTheSourceAndHearsWhenEachFileIsDone)
{
    CScopedMessageRecorder recorder;
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLPalletOfBaraSource* pSource = BaraLine(doc, 0.5, &pNext);
    for (int i = 0; i < 3; ++i)
        doc.SimulationStep();
    EXPECT_EQ(pNext->m_WorkList.size(), 1u);
    pNext->m_WorkList.clear();

    auto* pScheduler = AddTo<CGLOrderScheduler>(doc, "XML_SCHEDULER_");
    AddNamedConnectionPair("ControlConnect1", pScheduler, pSource);
    // The scheduler releases a file as its folder, "\\" and its name.
    AddOrderFile(doc, "o\\a", "A", {{pSource->GetName(), "01"}},
                 {NewOrder("B1", "", 0), NewOrder("B2", "", 0)});
    AddOrderFile(doc, "o\\b", "B", {{pSource->GetName(), "01"}}, {NewOrder("B3", "", 0)});
    pScheduler->AddOrder("o\\a", pSource->GetName());
    pScheduler->AddOrder("o\\b", "");
    pScheduler->AddOrder("o\\missing", pSource->GetName());
    pScheduler->AddOrder("o\\a", "NOBODY"); // no such element: reported, nothing added
    EXPECT_EQ(recorder.GetCount(), 1u);
    // Linked while the model runs, the scheduler drives the source from the next sub-step on.

    using S = CGLOrderScheduler;
    const S::CEntryList* pOrders = pScheduler->GetEntries(pSource->GetName());
    ASSERT_NE(pOrders, nullptr);
    const auto States = [pOrders]
    {
        std::vector<int> states;
        for (const auto& pOrder : *pOrders)
            states.push_back(pOrder->m_nNumber);
        return states;
    };
    std::vector<std::vector<int>> aAtPallet;
    std::vector<std::string> codes;
    for (int i = 0; i < 20; ++i)
    {
        const std::size_t nBefore = pNext->m_WorkList.size();
        doc.SimulationStep();
        if (pNext->m_WorkList.size() != nBefore)
        {
            codes.push_back(pNext->m_WorkList.back()->GetBarCode());
            aAtPallet.push_back(States());
        }
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"B1", "B2", "B3"}));
    // Told after the second pallet (file a) and the third (file b); the file the database lacks
    // is taken into work and brings no pallet.
    ASSERT_EQ(aAtPallet.size(), 3u);
    EXPECT_EQ(aAtPallet[0],
              (std::vector<int>{S::ORDER_STARTED, S::ORDER_WAITING, S::ORDER_WAITING}));
    EXPECT_EQ(aAtPallet[1][0], S::ORDER_DONE);
    EXPECT_EQ(aAtPallet[2][1], S::ORDER_DONE);
    EXPECT_EQ(States(), (std::vector<int>{S::ORDER_DONE, S::ORDER_DONE, S::ORDER_STARTED}));

    // Its lines done, the source waits for the next file; once the scheduler is no longer
    // linked it follows its interval again, in the same run.
    for (int i = 0; i < 4; ++i)
        doc.SimulationStep();
    EXPECT_EQ(pNext->m_WorkList.size(), 3u);
    RemoveNamedConnectionPair("ControlConnect1", pScheduler, pSource);
    for (int i = 0; i < 4; ++i)
        doc.SimulationStep();
    EXPECT_EQ(pNext->m_WorkList.size(), 5u);
    EXPECT_EQ(pNext->m_WorkList.back()->GetBarCode(), "barcode001");
}

namespace
{
// A source held by an order scheduler and by a plain in-track works off two order files: the
// end of each batch of order lines is told to the scheduler, which moves on to the next file,
// while the in-track's released entry stays released (the source did no work of the in-track's).
template <class TSource> void ExpectBatchEndsToldToTheSchedulerOnly(const char* pszPrefix)
{
    CQoremuDoc doc;
    PrepareRun(doc, 0.5, 0.5);
    auto* pSource = AddTo<TSource>(doc, pszPrefix);
    auto* pNext = AddTo<CRoomElement>(doc, "ROOM_", 3.0f);
    pSource->SetNextDevice(pNext);
    const std::string strName = pSource->GetName();
    auto* pScheduler = AddTo<CGLOrderScheduler>(doc, "XML_SCHEDULER_");
    auto* pInTrack = AddTo<CGLInTrack>(doc, "IN_TRACK_");
    AddNamedConnectionPair("ControlConnect1", pScheduler, pSource);
    AddNamedConnectionPair("ControlConnect1", pInTrack, pSource);
    pInTrack->AddScheduleEntry(CDateTime(2026, 1, 5, 8, 0, 0), "d\\a.dat", strName);
    pInTrack->AddScheduleEntry(CDateTime(2026, 1, 5, 8, 0, 0), "d\\b.dat", strName);
    AddOrderFile(doc, "o\\a", "A", {{strName, "01"}},
                 {NewOrder("B1", "", 0), NewOrder("B2", "", 0)});
    AddOrderFile(doc, "o\\b", "B", {{strName, "01"}}, {NewOrder("B3", "", 0)});
    pScheduler->AddOrder("o\\a", strName);
    pScheduler->AddOrder("o\\b", strName);

    const auto States = [&strName](const CGLInTrack* pTrack)
    {
        std::vector<int> states;
        for (const auto& pEntry : *pTrack->GetEntries(strName))
            states.push_back(pEntry->m_nNumber);
        return states;
    };
    std::vector<std::string> codes;
    for (int i = 0; i < 20; ++i)
    {
        const std::size_t nBefore = pNext->m_WorkList.size();
        doc.SimulationStep();
        if (pNext->m_WorkList.size() != nBefore)
            codes.push_back(pNext->m_WorkList.back()->GetBarCode());
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"B1", "B2", "B3"}));
    using S = CGLOrderScheduler;
    EXPECT_EQ(States(pScheduler), (std::vector<int>{S::ORDER_DONE, S::ORDER_DONE}));
    EXPECT_EQ(States(pInTrack),
              (std::vector<int>{CGLInTrack::ENTRY_RELEASED, CGLInTrack::ENTRY_WAITING}));
}
} // namespace

TEST(CGLPalletOfBaraSource, TheEndOfABatchIsToldToTheOrderSchedulerOnly)
{
    ExpectBatchEndsToldToTheSchedulerOnly<CGLPalletOfBaraSource>("PALLET_OF_BARA_SOUECE_");
}

TEST(CGLOriconSource, TheEndOfABatchIsToldToTheOrderSchedulerOnly)
{
    ExpectBatchEndsToldToTheSchedulerOnly<CGLOriconSource>("ORICON_SOURCE_");
}

TEST(CGLPalletSource, TheEndOfABatchIsToldToTheOrderSchedulerOnly)
{
    ExpectBatchEndsToldToTheSchedulerOnly<CGLPalletSource>("PALLET_SOURCE_");
}

// A model saved while an order scheduler drives the source, with order lines queued and half an
// interval spent, goes on as the unsaved one does: the same bar codes at the same sub-steps, and
// the scheduler hears of each finished file at the same time.
TEST(CGLPalletOfBaraSource, AModelSavedWithOrderLinesQueuedGoesOnAsTheUnsavedOne)
{
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLPalletOfBaraSource* pSource = BaraLine(doc, 0.5, &pNext);
    auto* pScheduler = AddTo<CGLOrderScheduler>(doc, "XML_SCHEDULER_");
    AddNamedConnectionPair("ControlConnect1", pScheduler, pSource);
    AddOrderFile(doc, "o\\a", "A", {{pSource->GetName(), "01"}},
                 {NewOrder("B1", "", 0), NewOrder("B2", "", 0), NewOrder("B3", "", 0)});
    AddOrderFile(doc, "o\\b", "B", {{pSource->GetName(), "01"}}, {NewOrder("B4", "", 0)});
    pScheduler->AddOrder("o\\a", pSource->GetName());
    pScheduler->AddOrder("o\\b", pSource->GetName());
    for (int i = 0; i < 3; ++i)
        doc.SimulationStep(); // B1 handed over at 1.0 s, then 0.5 s of the next interval
    ASSERT_EQ(pNext->m_WorkList.size(), 1u);
    ASSERT_EQ(pSource->GetOrderLines().GetCount(), 2u);

    CQoremuDoc loaded;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, loaded, strError)) << strError;
    PrepareRun(loaded, 0.5, 0.5);
    auto* pCopy = dynamic_cast<CGLPalletOfBaraSource*>(loaded.FindElement(pSource->GetName()));
    auto* pCopyScheduler =
        dynamic_cast<CGLOrderScheduler*>(loaded.FindElement(pScheduler->GetName()));
    ASSERT_NE(pCopy, nullptr);
    ASSERT_NE(pCopyScheduler, nullptr);
    EXPECT_EQ(pCopy->GetOrderLines().GetCount(), 2u);
    auto* pCopyNext = AddTo<CRoomElement>(loaded, "ROOM_", 3.0f); // a test element is not stored
    pCopy->SetNextDevice(pCopyNext);

    const auto Run = [](CQoremuDoc& d, CRoomElement* pTo, CGLOrderScheduler* pOrders,
                        const std::string& strSource)
    {
        std::vector<std::string> steps;
        for (int i = 0; i < 10; ++i)
        {
            const std::size_t nBefore = pTo->m_WorkList.size();
            d.SimulationStep();
            std::string strStep =
                pTo->m_WorkList.size() != nBefore ? pTo->m_WorkList.back()->GetBarCode() : "-";
            for (const auto& pEntry : *pOrders->GetEntries(strSource))
                strStep += " " + std::to_string(pEntry->m_nNumber);
            steps.push_back(strStep);
        }
        return steps;
    };
    const std::vector<std::string> aUnsaved = Run(doc, pNext, pScheduler, pSource->GetName());
    EXPECT_EQ(Run(loaded, pCopyNext, pCopyScheduler, pSource->GetName()), aUnsaved);
    std::vector<std::string> codes;
    for (const std::string& str : aUnsaved)
        if (str[0] != '-')
            codes.push_back(str.substr(0, 2));
    EXPECT_EQ(codes, (std::vector<std::string>{"B2", "B3", "B4"}));
    loaded.CloseDocument();
}

// The pallet source held by an order scheduler makes a pallet per order line, each with the
// line's bar code, tells the scheduler when the file is done and then idles.
namespace
{
// The names of the loads the source hands over in ten steps of a second, once its next element
// has room again after it was kept full for three: the source made a load in that time, which
// waits. With bReopen the model is saved while the load waits and the run goes on in the copy.
template <class TSource>
std::vector<std::string> HandedOverAfterAWaitingLoad(const char* pszPrefix, bool bReopen)
{
    CQoremuDoc doc;
    PrepareRun(doc, 1.0, 1.0);
    auto* pSource = AddTo<TSource>(doc, pszPrefix);
    auto* pFull = AddTo<CRoomElement>(doc, "ROOM_", 3.0f);
    pFull->m_bAccept = false;
    pSource->SetNextDevice(pFull);
    for (int i = 0; i < 3; ++i)
        doc.SimulationStep();
    pSource->SetNextDevice(nullptr); // the test's next element is not part of a file
    CQoremuDoc opened;
    std::string strError;
    CQoremuDoc* pRun = RunOnAsSavedOrNot(doc, opened, bReopen, strError);
    EXPECT_NE(pRun, nullptr) << strError;
    if (pRun == nullptr)
        return {};
    if (bReopen)
        PrepareRun(opened, 1.0, 1.0);
    auto* pOn = dynamic_cast<TSource*>(pRun->FindElement(pSource->GetName()));
    EXPECT_NE(pOn, nullptr);
    if (pOn == nullptr)
        return {};
    auto* pNext = AddTo<CRoomElement>(*pRun, "ROOM_", 3.0f);
    pOn->SetNextDevice(pNext);
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i)
    {
        const std::size_t nBefore = pNext->m_WorkList.size();
        pRun->SimulationStep();
        names.push_back(pNext->m_WorkList.size() != nBefore ? pNext->m_WorkList.back()->GetName()
                                                            : "-");
    }
    return names;
}
} // namespace

// A source saved while the load it made waits for room keeps that load: opened again it hands
// the same load over and names the loads after it as the unsaved model does, for the source of
// pallets of loose goods and the folding-container source alike.
TEST(CGLPalletOfBaraSource, ASourceSavedWhileItsLoadWaitsForRoomGoesOnAsTheUnsavedOne)
{
    const std::vector<std::string> pallets =
        HandedOverAfterAWaitingLoad<CGLPalletOfBaraSource>("PALLET_OF_BARA_SOURCE_", false);
    ASSERT_GE(std::count_if(pallets.begin(), pallets.end(),
                            [](const std::string& s) { return s != "-"; }),
              2);
    EXPECT_EQ(HandedOverAfterAWaitingLoad<CGLPalletOfBaraSource>("PALLET_OF_BARA_SOURCE_", true),
              pallets);
    const std::vector<std::string> containers =
        HandedOverAfterAWaitingLoad<CGLOriconSource>("ORICON_SOURCE_", false);
    ASSERT_GE(std::count_if(containers.begin(), containers.end(),
                            [](const std::string& s) { return s != "-"; }),
              2);
    EXPECT_EQ(HandedOverAfterAWaitingLoad<CGLOriconSource>("ORICON_SOURCE_", true), containers);
}

TEST(CGLPalletSource, AnOrderSchedulerGivesEachPalletItsLineAndTheSourceIdlesWhenDone)
{
    CQoremuDoc doc;
    PrepareRun(doc, 0.5, 0.5);
    auto* pSource = AddTo<CGLPalletSource>(doc, "PALLET_SOURCE_");
    auto* pNext = AddTo<CRoomElement>(doc, "ROOM_", 3.0f);
    pSource->SetNextDevice(pNext);
    auto* pScheduler = AddTo<CGLOrderScheduler>(doc, "XML_SCHEDULER_");
    AddNamedConnectionPair("ControlConnect1", pScheduler, pSource);
    AddOrderFile(doc, "o\\a", "A", {{pSource->GetName(), "01"}},
                 {NewOrder("B1", "", 0), NewOrder("B2", "", 0)});
    // Linked while the model runs, the scheduler drives the source from the next sub-step on.
    for (int i = 0; i < 10; ++i)
        doc.SimulationStep();
    EXPECT_TRUE(pNext->m_WorkList.empty()) << "no order line, no pallet";

    pScheduler->AddOrder("o\\a", pSource->GetName());
    std::vector<std::string> codes;
    for (int i = 0; i < 40; ++i)
    {
        const std::size_t nBefore = pNext->m_WorkList.size();
        doc.SimulationStep();
        if (pNext->m_WorkList.size() != nBefore)
            codes.push_back(pNext->m_WorkList.back()->GetBarCode());
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"B1", "B2"}));
    const CGLOrderScheduler::CEntryList* pOrders = pScheduler->GetEntries(pSource->GetName());
    ASSERT_NE(pOrders, nullptr);
    ASSERT_EQ(pOrders->size(), 1u);
    EXPECT_EQ(pOrders->front()->m_nNumber, CGLOrderScheduler::ORDER_DONE);

    // A file the order database lacks is in work: no line, no pallet.
    pScheduler->AddOrder("o\\missing", pSource->GetName());
    for (int i = 0; i < 10; ++i)
        doc.SimulationStep();
    EXPECT_EQ(pNext->m_WorkList.size(), 2u);
    ASSERT_EQ(pOrders->size(), 2u);
    EXPECT_EQ(pOrders->back()->m_nNumber, CGLOrderScheduler::ORDER_STARTED);

    // Once the scheduler is no longer linked the source follows its interval again, in the same
    // run: three seconds at an interval of 1 s bring three pallets with the source's own bar code
    // (the half second the count held when the order lines ran out still counts).
    RemoveNamedConnectionPair("ControlConnect1", pScheduler, pSource);
    for (int i = 0; i < 6; ++i)
        doc.SimulationStep();
    ASSERT_EQ(pNext->m_WorkList.size(), 5u);
    EXPECT_EQ(pNext->m_WorkList.back()->GetBarCode(), "barcode001");
}

// A folding-container source in batch mode does not wait for order lines, but a container
// handed on while a scheduler's lines are queued takes the first line's codes.
TEST(CGLOriconSource, InBatchModeQueuedOrderLinesStillDressTheContainers)
{
    CQoremuDoc doc;
    PrepareRun(doc, 1.0, 1.0);
    auto* pSource = AddTo<CGLOriconSource>(doc, "ORICON_SOURCE_");
    auto* pNext = AddTo<CRoomElement>(doc, "ROOM_", 3.0f);
    pSource->SetNextDevice(pNext);
    auto* pScheduler = AddTo<CGLOrderScheduler>(doc, "XML_SCHEDULER_");
    AddNamedConnectionPair("ControlConnect1", pScheduler, pSource);
    pSource->SetBatchOperation(1);
    pSource->SetBatchList({"B1", "R1", "S1", "B2", "R2", "S2"});
    pSource->OnSimulationStart();
    doc.SimulationStep();
    ASSERT_EQ(pNext->m_WorkList.size(), 1u) << "no order line: batch mode goes on";
    EXPECT_EQ(pNext->m_WorkList[0]->GetBarCode(), "B1");

    AddOrderFile(doc, "o\\a", "A", {{pSource->GetName(), "01"}}, {NewOrder("L1", "", 0)});
    ASSERT_EQ(pSource->GetBatchNo("o\\a"), 1);
    doc.SimulationStep();
    ASSERT_EQ(pNext->m_WorkList.size(), 2u);
    CGLElement* pContainer = pNext->m_WorkList[1];
    EXPECT_EQ(pContainer->GetBarCode(), "L1");
    EXPECT_EQ(pContainer->GetDestination(), "D-L1");
    EXPECT_EQ(pContainer->GetShiwakeCode(), "S-L1");
    EXPECT_EQ(pContainer->GetBranchCode(), "O-L1");
    EXPECT_EQ(pSource->GetBatchList().size(), 0u);
}

// Deleted outside the closing of its document, a source tells its holder; without a document it
// tells nobody.
TEST(CGLPalletOfBaraSource, ADeletedSourceTellsItsHolder)
{
    CQoremuDoc doc;
    CTestElement holder("HOLDER");
    for (bool bOricon : {false, true})
        for (bool bDocument : {false, true})
        {
            SCOPED_TRACE(bOricon);
            const int nBefore = holder.m_nDeletedCalls;
            CGLPalletOfBaraSource* pSource =
                bOricon ? new CGLOriconSource : new CGLPalletOfBaraSource;
            if (bDocument)
                pSource->SetDocument(&doc);
            pSource->m_pParentDevice = &holder;
            delete pSource;
            EXPECT_EQ(holder.m_nDeletedCalls, nBefore + (bDocument ? 1 : 0));
        }
}

TEST(CGLPalletOfBaraSource, RecordsOfEveryVersionReadAndThePlaceholderStandTakesThePalletSize)
{
    struct
    {
        std::int32_t nVersion;
        std::int32_t aFlags[2]; // the form flags of the older layouts
        float fHeight, fLength;
        int nForm, nForm2;
        float fSourceLength;
        float fInterval;
    } const aCases[] = {
        {2, {0, 0}, 1.0f, 1.0f, 0, 0, 1.0f, 1.0f},  {3, {1, 0}, 1.0f, 1.0f, 1, 1, 1.0f, 1.0f},
        {7, {0, 1}, 1.0f, 1.0f, 1, 0, 1.0f, 1.0f},  {9, {1, 0}, 1.0f, 1.0f, 0, 1, 1.0f, 2.0f},
        {14, {0, 0}, 0.1f, 2.4f, 0, 1, 1.5f, 2.0f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nVersion);
        CGLPalletOfBaraSource plain;
        plain.SetLength(1.5f);
        plain.SetForm(0);
        CFixtureWriter w;
        w.BeginObject("CGLPalletOfBaraSource", 1);
        plain.CGLElement::Serialize(w.m_ar);
        w.Int(c.nVersion);
        for (float f : {c.fHeight, c.fLength, 1.0f, 0.1f, 0.1f, 0.8f})
            w.Float(f);
        if (c.nVersion > 2 && c.nVersion < 10)
            w.Int(c.aFlags[0]);
        if (c.nVersion > 3 && c.nVersion < 10)
            w.Int(c.aFlags[1]);
        if (c.nVersion > 4)
            w.Text("BATCH");
        if (c.nVersion > 5)
            w.Text("GROUP");
        if (c.nVersion > 6)
            w.Text("AREA");
        if (c.nVersion > 8)
        {
            w.Float(0.5f);
            w.Float(2.0f);
        }
        if (c.nVersion > 9)
            w.Int(1);
        if (c.nVersion > 10)
        {
            w.Int(7);
            w.Float(0.25f);
        }
        if (c.nVersion > 11)
            w.Int(1);
        if (c.nVersion > 12)
            w.Int(0);
        if (c.nVersion > 13)
            w.Float(0.5f);
        CArchive in(w.Bytes());
        std::unique_ptr<CGLPalletOfBaraSource> p(static_cast<CGLPalletOfBaraSource*>(
            in.ReadObject(RUNTIME_CLASS(CGLPalletOfBaraSource))));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(p->GetForm(), c.nForm);
        EXPECT_EQ(p->GetForm2(), c.nForm2);
        EXPECT_FLOAT_EQ(p->GetSourceLength(), c.fSourceLength);
        EXPECT_FLOAT_EQ(p->GetInterval(), c.fInterval);
        EXPECT_EQ(p->GetBatchID(), c.nVersion > 4 ? "BATCH" : "");
        EXPECT_EQ(p->GetWorkArea(), c.nVersion > 6 ? "AREA" : "");
        EXPECT_EQ(p->GetRandomColor(), c.nVersion > 12 ? 0 : 1);
    }

    // The newest record comes back whole; a newer version is refused.
    CGLPalletOfBaraSource source;
    source.SetJobRequestGrp("G1");
    source.SetDrawChildOricon(1);
    source.SetSourceWidth(0.7f);
    std::unique_ptr<CGLPalletOfBaraSource> pCopy(RoundTrip<CGLPalletOfBaraSource>(&source));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetJobRequestGroup(), "G1");
    EXPECT_EQ(pCopy->GetDrawChildOricon(), 1);
    EXPECT_FLOAT_EQ(pCopy->GetSourceWidth(), 0.7f);
    CArchive out;
    out.WriteObject(&source);
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    CArchive element;
    source.CGLElement::Serialize(element);
    CFixtureWriter header;
    header.BeginObject("CGLPalletOfBaraSource", 1);
    bytes.at(header.Bytes().size() + element.GetBuffer().size()) = 16;
    CArchive in(bytes);
    EXPECT_THROW(in.ReadObject(RUNTIME_CLASS(CGLPalletOfBaraSource)), CArchiveException);
    for (const CObject* p : in.GetLoadedObjects())
        delete p;
}

namespace
{
class LooseGoodsSourceDefaults : public CTypeDefaultsFileTest
{
protected:
    // The lines of the file's section strName ("[strName]" and its keys).
    std::string SectionLines(const std::string& strName) const
    {
        std::string str;
        bool bIn = false;
        for (const std::string& line : FileLines())
        {
            if (!line.empty() && line.front() == '[')
                bIn = line == "[" + strName + "]";
            if (bIn)
                str += line + "\n";
        }
        return str;
    }
    // A fresh section strName; the section written back from a source whose sizes are set
    // apart; the shown list of a second source that reads them.
    template <class T> std::string SectionsAndShownList(const std::string& strName)
    {
        std::string str;
        {
            T source;
            str = SectionLines(strName);
            source.SetSourceLength(3.5f);
            source.SetSourceHeight(0.25f);
            source.SetSourceWidth(1.75f);
            source.SetLength(1.25f);
            source.SetHeight(0.125f);
            source.SetWidth(0.75f);
            source.ExchangeProfileDefaults(1);
            FlushProfileCache();
        }
        T again;
        return str + "--\n" + SectionLines(strName) + "--\n" + ShownPropertyLines(again);
    }
};
} // namespace

// The source's own size and the size of the loads it makes, each bound to its own field in the
// type defaults and the shown list.
TEST_F(LooseGoodsSourceDefaults, ThePalletSourceKeepsItsSizesApart)
{
    EXPECT_EQ(SectionsAndShownList<CGLPalletOfBaraSource>("PalletOfBaraSource"),
              R"([PalletOfBaraSource]
PartInterval=1.000000
SourceLength=1.000000
SourceHeight=1.000000
SourceWidth=1.000000
PalletLength=1.000000
PalletHeight=1.000000
PalletWidth=1.000000
Color_1_Red=51
Color_1_Green=51
Color_1_Blue=178
Color_2_Red=204
Color_2_Green=204
Color_2_Blue=204
Color_3_Red=127
Color_3_Green=127
Color_3_Blue=127
Form_1=1
Form_2=1
DrawChildOricon=FALSE
RandomColor=TRUE
--
[PalletOfBaraSource]
PartInterval=1.000000
SourceLength=3.500000
SourceHeight=0.250000
SourceWidth=1.750000
PalletLength=1.250000
PalletHeight=0.125000
PalletWidth=0.750000
Color_1_Red=51
Color_1_Green=51
Color_1_Blue=178
Color_2_Red=204
Color_2_Green=204
Color_2_Blue=204
Color_3_Red=127
Color_3_Green=127
Color_3_Blue=127
Form_1=1
Form_2=1
DrawChildOricon=FALSE
RandomColor=TRUE
--
Position group 0, 0, 0
Rotate group 0, 0, 0
Color1 group 0.2, 0.2, 0.698039
Color2 group 0.8, 0.8, 0.8
Color3 group 0.498039, 0.498039, 0.498039
BarCode text barcode001
Power bool TRUE
Lock bool FALSE
Visible bool TRUE
Form int 0
Layer int 00000001
Floor int 1
Translucent group FALSE, 1
Interval time 1
Form2 int 0
RandomColor bool TRUE
DrawChildOricon bool FALSE
PalletSource group 3.5, 0.25, 1.75
Dimention-Pallet group 1.25, 0.125, 0.75
)");
}

TEST_F(LooseGoodsSourceDefaults, TheOriconSourceKeepsItsSizesApart)
{
    EXPECT_EQ(SectionsAndShownList<CGLOriconSource>("OriconSource"), R"([OriconSource]
PartInterval=1.000000
BatchOperation=FALSE
SourceLength=0.600000
SourceHeight=0.400000
SourceWidth=0.500000
OriconLength=0.600000
OriconHeight=0.400000
OriconWidth=0.500000
Color_1_Red=51
Color_1_Green=51
Color_1_Blue=178
Color_2_Red=63
Color_2_Green=127
Color_2_Blue=127
Form_1=1
DrawChildOricon=FALSE
--
[OriconSource]
PartInterval=1.000000
BatchOperation=FALSE
SourceLength=3.500000
SourceHeight=0.250000
SourceWidth=1.750000
OriconLength=1.250000
OriconHeight=0.125000
OriconWidth=0.750000
Color_1_Red=51
Color_1_Green=51
Color_1_Blue=178
Color_2_Red=63
Color_2_Green=127
Color_2_Blue=127
Form_1=1
DrawChildOricon=FALSE
--
Position group 0, 0, 0
Rotate group 0, 0, 0
Color1 group 0.2, 0.2, 0.698039
Color2 group 0.247059, 0.498039, 0.498039
BarCode text barcode001
Power bool TRUE
Lock bool FALSE
Visible bool TRUE
Form int 0
Layer int 00000001
Floor int 1
Translucent group FALSE, 1
OriconSource group 3.5, 0.25, 1.75
Dimention-Oricon group 1.25, 0.125, 0.75
Interval time 1
BatchOperation bool FALSE
DrawChildOricon bool FALSE
)");
}

// A new source's world position is the middle of its stand (of a folding-container source, the
// middle of its height above its position), as the view and the workers read it.
TEST(CGLPalletOfBaraSource, ANewSourcesWorldPositionIsTheMiddleOfItsStand)
{
    CQoremuDoc doc;
    struct
    {
        const char* pszKind;
        CGLElement* pSource;
        float dx, dz, dy;
    } const aCases[] = {
        {"loose goods", AddTo<CGLPalletOfBaraSource>(doc, "PALLET_OF_BARA_SOUECE_"), 0.5f, 0.5f,
         0.5f},
        {"pallets", AddTo<CGLPalletSource>(doc, "PALLET_SOURCE_"), 0.5f, 0.5f, 0.5f},
        {"folding containers", AddTo<CGLOriconSource>(doc, "ORICON_SOURCE_"), 0.0f, 0.2f, 0.0f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszKind);
        c.pSource->SetPosition(2.0f, 1.0f, 3.0f);
        EXPECT_FLOAT_EQ(c.pSource->GetWorldPositionX(), 2.0f + c.dx);
        EXPECT_FLOAT_EQ(c.pSource->GetWorldPositionZ(), 1.0f + c.dz);
        EXPECT_FLOAT_EQ(c.pSource->GetWorldPositionY(), 3.0f + c.dy);
    }
}
