// The linear track system model run headless: with AutoMode on, the shuttles bring the stored
// pallets out to the shipping section of their level, one every shipping interval, from the
// fuller rack first; the racks' fill falls as they go. A reloaded copy runs alike.
#include "control/GLIOSection3.h"
#include "customer/TobrelPallet.h"
#include "customer/TobrelProducts.h"
#include "devices/storage/RackLocationArray.h"
#include "devices/vehicles/GLLinearTrack.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "document/QoremuDoc.h"
#include "elements/ElementLists.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ModelTrace.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A shipping section that passes every load it takes on at once: it counts the load as shipped
// and hands it to the document for removal.
class CTestShippingSection : public CGLIOSection3
{
    DECLARE_SERIAL(CTestShippingSection)
public:
    CTestShippingSection() = default;
    CTestShippingSection(float x, float z, float y, const std::string& strName, int nNumber,
                         CElementDocServices* pDocument)
    {
        SetPosition(x, z, y);
        m_strName = strName;
        m_nId = nNumber;
        m_pDocument = pDocument;
    }
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 3.0f; }
    float GetFreeRoomThrough(CGLElement*, CGLElement*) override { return 3.0f; }
    int AddBox(CGLElement* pLoad) override
    {
        s_Shipped.push_back(pLoad->m_strName);
        pLoad->SetParentLink(nullptr);
        if (m_pDocument != nullptr)
            m_pDocument->RemoveElementLater(pLoad);
        return 1;
    }
    // Shipping work handed back to the section as its sender.
    void ExecuteCommand(CMessage* pMessage) override { s_Returned.emplace_back(pMessage); }
    static std::vector<std::string> s_Shipped;
    static std::vector<std::unique_ptr<CMessage>> s_Returned;
};
IMPLEMENT_SERIAL(CTestShippingSection, CGLIOSection3, 1)
std::vector<std::string> CTestShippingSection::s_Shipped;
std::vector<std::unique_ptr<CMessage>> CTestShippingSection::s_Returned;

CGLLinearTrackSystem* FindSystem(CQoremuDoc& doc)
{
    for (CGLElement* p : doc.GetElements())
        if (auto* pSystem = dynamic_cast<CGLLinearTrackSystem*>(p))
            return pSystem;
    return nullptr;
}

// A model document that keeps the texts its elements trace.
class CShuttleTraceDoc : public CQoremuDoc
{
public:
    bool IsTraceListening() const override { return true; }
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        m_Traces.push_back(strText);
        CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
    }
    std::vector<std::string> m_Traces;
};

struct STrackRun
{
    std::vector<std::string> shipped;
    std::vector<std::pair<int, int>> counts; // rack 1 and rack 2 after each interval
    std::vector<float> fill;
};

STrackRun RunTrackModel(CQoremuDoc& doc, int nIntervals)
{
    STrackRun run;
    CTestShippingSection::s_Shipped.clear();
    CGLLinearTrackSystem* pSystem = FindSystem(doc);
    EXPECT_NE(pSystem, nullptr);
    if (pSystem == nullptr)
        return run;
    StartFixedStepRun(doc, 0.1, 0.1);
    // The run reset empties the racks: the pallets go in again as a stock would put them.
    for (int nLevel = 1; nLevel <= 6; ++nLevel)
        for (auto [nBank, nBay] : {std::pair{1, 5}, std::pair{2, 5}, std::pair{2, 6}})
            if (nBay == 5 || nLevel <= 3)
                PutRackPallet(pSystem, nBank, nBay, nLevel);
    run.fill.push_back(pSystem->GetFillPercent());
    for (int k = 0; k < nIntervals; ++k)
    {
        for (int i = 0; i < 200; ++i)
            doc.SimulationStep();
        run.counts.emplace_back(static_cast<int>(pSystem->GetRackList(1).size()),
                                static_cast<int>(pSystem->GetRackList(2).size()));
        run.fill.push_back(pSystem->GetFillPercent());
    }
    run.shipped = CTestShippingSection::s_Shipped;
    return run;
}
} // namespace

