#include "../../support/LoadedObjects.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLFlowRack.h"
#include "elements/GL3DDimension.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "geometry/ObstacleMap.h"
#include "platform/Archive.h"
#include "tests/devices/storage/RackTestKit.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// A document with a stock of flow racks (3 bays, 2 levels, lanes of nDepth slots of 1.1 m) and
// one flow rack added by the add-rack operation.
class FlowRackTest : public ::testing::Test
{
protected:
    void MakeRack(int nDepth, int nMode, float fSlope = 0.0f)
    {
        std::string strName;
        const int nId = m_doc.NewElementName("PALLET_FLOW_RACK_", strName);
        m_pStock = new CGLStockOfFlowRack(0.0f, 0.0f, 0.0f, strName, nId, &m_doc);
        m_doc.AddElement(m_pStock, true);
        m_pStock->SetRackDepthCount(nDepth);
        m_pStock->SetFlowRackMode(nMode);
        m_pStock->SetRackSlopeHeight(fSlope);
        m_pStock->SetRackWidth(1.1f);
        m_pStock->SetRackSpanCount(1);
        m_pStock->SetRackSpanCellCount(3);
        m_pStock->SetRackBayCount(3);
        m_pStock->SetRackLevelCount(2);
        m_pStock->ValidateParameters();
        m_pRack = AddFlowRackToStock(m_pStock);
        ASSERT_NE(m_pRack, nullptr);
    }
    CGLBox* Box(float fLength = 1.0f)
    {
        std::string strName;
        const int nId = m_doc.NewElementName("BOX_", strName);
        auto* p = new CGLBox(0, 0, 0, strName, "b", nId, fLength, 0.5f, 0.8f, 1, 0, 0, nullptr);
        p->SetLength(fLength);
        p->SetDocument(&m_doc);
        m_doc.AddElement(p, true);
        return p;
    }
    std::vector<float> Places(int nBay = 1, int nLevel = 1)
    {
        std::vector<float> v;
        if (const CElementList* p = m_pRack->GetCellList(nBay, nLevel))
            for (const CGLElement* pLoad : *p)
                v.push_back(pLoad->GetLocalX());
        return v;
    }
    // Steps the rack until the lane stops moving (at most nSteps of dt).
    void Settle(float fDt = 0.1f, int nSteps = 1000)
    {
        for (int i = 0; i < nSteps && (m_pRack->GetCellFlags(1, 1) & RACK_CELL_FLOWING) != 0; ++i)
            m_pRack->TransferStep(fDt, 0, nullptr);
    }
    CQoremuDoc m_doc;
    CGLStockOfFlowRack* m_pStock = nullptr;
    CGLFlowRack* m_pRack = nullptr;
};
} // namespace

TEST_F(FlowRackTest, LaneGeometryFollowsTheStocksDepthAndSlope)
{
    MakeRack(6, 1, 0.66f);
    EXPECT_EQ(m_pRack->GetName().rfind("FLOW_RACK_", 0), 0u);
    EXPECT_NEAR(m_pRack->GetLength(), 6.6f, 1e-5);
    EXPECT_NEAR(m_pRack->GetSlopeAngle(), 5.7106f, 1e-3);
    EXPECT_NEAR(m_pRack->GetSlotPitch(), 1.10548f, 1e-4);
    EXPECT_NEAR(m_pRack->GetLaneLength(), 6.6329f, 1e-3);
    EXPECT_EQ(m_pRack->GetMaxLoadsPerCell(), 6);
    EXPECT_EQ(m_pRack->GetCellCount(), 6);
    EXPECT_EQ(m_pRack->GetCellIndex(1, 3, 2), 5);

    // A depth of 4; mode 2 set on the stock reaches racks added later; depth 0 becomes 1.
    m_pStock->SetRackDepthCount(4);
    m_pStock->SetFlowRackMode(2);
    auto* pSecond = AddFlowRackToStock(m_pStock);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->GetMaxLoadsPerCell(), 4);
    EXPECT_NEAR(pSecond->GetLength(), 4.4f, 1e-5);
    EXPECT_EQ(pSecond->GetFlowRackBarrier(), 1);
    EXPECT_EQ(m_pRack->GetFlowRackBarrier(), 0);
    EXPECT_EQ(m_pStock->GetFlowRackBarrier(), 0);
    m_pStock->ValidateParameters();
    EXPECT_EQ(m_pStock->GetFlowRackBarrier(), 1);
    m_pStock->SetRackDepthCount(0);
    m_pStock->ValidateParameters();
    EXPECT_EQ(m_pStock->GetRackDepthCount(), 1);

    // The exit point of a mode-2 lane lies behind its back end, of a mode-1 lane before the front.
    float xFront = 0, zFront = 0, xBack = 0, zBack = 0;
    m_pRack->GetCellInputPoint(1, 1, &xFront, &zFront);
    pSecond->GetCellInputPoint(1, 1, &xBack, &zBack);
    float x0 = 0, z0 = 0;
    m_pRack->GetLaneEndPoint(0, 1, 1, &x0, &z0);
    EXPECT_GT(std::hypot(x0 - xFront, z0 - zFront), 6.0f);
    float xb = 0, zb = 0;
    pSecond->GetLaneEndPoint(0, 1, 1, &xb, &zb);
    EXPECT_FLOAT_EQ(xb, xBack);
    EXPECT_FLOAT_EQ(zb, zBack);
    EXPECT_EQ(m_pRack->GetLaneEndPoint(1, 1, 99, &xb, &zb), 0);
}

// The rack's width is the depth of its lanes: a width dimension on it reads six cells of 1.1 m,
// and it follows a depth changed later.
TEST_F(FlowRackTest, AFlowRackIsAsWideAsItsLanesAreDeep)
{
    MakeRack(6, 1);
    EXPECT_NEAR(m_pRack->GetWidth(), 6.6f, 1e-5);
    CGL3DDimension dim;
    dim.SetDocument(&m_doc);
    AddNamedConnectionPair("DimensionConnect", &dim, m_pRack);
    dim.SetValueKind(2);
    EXPECT_NEAR(dim.GetLength(), 6.6f, 1e-5);
    m_pRack->SetRackDepthCount(4);
    m_pRack->OnParametersChanged();
    dim.SetValueKind(2);
    EXPECT_NEAR(dim.GetLength(), 4.4f, 1e-5);
    RemoveNamedConnectionPair("DimensionConnect", &dim, m_pRack);
}

TEST_F(FlowRackTest, SlotLanesFillFromTheFrontWhileEditedAndFromTheBackWhileRunning)
{
    MakeRack(6, 1);
    const float p = m_pRack->GetSlotPitch();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(m_pRack->StoreLoadInLane(Box(), 1, 1), 1);
    EXPECT_EQ(Places(), (std::vector<float>{0.5f * p, 1.5f * p, 2.5f * p}));
    EXPECT_EQ(m_pRack->IsLaneReady(1, 1, 1), 1);

    m_doc.OnSimulationReset(); // the run reset empties the lanes
    m_doc.StartSimulation();
    ASSERT_TRUE(Places().empty());
    ASSERT_EQ(m_pRack->StoreLoadInLane(Box(), 1, 1), 1);
    EXPECT_EQ(Places(), std::vector<float>{5.5f * p});
    EXPECT_EQ(m_pRack->IsLaneReady(1, 1, 1), 0); // shifted by its slot
    EXPECT_NE(m_pRack->GetCellFlags(1, 1) & RACK_CELL_FLOWING, 0);
    EXPECT_EQ(m_pRack->IsLaneReady(1, 1, 1), 0); // still moving
    m_pRack->TransferStep(1.0f, 0, nullptr);
    EXPECT_NEAR(Places()[0], 5.5f * p - 0.3f, 1e-4);
    Settle();
    EXPECT_NEAR(Places()[0], 0.5f * p, 1e-5);
    EXPECT_EQ(m_pRack->IsLaneReady(1, 1, 1), 1);

    // Five loads in slots 1-5: the store test shifts the lane by one slot and answers 0.
    m_pRack->TakeLoadFromCell(1, 1);
    for (int i = 0; i < 5; ++i)
    {
        Settle();
        ASSERT_EQ(m_pRack->StoreLoadInLane(Box(), 1, 1), 1) << i;
        if (i < 4)
        {
            EXPECT_EQ(m_pRack->IsLaneReady(0, 1, 1), 0);
            Settle();
        }
    }
    ASSERT_EQ(Places().size(), 5u);
    EXPECT_NEAR(Places().front(), 1.5f * p, 1e-5);
    EXPECT_EQ(m_pRack->StoreLoadInLane(Box(), 1, 1), 0);
    EXPECT_NE(m_pRack->GetCellFlags(1, 1) & RACK_CELL_FLOWING, 0);
    Settle();
    EXPECT_NEAR(Places().front(), 0.5f * p, 1e-5);
    ASSERT_EQ(m_pRack->StoreLoadInLane(Box(), 1, 1), 1);
    // Six in a lane of six: refused without a test.
    CGLBox* pSeventh = Box();
    EXPECT_EQ(m_pRack->StoreLoadInLane(pSeventh, 1, 1), 0);
    EXPECT_EQ(Places().size(), 6u);
    EXPECT_EQ(m_pRack->IsLaneReady(0, 99, 1), 0);
}

