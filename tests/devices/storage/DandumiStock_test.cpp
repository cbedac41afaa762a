#include "../../support/LoadedObjects.h"
#include "data/JobRecords.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLDandumiStock.h"
#include "devices/storage/GLFlowRack.h"
#include "devices/storage/GLIntelligentCartRack.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "geometry/ObstacleMap.h"
#include "geometry/ObstacleRect.h"
#include "geometry/Vect3f.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/KeyState.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/NameLists.h"
#include "tests/support/TestElements.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// A job manager stand-in: keeps the location of every request it receives.
class CLaneJobManager : public CGLElement, public CJobRequestReceiver
{
public:
    const CRuntimeClass* GetRuntimeClass() const override { return &testclasses::kJobManager; }
    using CGLElement::RequestJob;
    void RequestJob(CJobInfo* pJob, bool) override
    {
        m_Locations.push_back(pJob->m_strLocation);
        m_Groups.push_back(pJob->m_strJobRequestGroup);
        m_Records.emplace_back(pJob->m_strRequesterName, pJob->m_nJobKind, pJob->m_nPriority,
                               pJob->m_nQuantity, pJob->m_strExtraText, pJob->m_strLoadName);
        delete pJob;
    }
    std::vector<std::string> m_Locations, m_Groups;
    // Requester name, kind, priority, quantity, extra text and load name of each request.
    using CRecord = std::tuple<std::string, int, int, int, std::string, std::string>;
    std::vector<CRecord> m_Records;
};

// A stacking stock with one virtual rack of 2 lanes, Depth 6, stack height 3.
class DandumiStockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pStock = AddTo<CGLDandumiStock>(m_doc, "DANDUMI_STOCK_");
        m_pStock->SetRackBayCount(2);
        m_pRack = AddRack();
        ASSERT_NE(m_pRack, nullptr);
        m_pRack->SetBayCount(2);
        m_pRack->ApplyParameterChanges();
    }
    CGLDandumiVirtualRack* AddRack()
    {
        return dynamic_cast<CGLDandumiVirtualRack*>(AddRackToStock(m_pStock));
    }
    CLaneJobManager* Connect(const std::string& strConnection)
    {
        auto* p = new CLaneJobManager;
        p->m_strName = "JM_" + strConnection;
        m_doc.AddElement(p, true);
        AddNamedConnectionPair(strConnection, m_pStock, p);
        return p;
    }
    // A pallet holding n boxes.
    CGLElement* Pallet(int nBoxes)
    {
        CGLElement* p = m_doc.CreatePallet();
        for (int i = 0; i < nBoxes; ++i)
        {
            std::string strName;
            const int nId = m_doc.NewElementName("BOX_", strName);
            auto* pBox = new CGLBox(0, 0, 0, strName, "b", nId, 0.2f, 0.2f, 0.2f, 1, 0, 0, nullptr);
            pBox->SetDocument(&m_doc);
            m_doc.AddElement(pBox, true);
            p->AddBox(pBox);
        }
        return p;
    }
    // A pallet of loose goods holding a carton of n pieces.
    CGLElement* LooseGoods(int nPieces)
    {
        auto* p = dynamic_cast<CGLPalletOfBara*>(
            CRuntimeRegistry::Global().Find("CGLPalletOfBara")->CreateObject());
        p->m_nId = m_doc.NewElementName("PALLETOFBARA_", p->m_strName);
        p->SetDocument(&m_doc);
        m_doc.AddElement(p, true);
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
        pCarton->SetProductCode("P");
        pCarton->SetQuantity(nPieces);
        p->AddBox(pCarton);
        return p;
    }
    std::size_t LaneSize(int nBay = 1)
    {
        const CElementList* p = m_pRack->GetCellList(nBay, 1);
        return p != nullptr ? p->size() : 0;
    }
    CQoremuDoc m_doc;
    CGLDandumiStock* m_pStock = nullptr;
    CGLDandumiVirtualRack* m_pRack = nullptr;
};
} // namespace

TEST_F(DandumiStockTest, RacksGetBanksInOrderAndOnlyVirtualRacksAreTaken)
{
    CGLDandumiVirtualRack* pSecond = AddRack();
    CGLDandumiVirtualRack* pThird = AddRack();
    ASSERT_NE(pThird, nullptr);
    EXPECT_EQ(std::vector<int>({m_pRack->GetBank(), pSecond->GetBank(), pThird->GetBank()}),
              std::vector<int>({1, 2, 3}));
    EXPECT_EQ(m_pRack->GetName().rfind("DANDUMI_VIRTUAL_RACK_", 0), 0u);
    // The first and third are turned and reversed, the second neither.
    EXPECT_EQ(std::vector<int>({m_pRack->GetReverseCellOrder(), pSecond->GetReverseCellOrder(),
                                pThird->GetReverseCellOrder()}),
              std::vector<int>({1, 0, 1}));
    EXPECT_FLOAT_EQ(m_pRack->m_fRotationZ, 180.0f);
    EXPECT_FLOAT_EQ(pSecond->m_fRotationZ, 0.0f);
    CGLRack plain;
    EXPECT_EQ(m_pStock->AddRack(&plain), 0);
    EXPECT_EQ(m_pStock->GetWorkList().size(), 3u);
}

TEST_F(DandumiStockTest, LaneCapacityFollowsFrontOfLocationAndLoweringTheHeightTrims)
{
    struct SCase
    {
        int bFront;
        std::size_t nTaken;
    };
    for (const SCase& c : {SCase{1, 16}, SCase{0, 18}})
    {
        SCOPED_TRACE(c.bFront);
        m_pStock->SetFrontOfLocation(c.bFront);
        m_pRack->ResetForRun();
        m_pRack->UpdateLaneCapacity();
        for (int i = 0; i < 20; ++i)
            m_pRack->AddBoxToCell(Pallet(0), 1, 1, nullptr);
        EXPECT_EQ(LaneSize(), c.nTaken);
        EXPECT_EQ(static_cast<std::size_t>(m_pRack->GetMaxLoadsPerCell()), c.nTaken);
    }
    // Stack height 3 -> 2 with FrontOfLocation: 11 stay, the last 5 leave.
    m_pStock->SetFrontOfLocation(1);
    m_pRack->ResetForRun();
    for (int i = 0; i < 16; ++i)
        m_pRack->AddBoxToCell(Pallet(0), 1, 1, nullptr);
    const CElementList before = *m_pRack->GetCellList(1, 1);
    const std::string strLast = before[15]->GetName();
    m_pRack->SetLaneStackHeight(2);
    m_pRack->ApplyParameterChanges();
    EXPECT_EQ(m_pRack->GetMaxLoadsPerCell(), 11);
    ASSERT_EQ(LaneSize(), 11u);
    EXPECT_EQ(m_pRack->GetCellList(1, 1)->back(), before[10]);
    m_doc.DrainRemovalQueue();
    EXPECT_EQ(m_doc.FindElement(strLast), nullptr);
}

// A stack height or depth typed in the property window below 1, or beyond what a saved model can
// hold, is refused: the lanes keep every pallet and the values stay as they were.
TEST_F(DandumiStockTest, ANonsenseStackHeightOrDepthKeepsTheLanesPallets)
{
    m_pStock->SetFrontOfLocation(1);
    m_pRack->ResetForRun();
    m_pRack->UpdateLaneCapacity();
    for (int i = 0; i < 16; ++i)
        m_pRack->AddBoxToCell(Pallet(0), 1, 1, nullptr);
    ASSERT_EQ(LaneSize(), 16u);
    struct SCase
    {
        const char* pszProperty;
        const char* pszValue;
    };
    for (const SCase& c :
         {SCase{"StackHeight", "0"}, SCase{"StackHeight", "-1"}, SCase{"StackHeight", "10001"},
          SCase{"Depth", "0"}, SCase{"Depth", "-2"}, SCase{"Depth", "10001"}})
    {
        SCOPED_TRACE(std::string(c.pszProperty) + " " + c.pszValue);
        CGLElementParamProperty* p = FindPropertyByName(m_pRack, c.pszProperty);
        ASSERT_NE(p, nullptr);
        p->FromString(m_pRack, c.pszValue, "");
        m_pRack->OnParametersChanged();
        EXPECT_EQ(LaneSize(), 16u);
        EXPECT_EQ(m_pRack->GetLaneStackHeight(), 3);
        EXPECT_EQ(m_pRack->GetDepth(), 6);
        EXPECT_EQ(m_pRack->GetMaxLoadsPerCell(), 16);
    }
    // A sound value still trims as before.
    FindPropertyByName(m_pRack, "Depth")->FromString(m_pRack, "5", "");
    m_pRack->OnParametersChanged();
    EXPECT_EQ(LaneSize(), 13u);
}

// The point a worker walks to for a lane lies at the lane's last pallet with FrontOfLocation, at
// the place the next pallet goes to without it: Width apart per place from the empty lane's point.
TEST_F(DandumiStockTest, AWorkerWalksToTheLastPalletOrToTheNextPlaceOfALane)
{
    struct SCase
    {
        int bFront;
        int nPallets;
        int nPlace;
    };
    const SCase cases[] = {{1, 1, 0}, {1, 2, 1}, {1, 4, 1}, {1, 7, 2}, {1, 16, 5},
                           {0, 1, 0}, {0, 2, 0}, {0, 3, 1}, {0, 7, 2}, {0, 18, 6}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "front " << c.bFront << ", " << c.nPallets);
        m_pStock->SetFrontOfLocation(c.bFront);
        m_pRack->ResetForRun();
        m_pRack->UpdateLaneCapacity();
        float x0 = 0, z0 = 0, x = 0, z = 0;
        m_pStock->GetCellInputPoint(0, 0, m_pRack->GetBank(), 1, &x0, &z0);
        for (int i = 0; i < c.nPallets; ++i)
            ASSERT_EQ(m_pRack->AddBoxToCell(Pallet(0), 1, 1, nullptr), 1);
        m_pStock->GetCellInputPoint(0, 0, m_pRack->GetBank(), 1, &x, &z);
        EXPECT_NEAR(std::hypot(x - x0, z - z0), c.nPlace * m_pRack->GetCellWidth(), 0.001);
    }
}