TEST(LinearTrackSystemModel, PalletsLeaveOnePerIntervalFromTheFullerRack)
{
    CRuntimeRegistry::Global().Add<CTestShippingSection>();
    CQoremuDoc doc;
    BuildLinearTrackSystemModel(doc, "CTestShippingSection");
    CGLLinearTrackSystem* pSystem = FindSystem(doc);
    ASSERT_NE(pSystem, nullptr);
    EXPECT_EQ(pSystem->GetRackList(1).size(), 6u);
    EXPECT_EQ(pSystem->GetRackList(2).size(), 9u);
    EXPECT_NE(pSystem->GetServingTrack(6), nullptr);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(doc);

    const STrackRun run = RunTrackModel(doc, 8);
    // One pallet per 20 s interval: bank 2 until the racks are even, then bank 1 on the tie.
    const std::vector<std::pair<int, int>> counts = {{6, 8}, {6, 7}, {6, 6}, {5, 6},
                                                     {5, 5}, {4, 5}, {4, 4}, {3, 4}};
    EXPECT_EQ(run.counts, counts);
    EXPECT_EQ(run.shipped.size(), 7u) << "the last pallet is still on its way";
    // A pallet leaves the rack array when its shuttle takes it, in the interval after its start.
    for (std::size_t i = 2; i < run.fill.size(); ++i)
        EXPECT_LT(run.fill[i], run.fill[i - 1]) << i;
    EXPECT_FLOAT_EQ(run.fill[1], run.fill[0]);

    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(copy, bytes, &strError)) << strError;
    const STrackRun again = RunTrackModel(copy, 8);
    EXPECT_EQ(again.counts, run.counts);
    EXPECT_EQ(again.shipped.size(), run.shipped.size());
}

TEST(LinearTrackSystemModel, WorkThatCannotBeDoneGoesBackToTheElementThatSentIt)
{
    CRuntimeRegistry::Global().Add<CTestShippingSection>();
    CQoremuDoc doc;
    BuildLinearTrackSystemModel(doc, "CTestShippingSection");
    CGLLinearTrackSystem* pSystem = FindSystem(doc);
    ASSERT_NE(pSystem, nullptr);
    std::string strSender;
    for (CGLElement* p : doc.GetElements())
        if (dynamic_cast<CTestShippingSection*>(p) != nullptr && strSender.empty())
            strSender = p->GetName();
    ASSERT_FALSE(strSender.empty());
    CTestShippingSection::s_Returned.clear();
    StartFixedStepRun(doc, 0.1, 0.1);

    // Work for a cell that holds no pallet, handed over as a shipping controller hands it,
    // comes back in the system's next step.
    auto* pWork = new CMessage;
    pWork->SetCommand("SHIP_PALLET");
    pWork->SetSenderName(strSender);
    pWork->SetIntParam("Bank", 1);
    pWork->SetIntParam("Bay", 9);
    pWork->SetIntParam("Level", 1);
    pSystem->ReceiveTransportInstruction(pWork);
    EXPECT_TRUE(CTestShippingSection::s_Returned.empty());
    doc.SimulationStep();
    ASSERT_EQ(CTestShippingSection::s_Returned.size(), 1u);
    EXPECT_EQ(CTestShippingSection::s_Returned[0]->GetCommand(), "SHIP_PALLET");
    EXPECT_EQ(CTestShippingSection::s_Returned[0]->GetIntParam("Bay"), 9);
    EXPECT_TRUE(pSystem->GetShipWorkList().empty());

    // A shipment a shuttle gives back carries its work, which goes on to the work's sender;
    // work whose sender is no element of the model ends there.
    for (const std::string& strName : {strSender, std::string("NOBODY")})
    {
        CMessage inner;
        inner.SetCommand("SHIP_BYCODE");
        inner.SetSenderName(strName);
        inner.SetStringParam("Code", "X1");
        auto* pBack = new CMessage;
        pBack->SetCommand("SHIPPING_FROM_RACK");
        pBack->SetSenderName("LINEAR_TRACK");
        pBack->SetSubMessageParam("ControlMessage", &inner);
        pSystem->ExecuteCommand(pBack);
    }
    ASSERT_EQ(CTestShippingSection::s_Returned.size(), 2u);
    EXPECT_EQ(CTestShippingSection::s_Returned[1]->GetStringParam("Code"), "X1");
    CTestShippingSection::s_Returned.clear();
}

