// The shuttle storage system run headless: every box made goes through the input section, the
// lift, a level's transfer car and shuttle into a cell; the rack's planned retrievals bring
// them to the output sections and on to the sinks. The model reads back and writes
// byte-identical; a reloaded copy runs alike.
#include "devices/RegisterAllClasses.h"
#include "devices/cranes/GLWemb.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "platform/Random.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ModelTrace.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct SShuttleRun
{
    int nMostStored = 0;
    int nSunk = 0;
    std::vector<std::string> trace;
};

CGLWemb* FindShuttleRack(CQoremuDoc& doc)
{
    for (CGLElement* p : doc.GetElements())
        if (auto* pRack = dynamic_cast<CGLWemb*>(p))
            return pRack;
    return nullptr;
}

int CountReservedCells(const CGLWemb& rack)
{
    int n = 0;
    for (int nBank = 1; nBank <= 2; ++nBank)
        for (int nLevel = 1; nLevel <= rack.GetLevelCount(); ++nLevel)
            for (int nBay = 1; nBay <= rack.GetBayCount(); ++nBay)
                if (rack.GetCellFlags(nBank, nBay, nLevel) &
                    (CRANE_CELL_STORING_RESERVED | CRANE_CELL_RETRIEVAL_RESERVED))
                    ++n;
    return n;
}

SShuttleRun RunShuttleModel(CQoremuDoc& doc, int nSeconds)
{
    SShuttleRun run;
    CGLWemb* pRack = FindShuttleRack(doc);
    EXPECT_NE(pRack, nullptr);
    if (pRack == nullptr)
        return run;
    StartFixedStepRun(doc, 0.1, 0.1);
    // The planners draw from the shared generator: both runs start from one seed.
    qrand::Seed(1);
    for (int i = 1; i <= nSeconds * 10; ++i)
    {
        doc.SimulationStep();
        run.nMostStored =
            std::max(run.nMostStored, pRack->CountRackPallets(1) + pRack->CountRackPallets(2));
        if (i % 100 == 0)
        {
            AppendLoadTrace(doc, i, run.trace);
            for (CGLElement* p : pRack->GetAttachedCars())
                run.trace.push_back(p->m_strName + "," + std::to_string(p->GetWorkCount()) + "," +
                                    std::to_string(p->GetLocalX()));
        }
    }
    for (CGLElement* p : doc.GetElements())
        if (auto* pSink = dynamic_cast<CGLPartSink*>(p))
            run.nSunk += pSink->GetAcceptedCount();
    EXPECT_EQ(pRack->CountRackPallets(1) + pRack->CountRackPallets(2), 0);
    EXPECT_EQ(CountReservedCells(*pRack), 0);
    for (CGLElement* p : pRack->GetAttachedCars())
        EXPECT_EQ(p->GetWorkCount(), 0) << p->m_strName;
    return run;
}
} // namespace

TEST(ShuttleStorageModel, EveryBoxIsStoredAndRetrievedToTheSinks)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildShuttleStorageModel(built, 1, 2, 10);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc first;
    ASSERT_TRUE(ReadModelBytes(first, bytes));
    EXPECT_EQ(WriteModelBytes(first), bytes);
    const SShuttleRun run = RunShuttleModel(first, 400);
    EXPECT_EQ(run.nMostStored, 10);
    EXPECT_EQ(run.nSunk, 10);
    CQoremuDoc second;
    ASSERT_TRUE(ReadModelBytes(second, bytes));
    EXPECT_EQ(RunShuttleModel(second, 400).trace, run.trace);
}

TEST(ShuttleStorageModel, BothBanksOfTenLevelsPassEveryBoxThrough)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildShuttleStorageModel(built, 2, 10, 20);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
    const SShuttleRun run = RunShuttleModel(doc, 900);
    EXPECT_EQ(run.nMostStored, 40);
    EXPECT_EQ(run.nSunk, 40);
}