// The lanes of a row lie side by side, Length apart and centred on the row's origin, the first
// at the low end, or at the high end with ReverseCellOrder; a worker goes to the lane's place.
TEST_F(DandumiStockTest, LanesLieLengthApartFromTheLowEndOrFromTheHighEndReversed)
{
    m_pStock->SetRackBayCount(3);
    m_pRack->SetBayCount(3);
    m_pRack->ApplyParameterChanges();
    const double L = m_pRack->GetCellLength();
    for (const int bReverse : {0, 1})
    {
        m_pRack->SetReverseCellOrder(bReverse);
        for (int nBay = 1; nBay <= 3; ++nBay)
        {
            SCOPED_TRACE(testing::Message() << "reverse " << bReverse << ", lane " << nBay);
            float X = 0, Z = 0;
            m_pStock->GetCellInputPoint(0, 0, m_pRack->GetBank(), nBay, &X, &Z);
            double x = 0, h = 0, z = 0;
            m_pRack->WorldToRack(X, 0.0, Z, &x, &h, &z);
            EXPECT_NEAR(z, (bReverse ? 2 - nBay : nBay - 2) * L, 0.001);
        }
    }
}

// A lane holding pallets stands in the walkers' way over the places it uses: the stacks, and with
// FrontOfLocation the last pallet's own place; an empty lane is no obstacle.
TEST_F(DandumiStockTest, ALanesObstacleCoversThePlacesItsPalletsUse)
{
    struct SCase
    {
        int bFront;
        int nPallets;
        int nPlaces;
    };
    const SCase cases[] = {{1, 1, 1},  {1, 2, 2}, {1, 3, 2}, {1, 4, 2}, {1, 5, 3},
                           {1, 16, 6}, {0, 1, 1}, {0, 3, 1}, {0, 4, 2}, {0, 18, 6}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "front " << c.bFront << ", " << c.nPallets);
        m_pStock->SetFrontOfLocation(c.bFront);
        m_pRack->ResetForRun();
        m_pRack->UpdateLaneCapacity();
        for (int i = 0; i < c.nPallets; ++i)
            ASSERT_EQ(m_pRack->AddBoxToCell(Pallet(0), 1, 1, nullptr), 1);
        m_pStock->AddObstacles();
        CObstacleMap* pMap = m_doc.GetObstacleMap(m_pStock->GetFloorField());
        ASSERT_NE(pMap, nullptr);
        ASSERT_FALSE(pMap->GetGroups().empty());
        const std::vector<CObstacleRect*>& members = pMap->GetGroups().back()->GetGroupMembers();
        ASSERT_EQ(members.size(), 1u); // the second lane is empty
        const CPoint2D a = members[0]->GetPoint(0), b = members[0]->GetPoint(1),
                       d = members[0]->GetPoint(2);
        EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y), c.nPlaces * m_pRack->GetCellWidth(), 0.001);
        EXPECT_NEAR(std::hypot(d.x - b.x, d.y - b.y), m_pRack->GetCellLength(), 0.001);
    }
}

TEST_F(DandumiStockTest, ReplenishmentNeedsTwoPalletsAndAnEmptyLastOneAtMinimumZero)
{
    CLaneJobManager* pManager = Connect("JobRequestConnect4");
    m_pRack->AddBoxToCell(Pallet(2), 1, 1, nullptr);
    // One pallet: never restacked.
    EXPECT_EQ(m_pRack->StartRestackTimer(1, 1.0f), 0);
    EXPECT_FALSE(m_pStock->RequestReplenishSupply(1, 1, 1, 1, "W"));
    CGLElement* pLast = Pallet(1);
    m_pRack->AddBoxToCell(pLast, 1, 1, nullptr);
    // DefaultZaikoMin 0: needed only when the last pallet holds nothing.
    EXPECT_EQ(m_pRack->NeedsReplenishment(1), 0);
    CGLElement* pBox = pLast->m_WorkList.front();
    pLast->m_WorkList.clear();
    EXPECT_EQ(m_pRack->NeedsReplenishment(1), 1);
    pLast->m_WorkList.push_back(pBox);

    // A worker's request with a report: one job, one message that waits for the cell.
    EXPECT_TRUE(m_pStock->RequestReplenishSupply(1, 1, 1, 1, "W"));
    EXPECT_EQ(pManager->m_Locations, std::vector<std::string>{"01-01-01"});
    ASSERT_EQ(m_pStock->GetMessageList().size(), 1u);
    EXPECT_EQ(m_pStock->GetMessageList().front()->GetStringParam("REPORT_STATE"),
              "REPLENISH_SUPPLY");
    // With the automatic requests on, the worker's request is refused.
    m_pStock->SetAutoTsumikaeHojyuuRequest(1);
    EXPECT_FALSE(m_pStock->RequestReplenishSupply(1, 1, 1, 0, "W"));
    m_pStock->SetAutoTsumikaeHojyuuRequest(0);
    EXPECT_FALSE(m_pStock->AnswerReplenishReport(1, 2, 1));
    ASSERT_EQ(m_pStock->GetMessageList().size(), 1u);

    // A pallet of loose goods last: restacking puts its cartons onto the one before and the
    // report is answered.
    m_pRack->ResetForRun();
    m_pRack->AddBoxToCell(LooseGoods(4), 1, 1, nullptr);
    CGLElement* pLoose = LooseGoods(3);
    m_pRack->AddBoxToCell(pLoose, 1, 1, nullptr);
    m_pStock->RequestReplenishSupply(1, 1, 1, 1, "W");
    EXPECT_EQ(m_pStock->GetMessageList().size(), 2u);
    CGLElement* pEmptied = nullptr;
    ASSERT_TRUE(m_pStock->ReplenishNow(1, 1, &pEmptied));
    EXPECT_EQ(pEmptied, pLoose);
    EXPECT_EQ(LaneSize(), 1u);
    EXPECT_EQ(m_pRack->CountUnitsInBay(1), 7);
    EXPECT_EQ(m_pStock->GetMessageList().size(), 1u);
    EXPECT_EQ(m_pRack->IsCellMarked(1, 1), 0);
}

TEST_F(DandumiStockTest, AutomaticTimedReplenishmentNeedsNoWorker)
{
    m_pStock->SetAutoTsumikaeHojyuuRequest(1);
    m_pStock->SetEmptyPalletDeleteAfterReplenishment(1);
    m_pStock->SetEmptyPalletDeleteAfterReplenishmentTime(2.0f);
    m_pRack->AddBoxToCell(LooseGoods(5), 1, 1, nullptr);
    CGLElement* pLow = LooseGoods(0);
    const std::string strLow = pLow->GetName();
    m_pRack->AddBoxToCell(pLow, 1, 1, nullptr);
    float t = 0.0f;
    for (; t < 5.0f && LaneSize() == 2; t += 0.1f)
        m_pStock->TransferStep(0.1f, 0, nullptr);
    EXPECT_NEAR(t, 2.1f, 0.15f);
    EXPECT_EQ(LaneSize(), 1u);
    EXPECT_EQ(m_pRack->CountUnitsInBay(1), 5);
    m_doc.DrainRemovalQueue();
    EXPECT_EQ(m_doc.FindElement(strLow), nullptr);
}

TEST_F(DandumiStockTest, EmptyLanesAreRequestedOnceAndTakingTheLastSendsNoNewRequest)
{
    CLaneJobManager* pManager = Connect("JobRequestConnect1");
    m_pStock->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pManager->m_Locations, (std::vector<std::string>{"01-01-01", "01-02-01"}));
    m_pStock->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pManager->m_Locations.size(), 2u);
    ASSERT_EQ(m_pRack->AddBoxToCell(Pallet(1), 1, 1, nullptr), 1);
    ASSERT_NE(m_pRack->TakeLoadFromCell(1, 1), nullptr);
    m_pStock->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pManager->m_Locations.size(), 2u); // the mark stays
    EXPECT_TRUE(m_pStock->IsCellMarkedAt("01-01-01"));
    m_pStock->ClearCellRequestMark(1, 1, 1);
    m_pStock->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pManager->m_Locations.size(), 3u);
}

