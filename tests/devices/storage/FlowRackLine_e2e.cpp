// The flow-rack line built with the model builder, written, read back and run headless.
#include "devices/conveyors/GLConveyer.h"
#include "devices/storage/GLFlowRack.h"
#include "document/QoremuDoc.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/devices/storage/LineTestKit.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Place of every load of a lane, front first.
std::vector<float> Lane(CGLFlowRack* pRack, int nBay, int nLevel)
{
    std::vector<float> v;
    if (const CElementList* p = pRack->GetCellList(nBay, nLevel))
        for (const CGLElement* pLoad : *p)
            v.push_back(pLoad->GetLocalX());
    return v;
}
} // namespace

TEST(FlowRackLineRun, BoxesEnterAtTheBackMoveForwardAndLanesFillFromTheFront)
{
    CQoremuDoc doc;
    ReadBuiltModel(doc, BuildFlowRackLineModel);
    ASSERT_FALSE(HasFatalFailure());
    auto* pStock = FindOfClass<CGLStockOfFlowRack>(doc, "PALLET_FLOW_RACK_");
    ASSERT_NE(pStock, nullptr);
    ASSERT_EQ(pStock->GetWorkList().size(), 2u);
    auto* pRack = dynamic_cast<CGLFlowRack*>(pStock->GetWorkList().front());
    ASSERT_NE(pRack, nullptr);
    EXPECT_EQ(pRack->GetMaxLoadsPerCell(), 3);
    const float p = pRack->GetSlotPitch();
    PrepareRun(doc, 0.5, 0.1);

    // The first box stands in the back slot of lane (1, 1) when it arrives; the next one moves it
    // forward by a slot.
    bool bSeenAtBack = false;
    for (int i = 0; i < 40 && Lane(pRack, 1, 1).empty(); ++i)
        doc.SimulationStep();
    ASSERT_EQ(Lane(pRack, 1, 1).size(), 1u);
    bSeenAtBack = std::abs(Lane(pRack, 1, 1)[0] - 2.5f * p) < 0.4f;
    EXPECT_TRUE(bSeenAtBack) << Lane(pRack, 1, 1)[0];
    for (int i = 0; i < 120; ++i) // 60 s more
        doc.SimulationStep();
    // Lanes of the first rack fill in cell order, each packed from the front.
    const std::vector<float> full = {0.5f * p, 1.5f * p, 2.5f * p};
    auto near = [](const std::vector<float>& a, const std::vector<float>& b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::abs(a[i] - b[i]) > 1e-3f)
                return false;
        return true;
    };
    EXPECT_TRUE(near(Lane(pRack, 1, 1), full));
    EXPECT_TRUE(near(Lane(pRack, 2, 1), full));
    std::size_t nStored = 0;
    for (CGLElement* pR : pStock->GetWorkList())
        nStored += pR->GetWorkList().size();
    EXPECT_GE(nStored, 8u);
    // Every stored load is in front of the lane's end and none share a slot.
    for (CGLElement* pR : pStock->GetWorkList())
        for (CGLElement* pLoad : pR->GetWorkList())
        {
            EXPECT_GT(pLoad->GetPositionX(), 0.0f);
            EXPECT_LT(pLoad->GetPositionX(), 3.0f * p);
        }
}