TEST_F(FlowRackTest, ModeTwoWorksTheLaneFromTheBackAndFlag64BlocksTakes)
{
    MakeRack(6, 2);
    const float p = m_pRack->GetSlotPitch();
    std::vector<CGLBox*> boxes;
    for (int i = 0; i < 3; ++i)
    {
        boxes.push_back(Box());
        ASSERT_EQ(m_pRack->StoreLoadInLane(boxes.back(), 1, 1), 1);
    }
    EXPECT_EQ(m_pRack->GetFirstLoad(m_pRack->GetCellList(1, 1)), boxes.back());
    // The tail stands in slot 2: the take test packs the lane toward the back first.
    EXPECT_EQ(m_pRack->TakeLoadFromCell(1, 1), nullptr);
    Settle();
    EXPECT_EQ(Places(), (std::vector<float>{3.5f * p, 4.5f * p, 5.5f * p}));
    m_pRack->SetCellFlag(RACK_CELL_PALLET_REMOVAL, 1, 1);
    EXPECT_EQ(m_pRack->IsLaneReady(1, 1, 1), 0);
    m_pRack->ClearCellFlag(RACK_CELL_PALLET_REMOVAL, 1, 1);
    EXPECT_EQ(m_pRack->IsLaneReady(1, 1, 1), 1);
    // A take clears the carton and reservation marks and the reserved count, not the retrieval
    // mark.
    m_pRack->SetCellFlag(RACK_CELL_MARKED_CARTON | RACK_CELL_RETRIEVAL | RACK_CELL_RESERVED, 1, 1);
    m_pRack->AddCellReservation(1, 1);
    EXPECT_EQ(m_pRack->TakeLoadFromCell(1, 1), boxes.back());
    EXPECT_EQ(boxes.back()->GetLocalX(), 0.0f); // no longer placed along the lane
    EXPECT_EQ(m_pRack->GetCellFlags(1, 1), static_cast<int>(RACK_CELL_RETRIEVAL));
    EXPECT_EQ(m_pRack->GetCellReservation(1, 1), 0);
}

TEST_F(FlowRackTest, AModeTwoLanesEmptyExitPalletWaitsItsDelayBeforeLeaving)
{
    // The exit end of a mode 2 lane is its back: the empty pallet stored last is the one timed
    // out, and it keeps its delay while the box in front of it stays.
    MakeRack(6, 2);
    CGLBox* pBox = Box();
    ASSERT_EQ(m_pRack->StoreLoadInLane(pBox, 1, 1), 1);
    auto* pPallet = new CGLPallet;
    pPallet->SetDocument(&m_doc);
    m_doc.AddElement(pPallet, true);
    ASSERT_EQ(m_pRack->StoreLoadInLane(pPallet, 1, 1), 1);
    m_pStock->SetDirectEmptyPalletDelete(1);
    m_pStock->SetEmptyPalletDeleteTime(2.0f);
    m_pStock->RequestEmptyPalletRemoval(1, 1, 1, 0, "W");
    ASSERT_NE(m_pRack->GetCellFlags(1, 1) & RACK_CELL_PALLET_REMOVAL, 0);
    for (int nStep = 1; nStep <= 4; ++nStep)
    {
        m_pRack->TransferStep(0.5f, 0, nullptr);
        const CElementList* pLane = m_pRack->GetCellList(1, 1);
        ASSERT_NE(pLane, nullptr);
        EXPECT_EQ(std::count(pLane->begin(), pLane->end(), pPallet), nStep < 4 ? 1 : 0) << nStep;
        EXPECT_EQ(std::count(pLane->begin(), pLane->end(), pBox), 1) << nStep;
    }
    EXPECT_EQ(m_pRack->GetCellFlags(1, 1) & RACK_CELL_PALLET_REMOVAL, 0u);
}

TEST_F(FlowRackTest, ContinuousLanesSlideToTheFrontAtTheirSpeed)
{
    MakeRack(6, 0);
    m_doc.StartSimulation();
    ASSERT_EQ(m_pRack->StoreLoadInLane(Box(1.0f), 1, 1), 1);
    EXPECT_NEAR(Places()[0], 6.1f, 1e-5);
    for (int i = 0; i < 100; ++i)
        m_pRack->TransferStep(0.1f, 0, nullptr);
    EXPECT_NEAR(Places()[0], 3.1f, 1e-3);
    EXPECT_NE(m_pRack->GetCellFlags(1, 1) & RACK_CELL_FLOWING, 0);
    Settle();
    EXPECT_NEAR(Places()[0], 0.5f, 1e-5);
    // A second load comes to rest touching the first; neither passes the other.
    ASSERT_EQ(m_pRack->StoreLoadInLane(Box(0.6f), 1, 1), 1);
    Settle();
    EXPECT_NEAR(Places()[1], 1.3f, 1e-5);
    // Taking the head sets the lane moving again: the second slides to the front.
    ASSERT_NE(m_pRack->TakeLoadFromCell(1, 1), nullptr);
    Settle();
    EXPECT_NEAR(Places()[0], 0.3f, 1e-5);
}

// A continuous lane is measured by the ends of its loads: a load of 0.8 m stored at the back
// (centre 6.2) blocks the next store until its back end has left the back slot (5.5 m, after 37
// sub-steps of 0.1 s at 0.3 m/s), and it can be taken once its front end is in the front slot
// (1.1 m, after 157 sub-steps). A refused store moves nothing.
TEST_F(FlowRackTest, AContinuousLaneIsReadyByTheEndsOfItsLoads)
{
    MakeRack(6, 0);
    m_doc.StartSimulation();
    ASSERT_EQ(m_pRack->StoreLoadInLane(Box(0.8f), 1, 1), 1);
    EXPECT_NEAR(Places()[0], 6.2f, 1e-5);
    EXPECT_EQ(m_pRack->StoreLoadInLane(Box(0.8f), 1, 1), 0);
    EXPECT_EQ(Places().size(), 1u);
    EXPECT_NEAR(Places()[0], 6.2f, 1e-5) << "the refused store shifts nothing";
    int nStoreReady = 0, nTakeReady = 0;
    for (int nStep = 1; nStep <= 200 && nTakeReady == 0; ++nStep)
    {
        m_pRack->TransferStep(0.1f, 0, nullptr);
        if (nStoreReady == 0 && m_pStock->ExecuteFlowRackCommand(0, "1-1-1") == 1)
            nStoreReady = nStep;
        if (m_pStock->ExecuteFlowRackCommand(1, "1-1-1") == 1)
            nTakeReady = nStep;
    }
    EXPECT_EQ(nStoreReady, 37);
    EXPECT_EQ(nTakeReady, 157);
    EXPECT_NEAR(Places()[0], 6.2f - 157 * 0.03f, 1e-3);
    EXPECT_NE(m_pRack->GetCellFlags(1, 1) & RACK_CELL_FLOWING, 0) << "still sliding to the front";
}