// With the timed replenishment on, the timers' pass over the lanes leaves the storage request's
// mark on an empty lane, so each empty lane is still requested once; a lane that runs low while
// holding a pallet stored before its last one is still restacked by its timer.
TEST_F(DandumiStockTest, TimedReplenishmentLeavesTheStorageRequestOfAnEmptyLane)
{
    CLaneJobManager* pManager = Connect("JobRequestConnect1");
    m_pStock->SetAutoTsumikaeHojyuuRequest(1);
    m_pStock->SetEmptyPalletDeleteAfterReplenishment(1);
    m_pStock->SetEmptyPalletDeleteAfterReplenishmentTime(0.2f);
    for (int i = 0; i < 3; ++i)
        m_pStock->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pManager->m_Locations, (std::vector<std::string>{"01-01-01", "01-02-01"}));
    EXPECT_TRUE(m_pStock->IsCellMarkedAt("01-01-01"));

    // The worker's ClearCellRequestMark frees lane 2 for a restack by timer.
    m_pStock->ClearCellRequestMark(1, 2, 1);
    m_pRack->AddBoxToCell(LooseGoods(5), 2, 1, nullptr);
    m_pRack->AddBoxToCell(LooseGoods(0), 2, 1, nullptr);
    for (int i = 0; i < 20 && LaneSize(2) == 2; ++i)
        m_pStock->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(LaneSize(2), 1u);
    EXPECT_EQ(m_pRack->CountUnitsInBay(2), 5);
    EXPECT_EQ(pManager->m_Locations.size(), 2u);
}

// A pallet stored by arrangement (as the initial inventory stores into a stock) is announced on
// JobRequestConnect2 without the stock's job-request group; a plain stock sends its group.
TEST_F(DandumiStockTest, ArrangedStoresAreAnnouncedWithoutTheGroup)
{
    CLaneJobManager* pManager = Connect("JobRequestConnect2");
    m_pStock->SetJobRequestGrp("G");
    CGLStock* pStock = m_pStock;
    ASSERT_TRUE(pStock->RequestJobViaConnect2(Pallet(1), 1, 2, 1));
    EXPECT_EQ(pManager->m_Locations, std::vector<std::string>{"01-02-01"});
    EXPECT_EQ(pManager->m_Groups, std::vector<std::string>{""});
    EXPECT_EQ(LaneSize(2), 1u);

    auto* pPlain = AddTo<CGLStock>(m_doc, "STOCK_");
    ASSERT_NE(AddRackToStock(pPlain), nullptr);
    pPlain->SetJobRequestGrp("G");
    auto* pOther = new CLaneJobManager;
    pOther->m_strName = "JM_PLAIN";
    m_doc.AddElement(pOther, true);
    AddNamedConnectionPair("JobRequestConnect2", pPlain, pOther);
    ASSERT_TRUE(pPlain->RequestJobViaConnect2(Pallet(1), 1, 1, 1));
    EXPECT_EQ(pOther->m_Groups, std::vector<std::string>{"G"});
    // Apart from the group the two requests are the same record: kind 1, no quantity, no texts.
    ASSERT_EQ(pManager->m_Records.size(), 1u);
    ASSERT_EQ(pOther->m_Records.size(), 1u);
    CLaneJobManager::CRecord expected = pOther->m_Records.front();
    std::get<0>(expected) = m_pStock->m_strName;
    EXPECT_EQ(pManager->m_Records.front(), expected);
    EXPECT_EQ(std::get<1>(expected), 1);
    EXPECT_EQ(std::get<3>(expected), 0);

    // The empty-lane requests of the step are built the same way.
    CLaneJobManager* pStorage = Connect("JobRequestConnect1");
    m_pStock->TransferStep(0.1f, 0, nullptr);
    ASSERT_FALSE(pStorage->m_Records.empty());
    EXPECT_EQ(pStorage->m_Records.front(), expected);
}

TEST_F(DandumiStockTest, RecordsRoundTripAndOldVersionsTakeTheirRules)
{
    m_pStock->SetDefaultZaikoMin(2);
    m_pStock->SetEmptyPalletDeleteAfterReplenishmentTime(2.5f);
    m_pRack->SetDepth(4);
    m_pRack->SetLaneStackHeight(2);
    m_pRack->ApplyParameterChanges();
    std::unique_ptr<CGLDandumiVirtualRack> pRack(
        RoundTrip<CGLDandumiVirtualRack>(m_pRack, nullptr, true));
    ASSERT_NE(pRack, nullptr);
    EXPECT_EQ(pRack->GetDepth(), 4);
    EXPECT_EQ(pRack->GetLaneStackHeight(), 2);
    EXPECT_EQ(pRack->GetBayStackHeight(1), 2);
    pRack->SetDocument(nullptr);
    std::unique_ptr<CGLDandumiStock> pStock(RoundTrip<CGLDandumiStock>(m_pStock, nullptr, true));
    EXPECT_EQ(pStock->GetDefaultZaikoMin(), 2);
    EXPECT_FLOAT_EQ(pStock->GetEmptyPalletDeleteAfterReplenishmentTime(), 2.5f);

    // A version 1 rack record: no Depth, no stack height words; Depth 6 and height 3 stay.
    CArchive out;
    out.WriteObject(m_pRack);
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    std::vector<std::uint8_t> old(bytes.begin(), bytes.end() - 8);
    std::size_t nAt = old.size() - 4 - 2 * 8; // the version word before two bays' pairs
    const std::int32_t nOne = 1;
    std::memcpy(&old[nAt], &nOne, 4);
    CArchive in(old);
    std::unique_ptr<CGLDandumiVirtualRack> pOld(
        static_cast<CGLDandumiVirtualRack*>(in.ReadObject(RUNTIME_CLASS(CGLDandumiVirtualRack))));
    LeaveLoadedToTest(in, {pOld.get()});
    ASSERT_NE(pOld, nullptr);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(pOld->GetDepth(), 6);
    EXPECT_EQ(pOld->GetLaneStackHeight(), 3);
    pOld->SetDocument(nullptr);
}

// Records of versions 3 and 4: the stack height comes before DefaultZaikoMin and reaches every
// rack; version 3 also carries two blocks of old pairs, each counted by a 32-bit word, that are
// passed over.
TEST_F(DandumiStockTest, OldStockRecordsGiveTheStackHeightAndPassOverTheOldBlocks)
{
    CArchive out;
    out.WriteObject(m_pStock);
    const std::vector<std::uint8_t> bytes = out.GetBuffer();
    // The stock's own part closes the record: version, DefaultZaikoMin, FrontOfLocation,
    // AutoTsumikaeHojyuuRequest, EmptyPalletDeleteAfterReplenishment and its time.
    const std::vector<std::uint8_t> head(bytes.begin(), bytes.end() - 6 * 4);
    const auto record = [&head](int nVersion)
    {
        std::vector<std::uint8_t> v = head;
        const auto word = [&v](std::int32_t n)
        {
            std::uint8_t b[4];
            std::memcpy(b, &n, 4);
            v.insert(v.end(), b, b + 4);
        };
        const float fTime = 4.5f;
        std::int32_t nTime = 0;
        std::memcpy(&nTime, &fTime, 4);
        word(nVersion);
        word(2); // the stack height of every rack
        word(3); // DefaultZaikoMin
        if (nVersion <= 3)
        {
            word(2); // two old pairs
            for (std::int32_t n : {7, 8, 9, 10})
                word(n);
            word(0); // no pair in the second block
        }
        for (std::int32_t n : {0, 1, 1, nTime})
            word(n);
        return v;
    };
    for (int nVersion : {3, 4})
    {
        SCOPED_TRACE(nVersion);
        CArchive in(record(nVersion));
        std::unique_ptr<CGLDandumiStock> pOld(
            static_cast<CGLDandumiStock*>(in.ReadObject(RUNTIME_CLASS(CGLDandumiStock))));
        ASSERT_NE(pOld, nullptr);
        LeaveLoadedToTest(in, {pOld.get()});
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(pOld->GetDefaultZaikoMin(), 3);
        EXPECT_EQ(pOld->GetFrontOfLocation(), 0);
        EXPECT_EQ(pOld->GetAutoTsumikaeHojyuuRequest(), 1);
        EXPECT_EQ(pOld->GetEmptyPalletDeleteAfterReplenishment(), 1);
        EXPECT_FLOAT_EQ(pOld->GetEmptyPalletDeleteAfterReplenishmentTime(), 4.5f);
        ASSERT_EQ(pOld->GetWorkList().size(), 1u);
        auto* pRack = dynamic_cast<CGLDandumiVirtualRack*>(pOld->GetWorkList().front());
        ASSERT_NE(pRack, nullptr);
        EXPECT_EQ(pRack->GetLaneStackHeight(), 2);
        EXPECT_EQ(pRack->GetBayStackHeight(1), 2);
        EXPECT_EQ(pRack->GetBayStackHeight(2), 2);
        pRack->SetDocument(nullptr);
        pOld->SetDocument(nullptr);
    }
}