TEST(LinearTrackSystemModel, AStockFileMakesItsPalletsIntoTheRacksAndTheyShip)
{
    CRuntimeRegistry::Global().Add<CTestShippingSection>();
    CQoremuDoc doc;
    BuildLinearTrackSystemModel(doc, "CTestShippingSection");
    CGLLinearTrackSystem* pSystem = FindSystem(doc);
    ASSERT_NE(pSystem, nullptr);
    CTobrelProduct product;
    product.m_strCode = "ITEM1";
    product.m_nPiecesPerBox = 10;
    product.m_nBoxesPerPallet = 2;
    AddTobrelProduct(product);
    CTestShippingSection::s_Shipped.clear();
    StartFixedStepRun(doc, 0.1, 0.1);

    // The file's stock replaces the racks' pallets. 20 pieces a pallet: one pallet each for the
    // first two lines; the third makes two pallets for one cell, and the one that finds no room
    // leaves the model after the step.
    const std::string strPath = ::testing::TempDir() + "lts_stock_run.txt";
    {
        std::FILE* f = std::fopen(strPath.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("ITEM1\t20\t1\t5\t1\nITEM1\t15\t2\t5\t2\nITEM1\t40\t2\t6\t1\nNONE\t5\t1\t5\t3",
                   f);
        std::fclose(f);
    }
    EXPECT_TRUE(pSystem->ReadStockFile(strPath));
    std::remove(strPath.c_str());
    ClearTobrelProducts();
    ASSERT_EQ(pSystem->GetRackList(1).size(), 1u);
    ASSERT_EQ(pSystem->GetRackList(2).size(), 2u);
    const auto* pFirst = dynamic_cast<CTobrelPallet*>(pSystem->GetRackList(1).front());
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetProductCode(), "ITEM1");
    EXPECT_EQ(pFirst->GetTotalQuantity(), 20);
    EXPECT_EQ(pSystem->GetRackList(2).front()->GetLevel(), 2);
    // The pallet that holds the fewest pieces that are enough.
    EXPECT_EQ(pSystem->GetStockCount("ITEM1", 12), 15);
    EXPECT_EQ(pSystem->GetStockCount("ITEM1", 16), 20);
    doc.SimulationStep();
    int nPallets = 0;
    for (CGLElement* p : doc.GetElements())
        if (dynamic_cast<CTobrelPallet*>(p) != nullptr)
            ++nPallets;
    EXPECT_EQ(nPallets, 3);

    // The shuttles ship the stocked pallets as they ship any other.
    for (int i = 0; i < 800; ++i)
        doc.SimulationStep();
    EXPECT_GE(CTestShippingSection::s_Shipped.size(), 2u);
    for (const std::string& strName : CTestShippingSection::s_Shipped)
        EXPECT_EQ(strName.rfind("PALLET2_", 0), 0u) << strName;
}