TEST_F(FlowRackTest, PickingWalksTheLaneAndTheLastTakeEmptiesTheCell)
{
    MakeRack(6, 1);
    for (int i = 0; i < 2; ++i)
    {
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
        pCarton->SetProductCode("P1");
        pCarton->SetQuantity(6);
        ASSERT_EQ(m_pRack->StoreLoadInLane(pCarton, 1, 1), 1);
    }
    int nTaken = 0;
    CGLElement* pOut = m_pRack->PickQuantityFromCell(1, 1, "P1", "", 10, &nTaken, 0);
    ASSERT_NE(pOut, nullptr);
    EXPECT_EQ(nTaken, 10);
    EXPECT_EQ(dynamic_cast<CGLBoxOfCarton*>(pOut)->GetQuantity(), 10);
    ASSERT_EQ(Places().size(), 1u);
    EXPECT_EQ(CGLRack::LoadUnitCount(m_pRack->GetCellList(1, 1)->front()), 2);

    // The rest stands in slot 1: the take test shifts it to the front first. The stock hears of
    // the emptied cell: its job-sent mark is cleared.
    m_pRack->SetCellFlag2(1, 1);
    EXPECT_EQ(m_pRack->TakeLoadFromCell(1, 1), nullptr);
    Settle();
    ASSERT_NE(m_pRack->TakeLoadFromCell(1, 1), nullptr);
    EXPECT_EQ(m_pRack->GetCellFlags(1, 1) & RACK_CELL_JOB_SENT, 0);
    EXPECT_EQ(m_pRack->TakeLoadFromCell(1, 1), nullptr);
}

// A pick that names no product takes the first product the exit end's load holds, over the
// lane: a carrier's other product stays on it with its own code.
TEST_F(FlowRackTest, APickForNoProductTakesTheExitLoadsFirstProductOnly)
{
    MakeRack(6, 1);
    auto carton = [this](const char* pszCode, int n)
    {
        auto* p = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
        p->SetProductCode(pszCode);
        p->SetQuantity(n);
        return p;
    };
    auto* pCarrier = AddTo<CGLPalletOfBara>(m_doc, "PALLET_OF_BARA_");
    pCarrier->AddBox(carton("B", 5));
    pCarrier->AddBox(carton("A", 3)); // kept in product order: A first
    ASSERT_EQ(m_pRack->StoreLoadInLane(pCarrier, 1, 1), 1);
    ASSERT_EQ(m_pRack->StoreLoadInLane(carton("A", 4), 1, 1), 1);
    int nTaken = 0;
    auto* pOut =
        dynamic_cast<CGLBoxOfCarton*>(m_pStock->PickProductFromCell(1, 1, 1, "", "", 10, &nTaken));
    ASSERT_NE(pOut, nullptr);
    EXPECT_EQ(std::make_tuple(pOut->GetProductCode(), pOut->GetQuantity(), nTaken),
              std::make_tuple(std::string("A"), 7, 7));
    EXPECT_EQ(pCarrier->GetProductQuantity("A"), 0);
    EXPECT_EQ(pCarrier->GetProductQuantity("B"), 5);
}

// Storing into a rack whose cell array is empty builds the cells with the empty-cell colour, so
// the markers do not show black.
TEST_F(FlowRackTest, AStoreIntoAnEmptyCellArrayGivesTheNewCellsTheirColour)
{
    MakeRack(2, 1);
    m_pRack->SetColor3(0.1f, 0.6f, 0.3f);
    m_pRack->ClearCells();
    ASSERT_EQ(m_pRack->StoreLoadInLane(Box(), 2, 1), 1);
    ASSERT_EQ(m_pRack->GetCellCount(), 6);
    for (int n = 0; n < m_pRack->GetCellCount(); ++n)
    {
        const float* p = m_pRack->GetCellColor(n);
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ(std::vector<float>(p, p + 3), (std::vector<float>{0.1f, 0.6f, 0.3f})) << n;
    }
}

// A flow rack that never runs out makes each pick a carton of the pack kind the pick's text
// names, as a plain rack does: loose pieces, inner packs or outer cases.
TEST_F(FlowRackTest, AnEndlessLaneMakesCartonsOfThePickedPackKind)
{
    MakeRack(6, 1);
    m_pRack->SetInfiniteSupply(1);
    AddMasterProduct(m_doc, "P1");
    for (const auto& [pszPack, nKind] :
         {std::pair{"bara", 0}, std::pair{"inner", 1}, std::pair{"Outer", 2}})
    {
        int nTaken = 0;
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(
            m_pStock->PickProductFromCell(1, 2, 1, "P1", pszPack, 3, &nTaken));
        ASSERT_NE(pCarton, nullptr) << pszPack;
        EXPECT_EQ(pCarton->GetPackUnitKind(), nKind) << pszPack;
        EXPECT_EQ(nTaken, 3) << pszPack;
        int nQuantity = 0;
        auto* pQuantity = dynamic_cast<CGLBoxOfCarton*>(
            m_pRack->PickQuantityFromCell(2, 1, "P1", pszPack, 2, &nQuantity, 0));
        ASSERT_NE(pQuantity, nullptr) << pszPack;
        EXPECT_EQ(pQuantity->GetPackUnitKind(), nKind) << pszPack;
    }
}

TEST_F(FlowRackTest, StockStoresIntoTheFirstLaneWithRoomAndARefusalKeepsNoReservation)
{
    MakeRack(2, 1);
    m_doc.StartSimulation();
    CGLBox* a = Box();
    ASSERT_EQ(m_pStock->AddBox(a), 1);
    EXPECT_EQ(a->GetBay(), 1);
    // The back slot is taken: the lane shifts and refuses; nothing stays reserved.
    CGLBox* b = Box();
    EXPECT_EQ(m_pStock->AddBox(b), 0);
    EXPECT_EQ(m_pRack->GetCellReservation(1, 1), 0);
    Settle();
    ASSERT_EQ(m_pStock->AddBox(b), 1);
    EXPECT_EQ(b->GetBay(), 1);
    EXPECT_EQ(Places().size(), 2u);
}

TEST_F(FlowRackTest, RecordsKeepTheFlowSettingsAndOldVersionsTakeDefaults)
{
    MakeRack(4, 2, 0.5f);
    m_pRack->SetFlatTopLevel(1);
    m_pRack->SetRemoveEmptyAfterPick(1);
    CArchive out;
    out.WriteObject(m_pRack);
    out.WriteObject(m_pStock);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CGLFlowRack> pRack(
        static_cast<CGLFlowRack*>(in.ReadObject(RUNTIME_CLASS(CGLFlowRack))));
    std::unique_ptr<CGLStockOfFlowRack> pStock(
        static_cast<CGLStockOfFlowRack*>(in.ReadObject(RUNTIME_CLASS(CGLStockOfFlowRack))));
    LeaveLoadedToTest(in, {pRack.get(), pStock.get()});
    ASSERT_NE(pRack, nullptr);
    EXPECT_EQ(pRack->GetRackDepthCount(), 4);
    EXPECT_EQ(pRack->GetFlowRackMode(), 2);
    EXPECT_EQ(pRack->GetFlowRackBarrier(), 1);
    EXPECT_FLOAT_EQ(pRack->GetRackSlopeHeight(), 0.5f);
    EXPECT_EQ(pRack->GetFlatTopLevel(), 1);
    EXPECT_EQ(pRack->GetRemoveEmptyAfterPick(), 1);
    EXPECT_EQ(pRack->GetMaxLoadsPerCell(), 4);
    EXPECT_NEAR(pRack->GetLength(), 4.4f, 1e-5);
    EXPECT_EQ(pStock->GetRackDepthCount(), 4);
    EXPECT_EQ(pStock->GetFlowRackMode(), 2);
    EXPECT_FLOAT_EQ(pStock->GetRackSlopeHeight(), 0.5f);
    pRack->SetDocument(nullptr);
    pStock->SetDocument(nullptr);

    // Older records: the flow rack's own words cut after version 3 (slope 0 and mode 1, the
    // barrier recomputed), the stock's after version 2 (depth kept); a version 0 is refused.
    CArchive buf;
    buf.WriteObject(m_pRack);
    std::vector<std::uint8_t> bytes = buf.GetBuffer();
    // The flow rack's part is the last 7 words: version, depth, barrier, slope, mode, two flags.
    const std::size_t nTail = bytes.size() - 7 * 4;
    for (const int nVersion : {3, 0})
    {
        std::vector<std::uint8_t> old(bytes.begin(), bytes.begin() + nTail);
        for (const std::int32_t n : {nVersion, 4, 1})
            old.insert(old.end(), reinterpret_cast<const std::uint8_t*>(&n),
                       reinterpret_cast<const std::uint8_t*>(&n) + 4);
        CArchive rd(old);
        if (nVersion == 0)
        {
            EXPECT_THROW(rd.ReadObject(RUNTIME_CLASS(CGLFlowRack)), CArchiveException);
            LeaveLoadedToTest(rd);
            continue;
        }
        std::unique_ptr<CGLFlowRack> pOld(
            static_cast<CGLFlowRack*>(rd.ReadObject(RUNTIME_CLASS(CGLFlowRack))));
        LeaveLoadedToTest(rd, {pOld.get()});
        EXPECT_EQ(pOld->GetRackDepthCount(), 4);
        EXPECT_FLOAT_EQ(pOld->GetRackSlopeHeight(), 0.0f);
        EXPECT_EQ(pOld->GetFlowRackMode(), 1);
        EXPECT_EQ(pOld->GetFlowRackBarrier(), 0);
        EXPECT_EQ(rd.GetBytesLeft(), 0u);
        pOld->SetDocument(nullptr);
    }
    CArchive sbuf;
    sbuf.WriteObject(m_pStock);
    std::vector<std::uint8_t> sbytes = sbuf.GetBuffer();
    std::vector<std::uint8_t> sold(sbytes.begin(), sbytes.end() - 5 * 4);
    for (const std::int32_t n : {2, 4})
        sold.insert(sold.end(), reinterpret_cast<const std::uint8_t*>(&n),
                    reinterpret_cast<const std::uint8_t*>(&n) + 4);
    CArchive srd(sold);
    std::unique_ptr<CGLStockOfFlowRack> pOldStock(
        static_cast<CGLStockOfFlowRack*>(srd.ReadObject(RUNTIME_CLASS(CGLStockOfFlowRack))));
    LeaveLoadedToTest(srd, {pOldStock.get()});
    EXPECT_EQ(pOldStock->GetRackDepthCount(), 4);
    EXPECT_FLOAT_EQ(pOldStock->GetRackSlopeHeight(), 0.0f);
    EXPECT_EQ(pOldStock->GetFlowRackMode(), 1);
    pOldStock->SetDocument(nullptr);
}