// The property sheet: no speed, bar code, second and third colours or form; the stock's width and
// length under "Dimention" (which heads every sheet), the rack sizes in its "Dimention-Rack"
// group, and last the delete time and the front switch. The class list adds the stock's five
// settings and drops the two colours and the form. Each entry edits its own setting.
TEST_F(DandumiStockTest, ThePropertySheetShowsTheStockAndRackSizesAndTheReplenishmentSettings)
{
    CPropertyList sheet;
    m_pStock->GetStandardProperties(sheet);
    std::vector<std::string> top;
    for (int i = 0; i < sheet.GetCount(); ++i)
        top.push_back(sheet.GetAt(i)->GetName());
    for (const char* psz : {"Speed", "BarCode", "Color2", "Color3", "Form"})
        EXPECT_EQ(std::count(top.begin(), top.end(), psz), 0) << psz;
    EXPECT_EQ(std::count(top.begin(), top.end(), "Dimention"), 1);
    ASSERT_GE(top.size(), 3u);
    EXPECT_EQ(top.front(), "Dimention");
    EXPECT_EQ(std::vector<std::string>(top.end() - 2, top.end()),
              (std::vector<std::string>{"DeleteTime", "FrontOfLocation"}));
    const auto lines = [](CPropertyList& list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetCount(); ++i)
            out.push_back(list.GetAt(i)->GetName() + " " + PropertyKindName(list.GetAt(i)));
        return JoinLines(out);
    };
    EXPECT_EQ(PropertyKindName(sheet.GetAt(sheet.GetCount() - 2)), std::string("time"));
    EXPECT_EQ(PropertyKindName(sheet.GetAt(sheet.GetCount() - 1)), std::string("bool"));
    auto* pDim = dynamic_cast<CGLElementParamPropertyGroup*>(sheet.GetAt(0));
    ASSERT_NE(pDim, nullptr);
    EXPECT_EQ(lines(pDim->GetChildren()),
              JoinLines({"Width length", "Length length", "Dimention-Rack group"}));
    auto* pRack = dynamic_cast<CGLElementParamPropertyGroup*>(pDim->GetChildren().GetAt(2));
    ASSERT_NE(pRack, nullptr);
    EXPECT_EQ(lines(pRack->GetChildren()),
              JoinLines({"Count float", "Length length", "Height length", "Width length",
                         "Separation length", "BarDiameter length"}));

    // Each entry a value of its own: one bound to another setting shows.
    EXPECT_TRUE(pDim->GetChildren().GetAt(0)->SetNumber(m_pStock, 7.0));
    EXPECT_TRUE(pDim->GetChildren().GetAt(1)->SetNumber(m_pStock, 8.0));
    for (int i = 0; i < pRack->GetChildren().GetCount(); ++i)
        EXPECT_TRUE(pRack->GetChildren().GetAt(i)->SetNumber(m_pStock, 2.0 + 0.1 * i));
    EXPECT_TRUE(sheet.GetAt(sheet.GetCount() - 2)->SetNumber(m_pStock, 3.5));
    EXPECT_FLOAT_EQ(m_pStock->GetStockWidth(), 7.0f);
    EXPECT_FLOAT_EQ(m_pStock->GetStockLength(), 8.0f);
    EXPECT_FLOAT_EQ(m_pStock->GetRackCount(), 2.0f);
    EXPECT_FLOAT_EQ(m_pStock->GetRackLength(), 2.1f);
    EXPECT_FLOAT_EQ(m_pStock->GetRackHeight(), 2.2f);
    EXPECT_FLOAT_EQ(m_pStock->GetRackWidth(), 2.3f);
    EXPECT_FLOAT_EQ(m_pStock->GetRackSeparation(), 2.4f);
    EXPECT_FLOAT_EQ(m_pStock->GetRackBarDiameter(), 2.5f);
    EXPECT_FLOAT_EQ(m_pStock->GetEmptyPalletDeleteAfterReplenishmentTime(), 3.5f);

    const std::vector<std::string> names = PropertyNames(*m_pStock);
    for (const char* psz :
         {"Color2R", "Color2G", "Color2B", "Color3R", "Color3G", "Color3B", "Form"})
        EXPECT_EQ(std::count(names.begin(), names.end(), psz), 0) << psz;
    const std::vector<std::string> own{
        "FrontOfLocation", "DefaultZaikoMin", "AutoTsumikaeHojyuuRequest",
        "EmptyPalletDeleteAfterReplenishment", "EmptyPalletDeleteAfterReplenishmentTime"};
    ASSERT_GE(names.size(), own.size());
    EXPECT_EQ(JoinLines(std::vector<std::string>(names.end() - 5, names.end())), JoinLines(own));
}

TEST(DandumiStockDefaults, PalletDeleteTimeIsWrittenWhole)
{
    CTempFolder folder;
    const std::string strProfile = folder.Write("qoremu.ini", "[Other]\nA=1\n");
    SetProfileFileName(strProfile);
    {
        CGLDandumiStock stock;
        stock.SetEmptyPalletDeleteAfterReplenishmentTime(2.5f);
        stock.ExchangeProfileDefaults(1);
    }
    std::ifstream file(strProfile);
    const std::string strText((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    EXPECT_NE(strText.find("[DandumiStock]"), std::string::npos);
    EXPECT_NE(strText.find("PalletDeleteTime=2\n"), std::string::npos);
    EXPECT_NE(strText.find("FrontofLocation=TRUE"), std::string::npos);
    SetProfileFileName("");
}

TEST_F(DandumiStockTest, PickingTakesFromTheLastPallet)
{
    struct SCase
    {
        bool bLoose; // pallets of loose goods (a carton each) or pallets of boxes
        const char* pszProduct;
        int nWanted;
        bool bGiven;    // a load is given out
        int nTaken;     // pieces counted as taken (a pallet's load given whole counts none)
        int nFirstLeft; // units left on the first and the last pallet
        int nLastLeft;
    };
    for (const SCase& c : {SCase{false, "", 5, true, 0, 2, 2}, SCase{true, "P", 4, true, 4, 5, 2},
                           SCase{true, "", 2, true, 2, 5, 4}, SCase{true, "Q", 2, false, 0, 5, 6}})
    {
        SCOPED_TRACE(std::string(c.bLoose ? "loose " : "boxes ") + c.pszProduct);
        while (m_pRack->TakeLoadFromCell(1, 1) != nullptr)
        {
        }
        ASSERT_EQ(m_pRack->AddBoxToCell(c.bLoose ? LooseGoods(5) : Pallet(2), 1, 1, nullptr), 1);
        ASSERT_EQ(m_pRack->AddBoxToCell(c.bLoose ? LooseGoods(6) : Pallet(3), 1, 1, nullptr), 1);
        int nTaken = -1;
        CGLElement* pOut = m_pRack->PickProductFromCell(1, 1, c.pszProduct, "", c.nWanted, &nTaken);
        EXPECT_EQ(nTaken, c.nTaken);
        EXPECT_EQ(pOut != nullptr, c.bGiven);
        if (pOut != nullptr && !c.bLoose)
        {
            EXPECT_EQ(pOut->GetParentDevice(), nullptr); // off its pallet
        }
        EXPECT_EQ(LaneSize(), 2u);
        EXPECT_EQ(m_pRack->CountUnitsInBay(1), c.nLastLeft);
        CGLElement* pLast = m_pRack->TakeLoadFromCell(1, 1);
        EXPECT_EQ(m_pRack->CountUnitsInBay(1), c.nFirstLeft);
        m_pRack->AddBoxToCell(pLast, 1, 1, nullptr);
    }
    int nTaken = -1;
    EXPECT_EQ(m_pRack->PickProductFromCell(2, 1, "", "", 1, &nTaken), nullptr); // an empty lane
    EXPECT_EQ(nTaken, 0);
}

TEST_F(DandumiStockTest, PickingForNoProductTakesTheFirstCartonAndAWholeCartonLeavesTheLane)
{
    // Through the stock, as pickers ask it: a carrier of two products asked for no product gives
    // pieces of its first carton only; the other product keeps its pieces and its code.
    auto* pCarrier = dynamic_cast<CGLPalletOfBara*>(LooseGoods(5));
    dynamic_cast<CGLBoxOfCarton*>(pCarrier->GetWorkList2().front())->SetProductCode("B");
    auto* pA = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
    pA->SetProductCode("A");
    pA->SetQuantity(3);
    pCarrier->AddBox(pA); // kept in product order: A first
    ASSERT_EQ(m_pRack->AddBoxToCell(pCarrier, 1, 1, nullptr), 1);
    int nTaken = -1;
    auto* pOut = dynamic_cast<CGLBoxOfCarton*>(
        m_pStock->PickProductFromCell(m_pRack->GetBank(), 1, 1, "", "", 6, &nTaken));
    ASSERT_NE(pOut, nullptr);
    EXPECT_EQ(std::make_tuple(pOut->GetProductCode(), pOut->GetQuantity(), nTaken),
              std::make_tuple(std::string("A"), 3, 3));
    EXPECT_EQ(pCarrier->GetProductQuantity("A"), 0);
    EXPECT_EQ(pCarrier->GetProductQuantity("B"), 5);
    EXPECT_EQ(LaneSize(), 1u);

    // A carton standing in a lane by itself, given out whole, is no longer in the lane.
    auto* pAlone = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
    pAlone->SetProductCode("P");
    pAlone->SetQuantity(4);
    ASSERT_EQ(m_pRack->GetAutoPalletGeneration(), 0);
    ASSERT_EQ(m_pRack->AddBoxToCell(pAlone, 2, 1, nullptr), 1);
    ASSERT_EQ(LaneSize(2), 1u);
    EXPECT_EQ(m_pStock->PickProductFromCell(m_pRack->GetBank(), 2, 1, "P", "", 4, &nTaken), pAlone);
    EXPECT_EQ(nTaken, 4);
    EXPECT_EQ(LaneSize(2), 0u);
    EXPECT_EQ(std::count(m_pRack->GetWorkList().begin(), m_pRack->GetWorkList().end(), pAlone), 0);
}

// A lane's last carrier of loose goods picked for a product gives out by its own take: at most
// one pack of the kind the pack text names, from its carton of the product, and it is reopened.
TEST_F(DandumiStockTest, ALanesCarrierOfLooseGoodsPickedForAProductGivesOneNamedPackAtMost)
{
    struct
    {
        const char* pszPack;
        int nWanted;
        int nTaken; // inner packs of 3 pieces, 2 inner packs an outer case
    } const aCases[] = {{"inner", 5, 3}, {"OUTER", 10, 6}, {"bara", 5, 5}, {"", 14, 12}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszPack);
        while (m_pRack->TakeLoadFromCell(1, 1) != nullptr)
        {
        }
        ASSERT_EQ(m_pRack->AddBoxToCell(LooseGoods(4), 1, 1, nullptr), 1);
        auto* pCarrier = dynamic_cast<CGLPalletOfBara*>(LooseGoods(12));
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pCarrier->GetWorkList2().front());
        pCarton->SetInnersPerOuter(2);
        pCarton->SetInnerPieces(3);
        pCarrier->SetClosed(true);
        ASSERT_EQ(m_pRack->AddBoxToCell(pCarrier, 1, 1, nullptr), 1);
        int nTaken = 0;
        auto* pOut = dynamic_cast<CGLBoxOfCarton*>(m_pStock->PickProductFromCell(
            m_pRack->GetBank(), 1, 1, "P", c.pszPack, c.nWanted, &nTaken));
        ASSERT_NE(pOut, nullptr);
        EXPECT_EQ(std::make_pair(pOut->GetQuantity(), nTaken), std::make_pair(c.nTaken, c.nTaken));
        EXPECT_EQ(pCarrier->GetProductQuantity("P"), 12 - c.nTaken);
        EXPECT_FALSE(pCarrier->IsClosed());
        EXPECT_EQ(LaneSize(), 2u);
    }
}

