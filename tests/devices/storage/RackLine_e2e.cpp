// The rack line built with the model builder, written, read back and run headless.
#include "devices/conveyors/GLConveyer.h"
#include "devices/storage/GLRack.h"
#include "document/QoremuDoc.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/devices/storage/LineTestKit.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(RackLineRun, BoxesFillTheCellsInIndexOrderThenTheConveyorHolds)
{
    CQoremuDoc doc;
    ReadBuiltModel(doc, BuildRackLineModel);
    ASSERT_FALSE(HasFatalFailure());
    auto* pRack = FindOfClass<CGLRack>(doc, "RACK_");
    auto* pConveyor = FindOfClass<CGLConveyer>(doc, "STRAIGHT_CONVEYER_");
    ASSERT_NE(pRack, nullptr);
    ASSERT_NE(pConveyor, nullptr);
    ASSERT_EQ(pRack->GetCellCount(), 8);

    PrepareRun(doc, 0.5, 0.1);
    std::vector<int> order; // cell index of each box as it is stored
    std::size_t nStored = 0;
    for (int i = 0; i < 120 && pRack->GetWorkList().size() < 8; ++i) // up to 60 s
    {
        doc.SimulationStep();
        for (; nStored < pRack->GetWorkList().size(); ++nStored)
            order.push_back(pRack->FindCellOfLoad(pRack->GetWorkList()[nStored]));
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    for (int i = 0; i < 40; ++i) // 20 s more
        doc.SimulationStep();
    EXPECT_EQ(pRack->GetWorkList().size(), 8u);
    ASSERT_GE(pConveyor->GetWorkCount(), 1);
    // The head box waits at the end of the conveyor.
    const float fHead = pConveyor->GetWorkList().front()->GetPositionX();
    doc.SimulationStep();
    EXPECT_FLOAT_EQ(pConveyor->GetWorkList().front()->GetPositionX(), fHead);
}
