// The forklift model run headless: every box the source makes is taken off the feed conveyor,
// stored in the rack stock, taken out again and delivered onto the out conveyor, which carries
// it to the sink. The model reads back and writes byte-identical; a reloaded copy runs alike.
#include "customer/FelgramFork.h"
#include "customer/FelgramStock.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/FindElements.h"
#include "tests/support/ModelTrace.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct SForkliftRun
{
    int nMostStored = 0;
    int nSunk = 0;
    std::vector<std::string> trace;
};

SForkliftRun RunForkliftModel(CQoremuDoc& doc, int nSeconds)
{
    SForkliftRun run;
    auto* pStock = FirstElementOf<CFelgramStock>(doc);
    auto* pFork = FirstElementOf<CFelgramFork>(doc);
    auto* pSink = FirstElementOf<CGLPartSink>(doc);
    EXPECT_TRUE(pStock != nullptr && pFork != nullptr && pSink != nullptr);
    if (pStock == nullptr || pFork == nullptr || pSink == nullptr)
        return run;
    StartFixedStepRun(doc, 0.1, 0.1);
    for (int i = 1; i <= nSeconds * 10; ++i)
    {
        doc.SimulationStep();
        run.nMostStored = std::max(run.nMostStored, static_cast<int>(pStock->GetWorkList().size()));
        if (i % 100 == 0)
        {
            AppendLoadTrace(doc, i, run.trace);
            run.trace.push_back(std::to_string(pFork->GetPositionX()) + "," +
                                std::to_string(pFork->GetPositionY()) + "," +
                                std::to_string(pFork->GetState()));
        }
    }
    run.nSunk = pSink->GetAcceptedCount();
    EXPECT_TRUE(pStock->GetWorkList().empty());
    EXPECT_EQ(pFork->GetCommandCount(), 0u);
    EXPECT_EQ(pFork->GetState(), CFelgramFork::STATE_IDLE);
    EXPECT_EQ(pFork->GetHeldLoad(), nullptr);
    EXPECT_TRUE(pFork->GetWorkList().empty());
    return run;
}
} // namespace

TEST(ForkliftStockModel, EveryBoxReachesTheSinkThroughTheRack)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildForkliftStockModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc first;
    ASSERT_TRUE(ReadModelBytes(first, bytes));
    EXPECT_EQ(WriteModelBytes(first), bytes);
    const SForkliftRun run = RunForkliftModel(first, 400);
    EXPECT_EQ(run.nMostStored, 3);
    EXPECT_EQ(run.nSunk, 3);
    CQoremuDoc second;
    ASSERT_TRUE(ReadModelBytes(second, bytes));
    EXPECT_EQ(RunForkliftModel(second, 400).trace, run.trace);
}