// The model saved while a shuttle is on its way, with its fork out taking a pallet from its
// cell, or carrying it to the shipping section, runs on when opened again as the unsaved one:
// every shuttle's state, carriage, platform and fork in every step, and the same pallets out.
TEST(LinearTrackSystemModel, SavedWhileAShuttleWorksItRunsOnAsTheUnsavedOne)
{
    CRuntimeRegistry::Global().Add<CTestShippingSection>();
    for (const int nSaveAt : {CGLLinearTrack::PLATFORM_TO_PICKUP, CGLLinearTrack::PLATFORM_TAKING,
                              CGLLinearTrack::PLATFORM_TO_DELIVERY})
    {
        SCOPED_TRACE(nSaveAt);
        CTestShippingSection::s_Shipped.clear();
        CQoremuDoc doc;
        BuildLinearTrackSystemModel(doc, "CTestShippingSection");
        CGLLinearTrackSystem* pSystem = FindSystem(doc);
        ASSERT_NE(pSystem, nullptr);
        StartFixedStepRun(doc, 0.1, 0.1);
        for (int nLevel = 1; nLevel <= 3; ++nLevel)
            PutRackPallet(pSystem, 2, 5, nLevel);
        // Saved when a shuttle's platform is in the state, partway through it.
        const CGLLinearTrack* pBusy = nullptr;
        for (int i = 0; i < 3000 && pBusy == nullptr; ++i)
        {
            doc.SimulationStep();
            for (int nLevel = 1; nLevel <= 6 && pBusy == nullptr; ++nLevel)
                if (const CGLLinearTrack* p = pSystem->GetServingTrack(nLevel);
                    p != nullptr && p->GetPlatform(0).nState == nSaveAt)
                    pBusy = p;
        }
        ASSERT_NE(pBusy, nullptr);
        doc.SimulationStep();
        ASSERT_EQ(pBusy->GetPlatform(0).nState, nSaveAt);
        const std::size_t nShippedBefore = CTestShippingSection::s_Shipped.size();
        CQoremuDoc copy;
        std::string strError;
        ASSERT_TRUE(ReadModelBytes(copy, MakeModelBytes(doc), &strError)) << strError;
        CGLLinearTrackSystem* pCopied = FindSystem(copy);
        ASSERT_NE(pCopied, nullptr);
        StartFixedStepRun(copy, 0.1, 0.1);
        std::vector<std::string> shipped, shippedCopy;
        for (int i = 0; i < 600; ++i)
        {
            CTestShippingSection::s_Shipped.clear();
            doc.SimulationStep();
            shipped.insert(shipped.end(), CTestShippingSection::s_Shipped.begin(),
                           CTestShippingSection::s_Shipped.end());
            CTestShippingSection::s_Shipped.clear();
            copy.SimulationStep();
            shippedCopy.insert(shippedCopy.end(), CTestShippingSection::s_Shipped.begin(),
                               CTestShippingSection::s_Shipped.end());
            for (int nLevel = 1; nLevel <= 6; ++nLevel)
            {
                const CGLLinearTrack* a = pSystem->GetServingTrack(nLevel);
                const CGLLinearTrack* b = pCopied->GetServingTrack(nLevel);
                ASSERT_EQ(a == nullptr, b == nullptr) << nLevel;
                if (a == nullptr)
                    continue;
                ASSERT_EQ(b->GetTrackState(), a->GetTrackState()) << i << " " << nLevel;
                ASSERT_FLOAT_EQ(b->GetCarriagePosition(), a->GetCarriagePosition()) << i;
                ASSERT_EQ(b->GetPlatform(0).nState, a->GetPlatform(0).nState) << i;
                ASSERT_FLOAT_EQ(b->GetPlatform(0).fForkPosition, a->GetPlatform(0).fForkPosition)
                    << i;
                ASSERT_EQ(b->GetCarriedLoad(0) == nullptr, a->GetCarriedLoad(0) == nullptr) << i;
            }
        }
        EXPECT_EQ(shippedCopy, shipped);
        EXPECT_FALSE(shipped.empty())
            << "the pallet on its way when saved ships " << nShippedBefore;
        doc.StopSimulation(1, 0);
        copy.StopSimulation(1, 0);
        doc.CloseDocument();
        copy.CloseDocument();
    }
}