TEST(StockRackCommands, AddRackFollowsTheStockAndFlowRacksGoOnlyWhereTaken)
{
    CQoremuDoc doc;
    auto* pStacking = AddTo<CGLDandumiStock>(doc, "DANDUMI_STOCK_");
    auto* pPlain = AddTo<CGLStock>(doc, "STOCK_", 10.0f);
    const std::size_t nStart = doc.GetElementCount();
    // Nothing selected: nothing made.
    doc.ClearSelection();
    ASSERT_TRUE(doc.OnCreationCommand(33171));
    ASSERT_TRUE(doc.OnCreationCommand(33287));
    EXPECT_EQ(doc.GetElementCount(), nStart);

    doc.SelectElement(pStacking);
    ASSERT_TRUE(doc.OnCreationCommand(33171));
    ASSERT_TRUE(doc.OnCreationCommand(33171));
    ASSERT_EQ(pStacking->GetWorkList().size(), 2u);
    for (CGLElement* p : pStacking->GetWorkList())
    {
        EXPECT_NE(dynamic_cast<CGLDandumiVirtualRack*>(p), nullptr);
        EXPECT_EQ(p->GetName().rfind("DANDUMI_VIRTUAL_RACK_", 0), 0u) << p->GetName();
    }
    // A stacking stock takes no flow rack, and the refused one leaves no trace.
    ASSERT_TRUE(doc.OnCreationCommand(33287));
    EXPECT_EQ(pStacking->GetWorkList().size(), 2u);
    EXPECT_EQ(doc.GetElementCount(), nStart + 2);

    doc.ClearSelection();
    doc.SelectElement(pPlain);
    doc.SetActiveLayers(0x06u); // layers 2 and 3 shown: new racks go to layer 2
    ASSERT_TRUE(doc.OnCreationCommand(33171));
    ASSERT_TRUE(doc.OnCreationCommand(33287));
    ASSERT_EQ(pPlain->GetWorkList().size(), 2u);
    EXPECT_EQ(pPlain->GetWorkList()[0]->GetName().rfind("ZAIRAI_RACK_", 0), 0u);
    for (CGLElement* p : pPlain->GetWorkList())
        EXPECT_EQ(p->GetLayer(), 0x02u) << p->GetName();
    auto* pFlow = dynamic_cast<CGLFlowRack*>(pPlain->GetWorkList()[1]);
    ASSERT_NE(pFlow, nullptr);
    EXPECT_EQ(pFlow->GetName().rfind("FLOW_RACK_", 0), 0u);
    EXPECT_EQ(pFlow->GetParentDevice(), pPlain);
    EXPECT_EQ(doc.GetSelectedElement(), pFlow);
    EXPECT_EQ(doc.GetElementCount(), nStart + 4);
}

namespace
{
// The stock's rack command on the stock as the only selected element; the rack it added.
CGLRack* AddRackByCommand(CQoremuDoc& doc, CGLStock* pStock, unsigned nCommand)
{
    doc.ClearSelection();
    doc.SelectElement(pStock);
    const std::size_t nBefore = pStock->GetWorkList().size();
    if (!doc.OnCreationCommand(nCommand) || pStock->GetWorkList().size() != nBefore + 1)
        return nullptr;
    return dynamic_cast<CGLRack*>(pStock->GetWorkList().back());
}
} // namespace

TEST(StockRackCommands, EachCommandsRackIsCarriedByItsStockAndStandsInItsFrame)
{
    struct SCase
    {
        unsigned nCommand;
        const char* pszPrefix;
    };
    const SCase cases[] = {
        {33171, "ZAIRAI_RACK_"},
        {33287, "FLOW_RACK_"},
        {33877, "INTELLIGENT_CART_RACK_"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.nCommand);
        // The same rack in a stock at the origin, for its cells' places in the stock's frame.
        CQoremuDoc plainDoc;
        auto* pPlain = AddTo<CGLStock>(plainDoc, "STOCK_");
        ASSERT_NE(AddRackByCommand(plainDoc, pPlain, c.nCommand), nullptr);
        float x0 = 0, h0 = 0, z0 = 0;
        ASSERT_TRUE(pPlain->GetCellWorldPosition(1, 2, 1, &x0, &h0, &z0));

        CQoremuDoc doc;
        CRecordingViewHost views;
        doc.SetViewHost(&views);
        auto* pStock = AddTo<CGLStock>(doc, "STOCK_");
        pStock->SetPosition(10.0f, 0.0f, 5.0f);
        pStock->SetRotation(0.0f, 90.0f, 0.0f);
        doc.SetModifiedFlag(false);
        const int nRenders = views.m_nRenders;
        CGLRack* pRack = AddRackByCommand(doc, pStock, c.nCommand);
        ASSERT_NE(pRack, nullptr);
        EXPECT_EQ(pRack->GetName().rfind(c.pszPrefix, 0), 0u) << pRack->GetName();
        EXPECT_EQ(pRack->GetParentDevice(), pStock);
        EXPECT_EQ(pRack->IsPlacedDevice(), 0); // picked and moved with its stock
        EXPECT_EQ(pRack->GetBank(), 1);
        EXPECT_TRUE(doc.IsModified());
        EXPECT_GT(views.m_nRenders, nRenders);
        // The next rack place of a 15.1 m square stock is its low corner, in the stock's frame;
        // with the stock turned by 90 degrees about the height axis and moved to (10, 5), that
        // corner is at (2.45, 12.55) in the model.
        EXPECT_FLOAT_EQ(pRack->GetPositionX(), -7.55f);
        EXPECT_FLOAT_EQ(pRack->GetPositionY(), -7.55f);
        double X = 0, H = 0, Y = 0;
        pRack->RackToWorld(0.0, 0.0, 0.0, &X, &H, &Y);
        EXPECT_NEAR(X, 2.45, 1e-4);
        EXPECT_NEAR(Y, 12.55, 1e-4);
        CVect3f origin(0.0, 0.0, 0.0);
        pRack->LocalToWorld(origin);
        EXPECT_NEAR(origin.x, 2.45, 1e-4);
        EXPECT_NEAR(origin.z, 12.55, 1e-4);
        float px = 0, ph = 0, py = 0;
        pRack->GetPlacedPosition(&px, &ph, &py);
        EXPECT_NEAR(px, 2.45f, 1e-4);
        EXPECT_NEAR(py, 12.55f, 1e-4);
        // A cell is where the turned and moved stock takes the same cell of the plain one.
        float x = 0, h = 0, z = 0;
        ASSERT_TRUE(pStock->GetCellWorldPosition(1, 2, 1, &x, &h, &z));
        EXPECT_NEAR(x, 10.0f + z0, 1e-3);
        EXPECT_NEAR(h, h0, 1e-4);
        EXPECT_NEAR(z, 5.0f - x0, 1e-3);
        // One undo step takes the rack back out of its stock.
        EXPECT_TRUE(doc.Undo());
        EXPECT_TRUE(pStock->GetWorkList().empty());
    }
}

// The add-rack command makes a plain rack on any stock but a stacking one, a stock of flow racks
// too; its flow racks come from the add-flow-rack command and take its flow settings.
TEST(StockRackCommands, AStockOfFlowRacksTakesAPlainRackAndAFlowRackByTheirCommands)
{
    CQoremuDoc doc;
    auto* pStock = AddTo<CGLStockOfFlowRack>(doc, "PALLET_FLOW_RACK_");
    pStock->SetRackDepthCount(4);
    CGLRack* pPlain = AddRackByCommand(doc, pStock, 33171);
    CGLRack* pFlow = AddRackByCommand(doc, pStock, 33287);
    ASSERT_NE(pPlain, nullptr);
    ASSERT_NE(pFlow, nullptr);
    EXPECT_EQ(pPlain->GetName().rfind("ZAIRAI_RACK_", 0), 0u) << pPlain->GetName();
    EXPECT_EQ(dynamic_cast<CGLFlowRack*>(pPlain), nullptr);
    EXPECT_EQ(pPlain->GetBank(), 1);
    EXPECT_EQ(pFlow->GetName().rfind("FLOW_RACK_", 0), 0u) << pFlow->GetName();
    auto* pFlowRack = dynamic_cast<CGLFlowRack*>(pFlow);
    ASSERT_NE(pFlowRack, nullptr);
    EXPECT_EQ(pFlowRack->GetRackDepthCount(), 4);
    EXPECT_EQ(pFlow->GetBank(), 2);
}