TEST(FlowRackDefaults, SectionsAreWrittenWithTheirKeysAndWholeTimes)
{
    CTempFolder folder;
    const std::string strProfile = folder.Write("qoremu.ini", "[StockOfFlowRack]\n");
    SetProfileFileName(strProfile);
    {
        CGLStockOfFlowRack stock;
        EXPECT_EQ(stock.GetRackDepthCount(), 6);
        EXPECT_EQ(stock.GetFlowRackMode(), 1);
        EXPECT_FLOAT_EQ(stock.GetRackSlopeHeight(), 0.0f);
        EXPECT_EQ(stock.GetFlowRackBarrier(), 0);
        // A new flow-rack stock stands 5 m tall on 0.8 m by 1.0 m, in green.
        EXPECT_FLOAT_EQ(stock.GetStockHeight(), 5.0f);
        EXPECT_FLOAT_EQ(stock.GetStockLength(), 0.8f);
        EXPECT_FLOAT_EQ(stock.GetStockWidth(), 1.0f);
        EXPECT_FLOAT_EQ(stock.GetLength(), 0.8f);
        EXPECT_FLOAT_EQ(stock.GetColor1R(), 0.3f);
        stock.SetEmptyPalletDeleteTime(7.5f);
        stock.ExchangeProfileDefaults(1);
        CGLFlowRack rack;
        rack.ExchangeProfileDefaults(1);
    }
    std::ifstream file(strProfile);
    const std::string strText((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    const std::size_t nFlow = strText.find("[StockOfFlowRack]");
    ASSERT_NE(nFlow, std::string::npos);
    const std::string strFlow = strText.substr(nFlow);
    for (const char* psz : {"RackDepthCount=6\n", "RackSlopeHeight=0.000000",
                            "RackSeperation=", "EmptyPalletDeleteTime=7\n"})
        EXPECT_NE(strFlow.find(psz), std::string::npos) << psz;
    EXPECT_EQ(strFlow.substr(0, strFlow.find("[FlowRack]")).find("FlowRackMode"),
              std::string::npos);
    const std::size_t nRack = strText.find("[FlowRack]");
    ASSERT_NE(nRack, std::string::npos);
    EXPECT_NE(strText.find("Color_1_Red=51\n", nRack), std::string::npos);
    {
        CGLStockOfFlowRack stock;
        EXPECT_FLOAT_EQ(stock.GetEmptyPalletDeleteTime(), 7.0f);
    }
    SetProfileFileName("");
}

// A new stock of flow racks reads the stock's section first and its own after it: a key both
// hold takes the own section's value, a key only the stock's section holds keeps what it read,
// and the flow settings start from the stock of flow racks' own defaults (depth 6, level lanes)
// whatever the stock's section says of them.
TEST(FlowRackDefaults, TheStockOfFlowRacksSectionIsReadAfterTheStocks)
{
    CTempFolder folder;
    SetProfileFileName(folder.Write("qoremu.ini", "[Stock]\nStockCellWidth=2.000000\n"
                                                  "RackCellHeight=1.500000\nRackDepthCount=3\n"
                                                  "RackSlopeHeight=0.700000\nForcAccessLimit=TRUE\n"
                                                  "[StockOfFlowRack]\nStockCellWidth=3.000000\n"));
    {
        CGLStockOfFlowRack stock;
        EXPECT_FLOAT_EQ(stock.GetStockWidth(), 3.0f);
        EXPECT_FLOAT_EQ(stock.GetRackHeight(), 1.5f);
        EXPECT_EQ(stock.GetForcAccessLimit(), 1);
        EXPECT_EQ(stock.GetRackDepthCount(), 6);
        EXPECT_FLOAT_EQ(stock.GetRackSlopeHeight(), 0.0f);
    }
    SetProfileFileName("");
}

// A stock of flow racks saved before its record held the slope and the mode (version 2) opens
// with the slope of its type defaults and mode 1, as a new stock gets them, and keeps the depth
// it stored; racks added to it afterwards take those values.
TEST(FlowRackDefaults, AnOlderStockRecordTakesTheSlopeOfTheTypeDefaults)
{
    SetProfileFileName("");
    std::vector<std::uint8_t> old;
    {
        CGLStockOfFlowRack saved;
        saved.SetRackDepthCount(3);
        saved.SetFlowRackMode(2);
        saved.SetRackSlopeHeight(0.5f);
        saved.ValidateParameters();
        CArchive out;
        out.WriteObject(&saved);
        const std::vector<std::uint8_t> bytes = out.GetBuffer();
        // The stock's own words close the record: version, depth, barrier, slope, mode.
        old.assign(bytes.begin(), bytes.end() - 5 * 4);
        for (const std::int32_t n : {2, 3})
            old.insert(old.end(), reinterpret_cast<const std::uint8_t*>(&n),
                       reinterpret_cast<const std::uint8_t*>(&n) + 4);
    }
    CTempFolder folder;
    SetProfileFileName(
        folder.Write("qoremu.ini", "[StockOfFlowRack]\nRackSlopeHeight=0.3\nRackDepthCount=5\n"));
    CArchive in(old);
    std::unique_ptr<CGLStockOfFlowRack> pStock(
        static_cast<CGLStockOfFlowRack*>(in.ReadObject(RUNTIME_CLASS(CGLStockOfFlowRack))));
    LeaveLoadedToTest(in, {pStock.get()});
    SetProfileFileName("");
    ASSERT_NE(pStock, nullptr);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(pStock->GetRackDepthCount(), 3);
    EXPECT_FLOAT_EQ(pStock->GetRackSlopeHeight(), 0.3f);
    EXPECT_EQ(pStock->GetFlowRackMode(), 1);
    EXPECT_EQ(pStock->GetFlowRackBarrier(), 0);
}

// A load handed to the rack itself (as a conveyor does) goes through the lane placement: while
// running it enters at the back slot of the first lane with room.
TEST_F(FlowRackTest, ALoadHandedToTheRackEntersALaneAtItsBack)
{
    MakeRack(3, 1);
    m_doc.StartSimulation();
    CGLBox* pBox = Box();
    ASSERT_EQ(m_pRack->AddBox(pBox), 1);
    EXPECT_EQ(std::make_tuple(pBox->GetBank(), pBox->GetBay(), pBox->GetLevel()),
              std::make_tuple(1, 1, 1));
    EXPECT_EQ(Places(), std::vector<float>{2.5f * m_pRack->GetSlotPitch()});
    EXPECT_EQ(pBox->GetParentDevice(), m_pRack);
}

// Whether a lane can supply a list of loads: with automatic generation 3 the lane's free slots
// must hold the whole list; an empty lane without automatic pallets supplies nothing.
TEST_F(FlowRackTest, ALaneSuppliesWhatItsFreeSlotsHold)
{
    MakeRack(6, 1);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(m_pRack->StoreLoadInLane(Box(), 1, 1), 1);
    CElementList two{Box(), Box()}, three{Box(), Box(), Box()};
    struct Case
    {
        int nAuto, nBay;
        const CElementList* pLoads;
        int nAnswer;
    };
    for (const Case& c :
         {Case{3, 1, &two, 1}, Case{3, 1, &three, 0}, Case{3, 2, &three, 1}, Case{0, 2, &two, 0},
          Case{0, 1, &three, 1}, Case{1, 2, &two, 1}, Case{1, 99, &two, 0}})
    {
        m_pRack->SetAutoPalletGeneration(c.nAuto);
        EXPECT_EQ(m_pRack->CanSupplyFromCell(c.pLoads, c.nBay, 1), c.nAnswer)
            << c.nAuto << " " << c.nBay << " " << c.pLoads->size();
    }
}

// A take by product gives the exit load only when it is a carrier of loose goods holding at
// least the minimum; the take clears the cell's carton and reservation marks, not its retrieval
// mark.
TEST_F(FlowRackTest, ATakeByProductGivesTheExitCarrierHoldingTheMinimum)
{
    MakeRack(6, 1);
    auto* pCarrier = AddTo<CGLPalletOfBara>(m_doc, "PALLET_OF_BARA_");
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
    pCarton->SetProductCode("P1");
    pCarton->SetQuantity(5);
    pCarrier->AddBox(pCarton);
    ASSERT_EQ(m_pRack->StoreLoadInLane(pCarrier, 1, 1), 1);
    ASSERT_EQ(m_pRack->StoreLoadInLane(Box(), 2, 1), 1);
    m_pRack->SetCellFlag(RACK_CELL_MARKED_CARTON | RACK_CELL_RETRIEVAL | RACK_CELL_RESERVED, 1, 1);
    EXPECT_EQ(m_pRack->TakeLoadWithProduct(2, 1, "P1", 0), nullptr); // not a carrier
    EXPECT_EQ(m_pRack->TakeLoadWithProduct(1, 1, "P1", 6), nullptr);
    EXPECT_EQ(m_pRack->TakeLoadWithProduct(1, 1, "P1", 5), pCarrier);
    EXPECT_TRUE(Places().empty());
    EXPECT_EQ(m_pRack->GetCellFlags(1, 1) & 0xFF, RACK_CELL_RETRIEVAL);
    EXPECT_EQ(std::count(m_pRack->GetWorkList().begin(), m_pRack->GetWorkList().end(), pCarrier),
              0);
}

// Cell places: the front slot's centre across, the level's base height, the bay's centre along
// the rack counted from its far end when the order is reversed; every level is a cell high and
// every place answers the rack's access limit.
TEST_F(FlowRackTest, CellsLieAtTheFrontSlotOfTheirBayAndLevel)
{
    MakeRack(6, 1, 0.66f);
    // The level table: the first level's height, then a cell and a bar higher per level.
    const float fLevel1 = m_pRack->GetRack1stLevelHeight();
    const float fLevel2 = fLevel1 + m_pRack->GetRackBarDiameter() + m_pRack->GetCellHeight();
    for (const auto& [bReverse, nBay, nLevel, x, y, z] :
         {std::tuple{0, 1, 1, 0.55f, fLevel1, 0.5f}, std::tuple{0, 3, 2, 0.55f, fLevel2, 2.5f},
          std::tuple{1, 1, 2, 0.55f, fLevel2, 2.5f}, std::tuple{1, 3, 1, 0.55f, fLevel1, 0.5f}})
    {
        m_pRack->SetReverseCellOrder(bReverse);
        float cx = 0, cy = 0, cz = 0;
        m_pRack->GetCellPosition(1, nBay, nLevel, &cx, &cy, &cz);
        EXPECT_NEAR(cx, x, 1e-5) << bReverse << nBay << nLevel;
        EXPECT_NEAR(cy, y, 1e-5) << bReverse << nBay << nLevel;
        EXPECT_NEAR(cz, z * m_pRack->GetCellLength(), 1e-5) << bReverse << nBay << nLevel;
    }
    m_pRack->SetReverseCellOrder(0);
    EXPECT_FLOAT_EQ(m_pRack->GetLevelClearHeight(1), m_pRack->GetCellHeight());
    EXPECT_FLOAT_EQ(m_pRack->GetLevelClearHeight(2), m_pRack->GetCellHeight());
    m_pRack->SetMaxOfAccess(3);
    EXPECT_EQ(m_pRack->GetAccessLimit("1-1-1", nullptr), 3);
    EXPECT_EQ(m_pRack->GetAccessLimit("anything", nullptr), 3);

    // The world point of a cell: at the back end it stands the slope higher.
    for (const auto& [bFront, fRise] : {std::pair{1, 0.0f}, std::pair{0, 0.66f}})
    {
        float X = 0, Y = 0, Z = 0;
        m_pRack->GetCellWorldPosition2(1, 2, 1, &X, &Y, &Z, bFront);
        float cx = 0, cy = 0, cz = 0;
        m_pRack->GetCellPosition(1, 2, 1, &cx, &cy, &cz);
        double wx = 0, wy = 0, wz = 0;
        m_pRack->RackToWorld(cx, cy + fRise, cz, &wx, &wy, &wz);
        EXPECT_NEAR(X, wx, 1e-4) << bFront;
        EXPECT_NEAR(Y, wy, 1e-4) << bFront;
        EXPECT_NEAR(Z, wz, 1e-4) << bFront;
    }
    float X = 7, Y = 7, Z = 7;
    m_pRack->GetCellWorldPosition2(1, 99, 1, &X, &Y, &Z, 1);
    EXPECT_EQ(std::make_tuple(X, Y, Z), std::make_tuple(7.0f, 7.0f, 7.0f));
}

// An automatic pallet made for an empty lane goes into the lane and takes the load; a load of
// a conveyor (state bit 1024) into a lane of automatic generation 3 goes in without a test or
// a count limit, in the next slot from the front.
TEST_F(FlowRackTest, AutomaticPalletsAndHandedOnLoadsGoIntoTheLane)
{
    MakeRack(2, 1);
    m_pRack->SetAutoPalletGeneration(2);
    CGLBox* pBox = Box();
    ASSERT_EQ(m_pRack->AddBoxToCellAuto(pBox, 1, 1, 0), 1);
    const CElementList* pList = m_pRack->GetCellList(1, 1);
    ASSERT_NE(pList, nullptr);
    ASSERT_EQ(pList->size(), 1u);
    CGLElement* pPallet = pList->front();
    EXPECT_NE(dynamic_cast<CGLPallet*>(pPallet), nullptr);
    EXPECT_NE(m_doc.FindElement(pPallet->GetName()), nullptr);
    EXPECT_EQ(pBox->GetParentDevice(), pPallet);
    EXPECT_NEAR(pPallet->GetLocalX(), 0.5f * m_pRack->GetSlotPitch(), 1e-5);
    m_pRack->SetAutoPalletGeneration(0);
    EXPECT_EQ(m_pRack->AddBoxToCellAuto(Box(), 2, 1, 1), 0); // empty lane, no pallets made

    m_pRack->SetAutoPalletGeneration(3);
    m_doc.StartSimulation();
    for (int i = 0; i < 3; ++i)
    {
        CGLBox* p = Box();
        p->SetFlagWord(0, p->GetFlagWord(0) | 1024u);
        ASSERT_EQ(m_pRack->StoreLoadInLane(p, 2, 1), 1) << i;
    }
    const float fPitch = m_pRack->GetSlotPitch();
    EXPECT_EQ(Places(2, 1), (std::vector<float>{0.5f * fPitch, 1.5f * fPitch, 2.5f * fPitch}));
    // Without the mark the lane of two is full.
    EXPECT_EQ(m_pRack->StoreLoadInLane(Box(), 2, 1), 0);
}

// A lane set to clear emptied loads after a pick takes the carrier it emptied out of the lane
// and the document; without the setting the empty carrier stays.
TEST_F(FlowRackTest, APickCanClearTheCarriersItEmptied)
{
    for (const int bRemove : {0, 1})
    {
        SCOPED_TRACE(bRemove);
        CQoremuDoc& doc = m_doc;
        MakeRack(6, 1);
        m_pRack->SetRemoveEmptyAfterPick(bRemove);
        auto* pCarrier = AddTo<CGLPalletOfBara>(doc, "PALLET_OF_BARA_");
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(doc.CreateBoxOfCarton());
        pCarton->SetProductCode("P1");
        pCarton->SetQuantity(6);
        pCarrier->AddBox(pCarton);
        ASSERT_EQ(m_pRack->StoreLoadInLane(pCarrier, 1, 1), 1);
        const std::string strCarrier = pCarrier->GetName();
        int nTaken = 0;
        CGLElement* pOut = m_pRack->PickQuantityFromCell(1, 1, "P1", "", 6, &nTaken, 0);
        ASSERT_NE(pOut, nullptr);
        EXPECT_EQ(nTaken, 6);
        EXPECT_EQ(Places().size(), bRemove ? 0u : 1u);
        EXPECT_EQ(doc.FindElement(strCarrier) != nullptr, bRemove == 0);
    }
}

// In continuous mode a load of the lane that is deleted sets the lane moving: the loads behind
// it slide forward.
TEST_F(FlowRackTest, ADeletedLoadLetsTheLoadsBehindItSlideForward)
{
    MakeRack(6, 0);
    CGLBox* pFirst = Box(1.0f);
    ASSERT_EQ(m_pRack->StoreLoadInLane(pFirst, 1, 1), 1);
    ASSERT_EQ(m_pRack->StoreLoadInLane(Box(1.0f), 1, 1), 1);
    Settle();
    ASSERT_EQ(Places(), (std::vector<float>{0.5f, 1.5f}));
    m_doc.RemoveElement(pFirst, 1);
    EXPECT_NE(m_pRack->GetCellFlags(1, 1) & RACK_CELL_FLOWING, 0);
    Settle();
    EXPECT_EQ(Places(), std::vector<float>{0.5f});
}

// The obstacle outline of a flow rack covers its lanes' depth by its bays' length.
TEST_F(FlowRackTest, TheObstacleOutlineCoversTheLanesDepthByTheBays)
{
    MakeRack(6, 1);
    CObstacleMap map;
    CObstacleRect* pGroup = map.AddGroup(0, "STOCK", {}, {}, {}, {});
    CObstacleRect* pShape = m_pRack->GetBarrierShape(pGroup);
    ASSERT_NE(pShape, nullptr);
    const double fDepth = 6 * 1.1, fAlong = 3 * m_pRack->GetCellLength();
    const double aAcross[4] = {0.0, fDepth, fDepth, 0.0};
    const double aAlong[4] = {0.0, 0.0, fAlong, fAlong};
    for (int i = 0; i < 4; ++i)
    {
        double X = 0, Y = 0, Z = 0;
        m_pRack->RackToWorld(aAcross[i], 0.0, aAlong[i], &X, &Y, &Z);
        EXPECT_NEAR(pShape->GetPoint(i).x, X, 1e-4) << i;
        EXPECT_NEAR(pShape->GetPoint(i).y, Z, 1e-4) << i;
    }
    m_pRack->SetBarrier(0);
    EXPECT_EQ(m_pRack->GetBarrierShape(pGroup), nullptr);
}

// The flow settings of a stock set by name reach the racks added afterwards; the stock's own
// barrier mark and depth follow at its next validation.
TEST_F(FlowRackTest, FlowSettingsSetByNameReachRacksAddedAfterwards)
{
    MakeRack(6, 1);
    CMessageParam param;
    param.SetInt(2);
    ASSERT_TRUE(SetClassPropertyValue(m_pStock, "FlowRackMode", param));
    param.SetFloat(0.4f);
    ASSERT_TRUE(SetClassPropertyValue(m_pStock, "RackSlopeHeight", param));
    param.SetInt(3);
    ASSERT_TRUE(SetClassPropertyValue(m_pStock, "RackDepthCount", param));
    EXPECT_EQ(m_pStock->GetFlowRackBarrier(), 0);
    CGLFlowRack* pLater = AddFlowRackToStock(m_pStock);
    ASSERT_NE(pLater, nullptr);
    EXPECT_EQ(std::make_tuple(pLater->GetFlowRackMode(), pLater->GetFlowRackBarrier(),
                              pLater->GetRackDepthCount(), pLater->GetMaxLoadsPerCell()),
              std::make_tuple(2, 1, 3, 3));
    EXPECT_FLOAT_EQ(pLater->GetRackSlopeHeight(), 0.4f);
    // The rack built before keeps what it copied.
    EXPECT_EQ(std::make_tuple(m_pRack->GetFlowRackMode(), m_pRack->GetRackDepthCount()),
              std::make_tuple(1, 6));
    m_pStock->ValidateParameters();
    EXPECT_EQ(m_pStock->GetFlowRackBarrier(), 1);
    param.SetInt(0);
    ASSERT_TRUE(SetClassPropertyValue(m_pStock, "RackDepthCount", param));
    EXPECT_EQ(m_pStock->GetRackDepthCount(), 0);
    m_pStock->ValidateParameters();
    EXPECT_EQ(m_pStock->GetRackDepthCount(), 1);
    ASSERT_TRUE(GetClassPropertyValue(m_pStock, "FlowRackMode", param));
    EXPECT_EQ(param.GetInt(), 2);

    // A rack's own settings by name: a depth set takes effect at the next refresh.
    param.SetInt(4);
    ASSERT_TRUE(SetClassPropertyValue(m_pRack, "RackDepthCount", param));
    m_doc.RefreshAllElements();
    EXPECT_NEAR(m_pRack->GetLength(), 4.4f, 1e-5);
    param.SetInt(2);
    ASSERT_TRUE(SetClassPropertyValue(m_pRack, "FlowRackMode", param));
    m_doc.RefreshAllElements();
    EXPECT_EQ(m_pRack->GetFlowRackBarrier(), 1);
    for (const char* psz : {"Color3R", "Color3G", "Color3B"})
        EXPECT_EQ(FindPropertyByName(m_pRack, psz), nullptr) << psz;
    for (const char* psz : {"Speed", "RackSlopeHeight", "FlowRackMode", "RackDepthCount"})
        EXPECT_NE(FindPropertyByName(m_pRack, psz), nullptr) << psz;
}

// A lane depth changed on the rack's property page holds that many loads from the next run
// reset on: the rack's reservations count against the new depth, not the old one.
TEST_F(FlowRackTest, ALaneDepthSetOnThePageIsTheLanesCapacityAfterTheRunReset)
{
    MakeRack(6, 1);
    CMessageParam param;
    param.SetInt(2);
    ASSERT_TRUE(SetClassPropertyValue(m_pRack, "RackDepthCount", param));
    m_doc.OnSimulationReset();
    EXPECT_NEAR(m_pRack->GetLength(), 2.2f, 1e-5);
    ASSERT_EQ(m_pRack->StoreLoadInLane(Box(), 1, 1), 1);
    EXPECT_EQ(m_pRack->CanReserveCell(1, 1, 0), 1);
    ASSERT_EQ(m_pRack->StoreLoadInLane(Box(), 1, 1), 1);
    EXPECT_EQ(m_pRack->CanReserveCell(1, 1, 0), 0) << "the lane is full at two";
    EXPECT_EQ(m_pRack->StoreLoadInLane(Box(), 1, 1), 0);

    // A deeper lane takes more again.
    param.SetInt(3);
    ASSERT_TRUE(SetClassPropertyValue(m_pRack, "RackDepthCount", param));
    m_doc.OnSimulationReset();
    ASSERT_EQ(m_pRack->StoreLoadInLane(Box(), 1, 1), 1);
    ASSERT_EQ(m_pRack->StoreLoadInLane(Box(), 1, 1), 1);
    EXPECT_EQ(m_pRack->CanReserveCell(1, 1, 0), 1);
}

// The property sheets: the flow rack's dimensions, cell sizes, counts, lane speed after the
// second colour and its switches; the stock's sheet without the pallet display and access
// limit switches.
TEST_F(FlowRackTest, TheSheetsShowTheFlowSettings)
{
    MakeRack(6, 1);
    CPropertyList rack;
    m_pRack->GetStandardProperties(rack);
    const std::vector<std::string> top = SheetRowNames(rack);
    for (const char* psz : {"Color3", "BarCode", "Layer"})
        EXPECT_EQ(std::count(top.begin(), top.end(), psz), 0) << psz;
    const auto itColor2 = std::find(top.begin(), top.end(), "Color2");
    ASSERT_NE(itColor2, top.end());
    ASSERT_NE(itColor2 + 1, top.end());
    EXPECT_EQ(*(itColor2 + 1), "Speed");
    EXPECT_EQ(std::count(top.begin(), top.end(), "Speed"), 1);
    // The cell sizes stand right under the dimensions.
    const auto itDim = std::find(top.begin(), top.end(), "Dimention");
    ASSERT_NE(itDim, top.end());
    ASSERT_NE(itDim + 1, top.end());
    EXPECT_EQ(*(itDim + 1), "Dimention-RackCell");
    EXPECT_EQ(std::vector<std::string>(top.end() - 3, top.end()),
              (std::vector<std::string>{"Barrier", "DisableMaxLevel", "ReverseCellOrder"}));
    for (const auto& [pszGroup, names] :
         {std::pair{"Dimention",
                    std::vector<std::string>{"RackSeparation", "BarDiameter", "RackSlopeHeight",
                                             "Rack1stLevelHeight", "RackInputPosition"}},
          std::pair{"Dimention-RackCell", std::vector<std::string>{"Length", "Height", "Width"}},
          std::pair{"Location", std::vector<std::string>{"SpanCount", "SpanCellCount", "LevelCount",
                                                         "BayCount"}}})
    {
        const CPropertyList* pGroup = FindSheetGroup(rack, pszGroup);
        ASSERT_NE(pGroup, nullptr) << pszGroup;
        EXPECT_EQ(SheetRowNames(*pGroup), names) << pszGroup;
    }

    CPropertyList stock;
    m_pStock->GetStandardProperties(stock);
    const std::vector<std::string> stockTop = SheetRowNames(stock);
    for (const char* psz : {"PalletVisible", "ForcAccessLimit", "Color2", "Speed"})
        EXPECT_EQ(std::count(stockTop.begin(), stockTop.end(), psz), 0) << psz;
    EXPECT_EQ(std::count(stockTop.begin(), stockTop.end(), "EmptyPalletDeleteTime"), 1);
    const CPropertyList* pDim = FindSheetGroup(stock, "Dimention");
    ASSERT_NE(pDim, nullptr);
    EXPECT_EQ(SheetRowNames(*pDim), (std::vector<std::string>{"Length", "Width", "RackSeparation",
                                                              "BarDiameter", "SlopeHeight"}));
}

// The lane test a worker asks through the stock: the location text names bank, bay and level;
// a lane still shifting answers 0 and is asked again later.
TEST_F(FlowRackTest, TheStockAnswersTheLaneTestOfALocation)
{
    MakeRack(6, 1);
    m_doc.StartSimulation();
    ASSERT_EQ(m_pRack->StoreLoadInLane(Box(), 2, 1), 1);
    EXPECT_EQ(m_pStock->ExecuteFlowRackCommand(1, "1-2-1"), 0); // the load must come forward
    EXPECT_EQ(m_pStock->ExecuteFlowRackCommand(0, "1-2-1"), 0); // still shifting
    for (int i = 0; i < 1000 && (m_pRack->GetCellFlags(2, 1) & RACK_CELL_FLOWING) != 0; ++i)
        m_pRack->TransferStep(0.1f, 0, nullptr);
    for (const auto& [nArg, pszLocation, nAnswer] :
         {std::tuple{1, "1-2-1", 1}, std::tuple{0, "1-2-1", 1}, std::tuple{1, "1-1-1", 0},
          std::tuple{0, "1-1-1", 1}, std::tuple{1, "2-2-1", 0}, std::tuple{1, "1-99-1", 0},
          std::tuple{1, "x", 0}})
        EXPECT_EQ(m_pStock->ExecuteFlowRackCommand(nArg, pszLocation), nAnswer)
            << nArg << " " << pszLocation;
}

// The sections fill themselves on first use: a new stock of flow racks and a new flow rack read
// their sections and write every key the file lacks from their current values; a value that is
// not a number reads as 0.
TEST(FlowRackDefaults, NewElementsFillTheirSectionsAndReadTextAsZero)
{
    CTempFolder folder;
    const std::string strProfile =
        folder.Write("qoremu.ini", "[FlowRack]\nRackInputPosition=abc\nRack1stLevelHeight=0.4\n");
    SetProfileFileName(strProfile);
    {
        CGLStockOfFlowRack stock;
        CGLFlowRack rack;
        EXPECT_FLOAT_EQ(rack.GetRackInputPosition(), 0.0f);
        EXPECT_FLOAT_EQ(rack.GetRack1stLevelHeight(), 0.4f);
    }
    std::ifstream file(strProfile);
    const std::string strText((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    const std::size_t nFlow = strText.find("[StockOfFlowRack]");
    ASSERT_NE(nFlow, std::string::npos);
    const std::string strFlow = strText.substr(nFlow, strText.find("\n[", nFlow + 1) - nFlow);
    for (const char* psz : {"\nRackDepthCount=6\n", "\nRackSlopeHeight=0.000000\n",
                            "\nStockCellLength=0.800000\n", "\nForm_1="})
        EXPECT_NE(strFlow.find(psz), std::string::npos) << psz;
    const std::size_t nRack = strText.find("[FlowRack]");
    ASSERT_NE(nRack, std::string::npos);
    const std::string strRack = strText.substr(nRack, strText.find("\n[", nRack + 1) - nRack);
    for (const char* psz : {"\nBarrier=TRUE\n", "\nColor_1_Red=51\n", "\nColor_2_Blue=229\n",
                            "\nReverseCellOrder=FALSE\n", "\nRackInputPosition=abc\n"})
        EXPECT_NE(strRack.find(psz), std::string::npos) << psz;
    SetProfileFileName("");
}

// A new flow rack reads the rack's section first and its own after it: for a key both hold the
// flow rack's value wins, a key only the rack's section holds stays as it read.
TEST(FlowRackDefaults, TheFlowRacksSectionIsReadAfterTheRacks)
{
    struct SCase
    {
        const char* pszProfile;
        int bBarrier;
        float fFirstLevel;
        int nForm2;
    };
    for (const SCase& c : {SCase{"[Rack]\nBarrier=FALSE\nRack1stLevelHeight=0.3\nForm_2=3\n"
                                 "[FlowRack]\nBarrier=TRUE\nRack1stLevelHeight=0.4\n",
                                 1, 0.4f, 2},
                           SCase{"[Rack]\nBarrier=TRUE\nRack1stLevelHeight=0.3\nForm_2=1\n"
                                 "[FlowRack]\nBarrier=FALSE\n",
                                 0, 0.3f, 0}})
    {
        SCOPED_TRACE(c.pszProfile);
        CTempFolder folder;
        SetProfileFileName(folder.Write("qoremu.ini", c.pszProfile));
        {
            CGLFlowRack rack;
            EXPECT_EQ(rack.GetBarrier(), c.bBarrier);
            EXPECT_FLOAT_EQ(rack.GetRack1stLevelHeight(), c.fFirstLevel);
            EXPECT_EQ(rack.GetForm2(), c.nForm2);
        }
        SetProfileFileName("");
    }
}

// Walkers reach a lane at its ends: the exit end (the front, or the back in mode 2) for takes,
// the back end for stores, each the input distance beyond the lane; no point for a bay outside
// the rack.
TEST_F(FlowRackTest, WalkersReachALaneAtItsExitAndItsBackEnd)
{
    for (const int nMode : {1, 2})
    {
        SCOPED_TRACE(nMode);
        MakeRack(6, nMode);
        ASSERT_FLOAT_EQ(m_pRack->GetRackInputPosition(), 0.65f);
        float cx = 0, cy = 0, cz = 0;
        m_pRack->GetCellPosition(1, 2, 1, &cx, &cy, &cz);
        auto world = [this, cz](double x)
        {
            double X = 0, Y = 0, Z = 0;
            m_pRack->RackToWorld(x, 0.0, cz, &X, &Y, &Z);
            return CPoint2D{X, Z};
        };
        const CPoint2D front = world(-0.65), back = world(6 * 1.1 + 0.65);
        const CPoint2D exit = nMode == 2 ? back : front;
        float X = 0, Z = 0;
        m_pRack->GetCellInputPoint(1, 2, &X, &Z);
        EXPECT_NEAR(X, exit.x, 1e-4);
        EXPECT_NEAR(Z, exit.y, 1e-4);
        m_pRack->GetCellEntryPoint(1, 2, &X, &Z);
        EXPECT_NEAR(X, back.x, 1e-4);
        EXPECT_NEAR(Z, back.y, 1e-4);
        CPoint2DList route;
        m_pRack->AddCellRoutePoint(50.0f, 50.0f, 1, 2, route);
        m_pRack->AddCellRoutePoint2(50.0f, 50.0f, 1, 2, route);
        m_pRack->AddCellRoutePoint(50.0f, 50.0f, 1, 99, route);
        m_pRack->AddCellRoutePoint2(50.0f, 50.0f, 1, 99, route);
        ASSERT_EQ(route.size(), 2u);
        EXPECT_NEAR(route.front().x, exit.x, 1e-4);
        EXPECT_NEAR(route.front().y, exit.y, 1e-4);
        EXPECT_NEAR(route.back().x, back.x, 1e-4);
        EXPECT_NEAR(route.back().y, back.y, 1e-4);
        X = Z = 7.0f;
        m_pRack->GetCellInputPoint(1, 99, &X, &Z);
        EXPECT_EQ(std::make_pair(X, Z), std::make_pair(7.0f, 7.0f));
    }
}

// A pick in a mode-2 lane walks it from the back: the load stored last gives first.
TEST_F(FlowRackTest, AModeTwoPickWalksTheLaneFromTheBack)
{
    MakeRack(6, 2);
    std::vector<CGLBoxOfCarton*> cartons;
    for (const int n : {4, 6})
    {
        cartons.push_back(dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton()));
        cartons.back()->SetProductCode("P1");
        cartons.back()->SetQuantity(n);
        ASSERT_EQ(m_pRack->StoreLoadInLane(cartons.back(), 1, 1), 1);
    }
    int nTaken = 0;
    EXPECT_EQ(m_pRack->PickQuantityFromCell(1, 1, "P1", "", 5, &nTaken, 0), nullptr); // packs
    Settle();
    CGLElement* pOut = m_pRack->PickQuantityFromCell(1, 1, "P1", "", 5, &nTaken, 0);
    ASSERT_NE(pOut, nullptr);
    EXPECT_EQ(nTaken, 5);
    EXPECT_EQ(std::make_pair(cartons[0]->GetQuantity(), cartons[1]->GetQuantity()),
              std::make_pair(4, 1));
}

// A model saved while its lanes move runs on when opened as it would have unsaved: a slot lane
// keeps the shift it started (its loads' targets and the moving mark), a continuous lane keeps
// sliding from where its load stood.
TEST_F(FlowRackTest, ALaneSavedWhileMovingRunsOnWhenOpenedAgain)
{
    struct SCase
    {
        int nMode;
        bool bReopen;
    };
    for (const SCase& c : {SCase{1, false}, SCase{1, true}, SCase{0, false}, SCase{0, true}})
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.nMode << (c.bReopen ? " reopened" : ""));
        CQoremuDoc opened;
        MakeRack(6, c.nMode); // a stock of its own in the fixture's document
        PrepareRun(m_doc, 0.5, 0.1);
        const float p = m_pRack->GetSlotPitch();
        ASSERT_EQ(m_pRack->StoreLoadInLane(Box(1.0f), 1, 1), 1);
        // The slot lane enters at the back slot and the take test shifts it to the front; the
        // continuous lane's load touches the back end (6.6 - 0.5) and slides by itself.
        const float fStart = c.nMode == 1 ? 5.5f * p : 6.1f;
        const float fRest = c.nMode == 1 ? 0.5f * p : 0.5f;
        EXPECT_EQ(m_pRack->IsLaneReady(1, 1, 1), 0);
        for (int i = 0; i < 10; ++i) // 5 s at 0.3 m/s
            m_doc.SimulationStep();
        ASSERT_NEAR(Places()[0], fStart - 1.5f, 1e-3);

        std::string strError;
        CQoremuDoc* pRun = RunOnAsSavedOrNot(m_doc, opened, c.bReopen, strError);
        ASSERT_NE(pRun, nullptr) << strError;
        auto* pRack = dynamic_cast<CGLFlowRack*>(pRun->FindElementByName(m_pRack->GetName()));
        ASSERT_NE(pRack, nullptr);
        if (c.bReopen)
        {
            pRun->SetFixedStep(0.5);
            pRun->SetMaxSubStep(0.1);
            pRun->StartSimulation();
        }
        auto place = [pRack]() { return pRack->GetCellList(1, 1)->front()->GetLocalX(); };
        for (int i = 0; i < 10; ++i) // 5 s more
            pRun->SimulationStep();
        EXPECT_NEAR(place(), fStart - 3.0f, 1e-3);
        EXPECT_NE(pRack->GetCellFlags(1, 1) & RACK_CELL_FLOWING, 0);
        for (int i = 0; i < 60; ++i) // to rest
            pRun->SimulationStep();
        EXPECT_NEAR(place(), fRest, 1e-4);
        EXPECT_EQ(pRack->GetCellFlags(1, 1) & RACK_CELL_FLOWING, 0);
        EXPECT_EQ(pRack->IsLaneReady(1, 1, 1), 1);
    }
}

// The save-defaults command on a selected flow rack writes its section "FlowRack" key by key in
// the file's forms (colour components 0..255, the form counted from 1), and the next flow rack
// added to the stock starts with those settings.
TEST_F(FlowRackTest, SavedDefaultsOfAFlowRackGoToTheNextOneAdded)
{
    MakeRack(3, 1);
    CTempFolder folder;
    const std::string strProfile = folder.Write("qoremu.ini", "");
    SetProfileFileName(strProfile);
    FlushProfileCache();
    m_pRack->SetBarrier(0);
    m_pRack->SetRack1stLevelHeight(0.4f);
    m_pRack->SetRackInputPosition(0.8f);
    m_pRack->SetColor1(1.0f, 0.0f, 0.0f);
    m_pRack->SetColor2(0.0f, 0.2f, 1.0f);
    m_pRack->SetForm(2);
    m_pRack->SetReverseCellOrder(1);
    m_pRack->SetDisableMaxLevel(1);
    m_doc.ClearSelection();
    m_doc.SelectElement(m_pRack);
    ASSERT_TRUE(m_doc.OnCreationCommand(32769));
    m_doc.ClearSelection();
    FlushProfileCache();

    std::ifstream file(strProfile);
    std::vector<std::string> section;
    bool bIn = false;
    for (std::string line; std::getline(file, line);)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[')
            bIn = line == "[FlowRack]";
        else if (bIn && !line.empty())
            section.push_back(line);
    }
    EXPECT_EQ(section,
              (std::vector<std::string>{"Barrier=FALSE", "Rack1stLevelHeight=0.400000",
                                        "RackInputPosition=0.800000", "Color_1_Red=255",
                                        "Color_1_Green=0", "Color_1_Blue=0", "Color_2_Red=0",
                                        "Color_2_Green=51", "Color_2_Blue=255", "Form_1=3",
                                        "ReverseCellOrder=TRUE", "DisableMaxLevel=TRUE"}));

    m_doc.SelectElement(m_pStock);
    ASSERT_TRUE(m_doc.OnCreationCommand(33287));
    ASSERT_EQ(m_pStock->GetWorkList().size(), 2u);
    auto* pNext = dynamic_cast<CGLFlowRack*>(m_pStock->GetWorkList().back());
    ASSERT_NE(pNext, nullptr);
    EXPECT_EQ(pNext->GetBarrier(), 0);
    EXPECT_FLOAT_EQ(pNext->GetRack1stLevelHeight(), 0.4f);
    EXPECT_FLOAT_EQ(pNext->GetRackInputPosition(), 0.8f);
    EXPECT_FLOAT_EQ(pNext->GetColor1R(), 1.0f);
    EXPECT_FLOAT_EQ(pNext->GetColor2G(), 0.2f);
    EXPECT_FLOAT_EQ(pNext->GetColor2B(), 1.0f);
    EXPECT_EQ(pNext->GetForm(), 2);
    EXPECT_EQ(pNext->GetReverseCellOrder(), 1);
    EXPECT_EQ(pNext->GetDisableMaxLevel(), 1);
    // The stock's lane settings still come from the stock.
    EXPECT_EQ(pNext->GetRackDepthCount(), 3);
    SetProfileFileName("");
    FlushProfileCache();
}