// Shipping work that waits in the system's list when the model is saved (in order: the second
// pallet of a level waits for its shuttle, the work behind it waits for that one) starts in the
// reopened model in the same steps as in the unsaved one, and every pallet ships.
TEST(LinearTrackSystemModel, WorkWaitingInOrderWhenSavedStartsInTheReopenedModelAlike)
{
    CRuntimeRegistry::Global().Add<CTestShippingSection>();
    CQoremuDoc doc;
    BuildLinearTrackSystemModel(doc, "CTestShippingSection");
    CGLLinearTrackSystem* pSystem = FindSystem(doc);
    ASSERT_NE(pSystem, nullptr);
    pSystem->SetAutoMode(0);
    pSystem->SetShipInOrder(1);
    StartFixedStepRun(doc, 0.1, 0.1);
    const int cells[3][3] = {{2, 5, 1}, {2, 6, 1}, {1, 5, 2}};
    for (const auto& c : cells)
    {
        PutRackPallet(pSystem, c[0], c[1], c[2]);
        auto* pWork = new CMessage;
        pWork->SetCommand("SHIP_PALLET");
        pWork->SetSenderName("NOBODY");
        pWork->SetIntParam("Bank", c[0]);
        pWork->SetIntParam("Bay", c[1]);
        pWork->SetIntParam("Level", c[2]);
        pSystem->ReceiveTransportInstruction(pWork);
    }
    CTestShippingSection::s_Shipped.clear();
    for (int i = 0; i < 30; ++i)
        doc.SimulationStep();
    // The first work started; the second waits for the level's shuttle and holds the third.
    ASSERT_EQ(pSystem->GetShipWorkList().size(), 2u);
    EXPECT_EQ(pSystem->GetShipWorkList()[0]->GetIntParam("Bay"), 6);
    ASSERT_TRUE(CTestShippingSection::s_Shipped.empty());
    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(copy, MakeModelBytes(doc), &strError)) << strError;
    CGLLinearTrackSystem* pCopied = FindSystem(copy);
    ASSERT_NE(pCopied, nullptr);
    ASSERT_EQ(pCopied->GetShipWorkList().size(), 2u);
    StartFixedStepRun(copy, 0.1, 0.1);
    std::vector<std::string> shipped, shippedCopy;
    for (int i = 0; i < 3000; ++i)
    {
        CTestShippingSection::s_Shipped.clear();
        doc.SimulationStep();
        shipped.insert(shipped.end(), CTestShippingSection::s_Shipped.begin(),
                       CTestShippingSection::s_Shipped.end());
        CTestShippingSection::s_Shipped.clear();
        copy.SimulationStep();
        shippedCopy.insert(shippedCopy.end(), CTestShippingSection::s_Shipped.begin(),
                           CTestShippingSection::s_Shipped.end());
        ASSERT_EQ(pCopied->GetShipWorkList().size(), pSystem->GetShipWorkList().size()) << i;
        ASSERT_EQ(shippedCopy, shipped) << i;
    }
    EXPECT_EQ(shipped.size(), 3u);
    EXPECT_TRUE(pSystem->GetShipWorkList().empty());
    doc.StopSimulation(1, 0);
    copy.StopSimulation(1, 0);
    doc.CloseDocument();
    copy.CloseDocument();
}

// The keep-order queue of a shipping point is saved with the model: in the reopened model the
// pallet sent second still waits for the one sent first, as in the unsaved one.
TEST(LinearTrackSystemModel, TheShippingOrderOfAPointSurvivesSavingMidRun)
{
    CRuntimeRegistry::Global().Add<CTestShippingSection>();
    CQoremuDoc doc;
    BuildLinearTrackSystemModel(doc, "CTestShippingSection");
    CGLLinearTrackSystem* pSystem = FindSystem(doc);
    ASSERT_NE(pSystem, nullptr);
    pSystem->SetAutoMode(0);
    pSystem->SetShipInOrder(1);
    StartFixedStepRun(doc, 0.1, 0.1);
    for (int nLevel : {2, 1})
    {
        PutRackPallet(pSystem, 1, 5, nLevel);
        auto* pWork = new CMessage;
        pWork->SetCommand("SHIP_PALLET");
        pWork->SetSenderName("NOBODY");
        pWork->SetIntParam("Bank", 1);
        pWork->SetIntParam("Bay", 5);
        pWork->SetIntParam("Level", nLevel);
        pSystem->ReceiveTransportInstruction(pWork);
    }
    doc.SimulationStep();
    ASSERT_TRUE(pSystem->GetShipWorkList().empty()) << "both started";
    ASSERT_EQ(pSystem->GetShippingList(1).size(), 2u);
    const std::string strFirst = pSystem->GetShippingList(1).front()->GetName();
    const std::string strSecond = pSystem->GetShippingList(1).back()->GetName();
    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(copy, MakeModelBytes(doc), &strError)) << strError;
    CGLLinearTrackSystem* pCopied = FindSystem(copy);
    ASSERT_NE(pCopied, nullptr);
    for (CGLLinearTrackSystem* p : {pSystem, pCopied})
    {
        // Each pallet stands in its level's section as when its shuttle has put it there.
        CGLElement* pFirst = p->FindPalletByName(strFirst);
        CGLElement* pSecond = p->FindPalletByName(strSecond);
        ASSERT_NE(pFirst, nullptr);
        ASSERT_NE(pSecond, nullptr);
        pFirst->SetParentLink(p->GetPointSection(1, 2));
        pSecond->SetParentLink(p->GetPointSection(1, 1));
        EXPECT_EQ(p->TakeQueueTurn(pSecond), 0);
        EXPECT_EQ(p->TakeQueueTurn(pFirst), 1);
        EXPECT_EQ(p->TakeQueueTurn(pSecond), 1);
        pFirst->SetParentLink(p);
        pSecond->SetParentLink(p);
    }
    doc.StopSimulation(1, 0);
    doc.CloseDocument();
    copy.CloseDocument();
}