TEST(StockRackCommands, AStackingStocksFirstLaneRowIsTurnedHalfRoundAndTheSecondIsNot)
{
    CQoremuDoc doc;
    auto* pStock = AddTo<CGLDandumiStock>(doc, "DANDUMI_STOCK_");
    pStock->SetPosition(4.0f, 0.0f, 2.0f);
    CGLRack* pFirst = AddRackByCommand(doc, pStock, 33171);
    CGLRack* pSecond = AddRackByCommand(doc, pStock, 33171);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pFirst->GetBank(), 1);
    EXPECT_EQ(pSecond->GetBank(), 2);
    EXPECT_FLOAT_EQ(pFirst->GetRotationZ(), 180.0f);
    EXPECT_FLOAT_EQ(pSecond->GetRotationZ(), 0.0f);
    for (CGLRack* p : {pFirst, pSecond})
    {
        EXPECT_EQ(p->IsPlacedDevice(), 0);
        // At the stock's origin, on its floor plate.
        EXPECT_FLOAT_EQ(p->GetPositionX(), 0.0f);
        EXPECT_FLOAT_EQ(p->GetPositionY(), 0.0f);
        EXPECT_FLOAT_EQ(p->GetPositionZ(), pStock->GetStockHeight());
        double X = 0, H = 0, Y = 0;
        p->RackToWorld(0.0, 0.0, 0.0, &X, &H, &Y);
        EXPECT_NEAR(X, 4.0, 1e-4);
        EXPECT_NEAR(Y, 2.0, 1e-4);
    }
    // A flow rack the stacking stock refuses is destroyed: nothing is added.
    const std::size_t nCount = doc.GetElementCount();
    EXPECT_EQ(AddRackByCommand(doc, pStock, 33287), nullptr);
    EXPECT_EQ(doc.GetElementCount(), nCount);
}

// Lane rows added by the command: the first and every other one after it are turned half round,
// and, created while Ctrl is held (no type defaults read), they reverse their lane order as well;
// read from the type defaults, the order is the one the defaults give.
TEST(StockRackCommands, EveryOtherLaneRowIsTurnedAndReversedUnlessTheDefaultsSayOtherwise)
{
    CTempFolder folder;
    SetProfileFileName(
        folder.Write("qoremu.ini", "[Dandumi Virtual Rack]\nReverseCellOrder=FALSE\n"));
    struct SCase
    {
        bool bCtrl;
        std::vector<int> reversed;
    };
    for (const SCase& c : {SCase{true, {1, 0, 1}}, SCase{false, {0, 0, 0}}})
    {
        SCOPED_TRACE(c.bCtrl);
        SetCtrlKeyStateProvider([&c] { return c.bCtrl; });
        CQoremuDoc doc;
        auto* pStock = AddTo<CGLDandumiStock>(doc, "DANDUMI_STOCK_");
        std::vector<int> reversed;
        std::vector<float> turns;
        for (int i = 0; i < 3; ++i)
        {
            CGLRack* pRack = AddRackByCommand(doc, pStock, 33171);
            ASSERT_NE(pRack, nullptr);
            reversed.push_back(pRack->GetReverseCellOrder());
            turns.push_back(pRack->GetRotationZ());
        }
        EXPECT_EQ(reversed, c.reversed);
        EXPECT_EQ(turns, (std::vector<float>{180.0f, 0.0f, 180.0f}));
    }
    SetCtrlKeyStateProvider({});
    SetProfileFileName("");
}

TEST_F(DandumiStockTest, AManagerConnectedLaterIsFoundAndADeletedOneForgotten)
{
    m_pStock->TransferStep(0.1f, 0, nullptr); // no manager yet: the lanes stay unmarked
    EXPECT_FALSE(m_pStock->IsCellMarkedAt("01-01-01"));
    CLaneJobManager* pManager = Connect("JobRequestConnect1");
    m_pStock->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pManager->m_Locations, (std::vector<std::string>{"01-01-01", "01-02-01"}));
    m_doc.RemoveElement(pManager, 1);
    m_doc.DrainRemovalQueue();
    m_pStock->ClearCellRequestMark(1, 1, 1);
    m_pStock->TransferStep(0.1f, 0, nullptr);
    // No manager is left to ask, so the lane is not marked as requested again.
    EXPECT_FALSE(m_pStock->IsCellMarkedAt("01-01-01"));
    EXPECT_TRUE(m_pStock->IsCellMarkedAt("01-02-01"));
}

// The manager the stock asks is the one connected now: swapping one manager for another under
// the same connection (the stock's connection count unchanged) sends the next request to the new
// one, during the run and without a reset.
TEST_F(DandumiStockTest, AManagerSwappedForAnotherGetsNoFurtherRequests)
{
    CLaneJobManager* pOld = Connect("JobRequestConnect1");
    m_pStock->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(pOld->m_Locations.size(), 2u);
    RemoveNamedConnectionPair("JobRequestConnect1", m_pStock, pOld);
    auto* pNew = new CLaneJobManager;
    pNew->m_strName = "JM_NEW";
    m_doc.AddElement(pNew, true);
    AddNamedConnectionPair("JobRequestConnect1", m_pStock, pNew);
    m_pStock->ClearCellRequestMark(1, 1, 1);
    m_pStock->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pOld->m_Locations.size(), 2u);
    EXPECT_EQ(pNew->m_Locations, (std::vector<std::string>{"01-01-01"}));
}

// A worker storing a case (kind 3) into an occupied lane through the stock: it joins the lane
// behind the pallet and is located at the lane, as a load stored into an empty lane is.
TEST_F(DandumiStockTest, ACaseStoredIntoAnOccupiedLaneTakesTheLaneAsItsLocation)
{
    ASSERT_EQ(m_pRack->AddBoxToCell(Pallet(1), 2, 1, nullptr), 1);
    std::string strName;
    const int nId = m_doc.NewElementName("BOX_", strName);
    auto* pCase = new CGLBox(0, 0, 0, strName, "b", nId, 0.2f, 0.2f, 0.2f, 1, 0, 0, nullptr);
    pCase->SetDocument(&m_doc);
    m_doc.AddElement(pCase, true);
    pCase->SetLocation(9, 9, 9);
    ASSERT_TRUE(m_pStock->AddBoxToCellAuto(pCase, m_pRack->GetBank(), 2, 1, 3));
    EXPECT_EQ(LaneSize(2), 2u);
    EXPECT_EQ(m_pRack->GetCellList(2, 1)->back(), pCase);
    EXPECT_EQ(pCase->GetParentDevice(), m_pRack);
    EXPECT_EQ(std::vector<int>({pCase->GetBank(), pCase->GetBay(), pCase->GetLevel()}),
              std::vector<int>({m_pRack->GetBank(), 2, 1}));
}

// A case a worker stores into an occupied lane: stored as a load of its own (kind 3) it stands
// behind the pallets while the lane has a place for one more, and is refused by a full lane
// (16 pallets with FrontOfLocation); stored onto a pallet (kind 1) it goes onto the lane's last
// one.
TEST_F(DandumiStockTest, ACaseStoredIntoAnOccupiedLaneNeedsItsRoomOrGoesOntoTheLastPallet)
{
    const auto makeCase = [this]
    {
        std::string strName;
        const int nId = m_doc.NewElementName("BOX_", strName);
        auto* p = new CGLBox(0, 0, 0, strName, "b", nId, 0.2f, 0.2f, 0.2f, 1, 0, 0, nullptr);
        p->SetDocument(&m_doc);
        m_doc.AddElement(p, true);
        return p;
    };
    struct SCase
    {
        int nPallets;
        int nKind;
        bool bTaken;
        std::size_t nLaneAfter;
    };
    for (const SCase& c : {SCase{15, 3, true, 16}, SCase{16, 3, false, 16}, SCase{16, 1, true, 16}})
    {
        SCOPED_TRACE(testing::Message() << c.nPallets << " pallets, kind " << c.nKind);
        m_pRack->ResetForRun();
        for (int i = 0; i < c.nPallets; ++i)
            ASSERT_EQ(m_pRack->AddBoxToCell(Pallet(0), 1, 1, nullptr), 1);
        CGLElement* pLast = m_pRack->GetCellList(1, 1)->back();
        CGLBox* pCase = makeCase();
        EXPECT_EQ(m_pStock->AddBoxToCellAuto(pCase, m_pRack->GetBank(), 1, 1, c.nKind) != 0,
                  c.bTaken);
        EXPECT_EQ(LaneSize(), c.nLaneAfter);
        if (c.bTaken)
        {
            EXPECT_EQ(pCase->GetParentDevice(), c.nKind == 3 ? m_pRack : pLast);
        }
        else
        {
            EXPECT_EQ(pCase->GetParentDevice(), nullptr) << "a refused case stays where it was";
        }
    }
}

