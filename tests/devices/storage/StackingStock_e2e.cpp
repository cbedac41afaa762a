// The stacking stock built with the model builder, written, read back and run headless: low
// lanes are replenished from their last pallet without a worker, the others stay as they were.
#include "devices/loads/BoxOfCarton.h"
#include "devices/storage/GLDandumiStock.h"
#include "document/QoremuDoc.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/devices/storage/LineTestKit.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// The units of every pallet of a lane, in storing order.
std::vector<int> LaneUnits(CGLDandumiVirtualRack* pRack, int nLane)
{
    std::vector<int> units;
    const CElementList* pList = pRack->GetCellList(pRack->GetStartBayNumber() + nLane, 1);
    if (pList == nullptr)
        return units;
    for (CGLElement* pPallet : *pList)
    {
        int n = 0;
        for (CGLElement* p : pPallet->m_WorkList2)
            if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p))
                n += pCarton->GetQuantity();
        units.push_back(n);
    }
    return units;
}
} // namespace

TEST(StackingStockRun, LowLanesAreRestackedAfterTheSetTimeAndTheOthersStay)
{
    CQoremuDoc doc;
    ReadBuiltModel(doc, BuildStackingStockModel);
    ASSERT_FALSE(HasFatalFailure());
    auto* pStock = FindOfClass<CGLDandumiStock>(doc, "DANDUMI_STOCK_");
    ASSERT_NE(pStock, nullptr);
    ASSERT_EQ(pStock->GetWorkList().size(), 2u);
    auto* pFirst = dynamic_cast<CGLDandumiVirtualRack*>(pStock->GetWorkList()[0]);
    auto* pSecond = dynamic_cast<CGLDandumiVirtualRack*>(pStock->GetWorkList()[1]);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(LaneUnits(pFirst, 0), (std::vector<int>{10, 10, 1}));
    EXPECT_EQ(LaneUnits(pSecond, 0), (std::vector<int>{8, 8, 8, 0}));
    const std::string strEmptied =
        pFirst->GetCellList(pFirst->GetStartBayNumber(), 1)->back()->GetName();

    PrepareRun(doc, 0.5, 0.1);
    for (int i = 0; i < 2 * 1; ++i) // 1 s: the timers still run
        doc.SimulationStep();
    EXPECT_EQ(LaneUnits(pFirst, 0).size(), 3u);
    for (int i = 0; i < 2 * 5; ++i) // 6 s
        doc.SimulationStep();
    EXPECT_EQ(LaneUnits(pFirst, 0), (std::vector<int>{10, 11}));
    EXPECT_EQ(LaneUnits(pFirst, 1), (std::vector<int>{1})); // a single pallet is never restacked
    EXPECT_EQ(LaneUnits(pFirst, 2), (std::vector<int>{10, 5}));
    EXPECT_EQ(LaneUnits(pSecond, 0), (std::vector<int>{8, 8, 8}));
    EXPECT_TRUE(LaneUnits(pSecond, 1).empty());
    EXPECT_EQ(doc.FindElement(strEmptied), nullptr); // the emptied pallet left the model
    EXPECT_FALSE(pFirst->IsCellMarked(pFirst->GetStartBayNumber(), 1));
}

// A model saved while a lane's restacking time runs: reopened, the lane is restacked at the same
// step as in the model that ran on.
TEST(StackingStockRun, ALaneSavedWhileItsTimeRunsIsRestackedAtTheSameStepAfterReopening)
{
    CQoremuDoc doc;
    ReadBuiltModel(doc, BuildStackingStockModel);
    ASSERT_FALSE(HasFatalFailure());
    auto* pStock = FindOfClass<CGLDandumiStock>(doc, "DANDUMI_STOCK_");
    ASSERT_NE(pStock, nullptr);
    auto* pRack = dynamic_cast<CGLDandumiVirtualRack*>(pStock->GetWorkList().front());
    ASSERT_NE(pRack, nullptr);
    PrepareRun(doc, 0.5, 0.1);
    for (int i = 0; i < 2 * 1; ++i) // 1 s: the timers still run
        doc.SimulationStep();
    ASSERT_EQ(LaneUnits(pRack, 0).size(), 3u);
    ASSERT_TRUE(pRack->IsCellMarked(pRack->GetStartBayNumber(), 1));

    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(again, WriteModelBytes(doc), &strError)) << strError;
    auto* pCopy = dynamic_cast<CGLDandumiVirtualRack*>(again.FindElement(pRack->GetName()));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_TRUE(pCopy->IsCellMarked(pCopy->GetStartBayNumber(), 1));
    PrepareRun(again, 0.5, 0.1);
    int nStep = 0;
    for (; nStep < 2 * 10 && LaneUnits(pRack, 0).size() == 3u; ++nStep)
    {
        doc.SimulationStep();
        again.SimulationStep();
        ASSERT_EQ(LaneUnits(pCopy, 0), LaneUnits(pRack, 0)) << "step " << nStep;
    }
    EXPECT_EQ(LaneUnits(pRack, 0), (std::vector<int>{10, 11}));
    EXPECT_GT(nStep, 1) << "the time had not run out when saved";
}