// A run reset leaves nothing of the last run in the system: the stored pallets and those on
// their way out leave the model, waiting work and the shipping order of the points are gone,
// and automatic shipping counts its interval afresh. A pallet stored in the new run then ships
// in keep-order mode as the first of its point.
TEST(LinearTrackSystemModel, AResetRunStartsWithEmptyRacksAndNoShipmentUnderWay)
{
    CRuntimeRegistry::Global().Add<CTestShippingSection>();
    CQoremuDoc doc;
    BuildLinearTrackSystemModel(doc, "CTestShippingSection");
    CGLLinearTrackSystem* pSystem = FindSystem(doc);
    ASSERT_NE(pSystem, nullptr);
    pSystem->SetAutoMode(0);
    pSystem->SetShipInOrder(1);
    StartFixedStepRun(doc, 0.1, 0.1);
    const auto shipWork = [pSystem](int nBank, int nLevel)
    {
        auto* pWork = new CMessage;
        pWork->SetCommand("SHIP_PALLET");
        pWork->SetSenderName("NOBODY");
        pWork->SetIntParam("Bank", nBank);
        pWork->SetIntParam("Bay", 5);
        pWork->SetIntParam("Level", nLevel);
        pSystem->ReceiveTransportInstruction(pWork);
    };
    for (int nLevel : {1, 2})
    {
        PutRackPallet(pSystem, 1, 5, nLevel);
        shipWork(1, nLevel);
    }
    PutRackPallet(pSystem, 2, 5, 1);
    doc.SimulationStep();
    ASSERT_EQ(pSystem->GetShippingList(1).size(), 2u) << "both shipments under way";
    shipWork(2, 1);
    ASSERT_EQ(pSystem->GetShipWorkList().size(), 1u);
    std::vector<std::string> names;
    for (int nBank : {1, 2})
        for (const CElementList* pList :
             {&pSystem->GetShippingList(nBank), &pSystem->GetRackList(nBank)})
            for (CGLElement* p : *pList)
                names.push_back(p->GetName());
    ASSERT_GE(names.size(), 3u);

    doc.StopSimulation(1, 0);
    doc.OnSimulationReset();
    for (int nBank : {1, 2})
    {
        EXPECT_TRUE(pSystem->GetRackList(nBank).empty()) << nBank;
        EXPECT_TRUE(pSystem->GetShippingList(nBank).empty()) << nBank;
    }
    EXPECT_TRUE(pSystem->GetShipWorkList().empty());
    CElementList held;
    pSystem->GetRackArray()->CollectLoads(held);
    EXPECT_TRUE(held.empty());
    for (const std::string& strName : names)
        EXPECT_EQ(doc.FindElement(strName), nullptr) << strName << " is still in the model";

    // The new run: a pallet of the same cell is not held back by the last run's shipping order.
    CTestShippingSection::s_Shipped.clear();
    StartFixedStepRun(doc, 0.1, 0.1);
    PutRackPallet(pSystem, 1, 5, 1);
    ASSERT_EQ(pSystem->GetRackList(1).size(), 1u);
    const std::string strNew = pSystem->GetRackList(1).front()->GetName();
    shipWork(1, 1);
    for (int i = 0; i < 3000 && CTestShippingSection::s_Shipped.empty(); ++i)
        doc.SimulationStep();
    EXPECT_EQ(CTestShippingSection::s_Shipped, std::vector<std::string>{strNew});

    // Automatic shipping counts from 0 again after a reset, not from where the last run stopped.
    pSystem->SetAutoMode(1);
    pSystem->SetShippingStartTime(0.0f);
    for (int i = 0; i < 20; ++i)
        doc.SimulationStep();
    EXPECT_GT(pSystem->GetShippingTimer(), 0.0f);
    doc.StopSimulation(1, 0);
    doc.OnSimulationReset();
    EXPECT_EQ(pSystem->GetShippingTimer(), 0.0f);
    doc.CloseDocument();
}