// Timed replenishment of a lane of plain pallets: the boxes of the last pallet, which run low,
// go onto the pallet before it; the emptied pallet leaves the model, its boxes do not.
TEST_F(DandumiStockTest, TimedRestackingMovesAPalletsBoxesOntoThePalletBefore)
{
    m_pStock->SetDefaultZaikoMin(2);
    m_pRack->ReloadBayMinimums();
    m_pStock->SetAutoTsumikaeHojyuuRequest(1);
    m_pStock->SetEmptyPalletDeleteAfterReplenishment(1);
    m_pStock->SetEmptyPalletDeleteAfterReplenishmentTime(1.0f);
    CGLElement* pFirst = Pallet(3);
    ASSERT_EQ(m_pRack->AddBoxToCell(pFirst, 1, 1, nullptr), 1);
    CGLElement* pLow = Pallet(2);
    const std::string strLow = pLow->GetName();
    std::vector<std::string> boxes;
    for (CGLElement* p : pLow->m_WorkList)
        boxes.push_back(p->GetName());
    ASSERT_EQ(m_pRack->AddBoxToCell(pLow, 1, 1, nullptr), 1);
    for (float t = 0.0f; t < 3.0f && LaneSize() == 2; t += 0.1f)
        m_pStock->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(LaneSize(), 1u);
    m_doc.DrainRemovalQueue();
    EXPECT_EQ(m_doc.FindElement(strLow), nullptr) << "the emptied pallet leaves the model";
    EXPECT_EQ(m_pRack->CountUnitsInBay(1), 5);
    for (const std::string& str : boxes)
    {
        CGLElement* pBox = m_doc.FindElement(str);
        ASSERT_NE(pBox, nullptr) << str << " is still in the model";
        EXPECT_EQ(pBox->GetParentDevice(), pFirst) << str;
    }
}

// A worker's restacking of a lane that cannot be done leaves it as it was, nothing lost: a last
// load that is no pallet is not taken off; a pallet whose loads the pallet before cannot all take
// goes back to the lane's end holding the loads that did not move.
TEST_F(DandumiStockTest, ARestackThatCannotBeDoneLeavesTheLaneAndItsLoads)
{
    struct SCase
    {
        const char* pszWhat;
        int nFirstLimit; // the first pallet's load limit (it holds 2 boxes), 0 for none
        bool bCaseLast;  // a case stands last in place of a pallet of 2 boxes
        std::size_t nFirstAfter, nLastAfter;
    };
    const SCase aCases[] = {{"a case last", 0, true, 2, 0},
                            {"the pallet before full", 2, false, 2, 2},
                            {"room for one", 3, false, 3, 1}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszWhat);
        m_pRack->ResetForRun();
        auto* pFirst = dynamic_cast<CGLPallet*>(Pallet(2));
        ASSERT_NE(pFirst, nullptr);
        pFirst->SetMaxCount(c.nFirstLimit);
        ASSERT_EQ(m_pRack->AddBoxToCell(pFirst, 1, 1, nullptr), 1);
        CGLElement* pLast = nullptr;
        if (c.bCaseLast)
        {
            std::string strName;
            const int nId = m_doc.NewElementName("BOX_", strName);
            pLast = new CGLBox(0, 0, 0, strName, "b", nId, 0.2f, 0.2f, 0.2f, 1, 0, 0, nullptr);
            pLast->SetDocument(&m_doc);
            m_doc.AddElement(pLast, true);
            ASSERT_TRUE(m_pStock->AddBoxToCellAuto(pLast, m_pRack->GetBank(), 1, 1, 3));
        }
        else
        {
            pLast = Pallet(2);
            ASSERT_EQ(m_pRack->AddBoxToCell(pLast, 1, 1, nullptr), 1);
        }
        CGLElement* pEmptied = nullptr;
        EXPECT_FALSE(m_pStock->ReplenishNow(m_pRack->GetBank(), 1, &pEmptied));
        EXPECT_EQ(pEmptied, nullptr);
        const CElementList* pLane = m_pRack->GetCellList(1, 1);
        ASSERT_NE(pLane, nullptr);
        EXPECT_EQ(*pLane, (CElementList{pFirst, pLast}));
        EXPECT_EQ(pFirst->m_WorkList.size(), c.nFirstAfter);
        EXPECT_EQ(pLast->m_WorkList.size(), c.nLastAfter);
        for (CGLElement* pPallet : {static_cast<CGLElement*>(pFirst), pLast})
            for (CGLElement* pBox : pPallet->m_WorkList)
                EXPECT_EQ(pBox->GetParentDevice(), pPallet) << pBox->GetName();
        EXPECT_EQ(pLast->GetParentDevice(), m_pRack);
        EXPECT_EQ(std::count(m_pRack->GetWorkList().begin(), m_pRack->GetWorkList().end(), pLast),
                  1);
    }
}

// A timed restack that fails keeps the lane's mark and is tried again at each step: once the
// pallet before has room, the lane is restacked.
TEST_F(DandumiStockTest, ATimedRestackThatFailsIsTriedAgainUntilThePalletBeforeHasRoom)
{
    m_pStock->SetDefaultZaikoMin(2);
    m_pRack->ReloadBayMinimums();
    m_pStock->SetAutoTsumikaeHojyuuRequest(1);
    m_pStock->SetEmptyPalletDeleteAfterReplenishment(1);
    m_pStock->SetEmptyPalletDeleteAfterReplenishmentTime(0.5f);
    auto* pFirst = dynamic_cast<CGLPallet*>(Pallet(2));
    ASSERT_NE(pFirst, nullptr);
    pFirst->SetMaxCount(2);
    ASSERT_EQ(m_pRack->AddBoxToCell(pFirst, 1, 1, nullptr), 1);
    ASSERT_EQ(m_pRack->AddBoxToCell(Pallet(1), 1, 1, nullptr), 1);
    for (int i = 0; i < 20; ++i) // 2 s, well beyond the time
        m_pStock->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(LaneSize(), 2u);
    EXPECT_EQ(m_pRack->IsCellMarked(1, 1), 1);
    pFirst->SetMaxCount(0);
    m_pStock->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(LaneSize(), 1u);
    EXPECT_EQ(pFirst->m_WorkList.size(), 3u);
    EXPECT_EQ(m_pRack->IsCellMarked(1, 1), 0);
}

// A lane row that no stacking stock holds (none at all, or one that never took it) leaves the
// model at the run reset; the rows the stock holds stay.
TEST_F(DandumiStockTest, ALaneRowNoStockHoldsLeavesTheModelAtTheRunReset)
{
    auto* pNoParent = AddTo<CGLDandumiVirtualRack>(m_doc, "DANDUMI_VIRTUAL_RACK_");
    std::string strName;
    const int nId = m_doc.NewElementName("DANDUMI_VIRTUAL_RACK_", strName);
    auto* pNotTaken = new CGLDandumiVirtualRack(0.0f, 0.0f, 0.0f, strName, nId, &m_doc, m_pStock);
    m_doc.AddElement(pNotTaken, true);
    const std::vector<std::string> gone = {pNoParent->GetName(), pNotTaken->GetName()};
    m_doc.OnSimulationReset();
    for (const std::string& str : gone)
        EXPECT_EQ(m_doc.FindElement(str), nullptr) << str;
    EXPECT_EQ(m_doc.FindElement(m_pRack->GetName()), m_pRack);
    EXPECT_EQ(m_pStock->GetWorkList(), (CElementList{m_pRack}));
}

// A pallet handed to the lanes goes to the first lane that never held one; once every lane has
// held one, to the lane holding the fewest (the first of equal ones). It is located at the lane.
TEST_F(DandumiStockTest, AHandedPalletGoesToTheFirstUnusedLaneElseTheLeastFilled)
{
    m_pRack->SetStartBayNumber(3);
    m_pRack->RebuildCells();
    struct SCase
    {
        int nTakeFrom; // the lane a pallet is taken from before the next is handed, or 0
        int nBay;      // the lane the handed pallet goes to
    };
    const SCase aCases[] = {{0, 3}, {3, 4}, {0, 3}, {0, 3}, {0, 4}, {4, 4}, {3, 3}};
    for (const SCase& c : aCases)
    {
        if (c.nTakeFrom != 0)
        {
            ASSERT_NE(m_pRack->TakeLoadFromCell(c.nTakeFrom, 1), nullptr);
        }
        CGLElement* p = Pallet(0);
        SCOPED_TRACE(testing::Message()
                     << "taken from " << c.nTakeFrom << ", then into " << c.nBay);
        ASSERT_EQ(m_pRack->AddBox(p), 1);
        const CElementList* pLane = m_pRack->GetCellList(c.nBay, 1);
        ASSERT_NE(pLane, nullptr);
        EXPECT_EQ(pLane->back(), p);
        EXPECT_EQ(std::vector<int>({p->GetBank(), p->GetBay(), p->GetLevel()}),
                  std::vector<int>({m_pRack->GetBank(), c.nBay, 1}));
        EXPECT_EQ(p->GetParentDevice(), m_pRack);
    }
}

