// The movable stock built with the model builder, written, read back and run headless.
#include "devices/storage/GLMovableStock.h"
#include "devices/storage/MovableCellPositionCalculator.h"
#include "document/QoremuDoc.h"
#include "kernel/Message.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/devices/storage/LineTestKit.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
std::vector<float> RackXs(CGLMovableStock& stock)
{
    std::vector<float> a;
    for (CGLElement* p : stock.GetWorkList())
        a.push_back(p->GetLocalX());
    return a;
}

// Runs the read model for 20 s; the racks' places afterwards.
std::vector<float> RunFor20Seconds(CQoremuDoc& doc, CGLMovableStock& stock)
{
    PrepareRun(doc, 0.5, 0.1);
    for (int i = 0; i < 40; ++i)
        doc.SimulationStep();
    return RackXs(stock);
}
} // namespace

TEST(MovableStockLine, TheQueuedAisleOpensAtItsBankAndTheNextRequestWaits)
{
    CQoremuDoc doc;
    ReadBuiltModel(doc, BuildMovableStockModel);
    ASSERT_FALSE(HasFatalFailure());
    auto* pStock = FindOfClass<CGLMovableStock>(doc, "MOVABLE_STOCK_");
    ASSERT_NE(pStock, nullptr);
    ASSERT_EQ(pStock->GetWorkList().size(), 4u);
    ASSERT_EQ(pStock->GetRequestQueue().size(), 2u);

    const std::vector<float> aPlaces = RunFor20Seconds(doc, *pStock);
    std::vector<float> aTargets;
    pStock->GetCalculator()->GetOpenRackPositions(3, 0, aTargets);
    ASSERT_EQ(aPlaces.size(), aTargets.size());
    for (std::size_t i = 0; i < aPlaces.size(); ++i)
        EXPECT_NEAR(aPlaces[i], aTargets[i], 1e-4) << i;
    EXPECT_EQ(pStock->GetAisleState(), CGLMovableStock::AISLE_OPEN);
    ASSERT_EQ(pStock->GetOpenRequests().size(), 1u);
    EXPECT_EQ(pStock->GetOpenRequests().front()->GetStringParam("MAN_NAME"), "ILM_1");
    EXPECT_EQ(pStock->GetRequestQueue().size(), 1u) << "the second waits for the release";

    // Saved mid-service, the model writes back the same and a reloaded copy resumes alike.
    const std::vector<std::uint8_t> bytes = MakeModelBytes(doc);
    CQoremuDoc again;
    ASSERT_TRUE(ReadModelBytes(again, bytes, nullptr));
    EXPECT_EQ(MakeModelBytes(again), bytes);
    auto* pAgain = FindOfClass<CGLMovableStock>(again, "MOVABLE_STOCK_");
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(pAgain->GetOpenRequests().size(), 1u);
    EXPECT_EQ(pAgain->GetAisleState(), CGLMovableStock::AISLE_OPEN);
}