// A pallet deleted from the model while its shuttle fetches it, still in its cell or already on
// the platform, ends the shipment with the reason traced; the shuttle is free at once and brings
// the next pallet of its level out.
TEST(LinearTrackSystemModel, APalletDeletedWhileItsShuttleFetchesItEndsTheShipmentOnly)
{
    CRuntimeRegistry::Global().Add<CTestShippingSection>();
    struct SCase
    {
        int nDeleteAt;
        const char* pszTrace;
    };
    for (const SCase& c : {SCase{CGLLinearTrack::PLATFORM_TO_PICKUP, " Error! Ship1 Deleted."},
                           SCase{CGLLinearTrack::PLATFORM_TO_DELIVERY, " Error! Child1 Deleted."}})
    {
        SCOPED_TRACE(c.pszTrace);
        CTestShippingSection::s_Shipped.clear();
        CShuttleTraceDoc doc;
        BuildLinearTrackSystemModel(doc, "CTestShippingSection");
        CGLLinearTrackSystem* pSystem = FindSystem(doc);
        ASSERT_NE(pSystem, nullptr);
        StartFixedStepRun(doc, 0.1, 0.1);
        PutRackPallet(pSystem, 2, 5, 1);
        PutRackPallet(pSystem, 2, 6, 1);
        const CGLLinearTrack* pTrack = pSystem->GetServingTrack(1);
        ASSERT_NE(pTrack, nullptr);
        const CGLLinearTrack::SPlatform& p = pTrack->GetPlatform(0);
        for (int i = 0; i < 3000 && p.nState != c.nDeleteAt; ++i)
            doc.SimulationStep();
        ASSERT_EQ(p.nState, c.nDeleteAt);
        CGLElement* pGone = p.pRetrievalLoad;
        ASSERT_NE(pGone, nullptr);
        const std::string strGone = pGone->GetName();
        doc.SelectElement(pGone);
        DeleteSelection(&doc);
        doc.SimulationStep();
        EXPECT_FALSE(doc.IsInElementList(pGone));
        EXPECT_EQ(std::count(doc.m_Traces.begin(), doc.m_Traces.end(), c.pszTrace), 1);
        EXPECT_NE(std::find(doc.m_Traces.begin(), doc.m_Traces.end(), "Shipping Error. "),
                  doc.m_Traces.end())
            << "the shipment went back to the system";
        EXPECT_EQ(pTrack->GetCarriedLoad(0), nullptr);
        for (int i = 0; i < 600 && CTestShippingSection::s_Shipped.empty(); ++i)
            doc.SimulationStep();
        ASSERT_EQ(CTestShippingSection::s_Shipped.size(), 1u);
        EXPECT_NE(CTestShippingSection::s_Shipped[0], strGone);
        doc.StopSimulation(1, 0);
        doc.CloseDocument();
    }
}

namespace
{
// The system's layout commands, as its context menu offers them.
constexpr unsigned ID_SHUTTLE_ON_NEXT_LEVEL = 33017;
constexpr unsigned ID_RESERVERS_BEHIND_POINTS = 33755;

// A linear track system built by its commands (a shuttle on every level, then a reserver behind
// each point) that stores what a pallet source makes, one every 20 s over a conveyor into the
// storing reserver: the reserver gives each pallet its cell and lifts it to the storing point of
// that cell's level, where the shuttle takes it into the cell.
void BuildStoringTrackSystemModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 30.0, 20.0);
    auto* pSystem =
        b.CreateAs<CGLLinearTrackSystem>("CGLLinearTrackSystem", "SYSTEM_STREAMER_", -6.0f, 8.0f);
    doc.SelectElement(pSystem);
    for (int nLevel = 1; nLevel <= pSystem->GetLevelCount(); ++nLevel)
        if (!doc.OnCreationCommand(ID_SHUTTLE_ON_NEXT_LEVEL))
            throw CModelBuildError("no shuttle");
    if (!doc.OnCreationCommand(ID_RESERVERS_BEHIND_POINTS))
        throw CModelBuildError("no reservers");
    doc.ClearSelection();
    CGLElement* pStoringPoint = pSystem->GetPointSection(0, 1);
    if (pStoringPoint == nullptr || pStoringPoint->m_pPreviousDevice == nullptr)
        throw CModelBuildError("no reserver behind the storing point");
    CGLElement* pReserver = pStoringPoint->m_pPreviousDevice->GetParentDevice();
    CGLElement* pStoreIn = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (p->GetParentDevice() == pReserver)
        {
            b.Set(p, "Length", 1.4); // a section hands a load on only to one longer than it
            if (p->m_pNextDevice == nullptr)
                pStoreIn = p;
        }
    if (pStoreIn == nullptr)
        throw CModelBuildError("the reserver has no free port");
    CGLElement* pSource = b.Create("CGLPalletSource", "PALLET_SOURCE_", -26.0f, 0.0f);
    b.Set(pSource, "Interval", 20.0);
    CGLElement* pFeed = AddStraightConveyor(b, -26.0f, 3.0f, 3.0, -90.0, 1.2);
    b.Connect(pSource, pFeed);
    b.Connect(pFeed, pStoreIn);
    b.FinishModel();
}