// A quantity picked from a lane is gathered from its last pallet backwards until the quantity is
// reached; the lane asks for replenishment once none of its pallets holds anything, and with the
// stock's deletion of emptied pallets they leave the lane and the model.
TEST_F(DandumiStockTest, APickGathersFromTheLastPalletBackwardsAndAnEmptiedLaneAsksForMore)
{
    for (const int bDelete : {0, 1})
    {
        SCOPED_TRACE(bDelete);
        m_pRack->ResetForRun();
        CLaneJobManager* pManager = Connect("JobRequestConnect4");
        m_pStock->SetEmptyPalletDeleteAfterReplenishment(bDelete);
        CGLElement* pFirst = LooseGoods(4);
        CGLElement* pLast = LooseGoods(3);
        ASSERT_EQ(m_pRack->AddBoxToCell(pFirst, 1, 1, nullptr), 1);
        ASSERT_EQ(m_pRack->AddBoxToCell(pLast, 1, 1, nullptr), 1);
        int nTaken = -1;
        auto* pOut = dynamic_cast<CGLBoxOfCarton*>(
            m_pRack->PickQuantityFromCell(1, 1, "P", "", 5, &nTaken, 0));
        ASSERT_NE(pOut, nullptr);
        EXPECT_EQ(nTaken, 5);
        EXPECT_EQ(pOut->GetQuantity(), 5);
        EXPECT_EQ(m_pRack->CountProductInCell(1, 1, "P", ""), 2) << "two of the first are left";
        EXPECT_TRUE(pManager->m_Locations.empty());
        EXPECT_EQ(LaneSize(), bDelete ? 1u : 2u) << "the last pallet was emptied";

        pOut = dynamic_cast<CGLBoxOfCarton*>(
            m_pRack->PickQuantityFromCell(1, 1, "P", "", 5, &nTaken, 0));
        ASSERT_NE(pOut, nullptr);
        EXPECT_EQ(nTaken, 2);
        EXPECT_EQ(pOut->GetQuantity(), 2);
        EXPECT_EQ(pManager->m_Locations, std::vector<std::string>{"01-01-01"});
        ASSERT_EQ(pManager->m_Records.size(), 1u);
        EXPECT_EQ(std::get<4>(pManager->m_Records.front()), "P");
        EXPECT_EQ(LaneSize(), bDelete ? 0u : 2u);
        RemoveNamedConnectionPair("JobRequestConnect4", m_pStock, pManager);
    }
}

// A lane's units are those of its last pallet; a carton answering a negative quantity counts as
// 99999999 units, so its lane never runs low.
TEST_F(DandumiStockTest, ALaneCountsItsLastPalletsUnits)
{
    m_pStock->SetDefaultZaikoMin(5);
    m_pRack->ReloadBayMinimums();
    struct SCase
    {
        int nPieces;
        int nUnits;
        int bLow;
    };
    for (const SCase& c : {SCase{5, 5, 1}, SCase{6, 6, 0}, SCase{-1, 99999999, 0}})
    {
        SCOPED_TRACE(c.nPieces);
        m_pRack->ResetForRun();
        ASSERT_EQ(m_pRack->AddBoxToCell(LooseGoods(1), 1, 1, nullptr), 1);
        ASSERT_EQ(m_pRack->AddBoxToCell(LooseGoods(c.nPieces), 1, 1, nullptr), 1);
        EXPECT_EQ(m_pRack->CountUnitsInBay(1), c.nUnits);
        EXPECT_EQ(m_pRack->NeedsReplenishment(1), c.bLow);
    }
    // A pallet of boxes counts its boxes.
    m_pRack->ResetForRun();
    ASSERT_EQ(m_pRack->AddBoxToCell(Pallet(4), 1, 1, nullptr), 1);
    EXPECT_EQ(m_pRack->CountUnitsInBay(1), 4);
    EXPECT_EQ(m_pRack->NeedsReplenishment(1), 1);
    EXPECT_EQ(m_pRack->CountUnitsInBay(2), 0) << "an empty lane";
}

// A pallet's dummies are no loads: neither the place a picked box left on a pallet that keeps
// its places, nor a place reserved for a case on its way. The lane's units are the boxes alone,
// and the stock asks for replenishment once they are down to the lane's minimum.
TEST_F(DandumiStockTest, APalletsKeptOrReservedPlacesAreNoUnitsOfTheLane)
{
    CLaneJobManager* pManager = Connect("JobRequestConnect4");
    m_pStock->SetAutoTsumikaeHojyuuRequest(1);
    m_pStock->SetDefaultZaikoMin(2);
    m_pStock->ReloadVirtualRackMinimums();
    for (const bool bReserved : {false, true})
    {
        SCOPED_TRACE(bReserved ? "a reserved place" : "a picked box's place");
        m_pRack->ResetForRun();
        pManager->m_Locations.clear();
        ASSERT_EQ(m_pRack->AddBoxToCell(Pallet(3), 1, 1, nullptr), 1);
        auto* pLast = dynamic_cast<CGLPallet*>(Pallet(bReserved ? 2 : 3));
        ASSERT_NE(pLast, nullptr);
        pLast->SetCompactOnRemoval(0);
        if (bReserved)
        {
            ASSERT_EQ(pLast->AddReservation(true, false, "COMING", 0, 0, 0), 1);
        }
        ASSERT_EQ(m_pRack->AddBoxToCell(pLast, 1, 1, nullptr), 1);
        if (!bReserved)
        {
            m_pStock->TransferStep(0.1f, 0, nullptr);
            EXPECT_TRUE(pManager->m_Locations.empty()) << "three boxes are above the minimum";
            int nTaken = 0;
            ASSERT_NE(m_pRack->PickProductFromCell(1, 1, "", "", 1, &nTaken), nullptr);
        }
        ASSERT_EQ(pLast->m_WorkList.size(), 3u) << "two boxes and a dummy";
        EXPECT_EQ(m_pRack->CountUnitsInBay(1), 2);
        EXPECT_EQ(m_pRack->NeedsReplenishment(1), 1);
        m_pStock->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pManager->m_Locations, std::vector<std::string>{"01-01-01"});
    }
}

// Rack records of each version: version 1 keeps the construction's Depth 6 and stack height 3,
// version 2 carries Depth but not the stack height, version 3 both; versions 1 to 3 count the
// lane capacity anew from what they give, version 4 keeps the one it stored.
TEST_F(DandumiStockTest, OlderRackRecordsGiveDepthAndHeightByVersionAndRecountTheCapacity)
{
    m_pStock->SetFrontOfLocation(0);
    m_pRack->SetDepth(4);
    m_pRack->SetLaneStackHeight(2);
    m_pRack->ApplyParameterChanges();
    ASSERT_EQ(m_pRack->GetMaxLoadsPerCell(), 8);
    m_pRack->SetMaxLoadsPerCell(5); // a stored capacity unlike the one counted
    CArchive out;
    out.WriteObject(m_pRack);
    const std::vector<std::uint8_t> bytes = out.GetBuffer();
    // The rack's part: version, two bays' pairs, Depth, stack height.
    const std::size_t nVersionAt = bytes.size() - 8 - 2 * 8 - 4;
    struct SCase
    {
        std::int32_t nVersion;
        std::size_t nDropped; // trailing words the version lacks
        int nDepth;
        int nHeight;
        int nCapacity;
    };
    for (const SCase& c :
         {SCase{1, 2, 6, 3, 18}, SCase{2, 1, 4, 3, 12}, SCase{3, 0, 4, 2, 8}, SCase{4, 0, 4, 2, 5}})
    {
        SCOPED_TRACE(c.nVersion);
        std::vector<std::uint8_t> old(bytes.begin(),
                                      bytes.end() - static_cast<std::ptrdiff_t>(4 * c.nDropped));
        std::memcpy(&old[nVersionAt], &c.nVersion, 4);
        CArchive in(old);
        std::unique_ptr<CGLDandumiVirtualRack> pOld(static_cast<CGLDandumiVirtualRack*>(
            in.ReadObject(RUNTIME_CLASS(CGLDandumiVirtualRack))));
        LeaveLoadedToTest(in, {pOld.get()});
        ASSERT_NE(pOld, nullptr);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(pOld->GetDepth(), c.nDepth);
        EXPECT_EQ(pOld->GetLaneStackHeight(), c.nHeight);
        EXPECT_EQ(pOld->GetMaxLoadsPerCell(), c.nCapacity);
        EXPECT_EQ(pOld->GetBayStackHeight(1), 2) << "each bay's own height is in every version";
        pOld->SetDocument(nullptr);
    }
}

// The type defaults of the lanes: section "Dandumi Virtual Rack", its keys written in their
// order, the counts and colours whole; the stack height and Depth are read from it.
TEST(DandumiVirtualRackDefaults, SectionKeysInOrderAndCountsWhole)
{
    CTempFolder folder;
    const std::string strProfile = folder.Write("qoremu.ini", "[Other]\nA=1\n");
    SetProfileFileName(strProfile);
    {
        CGLDandumiVirtualRack rack; // the absent keys are written with the rack's values
    }
    std::ifstream file(strProfile);
    const std::string strText((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    std::size_t nAt = strText.find("[Dandumi Virtual Rack]");
    ASSERT_NE(nAt, std::string::npos);
    for (const char* psz :
         {"\nBarrier=", "\nRackCellLength=", "\nRackCellHeight=", "\nRackCellWidth=",
          "\nRackSeperation=", "\nRackBarDiameter=", "\nRack1stLevelHeight=0.000000\n",
          "\nRackInputPosition=", "\nLevel=3\n", "\nBay=", "\nDepth=6\n",
          "\nColor_1_Red=", "\nColor_1_Green=", "\nColor_1_Blue=", "\nColor_2_Red=204\n",
          "\nColor_2_Green=204\n", "\nColor_2_Blue=204\n", "\nForm_1=", "\nReverseCellOrder="})
    {
        const std::size_t n = strText.find(psz, nAt);
        EXPECT_NE(n, std::string::npos) << psz << " after the one before";
        if (n != std::string::npos)
            nAt = n;
    }

    SetProfileFileName(
        folder.Write("read.ini", "[Dandumi Virtual Rack]\nLevel=2\nDepth=4\nBay=3\n"));
    {
        CGLDandumiVirtualRack rack;
        EXPECT_EQ(rack.GetLaneStackHeight(), 2);
        EXPECT_EQ(rack.GetDepth(), 4);
        EXPECT_EQ(rack.GetBayCount(), 3);
        EXPECT_EQ(rack.GetMaxLoadsPerCell(), 8) << "the capacity of lanes of 4 stacks of 2";
    }
    SetProfileFileName("");
}