// Every pallet of the model with its holder and the cell it was given.
std::vector<std::string> PalletPlaces(CQoremuDoc& doc)
{
    std::vector<std::string> places;
    for (CGLElement* p : doc.GetElements())
        if (p->IsPallet())
            places.push_back(p->GetName() + " @" +
                             (p->GetParentDevice() != nullptr ? p->GetParentDevice()->GetName()
                                                              : std::string("-")) +
                             " " + std::to_string(p->GetBank()) + "/" +
                             std::to_string(p->GetBay()) + "/" + std::to_string(p->GetLevel()));
    return places;
}

// The pallets the rack array holds that no rack list holds yet: given their cell by the
// reserver, on their way to it.
std::size_t PalletsOnTheirWay(CGLLinearTrackSystem& system)
{
    CElementList held;
    system.GetRackArray()->CollectLoads(held);
    std::size_t n = 0;
    const auto listed = [](const CElementList& list, const CGLElement* p)
    { return std::find(list.begin(), list.end(), p) != list.end(); };
    for (CGLElement* p : held)
        n += listed(system.GetRackList(1), p) || listed(system.GetRackList(2), p) ? 0 : 1;
    return n;
}
} // namespace

// Saved while the reserver has given a pallet its cell and lifts it to the storing point, the
// model opened again stores that pallet, and every one after it, in the same cell at the same
// time as the unsaved model: the shuttle of its level takes it as soon as it arrives.
TEST(LinearTrackSystemModel, APalletOnItsWayToItsCellWhenSavedIsStoredAsInTheUnsavedModel)
{
    CQoremuDoc built;
    BuildStoringTrackSystemModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    for (const int nLater : {0, 20})
    {
        SCOPED_TRACE(nLater);
        CQoremuDoc doc;
        std::string strError;
        ASSERT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
        CGLLinearTrackSystem* pSystem = FindSystem(doc);
        ASSERT_NE(pSystem, nullptr);
        StartFixedStepRun(doc, 0.5, 0.1);
        int i = 0;
        for (; i < 2000 && PalletsOnTheirWay(*pSystem) == 0; ++i)
            doc.SimulationStep();
        ASSERT_EQ(PalletsOnTheirWay(*pSystem), 1u);
        for (int k = 0; k < nLater; ++k)
            doc.SimulationStep();
        ASSERT_EQ(PalletsOnTheirWay(*pSystem), 1u);

        CQoremuDoc copy;
        ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc), &strError)) << strError;
        CGLLinearTrackSystem* pCopied = FindSystem(copy);
        ASSERT_NE(pCopied, nullptr);
        StartFixedStepRun(copy, 0.5, 0.1);
        for (int k = 0; k < 240; ++k) // 2 min: the pallet and the next ones stored
        {
            doc.SimulationStep();
            copy.SimulationStep();
            ASSERT_EQ(PalletPlaces(copy), PalletPlaces(doc)) << "step " << k;
        }
        const std::size_t nStored = pSystem->GetRackList(1).size() + pSystem->GetRackList(2).size();
        EXPECT_GE(nStored, 4u);
        EXPECT_EQ(pCopied->GetRackList(1).size() + pCopied->GetRackList(2).size(), nStored);
        doc.StopSimulation(1, 0);
        copy.StopSimulation(1, 0);
        doc.CloseDocument();
        copy.CloseDocument();
    }
}
